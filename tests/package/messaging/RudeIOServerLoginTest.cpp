// Logging in to the server end: the real native client wire against the server wire over
// loopback, and a bare client for the bytes of the login result in both data protocols; Kerberos
// logins with tickets of a real KDC on loopback.
#include "ServerTestClient.h"
#include "fixtures/KdcFixture.h"
#include "package/messaging/RudeIOKerberos.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerWire.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "fixtures/EventPump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using namespace servertest;

// Holds a server wire that is set up for loopback but not started: a test first sets the options
// and handlers it needs, then calls SetActive(true). User list events are gathered in States under
// M, because they arrive from the server's threads while the test thread looks for them through
// Saw.
struct TLoginFixture : ::testing::Test
{
    TRudeIOSocketServerMessageWire Wire;
    std::mutex M;
    std::vector<TUserRecordState> States;

    void SetUp() override
    {
        Wire.RudeSocketServer()->SetAddress(QStringLiteral("127.0.0.1"));
        Wire.RudeSocketServer()->SetListenerPeriod(50);
        Wire.RudeSocketServer()->SetMinThreads(2);
        // Port 0 lets the system pick a free port, so a port already in use cannot fail the test.
        // Clients must take the real number from Wire.Port() after the start.
        Wire.SetPort(0);
        Wire.OnUserListChange = [this](TObject *, TUserRecord *, TUserRecordState Action) {
            std::lock_guard g(M);
            States.push_back(Action);
        };
    }
    // Stops the server while M and States still exist. Members are destroyed in reverse order, so
    // both would go before Wire, whose OnUserListChange handler uses them.
    void TearDown() override { Wire.SetActive(false); }
    // Looks through everything noted since States was last cleared and removes nothing. A test
    // that runs several cases on one server must clear States before each, or an earlier case's
    // event satisfies the wait.
    bool Saw(TUserRecordState S)
    {
        std::lock_guard g(M);
        return std::find(States.begin(), States.end(), S) != States.end();
    }
};

// None means that no login handler is installed at all; the other values say what an installed
// handler does.
enum class THandler { None, Accept, Refuse, Throw };

