// The application server in process, spoken to by the real client wires over TLS and zlib on
// loopback: logins (password, trial, reconnect hash), named queries through the server-method
// dataset and method call, coded messages, the file store's rights, and what a dropped
// connection leaves behind.
#include "fixtures/KdcFixture.h"
#include "fixtures/OidcIdpFixture.h"
#include "fixtures/RemoteQuery.h"
#include "fixtures/TestCertificates.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIOClientLeanWire.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/messaging/RudeIOServerWire.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "server/Database.h"
#include "server/DemoData.h"
#include "server/ServerSession.h"
#include "server/Users.h"
#include "server/ZephroServer.h"
#include "fixtures/EventPump.h"
#include "fixtures/Waiting.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

const QString cDemoPassword = QStringLiteral("demo-heslo-7");
const QString cAlicePassword = QStringLiteral("Tajné-heslo-42");
// What the client wire sends: 8-bit text in the ANSI code page.
const QByteArray cAlicePasswordAnsi = ToAnsi(cAlicePassword);
const QString cClientVersion = QStringLiteral("2025.1.3");
const QString cInstance = QStringLiteral("ZTEST");

// The answers a client wire has heard, by message id.
struct THeard
{
    std::map<std::int32_t, QString> Coded;
    std::optional<bool> Verified;
    std::map<QString, QString> LoginParams;
    bool Disconnected = false;

    template <typename W>
    void Listen(W &Wire)
    {
        Wire.OnCodedMessage = [this](TObject *, std::int32_t Id, const QString &Msg) { Coded[Id] = Msg; };
        Wire.OnDisconnect = [this](TObject *) { Disconnected = true; };
    }
};

class TZephroServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Certs = new TTestCertificates; }
    static void TearDownTestSuite()
    {
        delete Certs;
        Certs = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(Certs->Ok()) << Certs->Error().toStdString();
        ASSERT_TRUE(Dir.isValid());
        DbPath = Dir.filePath(QStringLiteral("zephro.sqlite"));
        {
            auto db = zs::TDatabase::Open(DbPath, true);
            db->InitSchema();
            zs::SeedDemo(*db, cDemoPassword);
            zs::AddUser(*db, QStringLiteral("alice"), cAlicePassword, QStringLiteral("Alice"));
        }
        Options.DatabasePath = DbPath;
        Options.Port = 0;
        Options.TlsCert = Certs->ServerCert();
        Options.TlsKey = Certs->ServerKey();
        Options.ClientVersion = cClientVersion;
        Options.Instance = cInstance;
        Options.FileStoreDir = Dir.filePath(QStringLiteral("store"));
        // A loaded machine can stall a client's handshake far beyond the default 5 s.
        Options.TlsHandshakeTimeout = zptest::WaitCeilingMs / 1000;
        // Wrong passwords on purpose, all from one address: no back-off here.
        Options.LoginThrottle.FailuresPerLogin = Options.LoginThrottle.FailuresPerAddress = 1000;
        Server = std::make_unique<zs::TZephroServer>(Options);
        ASSERT_NO_THROW(Server->Start());
    }
    void TearDown() override
    {
        if (Server)
            Server->Stop();
    }

    template <typename W>
    void Prepare(W &Wire)
    {
        Wire.SetAddress(QStringLiteral("127.0.0.1"));
        Wire.SetPort(Server->Port());
        Wire.SetUseSSL(true);
        Wire.ClientSocket()->SetSSLCAFile(QFile::encodeName(Certs->CaCert()));
        Wire.SetCompression(acRudeZLib);
        Wire.SetZlibCompressLevel(9);
    }

    // A native wire that has had its login answer (verified or not).
    std::unique_ptr<TRudeIONativeClientWire> Login(const QByteArray &User, const QByteArray &Password, THeard &Heard)
    {
        auto c = std::make_unique<TRudeIONativeClientWire>();
        Prepare(*c);
        c->SetUserName(User);
        c->SetPassword(Password);
        Heard.Listen(*c);
        c->OnClientLogin = [&Heard](TObject *, bool Verified, TRudeParamList *P) {
            Heard.Verified = Verified;
            for (int i = 0; i < P->Count(); ++i)
                Heard.LoginParams[P->Items(i)->Name()] = P->Items(i)->AsString();
        };
        c->SetActive(true);
        EXPECT_TRUE(PumpUntil([&] { return Heard.Verified.has_value(); }));
        return c;
    }

    std::unique_ptr<TRudeIONativeClientWire> LoginDemo(THeard &Heard)
    {
        auto c = Login("demo", cDemoPassword.toUtf8(), Heard);
        EXPECT_EQ(Heard.Verified, std::optional<bool>(true));
        return c;
    }

    // The demo list as a grid asks for it: packets of 100 rows with the row count.
    static void PrepareDemoListInPackets(TRudeIOServerMethodDataSet &DS, TRudeIONativeClientWire *Wire)
    {
        DS.SetClientWire(Wire);
        DS.SetOptions(TRudeDataSetOptionSet{soPackets});
        DS.SetRowsToReturn(100);
        AddNamedQueryControls(DS.Params(), QString::fromLatin1(zs::cDemoListQuery), 64, true);
    }

    static void AddParam(TZpParams *P, TZpFieldType Type, const char *Name, TZpParamType Dir, const QVariant &V)
    {
        TZpParam *p = P->CreateParam(Type, QString::fromLatin1(Name), Dir);
        if (Type == ftString)
            p->SetAsString(V.toString());
        else
            p->SetAsInteger(V.toInt());
    }

    int SendAndWait(TRudeCustomMsgClientwire &Wire, THeard &Heard, std::int32_t Id, const QByteArray &Text)
    {
        Heard.Coded.erase(Id);
        Wire.SendCodedMessage(Id, Text);
        return PumpUntil([&] { return Heard.Coded.count(Id) > 0; });
    }

    static TTestCertificates *Certs;
    QTemporaryDir Dir;
    QString DbPath;
    zs::TServerOptions Options;
    std::unique_ptr<zs::TZephroServer> Server;
};

