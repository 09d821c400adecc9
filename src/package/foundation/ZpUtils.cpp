/*
 * Offers Windows-style system calls on Linux: cached library handles, folder lookups, operating
 * system names, and user and computer names. Loaded libraries sit in one cache behind a mutex
 * until ZpuUnloadLibrary or program exit releases them. The folder getters go through
 * FolderWithFallback, which tries a known folder, then an older numeric identifier, then a fixed
 * text. Version values supplied by a caller pass through ZpuReadOSVersionValues and then
 * ZpuClassifyOSVersion, while ZpuGetOSVersion describes the running system with class Unknown and
 * a Linux text.
 */
#include "package/foundation/ZpUtils.h"

#include "platform/Folders.h"
#include "platform/StringList.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/utsname.h>

#include <cerrno>
#include <memory>
#include <mutex>

// Libraries ---------------------------------------------------------------------------------

namespace {

// Names with their handles as objects; the list matches names regardless of letter case.
struct TLibraryCache {
    std::mutex Lock;
    // Created by the first ZpuLoadLibrary call and touched only under Lock. The stored pointers
    // are library handles cast to TObject pointers, so they must not be used as objects.
    std::unique_ptr<TStringList> List;

    void UnloadAll()
    {
        std::lock_guard Guard(Lock);
        if (!List)
            return;
        for (int i = 0; i < List->Count(); ++i) {
            if (TObject *Handle = List->Objects(i)) {
                FreeLibrary(reinterpret_cast<HMODULE>(Handle));
                // Clearing the slot keeps a later pass, such as the destructor after
                // ZpuUnloadLibrary, from releasing the same handle twice.
                List->SetObjects(i, nullptr);
            }
        }
    }
    // The package unloads: release what it loaded.
    ~TLibraryCache() { UnloadAll(); }
};

TLibraryCache &Cache()
{
    static TLibraryCache Instance;
    return Instance;
}

} // namespace

HMODULE ZpuLoadLibrary(const QString &libFileName)
{
    TLibraryCache &C = Cache();
    // Held across both lookup and load, so two threads asking for the same new name cannot both
    // load it.
    std::lock_guard Guard(C.Lock);
    if (!C.List)
        C.List = std::make_unique<TStringList>();
    const int Index = C.List->IndexOf(libFileName);
    if (Index >= 0)
        return reinterpret_cast<HMODULE>(C.List->Objects(Index));
    // Only a successful load is stored; after a failure the name stays out of the list and the
    // next call tries again.
    HMODULE Handle = TryLoadLibrary(libFileName);
    if (Handle)
        C.List->AddObject(libFileName, reinterpret_cast<TObject *>(Handle));
    return Handle;
}

void *ZpuGetProcAddress(const QString &libFileName, const char *procName)
{
    HMODULE Handle = ZpuLoadLibrary(libFileName);
    // A library that fails to load gives a null pointer. A returned address must not be used once
    // ZpuUnloadLibrary has released the library behind it.
    return Handle ? GetProcAddress(Handle, procName) : nullptr;
}

void ZpuUnloadLibrary()
{
    Cache().UnloadAll();
}

// Folders -----------------------------------------------------------------------------------

int ZpuSHGetKnownFolderPath(TZpuKnownFolderID rfid, std::uint32_t, void *, QString &Path)
{
    using K = TZpuKnownFolderID;
    // Success is 0; failure is 1 with errno set and Path emptied. The flags and token parameters
    // have no effect. Without a default label, a compiler can warn about an enumerator that has no
    // case.
    switch (rfid) {
    case K::FOLDERID_System:
    case K::FOLDERID_SystemX86: Path = QStringLiteral("/usr/lib/"); return 0;
    case K::FOLDERID_ProgramFilesX86:
    case K::FOLDERID_ProgramFilesX64: Path = QStringLiteral("/opt/"); return 0;
    case K::FOLDERID_ProgramFilesCommonX86:
    case K::FOLDERID_ProgramFilesCommonX64: Path = QStringLiteral("/usr/share/"); return 0;
    case K::FOLDERID_CommonPrograms: Path = QStringLiteral("/usr/share/applications/"); return 0;
    case K::FOLDERID_Profile: Path = GetKnownFolderPath(TKnownFolder::kfProfile); return 0;
    case K::FOLDERID_Documents: Path = GetKnownFolderPath(TKnownFolder::kfDocuments); return 0;
    case K::FOLDERID_RoamingAppData: Path = GetKnownFolderPath(TKnownFolder::kfRoamingAppData); return 0;
    case K::FOLDERID_PublicDocuments: break;
    }
    Path.clear();
    errno = ENOTSUP;
    return 1;
}

