// The grid's data cells: one row across its three bands, the colours and flags of each cell
// state, the merging of equal neighbours, and the painters of each column data type.
#include "package/grid/CustomCoolDBGridImp.h"

#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/Utils.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpImageList.h"
#include "platform/Streams.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Paints one data row at a time into a canvas, taking its values from the data link's active
// record, which must stand on that row. The scrolling middle band goes first and the fixed right
// and left bands are laid over it. For each cell, colours and flags are settled first, then
// merging with the rows above and below, then the background, the text or picture, the lines and
// the handler. Rows must be painted from top to bottom, because a merged cell takes its colour
// from the state that the row above left in FCellState.
constexpr TColor cNoCellColour = TColor(0x1FFFFFFF);
// Ends each column's part of a merge key, so that the values "ab" and "c" do not give the same key
// as "a" and "bc".
constexpr QChar cMergeKeySep = QChar(0x0001);
// The key of a row that is not a data row; never equal to a data key.
constexpr QChar cMergeNoDataKey = QChar(0x02D9);

void CellLine(TCanvas *C, TColor Color, int X1, int Y1, int X2, int Y2)
{
    // The pen keeps this colour afterwards, so whoever draws next has to set its own.
    C->Pen()->SetColor(Color);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
}

bool CellHasNoText(TColumnDataType T)
{
    // For these types DrawDataRowOneColumn does not fetch the field's string; their painters read
    // the field themselves.
    return T == cdtCheckBox || T == cdtCheckBoxImg || IsPictureColorOrRecNoKind(T);
}

// x of an image of width W placed by the column's alignment in R.
int CellImageX(const TRect &R, int W, TAlignFlags Align, int RightMargin)
{
    // With R from 10 to 110 and an image 16 wide, centred gives (120 - 16) / 2 = 52, and right
    // with a margin of 2 gives 92. The margin counts for right alignment alone.
    if (Align == afCenter)
        return (R.Left + R.Right - W) / 2;
    if (Align == afRight)
        return R.Right - W - RightMargin;
    return R.Left;
}

// The part of image Index of Il that drawing it (enabled, from the strip, unscaled) may change,
// relative to the image's top-left: the bounds of its pixels that are not wholly transparent (a
// premultiplied 0 leaves what is under it as it was). Remembered for a few lists by the strip's
// contents and image count, so a reloaded strip is looked at afresh.
TRect ImageInk(TZpImageList *Il, int Index)
{
    // One remembered answer. List serves only as part of the key and is not followed through this
    // pointer.
    struct TKnown
    {
        const TZpImageList *List;
        qint64 Strip;
        int Count;
        int Index;
        TRect Ink;
    };
    // Shared by all grids and kept between paints, so a list used by several grids is measured
    // once while it stays among the entries.
    static std::vector<TKnown> Known;
    const QImage &S = Il->Strip().Image();
    // Qt gives an image a new cache key when its contents change, which makes the old entries stop
    // matching.
    const qint64 Key = S.cacheKey();
    for (const TKnown &K : Known)
        if (K.List == Il && K.Strip == Key && K.Count == Il->Count() && K.Index == Index)
            return K.Ink;
    const int W = Il->Width(), H = Il->Height();
    // Images in one row of the strip; a list without a width gives 0, and Draws below then rules
    // out the division by C.
    const int C = W > 0 ? S.width() / W : 0;
    // An image the list has not got, or an empty strip, draws nothing.
    const bool Draws = Index >= 0 && Index < Il->Count() && C > 0 && S.height() > 0;
    TRect Ink(0, 0, 0, 0);
    // An image whose row reaches past the bottom of the strip cannot be measured, so its whole
    // area counts as ink. With 10 images a row, each 16 high, index 595 lies in row 59 and needs a
    // strip of at least 60 * 16 = 960 pixels.
    if (Draws && (H <= 0 || (Index / C + 1) * H > S.height()))
        Ink = TRect(0, 0, W, H);
    else if (Draws) {
        // The conversion gives one 32-bit word per pixel, whatever format the strip has, so that a
        // plain test for 0 finds the transparent ones. Index 595 with 10 images a row and a size
        // of 16 is cut out at x = 80, y = 944.
        const QImage Cell = S.copy(Index % C * W, Index / C * H, W, H).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The bounds start inside out, so the first inked pixel sets all four. R and B are
        // exclusive, hence the + 1 below.
        int L = W, T = H, R = 0, B = 0;
        for (int Y = 0; Y < H; ++Y) {
            const auto *Row = reinterpret_cast<const std::uint32_t *>(Cell.constScanLine(Y));
            for (int X = 0; X < W; ++X)
                if (Row[X] != 0) {
                    L = std::min(L, X);
                    R = std::max(R, X + 1);
                    T = std::min(T, Y);
                    B = std::max(B, Y + 1);
                }
        }
        // Without an inked pixel L is still W and R still 0, which gives the empty rectangle.
        Ink = L < R ? TRect(L, T, R, B) : TRect(0, 0, 0, 0);
    }
    // Eight entries at most; the oldest makes room, so the search stays a short walk.
    if (Known.size() >= 8)
        Known.erase(Known.begin());
    Known.push_back({Il, Key, Il->Count(), Index, Ink});
    return Ink;
}

} // namespace

// =============================================================================================
// One row

void TCustomCoolDBGridImp::DrawDataRowF(TCanvas *BCanvas, TPoint &Pos)
{
    // Works on copies of the position and moves only Pos.Y, by one row height, at the end; the
    // caller's Pos.X stays as it was.
    const int Top = Pos.Y;
    const int H = GetRowHeight(FRowDrawInfo.CurRow);
    TPoint P = Pos;
    // The columns between the fixed bands. They go first because scrolled cells may reach under
    // the fixed bands, which are painted over them below.
    DrawDataRow(BCanvas, P, FBandData.LLastVisBand + 1, FBandData.RFirstVisBand - 1, btNone);
    const bool RightBand = FBandData.RFirstVisBand < ColCount();
    // The right end of the columns. The scroll offset is taken off only when that end lies beyond
    // the visible area.
    int maxp = FBandData.MaxPosX;
    if (maxp > FVisibleRect.Right)
        maxp -= getHScrollPos();
    // Fills the gap between the last middle column and the right band, which no cell paints: in
    // the row's colour when there is a right band, otherwise in white. RowColor also reports the
    // parity, which is not needed here.
    if (FBandData.RBandPosX >= maxp) {
        bool Odd;
        BCanvas->Brush()->SetColor(RightBand ? RowColor(Odd) : clWhite);
        BCanvas->FillRect(TRect(maxp, Top, FBandData.RBandPosX, Top + H));
        // Carries the row's bottom line on through the gap, so that it meets the line of the right
        // band.
        if (RightBand)
            CellLine(BCanvas, TColor(0xD4D4D4), maxp, Top + H - 1, FBandData.RBandPosX + 1, Top + H - 1);
    }
    if (FOptions.Contains(cgoIndicators))
        DrawDataRowIndicator(BCanvas, Top, Top + H);
    if (RightBand) {
        TPoint R(FBandData.RBandPosX, Top);
        DrawDataRow(BCanvas, R, FBandData.RFirstVisBand, ColCount() - 1, btRight);
    }
    // The left band comes last and starts at the visible edge whatever the scroll position, so it
    // covers the cells that have been scrolled under it.
    if (FBandData.LLastVisBand >= 0) {
        TPoint L(FVisibleRect.Left, Top);
        DrawDataRow(BCanvas, L, 0, FBandData.LLastVisBand, btLeft);
    }
    Pos.Y = Top + H;
}

