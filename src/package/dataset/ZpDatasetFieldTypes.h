/*
 * Typed setters take a caller's value down to the form the class stores, and typed getters bring
 * it back in the type asked for; a conversion that a class does not redeclare falls to its parent.
 * The setters are public while the getters are protected here. For the types with a fixed layout
 * GetDataSize gives the byte count of the stored form, and GetIOSize is a separate figure that can
 * be larger, so the two must not be swapped when a buffer is sized. Null is kept apart from the
 * value, as a bool result beside an output parameter, because zero and empty text are ordinary
 * values.
 */
#pragma once
// The typed field classes: character strings, the numeric family, booleans, date-time and SQL
// time stamps, byte fields, blobs (binary, 8-bit memo, UTF-16 memo) and variants. Each
// encodes its value into the transfer buffer and hands it to the dataset (SetData), or has the
// dataset fill the buffer and decodes it (GetData); blobs go through the dataset's blob streams.
#include "package/dataset/ZpDatasetFields.h"

#include <QString>
#include <cstdint>

// Only pointers to these two classes appear below, so forward declarations are enough; code that
// uses their members has to include their definitions.
class TStream;
class TStrings;

// The stored form is 8-bit characters with a terminator, so a setter for a number, boolean or date
// has to produce text first and the matching getter has to parse it again. Such a read depends on
// the content: "12" can become an integer, "abc" cannot.
class TZpStringField : public TZpField
{
    ZP_FIELD_CLASS(TZpStringField)
public:
    explicit TZpStringField(TComponent *AOwner = nullptr);
    // Static and therefore not dispatched at run time: the class named in the call decides which
    // check applies. TZpWideStringField declares none of its own and shares this one, while the
    // binary, blob and variant classes each hide it with their own rule.
    static void CheckTypeSize(int Value); // negative sizes are refused
    bool FixedChar() const { return FFixedChar; }
    // Just stores the flag; no change is announced from here.
    void SetFixedChar(bool Value) { FFixedChar = Value; }

