// The rows of an Oracle query and the values of its current row: fetch blocks and their end,
// prefetching, scrollable cursors, the column description and buffers, the conversions of
// values, nested cursors and timestamps.
#include "OracleSessionFixture.h"
#include "package/oracle/OracleLOB.h"
#include "package/oracle/OracleReference.h"
#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleTimestamp.h"
#include "platform/DateUtils.h"

#include <gtest/gtest.h>

namespace {

// A table of Count rows with ID 1 .. Count.
void FillNumbers(TSessionUnderTest &Client, const QString &Table, int Count)
{
    Client.Recreate(Table, QStringLiteral("ID NUMBER(9) NOT NULL"));
    auto Q = NewQuery(*Client.Session, QStringLiteral("insert into %1 values (:id)").arg(Table));
    // One array bind carries the whole set, so a single Execute inserts Count rows. The bounds 0
    // .. Count - 1 are shifted by one against the IDs: element 0 holds 1, element Count - 1 holds
    // Count.
    Variant Ids = VarArrayCreate({0, Count - 1}, varVariant);
    for (int I = 0; I < Count; ++I)
        Ids.PutElement(I, I + 1);
    Q->DeclareAndSet(QStringLiteral("id"), 3, Ids);
    Q->Execute();
    // Committed, so that a rollback in the calling test cannot take the rows away again.
    Client.Session->Commit();
}


// ---- fetch blocks -----------------------------------------------------------------------------------------

ZP_SESSION_TEST(OracleQueryResults, RowsComeInBlocksAndTheShortBlockIsTheLast)
{
    FillNumbers(Client, QStringLiteral("T_ROWS"), 60);
    // The two sizes end differently. 60 rows come as 25 + 25 + 10, and the short third block
    // already tells that nothing follows. 25 rows fill one block exactly, so the end shows only
    // when another fetch brings nothing.
    for (const int Rows : {60, 25}) {
        SCOPED_TRACE(Rows);
        auto Q = NewQuery(Session, QStringLiteral("select id from t_rows where id <= :n order by id"));
        Q->DeclareAndSet(QStringLiteral("n"), 3, Rows);
        int AfterQuery = 0;
        Q->AfterQuery = [&](TObject *) { ++AfterQuery; };
        // The emulator's call counter runs on across queries and loop passes, so only the
        // difference from this starting value counts. Against a real client there is no counter,
        // and the 0 is not used.
        const int Fetches = Client.IsEmulated() ? TOciEmu::CallCount("OCIStmtFetch2") : 0;
        Q->Execute();
        // Execute already stands on the first row, so the loop reads before it calls Next. IDs
        // start at 1, which lets one counter check both the value and the row count.
        int Expected = 1;
        while (!Q->Eof()) {
            EXPECT_EQ(Q->FieldAsInteger(0), Expected);
            // RowCount follows the rows the caller has reached and not the rows fetched: on the
            // first row it is 1, although a block of 25 is already in the buffers.
            EXPECT_EQ(Q->RowCount(), Expected);
            ++Expected;
            Q->Next();
        }
        EXPECT_EQ(Expected, Rows + 1);
        // Moving past the last row does not raise the count: after the loop it is still 60 or 25.
        EXPECT_EQ(Q->RowCount(), Rows);
        EXPECT_EQ(AfterQuery, 1);
        if (Client.IsEmulated()) {
            // 25, 25 and 10 without a fourth; or 25 and one more that finds nothing.
            EXPECT_EQ(TOciEmu::CallCount("OCIStmtFetch2") - Fetches, Rows == 60 ? 3 : 2);
        }
        EXPECT_EQ(Raised([&] { Q->FieldAsInteger(0); }), QStringLiteral("You cannot access field data beyond Eof"));
    }
    // An empty result is at its end at once, and AfterQuery has fired.
    auto Empty = NewQuery(Session, QStringLiteral("select id from t_rows where id > 1000"));
    int AfterQuery = 0;
    Empty->AfterQuery = [&](TObject *) { ++AfterQuery; };
    Empty->Execute();
    EXPECT_TRUE(Empty->Eof());
    EXPECT_EQ(AfterQuery, 1);
    // The columns are described by Execute itself, so they are known without a single row.
    EXPECT_EQ(Empty->FieldCount(), 1);
}

TEST(OracleQueryResultsEmulatedClient, EveryStatementSwitchesPrefetchingOff)
{
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    Client.Session->LogOn();
    FillNumbers(Client, QStringLiteral("T_PRE"), 30);
    // Tracing starts after FillNumbers, which keeps the statements of the table setup out of the
    // trace. What remains is the select and the update below.
    TOciEmu::Trace(true);
    auto Q = NewQuery(*Client.Session, QStringLiteral("select id from t_pre"));
    Q->Execute();
    Client.Exec(QStringLiteral("update t_pre set id = id"));
    // 99 is a marker that the attributes should not hold. It makes sure that the zeros checked
    // below were written by OCIAttrGet and are not left over from the declaration.
    ub4 Rows = 99, Memory = 99;
    // The settings are read back from the live statement handle, so this checks what the client
    // holds, while the trace further down checks when it was set.
    OracleCI::OCIAttrGet(Q->StatementHandle(), OCI_HTYPE_STMT, &Rows, nullptr, OCI_ATTR_PREFETCH_ROWS,
                         static_cast<OCIError *>(Client.Session->ErrorHandle()));
    OracleCI::OCIAttrGet(Q->StatementHandle(), OCI_HTYPE_STMT, &Memory, nullptr, OCI_ATTR_PREFETCH_MEMORY,
                         static_cast<OCIError *>(Client.Session->ErrorHandle()));
    EXPECT_EQ(Rows, 0u);
    EXPECT_EQ(Memory, 0u);
    // Every prepare is followed by the two settings.
    const QStringList Trace = TOciEmu::TraceText().split(QLatin1Char('\n'));
    int Prepares = 0;
    for (int I = 0; I < Trace.size(); ++I)
        if (Trace[I].startsWith(QStringLiteral("OCIStmtPrepare "))) {
            ++Prepares;
            // The two settings are looked up at I + 1 and I + 2. The assertion stops the test
            // before an index beyond the end of the trace is used.
            ASSERT_LT(I + 2, Trace.size());
            EXPECT_EQ(Trace[I + 1], QStringLiteral("OCIAttrSet 0"));
            EXPECT_EQ(Trace[I + 2], QStringLiteral("OCIAttrSet 0"));
        }
    // One prepare for the select and one for the update. Without this count the loop would also
    // pass on a trace in which it found no prepare at all.
    EXPECT_EQ(Prepares, 2);
}

// ---- scrolling ----------------------------------------------------------------------------------------------

ZP_SESSION_TEST(OracleQueryResults, ScrollableCursorsMoveByBlocks)
{
    FillNumbers(Client, QStringLiteral("T_SCROLL"), 100);
    auto Q = NewQuery(Session, QStringLiteral("select id from t_scroll order by id"));
    // Scrolling must be asked for before Execute; the end of this test shows that setting it on an
    // open query is too late.
    Q->SetScrollable(true);
    Q->Execute();
    Q->Last();
    EXPECT_EQ(Q->ScrollPosition(), 100);
    EXPECT_EQ(Q->FieldAsInteger(0), 100);
    Q->First();
    EXPECT_EQ(Q->FieldAsInteger(0), 1);
    // 25 steps from row 1 lead to row 26, the first row after a full block of 25, so the next step
    // back has to leave the cached block.
    for (int I = 1; I < 26; ++I)
        Q->Next();
    EXPECT_EQ(Q->ScrollPosition(), 26);
    const int Fetches = Client.IsEmulated() ? TOciEmu::CallCount("OCIStmtFetch2") : 0;
    // Backwards past the cache fetches the block that ends at the wanted row.
    Q->Prior();
    EXPECT_EQ(Q->FieldAsInteger(0), 25);
    EXPECT_EQ(Q->ScrollPosition(), 25);
    Q->Prior();
    EXPECT_EQ(Q->FieldAsInteger(0), 24);
    // Two steps back cost one fetch: the block fetched for row 25 ends there and so also holds row
    // 24, which the second Prior takes from the cache.
    if (Client.IsEmulated()) {
        EXPECT_EQ(TOciEmu::CallCount("OCIStmtFetch2") - Fetches, 1);
    }
    Q->MoveTo(60);
    EXPECT_EQ(Q->FieldAsInteger(0), 60);
    // MoveTo takes an absolute row, MoveBy a distance, and MoveBy returns how far it got: from 60
    // by 5 gives 5 and lands on row 65.
    EXPECT_EQ(Q->MoveBy(5), 5);
    EXPECT_EQ(Q->FieldAsInteger(0), 65);
    // Rows count from 1, so position 0 is no row, and the query reports that as Eof.
    Q->MoveTo(0);
    EXPECT_TRUE(Q->Eof());

    auto Plain = NewQuery(Session, QStringLiteral("select id from t_scroll"));
    Plain->Execute();
    EXPECT_EQ(Raised([&] { Plain->First(); }), QStringLiteral("TOracleQuery.First only possible if Scrollable = True."));
    // The flag now satisfies the first check, but the cursor was opened without it. Last is
    // therefore still refused, with the second message.
    Plain->SetScrollable(true);
    EXPECT_EQ(Raised([&] { Plain->Last(); }), QStringLiteral("TOracleQuery.Last only possible on Oracle Net 9.0 and later."));
}

// ---- columns -------------------------------------------------------------------------------------------------

ZP_SESSION_TEST(OracleQueryResults, ColumnsAreDescribedAndBuffered)
{
    Client.Recreate(QStringLiteral("T_COLS"), QStringLiteral("N9 NUMBER(9) NOT NULL, N10 NUMBER(10), N NUMBER, "
                                                             "P NUMBER(10,2), S VARCHAR2(20), C CHAR(3), D DATE"));
    // The table is left empty on purpose: the description below comes from the statement and needs
    // no data.
    auto Q = NewQuery(Session, QStringLiteral("select * from t_cols"));
    Q->Execute();
    ASSERT_EQ(Q->FieldCount(), 7);
    // DBType is the server's type code and Type the one the query works with. Precision decides
    // between the two number types: NUMBER(9) becomes 3, while NUMBER(10) becomes 4, since ten
    // digits can exceed a 32-bit integer. A plain NUMBER reports precision and scale 0 and also
    // becomes 4. N9 alone is NOT NULL, hence the one false in the last column.
    const struct
    {
        const char *Name;
        int DBType, Type, Size, Precision, Scale;
        bool Optional;
    } Cases[] = {
        {"N9", 2, 3, 0, 9, 0, false}, {"N10", 2, 4, 0, 10, 0, true}, {"N", 2, 4, 0, 0, 0, true},
        {"P", 2, 4, 0, 10, 2, true},  {"S", 1, 5, 20, 0, 0, true},    {"C", 96, 5, 3, 0, 0, true},
        {"D", 12, 12, 0, 0, 0, true},
    };
    for (const auto &C : Cases) {
        const QString Name = QString::fromLatin1(C.Name);
        SCOPED_TRACE(C.Name);
        // Goes from name to index and back, so a wrong index shows up as another column's name.
        EXPECT_EQ(Q->FieldName(Q->FieldIndex(Name)), Name);
        EXPECT_EQ(Q->FieldDBType(Name), C.DBType);
        EXPECT_EQ(Q->FieldType(Name), C.Type);
        EXPECT_EQ(Q->FieldSize(Name), C.Size);
        EXPECT_EQ(Q->FieldPrecision(Name), C.Precision);
        EXPECT_EQ(Q->FieldScale(Name), C.Scale);
        EXPECT_EQ(Q->FieldOptional(Name), C.Optional);
    }
    // Text columns arrive in UTF-8.
    EXPECT_EQ(Q->FieldCharSetId(QStringLiteral("C")), OCI_AL32UTF8ID);
    EXPECT_TRUE(Q->FieldIsUTF8(QStringLiteral("S")));
    EXPECT_FALSE(Q->FieldIsNChar(QStringLiteral("S")));
    // Names in any case find the column; another name is refused by the name forms.
    EXPECT_EQ(Q->FieldIndex(QStringLiteral("n10")), 1);
    // FieldIndex answers an unknown name with -1, so callers can use it as a test; the accessors
    // that take a name raise instead.
    EXPECT_EQ(Q->FieldIndex(QStringLiteral("nothing")), -1);
    EXPECT_EQ(Raised([&] { Q->FieldType(QStringLiteral("nothing")); }), QStringLiteral("Field nothing does not exist"));
    // Seven columns have the indexes 0 .. 6, so 7 is the first bad one. FieldType reports it as a
    // missing field, while Field lets the list's own error through.
    EXPECT_EQ(Raised([&] { Q->FieldType(7); }), QStringLiteral("Field 7 does not exist"));
    EXPECT_THROW(Q->Field(7), EListError);

    // Two columns of one name: the first.
    auto Twice = NewQuery(Session, QStringLiteral("select 1 a, 2 a from dual"));
    // Both unquoted aliases reach the client as A, so the name alone cannot tell the columns
    // apart; the second is still reachable by its index.
    Twice->Execute();
    EXPECT_EQ(Twice->FieldAsInteger(QStringLiteral("A")), 1);
}

ZP_SESSION_TEST(OracleQueryResults, ValuesAndTheirConversions)
{
    Client.Recreate(QStringLiteral("T_VALS"),
                    QStringLiteral("ID NUMBER(9), F NUMBER(12,3), S VARCHAR2(20), D DATE, NV NVARCHAR2(30)"));
    auto Insert = NewQuery(Session, QStringLiteral("insert into t_vals values (:id, :f, :s, :d, :nv)"));
    Insert->DeclareVariable(QStringLiteral("id"), 3);
    Insert->DeclareVariable(QStringLiteral("f"), 4);
    Insert->DeclareVariable(QStringLiteral("s"), 5);
    Insert->DeclareVariable(QStringLiteral("d"), 12);
    Insert->DeclareVariable(QStringLiteral("nv"), 5);
    // The character set is given after the declaration, on the variable that already exists. It
    // makes this one string travel as UTF-16, so the accented letters reach the NVARCHAR2 column
    // whole.
    Insert->DeclareVariableCharSet(QStringLiteral("nv"), 2, OCI_AL16UTF16ID);
    const QString Czech = QString::fromUtf8("Příliš žluťoučký kůň");
    const TDateTime Midnight = EncodeDate(2024, 2, 29);
    // The values sit on the edges of the conversions: 2.9 and -2.9 tell cutting off from rounding,
    // "x" is no number, one second after midnight forces a time part, and 3000000000 is above the
    // largest 32-bit integer, 2147483647.
    const struct
    {
        int Id;
        Variant F, S, D, NV;
    } Rows[] = {
        {1, 2.9, QStringLiteral("12"), Variant::FromDateTime(Midnight), Czech},
        {2, -2.9, QStringLiteral("x"), Variant::FromDateTime(Midnight + 1.0 / 86400), Null()},
        {3, 3000000000.0, Null(), Null(), Null()},
    };
    // The statement is declared once and run three times. Variables keep their values between
    // runs, so each pass sets all five, nulls included; otherwise row 2 would repeat the Czech
    // text of row 1.
    for (const auto &R : Rows) {
        Insert->SetVariable(QStringLiteral("id"), R.Id);
        Insert->SetVariable(QStringLiteral("f"), R.F);
        Insert->SetVariable(QStringLiteral("s"), R.S);
        Insert->SetVariable(QStringLiteral("d"), R.D);
        Insert->SetVariable(QStringLiteral("nv"), R.NV);
        Insert->Execute();
    }
    auto Q = NewQuery(Session, QStringLiteral("select f, s, d, nv from t_vals order by id"));
    Q->Execute();
    // Fractions are cut off and not rounded: 2.9 gives 2 here, and -2.9 gives -2 in the next row,
    // where rounding down would give -3.
    EXPECT_EQ(Q->FieldAsInteger(0), 2);
    EXPECT_EQ(Q->FieldAsInteger(1), 12);
    // A date at midnight is shown without a time; the next row, one second later, is shown with
    // both.
    EXPECT_EQ(Q->FieldAsString(2), DateToStr(Midnight));
    EXPECT_EQ(Q->FieldAsString(3), Czech);
    EXPECT_EQ(Q->FieldAsWideString(3), Czech);
    EXPECT_TRUE(Q->FieldIsNChar(3));
    EXPECT_TRUE(Q->FieldIsUTF16(3));
    Q->Next();
    EXPECT_EQ(Q->FieldAsInteger(0), -2);
    EXPECT_THROW(Q->FieldAsInteger(1), EConvertError);
    EXPECT_EQ(Q->FieldAsString(2), FormatDateTime(QStringLiteral("ddddd tt"), Midnight + 1.0 / 86400));
    // Null values give Unassigned or Null, empty text and zero.
    EXPECT_TRUE(Q->Field(3).IsEmpty());
    // The setting is read when the value is asked for, so the same fetched row changes its answer
    // without another Execute. It is put back afterwards because it belongs to the session and not
    // to the query.
    Session.SetNullValue(nvNull);
    EXPECT_TRUE(Q->Field(3).IsNull());
    Session.SetNullValue(nvUnAssigned);
    EXPECT_EQ(Q->FieldAsString(3), QString());
    EXPECT_EQ(Q->FieldAsWideString(3), QString());
    Q->Next();
    // The number does not fit an integer and raises instead of wrapping round; read as a float the
    // same field is exact.
    EXPECT_THROW(Q->FieldAsInteger(0), ERangeError);
    EXPECT_DOUBLE_EQ(Q->FieldAsFloat(0), 3000000000.0);
    EXPECT_EQ(Q->FieldAsInteger(1), 0);
    EXPECT_EQ(Q->FieldAsDate(2), 0);
    EXPECT_TRUE(Q->FieldIsNull(2));
}

// GetCursor hands the column's statement over to a new query owned by the caller, and the parent
// gets a fresh handle for its next row. The two queries must not share a handle, or fetching the
// next parent row would reuse the statement that the child still reads.
ZP_SESSION_TEST(OracleQueryResults, NestedCursorsOwnTheirStatement)
{
    Client.Recreate(QStringLiteral("T_PARENT"), QStringLiteral("ID NUMBER(9)"));
    Client.Recreate(QStringLiteral("T_CHILD"), QStringLiteral("PARENT NUMBER(9), NAME VARCHAR2(10)"));
    // 'b' goes in before 'a', so the expected "ab" can only come from the order by inside the
    // nested cursor.
    for (const char *Sql : {"insert into t_parent values (1)", "insert into t_parent values (2)",
                            "insert into t_child values (1, 'b')", "insert into t_child values (1, 'a')",
                            "insert into t_child values (2, 'c')"})
        Client.Exec(QString::fromLatin1(Sql));
    auto Q = NewQuery(Session, QStringLiteral("select p.id, cursor(select c.name from t_child c where c.parent = p.id "
                                              "order by c.name) kids from t_parent p order by p.id"));
    Q->Execute();
    EXPECT_EQ(Q->FieldType(QStringLiteral("KIDS")), 116);
    QStringList Seen;
    while (!Q->Eof()) {
        std::unique_ptr<TOracleQuery> Kids = Q->GetCursor(QStringLiteral("KIDS"));
        EXPECT_EQ(Kids->Name(), QStringLiteral("NestedCursorQuery"));
        void *Taken = Kids->StatementHandle();
        EXPECT_NE(Taken, nullptr);
        // The parent's slot holds a new handle.
        void *Slot = nullptr;
        // The column buffer holds the raw statement handle as bytes, so it is copied out with
        // memcpy instead of being read through a cast pointer.
        std::memcpy(&Slot, Q->FieldBuffer(1), sizeof Slot);
        EXPECT_NE(Slot, Taken);
        // The nested query has its statement already but still needs its own Execute before its
        // rows can be read.
        Kids->Execute();
        QString Names;
        while (!Kids->Eof()) {
            Names += Kids->FieldAsString(0);
            Kids->Next();
        }
        Seen << Q->FieldAsString(0) + QLatin1Char(':') + Names;
        // The child is released before the parent moves on, so each parent row starts with no
        // nested query left open.
        Kids.reset();
        Q->Next();
    }
    EXPECT_EQ(Seen, QStringList({QStringLiteral("1:ab"), QStringLiteral("2:c")}));
    EXPECT_EQ(Raised([&] { Q->GetCursor(0); }), QStringLiteral("Field ID is not a cursor"));
}

TEST(OracleQueryResultsEmulatedClient, LobColumnsGetALocatorThatFollowsTheRow)
{
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    Client.Session->LogOn();
    Client.Recreate(QStringLiteral("T_LOB"), QStringLiteral("ID NUMBER(9), DOC CLOB"));
    Client.Exec(QStringLiteral("insert into t_lob values (1, 'one')"));
    Client.Exec(QStringLiteral("insert into t_lob values (2, null)"));
    Client.Exec(QStringLiteral("insert into t_lob values (3, 'three')"));
    auto Q = NewQuery(*Client.Session, QStringLiteral("select id, doc from t_lob order by id"));
    // With two rows to a block, rows 1 and 2 share a fetch and row 3 needs another. The locator
    // thus has to follow the row within a block as well as across blocks.
    Q->SetReadBuffer(2);
    Q->Execute();
    QStringList Seen;
    // The null test comes first, so that a null LOB is told apart from one with empty text.
    for (; !Q->Eof(); Q->Next())
        Seen << Q->FieldAsString(0) + QLatin1Char(':') + (Q->FieldIsNull(1) ? QStringLiteral("null") : Q->FieldAsString(1));
    EXPECT_EQ(Seen, QStringList({QStringLiteral("1:one"), QStringLiteral("2:null"), QStringLiteral("3:three")}));
    EXPECT_EQ(Raised([&] { Q->LOBField(0); }), QStringLiteral("Field ID is not a LOB"));
    // Counted while the query is still open. Close may free handles or leave the number as it is,
    // but it must not add any, hence "less or equal".
    const int Live = TOciEmu::LiveHandles();
    Q->Close();
    EXPECT_LE(TOciEmu::LiveHandles(), Live);
}

ZP_EMULATED_TEST(OracleQueryResults, RefColumnsAndVariablesCarryTheirReferences)
{
    Session.SetNullValue(nvNull);
    Client.Exec(QStringLiteral("create or replace type zp_addr as object (street varchar2(30), city varchar2(30))"));
    Client.Recreate(QStringLiteral("T_LEASE"), QStringLiteral("ID NUMBER(9), HOME REF ZP_ADDR"));
    // Taken before the inner block. The reference, the insert and the query are destroyed at its
    // end, so an equal count afterwards shows that none of them left a handle behind.
    const int Live = TOciEmu::LiveHandles();
    {
        // Bound: a REF, a null REF, another REF.
        TOracleReference Ref(&Session, QStringLiteral("ZP_ADDR"));
        auto Insert = NewQuery(Session, QStringLiteral("insert into t_lease values (:id, :home)"));
        Insert->DeclareVariable(QStringLiteral("id"), 3);
        Insert->DeclareVariable(QStringLiteral("home"), 110);
        // The object is assigned once, outside the loop. Each Execute binds whatever the reference
        // holds at that moment, so changing Ref is enough to change the row; Ref must live as long
        // as Insert runs.
        Insert->SetComplexVariable(QStringLiteral("home"), &Ref);
        // Indexed with Id - 1; the nullptr for ID 2 stands for a null reference. The two values
        // differ in length, 2 and 3 bytes, so a length left over from row 1 would show in row 3.
        const char *Hex[] = {"0A1B", nullptr, "0C0D0E"};
        for (int Id = 1; Id <= 3; ++Id) {
            if (Hex[Id - 1])
                Ref.SetHex(QString::fromLatin1(Hex[Id - 1]));
            else
                Ref.Clear();
            Insert->SetVariable(QStringLiteral("id"), Id);
            Insert->Execute();
        }
        EXPECT_EQ(Raised([&] {
                      TLOBLocator Lob(&Session, 112);
                      Insert->SetComplexVariable(QStringLiteral("home"), &Lob);
                  }),
                  QStringLiteral("Assign TOracleReference instance to variable :HOME"));

        // Fetched two rows at a time: the column's reference follows the row.
        auto Q = NewQuery(Session, QStringLiteral("select id, home from t_lease order by id"));
        Q->SetReadBuffer(2);
        Q->Execute();
        // Fetched once before the loop. The query keeps this one object up to date with its
        // current row, so the pointer is not asked for again after Next.
        auto *Home = dynamic_cast<TOracleReference *>(Q->RefField(QStringLiteral("HOME")));
        ASSERT_NE(Home, nullptr);
        EXPECT_EQ(Home->TypeName(), QStringLiteral("ZP_ADDR"));
        QStringList Seen;
        for (; !Q->Eof(); Q->Next())
            Seen << Q->FieldAsString(0) + QLatin1Char(':') +
                        (Q->FieldIsNull(1) ? QStringLiteral("null") : Home->Hex() + QLatin1Char('=') + Q->Field(1).AsString());
        EXPECT_EQ(Seen, QStringList({QStringLiteral("1:0A1B=0A1B"), QStringLiteral("2:null"), QStringLiteral("3:0C0D0E=0C0D0E")}));
        // Each accessor accepts only a column of its own kind, and the message names both the
        // column and the kind that was asked for.
        EXPECT_EQ(Raised([&] { Q->RefField(0); }), QStringLiteral("Field ID is not a Reference"));
        EXPECT_EQ(Raised([&] { Q->ObjField(1); }), QStringLiteral("Field HOME is not an Object"));
        EXPECT_EQ(Raised([&] { Q->LOBField(1); }), QStringLiteral("Field HOME is not a LOB"));
    }
    EXPECT_EQ(TOciEmu::LiveHandles(), Live);
}

} // namespace
