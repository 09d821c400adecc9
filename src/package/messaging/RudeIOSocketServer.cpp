#include "package/messaging/RudeIOSocketServer.h"

#include "package/messaging/RudeIOSSLSocket.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

// The connection this thread serves (a worker's, while it serves one).
thread_local const TRudeSocket *tServed = nullptr;

bool IsOpen(TRudeSocket *S)
{
    return S && S->SocketHandle() != INVALID_SOCKET;
}

void SleepMs(int Ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

// Closes a connection without draining it: nobody will read what the peer sent.
void DropSocket(TRudeSocket *S)
{
    if (!S)
        return;
    S->ForceDisconnect = true;
    delete S;
}

} // namespace

bool RudeServesOnThisThread(const TRudeSocket *S)
{
    return S && S == tServed;
}

// The socket classes do not make these virtual; a TLS connection must be asked through its own
// class, or data already decrypted and buffered would go unseen.
bool RudeSocketWaitEvent(TRudeSocket *S, std::uint32_t Milliseconds)
{
    if (auto *t = dynamic_cast<TRudeSSLSocketT<TRudeSocket> *>(S))
        return t->WaitEvent(Milliseconds);
    return S->WaitEvent(Milliseconds);
}

bool RudeSocketCheckData(TRudeSocket *S)
{
    if (auto *t = dynamic_cast<TRudeSSLSocketT<TRudeSocket> *>(S))
        return t->CheckData();
    return S->CheckData();
}

// ---------------------------------------------------------------- TThreadPool

TThreadPool::TThreadPool() = default;

TThreadPool::~TThreadPool()
{
    SetActive(false);
    // Workers free themselves; a worker still listed here is on its way out.
    for (;;) {
        Lock();
        const bool empty = FThreads.empty();
        Unlock();
        if (empty)
            break;
        SleepMs(1);
    }
    for (TRudeSocket *s : FIncomingRequests)
        Drop(s);
    FIncomingRequests.clear();
}

void TThreadPool::Drop(TRudeSocket *S)
{
    if (S && FWorkerDropped)
        FWorkerDropped(nullptr, S);
    DropSocket(S);
}

void TThreadPool::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    if (Value) {
        std::lock_guard<TCriticalSection> g(FAction);
        FActive = true;
        if (FPreCreateWorkers)
            while (int(FThreads.size()) < FMinCount)
                LaunchWorker();
        return;
    }
    Lock();
    for (TRudeSocket *s : FIncomingRequests) {
        try {
            Drop(s);
        } catch (...) {
        }
    }
    FIncomingRequests.clear();
    // A worker blocked in a read (a client that stopped within a frame) would keep the stop
    // waiting for the connection's time-out, or for good without one: its reading ends now.
    // Replies under way still go out; each worker closes its own connection.
    for (auto it = FThreads.rbegin(); it != FThreads.rend(); ++it) {
        (*it)->Terminate();
        if ((*it)->FSocket)
            (*it)->FSocket->StopReading();
    }
    Unlock();
    for (;;) {
        Lock();
        const bool empty = FThreads.empty();
        Unlock();
        if (empty)
            break;
        SleepMs(1);
    }
    // The workers have freed themselves; wait for their threads' very end too, so that nothing
    // of theirs (TLS libraries' per-thread state) outlives a stopped server.
    TThread::JoinEndedThreads();
    FActive = false;
}

void TThreadPool::AddRequest(TRudeSocket *Sock)
{
    std::lock_guard<TCriticalSection> g(FAction);
    // Queued sockets have claims on workers just like the served ones: counting only the
    // served ones would refuse too late, or queue a socket behind a worker that is not free.
    const int claims = FBusyCount + int(FIncomingRequests.size());
    if (claims >= FMaxCount && FRefusing && Sock) {
        Drop(Sock);
        return;
    }
    const int serving = int(FThreads.size()) - FStoppingCount;
    if (claims >= serving && serving < FMaxCount && Sock)
        LaunchWorker();
    FIncomingRequests.push_back(Sock);
    FRequestEvent.AdvPulseEvent();
}

