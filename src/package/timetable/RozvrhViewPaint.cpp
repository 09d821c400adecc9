// The timetable view's painting: the paint handler renders the clip into a scratch bitmap through
// the iterator, lays the selections over it with alpha blending, copies it into the picture the
// window shows and lets the running frame draw there; the same rendering paints the whole
// timetable onto another canvas at a chosen scale.
#include "package/timetable/RozvrhView.h"
#include "package/timetable/RozvrhRects.h"

#include "package/visual/ZpCore.h"
#include "platform/Controls.h"
#include "platform/SysUtils.h"

#include <QStringList>

#include <functional>
#include <vector>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>

using namespace RozvrhRects;

namespace {

// R's pixels of the 32-bit bitmap tinted: each colour byte := ((255 - A) × byte + A × tint) div 255.
void BlendRect(TBitmap *Bmp, const TRect &Area, TColor Tint, int Alpha)
{
    // Cutting to the bitmap keeps the rows and columns used below in range, whatever area the
    // caller passes.
    TRect R;
    if (!IntersectRect(R, Area, TRect(0, 0, Bmp->Width(), Bmp->Height())))
        return;
    const TColor C = ColorToRGB(Tint);
    const std::uint32_t TR = std::uint32_t(GetRValue(COLORREF(C))), TG = std::uint32_t(GetGValue(COLORREF(C))),
                        TB = std::uint32_t(GetBValue(COLORREF(C)));
    // Alpha 0 leaves the pixel as it is and 255 gives the plain tint. With Alpha 128, a byte of
    // 200 and a tint byte of 0 the result is (127 × 200 + 0) / 255 = 99, the division rounding
    // down. The tint's products are the same for each pixel, so they are computed once before the
    // loops.
    const std::uint32_t A = std::uint32_t(std::clamp(Alpha, 0, 255)), K = 255 - A;
    const std::uint32_t AR = A * TR, AG = A * TG, AB = A * TB;
    for (int Y = R.Bottom - 1; Y >= R.Top; --Y) {
        std::uint32_t *Row = Bmp->ScanLine(Y);
        for (int X = R.Left; X < R.Right; ++X) {
            const std::uint32_t P = Row[X];
            const std::uint32_t Red = (K * ((P >> 16) & 0xFF) + AR) / 255;
            const std::uint32_t Green = (K * ((P >> 8) & 0xFF) + AG) / 255;
            const std::uint32_t Blue = (K * (P & 0xFF) + AB) / 255;
            // The top byte is carried over unblended. Red goes to bits 16 to 23 here, while a
            // COLORREF holds it in the lowest byte, which is why the tint was taken apart into
            // components first.
            Row[X] = (P & 0xFF000000u) | (Red << 16) | (Green << 8) | Blue;
        }
    }
}

// The view's own answers: its focused block, its rectangle lookup and its two selections.
class TRozvrhOwnPaintQueries : public IRozvrhPaintQueries
{
public:
    // Keeps a plain pointer to the view. The view owns this object through FOwnPaintQueries, so
    // the pointer stays valid for as long as the object exists.
    explicit TRozvrhOwnPaintQueries(TRozvrhView *View) : FView(View) {}
    TRozvrhDataItem *GetFocusedDataItem() override { return FView->GetFocusedDataItem(); }
    TRect GetDefinedRect(TRectDetMode ModeX, TRectDetMode ModeY, TRectDetType TypeX, TRectDetType TypeY,
        const TRozvrhFocusCoordinates &Coords, bool Offseted) override
    {
        return FView->GetDefinedRect(ModeX, ModeY, TypeX, TypeY, Coords, Offseted);
    }
    bool IsOnlyThisCellInSelection(const TRozvrhFocusCoordinates &Focus) override
    {
        return FView->IsOnlyThisCellInSelection(Focus);
    }
    int SelRectCount() override { return FView->SelRectList()->Count(); }
    TRozvrhSelRect SelRect(int Index) override
    {
        // Start and end are passed on in the order the list holds them; SelectionArea copes with
        // an end that lies before the start.
        return {FView->SelRectList()->StartFocus(Index), FView->SelRectList()->EndFocus(Index)};
    }
    bool IsVyucovaniBlokSelected(const TItemIDRec &ItemID) override
    {
        return FView->SelVyucovaniBlokList()->IndexOfItem(ItemID, false) >= 0;
    }

private:
    TRozvrhView *FView;
};

} // namespace

