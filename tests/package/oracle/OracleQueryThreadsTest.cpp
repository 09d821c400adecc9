// The roads of TOracleQuery.Execute: repeats on listed errors, the Threaded worker with its
// events, the ThreadedEx worker with its state and error text, and the break of a running worker.
#include "OracleSessionFixture.h"
#include "fixtures/Waiting.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>

namespace {

// Runs queries against a three-row table on an emulated client and checks how they behave when
// errors repeat, when a worker thread delivers the rows, and when a worker is broken off or its
// query is destroyed. SetUp logs on and fills the table, so each test starts from the same rows.
// The threaded tests start a run and then wait in PumpUntil, because synchronized events reach the
// main thread only while it calls CheckSynchronize. TOciEmu keeps its call counts outside the
// query objects, so tests compare a count with one taken earlier.
class OracleQueryThreadsEmulated : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString Reason;
        ASSERT_TRUE(Client.Prepare(Reason));
        // Set before the log-on, since workers will later use this session from threads other than
        // the one that logs on.
        Client.Session->SetThreadSafe(true);
        Client.Session->LogOn();
        Client.Recreate(QStringLiteral("T_THREAD"), QStringLiteral("ID NUMBER(9)"));
        for (int Id = 1; Id <= 3; ++Id)
            Client.Exec(QStringLiteral("insert into t_thread values (%1)").arg(Id));
        Client.Session->Commit();
    }
    TOracleSession &Session() { return *Client.Session; }

    // Waits for a worker while running what it hands to this thread.
    static bool PumpUntil(const std::function<bool()> &Done)
    {
        // CheckSynchronize runs between the polls of Done. Without it a worker that hands an event
        // to the main thread would never get it run, and the wait would not see the run finish.
        return zptest::WaitUntil(Done, [] { CheckSynchronize(); });
    }

    TSessionUnderTest Client{TSessionUnderTest::Emulated};
};

TEST_F(OracleQueryThreadsEmulated, ListedErrorsAreRepeatedSafeRepeatsTimes)
{
    const struct
    {
        // Failures is how many executions the emulator is told to fail, Executions how many calls
        // are expected: the first try plus at most Repeats more. With 2 repeats and 2 failures,
        // calls 1 and 2 fail and call 3 succeeds.
        int Repeats, Code, Failures;
        bool Raises;
        int Executions;
    } Cases[] = {
        {2, 1033, 2, false, 3}, // the third try succeeds
        {2, 1033, 3, true, 3},  // three tries, then the error: not nine
        {0, 1033, 1, true, 1},  // no repeats
        {2, 942, 1, true, 1},   // an error not on the list
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Repeats << " repeats, " << C.Failures << " failures of " << C.Code);
        auto Q = NewQuery(Session(), QStringLiteral("select id from t_thread"));
        Q->SetSafeORA({1033, 1034}, C.Repeats);
        const int Injection = TOciEmu::Inject("OCIStmtExecute", "T_THREAD", OCI_ERROR, C.Code, "", C.Failures);
        // Read afresh in each case, after the setup statements, so the difference below holds only
        // the calls made by ExecuteSafe.
        const int Before = TOciEmu::CallCount("OCIStmtExecute");
        if (C.Raises) {
            try {
                Q->ExecuteSafe();
                ADD_FAILURE() << "no error";
            } catch (const EOracleError &E) {
                EXPECT_EQ(E.ErrorCode(), C.Code);
            }
        } else {
            Q->ExecuteSafe();
            EXPECT_EQ(Q->FieldAsInteger(0), 1);
        }
        EXPECT_EQ(TOciEmu::CallCount("OCIStmtExecute") - Before, C.Executions);
        // An injected failure is used up only by a call that is really made, so the hits are the
        // smaller number: 2 failures in 3 calls give 2 hits.
        EXPECT_EQ(TOciEmu::InjectionHits(Injection), std::min(C.Failures, C.Executions));
        TOciEmu::Reset();
        // The alias is mapped again after each Reset, so that the next case still finds its
        // database under the same name.
        TOciEmu::MapAlias(Client.Alias, Client.Database->File);
    }
}

