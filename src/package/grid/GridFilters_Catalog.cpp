/*
 * Turns a filter on a column backed by a catalog into lists of database values, and those into an
 * SQL condition or an encoded client program. A condition holds either a catalog item's index or a
 * typed text; iGetValueList resolves both to values, matching texts against display texts, and
 * both query builders join one equality per value with OR. The rest maps conditions to combo item
 * IDs and back, fills the drop-down list, draws the condition with the item's picture and sets the
 * filter from the current field. An item's ID encodes its catalog index, so the ID code here must
 * stay in step.
 */
#include "package/grid/GridFilters_Catalog.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridTypes.h"
#include "package/visual/ZpImageList.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

const char16_t *const cCatalogUnknownValue = u"(neznámá hodnota)";

bool CatalogIconsOnly(TCatalog *C)
{
    return C && C->CatalogType() == catIconsOnly;
}

// Gives null for a missing catalog or an index outside 0 to Count - 1, so callers can pass an
// index held in a condition without checking it first.
TCatalogItem *CatalogItemAt(TCatalog *C, int Index)
{
    return C && Index >= 0 && Index < C->Count() ? C->GetItem(Index) : nullptr;
}

// Compares as given: both strings must already have gone through the same folding of diacritics
// and case. Types without a text comparison, such as cft_none and cft_custom, match nothing.
bool CatalogTextMatches(const QString &Text, const QString &f, TFilterType t)
{
    switch (t) {
    case cft_equal: return Text == f;
    case cft_unequal: return Text != f;
    case cft_starting: return Text.startsWith(f);
    case cft_contain: return Text.contains(f);
    case cft_ending: return Text.endsWith(f);
    case cft_notstarting: return !Text.startsWith(f);
    case cft_notcontain: return !Text.contains(f);
    case cft_notending: return !Text.endsWith(f);
    default: return false;
    }
}

} // namespace

// An icons-only catalog gets just the types that work on a whole item, since the others compare
// parts of a display text.
TSetOfFilterType TColumnFilterCatalog::iGetPossibleFilterTypesFor() const
{
    if (CatalogIconsOnly(ColumnCatalog()))
        return {cft_none, cft_equal, cft_unequal, cft_custom};
    return {cft_none, cft_equal, cft_unequal, cft_starting, cft_contain, cft_ending, cft_notstarting, cft_notcontain,
        cft_notending, cft_custom};
}

TColumnFilterConditionOptions TColumnFilterCatalog::GetPossibleFilterOptions() const
{
    if (CatalogIconsOnly(ColumnCatalog()))
        return {};
    return {coIgnoreCZChars, coCaseSensitive};
}

bool TColumnFilterCatalog::iGetDirectTextEditationPossible(int) const
{
    return !CatalogIconsOnly(ColumnCatalog());
}

// Resolves one condition to the database values it accepts, where an empty string stands for the
// null item. With RevertUnequal an unequal condition is read as equal, so the result names the
// item being excluded instead of all the others.
QStringList TColumnFilterCatalog::iGetValueList(int ConditionIndex, bool RevertUnequal) const
{
    const int c = ConditionIndex;
    TCatalog *C = ColumnCatalog();
    TFilterType t = GetConditionType(c);
    if (RevertUnequal && t == cft_unequal)
        t = cft_equal;
    const TConditionTextType k = GetConditionTextType(c);
    TCatalogItem *Undef = C ? C->UndefItem() : nullptr;
    TCatalogItem *Null = C ? C->NullItem() : nullptr;
    const int Count = C ? C->Count() : 0;
    QStringList List;
    // Equality with an item yields exactly one value. An index outside the catalog, a missing
    // catalog or the undefined item raises an exception, so no query is built from such a
    // condition.
    if (k == cttCatalog && t == cft_equal) {
        TCatalogItem *Item = CatalogItemAt(C, GetConditionIndex(c));
        if (!Item)
            throw EGridException(QStringLiteral("Internal error 201209180818 !"));
        if (Item == Undef)
            throw EGridException(QStringLiteral("Internal error 201209180819 !"));
        List << (Item == Null ? QString() : Item->DBValue());
        return List;
    }
    // Inequality is expressed as the list of remaining items. With the undefined item at 0, null
    // at 1, A at 2 and B at 3, a condition on index 2 gives the empty string and B's value. A
    // database value that is in no catalog item is therefore not accepted.
    if (k == cttCatalog && t == cft_unequal) {
        const int Own = GetConditionIndex(c);
        for (int i = 0; i < Count; ++i) {
            TCatalogItem *Item = C->GetItem(i);
            if (Item == Undef || i == Own)
                continue;
            List << (Item == Null ? QString() : Item->DBValue());
        }
        return List;
    }
    // A text (or a catalog item's display text) matched against the display texts.
    const bool Fold = OptionAt(c, coIgnoreCZChars);
    const bool CaseSensitive = OptionAt(c, coCaseSensitive);
    // Applied to the searched text and to each display text alike; folding just one side would
    // make equal texts differ.
    auto Prepare = [&](QString s) {
        if (Fold)
            RemoveCz(s);
        if (!CaseSensitive)
            s = AnsiLowerCase(s);
        return s;
    };
    const QString f =
        Prepare(k == cttCatalog ? (C ? C->GetItem(GetConditionIndex(c))->DisplayText() : QString()) : GetConditionText(c));
    for (int i = 0; i < Count; ++i) {
        TCatalogItem *Item = C->GetItem(i);
        // The null item is left out of text matching, so even a negative type such as
        // cft_notcontain does not accept null values.
        if (Item == Undef || Item == Null)
            continue;
        if (CatalogTextMatches(Prepare(Item->DisplayText()), f, t))
            List << Item->DBValue();
    }
    // An equality text that fits no display text is passed on as a value itself, which lets an
    // empty text select the empty value. For the other types an empty list stays empty and the
    // callers turn it into a condition that matches nothing.
    if (List.isEmpty() && k == cttText && (t == cft_equal || t == cft_unequal))
        List << f;
    return List;
}