// Runs the five cases one after another against one running server, with a new native client for
// each. Every case checks both ends: the state the server notes and the result the client hears,
// if one is sent.
TEST_F(TLoginFixture, NativeClientLogsInOnlyWhenTheServerProgramSaysSo)
{
    struct TCase
    {
        const char *Name;
        THandler Handler;
        bool AllowAll;
        bool Verified;
        bool ResultSent; // a -29997 reaches the client
    } cases[] = {
        {"handler accepts", THandler::Accept, false, true, true},
        {"handler refuses", THandler::Refuse, false, false, true},
        {"handler throws", THandler::Throw, false, false, false},
        {"no handler", THandler::None, false, false, true},
        {"no handler, development server", THandler::None, true, true, true},
    };
    Wire.SetActive(true);
    ASSERT_TRUE(Wire.GetActive());
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        {
            // Without this, the tuLoginFail of "handler refuses" would still be there for "handler
            // throws", and the wait below would end before that login was decided.
            std::lock_guard g(M);
            States.clear();
        }
        Wire.AllowLoginWithoutHandler = c.AllowAll;
        // Set in the handler on a server thread and read here. The plain strings beside it are
        // read only after Saw has found the outcome of the login, which comes after the handler
        // has run.
        std::atomic<bool> sawCredentials{false};
        QString appName, appVersion;
        // Starts as true, so the check that it is false also fails if the handler never ran.
        bool wireInfoKept = true;
        // Removes the handler of the case before. The "no handler" cases need it gone, and its
        // captured references point to locals of a loop pass that has ended.
        Wire.OnClientLogin = nullptr;
        if (c.Handler != THandler::None)
            Wire.OnClientLogin = [&, h = c.Handler](TObject *, TRudeSocket *, TUserRecord *U, const QString &Name,
                                                    const QString &Password, bool &Verified, TRudeParamList *P) {
                // The client is given code page bytes and the handler gets QString, so the
                // accented letters also check that the name and password are decoded correctly on
                // the way.
                sawCredentials = Name == QStringLiteral("novák") && Password == QStringLiteral("tajné heslo");
                appName = U->AppName();
                appVersion = U->AppVersion();
                // By the time the handler runs, the server must have taken the client's own wire
                // information out of the user's parameter list.
                wireInfoKept = U->ParamList()->FindParam(QStringLiteral("~ClientWireInfo")) != nullptr;
                // Raised before Role is added and Verified is set, so the server is left with no
                // decision from the handler.
                if (h == THandler::Throw)
                    throw Exception(QStringLiteral("databáze nedostupná"));
                P->Add(QStringLiteral("Role"))->SetAsString(QStringLiteral("student"));
                Verified = h == THandler::Accept;
            };

        TRudeIONativeClientWire client;
        client.SetAddress(QStringLiteral("127.0.0.1"));
        client.SetPort(Wire.Port());
        client.SetUserName(ToAnsi(u"novák"));
        client.SetPassword(ToAnsi(u"tajné heslo"));
        client.SetAllowPasswordWithoutTLS(true);
        client.SetApplicationName(QStringLiteral("Rozvrh"));
        client.SetApplicationVersion(QStringLiteral("2.1"));
        // Empty means that no result has arrived, which is different from a result of false. The
        // "handler throws" case depends on the difference.
        std::optional<bool> heard;
        QString role;
        client.OnClientLogin = [&](TObject *, bool Verified, TRudeParamList *P) {
            heard = Verified;
            if (TRudeParamItem *r = P->FindParam(QStringLiteral("Role")))
                role = r->AsString();
        };
        client.SetActive(true);

        ASSERT_TRUE(PumpUntil([&] { return Saw(c.Verified ? tuLoginSuccess : tuLoginFail); }));
        if (c.ResultSent) {
            ASSERT_TRUE(PumpUntil([&] { return heard.has_value(); }));
            EXPECT_EQ(*heard, c.Verified);
        } else {
            // That nothing comes can only be shown by waiting a while, so the return value is
            // ignored here and the check follows on the next line.
            PumpUntil([&] { return heard.has_value(); }, 300);
            EXPECT_FALSE(heard.has_value());
        }
        // Without a handler these variables keep their starting values and say nothing about the
        // login.
        if (c.Handler != THandler::None) {
            EXPECT_TRUE(sawCredentials);
            EXPECT_EQ(appName, QStringLiteral("Rozvrh"));
            EXPECT_EQ(appVersion, QStringLiteral("2.1"));
            EXPECT_FALSE(wireInfoKept);
        }
        if (c.Verified) {
            // Role can only come from the accepting handler. The development server case verifies
            // the login with no handler, so there the string must stay empty.
            EXPECT_EQ(role, c.Handler == THandler::Accept ? QStringLiteral("student") : QString());
            EXPECT_EQ(client.DataProtocol(), dpMode1);
            TUserRecord *u = nullptr;
            // The record belongs to the server, so the list stays locked as long as u is used. The
            // lock ends with this block, before the client is stopped and the list has to become
            // empty.
            Wire.UserList()->LockList();
            // Unlocked however the block ends, an assertion that returns early included.
            const zptest::TScopeExit unlock([this] { Wire.UserList()->UnLockList(); });
            // With any other count u stays null, and the assertion below ends the test instead of
            // reading a wrong record.
            if (Wire.UserList()->Count() == 1)
                u = Wire.UserList()->GetUserRecord(0);
            ASSERT_TRUE(u);
            EXPECT_TRUE(u->LoggedIn());
            EXPECT_EQ(u->UserName(), QStringLiteral("novák"));
            EXPECT_TRUE(u->Password().isEmpty()); // not kept after the login
        } else {
            // A failed login loses its record and its connection.
            EXPECT_TRUE(PumpUntil([&] { return Wire.UserList()->Count() == 0; }));
        }
        client.SetActive(false);
        // The next case changes the handlers and expects exactly one record, so this client's
        // record has to be gone first.
        ASSERT_TRUE(PumpUntil([&] { return Wire.UserList()->Count() == 0; }));
    }
}

