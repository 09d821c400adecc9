#pragma once
// Blocking IPv4 TCP sockets of the messaging layer: exact transfers in 16 KB chunks, frames with
// a 32-bit little-endian length prefix, waits with a time limit and a graceful close. Errors are
// reported with the Winsock numbers the users and logs of the system know.
#include "package/messaging/RudeIOMsgConst.h"
#include "platform/Exceptions.h"
#include "platform/Threads.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string_view>
#include <vector>

using TSocket = int;
constexpr TSocket INVALID_SOCKET = -1;

// Winsock error numbers used in messages.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

// The error a sender gets when it cannot take a socket's write lock in time.
constexpr int RudeWriteLockError = 90000;
constexpr int RudeSocketChunk = 16384;
// Reads smaller than this fetch up to this many bytes, keeping the surplus for the next read.
constexpr int RudeReadAheadSize = 16384;
// The frame limit of a connection the server end has just accepted.
constexpr std::uint32_t RudeInitialPacketLimit = 2048;

// The Winsock number matching a POSIX errno value (the value itself when there is none).
int ErrnoToWSAError(int Errno);
// The Winsock number of the calling thread's last socket error.
int WSAGetLastError();

class ERudeIOSocketError : public Exception
{
public:
    ERudeIOSocketError(const QString &Method, int ErrorCode);
    static ERudeIOSocketError CreateSocketError(const QString &Method, int ErrorCode)
    {
        return ERudeIOSocketError(Method, ErrorCode);
    }
    int ErrorCode() const { return FErrorCode; }
    const QString &Method() const { return FMethod; }

private:
    int FErrorCode;
    QString FMethod;
};

// Result -1 raises ERudeIOSocketError with the last socket error, unless it is "would block".
void CheckSocketError(int Result, const QString &Step);

// Waits until Fd is ready for Events (poll flags), or until DeadlineMs on the platform's clock
// (-1: no deadline). The system wait runs in slices that the clock names, so a deadline on a
// clock that tests move is seen soon after it passed. False: the deadline passed or poll failed.
bool WaitSocketReady(int Fd, short Events, std::int64_t DeadlineMs);

// Takes a frame's payload piece by piece as it arrives and makes the message of it, so that the
// envelope is opened while the rest of the frame still comes.
class TRudeFrameSink
{
public:
    virtual ~TRudeFrameSink() = default;
    // A frame of Length bytes (more than none) begins.
    virtual void Begin(qint64 Length) = 0;
    // Its next Size bytes. Raising gives up the frame: its rest is read and dropped, End is not
    // called, and the reader gets the exception.
    virtual void Write(const char *Data, qint64 Size) = 0;
    // The whole frame was written: the message.
    virtual QByteArray End() = 0;
    // For a reader on another thread that works on the message while it arrives: false when the
    // sink cannot show it. Else, from now on, the message moves only under Lock, and Made (under
    // Lock) shows its first Length bytes so far.
    virtual bool Watch(std::mutex * /*Lock*/) { return false; }
    virtual const char *Made(qint64 &Length) const
    {
        Length = 0;
        return nullptr;
    }
};

class TRudeSocket : public TObject
{
    ZP_CLASSNAME(TRudeSocket)
public:
    TRudeSocket();
    // Adopts an open connection (the server end makes one per accepted client).
    TRudeSocket(TSocket Handle, const sockaddr_in &PeerAddr, bool ServerSide);
    ~TRudeSocket() override;

    void SocketInit();
    void SocketDone(bool Force = false);
    // Ends the connection for whoever serves it, from any thread: both directions are shut and
    // ForceDisconnect is set, so a reader blocked on it wakes and finds its end. The handle stays
    // open (its number taken) until the one thread that owns the connection closes it.
    void ShutDown();
    bool IsShut() const { return FShut; }
    // Ends the reading alone, from any thread: a reader blocked on the connection wakes and
    // finds its end, while what is being sent still goes out.
    void StopReading();

    void SetNagleMode(bool Value);
    void SetKeepAliveMode(bool Value);
    bool GetKeepAliveMode();

    // Exact transfers in 16 KB chunks; they stop at the first chunk that moves fewer bytes
    // than asked (a closed peer) and return the total.
    qint64 Recv(void *Buffer, qint64 Size);
    qint64 Send(const void *Buffer, qint64 Size);

