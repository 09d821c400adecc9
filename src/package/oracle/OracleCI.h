#pragma once
// The Oracle client loader: finds an Oracle client on the machine, loads its library once per
// process and resolves its exports into the call table; lists the Oracle homes and the TNS
// aliases; checks that the client speaks UTF-8.
//
// Where a client is looked for, in order: the command-line switch OCIDLL=<library> (or OCIDLL set
// by a host); the home named by the switch ORACLEHOME=<name> or OracleHomeName among the homes of
// the HKLM registry file (SOFTWARE\ORACLE\HOMEn and KEY_*), else the home whose client folder
// comes first in LD_LIBRARY_PATH; the environment variable ORACLE_HOME; a folder of
// LD_LIBRARY_PATH that holds libclntsh.so. In a home, the client folder is <home>/lib, or the
// home itself when lib/ holds no client library; libclntsh.so is taken before any
// libclntsh.so.N.M, and of those the highest version. The library is loaded by its absolute
// path, once; the process's search paths and current folder are never changed, so the client's
// own dependencies must be found by the system loader (LD_LIBRARY_PATH or ldconfig).
#include "package/oracle/OCIMinimal.h"
#include "platform/DynLib.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "platform/Threads.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>

class TStringList;
class TStrings;

enum TDLLInitResult { dllOK, dllNoFile, dllMismatch, dllNoRegistry };

// The search state. A host may set OCIDLL or OracleHomeName before the first load.
extern QString OCIDLL;          // the client library to load (absolute path)
extern bool DefaultOCIDLL;      // OCIDLL came from the search and is forgotten on unload
extern HMODULE HDLL;            // the loaded client; null when none
extern QString OracleHomeKey;   // HKLM key of the chosen home (cache); empty when none qualifies
extern QString OracleHomeDir;   // folder of the chosen home
extern bool OracleBinDir;       // the client library lies in the home's lib/ rather than the home
extern QString OracleHomeName;  // the home to prefer; the search stores its choice here
extern bool DefaultHomeName;    // OracleHomeName was filled by the search
extern QString InitOCILog;      // the last search, one line per step, joined by CR LF
extern TCriticalSection OCISection; // serializes InitOCI (and log-ons of thread-safe sessions)

// Message texts a host may replace before use.
extern QString ociClientNotInstalled;
extern QString ociCouldNotLoad;
extern QString ociCouldNotLocateOCI;
extern QString ociCouldNotInit;
extern QString oci64BitClientReq;
extern QString oci32BitClientReq;
extern QString ociCouldNotLocate;

// The client library's file name; versioned copies add ".N.M" (libclntsh.so.21.1).
inline const QString cOCILibraryName = QStringLiteral("libclntsh.so");

// Loads the client once per process under OCISection; raises Exception "Initialization error",
// the reason and the search log when it cannot.
void InitOCI();
TDLLInitResult DLLInit();
// Unloads the client, empties the call table and forgets what the search found; what a switch
// or a host gave stays.
void DLLExit();
bool DLLLoaded();
TDLLInitResult FindOCIDLL();
// The candidate libraries of the home's client folder (the caller frees the list).
TStringList *GetOCIDLLList(bool DoLog);
QString OracleHome();
QString FindHomeKey();
TStringList *BuildOracleHomeList();
TStringList *OracleHomeList();
// The full path of tnsnames.ora (cached); loads the client first.
QString TNSNames();
TStringList *BuildOracleAliasList();
TStringList *OracleAliasList();
void TestNLS_LANG_UTF8();

// A string value under HKEY_LOCAL_MACHINE (or another root); empty when missing.
QString ReadRegString(HKEY Root, const QString &Key, const QString &Name);
// The names of the key's subkeys; an empty list when the key is missing (the caller frees it).
TStringList *ReadRegNames(HKEY Root, const QString &Key);
// The value of a command-line switch written as Name=value (case-insensitive, anywhere in an
// argument), at most 255 characters; empty when absent.
QString GetParamString(const QString &Name);
// Appends Name to Path with a "/" between, unless Path is empty or already ends with one.
void AddToPath(QString &Path, const QString &Name);
void OCILog(const QString &Line);
void *GetProc(HMODULE Module, const QByteArray &Name);
// The version of a client library's file name: "libclntsh.so.21.1" gives {21, 1}; the
// unversioned name and names that are no client library give an empty list.
QList<int> OCILibraryVersion(const QString &FileName);

