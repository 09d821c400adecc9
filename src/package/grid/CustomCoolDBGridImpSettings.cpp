// The grid's filter and sort strings (what a reload of its dataset takes, and the moment it tells
// its owner of changed filters or sort order), the column collection's change notices, the
// second refresh after the first open, the custom-filter request, and the grid's side of its
// named settings: the settings string, the default snapshot and the settings bar.
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolFilterCombo.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridFilterSQL.h"
#include "package/grid/GridFilters_None.h"
#include "package/grid/GridSettingsManager.h"
#include "platform/Messages.h"

// =============================================================================================
// Filter strings

QString TCustomCoolDBGridImp::GetSQLWhereString(bool NotForReload)
{
    // The string is built before the owner is told, so a handler that changes filters does not
    // alter the text this call returns.
    const QString Result = GetColumnsSQLWhereString(FColumns.get());
    // With NotForReload set, this is a plain read: no fill check runs and no event fires.
    // Otherwise the fill check runs even when no filter changed, because it stands before
    // FiltersChanged in the condition. The changed mark stays set here; GetSQLWhereFilter clears
    // it.
    if (!NotForReload && Check_AllCorrectFill(true, true) && FColumns->FiltersChanged() && OnFilterChange)
        OnFilterChange(this);
    return Result;
}

QByteArray TCustomCoolDBGridImp::GetSQLWhereFilter(bool NotForReload)
{
    const QByteArray Result = GetColumnsSQLWhereFilter(FColumns.get());
    // If the check fails or no handler is assigned, the changed mark survives, so a later reload
    // can still report the change.
    if (!NotForReload && Check_AllCorrectFill(true, true) && FColumns->FiltersChanged() && OnFilterChange) {
        OnFilterChange(this);
        // Recorded as applied only once the owner heard of it (an exception above keeps it).
        FColumns->SetFiltersChanged(false);
        BleskUpdate();
    }
    return Result;
}

bool TCustomCoolDBGridImp::GetFilterChanged() const
{
    return FColumns->FiltersChanged();
}

void TCustomCoolDBGridImp::SetFilterChanged(bool NewValue)
{
    FColumns->SetFiltersChanged(NewValue);
}

// =============================================================================================
// Sort strings

void TCustomCoolDBGridImp::SortOrderRead(bool NotForReload)
{
    // Without a handler nothing happens at all, so the settings manager is not marked either. The
    // sort-changed mark is not cleared here.
    if (NotForReload || !FColumns->SortOrderChanged() || !OnSortOrderChange)
        return;
    // Marked before the event, so the owner's handler already finds the settings flagged as
    // changed.
    if (FSettingsManager)
        FSettingsManager->SetSettingsChanged(true);
    OnSortOrderChange(this);
}

QString TCustomCoolDBGridImp::GetSQLOrderString(bool NotForReload)
{
    // The order text is taken first, then SortOrderRead reports the change, so the result reflects
    // the sort order from before the handler ran.
    const QString Result = GetColumnsSQLOrderString(FColumns.get());
    SortOrderRead(NotForReload);
    return Result;
}

QString TCustomCoolDBGridImp::GetSQLOrderFilter(bool NotForReload)
{
    const QString Result = GetColumnsSQLOrderFilter(FColumns.get());
    SortOrderRead(NotForReload);
    return Result;
}

// =============================================================================================
// Notices of the column collection

void TCustomCoolDBGridImp::EventProcColumnsOnFiltersChanged(TObject *, bool FieldAssignedOnly)
{
    // A change that merely assigned a field does not count as a change of the user's settings. The
    // repainting below is done in both cases.
    if (!FieldAssignedOnly)
        SettingsChanged();
    if (FFilterEdit) {
        FFilterEdit->UpdateValidState();
        FFilterEdit->Invalidate();
        // Not while the combo takes over a list entry: it is closed by the message it posts.
        if (FFilterEdit->Column() && FFilterEdit->Column()->Filter()->GetFilterType() == cft_custom &&
            !FFilterEdit->Selecting())
            FilterBox_Hide(false);
    }
    // The argument is true only while painting is enabled and a window handle exists.
    UpdateColumnColor(PaintEnabled() && HandleAllocated());
    FilterRepaint();
    BleskUpdate();
    UpdateFilterCellHint();
}

void TCustomCoolDBGridImp::EventProcColumnsOnSettingsChanged(TObject *)
{
    SettingsChanged();
}

// =============================================================================================
// Second refresh and the custom-filter request

bool TCustomCoolDBGridImp::DoubleRefreshNeeded()
{
    // The first column with a filter type other than cft_none decides the answer, and columns
    // after it are not looked at. It asks for a second refresh when its filter object is still a
    // TColumnFilterNone although the column names a field.
    for (int i = 0; i < ColCount(); ++i) {
        TCoolColumn *C = Col(i);
        if (C->Filter()->GetFilterType() != cft_none)
            return dynamic_cast<TColumnFilterNone *>(C->Filter()) != nullptr && !C->FieldName().isEmpty();
    }
    return false;
}

void TCustomCoolDBGridImp::PostSecondRefresh()
{
    // While the second refresh runs, the flag stops it from posting another one, which would
    // otherwise repeat without end.
    if (FSecondRefreshInProgress || !HandleAllocated() || !DoubleRefreshNeeded())
        return;
    TMsg Waiting;
    // Peeking with PM_NOREMOVE leaves a waiting message in the queue, so several opens in a row
    // lead to one refresh instead of one each.
    if (!PeekMessage(Waiting, Handle(), cMsgSecondRefresh, cMsgSecondRefresh, PM_NOREMOVE))
        PostMessage(Handle(), cMsgSecondRefresh, 0, 0);
}

