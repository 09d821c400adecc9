// The web version check and the login dialog's self-update against an HTTPS server of the test
// CA (directly and through tinyproxy) and zephro-server naming the update archives' hashes.
#include "StarterDouble.h"
#include "LoginTestSupport.h"
#include "fixtures/ZephroServerFixture.h"
#include "program/startup/ZephroDeployment.h"

#include "fixtures/EventPump.h"
#include "fixtures/HttpsTestServer.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/Tinyproxy.h"
#include "fixtures/ZephroHostDouble.h"
#include "program/browser/uBrowserHttps.h"
#include "program/startup/SessionInfo.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroStarter.h"
#include "program/startup/uZephroVer.h"

#include "package/controls/ZpLabel.h"
#include "package/controls/ZpProgressBar.h"
#include "package/visual/ZpPanel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The archive of the files, each given as a Python bytes expression.
QByteArray ZipOf(const QString &Folder, const QString &Name, const std::vector<std::pair<QString, QString>> &Files)
{
    // Python writes the archive to this path and the bytes are read back from it. An empty result
    // means that a step failed, and the callers check for that.
    const QString Path = QDir(Folder).filePath(Name);
    QString Script = QStringLiteral("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n");
    // Data goes into the script unquoted and is evaluated by Python, so bytes(range(256)) * 1200
    // becomes 307200 bytes. File stands between single quotes and must not contain one. writestr
    // stamps entries with the current time, so two runs give different bytes and different hashes.
    for (const auto &[File, Data] : Files)
        Script += QStringLiteral("    z.writestr('%1', %2)\n").arg(File, Data);
    QProcess P;
    // The path is passed as an argument, not put into the script, so it needs no Python quoting;
    // after -c it is sys.argv[1].
    P.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), Script, Path});
    // waitForFinished also returns false when Python could not be started, so that case ends here
    // too.
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        return QByteArray();
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

QString Sha256(const QByteArray &Bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toHex());
}

// A switch that starts with /n in either letter case and has more text gets an a at its end; if
// there is none, /n:a is added. The match is on the prefix, so /noautologin becomes /noautologina,
// while a bare /n stays as it is. The /p:, /PIN: and /qpin: arguments are dropped. Each argument
// is followed by a space, the last one too.
TEST(UpdaterParameters, TheNSwitchGetsTheLetterAAndPasswordsStayBehind)
{
    const struct
    {
        QStringList Args;
        const char *Expected;
    } Cases[] = {
        {{"/u:user1", "/n:v"}, "/u:user1 /n:va "},
        {{"/u:user1"}, "/u:user1 /n:a "},
        {{"/noautologin"}, "/noautologina "},
        {{"/N:x"}, "/N:xa "},
        {{"/n", "/tv"}, "/n /tv /n:a "},
        {{"/u:a", "/p:tajne", "/PIN:1234", "/qpin:99", "/n:o"}, "/u:a /n:oa "},
        {{}, "/n:a "},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(TDialogLogin::UpdaterParameters(C.Args), QString::fromUtf8(C.Expected)) << C.Args.join(u' ').toStdString();
}

TEST(SessionTexts, EventsAndSessionIds)
{
    // Starts as true, so the check after the first call proves that the function itself sets it to
    // false.
    bool Handled = true;
    // The second field of the message is the event code and the third the session id, so 7 and 3
    // give the lock event of session 3.
    EXPECT_EQ(SessionInfoAppMessageS(TMessage{WM_WTSSESSION_CHANGE, 7, 3, 0}, Handled), QStringLiteral("WTS_SESSION_LOCK 3"));
    EXPECT_FALSE(Handled);
    // An unknown event code still gives a text with the session id, so such an event is not lost.
    EXPECT_EQ(SessionInfoAppMessageS(TMessage{WM_WTSSESSION_CHANGE, 99, 5, 0}, Handled), QStringLiteral("WTS_Unknown 5"));
    EXPECT_EQ(SessionInfoAppMessageS(TMessage{WM_WTSSESSION_CHANGE, 8, 12, 0}, Handled), QStringLiteral("WTS_SESSION_UNLOCK 12"));
    // Another message gives an empty text here; the numeric variant below answers it with -1,
    // which cannot be mistaken for an event code.
    EXPECT_EQ(SessionInfoAppMessageS(TMessage{0x0400, 7, 3, 0}, Handled), QString());
    EXPECT_EQ(SessionInfoAppMessage(TMessage{WM_WTSSESSION_CHANGE, 3, 1, 0}, Handled), 3);
    EXPECT_EQ(SessionInfoAppMessage(TMessage{0x0400, 3, 1, 0}, Handled), -1);
    EXPECT_EQ(SessionEventName(99), QStringLiteral("WTS_Unknown"));
    EXPECT_FALSE(SessionInfoRegisterSessionNotification(HWND(1), 0));
}

// Made on first use by Certs() and shared by the fixtures of this program.
std::unique_ptr<TTestCertificates> gWebCerts;
// The two update archives, made once (their bytes, so their hashes, then stay the same).
QByteArray gUpdater, gClient;

// Releases the shared certificates after the last test, while the program is still running
// normally, and not during the destruction of globals.
class TWebEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gWebCerts.reset(); }
};
::testing::Environment *const gWebEnvironment = ::testing::AddGlobalTestEnvironment(new TWebEnvironment);