    void SetAsBoolean(bool Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsSingle(float Value) override;
    void SetAsFloat(double Value) override;
    void SetAsExtended(double Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    void SetAsLongWord(uint32_t Value) override;
    void SetAsSQLTimeStamp(const TSQLTimeStamp &Value) override;
    void SetAsString(const QString &Value) override;
    void SetAsAnsiString(const QByteArray &Value) override;
    void AppendAsString(QString &Text) override;
    void SetFieldProps(TZpFieldDef *FieldDef) override;
    void SetFieldDefProps(TZpFieldDef *FieldDef) override;

protected:
    bool GetAsBoolean() override;
    TDateTime GetAsDateTime() override;
    float GetAsSingle() override;
    double GetAsFloat() override;
    double GetAsExtended() override;
    int32_t GetAsInteger() override;
    int64_t GetAsLargeInt() override;
    uint32_t GetAsLongWord() override;
    TSQLTimeStamp GetAsSQLTimeStamp() override;
    QString GetAsString() override;
    QByteArray GetAsAnsiString() override;
    QByteArray GetAsBytes() override;
    Variant GetAsVariant() override;
    // The extra byte is room for the terminator, so a field of Size 20 needs 21 bytes. Leaving it
    // out would let a value of full length run past the end of its buffer.
    int GetDataSize() const override { return FSize + 1; }
    int GetIOSize() const override;
    // Counts characters, not bytes, so the terminator is left out. The wide class inherits this
    // unchanged: at Size 20 both have a width of 20, although their data sizes are 21 and 42.
    int GetDefaultWidth() const override { return FSize; }
    QString GetText(bool DisplayText) override;
    void SetVarValue(const Variant &Value) override;

private:
    // The result has to be tested before Value is used, since an empty string is a valid content
    // and does not by itself mean null.
    bool ReadValue(QByteArray &Value); // the characters up to the terminator; false when null
    bool FFixedChar = false;
};

// Keeps the text in two-byte units, so the string and byte conversions of the parent, which work
// on 8-bit characters, are replaced. The numeric, boolean and date conversions are not redeclared
// and run the parent's code on this class's data, so they have to reach the text through virtual
// methods.
class TZpWideStringField : public TZpStringField
{
    ZP_FIELD_CLASS(TZpWideStringField)
public:
    explicit TZpWideStringField(TComponent *AOwner = nullptr);
    void SetAsString(const QString &Value) override;
    void SetAsAnsiString(const QByteArray &Value) override;
    void AppendAsString(QString &Text) override; // not 8-bit text
    // Two-byte text has zero bytes inside ordinary characters: "A" is 41 00 in little-endian
    // order. A copy that stopped at the first zero byte, as is right for 8-bit text, would cut the
    // value after half a character.
    void CopyData(const QByteArray &Source, QByteArray &Dest) override;

protected:
    QString GetAsString() override;
    QString GetAsWideString() override;
    QByteArray GetAsAnsiString() override;
    QByteArray GetAsBytes() override;
    Variant GetAsVariant() override;
    // Two bytes for each of the FSize units plus a two-byte terminator: Size 20 gives 2 * 20 + 2 =
    // 42.
    int GetDataSize() const override { return 2 * FSize + 2; }
    int GetIOSize() const override;
    QString GetText(bool DisplayText) override;
    void SetVarValue(const Variant &Value) override;

private:
    bool ReadValue(QString &Value);
    // Gives a raw pointer and a count in place of a string of its own. The result and Present are
    // two separate answers, so a caller has to look at both before it touches Chars.
    bool PeekValue(const char *&Chars, qsizetype &Count, bool &Present);
};

// Holds what the number classes share: the two text formats and the error helpers. RangeError
// takes its figures as double for all of them, so 64-bit values beyond 2^53 can arrive rounded in
// the message. That affects only the text, not the comparison made before it.
class TZpNumericField : public TZpField
{
    ZP_FIELD_CLASS(TZpNumericField)
public:
    explicit TZpNumericField(TComponent *AOwner = nullptr) : TZpField(AOwner) {}
    // Returns a reference to the member, not a copy, so a later SetDisplayFormat changes what a
    // kept reference shows, and the reference must not outlive the field.
    const QString &DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &Value);
    const QString &EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString &Value);

    // "%g is not a valid value for field '%s'. The allowed range is %g to %g"
    [[noreturn]] void RangeError(double Value, double Min, double Max) const;
    // Marked noreturn, so the compiler may drop whatever follows a call. The body has to leave by
    // an exception on each path; returning normally would be undefined behaviour.
    [[noreturn]] void InvalidIntegerError(const QString &Value) const;
    [[noreturn]] void InvalidFloatValue(const QString &Value) const;

protected:
    // The format for the text: the display format for display text or when there is no edit
    // format, else the edit format.
    const QString &TextFormat(bool DisplayText) const;

private:
    // Both formats can be empty. With a display format of "0.00" and no edit format, TextFormat
    // yields "0.00" for edit text too; once an edit format is set, the two texts part ways.
    QString FDisplayFormat;
    QString FEditFormat;
};

// Base of the integers that fit an int32_t. The narrower classes below change the constructor and
// the data size only, so reading, writing and checking are done here for all of them and must
// respect GetDataSize when touching the stored bytes.
class TZpIntegerField : public TZpNumericField
{
    ZP_FIELD_CLASS(TZpIntegerField)
public:
    explicit TZpIntegerField(TComponent *AOwner = nullptr);
    void AppendAsString(QString &Text) override;
    int32_t MinValue() const { return FMinValue; }
    int32_t MaxValue() const { return FMaxValue; }
    // A limit outside the class range raises the range error with the class range.
    void SetMinValue(int64_t Value);
    // Takes 64 bits so that a limit outside the 32-bit range arrives intact and can be refused.
    // Through an int32_t parameter 3000000000 would already have wrapped to -1294967296 and looked
    // like a legal limit.
    void SetMaxValue(int64_t Value);

