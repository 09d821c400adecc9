#include "program/startup/ZephroEnvironment.h"
#include "program/startup/uZephroVer.h"

#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "package/export/ZpExportWorkbook.h"
#include "package/visual/ZpCore.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Folders.h"
#include "platform/Forms.h"
#include "platform/InstanceFolder.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "platform/VirtualKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

QString xDirMain;
QString DiskDirLang;
QString DiskDirLib;
QString DiskDirLog;
QString DiskDirUpdate;
QString DiskDirCache;
bool MainMessageZephro = false;

namespace {

// "Temp" of the user's cache folder, which every instance shares, and this instance's own
// folder below it.
QString TempRoot;
TInstanceFolder &InstanceTemp()
{
    static TInstanceFolder Folder;
    return Folder;
}

std::vector<std::function<void()>> &Cleanups()
{
    static std::vector<std::function<void()>> List;
    return List;
}

// The embedded browser's feature values that the program writes. The other two features of the
// set (the warning about a failed certificate revocation check and scripts of the local machine
// zone) would lower the browser's safety and are not written.
struct TFeatureValue
{
    const char *Feature;
    int Value;
};
const TFeatureValue FeatureValues[] = {
    {"FEATURE_BROWSER_EMULATION", 11001}, // the browser control behaves as IE 11 in edge mode
    {"FEATURE_OBJECT_CACHING", 1},
};

const char *const WebView2Key = "SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const char *const WebView2Key32 =
    "SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

} // namespace

void InitializeZephroVariables()
{
    AppVerThread = nullptr;
    MainMessageZephro = false;
    xDirMain = ExcludeTrailingPathDelimiter(GetProgramDirectory());
}

void CreateSysDirs()
{
    // What ships with the program stays where it is installed, read only.
    DiskDirLang = xDirMain + u'/' + xDirLang;
    if (!QFileInfo::exists(DiskDirLang))
        QDir().mkdir(DiskDirLang);
    // Each user's own files go to private folders of the user's cache and state folders: a
    // program installed for everyone needs no folder that everyone may write to, and no one can
    // put another user's module libraries or updater in place.
    const QString Cache = GetKnownFolderPath(TKnownFolder::kfLocalAppData) + QString::fromUtf16(cStateFolderName) + u'/';
    const QString State = GetKnownFolderPath(TKnownFolder::kfLocalState) + QString::fromUtf16(cStateFolderName) + u'/';
    DiskDirLib = Cache + xDirLib;
    TempRoot = Cache + xDirTemp;
    DiskDirTemp = TempRoot;
    DiskDirLog = State + xDirLog;
    DiskDirUpdate = Cache + xDirUpdate;
    DiskDirCache = Cache + xDirCache;
    // One that cannot be made stays missing; TestReadOnly tells the program so.
    for (const QString &Dir : {DiskDirLib, DiskDirTemp, DiskDirLog, DiskDirUpdate, DiskDirCache})
        ForcePrivateFolder(Dir);
    // Every instance writes its temporary files to a folder of its own: another instance's
    // start or end never empties it. Without one the shared folder is used.
    if (InstanceTemp().Claim(TempRoot))
        DiskDirTemp = InstanceTemp().Path();
    // The export's workbooks are the user's files: they go where the export's files go, not into
    // this folder, which is emptied when the program ends.
    SetExportTempFolder(QString());
}

QString WorkFolderProblem(const QString &Folder)
{
    const QString Clean = QDir::cleanPath(QDir(Folder).absolutePath());
    QString Existing = Clean;
    QString Missing;
    while (!QFileInfo::exists(Existing) && Existing != u"/") {
        Missing = Existing;
        Existing = QFileInfo(Existing).path();
    }
    if (!QFileInfo(Existing).isDir())
        return QStringLiteral("%1 není složka / is not a folder").arg(Existing);
    const auto SystemReason = [](int Error) { return QString::fromLocal8Bit(std::strerror(Error)); };
    if (!Missing.isEmpty()) {
        // The first folder on the way that is not there: what the system says to making it.
        const QByteArray Name = QFile::encodeName(Missing);
        if (::mkdir(Name.constData(), 0700) != 0)
            return QStringLiteral("%1: %2").arg(Missing, SystemReason(errno));
        ::rmdir(Name.constData());
        return QString();
    }
    QByteArray Probe = QFile::encodeName(Clean + QStringLiteral("/.zephro-write-test-XXXXXX"));
    const int Fd = ::mkstemp(Probe.data());
    if (Fd < 0)
        return QStringLiteral("%1: %2").arg(Clean, SystemReason(errno));
    ::close(Fd);
    ::unlink(Probe.constData());
    return QString();
}

void DeleteOldZephroFiles()
{
    const QString Old = xDirMain + QStringLiteral("/libssl32.dll");
    if (QFileInfo(Old).isFile())
        QFile::remove(Old);
}

