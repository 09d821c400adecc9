// The SQL monitor link: named objects, the client directory, event records and the client thread,
// and the routines that the monitor hooks call.
#include "package/oracle/OracleMonitorLink.h"

#include "package/oracle/OracleDataSet.h"
#include "package/oracle/OracleLOB.h"
#include "package/oracle/OracleObject.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleReference.h"
#include "package/oracle/OracleSession.h"
#include "package/oracle/OracleTypes.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/NamedObjects.h"
#include "platform/StringList.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace OracleMonitorLink {

// Begins the name of each mutex, event and shared memory made here. Client and monitor meet only
// if both build the same names.
QString NamePrefix = QStringLiteral("/");
// The one client of this process, owned here from InitializeMonitor until MonitorFinalize deletes
// it. The hook routines test it for null on each call.
TMonitorClient *VUDClient = nullptr;

namespace {

uint32_t StartTick = 0;

// The cast keeps a negative value at eight digits: 4660 gives 00001234 and -1 gives FFFFFFFF.
QString Hex8(int Value)
{
    return QStringLiteral("%1").arg(uint32_t(Value), 8, 16, QLatin1Char('0')).toUpper();
}

// Copies bytes instead of casting the pointer, because a string of odd length earlier in a record
// leaves the next integer on an unaligned address.
int32_t ReadInt(const uint8_t *P)
{
    int32_t V;
    std::memcpy(&V, P, 4);
    return V;
}

void WriteInt(uint8_t *P, int32_t V)
{
    std::memcpy(P, &V, 4);
}

} // namespace

// Unsigned subtraction stays right when the tick counter wraps: a start of 0xFFFFFFF0 and a tick
// of 0x10 give 32.
uint32_t MonitorTime(uint32_t Tick)
{
    return Tick - StartTick;
}

// ---- named objects -----------------------------------------------------------------------------

TMutex::TMutex(const QString &Name)
{
    try {
        FMutex = std::make_unique<TNamedMutex>(Name);
    } catch (const ENamedObjectError &) {
        throw Exception(QStringLiteral("Error creating mutex"));
    }
}

TMutex::~TMutex() = default;

bool TMutex::Get(int TimeOut)
{
    return FMutex->Get(TimeOut);
}

void TMutex::Release()
{
    FMutex->Release();
}

TEvent::TEvent(const QString &Name) : FName(Name)
{
    try {
        FEvent = std::make_unique<TNamedEvent>(Name);
    } catch (const ENamedObjectError &) {
        throw Exception(QStringLiteral("Error creating event"));
    }
}

TEvent::~TEvent() = default;

void TEvent::Signal()
{
    FEvent->Signal();
}

void TEvent::Reset()
{
    FEvent->Reset();
}

bool TEvent::Wait(int TimeOut)
{
    return FEvent->Wait(TimeOut);
}

TSharedMem::TSharedMem(const QString &Name, int Size) : FSize(Size)
{
    try {
        FMapping = std::make_unique<TNamedMapping>(Name, std::size_t(Size));
    } catch (const ENamedObjectError &E) {
        // An operation whose name begins with mmap is reported without its error text; any other
        // failure carries that text after the operation.
        const QString First = E.Operation().startsWith(QStringLiteral("mmap"))
                                  ? QStringLiteral("MapViewOfFile")
                                  : QStringLiteral("CreateFileMapping ") + E.ErrorText();
        throw Exception(QStringLiteral("Error creating shared memory %1 (%2): %3").arg(Name).arg(E.ErrorCode()).arg(First));
    }
    FBuffer = static_cast<uint8_t *>(FMapping->Memory());
    FCreated = FMapping->Created();
}

TSharedMem::~TSharedMem() = default;

// ---- the directory -----------------------------------------------------------------------------