// Uses a bare client, because the native one always ended up in dpMode1 above and would not show
// what a client that makes no such offer is sent.
TEST_F(TLoginFixture, LoginResultAnnouncesTheWiderProtocolOnlyToClientsThatOfferIt)
{
    Wire.AllowLoginWithoutHandler = true;
    Wire.SetActive(true);
    ASSERT_TRUE(Wire.GetActive());
    for (bool offersMode1 : {false, true}) {
        SCOPED_TRACE(offersMode1);
        TAMPInfo info;
        info.Include(itAuthenticationInfo);
        if (offersMode1)
            info.Include(itAllowMode1);
        TRawClient raw(Wire.Port());
        raw.SendFrame(ZeroPrefixed(ClientMessageToString(ATCodedMessage, 1, 0, {-1, QByteArray()}, info, "novak", "x")));
        bool closed = false;
        const auto frames = SplitFrames(raw.ReadReply(1, closed));
        EXPECT_FALSE(closed);
        // ReadReply also gathers frames that closely follow the expected one, so a count of one
        // shows that nothing was sent after the login result.
        ASSERT_EQ(frames.size(), 1u);
        TRudeMessageReader r;
        r.StringSetup(frames[0]);
        EXPECT_EQ(r.Token(), ATClientLogin);
        EXPECT_TRUE(r.ReadBoolean(0));
        // Item 0 is the verdict and item 1 the parameter list. The list is read in dpMode0 in both
        // passes: the result that announces the wider protocol is not itself written in it.
        auto params = TRudeParamList::CreateFromTokenizedString(r.ReadString(1), dpMode0);
        TRudeParamItem *wide = params->FindParam(QStringLiteral("~ServerWideSupportInfo"));
        // Checks both directions: the parameter must be there when the client made the offer and
        // must be missing when it did not.
        ASSERT_EQ(wide != nullptr, offersMode1);
        if (wide) {
            EXPECT_EQ(wide->AsInteger(), 1);
        }
        raw.Close();
        ASSERT_TRUE(PumpUntil([&] { return Wire.UserList()->Count() == 0; }));
    }
}

// A connection may log in again: its new session replaces the earlier one, which the record
// owns and frees then, not only when the connection ends.
TEST(ServerLogin, RepeatedLoginFreesTheEarlierSession)
{
    // Counts its own destruction, which makes the moment visible when the server frees a session.
    struct TSession : TComponent
    {
        std::atomic<int> *Freed;
        explicit TSession(std::atomic<int> *F) : Freed(F) {}
        ~TSession() override { ++*Freed; }
    };
    TRudeIOSocketServerWire wire;
    TRudeIODataBasePlugin plugin;
    wire.SetDataBasePlugin(&plugin);
    wire.RudeSocketServer()->SetAddress(QStringLiteral("127.0.0.1"));
    wire.RudeSocketServer()->SetListenerPeriod(50);
    wire.RudeSocketServer()->SetMinThreads(2);
    wire.SetPort(0);
    // Declared after the wire and so destroyed before it. The sessions keep a pointer to freed,
    // which is why the test waits for all three to be gone before it ends.
    std::atomic<int> made{0}, freed{0};
    wire.OnClientLogin = [](TObject *, TRudeSocket *, TUserRecord *, const QString &, const QString &, bool &Verified,
                            TRudeParamList *) { Verified = true; };
    wire.OnAssignPersisentSession = [&](TObject *, TUserRecord *, TComponent *&Session, TRudeParamList *, bool &) {
        // Handed over through the reference; the test itself never deletes a session.
        Session = new TSession(&freed);
        ++made;
    };
    wire.SetActive(true);
    ASSERT_TRUE(wire.GetActive());

    TAMPInfo info;
    info.Include(itAuthenticationInfo);
    TRawClient raw(wire.Port());
    // All logins use the same connection. After login 1 the counts are made 1 and freed 0, after
    // login 2 they are 2 and 1, after login 3 they are 3 and 2. Closing the connection frees the
    // last one.
    for (int login = 1; login <= 3; ++login) {
        SCOPED_TRACE(login);
        raw.SendFrame(ZeroPrefixed(ClientMessageToString(ATCodedMessage, login, 0, {-1, QByteArray()}, info, "novak", "x")));
        bool closed = false;
        const auto frames = SplitFrames(raw.ReadReply(1, closed));
        ASSERT_FALSE(closed);
        ASSERT_EQ(frames.size(), 1u);
        TRudeMessageReader r;
        r.StringSetup(frames[0]);
        EXPECT_TRUE(r.ReadBoolean(0));
        EXPECT_EQ(made.load(), login);
        // Checked without waiting, so the earlier session must already be freed when the client
        // has read the login result.
        EXPECT_EQ(freed.load(), login - 1);
    }
    raw.Close();
    EXPECT_TRUE(PumpUntil([&] { return freed.load() == 3; })) << freed.load();
    wire.SetActive(false);
}

