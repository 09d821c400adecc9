// The script runner: splitting into commands, "&" variables, the output of a run on the emulated
// client (statement echo, aligned columns, feedback, errors, compilation warnings) and handlers
// that jump or stop.
#include "OracleSessionFixture.h"
#include "package/oracle/OracleScript.h"
#include "platform/StringList.h"

#include <vector>

namespace {

// Drives the script runner from plain text to output: SetLines splits the text into commands,
// ReplaceVariables fills in the "&" names, and Execute runs the commands on an emulated client.
// The split tests need no session and compare each command's text and type with a TExpected pair.
// The run tests log on in SetUp and give the session to the script before Run assigns and executes
// a text. Handlers set on the script can move its command index or finish it during a run.
struct TExpected
{
    const char *Text;
    TCommandType Type;
};

TEST(OracleScriptSplitTest, CommandsOfAScript)
{
    struct TCase
    {
        const char *Script;
        // Commands come back without their terminator and with CRLF between lines, although the
        // scripts use LF. A semicolon inside a PL/SQL block or a string does not split, and a
        // block ends at a line holding only a slash. A slash after a statement already closed by a
        // semicolon becomes a command of its own, while a trailing comment becomes none.
        std::vector<TExpected> Commands;
    };
    const TCase Cases[] = {
        {"select * from dual;\nBEGIN\n  NULL;\nEND;\n/\n",
         {{"select * from dual", ctSQL}, {"BEGIN\r\n  NULL;\r\nEND;", ctPLSQL}}},
        {"CREATE OR REPLACE PACKAGE BODY p IS\n  procedure x is begin null; end;\nEND;\n/\ncreate table t (a int);\ncreate table u\n (b int);",
         {{"CREATE OR REPLACE PACKAGE BODY p IS\r\n  procedure x is begin null; end;\r\nEND;", ctPLSQL},
          {"create table t (a int)", ctSQL},
          {"create table u\r\n (b int)", ctSQL}}},
        {"create type tt as object (a int);\n", {{"create type tt as object (a int)", ctSQL}}},
        {"select 1 from dual\n/\n", {{"select 1 from dual", ctSQL}}},
        {"PROMPT hello;\nselect 1\nfrom dual;", {{"PROMPT hello", ctSQL}, {"select 1\r\nfrom dual", ctSQL}}},
        {"select 1 from dual;\n/", {{"select 1 from dual", ctSQL}, {"/", ctSQL}}},
        {"select 1 from dual; -- the one", {{"select 1 from dual", ctSQL}}},
        {"-- NAME = First\nselect 1 from dual;", {{"-- NAME = First\r\nselect 1 from dual", ctSQL}}},
        {"insert into t values ('a;b')\n;\n", {{"insert into t values ('a;b')", ctSQL}}},
    };
    for (const TCase &C : Cases) {
        TOracleScript Script;
        TStringList Lines;
        Lines.SetText(QString::fromUtf8(C.Script));
        Script.SetLines(&Lines);
        // An assertion rather than an expectation, so the loop below cannot index past the
        // commands that exist.
        ASSERT_EQ(Script.Commands()->Count(), int(C.Commands.size())) << C.Script;
        for (std::size_t I = 0; I < C.Commands.size(); ++I) {
            EXPECT_EQ(Script.Commands()->Items(int(I))->Text(), QString::fromUtf8(C.Commands[I].Text)) << C.Script;
            EXPECT_EQ(Script.Commands()->Items(int(I))->CommandType(), C.Commands[I].Type) << C.Script;
        }
        // The text reads back as assigned.
        EXPECT_EQ(Script.Lines()->Text(), Lines.Text());
    }
}

TEST(OracleScriptSplitTest, NamesPositionsAndWords)
{
    TOracleScript Script;
    TStringList Lines;
    Lines.SetText(QStringLiteral("select 1 from dual;\n-- NAME = 'Second'\nupdate t\n  set a = 1;"));
    Script.SetLines(&Lines);
    ASSERT_EQ(Script.Commands()->Count(), 2);
    // The name comes from the NAME comment without its quotes, and the lookup ignores case.
    TOracleCommand *Second = Script.CommandByName(QStringLiteral("second"));
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(Second->ScriptLine(), 1);
    // The command starts at its comment line, not at update. The first line has 19 characters and
    // its line break counts as two, so the second command begins at offset 21, counted from 0.
    EXPECT_EQ(Second->ScriptPos(), 21);
    EXPECT_EQ(Script.Commands()->Items(0)->ScriptLength(), 21);
    // Neither the leading comment nor the closing semicolon counts as a word.
    EXPECT_EQ(Second->Words(), QStringList({QStringLiteral("update"), QStringLiteral("t"), QStringLiteral("set"),
                                             QStringLiteral("a"), QStringLiteral("="), QStringLiteral("1")}));
    // A change through the list rebuilds the text.
    Script.Commands()->Items(0)->SetText(QStringLiteral("select 2 from dual"));
    // The command text was set without a terminator; rebuilding the lines adds the semicolon.
    EXPECT_EQ(Script.Lines()->Strings(0), QStringLiteral("select 2 from dual;"));
}

TEST(OracleScriptSplitTest, SubstitutionVariables)
{
    TOracleScript Script;
    // The spaces around the name are dropped and case does not matter, so TAB and tab find the
    // same value.
    Script.SetVariable(QStringLiteral(" tab "), QStringLiteral("EMP"));
    EXPECT_EQ(Script.GetVariable(QStringLiteral("TAB")), QStringLiteral("EMP"));
    struct TCase
    {
        // One dot ends a name and is consumed, so &TAB..X gives EMP.X. A backslash keeps the & and
        // disappears itself, and an unknown name becomes empty. Comments are left alone, but
        // variables inside strings are replaced.
        const char *Text, *Expected;
    };
    const TCase Cases[] = {
        {"select &TAB..X from &tab", "select EMP.X from EMP"},
        {"select '\\&TAB' from dual", "select '&TAB' from dual"},
        {"select &NOPE 1 from dual", "select  1 from dual"},
        {"select x from &TAB.", "select x from EMP"},
        {"-- &TAB\r\nselect &TAB", "-- &TAB\r\nselect EMP"},
        {"/* &TAB */ &TAB", "/* &TAB */ EMP"},
        {"a'&TAB'", "a'EMP'"},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(Script.ReplaceVariables(QString::fromUtf8(C.Text)), QString::fromUtf8(C.Expected)) << C.Text;
}

class OracleScriptRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString Reason;
        ASSERT_TRUE(Client.Prepare(Reason));
        Client.Session->LogOn();
        Script.SetSession(Client.Session.get());
    }
    // Each call replaces the previous commands, while the session and its tables stay. Tests that
    // run several scripts build on the rows left by earlier ones.
    void Run(const QString &Text)
    {
        TStringList Lines;
        Lines.SetText(Text);
        Script.SetLines(&Lines);
        Result = Script.Execute();
    }

