// The two outputs of a column filter: the SQL condition in the Oracle dialect that a server query
// runs, and the encoded client program that the in-memory dataset evaluates row by row. Both come
// from the same conditions and select the same rows (a server's SQL also takes rows whose value
// is NULL for the negations, which the client program never sees as matching). Also the value
// normalisations and the grid-level joining.
#include "package/grid/GridFilterSQL.h"

#include "package/dataset/Cool_Types.h"
#include "package/foundation/ZpUStr.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridTypes.h"
#include "package/grid/Utils.h"
#include "platform/DateUtils.h"
#include "platform/SysUtils.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Names and string values are counted in bytes in one byte.
constexpr qsizetype cMaxRecordChars = 127;

// Writes the low byte first, whatever the host's byte order: "A" becomes 41 00 in hex. A character
// outside the basic plane takes two units and counts as two.
void SqlAppendUtf16(QByteArray &Out, const QString &Text)
{
    for (QChar c : Text) {
        Out.append(char(c.unicode() & 0xFF));
        Out.append(char(c.unicode() >> 8));
    }
}

// A record with a value of m bytes; empty when the name does not fit.
QByteArray SqlRecord(const QString &Name, uint8_t Tag, const QByteArray &Value, TFilterType Type, uint8_t Flags)
{
    // 127 characters make 254 bytes, the most that fits; 128 would make 256 and wrap to 0 in the
    // length byte.
    if (Name.size() > cMaxRecordChars)
        return {};
    // The layout is name length, name, tag, value length, value, type, flags. The five single
    // bytes are the 5 in the reserve: a two-letter name with an 8-byte value takes 5 + 4 + 8 = 17
    // bytes.
    QByteArray R;
    R.reserve(5 + 2 * Name.size() + Value.size());
    R.append(char(uint8_t(Name.size() * 2)));
    SqlAppendUtf16(R, Name);
    R.append(char(Tag));
    // The length must fit in one byte, which the callers ensure: strings are cut off at 127
    // characters, numbers take 8 bytes and date ranges 16.
    R.append(char(uint8_t(Value.size())));
    R.append(Value);
    R.append(char(uint8_t(Type)));
    R.append(char(Flags));
    return R;
}

// Gives the value a fixed byte order, so the program does not depend on the machine that builds
// it.
template <typename T>
QByteArray SqlLE(T Value)
{
    QByteArray B(sizeof(T), '\0');
    qToLittleEndian(Value, B.data());
    return B;
}

// Copies the bits into an integer of the same size, because the byte-order step works on integers.
QByteArray SqlDoubleLE(double Value)
{
    uint64_t Bits = 0;
    std::memcpy(&Bits, &Value, sizeof Bits);
    return SqlLE(Bits);
}

// The postfix operator after a later operand.
const char *SqlConjunctionOp(TFilterConditionConjuction Conj)
{
    switch (Conj) {
    // The byte FF cannot begin a record, since a name's length byte is even and at most 254. That
    // is what sets an operator apart from an operand.
    case ccAnd: return "\xff&";
    case ccOr: return "\xff|";
    default: throw EGridException(QStringLiteral("Internal error 201109261022 !"));
    }
}

// A decimal text of an integer kind ("12", "-3", "12.000") as a 32-bit value: the reader
// compares integers in 32 bits, and a fraction cannot match an integer.
bool SqlIntegerValue(const QString &v, int64_t &Out)
{
    // "12.000" passes as 12 while "12.5" fails on its first non-zero decimal. Out is written only
    // on success.
    const qsizetype Dot = v.indexOf(QLatin1Char('.'));
    if (Dot >= 0)
        for (qsizetype i = Dot + 1; i < v.size(); ++i)
            if (v[i] != QLatin1Char('0'))
                return false;
    int64_t x = 0;
    if (!TryStrToInt64(Dot >= 0 ? v.left(Dot) : v, x))
        return false;
    // The text is read in 64 bits first so that 2147483648 is recognised as too large instead of
    // wrapping.
    if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
        return false;
    Out = x;
    return true;
}