TTestCertificates *TZephroServerTest::Certs = nullptr;

TEST_F(TZephroServerTest, PasswordLoginsAreCheckedAgainstTheUsers)
{
    struct TCase
    {
        const char *Name;
        QByteArray User, Password;
        bool Verified;
        QString ResultId;
    } cases[] = {
        {"right password", "alice", cAlicePasswordAnsi, true, QStringLiteral("0")},
        {"wrong password", "alice", ToAnsi(u"Tajné-heslo-43"), false, QStringLiteral("-1")},
        {"unknown user", "mallory", cAlicePasswordAnsi, false, QStringLiteral("-1")},
        {"name without password", "alice", "", false, QStringLiteral("-1")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        THeard heard;
        auto client = Login(c.User, c.Password, heard);
        EXPECT_EQ(heard.Verified, std::optional<bool>(c.Verified));
        EXPECT_EQ(heard.LoginParams[QStringLiteral("ResultID")], c.ResultId);
        EXPECT_FALSE(heard.LoginParams[QStringLiteral("Result")].isEmpty());
        EXPECT_FALSE(heard.LoginParams[QStringLiteral("ResultEn")].isEmpty());
        EXPECT_EQ(heard.LoginParams[QStringLiteral("UserName")], c.Verified ? QStringLiteral("alice") : QString());
        if (!c.Verified)
            EXPECT_TRUE(PumpUntil([&] { return heard.Disconnected; })); // the server closes it
        else // the server marks the user logged in once its answer has left
            EXPECT_TRUE(PumpUntil([&] { return Server->ConnectedUsers() == 1; })) << Server->ConnectedUsers();
    }
}

// The client's server search: lean wires with no name and no password ask for the version, the
// number of users and the database state, and nothing else is answered.
TEST_F(TZephroServerTest, TrialConnectionGetsOnlyTheServerState)
{
    THeard demo;
    auto user = LoginDemo(demo); // one real user to count

    TRudeIOClientLeanWire trial;
    Prepare(trial);
    THeard heard;
    heard.Listen(trial);
    trial.SetActive(true);
    ASSERT_TRUE(trial.GetActive());
    // Asked first: were it answered, its answer would come before the next ones.
    trial.SendCodedMessage(1025, QByteArray());
    trial.SendCodedMessage(1027, QByteArray());
    ASSERT_TRUE(SendAndWait(trial, heard, 1012, QByteArray()));
    ASSERT_TRUE(SendAndWait(trial, heard, 1002, QByteArray()));
    ASSERT_TRUE(SendAndWait(trial, heard, 1001, QByteArray()));
    EXPECT_EQ(heard.Coded[1012], QStringLiteral("1"));
    EXPECT_EQ(heard.Coded[1002], QStringLiteral("1")); // the trial connection itself does not count
    EXPECT_EQ(heard.Coded[1001], cClientVersion);
    EXPECT_EQ(heard.Coded.count(1025), 0u);
    EXPECT_EQ(heard.Coded.count(1027), 0u);

    // Nor may it send the large frames of a logged-in user: 200 KB that zlib cannot shrink.
    QByteArray noise(200 * 1024, Qt::Uninitialized);
    quint32 x = 12345;
    for (char &ch : noise) {
        x = x * 1103515245u + 12345u;
        ch = char(' ' + (x >> 16) % 90);
    }
    trial.SendCodedMessage(1005, noise);
    EXPECT_TRUE(PumpUntil([&] { return heard.Disconnected; }));

    // A native wire logged in the same way cannot run a query.
    THeard nativeHeard;
    auto native = Login(QByteArray(), QByteArray(), nativeHeard);
    ASSERT_EQ(nativeHeard.Verified, std::optional<bool>(true));
    TRudeIOServerMethodDataSet ds;
    ds.SetClientWire(native.get());
    AddNamedQueryControls(ds.Params(), QString::fromLatin1(zs::cDemoListQuery), 64, true);
    try {
        ds.Open();
        ADD_FAILURE() << "a trial connection ran a query";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message.contains(QString::fromLatin1(zs::STrialNoMethods))) << e.Message.toStdString();
    }
    native->RemoveDataSet(&ds);
}

