// zephro as a person meets it, on a real X server (Xvfb) against zephro-server: xdotool clicks
// into the name, types it, Tab, types the password and presses Enter. The right password logs in;
// a wrong one brings the dialog back with the server's refusal, and the right one then logs in;
// a server of another authority, one whose certificate names another server and one whose
// certificate has expired each get the certificate page and never a login; without a server the
// message box "Nebyl nalezen Aplikační server!" comes painted over the login dialog, and the
// program ends cleanly when it is answered and when it is sent SIGTERM while the box is open.
// The screens, as the X server holds them, are written as PNG into the build folder.
#include "ZephroDesktopFixture.h"


TEST_F(ZephroDesktop, TheRightPasswordLogsIn)
{
    TZephroServerFixture::TOptions O;
    O.ClientVersion = QStringLiteral("2025.1.3");
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(LogInTo(Server, QStringLiteral("zephro-login.png")));
    ASSERT_TRUE(WaitForError(QStringLiteral("zephro: logged in as %1 on 127.0.0.1:%2").arg(O.Login).arg(Server.Port())))
        << Errors().toStdString();
    ExpectCleanEnd();
    EXPECT_FALSE(Errors().contains(O.Password));
}

// SIGTERM while the session is locked (Ctrl+L) ends the program as the lock screen's quit does:
// the server hears that the locked session quit, and the program ends cleanly instead of staying
// behind its lock.
TEST_F(ZephroDesktop, SigtermWhileLockedEndsTheProgram)
{
    TZephroServerFixture::TOptions O;
    O.ClientVersion = QStringLiteral("2025.1.3");
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(LogInTo(Server));
    ASSERT_TRUE(WaitForError(QStringLiteral("zephro: logged in as %1").arg(O.Login))) << Errors().toStdString();
    // The keys reach the main window once it is up (a tip of the day first goes with Escape; the
    // lock screen ignores Escape): Ctrl+L until the server hears the lock.
    const auto Heard = [&Server](const char *Text) { return Server.Log().contains(Text); };
    ASSERT_TRUE(zptest::WaitUntil(
        [&] { return Heard("lock state 1") || Zephro.state() == QProcess::NotRunning; },
        [&] {
            Key(QStringLiteral("Escape"));
            Key(QStringLiteral("ctrl+l"));
            zptest::WaitUntil([&] { return Heard("lock state 1"); }, [&] { Pump(); }, 2000);
        }))
        << Errors().toStdString();
    ASSERT_TRUE(Heard("lock state 1")) << Errors().toStdString();
    Screenshot(QStringLiteral("zephro-locked.png"));
    Zephro.terminate();
    ASSERT_TRUE(Zephro.waitForFinished(zptest::WaitCeilingMs)) << "still running behind its lock";
    EXPECT_EQ(Zephro.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Zephro.exitCode(), 0) << Errors().toStdString();
    EXPECT_TRUE(zptest::WaitUntil([&] { return Heard("lock state 2"); })) << Server.Log().toStdString();
    EXPECT_FALSE(Errors().contains(QStringLiteral("Sanitizer"))) << Errors().toStdString();
}

TEST_F(ZephroDesktop, AWrongPasswordIsRefusedInTheDialogAndTheRightOneThenLogsIn)
{
    TZephroServerFixture::TOptions O;
    O.ClientVersion = QStringLiteral("2025.1.3");
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    StartZephro(Deployment(Server.Port(), Server.CaCert()));
    QString Dialog = WaitForDialog();
    ASSERT_FALSE(Dialog.isEmpty()) << Errors().toStdString();
    LogInAs(Dialog, O.Login, QStringLiteral("spatne-heslo"));
    // The refusal's band (the server's "Neplatné jméno nebo heslo." on a pale red ground) above
    // the login panel of the dialog shown again, and the caret in the password box: while the
    // refusal is made the panel takes no input, and a person waits for the caret.
    QImage Shot;
    const bool Refused = zptest::WaitUntil(
        [&] {
            Dialog = WaitForDialog();
            const TGeometry G = Geometry(Dialog);
            Shot = Screenshot(QStringLiteral("zephro-wrong-password.png"));
            const double S = G.W / 580.0;
            const QPoint Password(G.X + int(422 * S), G.Y + int(324 * S));
            return HasColour(Shot, QRect(G.X + int(190 * S), G.Y + int(110 * S), int(360 * S), int(50 * S)),
                             qRgb(0xFF, 0xE8, 0xE8)) &&
                   HasColour(Shot, QRect(Password - QPoint(4, 2), QSize(8, 4)), cFocusedBox);
        },
        [this] { Pump(); });
    ASSERT_TRUE(Refused) << "no refusal on the dialog, or no caret in its password box; " << Errors().toStdString();
    EXPECT_FALSE(Errors().contains(QStringLiteral("logged in")));
    // The name stays; the password field is empty again.
    ClickInDialog(Dialog, 422, 324);
    Type(O.Password);
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitForError(QStringLiteral("zephro: logged in as %1").arg(O.Login))) << Errors().toStdString();
    ExpectCleanEnd();
}

