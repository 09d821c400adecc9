#pragma once
// The string combo of the grid family: a drop-down combo over a string list with keyboard
// stepping, type-ahead completion and an owner-drawn drop-down list (TCoolListBox, the platform's
// list box window in a popup tool window with a navy frame). An item's object, when greater than
// 0, is 1 + an image index of the core 16-pixel image list. Filter cells, the settings bar and the
// catalog cell editor are built on it.
#include "package/editors/CoolCombo.h"
#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Menus.h"
#include "platform/StringList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TListBoxWindow;
class TCoolListBox;

// Rewrites the text of item idx.
using TItmFilterEvent = std::function<void(TObject *Sender, std::int32_t idx, QString &s)>;
using TMeasureListBoxWidthEvent = std::function<void(TWinControl *Control, std::int32_t &Width)>;

class TCoolListBox : public TZpWinControl, public IZpDropDownPanel
{
    ZP_CLASSNAME(TCoolListBox)
public:
    explicit TCoolListBox(TComponent *AOwner);
    ~TCoolListBox() override;

    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    // The rows: its own list, or the list it shows; a change shows at its next paint.
    TStrings *Items() const { return FSource ? FSource : static_cast<TStrings *>(FItems.get()); }
    // A copy of Value becomes its own list.
    void SetItems(TStrings *Value);
    // The rows are Source's as they stand, without a copy (nullptr: its own list again).
    void ShowItemsOf(TStrings *Source);
    bool MultiSelect() const { return false; }
    int Count() const;
    // The native selection; a write sets the highlighted row too.
    int ItemIndex();
    void SetItemIndex(int Value);
    // The row the owner draws highlighted; a change repaints.
    int SelectedItemIndex() const { return FSelectedItemIndex; }
    void SetSelectedItemIndex(int Value);
    int TopIndex();
    void SetTopIndex(int Value);
    // The row at a client point; -1 off every row.
    int ItemAtPos(TPoint Pos);
    TRect ItemRect(int Index);
    // The canvas of the row being drawn (nullptr outside the drawing).
    TCanvas *Canvas() const { return FDrawCanvas; }
    HWND PrevActiveWindow() const { return FPrevActiveWindow; }
    // The package's core font at the DPI the list is shown at.
    void SetCoreFont();

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TCancelEvent OnCancelMode;

protected:
    void CreateParams(TCreateParams &Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void WndProc(TMessage &Message) override;
    void PaintWindow(HDC DC) override;
    void WMSize(TMessage &Message) override;
    void CMMouseEnter(TMessage &Message) override;
    void CMMouseLeave(TMessage &Message) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;

private:
    void DrawRow(TMessage &Message);
    void CountChanged();
    LRESULT Send(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);

    std::unique_ptr<TListBoxWindow> FWindow;
    std::unique_ptr<TStringList> FItems;
    TStrings *FSource = nullptr;
    TListBoxStyle FStyle = lbStandard;
    int FItemHeight = 16;
    int FSelectedItemIndex = -1;
    TCanvas *FDrawCanvas = nullptr;
    HWND FPrevActiveWindow = 0;
};

class TCoolComboBox : public TCustomCoolCombo
{
    ZP_CLASSNAME(TCoolComboBox)
public:
    explicit TCoolComboBox(TComponent *AOwner);
    ~TCoolComboBox() override;

    // ---- slots, in order
    virtual void ListBoxDrawItem(TWinControl *Control, int Index, const TRect &Rect, TOwnerDrawState State);
    // Fires OnDrawItem.
    virtual void DoOnDDPDraw(TWinControl *Control, int Index, const TRect &Rect, TOwnerDrawState State);
    // Fires OnMeasureListBoxWidth.
    virtual void DoMeasureList(TCoolListBox *Control, int &Width);
    // The item's text through OnItemsFilter; empty for -1.
    virtual QString ItemsFilter(int idx);
    // A repaint and OnSelect.
    virtual void DoSelect();

    // ---- properties
    TStringList *Items() const { return FItems.get(); }
    void SetItems(TStrings *Value) { FItems->Assign(Value); }
    // The stored index while it is below the item count, else -1.
    int ItemIndex() const;
    void SetItemIndex(int Value);
    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool Value) { FAutoComplete = Value; }
    bool AutoListBoxWidth() const { return FAutoListBoxWidth; }
    void SetAutoListBoxWidth(bool Value) { FAutoListBoxWidth = Value; }
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value) { FDropDownCount = Value; }
    TListBoxStyle LBStyle() const { return FLBStyle; }
    void SetLBStyle(TListBoxStyle Value) { FLBStyle = Value; }
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool Value) { FOwnerDraw = Value; }
    int MinListBoxWidth() const { return FMinListBoxWidth; }
    void SetMinListBoxWidth(int Value) { FMinListBoxWidth = Value; }
    // The least height of a row of the dropped-down list (0: one line of the list's font); an
    // owner that draws pictures into the rows gives their height here.
    int MinListRowHeight() const { return FMinListRowHeight; }
    void SetMinListRowHeight(int Value) { FMinListRowHeight = Value; }
    bool ShowPanelOnButtonClick() const { return FShowPanelOnButtonClick; }
    void SetShowPanelOnButtonClick(bool Value) { FShowPanelOnButtonClick = Value; }
    // The highlighted list row while dropped down, else -1.
    int ListBoxItemIndex() const;
    // The open list (nullptr while there is none).
    TCoolListBox *ListBox() const;

    TNotifyEvent OnSelect;
    TItmFilterEvent OnItemsFilter;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TMeasureListBoxWidthEvent OnMeasureListBoxWidth;

protected:
    void InternalShowDropDownPanel(TWinControl *Panel, bool &CanShow) override;
    void ButtonClick() override;
    void EditKeyDown(TObject *Sender, WORD &Key, TShiftState Shift) override;
    void EditKeyUp(TObject *Sender, WORD &Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void ChangeScale(int M, int D) override;

private:
    // ItemIndex := Index, the edit showing its filtered text, an open list following; DoSelect.
    void InternalSetText(int Index);
    void ListMouseMove(int X, int Y);
    void ListMouseDown(int X, int Y);

    std::unique_ptr<TStringList> FItems;
    int FItemIndex = -1;
    bool FAutoComplete = true;
    bool FAutoListBoxWidth = false;
    int FDropDownCount = 8;
    TListBoxStyle FLBStyle = lbOwnerDrawFixed;
    bool FOwnerDraw = false;
    int FMinListBoxWidth = -1;
    int FMinListRowHeight = 0;
    bool FShowPanelOnButtonClick = true;
};
