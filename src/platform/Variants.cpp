/*
 * Implements a value that carries its type code along with its data and converts on demand between
 * numbers, text, dates, byte strings, one-dimensional arrays and object handles. Numeric
 * conversions run through NumOf, which reduces a value to an integer, a scaled currency or a
 * double; the NumTo functions then round and check the range. VarAsType builds on the As methods,
 * and the comparison uses both to bring two operands to a common type. Array data may be shared
 * between variants and has to be changed through MutableArray, which copies it first when it is
 * shared. Objects are held as numbers looked up in a process-wide table under a mutex, so a
 * variant does not keep its object alive.
 */
#include "platform/Variants.h"

#include "platform/CodePage.h"
#include "platform/DateUtils.h"

#include <QDateTime>
#include <QVariantList>

#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

// Storage behind an array variant. ElemType decides which container is in use: a byte array lives
// in Bytes, so that it can be handed out as one block, and other arrays live in Items. LowBound is
// the caller's first index; the element with index i sits at position i - LowBound.
struct TVarArrayData
{
    int LowBound = 0;
    TVarType ElemType = varVariant;
    QByteArray Bytes;           // elements of a byte array
    std::vector<Variant> Items; // elements of any other array

    int Count() const { return ElemType == varByte ? int(Bytes.size()) : int(Items.size()); }
};

namespace {

[[noreturn]] void RaiseCast(TVarType from, const QString &to)
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(VarTypeAsText(from), to));
}

[[noreturn]] void RaiseOverflow()
{
    throw EVariantOverflowError(QStringLiteral("Variant overflow"));
}

[[noreturn]] void RaiseVariantInvalidOp()
{
    throw EVariantInvalidOpError(QStringLiteral("Invalid variant operation"));
}

[[noreturn]] void RaiseBadIndex()
{
    throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
}

bool IsStringType(TVarType t)
{
    return t == varOleStr || t == varString || t == varUString;
}

bool IsSignedIntType(TVarType t)
{
    return t == varSmallint || t == varInteger || t == varShortInt || t == varInt64;
}

bool IsUnsignedIntType(TVarType t)
{
    return t == varByte || t == varWord || t == varUInt32 || t == varUInt64;
}

// A number as the variant holds it: exact integers stay integers, currency stays scaled.
struct TNum
{
    enum Kind { Int, UInt, Float, Curr } K = Int;
    int64_t I = 0;
    uint64_t U = 0;
    double D = 0;
};

// The numeric value for the conversions; strings parse with FormatSettings ("True"/"False"
// read as -1/0 like booleans); Unassigned is 0. Null and non-numbers raise the cast error
// naming `target`.
TNum NumOf(const Variant &v, const QString &target, bool currencyText = false)
{
    TNum n;
    const TVarType t = v.VarType();
    switch (t) {
    case varEmpty:
        return n;
    case varBoolean:
        // True counts as -1 in numeric use, so a True variant compares equal to the integer -1 and
        // not to 1.
        n.I = v.AsBoolean() ? -1 : 0;
        return n;
    case varSingle:
    case varDouble:
    case varDate:
        n.K = TNum::Float;
        n.D = v.AsDouble();
        return n;
    case varCurrency:
        n.K = TNum::Curr;
        n.I = v.AsCurrency().Value;
        return n;
    default:
        break;
    }
    if (IsSignedIntType(t)) {
        n.I = v.AsInt64();
        return n;
    }
    if (IsUnsignedIntType(t)) {
        n.K = TNum::UInt;
        n.U = v.AsUInt64();
        return n;
    }
    if (IsStringType(t)) {
        const QString s = v.AsString();
        int64_t i;
        double d;
        bool b;
        Currency c;
        // The order of the attempts matters. Whole numbers are taken as Int64 first, because a
        // double would lose digits beyond 2^53. Currency text comes before float when the caller
        // asks for it, as AsCurrency does, so that its decimals do not pass through a double. The
        // boolean words come last.
        if (TryStrToInt64(s, i)) {
            n.I = i;
        } else if (currencyText && TryStrToCurr(s, c)) {
            n.K = TNum::Curr;
            n.I = c.Value;
        } else if (TryStrToFloat(s, d)) {
            n.K = TNum::Float;
            n.D = d;
        } else if (TryStrToBool(s, b)) {
            n.I = b ? -1 : 0;
        } else {
            RaiseCast(t, target);
        }
        return n;
    }
    if (t == varSQLTimeStampCode || t == varSQLTimeStampOffsetCode) {
        n.K = TNum::Float;
        n.D = v.AsDateTime();
        return n;
    }
    RaiseCast(t, target);
}