TEST_F(OracleQueryThreadsEmulated, ThreadedQueryReportsEveryRowThroughItsEvents)
{
    for (const bool Synchronized : {true, false}) {
        SCOPED_TRACE(Synchronized);
        auto Q = NewQuery(Session(), QStringLiteral("select id from t_thread order by id"));
        Q->SetThreaded(true);
        Q->SetThreadSynchronized(Synchronized);
        // Atomic because in the unsynchronized round the worker raises the counters while this
        // thread polls them.
        std::atomic<int> Executed{0}, Records{0}, Finished{0}, Errors{0}, OnMainThread{0};
        // A plain vector, written only by the record handler and read here only after the wait has
        // seen the run end.
        std::vector<int> Ids;
        auto Count = [&](std::atomic<int> &Counter) {
            ++Counter;
            if (IsMainThread())
                ++OnMainThread;
        };
        Q->OnThreadExecuted = [&](TObject *) { Count(Executed); };
        Q->OnThreadRecord = [&](TObject *) {
            Count(Records);
            Ids.push_back(Q->FieldAsInteger(0));
        };
        Q->OnThreadFinished = [&](TObject *) { Count(Finished); };
        Q->OnThreadError = [&](TObject *, int, const QString &) { Count(Errors); };
        Q->Execute();
        // Both conditions matter: Finished is raised inside the handler, when the worker may still
        // be running, and an Execute during a run raises an exception.
        ASSERT_TRUE(PumpUntil([&] { return Finished.load() == 1 && !Q->ThreadIsRunning(); }));
        EXPECT_EQ(Executed.load(), 1);
        EXPECT_EQ(Records.load(), 3);
        EXPECT_EQ(Errors.load(), 0);
        EXPECT_EQ(Ids, std::vector<int>({1, 2, 3}));
        // Synchronized, the main thread gets 1 executed, 3 record and 1 finished event, which
        // makes 5. Otherwise the worker calls the handlers itself.
        EXPECT_EQ(OnMainThread.load(), Synchronized ? 5 : 0);

        // A failing statement reports its error, then finishes.
        Q->SQL()->SetText(QStringLiteral("select id from no_such_table"));
        int ErrorCode = 0;
        Q->OnThreadError = [&](TObject *, int Code, const QString &) {
            ErrorCode = Code;
            Count(Errors);
        };
        Q->Execute();
        // The counters go on from the first run, so the second end shows as 2.
        ASSERT_TRUE(PumpUntil([&] { return Finished.load() == 2 && !Q->ThreadIsRunning(); }));
        EXPECT_EQ(Errors.load(), 1);
        EXPECT_EQ(ErrorCode, 942);
    }
}

TEST_F(OracleQueryThreadsEmulated, BreakThreadStopsTheRowLoopAfterTheCurrentRow)
{
    auto Q = NewQuery(Session(), QStringLiteral("select id from t_thread order by id"));
    Q->SetThreaded(true);
    Q->SetThreadSynchronized(false);
    // InRow reports that the worker has reached the second row, and Release holds it there, so the
    // steps below meet a run that is surely in progress.
    TSimpleEvent InRow, Release;
    std::atomic<int> Records{0};
    Q->OnThreadRecord = [&](TObject *) {
        if (++Records == 2) {
            InRow.SetEvent();
            Release.WaitFor(10000);
        }
    };
    Q->Execute();
    ASSERT_EQ(InRow.WaitFor(10000), wrSignaled);
    EXPECT_THROW(Q->Execute(), Exception); // still in progress
    const int Breaks = TOciEmu::CallCount("OCIBreak");
    // The worker is still held in row 2 here and is released only on the next line. The request
    // therefore stands before a third row can be reached, and a call that waited for the worker
    // would stall until the handler's time limit.
    Q->BreakThread(false);
    Release.SetEvent();
    ASSERT_TRUE(PumpUntil([&] { return !Q->ThreadIsRunning(); }));
    // The worker has already stopped, so this covers a break with nothing left to break. It must
    // not raise the OCIBreak count either.
    Q->BreakThread(true);
    EXPECT_EQ(Records.load(), 2);
    EXPECT_EQ(TOciEmu::CallCount("OCIBreak"), Breaks) << "no break while fetching";
}

