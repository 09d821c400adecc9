/*
 * Filters a column by the two values it stores for a ticked and an unticked box. A condition holds
 * either a box state or a typed text, and CheckValueAt brings both to one stored value for the SQL
 * output. For display, GetHistoricalComboItemIDFor turns the condition into a drop-down
 * identifier, from which iDrawCondition picks the picture. The edit margin comes from the same
 * drawing method, run without a canvas, so the measured and the drawn layout stay in step.
 */
#include "package/grid/GridFilters_CheckBox.h"

#include "package/dataset/Cool_Types.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridTypes.h"
#include "package/visual/ZpImageList.h"

namespace {

enum TCheckIcon { ciNone, ciTicked, ciUnticked, ciGrey };

// Indexed by TCheckIcon, so both lists must keep the same order; ciNone has no picture (-1).
constexpr TZpImageIndex cCheckIconImage[] = {-1, 466, 465, 469};
constexpr int cCheckIconShift = 20;

} // namespace

TSetOfFilterType TColumnFilterCheckBox::iGetPossibleFilterTypesFor() const
{
    return {cft_none, cft_equal, cft_unequal};
}

TColumnFilterConditionOptions TColumnFilterCheckBox::GetPossibleFilterOptions() const
{
    return {};
}

QString TColumnFilterCheckBox::ValueChecked() const
{
    // With no column to ask, "1" stands for ticked, as "0" does for unticked in ValueUnChecked.
    const TCoolColumn *C = Column();
    return C ? C->Check_ValueChecked() : QStringLiteral("1");
}

QString TColumnFilterCheckBox::ValueUnChecked() const
{
    const TCoolColumn *C = Column();
    return C ? C->Check_ValueUnChecked() : QStringLiteral("0");
}

QString TColumnFilterCheckBox::CheckValueAt(int c) const
{
    // A typed text is passed on as it is, even when it equals neither stored value; a text type
    // other than these two counts as unticked.
    switch (GetConditionTextType(c)) {
    case cttText: return GetConditionText(c);
    case cttCheckBox: return GetConditionCheckBoxState(c) ? ValueChecked() : ValueUnChecked();
    default: return ValueUnChecked();
    }
}

void TColumnFilterCheckBox::iGetSQLWhere(int ConditionIndex, QString &SQLString, QByteArray &SQLFilter) const
{
    const TFieldDataKind K = ColumnDataKind();
    if (K == fdk_integer || K == fdk_float || K == fdk_posinteger)
        GetSQLNum(GetConditionType(ConditionIndex), CheckValueAt(ConditionIndex), SQLString, SQLFilter);
    else
        GetSQLStrAt(ConditionIndex, CheckValueAt(ConditionIndex), SQLString, SQLFilter);
}

int TColumnFilterCheckBox::GetHistoricalComboItemIDFor(int Index, int ConditionIndex) const
{
    const TFilterType t = GetHistoricalConditionType(Index, ConditionIndex);
    if (t == cft_none)
        return cFilterIndexNoneFilter;
    // The drop-down offers boxes only for equal and unequal, so any other comparison is reported
    // as a text filter.
    if (t != cft_equal && t != cft_unequal)
        return cFilterIndexTextFilter;
    // Ticked, unticked, or neither (-1); the ticked value is tried first.
    int Ticked = -1;
    switch (GetHistoricalConditionTextType(Index, ConditionIndex)) {
    case cttCheckBox: Ticked = GetHistoricalConditionCheckBoxState(Index, ConditionIndex) ? 1 : 0; break;
    case cttText: {
        const QString Text = GetHistoricalConditionText(Index, ConditionIndex);
        if (Text == ValueChecked())
            Ticked = 1;
        else if (Text == ValueUnChecked())
            Ticked = 0;
        break;
    }
    default: break;
    }
    // With stored values "A" and "N", a typed "1" matches neither, so Ticked stays -1 and the
    // condition keeps the text identifier; iDrawCondition then looks at the text itself.
    if (Ticked < 0)
        return cFilterIndexTextFilter;
    if (t == cft_equal)
        return Ticked ? cFilterIndexCheckBoxEQChecked : cFilterIndexCheckBoxEQUnChecked;
    return Ticked ? cFilterIndexCheckBoxUQChecked : cFilterIndexCheckBoxUQUnChecked;
}

bool TColumnFilterCheckBox::GetIsConditionTextValid(int ConditionIndex) const
{
    // A box state is valid whatever the comparison is, because ticked and unticked always have a
    // stored value.
    switch (GetConditionTextType(ConditionIndex)) {
    case cttCheckBox: return true;
    case cttText: {
        const TFilterType t = GetConditionType(ConditionIndex);
        const QString Text = GetConditionText(ConditionIndex);
        // An empty text is accepted besides the two stored values; with "A" and "N" stored, "A" is
        // valid and "1" is not.
        if (t == cft_equal || t == cft_unequal)
            return Text.isEmpty() || Text == ValueChecked() || Text == ValueUnChecked();
        return t == cft_none && Text.isEmpty();
    }
    default: return false;
    }
}

