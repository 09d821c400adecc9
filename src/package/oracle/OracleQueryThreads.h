#pragma once
// The two workers of a TOracleQuery. Between runs a worker waits on an event (it is "suspended");
// the query's Execute hands it the next run. TQueryThread executes, walks all rows and reports
// through the query's thread events; TQueryThreadEx executes once in the background while the
// caller polls the query's thread state.
#include "platform/Threads.h"

#include <QString>

#include <atomic>
#include <vector>

class TOracleQuery;

// The waiting between runs that both workers share.
class TQueryWorker : public TThread
{
public:
    explicit TQueryWorker(TOracleQuery *AQuery) : Query(AQuery) {}
    // Stops the thread and waits for it (its Execute uses the worker's members).
    void Stop();
    // Waiting for its next run.
    bool SuspendedBetweenRuns() const { return FSuspended.load(); }
    // Starts the next run; a worker that runs already is left as it is.
    void ResumeRun();
    void SetSafeORA(const std::vector<int> &aSafeORAList, int aMaxRepeats);

    TOracleQuery *Query;

protected:
    // Waits for the next run; false when the thread is to end.
    bool WaitForRun();
    // The run is over: the worker waits again.
    void MarkSuspended();
    void TerminatedSet() override { FWake.SetEvent(); }

private:
    TEvent FWake{false, false};
    std::atomic<bool> FSuspended{true};
};

class TQueryThread : public TQueryWorker
{
    ZP_CLASSNAME(TQueryThread)
public:
    explicit TQueryThread(TOracleQuery *AQuery);
    ~TQueryThread() override;

    std::atomic<bool> Stopped{false};
    int ErrorCode = 0;
    QString ErrorMessage;

protected:
    void Execute() override;

private:
    // The query's events, on the user-interface thread when it asks for that.
    void Fire(void (TQueryThread::*Event)());
    void Executed();
    void RecordFetched();
    void Finished();
    void Error();
};

class TQueryThreadEx : public TQueryWorker
{
    ZP_CLASSNAME(TQueryThreadEx)
public:
    explicit TQueryThreadEx(TOracleQuery *AQuery);
    // Clears the query's reference, ends the thread and sets the query's thread state to
    // qtsDestroy.
    ~TQueryThreadEx() override;

protected:
    void Execute() override;
};
