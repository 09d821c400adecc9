#pragma once
// A panel for a column of controls (buttons stacked from the top) that may be too short to show
// them all. When they do not fit, a button "Další volby..." appears at the panel's bottom edge;
// pressing it moves every control that does not fit into a small frameless popup window beside
// the panel, and when that window loses the activation the controls go back into the panel.
#include "package/visual/ZpPanel.h"
#include "platform/Messages.h"

class TZpImBtn;
class TZpPopupPanel;

// The panel frees its popup when this arrives (posted by the popup as it closes).
constexpr UINT WM_ZP_FREE_POPUP = WM_USER + 1;

// The popup window: a frameless, top-most tool window of the application's main form, with a
// one-pixel frame inside which its border width is kept free. The controls it holds belong to the
// panel's package form (its DPI, its hit tests) as a frame's controls belong to theirs.
class TZpPopupControl : public TCustomControl, public IZpFrame
{
    ZP_CLASSNAME(TZpPopupControl)
public:
    explicit TZpPopupControl(TComponent *AOwner);

    TZpPopupPanel *ParentControl() const { return FParentControl; }
    void SetParentControl(TZpPopupPanel *Value) { FParentControl = Value; }
    // Moves the panel's overflowing controls in and opens beside the panel.
    void Show();
    // Moves the controls back into the panel, in their order, and hides the window.
    void Hide();

    TCustomForm *GetParentZpForm() override;
    TControl *ControlAtScreenPos(TPoint ScreenPos, bool AllowDisabled, bool AllowWinControls, bool AllLevels) override;

protected:
    void CreateParams(TCreateParams &Params) override;
    bool IsTopLevelWindow() const override { return true; }
    void AdjustClientRect(TRect &Rect) override;
    void Dispatch(TMessage &Message) override;
    void Paint() override;
    // The window system's deactivation arrives as WM_NCACTIVATE with a False flag.
    bool event(QEvent *Event) override;

private:
    TZpPopupPanel *FParentControl = nullptr;
};

class TZpPopupPanel : public TZpPanel
{
    ZP_CLASSNAME(TZpPopupPanel)
public:
    explicit TZpPopupPanel(TComponent *AOwner);
    ~TZpPopupPanel() override;

    TZpImBtn *PopupButton() const { return FPopupButton; }
    TZpPopupControl *PopupControl() const { return FZpPopupControl; }
    // Shown inside the panel: visible and within its width and above the button.
    bool IsControlVisible(TControl *Control);
    // Shows the overflow button when the controls do not fit, and points its arrow to the side
    // where the popup will open.
    void TestChildOver();
    // The bulk enable of the panel box; the overflow button stays usable.
    void SetAllEnabled(bool aEnabled, bool Rekurzivne) override;
    void OnPopupButtonClick(TObject *Sender);

protected:
    void Loaded() override;
    void CreateWnd() override;
    void Resize() override;
    void AdjustSize() override;
    void Dispatch(TMessage &Message) override;
    // The popup's owner may free it first.
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TZpImBtn *FPopupButton = nullptr;
    TZpPopupControl *FZpPopupControl = nullptr;
};
