// The grid's model and life cycle: construction and destruction, options and colours, the
// parent-column tree, the bound dataset's state, the paint and scroll locks, the editors it
// registers, the moves and saved positions, and the window with its two scroll-bar controls.
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/CoolCatalog.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/foundation/ZpLng.h"
#include "package/editors/IE_DateTimeNC.h"
#include "package/editors/IE_MemoNC.h"
#include "package/editors/IE_Standart.h"
#include "package/editors/IE_StandartNC.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CoolEditorLink.h"
#include "package/grid/GridSettingsManager.h"
#include "package/grid/Utils.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpMenu.h"
#include "platform/Cursors.h"
#include "platform/Forms.h"
#include "platform/ScrollBars.h"

#include <algorithm>

// =============================================================================================
// Construction and destruction

TCustomCoolDBGridImp::TCustomCoolDBGridImp(TComponent *AOwner) : TCustomCoolDBGrid(AOwner)
{
    FWheelStart = false;
    FOptions = cCoolGridDefaultOptions;
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csDisplayDragImage,
                                         csAcceptsControls});
    FHeights = std::make_unique<THeights>();
    FHeights->Rows.fill(0);
    FGridSettingsVersion = 1;

    FInplaceEditorPanel = new TCoolTOPPanel(this);
    FInplaceEditorPanel->SetGrid(this);
    FInplaceEditorPanel->SetParent(this);
    FInplaceEditorPanel->Hide();

    // The default editors, scaled to the grid's DPI, each registered for the field types it
    // takes that have no editor yet.
    TObject *Editors[4] = {new TCIEStandartNC(nullptr), new TCIEStandart(nullptr), new TCIEDateTimeNC(nullptr),
        new TCIEMemoNC(nullptr)};
    // Without DPI information 96 is taken, the size at which the editors are left unscaled.
    const int DPI = GetDPIInfo() ? GetDPIInfo()->GetDPIActual() : 96;
    for (size_t i = 0; i < 4; ++i) {
        // Each editor is kept twice: as the object, which Notification compares with a component
        // that goes, and as the interface the grid calls.
        FDefaultEditorObjects[i] = Editors[i];
        FDefaultEditors[i] = dynamic_cast<IEditor *>(Editors[i]);
        if (auto *C = dynamic_cast<TControl *>(Editors[i]); C && DPI != 96)
            C->ScaleForPPI(DPI);
        // The order of the array sets the priority: when two default editors take the same field
        // type, the earlier one keeps it.
        RegisterEditor(FDefaultEditors[i]);
    }

    FDataLink = std::make_unique<TZpGridDataLink>(this);
    FColumns = std::make_unique<TCoolColumns>(
        this,
        [this](TObject *Sender, bool FieldAssignedOnly) { EventProcColumnsOnFiltersChanged(Sender, FieldAssignedOnly); },
        [this](TObject *Sender) {
            EventProcColumnsOnSettingsChanged(Sender);
            UpdateColumnColor(false);
        });

    FPopUp = new TZpPopupMenu(this);
    FPopUp->SetAutoHotkeys(maManual);
    FPopUp->SetAlignment(paLeft);
    FPopUp->SetAutoPopup(false);

    FBookmarks = std::make_unique<TBookmarkList>(this);
    SetTabStop(true);

    FSettingsManager = new TSettingsManager(this);
    FSettingsManager->SetParent(this);
    FSettingsManager->SetVisible(false);

    RecalculateFVisibleRect();
    UpdateRowHeights(false, false);
    UpdateBandData();
    FFooterHeight = 20;
    // Places the settings bar just beyond the right edge until UpdateScrollBarsPosition gives it
    // its real bounds.
    FSettingsManager->SetLeft(Width());
}

TCustomCoolDBGridImp::~TCustomCoolDBGridImp()
{
    // Set before anything else goes, since SetParent tests it and must not create the window again
    // during the teardown. The raised focus lock below likewise keeps focus changes from ending an
    // edit.
    FDestroying = true;
    Destroying();
    FGKillLock = 1;
    FEnEditorEvent = false;
    if (FActiveEditor) {
        // The event receiver is taken away before hiding, so that the editor cannot call back into
        // a grid that is going.
        FActiveEditor->SetEditorEvent(nullptr);
        FActiveEditor->EditorHide();
        FActiveEditor = nullptr;
    }
    if (FInplaceEditorPanel)
        FInplaceEditorPanel->SetParent(nullptr);
    if (FSettingsManager)
        FSettingsManager->SetParent(nullptr);
    for (size_t i = 0; i < 4; ++i)
        if (FDefaultEditors[i]) {
            // The slots are emptied before Free, because the loop over FRegisteredEditors below
            // would otherwise call into an editor already gone.
            ClearEditorSlots(FDefaultEditors[i]);
            FDefaultEditors[i]->SetEditorEvent(nullptr);
            FDefaultEditors[i]->Free();
            FDefaultEditors[i] = nullptr;
            FDefaultEditorObjects[i] = nullptr;
        }
    // What is still registered came from outside. The grid only detaches these editors and does
    // not free them.
    for (IEditor *&E : FRegisteredEditors)
        if (E) {
            E->SetEditorEvent(nullptr);
            E->EditorSetParent(nullptr);
            E = nullptr;
        }
    // RemoveEditorLink erases the link it is given, so each pass shortens the list and the loop
    // ends.
    while (!FEditorsList.empty())
        RemoveEditorLink(FEditorsList.back());
    // The filter combo holds its column's filter: it goes first.
    FilterBox_Hide(false);
    delete FTrackedFilterPopUpMenu;
    FTrackedFilterPopUpMenu = nullptr;
    // reset empties the pointer before it deletes, so Col and ColCount already report no columns
    // while the collection is being destroyed.
    FColumns.reset();
    delete FPopUp;
    FPopUp = nullptr;
    FBookmarks.reset();
    FDataLink.reset();
    delete FInplaceEditorPanel;
    FInplaceEditorPanel = nullptr;
    delete FSettingsManager;
    FSettingsManager = nullptr;
    FGroupItems.clear();
    if (FTimerHwnd) {
        TimerDestroy();
        DeallocateHWnd(FTimerHwnd);
        FTimerHwnd = 0;
    }
    FCustomHeights.clear();
    FCellState.clear();
}

