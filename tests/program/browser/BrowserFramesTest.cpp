// The browser frames and the pop-up dialog on the web engine, against pages of a loopback HTTP
// server (and an HTTPS server whose certificate the engine does not trust). The engine's process
// starts once for the suite; the frames' timers follow a manual clock.
#include "program/browser/BrowserCertificate.h"
#include "program/browser/BrowserEngine.h"
#include "program/browser/BrowserPage.h"
#include "program/browser/BrowserTrust.h"
#include "program/browser/dlgBrowser.h"
#include "program/browser/dlgCertificate.h"
#include "program/browser/fraBrowser.h"
#include "program/browser/fraBrowserEdge.h"
#include "program/browser/uBrowserHttps.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"

#include "fixtures/HttpTestServer.h"
#include "fixtures/HttpsTestServer.h"
#include "fixtures/LoopbackListener.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/TestCertificates.h"
#include "fixtures/Waiting.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpPanel.h"
#include "platform/Messages.h"
#include "platform/Threads.h"

#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QUrlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QFile>
#include <QWebEngineView>

#include <gtest/gtest.h>

// The web engine's library frees some of its own objects through a base of another size (its fault):
// that one check of the address checker is left out of this program.
extern "C" const char *__asan_default_options() { return "detect_leaks=1:abort_on_error=0:new_delete_type_mismatch=0"; }

namespace {

// The engine refuses to run its sandbox as root and has no GPU here; its data go to a folder of
// the test run.
void BrowserTestEnvironment()
{
    static const bool Done = [] {
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-gpu-compositing");
        static QTemporaryDir *Folder = new QTemporaryDir;
        SetBrowserDataFolder(Folder->path());
        return true;
    }();
    (void)Done;
}

bool Spin(const std::function<bool()> &Done, int Ms = zptest::WaitCeilingMs)
{
    return zptest::WaitUntil(Done, [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        DispatchPostedMessages();
    }, Ms);
}

QByteArray Page(const char *Title, const char *Body = "")
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + Title +
           "</title></head><body>" + Body + "</body></html>";
}

class BrowserFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BrowserTestEnvironment();
        ASSERT_TRUE(Http.Ok());
        Http.SetPage("/a.html", Page("Strana A", "<a href=\"/b.html\">B</a>"));
        Http.SetPage("/b.html", Page("Strana B"));
        Http.SetPage("/c.html", Page("Strana C"));
        Http.SetPage("/ok.php", Page("Portál", "Session prodloužena"));
        Http.SetPage("/out.php", Page("Portál", "Uživatel musí být přihlášen"));
        Http.SetPage("/vyvoj/zuqv/session_keeper.php", Page("Portál", "Session prodloužena"));
        Http.SetPage("/popup.html",
                     Page("Otvírač", "<script>window.open('/b.html', 'p', 'width=300,height=200');</script>"));
        Http.SetPage("/closer.html", Page("Zavírač", "<script>setTimeout(function(){window.close();}, 50);</script>"));
        Http.SetPage("/closing.html",
                     Page("Otvírač 2", "<script>window.open('/closer.html', 'q', 'width=320,height=210');</script>"));
        Http.SetPage("/newtab.html", Page("Nová karta", "<script>window.open('/c.html');</script>"));
        // The keep-alive's default page is below the portal of the connected instance.
        Deployment.PortalAddress = Http.Origin();
        gSelectedDatabase.Deployment = &Deployment;
        PreviousClock = SetClock(&Clock);
        Form = new TZpForm(nullptr);
        Form->SetClientWidth(800);
        Form->SetClientHeight(500);
    }
    void TearDown() override
    {
        for (TZpFrame *F : Frames) {
            F->BeforeDestruction();
            delete F;
        }
        delete Form;
        SetClock(PreviousClock);
        gSelectedDatabase.Deployment = nullptr;
    }

    template <class T>
    T *MakeFrame(const QStringList &Params)
    {
        auto *F = NewFrame<T>(Form, nullptr);
        F->SetAlign(alClient);
        F->OnFceCMD = [this](TCSCMD Fce, const QString &Text, TObject *) { Commands.emplace_back(Fce, Text); };
        TStringList L;
        for (const QString &P : Params)
            L.Add(P);
        F->SetParams(&L);
        Frames.push_back(F);
        F->AfterCreate();
        return F;
    }
    int CountOf(TCSCMD Fce, const QString &Text = QString()) const
    {
        int N = 0;
        for (const auto &[F, T] : Commands)
            N += F == Fce && (Text.isNull() || T == Text);
        return N;
    }
    QString LastOf(TCSCMD Fce) const
    {
        for (auto It = Commands.rbegin(); It != Commands.rend(); ++It)
            if (It->first == Fce)
                return It->second;
        return QString();
    }
    bool LogHas(const QString &Part) const
    {
        for (const auto &[F, T] : Commands)
            if (F == cs_cmdAppDebugAddToLog && T.startsWith(QLatin1String("#Browser ")) && T.contains(Part))
                return true;
        return false;
    }

    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    THttpTestServer Http;
    TZephroDeployment Deployment;
    TManualClock Clock;
    TClock *PreviousClock = nullptr;
    TZpForm *Form = nullptr;
    std::vector<TZpFrame *> Frames;
    std::vector<std::pair<TCSCMD, QString>> Commands;
};

