// Dispatch of a logged-in client's messages by the server wire, seen from a bare loopback client:
// which requests are answered, with which token and signature, and what the server program hears.
#include "ServerTestClient.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOServerWire.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include <sys/ioctl.h>

namespace {

using namespace servertest;

// A plug-in whose server methods fail with a given text.
class TFailingPlugin : public TRudeIODataBasePlugin
{
public:
    QString Text;
    void ProcessServerMethod(TUserRecord *) override { throw Exception(Text); }
    void ProcessServerMethodExec(TUserRecord *) override { throw Exception(Text); }
    void ProcessGetNextPacket(TUserRecord *) override { throw Exception(Text); }
    void ProcessPacketQueryClose(TUserRecord *) override {}
};

struct TDispatchFixture : ::testing::Test
{
    TRudeIOSocketServerWire Wire;
    TFailingPlugin Plugin;
    std::mutex M;
    QStringList Heard;

    void SetUp() override
    {
        Wire.RudeSocketServer()->SetAddress(QStringLiteral("127.0.0.1"));
        Wire.RudeSocketServer()->SetListenerPeriod(50);
        Wire.RudeSocketServer()->SetMinThreads(2);
        Wire.SetPort(0);
        Wire.AllowLoginWithoutHandler = true;
        Wire.OnException = [this](TObject *, TUserRecord *, const QString &Msg) { Note(QStringLiteral("E:") + Msg); };
        Wire.OnCodedMessage = [this](TObject *, TUserRecord *, std::int32_t Id, const QString &Msg) {
            Note(QStringLiteral("M:%1:%2").arg(Id).arg(Msg));
        };
        Wire.SetActive(true);
        ASSERT_TRUE(Wire.GetActive());
    }
    void TearDown() override { Wire.SetActive(false); }
    void Note(const QString &S)
    {
        std::lock_guard g(M);
        Heard << S;
    }
    QStringList TakeHeard()
    {
        std::lock_guard g(M);
        return std::exchange(Heard, {});
    }
    // A logged-in bare client; the login result is read and dropped.
    std::unique_ptr<TRawClient> LoggedIn()
    {
        auto c = std::make_unique<TRawClient>(Wire.Port());
        TAMPInfo info;
        info.Include(itAuthenticationInfo);
        c->SendFrame(ZeroPrefixed(ClientMessageToString(ATCodedMessage, 1, 0, {-1, QByteArray()}, info, "novak", "x")));
        bool closed = false;
        EXPECT_EQ(SplitFrames(c->ReadReply(1, closed)).size(), 1u);
        return c;
    }
    // Sends a request and gives the frames of the reply: the Replies frames expected, and any
    // that follow them closely.
    std::vector<QByteArray> Ask(TRawClient &C, std::int32_t Token, std::int32_t Signature, const TRudeArgs &Items,
                                std::size_t Replies)
    {
        C.SendFrame(ZeroPrefixed(ClientMessageToString(Token, Signature, 0, Items, TAMPInfo(), {}, {})));
        bool closed = false;
        auto frames = SplitFrames(C.ReadReply(Replies, closed));
        EXPECT_FALSE(closed);
        return frames;
    }
    // What the server program heard, once it has heard at least Expected.size() things.
    QStringList HeardAtLeast(const QStringList &Expected)
    {
        WaitUntil([&] {
            std::lock_guard g(M);
            return Heard.size() >= Expected.size();
        });
        return TakeHeard();
    }
};

TEST_F(TDispatchFixture, FailingServerMethodGivesOneErrorReplyAndOneReport)
{
    Wire.SetDataBasePlugin(&Plugin);
    struct TCase
    {
        std::int32_t Token;
        const char *Text;
        const char *Reported;
        const char *Sent;
    } cases[] = {
        {ATDBServerMethod, "Tabulka chybí", "E:[-39992]Tabulka chybí", "Tabulka chybí"},
        {ATDBServerMethod, "", "E:[-39992]", "RUDE Server Error"},
        {ATDBServerMethodExec, "Nelze", "E:[-39989]Nelze", "Nelze"},
        {ATDBGetNextPacket, "Nelze", "E:[-39982]Nelze", "Nelze"},
    };
    auto c = LoggedIn();
    HeardAtLeast({QStringLiteral("M:-1:")}); // the login, heard like any coded message
    for (const TCase &k : cases) {
        SCOPED_TRACE(k.Text);
        Plugin.Text = QString::fromUtf8(k.Text);
        const auto frames = Ask(*c, k.Token, 77, {QByteArray(), QByteArray(), std::int32_t(0), std::int32_t(0)}, 1);
        ASSERT_EQ(frames.size(), 1u);
        TRudeMessageReader r;
        r.StringSetup(frames[0]);
        EXPECT_EQ(r.Token(), ATDBException);
        EXPECT_EQ(r.Signature, 77);
        QString text;
        r.Read(0, text);
        EXPECT_EQ(text, QString::fromUtf8(k.Sent));
        EXPECT_EQ(r.ReadInteger(1), 0);
        const QStringList reported{QString::fromUtf8(k.Reported)};
        EXPECT_EQ(HeardAtLeast(reported), reported);
    }
}

TEST_F(TDispatchFixture, RequestsAnsweredOnlyWhereTheProtocolSaysSo)
{
    auto c = LoggedIn();
    // The login message itself reaches the server program like any coded message.
    EXPECT_EQ(HeardAtLeast({QStringLiteral("M:-1:")}), QStringList{QStringLiteral("M:-1:")});

    // Without a plug-in a server method goes unanswered.
    EXPECT_TRUE(Ask(*c, ATDBServerMethod, 5, {QByteArray(), QByteArray(), std::int32_t(0), std::int32_t(0)}, 0).empty());
    // A close of a result set that is not open does nothing.
    EXPECT_TRUE(Ask(*c, ATDBCloseQuery, 6, {}, 0).empty());
    EXPECT_TRUE(TakeHeard().isEmpty());

    // A coded message is heard and not answered.
    EXPECT_TRUE(Ask(*c, ATCodedMessage, 7, {12, ToAnsi(u"Příliš žluťoučký")}, 0).empty());
    const QStringList coded{QStringLiteral("M:12:Příliš žluťoučký")};
    EXPECT_EQ(HeardAtLeast(coded), coded);

    // A request for a parameter list is answered even without a handler, with an empty list.
    TRudeParamList in;
    in.Add(QStringLiteral("X"))->SetAsString(QStringLiteral("y"));
    auto frames = Ask(*c, ATSendGetCodedParams, 8, {3, in.AsTokenizedString(false)}, 1);
    ASSERT_EQ(frames.size(), 1u);
    TRudeMessageReader r;
    r.StringSetup(frames[0]);
    EXPECT_EQ(r.Token(), ATSendGetCodedParams);
    EXPECT_EQ(r.Signature, 8);
    EXPECT_EQ(TRudeParamList::CreateFromTokenizedString(r.ReadString(0), dpMode0)->Count(), 0);

    // With a handler the answer carries what it put in.
    Wire.OnCodedReturnParamList = [](TObject *, TUserRecord *, std::int32_t Id, TRudeParamList *In,
                                     TRudeParamList *Out) {
        Out->Add(QStringLiteral("Echo"))->SetAsString(In->ParamByName(QStringLiteral("X"))->AsString() +
                                                      QString::number(Id));
    };
    frames = Ask(*c, ATSendGetCodedParams, 9, {3, in.AsTokenizedString(false)}, 1);
    ASSERT_EQ(frames.size(), 1u);
    TRudeMessageReader r2;
    r2.StringSetup(frames[0]);
    EXPECT_EQ(r2.Signature, 9);
    EXPECT_EQ(TRudeParamList::CreateFromTokenizedString(r2.ReadString(0), dpMode0)
                  ->ParamByName(QStringLiteral("Echo"))
                  ->AsString(),
              QStringLiteral("y3"));
}

} // namespace

