// The grid's filter row: clicks on the icon strip and in the cells, the in-place filter combo
// (opening, closing, focus loss, Tab between cells), the filter-type menu and the validity lock.
#include "package/editors/CoolEdit.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolFilterCombo.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridFilterPopupMenu.h"
#include "package/visual/ZpCore.h"
#include "platform/Forms.h"
#include "platform/Messages.h"

#include <algorithm>

namespace {

// Raises a lock counter for the scope.
class TLockScope
{
public:
    explicit TLockScope(int &Lock) : FLock(Lock) { ++FLock; }
    ~TLockScope() { --FLock; }
    // A copy would lower the counter a second time when destroyed, so copying is ruled out.
    TLockScope(const TLockScope &) = delete;
    TLockScope &operator=(const TLockScope &) = delete;

private:
    int &FLock;
};

bool IsCatalogColumn(const TCoolColumn *C)
{
    return C->ColumnDataType() == cdtCatalog || C->ColumnDataType() == cdtCatalogImg;
}

} // namespace

bool TCustomCoolDBGridImp::FilterBox_MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    (void)Y;
    // False means the click is refused because the edited row is incomplete. Every later exit
    // returns true, even if the click hit no filter cell.
    if (!Check_AllCorrectFill(true, true))
        return false;
    // The row in progress is posted before the filter is touched.
    CheckEdit(true, false);
    const int c = idColumns(X);
    if (c < 0 || c >= ColCount() || !Col(c)->isFilterVisible())
        return true;
    MakeColumnVisible(c, true, false);
    TCoolColumn *C = Col(c);
    const int Xc = X - ColumnPosition(c);
    const int W = C->Width(), I = ListboxIcoWidth();
    // The cell has three zones: icon strip, text and drop-down area. With W = 100 and I = 16, the
    // strip is below 15, the drop-down area above 79, and the text lies between.
    const bool InStrip = Xc < I - 1, InDrop = Xc > W - I - 5;
    // A custom filter is not typed into the cell: its text zone opens the custom filter, and the
    // drop-down area opens the combo with its list. A press on the strip does nothing yet, as
    // FilterBox_MouseUp handles that on release.
    if (C->Filter()->GetFilterType() == cft_custom && Button == mbLeft) {
        if (!InStrip && !InDrop)
            Filter_ShowCustomFilter(C);
        else if (Xc >= W - I - 5)
            FilterBox_Init(C, true);
        return true;
    }
    if (Shift.Contains(ssLeft) || Button == mbLeft) {
        FilterBox_Init(C, false);
        // FilterBox_Init may leave no combo open, so the pointer is tested before use.
        if (FFilterEdit) {
            // The history list has priority in the drop-down area. A catalog column opens its list
            // from anywhere outside the strip, and what remains is a click into editable text.
            if (InDrop && C->Filter()->GetHistorySize() > 0)
                FFilterEdit->ShowDropDownPanel();
            else if (!InStrip && IsCatalogColumn(C))
                FFilterEdit->ShowDropDownPanel();
            else if (!InStrip && FFilterEdit->EditableX()) {
                // The edit opened under the pointer with the button down, so it selected nothing;
                // the caret goes where the user clicked, as in any edit (after the text when the
                // click was right of it), not in front of the condition.
                TCoolEdit *E = FFilterEdit->EditX();
                E->SetCaretAtPoint(E->OriginalScreenToClient(OriginalClientToScreen(TPoint(X, Y))));
            }
        }
    }
    return true;
}

