// The mouse in the grid: the zones under the pointer, the drag modes that size columns, rows,
// the indicator and the status bar, title presses that end in a sort, cell presses that move the
// current cell or grow the block selection, the XOR sizing line and the hints of titles, cells,
// footers and the status bar.
#include "package/editors/CoolBtnEdit.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolDragObject.h"
#include "package/grid/CoolEditorLink.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CoolFilterCombo.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/Utils.h"
#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/foundation/ZpLng.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/Controls.h"
#include "platform/DragDrop.h"
#include "platform/Forms.h"
#include "platform/ScrollBars.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Marks a hint that has no colour of its own: ChangeHint stores it for the hint types other than
// drw_html, and CMHintShow then leaves the colour in the hint request as it came.
constexpr TColor cNoHintColour = TColor(0x1FFFFFFF);
constexpr TColor cHtmlHintColour = TColor(0xE1FFF1);

// Types without a label give an empty string; MouseMoveNormal tests for cstNone before it asks, so
// a column without a summary gets no hint at all.
QString SummaryName(TSummaryType T)
{
    switch (T) {
    case cstSum: return sTxtGridFooterSum;
    case cstMin: return sTxtGridFooterMin;
    case cstMax: return sTxtGridFooterMax;
    case cstAvg: return sTxtGridFooterAvg;
    case cstCount: return sTxtGridFooterCnt;
    default: return QString();
    }
}

// MouseDownCell uses this twice: a double press on such a column switches the value in place, so
// it does not count as a press that opens an editor.
bool IsCheckBoxType(TColumnDataType T)
{
    return T == cdtCheckBox || T == cdtCheckBoxImg;
}

} // namespace

// =============================================================================================
// Helpers

bool TCustomCoolDBGridImp::ColumnResizable(int ColIdx) const
{
    // A negative maximum means there is no upper limit, so such a column can be sized even when
    // both limits are equal: -1 and -1 gives true, 50 and 50 gives false. An index without a
    // column gives false.
    const TCoolColumn *C = Col(ColIdx);
    return C && (C->MaxWidth() != C->MinWidth() || C->MaxWidth() < 0);
}

int TCustomCoolDBGridImp::RecNoOfRow(int r)
{
    // The block selection keeps its rows as these record numbers and not as row positions in the
    // view, because a position stands for another record once the grid scrolls.
    return GetRowRecNo(r);
}

void TCustomCoolDBGridImp::HideGridHint()
{
    if (!GetHint().isEmpty())
        SetHint(QString());
    CallApplicationCancelHint();
}

// =============================================================================================
// Press

void TCustomCoolDBGridImp::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // State left by the previous press is cleared before any early return. Fbegselect lets the
    // next block drag announce its start once, and FMUpSR becomes true only when MouseDownCell
    // finds the press on the row that was already active.
    Fbegselect = false;
    FTitleDown.DownIdx = -1;
    FMUpSR = false;
    // In this mode a press does no more than open the data menu for the right button and reach the
    // base class; focus, sizing, sorting and cell selection below are skipped.
    if (FGridStatus == cgsCustomFilter) {
        if (Button == mbRight && FDataLink->DataSet()) {
            UpdatePopUpmenu_Data(false);
            PopupAtPointer(X, Y);
        }
        TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
        return;
    }
    // A filter cell with invalid text keeps the focus: the press is ignored. The "Zrušit filtry"
    // button is the exception: it clears that text with every other condition.
    if (FFilterEdit && !OverClearFiltersButton(Button, X, Y) && !IncLockAndValidFilter())
        return;
    // Stays true when no handler is set, so the grid takes presses by default. A handler that
    // clears it makes the grid drop the press before focus, editors or selection are touched.
    bool CanEnable = true;
    if (OnEnableGridAction)
        OnEnableGridAction(this, CanEnable);
    if (!CanEnable || FEnPaint > 0)
        return;
    // A press in the filter row does not move the focus to the grid, except on the strip at the
    // left of a cell that is FListboxIcoWidth wide. With a strip of 16 and a column starting at
    // 100, X from 100 to 115 takes the focus and 116 does not.
    if (!FDestroying && CanFocus() && !Focused()) {
        TCustomForm *Form = GetParentForm(this);
        const bool InFilterRow = FFilterVisible && Y > FTitleHeight && Y < FVisibleRect.Top;
        const int c = idColumns(X);
        const bool FilterIcon = c >= 0 && X - ColumnPosition(c) < FListboxIcoWidth;
        if (Form && Form->Visible() && Form->Enabled() && (!InFilterRow || FilterIcon))
            SetFocus();
    }
    if (FInplaceEditorPanel && FInplaceEditorPanel->Visible() && FActiveEditor)
        DoEditorEvent(FActiveEditor, etEnter);
    // A right press can go on to select another record and open a menu for it, so pending input
    // has to pass the check first; when it fails, no menu opens.
    if (Button == mbRight && !Check_AllCorrectFill(true, true))
        return;

    // Indicator column: the right button on a data row opens the indicator menu.
    if (FOptions.Contains(cgoIndicators) && X >= 0 && X <= FVisibleRect.Left && Button == mbRight &&
        Y > FVisibleRect.Top && Y < FVisibleRect.Bottom && FDataLink->Active() && idRows(Y) >= 0) {
        UpdatePopUpmenu_Indicator();
        PopupAtPointer(X, Y);
        TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (FOptions.Contains(cgoIndicators) && X >= 0 && X <= FVisibleRect.Left && Button == mbLeft) {
        // MouseMoveNormal marks the indicator edge by setting FSizingStart while FSizingIndex
        // stays -1; an edge of a column or a row sets both. The press therefore relies on the last
        // move having seen the edge, and the two fields must keep this meaning in both methods.
        if (FOptions.Contains(cgoIndicatorSizing) && FSizingStart != -1 && FSizingIndex == -1 &&
            X >= FVisibleRect.Left - 2 && X <= FVisibleRect.Left + 1 && Y > 0 && Y <= FTitleHeight) {
            FGridStatus = cgsIndicatorSizing;
            FSizingPos = X;
            DrawSizingLine(FSizingPos, FVisibleRect.Bottom);
            return;
        }
        // Here FSizingIndex holds a row, not a column: the last move was over the indicator below
        // the title, where MouseMoveNormal stores the row whose lower edge was found.
        if (FOptions.Contains(cgoRowSizing) && FSizingIndex != -1 && FSizingStart != -1 && Y >= FVisibleRect.Top &&
            Y <= FVisibleRect.Bottom && FDataLink->Active()) {
            FGridStatus = cgsRowSizing;
            FSizingPos = Y;
            DrawSizingLine(FVisibleRect.Right, FSizingPos);
            TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
            return;
        }
        if (FFilterVisible && Y > FTitleHeight && Y < FVisibleRect.Top) {
            // The mode is entered only when the check passes. The filter itself is applied in
            // MouseUp, which calls Filter_Apply_Check when this mode ends, wherever the pointer is
            // then.
            if (Check_AllCorrectFill(true, true)) {
                FGridStatus = cgsBleskDown;
                Invalidate();
            }
            TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
            return;
        }
        // There is no return after this call. In the title height MouseDownIndicator does nothing
        // and MouseDownTitle below takes the press; in the data rows the press runs down to the
        // base class call at the end.
        MouseDownIndicator(Button, Shift, X, Y);
    }

    // Title area.
    if (Y > 0 && Y <= FTitleHeight && MouseDownTitle(Button, Shift, X, Y))
        return;

    // Settings-bar corner.
    if (Y > ClientHeight() - FScrollBarSize && X > FVisibleRect.Right && X < ClientWidth()) {
        SetSettingsBarVisible(!FSettingsBarVisible);
        return;
    }
    // Status-bar grip.
    const int BelowData = FVisibleRect.Bottom + (FOptions2.Contains(cgoShowFooter) ? FFooterHeight : 0);
    // The grip is a strip around the right end of the status bar. With a width of 200 it takes X
    // from 197 to 201. The footer, when shown, lies between the data and the bar, so BelowData
    // adds its height.
    if (FOptions.Contains(cgoStatusBar) && Y > BelowData && Y < ClientHeight() && X > 2 &&
        X > FStatusBarWidth - 4 && X < FStatusBarWidth + 2 && Button == mbLeft) {
        FGridStatus = cgsSBSizing;
        FSizingPos = X;
        HideGridHint();
        TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
        return;
    }
    // Filter row: its cells take the press.
    if (FFilterVisible && Y > FTitleHeight && Y < FVisibleRect.Top && X > FVisibleRect.Left) {
        // The result tells whether the base class should see the press too; either way the press
        // ends here and reaches no data cell.
        if (FilterBox_MouseDown(Button, Shift, X, Y))
            TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
        return;
    }
    // Footer row: its menu.
    if (Button == mbRight && FOptions2.Contains(cgoShowFooter) && Y >= FVisibleRect.Bottom &&
        Y < FVisibleRect.Bottom + FFooterHeight && FDataLink->Active()) {
        if (const int c = idColumns(X); c >= 0) {
            UpdatePopUpmenu_Footer(c, false);
            PopupAtPointer(X, Y);
        }
        TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
        return;
    }
    // Data area.
    if (X > FVisibleRect.Left && Y > FVisibleRect.Top && Y < FVisibleRect.Bottom) {
        // Both indexes are negative when no cell lies under the pointer, as below the last record.
        // Such a press can still hit the button that clears the filters, which is tried in the
        // else branch.
        const int c = idColumns(X), r = idRows(Y);
        if (c >= 0 && r >= 0 && FDataLink->Active()) {
            if (Button == mbLeft) {
                MouseDownCell(Shift, X, Y, c, r);
                return;
            }
            if (Button == mbRight) {
                // The column is set before the record changes, so the new current cell is complete
                // when the move takes effect. MoveBy takes a distance: with row 2 active, a press
                // on row 5 moves by 3. On the active row there is no move, so the change of cell
                // is reported and the row repainted here.
                FSelectedColumn = c;
                if (r == FDataLink->ActiveRecord()) {
                    DoChangeActiveCell();
                    InvalidateDataROW(r, true, false);
                } else if (Check_AllCorrectFill(true, false)) {
                    CheckEdit(true, false);
                    FDataLink->MoveBy(r - FDataLink->ActiveRecord());
                }
                if (GetActiveRowType() == rtGroupFooterRow)
                    UpdatePopUpmenu_Footer(c, true);
                else
                    UpdatePopUpmenu_Data(true);
                PopupAtPointer(X, Y);
                TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
                return;
            }
        } else if (OverClearFiltersButton(Button, X, Y)) {
            // The press only arms the button; MouseUp clears the filters if the pointer is still
            // over it. FDrgMousPos keeps the last pointer position so that MouseMove can tell when
            // the pointer crosses the button's edge.
            FGridStatus = cgsBtnSel;
            FDrgMousPos = TPoint(X, Y);
            Invalidate();
            return;
        }
    }
    if (Button == mbRight && X > FVisibleRect.Left) {
        UpdatePopUpmenu_Data(false);
        PopupAtPointer(X, Y);
    }
    TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
}

