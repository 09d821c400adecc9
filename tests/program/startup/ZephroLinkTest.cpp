// The link hand-over between real processes (this test program in its "handover" helper mode,
// which does what the main block and the main window do with it) and in-process: owner,
// follower, a link handed to the owner by a process that then ends, the 499-character limit, the
// instances that take no part, the take-over when the owner ends and from the indicator, the
// scheme's desktop entry and default, and messages that must be dropped.
#include "StartupTestSupport.h"

#include "fixtures/Waiting.h"
#include "fixtures/ZephroHostDouble.h"
#include "program/startup/ZephroLink.h"
#include "program/startup/ZephroMain.h"

#include "platform/Application.h"
#include "platform/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <poll.h>
#include <unistd.h>

namespace {

const char *const cXdgVars[] = {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};

// The user's runtime, data and config folders in a temporary folder while the object lives.
class TXdgFolders
{
public:
    TXdgFolders()
    {
        for (const char *Var : cXdgVars) {
            FSaved.emplace_back(Var, qgetenv(Var), qEnvironmentVariableIsSet(Var));
            const QString Path = FDir.filePath(QString::fromLatin1(Var).toLower());
            QDir().mkpath(Path);
            QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv(Var, QFile::encodeName(Path));
        }
    }
    ~TXdgFolders()
    {
        for (const auto &[Var, Value, WasSet] : FSaved) {
            if (WasSet)
                qputenv(Var, Value);
            else
                qunsetenv(Var);
        }
    }
    QString Path(const char *Var) const { return FDir.filePath(QString::fromLatin1(Var).toLower()); }
    // What a helper process gets: these folders.
    void Apply(QProcess &P) const
    {
        QProcessEnvironment Env = P.processEnvironment();
        for (const char *Var : cXdgVars)
            Env.insert(QString::fromLatin1(Var), Path(Var));
        P.setProcessEnvironment(Env);
    }

private:
    QTemporaryDir FDir;
    std::vector<std::tuple<const char *, QByteArray, bool>> FSaved;
};

// One instance in its own process, started with Args.
class TInstance
{
public:
    TInstance(const TXdgFolders &Xdg, const QStringList &Args)
        : FHelper(QCoreApplication::applicationFilePath(), QStringLiteral("handover"), {}, QString(),
                  [&](THelperProcess &H) {
                      Xdg.Apply(H.Process());
                      QProcessEnvironment Env = H.Process().processEnvironment();
                      Env.insert(QStringLiteral("ZP_HANDOVER_ARGS"), Args.join(u'\n'));
                      H.Process().setProcessEnvironment(Env);
                  })
    {
    }
    // The next line that starts with Prefix (others passed over); empty when none came.
    QByteArray Next(const QByteArray &Prefix)
    {
        for (;;) {
            const QByteArray Line = FHelper.ReadLine();
            if (Line.isEmpty() || Line.startsWith(Prefix))
                return Line;
        }
    }
    // Asks for the state and gives the answer ("state owner" or "state follower").
    QByteArray State()
    {
        FHelper.Process().write("state\n");
        return Next("state ");
    }
    void Command(const char *Line) { FHelper.Process().write(Line); }
    int Finish() { return FHelper.Finish(); }
    QProcess &Process() { return FHelper.Process(); }

private:
    THelperProcess FHelper;
};

// Two instances: the first owns the hand-over, the second follows.
struct TOwnerAndFollower
{
    explicit TOwnerAndFollower(const TXdgFolders &Xdg)
        : Owner(Xdg, {}), OwnerStarted(Owner.Next("started")), Follower(Xdg, {}),
          FollowerStarted(Follower.Next("started"))
    {
    }
    TInstance Owner;
    QByteArray OwnerStarted;
    TInstance Follower;
    QByteArray FollowerStarted;
};

// Tests that start with an owner and a follower.
class ZephroLinkTwo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Two.OwnerStarted, "started owner");
        ASSERT_EQ(Two.FollowerStarted, "started follower");
    }
    TXdgFolders Xdg;
    TOwnerAndFollower Two{Xdg};
    TInstance &Owner = Two.Owner;
    TInstance &Follower = Two.Follower;
};