namespace {

// The server program ends a user's connection from the handler of that user's request (the
// record is still in use there) or from its own thread between requests.
TEST_F(TDispatchFixture, ServerProgramDisconnectsAUser)
{
    std::atomic<int> disconnectEvents{0};
    Wire.OnClientDisconnect = [&](TObject *, TUserRecord *) { ++disconnectEvents; };
    for (bool inHandler : {true, false}) {
        SCOPED_TRACE(inHandler ? "in the handler" : "between requests");
        auto c = LoggedIn();
        ASSERT_TRUE(WaitUntil([&] { return Wire.UserList()->Count() == 1; }));
        Wire.OnCodedReturnParamList = [&](TObject *, TUserRecord *U, std::int32_t, TRudeParamList *, TRudeParamList *) {
            if (inHandler)
                Wire.DisconnectUser(U);
        };
        if (!inHandler) {
            TRudeParamList in;
            EXPECT_EQ(Ask(*c, ATSendGetCodedParams, 3, {1, in.AsTokenizedString(false)}, 1).size(), 1u);
            Wire.DisconnectUser(Wire.UserList()->GetUserRecord(0));
        } else {
            c->SendFrame(ZeroPrefixed(ClientMessageToString(ATSendGetCodedParams, 3, 0, {1, QByteArray()}, TAMPInfo(), {}, {})));
        }
        bool closed = false;
        EXPECT_TRUE(c->ReadAll(zptest::WaitCeilingMs, closed).isEmpty()); // no answer after the end
        EXPECT_TRUE(closed);
        EXPECT_TRUE(WaitUntil([&] { return Wire.UserList()->Count() == 0; }));
    }
    EXPECT_EQ(disconnectEvents.load(), 0); // ended by the server: not reported as a client's leaving
}

} // namespace

