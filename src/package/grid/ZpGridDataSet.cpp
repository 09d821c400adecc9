/*
 * Binds a grid to a data source it owns and re-runs the query of the attached dataset when filter
 * or order changes have to take effect. Descendants or an event handler put the WHERE and ORDER BY
 * fragments built here into the query. DataSetReactive decides how often to refresh, and ReActive
 * does the work by closing the dataset, letting the query be modified and opening it again, with
 * scrolling and painting held off meanwhile.
 */
#include "package/grid/ZpGridDataSet.h"

#include "package/grid/CoolGridDataLink.h"

#include "platform/Controls.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/Messages.h"

TZpGridDataSetCustom::TZpGridDataSetCustom(TComponent *AOwner)
    : TCustomCoolDBGridImp(AOwner), FInternalDataSource(std::make_unique<TZpDataSource>(nullptr))
{
    SetDataSource(FInternalDataSource.get());
}

TZpGridDataSetCustom::~TZpGridDataSetCustom()
{
    // The order matters: the dataset goes while its source still exists, then the grid lets go of
    // the source, and only then is the source freed.
    ReleaseInternalDataSet();
    SetDataSource(nullptr);
    FInternalDataSource.reset();
}

void TZpGridDataSetCustom::InitInternalDataSet()
{
    if (!FInternalDataSource->DataSet())
        FInternalDataSource->SetDataSet(CreateDataset());
}

void TZpGridDataSetCustom::ReleaseInternalDataSet()
{
    if (!FInternalDataSource)
        return;
    TZpDataSet *D = FInternalDataSource->DataSet();
    if (!D)
        return;
    // Detached before being destroyed, so the source never points to a dead dataset.
    FInternalDataSource->SetDataSet(nullptr);
    DestroyDataSet(D);
}

TZpDataSet *TZpGridDataSetCustom::GetInternalDataSet() const
{
    return FInternalDataSource ? FInternalDataSource->DataSet() : nullptr;
}

void TZpGridDataSetCustom::SetInternalDataSet(TZpDataSet *NewValue)
{
    TZpDataSet *Old = GetInternalDataSet();
    // Setting the same dataset again must not reset and reconfigure it.
    if (Old == NewValue)
        return;
    if (Old)
        ResetOldDataSetConfiguration(Old);
    if (NewValue)
        ConfigureNewDataSet(NewValue);
    FInternalDataSource->SetDataSet(NewValue);
}

void TZpGridDataSetCustom::SetAddHaving(bool)
{
    FAddHaving = false;
}

QString TZpGridDataSetCustom::GetModifiedOrderSQLString()
{
    return SQLOrderString();
}

QString TZpGridDataSetCustom::GetModifiedWhereSQLString()
{
    return SQLWhereString();
}

QString TZpGridDataSetCustom::GetCompleteWhereSQLString()
{
    const QString s = GetModifiedWhereSQLString();
    if (s.isEmpty())
        return QString();
    // FAddWhere tells whether this fragment opens the clause or continues one already in the
    // query: a condition "a=1" yields " WHERE a=1" or " AND a=1". An empty condition yields
    // nothing, so no dangling keyword appears.
    return (FAddWhere ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + s;
}

QString TZpGridDataSetCustom::GetCompleteOrderSQLString()
{
    const QString s = GetModifiedOrderSQLString();
    if (s.isEmpty())
        return QString();
    return (FAddOrder ? QStringLiteral(" ORDER BY ") : QStringLiteral(" , ")) + s;
}

void TZpGridDataSetCustom::ModifyDataSetQuery(TZpDataSet *)
{
    if (OnModifyQueryBeforeExec)
        OnModifyQueryBeforeExec(this);
}

void TZpGridDataSetCustom::DataSetReactive()
{
    SetFilterChanged(false);
    if (DoubleRefreshNeeded())
        ReActive();
    if (FSecondRefreshInProgress)
        return;
    TMsg Waiting;
    // A second refresh already waiting in the queue makes another one here superfluous.
    // PM_NOREMOVE leaves that message in place, and HandleAllocated is asked first so that the
    // check does not create a window.
    if (HandleAllocated() && PeekMessage(Waiting, Handle(), cMsgSecondRefresh, cMsgSecondRefresh, PM_NOREMOVE))
        return;
    ReActive();
}

void TZpGridDataSetCustom::ReActive()
{
    TZpDataSet *D = DataLink() ? DataLink()->DataSet() : nullptr;
    if (!D || !IsDataSetOK(D) || !IsDataSetPrepared(D))
        return;
    const TCursor SavedCursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    // The nested TryFinally blocks undo each step in reverse order even when opening the query
    // raises, so cursor, painting and scrolling are restored.
    TryFinally(
        [&] {
            DisableScroll();
            DisablePaint();
            TryFinally(
                [&] {
                    const bool SavedCreate = FCreateColFromDataset;
                    // Switched off so that reopening does not rebuild the columns from the
                    // dataset. The previous value comes back afterwards.
                    FCreateColFromDataset = false;
                    TryFinally(
                        [&] {
                            PrepareDataSetBeforeQuery(D);
                            TryFinally(
                                [&] {
                                    // The query is changed only while the dataset is closed, and
                                    // opening it then runs the modified text.
                                    D->SetActive(false);
                                    ModifyDataSetQuery(D);
                                    D->SetActive(true);
                                    DoChangeActiveRow(true);
                                },
                                [&] { PrepareDataSetAfterQuery(D); });
                        },
                        [&] { FCreateColFromDataset = SavedCreate; });
                },
                [&] {
                    EnablePaint(false);
                    EnableScroll(true, false);
                    UpdateBufferCount();
                    RecalculateHeights();
                });
        },
        [&] { Screen->SetCursor(SavedCursor); });
}

TZpGridDataSet::TZpGridDataSet(TComponent *AOwner) : TZpGridDataSetCustom(AOwner)
{
    FGVer = 1;
}