// Currency holds four decimals: more (other than zeros) would round in the client and not on
// the server.
bool SqlCurrencyValue(const QString &v, Currency &Out)
{
    // Dot + 5 is the fifth decimal: in "1.23456" the dot is at 1, so the check starts at the 6 and
    // refuses the value, while "1.23450" passes.
    const qsizetype Dot = v.indexOf(QLatin1Char('.'));
    if (Dot >= 0)
        for (qsizetype i = Dot + 5; i < v.size(); ++i)
            if (v[i] != QLatin1Char('0'))
                return false;
    return TryStrToCurr(v, Out, FormatSettingNum());
}

// Pads a one-digit part, so "5" becomes "05"; the text comparisons in GetSQLDtm need a fixed
// width.
QString SqlTwo(const QString &s)
{
    return s.size() < 2 ? QLatin1Char('0') + s : s;
}

} // namespace

// =============================================================================================
// Records

QByteArray TColumnFilter::CreateSQLFilterStrCondition(const QString &Name, const QString &Value, TFilterType Type,
    uint8_t Flags)
{
    // A value too long for its length byte selects nothing.
    if (Value.size() > cMaxRecordChars)
        return SqlRecord(Name, 1, QByteArray(), cft_nothing, Flags);
    QByteArray V;
    V.reserve(2 * Value.size());
    SqlAppendUtf16(V, Value);
    return SqlRecord(Name, 1, V, Type, Flags);
}

QByteArray TColumnFilter::CreateSQLFilterFltCondition(const QString &Name, double Value, TFilterType Type)
{
    return SqlRecord(Name, 6, SqlDoubleLE(Value), Type, 0);
}

// Writes the integer inside Currency, so the value does not pass through a double and lose
// exactness.
QByteArray TColumnFilter::CreateSQLFilterCurCondition(const QString &Name, Currency Value, TFilterType Type)
{
    return SqlRecord(Name, 7, SqlLE<int64_t>(Value.Value), Type, 0);
}

// Takes eight bytes although SqlIntegerValue lets only 32-bit values through; the record's length
// byte says so.
QByteArray TColumnFilter::CreateSQLFilterIntCondition(const QString &Name, int64_t Value, TFilterType Type)
{
    return SqlRecord(Name, 3, SqlLE<int64_t>(Value), Type, 0);
}

// The value is a range, the lower bound first, so that one record can stand for a whole minute or
// a whole day.
QByteArray TColumnFilter::CreateSQLFilterDtmCondition(const QString &Name, TDateTime Min, TDateTime Max,
    TFilterType Type, uint8_t Flags)
{
    return SqlRecord(Name, 11, SqlDoubleLE(Min) + SqlDoubleLE(Max), Type, Flags);
}

// =============================================================================================
// Normalisations

QString TColumnFilter::SQLEscapeString(const QString &Value) const
{
    // Prepares a text for a LIKE literal. The backslash must stay the escape character named in
    // the ESCAPE clause of GetSQLStr, and a quote is doubled so that it does not end the literal.
    // With wildcards on, a*b_1 becomes a%b\_1: the star matches any run of characters, the
    // underscore only itself.
    QString e;
    e.reserve(Value.size() + 8);
    const TCoolColumn *Col = Column();
    const TCustomCoolDBGrid *Grid = Col ? Col->Grid() : nullptr;
    // Without a column or a grid there are no options to ask, and star and question mark stay
    // ordinary characters.
    const bool Wildcards = Grid && Grid->Options().Contains(cgoReplaceFilterChar);
    for (QChar c : Value) {
        switch (c.unicode()) {
        case u'\\': e += QStringLiteral("\\\\"); break;
        case u'_': e += QStringLiteral("\\_"); break;
        case u'%': e += QStringLiteral("\\%"); break;
        case u'*': e += Wildcards ? QChar(u'%') : c; break;
        case u'?': e += Wildcards ? QChar(u'_') : c; break;
        case u'\'': e += QStringLiteral("''"); break;
        default: e += c; break;
        }
    }
    return e;
}