void TCustomCoolDBGridImp::WMDoSecondRefresh()
{
    if (FSecondRefreshInProgress)
        return;
    FSecondRefreshInProgress = true;
    // The flag is reset even when applying the filter raises; otherwise every later second refresh
    // would be blocked.
    TryFinally([&] { Filter_Apply_Check(); }, [&] { FSecondRefreshInProgress = false; });
}

void TCustomCoolDBGridImp::WMOpenCustomFilterDlg(TCoolColumn *Column)
{
    // The filter box is closed before the custom filter is shown, so the two are not open
    // together.
    if (FFilterEdit)
        FilterBox_Hide(false);
    Filter_ShowCustomFilter(Column);
    EventProcFilterComboOnAfterSelectForFilterEdit(nullptr);
}

bool TCustomCoolDBGridImp::HandleGridMessage(TMessage &Message)
{
    switch (Message.Msg) {
    case cMsgSecondRefresh: WMDoSecondRefresh(); return true;
    case cMsgOpenCustomFilterDlg: {
        // Only a column of this grid (the message may arrive after it went).
        auto *C = reinterpret_cast<TCoolColumn *>(Message.WParam);
        // The pointer from the message is only compared with the live columns and is not
        // dereferenced until one matches, as it may point to a freed column.
        for (int i = 0; i < ColCount(); ++i)
            if (Col(i) == C) {
                WMOpenCustomFilterDlg(C);
                break;
            }
        // The message counts as handled even when no column matched, so it does not reach
        // HandleGridWindowMessage.
        return true;
    }
    default: return HandleGridWindowMessage(Message);
    }
}

// =============================================================================================
// Settings

QString TCustomCoolDBGridImp::iGetSettingsStr()
{
    if (!FSettingsManager)
        return QString();
    // A string holding nothing but the empty general section, with either line ending, is reported
    // as no settings at all.
    const QString S = FSettingsManager->SettingsString();
    if (S == QStringLiteral("[general]\r\n") || S == QStringLiteral("[general]\n"))
        return QString();
    return S;
}

void TCustomCoolDBGridImp::iSetSettings(const QString &SettingsStr)
{
    if (!FSettingsManager)
        return;
    // Leading white space is dropped before the text is judged. Blank input clears the settings,
    // text starting with the "<CG-SETT-" mark is ignored and leaves the current settings as they
    // are, and anything else is handed to the manager.
    qsizetype i = 0;
    while (i < SettingsStr.size() && SettingsStr.at(i).isSpace())
        ++i;
    const QString S = SettingsStr.mid(i);
    if (S.isEmpty())
        FSettingsManager->Clear();
    else if (!S.startsWith(QStringLiteral("<CG-SETT-")))
        FSettingsManager->SetSettingsString(S);
}

void TCustomCoolDBGridImp::Settings_UpdateDefault()
{
    if (FSettingsManager)
        FSettingsManager->UpdateDefault();
    // From here the current state of the grid and of each column is copied into the defaults.
    FDefault_FilterVisible = FFilterVisible;
    FDefault_DefaultRowHeight = FDefaultRowHeight;
    FDefault_StatusBarWidth = FStatusBarWidth;
    FDefault_SettingsBarVisible = FSettingsBarVisible;
    for (int i = 0; i < ColCount(); ++i) {
        TCoolColumn *C = Col(i);
        TCoolColumnDefaults &D = C->Default;
        // The default position is the column's present index, so this snapshot has to be taken
        // while the columns stand in their intended order.
        D.Position = int16_t(i);
        D.TitleVisible = C->TitleVisible();
        D.SortPriority = C->SortPriority();
        D.Visible = C->Visible();
        D.Band = C->Band();
        D.Width = C->Width();
        D.FooterSummaryType = C->FooterSummaryType();
        D.GroupFooterSummaryType = C->GroupFooterSummaryType();
        D.SortType = C->SortType();
        D.FieldDataKind = C->FieldDataKind();
    }
    TCustomCoolDBGrid::Settings_UpdateDefault();
    FColumns->UpdateLastVisible();
}

void TCustomCoolDBGridImp::UpdateSettingsManager(bool canFocus)
{
    if (!FSettingsManager)
        return;
    const TRect R = ClientRect();
    // A visible bar ends where the corner of scroll bar size begins: with a right edge of 800, a
    // scroll bar size of 17 and a bar width of 120, it starts at 665, is 118 wide and ends at 783.
    // A hidden bar is placed at the grid's full width, outside the visible area.
    const int L = FSettingsBarVisible ? R.Right - FScrollBarSize - FSettingsBarWidth + 2 : Width();
    FSettingsManager->SetBounds(L, R.Bottom - FScrollBarSize, FSettingsBarWidth - 2, FScrollBarSize);
    FSettingsManager->UpdatePositions(FSettingsBarVisible, canFocus);
}

void TCustomCoolDBGridImp::LockSettingsManager(bool lock)
{
    // Locks are counted, so two locks need two unlocks before the manager is enabled again. An
    // unlock without a lock is ignored and the count stays at zero.
    if (lock)
        ++FSMgrLock;
    else if (FSMgrLock > 0)
        --FSMgrLock;
    // A manager that is being destroyed is left alone, but the count is still kept.
    if (FSettingsManager && !FSettingsManager->ComponentState().Contains(csDestroying))
        FSettingsManager->SetEnabled(FSMgrLock == 0);
}