int64_t NumToInt64(const TNum &n)
{
    switch (n.K) {
    case TNum::Int:
        return n.I;
    case TNum::UInt:
        if (n.U > uint64_t(std::numeric_limits<int64_t>::max()))
            RaiseOverflow();
        return int64_t(n.U);
    // Division truncates toward zero, so the remainder has the sign of the value. 2.5 is stored as
    // 25000: q is 2 and r is 5000, and as q is even the result is 2. For 3.5, q is 3, which is
    // odd, so the result is 4; for -3.5, q is -3 and r is -5000, which gives -4.
    case TNum::Curr: {
        // banker's rounding of the scaled value
        const int64_t q = n.I / 10000, r = n.I % 10000;
        if (r > 5000 || (r == 5000 && (q & 1)))
            return q + 1;
        if (r < -5000 || (r == -5000 && (q & 1)))
            return q - 1;
        return q;
    }
    case TNum::Float:
        // The upper bound is 2^63, the first value too big for int64_t. The largest int64_t has no
        // exact double and would round up to 2^63, so a test against it with > would let 2^63
        // through. The lower bound, -2^63, fits and is allowed. NaN and infinities raise as well,
        // before Round sees them.
        if (!std::isfinite(n.D) || n.D >= 9223372036854775808.0 || n.D < -9223372036854775808.0)
            RaiseOverflow();
        return Round(n.D);
    }
    return 0;
}

double NumToDouble(const TNum &n)
{
    switch (n.K) {
    case TNum::Int: return double(n.I);
    case TNum::UInt: return double(n.U);
    case TNum::Curr: return double(n.I) / 10000.0;
    case TNum::Float: return n.D;
    }
    return 0;
}