TClientDirectory::TClientDirectory(int MaxClients)
    : FMaxClients(MaxClients), FMutex(std::make_unique<TMutex>(NamePrefix + QStringLiteral("VUDDirectoryMutex"))),
      FMemory(std::make_unique<TSharedMem>(NamePrefix + QStringLiteral("VUDDirectory"), MaxClients * cEntrySize + cDirectoryHeader))
{
}

TClientDirectory::~TClientDirectory() = default;

// The header holds four integers by byte offset: 0 the monitor's id, 4 the number of clients, 8
// the last sequence number, 12 the mode bits.
int32_t TClientDirectory::Header(int Offset) const
{
    return ReadInt(FMemory->Buffer() + Offset);
}

void TClientDirectory::SetHeader(int Offset, int32_t Value)
{
    WriteInt(FMemory->Buffer() + Offset, Value);
}

// Indexes start at 1, so entry 1 lies right after the header and entry 3 two entry sizes further.
// There is no range check, and AddClient uses that to reach the free place behind the last entry.
uint8_t *TClientDirectory::Entry(int Index) const
{
    return FMemory->Buffer() + cDirectoryHeader + (Index - 1) * cEntrySize;
}

int TClientDirectory::Count() const
{
    // The number lies in memory that other processes write too. Clamping it keeps the loops over
    // the entries inside the mapping.
    return std::clamp<int>(Header(4), 0, FMaxClients);
}

int32_t TClientDirectory::MonitorID() const
{
    return Header(0);
}

void TClientDirectory::SetMonitorID(int32_t Value)
{
    SetHeader(0, Value);
}

int32_t TClientDirectory::MonitorMode() const
{
    return Header(12);
}

void TClientDirectory::SetMonitorMode(int32_t Value)
{
    SetHeader(12, Value);
}

// Reads, adds and writes back in separate steps, so the caller has to hold FMutex, as AddClient
// does.
int TClientDirectory::Sequence()
{
    const int32_t Next = Header(8) + 1;
    SetHeader(8, Next);
    return Next;
}

// Gives the 1-based index of the first match or -1, which is why callers test for more than 0.
int TClientDirectory::IndexOf(int ClientID) const
{
    for (int I = 1; I <= Count(); ++I)
        if (ReadInt(Entry(I)) == ClientID)
            return I;
    return -1;
}

int TClientDirectory::SequenceIndexOf(int SequenceID) const
{
    for (int I = 1; I <= Count(); ++I)
        if (ReadInt(Entry(I) + 4) == SequenceID)
            return I;
    return -1;
}

TClientDirEntry TClientDirectory::GetClientRec(int Index) const
{
    if (Index < 1 || Index > Count())
        throw Exception(QStringLiteral("Invalid client list index"));
    TClientDirEntry E;
    const uint8_t *P = Entry(Index);
    E.ID = ReadInt(P);
    E.SequenceID = ReadInt(P + 4);
    E.ApplicationHandle = uint32_t(ReadInt(P + 8));
    std::memcpy(E.Name, P + 12, cNameSize);
    // The name may fill its field in shared memory without a terminator, so one is forced here
    // before anything reads it as a string.
    E.Name[cNameSize - 1] = '\0';
    return E;
}

TClientDirEntry TClientDirectory::FindClient(int SequenceID) const
{
    const int I = SequenceIndexOf(SequenceID);
    return I > 0 ? GetClientRec(I) : TClientDirEntry{};
}

QString TClientDirectory::GetClientName(int ClientID) const
{
    const int I = IndexOf(ClientID);
    return I > 0 ? FromAnsi(QByteArrayView(GetClientRec(I).Name)) : QString();
}

// AddClient appends and RemoveClient closes gaps, so the last entry is the newest client. An empty
// directory gives 0.
int TClientDirectory::Last() const
{
    return Count() > 0 ? GetClientRec(Count()).ID : 0;
}