// The update archives' hashes are for the client that has not logged in yet: a trial connection
// asks with the archive's name and hears the name and its hash, empty for an unknown archive.
TEST_F(TZephroServerTest, TrialConnectionHearsTheUpdateArchivesHashes)
{
    Server.reset();
    zs::TServerOptions o = Options;
    const QString hash(64, QLatin1Char('a'));
    o.ClientUpdates[QStringLiteral("Zephro64.zip")] = hash;
    Server = std::make_unique<zs::TZephroServer>(o);
    ASSERT_NO_THROW(Server->Start());
    TRudeIOClientLeanWire trial;
    Prepare(trial);
    THeard heard;
    heard.Listen(trial);
    trial.SetActive(true);
    ASSERT_TRUE(SendAndWait(trial, heard, 1026, "Zephro64.zip"));
    EXPECT_EQ(heard.Coded[1026], QStringLiteral("Zephro64.zip=") + hash);
    ASSERT_TRUE(SendAndWait(trial, heard, 1026, "jiny.zip"));
    EXPECT_EQ(heard.Coded[1026], QStringLiteral("jiny.zip="));
}

TEST_F(TZephroServerTest, ResultSetQueryComesInPacketsWithItsRowCount)
{
    THeard heard;
    auto client = LoginDemo(heard);
    TRudeIOServerMethodDataSet ds;
    PrepareDemoListInPackets(ds, client.get());
    ds.Open();
    EXPECT_EQ(ds.ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), 0);
    EXPECT_EQ(ds.ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger(), zs::cDemoRows);
    EXPECT_EQ(ds.RudeList()->Count(), 100);
    EXPECT_TRUE(ds.OpenQueryOnServer());
    while (!ds.Eof())
        ds.Next();
    EXPECT_EQ(ds.RudeList()->Count(), zs::cDemoRows);
    EXPECT_FALSE(ds.OpenQueryOnServer());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("id"))->AsInteger(), zs::cDemoRows);
    ds.Close();
    client->RemoveDataSet(&ds);
}

// A refresh: the old rows' close goes out with the new open. The close lets go of the old rows'
// snapshot before the open runs, so each open sees what another connection committed while
// the old rows stayed open; the rows and their count are those of now.
TEST_F(TZephroServerTest, CloseSentWithTheNextOpenLetsTheOpenSeeTheDataOfNow)
{
    THeard heard;
    auto client = LoginDemo(heard);
    TRudeIOServerMethodDataSet ds;
    PrepareDemoListInPackets(ds, client.get());
    auto db = zs::TDatabase::Open(DbPath);
    int rows = zs::cDemoRows;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ds.Open();
        EXPECT_EQ(ds.ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), 0);
        EXPECT_EQ(ds.ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger(), rows);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("id"))->AsInteger(), 1);
        EXPECT_TRUE(ds.OpenQueryOnServer());
        db->Exec(QStringLiteral("DELETE FROM demo_osoby WHERE id = (SELECT max(id) FROM demo_osoby)"));
        --rows;
        ds.Close();
    }
    ds.Open();
    EXPECT_EQ(ds.ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger(), rows);
    while (!ds.Eof())
        ds.Next();
    EXPECT_EQ(ds.RudeList()->Count(), rows);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("id"))->AsInteger(), rows);
    ds.Close();
    client->RemoveDataSet(&ds);
}

TEST_F(TZephroServerTest, FailedQueriesAnswerWithTheirResultCode)
{
    THeard heard;
    auto client = LoginDemo(heard);
    struct TCase
    {
        const char *Name;
        QString Query;
        int Action;
        int Result;
    } cases[] = {
        {"no grant", QStringLiteral("Demo_BezOpravneni"), 64, 2},
        {"unknown query", QStringLiteral("Demo_Neni"), 64, 3},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TRudeIOServerMethodDataSet ds;
        ds.SetClientWire(client.get());
        AddNamedQueryControls(ds.Params(), c.Query, c.Action, true);
        ds.Open();
        EXPECT_EQ(ds.ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), c.Result);
        EXPECT_FALSE(ds.ParamByName(QStringLiteral("QUERY_ERROR"))->AsString().isEmpty());
        // The row the client takes as "no usable row".
        ASSERT_GT(ds.FieldCount(), 0);
        EXPECT_EQ(ds.Fields()->Fields(0)->AsString(), QStringLiteral("SQL error"));
        ds.Close();
        client->RemoveDataSet(&ds);
    }
}

