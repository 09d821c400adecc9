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
// Adds the aliases that a tnsnames file and the files it includes (IFILE) define.
void ReadOracleAliases(const QString &FileName, TStringList *Aliases);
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

// The kind of an executed statement as the client reports it (its SQL function code).
using TSQLCommandCode = int16_t;
inline constexpr TSQLCommandCode sccSomethingElse = -1;
inline constexpr TSQLCommandCode sccNothing = 0;
inline constexpr TSQLCommandCode sccCREATE_TABLE = 1;
inline constexpr TSQLCommandCode sccSET_ROLE = 2;
inline constexpr TSQLCommandCode sccINSERT = 3;
inline constexpr TSQLCommandCode sccSELECT = 4;
inline constexpr TSQLCommandCode sccUPDATE = 5;
inline constexpr TSQLCommandCode sccDROP_ROLE = 6;
inline constexpr TSQLCommandCode sccDROP_VIEW = 7;
inline constexpr TSQLCommandCode sccDROP_TABLE = 8;
inline constexpr TSQLCommandCode sccDELETE = 9;
inline constexpr TSQLCommandCode sccCREATE_VIEW = 10;
inline constexpr TSQLCommandCode sccDROP_USER = 11;
inline constexpr TSQLCommandCode sccCREATE_ROLE = 12;
inline constexpr TSQLCommandCode sccCREATE_SEQUENCE = 13;
inline constexpr TSQLCommandCode sccALTER_SEQUENCE = 14;
inline constexpr TSQLCommandCode sccDROP_SEQUENCE = 16;
inline constexpr TSQLCommandCode sccCREATE_SCHEMA = 17;
inline constexpr TSQLCommandCode sccCREATE_CLUSTER = 18;
inline constexpr TSQLCommandCode sccCREATE_USER = 19;
inline constexpr TSQLCommandCode sccCREATE_INDEX = 20;
inline constexpr TSQLCommandCode sccDROP_INDEX = 21;
inline constexpr TSQLCommandCode sccDROP_CLUSTER = 22;
inline constexpr TSQLCommandCode sccVALIDATE_INDEX = 23;
inline constexpr TSQLCommandCode sccCREATE_PROCEDURE = 24;
inline constexpr TSQLCommandCode sccALTER_PROCEDURE = 25;
inline constexpr TSQLCommandCode sccALTER_TABLE = 26;
inline constexpr TSQLCommandCode sccEXPLAIN = 27;
inline constexpr TSQLCommandCode sccGRANT = 28;
inline constexpr TSQLCommandCode sccREVOKE = 29;
inline constexpr TSQLCommandCode sccCREATE_SYNONYM = 30;
inline constexpr TSQLCommandCode sccDROP_SYNONYM = 31;
inline constexpr TSQLCommandCode sccALTER_SYSTEM_SWITCH_LOG = 32;
inline constexpr TSQLCommandCode sccSET_TRANSACTION = 33;
inline constexpr TSQLCommandCode sccPL_SQL_EXECUTE = 34;
inline constexpr TSQLCommandCode sccLOCK = 35;
inline constexpr TSQLCommandCode sccNOOP = 36;
inline constexpr TSQLCommandCode sccRENAME = 37;
inline constexpr TSQLCommandCode sccCOMMENT = 38;
inline constexpr TSQLCommandCode sccAUDIT = 39;
inline constexpr TSQLCommandCode sccNO_AUDIT = 40;
inline constexpr TSQLCommandCode sccALTER_INDEX = 41;
inline constexpr TSQLCommandCode sccCREATE_EXTERNAL_DATABASE = 42;
inline constexpr TSQLCommandCode sccDROP_EXTERNAL_DATABASE = 43;
inline constexpr TSQLCommandCode sccCREATE_DATABASE = 44;
inline constexpr TSQLCommandCode sccALTER_DATABASE = 45;
inline constexpr TSQLCommandCode sccCREATE_ROLLBACK_SEGMENT = 46;
inline constexpr TSQLCommandCode sccALTER_ROLLBACK_SEGMENT = 47;
inline constexpr TSQLCommandCode sccDROP_ROLLBACK_SEGMENT = 48;
inline constexpr TSQLCommandCode sccCREATE_TABLESPACE = 49;
inline constexpr TSQLCommandCode sccALTER_TABLESPACE = 50;
inline constexpr TSQLCommandCode sccDROP_TABLESPACE = 51;
inline constexpr TSQLCommandCode sccALTER_SESSION = 52;
inline constexpr TSQLCommandCode sccALTER_USER = 53;
inline constexpr TSQLCommandCode sccCOMMIT = 54;
inline constexpr TSQLCommandCode sccROLLBACK = 55;
inline constexpr TSQLCommandCode sccSAVEPOINT = 56;
inline constexpr TSQLCommandCode sccCREATE_CONTROL_FILE = 57;
inline constexpr TSQLCommandCode sccALTER_TRACING = 58;
inline constexpr TSQLCommandCode sccCREATE_TRIGGER = 59;
inline constexpr TSQLCommandCode sccALTER_TRIGGER = 60;
inline constexpr TSQLCommandCode sccDROP_TRIGGER = 61;
inline constexpr TSQLCommandCode sccANALYZE_TABLE = 62;
inline constexpr TSQLCommandCode sccANALYZE_INDEX = 63;
inline constexpr TSQLCommandCode sccANALYZE_CLUSTER = 64;
inline constexpr TSQLCommandCode sccCREATE_PROFILE = 65;
inline constexpr TSQLCommandCode sccDROP_PROFILE = 66;
inline constexpr TSQLCommandCode sccALTER_PROFILE = 67;
inline constexpr TSQLCommandCode sccDROP_PROCEDURE = 68;
inline constexpr TSQLCommandCode sccALTER_RESOURCE_COST = 70;
inline constexpr TSQLCommandCode sccCREATE_SNAPSHOT_LOG = 71;
inline constexpr TSQLCommandCode sccALTER_SNAPSHOT_LOG = 72;
inline constexpr TSQLCommandCode sccDROP_SNAPSHOT_LOG = 73;
inline constexpr TSQLCommandCode sccCREATE_SNAPSHOT = 74;
inline constexpr TSQLCommandCode sccALTER_SNAPSHOT = 75;
inline constexpr TSQLCommandCode sccDROP_SNAPSHOT = 76;
inline constexpr TSQLCommandCode sccCREATE_TYPE = 77;
inline constexpr TSQLCommandCode sccDROP_TYPE = 78;
inline constexpr TSQLCommandCode sccALTER_ROLE = 79;
inline constexpr TSQLCommandCode sccALTER_TYPE = 80;
inline constexpr TSQLCommandCode sccCREATE_TYPE_BODY = 81;
inline constexpr TSQLCommandCode sccALTER_TYPE_BODY = 82;
inline constexpr TSQLCommandCode sccDROP_TYPE_BODY = 83;
inline constexpr TSQLCommandCode sccDROP_LIBRARY = 84;
inline constexpr TSQLCommandCode sccTRUNCATE_TABLE = 85;
inline constexpr TSQLCommandCode sccTRUNCATE_CLUSTER = 86;
inline constexpr TSQLCommandCode sccCREATE_BITMAPFILE = 87;
inline constexpr TSQLCommandCode sccALTER_VIEW = 88;
inline constexpr TSQLCommandCode sccDROP_BITMAPFILE = 89;
inline constexpr TSQLCommandCode sccSET_CONSTRAINTS = 90;
inline constexpr TSQLCommandCode sccCREATE_FUNCTION = 91;
inline constexpr TSQLCommandCode sccALTER_FUNCTION = 92;
inline constexpr TSQLCommandCode sccDROP_FUNCTION = 93;
inline constexpr TSQLCommandCode sccCREATE_PACKAGE = 94;
inline constexpr TSQLCommandCode sccALTER_PACKAGE = 95;
inline constexpr TSQLCommandCode sccDROP_PACKAGE = 96;
inline constexpr TSQLCommandCode sccCREATE_PACKAGE_BODY = 97;
inline constexpr TSQLCommandCode sccALTER_PACKAGE_BODY = 98;
inline constexpr TSQLCommandCode sccDROP_PACKAGE_BODY = 99;
inline constexpr TSQLCommandCode sccCREATE_DIRECTORY = 157;
inline constexpr TSQLCommandCode sccDROP_DIRECTORY = 158;
inline constexpr TSQLCommandCode sccCREATE_LIBRARY = 159;
inline constexpr TSQLCommandCode sccCREATE_JAVA = 160;
inline constexpr TSQLCommandCode sccALTER_JAVA = 161;
inline constexpr TSQLCommandCode sccDROP_JAVA = 162;
inline constexpr TSQLCommandCode sccCREATE_OPERATOR = 163;
inline constexpr TSQLCommandCode sccCREATE_INDEXTYPE = 164;
inline constexpr TSQLCommandCode sccDROP_INDEXTYPE = 165;
inline constexpr TSQLCommandCode sccALTER_INDEXTYPE = 166;
inline constexpr TSQLCommandCode sccDROP_OPERATOR = 167;
inline constexpr TSQLCommandCode sccASSOCIATE_STATISTICS = 168;
inline constexpr TSQLCommandCode sccDISASSOCIATE_STATISTICS = 169;
inline constexpr TSQLCommandCode sccCALL_METHOD = 170;
inline constexpr TSQLCommandCode sccCREATE_SUMMARY = 171;
inline constexpr TSQLCommandCode sccALTER_SUMMARY = 172;
inline constexpr TSQLCommandCode sccDROP_SUMMARY = 173;
inline constexpr TSQLCommandCode sccCREATE_DIMENSION = 174;
inline constexpr TSQLCommandCode sccALTER_DIMENSION = 175;
inline constexpr TSQLCommandCode sccDROP_DIMENSION = 176;
inline constexpr TSQLCommandCode sccCREATE_CONTEXT = 177;
inline constexpr TSQLCommandCode sccDROP_CONTEXT = 178;
inline constexpr TSQLCommandCode sccALTER_OUTLINE = 179;
inline constexpr TSQLCommandCode sccCREATE_OUTLINE = 180;
inline constexpr TSQLCommandCode sccDROP_OUTLINE = 181;
inline constexpr TSQLCommandCode sccUPDATE_INDEXES = 182;
inline constexpr TSQLCommandCode sccALTER_OPERATOR = 183;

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
