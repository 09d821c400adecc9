// The grid's geometry, scrolling and data link: the data area, the buffer window that follows
// it, the row heights, the two scroll bars and what their codes do, the hit tests, and the
// notices of the data link (activation, data change, scroll).
#include "package/grid/CustomCoolDBGridImp.h"

#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/Utils.h"
#include "package/visual/ZpCore.h"
#include "platform/Messages.h"
#include "platform/ScrollBars.h"

#include <algorithm>

// =============================================================================================
// Data area and rows that fit

void TCustomCoolDBGridImp::RecalculateFVisibleRect()
{
    // With no columns object yet, the title is taken as one row high. The height is settled first
    // because the top edge below is moved down by it.
    FTitleHeight = FColumns ? TitleRows(0, ColCount() - 1, true) * FTitleRowHeight : FTitleRowHeight;
    // A grid with neither a window nor a width starts from an empty rectangle. The margins are
    // still taken off it, so its height can come out negative; VisibleRowCountMax copes by not
    // going below 1.
    FVisibleRect = HandleAllocated() || Width() > 0 ? ClientRect() : TRect(0, 0, 0, 0);
    if (FOptions.Contains(cgoIndicators))
        FVisibleRect.Left += FIndicatorWidth;
    // The data begins under the titles and, while it is open, the filter row. With a title of 40
    // and a filter of 22 the top edge moves down by 62.
    FVisibleRect.Top += FTitleHeight + (FFilterVisible ? FFilterHeight : 0);
    FVisibleRect.Right -= FScrollBarSize;
    FVisibleRect.Bottom -= FScrollBarSize + FBottomSpace + (FOptions2.Contains(cgoShowFooter) ? FFooterHeight : 0);
    // Both calls read the rectangle just set: the buffer count depends on its height, the band
    // positions on its left and right edges. They have to stay last.
    UpdateBufferCount();
    UpdateBandData();
}

// Estimates how many rows the area could hold, rounding up so that a partly visible row counts.
// The bottom space and the open filter row are added back, so opening the filter does not change
// the result. A space of 100 and a row of 18 give (100 + 17) / 18 = 6.
int TCustomCoolDBGridImp::VisibleRowCountMax()
{
    // The largest of the three is the divisor, so it cannot be zero even when the minimum row
    // height is unset.
    const int h = std::max({FMinRowHeight, GetDPIpix(18), 1});
    const int Space = FVisibleRect.Bottom + FBottomSpace - FVisibleRect.Top + (FFilterVisible ? FFilterHeight : 0);
    return std::max(1, (Space + h - 1) / h);
}

// =============================================================================================
// Buffer window and row heights

void TCustomCoolDBGridImp::UpdateBufferCount()
{
    // Without an active link FRowCount and the buffer keep their last values.
    if (!FDataLink || !FDataLink->Active())
        return;
    int n = VisibleRowCountMax();
    n = std::min(n, GetRecordCount());
    // While a record is being inserted one more row is counted, provided there is room for it:
    // with space for 10 rows, 5 records give 6.
    if (DataSetInState(dsInsert) && n + 1 < VisibleRowCountMax())
        ++n;
    n = std::max(n, 0);
    FRowCount = n;
    // The link keeps at least one buffer, so for an empty dataset FRowCount is 0 while the wanted
    // buffer count is 1. Code that needs the number of rows must read FRowCount, not the buffer
    // count.
    const int Wanted = n == 0 ? 1 : n;
    // The buffer is touched only when its size really changes. A failure is reported as grid event
    // 16 instead of being thrown on, so the cell states and row heights below are still brought up
    // to date.
    if (FDataLink->BufferCount() != Wanted) {
        try {
            FDataLink->SetBufferCount(Wanted);
        } catch (const std::exception &) {
            SendGridEvent(16, QStringLiteral("BufferCount Except!"));
        }
    }
    // The cell states are sized from the link's buffer count and the heights from FRowCount, so
    // both must follow the changes above.
    UpdateVisCellState();
    UpdateRowHeights(false, false);
}

// Makes the state table one row longer than the buffer and as wide as the column list. Resizing
// keeps the states of cells that exist before and after.
void TCustomCoolDBGridImp::UpdateVisCellState()
{
    if (!FDataLink || !FDataLink->Active() || FDataLink->BufferCount() < 0)
        return;
    FCellState.resize(size_t(FDataLink->BufferCount()) + 1);
    for (auto &Row : FCellState)
        Row.resize(size_t(ColCount()));
}

// Gives the default height only to rows from FHeightCount on, so heights measured earlier survive
// a growing window. With FHeightCount 5 and FRowCount 8, rows 5 to 9 are filled and FHeightCount
// becomes 8. When the window shrinks the count drops too, and rows that return later start from
// the default again.
void TCustomCoolDBGridImp::UpdateRowHeights(bool reinit, bool clrman)
{
    // The check comes before any change, so a bad row count leaves the heights as they were. The
    // same 500 is the last index the loop below may write.
    if (FRowCount < 0 || FRowCount > 500)
        throw ECustomCoolDBGridImp(ClassName() + QStringLiteral(": RowCount limit error [") +
                                   QString::number(FRowCount) + QStringLiteral("]"));
    if (clrman)
        FCustomHeights.clear();
    // Counting from zero makes the loop overwrite the measured heights as well, not just those of
    // new rows.
    if (reinit)
        FHeightCount = 0;
    // Two entries past the last row are filled too, so a row that joins the window finds a usable
    // height.
    for (int i = FHeightCount; i <= FRowCount + 1 && i <= 500; ++i)
        FHeights->Rows[size_t(i)] = uint16_t(FDefaultRowHeight);
    FHeightCount = FRowCount;
}

