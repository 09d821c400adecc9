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
    // Enter answers the box's "Ok" and the start-up ends, with an exit code that says it failed.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(G.X + G.W / 2),
                                     QString::number(G.Y + G.H / 2)});
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(Zephro.waitForFinished(zptest::WaitCeilingMs)) << "still running";
    EXPECT_EQ(Zephro.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Zephro.exitCode(), 1) << Errors().toStdString();
    EXPECT_FALSE(Errors().contains(QStringLiteral("Sanitizer"))) << Errors().toStdString();
    // The error log, which goes to standard error as well, has the cause after the box: the
    // address tried and why it failed.
    // (the cause in the words of the program's language: "Connection refused", "Spojení bylo odmítnuto").
    static const QRegularExpression Tried(QStringLiteral(
        "zephro: error: Nebyl nalezen Aplikační server! \\(127\\.0\\.0\\.1:[0-9]+ – (Connection refused|Spojení bylo odmítnuto)\\)"));
    EXPECT_TRUE(Tried.match(Errors()).hasMatch()) << Errors().toStdString();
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
    // Ended without a server: the exit code says the start failed.
    EXPECT_EQ(Zephro.exitCode(), 1) << Errors().toStdString();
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

// A new user's first window under a window manager: the whole frame, title bar and edges, lies on
// the screen, so that it can be taken and moved. F11 puts it into the window manager's full-screen
// state over the whole screen (no frame); F11 again brings the frame back where it was.
TEST_F(ZephroDesktop, TheFirstWindowsFrameIsOnTheScreenAndFullScreenIsTheWindowManagers)
{
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    TZephroServerFixture::TOptions O;
    O.ClientVersion = QStringLiteral("2025.1.3");
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(LogInTo(Server));
    ASSERT_TRUE(WaitForError(QStringLiteral("zephro: logged in as %1").arg(O.Login))) << Errors().toStdString();
    const QString Main = WaitForMainWindow();
    ASSERT_FALSE(Main.isEmpty()) << Errors().toStdString();
    const QRect ScreenRect(QPoint(0, 0), zptest::XScreenImage(X.Display()).size());
    const zptest::TXWindowState First = zptest::XWindowState(X.Display(), Main);
    Screenshot(QStringLiteral("zephro-first-window.png"));
    ASSERT_TRUE(First.Framed);
    EXPECT_GT(First.Client.top(), First.Frame.top()) << "a title bar above the client";
    EXPECT_TRUE(ScreenRect.contains(First.Frame)) << "the frame (" << First.Frame.x() << ", " << First.Frame.y() << ", "
                                                  << First.Frame.width() << " x " << First.Frame.height()
                                                  << ") lies off the screen";
    EXPECT_FALSE(First.FullScreen);

    // F11 as the user presses it.
    auto PressUntil = [&](const char *Shot, const std::function<bool(const zptest::TXWindowState &)> &Done) {
        zptest::TXWindowState S;
        QStringList Seen;
        auto Text = [](const zptest::TXWindowState &W) {
            return QStringLiteral("%1 client %2,%3 %4x%5 frame %6,%7 %8x%9")
                .arg(W.FullScreen ? QStringLiteral("full") : QStringLiteral("normal"))
                .arg(W.Client.x()).arg(W.Client.y()).arg(W.Client.width()).arg(W.Client.height())
                .arg(W.Frame.x()).arg(W.Frame.y()).arg(W.Frame.width()).arg(W.Frame.height());
        };
        const bool Reached = zptest::WaitUntil(
            [&] {
                S = zptest::XWindowState(X.Display(), Main);
                if (Seen.isEmpty() || Seen.last() != Text(S))
                    Seen << Text(S);
                return Done(S) || Zephro.state() == QProcess::NotRunning;
            },
            [&] {
                // Pressed again only when the window has not moved since: a second F11 while the
                // first is still on its way would toggle back.
                const QString Before = Text(zptest::XWindowState(X.Display(), Main));
                if (Seen.size() > 1 && Before != Seen.first())
                    return Pump();
                Tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), Main});
                Key(QStringLiteral("F11"));
                zptest::WaitUntil([&] { return Text(zptest::XWindowState(X.Display(), Main)) != Before; }, [&] { Pump(); },
                                  5000);
            });
        // Painted in its new size: its far corner is no longer the empty screen.
        const QImage Painted = ScreenshotWhen(QString::fromLatin1(Shot), [&](const QImage &Img) {
            const QPoint Corner = S.Client.bottomRight() - QPoint(10, 10);
            return Img.valid(Corner) && (Img.pixel(Corner) & 0xFFFFFF) != 0;
        });
        const QPoint Corner = S.Client.bottomRight() - QPoint(10, 10);
        EXPECT_TRUE(Painted.valid(Corner) && (Painted.pixel(Corner) & 0xFFFFFF) != 0) << Shot << ": not painted to its corner";
        EXPECT_TRUE(Reached && Done(S)) << Shot << ": the window went through " << Seen.join(QStringLiteral("; ")).toStdString()
                                        << " (at first " << Text(First).toStdString() << ")";
    };
    PressUntil("zephro-full-screen.png",
               [&](const zptest::TXWindowState &S) { return S.FullScreen && S.Client == ScreenRect; });
    PressUntil("zephro-full-screen-back.png",
               [&](const zptest::TXWindowState &S) { return !S.FullScreen && S.Frame == First.Frame; });
    ExpectCleanEnd();
}