QString Name(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

// ---------------------------------------------------------------------------------------------
// Objects named by handles

namespace {

// Guards the table, the counter and the FHandle of the objects, so that two threads asking for the
// same object's handle get the same number.
std::mutex ObjectHandlesLock;
// Counts upward and is not reset, so a destroyed object's number is not given to a new one, and an
// old handle fails to resolve instead of finding a different object. 0 is left to mean no object.
uint64_t LastObjectHandle = 0;

// Left alive to the end of the process: objects may die during static destruction.
std::unordered_map<uint64_t, THandledObject *> &ObjectHandles()
{
    static auto *Map = new std::unordered_map<uint64_t, THandledObject *>;
    return *Map;
}

} // namespace

THandledObject::~THandledObject()
{
    std::lock_guard<std::mutex> Guard(ObjectHandlesLock);
    if (FHandle)
        ObjectHandles().erase(FHandle);
}

uint64_t THandledObject::ObjectHandle() const
{
    std::lock_guard<std::mutex> Guard(ObjectHandlesLock);
    // The number is assigned on the first request and then kept, so repeated calls agree, and
    // objects whose handle was not asked for take no room in the table.
    if (!FHandle) {
        FHandle = ++LastObjectHandle;
        ObjectHandles().emplace(FHandle, const_cast<THandledObject *>(this));
    }
    return FHandle;
}

// Gives null for 0 and for an object already destroyed. The lock covers the lookup and not the use
// of the result: the caller must see to it that the object lives for as long as the pointer is
// used.
THandledObject *ResolveObjectHandle(uint64_t Handle)
{
    if (Handle == 0)
        return nullptr;
    std::lock_guard<std::mutex> Guard(ObjectHandlesLock);
    const auto It = ObjectHandles().find(Handle);
    return It == ObjectHandles().end() ? nullptr : It->second;
}

Variant Variant::FromObject(const THandledObject *object)
{
    Variant v;
    v.FType = varObjectHandle;
    v.FUInt = object ? object->ObjectHandle() : 0;
    return v;
}

// A stored null object gives true with a null pointer, a live object gives true with its address,
// and a destroyed object or a variant of another type gives false. Callers need the return value
// to tell a null object from one that is gone.
bool Variant::TryGetObject(THandledObject *&object) const
{
    object = nullptr;
    if (FType != varObjectHandle)
        return false;
    if (FUInt == 0)
        return true;
    object = ResolveObjectHandle(FUInt);
    return object != nullptr;
}

Variant Variant::MakeNull()
{
    Variant v;
    v.FType = varNull;
    return v;
}

Variant Null()
{
    return Variant::MakeNull();
}

Variant Unassigned()
{
    return Variant();
}

Variant Variant::FromDateTime(TDateTime value)
{
    Variant v(value);
    v.FType = varDate;
    return v;
}

Variant Variant::FromOleStr(const QString &value)
{
    Variant v(value);
    v.FType = varOleStr;
    return v;
}

Variant Variant::FromBytes(QByteArrayView bytes)
{
    Variant v;
    v.FType = varArray | varByte;
    v.FArray = std::make_shared<TVarArrayData>();
    v.FArray->ElemType = varByte;
    v.FArray->Bytes = bytes.toByteArray();
    return v;
}

Variant Variant::FromQVariant(const QVariant &value)
{
    if (!value.isValid())
        return Variant();
    switch (value.metaType().id()) {
    // A null pointer stands for Null while an invalid QVariant stands for Unassigned, which keeps
    // the two apart here and in ToQVariant.
    case QMetaType::Nullptr: return Null();
    case QMetaType::Bool: return Variant(value.toBool());
    case QMetaType::Int: return Variant(value.toInt());
    case QMetaType::UInt: return Variant(value.toUInt());
    case QMetaType::Short: return Variant(static_cast<short>(value.toInt()));
    case QMetaType::UShort: return Variant(static_cast<unsigned short>(value.toUInt()));
    case QMetaType::SChar: return Variant(static_cast<signed char>(value.toInt()));
    case QMetaType::UChar: return Variant(static_cast<unsigned char>(value.toUInt()));
    case QMetaType::Long:
    case QMetaType::LongLong: return Variant(static_cast<long long>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: return Variant(static_cast<unsigned long long>(value.toULongLong()));
    case QMetaType::Float: return Variant(value.toFloat());
    case QMetaType::Double: return Variant(value.toDouble());
    case QMetaType::QString: return Variant(value.toString());
    case QMetaType::QChar: return Variant(QString(value.toChar()));
    case QMetaType::QByteArray: return Variant(value.toByteArray());
    case QMetaType::QDateTime: {
        // Converted to local time first, because a date variant holds no time zone.
        return FromDateTime(EncodeQDateTime(value.toDateTime().toLocalTime()));
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return FromDateTime(EncodeDate(d.year(), d.month(), d.day()));
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return FromDateTime(EncodeTime(t.hour(), t.minute(), t.second(), t.msec()));
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        // An empty list gives the bounds {0, -1}, which VarArrayCreate accepts as an array without
        // elements. Nested lists become nested arrays through the recursion.
        Variant v = VarArrayCreate({0, int(list.size()) - 1}, varVariant);
        for (int i = 0; i < list.size(); ++i)
            v.PutElement(i, FromQVariant(list[i]));
        return v;
    }
    default:
        if (value.canConvert<QString>())
            return Variant(value.toString());
        throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (Variant)")
                                        .arg(QString::fromLatin1(value.typeName())));
    }
}

QVariant Variant::ToQVariant() const
{
    switch (FType) {
    case varEmpty: return QVariant();
    case varNull: return QVariant::fromValue(nullptr);
    case varBoolean: return QVariant(FBool);
    case varSmallint:
    case varShortInt:
    case varInteger: return QVariant(int(FInt));
    case varByte:
    case varWord:
    case varUInt32: return QVariant(uint(FInt));
    case varInt64: return QVariant(qlonglong(FInt));
    case varUInt64: return QVariant(qulonglong(FUInt));
    case varSingle: return QVariant(FSingle);
    case varDouble: return QVariant(FDouble);
    case varCurrency: return QVariant(double(FInt) / 10000.0);
    case varOleStr:
    case varUString: return QVariant(FStr);
    case varString: return QVariant(FBytes);
    case varDate:
    case varSQLTimeStampCode:
    case varSQLTimeStampOffsetCode: {
        uint16_t y, m, d, h, n, s, ms;
        DecodeDateTime(AsDateTime(), y, m, d, h, n, s, ms);
        return QVariant(QDateTime(QDate(y, m, d), QTime(h, n, s, ms)));
    }
    default:
        break;
    }
    if (IsArray()) {
        // A byte array and an ANSI string both leave as QByteArray, so the difference between them
        // is lost on a trip through QVariant.
        if (FArray->ElemType == varByte)
            return QVariant(FArray->Bytes);
        QVariantList list;
        for (const Variant &item : FArray->Items)
            list << item.ToQVariant();
        return QVariant(list);
    }
    return QVariant();
}

// ---------------------------------------------------------------------------------------------
// Conversions

bool Variant::AsBoolean() const
{
    switch (FType) {
    case varEmpty: return false;
    case varBoolean: return FBool;
    case varNull: RaiseCast(FType, Name("Boolean"));
    default: break;
    }
    if (IsStringType(FType)) {
        bool b;
        if (!TryStrToBool(AsString(), b))
            RaiseCast(FType, Name("Boolean"));
        return b;
    }
    const TNum n = NumOf(*this, Name("Boolean"));
    switch (n.K) {
    case TNum::Int:
    case TNum::Curr: return n.I != 0;
    case TNum::UInt: return n.U != 0;
    case TNum::Float: return n.D != 0.0;
    }
    return false;
}

int64_t Variant::AsInt64() const
{
    return Int64Of(QStringLiteral("Int64"));
}

int64_t Variant::Int64Of(const QString &target) const
{
    if (IsSignedIntType(FType))
        return FInt;
    if (IsUnsignedIntType(FType)) {
        if (FType == varUInt64 && FUInt > uint64_t(std::numeric_limits<int64_t>::max()))
            RaiseOverflow();
        return FInt;
    }
    if (FType == varNull || IsArray())
        RaiseCast(FType, target);
    return NumToInt64(NumOf(*this, target));
}

uint64_t Variant::AsUInt64() const
{
    if (IsUnsignedIntType(FType))
        return FType == varUInt64 ? FUInt : uint64_t(FInt);
    if (FType == varNull || IsArray())
        RaiseCast(FType, Name("UInt64"));
    const TNum n = NumOf(*this, Name("UInt64"));
    // NumToInt64 refuses 2^63 and above, so doubles from there up to 2^64 are handled here;
    // doubles of that size are whole numbers already, so nothing is rounded away. Other values go
    // through int64_t, where a negative result raises overflow.
    if (n.K == TNum::Float && n.D >= 9223372036854775808.0 && n.D < 18446744073709551616.0)
        return uint64_t(std::nearbyint(n.D));
    const int64_t i = NumToInt64(n);
    if (i < 0)
        RaiseOverflow();
    return uint64_t(i);
}

int32_t Variant::AsInteger() const
{
    if (FType == varNull || IsArray())
        RaiseCast(FType, Name("Integer"));
    // An unsigned value is capped at 2^40 before the cast, still far above the int32_t limit: 2^63
    // becomes 2^40 and fails the range check below instead of turning negative in the cast.
    const int64_t i = IsUnsignedIntType(FType) ? int64_t(std::min<uint64_t>(AsUInt64(), uint64_t(1) << 40))
                                               : Int64Of(QStringLiteral("Integer"));
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        RaiseOverflow();
    return int32_t(i);
}

uint32_t Variant::AsCardinal() const
{
    if (FType == varNull || IsArray())
        RaiseCast(FType, Name("Cardinal"));
    if (IsUnsignedIntType(FType)) {
        const uint64_t u = AsUInt64();
        if (u > std::numeric_limits<uint32_t>::max())
            RaiseOverflow();
        return uint32_t(u);
    }
    const int64_t i = Int64Of(QStringLiteral("Cardinal"));
    if (i < 0 || i > int64_t(std::numeric_limits<uint32_t>::max()))
        RaiseOverflow();
    return uint32_t(i);
}

double Variant::AsDouble() const
{
    switch (FType) {
    case varSingle: return FSingle;
    case varDouble:
    case varDate: return FDouble;
    case varCurrency: return double(FInt) / 10000.0;
    case varNull: RaiseCast(FType, Name("Double"));
    default: break;
    }
    if (IsArray())
        RaiseCast(FType, Name("Double"));
    return NumToDouble(NumOf(*this, Name("Double")));
}

float Variant::AsSingle() const
{
    if (FType == varNull || IsArray())
        RaiseCast(FType, Name("Single"));
    const double d = AsDouble();
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
        RaiseOverflow();
    return float(d);
}

Currency Variant::AsCurrency() const
{
    if (FType == varCurrency)
        return Currency::FromScaled(FInt);
    if (FType == varNull || IsArray())
        RaiseCast(FType, Name("Currency"));
    const TNum n = NumOf(*this, Name("Currency"), true);
    switch (n.K) {
    case TNum::Curr:
        return Currency::FromScaled(n.I);
    case TNum::Int:
        // The multiplication by 10000 must not overflow, so the limit is the largest int64_t
        // divided by 10000: 922337203685477 passes and 922337203685478 raises.
        if (n.I > std::numeric_limits<int64_t>::max() / 10000 || n.I < std::numeric_limits<int64_t>::min() / 10000)
            RaiseOverflow();
        return Currency::FromScaled(n.I * 10000);
    case TNum::UInt:
        if (n.U > uint64_t(std::numeric_limits<int64_t>::max() / 10000))
            RaiseOverflow();
        return Currency::FromScaled(int64_t(n.U) * 10000);
    case TNum::Float: {
        Currency c;
        if (!TryFloatToCurr(n.D, c))
            RaiseOverflow();
        return c;
    }
    }
    return Currency();
}

TDateTime Variant::AsDateTime() const
{
    switch (FType) {
    case varEmpty: return 0.0;
    case varDate:
    case varDouble: return FDouble;
    case varSQLTimeStampCode: return SQLTimeStampToDateTime(FTs);
    case varSQLTimeStampOffsetCode: return SQLTimeStampOffsetToDateTime(FTso);
    case varNull: RaiseCast(FType, Name("Date"));
    default: break;
    }
    if (IsStringType(FType)) {
        TDateTime d;
        // Date text is tried before a plain number, so a string that can be read both ways counts
        // as a date; text that is neither raises the cast error.
        if (TryStrToDateTime(AsString(), d))
            return d;
        double f;
        if (TryStrToFloat(AsString(), f))
            return f;
        RaiseCast(FType, Name("Date"));
    }
    // Booleans are refused here, although NumOf could read them as -1 or 0.
    if (IsArray() || FType == varBoolean)
        RaiseCast(FType, Name("Date"));
    return NumToDouble(NumOf(*this, Name("Date")));
}

QString Variant::AsString() const
{
    switch (FType) {
    case varEmpty: return QString();
    case varNull: RaiseCast(FType, Name("String"));
    case varOleStr:
    case varUString: return FStr;
    case varString: return FromAnsi(FBytes);
    case varBoolean: return FBool ? QStringLiteral("True") : QStringLiteral("False");
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varUInt32:
    case varInt64: return IntToStr(FInt);
    case varUInt64: return UIntToStr(FUInt);
    // A single carries about 7 significant digits; more of them would show the noise of its
    // conversion to double, such as 0.100000001490116 for 0.1.
    case varSingle: return FloatToStrF(FSingle, ffGeneral, 7, 0);
    case varDouble: return FloatToStr(FDouble);
    case varCurrency: return CurrToStr(Currency::FromScaled(FInt));
    case varDate: return DateTimeToStr(FDouble);
    case varSQLTimeStampCode: return SQLTimeStampToStr(QString(), FTs);
    case varSQLTimeStampOffsetCode: return SQLTimeStampOffsetToStr(QString(), FTso);
    default: RaiseCast(FType, Name("String"));
    }
}

QByteArray Variant::AsAnsiString() const
{
    if (FType == varString)
        return FBytes;
    return ToAnsi(AsString());
}

QByteArray Variant::AsBytes() const
{
    if (IsArray()) {
        if (FArray->ElemType == varByte)
            return FArray->Bytes;
        QByteArray out;
        out.reserve(qsizetype(FArray->Items.size()));
        for (const Variant &item : FArray->Items) {
            // Elements of other arrays convert one by one through AsInteger and must lie in
            // 0..255: an element "65" gives the byte 65, and 256 raises overflow.
            const int b = item.AsInteger();
            if (b < 0 || b > 255)
                RaiseOverflow();
            out += char(b);
        }
        return out;
    }
    switch (FType) {
    case varEmpty: return QByteArray();
    case varString: return FBytes;
    case varOleStr:
    case varUString: {
        // Text is written as UTF-16 with the low byte first, whatever the machine's byte order,
        // two bytes for each code unit: in hexadecimal, "A" gives 41 00 and U+010D gives 0D 01.
        QByteArray out;
        out.reserve(FStr.size() * 2);
        for (QChar c : FStr) {
            out += char(c.unicode() & 0xFF);
            out += char(c.unicode() >> 8);
        }
        return out;
    }
    default: RaiseCast(FType, Name("Array Byte"));
    }
}

// ---------------------------------------------------------------------------------------------
// Arrays

TVarArrayData &Variant::MutableArray()
{
    if (!FArray)
        RaiseVariantInvalidOp();
    // Copy on write: another variant that shares this data must not see the change. Callers have
    // to write through the reference returned here and not through one taken earlier, since FArray
    // may now point to a new copy.
    if (FArray.use_count() > 1)
        FArray = std::make_shared<TVarArrayData>(*FArray);
    return *FArray;
}

int Variant::ArrayLowBound() const
{
    if (!IsArray())
        RaiseVariantInvalidOp();
    return FArray->LowBound;
}

int Variant::ArrayHighBound() const
{
    if (!IsArray())
        RaiseVariantInvalidOp();
    return FArray->LowBound + FArray->Count() - 1;
}

Variant Variant::GetElement(int index) const
{
    if (!IsArray())
        RaiseVariantInvalidOp();
    const int i = index - FArray->LowBound;
    if (i < 0 || i >= FArray->Count())
        RaiseBadIndex();
    if (FArray->ElemType == varByte)
        return Variant(static_cast<unsigned char>(FArray->Bytes[i]));
    return FArray->Items[size_t(i)];
}

void Variant::PutElement(int index, const Variant &value)
{
    if (!IsArray())
        RaiseVariantInvalidOp();
    const int i = index - FArray->LowBound;
    if (i < 0 || i >= FArray->Count())
        RaiseBadIndex();
    if (FArray->ElemType == varByte) {
        const int b = value.AsInteger();
        if (b < 0 || b > 255)
            RaiseOverflow();
        MutableArray().Bytes[i] = char(b);
        return;
    }
    // An array of variants stores a value as it comes; a typed array converts it to the element
    // type first, so that its items keep one type. Converting before MutableArray also means that
    // a failed conversion leaves the array as it was.
    Variant converted = FArray->ElemType == varVariant ? value : VarAsType(value, FArray->ElemType);
    MutableArray().Items[size_t(i)] = std::move(converted);
}

Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType)
{
    if (bounds.size() != 2)
        throw EVariantBadIndexError(QStringLiteral("Variant array bounds error"));
    const int low = bounds.begin()[0], high = bounds.begin()[1];
    // high may be low - 1, which makes an array without elements: {0, -1} counts 0 and {1, 3}
    // counts 3. The count is checked in 64 bits because the distance between two int bounds may
    // exceed int.
    if (high < low - 1 || int64_t(high) - low + 1 > std::numeric_limits<int>::max())
        throw EVariantBadIndexError(QStringLiteral("Variant array bounds error"));
    const int count = high - low + 1;
    switch (elementType) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varDate:
    case varOleStr: case varBoolean: case varVariant: case varShortInt: case varByte: case varWord:
    case varUInt32: case varInt64: case varUInt64: case varString: case varUString:
        break;
    default:
        throw EVariantBadVarTypeError(QStringLiteral("Invalid variant type"));
    }
    Variant v;
    v.FType = varArray | elementType;
    v.FArray = std::make_shared<TVarArrayData>();
    v.FArray->LowBound = low;
    v.FArray->ElemType = elementType;
    // Typed elements start at the zero value of their type, found by converting Unassigned: 0,
    // False or empty text. Elements of a variant array start as Unassigned.
    if (elementType == varByte)
        v.FArray->Bytes = QByteArray(count, '\0');
    else
        v.FArray->Items.assign(size_t(count),
                               elementType == varVariant ? Variant() : VarAsType(Variant(), elementType));
    return v;
}