    TSessionUnderTest Client{TSessionUnderTest::Emulated};
    TOracleScript Script;
    bool Result = false;
};

TEST_F(OracleScriptRunTest, OutputOfStatementsRowsAndFeedback)
{
    // Longer than the 40 characters the output gives this column, so the row below must show it
    // cut off.
    const QString Long(60, u'x');
    Run(QStringLiteral("create table t (n number(5,2), s varchar2(100));\ninsert into t values (3.5, '") + Long +
        QStringLiteral("');\nselect n, s from t;\n"));
    EXPECT_TRUE(Result);
    const QStringList Out = Script.Output()->Text().split(QStringLiteral("\r\n"));
    // Each command gives its text, an empty line, its result and another empty line. The number
    // column is 7 wide and right-aligned, and 3.5 is shown with the two decimals of number(5,2).
    // The last empty entry comes from splitting behind the final line break.
    const QStringList Expected = {
        QStringLiteral("create table t (n number(5,2), s varchar2(100))"), QString(), QStringLiteral("Table created"), QString(),
        QStringLiteral("insert into t values (3.5, '") + Long + QStringLiteral("')"), QString(),
        QStringLiteral("1 row inserted"), QString(), QStringLiteral("select n, s from t"), QString(),
        QStringLiteral("      N ") + QStringLiteral("S").leftJustified(40),
        QStringLiteral("------- ") + QString(40, u'-'),
        QStringLiteral("   3.50 ") + Long.left(40), QString(), QStringLiteral("1 row selected"), QString(), QString()};
    EXPECT_EQ(Out, Expected);
}

