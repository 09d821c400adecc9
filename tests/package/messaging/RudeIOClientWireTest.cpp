// The client wires against the server end on loopback: sign-on, signatures, request and reply,
// pushed messages, disconnects, refused connections, the parameter-list sign-on and the
// registry. A hand-written server answers only where a real one never would: a reply under a
// foreign signature, a request left unanswered, a login result of an older server.
#include "fixtures/RealServerFixture.h"
#include "WireTestServer.h"
#include "package/messaging/RudeIOClientLeanWire.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOParams.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/Streams.h"
#include "platform/Threads.h"
#include "fixtures/EventPump.h"
#include "fixtures/Waiting.h"

#include <QTcpServer>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace {

using realserver::TRealServer;

// A call's future that has its result, or has given it already.
template <typename T> bool Settled(std::future<T> &F)
{
    return !F.valid() || F.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// A loopback port where nothing listens.
std::uint16_t ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

// A stand-in that accepts the sign-on with LoginList and answers every -29993 request with its
// own list.
void AnswerRequestsAndLogin(TWireTestServer &Server, TRudeMessageReader &R, const QByteArray &LoginList = {})
{
    if (R.Token() == ATCodedParams && R.ReadInteger(0) == -1)
        Server.Send(ATClientLogin, 0, {true, LoginList});
    else if (R.Token() == ATSendGetCodedParams)
        Server.Send(ATSendGetCodedParams, R.Signature, {R.ReadString(1)});
}

std::unique_ptr<TRudeIONativeClientWire> NativeWire(std::uint16_t Port)
{
    auto wire = std::make_unique<TRudeIONativeClientWire>();
    wire->SetAddress(QStringLiteral("127.0.0.1"));
    wire->SetPort(Port);
    wire->SetUserName("novak");
    wire->SetAllowPasswordWithoutTLS(true);
    return wire;
}

std::unique_ptr<TRudeParamList> ListOf(const QString &Name, const QString &Value)
{
    auto list = std::make_unique<TRudeParamList>();
    list->Add(Name)->SetAsString(Value);
    return list;
}

} // namespace

TEST(RudeIOClientWire, SignOnAndRequestsCarryOneTwoThreeAndRepliesAreMatched)
{
    TRealServer server;
    auto wire = NativeWire(server.Port());
    std::atomic<bool> login{false};
    wire->OnClientLogin = [&](TObject *, bool Verified, TRudeParamList *) { login = Verified; };
    wire->SetActive(true);
    ASSERT_TRUE(wire->Active());
    ASSERT_TRUE(PumpUntil([&] { return login.load(); }));
    EXPECT_TRUE(wire->Authenticated());

    for (const char *value : {"první", "druhý"}) {
        auto request = ListOf(QStringLiteral("X"), QString::fromUtf8(value));
        auto answer = wire->SendGetCodedParamList(7, request.get());
        ASSERT_TRUE(answer->FindParam(QStringLiteral("X")));
        EXPECT_EQ(answer->FindParam(QStringLiteral("X"))->AsString(), QString::fromUtf8(value));
    }
    const auto messages = server.Wire.WaitHeard(3);
    ASSERT_EQ(messages.size(), 3u);
    const std::int32_t expected[][2] = {{ATCodedParams, 1}, {ATSendGetCodedParams, 2}, {ATSendGetCodedParams, 3}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(messages[i].Token, expected[i][0]) << i;
        EXPECT_EQ(messages[i].Signature, expected[i][1]) << i;
    }
    // Only the sign-on carries the credentials.
    EXPECT_TRUE(messages[0].Flags.Contains(itAuthenticationInfo));
    EXPECT_EQ(messages[0].UserName, QByteArray("novak"));
    EXPECT_EQ(server.LoginName(), QStringLiteral("novak"));
    EXPECT_FALSE(messages[1].Flags.Contains(itAuthenticationInfo));
}

// The server end answers each request under its own signature; a stand-in sends a stray one.
TEST(RudeIOClientWire, AReplyWithAForeignSignatureIsNotTaken)
{
    TWireTestServer server;
    server.OnMessage = [](TWireTestServer &S, TRudeMessageReader &R) {
        if (R.Token() != ATSendGetCodedParams) {
            AnswerRequestsAndLogin(S, R);
            return;
        }
        auto wrong = ListOf(QStringLiteral("Who"), QStringLiteral("stranger"));
        S.Send(ATSendGetCodedParams, R.Signature + 100, {wrong->AsTokenizedString(false)});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto right = ListOf(QStringLiteral("Who"), QStringLiteral("mine"));
        S.Send(ATSendGetCodedParams, R.Signature, {right->AsTokenizedString(false)});
    };
    auto wire = NativeWire(server.Port());
    std::atomic<int> seen{0};
    wire->OnReadMessage = [&](TObject *, TRudeMessageReader *R) {
        if (R->Token() == ATSendGetCodedParams)
            ++seen;
    };
    wire->SetActive(true);
    TRudeParamList request;
    auto answer = wire->SendGetCodedParamList(1, &request);
    EXPECT_EQ(answer->ParamByName(QStringLiteral("Who"))->AsString(), QStringLiteral("mine"));
    // The foreign one went the way of an unsolicited message; the real one was also read once
    // by SendGetCodedParamList itself.
    EXPECT_EQ(seen.load(), 2);
}

