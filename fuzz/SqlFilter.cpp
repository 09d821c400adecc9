// The server's filter and sort texts come straight from the network. Whatever arrives, the gate
// must refuse it with its own error or give text that (a) reads back through the gate to itself
// and (b) keeps the stored query one read-only statement in real SQLite.
#include "server/OracleFunctions.h"
#include "server/SqlFilter.h"

#include <sqlite3.h>

#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

const QStringList cColumns{QStringLiteral("JMENO"), QStringLiteral("ROK"), QStringLiteral("DATUM"),
                           QStringLiteral("order"), QStringLiteral("Příjmení")};

sqlite3 *Database()
{
    static sqlite3 *Db = [] {
        sqlite3 *D = nullptr;
        if (sqlite3_open(":memory:", &D) != SQLITE_OK)
            std::abort();
        zs::RegisterOracleFunctions(D);
        if (sqlite3_exec(D,
                         "CREATE TABLE t(JMENO TEXT, ROK INTEGER, DATUM TEXT, \"order\" INTEGER, \"Příjmení\" TEXT);"
                         "INSERT INTO t VALUES ('Čížek', 2024, '2024-01-05 10:30:00', 1, 'Nový');"
                         "INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL);",
                         nullptr, nullptr, nullptr)
            != SQLITE_OK)
            std::abort();
        return D;
    }();
    return Db;
}

// Translated text goes through the gate again unchanged, apart from one more pair of parentheses
// around a condition.
bool Stable(const QString &Out, bool IsWhere)
{
    if (Out.isEmpty())
        return true;
    if (!IsWhere)
        return zs::TranslateOrder(Out, cColumns) == Out;
    const qsizetype Lead = Out.startsWith(QStringLiteral(" AND (")) ? 5 : 7;
    return zs::TranslateWhere(Out, cColumns) == Out.left(Lead) + u'(' + Out.mid(Lead) + u')';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Before the first line break: the condition; after it: the sort order.
    const qsizetype Break = Text.indexOf(u'\n');
    const QString WhereIn = Break < 0 ? Text : Text.left(Break);
    const QString OrderIn = Break < 0 ? QString() : Text.mid(Break + 1);

    QString Where, Order;
    try {
        Where = zs::TranslateWhere(WhereIn, cColumns);
        if (!Stable(Where, true))
            std::abort();
    } catch (const zs::ESqlFilter &) {
        Where.clear();
    }
    try {
        Order = zs::TranslateOrder(OrderIn, cColumns);
        if (!Stable(Order, false))
            std::abort();
    } catch (const zs::ESqlFilter &) {
        Order.clear();
    }

    const QString Sql = zs::InsertAtMarkers(
        QStringLiteral("SELECT JMENO FROM t WHERE ROK IS NOT NULL /*WHERE*/ ORDER BY ROK /*ORDER*/"), Where, Order);
    const QByteArray Utf8 = Sql.toUtf8();
    sqlite3 *Db = Database();
    zs::TReadOnlyGuard Guard(Db);
    sqlite3_stmt *Stmt = nullptr;
    const char *Tail = nullptr;
    if (sqlite3_prepare_v2(Db, Utf8.constData(), int(Utf8.size()), &Stmt, &Tail) != SQLITE_OK)
        return 0; // a type or arity mistake SQLite itself reports
    // one statement, nothing after it, and it only reads
    for (const char *P = Tail; P && P < Utf8.constData() + Utf8.size(); ++P)
        if (*P != ' ')
            std::abort();
    if (!sqlite3_stmt_readonly(Stmt) || sqlite3_bind_parameter_count(Stmt) != 0)
        std::abort();
    // the stored condition still holds: the row without ROK never comes back
    int Rows = 0;
    while (sqlite3_step(Stmt) == SQLITE_ROW)
        if (sqlite3_column_type(Stmt, 0) == SQLITE_NULL || ++Rows > 1)
            std::abort();
    sqlite3_finalize(Stmt);
    return 0;
}