namespace {

// A logged-in client that stops within a frame: its worker waits in the read of the frame's
// rest, and without a time-out it would wait for good.
struct TStalledReadFixture : TDispatchFixture
{
    std::unique_ptr<TRawClient> A;
    TUserRecord *U = nullptr;
    int ServerFd = -1;

    void Stall()
    {
        A = LoggedIn();
        ASSERT_TRUE(WaitUntil([&] { return Wire.UserList()->Count() == 1; }));
        U = Wire.UserList()->GetUserRecord(0);
        ServerFd = U->TheClient()->SocketHandle();
        Wire.SetTimeout(U, 0);
        // A frame of 100 bytes of which 10 come.
        ASSERT_TRUE(A->Send(QByteArray("\x64\0\0\0", 4) + QByteArray(10, '\0')));
        // Taken from the system by the worker: it is in the read of the other 90 now.
        ASSERT_TRUE(WaitUntil([&] {
            int pending = -1;
            return ::ioctl(ServerFd, FIONREAD, &pending) == 0 && pending == 0;
        }));
    }
};

// Ended from another thread while its worker reads: the worker wakes at once and closes the
// connection itself, and a new connection (which may get the same number) is served like any.
TEST_F(TStalledReadFixture, UserEndedFromAnotherThreadWhileItsWorkerReads)
{
    std::atomic<int> disconnectEvents{0};
    Wire.OnClientDisconnect = [&](TObject *, TUserRecord *) { ++disconnectEvents; };
    Stall();
    if (HasFatalFailure())
        return;
    Wire.DisconnectUser(U);
    // The worker has let go of the connection, not waiting in a read of a closed one.
    EXPECT_TRUE(WaitUntil([&] { return Wire.UserList()->Count() == 0 && Wire.RudeSocketServer()->Pool()->BusyCount() == 0; }));
    EXPECT_TRUE(A->ClosedByServer());

    auto b = LoggedIn();
    ASSERT_TRUE(WaitUntil([&] { return Wire.UserList()->Count() == 1; }));
    // Whatever the first client still sends goes nowhere; the new one is answered.
    A->Send(QByteArray(90, '\0'));
    TRudeParamList in;
    EXPECT_EQ(Ask(*b, ATSendGetCodedParams, 4, {1, in.AsTokenizedString(false)}, 1).size(), 1u);
    EXPECT_EQ(Wire.UserList()->Count(), 1);
    EXPECT_EQ(disconnectEvents.load(), 0);
}

// The stop does not wait for a client that stopped within a frame.
TEST_F(TStalledReadFixture, StopEndsAWorkerWaitingWithinAFrame)
{
    Stall();
    if (HasFatalFailure())
        return;
    auto stopped = std::async(std::launch::async, [&] { Wire.SetActive(false); });
    const bool done = stopped.wait_for(std::chrono::milliseconds(zptest::WaitCeilingMs)) == std::future_status::ready;
    if (!done)
        A->Close(); // lets the worker go, so that the stop ends
    stopped.wait();
    EXPECT_TRUE(done);
    EXPECT_FALSE(Wire.GetActive());
}

// A connect handler that raises drops the connection, and the record made for it goes too.
TEST_F(TDispatchFixture, ConnectHandlerThatRaisesLeavesNoRecord)
{
    std::atomic<int> connects{0};
    Wire.OnClientConnect = [&](TObject *, TUserRecord *) {
        ++connects;
        throw Exception(QStringLiteral("no"));
    };
    TRawClient c(Wire.Port());
    ASSERT_TRUE(c.Connected);
    EXPECT_TRUE(c.ClosedByServer());
    EXPECT_EQ(connects.load(), 1);
    EXPECT_TRUE(WaitUntil([&] { return Wire.RudeSocketServer()->Pool()->BusyCount() == 0; }));
    EXPECT_EQ(Wire.UserList()->Count(), 0);
}

} // namespace
