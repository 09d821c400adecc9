// The three roads of TOracleQuery.Execute: direct with repeats on listed Oracle errors, the
// Threaded worker and the ThreadedEx worker, and the break of a running worker.
#include "package/oracle/OracleQueryThreads.h"

#include "package/oracle/OracleError.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleSession.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The hand-over between the caller and a worker waits in steps of a millisecond of real time.
void PauseOneMillisecond()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

// Terminate leads to TerminatedSet, which signals FWake, so a worker waiting in WaitForRun wakes,
// sees Terminated and leaves its loop. Both derived destructors call this themselves, while the
// members their Execute uses still exist.
void TQueryWorker::Stop()
{
    Terminate();
    if (!Suspended())
        WaitFor();
}

void TQueryWorker::ResumeRun()
{
    // A signal sent during a run would stay in FWake and start a second run that nobody asked for.
    if (!FSuspended.load())
        return;
    // The flag falls before the signal. The other way round, a quick worker could finish and call
    // MarkSuspended first, and this line would then mark an idle worker as running for good.
    FSuspended = false;
    FWake.SetEvent();
}

bool TQueryWorker::WaitForRun()
{
    for (;;) {
        const TWaitResult Result = FWake.WaitFor(INFINITE);
        // TerminatedSet signals the same event as ResumeRun, so the end of the thread must be
        // tested before the signal is taken for a new run.
        if (Terminated())
            return false;
        if (Result == wrSignaled)
            return true;
    }
}

void TQueryWorker::SetSafeORA(const std::vector<int> &aSafeORAList, int aMaxRepeats)
{
    Query->SetSafeORA(aSafeORAList, aMaxRepeats);
}

void TQueryWorker::MarkSuspended()
{
    FSuspended = true;
}

// ---- the Threaded worker ----------------------------------------------------------------------------

TQueryThread::TQueryThread(TOracleQuery *AQuery) : TQueryWorker(AQuery)
{
    // The thread starts at once but does nothing yet: FSuspended begins as true and Execute waits
    // in WaitForRun until the first ResumeRun.
    Start();
}

TQueryThread::~TQueryThread()
{
    Stop();
}

// Synchronize holds the worker until the main thread has run the event, which is why BreakThread
// must keep calling CheckSynchronize while it waits.
void TQueryThread::Fire(void (TQueryThread::*Event)())
{
    if (Query->ThreadSynchronized())
        Synchronize([this, Event] { (this->*Event)(); });
    else
        (this->*Event)();
}

void TQueryThread::Executed()
{
    if (Query->OnThreadExecuted)
        Query->OnThreadExecuted(Query);
}

void TQueryThread::RecordFetched()
{
    if (Query->OnThreadRecord)
        Query->OnThreadRecord(Query);
}

void TQueryThread::Finished()
{
    if (Query->OnThreadFinished)
        Query->OnThreadFinished(Query);
}

void TQueryThread::Error()
{
    if (Query->OnThreadError)
        Query->OnThreadError(Query, ErrorCode, ErrorMessage);
}

void TQueryThread::Execute()
{
    while (WaitForRun()) {
        // Cleared at the start of a run, so a BreakThread that came while the worker was idle does
        // not cut this run short.
        Stopped = false;
        // Fire takes a method without arguments, so code and message travel to Error through the
        // fields. An exception from the error handler is dropped here, as it must not leave the
        // thread's Execute.
        auto Failed = [this](int Code, const QString &Message) {
            ErrorCode = Code;
            ErrorMessage = Message;
            try {
                Fire(&TQueryThread::Error);
            } catch (...) {
            }
        };
        try {
            // The repeat list is not applied on this road.
            Query->ExecuteArray(-1, -1);
            Fire(&TQueryThread::Executed);
            while (!Query->Eof() && !Terminated() && !Stopped) {
                Fire(&TQueryThread::RecordFetched);
                // The record handler may itself have called BreakThread. Without this second test
                // one more row would be fetched after the break.
                if (!Stopped)
                    Query->Next();
            }
        } catch (const EOracleError &E) {
            Failed(E.ErrorCode(), E.Message);
        } catch (const Exception &E) {
            // Errors that are not Oracle's are reported with code 0.
            Failed(0, E.Message);
        } catch (const std::exception &E) {
            Failed(0, QString::fromLocal8Bit(E.what()));
        }
        // Finished also follows a failed or a broken run. It is left out when the thread is
        // ending, since the owner may then be waiting in Stop.
        if (!Terminated()) {
            try {
                Fire(&TQueryThread::Finished);
            } catch (...) {
            }
        }
        // Comes after Finished, so the query still counts as running inside that handler, and a
        // threaded Execute called from there throws.
        MarkSuspended();
    }
}

// ---- the ThreadedEx worker --------------------------------------------------------------------------

TQueryThreadEx::TQueryThreadEx(TOracleQuery *AQuery) : TQueryWorker(AQuery)
{
    Start();
}

TQueryThreadEx::~TQueryThreadEx()
{
    Stop();
    // Set after Stop, when the worker can no longer overwrite it with qtsIdle. The query must
    // still exist at this point.
    Query->SetQueryThreadState(qtsDestroy);
}