// ---------------------------------------------------------------- Kerberos

const QString LoginService = QStringLiteral("zephro/localhost");
// Also registered with the KDC, so that a real ticket for it can be had and then be turned down by
// a server set to LoginService.
const QString OtherService = QStringLiteral("other/localhost");

QString Target(const QString &Principal)
{
    return Principal + QStringLiteral("@") + QLatin1String(TKdcFixture::Realm);
}

// Adds one KDC, shared by all tests of the suite, to the login fixture. A failure while it is
// being set up is kept in SetupError and reported by the SetUp of each test, which also empties
// the ticket cache: a test has to call Kinit before a client can log in.
struct TKerberosLogin : TLoginFixture
{
    static void SetUpTestSuite()
    {
        Kdc = new TKdcFixture();
        // The chain stops at the first step that fails, so Error() still describes that step. If
        // the KDC itself did not start, nothing is added and SetUp reports it through Ok().
        if (Kdc->Ok() && !(Kdc->AddUser(QStringLiteral("alice"), QStringLiteral("alice-heslo")) &&
                           Kdc->AddUser(QStringLiteral("bob"), QStringLiteral("bob-heslo")) && Kdc->AddService(LoginService) &&
                           Kdc->AddService(OtherService)))
            SetupError = Kdc->Error();
    }
    static void TearDownTestSuite()
    {
        delete Kdc;
        Kdc = nullptr;
    }
    void SetUp() override
    {
        TLoginFixture::SetUp();
        ASSERT_TRUE(Kdc->Ok()) << Kdc->Error().toStdString();
        ASSERT_TRUE(SetupError.isEmpty()) << SetupError.toStdString();
        // Removes the ticket left by the test before, so that no test logs in as a user it did not
        // choose.
        Kdc->Kdestroy();
    }
    static TKdcFixture *Kdc;
    static QString SetupError;
};
TKdcFixture *TKerberosLogin::Kdc = nullptr;
QString TKerberosLogin::SetupError;

// A bare client speaking the Kerberos login with the package's initiator, one message at a time,
// so that the steps of several connections can be interleaved at will.
struct TRawKerberosClient
{
    explicit TRawKerberosClient(std::uint16_t Port) : Raw(Port) {}