IEditor *TCustomCoolDBGridImp::RegisteredEditor(TZpFieldType Type, bool Catalog) const
{
    // The table has two halves of 52 slots, plain editors first and catalog editors after them:
    // type 3 is found at 3, or at 55 with Catalog. Null means either a type outside 0 to 51 or an
    // empty slot.
    const int T = int(Type);
    if (T < 0 || T >= 52)
        return nullptr;
    return FRegisteredEditors[size_t(Catalog ? 52 + T : T)];
}

void TCustomCoolDBGridImp::AddEditorLink(TCoolEditorLink *Link)
{
    if (!Link)
        return;
    // Adding a link twice keeps one entry; SetEditorLinkGrid in turn does nothing when the grid is
    // already this one.
    if (std::find(FEditorsList.begin(), FEditorsList.end(), Link) == FEditorsList.end())
        FEditorsList.push_back(Link);
    SetEditorLinkGrid(Link, this);
}

void TCustomCoolDBGridImp::RemoveEditorLink(TCoolEditorLink *Link)
{
    auto It = std::find(FEditorsList.begin(), FEditorsList.end(), Link);
    // A link that is not in the list is left alone entirely, its editor included.
    if (It == FEditorsList.end())
        return;
    FEditorsList.erase(It);
    SetEditorLinkGrid(Link, nullptr);
    // The editor belongs to the link, so it is only detached. The active editor must be forgotten
    // here, or the grid would go on calling an editor that no longer reports to it.
    if (IEditor *Ed = Link->Editor_Interface()) {
        if (Ed == FActiveEditor)
            FActiveEditor = nullptr;
        Ed->SetEditorEvent(nullptr);
        Ed->EditorSetParent(nullptr);
    }
}

void TCustomCoolDBGridImp::Notification(TComponent *AComponent, TOperation Operation)
{
    TCustomCoolDBGrid::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    for (size_t i = 0; i < 4; ++i)
        if (AComponent && AComponent == dynamic_cast<TComponent *>(FDefaultEditorObjects[i])) {
            // When a default editor goes before the grid does, its slots and both pointers are
            // cleared, so that neither RegisteredEditor nor the destructor reaches it afterwards.
            ClearEditorSlots(FDefaultEditors[i]);
            FDefaultEditors[i] = nullptr;
            FDefaultEditorObjects[i] = nullptr;
        }
    if (AComponent && AComponent == FInplaceEditorPanel)
        FInplaceEditorPanel = nullptr;
}

void TCustomCoolDBGridImp::SendGridEvent(int Code, const QString &Text)
{
    if (OnGridEvent)
        OnGridEvent(this, Code, Text);
}

void TCustomCoolDBGridImp::SettingsChanged()
{
    // A bulk update of the columns does not count as a settings change. The pointers are tested
    // because the column events are connected before the settings manager exists and the manager
    // is deleted before the grid ends.
    if (FSettingsManager && FColumns && FColumns->UpdateCount() == 0)
        FSettingsManager->SetSettingsChanged(true);
}

void TCustomCoolDBGridImp::SetColor(TColor &Field, TColor Value)
{
    if (Field == Value)
        return;
    Field = Value;
    Invalidate();
}

// =============================================================================================
// Options and properties

void TCustomCoolDBGridImp::SetOptions(TCoolGridOptions Value)
{
    if (FColumns && FColumns->UpdateCount() == 0)
        SettingsChanged();
    // Marks belong to the selection mode they were made in, so switching multi-select either way
    // clears them. The handler is told only when there were some.
    if (Value.Contains(cgoMultiSelect) != FOptions.Contains(cgoMultiSelect) && GetDataBookmarksCount() > 0) {
        ClearBookmarks();
        SendGridEvent(9, QString());
    }
    // Measured rows and dragged rows exclude each other: the option switched on wins.
    if (Value.Contains(cgoAutoRowResizing) && !FOptions.Contains(cgoAutoRowResizing))
        Value.Exclude(cgoRowSizing);
    else if (Value.Contains(cgoRowSizing) && !FOptions.Contains(cgoRowSizing))
        Value.Exclude(cgoAutoRowResizing);
    // Check selection wins over multi-select whichever was on before, unlike the row options
    // above, where the newly added one wins.
    if (Value.Contains(cgoCheckSelect))
        Value.Exclude(cgoMultiSelect);
    // Compared only after the exclusions, so a request they cancel out is no change. Example: with
    // cgoRowSizing on, adding cgoAutoRowResizing while keeping the first stores the second alone.
    if (FOptions == Value)
        return;
    FOptions = Value;
    // While the form is being read the options are only stored; Loaded does the layout once, when
    // the other properties are known too.
    if (ComponentState().Contains(csLoading))
        return;
    RecalculateFVisibleRect();
    UpdateScrollBarsPosition();
    UpdateScrollBarsGeometry(false, true);
    UpdateBufferCount();
    Invalidate();
}

