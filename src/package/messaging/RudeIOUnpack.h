#pragma once
// The client's reader of the packed field definitions and packed rows of a remote result set:
// the definitions become the messaging dataset's field definitions and row layout, the rows are
// appended straight into its row store with the indexes kept up to date.
#include <QByteArray>

class TRudeIOCustomDataset;

// Nothing for no dataset; an open dataset is closed and its structure rebuilt from Defs.
void DataSetSetFieldDefs(TRudeIOCustomDataset *DataSet, const QByteArray &Defs);
// Appends the rows of Packed. The whole packet is checked before anything is stored: a
// damaged one raises EReadError and leaves the dataset as it was.
void RudeUnPackDataSet(bool CleanFirst, const QByteArray &Packed, TRudeIOCustomDataset *DataSet);
