/*
 * Draws a captioned box, sizes it around its visible children and can show a button that checks or
 * clears the check boxes inside. FStyle decides the caption's weight, the kind of frame and the
 * client insets, so measuring and painting both depend on it. CanAutoSize combines the caption's
 * width with the room AdjustClientRect leaves, and Paint cuts a gap into the frame where the
 * caption goes. The button is no control of its own: painting and the mouse methods recompute its
 * rectangle from the current width before using it.
 */
#include "package/controls/ZpGroupBox.h"

#include "package/foundation/ZpLng.h"
#include "package/visual/ZpCheckBoxChildren.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpImageList.h"

#include <algorithm>
#include <climits>

TCustomZpGroupBox::TCustomZpGroupBox(TComponent *AOwner)
    : TCustomZpGroupBox(AOwner, TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAlTEe>())
{
}

TCustomZpGroupBox::TCustomZpGroupBox(TComponent *AOwner, TZpCaptionedComponentCaptionClass CaptionClass)
    : TCustomZpGroupBoxStyleCtrl(AOwner, CaptionClass)
{
    SetAutoSize(true);
}

TZpCaptionedComponentCaptionClass TCustomZpGroupBox::GetCaptionInfoClass()
{
    return TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAlTEe>();
}

void TCustomZpGroupBox::EvUpdateFont(TZpCaptionedComponentCaption *Caption, bool Reset, QString &Name,
    std::int32_t &Height, TColor &Color, TFontStyles &Style)
{
    // The base class fills in the font first; the weight is then forced by the style, so a bold
    // setting from there does not survive.
    TCustomZpGroupBoxStyleCtrl::EvUpdateFont(Caption, Reset, Name, Height, Color, Style);
    if (FStyle == gpDetail)
        Style.Exclude(fsBold);
    else
        Style.Include(fsBold);
}

void TCustomZpGroupBox::SetStyle(TGroupBoxStyle Value)
{
    FStyle = Value;
    // The style changes the caption's weight and the client insets, so the caption font is
    // refreshed before the children are realigned, and the frame is repainted last.
    if (CaptionInfo())
        CaptionInfo()->DoUpdateFont(false);
    Realign();
    Invalidate();
}

void TCustomZpGroupBox::SetSelectBtnVisible(bool Value)
{
    FSelectBtnVisible = Value;
    // A repaint is enough, since the button lies in the caption strip and takes nothing from the
    // client area.
    Invalidate();
}

void TCustomZpGroupBox::SelectAll(TObject *)
{
    ZpSetAllCheckBoxChildren(this, true);
}

void TCustomZpGroupBox::SelectNone(TObject *)
{
    ZpSetAllCheckBoxChildren(this, false);
}

// ---- measures

void TCustomZpGroupBox::SetCaptionFontToCanvas()
{
    // Measuring and painting share this canvas, so the font must be set before each text
    // measurement; otherwise the sizes would come from whatever was drawn last.
    TFont *F = Canvas()->Font();
    GetDPIInfo()->SetFontToCoreFont(F);
    if (FStyle != gpDetail)
        F->SetStyle(F->Style() | TFontStyles{fsBold});
}

int TCustomZpGroupBox::CaptionTextHeight()
{
    SetCaptionFontToCanvas();
    // The sample has a descender and an accented capital, so the height does not vary with the
    // caption's letters. It is at least 16, even for a small font.
    return std::max(16, Canvas()->TextHeight(QStringLiteral("0yŠ")));
}

int TCustomZpGroupBox::NeededCaptionWidth()
{
    SetCaptionFontToCanvas();
    const int Blank = Canvas()->TextWidth(QStringLiteral(" "));
    // Measured without a limit: the caption would otherwise be cut to its last painted room.
    const int Text = CaptionInfo() && !Caption().isEmpty()
                         ? CaptionInfo()->NeededRectFor(TRect(0, 0, 1 << 20, CaptionTextHeight())).Width()
                         : 0;
    // The 16 matches the 8 pixels that Paint leaves on either side of the gap. A text of 50 with a
    // blank of 4 needs 50 + 8 + 16 = 74.
    return Text + 2 * Blank + 16;
}

