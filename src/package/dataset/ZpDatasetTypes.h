#pragma once
// The vocabulary of the dataset framework: field data types with their per-type tables,
// field attributes, the framework's exception and error routines, and the small helpers
// shared by every dataset of the package. The ordinals of TZpFieldType are type codes that
// travel in messages and files: never reorder them.
#include "platform/Exceptions.h"
#include "platform/Sets.h"
#include "platform/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>

class TComponent;
class TZpField;
class TZpDataSet;
class Variant;

enum TZpFieldType : uint8_t {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord,                                    // 0..4
    ftBoolean, ftFloat, ftCurrency, ftBCD_deprecated, ftDate,                              // 5..9
    ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc,                                    // 10..14
    ftBlob, ftMemo, ftGraphic_deprecated, ftFmtMemo, ftParadoxOle_deprecated,              // 15..19
    ftDBaseOle_deprecated, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,             // 20..24
    ftLargeint, ftADT_deprecated, ftArray_deprecated, ftReference_deprecated,              // 25..28
    ftDataSet_deprecated, ftOraBlob, ftOraClob, ftVariant, ftInterface_deprecated,         // 29..33
    ftIDispatch_deprecated, ftGuid_deprecated, ftTimeStamp, ftFMTBcd_deprecated,           // 34..37
    ftFixedWideChar, ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord,                // 38..42
    ftShortint, ftByte, ftExtended_deprecated, ftConnection_deprecated,                    // 43..46
    ftParams_deprecated, ftStream_deprecated, ftTimeStampOffset, ftObject_deprecated,      // 47..50
    ftSingle                                                                               // 51
};
inline constexpr int ZpFieldTypeCount = 52;

// The data types a blob field accepts: ftBlob .. ftWideMemo.
using TZpBlobType = TZpFieldType;
inline constexpr bool IsZpBlobType(TZpFieldType t) { return t >= ftBlob && t <= ftWideMemo; }

using TZpFieldTypes = TSet<TZpFieldType>;

enum TZpFieldAttribute : uint8_t { faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed };
using TZpFieldAttributes = TSet<TZpFieldAttribute>; // one byte on the wire: ToInt() fits

// Dataset states, data events and blob stream modes: shared by the dataset and its fields.
enum TZpDataSetState : uint8_t {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsFilter, dsNewValue, dsOldValue, dsCurValue, dsOpening
};
enum TZpDataEvent : uint8_t {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
    deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
    deFocusControl, deDisabledStateChange
};
enum TZpBlobStreamMode : uint8_t { bmRead, bmWrite, bmReadWrite };

// Per-type tables, indexed by TZpFieldType.
extern const char *const FieldTypeNames[ZpFieldTypeCount];
extern const uint16_t FieldTypeVarMap[ZpFieldTypeCount];
extern const uint16_t TypeSizes[ZpFieldTypeCount];

// A field class: what the framework needs of a class reference to TZpField or a descendant.
struct TZpFieldClassRec
{
    const char *ClassName;
    TZpField *(*Create)(TComponent *Owner);
    void (*CheckTypeSize)(int Value); // raises "Invalid field size" for a size the class refuses
    bool (*IsBlob)();
};
using TZpFieldClass = const TZpFieldClassRec *;

// The field class each type produces; nullptr where a definition cannot make a field.
extern const TZpFieldClass DefaultFieldClasses[ZpFieldTypeCount];

// The exception class of the whole dataset framework; callers catch it by class.
ZP_DECLARE_EXCEPTION(EZpDatabaseError, Exception);

// Raises EZpDatabaseError, prefixing the text with "Name: " of a named component. (The
// "Owner.Name: " form of named sub-components waits for a sub-component style in TComponent.)
[[noreturn]] void DatabaseError(const QString &Message, TComponent *Component = nullptr);
// Formats Message with the platform's Format, then DatabaseError.
[[noreturn]] void DatabaseErrorFmt(const QString &Message, std::initializer_list<TVarRec> Args,
                                   TComponent *Component = nullptr);

// The texts of the dataset layer that other layers raise with.
inline constexpr char STooManyColumns[] = "Grid requested to display more than 256 columns";

// Next name of a ";"-separated list starting at the 1-based position Pos, trimmed; Pos moves
// past the name and one following ";". Pos below 1 is refused.
QString ExtractFieldName(const QString &Fields, int &Pos);

// Moves variants through a byte buffer (24 bytes a value). The buffer carries a handle to the
// value, never the value's own memory: bytes that hold no live handle read as Unassigned.
class TZpDBBitConverter
{
public:
    static constexpr int VariantSize = 24;
    // Releases what the 24 bytes at Offset held and places a copy of Value there.
    static void UnsafeFromVariant(const Variant &Value, QByteArray &Bytes, int Offset);
    // Takes the value out, leaving an Unassigned one in its place.
    static Variant UnsafeInToVariant(QByteArray &Bytes, int Offset);
};

TZpFieldType VarTypeToDataType(int VarType);
int VarTypeDataSize(int VarType);