    void SendStart(std::int32_t AnnouncedMaxToken)
    {
        TAMPInfo info;
        info.Include(itAuthenticationInfo).Include(itAuthenticationKerberos);
        // The name and password stay empty, since the ticket is to say who the user is.
        // AnnouncedMaxToken is the largest token this client says it can take.
        Raw.SendFrame(ZeroPrefixed(ClientMessageToString(ATCodedMessage, ++Signature, 0, {-1, QByteArray()}, info,
                                                         QByteArray(), QByteArray(), dpMode0, AnnouncedMaxToken)));
    }
    void SendToken(const QByteArray &Token)
    {
        Raw.SendFrame(
            ZeroPrefixed(ClientMessageToString(ATKerberosExchange, ++Signature, 0, {Token}, TAMPInfo(), {}, {})));
    }
    // The first token of a context towards Principal, with the ticket now in the cache.
    QByteArray FirstToken(const QString &Principal)
    {
        QByteArray out;
        // Kept for ReadVerdict, whose later step of the same context has to name the same target.
        KrbTarget = Target(Principal);
        if (!Krb.Init() || !Krb.Step(QByteArray(), KrbTarget, out))
            ADD_FAILURE() << Krb.Error().toStdString();
        return out;
    }
    // The next message of the server; empty when none came in time.
    QByteArray ReadMessage()
    {
        // Takes exactly one message and leaves later ones in the socket, so a test can read the
        // answers step by step. The four bytes before it give its length, lowest byte first: 2C 01
        // 00 00 is 44 + 256 = 300 bytes.
        const QByteArray head = Raw.Read(4);
        if (head.size() != 4)
            return {};
        std::uint32_t n = 0;
        // The cast to uchar matters for bytes from 0x80 up, which as signed char would spread
        // their sign over the higher bits.
        for (int i = 0; i < 4; ++i)
            n |= std::uint32_t(uchar(head[i])) << (8 * i);
        return Raw.Read(int(n));
    }
    // Gives the token size the server settled on, or nothing if another message came, which then
    // compares unequal to any expected size.
    std::optional<std::int32_t> ReadKerberosInit()
    {
        TRudeMessageReader r;
        r.StringSetup(ReadMessage());
        if (r.Token() != ATKerberosInit)
            return std::nullopt;
        return r.ReadInteger(0);
    }
    // The server's answer to a token: its own token, which must complete ours, then the login
    // result. Who is the "Who" parameter the login handler put in.
    bool ReadVerdict(QString *Who = nullptr)
    {
        TRudeMessageReader r;
        r.StringSetup(ReadMessage());
        // The server's token comes only when it has accepted ours. After a failed handshake the
        // login result arrives at once, so this step is optional.
        if (r.Token() == ATKerberosExchange) {
            QByteArray out;
            EXPECT_TRUE(Krb.Step(r.ReadString(0), KrbTarget, out)) << Krb.Error().toStdString();
            EXPECT_TRUE(Krb.Complete());
            r.StringSetup(ReadMessage());
        }
        EXPECT_EQ(r.Token(), ATClientLogin);
        // EXPECT_EQ does not leave the function, so this return keeps the items of some other
        // message from being read as a verdict.
        if (r.Token() != ATClientLogin)
            return false;
        if (Who) {
            auto params = TRudeParamList::CreateFromTokenizedString(r.ReadString(1), dpMode0);
            if (TRudeParamItem *p = params->FindParam(QStringLiteral("Who")))
                *Who = p->AsString();
        }
        return r.ReadBoolean(0);
    }

    TRawClient Raw;
    // Each client has its own context, so two handshakes can be under way at once without mixing
    // their state.
    TRudeKerberosContext Krb;
    QString KrbTarget;
    // Raised before each message, so the first one carries 1.
    std::int32_t Signature = 0;
};

// Accepts only names of the test realm, despite its own name, and returns the name to the client
// as "Who", so that a test can see whose ticket the server recognised.
void AcceptEveryPrincipal(TRudeIOSocketServerMessageWire &W)
{
    W.OnClientLogin = [](TObject *, TRudeSocket *, TUserRecord *, const QString &Name, const QString &, bool &Verified,
                         TRudeParamList *P) {
        P->Add(QStringLiteral("Who"))->SetAsString(Name);
        Verified = Name.endsWith(QStringLiteral("@ZEPHRO.TEST"));
    };
}

