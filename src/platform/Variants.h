#pragma once
// Variant values with the platform's type codes and conversion rules: Unassigned (varEmpty)
// and Null (varNull) are different values; conversions to text and numbers follow the format
// settings; one-dimensional variant arrays, byte arrays above all.
#include "platform/Exceptions.h"
#include "platform/SqlTimSt.h"
#include "platform/SysUtils.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <memory>

using TVarType = uint16_t;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varUInt32 = 0x0013;
inline constexpr TVarType varLongWord = varUInt32;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varString = 0x0100;  // 8-bit string (QByteArray)
inline constexpr TVarType varUString = 0x0102; // UTF-16 string (QString)
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;
inline constexpr TVarType varByRef = 0x4000;
// The codes that VarSQLTimeStamp() and VarSQLTimeStampOffset() return.
inline constexpr TVarType varSQLTimeStampCode = 0x010F;
inline constexpr TVarType varSQLTimeStampOffsetCode = 0x0110;
// A live object named by a checked handle (THandledObject), never by its address.
inline constexpr TVarType varObjectHandle = 0x0111;

// Index outside a variant array's bounds, or a wrong dimension.
ZP_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError);
// An operation that the operands' types do not allow (comparing a date with an array, say).
ZP_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError);
// A value too large for the target type.
ZP_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);
// A type code that the operation does not know.
ZP_DECLARE_EXCEPTION(EVariantBadVarTypeError, EVariantError);

struct TVarArrayData;

// An object that a Variant can name (Variant::FromObject): the Variant carries a handle that is
// given out on first use and dropped when the object dies, so a Variant that outlives its object
// resolves to nothing instead of to freed memory, and an integer cannot pose as an object.
class THandledObject
{
public:
    THandledObject() = default;
    THandledObject(const THandledObject &) = delete;
    THandledObject &operator=(const THandledObject &) = delete;
    virtual ~THandledObject();
    // The object's handle (never 0), given out on first use.
    uint64_t ObjectHandle() const;

private:
    mutable uint64_t FHandle = 0;
};

// The live object of a handle; null for 0 and for the handle of an object that died.
THandledObject *ResolveObjectHandle(uint64_t Handle);

class Variant
{
public:
    Variant() {} // Unassigned
    Variant(bool v) : FType(varBoolean) { FBool = v; }
    Variant(signed char v) : FType(varShortInt) { FInt = v; }
    Variant(unsigned char v) : FType(varByte) { FInt = v; }
    Variant(short v) : FType(varSmallint) { FInt = v; }
    Variant(unsigned short v) : FType(varWord) { FInt = v; }
    Variant(int v) : FType(varInteger) { FInt = v; }
    Variant(unsigned v) : FType(varUInt32) { FInt = v; }
    Variant(long v) : FType(varInt64) { FInt = v; }
    Variant(unsigned long v) : FType(varUInt64) { FUInt = v; }
    Variant(long long v) : FType(varInt64) { FInt = v; }
    Variant(unsigned long long v) : FType(varUInt64) { FUInt = v; }
    Variant(float v) : FType(varSingle) { FSingle = v; }
    Variant(double v) : FType(varDouble) { FDouble = v; }
    Variant(Currency v) : FType(varCurrency) { FInt = v.Value; }
    Variant(const QString &v) : FType(varUString), FStr(v) {}
    Variant(const char *v) : FType(varUString), FStr(QString::fromUtf8(v)) {}
    Variant(const QByteArray &v) : FType(varString), FBytes(v) {}
    Variant(const TSQLTimeStamp &v) : FType(varSQLTimeStampCode) { FTs = v; }
    Variant(const TSQLTimeStampOffset &v) : FType(varSQLTimeStampOffsetCode) { FTso = v; }
    Variant(char) = delete;           // a character is neither a number nor a string here
    Variant(std::nullptr_t) = delete; // use Null() or Unassigned()

    static Variant MakeNull();
    static Variant FromDateTime(TDateTime value);       // varDate
    static Variant FromOleStr(const QString &value);    // varOleStr
    static Variant FromBytes(QByteArrayView bytes);     // varArray | varByte, bounds 0 .. n - 1
    // varObjectHandle naming the object; a null object gives the nil reference.
    static Variant FromObject(const THandledObject *object);
    // Qt values: invalid → Unassigned, null std::nullptr_t → Null, numbers, strings, byte
    // arrays (8-bit strings), QDateTime/QDate/QTime (local) → varDate, lists → arrays.
    static Variant FromQVariant(const QVariant &value);
    QVariant ToQVariant() const; // Unassigned → invalid, Null → std::nullptr_t QVariant

    TVarType VarType() const { return FType; }
    bool IsEmpty() const { return FType == varEmpty; }
    bool IsNull() const { return FType == varNull; }
    bool IsArray() const { return (FType & varArray) != 0; }
    bool IsObjectHandle() const { return FType == varObjectHandle; }
    // The object a varObjectHandle names: true with the object, or with null for the nil
    // reference; false for any other value and for an object that died.
    bool TryGetObject(THandledObject *&object) const;
    // The handle a varObjectHandle carries (0 for the nil reference and for other values).
    uint64_t ObjectHandleValue() const { return FType == varObjectHandle ? FUInt : 0; }

