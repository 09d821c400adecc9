// Column widths fitted to content, row heights (measured, or the user's own per record), the
// zoom that shares the data area's width among the columns, and the mouse wheel with the timer
// that reports the row change once the wheel has settled.
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolEditorLink.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/Utils.h"
#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/ScrollBars.h"
#include "platform/Streams.h"
#include "platform/WindowTimers.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The timer's id on the hidden window; SetTimer and KillTimer must use the same one.
constexpr UINT_PTR cWheelTimer = 1;
// Each wheel turn starts this wait anew, so the row change is reported once, 300 ms after the last
// turn.
constexpr UINT cWheelSettleMs = 300;

// cdtImageWithType is not among these, so callers that also mean that type test for it separately.
bool IsPictureType(TColumnDataType T)
{
    return T == cdtJpegImage || T == cdtBMPImage || T == cdtPNGImage || T == cdtEMFImage;
}

// A picture of the kind the column's type names for this row; nullptr for kinds without a reader.
std::unique_ptr<TGraphic> NewPicture(TColumnDataType T)
{
    // Callers must expect nullptr: metafiles and types that are not pictures get no object, and
    // such a cell then adds nothing to the measured size.
    switch (T) {
    case cdtJpegImage: return std::make_unique<TJPEGImage>();
    case cdtBMPImage: return std::make_unique<TBitmap>();
    case cdtPNGImage: return std::make_unique<TPngImage>();
    default: return nullptr; // no metafile reader here
    }
}

// A canvas that measures text outside a paint.
class TMeasureCanvas
{
public:
    // The one-pixel image is never shown; it gives the canvas a device so that fonts can be
    // measured.
    TMeasureCanvas() : FImage(1, 1, QImage::Format_ARGB32_Premultiplied) { FCanvas.BindDevice(&FImage); }
    // Unbinding happens while both members still exist. FImage is declared before FCanvas and is
    // therefore destroyed after it, so the canvas does not outlive its device.
    ~TMeasureCanvas() { FCanvas.Unbind(); }
    TCanvas *operator->() { return &FCanvas; }
    TCanvas *Get() { return &FCanvas; }

private:
    QImage FImage;
    TCanvas FCanvas;
};

} // namespace

// =============================================================================================
// Fitting a column

void TCustomCoolDBGridImp::CalculateColumnWidthForGraphic(int ColIdx, TGraphic *Picture, int &MaxWidth)
{
    // Reads the picture from the active record, so the caller has to set that record first.
    // MaxWidth can only grow here, and an empty blob leaves it as it was.
    TZpField *F = Col(ColIdx)->Field();
    std::unique_ptr<TStream> S(F->DataSet()->CreateBlobStream(F, bmRead));
    if (!S || S->Size() == 0)
        return;
    Picture->LoadFromStream(*S);
    MaxWidth = std::max(MaxWidth, Picture->Width());
}