bool TCustomCoolDBGridImp::OverClearFiltersButton(TMouseButton Button, int X, int Y) const
{
    // MouseDown asks this twice: to let the press through although a filter cell holds invalid
    // text, and to arm the button. The rectangle alone is not enough, as the button counts only
    // while some filter is set and the data is active.
    return Button == mbLeft && is_inRect(X, Y, FFCancelBtnRect) && FColumns->GetIsAnyFilterSet() &&
           FDataLink->Active();
}

void TCustomCoolDBGridImp::MouseDownIndicator(TMouseButton, TShiftState Shift, int X, int Y)
{
    if (!FDataLink->Active() || Y <= FVisibleRect.Top || Y >= FVisibleRect.Bottom)
        return;
    const int r = idRows(Y);
    if (r < 0)
        return;
    // A double press gives the row its default height and forgets the height stored for its
    // record. The record number is read while r still stands for the pressed record, before the
    // buffer count is worked out again for the changed height. With cgoAutoRowResizing the press
    // is handled as a single one.
    if (Shift.Contains(ssDouble) && !FOptions.Contains(cgoAutoRowResizing)) {
        SetRowHeight(r, FDefaultRowHeight);
        CustomHeight_Del(RecNoOfRow(r));
        UpdateBufferCount();
        FVerticalOffset = 0;
        RecalculateVerticalOffset();
        Invalidate();
        return;
    }
    // With check boxes shown, the left 16 pixels belong to the box, so a press there does not post
    // the edited row. MouseMoveNormal uses the same limits for the hint that offers the saving,
    // and the two must stay equal.
    const int MinX = FOptions.Contains(cgoCheckSelect) ? 16 : 1;
    if ((DataSetInState(dsEdit) || DataSetInState(dsInsert)) && X > MinX && X < FVisibleRect.Left) {
        PostEditedRow();
        return;
    }
    if (FOptions.Contains(cgoCheckSelect)) {
        // Only X from 4 to 19 switches the mark; a press elsewhere in the column changes nothing,
        // since the branch returns either way.
        if (Check_AllCorrectFill(false, true) && X > 3 && X < 20) {
            const int Old = FDataLink->ActiveRecord();
            // The row type and the mark are read for the active record, so the pressed row is made
            // active for a moment. TryFinally puts the old row back even when the switch throws;
            // otherwise the grid would stay on another record without a real move.
            FDataLink->SetActiveRecordValue(r);
            TryFinally(
                [&] {
                    if (GetActiveRowType() == rtDataRow)
                        FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
                },
                [&] { FDataLink->SetActiveRecordValue(Old); });
            SendGridEvent(9, QString());
            InvalidateDataROW(r, true, false);
        }
        return;
    }
    if (FOptions.Contains(cgoMultiSelect) && Check_AllCorrectFill(false, true)) {
        FMouseIsDown = true;
        // The block starts with one whole row: both ends are this record and the columns run from
        // 0 to the last one, 0 to 5 with six columns. FMouseIsDown then lets MouseMoveBlock pull
        // the second end along. Marked rows are dropped unless Ctrl is held.
        FSelection.SelectRowIdx = FSelection.SelectRowIdx2 = RecNoOfRow(r);
        FSelSel = true;
        if (!Shift.Contains(ssCtrl) && GetDataBookmarksCount() > 0) {
            ClearBookmarks();
            SendGridEvent(9, QString());
            Invalidate();
        }
        FSelection.SelectColIdx = 0;
        FSelection.SelectColIdx2 = ColCount() - 1;
        InvalidateDataROW(r, true, false);
    }
}

