/*
 * Converts between calendar fields and TDateTime, a count of days from 1899-12-30 whose fraction
 * is the time of day, and calculates, formats and parses on top of that. Decoding runs through
 * DateTimeToTimeStamp, which splits a value into a day number and milliseconds; encoding checks
 * the fields and joins them with Combine. Steps of days or less go over a whole millisecond scale,
 * while months and years go through the calendar fields. FormatDateTime decodes once and walks the
 * format, and the parsers move a TScanner over the text. The replaceable clock is the shared
 * mutable state, guarded by ClockLock; parsing also asks it for the current year.
 */
#include "platform/DateUtils.h"

#include "platform/Exceptions.h"

#include <QDateTime>

#include <cmath>
#include <mutex>

namespace {

// Days since 1 January 1970 of a proleptic Gregorian date (the civil-from-days method).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the year before and the
    // leap day comes last.
    y -= m <= 2;
    // Blocks of 400 years have 146097 days each. The shift by 399 rounds down for negative years:
    // -1 falls in block -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 and February 11. The term (153 * month + 2) / 5 gives the days before a
    // month: 31 for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the block is 4 and doe is 135080, so 584388 + 135080 - 719468 gives 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year blocks.
void CivilFromDays(int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing by 365. Day 1460 is a 29 February: (1460
    // - 1) / 365 stays in year 3, where a plain division would give year 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the following calendar year.
    year = int(y + (month <= 2));
}

// Days from 1970-01-01 to 1899-12-30 (date-time 0).
constexpr int64_t DayZero = DaysFromCivil(1899, 12, 30);

// A date-time from a day offset and a time of day, the platform's way: before day 0 the
// fraction is subtracted so that it still reads as a time after midnight.
TDateTime Combine(int64_t days, double time)
{
    // Day -1 at 06:00 becomes -1.25, not -0.75. DateTimeToTimeStamp reads it back the same way, so
    // dates and times have to be joined here and not by plain addition.
    return days >= 0 ? double(days) + time : double(days) - time;
}

// The moment as milliseconds on a continuous scale (0 = 1899-12-30 00:00).
int64_t ToMSecs(TDateTime value)
{
    const TTimeStamp ts = DateTimeToTimeStamp(value);
    return int64_t(ts.Date - DateDelta) * MSecsPerDay + ts.Time;
}

TDateTime FromMSecs(int64_t ms)
{
    int64_t days = ms / MSecsPerDay;
    int64_t rest = ms % MSecsPerDay;
    // Division truncates towards zero, so a negative rest is moved into the day before: -1 ms
    // becomes day -1 with 86399999 ms.
    if (rest < 0) {
        rest += MSecsPerDay;
        --days;
    }
    return Combine(days, double(rest) / MSecsPerDay);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Time stamps

TTimeStamp DateTimeToTimeStamp(TDateTime value)
{
    // Outside years 1..9999 (or not a number) there is no time stamp: both parts stay 0.
    if (!(value > -693594.0 && value < 2958466.0))
        return TTimeStamp();
    // Truncation and the absolute fraction undo Combine: -1.25 gives day -1 and 21600000 ms.
    double days = std::trunc(value);
    double ms = std::round(std::fabs(value - days) * MSecsPerDay);
    // Rounding can reach a full day, which Time must not hold: 1.9999999999 rounds to 86400000 ms
    // and becomes day 2 at midnight.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        days += value < 0 ? -1 : 1;
    }
    TTimeStamp ts;
    ts.Date = int32_t(days) + DateDelta;
    ts.Time = int32_t(ms);
    return ts;
}

TDateTime TimeStampToDateTime(const TTimeStamp &value)
{
    // Date has to be at least 1 and Time has to lie within one day, which also refuses the zero
    // stamp of an out-of-range date-time.
    if (value.Time < 0 || value.Time >= MSecsPerDay || value.Date <= 0)
        throw EConvertError(QStringLiteral("'%1.%2' is not a valid timestamp").arg(value.Date).arg(value.Time));
    return Combine(int64_t(value.Date) - DateDelta, double(value.Time) / MSecsPerDay);
}

double TimeStampToMSecs(const TTimeStamp &value)
{
    return double(value.Date) * MSecsPerDay + value.Time;
}

TTimeStamp MSecsToTimeStamp(double msecs)
{
    TTimeStamp ts;
    // Rounding down keeps Time from going negative: -1 ms gives day -1 and 86399999.
    const double days = std::floor(msecs / MSecsPerDay);
    ts.Date = int32_t(days);
    ts.Time = int32_t(msecs - days * MSecsPerDay);
    return ts;
}

// ---------------------------------------------------------------------------------------------
// Encoding and decoding

bool IsLeapYear(int year)
{
    // 2000 is a leap year, 1900 is not.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table; a bad one answers 0 days.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Gives 0 for a value outside the calendar, because DecodeDate then sets the month to 0.
int DaysInMonth(TDateTime value)
{
    uint16_t y, m, d;
    DecodeDate(value, y, m, d);
    return DaysInAMonth(y, m);
}

int DaysInAYear(int year)
{
    return IsLeapYear(year) ? 366 : 365;
}

bool TryEncodeDate(int year, int month, int day, TDateTime &value)
{
    // The day is tested last, when year and month are known to be in range. On failure value is
    // left untouched.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    // Moves the count from 1970 to day zero: 1970-01-01 is 0 - (-25569) = 25569.
    value = double(DaysFromCivil(year, unsigned(month), unsigned(day)) - DayZero);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &value)
{
    if (hour < 0 || hour >= HoursPerDay || min < 0 || min >= MinsPerHour || sec < 0 || sec >= SecsPerMin ||
        msec < 0 || msec >= MSecsPerSec)
        return false;
    // 06:00 is 21600000 ms of 86400000, so 0.25. The result stays below 1.
    value = double(((hour * MinsPerHour + min) * SecsPerMin + sec) * MSecsPerSec + msec) / MSecsPerDay;
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime &value)
{
    TDateTime date, time;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time))
        return false;
    // The date is a whole number, so the cast loses nothing; Combine gives the fraction the right
    // sign before day 0.
    value = Combine(int64_t(date), time);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime v;
    if (!TryEncodeDate(year, month, day, v))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return v;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime v;
    if (!TryEncodeTime(hour, min, sec, msec, v))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return v;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    const TDateTime date = EncodeDate(year, month, day);
    return Combine(int64_t(date), EncodeTime(hour, min, sec, msec));
}

// Takes the date and time fields as they stand, without changing the time zone. An invalid
// QDateTime has year 0 and so throws EConvertError.
TDateTime EncodeQDateTime(const QDateTime &At)
{
    const QDate d = At.date();
    const QTime t = At.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

void DecodeDate(TDateTime value, uint16_t &year, uint16_t &month, uint16_t &day)
{
    const TTimeStamp ts = DateTimeToTimeStamp(value);
    int y, m, d;
    // Taking off DateDelta gives days from 1899-12-30, and adding the negative DayZero turns them
    // into days from 1970.
    CivilFromDays(int64_t(ts.Date) - DateDelta + DayZero, y, m, d);
    // The zero stamp of an out-of-range value ends here. All three fields become 0, and
    // FormatDateTime tells such a value by its month of 0.
    if (ts.Date <= 0 || y > 9999) {
        year = month = day = 0; // outside the calendar the platform knows
        return;
    }
    year = uint16_t(y);
    month = uint16_t(m);
    day = uint16_t(d);
}

void DecodeTime(TDateTime value, uint16_t &hour, uint16_t &min, uint16_t &sec, uint16_t &msec)
{
    // The stamp is already rounded to the millisecond, so the fields are split off with whole
    // numbers: 3723004 gives 4 ms, 3 s, 2 min and 1 h.
    int t = DateTimeToTimeStamp(value).Time;
    msec = uint16_t(t % 1000);
    t /= 1000;
    sec = uint16_t(t % 60);
    t /= 60;
    min = uint16_t(t % 60);
    hour = uint16_t(t / 60);
}

void DecodeDateTime(TDateTime value, uint16_t &year, uint16_t &month, uint16_t &day, uint16_t &hour, uint16_t &min,
                    uint16_t &sec, uint16_t &msec)
{
    // Both calls round the value alike, so one that rounds up to midnight gives the next day
    // together with 0:00.
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

// Gives 0 for a value outside the calendar, as do MonthOf and DayOf.
int YearOf(TDateTime value)
{
    uint16_t y, m, d;
    DecodeDate(value, y, m, d);
    return y;
}

int MonthOf(TDateTime value)
{
    uint16_t y, m, d;
    DecodeDate(value, y, m, d);
    return m;
}

int DayOf(TDateTime value)
{
    uint16_t y, m, d;
    DecodeDate(value, y, m, d);
    return d;
}

int HourOf(TDateTime value)
{
    return DateTimeToTimeStamp(value).Time / 3600000;
}

int MinuteOf(TDateTime value)
{
    return DateTimeToTimeStamp(value).Time / 60000 % 60;
}

int SecondOf(TDateTime value)
{
    return DateTimeToTimeStamp(value).Time / 1000 % 60;
}

int MilliSecondOf(TDateTime value)
{
    return DateTimeToTimeStamp(value).Time % 1000;
}

int DayOfWeek(TDateTime value)
{
    const int date = DateTimeToTimeStamp(value).Date;
    // 1 is Sunday and 7 Saturday. Adding 7 before the second remainder keeps a negative day number
    // within 1..7.
    return ((date % 7) + 7) % 7 + 1;
}

// Renumbers the days so that Monday is 1 and Sunday 7.
int DayOfTheWeek(TDateTime value)
{
    const int dow = DayOfWeek(value); // 1 = Sunday
    return dow == 1 ? 7 : dow - 1;
}

// Gives the week number and, through year, the year it belongs to, which can differ from the
// calendar year. For Friday 2021-01-01 the Thursday is 2020-12-31, 365 days after 1 January 2020,
// so the answer is 365 / 7 + 1 = week 53 of 2020.
int WeekOfTheYear(TDateTime value, int &year)
{
    const int64_t day = DateTimeToTimeStamp(value).Date - DateDelta;
    // the Thursday of the value's Monday-based week decides the year
    const int64_t thursday = day - (DayOfTheWeek(value) - 1) + 3;
    int y, m, d;
    CivilFromDays(thursday + DayZero, y, m, d);
    year = y;
    const int64_t jan1 = DaysFromCivil(y, 1, 1) - DayZero;
    return int((thursday - jan1) / 7 + 1);
}

int WeekOfTheYear(TDateTime value)
{
    int year;
    return WeekOfTheYear(value, year);
}

// ---------------------------------------------------------------------------------------------
// Arithmetic

TDateTime DateOf(TDateTime value)
{
    // Goes through the stamp instead of truncating, so a value within half a millisecond of the
    // next midnight counts as the next day, in step with TimeOf.
    return double(DateTimeToTimeStamp(value).Date - DateDelta);
}

TDateTime TimeOf(TDateTime value)
{
    return double(DateTimeToTimeStamp(value).Time) / MSecsPerDay;
}

// Moves by calendar months and keeps the time of day. The day is cut to the length of the new
// month. A value outside the calendar, or a result outside years 1..9999, throws EConvertError
// from EncodeDate.
TDateTime IncMonth(TDateTime value, int months)
{
    const TTimeStamp ts = DateTimeToTimeStamp(value);
    uint16_t y, m, d;
    DecodeDate(value, y, m, d);
    // Months are counted from year 0 with January as 0. For 2024-01-31 plus one month the total is
    // 24289, which gives 2024, month 2, and the day is cut from 31 to 29.
    int64_t total = int64_t(y) * 12 + (m - 1) + months;
    const int ny = int(total / 12);
    const int nm = int(total % 12) + 1;
    const int nd = std::min<int>(d, DaysInAMonth(ny, nm));
    const TDateTime date = EncodeDate(ny, nm, nd);
    return Combine(int64_t(date), double(ts.Time) / MSecsPerDay);
}

TDateTime IncYear(TDateTime value, int years)
{
    // 29 February moves to 28 February when the target year is not a leap year.
    return IncMonth(value, years * 12);
}

TDateTime IncWeek(TDateTime value, int weeks)
{
    return IncDay(value, weeks * 7);
}

TDateTime IncDay(TDateTime value, int days)
{
    // Plain addition goes wrong across day 0: -1.25 (06:00) plus 2 would be 0.75, which reads as
    // 18:00. Over the millisecond scale the result is 1.25.
    return FromMSecs(ToMSecs(value) + int64_t(days) * MSecsPerDay);
}

TDateTime IncHour(TDateTime value, int64_t hours)
{
    // Adding whole milliseconds avoids the error of fractions such as 1/24, which a double cannot
    // hold exactly. Negative counts go back in time.
    return FromMSecs(ToMSecs(value) + hours * 3600000);
}

TDateTime IncMinute(TDateTime value, int64_t minutes)
{
    return FromMSecs(ToMSecs(value) + minutes * 60000);
}

TDateTime IncSecond(TDateTime value, int64_t seconds)
{
    return FromMSecs(ToMSecs(value) + seconds * 1000);
}

TDateTime IncMilliSecond(TDateTime value, int64_t msecs)
{
    return FromMSecs(ToMSecs(value) + msecs);
}

TDateTime StartOfTheDay(TDateTime value)
{
    return DateOf(value);
}

TDateTime EndOfTheDay(TDateTime value)
{
    // The last moment of a day is 23:59:59.999, as the stamps count whole milliseconds.
    return Combine(int64_t(DateOf(value)), double(MSecsPerDay - 1) / MSecsPerDay);
}

TDateTime StartOfTheMonth(TDateTime value)
{
    uint16_t y, m, d;
    DecodeDate(value, y, m, d);
    // Throws EConvertError for a value outside the calendar, whose year is 0.
    return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime value)
{
    uint16_t y, m, d;
    DecodeDate(value, y, m, d);
    return EndOfTheDay(EncodeDate(y, m, DaysInAMonth(y, m)));
}

TDateTime StartOfTheYear(TDateTime value)
{
    return EncodeDate(YearOf(value), 1, 1);
}

TDateTime EndOfTheYear(TDateTime value)
{
    return EndOfTheDay(EncodeDate(YearOf(value), 12, 31));
}

int64_t MilliSecondsBetween(TDateTime now, TDateTime then)
{
    const int64_t d = ToMSecs(now) - ToMSecs(then);
    // The sign is dropped, so the order of the arguments does not matter.
    return d < 0 ? -d : d;
}

int64_t SecondsBetween(TDateTime now, TDateTime then)
{
    // Counts full seconds: 1999 ms is 1. The larger units below cut off in the same way.
    return MilliSecondsBetween(now, then) / 1000;
}

int64_t MinutesBetween(TDateTime now, TDateTime then)
{
    return MilliSecondsBetween(now, then) / 60000;
}

int64_t HoursBetween(TDateTime now, TDateTime then)
{
    return MilliSecondsBetween(now, then) / 3600000;
}

int64_t DaysBetween(TDateTime now, TDateTime then)
{
    // Counts full periods of 24 hours, not midnights: from 23:00 to 01:00 the next day is 0.
    return MilliSecondsBetween(now, then) / MSecsPerDay;
}

int64_t DateTimeToUnix(TDateTime value)
{
    const int64_t ms = ToMSecs(value) - int64_t(UnixDateDelta) * MSecsPerDay;
    // Rounds down before 1970 too: -1 ms gives -(1000 / 1000) = -1, where plain division would
    // give 0. The value is taken as it is, without a time zone shift.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

TDateTime UnixToDateTime(int64_t seconds)
{
    return FromMSecs(int64_t(UnixDateDelta) * MSecsPerDay + seconds * 1000);
}

// ---------------------------------------------------------------------------------------------
// The clock

namespace {

// Guards the function held by ClockOverride, so it must be locked whenever that function is read
// or replaced.
std::mutex ClockLock;
std::function<TDateTime()> &ClockOverride()
{
    static std::function<TDateTime()> f;
    return f;
}

TDateTime SystemNow()
{
    // currentDateTime is local time, and so is Now without an override.
    return EncodeQDateTime(QDateTime::currentDateTime());
}

} // namespace

TDateTime Now()
{
    std::function<TDateTime()> f;
    {
        std::lock_guard<std::mutex> lock(ClockLock);
        // The function is copied under the lock and called after it is released. The mutex is not
        // recursive, so a replacement that calls SetNowFunction would otherwise block itself.
        f = ClockOverride();
    }
    return f ? f() : SystemNow();
}

TDateTime Date()
{
    // Date and Time each read the clock anew. Code that needs a matching pair should call Now once
    // and split the result, or midnight may fall between the two calls.
    return DateOf(Now());
}

TDateTime Time()
{
    return TimeOf(Now());
}

// An empty function brings back the system clock.
void SetNowFunction(std::function<TDateTime()> now)
{
    std::lock_guard<std::mutex> lock(ClockLock);
    ClockOverride() = std::move(now);
}

TNowOverride::TNowOverride(std::function<TDateTime()> now)
{
    SetNowFunction(std::move(now));
}

TNowOverride::TNowOverride(TDateTime fixed)
{
    // The moment is captured by value, so the clock stands still while the override is in force.
    SetNowFunction([fixed] { return fixed; });
}

TNowOverride::~TNowOverride()
{
    // Returns to the system clock, whatever was set before this object was made.
    SetNowFunction({});
}

// ---------------------------------------------------------------------------------------------
// Formatting

namespace {

// Fills up with zeros but does not cut: 7 in width 2 is "07", 2024 stays "2024".
QString Pad(int value, int width)
{
    QString s = QString::number(value);
    if (s.size() < width)
        s.prepend(QString(width - s.size(), u'0'));
    return s;
}

bool IsLetter(QChar c, char16_t lower)
{
    // Upper-case ASCII letters lie 32 below the lower-case ones, so lower must be a letter from a
    // to z.
    return c.unicode() == lower || c.unicode() == lower - 32;
}

bool StartsWithCI(const QString &s, int pos, const char *what)
{
    const int len = int(qstrlen(what));
    if (pos + len > s.size())
        return false;
    return QStringView(s).mid(pos, len).compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
}

// Whether an am/pm marker follows in the rest of the format (outside quotes).
bool HasAmPmAfter(const QString &f, int pos)
{
    const int n = int(f.size());
    for (int i = pos; i < n; ++i) {
        const QChar c = f[i];
        // Quoted text is jumped over, so an "am/pm" inside it does not count. An unclosed quote
        // takes up the rest of the format.
        if (c == u'\'' || c == u'"') {
            const int close = int(f.indexOf(c, i + 1));
            if (close < 0)
                return false;
            i = close;
            continue;
        }
        if (StartsWithCI(f, i, "am/pm") || StartsWithCI(f, i, "a/p") || StartsWithCI(f, i, "ampm"))
            return true;
    }
    return false;
}

// Whether the next date-time letter after pos (skipping anything else) is an "s".
bool NextLetterIsSecond(const QString &f, int pos)
{
    for (int i = pos; i < f.size(); ++i) {
        const QChar c = f[i];
        // A quoted text ends the search, so an "m" before it is not taken for minutes on account
        // of a later "s".
        if (c == u'\'' || c == u'"')
            return false;
        if (c.isLetter())
            return IsLetter(c, u's');
    }
    return false;
}

// The decoded value, filled once by FormatDateTime and handed on to nested formats. DayOfWeek is 1
// for Sunday, and the name lists are read at DayOfWeek - 1.
struct TDateParts
{
    int Year, Month, Day, Hour, Minute, Second, MSec, DayOfWeek;
    TDateTime Value;
};

// Walks the format from left to right and appends to out. The letters c, d, m, y and so on are
// taken in runs, in either case, and the run length chooses the form. Formats from the settings
// are expanded by calling itself with a greater depth.
void AppendFormatted(QString &out, const QString &f, const TDateParts &p, const TFormatSettings &fs, int depth)
{
    if (depth > 3)
        return; // formats that contain themselves
    const int n = int(f.size());
    // True when the last date-time token was an hour, which makes a following "m" mean minutes.
    // Quoted text and am/pm markers leave the loop body early and so do not change it.
    bool lastWasHour = false;
    bool twelveHour = false;
    int i = 0;
    // Counts how often the letter repeats from i on, without moving i.
    auto run = [&](char16_t lower) {
        int k = 0;
        while (i + k < n && IsLetter(f[i + k], lower))
            ++k;
        return k;
    };
    while (i < n) {
        const QChar c = f[i];
        const char16_t lc = QChar(c).toLower().unicode();
        if (c == u'\'' || c == u'"') {
            const int close = int(f.indexOf(c, i + 1));
            // An unclosed quote copies everything up to the end of the format.
            const int end = close < 0 ? n : close;
            out += f.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lc == u'a' && (StartsWithCI(f, i, "am/pm") || StartsWithCI(f, i, "a/p") || StartsWithCI(f, i, "ampm"))) {
            const bool pm = p.Hour >= 12;
            if (StartsWithCI(f, i, "am/pm")) {
                // The marker is cut from the format itself and so keeps its case: "AM/PM" writes
                // "PM" and "am/pm" writes "pm". Only "ampm" uses the strings of the settings.
                out += pm ? f.mid(i + 3, 2) : f.mid(i, 2);
                i += 5;
            } else if (StartsWithCI(f, i, "a/p")) {
                out += pm ? f.mid(i + 2, 1) : f.mid(i, 1);
                i += 3;
            } else {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            }
            continue;
        }
        bool hourToken = false;
        switch (lc) {
        case u'c': {
            i += run(u'c');
            AppendFormatted(out, fs.ShortDateFormat, p, fs, depth + 1);
            // At exactly midnight the time is left out and only the date is shown.
            if (p.Hour || p.Minute || p.Second || p.MSec) {
                out += u' ';
                AppendFormatted(out, fs.LongTimeFormat, p, fs, depth + 1);
            }
            break;
        }
        case u'd': {
            // A run counts for six letters at most; further ones start a new token.
            int k = std::min(run(u'd'), 6);
            i += k;
            switch (k) {
            case 1: out += QString::number(p.Day); break;
            case 2: out += Pad(p.Day, 2); break;
            case 3: out += fs.ShortDayNames[p.DayOfWeek - 1]; break;
            case 4: out += fs.LongDayNames[p.DayOfWeek - 1]; break;
            case 5: AppendFormatted(out, fs.ShortDateFormat, p, fs, depth + 1); break;
            default: AppendFormatted(out, fs.LongDateFormat, p, fs, depth + 1); break;
            }
            break;
        }
        case u'e': {
            const int k = run(u'e');
            i += k;
            out += k >= 2 ? Pad(p.Year, 2) : QString::number(p.Year);
            break;
        }
        case u'g': {
            i += run(u'g');
            out += fs.EraName;
            break;
        }
        case u'm': {
            const int k = run(u'm');
            // "m" is minutes after an hour ("h:mm") or before a second ("mm:ss"), and otherwise
            // the month ("mm/yyyy").
            const bool minutes = lastWasHour || NextLetterIsSecond(f, i + k);
            i += k;
            if (minutes) {
                out += k >= 2 ? Pad(p.Minute, 2) : QString::number(p.Minute);
            } else if (k == 1) {
                out += QString::number(p.Month);
            } else if (k == 2) {
                out += Pad(p.Month, 2);
            } else if (k == 3) {
                out += fs.ShortMonthNames[p.Month - 1];
            } else {
                out += fs.LongMonthNames[p.Month - 1];
            }
            break;
        }
        case u'y': {
            const int k = run(u'y');
            i += k;
            // Up to two letters give the year of the century, 24 for 2024; three or more give at
            // least four digits.
            out += k <= 2 ? Pad(p.Year % 100, 2) : Pad(p.Year, 4);
            break;
        }
        case u'h': {
            const int k = run(u'h');
            // An am/pm marker further on in the format switches this hour to the 12-hour clock, so
            // the rest has to be searched before the hour is written.
            twelveHour = HasAmPmAfter(f, i + k);
            i += k;
            int h = p.Hour;
            if (twelveHour) {
                // 0 and 12 both show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += k >= 2 ? Pad(h, 2) : QString::number(h);
            hourToken = true;
            break;
        }
        case u'n': {
            const int k = run(u'n');
            i += k;
            out += k >= 2 ? Pad(p.Minute, 2) : QString::number(p.Minute);
            break;
        }
        case u's': {
            const int k = run(u's');
            i += k;
            out += k >= 2 ? Pad(p.Second, 2) : QString::number(p.Second);
            break;
        }
        case u'z': {
            const int k = run(u'z');
            i += k;
            // Only three letters or more pad: 7 ms is "7" with "z" and "007" with "zzz".
            out += k >= 3 ? Pad(p.MSec, 3) : QString::number(p.MSec);
            break;
        }
        case u't': {
            const int k = run(u't');
            i += k;
            // The nested call has an hour context of its own, so an "m" after this token is not
            // minutes on account of an hour inside it.
            AppendFormatted(out, k >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, p, fs, depth + 1);
            break;
        }
        case u'/':
            out += fs.DateSeparator;
            ++i;
            // Separators pass the hour context on; without that the "mm" of "h:mm" would become
            // the month.
            hourToken = lastWasHour;
            break;
        case u':':
            out += fs.TimeSeparator;
            ++i;
            hourToken = lastWasHour;
            break;
        default:
            out += c;
            ++i;
            // other characters keep the hour context alive (as in "h:mm" or "h mm")
            if (!c.isLetter())
                hourToken = lastWasHour;
            break;
        }
        // A token that did not set hourToken ends the hour context here, so in "h:n m" the "m" is
        // the month.
        lastWasHour = hourToken;
    }
}

} // namespace

QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &fs)
{
    TDateParts p;
    uint16_t y, m, d, h, n, s, ms;
    DecodeDateTime(value, y, m, d, h, n, s, ms);
    if (m == 0) // outside the calendar: show nothing rather than nonsense
        return QString();
    p.Year = y;
    p.Month = m;
    p.Day = d;
    p.Hour = h;
    p.Minute = n;
    p.Second = s;
    p.MSec = ms;
    p.DayOfWeek = DayOfWeek(value);
    p.Value = value;
    QString out;
    // An empty format stands for "c", short date and long time.
    AppendFormatted(out, format.isEmpty() ? QStringLiteral("c") : format, p, fs, 0);
    return out;
}

QString DateToStr(TDateTime value, const TFormatSettings &fs)
{
    // Five letters select ShortDateFormat.
    return FormatDateTime(QStringLiteral("ddddd"), value, fs);
}

QString TimeToStr(TDateTime value, const TFormatSettings &fs)
{
    // Two letters select LongTimeFormat.
    return FormatDateTime(QStringLiteral("tt"), value, fs);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings &fs)
{
    return FormatDateTime(QStringLiteral("c"), value, fs);
}

// ---------------------------------------------------------------------------------------------
// Parsing

namespace {

enum TDateOrder { doDMY, doMDY, doYMD };

// The first d, m or y in the format decides: "dd.MM.yyyy" reads day, month, year, and "M/d/yyyy"
// month first. Without such a letter the day comes first.
TDateOrder OrderOf(const QString &shortDateFormat)
{
    for (QChar c : shortDateFormat) {
        const char16_t l = QChar(c).toLower().unicode();
        if (l == u'd')
            return doDMY;
        if (l == u'm')
            return doMDY;
        if (l == u'y')
            return doYMD;
    }
    return doDMY;
}

// A reading position in a text. S is a reference, so the string must outlive the scanner. The
// reading methods skip blanks first, and those stay skipped even when nothing matches; a caller
// that wants to go back saves Pos and restores it.
struct TScanner
{
    const QString &S;
    int Pos = 0;

    void Blanks()
    {
        // Takes tabs and other control characters for blanks as well.
        while (Pos < S.size() && S[Pos].unicode() <= u' ')
            ++Pos;
    }
    bool AtEnd()
    {
        Blanks();
        return Pos >= S.size();
    }
    bool Char(QChar c)
    {
        Blanks();
        if (Pos < S.size() && S[Pos] == c) {
            ++Pos;
            return true;
        }
        return false;
    }
    // Digits (at most 9); the count of digits read through `length`.
    bool Number(int &value, int &length)
    {
        Blanks();
        value = 0;
        length = 0;
        // Nine digits still fit an int. Further digits stay in the text for the next read.
        while (Pos < S.size() && S[Pos] >= u'0' && S[Pos] <= u'9' && length < 9) {
            value = value * 10 + (S[Pos].unicode() - u'0');
            ++Pos;
            ++length;
        }
        return length > 0;
    }
    bool Text(const QString &word)
    {
        Blanks();
        // An empty word is refused, as it would otherwise match at every position.
        if (word.isEmpty() || Pos + word.size() > S.size())
            return false;
        if (QStringView(S).mid(Pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        Pos += int(word.size());
        return true;
    }
};

// Turns a year of one or two digits into a full one. With a window of 50 in 2024 the result lies
// in 1974..2073: "30" stays 2030, while "80" first becomes 2080 and then 1980. With a window of 0
// it stays in the current century.
int ExpandYear(int year, int length, const TFormatSettings &fs)
{
    // The count of digits matters too: "024" is year 24 as written, "24" is expanded.
    if (length > 2 || year > 99)
        return year;
    const int current = YearOf(Date());
    int y = current - current % 100 + year;
    if (fs.TwoDigitYearCenturyWindow > 0) {
        const int pivot = current - fs.TwoDigitYearCenturyWindow;
        if (y < pivot)
            y += 100;
        else if (y >= pivot + 100)
            y -= 100;
    }
    return y;
}

// Reads two or three numbers in the order of ShortDateFormat. Text behind the date is left for the
// caller to check.
bool ScanDate(TScanner &sc, TDateTime &value, const TFormatSettings &fs)
{
    int n1, n2, n3, l1, l2, l3;
    if (!sc.Number(n1, l1) || !sc.Char(fs.DateSeparator) || !sc.Number(n2, l2))
        return false;
    int y, m, d;
    // Stays 4 when the year is missing, so ExpandYear leaves the current year as it is.
    int yLen = 4;
    const TDateOrder order = OrderOf(fs.ShortDateFormat);
    const int save = sc.Pos;
    if (sc.Char(fs.DateSeparator) && sc.Number(n3, l3)) {
        switch (order) {
        case doDMY: d = n1; m = n2; y = n3; yLen = l3; break;
        case doMDY: m = n1; d = n2; y = n3; yLen = l3; break;
        default: y = n1; m = n2; d = n3; yLen = l1; break;
        }
        sc.Char(fs.DateSeparator); // "5.3.2024." is written too
    } else {
        // The third number is missing, so a separator read in the attempt is given back and then
        // taken as an optional ending: "5.3." is 5 March of this year when the day comes first.
        sc.Pos = save;
        sc.Char(fs.DateSeparator);
        y = YearOf(Date());
        // Without a year, a year-first format also reads month and then day.
        if (order == doDMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    y = ExpandYear(y, yLen, fs);
    // Dates that do not exist, such as 31 February, fail here.
    return TryEncodeDate(y, m, d, value);
}

// Reads hours with optional minutes, seconds and fraction, and one am/pm marker before or after
// them.
bool ScanTime(TScanner &sc, TDateTime &value, const TFormatSettings &fs)
{
    // Sets half to 1 for am and 2 for pm, and leaves it at 0 without a marker. The words of the
    // settings are tried before the plain "AM" and "PM".
    auto marker = [&](int &half) {
        if (sc.Text(fs.TimeAMString) || sc.Text(QStringLiteral("AM")))
            half = 1;
        else if (sc.Text(fs.TimePMString) || sc.Text(QStringLiteral("PM")))
            half = 2;
    };
    int half = 0;
    marker(half);
    int h, mi = 0, s = 0, ms = 0, len;
    if (!sc.Number(h, len))
        return false;
    bool hasMinutes = false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(mi, len))
            return false;
        hasMinutes = true;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(s, len))
                return false;
            const int save = sc.Pos;
            if (sc.Char(fs.DecimalSeparator) || sc.Char(u'.')) {
                // fraction of a second, to the millisecond
                int frac, flen;
                if (!sc.Number(frac, flen)) {
                    // A separator without digits is given back, so the callers' test for the end
                    // of the text refuses "10:20:30.".
                    sc.Pos = save;
                } else {
                    // Brings the fraction to three digits, cutting and not rounding: "1234"
                    // becomes 123 ms and "5" becomes 500 ms.
                    while (flen > 3) {
                        frac /= 10;
                        --flen;
                    }
                    while (flen < 3) {
                        frac *= 10;
                        ++flen;
                    }
                    ms = frac;
                }
            }
        }
    }
    if (half == 0)
        marker(half);
    // A bare number is a time only with a marker: "3 pm" is read, "15" is not.
    if (!hasMinutes && half == 0)
        return false;
    if (half != 0) {
        // With a marker the hour must be 1..12. 12 am becomes 0, 12 pm stays 12, and 3 pm becomes
        // 15.
        if (h < 1 || h > 12)
            return false;
        if (half == 1 && h == 12)
            h = 0;
        else if (half == 2 && h != 12)
            h += 12;
    }
    return TryEncodeTime(h, mi, s, ms, value);
}

} // namespace

// The whole text has to be a date, apart from blanks. value is written only on success.
bool TryStrToDate(const QString &s, TDateTime &value, const TFormatSettings &fs)
{
    TScanner sc{s};
    TDateTime v;
    if (!ScanDate(sc, v, fs) || !sc.AtEnd())
        return false;
    value = v;
    return true;
}

TDateTime StrToDate(const QString &s, const TFormatSettings &fs)
{
    TDateTime v;
    if (!TryStrToDate(s, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
    return v;
}

TDateTime StrToDateDef(const QString &s, TDateTime def, const TFormatSettings &fs)
{
    TDateTime v;
    return TryStrToDate(s, v, fs) ? v : def;
}

bool TryStrToTime(const QString &s, TDateTime &value, const TFormatSettings &fs)
{
    TScanner sc{s};
    TDateTime v;
    // Anything left behind the time, other than blanks, makes the whole text invalid.
    if (!ScanTime(sc, v, fs) || !sc.AtEnd())
        return false;
    value = v;
    return true;
}

TDateTime StrToTime(const QString &s, const TFormatSettings &fs)
{
    TDateTime v;
    if (!TryStrToTime(s, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(s));
    return v;
}

TDateTime StrToTimeDef(const QString &s, TDateTime def, const TFormatSettings &fs)
{
    TDateTime v;
    return TryStrToTime(s, v, fs) ? v : def;
}

// Accepts a date, a date followed by a time, or a time alone, which then lies on day 0.
bool TryStrToDateTime(const QString &s, TDateTime &value, const TFormatSettings &fs)
{
    TScanner sc{s};
    TDateTime date;
    if (ScanDate(sc, date, fs)) {
        if (sc.AtEnd()) {
            value = date;
            return true;
        }
        TDateTime time;
        // Once a date has been read, what follows must be a valid time; the text is not tried
        // again as a time alone.
        if (!ScanTime(sc, time, fs) || !sc.AtEnd())
            return false;
        value = Combine(int64_t(date), time);
        return true;
    }
    // Starts over with a new scanner, because ScanDate may already have moved this one.
    return TryStrToTime(s, value, fs);
}

TDateTime StrToDateTime(const QString &s, const TFormatSettings &fs)
{
    TDateTime v;
    if (!TryStrToDateTime(s, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    return v;
}

TDateTime StrToDateTimeDef(const QString &s, TDateTime def, const TFormatSettings &fs)
{
    TDateTime v;
    // The default is answered for any text that cannot be read, and nothing is thrown for it.
    return TryStrToDateTime(s, v, fs) ? v : def;
}