void TColumnFilterCheckBox::iDrawCondition(TCanvas *Canvas, TFilterType FilterType, int ConditionIndex,
    int ComboItemID, TRect &Rect, QString &) const
{
    // Returns before Rect is touched, so the text keeps the whole cell and the measured margin is
    // 0.
    if (FilterType == cft_custom || ComboItemID == cFilterIndexNoneFilter)
        return;
    TCheckIcon Icon = ciNone;
    switch (ComboItemID) {
    case cFilterIndexTextFilter:
        // The identifier says only that there is a text filter, so the picture has to be worked
        // out from the condition's own value.
        switch (GetConditionTextType(ConditionIndex)) {
        case cttCheckBox: Icon = GetConditionCheckBoxState(ConditionIndex) ? ciTicked : ciUnticked; break;
        case cttText: {
            const QString Text = GetConditionText(ConditionIndex);
            if (Text == ValueChecked()) {
                Icon = ciTicked;
            } else if (Text == ValueUnChecked()) {
                Icon = ciUnticked;
            } else {
                // A text equal to neither stored value gets the picture the column uses for
                // erroneous values, or the unticked box when there is no column.
                const TCoolColumn *C = Column();
                switch (C ? C->Check_ErrorValueType() : cct_unchecked) {
                case cct_grayed: Icon = ciGrey; break;
                case cct_checked: Icon = ciTicked; break;
                default: Icon = ciUnticked; break;
                }
            }
            break;
        }
        default: throw EGridInvalidFilterException(QStringLiteral("Internal error 201110201330 !"));
        }
        break;
    case cFilterIndexCheckBoxEQChecked:
    case cFilterIndexCheckBoxUQChecked: Icon = ciTicked; break;
    case cFilterIndexCheckBoxEQUnChecked:
    case cFilterIndexCheckBoxUQUnChecked: Icon = ciUnticked; break;
    default: throw EGridInvalidFilterException(QStringLiteral("Internal error 201110201231 !"));
    }
    // Canvas is null when only the margin is measured. The picture is centred on a height of 14: a
    // cell from 0 to 20 puts it at (0 + 20 - 14) / 2 = 3.
    if (Canvas && (FilterType == cft_equal || FilterType == cft_unequal))
        if (TZpImageList *List = CoreImageList16())
            List->DrawBetter(Canvas, Rect.Left + 2, (Rect.Top + Rect.Bottom - 14) / 2, cCheckIconImage[Icon], true,
                false, false);
    // Stays outside the drawing condition, so the shift is the same with no canvas or no image
    // list.
    Rect.Left += cCheckIconShift;
}

int TColumnFilterCheckBox::iGetConditionEditMarginLeft(int ConditionIndex, int) const
{
    // Starting from a left edge of 0, whatever iDrawCondition leaves in R.Left is the margin
    // itself.
    TRect R{0, 0, 0, 0};
    QString Text;
    iDrawCondition(nullptr, GetConditionType(ConditionIndex), ConditionIndex, GetComboItemIDFor(ConditionIndex), R, Text);
    return R.Left;
}

bool TColumnFilterCheckBox::iCanDropDown(int) const
{
    return true;
}

void TColumnFilterCheckBox::UpdateComboItemsFor(TStrings *Items, int) const
{
    SetComboItems(Items, {{cFilterIndexNoneFilter, cft_none}, {cFilterIndexCheckBoxEQChecked, cft_equal},
                             {cFilterIndexCheckBoxEQUnChecked, cft_equal}, {cFilterIndexCheckBoxUQChecked, cft_unequal},
                             {cFilterIndexCheckBoxUQUnChecked, cft_unequal}});
}

bool TColumnFilterCheckBox::IsPressedKeyValid(const QString &Text, int, QChar Key) const
{
    // QChar(8) is Backspace. A digit needs an empty text, so after "1" a "0" is refused until the
    // "1" is deleted.
    if (Key == QChar(8))
        return true;
    return (Key == QLatin1Char('0') || Key == QLatin1Char('1')) && Text.isEmpty();
}

void TColumnFilterCheckBox::SetFilterByField()
{
    TZpField *Field = ColumnField();
    if (!Field)
        return;
    // A value equal to neither stored value changes nothing, so the previous filter stays; the
    // ticked value is tried first here too.
    const QString s = Field->AsString();
    if (s == ValueChecked()) {
        SetFilterType(cft_equal);
        SetFilterCheckBoxState(true);
    } else if (s == ValueUnChecked()) {
        SetFilterType(cft_equal);
        SetFilterCheckBoxState(false);
    }
}
