/*
 * Finds an Oracle client library, loads it and fills a table of function entries with the
 * addresses it exports. InitOCI is the way in: holding OCISection, it calls DLLInit, which gets a
 * path from FindOCIDLL, loads that file and fills the table, and it turns a failure into an
 * exception that carries the collected log. Unless a path is forced, the folder comes from a home
 * in the registry, then from ORACLE_HOME, then from LD_LIBRARY_PATH. The results stay in globals
 * that steer the next search too, so DLLExit has to reset what a search found as well as unload
 * the library.
 */
#include "package/oracle/OracleCI.h"

#include "platform/CommandLine.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <memory>

QString OCIDLL;
// True when a search filled OCIDLL, false when the path was given. It tells DLLExit to empty
// OCIDLL, since FindOCIDLL treats any non-empty path as forced and would not search again.
bool DefaultOCIDLL = true;
HMODULE HDLL = nullptr;
QString OracleHomeKey;
QString OracleHomeDir;
// True when the library is looked for in the client folder below the home, false when in the home
// folder itself. OracleHome sets it and GetOCIDLLList may switch it off, so its value belongs to
// the latest search.
bool OracleBinDir = true;
QString OracleHomeName;
bool DefaultHomeName = true;
QString InitOCILog;
// InitOCI calls DLLExit while holding this lock, and DLLExit takes it again, so the same thread
// must be able to enter it twice.
TCriticalSection OCISection;

QString ociClientNotInstalled = QStringLiteral("Oracle Client not properly installed");
QString ociCouldNotLoad = QStringLiteral("Could not load");
QString ociCouldNotLocateOCI = QStringLiteral("Could not locate OCI dll");
QString ociCouldNotInit = QStringLiteral("Could not initialize");
QString oci64BitClientReq = QStringLiteral("Make sure you have the 64 bits Oracle Client installed.");
QString oci32BitClientReq = QStringLiteral("Make sure you have the 32 bits Oracle Client installed.");
QString ociCouldNotLocate = QStringLiteral("Could not locate");

// The tnsnames.ora cache and the alias list live beside the alias reader.
void ForgetOracleAliases();

namespace OracleCI {

// The one function list is expanded twice, here into an entry object per function and below into a
// table of pointers to them, so a function added to the list reaches both.
#define ZP_OCI_ENTRY_DEF(Ret, Name, Params, Export) TOCIEntry<Ret Params> Name(#Name, Export);
OCI_FUNCTIONS(ZP_OCI_ENTRY_DEF)
#undef ZP_OCI_ENTRY_DEF

namespace {
#define ZP_OCI_ENTRY_REF(Ret, Name, Params, Export) &Name,
// Lets DLLInit and DLLExit set the addresses in a loop although each entry has its own template
// type.
TOCIEntryBase *const CallTable[] = {OCI_FUNCTIONS(ZP_OCI_ENTRY_REF)};
#undef ZP_OCI_ENTRY_REF
} // namespace

int CallTableSize()
{
    return int(std::size(CallTable));
}

TOCIEntryBase &CallTableEntry(int Index)
{
    return *CallTable[Index];
}

} // namespace OracleCI

