#pragma once
// TOracleReference: an Oracle REF to an object of a given type, kept in the object cache; it
// pins the referenced object into a TOracleObject of its own.
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleSession.h"
#include "package/oracle/OracleValueSlots.h"
#include "platform/Component.h"

#include <QString>

#include <cstdint>
#include <memory>

class TOracleObject;

enum TPinOption { poAny, poLatest, poRecent };
enum TPinLockOption { plNone, plExclusive };

class TOracleReference : public TObject, public THandledObject, public IOracleSessionClient, public IOracleSlotValue
{
    ZP_CLASSNAME(TOracleReference)
public:
    TOracleReference(TOracleSession *ASession, const QString &ATypeName);
    // ARefTDO: a REF to the type descriptor, or null to find the type by name.
    static std::unique_ptr<TOracleReference> CreateWithTDO(TOracleSession *ASession, void *ARefTDO, const QString &ATypeName,
                                                           int AParentMonID, const QString &AName);
    ~TOracleReference() override;

    // Nil for a null REF; else a new object that the caller owns.
    std::unique_ptr<TOracleObject> Pin(int PinOption, int LockOption);
    bool IsNull();
    void Clear();
    void Assign(TOracleReference *Source);
    QString Hex();
    void SetHex(const QString &Value);
    int MonID();
    int ParentMonID() const { return FParentMonID; }
    QString Name() const { return FName; }
    QString TypeName() const { return FTypeName; }

    // The REF in use (its own, or an attribute's or element's slot) and its null indicator.
    void **PRef = nullptr;
    int16_t *NullStruct = nullptr;
    // For an object's attribute or element: the object told of changes, and the attribute's name.
    TOracleObject *Owner = nullptr;
    QString OwnerAttrName;

    void SessionDestroyed() override;
    void SendToMonitor(bool Creation, bool Signal) override;

    // IOracleSlotValue: a query's REF column (the row's REF) or variable.
    void FollowSlot(TFieldData &Column, int Row) override;
    Variant WholeValue() override;
    QString AsText() override;
    void *BindAddress(int16_t &Indicator) override;
    sword AfterBind(void *BindHandle, void *ErrorHandle) override;
    void AfterExecute(int16_t &Indicator) override;

private:
    TOracleReference() = default;
    void Init(TOracleSession *ASession, void *ARefTDO, const QString &ATypeName, int AParentMonID, const QString &AName);
    void Release();
    void AnnounceRemoval();
    void CheckSession() const;
    void OCICall(sword Status);
    bool RefIsNull();
    void RefModified();
    void *Env() const;
    void SendStartActivity(const QString &Description);
    void SendEndActivity(const QString &ResultMessage);
    template <typename TBody>
    auto Monitored(const QString &Description, TBody &&Body) -> decltype(Body());

    void *FRef = nullptr;
    void *TDO = nullptr;
    void *RefTDO = nullptr;
    QString FTypeName;
    void *errhp = nullptr;
    TOracleSession *FSession = nullptr;
    int FMonID = 0;
    int FParentMonID = 0;
    QString FName;
    TMonitorPresence FMonitor;
};