struct TCertificateCase
{
    const char *Screen;
    QString Certificate;
    bool OtherAuthority;
    QString Cause;
};

class ZephroDesktopCertificates : public ZephroDesktop, public ::testing::WithParamInterface<TCertificateCase>
{
};

TEST_P(ZephroDesktopCertificates, TheCertificatePageComesAndNoLogin)
{
    TZephroServerFixture::TOptions O;
    O.ClientVersion = QStringLiteral("2025.1.3");
    O.TlsCertificate = GetParam().Certificate;
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    TTestCertificates Other;
    ASSERT_TRUE(Other.Ok());
    StartZephro(Deployment(Server.Port(), GetParam().OtherAuthority ? Other.CaCert() : Server.CaCert()));
    const QString Dialog = WaitForDialog();
    ASSERT_FALSE(Dialog.isEmpty()) << Errors().toStdString();
    LogInAs(Dialog, O.Login, O.Password);
    // The page's text is the error log's entry, which the program writes to standard error too.
    ASSERT_TRUE(WaitForError(QStringLiteral("zephro: error: Certifikát serveru 127.0.0.1:%1").arg(Server.Port())))
        << Errors().toStdString();
    EXPECT_TRUE(Errors().contains(GetParam().Cause)) << Errors().toStdString();
    const TGeometry G = Geometry(Dialog);
    const double S = G.W / 580.0;
    // The red heading "Nedůvěryhodný server!" at the top of the page (which paints after the
    // error log's entry).
    const QRect Heading(G.X + int(190 * S), G.Y + int(110 * S), int(300 * S), int(30 * S));
    const QImage Shot = ScreenshotWhen(QString::fromLatin1(GetParam().Screen),
        [&](const QImage &Img) { return HasColour(Img, Heading, qRgb(0xFF, 0, 0)); });
    EXPECT_TRUE(HasColour(Shot, Heading, qRgb(0xFF, 0, 0)));
    // "Ukončit Zephro" ends the program.
    ClickInDialog(Dialog, 281, 340);
    ExpectCleanEnd();
    EXPECT_FALSE(Errors().contains(QStringLiteral("logged in")));
    EXPECT_FALSE(Server.Log().contains("logged in: ")) << "the client never logged in";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ZephroDesktopCertificates,
    ::testing::Values(TCertificateCase{"zephro-certificate-other-authority.png", QString(), true,
                                       QStringLiteral("nevydala důvěryhodná certifikační autorita")},
                      TCertificateCase{"zephro-certificate-other-name.png", QStringLiteral("otherhost.pem"), false,
                                       QStringLiteral("pro jiné jméno serveru")},
                      TCertificateCase{"zephro-certificate-expired.png", QStringLiteral("expired.pem"), false,
                                       QStringLiteral("vypršel nebo ještě neplatí")}));