Variant VarArrayOf(std::initializer_list<Variant> values)
{
    Variant v = VarArrayCreate({0, int(values.size()) - 1}, varVariant);
    int i = 0;
    for (const Variant &item : values)
        v.PutElement(i++, item);
    return v;
}

int VarArrayDimCount(const Variant &v)
{
    return v.IsArray() ? 1 : 0;
}

int VarArrayLowBound(const Variant &v, int dim)
{
    if (!v.IsArray())
        RaiseVariantInvalidOp();
    if (dim != 1)
        throw EVariantBadIndexError(QStringLiteral("Variant array bounds error"));
    return v.ArrayLowBound();
}

int VarArrayHighBound(const Variant &v, int dim)
{
    if (!v.IsArray())
        RaiseVariantInvalidOp();
    if (dim != 1)
        throw EVariantBadIndexError(QStringLiteral("Variant array bounds error"));
    return v.ArrayHighBound();
}

Variant VarArrayGet(const Variant &v, int index)
{
    return v.GetElement(index);
}

void VarArrayPut(Variant &v, const Variant &value, int index)
{
    v.PutElement(index, value);
}

void VarArrayRedim(Variant &v, int highBound)
{
    if (!v.IsArray())
        RaiseVariantInvalidOp();
    TVarArrayData &a = v.MutableArray();
    if (highBound < a.LowBound - 1)
        throw EVariantBadIndexError(QStringLiteral("Variant array bounds error"));
    // The low bound stays fixed: with a low bound of 1, a high bound of 4 gives 4 elements.
    // Shrinking drops elements at the end, and growing adds the same starting values as
    // VarArrayCreate.
    const int count = highBound - a.LowBound + 1;
    if (a.ElemType == varByte)
        a.Bytes.resize(count, '\0');
    else
        a.Items.resize(size_t(count), a.ElemType == varVariant ? Variant() : VarAsType(Variant(), a.ElemType));
}

