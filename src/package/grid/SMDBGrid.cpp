/*
 * Connects a grid to a server-method result set and keeps the two in step. Attaching saves the
 * result set's seven event handlers and puts in lambdas that call the grid; each grid handler runs
 * the saved one before the matching OnSM event. Detaching writes the saved handlers back, and
 * FHooked remembers which result set holds the grid's. The query's parameters carry the state
 * between grid and server: conditions and order go out through them, the row count comes back.
 * Attach and detach must alternate, since there is a single set of saved handlers.
 */
#include "package/grid/SMDBGrid.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/grid/CoolColumn.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/messaging/ZpZephro.h"
#include "platform/Exceptions.h"

TSMDBGrid::TSMDBGrid(TComponent *AOwner) : TZpGridDataSetCustom(AOwner) {}

TSMDBGrid::~TSMDBGrid()
{
    FOldData.clear();
    // The lambdas put in by ConfigureNewDataSet capture this grid, so they have to go before the
    // grid does. FHooked is null when nothing is attached or the result set was destroyed first.
    if (FHooked)
        ResetOldDataSetConfiguration(FHooked);
}

void TSMDBGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    TZpGridDataSetCustom::Notification(AComponent, Operation);
    // A result set that is destroyed before the grid takes its handlers with it. Forgetting it
    // here keeps the destructor from writing to a freed object.
    if (Operation == opRemove && AComponent && AComponent == FHooked)
        FHooked = nullptr;
}

TRudeIOServerMethodDataSet *TSMDBGrid::GetServerMethod() const
{
    // Gives null both without a data set and with one of another kind, so callers check the result
    // before using it.
    return dynamic_cast<TRudeIOServerMethodDataSet *>(GetInternalDataSet());
}

void TSMDBGrid::SetServerMethod(TRudeIOServerMethodDataSet *NewValue)
{
    SetInternalDataSet(NewValue);
}

TZpParam *TSMDBGrid::QueryParam(const QString &Name) const
{
    TRudeIOServerMethodDataSet *D = GetServerMethod();
    // A null answer means no result set or no such parameter; a non-null one therefore proves that
    // GetServerMethod is not null either.
    return D ? D->Params()->FindParam(Name) : nullptr;
}

// =============================================================================================
// Attaching and detaching the result set

void TSMDBGrid::ConfigureNewDataSet(TZpDataSet *DataSet)
{
    auto *D = dynamic_cast<TRudeIOServerMethodDataSet *>(DataSet);
    // A data set of another kind keeps its own handlers and is not remembered in FHooked.
    if (!D)
        return;
    if (FSMSetPackets) {
        // The packet size is worked out once, at attaching: with room for 30 rows it is 120.
        // Resizing the grid later does not change it here.
        D->SetRowsToReturn(4 * VisibleRowCountMax());
        TRudeDataSetOptionSet O = D->Options();
        O.Include(soPackets);
        D->SetOptions(O);
    }
    // Saving must come before the assignments below. Were the grid's own lambdas saved instead, as
    // when the same result set is attached twice without a reset, SMAfterOpen would call itself
    // without end.
    FOldAfterOpen = D->AfterOpen;
    FOldAfterEdit = D->AfterEdit;
    FOldBeforePost = D->BeforePost;
    FOldBeforeInsert = D->BeforeInsert;
    FOldBeforeDelete = D->BeforeDelete;
    FOldAfterPost = D->AfterPost;
    FOldAfterDelete = D->AfterDelete;
    D->AfterOpen = [this](TZpDataSet *S) { SMAfterOpen(S); };
    D->AfterEdit = [this](TZpDataSet *S) { SMAfterEdit(S); };
    D->BeforePost = [this](TZpDataSet *S) { SMBeforePost(S); };
    D->BeforeInsert = [this](TZpDataSet *S) { SMBeforeInsert(S); };
    D->BeforeDelete = [this](TZpDataSet *S) { SMBeforeDelete(S); };
    D->AfterPost = [this](TZpDataSet *S) { SMAfterPost(S); };
    D->AfterDelete = [this](TZpDataSet *S) { SMAfterDelete(S); };
    FHooked = D;
    // Asks for the opRemove call that Notification needs to clear FHooked.
    D->FreeNotification(this);
}