// Adjusts the pixel offset so that the active row comes into view. It walks the buffered rows from
// the shifted top, notes the active row's edges and the total height, then picks a correction. The
// row heights must be current before it is called.
void TCustomCoolDBGridImp::RecalculateVerticalOffset()
{
    if (!FDataLink || !FDataLink->Active())
        return;
    const int Act = FDataLink->ActiveRecord();
    int y = FVisibleRect.Top - FVerticalOffset;
    int ActTop = y, ActBottom = y, Sum = 0;
    for (int j = 0; j < FRowCount; ++j) {
        const int h = GetRowHeight(j);
        if (j == Act) {
            ActTop = y;
            ActBottom = y + h;
        }
        y += h;
        Sum += h;
    }
    // The last buffered row is treated apart: it is lined up with the bottom edge of the area, so
    // that no empty strip stays beneath it.
    const bool Last = Act >= FRowCount - 1;
    // Rows that fill the area exactly fit as well: an offset left from a smaller area would
    // otherwise stay, and the rows would stand above a white strip.
    if (Sum <= FVisibleRect.Bottom - FVisibleRect.Top)
        FVerticalOffset = 0;
    else if (ActTop < FVisibleRect.Top) {
        // A row cut off at the top is pulled down by the hidden part: with the area starting at
        // 100 and the row at 80, the offset drops by 20. The last row is aligned by its bottom
        // edge instead, where the difference may be negative and so reduce the offset.
        if (!Last)
            FVerticalOffset -= FVisibleRect.Top - ActTop;
        else
            FVerticalOffset += ActBottom - FVisibleRect.Bottom;
    } else if (ActBottom > FVisibleRect.Bottom)
        FVerticalOffset += ActBottom - FVisibleRect.Bottom;
    else if (ActBottom < FVisibleRect.Bottom && Last)
        FVerticalOffset -= FVisibleRect.Bottom - ActBottom;
    // A negative offset would start the first row below the top of the area.
    FVerticalOffset = std::max(FVerticalOffset, 0);
}

// =============================================================================================
// Bands

void TCustomCoolDBGridImp::UpdateBandData()
{
    // Works out where the fixed left and right bands end and the scrolled middle begins. If the
    // bands leave no visible middle column, the first pass clears every band flag and the second
    // lays the columns out again. The second pass returns in any case, so the loop cannot go on.
    for (int Pass = 0; Pass < 2; ++Pass) {
        const int N = ColCount();
        // The right band is gathered from the last column leftwards until a column without the
        // flag. Column 0 is not taken into it. RFirstVisBand equal to the column count means there
        // is no right band.
        FBandData.RBandPosX = FVisibleRect.Right;
        FBandData.RFirstVisBand = N;
        for (int i = N - 1; i >= 1 && Col(i)->Band(); --i)
            if (Col(i)->Visible() && IsLeaf(i)) {
                FBandData.RBandPosX -= Col(i)->Width();
                FBandData.RFirstVisBand = i;
            }
        // The left band is gathered the same way from column 0. Hidden columns and parent columns
        // in the run are stepped over without adding width, and LLastVisBand stays -1 when there
        // is no left band.
        FBandData.DataPosX = FVisibleRect.Left;
        FBandData.LLastVisBand = -1;
        FBandData.FirstVisCol = -1;
        int i = 0;
        for (; i < N && Col(i)->Band(); ++i)
            if (Col(i)->Visible() && IsLeaf(i)) {
                FBandData.DataPosX += Col(i)->Width();
                FBandData.LLastVisBand = i;
                if (FBandData.FirstVisCol == -1)
                    FBandData.FirstVisCol = i;
            }
        // MaxPosX starts at the end of the left band and grows by the middle columns, giving their
        // right end before any scrolling.
        FBandData.MaxPosX = FBandData.DataPosX;
        bool Middle = false;
        for (int c = FBandData.LLastVisBand + 1; c < FBandData.RFirstVisBand; ++c) {
            TCoolColumn *C = Col(c);
            if (!C->Visible())
                continue;
            // A band must be an unbroken run from an edge of the grid. A visible flagged column
            // that ended up between the two bands loses its flag and scrolls with the rest.
            if (C->Band())
                C->SetBand(false);
            if (IsLeaf(c)) {
                FBandData.MaxPosX += C->Width();
                Middle = true;
                if (FBandData.FirstVisCol == -1)
                    FBandData.FirstVisCol = c;
            }
        }
        // Without bands an empty middle only means that no leaf column is visible, and there is
        // nothing to dissolve.
        const bool AnyBand = FBandData.LLastVisBand >= 0 || FBandData.RFirstVisBand < N;
        if (Middle || !AnyBand || Pass == 1)
            return;
        // Bands that leave nothing to scroll dissolve.
        for (int c = 0; c < N; ++c)
            Col(c)->SetBand(false);
    }
}

// =============================================================================================
// Scroll bars

