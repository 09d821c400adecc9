// TOracleDataSet on the emulated client: the record store, opening and the column mapping, the
// watched execution, local editing and the in-memory search, record buffers and bookmarks.
#include "OracleSessionFixture.h"
#include "fixtures/Waiting.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/oracle/OracleDataSet.h"
#include "package/oracle/OracleObject.h"
#include "package/oracle/OracleXMLType.h"
#include "platform/Controls.h"
#include "platform/DateUtils.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Checks the data set against an emulated client, so the expected values come from SQL run in the
// same process. Each test starts with a logged-on session, a newly created T_DS table and a closed
// data set named DS; that name matters because the expected error texts begin with it. A test
// usually fills the table through the client, opens the data set and then compares fields, record
// numbers and bookmarks with what was inserted. The timeout tests add a second thread for the
// blocking open and a manual clock, which the test thread moves step by step.
class OracleDataSetEmulated : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString Reason;
        ASSERT_TRUE(Client.Prepare(Reason));
        Client.Session->SetThreadSafe(true);
        Client.Session->LogOn();
        Client.Recreate(QStringLiteral("T_DS"),
                        QStringLiteral("ID NUMBER(9), NAME VARCHAR2(20), AMOUNT NUMBER, BORN DATE, NOTE CLOB"));
        DS = std::make_unique<TOracleDataSet>();
        DS->SetName(QStringLiteral("DS"));
        DS->SetSession(Client.Session.get());
    }
    // The data set goes before the client and its session, which it was given as a plain pointer.
    void TearDown() override { DS.reset(); }

    // Inserts IDs 1 to Count with the names N1, N2 and so on, and commits. AMOUNT, BORN and NOTE
    // stay null. Tests rely on ID n being the nth record when ordered by ID.
    void Rows(int Count)
    {
        for (int Id = 1; Id <= Count; ++Id)
            Client.Exec(QStringLiteral("insert into t_ds (id, name) values (%1, 'N%1')").arg(Id));
        Client.Session->Commit();
    }
    void Open(const QString &Sql = QStringLiteral("select id, name, amount, born from t_ds order by id"))
    {
        DS->SetSQLText(Sql);
        DS->Open();
    }
    // Reads the IDs in record order by walking from the first record to Eof. This moves the
    // current record, so a test that needs a certain position must go there again afterwards.
    std::vector<int> Ids()
    {
        std::vector<int> Out;
        DS->First();
        while (!DS->Eof()) {
            Out.push_back(DS->FieldByName(QStringLiteral("ID"))->AsInteger());
            DS->Next();
        }
        return Out;
    }
    // Builds a bookmark by hand: four bytes holding the record's number as a native int32. Tests
    // can so name records they have not visited, or ones that do not exist.
    static TBookmark Mark(int32_t N)
    {
        TBookmark B(4, '\0');
        std::memcpy(B.data(), &N, 4);
        return B;
    }

    TOracleSession &Session() { return *Client.Session; }

    TSessionUnderTest Client{TSessionUnderTest::Emulated};
    std::unique_ptr<TOracleDataSet> DS;
};

// ---- the record store ----------------------------------------------------------------------------------

TEST_F(OracleDataSetEmulated, StoreGrowsByHalfAndKeepsRecordOrder)
{
    Open(); // a layout for the store
    TRecordDataList Store(DS.get());
    // A store starts out unidirectional and would drop full blocks, but the checks below read the
    // first records again.
    Store.SetUnidirectional(false);
    std::vector<int> Blocks;
    for (int I = 0; I < 100; ++I) {
        Store.NewRecord(-1)->Bookmark = I + 1;
        // The count rises only when a record did not fit the existing blocks, so each block's
        // capacity is noted once.
        if (Store.BlockCount() > int(Blocks.size()))
            Blocks.push_back(Store.Block(Store.BlockCount() - 1).MaxRecords);
    }
    // A new block holds half of the capacity so far, but at least 26 records. Half of 26 and half
    // of 52 do not exceed 26; half of 78 gives 39. The four blocks hold 117, enough for the 100
    // records.
    EXPECT_EQ(Blocks, (std::vector<int>{26, 26, 26, 39}));
    // An index inserts before that record and an index equal to the count appends, as -1 does. The
    // order is now 1000, 1, 2, 3 and so on up to 100, then 2000.
    Store.NewRecord(0)->Bookmark = 1000;
    Store.NewRecord(Store.RecordCount())->Bookmark = 2000;
    EXPECT_EQ(Store.RecordAt(0)->Bookmark, 1000);
    EXPECT_EQ(Store.RecordAt(1)->Bookmark, 1);
    EXPECT_EQ(Store.RecordAt(Store.RecordCount() - 1)->Bookmark, 2000);
    // Keeps the address of the record with bookmark 2, to recognise its slot if it came back.
    // After the delete, bookmark 3 moves down to index 2.
    TRecordData *Second = Store.RecordAt(2);
    Store.DeleteRecord(2);
    EXPECT_EQ(Store.RecordAt(2)->Bookmark, 3);
    // The deleted slot is not handed out again.
    for (int I = 0; I < 60; ++I)
        EXPECT_NE(Store.NewRecord(-1), Second);
}

