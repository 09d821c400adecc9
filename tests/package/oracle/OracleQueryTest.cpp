// The Oracle query's execution and variables: the rewrite of the text, the cursor-sharing hint,
// substitution and literal variables, array DML with its errors, error positions, statement
// kinds, declared variables and their errors, PL/SQL tables, out binds, REF cursors and
// timestamp variables.
#include "OracleSessionFixture.h"
#include "package/oracle/OracleTimestamp.h"
#include "package/oracle/OracleTypes.h"
#include "platform/DateUtils.h"

#include <gtest/gtest.h>

namespace {

// Builds a variant array that starts at Low, so tests can choose the lower bound: Low 1 with three
// values gives the bounds 1 .. 3. The elements are variants themselves, which allows a Null
// between other values.
Variant ArrayOf(int Low, std::initializer_list<Variant> Values)
{
    Variant A = VarArrayCreate({Low, Low + int(Values.size()) - 1}, varVariant);
    int I = Low;
    for (const Variant &V : Values)
        A.PutElement(I++, V);
    return A;
}

// ---- the rewrite -----------------------------------------------------------------------------------

ZP_SESSION_TEST(OracleQueryExecution, TheTextIsRewrittenBeforeEveryRun)
{
    // The text has something for each part of the rewrite: a quoted literal that must keep its
    // case, a comment to remove, and a blank at the end.
    auto Q = NewQuery(Session, QStringLiteral("select 'abc' x -- a note\nfrom dual "));
    Q->Execute();
    EXPECT_EQ(Q->FieldAsString(0), QStringLiteral("abc"));
    // Letters outside quoted text come out upper case; the text stays in SQL.
    EXPECT_TRUE(Q->SQL_last().startsWith(QStringLiteral("SELECT 'abc' X"))) << Q->SQL_last().toStdString();
    EXPECT_FALSE(Q->SQL_last().contains(QStringLiteral("note")));
    // The rewrite replaces the query's own text and not just a copy sent to the server. The
    // removed comment is therefore gone for later runs too.
    EXPECT_EQ(Q->SQL()->Text(), Q->SQL_last());

    // A prefix comment goes once; the next run's rewrite removes it again.
    Q->SetPrefixComment(QStringLiteral("W"));
    Q->Execute();
    EXPECT_TRUE(Q->SQL_last().startsWith(QStringLiteral("/* W */\r\n"))) << Q->SQL_last().toStdString();
    EXPECT_EQ(Q->SQL_last().count(QStringLiteral("/* W */")), 1);
    // The property empties itself with the run that used it, so a prefix has to be set again for
    // each run that wants one.
    EXPECT_TRUE(Q->PrefixComment().isEmpty());
    Q->Execute();
    EXPECT_FALSE(Q->SQL_last().contains(QStringLiteral("/* W */")));

    // RemoveComments and RemoveEndSpaces hold for one run.
    Q->SQL()->SetText(QStringLiteral("select 'y' from dual -- kept"));
    // Removal is the default and has to be switched off before the run. Execute sets it back,
    // which the last check of this test reads.
    Q->SetRemoveComments(false);
    Q->Execute();
    EXPECT_TRUE(Q->SQL_last().contains(QStringLiteral("-- kept")));
    EXPECT_TRUE(Q->RemoveComments());
}

// AddHint works on plain text and needs no query or session. It skips leading comments and line
// ends, and inserts the hint with a blank on either side right after the keyword. "select 1" thus
// becomes "select", blank, hint, blank, " 1", which explains the two blanks in the expected text.
// Other statements, a longer word such as "selectx" and an empty text come back unchanged.
TEST(OracleQueryExecution, HintGoesAfterALeadingSelectOnly)
{
    const QString H = QStringLiteral("/*+ H */");
    const struct
    {
        QString Text, Expected;
    } Cases[] = {
        {QStringLiteral("select 1 from dual"), QStringLiteral("select /*+ H */  1 from dual")},
        {QStringLiteral("/* c */\r\n  SELECT x"), QStringLiteral("/* c */\r\n  SELECT /*+ H */  x")},
        {QStringLiteral("-- c\nselect"), QStringLiteral("-- c\nselect /*+ H */ ")},
        {QStringLiteral("\r\n\r\nSelect\tx"), QStringLiteral("\r\n\r\nSelect /*+ H */ \tx")},
        {QStringLiteral("update t set a = 1"), QStringLiteral("update t set a = 1")},
        {QStringLiteral("selectx from t"), QStringLiteral("selectx from t")},
        {QString(), QString()},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(TOracleQuery::AddHint(C.Text, H), C.Expected) << C.Text.toStdString();
}

ZP_SESSION_TEST(OracleQueryExecution, SharingHintOnlyWithoutBindVariables)
{
    auto Q = NewQuery(Session, QStringLiteral("select 1 from dual"));
    Q->SetSharingHint(true);
    Q->Execute();
    // SELECT is upper case here although the query was written in lower case: the text checked is
    // the rewritten one, with the hint in it.
    EXPECT_TRUE(Q->SQL_last().startsWith(QStringLiteral("SELECT /*+ CURSOR_SHARING_EXACT */ "))) << Q->SQL_last().toStdString();
    EXPECT_EQ(Q->FieldAsInteger(0), 1);

    auto Bound = NewQuery(Session, QStringLiteral("select :a from dual"));
    Bound->SetSharingHint(true);
    // The declared variable is what keeps the hint out. The value 7 read back shows that the
    // statement still ran with its bind.
    Bound->DeclareAndSet(QStringLiteral("a"), 3, 7);
    Bound->Execute();
    EXPECT_FALSE(Bound->SQL_last().contains(QStringLiteral("CURSOR_SHARING_EXACT")));
    EXPECT_EQ(Bound->FieldAsInteger(0), 7);

    // The condition 1 = 0 matches no row, so dual stays as it is even where the update is allowed.
    auto Update = NewQuery(Session, QStringLiteral("update dual set dummy = dummy where 1 = 0"));
    Update->SetSharingHint(true);
    try {
        Update->Execute();
    } catch (const EOracleError &) {
        // dual may refuse changes; only the text matters here
    }
    // Holds whether the update succeeded or raised, because the text is fixed before the server
    // sees it.
    EXPECT_FALSE(Update->SQL_last().contains(QStringLiteral("CURSOR_SHARING_EXACT")));
}

ZP_SESSION_TEST(OracleQueryExecution, ExecuteArrayOfNoRowsDoesNothing)
{
    auto Q = NewQuery(Session, QStringLiteral("select 1 from dual"));
    int Before = 0;
    Q->BeforeQuery = [&](TObject *) { ++Before; };
    // The arguments are the first index and the number of rows. With a count of 0 the call returns
    // before the event fires and before the text is prepared, which the two checks below tell
    // apart.
    EXPECT_EQ(Q->ExecuteArray(0, 0), 0);
    EXPECT_EQ(Before, 0);
    EXPECT_TRUE(Q->SQL_last().isEmpty());
}

// ---- array DML ----------------------------------------------------------------------------------------

ZP_SESSION_TEST(OracleQueryExecution, ArrayInsertWithAFailingRow)
{
    // NAME is NOT NULL, so the null in the fourth element fails with error 1400 while the rows
    // around it are good.
    Client.Recreate(QStringLiteral("T_ARR"), QStringLiteral("ID NUMBER(9) NOT NULL, NAME VARCHAR2(20) NOT NULL"));
    auto Q = NewQuery(Session, QStringLiteral("insert into t_arr (id, name) values (:id, :name)"));
    Q->DeclareVariable(QStringLiteral("id"), 3);
    Q->DeclareVariable(QStringLiteral("name"), 5);
    Variant Ids = VarArrayCreate({0, 9}, varVariant), Names = VarArrayCreate({0, 9}, varVariant);
    for (int I = 0; I < 10; ++I) {
        Ids.PutElement(I, I + 1);
        // The fourth row has no name.
        Names.PutElement(I, I == 3 ? Null() : Variant(QStringLiteral("n%1").arg(I + 1)));
    }
    Q->SetVariable(QStringLiteral("id"), Ids);
    Q->SetVariable(QStringLiteral("name"), Names);
    // Counts are taken before each rollback and so include uncommitted rows. Each rollback then
    // empties the table again, and the next case starts from zero.
    auto CountRows = [&] { return Client.Count(QStringLiteral("select count(*) from t_arr")); };

    std::vector<int> Reported;
    // Index is the position in the array, counted from 0: the failing fourth row, with ID 4, is
    // reported as 3. Continue arrives as true, so a handler that leaves it alone lets the run go
    // on with the row after the failing one.
    Q->OnArrayError = [&](TObject *Sender, int Index, int Code, const QString &Message, bool &Continue) {
        EXPECT_EQ(Sender, Q.get());
        EXPECT_EQ(Code, 1400) << Message.toStdString();
        EXPECT_TRUE(Continue);
        Reported.push_back(Index);
    };
    Q->Execute();
    EXPECT_EQ(Reported, std::vector<int>({3}));
    // Nine of ten rows are in. The two checks that follow show which: ID 4 is missing and ID 5 is
    // there, so the run did resume behind the error.
    EXPECT_EQ(CountRows(), 9);
    EXPECT_EQ(Client.Count(QStringLiteral("select count(*) from t_arr where id = 4")), 0);
    EXPECT_EQ(Client.Count(QStringLiteral("select min(id) from t_arr where id > 4")), 5);
    Session.Rollback();

    // Without a handler Execute raises, and the rows before the failing one stay done.
    Q->OnArrayError = nullptr;
    // The variables still hold their arrays from the first run, so Execute can be repeated without
    // setting them again.
    try {
        Q->Execute();
        FAIL() << "no error";
    } catch (const EOracleError &E) {
        EXPECT_EQ(E.ErrorCode(), 1400);
    }
    // Elements 0, 1 and 2 went in before element 3 failed. Raising does not undo them; that is
    // left to the caller's rollback.
    EXPECT_EQ(CountRows(), 3);
    Session.Rollback();
    // An explicit range ends quietly: the result falls short of the count, and the error that
    // ended it is the query's last error.
    EXPECT_EQ(Q->InternalErrorString(), QString());
    // Asks for ten rows from index 0 and gets 3 back. No exception is raised, so a caller has to
    // compare the result with the count and then look at the error text.
    EXPECT_EQ(Q->ExecuteArray(0, 10), 3);
    EXPECT_TRUE(Q->InternalErrorString().startsWith(QStringLiteral("ORA-01400"))) << Q->InternalErrorString().toStdString();
    EXPECT_EQ(CountRows(), 3);
    Session.Rollback();
    // A range past the failing row: every row done, no error left from before.
    EXPECT_EQ(Q->ExecuteArray(4, 6), 6);
    // The second argument is a count and not a last index: 4 and 6 cover the elements 4 .. 9. The
    // run also clears the error text that the range before it had left.
    EXPECT_EQ(Q->InternalErrorString(), QString());
    EXPECT_EQ(CountRows(), 6);
    Session.Rollback();
}

TEST(OracleQueryExecutionEmulatedClient, ArraysOfDifferentSizesAreRefusedBeforeExecution)
{
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    Client.Session->LogOn();
    Client.Recreate(QStringLiteral("T_EQ"), QStringLiteral("A NUMBER(9), B NUMBER(9)"));
    auto Q = NewQuery(*Client.Session, QStringLiteral("insert into t_eq values (:a, :b)"));
    // Three values against two: there would be no value of b for the third row.
    Q->DeclareAndSet(QStringLiteral("a"), 3, ArrayOf(0, {1, 2, 3}));
    Q->DeclareAndSet(QStringLiteral("b"), 3, ArrayOf(0, {1, 2}));
    // The call counter is compared before and after, which shows that the sizes are checked on the
    // client and no part of the insert is run.
    const int Executes = TOciEmu::CallCount("OCIStmtExecute");
    EXPECT_EQ(Raised([&] { Q->Execute(); }), QStringLiteral("All arrays must be of equal size for Array DML"));
    EXPECT_EQ(TOciEmu::CallCount("OCIStmtExecute"), Executes);
}

// ---- literals, errors, kinds --------------------------------------------------------------------------

ZP_SESSION_TEST(OracleQueryExecution, NoBindVariablesWritesLiterals)
{
    Client.Recreate(QStringLiteral("T_NB"), QStringLiteral("NAME VARCHAR2(20), N NUMBER(9), F NUMBER(10,2), D DATE"));
    auto Q = NewQuery(Session, QStringLiteral("insert into t_nb values (:name, :n, :f, :d)"));
    // The four values need different care as literals: the quote is doubled, the null is written
    // without quotes, the number keeps its decimal point, and the date is wrapped in to_date with
    // an explicit mask so that the session's date format plays no part.
    Q->DeclareAndSet(QStringLiteral("name"), 5, QStringLiteral("O'Brien"));
    Q->DeclareAndSet(QStringLiteral("n"), 3, Null());
    Q->DeclareAndSet(QStringLiteral("f"), 4, 2.5);
    Q->DeclareAndSet(QStringLiteral("d"), 12, Variant::FromDateTime(EncodeDateTime(2024, 3, 1, 10, 20, 30, 0)));
    Q->SetNoBindVariables(true);
    // The substituted text can be read before the statement runs. The words keep their lower case
    // here, and the line end at the close comes from the text's line list.
    EXPECT_EQ(Q->SubstitutedSQL(), QStringLiteral("insert into t_nb values ('O''Brien', null, 2.5, "
                                                  "to_date('01-03-2024 10:20:30', 'DD-MM-YYYY HH24:MI:SS'))\r\n"));
    Q->Execute();
    // Read back through a second query, which shows that the server understood the literals as the
    // values that were set.
    auto R = NewQuery(Session, QStringLiteral("select name, n, f, d from t_nb"));
    R->Execute();
    EXPECT_EQ(R->FieldAsString(0), QStringLiteral("O'Brien"));
    EXPECT_TRUE(R->FieldIsNull(1));
    EXPECT_DOUBLE_EQ(R->FieldAsFloat(2), 2.5);
    EXPECT_DOUBLE_EQ(R->FieldAsDate(3), EncodeDateTime(2024, 3, 1, 10, 20, 30, 0));
}

ZP_SESSION_TEST(OracleQueryExecution, SubstitutionVariablesAreWrittenIntoTheText)
{
    auto Q = NewQuery(Session, QStringLiteral("select :col from dual where 1 = :one"));
    // Type 1 marks a substitution variable: its value is pasted into the text as it stands. The
    // quotes are part of the value for that reason; without them the server would look for a
    // column called subst. The other variable, :one, is an ordinary bind.
    Q->DeclareAndSet(QStringLiteral("col"), 1, QStringLiteral("'subst'"));
    Q->DeclareAndSet(QStringLiteral("one"), 3, 1);
    Q->Execute();
    EXPECT_EQ(Q->FieldAsString(0), QStringLiteral("subst"));
    // The session remembers the same text that the query holds after its rewrite.
    EXPECT_EQ(Session.LastSQL(), Q->SQL()->Text());
}

// The error position is given as a line and a column within that line, both counted from 1, and
// stays readable on the query after the exception has been caught.
ZP_SESSION_TEST(OracleQueryExecution, SyntaxErrorGivesItsLineAndPosition)
{
    auto Q = NewQuery(Session, QStringLiteral("select *\nfrom dual\nwhere dummy = = 'X'"));
    try {
        Q->Execute();
        FAIL() << "no error";
    } catch (const EOracleError &E) {
        EXPECT_NE(E.ErrorCode(), 0);
    }
    EXPECT_EQ(Q->ErrorLine(), 3);
    EXPECT_GE(Q->ErrorPosition(), 1);
    // A real server may point at another place in the line, so the exact column is checked with
    // the emulator only. In "where dummy = = 'X'" the first "=" is character 13 and the second is
    // 15.
    if (Client.IsEmulated()) {
        EXPECT_EQ(Q->ErrorPosition(), 15); // the second "="
    }
    // A prepared text of only line ends is one blank, which the server refuses when it runs it.
    Q->SQL()->SetText(QStringLiteral("\r\r"));
    // The error falls on the single blank, so line and position are both 1, replacing the 3 and 15
    // of the failed run before.
    EXPECT_THROW(Q->Execute(), EOracleError);
    EXPECT_EQ(Q->ErrorLine(), 1);
    EXPECT_EQ(Q->ErrorPosition(), 1);
}

ZP_SESSION_TEST(OracleQueryExecution, KindOfTheLastStatement)
{
    Client.Recreate(QStringLiteral("T_KIND"), QStringLiteral("ID NUMBER(9)"));
    // The cases run in this order on one table and build on each other: the insert supplies the
    // row that the update changes, the select reads and the delete removes. That is why each of
    // them counts one row, while the PL/SQL block counts none.
    const struct
    {
        const char *Sql;
        int Kind;
        int Rows;
    } Cases[] = {
        {"insert into t_kind values (1)", 3, 1},
        {"update t_kind set id = 2", 5, 1},
        {"select id from t_kind", 4, 1},
        {"begin null; end;", 34, 0},
        {"delete from t_kind", 9, 1},
    };
    for (const auto &C : Cases) {
        // A new query for each case, so a kind left over from the statement before cannot pass the
        // check.
        auto Q = NewQuery(Session, QString::fromLatin1(C.Sql));
        Q->Execute();
        EXPECT_EQ(Q->StatementKind(), C.Kind) << C.Sql;
        EXPECT_EQ(Q->RowsProcessed(), C.Rows) << C.Sql;
    }
}

ZP_SESSION_TEST(OracleQueryExecution, AutoCommitCommitsEveryStatement)
{
    Client.Recreate(QStringLiteral("T_AC"), QStringLiteral("ID NUMBER(9)"));
    Session.SetAutoCommit(true);
    Client.Exec(QStringLiteral("insert into t_ac values (1)"));
    // The insert has already been committed when Exec returns. The rollback below then has nothing
    // to undo, and the row is still counted.
    EXPECT_FALSE(Session.InTransaction());
    Session.Rollback();
    EXPECT_EQ(Client.Count(QStringLiteral("select count(*) from t_ac")), 1);
}

// ---- variables -----------------------------------------------------------------------------------------

ZP_SESSION_TEST(OracleQueryVariables, NamesTypesAndCharacterSets)
{
    // The text stays empty: declaring variables needs no statement, and this test never executes
    // one.
    auto Q = NewQuery(Session, QString());
    Q->DeclareVariable(QStringLiteral("a"), 3);
    Q->DeclareVariable(QStringLiteral("b"), 4);
    // ":A" and "a" name the same variable, since case and the leading colon make no difference.
    // This declaration therefore replaces the first one: the count stays 2, index 0 is kept and
    // the type becomes 5.
    Q->DeclareVariable(QStringLiteral(":A"), 5);
    EXPECT_EQ(Q->VariableCount(), 2);
    EXPECT_EQ(Q->VariableName(0), QStringLiteral(":A"));
    EXPECT_EQ(Q->VariableType(0), 5);
    EXPECT_EQ(Q->VariableIndex(QStringLiteral("b")), 1);
    EXPECT_EQ(Q->VariableIndex(QStringLiteral("c")), -1);
    // A string variable takes the session's UTF-8 set.
    EXPECT_EQ(Q->VariableCharSetForm(0), 1);
    EXPECT_EQ(Q->VariableCharSetID(0), OCI_AL32UTF8ID);
    EXPECT_TRUE(Q->VariableCharSetIsUTF8(0));
    // The float variable has no character set; only the string variable above was given one.
    EXPECT_EQ(Q->VariableCharSetID(1), 0);

    // A string variable with this name gets a buffer of 501 instead of the usual 4001. The mixed
    // case shows that the name is compared without regard to case.
    Q->DeclareVariable(QStringLiteral("my_RowId"), 5);
    EXPECT_EQ(Q->Variables()->FindVariable(QStringLiteral(":MY_ROWID"))->bufsize, 501);
    // NoRowidFix is a global switch, so it is put back right after the one declaration it is meant
    // for. Left on, it would change the buffers in later tests.
    NoRowidFix = true;
    Q->DeclareVariable(QStringLiteral("my_rowid"), 5);
    NoRowidFix = false;
    EXPECT_EQ(Q->Variables()->FindVariable(QStringLiteral(":MY_ROWID"))->bufsize, 4001);

    // Declaring again with an unknown type leaves no variable.
    EXPECT_EQ(Raised([&] { Q->DeclareVariable(QStringLiteral("b"), 77); }), QStringLiteral("Unsupported variable type"));
    EXPECT_EQ(Q->VariableIndex(QStringLiteral("b")), -1);
}

TEST(OracleQueryVariables, SingleByteSessionsGiveStringVariablesNoSet)
{
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    // Set before LogOn, so that the session is opened with it. In the other sessions of this file
    // a string variable gets the UTF-8 set; here both the set and its form stay 0.
    Client.Session->SetBytesPerCharacter(bc1Byte);
    Client.Session->LogOn();
    auto Q = NewQuery(*Client.Session, QString());
    Q->DeclareVariable(QStringLiteral("s"), 5);
    EXPECT_EQ(Q->VariableCharSetID(0), 0);
    EXPECT_EQ(Q->VariableCharSetForm(0), 0);
}

ZP_SESSION_TEST(OracleQueryVariables, ErrorTexts)
{
    auto Q = NewQuery(Session, QString());
    // One variable for each kind that the error cases below need: c, t and l take objects, x is a
    // substitution variable, and n, f and s hold plain values.
    Q->DeclareVariable(QStringLiteral("n"), 3);
    Q->DeclareVariable(QStringLiteral("f"), 4);
    Q->DeclareVariable(QStringLiteral("s"), 5);
    Q->DeclareVariable(QStringLiteral("c"), 116);
    Q->DeclareVariable(QStringLiteral("t"), 187);
    Q->DeclareVariable(QStringLiteral("l"), 112);
    Q->DeclareVariable(QStringLiteral("x"), 1);
    // These two serve only as objects of the wrong class. Cursor has no session at all, which does
    // not matter because it is refused for its type before anything is done with it.
    TOracleTimestamp Stamp(&Session, 187);
    TOracleQuery Cursor;
    // Each case is a call that must fail, with its full message. Names appear in the form the
    // query stores them, so "zz" is reported as :ZZ, while a bad index is printed as given.
    // Reading an unknown variable and setting one have different texts. The cases share one query,
    // so a call added here must not change its variables for the cases after it.
    const struct
    {
        std::function<void()> Body;
        QString Text;
    } Cases[] = {
        {[&] { Q->DeclareVariable(QString(), 3); }, QStringLiteral("You cannot declare a variable with an empty name")},
        {[&] { Q->GetVariable(QStringLiteral("zz")); }, QStringLiteral("Unknown variable: :ZZ")},
        {[&] { Q->SetVariable(QStringLiteral("zz"), 1); }, QStringLiteral("Variable :ZZ not declared")},
        {[&] { Q->GetVariable(9); }, QStringLiteral("Variable 9 does not exist")},
        {[&] { Q->SetVariable(9, 1); }, QStringLiteral("Variable 9 not declared")},
        {[&] { Q->VariableName(-1); }, QStringLiteral("Variable -1 does not exist")},
        {[&] { Q->DeleteVariable(QStringLiteral("zz")); }, QStringLiteral("Variable :ZZ not declared")},
        {[&] { Q->DimPLSQLTable(QStringLiteral("zz"), 3, 0); }, QStringLiteral("Variable :ZZ not declared")},
        {[&] { Q->DimPLSQLTable(QStringLiteral("c"), 3, 0); },
         QStringLiteral("Only PL/SQL Tables of strings, integers, floats and dates supported")},
        {[&] { Q->DimPLSQLTable(QStringLiteral("s"), 3, 0); },
         QStringLiteral("You must specify a String size for a PL/SQL Table of strings")},
        {[&] { Q->DimPLSQLTable(QStringLiteral("f"), 3, 10); },
         QStringLiteral("You can only specify a String size for a PL/SQL Table of strings")},
        {[&] { Q->DimPLSQLTable(QStringLiteral("f"), 0, 0); }, QStringLiteral("You must specify the size of the PL/SQL Table")},
        {[&] { Q->SetComplexVariable(QStringLiteral("c"), &Stamp); },
         QStringLiteral("Assign TOracleQuery instance to variable :C")},
        {[&] { Q->SetComplexVariable(QStringLiteral("t"), &Cursor); },
         QStringLiteral("Assign TOracleTimestamp instance to variable :T")},
        {[&] { Q->SetComplexVariable(QStringLiteral("l"), &Cursor); },
         QStringLiteral("Assign TLOBLocator instance to variable :L")},
        {[&] { Q->SetComplexVariable(QStringLiteral("n"), &Cursor); }, QStringLiteral(":N is not a complex variable")},
        {[&] { Q->GetComplexVariable(QStringLiteral("s")); }, QStringLiteral(":S is not a complex variable")},
        {[&] { Q->SetVariable(QStringLiteral("c"), ArrayOf(0, {1})); },
         QStringLiteral(":C is a complex variable and cannot be an array")},
        {[&] { Q->SetVariable(QStringLiteral("x"), ArrayOf(0, {1})); },
         QStringLiteral(":X is a substitution variable and cannot be an array")},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Raised(C.Body), C.Text);
}

ZP_SESSION_TEST(OracleQueryVariables, ValuesArraysAndNulls)
{
    auto Q = NewQuery(Session, QString());
    Q->DeclareVariable(QStringLiteral("s"), 5);
    EXPECT_TRUE(Q->GetVariable(QStringLiteral("s")).IsEmpty());
    // What an unset variable returns is decided when it is read, by the session's setting. It is
    // put back two lines below, because the later checks with IsEmpty depend on it.
    Session.SetNullValue(nvNull);
    EXPECT_TRUE(Q->GetVariable(QStringLiteral("s")).IsNull());
    Session.SetNullValue(nvUnAssigned);

    // An array keeps its bounds.
    Q->SetVariable(QStringLiteral("s"), ArrayOf(1, {QStringLiteral("a"), Null(), QStringLiteral("c")}));
    // The bounds 1 .. 3 come back as they were assigned, not moved to 0 .. 2. The null in the
    // middle keeps its place and reads as Unassigned, so the third value is still at index 3.
    const Variant Back = Q->GetVariable(QStringLiteral("s"));
    ASSERT_TRUE(Back.IsArray());
    EXPECT_EQ(Back.ArrayLowBound(), 1);
    EXPECT_EQ(Back.ArrayHighBound(), 3);
    EXPECT_EQ(Back.GetElement(1).AsString(), QStringLiteral("a"));
    EXPECT_TRUE(Back.GetElement(2).IsEmpty());
    EXPECT_EQ(Back.GetElement(3).AsString(), QStringLiteral("c"));
    // One element reads back as a single value.
    Q->SetVariable(QStringLiteral("s"), ArrayOf(0, {QStringLiteral("one")}));
    // A caller that assigns arrays of varying length therefore has to test IsArray: with one
    // element there is no array to index.
    EXPECT_EQ(Q->GetVariable(QStringLiteral("s")).AsString(), QStringLiteral("one"));

    // PL/SQL tables take arrays only, up to their size.
    Q->DeclareVariable(QStringLiteral("t"), 3);
    // DimPLSQLTable comes after the declaration and turns the plain variable into a table of at
    // most three elements. The 0 is the string size, which must not be given for numbers.
    Q->DimPLSQLTable(QStringLiteral("t"), 3, 0);
    EXPECT_EQ(Raised([&] { Q->SetVariable(QStringLiteral("t"), ArrayOf(0, {1, 2, 3, 4, 5})); }),
              QStringLiteral("Array is larger than PL/SQL Table (5 > 3)"));
    EXPECT_EQ(Raised([&] { Q->SetVariable(QStringLiteral("t"), 1); }),
              QStringLiteral(":T is a PL/SQL Table, assign a variant array to it"));
    Q->SetVariable(QStringLiteral("t"), ArrayOf(0, {7, 8}));
    // The result has the size of the assigned array and not that of the table: two values in a
    // table of three give a high bound of 1.
    EXPECT_EQ(Q->GetVariable(QStringLiteral("t")).ArrayHighBound(), 1);
    // Null is the one value that is not an array and is still accepted: it empties the table,
    // where the 1 above was refused.
    Q->SetVariable(QStringLiteral("t"), Null());
    EXPECT_TRUE(Q->GetVariable(QStringLiteral("t")).IsEmpty());

    Q->SetVariable(QStringLiteral("s"), QStringLiteral("x"));
    // Clears the values but keeps the declarations, so s can be read afterwards without an error.
    Q->ClearVariables();
    EXPECT_TRUE(Q->GetVariable(QStringLiteral("s")).IsEmpty());
}

ZP_SESSION_TEST(OracleQueryVariables, OutBindsAndPLSQLTablesThroughABlock)
{
    // One block covers the directions a bind can take: a and b go in, r and n come out, s goes in
    // and is overwritten, and the table t is read and extended.
    auto Q = NewQuery(Session, QStringLiteral("begin :r := :a + :b; :s := 'x' || :s; :n := :t(1) || :t(2); "
                                              ":t(3) := 'c'; end;"));
    Q->DeclareAndSet(QStringLiteral("a"), 3, 2);
    Q->DeclareAndSet(QStringLiteral("b"), 3, 3);
    Q->DeclareVariable(QStringLiteral("r"), 3);
    Q->DeclareAndSet(QStringLiteral("s"), 5, QStringLiteral("yz"));
    Q->DeclareVariable(QStringLiteral("n"), 5);
    Q->DeclareVariable(QStringLiteral("t"), 5);
    // Five elements of up to ten characters are reserved, more than the two assigned below,
    // because the block adds a third. A string table needs the size of its strings as well.
    Q->DimPLSQLTable(QStringLiteral("t"), 5, 10);
    Q->SetVariable(QStringLiteral("t"), ArrayOf(1, {QStringLiteral("a"), QStringLiteral("b")}));
    Q->Execute();
    // With a = 2 and b = 3 the block leaves 5 in r, 'x' || 'yz' = "xyz" in s, and t(1) || t(2) =
    // "ab" in n.
    EXPECT_EQ(Q->GetVariable(QStringLiteral("r")).AsInteger(), 5);
    EXPECT_EQ(Q->GetVariable(QStringLiteral("s")).AsString(), QStringLiteral("xyz"));
    EXPECT_EQ(Q->GetVariable(QStringLiteral("n")).AsString(), QStringLiteral("ab"));
    const Variant T = Q->GetVariable(QStringLiteral("t"));
    ASSERT_TRUE(T.IsArray());
    // Two elements went in and three came back: the length after the run is the one the server
    // reports. The count is worked out from the bounds, so the check does not rest on where the
    // array starts.
    EXPECT_EQ(T.ArrayHighBound() - T.ArrayLowBound() + 1, 3);
    EXPECT_EQ(T.GetElement(T.ArrayHighBound()).AsString(), QStringLiteral("c"));
}

ZP_SESSION_TEST(OracleQueryVariables, ACursorVariableFetchesItsRows)
{
    Client.Recreate(QStringLiteral("T_REF"), QStringLiteral("ID NUMBER(9)"));
    Client.Exec(QStringLiteral("insert into t_ref values (1)"));
    Client.Exec(QStringLiteral("insert into t_ref values (2)"));
    Client.Exec(QStringLiteral("insert into t_ref values (3)"));
    // The cursor query is declared before Q and so outlives it, as Q holds only a pointer to it.
    // It needs a session but no text of its own, since its statement is opened by the block.
    TOracleQuery Cursor;
    Cursor.SetSession(&Session);
    auto Q = NewQuery(Session, QStringLiteral("begin open :c for select id from t_ref where id >= :low order by id; end;"));
    Q->DeclareVariable(QStringLiteral("c"), 116);
    Q->DeclareAndSet(QStringLiteral("low"), 3, 2);
    Q->SetComplexVariable(QStringLiteral("c"), &Cursor);
    // This runs the block and opens the cursor on the server. Rows can be read only after Cursor
    // has had its own Execute below. With low = 2 the row with ID 1 is left out.
    Q->Execute();
    // The same object comes back, not a copy, so the caller can go on using its own Cursor.
    EXPECT_EQ(Q->GetComplexVariable(QStringLiteral("c")), &Cursor);
    Cursor.Execute();
    std::vector<int> Ids;
    while (!Cursor.Eof()) {
        Ids.push_back(Cursor.FieldAsInteger(0));
        Cursor.Next();
    }
    EXPECT_EQ(Ids, std::vector<int>({2, 3}));
    // The cursor variable cannot be nil when bound.
    Q->SetComplexVariable(QStringLiteral("c"), nullptr);
    // Assigning nullptr is accepted; the error comes with Execute, when the variable has to be
    // bound.
    EXPECT_EQ(Raised([&] { Q->Execute(); }), QStringLiteral("Cursor variable :C cannot be nil"));
}

ZP_SESSION_TEST(OracleQueryVariables, TimestampVariablesKeepTheirValue)
{
    Client.Recreate(QStringLiteral("T_TS"), QStringLiteral("ID NUMBER(9), T TIMESTAMP"));
    // The 250 milliseconds are there to be lost: a value that passed through a DATE would come
    // back without them.
    const TDateTime When = EncodeDateTime(2024, 5, 6, 7, 8, 9, 250);
    auto Q = NewQuery(Session, QStringLiteral("insert into t_ts values (1, :t)"));
    // A plain date value is enough for a timestamp variable, and it can be read back unchanged
    // after the run.
    Q->DeclareAndSet(QStringLiteral("t"), 187, Variant::FromDateTime(When));
    Q->Execute();
    EXPECT_DOUBLE_EQ(Q->GetVariable(QStringLiteral("t")).AsDateTime(), When);
    // An assigned timestamp object is bound as it is.
    TOracleTimestamp Stamp(&Session, 187);
    // One day later than the first value, so that a second row written with the variable's old
    // value would be noticed.
    Stamp.SetAsDateTime(When + 1);
    // Only the text changes. The variable t stays declared, and just its value is replaced by the
    // object.
    Q->SQL()->SetText(QStringLiteral("insert into t_ts values (2, :t)"));
    Q->SetComplexVariable(QStringLiteral("t"), &Stamp);
    Q->Execute();
    auto R = NewQuery(Session, QStringLiteral("select t from t_ts order by id"));
    R->Execute();
    EXPECT_DOUBLE_EQ(R->FieldAsDate(0), When);
    // The column can be read as a date or through its timestamp object, and both give the same
    // moment for the current row.
    EXPECT_EQ(R->TimestampField(0)->AsDateTime(), When);
    R->Next();
    EXPECT_DOUBLE_EQ(R->FieldAsDate(0), When + 1);
}

} // namespace