// A valid ticket only proves who the user is; the login still depends on the handler. The same
// ticket is therefore used twice, accepted first and refused second.
TEST_F(TKerberosLogin, NativeClientLogsInWithItsTicketAndTheHandlerDecidesOnThePrincipal)
{
    ASSERT_TRUE(Kdc->Kinit(QStringLiteral("alice"))) << Kdc->Error().toStdString();
    Wire.SetActive(true);
    ASSERT_TRUE(Wire.GetActive());
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "handler accepts" : "handler refuses");
        {
            std::lock_guard g(M);
            States.clear();
        }
        std::mutex seenLock;
        QString seenName, seenPassword;
        // Starts as the other mode, so finding lmKerberos later shows that the handler set it.
        TUserLoginMode seenMode = lmCredentials;
        Wire.OnClientLogin = [&](TObject *, TRudeSocket *, TUserRecord *U, const QString &Name,
                                 const QString &Password, bool &Verified, TRudeParamList *) {
            // The handler runs on a server thread, and QString must not be written and read at the
            // same time, so both sides take seenLock.
            std::lock_guard g(seenLock);
            seenName = Name;
            seenPassword = Password;
            seenMode = U->LoginMode();
            Verified = accept;
        };
        TRudeIONativeClientWire client;
        client.SetAddress(QStringLiteral("127.0.0.1"));
        client.SetPort(Wire.Port());
        client.SetLoginMode(lmKerberos);
        client.SetKerberosTargetServiceName(Target(LoginService));
        client.SetApplicationName(QStringLiteral("Rozvrh"));
        std::optional<bool> heard;
        client.OnClientLogin = [&](TObject *, bool Verified, TRudeParamList *) { heard = Verified; };
        client.SetActive(true);

        ASSERT_TRUE(PumpUntil([&] { return heard.has_value(); }));
        EXPECT_EQ(*heard, accept);
        EXPECT_EQ(client.Authenticated(), accept);
        {
            std::lock_guard g(seenLock);
            EXPECT_EQ(seenName, QStringLiteral("alice@ZEPHRO.TEST"));
            EXPECT_TRUE(seenPassword.isEmpty());
            EXPECT_EQ(seenMode, lmKerberos);
        }
        if (accept) {
            // The server marks the user logged in after the answer has left.
            ASSERT_TRUE(PumpUntil([&] { return Saw(tuLoginSuccess); }));
            Wire.UserList()->LockList();
            const zptest::TScopeExit unlock([this] { Wire.UserList()->UnLockList(); });
            TUserRecord *u = Wire.UserList()->Count() == 1 ? Wire.UserList()->GetUserRecord(0) : nullptr;
            ASSERT_TRUE(u);
            EXPECT_TRUE(u->LoggedIn());
            EXPECT_EQ(u->UserName(), QStringLiteral("alice@ZEPHRO.TEST"));
            EXPECT_EQ(u->AppName(), QStringLiteral("Rozvrh"));
            // A connection has a smaller packet limit until its login succeeds; here the larger
            // one must be in force.
            EXPECT_EQ(u->TheClient()->PacketLimit(), RudeLoggedInPacketLimit);
        } else {
            EXPECT_TRUE(PumpUntil([&] { return Saw(tuLoginFail); })); // also noted after the answer
            EXPECT_TRUE(PumpUntil([&] { return Wire.UserList()->Count() == 0; }));
        }
        client.SetActive(false);
        ASSERT_TRUE(PumpUntil([&] { return Wire.UserList()->Count() == 0; }));
    }
}

// The state of a handshake must belong to its connection. If the server kept it in one place, the
// start of b would spoil that of a, or the two names would be swapped.
TEST_F(TKerberosLogin, InterleavedHandshakesOfTwoConnectionsBothSucceed)
{
    AcceptEveryPrincipal(Wire);
    Wire.SetActive(true);
    ASSERT_TRUE(Wire.GetActive());
    for (bool tokensTogether : {false, true}) {
        SCOPED_TRACE(tokensTogether ? "both tokens sent before any answer" : "second token after the first login");
        // Each client's first token is made under its own user's ticket.
        TRawKerberosClient a(Wire.Port()), b(Wire.Port());
        // The cache holds one user's ticket at a time and FirstToken uses the one there now, so
        // each token is made straight after its own Kinit, before bob replaces alice.
        ASSERT_TRUE(Kdc->Kinit(QStringLiteral("alice")));
        const QByteArray tokenA = a.FirstToken(LoginService);
        ASSERT_TRUE(Kdc->Kinit(QStringLiteral("bob")));
        const QByteArray tokenB = b.FirstToken(LoginService);

        // Both handshakes are under way before either sends its token.
        a.SendStart(48000);
        b.SendStart(48000);
        EXPECT_EQ(a.ReadKerberosInit(), 48000);
        EXPECT_EQ(b.ReadKerberosInit(), 48000);
        QString whoA, whoB;
        a.SendToken(tokenA);
        // In the first pass a is logged in before b sends its token. In the second both tokens are
        // on their way before any answer is read, so the server may work on them at the same time.
        if (!tokensTogether) {
            EXPECT_TRUE(a.ReadVerdict(&whoA));
        }
        b.SendToken(tokenB);
        if (tokensTogether) {
            EXPECT_TRUE(a.ReadVerdict(&whoA));
        }
        EXPECT_TRUE(b.ReadVerdict(&whoB));
        EXPECT_EQ(whoA, QStringLiteral("alice@ZEPHRO.TEST"));
        EXPECT_EQ(whoB, QStringLiteral("bob@ZEPHRO.TEST"));
        // The wait of 100 given to a has passed for b as well, so b needs no wait of its own.
        EXPECT_FALSE(a.Raw.ClosedByServer(100));
        EXPECT_FALSE(b.Raw.ClosedByServer(0));
        a.Raw.Close();
        b.Raw.Close();
        ASSERT_TRUE(PumpUntil([&] { return Wire.UserList()->Count() == 0; }));
    }
}

