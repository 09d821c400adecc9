// The grid's keyboard: the key map (moves by cell, row, page and end, the Shift block, quick
// editing by typing, the check-box space bar, the Ctrl shortcuts), the key release that reports a
// held key's row change once, the keys the grid keeps from the form's dialog navigation, the
// title-click sort order, scrolling a column into view and placing the in-place editor.
#include "package/grid/CustomCoolDBGridImp.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolEditorLink.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/GridFilterBase.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/ScrollBars.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <vector>

namespace {

// KeyDown asks this so that the space bar can toggle the cell in place through
// ChangeCheckBoxField. ShowCellEditor accepts neither kind, so these cells never get a text
// editor.
bool IsCheckBoxKind(TColumnDataType T)
{
    return T == cdtCheckBox || T == cdtCheckBoxImg;
}

// The character a key types when quick editing starts: what the key press produced when it came
// from the keyboard; for a key sent as a message, the digits and letters it stands for. Empty for
// keys that type nothing (function keys, and keys whose character depends on the layout).
QString QuickEditText(WORD Key, TShiftState Shift)
{
    QString Typed;
    // When CurrentKeyText succeeds its answer is final. A press that produced two characters, or a
    // control character, gives an empty string, and the key-code rules below are not tried.
    if (CurrentKeyText(Typed)) {
        if (Typed.size() == 1 && Typed.at(0).isPrint())
            return Typed;
        return QString();
    }
    // The keypad codes are contiguous, so VK_NUMPAD0 + 7 gives the character 7.
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
        return QString(QChar(u'0' + (Key - VK_NUMPAD0)));
    // Letter key codes equal the capital letters, so the code of A stays "A" with Shift and
    // becomes "a" without it.
    if (Key >= 'A' && Key <= 'Z') {
        const QChar C(Key);
        return QString(Shift.Contains(ssShift) ? C : C.toLower());
    }
    // With Shift the digit row types signs that differ between layouts, so only the unshifted
    // digits are answered.
    if (Key >= '0' && Key <= '9' && !Shift.Contains(ssShift))
        return QString(QChar(Key));
    if (Key == VK_SPACE)
        return QStringLiteral(" ");
    return QString();
}

} // namespace

// =============================================================================================
// Keys the grid keeps, dialog characters, the editors' messages

bool TCustomCoolDBGridImp::IsAllowTab()
{
    // Tab belongs to the grid by option, or for as long as the record is being edited or inserted.
    // In the second case Tab walks on through the cells even though the option is off.
    if (FOptions.Contains(cgoAllowTAB))
        return true;
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    return DS && (DS->State() == dsEdit || DS->State() == dsInsert);
}

void TCustomCoolDBGridImp::CNKeyDown(TMessage &Message)
{
    const WORD Key = WORD(Message.WParam);
    // VK_PRIOR to VK_DOWN is one contiguous run of codes: Page Up, Page Down, End, Home and the
    // four arrows. Tab is claimed only when IsAllowTab agrees; otherwise it falls through to the
    // base class and can still leave the grid.
    if (Key == VK_RETURN || (Key >= VK_PRIOR && Key <= VK_DOWN) || (Key == VK_TAB && IsAllowTab())) {
        // The key goes to the grid's key handling, not to the form's dialog navigation.
        Message.Result = 1;
        return;
    }
    TCustomCoolDBGrid::WndProc(Message);
}

void TCustomCoolDBGridImp::CMDialogChar(TMessage &Message)
{
    // The modifiers come from the key data of the message itself. Because Ctrl must be up, a digit
    // typed with AltGr, which Windows reports as Ctrl with Alt, goes on to the inherited handler.
    const TShiftState Shift = KeyDataToShiftState(Message.LParam);
    const QChar C(char16_t(Message.WParam));
    // Alt with a digit belongs to the focused grid; no accelerator of the form fires.
    if (Focused() && Shift.Contains(ssAlt) && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) &&
        C >= u'0' && C <= u'9') {
        Message.Result = 1;
        return;
    }
    TCustomCoolDBGrid::CMDialogChar(Message);
}

// True tells the caller that the message was dealt with here; false leaves it to the caller's own
// dispatch.
bool TCustomCoolDBGridImp::KeysWndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_WANTSPECIALKEY: CNKeyDown(Message); return true;
    case WM_USER: WMUser(Message); return true;
    case cMsgShowCellEditor: WMShowCellEditor(Message); return true;
    default: return false;
    }
}

void TCustomCoolDBGridImp::EnableGridAction(TObject *, bool &CanEnable)
{
    // WMUser installs this refusal as OnEnableGridAction for the duration of a button's action and
    // puts the former handler back afterwards.
    CanEnable = false;
}

