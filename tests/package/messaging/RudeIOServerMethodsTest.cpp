// Server methods end to end: the client's server-method dataset and method call against the
// server wire with its database plug-in over loopback; the session data module holds the events.
#include "fixtures/RealServerFixture.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/messaging/RudeIOServerMethods.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "fixtures/EventPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>
#include <chrono>
#include <thread>

namespace {

// Gives each test its own server with 250 rows and one signed-on client. Wire points into Server
// and is valid only as long as Server lives.
struct TMethodsFixture : ::testing::Test
{
    std::unique_ptr<realserver::TRealServer> Server;
    std::unique_ptr<TRudeIONativeClientWire> Client;
    TRudeIOSocketServerWire *Wire = nullptr;

    void SetUp() override
    {
        Server = std::make_unique<realserver::TRealServer>(250, [](realserver::TRealServer &S) {
            // The rule for executed methods: output B becomes the value of A with "!" added, so
            // "ahoj" comes back as "ahoj!". It relies on the call carrying both parameters.
            S.ExecRule = [](TZpParams *Params) {
                Params->ParamByName(QStringLiteral("B"))
                    ->SetAsString(Params->ParamByName(QStringLiteral("A"))->AsString() + QStringLiteral("!"));
            };
        });
        Wire = &Server->Wire;
        ASSERT_TRUE(Wire->GetActive());
        Client = std::make_unique<TRudeIONativeClientWire>();
        Client->SetAddress(QStringLiteral("127.0.0.1"));
        Client->SetPort(Server->Port());
        Client->SetUserName("novak");
        Client->SetAllowPasswordWithoutTLS(true);
        Client->SetActive(true);
        // Sign-on needs events to be pumped. ASSERT ends the setup on failure, and the test body
        // is then not run, so tests can rely on User() having a session.
        ASSERT_TRUE(PumpUntil([&] { return Client->Authenticated(); }));
    }
    void TearDown() override
    {
        // The client goes first, so it disconnects from a server that still exists.
        Client.reset();
        Server.reset();
    }
    // The session of the user who signed on last, which is the fixture's client as long as a test
    // connects no other.
    TUserRecord *User() const { return Server->LastUser(); }
};

TEST_F(TMethodsFixture, ResultSetArrivesInPacketsAndTheServerForgetsItAtTheEnd)
{
    TRudeIOServerMethodDataSet ds;
    ds.SetClientWire(Client.get());
    ds.SetOptions(TRudeDataSetOptionSet{soPackets});
    ds.SetRowsToReturn(100);
    const auto held = [&] { return ds.RudeList() ? ds.RudeList()->Count() : 0; };
    ds.Open();
    EXPECT_EQ(held(), 100);
    EXPECT_TRUE(ds.OpenQueryOnServer());
    EXPECT_EQ(User()->QueryCount(), 1);
    struct
    {
        int Moves, Held;
        bool Open;
    } steps[] = {{100, 200, true}, {100, 250, false}};
    for (const auto &s : steps) {
        for (int i = 0; i < s.Moves; ++i)
            ds.Next();
        EXPECT_EQ(held(), s.Held);
        EXPECT_EQ(ds.OpenQueryOnServer(), s.Open);
        // Forgotten before the last packet is answered.
        EXPECT_EQ(User()->QueryCount(), s.Open ? 1 : 0);
    }
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 250);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("řádek 250"));
    EXPECT_TRUE(PumpUntil([&] { return User()->QueryCount() == 0; }));
    ds.Close();
    Client->RemoveDataSet(&ds);

    // Without packets every row comes at once and nothing stays open.
    TRudeIOServerMethodDataSet all;
    all.SetClientWire(Client.get());
    all.Open();
    // No limit is set on this dataset, so all 250 rows are in the first reply and the server keeps
    // no query.
    EXPECT_EQ(all.RudeList()->Count(), 250);
    EXPECT_FALSE(all.OpenQueryOnServer());
    EXPECT_EQ(User()->QueryCount(), 0);
    all.Close();
    Client->RemoveDataSet(&all);
}

TEST_F(TMethodsFixture, FailuresReachTheClientAsTheirTexts)
{
    TRudeIOServerMethodDataSet ds;
    ds.SetClientWire(Client.get());
    Server->NoDataSet = true;
    try {
        ds.Open();
        // Reached only when Open did not throw; without it a wrongly successful open would pass
        // unnoticed.
        ADD_FAILURE() << "a method without a result set opened";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("Server method returned no result set"))) << e.Message.toStdString();
    }
    Server->NoDataSet = false;
    // The same dataset is used again, so this also shows that a failed open does not spoil the
    // next one.
    ds.SetOptions(TRudeDataSetOptionSet{soPackets});
    ds.SetRowsToReturn(100);
    ds.Open();
    // The server forgets the query behind the client's back: the packet request fails, with
    // the cause reported to the server program.
    QString reported;
    Wire->OnException = [&](TObject *, TUserRecord *, const QString &Msg) { reported = Msg; };
    User()->CloseQuery(Client->DataSetID(&ds));
    // The client holds 100 of 250 rows and believes the query is open, so Last asks for another
    // packet, and the server cannot find the query.
    EXPECT_THROW(ds.Last(), Exception);
    EXPECT_EQ(reported, QStringLiteral("[-39982]No Query open for packet fetch"));
    ds.Close();
    Client->RemoveDataSet(&ds);
}

