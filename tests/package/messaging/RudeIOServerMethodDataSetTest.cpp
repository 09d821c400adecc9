// The remote result set and the server-method call against the server end on loopback: packets,
// the close request, output parameters, server exceptions, old-values tracking, and the query
// timing ticks sent to the main form. A hand-written server stands in where a real one never
// would: a silent one for the time-outs, one whose replies carry parameters the client did not
// send or inputs it changed.
#include "fixtures/RealServerFixture.h"
#include "WireTestServer.h"
#include "package/dataset/MemoryDS.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIODBConst.h"
#include "package/messaging/RudeIOPack.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/messaging/ZpZephro.h"
#include "platform/Application.h"
#include "platform/Messages.h"
#include "fixtures/EventPump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using realserver::TRealServer;

// A signed-on native wire to the server.
std::unique_ptr<TRudeIONativeClientWire> SignedOnWire(std::uint16_t Port)
{
    auto wire = std::make_unique<TRudeIONativeClientWire>();
    wire->SetAddress(QStringLiteral("127.0.0.1"));
    wire->SetPort(Port);
    wire->SetUserName("novak");
    // The fixture server listens on loopback without TLS, so the wire has to be told that sending
    // the sign-on this way is allowed before it is activated.
    wire->SetAllowPasswordWithoutTLS(true);
    wire->SetActive(true);
    // Sign-on finishes only while events are pumped, so the helper waits here. EXPECT is used
    // because ASSERT cannot return from a function with a result; after a failed sign-on the test
    // still gets the wire and goes on.
    EXPECT_TRUE(PumpUntil([&] { return wire->Authenticated(); }));
    return wire;
}

// Member order matters. Server is built first because Wire needs its port, and destruction runs
// the other way, so the dataset and the wire go while the server still exists.
struct TFixture
{
    explicit TFixture(int Rows) : Server(Rows), Wire(SignedOnWire(Server.Port()))
    {
        DataSet = std::make_unique<TRudeIOServerMethodDataSet>();
        DataSet->SetClientWire(Wire.get());
    }
    // Both steps need the dataset and the wire alive, which holds here because members are
    // destroyed only after this body. Close comes first, while the dataset can still reach the
    // wire to end a query left open on the server.
    ~TFixture()
    {
        DataSet->Close();
        Wire->RemoveDataSet(DataSet.get());
    }
    // Must be called before Open. Without it the dataset keeps its default options and takes all
    // rows in one reply.
    void Packets(int Rows)
    {
        DataSet->SetOptions(TRudeDataSetOptionSet{soPackets});
        DataSet->SetRowsToReturn(Rows);
    }
    // Counts the rows the client holds, not those the query has on the server. The list may not
    // exist, for instance before the first open, and that counts as 0.
    int Held() { return DataSet->RudeList() ? DataSet->RudeList()->Count() : 0; }

    TRealServer Server;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
    std::unique_ptr<TRudeIOServerMethodDataSet> DataSet;
};

// Turns the outcome of a call into one text, so a test compares exception type and message
// together. The ERudeDataSetException handler stands before the general one so that the prefix
// names the narrower type. A call that does not throw gives "no failure", which matches none of
// the expected texts.
template <typename F>
QString FailureText(F Call)
{
    try {
        Call();
    } catch (const ERudeDataSetException &e) {
        return QStringLiteral("ERudeDataSetException:") + e.Message;
    } catch (const Exception &e) {
        return QStringLiteral("Exception:") + e.Message;
    }
    return QStringLiteral("no failure");
}

// Uses the steady clock, so an adjustment of the system time during a wait cannot distort the
// measured seconds.
double Seconds(std::chrono::steady_clock::time_point Since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

} // namespace