void TCustomCoolDBGridImp::WMUser(TMessage &Message)
{
    // Only command 2 is served. LParam carries the column's unique ID instead of its index, so the
    // lookup finds the present position even if the columns were reordered after the message was
    // made.
    if (Message.WParam != 2 || !FColumns)
        return;
    const int Idx = FColumns->GetColumnIndexByUniqueID(int(Message.LParam));
    if (Idx < 0)
        return;
    int LinkIdx = -1;
    // Only the link index matters here, since the button belongs to the editor link and not to the
    // editor. A negative index means there is no link to press.
    ReturnColumnEditor(Idx, LinkIdx);
    if (LinkIdx < 0)
        return;
    // While the button's own action runs (a dialog, as a rule) the row is neither checked nor
    // left: every fill check that asks OnEnableGridAction fails.
    const TCoolCanEnableEvent Saved = OnEnableGridAction;
    OnEnableGridAction = [this](TObject *Sender, bool &CanEnable) { EnableGridAction(Sender, CanEnable); };
    if (FInplaceEditorPanel)
        FInplaceEditorPanel->IncActLock();
    IncGKillLock();
    // The restoring half also runs when ButtonClick throws. Without it both locks would stay
    // raised and the grid would go on refusing every action that asks OnEnableGridAction.
    TryFinally([&] { FEditorsList[size_t(LinkIdx)]->ButtonClick(this); },
        [&] {
            if (FInplaceEditorPanel)
                FInplaceEditorPanel->DecActLock();
            DecGKillLock();
            OnEnableGridAction = Saved;
        });
}

void TCustomCoolDBGridImp::WMShowCellEditor(TMessage &)
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    if (!DS)
        return;
    // A record already in edit or insert state only needs its editor shown; any other state goes
    // through DoEditRecord first. Enter and quick editing in KeyDown make the same choice.
    if (DS->State() == dsEdit || DS->State() == dsInsert)
        ShowCellEditor(true, false);
    else
        DoEditRecord(true, false);
}

// =============================================================================================
// The key map

void TCustomCoolDBGridImp::UpdSelectRowIdx2(TShiftState Shift)
{
    // The end corner moves only while an anchor exists (-1 means none) and Shift is held. With the
    // anchor at record 5, column 2 and the current cell at record 8, column 4, the block becomes 5
    // to 8 by 2 to 4. In row-select mode the column range set on the Shift press is kept.
    if (!FOptions.Contains(cgoMultiSelect) || FSelection.SelectRowIdx == -1 || !Shift.Contains(ssShift))
        return;
    FSelection.SelectRowIdx2 = GetDataRecNo();
    if (!FOptions.Contains(cgoRowSelect))
        FSelection.SelectColIdx2 = FSelectedColumn;
}

