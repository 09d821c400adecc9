// zephro as a person meets it, on a real X server (Xvfb) against zephro-server: xdotool clicks
// into the name, types it, Tab, types the password and presses Enter. The right password logs in;
// a wrong one brings the dialog back with the server's refusal, and the right one then logs in;
// a server of another authority, one whose certificate names another server and one whose
// certificate has expired each get the certificate page and never a login; without a server the
// message box "Nebyl nalezen Aplikační server!" comes painted over the login dialog, and the
// program ends cleanly when it is answered and when it is sent SIGTERM while the box is open.
// The screens, as the X server holds them, are written as PNG into the build folder.
#include "fixtures/LoopbackListener.h"
#include "fixtures/TestCertificates.h"
#include "fixtures/Waiting.h"
#include "fixtures/ZephroServerFixture.h"

#include "XScreenImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <memory>

namespace {

QString BinaryDir()
{
    return qEnvironmentVariable("ZP_TEST_BINARY_DIR");
}

// An X server of its own, stopped with the test. Its display number comes from a range that
// moves with the process id, so that test programs running side by side rarely meet; a number
// whose lock file does not name our server was taken by another and the next one is tried.
class TXvfb
{
public:
    TXvfb()
    {
        // A number is never taken twice by one program: a server just stopped may still hold it.
        static int Next = 0;
        for (int Try = 0; Try < 50 && FDisplay.isEmpty(); ++Try) {
            const int N = 200 + int((QCoreApplication::applicationPid() * 7 + Next++ * 13) % 700);
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(N)))
                continue;
            FProcess.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(N), QStringLiteral("-screen"),
                                                    QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                                    QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                    // Without it the server resets when its last client
                                                    // leaves (the check below is one), and a client that
                                                    // connects during the reset is turned away.
                                                    QStringLiteral("-noreset")});
            if (!FProcess.waitForStarted(zptest::WaitCeilingMs))
                return;
            const QByteArray Pid = QByteArray::number(FProcess.processId());
            const QString Lock = QStringLiteral("/tmp/.X%1-lock").arg(N);
            const QString Socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(N);
            auto Ours = [&] {
                QFile F(Lock);
                return F.open(QIODevice::ReadOnly) && F.readAll().trimmed() == Pid && QFileInfo::exists(Socket);
            };
            zptest::WaitUntil([&] { return Ours() || FProcess.state() != QProcess::Running; },
                              [&] { FProcess.waitForFinished(50); });
            // Ours, and a client gets through.
            if (FProcess.state() == QProcess::Running && Ours() && Answers(QStringLiteral(":%1").arg(N)))
                FDisplay = QStringLiteral(":%1").arg(N);
            else
                Stop();
        }
    }
    ~TXvfb() { Stop(); }
    static bool Answers(const QString &Display)
    {
        return zptest::WaitUntil(
            [&] {
                QProcess P;
                QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
                Env.insert(QStringLiteral("DISPLAY"), Display);
                P.setProcessEnvironment(Env);
                P.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")});
                return P.waitForFinished(10000) && P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0;
            },
            [] { QThread::msleep(100); }, 10000);
    }
    void Stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
        FProcess.waitForFinished(10000);
    }
    const QString &Display() const { return FDisplay; }

private:
    QProcess FProcess;
    QString FDisplay;
};

bool HasColour(const QImage &Img, const QRect &Area, QRgb Colour)
{
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            if (Img.valid(X, Y) && (Img.pixel(X, Y) & 0xFFFFFF) == (Colour & 0xFFFFFF))
                return true;
    return false;
}

// The ground of the login dialog's box that has the focus (a pale yellow).
constexpr QRgb cFocusedBox = qRgb(0xFF, 0xFF, 0xD0);

struct TGeometry
{
    int X = 0, Y = 0, W = 0, H = 0;
};

