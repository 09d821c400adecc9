/*
 * Converts SQL time stamp records to and from date-times, text and variants. Text and numbers pass
 * through TDateTime on their way to a record, and formatting takes the same route back. The
 * all-zero record stands for null and becomes 0 or an empty string, while other records must pass
 * a range check before conversion to a date-time. An offset travels beside the wall-clock fields
 * and never shifts them.
 */
#include "platform/SqlTimSt.h"

#include "platform/Exceptions.h"

#include <QDateTime>

#include <cstdlib>

namespace {

[[noreturn]] void RaiseInvalid()
{
    throw EConvertError(QStringLiteral("Invalid SQL time stamp"));
}

// Serves both record types through their common field names. The month is tested before
// DaysInAMonth is called, so that function sees only 1..12 here. 2023-02-29 fails on the day, and
// a second of 60 fails too.
template <typename T>
bool IsValidMoment(const T &v)
{
    return v.Year >= 1 && v.Year <= 9999 && v.Month >= 1 && v.Month <= 12 && v.Day >= 1 &&
           v.Day <= DaysInAMonth(v.Year, v.Month) && v.Hour < 24 && v.Minute < 60 && v.Second < 60 &&
           v.Fractions < 1000;
}

template <typename T>
TDateTime ToDateTime(const T &v)
{
    TDateTime result;
    if (!IsValidMoment(v) ||
        !TryEncodeDateTime(v.Year, v.Month, v.Day, v.Hour, v.Minute, v.Second, int(v.Fractions), result))
        RaiseInvalid();
    return result;
}

QString OffsetText(int hour, int minute)
{
    // The sign can come from the minute alone: 0 and -30 print as " -00:30". Hour and minute are
    // printed as absolute values, so -5 and -30 give " -05:30".
    const bool negative = hour < 0 || (hour == 0 && minute < 0);
    return QStringLiteral(" %1%2:%3")
        .arg(QChar(negative ? u'-' : u'+'))
        .arg(std::abs(hour), 2, 10, QLatin1Char('0'))
        .arg(std::abs(minute), 2, 10, QLatin1Char('0'));
}

// Splits a trailing offset ("+01:00", "-0530", "+02", "Z") off the text. Only a text that holds
// a time or a blank before the sign counts, so the "-" of a date like "2024-03-05" is no offset.
bool SplitOffset(const QString &s, const TFormatSettings &fs, QString &rest, int &hour, int &minute)
{
    const QString t = Trim(s);
    // Set first, because the paths for "Z" and for a text without an offset return without
    // touching them again.
    hour = minute = 0;
    if (t.endsWith(u'Z') || t.endsWith(u'z')) {
        rest = t.left(t.size() - 1);
        return true;
    }
    // These are the lengths of "+hh:mm", "+hhmm" and "+hh". For "2024-03-05 10:00-0530" the sign
    // is found at length 5, which leaves "2024-03-05 10:00" as the rest, with -5 and -30 as the
    // offset.
    for (int len : {6, 5, 3}) {
        if (t.size() <= len)
            continue;
        const int at = int(t.size()) - len;
        const QChar sign = t[at];
        if (sign != u'+' && sign != u'-')
            continue;
        const QString body = t.mid(at + 1);
        QString digits = body;
        if (len == 6) {
            if (body[2] != u':')
                continue;
            digits.remove(2, 1);
        }
        bool allDigits = !digits.isEmpty();
        for (QChar c : digits)
            allDigits = allDigits && c >= u'0' && c <= u'9';
        if (!allDigits)
            continue;
        const QString before = t.left(at);
        if (!before.contains(fs.TimeSeparator) && !before.endsWith(u' '))
            continue;
        const int h = digits.left(2).toInt();
        const int m = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        // An offset out of range rejects the whole text instead of counting as no offset: "+14:59"
        // is accepted and "+15:00" is not.
        if (h > 14 || m > 59)
            return false;
        // Both parts carry the sign, so "-00:30" is kept as 0 and -30 and OffsetText can print it
        // back.
        hour = sign == u'-' ? -h : h;
        minute = sign == u'-' ? -m : m;
        rest = before;
        return true;
    }
    rest = t;
    return true;
}

} // namespace

bool IsSQLTimeStampBlank(const TSQLTimeStamp &value)
{
    return value == NullSQLTimeStamp;
}

bool IsSQLTimeStampOffsetBlank(const TSQLTimeStampOffset &value)
{
    return value == NullSQLTimeStampOffset;
}

