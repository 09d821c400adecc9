/*
 * Converts the grid's enumerated settings to short text codes and back. The writers give one fixed
 * code for a value, and apart from ConjuctionCode they throw EGridException for a value that has
 * none. The readers are more lenient: they first try the text as the enumeration's number through
 * Ordinal, then compare it with known spellings, and fall back to a default instead of failing.
 * Because numbers are accepted, the order of the enumerations is part of the format, and
 * reordering one would change what a stored number means.
 */
#include "package/grid/GridSettingsCodes.h"

#include "package/grid/GridTypes.h"
#include "platform/SysUtils.h"

#include <initializer_list>

namespace {

// Whether Text is a whole number; Value is then it when in 0..Last, else Default.
template <class T>
bool Ordinal(const QString &Text, int Last, T Default, T &Value)
{
    // Value is left untouched when the text is not a number, so the caller can go on to the
    // spellings.
    int N = 0;
    if (!TryStrToInt(Text, N))
        return false;
    // A number out of range still counts as read: "-1" gives Default and returns true, and the
    // caller never tries it as a "-" code.
    Value = N >= 0 && N <= Last ? T(N) : Default;
    return true;
}

bool StartsWithAny(const QString &Text, std::initializer_list<const char *> Prefixes)
{
    // The comparison is case-sensitive, so the text must already be in upper case like the
    // prefixes.
    for (const char *P : Prefixes)
        if (Text.startsWith(QLatin1String(P)))
            return true;
    return false;
}

} // namespace

QString FilterTypeCode(TFilterType Type)
{
    // cft_none has no code and ends in the exception, so a caller must leave out a filter that is
    // off.
    switch (Type) {
    case cft_equal: return QStringLiteral("EQ");
    case cft_unequal: return QStringLiteral("UQ");
    case cft_greater: return QStringLiteral("GT");
    case cft_greaterEqual: return QStringLiteral("GE");
    case cft_less: return QStringLiteral("LT");
    case cft_lessEqual: return QStringLiteral("LE");
    case cft_starting: return QStringLiteral("ST");
    case cft_contain: return QStringLiteral("CON");
    case cft_ending: return QStringLiteral("END");
    case cft_notstarting: return QStringLiteral("NST");
    case cft_notcontain: return QStringLiteral("NCON");
    case cft_notending: return QStringLiteral("NEND");
    case cft_custom: return QStringLiteral("OWN");
    default: throw EGridException(QStringLiteral("Internal error 201110141530 !"));
    }
}

TFilterType ReadFilterTypeCode(const QString &Text, bool CustomAllowed)
{
    const QString T = AnsiUpperCase(Trim(Text));
    TFilterType N = cft_none;
    // cft_custom is the highest number accepted, and it is turned into cft_none where custom
    // filters are not allowed.
    if (Ordinal(T, cft_custom, cft_none, N))
        return N == cft_custom && !CustomAllowed ? cft_none : N;
    // The first rule that matches a prefix decides, in this order.
    static const struct
    {
        std::initializer_list<const char *> Prefixes;
        TFilterType Type;
    } Rules[] = {
        {{"=", "EQ"}, cft_equal},
        {{"<>", "UNEQ", "UQ"}, cft_unequal},
        {{">=", "GE", "GREQ", "GREATEREQUAL"}, cft_greaterEqual},
        {{"<=", "LE", "LTEQ", "LSEQ", "LESSEQUAL"}, cft_lessEqual},
        {{">", "G"}, cft_greater},
        {{"<", "L"}, cft_less},
        {{"ST"}, cft_starting},
        {{"CON"}, cft_contain},
        {{"END"}, cft_ending},
        {{"NST", "NOTST", "NOT ST"}, cft_notstarting},
        {{"NCON", "NOTCON", "NOT CON"}, cft_notcontain},
        {{"NEND", "NOTEND", "NOT END"}, cft_notending},
        {{"CUS", "OWN", "VLA"}, cft_custom},
    };
    // Longer prefixes stand above the shorter ones they begin with: "<=" reaches its own rule
    // before "<" could take it, and "GE" comes before "G". "LT" matches none of the longer
    // spellings and falls to "L", which gives cft_less.
    for (const auto &R : Rules)
        if (StartsWithAny(T, R.Prefixes))
            return R.Type == cft_custom && !CustomAllowed ? cft_none : R.Type;
    // Empty or unknown text means no filter.
    return cft_none;
}

QString SummaryTypeCode(TSummaryType Type)
{
    // "min" is the one code in lower case, which keeps its first letter apart from that of "MAX".
    switch (Type) {
    case cstNone: return QStringLiteral("-");
    case cstSum: return QStringLiteral("SUM");
    case cstMin: return QStringLiteral("min");
    case cstMax: return QStringLiteral("MAX");
    case cstAvg: return QStringLiteral("AVG");
    case cstCount: return QStringLiteral("COUNT");
    default: throw EGridException(QStringLiteral("Internal error 201110141531 !"));
    }
}

