/*
 * Paints its own title band and moves itself by it, as the window has no system frame.
 * FTitleHeight rules both the painting and the area that starts a drag. A press in the band sets
 * FDwn, moves with the left button held shift the window, and a release ends the drag.
 */
#include "package/editors/CoolToolWindow.h"

#include "package/grid/Utils.h"
#include "package/visual/ZpUDef.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

namespace {

constexpr int cToolTitleTop = 0xA0A0A0;
constexpr int cToolTitleBottom = 0x000000;
constexpr TColor cToolDotShadow = TColor(0x333333);
constexpr TColor cToolDotLight = TColor(0xDDDDDD);

} // namespace

TCoolToolWindow::TCoolToolWindow(TComponent *AOwner) : TCustomForm(AOwner)
{
    SetFormStyle(fsStayOnTop);
    SetParentColor(false);
    FTitleHeight = 16;
    SetBorderStyle(bsNone);
    // Without a border the window system draws no frame either: the title band is the frame.
    QWidget::setWindowFlag(Qt::FramelessWindowHint, true);
    Font()->SetColor(clWhite);
    SetCaption(QString());
}

void TCoolToolWindow::SetFTitleHeight(int Value)
{
    FTitleHeight = Value;
    Invalidate();
}

int TCoolToolWindow::ShowModalAt(TPoint Pt)
{
    // Must come before ShowModal, which returns only once the window has closed.
    MUpdateWindowPosition(this, TRect(Pt.X, Pt.Y, Pt.X + Width(), Pt.Y + Height()));
    return ShowModal();
}

void TCoolToolWindow::PaintWindow(HDC DC)
{
    TCanvas *C = DC;
    if (!C)
        return;
    C->Brush()->SetStyle(bsSolid);
    DrawGradient(C, TRect(0, 0, Width(), FTitleHeight), cToolTitleTop, cToolTitleBottom, false);
    // With a height of 16 the step is 16 / 4 = 4 and the dots start at 2, 6 and 10. Below a height
    // of 4 the step is 0 and all dots fall together at the top.
    const int DY = FTitleHeight / (DOTCNT + 1);
    int Y = DY / 2;
    for (int I = 0; I < DOTCNT; ++I) {
        // The shadow goes first, one pixel right and down, so that the light square covers their
        // overlap.
        C->Brush()->SetColor(cToolDotShadow);
        C->FillRect(TRect(3, Y + 1, 5, Y + 3));
        C->Brush()->SetColor(cToolDotLight);
        C->FillRect(TRect(2, Y, 4, Y + 2));
        Y += DY;
    }
    if (!Caption().isEmpty()) {
        C->Font()->Assign(Font());
        C->Brush()->SetStyle(bsClear);
        TRect R(10, 0, Width(), FTitleHeight);
        DrawText(C, Caption(), -1, R, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void TCoolToolWindow::Dispatch(TMessage &Message)
{
    // Reported as erased, so no background is filled in before the painting, which would flicker.
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 1;
        return;
    }
    TCustomForm::Dispatch(Message);
}

void TCoolToolWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The press's implicit grab brings the following moves here until the release.
    if (Y > 0 && Y < FTitleHeight)
        FDwn = true;
    // The grab point in client coordinates. It stays fixed during the drag, because the window
    // moves along under the pointer: grabbed at X 40 with Left 100, a move to X 47 gives Left 107,
    // where the pointer is at 40 again.
    FOldx = X;
    FOldy = Y;
    TCustomForm::MouseDown(Button, Shift, X, Y);
}

void TCoolToolWindow::MouseMove(TShiftState Shift, int X, int Y)
{
    if (!FDwn)
        SetCursor(Y > 0 && Y < FTitleHeight ? crSizeAll : crDefault);
    else if (Shift.Contains(ssLeft))
        SetBounds(Left() + X - FOldx, Top() + Y - FOldy, Width(), Height());
    TCustomForm::MouseMove(Shift, X, Y);
}

void TCoolToolWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    SetCursor(crDefault);
    FDwn = false;
    TCustomForm::MouseUp(Button, Shift, X, Y);
}