// The base class goes first and may set Key to 0, which ends the handling here. Record moves first
// pass Check_AllCorrectFill and set FGridStatus to cgsKeyUpDown. The row change is not reported
// here: KeyUp does that on release, so a key held down over fifty rows causes one report.
void TCustomCoolDBGridImp::KeyDown(WORD &Key, TShiftState Shift)
{
    TCustomCoolDBGrid::KeyDown(Key, Shift);
    if (Key == 0 || !FDataLink || !FDataLink->Active())
        return;
    TZpDataSet *DS = FDataLink->DataSet();
    if (!DS)
        return;
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool Alt = Shift.Contains(ssAlt);
    const bool ShiftDown = Shift.Contains(ssShift);
    const bool MultiSel = FOptions.Contains(cgoMultiSelect);
    const bool Anchor = FSelection.SelectRowIdx != -1;
    // This is the state before any move. Tab may change the record and then relies on this value
    // to decide whether the record it reached should be opened for editing too.
    const bool Editing = DS->State() == dsEdit || DS->State() == dsInsert;
    const bool GridReadOnly = FDataLink->ReadOnly() || FOptions.Contains(cgoReadOnly);
    // The first record; the end is known only once a move found it (more may still be fetched).
    auto AtStart = [&] { return FDataLink->BOF() || GetDataRecNo() <= 1; };
    auto AtEnd = [&] { return FDataLink->Eof(); };
    TCoolColumn *Cur = Col(FSelectedColumn);

    // The end row of a Shift block follows the current record after a vertical move.
    auto FollowEndRow = [&] {
        // Only the row end is changed. Page, Home and End moves with Ctrl keep the block's column
        // end, unlike UpdSelectRowIdx2, which also takes the current column.
        if (MultiSel && Anchor && ShiftDown)
            FSelection.SelectRowIdx2 = GetDataRecNo();
    };
    auto BarToRecord = [&] {
        // Record numbers start at 1 and bar positions at 0, so record 1 puts the thumb at 0.
        if (FhVert)
            SetScrollPos(FhVert->Handle(), SB_CTL, GetDataRecNo() - 1, true);
    };
    // A new current column, scrolled into view, reported when it changed.
    auto MoveToColumn = [&](int NewIdx, bool Repaint) {
        // The column searches return a negative index when no visible column exists, and then the
        // current column must stay.
        if (NewIdx < 0)
            return;
        // The comparison has to precede the assignment, or a change could no longer be seen and
        // DoChangeActiveCell would not run.
        const bool Changed = NewIdx != FSelectedColumn;
        FSelectedColumn = NewIdx;
        MakeColumnVisible(NewIdx, false, true);
        if (Changed)
            DoChangeActiveCell();
        if (Repaint || Changed)
            Invalidate();
    };

    switch (Key) {
    case VK_TAB: {
        const int Old = FSelectedColumn;
        const int N = ColCount();
        int New = Old;
        if (N > 0) {
            // The next (previous) visible column, wrapping; back at the start it stays.
            int i = Old;
            // The step count bounds the loop at one full round, so a grid whose other columns are
            // all hidden ends with New equal to Old. With four columns and column 3 current, Tab
            // tries 0, then 1, then 2.
            for (int Step = 0; Step < N; ++Step) {
                i = ShiftDown ? (i <= 0 ? N - 1 : i - 1) : (i + 1 >= N ? 0 : i + 1);
                if (i == Old)
                    break;
                if (Col(i)->Visible()) {
                    New = i;
                    break;
                }
            }
        }
        if (New != Old) {
            FSelectedColumn = New;
            MakeColumnVisible(New, false, true);
            DoChangeActiveCell();
        }
        // Going from column 3 to column 0 counts as wrapped, because 0 <= 3. A single visible
        // column gives New equal to Old, which counts too, so Tab then moves from record to
        // record.
        const bool Wrapped = ShiftDown ? New >= Old : New <= Old;
        // The fill check stands first in the condition, so it runs on each Tab, also within a row.
        // Only a wrap that passes it changes the record.
        if (Check_AllCorrectFill(false, true) && Wrapped) {
            FGridStatus = cgsKeyUpDown;
            const int Was = GetDataRecNo();
            if (!ShiftDown && !FDataLink->Eof())
                FDataLink->MoveBy(1);
            else if (ShiftDown && !FDataLink->BOF())
                FDataLink->MoveBy(-1);
            // Editing is resumed only if the record number really changed; at the first or last
            // record Tab wraps within the same row and starts nothing anew.
            if (GetDataRecNo() != Was && Editing)
                DoEditRecord(true, false);
        }
        // While the block has no end row yet, Shift+Tab carries its anchor row along to the
        // current record instead of opening a range.
        if (MultiSel && ShiftDown && Anchor && FSelection.SelectRowIdx2 == -1)
            FSelection.SelectRowIdx = GetDataRecNo();
        Invalidate();
        break;
    }
    case VK_RETURN:
    case VK_F2: {
        if (MultiSel && Anchor && ShiftDown)
            break;
        if (GridReadOnly || !Cur || Cur->ReadOnly())
            break;
        bool CanEdit = true;
        // CellDBlClick gets the chance to clear CanEdit, so Enter and F2 obey the same veto as a
        // double click.
        CellDBlClick(CanEdit);
        if (!CanEdit)
            break;
        MakeColumnVisible(FSelectedColumn, true, false);
        if (Editing)
            ShowCellEditor(true, false);
        else
            DoEditRecord(true, false);
        break;
    }
    case VK_SHIFT:
        // A held Shift key repeats, and FvkShiftDown lets only the first press set the anchor.
        // Without it the anchor would follow the moves and no block could grow.
        if (!FvkShiftDown && MultiSel && !Anchor) {
            FvkShiftDown = true;
            // FSelSel takes the opposite of the current row's state: starting on an unselected row
            // gives true, starting on a selected one gives false.
            FSelSel = !(FBookmarks && FBookmarks->CurrentRowSelected());
            FSelection.SelectRowIdx = GetDataRecNo();
            FSelection.SelectRowIdx2 = -1;
            FSelection.SelectColIdx = FOptions.Contains(cgoRowSelect) ? 0 : FSelectedColumn;
            // In row-select mode the block spans all columns, 0 to 5 in a grid of six. Otherwise
            // it begins as the one current column, and the row end stays -1 until a move sets it.
            FSelection.SelectColIdx2 = FOptions.Contains(cgoRowSelect) ? ColCount() - 1 : FSelection.SelectColIdx;
            Key = 0;
        }
        break;
    case VK_ESCAPE:
        // Escape first abandons a Shift block that is being drawn. Only without one does it reach
        // the data link's Reset.
        if (MultiSel && Anchor && ShiftDown) {
            FSelection = TSelection{-1, -1, -1, -1};
            Invalidate();
        } else
            FDataLink->Reset();
        break;
    case VK_SPACE:
        // DoEditRecord comes last in the condition, so a read-only grid or column never enters
        // editing, and the box is toggled only if editing could start.
        if (Cur && IsCheckBoxKind(Cur->ColumnDataType()) && !GridReadOnly && !Cur->ReadOnly() &&
            DoEditRecord(false, false))
            ChangeCheckBoxField();
        break;
    case VK_PRIOR:
        // AtStart is tested before the fill check, so at the first record the key triggers no
        // check at all.
        if (AtStart() || !Check_AllCorrectFill(true, true))
            break;
        FGridStatus = cgsKeyUpDown;
        // With 20 rows the move is -19, one less than a page, so one row of the old page remains
        // as a landmark. Page Down moves by the same distance the other way.
        if (!Ctrl)
            FDataLink->MoveBy(1 - FRowCount);
        FollowEndRow();
        BarToRecord();
        break;
    case VK_NEXT:
        if (AtEnd() || !Check_AllCorrectFill(true, true))
            break;
        FGridStatus = cgsKeyUpDown;
        if (!Ctrl)
            InternalMoveBy(FRowCount - 1, true);
        FollowEndRow();
        BarToRecord();
        break;
    case VK_END:
    case VK_HOME:
        if (Ctrl) {
            // With Ctrl the record changes, so the current row must be filled correctly first.
            // Without Ctrl only the column changes and no check is needed.
            if (!Check_AllCorrectFill(true, true))
                break;
            FGridStatus = cgsKeyUpDown;
            if (Key == VK_END) {
                // To the last record: the vertical bar counts records from 0.
                TScrollInfo Info;
                Info.fMask = SIF_RANGE;
                int Max = FVScrollBarMax;
                if (FhVert && GetScrollInfo(FhVert->Handle(), SB_CTL, Info))
                    Max = Info.nMax;
                // The bar's maximum is the last record counted from 0. With Max 99 and record 40
                // the move is 99 - 40 + 1 = 60, which lands on record 100. FVScrollBarMax stands
                // in when there is no bar or it cannot be queried.
                InternalMoveBy(Max - GetDataRecNo() + 1, true);
            } else
                FDataLink->MoveBy(-GetDataRecNo());
            FollowEndRow();
            BarToRecord();
        } else {
            // Both searches start one place outside the columns, at ColCount() and at -1, so the
            // last and the first column are candidates themselves.
            const int To = Key == VK_END ? PrevVisibleColumn(ColCount()) : NextVisibleColumn(-1);
            if (To < 0)
                break;
            if (MultiSel && Anchor && ShiftDown && !FOptions.Contains(cgoRowSelect))
                FSelection.SelectColIdx2 = To;
            MoveToColumn(To, true);
        }
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        if (Alt)
            break;
        const int N = Key == VK_LEFT ? PrevVisibleColumn(FSelectedColumn) : NextVisibleColumn(FSelectedColumn);
        if (N >= 0 && N != FSelectedColumn)
            MoveToColumn(N, true);
        // This runs even when there was no further column to go to, so the block still gets its
        // end corner on the current cell.
        UpdSelectRowIdx2(Shift);
        break;
    }
    case VK_UP:
        if (Alt || AtStart() || !Check_AllCorrectFill(true, true))
            break;
        FGridStatus = cgsKeyUpDown;
        // Ctrl goes to the top row of the window: with ActiveRecord 7 the move is -7.
        FDataLink->MoveBy(Ctrl ? -FDataLink->ActiveRecord() : -1);
        UpdSelectRowIdx2(Shift);
        BarToRecord();
        break;
    case VK_DOWN: {
        if (Alt || !Check_AllCorrectFill(true, true))
            break;
        FGridStatus = cgsKeyUpDown;
        const int Was = GetDataRecNo();
        // Ctrl goes to the bottom row of the window: with 20 buffered rows and ActiveRecord 7 the
        // move is 20 - 7 - 1 = 12, to row 19. Being at the end does not leave the case early,
        // because Down there may append a record.
        if (!AtEnd())
            FDataLink->MoveBy(Ctrl ? FDataLink->BufferCount() - FDataLink->ActiveRecord() - 1 : 1);
        if (MultiSel && Anchor && ShiftDown) {
            // Fbegselect keeps this event to one per Shift block; KeyUp clears it when Shift is
            // released.
            if (!Fbegselect) {
                Fbegselect = true;
                SendGridEvent(7, QString());
            }
            UpdSelectRowIdx2(Shift);
        }
        // A record is appended only if this key press did not change the record number. A press
        // that still moved, even onto the last record, appends nothing.
        if (GetDataRecNo() == Was && AtEnd() && !FDataLink->ReadOnly())
            DoAppendRecord();
        BarToRecord();
        break;
    }
    case VK_F5: Filter_Apply_Check(); break;
    default:
        if (Ctrl && !Alt && Key == 'S') {
            if (Check_AllCorrectFill(true, true))
                CheckEdit(true, false);
            break;
        }
        if (Ctrl && !Alt && (Key == VK_SUBTRACT || Key == VK_ADD)) {
            if (!FOptions.Contains(cgoFilters))
                break;
            if (Key == VK_SUBTRACT) {
                SetFilterVisible(false);
                break;
            }
            SetFilterVisible(true);
            // The search begins at the current column, or at 0 when none is current, and does not
            // wrap. The first visible column with a shown, editable filter gets the filter box.
            for (int i = std::max(FSelectedColumn, 0); i < ColCount(); ++i) {
                TCoolColumn *C = Col(i);
                if (C->Visible() && C->Filter() && !C->Filter()->Options().Contains(cfo_ReadOnly) &&
                    C->isFilterVisible()) {
                    // The scrolling comes first because it shifts the column, and the filter box
                    // belongs to its final position.
                    MakeColumnVisible(i, true, false);
                    FilterBox_Init(i);
                    break;
                }
            }
            break;
        }
        if (Ctrl && !Alt && Key == 'C') {
            if (Check_AllCorrectFill(true, true))
                InternalCopy(cfExcel);
            break;
        }
        // Selecting everything is refused while a record is being edited or inserted.
        if (Ctrl && !Alt && Key == 'A' && MultiSel && DS->State() == dsBrowse) {
            Select_SelectAll();
            break;
        }
        // Quick editing: the key typed on the cell opens its editor with the key's character.
        if (MultiSel && Anchor && ShiftDown)
            break;
        if (!Cur || !Cur->Field() || !FOptions.Contains(cgoQuickEditing) || GridReadOnly || Cur->ReadOnly() || Alt ||
            Ctrl)
            break;
        bool CanEdit = true;
        // The event handler may veto the edit for this particular cell, before an editor is looked
        // up or the record enters editing. ShowCellEditor asks again for its own callers.
        if (OnCanEditCell)
            OnCanEditCell(this, FSelectedColumn, FDataLink->ActiveRecord(), Cur->Field(), CanEdit);
        if (!CanEdit)
            break;
        int LinkIdx = -1;
        IEditor *Ed = ReturnColumnEditor(FSelectedColumn, LinkIdx);
        const QString Text = QuickEditText(Key, Shift);
        const bool CheckBox = IsCheckBoxKind(Cur->ColumnDataType());
        // A check box takes only the space bar; other keys that type nothing start nothing.
        if (CheckBox ? Key != VK_SPACE : Text.isEmpty())
            break;
        WORD EdKey = CheckBox ? WORD('0') : Key;
        if (!Ed)
            break;
        // The field type is handed over before ValidateKey, so the editor already knows it when
        // asked about the key.
        Ed->SetActualFieldType(Cur->Field()->DataType());
        if (!Ed->ValidateKey(EdKey))
            break;
        if (Editing)
            ShowCellEditor(true, false);
        else
            DoEditRecord(true, false);
        // Opening can fail, or be refused, after the key was accepted. The typed text is therefore
        // delivered only if this very editor became the active one and is showing.
        if (FActiveEditor == Ed && Ed->EditorShowed()) {
            Ed->SetEditorText(Text);
            if (CheckBox)
                ChangeCheckBoxField();
        }
        break;
    }
}