void InitializeOSParametersForApplication()
{
    const char *const Bases[] = {"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\",
                                 "Software\\Wow6432Node\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\"};
    for (HKEY Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        for (const char *Base : Bases)
            for (const TFeatureValue &F : FeatureValues) {
                try {
                    TRegistry Reg;
                    Reg.SetRootKey(Root);
                    // Only keys that exist already: they are never created.
                    if (Reg.OpenKey(QLatin1String(Base) + QLatin1String(F.Feature), false))
                        Reg.WriteInteger(QStringLiteral("Zephro.exe"), F.Value);
                } catch (...) {
                    // A missing right or a damaged store: the program works without the value.
                }
            }
    // Windows ghosts a window that stops answering; no window system here does, so there is
    // nothing to switch off.
}

void SetupFontAndPPI()
{
    if (!CoreFontName.isEmpty())
        GetZpCore()->SetCoreFontNameAndSize(CoreFontName, CoreFontSize);
    if (!NewPPI.isEmpty()) {
        // A value that is not a positive number would break every later division by it.
        int PPI = StrToIntDef(NewPPI, 96);
        if (PPI < 1)
            PPI = 96;
        CallScreenSetPPI(Screen, PPI);
        GetZpCore()->SetZoom(1.0);
    } else if (TMonitor *Primary = Screen->PrimaryMonitor()) {
        const int PPI = Primary->PixelsPerInch();
        if (PPI > 0 && PPI != Screen->PixelsPerInch()) {
            CallScreenSetPPI(Screen, PPI);
            GetZpCore()->SetZoom(PPI / 96.0);
        }
    }
}

void CallScreenSetPPI(TScreen *Screen, std::int32_t NewValue)
{
    if (Screen)
        Screen->OverridePixelsPerInch(NewValue);
}

void KillTempDLL()
{
    const QDir Lib(DiskDirLib);
    for (const QString &Name : Lib.entryList({QStringLiteral("~*")}, QDir::Files | QDir::System | QDir::Hidden))
        QFile::remove(Lib.filePath(Name));
}

void DeleteTemps()
{
    // The folders of instances that have ended, whatever else runs.
    if (!TempRoot.isEmpty())
        TInstanceFolder::RemoveStale(TempRoot);
    if (CntZephro() != 1)
        return;
    // What lies loose in the shared folder (left by older versions, or written while no folder
    // of its own could be made); the folders of running instances stay.
    if (!TempRoot.isEmpty()) {
        const int Fd = open(QFile::encodeName(TempRoot).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (Fd >= 0) {
            EmptyFolderAt(Fd, [](const char *Name) { return TInstanceFolder::IsInstanceEntry(QFile::decodeName(Name)); });
            close(Fd);
        }
    }
    KillDirectory(DiskDirUpdate, false);
}

void ReleaseTempFolder()
{
    InstanceTemp().Release();
}

std::int32_t CntZephro()
{
    const QString Self = GetProgramFileName();
    std::int32_t Count = 0;
    for (std::uint32_t Pid : GetProcessIds())
        if (ProcessFileName(Pid) == Self)
            ++Count;
    return Count;
}

QString ProcessFileName(std::uint32_t Pid)
{
    return GetProcessImagePath(Pid);
}

void RegisterCleanupBeforeExit(std::function<void()> Cleanup)
{
    if (Cleanup)
        Cleanups().push_back(std::move(Cleanup));
}

void CleanupBeforeExit()
{
    std::vector<std::function<void()>> List;
    List.swap(Cleanups());
    for (auto It = List.rbegin(); It != List.rend(); ++It)
        (*It)();
}

bool IsAutoRunDisabled()
{
    try {
        TRegistry Reg(KEY_READ);
        Reg.SetRootKey(HKEY_CURRENT_USER);
        if (!Reg.OpenKeyReadOnly(QStringLiteral("Software\\Zephro\\Global")))
            return false;
        const QString Name = QStringLiteral("DisableAutoRun");
        return Reg.ValueExists(Name) && Reg.GetDataType(Name) == rdInteger && Reg.ReadInteger(Name) == 1;
    } catch (...) {
        return false;
    }
}

bool CheckInstalledRuntimeRegEntry(bool aLocalMachine, const QString &aPath, QString &aVersion)
{
    aVersion.clear();
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(aLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
    if (Reg.KeyExists(aPath) && Reg.OpenKeyReadOnly(aPath) && Reg.ValueExists(QStringLiteral("pv")))
        aVersion = Reg.ReadString(QStringLiteral("pv"));
    return !aVersion.isEmpty();
}

QString CheckWebView2()
{
    QString Version;
    for (bool LocalMachine : {false, true})
        for (const char *Key : {WebView2Key, WebView2Key32})
            if (CheckInstalledRuntimeRegEntry(LocalMachine, QLatin1String(Key), Version))
                return Version;
    return QString();
}

bool GetCAPSLOCK()
{
    return GetKeyState(VK_CAPITAL) != 0;
}

void KillProcess(HWND hWindowHandle)
{
    // The wait below delivers what is posted, and a close refused (the user answered "no" to the
    // closing question) posts the next close of the shutdown: that one is this wait's to finish,
    // it must not ask the user once more.
    static bool Ending = false;
    if (Ending)
        return;
    Ending = true;
    struct TEndingDone
    {
        ~TEndingDone() { Ending = false; }
    } EndingDone;
    SendMessage(hWindowHandle, WM_CLOSE, 0, 0);
    // A form that closes frees its window a little later, through a posted message: give it
    // the time, delivering what is posted.
    const std::uint64_t Start = GetTickCount64();
    for (;;) {
        if (!IsWindow(hWindowHandle))
            return;
        if (GetTickCount64() - Start >= 5000)
            break;
        if (IsMainThread())
            CallApplicationProcessMessages();
        if (!IsWindow(hWindowHandle))
            return;
        Sleep(10);
    }
    TerminateCurrentProcess(0);
}
