#pragma once
// Grids that own the data source they show and re-run their dataset whenever the user changes
// the filters or the sort order. TZpGridDataSetCustom keeps a private data source for its whole
// life; the dataset behind it is attached from outside (TZpGridDataSet, the server-method grid)
// or created by the grid itself (the memory grid). Re-running closes the dataset, lets the grid
// put its condition and order list into the query and opens it again, painting and scrolling
// held off meanwhile.
#include "package/dataset/ZpDataset.h"
#include "package/grid/CustomCoolDBGridImp.h"

#include <QString>

#include <memory>

class TZpGridDataSetCustom : public TCustomCoolDBGridImp
{
    ZP_CLASSNAME(TZpGridDataSetCustom)
public:
    explicit TZpGridDataSetCustom(TComponent *AOwner);
    ~TZpGridDataSetCustom() override;

    TZpDataSet *GetInternalDataSet() const;
    // Attaches another dataset: the old one is given its configuration back, the new one
    // configured; the same dataset again changes nothing.
    void SetInternalDataSet(TZpDataSet *NewValue);
    TZpDataSource *InternalDataSource() const { return FInternalDataSource.get(); }

    bool SQL_AddWhere() const { return FAddWhere; }
    void SetSQL_AddWhere(bool Value) { FAddWhere = Value; }
    bool SQL_AddOrderBy() const { return FAddOrder; }
    void SetSQL_AddOrderBy(bool Value) { FAddOrder = Value; }
    bool SQL_AddHaving() const { return FAddHaving; }
    // A condition is never put into a HAVING clause: the value stays False.
    void SetAddHaving(bool Value);
    void SetSQL_AddHaving(bool Value) { SetAddHaving(Value); }

    // The grid's condition behind " WHERE " (SQL_AddWhere) or " AND "; empty without filters.
    QString GetCompleteWhereSQLString();
    QString CompleteWhereSQLString() { return GetCompleteWhereSQLString(); }
    // The grid's order list behind " ORDER BY " (SQL_AddOrderBy) or " , "; empty unsorted.
    QString GetCompleteOrderSQLString();
    QString CompleteOrderSQLString() { return GetCompleteOrderSQLString(); }

    // Called while the dataset is closed, just before it is opened again.
    TNotifyEvent OnModifyQueryBeforeExec;

    // The filters were applied or the sort changed: the dataset runs again (twice when the
    // filters need a second pass and none is waiting or running).
    void DataSetReactive() override;
    // Re-runs the dataset with the grid's current condition and order.
    virtual void ReActive();

protected:
    virtual TZpDataSet *CreateDataset() { return nullptr; }
    virtual void DestroyDataSet(TZpDataSet *) {}
    virtual void ResetOldDataSetConfiguration(TZpDataSet *) {}
    virtual void ConfigureNewDataSet(TZpDataSet *) {}
    virtual QString GetModifiedOrderSQLString();
    virtual QString GetModifiedWhereSQLString();
    virtual bool IsDataSetOK(TZpDataSet *) { return true; }
    virtual bool IsDataSetPrepared(TZpDataSet *) { return true; }
    virtual void PrepareDataSetBeforeQuery(TZpDataSet *) {}
    virtual void ModifyDataSetQuery(TZpDataSet *DataSet);
    virtual void PrepareDataSetAfterQuery(TZpDataSet *) {}

    // A derived grid that creates its dataset calls this from its constructor, where the
    // virtual CreateDataset of the derived class is reachable.
    void InitInternalDataSet();
    // Detaches the dataset and hands it to DestroyDataSet. A derived grid whose DestroyDataSet
    // frees something calls this from its own destructor (the base destructor calls it too,
    // when the derived part is already gone).
    void ReleaseInternalDataSet();

private:
    std::unique_ptr<TZpDataSource> FInternalDataSource;
    bool FAddOrder = false;
    bool FAddWhere = false;
    bool FAddHaving = false;
};

// The general form: any dataset can be attached; its owner rewrites the query in
// OnModifyQueryBeforeExec from CompleteWhereSQLString and CompleteOrderSQLString.
class TZpGridDataSet : public TZpGridDataSetCustom
{
    ZP_CLASSNAME(TZpGridDataSet)
public:
    explicit TZpGridDataSet(TComponent *AOwner);

    TZpDataSet *DataSet() const { return GetInternalDataSet(); }
    void SetDataSet(TZpDataSet *Value) { SetInternalDataSet(Value); }
};