void TCustomCoolDBGridImp::CalculateColumnWidth(int ColIdx)
{
    TCoolColumn *C = Col(ColIdx);
    // HTML columns are not fitted and keep their width; the same goes for columns without a field
    // and for a closed dataset.
    if (!C || !C->Field() || C->ColumnDataType() == cdtHtml || !FDataLink->Active())
        return;
    TRowPosStruct Saved;
    // Measuring walks through the buffered rows, so the grid position is saved and put back at the
    // end, even after an exception.
    GridPositionS_Save(Saved);
    TryFinally(
        [&] {
            TMeasureCanvas Canvas;
            if (GetDPIInfo())
                GetDPIInfo()->SetFontToCoreFont(Canvas->Font());
            TZpImageList *Il = ImageList16();
            // The inner restore sets the active record back before the new width is applied; the
            // outer one restores the grid's position after that.
            const int Old = FDataLink->ActiveRecord();
            int MaxW = 0;
            TryFinally(
                [&] {
                    for (int r = 0; r < FRowCount; ++r) {
                        FDataLink->SetActiveRecordValue(r);
                        if (GetActiveRowType() != rtDataRow && FGrpDir == gdExpandDown)
                            continue;
                        TZpField *F = C->Field();
                        if (dynamic_cast<TZpBlobField *>(F) && !F->IsNull()) {
                            // The type can differ from row to row, so the kind of picture is asked
                            // for each record and not once for the column.
                            const TColumnDataType T = C->ColumnDataTypeForThisRow();
                            if (IsPictureType(T) || T == cdtImageWithType) {
                                if (auto P = NewPicture(T))
                                    CalculateColumnWidthForGraphic(ColIdx, P.get(), MaxW);
                                // A picture cell is done at this point, with or without a reader,
                                // so its raw blob data is not measured as text.
                                continue;
                            }
                        }
                        // A null field is measured as one space, not as empty text.
                        QString Text = F->IsNull() ? QStringLiteral(" ") : F->AsString();
                        TCatalogItem *Item = nullptr;
                        const TColumnDataType T = C->ColumnDataType();
                        // A catalog column shows the item's text and not the stored value, so the
                        // item's text is what gets measured. An unknown value falls back to the
                        // catalog's undefined item, and without one the text is empty.
                        if ((T == cdtCatalog || T == cdtCatalogImg) && C->Catalog()) {
                            Item = C->Catalog()->LocateItemByDBValue(F->AsString(), false);
                            if (!Item)
                                Item = C->Catalog()->UndefItem();
                            Text = Item ? Item->DisplayText() : QString();
                        }
                        int W = Canvas->TextWidth(Text);
                        // An item with an image needs the icon's width plus a gap of 2 pixels; an
                        // index of -1 means no image.
                        if (Item && Item->ImageIndex() != -1 && Il)
                            W += Il->Width() + 2;
                        if (T == cdtImgIndex && Il && !F->IsNull() && F->AsInteger() != -1)
                            W += Il->Width() + 2;
                        // The first visible column also holds the row's own offset at its left,
                        // which would otherwise cut into the text.
                        if (ColIdx == FBandData.FirstVisCol)
                            W += GetRowsFirstColOfs(r);
                        MaxW = std::max(MaxW, W);
                    }
                },
                [&] { FDataLink->SetActiveRecordValue(Old); });
            // Text gets 6 pixels of margin, pictures none. The minimum is applied first and the
            // maximum last, so the maximum wins: a text of 40 gives 46, a minimum of 60 raises it
            // to 60, and a maximum of 50 brings it down to 50. A negative maximum means no limit.
            const TColumnDataType T = C->ColumnDataType();
            if (!IsPictureType(T) && T != cdtImageWithType)
                MaxW += 6;
            MaxW = std::max(MaxW, C->MinWidth());
            if (C->MaxWidth() >= 0)
                MaxW = std::min(MaxW, C->MaxWidth());
            C->SetWidth(MaxW);
            ColumnsWidthChanged(true);
        },
        [&] { GridPositionS_Restore(Saved, false); });
    Invalidate();
}

// =============================================================================================
// Row heights

void TCustomCoolDBGridImp::RecalculateHeights()
{
    // Forgetting the remembered first record forces RecalculateHeightsC past its early return, so
    // the rows are measured even if the buffer has not moved.
    FHeightStartRecNo = -1;
    RecalculateHeightsC();
}

void TCustomCoolDBGridImp::RecalculateHeightsCForGraphic(int ColIdx, TGraphic *Picture, int &MaxHeight)
{
    TCoolColumn *C = Col(ColIdx);
    TZpField *F = C->Field();
    std::unique_ptr<TStream> S(F->DataSet()->CreateBlobStream(F, bmRead));
    if (!S || S->Size() == 0)
        return;
    Picture->LoadFromStream(*S);
    // The width is a divisor in the scaling below, so a picture without width is dropped here.
    const int W = Picture->Width(), H = Picture->Height();
    if (W <= 0)
        return;
    // A picture wider than the column is counted at the height it has when scaled to the column
    // width. For a 400 by 300 picture in a column of 200, the factor is 2 and the height 150. A
    // narrower picture keeps its own height.
    const int Shown = W < C->Width() ? H : int(std::lround(H / (double(W) / C->Width())));
    MaxHeight = std::max(MaxHeight, Shown);
}