void TCustomCoolDBGridImp::KeyUp(WORD &Key, TShiftState Shift)
{
    TCustomCoolDBGrid::KeyUp(Key, Shift);
    if (!FDataLink || !FDataLink->Active())
        return;
    // The status is reset before the report, so the release of a second key does not report the
    // same move again.
    if (FGridStatus == cgsKeyUpDown) {
        FGridStatus = cgsNormal;
        DoChangeActiveRow(true);
    }
    if (Key == VK_SHIFT) {
        if (FvkShiftDown && !FMouseIsDown) {
            if (FOptions.Contains(cgoMultiSelect)) {
                TSelection &S = FSelection;
                // A block is applied here only if it has both ends and they differ from the
                // anchor. In row-select mode with six columns, Shift on record 5 and Down twice
                // gives records 5 to 7 by columns 0 to 5.
                if (S.SelectRowIdx2 != -1 && S.SelectColIdx2 != -1 &&
                    (S.SelectRowIdx2 != S.SelectRowIdx || S.SelectColIdx2 != S.SelectColIdx))
                    InternalApplySelect(true);
                else if (S.SelectRowIdx2 == -1 && ((GetDataRecNo() == S.SelectRowIdx && FSelectedColumn == S.SelectColIdx) ||
                                                      S.SelectColIdx == 0)) {
                    // Shift pressed and released alone marks (or unmarks) the current row.
                    S.SelectRowIdx2 = S.SelectRowIdx;
                    // The end corner is copied from the anchor so that InternalApplySelect
                    // receives a complete block of one.
                    S.SelectColIdx2 = S.SelectColIdx;
                    InternalApplySelect(true);
                }
            }
            // The block is emptied only after it was applied. KeyDown takes a new anchor only when
            // SelectRowIdx is -1.
            FSelection = TSelection{-1, -1, -1, -1};
        } else if (!FvkShiftDown && !FMouseIsDown)
            FSelection = TSelection{-1, -1, -1, -1};
        FvkShiftDown = false;
        Fbegselect = false;
    }
    if (Key == VK_ESCAPE && GetDataBookmarksCount() > 0) {
        ClearBookmarks();
        Invalidate();
    }
}