TRudeSocket *TThreadPool::GetRequest(TWorkerThread *Worker, std::uint32_t TimeMs)
{
    // The worker counts busy in the same step as it takes the socket: a connection queued in
    // between would otherwise see a free worker that is not, and wait for one forever.
    auto take = [this, Worker]() -> TRudeSocket * {
        std::lock_guard<TCriticalSection> g(FAction);
        if (FIncomingRequests.empty())
            return nullptr;
        TRudeSocket *s = FIncomingRequests.front();
        FIncomingRequests.pop_front();
        if (Worker && !Worker->FBusy) {
            Worker->FBusy = true;
            IncrementBusy();
        }
        return s;
    };
    if (TRudeSocket *s = take())
        return s;
    if (FRequestEvent.WaitFor(TimeMs))
        return take();
    return nullptr;
}

void TThreadPool::LaunchWorker()
{
    std::lock_guard<TCriticalSection> g(FAction);
    auto *w = new TWorkerThread(this);
    w->OnIncomingData = FWorkerData;
    w->OnDisconnect = FWorkerDisconnect;
    w->OnConnect = FWorkerConnect;
    w->OnError = FWorkerError;
    w->OnIdle = FWorkerIdle;
    w->CheckerPeriod = FCheckerPeriod;
    // A new worker is free capacity: it takes a queued socket as soon as it runs.
    FThreads.push_back(w);
    w->Start();
}

void TThreadPool::RemoveThread(TWorkerThread *Thread)
{
    std::lock_guard<TCriticalSection> g(FAction);
    auto it = std::find(FThreads.begin(), FThreads.end(), Thread);
    if (it == FThreads.end())
        return;
    if (Thread->FStopping)
        --FStoppingCount;
    FThreads.erase(it);
}

void TThreadPool::SetMaxCount(int Value)
{
    std::lock_guard<TCriticalSection> g(FAction);
    if (Value >= FMinCount)
        FMaxCount = Value;
}

void TThreadPool::SetMinCount(int Value)
{
    std::lock_guard<TCriticalSection> g(FAction);
    if (Value < 0 || Value > FMaxCount)
        return;
    const int old = FMinCount;
    FMinCount = Value;
    if (!FActive)
        return;
    while (int(FThreads.size()) < Value)
        LaunchWorker();
    // Idle workers are only told to end: waiting for them here, under the lock, could wait for
    // a worker that needs the lock to finish.
    int toStop = old - Value;
    for (TWorkerThread *w : FThreads) {
        if (toStop <= 0)
            break;
        if (!w->FBusy && !w->Terminated()) {
            w->FStopping = true;
            ++FStoppingCount;
            w->Terminate();
            --toStop;
        }
    }
}

void TThreadPool::SetCheckerPeriod(int Value)
{
    FCheckerPeriod = Value;
    std::lock_guard<TCriticalSection> g(FAction);
    for (TWorkerThread *w : FThreads)
        w->CheckerPeriod = Value;
}

int TThreadPool::BusyCount()
{
    std::lock_guard<TCriticalSection> g(FAction);
    return FBusyCount;
}

int TThreadPool::GetThreadCount()
{
    std::lock_guard<TCriticalSection> g(FAction);
    return int(FThreads.size());
}

bool TThreadPool::IsRequest()
{
    std::lock_guard<TCriticalSection> g(FAction);
    return !FIncomingRequests.empty();
}

// ---------------------------------------------------------------- TWorkerThread

TWorkerThread::TWorkerThread(TThreadPool *Pool) : FPool(Pool)
{
    SetFreeOnTerminate(true);
}

TWorkerThread::~TWorkerThread()
{
    // Runs on the worker itself (it frees itself): the pool is still waiting for it.
    DropServed();
    if (FPool)
        FPool->RemoveThread(this);
}

void TWorkerThread::DropServed()
{
    TRudeSocket *s = FSocket;
    if (!s)
        return;
    TakeSocket(nullptr);
    if (FPool)
        FPool->Drop(s);
    else
        DropSocket(s);
}

void TWorkerThread::TakeSocket(TRudeSocket *S)
{
    if (FPool) {
        std::lock_guard<TCriticalSection> g(FPool->FAction);
        FSocket = S;
    } else {
        FSocket = S;
    }
    tServed = S;
}

void TWorkerThread::Execute()
{
    // A worker serves one connection after another: TLS calls without SIGPIPE each time.
    RudeHoldSigPipeOnThisThread();
    while (!Terminated() && FPool) {
        {
            std::lock_guard<TCriticalSection> g(FPool->FAction);
            if (FBusy) {
                FPool->DecrementBusy();
                FBusy = false;
            }
            // Above the minimum with nothing queued: this worker is not needed.
            if (int(FPool->FThreads.size()) - FPool->FStoppingCount > FPool->FMinCount &&
                FPool->FIncomingRequests.empty()) {
                // Leave the list now, under the lock, so that the next worker counts right.
                FPool->RemoveThread(this);
                FPool = nullptr;
                return;
            }
        }
        TRudeSocket *s = nullptr;
        while (!s && !Terminated())
            s = FPool->GetRequest(this, 500);
        if (!s)
            return;
        {
            std::lock_guard<TCriticalSection> g(FPool->FAction);
            TakeSocket(s);
            if (!FBusy) {
                FPool->IncrementBusy();
                FBusy = true;
            }
        }
        Serve();
    }
}