TEST_F(BrowserFrames, HistoryFollowsCompletedPages)
{
    TZpFrameBrowser *F = MakeFrame<TZpFrameBrowser>({Http.Url("/a.html"), QStringLiteral("no-url")});
    // Without a server the home menu's query reports the lost connection and the menu stays empty.
    EXPECT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(F->PopupMenuHome->Items()->Count(), 0);
    EXPECT_FALSE(F->ZpPanel1->Visible());
    ASSERT_TRUE(Spin([&] { return F->WebTitle == u"Strana A"; }));
    EXPECT_EQ(F->HistoryList->size(), 1);
    EXPECT_EQ(LastOf(cs_cmdModSetCaption), QStringLiteral("Strana A"));
    EXPECT_TRUE(LogHas(QStringLiteral("url>") + Http.Url("/a.html")));
    EXPECT_FALSE(F->ZpImBtnBack->Enabled());

    F->SetAddressText(Http.Url("/b.html"));
    F->FindAddress();
    ASSERT_TRUE(Spin([&] { return F->WebTitle == u"Strana B" && F->HistoryList->size() == 2; }));
    EXPECT_EQ(F->HistoryIndex, 1);
    EXPECT_TRUE(F->ZpImBtnBack->Enabled());
    EXPECT_EQ(F->ComboItems.value(0), Http.Url("/b.html"));

    // Back, then the page completes: the entries after it are gone.
    F->ZpImBtnBack->OnPress(F->ZpImBtnBack);
    ASSERT_TRUE(Spin([&] { return F->WebTitle == u"Strana A"; }));
    EXPECT_EQ(F->HistoryIndex, 0);
    EXPECT_EQ(F->HistoryList->size(), 1);
    EXPECT_FALSE(F->ZpImBtnForward->Enabled());
    // The same address again gives no second entry; a page without "http" gives none.
    F->SetAddressText(Http.Url("/a.html"));
    F->FindAddress();
    ASSERT_TRUE(Spin([&] { return Http.Count(QStringLiteral("/a.html")) == 3; }));
    F->SetAddressText(QStringLiteral("about:blank"));
    F->FindAddress();
    ASSERT_TRUE(Spin([&] { return F->WebBrowser1->View()->url().toString() == u"about:blank" && !F->ZpImBtnStop->Enabled(); }));
    Spin([] { return false; }, 300);
    EXPECT_EQ(F->HistoryList->size(), 1);

    // New parameters empty the history and open their first line.
    F->SendMessage(mtDBChParams, Http.Url("/c.html"));
    EXPECT_EQ(F->HistoryIndex, -1);
    ASSERT_TRUE(Spin([&] { return F->WebTitle == u"Strana C"; }));
    EXPECT_EQ(F->HistoryIndex, 0);
    EXPECT_TRUE(F->ZpPanel1->Visible());
}

TEST_F(BrowserFrames, KeepAliveSignsInOnce)
{
    TZpFrameBrowser *F = MakeFrame<TZpFrameBrowser>({Http.Url("/a.html")});
    ASSERT_TRUE(Spin([&] { return F->WebTitle == u"Strana A"; }));
    // Ten minutes on: the keep-alive page of the connected instance's portal.
    Clock.Advance(600000);
    ASSERT_TRUE(Spin([&] { return F->PredanePrihlaseni == ppOK; }));
    EXPECT_EQ(Http.Count(QStringLiteral("/vyvoj/zuqv/session_keeper.php")), 1);
    EXPECT_FALSE(F->bRefreshConnection);
    EXPECT_TRUE(LogHas(QStringLiteral("refreshweb + ")));

    // Signed out with the switch down: one hand-over request.
    F->SendMessage(mtAppOpenPortalBrowser, Http.Url("/out.php"));
    ASSERT_TRUE(Spin([&] { return F->PredanePrihlaseni == ppUnkw && !F->bRefreshConnection; }));
    EXPECT_EQ(CountOf(cs_cmdAppOpenPortalBrowser, QStringLiteral("REDIR URL=session_keeper.php")), 1);
    F->Timer1Timer();
    EXPECT_EQ(F->ZpImBtnPredanePrihlaseni->ImageIndex(), 170);
    // With the wire down: none.
    ClientIsDisconnect = true;
    F->SendMessage(mtAppOpenPortalBrowser, Http.Url("/out.php"));
    ASSERT_TRUE(Spin([&] { return Http.Count(QStringLiteral("/out.php")) == 2 && !F->bRefreshConnection; }));
    ClientIsDisconnect = false;
    EXPECT_EQ(CountOf(cs_cmdAppOpenPortalBrowser), 1);
    // The hand-over's address signs in.
    F->SendMessage(mtAppOpenPortalBrowser, Http.Url("/ok.php"));
    ASSERT_TRUE(Spin([&] { return F->PredanePrihlaseni == ppOK; }));
    F->Timer1Timer();
    EXPECT_EQ(F->ZpImBtnPredanePrihlaseni->ImageIndex(), 169);
    // The switch's setting.
    F->SendMessage(mtIni, QStringLiteral("cIniUdrzovatSpojeni 0"));
    EXPECT_FALSE(F->ZpImBtnPredanePrihlaseni->Down());
    F->SettingsSave();
    EXPECT_EQ(LastOf(cs_cmdModIniWrite), QStringLiteral("cIniUdrzovatSpojeni 0"));
}

