#include "StartupTestSupport.h"

#include "program/startup/ZephroEnvironment.h"
#include "program/startup/uZephroVer.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "package/visual/ZpCore.h"

#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Forms.h"
#include "platform/Messages.h"
#include "platform/Registry.h"
#include "platform/VirtualKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const char *const FolderNames[] = {"Lang", "Lib", "Temp", "Log", "Update", "CustomCache"};

void Touch(const QString &Path)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Path.toStdString();
    F.write("x");
}

QStringList Entries(const QString &Dir)
{
    return QDir(Dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

class ZephroEnvironmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Reg.isValid());
        SetRegistryDirectory(Reg.path());
    }
    void TearDown() override { SetRegistryDirectory(QString()); }

    TShellGlobalsGuard Guard;
    QTemporaryDir Dir;
    QTemporaryDir Reg;
};

// Makes a root's registry file unreadable for the store.
void DamageRegistry(HKEY Root)
{
    QFile Bad(GetRegistryFileName(Root));
    ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
    Bad.write("[unterminated\n\"x\"=bogus\n");
}

// A folder of its own below the build folder: on the test program's file system, so that a
// hard link to the program can be made there.
QString BuildFolderTemplate()
{
    return qEnvironmentVariable("ZP_TEST_BINARY_DIR") + "/startup-XXXXXX";
}

} // namespace

// "Lang" beside the program; the user's own folders private in the user's cache and state folders,
// whatever the program's folder allows.
TEST_F(ZephroEnvironmentTest, WorkingFoldersArePrivateInTheUsersCacheAndState)
{
    InitializeZephroVariables();
    EXPECT_EQ(xDirMain, QFileInfo(GetProgramFileName()).absolutePath());
    EXPECT_FALSE(xDirMain.endsWith('/'));
    EXPECT_EQ(AppVerThread, nullptr);
    EXPECT_FALSE(MainMessageZephro);

    xDirMain = Dir.path();
    const QString Cache = Guard.Xdg().Cache(), State = Guard.Xdg().State();
    // One folder exists already with rights for others, another name is taken by a file.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("Lang"));
    Touch(Dir.filePath("Lang/keep.lng"));
    ASSERT_TRUE(QDir().mkpath(Cache + "/Lib"));
    ASSERT_TRUE(QFile::setPermissions(Cache + "/Lib", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                          QFileDevice::WriteGroup | QFileDevice::ExeGroup));
    Touch(Cache + "/Lib/modul.so");
    ASSERT_TRUE(QDir().mkpath(State));
    Touch(State + "/Log");
    CreateSysDirs();
    EXPECT_EQ(DiskDirLang, Dir.path() + "/Lang");
    EXPECT_EQ(DiskDirLib, Cache + "/Lib");
    // This instance's own folder below the shared one.
    EXPECT_EQ(QFileInfo(DiskDirTemp).path(), Cache + "/Temp");
    EXPECT_EQ(DiskDirLog, State + "/Log");
    EXPECT_EQ(DiskDirUpdate, Cache + "/Update");
    EXPECT_EQ(DiskDirCache, Cache + "/CustomCache");
    for (const QString &Folder : {DiskDirLib, Cache + "/Temp", DiskDirTemp, DiskDirUpdate, DiskDirCache}) {
        EXPECT_TRUE(QFileInfo(Folder).isDir()) << Folder.toStdString();
        EXPECT_EQ(QFile::permissions(Folder) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser)
            << Folder.toStdString() << ": the user's alone";
        EXPECT_TRUE(IsPrivateFolder(Folder)) << Folder.toStdString();
    }
    EXPECT_TRUE(QFileInfo(DiskDirLog).isFile());
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath("Lang/keep.lng")));
    EXPECT_TRUE(QFileInfo::exists(Cache + "/Lib/modul.so"));
    // Nothing else is made beside the program.
    EXPECT_EQ(Entries(Dir.path()), QStringList{"Lang"});

    // A program folder that does not exist: nothing is created there and nothing is raised.
    xDirMain = Dir.filePath("missing");
    CreateSysDirs();
    EXPECT_FALSE(QFileInfo::exists(xDirMain));
}