// The server end answers every -29993 request; a stand-in stays silent.
TEST(RudeIOClientWire, ARequestWithoutReplyGivesUpAfterItsTimeOutPlusFiveSeconds)
{
    TWireTestServer server;
    server.OnMessage = [](TWireTestServer &S, TRudeMessageReader &R) {
        if (R.Token() != ATSendGetCodedParams)
            AnswerRequestsAndLogin(S, R);
    };
    auto wire = NativeWire(server.Port());
    wire->SetActive(true);
    ASSERT_EQ(server.WaitMessages(1).size(), 1u);

    struct TCase
    {
        std::int32_t Timeout;
        std::uint64_t WaitMs;
    } cases[] = {{0, 5000}, {2, 7000}};
    std::size_t sent = 1;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Timeout);
        TManualClock clock;
        TClockGuard clockGuard(clock);
        const QByteArray message = wire->MessageToString(ATSendGetCodedParams, 0, {1, QByteArray()});
        auto request = std::async(std::launch::async, [&] { return wire->SendGetString(message, c.Timeout); });
        // However the test ends, the request's wait ends before its future is waited for.
        const zptest::TScopeExit release([&] {
            zptest::ReleaseUntil([&] { return Settled(request); }, [&] { clock.Advance(100000000); });
        });
        ASSERT_EQ(server.WaitMessages(++sent).size(), sent);
        // The request takes its deadline when its wait begins, just after the message left.
        ASSERT_TRUE(zptest::WaitUntil([&] { return clock.Waiters() > 0; }));
        clock.Advance(c.WaitMs - 1);
        EXPECT_EQ(request.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        clock.Advance(1);
        EXPECT_EQ(request.wait_for(std::chrono::milliseconds(zptest::WaitCeilingMs)), std::future_status::ready);
        clock.Advance(100000000);
        EXPECT_TRUE(request.get().isEmpty());
    }
    // Asked to, the reader turns the empty reply into the user's message.
    TManualClock clock;
    TClockGuard clockGuard(clock);
    TRudeParamList request;
    auto call = std::async(std::launch::async, [&] { wire->SendGetCodedParamList(1, &request); });
    const zptest::TScopeExit release([&] {
        zptest::ReleaseUntil([&] { return Settled(call); }, [&] { clock.Advance(100000000); });
    });
    ASSERT_EQ(server.WaitMessages(++sent).size(), sent);
    ASSERT_TRUE(zptest::WaitUntil([&] { return clock.Waiters() > 0; }));
    clock.Advance(125000);
    try {
        call.get();
        ADD_FAILURE() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QString::fromUtf8(SRudeNoDataFromServer));
    }
}