void TCustomCoolDBGridImp::RecalculateHeightsC()
{
    if (!FDataLink || !FDataLink->Active() || FRowCount <= 0)
        return;
    const int Old = FDataLink->ActiveRecord();
    TryFinally(
        [&] {
            // The record number of the first buffered row identifies what the buffer shows. If it
            // equals the one of the last run, the heights are still valid and nothing is measured.
            FDataLink->SetActiveRecordValue(0);
            const int First = GetDataRecNo();
            // This return leaves only the lambda, so the active record is still restored and the
            // vertical offset still recalculated.
            if (First == FHeightStartRecNo)
                return;
            FHeightStartRecNo = First;
            // The buffered rows now have their heights: filling the buffer keeps them.
            FHeightCount = std::max(FHeightCount, std::min(FRowCount, 500));
            // Without automatic sizing, a row takes the height the user gave its record, or the
            // default height. Row r holds record First + r, which is the key used in the lookup.
            if (!FOptions.Contains(cgoAutoRowResizing)) {
                for (int r = 0; r < FRowCount && r <= 500; ++r) {
                    PCustomHeight Found = nullptr;
                    SetRowHeight(r, CustomHeight_Find(First + r, Found, nullptr) >= 0 ? Found->height
                                                                                       : FDefaultRowHeight);
                }
                return;
            }
            // A row may take at most nine tenths of the visible height, so 540 pixels in an area
            // of 600. Multiplying before dividing keeps the integer result exact to the pixel.
            const int Cap = (FVisibleRect.Bottom - FVisibleRect.Top) * 9 / 10;
            TMeasureCanvas Canvas;
            TZpImageList *Il = ImageList16();
            for (int r = 0; r < FRowCount && r <= 500; ++r) {
                FDataLink->SetActiveRecordValue(r);
                if (GetActiveRowType() != rtDataRow && FGrpDir != gdExpandUp)
                    continue;
                int Height = 0;
                for (int i = 0; i < ColCount(); ++i) {
                    TCoolColumn *C = Col(i);
                    TZpField *F = C->Field();
                    // Hidden columns, band headers that are not leaves and columns without a field
                    // have no influence on the height.
                    if (!C->Visible() || !IsLeaf(i) || !F)
                        continue;
                    // The rectangle is built anew for each column because the drawing helpers
                    // below get it and its height is read back afterwards. In the first visible
                    // column it starts further right by the row's offset.
                    TRect R(2 + (i == FBandData.FirstVisCol ? GetRowsFirstColOfs(r) : 0), 0, C->Width() - 2 - 1,
                        Height);
                    int Candidate = 0;
                    const TColumnDataType T = C->ColumnDataType();
                    // A column with its own data link computes its height itself, and this takes
                    // precedence over the column's data type.
                    if (C->DataLink())
                        Candidate = C->DataLink()->CalculateHeight(Canvas.Get(), C->Width() - 5);
                    else if (dynamic_cast<TZpBlobField *>(F) && !F->IsNull() &&
                             (IsPictureType(C->ColumnDataTypeForThisRow()) || T == cdtImageWithType)) {
                        if (auto P = NewPicture(C->ColumnDataTypeForThisRow()))
                            RecalculateHeightsCForGraphic(i, P.get(), Candidate);
                    } else if (T == cdtCheckBox || T == cdtRecNo || T == cdtColor || IsPictureType(T) ||
                               T == cdtImageWithType || T == cdtCheckBoxImg)
                        continue;
                    else if (T == cdtImgIndex || T == cdtCatalogImg)
                        Candidate = Il ? Il->Height() : 0;
                    else {
                        if (GetDPIInfo())
                            GetDPIInfo()->SetFontToCoreFont(Canvas->Font());
                        // As in the width calculation, null counts as one space, so an empty cell
                        // still has the height of a text line.
                        QString Text = F->IsNull() ? QStringLiteral(" ") : F->AsString();
                        int ImageH = 0;
                        if (T == cdtCatalog && C->Catalog()) {
                            TCatalogItem *Item = C->Catalog()->LocateItemByDBValue(F->AsString(), false);
                            if (!Item)
                                Item = C->Catalog()->UndefItem();
                            Text = Item ? Item->DisplayText() : QString();
                            if (Item && Item->ImageIndex() >= 0 && Il)
                                ImageH = Il->Height();
                        }
                        Canvas->Brush()->SetStyle(bsClear);
                        if (T == cdtHtml)
                            _drwhtml(this, Canvas.Get(), clBlack, R, Text, C->Align(), false, false, Il);
                        else
                            _drwtxt(this, Canvas.Get(), clBlack, R, Text, C->Align(), false, false, false, true, Il);
                        // The cell needs room for the taller of its text, plus one pixel, and its
                        // catalog image.
                        Candidate = std::max(R.Height() + 1, ImageH);
                    }
                    Height = std::max(Height, Candidate);
                }
                Height = IntAlign(Height, FMinRowHeight, FMaxRowHeight);
                // The cap comes after the minimum and maximum row heights and so overrides both.
                // The floor of 1 keeps a row from vanishing when the visible area has no height.
                Height = std::min(Height, Cap);
                SetRowHeight(r, std::max(Height, 1));
            }
        },
        [&] {
            // Runs after every way out of the block above, so the dataset link does not stay on a
            // measured row.
            FDataLink->SetActiveRecordValue(Old);
            RecalculateVerticalOffset();
        });
}