int ZpuShGetFolderPathW(int csidl, void *hToken, std::uint32_t dwFlags, QString &Path)
{
    using K = TZpuKnownFolderID;
    // Translates the older numbers and leaves the lookup to the function above, so both report
    // success and failure alike. Numbers without a case fail with the same errno.
    switch (csidl) {
    case 12: return ZpuSHGetKnownFolderPath(K::FOLDERID_Documents, dwFlags, hToken, Path);
    case 23: return ZpuSHGetKnownFolderPath(K::FOLDERID_CommonPrograms, dwFlags, hToken, Path);
    case 26: return ZpuSHGetKnownFolderPath(K::FOLDERID_RoamingAppData, dwFlags, hToken, Path);
    case 37: return ZpuSHGetKnownFolderPath(K::FOLDERID_System, dwFlags, hToken, Path);
    case 40: return ZpuSHGetKnownFolderPath(K::FOLDERID_Profile, dwFlags, hToken, Path);
    case 41: return ZpuSHGetKnownFolderPath(K::FOLDERID_SystemX86, dwFlags, hToken, Path);
    case 44: return ZpuSHGetKnownFolderPath(K::FOLDERID_ProgramFilesCommonX86, dwFlags, hToken, Path);
    case 46: return ZpuSHGetKnownFolderPath(K::FOLDERID_PublicDocuments, dwFlags, hToken, Path);
    default: break;
    }
    Path.clear();
    errno = ENOTSUP;
    return 1;
}

namespace {

// The known folder, else the older identifier (when there is one), else the fallback text.
QString FolderWithFallback(TZpuKnownFolderID Known, int Csidl, const QString &Fallback)
{
    QString Path;
    // The status alone is not enough: the cases that call GetKnownFolderPath return 0 whatever
    // text came back, even an empty one.
    if (ZpuSHGetKnownFolderPath(Known, 0, nullptr, Path) == 0 && !Path.isEmpty())
        return Path;
    // A negative Csidl means that the folder has no older identifier, so the second try is
    // skipped.
    if (Csidl >= 0 && ZpuShGetFolderPathW(Csidl, nullptr, 0, Path) == 0 && !Path.isEmpty())
        return Path;
    return Fallback;
}

const QString cSystemDirectory = QStringLiteral("/usr/lib/");

} // namespace

QString ZpuGetSystemFolderX32()
{
    return FolderWithFallback(TZpuKnownFolderID::FOLDERID_SystemX86, 41, cSystemDirectory);
}

QString ZpuGetSystemFolderX64()
{
    return FolderWithFallback(TZpuKnownFolderID::FOLDERID_System, 37, cSystemDirectory);
}

QString ZpuGetProgramFolderX32()
{
    return FolderWithFallback(TZpuKnownFolderID::FOLDERID_ProgramFilesX86, -1, QStringLiteral("/opt/"));
}

QString ZpuGetProgramFolderX64()
{
    return FolderWithFallback(TZpuKnownFolderID::FOLDERID_ProgramFilesX64, -1, QStringLiteral("/opt/"));
}

QString ZpuGetProgramCommonFolderX32()
{
    return FolderWithFallback(TZpuKnownFolderID::FOLDERID_ProgramFilesCommonX86, 44, QStringLiteral("/usr/share/"));
}

QString ZpuGetProgramCommonFolderX64()
{
    return FolderWithFallback(TZpuKnownFolderID::FOLDERID_ProgramFilesCommonX64, -1, QStringLiteral("/usr/share/"));
}

QString ZpuGetUserProfileFolder()
{
    // The question mark is returned as ordinary text, so a caller has to compare with it to notice
    // that no folder was found.
    return FolderWithFallback(TZpuKnownFolderID::FOLDERID_Profile, 40, QStringLiteral("?"));
}

QString ZpuGetAllUsersMenuStartProgramsDir()
{
    return FolderWithFallback(TZpuKnownFolderID::FOLDERID_CommonPrograms, 23, QStringLiteral("?"));
}