// The program and the X tools of one test.
class ZephroDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ASSERT_FALSE(X.Display().isEmpty()) << "Xvfb did not start (scripts/install-deps installs xvfb)";
    }
    void TearDown() override
    {
        if (Zephro.state() != QProcess::NotRunning) {
            Zephro.kill();
            Zephro.waitForFinished(10000);
        }
    }

    // Runs an X tool to its end; its standard output.
    QString Tool(const QString &Program, const QStringList &Args)
    {
        QProcess P;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("DISPLAY"), X.Display());
        P.setProcessEnvironment(Env);
        P.start(Program, Args);
        EXPECT_TRUE(P.waitForFinished(zptest::WaitCeilingMs)) << Program.toStdString();
        return QString::fromLocal8Bit(P.readAllStandardOutput());
    }

    // The deployment naming the server at Port, the client trusting Ca.
    QString Deployment(quint16 Port, const QString &Ca)
    {
        const QString File = Folder.filePath(QStringLiteral("zephro-deployment.ini"));
        QFile F(File);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n[tls]\nca-file = %2\n")
                    .arg(Port)
                    .arg(Ca)
                    .toUtf8());
        return File;
    }

    void StartZephro(const QString &DeploymentFile, const QStringList &More = {})
    {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("DISPLAY"), X.Display());
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Env.insert(QStringLiteral("ZEPHRO_DEPLOYMENT"), DeploymentFile);
        Zephro.setProcessEnvironment(Env);
        Zephro.setWorkingDirectory(Folder.path());
        // "/n:o": no welcome module (the test server holds no modules).
        Zephro.start(BinaryDir() + QStringLiteral("/zephro"),
                     QStringList{QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv"), QStringLiteral("/n:o")} + More);
        ASSERT_TRUE(Zephro.waitForStarted(zptest::WaitCeilingMs));
    }

    // The visible window of the program that Pick chooses by its name and geometry; empty when
    // none came.
    QString WaitForWindow(const std::function<bool(const QString &Name, const TGeometry &G)> &Pick)
    {
        QString Id;
        zptest::WaitUntil(
            [&] {
                for (const QString &W : Tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                           QStringLiteral("--class"), QStringLiteral("zephro")})
                                            .split(u'\n', Qt::SkipEmptyParts))
                    if (Pick(Tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), W}).trimmed(), Geometry(W))) {
                        Id = W;
                        return true;
                    }
                return Zephro.state() == QProcess::NotRunning;
            },
            [this] { Pump(); });
        return Id;
    }
    // The login dialog: the program's tall window, titled with the program's name in the window
    // manager's bar.
    QString WaitForDialog()
    {
        return WaitForWindow([](const QString &Name, const TGeometry &G) { return Name == u"Zephro" && G.H > 400; });
    }
    QString WaitForNamedWindow(const QString &Title)
    {
        return WaitForWindow([&](const QString &Name, const TGeometry &) { return Name == Title; });
    }

    TGeometry Geometry(const QString &Window)
    {
        TGeometry G;
        for (const QString &Line : Tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                                      QStringLiteral("--shell"), Window})
                                       .split(u'\n', Qt::SkipEmptyParts)) {
            const QString Key = Line.section(u'=', 0, 0);
            const int Value = Line.section(u'=', 1).toInt();
            if (Key == u"X")
                G.X = Value;
            else if (Key == u"Y")
                G.Y = Value;
            else if (Key == u"WIDTH")
                G.W = Value;
            else if (Key == u"HEIGHT")
                G.H = Value;
        }
        return G;
    }

    // A click at a point of the login dialog given at 96 DPI (the dialog is 580 pixels wide there).
    void ClickInDialog(const QString &Dialog, int X96, int Y96)
    {
        const TGeometry G = Geometry(Dialog);
        const double Scale = G.W / 580.0;
        Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(G.X + int(X96 * Scale)),
                                         QString::number(G.Y + int(Y96 * Scale)), QStringLiteral("click"),
                                         QStringLiteral("1")});
    }

    void Type(const QString &Text)
    {
        Tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), Text});
    }
    void Key(const QString &Name) { Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), Name}); }

    // Whether the box at a point of the login dialog (given at 96 DPI) has the focus: it shows the
    // focus colour, and what is typed goes there. Waits for it as a person waits for the caret.
    bool WaitForFocusedBox(const QString &Dialog, int X96, int Y96, const QString &Shot)
    {
        bool Focused = false;
        ScreenshotWhen(Shot, [&](const QImage &Img) {
            const TGeometry G = Geometry(Dialog);
            const double S = G.W / 580.0;
            const QPoint P(G.X + int(X96 * S), G.Y + int(Y96 * S));
            Focused = HasColour(Img, QRect(P - QPoint(4, 2), QSize(8, 4)), cFocusedBox);
            return Focused;
        });
        return Focused;
    }

    // As a person would: once the caret is in the name box, into the name, the name, Tab, the
    // password, Enter.
    void LogInAs(const QString &Dialog, const QString &Name, const QString &Password, const QString &ShotBeforeEnter = {})
    {
        EXPECT_TRUE(WaitForFocusedBox(Dialog, 436, 292, QStringLiteral("zephro-login-ready.png")))
            << "the name box never had the focus";
        ClickInDialog(Dialog, 436, 292);
        Type(Name);
        Key(QStringLiteral("Tab"));
        Type(Password);
        if (!ShotBeforeEnter.isEmpty())
            Screenshot(ShotBeforeEnter);
        Key(QStringLiteral("Return"));
    }

    // Starts the program against Server and logs in as its user, as a person would.
    void LogInTo(const TZephroServerFixture &Server, const QString &ShotBeforeEnter = {})
    {
        StartZephro(Deployment(Server.Port(), Server.CaCert()));
        const QString Dialog = WaitForDialog();
        ASSERT_FALSE(Dialog.isEmpty()) << Errors().toStdString();
        LogInAs(Dialog, Server.Options().Login, Server.Options().Password, ShotBeforeEnter);
    }

    // The screen as PNG in the build folder; the picture.
    QImage Screenshot(const QString &Name)
    {
        const QString File = BinaryDir() + u'/' + Name;
        QImage Img = zptest::XScreenImage(X.Display());
        EXPECT_FALSE(Img.isNull()) << "the screen of " << X.Display().toStdString() << " could not be read";
        EXPECT_TRUE(Img.isNull() || Img.save(File)) << File.toStdString();
        return Img;
    }

    // The screen once what is looked for is painted: a loaded machine paints late, so the screen
    // is taken again until the picture shows it or the wait's ceiling passes.
    QImage ScreenshotWhen(const QString &Name, const std::function<bool(const QImage &)> &Painted)
    {
        QElapsedTimer Waited;
        Waited.start();
        for (;;) {
            QImage Img = Screenshot(Name);
            if (Painted(Img) || Waited.elapsed() > zptest::WaitCeilingMs)
                return Img;
            Pump();
        }
    }

    // Lets the program's process report its output and its end.
    void Pump()
    {
        if (Zephro.state() != QProcess::NotRunning)
            Zephro.waitForReadyRead(100);
        else
            QThread::msleep(100);
    }

    // What the program wrote to standard error so far (and whether it still runs).
    QString Errors()
    {
        FErrors += QString::fromLocal8Bit(Zephro.readAllStandardError());
        if (Zephro.state() == QProcess::NotRunning && !FEnded) {
            FEnded = true;
            FErrors += QStringLiteral("\n[zephro ended with %1]\n").arg(Zephro.exitCode());
        }
        return FErrors;
    }
    bool WaitForError(const QString &Part)
    {
        return zptest::WaitUntil([&] { return Errors().contains(Part) || Zephro.state() == QProcess::NotRunning; },
                                 [this] { Pump(); }) &&
               Errors().contains(Part);
    }
    // The program ended with 0, and nothing but its own lines on standard error. A logged-in
    // program runs until it is closed: SIGTERM closes it as the user would.
    void ExpectCleanEnd()
    {
        if (Errors().contains(QStringLiteral("zephro: logged in as ")) && Zephro.state() != QProcess::NotRunning)
            Zephro.terminate();
        ASSERT_TRUE(Zephro.waitForFinished(zptest::WaitCeilingMs)) << "still running";
        EXPECT_EQ(Zephro.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Zephro.exitCode(), 0) << Errors().toStdString();
        for (const QString &Line : Errors().split(u'\n', Qt::SkipEmptyParts)) {
            if (Line.startsWith(QStringLiteral("zephro: "))) {
                EXPECT_TRUE(Line.startsWith(QStringLiteral("zephro: error: ")) ||
                            Line.startsWith(QStringLiteral("zephro: logged in as ")))
                    << "an exception reached the main block: " << Line.toStdString();
            }
        }
        EXPECT_FALSE(Errors().contains(QStringLiteral("Sanitizer"))) << Errors().toStdString();
    }

    QString NoServerBox();

    QTemporaryDir Folder;
    TXvfb X;
    std::unique_ptr<TTestCertificates> Certs; // of the no-server box's run
    QProcess Zephro;
    QString FErrors;
    bool FEnded = false;
};

} // namespace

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
