// The grid's painting pipeline: the back buffer, the order of the areas, the title rows with
// parent headers and sort marks, the indicator column, the filter row, the footer, the bottom
// line (status bar, settings-bar edge, corner) and the messages shown instead of data.
#include "package/grid/CustomCoolDBGridImp.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridTypes.h"
#include "package/grid/Utils.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpImageList.h"
#include "platform/SysUtils.h"

#include <algorithm>

namespace {

// Shared ground of the fixed areas: the indicator column, the grid's own footer and the gap in
// front of a right band. Title cells do not use it; they take the colour of their column's title.
constexpr TColor cPipeFixedColor = TColor(0xD1D6D8);

// Leaves Color behind in the canvas brush, so a caller that needs another brush colour afterwards
// has to set it again.
void PipeFill(TCanvas *C, const TRect &R, TColor Color)
{
    C->Brush()->SetColor(Color);
    C->FillRect(R);
}

// The one-pixel frame of R. The buffer is kept from paint to paint, so a frame that is not painted
// would still show whatever an earlier paint left there (the arrow of a row scrolled away).
void PipeFrame(TCanvas *C, const TRect &R, TColor Color)
{
    // The top and bottom lines take the full width and the sides only what is between them, so no
    // pixel is painted twice. For R = (0, 0, 10, 5) the lines are y 0 and y 4, and the sides cover
    // y 1 to 3.
    PipeFill(C, TRect(R.Left, R.Top, R.Right, R.Top + 1), Color);
    PipeFill(C, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), Color);
    PipeFill(C, TRect(R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1), Color);
    PipeFill(C, TRect(R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1), Color);
}

void PipeLine(TCanvas *C, TColor Color, int X1, int Y1, int X2, int Y2)
{
    C->Pen()->SetColor(Color);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
}

// Keeps the fade's direction and number arguments the same for titles, indicator, footer and
// bottom line, so that these areas differ only in colour.
void PipeFade(TCanvas *C, const TRect &R, TColor Color)
{
    PaintBoxFadeOneColor(C, R, Color, 0, fdHorizontal, 10);
}

} // namespace

// During a paint this answers from the pointer PaintNow looked up once; between paints it asks the
// core each time. The callers here test the result for null and then leave out the picture.
TZpImageList *TCustomCoolDBGridImp::ImageList16()
{
    return FPaintIl ? FPaintIl : GetCoreZpImageList(ilt16);
}

// Works like ImageList16, with the DPI data kept for the length of a paint. The base class has to
// be named in the call, or the method would call itself without end.
TZpDPIInfo *TCustomCoolDBGridImp::ZpCoreGetDPIInfo()
{
    return FPaintDPI ? FPaintDPI : TCustomCoolDBGrid::ZpCoreGetDPIInfo();
}

// Marks only the title strip and the one line under it as dirty; the painting itself comes later
// through Paint. The last argument is false so that the background is not erased first, which
// would flicker.
void TCustomCoolDBGridImp::PaintTitleRect()
{
    if (HandleAllocated()) {
        const TRect R(0, 0, ClientWidth(), FTitleHeight + 1);
        InvalidateRect(Handle(), &R, false);
    }
}

// FPaintFocus has three states during a paint: -1 not asked yet, 0 no focus, 1 focus. The first
// caller fetches the answer and the rest of the paint uses it, so all rows get the same highlight
// colour.
bool TCustomCoolDBGridImp::HasFocus()
{
    if (!FPaintingNow)
        return Focused();
    if (FPaintFocus < 0)
        FPaintFocus = Focused() ? 1 : 0;
    return FPaintFocus == 1;
}

// =============================================================================================
// Paint

const QImage &TCustomCoolDBGridImp::BackBuffer() const
{
    // Returns a reference to the live buffer, not a snapshot: the next paint changes its pixels,
    // and a change of size replaces the image. A caller that wants to keep the picture has to copy
    // it.
    return FBuffer;
}

void TCustomCoolDBGridImp::Paint()
{
    // While painting is blocked, or the component is loading or being destroyed, not even the old
    // buffer is shown.
    if (FIntEnPaint > 0 || FDestroying ||
        !(ComponentState() & TComponentState{csLoading, csReading, csDestroying}).Empty())
        return;
    // A sizing line XORed into the buffer is shown without painting the buffer anew; a full paint
    // puts the line back.
    if (!FBlitOnly) {
        PaintNow();
        if (FLineShown)
            XorSizingLine(FLinePos.X, FLinePos.Y);
    }
    TCanvas *C = Canvas();
    C->DrawImage(TRect(0, 0, FBuffer.width(), FBuffer.height()), FBuffer,
        TRect(0, 0, FBuffer.width(), FBuffer.height()), false);
    // A buffer smaller than the window leaves a strip below it and one to its right. With a 400 x
    // 300 buffer and a visible area ending at 800, 600, the first fill covers y 300 to 600 and the
    // second x 400 to 800.
    if (FBuffer.height() < FVisibleRect.Bottom)
        PipeFill(C, TRect(0, FBuffer.height(), FVisibleRect.Right, FVisibleRect.Bottom), clWhite);
    if (FBuffer.width() < FVisibleRect.Right)
        PipeFill(C, TRect(FBuffer.width(), 0, FVisibleRect.Right, FVisibleRect.Bottom), clWhite);
}

// A negative width or height stands for the client size. QImage reports failed memory by being
// null, and so does an image with a zero side; both give false here.
bool TCustomCoolDBGridImp::AllocateBuffBitmap(QImage &Bitmap, int Width, int Height)
{
    Bitmap = QImage(Width < 0 ? ClientWidth() : Width, Height < 0 ? ClientHeight() : Height,
        QImage::Format_ARGB32_Premultiplied);
    return !Bitmap.isNull();
}

