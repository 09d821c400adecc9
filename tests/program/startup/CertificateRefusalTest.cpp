// A server whose certificate the client refuses, against zephro-server over TLS: a certificate of
// another authority, one for another name, an expired one. The start-up tells the cause on the
// login dialog's error page and in the error log, with the server's address, shows no box about a
// missing server or a bare error code, and never logs in; the reconnect dialog tells it in its log.
#include "LoginTestSupport.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/TestCertificates.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "program/startup/CertificateErrors.h"
#include "program/startup/ZephroDeployment.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpPanel.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct TCase
{
    const char *Name;
    // The server's certificate (its fixture's file; empty: the good one).
    QString Certificate;
    // The client trusts another authority than the one that signed the server's certificate.
    bool OtherAuthority;
    TRudeSSLCertFailure Kind;
    // Part of the Czech line that names the cause.
    QString Cause;
};

const TCase cCases[] = {
    {"another authority", QString(), true, scfUntrusted, QStringLiteral("nevydala důvěryhodná certifikační autorita")},
    {"another name", QStringLiteral("otherhost.pem"), false, scfNameMismatch, QStringLiteral("pro jiné jméno")},
    {"expired", QStringLiteral("expired.pem"), false, scfExpired, QStringLiteral("vypršel nebo ještě neplatí")},
};

class TRefusedCertificate : public ::testing::TestWithParam<TCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        TZephroServerFixture::TOptions O;
        O.ClientVersion = QStringLiteral("2025.1.3");
        O.TlsCertificate = GetParam().Certificate;
        Server = std::make_unique<TZephroServerFixture>(O);
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        ASSERT_TRUE(Other.Ok());
        const QString Ca = GetParam().OtherAuthority ? Other.CaCert() : Server->CaCert();
        const QString File = Folder.filePath(QStringLiteral("zephro-deployment.ini"));
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n[tls]\nca-file = %2\n")
                    .arg(Server->Port())
                    .arg(Ca)
                    .toUtf8());
        F.close();
        Deployment = TZephroDeployment::LoadFromFile(File);
        gSelectedDatabase.Deployment = &Deployment;
    }

    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(Server->Port()); }

    TLoginGuard Guard;
    QTemporaryDir Folder;
    TTestCertificates Other;
    std::unique_ptr<TZephroServerFixture> Server;
    TZephroDeployment Deployment;
};

} // namespace