// Builds an OR of equalities, for example "(a OR b)" for two values. The outer parentheses keep
// the OR together when the caller joins conditions with AND.
QString TColumnFilterCatalog::iGetSQLWhereString(int ConditionIndex) const
{
    QString Result;
    for (const QString &v : iGetValueList(ConditionIndex, false)) {
        QString S;
        QByteArray F;
        if (v.isEmpty())
            GetSQLStr(false, true, cft_equal, QString(), S, F);
        else
            GetSQLxxx(v, S, F);
        if (!Result.isEmpty())
            Result += QStringLiteral(" OR ");
        Result += S;
    }
    // No accepted value must mean no rows; an empty condition would leave the query unfiltered.
    if (Result.isEmpty())
        Result = QStringLiteral("0 = 1");
    return QLatin1Char('(') + Result + QLatin1Char(')');
}

// Client counterpart of iGetSQLWhereString: the same value list, encoded as a postfix program.
QByteArray TColumnFilterCatalog::iGetSQLWhereFilter(int ConditionIndex) const
{
    const QStringList List = iGetValueList(ConditionIndex, false);
    QByteArray Result;
    QString S;
    // An empty list still needs a program that matches nothing, built as a number or a string
    // condition according to the column's data kind.
    if (List.isEmpty()) {
        const TFieldDataKind K = ColumnDataKind();
        if (K == fdk_integer || K == fdk_float || K == fdk_posinteger)
            GetSQLNum(cft_nothing, QStringLiteral("0"), S, Result);
        else
            Result = CreateSQLFilterStrCondition(FieldExpression(), QStringLiteral("0"), cft_nothing, 1);
        return Result;
    }
    bool Any = false;
    for (const QString &v : List) {
        QByteArray F;
        if (v.isEmpty())
            GetSQLStr(false, true, cft_equal, QString(), S, F);
        else
            GetSQLxxx(v, S, F);
        // A value without a program is skipped before the operator is added, as an OR lacking an
        // operand would break the postfix order.
        if (F.isEmpty())
            continue;
        Result += F;
        // The operator follows its second operand, so programs a, b and c become a b OR c OR:
        // three operands and two operators.
        if (Any)
            Result += "\xff|";
        Any = true;
    }
    return Result;
}

