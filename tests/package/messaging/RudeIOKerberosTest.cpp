// Kerberos sign-on against a real MIT KDC on loopback: the server end accepts the client's
// tokens with GSSAPI and the keytab of its service principal. A hand-written acceptor stands in
// where a real server never would: a verdict without the exchange, a request held through the
// handshake and answered after it.
#include "fixtures/EventPump.h"
#include "fixtures/KdcFixture.h"
#include "fixtures/RealServerFixture.h"
#include "WireTestServer.h"
#include "package/messaging/RudeIOClientLeanWire.h"
#include "package/messaging/RudeIOKerberos.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "platform/Messages.h"

#include <gssapi/gssapi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

const QString Service = QStringLiteral("zephro/localhost");

class KerberosSignOn : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Kdc = new TKdcFixture();
        if (Kdc->Ok() && !(Kdc->AddUser(QStringLiteral("anna"), QStringLiteral("anna-heslo")) && Kdc->AddService(Service)))
            SetupError = Kdc->Error();
    }
    static void TearDownTestSuite()
    {
        delete Kdc;
        Kdc = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(Kdc->Ok()) << Kdc->Error().toStdString();
        ASSERT_TRUE(SetupError.isEmpty()) << SetupError.toStdString();
        Kdc->Kdestroy();
    }
    static TKdcFixture *Kdc;
    static QString SetupError;
};
TKdcFixture *KerberosSignOn::Kdc = nullptr;
QString KerberosSignOn::SetupError;

// A server that is not the server end: the exchange with GSSAPI accepting from the service
// keytab, driven the way each test needs.
struct TAcceptor
{
    gss_ctx_id_t Context = GSS_C_NO_CONTEXT;
    std::atomic<int> ClientTokens{0};
    std::atomic<int> AnnouncedMaxToken{-1};
    bool VerdictWithoutExchange = false; // a server that claims success without proving itself
    // The exchange starts only once the client has a request waiting, and that request is
    // answered after the verdict: the client's token must leave while the request holds the wire.
    bool StartWithARequestWaiting = false;
    std::int32_t WaitingRequest = 0;
    std::int32_t PendingMax = 0;

    ~TAcceptor()
    {
        OM_uint32 minor = 0;
        if (Context != GSS_C_NO_CONTEXT)
            gss_delete_sec_context(&minor, &Context, GSS_C_NO_BUFFER);
    }

    void Handle(TWireTestServer &S, TRudeMessageReader &R)
    {
        const bool signOn = (R.Token() == ATCodedMessage || R.Token() == ATCodedParams) && R.ReadInteger(0) == -1;
        if (signOn) {
            const std::int32_t max = R.Flags.Contains(itAuthenticationKerberos) ? R.ReadInteger(R.Count() - 3) : 0;
            AnnouncedMaxToken = max;
            if (max <= 0) {
                S.Send(ATClientLogin, 0, {false, QByteArray()});
                return;
            }
            if (VerdictWithoutExchange) {
                S.Send(ATClientLogin, 0, {true, QByteArray()});
                return;
            }
            if (StartWithARequestWaiting)
                PendingMax = max;
            else
                S.Send(ATKerberosInit, 0, {std::min<std::int32_t>(max, 12000)});
            return;
        }
        if (R.Token() == ATSendGetCodedParams && StartWithARequestWaiting) {
            WaitingRequest = R.Signature;
            S.Send(ATKerberosInit, 0, {std::min<std::int32_t>(PendingMax, 12000)});
            return;
        }
        if (R.Token() != ATKerberosExchange)
            return;
        ++ClientTokens;
        const QByteArray token = R.ReadString(0);
        gss_buffer_desc in = {std::size_t(token.size()), const_cast<char *>(token.constData())};
        gss_buffer_desc out = GSS_C_EMPTY_BUFFER;
        gss_name_t source = GSS_C_NO_NAME;
        OM_uint32 minor = 0;
        const OM_uint32 major = gss_accept_sec_context(&minor, &Context, GSS_C_NO_CREDENTIAL, &in,
                                                       GSS_C_NO_CHANNEL_BINDINGS, &source, nullptr, &out,
                                                       nullptr, nullptr, nullptr);
        if (out.length > 0)
            S.Send(ATKerberosExchange, 0, {QByteArray(static_cast<const char *>(out.value), int(out.length))});
        gss_release_buffer(&minor, &out);
        if (GSS_ERROR(major)) {
            S.Send(ATClientLogin, 0, {false, QByteArray()});
        } else if (major == GSS_S_COMPLETE) {
            S.Send(ATClientLogin, 0, {true, QByteArray()});
            if (WaitingRequest != 0)
                S.Send(ATSendGetCodedParams, WaitingRequest, {QByteArray()});
        }
        if (source != GSS_C_NO_NAME)
            gss_release_name(&minor, &source);
    }
};

} // namespace