void TCustomCoolDBGridImp::DrawDataRow(TCanvas *BCanvas, TPoint &Pos, int ColIdx_From, int ColIdx_To,
    TBandType bandt)
{
    // Paints the columns from ColIdx_From to ColIdx_To. Pos.X ends behind the last column passed
    // and Pos.Y one row lower, so a caller that still needs the old position hands in a copy.
    const int H = GetRowHeight(FRowDrawInfo.CurRow);
    if (bandt == btRight) {
        // The right band has its double line on its left side, in the two pixels before its first
        // cell; the left band gets its own from its last cell.
        CellLine(BCanvas, FBandLineColor, Pos.X - 1, Pos.Y, Pos.X - 1, Pos.Y + H);
        CellLine(BCanvas, FBandLineColor, Pos.X - 2, Pos.Y, Pos.X - 2, Pos.Y + H);
    }
    const bool RowBookmark = RowIsBookmarked();
    // Starts true and is cleared by GetCellInfo for a cell that is not multi-selected, so after
    // the loop it tells whether all the cells painted were selected.
    bool RowSel = true;
    TZpImageList *Il = ImageList16();
    // The columns' parents once for the paint (for the row when painted outside PaintNow), not a
    // walk of all columns for each cell: a column that is a parent (IsLeaf) paints no cells.
    std::vector<int16_t> RowParents;
    if (!FPaintParentsFound) {
        RowParents.reserve(std::size_t(std::max(ColCount(), 0)));
        for (int i = 0; i < ColCount(); ++i)
            RowParents.push_back(Col(i)->ParentColumnUID());
        // Sorted because the loop below looks each column up with a binary search.
        std::sort(RowParents.begin(), RowParents.end());
        // Within a paint the list moves into the member and serves the following rows too. Outside
        // one it stays local, as the columns may change before the next call.
        if (FPaintingNow) {
            FPaintParents.swap(RowParents);
            FPaintParentsFound = true;
        }
    }
    const std::vector<int16_t> &Parents = FPaintParentsFound ? FPaintParents : RowParents;
    for (int c = ColIdx_From; c <= ColIdx_To; ++c) {
        TCoolColumn *C = Col(c);
        // Hidden and parent columns take no width, so Pos.X does not move for them.
        if (!C || !C->Visible() || std::binary_search(Parents.begin(), Parents.end(), int16_t(C->UniqueID())))
            continue;
        if (Pos.Y > FVisibleRect.Bottom)
            break;
        const TRect CellRect(Pos.X, Pos.Y, Pos.X + C->Width(), Pos.Y + H);
        // A column wholly left of the visible area is not painted, but its width must still be
        // added, or the columns after it would shift to the left.
        if (CellRect.Right < FVisibleRect.Left) {
            Pos.X += C->Width();
            continue;
        }
        // Columns run from left to right, so once one starts beyond the right edge the rest do
        // too.
        if (CellRect.Left > FVisibleRect.Right)
            break;
        // This call moves Pos.X on by the column's width, also when painting the cell fails.
        DrawDataRowOneColumn(BCanvas, Pos, CellRect, c, C, c == ColIdx_To, RowBookmark, RowSel, Il, bandt);
    }
    Pos.Y += H;
    // The dotted frame goes round the active row when it is bookmarked and its painted cells are
    // all multi-selected. Pos.Y already stands below the row, hence the - H.
    if (RowSel && IsActiveRow() && FOptions.Contains(cgoMultiSelect) && RowBookmark) {
        BCanvas->Pen()->SetColor(clNavy);
        BCanvas->Brush()->SetColor(clWhite);
        DrawDotFrame(BCanvas, TRect(FVisibleRect.Left, Pos.Y - H - 1, Pos.X - 1, Pos.Y));
    }
}

// =============================================================================================
// Cell colours

void TCustomCoolDBGridImp::SetColorMS(TCoolColumn *Column, TCellInfoStruct &CellInfo, TColor &FontColor)
{
    // Unlike SetColorFS, this sets the row colour without asking whether one has been given.
    CellInfo.brush_color = FColorLineMS;
    if (Column)
        FontColor = Column->HighLightColor();
}

void TCustomCoolDBGridImp::SetColorFS(TCoolColumn *Column, TCellInfoStruct &CellInfo, TColor &FontColor)
{
    // cNoCellColour stands for a colour that is not set and leaves the present one alone. The
    // assignments run from weak to strong: the selection colour, then the one for a focused grid,
    // then grey for a grid without focus.
    if (FColorLineS != cNoCellColour)
        CellInfo.brush_color = FColorLineS;
    const bool Focus = HasFocus();
    if (Focus && FColorLineFS != cNoCellColour)
        CellInfo.brush_color = FColorLineFS;
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    // A grid that loses the focus keeps its selection colour while the dataset is being edited or
    // inserted into, or while FFilterEdit is set.
    if (!Focus && DS && DS->State() != dsEdit && DS->State() != dsInsert && !FFilterEdit)
        CellInfo.brush_color = TColor(0x999999);
    // The text takes the highlight colour only if at least one selection colour is set, even when
    // the grey above has replaced it.
    if ((FColorLineFS != cNoCellColour || FColorLineS != cNoCellColour) && Column)
        FontColor = Column->HighLightColor();
}

