/*
 * Checks how Windows versions are read and classified, the texts built from them, the system
 * folders and the library cache, on a Linux system. Reading and classifying take plain values
 * instead of asking the system, so Windows cases can run here too. The cache test leaves lasting
 * state behind: after ZpuUnloadLibrary the names it used answer null, so unloading has to come
 * last in it.
 */
#include "package/foundation/ZpUtils.h"

#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <zlib.h>

#include <cerrno>
#include <optional>

namespace {

using C = TZpuOSVersionClass;

// Comparing texts instead of enumeration values makes a failure name the two classes. The index is
// the enumeration value, so enumeration and text array must keep the same order.
QString ClassText(C Class)
{
    return QString::fromLatin1(cZpuOSVersionClassStr[int(Class)]);
}

TEST(SystemUtilities, WindowsVersionIsReadAndClassifiedFromTheRegistryValues)
{
    struct TCase {
        // An empty optional stands for a missing registry value, which differs from a stored 0: a
        // missing half of the pair reads as -1.
        std::optional<int> Major, Minor;
        std::optional<QString> Version, Build, Product;
        const char *Text;
        C Class;
    };
    const QString W = QStringLiteral("Windows 10 Pro");
    const QString S = QStringLiteral("Windows Server 2019 Standard");
    // Build numbers split the versions that all call themselves 10.0: clients turn into Windows 11
    // at 22000, servers into 2019 at 17763 and 2022 at 20348, each tested at the limit and one
    // below. "Server" in the product name picks the server class where one exists; 5.1 stays
    // Windows XP. A build that is missing or no number falls to the lowest class of its kind.
    const TCase Cases[] = {
        {10, 0, {}, "22631", "Windows 11 Pro", "10.0.22631", C::Win11_64bit},
        {10, 0, {}, "17763", S, "10.0.17763", C::WinServer2019_64bit},
        {10, 0, {}, "21999", W, "10.0.21999", C::Win10_64bit},
        {10, 0, {}, "22000", W, "10.0.22000", C::Win11_64bit},
        {10, 0, {}, "17762", S, "10.0.17762", C::WinServer2016_64bit},
        {10, 0, {}, "20347", S, "10.0.20347", C::WinServer2019_64bit},
        {10, 0, {}, "20348", S, "10.0.20348", C::WinServer2022_64bit},
        // The major and minor numbers win over "CurrentVersion".
        {10, 0, "6.3", "19045", W, "10.0.19045", C::Win10_64bit},
        {{}, {}, "6.3", "9600", W, "6.3.9600", C::Win81_64bit},
        {{}, {}, "6.3.1", "9600", {}, "6.3.9600", C::Win81_64bit},
        {{}, {}, "6.3", "9600", "Windows Server 2012 R2", "6.3.9600", C::WinServer2012R2_64bit},
        {{}, {}, "6.2", "9200", {}, "6.2.9200", C::Win8_64bit},
        {{}, {}, "6.2", "9200", "Server", "6.2.9200", C::WinServer2012_64bit},
        {{}, {}, "6.1", "7601", {}, "6.1.7601", C::Win7_64bit},
        {{}, {}, "6.1", "7601", "Windows Server 2008 R2", "6.1.7601", C::WinServer2008R2_64bit},
        {{}, {}, "6.0", "6002", {}, "6.0.6002", C::WinVista_64bit},
        {{}, {}, "6.0", "6002", "Windows Server 2008", "6.0.6002", C::WinServer2008_64bit},
        {{}, {}, "6.4", "9841", {}, "6.4.9841", C::Win10_64bit},
        {{}, {}, "6.4", "9841", "Server", "6.4.9841", C::WinServer2016_64bit},
        {{}, {}, "5.2", "3790", {}, "5.2.3790", C::WinXP_64bit},
        {{}, {}, "5.2", "3790", "Windows Server 2003", "5.2.3790", C::WinServer2003_64bit},
        {{}, {}, "5.1", "2600", "Server", "5.1.2600", C::WinXP_64bit},
        {{}, {}, "5.0", "2195", {}, "5.0.2195", C::Unknown},
        // Letter case of "Server" counts.
        {{}, {}, "6.3", "9600", "windows server", "6.3.9600", C::Win81_64bit},
        // Missing or broken values.
        {{}, 0, {}, "1", W, "-1.0.1", C::Unknown},
        {10, {}, {}, "1", W, "10.-1.1", C::Unknown},
        {10, 0, {}, {}, W, "10.0.", C::Win10_64bit},
        {10, 0, {}, "abc", S, "10.0.abc", C::WinServer2016_64bit},
        {{}, {}, "6", "6002", {}, "6.6002", C::WinVista_64bit},
        {{}, {}, "x.3", "9600", {}, "x.3.9600", C::Unknown},
    };
    for (const TCase &T : Cases) {
        SCOPED_TRACE(T.Text);
        TZpuOSVersionValues Values;
        Values.CurrentMajorVersionNumber = T.Major;
        Values.CurrentMinorVersionNumber = T.Minor;
        Values.CurrentVersion = T.Version;
        Values.CurrentBuildNumber = T.Build;
        Values.ProductName = T.Product;
        TZpuOSVersion Version;
        // Broken values still count as read and the text keeps them as they were, such as
        // x.3.9600. Reading fails when both numbers and CurrentVersion are missing, as in
        // OnlyNames below.
        ASSERT_TRUE(ZpuReadOSVersionValues(Values, Version));
        EXPECT_EQ(Version.Text, T.Text);
        EXPECT_EQ(ClassText(ZpuClassifyOSVersion(Version)), ClassText(T.Class));
    }

    TZpuOSVersionValues OnlyNames;
    OnlyNames.ProductName = QStringLiteral("Windows 10 Pro");
    OnlyNames.CurrentBuildNumber = QStringLiteral("19045");
    TZpuOSVersion Version;
    EXPECT_FALSE(ZpuReadOSVersionValues(OnlyNames, Version));
    // Platforms other than NT are not classified.
    Version = TZpuOSVersion{10, 0, 22631, "10.0.22631", false, false};
    // With an NT platform the same build 22631 would give Windows 11, so Unknown comes from the
    // flags and not from the numbers.
    EXPECT_EQ(ZpuClassifyOSVersion(Version), C::Unknown);
}

TEST(SystemUtilities, ClassTextsStandInTheirOrder)
{
    const std::pair<C, const char *> Texts[] = {
        {C::Unknown, "Unknown"},
        {C::WinXP_32bit, "Windows XP"},
        {C::WinVista_64bit, "Windows Vista 64-bit"},
        {C::WinServer2008_64bit, "Windows Server 2008 64-bit"},
        {C::Win11_64bit, "Windows 11 64-bit"},
        {C::WinServer2022_64bit, "Windows Server 2022 64-bit"},
    };
    for (const auto &[Class, Text] : Texts)
        EXPECT_STREQ(cZpuOSVersionClassStr[int(Class)], Text);
    // Fixed numbers catch an entry inserted or removed before them, which would shift the texts;
    // the last check ties the final entry to the count.
    EXPECT_EQ(int(C::WinVista_64bit), 19);
    EXPECT_EQ(int(C::WinServer2008_64bit), 20);
    EXPECT_EQ(int(C::WinServer2022_64bit), cZpuOSVersionClassCount - 1);
}

TEST(SystemUtilities, RunningSystemAndEmulatorTexts)
{
    TZpuOSVersionClass Class;
    QString Text;
    ZpuGetOSVersion(Class, Text);
    // Linux has no class of its own, so the class is Unknown and the detail in brackets carries
    // the real system text.
    EXPECT_EQ(Class, C::Unknown);
    EXPECT_TRUE(Text.startsWith("Linux ")) << Text.toStdString();
    EXPECT_EQ(ZpuGetOSVersionClassStrWithDetail(), "Unknown (" + Text + ")");
    EXPECT_EQ(ZpuGetOSorEmulatorVersionClassStrWithDetail(), "Unknown (" + Text + ")");

    EXPECT_FALSE(ZpuIsInOSEmulator());
    EXPECT_EQ(ZpuGetOSEmulatorVersionClass(), TZpuOSEmulatorVersionClass::None);
    EXPECT_EQ(ZpuGetOSEmulatorVersionClassStr(), "-");
    EXPECT_EQ(ZpuGetOSEmulatorVersionClassStrWithDetail(), "- ()");
    EXPECT_EQ(ZpuWINEVersion(), "");
    EXPECT_FALSE(DSiIsWow64());

    // Takes all parts as arguments, so the texts for WINE and ReactOS can be checked on a system
    // that runs neither.
    EXPECT_EQ(ZpuOSorEmulatorVersionText(TZpuOSEmulatorVersionClass::WINE, "8.0", C::Win10_64bit, "10.0.19045"),
              "WINE (8.0, Windows 10 64-bit - 10.0.19045)");
    EXPECT_EQ(ZpuOSorEmulatorVersionText(TZpuOSEmulatorVersionClass::ReactOS, "?", C::Unknown, "5.2.3790"),
              "ReactOS (?, Unknown - 5.2.3790)");
}

TEST(SystemUtilities, FoldersEndWithADelimiterOrFallBack)
{
    struct TCase {
        const char *Name;
        QString (*Get)();
        QString Expected;
    };
    const TCase Cases[] = {
        {"profile", ZpuGetUserProfileFolder, GetKnownFolderPath(TKnownFolder::kfProfile)},
        {"documents", ZpuGetUserDocuments, GetKnownFolderPath(TKnownFolder::kfDocuments)},
        {"roaming", ZpuGetRoamingAppData, GetKnownFolderPath(TKnownFolder::kfRoamingAppData)},
        {"system 32", ZpuGetSystemFolderX32, "/usr/lib/"},
        {"system 64", ZpuGetSystemFolderX64, "/usr/lib/"},
        {"programs 32", ZpuGetProgramFolderX32, "/opt/"},
        {"programs 64", ZpuGetProgramFolderX64, "/opt/"},
        {"common 32", ZpuGetProgramCommonFolderX32, "/usr/share/"},
        {"common 64", ZpuGetProgramCommonFolderX64, "/usr/share/"},
        {"start menu", ZpuGetAllUsersMenuStartProgramsDir, "/usr/share/applications/"},
        // No counterpart: the known folder and the older identifier fail, the fallback stays.
        {"public documents", ZpuGetPublicDocuments, "?"},
    };
    for (const TCase &T : Cases) {
        SCOPED_TRACE(T.Name);
        EXPECT_EQ(T.Get(), T.Expected);
    }

    // The stale text shows that a failed call clears Path, and errno is zeroed so that an earlier
    // error cannot pass for this one. The calls return 0 for success and 1 for failure.
    QString Path = "stale";
    errno = 0;
    EXPECT_EQ(ZpuSHGetKnownFolderPath(TZpuKnownFolderID::FOLDERID_PublicDocuments, 0, nullptr, Path), 1);
    EXPECT_EQ(errno, ENOTSUP);
    EXPECT_EQ(Path, "");
    EXPECT_EQ(ZpuShGetFolderPathW(40, nullptr, 0, Path), 0);
    EXPECT_EQ(Path, GetKnownFolderPath(TKnownFolder::kfProfile));
    EXPECT_EQ(ZpuShGetFolderPathW(99, nullptr, 0, Path), 1);

    EXPECT_EQ(ZpuGetUserName(), GetCurrentUserName());
    EXPECT_FALSE(ZpuGetUserName().isEmpty());
    EXPECT_EQ(ZpuGetComputerName(), GetComputerName());
}

// The file of the zlib that this program uses.
QString ZlibPath()
{
    // Asks the dynamic loader which file holds the address of zlibVersion; the canonical path then
    // follows symbolic links to the real file. An empty result tells the caller that the lookup
    // failed.
    Dl_info Info{};
    if (!dladdr(reinterpret_cast<void *>(&zlibVersion), &Info) || !Info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(Info.dli_fname)).canonicalFilePath();
}

TEST(SystemUtilities, LibraryCacheLoadsOncePerNameAndNeverFromTheCurrentFolder)
{
    const QString Zlib = ZlibPath();
    ASSERT_FALSE(Zlib.isEmpty());

    HMODULE Handle = ZpuLoadLibrary("libz.so.1");
    ASSERT_NE(Handle, nullptr);
    EXPECT_EQ(ZpuLoadLibrary("LIBZ.so.1"), Handle) << "the cache ignores letter case";
    auto Version = reinterpret_cast<const char *(*)()>(ZpuGetProcAddress("libz.so.1", "zlibVersion"));
    ASSERT_NE(Version, nullptr);
    EXPECT_STREQ(Version(), zlibVersion());
    // A missing function and a library that cannot be loaded both answer null, so the caller
    // cannot tell them apart by the result.
    EXPECT_EQ(ZpuGetProcAddress("libz.so.1", "no_such_function"), nullptr);
    EXPECT_EQ(ZpuGetProcAddress("libno-such-library.so.7", "f"), nullptr);

    // A library that exists only in the current folder is not found by a bare or relative name.
    QTemporaryDir Dir;
    // A copy of a working library under a name of its own, so a null handle below comes from the
    // search and not from a bad file; loading it later by full path confirms that.
    ASSERT_TRUE(QFile::copy(Zlib, Dir.filePath("libzpcachetest.so")));
    // The current folder belongs to the whole process and has to be put back, for later tests and
    // before the temporary folder is removed.
    const QString Previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    EXPECT_EQ(ZpuLoadLibrary("libzpcachetest.so"), nullptr);
    EXPECT_EQ(ZpuLoadLibrary("./libzpcachetest.so"), nullptr);
    QDir::setCurrent(Previous);
    HMODULE Copy = ZpuLoadLibrary(Dir.filePath("libzpcachetest.so"));
    EXPECT_NE(Copy, nullptr);

    // Unloading keeps the names: they answer null from then on.
    ZpuUnloadLibrary();
    EXPECT_EQ(ZpuLoadLibrary("libz.so.1"), nullptr);
    EXPECT_EQ(ZpuLoadLibrary(Dir.filePath("libzpcachetest.so")), nullptr);
    EXPECT_EQ(ZpuGetProcAddress("libz.so.1", "zlibVersion"), nullptr);
}

} // namespace