TSummaryType ReadSummaryTypeCode(const QString &Text, bool Present, TSummaryType Default)
{
    // Default is returned both for a setting that is absent and, further down, for one that cannot
    // be read.
    if (!Present)
        return Default;
    QString T = Trim(Text);
    // "MIN" and "MAX" share their first letter: the minimum keeps a lower-case one.
    if (T == QLatin1String("m"))
        T = QStringLiteral("MIN");
    T = AnsiUpperCase(T);
    // Upper-casing has just made "min" into "MIN", so it is cut to a lower-case "m" for the
    // switch. "max" stays "MAX" and is decided by its "M", as is a lone "M".
    if (T == QLatin1String("MIN"))
        T = QStringLiteral("m");
    TSummaryType N = Default;
    if (Ordinal(T, cstCount, Default, N))
        return N;
    // Guards T.at(0) below, which needs at least one character.
    if (T.isEmpty())
        return Default;
    switch (T.at(0).unicode()) {
    case u'S': return cstSum;
    case u'm': return cstMin;
    case u'M': return cstMax;
    case u'A': return cstAvg;
    case u'C': return cstCount;
    case u'-': return cstNone;
    default: return Default;
    }
}

QString SortTypeCode(TSortType Type)
{
    switch (Type) {
    case csrtNo: return QStringLiteral("-");
    case csrtAsc: return QStringLiteral("A");
    case csrtDesc: return QStringLiteral("D");
    default: throw EGridException(QStringLiteral("Internal error 201110141532 !"));
    }
}

TSortType ReadSortTypeCode(const QString &Text, bool Present, TSortType Default)
{
    if (!Present)
        return Default;
    const QString T = AnsiUpperCase(Trim(Text));
    TSortType N = Default;
    // "0" is read as a number here, whereas a lone "-" is not one and reaches the test for csrtNo
    // below.
    if (Ordinal(T, csrtDesc, Default, N))
        return N;
    // The first letter decides, so "asc" and "Ascending" both give csrtAsc.
    if (T.startsWith(u'A'))
        return csrtAsc;
    if (T.startsWith(u'D'))
        return csrtDesc;
    if (T.startsWith(u'-'))
        return csrtNo;
    return Default;
}

QString FieldDataKindCode(TFieldDataKind Kind)
{
    // "DTM" stands for a date and "DT" for a date with time; the reader depends on this
    // difference.
    switch (Kind) {
    case fdk_unknown: return QStringLiteral("-");
    case fdk_string: return QStringLiteral("STR");
    case fdk_integer: return QStringLiteral("INT");
    case fdk_float: return QStringLiteral("FLT");
    case fdk_date: return QStringLiteral("DTM");
    case fdk_time: return QStringLiteral("TIM");
    case fdk_datetime: return QStringLiteral("DT");
    case fdk_currency: return QStringLiteral("CUR");
    case fdk_posinteger: return QStringLiteral("POS");
    default: throw EGridException(QStringLiteral("Internal error 201110141533 !"));
    }
}

TFieldDataKind ReadFieldDataKindCode(const QString &Text, bool Present, TFieldDataKind Default)
{
    if (!Present)
        return Default;
    const QString T = AnsiUpperCase(Trim(Text));
    TFieldDataKind N = Default;
    if (Ordinal(T, fdk_posinteger, Default, N))
        return N;
    if (T.startsWith(QLatin1String("STR")))
        return fdk_string;
    if (T.startsWith(QLatin1String("INT")))
        return fdk_integer;
    if (StartsWithAny(T, {"FL", "REAL", "DOUBLE"}))
        return fdk_float;
    if (T.startsWith(QLatin1String("CUR")))
        return fdk_currency;
    // Compared whole, because "DT" as a prefix would also take "DTM", the code of a date. The test
    // must stay above the next one, where the prefix "DAT" would turn "DATETIME" into a plain
    // date.
    if (T == QLatin1String("DT") || T == QLatin1String("DATETIME"))
        return fdk_datetime;
    if (StartsWithAny(T, {"DTM", "DAT"}))
        return fdk_date;
    if (T.startsWith(QLatin1String("TIM")))
        return fdk_time;
    if (T.startsWith(QLatin1String("POS")))
        return fdk_posinteger;
    if (T.startsWith(u'-'))
        return fdk_unknown;
    return Default;
}

QString ConjuctionCode(TFilterConditionConjuction Value)
{
    // Anything other than ccAnd is written as "OR", so there is no exception here.
    return Value == ccAnd ? QStringLiteral("AND") : QStringLiteral("OR");
}

TFilterConditionConjuction ReadConjuctionCode(const QString &Text)
{
    TFilterConditionConjuction N = ccOr;
    if (Ordinal(Text, ccAnd, ccOr, N))
        return N;
    // Without a number the first letter decides: "AND" gives ccAnd, and text that does not begin
    // with "A", empty text included, gives ccOr.
    return Text.startsWith(u'A') ? ccAnd : ccOr;
}