TEST(RudeIOClientWire, ADisconnectDuringAWaitEndsItAtOnceAndRunsOnDisconnectTwice)
{
    // The server program either drops the user in its handler, or takes its time while the
    // client goes away.
    enum TWho { PeerCloses, LocalDisconnect };
    for (TWho who : {PeerCloses, LocalDisconnect}) {
        SCOPED_TRACE(who == PeerCloses ? "peer closes" : "local disconnect");
        TRealServer server;
        server.RequestMode = who == PeerCloses ? TRealServer::Disconnect : TRealServer::Hold;
        auto wire = NativeWire(server.Port());
        std::atomic<int> calls{0};
        wire->OnDisconnect = [&](TObject *) { ++calls; };
        wire->SetActive(true);
        // Time stands still on this clock: the reply's time-out cannot end the wait, only the
        // disconnect can.
        TManualClock clock;
        TClockGuard clockGuard(clock);
        TRudeParamList request;
        const std::uint64_t start = GetTickCount64();
        auto call = std::async(std::launch::async, [&] {
            try {
                wire->SendGetCodedParamList(1, &request);
            } catch (const Exception &E) {
                return E.Message;
            }
            return QString();
        });
        const zptest::TScopeExit release([&] {
            zptest::ReleaseUntil([&] { return Settled(call); }, [&] { clock.Advance(100000000); });
        });
        ASSERT_EQ(server.Wire.WaitHeard(2).size(), 2u);
        if (who == LocalDisconnect)
            wire->Disconnect(wire.get());
        ASSERT_EQ(call.wait_for(std::chrono::milliseconds(zptest::WaitCeilingMs)), std::future_status::ready);
        EXPECT_EQ(call.get(), QString::fromUtf8(SRudeNoDataFromServer));
        EXPECT_EQ(GetTickCount64(), start) << "ended by its time-out";
        // The reader thread wakes the wait first and calls the handler right after: wait for that
        // call without delivering posted notices, so the count shows the direct call alone.
        for (int i = 0; i < zptest::WaitCeilingMs && calls.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(calls.load(), 1); // directly, before any notice was delivered
        EXPECT_TRUE(PumpUntil([&] { return calls.load() >= 2; }));
        DispatchPostedMessages();
        EXPECT_EQ(calls.load(), 2);
    }
}

// The reader may notice the end of the connection after a request checked the connection but
// before its wait began: that notice finds nothing waiting, and the request must not wait for a
// reply that cannot come. Stands in for the reader at exactly that moment, which no real peer
// can hit on purpose.
TEST(RudeIOClientWire, AConnectionLostJustBeforeARequestWaitsEndsItAtOnce)
{
    class TDroppedWire : public TRudeCustomMsgClientwire
    {
    public:
        // The first check still sees the connection; the reader's notice comes right after it.
        bool GetActive() override
        {
            if (!FUp.exchange(false))
                return false;
            DoDisconnect(this);
            return true;
        }
        std::atomic<int> Sent{0};

    protected:
        void SendString(const QByteArray &) override { ++Sent; }

    private:
        std::atomic<bool> FUp{true};
    };
    TDroppedWire wire;
    TManualClock clock;
    TClockGuard clockGuard(clock);
    const std::uint64_t start = GetTickCount64();
    const QByteArray message = wire.MessageToString(ATSendGetCodedParams, 0, {1, QByteArray()});
    auto request = std::async(std::launch::async, [&] { return wire.SendGetString(message, 120); });
    const zptest::TScopeExit release([&] {
        zptest::ReleaseUntil([&] { return Settled(request); }, [&] { clock.Advance(100000000); });
    });
    ASSERT_EQ(request.wait_for(std::chrono::milliseconds(zptest::WaitCeilingMs)), std::future_status::ready)
        << "the request waits for a reply from a connection that is gone";
    EXPECT_TRUE(request.get().isEmpty());
    EXPECT_EQ(GetTickCount64(), start) << "ended by its time-out";
    EXPECT_EQ(wire.Sent.load(), 0) << "written to a connection that is gone";
}

// Bytes that zlib cannot shrink, the same for the same size.
QByteArray Incompressible(int Size)
{
    QByteArray b(Size, Qt::Uninitialized);
    std::uint32_t x = 2463534242u;
    for (char &c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return b;
}

// The sizes of a reply: one the reader takes whole, and one large enough for a fed request to be
// shown while it arrives.
constexpr int SmallReply = 3000, LargeReply = 600000;

// A request of the test's own: its integer names the size of the reply's payload.
QByteArray SizedRequest(TRudeCustomMsgClientwire &Wire, int Size)
{
    return Wire.MessageToString(ATSendGetCodedParams, 0, {Size, QByteArray()});
}

// Sends the request plainly or with a feed, which appends what it is shown to Seen; raises what
// the wire raises.
std::unique_ptr<TRudeMessageReader> Request(TRudeCustomMsgClientwire &Wire, const QByteArray &Message, bool Fed,
                                            QByteArray &Seen, bool &Grew)
{
    if (!Fed)
        return Wire.SendStringGetReader(Message, true, 120);
    return Wire.SendStringGetReader(Message, true, 120, [&](const char *Made, qint64 Available) {
        Grew = Grew && Available > Seen.size();
        if (Available > Seen.size())
            Seen.append(Made + Seen.size(), Available - Seen.size());
    });
}

// The peer writes each reply in pieces that grow from one byte, pausing after each, so that the
// reader takes it in many reads (its length too): every request still gets its own reply whole,
// and a fed one is shown only the reply's start, growing.
TEST(RudeIOClientWire, AReplyWrittenInManyPiecesArrivesWholeAndInOrder)
{
    TWireTestServer server;
    server.Compression = acRudeZLib;
    server.OnMessage = [](TWireTestServer &S, TRudeMessageReader &R) {
        if (R.Token() != ATSendGetCodedParams) {
            AnswerRequestsAndLogin(S, R);
            return;
        }
        const QByteArray frame = S.Frame(ATSendGetCodedParams, R.Signature, {Incompressible(R.ReadInteger(0))});
        for (qsizetype at = 0, n = 1; at < frame.size(); at += n, n = std::min<qsizetype>(2 * n, 64 * 1024)) {
            S.SendRaw(frame.mid(at, n));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    };
    auto wire = NativeWire(server.Port());
    wire->SetCompression(acRudeZLib);
    wire->SetActive(true);
    ASSERT_TRUE(wire->Active());
    for (int round = 0; round < 2; ++round)
        for (const int size : {SmallReply, LargeReply})
            for (const bool fed : {false, true}) {
                SCOPED_TRACE(testing::Message() << size << (fed ? " fed" : " plain") << " round " << round);
                QByteArray seen;
                bool grew = true;
                const auto reader = Request(*wire, SizedRequest(*wire, size), fed, seen, grew);
                ASSERT_EQ(reader->Token(), ATSendGetCodedParams);
                EXPECT_EQ(reader->ReadString(0), Incompressible(size));
                const QByteArray whole(reader->DataPointer(0) - reader->ItemsOffset(), reader->Size());
                EXPECT_TRUE(grew);
                EXPECT_TRUE(whole.startsWith(seen)) << seen.size() << " of " << whole.size() << " bytes shown";
                if (fed && size == LargeReply) {
                    EXPECT_GT(seen.size(), 0) << "a large reply was not shown while it arrived";
                }
            }
}

// The peer goes away in the middle of a reply, a small one or a large one a fed request was
// being shown: the wait ends at once, by the disconnect and not by its time-out, with the
// answer a lost connection gives.
TEST(RudeIOClientWire, AConnectionLostWithinAReplyEndsAPlainOrFedWaitAtOnce)
{
    for (const int size : {SmallReply, LargeReply})
        for (const bool fed : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << (fed ? " fed" : " plain"));
            TWireTestServer server;
            server.Compression = acRudeZLib;
            server.OnMessage = [](TWireTestServer &S, TRudeMessageReader &R) {
                if (R.Token() != ATSendGetCodedParams) {
                    AnswerRequestsAndLogin(S, R);
                    return;
                }
                const QByteArray frame = S.Frame(ATSendGetCodedParams, R.Signature, {Incompressible(R.ReadInteger(0))});
                S.SendRaw(frame.left(frame.size() / 2));
                S.Hangup();
            };
            auto wire = NativeWire(server.Port());
            wire->SetCompression(acRudeZLib);
            wire->SetActive(true);
            ASSERT_TRUE(wire->Active());
            // Time stands still: only the lost connection can end the wait.
            TManualClock clock;
            TClockGuard clockGuard(clock);
            const std::uint64_t start = GetTickCount64();
            const QByteArray message = SizedRequest(*wire, size);
            QByteArray seen;
            bool grew = true;
            auto call = std::async(std::launch::async, [&] {
                try {
                    Request(*wire, message, fed, seen, grew);
                } catch (const Exception &E) {
                    return E.Message;
                }
                return QString();
            });
            const zptest::TScopeExit release([&] {
                zptest::ReleaseUntil([&] { return Settled(call); }, [&] { clock.Advance(100000000); });
            });
            ASSERT_EQ(call.wait_for(std::chrono::milliseconds(zptest::WaitCeilingMs)), std::future_status::ready);
            EXPECT_EQ(call.get(), QString::fromUtf8(SRudeNoDataFromServer));
            EXPECT_EQ(GetTickCount64(), start) << "ended by its time-out";
            EXPECT_TRUE(grew);
            EXPECT_FALSE(wire->Active());
        }
}

TEST(RudeIOClientWire, ARefusedConnectionRaisesItsTextAfterOnErrorSawIt)
{
    struct TCase
    {
        bool HandlerClearsCode;
        bool Raises;
    } cases[] = {{false, true}, {true, false}};
    for (const TCase &c : cases) {
        auto wire = NativeWire(ClosedPort());
        std::int32_t seenCode = 0;
        wire->OnError = [&](TObject *, const QString &, std::int32_t &Code) {
            seenCode = Code;
            if (c.HandlerClearsCode)
                Code = 0;
        };
        QString raised;
        try {
            wire->SetActive(true);
        } catch (const Exception &E) {
            raised = E.Message;
        }
        EXPECT_EQ(seenCode, 10061);
        EXPECT_EQ(raised, c.Raises ? QStringLiteral("10061: Connection refused.  Verify that a server is available.")
                                   : QString());
        EXPECT_FALSE(wire->Active());
    }
}

TEST(RudeIOClientWire, LeanWireToAClosedPortEndsInactiveWithoutOnError)
{
    TRudeIOClientLeanWire wire;
    wire.SetAddress(QStringLiteral("127.0.0.1"));
    wire.SetPort(ClosedPort());
    bool errored = false;
    wire.OnError = [&](TObject *, const QString &, std::int32_t &) { errored = true; };
    EXPECT_NO_THROW(wire.SetActive(true));
    EXPECT_FALSE(wire.Active());
    EXPECT_FALSE(errored);
}

TEST(RudeIOClientWire, LeanWireSignsOnWithAnEmptyCodedMessageAndLaterRunsItsReaderAtOneMillisecond)
{
    TRealServer server;
    TRudeIOClientLeanWire wire;
    EXPECT_EQ(wire.Port(), 9050);
    wire.SetAddress(QStringLiteral("127.0.0.1"));
    wire.SetPort(server.Port());
    wire.SetUserName("novak");
    wire.SetPassword("tajne");
    wire.SetAllowPasswordWithoutTLS(true);
    wire.SetActive(true);
    ASSERT_TRUE(wire.Active());
    EXPECT_TRUE(PumpUntil([&] { return wire.Authenticated(); }));
    const auto heard = server.Wire.WaitHeard(1);
    ASSERT_EQ(heard.size(), 1u);
    const realserver::THeard &signOn = heard[0];
    EXPECT_EQ(signOn.Token, ATCodedMessage);
    EXPECT_EQ(signOn.Signature, 1);
    EXPECT_EQ(signOn.Count, 4); // id, text, user, password
    EXPECT_EQ(signOn.First, -1);
    EXPECT_EQ(signOn.Second, QByteArray());
    EXPECT_EQ(signOn.Password, QByteArray("tajne"));
    EXPECT_EQ(server.LoginPassword(), QStringLiteral("tajne"));
    EXPECT_EQ(wire.DataProtocol(), dpMode0);
    wire.SetActive(false);
    EXPECT_FALSE(wire.Active());
    EXPECT_EQ(wire.ClientSocket()->CheckerPeriod(), 1u);
}

TEST(RudeIOClientWire, ClientWireInfoTravelsOnlyWithANameOrVersion)
{
    struct TCase
    {
        const char *Name;
        const char *Version;
    } cases[] = {{"", ""}, {"Zephro", ""}, {"", "29.1"}, {"Zephro", "29.1"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Name) + "/" + c.Version);
        TRealServer server;
        auto wire = NativeWire(server.Port());
        wire->SetApplicationName(QString::fromUtf8(c.Name));
        wire->SetApplicationVersion(QString::fromUtf8(c.Version));
        wire->WireParams()->Add(QStringLiteral("Jazyk"))->SetAsString(QStringLiteral("cs"));
        wire->SetActive(true);
        ASSERT_TRUE(PumpUntil([&] { return wire->Authenticated(); }));
        const auto heard = server.Wire.WaitHeard(1);
        ASSERT_EQ(heard.size(), 1u);
        const realserver::THeard &signOn = heard[0];
        ASSERT_EQ(signOn.Token, ATCodedParams);
        EXPECT_EQ(signOn.First, -1);
        for (TAMPInfoType f : {itAuthenticationInfo, itUnicode, itAllowMode1})
            EXPECT_TRUE(signOn.Flags.Contains(f)) << int(f);
        EXPECT_FALSE(signOn.Flags.Contains(itAuthenticationKerberos));
        // The server took the application's name and version and kept the other parameters.
        TUserRecord *user = server.LastUser();
        ASSERT_TRUE(user);
        EXPECT_EQ(user->AppName(), QString::fromUtf8(c.Name));
        EXPECT_EQ(user->AppVersion(), QString::fromUtf8(c.Version));
        EXPECT_EQ(user->ParamList()->ParamByName(QStringLiteral("Jazyk"))->AsString(), QStringLiteral("cs"));
        EXPECT_FALSE(user->ParamList()->FindParam(QStringLiteral("~ClientWireInfo")));
        auto list = TRudeParamList::CreateFromTokenizedString(signOn.Second, dpMode0);
        EXPECT_EQ(list->ParamByName(QStringLiteral("Jazyk"))->AsString(), QStringLiteral("cs"));
        TRudeParamItem *info = list->FindParam(QStringLiteral("~ClientWireInfo"));
        const bool expected = *c.Name || *c.Version;
        ASSERT_EQ(info != nullptr, expected);
        EXPECT_EQ(list->Count(), expected ? 2 : 1);
        if (info) {
            auto inner = TRudeParamList::CreateFromTokenizedString(ToAnsi(info->AsString()), dpMode0);
            EXPECT_EQ(inner->ParamByName(QStringLiteral("ApplicationName"))->AsString(), QString::fromUtf8(c.Name));
            EXPECT_EQ(inner->ParamByName(QStringLiteral("ApplicationVersion"))->AsString(), QString::fromUtf8(c.Version));
        }
        // The flags of the sign-on were for that one message.
        EXPECT_EQ(wire->MessageFlags(), TAMPInfo());
    }
}

TEST(RudeIOClientWire, ServerWideSupportInfoSetsTheDataProtocolAndIsRemovedBeforeOnClientLogin)
{
    // The server end announces 1 to every client that offers the wide protocol, as ours do; an
    // older server (a stand-in here) announces nothing or 0.
    struct TCase
    {
        int Info; // -1: absent
        TAMPProtocol Expected;
        bool Real;
    } cases[] = {{-1, dpMode0, false}, {0, dpMode0, false}, {1, dpMode1, true}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Info);
        std::unique_ptr<TRealServer> real;
        std::unique_ptr<TWireTestServer> older;
        std::uint16_t port = 0;
        if (c.Real) {
            real = std::make_unique<TRealServer>(0, [](TRealServer &S) {
                S.LoginParams = {{QStringLiteral("Role"), QStringLiteral("student")}};
            });
            port = real->Port();
        } else {
            TRudeParamList result;
            result.Add(QStringLiteral("Role"))->SetAsString(QStringLiteral("student"));
            if (c.Info >= 0)
                result.Add(QStringLiteral("~ServerWideSupportInfo"))->SetAsInteger(c.Info);
            const QByteArray form = result.AsTokenizedString(false);
            older = std::make_unique<TWireTestServer>();
            older->OnMessage = [form](TWireTestServer &S, TRudeMessageReader &R) { AnswerRequestsAndLogin(S, R, form); };
            port = older->Port();
        }
        auto wire = NativeWire(port);
        bool called = false;
        QStringList names;
        wire->OnClientLogin = [&](TObject *, bool Verified, TRudeParamList *Params) {
            called = true;
            EXPECT_TRUE(Verified);
            for (int i = 0; i < Params->Count(); ++i)
                names << Params->Items(i)->Name();
        };
        wire->SetActive(true);
        ASSERT_TRUE(PumpUntil([&] { return called; }));
        EXPECT_EQ(names, QStringList{QStringLiteral("Role")});
        EXPECT_EQ(wire->DataProtocol(), c.Expected);
    }
}