// Whose files a folder may hold: the user's own, changed by no one else on the way to it.
TEST(PrivateFolders, OnlyAFolderNoOneElseCanChangeIsPrivate)
{
    QTemporaryDir Root;
    ASSERT_TRUE(Root.isValid());
    const auto Make = [&](const char *Name, QFileDevice::Permissions Rights) {
        const QString F = Root.filePath(QString::fromLatin1(Name));
        EXPECT_TRUE(QDir().mkpath(F));
        EXPECT_TRUE(QFile::setPermissions(F, Rights));
        return F;
    };
    const auto Own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QString Private = Make("private", Own);
    const QString Readable = Make("readable", Own | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString GroupWritable = Make("group", Own | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    const QString Below = Make("group/lib", Own);
    EXPECT_TRUE(IsPrivateFolder(Private));
    EXPECT_TRUE(IsPrivateFolder(Readable)) << "others may read, not change";
    QString Why;
    EXPECT_FALSE(IsPrivateFolder(GroupWritable, &Why));
    EXPECT_TRUE(Why.contains(QStringLiteral("changed by others"))) << Why.toStdString();
    EXPECT_FALSE(IsPrivateFolder(Below)) << "a folder that others may change lies on the way";
    EXPECT_FALSE(IsPrivateFolder(Root.filePath("missing")));
    // The sticky /tmp above is no one else's to change.
    EXPECT_TRUE(IsPrivateFolder(Root.path()));
    // Made private: its own rights, and the folders it makes.
    EXPECT_TRUE(ForcePrivateFolder(GroupWritable));
    EXPECT_TRUE(ForcePrivateFolder(Root.filePath("new/a/b")));
    EXPECT_EQ(QFile::permissions(Root.filePath("new/a")) & 0x0777,
              QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    if (::geteuid() == 0) {
        const QString Theirs = Make("theirs", Own);
        ASSERT_EQ(::chown(Theirs.toLocal8Bit().constData(), 65534, 65534), 0);
        EXPECT_FALSE(IsPrivateFolder(Theirs, &Why)) << "another user's folder";
        EXPECT_FALSE(ForcePrivateFolder(Theirs));
    }
}

TEST_F(ZephroEnvironmentTest, OldFilesAndLoadedLibraryCopies)
{
    xDirMain = Dir.path();
    CreateSysDirs();
    Touch(Dir.filePath("libssl32.dll"));
    DeleteOldZephroFiles();
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("libssl32.dll")));
    DeleteOldZephroFiles(); // nothing to delete

    Touch(DiskDirLib + "/~1234.so");
    Touch(DiskDirLib + "/~noext");
    Touch(DiskDirLib + "/exModul.so");
    ASSERT_TRUE(QDir(DiskDirLib).mkdir("~folder"));
    KillTempDLL();
    EXPECT_EQ(Entries(DiskDirLib), QStringList({"exModul.so", "~folder"}));
}

TEST_F(ZephroEnvironmentTest, BrowserFeatureValuesOnlyInExistingKeys)
{
    const QString Base = "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\";
    const QStringList Features = {"FEATURE_BROWSER_EMULATION", "FEATURE_WARN_ON_SEC_CERT_REV_FAILED",
                                  "FEATURE_OBJECT_CACHING", "FEATURE_BLOCK_LMZ_SCRIPT"};
    {
        TRegistry R;
        R.SetRootKey(HKEY_CURRENT_USER);
        for (const QString &F : Features) {
            ASSERT_TRUE(R.CreateKey(Base + F));
        }
    }
    InitializeOSParametersForApplication();
    TRegistry R(KEY_READ);
    R.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(R.OpenKeyReadOnly(Base + "FEATURE_BROWSER_EMULATION"));
    EXPECT_EQ(R.ReadInteger("Zephro.exe"), 11001);
    ASSERT_TRUE(R.OpenKeyReadOnly("\\" + Base + "FEATURE_OBJECT_CACHING"));
    EXPECT_EQ(R.ReadInteger("Zephro.exe"), 1);
    // The two values that would lower the browser's safety are not written.
    ASSERT_TRUE(R.OpenKeyReadOnly("\\" + Base + "FEATURE_WARN_ON_SEC_CERT_REV_FAILED"));
    EXPECT_FALSE(R.ValueExists("Zephro.exe"));
    ASSERT_TRUE(R.OpenKeyReadOnly("\\" + Base + "FEATURE_BLOCK_LMZ_SCRIPT"));
    EXPECT_FALSE(R.ValueExists("Zephro.exe"));
    // Keys that did not exist are not created.
    EXPECT_FALSE(R.KeyExists("\\Software\\Wow6432Node"));
    TRegistry M(KEY_READ);
    M.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(M.KeyExists("\\Software\\Microsoft"));

    // A damaged store raises nothing.
    DamageRegistry(HKEY_LOCAL_MACHINE);
    EXPECT_NO_THROW(InitializeOSParametersForApplication());
}

TEST_F(ZephroEnvironmentTest, AutoRunSwitch)
{
    EXPECT_FALSE(IsAutoRunDisabled());
    TRegistry R;
    R.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(R.OpenKey("Software\\Zephro\\Global", true));
    EXPECT_FALSE(IsAutoRunDisabled()); // key without the value
    R.WriteInteger("DisableAutoRun", 1);
    EXPECT_TRUE(IsAutoRunDisabled());
    R.WriteInteger("DisableAutoRun", 2);
    EXPECT_FALSE(IsAutoRunDisabled());
    R.WriteString("DisableAutoRun", "1");
    EXPECT_FALSE(IsAutoRunDisabled()); // not a number value
    DamageRegistry(HKEY_CURRENT_USER);
    EXPECT_FALSE(IsAutoRunDisabled());
}

TEST_F(ZephroEnvironmentTest, BrowserRuntimeVersion)
{
    const QString Key = "SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
    const QString Key32 = "SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
    EXPECT_EQ(CheckWebView2(), "");
    const auto Write = [](HKEY Root, const QString &Path, const QString &Version) {
        TRegistry R;
        R.SetRootKey(Root);
        ASSERT_TRUE(R.OpenKey(Path, true));
        R.WriteString("pv", Version);
    };
    Write(HKEY_LOCAL_MACHINE, Key, "120.0.1");
    EXPECT_EQ(CheckWebView2(), "120.0.1");
    Write(HKEY_CURRENT_USER, Key32, "121.0.2");
    EXPECT_EQ(CheckWebView2(), "121.0.2"); // per user before per machine
    Write(HKEY_CURRENT_USER, Key, "122.0.3");
    EXPECT_EQ(CheckWebView2(), "122.0.3"); // native before 32-bit

    QString Version = "old";
    EXPECT_TRUE(CheckInstalledRuntimeRegEntry(true, Key, Version));
    EXPECT_EQ(Version, "120.0.1");
    EXPECT_FALSE(CheckInstalledRuntimeRegEntry(true, Key32, Version));
    EXPECT_EQ(Version, ""); // emptied first
    Write(HKEY_LOCAL_MACHINE, Key32, "");
    EXPECT_FALSE(CheckInstalledRuntimeRegEntry(true, Key32, Version));
}

TEST_F(ZephroEnvironmentTest, FontAndPixelsPerInch)
{
    TZpCore *Core = GetZpCore();
    ASSERT_NE(Core, nullptr);
    const double OldZoom = Core->Zoom();
    CoreFontName.clear();
    NewPPI = "120";
    SetupFontAndPPI();
    EXPECT_EQ(Screen->PixelsPerInch(), 120);
    EXPECT_EQ(Core->Zoom(), 1.0);

    // Not a number: 96; nor may a value of 0 get through to the divisions.
    for (const char *Bad : {"abc", "0", "-20"}) {
        NewPPI = QString::fromLatin1(Bad);
        SetupFontAndPPI();
        EXPECT_EQ(Screen->PixelsPerInch(), 96) << Bad;
    }

    // Without "/ppi:" the screen follows the primary monitor, with which it agrees here.
    NewPPI.clear();
    Screen->OverridePixelsPerInch(0);
    Core->SetZoom(1.25);
    SetupFontAndPPI();
    EXPECT_EQ(Core->Zoom(), 1.25);

    CoreFontName = "DejaVu Sans";
    CoreFontSize = 10;
    SetupFontAndPPI();
    EXPECT_EQ(Core->OverridenSystemFontName(), "DejaVu Sans");
    EXPECT_EQ(Core->OverridenSystemFontSize(), 10.0);
    Core->SetCoreFontNameAndSize(QString(), 0);
    Core->SetZoom(OldZoom);
    Screen->OverridePixelsPerInch(0);
}

TEST_F(ZephroEnvironmentTest, CapsLock)
{
    SetCapsLockOverride(true);
    EXPECT_TRUE(GetCAPSLOCK());
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    SetCapsLockOverride(false);
    EXPECT_FALSE(GetCAPSLOCK());
    EndCapsLockOverride();
}

TEST_F(ZephroEnvironmentTest, CleanupBeforeExitRunsWhatWasRegisteredOnce)
{
    QStringList Order;
    RegisterCleanupBeforeExit([&] { Order << "first"; });
    RegisterCleanupBeforeExit([&] { Order << "second"; });
    RegisterCleanupBeforeExit(nullptr);
    CleanupBeforeExit();
    EXPECT_EQ(Order, QStringList({"second", "first"}));
    CleanupBeforeExit();
    EXPECT_EQ(Order.size(), 2);
}

TEST_F(ZephroEnvironmentTest, KillProcessLeavesAWindowThatCloses)
{
    // A window that goes at once, and one that goes through a posted message (as a form
    // releases itself): neither ends the process.
    HWND Direct = 0;
    Direct = AllocateHWnd([&](TMessage &M) {
        if (M.Msg == WM_CLOSE)
            DeallocateHWnd(Direct);
    });
    KillProcess(Direct);
    EXPECT_FALSE(IsWindow(Direct));

    const UINT Release = WM_APP + 100;
    HWND Later = 0;
    Later = AllocateHWnd([&](TMessage &M) {
        if (M.Msg == WM_CLOSE)
            PostMessage(Later, Release);
        else if (M.Msg == Release)
            DeallocateHWnd(Later);
    });
    KillProcess(Later);
    EXPECT_FALSE(IsWindow(Later));
}

TEST_F(ZephroEnvironmentTest, KillProcessEndsTheProgramWhenTheWindowStays)
{
    THelperProcess Helper(QCoreApplication::applicationFilePath(), "kill");
    ASSERT_TRUE(Helper.Process().waitForFinished(120000));
    EXPECT_EQ(Helper.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Helper.Process().exitCode(), 0);
    EXPECT_FALSE(Helper.Process().readAllStandardOutput().contains("returned"));
}

// The user refuses the closing question that the end of the program asks: the program still
// ends, and the question is not asked again while it does.
TEST_F(ZephroEnvironmentTest, KillProcessAsksTheWindowOnceWhileItEnds)
{
    THelperProcess Helper(QCoreApplication::applicationFilePath(), "killrefused");
    ASSERT_TRUE(Helper.Process().waitForFinished(120000));
    const QByteArray Out = Helper.Process().readAllStandardOutput();
    EXPECT_EQ(Helper.Process().exitStatus(), QProcess::NormalExit) << Out.toStdString();
    EXPECT_EQ(Helper.Process().exitCode(), 0) << Out.toStdString();
    EXPECT_EQ(Out.count("close asked"), 1) << Out.toStdString();
    EXPECT_FALSE(Out.contains("returned"));
}

// The working folders are the user's own: when they cannot be written, the box says which folder
// and why (not that the program was started from a read-only folder), and the program ends after
// its splash. The reason is the system's, for a folder that cannot be made and one not written.
TEST_F(ZephroEnvironmentTest, AWorkFolderThatCannotBeWrittenIsNamedWithItsReason)
{
    QTemporaryDir Dir(BuildFolderTemplate());
    ASSERT_TRUE(Dir.isValid());
    QFile Plain(Dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
    Plain.close();
    EXPECT_EQ(WorkFolderProblem(Dir.path()), QString());
    EXPECT_EQ(WorkFolderProblem(Dir.filePath(QStringLiteral("new/deeper"))), QString());
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("new"))));
    EXPECT_EQ(WorkFolderProblem(Dir.filePath(QStringLiteral("plain/cache/zephro/Temp"))),
              Dir.filePath(QStringLiteral("plain")) + QStringLiteral(" není složka / is not a folder"));

    QFile Deployment(Dir.filePath(QStringLiteral("deployment.ini")));
    ASSERT_TRUE(Deployment.open(QIODevice::WriteOnly));
    Deployment.write("[servers]\ndevelopment = 127.0.0.1\n");
    Deployment.close();
    THelperProcess Helper(QCoreApplication::applicationFilePath(), "startdeployment", {}, Deployment.fileName(),
                          [&](THelperProcess &H) {
                              QProcessEnvironment Env = H.Process().processEnvironment();
                              Env.insert(QStringLiteral("ZP_STARTUP_HELPER_FOLDER"), Dir.path());
                              Env.insert(QStringLiteral("ZP_STARTUP_HELPER_CACHE"), Dir.filePath(QStringLiteral("plain/cache")));
                              H.Process().setProcessEnvironment(Env);
                          });
    QStringList Lines;
    for (QByteArray Line = Helper.ReadLine(); !Line.isEmpty(); Line = Helper.ReadLine())
        Lines << QString::fromUtf8(Line);
    const std::string All = Lines.join(u'\n').toStdString();
    ASSERT_EQ(Lines.size(), 3) << All;
    EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("box %1: <b>Do pracovní složky Zephra nelze zapisovat!</b>").arg(int(mtError))))
        << All;
    EXPECT_TRUE(Lines[0].contains(Dir.filePath(QStringLiteral("plain/cache/zephro/Temp")))) << All;
    EXPECT_TRUE(Lines[0].contains(Dir.filePath(QStringLiteral("plain")) + QStringLiteral(" není složka"))) << All;
    EXPECT_FALSE(Lines[0].contains(QStringLiteral("spuštěna z adresáře"))) << All;
    EXPECT_TRUE(Lines[0].endsWith(QStringLiteral("| window icon yes"))) << All;
    EXPECT_TRUE(Lines[1].contains(QStringLiteral("ShowLoginSplash"))) << All;
    EXPECT_EQ(Lines[2], QStringLiteral("code: 0")) << All;

    // Logging to a file ("/n:g") with a log folder that cannot be made: the same box names the
    // log folder, before the login.
    THelperProcess Logging(QCoreApplication::applicationFilePath(), "startdeployment", {}, Deployment.fileName(),
                           [&](THelperProcess &H) {
                               QProcessEnvironment Env = H.Process().processEnvironment();
                               Env.insert(QStringLiteral("ZP_STARTUP_HELPER_FOLDER"), Dir.path());
                               Env.insert(QStringLiteral("ZP_STARTUP_HELPER_STATE"), Dir.filePath(QStringLiteral("plain/state")));
                               Env.insert(QStringLiteral("ZP_STARTUP_HELPER_LETTERS"), QStringLiteral("dg"));
                               H.Process().setProcessEnvironment(Env);
                           });
    QStringList Told;
    for (QByteArray Line = Logging.ReadLine(); !Line.isEmpty(); Line = Logging.ReadLine())
        Told << QString::fromUtf8(Line);
    const std::string AllTold = Told.join(u'\n').toStdString();
    ASSERT_EQ(Told.size(), 3) << AllTold;
    EXPECT_TRUE(Told[0].startsWith(QStringLiteral("box %1: <b>Do pracovní složky Zephra nelze zapisovat!</b>").arg(int(mtError))))
        << AllTold;
    EXPECT_TRUE(Told[0].contains(Dir.filePath(QStringLiteral("plain/state/zephro/Log")))) << AllTold;
    EXPECT_TRUE(Told[0].contains(Dir.filePath(QStringLiteral("plain")) + QStringLiteral(" není složka"))) << AllTold;
    EXPECT_TRUE(Told[1].contains(QStringLiteral("ShowLoginSplash"))) << AllTold;
    EXPECT_EQ(Told[2], QStringLiteral("code: 0")) << AllTold;
}