void TRozvrhView::SetPaintQueries(IRozvrhPaintQueries *Value)
{
    // Null selects the view's own answers, made on first use and then kept for later calls.
    // Another object is stored as a plain pointer, so its owner must keep it alive until a
    // different one is set here. The repaint is needed because focus and selections may now be
    // answered differently.
    if (!Value) {
        if (!FOwnPaintQueries)
            FOwnPaintQueries = std::make_unique<TRozvrhOwnPaintQueries>(this);
        Value = FOwnPaintQueries.get();
    }
    FPaintQueries = Value;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// The screen paint

void TRozvrhView::Paint()
{
    TCanvas *Win = Canvas();
    const QRegion Region = Win->PaintRegion();
    // A paint of the frame alone renews nothing of the client area.
    if (Region.isEmpty())
        return;
    // When the earlier picture was not kept, its pixels cannot be reused: the short way below is
    // closed and the whole bitmap is rendered, however small the region is.
    const bool Kept = KeepShownPicture();
    // Only strips of the running frame: they are in the shown picture already.
    if (Kept && (Region - FFrameDirty).isEmpty()) {
        for (const QRect &Q : Region) {
            // QRect's right() and bottom() are the last pixels inside, while TRect ends one past
            // them. A QRect at 10 of width 5 has right() 14, so the TRect must end at 15.
            const TRect R(Q.left(), Q.top(), Q.right() + 1, Q.bottom() + 1);
            Win->DrawImage(R, FHelpBmp->Image(), R, false);
        }
        // These strips are on the screen now, so they no longer count as waiting.
        FFrameDirty -= Region;
        return;
    }
    FInPaint = true;
    TryFinally(
        [&] {
            // Taken before the frame is hidden or redrawn, because the strips it leaves have to
            // reach the screen as well.
            const QRegion OldFrame = FFocusRunVisible ? RunStrips() : QRegion();
            const TRect Bounds(0, 0, FHelpBmp->Width(), FHelpBmp->Height());
            // A picture rendered whole loses the frame's pixels anyway: the frame is only marked
            // hidden, not drawn off first.
            if (!Kept || Region.contains(Bounds.ToQRect()))
                FFocusRunVisible = false;
            else
                HideRunRects();
            // The inherited paint runs before the parts are chosen, and those may be taken from
            // FClipRect.
            TZPPBaseViewer::Paint();
            // The parts of the region apart (a scroll renews a strip and a header column, far
            // from each other); a picture made anew is rendered whole: later strips are copied
            // from it.
            std::vector<TRect> Parts;
            if (!Kept)
                Parts.push_back(Bounds);
            else if (Region.rectCount() <= 6)
                for (const QRect &Q : Region)
                    Parts.push_back(TRect(Q.left(), Q.top(), Q.right() + 1, Q.bottom() + 1));
            else
                Parts.push_back(FClipRect);
            // C is a reference, so the parts are cut to the bitmap in place and the copying loop
            // below works with the cut ones.
            for (TRect &C : Parts)
                if (IntersectRect(C, C, Bounds))
                    RenderShownPart(C);
            // The frame goes into the picture once all parts are rendered and before they are
            // copied. Drawn earlier, it could be painted over by the next part; drawn later, the
            // copies would lack it.
            ShowRunRects();
            for (const TRect &C : Parts)
                CopyShownPart(Win, C);
            // Frame pixels that changed outside this paint reach the screen as copied strips.
            const QRegion Extra = (OldFrame + (FFocusRunVisible ? RunStrips() : QRegion())) - Region;
            FFrameDirty -= Region;
            // Cleared before MarkFrameDirty, which must already see the paint as finished. The
            // closing step clears it once more for the case that something above raised an error.
            FInPaint = false;
            MarkFrameDirty(Extra);
        },
        [&] { FInPaint = false; });
}

void TRozvrhView::CopyShownPart(TCanvas *Win, const TRect &C)
{
    // In bands of a few rows: Qt hands one large copy to its thread pool, and on a busy machine
    // waiting for the pool costs more than the copy itself.
    constexpr int BandPixels = 32768;
    // A part 1000 pixels wide gives 32768 / 1000 = 32 rows a band, so 600 rows take 19 copies, the
    // last one shorter. The inner max avoids a division by zero, the outer one keeps the loop
    // moving when a row is wider than a whole band.
    const int Rows = std::max(1, BandPixels / std::max(1, C.Width()));
    for (int Top = C.Top; Top < C.Bottom; Top += Rows) {
        const TRect Band(C.Left, Top, C.Right, std::min(C.Bottom, Top + Rows));
        Win->DrawImage(Band, FHelpBmp->Image(), Band, false);
    }
}

void TRozvrhView::RenderShownPart(const TRect &C)
{
    // TintPaintBitmap cuts to this part. Pixels outside it were not rendered again and still carry
    // their tint, so blending there would tint them a second time.
    FPaintPart = C;
    TCanvas *B = FHelpBmp->Canvas();
    B->Font()->SetPixelsPerInch(CurrentPPI());
    const TPoint IO(0, 0);
    PaintRozvrh(B, C, IO);
    // The tints below read and write the bitmap's rows directly, so the drawing done through the
    // canvas has to be in the bitmap by then.
    B->Flush();

    IRozvrhPaintQueries *Q = PaintQueries();
    // The tints are kept to the data area, so a selection scrolled partly under the headers does
    // not colour them.
    const TRect D = GetClientDataRect();
    TRozvrhDataItem *FocusItem = Q->GetFocusedDataItem();
    const bool OnlyCell = Q->IsOnlyThisCellInSelection(FAktFocus);
    // F is the focused cell's rectangle. It stays empty when the focused cell is the whole
    // selection and holds a block, because PaintDataItem then lists the block's own rectangle for
    // the running frame.
    const TRect F =
        FocusItem && OnlyCell ? TRect() : Q->GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, FAktFocus, true);
    auto Tint = [&](const TRect &R, TColor Color, int Alpha) { TintPaintBitmap(R, D, IO, Color, Alpha); };
    // A selection of just the focused cell is not tinted. Only the running frame marks it, and an
    // empty cell has no block that would list one.
    if (OnlyCell) {
        if (!FocusItem)
            AddRunningRectangleToList(F);
    } else if (const int N = Q->SelRectCount(); N > 0) {
        TRect S, I;
        PaintSelectionFrame(
            N - 1, ColorOfActiveSelectionOuterFrame(), ColorOfActiveSelectionInnerFrame(), 192, 192, D, IO, S, I);
        // With the focused cell inside, the rest is tinted as four pieces that do not overlap, so
        // no pixel is blended twice. For I = (0, 0, 100, 80) and F = (20, 10, 40, 30) they are the
        // full-width bands 0 to 10 and 30 to 80, and between them the columns 0 to 20 and 40 to
        // 100.
        if (CutRect(F, I).IsEmpty()) {
            Tint(I, ColorOfActiveSelection(), 128);
        } else {
            // The focused cell stays untinted and gets the frame.
            for (const TRect &Piece : {TRect(I.Left, I.Top, I.Right, F.Top), TRect(I.Left, F.Bottom, I.Right, I.Bottom),
                     TRect(I.Left, F.Top, F.Left, F.Bottom), TRect(F.Right, F.Top, I.Right, F.Bottom)})
                Tint(CutRect(Piece, I), ColorOfActiveSelection(), 128);
            // The focused cell is cut to the selection and taken in by two single steps, which
            // puts the running frame inside the selection's two frame lines.
            AddRunningRectangleToList(DeflatedRect(DeflatedRect(CutRect(F, S), 1), 1));
        }
        // The remaining selections follow from the newest to the oldest, reusing S and I. Where
        // selections overlap, their tints add up.
        for (int K = N - 2; K >= 0; --K) {
            PaintSelectionFrame(K, ColorOfSelectionOuterFrame(), ColorOfSelectionInnerFrame(), 192, 192, D, IO, S, I);
            Tint(I, ColorOfSelection(), 200);
        }
    }
}

void TRozvrhView::TintPaintBitmap(const TRect &R, const TRect &D, const TPoint &InternalOffset, TColor Color, int Alpha)
{
    // R and D are in the view's coordinates and are cut before the shift to the bitmap's. An empty
    // result, such as a selection outside the part being rendered, is dropped here, so callers
    // need not test for it.
    TRect Part = CutRect(CutRect(R, D), FPaintPart);
    if (Part.IsEmpty())
        return;
    Part.Offset(InternalOffset.X, InternalOffset.Y);
    BlendRect(FHelpBmp.get(), Part, Color, Alpha);
}

TRect TRozvrhView::SelectionArea(int Index)
{
    IRozvrhPaintQueries *Q = PaintQueries();
    const TRozvrhSelRect Sel = Q->SelRect(Index);
    // Takes the rectangle round both end cells, so it does not matter in which direction the
    // selection was made. Cells (100, 50, 140, 80) and (20, 10, 60, 40) give (20, 10, 140, 80).
    const TRect A = Q->GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, Sel.SelBegin, true);
    const TRect B = Q->GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, Sel.SelEnd, true);
    return TRect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
        std::max(A.Bottom, B.Bottom));
}