// =============================================================================================
// The user's row heights, sorted by record number

int TCustomCoolDBGridImp::CustomHeight_Find(int recno, PCustomHeight &cheight, int *insidx)
{
    // A binary search, which relies on the list being sorted by record number without duplicates.
    // With records 3, 8 and 12, a search for 9 goes right of 8, then left of 12, and ends with an
    // insertion index of 2.
    int lo = 0, hi = int(FCustomHeights.size()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (recno < FCustomHeights[size_t(mid)].recno)
            hi = mid - 1;
        else if (recno > FCustomHeights[size_t(mid)].recno)
            lo = mid + 1;
        else {
            // The pointer goes straight into the vector, so it is valid only until the next
            // insert, erase or clear. On a miss, cheight keeps the value the caller gave it.
            cheight = &FCustomHeights[size_t(mid)];
            return mid;
        }
    }
    if (insidx)
        *insidx = std::max(lo, 0);
    return -1;
}

void TCustomCoolDBGridImp::CustomHeight_Set(int recno, int height)
{
    PCustomHeight Found = nullptr;
    int At = 0;
    // A known record just gets its new height. A new one is inserted at the index the search
    // reports, which keeps the list sorted and free of duplicates.
    if (CustomHeight_Find(recno, Found, &At) >= 0) {
        Found->height = height;
        return;
    }
    TCustomHeight H;
    H.recno = recno;
    H.height = height;
    FCustomHeights.insert(FCustomHeights.begin() + At, H);
}

void TCustomCoolDBGridImp::CustomHeight_Del(int recno)
{
    PCustomHeight Found = nullptr;
    const int k = CustomHeight_Find(recno, Found, nullptr);
    // A record without a height of its own is simply ignored.
    if (k >= 0)
        FCustomHeights.erase(FCustomHeights.begin() + k);
}

void TCustomCoolDBGridImp::CustomHeight_Clear()
{
    FCustomHeights.clear();
    // Clearing a vector keeps its capacity, so this asks for the memory to be given back as well.
    FCustomHeights.shrink_to_fit();
}

// =============================================================================================
// The size of the whole result

void TCustomCoolDBGridImp::SetVScrollBarMax(int Value)
{
    FVScrollBarMax = Value;
    UpdateScrollBarsGeometry(true, false);
    // The status bar shows the count.
    if (HandleAllocated() && FOptions.Contains(cgoStatusBar)) {
        // Only the status bar's strip at the bottom left is repainted, not the whole grid.
        const TRect C = ClientRect();
        const TRect R(C.Left, C.Bottom - FScrollBarSize, C.Left + FStatusBarWidth, C.Bottom);
        InvalidateRect(Handle(), &R, false);
    }
    UpdateIndicatorWidth();
}