TEST_F(ZephroEnvironmentTest, InstancesOfTheSameProgramFile)
{
    // Links to this program in two folders: only processes of the same path count.
    QTemporaryDir A(BuildFolderTemplate());
    QTemporaryDir B(BuildFolderTemplate());
    ASSERT_TRUE(A.isValid() && B.isValid());
    const QString ProgramA = LinkTestProgram(A.path());
    const QString ProgramB = LinkTestProgram(B.path());
    ASSERT_FALSE(ProgramA.isEmpty());
    ASSERT_FALSE(ProgramB.isEmpty());

    {
        THelperProcess Counter(ProgramA, "count");
        EXPECT_EQ(Counter.ReadLine(), "1");
    }
    THelperProcess Running(ProgramA, "wait");
    ASSERT_EQ(Running.ReadLine(), "ready");
    THelperProcess Elsewhere(ProgramB, "wait");
    ASSERT_EQ(Elsewhere.ReadLine(), "ready");
    {
        THelperProcess Counter(ProgramA, "count");
        EXPECT_EQ(Counter.ReadLine(), "2");
    }
    EXPECT_EQ(ProcessFileName(std::uint32_t(Running.Process().processId())), ProgramA);
    EXPECT_EQ(ProcessFileName(0), "");
    EXPECT_EQ(Running.Finish(), 0);
    EXPECT_EQ(Elsewhere.Finish(), 0);
    // This process is one of its own program file's instances.
    EXPECT_GE(CntZephro(), 1);
}