    void SetAsSingle(float Value) override;
    void SetAsFloat(double Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    void SetAsLongWord(uint32_t Value) override;
    void SetAsString(const QString &Value) override;

protected:
    // Virtual, so a descendant can supply the number from elsewhere. The bool is needed because
    // each int32_t is a legal number and none is left over to stand for null.
    virtual bool GetValue(int32_t &Value);
    float GetAsSingle() override;
    double GetAsFloat() override;
    int32_t GetAsInteger() override;
    int64_t GetAsLargeInt() override;
    uint32_t GetAsLongWord() override;
    QString GetAsString() override;
    Variant GetAsVariant() override;
    int GetDataSize() const override { return 4; }
    // Stays at 4 for the smaller descendants, which override only GetDataSize. A two-byte or
    // one-byte field therefore still reports four bytes here, the size of the int32_t that
    // GetValue fills.
    int GetIOSize() const override { return 4; }
    QString GetText(bool DisplayText) override;
    void SetVarValue(const Variant &Value) override;

    // Takes int64_t so that values from the unsigned and 64-bit setters can be compared before
    // they are narrowed: 4000000000 is seen as too large here, whereas after a cast it would be a
    // negative number within range. It is not virtual; what differs by class is the pair of range
    // fields.
    void CheckRange(int64_t Value) const;
    // The limits of the type itself, as opposed to FMinValue and FMaxValue, which are set for a
    // single field. They are protected so that a descendant's constructor can narrow them to what
    // its data size holds.
    int32_t FMinRange = INT32_MIN;
    int32_t FMaxRange = INT32_MAX;

private:
    int32_t FMinValue = 0;
    int32_t FMaxValue = 0;
};

class TZpSmallintField : public TZpIntegerField
{
    ZP_FIELD_CLASS(TZpSmallintField)
public:
    explicit TZpSmallintField(TComponent *AOwner = nullptr);

protected:
    int GetDataSize() const override { return 2; }
};

// Has the same data size as TZpByteField, so the size alone cannot tell how to widen a stored
// byte: FF is -1 when signed and 255 when unsigned.
class TZpShortintField : public TZpIntegerField
{
    ZP_FIELD_CLASS(TZpShortintField)
public:
    explicit TZpShortintField(TComponent *AOwner = nullptr);

protected:
    int GetDataSize() const override { return 1; }
};

class TZpByteField : public TZpIntegerField
{
    ZP_FIELD_CLASS(TZpByteField)
public:
    explicit TZpByteField(TComponent *AOwner = nullptr);

protected:
    int GetDataSize() const override { return 1; }
};

class TZpWordField : public TZpIntegerField
{
    ZP_FIELD_CLASS(TZpWordField)
public:
    explicit TZpWordField(TComponent *AOwner = nullptr);

protected:
    int GetDataSize() const override { return 2; }
};

// Stands beside TZpIntegerField and not under it, because values up to 4294967295 do not fit the
// int32_t that class works with. Taking an integer argument as unsigned means that -1 passed to
// AssignValue becomes 4294967295. The using declaration there keeps the other AssignValue
// overloads of TZpField visible, which the override would otherwise hide.
class TZpLongWordField : public TZpNumericField
{
    ZP_FIELD_CLASS(TZpLongWordField)
public:
    explicit TZpLongWordField(TComponent *AOwner = nullptr);
    uint32_t MinValue() const { return FMinValue; }
    uint32_t MaxValue() const { return FMaxValue; }
    // Signed 64-bit on purpose: -1 is still recognisable as below zero here, while a uint32_t
    // parameter would have turned it into 4294967295.
    void SetMinValue(int64_t Value);
    void SetMaxValue(int64_t Value);