TEST(RudeIOClientWire, PushedMessagesReachTheirEventsOnTheUserInterfaceThread)
{
    TRealServer server;
    auto wire = NativeWire(server.Port());
    std::vector<std::pair<int, QString>> texts;
    QByteArray streamBytes;
    QString listValue;
    bool allOnMain = true;
    wire->OnCodedMessage = [&](TObject *, std::int32_t Id, const QString &Msg) {
        allOnMain &= IsMainThread();
        texts.emplace_back(Id, Msg);
    };
    wire->OnCodedStream = [&](TObject *, std::int32_t Id, TMemoryStream *MS) {
        allOnMain &= IsMainThread();
        EXPECT_EQ(Id, 7);
        streamBytes = QByteArray(static_cast<const char *>(MS->Memory()), int(MS->Size()));
    };
    wire->OnCodedParamList = [&](TObject *, std::int32_t Id, TRudeParamList *P) {
        allOnMain &= IsMainThread();
        EXPECT_EQ(Id, 8);
        listValue = P->ParamByName(QStringLiteral("A"))->AsString();
    };
    wire->SetActive(true);
    ASSERT_TRUE(PumpUntil([&] { return wire->Authenticated(); }));
    // The server program pushes from its own thread.
    TUserRecord *user = server.LastUser();
    server.Wire.SendCodedMessage(user, 5, QString());
    server.Wire.SendCodedMessage(user, 6, QStringLiteral("Žluťoučký kůň"));
    TMemoryStream bytes;
    bytes.Write("\x00\x01\x02", 3);
    server.Wire.SendCodedStream(user, 7, &bytes);
    server.Wire.SendCodedParamList(user, 8, ListOf(QStringLiteral("A"), QStringLiteral("b")).get());
    ASSERT_TRUE(PumpUntil([&] { return !listValue.isEmpty() && texts.size() == 2 && !streamBytes.isEmpty(); }));
    EXPECT_EQ(texts[0], std::make_pair(5, QString()));
    EXPECT_EQ(texts[1], std::make_pair(6, QStringLiteral("Žluťoučký kůň")));
    EXPECT_EQ(streamBytes, QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(listValue, QStringLiteral("b"));
    EXPECT_TRUE(allOnMain);
}

TEST(RudeIOClientWire, CodedMessagesStreamsAndListsReachTheServerProgram)
{
    std::mutex lock;
    QStringList heard;
    const auto note = [&](const QString &S) {
        std::lock_guard<std::mutex> g(lock);
        heard << S;
    };
    TRealServer server(0, [&](TRealServer &S) {
        S.Wire.OnCodedMessage = [&](TObject *, TUserRecord *, std::int32_t Id, const QString &Msg) {
            note(QStringLiteral("M:%1:%2").arg(Id).arg(Msg));
        };
        S.Wire.OnCodedStream = [&](TObject *, TUserRecord *, std::int32_t Id, TMemoryStream *MS) {
            const QByteArray bytes(static_cast<const char *>(MS->Memory()), qsizetype(MS->Size()));
            note(QStringLiteral("S:%1:%2").arg(Id).arg(QString::fromLatin1(bytes.toHex())));
        };
        S.Wire.OnCodedParamList = [&](TObject *, TUserRecord *, std::int32_t Id, TRudeParamList *P) {
            note(QStringLiteral("L:%1:%2").arg(Id).arg(P->FindParam(QStringLiteral("A")) ? P->ParamByName(QStringLiteral("A"))->AsString() : QString()));
        };
    });
    auto wire = NativeWire(server.Port());
    wire->SetActive(true);
    ASSERT_TRUE(PumpUntil([&] { return wire->Authenticated(); }));
    wire->SendCodedMessage(12, ToAnsi(u"Příliš žluťoučký"));
    TMemoryStream bytes;
    bytes.Write("\x00\xff\x01", 3);
    wire->SendCodedStream(13, &bytes);
    wire->SendCodedParamList(14, ListOf(QStringLiteral("A"), QStringLiteral("čaj")).get());
    // Requests of one connection are handled in order: once this one is answered, the three
    // before it were heard.
    EXPECT_EQ(wire->SendGetCodedParamList(1, ListOf(QStringLiteral("X"), QStringLiteral("y")).get())
                  ->ParamByName(QStringLiteral("X"))
                  ->AsString(),
              QStringLiteral("y"));
    std::lock_guard<std::mutex> g(lock);
    // The sign-on is a parameter list with id -1, heard like any other.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("L:-1:"), QStringLiteral("M:12:Příliš žluťoučký"),
                                  QStringLiteral("S:13:00ff01"), QStringLiteral("L:14:čaj")}));
}