void TSMDBGrid::ResetOldDataSetConfiguration(TZpDataSet *DataSet)
{
    auto *D = dynamic_cast<TRudeIOServerMethodDataSet *>(DataSet);
    if (!D)
        return;
    // These are the handlers found at attaching, so one that somebody assigned to the result set
    // in the meantime is lost here.
    D->AfterOpen = FOldAfterOpen;
    D->AfterEdit = FOldAfterEdit;
    D->BeforePost = FOldBeforePost;
    D->BeforeInsert = FOldBeforeInsert;
    D->BeforeDelete = FOldBeforeDelete;
    D->AfterPost = FOldAfterPost;
    D->AfterDelete = FOldAfterDelete;
    if (D == FHooked) {
        D->RemoveFreeNotification(this);
        FHooked = nullptr;
    }
}

// =============================================================================================
// The query

QString TSMDBGrid::GetModifiedWhereSQLString()
{
    QString s = TZpGridDataSetCustom::GetModifiedWhereSQLString();
    if (!FWhereSQLDefault.isEmpty()) {
        // The joining word goes in just between two non-empty parts: "A=1" and "B=2" give "A=1 AND
        // B=2", while an empty filter leaves "B=2" alone. Neither part gets brackets here, so a
        // default condition with OR in it has to bring its own.
        if (!s.isEmpty())
            s += QStringLiteral(" AND ");
        s += FWhereSQLDefault;
    }
    return s;
}

bool TSMDBGrid::IsDataSetOK(TZpDataSet *DataSet)
{
    return TZpGridDataSetCustom::IsDataSetOK(DataSet) && dynamic_cast<TRudeIOServerMethodDataSet *>(DataSet);
}

bool TSMDBGrid::IsDataSetPrepared(TZpDataSet *)
{
    // Looks at the attached result set, not at the argument. Both parameters must exist, but their
    // values are not checked.
    return QueryParam(QStringLiteral("QUERY_NAME")) && QueryParam(QStringLiteral("QUERY_ACTION"));
}

void TSMDBGrid::ModifyDataSetQuery(TZpDataSet *DataSet)
{
    TZpGridDataSetCustom::ModifyDataSetQuery(DataSet);
    auto *D = dynamic_cast<TRudeIOServerMethodDataSet *>(DataSet);
    if (!D)
        return;
    // Each of the three parameters is optional: a query that does not declare one simply goes
    // without it.
    if (TZpParam *P = D->Params()->FindParam(QStringLiteral("QUERY_ORDER")))
        P->SetAsMemo(GetCompleteOrderSQLString());
    if (TZpParam *P = D->Params()->FindParam(QStringLiteral("QUERY_WHERE")))
        P->SetAsMemo(GetCompleteWhereSQLString());
    if (TZpParam *P = D->Params()->FindParam(QStringLiteral("QUERY_HAVING")))
        P->SetAsMemo(QString());
}

void TSMDBGrid::ReActive()
{
    if (!GetInternalDataSet()) {
        TZpGridDataSetCustom::ReActive();
        return;
    }
    // The indicator stops also when the query fails, or it would run on after the error.
    ZephroStartTick(GetServerMethod());
    TryFinally([&] { TZpGridDataSetCustom::ReActive(); }, [] { ZephroStopTick(); });
}

int TSMDBGrid::GetRecordCount()
{
    int n = -1;
    TRudeIOServerMethodDataSet *D = GetServerMethod();
    // While the query is open on the server the result set may hold just part of the rows, so 120
    // fetched of 500 still count as 500. Once it is no longer open, the fetched rows are the
    // count.
    if (TZpParam *P = QueryParam(QStringLiteral("QUERY_ROWS")))
        n = D->OpenQueryOnServer() ? (P->IsNull() ? 0 : P->AsInteger()) : D->RecordCount();
    // Not only the initial -1 but also a count of 0 falls back to the inherited count.
    return n < 1 ? TZpGridDataSetCustom::GetRecordCount() : n;
}

// =============================================================================================
// The result set's events

void TSMDBGrid::SMAfterOpen(TZpDataSet *DataSet)
{
    if (FOldAfterOpen)
        FOldAfterOpen(DataSet);
    if (TZpParam *P = QueryParam(QStringLiteral("QUERY_ROWS"))) {
        // The scroll maximum is the index of the last row: 500 rows give 499, and none or a null
        // count gives -1.
        SetVScrollBarMax((P->IsNull() ? 0 : P->AsInteger()) - 1);
        UpdateBufferCount();
    }
    Columns()->SetFiltersChanged(false);
    if (OnSMAfterOpen)
        OnSMAfterOpen(DataSet);
}