void TRozvrhView::PaintSelectionFrame(int Index, TColor OuterColor, TColor InnerColor, int OuterAlpha, int InnerAlpha,
    const TRect &D, const TPoint &InternalOffset, TRect &S, TRect &I)
{
    // Hands back S, the whole selected area, and I, what remains inside the frame, so the caller
    // can tint the inside without covering the lines. The frame is an outer line one pixel wide
    // along the edge and an inner one next to it.
    S = SelectionArea(Index);
    const int Lm = S.Left, Tm = S.Top, Rm = S.Right, Bm = S.Bottom;
    auto Line = [&](const TRect &R, TColor Color, int Alpha) { TintPaintBitmap(R, D, InternalOffset, Color, Alpha); };
    Line(TRect(Lm, Tm, Rm, Tm + 1), OuterColor, OuterAlpha);
    Line(TRect(Lm, Tm + 1, Rm, Tm + 2), InnerColor, InnerAlpha);
    Line(TRect(Lm, Bm - 1, Rm, Bm), OuterColor, OuterAlpha);
    Line(TRect(Lm, Bm - 2, Rm, Bm - 1), InnerColor, InnerAlpha);
    Line(TRect(Lm, Tm + 1, Lm + 1, Bm - 1), OuterColor, OuterAlpha);
    Line(TRect(Lm + 1, Tm + 1, Lm + 2, Bm - 1), InnerColor, InnerAlpha);
    Line(TRect(Rm - 1, Tm + 1, Rm, Bm - 1), OuterColor, OuterAlpha);
    Line(TRect(Rm - 2, Tm + 1, Rm - 1, Bm - 1), InnerColor, InnerAlpha);
    // Two pixels for the two lines: S = (10, 10, 50, 40) leaves I = (12, 12, 48, 38).
    I = DeflatedRect(S, 2);
}

// ---------------------------------------------------------------------------------------------
// Rendering

int TRozvrhView::UsePositionFont(TCanvas *Canvas, int P, int Points)
{
    // P is a text position from 1 to 9, stored at index P - 1. Each position keeps one entry for
    // each size and resolution used, so many blocks of the same size share one prepared font.
    // PaintRozvrh empties the lists at its start, which is how changed font settings get through.
    std::vector<std::unique_ptr<TPositionFont>> &Sizes = FPositionFonts[std::size_t(P - 1)];
    const int PPI = Canvas->Font()->PixelsPerInch();
    for (const std::unique_ptr<TPositionFont> &K : Sizes)
        if (K->Points == Points && K->PixelsPerInch == PPI) {
            Canvas->Font()->Assign(&K->Font);
            return K->LineStep;
        }
    // The list holds pointers, so the reference E stays good even when the list later grows.
    TPositionFont &E = *Sizes.emplace_back(std::make_unique<TPositionFont>());
    AssignScaledFont(Canvas, TextParams(P)->Font(), Points);
    TTextMetric TM;
    Canvas->GetTextMetrics(TM);
    E.Font.SetPixelsPerInch(PPI);
    // Stores the font as it ended up on the canvas, after scaling and repair, so a later hit needs
    // neither again.
    E.Font.Assign(Canvas->Font());
    (void)E.Font.ToQFont();
    E.Points = Points;
    E.PixelsPerInch = PPI;
    // The distance from one text line to the next: a height of 16 with an external leading of 1
    // gives 17.
    E.LineStep = TM.tmHeight + TM.tmExternalLeading;
    return E.LineStep;
}

void TRozvrhView::AssignScaledFont(TCanvas *Canvas, TFont *Source, int Points)
{
    // The repair works on heights designed at 96 DPI and gives them at the view's DPI.
    TFont F;
    // The size and the repair are applied to a copy, so the font in the settings keeps its design
    // size and can be scaled afresh for the next ratio.
    F.Assign(Source);
    F.SetSize(Points);
    const QString Name = F.Name();
    TZpDPIInfo *DPI = GetZpCore()->GetDPIInfo(this);
    DPI->RepairFont(&F);
    // A changed name shows that the repair put another font in place. Only then is the resolution
    // switched to the actual one.
    if (F.Name() != Name)
        F.SetPixelsPerInch(DPI->GetDPIActual());
    Canvas->Font()->Assign(&F);
}

