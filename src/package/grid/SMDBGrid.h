#pragma once
// The grid that module frames bind to a named server query. On every filter or sort change it
// writes its condition and order list into the query's "QUERY_WHERE" and "QUERY_ORDER", empties
// "QUERY_HAVING" and opens the result set again. It takes over seven events of the result set to
// keep the scroll range in step with the server's row count ("QUERY_ROWS"), can ask for the
// result in packets of four screens, and can keep the values of the record being edited.
#include "package/grid/ZpGridDataSet.h"
#include "package/visual/ZpUDef.h"
#include "platform/Variants.h"

#include <QString>

#include <vector>

class TRudeIOServerMethodDataSet;

class TSMDBGrid : public TZpGridDataSetCustom
{
    ZP_CLASSNAME(TSMDBGrid)
public:
    explicit TSMDBGrid(TComponent *AOwner);
    // The result set gets its own seven handlers back: one that outlives the grid must not call
    // into it.
    ~TSMDBGrid() override;

    TRudeIOServerMethodDataSet *GetServerMethod() const;
    TRudeIOServerMethodDataSet *ServerMethod() const { return GetServerMethod(); }
    void SetServerMethod(TRudeIOServerMethodDataSet *NewValue);

    bool SMSetPackets() const { return FSMSetPackets; }
    // Takes effect when the next result set is attached.
    void SetSMPackets(bool Value) { FSMSetPackets = Value; }
    bool CacheOldData() const { return FCacheOldData; }
    // Takes effect when the next edit starts.
    void SetCacheOldData(bool Value) { FCacheOldData = Value; }

    // A condition always joined, last, to the grid's filters.
    const QString &DefaultWhereSQLString() const { return FWhereSQLDefault; }
    void SetDefaultWhereSQLString(const QString &Value) { FWhereSQLDefault = Value; }

    TTranslateType TranslateType() const { return FTranslateType; }
    void SetTranslateType(TTranslateType Value) { FTranslateType = Value; }

    // The field values when the last edit began (CacheOldData), by column UniqueID; Null when
    // the column has no field or nothing was cached for it.
    Variant GetItem(int Index);
    // "TSMDBGrid: Index of bounds" when there is no such cached slot.
    void SetItem(int Index, const Variant &Value);
    Variant ChachedData(int Index) { return GetItem(Index); }
    void SetChachedData(int Index, const Variant &Value) { SetItem(Index, Value); }

    // The rows of the whole result: "QUERY_ROWS" while the server holds the query open.
    int GetRecordCount() override;
    void ReActive() override;

    TZpDataSetNotifyEvent OnSMAfterOpen, OnSMAfterPost, OnSMAfterDelete, OnSMAfterEdit, OnSMBeforePost,
        OnSMBeforeDelete, OnSMBeforeInsert;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void ResetOldDataSetConfiguration(TZpDataSet *DataSet) override;
    void ConfigureNewDataSet(TZpDataSet *DataSet) override;
    QString GetModifiedWhereSQLString() override;
    bool IsDataSetOK(TZpDataSet *DataSet) override;
    bool IsDataSetPrepared(TZpDataSet *DataSet) override;
    void ModifyDataSetQuery(TZpDataSet *DataSet) override;

    void SMAfterOpen(TZpDataSet *DataSet);
    void SMAfterEdit(TZpDataSet *DataSet);
    void SMBeforePost(TZpDataSet *DataSet);
    void SMBeforeInsert(TZpDataSet *DataSet);
    void SMBeforeDelete(TZpDataSet *DataSet);
    void SMAfterPost(TZpDataSet *DataSet);
    void SMAfterDelete(TZpDataSet *DataSet);

private:
    // After a post or a delete with every row fetched: the scroll range and the geometry follow
    // the fetched count.
    void ResyncAfterChange();
    TZpParam *QueryParam(const QString &Name) const;

    bool FSMSetPackets = false;
    bool FCacheOldData = false;
    TZpDataSetNotifyEvent FOldBeforePost;
    TZpDataSetNotifyEvent FOldBeforeDelete;
    TZpDataSetNotifyEvent FOldBeforeInsert;
    TZpDataSetNotifyEvent FOldAfterPost;
    TZpDataSetNotifyEvent FOldAfterOpen;
    TZpDataSetNotifyEvent FOldAfterEdit;
    TZpDataSetNotifyEvent FOldAfterDelete;
    QString FWhereSQLDefault;
    std::vector<Variant> FOldData;
    TTranslateType FTranslateType = trAll;
    // The result set whose handlers are the grid's (given back on detach and destruction).
    TRudeIOServerMethodDataSet *FHooked = nullptr;
};
