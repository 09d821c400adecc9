// The gate for the grids' filter and sort texts: what each filter kind writes passes and comes out
// as checked SQLite text; injection attempts are refused with the offending token named; and the
// translated texts, put at the markers of a stored query, select the right rows in real SQLite.
#include "server/OracleFunctions.h"
#include "server/SqlFilter.h"
#include "fixtures/TestLiterals.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QStringList>

using namespace zs;

namespace {

const QStringList cColumns{QStringLiteral("JMENO"), QStringLiteral("ROK"), QStringLiteral("DATUM"),
                           QStringLiteral("ZMENA"), QStringLiteral("F"), QStringLiteral("order"), QStringLiteral("ID")};

struct Case
{
    const char *Input;
    const char *Expected; // translation, or a part of the error message
};

void PrintTo(const Case &C, std::ostream *Os) { *Os << C.Input; }

// ---- accepted conditions ------------------------------------------------------------------------

class WhereAccepted : public ::testing::TestWithParam<Case>
{
};

TEST_P(WhereAccepted, TranslatesToCheckedText)
{
    EXPECT_EQ(TranslateWhere(U(GetParam().Input), cColumns).toStdString(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    FilterKinds, WhereAccepted,
    ::testing::Values(
        // nothing to filter
        Case{"", ""}, Case{"   ", ""},
        // string kind: ignore accents and case, two columns joined by the grid
        Case{R"( AND (convert(lower(JMENO), 'US7ASCII') LIKE convert('%nov%', 'US7ASCII') ESCAPE '\') AND (ROK>2000))",
             R"( AND ((convert(lower(JMENO), 'US7ASCII') LIKE convert('%nov%', 'US7ASCII') ESCAPE '\') AND (ROK > 2000)))"},
        // string kind: negation with the null case, quote and escaped "_" in the value
        Case{R"( AND (NOT (convert(lower(JMENO), 'US7ASCII') LIKE convert('o''b\_%', 'US7ASCII') ESCAPE '\') OR (JMENO IS NULL)))",
             R"( AND ((NOT (convert(lower(JMENO), 'US7ASCII') LIKE convert('o''b\_%', 'US7ASCII') ESCAPE '\') OR (JMENO IS NULL))))"},
        Case{R"( AND (NOT (JMENO LIKE 'X' ESCAPE '\') OR (JMENO IS NULL)))",
             R"( AND ((NOT (JMENO LIKE 'X' ESCAPE '\') OR (JMENO IS NULL))))"},
        Case{R"( AND ((JMENO LIKE 'a' ESCAPE '\') OR (JMENO LIKE 'b' ESCAPE '\')))",
             R"( AND (((JMENO LIKE 'a' ESCAPE '\') OR (JMENO LIKE 'b' ESCAPE '\'))))"},
        // empty text: lower-case "is null" of the filter level
        Case{" AND (JMENO is null)", " AND ((JMENO IS NULL))"},
        Case{" AND (JMENO is not null)", " AND ((JMENO IS NOT NULL))"},
        // number kind
        Case{" AND (ROK>=1999.5)", " AND ((ROK >= 1999.5))"},
        Case{" AND ((ROK<>5) OR (ROK IS NULL))", " AND (((ROK <> 5) OR (ROK IS NULL)))"},
        Case{" AND (ROK=-0.5)", " AND ((ROK = -0.5))"}, Case{" AND (ROK=+7)", " AND ((ROK = +7))"},
        Case{" AND (ROK=.5)", " AND ((ROK = .5))"}, Case{" AND (1=2)", " AND ((1 = 2))"},
        // date and time kind, with and without conversion
        Case{" AND (DATUM=TO_DATE('2024/01/05','YYYY/MM/DD'))",
             " AND ((DATUM = TO_DATE('2024/01/05', 'YYYY/MM/DD')))"},
        Case{" AND (TO_CHAR(ZMENA,'YYYY/MM/DD') > '2024/01/05')",
             " AND ((TO_CHAR(ZMENA, 'YYYY/MM/DD') > '2024/01/05'))"},
        Case{" AND ((TO_CHAR(ZMENA,'HH24:MI') <> '10:30') OR (ZMENA IS NULL))",
             " AND (((TO_CHAR(ZMENA, 'HH24:MI') <> '10:30') OR (ZMENA IS NULL)))"},
        // catalog kinds
        Case{R"( AND ((F=1) OR ((F LIKE '' ESCAPE '\') OR (F IS NULL))))",
             R"( AND (((F = 1) OR ((F LIKE '' ESCAPE '\') OR (F IS NULL)))))"},
        Case{R"( AND ((lower(F) LIKE '2' ESCAPE '\')))", R"( AND (((lower(F) LIKE '2' ESCAPE '\'))))"},
        Case{" AND (0 = 1)", " AND ((0 = 1))"},
        // a new WHERE clause; keywords and names in any case
        Case{" WHERE (F=1)", " WHERE ((F = 1))"}, Case{" where rok between 1 and 2", " WHERE (ROK BETWEEN 1 AND 2)"},
        // qualified, quoted and keyword column names
        Case{" AND t.jmeno = 'a'", " AND (t.JMENO = 'a')"}, Case{R"( AND "Jmeno" = 'a')", " AND (JMENO = 'a')"},
        Case{R"( AND "order" > 1)", R"( AND ("order" > 1))"},
        // the rest of the grammar
        Case{" AND ROK IN (1, 2,3) AND ROK NOT IN (4)", " AND (ROK IN (1, 2, 3) AND ROK NOT IN (4))"},
        Case{" AND JMENO NOT LIKE 'a%' AND NOT ROK != 3", " AND (JMENO NOT LIKE 'a%' AND NOT ROK <> 3)"},
        Case{" AND JMENO || 'x' = upper('ax') AND ROK * 2 / 4 - 1 + 3 < 10",
             " AND (JMENO || 'x' = upper('ax') AND ROK * 2 / 4 - 1 + 3 < 10)"},
        Case{" AND ROK = TO_CHAR(2024)", " AND (ROK = TO_CHAR(2024))"},
        // "||" ranks with "+" and "-" in Oracle: parentheses keep that reading in SQLite
        Case{" AND JMENO = ROK + 1 || 'x' || ROK * 2", " AND (JMENO = (ROK + 1) || 'x' || (ROK * 2))"},
        Case{" AND JMENO = ROK * 2 || -ROK - 1", " AND (JMENO = (ROK * 2) || -ROK - 1)"},
        // two minus signs never come out as a comment
        Case{" AND ROK = - -5", " AND (ROK = - -5)"},
        // a quote trick stays inside its string; a comment inside a string is text
        Case{" AND JMENO = 'a'' OR ''1''=''1'", " AND (JMENO = 'a'' OR ''1''=''1')"},
        Case{" AND JMENO = '/*ORDER*/ -- ;'", " AND (JMENO = '/*ORDER*/ -- ;')"},
        Case{" AND JMENO = 'Čížek'", " AND (JMENO = 'Čížek')"}));

// ---- refused conditions --------------------------------------------------------------------------

class WhereRefused : public ::testing::TestWithParam<Case>
{
};

TEST_P(WhereRefused, ThrowsNamingTheToken)
{
    try {
        const QString Out = TranslateWhere(U(GetParam().Input), cColumns);
        ADD_FAILURE() << "accepted as: " << Out.toStdString();
    } catch (const ESqlFilter &E) {
        EXPECT_TRUE(E.Message.contains(U(GetParam().Expected))) << E.Message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Injections, WhereRefused,
    ::testing::Values(
        Case{" AND ROK = 1; DROP TABLE users", "Nepovolený prvek podmínky: ;"},
        Case{" AND 1=1 --", "Nepovolený prvek podmínky: --"},
        Case{" AND 1=1 /* a */ OR 1=1", "Nepovolený prvek podmínky: /*"},
        Case{" AND 1=1 */", "Nepovolený prvek podmínky: */"},
        Case{" AND ROK = 1 UNION SELECT login FROM users", "Nepovolený prvek podmínky: UNION"},
        Case{" AND ROK IN (SELECT id FROM users)", "Nepovolený prvek podmínky: SELECT"},
        Case{" AND EXISTS (SELECT 1)", "Nepovolený prvek podmínky: EXISTS"},
        Case{" AND HESLO = 'x'", "Nepovolený prvek podmínky: HESLO"},
        Case{" AND users.password_hash = 'x'", "Nepovolený prvek podmínky: users.password_hash"},
        Case{" AND main.users.JMENO = 'x'", "Nepovolený prvek podmínky: ."},
        // closing the stored condition's parenthesis to widen it
        Case{" AND JMENO = 'x') OR (1=1", "Nepovolený prvek podmínky: )"},
        Case{" AND (ROK = 1", "Neúplná podmínka"}, Case{" AND ", "Neúplná podmínka"},
        Case{" AND JMENO = 'abc", "Neukončený řetězec"}, Case{R"( AND "JMENO = 1)", "Neukončený název"},
        Case{" AND load_extension('x')", "Nepovolený prvek podmínky: load_extension"},
        Case{" AND randomblob(1000000000) = 1", "Nepovolený prvek podmínky: randomblob"},
        Case{" AND lower(JMENO, 1) = 'a'", "Funkce lower: nesprávný počet argumentů (2)"},
        Case{" AND ROK = :XXXUID", "Nepovolený prvek podmínky: :"},
        Case{" AND ROK = ?", "Nepovolený prvek podmínky: ?"},
        Case{" AND [ROK] = 1", "Nepovolený prvek podmínky: ["},
        Case{" AND `ROK` = 1", "Nepovolený prvek podmínky: `"},
        Case{" AND ROK = 0x10", "Nepovolený prvek podmínky: 0x10"},
        Case{" AND ROK = 1.2.3", "Nepovolený prvek podmínky: 1.2.3"},
        Case{" AND ROK, JMENO", "Nepovolený prvek podmínky: ,"},
        Case{" AND ROK IS 5", "Nepovolený prvek podmínky: 5"},
        Case{" AND JMENO LIKE 'a' ESCAPE 'ab'", "Nepovolený prvek podmínky: 'ab'"},
        Case{R"( AND "" = 1)", "Nepovolený prvek podmínky: \"\""},
        Case{" AND ROK = 1 ROK = 2", "Nepovolený prvek podmínky: ROK"},
        Case{" AND JMENO = 'x' ESCAPE", "Nepovolený prvek podmínky: ESCAPE"},
        Case{" OR 1=1", "musí začínat AND nebo WHERE"}, Case{"ROK = 1", "musí začínat AND nebo WHERE"}));

TEST(SqlFilter, RefusesControlCharactersDeepNestingAndLongTokens)
{
    QString WithNul = QStringLiteral(" AND JMENO = 1 ");
    WithNul += QChar(u'\0');
    EXPECT_THROW(TranslateWhere(WithNul, cColumns), ESqlFilter);

    const QString Deep = QStringLiteral(" AND ") + QString(5000, u'(') + u'1' + QString(5000, u')');
    try {
        TranslateWhere(Deep, cColumns);
        ADD_FAILURE() << "deep nesting accepted";
    } catch (const ESqlFilter &E) {
        EXPECT_TRUE(E.Message.contains(U("příliš hluboce"))) << E.Message.toStdString();
    }
    // a long offending token is named by its start only
    try {
        TranslateWhere(QStringLiteral(" AND ") + QString(60000, u'X') + QStringLiteral(" = 1"), cColumns);
        ADD_FAILURE() << "unknown column accepted";
    } catch (const ESqlFilter &E) {
        EXPECT_LT(E.Message.size(), 120);
        EXPECT_TRUE(E.Message.startsWith(U("Nepovolený prvek podmínky: XXXX"))) << E.Message.toStdString();
    }
    // a long chain of ORs (a catalog's unequal condition) is not nesting
    QStringList Items;
    for (int I = 0; I < 500; ++I)
        Items << QStringLiteral("(F=%1)").arg(I);
    EXPECT_NO_THROW(TranslateWhere(QStringLiteral(" AND (") + Items.join(u" OR ") + u')', cColumns));
    // a text longer than any grid writes is refused before it is parsed
    try {
        TranslateWhere(QStringLiteral(" AND F = '") + QString(70 * 1024, u'a') + u'\'', cColumns);
        ADD_FAILURE() << "a text of 70 Ki characters accepted";
    } catch (const ESqlFilter &E) {
        EXPECT_TRUE(E.Message.contains(U("příliš dlouhý"))) << E.Message.toStdString();
    }
}

// A chain that Oracle's ranks put in parentheses again and again is written as it was read.
TEST(SqlFilter, ALongChainIsWrappedOperandByOperand)
{
    QString Chain = QStringLiteral(" AND F = 1");
    QString Expected = QStringLiteral("1");
    for (int I = 0; I < 3; ++I) {
        Chain += QStringLiteral(" + 1 || 'x'");
        Expected = u'(' + Expected + QStringLiteral(" + 1) || 'x'");
    }
    EXPECT_EQ(TranslateWhere(Chain, cColumns), QStringLiteral(" AND (F = ") + Expected + u')');
}

// ---- sort orders -----------------------------------------------------------------------------------

class OrderAccepted : public ::testing::TestWithParam<Case>
{
};

TEST_P(OrderAccepted, TranslatesWithOraclesNullOrder)
{
    EXPECT_EQ(TranslateOrder(U(GetParam().Input), cColumns).toStdString(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, OrderAccepted,
    ::testing::Values(Case{"", ""},
                      Case{" ORDER BY JMENO ASC, ROK DESC",
                           " ORDER BY JMENO COLLATE CZECH ASC NULLS LAST, ROK COLLATE CZECH DESC NULLS FIRST"},
                      Case{" , JMENO ASC", " , JMENO COLLATE CZECH ASC NULLS LAST"},
                      Case{" order by 2 desc nulls last, jmeno",
                           " ORDER BY 2 COLLATE CZECH DESC NULLS LAST, JMENO COLLATE CZECH NULLS LAST"},
                      Case{R"( ORDER BY t."rok" ASC NULLS FIRST)", " ORDER BY t.ROK COLLATE CZECH ASC NULLS FIRST"}));

class OrderRefused : public ::testing::TestWithParam<Case>
{
};

TEST_P(OrderRefused, ThrowsNamingTheToken)
{
    try {
        const QString Out = TranslateOrder(U(GetParam().Input), cColumns);
        ADD_FAILURE() << "accepted as: " << Out.toStdString();
    } catch (const ESqlFilter &E) {
        EXPECT_TRUE(E.Message.contains(U(GetParam().Expected))) << E.Message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Injections, OrderRefused,
    ::testing::Values(Case{" ORDER BY JMENO; DELETE FROM users", "Nepovolený prvek řazení: ;"},
                      Case{" ORDER BY (SELECT 1)", "Nepovolený prvek řazení: ("},
                      Case{" ORDER BY lower(JMENO)", "Nepovolený prvek řazení: lower"},
                      Case{" ORDER BY HESLO", "Nepovolený prvek řazení: HESLO"},
                      Case{" ORDER BY 8", "Nepovolený prvek řazení: 8"}, Case{" ORDER BY 0", "Nepovolený prvek řazení: 0"},
                      Case{" ORDER BY JMENO --", "Nepovolený prvek řazení: --"},
                      Case{" ORDER BY JMENO ASC DESC", "Nepovolený prvek řazení: DESC"},
                      Case{" ORDER BY JMENO NULLS", "Neúplné řazení"}, Case{" ORDER BY JMENO,", "Neúplné řazení"},
                      Case{" ORDER BY 'JMENO'", "Nepovolený prvek řazení: 'JMENO'"},
                      Case{"JMENO ASC", "musí začínat čárkou nebo ORDER BY"},
                      Case{" ORDER JMENO", "musí začínat čárkou nebo ORDER BY"}));

// ---- markers ------------------------------------------------------------------------------------

TEST(SqlFilter, InsertsAtMarkersOnly)
{
    const QString Sql = QStringLiteral("SELECT * FROM t WHERE a = 1 /*WHERE*/ ORDER BY a /*ORDER*/");
    EXPECT_EQ(InsertAtMarkers(Sql, QString(), QString()), Sql);
    EXPECT_EQ(InsertAtMarkers(Sql, QStringLiteral(" AND (b = 2)"), QStringLiteral(" , c NULLS LAST")),
              QStringLiteral("SELECT * FROM t WHERE a = 1  AND (b = 2) ORDER BY a  , c NULLS LAST"));
    // an inserted string that looks like a marker stays text
    EXPECT_EQ(InsertAtMarkers(Sql, QStringLiteral(" AND (b = '/*ORDER*/')"), QString()),
              QStringLiteral("SELECT * FROM t WHERE a = 1  AND (b = '/*ORDER*/') ORDER BY a /*ORDER*/"));
    // both halves of a union take the condition
    EXPECT_EQ(InsertAtMarkers(QStringLiteral("SELECT a FROM t WHERE 1=1 /*WHERE*/ UNION SELECT a FROM u WHERE 1=1 /*WHERE*/"),
                              QStringLiteral(" AND (a = 1)"), QString()),
              QStringLiteral("SELECT a FROM t WHERE 1=1  AND (a = 1) UNION SELECT a FROM u WHERE 1=1  AND (a = 1)"));

    const QString NoMarkers = QStringLiteral("SELECT * FROM t");
    EXPECT_EQ(InsertAtMarkers(NoMarkers, QString(), QString()), NoMarkers);
    EXPECT_THROW(InsertAtMarkers(NoMarkers, QStringLiteral(" AND (b = 2)"), QString()), ESqlFilter);
    EXPECT_THROW(InsertAtMarkers(NoMarkers, QString(), QStringLiteral(" ORDER BY b NULLS LAST")), ESqlFilter);
}

// ---- against real SQLite ------------------------------------------------------------------------

class FilteredQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &Db), SQLITE_OK);
        RegisterOracleFunctions(Db);
        Exec("CREATE TABLE people(ID INTEGER, OWNER INTEGER, JMENO TEXT, ROK INTEGER, DATUM TEXT, ZMENA TEXT);"
             "CREATE TABLE users(login TEXT, password_hash TEXT);"
             "INSERT INTO users VALUES ('admin', 'secret');"
             "INSERT INTO people VALUES (1, 1, 'Novák', 1999, '2024-01-05 00:00:00', '2024-01-05 10:30:00');"
             "INSERT INTO people VALUES (2, 1, 'Nováková', 2001, '2024-01-06 00:00:00', '2024-01-06 08:00:00');"
             "INSERT INTO people VALUES (3, 1, 'Čížek', NULL, NULL, NULL);"
             "INSERT INTO people VALUES (4, 1, 'NOVOTNÝ', 2005, '2023-12-31 00:00:00', '2024-01-04 23:59:59');"
             "INSERT INTO people VALUES (5, 2, 'Nový', 2010, '2024-01-05 00:00:00', '2024-01-05 10:30:00');");
    }
    void TearDown() override { sqlite3_close(Db); }

    void Exec(const char *Sql)
    {
        char *Error = nullptr;
        ASSERT_EQ(sqlite3_exec(Db, Sql, nullptr, nullptr, &Error), SQLITE_OK) << (Error ? Error : "");
    }

    // The ids that the stored query returns with the grid's texts, in the order it returns them.
    QString Ids(const char *Where, const char *Order = "")
    {
        const QString Stored = QStringLiteral(
            "SELECT ID FROM people p WHERE OWNER = 1 /*WHERE*/ ORDER BY OWNER /*ORDER*/");
        const QString Sql = InsertAtMarkers(Stored, TranslateWhere(U(Where), cColumns),
                                            TranslateOrder(U(Order), cColumns));
        sqlite3_stmt *Stmt = nullptr;
        const QByteArray Utf8 = Sql.toUtf8();
        TReadOnlyGuard Guard(Db);
        if (sqlite3_prepare_v2(Db, Utf8.constData(), int(Utf8.size()), &Stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(Db) << " in " << Utf8.constData();
            return QString();
        }
        QStringList Out;
        int Rc;
        while ((Rc = sqlite3_step(Stmt)) == SQLITE_ROW)
            Out << QString::number(sqlite3_column_int(Stmt, 0));
        EXPECT_EQ(Rc, SQLITE_DONE) << sqlite3_errmsg(Db);
        sqlite3_finalize(Stmt);
        return Out.join(u',');
    }

    sqlite3 *Db = nullptr;
};

TEST_F(FilteredQuery, GridConditionsSelectTheRightRows)
{
    // contains "nov" ignoring accents and case: Novák, Nováková, NOVOTNÝ (Nový belongs to owner 2)
    EXPECT_EQ(Ids(R"( AND (convert(lower(JMENO), 'US7ASCII') LIKE convert('%nov%', 'US7ASCII') ESCAPE '\'))", " , ID ASC"),
              "1,2,4");
    // case-sensitive as in Oracle
    EXPECT_EQ(Ids(R"( AND (JMENO LIKE 'Nov%' ESCAPE '\'))", " , ID ASC"), "1,2");
    // accent-folded "cizek"
    EXPECT_EQ(Ids(R"( AND (convert(lower(JMENO), 'US7ASCII') LIKE convert('cizek', 'US7ASCII') ESCAPE '\'))"), "3");
    // number with the null case
    EXPECT_EQ(Ids(" AND ((ROK<>1999) OR (ROK IS NULL))", " , ID ASC"), "2,3,4");
    // a date column: the whole day
    EXPECT_EQ(Ids(" AND (DATUM=TO_DATE('2024/01/05','YYYY/MM/DD'))"), "1");
    EXPECT_EQ(Ids(" AND (DATUM>=TO_DATE('2024/1/5','YYYY/MM/DD'))", " , ID DESC"), "2,1");
    // a date-time column compared by date and by time of day
    EXPECT_EQ(Ids(" AND (TO_CHAR(ZMENA,'YYYY/MM/DD') > '2024/01/04')", " , ID ASC"), "1,2");
    EXPECT_EQ(Ids(" AND ((TO_CHAR(ZMENA,'HH24:MI') <> '10:30') OR (ZMENA IS NULL))", " , ID ASC"), "2,3,4");
    EXPECT_EQ(Ids(" AND (ZMENA=TO_DATE('2024/01/05 10:30','YYYY/MM/DD HH24:MI'))"), "1");
    // Oracle's reading of "+" before "||"
    EXPECT_EQ(Ids(" AND ROK + 1 || 'x' = '2000x'"), "1");
    // Oracle's null order: last when ascending, first when descending
    EXPECT_EQ(Ids("", " , ROK ASC"), "1,2,4,3");
    EXPECT_EQ(Ids("", " , ROK DESC"), "3,4,2,1");
}

TEST_F(FilteredQuery, ClientTextCannotWidenOrLeaveTheQuery)
{
    // the client's OR stays inside its parentheses: owner 2's row does not appear
    EXPECT_EQ(Ids(" AND 1=1 OR 1=1", " , ID ASC"), "1,2,3,4");
    // the quote trick is a string that matches nothing
    EXPECT_EQ(Ids(" AND JMENO = 'a'' OR ''1''=''1'"), "");
    EXPECT_THROW(Ids(" AND ROK = 1; DELETE FROM users"), ESqlFilter);
    EXPECT_THROW(Ids(" AND ROK IN (SELECT 1 FROM users)"), ESqlFilter);
    sqlite3_stmt *Stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(Db, "SELECT count(*) FROM users", -1, &Stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(Stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(Stmt, 0), 1);
    sqlite3_finalize(Stmt);
}

} // namespace