void TCustomCoolDBGridImp::UpdateScrollBarsGeometry(bool Vertical, bool Horizontal)
{
    // The range runs over record indexes from 0. A non-negative FVScrollBarMax replaces the record
    // count as the last index, and -1 leaves the count in force.
    if (Vertical) {
        int L = FDataLink && FDataLink->Active() ? GetRecordCount() - 1 : 0;
        L = std::max(L, 0);
        if (FVScrollBarMax >= 0)
            L = FVScrollBarMax;
        // With one record or none the last index is 0, and the bar is disabled.
        FVScrollEn = L > 0;
        if (FhVert) {
            if (!FVScrollEn)
                EnableScrollBar(FhVert->Handle(), SB_CTL, ESB_DISABLE_BOTH);
            else {
                TScrollInfo Info;
                Info.fMask = SIF_RANGE | SIF_PAGE;
                Info.nMin = 0;
                if (AllRowsFit(L)) {
                    // Nothing scrolls: the page covers the whole range and the bar shows no thumb.
                    Info.nMax = L;
                    // With 5 records the range is 0 to 4 and the page 5.
                    Info.nPage = UINT(L + 1);
                } else {
                    // A thumb stops one page short of the end of its range, so the range is made
                    // longer by a page. With 100 records and 10 rows it ends at 109 and the last
                    // record's position 99 can be reached; ending at 99, the thumb would stop at
                    // 90.
                    Info.nMax = L + VisibleRowCountMax();
                    Info.nPage = UINT(VisibleRowCountMax());
                }
                SetScrollInfo(FhVert->Handle(), SB_CTL, Info, true);
                EnableScrollBar(FhVert->Handle(), SB_CTL, ESB_ENABLE_BOTH);
            }
        }
    }
    if (Horizontal) {
        // W is the full width of the leaf columns outside the bands and S below is the room left
        // between the bands. The columns scroll only when W is greater.
        int W = 0;
        for (int i = 0; i < ColCount(); ++i)
            if (Col(i)->Visible() && !Col(i)->Band() && IsLeaf(i))
                W += Col(i)->Width();
        const int S = FBandData.RBandPosX - FBandData.DataPosX;
        // The layout is redone only when the need to scroll changes, not at each call. The flag is
        // set first because getHScrollPos reads it.
        if ((W > S) != FHScrollEn) {
            FHScrollEn = W > S;
            RecalculateFVisibleRect();
            UpdateBufferCount();
            UpdateScrollBarsPosition();
        }
        if (FhHorz) {
            TScrollInfo Info;
            Info.fMask = SIF_RANGE | SIF_PAGE;
            Info.nMin = 0;
            Info.nMax = W;
            // Bands wider than the area make S negative, which must not turn into a huge unsigned
            // page.
            Info.nPage = UINT(std::max(0, std::min(W, S)));
            SetScrollInfo(FhHorz->Handle(), SB_CTL, Info, true);
            EnableScrollBar(FhHorz->Handle(), SB_CTL, FHScrollEn ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
        }
    }
}

// Tells whether the whole list can be seen without scrolling. When fewer rows are buffered than
// there are records the answer is no; otherwise the real row heights are added up, since
// VisibleRowCountMax only estimates from a minimum height.
bool TCustomCoolDBGridImp::AllRowsFit(int LastIndex)
{
    if (!FDataLink || !FDataLink->Active() || FRowCount < LastIndex + 1)
        return false;
    int Sum = 0;
    for (int j = 0; j < FRowCount; ++j)
        Sum += GetRowHeight(j);
    return Sum <= FVisibleRect.Bottom - FVisibleRect.Top;
}

// The position is held by the bar itself, not by a field of the grid. Returning 0 while scrolling
// is off lets the position and hit-test methods subtract it without a test of their own.
int TCustomCoolDBGridImp::getHScrollPos()
{
    return FHScrollEn && FhHorz ? GetScrollPos(FhHorz->Handle(), SB_CTL) : 0;
}

void TCustomCoolDBGridImp::setHScrollPos(int pos)
{
    if (FHScrollEn && FhHorz)
        SetScrollPos(FhHorz->Handle(), SB_CTL, pos, true);
}

// Kind 0 slides the columns by pixels. Any other Kind moves the active record through the dataset,
// so the rows follow from the link's notices rather than from a position set here.
void TCustomCoolDBGridImp::ScrollEvent(int Kind, int Code, const TScrollInfo &Info)
{
    // A filter cell with invalid text is not left by scrolling; a valid one closes.
    if (FFilterEdit) {
        if (!IncLockAndValidFilter())
            return;
        FilterBox_Hide(false);
    }
    // The scroll bars take no focus: what the open editor holds is written into its field now,
    // before the row moves (posting it or not) or the columns slide from under the editor.
    if (FInplaceEditorPanel && FInplaceEditorPanel->Visible())
        DoEditorEvent(FActiveEditor, etEnter);
    if (Kind == 0) {
        int Pos = Info.nPos;
        switch (Code) {
        case SB_LINELEFT: Pos -= 2; break;
        case SB_LINERIGHT: Pos += 2; break;
        // A page is a twentieth of the range: with columns 1000 wide it moves by 50.
        case SB_PAGELEFT: Pos -= Info.nMax / 20; break;
        case SB_PAGERIGHT: Pos += Info.nMax / 20; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: Pos = Info.nTrackPos; break;
        case SB_TOP: Pos = Info.nMin; break;
        case SB_BOTTOM: Pos = Info.nMax; break;
        default: break;
        }
        if (FHScrollEn && FhHorz)
            SetScrollPos(FhHorz->Handle(), SB_CTL, Pos, true);
        // While the thumb is dragged the grid paints at once so that the columns keep up with it;
        // the other codes leave the painting for later.
        if (Code == SB_THUMBPOSITION || Code == SB_THUMBTRACK)
            PaintNow();
        else
            Invalidate();
        return;
    }
    if (!FDataLink || !FDataLink->Active())
        return;
    // Record numbers count from 1 and bar positions from 0, which is where the + 1 in the moves
    // below comes from.
    const int RecNo = GetDataRecNo();
    switch (Code) {
    case SB_LINEUP: InternalMoveBy(-1, true); break;
    case SB_LINEDOWN: InternalMoveBy(1, true); break;
    // A page is one row shorter than the window, so one row of the old page stays as a point of
    // reference: with 10 rows the move is 9.
    case SB_PAGEUP: InternalMoveBy(1 - FRowCount, true); break;
    case SB_PAGEDOWN: InternalMoveBy(FRowCount - 1, true); break;
    // The row moves only when the thumb is let go; dragging it vertically does nothing. From
    // record 10, a thumb at 41 gives 41 - 10 + 1 = 32 and leads to record 42.
    case SB_THUMBPOSITION: InternalMoveBy(Info.nTrackPos - RecNo + 1, true); break;
    case SB_THUMBTRACK: break;
    // This is one step more than the distance to the first record, and the move to the bottom may
    // likewise go past the last one, because nMax can hold the extra page. Both count on the move
    // ending at the edge of the data.
    case SB_TOP: InternalMoveBy(-RecNo, true); break;
    case SB_BOTTOM: InternalMoveBy(Info.nMax - RecNo + 1, true); break;
    case SB_ENDSCROLL: Check_AllCorrectFill(true, true); break;
    default: break;
    }
}

// =============================================================================================
// Positions and hit tests

int TCustomCoolDBGridImp::ColumnPosition(int i)
{
    // Each of the three zones has its own starting point, and only the middle one shifts with the
    // horizontal scroll. Widths are added from the zone's first column, so the position of a band
    // column does not depend on the scrolled ones.
    int Start, From;
    if (i <= FBandData.LLastVisBand) {
        Start = FVisibleRect.Left;
        From = 0;
    } else if (i < FBandData.RFirstVisBand) {
        Start = FBandData.DataPosX - getHScrollPos();
        From = FBandData.LLastVisBand + 1;
    } else {
        Start = FBandData.RBandPosX;
        From = FBandData.RFirstVisBand;
    }
    for (int c = From; c < i; ++c)
        if (Col(c)->Visible() && IsLeaf(c))
            Start += Col(c)->Width();
    return Start;
}

// Picks the columns that can lie under X and the pixel where the first of them starts. The bands
// win over scrolled columns that have slid beneath them. A point exactly on the left band's right
// edge still belongs to that band.
TCustomCoolDBGridImp::TBandRange TCustomCoolDBGridImp::BandRangeAt(int X)
{
    if (X <= FBandData.DataPosX && FBandData.LLastVisBand >= 0)
        return {0, FBandData.LLastVisBand, FVisibleRect.Left};
    if (X < FBandData.RBandPosX)
        return {FBandData.LLastVisBand + 1, FBandData.RFirstVisBand - 1, FBandData.DataPosX - getHScrollPos()};
    return {FBandData.RFirstVisBand, ColCount() - 1, FBandData.RBandPosX};
}

// Finds the leaf column under X, or -1 outside the area or past the last column. Both edges count
// as inside, so a shared border goes to the column on its left: with columns at 0 to 100 and 100
// to 200, X = 100 finds the first.
int TCustomCoolDBGridImp::idColumns(int X)
{
    if (X < FVisibleRect.Left || X > FVisibleRect.Right)
        return -1;
    const TBandRange B = BandRangeAt(X);
    int x = B.X;
    for (int c = B.From; c <= B.To; ++c) {
        if (!Col(c)->Visible() || !IsLeaf(c))
            continue;
        const int w = Col(c)->Width();
        if (x <= X && X <= x + w)
            return c;
        // X lies before this column, and later ones start further right still.
        if (x + w > X)
            return -1;
        x += w;
    }
    return -1;
}

// Finds the column whose right border is close to X, which is the one to the left of the line.
// With zmena set it also records the starting point for a change of width.
int TCustomCoolDBGridImp::idColumnsVertLine(int X, bool zmena)
{
    if (X < FVisibleRect.Left || X > FVisibleRect.Right)
        return -1;
    const TBandRange B = BandRangeAt(X);
    int x = B.X;
    for (int c = B.From; c <= B.To; ++c) {
        if (!Col(c)->Visible() || !IsLeaf(c))
            continue;
        const int Right = x + Col(c)->Width();
        // The catching zone reaches 3 pixels left of the border and 1 right of it: a border at 200
        // answers to 197 through 201.
        if (Right - 3 <= X && X <= Right + 1) {
            // The column's left edge is stored with the scroll position added; a plain hit test
            // passes false and leaves the stored value alone.
            if (zmena)
                FSizingStart = x + getHScrollPos();
            return c;
        }
        if (Right - 3 > X)
            return -1;
        x = Right;
    }
    return -1;
}

// Gives the top pixel of row i, which may lie above the data area when the offset is not zero.
// Passing FRowCount gives the bottom of the last row.
int TCustomCoolDBGridImp::RowPosition(int i)
{
    int y = FVisibleRect.Top - FVerticalOffset;
    for (int r = 0; r < i; ++r)
        y += GetRowHeight(r);
    return y;
}

// As with columns, a shared border belongs to the earlier row. A point below the last row, though
// still inside the area, gives -1.
int TCustomCoolDBGridImp::idRows(int Y)
{
    if (Y < FVisibleRect.Top || Y > FVisibleRect.Bottom)
        return -1;
    int y = FVisibleRect.Top - FVerticalOffset;
    for (int r = 0; r < FRowCount; ++r) {
        const int b = y + GetRowHeight(r);
        if (y <= Y && Y <= b)
            return r;
        y = b;
    }
    return -1;
}

int TCustomCoolDBGridImp::idRowsHorzLine(int Y, bool zmena)
{
    if (Y <= FVisibleRect.Top - FVerticalOffset)
        return -1;
    int y = FVisibleRect.Top - FVerticalOffset;
    for (int r = 0; r < FRowCount; ++r) {
        const int b = y + GetRowHeight(r);
        // A row's lower border can be caught from 4 pixels above it to 1 below.
        if (b - 4 <= Y && Y <= b + 1) {
            // The stored value is Y less the row's height, so Y minus FSizingStart gives the
            // height back. At Y = 205 with a height of 20 it is 185.
            if (zmena)
                FSizingStart = Y - GetRowHeight(r);
            return r;
        }
        if (b - 4 > Y)
            return -1;
        y = b;
    }
    return -1;
}

int TCustomCoolDBGridImp::TitleClickGetColidx(int column, int Y)
{
    // Without a title row height there is no level to work out, and the division below would fail.
    if (FTitleRowHeight <= 0)
        return column;
    int r = Y / FTitleRowHeight;
    // The border between two title rows belongs to the upper one: with rows of 20, Y = 20 gives
    // row 0 and Y = 21 row 1.
    if (Y > 0 && Y % FTitleRowHeight == 0)
        --r;
    const int v = TitleRows(column, column, true);
    const int t = TitleRows(column, column, false);
    // The clicked row is capped at the column's own title rows, so a click lower down counts as
    // one on its last row. The level passed on is what remains of the total t.
    return ColumnLev(column, t - std::min(r + 1, v));
}

// =============================================================================================
// Columns from the dataset

void TCustomCoolDBGridImp::DefineFieldMap()
{
    // Rebuilds the mapping from nothing. It uses the link without a check, so the link must exist;
    // the dataset may be missing.
    TZpDataSet *DS = FDataLink->DataSet();
    FDataLink->ClearMapping();
    if (FCreateColFromDataset) {
        FDataLink->SetSparseMap(false);
        if (DS)
            for (int i = 0; i < DS->FieldCount(); ++i)
                if (TZpField *F = DS->Fields()->Fields(i); F->Visible())
                    FDataLink->AddMapping(F->FullName());
    } else {
        // Here the columns decide: each one adds its field name in column order, whether or not a
        // field is bound to it.
        FDataLink->SetSparseMap(true);
        for (int i = 0; i < ColCount(); ++i)
            FDataLink->AddMapping(Col(i)->FieldName());
    }
}

// Sets starting alignment and width by field type. Any earlier width is overwritten, so it suits
// columns that were just built from the dataset, as LinkActive uses it.
void TCustomCoolDBGridImp::CalcColWidths()
{
    for (int i = 0; i < ColCount(); ++i) {
        TCoolColumn *C = Col(i);
        // The sort marks are cleared before the field is tested, so a column without a field loses
        // them too.
        C->SetSortType(csrtNo);
        C->SetSortPriority(0);
        TZpField *F = C->Field();
        if (!F)
            continue;
        switch (F->DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftLargeint:
        case ftLongWord:
        case ftShortint:
        case ftByte:
        case ftSingle:
            C->SetAlign(afRight);
            C->SetWidth(60);
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            C->SetAlign(afRight);
            C->SetWidth(100);
            break;
        default:
            C->SetAlign(afLeft);
            C->SetWidth(100);
            break;
        }
    }
}

void TCustomCoolDBGridImp::UpdateColumnsProps()
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    // The columns' text height at the grid's DPI: the height of "Č" in the core font. A row
    // taller than one and a half of it wraps its texts.
    TCanvas *Cv = Canvas();
    // The canvas may still hold a font from earlier drawing, and the measured height would then be
    // wrong.
    if (GetDPIInfo())
        GetDPIInfo()->SetFontToCoreFont(Cv->Font());
    const int TextHeight = Cv->TextHeight(QStringLiteral("Č"));
    for (int i = 0; i < ColCount(); ++i) {
        TCoolColumn *C = Col(i);
        C->SetXHeight(TextHeight);
        auto Find = [&](const QString &Name) -> TZpField * {
            return Name.isEmpty() || !DS ? nullptr : DS->FindField(Name);
        };
        // The result is assigned even when nothing is found, so a pointer from an earlier binding
        // does not stay behind.
        C->SetHintField(Find(C->HintFieldName()));
        C->SetTypeField(Find(C->TypeFieldName()));
        if (TZpField *F = C->Field())
            C->SetFieldDataKind(0, FieldTypeToFieldKind(F->DataType(), C->FieldDataKind()));
    }
    RefreshDisplayFormat();
}