// True means the press is used up and MouseDown stops; false lets it go on to the zones tested
// after the title.
bool TCustomCoolDBGridImp::MouseDownTitle(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && FSizingIndex != -1 && FSizingStart != -1 && FOptions.Contains(cgoColSizing) && X > 0 &&
        X <= FVisibleRect.Right + 1) {
        // The limits are tested here as well because MouseMoveNormal sets FSizingIndex for the
        // last column at the right edge without testing them. A column of fixed width swallows the
        // press and starts no mode, so it is neither sized nor sorted.
        if (ColumnResizable(FSizingIndex)) {
            FGridStatus = cgsColSizing;
            FSizingPos = X;
            DrawSizingLine(FSizingPos, FVisibleRect.Bottom);
        }
        TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
        return true;
    }
    if (FOptions.Contains(cgoIndicators) && X < FVisibleRect.Left) {
        if (Button == mbLeft && FOptions.Contains(cgoFilters))
            SetFilterVisible(!FFilterVisible);
        else if (Button == mbRight) {
            const TPoint P = OriginalClientToScreen(TPoint(X, Y));
            UpdatePopUpmenu_Visible(P);
            FPopUp->Popup(P.X, P.Y);
        }
        TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
        return true;
    }
    if (X < FVisibleRect.Left || X > FVisibleRect.Right)
        return false;
    const int c = idColumns(X);
    if (c < 0)
        return false;
    // c is the column under the pointer, while t is the title cell at this height. They differ
    // when the press hits the title of a parent column that spans several others.
    const int t = TitleClickGetColidx(c, Y);
    if (Button == mbRight) {
        // A right press records the title but does not enter cgsTitleDown, so neither a drag nor a
        // sort can follow from it. MouseUpNormal can clear the index later.
        FTitleDown.DownIdx = t;
        Invalidate();
        UpdatePopUpmenu_Title(c, t);
        PopupAtPointer(X, Y);
        return true;
    }
    if (Button != mbLeft)
        return false;
    // The block of columns under the pressed title cell: every column it heads, within c's band.
    TTitleCellDown &D = FTitleDown;
    D.MovingStart = D.MovingStop = c;
    const TCoolColumn *TC = Col(t);
    const TCoolColumn *Parent = TC ? TC->GetParentColumn() : nullptr;
    D.MovingParentIdx = Parent ? FColumns->GetColumnIndexByUniqueID(Parent->UniqueID()) : -1;
    D.MovingWidth = Col(c)->Width();
    // A title block is not collected across the edge of a fixed band. With ten columns,
    // LLastVisBand 1 and RFirstVisBand 8, a press on column 0 searches 0 to 1, on column 4 it
    // searches 2 to 7 and on column 9 it searches 8 to 9.
    const bool Left = c <= FBandData.LLastVisBand, Right = c >= FBandData.RFirstVisBand;
    const int From = Left ? 0 : Right ? FBandData.RFirstVisBand : FBandData.LLastVisBand + 1;
    const int To = Left ? FBandData.LLastVisBand : Right ? ColCount() - 1 : FBandData.RFirstVisBand - 1;
    // Walks outwards from c until a column no longer belongs under t; a title that is its own
    // column keeps just c. Hidden columns and parents extend the range but add no width. Say c is
    // 4 with width 80, column 3 is 60 wide, column 5 is hidden and all belong to t: the range is 3
    // to 5 and the width 140.
    for (int i = c - 1; i >= From && t != c && IsChild(t, i); --i) {
        D.MovingStart = i;
        if (Col(i)->Visible() && IsLeaf(i))
            D.MovingWidth += Col(i)->Width();
    }
    for (int i = c + 1; i <= To && t != c && IsChild(t, i); ++i) {
        D.MovingStop = i;
        if (Col(i)->Visible() && IsLeaf(i))
            D.MovingWidth += Col(i)->Width();
    }
    D.MovingIndex = D.MovingStart;
    // The left edge of the whole block, not of the pressed column. MouseMove subtracts it from the
    // pointer to tell the drag object at which point the block was grabbed.
    D.MovingPos = ColumnPosition(D.MovingStart);
    FDrgMousPos = TPoint(X, Y);
    if (t >= 0) {
        // Whether this becomes a sort or a move is still open: MouseMove turns it into a drag once
        // the pointer leaves the threshold, and otherwise MouseUpTitle handles the click.
        FGridStatus = cgsTitleDown;
        D.DownIdx = t;
        MakeColumnVisible(c, false, false);
        Invalidate();
        TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
        return true;
    }
    return false;
}

void TCustomCoolDBGridImp::MouseDownCell(TShiftState Shift, int X, int Y, int c, int r)
{
    FMouseIsDown = true;
    TCoolColumn *C = Col(c);
    const int CellX = X - ColumnPosition(c), CellY = Y - RowPosition(r);
    // The first visible column can begin with an offset that belongs to the row and not to its
    // cell. With an offset of 32, a press at 10 inside the column only settles pending edits here;
    // MouseUpNormal makes the same test on release and calls OnLevelClick.
    if (c == FBandData.FirstVisCol && CellX < GetRowsFirstColOfs(r)) {
        if (Check_AllCorrectFill(true, true)) {
            CheckEdit(true, false);
            Invalidate();
        }
        return;
    }
    const bool Double = Shift.Contains(ssDouble);
    // Runs while the old cell is still current; OnCellClick below runs after the move. A handler
    // that needs the cell being left has to use this one.
    if (!Double && BeforeCellClick)
        BeforeCellClick(this, mbLeft, Shift, CellX, CellY, c, r);
    const int Rec = RecNoOfRow(r);
    // A plain press sets the fixed end of a block. Shift must leave that end alone so that the
    // block can grow from it, and Ctrl sets its own range further down. The check is skipped when
    // the anchor already lies on this record.
    if (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) {
        if (FSelection.SelectRowIdx == Rec || Check_AllCorrectFill(false, true)) {
            FSelection.SelectRowIdx = Rec;
            FSelection.SelectColIdx = c;
            FSelSel = true;
        }
    }
    const int Act = FDataLink->ActiveRecord();
    // Remembers whether the row was active before this press, because by the time of the release
    // the pressed row is active in either case. MouseUpNormal opens an editor by its button only
    // for such a press.
    FMUpSR = r == Act;
    if (!(r == Act && c == FSelectedColumn)) {
        if (FOptions.Contains(cgoMultiSelect) && Shift.Contains(ssShift)) {
            // The block grows to the pressed cell; the current cell stays.
            if (!Shift.Contains(ssCtrl) && GetDataBookmarksCount() > 0) {
                ClearBookmarks();
                SendGridEvent(9, QString());
            }
            FSelection.SelectRowIdx2 = Rec;
            // In row selection the block reaches the last column unless Alt asks for cells. With
            // eight columns and a press on column 3, the end becomes 7, or 3 with Alt.
            FSelection.SelectColIdx2 =
                FOptions.Contains(cgoRowSelect) && !Shift.Contains(ssAlt) ? ColCount() - 1 : c;
            FSelSel = true;
            Invalidate();
            TCustomCoolDBGrid::MouseDown(mbLeft, Shift, X, Y);
            return;
        }
        FSelectedColumn = c;
        if (r == Act) {
            DoChangeActiveCell();
            InvalidateDataROW(r, true, false);
        } else {
            if (!Check_AllCorrectFill(true, false))
                return;
            CheckEdit(true, false);
            // When Ctrl starts a set of marked rows, the row being left is marked first so that it
            // belongs to the set. This has to precede MoveBy, as the mark goes to the record that
            // is current at that moment.
            if (Shift.Contains(ssCtrl) && GetDataBookmarksCount() == 0 && FOptions.Contains(cgoRowSelect) &&
                !Shift.Contains(ssAlt) && GetActiveRowType() == rtDataRow)
                FBookmarks->SetCurrentRowSelected(true);
            FDataLink->MoveBy(r - FDataLink->ActiveRecord());
        }
    }
    // A double press that can open an editor does not raise OnCellDblClick. The event is left for
    // read-only cells or grids, for cgoIgnoreDblClick and for check boxes, whose value may still
    // be switched further down.
    const bool OpensEditor = !FOptions.Contains(cgoIgnoreDblClick) && !FOptions.Contains(cgoReadOnly) &&
                             !C->ReadOnly() && !IsCheckBoxType(C->ColumnDataType());
    if (!Double && OnCellClick)
        OnCellClick(this, mbLeft, Shift, CellX, CellY, c, r);
    else if (Double && !OpensEditor && OnCellDblClick)
        OnCellDblClick(this, mbLeft, Shift, CellX, CellY, c, r);
    // The answer is used only to decide whether the editor's button is looked for. The double
    // press below tests the read-only flags and CellDBlClick instead.
    bool CanEdit = !C->ReadOnly() && FDataLink->DataSet();
    if (CanEdit && OnCanEditCell)
        OnCanEditCell(this, c, r, C->Field(), CanEdit);
    // The press lies on the button of an editor that draws itself in the active row.
    bool OnButton = false;
    if (CanEdit && C->ColumnDataType() != cdtLink) {
        int LinkIdx = -1;
        IEditor *E = ReturnColumnEditor(c, LinkIdx);
        if (E && E->GetEditorFlags().Contains(efActiveRowDraw))
            if (auto *B = dynamic_cast<TCoolBtnEdit *>(E))
                OnButton = B->PointIsInButton(CellX, CellY, TRect(0, 0, C->Width(), GetRowHeight(r)));
    }
    // Dragging records starts only from a plain single press while browsing, and not from an
    // editor's button, whose release has to open the editor instead.
    if (FOptions.Contains(cgoDragDrop) && !OnButton && !Double && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt) &&
        !Shift.Contains(ssCtrl) && DataSetInState(dsBrowse)) {
        const TPoint Screen = ClientToScreen(TPoint(X, Y));
        // Without multiple selection such a press may always become a drag. With it, a drag starts
        // only on a marked row or, when nothing is marked, on the row that was already active;
        // other presses stay free for selecting a block. FMouseIsDown is cleared so that the same
        // movement does not also extend a block.
        if (!FOptions.Contains(cgoMultiSelect))
            BeginDrag(new TDragControlObjectEx(this), Screen, false, 40);
        else if ((GetDataBookmarksCount() > 0 && FBookmarks->CurrentRowSelected()) ||
                 (GetDataBookmarksCount() == 0 && FMUpSR)) {
            FMouseIsDown = false;
            BeginDrag(new TDragControlObjectEx(this), Screen, false, -1);
        }
    }
    if (!Double && Shift.Contains(ssCtrl) && FOptions.Contains(cgoMultiSelect)) {
        // Ctrl limits the block to the pressed record, and FSelSel tells whether it adds or
        // removes: a row that is already marked gives false. With six columns, a marked row or row
        // selection covers 0 to 5, while an unmarked row in cell mode covers only the current
        // column.
        FSelection.SelectRowIdx = FSelection.SelectRowIdx2 = Rec;
        FSelSel = !FBookmarks->CurrentRowSelected();
        const bool Cells = !FOptions.Contains(cgoRowSelect) || Shift.Contains(ssAlt);
        FSelection.SelectColIdx = FBookmarks->CurrentRowSelected() || !Cells ? 0 : FSelectedColumn;
        FSelection.SelectColIdx2 = FBookmarks->CurrentRowSelected() || !Cells ? ColCount() - 1 : FSelectedColumn;
        InvalidateDataROW(r, true, false);
        TCustomCoolDBGrid::MouseDown(mbLeft, Shift, X, Y);
        return;
    }
    // CellDBlClick may refuse the action through its argument. Otherwise a check box is switched,
    // a link opens no editor, and other types are scrolled into view and edited. A record already
    // in edit or insert state only needs its editor shown; a browsed one has to be put into
    // editing first. OnButton is passed on so that the editor knows the press hit its button.
    if (Double && !FOptions.Contains(cgoReadOnly) && !FOptions.Contains(cgoIgnoreDblClick) && !C->ReadOnly()) {
        bool Can = true;
        CellDBlClick(Can);
        if (Can && IsCheckBoxType(C->ColumnDataType()))
            ChangeCheckBoxField();
        else if (Can && C->ColumnDataType() != cdtLink) {
            MakeColumnVisible(c, true, false);
            if (DataSetInState(dsEdit) || DataSetInState(dsInsert))
                ShowCellEditor(true, OnButton);
            else
                DoEditRecord(true, OnButton);
        }
    }
    TCustomCoolDBGrid::MouseDown(mbLeft, Shift, X, Y);
}

