#pragma once
// TOracleObject: one instance of an Oracle object type in the client's object cache, with its
// type description, the layout of its attributes and null indicators, attribute values by name
// and the companion objects of embedded object attributes. TObjectAttribute describes one
// attribute as the describe interface reports it; TDOByName finds a type descriptor by name.
#include "package/oracle/OracleSession.h"
#include "platform/Component.h"
#include "platform/Variants.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TOracleObject;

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

class TOracleObject : public TObject, public THandledObject, public IOracleSessionClient
{
    ZP_CLASSNAME(TOracleObject)
public:
    // A new object of the type; ATable empty: a transient object.
    TOracleObject(TOracleSession *ASession, const QString &ATypeName, const QString &ATable = QString());
    // An object without an instance yet, for SetInstance.
    static std::unique_ptr<TOracleObject> CreateUnbound(TOracleSession *ASession, int AParentMonID, const QString &AName);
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

    QString TypeName() const { return FTypeName; }
    int NullStructSize() const { return FNullStructSize; }
    void *Instance() const { return FInstance; }
    int MonID();
    int ParentMonID() const { return FParentMonID; }
    QString Name() const { return FName; }

    // The object whose attribute changed: its null indicators become 0 along the dotted path.
    void AttrModified(const QString &Name);
    TOracleObject *BaseObject();
    bool IsPersistent() const;
    void SessionDestroyed() override;

private:
    TOracleObject() = default;
    void Bind(TOracleSession *ASession, int AParentMonID, const QString &AName);
    void Release();
    void CheckSession() const;
    void OCICall(sword Status);
    void Describe();
    void DescribeType(const QString &Prefix, void *Ref, int &Value, int &Null);
    void SetAttrInfo(TObjectAttribute &A, void *Param, bool Element);
    TObjectAttribute *FindAttr(const QString &Name, bool Raise);
    void CheckPersistent(const QString &Action) const;
    void CheckCollection(int Code, const QString &Action);
    void NewElement(int Index);
    void ClearLists();
    void *Env() const;
    void *Svc() const;

    friend class TObjectAttribute;
    friend class TOracleReference;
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
    std::map<QString, std::unique_ptr<TOracleObject>> ObjList; // companions by upper-case name
    int FMonID = 0;
    int FParentMonID = 0;
    QString FName;
};

// The pinned type descriptor of a type name and a new REF to it; the status of the first failing
// step (0 on success).
sword TDOByName(TOracleSession *Session, void *ErrorHandle, const QString &TypeName, void *&TDO, void *&RefTDO);