// The format is written into the field, not kept by the column. When two columns show the same
// field, the later one decides for both.
void TCustomCoolDBGridImp::RefreshDisplayFormat()
{
    if (!FDataLink || !FDataLink->Active())
        return;
    for (int i = 0; i < ColCount(); ++i) {
        TCoolColumn *C = Col(i);
        TZpField *F = C->Field();
        if (!F)
            continue;
        // A column whose format serves another conversion writes an empty string, which clears
        // what the field had before.
        const QString Fmt = C->DisplayFormatConvert() == cctDisplayFormat ? C->DisplayFormat() : QString();
        if (auto *N = dynamic_cast<TZpNumericField *>(F))
            N->SetDisplayFormat(Fmt);
        else if (auto *D = dynamic_cast<TZpDateTimeField *>(F))
            D->SetDisplayFormat(Fmt);
    }
}

void TCustomCoolDBGridImp::UpdateColumnColor(bool DoInvalidate)
{
    if (!FColumns) {
        if (DoInvalidate)
            Invalidate();
        return;
    }
    // A title's new colour repaints its column; the grid is laid out once for all of them.
    FColumns->BeginRepaints();
    TryFinally(
        [&] {
            for (int i = 0; i < ColCount(); ++i) {
                TCoolColumn *C = Col(i);
                TColor Colour = clBlack;
                // The order of the tests sets the priority. Parents come first, so a heading
                // without a field is not marked as one whose field is missing, and the filter
                // colour appears only on bound columns.
                if (IsParentOfAnyColumnByIdx(i))
                    Colour = clNavy;
                else if (!C->Field())
                    Colour = clRed;
                else if (C->GetFilterIsSet())
                    Colour = clGreen;
                C->Title()->SetFontColor(Colour);
            }
        },
        [&] { FColumns->EndRepaints(); });
    if (DoInvalidate)
        Invalidate();
}