// =============================================================================================
// Move

void TCustomCoolDBGridImp::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomCoolDBGrid::MouseMove(Shift, X, Y);
    switch (FGridStatus) {
    case cgsNormal:
        if (FEnPaint > 0)
            return;
        MouseMoveNormal(Shift, X, Y);
        return;
    case cgsRowSizing: {
        SetCursor(crVSplit);
        // The line is drawn with XOR, so drawing it again at the old place removes it. FSizingPos
        // must therefore not change between two calls except right after the erasing one. It holds
        // the limited position, so the line stops where the row height does.
        DrawSizingLine(FVisibleRect.Right, FSizingPos);
        const int h = IntAlign(Y - FSizingStart, FMinRowHeight, FMaxRowHeight);
        FSizingPos = FSizingStart + h;
        DrawSizingLine(FVisibleRect.Right, FSizingPos);
        return;
    }
    case cgsColSizing: MouseMoveColSizing(X); return;
    case cgsIndicatorSizing:
        SetCursor(crHSplit);
        DrawSizingLine(FSizingPos, FVisibleRect.Bottom);
        FSizingPos = FSizingStart + IntAlign(X - FSizingStart, FMinIndicatorWidth, FMaxIndicatorWidth);
        DrawSizingLine(FSizingPos, FVisibleRect.Bottom);
        return;
    case cgsTitleDown: {
        const int T = Mouse->DragThreshold();
        // Small movements in both directions leave the press a click, so a shaky hand still sorts.
        // With a threshold of 5, a shift by 5 is ignored and one by 6 starts the drag, provided
        // cgoColMoving is set.
        if ((std::abs(X - FDrgMousPos.X) <= T && std::abs(Y - FDrgMousPos.Y) <= T) ||
            !FOptions.Contains(cgoColMoving))
            return;
        FGridStatus = cgsNormal;
        CallApplicationCancelHint();
        if (FTitleDown.DownIdx != -1) {
            FDO = new TGridControlDragObject(this, X - FTitleDown.MovingPos, Y);
            FDO->FColIdx = FTitleDown.DownIdx;
            FDO->FGrid = this;
            // DownIdx is cleared before the repaint, so the title is no longer held as pressed,
            // but after the drag object has taken the index. The mode has to be cgsTitleDrag
            // before BeginDrag, because MouseUp leaves that mode alone when the focus is gone.
            FTitleDown.DownIdx = -1;
            Repaint();
            FGridStatus = cgsTitleDrag;
            BeginDrag(FDO, ClientToScreen(TPoint(X, Y)), true);
        }
        return;
    }
    case cgsSBSizing:
        SetCursor(crSizeWE);
        SetStatusBarWidth(std::max(X, GetDPIpix(100)));
        return;
    case cgsBtnSel: {
        // The old position is tested before it is overwritten; the grid repaints only when the
        // pointer enters or leaves the button, not on each movement.
        const bool Was = is_inRect(FDrgMousPos.X, FDrgMousPos.Y, FFCancelBtnRect);
        FDrgMousPos = TPoint(X, Y);
        if (Was != is_inRect(X, Y, FFCancelBtnRect))
            Invalidate();
        return;
    }
    default: return;
    }
}

void TCustomCoolDBGridImp::MouseMoveColSizing(int X)
{
    SetCursor(crHSplit);
    TCoolColumn *C = Col(FSizingIndex);
    if (!C)
        return;
    // Columns in the fixed bands do not move with the horizontal scroll bar, so sizing one never
    // scrolls the view.
    const bool Banded = FSizingIndex <= FBandData.LLastVisBand || FSizingIndex >= FBandData.RFirstVisBand;
    if (!Banded && FhHorz) {
        TScrollInfo Info;
        Info.fMask = SIF_ALL;
        GetScrollInfo(FhHorz->Handle(), SB_CTL, Info);
        const int Pos = getHScrollPos();
        // Past the left edge the view scrolls back by 10 as long as the column keeps more than 10
        // pixels. With FSizingStart 300, scroll position 200, a left edge of 140 and X 130, the
        // rest is 130 + 200 - 10 - 300 = 20, so it scrolls. The line is erased at its old place
        // before the content moves under it.
        if (X < FVisibleRect.Left && Pos > Info.nMin && X + Pos - 10 - FSizingStart > 10) {
            DrawSizingLine(FSizingPos, FVisibleRect.Bottom);
            setHScrollPos(Pos - 10);
            FLineShown = false;
            Invalidate();
        } else if (X > FVisibleRect.Right && Pos < Info.nMax) {
            DrawSizingLine(FSizingPos, FVisibleRect.Bottom);
            setHScrollPos(Pos + 10);
            FLineShown = false;
            Invalidate();
        }
    }
    if (FLineShown)
        DrawSizingLine(FSizingPos, FVisibleRect.Bottom);
    // Read again because the scrolling above may have changed it. FSizingStart counts from the
    // start of the scrolled content while X counts from the window: with start 300, position 120
    // and X 260 the width is 80. A minimum of 100 raises it, and the line goes to 300 + 100 - 120
    // = 280.
    const int Pos = getHScrollPos();
    FSizingPos = X;
    int W = X + Pos - FSizingStart;
    if (C->MinWidth() >= 0 && W < C->MinWidth())
        W = C->MinWidth();
    if (C->MaxWidth() >= 0 && W > C->MaxWidth())
        W = C->MaxWidth();
    FSizingPos = FSizingStart + W - Pos;
    if (FSizingIndex == FBandData.FirstVisCol) {
        // The first visible column must hold the row's leading offset as well as its own minimum:
        // an offset of 32 and a minimum of 20 keep the line at least 52 from the column's start.
        const int Least = GetRowsFirstColOfs(FDataLink->Active() ? FDataLink->ActiveRecord() : 0) + C->MinWidth();
        if (W < Least)
            FSizingPos = FSizingStart + Least - Pos;
    }
    // A band column leaves the scrolled middle at least 50 pixels.
    if (Banded) {
        const int Middle = FBandData.RBandPosX - FBandData.DataPosX;
        // Grow is how far the line lies beyond the column's present right edge. With a middle of
        // 200 and a growth of 180 only 20 would remain, so the line goes back by 180 - 150 = 30. A
        // middle already under 50 allows no growth, and shrinking is never limited here.
        const int Grow = FSizingPos - (FSizingStart - Pos + C->Width());
        if (Grow > 0 && Middle - Grow < 50)
            FSizingPos -= Grow - std::max(Middle - 50, 0);
    }
    DrawSizingLine(FSizingPos, FVisibleRect.Bottom);
}