TEST_F(TMethodsFixture, SessionWithoutEventsComponentFailsEveryCall)
{
    TComponent *session = User()->DatabaseSession();
    ASSERT_TRUE(session);
    // Takes the events component out of the session's data module while the module itself stays.
    // The connection remains signed on, so the failure comes from the call and not from the
    // sign-on.
    delete session->Components(0);
    User()->SetDatabaseSession(session); // forget the component found before
    TRudeIOServerMethodDataSet ds;
    ds.SetClientWire(Client.get());
    try {
        ds.Open();
        ADD_FAILURE() << "opened without an events component";
    } catch (const Exception &e) {
        // The server's text is looked for inside the message, so anything put around it on the way
        // does not matter.
        EXPECT_TRUE(e.Message.contains(QStringLiteral("Řídící komponenta nebyla v datovém modulu nalezena.")))
            << e.Message.toStdString();
    }
    Client->RemoveDataSet(&ds);
}

// Calls DoAction directly on a list, without any connection, to see which parameters it leaves for
// the reply.
TEST(ServerMethodParams, OnlyOutputsGoBackAfterTheFirst)
{
    struct TCase
    {
        const char *Name;
        std::vector<std::pair<const char *, TZpParamType>> In;
        // In the first case A stays only because it is first, B because it is an output, and C is
        // removed. In the second X stays although it is an input. In the third nothing is removed,
        // since result and input-output parameters count as outputs.
        QStringList Back;
    } cases[] = {
        {"inputs dropped", {{"A", ptInput}, {"B", ptOutput}, {"C", ptInput}}, {"A", "B"}},
        {"first stays whatever it is", {{"X", ptInput}, {"Y", ptInput}}, {"X"}},
        {"all outputs", {{"R", ptResult}, {"IO", ptInputOutput}, {"O", ptOutput}}, {"R", "IO", "O"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TRudeParamList list;
        for (const auto &[name, type] : c.In) {
            TRudeParamItem *p = list.CreateParam(ftString, QString::fromLatin1(name), type);
            p->SetAsString(QStringLiteral("v"));
        }
        TRudeIOServerMethodExec m;
        m.OnAction = [](TObject *, TUserRecord *, TZpParams *Params, TZlibCompressLevel) {
            for (int i = 0; i < Params->Count(); ++i)
                if (Params->Items(i)->ParamType() != ptInput)
                    Params->Items(i)->SetAsString(QStringLiteral("out"));
        };
        // The list is changed in place: the action runs on all parameters, and inputs after the
        // first are removed afterwards.
        m.DoAction(&list);
        QStringList back;
        for (int i = 0; i < list.Count(); ++i) {
            back << list.Items(i)->Name();
            // A first parameter that is an input was not written by the action, so only the others
            // are expected to hold "out".
            if (list.Items(i)->ParamType() != ptInput) {
                EXPECT_EQ(list.Items(i)->AsString(), QStringLiteral("out"));
            }
        }
        EXPECT_EQ(back, c.Back);
    }
}

TEST_F(TMethodsFixture, ExecutedMethodReturnsItsOutputs)
{
    TRudeIOExecServerMethod m;
    m.SetRudeClientWire(Client.get());
    m.Params()->CreateParam(ftString, QStringLiteral("A"), ptInput)->SetAsString(QStringLiteral("ahoj"));
    m.Params()->CreateParam(ftString, QStringLiteral("B"), ptOutput);
    // C is an input behind the first parameter, so the server leaves it out of the reply. The
    // reply is then shorter than the call, and B must still get its value.
    m.Params()->CreateParam(ftString, QStringLiteral("C"), ptInput)->SetAsString(QStringLiteral("c"));
    m.Execute();
    EXPECT_EQ(m.Params()->ParamByName(QStringLiteral("B"))->AsString(), QStringLiteral("ahoj!"));
    EXPECT_EQ(m.Params()->ParamByName(QStringLiteral("A"))->AsString(), QStringLiteral("ahoj"));
}

// The program's data modules may go after the connection they call through (the language list's
// module outlives the wire at shutdown): a method and a dataset that outlive their wire forget it,
// and a call then fails with its text instead of reaching a freed wire.
TEST_F(TMethodsFixture, AMethodAndADataSetOutlivingTheirWireForgetIt)
{
    TRudeIOExecServerMethod m;
    m.SetRudeClientWire(Client.get());
    m.Params()->CreateParam(ftString, QStringLiteral("A"), ptInput)->SetAsString(QStringLiteral("ahoj"));
    m.Params()->CreateParam(ftString, QStringLiteral("B"), ptOutput);
    // The call succeeds while the wire lives, so the later failure can only come from losing the
    // wire.
    m.Execute();
    TRudeIOServerMethodDataSet ds;
    ds.SetClientWire(Client.get());
    ASSERT_EQ(m.RudeClientWire(), Client.get());

    // Destroys the wire while the method and the dataset still refer to it; both must end up with
    // null instead of a dangling pointer. The reset in TearDown then has nothing left to do.
    Client.reset();
    EXPECT_EQ(m.RudeClientWire(), nullptr);
    EXPECT_EQ(ds.RudeClientWire(), nullptr);
    try {
        m.Execute();
        ADD_FAILURE() << "a call without a wire succeeded";
    } catch (const Exception &E) {
        // Only a text of some kind is required here, not a particular wording.
        EXPECT_FALSE(E.Message.isEmpty());
    }

    // Given another wire later, the method follows that one.
    TRudeIONativeClientWire Other;
    m.SetRudeClientWire(&Other);
    EXPECT_EQ(m.RudeClientWire(), &Other);
}

} // namespace