// A command that inserts returns the new id; left uncommitted, it is rolled back when its
// connection goes, and the database is free for others again.
TEST_F(TZephroServerTest, CommandQueryReturnsLastIdAndDroppedConnectionRollsBack)
{
    const auto insert = [&](TRudeIONativeClientWire *Wire, const QString &Surname, bool NoCommit) {
        TRudeIOExecServerMethod m;
        m.SetRudeClientWire(Wire);
        AddNamedQueryControls(m.Params(), QStringLiteral("Demo_Osoba"), 16, false);
        if (NoCommit)
            AddParam(m.Params(), ftInteger, "QUERY_NOCOMMIT", ptInput, 0);
        AddParam(m.Params(), ftInteger, "QUERY_LASTID", ptInputOutput, -1);
        AddParam(m.Params(), ftString, "PRIJMENI", ptInput, Surname);
        AddParam(m.Params(), ftString, "JMENO", ptInput, QStringLiteral("Test"));
        AddParam(m.Params(), ftString, "NAROZEN", ptInput, QStringLiteral("2000-01-01 00:00:00"));
        AddParam(m.Params(), ftString, "OBOR", ptInput, QStringLiteral("Fyzika"));
        AddParam(m.Params(), ftInteger, "ROCNIK", ptInput, 1);
        AddParam(m.Params(), ftInteger, "AKTIVNI", ptInput, 1);
        AddParam(m.Params(), ftWideString, "POZNAMKA", ptInput, QString());
        m.Execute();
        EXPECT_EQ(m.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), 0)
            << m.Params()->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString().toStdString();
        return m.Params()->ParamByName(QStringLiteral("QUERY_LASTID"))->AsInteger();
    };
    auto probe = zs::TDatabase::Open(DbPath);
    sqlite3_busy_timeout(probe->Handle(), 0);
    const auto count = [&](const char *Surname) {
        zs::TStatement st(*probe, QStringLiteral("SELECT count(*) FROM demo_osoby WHERE prijmeni = ?1"));
        st.Bind(1, QString::fromUtf8(Surname));
        return st.Step() ? st.ColumnInt(0) : -1;
    };
    const auto writable = [&] {
        if (sqlite3_exec(probe->Handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        sqlite3_exec(probe->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        return true;
    };

    THeard heard;
    auto client = LoginDemo(heard);
    EXPECT_EQ(insert(client.get(), QStringLiteral("Uložený"), false), zs::cDemoRows + 1);
    EXPECT_EQ(count("Uložený"), 1);

    EXPECT_EQ(insert(client.get(), QStringLiteral("Zrušený"), true), zs::cDemoRows + 2);
    EXPECT_EQ(count("Zrušený"), 0);
    EXPECT_FALSE(writable()); // the session holds its transaction
    client.reset();
    EXPECT_TRUE(PumpUntil(writable));
    EXPECT_EQ(count("Zrušený"), 0);
    EXPECT_EQ(count("Uložený"), 1);
}

TEST_F(TZephroServerTest, CodedMessagesOfASessionAreAnswered)
{
    THeard heard;
    auto client = LoginDemo(heard);
    struct TCase
    {
        std::int32_t Id;
        QByteArray Text;
        QString Answer; // exact, unless a prefix is checked below
        bool Prefix;
    } cases[] = {
        {1001, "", cClientVersion, false},
        {1002, "", QStringLiteral("1"), false},
        {1005, "ECHO123456", QStringLiteral("ECHO123456"), false},
        {1012, "", QStringLiteral("1"), false},
        {1025, "", cInstance, false},
        {1028, "", QStringLiteral("users 1,"), true},
        {1030, "not her password", QString(), false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Id);
        ASSERT_TRUE(SendAndWait(*client, heard, c.Id, c.Text));
        if (c.Prefix)
            EXPECT_TRUE(heard.Coded[c.Id].startsWith(c.Answer)) << heard.Coded[c.Id].toStdString();
        else
            EXPECT_EQ(heard.Coded[c.Id], c.Answer);
    }
    ASSERT_TRUE(SendAndWait(*client, heard, 1027, ""));
    bool numeric = false;
    EXPECT_GT(heard.Coded[1027].toInt(&numeric), 0);
    EXPECT_TRUE(numeric);

    // Coded messages the server only notes are not answered and keep the session working.
    for (std::int32_t id : {1011, 1014, 1018, 1019, 1020})
        client->SendCodedMessage(id, "1:modul.so:1.0");
    ASSERT_TRUE(SendAndWait(*client, heard, 1005, "ECHO1"));
    for (std::int32_t id : {1011, 1014, 1018, 1019, 1020})
        EXPECT_EQ(heard.Coded.count(id), 0u) << id;

    // Without its database the server says so.
    Server->Stop();
    Server.reset();
    ASSERT_TRUE(QFile::rename(DbPath, DbPath + QStringLiteral(".moved")));
    zs::TServerOptions o = Options;
    o.DatabasePath = DbPath + QStringLiteral(".moved");
    Server = std::make_unique<zs::TZephroServer>(o);
    Server->Start();
    THeard again;
    auto second = LoginDemo(again);
    ASSERT_TRUE(QFile::rename(DbPath + QStringLiteral(".moved"), DbPath));
    ASSERT_TRUE(SendAndWait(*second, again, 1012, ""));
    EXPECT_EQ(again.Coded[1012], QStringLiteral("0"));
}

// The hash of 1030 is what the client's reconnect sends in place of the password.
TEST_F(TZephroServerTest, PasswordHashServesTheReconnect)
{
    THeard heard;
    auto client = Login("alice", cAlicePasswordAnsi, heard);
    ASSERT_EQ(heard.Verified, std::optional<bool>(true));
    ASSERT_TRUE(SendAndWait(*client, heard, 1030, cAlicePasswordAnsi));
    const QString hash = heard.Coded[1030];
    ASSERT_FALSE(hash.isEmpty());
    EXPECT_FALSE(hash.contains(cAlicePassword));
    client.reset();

    struct TCase
    {
        const char *Name;
        QByteArray User, Password;
        bool Verified;
    } cases[] = {
        {"hash of the user", "alice", hash.toUtf8(), true},
        {"hash for another user", "demo", hash.toUtf8(), false},
        {"altered hash", "alice", hash.toUtf8().chopped(1) + "A", false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        THeard h;
        auto again = Login(c.User, c.Password, h);
        EXPECT_EQ(h.Verified, std::optional<bool>(c.Verified));
    }
}

// A connection is lost most often because its server was restarted, or it went down and the
// client reconnects to another server of the database: the hash must log in there too. The
// database keeps nothing that logs in by itself.
TEST_F(TZephroServerTest, AReconnectHashOutlivesItsServerAndServesAnotherOne)
{
    THeard heard;
    auto client = Login("alice", cAlicePasswordAnsi, heard);
    ASSERT_EQ(heard.Verified, std::optional<bool>(true));
    ASSERT_TRUE(SendAndWait(*client, heard, 1030, cAlicePasswordAnsi));
    const QByteArray hash = heard.Coded[1030].toUtf8();
    ASSERT_FALSE(hash.isEmpty());
    client.reset();
    const auto logsIn = [&](const QByteArray &Password) {
        THeard h;
        auto again = Login("alice", Password, h);
        return h.Verified.value_or(false);
    };

    // Another server of the same database, while the first one runs.
    std::unique_ptr<zs::TZephroServer> first = std::move(Server);
    Server = std::make_unique<zs::TZephroServer>(Options);
    ASSERT_NO_THROW(Server->Start());
    EXPECT_TRUE(logsIn(hash)) << "on another server";
    Server->Stop();
    Server.reset();

    // The first one stopped and started again.
    first->Stop();
    first.reset();
    Server = std::make_unique<zs::TZephroServer>(Options);
    ASSERT_NO_THROW(Server->Start());
    EXPECT_TRUE(logsIn(hash)) << "after a restart";
    EXPECT_FALSE(logsIn(hash.chopped(1) + (hash.endsWith('A') ? "B" : "A"))) << "an altered hash";

    // The database keeps the login's digests, never the hash, and a digest does not log in.
    auto db = zs::TDatabase::Open(DbPath);
    zs::TStatement rows(*db, QStringLiteral("SELECT login, hash_digest, stored_digest FROM reconnect_hashes"));
    QByteArray digest;
    int count = 0;
    while (rows.Step()) {
        ++count;
        EXPECT_EQ(rows.ColumnText(0), QStringLiteral("alice"));
        for (int column : {1, 2})
            EXPECT_FALSE(rows.ColumnBytes(column).contains(hash)) << column;
        digest = rows.ColumnBytes(1);
    }
    EXPECT_EQ(count, 1);
    for (const QByteArray &asText : {digest, digest.toHex(), digest.toBase64()})
        EXPECT_FALSE(logsIn(asText)) << asText.toStdString();
}

TEST_F(TZephroServerTest, FileStoreNeedsAGrantForItsRoot)
{
    {
        auto db = zs::TDatabase::Open(DbPath);
        // Every user has both roots; this one loses "soubor_fs".
        db->Exec(QStringLiteral("DELETE FROM query_grants WHERE query_name = 'DIR_soubor_fs' AND user_id = "
                                "(SELECT id FROM users WHERE login = 'demo')"));
    }
    THeard heard;
    auto client = LoginDemo(heard);
    const auto call = [&](const QString &Root, const QString &Action, const QByteArray &Data) {
        TRudeIOExecServerMethod m;
        m.SetRudeClientWire(client.get());
        TZpParams *p = m.Params();
        AddParam(p, ftString, "DIR_NAME", ptInput, Root);
        AddParam(p, ftString, "DIR_ACTION", ptInput, Action);
        AddParam(p, ftInteger, "DIR_RESULT", ptInputOutput, 0);
        AddParam(p, ftInteger, "DIR_RIGHTS", ptInputOutput, 0);
        AddParam(p, ftString, "DIR_ERROR", ptInputOutput, QString());
        AddParam(p, ftString, "DIR_FILENAME", ptInput, QStringLiteral("a.txt"));
        AddParam(p, ftString, "DIR_SUBDIR", ptInput, QString());
        p->CreateParam(ftBytes, QStringLiteral("DIR_DATA"), ptInputOutput)->SetAsBytes(Data);
        m.Execute();
        return std::make_pair(p->ParamByName(QStringLiteral("DIR_RESULT"))->AsInteger(),
                              p->ParamByName(QStringLiteral("DIR_ERROR"))->AsString());
    };
    EXPECT_EQ(call(QStringLiteral("ZephroTest"), QStringLiteral("WRITE"), "obsah").first, 0);
    // The test root keeps each user's files in a folder of their own.
    qint64 demoId = -1;
    {
        auto db = zs::TDatabase::Open(DbPath);
        zs::TStatement st(*db, QStringLiteral("SELECT id FROM users WHERE login = 'demo'"));
        if (st.Step())
            demoId = st.ColumnInt(0);
    }
    QFile written(Dir.filePath(QStringLiteral("store/ZephroTest/%1/a.txt").arg(demoId)));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("obsah"));
    // The store has the root, but this user has no grant for it.
    EXPECT_EQ(call(QStringLiteral("soubor_fs"), QStringLiteral("WRITE"), "cizí").first, 2);
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("store/soubor_fs/a.txt"))));

    // A server started without a store answers every store request with an error.
    client.reset();
    Server.reset();
    zs::TServerOptions o = Options;
    o.FileStoreDir.clear();
    Server = std::make_unique<zs::TZephroServer>(o);
    Server->Start();
    heard = THeard();
    client = LoginDemo(heard);
    const auto [code, error] = call(QStringLiteral("ZephroTest"), QStringLiteral("WRITE"), "obsah");
    EXPECT_NE(code, 0);
    EXPECT_FALSE(error.isEmpty());
}