void *VarArrayLock(Variant &v)
{
    if (!v.IsArray() || v.FArray->ElemType != varByte)
        RaiseVariantInvalidOp();
    // MutableArray gives this variant its own data before the pointer is handed out, so writes
    // through it do not reach variants that shared the data until then. The pointer must not be
    // used after the array is resized or freed.
    return v.MutableArray().Bytes.data();
}

void VarArrayUnlock(Variant &)
{
}

QByteArray VarToBytes(const Variant &v)
{
    return v.AsBytes();
}

// ---------------------------------------------------------------------------------------------
// Type tests

bool VarIsClear(const Variant &v)
{
    return v.IsEmpty();
}

bool VarIsType(const Variant &v, TVarType type)
{
    return v.VarType() == type;
}

bool VarIsStr(const Variant &v)
{
    return IsStringType(v.VarType());
}

bool VarIsOrdinal(const Variant &v)
{
    const TVarType t = v.VarType();
    return IsSignedIntType(t) || IsUnsignedIntType(t) || t == varBoolean;
}

bool VarIsFloat(const Variant &v)
{
    const TVarType t = v.VarType();
    return t == varSingle || t == varDouble || t == varCurrency || t == varDate;
}

bool VarIsNumeric(const Variant &v)
{
    return VarIsOrdinal(v) || VarIsFloat(v);
}

