/*
 * Paints a hosted edit box without flicker and forwards the left mouse button to it. With a null
 * Edit all three functions do nothing; the control itself must exist.
 */
#include "package/editors/EditWindowHost.h"

#include "package/controls/ZpEditWindow.h"
#include "package/visual/ZpKeptBitmap.h"

namespace EditWindowHost {

void Paint(TCanvas *Canvas, TZpEditWindow *Edit, const TRect &Client, const TRect &EditRect, TColor Back,
    TColor Fore, bool Enabled)
{
    if (Client.IsEmpty() || !Edit)
        return;
    // One buffer per thread, shared by the controls that paint on it; its old content may be
    // another control's, hence the Clear.
    static thread_local TZpKeptBitmap32::TSlot Slot;
    const TZpKeptBitmap32 Buffer(Slot, Client.Width(), Client.Height());
    Buffer->Clear(Color32(ColorToRGB(Back)));
    Edit->Paint(Buffer.Get(), EditRect, Fore, Enabled);
    Buffer->DrawTo(Canvas, 0, 0);
}

void MouseDown(TWinControl *Control, TZpEditWindow *Edit, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != mbLeft || !Edit)
        return;
    // Focus comes before the press is handed on; a control that cannot take the focus still passes
    // the press to the box.
    if (Control->CanFocus() && !Control->Focused())
        Control->SetFocus();
    Edit->MouseDown(Shift, X, Y);
    Control->Invalidate();
}

void MouseMove(TWinControl *Control, TZpEditWindow *Edit, TShiftState Shift, int X, int Y)
{
    if (Edit && Shift.Contains(ssLeft)) {
        Edit->MouseMove(Shift, X, Y);
        Control->Invalidate();
    }
}

} // namespace EditWindowHost