void TWorkerThread::Serve()
{
    try {
        if (OnConnect)
            OnConnect(this, FSocket);
    } catch (const ERudeIOSocketError &E) {
        if (OnError)
            OnError(FSocket, E.ErrorCode());
        DropServed();
    } catch (...) {
        if (OnError)
            OnError(FSocket, -1);
        DropServed();
    }
    bool gotData = true;
    while (IsOpen(FSocket) && !Terminated() && gotData) {
        int silence = 0, idle = 0;
        bool ready = false;
        try {
            for (;;) {
                ready = RudeSocketWaitEvent(FSocket, 250);
                if (ready || Terminated() || FSocket->ForceDisconnect)
                    break;
                // 100 per 250 ms wait: the checker period counts "ticks", not milliseconds.
                silence += 100;
                if (silence >= CheckerPeriod) {
                    silence = 0;
                    ++idle;
                    if (OnIdle && !OnIdle(this, FSocket, idle))
                        FSocket->ForceDisconnect = true;
                }
            }
        } catch (...) {
            // A socket that cannot be waited on is gone.
            break;
        }
        if (FSocket->ForceDisconnect)
            break;
        if (Terminated())
            continue;
        try {
            gotData = RudeSocketCheckData(FSocket);
            if (gotData && OnIncomingData)
                OnIncomingData(this, FSocket);
        } catch (const ERudeIOSocketError &E) {
            if (OnError)
                OnError(FSocket, E.ErrorCode());
        } catch (...) {
            if (OnError)
                OnError(FSocket, -1);
        }
    }
    if (FSocket) {
        try {
            if (OnDisconnect)
                OnDisconnect(this, FSocket);
        } catch (...) {
        }
        TRudeSocket *s = FSocket;
        TakeSocket(nullptr);
        delete s;
    }
}

// ---------------------------------------------------------------- TListenerThread

TListenerThread::TListenerThread(TThreadPool *Pool, TRudeServerSocket *Sock, TRudeSocketServer *Owner)
    : FPool(Pool), FSock(Sock), FOwner(Owner)
{
}

TListenerThread::~TListenerThread()
{
    Terminate();
    if (!Suspended())
        WaitFor();
}

void TListenerThread::Listen()
{
    FPool->SetActive(true);
    FSock->Listen();
    Start();
}

void TListenerThread::Execute()
{
    int backoff = 0;
    while (!Terminated()) {
        try {
            if (!FSock->WaitConnection(std::uint32_t(std::max(0, int(ListenerPeriod))))) {
                if (!Terminated())
                    SleepMs(1);
                continue;
            }
            if (Terminated())
                break;
            const TSocket h = FSock->Accept();
            if (h == INVALID_SOCKET)
                continue;
            backoff = 0;
            sockaddr_in addr = FSock->AcceptedAddress();
            TRudeSocket *s = nullptr;
            // A socket object the handler made owns the handle from then on; a handle no object
            // took over is closed here.
            bool adopted = false;
            if (OnGetSocket) {
                try {
                    OnGetSocket(FOwner, s, h, addr);
                    adopted = s != nullptr;
                } catch (const ERudeIOSocketError &) {
                    adopted = s != nullptr;
                    delete s;
                    s = nullptr;
                }
            } else {
                s = new TRudeSocket(h, addr, true);
                adopted = true;
            }
            if (!adopted)
                ::close(h);
            if (s && OnAccept)
                OnAccept(FOwner, s);
            if (IsOpen(s)) {
                s->SetKeepAliveMode(KeepAlive);
                if (s->GetTimeout() == 0)
                    s->SetTimeout(SocketTimeout);
                FPool->AddRequest(s);
            } else {
                if (s && FPool->FWorkerDropped)
                    FPool->FWorkerDropped(FOwner, s);
                delete s;
            }
        } catch (const ERudeIOSocketError &E) {
            // Running out of descriptors and the like pass; the listener stays up, waiting a
            // little longer after each failure in a row.
            if (OnAcceptError)
                OnAcceptError(FOwner, E.Message);
            backoff = std::min(backoff == 0 ? 10 : backoff * 2, 1000);
            for (int waited = 0; waited < backoff && !Terminated(); waited += 10)
                SleepMs(10);
        }
    }
}