void TCustomCoolDBGridImp::KeyPress(QChar &Key)
{
    TCustomCoolDBGrid::KeyPress(Key);
}

// =============================================================================================
// Title-click sorting

void TCustomCoolDBGridImp::DataSetReactive()
{
    // This only passes the paint state to UpdateColumnColor. TitleCellClick, the menu's
    // cancel-sort command and Filter_Apply call it once their settings are final.
    UpdateColumnColor(PaintEnabled());
}

// A click on a sorted column flips its direction and keeps its priority. A click on an unsorted
// one replaces the other sorts, or joins them when Shift is held, and Alt makes it descending. The
// title menu reaches its sort commands through the same Shift and Alt states.
void TCustomCoolDBGridImp::TitleCellClick(int colidx, TShiftState Shift)
{
    TCoolColumn *C = Col(colidx);
    if (!C || !Check_AllCorrectFill(true, true))
        return;
    const bool Tree = !FParentFieldName.isEmpty();
    // The tree's parent field must keep its own order, so a click on that column does nothing and
    // other clicks do not clear it.
    auto IsTreeKey = [&](TCoolColumn *X) {
        return Tree && X->FieldName().compare(FParentFieldName, Qt::CaseInsensitive) == 0;
    };
    auto IsGroupKey = [&](TCoolColumn *X) {
        TZpField *F = X->Field();
        return F && std::find(FGroupItems.begin(), FGroupItems.end(), static_cast<TObject *>(F)) != FGroupItems.end();
    };
    if (IsTreeKey(C))
        return;
    bool Changed = false;
    const bool CanSort = C->Field() && C->EnableSort();
    if (C->SortType() != csrtNo) {
        if (CanSort) {
            C->SetSortType(C->SortType() == csrtAsc ? csrtDesc : csrtAsc);
            Changed = true;
        }
    } else if (CanSort) {
        // Group fields and the tree key occupy the lowest priorities. Two groups and a tree make 3
        // the first priority a click may use.
        int p = int(FGroupItems.size()) + (Tree ? 1 : 0);
        // An added sort goes behind the existing ones: with p at 1 and sorts at 1 and 2, Highest
        // is 2 and the new priority is 3. If nothing reaches p, p is kept.
        if (Shift.Contains(ssShift)) {
            int Highest = -1;
            for (int i = 0; i < ColCount(); ++i)
                if (Col(i)->SortType() != csrtNo)
                    Highest = std::max(Highest, Col(i)->SortPriority());
            if (Highest >= p)
                p = Highest + 1;
        } else {
            // A plain click drops the other sorts, but never those of group fields or the tree
            // key, on which the row structure rests.
            for (int i = 0; i < ColCount(); ++i) {
                TCoolColumn *X = Col(i);
                if (X == C || X->SortType() == csrtNo || IsGroupKey(X) || IsTreeKey(X))
                    continue;
                X->SetSortType(csrtNo);
                X->SetSortPriority(0);
                Changed = true;
            }
        }
        // Without cgoMultiSort only priority 0 can be given, so a grouped or tree grid then takes
        // no further sort.
        if (!IsPictureColorOrRecNoKind(C->ColumnDataType()) && (FOptions2.Contains(cgoMultiSort) || p == 0)) {
            C->SetSortPriority(p);
            C->SetSortType(Shift.Contains(ssAlt) ? csrtDesc : csrtAsc);
            Changed = true;
        }
    }
    if (Changed) {
        CheckEdit(true, false);
        DataSetReactive();
    }
    Invalidate();
}