void TSMDBGrid::SMAfterEdit(TZpDataSet *DataSet)
{
    if (FOldAfterEdit)
        FOldAfterEdit(DataSet);
    // The snapshot is taken after the saved handler and before OnSMAfterEdit, so it includes
    // values that the former sets and misses those set by the latter. Slots follow the field
    // index, which GetItem relies on. With caching off, an earlier snapshot stays as it was.
    if (FCacheOldData) {
        const int n = DataSet->FieldCount();
        FOldData.assign(size_t(n), Variant());
        for (int i = 0; i < n; ++i)
            FOldData[size_t(i)] = DataSet->Fields()->Fields(i)->AsVariant();
    }
    if (OnSMAfterEdit)
        OnSMAfterEdit(DataSet);
}

void TSMDBGrid::SMBeforePost(TZpDataSet *DataSet)
{
    // An exception from the saved handler leaves this method at once, so OnSMBeforePost is then
    // not called. The insert and delete handlers below behave alike.
    if (FOldBeforePost)
        FOldBeforePost(DataSet);
    if (OnSMBeforePost)
        OnSMBeforePost(DataSet);
}

void TSMDBGrid::SMBeforeInsert(TZpDataSet *DataSet)
{
    if (FOldBeforeInsert)
        FOldBeforeInsert(DataSet);
    if (OnSMBeforeInsert)
        OnSMBeforeInsert(DataSet);
}

void TSMDBGrid::SMBeforeDelete(TZpDataSet *DataSet)
{
    if (FOldBeforeDelete)
        FOldBeforeDelete(DataSet);
    if (OnSMBeforeDelete)
        OnSMBeforeDelete(DataSet);
}

void TSMDBGrid::SMAfterPost(TZpDataSet *DataSet)
{
    TRudeIOServerMethodDataSet *D = GetServerMethod();
    // The grid is brought up to date before the handlers run, so they meet the new scroll range.
    // While the query is still open on the server, the fetched count is not the whole result and
    // the range is left alone.
    if (D && !D->OpenQueryOnServer())
        ResyncAfterChange();
    if (FOldAfterPost)
        FOldAfterPost(DataSet);
    if (OnSMAfterPost)
        OnSMAfterPost(DataSet);
}

void TSMDBGrid::SMAfterDelete(TZpDataSet *DataSet)
{
    if (FOldAfterDelete)
        FOldAfterDelete(DataSet);
    if (OnSMAfterDelete)
        OnSMAfterDelete(DataSet);
    // Here the handlers come first, unlike after a post. The result set is looked up after them,
    // so one that they detached is not touched.
    TRudeIOServerMethodDataSet *D = GetServerMethod();
    if (D && !D->OpenQueryOnServer())
        ResyncAfterChange();
}

void TSMDBGrid::ResyncAfterChange()
{
    UpdateBufferCount();
    // Relies on the callers having checked that there is a server method. Ten fetched rows give a
    // maximum of 9.
    SetVScrollBarMax(GetServerMethod()->RecordCount() - 1);
    DataSetChanged();
    RecalculateHeights();
    UpdateScrollBarsGeometry(true, true);
    RecalculateVerticalOffset();
    RecalculateFVisibleRect();
}

// =============================================================================================
// The cached values of the edited record

Variant TSMDBGrid::GetItem(int Index)
{
    TZpField *F = Columns()->GetFieldByUniqueID(Index);
    // Before the first cached edit the snapshot is empty and each index gives Null. With five
    // cached fields, slots 0 to 4 exist, and a field with index 5 also gives Null.
    if (!F || F->Index() < 0 || size_t(F->Index()) >= FOldData.size())
        return Null();
    return FOldData[size_t(F->Index())];
}

void TSMDBGrid::SetItem(int Index, const Variant &Value)
{
    TZpField *F = Columns()->GetFieldByUniqueID(Index);
    if (!F || F->Index() < 0 || size_t(F->Index()) >= FOldData.size())
        throw Exception(QStringLiteral("TSMDBGrid: Index of bounds"));
    // Changes the cached copy and not the record; the next edit with caching on overwrites it.
    FOldData[size_t(F->Index())] = Value;
}