// The HTTPS server and the deployment that names it for the version export and the update.
class TWebFixture : public ::testing::Test
{
protected:
    // The certificates come first because the server needs them, and the server before the
    // deployment because its port is known only once it listens.
    void SetUp() override
    {
        ASSERT_TRUE(Certs().Ok()) << Certs().Error().toStdString();
        Web = std::make_unique<THttpsTestServer>(Certs());
        ASSERT_TRUE(Web->Ok());
        Deployment.VersionExportHost = QStringLiteral("127.0.0.1:%1").arg(Web->Port());
        Deployment.VersionExportKey = QStringLiteral("klic-exportu");
        Deployment.UpdateAddress = Web->Origin();
        gSelectedDatabase.Deployment = &Deployment;
        // Lets the HTTPS client accept the certificate that the test CA issued for the local
        // server.
        HttpsCaFile = Certs().CaCert();
    }
    void TearDown() override
    {
        // The version thread is ended first, since it works with the deployment and the CA file
        // that are taken away next.
        FreeAppVerThread();
        HttpsCaFile.clear();
        gSelectedDatabase.Deployment = nullptr;
    }
    // The version thread's answer for the export page Body.
    void RunVersionThread(const QByteArray *Body)
    {
        // With a null Body no page is set, and the thread meets whatever the deployment's host
        // answers.
        if (Body)
            Web->SetPage("/external/export.php", {*Body, "text/xml; charset=utf-8"});
        StartAppVerThread();
        ASSERT_NE(AppVerThread, nullptr);
        // Blocks until the thread is done, so the caller can read FNewVer and FVer without a race.
        AppVerThread->WaitFor();
    }

    // One test CA for the web server of every test here (making one takes seconds).
    static TTestCertificates &Certs()
    {
        if (!gWebCerts)
            gWebCerts = std::make_unique<TTestCertificates>();
        return *gWebCerts;
    }

    // Declared first, so it is destroyed after the server and the deployment.
    TLoginGuard Guard;
    TZephroDeployment Deployment;
    std::unique_ptr<THttpsTestServer> Web;
};

using VersionCheck = TWebFixture;

