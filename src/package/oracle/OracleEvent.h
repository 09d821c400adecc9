/*
 * Runs one blocking wait after another and turns the results into callbacks. Session, ObjectType
 * and ObjectNames are set first, then Start creates the thread; their setters raise an exception
 * while FStarted is true. Listen chooses the pipe or the alert loop, and these reach the
 * application through Report, TimedOut and Error. Stop sets FStopping, sends a wake-up and joins
 * the thread. The callbacks and public fields are read by the thread without a lock, so they have
 * to be in place before Start.
 */
#pragma once
// Listening for database pipe messages and alerts on a worker thread with a private session that
// duplicates the logon of the application's session; a third session wakes it to stop.
#include "package/oracle/OracleAnnounced.h"
#include "package/oracle/OracleSession.h"
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Threads.h"
#include "platform/Variants.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TOracleEvent;
class TOracleQuery;

enum TEventObjectType { otPipe, otAlert };

using TOnEventEvent = std::function<void(TOracleEvent *Sender, const QString &ObjectName, const Variant &Info)>;
using TOnTimeOutEvent = std::function<void(TOracleEvent *Sender, bool &Continue)>;
using TEventEvent = std::function<void(TOracleEvent *Sender)>;
using TOnEventErrorEvent = std::function<void(TOracleEvent *Sender, const Exception &Error)>;

// The listening thread of one start.
class TEventThread : public TThread
{
    ZP_CLASSNAME(TEventThread)
public:
    explicit TEventThread(TOracleEvent *AEvent);
    ~TEventThread() override;

protected:
    void Execute() override;

private:
    TOracleEvent *FEvent;
};

class TOracleEvent : public TComponent, public IOracleSessionClient
{
    ZP_CLASSNAME(TOracleEvent)
public:
    explicit TOracleEvent(TComponent *AOwner = nullptr);
    ~TOracleEvent() override;

    TOracleSession *Session() const { return FSession; }
    void SetSession(TOracleSession *Value);
    TEventObjectType ObjectType() const { return FObjectType; }
    void SetObjectType(TEventObjectType Value);
    const QString &ObjectNames() const { return FObjectNames; }
    void SetObjectNames(const QString &Value);
    // Seconds for one wait; with 0 or less no limit is passed to the waiting call.
    int TimeOut = 0;
    // False calls the handlers directly on the listening thread, where they must guard whatever
    // they share with other threads.
    bool Synchronized = true;
    // True leaves both private sessions logged on after Stop, which spares the next Start a logon;
    // LogOff closes them.
    bool KeepConnection = false;
    TOnEventEvent OnEvent;
    TOnTimeOutEvent OnTimeOut;
    TEventEvent OnStart, OnStop;
    TOnEventErrorEvent OnError;

    bool Started() const { return FStarted.load(); }
    TOracleSession *InternalSession() const { return FInternalSession.get(); }
    int MonID() { return FAnnounced.MonID(); }
    int ObjectCount() const;
    QString ObjectByIndex(int Index) const;

    void Start();
    void Stop();
    void LogOff();
    void SendToMonitor(bool Creation, bool Signal) override;
    void SessionDestroyed() override;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    friend class TEventThread;
    void CheckStopped() const;
    void Listen(TEventThread *Thread);
    void PipeLoop(TEventThread *Thread);
    void AlertLoop(TEventThread *Thread);
    Variant ReadPipeMessage(TEventThread *Thread);
    void Report(TEventThread *Thread, const QString &Name, const Variant &Info);
    bool TimedOut(TEventThread *Thread);
    void Error(TEventThread *Thread, const std::exception &E);
    void JoinThread();
    QString UniqueSessionId() const;

    TOracleSession *FSession = nullptr;
    TEventObjectType FObjectType = otPipe;
    QString FObjectNames;
    // Written by Start and, at the end of the loop, by the listening thread.
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FStopping{false};
    std::unique_ptr<TOracleQuery> FQuery;
    std::unique_ptr<TOracleSession> FInternalSession;
    std::unique_ptr<TOracleSession> FStopSession;
    std::unique_ptr<TOracleQuery> FStopQuery;
    std::unique_ptr<TEventThread> FThread;
    TCriticalSection FLock;
    // Guards FUniqueSessionId. FLock could not do it, because Listen holds that one until the loop
    // ends and Stop would wait for ever.
    mutable std::mutex FIdLock;
    QString FUniqueSessionId;
    TOracleAnnounced FAnnounced;
};
