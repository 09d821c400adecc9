// Navigation through the record-buffer window of the dataset base: stepping through 10,000
// rows with windows of 1 to 100 buffers (a full window rotates one buffer per fetched row),
// and a window re-read around a bookmark.
#include "package/dataset/ZpDataset.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstring>
#include <vector>

namespace {

// Rows of one integer column; a record buffer holds the row number.
class TBenchDataSet : public TZpDataSet
{
public:
    explicit TBenchDataSet(int Rows) : FRows(Rows) { FieldDefs()->Add(QStringLiteral("ID"), ftInteger); }
    // Closing here, not in the base destructor, matters: by then virtual calls would no longer
    // reach this class's InternalClose and FreeRecordBuffer.
    ~TBenchDataSet() override
    {
        Destroying();
        Close();
    }

protected:
    void InternalOpen() override
    {
        // A bookmark is the 4-byte row number itself, so this size must match the memcpy calls
        // below.
        FBookmarkSize = 4;
        CreateFields();
        BindFields(true);
        FOpen = true;
        FCursor = -1;
    }
    void InternalClose() override
    {
        FOpen = false;
        // The reverse of opening: fields are unbound before they are destroyed.
        BindFields(false);
        DestroyFields();
    }
    bool IsCursorOpen() override { return FOpen; }
    void InternalInitFieldDefs() override {}
    void InternalHandleException() override {}
    // Bytes 0 to 3 hold the row number and byte 4 the bookmark flag; the rest stay zero. The array
    // form of new pairs with delete[] in FreeRecordBuffer.
    TRecordBuffer AllocRecordBuffer() override { return new char[8]{}; }
    void FreeRecordBuffer(TRecordBuffer &Buffer) override
    {
        delete[] Buffer;
        Buffer = nullptr;
    }
    using TZpDataSet::GetRecord;
    // FCursor runs from -1 (before the first row) to FRows (after the last). With 10,000 rows,
    // gmNext at 9999 moves to 10000 and returns grEOF; a following gmPrior then yields 9999 again.
    // Other modes read in place and need a real row. Buffer is written only when the result is
    // grOK.
    TZpGetResult GetRecord(TRecordBuffer Buffer, TZpGetMode GetMode, bool) override
    {
        if (GetMode == gmNext) {
            if (FCursor >= FRows - 1) {
                FCursor = FRows;
                return grEOF;
            }
            ++FCursor;
        } else if (GetMode == gmPrior) {
            if (FCursor <= 0) {
                FCursor = -1;
                return grBOF;
            }
            --FCursor;
        } else if (FCursor < 0 || FCursor >= FRows) {
            return grError;
        }
        std::memcpy(Buffer, &FCursor, 4);
        Buffer[4] = char(bfCurrent);
        return grOK;
    }
    // Parks before the first row, so the next gmNext reads row 0; InternalLast mirrors it for
    // gmPrior.
    void InternalFirst() override { FCursor = -1; }
    void InternalLast() override { FCursor = FRows; }
    using TZpDataSet::InternalSetToRecord;
    // The buffer carries its own row number, so the cursor gets back to it without a search.
    void InternalSetToRecord(TRecordBuffer Buffer) override { std::memcpy(&FCursor, Buffer, 4); }
    using TZpDataSet::InternalGotoBookmark;
    void InternalGotoBookmark(const char *Bookmark) override { std::memcpy(&FCursor, Bookmark, 4); }
    using TZpDataSet::GetBookmarkData;
    // Data must already be at least 4 bytes long; nothing here resizes it.
    void GetBookmarkData(TRecordBuffer Buffer, TBookmark &Data) override { std::memcpy(Data.data(), Buffer, 4); }
    using TZpDataSet::GetBookmarkFlag;
    TZpBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override { return TZpBookmarkFlag(Buffer[4]); }
    using TZpDataSet::SetBookmarkFlag;
    void SetBookmarkFlag(TRecordBuffer Buffer, TZpBookmarkFlag Value) override { Buffer[4] = char(Value); }
    using TZpDataSet::GetFieldData;
    // An empty Buffer only asks whether there is a value; otherwise it needs room for 4 bytes. The
    // field is ignored, as there is one column.
    bool GetFieldData(TZpField *, QByteArray &Buffer) override
    {
        if (IsEmpty())
            return false;
        if (!Buffer.isEmpty())
            std::memcpy(Buffer.data(), reinterpret_cast<const char *>(ActiveBuffer()), 4);
        return true;
    }

private:
    int FRows;
    int FCursor = -1;
    bool FOpen = false;
};

class TWideLink : public TZpDataLink
{
public:
    explicit TWideLink(int Buffers) { SetBufferCount(Buffers); }
};

void StepThroughAllRows(benchmark::State &state)
{
    const int rows = 10000;
    TBenchDataSet ds(rows);
    TZpDataSource source;
    // Locals die in reverse order: the link goes first, then the source, then the data set they
    // refer to.
    source.SetDataSet(&ds);
    TWideLink link(int(state.range(0)));
    link.SetDataSource(&source);
    ds.Open();
    for (auto _ : state) {
        ds.First();
        while (!ds.Eof())
            ds.Next();
    }
    // Counts rows, so runs with different window sizes compare by rows per second.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(StepThroughAllRows)->Arg(1)->Arg(10)->Arg(100);

void GotoBookmarkRereadsTheWindow(benchmark::State &state)
{
    TBenchDataSet ds(10000);
    TZpDataSource source;
    source.SetDataSet(&ds);
    TWideLink link(int(state.range(0)));
    link.SetDataSource(&source);
    ds.Open();
    // Starts from the middle, so that even a window of 100 buffers has rows on both sides of the
    // bookmark.
    ds.MoveBy(5000);
    const TBookmark mark = ds.GetBookmark();
    for (auto _ : state)
        ds.GotoBookmark(mark);
}
BENCHMARK(GotoBookmarkRereadsTheWindow)->Arg(1)->Arg(10)->Arg(100);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
