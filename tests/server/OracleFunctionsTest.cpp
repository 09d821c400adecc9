// Oracle's functions on a real SQLite connection, and the read-only authorizer.
#include "server/OracleFunctions.h"
#include "fixtures/TestLiterals.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QString>

#include <memory>
#include <optional>

using namespace zs;

namespace {

// Runs SQL text on an in-memory SQLite connection prepared by RegisterOracleFunctions and compares
// the results as text. Tests build on this fixture: Run executes one statement and keeps its code,
// value and error, and Value reduces that to a string. Tables of expressions cover results and
// error messages, and LIKE is also compared with a recursive reference matcher on generated input.
// The last part adds a small table and checks that writes are refused while a TReadOnlyGuard lives
// and work again after it.
class SqliteDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A ":memory:" database belongs to its connection and starts empty, so tests can't see
        // each other's tables.
        ASSERT_EQ(sqlite3_open(":memory:", &Db), SQLITE_OK);
        // SQLite keeps functions per connection, so this has to follow the open and be repeated
        // for every new connection.
        RegisterOracleFunctions(Db);
    }
    // GoogleTest calls this even after a fatal failure in SetUp; closing a null handle does
    // nothing. A statement not yet finalized would make sqlite3_close refuse with SQLITE_BUSY and
    // leave the connection open.
    void TearDown() override { sqlite3_close(Db); }

    struct Result
    {
        // Run turns SQLITE_ROW and SQLITE_DONE into SQLITE_OK, so callers have one code for
        // success.
        int Rc = SQLITE_OK;
        // Also empty when the statement gave no row or failed, so Rc has to be looked at first.
        std::optional<QString> Value; // empty for NULL
        QString Error;
    };

    // Prepares and steps one statement, giving its first column of the first row.
    Result Run(const QString &Sql)
    {
        Result R;
        sqlite3_stmt *Stmt = nullptr;
        const QByteArray Utf8 = Sql.toUtf8();
        // Compiles the first statement only; with no tail pointer passed, text after it would be
        // ignored without notice. On failure Stmt stays null, so the early return has nothing to
        // finalize.
        R.Rc = sqlite3_prepare_v2(Db, Utf8.constData(), int(Utf8.size()), &Stmt, nullptr);
        if (R.Rc != SQLITE_OK) {
            R.Error = QString::fromUtf8(sqlite3_errmsg(Db));
            return R;
        }
        R.Rc = sqlite3_step(Stmt);
        if (R.Rc == SQLITE_ROW) {
            // The type is asked before the text is fetched, because SQLite leaves the type
            // undefined after a conversion. A number such as 12 is converted to text here, which
            // lets the cases compare strings throughout.
            if (sqlite3_column_type(Stmt, 0) != SQLITE_NULL)
                R.Value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Stmt, 0)),
                                            sqlite3_column_bytes(Stmt, 0));
            R.Rc = SQLITE_OK;
        } else if (R.Rc == SQLITE_DONE) {
            R.Rc = SQLITE_OK;
        } else {
            // Read before another call on the connection can replace the message.
            R.Error = QString::fromUtf8(sqlite3_errmsg(Db));
        }
        // Ends the statement after its first row, so further rows of a query are never seen.
        sqlite3_finalize(Stmt);
        return R;
    }

    // A failing statement is recorded as a test failure without stopping the test, and then gives
    // "<NULL>" like a real NULL. The SQL text in the failure message tells the two apart.
    QString Value(const QString &Sql)
    {
        const Result R = Run(Sql);
        EXPECT_EQ(R.Rc, SQLITE_OK) << Sql.toStdString() << ": " << R.Error.toStdString();
        return R.Value.value_or(QStringLiteral("<NULL>"));
    }

    sqlite3 *Db = nullptr;
};