// ---------------------------------------------------------------- TRudeSocketServer

TRudeSocketServer::TRudeSocketServer(TComponent *AOwner) : TComponent(AOwner) {}

TRudeSocketServer::~TRudeSocketServer()
{
    Deactivate();
}

std::uint16_t TRudeSocketServer::BoundPort() const
{
    return FSocket ? FSocket->GetPort() : 0;
}

void TRudeSocketServer::SetActive(bool Value)
{
    if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csWriting))
        Value = false;
    if (Value == FActive)
        return;
    if (!Value) {
        Deactivate();
        return;
    }
    FPool = new TThreadPool;
    FPool->FWorkerData = OnClientRead;
    FPool->FWorkerDisconnect = OnClientDisconnect;
    FPool->FWorkerConnect = OnClientConnect;
    FPool->FWorkerError = OnClientError;
    FPool->FWorkerIdle = OnClientIdle;
    FPool->FWorkerDropped = OnClientDropped;
    FPool->SetMaxCount(FMaxThreads);
    FPool->SetMinCount(FCacheSize);
    FPool->FPreCreateWorkers = FPreCreateWorkers;
    FPool->FRefusing = FRefusing;
    FPool->SetCheckerPeriod(FCheckerPeriod);
    try {
        FSocket = new TRudeServerSocket;
        FSocket->SocketInit();
        FSocket->SetPort(FPort);
        FSocket->SetAddr(FAddress);
        FSocket->SetReuseAddrMode(true);
        FSocket->SetNagleMode(false);
        FSocket->SetKeepAliveMode(FKeepAlive);
        FKeepAlive = FSocket->GetKeepAliveMode();
        FSocket->SetBackLog(FSoMaxCon);
        FSocket->Bind();
        FListener = new TListenerThread(FPool, FSocket, this);
        FListener->OnGetSocket = OnGetSocket;
        FListener->OnAcceptError = OnAcceptError;
        FListener->KeepAlive = FKeepAlive;
        FListener->ListenerPeriod = FListenerPeriod;
        FListener->SocketTimeout = FSocketTimeout;
        FListener->Listen();
    } catch (...) {
        Deactivate();
        throw;
    }
    FActive = true;
}

void TRudeSocketServer::Deactivate()
{
    delete FListener;
    FListener = nullptr;
    delete FSocket;
    FSocket = nullptr;
    delete FPool;
    FPool = nullptr;
    FActive = false;
}

void TRudeSocketServer::SetMaxThreads(int Value)
{
    if (FPool) {
        FPool->SetMaxCount(Value);
        FMaxThreads = FPool->MaxCount();
    } else {
        FMaxThreads = Value;
    }
}

void TRudeSocketServer::SetMinThreads(int Value)
{
    if (FPool) {
        FPool->SetMinCount(Value);
        FCacheSize = FPool->MinCount();
    } else {
        FCacheSize = Value;
    }
}

void TRudeSocketServer::SetPreCreate(bool Value)
{
    FPreCreateWorkers = Value;
    if (FPool)
        FPool->FPreCreateWorkers = Value;
}

void TRudeSocketServer::SetRefusing(bool Value)
{
    FRefusing = Value;
    if (FPool) {
        FPool->Lock();
        FPool->FRefusing = Value;
        FPool->Unlock();
    }
}

void TRudeSocketServer::SetListenerPeriod(int Value)
{
    FListenerPeriod = Value;
    if (FListener)
        FListener->ListenerPeriod = Value;
}

void TRudeSocketServer::SetCheckerPeriod(int Value)
{
    FCheckerPeriod = Value;
    if (FPool)
        FPool->SetCheckerPeriod(Value);
}

void TRudeSocketServer::DoDisconnectSocket(TObject *Sender, TRudeSocket *S)
{
    if (OnClientDisconnect)
        OnClientDisconnect(Sender, S);
    if (!S)
        return;
    // A TLS connection says goodbye through its TLS layer first.
    if (auto *t = dynamic_cast<TRudeSSLSocketT<TRudeSocket> *>(S))
        t->SocketDone(S->ForceDisconnect);
    else
        S->SocketDone(S->ForceDisconnect);
}