// =============================================================================================
// Zoom

void TCustomCoolDBGridImp::Zoom(bool CallChange)
{
    if (ColCount() == 0)
        return;
    // The columns are about to share the visible width, so any horizontal scroll offset is dropped
    // first.
    setHScrollPos(0);
    // An update block is opened only if none is running, and only the one opened here is closed. A
    // caller's own block stays open until the caller ends it.
    const bool Begun = FColumns->UpdateCount() == 0;
    if (Begun)
        FColumns->BeginUpdate();
    TryFinally(
        [&] {
            // One pass is not always enough, since a column held at its limit leaves space for the
            // others. With 300 pixels for columns of 100 and 50, where the first may not exceed
            // 150, pass one gives 150 and 100, and pass two widens the second to 150.
            for (int Pass = 0; Pass < 11; ++Pass) {
                int n = FVisibleRect.Right - FVisibleRect.Left - 2;
                if (FBandData.LLastVisBand >= 0 || FBandData.RFirstVisBand < ColCount())
                    n = FVisibleRect.Right - FVisibleRect.Left + 1;
                int Sum = 0;
                for (int i = 0; i < ColCount(); ++i)
                    if (Col(i)->Visible() && IsLeaf(i))
                        Sum += Col(i)->Width();
                const bool Shrinking = Sum > n;
                // A column already at its limit in the direction of the change cannot take part:
                // at its minimum when shrinking, at its maximum when growing.
                auto Skipped = [&](TCoolColumn *C) {
                    return (Shrinking && C->Width() == C->MinWidth()) || (!Shrinking && C->Width() == C->MaxWidth());
                };
                int Total = 0;
                for (int i = 0; i < ColCount(); ++i) {
                    TCoolColumn *C = Col(i);
                    if (!C->Visible() || !IsLeaf(i))
                        continue;
                    // Columns that cannot change keep their width, which is taken off the space to
                    // share. The rest are summed in Total.
                    if (!C->CanAutoZoom() || (C->MaxWidth() != -1 && C->MaxWidth() == C->MinWidth()) || Skipped(C))
                        n -= C->Width();
                    else
                        Total += C->Width();
                }
                // Ends the passes when no column is left to scale, which also avoids a division by
                // zero, or when the fixed columns use up all the space.
                if (Total == 0 || n < 1)
                    break;
                const double Ratio = double(n) / Total;
                for (int i = 0; i < ColCount(); ++i) {
                    TCoolColumn *C = Col(i);
                    if (!C->Visible() || !IsLeaf(i) || !C->CanAutoZoom() || Skipped(C))
                        continue;
                    // Cutting off the fraction keeps rounding from making the columns together
                    // wider than the space.
                    int w = int(std::trunc(C->Width() * Ratio));
                    if (C->MinWidth() > 0 && w < C->MinWidth())
                        w = C->MinWidth();
                    if (C->MaxWidth() > 0 && w > C->MaxWidth())
                        w = C->MaxWidth();
                    n -= w;
                    if (n < 0)
                        w += n;
                    C->SetWidth(w);
                }
            }
        },
        [&] {
            if (Begun)
                FColumns->EndUpdate();
        });
    ColumnsWidthChanged(CallChange);
    if (CallChange)
        Invalidate();
}

// =============================================================================================
// The mouse wheel

bool TCustomCoolDBGridImp::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    // The base class goes first; if it handled the wheel, the grid does not move as well.
    if (TCustomCoolDBGrid::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    if (WheelDelta < 0)
        return DoMouseWheelDown(Shift, MousePos);
    if (WheelDelta > 0)
        return DoMouseWheelUp(Shift, MousePos);
    return false;
}