void TCustomCoolDBGridImp::FilterBox_MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const int c = idColumns(X);
    if (c < 0 || c >= ColCount() || !Col(c)->isFilterVisible())
        return;
    TCoolColumn *C = Col(c);
    TColumnFilter *F = C->Filter();
    const int Xc = X - ColumnPosition(c);
    const bool InStrip = Xc < ListboxIcoWidth() - 1;
    // Only the strip reacts to a release, except that a right click opens the menu from anywhere
    // in a cell with a custom filter.
    if (!InStrip && !(Button == mbRight && F->GetFilterType() == cft_custom))
        return;
    if (Button == mbLeft) {
        // Each left click steps to the next filter type the column allows, and with Shift to the
        // previous one.
        const TFilterType T =
            Shift.Contains(ssShift) ? F->GetPossibleSimpleFilterTypePrev(-1) : F->GetPossibleSimpleFilterTypeNext(-1);
        // Switching to no filter also empties the condition, both in the filter and in an open
        // combo, so that the old text does not remain.
        if (T == cft_none) {
            F->SetFilterText(QString());
            if (FFilterEdit)
                FFilterEdit->SetText(QString());
        }
        F->SetFilterType(T);
    } else if (Button == mbRight) {
        // The menu is kept for further clicks on the same column. It is bound to its column when
        // created, so another column needs a new one.
        if (!FTrackedFilterPopUpMenu || FTrackedFilterPopUpMenu->Column() != C) {
            delete FTrackedFilterPopUpMenu;
            FTrackedFilterPopUpMenu = new TCoolGridFilterPopupMenu(C, -1,
                [this](TCoolGridFilterPopupMenu *M, TCoolGridFilterPopupMenuSelectEventProcType T, int Idx,
                    TFilterType NT) { EventProcFilterPopup(M, T, Idx, NT); });
        }
        FTrackedFilterPopUpMenu->Update();
        const TPoint P = OriginalClientToScreen(TPoint(X, Y));
        FTrackedFilterPopUpMenu->Popup(P.X, P.Y);
    }
}

void TCustomCoolDBGridImp::EventProcFilterPopup(TCoolGridFilterPopupMenu *Sender,
    TCoolGridFilterPopupMenuSelectEventProcType EventType, int, TFilterType NewFilterType)
{
    TCoolColumn *C = Sender ? Sender->Column() : nullptr;
    if (!C)
        return;
    TColumnFilter *F = C->Filter();
    switch (EventType) {
    case cgftSwitchCaseSensitive:
    case cgftSwitchIgnoreCZChars: {
        const auto O = EventType == cgftSwitchCaseSensitive ? coCaseSensitive : coIgnoreCZChars;
        // The options are changed in a copy and set back as a whole; only the chosen one flips and
        // the others are kept.
        TColumnFilterConditionOptions Opts = F->GetFilterOptions();
        if (Opts.Contains(O))
            Opts.Exclude(O);
        else
            Opts.Include(O);
        F->SetFilterOptions(Opts);
        break;
    }
    case cgftSetFilterType:
        // The custom type is not set here; the choice is handed to the custom filter's own
        // display. Other types take effect at once, and the cell opens for its condition.
        if (NewFilterType == cft_custom)
            Filter_ShowCustomFilter(C);
        else {
            F->SetFilterType(NewFilterType);
            FilterBox_Init(C, false);
        }
        break;
    }
}