void TCustomCoolDBGridImp::SetOptions2(TCoolGridOptions2 Value)
{
    if (FOptions2 == Value)
        return;
    // Must be compared before FOptions2 is overwritten. Only this option goes through
    // DataSetReactive; the others need just a new layout and a repaint.
    const bool GroupFooters = FOptions2.Contains(cgoShowGroupFooter) != Value.Contains(cgoShowGroupFooter);
    FOptions2 = Value;
    if (GroupFooters)
        DataSetReactive();
    RecalculateFVisibleRect();
    Invalidate();
}

void TCustomCoolDBGridImp::SetDefaultDrawing(bool Value)
{
    if (FDefaultDrawing == Value)
        return;
    FDefaultDrawing = Value;
    Invalidate();
}

void TCustomCoolDBGridImp::SetFixedBorderStyle(TGridBorderStyle Value)
{
    if (FFixedBorderStyle == Value)
        return;
    FFixedBorderStyle = Value;
    Invalidate();
}

void TCustomCoolDBGridImp::SetDefaultRowHeight(int Value)
{
    if (FDefaultRowHeight == Value)
        return;
    SettingsChanged();
    FDefaultRowHeight = IntAlign(Value, FMinRowHeight, FMaxRowHeight);
    // With automatic row heights the rows keep their own measured values, so not all rows are
    // asked to take the new default.
    UpdateRowHeights(!FOptions.Contains(cgoAutoRowResizing), false);
    UpdateBufferCount();
    // The old offset was counted in the old row heights, so it starts again from 0.
    FVerticalOffset = 0;
    RecalculateVerticalOffset();
    Invalidate();
}

void TCustomCoolDBGridImp::SetFMinRowHeight(int Value)
{
    // A minimum above the maximum is ignored, and -1 on either side means no limit. With a maximum
    // of 40, a minimum of 50 changes nothing, while 30 is taken and raises a default height of 20
    // to 30.
    if (Value == -1 || FMaxRowHeight == -1 || FMaxRowHeight >= Value)
        FMinRowHeight = Value;
    if (FMinRowHeight != -1 && FDefaultRowHeight < FMinRowHeight)
        SetDefaultRowHeight(FMinRowHeight);
}

void TCustomCoolDBGridImp::SetFMaxRowHeight(int Value)
{
    if (Value < -1)
        return;
    // Mirrors the minimum: a maximum below it is ignored. With a minimum of 10 and a default
    // height of 20, a maximum of 15 is taken and lowers the default to 15.
    if (Value == -1 || FMinRowHeight == -1 || Value >= FMinRowHeight)
        FMaxRowHeight = Value;
    if (FMaxRowHeight != -1 && FDefaultRowHeight > FMaxRowHeight)
        SetDefaultRowHeight(FMaxRowHeight);
}

void TCustomCoolDBGridImp::SetTitleRowHeight(int Value)
{
    if (FTitleRowHeight == Value)
        return;
    FTitleRowHeight = Value;
    RecalculateFVisibleRect();
    Invalidate();
}

void TCustomCoolDBGridImp::SetIndicatorWidth(int NewValue)
{
    // A negative limit is off. The upper limit is applied last, so it wins should the two cross.
    if (FMinIndicatorWidth >= 0 && NewValue < FMinIndicatorWidth)
        NewValue = FMinIndicatorWidth;
    if (FMaxIndicatorWidth >= 0 && NewValue > FMaxIndicatorWidth)
        NewValue = FMaxIndicatorWidth;
    if (NewValue == FIndicatorWidth)
        return;
    FIndicatorWidth = NewValue;
    RecalculateFVisibleRect();
    UpdateScrollBarsGeometry(false, true);
    Invalidate();
}

void TCustomCoolDBGridImp::SetMinIndicatorWidth(int NewValue)
{
    // Every negative value becomes -1, no limit. A new limit takes effect at once on the current
    // width, through SetIndicatorWidth; SetMaxIndicatorWidth works the same way.
    FMinIndicatorWidth = std::max(NewValue, -1);
    if (FMinIndicatorWidth >= 0 && FMinIndicatorWidth > FIndicatorWidth)
        SetIndicatorWidth(FMinIndicatorWidth);
}

void TCustomCoolDBGridImp::SetMaxIndicatorWidth(int NewValue)
{
    FMaxIndicatorWidth = std::max(NewValue, -1);
    if (FMaxIndicatorWidth >= 0 && FMaxIndicatorWidth < FIndicatorWidth)
        SetIndicatorWidth(FMaxIndicatorWidth);
}

void TCustomCoolDBGridImp::SetStatusBarWidth(int Value)
{
    if (Value == FStatusBarWidth)
        return;
    SettingsChanged();
    const int DPI = GetDPIInfo() ? GetDPIInfo()->GetDPIActual() : 96;
    // The lower bound is 100 pixels at 96 DPI. The upper bound comes second and wins in a narrow
    // grid: with a width of 500, a scroll bar of 17 and the settings bar shown, 500 - 32 - 17 - 90
    // = 361, so a request for 400 is stored as 361.
    Value = std::max(Value, DPI * 100 / 96);
    Value = std::min(Value, Width() - 32 - FScrollBarSize - (FSettingsBarVisible ? 90 : 0));
    FStatusBarWidth = Value;
    UpdateScrollBarsPosition();
    UpdateScrollBarsGeometry(false, true);
    Invalidate();
}

void TCustomCoolDBGridImp::SetBottomSpace(int Value)
{
    if (FBottomSpace == Value)
        return;
    FBottomSpace = Value;
    RecalculateFVisibleRect();
    Invalidate();
}