// With 120 rows and packets of 50, the client holds 50 after the open, 100 after the cursor passes
// row 50, and 120 after FetchAll.
TEST(RudeIOServerMethodDataSet, PacketsArriveAsTheCursorReachesTheEndAndFetchAllEndsTheQuery)
{
    TFixture f(120);
    f.Packets(50);
    f.DataSet->Params()->CreateParam(ftString, QStringLiteral("FILTER"), ptInput)->SetAsString(QStringLiteral("a"));
    // A result set sends its inputs only, so an output the server sets comes back through an
    // input-output parameter.
    f.DataSet->Params()->CreateParam(ftInteger, QStringLiteral("TOTAL"), ptInputOutput)->SetAsInteger(0);
    f.DataSet->Params()->CreateParam(ftString, QStringLiteral("NOTE"), ptOutput);
    f.DataSet->Open();
    EXPECT_EQ(f.Held(), 50);
    // 70 rows are still on the server, so both ends must regard the query as open: the client by
    // its flag, the server by its count.
    EXPECT_TRUE(f.DataSet->OpenQueryOnServer());
    EXPECT_EQ(f.Server.QueryCount(), 1);
    // Output parameters come back by name; inputs stay.
    EXPECT_EQ(f.DataSet->ParamByName(QStringLiteral("TOTAL"))->AsInteger(), 120);
    EXPECT_EQ(f.DataSet->ParamByName(QStringLiteral("FILTER"))->AsString(), QStringLiteral("a"));
    // NOTE is missing from the list because it is a pure output. TOTAL is there because an
    // input-output parameter also counts as an input.
    EXPECT_EQ(f.Server.LastParamNames(), (QStringList{QStringLiteral("FILTER"), QStringLiteral("TOTAL")}));

    // The cursor starts on row 1, so 49 moves put it on row 50, the last row held. Standing on
    // that row must not fetch yet; only the move past it does.
    for (int i = 1; i < 50; ++i)
        f.DataSet->Next();
    EXPECT_EQ(f.DataSet->FieldByName(QStringLiteral("ID"))->AsInteger(), 50);
    EXPECT_EQ(f.Held(), 50);
    f.DataSet->Next();
    EXPECT_EQ(f.Held(), 100);
    EXPECT_EQ(f.DataSet->FieldByName(QStringLiteral("ID"))->AsInteger(), 51);
    EXPECT_EQ(f.DataSet->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("řádek 51"));
    EXPECT_TRUE(f.DataSet->OpenQueryOnServer());

    // Only 20 rows are left, so one more request brings them and the short packet ends the query
    // on both sides.
    f.DataSet->FetchAll();
    EXPECT_EQ(f.Held(), 120);
    EXPECT_FALSE(f.DataSet->OpenQueryOnServer());
    EXPECT_EQ(f.Server.QueryCount(), 0);
    // The first 50 rows came with the open itself. The two requests are the one made by Next at
    // row 50 and the one made by FetchAll.
    EXPECT_EQ(f.Server.Wire.CountOf(ATDBGetNextPacket), 2);
    f.DataSet->Last();
    EXPECT_EQ(f.DataSet->FieldByName(QStringLiteral("ID"))->AsInteger(), 120);
    // Asking for a packet once the query has ended is an error, not an empty result.
    EXPECT_THROW(f.DataSet->GetNextPacket(), ERudeDataSetException);
}

// Last goes to the end of what one further packet brings, not to the end of the query. Code that
// needs the true last row has to call FetchAll first, as the test above does.
TEST(RudeIOServerMethodDataSet, LastFetchesOnePacketAndWithoutPacketsAllRowsComeAtOnce)
{
    struct TCase
    {
        bool Packets;
        int HeldAfterOpen, HeldAfterLast;
        bool OpenAfterLast;
    };
    // In packets, 50 rows after the open become 100 after Last, and the remaining 20 keep the
    // query open. Without packets all 120 are there after the open, so Last has nothing to fetch.
    // Each case gets its own server and connection.
    for (const TCase c : {TCase{true, 50, 100, true}, TCase{false, 120, 120, false}}) {
        TFixture f(120);
        if (c.Packets)
            f.Packets(50);
        f.DataSet->Open();
        EXPECT_EQ(f.Held(), c.HeldAfterOpen) << c.Packets;
        f.DataSet->Last();
        EXPECT_EQ(f.Held(), c.HeldAfterLast) << c.Packets;
        EXPECT_EQ(f.DataSet->OpenQueryOnServer(), c.OpenAfterLast) << c.Packets;
    }
}