// Returns the sequence number of the new entry, or 0 when the mutex can't be had in time. A full
// directory, an id that can't be removed and a handle that is too large raise an exception
// instead.
int TClientDirectory::AddClient(int ClientID, const QString &AName)
{
    if (Count() >= FMaxClients)
        throw Exception(QStringLiteral("Maximum of %1 clients allowed").arg(FMaxClients));
    // An entry with our id was left by an earlier process with the same id.
    if (IndexOf(ClientID) > 0)
        RemoveClient(ClientID);
    // RemoveClient gives up without the mutex and takes out one entry per call, so the id may
    // still be there.
    if (IndexOf(ClientID) > 0)
        throw Exception(QStringLiteral("Duplicate client ID"));
    const uint64_t Handle = uint64_t(GetApplicationHandle());
    // An entry has four bytes for the handle; a larger value is refused rather than cut.
    if (Handle > 0xFFFFFFFFu)
        throw ERangeError(QStringLiteral("Range check error"));
    if (!FMutex->Get(5000))
        return 0;
    const int Index = Count() + 1;
    const int Seq = Sequence();
    uint8_t *P = Entry(Index);
    std::memset(P, 0, cEntrySize);
    WriteInt(P, ClientID);
    WriteInt(P + 4, Seq);
    WriteInt(P + 8, int32_t(uint32_t(Handle)));
    // One byte fewer than the field, so at least one zero from the memset above stays as
    // terminator.
    const QByteArray Name = ToAnsi(AName).left(cNameSize - 1);
    std::memcpy(P + 12, Name.constData(), std::size_t(Name.size()));
    // Raised only once the entry is filled, because readers such as IndexOf take no lock and go by
    // this number.
    SetHeader(4, Index);
    FMutex->Release();
    return Seq;
}

bool TClientDirectory::RemoveClient(int ClientID)
{
    const int K = IndexOf(ClientID);
    if (K < 0 || !FMutex->Get(5000))
        return false;
    const int N = Count();
    if (K <= N) {
        // Moves the later entries down over the removed one. With five clients, removing the
        // second moves entries 3 to 5 to places 2 to 4, and the old fifth place is cleared. For
        // the last entry nothing is moved.
        std::memmove(Entry(K), Entry(K + 1), std::size_t((N - K) * cEntrySize));
        std::memset(Entry(N), 0, cEntrySize);
        SetHeader(4, N - 1);
    }
    FMutex->Release();
    return true;
}

// ---- event records -----------------------------------------------------------------------------

TMonitorEvent::TMonitorEvent(const QString &Name)
    : TEvent(Name), FMemory(std::make_unique<TSharedMem>(QStringLiteral("%1.Data").arg(Name), cEventDataSize))
{
    // Only the process that makes the memory sets the fields; one that joins must not reset a
    // status already in use.
    if (FMemory->Created()) {
        SetField(cStatus, 0);
        SetField(cClientID, 0);
    }
}

TMonitorEvent::~TMonitorEvent() = default;

// Payload positions count from here, behind the header, while the offsets given to Field and
// SetField count from the start of the memory.
uint8_t *TMonitorEvent::Data() const
{
    return FMemory->Buffer() + cEventHeader;
}

int32_t TMonitorEvent::Field(int Offset) const
{
    return ReadInt(FMemory->Buffer() + Offset);
}

void TMonitorEvent::SetField(int Offset, int32_t Value)
{
    WriteInt(FMemory->Buffer() + Offset, Value);
}

void TMonitorEvent::Clear()
{
    std::memset(FMemory->Buffer(), 0, cEventDataSize);
}

// ---- the client --------------------------------------------------------------------------------

TMonitorClient::TMonitorClient(int AID, const QString &AName)
    : FID(AID), FName(AName), FClientEvent(std::make_unique<TMonitorEvent>(NamePrefix + QStringLiteral("VUDClientEvent_") + Hex8(AID))),
      FMonitorEvent(std::make_unique<TMonitorEvent>(NamePrefix + QStringLiteral("VUDMonitorEvent_") + Hex8(AID))),
      FMainEvent(std::make_unique<TEvent>(NamePrefix + QStringLiteral("VUDMonitorEvent"))),
      FClientDirectory(std::make_unique<TClientDirectory>(cMaxClients))
{
    // Drops what an earlier process with the same id may have left in the client's own event.
    FClientEvent->Clear();
}