    void SetAsSingle(float Value) override;
    void SetAsFloat(double Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    void SetAsLongWord(uint32_t Value) override;
    void SetAsString(const QString &Value) override;
    // An integer argument is taken as its unsigned 32-bit value.
    void AssignValue(const TVarRec &Value) override;
    using TZpField::AssignValue;

protected:
    virtual bool GetValue(uint32_t &Value);
    float GetAsSingle() override;
    double GetAsFloat() override;
    // The upper half of the unsigned range has no int32_t equal: 3000000000 fits the field but not
    // this result. GetAsLargeInt can return each stored value unchanged.
    int32_t GetAsInteger() override;
    int64_t GetAsLargeInt() override;
    uint32_t GetAsLongWord() override;
    QString GetAsString() override;
    Variant GetAsVariant() override;
    int GetDataSize() const override { return 4; }
    int GetIOSize() const override { return 4; }
    QString GetText(bool DisplayText) override;
    void SetVarValue(const Variant &Value) override;

private:
    // Takes the refused value as int64_t so that a negative or oversized number can be reported as
    // it was given, before any cast to 32 bits.
    [[noreturn]] void RangeErrorFor(int64_t Value) const;
    uint32_t FMinValue = 0;
    uint32_t FMaxValue = 0;
};

class TZpLargeintField : public TZpNumericField
{
    ZP_FIELD_CLASS(TZpLargeintField)
public:
    explicit TZpLargeintField(TComponent *AOwner = nullptr);
    void AppendAsString(QString &Text) override;
    int64_t MinValue() const { return FMinValue; }
    int64_t MaxValue() const { return FMaxValue; }
    // Needs no check against a class range, unlike the 32-bit classes, since each int64_t is a
    // value the field can hold.
    void SetMinValue(int64_t Value) { FMinValue = Value; }
    void SetMaxValue(int64_t Value) { FMaxValue = Value; }

    void SetAsSingle(float Value) override;
    void SetAsFloat(double Value) override;
    void SetAsExtended(double Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    void SetAsLongWord(uint32_t Value) override;
    void SetAsString(const QString &Value) override;

protected:
    bool GetValue(int64_t &Value);
    float GetAsSingle() override;
    // A double is exact for integers only up to 2^53, so 9007199254740993 comes back as
    // 9007199254740992. GetAsExtended also returns a double and gains nothing; GetAsLargeInt is
    // the exact way to read large keys.
    double GetAsFloat() override;
    double GetAsExtended() override;
    int32_t GetAsInteger() override;
    int64_t GetAsLargeInt() override;
    uint32_t GetAsLongWord() override;
    QString GetAsString() override;
    Variant GetAsVariant() override;
    int GetDataSize() const override { return 8; }
    // A default only and not an upper bound: the lowest int64_t, -9223372036854775808, takes 20
    // characters.
    int GetDefaultWidth() const override { return 15; }
    QString GetText(bool DisplayText) override;
    void SetVarValue(const Variant &Value) override;

private:
    int64_t FMinValue = 0;
    int64_t FMaxValue = 0;
};

class TZpFloatField : public TZpNumericField
{
    ZP_FIELD_CLASS(TZpFloatField)
public:
    explicit TZpFloatField(TComponent *AOwner = nullptr);
    void AppendAsString(QString &Text) override;
    bool currency() const { return FCurrency; }
    void SetCurrency(bool Value);
    int Precision() const { return FPrecision; }
    // Fifteen is the number of decimal digits a double keeps reliably. By the clamp, 20 becomes 15
    // and 0 becomes 2.
    void SetPrecision(int Value); // clamped to 2 .. 15
    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }
    void SetMinValue(double Value);
    void SetMaxValue(double Value);