void TCustomZpGroupBox::AdjustClientRect(TRect &Rect)
{
    TCustomZpGroupBoxStyleCtrl::AdjustClientRect(Rect);
    // The children start below the caption strip, 2 pixels lower. The header style has no side or
    // bottom lines, so it needs no inset there.
    Rect.Top += CaptionTextHeight() + 2;
    if (FStyle != gpHeader) {
        Rect.Left += 2;
        Rect.Right -= 2;
        Rect.Bottom -= 2;
    }
}

bool TCustomZpGroupBox::CanAutoSize(int &NewWidth, int &NewHeight)
{
    const bool Designing = ComponentState().Contains(csDesigning);
    if (!HandleAllocated() || Align() == alClient || (Designing && ControlCount() == 0))
        return false;
    const int WM = NeededCaptionWidth();
    TRect Adjusted = ClientRect();
    AdjustClientRect(Adjusted);
    // What the caption strip and the insets take from the client height; it is the whole height of
    // a box without visible children.
    const int HA = ClientHeight() - Adjusted.Height();
    std::vector<TControl *> Children;
    int L = INT_MAX, T = INT_MAX, R = INT_MIN, B = INT_MIN;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *C = Controls(i);
        // Hidden children do not count at run time, but at design time they do, so they keep their
        // place in the box.
        if (!C->Visible() && !Designing)
            continue;
        Children.push_back(C);
        L = std::min(L, C->Left());
        T = std::min(T, C->Top());
        R = std::max(R, C->Left() + C->Width());
        B = std::max(B, C->Top() + C->Height());
    }
    const TAlign A = Align();
    // A box aligned to the top or bottom gets its width from its parent, and one aligned left or
    // right its height, so just the free dimension is computed.
    const bool SizesWidth = A == alNone || A == alLeft || A == alRight;
    const bool SizesHeight = A == alNone || A == alTop || A == alBottom;
    if (!Children.empty()) {
        // The children keep their arrangement and move to the client area's corner.
        const int DX = SizesWidth ? Adjusted.Left - L : 0, DY = SizesHeight ? Adjusted.Top - T : 0;
        if (DX != 0 || DY != 0) {
            // Alignment is held back while the children move, or each SetBounds could rearrange
            // those not yet moved.
            DisableAlign();
            for (TControl *C : Children)
                C->SetBounds(C->Left() + DX, C->Top() + DY, C->Width(), C->Height());
            EnableAlign();
        }
    }
    if (SizesWidth)
        NewWidth = Children.empty() ? WM : std::max(WM, R - L + Width() - Adjusted.Width());
    if (SizesHeight)
        NewHeight = Children.empty() ? HA : B - T + Height() - Adjusted.Height();
    // A box held at the right or bottom edge must also move when its size changes, so its parent
    // is asked to align again.
    if (A == alRight || A == alBottom)
        RequestAlign();
    return true;
}

// ---- painting

void TCustomZpGroupBox::UpdateSelectBtnRect()
{
    FSelectBtnRect = TRect(Width() - GetDPIpix(20), 0, Width() - GetDPIpix(4), GetDPIpix(16));
}