TEST_F(ZephroEnvironmentTest, TemporaryFoldersAreEmptiedByTheLastInstance)
{
    QTemporaryDir Root(BuildFolderTemplate());
    ASSERT_TRUE(Root.isValid());
    const QString Program = LinkTestProgram(Root.path());
    ASSERT_FALSE(Program.isEmpty());
    // The helper's user folders lie below the folder it is given, the program's cache in them.
    const auto Fill = [](const QString &Main) {
        for (const char *Sub : {"Temp", "Update"}) {
            const QString Folder = Main + "/cache/zephro/" + Sub;
            ASSERT_TRUE(QDir().mkpath(Folder + "/nested"));
            Touch(Folder + "/file");
            Touch(Folder + "/nested/file");
        }
    };
    // A cache folder without "temp" in its path: only "Temp" is emptied.
    const QString Plain = Root.filePath("program");
    if (Plain.toUpper().contains("TEMP"))
        GTEST_SKIP() << "the build folder's path holds \"temp\"";
    Fill(Plain);
    {
        // Another instance runs: nothing is emptied.
        THelperProcess Other(Program, "wait");
        ASSERT_EQ(Other.ReadLine(), "ready");
        THelperProcess Ending(Program, "deletetemps", {}, Plain);
        EXPECT_EQ(Ending.ReadLine(), "done");
        EXPECT_EQ(Entries(Plain + "/cache/zephro/Temp"), QStringList({"file", "nested"}));
        EXPECT_EQ(Other.Finish(), 0);
    }
    {
        THelperProcess Last(Program, "deletetemps", {}, Plain);
        EXPECT_EQ(Last.ReadLine(), "done");
    }
    EXPECT_EQ(Entries(Plain + "/cache/zephro/Temp"), QStringList());
    EXPECT_EQ(Entries(Plain + "/cache/zephro/Update"), QStringList({"file", "nested"}));

    // Below a folder whose path holds "temp" in any case: both are emptied.
    const QString InTemp = Root.filePath("myTemp/program");
    Fill(InTemp);
    {
        THelperProcess Last(Program, "deletetemps", {}, InTemp);
        EXPECT_EQ(Last.ReadLine(), "done");
    }
    EXPECT_EQ(Entries(InTemp + "/cache/zephro/Temp"), QStringList());
    EXPECT_EQ(Entries(InTemp + "/cache/zephro/Update"), QStringList());
    EXPECT_TRUE(QFileInfo(InTemp + "/cache/zephro/Update").isDir());
}