    void SetAsSingle(float Value) override;
    void SetAsFloat(double Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    void SetAsLongWord(uint32_t Value) override;
    void SetAsString(const QString &Value) override;

protected:
    float GetAsSingle() override;
    double GetAsFloat() override;
    int32_t GetAsInteger() override;
    int64_t GetAsLargeInt() override;
    uint32_t GetAsLongWord() override;
    QString GetAsString() override;
    Variant GetAsVariant() override;
    int GetDataSize() const override { return 8; }
    QString GetText(bool DisplayText) override;
    void SetVarValue(const Variant &Value) override;

    bool GetValue(double &Value);
    // Protected, unlike the limits, so that a descendant such as TZpCurrencyField can set its
    // defaults directly without going through the public setters.
    bool FCurrency = false;
    int FPrecision = 15;

private:
    double FMinValue = 0;
    double FMaxValue = 0;
    bool FCheckRange = false;
};

// Adds only a constructor. The amount is stored as the parent's 8-byte double, not as a scaled
// decimal, so fractions such as 0.1 are held approximately and sums can carry the usual binary
// rounding.
class TZpCurrencyField : public TZpFloatField
{
    ZP_FIELD_CLASS(TZpCurrencyField)
public:
    explicit TZpCurrencyField(TComponent *AOwner = nullptr);
};

// A separate class and not a variant of TZpFloatField, because the stored form is a 4-byte float.
// Values coming in as double or as large integers lose digits: 16777217 is stored as 16777216.
class TZpSingleField : public TZpNumericField
{
    ZP_FIELD_CLASS(TZpSingleField)
public:
    explicit TZpSingleField(TComponent *AOwner = nullptr);
    bool currency() const { return FCurrency; }
    void SetCurrency(bool Value);
    int Precision() const { return FPrecision; }
    // Seven is about the number of decimal digits a float can carry, so 15, legal for
    // TZpFloatField, becomes 7 here.
    void SetPrecision(int Value); // clamped to 2 .. 7
    float MinValue() const { return FMinValue; }
    float MaxValue() const { return FMaxValue; }
    void SetMinValue(float Value) { FMinValue = Value; }
    void SetMaxValue(float Value) { FMaxValue = Value; }

    void SetAsSingle(float Value) override;
    void SetAsFloat(double Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    void SetAsLongWord(uint32_t Value) override;
    void SetAsString(const QString &Value) override;

protected:
    float GetAsSingle() override;
    double GetAsFloat() override;
    int32_t GetAsInteger() override;
    int64_t GetAsLargeInt() override;
    uint32_t GetAsLongWord() override;
    QString GetAsString() override;
    Variant GetAsVariant() override;
    int GetDataSize() const override { return 4; }
    QString GetText(bool DisplayText) override;
    void SetVarValue(const Variant &Value) override;

private:
    bool GetValue(float &Value);
    bool FCurrency = false;
    int FPrecision = 7;
    float FMinValue = 0;
    float FMaxValue = 0;
};

class TZpBooleanField : public TZpField
{
    ZP_FIELD_CLASS(TZpBooleanField)
public:
    explicit TZpBooleanField(TComponent *AOwner = nullptr);
    const QString &DisplayValues() const { return FDisplayValues; }
    // "true text;false text"; empty restores "True"/"False".
    void SetDisplayValues(const QString &Value);

    void SetAsBoolean(bool Value) override;
    // Any prefix of a text value, without regard to case; a prefix of both means false.
    void SetAsString(const QString &Value) override;

protected:
    bool GetAsBoolean() override;
    QString GetAsString() override;
    Variant GetAsVariant() override;
    // Two bytes, not the size of a C++ bool, so the value has to be converted to and from a 16-bit
    // form; copying a one-byte bool would leave the other byte undefined.
    int GetDataSize() const override { return 2; }
    int GetDefaultWidth() const override;
    void SetVarValue(const Variant &Value) override;

private:
    void LoadTextValues();
    QString FDisplayValues;
    // The order is the reverse of FDisplayValues, so that a bool can serve as the index: "Yes;No"
    // gives "No" at 0 and "Yes" at 1. With "On;Off" the input "of" means false, "on" means true,
    // and "o", which fits both, means false. The two members describe the same setting and have to
    // change together.
    QString FTextValues[2]; // [false, true]
};

// --- date and time ---

class TZpDateTimeField : public TZpField
{
    ZP_FIELD_CLASS(TZpDateTimeField)
public:
    explicit TZpDateTimeField(TComponent *AOwner = nullptr);
    const QString &DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &Value);

