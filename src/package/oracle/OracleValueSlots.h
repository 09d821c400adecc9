#pragma once
// How a statement reaches the classes of LOB, object, REF and XML values (TLOBLocator,
// TOracleObject, TXMLType, TOracleReference), which the object unit of the layer builds. A
// column's value object and a variable's object implement IOracleSlotValue; the unit registers
// the few steps that need its classes. Until it has, such columns and variables raise
// "Unsupported variable type for " + name.
#include "package/oracle/OCIMinimal.h"
#include "platform/Variants.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TFieldData;
class TObject;
class TOracleQuery;

// A value object over client memory: the value of a column's current row, or a variable's object.
class IOracleSlotValue
{
public:
    virtual ~IOracleSlotValue() = default;
    // A column's value follows the slot of the current row after each fetch and move (the
    // object instance and its null structure, the REF, the LOB locator at offset 0).
    virtual void FollowSlot(TFieldData &Column, int Row) = 0;
    // A LOB's stream back at its start (after the current row moved).
    virtual void Rewind() {}
    // The whole value of the current row: a CLOB's text, a BLOB's bytes, a REF's hexadecimal
    // text, an XML document's text; Unassigned for an empty LOB (the query applies NullValue).
    virtual Variant WholeValue() = 0;
    // The value as text, as FieldAsString gives it; raises the conversion error where there is
    // none (an object that is no XML value).
    virtual QString AsText() = 0;
    // A variable's object: the address to bind and its indicator; what follows the bind
    // (OCIBindObject, a locator's character set form) and the execution.
    virtual void *BindAddress(int16_t &Indicator) = 0;
    virtual sword AfterBind(void *BindHandle, void *ErrorHandle) = 0;
    virtual void AfterExecute(int16_t &Indicator) = 0;
};

struct TOracleSlotValueClasses
{
    // Describes an object, REF or LOB column further (its type descriptors and type name) and
    // creates its value object (an IOracleSlotValue); raises on client errors.
    std::function<std::unique_ptr<TObject>(TOracleQuery &Query, TFieldData &Column)> CreateColumnValue;
    // Completes the define of an object or REF column (OCIDefineObject); a status.
    std::function<sword(TOracleQuery &Query, TFieldData &Column, void *DefineHandle)> DefineColumn;
    // Empty when the object may be the value of a variable of the type; else the error text
    // ("Assign TLOBLocator instance to variable :X").
    std::function<QString(int BufferType, THandledObject *Object, const QString &Name)> CheckVariableObject;
};

// Registered once by the unit of the value classes; null before.
void SetOracleSlotValueClasses(const TOracleSlotValueClasses *Classes);
const TOracleSlotValueClasses *OracleSlotValueClasses();
// Buffer types of the values these classes carry: 108, 110, 112, 113.
bool IsSlotValueType(int BufferType);