TEST_F(OracleDataSetEmulated, LongRowIdsTakeTheHeapUntilTheRecordsAreFreed)
{
    Open();
    // The counter is shared by the whole process and opening may have changed it, so the checks
    // compare with this starting value instead of zero.
    const int Before = RowIdAllocations.load();
    {
        TRecordDataList Store(DS.get());
        // 17 characters are the longest row id here that needs no allocation; one more goes to the
        // heap. Both forms must read back unchanged through GetRowId.
        TOracleDataSet::SetRowId(Store.NewRecord(-1), QString(17, QLatin1Char('A')));
        EXPECT_EQ(RowIdAllocations.load(), Before);
        TRecordData *Long = Store.NewRecord(-1);
        TOracleDataSet::SetRowId(Long, QString(18, QLatin1Char('B')));
        EXPECT_EQ(RowIdAllocations.load(), Before + 1);
        EXPECT_EQ(TOracleDataSet::GetRowId(Long), QString(18, QLatin1Char('B')));
        EXPECT_EQ(TOracleDataSet::GetRowId(Store.RecordAt(0)), QString(17, QLatin1Char('A')));
        // Freed explicitly, so the check shows that this call releases the heap row id and does
        // not leave it to the store's destructor.
        Store.FreeRecords();
        EXPECT_EQ(RowIdAllocations.load(), Before);
    }
}

TEST_F(OracleDataSetEmulated, UnidirectionalStoreDropsFullBlocks)
{
    Open();
    TRecordDataList Store(DS.get()); // unidirectional as created
    // The first block holds 26 records, so the 27th opens a second block and the first one is
    // dropped.
    for (int I = 0; I < 27; ++I)
        Store.NewRecord(-1);
    // Index 0 lay in the dropped block and raises, while index 26 is the first record of the block
    // still held. The count goes on including dropped records, so indexes keep their meaning.
    EXPECT_EQ(Raised([&] { Store.RecordAt(0); }), QStringLiteral("DS: Record 0 not accessible in Unidirectional mode"));
    EXPECT_NO_THROW(Store.RecordAt(26));
    EXPECT_EQ(Store.RecordCount(), 27);
}

TEST_F(OracleDataSetEmulated, BlobStreamReadsAndWritesNothingBeforeTheStartAndFillsGapsWithZeros)
{
    Client.Exec(QStringLiteral("insert into t_ds (id, note) values (1, 'abc')"));
    Open(QStringLiteral("select id, note from t_ds"));
    // The stream writes into the record being edited, so the data set has to be in edit state
    // first.
    DS->Edit();
    TZpField *Note = DS->FieldByName(QStringLiteral("NOTE"));
    std::unique_ptr<TStream> S(DS->CreateBlobStream(Note, bmReadWrite));
    char Buffer[8] = {};
    // A position before the start is accepted by Seek; it is the read and the write that then
    // transfer nothing and return 0.
    S->Seek(-2, soBeginning);
    EXPECT_EQ(S->Read(Buffer, 4), 0);
    EXPECT_EQ(S->Write("xy", 2), 0);
    // Writing one byte at offset 4 makes the size 5, with offsets 0 to 3 filled with zeros.
    S->Seek(4, soBeginning);
    EXPECT_EQ(S->Write("z", 1), 1);
    EXPECT_EQ(S->Size(), 5);
    S->Seek(0, soBeginning);
    // Eight bytes are asked for and the five that exist are returned. The expected array is given
    // its length, since a plain C string would end at the first zero.
    EXPECT_EQ(S->Read(Buffer, 8), 5);
    EXPECT_EQ(QByteArray(Buffer, 5), QByteArray("\0\0\0\0z", 5));
    // Past the end the count is negative and nothing is copied.
    S->Seek(9, soBeginning);
    EXPECT_LT(S->Read(Buffer, 2), 0);
}

// ---- opening -------------------------------------------------------------------------------------------

TEST_F(OracleDataSetEmulated, NoRowsGiveAnEmptyDataSet)
{
    Open();
    EXPECT_TRUE(DS->Active());
    EXPECT_TRUE(DS->IsEmpty());
    EXPECT_EQ(DS->RecordCount(), 0);
    // The fields come from the columns of the select list, so they exist without any row.
    EXPECT_EQ(DS->FieldCount(), 4);
}

