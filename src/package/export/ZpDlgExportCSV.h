#pragma once
// Quoting of single CSV and TSV fields and the reading of one CSV line back into its fields: the
// rule the export writes its files by and the grid's clipboard copy quotes its cells by.
#include "package/foundation/ZpClipboard.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

// S itself, or S quoted when it holds CR, LF, a double quote, ";" or "," (whatever separator the
// caller writes).
QString Str2CSVField(const QString &S);
// S itself, or S quoted when it holds CR, LF, a double quote or a tab.
QString Str2TSVField(const QString &S);
// S between double quotes, each double quote inside doubled.
QString Str2CSVQuotedField(const QString &S);
// Str2CSVField(S) appended to Line (inline: the export appends millions of fields).
inline void AppendCSVField(QString &Line, QStringView S)
{
    // One pass copies the field and looks for what would quote it (then it starts again quoted).
    const qsizetype At = Line.size();
    const qsizetype N = S.size();
    Line.resize(At + N);
    char16_t *To = reinterpret_cast<char16_t *>(Line.data()) + At;
    const char16_t *From = S.utf16();
    for (qsizetype I = 0; I < N; ++I) {
        const char16_t U = From[I];
        if (ZpClipboardCSVCellSpecial(U)) {
            Line.truncate(At);
            ZpClipboardAppendQuotedCell(Line, S);
            return;
        }
        To[I] = U;
    }
}

// The field that ends Line from At, quoted in place when Str2CSVField would quote it.
inline void QuoteCSVFieldFrom(QString &Line, qsizetype At)
{
    const qsizetype End = Line.size();
    const char16_t *From = reinterpret_cast<const char16_t *>(Line.constData());
    qsizetype I = At;
    while (I < End && !ZpClipboardCSVCellSpecial(From[I]))
        ++I;
    if (I == End)
        return;
    qsizetype Quotes = 0;
    for (; I < End; ++I)
        Quotes += From[I] == u'"';
    // Moved back to front into its longer place: the quotes around it, each quote doubled.
    Line.resize(End + Quotes + 2);
    char16_t *To = reinterpret_cast<char16_t *>(Line.data());
    qsizetype J = End + Quotes + 1;
    To[J--] = u'"';
    for (I = End; I-- > At;) {
        To[J--] = To[I];
        if (To[I] == u'"')
            To[J--] = u'"';
    }
    To[J] = u'"';
}

// Appends the fields of one line to Sloupce. A field may be quoted (two double quotes inside stand
// for one; what stands between the closing quote and the next separator is dropped); CR and LF
// belong to the field they stand in. Two separators in a row give an empty field, a separator at
// the end none. With MustShaveString the accented Latin letters of each field are folded to their
// base letters.
void ParseCSVLine(QStringView CSVLine, QChar DataSeparator, QStringList &Sloupce, bool MustShaveString);
// The same for a line in the system's ANSI code page.
void ParseCSVLine(const QByteArray &CSVLineStr, QChar DataSeparator, QStringList &Sloupce, bool MustShaveString);