    // Conversions with the platform's rules. Null raises EVariantTypeCastError
    // "Could not convert variant of type (Null) into type (...)"; Unassigned gives 0, false,
    // "" or date 0. Strings parse with FormatSettings. Out-of-range numbers raise
    // EVariantOverflowError.
    bool AsBoolean() const;
    int32_t AsInteger() const;
    uint32_t AsCardinal() const;
    int64_t AsInt64() const;
    uint64_t AsUInt64() const;
    float AsSingle() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    QString AsString() const;
    QByteArray AsAnsiString() const; // strings through the ANSI code page; 8-bit strings as held
    // A byte array's bytes; a string's bytes (8-bit as held, UTF-16 little-endian otherwise).
    QByteArray AsBytes() const;

    // Direct access to the payload of the matching type (undefined for other types).
    const QString &StringRef() const { return FStr; }
    const QByteArray &AnsiStringRef() const { return FBytes; }
    const TSQLTimeStamp &SQLTimeStampRef() const { return FTs; }
    const TSQLTimeStampOffset &SQLTimeStampOffsetRef() const { return FTso; }

    // Arrays (one dimension). Elements convert to the array's element type when stored.
    int ArrayLowBound() const;
    int ArrayHighBound() const;
    Variant GetElement(int index) const;
    void PutElement(int index, const Variant &value);

private:
    friend struct TVarArrayData;
    friend Variant VarArrayCreate(std::initializer_list<int>, TVarType);
    friend void VarArrayRedim(Variant &, int);
    friend void *VarArrayLock(Variant &);

    TVarArrayData &MutableArray();
    int64_t Int64Of(const QString &target) const;

    TVarType FType = varEmpty;
    union {
        int64_t FInt = 0;
        uint64_t FUInt;
        double FDouble;
        float FSingle;
        bool FBool;
        TSQLTimeStamp FTs;
        TSQLTimeStampOffset FTso;
    };
    QString FStr;
    QByteArray FBytes;
    std::shared_ptr<TVarArrayData> FArray; // shared until written (copy on write)
};

Variant Null();
Variant Unassigned();

inline TVarType VarType(const Variant &v) { return v.VarType(); }
inline bool VarIsNull(const Variant &v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant &v) { return v.IsEmpty(); }
bool VarIsClear(const Variant &v); // Unassigned (nothing else can be clear here)
inline bool VarIsArray(const Variant &v) { return v.IsArray(); }
bool VarIsType(const Variant &v, TVarType type);
bool VarIsStr(const Variant &v);     // varOleStr, varString, varUString
bool VarIsOrdinal(const Variant &v); // integers of any size and booleans
bool VarIsFloat(const Variant &v);   // varSingle, varDouble, varCurrency, varDate
bool VarIsNumeric(const Variant &v); // ordinal or float
// "Empty", "Null", "Integer", "UnicodeString", "String", "Array Byte", ...
QString VarTypeAsText(TVarType type);

QString VarToStr(const Variant &v); // Null → ""
QString VarToStrDef(const Variant &v, const QString &def); // Null → def
QString VarToWideStr(const Variant &v);
TDateTime VarToDateTime(const Variant &v);
inline Variant VarFromDateTime(TDateTime value) { return Variant::FromDateTime(value); }
QByteArray VarToBytes(const Variant &v);
// The value converted to the type (varVariant: unchanged). Unassigned gives the type's zero
// value ("" for strings); Null stays Null only for varNull and raises EVariantTypeCastError for
// every other type, as does any value that cannot be converted; a value out of the type's range
// raises EVariantOverflowError.
Variant VarAsType(const Variant &v, TVarType type);

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
// Numbers compare by value, strings ordinally (a string against a number is read as a number),
// booleans as -1/0, dates as numbers. Null equals Null and is less than every other value;
// Unassigned is the zero of the other operand's type. Arrays and incompatible types give
// vrNotEqual.
TVariantRelationship VarCompareValue(const Variant &a, const Variant &b);
bool VarSameValue(const Variant &a, const Variant &b);
bool operator==(const Variant &a, const Variant &b);
bool operator!=(const Variant &a, const Variant &b);
// Raise EVariantInvalidOpError for operands without an order (arrays, incompatible types).
bool operator<(const Variant &a, const Variant &b);
bool operator<=(const Variant &a, const Variant &b);
bool operator>(const Variant &a, const Variant &b);
bool operator>=(const Variant &a, const Variant &b);

// Arrays: bounds as {low, high}; element type e.g. varByte or varVariant.
Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType);
Variant VarArrayOf(std::initializer_list<Variant> values); // varArray | varVariant, from 0
int VarArrayDimCount(const Variant &v);                   // 0 when not an array
int VarArrayLowBound(const Variant &v, int dim);          // dim 1
int VarArrayHighBound(const Variant &v, int dim);
Variant VarArrayGet(const Variant &v, int index);
void VarArrayPut(Variant &v, const Variant &value, int index);
void VarArrayRedim(Variant &v, int highBound); // keeps the elements that still fit
// Raw element storage of a byte array (the variant is unshared first); other arrays raise
// EVariantInvalidOpError. VarArrayUnlock ends the access.
void *VarArrayLock(Variant &v);
void VarArrayUnlock(Variant &v);
