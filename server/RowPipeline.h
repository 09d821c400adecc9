#pragma once
// A large result set packed all at once on a few threads: the calling thread steps the statement
// and copies each row's values aside, helpers pack the rows read so far. The rows come out in
// order and byte for byte as packing them one after the other gives.
#include "server/StreamedResult.h"

#include <QByteArray>

#include <vector>

struct sqlite3_stmt;

namespace zs {

// Rows read before helpers are asked in: a result of fewer rows is packed on the calling thread.
inline constexpr int cPipelineBatchRows = 2048;

struct TPackedResult
{
    std::vector<QByteArray> Parts; // their join is the packed rows
    int Count = 0;                 // every row the statement gave, also past the limit
    // The findings of the values; the forms the one-pass packer wrote are in each column's Forms.
    std::vector<TResultColumn> Columns;
    // A column declared as a date met a text that is none after a batch already packed dates as
    // dates: only packing the rows in one pass in order tells whether the forms hold.
    bool DatesUndecided = false;
};

// Packs the rows of St from its start (up to Limit; later rows are only taken into the findings)
// in batches, the columns described once the statement has been stepped. sqlite3_step's failure
// is returned in StepRc (SQLITE_DONE when the rows ran out); the caller resets the statement.
TPackedResult PackAllRows(sqlite3_stmt *St, int Limit, int &StepRc);

} // namespace zs