void TRozvrhView::PaintRozvrh(TCanvas *Canvas, const TRect &ClipRect, const TPoint &InternalOffset)
{
    // ClipRect is given in the view's own coordinates and InternalOffset says where that area's
    // origin lies on the canvas. The caller sees its canvas settings unchanged afterwards, because
    // they are saved here and put back in the closing step.
    if (!Canvas)
        return;
    // The running frame's rectangles are collected anew by each pass. Without this, rectangles of
    // an earlier focus would stay in the list.
    ClearRunRectList();
    const int Saved = Canvas->SaveDC();
    TryFinally(
        [&] {
            TRect Clip = ClipRect;
            Clip.Offset(InternalOffset.X, InternalOffset.Y);
            // The whole shown picture needs no clip (a clip costs every drawing operation).
            const bool WholePicture = FHelpBmp && Canvas == FHelpBmp->Canvas() &&
                                      Clip == TRect(0, 0, FHelpBmp->Width(), FHelpBmp->Height());
            if (!WholePicture)
                Canvas->IntersectClipRect(Clip);
            // The fonts kept for UsePositionFont last for one pass only, so a font or ratio
            // changed in between cannot bring back an old entry.
            for (std::vector<std::unique_ptr<TPositionFont>> &Sizes : FPositionFonts)
                Sizes.clear();
            for (int P = 1; P <= 9; ++P) {
                TTextParameters *Params = TextParams(P);
                // Sizes follow the paint ratio: 8 points at a ratio of 1.5 become 12. The metrics
                // of the scaled font are stored with the position's parameters.
                AssignScaledFont(Canvas, Params->Font(), RoundHalfEven(Params->Font()->Size() * FPaintRatio));
                const TZPPFontCopy TrueType(Canvas, 0);
                Canvas->GetTextMetrics(Params->TM());
            }
            // The loop above leaves the ninth position's font on the canvas, so the view's own
            // font is set again before the headers are drawn.
            AssignScaledFont(Canvas, Font(), RoundHalfEven(Font()->Size() * FPaintRatio));
            Canvas->Brush()->SetStyle(bsSolid);
            // The corner shows the header's background where no time line's header covers it
            // (a level without elements walks nothing below it).
            Canvas->Brush()->SetColor(ColorOfHeaderBackground());
            Canvas->FillRect(CutRect(MovedRect(FHeaderSeparatorRect, InternalOffset), Clip));

            IRozvrhPaintQueries *Q = PaintQueries();
            // The handlers below get no argument for these three, so they read them from the view:
            // PaintTimeRuler the offset, PaintDataItem the focused block and the single-cell flag.
            // Asking once here also gives all blocks of the pass the same answer.
            FPaintOffset = InternalOffset;
            FPaintFocusItem = Q->GetFocusedDataItem();
            FPaintOnlyFocusCell = Q->IsOnlyThisCellInSelection(FAktFocus);

            TIteratorEventProcRec Procs;
            // Wraps a background method with the common signature into a handler, so the areas
            // below differ only in the method they name.
            auto Background = [this](void (TRozvrhView::*Fn)(TCanvas *, TRozvrhOrientation, const TRect &)) {
                return [this, Fn](TCanvas *C, TRozvrhOrientation O, const TRect &R) { (this->*Fn)(C, O, R); };
            };
            Procs.UnusedWeekHeaderArea = Background(&TRozvrhView::PaintHeaderBackground);
            Procs.UnusedDayHeaderArea = Procs.UnusedWeekHeaderArea;
            Procs.UnusedSuperGroupHeaderArea = Procs.UnusedWeekHeaderArea;
            Procs.UnusedGroupHeaderArea = Procs.UnusedWeekHeaderArea;
            Procs.HeaderConnerArea = Procs.UnusedWeekHeaderArea;
            Procs.UnusedHeaderArea = Procs.UnusedWeekHeaderArea;
            Procs.DataArea = Background(&TRozvrhView::PaintDataBackground);
            Procs.UnusedDataArea = Background(&TRozvrhView::PaintUnusedDataBackground);
            const THeaderButtonNotificationEvent Button =
                [this](TCanvas *C, TRozvrhOrientation O, const TRect &R, const TRect &A, const QString &T,
                    const QString &S, bool F, TTextOrientation TO, const TRozvrhFocusCoordinates &FC,
                    bool D) { PaintHeaderButton(C, O, R, A, T, S, F, TO, FC, D); };
            // All header buttons share one handler, since the iterator passes in the text, the
            // focus state and the text's direction.
            for (THeaderButtonNotificationEvent *E : {&Procs.WeekHeaderButtonArea, &Procs.DayHeaderButtonArea,
                     &Procs.SuperGroupHeaderButtonArea, &Procs.GroupHeaderButtonArea, &Procs.TimeBoxNumButtonArea,
                     &Procs.TimeBoxTimeButtonArea, &Procs.TimeRullerHeaderArea, &Procs.TimeLineHeaderArea})
                *E = Button;
            const TSeparatorSpaceNotificationEvent Separator =
                [this](TCanvas *C, TRozvrhOrientation O, TColor Color, const TRect &R, const TRect &A, bool H,
                    const TRozvrhFocusCoordinates &FC) { PaintSeparatorSpace(C, O, Color, R, A, H, FC); };
            for (TSeparatorSpaceNotificationEvent *E : {&Procs.WeekSeparatorArea, &Procs.DaySeparatorArea,
                     &Procs.SuperGroupSeparatorArea, &Procs.GroupSeparatorArea, &Procs.TimeBoxSeparatorArea})
                *E = Separator;
            Procs.TimeRullerArea = [this](TCanvas *C, TRozvrhOrientation O, const TRect &R,
                                       const TRozvrhFocusCoordinates &FC) { PaintTimeRuler(C, O, R, FC); };
            Procs.ItemArea = [this](TCanvas *C, TRozvrhOrientation O, const TRect &OR, const TRect &R, const TRect &DC,
                                 const TRect &IC, TRozvrhDataItem *I, const TRozvrhFocusCoordinates &FC) {
                PaintDataItem(C, O, OR, R, DC, IC, I, FC);
            };
            // The clip goes in unshifted together with the offset. The walk then calls the
            // handlers above for the areas it meets, and they do the drawing.
            ClientAreaIterator(aifPaint, Canvas, InternalOffset, ClipRect, Procs);
        },
        [&] { Canvas->RestoreDC(Saved); });
}

void TRozvrhView::PaintHeaderBackground(TCanvas *Canvas, TRozvrhOrientation, const TRect &AreaRect)
{
    // Sets the colour alone; PaintRozvrh made the brush solid before the walk. The two data
    // backgrounds below rely on the same.
    Canvas->Brush()->SetColor(ColorOfHeaderBackground());
    Canvas->FillRect(AreaRect);
}

void TRozvrhView::PaintDataBackground(TCanvas *Canvas, TRozvrhOrientation, const TRect &AreaRect)
{
    Canvas->Brush()->SetColor(ColorOfBackground());
    Canvas->FillRect(AreaRect);
}

void TRozvrhView::PaintUnusedDataBackground(TCanvas *Canvas, TRozvrhOrientation, const TRect &AreaRect)
{
    Canvas->Brush()->SetColor(ColorOfUnusedSpace());
    Canvas->FillRect(AreaRect);
}

void TRozvrhView::PaintHeaderButton(TCanvas *Canvas, TRozvrhOrientation ButtonOrientation, const TRect &ButtonRect,
    const TRect &AreaClipRect, const QString &Text, const QString &SubText, bool ButtonIsFocused,
    TTextOrientation TextOrientation, const TRozvrhFocusCoordinates &, bool)
{
    // The option hides the focus colour as well as the focus rectangle drawn at the end.
    const bool ShowFocus = ButtonIsFocused && !FOptions.Contains(rhoHideFocus);
    const TColor Face = ShowFocus ? ColorOfFocusedHeaderButton() : ColorOfHeaderButton();
    bool Turned = false;
    switch (TextOrientation) {
    case toVertical: Turned = true; break;
    case toByHeaderOrientation: Turned = ButtonOrientation == roVertical; break;
    // Text is turned when the button is no wider than it is high: 20 by 60 is turned, 60 by 20 is
    // not, and a square one is.
    case toByBiggerSize: Turned = ButtonRect.Width() <= ButtonRect.Height(); break;
    default: Turned = false; break;
    }
    const bool Flat = FOptions.Contains(rhoFlatHeader), a2D = FOptions.Contains(rho2D), aBW = FOptions.Contains(rhoBW);
    Canvas->Brush()->SetStyle(bsSolid);
    if (!Turned) {
        // An empty SubText selects the one-line drawing; otherwise both texts are drawn. The
        // turned branch makes the same choice with the routines for upright text.
        if (SubText.isEmpty())
            DrawHeaderButtonWithCenteredText(Canvas, false, Flat, ButtonRect, AreaClipRect, Text, Face, a2D, aBW);
        else
            DrawHeaderButtonWithCenteredText2Line(Canvas, false, Flat, ButtonRect, AreaClipRect, Text, SubText, Face,
                a2D, aBW);
    } else if (SubText.isEmpty()) {
        DrawHeaderButtonWithCenteredText90(Canvas, false, Flat, ButtonRect, AreaClipRect, Text, Face, a2D, aBW);
    } else {
        DrawHeaderButtonWithCenteredText2Line90(Canvas, false, Flat, ButtonRect, AreaClipRect, Text, SubText, Face,
            a2D, aBW);
    }
    // The colour marks the focused position even when the window has lost the keyboard focus; the
    // rectangle appears only while the window has it.
    if (ShowFocus && Focused())
        DrawFocusRect(Canvas, DeflatedRect(ButtonRect, 2), AreaClipRect);
}