void TCustomCoolDBGridImp::SetFilterVisible(bool Value)
{
    // The filter row shifts the data area, and an open editor would stay at its old place, so it
    // is closed first. This happens even when the value does not change.
    if (FActiveEditor) {
        FActiveEditor->EditorHide();
        FActiveEditor = nullptr;
    }
    if (FInplaceEditorPanel)
        FInplaceEditorPanel->Hide();
    if (!Value)
        FilterBox_Hide(false);
    if (FFilterVisible == Value)
        return;
    SettingsChanged();
    FFilterVisible = Value;
    RecalculateFVisibleRect();
    Invalidate();
}

void TCustomCoolDBGridImp::SetSettingsBarVisible(bool Value)
{
    SettingsChanged();
    FSettingsBarVisible = Value;
    if (Value) {
        // Room is what the status bar leaves for the settings bar, which must get at least half
        // its full width. At 96 DPI with a width of 500, a scroll bar of 17 and a status bar of
        // 400, Room is 51, below 90, so the status bar shrinks to 361.
        const int Room = Width() - GetDPIpix(32) - FScrollBarSize - FStatusBarWidth;
        if (Room < GetDPIpix(180) / 2)
            FStatusBarWidth = Width() - GetDPIpix(180) / 2 - GetDPIpix(32) - FScrollBarSize;
    }
    UpdateScrollBarsPosition();
    Invalidate();
}

void TCustomCoolDBGridImp::SetColorLineStyle(TColorLineStyle Value)
{
    FColorLineStyle = Value;
    if (FDataLink && FDataLink->Active())
        Invalidate();
}

void TCustomCoolDBGridImp::SetColorLineFieldName(const QString &Value)
{
    FColorLineFieldName = Value;
    // Without an active link only the name is kept, since there are no open fields to look it up
    // in.
    if (FDataLink && FDataLink->Active()) {
        UpdateColorLineField(Value);
        Invalidate();
    }
}

void TCustomCoolDBGridImp::UpdateColorLineField(const QString &FieldName)
{
    // Cleared first, so that a closed dataset or an empty name leaves no pointer to a field of an
    // earlier dataset.
    FColorLineField = nullptr;
    if (TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr)
        if (DS->Active() && !FieldName.isEmpty())
            FColorLineField = DS->FindField(FieldName);
}

void TCustomCoolDBGridImp::SetColumns(TCoolColumns *Value)
{
    // The grid keeps its own collection and takes over the contents, so the argument remains the
    // caller's. The filter box and its menu refer to columns about to be replaced and must go
    // beforehand.
    if (Value && Value != FColumns.get()) {
        FilterBox_Hide(false);
        delete FTrackedFilterPopUpMenu;
        FTrackedFilterPopUpMenu = nullptr;
        FColumns->Assign(Value);
    }
}

TZpDataSource *TCustomCoolDBGridImp::GetDataSource()
{
    return FDataLink ? FDataLink->DataSource() : nullptr;
}

void TCustomCoolDBGridImp::SetDataSource(TZpDataSource *Value)
{
    if (!FDataLink || FDataLink->DataSource() == Value)
        return;
    // The marks refer to records of the old source, so they are cleared while it is still
    // connected.
    if (GetDataBookmarksCount() > 0) {
        ClearBookmarks();
        SendGridEvent(9, QString());
    }
    FDataLink->SetDataSource(Value);
}

void TCustomCoolDBGridImp::FooterTypeChanged(int)
{
    Invalidate();
}

void TCustomCoolDBGridImp::GroupFooterTypeChanged(int)
{
    Invalidate();
}

// =============================================================================================
// Hooks of the derived grids

int TCustomCoolDBGridImp::GetRecordCount()
{
    return GetDataRecordsFetchedCount();
}

void TCustomCoolDBGridImp::DrawFirstCol(TCanvas *, TRect &, const TCellInfoStruct &) {}

int TCustomCoolDBGridImp::GetRowRecNo(int rowidx)
{
    // The record number is read from the link's active record, so the link points at the row for a
    // moment and then back. The row must be within the buffer and a dataset must be bound.
    const int Old = FDataLink->ActiveRecord();
    FDataLink->SetActiveRecordValue(rowidx);
    const int R = GetDataRecNo();
    FDataLink->SetActiveRecordValue(Old);
    return R;
}

int TCustomCoolDBGridImp::GetRowHeight(int idx)
{
    // Heights are kept for buffer rows 0 to 500. Reading outside that range gives the default
    // height, while SetRowHeight drops the value.
    return idx >= 0 && idx <= 500 ? FHeights->Rows[size_t(idx)] : FDefaultRowHeight;
}

void TCustomCoolDBGridImp::SetRowHeight(int idx, int value)
{
    if (idx >= 0 && idx <= 500)
        FHeights->Rows[size_t(idx)] = uint16_t(value);
}

void TCustomCoolDBGridImp::CellDBlClick(bool &canedit)
{
    // Without a handler canedit keeps the value the caller gave it.
    if (!OnCanEditCell)
        return;
    TCoolColumn *C = Col(FSelectedColumn);
    OnCanEditCell(this, FSelectedColumn, FDataLink->ActiveRecord(), C ? C->Field() : nullptr, canedit);
}

void TCustomCoolDBGridImp::OnLevelClick(int, int, int, TShiftState) {}

TRowDrawType TCustomCoolDBGridImp::GetRowType(int)
{
    // In this class each row is a data row; a derived grid with other kinds of rows overrides this
    // along with GetActiveRowType.
    return rtDataRow;
}

TRowDrawType TCustomCoolDBGridImp::GetActiveRowType()
{
    return rtDataRow;
}

int TCustomCoolDBGridImp::GetRowsFirstColOfs(int)
{
    return 0;
}

QString TCustomCoolDBGridImp::GetGroupFooterText(int)
{
    return QString();
}