QString TCustomCoolDBGridImp::FilterCellHint(int c)
{
    TCoolColumn *C = Col(c);
    // An empty result means there is nothing to show; the callers test for it and leave the hint
    // as it is or treat the zone as having none.
    if (c < 0 || !C || !C->isFilterVisible() || !C->Filter())
        return QString();
    return C->Title()->Caption() + QStringLiteral("  \r\n") + C->Filter()->GetTextDescription();
}

QString TCustomCoolDBGridImp::TitleHint(int TitleIdx)
{
    TCoolColumn *C = Col(TitleIdx);
    if (!C)
        return QString();
    const QString Br = QStringLiteral("<br><br>");
    // The text is built as HTML in a fixed order: the column's own hint, the filter if one is set,
    // the sort direction and priority if sorted, and last what a press on the title does. That
    // last part mentions sorting only when the column allows it.
    QString S = C->Hint() + Br;
    if (C->GetFilterIsSet() && C->Filter()) {
        S += QStringLiteral("<b><ico src=\"idx:371\"> ") + sTxtGridFilterIsSet + QStringLiteral(" <font color=\"#006633\">");
        if (C->Title()->ImageIndex() >= 0)
            S += QStringLiteral("<ico src=\"idx:%1\"> ").arg(C->Title()->ImageIndex());
        S += C->Title()->Caption() + QStringLiteral(" </font></b>");
        S += QStringLiteral(" ") + FilterTypeDescription(C->Filter()->GetFilterType()) + QStringLiteral(" \"") +
             C->Filter()->GetHistoricalFilterNameToDisplay(-1) + QStringLiteral("\"") + Br;
    }
    if (C->SortType() != csrtNo)
        S += QStringLiteral("<b><ico src=\"idx:%1\"> ").arg(C->SortType() == csrtAsc ? 402 : 403) +
             (C->SortType() == csrtAsc ? sTxtGridSortAscending2 : sTxtGridSortDescending2) + QStringLiteral("</b> ") +
             sTxtGridSortPriority + QStringLiteral(" <b>") + QString::number(C->SortPriority()) +
             QStringLiteral("</b>") + Br;
    if (C->EnableSort())
        S += QStringLiteral("<ico src=\"idx:%1\"> %2<br><ico src=\"idx:%3\"> %4")
                 .arg(484)
                 .arg(sTxtGridChangeSort)
                 .arg(483)
                 .arg(sTxtGridWorkWithColumn);
    else
        S += QStringLiteral("<ico src=\"idx:%1\"> %2").arg(483).arg(sTxtGridWorkWithColumn);
    return S;
}

