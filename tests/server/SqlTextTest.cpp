// A stored query in the form its rows are counted in: its outer ORDER BY and a WHERE of only
// "1 = 1" go, only at the statement's own level (never in a subquery, a window, a string, a quoted
// name or a comment), a LIMIT stays, and in real SQLite the new text counts the same rows.
#include "server/SqlText.h"
#include "fixtures/TestLiterals.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace zs;

namespace {

// Puts each statement of a table through CountingSql, compares the answer with the exact text
// expected, and where the text was to change has an in-memory SQLite count the rows of both forms.
// Count wraps a statement as a subquery and reads the one number. When preparing or stepping fails
// it records a test failure and returns -1, so two failing forms cannot pass by being equal.
qint64 Count(sqlite3 *Db, const QString &Sql)
{
    // The line breaks keep a trailing "--" comment in Sql from swallowing the closing parenthesis.
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM (\n%1\n)").arg(Sql).toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(Db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(Db) << " in " << sql.constData();
        return -1;
    }
    qint64 n = -1;
    if (sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    else
        ADD_FAILURE() << sqlite3_errmsg(Db) << " in " << sql.constData();
    sqlite3_finalize(st);
    return n;
}

TEST(SqlText, CountingFormCountsTheSameRows)
{
    const struct
    {
        const char *Sql;
        // Null means the text must come back unchanged, and then no rows are counted. Blanks
        // matter: the one before a removed clause stays and those after it go, so "t where 1 = 1
        // GROUP" becomes "t GROUP", and a clause at the end leaves "t ".
        const char *Counting;
    } cases[] = {
        {"SELECT * FROM t WHERE 1 = 1 /*WHERE*/ ORDER BY id /*ORDER*/", "SELECT * FROM t "},
        {"SELECT a FROM t WHERE 1=1", "SELECT a FROM t "},
        {"SELECT a FROM t where 1 = 1 GROUP BY a HAVING a > 1", "SELECT a FROM t GROUP BY a HAVING a > 1"},
        {"SELECT a FROM t WHERE 1 = 1 UNION SELECT b FROM t WHERE 1 = 1 ORDER BY 1 LIMIT 9",
         "SELECT a FROM t UNION SELECT b FROM t LIMIT 9"},
        {"SELECT * FROM t WHERE 1 = 1  AND (a>=2) ORDER BY id , a DESC", "SELECT * FROM t WHERE 1 = 1  AND (a>=2) "},
        {"select a from t order\n  -- by here\n by a desc limit 2 offset 1", "select a from t limit 2 offset 1"},
        {"SELECT a FROM t ORDER BY a LIMIT 3", "SELECT a FROM t LIMIT 3"},
        {"SELECT a FROM t UNION ALL SELECT a FROM t ORDER BY 1", "SELECT a FROM t UNION ALL SELECT a FROM t "},
        {"SELECT a FROM t ORDER BY CASE WHEN a = :P THEN 0 ELSE 1 END", "SELECT a FROM t "},
        {"SELECT a FROM t WHERE b IN (')', 'x' /* ) */) ORDER BY a", "SELECT a FROM t WHERE b IN (')', 'x' /* ) */) "},
        // nothing at the statement's own level
        {"SELECT * FROM (SELECT a FROM t ORDER BY a LIMIT 2)", nullptr},
        {"SELECT a, row_number() OVER (ORDER BY a) FROM t", nullptr},
        {"WITH s AS (SELECT a FROM t ORDER BY a LIMIT 4) SELECT * FROM s", nullptr},
        {"SELECT a FROM t WHERE b <> 'x ORDER BY a'", nullptr},
        {"SELECT \"order by\", [order] FROM t /* ORDER BY a */ -- ORDER BY a", nullptr},
        {"SELECT a AS orderby FROM t", nullptr},
        {"SELECT a FROM t WHERE 1 = 1 AND a > 2", nullptr},
        {"SELECT a FROM t WHERE 1 = 10", nullptr},
        {"SELECT a FROM t WHERE 1 = 1 OR a > 2", nullptr},
        {"SELECT * FROM (SELECT a FROM t WHERE 1 = 1)", nullptr},
        {"SELECT a FROM t WHERE b = 'it''s'", nullptr},
        {"SELECT a FROM t WHERE b = 'unterminated ORDER BY a", nullptr},
    };
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The UNION case gives the five values of a plus 'x', 'y', 'it''s' and NULL, nine distinct
    // rows, so its LIMIT 9 cuts none.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE t(id INTEGER, a INTEGER, b TEXT, \"order by\", [order]);"
                           "INSERT INTO t VALUES (1, 3, 'x', 1, 1), (2, 1, 'y', 2, 2), (3, 2, 'it''s', 3, 3),"
                           " (4, 5, NULL, 4, 4), (5, 4, 'x', 5, 5);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (const auto &c : cases) {
        const QString sql = U(c.Sql);
        const QString counting = CountingSql(sql);
        EXPECT_EQ(counting.toStdString(), c.Counting ? c.Counting : c.Sql) << c.Sql;
        if (c.Counting) {
            // Only the number is compared. Without its ORDER BY, LIMIT 3 may pick other rows, but
            // it still yields three of the five.
            EXPECT_EQ(Count(db, counting), Count(db, sql)) << c.Sql;
        }
    }
    sqlite3_close(db);
}

} // namespace
