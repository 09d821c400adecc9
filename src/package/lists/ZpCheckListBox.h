#pragma once
// The list box whose rows carry a three-state check, a second (entered) state, their own
// enabled flag and an optional header role. Its text value is one character per row ("0"
// unchecked, "1" checked, "X" grayed), so a whole set of ticks travels as one string through
// the value, entered-value and emptiness machinery of the labelled controls. A right-click
// offers the shared check popup (select current, all but current, all, none, invert).
#include "package/lists/ZpListBox.h"

#include <memory>
#include <vector>

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// What a row holds besides its text; rows without one read as the defaults.
class TZpCheckListBoxDataWrapper : public TObject
{
    ZP_CLASSNAME(TZpCheckListBoxDataWrapper)
public:
    static constexpr TCheckBoxState DefaultState = cbUnchecked;

    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { FState = Value ? cbChecked : cbUnchecked; }

    std::intptr_t FData = 0;
    TCheckBoxState FState = cbUnchecked;
    TCheckBoxState FStateEnter = cbUnchecked;
    bool FDisabled = false;
    bool FHeader = false;
};

class TCustomZpCheckListBox : public TCustomZpListBox
{
    ZP_CLASSNAME(TCustomZpCheckListBox)
public:
    explicit TCustomZpCheckListBox(TComponent *AOwner);
    ~TCustomZpCheckListBox() override;

    // ---- value
    QString GetTextValue() override;
    void SetTextValue(const QString &Value) override;
    QString GetTextEnter() override;
    void SetTextEnter(const QString &Value) override;
    // Every row unchecked (a grayed row is a value).
    bool IsEmpty() override;
    void SetEmpty(bool Value) override;
    bool GetModified() override;
    void SetEnterToValue() override;
    void SetValueToEnter() override;

    // ---- rows: EListError "List index out of bounds (%d)" for a row the list lacks
    bool Checked(int Index) { return GetChecked1(Index); }
    void SetChecked(int Index, bool Value) { SetChecked1(Index, Value); }
    bool GetChecked1(int Index);
    // Compares with Checked: False on a grayed row changes nothing.
    void SetChecked1(int Index, bool Value);
    TCheckBoxState State(int Index);
    void SetState(int Index, TCheckBoxState Value);
    TCheckBoxState StateEnter(int Index);
    void SetStateEnter(int Index, TCheckBoxState Value);
    bool ItemEnabled(int Index);
    void SetItemEnabled(int Index, bool Value);
    bool Header(int Index);
    void SetHeader(int Index, bool Value);
    bool HaveWrapper(int Index) { return ExtractWrapper(Index) != nullptr; }

    // ---- bulk operations: only on an enabled, editable list with a parent; rows not enabled
    // keep their state; OnClick and the change notice follow.
    void CheckAll(TObject *Sender);
    void CheckNone(TObject *Sender);
    void CheckInvert(TObject *Sender);
    void CheckOnlyOne(TObject *Sender);
    void CheckAllWithoutOne(TObject *Sender);
    // The user's toggle of a row: nothing read-only, out of range or on a disabled row.
    void ToggleClickCheck(int Index);

    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor Value);
    TColor HeaderBackgroundColor() const { return FHeaderBackgroundColor; }
    void SetHeaderBackgroundColor(TColor Value);
    // The check and its cell at the control's DPI.
    int CheckSize();
    int GetCheckWidth() { return CheckSize() + 2; }
    // Fills the shared check popup for this list (tests read its entries).
    void iCreatePopUp();

    TNotifyEvent OnClickCheck;

    // ---- item data: the caller's data lives in the row's record
    std::intptr_t GetItemData(int Index) override;
    void SetItemData(int Index, std::intptr_t AData) override;
    TZpListBoxRowData InternalGetItemData(int Index) override;
    void InternalSetItemData(int Index, const TZpListBoxRowData &AData) override;
    void ResetContent() override;
    void DeleteString(int Index) override;
    void RowInserted(int Index) override;
    void DrawItem(int Index, const TRect &Rect, TOwnerDrawState State) override;
    void SaveRecreateItems(TStrings *RecreateItems) override;
    void LoadRecreateItems(TStrings *RecreateItems) override;

protected:
    void CreateParams(TCreateParams &Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void WndProc(TMessage &Message) override;
    void CNDrawItem(TMessage &Message) override;
    void KeyPress(QChar &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMFontChanged(TMessage &Message) override;
    void WMContextMenu(TMessage &Message) override;
    virtual void ClickCheck();
    void DrawCheck(const TRect &R, TCheckBoxState AState, bool AEnabled);
    void InvalidateCheck(int Index);

private:
    // The row's record from the control's own list by row; nil when it has none. Rows are
    // never told apart by looking at their item data.
    TZpCheckListBoxDataWrapper *ExtractWrapper(int Index);
    TZpCheckListBoxDataWrapper *GetWrapper(int Index);
    TZpCheckListBoxDataWrapper *CreateWrapper(int Index);
    void ResetItemHeight();
    bool CanBulk();
    void BulkDone();

    bool FAllowGrayed = false;
    bool FFlat = true;
    TColor FHeaderColor = clBlack;
    TColor FHeaderBackgroundColor = TColor(0xE1FFFF);
    std::vector<std::shared_ptr<TZpCheckListBoxDataWrapper>> FWrapperList;
    std::vector<std::shared_ptr<TZpCheckListBoxDataWrapper>> FSavedWrappers; // while the window is made anew
};

class TZpCheckListBox : public TCustomZpCheckListBox
{
    ZP_CLASSNAME(TZpCheckListBox)
public:
    explicit TZpCheckListBox(TComponent *AOwner) : TCustomZpCheckListBox(AOwner) {}
};
