#include "server/RowPipeline.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace zs {

namespace {

constexpr int cMaxHelpers = 3;

// Findings of later rows taken into those of the rows before them.
void MergeFindings(TResultColumn &Into, const TResultColumn &From)
{
    Into.HasInt |= From.HasInt;
    Into.HasFloat |= From.HasFloat;
    Into.HasText |= From.HasText;
    Into.HasBlob |= From.HasBlob;
    Into.IntFits32 &= From.IntFits32;
    Into.AllDates &= From.AllDates;
    Into.MaxLength = std::max(Into.MaxLength, From.MaxLength);
    Into.Forms |= From.Forms;
}

struct TBatchOut
{
    std::vector<QByteArray> Parts;
    std::vector<TResultColumn> Findings;
    bool Done = false;
};

// Batches travel from the reading thread to the helpers and back to be filled again; results are
// kept by batch number.
class TPipeline
{
public:
    TPipeline(const std::vector<TResultColumn> &Blank, int Helpers) : FBlank(Blank)
    {
        for (int i = 0; i < Helpers + 2; ++i)
            FFree.push_back(std::make_unique<TCapturedRows>());
        try {
            for (int i = 0; i < Helpers; ++i)
                FHelpers.emplace_back([this] { Work(); });
        } catch (...) {
            // No thread to be had: the ones there are do the work, or the reader packs itself.
        }
    }
    ~TPipeline() { Stop(); }

    bool HasHelpers() const { return !FHelpers.empty(); }

    // An empty batch to fill (waits while all are out with helpers).
    std::unique_ptr<TCapturedRows> Take()
    {
        std::unique_lock<std::mutex> lock(FLock);
        FChanged.wait(lock, [this] { return !FFree.empty() || FFailed; });
        if (FFailed)
            std::rethrow_exception(FFailed);
        auto b = std::move(FFree.back());
        FFree.pop_back();
        return b;
    }

    void Put(std::unique_ptr<TCapturedRows> Batch)
    {
        std::lock_guard<std::mutex> lock(FLock);
        FOut.emplace_back();
        FQueue.emplace_back(FOut.size() - 1, std::move(Batch));
        FChanged.notify_all();
    }

    // Packs batches still waiting on the calling thread too, until none is left.
    void Help()
    {
        while (RunOne(false)) {
        }
    }

    // Waits for every batch put, ends the helpers and hands the results over in order.
    std::deque<TBatchOut> Finish()
    {
        {
            std::unique_lock<std::mutex> lock(FLock);
            FChanged.wait(lock, [this] {
                return FFailed || std::all_of(FOut.begin(), FOut.end(), [](const TBatchOut &O) { return O.Done; });
            });
        }
        Stop();
        if (FFailed)
            std::rethrow_exception(FFailed);
        return std::move(FOut);
    }

private:
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FStopping = true;
            FChanged.notify_all();
        }
        for (std::thread &t : FHelpers)
            if (t.joinable())
                t.join();
    }

    void Work()
    {
        while (RunOne(true)) {
        }
    }

    // Packs the next batch waiting (Wait: waits for one until stopped); false when there was none
    // or packing failed.
    bool RunOne(bool Wait)
    {
        std::pair<size_t, std::unique_ptr<TCapturedRows>> job;
        {
            std::unique_lock<std::mutex> lock(FLock);
            if (Wait)
                FChanged.wait(lock, [this] { return !FQueue.empty() || FStopping || FFailed; });
            if (FQueue.empty() || FFailed)
                return false;
            job = std::move(FQueue.front());
            FQueue.pop_front();
        }
        TBatchOut out;
        try {
            out.Findings = FBlank;
            TPackedRows packed;
            const TCapturedRows &rows = *job.second;
            for (int r = 0, n = rows.Rows(); r < n; ++r)
                packed.AppendLearning(rows, r, out.Findings);
            out.Parts = packed.TakeParts();
        } catch (...) {
            std::lock_guard<std::mutex> lock(FLock);
            if (!FFailed)
                FFailed = std::current_exception();
            FChanged.notify_all();
            return false;
        }
        std::lock_guard<std::mutex> lock(FLock);
        out.Done = true;
        FOut[job.first] = std::move(out);
        FFree.push_back(std::move(job.second));
        FChanged.notify_all();
        return true;
    }

    const std::vector<TResultColumn> FBlank;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<std::unique_ptr<TCapturedRows>> FFree;
    std::deque<std::pair<size_t, std::unique_ptr<TCapturedRows>>> FQueue;
    std::deque<TBatchOut> FOut;
    std::exception_ptr FFailed;
    bool FStopping = false;
    std::vector<std::thread> FHelpers;
};

} // namespace