void TCustomCoolDBGridImp::MouseMoveNormal(TShiftState Shift, int X, int Y)
{
    TCursor Cur = crDefault;
    // Both are found anew on each movement, so a press acts on the edge under the pointer and not
    // on one passed earlier. Each zone below fills them only when the pointer is close to an edge.
    FSizingIndex = -1;
    FSizingStart = -1;
    bool Hinted = false;
    const TPoint OldHiLi = FHiLiCell;
    const int OldFilterIdx = FHiLiFilterIdx;
    const bool Active = FDataLink->Active();

    if (Y > 0 && Y < FTitleHeight) {
        if (FOptions.Contains(cgoColSizing)) {
            if (X >= FVisibleRect.Left - 5 && X < FVisibleRect.Right - 3) {
                if (FOptions.Contains(cgoIndicatorSizing) && FOptions.Contains(cgoIndicators) &&
                    X >= FVisibleRect.Left - 2 && X <= FVisibleRect.Left + 1) {
                    Cur = crSizeWE;
                    // The left edge of the indicator, from which its width is measured. With the
                    // data starting at 24 and a width of 24, the start is 0, and dragging to X 40
                    // asks for a width of 40. FSizingIndex stays -1, which is how MouseDown knows
                    // this edge.
                    FSizingStart = FVisibleRect.Left - FIndicatorWidth;
                } else {
                    const int c = idColumnsVertLine(X, true);
                    if (c >= 0 && ColumnResizable(c)) {
                        Cur = crSizeWE;
                        FSizingIndex = c;
                    } else
                        FSizingStart = -1;
                }
            } else if (X >= FVisibleRect.Right - 3 && X <= FVisibleRect.Right + 1) {
                // The pointer may be one pixel outside the view here; std::min brings it back so
                // that the last column is still found.
                const int c = idColumns(std::min(X, FVisibleRect.Right));
                if (c >= 0) {
                    Cur = crSizeWE;
                    FSizingIndex = c;
                    // The scroll position is added because MouseMoveColSizing and MouseUp work
                    // from a start in scrolled content. A column at 180 in a view scrolled by 120
                    // starts at 300.
                    FSizingStart = ColumnPosition(c) + getHScrollPos();
                }
            }
        }
        if (ShowHint()) {
            const int c = idColumns(X);
            if (c >= 0) {
                const int t = TitleClickGetColidx(c, Y);
                // The title index serves as the hint's identity: ChangeHint does nothing while the
                // pointer stays on one title, and switches when it reaches another even if both
                // texts are equal.
                ChangeHint(t, X, Y, TitleHint(t), drw_html, 0, -1);
                Hinted = true;
            }
        }
    } else if (X > 0 && X < FVisibleRect.Left && FOptions.Contains(cgoIndicators)) {
        if (Y > FVisibleRect.Top) {
            // This branch writes FSizingStart only to reset it when the row cannot be sized, so
            // the start of a sizable row has to come out of this call.
            const int r = idRowsHorzLine(Y, true);
            if (r >= 0 && FOptions.Contains(cgoRowSizing) && Active) {
                Cur = crSizeNS;
                FSizingIndex = r;
            } else
                FSizingStart = -1;
            const int MinX = FOptions.Contains(cgoCheckSelect) ? 16 : 1;
            const int ar = idRows(Y);
            if (Cur == crDefault && Active && ar >= 0 && ar == FDataLink->ActiveRecord() && X > MinX &&
                (DataSetInState(dsEdit) || DataSetInState(dsInsert))) {
                ChangeHint(0, X, Y, sTxtGridSaveForClick, drw_standart, 0, -1);
                Hinted = true;
            }
        } else if (FOptions.Contains(cgoFilters) && Y < FVisibleRect.Top) {
            const bool Blesk = FFilterVisible && Y > FTitleHeight;
            ChangeHint(Blesk ? 1 : 0, X, Y, Blesk ? sTxtGridFilter : sTxtGridHintPlus, drw_html, 0, -1);
            Hinted = true;
        }
    } else if (FFilterVisible && Y > FTitleHeight && Y < FVisibleRect.Top) {
        const int c = idColumns(X);
        // The column is kept even when it has no hint. UpdateFilterCellHint compares it with the
        // hint's id to learn whether the pointer is still over the cell that the hint describes.
        FHiLiFilterIdx = c;
        if (const QString H = FilterCellHint(c); !H.isEmpty()) {
            ChangeHint(c, X, Y, H, drw_textwtitle, 10, -1);
            Hinted = true;
        }
    } else if (FOptions2.Contains(cgoShowFooter) && Active && Y > FVisibleRect.Bottom &&
               Y < FVisibleRect.Bottom + FFooterHeight && X > FVisibleRect.Left && X < FVisibleRect.Right) {
        const int c = idColumns(X);
        if (c >= 0 && Col(c)->FooterSummaryType() != cstNone) {
            TCoolColumn *C = Col(c);
            // The hint is placed from the column and the lower edge of the data, not from the
            // pointer, so it appears at one place for the whole footer cell.
            ChangeHint(c, ColumnPosition(c) + 14, FVisibleRect.Bottom - 18,
                SummaryName(C->FooterSummaryType()) + QStringLiteral("(") + C->Title()->Caption() +
                    QStringLiteral(")  \r\n") + C->FooterSummaryText(),
                drw_textwtitle, 10, -1);
            Hinted = true;
        }
    } else if (Active && ShowHint() && X > FVisibleRect.Left && Y > FVisibleRect.Top && Y < FVisibleRect.Bottom) {
        const int c = idColumns(X), r = idRows(Y);
        // Only link cells are remembered for highlighting. The comparison with the old value at
        // the end repaints the grid when the pointer enters or leaves one.
        FHiLiCell = TPoint(-1, -1);
        if (c >= 0 && r >= 0) {
            TCoolColumn *C = Col(c);
            if (C->ColumnDataType() == cdtLink) {
                Cur = crHandPoint;
                FHiLiCell = TPoint(c, r);
            }
            const int Left = ColumnPosition(c), Top = RowPosition(r);
            const int Right = Left + C->Width();
            const int Mark = GetDPIpix(8);
            const int Old = FDataLink->ActiveRecord();
            // Field values are read from the active record, so the row under the pointer is made
            // active while the hint is put together. The old row must come back on every path,
            // which is why the work runs inside TryFinally.
            FDataLink->SetActiveRecordValue(r);
            TryFinally(
                [&] {
                    // The corner is a square at the top right of the cell. With a right edge of
                    // 200, a top of 40 and a mark of 8 pixels, it takes X from 192 and Y up to 48.
                    // It is tried first, then text that overflows the cell, then the column's
                    // handler or data link, and the first that applies ends the search.
                    const bool Corner = X >= Right - Mark && Y <= Top + Mark;
                    // The cell states can hold fewer rows or columns than the view, so both sizes
                    // are tested before the flags are read.
                    const bool Overflow = r < int(FCellState.size()) && c < int(FCellState[size_t(r)].size()) &&
                                          !(FCellState[size_t(r)][size_t(c)].Flags & OMask).Empty();
                    if (Corner && (C->HintField() || C->ColumnDataType() == cdtCatalogImg)) {
                        ChangeHint(r * 1000 + c, X, Y, GetColumnDataHint(c), drw_standart, 0, -1);
                        Hinted = true;
                    } else if (FOptions.Contains(cgoShowDataHint) && Overflow && C->Field() && X >= Right - Mark) {
                        TZpField *F = C->Field();
                        QString Text = F->AsString();
                        if ((C->ColumnDataType() == cdtCatalog || C->ColumnDataType() == cdtCatalogImg) &&
                            C->Catalog()) {
                            // A catalogue column stores a value but shows the text of its item, so
                            // the hint has to show that text as well. A value without an item
                            // gives an empty text.
                            TCatalogItem *Item = C->Catalog()->LocateItemByDBValue(Text, F->IsNull());
                            Text = Item ? Item->DisplayText() : QString();
                        }
                        const bool Html = C->ColumnDataType() == cdtHtml;
                        ChangeHint(r * 1000 + c, X, Y, Text, Html ? drw_html : drw_standart, Html ? C->Width() : 0,
                            -1);
                        Hinted = true;
                    } else if (C->OnGetCellHint || C->DataLink()) {
                        TDataHintStruct H;
                        H.min_width = C->Width();
                        H.x = X - Left;
                        H.y = Y - Top;
                        if (C->OnGetCellHint)
                            C->OnGetCellHint(C, FDataLink->DataSet(), H);
                        else
                            C->DataLink()->GetDataHint(H);
                        if (H.show_hint) {
                            // A handler may give its hint an id of its own, for instance to tell
                            // parts of a cell apart. Otherwise one is made from the cell: row 3
                            // and column 7 give 3007, shifted to 769792, which keeps it apart from
                            // the plain 3007 used by the hints above.
                            const int Id = H.id != 0 ? H.id : ((r * 1000 + c) << 8);
                            ChangeHint(Id, X, Y, H.text, H.html_hint ? drw_html : drw_text, C->Width(), H.min_width);
                            Hinted = true;
                        }
                        if (H.help_cursor)
                            Cur = crHelp;
                    }
                },
                [&] { FDataLink->SetActiveRecordValue(Old); });
        }
    } else if (FOptions.Contains(cgoStatusBar) && Y > FVisibleRect.Bottom && X > 2 && X < FStatusBarWidth + 4) {
        ChangeHint(0, X, Y, FormatXString(sTxtGridInfoHint), drw_standart, 0, -1);
        Hinted = true;
        if (X > FStatusBarWidth - 4)
            Cur = crSizeWE;
    }
    // No zone claimed the pointer, so a hint left over from the previous zone is taken down.
    if (!Hinted && !GetHint().isEmpty())
        HideGridHint();
    SetCursor(Cur);
    if (!(Y > FVisibleRect.Top && Y < FVisibleRect.Bottom && X > FVisibleRect.Left))
        FHiLiCell = TPoint(-1, -1);
    if (!(FFilterVisible && Y > FTitleHeight && Y < FVisibleRect.Top))
        FHiLiFilterIdx = -1;
    if (OldHiLi.X != FHiLiCell.X || OldHiLi.Y != FHiLiCell.Y || OldFilterIdx != FHiLiFilterIdx)
        Invalidate();

    // FMouseIsDown ties the held button to a press that began in a cell or a row indicator, and an
    // anchor of -1 means that no block was started.
    if (Active && FOptions.Contains(cgoMultiSelect) && Shift.Contains(ssLeft) && FMouseIsDown &&
        FSelection.SelectRowIdx != -1)
        MouseMoveBlock(Shift, X, Y);
}

void TCustomCoolDBGridImp::MouseMoveBlock(TShiftState Shift, int X, int Y)
{
    // A pointer above the data counts as the first row. One below it, or in the empty space after
    // the last record, counts as the last row, and as 0 when there are none.
    int r = idRows(Y);
    if (Y <= FVisibleRect.Top)
        r = 0;
    else if (Y >= FVisibleRect.Bottom || r < 0)
        r = std::max(FRowCount - 1, 0);
    const bool Outside = Y <= FVisibleRect.Top || Y >= FVisibleRect.Bottom || X <= FVisibleRect.Left ||
                         X >= FVisibleRect.Right;
    if (Outside) {
        // Painting and scroll handling are held back while the record, the heights and the
        // horizontal position change, so the grid is drawn once in its final state. The second
        // function turns both on again even if a move fails.
        InternalDisablePaint();
        DisableScroll();
        TryFinally(
            [&] {
                // Both distances aim outside the rows in view, so the records have to scroll. With
                // row 4 active of 20, a pointer above gives -5, one row before the first, and a
                // pointer below gives 17, which leads to 21 while the last row is 19.
                if (Y <= FVisibleRect.Top)
                    FDataLink->MoveBy(-(FDataLink->ActiveRecord() + 1));
                else if (Y >= FVisibleRect.Bottom)
                    FDataLink->MoveBy(FDataLink->BufferCount() - FDataLink->ActiveRecord() + 1);
                if (Y <= FVisibleRect.Top || Y >= FVisibleRect.Bottom)
                    RecalculateHeights();
                if (FhHorz && (X <= FVisibleRect.Left || X >= FVisibleRect.Right)) {
                    TScrollInfo Info;
                    Info.fMask = SIF_ALL;
                    GetScrollInfo(FhHorz->Handle(), SB_CTL, Info);
                    const int Pos = getHScrollPos();
                    // Each step is a twentieth of the scroll range: 100 for a range of 2000.
                    if (X <= FVisibleRect.Left && Pos > 0)
                        setHScrollPos(Pos - Info.nMax / 20);
                    else if (X >= FVisibleRect.Right)
                        setHScrollPos(Pos + Info.nMax / 20);
                }
            },
            [&] {
                EnableScroll(true, false);
                InternalEnablePaint(true);
            });
    }
    // The column and the record are looked up only now, because the scrolling above may have put
    // others at the same place.
    const int c = idColumns(X);
    const int Rec = RecNoOfRow(r);
    const bool WholeRows = FOptions.Contains(cgoRowSelect) && !Shift.Contains(ssAlt);
    const bool OnAnchor = Rec == FSelection.SelectRowIdx && (WholeRows || c == FSelection.SelectColIdx);
    const bool OnEnd = Rec == FSelection.SelectRowIdx2 && (WholeRows || c == FSelection.SelectColIdx2);
    // The movement changed nothing: the pointer is still on the pressed cell and no block exists
    // yet, or the block already ends here. Without this test each small movement would repaint the
    // grid, and a plain click could count as the start of a block.
    if ((OnAnchor && FSelection.SelectRowIdx2 == -1) || OnEnd)
        return;
    if (OnAnchor && FSelection.SelectRowIdx2 == FSelection.SelectRowIdx &&
        (WholeRows || FSelection.SelectColIdx2 == c))
        return;
    // The event is sent once per press, at the first real extension; MouseDown clears the flag.
    if (!Fbegselect) {
        Fbegselect = true;
        SendGridEvent(7, QString());
    }
    if (WholeRows && FSelSel) {
        FSelection.SelectColIdx = 0;
        FSelection.SelectColIdx2 = ColCount() - 1;
    }
    FSelection.SelectRowIdx2 = Rec;
    // Beside the columns c is negative, and the block keeps the column it had reached while its
    // rows still follow the pointer.
    if (c >= 0 && !WholeRows)
        FSelection.SelectColIdx2 = c;
    Invalidate();
}