void TCustomCoolDBGridImp::PaintNow()
{
    // At least one pixel each way, because a QImage with a zero side is null and would look like
    // failed memory to the loop below.
    const int W = std::max(ClientWidth(), 1), H = std::max(ClientHeight(), 1);
    // The buffer stays between paints; it is only made anew when the size changes (or when a
    // smaller one had to do). Where memory for the whole window cannot be had, half the width and
    // height are tried, again and again: the grid paints what fits, the screen shows the rest of
    // the data area white.
    if (FBuffer.width() != W || FBuffer.height() != H) {
        // The row memos describe pixels of the buffer that is about to go, so they must go with
        // it; otherwise rows would count as already painted in an empty image.
        ForgetRows();
        // Lets go of the old pixels before new memory is asked for, so that the old and the new
        // buffer need not fit side by side.
        FBuffer = QImage();
        QImage B;
        // A window of 1000 x 600 is tried as 1000 x 600, 500 x 300, 250 x 150 and so on. Each side
        // stops at 1, and the loop ends for good only when both have reached it.
        for (int w = W, h = H;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
            if (AllocateBuffBitmap(B, w, h))
                break;
            B = QImage();
            // Not even one pixel could be had. FBuffer stays null with width and height 0, so
            // Paint whitens the whole visible area, and the next paint starts again from the full
            // size.
            if (w == 1 && h == 1)
                return;
        }
        FBuffer = std::move(B);
        // The pixels of a new QImage are undefined, and some lines, such as the one under the
        // titles, may show the buffer's own ground.
        FBuffer.fill(Qt::white);
    }
    const QImage Before = RowCheckStart();
    FRowsReusedNow = 0;
    FTitleReusedNow = false;
    FTitleBandTouched = false;
    TCanvas B;
    B.BindDevice(&FBuffer);
    TZpDPIInfo *DPI = GetDPIInfo();
    TZpImageList *Il = GetCoreZpImageList(ilt16);
    // These lookups hold for this paint only; ImageList16, ZpCoreGetDPIInfo and HasFocus answer
    // from them. The cleanup below resets them even after an exception, so no pointer from one
    // paint is used in a later one.
    FPaintDPI = DPI;
    FPaintIl = Il;
    FPaintMarksIl = nullptr;
    FPaintParentsFound = false;
    FPaintFocus = -1;
    FPaintingNow = true;
    // The painter is opened before the first area, not by its first drawing: every drawing then
    // finds it open, and the plain fills and fades write their pixels straight.
    B.Painter();
    bool Painted = false;
    TryFinally(
        [&] {
            PaintToCanvas(&B);
            Painted = true;
        },
        [&] {
            // A paint that broke off leaves rows the memos do not describe.
            if (!Painted)
                ForgetRows();
            B.Unbind();
            FPaintDPI = nullptr;
            FPaintIl = nullptr;
            FPaintMarksIl = nullptr;
            FPaintParentsFound = false;
            FPaintFocus = -1;
            FPaintingNow = false;
        });
    CheckReusedRows(Before);
}

// The order matters, since later areas cover earlier ones. Data rows may reach up under the titles
// and down into the footer, so they come first. Title cells scrolled to the left run under the
// indicator, which therefore follows them, and the filter row ends with its button over the cells
// scrolled beneath it.
void TCustomCoolDBGridImp::PaintToCanvas(TCanvas *BCanvas)
{
    DrawAllData(BCanvas);
    TPoint Pos;
    // The grid's own footer, whatever kind of row was painted last.
    FRowDrawInfo.Kind = rtDataRow;
    DrawFooterRowF(BCanvas, Pos);
    DrawBottomSpace(BCanvas);
    DrawStatusBar(BCanvas, false);
    DrawSettingsBar(BCanvas);
    DrawCorner(BCanvas);
    DrawTitleRowReusing(BCanvas);
    DrawIndicator(BCanvas);
    DrawFilterLine(BCanvas);
}

// =============================================================================================
// Data area

void TCustomCoolDBGridImp::DrawAllData(TCanvas *BCanvas)
{
    // The button exists only while the message about filters is shown. Resetting its rectangle at
    // every paint keeps a mouse position from matching a button that is gone.
    FFCancelBtnRect = TRect(-1, -1, -1, -1);
    // A message replaces the rows when there is no open data, when there are no rows, or when
    // painting of data is disabled and not forced by FForcePaint.
    if (!FDataLink || !FDataLink->Active() || (FEnPaint > 0 && !FForcePaint) || FRowCount <= 0) {
        // The message is painted over the rows, so none of them may count as still standing in the
        // buffer.
        ForgetRows();
        FTitleBandTouched = true;
        DrawAllUnavailableData(BCanvas);
    } else
        DrawAllAvailableData(BCanvas);
}

// Paints row after row by moving the data link's active record, so that whatever reads the dataset
// sees the values of that row. The link is put back on ActRow even if a row throws, since the rest
// of the grid relies on it.
void TCustomCoolDBGridImp::DrawAllAvailableData(TCanvas *BCanvas)
{
    const int ActRow = FDataLink->ActiveRecord();
    const int Ofs = ActRow == -1 ? -1 : 0;
    FDataLink->SetActiveRecordValue(0);
    BCanvas->Brush()->SetStyle(bsSolid);
    if (GetDPIInfo())
        GetDPIInfo()->SetFontToCoreFont(BCanvas->Font());
    // The first row may begin above the data area: with Top 40 and a vertical offset of 6 it
    // starts at y 34. The titles and the filter row, painted later, cover the part that sticks
    // out.
    int y = FVisibleRect.Top - FVerticalOffset;
    // The titles leave their bottom line to what lies under it: a new buffer's white, or the part
    // of a row scrolled up under the titles, which is painted over it below. A row that stood
    // there at an earlier paint must not stay.
    if (FTitleHeight > 0)
        PipeFill(BCanvas, TRect(0, FTitleHeight - 1, FVisibleRect.Right, FTitleHeight), clWhite);
    // What the buffer shows after this paint: the rows painted or left as they were.
    const bool Reusable = RowReuseBegin(BCanvas);
    // The new memos are collected apart while the old ones still describe the buffer, and replace
    // them only when the loop has run to its end.
    std::vector<TRowMemo> Next;
    Next.reserve(FRowMemos.size());
    TryFinally(
        [&] {
            // A record being inserted takes a row of its own: with 5 records in the link and an
            // insert under way, 6 rows are painted.
            const int Buffered = FDataLink->RecordCount() + (DataSetInState(dsInsert) ? 1 : 0);
            // The active row of a multi-selection draws its dotted frame a line into the row above:
            // both are painted, and neither is left as it was at the next paint.
            int Dotted = -1;
            if (Reusable && FOptions.Contains(cgoMultiSelect) && ActRow >= 0 && ActRow < Buffered) {
                // RowIsBookmarked takes no row number; it answers for the record the link stands
                // on, so the link has to be moved first.
                FDataLink->SetActiveRecordValue(ActRow);
                if (RowIsBookmarked())
                    Dotted = ActRow;
            }
            for (int j = 0; j < FRowCount; ++j) {
                const int h = GetRowHeight(j);
                // Rows wholly above the data area only move y on. With Top 40 and rows 20 high, a
                // row at y 10 is skipped (31 < 40), and the next one at y 30 is painted (51 is
                // not).
                if (y + h + 1 < FVisibleRect.Top) {
                    y += h;
                    continue;
                }
                if (y >= FVisibleRect.Bottom)
                    break;
                // Rows without a record do not move y, so the white fill after the loop begins
                // right under the last painted row.
                if (j >= Buffered)
                    continue;
                FDataLink->SetActiveRecordValue(j + Ofs);
                // A fresh description for each row, so nothing set while the previous row was
                // painted carries over.
                FRowDrawInfo = TRowDrawInfo{};
                FRowDrawInfo.CurRow = j;
                FRowDrawInfo.ActRow = ActRow;
                FRowDrawInfo.Height = h;
                FRowDrawInfo.Level = int(FGroupItems.size());
                FRowDrawInfo.Kind = rtDataRow;
                // With Dotted at 3, rows 2 and 3 are kept from reuse. With Dotted at -1 neither
                // test ever excludes a row, as j starts at 0. The returned y is where the next row
                // starts.
                y = DrawDataRowReusing(BCanvas, j, y, h, Reusable && j != Dotted && j + 1 != Dotted, Next);
            }
        },
        [&] { FDataLink->SetActiveRecordValue(ActRow); });
    FRowMemos = std::move(Next);
    if (y < FVisibleRect.Bottom)
        PipeFill(BCanvas, TRect(0, y, FVisibleRect.Right, FVisibleRect.Bottom), clWhite);
}