TEST_F(BrowserFrames, PopupsOpenInTheDialog)
{
    TZpFrameBrowser *F = MakeFrame<TZpFrameBrowser>({Http.Url("/popup.html")});
    ASSERT_TRUE(Spin([&] { return F->dlgBr && F->dlgBr->Caption() == u"Strana B"; }));
    EXPECT_TRUE(F->dlgBr->Visible());
    EXPECT_EQ(F->dlgBr->ClientWidth(), 300);
    EXPECT_EQ(F->dlgBr->ClientHeight(), 200);
    // The first dialog is watched by a guarded pointer: its replacement may be made at the very
    // address it freed, so comparing addresses would not tell the two apart.
    const QPointer<TZpDialogBrowser> First = F->dlgBr;
    // The next pop-up replaces the dialog; a page that closes its window leaves it blank and hidden.
    F->SetAddressText(Http.Url("/closing.html"));
    F->FindAddress();
    ASSERT_TRUE(Spin([&] { return !First && F->dlgBr && Http.Count(QStringLiteral("/closer.html")) == 1; }))
        << Http.Requests().join(u' ').toStdString();
    ASSERT_TRUE(Spin([&] { return !F->dlgBr->Visible(); }));
    ASSERT_TRUE(Spin([&] { return F->dlgBr->WebBrowser1->View()->url().toString() == u"about:blank"; }));
    // A script's plain new window opens in the frame itself.
    F->SetAddressText(Http.Url("/newtab.html"));
    F->FindAddress();
    ASSERT_TRUE(Spin([&] { return F->WebTitle == u"Strana C"; }));
    EXPECT_EQ(CountOf(cs_cmdModLoad), 0);
}

// What openssl says of a certificate file: "subject=", "issuer=", "sha256 Fingerprint=" lines.
QMap<QString, QString> OpensslSays(const QString &File)
{
    QProcess P;
    P.start(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-in"), File, QStringLiteral("-noout"),
                                         QStringLiteral("-subject"), QStringLiteral("-issuer"),
                                         QStringLiteral("-fingerprint"), QStringLiteral("-sha256"),
                                         QStringLiteral("-nameopt"), QStringLiteral("RFC2253")});
    P.waitForFinished(30000);
    QMap<QString, QString> Said;
    for (const QString &Line : QString::fromLatin1(P.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype Eq = Line.indexOf(u'=');
        Said[Line.left(Eq).toLower()] = Line.mid(Eq + 1).trimmed();
    }
    return Said;
}

QString PageText(TZpFrameBrowserBase *F)
{
    QString Text;
    bool Done = false;
    F->WebBrowser1->Page()->toPlainText([&](const QString &T) {
        Text = T;
        Done = true;
    });
    Spin([&] { return Done; });
    return Text;
}