// Runs the thread once for each page and then asks the dialog, which compares the published
// version. 2025.1.3 and older are not offered, and neither is a page without a complete VER
// element.
TEST_F(VersionCheck, ANewerPublishedVersionIsOfferedAndTheAddressCarriesNoSecret)
{
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    auto D = MakeForm<TDialogLogin>();
    const struct
    {
        const char *Body;
        // True means that the server answered, not that the version is newer: a page without any
        // version gives true with an empty FVer.
        bool NewVer;
        const char *Ver;
        bool Offered;
    } Cases[] = {
        {"<xml><VER>2025.2.0</VER></xml>", true, "2025.2.0", true},
        {"<xml><VER>2026.0.0</VER></xml>", true, "2026.0.0", true},
        {"<xml><VER>2025.1.3</VER></xml>", true, "2025.1.3", false},
        {"<xml><VER>2025.1.2</VER></xml>", true, "2025.1.2", false},
        {"<xml>žádná verze</xml>", true, "", false},
        {"<xml><VER>2025.2.0</xml>", true, "", false},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Body);
        const QByteArray Body(C.Body);
        RunVersionThread(&Body);
        EXPECT_EQ(AppVerThread->FNewVer.load(), C.NewVer);
        EXPECT_EQ(AppVerThread->FVer, QString::fromUtf8(C.Ver));
        // The check switches the timer off once an answer is in, offered or not, so it is switched
        // on again for each case.
        D->TimerTestNoveVerzePresWeb->SetEnabled(true);
        EXPECT_EQ(D->TestNoveVerzePresWeb(), C.Offered);
        EXPECT_FALSE(D->TimerTestNoveVerzePresWeb->Enabled());
    }
    const auto Requests = Web->Requests();
    ASSERT_FALSE(Requests.empty());
    // The export key must travel in the request header and stay out of the address, so the whole
    // path is compared as well as searched for the key.
    EXPECT_EQ(Requests.back().Path, QByteArray("/external/export.php?ot=xml&sn=zephro_verze&lg=zephro"));
    EXPECT_FALSE(Requests.back().Path.contains("klic-exportu"));
    EXPECT_TRUE(Requests.back().Headers.contains("X-Zephro-Export-Key: klic-exportu"));

    // "/n:a": no thread at all.
    PARAMNOZEPHROUPDATE = true;
    StartAppVerThread();
    // The thread of the last case still existed, so a null pointer shows that the start also let
    // go of the old one.
    EXPECT_EQ(AppVerThread, nullptr);
    PARAMNOZEPHROUPDATE = false;
}

// Two parts: a refused connection first, then a live server with a proxy set. If tinyproxy is
// missing, just the second part is skipped.
TEST_F(VersionCheck, NoServerNeverOffersAndAProxyIsUsedWhenAsked)
{
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    auto D = MakeForm<TDialogLogin>();
    // A port that refuses connections makes the thread fail quickly, without waiting for a
    // timeout.
    Deployment.VersionExportHost = QStringLiteral("127.0.0.1:%1").arg(TLoopbackListener::RefusedPort());
    RunVersionThread(nullptr);
    EXPECT_FALSE(AppVerThread->FNewVer.load());
    D->TimerTestNoveVerzePresWeb->SetEnabled(true);
    EXPECT_FALSE(D->TestNoveVerzePresWeb());
    // Without an answer the timer must stay on; after an answer the same call switches it off.
    EXPECT_TRUE(D->TimerTestNoveVerzePresWeb->Enabled()) << "the dialog goes on asking";

    TTinyproxy Proxy(Web->Port());
    if (!Proxy.Ok())
        GTEST_SKIP() << Proxy.Why().toStdString();
    Deployment.VersionExportHost = QStringLiteral("127.0.0.1:%1").arg(Web->Port());
    PROXY = true;
    PROXYSTR = QStringLiteral("127.0.0.1:%1").arg(Proxy.Port());
    // There is no xml element around it, so the VER tags alone have to be enough to find the
    // version.
    const QByteArray Body("<VER>2025.2.0</VER>");
    RunVersionThread(&Body);
    EXPECT_TRUE(AppVerThread->FNewVer.load());
    EXPECT_EQ(AppVerThread->FVer, QStringLiteral("2025.2.0"));
    // A proxy text that names no proxy (":0", the proxy detection's text for none) goes directly.
    PROXYSTR = QStringLiteral(":0");
    // PROXY is still true, so the text alone has to make the thread go directly.
    RunVersionThread(&Body);
    EXPECT_TRUE(AppVerThread->FNewVer.load());
}