void TColumnFilter::RemoveCz(QString &Value)
{
    Value = RemoveCzAccents(Value);
}

// Value is changed in place to the form used in SQL: with a comma as decimal separator "1 234,5"
// comes back as "1234.5". It is changed even when the answer is false, so a caller that still
// needs the typed text must pass a copy.
bool TColumnFilter::IsNumValueValid(TFilterType Type, QString &Value)
{
    const QChar Sep = FormatSettings.DecimalSeparator;
    if (Sep != QLatin1Char('.'))
        Value.replace(Sep, QLatin1Char('.'));
    // The no-break space is the Czech thousands separator.
    Value.remove(QLatin1Char(' '));
    Value.remove(QLatin1Char('\t'));
    Value.remove(QChar(0x00A0));
    Value = Value.toLower();
    // No value makes sense only as "is empty" or "is not empty", which are asked with equal and
    // unequal.
    if (Value.isEmpty())
        return Type == cft_equal || Type == cft_unequal;
    // A sign is accepted in the first place only; further on it ends the loop as an invalid
    // character.
    qsizetype i = Value[0] == QLatin1Char('+') || Value[0] == QLatin1Char('-') ? 1 : 0;
    bool Digit = false;
    int Dots = 0;
    for (; i < Value.size(); ++i) {
        const QChar c = Value[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            Digit = true;
        else if (c == QLatin1Char('.'))
            ++Dots;
        else
            return false;
    }
    // One decimal point at most: "1.2.3" is no number for the server either.
    return Digit && Dots <= 1;
}

// Splits the typed text into parts and reports which of them are present. The column's kind limits
// what is accepted: a time on a pure date column leaves both flags false. The three tests run in
// turn, and a later match overwrites the parts of an earlier one.
bool TColumnFilter::GetDtmValues(const QString &Value, QString &Y, QString &M, QString &D, QString &HH, QString &MM,
    QString &SS, bool &DateOk, bool &TimeOk, bool &ConversionNeeded) const
{
    Y.clear();
    M.clear();
    D.clear();
    HH.clear();
    MM.clear();
    SS.clear();
    DateOk = false;
    TimeOk = false;
    ConversionNeeded = false;
    const TFieldDataKind K = ColumnDataKind();
    if ((K == fdk_time || K == fdk_datetime) && is_validTime(Value)) {
        TimeOk = true;
        const QString n = str_NormalizeTime(Value);
        HH = n.mid(0, 2);
        MM = n.mid(2, 2);
        SS = n.mid(4, 2);
        ConversionNeeded = true;
    }
    // A bare date on a date-and-time column needs the column converted, as its values also carry a
    // time; on a pure date column they can be compared directly.
    if ((K == fdk_date || K == fdk_datetime) && is_validDate(Value)) {
        DateOk = true;
        const QString n = str_NormalizeDate(Value);
        D = n.mid(0, 2);
        M = n.mid(2, 2);
        Y = n.mid(4);
        ConversionNeeded = K == fdk_datetime;
    }
    // Leaves ConversionNeeded alone, because whether a full date and time needs it depends on the
    // seconds, which GetSQLDtm looks at.
    if (K == fdk_datetime && is_validDateTime(Value)) {
        DateOk = true;
        TimeOk = true;
        const QString n = str_NormalizeDateTime(Value);
        D = n.mid(0, 2);
        M = n.mid(2, 2);
        Y = n.mid(4, 4);
        HH = n.mid(8, 2);
        MM = n.mid(10, 2);
        SS = n.mid(12, 2);
    }
    // Zero seconds count as not given, so 10:15:00 means the whole minute, just as 10:15 does.
    if (SS == QLatin1String("00"))
        SS.clear();
    return DateOk || TimeOk;
}

// =============================================================================================
// Templates

void TColumnFilter::GetSQLStr(bool IgnoreCZChars, bool CaseSensitive, TFilterType Type, QString Value,
    QString &SQLString, QByteArray &SQLFilter) const
{
    // Builds the SQL condition and the client record from the same normalised value. The column
    // side of the SQL gets lower() and convert() where the value was lowered or stripped of
    // accents, so both sides are compared in the same form.
    const QString F = FieldExpression();
    if (IgnoreCZChars)
        RemoveCz(Value);
    if (!CaseSensitive)
        Value = AnsiLowerCase(Value);
    // Bit 1 means that case is ignored and bit 2 that accents are, so a search ignoring both
    // carries 3.
    const uint8_t Flags = uint8_t((CaseSensitive ? 0 : 1) | (IgnoreCZChars ? 2 : 0));
    // The escaped form goes into the SQL only; the client record takes the plain Value.
    const QString e = SQLEscapeString(Value);
    // L ends inside an open quote and an open parenthesis, which the text appended after the
    // switch closes. Searching column NAME for "Ab" anywhere in the text, ignoring case, gives
    // (lower(NAME) LIKE '%ab%' ESCAPE '\').
    const QString L = QLatin1Char('(') + (IgnoreCZChars ? QStringLiteral("convert(") : QString()) +
                      (CaseSensitive ? QString() : QStringLiteral("lower(")) + F +
                      (CaseSensitive ? QString() : QStringLiteral(")")) +
                      (IgnoreCZChars ? QStringLiteral(", 'US7ASCII')") : QString()) + QStringLiteral(" LIKE ") +
                      (IgnoreCZChars ? QStringLiteral("convert(") : QString()) + QLatin1Char('\'');
    const QString Not = QStringLiteral("NOT ");
    const QString Pct = QStringLiteral("%");
    QString T;
    switch (Type) {
    case cft_equal: T = L + e; break;
    case cft_unequal: T = Not + L + e; break;
    case cft_starting: T = L + e + Pct; break;
    case cft_contain: T = L + Pct + e + Pct; break;
    case cft_ending: T = L + Pct + e; break;
    case cft_notstarting: T = Not + L + e + Pct; break;
    case cft_notcontain: T = Not + L + Pct + e + Pct; break;
    case cft_notending: T = Not + L + Pct + e; break;
    default:
        throw EGridException(QStringLiteral("Internal Error 201109221413 - \">\", \">=\", \"<\", \"<=\", custom, "
                                            "none or nothing is not valid for string !"));
    }
    // The limit applies to the normalised value and not to its escaped form, because only the
    // former goes into the record.
    if (Value.size() > cMaxRecordChars) {
        // Too long for the client program: invalid, and so on both sides.
        SQLString = QStringLiteral("(1=2)");
        SQLFilter = CreateSQLFilterStrCondition(F, QString(), cft_nothing, Flags);
        return;
    }
    SQLFilter = CreateSQLFilterStrCondition(F, Value, Type, Flags);
    T += QLatin1Char('\'') + (IgnoreCZChars ? QStringLiteral(", 'US7ASCII')") : QString()) +
         QStringLiteral(" ESCAPE '\\')");
    // LIKE on a NULL is neither true nor false, and NOT leaves it so. The negations therefore ask
    // for NULL explicitly; otherwise rows without a value would drop out of "does not contain".
    const bool Negation = Type == cft_notstarting || Type == cft_notcontain || Type == cft_notending;
    if (Negation || (Type == cft_equal && e.isEmpty()) || (Type == cft_unequal && !e.isEmpty()))
        T = QLatin1Char('(') + T + QStringLiteral(" OR (") + F + QStringLiteral(" IS NULL))");
    else if (Type == cft_unequal)
        T = QLatin1Char('(') + T + QStringLiteral(" AND (") + F + QStringLiteral(" IS NOT NULL))");
    SQLString = T;
}

namespace {

// A typed number as the number template reads it for a column of kind K.
struct TSqlNumber
{
    bool Valid = false;
    QString Text; // normalised: "." decimal point, no blanks
    // Only the field that belongs to the column's kind is filled; for an empty value all three
    // stay at zero.
    double Flt = 0;
    Currency Cur;
    int64_t Int = 0;
};

// The one place where a typed number is judged, shared by IsNumValueHeld and GetSQLNum, so a value
// reported as held is also one that gives a real condition.
TSqlNumber SqlReadNumber(TFilterType Type, QString Value, TFieldDataKind K)
{
    TSqlNumber N;
    const QChar Sep = FormatSettings.DecimalSeparator;
    // Replaced here already so that the next step sees a trailing separator of either kind: "12,"
    // and "12." both become "12".
    if (Sep != QLatin1Char('.'))
        Value.replace(Sep, QLatin1Char('.'));
    if (Value.endsWith(QLatin1Char('.')))
        Value.chop(1);
    // The validity test comes first in the expression because it also normalises Value, which is
    // needed even when the type is cft_nothing.
    N.Valid = TColumnFilter::IsNumValueValid(Type, Value) && Type != cft_nothing;
    // A value the column's kind cannot hold selects nothing, as an invalid one does.
    if (N.Valid && !Value.isEmpty()) {
        // The kind decides the reader: "1.5" is held by a float or currency column but not by an
        // integer one.
        if (K == fdk_float)
            N.Valid = TryStrToFloat(Value, N.Flt, FormatSettingNum());
        else if (K == fdk_currency)
            N.Valid = SqlCurrencyValue(Value, N.Cur);
        else
            N.Valid = SqlIntegerValue(Value, N.Int);
    }
    N.Text = Value;
    return N;
}

} // namespace

// SqlReadNumber works on its own copy, so the caller's text keeps its typed form.
bool TColumnFilter::IsNumValueHeld(TFilterType Type, const QString &Value) const
{
    return SqlReadNumber(Type, Value, ColumnDataKind()).Valid;
}

void TColumnFilter::GetSQLNum(TFilterType Type, QString Value, QString &SQLString, QByteArray &SQLFilter) const
{
    const QString F = FieldExpression();
    const TFieldDataKind K = ColumnDataKind();
    const TSqlNumber N = SqlReadNumber(Type, Value, K);
    const bool Valid = N.Valid;
    Value = N.Text;
    // The record is still built for an invalid value, but with a type that selects nothing; its
    // SQL counterpart is (1=2).
    if (!Valid)
        Type = cft_nothing;
    // Uses a string record whatever the number kind, since a numeric record has no way to express
    // an empty value.
    if (Valid && Value.isEmpty()) {
        // "Is empty" and "is not empty", as a text condition asks them.
        SQLFilter = CreateSQLFilterStrCondition(F, QString(), Type, 0);
    } else if (K == fdk_float) {
        SQLFilter = CreateSQLFilterFltCondition(F, N.Flt, Type);
    } else if (K == fdk_currency) {
        SQLFilter = CreateSQLFilterCurCondition(F, N.Cur, Type);
    } else {
        SQLFilter = CreateSQLFilterIntCondition(F, N.Int, Type);
    }
    if (!Valid) {
        SQLString = QStringLiteral("(1=2)");
        return;
    }
    const QString P = QLatin1Char('(') + F;
    // Only equal and unequal arrive here, as the validity test refuses an empty value for any
    // other type; the exception guards that agreement.
    if (Value.isEmpty()) {
        switch (Type) {
        case cft_equal: SQLString = P + QStringLiteral(" IS NULL)"); return;
        case cft_unequal: SQLString = P + QStringLiteral(" IS NOT NULL)"); return;
        default: throw EGridException(QStringLiteral("Internal Error 202005181713 !"));
        }
    }
    // The number goes into the SQL as text without quotes, since normalising left nothing but a
    // sign, digits and one point. "1 234,50" with greater on a currency column gives (F>1234.50),
    // F being the field expression.
    switch (Type) {
    case cft_equal: SQLString = P + QLatin1Char('=') + Value + QLatin1Char(')'); break;
    case cft_unequal:
        // Comparing NULL with <> is not true, so rows without a value are added explicitly.
        SQLString = QStringLiteral("((") + F + QStringLiteral("<>") + Value + QStringLiteral(") OR (") + F +
                    QStringLiteral(" IS NULL))");
        break;
    case cft_greater: SQLString = P + QLatin1Char('>') + Value + QLatin1Char(')'); break;
    case cft_greaterEqual: SQLString = P + QStringLiteral(">=") + Value + QLatin1Char(')'); break;
    case cft_less: SQLString = P + QLatin1Char('<') + Value + QLatin1Char(')'); break;
    case cft_lessEqual: SQLString = P + QStringLiteral("<=") + Value + QLatin1Char(')'); break;
    default: throw EGridException(QStringLiteral("Internal Error 201109221459 !"));
    }
}

// Turns a typed date, time or both into a text comparison or a native one for the server, and into
// a range for the client. Both must cover the same span: the day for a date alone, the minute when
// seconds are missing.
void TColumnFilter::GetSQLDtm(TFilterType Type, const QString &Value, QString &SQLString, QByteArray &SQLFilter) const
{
    const QString F = FieldExpression();
    QString Y, M, D, HH, MM, SS;
    bool DateOk = false, TimeOk = false, Conversion = false;
    if (!GetDtmValues(Value, Y, M, D, HH, MM, SS, DateOk, TimeOk, Conversion)) {
        SQLString = QStringLiteral("(1=2)");
        // The lower bound lies above the upper one, so the range is empty as well as its type
        // selecting nothing.
        SQLFilter = CreateSQLFilterDtmCondition(F, 1.0, 0.0, cft_nothing, 1);
        return;
    }
    QString o;
    switch (Type) {
    case cft_equal: o = QStringLiteral("="); break;
    case cft_unequal: o = QStringLiteral("<>"); break;
    case cft_greater: o = QStringLiteral(">"); break;
    case cft_greaterEqual: o = QStringLiteral(">="); break;
    case cft_less: o = QStringLiteral("<"); break;
    case cft_lessEqual: o = QStringLiteral("<="); break;
    default: throw EGridException(QStringLiteral("Internal error 201109230832 !"));
    }
    const bool Seconds = !SS.isEmpty();
    const int h = TimeOk ? StrToInt(HH) : 0, mi = TimeOk ? StrToInt(MM) : 0, s = Seconds ? StrToInt(SS) : 0;
    QString Mask, L;
    TDateTime Lower = 0, Upper = 0;
    if (DateOk) {
        const TDateTime Day = EncodeDate(StrToInt(Y), StrToInt(M), StrToInt(D));
        Mask = QStringLiteral("YYYY/MM/DD");
        // Year first and padded to fixed widths, so that comparing two such texts as text also
        // orders them by date; the converted form relies on this for < and >.
        L = Y + QLatin1Char('/') + SqlTwo(M) + QLatin1Char('/') + SqlTwo(D);
        if (TimeOk) {
            // With 10:15 typed the range runs from 10:15:00.000 to 10:15:59.999; with 10:15:30 it
            // covers just that second.
            Lower = Day + EncodeTime(h, mi, s, 0);
            Upper = Day + EncodeTime(h, mi, Seconds ? s : 59, 999);
        } else {
            Lower = Day;
            Upper = Day + EncodeTime(23, 59, 59, 999);
        }
    } else {
        // A time alone has no day, so both bounds are fractions of a day below 1; the flag 1 in
        // the record marks this case.
        Lower = EncodeTime(h, mi, s, 0);
        Upper = EncodeTime(h, mi, Seconds ? s : 59, 999);
    }
    // Mask and literal grow in step: each part added to one has its match in the other, or the
    // server would compare texts of different shapes.
    if (TimeOk) {
        Mask += (DateOk ? QStringLiteral(" ") : QString()) + QStringLiteral("HH24:MI") +
                (Seconds ? QStringLiteral(":SS") : QString());
        L += (DateOk ? QStringLiteral(" ") : QString()) + HH + QLatin1Char(':') + MM +
             (Seconds ? QLatin1Char(':') + SS : QString());
    }
    // A date with a time but no seconds means its whole minute, as the client range does: the
    // server compares the minute's text, not the instant at its zero second.
    if (DateOk && TimeOk && !Seconds)
        Conversion = true;
    QString T;
    // The converted form cuts the column down to the precision typed. A date with greater on a
    // date-and-time column thus starts on the next day, not one instant after midnight. The other
    // form leaves the column bare and converts the literal.
    if (Conversion)
        T = QStringLiteral("(TO_CHAR(") + F + QStringLiteral(",'") + Mask + QStringLiteral("') ") + o +
            QStringLiteral(" '") + L + QStringLiteral("')");
    else
        T = QLatin1Char('(') + F + o + QStringLiteral("TO_DATE('") + L + QStringLiteral("','") + Mask +
            QStringLiteral("'))");
    if (Type == cft_unequal)
        T = QLatin1Char('(') + T + QStringLiteral(" OR (") + F + QStringLiteral(" IS NULL))");
    SQLString = T;
    SQLFilter = CreateSQLFilterDtmCondition(F, Lower, Upper, Type, DateOk ? 0 : 1);
}

// =============================================================================================
// The whole filter

QString TColumnFilter::GetSQLWhereString(TSQLWhereConditionPosition &Position) const
{
    // The placeholder kind has no effect until the column knows its data.
    if (FilterClass() == cfcNone)
        return {};
    // Joins the SQL of the conditions that have an effect. Conditions without a type add nothing,
    // so an empty last row in the custom-filter dialog does not change the result.
    const QString F = FieldExpression();
    const TColumnFilterData *D = FDataActual.get();
    QString Result;
    for (int i = 0; i < D->ConditionsCount(); ++i) {
        const TColumnFilterCondition *C = D->GetCondition(i);
        const TFilterType t = C->ConditionType();
        if (t == cft_none || F.isEmpty())
            continue;
        QString Piece;
        // An empty text is answered here, so the kind-specific method is not asked: equal means
        // "is null", and any other type means "is not null".
        if (C->ConditionTextType() != cttText || !C->GetText().isEmpty())
            Piece = iGetSQLWhereString(i);
        else
            Piece = QLatin1Char('(') + F + (t == cft_equal ? QStringLiteral(" is null)") : QStringLiteral(" is not null)"));
        if (Piece.isEmpty())
            continue;
        // Set only once there is a piece, so a column without an effect does not make the next one
        // start with AND.
        Position = swNext;
        if (!Result.isEmpty()) {
            switch (D->Conjuction()) {
            case ccAnd: Result += QStringLiteral(" AND "); break;
            case ccOr: Result += QStringLiteral(" OR "); break;
            default: throw EGridException(QStringLiteral("Internal error 201109261022 !"));
            }
        }
        Result += Piece;
    }
    // Keeps an OR inside the column together when other columns are joined with AND. The test
    // counts conditions, not pieces, so a single piece may get an extra pair of parentheses, which
    // changes nothing.
    if (D->ConditionsCount() > 1 && !Result.isEmpty())
        Result = QLatin1Char('(') + Result + QLatin1Char(')');
    return Result;
}

QByteArray TColumnFilter::GetSQLWhereFilter(TSQLWhereConditionPosition &Position) const
{
    if (FilterClass() == cfcNone)
        return {};
    // Walks the conditions with the same skips as GetSQLWhereString; a rule changed in one must be
    // changed in the other, or server and client select different rows.
    const QString F = FieldExpression();
    const TColumnFilterData *D = FDataActual.get();
    QByteArray Result;
    bool Any = false;
    for (int i = 0; i < D->ConditionsCount(); ++i) {
        const TColumnFilterCondition *C = D->GetCondition(i);
        const TFilterType t = C->ConditionType();
        if (t == cft_none || F.isEmpty())
            continue;
        QByteArray Piece;
        if (C->ConditionTextType() != cttText || !C->GetText().isEmpty())
            Piece = iGetSQLWhereFilter(i);
        else
            Piece = CreateSQLFilterStrCondition(F, QString(), t, 0);
        if (Piece.isEmpty())
            continue;
        Position = swNext;
        Result += Piece;
        // Postfix order: the first operand stands alone and each later one is followed by its
        // operator, as in A, B, or, C, or. This leaves one result per column and needs no
        // parentheses.
        if (Any)
            Result += SqlConjunctionOp(D->Conjuction());
        Any = true;
    }
    return Result;
}

// =============================================================================================
// The grid

QString GetColumnsSQLWhereString(const TCoolColumns *Columns)
{
    TSQLWhereConditionPosition Position = swFirst;
    QString Result;
    for (int i = 0; i < Columns->Count(); ++i) {
        // Read before the call, because the call itself moves Position on; afterwards it could not
        // tell an earlier column's condition from this one's.
        const bool Earlier = Position == swNext;
        const QString Text = Columns->GetColumn(i)->Filter()->GetSQLWhereString(Position);
        if (Earlier && !Text.isEmpty())
            Result += QStringLiteral(" AND ");
        Result += Text;
    }
    return Result;
}

QByteArray GetColumnsSQLWhereFilter(const TCoolColumns *Columns)
{
    TSQLWhereConditionPosition Position = swFirst;
    QByteArray Result;
    for (int i = 0; i < Columns->Count(); ++i) {
        const bool Earlier = Position == swNext;
        const QByteArray Program = Columns->GetColumn(i)->Filter()->GetSQLWhereFilter(Position);
        Result += Program;
        // The operator follows the column's whole program, which has by then come down to one
        // result, so columns are combined with AND even where their own conditions use OR.
        if (Earlier && !Program.isEmpty())
            Result += "\xff&";
    }
    return Result;
}

namespace {

// The sorted columns: by priority, equal priorities in column order.
std::vector<TCoolColumn *> SqlSortColumns(const TCoolColumns *Columns)
{
    std::vector<TCoolColumn *> Out;
    for (int i = 0; i < Columns->Count(); ++i) {
        TCoolColumn *C = Columns->GetColumn(i);
        // A column without a field name cannot be sorted by in a query, so it is left out whatever
        // its sort type.
        if (C->SortType() != csrtNo && !C->Make_GetFieldName(true).isEmpty())
            Out.push_back(C);
    }
    // A stable sort is required: with an ordinary one, columns of equal priority could change
    // places.
    std::stable_sort(Out.begin(), Out.end(),
        [](const TCoolColumn *a, const TCoolColumn *b) { return a->SortPriority() < b->SortPriority(); });
    return Out;
}

} // namespace

// Gives a list such as "NAME ASC, ID DESC", without the ORDER BY words; empty when no column is
// sorted.
QString GetColumnsSQLOrderString(const TCoolColumns *Columns)
{
    QString Result;
    for (TCoolColumn *C : SqlSortColumns(Columns)) {
        if (!Result.isEmpty())
            Result += QStringLiteral(", ");
        Result += C->Make_GetFieldName(true) + (C->SortType() == csrtAsc ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    return Result;
}

// The client form of the same order: a direction letter before each name, separated by semicolons,
// so the example above becomes "ANAME;DID". Both functions use SqlSortColumns and so agree on the
// columns and their order.
QString GetColumnsSQLOrderFilter(const TCoolColumns *Columns)
{
    QString Result;
    for (TCoolColumn *C : SqlSortColumns(Columns)) {
        if (!Result.isEmpty())
            Result += QLatin1Char(';');
        Result += (C->SortType() == csrtAsc ? QLatin1Char('A') : QLatin1Char('D')) + C->Make_GetFieldName(true);
    }
    return Result;
}