QString ZpuGetPublicDocuments()
{
    // Identifier 46 leads back to the known folder that the first try was refused, so the result
    // here is the question mark.
    return FolderWithFallback(TZpuKnownFolderID::FOLDERID_PublicDocuments, 46, QStringLiteral("?"));
}

QString ZpuGetUserDocuments()
{
    return FolderWithFallback(TZpuKnownFolderID::FOLDERID_Documents, 12, QStringLiteral("?"));
}

QString ZpuGetRoamingAppData()
{
    return FolderWithFallback(TZpuKnownFolderID::FOLDERID_RoamingAppData, 26, QStringLiteral("?"));
}

// Operating system --------------------------------------------------------------------------

const char *const cZpuOSEmulatorVersionClassStr[4] = {"Unknown", "-", "WINE", "ReactOS"};

// Indexed by the numeric value of TZpuOSVersionClass, so the order must follow the enumerators.
// Too many strings would not compile, but too few would leave null pointers at the end.
const char *const cZpuOSVersionClassStr[cZpuOSVersionClassCount] = {
    "Unknown",
    "WINE",
    "Windows 3.1",
    "Windows 9x",
    "Windows 95",
    "Windows 95 OSR 2",
    "Windows 98",
    "Windows 98 SE",
    "Windows Me",
    "Windows NT",
    "Windows NT 3.5",
    "Windows NT 4",
    "Windows 2000",
    "Windows XP",
    "Windows Server 2003 32-bit",
    "Windows Vista 32-bit",
    "Windows Server 2008 32-bit",
    "Windows XP (x64)",
    "Windows Server 2003 64-bit",
    "Windows Vista 64-bit",
    "Windows Server 2008 64-bit",
    "Windows 7 32-bit",
    "Windows 8 32-bit",
    "Windows 8.1 32-bit",
    "Windows 7 64-bit",
    "Windows 8 64-bit",
    "Windows 8.1 64-bit",
    "Windows Server 2008 R2 32-bit",
    "Windows Server 2012 32-bit",
    "Windows Server 2012 R2 32-bit",
    "Windows Server 2008 R2 64-bit",
    "Windows Server 2012 64-bit",
    "Windows Server 2012 R2 64-bit",
    "Windows 10 32-bit",
    "Windows 11 32-bit",
    "Windows 10 64-bit",
    "Windows 11 64-bit",
    "Windows Server 2016 32-bit",
    "Windows Server 2019 32-bit",
    "Windows Server 2022 32-bit",
    "Windows Server 2016 64-bit",
    "Windows Server 2019 64-bit",
    "Windows Server 2022 64-bit",
};

namespace {

// An integer, or -1 when the text is not one.
int IntOrMinusOne(const QString &Text)
{
    bool Ok = false;
    const int Value = Text.trimmed().toInt(&Ok);
    return Ok ? Value : -1;
}

QString ClassText(TZpuOSVersionClass Class)
{
    return QString::fromLatin1(cZpuOSVersionClassStr[int(Class)]);
}

QString EmulatorClassText(TZpuOSEmulatorVersionClass Class)
{
    return QString::fromLatin1(cZpuOSEmulatorVersionClassStr[int(Class)]);
}

// "Linux <kernel release>, <distribution>".
QString LinuxVersionText()
{
    QString Text = QStringLiteral("Linux");
    utsname Name{};
    if (uname(&Name) == 0)
        Text += QLatin1Char(' ') + QString::fromLocal8Bit(Name.release);
    QFile OsRelease(QStringLiteral("/etc/os-release"));
    if (OsRelease.open(QIODevice::ReadOnly)) {
        // MultilineOption lets the anchors match at each line, and the optional quotes stay out of
        // the capture: PRETTY_NAME="Example 1.0" adds a comma and Example 1.0. A missing file or
        // an empty name adds nothing.
        const auto M = QRegularExpression(QStringLiteral("^PRETTY_NAME=\"?([^\"\\n]*)\"?$"),
                                          QRegularExpression::MultilineOption)
                           .match(QString::fromUtf8(OsRelease.read(64 * 1024)));
        if (M.hasMatch() && !M.captured(1).isEmpty())
            Text += QStringLiteral(", ") + M.captured(1);
    }
    return Text;
}

} // namespace