void TCustomCoolDBGridImp::Navigate_Last()
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    if (!DS)
        return;
    // A negative maximum means that the scroll range gives no last position. Otherwise the range
    // counts from 0 and records from 1, hence the + 1: with a maximum of 99 at record 10 the move
    // is 90, which ends at record 100.
    if (FVScrollBarMax < 0)
        DS->Last();
    else
        InternalMoveBy(FVScrollBarMax - GetDataRecNo() + 1, true);
}

bool TCustomCoolDBGridImp::Navigate_BOF()
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    // Without a dataset both Navigate_BOF and Navigate_EOF answer true, so a loop that steps until
    // either end stops at once.
    return DS ? DS->Bof() : true;
}

bool TCustomCoolDBGridImp::Navigate_EOF()
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    return DS ? DS->Eof() : true;
}

// =============================================================================================
// Parent-column tree

TCoolColumn *TCustomCoolDBGridImp::Col(int Index) const
{
    // Takes any index and answers null outside the collection, or when the columns are gone. The
    // tree methods below rely on this instead of checking indexes themselves.
    return FColumns && Index >= 0 && Index < FColumns->Count() ? FColumns->GetColumn(Index) : nullptr;
}

int TCustomCoolDBGridImp::ColCount() const
{
    return FColumns ? FColumns->Count() : 0;
}

bool TCustomCoolDBGridImp::IsParentOfAnyColumnByUID(int16_t TestedColumnUID) const
{
    return FColumns && FColumns->IsParentUID(TestedColumnUID);
}

bool TCustomCoolDBGridImp::IsParentOfAnyColumnByIdx(int TestedColumnIdx) const
{
    TCoolColumn *C = Col(TestedColumnIdx);
    return C && IsParentOfAnyColumnByUID(C->UniqueID());
}

bool TCustomCoolDBGridImp::IsLeaf(int Index) const
{
    // An index outside the collection counts as a leaf, as no column there can be a parent.
    return !IsParentOfAnyColumnByIdx(Index);
}

int TCustomCoolDBGridImp::GetParentsCount(int ColumnIdx) const
{
    int N = 0;
    TCoolColumn *C = Col(ColumnIdx);
    // A chain longer than the collection is a cycle; stop there.
    for (TCoolColumn *P = C ? C->GetParentColumn() : nullptr; P && P != C && N <= ColCount();
         P = P->GetParentColumn())
        ++N;
    return N;
}

int TCustomCoolDBGridImp::TitleRows(int frmidx, int lstidx, bool useTitleVisible) const
{
    // The result is the longest chain from a column up to its topmost parent, the column included:
    // a column inside a subgroup inside a group needs 3 rows. With useTitleVisible only titles now
    // shown are counted, and the result never falls below 1.
    int Result = 1;
    if (ColCount() == 0 || lstidx < frmidx)
        return 1;
    for (int i = std::max(frmidx, 0); i <= lstidx && i < ColCount(); ++i) {
        TCoolColumn *C = Col(i);
        // A hidden column takes no title space unless it is a parent, whose title may still stand
        // above others.
        if (!C->Visible() && !IsParentOfAnyColumnByUID(C->UniqueID()))
            continue;
        int Count = 0;
        int Guard = 0;
        for (TCoolColumn *P = C; P && Guard <= ColCount(); ++Guard) {
            if (!useTitleVisible || P->TitleVisible())
                ++Count;
            TCoolColumn *Next = P->GetParentColumn();
            // A column that names itself as parent ends here; Guard stops longer cycles.
            if (Next == P)
                break;
            P = Next;
        }
        Result = std::max(Result, Count);
    }
    return Result;
}

int TCustomCoolDBGridImp::NextVisibleColumn(int idx) const
{
    // Starting from -1 finds the first visible column. PrevVisibleColumn caps its index, so
    // ColCount() or more finds the last one.
    for (int i = idx + 1; i < ColCount(); ++i)
        if (Col(i)->Visible())
            return i;
    return -1;
}

int TCustomCoolDBGridImp::PrevVisibleColumn(int idx) const
{
    for (int i = std::min(idx, ColCount()) - 1; i >= 0; --i)
        if (Col(i)->Visible())
            return i;
    return -1;
}

int TCustomCoolDBGridImp::NextColumnEqParent(int idx, int parentidx, bool mustvisible) const
{
    for (int i = idx + 1; i < ColCount(); ++i) {
        // Columns under one parent are expected side by side: the first one outside it ends the
        // search, and a child further on is not found. PrevColumnEqParent follows the same rule
        // leftwards.
        if (!IsColumnEqParent(i, parentidx))
            return -1;
        if (!mustvisible || Col(i)->Visible())
            return i;
    }
    return -1;
}

int TCustomCoolDBGridImp::PrevColumnEqParent(int idx, int parentidx, bool mustvisible) const
{
    for (int i = idx - 1; i >= 0; --i) {
        if (!IsColumnEqParent(i, parentidx))
            return -1;
        if (!mustvisible || Col(i)->Visible())
            return i;
    }
    return -1;
}

bool TCustomCoolDBGridImp::IsColumnEqParent(int idx, int ParentIdx) const
{
    TCoolColumn *C = Col(idx);
    TCoolColumn *Parent = Col(ParentIdx);
    if (!C || !Parent)
        return false;
    // The walk begins at the column itself, so a column counts as inside its own tree, and
    // descendants at any depth match.
    int Guard = 0;
    for (TCoolColumn *P = C; P && Guard <= ColCount(); P = P->GetParentColumn(), ++Guard)
        if (P == Parent)
            return true;
    return false;
}