void TRozvrhView::PaintSeparatorSpace(TCanvas *Canvas, TRozvrhOrientation, TColor SeparatorColor,
    const TRect &SeparatorRect, const TRect &AreaClipRect, bool InHeaderPart, const TRozvrhFocusCoordinates &)
{
    // Within the headers a separator takes the header's background, so it shows as a plain gap,
    // unless the option asks for its colour to run through.
    const bool Header = InHeaderPart && !FOptions.Contains(rhoSeparatorThroughtHeader);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Header ? ColorOfHeaderBackground() : SeparatorColor);
    Canvas->FillRect(CutRect(SeparatorRect, AreaClipRect));
}

void TRozvrhView::PaintTimeRuler(TCanvas *Canvas, TRozvrhOrientation TimeRulerOrientation, const TRect &TimeRulerRect,
    const TRozvrhFocusCoordinates &)
{
    const bool Horizontal = TimeRulerOrientation == roHorizontal;
    TRect R = TimeRulerRect;
    if (R.IsEmpty())
        return;
    // The ruler scrolls with its header and stays inside it, never over the corner.
    const TRect C = GetComponentClientRectActual();
    // The limit spans the ruler's own header across the axis and runs to the client area's edge
    // along it. It is shifted like the drawing itself, so it also holds when painting onto another
    // canvas.
    TRect Limit = Horizontal ? TRect(FTopHeaderRect.Left, FTopHeaderRect.Top, C.Right, FTopHeaderRect.Bottom)
                             : TRect(FLeftHeaderRect.Left, FLeftHeaderRect.Top, FLeftHeaderRect.Right, C.Bottom);
    Limit.Offset(FPaintOffset.X, FPaintOffset.Y);
    const int Saved = Canvas->SaveDC();
    Canvas->IntersectClipRect(Limit);
    TryFinally([&] { DrawTimeRuler(Canvas, Horizontal, R); }, [&] { Canvas->RestoreDC(Saved); });
}

void TRozvrhView::DrawTimeRuler(TCanvas *Canvas, bool Horizontal, TRect R)
{
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(ColorOfHeaderBackground());
    // The pixel line next to the data area is filled with the header's background and taken off R,
    // so the marks below stop short of it.
    if (Horizontal) {
        Canvas->FillRect(TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom));
        --R.Bottom;
    } else {
        Canvas->FillRect(TRect(R.Right - 1, R.Top, R.Right, R.Bottom));
        --R.Right;
    }
    Canvas->Brush()->SetColor(clWhite);
    Canvas->FillRect(R);
    Canvas->Brush()->SetColor(clBlack);
    auto Offset = [this](int H, int M) { return TimeToTimeLinePixelOffset(EncodeTime(H, M, 0, 0)); };
    // Along the axis: X from the left, or (time growing upwards as the boxes do) Y from the
    // bottom; a pixel at offset P is the first one of the time there.
    auto Mark = [&](int P, int From, int To) {
        // Vertically the offset counts up from the bottom: with R.Bottom 200, offset 0 is the
        // pixel row 199 and offset 60 is row 139. The cut drops marks that fall outside the ruler.
        const TRect M = Horizontal ? TRect(R.Left + P, From, R.Left + P + 1, To)
                                   : TRect(From, R.Bottom - P - 1, To, R.Bottom - P);
        Canvas->FillRect(CutRect(M, R));
    };
    // Half hours get a long mark that leaves five pixels free at both ends. They separate the
    // fields in which the hour numbers stand.
    for (int H = 0; H <= 23; ++H)
        Mark(Offset(H, 30), Horizontal ? R.Top + 5 : R.Left + 5, Horizontal ? R.Bottom - 5 : R.Right - 5);
    // Full hours get a mark of two pixels at the edge towards the data. 0 and 24 get none, as they
    // lie on the ruler's ends.
    for (int H = 1; H <= 23; ++H)
        Mark(Offset(H, 0), Horizontal ? R.Bottom - 2 : R.Right - 2, Horizontal ? R.Bottom : R.Right);

    // Hour numbers, centred in the hour round their mark.
    Canvas->Brush()->SetColor(clWhite);
    // The number area leaves out those two pixels, so the white behind a number cannot wipe the
    // hour mark.
    TRect N = R;
    if (Horizontal)
        N.Bottom -= 2;
    else
        N.Right -= 2;
    // The length of one hour in pixels, used where half of a number's field lies before the day's
    // start or after its end.
    const int U = Offset(1, 0) - Offset(0, 0);
    const bool HidePartial = FTimeLines->Options().Contains(rhoHidePartialNumbersOnTimeRuler);
    for (int H = 0; H <= 24; ++H) {
        int A, B;
        // A number's field runs from the half hour before it to the half hour after it. At 60
        // pixels an hour, counted from midnight, 8 gets 451 to 510. For 0 and 24 one of these half
        // hours is no time of the day, so it is reached through U: -29 to 30 and 1411 to 1470.
        if (H == 0) {
            A = Offset(0, 30) - U + 1;
            B = Offset(0, 30);
        } else if (H == 24) {
            A = Offset(23, 30) + 1;
            B = Offset(23, 30) + U;
        } else {
            A = Offset(H - 1, 30) + 1;
            B = Offset(H, 30);
        }
        const TRect Span = Horizontal ? TRect(R.Left + A, N.Top, R.Left + B, N.Bottom)
                                      : TRect(N.Left, R.Bottom - B, N.Right, R.Bottom - A);
        // Span is used to centre the number and Clip to cut it, so 0 and 24 stay centred on their
        // hour even though half of their field is missing.
        const TRect Clip = CutRect(Span, N);
        if (Clip.IsEmpty())
            continue;
        const QString Text = QString::number(H);
        // With this option a number that would be cut is left out. In the field -29 to 30, a "0"
        // seven pixels wide would start at (59 - 7) / 2 - 29 = -3, before the ruler's start, and
        // is skipped.
        if (HidePartial) {
            const int W = Canvas->TextWidth(Text);
            if (Horizontal) {
                const int X = (Span.Width() - W) / 2 + Span.Left;
                if (X < Clip.Left || X + W > Clip.Right)
                    continue;
            } else {
                // Turned text runs upwards, so Y is its lower end and its width reaches from Y up
                // to Y - W.
                const int Y = Span.Bottom - (Span.Height() - W) / 2;
                if (Y - W < Clip.Top || Y > Clip.Bottom)
                    continue;
            }
        }
        if (Horizontal)
            CenteredAndClippedExtTextOut(Canvas, Span, Clip, ETO_CLIPPED, Text);
        else
            CenteredAndClippedExtTextOut90(Canvas, Span, Clip, ETO_CLIPPED, Text);
    }
}