bool ZpuReadOSVersionValues(const TZpuOSVersionValues &Values, TZpuOSVersion &Version)
{
    Version = TZpuOSVersion();
    const QString BuildText = Values.CurrentBuildNumber.value_or(QString());
    // The separate numbers win over CurrentVersion, which Windows 10 and later keep at 6.3. One of
    // them is enough to enter here; the other becomes -1, which ZpuClassifyOSVersion turns into
    // Unknown. Major 10, minor 0 and build 19045 give the text 10.0.19045.
    if (Values.CurrentMajorVersionNumber || Values.CurrentMinorVersionNumber) {
        Version.Major = Values.CurrentMajorVersionNumber.value_or(-1);
        Version.Minor = Values.CurrentMinorVersionNumber.value_or(-1);
        Version.Text = QStringLiteral("%1.%2.").arg(Version.Major).arg(Version.Minor) + BuildText;
    } else if (Values.CurrentVersion) {
        // Only the first two parts count: 6.1.7601 is cut to 6.1, giving major 6 and minor 1, and
        // the build comes from its own value. A lone 6 gives minor 0.
        QString Cut = *Values.CurrentVersion;
        const qsizetype First = Cut.indexOf(QLatin1Char('.'));
        if (First >= 0) {
            const qsizetype Second = Cut.indexOf(QLatin1Char('.'), First + 1);
            if (Second >= 0)
                Cut.truncate(Second);
            Version.Major = IntOrMinusOne(Cut.left(First));
            Version.Minor = IntOrMinusOne(Cut.mid(First + 1));
        } else {
            Version.Major = IntOrMinusOne(Cut);
            Version.Minor = 0;
        }
        Version.Text = Cut + QLatin1Char('.') + BuildText;
    } else {
        return false;
    }
    Version.Build = Values.CurrentBuildNumber ? IntOrMinusOne(BuildText) : -1;
    Version.Server = Values.ProductName && Values.ProductName->contains(QStringLiteral("Server"), Qt::CaseSensitive);
    // ZpuClassifyOSVersion answers Unknown without this flag, so a default-constructed or failed
    // version is not mistaken for a real one.
    Version.PlatformNT = true;
    return true;
}

TZpuOSVersionClass ZpuClassifyOSVersion(const TZpuOSVersion &Version)
{
    using C = TZpuOSVersionClass;
    if (!Version.PlatformNT)
        return C::Unknown;
    const bool S = Version.Server;
    // Packs both numbers into one switch key: 6.1 becomes 601 and 10.0 becomes 1000.
    const int Pair = Version.Major * 100 + Version.Minor;
    // The minor number must fit two digits, or keys would collide: 5.101 would also give 601 and
    // pass as Windows 7.
    if (Version.Major < 0 || Version.Minor < 0 || Version.Minor > 99)
        return C::Unknown;
    switch (Pair) {
    case 501: return C::WinXP_64bit;
    case 502: return S ? C::WinServer2003_64bit : C::WinXP_64bit;
    case 600: return S ? C::WinServer2008_64bit : C::WinVista_64bit;
    case 601: return S ? C::WinServer2008R2_64bit : C::Win7_64bit;
    case 602: return S ? C::WinServer2012_64bit : C::Win8_64bit;
    case 603: return S ? C::WinServer2012R2_64bit : C::Win81_64bit;
    case 604: return S ? C::WinServer2016_64bit : C::Win10_64bit;
    // Several releases share 10.0, so the build tells them apart. Clients from 22000 are Windows
    // 11; servers up to 17762 are 2016, 17763 to 20347 are 2019, and later ones 2022. An unknown
    // build, -1, falls to Windows 10 or Server 2016.
    case 1000:
        if (!S)
            return Version.Build > 21999 ? C::Win11_64bit : C::Win10_64bit;
        if (Version.Build <= 17762)
            return C::WinServer2016_64bit;
        return Version.Build > 20347 ? C::WinServer2022_64bit : C::WinServer2019_64bit;
    default: return C::Unknown;
    }
}

void ZpuGetOSVersion(TZpuOSVersionClass &OSVersionClass, QString &OSVersionStr)
{
    // No entry in the class table names Linux, so the class stays Unknown and the text carries the
    // useful information.
    OSVersionClass = TZpuOSVersionClass::Unknown;
    OSVersionStr = LinuxVersionText();
}

TZpuOSVersionClass ZpuGetOSVersionClass()
{
    TZpuOSVersionClass Class;
    QString Text;
    ZpuGetOSVersion(Class, Text);
    return Class;
}