void TCustomCoolDBGridImp::UpdateIndicatorWidth()
{
    int W = GetDPIpix(16);
    if (FOptions.Contains(cgoShowRecNo) && GetDataActive()) {
        TCanvas *C = Canvas();
        if (GetDPIInfo())
            GetDPIInfo()->SetFontToCoreFont(C->Font());
        // The style must be set before measuring, since bold digits can take more room.
        C->Font()->SetStyle(TFontStyles{fsBold});
        // Measures the largest number that may appear: with FVScrollBarMax at 999 and 50 records
        // counted, the text is 1000. At -1 the record count decides.
        W += C->TextWidth(QString::number(std::max(FVScrollBarMax + 1, GetRecordCount()))) + GetDPIpix(1);
    }
    if (FOptions.Contains(cgoCheckSelect))
        W += GetDPIpix(16);
    SetMinIndicatorWidth(W);
}

// The steps depend on each other: the band positions use the columns' widths, and the horizontal
// bar uses the band positions.
void TCustomCoolDBGridImp::ColumnsWidthChanged(bool check)
{
    if (!FColumns)
        return;
    if (check)
        FColumns->UpdateParentWidths();
    UpdateBandData();
    UpdateScrollBarsGeometry(false, true);
}

// =============================================================================================
// DPI

