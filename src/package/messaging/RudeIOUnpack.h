#pragma once
// The client's reader of the packed field definitions and packed rows of a remote result set:
// the definitions become the messaging dataset's field definitions and row layout, the rows are
// appended straight into its row store with the indexes kept up to date.
#include "package/dataset/ZpDatasetTypes.h"

#include <QByteArray>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class TRudeIOCustomDataset;
class TRudeDBListItem;

// Nothing for no dataset; an open dataset is closed and its structure rebuilt from Defs.
void DataSetSetFieldDefs(TRudeIOCustomDataset *DataSet, const QByteArray &Defs);
// Appends the rows of Packed. The whole packet is checked before anything is stored: a
// damaged one raises EReadError and leaves the dataset as it was.
void RudeUnPackDataSet(bool CleanFirst, const QByteArray &Packed, TRudeIOCustomDataset *DataSet);

// Unpacks the rows of a reply while the reply still arrives, into a dataset whose row store is
// empty: Arrived gets the message as far as it has come, Finish the whole rows item once it is
// in (a reply that was never fed is read the same way there, in one pass). Rows are appended as
// they come and taken back if a later one turns out damaged; then, and for rows it cannot take
// this way, Finish unpacks the plain way. The dataset ends as RudeUnPackDataSet leaves it; its
// indexes hear of the rows in Finish.
class TRudeRowsFeed
{
public:
    // DefsItem, RowsItem: the reply's items with the field definitions and the rows; a reply of
    // fewer than MinItems items, or an exception, is left alone. OnDefs gets the definitions
    // before any row is read.
    TRudeRowsFeed(TRudeIOCustomDataset *DataSet, bool CleanFirst, int DefsItem, int RowsItem, int MinItems,
                  std::function<void(const QByteArray &Defs)> OnDefs);
    ~TRudeRowsFeed(); // rows of an unfinished feed are taken back
    TRudeRowsFeed(const TRudeRowsFeed &) = delete;
    TRudeRowsFeed &operator=(const TRudeRowsFeed &) = delete;

    // The reply's first Available bytes, more at each call. Never raises.
    void Arrived(const char *Message, qint64 Available);
    // Whether OnDefs was called; RethrowDefs raises what it raised.
    bool DefsTaken() const { return FDefsTaken; }
    void RethrowDefs();
    // The rows item of the whole reply.
    void Finish(const QByteArray &Packed);

private:
    bool Engage();
    void ReadRows(const QByteArray &Rows, bool Final);
    bool ReadFewRowsHere(const QByteArray &Rows);
    void TakeBack();
    void GiveUp();

    TRudeIOCustomDataset *FDataSet;
    bool FCleanFirst;
    int FDefsItem, FRowsItem, FMinItems;
    std::function<void(const QByteArray &)> FOnDefs;
    bool FOff = false, FEnded = false, FEngaged = false, FDefsTaken = false;
    std::exception_ptr FDefsError;
    std::vector<struct TRudeFieldPlace> FPlaces; // where each field goes in a row image
    std::vector<TRudeDBListItem *> FRows;
    int FPos = 0;
    qint64 FRowsSize = 0;
    std::int32_t FSavedLastBookmark = 0;
    std::unique_ptr<class TRudeRowStorer> FStorer;
};
