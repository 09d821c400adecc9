// Logging in to the server end: the real native client wire against the server wire over
// loopback, and a bare client for the bytes of the login result in both data protocols.
#include "ServerTestClient.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerWire.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using namespace servertest;

template <typename F>
bool PumpUntil(F Done, int Ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        DispatchPostedMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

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
        Wire.SetPort(0);
        Wire.OnUserListChange = [this](TObject *, TUserRecord *, TUserRecordState Action) {
            std::lock_guard g(M);
            States.push_back(Action);
        };
    }
    void TearDown() override { Wire.SetActive(false); }
    bool Saw(TUserRecordState S)
    {
        std::lock_guard g(M);
        return std::find(States.begin(), States.end(), S) != States.end();
    }
};

enum class THandler { None, Accept, Refuse, Throw };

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
            std::lock_guard g(M);
            States.clear();
        }
        Wire.AllowLoginWithoutHandler = c.AllowAll;
        std::atomic<bool> sawCredentials{false};
        QString appName, appVersion;
        bool wireInfoKept = true;
        Wire.OnClientLogin = nullptr;
        if (c.Handler != THandler::None)
            Wire.OnClientLogin = [&, h = c.Handler](TObject *, TRudeSocket *, TUserRecord *U, const QString &Name,
                                                    const QString &Password, bool &Verified, TRudeParamList *P) {
                sawCredentials = Name == QStringLiteral("novák") && Password == QStringLiteral("tajné heslo");
                appName = U->AppName();
                appVersion = U->AppVersion();
                wireInfoKept = U->ParamList()->FindParam(QStringLiteral("~ClientWireInfo")) != nullptr;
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
            PumpUntil([&] { return heard.has_value(); }, 300);
            EXPECT_FALSE(heard.has_value());
        }
        if (c.Handler != THandler::None) {
            EXPECT_TRUE(sawCredentials);
            EXPECT_EQ(appName, QStringLiteral("Rozvrh"));
            EXPECT_EQ(appVersion, QStringLiteral("2.1"));
            EXPECT_FALSE(wireInfoKept);
        }
        if (c.Verified) {
            EXPECT_EQ(role, c.Handler == THandler::Accept ? QStringLiteral("student") : QString());
            EXPECT_EQ(client.DataProtocol(), dpMode1);
            TUserRecord *u = nullptr;
            Wire.UserList()->LockList();
            if (Wire.UserList()->Count() == 1)
                u = Wire.UserList()->GetUserRecord(0);
            ASSERT_TRUE(u);
            EXPECT_TRUE(u->LoggedIn());
            EXPECT_EQ(u->UserName(), QStringLiteral("novák"));
            EXPECT_TRUE(u->Password().isEmpty()); // not kept after the login
            Wire.UserList()->UnLockList();
        } else {
            // A failed login loses its record and its connection.
            EXPECT_TRUE(PumpUntil([&] { return Wire.UserList()->Count() == 0; }));
        }
        client.SetActive(false);
        ASSERT_TRUE(PumpUntil([&] { return Wire.UserList()->Count() == 0; }));
    }
}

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
        const auto frames = SplitFrames(raw.ReadAll(500, closed));
        EXPECT_FALSE(closed);
        ASSERT_EQ(frames.size(), 1u);
        TRudeMessageReader r;
        r.StringSetup(frames[0]);
        EXPECT_EQ(r.Token(), ATClientLogin);
        EXPECT_TRUE(r.ReadBoolean(0));
        auto params = TRudeParamList::CreateFromTokenizedString(r.ReadString(1), dpMode0);
        TRudeParamItem *wide = params->FindParam(QStringLiteral("~ServerWideSupportInfo"));
        ASSERT_EQ(wide != nullptr, offersMode1);
        if (wide) {
            EXPECT_EQ(wide->AsInteger(), 1);
        }
        raw.Close();
        ASSERT_TRUE(PumpUntil([&] { return Wire.UserList()->Count() == 0; }));
    }
}

TEST_F(TLoginFixture, KerberosLoginIsRefusedAtOnceAndClosed)
{
    Wire.AllowLoginWithoutHandler = true; // even a server that lets everyone in
    Wire.SetActive(true);
    ASSERT_TRUE(Wire.GetActive());
    TAMPInfo info;
    info.Include(itAuthenticationInfo).Include(itAuthenticationKerberos);
    TRawClient raw(Wire.Port());
    raw.SendFrame(ZeroPrefixed(
        ClientMessageToString(ATCodedMessage, 1, 0, {-1, QByteArray()}, info, QByteArray(), QByteArray(), dpMode0, 12000)));
    bool closed = false;
    const auto frames = SplitFrames(raw.ReadAll(3000, closed));
    EXPECT_TRUE(closed);
    ASSERT_EQ(frames.size(), 1u);
    TRudeMessageReader r;
    r.StringSetup(frames[0]);
    EXPECT_EQ(r.Token(), ATClientLogin);
    EXPECT_FALSE(r.ReadBoolean(0));
    EXPECT_TRUE(Saw(tuLoginFail));
    EXPECT_TRUE(PumpUntil([&] { return Wire.UserList()->Count() == 0; }));
}

} // namespace