void CheckSqlTimeStamp(const TSQLTimeStamp &value)
{
    if (!IsSQLTimeStampBlank(value) && !IsValidMoment(value))
        RaiseInvalid();
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp &value)
{
    // A blank record has year, month and day 0 and would fail the range check, so it is answered
    // before that.
    if (IsSQLTimeStampBlank(value))
        return 0.0;
    return ToDateTime(value);
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value)
{
    uint16_t y, m, d, h, n, s, ms;
    DecodeDateTime(value, y, m, d, h, n, s, ms);
    // This makes a blank result impossible: a blank record converted to 0.0 does not come back as
    // blank.
    if (m == 0)
        RaiseInvalid();
    TSQLTimeStamp ts;
    ts.Year = int16_t(y);
    ts.Month = m;
    ts.Day = d;
    ts.Hour = h;
    ts.Minute = n;
    ts.Second = s;
    ts.Fractions = ms;
    return ts;
}

TDateTime SQLTimeStampOffsetToDateTime(const TSQLTimeStampOffset &value)
{
    if (IsSQLTimeStampOffsetBlank(value))
        return 0.0;
    return ToDateTime(value);
}

// Stores the offset as given and leaves the time alone. Hour and minute should share one sign,
// because OffsetText prints a single sign for both.
TSQLTimeStampOffset DateTimeToSQLTimeStampOffset(TDateTime value, int tzHour, int tzMinute)
{
    TSQLTimeStampOffset r = ConvertToSQLTimeStampOffset(DateTimeToSQLTimeStamp(value));
    r.TimeZoneHour = int16_t(tzHour);
    r.TimeZoneMinute = int16_t(tzMinute);
    return r;
}

TSQLTimeStampOffset DateTimeToSQLTimeStampOffset(TDateTime value)
{
    const TSQLTimeStamp ts = DateTimeToSQLTimeStamp(value);
    // A QDateTime built without a zone is local time, so the offset is the one in force on that
    // date, daylight saving included.
    const QDateTime local(QDate(ts.Year, ts.Month, ts.Day), QTime(ts.Hour, ts.Minute, ts.Second, int(ts.Fractions)));
    const int offset = local.offsetFromUtc() / 60; // minutes east of UTC
    // Division and remainder both truncate toward zero, so the parts agree in sign: -210 minutes
    // become -3 and -30, and 330 become 5 and 30.
    return DateTimeToSQLTimeStampOffset(value, offset / 60, offset % 60);
}

// 10:00 with offset +02:00 becomes plain 10:00, not 08:00.
TSQLTimeStamp ConvertFromSQLTimeStampOffset(const TSQLTimeStampOffset &value)
{
    TSQLTimeStamp r;
    r.Year = value.Year;
    r.Month = value.Month;
    r.Day = value.Day;
    r.Hour = value.Hour;
    r.Minute = value.Minute;
    r.Second = value.Second;
    r.Fractions = value.Fractions;
    return r;
}

TSQLTimeStampOffset ConvertToSQLTimeStampOffset(const TSQLTimeStamp &value)
{
    TSQLTimeStampOffset r;
    r.Year = value.Year;
    r.Month = value.Month;
    r.Day = value.Day;
    r.Hour = value.Hour;
    r.Minute = value.Minute;
    r.Second = value.Second;
    r.Fractions = value.Fractions;
    return r;
}

QString SQLTimeStampToStr(const QString &format, const TSQLTimeStamp &value, const TFormatSettings &fs)
{
    if (IsSQLTimeStampBlank(value))
        return QString();
    // A record that is neither blank nor a real moment raises EConvertError here instead of being
    // formatted.
    return FormatDateTime(format, SQLTimeStampToDateTime(value), fs);
}

QString SQLTimeStampOffsetToStr(const QString &format, const TSQLTimeStampOffset &value, const TFormatSettings &fs)
{
    if (IsSQLTimeStampOffsetBlank(value))
        return QString();
    return FormatDateTime(format, SQLTimeStampOffsetToDateTime(value), fs) +
           OffsetText(value.TimeZoneHour, value.TimeZoneMinute);
}

bool TryStrToSQLTimeStamp(const QString &s, TSQLTimeStamp &value, const TFormatSettings &fs)
{
    TDateTime dt;
    if (!TryStrToDateTime(s, dt, fs))
        return false;
    // Assigned only after parsing succeeded, so a text that does not parse leaves the caller's
    // record as it was.
    value = DateTimeToSQLTimeStamp(dt);
    return true;
}