TEST(RudeIOClientWire, SendingNeedsAConnectionAndSomethingToSend)
{
    TRudeIONativeClientWire wire;
    struct TCase
    {
        std::function<void()> Call;
        const char *Text;
    } cases[] = {
        {[&] { wire.SendCodedMessage(1, "x"); }, SRudeNotConnected},
        {[&] { wire.SendGetString("x", 1); }, SRudeNotConnected},
        {[&] { wire.SendStringGetReader("x", true, 1); }, SRudeNotConnected},
        {[&] { TRudeParamList p; wire.SendGetCodedParamList(1, &p); }, SRudeNotConnected},
    };
    for (const TCase &c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message, QString::fromUtf8(c.Text));
        }
    }
    TRealServer server;
    auto live = NativeWire(server.Port());
    live->SetActive(true);
    for (auto call : {std::function<void()>([&] { live->InternalSendString({}); }),
                      std::function<void()>([&] { live->SendGetString({}, 1); })}) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message, QStringLiteral("Nothing to Send!"));
        }
    }
}

TEST(RudeIOClientWire, ThePasswordStaysOutOfLogsAndOffAPlainConnection)
{
    TRealServer server;
    auto wire = NativeWire(server.Port());
    wire->SetPassword("Tajne-Heslo-42");
    // Refused without TLS unless allowed: nothing connects.
    wire->SetAllowPasswordWithoutTLS(false);
    EXPECT_THROW(wire->SetActive(true), Exception);
    EXPECT_FALSE(wire->Active());

    wire->SetAllowPasswordWithoutTLS(true);
    QByteArray logged;
    wire->OnWriteMessage = [&](TObject *, const QByteArray &Data) { logged += Data; };
    wire->SetActive(true);
    const auto heard = server.Wire.WaitHeard(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].Password, QByteArray("Tajne-Heslo-42"));
    EXPECT_EQ(server.LoginPassword(), QStringLiteral("Tajne-Heslo-42"));
    EXPECT_FALSE(logged.isEmpty());
    EXPECT_FALSE(logged.contains("Tajne-Heslo-42"));
    EXPECT_TRUE(logged.contains("novak"));
}