TEST_F(BrowserFrames, UntrustedCertificateShowsTheErrorPageAndTheChain)
{
    TTestCertificates Certificates;
    THttpsTestServer Https(Certificates);
    ASSERT_TRUE(Https.Ok());
    Https.SetPage("/tajne.html", {Page("Tajné"), "text/html"});
    const QString Address = Https.Origin() + QStringLiteral("/tajne.html");
    const QMap<QString, QString> Said = OpensslSays(Certificates.ServerCert());
    ASSERT_EQ(Said.value(QStringLiteral("subject")), QStringLiteral("CN=localhost"));
    for (const bool Engine : {false, true}) {
        TZpFrameBrowserBase *F = Engine ? static_cast<TZpFrameBrowserBase *>(MakeFrame<TZpFrameBrowserEdge>({Address}))
                                        : MakeFrame<TZpFrameBrowser>({Address});
        Clock.Advance(100);
        // The page is not shown: the error page names the cause, the subject and the issuer.
        ASSERT_TRUE(Spin([&] { return F->WebBrowser1->Page()->ShowsRefusedCertificate() &&
                                      F->WebTitle == u"Certifikát stránky není platný"; }))
            << Engine;
        const QString Text = PageText(F);
        EXPECT_TRUE(Text.contains(QStringLiteral("Stránka nebyla zobrazena: certifikát serveru není platný"))) << Engine;
        EXPECT_TRUE(Text.contains(F->WebBrowser1->Page()->Refused().Cause)) << Text.toStdString();
        EXPECT_FALSE(F->WebBrowser1->Page()->Refused().Cause.isEmpty());
        EXPECT_TRUE(Text.contains(QStringLiteral("CN=localhost"))) << Text.toStdString();
        EXPECT_TRUE(Text.contains(Said.value(QStringLiteral("issuer")))) << Text.toStdString();
        EXPECT_TRUE(Text.contains(Address)) << Text.toStdString();
        EXPECT_EQ(Https.Started("/tajne.html"), 0);
        if (auto *H = dynamic_cast<TZpFrameBrowser *>(F)) {
            // The HTTPS indicator stays off; its click shows the refused chain.
            ASSERT_TRUE(Spin([&] { return LogHas(QStringLiteral("web title2:Certifikát stránky")); }));
            EXPECT_EQ(H->ZpPanel2->Tag(), 4);
            H->ZpLabelAdresa->OnClick(H->ZpLabelAdresa);
        } else {
            static_cast<TZpFrameBrowserEdge *>(F)->ZpImBtnCertifikat->OnPress(nullptr);
        }
        // The dialog lists the server's certificate as openssl reads it.
        ASSERT_NE(F->dlgCert, nullptr);
        EXPECT_TRUE(F->dlgCert->Visible());
        ASSERT_GE(F->dlgCert->Lines.size(), 7);
        EXPECT_TRUE(F->dlgCert->ZpLabelPricina->Visible());
        QStringList Shown;
        for (TZpLabel *L : F->dlgCert->Lines)
            Shown << ZpLabel::HTML2Text(L->Text()).replace(QChar(0xA0), u' ').trimmed();
        EXPECT_EQ(Shown.value(0), QStringLiteral("1. CN=localhost"));
        EXPECT_EQ(Shown.value(1), QStringLiteral("Vydáno pro: CN=localhost"));
        EXPECT_EQ(Shown.value(2), QStringLiteral("Vydal: ") + Said.value(QStringLiteral("issuer")));
        EXPECT_TRUE(Shown.value(3).startsWith(QStringLiteral("Platnost: od "))) << Shown.value(3).toStdString();
        const QString Fingerprint = Said.value(QStringLiteral("sha256 fingerprint"));
        ASSERT_EQ(Fingerprint.size(), 95);
        EXPECT_EQ(Shown.value(4), QStringLiteral("Otisk SHA-256:"));
        EXPECT_EQ(Shown.value(5), Fingerprint.left(47));
        EXPECT_EQ(Shown.value(6), Fingerprint.mid(48));
    }
}

TEST_F(BrowserFrames, TheChainOfASecurePageIsAskedOfItsServer)
{
    const TTestCertificates &Certificates = SharedTestCertificates();
    THttpsTestServer Https(Certificates);
    ASSERT_TRUE(Https.Ok());
    QString Error;
    const QList<QSslCertificate> Chain = FetchCertificateChain(QStringLiteral("127.0.0.1"), Https.Port(), 10000, Error);
    ASSERT_FALSE(Chain.isEmpty()) << Error.toStdString();
    const QMap<QString, QString> Said = OpensslSays(Certificates.ServerCert());
    EXPECT_EQ(CertificateNameText(Chain[0], false), Said.value(QStringLiteral("subject")));
    EXPECT_EQ(CertificateNameText(Chain[0], true), Said.value(QStringLiteral("issuer")));
    EXPECT_EQ(CertificateFingerprintText(Chain[0]), Said.value(QStringLiteral("sha256 fingerprint")));
    EXPECT_TRUE(Https.Requests().empty()) << "nothing is asked after the handshake";
    // No server there: no chain, and why.
    EXPECT_TRUE(FetchCertificateChain(QStringLiteral("127.0.0.1"), TLoopbackListener::RefusedPort(), 10000, Error).isEmpty());
    EXPECT_FALSE(Error.isEmpty());
}