// Finds the combo entry that represents a stored filter. A negative ConditionIndex asks about the
// filter as a whole, so the patterns spanning several conditions are tried first, then the single
// condition's type.
int TColumnFilterCatalog::GetHistoricalComboItemIDFor(int Index, int ConditionIndex) const
{
    TCatalog *C = ColumnCatalog();
    if (ConditionIndex < 0 && C) {
        // None of the catalog's values (-1) or any of them (-2): one condition per item but the
        // undefined one, in catalog order.
        const TColumnFilterData *D = DataAt(Index);
        TCatalogItem *Undef = C->UndefItem();
        const int Expected = C->Count() - (Undef ? 1 : 0);
        // The count must fit exactly: a catalog of 4 items including an undefined one needs 3
        // conditions. This also keeps k within the conditions, as it advances once per item that
        // is not skipped.
        if (Expected > 0 && D->ConditionsCount() == Expected) {
            bool Items = true, AllUnequal = true, AllEqual = true;
            int k = 0;
            for (int i = 0; i < C->Count() && Items; ++i) {
                if (C->GetItem(i) == Undef)
                    continue;
                const TColumnFilterCondition *Cond = D->GetCondition(k++);
                Items = Cond->ConditionTextType() == cttCatalog && Cond->GetIndex() == i;
                AllUnequal = AllUnequal && Cond->ConditionType() == cft_unequal;
                AllEqual = AllEqual && Cond->ConditionType() == cft_equal;
            }
            // The conjunction is part of the pattern: unequal to every item joined by AND means a
            // value outside the catalog, while equal to some item joined by OR means a value
            // inside it.
            if (Items && AllUnequal && D->Conjuction() == ccAnd)
                return cFilterIndexUndefItem;
            if (Items && AllEqual && D->Conjuction() == ccOr)
                return cFilterIndexDefItem;
        }
    }
    switch (GetHistoricalConditionType(Index, ConditionIndex)) {
    case cft_none: return cFilterIndexNoneFilter;
    case cft_equal:
        switch (GetHistoricalConditionTextType(Index, ConditionIndex)) {
        case cttCatalog: {
            const int i = GetHistoricalConditionIndex(Index, ConditionIndex);
            // An index that no longer points to an item falls back to the text entry instead of
            // producing an ID that the list does not hold.
            return CatalogItemAt(C, i) ? -(i + cCatalogIndexOffset) : cFilterIndexTextFilter;
        }
        case cttText:
            return GetHistoricalConditionText(Index, ConditionIndex).isEmpty() ? cFilterIndexCheckBoxEQNULL
                                                                               : cFilterIndexTextFilter;
        default: return cFilterIndexTextFilter;
        }
    default: return cFilterIndexTextFilter;
    }
}

// For the whole filter with two or more conditions each one must be valid; the recursion passes
// indexes from 0 up, so it goes one level deep.
bool TColumnFilterCatalog::GetIsConditionTextValid(int ConditionIndex) const
{
    const int c = ConditionIndex;
    if (c < 0 && DataActual()->ConditionsCount() >= 2) {
        for (int i = 0; i < DataActual()->ConditionsCount(); ++i)
            if (!GetIsConditionTextValid(i))
                return false;
        return true;
    }
    const TFilterType t = GetConditionType(c);
    switch (GetConditionTextType(c)) {
    // An empty text is acceptable for equality and inequality, where it can stand for the empty
    // value, but not for partial matches.
    case cttText: return !GetConditionText(c).isEmpty() || t == cft_none || t == cft_equal || t == cft_unequal;
    case cttCatalog: return CatalogItemAt(ColumnCatalog(), GetConditionIndex(c)) && t != cft_none;
    default: return false;
    }
}

// Finds the item whose picture and text represent a condition, or null when no single item does.
TCatalogItem *TColumnFilterCatalog::GetHistoricalConditionsCatalogItemExtra(TFilterType FilterType,
    int ConditionIndex, int ComboItemID, TConditionTextType FilterTextType) const
{
    if (FilterType == cft_custom)
        return nullptr;
    TCatalog *C = ColumnCatalog();
    // Reverses the encoding -(i + cCatalogIndexOffset): the ID made for index 3 gives 3 again.
    if (ComboItemID <= -cCatalogIndexOffset)
        return CatalogItemAt(C, -ComboItemID - cCatalogIndexOffset);
    if (ComboItemID != cFilterIndexTextFilter || !C)
        return nullptr;
    if (FilterTextType == cttCatalog)
        return CatalogItemAt(C, GetConditionIndex(ConditionIndex));
    if (FilterTextType == cttText && GetConditionTextType(ConditionIndex) == cttText) {
        // Unequal is read as equal here so that the list holds the item named by the text. Several
        // matches give no item, as none of them would represent the condition alone.
        const QStringList List = iGetValueList(ConditionIndex, true);
        if (List.size() == 1)
            return C->LocateItemByDBValue(List.front(), false);
    }
    return nullptr;
}