void TCustomCoolDBGridImp::ChangeScale(int M, int D)
{
    TCustomCoolDBGrid::ChangeScale(M, D);
    // An unchanged ratio needs no work, and a zero divisor would break the divisions below.
    if (M == D || D == 0 || !FColumns)
        return;
    FStatusBarWidth = MulDiv(FStatusBarWidth, M, D);
    FDefault_StatusBarWidth = MulDiv(FDefault_StatusBarWidth, M, D);
    FSettingsBarWidth = MulDiv(FSettingsBarWidth, M, D);
    // The width changes are gathered into one update, which is closed even if a column throws.
    FColumns->BeginUpdate();
    TryFinally(
        [&] {
            for (int i = 0; i < ColCount(); ++i) {
                TCoolColumn *C = Col(i);
                if (C->MaxWidth() > 0)
                    C->SetFMaxWidth(M * C->MaxWidth() / D);
                if (C->MinWidth() > 0)
                    C->SetFMinWidth(M * C->MinWidth() / D);
                C->SetWidth(M * C->Width() / D);
                C->Default.Width = M * C->Default.Width / D;
            }
        },
        [&] { FColumns->EndUpdate(); });
    // The limits are scaled before the default heights that are fitted between them. From 96 to
    // 144 DPI a minimum of 18 becomes 27. A maximum of -1 is kept as a marker and not scaled.
    FMinRowHeight = M * FMinRowHeight / D;
    if (FMaxRowHeight != -1)
        FMaxRowHeight = M * FMaxRowHeight / D;
    FDefaultRowHeight = IntAlign(M * FDefaultRowHeight / D, FMinRowHeight, FMaxRowHeight);
    FDefault_DefaultRowHeight = IntAlign(M * FDefault_DefaultRowHeight / D, FMinRowHeight, FMaxRowHeight);
    FListboxIcoWidth = M * FListboxIcoWidth / D;
    SetTitleRowHeight(M * FTitleRowHeight / D);
    FFilterHeight = M * FFilterHeight / D;
    FFilterMarginTop = M * FFilterMarginTop / D;
    FScrollBarSize = M * FScrollBarSize / D;
    // Scaling a small width down could round it to 0, so 1 is the least; -1 again stays as it is.
    if (FMaxIndicatorWidth != -1)
        FMaxIndicatorWidth = std::max(1, M * FMaxIndicatorWidth / D);
    if (FMinIndicatorWidth != -1)
        FMinIndicatorWidth = std::max(1, M * FMinIndicatorWidth / D);
    SetIndicatorWidth(IntAlign(M * FIndicatorWidth / D, FMinIndicatorWidth, FMaxIndicatorWidth));
    UpdateIndicatorWidth();
    RecalculateFVisibleRect();
    RecalculateVerticalOffset();
    // Starts the heights over, because those measured at the old scale no longer fit.
    UpdateRowHeights(true, false);
    UpdateBufferCount();
    FFooterHeight = M * FFooterHeight / D;
    UpdateScrollBarsPosition();
    UpdateScrollBarsGeometry(true, true);
    UpdateRowHeights(false, false);
}