// zephro-server that names the archives' hashes, the login dialog with its download panel.
class SelfUpdate : public TWebFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Work.isValid());
        // Built by the first test that needs it and reused, because the time stamps inside a new
        // archive would change its hash.
        if (gUpdater.isEmpty())
            gUpdater = ZipOf(Work.path(), QStringLiteral("u.zip"),
                             {{QStringLiteral("ZephroUpdater.exe"), QStringLiteral("b'#!/bin/sh\\nexit 0\\n'")}});
        if (gClient.isEmpty())
            gClient = ZipOf(Work.path(), QStringLiteral("c.zip"),
                            {{QStringLiteral("zephro"), QStringLiteral("bytes(range(256)) * 1200")},
                             {QStringLiteral("Lib/modul.so"), QStringLiteral("b'modul'")}});
        Updater = gUpdater;
        Client = gClient;
        ASSERT_FALSE(Updater.isEmpty());
        ASSERT_FALSE(Client.isEmpty());
        // The base creates the web server, so it has to run before the pages are set. It is called
        // after the archives are known to exist.
        TWebFixture::SetUp();
        Web->SetPage("/i/zephro/ZephroUpdater.exe.zip", {Updater});
        Web->SetPage("/i/zephro/Zephro64.zip", {Client});
        // The program folder and its Update folder lie inside the temporary directory, so the
        // update never touches a real installation.
        xDirMain = Work.filePath(QStringLiteral("program"));
        DiskDirUpdate = Work.filePath(QStringLiteral("program/Update"));
        ASSERT_TRUE(QDir().mkpath(DiskDirUpdate));
        // The command line is global; it is saved here and put back in TearDown.
        SavedArgs = ZephroCommandLine;
        // Includes a password so that the tests can see that it does not reach the updater, and
        // /n:v so that the added letter shows.
        ZephroCommandLine = {QStringLiteral("/u:user1"), QStringLiteral("/p:tajne"), QStringLiteral("/n:v")};
    }
    void TearDown() override
    {
        ZephroCommandLine = SavedArgs;
        TWebFixture::TearDown();
    }
    // A zephro-server of its own that names Hashes (and the dialog that asks it).
    void ServeHashes(const QString &UpdaterHash, const QString &ClientHash)
    {
        TZephroServerFixture::TOptions O;
        O.FileStore = false;
        // Each argument has the form archive name = hash. An empty hash leaves the archive
        // unnamed, which is how a test gets a server that knows no hashes.
        if (!UpdaterHash.isEmpty())
            O.ExtraServeArgs << QStringLiteral("--client-update") << QStringLiteral("ZephroUpdater.exe.zip=") + UpdaterHash;
        if (!ClientHash.isEmpty())
            O.ExtraServeArgs << QStringLiteral("--client-update") << QStringLiteral("Zephro64.zip=") + ClientHash;
        HashServer = std::make_unique<TZephroServerFixture>(O);
        ASSERT_TRUE(HashServer->Ok()) << HashServer->Error().toStdString();
        // This server has a CA of its own, separate from the one of the web server, and the dialog
        // needs it to connect.
        Deployment.TlsCaFile = HashServer->CaCert();
        D = MakeForm<TDialogLogin>();
        D->UpdateServerAddress = HashServer->Address();
        D->UpdateServerPort = HashServer->Port();
    }
    QString Program(const QString &Name) const { return QDir(xDirMain).filePath(Name); }
    // The updater is extracted into the private update folder and run from there.
    QString UpdaterPath() const { return QDir(DiskDirUpdate).filePath(QStringLiteral("ZephroUpdater.exe")); }

    QTemporaryDir Work;
    QByteArray Updater, Client;
    QStringList SavedArgs;
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    // Records the path and the arguments of each start, which the tests then compare.
    TStarterDouble Starter;
    std::unique_ptr<TZephroServerFixture> HashServer;
    // Declared last, so the dialog is destroyed before the server and the doubles it works with.
    TFormPtr<TDialogLogin> D;
};

