#pragma once
// The link to an outside SQL monitor on the same computer: a shared client directory guarded by
// a named mutex, one event record per direction per client in shared memory with named events,
// and a client thread that answers the monitor. InitializeMonitor registers the process and
// installs the monitor hooks through which every Oracle class reports.
#include "package/oracle/OracleMonitor.h"
#include "platform/Threads.h"

#include <QString>

#include <cstdint>
#include <memory>

class TNamedEvent;
class TNamedMapping;
class TNamedMutex;

namespace OracleMonitorLink {

constexpr int cMaxClients = 100;
constexpr int cEntrySize = 71;
constexpr int cDirectoryHeader = 16;
constexpr int cNameSize = 59;
constexpr int cEventHeader = 20;
constexpr int cDataSize = 65536;
constexpr int cEventDataSize = cEventHeader + cDataSize; // 65556
constexpr int32_t cRecordMagic = 0x4F580001;

// The namespace of the shared objects' names: "/" in use; tests give each run a prefix of its own.
extern QString NamePrefix;

struct TClientDirEntry
{
    int32_t ID = 0;
    int32_t SequenceID = 0;
    uint32_t ApplicationHandle = 0;
    char Name[cNameSize] = {};
};

class TMutex
{
public:
    explicit TMutex(const QString &Name);
    ~TMutex();
    bool Get(int TimeOut);
    void Release();

private:
    std::unique_ptr<TNamedMutex> FMutex;
};

class TEvent
{
public:
    explicit TEvent(const QString &Name);
    virtual ~TEvent();
    void Signal();
    void Reset();
    bool Wait(int TimeOut);
    const QString &Name() const { return FName; }

private:
    QString FName;
    std::unique_ptr<TNamedEvent> FEvent;
};

class TSharedMem
{
public:
    TSharedMem(const QString &Name, int Size);
    ~TSharedMem();
    uint8_t *Buffer() const { return FBuffer; }
    int Size() const { return FSize; }
    bool Created() const { return FCreated; }

private:
    std::unique_ptr<TNamedMapping> FMapping;
    uint8_t *FBuffer = nullptr;
    int FSize = 0;
    bool FCreated = false;
};

class TClientDirectory
{
public:
    explicit TClientDirectory(int MaxClients);
    ~TClientDirectory();
    int AddClient(int ClientID, const QString &AName);
    bool RemoveClient(int ClientID);
    int IndexOf(int ClientID) const;
    int SequenceIndexOf(int SequenceID) const;
    TClientDirEntry FindClient(int SequenceID) const;
    TClientDirEntry GetClientRec(int Index) const;
    QString GetClientName(int ClientID) const;
    int Last() const;
    int Sequence();
    // Read without the mutex, clamped to the entries there are.
    int Count() const;
    int32_t MonitorID() const;
    void SetMonitorID(int32_t Value);
    int32_t MonitorMode() const;
    void SetMonitorMode(int32_t Value);

private:
    int32_t Header(int Offset) const;
    void SetHeader(int Offset, int32_t Value);
    uint8_t *Entry(int Index) const; // 1-based

    int FMaxClients;
    std::unique_ptr<TMutex> FMutex;
    std::unique_ptr<TSharedMem> FMemory;
};

// An event with its record ("Name.Data").
class TMonitorEvent : public TEvent
{
public:
    explicit TMonitorEvent(const QString &Name);
    ~TMonitorEvent() override;
    uint8_t *Data() const;
    int32_t Field(int Offset) const;
    void SetField(int Offset, int32_t Value);
    bool WaitFor(int TimeOut) { return Wait(TimeOut); }
    void Clear();

private:
    std::unique_ptr<TSharedMem> FMemory;
};

// Field offsets of an event record.
constexpr int cEventKind = 0, cClientID = 4, cDataIndex = 8, cDataSizeField = 12, cStatus = 16;

class TMonitorClient : public TThread
{
    ZP_CLASSNAME(TMonitorClient)
public:
    TMonitorClient(int AID, const QString &AName);
    ~TMonitorClient() override;

    void Activate();
    void DeActivate();
    int Sequence() const { return FSequence; }

    // Building records (the sender record) and reading requests (the receiver record).
    bool CreateNewEvent();
    void AddEventInteger(int32_t Value);
    void AddEventString(const QString &Value);
    void AddEventClippedString(const QString &Value);
    int32_t GetEventInteger();
    QString GetEventString();
    void SignalMonitor(int Kind);
    bool WaitForMonitor();
    bool IsMonitorRunning() const;
    bool MonitorEnabled() const;
    void SetMonitorEnabled(bool Value);
    bool StatisticsEnabled() const;
    void SetStatisticsEnabled(bool Value);
    bool HighWaterMark() const;
    void CheckMemSize();
    void SendComponents();
    int ClientCount() const;
    bool StringTrimmed() const { return FStringTrimmed; }
    TClientDirectory *Directory() const { return FClientDirectory.get(); }
    TMonitorEvent *SenderEvent() const { return FMonitorEvent.get(); }
    TMonitorEvent *ReceiverEvent() const { return FClientEvent.get(); }
    // The lock under which one record at a time is built.
    TCriticalSection CreateEventSection;

    // Writes the object record of one component (display name, kind, ids, parameters).
    void WriteObject(TComponentKind Kind, int SessionID, int ID, int ParentID, TObject *Object, TStrings *Parameters);
    void WriteParameters(TStrings *Parameters);

protected:
    void Execute() override;

private:
    void WriteBytes(const QByteArray &Bytes, int Limit);
    int32_t DataIndex(TMonitorEvent *E) const;

    int FID;
    QString FName;
    int FSequence = 0;
    std::unique_ptr<TMonitorEvent> FClientEvent;
    std::unique_ptr<TMonitorEvent> FMonitorEvent;
    std::unique_ptr<TEvent> FMainEvent;
    std::unique_ptr<TClientDirectory> FClientDirectory;
    std::atomic<bool> FDeactivating{false};
    bool FStringTrimmed = false;
};

// The one client of the process; null until InitializeMonitor.
extern TMonitorClient *VUDClient;

// The name a component is shown under (owners' names before it when it has no parent id).
QString DisplayName(TObject *Object, int ParentID);
// Milliseconds since InitializeMonitor of a tick count.
uint32_t MonitorTime(uint32_t Tick);

} // namespace OracleMonitorLink

// Registers the process with the monitor's directory, starts the client and installs the hooks.
void InitializeMonitor();
// Removes the hooks and the client (also run at the Oracle unit's shut-down).
void MonitorFinalize();
// The full list of live Oracle components, sent to the monitor.
void SendMonitorComponents();
