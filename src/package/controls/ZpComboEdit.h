#pragma once
// The editable combo: a one-line edit with a drop-down list of suggestions. The user may type
// any text; typing completes it from the first item that begins with it, and the open list
// highlights the best or the exact item. Items carry up to two icons shown left of the text;
// rows may differ in height (OnMeasureItem). Unlike the combo box it has no columns, no search
// time-out and no list-only mode, and compares without folding accents. The selection, keys,
// panel, animation and painting are the shared ones of TCustomZpComboItemsControl.
#include "package/controls/ZpComboItemsControl.h"

class TCustomZpComboEdit;

using TZpComboEditOption = TZpComboBoxOption;
using TZpComboEditOptions = TZpComboBoxOptions;

// The default options: completion, immediate choice by moving in the list, highlight on opening
// and on editing, the best item at the top, animation, both sizes automatic.
inline const TZpComboEditOptions cCEOZephroStandard{cboAutoComplete, cboImmediateSelectByMoveInList,
    cboFocusItemOnDropDown, cboTopIndexToBest, cboFocusItemOnEdit, cboSelectBestOnDropDown, cboAnimatedDropDown,
    cboDropDownPanelHeightAuto, cboDropDownPanelWidthAuto};
// The options as the editable combo stores them: 16 bits, without the combo box's column and
// list-only bits (cCEOZephroStandard is $0DED).
std::uint16_t ComboEditOptionsToInt(TZpComboEditOptions Options);
TZpComboEditOptions IntToComboEditOptions(std::uint16_t Value);

class TCustomZpComboEditStrings : public TZpComboStrings<TCustomZpComboEdit>
{
    ZP_CLASSNAME(TCustomZpComboEditStrings)
public:
    explicit TCustomZpComboEditStrings(TCustomZpComboEdit *ParentZpComboEdit)
        : TZpComboStrings<TCustomZpComboEdit>(ParentZpComboEdit) {}
    TCustomZpComboEdit *ParentZpComboEdit() const { return ParentOwner(); }
};

class TCustomZpComboEdit : public TCustomZpComboItemsControl
{
    ZP_CLASSNAME(TCustomZpComboEdit)
public:
    explicit TCustomZpComboEdit(TComponent *AOwner);
    ~TCustomZpComboEdit() override;

    TCustomZpComboEditStrings *Items() const { return static_cast<TCustomZpComboEditStrings *>(ComboStrings()); }
    int AddID(const QString &Item, const Variant &ID) { return AddIDItem(Item, ID); }
    Variant GetComboID() const { return GetComboIDValue(); }
    bool StoredComboBoxOptions() { return ComboBoxOptions() != cCEOZephroStandard; }
    class TCustomZpComboEditPanel *Panel() const;

    void MeasureItem(int Index, int &Height) override;

    TMeasureItemEvent OnMeasureItem;
    // Decides a user's choice in place of OnCanChange when assigned.
    std::function<void(TObject *Sender, bool &CanSelect)> OnCanSelect;

protected:
    bool CanSelect() override;
    // The change notice of a choice when OnCanChange allows it.
    bool DoChangeIfCan();
    TZpComboBoxOptions NormalisedOptions(TZpComboBoxOptions Value) override;
};

class TZpComboEdit : public TCustomZpComboEdit
{
    ZP_CLASSNAME(TZpComboEdit)
public:
    explicit TZpComboEdit(TComponent *AOwner) : TCustomZpComboEdit(AOwner) {}
};

// The editable combo's drop-down list: the shared panel, rows as high as the combo measures them.
class TCustomZpComboEditPanel : public TCustomZpComboItemsPanel
{
    ZP_CLASSNAME(TCustomZpComboEditPanel)
public:
    explicit TCustomZpComboEditPanel(TComponent *AOwner) : TCustomZpComboItemsPanel(AOwner) {}
};