TEST_F(OracleDataSetEmulated, ColumnsMapToFieldsAndRowIdToEachRecord)
{
    Rows(2);
    // Six columns, with NAME selected twice: the second gets the field name NAME_1, because field
    // names must differ. NUMBER(9) becomes an integer field, while NUMBER without a precision
    // becomes a float.
    Open(QStringLiteral("select rowid, id, name, name, amount, born from t_ds order by id"));
    struct
    {
        const char *Name;
        TZpFieldType Type;
    } const Cases[] = {{"ID", ftInteger}, {"NAME", ftWideString}, {"NAME_1", ftWideString}, {"AMOUNT", ftFloat}, {"BORN", ftDateTime}};
    ASSERT_EQ(DS->FieldCount(), 5); // the ROWID column has no field
    for (const auto &C : Cases) {
        TZpField *F = DS->FindField(QString::fromLatin1(C.Name));
        ASSERT_NE(F, nullptr) << C.Name;
        EXPECT_EQ(F->DataType(), C.Type) << C.Name;
    }
    EXPECT_EQ(DS->FieldByName(QStringLiteral("NAME"))->Size(), 20);
    DS->First();
    // Copied now, because RowId() reads the current record and the next lines move on.
    const QString First = DS->RowId();
    EXPECT_EQ(First.size(), 18);
    DS->Next();
    EXPECT_EQ(DS->RowId().size(), 18);
    EXPECT_NE(DS->RowId(), First);
    EXPECT_EQ(DS->FieldByName(QStringLiteral("NAME_1"))->AsString(), QStringLiteral("N2"));
    // The same row reads the same ROWID in another query.
    auto Q = NewQuery(Session(), QStringLiteral("select rowid from t_ds where id = 1"));
    Q->Execute();
    EXPECT_EQ(Q->FieldDBType(0), 104);
    EXPECT_EQ(Q->FieldAsString(0), First);
}

TEST_F(OracleDataSetEmulated, RowsArriveAsNavigatedWithoutQueryAllRecords)
{
    Rows(60);
    DS->SetQueryAllRecords(false);
    Open();
    // Opening fetches only what it needs to show the first record, so at most 2 of the 60 rows are
    // in memory.
    EXPECT_LE(DS->RecordCount(), 2);
    // Nine steps on from ID 1 reach ID 10. Rows are fetched up to there and not to the end; only
    // Last() brings in all 60, as it has to know where the end is.
    DS->MoveBy(9);
    EXPECT_EQ(DS->FieldByName(QStringLiteral("ID"))->AsInteger(), 10);
    EXPECT_LT(DS->RecordCount(), 60);
    DS->Last();
    EXPECT_EQ(DS->RecordCount(), 60);
    EXPECT_EQ(DS->FieldByName(QStringLiteral("ID"))->AsInteger(), 60);
}

TEST_F(OracleDataSetEmulated, ExecSQLRunsOnlyOnAClosedDataSet)
{
    Rows(1);
    DS->SetSQLText(QStringLiteral("update t_ds set name = 'X'"));
    DS->ExecSQL();
    EXPECT_EQ(Client.Count(QStringLiteral("select count(*) from t_ds where name = 'X'")), 1);
    // The SQL is a plain select by now; the refusal below comes from the data set being open, not
    // from the statement.
    Open();
    EXPECT_EQ(Raised([&] { DS->ExecSQL(); }), QStringLiteral("DS: Cannot perform this operation on an open dataset"));
}

TEST_F(OracleDataSetEmulated, SettingsOfTheRewriteActOnce)
{
    DS->SetPrefixComment(QStringLiteral("W"));
    DS->SetRemoveComments(false);
    Open();
    // Opening uses both settings for one statement and then puts them back to their defaults, an
    // empty comment and True. The executed text keeps the prefix, so SQL_last() is where its
    // effect can be seen.
    EXPECT_TRUE(DS->PrefixComment().isEmpty());
    EXPECT_TRUE(DS->RemoveComments());
    EXPECT_TRUE(DS->SQL_last().startsWith(QStringLiteral("/* W */")));
}

TEST_F(OracleDataSetEmulated, ObjectColumnsGiveAFieldPerAttribute)
{
    Client.Exec(QStringLiteral("create or replace type zp_ds_addr as object (street varchar2(30), no number(5))"));
    Client.Recreate(QStringLiteral("T_OBJ"), QStringLiteral("ID NUMBER(9), O ZP_DS_ADDR"));
    Client.Exec(QStringLiteral("insert into t_obj values (1, zp_ds_addr('Hlavní', 5))"));
    Client.Exec(QStringLiteral("insert into t_obj values (2, null)"));
    Client.Exec(QStringLiteral("insert into t_obj values (3, zp_ds_addr(null, 7))"));
    Open(QStringLiteral("select id, o from t_obj order by id"));
    // ID gives one field and the object column two, named column.attribute; the object itself has
    // no field of its own.
    ASSERT_EQ(DS->FieldCount(), 3);
    TZpField *Street = DS->FieldByName(QStringLiteral("O.STREET"));
    TZpField *No = DS->FieldByName(QStringLiteral("O.NO"));
    EXPECT_EQ(Street->DataType(), ftWideString);
    // A null object and an object with a null street both read as an empty street. The NO
    // attribute tells them apart: null in the second row, 7 in the third.
    struct
    {
        QString Street;
        Variant No;
    } const Rows[] = {{QStringLiteral("Hlavní"), Variant(5)}, {QString(), Null()}, {QString(), Variant(7)}};
    DS->First();
    for (const auto &R : Rows) {
        EXPECT_EQ(Street->AsString(), R.Street);
        EXPECT_EQ(No->IsNull(), R.No.IsNull());
        if (!R.No.IsNull()) {
            EXPECT_EQ(No->AsInteger(), R.No.AsInteger());
        }
        DS->Next();
    }
    // An object of the column's type from the fields of the current record.
    DS->First();
    // The column name is matched without regard to case, and the attributes are taken from the
    // record that First() has just made current.
    const std::unique_ptr<TOracleObject> O = DS->CreateObject(QStringLiteral("o"));
    EXPECT_EQ(O->GetAttr(QStringLiteral("STREET")).AsString(), QStringLiteral("Hlavní"));
    EXPECT_EQ(O->GetAttr(QStringLiteral("NO")).AsInteger(), 5);
}