// Fills the data area and writes one message in it. Disabled painting comes first, then filters
// that leave no rows, where a button to clear them is added, and last the plain message for no
// data.
void TCustomCoolDBGridImp::DrawAllUnavailableData(TCanvas *BCanvas)
{
    BCanvas->Brush()->SetStyle(bsSolid);
    if (GetDPIInfo())
        GetDPIInfo()->SetFontToCoreFont(BCanvas->Font());
    BCanvas->Font()->SetColor(TColor(0x404040));
    // The message is centred over the columns, not over the window, unless the columns are wider
    // than the window.
    const int p = std::min(FBandData.MaxPosX, FVisibleRect.Right);
    const TRect Area(0, FVisibleRect.Top, p, FVisibleRect.Bottom);
    const int Middle = (FVisibleRect.Top + FVisibleRect.Bottom) / 2;
    QString Text;
    TRect TextR(FVisibleRect.Left, Middle, p, FVisibleRect.Bottom);
    if (FEnPaint > 0) {
        PipeFill(BCanvas, Area, TColor(0xF1F0FF));
        BCanvas->Font()->SetColor(TColor(0x787391));
        Text = GridDisablePaint();
    } else {
        PipeFill(BCanvas, Area, clWhite);
        if (FColumns && FColumns->IsAnyFilterSet() && FDataLink && FDataLink->Active()) {
            Text = GridFiltersNoData();
            // The text moves up to make room for the button, which is centred on Middle. With
            // unscaled pixels and Middle 200, the text starts at 170 and the button covers y 190
            // to 210.
            TextR.Top = Middle - GetDPIpix(30);
            const int Left = (p + FVisibleRect.Left) / 2 - GetDPIpix(50);
            FFCancelBtnRect = TRect(Left, Middle - GetDPIpix(20) / 2, Left + GetDPIpix(100), Middle + GetDPIpix(20) / 2);
            // Only the copy moves by a pixel to look pressed. FFCancelBtnRect stays put, so the
            // area tested against the mouse does not shift under it.
            TRect Btn = FFCancelBtnRect;
            if (FGridStatus == cgsBtnSel && is_inRect(FDrgMousPos.X, FDrgMousPos.Y, FFCancelBtnRect))
                Btn.Offset(1, 1);
            PaintBoxAsButton(BCanvas, Btn, TColor(0xEFCF94), 0);
            BCanvas->Brush()->SetStyle(bsClear);
            TRect BR = Btn;
            DrawText(BCanvas, GridClearFilters(), -1, BR, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        } else
            Text = GridNoData();
    }
    // Beyond the columns the data area stays white.
    if (p < FVisibleRect.Right)
        PipeFill(BCanvas, TRect(p, FVisibleRect.Top, FVisibleRect.Right, FVisibleRect.Bottom), clWhite);
    BCanvas->Brush()->SetStyle(bsClear);
    DrawText(BCanvas, Text, -1, TextR, DT_CENTER | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    BCanvas->Brush()->SetStyle(bsSolid);
}

// =============================================================================================
// Title rows

void TCustomCoolDBGridImp::DrawTitleRow(TCanvas *BCanvas)
{
    BCanvas->Brush()->SetStyle(bsSolid);
    BCanvas->Brush()->SetColor(cPipeFixedColor);
    if (ColCount() == 0)
        return;
    // The scrolling columns go first and the fixed bands after them, because scrolled cells may
    // run under a band. With 10 columns, LLastVisBand 1 and RFirstVisBand 8, the middle part is
    // columns 2 to 7. LLastVisBand -1 means no left band, RFirstVisBand equal to ColCount() no
    // right one.
    TPoint Pos(FBandData.DataPosX - getHScrollPos(), 0);
    DrawTitleRowPart(BCanvas, Pos, FBandData.LLastVisBand + 1, FBandData.RFirstVisBand - 1, btNone);
    const bool RightBand = FBandData.RFirstVisBand < ColCount();
    // When the columns end before the right band begins, the gap between them would keep old
    // pixels; it is filled over the full title height.
    if (FBandData.RBandPosX >= FBandData.MaxPosX)
        PipeFill(BCanvas, TRect(FBandData.MaxPosX, 0, FBandData.RBandPosX, FTitleHeight + 1),
            RightBand ? cPipeFixedColor : clWhite);
    if (RightBand) {
        TPoint R(FBandData.RBandPosX, 0);
        DrawTitleRowPart(BCanvas, R, FBandData.RFirstVisBand, ColCount() - 1, btRight);
    } else if (Pos.X < FVisibleRect.Right)
        PipeFill(BCanvas, TRect(Pos.X, 0, FVisibleRect.Right, FTitleHeight + 1), clWhite);
    if (FBandData.LLastVisBand >= 0) {
        // The left band starts at the edge of the visible area whatever the scroll position is,
        // and covers the middle titles already painted there.
        TPoint L(FVisibleRect.Left, 0);
        DrawTitleRowPart(BCanvas, L, 0, FBandData.LLastVisBand, btLeft);
    }
}

void TCustomCoolDBGridImp::DrawTitleRowPart(TCanvas *BCanvas, TPoint &Pos, int ColIdx_From, int ColIdx_To,
    TBandType)
{
    // R is the number of title rows of the whole grid, so all parts end at the same height. A
    // column's own title starts at its level d and reaches down to the bottom: with R 3, d 2 and
    // rows of 20 it covers y 20 to 60.
    const int R = TitleRows(0, ColCount() - 1, true);
    const int TRH = FTitleRowHeight;
    int Prev = -1;
    for (int c = ColIdx_From; c <= ColIdx_To; ++c) {
        TCoolColumn *C = Col(c);
        if (!C || !C->Visible() || !IsLeaf(c))
            continue;
        const int x = Pos.X, w = C->Width();
        // Columns left of the view are not painted, but they still move Pos and become Prev, so
        // the x of the columns after them stays right.
        if (x + w < FVisibleRect.Left) {
            Pos.X += w;
            Prev = c;
            continue;
        }
        if (x > FVisibleRect.Right)
            break;
        const TBandType bt = c == FBandData.LLastVisBand ? btLeft : c == FBandData.RFirstVisBand ? btRight : btNone;
        const int d = TitleRows(c, c, true);
        if (C->TitleVisible())
            DrawFixedCell(BCanvas, TRect(x, (d - 1) * TRH, x + w, R * TRH), c, true, bt);
        // Parent headers across the run of visible columns under each ancestor.
        int Guard = 0;
        // Guard ends the climb after ColCount() + 1 steps, so parent links that form a ring cannot
        // hang the paint.
        for (TCoolColumn *A = C->GetParentColumn(); A && Guard <= ColCount(); A = A->GetParentColumn(), ++Guard) {
            const int a = A->Index();
            // A header is painted once, from the first column of its run. If Prev shares this
            // ancestor, the header is already there, and so are those further up, hence the break.
            // The exceptions are a run cut by the left band and a column at or before the left
            // edge, whose predecessors may have been skipped.
            if (Prev >= 0 && IsColumnEqParent(Prev, a) && Prev != FBandData.LLastVisBand && x > FVisibleRect.Left)
                break;
            int Right = x + w;
            for (int n = c + 1; n <= ColIdx_To; ++n) {
                if (!IsColumnEqParent(n, a))
                    break;
                if (Col(n)->Visible() && IsLeaf(n))
                    Right += Col(n)->Width();
                // The header ends with the left band, even if further columns of the same parent
                // follow in the scrolling part.
                if (n == FBandData.LLastVisBand)
                    break;
            }
            const int g = TitleRows(a, a, true);
            const int Top = (g - 1) * TRH;
            // With R 3, g 1 and rows of 20, the header covers y 0 to 20 when IsChild holds.
            // Otherwise it covers y 0 to 60, over the column title painted just before.
            const bool Expanded = IsChild(a, c);
            const int Bottom = Expanded ? Top + TRH : R * TRH;
            // An ancestor without a visible title is passed over, but the climb goes on to the
            // ones above it.
            if (!A->TitleVisible())
                continue;
            const TRect HR(x, Top, Right, Bottom);
            DrawFixedCell(BCanvas, HR, a, true, btNone);
            // Columns whose own title is hidden have no cell for a sort mark, so their marks share
            // the direct parent's header. The run ends at the first column with a visible title.
            if (A == C->GetParentColumn() && !A->Expandable()) {
                std::vector<int> Hidden;
                for (int n = c; n <= ColIdx_To && IsColumnEqParent(n, a) && !Col(n)->TitleVisible(); ++n)
                    if (n != a)
                        Hidden.push_back(n);
                for (size_t k = 0; k < Hidden.size(); ++k) {
                    // The marks stand side by side, 12 pixels apart, in column order. For three
                    // hidden columns the right edge moves in by 24, 12 and 0.
                    const int kk = int(Hidden.size() - k);
                    DrawSortFlags(BCanvas, TRect(HR.Left, HR.Top, HR.Right - 12 * (kk - 1), HR.Bottom), Hidden[k], 0);
                }
            } else if (A->Expandable()) {
                if (TZpImageList *Il = ImageList16()) {
                    const int Img = Expanded ? 495 : 496;
                    Il->DrawBetter(BCanvas, HR.Right - Il->Width(), (HR.Top + HR.Bottom - Il->Height()) / 2, Img, true,
                        false, false);
                }
            }
        }
        Pos.X += w;
        Prev = c;
    }
}

void TCustomCoolDBGridImp::DrawFixedCell(TCanvas *BCanvas, const TRect &CellRect, int colidx, bool BottShadow,
    TBandType bandt)
{
    TCoolColumn *C = Col(colidx);
    if (!C)
        return;
    TRect R = CellRect;
    // The bottom line is left out of the cell; DrawAllAvailableData has whitened it, and a row
    // scrolled under the titles may show there.
    if (BottShadow)
        R.Bottom -= 1;
    PipeFade(BCanvas, R, C->Title()->Color());
    if (FFixedBorderStyle == gbsSingle)
        R.Inflate(-1, -1);
    if (GetDPIInfo())
        GetDPIInfo()->SetFontToCoreFont(BCanvas->Font());
    BCanvas->Font()->SetColor(C->Title()->FontColor());
    BCanvas->Font()->SetStyle(C->ImportantTitle() ? TFontStyles{fsBold} : TFontStyles{});
    TRect TR = R;
    TR.Left += 2;
    // The picture takes its width plus 2 pixels from the text area, so the caption cannot run into
    // it. A left picture 16 wide moves the text from x 10 to x 28.
    if (C->Title()->ImageIndex() != -1)
        if (TZpImageList *Il = ImageList16()) {
            const int Top = (TR.Top + TR.Bottom - Il->Height()) / 2;
            if (C->Title()->ImageAlign() == aiRight) {
                Il->DrawBetter(BCanvas, TR.Right - Il->Width() - 1, Top, C->Title()->ImageIndex(), true, false, false);
                TR.Right -= Il->Width() + 2;
            } else {
                Il->DrawBetter(BCanvas, TR.Left, Top, C->Title()->ImageIndex(), true, false, false);
                TR.Left += Il->Width() + 2;
            }
        }
    // Measured once for its width and font, not on every paint.
    const QString Caption = CellTextCache::FittedText(BCanvas, C->Title()->Caption(), TR.Width());
    BCanvas->Brush()->SetStyle(bsClear);
    const TAlignment A = C->Title()->Align();
    WriteText(BCanvas, TR, Caption, taCenter, A, DT_NOPREFIX, false);
    BCanvas->Brush()->SetStyle(bsSolid);
    // Painted after the caption, so that a long text does not hide the sort mark.
    DrawSortFlags(BCanvas, R, colidx, 0);
    if (FFixedBorderStyle == gbsSingle) {
        // Only a column that can be sorted looks pressed while the mouse is down on it.
        DrawFixedRect(BCanvas, R, FTitleDown.DownIdx == colidx && C->EnableSort());
        // The band line stands on the side that faces the scrolling columns: right on the last
        // cell of the left band, left on the first of the right band. It uses CellRect rather than
        // the shrunken R, so it covers the cell's border too.
        const int BW = GetDPIpix(2);
        if (bandt == btLeft)
            PipeFill(BCanvas, TRect(CellRect.Right - BW, CellRect.Top, CellRect.Right, CellRect.Bottom), FBandLineColor);
        else if (bandt == btRight)
            PipeFill(BCanvas, TRect(CellRect.Left, CellRect.Top, CellRect.Left + BW, CellRect.Bottom), FBandLineColor);
    }
}

void TCustomCoolDBGridImp::DrawFixedRect(TCanvas *BCanvas, const TRect &CellRect, bool isDown)
{
    // Swapping the dark and light sides turns the raised frame into a sunken one.
    const TColor Dark = isDown ? clWhite : clGray, Light = isDown ? clGray : clWhite;
    PipeLine(BCanvas, Dark, CellRect.Right - 1, CellRect.Top, CellRect.Right - 1, CellRect.Bottom);
    PipeLine(BCanvas, Dark, CellRect.Left, CellRect.Bottom - 1, CellRect.Right, CellRect.Bottom - 1);
    PipeLine(BCanvas, Light, CellRect.Left + 1, CellRect.Top + 1, CellRect.Left + 1, CellRect.Bottom - 1);
    PipeLine(BCanvas, Light, CellRect.Left + 1, CellRect.Top + 1, CellRect.Right - 1, CellRect.Top + 1);
    // A cell cut off by the right edge of the view gets its closing border at that edge. With the
    // edge at 800, a cell from 750 to 850 has lines at x 798 and 799; one that starts at 796 or
    // later shows too little and gets none.
    if (CellRect.Right > FVisibleRect.Right && CellRect.Left < FVisibleRect.Right - 4) {
        PipeLine(BCanvas, TColor(0xA0A0A0), FVisibleRect.Right - 2, CellRect.Top, FVisibleRect.Right - 2, CellRect.Bottom);
        PipeLine(BCanvas, clGray, FVisibleRect.Right - 1, CellRect.Top, FVisibleRect.Right - 1, CellRect.Bottom);
    }
}

void TCustomCoolDBGridImp::DrawSortFlags(TCanvas *BCanvas, const TRect &CellRect, int colidx, int align)
{
    TCoolColumn *C = Col(colidx);
    if (!C || C->SortType() == csrtNo)
        return;
    // For unscaled sizes, a cell with Right 100 and Top 0 gives w 6, wp 3, x 91 and y 2. Ascending
    // is the triangle (91,5), (97,5), (94,2) with its tip up; descending is (91,3), (97,3),
    // (94,6).
    const int w = GetDPIpix(6), wp = w / 2;
    const int y = align == 1 ? (CellRect.Top + CellRect.Bottom - GetDPIpix(13)) / 2 : CellRect.Top + GetDPIpix(2);
    const int x = CellRect.Right - w - wp;
    std::vector<TPoint> Tri;
    if (C->SortType() == csrtAsc)
        Tri = {TPoint(x, y + wp), TPoint(x + w, y + wp), TPoint(x + wp, y)};
    else
        Tri = {TPoint(x, y + 1), TPoint(x + w, y + 1), TPoint(x + wp, y + wp + 1)};
    BCanvas->Brush()->SetStyle(bsSolid);
    BCanvas->Brush()->SetColor(clWhite);
    BCanvas->Pen()->SetColor(clWhite);
    std::vector<TPoint> Outer = Tri;
    // The white outline one pixel outside the mark.
    for (TPoint &P : Outer) {
        P.X += P.X < x + wp ? -1 : P.X > x + wp ? 1 : 0;
        // The limit y + 1 suits both directions, as it separates the upper points from the lower.
        // Ascending with y 2, the tip goes from 2 to 1 and the base from 5 to 6; descending, the
        // base goes from 3 to 2 and the tip from 6 to 7.
        P.Y += P.Y <= y + 1 ? -1 : 1;
    }
    BCanvas->Polygon(Outer);
    BCanvas->Brush()->SetColor(TColor(0xB48346));
    BCanvas->Pen()->SetColor(TColor(0xB48346));
    BCanvas->Polygon(Tri);
    if (C->SortPriority() > 0) {
        const QString N = QString::number(C->SortPriority());
        if (GetDPIInfo())
            GetDPIInfo()->SetFontToCoreFont(BCanvas->Font());
        // Makes the digits one step smaller whichever sign the height has: -11 becomes -10, and 11
        // becomes 10.
        BCanvas->Font()->SetHeight(BCanvas->Font()->Height() + (BCanvas->Font()->Height() < 0 ? 1 : -1));
        BCanvas->Font()->SetStyle(TFontStyles{});
        BCanvas->Brush()->SetStyle(bsClear);
        const int tx = x + (w - BCanvas->TextWidth(N) + 1) / 2;
        // Under the arrow, but with its digits (which end at the font's ascent) and their white
        // rim above the title's bottom edge: in a title row of one line the digit otherwise ran
        // over the edge into the filter row or the first data row.
        TTextMetric TM;
        const int Ascent = BCanvas->GetTextMetrics(TM) ? TM.tmAscent : BCanvas->TextHeight(N);
        // With y 2, wp 3, align 0 and an ascent of 11, the digit starts at 8 in a cell ending at
        // 40. In a cell ending at 17 the limit is 4, and the digit moves up over the arrow.
        const int ty = std::min(y + 3 - (align == 1 ? 1 : 0) + wp, int(CellRect.Bottom) - 2 - Ascent);
        BCanvas->Font()->SetColor(clWhite);
        // Four white copies, each shifted by one pixel, form the rim, and the black digit goes on
        // top. The clear brush keeps a copy from wiping out the arrow.
        for (const TPoint &D : {TPoint(-1, 0), TPoint(1, 0), TPoint(0, -1), TPoint(0, 1)})
            BCanvas->TextOut(tx + D.X, ty + D.Y, N);
        BCanvas->Font()->SetColor(clBlack);
        BCanvas->TextOut(tx, ty, N);
        BCanvas->Brush()->SetStyle(bsSolid);
    }
}

// =============================================================================================
// Indicator

void TCustomCoolDBGridImp::DrawIndicator(TCanvas *BCanvas)
{
    if (!FOptions.Contains(cgoIndicators))
        return;
    // This is only the corner beside the titles. The cells below it are painted with their rows by
    // DrawDataRowIndicator.
    TRect R(0, 0, FIndicatorWidth, FTitleHeight);
    if (FFixedBorderStyle == gbsSingle) {
        PipeFrame(BCanvas, R, clWhite);
        R.Inflate(-1, -1);
    }
    PipeFade(BCanvas, R, cPipeFixedColor);
    if (FOptions.Contains(cgoFilters))
        if (TZpImageList *Il = ImageList16()) {
            const bool AnySet = FColumns && FColumns->IsAnyFilterSet();
            // The picture shows two states at once: 486 for no filter and a closed filter row, 487
            // for an open row only, 488 for a set filter only, 489 for both.
            const int Img = AnySet ? (FFilterVisible ? 489 : 488) : (FFilterVisible ? 487 : 486);
            Il->DrawBetter(BCanvas, R.Left + (R.Left + R.Right - Il->Width()) / 2 - 1, (R.Top + R.Bottom - Il->Height()) / 2,
                Img, true, false, false);
        }
    if (FFixedBorderStyle == gbsSingle)
        DrawEdge(BCanvas, R, BDR_RAISEDINNER, BF_RECT);
}

// Reads the selection, the state and the record number from where the data link stands, so it must
// be called while the link is on the row being painted and FRowDrawInfo describes that row.
void TCustomCoolDBGridImp::DrawDataRowIndicator(TCanvas *BCanvas, int YTop, int YBottom)
{
    TRect R(0, YTop, FIndicatorWidth, YBottom);
    if (FFixedBorderStyle == gbsSingle) {
        // What a new buffer would show between two cells.
        PipeFrame(BCanvas, R, clWhite);
        R.Inflate(-1, -1);
    }
    int Img = -1;
    const bool Selected = RowIsBookmarked();
    TZpDataSet *DS = FDataLink->DataSet();
    // The active row shows what is happening to it: 494 when selected while browsing, 162 or 165
    // in an edit with or without changes, 19 in an insert, else 492. Other selected rows get 493,
    // unless check boxes already show the selection.
    if (IsActiveRow()) {
        Img = 492;
        if (DS) {
            if (DS->State() == dsBrowse && FOptions.Contains(cgoMultiSelect) && GetDataBookmarksCount() > 0 && Selected)
                Img = 494;
            else if (DS->State() == dsEdit)
                Img = DS->Modified() ? 162 : 165;
            else if (DS->State() == dsInsert)
                Img = 19;
        }
    } else if (FOptions.Contains(cgoMultiSelect) && !FOptions.Contains(cgoCheckSelect) && Selected)
        Img = 493;
    // The ground follows the chosen picture, not Selected itself: a selected row that is being
    // edited keeps the normal ground.
    PipeFill(BCanvas, R, Img == 493 || Img == 494 ? TColor(0xDBCFC1) : cPipeFixedColor);
    TZpImageList *Il = ImageList16();
    int x = R.Left;
    if (Il) {
        const int y = (R.Top + R.Bottom - Il->Height()) / 2;
        // The check box takes the left place and pushes the state picture to the right by its own
        // width. Group rows get no check box.
        if (FOptions.Contains(cgoCheckSelect) && FRowDrawInfo.Kind == rtDataRow) {
            Il->DrawBetter(BCanvas, x, y, Selected ? 466 : 465, true, false, false);
            x += Il->Width();
        }
        if (Img >= 0)
            Il->DrawBetter(BCanvas, x, y, Img, true, false, false);
    }
    if (FOptions.Contains(cgoShowRecNo) && DS) {
        if (GetDPIInfo())
            GetDPIInfo()->SetFontToCoreFont(BCanvas->Font());
        // The style is set for both cases, since the canvas font is shared and bold would
        // otherwise stay on for the next row.
        BCanvas->Font()->SetStyle(IsActiveRow() ? TFontStyles{fsBold} : TFontStyles{});
        BCanvas->Font()->SetColor(clBlack);
        BCanvas->Brush()->SetStyle(bsClear);
        TRect TR = R;
        TR.Right -= GetDPIpix(2);
        DrawText(BCanvas, QString::number(DS->RecNo()), -1, TR, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        BCanvas->Brush()->SetStyle(bsSolid);
    }
    if (FFixedBorderStyle == gbsSingle)
        DrawEdge(BCanvas, R, BDR_RAISEDINNER, BF_RECT);
}

// =============================================================================================
// Filter row

void TCustomCoolDBGridImp::DrawFilterCell(TCanvas *BCanvas, int ColIdx, const TRect &R)
{
    TCoolColumn *C = Col(ColIdx);
    if (!C->Filter())
        return;
    // A filter that cannot show its value leaves its cell unpainted; the row goes on.
    try {
        C->Filter()->DrawFilter(true, true, BCanvas, R, FHiLiFilterIdx == ColIdx, clWhite, QString(), 0);
    } catch (const EGridInvalidFilterException &) {
    }
}

void TCustomCoolDBGridImp::DrawFilterLine(TCanvas *BCanvas)
{
    if (!FFilterVisible)
        return;
    // The filter row lies directly above the data area, inside the space between the titles and
    // FVisibleRect.Top. Its cells follow the order of the title row: scrolling columns, right
    // band, left band.
    const int y = FVisibleRect.Top - FFilterHeight;
    const int H = FFilterHeight;
    int x = FBandData.DataPosX - getHScrollPos();
    for (int c = FBandData.LLastVisBand + 1; c < FBandData.RFirstVisBand; ++c) {
        if (!Col(c)->Visible() || !IsLeaf(c))
            continue;
        const int w = Col(c)->Width();
        if (x + w >= FVisibleRect.Left && x <= FVisibleRect.Right)
            DrawFilterCell(BCanvas, c, TRect(x, y, x + w, y + H));
        x += w;
    }
    const bool RightBand = FBandData.RFirstVisBand < ColCount();
    // When the columns are wider than the view, their end moves with the scrolling: MaxPosX 900
    // with a view ending at 800 and a scroll of 150 gives 750. Only then can a gap open before the
    // right band.
    int maxp = FBandData.MaxPosX;
    if (maxp > FVisibleRect.Right)
        maxp -= getHScrollPos();
    if (FBandData.RBandPosX >= maxp)
        PipeFill(BCanvas, TRect(maxp, y, FBandData.RBandPosX, y + H), RightBand ? cPipeFixedColor : clWhite);
    const int BW = GetDPIpix(2);
    if (RightBand) {
        x = FBandData.RBandPosX;
        for (int c = FBandData.RFirstVisBand; c < ColCount(); ++c)
            if (Col(c)->Visible() && IsLeaf(c)) {
                DrawFilterCell(BCanvas, c, TRect(x, y, x + Col(c)->Width(), y + H));
                x += Col(c)->Width();
            }
        PipeFill(BCanvas, TRect(FBandData.RBandPosX - BW, y, FBandData.RBandPosX, y + H), FBandLineColor);
    }
    if (FBandData.LLastVisBand >= 0) {
        x = FVisibleRect.Left;
        for (int c = 0; c <= FBandData.LLastVisBand; ++c)
            if (Col(c)->Visible() && IsLeaf(c)) {
                DrawFilterCell(BCanvas, c, TRect(x, y, x + Col(c)->Width(), y + H));
                x += Col(c)->Width();
            }
        // After the loop x is the right end of the left band, so the line covers the last pixels
        // of its last cell.
        PipeFill(BCanvas, TRect(x - BW, y, x, y + H), FBandLineColor);
    }
    // The button fills the place beside the filter cells, above the indicator column. It is
    // painted last, over cells that were scrolled to the left.
    TRect Btn(0, FTitleHeight + 1, FVisibleRect.Left, FVisibleRect.Top + 1);
    PipeFade(BCanvas, Btn, TColor(0xE0E0E0));
    if (TZpImageList *Il = ImageList16()) {
        const bool Down = FGridStatus == cgsBleskDown;
        const int d = Down ? 1 : 0;
        Il->DrawBetter(BCanvas, (Btn.Left + Btn.Right - Il->Width()) / 2 + d, (Btn.Top + Btn.Bottom - Il->Height()) / 2 + d,
            12, FColumns && FColumns->FiltersChanged(), false, !(FColumns && FColumns->FiltersChanged()));
        if (Down)
            DrawEdge(BCanvas, Btn, BDR_SUNKENINNER, BF_RECT);
    }
}

// =============================================================================================
// Footer

TColor TCustomCoolDBGridImp::RowColor(bool &Odd)
{
    // A colour field gives the colour itself and leaves Odd false. In the other styles the field's
    // value decides by being odd or even, so 7 gives FColorLineOdd. With the default style, or a
    // missing or null field, the record number decides.
    Odd = false;
    if (FColorLineStyle != clsDefault && FColorLineField && !FColorLineField->IsNull()) {
        const int V = FColorLineField->AsInteger();
        if (FColorLineStyle == clsColorField)
            return TColor(V);
        Odd = V % 2 != 0;
    } else if (FDataLink && FDataLink->DataSet())
        Odd = FDataLink->DataSet()->RecNo() % 2 != 0;
    return Odd ? FColorLineOdd : FColorLineEven;
}

void TCustomCoolDBGridImp::DrawFooterRowF(TCanvas *BCanvas, TPoint &Pos)
{
    // A grouping grid paints its group footer rows through here with its own row description.
    const bool Group = FRowDrawInfo.Kind == rtGroupFooterRow;
    if (!Group) {
        if (!FOptions2.Contains(cgoShowFooter))
            return;
        // The grid's own footer belongs to no row, hence -1 for both. The Pos passed in is ignored
        // too: this footer always starts right under the data area.
        FRowDrawInfo = TRowDrawInfo{};
        FRowDrawInfo.CurRow = -1;
        FRowDrawInfo.ActRow = -1;
        FRowDrawInfo.Height = FFooterHeight;
        FRowDrawInfo.Kind = rtFooterRow;
        Pos = TPoint(FBandData.DataPosX - getHScrollPos(), FVisibleRect.Bottom);
    }
    const int H = FRowDrawInfo.Height;
    if (GetDPIInfo())
        GetDPIInfo()->SetFontToCoreFont(BCanvas->Font());
    BCanvas->Font()->SetColor(clNavy);
    const int Top = Pos.Y;
    // The parts move the copy, so for a group footer the caller's Pos.X stays as it was and only
    // Pos.Y moves on by the row height, ready for the next row.
    TPoint P = Pos;
    DrawFooterRow(BCanvas, P, FBandData.LLastVisBand + 1, FBandData.RFirstVisBand - 1, btNone);
    const bool RightBand = FBandData.RFirstVisBand < ColCount();
    if (RightBand) {
        if (FBandData.RBandPosX >= FBandData.MaxPosX) {
            bool Odd;
            const TColor Gap = !Group ? cPipeFixedColor : FGrpS == gsDefault ? FGroupColorF : RowColor(Odd);
            PipeFade(BCanvas, TRect(FBandData.MaxPosX, Top, FBandData.RBandPosX, Top + H), Gap);
        }
        TPoint R(FBandData.RBandPosX, Top);
        DrawFooterRow(BCanvas, R, FBandData.RFirstVisBand, ColCount() - 1, btRight);
    } else if (P.X < FVisibleRect.Right)
        PipeFade(BCanvas, TRect(P.X, Top, FVisibleRect.Right, Top + H), clWhite);
    if (FBandData.LLastVisBand >= 0) {
        TPoint L(FVisibleRect.Left, Top);
        DrawFooterRow(BCanvas, L, 0, FBandData.LLastVisBand, btLeft);
    }
    if (!Group) {
        // The piece under the indicator column comes last, because footer cells scrolled to the
        // left may have been painted there.
        PipeFade(BCanvas, TRect(0, FVisibleRect.Bottom, FVisibleRect.Left, FVisibleRect.Bottom + FFooterHeight), cPipeFixedColor);
        PipeLine(BCanvas, TColor(0xA3B0B7), 0, FVisibleRect.Bottom, FVisibleRect.Left + 1, FVisibleRect.Bottom);
    }
    Pos.Y = Top + H;
}

void TCustomCoolDBGridImp::DrawFooterRow(TCanvas *BCanvas, TPoint &Pos, int ColIdx_From, int ColIdx_To,
    TBandType bandt)
{
    const int H = FRowDrawInfo.Height;
    const bool Group = FRowDrawInfo.Kind == rtGroupFooterRow;
    // These two lines lie left of the band's first cell, on ground painted before, so the parts to
    // the left have to be finished first.
    if (bandt == btRight) {
        PipeLine(BCanvas, FBandLineColor, Pos.X - 1, Pos.Y, Pos.X - 1, Pos.Y + H);
        PipeLine(BCanvas, FBandLineColor, Pos.X - 2, Pos.Y, Pos.X - 2, Pos.Y + H);
    }
    int Last = -1;
    for (int c = ColIdx_From; c <= ColIdx_To; ++c) {
        TCoolColumn *C = Col(c);
        if (!C || !C->Visible() || !IsLeaf(c))
            continue;
        const int w = C->Width();
        if (Pos.X + w < FVisibleRect.Left) {
            Pos.X += w;
            continue;
        }
        if (Pos.X > FVisibleRect.Right)
            break;
        TRect R(Pos.X, Pos.Y, Pos.X + w, Pos.Y + H);
        TColor Color = cPipeFixedColor;
        // The footers' navy text would vanish in the active row's dark blue: there it takes the
        // column's highlight colour, as the data cells of that row do.
        TColor TextColor = clNavy;
        if (Group) {
            bool Odd;
            Color = FGrpS == gsDefault ? FGroupColorF : RowColor(Odd);
            // Only a group footer can be the active row. The focus decides between the two
            // highlight colours.
            if (FRowDrawInfo.CurRow == FRowDrawInfo.ActRow) {
                Color = HasFocus() ? FColorLineFS : FColorLineS;
                TextColor = C->HighLightColor();
            }
        }
        PipeFade(BCanvas, R, Color);
        PipeLine(BCanvas, !Group ? TColor(0xA3B0B7) : FGrpS != gsDefault ? TColor(0xD4D4D4) : TColor(0x7B8E97), R.Left, R.Top,
            R.Right, R.Top);
        if (Group && FGrpS != gsDefault)
            PipeLine(BCanvas, TColor(0xD4D4D4), R.Left, R.Bottom - 1, R.Right, R.Bottom - 1);
        // The first visible column gets extra drawing from DrawFirstCol, which is told the ground
        // colour actually used, highlight included.
        if (c == FBandData.FirstVisCol) {
            TCellInfoStruct CI;
            CI.brush_color = Color;
            DrawFirstCol(BCanvas, R, CI);
        }
        const TSummaryType S = Group ? C->GroupFooterSummaryType() : C->FooterSummaryType();
        if (S != cstNone) {
            TRect TR = R;
            TR.Inflate(-1, -1);
            // Indexed by the value of the summary type, so a new type or a changed order in
            // TSummaryType needs the same change here. The entry for none is never read, as
            // cstNone is ruled out above.
            static const int Images[] = {-1, 478, 481, 480, 479, 482}; // none, sum, min, max, avg, count
            if (TZpImageList *Il = ImageList16()) {
                Il->DrawBetter(BCanvas, TR.Left, (TR.Top + TR.Bottom - Il->Height()) / 2, Images[int(S)], true, false,
                    false);
                TR.Left += Il->Width() + 2;
            }
            QString Text = Group ? GetGroupFooterText(c) : C->FooterSummaryText();
            if (!C->DisplayFormat().isEmpty()) {
                bool Ok = false;
                const double V = Text.toDouble(&Ok);
                Text = FormatFloat(C->DisplayFormat(), Ok ? V : 0.0);
            }
            BCanvas->Brush()->SetStyle(bsClear);
            BCanvas->Font()->SetColor(TextColor);
            const TAlignFlags A = C->Align();
            DrawText(BCanvas, Text, -1, TR,
                DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | (A == afRight ? DT_RIGHT : A == afCenter ? DT_CENTER : DT_LEFT));
            // Puts the usual footer colour back after a highlighted cell.
            BCanvas->Font()->SetColor(clNavy);
            BCanvas->Brush()->SetStyle(bsSolid);
        }
        Pos.X += w;
        Last = c;
    }
    // Last is the last column actually painted, and Pos.X is its right end. The line is drawn
    // after the cells because it lies on top of them.
    if (bandt == btLeft && Last >= 0 && Col(Last)->Band()) {
        PipeLine(BCanvas, FBandLineColor, Pos.X - 1, Pos.Y, Pos.X - 1, Pos.Y + H);
        PipeLine(BCanvas, FBandLineColor, Pos.X - 2, Pos.Y, Pos.X - 2, Pos.Y + H);
    }
}

// =============================================================================================
// Bottom line

void TCustomCoolDBGridImp::DrawBottomSpace(TCanvas *BCanvas)
{
    if (FBottomSpace <= 0)
        return;
    // The spare room starts below the footer if there is one, otherwise directly below the data
    // area.
    const int y = FVisibleRect.Bottom + (FOptions2.Contains(cgoShowFooter) ? FFooterHeight : 0);
    PipeFill(BCanvas, TRect(0, y, FVisibleRect.Right, y + FBottomSpace), clWhite);
}

// The bar sits in the bottom left corner, as high as the scroll bar. Its ground is painted even
// without open data, so an old text does not stay. PaintToCanvas passes false for inval, since
// asking for a new paint from within a paint would repeat without end.
void TCustomCoolDBGridImp::DrawStatusBar(TCanvas *aCanvas, bool inval)
{
    if (!FOptions.Contains(cgoStatusBar))
        return;
    const TRect C = ClientRect();
    const TRect R(C.Left, C.Bottom - FScrollBarSize, C.Left + FStatusBarWidth, C.Bottom);
    PipeFade(aCanvas, R, TColor(0xF0F0F0));
    QString Text;
    if (FDataLink && FDataLink->Active() && FDataLink->DataSet())
        Text = FormatXString(GridInfoCaption());
    if (GetDPIInfo())
        GetDPIInfo()->SetFontToCoreFont(aCanvas->Font());
    aCanvas->Font()->SetColor(clBlack);
    aCanvas->Brush()->SetStyle(bsClear);
    TRect TR = R;
    TR.Inflate(-1, -1);
    CellTextCache::DrawLine(aCanvas, Text, TR, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    aCanvas->Brush()->SetStyle(bsSolid);
    if (inval)
        if (HandleAllocated())
            InvalidateRect(Handle(), &R, false);
}

void TCustomCoolDBGridImp::DrawSettingsBar(TCanvas *aCanvas)
{
    if (!FSettingsBarVisible)
        return;
    const TRect C = ClientRect();
    // Counts back from the right: the corner, then the settings bar, whose left edge is this strip
    // of two pixels. With a client width of 800, a scroll bar of 17 and a bar of 150, x is 633.
    const int x = C.Right - FScrollBarSize - FSettingsBarWidth;
    PipeFade(aCanvas, TRect(x, C.Bottom - FScrollBarSize, x + 2, C.Bottom), TColor(0xF0F0F0));
}

void TCustomCoolDBGridImp::DrawCorner(TCanvas *aCanvas)
{
    const TRect C = ClientRect();
    TRect R(C.Right - FScrollBarSize, C.Bottom - FScrollBarSize, C.Right, C.Bottom);
    // One pixel more on each side, so the ground also covers the line above and the line left of
    // the corner. What falls outside the buffer is clipped.
    R.Inflate(1, 1);
    PipeFade(aCanvas, R, TColor(0xF0F0F0));
    if (TZpImageList *Il = ImageList16())
        Il->DrawBetter(aCanvas, (R.Left + R.Right - Il->Width()) / 2, (R.Top + R.Bottom - Il->Height()) / 2,
            FSettingsBarVisible ? 592 : 591, true, false, false);
}

// Replaces the marks in the status text: %r record number, %b number of bookmarks, %c record
// count, %d records fetched so far, %% a percent sign. At record 3 with FVScrollBarMax 119, "%r /
// %c" gives "3 / 120". Without active data, all but %b and %% give "?".
QString TCustomCoolDBGridImp::FormatXString(const QString &FormatStr)
{
    const bool Active = GetDataActive();
    QString R;
    R.reserve(FormatStr.size() + 16);
    for (qsizetype i = 0; i < FormatStr.size(); ++i) {
        const QChar Ch = FormatStr[i];
        if (Ch != QLatin1Char('%')) {
            R += Ch;
            continue;
        }
        if (i + 1 >= FormatStr.size())
            break; // a final "%" is dropped
        const QChar K = FormatStr[++i];
        switch (K.unicode()) {
        case 'r': R += Active ? QString::number(GetDataRecNo()) : QStringLiteral("?"); break;
        case 'b': R += QString::number(GetDataBookmarksCount()); break;
        case 'c':
            // FVScrollBarMax counts from 0, hence the + 1. A negative value means there is no such
            // count, and the number of records fetched so far stands in for it.
            R += !Active ? QStringLiteral("?")
                 : FVScrollBarMax >= 0 ? QString::number(FVScrollBarMax + 1)
                                       : QString::number(GetDataRecordsFetchedCount());
            break;
        case 'd': R += Active ? QString::number(GetDataRecordsFetchedCount()) : QStringLiteral("?"); break;
        case '%': R += QLatin1Char('%'); break;
        default: break; // "%" and any other character vanish
        }
    }
    return R;
}