void TCustomCoolDBGridImp::GetCellInfo(bool SkipMerging, const TPoint &DrawPos, bool Header, bool RealColors,
    TCoolColumn *Column, int ColumnIdx, bool RowBookmark, bool &RowSel, TCGDrawState &DrawState,
    TCellBitInfos &CellBitInfos, int &DPercent, TColor &FontColor, TCellInfoStruct &CellInfo, TColor &cf2,
    TCellState &NewCellState)
{
    // Builds the cell's look in layers, each overwriting the one before: row stripe, group title,
    // multi-selection, active cell, block selection, edit state, the column's own handler and last
    // the merging. Changing the order changes which state wins. RealColors leaves out the
    // read-only and selection layers.
    NewCellState = TCellState{TCellStateFlags{}, cNoCellColour};
    DrawState = TCGDrawState{};
    CellBitInfos = TCellBitInfos{};
    // The percentage DrawDataRowOneColumn passes to DarkerColor for a read-only cell; the active
    // row lowers it to 70 below.
    DPercent = 95;
    FontColor = clBlack;
    CellInfo.LineSize_left = 0;
    CellInfo.LineSize_top = 0;
    CellInfo.LineSize_right = 1;
    CellInfo.LineSize_bottom = 1;
    // A header cell ends here: RowSel, cf2 and the line colours keep what the caller put in them.
    if (Header) {
        CellInfo.brush_color = TColor(0xD1D6D8);
        FontColor = TColor(0xD1D6D8);
        if (!SkipMerging)
            CalcMerging(DrawPos, Column, ColumnIdx, CellBitInfos, CellInfo, FontColor, NewCellState);
        return;
    }
    // Runs after the default line sizes, so a handler can change those. The brush and line colours
    // it sets do not last, as they are assigned again below.
    if (Column && Column->OnGetCellInfo)
        Column->OnGetCellInfo(Column, CellInfo);
    CellInfo.horz_color = CellInfo.vert_color = TColor(0xD4D4D4);
    cf2 = clBlack;

    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    // Row colour.
    bool Odd = false;
    bool Done = false;
    // With clsColorField the field holds the colour itself. With the other styles its parity takes
    // the place of the record number's, so neighbouring rows with the same value share one stripe.
    // A null or absent field falls back to the record number.
    if (FColorLineStyle != clsDefault && FColorLineField && !FColorLineField->IsNull()) {
        const int V = FColorLineField->AsInteger();
        if (FColorLineStyle == clsColorField) {
            CellInfo.brush_color = TColor(V);
            const bool OddRec = DS && DS->RecNo() % 2 != 0;
            // A column's own stripe colour beats the colour from the field, and here the record
            // number decides which of the two applies.
            if (Column && OddRec && Column->ColorLine2() != cNoCellColour) {
                CellInfo.brush_color = Column->ColorLine2();
                DrawState.Include(cds_OddLine);
            } else if (Column && !OddRec && Column->ColorLine1() != cNoCellColour)
                CellInfo.brush_color = Column->ColorLine1();
            Done = true;
        } else
            Odd = V % 2 != 0;
    } else
        Odd = DS && DS->RecNo() % 2 != 0;
    if (!Done) {
        if (Odd) {
            // The column's colour for odd rows comes before the grid's; the even branch does the
            // same.
            CellInfo.brush_color = Column && Column->ColorLine2() != cNoCellColour ? Column->ColorLine2() : FColorLineOdd;
            DrawState.Include(cds_OddLine);
        } else
            CellInfo.brush_color = Column && Column->ColorLine1() != cNoCellColour ? Column->ColorLine1() : FColorLineEven;
    }
    // Read-only.
    if (!RealColors) {
        // The handler is asked only when neither the column nor the grid forbids editing, so it
        // can lock a cell but not unlock one.
        bool RO = !Column || Column->ReadOnly() || FOptions.Contains(cgoReadOnly);
        if (!RO && OnCanEditCell) {
            bool CanEdit = true;
            OnCanEditCell(this, ColumnIdx, FRowDrawInfo.CurRow, Column ? Column->Field() : nullptr, CanEdit);
            RO = !CanEdit;
        }
        if (RO)
            CellBitInfos.Include(ReadOnly);
    }
    // A title row takes the colour of its level in place of the stripe; a level without an entry
    // keeps the stripe.
    if (FRowDrawInfo.Kind == rtTitleRow && !FGroupColors.empty() && FRowDrawInfo.Level >= 0 &&
        size_t(FRowDrawInfo.Level) < FGroupColors.size())
        CellInfo.brush_color = FGroupColors[size_t(FRowDrawInfo.Level)];
    const bool Active = IsActiveRow();
    if (!RealColors) {
        // Both must hold: the row is bookmarked and this column belongs to the selected ones.
        if (FOptions.Contains(cgoMultiSelect) && RowBookmark && BookmarkColSelected(ColumnIdx)) {
            SetColorMS(Column, CellInfo, FontColor);
            CellBitInfos.Include(Selected);
            DrawState.Include(cds_MultiSelected);
        } else {
            // One cell that is not multi-selected clears this for the whole row, and nothing sets
            // it again, which suppresses the dotted frame in DrawDataRow.
            RowSel = false;
            if (FOptions.Contains(cgoCheckSelect) && RowBookmark)
                CellInfo.brush_color = TColor(0xF1CCAB);
        }
        // Comes after the multi-selection, so the active cell stands out within a selected group.
        // With cgoRowSelect this holds for each cell of the row.
        if (Active && (FOptions.Contains(cgoRowSelect) || ColumnIdx == FSelectedColumn)) {
            SetColorFS(Column, CellInfo, FontColor);
            CellBitInfos.Include(Selected);
            DrawState.Include(cds_Selected);
        }
        // A value of -1 in any corner means that there is no block.
        if (FSelection.SelectRowIdx != -1 && FSelection.SelectRowIdx2 != -1 && FSelection.SelectColIdx != -1 &&
            FSelection.SelectColIdx2 != -1 && DS) {
            const int R = DS->RecNo();
            // The corners may have been set in either order, hence min and max. With rows 7 and 3
            // and columns 2 and 5, record 4 in column 5 lies inside. Rows are compared by record
            // number, not by their place on the screen, so scrolling does not move the block.
            if (R >= std::min(FSelection.SelectRowIdx, FSelection.SelectRowIdx2) &&
                R <= std::max(FSelection.SelectRowIdx, FSelection.SelectRowIdx2) &&
                ColumnIdx >= std::min(FSelection.SelectColIdx, FSelection.SelectColIdx2) &&
                ColumnIdx <= std::max(FSelection.SelectColIdx, FSelection.SelectColIdx2)) {
                CellInfo.brush_color = FColorLineS;
                if (Column)
                    FontColor = Column->HighLightColor();
                CellBitInfos.Include(Selected);
                DrawState.Include(cds_BlockSelected);
            }
        }
        // SpecialDraw makes the caller fill the cell with a fade instead of one flat colour.
        if (Active) {
            CellBitInfos.Include(SpecialDraw);
            DPercent = 70;
            const bool RO = CellBitInfos.Contains(ReadOnly);
            // While editing, the edit colour goes on first and the read-only colour over it, so
            // the cells that cannot be changed show up in the row.
            if (DS && DS->State() == dsEdit) {
                if (FColorLineE != cNoCellColour) {
                    CellInfo.brush_color = FColorLineE;
                    FontColor = clBlack;
                }
                if (RO && FColorLineRO != cNoCellColour) {
                    CellInfo.brush_color = FColorLineRO;
                    FontColor = clBlack;
                }
            } else if (RO && FColorLineSRO != cNoCellColour) {
                CellInfo.brush_color = FColorLineSRO;
                if (Column)
                    FontColor = Column->HighLightColor();
            }
            // Inserting or having changed the record gives read-only cells the same colour as
            // editing does, replacing the one set just above.
            if (DS && (DS->State() == dsInsert || DS->Modified()) && RO && FColorLineRO != cNoCellColour) {
                CellInfo.brush_color = FColorLineRO;
                FontColor = clBlack;
            }
        }
    }
    // Placed after the selection layers so that record number cells stay grey in a selected row
    // too.
    if (Column && Column->ColumnDataType() == cdtRecNo)
        CellInfo.brush_color = TColor(0xD1D6D8);
    if (Column) {
        // The column gets its say once the flags in DrawState are complete, and can override the
        // brush and both line colours.
        TColor H = CellInfo.horz_color, V = CellInfo.vert_color;
        Column->DoGetBrushColor(CellInfo.brush_color, H, V, cf2, DrawState);
        CellInfo.horz_color = H;
        CellInfo.vert_color = V;
    }
    // Has to be last: it can replace the brush colour found so far and remember the result for the
    // row below.
    if (!SkipMerging)
        CalcMerging(DrawPos, Column, ColumnIdx, CellBitInfos, CellInfo, FontColor, NewCellState);
}

