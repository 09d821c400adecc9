#pragma once
// The contract of the package's list boxes and list-carrying combos: fill, query, clear, copy and
// move a selection without knowing the concrete control, into any other kind. Item indexes are
// 0-based and -1 means none; an item is a display string with an optional object. A move copies
// into the destination first and then deletes from the source, so a copy that fails leaves the
// source whole. Storage, painting and selection live in the descendants.
#include "package/controls/ZpCombo.h"
#include "package/visual/ZpLabeledEditControl.h"

class TCustomZpComboListControl;

class TCustomZpListControl : public TZpLabeledEditControl
{
    ZP_CLASSNAME(TCustomZpListControl)
public:
    explicit TCustomZpListControl(TComponent *AOwner) : TZpLabeledEditControl(AOwner) {}

    virtual int GetCount() = 0;
    virtual int GetItemIndex() = 0;
    // -1 clears the current item.
    virtual void SetItemIndex(int Value) = 0;
    virtual void AddItem(const QString &Item, TObject *AObject) = 0;
    virtual void ClearSelection() = 0;
    virtual void SelectAll() = 0;
    virtual void DeleteSelected() = 0;
    // Adds the selected items to the destination.
    virtual void CopySelection(TCustomZpListControl *Destination) = 0;
    virtual void CopySelection(TCustomZpComboListControl *Destination) = 0;
    // CopySelection on the same destination, then DeleteSelected.
    virtual void MoveSelection(TCustomZpListControl *Destination);
    virtual void MoveSelection(TCustomZpComboListControl *Destination);

    int ItemIndex() { return GetItemIndex(); }
    void SetItemIndexValue(int Value) { SetItemIndex(Value); }
    int Count() { return GetCount(); }

    // Empty: no text and no current item.
    bool IsEmpty() override;
    // True clears the current item, then the text; false changes nothing.
    void SetEmpty(bool Value) override;
};

class TCustomZpMultiSelectListControl : public TCustomZpListControl
{
    ZP_CLASSNAME(TCustomZpMultiSelectListControl)
public:
    explicit TCustomZpMultiSelectListControl(TComponent *AOwner) : TCustomZpListControl(AOwner) {}

    virtual int GetSelCount() = 0;
    virtual void SetMultiSelect(bool Value) = 0;

    bool MultiSelect() const { return FMultiSelect; }
    int SelCount() { return GetSelCount(); }

protected:
    bool FMultiSelect = false;
};

class TCustomZpComboListControl : public TCustomZpCombo
{
    ZP_CLASSNAME(TCustomZpComboListControl)
public:
    explicit TCustomZpComboListControl(TComponent *AOwner) : TCustomZpCombo(AOwner) {}

    virtual int GetCount() = 0;
    virtual int GetItemIndex() = 0;
    // Internal: the change comes from the control's own handling, not from a program.
    virtual void SetItemIndex(int NewValue, bool Internal) = 0;
    // The index of the new item.
    virtual int AddItem(const QString &Item, TObject *AObject) = 0;
    virtual void ClearSelection() = 0;
    virtual void DeleteSelected() = 0;
    virtual void CopySelection(TCustomZpListControl *Destination) = 0;
    virtual void CopySelection(TCustomZpComboListControl *Destination) = 0;
    virtual void MoveSelection(TCustomZpListControl *Destination);
    virtual void MoveSelection(TCustomZpComboListControl *Destination);

    int GetItemIndexInt() { return GetItemIndex(); }
    int GetItemIndexPrg() { return GetItemIndex(); }
    void SetItemIndexInt(int NewValue) { SetItemIndex(NewValue, true); }
    void SetItemIndexPrg(int NewValue) { SetItemIndex(NewValue, false); }
    int Count() { return GetCount(); }

    bool IsEmpty() override;
    // True clears the current item as a program change, then the text; false changes nothing.
    void SetEmpty(bool Value) override;

protected:
    TCustomZpComboListControl(TComponent *AOwner, TBtnClass Button1Class) : TCustomZpCombo(AOwner, Button1Class) {}
};