TEST(RudeIOServerMethodDataSet, ClosingOrInsertingClosesTheQueryOnTheServer)
{
    {
        TFixture f(120);
        f.Packets(50);
        f.DataSet->Open();
        f.DataSet->Close();
        EXPECT_FALSE(f.DataSet->OpenQueryOnServer());
        // Close does not wait for an answer, so the client's flag is already false while the
        // request may still be on its way. The server's counters therefore have to be polled.
        EXPECT_TRUE(PumpUntil([&] { return f.Server.Wire.CountOf(ATDBCloseQuery) == 1; }));
        EXPECT_TRUE(PumpUntil([&] { return f.Server.QueryCount() == 0; }));
    }
    {
        TFixture f(120);
        f.Packets(50);
        f.DataSet->Open();
        // Starting an insert gives up the rest of the result set. The query is closed on the
        // server, so the later FetchAll finds nothing to ask for and the count stays at 50 fetched
        // rows plus the inserted one.
        f.DataSet->Insert();
        f.DataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(999);
        f.DataSet->Post();
        EXPECT_TRUE(PumpUntil([&] { return f.Server.Wire.CountOf(ATDBCloseQuery) == 1; }));
        f.DataSet->FetchAll();
        EXPECT_EQ(f.Held(), 51); // the rows the server still had never arrive
    }
    {
        // Nothing open on the server: no close request.
        TFixture f(10);
        f.DataSet->Open();
        f.DataSet->Close();
        // The server reads a connection's messages in order: once a later request is answered,
        // a close request would have been heard.
        TRudeParamList ping;
        ping.Add(QStringLiteral("Ping"))->SetAsString(QStringLiteral("1"));
        f.Wire->SendGetCodedParamList(0, &ping);
        // Can be checked at once, without polling, because the answered request above already
        // proves that the server has read everything sent before it.
        EXPECT_EQ(f.Server.Wire.CountOf(ATDBCloseQuery), 0);
    }
}

TEST(RudeIOServerMethodDataSet, FailuresReachTheCallerWithTheirTexts)
{
    const QString serverText = QStringLiteral("ORA-00942: table or view does not exist");
    {
        // The server's own text must arrive whole behind the "-S- " mark. A failed open leaves the
        // dataset inactive but usable, which the second open on the same object shows.
        TFixture f(5);
        f.Server.Fail = true;
        EXPECT_EQ(FailureText([&] { f.DataSet->Open(); }),
                  QStringLiteral("ERudeDataSetException:-S- ") + serverText);
        EXPECT_FALSE(f.DataSet->Active());
        // The next open works again.
        f.Server.Fail = false;
        f.DataSet->Open();
        EXPECT_EQ(f.Held(), 5);
    }
    {
        // A dataset with no wire fails before anything is sent. Open reports the missing
        // connection, while GetNextPacket reports the missing query, since that is what it needs
        // first.
        TRudeIOServerMethodDataSet ds;
        EXPECT_EQ(FailureText([&] { ds.Open(); }),
                  QStringLiteral("ERudeDataSetException:") + QString::fromUtf8(SRudeNotConnected));
        EXPECT_FALSE(ds.Active());
        EXPECT_EQ(FailureText([&] { ds.GetNextPacket(); }),
                  QStringLiteral("ERudeDataSetException:No Open Query On Server"));
    }
    {
        TFixture f(5);
        TRudeIOExecServerMethod exec;
        exec.SetRudeClientWire(f.Wire.get());
        f.Server.Fail = true;
        // Collects the events in the order they fire. On a failed call OnAfterExecute still runs,
        // so cleanup placed there is reached, but OnReceiveParams does not, because no parameters
        // came back.
        std::vector<QString> events;
        exec.OnBeforeExecute = [&](TObject *) { events.push_back(QStringLiteral("before")); };
        exec.OnReceiveParams = [&](TObject *) { events.push_back(QStringLiteral("receive")); };
        exec.OnAfterExecute = [&](TObject *) { events.push_back(QStringLiteral("after")); };
        EXPECT_EQ(FailureText([&] { exec.Execute(); }), QStringLiteral("ERudeDataSetException:-S- ") + serverText);
        EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("before"), QStringLiteral("after")}));
        // The method object is destroyed before the fixture's wire, so it is taken off the wire
        // while both exist.
        f.Wire->RemoveDataSet(&exec);
    }
}