// The chain a page's server presents counts as valid with the deployment's CA file when it
// verifies against that file alone, now, for the page's host and for a server.
TEST(BrowserTrust, AChainVerifiesOnlyAgainstTheCaFileForThePagesHost)
{
    const TTestCertificates &Certs = SharedTestCertificates();
    ASSERT_TRUE(Certs.Ok()) << Certs.Error().toStdString();
    TTestCertificates Foreign;
    ASSERT_TRUE(Foreign.Ok()) << Foreign.Error().toStdString();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString NoPem = Dir.filePath(QStringLiteral("none.pem"));
    {
        QFile F(NoPem);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("nothing here\n");
    }
    // Signed by the CA for the host, but for e-mail protection only (the line after the names is
    // one more line of the extensions).
    ASSERT_TRUE(Foreign.MakeCert(QStringLiteral("mail.pem"), OpensslDate(-1), OpensslDate(20),
                                 QStringLiteral("DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=emailProtection")))
        << Foreign.Error().toStdString();
    const auto Chain = [](const QString &File) { return QSslCertificate::fromPath(File); };
    const QString Page = QStringLiteral("https://127.0.0.1:9356/");
    const struct
    {
        const char *Name;
        QString Cert;
        QString Url;
        QString Ca;
        bool Valid;
    } Cases[] = {
        {"the CA, its IP address", Certs.ServerCert(), Page, Certs.CaCert(), true},
        {"the CA, its host name", Certs.ServerCert(), QStringLiteral("https://localhost:9356/x"), Certs.CaCert(), true},
        {"another host", Certs.ServerCert(), QStringLiteral("https://127.0.0.2/"), Certs.CaCert(), false},
        {"issued for another host", Certs.OtherHostCert(), Page, Certs.CaCert(), false},
        {"expired", Certs.ExpiredCert(), Page, Certs.CaCert(), false},
        {"self-signed", Certs.SelfSignedCert(), Page, Certs.CaCert(), false},
        {"another CA", Certs.ServerCert(), Page, Foreign.CaCert(), false},
        {"not for a server", Foreign.Path(QStringLiteral("mail.pem")), Page, Foreign.CaCert(), false},
        {"no CA file", Certs.ServerCert(), Page, QString(), false},
        {"a CA file without certificates", Certs.ServerCert(), Page, NoPem, false},
        {"a CA file that is not there", Certs.ServerCert(), Page, Dir.filePath(QStringLiteral("gone.pem")), false},
        {"not HTTPS", Certs.ServerCert(), QStringLiteral("http://127.0.0.1:9356/"), Certs.CaCert(), false},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        QString Why;
        const QList<QSslCertificate> Presented = Chain(C.Cert);
        ASSERT_FALSE(Presented.isEmpty());
        EXPECT_EQ(ChainVerifiesWithCaFile(Presented, QUrl(C.Url), C.Ca, Why), C.Valid) << Why.toStdString();
        EXPECT_EQ(Why.isEmpty(), C.Valid) << Why.toStdString();
    }
    QString Why;
    EXPECT_FALSE(ChainVerifiesWithCaFile({}, QUrl(Page), Certs.CaCert(), Why));
    EXPECT_FALSE(Why.isEmpty());
}

// The home page of the deployment: the web page of a running zephro-server, whose certificate is
// of the deployment's CA. With that CA file both frames show it; without one, with another CA, or
// from a server whose certificate names another host, the error page stands in its place.
TEST_F(BrowserFrames, TheServersHomePageShowsThroughTheDeploymentsCa)
{
    TZephroServerFixture::TOptions O;
    O.WebHome = true;
    O.Login.clear();
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    ASSERT_NE(Server.WebPort(), 0);
    O.TlsCertificate = QStringLiteral("otherhost.pem");
    TZephroServerFixture OtherHost(O);
    ASSERT_TRUE(OtherHost.Ok()) << OtherHost.Error().toStdString();
    TTestCertificates Foreign;
    ASSERT_TRUE(Foreign.Ok());
    const QString WasCa = HttpsCaFile;
    const zptest::TScopeExit Restore([&] { HttpsCaFile = WasCa; });

    // Refused first: the engine keeps a certificate it was told to accept for the rest of its run.
    const struct
    {
        const char *Name;
        QString Home;
        QString Ca;
    } Refused[] = {
        {"no CA file", Server.WebHomeUrl(), QString()},
        {"another CA", Server.WebHomeUrl(), Foreign.CaCert()},
        {"the CA, a certificate for another host", OtherHost.WebHomeUrl(), Server.CaCert()},
    };
    for (const auto &C : Refused) {
        SCOPED_TRACE(C.Name);
        HttpsCaFile = C.Ca;
        Deployment.BrowserHomeAddress = C.Home;
        TZpFrameBrowser *F = MakeFrame<TZpFrameBrowser>({});
        ASSERT_TRUE(Spin([&] { return F->WebBrowser1->Page()->ShowsRefusedCertificate() &&
                                      F->WebTitle == u"Certifikát stránky není platný"; }))
            << F->WebTitle.toStdString();
        EXPECT_TRUE(PageText(F).contains(QStringLiteral("Stránka nebyla zobrazena")));
        EXPECT_EQ(F->WebBrowser1->Page()->Refused().Url.port(), QUrl(C.Home).port());
    }

    HttpsCaFile = Server.CaCert();
    Deployment.BrowserHomeAddress = Server.WebHomeUrl();
    for (const bool Engine : {false, true}) {
        SCOPED_TRACE(Engine);
        TZpFrameBrowserBase *F = Engine ? static_cast<TZpFrameBrowserBase *>(MakeFrame<TZpFrameBrowserEdge>({}))
                                        : MakeFrame<TZpFrameBrowser>({});
        Clock.Advance(100);
        ASSERT_TRUE(Spin([&] { return F->WebTitle == u"Vítejte na ukázkovém serveru Zephro"; }))
            << F->WebTitle.toStdString();
        EXPECT_FALSE(F->WebBrowser1->Page()->ShowsRefusedCertificate());
        EXPECT_EQ(LastOf(cs_cmdModSetCaption), QStringLiteral("Vítejte na ukázkovém serveru Zephro"));
        // The title comes with the page's head; its body may still be on its way.
        QString Text;
        EXPECT_TRUE(Spin([&] {
            Text = PageText(F);
            return Text.contains(QStringLiteral("Co ukázka nabízí"));
        })) << Text.toStdString();
        EXPECT_TRUE(Text.contains(QStringLiteral("Seznam osob"))) << Text.toStdString();
        EXPECT_EQ(F->WebBrowser1->View()->url().toString(), Server.WebHomeUrl());
        if (auto *H = dynamic_cast<TZpFrameBrowser *>(F)) {
            // The HTTPS indicator is on.
            ASSERT_TRUE(Spin([&] { return H->ZpPanel2->Tag() == -1; }));
        }
    }
}

