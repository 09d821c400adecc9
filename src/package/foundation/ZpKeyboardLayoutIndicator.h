#pragma once
// A small windowless control showing the two-letter abbreviation of the active keyboard layout in
// white on a coloured square; a click on the square offers the installed layouts in a popup menu
// to switch to. It sits beside password fields and in status strips.
#include "package/visual/ZpWinControl.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

class TZpKeyboardLayout;
class TZpPopupMenu;

class TZpKeyboardLayoutIndicator : public TZpGraphicControl
{
    ZP_CLASSNAME(TZpKeyboardLayoutIndicator)
public:
    // 24 × 24, opaque, with its own layout component and popup menu.
    explicit TZpKeyboardLayoutIndicator(TComponent *AOwner);
    ~TZpKeyboardLayoutIndicator() override;

    // Takes the names the shared worker holds: the hint and the letters.
    void UpdateState();

    // True when the control lets its parent show around the square.
    bool Transparent() const;
    void SetTransparent(bool Value);
    // Whether Transparent was ever written (only then is it stored with the form).
    bool TransparentSet() const { return FTransparentSet; }
    TColor ColorOfBack() const { return FColorOfBack; }
    void SetColorOfBack(TColor Value);

    TZpKeyboardLayout *KeyboardLayout() const { return FKeyboardLayout; }
    TZpPopupMenu *PopupMenu() const { return FPopupMenu; }
    // The square as painted last; empty at the origin before the first paint.
    TRect BlueRect() const { return FBlueRect; }

protected:
    void Paint() override;
    // A click on the square or up to 4 pixels around it opens the menu of the layouts.
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void LayoutChanged(TObject *Sender);
    void BuildMenu();

    TZpKeyboardLayout *FKeyboardLayout = nullptr;
    TZpPopupMenu *FPopupMenu = nullptr;
    TColor FColorOfBack = TColor(0x800000);
    bool FTransparentSet = false;
    TRect FBlueRect;
};