TEST_F(OracleDataSetEmulated, XmlColumnsTakeTheClobMappingWithTheirText)
{
    Client.Recreate(QStringLiteral("T_XML"), QStringLiteral("ID NUMBER(9), X XMLTYPE"));
    Client.Exec(QStringLiteral("insert into t_xml values (1, xmltype('<a>b</a>'))"));
    Client.Exec(QStringLiteral("insert into t_xml values (2, null)"));
    // The query's column gives the document.
    auto Q = NewQuery(Session(), QStringLiteral("select x from t_xml order by id"));
    Q->Execute();
    EXPECT_EQ(Q->FieldTypeName(0), QStringLiteral("SYS.XMLTYPE"));
    auto *Xml = dynamic_cast<TXMLType *>(Q->XMLField(0));
    ASSERT_NE(Xml, nullptr);
    EXPECT_EQ(Xml->XML(), QStringLiteral("<a>b</a>"));
    Q->Next();
    EXPECT_TRUE(Q->FieldIsNull(0));
    Open(QStringLiteral("select id, x from t_xml order by id"));
    TZpField *X = DS->FieldByName(QStringLiteral("X"));
    // The same column that a query gives as an XML object is a CLOB field in the data set, and a
    // null document stays a null field.
    EXPECT_EQ(X->DataType(), ftOraClob);
    DS->First();
    EXPECT_EQ(X->AsString(), QStringLiteral("<a>b</a>"));
    DS->Next();
    EXPECT_TRUE(X->IsNull());
}

// ---- the watched execution -----------------------------------------------------------------------------

// Opens DS on a thread of its own (the watch blocks its caller) and gives what the open raised.
class TOpener
{
public:
    explicit TOpener(TOracleDataSet &DS)
        : FThread([this, &DS] {
              // An exception leaving the thread function would end the program, so the message is
              // kept for the test. The prefix tells a timeout exception from any other error.
              try {
                  DS.Open();
              } catch (const EOracleTimeout &E) {
                  Message = QStringLiteral("EOracleTimeout: ") + E.Message;
              } catch (const Exception &E) {
                  Message = E.Message;
              }
              // Set last, after Message is complete. The test thread may read Message once it has
              // seen Done as true.
              Done = true;
          })
    {
    }
    std::atomic<bool> Done{false};
    QString Message;

private:
    // Declared last on purpose: Done and Message exist before the thread starts, and the thread is
    // joined before they are destroyed. Leaving the opener's scope therefore waits for the open to
    // end.
    std::jthread FThread;
};

// Moves the clock by Ms each time the watch sleeps, until the open ends or Limit is reached;
// gives the time moved.
uint64_t Step(TOpener &Opener, TManualClock &Clock, uint64_t Ms, uint64_t Limit)
{
    uint64_t Moved = 0;
    uint64_t Seen = 0;
    while (!Opener.Done && Moved < Limit) {
        // Waits for a sleep that began after the last move. Checking only that someone sleeps
        // could catch the same sleep twice, before its thread woke, and the time moved would no
        // longer match the watch's steps.
        if (!zptest::WaitUntil([&] { return Opener.Done || (Clock.Sleepers() > 0 && Clock.WaitsBegun() > Seen); }))
            break;
        if (Opener.Done)
            break;
        // Taken before the clock moves. The watch may begin its next sleep as soon as it wakes;
        // reading the counter afterwards could count that sleep as seen, and the loop would wait
        // for one that does not come.
        Seen = Clock.WaitsBegun();
        Clock.Advance(Ms);
        Moved += Ms;
    }
    return Moved;
}