bool TCustomCoolDBGridImp::IsChild(int parentIdx, int childIdx) const
{
    TCoolColumn *Parent = Col(parentIdx);
    int Guard = 0;
    for (TCoolColumn *P = Col(childIdx); P && P != Parent && Guard <= ColCount(); P = P->GetParentColumn(), ++Guard)
        if (P->TitleVisible())
            return true;
    return false;
}

int TCustomCoolDBGridImp::ColumnLev(int childIdx, int lev) const
{
    if (childIdx < 0 || childIdx >= ColCount())
        return -1;
    TCoolColumn *P = Col(childIdx);
    // Climbs lev steps, so 0 gives the column itself. If column 5 lies under 3 and 3 under 0,
    // level 2 gives 0 and level 3 gives -1, because the chain has ended.
    for (int i = 0; i < lev; ++i) {
        P = P->GetParentColumn();
        if (!P)
            return -1;
    }
    return P->Index();
}

void TCustomCoolDBGridImp::SbalChildy(int parentIdx, bool repaint)
{
    TCoolColumn *Parent = Col(parentIdx);
    for (int i = 0; i < ColCount(); ++i) {
        bool Affected = false;
        int Guard = 0;
        for (TCoolColumn *A = Col(i)->GetParentColumn(); A && Guard <= ColCount(); A = A->GetParentColumn(), ++Guard) {
            // Tested before the comparison with Parent, so Parent must be expandable too. One
            // fixed ancestor in between keeps the column's title as it is.
            if (!A->Expandable())
                break;
            if (A == Parent) {
                Affected = true;
                break;
            }
        }
        if (!Affected)
            continue;
        // Hides the titles of the column and of everything between it and Parent, but not Parent's
        // own. No guard is needed, as the walk above has already reached Parent.
        for (TCoolColumn *A = Col(i); A && A != Parent; A = A->GetParentColumn())
            A->SetTitleVisible(false);
    }
    RecalculateFVisibleRect();
    if (repaint)
        Invalidate();
}

void TCustomCoolDBGridImp::RozbalChildy(int parentIdx, bool repaint)
{
    TCoolColumn *Parent = Col(parentIdx);
    for (int i = 0; i < ColCount(); ++i) {
        bool Reached = false;
        bool AllExpandable = true;
        int Guard = 0;
        // Unlike in SbalChildy, the walk goes on to the topmost ancestor, so a fixed column above
        // Parent also prevents the titles from being shown.
        for (TCoolColumn *A = Col(i)->GetParentColumn(); A && Guard <= ColCount(); A = A->GetParentColumn(), ++Guard) {
            if (!A->Expandable())
                AllExpandable = false;
            if (A == Parent)
                Reached = true;
        }
        if (!Reached || !AllExpandable)
            continue;
        for (TCoolColumn *A = Col(i); A && A != Parent; A = A->GetParentColumn())
            A->SetTitleVisible(true);
    }
    RecalculateFVisibleRect();
    if (repaint)
        Invalidate();
}

// =============================================================================================
// The bound dataset

bool TCustomCoolDBGridImp::GetDataActive()
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    return DS && DS->Active();
}

int TCustomCoolDBGridImp::GetDataRecNo()
{
    // Needs a bound dataset and does not test for one; callers make sure of it first, for example
    // with GetDataActive.
    return FDataLink->DataSet()->RecNo();
}

void TCustomCoolDBGridImp::SetDataRecNo(int NewRecNo)
{
    FDataLink->DataSet()->SetRecNoValue(NewRecNo);
}

int TCustomCoolDBGridImp::GetDataBookmarksCount()
{
    return FBookmarks ? FBookmarks->Count() : 0;
}

bool TCustomCoolDBGridImp::RowIsBookmarked()
{
    return FBookmarks && FBookmarks->Count() > 0 && FBookmarks->IsLinkActive() && FBookmarks->CurrentRowSelected();
}

bool TCustomCoolDBGridImp::BookmarkColSelected(int ColumnIdx)
{
    // The list keeps 272 column marks.
    return FBookmarks && ColumnIdx >= 0 && ColumnIdx < 272 && FBookmarks->SelCol(ColumnIdx);
}

void TCustomCoolDBGridImp::ClearBookmarks()
{
    if (FBookmarks)
        FBookmarks->Clear();
}

void TCustomCoolDBGridImp::BookmarksLinkActive(bool Value)
{
    if (FBookmarks)
        FBookmarks->LinkActive(Value, true);
}

int TCustomCoolDBGridImp::GetDataRecordsFetchedCount()
{
    return FDataLink->DataSet()->RecordCount();
}

bool TCustomCoolDBGridImp::DataSetInState(TZpDataSetState State)
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    return DS && DS->State() == State;
}

// =============================================================================================
// Paint and scroll locks

void TCustomCoolDBGridImp::DisablePaint()
{
    // FEnPaint counts nested locks and painting is on at 0, so each call needs its own
    // EnablePaint.
    ++FEnPaint;
    SendGridEvent(6, QStringLiteral("Disable paint"));
}

void TCustomCoolDBGridImp::EnablePaint(bool Repaint)
{
    if (FEnPaint > 0)
        --FEnPaint;
    SendGridEvent(5, QStringLiteral("Enable paint"));
    // Only the release of the last lock repaints; an inner one leaves that to the outer. A surplus
    // call cannot take the count below 0.
    if (Repaint && FEnPaint == 0)
        Invalidate();
}

void TCustomCoolDBGridImp::InternalDisablePaint()
{
    // Raises both counters and sends no event. The second one lets InvalidateDataROW tell the
    // grid's own lock from one set by DisablePaint.
    ++FEnPaint;
    ++FIntEnPaint;
}