QString VarTypeAsText(TVarType type)
{
    if (type & varArray)
        return QStringLiteral("Array ") + VarTypeAsText(type & varTypeMask);
    switch (type) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varOleStr: return QStringLiteral("OleStr");
    case varDispatch: return QStringLiteral("Dispatch");
    case varError: return QStringLiteral("Error");
    case varBoolean: return QStringLiteral("Boolean");
    case varVariant: return QStringLiteral("Variant");
    case varUnknown: return QStringLiteral("Unknown");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varUInt32: return QStringLiteral("Cardinal");
    case varInt64: return QStringLiteral("Int64");
    case varUInt64: return QStringLiteral("UInt64");
    case varString: return QStringLiteral("String");
    case varUString: return QStringLiteral("UnicodeString");
    case varSQLTimeStampCode: return QStringLiteral("SQLTimeStamp");
    case varSQLTimeStampOffsetCode: return QStringLiteral("SQLTimeStampOffset");
    case varObjectHandle: return QStringLiteral("Object");
    // A code without a name is shown as "$" and at least four hexadecimal digits. arg writes them
    // in lower case, so 0xab needs toUpper to read "$00AB".
    default: return QStringLiteral("$%1").arg(type, 4, 16, QLatin1Char('0')).toUpper();
    }
}

QString VarToStr(const Variant &v)
{
    return VarToStrDef(v, QString());
}

QString VarToStrDef(const Variant &v, const QString &def)
{
    // Null is replaced by the default, where AsString would raise; Unassigned is not, and gives an
    // empty string even when another default is passed.
    return v.IsNull() ? def : v.AsString();
}

QString VarToWideStr(const Variant &v)
{
    return VarToStr(v);
}

TDateTime VarToDateTime(const Variant &v)
{
    return v.AsDateTime();
}

