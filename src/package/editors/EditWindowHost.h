#pragma once
// What the editors that host the package's edit box (ZpEditWindow.h) share: the box painted into
// the control's canvas through a kept buffer, and the left mouse button handed to it.
#include "platform/Controls.h"
#include "platform/Graphics.h"

class TZpEditWindow;

namespace EditWindowHost {

// The box over the control's colour, the buffer as large as the client area.
void Paint(TCanvas *Canvas, TZpEditWindow *Edit, const TRect &Client, const TRect &EditRect, TColor Back,
    TColor Fore, bool Enabled);
// A left press focuses the control and places the caret; a move with the left button held
// selects.
void MouseDown(TWinControl *Control, TZpEditWindow *Edit, TMouseButton Button, TShiftState Shift, int X, int Y);
void MouseMove(TWinControl *Control, TZpEditWindow *Edit, TShiftState Shift, int X, int Y);

} // namespace EditWindowHost