TEST_F(OracleDataSetEmulated, WatchedExecutionTimesOut)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    std::atomic<bool> Flag{false};
    // Handing over a break flag is what makes the data set run its query under the watch.
    DS->SetThreadExBreakExecutionCheck(&Flag);
    // The limit of 2 seconds is shorter than the query's 5, so the timeout ends the open and not
    // the query's result.
    DS->SetTimeoutTimeSecs(2);
    DS->SetSQLText(QStringLiteral("select sleep(5) as s from dual"));
    uint64_t Moved = 0;
    {
        TOpener Opener(*DS);
        // Time moves only while the watch sleeps, once for each of its sleeps.
        Moved = Step(Opener, Clock, 10, 10000);
        ASSERT_TRUE(zptest::WaitUntil([&] { return Opener.Done.load(); }));
        EXPECT_EQ(Opener.Message, QStringLiteral("EOracleTimeout: Vypršel čas dovolený pro provedení dotazu 2 sekund."));
    }
    // In steps of 10 ms the limit is reached after 200 moves. The upper bound leaves room for two
    // more steps before the watch notices.
    EXPECT_GE(Moved, 2000u);
    EXPECT_LE(Moved, 2020u);
    EXPECT_TRUE(DS->InternalTimeoutOccured());
    // A timeout is reported through InternalTimeoutOccured() and leaves the caller's break flag
    // alone.
    EXPECT_FALSE(Flag.load());
    EXPECT_FALSE(DS->Active());
}

TEST_F(OracleDataSetEmulated, BreakFlagEndsTheWatch)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    std::atomic<bool> Flag{false};
    DS->SetThreadExBreakExecutionCheck(&Flag);
    DS->SetSQLText(QStringLiteral("select sleep(5) as s from dual"));
    uint64_t Moved = 0;
    {
        TOpener Opener(*DS);
        // The flag is raised only once the watch sleeps and the statement is running in the
        // emulated client; set earlier, it would test the other case, further down. Done also ends
        // the wait, so an open that fails early does not hang the test.
        ASSERT_TRUE(zptest::WaitUntil([&] { return Opener.Done || (Clock.Sleepers() > 0 && TOciEmu::Sleeping() == 1); }));
        Flag = true;
        Moved = Step(Opener, Clock, 1, 1000);
        ASSERT_TRUE(zptest::WaitUntil([&] { return Opener.Done.load(); }));
        EXPECT_EQ(Opener.Message, QStringLiteral("EOracleTimeout: Detekován požadavek na přerušení dotazu."));
    }
    // The request is noticed within a few short sleeps, long before the query's 5 seconds are
    // over.
    EXPECT_LT(Moved, 100u);
    // A break raises the same exception class as a timeout, so this value and the message are what
    // tell the two apart. The data set also clears the flag, which makes it ready for the next
    // run.
    EXPECT_FALSE(DS->InternalTimeoutOccured());
    EXPECT_FALSE(Flag.load());
    // A flag already set stops at once and runs nothing.
    Flag = true;
    DS->SetSQLText(QStringLiteral("select id from t_ds"));
    EXPECT_EQ(Raised([&] { DS->Open(); }), QStringLiteral("Detekován požadavek na přerušení dotazu."));
    EXPECT_FALSE(Flag.load());
    EXPECT_EQ(TOciEmu::Sleeping(), 0);
}

TEST_F(OracleDataSetEmulated, NoFlagNoThread)
{
    Rows(3);
    Open();
    // No break flag was set, so the query runs on the caller's thread and no worker is left
    // behind.
    EXPECT_FALSE(DS->MainQuery()->ThreadedEx());
    EXPECT_FALSE(DS->MainQuery()->ThreadIsRunning());
    EXPECT_EQ(DS->RecordCount(), 3);
}

// ---- editing -------------------------------------------------------------------------------------------

TEST_F(OracleDataSetEmulated, EditsStayInMemoryUntilRefresh)
{
    Rows(3);
    Open();
    TOciEmu::Trace(true);
    // Counted after the open, so a difference further down can only come from the edits.
    const int Executes = TOciEmu::CallCount("OCIStmtExecute");
    DS->First();
    DS->Next();
    DS->Edit();
    DS->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Změna"));
    DS->Post();
    EXPECT_EQ(DS->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Změna"));
    DS->Delete();
    DS->Append();
    DS->FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
    DS->Post();
    // The second record was edited and then deleted, and the new one stands at the end.
    EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 9}));
    EXPECT_EQ(TOciEmu::CallCount("OCIStmtExecute"), Executes); // nothing reached the database
    // Tracing ends before the next check, which runs a statement of its own.
    TOciEmu::Trace(false);
    EXPECT_EQ(Client.Count(QStringLiteral("select count(*) from t_ds where name = 'N2'")), 1);
    // Runs the query again and drops the local changes: ID 2 is back with its old name and ID 9 is
    // gone.
    DS->Refresh();
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
    DS->Locate(QStringLiteral("ID"), Variant(2), {});
    EXPECT_EQ(DS->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("N2"));
}