// =============================================================================================
// Release

void TCustomCoolDBGridImp::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomCoolDBGrid::MouseUp(Button, Shift, X, Y);
    // The focus may be in the cell editor or in the filter cell instead of the grid itself; the
    // release still counts as the grid's own then. If it is in none of them, the press is
    // abandoned without applying a size, a sort or a click.
    const bool EditorFocused = FActiveEditor && FActiveEditor->EditorFocused();
    const bool FilterFocused =
        FFilterEdit && (FFilterEdit->Focused() || (FFilterEdit->EditX() && FFilterEdit->EditX()->Focused()));
    if (!Focused() && !EditorFocused && !FilterFocused) {
        FMouseIsDown = false;
        FvkShiftDown = false;
        FSelection = TSelection{-1, -1, -1, -1};
        // A drag mode does not outlive its button: the line goes and the grid browses again.
        if (FGridStatus != cgsTitleDrag && FGridStatus != cgsCustomFilter) {
            if (FLineShown)
                DrawSizingLine(FLinePos.X, FLinePos.Y);
            FTitleDown.DownIdx = -1;
            FGridStatus = cgsNormal;
            SetCursor(crDefault);
        }
        return;
    }
    // Only without a mode does a release here belong to the filter row. A sizing drag or a title
    // press that ends over it must reach the switch below to be finished.
    if (FGridStatus == cgsNormal && FFilterVisible && Y > FTitleHeight && Y < FVisibleRect.Top &&
        X > FVisibleRect.Left && FDataLink->Active()) {
        FilterBox_MouseUp(Button, Shift, X, Y);
        return;
    }
    switch (FGridStatus) {
    case cgsNormal: MouseUpNormal(Button, Shift, X, Y); return;
    case cgsRowSizing: {
        // The line is erased while the mode is still set, because DrawSizingLine and XorSizingLine
        // choose its direction and limits by FGridStatus. With the mode reset first, a vertical
        // line would be drawn over the horizontal one and the old one would stay.
        DrawSizingLine(FVisibleRect.Right, FSizingPos);
        FGridStatus = cgsNormal;
        int h = IntAlign(FSizingPos - FSizingStart, FMinRowHeight, FMaxRowHeight);
        const int Rec = RecNoOfRow(FSizingIndex);
        // With Alt the dragged height is not applied: the heights are updated and the one stored
        // for this record is deleted. Otherwise the height is set on the row and stored by record
        // number, so that it follows the record when the grid scrolls.
        if (Shift.Contains(ssAlt)) {
            h = FDefaultRowHeight;
            UpdateRowHeights(true, true);
            CustomHeight_Del(Rec);
        } else {
            SetRowHeight(FSizingIndex, h);
            CustomHeight_Set(Rec, h);
        }
        RecalculateHeights();
        UpdateBufferCount();
        SetCursor(crDefault);
        Invalidate();
        return;
    }
    case cgsColSizing: {
        DrawSizingLine(FSizingPos, FVisibleRect.Bottom);
        FGridStatus = cgsNormal;
        if (TCoolColumn *C = Col(FSizingIndex)) {
            // The same sum as in MouseMoveColSizing: a line at 280, a scroll position of 120 and a
            // start of 300 give a width of 100. The limits are applied again because the line may
            // have been moved after they were checked.
            int W = FSizingPos + getHScrollPos() - FSizingStart;
            if (C->MinWidth() >= 0)
                W = std::max(W, C->MinWidth());
            if (C->MaxWidth() >= 0)
                W = std::min(W, C->MaxWidth());
            C->SetWidth(W);
        }
        // Zooming comes after the new width is in place, so it works with that width, and the
        // heights are computed last, from the final widths.
        if (FOptions.Contains(cgoAutoZoom))
            Zoom(true);
        ColumnsWidthChanged(true);
        RecalculateHeights();
        SetCursor(crDefault);
        Invalidate();
        return;
    }
    case cgsBleskDown:
        FGridStatus = cgsNormal;
        Invalidate();
        Filter_Apply_Check();
        return;
    case cgsIndicatorSizing:
        DrawSizingLine(FSizingPos, FVisibleRect.Bottom);
        FGridStatus = cgsNormal;
        SetIndicatorWidth(IntAlign(FSizingPos - FSizingStart, FMinIndicatorWidth, FMaxIndicatorWidth));
        SetCursor(crDefault);
        SettingsChanged();
        return;
    case cgsTitleDown: MouseUpTitle(Shift, X, Y); return;
    case cgsSBSizing:
        FGridStatus = cgsNormal;
        SetCursor(crDefault);
        SetStatusBarWidth(std::max(X, GetDPIpix(100)));
        SettingsChanged();
        return;
    case cgsBtnSel: {
        FGridStatus = cgsNormal;
        FDrgMousPos = TPoint(-1, -1);
        Invalidate();
        // Let go over the button (not after sliding off it): every filter goes, and the rows with it.
        // A filter cell still open goes too: its text was one of the conditions.
        if (is_inRect(X, Y, FFCancelBtnRect)) {
            FilterBox_Hide(false);
            Filter_ClearFilters(true);
        }
        return;
    }
    default: FMouseIsDown = false; return;
    }
}

void TCustomCoolDBGridImp::MouseUpNormal(TMouseButton, TShiftState Shift, int X, int Y)
{
    if (FFixedBorderStyle == gbsSingle && FTitleDown.DownIdx != -1) {
        FTitleDown.DownIdx = -1;
        Invalidate();
    }
    const int c = idColumns(X), r = idRows(Y);
    if (c >= 0 && r >= 0 && FDataLink->Active() && X > FVisibleRect.Left && Y > FVisibleRect.Top &&
        Y < FVisibleRect.Bottom && c == FBandData.FirstVisCol && X - ColumnPosition(c) < GetRowsFirstColOfs(r) &&
        Check_AllCorrectFill(true, true)) {
        CheckEdit(true, false);
        Invalidate();
        FDataLink->MoveBy(r - FDataLink->ActiveRecord());
        OnLevelClick(r, X - ColumnPosition(c), Y, Shift);
    } else if (c >= 0 && r >= 0 && FMUpSR && !Shift.Contains(ssDouble) && FDataLink->Active() &&
               !FOptions.Contains(cgoReadOnly) && !Col(c)->ReadOnly() && Col(c)->ColumnDataType() != cdtLink &&
               r == FDataLink->ActiveRecord()) {
        // A release on the button of the active cell's editor opens it with its button action.
        int LinkIdx = -1;
        // The same test as in MouseDownCell, where a press on the button held back the drag.
        // Opening here needs FMUpSR, so the press that first makes a row active does not open its
        // editor as well.
        IEditor *E = ReturnColumnEditor(c, LinkIdx);
        auto *B = E && E->GetEditorFlags().Contains(efActiveRowDraw) ? dynamic_cast<TCoolBtnEdit *>(E) : nullptr;
        if (B && B->PointIsInButton(X - ColumnPosition(c), Y - RowPosition(r),
                     TRect(0, 0, Col(c)->Width(), GetRowHeight(r)))) {
            FSelectedColumn = c;
            MakeColumnVisible(c, false, false);
            if (DataSetInState(dsEdit) || DataSetInState(dsInsert))
                ShowCellEditor(true, true);
            else
                DoEditRecord(true, true);
            DoChangeActiveCell();
        }
    }
    if (FOptions.Contains(cgoMultiSelect)) {
        // After a release with Shift the current record becomes the new fixed end and the other
        // end is dropped, ready for the next extension. Without Shift the temporary block is
        // cleared.
        if (FMouseIsDown && DataSetInState(dsBrowse) && Shift.Contains(ssShift) && FDataLink->Active()) {
            FSelection.SelectRowIdx = GetDataRecNo();
            FSelection.SelectRowIdx2 = -1;
            FvkShiftDown = false;
        } else if (FMouseIsDown)
            FSelection = TSelection{-1, -1, -1, -1};
    }
    FMouseIsDown = false;
}

