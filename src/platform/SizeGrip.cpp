/*
 * Resizes a parent window while the user drags a child control in its bottom corner. A left press
 * stores the pointer's screen position and the parent's bounds, and each later move computes the
 * size from those two, so hitting a limit adds no drift. The parent's limits bound the result, and
 * the parent sees the proposed rectangle before it is applied.
 */
#include "platform/SizeGrip.h"

#include <algorithm>
#include <climits>

TSizeGrip::TSizeGrip(TComponent *AOwner) : TCustomControl(AOwner)
{
    SetCursor(crSizeNWSE);
    SetColor(clBtnFace);
    SetParentColor(false);
    SetBounds(0, 0, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
}

void TSizeGrip::SetLeftCorner(bool Value)
{
    if (FLeftCorner == Value)
        return;
    FLeftCorner = Value;
    SetCursor(Value ? crSizeNESW : crSizeNWSE);
    Invalidate();
}

void TSizeGrip::Paint()
{
    TCanvas *C = Canvas();
    const TRect R = ClientRect();
    C->Brush()->SetColor(Color());
    C->FillRect(R);
    // Three diagonal ridges toward the corner, each a light line beside a shadow line.
    const int Step = std::max(3, R.Height() / 4);
    for (int i = 1; i <= 3; ++i) {
        // With a height of 16 the step is 4, so shadow lines start 4, 8 and 12 pixels from the
        // corner and their highlights one pixel farther out.
        const int D = i * Step;
        for (int k = 0; k < 2; ++k) {
            C->Pen()->SetColor(k == 0 ? clBtnShadow : clBtnHighlight);
            const int O = D + k;
            if (FLeftCorner) {
                C->MoveTo(R.Left + O, R.Bottom - 1);
                C->LineTo(R.Left - 1, R.Bottom - O - 2);
            } else {
                C->MoveTo(R.Right - O - 1, R.Bottom - 1);
                C->LineTo(R.Right, R.Bottom - O - 2);
            }
        }
    }
}

// Needs FStart and FStartBounds from MouseDown. If the pointer moves 20 pixels left from a start
// width of 400, the right grip gives 380 and the left grip 420.
TSize TSizeGrip::SizeFor(TPoint ScreenPos)
{
    const int DX = ScreenPos.X - FStart.X, DY = ScreenPos.Y - FStart.Y;
    int W = FStartBounds.Width() + (FLeftCorner ? -DX : DX);
    int H = FStartBounds.Height() + DY;
    TMinMaxInfo Info;
    Info.ptMinTrackSize = TPoint(0, 0);
    Info.ptMaxTrackSize = TPoint(INT_MAX, INT_MAX);
    if (Parent())
        Parent()->Perform(WM_GETMINMAXINFO, 0, LPARAM(&Info));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    W = std::clamp(W, Info.ptMinTrackSize.X, std::max(Info.ptMinTrackSize.X, Info.ptMaxTrackSize.X));
    H = std::clamp(H, Info.ptMinTrackSize.Y, std::max(Info.ptMinTrackSize.Y, Info.ptMaxTrackSize.Y));
    return {W, H};
}

void TSizeGrip::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Parent())
        return;
    FDragging = true;
    FStart = ClientToScreen(TPoint(X, Y));
    FStartBounds = Parent()->BoundsRect();
}

void TSizeGrip::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (!FDragging || !Parent())
        return;
    // Screen coordinates: the grip moves with the corner it drags.
    const TSize S = SizeFor(ClientToScreen(TPoint(X, Y)));
    TWinControl *P = Parent();
    TRect R = P->BoundsRect();
    R.Right = R.Left + S.cx;
    R.Bottom = R.Top + S.cy;
    if (FLeftCorner) {
        // The right edge stays where the drag began, so only the left edge moves.
        R.Right = FStartBounds.Right;
        R.Left = R.Right - S.cx;
    }
    // The message carries a pointer to R, so changes its handler makes reach SetBounds.
    P->Perform(WM_SIZING, FLeftCorner ? WMSZ_BOTTOMLEFT : WMSZ_BOTTOMRIGHT, LPARAM(&R));
    P->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

void TSizeGrip::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft)
        FDragging = false;
}