TSQLTimeStamp StrToSQLTimeStamp(const QString &s, const TFormatSettings &fs)
{
    TSQLTimeStamp ts;
    if (!TryStrToSQLTimeStamp(s, ts, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    return ts;
}

bool TryStrToSQLTimeStampOffset(const QString &s, TSQLTimeStampOffset &value, const TFormatSettings &fs)
{
    QString rest;
    int h, m;
    // The offset has to come off first, since only the remaining date and time go to
    // TryStrToDateTime.
    if (!SplitOffset(s, fs, rest, h, m))
        return false;
    TDateTime dt;
    if (!TryStrToDateTime(rest, dt, fs))
        return false;
    value = DateTimeToSQLTimeStampOffset(dt, h, m);
    return true;
}

TSQLTimeStampOffset StrToSQLTimeStampOffset(const QString &s, const TFormatSettings &fs)
{
    TSQLTimeStampOffset ts;
    if (!TryStrToSQLTimeStampOffset(s, ts, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    return ts;
}

// ---------------------------------------------------------------------------------------------
// Variants

uint16_t VarSQLTimeStamp()
{
    return varSQLTimeStampCode;
}

uint16_t VarSQLTimeStampOffset()
{
    return varSQLTimeStampOffsetCode;
}

bool VarIsSQLTimeStamp(const Variant &v)
{
    return v.VarType() == varSQLTimeStampCode;
}

bool VarIsSQLTimeStampOffset(const Variant &v)
{
    return v.VarType() == varSQLTimeStampOffsetCode;
}

Variant VarSQLTimeStampCreate(const TSQLTimeStamp &value)
{
    return Variant(value);
}

Variant VarSQLTimeStampCreate(TDateTime value)
{
    return Variant(DateTimeToSQLTimeStamp(value));
}

Variant VarSQLTimeStampCreate(const QString &value)
{
    return Variant(StrToSQLTimeStamp(value));
}

Variant VarSQLTimeStampOffsetCreate(const TSQLTimeStampOffset &value)
{
    return Variant(value);
}

Variant VarSQLTimeStampOffsetCreate(TDateTime value)
{
    // Takes the local zone's offset at that moment, unlike the conversion from a plain time stamp,
    // which gives offset 0.
    return Variant(DateTimeToSQLTimeStampOffset(value));
}

Variant VarSQLTimeStampOffsetCreate(const QString &value)
{
    return Variant(StrToSQLTimeStampOffset(value));
}

namespace {

// Being noreturn, it can end the conversions below without a return value after it.
[[noreturn]] void RaiseCast(const Variant &v, const char *to)
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(VarTypeAsText(v.VarType()), QString::fromLatin1(to)));
}

} // namespace

TSQLTimeStamp VarToSQLTimeStamp(const Variant &v)
{
    const TVarType t = v.VarType();
    if (t == varSQLTimeStampCode)
        return v.SQLTimeStampRef();
    if (t == varSQLTimeStampOffsetCode)
        return ConvertFromSQLTimeStampOffset(v.SQLTimeStampOffsetRef());
    if (t == varEmpty)
        return NullSQLTimeStamp;
    if (VarIsStr(v))
        return StrToSQLTimeStamp(v.AsString());
    // Booleans are excluded by name, so they end in RaiseCast whatever VarIsNumeric says of them.
    if (t == varDate || (VarIsNumeric(v) && t != varBoolean))
        return DateTimeToSQLTimeStamp(v.AsDouble());
    RaiseCast(v, "SQLTimeStamp");
}

// The source type decides the offset: a plain time stamp gets 0, a date or number gets the local
// zone's, and a string gets the one it spells out, or 0.
TSQLTimeStampOffset VarToSQLTimeStampOffset(const Variant &v)
{
    const TVarType t = v.VarType();
    if (t == varSQLTimeStampOffsetCode)
        return v.SQLTimeStampOffsetRef();
    if (t == varSQLTimeStampCode)
        return ConvertToSQLTimeStampOffset(v.SQLTimeStampRef());
    if (t == varEmpty)
        return NullSQLTimeStampOffset;
    if (VarIsStr(v))
        return StrToSQLTimeStampOffset(v.AsString());
    if (t == varDate || (VarIsNumeric(v) && t != varBoolean))
        return DateTimeToSQLTimeStampOffset(v.AsDouble());
    RaiseCast(v, "SQLTimeStampOffset");
}