struct ValueCase
{
    const char *Expr;
    const char *Expected; // "<NULL>" for NULL
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValueCase. It makes a failing case show its SQL expression.
void PrintTo(const ValueCase &C, std::ostream *Os) { *Os << C.Expr; }

// Being a fixture as well as a parameter holder, it opens a new connection for every expression.
class OracleValue : public SqliteDb, public ::testing::WithParamInterface<ValueCase>
{
};

TEST_P(OracleValue, MatchesOraclesMeaning)
{
    // Comparisons and LIKE give the integers 1 and 0 in SQLite, hence "1" and "0" in the table.
    EXPECT_EQ(Value(QStringLiteral("SELECT ") + U(GetParam().Expr)), U(GetParam().Expected)) << GetParam().Expr;
}

// Two LIKE cases worth tracing: 'aba' fails 'ab%ba' because the start and end pieces would need
// the same "b". In the long case the text is "x", 80 times "a" and "y"; the piece after "%" has 2
// + 78 + 1 = 81 characters, so "%" takes just the "x". For TO_DATE, '2024-02-29' passes with
// 'YYYY/MM/DD', so separators may differ, and a missing time becomes midnight.
INSTANTIATE_TEST_SUITE_P(
    Functions, OracleValue,
    ::testing::Values(
        // Unicode case, not SQLite's ASCII-only one
        ValueCase{"lower('ČÍŽEK Šťastný')", "čížek šťastný"}, ValueCase{"upper('čížek')", "ČÍŽEK"},
        ValueCase{"lower(NULL)", "<NULL>"}, ValueCase{"lower(12)", "12"},
        // accents stripped, other characters outside ASCII become "?"
        ValueCase{"convert('Čížek', 'US7ASCII')", "Cizek"},
        ValueCase{"convert(lower('ŘEŘICHA Ůl'), 'us7ascii')", "rericha ul"},
        ValueCase{"convert('Łódź Øresund Đak ıi', 'US7ASCII')", "Lodz Oresund Dak ii"},
        ValueCase{"convert('日本€', 'US7ASCII')", "???"}, ValueCase{"convert(NULL, 'US7ASCII')", "<NULL>"},
        // LIKE: case-sensitive, "_" is one character, ESCAPE makes wildcards literal
        ValueCase{"'ABC' LIKE 'abc'", "0"}, ValueCase{"'abc' LIKE 'a%'", "1"},
        ValueCase{"'čaj' LIKE '_aj'", "1"}, ValueCase{"'čaj' LIKE '__aj'", "0"},
        ValueCase{R"('50%' LIKE '50\%' ESCAPE '\')", "1"}, ValueCase{R"('500' LIKE '50\%' ESCAPE '\')", "0"},
        ValueCase{R"('a_b' LIKE 'a\_b' ESCAPE '\')", "1"}, ValueCase{R"('axb' LIKE 'a\_b' ESCAPE '\')", "0"},
        ValueCase{R"('a\b' LIKE 'a\\b' ESCAPE '\')", "1"}, ValueCase{"'abcabd' LIKE '%ab_'", "1"},
        ValueCase{"'aaa' LIKE '%%a%a%'", "1"}, ValueCase{"'' LIKE ''", "1"}, ValueCase{"'x' NOT LIKE 'y'", "1"},
        ValueCase{"NULL LIKE 'a'", "<NULL>"},
        // the pieces between "%" in their order, the first at the start, the last at the end
        ValueCase{"'abcab' LIKE 'ab%ab'", "1"}, ValueCase{"'aba' LIKE 'ab%ba'", "0"},
        ValueCase{"'aabaab' LIKE '%aab'", "1"}, ValueCase{"'xaaab' LIKE '%aab%'", "1"},
        ValueCase{"'abababc' LIKE '%ababc'", "1"}, ValueCase{"'abxcd' LIKE 'a%_c%d'", "1"},
        ValueCase{"'acd' LIKE 'a%_c%d'", "0"}, ValueCase{"'kočka' LIKE '%o_k%'", "1"},
        ValueCase{"'ab' LIKE '%a%b%'", "1"}, ValueCase{"'ba' LIKE '%a%b%'", "0"},
        // a piece with "_" longer than one machine word
        ValueCase{"'x' || replace(hex(zeroblob(40)), '0', 'a') || 'y' LIKE '%a_' || replace(hex(zeroblob(39)), '0', "
                  "'a') || 'y'", "1"},
        // TO_DATE gives the stored form
        ValueCase{"TO_DATE('2024/01/05','YYYY/MM/DD')", "2024-01-05 00:00:00"},
        ValueCase{"TO_DATE('2024/1/5 7:05','YYYY/MM/DD HH24:MI')", "2024-01-05 07:05:00"},
        ValueCase{"TO_DATE('2024/01/05 10:30:15','YYYY/MM/DD HH24:MI:SS')", "2024-01-05 10:30:15"},
        ValueCase{"TO_DATE('05.01.2024','DD.MM.YYYY')", "2024-01-05 00:00:00"},
        ValueCase{"TO_DATE('2024-02-29','YYYY/MM/DD')", "2024-02-29 00:00:00"},
        ValueCase{"TO_DATE('2024/01/05','YYYY/MM/DD HH24:MI')", "2024-01-05 00:00:00"},
        ValueCase{"TO_DATE('2024-01-05 10:30:00')", "2024-01-05 10:30:00"},
        ValueCase{"TO_DATE('','YYYY/MM/DD')", "<NULL>"}, ValueCase{"TO_DATE(NULL,'YYYY/MM/DD')", "<NULL>"},
        // TO_CHAR of a stored date, of a number
        ValueCase{"TO_CHAR('2024-01-05 10:30:15','YYYY/MM/DD HH24:MI:SS')", "2024/01/05 10:30:15"},
        ValueCase{"TO_CHAR('2024-01-05 10:30:15','HH24:MI')", "10:30"},
        ValueCase{"TO_CHAR('2024-01-05','YYYY/MM/DD HH24:MI')", "2024/01/05 00:00"},
        ValueCase{"TO_CHAR('2024-01-05T07:08:09.250','DD.MM.YY \"v\" HH24:MI:SS')", "05.01.24 v 07:08:09"},
        ValueCase{"TO_CHAR('10:30:00','HH24:MI')", "10:30"},
        ValueCase{"TO_CHAR(12)", "12"}, ValueCase{"TO_CHAR(0.5)", ".5"}, ValueCase{"TO_CHAR(-0.25)", "-.25"},
        ValueCase{"TO_CHAR(1e20)", "100000000000000000000"}, ValueCase{"TO_CHAR('abc')", "abc"},
        ValueCase{"TO_CHAR(NULL,'YYYY')", "<NULL>"},
        // dates compare as text in the stored form
        ValueCase{"'2024-01-05 10:00:00' > TO_DATE('2024/01/05','YYYY/MM/DD')", "1"},
        ValueCase{"'2024-01-04 23:59:59' < TO_DATE('2024/01/05','YYYY/MM/DD')", "1"}));

struct ErrorCase
{
    const char *Expr;
    // A part is enough because the check uses contains(), so the wording around it may change
    // freely.
    const char *Message; // a part of SQLite's error message
};

void PrintTo(const ErrorCase &C, std::ostream *Os) { *Os << C.Expr; }

class OracleError : public SqliteDb, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(OracleError, FailsTheStatementWithAClearMessage)
{
    const Result R = Run(QStringLiteral("SELECT ") + U(GetParam().Expr));
    // Run reports a failure the same way whether it came while preparing or while stepping, so the
    // cases need not know which.
    EXPECT_EQ(R.Rc, SQLITE_ERROR) << GetParam().Expr;
    EXPECT_TRUE(R.Error.contains(U(GetParam().Message))) << R.Error.toStdString();
}

// 2023/02/29 is refused because 2023 is no leap year, while the value cases accept 2024-02-29. The
// pattern 'a\' ends in its escape character with nothing left to escape. For the length limit,
// hex() writes two digits per byte, so 25001 zero bytes give 50002 characters, just above SQLite's
// default of 50000.
INSTANTIATE_TEST_SUITE_P(
    Functions, OracleError,
    ::testing::Values(ErrorCase{"TO_DATE('2024/13/05','YYYY/MM/DD')", "neplatné datum"},
                      ErrorCase{"TO_DATE('2023/02/29','YYYY/MM/DD')", "neplatné datum"},
                      ErrorCase{"TO_DATE('2024/01/05 25:00','YYYY/MM/DD HH24:MI')", "neplatné datum"},
                      ErrorCase{"TO_DATE('abc','YYYY/MM/DD')", "chybí číslo"},
                      ErrorCase{"TO_DATE('2024/01/05 x','YYYY/MM/DD')", "text pokračuje"},
                      ErrorCase{"TO_DATE('2024/01/05','YYYY/MON/DD')", "nepodporovaný prvek formátu 'MON'"},
                      ErrorCase{"TO_DATE('5.1.2024')", "není datum"},
                      ErrorCase{"TO_CHAR(5,'999')", "formát čísla"},
                      ErrorCase{"TO_CHAR('abc','YYYY')", "není uložené datum"},
                      ErrorCase{"TO_CHAR('2024-01-32','YYYY')", "není uložené datum"},
                      ErrorCase{"convert('a','UTF8')", "znaková sada 'UTF8'"},
                      ErrorCase{R"('a' LIKE 'a' ESCAPE 'xy')", "ESCAPE"},
                      ErrorCase{R"('a' LIKE 'a\' ESCAPE '\')", "ESCAPE"},
                      // SQLite's own limit of a pattern's length
                      ErrorCase{"'a' LIKE replace(hex(zeroblob(25001)), '0', 'a')", "pattern too complex"}));

// The matcher against the plain definition, on many small patterns and texts.
bool LikeByDefinition(const std::string &P, const std::string &S)
{
    // A used-up pattern matches only if the text is used up too.
    if (P.empty())
        return S.empty();
    // "%" either stands for nothing and is dropped, or takes one character and stays. For "%b" on
    // "ab", dropping it compares "b" with "a" and fails; taking the "a" leaves "%b" on "b", which
    // matches. The branching can grow quickly, so this suits short inputs only.
    if (P[0] == '%')
        return LikeByDefinition(P.substr(1), S) || (!S.empty() && LikeByDefinition(P, S.substr(1)));
    // Works byte by byte, so "_" equals one character only for ASCII input, which is what the test
    // below generates.
    return !S.empty() && (P[0] == '_' || P[0] == S[0]) && LikeByDefinition(P.substr(1), S.substr(1));
}

TEST_F(SqliteDb, LikeMatchesItsDefinition)
{
    // A fixed seed gives the same patterns and texts on every run, so a mismatch can be repeated.
    std::uint32_t Seed = 12345;
    const auto Next = [&](int N) {
        // Unsigned arithmetic wraps around by definition, which this generator relies on. The
        // shift drops the low bits, which repeat after short periods in generators of this kind.
        Seed = Seed * 1103515245u + 12345u;
        return int((Seed >> 16) % std::uint32_t(N));
    };
    // Patterns have 0 to 6 characters and texts 0 to 8, so empty ones occur on both sides. Next is
    // called once per loop header, not again on each turn.
    for (int Round = 0; Round < 3000; ++Round) {
        std::string P, S;
        for (int I = Next(7); I > 0; --I)
            P += "ab_%"[Next(4)];
        for (int I = Next(9); I > 0; --I)
            S += "ab"[Next(2)];
        // The text and the pattern hold no quotes, so they can be put between quotes unescaped.
        const QString Sql = QStringLiteral("SELECT '%1' LIKE '%2'").arg(QString::fromStdString(S), QString::fromStdString(P));
        // Stops at the first mismatch and prints its SQL.
        ASSERT_EQ(Value(Sql), LikeByDefinition(P, S) ? QStringLiteral("1") : QStringLiteral("0")) << Sql.toStdString();
    }
}

TEST_F(SqliteDb, AccentFoldingCoversTheGridsFoldingTable)
{
    // the grid folds the filter value with this table; the column side must fold the same way
    const char *From = "ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÐÒÓÔÕÖØÙÚÛÜÝàáâãäåçèéêëìíîïñòóôõöøùúûüýÿĀāĂăĄąĆćĈĉĊċČčĎďĐđĒēĔĕĖėĘęĚěĜĝĞğĠġĢģĤĥĦħĨĩĪīĬĭĮįİıĴĵĶķĹĺĻļĽľĿŀŁłŃńŅņŇňŉŌōŎŏŐőŔŕŖŗŘřŚśŜŝŞşŠšŢţŤťŦŧŨũŪūŬŭŮůŰűŲųŴŵŶŷŸŹźŻżŽž";
    // Read by position: the seventh character above is "Ç" and the seventh here is "C". Both
    // strings must be extended together, since one extra letter shifts everything after it.
    const char *To = "AAAAAACEEEEIIIINDOOOOOOUUUUYaaaaaaceeeeiiiinoooooouuuuyyAaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjKkLlLlLlLlLlNnNnNnnOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz";
    // The table goes through in a single call, so a wrong or missing letter shows at its place in
    // the printed difference.
    EXPECT_EQ(Value(QStringLiteral("SELECT convert('%1', 'US7ASCII')").arg(U(From))), U(To));
}

// ---- read-only guard ----------------------------------------------------------------------------

class ReadOnly : public SqliteDb
{
protected:
    void SetUp() override
    {
        // The base has to run first, since it opens the connection that the next statement uses.
        SqliteDb::SetUp();
        // sqlite3_exec runs both statements of the text, which Run would not. The checks below
        // count on exactly these two rows.
        ASSERT_EQ(sqlite3_exec(Db, "CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'Čížek'), (2, 'x');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
};

// Both forms: a guard with an authorizer of its own, and a guard over the connection's switch. The
// switch's guard refuses the same, and a statement kept prepared across it is not prepared anew.
TEST_F(ReadOnly, RefusesEveryWriteWhileReadsWork)
{
    const char *Writes[] = {
        "INSERT INTO t VALUES (3, 'y')",
        "UPDATE t SET a = 5",
        "DELETE FROM t",
        "DROP TABLE t",
        "CREATE TABLE u(x)",
        "CREATE TEMP TABLE u(x)",
        "CREATE INDEX i ON t(a)",
        "CREATE VIEW v AS SELECT 1",
        "ALTER TABLE t ADD COLUMN c",
        "ATTACH DATABASE ':memory:' AS other",
        "PRAGMA user_version = 5",
        "PRAGMA journal_mode = OFF",
        "BEGIN",
        "REPLACE INTO t VALUES (1, 'z')",
        "INSERT INTO t SELECT * FROM t RETURNING a",
        "VACUUM",
    };
    // Both passes share one database, so the first must leave the table as it found it.
    for (const bool viaSwitch : {false, true}) {
        SCOPED_TRACE(viaSwitch ? "switch" : "guard of its own");
        // Declared outside the guards' scopes, so the switch outlives every guard that refers to
        // it. It stays null in the pass where the guard works on the connection itself.
        std::unique_ptr<TReadOnlySwitch> Switch = viaSwitch ? std::make_unique<TReadOnlySwitch>(Db) : nullptr;
        // Builds the guard inside the caller's optional, so it ends with the caller's block and
        // not with this call.
        const auto guard = [&](std::optional<TReadOnlyGuard> &Guard) {
            if (Switch)
                Guard.emplace(*Switch);
            else
                Guard.emplace(Db);
        };
        {
            std::optional<TReadOnlyGuard> Guard;
            guard(Guard);
            for (const char *Sql : Writes) {
                const Result R = Run(QString::fromUtf8(Sql));
                // The code SQLite gives for a refusal by the authorizer, which tells it from an
                // ordinary SQL error.
                EXPECT_EQ(R.Rc, SQLITE_AUTH) << Sql << ": " << R.Error.toStdString();
            }
            EXPECT_EQ(Value("SELECT count(*) FROM t"), "2");
            // Calls of the registered functions have to pass the guard too, not just plain column
            // reads.
            EXPECT_EQ(Value("SELECT convert(lower(b), 'US7ASCII') FROM t WHERE a = 1"), "cizek");
            // The recursion yields 1, 2 and 3, hence the sum 6.
            EXPECT_EQ(Value("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                            "SELECT sum(i) FROM n"),
                      "6");
            EXPECT_EQ(Value("SELECT max(x.a) FROM t x JOIN t y ON x.a = y.a"), "2");
        }
        // A statement prepared before a guard and run after it.
        sqlite3_stmt *Kept = nullptr;
        // Prepared while no guard exists and stepped only after one has come and gone.
        ASSERT_EQ(sqlite3_prepare_v2(Db, "SELECT count(*) FROM t", -1, &Kept, nullptr), SQLITE_OK);
        {
            std::optional<TReadOnlyGuard> Guard;
            guard(Guard);
            EXPECT_EQ(Value("SELECT max(a) FROM t"), "2");
        }
        ASSERT_EQ(sqlite3_step(Kept), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(Kept, 0), 2);
        // Setting an authorizer makes SQLite expire prepared statements, so after a guard of its
        // own the kept one is compiled again on its first step, which counts 1. With the switch
        // the count must stay 0. The last argument leaves the counter as it is.
        EXPECT_EQ(sqlite3_stmt_status(Kept, SQLITE_STMTSTATUS_REPREPARE, 0), viaSwitch ? 0 : 1);
        // Has to come before TearDown, which can't close a connection with a live statement.
        sqlite3_finalize(Kept);
        // nothing changed, and the guard is gone with its scope
        EXPECT_EQ(Value("SELECT group_concat(a || b, ',') FROM (SELECT * FROM t ORDER BY a)"), U("1Čížek,2x"));
        EXPECT_EQ(Value("PRAGMA user_version"), "0");
        // The same INSERT that was refused under the guard has to succeed now.
        EXPECT_EQ(Run("INSERT INTO t VALUES (3, 'y')").Rc, SQLITE_OK);
        EXPECT_EQ(Value("SELECT count(*) FROM t"), "3");
        // Takes the table back to two rows, which the next pass expects in its first count.
        EXPECT_EQ(Run("DELETE FROM t WHERE a = 3").Rc, SQLITE_OK);
    }
}

} // namespace