TEST_F(OracleQueryThreadsEmulated, ThreadedExRunsOnceAndLeavesItsErrorText)
{
    auto Q = NewQuery(Session(), QStringLiteral("select id from no_such_table"));
    Q->SetThreadedEx(true);
    Q->Execute();
    ASSERT_TRUE(PumpUntil([&] { return Q->ThreadExState() == qtsIdle; }));
    // The flag serves one run and reads false afterwards, which is why it is set again before the
    // next threaded run.
    EXPECT_FALSE(Q->ThreadedEx());
    EXPECT_TRUE(Q->InternalErrorString().startsWith(QStringLiteral("ORA-00942"))) << Q->InternalErrorString().toStdString();
    // The next run empties the text first.
    Q->SQL()->SetText(QStringLiteral("select id from t_thread order by id"));
    Q->SetThreadedEx(true);
    Q->Execute();
    ASSERT_TRUE(PumpUntil([&] { return Q->ThreadExState() == qtsIdle; }));
    EXPECT_TRUE(Q->InternalErrorString().isEmpty());
    // The first row is already current when the worker goes idle, so this thread can read it
    // without a fetch.
    EXPECT_EQ(Q->FieldAsInteger(0), 1);
    // Without ThreadedEx again the next execution is direct.
    Q->Execute();
    // Checked without waiting: a run handed to a worker could still be executing at this point.
    EXPECT_EQ(Q->ThreadExState(), qtsIdle);
}

TEST_F(OracleQueryThreadsEmulated, BreakEndsASleepingThreadedExRunWithTheCancelError)
{
    auto Q = NewQuery(Session(), QStringLiteral("begin dbms_session.sleep(5); end;"));
    Q->SetThreadedEx(true);
    Q->Execute();
    ASSERT_EQ(Q->ThreadExState(), qtsExecuting);
    Q->SetThreadedEx(true);
    try {
        Q->Execute();
        ADD_FAILURE() << "a second run started";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Query thread is still in progress"));
    }
    // The break comes while the statement sleeps.
    ASSERT_TRUE(zptest::WaitUntil([] { return TOciEmu::Sleeping() == 1; }));
    const auto Start = std::chrono::steady_clock::now();
    Q->BreakThread(true);
    const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count();
    std::cout << "[          ] the break ended the run after " << Ms << " ms" << std::endl;
    // Well under the five seconds of the sleep, also on a loaded machine.
    EXPECT_LT(Ms, 2000);
    // Idle at once, without pumping, because BreakThread(true) returns only after the run has
    // ended.
    EXPECT_EQ(Q->ThreadExState(), qtsIdle);
    EXPECT_TRUE(Q->InternalErrorString().startsWith(QStringLiteral("ORA-01013"))) << Q->InternalErrorString().toStdString();
    // The session goes on.
    EXPECT_EQ(Client.Count(QStringLiteral("select count(*) from t_thread")), 3);
}

// Each worker is a thread of its own that waits between runs; destroying the query ends both and
// joins them, the one waiting between runs and the one never woken again alike.
TEST_F(OracleQueryThreadsEmulated, DestroyingAQueryEndsItsWorkers)
{
    const int Before = TThread::UnjoinedThreads();
    auto Q = NewQuery(Session(), QStringLiteral("select id from t_thread"));
    Q->SetThreaded(true);
    Q->Execute();
    ASSERT_TRUE(PumpUntil([&] { return !Q->ThreadIsRunning(); }));
    EXPECT_EQ(TThread::UnjoinedThreads(), Before + 1) << "the worker waits for its next run";
    Q->SetThreaded(false);
    Q->SetThreadedEx(true);
    Q->Execute();
    ASSERT_TRUE(PumpUntil([&] { return Q->ThreadExState() == qtsIdle; }));
    // The ThreadedEx run adds a worker of its own, and the first one stays although Threaded is
    // now off.
    EXPECT_EQ(TThread::UnjoinedThreads(), Before + 2);
    Q.reset();
    // Read directly after the reset, so the destructor itself must have joined both workers.
    EXPECT_EQ(TThread::UnjoinedThreads(), Before) << "a worker outlived its query";
}

TEST(OracleQueryThreadTexts, StateNames)
{
    EXPECT_EQ(QueryState2Str(qsIdle), QStringLiteral("idle"));
    EXPECT_EQ(QueryState2Str(qsFetching), QStringLiteral("fetching"));
    EXPECT_EQ(QueryState2Str(7), QStringLiteral("unknown"));
    EXPECT_EQ(QueryThState2Str(qtsDestroy), QStringLiteral("destroy"));
    EXPECT_EQ(QueryThState2Str(-1), QStringLiteral("unknown"));
}

} // namespace