// =============================================================================================
// Scrolling a column into view

void TCustomCoolDBGridImp::MakeColumnVisible(int Index, bool Repaint, bool MuzeNaKonec)
{
    TCoolColumn *C = Col(Index);
    // Columns in a fixed band do not scroll, so there is nothing to bring into view for them.
    if (!FDataLink || !FDataLink->Active() || !C || C->Band())
        return;
    const int L = ColumnPosition(Index);
    const int R = L + C->Width();
    const int DataPosX = FBandData.DataPosX;
    const int RBandPosX = FBandData.RBandPosX;
    int Delta = 0;
    // A column starting outside the scrolling area, on either side, is aligned with the area's
    // left edge.
    if (L < DataPosX || L > RBandPosX)
        Delta = L - DataPosX;
    else if (R > RBandPosX) {
        // The overhang is scrolled in, but never so far that the left edge leaves. With the area
        // 40 to 400, a column at 350 to 450 moves by min(310, 50) = 50, and one at 100 to 600 by
        // min(60, 200) = 60. Once such a wide column sits at the left edge, MuzeNaKonec allows
        // showing its right end instead.
        if (L > DataPosX)
            Delta = std::min(L - DataPosX, R - RBandPosX);
        else if (MuzeNaKonec)
            Delta = R - RBandPosX;
    }
    if (Delta != 0) {
        setHScrollPos(getHScrollPos() + Delta);
        UpdateBandData();
    }
    if (Repaint)
        Invalidate();
}

// =============================================================================================
// The in-place editor's panel