    void SetAsDateTime(TDateTime Value) override;
    void SetAsFloat(double Value) override;
    void SetAsSQLTimeStamp(const TSQLTimeStamp &Value) override;
    void SetAsString(const QString &Value) override;

protected:
    bool GetValue(TDateTime &Value);
    TDateTime GetAsDateTime() override;
    double GetAsFloat() override;
    TSQLTimeStamp GetAsSQLTimeStamp() override;
    QString GetAsString() override;
    Variant GetAsVariant() override;
    int GetDataSize() const override { return 8; }
    int GetIOSize() const override { return 8; }
    // Calls the virtual GetDataSize, so the width follows the class: 2 * 8 + 2 = 18 here, and 2 *
    // 4 + 2 = 10 in the date and time classes, which need no override of their own.
    int GetDefaultWidth() const override { return 2 * GetDataSize() + 2; }
    QString GetText(bool DisplayText) override;
    void SetVarValue(const Variant &Value) override;

private:
    QString FDisplayFormat;
};

// Stores 4 bytes but inherits the I/O size of 8, the same split as in TZpTimeField. The inherited
// code works with a full TDateTime, so the conversion between the two sizes has to take place on
// the way to and from the dataset.
class TZpDateField : public TZpDateTimeField
{
    ZP_FIELD_CLASS(TZpDateField)
public:
    explicit TZpDateField(TComponent *AOwner = nullptr);

protected:
    int GetDataSize() const override { return 4; }
};

class TZpTimeField : public TZpDateTimeField
{
    ZP_FIELD_CLASS(TZpTimeField)
public:
    explicit TZpTimeField(TComponent *AOwner = nullptr);

protected:
    int GetDataSize() const override { return 4; }
};

class TZpSQLTimeStampField : public TZpField
{
    ZP_FIELD_CLASS(TZpSQLTimeStampField)
public:
    explicit TZpSQLTimeStampField(TComponent *AOwner = nullptr);
    const QString &DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &Value);

    void SetAsDateTime(TDateTime Value) override;
    void SetAsFloat(double Value) override;
    void SetAsSQLTimeStamp(const TSQLTimeStamp &Value) override;
    void SetAsString(const QString &Value) override;

protected:
    TDateTime GetAsDateTime() override;
    double GetAsFloat() override;
    TSQLTimeStamp GetAsSQLTimeStamp() override;
    QString GetAsString() override;
    Variant GetAsVariant() override;
    // The offset class below overrides this with 20, the 16 bytes of the plain time stamp plus 4
    // for the offset. Code here that sizes a buffer has to ask GetDataSize and not assume 16. The
    // default width follows too: 34 here and 42 there.
    int GetDataSize() const override { return 16; }
    int GetDefaultWidth() const override { return 2 * GetDataSize() + 2; }
    QString GetText(bool DisplayText) override;
    void SetVarValue(const Variant &Value) override;

private:
    QString FDisplayFormat;
};

// SetAsFloat, GetAsFloat, GetAsString and GetAsSQLTimeStamp are not redeclared, so the parent's
// versions also run on the 20-byte form. A change to one of those has to be checked against both
// layouts.
class TZpSQLTimeStampOffsetField : public TZpSQLTimeStampField
{
    ZP_FIELD_CLASS(TZpSQLTimeStampOffsetField)
public:
    explicit TZpSQLTimeStampOffsetField(TComponent *AOwner = nullptr);