// Starts a separate server for each case, because the keytab and service settings differ. Whatever
// the fault, the client must get one failed login result and then lose the connection, without the
// login handler being asked.
TEST_F(TKerberosLogin, FailedHandshakesGetAFailedResultAndLoseTheConnection)
{
    enum TFault { BadToken, TokenWithoutLogin, NoTokenSizeAnnounced, NoKeytab, TicketForAnotherService };
    struct TCase
    {
        const char *Name;
        TFault Fault;
        bool HandshakeStarts; // a -29899 comes first
    } cases[] = {
        {"bad token", BadToken, true},
        {"token without a login", TokenWithoutLogin, false},
        {"client announces no token size", NoTokenSizeAnnounced, false},
        {"no keytab", NoKeytab, false},
        {"ticket for a service the server is not", TicketForAnotherService, true},
    };
    ASSERT_TRUE(Kdc->Kinit(QStringLiteral("alice")));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TRudeIOSocketServerMessageWire wire;
        wire.RudeSocketServer()->SetAddress(QStringLiteral("127.0.0.1"));
        wire.RudeSocketServer()->SetListenerPeriod(50);
        wire.SetPort(0);
        // Points to a file that does not exist, so the server has no key to accept tickets with
        // and must fail before it answers the start of the handshake.
        if (c.Fault == NoKeytab)
            wire.KerberosKeytab = QByteArray("FILE:") + Kdc->Folder().toLocal8Bit() + "/missing.keytab";
        wire.KerberosServicePrincipal = Target(LoginService);
        std::atomic<int> loginCalls{0}, failedCalls{0};
        wire.OnClientLogin = [&](TObject *, TRudeSocket *, TUserRecord *, const QString &, const QString &,
                                 bool &Verified, TRudeParamList *) {
            ++loginCalls;
            // This handler would let anyone in, so a refusal can only come from the handshake
            // itself.
            Verified = true;
        };
        wire.OnClientLoginFailed = [&](TObject *, TRudeSocket *, TUserRecord *, TRudeParamList *) { ++failedCalls; };
        wire.SetActive(true);
        ASSERT_TRUE(wire.GetActive());

        TRawKerberosClient client(wire.Port());
        if (c.Fault != TokenWithoutLogin)
            client.SendStart(c.Fault == NoTokenSizeAnnounced ? 0 : 48000);
        // Taken out of the stream here, so that the reply read below holds only the final result.
        if (c.HandshakeStarts) {
            ASSERT_EQ(client.ReadKerberosInit(), 48000);
        }
        if (c.Fault == BadToken || c.Fault == TokenWithoutLogin)
            client.SendToken(QByteArray("to není lístek, jen text"));
        else if (c.Fault == TicketForAnotherService)
            client.SendToken(client.FirstToken(OtherService));

        bool closed = false;
        const auto frames = SplitFrames(client.Raw.ReadReply(1, closed));
        EXPECT_TRUE(closed);
        // Exactly one frame also means that no server token was sent before the failure.
        ASSERT_EQ(frames.size(), 1u);
        TRudeMessageReader r;
        r.StringSetup(frames[0]);
        EXPECT_EQ(r.Token(), ATClientLogin);
        EXPECT_FALSE(r.ReadBoolean(0));
        EXPECT_EQ(loginCalls.load(), 0);
        EXPECT_EQ(failedCalls.load(), 1);
        EXPECT_TRUE(WaitUntil([&] { return wire.UserList()->Count() == 0; }));
        wire.SetActive(false);
    }
}

