/*
 * Sets up the shared item combo as a free-text edit by giving it a string list, a panel class and
 * default options of its own. NormalisedOptions strips the options that would turn it into a
 * column or list-only box. Options travel to and from a 16-bit number by their position in one
 * table. Assigned handlers take part in measuring rows and allowing a choice, except while the
 * control is loading, designed or destroyed.
 */
#include "package/controls/ZpComboEdit.h"

namespace {

// The editable combo's bit order: the combo box's options without its column bit.
constexpr TZpComboBoxOption cComboEditBits[] = {cboAutoComplete, cboDropDownOnKeyWithoutAlt,
    cboImmediateSelectByMoveInList, cboFocusItemOnDropDown, cboFocusBest, cboTopIndexToBest, cboFocusItemOnEdit,
    cboSelectBestOnDropDown, cboAnimatedDropDown, cboSorted, cboDropDownPanelHeightAuto, cboDropDownPanelWidthAuto};

} // namespace

// Table entry i becomes bit i: completion and immediate selection, entries 0 and 2, give 5.
// Reordering the table would change the meaning of numbers already stored.
std::uint16_t ComboEditOptionsToInt(TZpComboEditOptions Options)
{
    std::uint16_t V = 0;
    for (size_t i = 0; i < std::size(cComboEditBits); ++i)
        if (Options.Contains(cComboEditBits[i]))
            V |= std::uint16_t(1u << i);
    return V;
}

// Bits beyond the twelve table entries are dropped.
TZpComboEditOptions IntToComboEditOptions(std::uint16_t Value)
{
    TZpComboEditOptions O;
    for (size_t i = 0; i < std::size(cComboEditBits); ++i)
        if (Value & (1u << i))
            O.Include(cComboEditBits[i]);
    return O;
}

TCustomZpComboEdit::TCustomZpComboEdit(TComponent *AOwner)
    : TCustomZpComboItemsControl(AOwner, std::make_unique<TCustomZpComboEditStrings>(this),
          TPanelClass::Of<TCustomZpComboEditPanel>(), cCEOZephroStandard)
{
}

TCustomZpComboEdit::~TCustomZpComboEdit()
{
    // Freed here, while virtual calls made during closing still reach this class's overrides.
    FreeDropDownPanel();
}

TCustomZpComboEditPanel *TCustomZpComboEdit::Panel() const
{
    return dynamic_cast<TCustomZpComboEditPanel *>(DropDownPanel());
}

TZpComboBoxOptions TCustomZpComboEdit::NormalisedOptions(TZpComboBoxOptions Value)
{
    // Always an edit, never columns.
    Value.Exclude(cboColumnEnabled);
    Value.Exclude(cboOnlyDropDownList);
    return Value;
}

void TCustomZpComboEdit::MeasureItem(int Index, int &Height)
{
    TCustomZpComboItemsControl::MeasureItem(Index, Height);
    if (OnMeasureItem && !IsLoadingOrDesigning() && !ComponentState().Contains(csDestroying))
        OnMeasureItem(this, Index, Height);
}

bool TCustomZpComboEdit::CanSelect()
{
    // An assigned handler replaces the shared check altogether, and one that leaves Can alone
    // allows the choice.
    if (OnCanSelect && !IsLoadingOrDesigning() && !ComponentState().Contains(csDestroying)) {
        bool Can = true;
        OnCanSelect(this, Can);
        return Can;
    }
    return TCustomZpComboItemsControl::CanSelect();
}

bool TCustomZpComboEdit::DoChangeIfCan()
{
    if (!CanChange())
        return false;
    DoChoiceChange();
    return true;
}