void TCustomZpGroupBox::Paint()
{
    TCustomZpGroupBoxStyleCtrl::Paint();
    TCanvas *C = Canvas();
    SetCaptionFontToCanvas();
    TColor Light, Shadow;
    int TextH = 0, TextW = 0, SpcW = 0;
    PreparePaint(Light, Shadow, TextH, TextW, SpcW);
    // The frame's top line runs through the middle of the caption: a text height of 16 puts it at
    // 7.
    TRect R(0, TextH / 2 - 1, Width(), Height());
    C->Brush()->SetStyle(bsSolid);
    if (FStyle == gpHeader) {
        C->Pen()->SetColor(Shadow);
        C->MoveTo(R.Left, R.Top);
        C->LineTo(R.Right, R.Top);
        C->Pen()->SetColor(Light);
        C->MoveTo(R.Left, R.Top + 1);
        C->LineTo(R.Right, R.Top + 1);
    } else {
        // An etched frame: the light one a pixel lower right, the shadow one over it.
        ++R.Left;
        ++R.Top;
        C->Brush()->SetColor(Light);
        C->FrameRect(R);
        R.Offset(-1, -1);
        C->Brush()->SetColor(Shadow);
        C->FrameRect(R);
    }
    int W2 = Width();
    if (FSelectBtnVisible) {
        UpdateSelectBtnRect();
        if (TZpImageList *L = GetCoreZpImageList(ImageListForControlType()))
            L->DrawBetter(C, FSelectBtnRect.Left, FSelectBtnRect.Top + (FSelectBtnRect.Height() - L->Height()) / 2,
                ZpCheckBoxChildrenImage(this), Enabled(), false, false);
        // The caption's room ends before the button, so a long caption does not run under it.
        W2 -= GetDPIpix(16);
    }
    if (Caption().isEmpty() || !CaptionInfo())
        return;
    const TRect TextR(SpcW + 8, 0, W2 - SpcW - 8, TextH);
    const int N = CaptionInfo()->NeededRectFor(TextR).Width();
    TRect Gap(8, 0, W2 - 8, TextH);
    // A caption that fits narrows the gap to its own width plus a blank on each side; a longer one
    // keeps the full strip. With W2 200, N 50 and SpcW 4, the gap is 8..66 on the left, 134..192
    // on the right and 71..129 in the centre.
    if (N < TextR.Width()) {
        switch (CaptionInfo()->AlignmentHorz()) {
        case afLeft: Gap = TRect(8, 0, N + 2 * SpcW + 8, TextH); break;
        case afRight: Gap = TRect(W2 - N - 2 * SpcW - 8, 0, W2 - 8, TextH); break;
        case afCenter: {
            const int B = (W2 - N - 2 * SpcW - 16) / 2;
            Gap = TRect(B + 8, 0, W2 - B - 8, TextH);
            break;
        }
        default: break;
        }
    }
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(ParentBackground() && Parent() ? Parent()->Color() : Color());
    // Filling the gap wipes out the frame line behind the caption, so it must come after the frame
    // and before the text.
    C->FillRect(Gap);
    Gap.Left += SpcW;
    Gap.Right -= SpcW;
    const TPoint Screen = GetMouseCursorPosOnScreen();
    CaptionInfo()->PaintTo(C, Gap, Enabled(), Light, Shadow, Screen, OriginalScreenToClient(Screen));
}

// ---- select button

void TCustomZpGroupBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomZpGroupBoxStyleCtrl::MouseMove(Shift, X, Y);
    if (!FSelectBtnVisible)
        return;
    UpdateSelectBtnRect();
    if (!ZpStrictlyInside(FSelectBtnRect, X, Y))
        return;
    const QString Text = sTxtCoolPanelFiltrovat + QStringLiteral("<br>") + sTxtCoolPanelFiltrovat2;
    // The mouse keeps moving over the button; without this test the hint would be hidden and shown
    // again at each move.
    if (Hint() == Text)
        return;
    CallApplicationHideHint();
    SetHint(Text);
    CallApplicationActivateHint(OriginalClientToScreen(TPoint(X, Y)));
}

void TCustomZpGroupBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpGroupBoxStyleCtrl::MouseUp(Button, Shift, X, Y);
    if (!FSelectBtnVisible)
        return;
    UpdateSelectBtnRect();
    if (!ZpStrictlyInside(FSelectBtnRect, X, Y))
        return;
    // One unchecked child is enough to check them all; they are cleared just when none is
    // unchecked. With 2 of 3 checked, a click checks the third, and the next click clears all
    // three. The repaint then brings the button's image up to date.
    ZpSetAllCheckBoxChildren(this, ZpAnyCheckBoxChildUnchecked(this));
    Invalidate();
}