QString LinkOf(int Length)
{
    QString Link = QStringLiteral("zephro://modul?id=");
    while (Link.size() < Length)
        Link += QChar(char16_t(u'a' + Link.size() % 26));
    return Link;
}

bool WaitProcessing(const std::function<bool()> &Done)
{
    return zptest::WaitUntil(Done, [] { Application->ProcessMessages(); });
}

} // namespace

// The helper mode: the hand-over of the main block (step 5) and of the main window (its
// messages, the indicator), driven by lines on the standard input: "state", "takeover"; the end
// of the input ends the instance as the shutdown does.
void RunHandOverHelper()
{
    const QStringList Args = qEnvironmentVariable("ZP_HANDOVER_ARGS").split(u'\n', Qt::SkipEmptyParts);
    GetParamsZephro(Args);
    ResetZephroLink();
    TZephroHostDouble Host;
    const auto State = [] { return MainMessageZephro ? QStringLiteral("owner") : QStringLiteral("follower"); };
    Host.OnCall = [&](const QString &Name) {
        if (Name == u"OpenZephroLink")
            HelperSay(QStringLiteral("link %1 %2").arg(Host.Links.last().size()).arg(Host.Links.last()));
        else if (Name == u"MainMessageZephroChanged")
            HelperSay(QStringLiteral("changed ") + State());
    };
    if (!DEBUGING) {
        if (RegisterZephroMessage()) {
            HelperSay(QStringLiteral("handed"));
            return;
        }
    } else {
        StartZephroMessageListener();
    }
    HelperSay(QStringLiteral("started ") + (ZephroLinkTakesPart() ? State() : QStringLiteral("none")));
    QByteArray Input;
    for (bool Open = true; Open;) {
        Application->ProcessMessages();
        pollfd P{0, POLLIN, 0};
        if (::poll(&P, 1, 20) <= 0)
            continue;
        char Buf[256];
        const ssize_t N = ::read(0, Buf, sizeof Buf);
        if (N <= 0)
            Open = false;
        else
            Input.append(Buf, N);
        for (qsizetype End; (End = Input.indexOf('\n')) >= 0;) {
            const QByteArray Line = Input.left(End);
            Input.remove(0, End + 1);
            if (Line == "takeover")
                TakeOverZephroMessage();
            else if (Line == "state")
                HelperSay(QStringLiteral("state ") + State());
        }
    }
    CloseZephroMapFile();
    StopZephroMessageListener();
    if (ZephroLinkTakesPart())
        ReRegisterZephro();
    HelperSay(QStringLiteral("ended"));
}

TEST_F(ZephroLinkTwo, FirstOwnsSecondFollowsALinkGoesToTheOwner)
{
    // Both run on.
    EXPECT_EQ(Owner.State(), "state owner");
    EXPECT_EQ(Follower.State(), "state follower");

    const QString Link = QStringLiteral("zephro://modul?lib=exStudium&id=5&x=<b>");
    TInstance Sender(Xdg, {Link});
    EXPECT_EQ(Sender.Next("handed"), "handed");
    EXPECT_EQ(Sender.Finish(), 0);
    EXPECT_EQ(Owner.Next("link"), QStringLiteral("link %1 %2").arg(Link.size()).arg(Link).toUtf8());

    // A longer link arrives cut to 499 characters.
    const QString Long = LinkOf(600);
    TInstance LongSender(Xdg, {Long});
    EXPECT_EQ(LongSender.Next("handed"), "handed");
    EXPECT_EQ(Owner.Next("link"), QStringLiteral("link 499 %1").arg(Long.left(499)).toUtf8());
    // The follower opened nothing.
    EXPECT_EQ(Follower.State(), "state follower");
    EXPECT_EQ(Owner.Finish(), 0);
    EXPECT_EQ(Follower.Finish(), 0);
}