void TCustomCoolDBGridImp::FilterBox_Init(TCoolColumn *Column, bool dropdown)
{
    // This normally leaves FFilterEdit null, so a new combo is built below. An old one survives
    // only if hiding is locked, that is, when this call comes from within a hide already under
    // way.
    FilterBox_Hide(false);
    if (!Column || !Column->isFilterVisible())
        return;
    // A custom filter without history has nothing to offer in a combo.
    if (Column->Filter()->GetFilterType() == cft_custom && Column->Filter()->GetHistorySize() == 0)
        return;
    const int c = Column->Index();
    if (!FFilterEdit || FFilterEdit->Column() != Column) {
        delete FFilterEdit;
        FFilterEdit = new TCoolFilterCombo(this, Column, -1);
        FFilterEdit->OnTABEvent = [this](TCoolFilterCombo *S, bool A, bool P) { EventProcFilterComboOnTAB(S, A, P); };
        FFilterEdit->OnFilterCloseEvent = [this](TCoolFilterCombo *S) { EventProcFilterComboOnFilterClose(S); };
        FFilterEdit->OnBeforeSelect = [this](TCoolFilterCombo *S) { EventProcFilterComboOnBeforeSelect(S); };
        FFilterEdit->OnAfterSelect = [this](TCoolFilterCombo *S) {
            EventProcFilterComboOnAfterSelectForFilterEdit(S);
        };
    }
    FFilterEdit->SetParent(this);
    FFilterEdit->SetEditMarginTop(FFilterMarginTop);
    FFilterEdit->SetCoreFont();
    const int I = ListboxIcoWidth();
    const int Left = ColumnPosition(c) + I;
    int Width = Column->Width() - I;
    // A column outside the bands must not let its combo cover the right band: with Left 300, Width
    // 120 and the band at 380, the width becomes 80. A result below 1 is raised to 1 when the
    // bounds are set.
    if (!Column->Band() && FBandData.RBandPosX > 0 && Left + Width > FBandData.RBandPosX)
        Width = FBandData.RBandPosX - Left;
    FFilterEdit->SetBounds(Left, FTitleHeight, std::max(Width, 1), FFilterHeight - GetDPIpix(2));
    // Paired with the release in FilterBox_Hide, so the lock lasts as long as the combo is open.
    LockSettingsManager(true);
    FFilterEdit->SetVisible(true);
    if (FFilterEdit->CanFocus())
        FFilterEdit->SetFocus();
    // Attached only after the focus has been set, so focus changes during opening do not start the
    // validity check.
    FFilterEdit->OnKillFocus = [this](TObject *S) { FilterBox_Combo_KillFocus(S); };
    if (dropdown && FFilterEdit->Items()->Count() > 0)
        FFilterEdit->ShowDropDownPanel();
    Invalidate();
}

void TCustomCoolDBGridImp::FilterBox_Hide(bool SetFocusToGrid)
{
    if (!FFilterEdit || FFilterBoxHideLock >= 1)
        return;
    {
        // Closing the list and hiding the window can lead back here; the counter turns such a
        // nested call into a no-op.
        TLockScope Lock(FFilterBoxHideLock);
        TCoolFilterCombo *E = FFilterEdit;
        E->Items()->Clear();
        E->OnMeasureListBoxWidth = nullptr;
        // Detached before anything is hidden, because hiding the combo takes its focus away and
        // would otherwise run FilterBox_Combo_KillFocus halfway through the closing.
        E->OnKillFocus = nullptr;
        if (E->DroppedDown())
            E->HideDropDownPanel(false);
        if (E->HandleAllocated()) {
            E->SetVisible(false);
            E->SetBounds(-E->Width(), -E->Height(), 1, 1);
        }
        // Cleared before the combo is released, so the grid's other methods see no combo from here
        // on.
        FFilterEdit = nullptr;
        // The combo may be closing from one of its own key handlers (Ctrl+Num- closes the filter
        // row from the edit's key press): it is freed once that handling is over, and meanwhile
        // knows neither its column nor its filter.
        E->Detach();
        E->deleteLater();
        LockSettingsManager(false);
    }
    // Done after the hide lock has been released, and skipped while the grid is being destroyed.
    if (SetFocusToGrid && !FDestroying && CanFocus())
        SetFocus();
}

void TCustomCoolDBGridImp::FilterBox_Init(int colidx)
{
    if (colidx >= 0 && colidx < ColCount())
        FilterBox_Init(Col(colidx), false);
}

void TCustomCoolDBGridImp::Filter_Show(int ColumnIdx)
{
    if (ColumnIdx >= 0 && ColumnIdx < ColCount())
        FilterBox_Init(Col(ColumnIdx), false);
}

void TCustomCoolDBGridImp::FilterBox_Combo_KillFocus(TObject *)
{
    // The counter is also raised by IncLockAndValidFilter, so focus lost during a check does not
    // start a second one.
    if (FCKillLock > 0 || !FFilterEdit)
        return;
    TLockScope Lock(FCKillLock);
    TCoolColumn *C = FFilterEdit->Column();
    FFilterEdit->DropEmptiedCondition();
    // FFilterEdit is tested again because dropping the condition may have closed the combo. A
    // valid filter lets the combo go; an invalid one keeps it, and the filter row is made visible
    // if it was not.
    if (!C || !FFilterEdit || C->Filter()->GetIsFilterTextValid()) {
        FilterBox_Hide(false);
        return;
    }
    if (!FFilterVisible)
        SetFilterVisible(true);
    if (FDestroying || !FFilterEdit)
        return;
    TCustomForm *Form = GetParentForm(this);
    TCoolEdit *E = FFilterEdit->EditX();
    if (!E || !E->CanFocus() || !Form || !Form->Visible() || !Form->Enabled())
        return;
    // The focus is pulled back only if the form still regards the combo or its drop-down list as
    // active. If the user moved to another control, the combo stays open without taking the focus
    // from it.
    TWinControl *A = Form->ActiveControl();
    if (A == FFilterEdit || (A && A == FFilterEdit->DropDownPanel()))
        E->SetFocus();
}