// The demo server with its modules, granted to the test's user.
class ZephroDesktopDemo : public ZephroDesktop
{
protected:
    void SetUp() override
    {
        ZephroDesktop::SetUp();
        if (HasFatalFailure())
            return;
        TZephroServerFixture::TOptions O;
        O.Demo = true;
        O.ClientVersion = QStringLiteral("2025.1.3");
        Server = std::make_unique<TZephroServerFixture>(O);
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        ASSERT_EQ(ExecSql(Server->DatabasePath(),
                          QStringLiteral("INSERT OR IGNORE INTO query_grants (query_name, user_id) SELECT q, id FROM users, "
                                         "(SELECT 'Demo_Seznam' AS q UNION SELECT 'Demo_Osoba' UNION SELECT 'Demo_Obory') "
                                         "WHERE login = '%1'")
                              .arg(O.Login)),
                  QString());
        for (const char *Lib : {"exLogin", "exDemoGrid", "exDemoForm"})
            ASSERT_TRUE(Server->AddModule(QString::fromLatin1(Lib) + QStringLiteral(".so"),
                                          TZephroServerFixture::BuiltModuleArchive(QString::fromLatin1(Lib) + QStringLiteral(".so")),
                                          O.Login))
                << Server->Error().toStdString();
        ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    }
    // Logs in (with the extra switches) and waits for the main window; its id.
    QString LogInAndWait(const QStringList &More)
    {
        FErrors.clear();
        FEnded = false;
        StartZephro(Deployment(Server->Port(), Server->CaCert()), More);
        const QString Dialog = WaitForDialog();
        EXPECT_FALSE(Dialog.isEmpty()) << Errors().toStdString();
        if (Dialog.isEmpty())
            return {};
        LogInAs(Dialog, Server->Options().Login, Server->Options().Password);
        EXPECT_TRUE(WaitForError(QStringLiteral("zephro: logged in as "))) << Errors().toStdString();
        return WaitForMainWindow();
    }
    // A click at a point of the main window's client area given at 96 DPI.
    void ClickIn(const QString &Window, int X, int Y)
    {
        const TGeometry G = Geometry(Window);
        Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(G.X + X), QString::number(G.Y + Y),
                                         QStringLiteral("click"), QStringLiteral("1")});
    }
    // The program's settings as the server keeps them for the user.
    QString StoredSettings()
    {
        return QueryValue(Server->DatabasePath(),
                          QStringLiteral("SELECT group_concat(text, '|') FROM user_settings WHERE module = 'Zephro' AND "
                                         "user_id = (SELECT id FROM users WHERE login = '%1')")
                              .arg(Server->Options().Login))
            .value_or(QString());
    }

    std::unique_ptr<TZephroServerFixture> Server;
};