TEST_F(BrowserFrames, SearchTextsReachTheSearchAsOneParameter)
{
    Http.SetPage("/hledat", Page("Hledání"));
    Deployment.BrowserSearchAddress = Http.Url("/hledat?q=%s&lr=cs");
    for (const bool Engine : {false, true}) {
        TZpFrameBrowserBase *F = Engine ? static_cast<TZpFrameBrowserBase *>(MakeFrame<TZpFrameBrowserEdge>({Http.Url("/a.html")}))
                                        : MakeFrame<TZpFrameBrowser>({Http.Url("/a.html")});
        Clock.Advance(100);
        ASSERT_TRUE(Spin([&] { return F->WebTitle == u"Strana A"; }));
        for (const char *Typed : {"a&b=c", "50% sleva"}) {
            const int Before = int(Http.Requests().size());
            F->SetAddressText(QString::fromUtf8(Typed));
            F->FindAddress();
            // The search's request among those made since (the engine may ask for the site's icon
            // after it).
            QString Asked;
            ASSERT_TRUE(Spin([&] {
                const QStringList Made = Http.Requests();
                for (int i = Before; i < Made.size() && Asked.isEmpty(); ++i)
                    if (Made[i].startsWith(u"/hledat"))
                        Asked = Made[i];
                return !Asked.isEmpty();
            })) << Typed << ": " << Http.Requests().join(u' ').toStdString();
            const QUrlQuery Query(QUrl(Http.Url(Asked)));
            const auto Items = Query.queryItems(QUrl::FullyDecoded);
            ASSERT_EQ(Items.size(), 2) << Asked.toStdString();
            EXPECT_EQ(Items[0].first, QStringLiteral("q"));
            EXPECT_EQ(QString(Items[0].second).replace(u'+', u' '), QString::fromUtf8(Typed)) << Asked.toStdString();
            EXPECT_EQ(Items[1], qMakePair(QStringLiteral("lr"), QStringLiteral("cs")));
        }
    }
    EXPECT_TRUE(Http.Requests().contains(QStringLiteral("/hledat?q=a%26b%3Dc&lr=cs")));
    EXPECT_TRUE(Http.Requests().contains(QStringLiteral("/hledat?q=50%25+sleva&lr=cs")));
}

// A page stays on the web: an address given to the frame, a link or a script does not open a
// local file, a script or inline data, and the user hears why; an address the user types does,
// and such a local page reads no other local file.
TEST_F(BrowserFrames, PagesOpenOnlyWebAddressesUnlessTheUserTypedOne)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const auto Write = [&](const QString &Name, const QByteArray &Text) {
        QFile F(Dir.filePath(Name));
        return F.open(QIODevice::WriteOnly) && F.write(Text) == Text.size();
    };
    ASSERT_TRUE(Write(QStringLiteral("tajne.txt"), "tajemstvi"));
    ASSERT_TRUE(Write(QStringLiteral("mistni.html"),
                      Page("Místní", "<script>var x = new XMLHttpRequest(); try { x.open('GET', 'tajne.txt', false); "
                                     "x.send(); document.title = 'přečteno ' + x.responseText; } catch (e) { "
                                     "document.title = 'nepřečteno'; }</script>")));
    const QString Local = QUrl::fromLocalFile(Dir.filePath(QStringLiteral("mistni.html"))).toString();
    Http.SetPage("/naskok.html", Page("Naskok", ("<script>location = '" + Local.toUtf8() + "';</script>").constData()));

    const auto Told = [&] {
        for (const auto &B : Boxes.Boxes)
            if (B.Text.contains(QStringLiteral("není webová")))
                return true;
        return false;
    };
    // Given as the frame's parameter (a link of another program would give it so).
    TZpFrameBrowserEdge *F = MakeFrame<TZpFrameBrowserEdge>({Local});
    Clock.Advance(100);
    ASSERT_TRUE(Spin(Told)) << F->WebBrowser1->View()->url().toString().toStdString();
    EXPECT_NE(F->WebTitle, QStringLiteral("Místní"));
    // Asked for by a page's script (the engine refuses that one itself).
    Boxes.Boxes.clear();
    F->SetAddressText(Http.Url("/naskok.html"));
    F->FindAddress();
    ASSERT_TRUE(Spin([&] { return F->WebTitle == u"Naskok"; }));
    Spin([] { return false; }, 300);
    EXPECT_NE(F->WebTitle, QStringLiteral("Místní"));
    EXPECT_NE(F->WebBrowser1->View()->url().scheme(), QStringLiteral("file"));
    // Typed by the user: it opens, and it cannot read its neighbour.
    Boxes.Boxes.clear();
    F->SetAddressText(Local);
    WORD Enter = VK_RETURN;
    F->ZpEditURL->OnKeyDown(F->ZpEditURL, Enter, TShiftState());
    ASSERT_TRUE(Spin([&] { return F->WebTitle.contains(QStringLiteral("přečteno")); })) << F->WebTitle.toStdString();
    EXPECT_EQ(F->WebTitle, QStringLiteral("nepřečteno"));
    EXPECT_FALSE(Told());
    // The program's own page is shown; it is no navigation of a page's.
    F->WebBrowser1->Page()->SetOwnHtml(QString::fromUtf8(Page("Vlastní stránka")));
    ASSERT_TRUE(Spin([&] { return F->WebBrowser1->Page()->title() == u"Vlastní stránka"; }));
    EXPECT_FALSE(Told());
}

