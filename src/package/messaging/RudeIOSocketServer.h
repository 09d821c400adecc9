#pragma once
// The TCP front of the server end: a listening socket, a listener thread that accepts
// connections, and a pool of worker threads, each serving one connection for its whole life.
// Everything protocol-specific happens in the six handlers, on the worker threads.
#include "package/messaging/RudeIOSocket.h"
#include "platform/Component.h"
#include "platform/Threads.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class TThreadPool;
class TWorkerThread;
class TRudeSocketServer;

using TClientConnectEvent = std::function<void(TObject *Sender, TRudeSocket *Sock)>;
using TGetSocketEvent = std::function<void(TObject *Sender, TRudeSocket *&Sock, TSocket S, sockaddr_in &Addr)>;
using TIncomingDataEvent = std::function<void(TObject *Sender, TRudeSocket *S)>;
using TSocketErrorEvent = std::function<void(TRudeSocket *S, int ErrorCode)>;
using TSocketIdleEvent = std::function<bool(TObject *Sender, TRudeSocket *S, int IdleTime)>;
using TAcceptEvent = std::function<void(TObject *Sender, TRudeSocket *Sock)>;
// A failed accept; the listener waits a little and goes on.
using TAcceptErrorEvent = std::function<void(TObject *Sender, const QString &Message)>;

// The send and receive time-out an accepted connection gets when nothing set one: a client that
// stops in the middle of a frame, or stops reading replies, frees its worker after this long.
inline constexpr std::uint32_t RudeServerSocketTimeout = 30000;

// Waits and data checks that reach the TLS layer of a TLS connection.
bool RudeSocketWaitEvent(TRudeSocket *S, std::uint32_t Milliseconds);
bool RudeSocketCheckData(TRudeSocket *S);
// True on the worker thread that serves S. That thread alone closes and frees S; any other
// thread only shuts it (TRudeSocket::ShutDown) and leaves the rest to the worker.
bool RudeServesOnThisThread(const TRudeSocket *S);

class TThreadPool : public TObject
{
    ZP_CLASSNAME(TThreadPool)
public:
    TThreadPool();
    ~TThreadPool() override;

    void SetActive(bool Value);
    bool Active() const { return FActive; }
    void AddRequest(TRudeSocket *Sock);
    TRudeSocket *GetRequest(TWorkerThread *Worker, std::uint32_t TimeMs);
    void LaunchWorker();
    void RemoveThread(TWorkerThread *Thread);
    void SetMaxCount(int Value);
    void SetMinCount(int Value);
    int MaxCount() const { return FMaxCount; }
    int MinCount() const { return FMinCount; }
    void SetCheckerPeriod(int Value);
    void Lock() { FAction.Enter(); }
    void Unlock() { FAction.Leave(); }
    // Callers hold the lock.
    void IncrementBusy() { ++FBusyCount; }
    void DecrementBusy() { --FBusyCount; }
    int BusyCount();
    int GetThreadCount();
    bool IsRequest();

    bool FPreCreateWorkers = true;
    bool FRefusing = false;
    TIncomingDataEvent FWorkerData;
    TClientConnectEvent FWorkerDisconnect, FWorkerConnect;
    TSocketErrorEvent FWorkerError;
    TSocketIdleEvent FWorkerIdle;
    // Told of a connection freed without being served (refused, or dropped at the stop).
    TClientConnectEvent FWorkerDropped;

private:
    friend class TWorkerThread;
    void Drop(TRudeSocket *S);
    std::vector<TWorkerThread *> FThreads;
    int FMaxCount = 0, FMinCount = 0;
    int FBusyCount = 0;
    int FStoppingCount = 0; // listed workers told to end by a lower minimum
    std::deque<TRudeSocket *> FIncomingRequests;
    TCriticalSection FAction;
    TAdvEvent FRequestEvent{false, false};
    bool FActive = false;
    int FCheckerPeriod = 1000;
};

class TWorkerThread : public TBaseThread
{
    ZP_CLASSNAME(TWorkerThread)
public:
    explicit TWorkerThread(TThreadPool *Pool);
    ~TWorkerThread() override;