void TCustomCoolDBGridImp::InternalEnablePaint(bool Invalidate_)
{
    if (FEnPaint > 0)
        --FEnPaint;
    if (FIntEnPaint > 0)
        --FIntEnPaint;
    if (Invalidate_)
        Invalidate();
}

void TCustomCoolDBGridImp::EnableScroll(bool update_scrollbar, bool call_changeactrow)
{
    if (FEnaScroll > 0)
        --FEnaScroll;
    // Locks nest, and the bar and the row event are brought up to date only once the last one is
    // released.
    if (FEnaScroll != 0)
        return;
    if (update_scrollbar) {
        UpdateScrollBarsGeometry(true, false);
        // The thumb stands at the current record: while scrolling was off the record moved (a new
        // result after a filter or a sort starts at its first row) and the bar did not follow.
        if (FhVert && FDataLink && FDataLink->Active())
            SetScrollPos(FhVert->Handle(), SB_CTL, GetDataRecNo() - 1, true);
    }
    if (call_changeactrow)
        DoChangeActiveRow(true);
}

void TCustomCoolDBGridImp::ForceRepaint()
{
    FForcePaint = true;
    TryFinally([&] { PaintNow(); }, [&] { FForcePaint = false; });
}

void TCustomCoolDBGridImp::InvalidateDataROW(int, bool, bool force)
{
    // The row arguments are not used: the whole window is invalidated. During an internal paint
    // lock the request is dropped unless forced.
    if (FIntEnPaint <= 0 || force)
        Invalidate();
}

// =============================================================================================
// Moves and positions

void TCustomCoolDBGridImp::InternalMoveBy(int records, bool check)
{
    if (records == 0 || (check && !Check_AllCorrectFill(false, true)))
        return;
    const TCursor Old = Screen->Cursor();
    // A target beyond the fetched records makes the dataset fetch more, which can take time: at
    // record 95 of 100 fetched, a move of 10 shows the hourglass. The previous cursor comes back
    // after the move.
    if (GetDataActive() && GetDataRecNo() + records > GetDataRecordsFetchedCount())
        Screen->SetCursor(crHourGlass);
    TryFinally([&] { FDataLink->MoveBy(records); }, [&] { Screen->SetCursor(Old); });
}

void TCustomCoolDBGridImp::DoChangeActiveCell()
{
    if (!OnChangeActiveCell)
        return;
    try {
        OnChangeActiveCell(this);
    } catch (...) {
        // A module's cell handler that fails does not stop the move, nor the row's event after it.
    }
}

void TCustomCoolDBGridImp::DoChangeActiveRow(bool call_changecell)
{
    // The cell event comes before the row event and outside the lock, which covers only the row
    // handler.
    if (call_changecell)
        DoChangeActiveCell();
    if (!OnChangeActiveRow)
        return;
    std::lock_guard Guard(FChangeCS);
    try {
        OnChangeActiveRow(this);
    } catch (...) {
        // The handler's failure does not stop the grid from following its data.
    }
}

void TCustomCoolDBGridImp::GridPositionS_Save(TRowPosStruct &save_struct)
{
    // With inactive data the structure is left untouched, so the caller must prepare it;
    // GridPositionS_Restore ignores one whose ActRec is -1.
    if (!FDataLink->Active())
        return;
    save_struct.RecNo = GetDataRecNo();
    save_struct.ActRec = FDataLink->ActiveRecord();
    save_struct.VertOfs = FVerticalOffset;
    TCoolColumn *C = Col(FSelectedColumn);
    // The unique id is saved, not the index, so that the column is found again after columns have
    // been moved.
    save_struct.ColumnUID = C ? C->UniqueID() : -1;
}

void TCustomCoolDBGridImp::GridPositionS_Restore(TRowPosStruct &save_struct, bool Direct)
{
    if (!FDataLink->Active() || save_struct.ActRec == -1)
        return;
    // Direct sets the record number and so depends on what is already fetched; the other way moves
    // by the difference and checks the scroll range when it is known. With fewer records than
    // saved, both go to the last one and restore nothing further.
    if (Direct) {
        if (GetDataRecordsFetchedCount() < save_struct.RecNo) {
            Navigate_Last();
            return;
        }
        SetDataRecNo(save_struct.RecNo);
    } else {
        if (FVScrollBarMax >= 0 && FVScrollBarMax < save_struct.RecNo) {
            Navigate_Last();
            return;
        }
        InternalMoveBy(save_struct.RecNo - GetDataRecNo(), false);
    }
    // Fewer rows fit now: the record is to stand on the last row, and the caller learns it
    // (lowered before the move, so that the same record comes back).
    const int ActRec = std::min(save_struct.ActRec, FDataLink->BufferCount() - 1);
    save_struct.ActRec = ActRec;
    // Shifts the rows without changing the record. With 10 rows and record 50 on row 2, row 0
    // holds record 48. To bring it to row 6, d is -4: the link is set to row 0 and moved back 4,
    // so row 0 now holds 44 and row 6 holds 50. Moving the record upwards uses the last row in the
    // same way.
    const int d = FDataLink->ActiveRecord() - ActRec;
    if (d != 0) {
        FDataLink->SetActiveRecordValue(FDataLink->ActiveRecord() < ActRec ? 0 : FDataLink->BufferCount() - 1);
        InternalMoveBy(d, false);
        FDataLink->SetActiveRecordValue(ActRec);
    }
    UpdateScrollBarsGeometry(true, false);
    // The range is updated above before the thumb is set. Thumb positions count from 0, so record
    // 1 stands at 0.
    if (FDataLink->Active() && FhVert)
        SetScrollPos(FhVert->Handle(), SB_CTL, GetDataRecNo() - 1, true);
    FVerticalOffset = save_struct.VertOfs;
    // If the saved column no longer exists or is already selected, the selection stays and no cell
    // event is sent.
    if (TCoolColumn *C = FColumns->GetColumnByUniqueID(save_struct.ColumnUID); C && C->Index() != FSelectedColumn) {
        FSelectedColumn = C->Index();
        DoChangeActiveCell();
    }
    RecalculateVerticalOffset();
}

