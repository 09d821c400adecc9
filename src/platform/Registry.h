#pragma once
// The registry as a file-backed store. Each root key is one text file in the registry folder
// ($XDG_CONFIG_HOME/zephro/registry/HKCU.ini, HKLM.ini, HKCR.ini; the folder can be moved with
// SetRegistryDirectory or the environment variable ZEPHRO_REGISTRY_DIR). Key and value names
// ignore letter case and keep the case in which they were created.
//
// File form: one section per key, its path between brackets ("[Software\Zephro]", with "%",
// "]" and control characters written as "%" and two hexadecimal digits), then one line per
// value: its quoted name ("@" for the default value) "=" and the typed data:
//   "Name"="text"          (backslash escapes \\ \" \n \r \t and \uXXXX)
//   "Name"=expand:"text"
//   "Name"=dword:0000002a
//   "Name"=hex:01,02,ff
// Every change takes a lock file beside the root's file, reads the file again, applies the
// change and replaces the file by a fully written temporary one, so that processes writing
// different keys at the same time lose nothing and a reader never sees half a file. A file
// that cannot be read, locked, parsed or written raises ERegistryException naming it; a
// damaged file is never overwritten. HKEY_LOCAL_MACHINE is a file of the user like the others:
// the program has no machine-wide place it may write to.
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class TStrings;

using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Access rights of a key. The store checks only whether writing is allowed; the 32- and
// 64-bit view flags are kept and have no effect.
inline constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr std::uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr std::uint32_t KEY_NOTIFY = 0x0010;
inline constexpr std::uint32_t KEY_WOW64_64KEY = 0x0100;
inline constexpr std::uint32_t KEY_WOW64_32KEY = 0x0200;
inline constexpr std::uint32_t KEY_READ = 0x20019;
inline constexpr std::uint32_t KEY_WRITE = 0x20006;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The folder of the registry files; an empty Path returns to ZEPHRO_REGISTRY_DIR or the
// XDG default. Meant for tests and for start-up, before any TRegistry is used.
void SetRegistryDirectory(const QString &Path);
QString GetRegistryDirectory();
// The file that holds a root key; raises ERegistryException for a root that is not kept.
QString GetRegistryFileName(HKEY RootKey);

class TRegistry
{
public:
    TRegistry();
    explicit TRegistry(std::uint32_t AAccess);
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;
    virtual ~TRegistry();

    HKEY RootKey() const { return FRootKey; }
    // Closes the open key first.
    void SetRootKey(HKEY Value);
    std::uint32_t Access() const { return FAccess; }
    void SetAccess(std::uint32_t Value) { FAccess = Value; }
    // The path of the open key below the root (without a leading "\"), empty when none.
    QString CurrentPath() const { return FCurrentPath; }
    bool HasOpenKey() const { return FKeyOpen; }
    bool LazyWrite() const { return FLazyWrite; }
    void SetLazyWrite(bool Value) { FLazyWrite = Value; }

    // Key names are relative to the open key, or to the root when they begin with "\" or no
    // key is open.
    bool OpenKey(const QString &Key, bool CanCreate);
    bool OpenKeyReadOnly(const QString &Key);
    void CloseKey();
    // Creates the key and every missing parent; raises ERegistryException when it cannot.
    bool CreateKey(const QString &Key);
    // Deletes the key with all its subkeys and values.
    bool DeleteKey(const QString &Key);
    bool KeyExists(const QString &Key) const;
    bool HasSubKeys() const;
    void GetKeyNames(TStrings *Strings) const;
    void GetValueNames(TStrings *Strings) const;

    bool ValueExists(const QString &Name) const;
    bool DeleteValue(const QString &Name);
    TRegDataType GetDataType(const QString &ValueName) const;
    // Bytes the value takes as the system would store it; -1 when it does not exist.
    int GetDataSize(const QString &ValueName) const;

    // A missing value reads as the empty string; a value of another type raises.
    QString ReadString(const QString &Name) const;
    void WriteString(const QString &Name, const QString &Value);
    void WriteExpandString(const QString &Name, const QString &Value);
    // A missing value or one of another type raises ERegistryException.
    int ReadInteger(const QString &Name) const;
    void WriteInteger(const QString &Name, int Value);
    bool ReadBool(const QString &Name) const;
    void WriteBool(const QString &Name, bool Value);
    QByteArray ReadBinaryData(const QString &Name) const;
    void WriteBinaryData(const QString &Name, const QByteArray &Value);

private:
    QString AbsolutePath(const QString &Key) const;
    QString ValueKeyPath() const;
    void CheckWritable(const QString &What) const;

    HKEY FRootKey = HKEY_CURRENT_USER;
    std::uint32_t FAccess = KEY_ALL_ACCESS;
    QString FCurrentPath;
    bool FKeyOpen = false;
    bool FKeyReadOnly = false;
    bool FLazyWrite = true;
};
