// The filter-line combo's items: the identifiers of a filter's values, the history list, and
// applying a chosen item.
#include "package/controls/ZpComboStrings.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridFilterPopupMenu.h"
#include "package/grid/GridTypes.h"
#include "platform/StringList.h"

namespace {

// Brackets a list's update, also when filling it raises.
class TComboUpdate
{
public:
    // Items must be non-null and must outlive this object, because the destructor calls EndUpdate
    // through the same pointer.
    explicit TComboUpdate(TStrings *Items) : FItems(Items) { FItems->BeginUpdate(); }
    ~TComboUpdate() { FItems->EndUpdate(); }
    // Copying is ruled out because a copy would run EndUpdate a second time for a single
    // BeginUpdate.
    TComboUpdate(const TComboUpdate &) = delete;
    TComboUpdate &operator=(const TComboUpdate &) = delete;

private:
    TStrings *FItems;
};

} // namespace

int TColumnFilter::AddComboItem(TStrings *Items, const QString &Text, int ID, TFilterType IconType,
    TZpImageIndex Icon2)
{
    const int Index = Items->AddObject(Text, ComboItemObject(ID));
    // The icons go to the position AddObject returned. A list that is no TZpComboStringsBase still
    // gets the text and the identifier.
    if (auto *Combo = dynamic_cast<TZpComboStringsBase *>(Items)) {
        Combo->SetIcon1Index(Index, FilterType2ImageIndex(IconType));
        Combo->SetIcon2Index(Index, Icon2);
    }
    return Index;
}

void TColumnFilter::SetComboItems(TStrings *Items, std::initializer_list<std::pair<int, TFilterType>> List)
{
    TComboUpdate Update(Items);
    Items->Clear();
    for (const auto &[ID, IconType] : List)
        AddComboItem(Items, QString(), ID, IconType);
}

int TColumnFilter::GetHistoricalComboItemIDFor(int Index, int ConditionIndex) const
{
    // Tells only off from on and gives no history identifier, so passing the result to
    // SetComboItemIDFor either switches the filter off or changes nothing.
    return GetHistoricalConditionType(Index, ConditionIndex) != cft_none ? cFilterIndexTextFilter
                                                                         : cFilterIndexNoneFilter;
}

void TColumnFilter::ConvertHistoryComboItemID(int &ID) const
{
    // Identifier 3 stands for entry 2; identifiers of 0 and below stay as they are.
    if (ID >= cHistoryIndexOffset)
        ID = GetHistoricalComboItemIDFor(ID - cHistoryIndexOffset, -1);
}

void TColumnFilter::UpdateComboItemsFor(TStrings *Items, int ConditionIndex) const
{
    TComboUpdate Update(Items);
    Items->Clear();
    for (int h = 0; h < GetHistorySize(); ++h) {
        const TFilterType t = GetHistoricalFilterType(h);
        // Entries that are off are skipped because one off item goes in front later. A custom
        // entry is not offered to a single condition.
        if (t == cft_none || (ConditionIndex >= 0 && t == cft_custom))
            continue;
        // The identifier follows the history index, not the list position: if entry 0 is skipped,
        // entry 1 comes first in the list and still has identifier 2.
        AddComboItem(Items, GetHistoricalFilterNameToDisplay(h), h + cHistoryIndexOffset, t);
    }
    // Decided after the loop, so a history with nothing to offer leaves the list empty, without a
    // lone off item.
    if (Items->Count() > 0) {
        Items->InsertObject(0, QString(), ComboItemObject(cFilterIndexNoneFilter));
        if (auto *Combo = dynamic_cast<TZpComboStringsBase *>(Items))
            Combo->SetIcon1Index(0, FilterType2ImageIndex(cft_none));
    }
}

