/*
 * Draws a group box as one tab holding the caption, with a coloured line below it across the full
 * width. Painting runs the base class first, settles the caption's font, measures the caption,
 * draws the tab around that width and prints the text into the rectangle that comes back. The
 * client area is lowered by the caption and line heights, so children are laid out below the line.
 * Text height is measured on the shared canvas, whose font is therefore set before each
 * measurement.
 */
#include "package/tabs/ZpTabPanel.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpGraphics.h"

#include <algorithm>

TCustomZpTabPanel::TCustomZpTabPanel(TComponent *AOwner)
    : TCustomZpGroupBoxStyleCtrl(AOwner, TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAlTEe>())
{
}

TZpCaptionedComponentCaptionClass TCustomZpTabPanel::GetCaptionInfoClass()
{
    return TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAlTEe>();
}

void TCustomZpTabPanel::EvUpdateFont(TZpCaptionedComponentCaption *, bool, QString &, std::int32_t &, TColor &,
    TFontStyles &Style)
{
    Style.Include(fsBold);
}

void TCustomZpTabPanel::SetAndRepaint(int &Field, int Value)
{
    if (Field == Value)
        return;
    Field = Value;
    Invalidate();
}

void TCustomZpTabPanel::SetLeftMargin(int Value) { SetAndRepaint(FLeftMargin, Value); }
void TCustomZpTabPanel::SetTextMargin(int Value) { SetAndRepaint(FTextMargin, Value); }
// The line bounds the client area.
void TCustomZpTabPanel::SetLineHeight(int Value)
{
    SetAndRepaint(FLineHeight, Value);
    Realign();
}
void TCustomZpTabPanel::SetColorTab(TColor Value) { SetAndRepaint(FColorTab, Value); }
void TCustomZpTabPanel::SetROColorTab(TColor Value) { SetAndRepaint(FROColorTab, Value); }
void TCustomZpTabPanel::SetHotColorTab(TColor Value) { SetAndRepaint(FHotColorTab, Value); }
void TCustomZpTabPanel::SetROHotColorTab(TColor Value) { SetAndRepaint(FROHotColorTab, Value); }

// The caption's font: the core font of the panel's DPI, bold.
void TCustomZpTabPanel::SetCaptionFontToCanvas()
{
    TFont *F = Canvas()->Font();
    GetDPIInfo()->SetFontToCoreFont(F);
    F->SetStyle(F->Style() | TFontStyles{fsBold});
}

int TCustomZpTabPanel::CaptionHeight()
{
    // Measuring needs the bold font selected, so a call leaves the canvas with that font.
    SetCaptionFontToCanvas();
    return std::max(16, Canvas()->TextHeight(QStringLiteral("0yŠ")));
}

TColor TCustomZpTabPanel::CurrentTabColor()
{
    const bool HotNow = Hot() && Inside();
    if (ReadOnly())
        return HotNow ? FROHotColorTab : FROColorTab;
    return HotNow ? FHotColorTab : FColorTab;
}

void TCustomZpTabPanel::AdjustClientRect(TRect &Rect)
{
    TCustomZpGroupBoxStyleCtrl::AdjustClientRect(Rect);
    // With a caption height of 16 and a line height of 2, the children start 22 pixels lower than
    // the base class puts them.
    Rect.Top += CaptionHeight() + FLineHeight + 4;
}

void TCustomZpTabPanel::ChangeScale(int M, int D)
{
    // The fields are written directly rather than through their setters, so both margins change
    // under one repaint.
    if (M != D) {
        FLeftMargin = MulDiv(FLeftMargin, M, D);
        FTextMargin = MulDiv(FTextMargin, M, D);
        InvalidateWhole();
    }
    TCustomZpGroupBoxStyleCtrl::ChangeScale(M, D);
}

TRect TCustomZpTabPanel::DrawTab(const TRect &R, int TW, int TH)
{
    TCanvas *C = Canvas();
    const int W = Width();
    // A caption wider than R is capped here. With TW 50 and a text margin of 2 the tab is 58 wide;
    // in a 200-pixel panel with a left margin of 10 it starts at 10 on the left, 130 on the right
    // and 70 centred.
    const int TabW = std::min(TW, R.Width()) + 4 + 2 * FTextMargin;
    const int B = TH + 2;
    int X = FLeftMargin;
    switch (CaptionInfo()->AlignmentHorz()) {
    case afRight: X = W - TabW - FLeftMargin - 2; break;
    case afCenter: X = (W - TabW - 2) / 2; break;
    case afBlock: X = 0; break;
    default: break;
    }
    const TColor Tab = CurrentTabColor();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Tab);
    C->FillRect(TRect(0, B, W, B + FLineHeight));
    const TRect TabR(X + 1, 1, X + TabW, B);
    PaintBoxFadeTwoColor(C, TabR, TColor(0xFFFFFF), Tab);
    // The outline with its top corners cut.
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(Tab);
    C->MoveTo(X, B);
    C->LineTo(X, 2);
    C->MoveTo(X + 1, 2);
    C->LineTo(X + 1, 0);
    C->MoveTo(X + TabW, B);
    C->LineTo(X + TabW, 2);
    C->MoveTo(X + TabW - 1, 2);
    C->LineTo(X + TabW - 1, 0);
    C->MoveTo(X + 2, 0);
    C->LineTo(X + TabW - 1, 0);
    // For that 58-pixel tab the inner rectangle is 53 wide, so a caption of 50 still fits.
    return TRect(TabR.Left + FTextMargin, TabR.Top + 2, TabR.Right - FTextMargin, TabR.Bottom + 2);
}

void TCustomZpTabPanel::Paint()
{
    const TPoint Screen = GetMouseCursorPosOnScreen();
    const TPoint Mouse = OriginalScreenToClient(Screen);
    TCustomZpGroupBoxStyleCtrl::Paint();
    CaptionInfo()->DoUpdateFont(false);
    SetCaptionFontToCanvas();
    TColor Light, Shadow;
    int TH = 0, TW = 0, SpcW = 0;
    PreparePaint(Light, Shadow, TH, TW, SpcW);
    TRect R(FLeftMargin + 1, 0, Width() - FLeftMargin - 1, TH);
    R.Left += FTextMargin;
    R.Right -= FTextMargin;
    if (Caption().isEmpty()) {
        // Without a caption the line is still drawn, with an empty tab 8 pixels wide at the
        // default text margin.
        DrawTab(R, 0, TH);
        return;
    }
    // Measured without a limit: a caption wider than its room fills the room, cut by an ellipsis.
    const int Needed = CaptionInfo()->NeededRectFor(TRect(R.Left, R.Top, R.Left + (1 << 20), R.Bottom)).Width();
    const TRect Inner = DrawTab(R, Needed, TH);
    CaptionInfo()->PaintTo(Canvas(), Inner, Enabled(), Light, Shadow, Screen, Mouse);
}