TMonitorClient::~TMonitorClient()
{
    // The thread uses the events and the directory, so it has to end before they go. One that was
    // never started can't end, so it isn't waited for.
    Terminate();
    if (!Suspended())
        WaitFor();
    FMonitorEvent->SetField(cStatus, 0);
    try {
        // After DeActivate the entry is normally gone and this returns false. The catch keeps a
        // failure from leaving the destructor.
        FClientDirectory->RemoveClient(FID);
    } catch (...) {
    }
    // The names are ours; what the monitor has open stays until it lets go.
    for (const TMonitorEvent *E : {FClientEvent.get(), FMonitorEvent.get()}) {
        // Each event has two names, its own and that of its memory with the suffix from the
        // TMonitorEvent constructor. The directory, its mutex and the main event are shared with
        // other clients, so their names stay.
        TNamedMapping::Unlink(E->Name());
        TNamedMapping::Unlink(E->Name() + QStringLiteral(".Data"));
    }
}

// The order matters: the entry is in the directory and the record is marked free before the main
// event wakes the monitor, which then finds both. If AddClient raises, the thread isn't started.
void TMonitorClient::Activate()
{
    FSequence = FClientDirectory->AddClient(FID, FName);
    FMonitorEvent->SetField(cStatus, 0);
    Start();
    FMainEvent->Signal();
}

// CreateNewEvent comes first because it waits until the monitor has finished the last record. Once
// FDeactivating is set, WaitForMonitor returns false at once and no new record can be opened.
void TMonitorClient::DeActivate()
{
    CreateNewEvent();
    FDeactivating = true;
    FMainEvent->Signal();
    FClientDirectory->RemoveClient(FID);
}

bool TMonitorClient::IsMonitorRunning() const
{
    return FClientDirectory->MonitorID() != 0;
}

bool TMonitorClient::MonitorEnabled() const
{
    return (FClientDirectory->MonitorMode() & 0x100) != 0;
}

// The mode is one word in the shared directory, so the setting holds for all clients. Other bits
// are kept: enabling turns 0x200 into 0x300.
void TMonitorClient::SetMonitorEnabled(bool Value)
{
    const int32_t M = FClientDirectory->MonitorMode();
    FClientDirectory->SetMonitorMode(Value ? M | 0x100 : M & ~0x100);
}

bool TMonitorClient::StatisticsEnabled() const
{
    return (FClientDirectory->MonitorMode() & 0x200) != 0;
}

void TMonitorClient::SetStatisticsEnabled(bool Value)
{
    const int32_t M = FClientDirectory->MonitorMode();
    FClientDirectory->SetMonitorMode(Value ? M | 0x200 : M & ~0x200);
}

int TMonitorClient::ClientCount() const
{
    return FClientDirectory->Count();
}

// Waits for status 0, which means that the monitor has given the record back. The result is false
// when no monitor runs, when the client is being deactivated or when the wait runs out.
bool TMonitorClient::WaitForMonitor()
{
    if (!IsMonitorRunning())
        return false;
    int Polls = 0;
    uint32_t Step = 1, Slept = 0;
    while (!FDeactivating && FMonitorEvent->Field(cStatus) != 0) {
        // The limit is 601 sleeps: ten of 1 ms, then 1, 2, 4 and so on up to 64, then 584 of 128
        // ms, as Step stops doubling once it is 100 or more. That makes about 75 seconds in all.
        if (Polls >= 601)
            return false;
        ++Polls;
        uint32_t Ms = 1;
        if (Polls > 10) {
            Ms = Step;
            if (Step < 100)
                Step *= 2;
        }
        ::Sleep(Ms);
        Slept += Ms;
        // Looks again after each 2000 ms or so of sleep, so a monitor that ended without freeing
        // the record doesn't cost the full wait.
        if (Slept > 2000) {
            if (!IsMonitorRunning())
                return false;
            Slept = 0;
        }
    }
    return !FDeactivating && FMonitorEvent->Field(cStatus) == 0;
}