void TRozvrhView::PaintDataItem(TCanvas *Canvas, TRozvrhOrientation, const TRect &OriginalItemRect,
    const TRect &ItemRect, const TRect &DataAreaClipRect, const TRect &IOIterationClipRect, TRozvrhDataItem *Item,
    const TRozvrhFocusCoordinates &)
{
    if (!Item)
        return;
    const bool ShowFocus = !FOptions.Contains(rhoHideFocus);
    // The block belongs to the focused lesson: the same lesson, whatever block and day.
    bool OfFocusedLesson = false;
    if (FPaintFocusItem) {
        // The id is copied, so clearing its block parts leaves the focused item itself untouched.
        TItemIDRec Lesson = FPaintFocusItem->ItemID();
        Lesson.ItemBlokID = Null();
        Lesson.ItemBlokDenID = Null();
        OfFocusedLesson = Item->ItemID().IsSame(Lesson, false);
    }
    TRect Probe;
    // A block outside the area being painted is not drawn, which also saves fitting its texts. The
    // running frame at the end is outside this test on purpose of order: it is listed either way.
    if (IntersectRect(Probe, ItemRect, IOIterationClipRect)) {
        // The border (thick for the focused lesson's blocks) round the block's colour: the
        // block filled black, its inside in its colour; the texts lie inside both.
        const TRect In = DeflatedRect(ItemRect, ShowFocus && OfFocusedLesson ? 3 : 1);
        // The border as four strips: a block filled black and then again in its colour would
        // write its inside twice.
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(clBlack);
        // A block too small for its border has no inside left and is filled black as a whole.
        if (In.IsEmpty()) {
            Canvas->FillRect(CutRect(ItemRect, DataAreaClipRect));
        } else {
            // The top and bottom strips take the full width and the side strips only the height
            // between them, so the corners are filled once.
            for (const TRect &Strip : {TRect(ItemRect.Left, ItemRect.Top, ItemRect.Right, In.Top),
                     TRect(ItemRect.Left, In.Bottom, ItemRect.Right, ItemRect.Bottom),
                     TRect(ItemRect.Left, In.Top, In.Left, In.Bottom), TRect(In.Right, In.Top, ItemRect.Right, In.Bottom)})
                Canvas->FillRect(CutRect(Strip, DataAreaClipRect));
            Canvas->Brush()->SetColor(FOptions.Contains(rhoBW) ? clWhite : Item->Barva());
            Canvas->FillRect(CutRect(In, DataAreaClipRect));
        }

        const bool Turned =
            FOptions.Contains(rhoItemTextOrientationByTimeline) && FTimeLines->Orientation() == roVertical;
        // Four pixels are kept free on each side, which matches the shifts by 4 in the text
        // positions below. For turned text the two lengths change places, because its lines run
        // along the block's height.
        const int W = ItemRect.Width() - 8, H = ItemRect.Height() - 8;
        // Has to run before the loop, which reads the texts, sizes and rectangles from the item's
        // FLineTextPaintInfo.
        PrepareItemLineTextInfo(Canvas, Item, Turned ? H : W, Turned ? W : H);

        const int Saved = Canvas->SaveDC();
        Canvas->SetTextAlign(TA_LEFT | TA_TOP);
        Canvas->SetBkMode(TRANSPARENT);
        TLineTextPaintInfo &Info = Item->FLineTextPaintInfo;
        // The nine positions form rows of three: (P - 1) % 3 is 0 for left, 1 for centred and 2
        // for right. Position 5 is thus centred and position 9 is at the right.
        for (int P = 1; P <= 9; ++P) {
            TLineTextPaintData &Data = Info.Data[std::size_t(P - 1)];
            if (Data.Text.isEmpty() || Data.Rect.IsEmpty())
                continue;
            const int LineStep = UsePositionFont(Canvas, P, Data.RealFontSize);
            const int Column = (P - 1) % 3;
            const TRect &Q = Data.Rect;
            if (!Turned) {
                const TRect Clip = CutRect(TRect(ItemRect.Left + Q.Left + 4, ItemRect.Top + Q.Top + 4,
                                                    ItemRect.Left + Q.Right + 4, ItemRect.Top + Q.Bottom + 4),
                    DataAreaClipRect);
                if (Clip.IsEmpty())
                    continue;
                // The lines are shaped once and kept with the fitting: shaping costs more than
                // drawing. A font changed since is met by shaping them again.
                const QFont &Font = Canvas->Font()->ToQFont();
                if (Data.ShapedLines.empty() || !(Data.ShapedLines.front().Font() == Font)) {
                    Data.ShapedLines.clear();
                    for (const QString &Line : Data.Text.split(QLatin1Char('\n')))
                        Data.ShapedLines.emplace_back(Line, Font);
                }
                int Y = ItemRect.Top + Q.Top + 4;
                for (std::size_t L = 0; L < Data.ShapedLines.size(); ++L) {
                    const TShapedText &Line = Data.ShapedLines[L];
                    // The width found while fitting is used when there is one for this line;
                    // otherwise the shaped line is measured.
                    const int LW = L < Data.LineWidths.size() ? Data.LineWidths[L] : Line.Width();
                    const int X = Column == 0   ? ItemRect.Left + Q.Left + 4
                                  : Column == 1 ? ItemRect.Left + Q.Left + (Q.Right - Q.Left - LW) / 2 + 4
                                                : ItemRect.Left + Q.Right - LW + 4;
                    // A line wholly inside its clip is drawn as it is: the same pixels, without a clip.
                    const bool Inside = X >= Clip.Left && X + LW <= Clip.Right && Y >= Clip.Top && Y + LineStep <= Clip.Bottom;
                    ExtTextOut(Canvas, X, Y, Inside ? 0 : ETO_CLIPPED, &Clip, Line);
                    Y += LineStep;
                }
            } else {
                // For turned text Q's vertical values count upwards from the block's bottom, so
                // Q.Bottom gives the upper edge and Q.Top the lower one.
                const TRect Clip = CutRect(TRect(ItemRect.Left + Q.Left + 4, ItemRect.Bottom - Q.Bottom - 4,
                                                    ItemRect.Left + Q.Right + 4, ItemRect.Bottom - Q.Top - 4),
                    DataAreaClipRect);
                if (Clip.IsEmpty())
                    continue;
                const QStringList Lines = Data.Text.split(QLatin1Char('\n'));
                // The widths are measured before the turned font goes onto the canvas, so they are
                // the lengths of the lines along their own direction.
                std::vector<int> Widths;
                for (int L = 0; L < int(Lines.size()); ++L)
                    Widths.push_back(L < int(Data.LineWidths.size()) ? Data.LineWidths[std::size_t(L)]
                                                                     : Canvas->TextWidth(Lines[L]));
                // The angle is in tenths of a degree, so 900 is a quarter turn and the text reads
                // upwards.
                const TZPPFontCopy TurnedFont(Canvas, 900);
                int X = ItemRect.Left + Q.Left + 4;
                for (int L = 0; L < int(Lines.size()); ++L) {
                    const int LW = Widths[std::size_t(L)];
                    const int Y = Column == 0   ? ItemRect.Bottom - Q.Top - 4
                                  : Column == 1 ? ItemRect.Bottom - Q.Top - (Q.Bottom - Q.Top - LW) / 2 - 4
                                                : ItemRect.Bottom - Q.Bottom + LW - 4;
                    ExtTextOut(Canvas, X, Y, ETO_CLIPPED, &Clip, Lines[L]);
                    X += LineStep;
                }
            }
        }
        // Takes back the text font, alignment and transparent background before the marks are
        // drawn and the next block is reached.
        Canvas->RestoreDC(Saved);

        // Corner marks of the selected lesson blocks.
        if (PaintQueries()->IsVyucovaniBlokSelected(Item->ItemID())) {
            Canvas->Brush()->SetColor(clBlack);
            // The marks are squares that grow with the ratio: 7 pixels at 1, 14 at 2. They are
            // drawn after the texts and so lie over them.
            const int K = RoundHalfEven(7 * FPaintRatio);
            for (const TRect &Corner : {TRect(ItemRect.Left, ItemRect.Top, ItemRect.Left + K, ItemRect.Top + K),
                     TRect(ItemRect.Right - K, ItemRect.Top, ItemRect.Right, ItemRect.Top + K),
                     TRect(ItemRect.Right - K, ItemRect.Bottom - K, ItemRect.Right, ItemRect.Bottom),
                     TRect(ItemRect.Left, ItemRect.Bottom - K, ItemRect.Left + K, ItemRect.Bottom)})
                Canvas->FillRect(CutRect(Corner, DataAreaClipRect));
        }
    }
    // When the selection is just the focused cell, each block of the focused lesson that is
    // reached gets a running frame, whether or not it lay in the painted area, since the list was
    // emptied at the start of the pass. The other cases are listed by RenderShownPart.
    if (ShowFocus && FPaintFocusItem && FPaintOnlyFocusCell && OfFocusedLesson) {
        TRect R = OriginalItemRect;
        // The frame's rectangle is made from the original one and the scroll offset, without the
        // canvas offset, as the frame runs in the window.
        R.Offset(FXOffset, FYOffset);
        AddRunningRectangleToList(DeflatedRect(R, 1));
    }
}

