#pragma once
// The main window's row of module tabs: the task bar, telling the window when a click on it has
// been handled and while a key pressed on it is handled. A press takes the focus to the row, as on
// every tab row; the window then gives it back to the module shown, unless the user moves along
// the row with the keys.
#include "package/tabs/ZpTaskBar.h"

#include <functional>

class TModuleTabRow : public TZpTaskBarPanel
{
public:
    using TZpTaskBarPanel::TZpTaskBarPanel;

    // After a mouse button went up on the row and the row did what the click asked.
    std::function<void()> AfterClick;
    // True while the row handles a key pressed on it.
    bool InKeyDown() const { return FInKeyDown; }

protected:
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        TZpTaskBarPanel::MouseUp(Button, Shift, X, Y);
        if (AfterClick)
            AfterClick();
    }
    void KeyDown(WORD &Key, TShiftState Shift) override
    {
        struct TFlag
        {
            bool &F;
            explicit TFlag(bool &Flag) : F(Flag) { F = true; }
            ~TFlag() { F = false; }
            TFlag(const TFlag &) = delete;
            TFlag &operator=(const TFlag &) = delete;
        } Flag(FInKeyDown);
        TZpTaskBarPanel::KeyDown(Key, Shift);
    }

private:
    bool FInKeyDown = false;
};