TEST_F(OracleScriptRunTest, ErrorsAndCompilationWarnings)
{
    Client.Recreate(QStringLiteral("t"), QStringLiteral("a int"));
    int Errors = 0;
    Script.OnError = [&](TOracleScript *) { ++Errors; };
    Run(QStringLiteral("insert into missing values (1);\ninsert into t values (1);\n"));
    EXPECT_FALSE(Result);
    EXPECT_EQ(Errors, 1);
    EXPECT_EQ(Script.Commands()->Items(0)->ErrorCode(), 942);
    EXPECT_TRUE(Script.Commands()->Items(0)->ErrorMessage().startsWith(QStringLiteral("ORA-00942")));
    // One row shows that the script went on after the failed first command, although the run as a
    // whole returned false.
    EXPECT_EQ(Client.Count(QStringLiteral("select count(*) from t")), 1);

    Script.ExitOnError = true;
    Run(QStringLiteral("insert into missing values (1);\ninsert into t values (1);\n"));
    EXPECT_FALSE(Result);
    // Still the one row of the first run: with ExitOnError the second insert is no longer reached.
    EXPECT_EQ(Client.Count(QStringLiteral("select count(*) from t")), 1);

    // Makes the matching execution succeed with information instead of failing, once. The run must
    // then return true and only add a warning to the output.
    TOciEmu::Inject("OCIStmtExecute", "PACKAGE BODY", OCI_SUCCESS_WITH_INFO, 24344, "success with compilation error", 1);
    Script.Output()->Clear();
    Run(QStringLiteral("create or replace package body p is\nend;\n/\n"));
    EXPECT_TRUE(Result);
    EXPECT_TRUE(Script.Output()->Text().contains(QStringLiteral("Warning: Package body created with compilation errors")));
}

TEST_F(OracleScriptRunTest, HandlersJumpAndStop)
{
    Script.OutputOptions = {};
    int Runs = 0;
    Script.AfterCommand = [&](TOracleScript *S, bool &) {
        // Runs counts passes over the script. After passes 1 and 2 the index goes back to 0, and
        // after pass 3 the condition fails, so two commands run three times and Seen holds 6
        // entries.
        if (S->CommandIndex == 1 && ++Runs < 3)
            S->CommandIndex = 0; // the whole script again
    };
    QStringList Seen;
    Script.OnCommand = [&](TOracleScript *S, bool &Handled) {
        Seen << S->CurrentCommand()->Text();
        // Written for each command: true claims a PROMPT line for the handler, false leaves the
        // select to the runner.
        Handled = S->CurrentCommand()->Text().startsWith(QStringLiteral("PROMPT"));
    };
    Run(QStringLiteral("PROMPT one\nselect 1 from dual;\n"));
    EXPECT_TRUE(Result);
    EXPECT_EQ(Seen.size(), 6);
    // Finishing here comes before the command is executed, so selecting from a missing table
    // raises no error and the run still returns true.
    Script.OnCommand = [&](TOracleScript *S, bool &) { S->SetFinished(true); };
    Script.AfterCommand = nullptr;
    Seen.clear();
    Run(QStringLiteral("select 1 from nothing;\n"));
    EXPECT_TRUE(Result);
}

} // namespace