// One start with /en, "Čeština" taken from the menu (through the search box, as a person finds
// it): the program speaks Czech again, keeps Czech for the next start, and the next start without
// the switch is Czech.
TEST_F(ZephroDesktopDemo, AfterOneEnglishStartCestinaFromTheMenuIsKept)
{
    QString Main = LogInAndWait({QStringLiteral("/en")});
    ASSERT_FALSE(Main.isEmpty()) << Errors().toStdString();
    Screenshot(QStringLiteral("zephro-trial-english.png"));
    // The search box of the tool bar, then the item, then Enter.
    Key(QStringLiteral("Escape"));
    ClickIn(Main, 160, 38);
    Type(QStringLiteral("Čeština"));
    // The list of what was found opens below the box with its first row marked (a loaded machine
    // shows it late).
    const TGeometry Frame = Geometry(Main);
    auto Marked = [&](const QImage &Img) {
        for (int Y = Frame.Y + 70; Y < Frame.Y + 115; ++Y)
            for (int X = Frame.X + 55; X < Frame.X + 280; ++X)
                if (Img.valid(X, Y) && qBlue(Img.pixel(X, Y)) > 150 && qBlue(Img.pixel(X, Y)) > qRed(Img.pixel(X, Y)) + 50)
                    return true;
        return false;
    };
    ASSERT_TRUE(Marked(ScreenshotWhen(QStringLiteral("zephro-trial-search.png"), Marked)))
        << "the search found nothing to choose: " << Errors().toStdString();
    Key(QStringLiteral("Down"));
    Key(QStringLiteral("Return"));
    // The menu speaks Czech again: "Nápověda" in place of "Help" reaches past where "Help" ends.
    const QImage Czech = ScreenshotWhen(QStringLiteral("zephro-trial-czech.png"), [&](const QImage &Img) {
        for (int Y = Frame.Y + 2; Y < Frame.Y + 22; ++Y)
            for (int X = Frame.X + 150; X < Frame.X + 180; ++X)
                if (Img.valid(X, Y) && qGray(Img.pixel(X, Y)) < 90)
                    return true;
        return false;
    });
    ASSERT_FALSE(Czech.isNull());
    Zephro.terminate();
    ASSERT_TRUE(Zephro.waitForFinished(zptest::WaitCeilingMs));
    EXPECT_EQ(Zephro.exitCode(), 0) << Errors().toStdString();
    EXPECT_TRUE(StoredSettings().contains(QStringLiteral("Lng=cs"))) << StoredSettings().toStdString();
    EXPECT_FALSE(StoredSettings().contains(QStringLiteral("Lng=en"))) << StoredSettings().toStdString();

    Main = LogInAndWait({});
    ASSERT_FALSE(Main.isEmpty()) << Errors().toStdString();
    Screenshot(QStringLiteral("zephro-trial-next-start.png"));
    Zephro.terminate();
    ASSERT_TRUE(Zephro.waitForFinished(zptest::WaitCeilingMs));
    EXPECT_TRUE(StoredSettings().contains(QStringLiteral("Lng=cs"))) << StoredSettings().toStdString();
}

// "Nová osoba" as a new user fills it: a birth date that does not exist, Tab out of the field
// (the text stays, red), Ctrl+S: the form refuses, with a box that names the date, and the server
// has no such person.
TEST_F(ZephroDesktopDemo, ABadBirthDateStaysAndTheSaveIsRefused)
{
    const QString Main = LogInAndWait({QStringLiteral("/n:o"), QStringLiteral("/f:exDemoForm")});
    ASSERT_FALSE(Main.isEmpty()) << Errors().toStdString();
    Key(QStringLiteral("Escape"));
    // Surname, Tab, first name, Tab, the date, Tab out of it, Ctrl+S.
    ClickIn(Main, 280, 120);
    Type(QStringLiteral("Novotná"));
    Key(QStringLiteral("Tab"));
    Type(QStringLiteral("Eva"));
    Key(QStringLiteral("Tab"));
    Type(QStringLiteral("31.02.2001"));
    Key(QStringLiteral("Tab"));
    QThread::msleep(300);
    Pump();
    Screenshot(QStringLiteral("zephro-trial-bad-date.png"));
    Key(QStringLiteral("ctrl+s"));
    const QString Box = WaitForNamedWindow(QStringLiteral("Nová osoba"));
    ASSERT_FALSE(Box.isEmpty()) << "no box refused the save; " << Errors().toStdString();
    Screenshot(QStringLiteral("zephro-trial-refused-save.png"));
    EXPECT_EQ(QueryInt(Server->DatabasePath(), QStringLiteral("SELECT count(*) FROM demo_osoby WHERE prijmeni = 'Novotná'")), 0);
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(zptest::WaitUntil([&] { return Tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                              QStringLiteral("--name"), QStringLiteral("^Nová osoba$")})
                                                   .trimmed()
                                                   .isEmpty(); },
                                  [&] { Pump(); }));
    QThread::msleep(300);
    Pump();
    Screenshot(QStringLiteral("zephro-trial-date-kept.png"));
    EXPECT_EQ(QueryInt(Server->DatabasePath(), QStringLiteral("SELECT count(*) FROM demo_osoby WHERE prijmeni = 'Novotná'")), 0);
}