TEST_F(KerberosSignOn, WithATicketBothWiresSignOnMutuallyAndSendNoPassword)
{
    ASSERT_TRUE(Kdc->Kinit(QStringLiteral("anna"))) << Kdc->Error().toStdString();
    for (bool native : {false, true}) {
        SCOPED_TRACE(native ? "native wire" : "lean wire");
        realserver::TRealServer server(0, [](realserver::TRealServer &S) { S.Wire.HearOnArrival(); });
        std::unique_ptr<TRudeCustomMsgClientwire> wire;
        std::atomic<int> loginEvents{0};
        if (native) {
            auto n = std::make_unique<TRudeIONativeClientWire>();
            n->OnClientLogin = [&](TObject *, bool Verified, TRudeParamList *) { loginEvents += Verified ? 1 : 100; };
            wire = std::move(n);
        } else {
            wire = std::make_unique<TRudeIOClientLeanWire>();
        }
        wire->SetAddress(QStringLiteral("127.0.0.1"));
        wire->SetPort(server.Port());
        wire->SetLoginMode(lmKerberos);
        wire->SetKerberosTargetServiceName(Service + QStringLiteral("@ZEPHRO.TEST"));
        wire->SetUserName("anna");
        wire->SetPassword("never-sent"); // no TLS, yet allowed: in Kerberos mode it stays here
        wire->SetActive(true);
        ASSERT_TRUE(wire->Active());
        ASSERT_TRUE(PumpUntil([&] { return wire->Authenticated(); }));
        EXPECT_EQ(server.LoginName(), QStringLiteral("anna@ZEPHRO.TEST"));
        EXPECT_EQ(server.Wire.CountOf(ATKerberosExchange), 1); // the server's answer completes the client
        const auto heard = server.Wire.WaitHeard(1);
        ASSERT_FALSE(heard.empty());
        TRudeMessageReader signOn;
        signOn.StringSetup(heard[0].Raw);
        ASSERT_TRUE(signOn.Flags.Contains(itAuthenticationKerberos));
        EXPECT_EQ(signOn.ReadInteger(signOn.Count() - 3), std::int32_t(RudeKerberosMaxToken));
        EXPECT_TRUE(signOn.Password().isEmpty());
        if (native) {
            EXPECT_TRUE(PumpUntil([&] { return loginEvents.load() == 1; }));
        }
        wire->SetActive(false);
    }
}

// The server's first answer may reach the reader thread while the sign-on is still leaving the
// user-interface thread with its sign-on flags set on the wire (a loaded machine): the token sent
// back then belongs to that sign-on and must not be flagged as a new one, or the server starts
// the exchange over. Here the flags stay set for the whole connection.
TEST_F(KerberosSignOn, TheExchangeIsNeverFlaggedAsANewSignOn)
{
    ASSERT_TRUE(Kdc->Kinit(QStringLiteral("anna"))) << Kdc->Error().toStdString();
    realserver::TRealServer server(0, [](realserver::TRealServer &S) { S.Wire.HearOnArrival(); });
    TRudeIONativeClientWire wire;
    wire.SetAddress(QStringLiteral("127.0.0.1"));
    wire.SetPort(server.Port());
    wire.SetLoginMode(lmKerberos);
    wire.SetKerberosTargetServiceName(Service + QStringLiteral("@ZEPHRO.TEST"));
    wire.SetUserName("anna");
    TAMPInfo flags = wire.MessageFlags();
    flags.Include(itAuthenticationInfo);
    wire.SetMessageFlags(flags);
    wire.SetActive(true);
    ASSERT_TRUE(wire.Active());
    EXPECT_TRUE(PumpUntil([&] { return wire.Authenticated(); }));
    EXPECT_EQ(server.Wire.CountOf(ATKerberosExchange), 1);
    wire.SetActive(false);
}