QString ZpuGetOSVersionClassStr()
{
    return ClassText(ZpuGetOSVersionClass());
}

QString ZpuGetOSVersionClassStrWithDetail()
{
    TZpuOSVersionClass Class;
    QString Text;
    ZpuGetOSVersion(Class, Text);
    return ClassText(Class) + QStringLiteral(" (") + Text + QLatin1Char(')');
}

void ZpuGetOSEmulatorVersion(TZpuOSEmulatorVersionClass &OSEmulatorVersionClass, QString &OSEmulatorVersionStr)
{
    // The answer is fixed, so ZpuIsInOSEmulator gives false, ZpuWINEVersion gives an empty text
    // and the combined description takes its short form.
    OSEmulatorVersionClass = TZpuOSEmulatorVersionClass::None;
    OSEmulatorVersionStr.clear();
}

bool ZpuIsInOSEmulator()
{
    return ZpuGetOSEmulatorVersionClass() != TZpuOSEmulatorVersionClass::None;
}

TZpuOSEmulatorVersionClass ZpuGetOSEmulatorVersionClass()
{
    TZpuOSEmulatorVersionClass Class;
    QString Text;
    ZpuGetOSEmulatorVersion(Class, Text);
    return Class;
}

QString ZpuGetOSEmulatorVersionClassStr()
{
    return EmulatorClassText(ZpuGetOSEmulatorVersionClass());
}

QString ZpuGetOSEmulatorVersionClassStrWithDetail()
{
    TZpuOSEmulatorVersionClass Class;
    QString Text;
    ZpuGetOSEmulatorVersion(Class, Text);
    return EmulatorClassText(Class) + QStringLiteral(" (") + Text + QLatin1Char(')');
}

QString ZpuOSorEmulatorVersionText(TZpuOSEmulatorVersionClass EmulatorClass, const QString &EmulatorStr,
                                   TZpuOSVersionClass OSClass, const QString &OSStr)
{
    // Without an emulator the system stands alone, as in Windows 7 64-bit (6.1.7601); otherwise
    // the emulator leads and the system moves inside the brackets.
    if (EmulatorClass == TZpuOSEmulatorVersionClass::None)
        return ClassText(OSClass) + QStringLiteral(" (") + OSStr + QLatin1Char(')');
    return EmulatorClassText(EmulatorClass) + QStringLiteral(" (") + EmulatorStr + QStringLiteral(", ")
           + ClassText(OSClass) + QStringLiteral(" - ") + OSStr + QLatin1Char(')');
}

QString ZpuGetOSorEmulatorVersionClassStrWithDetail()
{
    TZpuOSEmulatorVersionClass EmulatorClass;
    QString EmulatorStr;
    ZpuGetOSEmulatorVersion(EmulatorClass, EmulatorStr);
    TZpuOSVersionClass OSClass;
    QString OSStr;
    ZpuGetOSVersion(OSClass, OSStr);
    return ZpuOSorEmulatorVersionText(EmulatorClass, EmulatorStr, OSClass, OSStr);
}

QString ZpuWINEVersion()
{
    TZpuOSEmulatorVersionClass Class;
    QString Text;
    ZpuGetOSEmulatorVersion(Class, Text);
    return Class == TZpuOSEmulatorVersionClass::WINE ? Text : QString();
}

bool DSiIsWow64()
{
    // WOW64 is the Windows layer that runs 32-bit programs on 64-bit systems, so on Linux the
    // answer is fixed.
    return false;
}

// Names ---------------------------------------------------------------------------------------

namespace {

// As read into a buffer of 257 characters and cut at the first NUL.
QString FromNameBuffer(const QString &Name)
{
    // One of the 257 places belongs to the closing NUL, which leaves 256 characters: a name of 300
    // is cut to 256.
    QString Result = Name.left(256);
    // A QString can hold NUL characters in its middle, so the cut has to be made explicitly to
    // match a C string.
    const qsizetype Nul = Result.indexOf(QChar(0));
    if (Nul >= 0)
        Result.truncate(Nul);
    return Result;
}

} // namespace

QString ZpuGetUserName()
{
    return FromNameBuffer(GetCurrentUserName());
}

QString ZpuGetComputerName()
{
    return FromNameBuffer(GetComputerName());
}