// Tells whether the filter cell may be left. Despite the name, the lock lasts only for this call
// and is released on return. With no open combo the answer is false.
bool TCustomCoolDBGridImp::IncLockAndValidFilter()
{
    TLockScope Lock(FCKillLock);
    // A condition the user emptied is the column's filter off: leaving the cell is never refused
    // for it.
    if (FFilterEdit && FFilterEdit->Column())
        FFilterEdit->DropEmptiedCondition();
    return FFilterEdit && FFilterEdit->Column() && FFilterEdit->Column()->Filter()->GetIsFilterTextValid();
}

void TCustomCoolDBGridImp::EventProcFilterComboOnTAB(TCoolFilterCombo *Sender, bool GoToAway, bool GoToPrevious)
{
    // Posted instead of handled at once, since moving on closes the combo that is sending this.
    // Bit 1 means leave the filter row and bit 2 means backwards, so a plain back-Tab arrives as
    // 2.
    if (HandleAllocated())
        PostMessage(Handle(), cMsgTABInFilterEdit, WPARAM(Sender), (GoToAway ? 1 : 0) + (GoToPrevious ? 2 : 0));
}

void TCustomCoolDBGridImp::WMTABInFilterEdit(TCoolFilterCombo *Combo, int Flags)
{
    // The combo may have closed while the message waited. Its pointer is only compared with the
    // current one, so a stale message is dropped without touching the old object.
    if (!Combo || Combo != FFilterEdit || !FFilterEdit->Column())
        return;
    if (!IncLockAndValidFilter())
        return;
    const int Start = FFilterEdit->Column()->Index();
    // Leaving the row puts the focus in the grid, on the column whose filter was being edited.
    if (Flags & 1) {
        if (FSelectedColumn != Start) {
            FSelectedColumn = Start;
            if (CanFocus())
                SetFocus();
            DoChangeActiveCell();
        } else if (CanFocus())
            SetFocus();
        return;
    }
    const bool Back = Flags & 2;
    const int N = ColCount();
    int c = Start;
    for (int Step = 0; Step < N; ++Step) {
        // Adding N before the remainder keeps the index from going negative: with N = 5, going
        // back from 0 gives 4. If no other column qualifies, the walk ends at Start and the same
        // cell is opened again.
        c = Back ? (c - 1 + N) % N : (c + 1) % N;
        TCoolColumn *C = Col(c);
        if (c == Start || (C->Visible() && C->Filter()->GetFilterType() != cft_custom && C->isFilterVisible()))
            break;
    }
    MakeColumnVisible(c, true, false);
    FilterBox_Init(Col(c), false);
}

void TCustomCoolDBGridImp::EventProcFilterComboOnFilterClose(TCoolFilterCombo *)
{
    // An invalid condition keeps the filter row open.
    if (!IncLockAndValidFilter())
        return;
    SetFilterVisible(false);
    if (CanFocus())
        SetFocus();
}

void TCustomCoolDBGridImp::EventProcFilterComboOnBeforeSelect(TCoolFilterCombo *)
{
    // The row being edited is posted before the selection changes the filter.
    CheckEdit(true, false);
}

void TCustomCoolDBGridImp::EventProcFilterComboOnAfterSelectForFilterEdit(TCoolFilterCombo *)
{
    // The combo may already be gone when the selection is reported; BleskUpdate is called either
    // way.
    if (FFilterEdit)
        FFilterEdit->UpdateValidState();
    BleskUpdate();
}
