#pragma once
// TLOBLocator: a stream over one LOB of a session (a CLOB, an NCLOB or a BLOB). Every generic
// stream operation works on the LOB; each access is one client call on the session. A query
// makes one for every LOB column (its locator is then the column's slot of the current row), and
// a LOB variable binds one.
#include "package/oracle/OracleSession.h"
#include "package/oracle/OracleValueSlots.h"
#include "platform/Streams.h"

#include <QString>

#include <cstdint>
#include <memory>

class TOracleObject;

class TLOBLocator : public TStream, public THandledObject, public IOracleSlotValue, public IOracleSessionClient
{
    ZP_CLASSNAME(TLOBLocator)
public:
    // ALOBType: 112 CLOB, -112 NCLOB, 113 BLOB; a locator for a persistent LOB.
    TLOBLocator(TOracleSession *ASession, int ALOBType);
    // A new temporary LOB that lives as long as the session (or until this locator goes).
    static std::unique_ptr<TLOBLocator> CreateTemporary(TOracleSession *ASession, int ALOBType, bool Cache);
    ~TLOBLocator() override;

    // Stream operations: positions and sizes in bytes; in UTF-16 mode two bytes per character.
    qint64 Read(void *Buffer, qint64 Count) override;
    qint64 Write(const void *Buffer, qint64 Count) override;
    qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
    qint64 GetSize() override;
    void SetSize(qint64 NewSize) override;

    bool IsNull();
    void Clear();
    void SetEmpty();
    void Assign(TLOBLocator *Source);
    void Copy(TLOBLocator *Source, int Length);
    void Append(TLOBLocator *Source);
    int Erase(int Length);
    // The LOB ends at the current position.
    void Trim();
    bool FileExists();
    void FlushBuffer();
    void LoadFromFile(const QString &FileName);
    void SaveToFile(const QString &FileName);
    void SendToMonitor(bool Creation, bool Signal);

    // File locators only: every LOB locator raises "<name> not allowed for CLOB".
    QString Filename();
    void SetFilename(const QString &Value);
    QString Directory();
    void SetDirectory(const QString &Value);

    bool Buffering() const { return FBuffering; }
    void SetBuffering(bool Value);
    int MonID();
    int ParentMonID() const { return FParentMonID; }
    void SetParentMonID(int Value) { FParentMonID = Value; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    int LOBType() const { return FLOBType; }
    QString Name() const { return FName; }
    void SetName(const QString &Value) { FName = Value; }
    QString AsString();
    void SetAsString(const QString &Value);
    QString AsWideString();
    void SetAsWideString(const QString &Value);
    bool Temporary();
    bool NCLOB() const { return FCharSetForm == 2; }
    void SetNCLOB(bool Value);
    int CharSetForm() const { return FCharSetForm; }
    void SetCharSetForm(int Value) { FCharSetForm = uint8_t(Value); }
    int CharSetID() const { return FCharSetID; }
    void SetCharSetID(int Value) { FCharSetID = uint16_t(Value); }
    bool IsUTF16() const;

    // What the query sets directly: the slot of the locator in use and its null indicator.
    void **PLOB = nullptr;
    int16_t *NullStruct = nullptr;
    // For an object's attribute or element: the object whose instance holds the locator, which
    // is told of changes (and owns the slot's locator), and the attribute's name.
    TOracleObject *Owner = nullptr;
    QString OwnerAttrName;

    void CheckNilLOB();
    bool IsInit();
    qint64 GetLength();
    void LOBModified();
    void *Locator() const { return PLOB ? *PLOB : nullptr; }

    // IOracleSlotValue: a query's column or variable.
    void FollowSlot(TFieldData &Column, int Row) override;
    void Rewind() override;
    Variant WholeValue() override;
    QString AsText() override;
    void *BindAddress(int16_t &Indicator) override;
    sword AfterBind(void *BindHandle, void *ErrorHandle) override;
    void AfterExecute(int16_t &Indicator) override;
    // IOracleSessionClient: the session goes; the locator's handles went with it.
    void SessionDestroyed() override;

private:
    void CheckSession() const;
    ub4 OCIOffset() const;
    void OCICall(sword Status);
    void InternalFlushBuffer();
    void CheckType(int DType, const QString &Operation) const;
    QString GetString(qint64 ASize);
    QString GetWideString(qint64 ASize);
    void SendStartActivity(const QString &Description);
    void SendEndActivity(const QString &Description, const QString &ResultMessage);
    template <typename TBody>
    auto Monitored(const QString &Description, TBody &&Body) -> decltype(Body());
    void *Svc() const;
    void *Env() const;
    IOracleSession *SessionOf() const;

    void *FLOB = nullptr;
    TOracleSession *FSession = nullptr;
    void *errhp = nullptr;
    qint64 FPosition = 0;
    int LOBDType = OCI_DTYPE_LOB;
    bool FBuffering = false;
    bool Modified = false;
    int FMonID = 0;
    bool SentToMonitor = false;
    int FParentMonID = 0;
    int FTag = 0;
    int FLOBType = 0;
    QString FName;
    uint8_t FCharSetForm = 1;
    uint16_t FCharSetID = 0;
    uint32_t MonActivityStartTime = 0;
};

// Registers the value classes behind LOB columns and variables with the query (once).
void RegisterOracleValueClasses();
