#pragma once
// TOracleObject: one instance of an Oracle object type in the client's object cache, with its
// type description, the layout of its attributes and null indicators, attribute values by name
// and the companion objects of embedded object attributes. TObjectAttribute describes one
// attribute as the describe interface reports it; TDOByName finds a type descriptor by name.
#include "package/oracle/OracleSeams.h"
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleSession.h"
#include "package/oracle/OracleValueSlots.h"
#include "platform/Component.h"
#include "platform/Variants.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TLOBLocator;
class TOracleObject;
class TOracleQuery;
class TOracleReference;
class TOracleTimestamp;
class TXMLType;

// One declared argument (or the result) of a method of an object type.
class TMethodParameter
{
public:
    QString Name() const { return FName; }
    int DataType() const { return FDataType; }
    TParameterMode Mode() const { return FMode; }
    QString TypeName() const { return FTypeName; }
    int Scale() const { return FScale; }
    int Precision() const { return FPrecision; }
    bool IsCollection() const { return FIsCollection; }
    // The declared type as PL/SQL writes it: "NUMBER(10,2)", "VARCHAR2", "REF T".
    QString TypeString() const;
    // Objects, REFs and LOBs are passed as objects, not as values.
    bool IsComplex() const;

private:
    friend class TObjectMethod;
    QString FName;
    int FDataType = 0;
    int FDBDataType = 0;
    TParameterMode FMode = pmIn;
    QString FTypeName;
    int8_t FScale = 0;
    uint8_t FPrecision = 0;
    bool FIsCollection = false;
};

// One method of an object type: its arguments without SELF and its result (none for a procedure).
class TObjectMethod
{
public:
    QString Name() const { return FName; }
    bool IsStatic() const { return FIsStatic; }
    int ParameterCount() const { return int(ParameterList.size()); }
    TMethodParameter *ResultParameter() const { return FResultParameter.get(); }
    TMethodParameter *GetParameter(int Index) const;
    TMethodParameter *ParameterByName(const QString &Name) const;
    void SetMethodInfo(void *Param, TOracleObject *AOwner);

private:
    TOracleObject *Owner = nullptr;
    QString FName;
    std::vector<std::unique_ptr<TMethodParameter>> ParameterList;
    std::unique_ptr<TMethodParameter> FResultParameter;
    bool FIsStatic = true;
};

class TObjectAttribute
{
public:
    QString Name() const { return FName; }
    int DataType() const { return FDataType; }
    QString TypeName() const { return FTypeName; }
    int Size() const { return FSize; }
    int Scale() const { return FScale; }
    int Precision() const { return FPrecision; }
    bool IsCollection() const { return FIsCollection; }
    int CharSetForm() const { return FCharSetForm; }
    int CharSetID() const { return FCharSetID; }
    bool IsUTF8() const;
    bool IsUTF16() const;
    bool IsNull() const;
    Variant Value() const;
    QString AsString() const;
    QString AsWideString() const;

    // The value slot in the owner's instance and the indicator in its null structure.
    void *ValuePtr() const;
    int16_t *NullPtr() const;

private:
    friend class TOracleObject;
    QString FName;
    int FDataType = 0;
    QString FTypeName;
    uint16_t FSize = 0;
    int8_t FScale = 0;
    uint8_t FPrecision = 0;
    bool FIsCollection = false;
    uint16_t TypeCode = 0;
    void *RefTDO = nullptr;
    uint16_t ObjectType = 0;
    TOracleObject *Owner = nullptr;
    int ValueOffset = 0;
    int NullOffset = 0;
    bool FIsTimestamp = false;
    bool NotFinal = false;
    uint16_t FCharSetID = 0;
    uint8_t FCharSetForm = 0;
};