TEST(ZephroLink, AnInstanceOfATestDatabaseTakesNoPart)
{
    TXdgFolders Xdg;
    // Without an owner it does not become one, and with a link it does not hand it over.
    TInstance Test(Xdg, {QStringLiteral("/t"), QStringLiteral("zephro://modul?id=1")});
    EXPECT_EQ(Test.Next("started"), "started none");
    TInstance Owner(Xdg, {});
    EXPECT_EQ(Owner.Next("started"), "started owner");
    EXPECT_EQ(Test.State(), "state follower");
    // Debugging: it listens without registering, and a take-over request makes it the owner
    // once nobody else is.
    TInstance Debugging(Xdg, {QStringLiteral("/t"), QStringLiteral("/n:d")});
    EXPECT_EQ(Debugging.Next("started"), "started follower");
    EXPECT_EQ(Owner.Finish(), 0);
    EXPECT_EQ(Debugging.Next("changed"), "changed owner");
    EXPECT_EQ(Test.State(), "state follower");
    EXPECT_EQ(Test.Finish(), 0);
    EXPECT_EQ(Debugging.Finish(), 0);
}

TEST_F(ZephroLinkTwo, TheFollowerTakesOverWhenTheOwnerEnds)
{
    EXPECT_EQ(Owner.Finish(), 0);
    EXPECT_EQ(Follower.Next("changed"), "changed owner");
    // The new owner takes links.
    TInstance Sender(Xdg, {QStringLiteral("https://is.example/x")});
    EXPECT_EQ(Sender.Next("handed"), "handed");
    EXPECT_EQ(Follower.Next("link"), "link 20 https://is.example/x");
    EXPECT_EQ(Follower.Finish(), 0);
}

TEST(ZephroLink, ATakeOverFromTheIndicatorLeavesOneOwnerOfThree)
{
    TXdgFolders Xdg;
    std::vector<std::unique_ptr<TInstance>> I;
    for (int N = 0; N < 3; ++N) {
        I.push_back(std::make_unique<TInstance>(Xdg, QStringList{}));
        ASSERT_FALSE(I.back()->Next("started").isEmpty());
    }
    EXPECT_EQ(I[0]->State(), "state owner");
    I[2]->Command("takeover\n");
    // The release reaches all three, the take-over ends with the third as the owner.
    QByteArray Last;
    for (int N = 0; N < 10 && Last != "changed owner"; ++N)
        Last = I[2]->Next("changed");
    ASSERT_EQ(Last, "changed owner");
    EXPECT_EQ(I[0]->State(), "state follower");
    EXPECT_EQ(I[1]->State(), "state follower");
    EXPECT_EQ(I[2]->State(), "state owner");
    for (auto &P : I)
        EXPECT_EQ(P->Finish(), 0);
}

TEST(ZephroLink, ASecondProgramWithALinkEndsBeforeAnyWindowAndRegistersTheScheme)
{
    TShellGlobalsGuard Globals;
    TXdgFolders Xdg;
    // A mimeapps.list of the user's that already holds other defaults.
    const QString MimeApps = Xdg.Path("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list");
    {
        QFile F(MimeApps);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                "x-scheme-handler/zephro=old.desktop\ntext/html=browser.desktop\n");
    }
    TInstance Owner(Xdg, {});
    ASSERT_EQ(Owner.Next("started"), "started owner");

    QTemporaryDir Folder;
    TZephroHostDouble Host;
    EXPECT_EQ(ZephroMain({QStringLiteral("/s:127.0.0.1"), QStringLiteral("zephro://modul?id=7")}, Host, Folder.path()), 0);
    EXPECT_TRUE(Host.Calls.isEmpty()) << Host.Calls.join(u',').toStdString();
    EXPECT_EQ(Owner.Next("link"), "link 19 zephro://modul?id=7");

    QFile Entry(Xdg.Path("XDG_DATA_HOME") + QStringLiteral("/applications/zephro-url-handler.desktop"));
    ASSERT_TRUE(Entry.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Entry.readAll());
    EXPECT_TRUE(Text.contains(QStringLiteral("\nExec=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\" %u\n")))
        << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("\nMimeType=x-scheme-handler/zephro;\n"))) << Text.toStdString();
    QFile Defaults(MimeApps);
    ASSERT_TRUE(Defaults.open(QIODevice::ReadOnly));
    EXPECT_EQ(Defaults.readAll(), "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                                  "x-scheme-handler/zephro=zephro-url-handler.desktop\ntext/html=browser.desktop\n");
    EXPECT_EQ(Owner.Finish(), 0);
}