// Opens a record: status 1 marks it as being written, and the magic number comes first in the
// payload. On false none was opened, and the hook routines drop their report.
bool TMonitorClient::CreateNewEvent()
{
    std::lock_guard Guard(CreateEventSection);
    if (!WaitForMonitor())
        return false;
    FMonitorEvent->SetField(cStatus, 1);
    FMonitorEvent->SetField(cDataIndex, 0);
    FMonitorEvent->SetField(cDataSizeField, 0);
    AddEventInteger(cRecordMagic);
    return true;
}

// The position lies in shared memory as well, so it is limited to the payload before it serves as
// an offset.
int32_t TMonitorClient::DataIndex(TMonitorEvent *E) const
{
    return std::clamp<int32_t>(E->Field(cDataIndex), 0, cDataSize);
}

void TMonitorClient::AddEventInteger(int32_t Value)
{
    const int32_t I = DataIndex(FMonitorEvent.get());
    // An integer that doesn't fit is left out silently and the position stays where it is.
    if (I + 4 > cDataSize)
        return;
    WriteInt(FMonitorEvent->Data() + I, Value);
    FMonitorEvent->SetField(cDataIndex, I + 4);
}

// Writes a four-byte length and then the bytes. A negative length tells the reader that the text
// was cut: 500 bytes with a Limit of 100 are stored as -100 and the first 100 bytes.
void TMonitorClient::WriteBytes(const QByteArray &Bytes, int Limit)
{
    const int32_t I = DataIndex(FMonitorEvent.get());
    // The four bytes are for the length itself. If not even that fits, nothing is written.
    const int Room = cDataSize - I - 4;
    if (Room < 0)
        return;
    int N = int(Bytes.size());
    bool Cut = false;
    if (N > Limit) {
        N = Limit;
        Cut = true;
    }
    if (N > Room) {
        N = Room;
        Cut = true;
    }
    WriteInt(FMonitorEvent->Data() + I, Cut ? -N : N);
    std::memcpy(FMonitorEvent->Data() + I + 4, Bytes.constData(), std::size_t(N));
    FMonitorEvent->SetField(cDataIndex, I + 4 + N);
}

void TMonitorClient::AddEventString(const QString &Value)
{
    WriteBytes(ToAnsi(Value), INT_MAX);
}

void TMonitorClient::AddEventClippedString(const QString &Value)
{
    // In the first half of the record a text may take 32767 bytes, later only 100, so that one
    // long statement or value leaves room for the fields after it.
    WriteBytes(ToAnsi(Value), DataIndex(FMonitorEvent.get()) <= 32767 ? 32767 : 100);
}

// Reads from the client event, which carries requests to this process; the Add methods write to
// the monitor event. With fewer than four bytes left it gives 0.
int32_t TMonitorClient::GetEventInteger()
{
    const int32_t I = DataIndex(FClientEvent.get());
    if (I + 4 > cDataSize)
        return 0;
    FClientEvent->SetField(cDataIndex, I + 4);
    return ReadInt(FClientEvent->Data() + I);
}

QString TMonitorClient::GetEventString()
{
    int32_t N = GetEventInteger();
    const bool Trimmed = N < 0;
    if (Trimmed) {
        FStringTrimmed = true;
        // INT_MIN has no positive counterpart in an int. INT_MAX takes its place and is cut to the
        // bytes left just below.
        N = N == INT_MIN ? INT_MAX : -N;
    }
    const int32_t I = DataIndex(FClientEvent.get());
    N = std::min(N, cDataSize - I);
    QString S = FromAnsi(QByteArrayView(reinterpret_cast<const char *>(FClientEvent->Data() + I), N));
    FClientEvent->SetField(cDataIndex, I + N);
    return Trimmed ? S + QStringLiteral("\r\n...") : S;
}