// Sets the text to show and moves Rect.Left past the picture column. Canvas may be null, in which
// case nothing is painted but both results are still computed.
void TColumnFilterCatalog::iDrawCondition(TCanvas *Canvas, TFilterType FilterType, int ConditionIndex,
    int ComboItemID, TRect &Rect, QString &Text) const
{
    if (FilterType == cft_custom)
        return;
    const TCatalogItem *Item = GetHistoricalConditionsCatalogItemExtra(FilterType, ConditionIndex, ComboItemID,
        GetConditionTextType(ConditionIndex));
    Text = Item ? Item->DisplayText() : QString();
    const TZpImageIndex Image = Item ? Item->ImageIndex() : -1;
    // A typed text is shown as entered even when it led to an item, which then contributes just
    // its picture.
    if (ComboItemID == cFilterIndexTextFilter && GetConditionTextType(ConditionIndex) == cttText)
        Text = GetConditionText(ConditionIndex);
    TCatalog *C = ColumnCatalog();
    TZpImageList *List = CoreImageList16();
    if (!List || !C || !C->CatalogHasIcons())
        return;
    // The picture column is kept also for an item without a picture, so that texts line up.
    if (Canvas && Image >= 0)
        List->DrawBetter(Canvas, Rect.Left + 2, (Rect.Top + Rect.Bottom - List->Height()) / 2, Image, true, false,
            false);
    Rect.Left += List->Width() + 4;
}

// Runs iDrawCondition without a canvas, so the edit box starts exactly where the drawn text would.
int TColumnFilterCatalog::iGetConditionEditMarginLeft(int ConditionIndex, int) const
{
    TRect R;
    QString Text;
    iDrawCondition(nullptr, GetConditionType(ConditionIndex), ConditionIndex, GetComboItemIDFor(ConditionIndex), R,
        Text);
    return R.Left;
}

bool TColumnFilterCatalog::iCanDropDown(int) const
{
    TCatalog *C = ColumnCatalog();
    return C && C->Count() > 0;
}

// Leaves Items untouched when the column is not of a catalog kind; otherwise rebuilds the list
// between BeginUpdate and EndUpdate, which must stay paired.
void TColumnFilterCatalog::UpdateComboItemsFor(TStrings *Items, int ConditionIndex) const
{
    TCoolColumn *Col = Column();
    TCatalog *C = ColumnCatalog();
    if (!Col || !C)
        return;
    const TColumnDataType Kind = Col->ColumnDataType();
    if (Kind != cdtCatalog && Kind != cdtCatalogImg && Kind != cdtCheckBoxImg)
        return;
    auto Add = [&](const QString &Text, int ID, TFilterType Icon, TZpImageIndex Icon2) {
        AddComboItem(Items, Text, ID, Icon, Icon2);
    };
    Items->BeginUpdate();
    Items->Clear();
    TCatalogItem *Undef = C->UndefItem();
    TCatalogItem *Null = C->NullItem();
    if (iCanDropDown(ConditionIndex))
        Add(QString(), cFilterIndexNoneFilter, cft_none, -1);
    for (int i = 0; i < C->Count(); ++i) {
        TCatalogItem *Item = C->GetItem(i);
        if (Item == Undef || Item == Null)
            continue;
        // The ID carries the catalog index, not the position in the list, so the items skipped
        // above do not shift it.
        Add(Item->DisplayText(), -(i + cCatalogIndexOffset), cft_equal, Item->ImageIndex());
    }
    if (Null)
        Add(QString(), cFilterIndexCheckBoxEQNULL, cft_equal, -1);
    // Offered for the whole filter alone, because each of these entries corresponds to a set of
    // conditions, one per item, and not to a single one.
    if (ConditionIndex < 0 && Undef) {
        Add(QString::fromUtf16(cCatalogUnknownValue), cFilterIndexUndefItem, cft_equal, -1);
        Add(QString::fromUtf16(cCatalogUnknownValue), cFilterIndexDefItem, cft_unequal, -1);
    }
    Items->EndUpdate();
}

// Takes the current field's value as the filter: equality with its catalog item or, when no item
// has that value, the entry for values outside the catalog.
void TColumnFilterCatalog::SetFilterByField()
{
    TZpField *Field = ColumnField();
    TCatalog *C = ColumnCatalog();
    if (!Field || !C)
        return;
    if (TCatalogItem *Item = C->LocateItemByDBValue(Field->AsString(), Field->IsNull())) {
        SetFilterType(cft_equal);
        SetFilterIndex(Item->Index());
    } else {
        SetComboItemID(cFilterIndexUndefItem);
    }
}
