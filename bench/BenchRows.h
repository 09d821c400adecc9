#pragma once
// The rows of the fetch benches: 100,000 rows of 20 columns cycling integer, short text, double
// and 64-bit integer, the same values on every side.
#include <QByteArray>

namespace BenchRows {
constexpr int Rows = 100000;
constexpr int Cols = 20;

enum TKind { Integer, Text, Double, BigInt };
inline TKind KindOf(int Col) { return TKind(Col % 4); }
inline int IntegerOf(int Row, int Col) { return Row * 7 + Col; }
inline QByteArray TextOf(int Row) { return "name" + QByteArray::number(Row); }
inline double DoubleOf(int Row, int Col) { return Row * 0.25 + Col; }
inline qint64 BigIntOf(int Row) { return qint64(Row) * 1000003; }

// The value as decimal text (doubles with all their digits).
inline QByteArray ValueText(int Row, int Col)
{
    switch (KindOf(Col)) {
    case Integer: return QByteArray::number(IntegerOf(Row, Col));
    case Text: return TextOf(Row);
    case Double: return QByteArray::number(DoubleOf(Row, Col), 'g', 17);
    default: return QByteArray::number(BigIntOf(Row));
    }
}

// "c0 INTEGER, c1 VARCHAR(20), ...": the columns as both SQL sides (SQLite and PostgreSQL) declare
// them.
inline QByteArray ColumnList()
{
    static const char *const types[] = {"INTEGER", "VARCHAR(20)", "DOUBLE PRECISION", "BIGINT"};
    QByteArray s;
    for (int c = 0; c < Cols; ++c)
        s += (c ? ", c" : "c") + QByteArray::number(c) + ' ' + types[c % 4];
    return s;
}

// Row i's values as SQL expressions over a column i, in column order: "i * 7 + 0, 'name' || i, ...".
inline QByteArray SqlValues()
{
    static const char *const exprs[] = {"i * 7 + %1", "'name' || i", "i * 0.25 + %1", "i * 1000003"};
    QByteArray s;
    for (int c = 0; c < Cols; ++c)
        s += (c ? ", " : "") + QByteArray(exprs[c % 4]).replace("%1", QByteArray::number(c));
    return s;
}
} // namespace BenchRows