    void SetAsDateTime(TDateTime Value) override;
    // A plain time stamp is stored with offset 0, so that no stale offset bytes go along.
    void SetAsSQLTimeStamp(const TSQLTimeStamp &Value) override;
    void SetAsSQLTimeStampOffset(const TSQLTimeStampOffset &Value) override;
    void SetAsString(const QString &Value) override;

protected:
    TDateTime GetAsDateTime() override;
    TSQLTimeStampOffset GetAsSQLTimeStampOffset() override;
    Variant GetAsVariant() override;
    int GetDataSize() const override { return 20; }
    QString GetText(bool DisplayText) override;
    void SetVarValue(const Variant &Value) override;
};

// --- bytes ---

class TZpBinaryField : public TZpField
{
    ZP_FIELD_CLASS(TZpBinaryField)
public:
    explicit TZpBinaryField(TComponent *AOwner = nullptr);
    // Size 0 is refused (and, since the size is a byte count, a negative one).
    static void CheckTypeSize(int Value);

    void SetAsString(const QString &Value) override;
    void SetAsAnsiString(const QByteArray &Value) override;
    void SetText(const QString &Value) override; // refused: "... as type Text"
    void CopyData(const QByteArray &Source, QByteArray &Dest) override;

protected:
    QString GetAsString() override;
    QByteArray GetAsAnsiString() override;
    Variant GetAsVariant() override;
    QString GetText(bool DisplayText) override;
    void SetVarValue(const Variant &Value) override;
};

class TZpBytesField : public TZpBinaryField
{
    ZP_FIELD_CLASS(TZpBytesField)
public:
    explicit TZpBytesField(TComponent *AOwner = nullptr);

protected:
    // The raw bytes with no terminator and no length, so the data size is the declared Size
    // itself.
    int GetDataSize() const override { return FSize; }
};

class TZpVarBytesField : public TZpBytesField
{
    ZP_FIELD_CLASS(TZpVarBytesField)
public:
    explicit TZpVarBytesField(TComponent *AOwner = nullptr);
    // Exactly DataSize bytes carry the length in front and go whole in native form.
    void SetAsBytes(const QByteArray &Value) override;

protected:
    // Two bytes in front hold the length, so Size 10 gives 12, and the length cannot count past
    // 65535. SetAsBytes tells the two input forms apart by this number: 12 bytes are taken as
    // already prefixed, so 12 bytes of plain content must not be passed, as their first two would
    // be read as a length.
    int GetDataSize() const override { return FSize + 2; }
    void SetAsByteArray(const Variant &Value) override;
};

// --- blobs ---

enum TZpBlobDisplayValue : uint8_t { dvClass, dvFull, dvClip, dvFit };

class TZpBlobField : public TZpField
{
    ZP_FIELD_CLASS(TZpBlobField)
public:
    explicit TZpBlobField(TComponent *AOwner = nullptr);
    static void CheckTypeSize(int) {}
    // Static, so the answer belongs to the class named in the call; a call through a TZpField
    // pointer does not reach this one.
    static bool IsBlob() { return true; }

    TZpBlobType BlobType() const { return FDataType; }
    // Goes through the virtual SetFieldType so that its filter applies here as well: a type that
    // is not a blob type leaves BlobType as it was.
    void SetBlobType(TZpBlobType Value) { SetFieldType(Value); }
    void SetFieldType(TZpFieldType Value) override; // blob types only; others are ignored
    TZpBlobDisplayValue DisplayValue() const { return FDisplayValue; }
    void SetDisplayValue(TZpBlobDisplayValue Value);
    // The size is an int, so it can express at most 2147483647. A descendant changes the answer by
    // overriding GetBlobSize, not this wrapper.
    int BlobSize() { return GetBlobSize(); }
    bool Modified() const;
    void SetModified(bool Value);

    void SetAsString(const QString &Value) override;
    void SetAsWideString(const QString &Value) override;
    void SetAsAnsiString(const QByteArray &Value) override;
    void SetAsBytes(const QByteArray &Value) override;
    void Clear() override;
    void FreeBuffers() override;
    void Assign(TPersistent *Source) override;
    // The overload is picked by the static type of the argument. A list handed over through a
    // TPersistent pointer goes to the other Assign, which has to find out the kind of source by
    // itself.
    void Assign(TStrings *Source) { LoadFromStrings(Source); }
    void AssignTo(TStrings *Dest) { SaveToStrings(Dest); }

