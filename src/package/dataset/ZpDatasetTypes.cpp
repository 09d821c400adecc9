/*
 * Supplies the per-type tables of the dataset layer, its error raising, the splitter for ";"
 * lists, the mapping from variant types to field types, and the transport of variants through byte
 * buffers. The tables are read by field type ordinal, so their order is tied to the enum. For
 * transport, a value is put in a process-wide registry under a number, and the 24 bytes carry a
 * tag and that number; reading back moves the value out and wipes the bytes. One lock guards the
 * registry, but not the caller's buffer.
 */
#include "package/dataset/ZpDatasetTypes.h"

#include "platform/Component.h"
#include "platform/SqlTimSt.h"
#include "platform/Streams.h"
#include "platform/Variants.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

// The position is the type's ordinal: ftLargeint is 25 and finds "LargeInt". Names repeat
// (ordinals 36 and 40 share one, as do 1 and 41), so a name does not lead back to one type. A new
// type needs an entry at the same place in each table.
const char *const FieldTypeNames[ZpFieldTypeCount] = {
    "Unknown", "String", "SmallInt", "Integer", "Word",
    "Boolean", "Float", "Currency", "BCD", "Date",
    "Time", "DateTime", "Bytes", "VarBytes", "AutoInc",
    "Blob", "Memo", "Graphic", "FmtMemo", "ParadoxOle",
    "dBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString",
    "LargeInt", "ADT", "Array", "Reference",
    "DataSet", "HugeBlob", "HugeClob", "Variant", "Interface",
    "Dispatch", "Guid", "SQLTimeStamp", "FMTBcdField",
    "FixedWideChar", "WideMemo", "SQLTimeStamp", "String", "LongWord",
    "ShortInt", "Byte", "Extended", "Connection",
    "Params", "Stream", "SQLTimeStampOffset", "Object",
    "Single",
};

// Several types share a code, for example 7 for ftDate, ftTime and ftDateTime, so this map cannot
// be inverted; VarTypeToDataType makes its own choice for the way back.
const uint16_t FieldTypeVarMap[ZpFieldTypeCount] = {
    0, 256, 2, 3, 18,
    11, 5, 6, 6, 7,
    7, 7, 0, 0, 3,
    0, 256, 0, 0, 0,
    0, 0, 0, 256, 258,
    20, 0, 0, 0,
    0, 0, 0, 12, 13,
    9, 256, 0, 0,
    258, 258, 0, 256, 19,
    16, 17, 5, 0,
    0, 0, 0, 0,
    4,
};

// Not the byte width of a stored value: ftInteger has 0 here, while ftString has 20 and ftBytes
// 16.
const uint16_t TypeSizes[ZpFieldTypeCount] = {
    0, 20, 0, 0, 0,
    0, 0, 0, 4, 0,
    0, 0, 16, 16, 0,
    0, 0, 0, 0, 0,
    0, 0, 0, 20, 20,
    0, 0, 10, 0,
    0, 0, 0, 0, 0,
    0, 0, 0, 4,
    40, 0, 0, 20, 0,
    0, 0, 0, 0,
    0, 0, 0, 0,
    0,
};

// Both texts go into one arg call, so a "%1" inside the name or message is not expanded again.
void DatabaseError(const QString &Message, TComponent *Component)
{
    // The platform has no sub-component style, so the "Owner.Name: " form does not arise.
    if (Component && !Component->Name().isEmpty())
        throw EZpDatabaseError(QStringLiteral("%1: %2").arg(Component->Name(), Message));
    throw EZpDatabaseError(Message);
}

void DatabaseErrorFmt(const QString &Message, std::initializer_list<TVarRec> Args, TComponent *Component)
{
    // Formatting comes before the component prefix, so a percent sign in a component name is never
    // read as a placeholder.
    DatabaseError(Format(Message, Args), Component);
}

// With "ID; Name" and Pos 1, the scan stops at the ";" in position 3, returns "ID" and sets Pos to
// 4; the next call returns "Name" and sets Pos to 9, past the length of 8, which ends a caller's
// loop. "A;;B" yields an empty name in the middle. A Pos already past the end gives an empty name
// and stays put.
QString ExtractFieldName(const QString &Fields, int &Pos)
{
    // Callers loop from 1; a position of 0 or less is a programming error.
    if (Pos < 1)
        throw EInvalidArgument(QStringLiteral("ExtractFieldName: position must be at least 1"));
    const int len = int(Fields.size());
    int i = Pos;
    while (i <= len && Fields.at(i - 1) != u';')
        ++i;
    const QString name = Pos <= len ? Fields.mid(Pos - 1, i - Pos) : QString();
    if (i <= len && Fields.at(i - 1) == u';')
        ++i;
    Pos = i;
    return Trim(name);
}