// Hands the open record to the monitor. The position goes back to 0 so that reading begins at the
// start, and status 2 is set after the other fields. From then on the record must not be written
// until the status is 0 again. Kind 11 carries components, 12 an activity.
void TMonitorClient::SignalMonitor(int Kind)
{
    FMonitorEvent->SetField(cClientID, FID);
    FMonitorEvent->SetField(cEventKind, Kind);
    FMonitorEvent->SetField(cDataIndex, 0);
    FMonitorEvent->SetField(cStatus, 2);
    FMonitorEvent->Signal();
}

bool TMonitorClient::HighWaterMark() const
{
    // At position 64511 exactly 1024 bytes are left and the answer is still false; from 64512 on
    // it is true.
    return 65535 - DataIndex(FMonitorEvent.get()) < 1024;
}

// Spreads a long list of components over several records: closes and sends the nearly full one,
// then waits for the monitor and opens the next. It has to be called between components, never
// inside one, or a component would be split.
void TMonitorClient::CheckMemSize()
{
    if (!HighWaterMark())
        return;
    AddEventString(QString());
    SignalMonitor(11);
    CreateNewEvent();
}

// The list holds pairs, and the number of pairs is written before them: six strings give 3 and
// then the six. An odd number of strings or no list gives 0 and nothing more.
void TMonitorClient::WriteParameters(TStrings *Parameters)
{
    const int Count = Parameters ? Parameters->Count() : 0;
    const int P = Count % 2 == 0 ? Count / 2 : 0;
    AddEventInteger(P);
    for (int I = 0; I < 2 * P; ++I)
        AddEventString(Parameters->Strings(I));
}

void TMonitorClient::WriteObject(TComponentKind Kind, int SessionID, int ID, int ParentID, TObject *Object, TStrings *Parameters)
{
    AddEventString(DisplayName(Object, ParentID));
    AddEventInteger(Kind);
    AddEventInteger(SessionID);
    AddEventInteger(ID);
    AddEventInteger(ParentID);
    // A destroyed component arrives with a negated id and gets no parameter count, so the reader
    // must look at the sign of the id to know what follows.
    if (ID > 0)
        WriteParameters(Parameters);
}

void TMonitorClient::SendComponents()
{
    if (!AllSessions)
        return;
    {
        // Session ids are asked for in a pass of their own, before a record is open. A session
        // that raises is skipped and the others still get their turn.
        TThreadList<TOracleSession>::ListGuard Guard(*AllSessions);
        for (TOracleSession *S : Guard.Items())
            try {
                if (S->Connected())
                    S->GetSessionID();
            } catch (...) {
            }
    }
    if (!CreateNewEvent())
        return;
    {
        TThreadList<TOracleSession>::ListGuard Guard(*AllSessions);
        for (TOracleSession *S : Guard.Items()) {
            CheckMemSize();
            // Signal is false because the record is already open: LinkAddMonObject then only adds
            // to it, where true would open and send one for each component. The session goes
            // before its members, which refer to it by id.
            S->SendToMonitor(true, false);
            {
                TThreadList<TOracleQuery>::ListGuard Queries(S->Queries);
                for (TOracleQuery *Q : Queries.Items()) {
                    CheckMemSize();
                    Q->SendToMonitor(true, false);
                }
            }
            {
                TThreadList<TZpDataSet>::ListGuard DataSets(S->DataSets);
                // The list holds data sets of the general base class; only those of the Oracle
                // class are reported.
                for (TZpDataSet *D : DataSets.Items())
                    if (auto *O = dynamic_cast<TOracleDataSet *>(D)) {
                        CheckMemSize();
                        O->SendToMonitor(true, false);
                    }
            }
            for (TThreadList<IOracleSessionClient> *List :
                 {&S->Packages, &S->Events, &S->LOBLocators, &S->Objects, &S->References, &S->CustomPackages, &S->Scripts}) {
                TThreadList<IOracleSessionClient>::ListGuard Members(*List);
                for (IOracleSessionClient *C : Members.Items()) {
                    CheckMemSize();
                    C->SendToMonitor(true, false);
                }
            }
        }
    }
    AddEventString(QString());
    SignalMonitor(11);
}