TEST(RudeIOClientWire, TheRegistryKeepsIdsAndNeverReusesThem)
{
    TRudeIONativeClientWire wire;
    TComponent a, b;
    EXPECT_EQ(wire.DataSetID(&a), 1);
    EXPECT_EQ(wire.DataSetID(&b), 2);
    EXPECT_EQ(wire.DataSetID(&a), 1);
    EXPECT_EQ(wire.GetDataSetCount(), 2);
    EXPECT_EQ(wire.GetDataSet(1), &b);
    wire.RemoveDataSet(&a);
    wire.RemoveDataSet(&a); // nothing the second time
    EXPECT_EQ(wire.GetDataSetCount(), 1);
    EXPECT_EQ(wire.DataSetID(&a), 3);
    EXPECT_EQ(wire.GetDataSet(0), &b);
}

TEST(RudeIOClientWire, SettingActiveToTheStateItHasDoesNothing)
{
    TRealServer server;
    auto wire = NativeWire(server.Port());
    wire->SetActive(false);
    EXPECT_FALSE(wire->Active());
    wire->SetActive(true);
    wire->SetActive(true);
    EXPECT_EQ(server.Wire.WaitHeard(2, 300).size(), 1u); // one sign-on only
    EXPECT_EQ(server.Connections.load(), 1);
    EXPECT_EQ(wire->Port(), server.Port());
    TRudeIONativeClientWire fresh;
    EXPECT_EQ(fresh.Port(), 9050);
}

