#pragma once
// The program on a real X server of its own (Xvfb) against zephro-server, driven with xdotool as a
// person drives it: the X server, the tools, the program's start, its windows, its screens as PNG
// in the build folder, what it writes to standard error and its clean end.
#include "fixtures/LoopbackListener.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/TestCertificates.h"
#include "fixtures/Waiting.h"
#include "fixtures/ZephroServerFixture.h"

#include "XScreenImage.h"
#include "XWindowState.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <memory>

inline QString BinaryDir()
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

inline bool HasColour(const QImage &Img, const QRect &Area, QRgb Colour)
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
        if (WindowManager.state() != QProcess::NotRunning) {
            WindowManager.terminate();
            if (!WindowManager.waitForFinished(10000))
                WindowManager.kill();
            WindowManager.waitForFinished(10000);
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

    // The deployment naming the server at Port, the client trusting Ca; the browser's home page is
    // BrowserHome when given (a server's web page), else the default.
    QString Deployment(quint16 Port, const QString &Ca, const QString &BrowserHome = {})
    {
        const QString File = Folder.filePath(QStringLiteral("zephro-deployment.ini"));
        QFile F(File);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n[tls]\nca-file = %2\n")
                    .arg(Port)
                    .arg(Ca)
                    .toUtf8());
        if (!BrowserHome.isEmpty())
            F.write(QStringLiteral("[web]\nbrowser-home = %1\n").arg(BrowserHome).toUtf8());
        return File;
    }

    void StartZephro(const QString &DeploymentFile, const QStringList &More = {})
    {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("DISPLAY"), X.Display());
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Env.insert(QStringLiteral("ZEPHRO_DEPLOYMENT"), DeploymentFile);
        for (auto It = ExtraEnvironment.cbegin(); It != ExtraEnvironment.cend(); ++It)
            Env.insert(It.key(), It.value());
        Zephro.setProcessEnvironment(Env);
        Zephro.setWorkingDirectory(Folder.path());
        Zephro.start(BinaryDir() + QStringLiteral("/zephro"),
                     QStringList{QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv"), QStringLiteral("/n:") + Letters} + More);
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
    // The login dialog: the program's tall window titled with the program's name.
    QString WaitForDialog()
    {
        return WaitForWindow([](const QString &Name, const TGeometry &G) {
            return Name.compare(QStringLiteral("zephro"), Qt::CaseInsensitive) == 0 && G.H > 400;
        });
    }
    QString WaitForNamedWindow(const QString &Title)
    {
        return WaitForWindow([&](const QString &Name, const TGeometry &) { return Name == Title; });
    }

    // The window's client area on the screen (xdotool tells a framed window's place within its
    // frame, not on the screen).
    TGeometry Geometry(const QString &Window)
    {
        const QRect R = zptest::XWindowState(X.Display(), Window).Client;
        return TGeometry{R.x(), R.y(), R.width(), R.height()};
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
        StartZephro(Deployment(Server.Port(), Server.CaCert(), Server.WebHomeUrl()));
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

    // A window manager on the test's X server (openbox, as a desktop runs one): frames, title bars
    // and the full-screen state are its.
    void StartWindowManager()
    {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("DISPLAY"), X.Display());
        WindowManager.setProcessEnvironment(Env);
        WindowManager.setWorkingDirectory(Folder.path());
        WindowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(WindowManager.waitForStarted(zptest::WaitCeilingMs)) << "openbox (scripts/install-deps installs it)";
        ASSERT_TRUE(zptest::WaitUntil([&] { return zptest::XWindowManagerRuns(X.Display()); },
                                      [&] { WindowManager.waitForFinished(50); }))
            << "openbox did not take the display";
    }
    // The program's main window once it stands still: the largest window of the program.
    QString WaitForMainWindow()
    {
        QString Main;
        QRect Last;
        zptest::WaitUntil(
            [&] {
                Main.clear();
                int Area = 0;
                for (const QString &W : Tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                           QStringLiteral("--class"), QStringLiteral("zephro")})
                                            .split(u'\n', Qt::SkipEmptyParts)) {
                    const TGeometry G = Geometry(W);
                    if (G.W >= 600 && G.H >= 400 && G.W * G.H > Area) {
                        Area = G.W * G.H;
                        Main = W;
                    }
                }
                if (Main.isEmpty())
                    return Zephro.state() == QProcess::NotRunning;
                const zptest::TXWindowState S = zptest::XWindowState(X.Display(), Main);
                const bool Still = S.Framed && S.Frame == Last;
                Last = S.Frame;
                return Still;
            },
            [this] {
                Pump();
                QThread::msleep(300);
            });
        return Main;
    }

    // The letters of the program's "/n:" switch: "o", no welcome module (the test servers hold no
    // modules unless a test adds them).
    QString Letters = QStringLiteral("o");
    // Set for the program besides the X display and the deployment.
    QMap<QString, QString> ExtraEnvironment;
    QTemporaryDir Folder;
    TXvfb X;
    QProcess WindowManager;
    std::unique_ptr<TTestCertificates> Certs; // of the no-server box's run
    QProcess Zephro;
    QString FErrors;
    bool FEnded = false;
};