void TQueryThreadEx::Execute()
{
    while (WaitForRun()) {
        if (Query->ThreadExState() == qtsExecuting) {
            try {
                Query->ExecuteArraySafe(-1, -1);
            } catch (const EOracleError &E) {
                // A break's cancel error is recorded unless a hook has put it behind a bar.
                if (!E.Message.contains(QStringLiteral("|ORA-01013:")))
                    Query->SetInternalErrorString(E.Message);
            } catch (const Exception &E) {
                Query->SetInternalErrorString(E.Message);
            } catch (const std::exception &E) {
                Query->SetInternalErrorString(QString::fromLocal8Bit(E.what()));
            }
            // The worker switches ThreadedEx off itself, so the caller has to set it again before
            // the next background run. qtsIdle comes last, so a caller that polls and sees it
            // finds the error text already stored.
            Query->SetThreadedEx(false);
            Query->SetQueryThreadState(qtsIdle);
        }
        MarkSuspended();
    }
}

// ---- the query's side ------------------------------------------------------------------------------

void TOracleQuery::Execute()
{
    if (ThreadedEx()) {
        if (!FQueryThreadEx)
            FQueryThreadEx = std::make_unique<TQueryThreadEx>(this);
        else if (FQueryThreadState.load() != qtsIdle)
            throw Exception(QStringLiteral("Query thread is still in progress"));
        // The worker reports qtsIdle shortly before it calls MarkSuspended. Without this wait
        // ResumeRun could meet a worker not yet suspended, return without a signal and lose the
        // run.
        while (!FQueryThreadEx->SuspendedBetweenRuns())
            PauseOneMillisecond();
        // Must be set before ResumeRun: the worker tests for qtsExecuting when it wakes and would
        // skip the statement otherwise.
        FQueryThreadState = qtsExecuting;
        SetInternalErrorString(QString());
        FQueryThreadEx->SetSafeORA(FSafeORAList, FSafeRepeats);
        FQueryThreadEx->ResumeRun();
        return;
    }
    if (FThreaded) {
        if (!FQueryThread)
            FQueryThread = std::make_unique<TQueryThread>(this);
        else if (ThreadIsRunning())
            throw Exception(QStringLiteral("Query thread is still in progress"));
        FQueryThread->SetSafeORA(FSafeORAList, FSafeRepeats);
        FQueryThread->ResumeRun();
        return;
    }
    ExecuteArraySafe(-1, -1);
}

void TOracleQuery::ExecuteSafe()
{
    // The direct road repeats already: one loop, so a listed error runs the statement
    // SafeRepeats + 1 times, not that number squared.
    if (!ThreadedEx() && !FThreaded) {
        ExecuteArraySafe(-1, -1);
        return;
    }
    // On the threaded roads this loop sees just what Execute throws on the caller's thread. Errors
    // inside a run go to OnThreadError or to the internal error string.
    const int Tries = FSafeRepeats > 0 ? FSafeRepeats + 1 : 1;
    for (int Try = 1;; ++Try) {
        try {
            Execute();
            return;
        } catch (const EOracleError &E) {
            if (Try >= Tries || std::find(FSafeORAList.begin(), FSafeORAList.end(), E.ErrorCode()) == FSafeORAList.end())
                throw;
        }
    }
}

int TOracleQuery::ExecuteArraySafe(int Index, int Count)
{
    const int Tries = FSafeRepeats > 0 ? FSafeRepeats + 1 : 1;
    // Leaves by return or by throw. With FSafeRepeats 2 there are three tries: a listed error on
    // the first and second is swallowed, on the third it is thrown on. An unlisted error is thrown
    // on at once.
    for (int Try = 1;; ++Try) {
        try {
            return ExecuteArray(Index, Count);
        } catch (const EOracleError &E) {
            if (Try >= Tries || std::find(FSafeORAList.begin(), FSafeORAList.end(), E.ErrorCode()) == FSafeORAList.end())
                throw;
        }
    }
}

void TOracleQuery::SetSafeORA(const std::vector<int> &aSafeORAList, int aMaxRepeats)
{
    // The workers hand the query its own list back, so there is nothing to copy then.
    if (&aSafeORAList != &FSafeORAList)
        FSafeORAList = aSafeORAList;
    FSafeRepeats = aMaxRepeats;
}

bool TOracleQuery::ThreadIsRunning() const
{
    return FQueryThread && !FQueryThread->SuspendedBetweenRuns();
}

void TOracleQuery::BreakThread(bool aWaitFor)
{
    if (FQueryThreadEx) {
        if (FQueryThreadState.load() == qtsExecuting && FSession)
            FSession->BreakExecution();
        // This wait takes place whatever aWaitFor says; the parameter governs the Threaded worker
        // alone.
        while (FQueryThreadEx && !FQueryThreadEx->SuspendedBetweenRuns())
            PauseOneMillisecond();
    }
    if (!FQueryThread)
        return;
    // Set before the break, so the row loop ends at its next test even when no statement is
    // executing that could be cancelled.
    FQueryThread->Stopped = true;
    if (FState.load() == qsExecuting && FSession)
        FSession->BreakExecution();
    // The worker may wait for this thread to run its events meanwhile.
    if (aWaitFor)
        while (!FQueryThread->SuspendedBetweenRuns()) {
            CheckSynchronize();
            PauseOneMillisecond();
        }
}

QString TOracleQuery::InternalErrorString() const
{
    // The ThreadedEx worker writes this text while the caller may read it, so both sides take the
    // lock and the reader gets a copy.
    std::lock_guard<TCriticalSection> Guard(FInternalErrorLock);
    return FInternalErrorString;
}

void TOracleQuery::SetInternalErrorString(const QString &Value)
{
    std::lock_guard<TCriticalSection> Guard(FInternalErrorLock);
    FInternalErrorString = Value;
}