TZpFieldType VarTypeToDataType(int VarType)
{
    switch (VarType) {
    case varSmallint: return ftSmallint;
    case varInteger: return ftInteger;
    case varSingle: return ftSingle;
    case varDouble: return ftFloat;
    case varDate: return ftDateTime;
    case varOleStr:
    case varUString: return ftWideString;
    case varBoolean: return ftBoolean;
    case varShortInt: return ftShortint;
    case varByte: return ftByte;
    case varWord: return ftWord;
    case varUInt32: return ftLongWord;
    case varInt64: return ftLargeint;
    case varString: return ftString;
    case varArray | varByte: return ftBlob;
    default: break;
    }
    // These two codes come from calls at run time, so they cannot be case labels.
    if (VarType == VarSQLTimeStamp())
        return ftTimeStamp;
    if (VarType == VarSQLTimeStampOffset())
        return ftTimeStampOffset;
    return ftUnknown;
}

// Gives 0 for strings, arrays and any other type without a fixed width in this list.
int VarTypeDataSize(int VarType)
{
    switch (VarType) {
    case varSmallint: case varBoolean: case varWord: return 2;
    case varInteger: case varSingle: case varUInt32: return 4;
    case varDouble: case varCurrency: case varDate: case varInt64: case varUInt64: return 8;
    case varShortInt: case varByte: return 1;
    default: return 0;
    }
}

// --- variants in byte buffers ---

namespace {

constexpr char VariantTag[8] = {'Z', 'p', 'V', 'a', 'r', 'R', 'e', 'f'};

struct VariantSlots
{
    std::mutex Lock;
    std::unordered_map<uint64_t, Variant> Values;
    // Starts at 1 because SlotAt returns 0 for "no handle here".
    uint64_t Next = 1;
};

VariantSlots &Slots()
{
    static VariantSlots instance;
    return instance;
}

// Reads only the buffer, not the registry, so a number it returns may no longer have a value
// behind it.
uint64_t SlotAt(const QByteArray &Bytes, int Offset)
{
    if (Offset < 0 || Bytes.size() < qsizetype(Offset) + TZpDBBitConverter::VariantSize)
        return 0;
    const char *p = Bytes.constData() + Offset;
    if (std::memcmp(p, VariantTag, sizeof VariantTag) != 0)
        return 0;
    return ReadLE<uint64_t>(p + 8);
}

void CheckRoom(const QByteArray &Bytes, int Offset)
{
    if (Offset < 0 || Bytes.size() < qsizetype(Offset) + TZpDBBitConverter::VariantSize)
        throw EInvalidArgument(QStringLiteral("Variant buffer too small"));
}

} // namespace

void TZpDBBitConverter::UnsafeFromVariant(const Variant &Value, QByteArray &Bytes, int Offset)
{
    CheckRoom(Bytes, Offset);
    VariantSlots &reg = Slots();
    std::lock_guard guard(reg.Lock);
    // An overwritten handle must leave the registry, or its value would stay there with no bytes
    // pointing to it.
    if (uint64_t old = SlotAt(Bytes, Offset))
        reg.Values.erase(old);
    const uint64_t id = reg.Next++;
    reg.Values.emplace(id, Value);
    char *p = Bytes.data() + Offset;
    // Layout: 8 bytes of tag, 8 of number, and 8 that stay zero.
    std::memset(p, 0, VariantSize);
    std::memcpy(p, VariantTag, sizeof VariantTag);
    WriteLE<uint64_t>(p + 8, id);
}

Variant TZpDBBitConverter::UnsafeInToVariant(QByteArray &Bytes, int Offset)
{
    CheckRoom(Bytes, Offset);
    Variant result = Unassigned();
    if (uint64_t id = SlotAt(Bytes, Offset)) {
        VariantSlots &reg = Slots();
        std::lock_guard guard(reg.Lock);
        auto it = reg.Values.find(id);
        // Copied bytes share one handle. The first read takes the value; a read through the other
        // copy finds no entry and gives Unassigned.
        if (it != reg.Values.end()) {
            result = std::move(it->second);
            reg.Values.erase(it);
        }
    }
    std::memset(Bytes.data() + Offset, 0, VariantSize);
    return result;
}