namespace {

const QString cOracleKey = QStringLiteral("SOFTWARE\\ORACLE");
const QString cClientFolder = QStringLiteral("lib");

// A home's tag in the home list: the n of its HOMEn key, or -1 for a KEY_ home.
class THomeTag : public TObject
{
public:
    explicit THomeTag(int N) : Number(N) {}
    int Number;
};

std::unique_ptr<TStringList> HomeList;

QString EnvValue(const char *Name)
{
    return qEnvironmentVariable(Name);
}

bool FolderExists(const QString &Path)
{
    return !Path.isEmpty() && QFileInfo(Path).isDir();
}

bool FileExists(const QString &Path)
{
    return !Path.isEmpty() && QFileInfo(Path).isFile();
}

// The folder and its client folder: either exists.
bool HomeFolderExists(const QString &Folder)
{
    QString Lib = Folder;
    AddToPath(Lib, cClientFolder);
    return FolderExists(Folder) || FolderExists(Lib);
}

// The absolute folders of LD_LIBRARY_PATH, in order. Empty and relative entries (which the
// system loader reads as the current folder) are left out.
QStringList LibraryPathFolders()
{
    QStringList Result;
    for (const QString &Entry : EnvValue("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(Entry))
            Result.append(QDir::cleanPath(Entry));
    return Result;
}

// Where a home's client folder (<home>/lib, or the home itself without one) stands in
// LD_LIBRARY_PATH; -1 when it is not there.
int LibraryPathPosition(const QString &Home)
{
    // The path is cleaned in the same way as the LD_LIBRARY_PATH entries, so a doubled or trailing
    // slash does not prevent a match.
    QString Lib = Home;
    AddToPath(Lib, cClientFolder);
    const QString Client = QDir::cleanPath(FolderExists(Lib) ? Lib : Home);
    return int(LibraryPathFolders().indexOf(Client));
}

// Rebuilds the registry key from a home list item: tag 3 gives SOFTWARE\ORACLE\HOME3 whatever the
// name, while tag -1 with the name Client gives SOFTWARE\ORACLE\KEY_Client.
QString HomeKeyOf(const QString &Name, int Tag)
{
    return Tag < 0 ? cOracleKey + QStringLiteral("\\KEY_") + Name : cOracleKey + QStringLiteral("\\HOME") + QString::number(Tag);
}

// Compares number by number, counting missing parts as 0: {12} equals {12, 0}, and {12, 2} is
// above {12, 1, 9} because the second number decides.
int CompareVersions(const QList<int> &A, const QList<int> &B)
{
    for (qsizetype I = 0; I < qMax(A.size(), B.size()); ++I) {
        const int X = I < A.size() ? A[I] : 0, Y = I < B.size() ? B[I] : 0;
        if (X != Y)
            return X < Y ? -1 : 1;
    }
    return 0;
}

} // namespace

void OCILog(const QString &Line)
{
    if (!InitOCILog.isEmpty())
        InitOCILog += QStringLiteral("\r\n");
    InitOCILog += Line;
}

// The slash is added even for an empty Name, which GetOCIDLLList uses to end a folder: "/opt/ora"
// becomes "/opt/ora/". An empty Path gets no leading slash.
void AddToPath(QString &Path, const QString &Name)
{
    if (!Path.isEmpty() && !Path.endsWith(QLatin1Char('/')))
        Path += QLatin1Char('/');
    Path += Name;
}

void *GetProc(HMODULE Module, const QByteArray &Name)
{
    return Module ? GetProcAddress(Module, Name.constData()) : nullptr;
}

QString GetParamString(const QString &Name)
{
    const QString Wanted = Name.toUpper() + QLatin1Char('=');
    for (const QString &Arg : ParamList())
        if (Arg.toUpper().contains(Wanted))
            return Arg.mid(Name.length() + 1, 255);
    return QString();
}

// A missing key, a value that is not a string, an overlong value and a registry error all give an
// empty string, so callers need only one test for "not there".
QString ReadRegString(HKEY Root, const QString &Key, const QString &Name)
{
    try {
        // Asks for the 64-bit view of the registry, whatever the bitness of this program.
        TRegistry Reg(KEY_READ | KEY_WOW64_64KEY);
        Reg.SetRootKey(Root);
        if (!Reg.OpenKeyReadOnly(Key))
            return QString();
        const TRegDataType Type = Reg.GetDataType(Name);
        if (Type != rdString && Type != rdExpandString)
            return QString();
        const QString Value = Reg.ReadString(Name);
        // The value buffer holds 1023 characters and the terminator.
        return Value.size() > 1023 ? QString() : Value;
    } catch (const Exception &) {
        return QString();
    }
}

// The caller owns the list. It is never null, and an error leaves it empty rather than partly
// filled.
TStringList *ReadRegNames(HKEY Root, const QString &Key)
{
    auto *Result = new TStringList;
    try {
        TRegistry Reg(KEY_READ | KEY_WOW64_64KEY);
        Reg.SetRootKey(Root);
        if (Reg.OpenKeyReadOnly(Key))
            Reg.GetKeyNames(Result);
    } catch (const Exception &) {
        Result->Clear();
    }
    return Result;
}

// Returns the numbers after the library name: a suffix of .19.1 gives {19, 1}. An empty list means
// the name is not a versioned library, as with a part that is empty or not a number.
QList<int> OCILibraryVersion(const QString &FileName)
{
    const QString Prefix = cOCILibraryName + QLatin1Char('.');
    if (!FileName.startsWith(Prefix))
        return {};
    QList<int> Result;
    for (const QString &Part : FileName.mid(Prefix.size()).split(QLatin1Char('.'))) {
        bool Ok = false;
        const int N = Part.toInt(&Ok);
        // toInt accepts a leading plus sign, so that form has to be refused separately.
        if (!Ok || N < 0 || Part.startsWith(QLatin1Char('+')))
            return {};
        Result.append(N);
    }
    // A version of zeros only is refused, so whatever is returned compares above the empty list
    // that FindOCIDLL starts from.
    const bool AnyAboveZero = std::any_of(Result.begin(), Result.end(), [](int N) { return N > 0; });
    return AnyAboveZero ? Result : QList<int>();
}

// Refills the shared list in place, so a pointer obtained earlier sees the new content and items
// read from it before are stale. The list stays owned here.
TStringList *BuildOracleHomeList()
{
    if (!HomeList) {
        HomeList = std::make_unique<TStringList>(true);
        HomeList->SetSorted(true);
        HomeList->SetDuplicates(dupIgnore);
        HomeList->SetCaseSensitive(false);
    }
    HomeList->Clear();
    auto Add = [](const QString &Name, int Tag) {
        // The first home with a name wins. HOMEn keys are read before KEY_ keys, so a name found
        // in both keeps its number. Checking first also avoids creating a tag for a name already
        // held.
        if (HomeList->IndexOf(Name) < 0)
            HomeList->AddObject(Name, new THomeTag(Tag));
    };

    bool Ok = false;
    int Count = ReadRegString(HKEY_LOCAL_MACHINE, cOracleKey + QStringLiteral("\\ALL_HOMES"), QStringLiteral("HOME_COUNTER"))
                    .trimmed()
                    .toInt(&Ok);
    if (Ok) {
        // The counter says how many homes to find, not the highest number, as numbering may have
        // gaps: with a count of 2 and homes at HOME0 and HOME3, the scan ends after 3. A count of
        // 0 or less still looks for one.
        Count = qMax(Count, 1);
        for (int N = 0; N <= 999 && Count > 0; ++N) {
            const QString Key = cOracleKey + QStringLiteral("\\HOME") + QString::number(N);
            const QString Folder = ReadRegString(HKEY_LOCAL_MACHINE, Key, QStringLiteral("ORACLE_HOME"));
            const QString Name = ReadRegString(HKEY_LOCAL_MACHINE, Key, QStringLiteral("ORACLE_HOME_NAME"));
            if (!Name.isEmpty() && HomeFolderExists(Folder)) {
                Add(Name, N);
                --Count;
            }
        }
    }
    // These keys are read even when the counter is missing or unreadable.
    std::unique_ptr<TStringList> Keys(ReadRegNames(HKEY_LOCAL_MACHINE, cOracleKey));
    for (int I = 0; I < Keys->Count(); ++I) {
        const QString Sub = Keys->Strings(I);
        if (!Sub.left(4).toUpper().startsWith(QStringLiteral("KEY_")))
            continue;
        const QString Folder = ReadRegString(HKEY_LOCAL_MACHINE, cOracleKey + QLatin1Char('\\') + Sub, QStringLiteral("ORACLE_HOME"));
        if (HomeFolderExists(Folder))
            Add(Sub.mid(4), -1);
    }
    return HomeList.get();
}

// Builds the list only when there is none yet and swallows errors, so the result may be
// incomplete, or null if the list could not even be created.
TStringList *OracleHomeList()
{
    if (!HomeList) {
        try {
            BuildOracleHomeList();
        } catch (...) {
        }
    }
    return HomeList.get();
}

// Picks the registry key of the home to use and caches it in OracleHomeKey. An empty result is not
// cached, so the next call rebuilds the home list and searches again.
QString FindHomeKey()
{
    if (!OracleHomeKey.isEmpty())
        return OracleHomeKey;
    TStringList *List = BuildOracleHomeList();
    QString Candidate;
    if (List->Count() == 0) {
        Candidate = cOracleKey;
    } else {
        // The command line goes before OracleHomeName. A name that matches no home is not an
        // error; the choice then falls to LD_LIBRARY_PATH.
        QString Forced = GetParamString(QStringLiteral("ORACLEHOME")).toUpper();
        if (Forced.isEmpty())
            Forced = OracleHomeName;
        DefaultHomeName = false;
        int Best = -1, Taken = -1;
        for (int I = 0; I < List->Count(); ++I) {
            const QString Name = List->Strings(I);
            const int Tag = static_cast<THomeTag *>(List->Objects(I))->Number;
            if (!Forced.isEmpty() && Name.toUpper() == Forced.toUpper()) {
                Taken = I;
                break;
            }
            const QString Folder = ReadRegString(HKEY_LOCAL_MACHINE, HomeKeyOf(Name, Tag), QStringLiteral("ORACLE_HOME"));
            if (Folder.isEmpty())
                continue;
            const int Position = LibraryPathPosition(Folder);
            // The home whose client folder stands earliest in LD_LIBRARY_PATH wins: with homes at
            // positions 2 and 0, the second replaces the first. A match by name above ends the
            // loop and overrides this.
            if (Position >= 0 && (Best < 0 || Position < Best)) {
                Taken = I;
                Best = Position;
            }
        }
        // Without a home in LD_LIBRARY_PATH the last one examined is taken.
        if (Taken < 0)
            Taken = List->Count() - 1;
        Candidate = HomeKeyOf(List->Strings(Taken), static_cast<THomeTag *>(List->Objects(Taken))->Number);
        if (OracleHomeName.isEmpty()) {
            DefaultHomeName = true;
            OracleHomeName = List->Strings(Taken);
        }
    }
    const QString Folder = ReadRegString(HKEY_LOCAL_MACHINE, Candidate, QStringLiteral("ORACLE_HOME"));
    // The chosen key counts only if its folder still exists; otherwise OracleHome moves on to the
    // environment.
    OracleHomeKey = !Folder.isEmpty() && HomeFolderExists(Folder) ? Candidate : QString();
    return OracleHomeKey;
}

// Returns the home folder, or an empty string if none is found, and sets OracleBinDir to match. A
// registered home leaves the flag true without checking for the client folder; GetOCIDLLList
// handles a home that has none.
QString OracleHome()
{
    OracleBinDir = true;
    const QString Registered = ReadRegString(HKEY_LOCAL_MACHINE, FindHomeKey(), QStringLiteral("ORACLE_HOME"));
    if (!Registered.isEmpty())
        return Registered;
    OracleHomeKey.clear();
    const QString Env = EnvValue("ORACLE_HOME");
    if (!Env.isEmpty() && Env != QStringLiteral(".")) {
        QString Lib = Env;
        AddToPath(Lib, cClientFolder);
        OracleBinDir = FolderExists(Lib);
        return Env;
    }
    // A folder of LD_LIBRARY_PATH that holds the client (the current folder is not searched).
    QString Found;
    for (const QString &Folder : LibraryPathFolders()) {
        QString File = Folder;
        AddToPath(File, cOCILibraryName);
        if (FileExists(File)) {
            Found = Folder;
            break;
        }
    }
    const QString Suffix = QLatin1Char('/') + cClientFolder;
    // "/opt/ora/lib" becomes the home "/opt/ora" with OracleBinDir true. "/lib" itself is too
    // short to strip, since that would leave an empty home, which means not found, so it is kept
    // whole with the flag false.
    if (Found.size() >= Suffix.size() + 1 && Found.endsWith(Suffix)) {
        OracleBinDir = true;
        return Found.left(Found.size() - Suffix.size());
    }
    OracleBinDir = false;
    return Found;
}

// Lists the full paths of the client libraries in the home; the caller owns the list. It runs the
// home search again, overwriting OracleHomeDir and OracleBinDir.
TStringList *GetOCIDLLList(bool DoLog)
{
    OracleHomeDir = OracleHome();
    auto *Result = new TStringList;
    if (OracleHomeDir.isEmpty())
        return Result;
    for (;;) {
        QString Folder = OracleHomeDir;
        AddToPath(Folder, OracleBinDir ? cClientFolder + QLatin1Char('/') : QString());
        if (!Folder.endsWith(QLatin1Char('/')))
            Folder += QLatin1Char('/');
        if (FileExists(Folder + cOCILibraryName)) {
            Result->Add(Folder + cOCILibraryName);
            if (DoLog)
                OCILog(QStringLiteral("Found: ") + cOCILibraryName);
        }
        // The pattern requires a dot after the library name, so the plain file added above is not
        // listed twice.
        const QStringList Names = QDir(Folder).entryList({cOCILibraryName + QStringLiteral(".*")},
                                                         QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &Name : Names) {
            if (OCILibraryVersion(Name).isEmpty())
                continue;
            Result->Add(Folder + Name);
            if (DoLog)
                OCILog(QStringLiteral("Found: ") + Name);
        }
        // If the client folder yields nothing, one more pass tries the home folder itself. The
        // flag is false by then, which ends the loop.
        if (Result->Count() > 0 || !OracleBinDir)
            break;
        OracleBinDir = false;
    }
    return Result;
}

// Settles OCIDLL: a path from the command line first, then one already set, then the best file in
// the home. A forced path is accepted without a check, so a bad one shows up only when DLLInit
// loads it.
TDLLInitResult FindOCIDLL()
{
    DefaultOCIDLL = false;
    const QString Forced = GetParamString(QStringLiteral("OCIDLL"));
    if (!Forced.isEmpty())
        OCIDLL = Forced;
    if (!OCIDLL.isEmpty()) {
        OCILog(QStringLiteral("OCIDLL forced to ") + OCIDLL);
        return dllOK;
    }
    OracleHomeDir = OracleHome();
    OCILog(QStringLiteral("OracleHomeKey: ") + OracleHomeKey);
    OCILog(QStringLiteral("OracleHomeDir: ") + OracleHomeDir);
    std::unique_ptr<TStringList> Candidates(GetOCIDLLList(true));
    if (OracleHomeDir.isEmpty())
        return dllNoRegistry;
    QList<int> Best;
    for (int I = 0; I < Candidates->Count(); ++I) {
        const QString Path = Candidates->Strings(I);
        // The unversioned name beats any version, so the search stops there.
        if (QFileInfo(Path).fileName() == cOCILibraryName) {
            OCIDLL = Path;
            DefaultOCIDLL = true;
            break;
        }
        const QList<int> Version = OCILibraryVersion(QFileInfo(Path).fileName());
        // Files arrive sorted as text, so the numbers must be compared: for .12.1, .19.1 and .9.0
        // the best goes from {12, 1} to {19, 1}, and {9, 0} loses although it comes last.
        if (CompareVersions(Version, Best) > 0) {
            Best = Version;
            OCIDLL = Path;
            DefaultOCIDLL = true;
        }
    }
    if (OCIDLL.isEmpty())
        return dllNoFile;
    OCILog(QStringLiteral("Using: ") + OCIDLL);
    return dllOK;
}

bool DLLLoaded()
{
    return HDLL != nullptr;
}

// Takes no lock itself; InitOCI holds OCISection around it. On failure HDLL stays null and the
// reason is in the result and in InitOCILog.
TDLLInitResult DLLInit()
{
    if (DLLLoaded())
        return dllOK;
    InitOCILog.clear();
    TDLLInitResult Result = FindOCIDLL();
    if (Result != dllOK)
        return Result;
    // Loaded by its absolute path, once: the search paths and the current folder stay as they are.
    QString Error;
    HDLL = TryLoadLibrary(OCIDLL, &Error);
    if (!HDLL) {
        // A file that exists but does not load is reported as a mismatch; one that is not there
        // becomes dllNoFile below.
        if (FileExists(OCIDLL))
            Result = dllMismatch;
        OCILog(QStringLiteral("LoadLibrary(") + OCIDLL + QStringLiteral(") returned 0: ") + Error);
        if (Result == dllOK)
            Result = dllNoFile;
        return Result;
    }
    for (int I = 0; I < OracleCI::CallTableSize(); ++I) {
        TOCIEntryBase &Entry = OracleCI::CallTableEntry(I);
        // An export this library lacks leaves a null address and does not fail the load, so older
        // clients stay usable for the functions they have.
        Entry.SetAddress(GetProc(HDLL, Entry.ExportName()));
    }
    return Result;
}

void DLLExit()
{
    std::lock_guard<TCriticalSection> Guard(OCISection);
    // The table is emptied with the library, so that a late call raises instead of jumping into
    // unmapped code.
    for (int I = 0; I < OracleCI::CallTableSize(); ++I)
        OracleCI::CallTableEntry(I).SetAddress(nullptr);
    if (DLLLoaded())
        FreeLibrary(HDLL);
    HDLL = nullptr;
    if (DefaultOCIDLL)
        OCIDLL.clear();
    // A name left over from a search would act as a forced choice in the next FindHomeKey.
    if (DefaultHomeName)
        OracleHomeName.clear();
    OracleHomeKey.clear();
    OracleHomeDir.clear();
    OracleBinDir = false;
    ForgetOracleAliases();
}

// Does nothing when a library is already loaded, so it can be called before each use. After a
// failure the state is reset and a later call tries again from the start.
void InitOCI()
{
    std::lock_guard<TCriticalSection> Guard(OCISection);
    if (DLLLoaded())
        return;
    const TDLLInitResult Result = DLLInit();
    if (Result == dllOK)
        return;
    QString Reason;
    switch (Result) {
    case dllNoFile:
        // An empty OCIDLL means the search found no file; otherwise the path that could not be
        // loaded is named.
        Reason = OCIDLL.isEmpty() ? ociCouldNotLocateOCI : ociCouldNotLoad + QStringLiteral(" \"") + OCIDLL + QLatin1Char('"');
        break;
    case dllMismatch:
        Reason = ociCouldNotInit + QStringLiteral(" \"") + OCIDLL + QStringLiteral("\"\r\n") + oci64BitClientReq;
        break;
    default:
        Reason = ociClientNotInstalled;
        break;
    }
    // Must come after Reason is built, because it may empty OCIDLL. InitOCILog survives it, as
    // only DLLInit clears the log, and so can still go into the message.
    DLLExit();
    throw Exception(QStringLiteral("Initialization error\r\n") + Reason + QStringLiteral("\r\n\r\n") + InitOCILog);
}

// Separates a call made with no library loaded from one to a function the loaded library does not
// export.
void RaiseOCIFunctionMissing(const char *Name)
{
    const QString Function = QString::fromLatin1(Name);
    if (!DLLLoaded())
        throw EOCIFunctionMissing(QStringLiteral("OCI function ") + Function + QStringLiteral(" called with no Oracle client loaded"));
    throw EOCIFunctionMissing(QStringLiteral("OCI function ") + Function + QStringLiteral(" is not exported by ") + OCIDLL);
}

// NLS_LANG from the environment hides the registry value, which is read from the key in
// OracleHomeKey and so depends on an earlier home search. The test looks for UTF8 without a hyphen
// in any case: AL32UTF8 passes, WE8ISO8859P1 or no value at all raises.
void TestNLS_LANG_UTF8()
{
    QString Value = EnvValue("NLS_LANG");
    if (Value.isEmpty())
        Value = ReadRegString(HKEY_LOCAL_MACHINE, OracleHomeKey, QStringLiteral("NLS_LANG"));
    if (!Value.toUpper().contains(QStringLiteral("UTF8")))
        throw Exception(QStringLiteral("Oracle: Incorrect value in NLS_LANG. Must be UTF-8, for example "
                                       "\"CZECH_CZECH REPUBLIC.AL32UTF8\"."));
}