// A call through the table to an export the client lacks, or before a client is loaded.
ZP_DECLARE_EXCEPTION(EOCIFunctionMissing, Exception);
[[noreturn]] void RaiseOCIFunctionMissing(const char *Name);

// One entry of the call table: the address of a client export, called like the function.
class TOCIEntryBase
{
public:
    constexpr TOCIEntryBase(const char *Name, const char *ExportName) : FName(Name), FExportName(ExportName) {}
    TOCIEntryBase(const TOCIEntryBase &) = delete;
    TOCIEntryBase &operator=(const TOCIEntryBase &) = delete;

    bool Assigned() const { return Address() != nullptr; }
    void *Address() const { return FAddress.load(std::memory_order_acquire); }
    void SetAddress(void *Value) { FAddress.store(Value, std::memory_order_release); }
    // The name of the OCI function, and the name the client exports it under.
    const char *Name() const { return FName; }
    const char *ExportName() const { return FExportName; }

protected:
    const char *FName;
    const char *FExportName;
    std::atomic<void *> FAddress{nullptr};
};

template <typename Signature>
class TOCIEntry;

template <typename R, typename... Args>
class TOCIEntry<R(Args...)> : public TOCIEntryBase
{
public:
    using TProc = R (*)(Args...);
    using TOCIEntryBase::TOCIEntryBase;

    R operator()(Args... A) const
    {
        void *P = Address();
        if (!P)
            RaiseOCIFunctionMissing(FName);
        return reinterpret_cast<TProc>(P)(A...);
    }
    TProc Proc() const { return reinterpret_cast<TProc>(Address()); }
};

// The call table, one entry per OCI function, named as the function. The entries live in this
// namespace so that their names never meet the C symbols of the loaded client.
namespace OracleCI {
#define ZP_OCI_ENTRY_DECL(Ret, Name, Params, Export) extern TOCIEntry<Ret Params> Name;
OCI_FUNCTIONS(ZP_OCI_ENTRY_DECL)
#undef ZP_OCI_ENTRY_DECL
// Every entry, in lookup order (144).
int CallTableSize();
TOCIEntryBase &CallTableEntry(int Index);
} // namespace OracleCI

#pragma pack(push, 1)
// The OCIDate layout.
struct ROCIDate
{
    int16_t Year;
    uint8_t Month;
    uint8_t Day;
    uint8_t Hour;
    uint8_t Min;
    uint8_t Sec;
};
// The OCI 7 cursor data area.
struct TCDA
{
    int16_t v2_rc;
    uint16_t ft;
    int32_t rpc;
    uint16_t peo;
    uint8_t fc;
    uint8_t rcs1;
    uint16_t rc;
    uint8_t wrn;
    uint8_t rcs2;
    int32_t rcs3;
    int32_t RowIdObject;
    uint16_t RowIdFile;
    uint16_t rcs6;
    int32_t RowIdBlock;
    uint16_t RowIdRecord;
    int32_t ose;
    uint8_t chk;
    void *rcsp;
    uint8_t rcs9[21];
};
struct THDA
{
    uint8_t Data[256];
};
#pragma pack(pop)
static_assert(sizeof(ROCIDate) == 7);
static_assert(sizeof(TCDA) == 68);
using OCIDate = ROCIDate *;
using PLDA = TCDA *;

using Tub1Array = uint8_t[];
using Tub2Array = uint16_t[];
using Tsb2Array = int16_t[];
using Tub4Array = uint32_t[];
using TPtrArray = void *[];
using Pub1Array = uint8_t *;
using Psb2Array = int16_t *;
using Pub4Array = uint32_t *;
using PPtrArray = void **;
