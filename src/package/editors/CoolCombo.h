#pragma once
// The drop-down combo of the grid family: an edit with a button whose button (or a press on the
// container, or a double click when asked) opens a floating panel under the control, above it
// where the screens' work areas leave more room. The panel is a popup tool window that never
// takes the activation, so the keyboard stays in the inner edit; the panel closes when the focus
// leaves the edit and the panel, or on a cancel mode from elsewhere. TCoolComboPanel is the
// default panel; the descendants choose their own and fill it.
#include "package/controls/ZpCombo.h"
#include "package/editors/CoolBtnEdit.h"
#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpWinControl.h"

#include <functional>

// Lets an owner declare controls (or a focused state) a part of the drop-down.
using TIsACompoEvent = std::function<bool(TObject *Sender, TControl *Control, bool &IsAnyFocused)>;
using TCancelEvent = std::function<void(TObject *Sender, TControl *CMSender)>;

// The default panel: the package's drop-down panel, white, a bordered popup tool window that
// never takes the focus.
class TCoolComboPanel : public TCustomZpComboPanel, public IZpDropDownPanel
{
    ZP_CLASSNAME(TCoolComboPanel)
public:
    explicit TCoolComboPanel(TComponent *AOwner) : TCustomZpComboPanel(AOwner) {}
};

class TCustomCoolCombo : public TCoolBtnEdit
{
    ZP_CLASSNAME(TCustomCoolCombo)
public:
    explicit TCustomCoolCombo(TComponent *AOwner);
    ~TCustomCoolCombo() override;

    // ---- slots, in order
    // Fills a new panel; CanShow false refuses it (here: nothing).
    virtual void InternalShowDropDownPanel(TWinControl *, bool &) {}
    virtual void InternalHideDropDownPanel(TWinControl *) {}
    virtual void ShowDropDownPanel();
    virtual void HideDropDownPanel(bool aCanChangeFocus);
    virtual bool CanDropDown() { return true; }

    // ---- properties
    bool DropDownPanelAutoWidth() const { return FDropDownPanelAutoWidth; }
    void SetDropDownPanelAutoWidth(bool Value) { FDropDownPanelAutoWidth = Value; }
    TWinControl *DropDownPanel() const { return FDropDownPanel; }
    // The control's width while automatic (a write is then ignored).
    int DropDownWidth() const { return FDropDownPanelAutoWidth ? Width() : FDropDownWidth; }
    void SetDropDownWidth(int Value);
    int DropDownHeight() const { return FDropDownHeight; }
    void SetDropDownHeight(int Value);
    int DropDownIndent() const { return FDropDownIndent; }
    void SetDropDownIndent(int Value) { FDropDownIndent = Value; }
    bool DropDownOnDblClick() const { return FDropDownOnDblClick; }
    void SetDropDownOnDblClick(bool Value) { FDropDownOnDblClick = Value; }
    bool DroppedDown() const { return FDroppedDown; }
    bool DroppingToBottom() const { return FDroppingToBottom; }
    // The class of the next panel; an empty one gives back TCoolComboPanel.
    void SetPanelClass(TPanelClass Panel);

    // A focus loss of the container or its inner edit: the panel stays while the combo or the
    // panel has the focus (or OnIsPanelComponent says a part of it has), else it closes and
    // OnKillFocus fires.
    void SubComponentKillFocus(TObject *Sender);
    // A press elsewhere: the panel closes unless CMSender is the combo, the panel, the inner
    // edit or, by OnIsPanelComponent, a part of it.
    void CancelMode(TControl *CMSender);

    TIsACompoEvent OnIsPanelComponent;
    // OnKillFocus (of the control base) fires when the focus has left the control, its edit
    // and its panel.

protected:
    void ButtonClick() override;
    void EditDblClick(TObject *Sender) override;
    void EditKillFocus(TObject *Sender, std::int32_t WParam, std::int32_t LParam) override;
    void DoKillFocus() override;
    void CMExit(TMessage &Message) override;
    void Dispatch(TMessage &Message) override;
    // Frees the panel now (a descendant's destructor, before its own parts go).
    void FreeDropDownPanel();

private:
    // Window coordinates of the control to the screen.
    TPoint WindowToScreen(const TPoint &P);
    // A panel of the panel class made, filled, placed and shown.
    void ShowNewPanel();

    TPanelClass FPanelClass;
    TWinControl *FDropDownPanel = nullptr;
    bool FDropDownPanelAutoWidth = true;
    int FDropDownWidth = 140;
    int FDropDownHeight = 40;
    int FDropDownIndent = 0;
    bool FDropDownOnDblClick = false;
    bool FDroppedDown = false;
    bool FDroppingToBottom = true;
    bool FShowing = false;
};