TEST_F(KerberosSignOn, FailuresLeaveTheWireUnverified)
{
    // The server end takes the first two; the last needs a server that lies.
    enum TFault { NoTicket, UnknownService, ServerSkipsTheExchange };
    struct TCase
    {
        TFault Fault;
        const char *Name;
        int MaxToken;
    } cases[] = {
        {NoTicket, "no ticket: max token 0", 0},
        {UnknownService, "service unknown to the KDC", int(RudeKerberosMaxToken)},
        {ServerSkipsTheExchange, "server claims success without mutual proof", int(RudeKerberosMaxToken)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Kdc->Kdestroy();
        if (c.Fault != NoTicket) {
            ASSERT_TRUE(Kdc->Kinit(QStringLiteral("anna"))) << Kdc->Error().toStdString();
        }
        std::unique_ptr<realserver::TRealServer> real;
        std::unique_ptr<TWireTestServer> liar;
        TAcceptor acceptor;
        if (c.Fault == ServerSkipsTheExchange) {
            acceptor.VerdictWithoutExchange = true;
            liar = std::make_unique<TWireTestServer>();
            liar->OnMessage = [&](TWireTestServer &S, TRudeMessageReader &R) { acceptor.Handle(S, R); };
        } else {
            real = std::make_unique<realserver::TRealServer>(0, [](realserver::TRealServer &S) { S.Wire.HearOnArrival(); });
        }
        TRudeIONativeClientWire wire;
        wire.SetAddress(QStringLiteral("127.0.0.1"));
        wire.SetPort(real ? real->Port() : liar->Port());
        wire.SetLoginMode(lmKerberos);
        wire.SetKerberosTargetServiceName(c.Fault == UnknownService ? QStringLiteral("nobody/localhost@ZEPHRO.TEST")
                                                                    : Service + QStringLiteral("@ZEPHRO.TEST"));
        std::atomic<int> verdicts{0};
        std::atomic<bool> verified{true};
        wire.OnClientLogin = [&](TObject *, bool Verified, TRudeParamList *) {
            verified = Verified;
            ++verdicts;
        };
        wire.SetActive(true);
        ASSERT_TRUE(PumpUntil([&] { return verdicts.load() >= 1; }));
        EXPECT_FALSE(verified.load());
        EXPECT_FALSE(wire.Authenticated());
        if (real) {
            const auto heard = real->Wire.WaitHeard(1);
            ASSERT_FALSE(heard.empty());
            TRudeMessageReader signOn;
            signOn.StringSetup(heard[0].Raw);
            EXPECT_EQ(signOn.ReadInteger(signOn.Count() - 3), c.MaxToken);
            EXPECT_EQ(real->Wire.CountOf(ATKerberosExchange), 0);
            EXPECT_TRUE(real->LoginName().isEmpty()); // the server program was never asked
        } else {
            EXPECT_EQ(acceptor.AnnouncedMaxToken.load(), c.MaxToken);
            EXPECT_EQ(acceptor.ClientTokens.load(), 0);
        }
    }
}

TEST_F(KerberosSignOn, ACredentialsWireNeverAnnouncesAMaximumToken)
{
    ASSERT_TRUE(Kdc->Kinit(QStringLiteral("anna")));
    realserver::TRealServer server;
    TRudeIOClientLeanWire wire;
    wire.SetAddress(QStringLiteral("127.0.0.1"));
    wire.SetPort(server.Port());
    wire.SetUserName("anna");
    wire.SetActive(true);
    const auto heard = server.Wire.WaitHeard(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].Flags.Contains(itAuthenticationKerberos));
    EXPECT_EQ(heard[0].Count, 4); // id, text, user, password: no token size
    EXPECT_EQ(server.LoginName(), QStringLiteral("anna"));
}