// =============================================================================================
// The window and its scroll-bar controls

void TCustomCoolDBGridImp::CreateWnd()
{
    TCustomCoolDBGrid::CreateWnd();
    // A control's window can be created more than once, so the bars are made only the first time
    // and kept afterwards.
    if (!FhVert) {
        FhVert = new TScrollBarControl(this, SBS_VERT);
        FhVert->SetBounds(0, 0, FScrollBarSize, 0);
    }
    if (!FhHorz) {
        FhHorz = new TScrollBarControl(this, SBS_HORZ);
        FhHorz->SetBounds(0, 0, 0, FScrollBarSize);
    }
    if (Parent())
        UpdateScrollBarsPosition();
}

void TCustomCoolDBGridImp::SetParent(TWinControl *AParent)
{
    TCustomCoolDBGrid::SetParent(AParent);
    if (AParent && !FDestroying) {
        // The window must exist first: CreateWnd makes the scroll bars, and
        // UpdateScrollBarsPosition returns at once without them.
        HandleNeeded();
        UpdateScrollBarsPosition();
        UpdateScrollBarsGeometry(true, true);
    }
}

void TCustomCoolDBGridImp::UpdateScrollBarsPosition()
{
    if (!HandleAllocated() || !FhVert || !FhHorz)
        return;
    const TRect R = ClientRect();
    FhVert->SetBounds(R.Right - FScrollBarSize, R.Top, FScrollBarSize, R.Height() - FScrollBarSize);
    FhVert->SetVisible(true);
    int w = R.Width() - (FOptions.Contains(cgoStatusBar) ? FStatusBarWidth : 0) - FScrollBarSize;
    if (FSettingsBarVisible) {
        FSettingsBarWidth = GetDPIpix(180);
        // The settings bar gives way so that the horizontal bar keeps 32 pixels. At 96 DPI with a
        // client width of 400, a status bar of 200 and a scroll bar of 17, w is 183; 183 - 180
        // leaves only 3, so the settings bar becomes 151 wide and the scroll bar 32.
        if (w - FSettingsBarWidth < GetDPIpix(32))
            FSettingsBarWidth = w - GetDPIpix(32);
        w -= FSettingsBarWidth;
    }
    FhHorz->SetBounds(R.Left + (FOptions.Contains(cgoStatusBar) ? FStatusBarWidth : 0), R.Bottom - FScrollBarSize,
        std::max(w, 0), FScrollBarSize);
    FhHorz->SetVisible(true);
    if (FSettingsManager && FSettingsBarVisible)
        FSettingsManager->SetBounds(R.Right - FScrollBarSize - FSettingsBarWidth, R.Bottom - FScrollBarSize,
            FSettingsBarWidth, FScrollBarSize);
    if (FSettingsManager)
        FSettingsManager->SetVisible(FSettingsBarVisible);
}

void TCustomCoolDBGridImp::WndProc(TMessage &Message)
{
    // Keys come first, then scrolling, then the grid's other messages. What one stage handles does
    // not reach the next, and the base sees only the rest.
    if (KeysWndProc(Message))
        return;
    switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL: {
        const bool Vert = Message.Msg == WM_VSCROLL;
        TScrollBarControl *Bar = Vert ? FhVert : FhHorz;
        if (!Bar || !(Vert ? FVScrollEn : FHScrollEn))
            return;
        TScrollInfo Info;
        // The complete information is fetched because the message itself carries only a 16-bit
        // thumb position, too small for large record counts.
        Info.fMask = SIF_ALL;
        GetScrollInfo(Bar->Handle(), SB_CTL, Info);
        ScrollEvent(Vert ? 1 : 0, int(LOWORD(Message.WParam)), Info);
        return;
    }
    default: break;
    }
    if (HandleGridMessage(Message))
        return;
    TCustomCoolDBGrid::WndProc(Message);
}

void TCustomCoolDBGridImp::Loaded()
{
    if (ColCount() > 0) {
        UpdateColumnColor(false);
        // The catalogs are indexed here, once all columns have been read from the form.
        for (int i = 0; i < ColCount(); ++i)
            if (TCatalog *Cat = Col(i)->Catalog())
                Cat->UpdateIndexes();
        FColumns->UpdateLastVisible();
    }
    UpdateRowHeights(false, false);
    // The inherited call ends the loading state, so the layout that SetOptions put off follows
    // after it.
    TCustomCoolDBGrid::Loaded();
    Resize();
    RecalculateFVisibleRect();
    UpdateScrollBarsPosition();
    UpdateScrollBarsGeometry(false, true);
    UpdateBufferCount();
    Invalidate();
}

// =============================================================================================
// Texts (the current language's, read at every use)

QString TCustomCoolDBGridImp::GridInfoCaption()
{
    return sTxtGridInfoCaption;
}

QString TCustomCoolDBGridImp::GridNoData()
{
    return sTxtGridNoData;
}

QString TCustomCoolDBGridImp::GridFiltersNoData()
{
    return sTxtGridFiltersNoData;
}

QString TCustomCoolDBGridImp::GridClearFilters()
{
    return sTxtGridClearFilters;
}

QString TCustomCoolDBGridImp::GridDisablePaint()
{
    return sTxtGridDisablePaint;
}
