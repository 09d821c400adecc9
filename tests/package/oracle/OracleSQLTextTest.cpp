// The SQL text routines of the Oracle layer: variables, comments, strings, end spaces, quotes,
// connect strings, feedback texts and the two guards.
#include "OracleTestDoubles.h"
#include "package/oracle/OracleSQLText.h"
#include "platform/Variants.h"

#include <gtest/gtest.h>

// Feeds fixed texts to the SQL text routines and compares the results exactly, so spaces and line
// breaks count as much as words. Most tests walk a table of inputs and expected outputs; those for
// variables compute the expected places with Expected, and those for the guards compare exception
// messages. PrintTo makes a failed comparison show a variable as name@position. It stands outside
// the unnamed namespace because googletest finds it through the namespace of its argument's type.
void PrintTo(const TSQLVariable &V, std::ostream *Os)
{
    *Os << V.Name.toStdString() << "@" << V.Position;
}

namespace {

// Names must be given in the order they occur in the text, since each search starts behind the
// previous hit. Positions count from 1 and point at the colon: in "select :x" the colon has index
// 7, so the position is 8. A name that is not found would give position 0.
std::vector<TSQLVariable> Expected(const QString &SQL, std::initializer_list<const char *> Names)
{
    std::vector<TSQLVariable> Result;
    qsizetype From = 0;
    for (const char *N : Names) {
        // A plain search that knows nothing of strings or comments; the caller leaves out the
        // names that should be skipped.
        const qsizetype At = SQL.indexOf(QLatin1Char(':') + QString::fromUtf8(N), From, Qt::CaseInsensitive);
        Result.push_back({QString::fromUtf8(N).toUpper(), int(At) + 1});
        From = At + 1;
    }
    return Result;
}

TEST(OracleSQLText, FindVariablesSkipsStringsCommentsAndAssignments)
{
    const QString CrLf = QStringLiteral("select * from t where a = :a and b = :B and c = ':c' -- :d\r\n and :e");
    EXPECT_EQ(FindVariables(CrLf, false), Expected(CrLf, {"a", "B", "e"}));
    // A line comment ends at a lone LF as well: the variables after it stay.
    const QString Lf = QStringLiteral("select * from t where a = :a and b = :B and c = ':c' -- :d\n and :e");
    EXPECT_EQ(FindVariables(Lf, false), Expected(Lf, {"a", "B", "e"}));
    // A lone CR ends a line comment too: :y is hidden, while :z behind the CR is found.
    const QString Cr = QStringLiteral("select :x -- :y\r and :z from dual");
    EXPECT_EQ(FindVariables(Cr, false), Expected(Cr, {"x", "z"}));

    // The colon of an assignment has no name after it, so it gives no variable.
    EXPECT_TRUE(FindVariables(QStringLiteral("begin x := 1; end;"), false).empty());
    const QString Block = QStringLiteral("select :v1 /* :hidden */ from t where x = :V1 and y = :v_2#$");
    // With false a name is reported once, whatever its case, so the later :V1 is missing here. The
    // characters _, # and $ belong to a name.
    EXPECT_EQ(FindVariables(Block, false), Expected(Block, {"v1", "v_2#$"}));
    // With true each occurrence counts, which gives v1, V1 and v_2#$, but the one inside the
    // comment is still left out.
    const std::vector<TSQLVariable> All = FindVariables(Block, true);
    ASSERT_EQ(All.size(), 3u);
    EXPECT_EQ(All[1].Name, QStringLiteral("V1"));
    // Characters above U+02D9 belong to names, and those below whose low byte would; the name is
    // upper-cased.
    const QString Letters = QStringLiteral("x = :řeka + :жук");
    EXPECT_EQ(FindVariables(Letters, false), Expected(Letters, {"řeka", "жук"}));
    // A variable at the very end is ended by the appended line break.
    EXPECT_EQ(FindVariables(QStringLiteral(":last"), false), (std::vector<TSQLVariable>{{QStringLiteral("LAST"), 1}}));
}

TEST(OracleSQLText, RemoveSQLCommentDropsCommentsAndUpperCasesCode)
{
    struct Case
    {
        QString In;
        bool KeepHints;
        QString Out;
    } Cases[] = {
        {QStringLiteral("select/**/1"), false, QStringLiteral("SELECT1")},
        {QStringLiteral("select /*+ index(t) */ x from t -- note\r\n"), true, QStringLiteral("SELECT /*+ INDEX(T) */ X FROM T \r\n")},
        {QStringLiteral("select /*+ index(t) */ x from t -- note\r\n"), false, QStringLiteral("SELECT  X FROM T \r\n")},
        {QStringLiteral("select 1 from dual\r\n/"), false, QStringLiteral("SELECT 1 FROM DUAL\r\n")},
        {QStringLiteral("select 'Ab -- /*' , \"Mixed\" from x"), false, QStringLiteral("SELECT 'Ab -- /*' , \"Mixed\" FROM X")},
        {QStringLiteral("a -- x\nb"), false, QStringLiteral("A \nB")},
        {QStringLiteral("a - b / c"), false, QStringLiteral("A - B / C")},
        {QStringLiteral("x /* a ** b */ y"), false, QStringLiteral("X  Y")},
        {QStringLiteral("čau"), false, QStringLiteral("čAU")},
        {QString(), false, QString()},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(RemoveSQLComment(C.In, C.KeepHints), C.Out) << C.In.toStdString();
}

TEST(OracleSQLText, RemoveSQLCommentAndStringsKeepsPlacesAndLineBreaks)
{
    struct Case
    {
        // Strings and comments become as many spaces as they had characters, while CR and LF stay.
        // In "x -- c" the four comment characters join the space before them to make five. A
        // doubled quote does not end a string, so 'a''b' is blanked as a whole.
        QString In, Out;
    } Cases[] = {
        {QStringLiteral("a 'b\nc' /* d */ e -- f\ng"), QStringLiteral("a   \n           e     \ng")},
        {QStringLiteral("x -- c\r\ny"), QStringLiteral("x     \r\ny")},
        // An unterminated string or comment blanks the rest.
        {QStringLiteral("x 'open\r\nmore"), QStringLiteral("x      \r\n    ")},
        {QStringLiteral("x /* open"), QStringLiteral("x        ")},
        {QStringLiteral("'a''b' z"), QStringLiteral("       z")},
    };
    for (const Case &C : Cases) {
        const QString Out = RemoveSQLCommentAndStrings(C.In);
        EXPECT_EQ(Out, C.Out) << C.In.toStdString();
        // Equal length means that a position found in the blanked text is also valid in the
        // original.
        EXPECT_EQ(Out.size(), C.In.size());
    }
}

TEST(OracleSQLText, SmallTextRoutines)
{
    // Only one space is taken before each line end: of the two after a, one remains.
    EXPECT_EQ(RemoveSQLEndSpaces(QStringLiteral("a  \r\nb \nc \r")), QStringLiteral("a \r\nb\nc\r"));

    struct Quote
    {
        // Outer spaces go first, then one matching pair of quotes. An unpaired quote at the start
        // stays, and so does a lone quote, but a lone quote with spaces around it gives an empty
        // text.
        QString In, Out;
    } Quotes[] = {
        {QStringLiteral("  \"abc\"  "), QStringLiteral("abc")}, {QStringLiteral("'x'"), QStringLiteral("x")},
        {QStringLiteral("\""), QStringLiteral("\"")},           {QStringLiteral(" \" "), QString()},
        {QStringLiteral("\"ab"), QStringLiteral("\"ab")},       {QStringLiteral("   "), QString()},
    };
    for (const Quote &Q : Quotes)
        EXPECT_EQ(QuoteTrim(Q.In), Q.Out) << Q.In.toStdString();

    EXPECT_EQ(CountStr(1, QStringLiteral("row")), QStringLiteral("1 row"));
    // Any number other than 1 takes the plural, zero included.
    EXPECT_EQ(CountStr(0, QStringLiteral("row")), QStringLiteral("0 rows"));
    EXPECT_EQ(CountStr(5, QStringLiteral("row")), QStringLiteral("5 rows"));
    // Accented letters are upper-cased here, unlike in RemoveSQLComment.
    EXPECT_EQ(WideUpperCase(QStringLiteral("příliš")), QStringLiteral("PŘÍLIŠ"));

    const TAnsiCharSet Set = AnsiCharSet("ab\xff");
    EXPECT_TRUE(WideCharIn(QLatin1Char('a'), Set));
    EXPECT_FALSE(WideCharIn(QLatin1Char('c'), Set));
    EXPECT_TRUE(WideCharIn(QChar(0x0159), Set)); // above 255: as character 255
    // The same character is refused once 255 is missing from the set.
    EXPECT_FALSE(WideCharIn(QChar(0x0159), AnsiCharSet("ab")));
    EXPECT_TRUE(CharIn('\xff', Set));

    Variant Bytes = VarArrayCreate({0, 1}, varByte);
    VarArrayPut(Bytes, Variant(int('O')), 0);
    VarArrayPut(Bytes, Variant(0x9E), 1); // "ž" in Windows-1250
    EXPECT_EQ(ByteArrayToString(Bytes), QStringLiteral("Ož"));
    // A variant that is not a byte array gives an empty text, not its own content.
    EXPECT_EQ(ByteArrayToString(Variant(QStringLiteral("text"))), QString());
}

TEST(OracleSQLText, DecodeConnectString)
{
    struct Case
    {
        QString In;
        // False only for the bare user name, which has neither a password nor a database; even a
        // lone slash gives true.
        bool Result;
        // A slash or @ inside double quotes does not split the text, and the quotes stay part of
        // the password.
        QString User, Password, Database;
    } Cases[] = {
        {QStringLiteral("scott/\"pa/ss@\"@host:1521/svc"), true, QStringLiteral("scott"), QStringLiteral("\"pa/ss@\""),
         QStringLiteral("host:1521/svc")},
        {QStringLiteral("scott"), false, QStringLiteral("scott"), QString(), QString()},
        {QStringLiteral("scott@db"), true, QStringLiteral("scott"), QString(), QStringLiteral("db")},
        {QStringLiteral("/"), true, QString(), QString(), QString()},
        {QStringLiteral("/@db"), true, QString(), QString(), QStringLiteral("db")},
    };
    for (const Case &C : Cases) {
        // Filled beforehand to show that a missing part is emptied, not left at its old value,
        // even when the result is false.
        QString U = QStringLiteral("old"), P = QStringLiteral("old"), D = QStringLiteral("old");
        EXPECT_EQ(DecodeConnectString(C.In, U, P, D), C.Result) << C.In.toStdString();
        EXPECT_EQ(U, C.User);
        EXPECT_EQ(P, C.Password);
        EXPECT_EQ(D, C.Database);
    }
    // An empty text is rebuilt from the parts first.
    QString U = QStringLiteral("u"), P = QStringLiteral("p"), D = QStringLiteral("d");
    EXPECT_TRUE(DecodeConnectString(QString(), U, P, D));
    EXPECT_EQ(U + P + D, QStringLiteral("upd"));
}

TEST(OracleSQLText, FunctionFeedbackTexts)
{
    struct Case
    {
        TSQLCommandCode Code;
        // Counts only for insert, delete, select and update. Creating a table with 7 still gives
        // "Table created", and -1 is printed as it is, in the plural.
        int Rows;
        const char *Text;
    } Cases[] = {
        {sccINSERT, 1, "1 row inserted"},     {sccINSERT, 0, "0 rows inserted"}, {sccINSERT, 3, "3 rows inserted"},
        {sccDELETE, 2, "2 rows deleted"},     {sccSELECT, 1, "1 row selected"},  {sccUPDATE, -1, "-1 rows updated"},
        {sccCREATE_TABLE, 7, "Table created"}, {sccNOOP, 1, "Done"},             {sccSomethingElse, 0, "Done"},
        {15, 0, "Done"},                      {sccALTER_OPERATOR, 0, "Operator altered"},
        {sccPL_SQL_EXECUTE, 0, "PL/SQL procedure successfully completed"},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(FunctionFeedback(C.Code, C.Rows), QString::fromLatin1(C.Text)) << C.Code;
}

TEST(OracleSQLText, GuardsSayWhatIsMissing)
{
    try {
        CheckNet8(nullptr, QStringLiteral("Execute"));
        // Reached only when the guard does not throw, so a silent pass counts as a failure.
        ADD_FAILURE();
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Execute requires a session"));
    }
    // A session that exists but is not connected gets a different message from a null one.
    TTestSession Session;
    try {
        CheckNet8(&Session, QStringLiteral("Execute"));
        ADD_FAILURE();
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Execute requires a connected session"));
    }
    Session.SetConnectedForTest(true);
    EXPECT_NO_THROW(CheckNet8(&Session, QStringLiteral("Execute")));
    Session.SetConnectedForTest(false);
    try {
        CheckAssign(nullptr, QStringLiteral("TOracleTimestamp"));
        ADD_FAILURE();
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("TOracleTimestamp: Cannot assign nil source"));
    }
    // Only null is refused: the session is disconnected again by now and still passes.
    EXPECT_NO_THROW(CheckAssign(&Session, QStringLiteral("TOracleTimestamp")));
}

} // namespace
