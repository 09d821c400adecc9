#pragma once
// Conversions between the Oracle value forms and the system's: the 7-byte DATE, the OCIDate
// record, timestamp descriptors, the UTF-8 codec of the layer (which falls back to the system
// code page), and a raw value buffer read as a Variant.
#include "package/oracle/OracleCI.h"
#include "platform/SysUtils.h"
#include "platform/Variants.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class IOracleSession;

// The Oracle DATE: century + 100, year of the century + 100, month, day, hour + 1, minute + 1,
// second + 1. Writing drops the milliseconds.
void DateTimeToOracleDate(TDateTime Value, unsigned char *Buffer);
// Never raises: a year of 0 or less, or a day the calendar refuses, gives the date -693594; a
// time part out of range gives no time.
TDateTime OracleDateToDateTime(const unsigned char *Buffer);
void DateTimeToROCIDate(TDateTime Value, ROCIDate &Date);
// Raises EConvertError for a date or time outside the calendar.
TDateTime ROCIDateToDateTime(const ROCIDate &Date);
// Reads a datetime descriptor of the session's environment (nanoseconds rounded to whole
// milliseconds, halves to even); a status other than OCI_SUCCESS is returned and Value kept.
sword TimestampToDateTime(IOracleSession *Session, void *ErrorHandle, void *Descriptor, TDateTime &Value);
sword DateTimeToTimestamp(IOracleSession *Session, void *ErrorHandle, TDateTime Value, void *Descriptor);
// The descriptor type of a timestamp buffer type: 188 → 69, 232 → 70, any other 68.
ub4 TimestampDTYPE(int BufferType);

// UTF-8 to UTF-16 units into Dest (when given, at most Capacity units), or only counted; the
// number of units, 0 and Error set on a malformed sequence.
int Utf8ToUnicode(char16_t *Dest, int Capacity, const char *Source, int SourceSize, bool &Error);
// UTF-16 to UTF-8 bytes, the same way round.
int UnicodeToUtf8(char *Dest, int Capacity, const char16_t *Source, int SourceSize, bool &Error);
// Whole strings; bad input falls back to the system code page and sets UTF8DecodeError /
// UTF8EncodeError. Never raise.
QString Utf8Decode(const QByteArray &Bytes);
QString Utf8Decode(QByteArrayView Bytes);
QByteArray Utf8Encode(const QString &Text);

// One element of a value buffer as a Variant, by buffer type: text (by character set), integer,
// float, DATE, timestamp descriptor; object, REF, LOB and cursor slots give their first four
// bytes. Length counts the bytes of UTF-16 text. Without a session the preference defaults apply
// and timestamps read 0.
Variant OracleToVariantData(QByteArrayView Buffer, int BufferType, int CharSetID, int Length, IOracleSession *Session);