TEST(RudeIOClientWire, AnEmptyFrameIsOpenedLikeAnyOther)
{
    struct TCase
    {
        TRudeCompression Compression;
        const char *Raises; // prefix of the error, or null
    } cases[] = {{acNoCompression, nullptr}, {acRudeZLib, "Decompression error: "}};
    for (const TCase &c : cases) {
        TRudeIOClientLeanWire wire;
        wire.SetCompression(c.Compression);
        int reads = 0, ends = 0;
        wire.OnReadMessage = [&](TObject *, TRudeMessageReader *R) {
            ++reads;
            EXPECT_EQ(R->Count(), 0);
        };
        wire.OnEndIncomingData = [&](TObject *) { ++ends; };
        QString error;
        try {
            wire.ReceiveString(QByteArray());
        } catch (const Exception &E) {
            error = E.Message;
        }
        if (c.Raises) {
            EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.Raises))) << error.toStdString();
            EXPECT_EQ(reads, 0);
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(reads, 1);
        }
        EXPECT_EQ(ends, 1); // also when opening failed
    }
}

TEST(RudeIOClientWire, WhileLoadingActivationOnlyClearsTheVerifiedFlag)
{
    TRealServer server;
    for (bool native : {false, true}) {
        std::unique_ptr<TRudeCustomMsgClientwire> wire;
        if (native)
            wire = NativeWire(server.Port());
        else
            wire = std::make_unique<TRudeIOClientLeanWire>();
        wire->SetPort(server.Port());
        wire->BeginLoading();
        wire->SetActive(true);
        EXPECT_FALSE(wire->Active());
        wire->EndLoading();
    }
    EXPECT_TRUE(server.Wire.WaitHeard(1, 300).empty());
    EXPECT_EQ(server.Connections.load(), 0);
}

