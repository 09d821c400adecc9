#pragma once
// Date-time values as the platform keeps them: a double of days since 30 December 1899 with the
// time of day as fraction. Before that day the integral part is negative and the fraction
// still counts forward from midnight (-1.25 is 29 December 1899, 06:00).
#include "platform/SysUtils.h"

#include <QString>

class QDateTime;

#include <cstdint>
#include <functional>

using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerHour = 60;
inline constexpr int SecsPerMin = 60;
inline constexpr int MSecsPerSec = 1000;
inline constexpr int MinsPerDay = HoursPerDay * MinsPerHour;
inline constexpr int SecsPerDay = MinsPerDay * SecsPerMin;
inline constexpr int MSecsPerDay = SecsPerDay * MSecsPerSec;
// Day number (1 = 1 January of year 1) of date-time 0.0.
inline constexpr int DateDelta = 693594;
// Date-time of 1 January 1970.
inline constexpr int UnixDateDelta = 25569;

// Day number and milliseconds since midnight.
struct TTimeStamp
{
    int32_t Time = 0; // milliseconds since midnight
    int32_t Date = 0; // day number, 1 = 1 January of year 1
};

// Outside years 1..9999, or for NaN, the result is {0, 0}, which no date decodes from.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp &value); // EConvertError for an invalid one
double TimeStampToMSecs(const TTimeStamp &value);
TTimeStamp MSecsToTimeStamp(double msecs);

// ---------------------------------------------------------------------------------------------
// Encoding and decoding (years 1..9999)

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
int DaysInMonth(TDateTime value);
int DaysInAYear(int year);

// EConvertError "Invalid argument to date encode" / "Invalid argument to time encode"
// (EncodeDateTime reports whichever part is wrong).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
// The date and time of a QDateTime as it reads in its own time spec (to the millisecond).
TDateTime EncodeQDateTime(const QDateTime &At);
bool TryEncodeDate(int year, int month, int day, TDateTime &value);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &value);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime &value);

// Times are decoded to the nearest millisecond (0.5 ms rounds up).
void DecodeDate(TDateTime value, uint16_t &year, uint16_t &month, uint16_t &day);
void DecodeTime(TDateTime value, uint16_t &hour, uint16_t &min, uint16_t &sec, uint16_t &msec);
void DecodeDateTime(TDateTime value, uint16_t &year, uint16_t &month, uint16_t &day,
                    uint16_t &hour, uint16_t &min, uint16_t &sec, uint16_t &msec);

int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
int HourOf(TDateTime value);
int MinuteOf(TDateTime value);
int SecondOf(TDateTime value);
int MilliSecondOf(TDateTime value);

int DayOfWeek(TDateTime value);    // 1 = Sunday .. 7 = Saturday
int DayOfTheWeek(TDateTime value); // ISO: 1 = Monday .. 7 = Sunday
// ISO 8601 week (weeks start on Monday; week 1 holds the year's first Thursday).
int WeekOfTheYear(TDateTime value);
int WeekOfTheYear(TDateTime value, int &year);

// ---------------------------------------------------------------------------------------------
// Arithmetic

TDateTime DateOf(TDateTime value); // midnight of the day
TDateTime TimeOf(TDateTime value); // the time of day alone
// Months added with the day clamped to the target month's length; the time is kept.
TDateTime IncMonth(TDateTime value, int months = 1);
TDateTime IncYear(TDateTime value, int years = 1);
TDateTime IncWeek(TDateTime value, int weeks = 1);
TDateTime IncDay(TDateTime value, int days = 1);
TDateTime IncHour(TDateTime value, int64_t hours = 1);
TDateTime IncMinute(TDateTime value, int64_t minutes = 1);
TDateTime IncSecond(TDateTime value, int64_t seconds = 1);
TDateTime IncMilliSecond(TDateTime value, int64_t msecs = 1);

TDateTime StartOfTheDay(TDateTime value);
TDateTime EndOfTheDay(TDateTime value); // 23:59:59.999
TDateTime StartOfTheMonth(TDateTime value);
TDateTime EndOfTheMonth(TDateTime value);
TDateTime StartOfTheYear(TDateTime value);
TDateTime EndOfTheYear(TDateTime value);

// Whole units between two moments, always positive, counted on the millisecond scale.
int64_t MilliSecondsBetween(TDateTime now, TDateTime then);
int64_t SecondsBetween(TDateTime now, TDateTime then);
int64_t MinutesBetween(TDateTime now, TDateTime then);
int64_t HoursBetween(TDateTime now, TDateTime then);
int64_t DaysBetween(TDateTime now, TDateTime then);

int64_t DateTimeToUnix(TDateTime value); // seconds since 1970-01-01, the value taken as UTC
TDateTime UnixToDateTime(int64_t seconds);

// ---------------------------------------------------------------------------------------------
// The clock. Now reads the local wall clock unless a test has put its own clock in place.

TDateTime Now();
TDateTime Date();
TDateTime Time();
// Installs a replacement for the wall clock; an empty function restores the real one.
void SetNowFunction(std::function<TDateTime()> now);

// Puts a fixed or scripted clock in place for its lifetime.
class TNowOverride
{
public:
    explicit TNowOverride(std::function<TDateTime()> now);
    explicit TNowOverride(TDateTime fixed);
    TNowOverride(const TNowOverride &) = delete;
    TNowOverride &operator=(const TNowOverride &) = delete;
    ~TNowOverride();
};

// ---------------------------------------------------------------------------------------------
// Text

// The platform's date-time format letters: c d dd ddd dddd ddddd dddddd e ee g gg m mm mmm mmmm
// yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm / : 'text' "text"; "m" right after an
// "h" (or before an "s") means minutes. An empty format is "c".
QString FormatDateTime(const QString &format, TDateTime value,
                       const TFormatSettings &fs = FormatSettings);
QString DateToStr(TDateTime value, const TFormatSettings &fs = FormatSettings);     // "ddddd"
QString TimeToStr(TDateTime value, const TFormatSettings &fs = FormatSettings);     // "tt"
QString DateTimeToStr(TDateTime value, const TFormatSettings &fs = FormatSettings); // "c"

// Parsing in the order of the settings' ShortDateFormat, with the settings' date and time
// separators; a date of one or two numbers takes the current year or month; two-digit years
// go through TwoDigitYearCenturyWindow. Raise EConvertError "'%s' is not a valid date" /
// "'%s' is not a valid time" / "'%s' is not a valid date and time".
TDateTime StrToDate(const QString &s, const TFormatSettings &fs = FormatSettings);
TDateTime StrToDateDef(const QString &s, TDateTime def, const TFormatSettings &fs = FormatSettings);
bool TryStrToDate(const QString &s, TDateTime &value, const TFormatSettings &fs = FormatSettings);
TDateTime StrToTime(const QString &s, const TFormatSettings &fs = FormatSettings);
TDateTime StrToTimeDef(const QString &s, TDateTime def, const TFormatSettings &fs = FormatSettings);
bool TryStrToTime(const QString &s, TDateTime &value, const TFormatSettings &fs = FormatSettings);
TDateTime StrToDateTime(const QString &s, const TFormatSettings &fs = FormatSettings);
TDateTime StrToDateTimeDef(const QString &s, TDateTime def,
                           const TFormatSettings &fs = FormatSettings);
bool TryStrToDateTime(const QString &s, TDateTime &value, const TFormatSettings &fs = FormatSettings);