// The whole way through: both archives are fetched, their hashes match, both are extracted and the
// updater is started once.
TEST_F(SelfUpdate, TheCheckedUpdaterStartsWithTheAdjustedCommandLine)
{
    ServeHashes(Sha256(Updater), Sha256(Client));
    ASSERT_TRUE(D->UpdateZephro());
    ASSERT_EQ(Starter.Starts.size(), 1u);
    EXPECT_EQ(Starter.Starts[0].first, UpdaterPath());
    // The password is gone and /n:v has become /n:va; the arguments arrive as a list, not as one
    // text.
    EXPECT_EQ(Starter.Starts[0].second, (QStringList{QStringLiteral("/u:user1"), QStringLiteral("/n:va")}));
    // Entries written by writestr carry no execute permission, so the update has to set it after
    // extracting.
    EXPECT_TRUE(QFileInfo(UpdaterPath()).isExecutable());
    EXPECT_FALSE(QFile::exists(Program(QStringLiteral("ZephroUpdater.exe")))) << "nothing is written beside the program";
    // Five bytes are the word modul, so the client archive was extracted with its subfolder.
    EXPECT_EQ(QFile(QDir(DiskDirUpdate).filePath(QStringLiteral("Lib/modul.so"))).size(), 5);
    EXPECT_FALSE(QFile::exists(QDir(DiskDirUpdate).filePath(QStringLiteral("Zephro64.zip"))));
    EXPECT_FALSE(QFile::exists(QDir(DiskDirUpdate).filePath(QStringLiteral("ZephroUpdater.exe.zip"))));
    EXPECT_TRUE(D->ZpPanelDownload->Visible());
    EXPECT_TRUE(Boxes.Boxes.empty());
    // The bar ends in KiB for the client's ~300 KB.
    EXPECT_EQ(D->ProgressBarDwnl->MaxValue(), int(std::lround(Client.size() / 1024.0)));
    EXPECT_EQ(D->ProgressBarDwnl->Position(), D->ProgressBarDwnl->MaxValue());
}

TEST_F(SelfUpdate, ATamperedOrUnnamedArchiveStartsNothing)
{
    const struct
    {
        const char *Case;
        // Chooses which archive is spoiled: true changes the updater, false the client. In the
        // last case the missing hashes alone already have to refuse the update.
        bool TamperUpdater;
        bool NameHashes;
    } Cases[] = {{"tampered updater", true, true}, {"tampered client", false, true}, {"no hashes", false, false}};
    // Remembers what the running hash server was started with, so that a new one is started just
    // when the need changes.
    bool Named = false;
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Case);
        Boxes.Boxes.clear();
        // A checked updater may remain from the previous case, so the folders are made anew;
        // otherwise the checks below would see the old file.
        QDir(xDirMain).removeRecursively();
        QDir().mkpath(DiskDirUpdate);
        // Works on a copy, so the archive kept for the hashes and for the next case stays intact.
        QByteArray Served = Updater;
        if (C.TamperUpdater)
            Served[Served.size() / 2] = char(Served[Served.size() / 2] ^ 0x55);
        Web->SetPage("/i/zephro/ZephroUpdater.exe.zip", {Served});
        // One extra byte after the end changes the hash but not the entries of the zip.
        Web->SetPage("/i/zephro/Zephro64.zip", {C.TamperUpdater ? Client : Client + "x"});
        // One server for the cases that name the hashes, another for the one that does not.
        if (!HashServer || Named != C.NameHashes) {
            // The dialog refers to the server by address and port, so it goes first; ServeHashes
            // then makes both again.
            D.reset();
            HashServer.reset();
            if (C.NameHashes)
                ServeHashes(Sha256(Updater), Sha256(Client));
            else
                ServeHashes(QString(), QString());
            Named = C.NameHashes;
        }
        EXPECT_FALSE(D->UpdateZephro());
        EXPECT_TRUE(Starter.Starts.empty());
        ASSERT_EQ(Boxes.Boxes.size(), 1u);
        EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("Nebyl nalezen modul pro automatickou aktualizaci")));
        // Nothing of a refused archive is kept or extracted (a checked updater may stay).
        QStringList Kept = QDir(DiskDirUpdate).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        Kept.removeAll(QStringLiteral("ZephroUpdater.exe"));
        EXPECT_TRUE(Kept.isEmpty()) << Kept.join(u' ').toStdString();
        // An updater may remain in the tampered client case alone, because there its own archive
        // matched its hash.
        if (C.TamperUpdater || !C.NameHashes) {
            EXPECT_FALSE(QFile::exists(UpdaterPath()));
        }
    }
}