Variant VarAsType(const Variant &v, TVarType type)
{
    if (v.VarType() == type || type == varVariant)
        return v;
    // Null converts to no other type than its own. The check stands before the varEmpty case, so
    // turning Null into Unassigned raises too.
    if (v.IsNull()) {
        if (type == varNull)
            return v;
        RaiseCast(varNull, type == varUString || type == varOleStr ? QStringLiteral("String") : VarTypeAsText(type));
    }
    if (type == varEmpty)
        return Variant();
    if (type == varNull)
        return Null();
    switch (type) {
    case varSmallint: {
        // The narrow types go through AsInteger and then check their own range: "300" to varByte
        // parses and then raises overflow here, while a value beyond 32 bits raises already in
        // AsInteger.
        const int32_t i = v.AsInteger();
        if (i < -32768 || i > 32767)
            RaiseOverflow();
        return Variant(static_cast<short>(i));
    }
    case varShortInt: {
        const int32_t i = v.AsInteger();
        if (i < -128 || i > 127)
            RaiseOverflow();
        return Variant(static_cast<signed char>(i));
    }
    case varByte: {
        const int32_t i = v.AsInteger();
        if (i < 0 || i > 255)
            RaiseOverflow();
        return Variant(static_cast<unsigned char>(i));
    }
    case varWord: {
        const int32_t i = v.AsInteger();
        if (i < 0 || i > 65535)
            RaiseOverflow();
        return Variant(static_cast<unsigned short>(i));
    }
    case varInteger: return Variant(v.AsInteger());
    case varUInt32: return Variant(v.AsCardinal());
    case varInt64: return Variant(static_cast<long long>(v.AsInt64()));
    case varUInt64: return Variant(static_cast<unsigned long long>(v.AsUInt64()));
    case varSingle: return Variant(v.AsSingle());
    case varDouble: return Variant(v.AsDouble());
    case varCurrency: return Variant(v.AsCurrency());
    case varDate: return Variant::FromDateTime(v.AsDateTime());
    case varBoolean: return Variant(v.AsBoolean());
    case varOleStr: return Variant::FromOleStr(v.AsString());
    case varUString: return Variant(v.AsString());
    case varString: return Variant(v.AsAnsiString());
    case varSQLTimeStampCode: return Variant(VarToSQLTimeStamp(v));
    case varSQLTimeStampOffsetCode: return Variant(VarToSQLTimeStampOffset(v));
    case varArray | varByte: return Variant::FromBytes(v.AsBytes());
    default: break;
    }
    // A type number up to varUString, with or without the array flag, is treated as a known type
    // that this value cannot be turned into and gives the cast error; other codes are reported as
    // invalid types.
    if ((type & varTypeMask) <= varUString && (type & ~(varArray | varTypeMask)) == 0)
        RaiseCast(v.VarType(), VarTypeAsText(type));
    throw EVariantBadVarTypeError(QStringLiteral("Invalid variant type"));
}

// ---------------------------------------------------------------------------------------------
// Comparison