namespace {

// This process with the command line Args, in folders of its own, before it registers; back to
// the start at the end.
struct TInProcessInstance
{
    explicit TInProcessInstance(const QStringList &Args)
    {
        GetParamsZephro(Args);
        ResetZephroLink();
    }
    ~TInProcessInstance() { ResetZephroLink(); }
    TShellGlobalsGuard Globals;
    TXdgFolders Xdg;
    TZephroHostDouble Host;
};

} // namespace

TEST(ZephroLink, TheOwnerDropsWhatIsNotOneWellFormedLink)
{
    TInProcessInstance Instance({});
    TZephroHostDouble &Host = Instance.Host;
    ASSERT_FALSE(RegisterZephroMessage());
    ASSERT_TRUE(MainMessageZephro);
    const QString Folder = ZephroLinkFolder();
    ASSERT_FALSE(Folder.isEmpty());
    EXPECT_EQ(QFile::permissions(Folder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                            QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    const QString Socket = Folder + QStringLiteral("/i-%1.sock").arg(::getpid());

    auto Raw = [&](const QByteArray &Bytes) {
        QLocalSocket S;
        S.connectToServer(Socket);
        ASSERT_TRUE(S.waitForConnected(5000));
        S.write(Bytes);
        S.waitForBytesWritten(5000);
        S.disconnectFromServer();
    };
    QByteArray WithNul = EncodeInstanceMessage({1, 0, QStringLiteral("zephro://a")});
    WithNul[WithNul.size() - 2] = 0;
    WithNul[WithNul.size() - 1] = 0;
    QByteArray OddLength = EncodeInstanceMessage({1, 0, QStringLiteral("zephro://b")});
    OddLength.chop(1);
    QByteArray BadMagic = EncodeInstanceMessage({1, 0, QStringLiteral("zephro://c")});
    BadMagic[0] = 'X';
    const QByteArray TooLong = EncodeInstanceMessage({1, 0, QStringLiteral("zephro://d")}) + QByteArray(2000, 'a');
    const struct
    {
        const char *What;
        QByteArray Bytes;
    } Cases[] = {
        {"a NUL in the text", WithNul},
        {"an odd length", OddLength},
        {"a foreign magic", BadMagic},
        {"more than one message's bytes", TooLong},
        {"a script link", EncodeInstanceMessage({1, 0, QStringLiteral("javascript:alert(1)")})},
        {"a file link", EncodeInstanceMessage({1, 0, QStringLiteral("file:///etc/passwd")})},
        {"an unknown hand-over request", EncodeInstanceMessage({2, 7, QString()})},
        {"nothing", QByteArray()},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        Raw(C.Bytes);
    }
    // A well-formed link after them arrives, alone.
    EXPECT_EQ(SendToInstances(Folder, {1, 0, QStringLiteral("zephro://modul?id=9")}), 1);
    ASSERT_TRUE(WaitProcessing([&] { return !Host.Links.isEmpty(); }));
    EXPECT_EQ(Host.Links, QStringList{QStringLiteral("zephro://modul?id=9")});
    EXPECT_TRUE(MainMessageZephro);
    EXPECT_FALSE(Host.DebugLog.join(u'\n').contains(QStringLiteral("Změna hlavního Zephra")));
}

TEST(ZephroLink, ALinkWhoseEscapesHoldANulArrivesCutThere)
{
    TInProcessInstance Instance({QStringLiteral("zephro://modul?id=9%00&akce=smazat")});
    TZephroHostDouble &Host = Instance.Host;
    ASSERT_FALSE(RegisterZephroMessage());
    ASSERT_TRUE(MainMessageZephro);
    // As a second instance hands its command line's link over: the owner reads up to the end mark.
    ASSERT_EQ(URLZephro, QStringLiteral("zephro://modul?id=9") + QChar(0) + QStringLiteral("&akce=smazat"));
    PostZephroMessage(URLZephro);
    ASSERT_TRUE(WaitProcessing([&] { return !Host.Links.isEmpty(); }));
    EXPECT_EQ(Host.Links, QStringList{QStringLiteral("zephro://modul?id=9")});
}