void TCustomCoolDBGridImp::SetPanelSize(int colidx, int left, int top, int width, int height)
{
    TCoolTOPPanel *P = FInplaceEditorPanel;
    if (!P)
        return;
    const int Bottom = std::min(top + height, int(FVisibleRect.Bottom));
    int Left = left;
    if (FOptions.Contains(cgoIndicators))
        Left = std::max(Left, FIndicatorWidth);
    Left = std::max(Left, 0);
    // The width loses what the left edge gained: a cell at 20 with width 100 beside an indicator
    // of 30 gives a panel at 30 with width 90.
    int Width = width - (Left - left);
    // Columns before the right band must end one pixel short of it, or the panel would cover the
    // fixed columns.
    const int RightEdge = colidx < FBandData.RFirstVisBand ? FBandData.RBandPosX - 1 : int(FVisibleRect.Right);
    Width = std::min(Width, RightEdge - Left);
    // The panel is placed in screen coordinates. Clipping can leave a negative size for a cell out
    // of view, which is turned into 0.
    const TPoint At = ClientToScreen(TPoint(Left, top));
    P->SetBounds(At.X, At.Y, std::max(Width, 0), std::max(Bottom - top, 0));
}

void TCustomCoolDBGridImp::HideCellEditor()
{
    TCoolTOPPanel *P = FInplaceEditorPanel;
    if (!P || !P->Visible())
        return;
    // Moving the focus back to the grid takes it from the editor. The locks keep that from being
    // treated as a real loss of focus, and they are released and the panel hidden even if
    // something throws.
    IncGKillLock();
    P->IncActLock();
    TryFinally(
        [&] {
            if (!FDestroying && CanFocus())
                if (TCustomForm *F = GetParentForm(this, false); F && F->Visible() && F->Enabled()) {
                    try {
                        SetFocus();
                    } catch (...) {
                        // The focus stays where it is; the editor hides all the same.
                    }
                }
        },
        [&] {
            DecGKillLock();
            P->DecActLock();
            P->Hide();
        });
}

void TCustomCoolDBGridImp::HideAllEditors(bool unlink)
{
    FActiveEditor = nullptr;
    // An editor holds several slots; each is told once.
    std::vector<IEditor *> Done;
    for (IEditor *E : FRegisteredEditors) {
        if (!E || std::find(Done.begin(), Done.end(), E) != Done.end())
            continue;
        Done.push_back(E);
        // Unlinking removes the event handler before the editor hides, so that hiding sends
        // nothing back to the grid.
        if (unlink)
            E->SetEditorEvent(nullptr);
        E->EditorHide();
    }
    for (int i = 0; i < ColCount(); ++i) {
        TCoolColumn *C = Col(i);
        TZpField *F = C->Field();
        if (!F)
            continue;
        const bool Cat = C->Catalog() && C->Catalog()->Count() > 0;
        // The links are asked for each column's editor as well, because a link may hand out one
        // that is not in FRegisteredEditors. Here the handler is removed whatever unlink says.
        for (TCoolEditorLink *L : FEditorsList) {
            IEditor *E = nullptr;
            L->GridGetEditor(this, i, Cat, F->DataType(), E);
            if (E) {
                E->SetEditorEvent(nullptr);
                E->EditorHide();
            }
        }
    }
}