namespace {

template <typename T>
TVariantRelationship Rel(const T &a, const T &b)
{
    if (a < b)
        return vrLessThan;
    if (b < a)
        return vrGreaterThan;
    return vrEqual;
}

bool IsTimeStampType(TVarType t)
{
    return t == varSQLTimeStampCode || t == varSQLTimeStampOffsetCode;
}

bool IsNumberLike(TVarType t)
{
    return IsSignedIntType(t) || IsUnsignedIntType(t) || t == varSingle || t == varDouble || t == varCurrency ||
           t == varDate || t == varBoolean || IsTimeStampType(t);
}

TVariantRelationship CompareNumbers(const TNum &a, const TNum &b)
{
    using i128 = __int128;
    // Brings integers and currency to a common scale: comparing 3 with the currency 2.5 compares
    // 30000 with 25000. It takes 128 bits because an unsigned 64-bit value times 10000 would not
    // fit in 64, and because comparing signed with unsigned directly would read -1 as a huge
    // number.
    auto exact = [](const TNum &n, int scale) -> i128 {
        const i128 mul = scale == 4 ? 10000 : 1;
        if (n.K == TNum::UInt)
            return i128(n.U) * mul;
        if (n.K == TNum::Curr)
            return scale == 4 ? i128(n.I) : i128(n.I) / 10000;
        return i128(n.I) * mul;
    };
    if (a.K != TNum::Float && b.K != TNum::Float) {
        const int scale = (a.K == TNum::Curr || b.K == TNum::Curr) ? 4 : 0;
        return Rel(exact(a, scale), exact(b, scale));
    }
    // With a double on either side both become doubles, so integers beyond 2^53 may compare equal
    // to a close neighbour. NaN equals nothing, not even itself.
    const double x = NumToDouble(a), y = NumToDouble(b);
    if (std::isnan(x) || std::isnan(y))
        return vrNotEqual;
    return Rel(x, y);
}

// The order of the checks matters: Null, handles, Unassigned and arrays are dealt with before the
// rules for text and numbers. vrNotEqual means that the two values differ and have no order.
TVariantRelationship CompareImpl(const Variant &a, const Variant &b)
{
    const TVarType ta = a.VarType(), tb = b.VarType();
    // Null equals Null and sorts below everything else, Unassigned included.
    if (ta == varNull || tb == varNull) {
        if (ta == tb)
            return vrEqual;
        return ta == varNull ? vrLessThan : vrGreaterThan;
    }
    if (ta == varEmpty && tb == varEmpty)
        return vrEqual;
    // Handles compare by their number, without looking up the object, and equal nothing of another
    // type, Unassigned included.
    if (ta == varObjectHandle || tb == varObjectHandle)
        return ta == tb && a.ObjectHandleValue() == b.ObjectHandleValue() ? vrEqual : vrNotEqual;
    // Unassigned takes the zero value of the other side's type, so it equals 0, False and empty
    // text. The recursion goes one level deep, because the converted value then has the other
    // side's type.
    if (ta == varEmpty)
        return b.IsArray() ? vrNotEqual : CompareImpl(VarAsType(a, tb), b);
    if (tb == varEmpty)
        return a.IsArray() ? vrNotEqual : CompareImpl(a, VarAsType(b, ta));
    if (a.IsArray() || b.IsArray()) {
        // Arrays must agree in both bounds and in each element: the same contents under the bounds
        // 0..1 and 1..2 are not equal, and neither are an array and a single value.
        if (!a.IsArray() || !b.IsArray() || a.ArrayLowBound() != b.ArrayLowBound() ||
            a.ArrayHighBound() != b.ArrayHighBound())
            return vrNotEqual;
        for (int i = a.ArrayLowBound(); i <= a.ArrayHighBound(); ++i)
            if (CompareImpl(a.GetElement(i), b.GetElement(i)) != vrEqual)
                return vrNotEqual;
        return vrEqual;
    }
    if (IsStringType(ta) && IsStringType(tb)) {
        // Two ANSI strings compare by their bytes; in other pairings both sides are turned into
        // Unicode text first.
        if (ta == varString && tb == varString)
            return Rel(a.AnsiStringRef(), b.AnsiStringRef());
        const int c = CompareStr(a.AsString(), b.AsString());
        return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
    }
    // Compared as 0 and 1, which puts False below True; the number rule further down would read
    // True as -1 and reverse that.
    if (ta == varBoolean && tb == varBoolean)
        return Rel(int(a.AsBoolean()), int(b.AsBoolean()));
    if (IsTimeStampType(ta) && IsTimeStampType(tb))
        return Rel(a.AsDateTime(), b.AsDateTime());
    if (IsNumberLike(ta) && IsNumberLike(tb))
        return CompareNumbers(NumOf(a, QString()), NumOf(b, QString()));
    if (IsStringType(ta) && IsNumberLike(tb)) {
        // Next to a date or time stamp the text is read by AsDateTime, next to another number by
        // NumOf. Text that cannot be read that way raises the cast error out of the comparison.
        if (IsTimeStampType(tb) || tb == varDate)
            return Rel(a.AsDateTime(), b.AsDateTime());
        return CompareNumbers(NumOf(a, VarTypeAsText(tb)), NumOf(b, QString()));
    }
    if (IsNumberLike(ta) && IsStringType(tb)) {
        if (IsTimeStampType(ta) || ta == varDate)
            return Rel(a.AsDateTime(), b.AsDateTime());
        return CompareNumbers(NumOf(a, QString()), NumOf(b, VarTypeAsText(ta)));
    }
    return vrNotEqual;
}

} // namespace

TVariantRelationship VarCompareValue(const Variant &a, const Variant &b)
{
    return CompareImpl(a, b);
}

bool VarSameValue(const Variant &a, const Variant &b)
{
    // An EVariantError raised while comparing counts as not the same here, while operator== lets
    // it out to its caller.
    try {
        return CompareImpl(a, b) == vrEqual;
    } catch (const EVariantError &) {
        return false;
    }
}

bool operator==(const Variant &a, const Variant &b)
{
    return CompareImpl(a, b) == vrEqual;
}

bool operator!=(const Variant &a, const Variant &b)
{
    return !(a == b);
}

namespace {

TVariantRelationship Ordered(const Variant &a, const Variant &b)
{
    const TVariantRelationship r = CompareImpl(a, b);
    // vrNotEqual has no direction, so the ordering operators raise for NaN, for arrays that differ
    // and for two different object handles instead of answering false.
    if (r == vrNotEqual)
        RaiseVariantInvalidOp();
    return r;
}

} // namespace

bool operator<(const Variant &a, const Variant &b)
{
    return Ordered(a, b) == vrLessThan;
}

bool operator<=(const Variant &a, const Variant &b)
{
    // Asking for "not greater" works because Ordered has already turned away pairs without an
    // order; otherwise NaN <= 1 would come out true.
    return Ordered(a, b) != vrGreaterThan;
}

bool operator>(const Variant &a, const Variant &b)
{
    return Ordered(a, b) == vrGreaterThan;
}

bool operator>=(const Variant &a, const Variant &b)
{
    return Ordered(a, b) != vrLessThan;
}
