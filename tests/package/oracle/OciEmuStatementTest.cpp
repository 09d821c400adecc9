// Statements of the OCI contract on a logged-on session, written against the call table so that
// they run on the emulated and on a real client: binds by name, the statement cache, fetch
// orientations, and what a statement handle takes with it when it goes.
#include "OracleSessionFixture.h"
#include "package/oracle/OracleCI.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace OracleCI;

// A statement handle of the session with the calls the tests make.
class TStatement
{
public:
    // The handles come from the session's environment, so the session must be logged on first and
    // outlive this object. The error handle is allocated before the prepare because the prepare
    // reports on it. The text length is passed without the terminator.
    TStatement(TOracleSession &Session, const char *Sql) : FSession(Session)
    {
        OCIHandleAlloc(Session.EnvHandle(), &FErr, OCI_HTYPE_ERROR, 0, nullptr);
        OCIHandleAlloc(Session.EnvHandle(), &FStmt, OCI_HTYPE_STMT, 0, nullptr);
        EXPECT_EQ(OCIStmtPrepare(Stmt(), Err(), reinterpret_cast<const OraText *>(Sql), ub4(std::strlen(Sql)), OCI_NTV_SYNTAX,
                                 OCI_DEFAULT),
                  OCI_SUCCESS);
    }
    // The statement goes first, while its error handle still exists. Binds, defines and column
    // parameters are not freed here: OCI ties them to the statement, which
    // StatementHandlesTakeTheirBindsAndDefinesWithThem checks by counting.
    ~TStatement()
    {
        OCIHandleFree(FStmt, OCI_HTYPE_STMT);
        OCIHandleFree(FErr, OCI_HTYPE_ERROR);
    }
    OCIStmt *Stmt() const { return static_cast<OCIStmt *>(FStmt); }
    OCIError *Err() const { return static_cast<OCIError *>(FErr); }
    // OCI keeps the addresses of Value and Ind and reads them when the statement executes, so both
    // must live until after Execute. The tests pass type 3 with an int32_t and type 5 with a
    // zero-terminated char buffer.
    sword Bind(const char *Name, void *Value, sb4 Size, ub2 Type, sb2 *Ind = nullptr)
    {
        // The bind handle belongs to the statement, so the local pointer can be dropped after the
        // call.
        OCIBind *B = nullptr;
        return OCIBindByName(Stmt(), &B, Err(), reinterpret_cast<const OraText *>(Name), sb4(std::strlen(Name)), Value, Size,
                             Type, Ind, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
    }
    // Positions count from 1. As with Bind, the buffers are filled later, by the execute or a
    // fetch, and must stay in place until then.
    sword Define(ub4 Position, void *Value, sb4 Size, ub2 Type, sb2 *Ind)
    {
        OCIDefine *D = nullptr;
        return OCIDefineByPos(Stmt(), &D, Err(), Position, Value, Size, Type, Ind, nullptr, nullptr, OCI_DEFAULT);
    }
    // For a query, Iters says how many rows the execute itself fetches into the defines: 1
    // delivers the first row at once, 0 leaves all rows to OCIStmtFetch2.
    sword Execute(ub4 Iters = 1, ub4 Mode = OCI_DEFAULT)
    {
        return OCIStmtExecute(static_cast<OCISvcCtx *>(FSession.SvcHandle()), Stmt(), Err(), Iters, 0, nullptr, nullptr, Mode);
    }
    // The Oracle error number of the error handle's record.
    int Code()
    {
        // C stays 0 when the handle holds no record. The message text is read into a buffer and
        // dropped, because the tests compare numbers.
        sb4 C = 0;
        char Buffer[512];
        OCIErrorGet(FErr, 1, nullptr, &C, reinterpret_cast<OraText *>(Buffer), sizeof Buffer, OCI_HTYPE_ERROR);
        return C;
    }
    // Suits attributes that OCI writes as a ub4, such as the row count of a fetch and the current
    // position. A wider attribute would write past Value.
    ub4 Attr(ub4 Attribute)
    {
        ub4 Value = 0;
        OCIAttrGet(FStmt, OCI_HTYPE_STMT, &Value, nullptr, Attribute, Err());
        return Value;
    }

private:
    TOracleSession &FSession;
    // Kept as void pointers because OCIHandleAlloc fills a void pointer; Stmt and Err cast them
    // for the typed calls.
    void *FErr = nullptr;
    void *FStmt = nullptr;
};

ZP_SESSION_TEST(OciStatements, BindsByNameAsTheServerTakesThem)
{
    // One bind of a name serves every occurrence, in any letter case.
    TStatement S(Session, "select :a + :A from dual where :a = 2");
    // With :a = 2 the where clause holds and the sum is 2 + 2 = 4. Three occurrences are served by
    // the single bind on the next line.
    int32_t Two = 2, Sum = 0;
    sb2 Ind = 0;
    EXPECT_EQ(S.Bind(":a", &Two, 4, 3), OCI_SUCCESS);
    EXPECT_EQ(S.Define(1, &Sum, 4, 3, &Ind), OCI_SUCCESS);
    EXPECT_EQ(S.Execute(1), OCI_SUCCESS);
    EXPECT_EQ(Sum, 4);

    // A name the text does not hold.
    TStatement Other(Session, "select :a from dual");
    // The failed bind leaves :a of this statement unbound, which the execute further down relies
    // on.
    EXPECT_EQ(Other.Bind(":b", &Two, 4, 3), OCI_ERROR);
    EXPECT_EQ(Other.Code(), 1036);
    // A placeholder left without a bind.
    EXPECT_EQ(Other.Execute(0), OCI_ERROR);
    // The missing bind is found even though zero rows were asked for.
    EXPECT_EQ(Other.Code(), 1008);

    // Empty text is NULL.
    TStatement Empty(Session, "select nvl(:s, 'was null') from dual");
    // The buffer is two bytes long, but type 5 ends at the first zero byte, so the bound text has
    // length 0 and nvl takes its second argument.
    char Text[2] = "", Out[16] = {};
    EXPECT_EQ(Empty.Bind(":s", Text, sizeof Text, 5), OCI_SUCCESS);
    EXPECT_EQ(Empty.Define(1, Out, sizeof Out, 5, &Ind), OCI_SUCCESS);
    EXPECT_EQ(Empty.Execute(1), OCI_SUCCESS);
    EXPECT_STREQ(Out, "was null");
}

ZP_SESSION_TEST(OciStatements, CutTextIsReportedAndNullNeedsAnIndicator)
{
    // The first column has six characters and goes into a buffer of four, the second is null
    // whatever its declared length.
    TStatement S(Session, "select 'abcdef', cast(null as varchar2(5)) from dual");
    char Short[4] = {};
    char Other[8] = {};
    sb2 Ind = 0, NullInd = 0;
    ub2 Len = 0, Code = 0;
    OCIDefine *D = nullptr;
    // Called directly because Define passes no addresses for the returned length and the column
    // code, and this test reads the code.
    EXPECT_EQ(OCIDefineByPos(S.Stmt(), &D, S.Err(), 1, Short, sizeof Short, 5, &Ind, &Len, &Code, OCI_DEFAULT), OCI_SUCCESS);
    EXPECT_EQ(S.Define(2, Other, sizeof Other, 5, &NullInd), OCI_SUCCESS);
    const sword Status = S.Execute(1);
    // A cut column does not fail the call; it turns the status of the whole execute into success
    // with info.
    EXPECT_EQ(Status, OCI_SUCCESS_WITH_INFO);
    // Four bytes hold three characters and the terminator.
    EXPECT_STREQ(Short, "abc");
    EXPECT_EQ(Code, 1406);
    // For a cut value the indicator gives the full length, here the 6 of 'abcdef'. It would be 0
    // for a value that fitted and is -1 for the null in the second column.
    EXPECT_EQ(Ind, 6);
    EXPECT_EQ(NullInd, -1);
}

ZP_SESSION_TEST(OciStatements, ScrollableFetchOrientations)
{
    // The order makes row n hold the value n, so a fetched value also tells which row it came
    // from.
    TStatement S(Session, "select 1 from dual union all select 2 from dual union all select 3 from dual "
                          "union all select 4 from dual order by 1");
    // Two elements because up to two rows are fetched at once. The define gets the address of the
    // first element and the size of one, and the rows follow each other in the array.
    int32_t Values[2] = {};
    sb2 Ind[2] = {};
    EXPECT_EQ(S.Define(1, Values, 4, 3, Ind), OCI_SUCCESS);
    // Scrolling is chosen at execute time. No rows are fetched yet, so the first position is set
    // by the fetch below.
    EXPECT_EQ(S.Execute(0, OCI_STMT_SCROLLABLE_READONLY), OCI_SUCCESS);
    EXPECT_EQ(OCIStmtFetch2(S.Stmt(), S.Err(), 2, OCI_FETCH_LAST, 0, OCI_DEFAULT), OCI_SUCCESS);
    EXPECT_EQ(Values[0], 4);
    EXPECT_EQ(S.Attr(OCI_ATTR_CURRENT_POSITION), 4u);
    // Starting at row 2, two rows fill both elements with 2 and 3. The current position is that of
    // the last row fetched, hence 3.
    EXPECT_EQ(OCIStmtFetch2(S.Stmt(), S.Err(), 2, OCI_FETCH_ABSOLUTE, 2, OCI_DEFAULT), OCI_SUCCESS);
    EXPECT_EQ(Values[0], 2);
    EXPECT_EQ(Values[1], 3);
    EXPECT_EQ(S.Attr(OCI_ATTR_ROWS_FETCHED), 2u);
    EXPECT_EQ(S.Attr(OCI_ATTR_CURRENT_POSITION), 3u);
    // From position 3 only row 4 is left of the two asked for. The call then answers no data and
    // still delivers that row, so a caller must read the rows fetched before it stops.
    EXPECT_EQ(OCIStmtFetch2(S.Stmt(), S.Err(), 2, OCI_FETCH_NEXT, 0, OCI_DEFAULT), OCI_NO_DATA);
    EXPECT_EQ(S.Attr(OCI_ATTR_ROWS_FETCHED), 1u);
    EXPECT_EQ(Values[0], 4);
    // Row 9 lies beyond the four rows, so here no data really means that nothing came.
    EXPECT_EQ(OCIStmtFetch2(S.Stmt(), S.Err(), 2, OCI_FETCH_ABSOLUTE, 9, OCI_DEFAULT), OCI_NO_DATA);
    EXPECT_EQ(S.Attr(OCI_ATTR_ROWS_FETCHED), 0u);

    // Without scrolling only the next rows can come.
    TStatement Plain(Session, "select 1 from dual");
    EXPECT_EQ(Plain.Define(1, Values, 4, 3, Ind), OCI_SUCCESS);
    EXPECT_EQ(Plain.Execute(0), OCI_SUCCESS);
    EXPECT_EQ(OCIStmtFetch2(Plain.Stmt(), Plain.Err(), 1, OCI_FETCH_LAST, 0, OCI_DEFAULT), OCI_ERROR);
}

ZP_SESSION_TEST(OciStatements, ServerFailuresCarryOraclesErrorNumbers)
{
    // The primary key and the NOT NULL column serve the cases with codes 1 and 1400. The row
    // inserted next is the one the duplicate collides with.
    Client.Recreate(QStringLiteral("T_ERR"), QStringLiteral("ID NUMBER(9) PRIMARY KEY, NAME VARCHAR2(10) NOT NULL"));
    Client.Exec(QStringLiteral("insert into t_err values (1, 'a')"));
    const struct
    {
        // The text is run through the session layer, so the code compared is the one its exception
        // carries. An own error raised as -20123 is reported as positive 20123.
        const char *Sql;
        int Code;
        bool EmulatedOnly; // the server's own number may differ for this text
    } Cases[] = {
        {"select * from no_such_table", 942, false},
        {"select no_such_column from t_err", 904, false},
        {"selec 1 from dual", 900, false},
        {"insert into t_err values (1, 'b')", 1, false},
        {"insert into t_err values (2, null)", 1400, false},
        {"select to_number('x') from dual", 1722, false},
        {"select to_date('2024x01', 'YYYY-MM-DD') from dual", 1861, true},
        {"begin raise_application_error(-20123, 'own text'); end;", 20123, false},
    };
    for (const auto &C : Cases) {
        if (C.EmulatedOnly && !Client.IsEmulated())
            continue;
        try {
            Client.Exec(QString::fromLatin1(C.Sql));
            // A non-fatal failure, so that the remaining cases still run.
            ADD_FAILURE() << C.Sql << " ran";
        } catch (const EOracleError &E) {
            EXPECT_EQ(E.ErrorCode(), C.Code) << C.Sql << ": " << E.Message.toStdString();
        }
    }
    // A PL/SQL table element that was never set is no data.
    auto Q = NewQuery(Session, QStringLiteral("begin :n := :t(3); end;"));
    Q->DeclareVariable(QStringLiteral("n"), 3);
    Q->DeclareVariable(QStringLiteral("t"), 3);
    Q->DimPLSQLTable(QStringLiteral("t"), 5, 0);
    // Two values are set in a table dimensioned for five, so element 3 is within its size but has
    // no value.
    Q->SetVariable(QStringLiteral("t"), VarArrayOf({1, 2}));
    try {
        Q->Execute();
        ADD_FAILURE() << "no error";
    } catch (const EOracleError &E) {
        EXPECT_EQ(E.ErrorCode(), 1403);
    }
    // The refused inserts left nothing behind; the row from the start is the only one.
    EXPECT_EQ(Client.Count(QStringLiteral("select count(*) from t_err")), 1);
}

TEST(OciStatementsEmulatedClient, StatementHandlesTakeTheirBindsAndDefinesWithThem)
{
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    Client.Session->LogOn();
    // Counted after the log-on, so that the session's own handles are part of the baseline.
    const int Before = TOciEmu::LiveHandles();
    {
        // The inner block ends the statement's life before the last count.
        TStatement S(*Client.Session, "select :a from dual");
        int32_t A = 1, Out = 0;
        sb2 Ind = 0;
        S.Bind(":a", &A, 4, 3);
        S.Define(1, &Out, 4, 3, &Ind);
        S.Execute(1);
        void *Param = nullptr;
        EXPECT_EQ(OCIParamGet(S.Stmt(), OCI_HTYPE_STMT, S.Err(), &Param, 1), OCI_SUCCESS);
        // TStatement allocates two handles itself. More than two above the baseline shows that
        // binds, defines or the column parameter are counted as well, which gives the final
        // equality its meaning.
        EXPECT_GT(TOciEmu::LiveHandles(), Before + 2);
    }
    EXPECT_EQ(TOciEmu::LiveHandles(), Before);
}

TEST(OciStatementsEmulatedClient, TheStatementCacheGivesAReleasedStatementBack)
{
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    Client.Session->SetStatementCache(true);
    Client.Session->SetStatementCacheSize(1);
    Client.Session->LogOn();
    auto *Svc = static_cast<OCISvcCtx *>(Client.Session->SvcHandle());
    auto *Err = static_cast<OCIError *>(Client.Session->ErrorHandle());
    // No key is passed, so a cached statement is found by its text.
    auto Prepare = [&](const char *Sql) {
        OCIStmt *Stmt = nullptr;
        EXPECT_EQ(OCIStmtPrepare2(Svc, &Stmt, Err, reinterpret_cast<const OraText *>(Sql), ub4(std::strlen(Sql)), nullptr, 0,
                                  OCI_NTV_SYNTAX, OCI_DEFAULT),
                  OCI_SUCCESS);
        return Stmt;
    };
    OCIStmt *First = Prepare("select 1 from dual");
    // A release, not a free: it hands the statement to the cache, and the same pointer from the
    // next prepare proves the hit. That prepare takes the statement out again, so it is released a
    // second time.
    EXPECT_EQ(OCIStmtRelease(First, Err, nullptr, 0, OCI_DEFAULT), OCI_SUCCESS);
    EXPECT_EQ(Prepare("select 1 from dual"), First);
    EXPECT_EQ(OCIStmtRelease(First, Err, nullptr, 0, OCI_DEFAULT), OCI_SUCCESS);
    // A cache of one keeps the latest only.
    OCIStmt *Second = Prepare("select 2 from dual");
    EXPECT_EQ(OCIStmtRelease(Second, Err, nullptr, 0, OCI_DEFAULT), OCI_SUCCESS);
    // Releasing the second statement pushed the first out, so First is compared as an address and
    // no longer used as a handle. The statement prepared here stays unreleased and is still
    // counted when the session logs off.
    EXPECT_NE(Prepare("select 1 from dual"), First);
    const int Live = TOciEmu::LiveHandles();
    Client.Session->LogOff();
    EXPECT_LT(TOciEmu::LiveHandles(), Live);
}

TEST(OciStatementsEmulatedClient, ABreakWhileNothingRunsEndsTheNextCall)
{
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    Client.Session->LogOn();
    // With no call to interrupt, the break stays pending and the next statement fails with 1013.
    Client.Session->BreakExecution();
    try {
        Client.Exec(QStringLiteral("select 1 from dual"));
        FAIL() << "no error";
    } catch (const EOracleError &E) {
        EXPECT_EQ(E.ErrorCode(), 1013);
    }
    // The break was used up by one call: the same text now runs.
    EXPECT_EQ(Client.Count(QStringLiteral("select 1 from dual")), 1);
}

} // namespace