// ---------------------------------------------------------------------------------------------
// Painting onto another canvas

void TRozvrhView::PaintOutside(bool WithoutFrame, const std::function<void(int W, int H)> &Paint)
{
    // Everything the layout at another ratio overwrites is saved here and put back in the closing
    // step, so the screen view comes through a print unchanged.
    const TPoint Offsets(FXOffset, FYOffset);
    const TRect Sep = FHeaderSeparatorRect, Top = FTopHeaderRect, Left = FLeftHeaderRect;
    const TRozvrhOptions Options = FOptions;
    // The frame goes with the list of its rectangles, which the painting rebuilds.
    HideRunRects();
    BeginUpdate();
    TryFinally(
        [&] {
            // The whole layout at the ratio, headers included (the second pass starts from the
            // first one's header extents), nothing scrolled.
            FLayoutRatio = FPaintRatio;
            PrepareRects();
            PrepareRects();
            FXOffset = 0;
            FYOffset = 0;
            if (WithoutFrame)
                FOptions.Exclude(rhoAddFrame);
            // The client area is given out as large as the headers plus the full ranges, so the
            // whole timetable counts as visible and nothing is cut at the window's edge.
            FClientRectSpec = TRect(FLeftHeaderRect.Right, FTopHeaderRect.Bottom,
                FLeftHeaderRect.Right + GetUpdatedXRange(), FTopHeaderRect.Bottom + GetUpdatedYRange());
            UpdateRange();
            FClientRectIsSpec = true;
            // The header extents are passed on because they hold only until the closing step;
            // PaintDoubleHeaderRozvrhTo needs them to place its repeated headers.
            Paint(FLeftHeaderRect.Right - FLeftHeaderRect.Left, FTopHeaderRect.Bottom - FTopHeaderRect.Top);
        },
        [&] {
            // The ratio, the header rectangles and the offsets must be back before PrepareRects,
            // which computes the screen's layout from them.
            FLayoutRatio = 1;
            FOptions = Options;
            FClientRectIsSpec = false;
            FHeaderSeparatorRect = Sep;
            FTopHeaderRect = Top;
            FLeftHeaderRect = Left;
            FXOffset = Offsets.X;
            FYOffset = Offsets.Y;
            // The item tree's rectangles back at the screen's scale, also inside an outer batch.
            PrepareRects();
            // The batch's end would scroll the focus into view: a print leaves the view where it was.
            const bool Kept = FKeepScrollPosition;
            FKeepScrollPosition = true;
            TryFinally([&] { EndUpdate(); }, [&] { FKeepScrollPosition = Kept; });
            Invalidate();
        });
}

void TRozvrhView::MeasureAtPaintRatio(int &XRange, int &YRange, int &LeftWidth, int &TopHeight)
{
    PrepareRects();
    // At another ratio the layout is really made, with the two passes PaintOutside uses, so the
    // sizes agree with what it will paint. Multiplying would differ by the rounding of each single
    // column and row. Without a window handle, or at ratio 1, the scaled screen layout further
    // down is used.
    if (FPaintRatio != 1 && HandleAllocated()) {
        const TRect Sep = FHeaderSeparatorRect, Top = FTopHeaderRect, Left = FLeftHeaderRect;
        FLayoutRatio = FPaintRatio;
        TryFinally(
            [&] {
                PrepareRects();
                PrepareRects();
                XRange = GetUpdatedXRange();
                YRange = GetUpdatedYRange();
                LeftWidth = FLeftHeaderRect.Right - FLeftHeaderRect.Left;
                TopHeight = FTopHeaderRect.Bottom - FTopHeaderRect.Top;
            },
            [&] {
                // Returns to the screen's scale in the same order as PaintOutside: ratio, header
                // rectangles, then the layout.
                FLayoutRatio = 1;
                FHeaderSeparatorRect = Sep;
                FTopHeaderRect = Top;
                FLeftHeaderRect = Left;
                PrepareRects();
            });
        return;
    }
    // At ratio 1 these are the plain layout sizes; without a handle, a range of 600 at 1.5 gives
    // 900.
    XRange = RoundHalfEven(GetUpdatedXRange() * FPaintRatio);
    YRange = RoundHalfEven(GetUpdatedYRange() * FPaintRatio);
    LeftWidth = RoundHalfEven((FLeftHeaderRect.Right - FLeftHeaderRect.Left) * FPaintRatio);
    TopHeight = RoundHalfEven((FTopHeaderRect.Bottom - FTopHeaderRect.Top) * FPaintRatio);
}