void TCustomCoolDBGridImp::MouseUpTitle(TShiftState Shift, int X, int Y)
{
    FGridStatus = cgsNormal;
    const int Down = FTitleDown.DownIdx;
    if (Down != -1 && Y > 0 && Y < FVisibleRect.Top && X > FVisibleRect.Left && X < FVisibleRect.Right) {
        const int c = idColumns(X);
        // The release counts only on the title cell that was pressed, so sliding off it cancels
        // the click; Ctrl cancels it too. A parent title opens or closes the columns under it,
        // depending on whether the column under the pointer shows its title, and any other title
        // goes on to TitleCellClick.
        if (c >= 0 && TitleClickGetColidx(c, Y) == Down && !Shift.Contains(ssCtrl)) {
            if (IsParentOfAnyColumnByIdx(Down)) {
                if (Col(c)->TitleVisible())
                    SbalChildy(Down, false);
                else
                    RozbalChildy(Down, false);
                Invalidate();
            } else if (Col(Down)->TitleVisible())
                TitleCellClick(Down, Shift);
        }
    }
    FTitleDown.DownIdx = -1;
    Invalidate();
}

// =============================================================================================
// The sizing line

void TCustomCoolDBGridImp::XorSizingLine(int X, int Y)
{
    if (FBuffer.isNull())
        return;
    // The line is drawn into the buffer: its rows no longer show what they were painted with.
    ForgetRows();
    TCanvas B;
    B.BindDevice(&FBuffer);
    TryFinally(
        [&] {
            B.Pen()->SetColor(clWhite);
            B.Pen()->SetStyle(psDot);
            B.Pen()->SetWidth(1);
            // White with XOR inverts the pixels under each dot, so the line shows on any
            // background and a second drawing at the same place restores them exactly.
            B.Pen()->SetMode(pmXor);
            // The gaps between the dots keep the pixels under them.
            B.SetBkMode(TRANSPARENT);
            // The arguments change roles with the direction: in row sizing Y is the position and X
            // the length of the line, in the other modes X is the position and Y the length.
            if (FGridStatus == cgsRowSizing) {
                B.MoveTo(0, Y);
                B.LineTo(X, Y);
            } else {
                B.MoveTo(X, 0);
                B.LineTo(X, Y);
            }
        },
        [&] { B.Unbind(); });
}

void TCustomCoolDBGridImp::DrawSizingLine(int X, int Y)
{
    // Outside these limits nothing is drawn and FLineShown stays as it was. The erasing call
    // passes the same coordinates and is skipped as well, so the pairs stay matched. The
    // indicator's edge may lie left of the data, so that mode has no left limit.
    if (FGridStatus == cgsRowSizing) {
        if (Y <= FVisibleRect.Top || Y >= FVisibleRect.Bottom)
            return;
    } else if ((X < FVisibleRect.Left && FGridStatus != cgsIndicatorSizing) || X > FVisibleRect.Right)
        return;
    XorSizingLine(X, Y);
    // Each drawing turns the line on or off. MouseUp uses the flag together with FLinePos to
    // remove a line that an abandoned drag left behind.
    FLineShown = !FLineShown;
    FLinePos = TPoint(X, Y);
    // No canvas outside a paint: the buffer with the line is put on screen at once.
    FBlitOnly = true;
    TryFinally([&] { Repaint(); }, [&] { FBlitOnly = false; });
}

// =============================================================================================
// Hints

void TCustomCoolDBGridImp::ChangeHint(int id, int X, int Y, const QString &Text, THintDrwType DrwType, int WidthOfs,
    int MinWidth)
{
    if (MinWidth == -1)
        MinWidth = 250;
    // MouseMoveNormal calls this on each movement. While text, id and type are unchanged the hint
    // is left alone; otherwise it would be hidden and started again all the time.
    if (Text == GetHint() && id == FHintInfoData.id && DrwType == FHintInfoData.drwtyp)
        return;
    // The data is filled in before the hint is activated, because CMHintShow reads the colour,
    // type and id from it when the hint is about to appear.
    FHintInfoData.minwidth = MinWidth;
    FHintInfoData.drwtyp = DrwType;
    FHintInfoData.widthofs = WidthOfs;
    FHintInfoData.id = id;
    FHintInfoData.hintcolor = DrwType == drw_html ? cHtmlHintColour : cNoHintColour;
    CallApplicationHideHint();
    SetHint(Text);
    CallApplicationActivateHint(ClientToScreen(TPoint(X, Y)));
}

void TCustomCoolDBGridImp::UpdateFilterCellHint()
{
    // Only while the pointer is over the cell whose hint the grid holds.
    if (FHintInfoData.drwtyp != drw_textwtitle || FHintInfoData.id < 0 || FHiLiFilterIdx != FHintInfoData.id)
        return;
    const QString Old = GetHint();
    const QString New = FilterCellHint(FHintInfoData.id);
    if (Old.isEmpty() || New.isEmpty() || New == Old)
        return;
    SetHint(New);
    // The application's hint is replaced only if it still shows the long form of this cell's old
    // text, so a text set by something else is not overwritten.
    if (TGuiApplication *App = GuiApplication(); App && App->Hint() == TGuiApplication::GetLongHint(Old))
        App->SetHint(TGuiApplication::GetLongHint(New));
}

QString TCustomCoolDBGridImp::GetColumnDataHint(int ColIdx)
{
    TCoolColumn *C = Col(ColIdx);
    if (!C)
        return QString();
    QString S = C->Hint();
    if (!FDataLink->Active())
        return S;
    const bool CatalogType = C->ColumnDataType() == cdtCatalog || C->ColumnDataType() == cdtCatalogImg;
    // Uses the catalogue without testing it, so both calls below first make sure that the column
    // has one. A value without an item shows as question marks.
    auto Display = [&](TZpField *F) {
        TCatalogItem *Item = C->Catalog()->LocateItemByDBValue(F->AsString(), F->IsNull());
        return Item ? Item->DisplayText() : QStringLiteral("???");
    };
    // A hint field replaces the column's fixed hint. Its value is translated through the catalogue
    // only when it is the column's own field, as another field's value does not belong to that
    // catalogue. Without a hint field, only the cdtCatalogImg type shows its item's text.
    if (TZpField *H = C->HintField()) {
        S = H->AsString();
        if (CatalogType && C->Catalog() && H == C->Field())
            S = Display(H);
    } else if (C->ColumnDataType() == cdtCatalogImg && C->Field() && C->Catalog())
        S = Display(C->Field());
    return S;
}

void TCustomCoolDBGridImp::CMHintShow(TMessage &Message)
{
    auto *Info = reinterpret_cast<THintInfo *>(Message.LParam);
    if (!Info) {
        // A result other than 0 keeps the hint from being shown; it is also used below when the
        // text turns out empty.
        Message.Result = 1;
        return;
    }
    Info->HintData = static_cast<TControl *>(this);
    // A filter cell's state may have changed since the pointer came there (switched in its menu,
    // by a key, by the program): the hint tells the state it has now.
    const TPoint &P = Info->CursorPos;
    if (FHintInfoData.drwtyp == drw_textwtitle && FFilterVisible && P.Y > FTitleHeight && P.Y < FVisibleRect.Top &&
        P.X > FVisibleRect.Left) {
        // Compared with the stored id so that the text is refreshed only for the cell the hint was
        // made for; over another cell the next movement brings its own hint.
        const int c = idColumns(P.X);
        if (c == FHintInfoData.id)
            if (const QString H = FilterCellHint(c); !H.isEmpty() && H != GetHint())
                SetHint(H);
    }
    if (FHintInfoData.hintcolor != cNoHintColour)
        Info->HintColor = FHintInfoData.hintcolor;
    const QString H = GetComponentHint();
    if (H.isEmpty()) {
        Message.Result = 1;
        return;
    }
    Info->HintStr = H;
    Message.Result = 0;
}