// The name and password come from a switch file: the search runs at once, refuses the
// certificate and the error page tells why; leaving it ends the program without a login.
TEST_P(TRefusedCertificate, TheLoginDialogsErrorPageTellsTheCause)
{
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    QString PageText;
    TModalForms Modal([&](TCustomForm *F) {
        auto *D = dynamic_cast<TDialogLogin *>(F);
        ASSERT_TRUE(D);
        EXPECT_EQ(D->ActivePage(), D->PageSheetDBError);
        PageText = D->ZpLabelError->Text();
        D->ZpImBtnCloseApp->Press();
    });
    const QString Switches = SwitchFile(Folder.path(), QStringLiteral("/u:%1 /p:%2")
                                                           .arg(Server->Options().Login, Server->Options().Password));
    ASSERT_EQ(ZephroMain({QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv"), QStringLiteral("/b:") + Switches}, Host,
                         Folder.path()),
              0);
    EXPECT_EQ(Modal.Seen, QStringList{QStringLiteral("DialogLogin")});
    EXPECT_TRUE(PageText.contains(QStringLiteral("Nedůvěryhodný server!"))) << PageText.toStdString();
    EXPECT_TRUE(PageText.contains(GetParam().Cause)) << PageText.toStdString();
    EXPECT_TRUE(PageText.contains(Address())) << PageText.toStdString();
    // The advice follows the cause: the clock only for a certificate out of date; another
    // authority names the CA file the client trusts.
    EXPECT_EQ(PageText.contains(QStringLiteral("datum a čas")), GetParam().Kind == scfExpired) << PageText.toStdString();
    if (GetParam().Kind == scfUntrusted) {
        EXPECT_TRUE(PageText.contains(Deployment.TlsCaFile.toHtmlEscaped())) << PageText.toStdString();
    }
    EXPECT_FALSE(PageText.contains(QStringLiteral("nemá spojení s databází"))) << "not blamed on the database";
    // Neither "no server" nor a bare error code in a box.
    EXPECT_TRUE(Boxes.Boxes.empty()) << (Boxes.Boxes.empty() ? "" : Boxes.Boxes[0].Text.toStdString());
    EXPECT_FALSE(isLoggedAndVerified);
    ASSERT_EQ(Host.ErrorLog.size(), 1) << Host.ErrorLog.join(u'\n').toStdString();
    EXPECT_TRUE(Host.ErrorLog[0].contains(GetParam().Cause));
    EXPECT_TRUE(Host.ErrorLog[0].contains(Address()));
    EXPECT_FALSE(QString::fromLocal8Bit(Server->Log()).contains(QStringLiteral("logged in")));
}

// A name typed into the dialog, the certificate refused, "Zkusit znovu přihlásit": the dialog
// comes back with the name the user typed (only the password is asked again).
TEST_P(TRefusedCertificate, ARetryFromTheErrorPageKeepsTheTypedName)
{
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    int Shown = 0;
    QString NameOnRetry = QStringLiteral("(none)");
    TModalForms Modal([&](TCustomForm *F) {
        auto *D = dynamic_cast<TDialogLogin *>(F);
        ASSERT_TRUE(D);
        switch (Shown++) {
        case 0: // the login page: the user types and enters
            D->EditName->SetText(Server->Options().Login);
            D->EditPassword->SetText(Server->Options().Password);
            D->ZpImBtnOK->Press();
            break;
        case 1: // the certificate page: try again
            EXPECT_EQ(D->ActivePage(), D->PageSheetDBError);
            D->ZpImBtnZkusitZnovu->Press();
            break;
        default: // the login page again
            NameOnRetry = D->EditName->Text();
            D->ZpImBtnCloseApp->Press();
            F->SetModalResult(mrCancel);
            break;
        }
    });
    ZephroMain({QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv")}, Host, Folder.path());
    ASSERT_GE(Shown, 3) << "the dialog did not come back";
    EXPECT_EQ(NameOnRetry, Server->Options().Login);
    EXPECT_FALSE(isLoggedAndVerified);
}

// The reconnect dialog of a locked session: the cause in its log, in both languages, and it ends
// with 7 without a login.
TEST_P(TRefusedCertificate, TheReconnectDialogLogsTheCause)
{
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    GetParamsZephro({QStringLiteral("/tv")});
    TdmZephro Dm(nullptr);
    TFormPtr<TDialogTamsoLogin> D = MakeForm<TDialogTamsoLogin>();
    D->ZpPanelButtons->SetVisible(false);
    EXPECT_EQ(D->ShowModal(), 7);
    const QStringList Log = LogOf(*D);
    const TCertificateRefusal Expected{GetParam().Kind, Address(), QString(), Deployment.TlsCaFile};
    const QStringList Lines = CertificateRefusalLines(Expected);
    for (const QString &Line : Lines)
        EXPECT_TRUE(Log.contains(Line)) << Log.join(u'\n').toStdString();
    EXPECT_FALSE(Log.contains(QStringLiteral("Nebyl nalezen aplikační server. Zkuste to později nebo ukončete Zephro.")));
    EXPECT_TRUE(Boxes.Boxes.empty());
    EXPECT_FALSE(Dm.Verified);
    EXPECT_EQ(Host.ErrorLog.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TRefusedCertificate, ::testing::ValuesIn(cCases),
                         [](const ::testing::TestParamInfo<TCase> &I) {
                             return std::string(I.param.Name) == "another authority" ? std::string("OtherAuthority")
                                    : std::string(I.param.Name) == "another name"    ? std::string("OtherName")
                                                                                     : std::string("Expired");
                         });

// The kinds of OpenSSL's verification results.
TEST(CertificateRefusalKinds, VerifyResultsMapToTheirCause)
{
    const struct
    {
        long Result;
        TRudeSSLCertFailure Kind;
    } Rows[] = {
        {X509_V_OK, scfNone},
        {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, scfUntrusted},
        {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, scfUntrusted},
        {X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, scfUntrusted},
        {X509_V_ERR_HOSTNAME_MISMATCH, scfNameMismatch},
        {X509_V_ERR_IP_ADDRESS_MISMATCH, scfNameMismatch},
        {X509_V_ERR_CERT_HAS_EXPIRED, scfExpired},
        {X509_V_ERR_CERT_NOT_YET_VALID, scfExpired},
        {X509_V_ERR_CERT_REVOKED, scfOther},
        {X509_V_ERR_CERT_SIGNATURE_FAILURE, scfOther},
    };
    for (const auto &R : Rows)
        EXPECT_EQ(RudeSSLCertFailureOf(R.Result), R.Kind) << R.Result;
    // Every kind reads in both languages with the address; "other" with the library's words.
    for (const TRudeSSLCertFailure K : {scfUntrusted, scfNameMismatch, scfExpired, scfOther}) {
        const QStringList L = CertificateRefusalLines({K, QStringLiteral("srv.example:9355"), QStringLiteral("cert revoked"), QString()});
        ASSERT_EQ(L.size(), 2);
        EXPECT_TRUE(L[0].contains(QStringLiteral("srv.example:9355")) && L[1].contains(QStringLiteral("srv.example:9355")));
        EXPECT_TRUE(L[1].startsWith(QStringLiteral("The certificate")));
    }
    EXPECT_TRUE(CertificateRefusalLines({scfOther, QStringLiteral("a:1"), QStringLiteral("cert revoked"), QString()})[0].contains(
        QStringLiteral("cert revoked")));
    EXPECT_TRUE(CertificateRefusalLines({}).isEmpty());
}