class TOracleObject : public TObject,
                      public THandledObject,
                      public IOracleSessionClient,
                      public IOracleSlotValue,
                      public IOracleAttrOwner
{
    ZP_CLASSNAME(TOracleObject)
public:
    // A new object of the type; ATable empty: a transient object.
    TOracleObject(TOracleSession *ASession, const QString &ATypeName, const QString &ATable = QString());
    // An object without an instance yet, for SetInstance.
    static std::unique_ptr<TOracleObject> CreateUnbound(TOracleSession *ASession, int AParentMonID, const QString &AName);
    // The value of a query's object column: it follows the instance of the current row, which the
    // query's buffers own.
    static std::unique_ptr<TOracleObject> CreateForColumn(TOracleSession *ASession, int AParentMonID, const QString &AName);
    ~TOracleObject() override;

    void SetInstance(void *AInstance, int16_t *ANullStruct, void *ARefTDO, const QString &ATypeName);

    bool AttrIsNull(const QString &Name);
    void ClearAttr(const QString &Name);
    TObjectAttribute *AttrByName(const QString &Name);
    TObjectAttribute *GetAttrDef(int Index);
    int AttrCount();
    bool IsNull();
    void Clear();
    bool Modified();
    void SetModified(bool Value);

    void Flush();
    void Refresh();
    void Lock();
    void Delete();
    bool Exists();
    bool IsLocked();

    Variant GetAttr(const QString &Name);
    void SetAttr(const QString &Name, const Variant &Value);
    TOracleObject *ObjAttr(const QString &Name);
    TLOBLocator *LOBAttr(const QString &Name);
    TOracleReference *RefAttr(const QString &Name);
    TOracleTimestamp *TimestampAttr(const QString &Name);
    TXMLType *XMLAttr(const QString &Name);
    // This object's values := copies of Source's (a collection gets its elements).
    void Assign(TOracleObject *Source);
    // The object's own REF (a persistent object's), made once and owned by the object.
    TOracleReference *Reference();
    Variant InternalGetAttr(const TObjectAttribute &Attr, void *Value, int16_t *Null);
    void InternalSetAttr(const TObjectAttribute &Attr, void *Value, int16_t *Null, const Variant &V);

    // Collections (a VARRAY or a nested table): elements by 0-based index.
    bool IsCollection();
    bool IsTable();
    bool IsArray();
    bool IsElement() const;
    int ElementCount();
    int MaxElements();
    bool ElementExists(int Index);
    void TrimElements(int Count);
    void DeleteElement(int Index);
    void AddElement();
    Variant GetElement(int Index);
    void SetElement(int Index, const Variant &Value);
    // Object, REF and LOB elements through one companion each, re-pointed at every call: what one
    // call gives is valid until the next call for another index. Nil for a missing element.
    TOracleObject *GetObjElement(int Index);
    TOracleReference *GetRefElement(int Index);
    TLOBLocator *GetLOBElement(int Index);
    void SetObjElement(int Index, TOracleObject *Value);
    void SetRefElement(int Index, TOracleReference *Value);
    void SetLOBElement(int Index, TLOBLocator *Value);

    // Methods: a PL/SQL block on the object's own query calls them; member methods get the
    // object in and out.
    Variant CallMethod(const QString &Name, const Variant &Parameters);
    void CallComplexMethod(const QString &Name, const Variant &Parameters, THandledObject *Result);
    Variant GetParameter(const Variant &IndexOrName);
    int MethodCount();
    TObjectMethod *GetMethod(int Index);
    TObjectMethod *MethodByName(const QString &Name, int Overload = 0);

    // IOracleSlotValue: the object as a query's variable.
    void FollowSlot(TFieldData &Column, int Row) override;
    Variant WholeValue() override;
    QString AsText() override;
    void *BindAddress(int16_t &Indicator) override;
    sword AfterBind(void *BindHandle, void *ErrorHandle) override;
    void AfterExecute(int16_t &Indicator) override;

    QString TypeName() const { return FTypeName; }
    int NullStructSize() const { return FNullStructSize; }
    void *Instance() const { return FInstance; }
    int MonID();
    int ParentMonID() const { return FParentMonID; }
    QString Name() const { return FName; }

    // The object whose attribute changed: its null indicators become 0 along the dotted path.
    void AttrModified(const QString &Name) override;
    TOracleObject *BaseObject();
    bool IsPersistent() const;
    void SessionDestroyed() override;
    void SendToMonitor(bool Creation, bool Signal) override;

private:
    TOracleObject(); // out of line: the members' types are complete there
    void Bind(TOracleSession *ASession, int AParentMonID, const QString &AName);
    void Create(const QString &ATypeName, const QString &ATable);
    void Release();
    void CheckSession() const;
    void OCICall(sword Status);
    void Describe();
    void DescribeType(const QString &Prefix, void *Ref, int &Value, int &Null);
    void SetAttrInfo(TObjectAttribute &A, void *Param, bool Element);
    TObjectAttribute *FindAttr(const QString &Name, bool Raise);
    void CheckPersistent(const QString &Action) const;
    void CheckCollection(int Code, const QString &Action);
    void DescribeMethods();
    TObjectMethod *FindMeth(const QString &Name);
    TOracleQuery *CreateQuery();
    Variant InternalCallMethod(TObjectMethod &Method, const Variant &Parameters, THandledObject *Result);
    void NewElement(int Index);
    // The element at Index (its value and indicator), after the element-type check; false when missing.
    bool ElementAt(int Index, int Kind, const QString &Action, const QString &Text, void *&Elem, int16_t *&Ind);
    void PutElement(int Index, void *Elem, void *Ind);
    void ClearLists();
    // A transient object's LOB attribute holds a temporary LOB of its own in its slot.
    void MakeSlotTemporary(const TObjectAttribute &Attr, void *Value);
    std::unique_ptr<TLOBLocator> SlotLocator(const TObjectAttribute &Attr, void *Value, int16_t *Null, const QString &AName);
    void SendStartActivity(const QString &Description);
    void SendEndActivity(const QString &ResultMessage);
    template <typename TBody>
    auto Monitored(const QString &Description, TBody &&Body) -> decltype(Body());
    void *Env() const;
    void *Svc() const;

    friend class TObjectAttribute;
    friend class TObjectMethod;
    friend class TOracleReference;
    friend class TXMLType;
    TOracleSession *FSession = nullptr;
    void *errhp = nullptr;
    void *dschp = nullptr;
    void *FInstance = nullptr;
    int16_t *FNullStruct = nullptr;
    int FNullStructSize = 0;
    void *RefTDO = nullptr;
    void *TDO = nullptr;
    QString FTypeName;
    bool InstanceOwner = true;
    bool Pinned = false;
    void *Table = nullptr;
    TOracleObject *Owner = nullptr;
    QString OwnerAttrName;
    std::vector<std::unique_ptr<TObjectAttribute>> AttrList;
    bool Described = false;
    bool FModified = false;
    uint16_t ObjectType = 0;
    uint16_t CollType = 0;
    std::unique_ptr<TObjectAttribute> ElemAttr;
    std::vector<std::unique_ptr<TObjectMethod>> MethodList;
    bool MethodsDescribed = false;
    std::unique_ptr<TOracleQuery> Query;
    TObjectMethod *LastMethod = nullptr;
    std::map<QString, std::unique_ptr<TOracleObject>> ObjList; // companions by upper-case name
    std::map<QString, std::unique_ptr<TLOBLocator>> LOBList;
    std::map<QString, std::unique_ptr<TOracleReference>> RefList;
    std::map<QString, std::unique_ptr<TOracleTimestamp>> TimestampList;
    std::unique_ptr<TOracleObject> ElemObj;
    std::unique_ptr<TOracleReference> ElemRef;
    std::unique_ptr<TLOBLocator> ElemLOB;
    std::unique_ptr<TOracleReference> FReference;
    int FMonID = 0;
    int FParentMonID = 0;
    QString FName;
    TMonitorPresence FMonitor;
};

// The pinned type descriptor of a type name and a new REF to it; the status of the first failing
// step (0 on success).
sword TDOByName(TOracleSession *Session, void *ErrorHandle, const QString &TypeName, void *&TDO, void *&RefTDO);