TPackedResult PackAllRows(sqlite3_stmt *St, int Limit, int &StepRc)
{
    // Described after the first step: a statement prepared before the schema changed is prepared
    // again only when stepped, and would describe the old columns until then.
    int rc = sqlite3_step(St);
    bool firstPending = true;
    const auto step = [&] {
        if (!std::exchange(firstPending, false))
            rc = sqlite3_step(St);
        return rc;
    };
    const std::vector<TResultColumn> Columns = DescribeColumns(St);
    TPackedResult result;
    result.Columns = Columns;
    const int columns = int(Columns.size());
    // The first batch decides: a result that ends within it is packed here, from the copies.
    auto first = std::make_unique<TCapturedRows>();
    first->Clear(columns);
    while (first->Rows() < std::min(cPipelineBatchRows, Limit) && !first->Full() && step() == SQLITE_ROW)
        first->Capture(St, Columns);
    result.Count = first->Rows();
    const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    const int helpers = std::min(cMaxHelpers, hardware - 1);
    std::unique_ptr<TPipeline> pipeline;
    if (rc == SQLITE_ROW && result.Count < Limit && helpers >= 1)
        pipeline = std::make_unique<TPipeline>(Columns, helpers);
    if (!pipeline || !pipeline->HasHelpers()) {
        TPackedRows packed;
        for (int r = 0; r < first->Rows(); ++r)
            packed.AppendLearning(*first, r, result.Columns);
        if (rc == SQLITE_ROW) {
            // Past the limit, or no helpers: on in one pass on this thread.
            while (step() == SQLITE_ROW) {
                if (result.Count < Limit)
                    packed.AppendLearning(St, result.Columns);
                else
                    NoteRow(St, result.Columns);
                ++result.Count;
            }
        }
        result.Parts = packed.TakeParts();
        StepRc = rc;
        return result;
    }
    std::vector<TResultColumn> tail = Columns; // rows past the limit, only noted
    pipeline->Put(std::move(first));
    bool more = true;
    while (more) {
        std::unique_ptr<TCapturedRows> batch = pipeline->Take();
        // Past the first batch the rows are many: a new batch gets its room at once.
        batch->Clear(columns, cPipelineBatchRows);
        const int room = std::min(cPipelineBatchRows, Limit - result.Count);
        while (batch->Rows() < room && !batch->Full() && step() == SQLITE_ROW)
            batch->Capture(St, Columns);
        result.Count += batch->Rows();
        more = rc == SQLITE_ROW && result.Count < Limit;
        if (batch->Rows() > 0)
            pipeline->Put(std::move(batch));
    }
    if (rc == SQLITE_ROW) {
        while (step() == SQLITE_ROW) {
            NoteRow(St, tail);
            ++result.Count;
        }
    }
    StepRc = rc;
    // The rows ran out: this thread packs what still waits instead of waiting for the helpers.
    pipeline->Help();
    std::deque<TBatchOut> outs = pipeline->Finish();
    // Findings in row order; a date column decided by one batch alone may differ from one pass.
    for (TBatchOut &out : outs) {
        for (int c = 0; c < columns; ++c) {
            TResultColumn &col = result.Columns[size_t(c)];
            const TResultColumn &seen = out.Findings[size_t(c)];
            if (col.DeclDate && !col.AllDates && (seen.Forms & TPackedRows::DateForm))
                result.DatesUndecided = true;
            MergeFindings(col, seen);
        }
        for (QByteArray &p : out.Parts)
            result.Parts.push_back(std::move(p));
    }
    // Rows past the limit were only looked at.
    for (int c = 0; c < columns; ++c)
        MergeFindings(result.Columns[size_t(c)], tail[size_t(c)]);
    return result;
}

} // namespace zs