// The server end hears nothing but the login before it succeeds; this server holds the request
// through the handshake and answers it after the verdict.
TEST_F(KerberosSignOn, TheExchangeGoesOnWhileARequestWaits)
{
    ASSERT_TRUE(Kdc->Kinit(QStringLiteral("anna")));
    TWireTestServer server;
    TAcceptor acceptor;
    acceptor.StartWithARequestWaiting = true;
    server.OnMessage = [&](TWireTestServer &S, TRudeMessageReader &R) { acceptor.Handle(S, R); };
    TRudeIONativeClientWire wire;
    wire.SetAddress(QStringLiteral("127.0.0.1"));
    wire.SetPort(server.Port());
    wire.SetLoginMode(lmKerberos);
    wire.SetKerberosTargetServiceName(Service + QStringLiteral("@ZEPHRO.TEST"));
    wire.SetActive(true);
    ASSERT_EQ(server.WaitMessages(1).size(), 1u);
    // Time stands still on this clock: the request's time-out cannot end its wait, only the
    // answer that follows the exchange can.
    TManualClock clock;
    TClockGuard clockGuard(clock);
    const std::uint64_t start = GetTickCount64();
    auto call = std::async(std::launch::async, [&] {
        return wire.SendGetString(wire.MessageToString(ATSendGetCodedParams, 0, {1, QByteArray()}), 30);
    });
    const zptest::TScopeExit release([&] { clock.Advance(100000000); });
    ASSERT_EQ(call.wait_for(std::chrono::milliseconds(zptest::WaitCeilingMs)), std::future_status::ready);
    const QByteArray reply = call.get();
    EXPECT_EQ(GetTickCount64(), start) << "ended by its time-out";
    EXPECT_FALSE(reply.isEmpty());
    EXPECT_TRUE(wire.Authenticated());
    EXPECT_EQ(acceptor.ClientTokens.load(), 1);
}

TEST_F(KerberosSignOn, AContextOfAnEarlierConnectionDoesNotCountForTheNext)
{
    ASSERT_TRUE(Kdc->Kinit(QStringLiteral("anna")));
    // First the server end, then one that claims success without the exchange.
    realserver::TRealServer honest;
    TRudeIOClientLeanWire wire;
    wire.SetAddress(QStringLiteral("127.0.0.1"));
    wire.SetPort(honest.Port());
    wire.SetLoginMode(lmKerberos);
    wire.SetKerberosTargetServiceName(Service + QStringLiteral("@ZEPHRO.TEST"));
    wire.SetActive(true);
    ASSERT_TRUE(PumpUntil([&] { return wire.Authenticated(); }));
    wire.SetActive(false);

    TWireTestServer liar;
    TAcceptor claims;
    claims.VerdictWithoutExchange = true;
    std::atomic<bool> answered{false};
    liar.OnMessage = [&](TWireTestServer &S, TRudeMessageReader &R) {
        claims.Handle(S, R);
        answered = true;
    };
    // The reader has dealt with the verdict once the frame that carried it is done.
    std::atomic<bool> verdictRead{false}, verdictDone{false};
    wire.OnReadMessage = [&](TObject *, TRudeMessageReader *R) {
        if (R->Token() == ATClientLogin)
            verdictRead = true;
    };
    wire.OnEndIncomingData = [&](TObject *) {
        if (verdictRead)
            verdictDone = true;
    };
    wire.SetPort(liar.Port());
    wire.SetActive(true);
    ASSERT_TRUE(PumpUntil([&] { return answered.load(); }));
    ASSERT_TRUE(PumpUntil([&] { return verdictDone.load(); }));
    EXPECT_TRUE(wire.Active());
    EXPECT_FALSE(wire.Authenticated());
}