// The fixed identifiers are handled first, then history entries from 1 up; what remains is -20 or
// lower and means a catalog item. Each branch stores the type before the value, because a value
// stored while the type is off would first bring in a default type.
void TColumnFilter::SetComboItemIDFor(int c, int ID)
{
    if (ID >= -19 && ID <= -10)
        throw EGridException(QStringLiteral("Internal error 201110059030 !"));
    switch (ID) {
    case cFilterIndexNoneFilter:
        SetConditionType(c, cft_none);
        return;
    case cFilterIndexTextFilter:
        return;
    case cFilterIndexCheckBoxUQNULL:
    case cFilterIndexCheckBoxEQNULL:
        SetConditionType(c, ID == cFilterIndexCheckBoxEQNULL ? cft_equal : cft_unequal);
        // Emptiness is held as an empty text: equal means empty, unequal means not empty.
        SetConditionText(c, QString());
        return;
    case cFilterIndexCheckBoxEQChecked:
    case cFilterIndexCheckBoxEQUnChecked:
        SetConditionType(c, cft_equal);
        SetConditionCheckBoxState(c, ID == cFilterIndexCheckBoxEQChecked);
        return;
    case cFilterIndexCheckBoxUQUnChecked:
    case cFilterIndexCheckBoxUQChecked:
        SetConditionType(c, cft_unequal);
        // The stored state is the one excluded, so -3 gives unequal with true.
        SetConditionCheckBoxState(c, ID == cFilterIndexCheckBoxUQChecked);
        return;
    case cFilterIndexUndefItem:
    case cFilterIndexDefItem: {
        // One condition cannot hold a comparison with every catalog item, so it is switched off.
        if (c >= 0) {
            SetConditionType(c, cft_none);
            return;
        }
        // -1: none of the catalog's values; -2: any of them.
        const bool None = ID == cFilterIndexUndefItem;
        SetFilterType(cft_custom);
        SetFilterConjuction(None ? ccAnd : ccOr);
        TCatalog *Cat = ColumnCatalog();
        TCatalogItem *Undef = Cat ? Cat->UndefItem() : nullptr;
        const int Items = Cat ? Cat->Count() : 0;
        // The undefined item gets no condition. With four items and the undefined one at index 1,
        // three conditions are made, holding catalog indexes 0, 2 and 3.
        DataActual()->SetConditionsCount(Items - (Undef ? 1 : 0));
        int Next = 0;
        for (int i = 0; i < Items; ++i) {
            if (Cat->GetItem(i) == Undef)
                continue;
            SetConditionType(Next, None ? cft_unequal : cft_equal);
            SetConditionIndex(Next, i);
            ++Next;
        }
        return;
    }
    default:
        break;
    }
    if (ID >= cHistoryIndexOffset) {
        const int h = ID - cHistoryIndexOffset;
        if (c < 0) {
            // This bypasses the setters, which would tell the listeners, so DoChanged has to
            // follow.
            DataActual()->Assign(DataHistory(h));
            DoChanged();
            return;
        }
        // Only an entry with exactly one condition fits into condition c.
        if (GetHistoricalConditionsCount(h) != 1) {
            SetConditionType(c, cft_none);
            return;
        }
        SetConditionType(c, GetHistoricalConditionType(h, 0));
        switch (GetHistoricalConditionTextType(h, 0)) {
        case cttText: SetConditionText(c, GetHistoricalConditionText(h, 0)); break;
        case cttCatalog: SetConditionIndex(c, GetHistoricalConditionIndex(h, 0)); break;
        case cttCheckBox: SetConditionCheckBoxState(c, GetHistoricalConditionCheckBoxState(h, 0)); break;
        default: throw EGridException(QStringLiteral("Internal Error 201206211246 !"));
        }
        // Takes the options as the entry stores them, not as GetHistoricalConditionOptions repairs
        // them.
        SetConditionOptions(c, DataHistory(h)->GetCondition(0)->Options());
        return;
    }
    // A catalog item.
    SetConditionType(c, cft_equal);
    // Reverses the catalog numbering: -20 gives item 0 and -23 gives item 3.
    SetConditionIndex(c, -ID - cCatalogIndexOffset);
}