    bool Busy() const { return FBusy; }
    TClientConnectEvent OnConnect, OnDisconnect;
    TIncomingDataEvent OnIncomingData;
    TSocketErrorEvent OnError;
    TSocketIdleEvent OnIdle;
    std::atomic<int> CheckerPeriod{1000};

protected:
    void Execute() override;

private:
    friend class TThreadPool;
    void Serve();
    // Takes S as the connection served; null: serves none any more (the caller frees the one it had).
    void TakeSocket(TRudeSocket *S);
    // Lets go of the connection it serves (if any) and drops it undrained.
    void DropServed();
    TThreadPool *FPool;
    // Changes under the pool's lock, so that the pool's stop can shut it.
    TRudeSocket *FSocket = nullptr;
    bool FBusy = false;
    bool FStopping = false;
};

class TListenerThread : public TBaseThread
{
    ZP_CLASSNAME(TListenerThread)
public:
    TListenerThread(TThreadPool *Pool, TRudeServerSocket *Sock, TRudeSocketServer *Owner);
    ~TListenerThread() override;
    void Listen();

    TAcceptEvent OnAccept;
    TGetSocketEvent OnGetSocket;
    TAcceptErrorEvent OnAcceptError;
    bool KeepAlive = false;
    std::atomic<int> ListenerPeriod{10000};
    std::uint32_t SocketTimeout = RudeServerSocketTimeout;

protected:
    void Execute() override;

private:
    TThreadPool *FPool;
    TRudeServerSocket *FSock;
    TRudeSocketServer *FOwner;
};

class TRudeSocketServer : public TComponent
{
    ZP_CLASSNAME(TRudeSocketServer)
public:
    explicit TRudeSocketServer(TComponent *AOwner = nullptr);
    ~TRudeSocketServer() override;

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    std::uint16_t Port() const { return FPort; }
    void SetPort(std::uint16_t Value) { FPort = Value; }
    // The port actually bound while active (the system's choice for port 0).
    std::uint16_t BoundPort() const;
    const QString &Address() const { return FAddress; }
    void SetAddress(const QString &Value) { FAddress = Value; }
    int SoMaxCon() const { return FSoMaxCon; }
    void SetSoMaxCon(int Value) { FSoMaxCon = Value; }
    int GetMaxThreads() const { return FMaxThreads; }
    void SetMaxThreads(int Value);
    int GetMinThreads() const { return FCacheSize; }
    void SetMinThreads(int Value);
    int MaxThreads() const { return GetMaxThreads(); }
    int CacheSize() const { return GetMinThreads(); }
    bool PreCreateWorkers() const { return FPreCreateWorkers; }
    void SetPreCreate(bool Value);
    bool Refusing() const { return FRefusing; }
    void SetRefusing(bool Value);
    bool KeepAlive() const { return FKeepAlive; }
    void SetKeepAlive(bool Value) { FKeepAlive = Value; }
    int ListenerPeriod() const { return FListenerPeriod; }
    void SetListenerPeriod(int Value);
    int CheckerPeriod() const { return FCheckerPeriod; }
    void SetCheckerPeriod(int Value);
    // Milliseconds; 0 waits without limit. Takes effect at the next activation.
    std::uint32_t SocketTimeout() const { return FSocketTimeout; }
    void SetSocketTimeout(std::uint32_t Value) { FSocketTimeout = Value; }

    // Reports the connection's end and closes it; on the connection's worker only (see
    // RudeServesOnThisThread).
    void DoDisconnectSocket(TObject *Sender, TRudeSocket *S);

    // Run-time parts, for the wire and the tests; none while inactive.
    TThreadPool *Pool() const { return FPool; }

    TClientConnectEvent OnClientConnect, OnClientDisconnect;
    TGetSocketEvent OnGetSocket;
    TIncomingDataEvent OnClientRead;
    TSocketErrorEvent OnClientError;
    TSocketIdleEvent OnClientIdle;
    TAcceptErrorEvent OnAcceptError;
    // A connection freed without being served, or not to its end: refused for want of workers,
    // or dropped while the server stops.
    TClientConnectEvent OnClientDropped;

private:
    void Deactivate();

    bool FActive = false;
    std::uint16_t FPort = 9050;
    QString FAddress = QStringLiteral("0.0.0.0");
    int FSoMaxCon = 50;
    int FMaxThreads = 1000;
    int FCacheSize = 16;
    bool FPreCreateWorkers = true;
    bool FRefusing = true;
    bool FKeepAlive = false;
    int FListenerPeriod = 1000;
    int FCheckerPeriod = 1000;
    std::uint32_t FSocketTimeout = RudeServerSocketTimeout;
    TRudeServerSocket *FSocket = nullptr;
    TListenerThread *FListener = nullptr;
    TThreadPool *FPool = nullptr;
};