// Two instances of different program files (another build, or one whose file an update
// replaced) each count themselves the only one: still neither touches the other's temporary
// files; what an instance that ended without its clean-up left goes at the next start.
TEST_F(ZephroEnvironmentTest, EachInstanceKeepsItsTemporaryFilesToItself)
{
    QTemporaryDir Root(BuildFolderTemplate());
    ASSERT_TRUE(Root.isValid());
    QTemporaryDir A(BuildFolderTemplate()), B(BuildFolderTemplate());
    ASSERT_TRUE(A.isValid() && B.isValid());
    const QString ProgramA = LinkTestProgram(A.path());
    const QString ProgramB = LinkTestProgram(B.path());
    ASSERT_FALSE(ProgramA.isEmpty());
    ASSERT_FALSE(ProgramB.isEmpty());
    const QString Main = Root.filePath("program");
    const QString Temp = Main + "/cache/zephro/Temp";

    THelperProcess First(ProgramA, "instance", {}, Main);
    const QString FirstTemp = QString::fromLocal8Bit(First.ReadLine());
    ASSERT_TRUE(FirstTemp.startsWith(Temp)) << FirstTemp.toStdString();
    ASSERT_TRUE(QFileInfo::exists(FirstTemp + "/work"));
    EXPECT_EQ(QFileInfo(FirstTemp).path(), Temp) << "a folder of its own";
    QString SecondTemp;
    {
        THelperProcess Second(ProgramB, "instance", {}, Main);
        SecondTemp = QString::fromLocal8Bit(Second.ReadLine());
        EXPECT_EQ(QFileInfo(SecondTemp).path(), Temp);
        EXPECT_NE(SecondTemp, FirstTemp);
        EXPECT_TRUE(QFileInfo::exists(FirstTemp + "/work")) << "the second instance's start";
        EXPECT_EQ(Second.Finish(), 0);
    }
    EXPECT_TRUE(QFileInfo::exists(FirstTemp + "/work")) << "the second instance's end";
    EXPECT_FALSE(QFileInfo::exists(SecondTemp));

    // The first one is killed: nothing of its own clean-up runs.
    First.Process().kill();
    ASSERT_TRUE(First.Process().waitForFinished(30000));
    EXPECT_TRUE(QFileInfo::exists(FirstTemp + "/work"));
    {
        THelperProcess Next(ProgramB, "deletetemps", {}, Main);
        EXPECT_EQ(Next.ReadLine(), "done");
    }
    EXPECT_EQ(Entries(Temp), QStringList());
}
