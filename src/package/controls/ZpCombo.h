#pragma once
// The combo base: a button edit whose button opens a drop-down panel, a top-most popup window of
// a class the descendant chooses, placed below (or above) the edit part inside the monitors' work
// areas and closed by focus loss, cancel mode, the button, a double click or Ctrl+F4. The combo
// keeps the panel's life and its size rules (item height, rows, automatic or fixed width and
// height); the descendants fill, size and may veto the panel through the hooks. The focus stays
// in the edit while the panel is open: the panel never takes it.
#include "package/controls/ZpButtonEdit.h"
#include "package/visual/ZpWinControl.h"

#include <functional>

// The class of the panel to create.
using TPanelClass = TClassOf<TWinControl, TComponent *>;

enum TZpComboDropDownSizeStyle { dssInternal, dssAuto, dssFixed };

ZP_DECLARE_EXCEPTION(ECustomZpComboTestException, Exception);

// What the drop-down windows share: the caption of the window that was active stays drawn
// active while they are, and inactive again when the application is left; the keyboard menu key
// is swallowed; a lost focus is the owner's focus loss. Inherited runs the window's own handling
// where a message needs it; true when the message was taken.
bool ZpDropDownWindowMessage(TWinControl *Window, HWND &PrevActiveWindow, TMessage &Message,
    const std::function<void(TMessage &)> &Inherited);

// The base of the drop-down panels: a bordered popup tool window, white, that refuses the focus.
class TCustomZpComboPanel : public TZpWinControlWithCanvas
{
    ZP_CLASSNAME(TCustomZpComboPanel)
public:
    explicit TCustomZpComboPanel(TComponent *AOwner);

    virtual bool MustKillHints() { return true; }
    bool CanFocus() const override { return false; }
    HWND PrevActiveWindow() const { return FPrevActiveWindow; }

protected:
    void CreateParams(TCreateParams &Params) override;
    void Paint() override;
    void WndProc(TMessage &Message) override;

private:
    HWND FPrevActiveWindow = 0;
};

class TCustomZpCombo : public TCustomZpButtonEdit
{
    ZP_CLASSNAME(TCustomZpCombo)
public:
    explicit TCustomZpCombo(TComponent *AOwner);
    ~TCustomZpCombo() override;

    // ---- slots, in order
    virtual void SetDropDownHeight(int Value);
    virtual void DoUpdateDDPSize(bool, bool) {}
    // The edit takes the focus when the panel opens.
    virtual bool iDoSetFocus() { return true; }
    virtual void DoCloseByCTRLF4() { SetDroppedDown(!FDroppedDown); }
    virtual void DoDDPHide();
    virtual void DoDDPShow();
    // The descendant fills the new panel and may refuse it.
    virtual void InternalShowDropDownPanel(TWinControl *, bool &) {}
    virtual void InternalHideDropDownPanel(TWinControl *) {}
    virtual int GetItemHeight() { return FItemHeight; }
    virtual void ShowDropDownPanel();
    virtual void HideDropDownPanel();
    virtual bool CanDropDown() { return !ReadOnly(); }

    // ---- properties
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value);
    int ItemHeight() { return GetItemHeight(); }
    void SetItemHeight(int Value);
    int DropDownHeight() { return GetDropDownHeight(); }
    int GetDropDownHeight();
    int DropDownWidth() { return GetDropDownWidth(); }
    int GetDropDownWidth();
    void SetDropDownWidth(int Value);
    TZpComboDropDownSizeStyle DropDownHeightStyle() const { return FDDPHStyle; }
    void SetDropDownHeightStyle(TZpComboDropDownSizeStyle Value) { FDDPHStyle = Value; }
    TZpComboDropDownSizeStyle DropDownWidthStyle() const { return FDDPWStyle; }
    void SetDropDownWidthStyle(TZpComboDropDownSizeStyle Value) { FDDPWStyle = Value; }
    // Streamed only as the styles say.
    bool StoredDropDownCount() const { return FDropDownCount != 8 && FDDPHStyle == dssAuto; }
    bool StoredDropDownHeight() const { return FDDPHStyle == dssFixed; }
    bool StoredDropDownWidth() const { return FDDPWStyle == dssFixed; }

    bool DroppedDown() const { return FDroppedDown; }
    void SetDroppedDown(bool Value);
    bool DroppingToBottom() const { return FDroppingToBottom; }
    TWinControl *DropDownPanel() const { return FDropDownPanel; }
    // Nothing restores TCustomZpComboPanel.
    void SetDropDownPanelClass(TPanelClass PanelClass);
    // The combo or its panel holds the focus.
    bool Focused() const override;
    // The rules of focus loss and cancel mode for a control placed on the panel.
    void SubComponentKillFocus(TObject *Sender);
    void SubComponentCancel(TObject *Sender, TControl *CMSender);

    TNotifyEvent OnDDPShow;
    TNotifyEvent OnDDPHide;

    void DoButton1Click() override;

protected:
    TCustomZpCombo(TComponent *AOwner, TBtnClass Button1Class);
    void Loaded() override;
    void WndProc(TMessage &Message) override;
    void WMKillFocus(TMessage &Message) override;
    void CMExit(TMessage &Message) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void DblClick() override;
    void ChangeScale(int M, int D) override;
    void Dispatch(TMessage &Message) override;
    bool ShowingDropDownPanel() const { return FShowingDropDownPanel; }
    // Frees the panel now (a descendant's destructor, before its own parts go).
    void FreeDropDownPanel();
    // Sizes the open panel by the size rules and places it below or above the edit part.
    void PlaceDropDownPanel();
    bool HidingDropDownPanel() const { return FHidingDropDownPanel; }
    // The stored sizes as they are, whatever the styles.
    int FDropDownHeight = 136;
    int FDropDownWidth = 0;

private:
    void SetButtonHints(bool On);
    // Closes the panel when the focus is neither in the combo nor in the panel.
    void CloseUnlessFocused(bool ByWindowFocus);

    TPanelClass FDropDownPanelClass;
    TWinControl *FDropDownPanel = nullptr;
    int FDropDownCount = 8;
    int FItemHeight = 17;
    bool FDroppedDown = false;
    bool FDroppingToBottom = true;
    TZpComboDropDownSizeStyle FDDPHStyle = dssAuto;
    TZpComboDropDownSizeStyle FDDPWStyle = dssAuto;
    bool FShowingDropDownPanel = false;
    bool FHidingDropDownPanel = false;
};

class TZpCombo : public TCustomZpCombo
{
    ZP_CLASSNAME(TZpCombo)
public:
    explicit TZpCombo(TComponent *AOwner) : TCustomZpCombo(AOwner) {}
};