namespace {

// Outlines inside Frame, one a pixel further in for each step of the ratio.
void FrameOutsidePaint(TCanvas *Canvas, const TRect &Clip, double Ratio, const TRect &Frame)
{
    const int Saved = Canvas->SaveDC();
    Canvas->IntersectClipRect(Clip);
    // Without a filled brush, Rectangle draws the outline only and leaves the painted timetable
    // inside it.
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Pen()->SetWidth(1);
    // A ratio of 3 gives outlines at 0, 1 and 2 pixels from the edge, one line three pixels thick.
    // A ratio that rounds to 0 gives no frame.
    for (int Q = 0; Q < RoundHalfEven(Ratio); ++Q)
        Canvas->Rectangle(Frame.Left + Q, Frame.Top + Q, Frame.Right - Q, Frame.Bottom - Q);
    Canvas->RestoreDC(Saved);
}

} // namespace

void TRozvrhView::PaintRozvrhTo(TCanvas *Canvas, int X, int Y, int SX, int SY)
{
    if (!Canvas)
        return;
    // SX and SY are the size of the area to paint, at the ratio already set. The outline is drawn
    // after PaintOutside has ended, so it lies over the timetable.
    PaintOutside(false, [&](int, int) { PaintRozvrh(Canvas, TRect(0, 0, SX, SY), TPoint(X, Y)); });
    FrameOutsidePaint(Canvas, TRect(X, Y, X + SX, Y + SY), FPaintRatio, TRect(X, Y, X + SX - 2, Y + SY - 1));
}

void TRozvrhView::PaintDoubleHeaderRozvrhTo(TCanvas *Canvas, int X, int Y, int SX, int SY)
{
    if (!Canvas)
        return;
    // Kept outside the callback because the outline at the end still needs them, when the view's
    // own header rectangles are back at screen scale.
    int W = 0, H = 0;
    PaintOutside(true, [&](int LeftWidth, int TopHeight) {
        W = LeftWidth;
        H = TopHeight;
        const int Saved = Canvas->SaveDC();
        TryFinally(
            [&] {
                // The target is larger than SX by SY by one more left header and one more top
                // header.
                Canvas->IntersectClipRect(TRect(X, Y, X + SX + W, Y + SY + H));
                // The timetable, the left header again on the right, the top header again at the
                // bottom, and the corner.
                PaintRozvrh(Canvas, TRect(0, 0, SX, SY), TPoint(X, Y));
                // The repeated header is the same picture again, clipped to the header's size and
                // moved: with SX 800 and W 60 the left header appears once more from X + 800 to X
                // + 860.
                PaintRozvrh(Canvas, TRect(0, 0, W, SY), TPoint(X + SX, Y));
                PaintRozvrh(Canvas, TRect(0, 0, SX, H), TPoint(X, Y + SY));
                PaintRozvrh(Canvas, TRect(0, 0, W, H), TPoint(X + SX, Y + SY));
            },
            [&] { Canvas->RestoreDC(Saved); });
    });
    const TRect All(X, Y, X + SX + W, Y + SY + H);
    FrameOutsidePaint(Canvas, All, FPaintRatio, All);
}

int TRozvrhView::GetRozvrhWidth()
{
    int XRange = 0, YRange = 0, Left = 0, Top = 0;
    MeasureAtPaintRatio(XRange, YRange, Left, Top);
    // The extra pixels make room for the outline's thickness: a range of 900, a left header of 60
    // and a ratio of 1 give 961.
    return XRange + Left + RoundHalfEven(FPaintRatio);
}

int TRozvrhView::GetRozvrhHeight()
{
    int XRange = 0, YRange = 0, Left = 0, Top = 0;
    MeasureAtPaintRatio(XRange, YRange, Left, Top);
    return YRange + Top;
}

int TRozvrhView::GetDoubleHeaderRozvrhWidth()
{
    int XRange = 0, YRange = 0, Left = 0, Top = 0;
    MeasureAtPaintRatio(XRange, YRange, Left, Top);
    // Counts the left header twice, for the copy on the right that PaintDoubleHeaderRozvrhTo adds:
    // 900 + 2 × 60 + 1 = 1021.
    return XRange + 2 * Left + RoundHalfEven(FPaintRatio);
}

int TRozvrhView::GetDoubleHeaderRozvrhHeight()
{
    int XRange = 0, YRange = 0, Left = 0, Top = 0;
    MeasureAtPaintRatio(XRange, YRange, Left, Top);
    // The top header counts twice, as it is repeated at the bottom.
    return YRange + 2 * Top;
}

// ---------------------------------------------------------------------------------------------
// Invalidation and timing

void TRozvrhView::InvalidateHeaders()
{
    InvalidateLeftHeader();
    InvalidateTopHeader();
    InvalidateSepHeader();
}

void TRozvrhView::InvalidateLeftHeader()
{
    // Without a window there is nothing to repaint, and Handle() is not asked for. The last
    // argument says that the background need not be erased first, since the paint covers the area
    // from its own picture. The two methods below work the same way.
    if (HandleAllocated())
        InvalidateRect(Handle(), &FLeftHeaderRect, false);
}

void TRozvrhView::InvalidateTopHeader()
{
    if (HandleAllocated())
        InvalidateRect(Handle(), &FTopHeaderRect, false);
}

void TRozvrhView::InvalidateSepHeader()
{
    if (HandleAllocated())
        InvalidateRect(Handle(), &FHeaderSeparatorRect, false);
}

void TRozvrhView::StartTickTimer(std::int64_t &T)
{
    // Stores the steady clock's raw tick count, which does not jump when the system time is
    // changed. The value means something only as the start passed to StopTickTimer.
    T = std::chrono::steady_clock::now().time_since_epoch().count();
}

std::int64_t TRozvrhView::StopTickTimer(std::int64_t T)
{
    // Gives the ticks passed since T. T is taken by value, so one start can be measured against
    // several times.
    return std::chrono::steady_clock::now().time_since_epoch().count() - T;
}

void TRozvrhView::PaintTickTimer(const TRect &R, std::int64_t Ticks)
{
    using Period = std::chrono::steady_clock::period;
    // Ticks per second from the clock's period: a period of 1/1000000000 gives 1000000000, so
    // 2500000 ticks are shown as 0.0025 s.
    const double Frequency = double(Period::den) / double(Period::num);
    const QString Text = FloatToStr(double(Ticks) / (Frequency == 0 ? 1 : Frequency)) + QStringLiteral(" s");
    TCanvas *C = Canvas();
    const int Saved = C->SaveDC();
    // Lifts the clip so that the text shows even outside the area being painted; RestoreDC brings
    // the clip back.
    C->SelectClipRgn(0);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clSilver);
    const TSize Size = C->TextExtent(Text);
    // The box is as large as the text but does not go beyond R, and TextRect cuts the text to it.
    const TRect Box(R.Left, R.Top, std::min(R.Right, R.Left + Size.cx), std::min(R.Bottom, R.Top + Size.cy));
    C->FillRect(Box);
    C->TextRect(Box, R.Left, R.Top, Text);
    C->RestoreDC(Saved);
}