// Serves the monitor's requests until the thread is terminated. The short wait lets the loop
// notice Terminate even when no request comes.
void TMonitorClient::Execute()
{
    while (!Terminated()) {
        if (!FClientEvent->WaitFor(100))
            continue;
        try {
            // Status 3 marks the request as being handled. The 0 below is set even after an
            // exception, which the catch keeps from ending the thread.
            FClientEvent->SetField(cStatus, 3);
            const int Kind = FClientEvent->Field(cEventKind);
            if (Kind == 10) {
                FClientEvent->SetField(cDataIndex, 0);
                GetEventInteger();
                GetEventString();
            } else if (Kind == 11) {
                SendComponents();
            }
        } catch (...) {
        }
        FClientEvent->SetField(cStatus, 0);
    }
}

// ---- display names -----------------------------------------------------------------------------

QString DisplayName(TObject *Object, int ParentID)
{
    QString Result;
    if (auto *L = dynamic_cast<TLOBLocator *>(Object))
        Result = L->Name();
    else if (auto *O = dynamic_cast<TOracleObject *>(Object))
        Result = O->Name();
    else if (auto *R = dynamic_cast<TOracleReference *>(Object))
        Result = R->Name();
    else if (auto *C = dynamic_cast<TComponent *>(Object)) {
        Result = C->Name().isEmpty() ? C->ClassNameStr() : C->Name();
        // Without a parent id the owners' names go in front. The outermost owner is left out:
        // Query1 owned by Main, which is owned by App, becomes Main.Query1.
        if (ParentID == 0)
            for (TComponent *Owner = C->Owner(); Owner && Owner->Owner(); Owner = Owner->Owner()) {
                // Compares the exact class name, so an owner of a derived class doesn't end the
                // walk.
                if (QLatin1String(Owner->ClassName()) == QLatin1String("TOracleDataSet"))
                    break;
                Result = (Owner->Name().isEmpty() ? Owner->ClassNameStr() : Owner->Name()) + QStringLiteral(".") + Result;
            }
    }
    // The class name stands in for an empty name; a null Object gives an empty result.
    return Result.isEmpty() && Object ? Object->ClassNameStr() : Result;
}

