#pragma once
// Conversions shared by the parameter list, the packed rows of remote result sets and the
// dataset packer of the server end: tagged binary forms of numbers, time stamps and lengths
// (one tag byte, little-endian payload), tolerant text parsers, token scanning of packed rows,
// UTF-8 helpers, a buffer-append helper and a class test by name.
#include "package/dataset/ZpDatasetTypes.h"
#include "platform/SqlTimSt.h"
#include "platform/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <typeinfo>

class TObject;

// Tags of the tagged forms.
inline constexpr char RudeTagFloat = 5;
inline constexpr char RudeTagBlobLength = 6;
inline constexpr char RudeTagCurrency = 9;
inline constexpr char RudeTagTimeStamp = 10;
inline constexpr char RudeTagStringLength = 11;
inline constexpr char RudeTagUMemoLength = 12;
inline constexpr char RudeTagUStringLength = 13;

QByteArray RudeFloatString(double Value);              // 9 bytes, tag 5
QByteArray RudeCurrencyString(Currency Value);         // 9 bytes, tag 9
QByteArray RudeTimeStampString(const TSQLTimeStamp &Value); // 17 bytes, tag 10
// 5-byte length prefixes; the value's bytes follow them in a packed row.
QByteArray RudeStringString(std::int32_t Length);   // tag 11, ANSI string
QByteArray RudeIntegerString(std::int32_t Length);  // tag 6, blob or memo; -1 for null
QByteArray RudeStringUString(std::int32_t Length);  // tag 13, UTF-8 string
QByteArray RudeIntegerUString(std::int32_t Length); // tag 12, UTF-8 memo

// The payload of a tagged form, or of the untagged payload alone (when it does not start with
// the tag); 0 for anything else.
double RudeStringFloat(const QByteArray &S);
Currency RudeStringCurrency(const QByteArray &S);
// The same rule; for any other input Value is left as it was.
void RudeStringTimeStamp(const QByteArray &S, TSQLTimeStamp &Value);
// The 32-bit payload of a 5-byte form that starts with Tag; 0 otherwise.
std::int32_t RudeStringInteger(const QByteArray &S, char Tag);

// Parsers that never raise: 0 for empty or unparsable text. They follow the process format
// settings (the decimal separator of StringToDouble, say) and nothing of the C or Qt locale.
double StringToDouble(const QByteArray &S);
Currency StringToCurrency(const QByteArray &S);
std::int64_t StringToInt64(const QByteArray &S); // 0 unless the whole text parses
QByteArray IntToAscii(std::int32_t Value);

// The 8-byte native value of the row store for a date-time text: 0 for "", "0" or a text
// that parses to 0; otherwise the day number (ftDate) or the milliseconds since midnight
// (ftTime) in the first four bytes, or for other types the full millisecond count as a double.
QByteArray ConvertDateTime(TZpFieldType FieldType, const QByteArray &S);

// 1-based positions; 0 when not found.
int ScanCC(const QByteArray &S, char C, int Count);
// '?' in Pattern matches any character; Start > 0 compares without regard to ASCII case,
// Start < 0 exactly, from position |Start|.
int ScanF(const QByteArray &S, const QByteArray &Pattern, int Start);
// The Index-th token of a text in which every token ends with Separator; "" when the
// separators around it are not both there.
QByteArray TokenCount(const QByteArray &S, int Index, char Separator);

// Appends S into Buffer at InUse (Buffer's length is its capacity, grown to twice the larger of
// its length and S's length when S does not fit); the caller cuts Buffer to InUse at the end.
void TomCat(const QByteArray &S, QByteArray &Buffer, int &InUse);

QByteArray RudeUTF8Encode(const QString &S);
QString RudeUTF8Decode(const QByteArray &S);

// True when the object's class or one of its ancestors has the given class's name, so that a
// class of the same name built into another module passes too; false without an object.
// No class (nullptr) gives false as well.
bool IsClass(const TObject *Obj, const std::type_info *Class);
template <class T>
bool IsClass(const TObject *Obj)
{
    return IsClass(Obj, &typeid(T));
}
inline bool CheckClass(const TObject *Obj, const std::type_info *Class)
{
    return IsClass(Obj, Class);
}

inline void *OffsetPointer(void *P, std::intptr_t Offset)
{
    return static_cast<char *>(P) + Offset;
}