TEST_F(OracleDataSetEmulated, InsertNumbersNewRecordsAfterTheFetchedOnes)
{
    Open();
    DS->Insert();
    DS->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    DS->Post();
    // Without fetched rows the numbering starts at 1.
    EXPECT_EQ(TOracleDataSet::BookmarkNumber(DS->Bookmark()), 1);
    DS->Close();
    Rows(60);
    DS->SetQueryAllRecords(false);
    Open();
    // Guards the test's premise: if all 60 rows were in memory already, the append would have
    // nothing left to fetch.
    ASSERT_LT(DS->RecordCount(), 60);
    DS->Append();
    DS->FieldByName(QStringLiteral("ID"))->SetAsInteger(61);
    DS->Post();
    EXPECT_EQ(DS->RecordCount(), 61); // the rest was fetched first
    EXPECT_EQ(TOracleDataSet::BookmarkNumber(DS->Bookmark()), 61);
    DS->Last();
    EXPECT_EQ(DS->FieldByName(QStringLiteral("ID"))->AsInteger(), 61);
}

TEST_F(OracleDataSetEmulated, LocateAndSearchRecordMatchAsTheOptionsSay)
{
    Client.Exec(QStringLiteral("insert into t_ds (id, name, amount, born) values "
                               "(1, 'ABC', 0.100000000001, to_date('2024-03-01 14:30', 'YYYY-MM-DD HH24:MI'))"));
    Client.Exec(QStringLiteral("insert into t_ds (id, name, amount) values (2, 'Abcd', 0.2)"));
    // Oracle stores an empty string as null, which is why the search for Null() finds this row.
    Client.Exec(QStringLiteral("insert into t_ds (id, name) values (3, '')"));
    Client.Session->Commit();
    Open();
    // Case and partial matching are separate options: 'Ab' as a partial key skips 'ABC' and finds
    // 'Abcd'. The date has a time of 14:30, so midnight matches only with srIgnoreTime. 0.1
    // differs from the stored 0.100000000001 and is not found. Several fields are joined by
    // semicolons and take an array of values in the same order.
    struct
    {
        const char *Fields;
        Variant Value;
        TSearchRecordOptions Options;
        int Found; // the ID, 0 for none
    } const Cases[] = {
        {"NAME", Variant(QStringLiteral("abc")), {srFromBeginning, srIgnoreCase}, 1},
        {"NAME", Variant(QStringLiteral("abc")), {srFromBeginning}, 0},
        {"NAME", Variant(QStringLiteral("Ab")), {srFromBeginning, srPartialMatch}, 2},
        {"NAME", Null(), {srFromBeginning}, 3},
        {"BORN", Variant::FromDateTime(EncodeDate(2024, 3, 1)), {srFromBeginning, srIgnoreTime}, 1},
        {"BORN", Variant::FromDateTime(EncodeDate(2024, 3, 1)), {srFromBeginning}, 0},
        {"AMOUNT", Variant(0.1), {srFromBeginning}, 0},
        {"AMOUNT", Variant(0.100000000001), {srFromEnd}, 1},
        {"ID;NAME", VarArrayOf({Variant(2), Variant(QStringLiteral("Abcd"))}), {srFromBeginning}, 2},
    };
    for (const auto &C : Cases) {
        // Every case starts from the same record, so none depends on where the one before it
        // stopped.
        DS->First();
        const bool Found = DS->SearchRecord(QString::fromLatin1(C.Fields), C.Value, C.Options);
        EXPECT_EQ(Found, C.Found != 0) << C.Fields;
        if (C.Found) {
            EXPECT_EQ(DS->FieldByName(QStringLiteral("ID"))->AsInteger(), C.Found) << C.Fields;
        }
    }
    EXPECT_TRUE(DS->Locate(QStringLiteral("NAME"), Variant(QStringLiteral("abc")), {loCaseInsensitive}));
    EXPECT_TRUE(DS->Locate(QStringLiteral("NAME"), Variant(QStringLiteral("Ab")), {loPartialKey}));
    EXPECT_EQ(DS->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    // Exact for the search, within 1e-10 for the comparison with a value.
    DS->Locate(QStringLiteral("ID"), Variant(1), {});
    // The two amounts differ by 1e-12, which is inside the tolerance, although the search above
    // treated them as different.
    EXPECT_TRUE(DS->CompareFieldToVariant(DS->FieldByName(QStringLiteral("AMOUNT")), Variant(0.1), false));
    // The first three cases combine options that contradict each other about start or direction.
    // The others give one value for two fields, a ROWID that the select list lacks, and an unknown
    // field.
    struct
    {
        TSearchRecordOptions Options;
        const char *Fields;
        Variant Value;
        const char *Message;
    } const Errors[] = {
        {{srFromBeginning, srFromEnd}, "ID", Variant(1), "DS.SearchRecord options invalid"},
        {{srForward, srBackward}, "ID", Variant(1), "DS.SearchRecord options invalid"},
        {{srForward, srFromEnd}, "ID", Variant(1), "DS.SearchRecord options invalid"},
        {{}, "ID;NAME", Variant(1), "DS.SearchRecord: number of fields and values do not match"},
        {{}, "ROWID", Variant(QStringLiteral("x")), "You cannot search a rowid if it is not included in the select list"},
        {{}, "NOPE", Variant(1), "DS: Field 'NOPE' not found"},
    };
    // Stands on the second record, so that a failed search that went to either end or stayed off
    // its place would show.
    DS->Locate(QStringLiteral("ID"), Variant(2), {});
    for (const auto &E : Errors) {
        EXPECT_EQ(Raised([&] { DS->SearchRecord(QString::fromLatin1(E.Fields), E.Value, E.Options); }), QString::fromLatin1(E.Message));
        EXPECT_EQ(DS->FieldByName(QStringLiteral("ID"))->AsInteger(), 2); // the position is kept
        EXPECT_EQ(DS->State(), dsBrowse);
    }
}

TEST_F(OracleDataSetEmulated, QueryVariablesComeFromTheCurrentRecord)
{
    Rows(2);
    Client.Exec(QStringLiteral("insert into t_ds (id) values (3)"));
    Client.Session->Commit();
    Open(QStringLiteral("select rowid, id, name from t_ds order by id"));
    // The variable's name decides its source: a field name takes the current value, the OLD_
    // prefix the stored one, and VUD__ROWID the record's row id.
    auto Upd = NewQuery(Session(), QStringLiteral("update t_ds set name = :name where rowid = :vud__rowid and name = :old_name"));
    DS->DeclareQueryVariables(Upd.get());
    EXPECT_EQ(Upd->VariableCount(), 3);
    DS->First();
    DS->Edit();
    DS->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Nové"));
    // Called in the middle of the edit, while the two values differ: NAME gives the edited text
    // and OLD_NAME still gives N1.
    DS->SetQueryVariables(Upd.get());
    EXPECT_EQ(Upd->GetVariable(QStringLiteral("NAME")).AsString(), QStringLiteral("Nové"));
    EXPECT_EQ(Upd->GetVariable(QStringLiteral("OLD_NAME")).AsString(), QStringLiteral("N1"));
    EXPECT_EQ(Upd->GetVariable(QStringLiteral("VUD__ROWID")).AsString(), DS->RowId());
    EXPECT_EQ(DS->RowId().size(), 18);
    DS->Post();
    // A null name after a record that had one binds Null, not the previous value.
    DS->Last();
    DS->SetQueryVariables(Upd.get());
    for (const char *Name : {"NAME", "OLD_NAME"}) {
        const Variant V = Upd->GetVariable(QString::fromLatin1(Name));
        EXPECT_TRUE(V.IsNull() || V.IsEmpty()) << Name << " " << VarToStr(V).toStdString();
    }
    // A returned value that differs goes into the stored record at once.
    Upd->SetVariable(QStringLiteral("NAME"), Variant(QStringLiteral("Z")));
    EXPECT_FALSE(DS->CompareQueryVariables(Upd.get()));
    DS->GetQueryVariables(Upd.get());
    // The fields read from a buffer, so it has to be reloaded from the store before the new value
    // shows.
    DS->Resync({});
    EXPECT_EQ(DS->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Z"));
}

TEST_F(OracleDataSetEmulated, CreateObjectRefusesNamesAndColumnsThatAreNoObjects)
{
    Rows(1);
    Open();
    EXPECT_EQ(Raised([&] { DS->CreateObject(QStringLiteral("NOPE")); }), QStringLiteral("DS: Field 'NOPE' not found"));
    // The message repeats the name as the caller wrote it, in lower case, though the column was
    // found.
    EXPECT_EQ(Raised([&] { DS->CreateObject(QStringLiteral("name")); }),
              QStringLiteral("DS: Type mismatch for field 'name', expecting: Object actual: VARCHAR2"));
}

// ---- buffers and bookmarks -----------------------------------------------------------------------------

TEST_F(OracleDataSetEmulated, NewRecordsReadNullAndEmptyTextIsNull)
{
    Rows(1);
    Open();
    DS->Append();
    // Checks every field, since a new record must not show values left from the record before it.
    for (TZpField *F : *DS->Fields())
        EXPECT_TRUE(F->IsNull()) << F->FieldName().toStdString();
    TZpField *Name = DS->FieldByName(QStringLiteral("NAME"));
    Name->SetAsString(QStringLiteral("x"));
    EXPECT_FALSE(Name->IsNull());
    // Empty text makes the field null again, in line with Oracle's own treatment of empty strings.
    Name->SetAsString(QString());
    EXPECT_TRUE(Name->IsNull());
    DS->Cancel();
}

TEST_F(OracleDataSetEmulated, BookmarksAreFoundByScanAfterADelete)
{
    Rows(5);
    Open();
    DS->First();
    DS->Next();
    DS->Delete();
    // Numbers are not reassigned after a delete. Records 1, 3, 4 and 5 remain, so bookmark 4 is at
    // index 2; taking the number minus one as the index would land on ID 5.
    DS->GotoBookmark(Mark(4));
    EXPECT_EQ(DS->FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
    EXPECT_EQ(DS->CurRec(), 2);
    EXPECT_EQ(DS->RecNo(), 3);
    EXPECT_EQ(Raised([&] { DS->GotoBookmark(Mark(7)); }), QStringLiteral("DS: Bookmark not found (7)"));
    EXPECT_FALSE(DS->BookmarkValid(Mark(2)));
    EXPECT_TRUE(DS->BookmarkValid(Mark(1)));
    // A missing bookmark sorts after any given one, two missing ones are equal, and the rest
    // compare by number.
    struct
    {
        TBookmark A, B;
        int Result;
    } const Cases[] = {{TBookmark(), Mark(3), 1}, {Mark(3), TBookmark(), -1}, {TBookmark(), TBookmark(), 0},
                       {Mark(2), Mark(3), -1}, {Mark(3), Mark(3), 0}, {Mark(4), Mark(3), 1}};
    for (const auto &C : Cases)
        EXPECT_EQ(DS->CompareBookmarks(C.A, C.B), C.Result);
    DS->SetRecNoValue(DS->RecordCount());
    EXPECT_EQ(DS->FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
    // Four records are left, so 5 is out of range; the call is ignored and the position stays on
    // ID 5.
    DS->SetRecNoValue(DS->RecordCount() + 1);
    EXPECT_EQ(DS->FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
}

TEST_F(OracleDataSetEmulated, OldValueReadsTheStoredRecordDuringAnEdit)
{
    Rows(2);
    Open();
    DS->First();
    DS->Edit();
    TZpField *Name = DS->FieldByName(QStringLiteral("NAME"));
    Name->SetAsString(QStringLiteral("Edited"));
    EXPECT_EQ(DS->GetStateFieldValue(dsOldValue, Name).AsString(), QStringLiteral("N1"));
    // Reading the old value must not disturb the edit: the field still gives the new text
    // afterwards.
    EXPECT_EQ(Name->AsString(), QStringLiteral("Edited"));
    DS->Cancel();
    EXPECT_EQ(Name->AsString(), QStringLiteral("N1"));
}

TEST_F(OracleDataSetEmulated, WideTextKeepsWholeCharactersThatFit)
{
    Client.Recreate(QStringLiteral("T_WIDE"), QStringLiteral("U VARCHAR2(10), W NVARCHAR2(10)"));
    Client.Exec(QStringLiteral("insert into t_wide values ('a', 'a')"));
    Open(QStringLiteral("select u, w from t_wide"));
    ASSERT_EQ(DS->FieldByName(QStringLiteral("U"))->Size(), 10);
    // Ten characters but twelve bytes in UTF-8, as each 'č' takes two. VARCHAR2(10) counts bytes
    // here, so U keeps two 'č' (4 bytes) and 'abcdef' (6 bytes). NVARCHAR2(10) counts characters
    // and W keeps all ten.
    const QString Ten = QStringLiteral("ččabcdefgh");
    struct
    {
        const char *Field;
        QString Kept;
    } const Cases[] = {{"U", QStringLiteral("ččabcdef")}, {"W", Ten}};
    DS->Edit();
    for (const auto &C : Cases) {
        TZpField *F = DS->FieldByName(QString::fromLatin1(C.Field));
        ASSERT_EQ(F->DataType(), ftWideString);
        F->SetAsString(Ten);
        EXPECT_EQ(F->AsString(), C.Kept) << C.Field;
    }
    DS->Post();
    EXPECT_EQ(DS->FieldByName(QStringLiteral("U"))->AsString(), QStringLiteral("ččabcdef"));
}

TEST_F(OracleDataSetEmulated, AValueThatDoesNotFitIsRefusedWithTheFieldName)
{
    // Line breaks read as CR LF: a full column's text grows past its place.
    // The CLOB before it has its value in the row's blobs already when the text fails.
    Client.Recreate(QStringLiteral("T_LONG"), QStringLiteral("N CLOB, S VARCHAR2(4)"));
    // The text is four characters in the table and fills the column exactly. With its line feed
    // read as CR LF it becomes five, one more than the record has room for.
    Client.Exec(QStringLiteral("insert into t_long values ('x', 'ab' || chr(10) || 'c')"));
    int Beeps = 0;
    const TMessageBeepHook Previous = SetMessageBeepHook([&](UINT) { ++Beeps; });
    EXPECT_EQ(Raised([&] { Open(QStringLiteral("select n, s from t_long")); }),
              QStringLiteral("DS: Value of field 'S' does not fit its place in the record"));
    // The hook refers to the local counter, so the previous one is put back before the test ends.
    SetMessageBeepHook(Previous);
    EXPECT_EQ(Beeps, 1);
    // A failed fetch during the open leaves the data set closed, not open with part of the rows.
    EXPECT_FALSE(DS->Active());
}

} // namespace