// Asks the acceptor credentials directly, without a server. The realm may be left out of the
// setting but must match if given, and the host may follow "/" or "@". A service name with no
// host, such as "zephro", does not match.
TEST_F(TKerberosLogin, TheServicePrincipalSettingNamesWhichTicketsLogIn)
{
    const QString ticketFor = QStringLiteral("zephro/localhost@ZEPHRO.TEST");
    struct TCase
    {
        const char *Setting;
        bool Accepted;
    } cases[] = {
        {"", true},
        {"zephro/localhost@ZEPHRO.TEST", true},
        {"zephro/localhost", true},
        {"zephro@localhost", true},
        {"zephro/localhost@JINAM.TEST", false},
        {"other/localhost@ZEPHRO.TEST", false},
        {"zephro/otherhost", false},
        {"zephro@otherhost", false},
        {"zephro", false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Setting);
        TRudeKerberosAcceptorCredentials credentials;
        // Must succeed for the settings that do not match too: the mismatch shows only when a
        // ticket's service is compared.
        ASSERT_TRUE(credentials.Acquire(QByteArray(), QString::fromUtf8(c.Setting))) << credentials.Error().toStdString();
        EXPECT_EQ(credentials.IsAcceptedService(ticketFor), c.Accepted);
    }
}

// A frame of exactly Size bytes (the four zero bytes included) that is no login.
QByteArray PlainFrameOf(int Size)
{
    // The length of a message with an empty text gives the fixed overhead, and the text is then
    // filled up to the wanted size. For 13024 the message has to be 13020 bytes, with the four
    // zero bytes added last. Size must be at least the overhead plus 4.
    const QByteArray empty = ClientMessageToString(ATCodedMessage, 9, 0, {5, QByteArray()}, TAMPInfo(), {}, {});
    const QByteArray msg = ClientMessageToString(ATCodedMessage, 9, 0, {5, QByteArray(Size - 4 - empty.size(), 'x')},
                                                 TAMPInfo(), {}, {});
    // Fails if the overhead changes with the length of the text, as the exact limit tested with
    // these frames would then be missed.
    EXPECT_EQ(msg.size() + 4, Size);
    return ZeroPrefixed(msg);
}

// The smaller token size wins: the client announces 48000, the server allows 12000, and the answer
// is 12000. Frames before the login may be 1024 bytes larger than that, so 13024 still passes and
// 13025 ends the connection.
TEST_F(TKerberosLogin, ThePackageLimitCapsTheTokenAndTheFramesBeforeLogin)
{
    AcceptEveryPrincipal(Wire);
    Wire.KerberosPackageMaxToken = 12000;
    Wire.SetActive(true);
    ASSERT_TRUE(Wire.GetActive());
    ASSERT_TRUE(Kdc->Kinit(QStringLiteral("alice")));
    for (int frame : {13024, 13025}) {
        SCOPED_TRACE(frame);
        TRawKerberosClient client(Wire.Port());
        client.SendStart(48000);
        EXPECT_EQ(client.ReadKerberosInit(), 12000);
        EXPECT_EQ(Wire.KerberosMaxToken(), 12000);
        client.Raw.SendFrame(PlainFrameOf(frame));
        if (frame > 12000 + 1024) {
            EXPECT_TRUE(client.Raw.ClosedByServer());
        } else {
            // Dropped unheard, and the handshake goes on.
            client.SendToken(client.FirstToken(LoginService));
            QString who;
            EXPECT_TRUE(client.ReadVerdict(&who));
            EXPECT_EQ(who, QStringLiteral("alice@ZEPHRO.TEST"));
        }
        client.Raw.Close();
        ASSERT_TRUE(PumpUntil([&] { return Wire.UserList()->Count() == 0; }));
    }
}

} // namespace