    void LoadFromBlob(TZpBlobField *Blob);
    void LoadFromStream(TStream *Stream);
    void SaveToStream(TStream *Stream);
    void LoadFromFile(const QString &FileName);
    // The file is replaced only once the whole blob is written.
    void SaveToFile(const QString &FileName);
    void LoadFromStrings(TStrings *Strings);
    void SaveToStrings(TStrings *Strings);

protected:
    virtual int GetBlobSize();
    QString GetAsString() override;
    QString GetAsWideString() override;
    QByteArray GetAsAnsiString() override;
    QByteArray GetAsBytes() override;
    Variant GetAsVariant() override;
    QString GetClassDesc() override;
    // Blob content lives behind a stream and not in the transfer buffer, so null, like Clear,
    // needs an implementation of its own.
    bool GetIsNull() override;
    QString GetText(bool DisplayText) override;
    void SetVarValue(const Variant &Value) override;

    // Works on raw bytes without regard to character width. A descendant holding UTF-16 has to
    // convert around it: "abc" is six bytes there and three as 8-bit text.
    QByteArray ReadContent();
    void WriteContent(const QByteArray &Bytes);
    TStream *OpenStream(TZpBlobStreamMode Mode);

private:
    int FModifiedRecord = 0;
    bool FModified = false;
    TZpBlobDisplayValue FDisplayValue = dvClass;
};

// Replaces the QString conversions because its content is 8-bit text. Access through QByteArray
// needs no conversion and stays with TZpBlobField.
class TZpMemoField : public TZpBlobField
{
    ZP_FIELD_CLASS(TZpMemoField)
public:
    explicit TZpMemoField(TComponent *AOwner = nullptr);
    void SetAsString(const QString &Value) override;
    void SetAsWideString(const QString &Value) override;

protected:
    int32_t GetAsInteger() override;
    QString GetAsString() override;
    QString GetAsWideString() override;
    Variant GetAsVariant() override;
};

// The mirror image of TZpMemoField: here the QByteArray access is redeclared, since 8-bit text has
// to be widened to UTF-16 and back, while SetAsWideString and GetAsWideString are inherited from
// TZpBlobField.
class TZpWideMemoField : public TZpBlobField
{
    ZP_FIELD_CLASS(TZpWideMemoField)
public:
    explicit TZpWideMemoField(TComponent *AOwner = nullptr);
    void SetAsAnsiString(const QByteArray &Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsString(const QString &Value) override;

protected:
    QByteArray GetAsAnsiString() override;
    int32_t GetAsInteger() override;
    QString GetAsString() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant &Value) override;
};

// --- variants ---

class TZpVariantField : public TZpField
{
    ZP_FIELD_CLASS(TZpVariantField)
public:
    explicit TZpVariantField(TComponent *AOwner = nullptr);
    // Accepts any number, since a size in characters or bytes has no meaning for a variant.
    static void CheckTypeSize(int) {}

    void SetAsBoolean(bool Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsSingle(float Value) override;
    void SetAsFloat(double Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    void SetAsLongWord(uint32_t Value) override;
    void SetAsSQLTimeStamp(const TSQLTimeStamp &Value) override;
    void SetAsString(const QString &Value) override;

protected:
    bool GetAsBoolean() override;
    TDateTime GetAsDateTime() override;
    float GetAsSingle() override;
    double GetAsFloat() override;
    int32_t GetAsInteger() override;
    int64_t GetAsLargeInt() override;
    uint32_t GetAsLongWord() override;
    TSQLTimeStamp GetAsSQLTimeStamp() override;
    QString GetAsString() override;
    Variant GetAsVariant() override;
    // Fixed, whatever kind of value is held. It must stay in step with what the dataset writes
    // into the buffer for a variant.
    int GetIOSize() const override { return 24; }
    int GetDefaultWidth() const override { return 15; }
    void SetVarValue(const Variant &Value) override;
};