TEST(RudeIOClientWire, CompressedAndEncryptedTrafficRoundTrips)
{
    auto cipher = [](TObject *, QByteArray &Data, bool) {
        for (char &ch : Data)
            ch = char(ch ^ 0x5A);
    };
    TRealServer server(0, [&](TRealServer &S) {
        S.Wire.Compression = acRudeZLib;
        S.Wire.Encryption = etUserDefined;
        S.Wire.OnEncryption = [&](TObject *, TUserRecord *, QByteArray &Data, bool Seal) { cipher(nullptr, Data, Seal); };
    });
    auto wire = NativeWire(server.Port());
    wire->SetCompression(acRudeZLib);
    wire->SetZlibCompressLevel(9);
    wire->SetEncryption(etUserDefined);
    wire->OnEncryption = cipher;
    std::atomic<std::int32_t> plain{0}, sealed{0};
    wire->OnBeginOutgoingData = [&](TObject *, std::int32_t Plain, std::int32_t Sealed) {
        plain = Plain;
        sealed = Sealed;
    };
    wire->SetActive(true);
    auto request = ListOf(QStringLiteral("Text"), QString(2000, QLatin1Char('a')));
    auto answer = wire->SendGetCodedParamList(3, request.get());
    EXPECT_EQ(answer->ParamByName(QStringLiteral("Text"))->AsString(), QString(2000, QLatin1Char('a')));
    EXPECT_GT(plain.load(), 2000);
    EXPECT_LT(sealed.load(), 200); // zlib at work, plus the four zero bytes
}