// "Seznam osob" filtered by a surname with F5, the filter cell emptied (Ctrl+A, Backspace) and F5
// again: the whole list comes back, as it was before the filter.
TEST_F(ZephroDesktopDemo, AnEmptiedFilterCellAndF5BringTheWholeListBack)
{
    const QString Main = LogInAndWait({QStringLiteral("/n:o"), QStringLiteral("/f:exDemoGrid")});
    ASSERT_FALSE(Main.isEmpty()) << Errors().toStdString();
    Key(QStringLiteral("Escape"));
    // The rows of the list below its current one (whose colour tells the focus), on the screen.
    const TGeometry G = Geometry(Main);
    const QRect Rows(G.X + 25, G.Y + 190, 540, 320);
    auto RowsOf = [&](const QImage &Img) { return Img.copy(Rows); };
    QImage Whole;
    ScreenshotWhen(QStringLiteral("zephro-trial-list.png"), [&](const QImage &Img) {
        const QImage Now = RowsOf(Img);
        // Painted (text on the rows' ground, not one colour) and standing still.
        const bool Painted = Now.pixel(Now.width() / 2, 2) != Now.pixel(2, 2) || Now.pixel(10, 8) != Now.pixel(2, 2);
        const bool Still = Now == Whole && Painted;
        Whole = Now;
        return Still;
    });
    // The surname cell of the filter row.
    ClickIn(Main, 93, 155);
    Type(QStringLiteral("Nov"));
    Key(QStringLiteral("F5"));
    const QImage Filtered = ScreenshotWhen(QStringLiteral("zephro-trial-filtered.png"),
                                           [&](const QImage &Img) { return RowsOf(Img) != Whole; });
    ASSERT_NE(RowsOf(Filtered), Whole) << "F5 did not filter the list";
    // Emptied as a person does it, and F5.
    ClickIn(Main, 93, 155);
    Key(QStringLiteral("ctrl+a"));
    Key(QStringLiteral("BackSpace"));
    Key(QStringLiteral("F5"));
    // The pointer out of the rows, where the cell's hint is not over them.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(G.X + 700), QString::number(G.Y + 400)});
    const QImage Back = ScreenshotWhen(QStringLiteral("zephro-trial-filter-emptied.png"),
                                       [&](const QImage &Img) { return RowsOf(Img) == Whole; });
    EXPECT_EQ(RowsOf(Back), Whole) << "the whole list did not come back";
}

// A field's hint lies over the next field: the bad birth date's hint, shown below the pointer
// resting on "Narozen", covers "Obor". A click on the hint where it covers "Obor" reaches the
// field under it (which takes the focus), as if the hint were not there.
TEST_F(ZephroDesktopDemo, AClickOnAHintReachesTheFieldUnderIt)
{
    const QString Main = LogInAndWait({QStringLiteral("/n:o"), QStringLiteral("/f:exDemoForm")});
    ASSERT_FALSE(Main.isEmpty()) << Errors().toStdString();
    Key(QStringLiteral("Escape"));
    // A date that does not exist (its hint says why), then the surname again: "Obor" has no focus.
    ClickIn(Main, 280, 120);
    Key(QStringLiteral("Tab"));
    Key(QStringLiteral("Tab"));
    Type(QStringLiteral("31.02.2001"));
    ClickIn(Main, 280, 120);
    const TGeometry G = Geometry(Main);
    auto Move = [&](int X, int Y) {
        Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(G.X + X), QString::number(G.Y + Y)});
    };
    // The pointer rests on "Narozen" until its hint shows over "Obor".
    const QPoint OnHint(G.X + 300, G.Y + 222), OborOutsideTheHint(G.X + 180, G.Y + 222);
    constexpr QRgb cHintGround = qRgb(0xFF, 0xFF, 0xE1);
    bool Shown = false;
    for (int Try = 0; Try < 5 && !Shown; ++Try) {
        Move(250, 188);
        Move(251, 189);
        ScreenshotWhen(QStringLiteral("zephro-trial-hint-over-next-field.png"), [&](const QImage &Img) {
            Shown = HasColour(Img, QRect(OnHint - QPoint(2, 2), QSize(4, 4)), cHintGround);
            return Shown;
        });
    }
    ASSERT_TRUE(Shown) << "no hint over \"Obor\"; " << Errors().toStdString();
    EXPECT_FALSE(HasColour(Screenshot(QStringLiteral("zephro-trial-hint-over-next-field.png")),
                           QRect(OborOutsideTheHint - QPoint(2, 2), QSize(4, 4)), cFocusedBox))
        << "\"Obor\" had the focus before the click";
    // Onto the hint and click at once, as a person clicks into the next field.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(OnHint.x()), QString::number(OnHint.y()),
                                     QStringLiteral("click"), QStringLiteral("1")});
    bool Focused = false;
    ScreenshotWhen(QStringLiteral("zephro-trial-hint-clicked-through.png"), [&](const QImage &Img) {
        Focused = HasColour(Img, QRect(OborOutsideTheHint - QPoint(2, 2), QSize(4, 4)), cFocusedBox);
        return Focused;
    });
    EXPECT_TRUE(Focused) << "the hint took the click meant for \"Obor\"";
}