// =============================================================================================
// Resize

void TCustomCoolDBGridImp::Resize()
{
    TCustomCoolDBGrid::Resize();
    // Resizing can happen before the columns exist or while the grid is being destroyed, when
    // there is nothing to lay out.
    if (FDestroying || !FColumns)
        return;
    RecalculateFVisibleRect();
    if (Parent())
        UpdateScrollBarsPosition();
    UpdateScrollBarsGeometry(true, true);
    RecalculateVerticalOffset();
    RecalculateHeights();
    TZpDataSet *DS = FDataLink->DataSet();
    // When more rows fit than records are counted and FVScrollBarMax shows that more exist, the
    // link is moved on to bring them in: 20 records, room for 30 and a maximum of 499 lead here.
    // It is done only in browse state, as a move would end an edit in progress.
    if (FDataLink->Active() && DS && DS->State() == dsBrowse && GetRecordCount() < VisibleRowCountMax() &&
        FVScrollBarMax + 1 > GetRecordCount()) {
        // Painting and scroll handling are held so that the detour is neither drawn nor taken for
        // a change of the active row. The position is saved before the move and restored before
        // both are let go, in reverse order.
        InternalDisablePaint();
        DisableScroll();
        RowPosition_Save();
        FDataLink->MoveBy(VisibleRowCountMax());
        RowPosition_Restore(true);
        EnableScroll(false, false);
        InternalEnablePaint(false);
    }
    // Counted again because the move above may have raised the record count.
    UpdateBufferCount();
    // The columns that zoom refit the new width.
    if (FOptions.Contains(cgoAutoZoom))
        Zoom(true);
    if (FEnPaint == 0)
        Invalidate();
}

// =============================================================================================
// The data link's notices

TZpField *TCustomCoolDBGridImp::GetSelectedField()
{
    TCoolColumn *C = FSelectedColumn >= 0 ? Col(FSelectedColumn) : nullptr;
    return C ? C->Field() : nullptr;
}

void TCustomCoolDBGridImp::SetSelectedField(TZpField *Value)
{
    // Null is ignored, and a field that no column shows leaves the selection unchanged though the
    // grid is still repainted.
    if (!Value)
        return;
    for (int i = 0; i < ColCount(); ++i)
        if (Col(i)->Field() == Value && i != FSelectedColumn) {
            FSelectedColumn = i;
            DoChangeActiveCell();
        }
    Invalidate();
}

void TCustomCoolDBGridImp::LinkActive(bool Value)
{
    if (Value)
        PostSecondRefresh();
    const bool Gone = FDestroying || ComponentState().Contains(csDestroying);
    if (Gone || ComponentState().Contains(csLoading)) {
        // When the link closes during destruction, the columns only let go of their fields, which
        // may be freed with the dataset. Nothing is laid out or painted then, nor while the form
        // is loading.
        if (Gone && !Value && FColumns)
            for (int i = 0; i < ColCount(); ++i) {
                Col(i)->SetField(nullptr);
                Col(i)->SetHintField(nullptr);
                Col(i)->SetTypeField(nullptr);
            }
        return;
    }
    SendGridEvent(10, Value ? QStringLiteral("-1") : QStringLiteral("0"));
    BookmarksLinkActive(Value);
    FSelection = TSelection{-1, -1, -1, -1};
    // The old field pointers are dropped before anything new is bound, so no column can reach into
    // the previous dataset.
    for (int i = 0; i < ColCount(); ++i) {
        Col(i)->SetField(nullptr);
        Col(i)->SetHintField(nullptr);
        Col(i)->SetTypeField(nullptr);
    }
    if (FDataLink->Active()) {
        FDataLink->ClearMapping();
        // The link is disabled during the trip below so that its moves raise no notices; the
        // closing step enables it again even after an exception.
        FDataLink->SetEnabled(false);
        TryFinally(
            [&] {
                FDataLink->SetBufferCount(1);
                // Moving a screenful ahead makes a dataset that reads on demand fetch enough
                // records for the buffer count below. First then returns to the start.
                FDataLink->MoveBy(VisibleRowCountMax() + 1);
                FDataLink->DataSet()->First();
            },
            [&] { FDataLink->SetEnabled(true); });
        DefineFieldMap();
        UpdateBufferCount();
        FSelectedColumn = 0;
        UpdateIndicatorWidth();
        UpdateRowHeights(true, true);
        if (FCreateColFromDataset) {
            // The combo and the type menu hold columns that the rebuild frees.
            FilterBox_Hide(false);
            delete FTrackedFilterPopUpMenu;
            FTrackedFilterPopUpMenu = nullptr;
            SetFilterVisible(false);
        }
        // Every column is bound (and made) at once: the grid-wide work that each column's change
        // would start is done once, at the end. The layout and repaint that the batch's end and
        // the titles' colours ask for are held for the grid's own, once all is set.
        bool LaidOut = false;
        // The two brackets are nested: the batch of column changes ends inside the held repaints,
        // so what it asks for is still held back.
        FColumns->BeginRepaints();
        TryFinally(
            [&] {
                FColumns->BeginBatch();
                TryFinally(
                    [&] {
                        if (FCreateColFromDataset) {
                            FColumns->RebuildColumns();
                            CalcColWidths();
                            ColumnsWidthChanged(true);
                        } else
                            UpdateColumnsProps();
                    },
                    [&] { FColumns->EndBatch(); });
                UpdateColorLineField(FColorLineFieldName);
                UpdateColumnColor(false);
            },
            [&] { LaidOut = FColumns->EndRepaints(); });
        // EndRepaints tells whether it already laid out the grid, which spares a second layout.
        if (!LaidOut) {
            RecalculateFVisibleRect();
            Invalidate();
        }
        // Both values are reset so that no height from the previous data is reused: the first
        // refills the defaults, the second forces a new measurement.
        FHeightCount = 0;
        FHeightStartRecNo = -1;
        if (FOptions.Contains(cgoAutoZoom))
            Zoom(true);
        UpdateScrollBarsGeometry(true, true);
        // The dataset stands on its first record, so an old offset has no meaning. The heights
        // come next because RecalculateVerticalOffset adds them up.
        FVerticalOffset = 0;
        RecalculateHeights();
        RecalculateVerticalOffset();
        if (FGVer != 1)
            DoChangeActiveRow(true);
    } else {
        // Dropping the fixed maximum lets the record count rule the bar again. With the link
        // closed the last index is 0, so the bar is disabled.
        FVScrollBarMax = -1;
        FHeightStartRecNo = -1;
        if (FCreateColFromDataset)
            SetFilterVisible(false);
        UpdateScrollBarsGeometry(true, true);
        FColorLineField = nullptr;
        if (FEnaScroll == 0)
            DoChangeActiveRow(true);
        if (FEnPaint == 0)
            Invalidate();
    }
}