// =============================================================================================
// Merging

bool TCustomCoolDBGridImp::CanMerge(TCoolColumn *Column)
{
    // With cgoMergeRespectSort set, an unsorted column does not merge.
    if (!Column || !Column->RowMerge() || !Column->Field())
        return false;
    return !FOptions2.Contains(cgoMergeRespectSort) || Column->SortType() != csrtNo;
}

QString TCustomCoolDBGridImp::MergeKey(TCoolColumn *Column)
{
    // Reads the data link's active record, so the caller must place that record first. Data keys
    // contain at least one separator, which is why the key for other rows cannot match them.
    if (GetRowType(FDataLink->ActiveRecord()) != rtDataRow)
        return QString(cMergeNoDataKey);
    QString Key;
    for (int i = 0; i < ColCount(); ++i) {
        TCoolColumn *C = Col(i);
        // The key also takes in the mergeable columns of lower MergePriority, so a cell merges
        // only inside their groups. With a city at priority 0 and a street at 1, equal streets in
        // Rome and Oslo stay apart. Columns of equal priority do not affect each other.
        if (C != Column && !(C->MergePriority() < Column->MergePriority() && CanMerge(C)))
            continue;
        if (TZpField *F = C->Field())
            Key += F->DisplayText();
        // Added even for a column without a field, so the parts keep their places in the key.
        Key += cMergeKeySep;
    }
    return Key;
}

bool TCustomCoolDBGridImp::EqualsKey(const QString &Key, TCoolColumn *Column)
{
    return Key == MergeKey(Column);
}

void TCustomCoolDBGridImp::CalcMerging(const TPoint &DrawPos, TCoolColumn *Column, int ColumnIdx,
    TCellBitInfos &CellBitInfos, TCellInfoStruct &CellInfo, TColor &FontColor, TCellState &NewCellState)
{
    // Compares this cell with the row above, then with the rows below, by moving the data link's
    // active record over them. The flags tell the caller whether to leave out the text (Grouped)
    // and the bottom line (MergedNextIsSame).
    if (!CanMerge(Column))
        return;
    const int Cur = FRowDrawInfo.CurRow;
    const int Saved = FDataLink->ActiveRecord();
    bool IsAnySel = false;
    TColor MBrushColor = cNoCellColour;
    // The second function puts the active record back even if reading a neighbour throws;
    // otherwise the remaining cells would show the values of another row.
    TryFinally(
        [&] {
            const QString CurKey = MergeKey(Column);
            if (Cur > 0) {
                FDataLink->SetActiveRecordValue(Cur - 1);
                const QString PrevKey = MergeKey(Column);
                FDataLink->SetActiveRecordValue(Saved);
                // The cell joins the row above only if at least half of that row is visible;
                // otherwise it shows its text again. With the visible top at 20 and a row height
                // of 18, a cell at y = 30 gives 21 and joins, while one at y = 28 gives 19 and
                // does not.
                if (DrawPos.Y - GetRowHeight(Cur - 1) / 2.0 >= FVisibleRect.Top && PrevKey == CurKey) {
                    NewCellState.Flags = TCellStateFlags{GroupFlg};
                    // The colour that the cell above ended with, which is how a group's colour
                    // travels down row by row.
                    if (size_t(Cur - 1) < FCellState.size() && size_t(ColumnIdx) < FCellState[size_t(Cur - 1)].size())
                        MBrushColor = FCellState[size_t(Cur - 1)][size_t(ColumnIdx)].brush_color;
                    // The upper cells have already settled the group's colour, so the search below
                    // need not run through the whole group again.
                    IsAnySel = true;
                    CellBitInfos.Include(Grouped);
                }
            }
            // Both limits count: rows beyond the visible count are not painted, and those beyond
            // the buffer have no record to activate.
            const int Last = std::min(FRowCount, FDataLink->BufferCount()) - 1;
            if (Cur < Last) {
                if (IsActiveRow()) {
                    CellBitInfos.Include(MergedCurrentIsActive);
                    IsAnySel = true;
                }
                bool NextSame = false;
                // A cell that is active or continues a group needs to know only about the next
                // row, for its bottom line.
                if (IsAnySel) {
                    FDataLink->SetActiveRecordValue(Cur + 1);
                    NextSame = MergeKey(Column) == CurKey;
                } else {
                    // The first cell of a group looks ahead so that the whole group can show a
                    // selection further down. With rows 2 to 5 equal and row 4 active, row 2 finds
                    // its equal neighbour at 3 and the active row at 4, and stops at 6.
                    for (int r = Cur + 1; r <= Last; ++r) {
                        FDataLink->SetActiveRecordValue(r);
                        if (MergeKey(Column) != CurKey)
                            break;
                        if (r == Cur + 1)
                            NextSame = true;
                        // Depends on record r being the active one at this moment. Once the active
                        // row has been found, bookmarks no longer matter.
                        if (!IsAnySel && RowIsBookmarked())
                            CellBitInfos.Include(MergedAnySelected);
                        if (r == FRowDrawInfo.ActRow) {
                            CellBitInfos.Include(MergedAnyActive);
                            IsAnySel = true;
                        }
                    }
                }
                if (NextSame)
                    CellBitInfos.Include(MergedNextIsSame);
            }
        },
        [&] { FDataLink->SetActiveRecordValue(Saved); });
    // The active row wins over a bookmarked one, and both win over the colour handed down from
    // above.
    if (CellBitInfos.Contains(MergedCurrentIsActive) || CellBitInfos.Contains(MergedAnyActive))
        SetColorFS(Column, CellInfo, FontColor);
    else if (CellBitInfos.Contains(MergedAnySelected))
        SetColorMS(Column, CellInfo, FontColor);
    else if (MBrushColor != cNoCellColour)
        CellInfo.brush_color = MBrushColor;
    // Stored before the caller darkens read-only cells, so the darkening does not add up from row
    // to row in a merged group.
    NewCellState.brush_color = CellInfo.brush_color;
    // Without a bottom line the cell's fill reaches the next row, and the group looks like one
    // cell.
    if (CellBitInfos.Contains(MergedNextIsSame))
        CellInfo.LineSize_bottom = 0;
}

