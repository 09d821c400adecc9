/*
 * Compares numeric columns with a typed number. Input is narrowed in two stages: IsPressedKeyValid
 * and ModifyPastedText restrict the characters by the column's data kind, and
 * GetIsConditionTextValid then judges the finished text before GetSQLNum can make use of it.
 */
#include "package/grid/GridFilters_Number.h"

#include "package/grid/GridTypes.h"
#include "platform/SysUtils.h"

namespace {

bool NumberIsDigit(QChar c)
{
    // Accepts ASCII digits only; QChar::isDigit would also let through the digits of other
    // scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

TSetOfFilterType TColumnFilterNumber::iGetPossibleFilterTypesFor() const
{
    return {cft_none, cft_equal, cft_unequal, cft_greater, cft_greaterEqual, cft_less, cft_lessEqual, cft_custom};
}

TColumnFilterConditionOptions TColumnFilterNumber::GetPossibleFilterOptions() const
{
    return {};
}

void TColumnFilterNumber::iGetSQLWhere(int ConditionIndex, QString &SQLString, QByteArray &SQLFilter) const
{
    GetSQLNum(GetConditionType(ConditionIndex), GetConditionText(ConditionIndex), SQLString, SQLFilter);
}

bool TColumnFilterNumber::GetIsConditionTextValid(int ConditionIndex) const
{
    if (const std::optional<bool> Decided = TypedTextValidity(ConditionIndex))
        return *Decided;
    return IsNumValueHeld(GetConditionType(ConditionIndex), GetConditionText(ConditionIndex));
}

bool TColumnFilterNumber::IsPressedKeyValid(const QString &, int SelStart, QChar Key) const
{
    const bool Digit = NumberIsDigit(Key) || Key == QChar(8);
    // A data kind that is not numeric has no key rule here and raises EGridException, even for a
    // digit.
    switch (ColumnDataKind()) {
    case fdk_integer: return Digit || (Key == QLatin1Char('-') && SelStart == 0);
    case fdk_float:
    case fdk_currency:
        return Digit || Key == FormatSettings.DecimalSeparator || (Key == QLatin1Char('-') && SelStart == 0);
    case fdk_posinteger: return Digit;
    default: throw EGridException(QStringLiteral("Internal error 201110211500 !"));
    }
}

void TColumnFilterNumber::ModifyPastedText(const QString &PastedText, QString &NewText) const
{
    const QChar Sep = FormatSettings.DecimalSeparator;
    const TFieldDataKind K = ColumnDataKind();
    const bool Fraction = K == fdk_float || K == fdk_currency;
    bool SepTaken = false;
    NewText.clear();
    for (QChar c : PastedText) {
        // Comma and point both count as the decimal separator, so "12.5" becomes "12,5" where the
        // separator is a comma.
        if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            c = Sep;
        if (NumberIsDigit(c)) {
            NewText += c;
        } else if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            // A sign after the first kept character is dropped while the digits go on, so "5-3"
            // gives "53".
            if (NewText.isEmpty())
                NewText += c;
        } else if (c == Sep) {
            // Leaves the loop, so "12,75" pasted into an integer column gives "12" and not "1275".
            if (!Fraction)
                break; // an integer ends at its fraction
            // Later separators are dropped but their digits kept: "1,5,3" gives "1,53" with a
            // comma as separator.
            if (!SepTaken)
                NewText += c;
            SepTaken = true;
        }
    }
    // A sign with no digit after it is not a number, so the result is emptied.
    if (NewText == QLatin1String("+") || NewText == QLatin1String("-"))
        NewText.clear();
}

void TColumnFilterNumber::SetFilterByField()
{
    SetFilterEqualToFieldText();
}