void TCustomCoolDBGridImp::DataSetChanged()
{
    if (FDestroying)
        return;
    SendGridEvent(1, QStringLiteral("Dataset changed"));
    // A non-zero FEnaScroll means the grid is moving the link itself, as in Resize. The bar, the
    // buffer and the active row are then left alone.
    if (FEnaScroll == 0) {
        if (FhVert && FDataLink->Active())
            SetScrollPos(FhVert->Handle(), SB_CTL, GetDataRecNo() - 1, true);
        UpdateBufferCount();
        UpdateScrollBarsGeometry(true, false);
    }
    UpdateIndicatorWidth();
    if (FEnaScroll == 0)
        DoChangeActiveRow(true);
    // Any record may have changed, so the heights are measured anew even if the first buffered
    // record is the same.
    FHeightStartRecNo = -1;
    RecalculateHeights();
    if (FEnPaint == 0)
        Invalidate();
}

void TCustomCoolDBGridImp::Scroll(int)
{
    if (FEnaScroll == 0) {
        SendGridEvent(2, QStringLiteral("Scroll"));
        if (FhVert && FDataLink->Active())
            SetScrollPos(FhVert->Handle(), SB_CTL, GetDataRecNo() - 1, true);
        // During wheel or key movement the change of the active row is not announced at each step.
        if (!FWheelStart && FGridStatus != cgsKeyUpDown)
            DoChangeActiveRow(true);
        // Heights are measured anew only when the first buffered record changed.
        RecalculateHeightsC();
    }
    if (FEnPaint == 0)
        Invalidate();
}

void TCustomCoolDBGridImp::LayoutChanged()
{
    // The old mapping goes even when the grid is being destroyed; only the rebuilding is skipped
    // then.
    FDataLink->ClearMapping();
    if (!FDestroying && !ComponentState().Contains(csDestroying)) {
        if (FDataLink->Active())
            DefineFieldMap();
        UpdateBufferCount();
        if (FCreateColFromDataset && FColumns) {
            // The filter row closes before the rebuild, since it works with columns that the
            // rebuild frees.
            if (FFilterVisible)
                SetFilterVisible(false);
            FColumns->RebuildColumns();
        }
    }
    // Comes after the rebuild because the title height depends on the columns.
    RecalculateFVisibleRect();
    RecalculateHeightsC();
    Invalidate();
}

// Ties the link to the grid first and to a column only if its unique ID is found. Otherwise it
// stays attached to the grid with no column. The column and the link point at each other, so both
// sides must be set together.
void TCustomCoolDBGridImp::AddDataLink(TCoolDataLinkBase *DataLink)
{
    if (!DataLink)
        return;
    SetDataLinkGrid(DataLink, this);
    SetDataLinkColumn(DataLink, nullptr);
    if (TCoolColumn *C = FColumns->GetColumnByUniqueID(DataLink->ColumnUID())) {
        C->SetDataLink(DataLink);
        SetDataLinkColumn(DataLink, C);
    }
    Invalidate();
}

void TCustomCoolDBGridImp::RemoveDataLink(TCoolDataLinkBase *DataLink)
{
    if (!DataLink)
        return;
    // Each column that holds the link releases it before the link loses its own references, so
    // neither side keeps a pointer to the other. The columns may already be gone at this point.
    if (FColumns)
        for (int i = 0; i < ColCount(); ++i)
            if (Col(i)->DataLink() == DataLink)
                Col(i)->SetDataLink(nullptr);
    SetDataLinkColumn(DataLink, nullptr);
    SetDataLinkGrid(DataLink, nullptr);
}