// The order matters: old editors go first, then the cell is measured, the editor is given parent,
// column, limit, value and size, and only then shown. The result is true only if an editor is
// active at the end; early refusals leave FActiveEditor null.
bool TCustomCoolDBGridImp::ShowCellEditor(bool, bool ButtonDown)
{
    FActiveEditor = nullptr;
    TCoolColumn *Cur = Col(FSelectedColumn);
    if (!FDataLink || !FDataLink->Active() || !Cur || !FInplaceEditorPanel)
        return false;
    const TColumnDataType Kind = Cur->ColumnDataType();
    if (Kind != cdtStandart && Kind != cdtCatalog && Kind != cdtCatalogImg && Kind != cdtHtml)
        return false;
    // The first visible column from the current one on, wrapping.
    int Idx = -1;
    // With five columns and column 3 current, the order tried is 3, 4, 0, 1, 2.
    for (int Step = 0; Step < ColCount() && Idx < 0; ++Step) {
        const int i = (FSelectedColumn + Step) % ColCount();
        if (Col(i)->Visible())
            Idx = i;
    }
    if (Idx < 0)
        return false;
    // The editor shown before goes, while the grid's own focus moves end no edit.
    IncGKillLock();
    TryFinally(
        [&] {
            HideAllEditors(true);
            if (Idx != FSelectedColumn) {
                FSelectedColumn = Idx;
                DoChangeActiveCell();
            }
            FInplaceEditorPanel->Hide();
        },
        [&] { DecGKillLock(); });
    TCoolColumn *C = Col(Idx);
    TZpField *F = C->Field();
    if (C->ReadOnly())
        return false;
    if (OnCanEditCell) {
        bool CanEdit = true;
        OnCanEditCell(this, Idx, FDataLink->ActiveRecord(), F, CanEdit);
        if (!CanEdit)
            return false;
    }

    // The cell: the active row's height and top; the first visible column loses the row's
    // indentation.
    const int Act = FDataLink->ActiveRecord();
    // An active row outside the buffer has no height of its own, so the default height is used.
    const int he = Act >= 0 && Act < FDataLink->BufferCount() ? GetRowHeight(Act) : FDefaultRowHeight;
    const int ColLeft = ColumnPosition(Idx);
    const int Ofs = Idx == NextVisibleColumn(-1) ? GetRowsFirstColOfs(Act) : 0;
    const int lft = ColLeft + Ofs;
    const int top = RowPosition(Act);
    SetPanelSize(Idx, lft, top, C->Width(), he);
    const TPoint PanelClient = ScreenToClient(TPoint(FInplaceEditorPanel->Left(), FInplaceEditorPanel->Top()));
    // The panel may have been clipped, so the editor is shifted inside it to stay aligned with the
    // cell. A column at 20 with the panel starting at 30 gives Left -10, which hides the editor's
    // first ten pixels.
    TEdSize Size{ColLeft - PanelClient.X, 0, C->Width(), he};
    if (Ofs > 0) {
        // The panel already starts after the indentation, so the editor sits at 0 and is narrower:
        // width 120 with an indentation of 16 leaves 104.
        Size.Width -= Ofs;
        Size.Left = 0;
    }

    if (!F) {
        SendGridEvent(17, QStringLiteral("Field is nil! No editor assigned!"));
        return false;
    }
    int LinkIdx = -1;
    IEditor *Ed = ReturnColumnEditor(Idx, LinkIdx);
    if (!Ed) {
        SendGridEvent(18, QStringLiteral("No editor assigned!"));
        return false;
    }
    // An editor found without a link is still shown; only the two link hooks around the showing
    // are skipped.
    TCoolEditorLink *Link = LinkIdx >= 0 ? FEditorsList[size_t(LinkIdx)] : nullptr;

    IncGKillLock();
    // Locked records whether the lock is still held, so that the failure path releases it exactly
    // once.
    bool Locked = true;
    try {
        Ed->EditorSetParent(FInplaceEditorPanel);
        Ed->SetEditorEvent([this](IEditor *Sender, TEventType Event) { DoEditorEvent(Sender, Event); });
        if (BeforeColumnEdit)
            BeforeColumnEdit(this, C->UniqueID());
        Ed->EditorAssignColumn(C);
        Ed->SetActualFieldType(F->DataType());
        // Wide memos get a limit of 0xFFFFF, that is 1048575. Other fields use their size, or the
        // display width when the size is 0.
        Ed->EditorSetEditLimit(F->DataType() == ftWideMemo ? 0xFFFFF : (F->Size() != 0 ? F->Size() : F->DisplayWidth()));
        if (Kind == cdtCatalog || Kind == cdtCatalogImg) {
            // The editor is emptied first, so a value without a catalog item does not show the
            // text of the cell edited before. The catalog's undefined item, if there is one,
            // supplies the text then.
            Ed->SetField(Variant(QString()));
            if (TCatalog *Cat = C->Catalog()) {
                TCatalogItem *Item = Cat->LocateItemByDBValue(F->AsString(), F->IsNull());
                if (!Item)
                    Item = Cat->UndefItem();
                if (Item)
                    Ed->SetField(Variant(Item->DisplayText()));
            }
        } else {
            // With a data link the raw value is replaced at once by the value the link gives for
            // it.
            Ed->SetField(F->Value());
            if (TCoolDataLinkBase *R = C->DataLink())
                Ed->SetField(R->GetValue(F->Value()));
        }
        Ed->SetCatalog(C->Catalog());
        Ed->EditorSetFont();
        Ed->SetFieldRequired(F->Required());
        Ed->SetSize(Size);
        // The panel is sized again because the indentation may have narrowed the editor since the
        // first call.
        SetPanelSize(Idx, lft, top, Size.Width, he);
        if (Link)
            Link->CallBeforeEditorShow();
        FInplaceEditorPanel->Show();
        FInplaceEditorPanel->BringToFront();
        try {
            Ed->EditorShow(true, ButtonDown);
        } catch (...) {
            // The editor's own show failing (its button action, as a rule) leaves it shown.
        }
        FActiveEditor = Ed;
        DecGKillLock();
        Locked = false;
        if (Link) {
            if (FEnPaint + FIntEnPaint > 0) {
                // The hook may run a modal window: the grid paints meanwhile.
                const int SavedEn = FEnPaint, SavedInt = FIntEnPaint;
                // Both counters are saved and set to zero, then restored to their exact values,
                // since the paint locks may be nested several deep.
                FEnPaint = FIntEnPaint = 0;
                FInplaceEditorPanel->IncActLock();
                TryFinally([&] { Link->CallAfterEditorShow(); },
                    [&] {
                        FEnPaint = SavedEn;
                        FIntEnPaint = SavedInt;
                        if (FInplaceEditorPanel)
                            FInplaceEditorPanel->DecActLock();
                    });
            } else
                Link->CallAfterEditorShow();
        }
    } catch (...) {
        if (FInplaceEditorPanel)
            FInplaceEditorPanel->Hide();
        if (Locked)
            DecGKillLock();
        FActiveEditor = nullptr;
        return false;
    }
    // The hook after the showing may have closed the editor again, so the field is read afresh.
    return FActiveEditor != nullptr;
}