namespace {

void LinkAddMonObject(TComponentKind Kind, int SessionID, int ID, int ParentID, TObject *Object, TStrings *Parameters,
                      bool Signal)
{
    TMonitorClient *C = VUDClient;
    if (!C || !Object)
        return;
    // A signalled report needs a record of its own and is dropped if none can be opened. Otherwise
    // the caller, such as SendComponents, has opened one and will send it.
    if (Signal && !C->CreateNewEvent())
        return;
    C->WriteObject(Kind, SessionID, ID, ParentID, Object, Parameters);
    if (Signal) {
        C->AddEventString(QString());
        C->SignalMonitor(11);
    }
}

// The order of the Add calls is the record format. Values are written without names or types, so
// the reader has to take them in just this order.
void LinkAddMonActivity(TComponentKind Kind, int SessionID, int ID, int ParentID, TObject *Object, TActivityFlag Flag,
                        int Info, const QString &Description, const QString &SQL, const QString &ResultMessage,
                        TVariables *Variables, TStrings *Parameters, uint32_t StartTime)
{
    TMonitorClient *C = VUDClient;
    if (!C || !C->CreateNewEvent())
        return;
    const uint32_t Now = GetTickCount();
    C->WriteObject(Kind, SessionID, ID, ParentID, Object, nullptr);
    C->AddEventInteger(Flag);
    C->AddEventInteger(Info);
    C->AddEventInteger(int32_t(MonitorTime(StartTime ? StartTime : Now)));
    // A measured end lasts at least 1, so that 0 can mean not measured: ticks 5000 to 5120 give
    // 120, and 5000 to 5000 give 1.
    C->AddEventInteger(Flag == afEnd && StartTime ? int32_t(std::max<uint32_t>(1, Now - StartTime)) : 0);
    C->AddEventString(Description);
    C->AddEventClippedString(SQL);
    C->AddEventString(ResultMessage);
    // The number goes before the variables, so they are counted first. Both loops must skip the
    // same ones, those with buftype 1, or the reader would lose its place.
    int V = 0;
    for (int I = 0; Variables && I < Variables->Count(); ++I)
        V += Variables->Data(I)->buftype != 1 ? 1 : 0;
    C->AddEventInteger(V);
    auto *Query = Variables ? dynamic_cast<IOracleVariableQuery *>(Variables->Owner()) : nullptr;
    for (int I = 0; Variables && I < Variables->Count(); ++I) {
        const TVariableData *D = Variables->Data(I);
        if (D->buftype == 1)
            continue;
        C->AddEventString(D->name);
        C->AddEventClippedString(D->DisplayString(Query));
    }
    C->WriteParameters(Parameters);
    C->AddEventString(QString());
    C->SignalMonitor(12);
    // A measured step must not overlap the monitor's work on this record.
    if (Flag != afSingle && C->StatisticsEnabled())
        C->WaitForMonitor();
}

} // namespace

} // namespace OracleMonitorLink

using OracleMonitorLink::TMonitorClient;
using OracleMonitorLink::VUDClient;

void InitializeMonitor()
{
    // Set before the hooks, since the times in activity records count from this tick.
    OracleMonitorLink::StartTick = GetTickCount();
    const int ID = int(getpid());
    const QString Name = Application ? Application->Title() : QString();
    auto Client = std::make_unique<TMonitorClient>(ID, Name);
    // If this raises, the unique_ptr frees the client, VUDClient stays null and no hook is set.
    Client->Activate();
    VUDClient = Client.release();
    InternalAddMonObject = OracleMonitorLink::LinkAddMonObject;
    InternalAddMonActivity = OracleMonitorLink::LinkAddMonActivity;
    InternalMonitorPresent = [] { return VUDClient && VUDClient->IsMonitorRunning(); };
    // Presence asks only for a running monitor; listening needs the enabled bit of the shared mode
    // as well.
    InternalMonitorListening = [] { return VUDClient && VUDClient->IsMonitorRunning() && VUDClient->MonitorEnabled(); };
    InternalMonitorFinalize = MonitorFinalize;
    InternalSendMonitorComponents = SendMonitorComponents;
}

void MonitorFinalize()
{
    // The hooks go first, so that components stop reporting before the client is taken down. A
    // second call finds VUDClient null and does nothing more.
    InternalAddMonObject = nullptr;
    InternalAddMonActivity = nullptr;
    InternalMonitorPresent = nullptr;
    InternalMonitorListening = nullptr;
    InternalMonitorFinalize = nullptr;
    InternalSendMonitorComponents = nullptr;
    if (TMonitorClient *C = VUDClient) {
        VUDClient = nullptr;
        try {
            // A failure here must not keep the client from being deleted; its destructor tries the
            // removal from the directory again.
            C->DeActivate();
        } catch (...) {
        }
        delete C;
    }
}

// Runs in the thread of the caller, such as EnableMonitor, whereas a request from the monitor runs
// SendComponents in the client's own thread.
void SendMonitorComponents()
{
    if (VUDClient)
        VUDClient->SendComponents();
}