bool TCustomCoolDBGridImp::DoMouseWheelDown(TShiftState Shift, TPoint)
{
    // A turn toward the user moves to later records. The wheel counts as handled even when
    // WheelTurn ignores it, for example on a closed dataset.
    WheelTurn(Shift, 1);
    return true;
}

bool TCustomCoolDBGridImp::DoMouseWheelUp(TShiftState Shift, TPoint)
{
    WheelTurn(Shift, -1);
    return true;
}

void TCustomCoolDBGridImp::WheelTurn(TShiftState Shift, int Direction)
{
    if (!FDataLink->Active() || !Enabled() || FGridStatus == cgsCustomFilter)
        return;
    // Tells TimerProc that a row change is waiting to be reported.
    FWheelStart = true;
    // Every turn restarts the settle timer, also one that the fill check stops.
    TryFinally(
        [&] {
            // An open editor gets the Enter event before the fill check and before the row
            // changes, while the grid is still on the edited record.
            if (FInplaceEditorPanel && FInplaceEditorPanel->Visible() && FActiveEditor)
                DoEditorEvent(FActiveEditor, etEnter);
            if (!Check_AllCorrectFill(true, true))
                return;
            // With Alt held, the wheel scrolls sideways by a page and the current record stays
            // where it is.
            if (Shift.Contains(ssAlt)) {
                TScrollInfo Info;
                Info.fMask = SIF_ALL;
                if (FhHorz)
                    GetScrollInfo(FhHorz->Handle(), SB_CTL, Info);
                ScrollEvent(0, Direction > 0 ? SB_PAGEDOWN : SB_PAGEUP, Info);
                return;
            }
            // Shift extends a block selection, but only if there is an anchor row; -1 means none.
            const bool Block =
                Shift.Contains(ssShift) && FOptions.Contains(cgoMultiSelect) && FSelection.SelectRowIdx != -1;
            // The block is first reduced to the anchor row and then, after the move, stretched to
            // the new record. With the anchor at 5 and the move ending on record 8, it runs from 5
            // to 8.
            if (Block)
                FSelection.SelectRowIdx2 = FSelection.SelectRowIdx;
            InternalMoveBy(Direction * Mouse->WheelScrollLines(), true);
            // The scroll bar counts from zero while record numbers start at 1.
            if (FhVert)
                SetScrollPos(FhVert->Handle(), SB_CTL, GetDataRecNo() - 1, true);
            if (Block)
                FSelection.SelectRowIdx2 = GetDataRecNo();
        },
        [&] {
            // Stopping and starting the timer again gives the full waiting time after this turn.
            TimerDestroy();
            TimerCreate();
        });
}

// =============================================================================================
// Timer 1: the wheel has settled

void TCustomCoolDBGridImp::TimerCreate()
{
    // The hidden window that receives the timer messages is created on first use and then kept;
    // TimerDestroy stops the timer but does not free the window.
    if (!FTimerHwnd)
        FTimerHwnd = AllocateHWnd([this](TMessage &Message) { TimerProc(Message); });
    // A timer the system cannot give raises EOutOfResources "ERROR: no timers".
    SetTimer(FTimerHwnd, cWheelTimer, cWheelSettleMs);
}

void TCustomCoolDBGridImp::TimerDestroy()
{
    if (FTimerHwnd)
        KillTimer(FTimerHwnd, cWheelTimer);
}

bool TCustomCoolDBGridImp::WheelTimerRunning() const
{
    return FTimerHwnd && WindowTimerCount(FTimerHwnd) > 0;
}

void TCustomCoolDBGridImp::TimerProc(TMessage &Message)
{
    // Other messages sent to the hidden window get the default handling.
    if (Message.Msg != WM_TIMER) {
        Message.Result = DefWindowProc(FTimerHwnd, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    // A tick that was already queued when the change was reported finds the flag cleared and does
    // nothing.
    if (!FWheelStart)
        return;
    // The flag and the timer are reset before the report, so the timer fires once per settled
    // wheel, and a turn made during the report can start a new wait.
    FWheelStart = false;
    TimerDestroy();
    DoChangeActiveRow(true);
}
