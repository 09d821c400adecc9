#pragma once
// System utilities: a process-wide cache of dynamically loaded libraries, known-folder paths with
// fallbacks, the operating-system version and its classification, emulator detection, and the
// user and computer names.
//
// Here the known folders are the XDG and system folders of Linux (see ZpuSHGetKnownFolderPath).
// The Windows-version classification is kept as a pure function of the values that a Windows
// registry holds (ZpuReadOSVersionValues, ZpuClassifyOSVersion); the running Linux system is
// reported as Unknown with the kernel and the distribution as its version text. No Windows
// emulator runs here, so the emulator answers are None and empty.
#include "platform/DynLib.h"

#include <QString>

#include <cstdint>
#include <optional>

// Libraries ---------------------------------------------------------------------------------

// The handle of the library: the cached one when the name (letter case ignored) was loaded
// before, else the library is loaded and cached. Null when it cannot be loaded. Only absolute
// paths and bare sonames are loaded: a relative path is refused, so nothing comes from the
// current folder.
HMODULE ZpuLoadLibrary(const QString &libFileName);
// ZpuLoadLibrary, then the exported symbol; null when either is missing.
void *ZpuGetProcAddress(const QString &libFileName, const char *procName);
// Frees every cached library; the names stay cached with a null handle, so loading such a name
// again answers null. Runs when the package unloads.
void ZpuUnloadLibrary();

// Folders -----------------------------------------------------------------------------------

// The known folders that the package asks for, by their Windows names, and their Linux places:
// Profile, Documents and RoamingAppData are the XDG home, documents and config folders;
// System and SystemX86 "/usr/lib/"; the program-files folders "/opt/"; the common-files folders
// "/usr/share/"; CommonPrograms "/usr/share/applications/". PublicDocuments has no counterpart.
enum class TZpuKnownFolderID {
    FOLDERID_SystemX86,
    FOLDERID_System,
    FOLDERID_ProgramFilesX86,
    FOLDERID_ProgramFilesX64,
    FOLDERID_ProgramFilesCommonX86,
    FOLDERID_ProgramFilesCommonX64,
    FOLDERID_Profile,
    FOLDERID_CommonPrograms,
    FOLDERID_PublicDocuments,
    FOLDERID_Documents,
    FOLDERID_RoamingAppData
};

// 0 and the folder with a trailing delimiter; 1, an empty path and errno ENOTSUP for a folder
// that has no counterpart here. Flags and token are accepted and unused.
int ZpuSHGetKnownFolderPath(TZpuKnownFolderID rfid, std::uint32_t dwFlags, void *hToken, QString &Path);
// The same for the older numeric folder identifiers (12, 23, 26, 37, 40, 41, 44, 46).
int ZpuShGetFolderPathW(int csidl, void *hToken, std::uint32_t dwFlags, QString &Path);

QString ZpuGetSystemFolderX32();
QString ZpuGetSystemFolderX64();
QString ZpuGetProgramFolderX32();
QString ZpuGetProgramFolderX64();
QString ZpuGetProgramCommonFolderX32();
QString ZpuGetProgramCommonFolderX64();
QString ZpuGetUserProfileFolder();
QString ZpuGetAllUsersMenuStartProgramsDir();
QString ZpuGetPublicDocuments();
QString ZpuGetUserDocuments();
QString ZpuGetRoamingAppData();

// Operating system and emulators -------------------------------------------------------------

enum class TZpuOSEmulatorVersionClass { Unknown, None, WINE, ReactOS };
extern const char *const cZpuOSEmulatorVersionClassStr[4];

enum class TZpuOSVersionClass {
    Unknown,
    WINE,
    Win31,
    Win9x,
    Win95,
    Win95OSR2,
    Win98,
    Win98SE,
    WinME,
    WinNT,
    WinNT3,
    WinNT4,
    Win2000,
    WinXP_32bit,
    WinServer2003_32bit,
    WinVista_32bit,
    WinServer2008_32bit,
    WinXP_64bit,
    WinServer2003_64bit,
    WinVista_64bit,
    WinServer2008_64bit,
    Win7_32bit,
    Win8_32bit,
    Win81_32bit,
    Win7_64bit,
    Win8_64bit,
    Win81_64bit,
    WinServer2008R2_32bit,
    WinServer2012_32bit,
    WinServer2012R2_32bit,
    WinServer2008R2_64bit,
    WinServer2012_64bit,
    WinServer2012R2_64bit,
    Win10_32bit,
    Win11_32bit,
    Win10_64bit,
    Win11_64bit,
    WinServer2016_32bit,
    WinServer2019_32bit,
    WinServer2022_32bit,
    WinServer2016_64bit,
    WinServer2019_64bit,
    WinServer2022_64bit
};
inline constexpr int cZpuOSVersionClassCount = 43;
extern const char *const cZpuOSVersionClassStr[cZpuOSVersionClassCount];

// The values of the Windows key "SOFTWARE\Microsoft\Windows NT\CurrentVersion" that the version
// is read from; a missing value is empty.
struct TZpuOSVersionValues {
    std::optional<std::int32_t> CurrentMajorVersionNumber;
    std::optional<std::int32_t> CurrentMinorVersionNumber;
    std::optional<QString> CurrentVersion;
    std::optional<QString> CurrentBuildNumber;
    std::optional<QString> ProductName;
};

struct TZpuOSVersion {
    int Major = -1;
    int Minor = -1;
    int Build = -1;
    // Major "." minor "." build text.
    QString Text;
    bool Server = false;
    bool PlatformNT = false;
};

// Reads the version from those values; false when none of the version values is there (the
// version then comes from the system's own version call).
bool ZpuReadOSVersionValues(const TZpuOSVersionValues &Values, TZpuOSVersion &Version);
// The class of a version: Windows NT versions 5.1 to 10.0 as 64-bit classes; anything else
// Unknown.
TZpuOSVersionClass ZpuClassifyOSVersion(const TZpuOSVersion &Version);

// The running system: Unknown here, with the kernel and the distribution as the version text
// ("Linux 6.1.0-13-amd64, Debian GNU/Linux 12 (bookworm)").
void ZpuGetOSVersion(TZpuOSVersionClass &OSVersionClass, QString &OSVersionStr);
TZpuOSVersionClass ZpuGetOSVersionClass();
QString ZpuGetOSVersionClassStr();
// Class text, " (", version text, ")".
QString ZpuGetOSVersionClassStrWithDetail();

void ZpuGetOSEmulatorVersion(TZpuOSEmulatorVersionClass &OSEmulatorVersionClass, QString &OSEmulatorVersionStr);
bool ZpuIsInOSEmulator();
TZpuOSEmulatorVersionClass ZpuGetOSEmulatorVersionClass();
QString ZpuGetOSEmulatorVersionClassStr();
QString ZpuGetOSEmulatorVersionClassStrWithDetail();
// Without an emulator the OS class and version; under one "WINE (8.0, Windows 10 64-bit -
// 10.0.19045)".
QString ZpuGetOSorEmulatorVersionClassStrWithDetail();
// The text of ZpuGetOSorEmulatorVersionClassStrWithDetail for the given answers.
QString ZpuOSorEmulatorVersionText(TZpuOSEmulatorVersionClass EmulatorClass, const QString &EmulatorStr,
                                   TZpuOSVersionClass OSClass, const QString &OSStr);
QString ZpuWINEVersion();
// A 64-bit process: never under WOW64.
bool DSiIsWow64();

// Names ---------------------------------------------------------------------------------------

QString ZpuGetUserName();
QString ZpuGetComputerName();