// =============================================================================================
// One cell

void TCustomCoolDBGridImp::DrawDataRowOneColumn(TCanvas *BCanvas, TPoint &Pos, const TRect &CellRect_, int ColumnIdx,
    TCoolColumn *Column, bool, bool RowBookmark, bool &RowSel, TZpImageList *Il, TBandType)
{
    // Paints one cell from its background up to the focus frame and moves Pos.X on by one column
    // width, whether painting succeeds or not. The steps are ordered by what lies on top.
    TRect CellRect = CellRect_;
    TCellInfoStruct CellInfo;
    TCellPaint P{};
    P.Canvas = BCanvas;
    P.ColumnIdx = ColumnIdx;
    P.Column = Column;
    P.Il = Il;
    P.DrawPos = Pos;
    // Borrows the text buffer of the previous cell, emptied, so that most cells need no new
    // memory; it goes back into FCellText at the end.
    P.Text = std::move(FCellText);
    P.Text.truncate(0);
    const int RowTop = Pos.Y;
    const int H = CellRect.Height();
    const int StartX = Pos.X;
    // Tells the handler below whether Pos.X has already moved, so that a failure in OnDrawDataCell
    // does not add the width twice.
    bool Advanced = false;
    // A failure in one cell marks that cell and painting goes on with the next.
    try {
        if (!Column) {
            BCanvas->Font()->SetColor(clRed);
            throw ECustomCoolDBGridImp(QStringLiteral("CellDraw NoColumn"));
        }
        TCellState NewState;
        GetCellInfo(false, Pos, false, false, Column, ColumnIdx, RowBookmark, RowSel, P.DrawState, P.CellBitInfos,
            P.DPercent, P.FontColor, CellInfo, P.cf2, NewState);
        // Stored for the row below, whose CalcMerging reads it.
        if (size_t(FRowDrawInfo.CurRow) < FCellState.size() &&
            size_t(ColumnIdx) < FCellState[size_t(FRowDrawInfo.CurRow)].size())
            FCellState[size_t(FRowDrawInfo.CurRow)][size_t(ColumnIdx)] = NewState;
        // Refers to the stored state, or to the local one when FCellState has no place for this
        // cell, so the overflow flags can be added later without another check.
        TCellState &State = size_t(FRowDrawInfo.CurRow) < FCellState.size() &&
                                    size_t(ColumnIdx) < FCellState[size_t(FRowDrawInfo.CurRow)].size()
                                ? FCellState[size_t(FRowDrawInfo.CurRow)][size_t(ColumnIdx)]
                                : NewState;
        const bool RO = P.CellBitInfos.Contains(ReadOnly);
        if (RO)
            CellInfo.brush_color = DarkerColor(CellInfo.brush_color, P.DPercent);
        if (ColumnIdx == FBandData.FirstVisCol)
            DrawFirstCol(BCanvas, CellRect, CellInfo);
        // Keeps the fill, the text and the marks off the strips where the lines go. A merged cell
        // has a bottom size of 0 and fills its full height.
        CellRect.Right -= CellInfo.LineSize_right;
        CellRect.Bottom -= CellInfo.LineSize_bottom;
        // Only cells that can be edited carry the two corner marks.
        const bool Marked = !RO && Il;
        if (Marked && FPaintMarksIl != Il) {
            // Only what the marks' pixels cover: the fill around them stays as it was. Found once
            // a paint: the list's pictures stay while it paints.
            FPaintMarksInk[0] = ImageInk(Il, 595);
            FPaintMarksInk[1] = ImageInk(Il, 596);
            // Remembered only for the list of the current paint. With another list this stays
            // null, and the marks are looked up again for the next cell.
            FPaintMarksIl = Il == FPaintIl ? Il : nullptr;
        }
        // A column with a data link gets no background here; its link draws into the cell further
        // down.
        if (!Column->DataLink()) {
            BCanvas->Brush()->SetStyle(bsSolid);
            // PlainFill stays false for a fade, as the text painter could not restore it from a
            // single colour.
            if (P.CellBitInfos.Contains(SpecialDraw))
                PaintBoxFadeOneColor(BCanvas, CellRect, CellInfo.brush_color, 0, fdHorizontal, 10);
            else {
                BCanvas->Brush()->SetColor(CellInfo.brush_color);
                // A plain colour (no system colour, no "none") fills opaquely and evenly.
                P.PlainFill = (unsigned(CellInfo.brush_color) & 0xFF000000u) == 0 && !BCanvas->Brush()->Bitmap();
                // A text cell without marks leaves its fill to its text, which writes both at once
                // where it puts back its kept pixels; whatever else draws first makes the fill.
                // Marks whose pictures are clear change no pixel, before the fill or after it.
                const TColumnDataType T = Column->ColumnDataType();
                // The conditions make sure that the text painter is what follows the fill. If the
                // text turns out to be empty, the FlushFill after the painters makes the fill.
                if (P.PlainFill && (!Marked || (FPaintMarksInk[0].IsEmpty() && FPaintMarksInk[1].IsEmpty())) &&
                    (T == cdtStandart || T == cdtLink) &&
                    !P.CellBitInfos.Contains(Grouped) && FDefaultDrawing && Column->DefaultDrawing() &&
                    !Column->OnGetFontColor)
                    CellTextCache::SetPendingFill(BCanvas, CellRect, CellInfo.brush_color);
                else
                    BCanvas->FillRect(CellRect);
            }
        }
        if (Marked) {
            Il->DrawBetter(BCanvas, CellRect.Left, CellRect.Top, 595, true, false, false);
            Il->DrawBetter(BCanvas, CellRect.Right - Il->Width(), CellRect.Bottom - Il->Height(), 596, true, false, false);
            // Moves the inked areas from image to canvas coordinates, so the text painter knows
            // which pixels of the cell are no longer plain fill.
            TRect M0 = FPaintMarksInk[0], M1 = FPaintMarksInk[1];
            M0.Offset(CellRect.Left, CellRect.Top);
            M1.Offset(CellRect.Right - Il->Width(), CellRect.Bottom - Il->Height());
            P.Marks[0] = M0;
            P.Marks[1] = M1;
            P.MarkCount = 2;
        }
        // The declared type decides whether a string is fetched and whether lines are drawn, while
        // the painter is chosen below by the type for this row.
        const TColumnDataType DeclaredType = Column->ColumnDataType();
        TZpField *F = nullptr;
        if (!CellHasNoText(DeclaredType) && !Column->FieldName().isEmpty()) {
            F = Column->Field();
            if (F && F->DataSet()) {
                // The string is written straight into the borrowed buffer; a failed conversion is
                // shown in red.
                if (!Column->GetFieldAsStringInPlace(F, P.Text))
                    P.FontColor = clRed;
                // Only the catalog's look-up tells a null value from an empty one.
                if (DeclaredType == cdtCatalog)
                    P.fldNull = F->IsNull();
            } else {
                P.Text = QStringLiteral("(FLD ERROR)");
                P.FontColor = clRed;
            }
        }
        // A cell that continues a group keeps only its background, marks and lines; its value
        // stands in the group's first cell.
        if (!P.CellBitInfos.Contains(Grouped)) {
            P.TextRect = CellRect;
            P.TextRect.Left += 2;
            P.TextRect.Right -= 2;
            // The core font is set once for all rows; a cell changes only its style.
            const bool Bold =
                FRowDrawInfo.Kind == rtTitleRow ? Column->ImportantTitleRow() : Column->ImportantData();
            // Set for each cell, also back to normal, since the style left by the previous cell
            // would otherwise carry over.
            BCanvas->Font()->SetStyle(Bold ? TFontStyles{fsBold} : TFontStyles{});
            CellInfo.ed_flg = TEditorFlags{efDefaultDraw};
            P.CellRect = CellRect;
            P.OrigTextCellRect = P.TextRect;
            if (TCoolDataLinkBase *L = Column->DataLink())
                L->Draw(BCanvas, CellRect, P.TextRect, CellInfo, P.DrawState);
            else if (FDefaultDrawing && Column->DefaultDrawing() && CellInfo.ed_flg.Contains(efDefaultDraw)) {
                switch (Column->GetColumnDataTypeForThisRow()) {
                case cdtStandart:
                case cdtCatalog:
                case cdtLink: DrawDataRowOneColumnDataText(P); break;
                case cdtHtml: DrawDataRowOneColumnDataHTML(P); break;
                case cdtImgIndex: DrawDataRowOneColumnDataImgIdx(P); break;
                case cdtCatalogImg: DrawDataRowOneColumnDataCatImg(P); break;
                case cdtRecNo: DrawDataRowOneColumnDataRecNo(P); break;
                case cdtCheckBox: DrawDataRowOneColumnDataChkBox(P); break;
                case cdtCheckBoxImg: DrawDataRowOneColumnDataChkBoxImg(P); break;
                case cdtColor: DrawDataRowOneColumnDataColor(P); break;
                case cdtJpegImage:
                case cdtBMPImage:
                case cdtPNGImage:
                case cdtEMFImage: DrawDataRowOneColumnDataImage(P, Column->GetColumnDataTypeForThisRow()); break;
                default: break;
                }
                // Adds the overflow flags to those that merging has stored.
                State.Flags = State.Flags | P.FlagsOut;
            }
            // The hint picture goes over the cell, so a fill still waiting has to be made before
            // it.
            CellTextCache::FlushFill();
            TZpField *HF = Column->HintField();
            if (Il && ((HF && !HF->IsNull() && !HF->AsString().isEmpty()) || P.IsHint))
                Il->DrawBetter(BCanvas, CellRect.Right - Il->Width(), CellRect.Top, 491, true, false, false);
        }
        // The lines and the handler draw directly on the canvas, so no fill may be waiting from
        // here on.
        CellTextCache::FlushFill();
        // Record number cells have a raised edge of their own instead of lines.
        if (DeclaredType != cdtRecNo && CellInfo.LineSize_bottom > 0)
            CellLine(BCanvas, CellInfo.horz_color, CellRect.Left, RowTop + H - 1, CellRect.Right + 1, RowTop + H - 1);
        Pos.X = StartX + Column->Width();
        Advanced = true;
        if (DeclaredType != cdtRecNo && CellInfo.LineSize_right > 0) {
            // The last column of the left band ends with a double line in the band colour, the
            // counterpart of the one DrawDataRow draws before the right band. The second line
            // takes a pixel from the rectangle that the handler gets.
            const bool LastLeft = ColumnIdx == FBandData.LLastVisBand;
            CellLine(BCanvas, LastLeft ? FBandLineColor : CellInfo.vert_color, Pos.X - 1, RowTop, Pos.X - 1, RowTop + H + 1);
            if (LastLeft) {
                CellLine(BCanvas, FBandLineColor, Pos.X - 2, RowTop, Pos.X - 2, RowTop + H + 1);
                CellRect.Right -= 1;
            }
        }
        // The column's handler replaces the grid's rather than adding to it, and the sender is
        // whichever of the two owns the handler. It runs for merged cells too.
        const TCoolDBDrawEvent &Ev = Column->OnDrawDataCell ? Column->OnDrawDataCell : OnDrawDataCell;
        if (Ev) {
            // With default drawing off, the handler finds the cell's colours already set in the
            // brush and font.
            if (!FDefaultDrawing || !Column->DefaultDrawing()) {
                BCanvas->Brush()->SetColor(CellInfo.brush_color);
                BCanvas->Font()->SetColor(P.FontColor);
            }
            Ev(Column->OnDrawDataCell ? static_cast<TObject *>(Column) : this, BCanvas, CellRect, P.TextRect,
                Column->Field(), ColumnIdx, P.CellBitInfos.Contains(Selected));
        }
    } catch (const std::exception &) {
        // A fill still waiting must be made now, or it could later cover the error text.
        CellTextCache::FlushFill();
        BCanvas->Brush()->SetStyle(bsSolid);
        BCanvas->Brush()->SetColor(clWhite);
        BCanvas->FillRect(CellRect);
        BCanvas->Font()->SetColor(clRed);
        BCanvas->Brush()->SetStyle(bsClear);
        TRect R = CellRect;
        DrawText(BCanvas, QStringLiteral("(CellDraw EXCEPT)"), -1, R, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
        BCanvas->Brush()->SetStyle(bsSolid);
        // Keeps the following columns in place when the failure came before the position moved.
        if (!Advanced)
            Pos.X = StartX + (Column ? Column->Width() : CellRect.Width());
    }
    // The focus is asked last: it walks up to the form, the column and row tests do not.
    if (FDefaultDrawing && ColumnIdx == FSelectedColumn && IsActiveRow() && HasFocus()) {
        const TBrushStyle Old = BCanvas->Brush()->Style();
        BCanvas->Brush()->SetStyle(bsClear);
        BCanvas->Pen()->SetColor(TColor(0x80FF80));
        BCanvas->Rectangle(CellRect);
        BCanvas->Brush()->SetStyle(Old);
    }
    // A cell's long text does not keep its memory for all the others.
    if (P.Text.capacity() <= 256)
        FCellText = std::move(P.Text);
}

// =============================================================================================
// Type painters

void TCustomCoolDBGridImp::DrawDataRowOneColumnDataText(TCellPaint &P)
{
    // Turns a catalog value into its display text and picture, draws the text wrapped or on one
    // line, and reports through FlagsOut if it did not fit.
    TCoolColumn *C = P.Column;
    if (C->ColumnDataType() == cdtCatalog && C->Catalog()) {
        // A value the catalog does not know shows its undefined item, or a dash if there is none.
        TCatalogItem *Item = C->Catalog()->LocateItemByDBValue(P.Text, P.fldNull);
        if (!Item)
            Item = C->Catalog()->UndefItem();
        P.Text = Item ? Item->DisplayText() : QStringLiteral("-");
        if (Item && Item->ImageIndex() != -1 && P.Il) {
            // A picture without text follows the column's alignment; beside a text it stands at
            // the left and the text moves over. With a picture 16 wide, a text starting at 102
            // moves to 120.
            const int x = P.Text.isEmpty() ? CellImageX(P.TextRect, P.Il->Width(), C->Align(), 2) : P.TextRect.Left;
            P.Il->DrawBetter(P.Canvas, x, P.TextRect.Top, Item->ImageIndex(), true, false, false);
            P.TextRect.Left += P.Il->Width() + 2;
            P.PlainFill = false;
        }
    }
    P.Canvas->Font()->SetColor(P.FontColor == cNoCellColour ? clBlack : P.FontColor);
    // Noted before the test for empty text, so an empty cell is recorded as well, and after the
    // catalog has replaced the raw value.
    NotePaintedText(P);
    if (P.Text.isEmpty())
        return;
    // A link is underlined only while FHiLiCell points to this very cell.
    const bool Link = C->ColumnDataType() == cdtLink && FHiLiCell.X == P.ColumnIdx && FHiLiCell.Y == FRowDrawInfo.CurRow;
    if (Link)
        P.Canvas->Font()->SetStyle(P.Canvas->Font()->Style() | TFontStyles{fsUnderline});
    if (C->OnGetFontColor)
        C->OnGetFontColor(C, P.FontColor, P.DrawState);
    P.Canvas->Brush()->SetStyle(bsClear);
    // Taken after the room for the picture is gone, because the drawing call changes TextRect and
    // the overflow test below compares the two.
    P.OrigTextCellRect = P.TextRect;
    LeaveAccentRoom(P);
    // Without automatic row heights the text wraps once the row is clearly taller than one line:
    // with an XHeight of 18, a row of 28 wraps and one of 27 does not.
    const bool Wrap = FOptions.Contains(cgoAutoRowResizing) || FRowDrawInfo.Height > 1.5 * C->XHeight();
    if (Wrap) {
        // This branch does not hand the plain fill to the text, so the background must be there
        // before the text is drawn.
        CellTextCache::FlushFill();
        // Wrapped lines end at the cell's edge: a line the row has no room for is cut, not
        // painted over the row below.
        const int Saved = P.Canvas->SaveDC();
        P.Canvas->IntersectClipRect(P.CellRect);
        TryFinally([&] { _drwtxt(this, P.Canvas, P.FontColor, P.TextRect, P.Text, C->Align(), true, false, false, Wrap, P.Il); },
            [&] { P.Canvas->RestoreDC(Saved); });
    } else {
        if (P.PlainFill)
            CellTextCache::SetPlainFill(P.Canvas, P.CellRect, P.Marks, P.MarkCount);
        _drwtxt(this, P.Canvas, P.FontColor, P.TextRect, P.Text, C->Align(), true, false, false, Wrap, P.Il);
    }
    P.Canvas->Brush()->SetStyle(bsSolid);
    const TRect &O = P.OrigTextCellRect;
    // At most one flag is set, with the bottom tested first. A right edge left of the left edge
    // also counts as too wide, and one pixel beyond the left edge is tolerated.
    if (P.TextRect.Bottom > O.Bottom)
        P.FlagsOut.Include(OBottomFlg);
    else if (P.TextRect.Right > O.Right || P.TextRect.Right < P.TextRect.Left)
        P.FlagsOut.Include(ORightFlg);
    else if (P.TextRect.Left < O.Left - 1)
        P.FlagsOut.Include(OLeftFlg);
    // The + 2 undoes the inset of the text rectangle, so the overflow picture ends at the cell's
    // right edge.
    if (!P.FlagsOut.Empty() && P.Il)
        P.Il->DrawBetter(P.Canvas, O.Right - P.Il->Width() + 2, O.Bottom - P.Il->Height(), 490, true, false, false);
}

void TCustomCoolDBGridImp::LeaveAccentRoom(TCellPaint &P)
{
    // A pixel more for the rounding of the rich text's baseline, which at some resolutions sits
    // a pixel above where the canvas's own font puts it.
    int LineHeight = 0;
    const int Room = CellAccentRoom(P.Canvas, LineHeight);
    // The room is limited to the height the line leaves free. A rectangle 17 high with a line of
    // 15 allows 2, even if Room + 1 is 3.
    CellTextCache::SetTopRoom(std::min(Room + 1, P.TextRect.Height() - LineHeight));
}

void TCustomCoolDBGridImp::DrawDataRowOneColumnDataHTML(TCellPaint &P)
{
    // Follows the course of the text painter, but without catalog, link or wrapping, and the font
    // colour handler runs for an empty text as well.
    TCoolColumn *C = P.Column;
    if (C->OnGetFontColor)
        C->OnGetFontColor(C, P.FontColor, P.DrawState);
    NotePaintedText(P);
    if (P.Text.isEmpty())
        return;
    P.OrigTextCellRect = P.TextRect;
    LeaveAccentRoom(P);
    P.Canvas->Brush()->SetStyle(bsClear);
    _drwhtml(this, P.Canvas, P.FontColor, P.TextRect, P.Text, C->Align(), false, true, P.Il);
    P.Canvas->Brush()->SetStyle(bsSolid);
    const TRect &O = P.OrigTextCellRect;
    // Same order of tests as for plain text: one flag at most, the bottom before the sides.
    if (P.TextRect.Bottom > O.Bottom)
        P.FlagsOut.Include(OBottomFlg);
    else if (P.TextRect.Right > O.Right)
        P.FlagsOut.Include(ORightFlg);
    else if (P.TextRect.Left < O.Left - 1)
        P.FlagsOut.Include(OLeftFlg);
    if (!P.FlagsOut.Empty() && P.Il)
        P.Il->DrawBetter(P.Canvas, O.Right - P.Il->Width() + 2, O.Bottom - P.Il->Height(), 490, true, false, false);
}

void TCustomCoolDBGridImp::DrawDataRowOneColumnDataImgIdx(TCellPaint &P)
{
    TZpField *F = P.Column->Field();
    if (!F || !F->DataSet() || !P.Il || F->IsNull())
        return;
    // The field's number is the image index itself; -1 stands for no image.
    const int Idx = F->AsInteger();
    if (Idx == -1)
        return;
    P.Il->DrawBetter(P.Canvas, CellImageX(P.TextRect, P.Il->Width(), P.Column->Align(), 2), P.TextRect.Top, Idx, true,
        false, false);
}

void TCustomCoolDBGridImp::DrawDataRowOneColumnDataCatImg(TCellPaint &P)
{
    TCoolColumn *C = P.Column;
    if (!C->Catalog() || !P.Il)
        return;
    TZpField *F = C->Field();
    // A column without a field is looked up as a null value and so can still show the catalog's
    // item for that.
    const bool Null = !F || F->IsNull();
    TCatalogItem *Item = C->Catalog()->LocateItemByDBValue(F ? F->AsString() : QString(), Null);
    if (!Item)
        Item = C->Catalog()->UndefItem();
    if (!Item)
        return;
    if (Item->ImageIndex() != -1)
        P.Il->DrawBetter(P.Canvas, CellImageX(P.TextRect, P.Il->Width(), C->Align(), 2), P.TextRect.Top, Item->ImageIndex(),
            true, false, false);
    // The item's text is not painted here; the flag makes the caller add the hint picture in the
    // top right corner.
    if (!Item->DisplayText().isEmpty())
        P.IsHint = true;
}

void TCustomCoolDBGridImp::DrawDataRowOneColumnDataRecNo(TCellPaint &P)
{
    // Uses the full column width and row height instead of the cell rectangle, so the edge also
    // covers the strips kept for lines, which are not drawn for this type.
    TRect R(P.DrawPos.X, P.DrawPos.Y, P.DrawPos.X + P.Column->Width(), P.DrawPos.Y + FRowDrawInfo.Height);
    DrawEdge(P.Canvas, R, BDR_RAISEDINNER, BF_RECT);
    TZpDataSet *DS = FDataLink->DataSet();
    if (!DS)
        return;
    P.Canvas->Font()->SetColor(clBlack);
    P.Canvas->Font()->SetStyle(IsActiveRow() ? TFontStyles{fsBold} : TFontStyles{});
    P.Canvas->Brush()->SetStyle(bsClear);
    const TAlignFlags A = P.Column->Align();
    TRect TR = P.TextRect;
    DrawText(P.Canvas, QString::number(DS->RecNo()), -1, TR,
        DT_VCENTER | DT_SINGLELINE | (A == afRight ? DT_RIGHT : A == afCenter ? DT_CENTER : DT_LEFT));
    P.Canvas->Brush()->SetStyle(bsSolid);
}

int TCustomCoolDBGridImp::CheckBoxImage(TCoolColumn *C, bool WithCatalog)
{
    // Tries the catalog's picture first, if wanted, then the checked value and then the unchecked
    // one. If both values are the same string, checked wins.
    TZpField *F = C->Field();
    if (F && F->DataSet()) {
        const QString T = F->AsString();
        if (WithCatalog && C->Catalog())
            if (TCatalogItem *Item = C->Catalog()->LocateItemByDBValue(T, F->IsNull()); Item && Item->ImageIndex() != -1)
                return Item->ImageIndex();
        if (T == C->Check_ValueChecked())
            return 466;
        if (T == C->Check_ValueUnChecked())
            return 465;
    }
    // Reached for a missing field or a value that matches neither string; the column decides how
    // such a cell looks.
    return C->Check_ErrorValueType() == cct_checked ? 466 : C->Check_ErrorValueType() == cct_grayed ? 469 : 465;
}

void TCustomCoolDBGridImp::DrawDataRowOneColumnDataChkBox(TCellPaint &P)
{
    // Passes the read-only flag on to the image list, which the variant with catalog pictures
    // below does not do.
    if (P.Il)
        P.Il->DrawBetter(P.Canvas, CellImageX(P.TextRect, P.Il->Width(), P.Column->Align(), 0), P.TextRect.Top,
            CheckBoxImage(P.Column, false), true, false, P.CellBitInfos.Contains(ReadOnly));
}

void TCustomCoolDBGridImp::DrawDataRowOneColumnDataChkBoxImg(TCellPaint &P)
{
    if (P.Il)
        P.Il->DrawBetter(P.Canvas, CellImageX(P.TextRect, P.Il->Width(), P.Column->Align(), 0), P.TextRect.Top,
            CheckBoxImage(P.Column, true), true, false, false);
}

void TCustomCoolDBGridImp::DrawDataRowOneColumnDataColor(TCellPaint &P)
{
    TZpField *F = P.Column->Field();
    if (!F || F->IsNull())
        return;
    try {
        const int V = F->AsInteger();
        P.Canvas->Brush()->SetColor(TColor(V));
        // Covers the cell up to its lines, including the corner marks drawn before.
        P.Canvas->FillRect(P.CellRect);
    } catch (const std::exception &) {
        // A value that is not a colour keeps the cell's background.
    }
}

void TCustomCoolDBGridImp::DrawDataRowOneColumnDataImage(TCellPaint &P, TColumnDataType Kind)
{
    TZpField *F = P.Column->Field();
    // Only blob fields can hold a picture; for other fields the cell keeps its background.
    if (!F || !dynamic_cast<TZpBlobField *>(F) || F->IsNull() || !F->DataSet())
        return;
    std::unique_ptr<TGraphic> G;
    // The reader follows the column type, not the data, so a blob in another format ends in the
    // catch below.
    switch (Kind) {
    case cdtJpegImage: G = std::make_unique<TJPEGImage>(); break;
    case cdtBMPImage: G = std::make_unique<TBitmap>(); break;
    case cdtPNGImage: G = std::make_unique<TPngImage>(); break;
    default: return; // no metafile reader: metafile cells draw nothing
    }
    // The stream belongs to this method and is released on each way out.
    std::unique_ptr<TStream> S(F->DataSet()->CreateBlobStream(F, bmRead));
    if (!S || S->Size() == 0)
        return;
    // Unreadable picture data leaves the cell without a picture. Other failures pass on to
    // DrawDataRowOneColumn, which marks the cell.
    try {
        G->LoadFromStream(*S);
    } catch (const EInvalidGraphic &) {
        return;
    }
    TRect TextCellRect = P.CellRect;
    DrawDataRowOneColumnDataGraphic(P.Canvas, P.Column, G.get(), TextCellRect, P.CellRect);
}

void TCustomCoolDBGridImp::DrawDataRowOneColumnDataGraphic(TCanvas *Canvas, TCoolColumn *Column, TGraphic *Graphic,
    TRect &TextCellRect, TRect &)
{
    if (!Graphic || Graphic->Empty())
        return;
    // One pixel more than the cell rectangle's width, for the scaling as well as the alignment.
    const int w = TextCellRect.Width() + 1;
    if (Graphic->Width() > w) {
        // Scales by width and keeps the proportions: a picture of 400 x 300 in a width of 101
        // becomes 101 x 76.
        const int h = int(std::lround(Graphic->Height() / (double(Graphic->Width()) / w)));
        Canvas->StretchDraw(TRect(TextCellRect.Left, TextCellRect.Top, TextCellRect.Left + w, TextCellRect.Top + h), Graphic);
        return;
    }
    // A narrower picture keeps its size. With w = 101 and a picture 41 wide, it moves by 60 for
    // right alignment and by 30 when centred.
    int x = TextCellRect.Left;
    if (Column->Align() == afRight)
        x += w - Graphic->Width();
    else if (Column->Align() == afCenter)
        x += (w - Graphic->Width()) / 2;
    Canvas->Draw(x, TextCellRect.Top, Graphic);
}
