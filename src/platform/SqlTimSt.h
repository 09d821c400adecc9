#pragma once
// SQL time stamps: the 16-byte record (and its 20-byte form with a time-zone offset) in which
// date-time values travel in packed rows, parameter lists and fields, with their null values,
// conversions and variant types.
#include "platform/DateUtils.h"

#include <QString>

#include <cstddef>
#include <cstdint>

struct TSQLTimeStamp
{
    int16_t Year = 0;
    uint16_t Month = 0;
    uint16_t Day = 0;
    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t Second = 0;
    uint32_t Fractions = 0; // milliseconds

    friend bool operator==(const TSQLTimeStamp &, const TSQLTimeStamp &) = default;
};
static_assert(sizeof(TSQLTimeStamp) == 16 && offsetof(TSQLTimeStamp, Fractions) == 12);

struct TSQLTimeStampOffset
{
    int16_t Year = 0;
    uint16_t Month = 0;
    uint16_t Day = 0;
    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t Second = 0;
    uint32_t Fractions = 0; // milliseconds
    int16_t TimeZoneHour = 0;
    int16_t TimeZoneMinute = 0; // carries the sign of the offset too when the hour is 0

    friend bool operator==(const TSQLTimeStampOffset &, const TSQLTimeStampOffset &) = default;
};
static_assert(sizeof(TSQLTimeStampOffset) == 20 && offsetof(TSQLTimeStampOffset, TimeZoneHour) == 16);

// All fields zero.
inline constexpr TSQLTimeStamp NullSQLTimeStamp{};
inline constexpr TSQLTimeStampOffset NullSQLTimeStampOffset{};

bool IsSQLTimeStampBlank(const TSQLTimeStamp &value);       // equal to NullSQLTimeStamp
bool IsSQLTimeStampOffsetBlank(const TSQLTimeStampOffset &value);
// Raises EConvertError "Invalid SQL time stamp" unless the record is blank or a real moment
// (month 1..12, day within the month, hour < 24, minute and second < 60, fractions < 1000).
void CheckSqlTimeStamp(const TSQLTimeStamp &value);

// Blank converts to 0. Others are checked (CheckSqlTimeStamp) first.
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp &value);
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value);
// The wall-clock time of the record (its offset is not applied).
TDateTime SQLTimeStampOffsetToDateTime(const TSQLTimeStampOffset &value);
// With the local time zone's offset at that moment.
TSQLTimeStampOffset DateTimeToSQLTimeStampOffset(TDateTime value);
TSQLTimeStampOffset DateTimeToSQLTimeStampOffset(TDateTime value, int tzHour, int tzMinute);
TSQLTimeStamp ConvertFromSQLTimeStampOffset(const TSQLTimeStampOffset &value); // drops the offset
TSQLTimeStampOffset ConvertToSQLTimeStampOffset(const TSQLTimeStamp &value);    // offset 0

// FormatDateTime of the record's date-time; an empty format is "c" (short date and long time,
// the time left out at midnight) — the milliseconds show only through "z"/"zzz" of the format.
QString SQLTimeStampToStr(const QString &format, const TSQLTimeStamp &value,
                          const TFormatSettings &fs = FormatSettings);
// As above followed by " +hh:mm" / " -hh:mm".
QString SQLTimeStampOffsetToStr(const QString &format, const TSQLTimeStampOffset &value,
                                const TFormatSettings &fs = FormatSettings);
// The date and time of StrToDateTime (fractions of seconds kept to the millisecond);
// EConvertError "'%s' is not a valid date and time" for anything else.
TSQLTimeStamp StrToSQLTimeStamp(const QString &s, const TFormatSettings &fs = FormatSettings);
bool TryStrToSQLTimeStamp(const QString &s, TSQLTimeStamp &value,
                          const TFormatSettings &fs = FormatSettings);
// A time stamp optionally followed by an offset "+hh:mm", "-hh:mm", "+hhmm" or "Z"
// (offset 0 when there is none).
TSQLTimeStampOffset StrToSQLTimeStampOffset(const QString &s, const TFormatSettings &fs = FormatSettings);
bool TryStrToSQLTimeStampOffset(const QString &s, TSQLTimeStampOffset &value,
                                const TFormatSettings &fs = FormatSettings);

// ---------------------------------------------------------------------------------------------
// Variant support (the Variant class is in platform/Variants.h, included at the end)

class Variant;

uint16_t VarSQLTimeStamp();       // the variant type code of SQL time stamps
uint16_t VarSQLTimeStampOffset(); // ... and of SQL time stamps with offset
bool VarIsSQLTimeStamp(const Variant &v);
bool VarIsSQLTimeStampOffset(const Variant &v);
Variant VarSQLTimeStampCreate(const TSQLTimeStamp &value);
Variant VarSQLTimeStampCreate(TDateTime value);
Variant VarSQLTimeStampCreate(const QString &value);
Variant VarSQLTimeStampOffsetCreate(const TSQLTimeStampOffset &value);
Variant VarSQLTimeStampOffsetCreate(TDateTime value);
Variant VarSQLTimeStampOffsetCreate(const QString &value);
// Time stamps pass unchanged (an offset one loses its offset); dates and numbers convert as
// date-times, strings through StrToSQLTimeStamp; Null and others raise EVariantTypeCastError.
TSQLTimeStamp VarToSQLTimeStamp(const Variant &v);
TSQLTimeStampOffset VarToSQLTimeStampOffset(const Variant &v);

#include "platform/Variants.h"