TEST_F(BrowserFrames, EngineFrameHandsNewWindowsOver)
{
    TZpFrameBrowserEdge *F = MakeFrame<TZpFrameBrowserEdge>({Http.Url("/newtab.html")});
    Clock.Advance(100);
    ASSERT_TRUE(Spin([&] { return CountOf(cs_cmdModLoad) == 1; }));
    EXPECT_EQ(LastOf(cs_cmdModLoad), QStringLiteral("exBrowser ") + Http.Url("/c.html"));
    ASSERT_NE(TZpFrameBrowserEdge::PendingNewWindow(), nullptr);
    // The page has loaded before the host opens a new frame for it: that frame shows the page
    // with its title and address, not its own parameter.
    ASSERT_TRUE(Spin([&] { return TZpFrameBrowserEdge::PendingNewWindow()->title() == u"Strana C"; }));
    TZpFrameBrowserEdge *G = MakeFrame<TZpFrameBrowserEdge>({Http.Url("/a.html")});
    Clock.Advance(100);
    ASSERT_TRUE(Spin([&] { return G->WebTitle == u"Strana C"; }));
    EXPECT_EQ(G->AddressText(), Http.Url("/c.html"));
    EXPECT_EQ(LastOf(cs_cmdModSetCaption), QStringLiteral("Strana C"));
    EXPECT_EQ(TZpFrameBrowserEdge::PendingNewWindow(), nullptr);
    EXPECT_EQ(Http.Count(QStringLiteral("/a.html")), 0);
    EXPECT_EQ(F->WebTitle, QStringLiteral("Nová karta"));
    // The first completed page starts the keep-alive; parameters "no-history" change nothing here.
    ASSERT_TRUE(Spin([&] { return F->PredanePrihlaseni == ppOK; }));
    F->SendMessage(mtDBChParams, Http.Url("/b.html") + QStringLiteral(" no-history no-navigate"));
    Clock.Advance(100);
    ASSERT_TRUE(Spin([&] { return F->WebTitle == u"Strana B"; }));
    EXPECT_FALSE(F->ZpPanelNavigace->Visible());
    EXPECT_TRUE(F->ZpImBtnBack->Enabled());
    const QString Report = F->TestReport();
    EXPECT_TRUE(Report.startsWith(QStringLiteral("Test<br>prohlížeč ver.: "))) << Report.toStdString();
    EXPECT_TRUE(Report.contains(QStringLiteral(", initialized<br>kompatibilní s ver.: "))) << Report.toStdString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The gallery, <build>/browser.png at 96 and 144 DPI: the frame with its own history (history
// panel shown) on a page, the engine's frame on the same page, both frames on the home page that
// zephro-server serves (its certificate of the deployment's CA), a pop-up dialog, the frame on the
// error page of a server whose certificate is not trusted, and the certificate dialog of its chain.

#include "program/startup/GalleryTestSupport.h"

namespace {

QImage BrowserGallerySection(THttpTestServer &Http, THttpsTestServer &Https, const TTestCertificates &Certificates,
                             const QString &HomeUrl, TManualClock &Clock, int DPI)
{
    return GallerySection(DPI, [&Http, &Https, &Certificates, &HomeUrl, &Clock] {
        std::vector<QImage> Shots;
        const auto FrameShot = [&Clock](bool Engine, const QString &Url, const QString &Title) {
            auto *Form = new TZpForm(nullptr);
            Form->SetName(Engine ? QStringLiteral("FormEngine") : QStringLiteral("FormHistory"));
            Form->SetClientWidth(Form->GetDPIpix(620));
            Form->SetClientHeight(Form->GetDPIpix(300));
            TZpFrameBrowserBase *F = Engine ? static_cast<TZpFrameBrowserBase *>(NewFrame<TZpFrameBrowserEdge>(Form, nullptr))
                                            : NewFrame<TZpFrameBrowser>(Form, nullptr);
            F->SetAlign(alClient);
            TStringList L;
            L.Add(Url);
            F->SetParams(&L);
            F->AfterCreate();
            if (auto *H = dynamic_cast<TZpFrameBrowser *>(F)) {
                H->ZpImBtnHistorie->SetDown(true);
                H->NastaveniViditelnosti();
            }
            const QImage Shot = FramedShot(Form, [F, &Clock, &Title] {
                // The engine frame opens its page in its second start phase.
                Clock.Advance(100);
                EXPECT_TRUE(Spin([F, &Title] { return F->WebTitle == Title; })) << F->WebTitle.toStdString();
                Spin([] { return false; }, 500);
            });
            F->BeforeDestruction();
            delete F;
            FreeShownForm(Form);
            return Shot;
        };
        Shots.push_back(FrameShot(false, Http.Url("/gallery.html"), QStringLiteral("Ukázka")));
        Shots.push_back(FrameShot(true, Http.Url("/gallery.html"), QStringLiteral("Ukázka")));
        // The home page that zephro-server serves, through the deployment's CA, in both frames.
        Shots.push_back(FrameShot(false, HomeUrl, QStringLiteral("Vítejte na ukázkovém serveru Zephro")));
        Shots.push_back(FrameShot(true, HomeUrl, QStringLiteral("Vítejte na ukázkovém serveru Zephro")));
        auto *D = new TZpDialogBrowser(nullptr);
        D->AfterConstruction();
        D->WebBrowser1->View()->load(QUrl(Http.Url("/gallery.html")));
        Shots.push_back(FramedShot(D, [D] {
            EXPECT_TRUE(Spin([D] { return D->Caption() == u"Ukázka"; }));
            Spin([] { return false; }, 500);
        }));
        FreeShownForm(D);

        // The error page in place of a page refused for its certificate.
        auto *Form = new TZpForm(nullptr);
        Form->SetName(QStringLiteral("FormRefused"));
        Form->SetClientWidth(Form->GetDPIpix(620));
        Form->SetClientHeight(Form->GetDPIpix(300));
        auto *F = NewFrame<TZpFrameBrowser>(Form, nullptr);
        F->SetAlign(alClient);
        TStringList L;
        L.Add(Https.Origin() + QStringLiteral("/tajne.html"));
        F->SetParams(&L);
        F->AfterCreate();
        QString Cause;
        Shots.push_back(FramedShot(Form, [F, &Cause] {
            EXPECT_TRUE(Spin([F] { return F->WebTitle == u"Certifikát stránky není platný"; }));
            Cause = F->WebBrowser1->Page()->Refused().Cause;
            Spin([] { return false; }, 500);
        }));
        F->BeforeDestruction();
        delete F;
        FreeShownForm(Form);

        // The dialog with the server's certificate and its authority's.
        auto *C = new TZpDialogCertificate(nullptr);
        C->AfterConstruction();
        QList<QSslCertificate> Chain = QSslCertificate::fromPath(Certificates.ServerCert());
        Chain += QSslCertificate::fromPath(Certificates.CaCert());
        C->SetChain(Https.Origin() + QStringLiteral("/tajne.html"), Chain, Cause);
        Shots.push_back(FramedShot(C));
        FreeShownForm(C);
        return Shots;
    });
}

TEST_F(BrowserFrames, Gallery)
{
    Http.SetPage("/gallery.html",
                 Page("Ukázka", "<h2 style=\"font-family:'DejaVu Sans'\">Ukázka stránky</h2>"
                                "<p style=\"font-family:'DejaVu Sans'\">Příliš žluťoučký kůň úpěl ďábelské ódy.</p>"));
    TTestCertificates Certificates;
    ASSERT_TRUE(Certificates.Ok());
    THttpsTestServer Https(Certificates);
    ASSERT_TRUE(Https.Ok());
    Https.SetPage("/tajne.html", {Page("Tajné"), "text/html"});
    TZephroServerFixture::TOptions O;
    O.WebHome = true;
    O.Login.clear();
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    const QString WasCa = HttpsCaFile;
    const zptest::TScopeExit Restore([&] { HttpsCaFile = WasCa; });
    HttpsCaFile = Server.CaCert();
    WriteGalleryAt96And144(
        [&](int DPI) { return BrowserGallerySection(Http, Https, Certificates, Server.WebHomeUrl(), Clock, DPI); },
        QStringLiteral("browser.png"));
}

} // namespace