// A ticket proves the principal; the server still maps it to one of its users, and takes no
// Kerberos login at all unless it was given a keytab.
TEST_F(TZephroServerTest, KerberosPrincipalLogsInAsItsUser)
{
    TKdcFixture kdc;
    ASSERT_TRUE(kdc.Ok()) << kdc.Error().toStdString();
    const QString service = QStringLiteral("zephro/localhost");
    ASSERT_TRUE(kdc.AddUser(QStringLiteral("alice"), QStringLiteral("alice-krb-1")));
    ASSERT_TRUE(kdc.AddUser(QStringLiteral("bob"), QStringLiteral("bob-krb-1")));
    ASSERT_TRUE(kdc.AddService(service));
    struct TCase
    {
        const char *Name;
        const char *Principal;
        bool WithKeytab;
        bool Verified;
        const char *Realm = ""; // the server's realm; empty: the keytab's
    } cases[] = {
        {"user of the server", "alice", true, true},
        {"ticket but no user", "bob", true, false},
        {"server without a keytab", "alice", false, false},
        {"a principal of another realm than the server's", "alice", true, false, "OTHER.TEST"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Server.reset();
        zs::TServerOptions o = Options;
        o.Keytab = c.WithKeytab ? kdc.Folder() + QStringLiteral("/service.keytab") : QString();
        o.KerberosRealm = QString::fromLatin1(c.Realm);
        Server = std::make_unique<zs::TZephroServer>(o);
        ASSERT_NO_THROW(Server->Start());
        ASSERT_TRUE(kdc.Kinit(QString::fromLatin1(c.Principal))) << kdc.Error().toStdString();
        auto client = std::make_unique<TRudeIONativeClientWire>();
        Prepare(*client);
        client->SetLoginMode(lmKerberos);
        client->SetKerberosTargetServiceName(service + QStringLiteral("@") + QLatin1String(TKdcFixture::Realm));
        THeard heard;
        heard.Listen(*client);
        client->OnClientLogin = [&heard](TObject *, bool Verified, TRudeParamList *P) {
            heard.Verified = Verified;
            if (TRudeParamItem *u = P->FindParam(QStringLiteral("UserName")))
                heard.LoginParams[QStringLiteral("UserName")] = u->AsString();
        };
        try {
            client->SetActive(true);
        } catch (const Exception &) {
        }
        ASSERT_TRUE(PumpUntil([&] { return heard.Verified.has_value(); }));
        EXPECT_EQ(*heard.Verified, c.Verified);
        if (c.Verified) {
            EXPECT_EQ(heard.LoginParams[QStringLiteral("UserName")], QStringLiteral("alice"));
        }
        client.reset();
        kdc.Kdestroy();
    }
}

// A client that signed in at the identity provider logs in as "oauth2:<its host>" with the access
// token; the provider's user info names the person whose user logs in.
TEST_F(TZephroServerTest, AccessTokensOfTheIdentityProviderLogIn)
{
    TOidcIdpFixture Idp;
    ASSERT_TRUE(Idp.Ok()) << Idp.Error().toStdString();
    const QString ProgramClient = QStringLiteral("5d2e7a10-3c4f-4b8a-9e61-2f0c7d9b4a35");
    const QString OtherClient = QStringLiteral("a41c6e02-7b93-4d5f-8c2a-61e9f0b3d784");
    // Alice is linked to person 4711; the demo user to no person at all.
    const QString AliceSub = QStringLiteral("4711");
    std::optional<zs::TUserInfo> Demo;
    {
        auto db = zs::TDatabase::Open(DbPath);
        zs::SetUser(*db, QStringLiteral("alice"), AliceSub.toLongLong(), std::nullopt);
        Demo = zs::FindUser(*db, QStringLiteral("demo"));
    }
    ASSERT_TRUE(Demo);
    const QString DemoRowSub = QString::number(Demo->Id);
    ASSERT_TRUE(Idp.SetAccounts({{AliceSub, QStringLiteral("Alice"), std::nullopt}}, AliceSub));
    const QByteArray AliceToken = Idp.AccessToken(ProgramClient).toLatin1();
    ASSERT_FALSE(AliceToken.isEmpty()) << Idp.Error().toStdString();
    const QByteArray OtherClientsToken = Idp.AccessToken(OtherClient).toLatin1();
    ASSERT_FALSE(OtherClientsToken.isEmpty()) << Idp.Error().toStdString();
    // The provider keeps knowing every account: it answers only for accounts it knows.
    const auto SignInAs = [&](const QString &Sub) {
        EXPECT_TRUE(Idp.SetAccounts({{AliceSub, QStringLiteral("Alice"), std::nullopt},
                                     {QStringLiteral("99999"), QStringLiteral("Nikdo"), std::nullopt},
                                     {DemoRowSub, QStringLiteral("Řádek demo"), std::nullopt}},
                                    Sub));
        return Idp.AccessToken(ProgramClient).toLatin1();
    };
    const QByteArray NobodysToken = SignInAs(QStringLiteral("99999"));
    ASSERT_FALSE(NobodysToken.isEmpty());
    // The demo user's row id as a subject: no user is that person by chance.
    const QByteArray RowIdToken = SignInAs(DemoRowSub);
    ASSERT_FALSE(RowIdToken.isEmpty());

    // What the server logs goes to a file for the length of the logins.
    const QString LogFile = Dir.filePath(QStringLiteral("stderr.log"));
    std::fflush(stderr);
    const int SavedStderr = ::dup(2);
    {
        QFile L(LogFile);
        ASSERT_TRUE(L.open(QIODevice::WriteOnly));
        ::dup2(L.handle(), 2);
    }
    const zptest::TScopeExit RestoreStderr([&] {
        std::fflush(stderr);
        ::dup2(SavedStderr, 2);
        ::close(SavedStderr);
    });

    struct TCase
    {
        const char *Name;
        QString Issuer, Ca, Client;
        QByteArray User, Token;
        bool Verified;
    } cases[] = {
        {"the program's token of a linked person", Idp.BaseAddress(), Idp.CaCert(), ProgramClient, "oauth2:127.0.0.1",
         AliceToken, true},
        {"a token of another client of the provider", Idp.BaseAddress(), Idp.CaCert(), ProgramClient,
         "oauth2:127.0.0.1", OtherClientsToken, false},
        {"a server that expects another client", Idp.BaseAddress(), Idp.CaCert(), OtherClient, "oauth2:127.0.0.1",
         AliceToken, false},
        {"a person who is no user", Idp.BaseAddress(), Idp.CaCert(), ProgramClient, "oauth2:127.0.0.1", NobodysToken,
         false},
        {"a subject equal to a user's row id", Idp.BaseAddress(), Idp.CaCert(), ProgramClient, "oauth2:127.0.0.1",
         RowIdToken, false},
        {"a token the provider refuses", Idp.BaseAddress(), Idp.CaCert(), ProgramClient, "oauth2:127.0.0.1",
         "no-such-token", false},
        {"another provider's host", Idp.BaseAddress(), Idp.CaCert(), ProgramClient, "oauth2:idp.other.example",
         AliceToken, false},
        {"a token as a user's password", Idp.BaseAddress(), Idp.CaCert(), ProgramClient, "alice", AliceToken, false},
        {"a provider whose certificate is not trusted", Idp.BaseAddress(), QString(), ProgramClient,
         "oauth2:127.0.0.1", AliceToken, false},
        {"a server without a provider", QString(), QString(), QString(), "oauth2:127.0.0.1", AliceToken, false},
    };
    // Each case on a server of its own. A token logs in once on any server of the database: only the
    // first case's is to log in.
    const auto ServerFor = [&](const QString &Issuer, const QString &Ca, const QString &Client) {
        Server.reset();
        zs::TServerOptions o = Options;
        o.OidcIssuer = Issuer;
        o.OidcCa = Ca;
        o.OidcClientId = Client;
        Server = std::make_unique<zs::TZephroServer>(o);
        Server->Start();
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_THROW(ServerFor(c.Issuer, c.Ca, c.Client));
        THeard heard;
        auto client = Login(c.User, c.Token, heard);
        EXPECT_EQ(heard.Verified, std::optional<bool>(c.Verified));
        EXPECT_EQ(heard.LoginParams[QStringLiteral("UserName")], c.Verified ? QStringLiteral("alice") : QString());
        if (!c.Verified) {
            EXPECT_EQ(heard.LoginParams[QStringLiteral("ResultID")], QStringLiteral("-1"));
            EXPECT_EQ(heard.LoginParams[QStringLiteral("Result")], QStringLiteral("Neplatné jméno nebo heslo."));
        }
    }

    // A token that logged in once is refused the second time, also from another connection and
    // after the server's restart.
    ASSERT_NO_THROW(ServerFor(Idp.BaseAddress(), Idp.CaCert(), ProgramClient));
    const QByteArray ReplayedToken = SignInAs(AliceSub);
    ASSERT_FALSE(ReplayedToken.isEmpty());
    for (const bool Expected : {true, false, false}) {
        THeard heard;
        auto client = Login("oauth2:127.0.0.1", ReplayedToken, heard);
        EXPECT_EQ(heard.Verified, std::optional<bool>(Expected)) << (Expected ? "first use" : "replayed");
        client.reset();
        ASSERT_NO_THROW(ServerFor(Idp.BaseAddress(), Idp.CaCert(), ProgramClient));
    }

    // Guessed tokens are throttled like passwords: after the address's failures even a good token
    // is refused unchecked.
    Options.LoginThrottle.FailuresPerAddress = 3;
    ASSERT_NO_THROW(ServerFor(Idp.BaseAddress(), Idp.CaCert(), ProgramClient));
    const QByteArray FreshToken = SignInAs(AliceSub);
    ASSERT_FALSE(FreshToken.isEmpty());
    for (int I = 0; I < 3; ++I) {
        THeard heard;
        auto client = Login("oauth2:127.0.0.1", "uhodnuty-token-" + QByteArray::number(I), heard);
        EXPECT_EQ(heard.LoginParams[QStringLiteral("ResultID")], QStringLiteral("-1")) << I;
    }
    {
        THeard heard;
        auto client = Login("oauth2:127.0.0.1", FreshToken, heard);
        EXPECT_EQ(heard.Verified, std::optional<bool>(false));
        EXPECT_EQ(heard.LoginParams[QStringLiteral("ResultID")], QStringLiteral("-3"));
    }
    Options.LoginThrottle.FailuresPerAddress = 1000;

    std::fflush(stderr);
    QFile L(LogFile);
    ASSERT_TRUE(L.open(QIODevice::ReadOnly));
    const QByteArray Logged = L.readAll();
    const QByteArrayList Reasons = {"person 99999 is no user", "the token was used before",
                                    QStringLiteral("person %1 is no user").arg(DemoRowSub).toLatin1()};
    for (const QByteArray &Reason : Reasons)
        EXPECT_TRUE(Logged.contains("token login of oauth2:127.0.0.1 refused: " + Reason))
            << Reason.toStdString() << "\n" << Logged.toStdString();
    EXPECT_FALSE(Logged.contains(AliceToken)) << "tokens are never logged";
    EXPECT_FALSE(Logged.contains(NobodysToken));

    zs::TServerOptions o = Options;
    o.OidcIssuer = Idp.BaseAddress();
    o.OidcCa = Dir.filePath(QStringLiteral("none.pem"));
    zs::TZephroServer s(o);
    EXPECT_THROW(s.Start(), zs::EServerStart) << "an authority file that cannot be read";
}

TEST_F(TZephroServerTest, StartRefusesWhatItCannotServe)
{
    struct TCase
    {
        const char *Name;
        QString Database, Cert, Key, Keytab;
    } cases[] = {
        {"missing database", Dir.filePath(QStringLiteral("none.sqlite")), Certs->ServerCert(), Certs->ServerKey(), QString()},
        {"missing certificate", DbPath, Certs->Path(QStringLiteral("none.pem")), Certs->ServerKey(), QString()},
        {"key of another certificate", DbPath, Certs->ServerCert(), Certs->Path(QStringLiteral("ca.key")), QString()},
        {"encrypted key", DbPath, Certs->ServerCert(), Certs->ServerKeyEncrypted(), QString()},
        {"missing keytab", DbPath, Certs->ServerCert(), Certs->ServerKey(), Dir.filePath(QStringLiteral("none.keytab"))},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        zs::TServerOptions o = Options;
        o.DatabasePath = c.Database;
        o.TlsCert = c.Cert;
        o.TlsKey = c.Key;
        o.Keytab = c.Keytab;
        zs::TZephroServer s(o);
        EXPECT_THROW(s.Start(), zs::EServerStart);
        EXPECT_FALSE(s.Active());
    }
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("none.sqlite"))));
}

} // namespace