TEST(RudeIOServerMethodDataSet, APacketForAQueryTheServerLostAdvisesARefresh)
{
    TFixture f(120);
    f.Packets(50);
    f.DataSet->Open();
    // As after a server restart: the server forgets the query behind the client's back.
    f.Server.LastUser()->CloseQuery(f.Wire->DataSetID(f.DataSet.get()));
    // The client still believes the query is open, so FetchAll sends a request for a query the
    // server no longer has.
    const QString text = FailureText([&] { f.DataSet->FetchAll(); });
    // Only the start of the message and the F5 hint are fixed here; the wording between them may
    // change without breaking the test.
    EXPECT_TRUE(text.startsWith(QStringLiteral("ERudeDataSetException:Informace serveru: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("F5"))) << text.toStdString();
    EXPECT_EQ(f.Held(), 50); // the rows held stay
}

TEST(RudeIOServerMethodDataSet, CloneToStringKeepsRowsAndFieldsCopyTheirValues)
{
    TFixture f(4);
    f.DataSet->Open();
    // A null dataset is accepted and gives an empty string.
    EXPECT_TRUE(CloneDataSetToString(nullptr).isEmpty());
    // The saved form carries the rows; the reader brings the structure.
    TRudeIOCustomDataset copy;
    // The order is required: fields first, then Open, then the rows. The string holds no
    // structure, so a copy without fields would have nowhere to put the values.
    copy.RetrieveFieldsFromDataSet(f.DataSet.get(), false);
    copy.Open();
    copy.LoadFromString(CloneDataSetToString(f.DataSet.get()));
    EXPECT_EQ(copy.RecordCount(), 4);
    copy.Last();
    EXPECT_EQ(copy.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("řádek 4"));

    // A 64-bit value between messaging datasets keeps all its bits.
    TRudeIOCustomDataset a, b;
    for (TRudeIOCustomDataset *ds : {&a, &b}) {
        ds->AddField("BIG", ftLargeint, 0, false);
        ds->Open();
        ds->Append();
    }
    // The value is 2^53 + 1. Passing through a double would round it to 9007199254740992, so the
    // comparison below fails if the copy ever takes that way.
    const std::int64_t big = 9007199254740993LL; // not exact as a double
    a.FieldByName(QStringLiteral("BIG"))->SetAsLargeInt(big);
    DBFieldsAssign(b.FieldByName(QStringLiteral("BIG")), a.FieldByName(QStringLiteral("BIG")));
    EXPECT_EQ(b.FieldByName(QStringLiteral("BIG"))->AsLargeInt(), big);
}

// Unlike a result set, a method call sends its pure outputs too, so the server sees both IN and
// OUT. The fixture has 0 rows because no result set is read.
TEST(RudeIOServerMethodDataSet, ServerMethodCallSendsAllParametersAndTakesOutputsByName)
{
    TFixture f(0);
    TRudeIOExecServerMethod exec;
    exec.SetRudeClientWire(f.Wire.get());
    exec.Params()->CreateParam(ftString, QStringLiteral("IN"), ptInput)->SetAsString(QStringLiteral("žluť"));
    exec.Params()->CreateParam(ftString, QStringLiteral("OUT"), ptOutput);
    std::vector<QString> events;
    exec.OnReceiveParams = [&](TObject *) { events.push_back(QStringLiteral("receive")); };
    exec.OnAfterExecute = [&](TObject *) { events.push_back(QStringLiteral("after")); };
    exec.Execute();
    EXPECT_EQ(exec.Params()->ParamByName(QStringLiteral("OUT"))->AsString(), QStringLiteral("echo:žluť"));
    EXPECT_EQ(exec.Params()->ParamByName(QStringLiteral("IN"))->AsString(), QStringLiteral("žluť"));
    // OnReceiveParams comes before OnAfterExecute, so a handler of the latter can already read the
    // outputs.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("receive"), QStringLiteral("after")}));
    EXPECT_EQ(f.Server.LastParamNames(), (QStringList{QStringLiteral("IN"), QStringLiteral("OUT")}));
    f.Wire->RemoveDataSet(&exec);
}

// The server end sends back only the client's own parameters, inputs unchanged; another server
// may add names or change inputs. The client takes outputs it holds and nothing else.
TEST(RudeIOServerMethodDataSet, RepliesGiveTheClientOnlyTheOutputsItHolds)
{
    // One row is enough to make a result set reply that the client accepts.
    TMemoryDS rows;
    rows.FieldDefs()->Add(QStringLiteral("ID"), ftInteger, 0);
    rows.Open();
    rows.AppendRecord({1});
    rows.First();
    TRudeSocket sock;
    TUserRecord packer(&sock, nullptr);
    // Field definitions and rows are packed separately because the reply to the open carries them
    // as two values.
    const QByteArray defs = PackFieldDefs(&packer, &rows);
    const QByteArray packed = RudePackDataSet(&packer, &rows, -1, 0, true);

    TRudeParamList reply;
    // Holds one parameter of each kind to tell apart: an input with a changed value, an output the
    // client holds, and an output it does not know.
    reply.CreateParam(ftString, QStringLiteral("FILTER"), ptInput)->SetAsString(QStringLiteral("changed"));
    reply.CreateParam(ftString, QStringLiteral("OUT"), ptOutput)->SetAsString(QStringLiteral("from server"));
    reply.CreateParam(ftInteger, QStringLiteral("UNKNOWN"), ptOutput)->SetAsInteger(7);
    const QByteArray form = reply.AsTokenizedString(false);
    TWireTestServer other;
    // The handler refers to the packed data by reference, so those variables are declared before
    // the server and outlive it. The first branch answers the sign-on. The others send the
    // request's own signature back, so that the reply belongs to the object that asked.
    other.OnMessage = [&](TWireTestServer &S, TRudeMessageReader &R) {
        if (R.Token() == ATCodedParams && R.ReadInteger(0) == -1)
            S.Send(ATClientLogin, 0, {true, QByteArray()});
        else if (R.Token() == ATDBServerMethod)
            S.Send(ATDBExecSuccess, R.Signature, {defs, packed, form, false});
        else if (R.Token() == ATDBServerMethodExec)
            S.Send(ATDBServerMethodExec, R.Signature, {form});
    };
    auto wire = SignedOnWire(other.Port());
    const auto fill = [](TZpParams *P) {
        P->CreateParam(ftString, QStringLiteral("FILTER"), ptInput)->SetAsString(QStringLiteral("a"));
        P->CreateParam(ftString, QStringLiteral("OUT"), ptOutput);
    };
    // FILTER must keep "a" although the reply says "changed", and the count of 2 shows that
    // UNKNOWN was not added under any name.
    const auto check = [](TZpParams *P) {
        EXPECT_EQ(P->ParamByName(QStringLiteral("OUT"))->AsString(), QStringLiteral("from server"));
        EXPECT_EQ(P->ParamByName(QStringLiteral("FILTER"))->AsString(), QStringLiteral("a"));
        EXPECT_FALSE(P->FindParam(QStringLiteral("UNKNOWN")));
        EXPECT_EQ(P->Count(), 2);
    };
    {
        // Both paths share the same checks, so the trace tells which of them failed.
        SCOPED_TRACE("result set");
        TRudeIOServerMethodDataSet ds;
        ds.SetClientWire(wire.get());
        fill(ds.Params());
        ds.Open();
        EXPECT_EQ(ds.RudeList()->Count(), 1);
        check(ds.Params());
        ds.Close();
        wire->RemoveDataSet(&ds);
    }
    {
        SCOPED_TRACE("call");
        TRudeIOExecServerMethod exec;
        exec.SetRudeClientWire(wire.get());
        fill(exec.Params());
        exec.Execute();
        check(exec.Params());
        wire->RemoveDataSet(&exec);
    }
}

// QUERY_TIMEOUT 0: the result set waits 1 s + 5 s, the call 0 s + 5 s. The server end always
// answers; a stand-in signs the client on and then stays silent.
TEST(RudeIOServerMethodDataSet, NoReplyGivesUpAfterTheQueryTimeOutPlusFiveSeconds)
{
    TWireTestServer silent;
    silent.OnMessage = [](TWireTestServer &S, TRudeMessageReader &R) {
        if (R.Token() == ATCodedParams && R.ReadInteger(0) == -1)
            S.Send(ATClientLogin, 0, {true, QByteArray()});
    };
    // Has the member names of TFixture but no real server behind it. It also has no destructor of
    // its own, so the test closes and detaches the dataset itself at the end.
    struct
    {
        std::unique_ptr<TRudeIONativeClientWire> Wire;
        std::unique_ptr<TRudeIOServerMethodDataSet> DataSet;
    } f{SignedOnWire(silent.Port()), std::make_unique<TRudeIOServerMethodDataSet>()};
    f.DataSet->SetClientWire(f.Wire.get());
    f.DataSet->Params()->CreateParam(ftInteger, QStringLiteral("QUERY_TIMEOUT"), ptInput)->SetAsInteger(0);
    auto start = std::chrono::steady_clock::now();
    // The two paths report the same text with different types: an open that times out raises a
    // plain Exception, a method call an ERudeDataSetException. Callers that catch only the latter
    // miss the first.
    EXPECT_EQ(FailureText([&] { f.DataSet->Open(); }),
              QStringLiteral("Exception:") + QString::fromUtf8(SRudeNoDataFromServer));
    double waited = Seconds(start);
    // The expected wait is 6 s. The lower bound leaves 0.1 s for timer inaccuracy, the upper one 3
    // s for a busy machine.
    EXPECT_GE(waited, 5.9);
    EXPECT_LT(waited, 9.0);
    EXPECT_FALSE(f.DataSet->Active());

    TRudeIOExecServerMethod exec;
    exec.SetRudeClientWire(f.Wire.get());
    exec.Params()->CreateParam(ftInteger, QStringLiteral("QUERY_TIMEOUT"), ptInput)->SetAsInteger(0);
    // The output is given a value beforehand, so the check at the end can show that a call without
    // a reply leaves it untouched.
    exec.Params()->CreateParam(ftString, QStringLiteral("OUT"), ptOutput)->SetAsString(QStringLiteral("kept"));
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureText([&] { exec.Execute(); }),
              QStringLiteral("ERudeDataSetException:") + QString::fromUtf8(SRudeNoDataFromServer));
    waited = Seconds(start);
    // One second less than for the result set: 5 s in all, with the same margins.
    EXPECT_GE(waited, 4.9);
    EXPECT_LT(waited, 8.0);
    EXPECT_EQ(exec.Params()->ParamByName(QStringLiteral("OUT"))->AsString(), QStringLiteral("kept"));
    f.Wire->RemoveDataSet(&exec);
    f.DataSet->Close();
    f.Wire->RemoveDataSet(f.DataSet.get());
}

TEST(RudeIOServerMethodDataSet, OldValuesFollowEditsDeletesAndAppends)
{
    TFixture f(3);
    f.DataSet->Open();
    auto name = [&] { return f.DataSet->FieldByName(QStringLiteral("NAME")); };
    // Reads the current row of the old-values dataset, so the result depends on where its cursor
    // stands.
    auto oldDelta = [&] {
        return f.DataSet->OldValuesDataSet()->FieldByName(QStringLiteral("Delta"))->AsInteger();
    };

    // An edit that changes nothing leaves no old values.
    f.DataSet->Edit();
    f.DataSet->Post();
    EXPECT_EQ(f.DataSet->UpdateStatus(), usUnmodified);
    EXPECT_EQ(f.DataSet->OldValuesDataSet()->RecordCount(), 0);

    // A real change: modified, the old value kept from before the first change.
    for (const char *text : {"první změna", "druhá změna"}) {
        f.DataSet->Edit();
        name()->SetAsString(QString::fromUtf8(text));
        f.DataSet->Post();
    }
    EXPECT_EQ(f.DataSet->UpdateStatus(), usModified);
    EXPECT_EQ(f.DataSet->OldValuesDataSet()->RecordCount(), 1);
    QByteArray buffer;
    EXPECT_TRUE(f.DataSet->GetOldFieldData(name(), buffer));
    EXPECT_EQ(f.DataSet->OldValuesDataSet()->FieldByName(QStringLiteral("NAME"))->AsString(),
              QStringLiteral("řádek 1"));
    EXPECT_EQ(oldDelta(), int(dtEdit));

    // Deleting the edited row turns its old row into a delete.
    f.DataSet->Delete();
    EXPECT_EQ(f.DataSet->OldValuesDataSet()->RecordCount(), 1);
    EXPECT_EQ(oldDelta(), int(dtDelete));

    // An appended row is inserted; deleting it marks its old row append-and-delete.
    f.DataSet->Append();
    f.DataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(77);
    f.DataSet->Post();
    EXPECT_EQ(f.DataSet->UpdateStatus(), usInserted);
    f.DataSet->Delete();
    // One old row belongs to the deleted row 1 and the other to the appended row 77, although
    // neither is in the dataset any more.
    EXPECT_EQ(f.DataSet->OldValuesDataSet()->RecordCount(), 2);
    EXPECT_TRUE(f.DataSet->OldValuesDataSet()->Locate(QStringLiteral("Delta"), Variant(int(dtAppendAndDelete)), {}));
    // Every old row counts, also the one the unchanged edit dropped again.
    EXPECT_EQ(f.DataSet->SavePoint(), 3);

    // A cancelled edit of an untouched row leaves nothing behind.
    f.DataSet->First();
    f.DataSet->Edit();
    name()->SetAsString(QStringLiteral("zrušeno"));
    f.DataSet->Cancel();
    EXPECT_EQ(f.DataSet->OldValuesDataSet()->RecordCount(), 2);
    EXPECT_EQ(f.DataSet->UpdateStatus(), usUnmodified);

    // Closing discards the change tracking altogether: the old-values dataset is gone, not just
    // empty, and the save point starts again from 0.
    f.DataSet->Close();
    EXPECT_EQ(f.DataSet->OldValuesDataSet(), nullptr);
    EXPECT_EQ(f.DataSet->SavePoint(), 0);
}

TEST(ZpZephro, TicksReachTheMainFormWithTheQueryNameAndAction)
{
    std::vector<std::pair<UINT, QString>> seen;
    // The text arrives as a pointer in LParam and is copied while the message is handled, so the
    // test does not depend on how long the sender keeps it. The stop tick carries no text, which
    // is stored as an empty string.
    const HWND form = AllocateHWnd([&](TMessage &M) {
        if (M.Msg == WM_ZephroStartTick || M.Msg == WM_ZephroStopTick)
            seen.emplace_back(M.Msg, M.LParam ? QString::fromUtf16(reinterpret_cast<const char16_t *>(M.LParam))
                                              : QString());
    });
    // The main form handle is shared by the whole process, so the earlier one is kept and put back
    // at the end for other tests.
    const HWND before = Application->MainFormHandle();
    Application->SetMainFormHandle(form);

    struct TCase
    {
        const char *Name; // nullptr: no QUERY_NAME
        int Action;       // -1: no QUERY_ACTION
        const char *Text;
    };
    // A missing name is shown as "?" and a missing action as View. An action number without a
    // name, such as 17, is shown as "(?)" and does not fail.
    const TCase cases[] = {
        {nullptr, -1, "#SQLQuery <font color=#0000FF>?</font> (View)"},
        {"STUDENT_LIST", 16, "#SQLQuery <font color=#0000FF>STUDENT_LIST</font> (Create)"},
        {"Q", 33, "#SQLQuery <font color=#0000FF>Q</font> (Modify_TS)"},
        {"Q", 80, "#SQLQuery <font color=#0000FF>Q</font> (ViewDetail)"},
        {"Q", 17, "#SQLQuery <font color=#0000FF>Q</font> (?)"},
    };
    for (const TCase &c : cases) {
        seen.clear();
        TRudeIOServerMethodDataSet ds;
        if (c.Name)
            ds.Params()->CreateParam(ftString, QStringLiteral("QUERY_NAME"), ptInput)->SetAsString(QString::fromUtf8(c.Name));
        if (c.Action >= 0)
            ds.Params()->CreateParam(ftInteger, QStringLiteral("QUERY_ACTION"), ptInput)->SetAsInteger(c.Action);
        ZephroStartTick(&ds);
        ZephroStopTick();
        // No events are pumped after the calls, so both ticks must have been delivered before the
        // calls returned. ASSERT stops here on a wrong count because the lines below index into
        // the list.
        ASSERT_EQ(seen.size(), 2u);
        // The message numbers are written out instead of the constants, so a changed constant is
        // noticed by the test.
        EXPECT_EQ(seen[0].first, 32797u);
        EXPECT_EQ(seen[0].second, QString::fromUtf8(c.Text));
        EXPECT_EQ(seen[1].first, 32798u);
        EXPECT_TRUE(seen[1].second.isEmpty());
    }
    EXPECT_EQ(QueryAction2String(qaDelete), QStringLiteral("Delete"));
    EXPECT_EQ(QueryAction2String(qaModify), QStringLiteral("Modify"));

    // Without a main form nothing is sent.
    Application->SetMainFormHandle(0);
    seen.clear();
    TRudeIOServerMethodDataSet ds;
    ZephroStartTick(&ds);
    ZephroStopTick();
    EXPECT_TRUE(seen.empty());
    // The handle is put back before the window is destroyed, so the application does not point at
    // a dead window.
    Application->SetMainFormHandle(before);
    DeallocateHWnd(form);
}