// The close button is pressed while the client archive is loading. By then the updater is already
// extracted, yet it must not be started.
TEST_F(SelfUpdate, AStopInTheSecondDownloadStartsNothing)
{
    ServeHashes(Sha256(Updater), Sha256(Client));
    Web->SetPage("/i/zephro/Zephro64.zip", {Client, "application/zip", 1000});
    // UpdateZephro does not return until it is finished, so the click has to come from a timer
    // that fires while it processes events.
    QTimer Stopper;
    QObject::connect(&Stopper, &QTimer::timeout, [&] {
        // Waits until the second download has begun. The StopDownload check prevents another
        // click, which would open a second question box.
        if (Web->Started("/i/zephro/Zephro64.zip") > 0 && !D->StopDownload)
            D->ZpImBtnDockFrameCloseClick(nullptr);
    });
    Stopper.start(20);
    EXPECT_FALSE(D->UpdateZephro());
    Stopper.stop();
    Web->Release();
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("Má se přerušit nahrávání nové verze a ukončit Zephro?")));
    EXPECT_TRUE(D->StopDownload);
    EXPECT_TRUE(AutoStart);
    EXPECT_TRUE(Starter.Starts.empty());
    EXPECT_TRUE(QFile::exists(UpdaterPath())) << "the first archive was extracted";
    EXPECT_FALSE(D->ZpPanelDownload->Visible());
    EXPECT_FALSE(QFile::exists(QDir(DiskDirUpdate).filePath(QStringLiteral("Zephro64.zip"))));
}

TEST_F(SelfUpdate, TheBarCountsInKibibytesUpToAMebibyteThenInMebibytes)
{
    // No hash is needed here; the call is made because it creates the dialog.
    ServeHashes(QString(), QString());
    bool Cancel = false;
    // The times are fractions of a day, so 1.0 / 86400 is one second. A total of 800 * 1024 bytes
    // is below a MiB and is divided by 1024, which gives a bar of 800 with the position at 400.
    D->DownloadAndExtractFileProgressEventProc(800 * 1024, 400 * 1024, Cancel, 1.0 / 86400, 1.0 / 86400, 0, 0, 50, false);
    EXPECT_EQ(D->ProgressBarDwnl->MaxValue(), 800);
    EXPECT_EQ(D->ProgressBarDwnl->Position(), 400);
    EXPECT_EQ(D->ZpLabelSize->Text(), QStringLiteral("<b>nahrává se - downloading: 0 MB / 0 MB"));
    // Above a MiB the divisor is 1048576, so the bar goes to 5. An elapsed time of 2.0 / 86400
    // reads 0:00:02, and with no time remaining the second halves of both labels are dashes.
    D->DownloadAndExtractFileProgressEventProc(5 * 1048576, 5 * 1048576, Cancel, 2.0 / 86400, 0, 5, 5, 100, false);
    EXPECT_EQ(D->ProgressBarDwnl->MaxValue(), 5);
    EXPECT_EQ(D->ProgressBarDwnl->Position(), 5);
    EXPECT_EQ(D->ZpLabelSize->Text(), QStringLiteral("<b>nahrává se - downloading: 5 MB / - MB"));
    EXPECT_EQ(D->ZpLabelTime->Text(), QStringLiteral("<b>čas - time: 0:00:02 / -:-:-"));
    EXPECT_FALSE(Cancel);
    // A stop reaches the download through the Cancel reference, which the calls before had to
    // leave false.
    D->StopDownload = true;
    D->DownloadAndExtractFileProgressEventProc(1000, 10, Cancel, 0, 0, 0, 0, 1, false);
    EXPECT_TRUE(Cancel);
    // 1000 is less than 1024 and would round to a bar of 1, so such small files are counted in
    // plain bytes.
    EXPECT_EQ(D->ProgressBarDwnl->MaxValue(), 1000) << "up to a KiB in bytes";
}

} // namespace