    // One frame. A length above the connection's limit, or a frame cut short by the peer,
    // breaks the connection and raises ERudeIOSocketError: both directions are shut, and
    // from then on WaitEvent answers at once, CheckData finds nothing and ReadString fails,
    // so a reader takes its disconnect path.
    QByteArray ReadString()
    {
        bool opened = false;
        return ReadFrame(nullptr, opened);
    }
    // The same through Sink (when given): Opened tells that the result is what the sink made of
    // a frame, not the frame itself (an empty frame never goes through the sink).
    virtual QByteArray ReadFrame(TRudeFrameSink *Sink, bool &Opened);
    // The length of the last frame read through a sink.
    qint64 SinkFrameLength() const { return FSinkFrameLength; }
    virtual void WriteString(const QByteArray &Payload);
    // One frame the peer need not have before the next frame of this side: it is held back in
    // the connection (TCP's cork) and leaves with the next frame written, or after the kernel's
    // ceiling of 200 ms at the latest, so that a notice such as a query's close does not wake the
    // peer a moment before the request that follows it. On a connection that cannot hold, it is
    // written at once.
    void WriteStringWithNext(const QByteArray &Payload);
    // One frame whose payload is Pieces one after the other, sent from where they are as far as
    // the connection allows. BeforeLast runs once just before the last piece's bytes are read (at
    // once when there are none): its writer may finish that piece while the others go out.
    virtual void WriteFrame(const std::vector<std::string_view> &Pieces, const std::function<void()> &BeforeLast = {});
    // The frame being read: the bytes of it received so far and the length its header named
    // (both 0 between frames). Any thread may ask while the reader reads.
    void FrameProgress(qint64 &Received, qint64 &Length) const
    {
        Length = FFrameLength.load();
        Received = FFrameReceived.load();
    }

    // Bytes already received but not yet read count as waiting data.
    bool WaitEvent(std::uint32_t Milliseconds);
    bool CheckData();
    int CheckDataCount() { return 0; }

    std::uint16_t GetRemotePort() const { return FRemotePort; }
    QString GetRemoteAddr() const;

    void SetTimeout(std::uint32_t Milliseconds);
    std::uint32_t GetTimeout();

    QString ToString() const;

    void CheckSocketError(int Result, const QString &Step);

    TSocket SocketHandle() const { return FSocket; }
    std::uint16_t RemotePort() const { return FRemotePort; }
    QString RemoteAddress() const { return GetRemoteAddr(); }
    // The address this end of the connection has (empty without a socket).
    QString LocalAddress() const;
    // The server end's bound on one incoming frame; a client side reads up to
    // RudeMaxPacketSize whatever this says.
    std::uint32_t PacketLimit() const { return FPacketLimit; }
    void SetPacketLimit(std::uint32_t Value) { FPacketLimit = Value; }
    bool SSLEnabled() const { return FSSLEnabled; }
    bool UnicodeClient() const { return FUnicodeClient; }
    void SetUnicodeClient(bool Value) { FUnicodeClient = Value; }
    bool IsServerSide() const { return FIsServerSide; }
    std::int32_t LastSendSize() const { return FLast_SendSize; }
    bool ErrorSign() const { return FErrorSign; }

    // Set by other threads too (ShutDown) while the owner reads it.
    std::atomic<bool> ForceDisconnect{false};
    TAMPProtocol DataProtocol = dpMode0;

protected:
    // Takes the write lock, waiting at most 30 seconds for other senders (ERudeIOSocketError
    // RudeWriteLockError after that); the caller leaves it.
    void EnterWriteLock();
    // After a frame, under the write lock: frames held back for it leave with it.
    void ReleaseHeldFrames();
    qint64 FullSend(const char *Buffer, qint64 Size);
    qint64 FullRecv(char *Buffer, qint64 Size);
    [[noreturn]] void BreakConnection(const QString &Step, int ErrorCode);
    // Reads the N bytes of a frame's body into Data through Read (chunks of 64 KB), keeping
    // FrameProgress; false when the peer closed within it.
    template <class F> bool ReadFrameBody(char *Data, qint64 N, F Read)
    {
        constexpr qint64 cChunk = 64 * 1024;
        FFrameLength.store(N);
        FFrameReceived.store(0);
        qint64 Done = 0;
        while (Done < N) {
            const qint64 Want = std::min(cChunk, N - Done);
            const qint64 Got = Read(Data + Done, Want);
            if (Got > 0)
                Done += Got;
            FFrameReceived.store(Done);
            if (Got != Want)
                break;
        }
        FFrameLength.store(0);
        FFrameReceived.store(0);
        return Done == N;
    }
    // Reads the N bytes of a frame's body through Read into Sink, a room's worth at a time (as
    // ReadFrameBody); false when the peer closed within it. A sink that raises gets nothing more;
    // the frame is still read to its end and the exception raised then.
    template <class F> bool ReadFrameInto(TRudeFrameSink *Sink, qint64 N, F Read)
    {
        constexpr qint64 cRoom = 64 * 1024;
        FSinkFrameLength = N;
        if (FSinkRoom.size() < cRoom)
            FSinkRoom = QByteArray(cRoom, Qt::Uninitialized);
        std::exception_ptr failed;
        try {
            Sink->Begin(N);
        } catch (...) {
            failed = std::current_exception();
        }
        FFrameLength.store(N);
        FFrameReceived.store(0);
        qint64 Done = 0;
        while (Done < N) {
            const qint64 Want = std::min(cRoom, N - Done);
            const qint64 Got = Read(FSinkRoom.data(), Want);
            if (Got > 0) {
                Done += Got;
                if (!failed) {
                    try {
                        Sink->Write(FSinkRoom.constData(), Got);
                    } catch (...) {
                        failed = std::current_exception();
                    }
                }
            }
            FFrameReceived.store(Done);
            if (Got != Want)
                break;
        }
        FFrameLength.store(0);
        FFrameReceived.store(0);
        if (Done == N && failed)
            std::rethrow_exception(failed);
        return Done == N;
    }
    QByteArray FSinkRoom; // the reader's room for a frame read through a sink
    qint64 FSinkFrameLength = 0;
    std::atomic<qint64> FFrameReceived{0};
    std::atomic<qint64> FFrameLength{0};