// The login dialog without a server: the box "Nebyl nalezen Aplikační server!" over it, painted
// where it opened (its face, over the dialog's own window); its window id.
QString ZephroDesktop::NoServerBox()
{
    Certs = std::make_unique<TTestCertificates>();
    EXPECT_TRUE(Certs->Ok());
    if (!Certs->Ok())
        return {};
    StartZephro(Deployment(TLoopbackListener::RefusedPort(), Certs->CaCert()));
    const QString Dialog = WaitForDialog();
    EXPECT_FALSE(Dialog.isEmpty()) << Errors().toStdString();
    if (Dialog.isEmpty())
        return {};
    LogInAs(Dialog, QStringLiteral("novak"), QStringLiteral("heslo"));
    const QString Box = WaitForNamedWindow(QStringLiteral("Chyba / Error"));
    EXPECT_FALSE(Box.isEmpty()) << Errors().toStdString();
    if (Box.isEmpty())
        return {};
    const TGeometry G = Geometry(Box);
    const TGeometry Under = Geometry(Dialog);
    EXPECT_TRUE(QRect(Under.X, Under.Y, Under.W, Under.H).intersects(QRect(G.X, G.Y, G.W, G.H)))
        << "the box opens over the dialog";
    // A real dialog: its face, the error icon's red and the text are painted.
    const QImage Shot = ScreenshotWhen(QStringLiteral("zephro-no-server.png"),
        [&](const QImage &Img) { return HasColour(Img, QRect(G.X, G.Y, G.W, G.H), qRgb(0xF0, 0xF0, 0xF0)); });
    EXPECT_TRUE(HasColour(Shot, QRect(G.X, G.Y, G.W, G.H), qRgb(0xF0, 0xF0, 0xF0)));
    return Box;
}

TEST_F(ZephroDesktop, WithoutAServerTheMessageBoxComesAndTheProgramEnds)
{
    const QString Box = NoServerBox();
    ASSERT_FALSE(Box.isEmpty());
    const TGeometry G = Geometry(Box);
    // Enter answers the box's "Ok" and the start-up ends.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(G.X + G.W / 2),
                                     QString::number(G.Y + G.H / 2)});
    Key(QStringLiteral("Return"));
    ExpectCleanEnd();
    // The error log, which goes to standard error as well, has the cause after the box.
    EXPECT_TRUE(Errors().contains(QStringLiteral("zephro: error: Nebyl nalezen Aplikační server!"))) << Errors().toStdString();
    EXPECT_FALSE(Errors().contains(QStringLiteral("Certifikát")));
}

// SIGTERM while the box (modal, over the modal login dialog) is open ends the program as it
// ends without a box.
TEST_F(ZephroDesktop, SigtermWithTheMessageBoxOpenEndsTheProgram)
{
    ASSERT_FALSE(NoServerBox().isEmpty());
    Zephro.terminate();
    ASSERT_TRUE(Zephro.waitForFinished(zptest::WaitCeilingMs)) << "still running with the box open";
    EXPECT_EQ(Zephro.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Zephro.exitCode(), 0) << Errors().toStdString();
    EXPECT_FALSE(Errors().contains(QStringLiteral("Sanitizer"))) << Errors().toStdString();
    EXPECT_FALSE(Errors().contains(QStringLiteral("logged in")));
}

// A switch file that is not there is told in a box the moment the program reads its switches,
// before its working folders and icons are set up: the box has its picture all the same.
TEST_F(ZephroDesktop, AMissingSwitchFileIsToldInABoxWithItsPicture)
{
    Certs = std::make_unique<TTestCertificates>();
    ASSERT_TRUE(Certs->Ok());
    StartZephro(Deployment(TLoopbackListener::RefusedPort(), Certs->CaCert()),
                {QStringLiteral("/b:") + Folder.filePath(QStringLiteral("chybi.txt"))});
    const QString Box = WaitForNamedWindow(QStringLiteral("Chyba!"));
    ASSERT_FALSE(Box.isEmpty()) << Errors().toStdString();
    const TGeometry G = Geometry(Box);
    // The picture's place: 48 pixels square, 20 from the box's top left corner (at 96 DPI).
    const QRect Picture(G.X + 20, G.Y + 20, 48, 48);
    const auto Drawn = [&](const QImage &Img) {
        for (int Y = Picture.top(); Y <= Picture.bottom(); ++Y)
            for (int X = Picture.left(); X <= Picture.right(); ++X)
                if (Img.valid(X, Y) && (Img.pixel(X, Y) & 0xFFFFFF) != 0xF0F0F0u)
                    return true;
        return false;
    };
    // The face painted first (the text is there), then the picture looked for.
    const QImage Shot = ScreenshotWhen(QStringLiteral("zephro-switch-file-missing.png"), [&](const QImage &Img) {
        return HasColour(Img, QRect(G.X, G.Y, G.W, G.H), qRgb(0xF0, 0xF0, 0xF0)) && Drawn(Img);
    });
    EXPECT_TRUE(Drawn(Shot)) << "the error box shows no picture";
    Key(QStringLiteral("Return"));
    // The program goes on to its login dialog without the file's switches.
    EXPECT_FALSE(WaitForDialog().isEmpty()) << Errors().toStdString();
}