    bool FNonBlockMode = false;
    std::int32_t FAcceptTimeout = 0;
    // One lock for the object's life: freeing it on close could pull it from under a sender.
    TCriticalSection FWriteLock;
    // Frames are held back in the connection (WriteStringWithNext), and whether the frame being
    // written is such a frame; both under the write lock.
    bool FFramesHeld = false;
    bool FHoldingFrame = false;
    bool FUnicodeClient = false;
    std::int32_t FLast_SendSize = 0;
    bool FIsServerSide = false;
    TSocket FSocket = INVALID_SOCKET;
    std::uint16_t FRemotePort = 0;
    sockaddr_in FRemoteAddr{};
    bool FErrorSign = false;
    bool FBroken = false; // a frame was refused or cut: nothing more is read
    std::atomic<bool> FShut{false}; // ShutDown: the connection is ending
    // Bytes received beyond what the last read asked for; they come first in the next one.
    QByteArray FReadAhead;
    qsizetype FReadAheadPos = 0;
    std::uint32_t FTimeout = 0;
    // Read by senders before they take the write lock, while the reader may end TLS on a closed peer.
    std::atomic<bool> FSSLEnabled{false};
    std::uint32_t FPacketLimit = RudeInitialPacketLimit;
};

class TRudeServerSocket : public TRudeSocket
{
    ZP_CLASSNAME(TRudeServerSocket)
public:
    TRudeServerSocket();
    ~TRudeServerSocket() override;

    void SetAddr(const QString &Addr);
    QString GetAddr() const;
    // After Bind to port 0 this is the port the system chose.
    void SetPort(std::uint16_t Port) { FPort = Port; }
    std::uint16_t GetPort() const { return FPort; }
    void SetReuseAddrMode(bool Value);
    void Bind();
    void Listen();
    bool WaitConnection(std::uint32_t Milliseconds);
    TSocket Accept();

    int BackLog() const { return FBackLog; }
    void SetBackLog(int Value) { FBackLog = Value; }
    const sockaddr_in &AcceptedAddress() const { return FAcceptedAddr; }

private:
    std::uint16_t FPort = 0;
    sockaddr_in FAddr{};
    int FBackLog = 5;
    sockaddr_in FAcceptedAddr{};
};

class TRudeClientSocket : public TRudeSocket
{
    ZP_CLASSNAME(TRudeClientSocket)
public:
    TRudeClientSocket();
    ~TRudeClientSocket() override;

    // A dotted address, or a host name that is resolved (first IPv4 address).
    void SetRemoteAddr(const QString &Addr);
    void SetRemoteHost(const QString &Host);
    QString GetRemoteHost() const { return FStringRemoteHost; }
    void SetRemotePort(std::uint16_t Port);
    // Sets up the connection. A peer that never answers (its SYNs dropped) is given up after
    // ConnectTimeout milliseconds on the platform's clock with WSAETIMEDOUT; 0: the socket's
    // time-out, and as long as the system tries when that is 0 as well.
    void Connect();
    std::uint32_t ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(std::uint32_t Milliseconds) { FConnectTimeout = Milliseconds; }

private:
    QString FStringRemoteHost;
    std::uint32_t FConnectTimeout = 0;
};

// Thread base of the messaging layer: created suspended, not freed when it ends; its destructor
// tells a running thread to end and waits for it.
class TBaseThread : public TThread
{
    ZP_CLASSNAME(TBaseThread)
public:
    TBaseThread() = default;
    ~TBaseThread() override;
};

class TAdvEvent : public TObject
{
    ZP_CLASSNAME(TAdvEvent)
public:
    TAdvEvent(bool ManualReset, bool Signaled);

    void AdvSetEvent();
    void AdvResetEvent();
    // Releases the threads waiting now (one for an auto-reset event) and leaves it reset.
    void AdvPulseEvent();
    bool WaitFor(std::uint32_t Milliseconds);
    // The threads waiting now (diagnostics and tests).
    int Waiters();

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FManualReset;
    bool FSignaled;
    int FWaiters = 0;
    int FPulseReleases = 0;    // waiters a pulse still lets through
    std::uint64_t FPulseGen = 0;
};
