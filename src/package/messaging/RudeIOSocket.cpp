/*
 * Wraps blocking IPv4 TCP sockets in classes that keep Winsock-style error numbers on top of POSIX
 * calls, and adds a wait event and a thread destructor. A connection carries frames: a 4-byte
 * little-endian length, then that many bytes. Writers build a whole frame and send it in chunks
 * under a re-entrant write lock, while the reader goes through a small read-ahead buffer that the
 * wait and peek methods must look at too. SocketInit clears the remote address and port, so a
 * client sets those after it and before Connect; a server goes through Bind, Listen,
 * WaitConnection and Accept. Failures surface as ERudeIOSocketError, and the flags set on the way
 * decide whether SocketDone closes gracefully or at once.
 */
#include "package/messaging/RudeIOSocket.h"

#include "platform/Streams.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

namespace {

const char *const SocketErrorText = "Socket Error: %1 on %2";

// POSIX allows the two constants to differ, so both are tested.
bool IsWouldBlock(int e)
{
    return e == EAGAIN || e == EWOULDBLOCK;
}

QString Dotted(const sockaddr_in &a)
{
    // Zero-filled, so a failed conversion gives an empty string.
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a.sin_addr, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

// Splits milliseconds into seconds and microseconds: 1500 gives 1 s and 500000 us. Zero gives an
// all-zero value, which the socket time-out options take as "no limit".
timeval ToTimeval(std::uint32_t ms)
{
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

// Also reached with rc 0 when a lookup succeeds but returns no entry; that falls to the default
// and counts as host not found.
int GaiToWSA(int rc)
{
    switch (rc) {
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_FAIL:
        return WSANO_RECOVERY;
#ifdef EAI_NODATA
    case EAI_NODATA:
        return WSANO_DATA;
#endif
    default:
        return WSAHOST_NOT_FOUND;
    }
}

} // namespace

// A number without a counterpart passes through unchanged, so a caller may still see a plain errno
// value. EWOULDBLOCK has no case of its own: on Linux it equals EAGAIN, and a duplicate label
// would not compile.
int ErrnoToWSAError(int Errno)
{
    switch (Errno) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case EPIPE: return WSAECONNRESET; // sending to a peer that has gone
    case ENOBUFS: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return Errno;
    }
}

// Reads errno, so call it before anything else that may change errno.
int WSAGetLastError()
{
    return ErrnoToWSAError(errno);
}

ERudeIOSocketError::ERudeIOSocketError(const QString &Method, int ErrorCode)
    : Exception(QString::fromLatin1(SocketErrorText).arg(ErrorCode).arg(Method)),
      FErrorCode(ErrorCode),
      FMethod(Method)
{
}

// Would-block is not an error here: the call returns normally, and the caller has to look at its
// own result to notice it.
void CheckSocketError(int Result, const QString &Step)
{
    if (Result != -1)
        return;
    const int e = WSAGetLastError();
    if (e != WSAEWOULDBLOCK)
        throw ERudeIOSocketError(Step, e);
}

// Waits until the descriptor reports any event, which includes errors and hang-ups, so true does
// not mean success of the operation waited for. A negative deadline waits without limit; one
// already reached returns false without polling. A false result covers both time-out and a failed
// poll.
bool WaitSocketReady(int Fd, short Events, std::int64_t DeadlineMs)
{
    pollfd pfd{Fd, Events, 0};
    TClock &clock = GetClock();
    for (;;) {
        int slice = -1;
        if (DeadlineMs >= 0) {
            const std::int64_t left = DeadlineMs - std::int64_t(clock.NowMs());
            if (left <= 0)
                return false;
            // The clock chooses how long one real poll may last. A slice that ends without an
            // event returns 0 and only leads back to the deadline check, so the clock, not poll,
            // decides when time is up.
            slice = int(std::min<std::uint64_t>(clock.PollSliceMs(std::uint64_t(left)), INT32_MAX));
        }
        const int rc = ::poll(&pfd, 1, slice);
        if (rc > 0)
            return true;
        if (rc < 0 && errno != EINTR)
            return false;
    }
}

// ---- TRudeSocket ----

TRudeSocket::TRudeSocket()
{
    FRemoteAddr.sin_family = AF_INET;
}

TRudeSocket::TRudeSocket(TSocket Handle, const sockaddr_in &PeerAddr, bool ServerSide)
    : FIsServerSide(ServerSide), FSocket(Handle), FRemoteAddr(PeerAddr)
{
    // FRemotePort is in host byte order, sin_port in network order.
    FRemotePort = ntohs(PeerAddr.sin_port);
}

TRudeSocket::~TRudeSocket()
{
    if (FSocket == INVALID_SOCKET)
        return;
    // An exception must not leave a destructor.
    try {
        SocketDone(false);
    } catch (...) {
    }
}

// Besides throwing, this sets FErrorSign, which makes a later SocketDone skip the graceful close.
// In non-blocking mode a would-block result returns silently, so callers must cope with a short
// count.
void TRudeSocket::CheckSocketError(int Result, const QString &Step)
{
    if (Result != -1)
        return;
    const int err = errno;
    int e = ErrnoToWSAError(err);
    // A blocking socket whose time-out ran out: Winsock reports a time-out, not "would block".
    if (IsWouldBlock(err) && !FNonBlockMode)
        e = WSAETIMEDOUT;
    if (e == WSAEWOULDBLOCK)
        return;
    FErrorSign = true;
    throw ERudeIOSocketError(Step, e);
}

// Starts a fresh connection state on a new handle, closing an old one first. The remote address
// and port are wiped, so set them after this call.
void TRudeSocket::SocketInit()
{
    if (FSocket != INVALID_SOCKET)
        SocketDone(false);
    FRemoteAddr = sockaddr_in{};
    FRemoteAddr.sin_family = AF_INET;
    FRemotePort = 0;
    FErrorSign = false;
    FBroken = false;
    FShut = false;
    ForceDisconnect = false;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    CheckSocketError(s, QStringLiteral("Socket"));
    FSocket = s;
    // Time-outs belong to the handle, so the remembered value has to be applied to each new one.
    SetTimeout(FTimeout);
}

// Without an error or a forced close, only the sending side is shut first, so the peer gets the
// queued data and then end of stream. Calling it again without a socket does nothing.
void TRudeSocket::SocketDone(bool Force)
{
    if (FSocket == INVALID_SOCKET)
        return;
    if (Force || FErrorSign || ForceDisconnect) {
        ::shutdown(FSocket, SHUT_RDWR);
    } else {
        ::shutdown(FSocket, SHUT_WR);
        // Closing a TCP socket with unread input makes Linux send a reset, which can cost the peer
        // data it has not read yet. If the amount cannot be queried, input is assumed to be
        // waiting.
        int pending = 0;
        if (::ioctl(FSocket, FIONREAD, &pending) != 0 || pending > 0) {
            // Drain what the peer still sends, for at most 10 seconds, so that the close is
            // not turned into a reset.
            const timeval tv = ToTimeval(1);
            ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            const std::uint64_t start = GetTickCount64();
            char buf[1024];
            bool stillArriving = false;
            for (;;) {
                // The receive time-out just set is 1 ms, so the drain ends at the first short lull
                // as well as at end of stream. The 10 second limit matters only for a peer that
                // keeps sending.
                const ssize_t n = ::recv(FSocket, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                if (GetTickCount64() - start >= 10000) {
                    stillArriving = true;
                    break;
                }
            }
            if (stillArriving)
                ::shutdown(FSocket, SHUT_RDWR);
        }
    }
    ::close(FSocket);
    FSocket = INVALID_SOCKET;
    FBroken = false;
    // Bytes left from the old connection would otherwise be read as the start of the next one.
    FReadAhead.clear();
    FReadAheadPos = 0;
}

// Leaves the handle open, so the owner still has to call SocketDone, which then skips the drain
// because ForceDisconnect is set.
void TRudeSocket::ShutDown()
{
    ForceDisconnect = true;
    FShut = true;
    // Only shut: closing here would free the number while the owner may still wait on it or
    // read from it, and a new connection could get it meanwhile.
    if (FSocket != INVALID_SOCKET)
        ::shutdown(FSocket, SHUT_RDWR);
}

// Wakes a blocked receive with end of stream while sending stays possible.
void TRudeSocket::StopReading()
{
    if (FSocket != INVALID_SOCKET)
        ::shutdown(FSocket, SHUT_RD);
}

void TRudeSocket::SetNagleMode(bool Value)
{
    if (FSocket == INVALID_SOCKET)
        throw ERudeIOSocketError(QStringLiteral("SetNagleMode"), WSAENOTSOCK);
    // The option is the reverse of the parameter: TCP_NODELAY set to 1 turns the Nagle algorithm
    // off.
    const int v = Value ? 0 : 1;
    CheckSocketError(::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v),
                     QStringLiteral("SetSockOpt for Nagle algorithm"));
}

void TRudeSocket::SetKeepAliveMode(bool Value)
{
    if (FSocket == INVALID_SOCKET)
        throw ERudeIOSocketError(QStringLiteral("SetKeepAliveMode - socket is invalid"), WSAENOTSOCK);
    const int v = Value ? 1 : 0;
    ::setsockopt(FSocket, SOL_SOCKET, SO_KEEPALIVE, &v, sizeof v);
}

bool TRudeSocket::GetKeepAliveMode()
{
    if (FSocket == INVALID_SOCKET)
        throw ERudeIOSocketError(QStringLiteral("GetKeepAliveMode - socket is invalid"), WSAENOTSOCK);
    int v = 0;
    socklen_t len = sizeof v;
    CheckSocketError(::getsockopt(FSocket, SOL_SOCKET, SO_KEEPALIVE, &v, &len),
                     QStringLiteral("GetSockOpt for SO_KEEPALIVE"));
    return v != 0;
}

// On return the calling thread holds FWriteLock and must release it; the callers do so with a
// lock_guard that adopts it. The time-out exception does not set FErrorSign, so it does not mark
// the connection as failed.
void TRudeSocket::EnterWriteLock()
{
    if (FWriteLock.TryEnter())
        return;
    // Senders on other threads may hold the lock for a while; give up after 30 seconds of the
    // program's clock. The tries between are a few real milliseconds apart: the holder (often
    // the reader closing a dead connection) lets go in real time, and the sender must go on at
    // once then, also when the clock is a test's and stands still. The wait counts as a timed
    // wait of the clock, so a test knows when to move its time.
    TClock &Clock = GetClock();
    // With the clock at 5000 the attempt is given up at 35000.
    const std::uint64_t Deadline = Clock.NowMs() + 30000;
    Clock.TimedWaitBegins();
    // Ends the timed wait on both ways out, the lock taken and the exception.
    struct TWaitEnd
    {
        TClock &C;
        ~TWaitEnd() { C.TimedWaitEnds(); }
    } WaitEnd{Clock};
    while (!FWriteLock.TryEnter()) {
        const std::uint64_t Now = Clock.NowMs();
        if (Now >= Deadline)
            throw ERudeIOSocketError(QStringLiteral("Socket write-lock"), RudeWriteLockError);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint64_t>(5, Clock.PollSliceMs(Deadline - Now))));
    }
}

// Loops because send may accept only part of the data. The result is below Size if send returns 0
// or, in non-blocking mode, would block; other failures throw.
qint64 TRudeSocket::FullSend(const char *Buffer, qint64 Size)
{
    EnterWriteLock();
    // The lock is already held; adopt_lock makes the guard only release it.
    std::lock_guard<TCriticalSection> guard(FWriteLock, std::adopt_lock);
    FLast_SendSize = std::int32_t(Size);
    qint64 sent = 0;
    ssize_t rc = 0;
    while (sent < Size) {
        // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a SIGPIPE, which by default
        // would end the process.
        rc = ::send(FSocket, Buffer + sent, std::size_t(Size - sent), MSG_NOSIGNAL);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            break;
        sent += rc;
    }
    // Only a failure needs the step text.
    if (rc < 0)
        CheckSocketError(-1, QStringLiteral("Send=-1"));
    return sent;
}

// Serves bytes from the read-ahead first and then from the socket. Suppose 4 bytes are wanted and
// one receive brings 30: 4 are copied, FReadAheadPos becomes 4, and the other 26 wait for the next
// call. A short result means end of stream, or would-block in non-blocking mode.
qint64 TRudeSocket::FullRecv(char *Buffer, qint64 Size)
{
    qint64 got = std::min<qint64>(Size, FReadAhead.size() - FReadAheadPos);
    if (got > 0) {
        std::memcpy(Buffer, FReadAhead.constData() + FReadAheadPos, std::size_t(got));
        FReadAheadPos += got;
    }
    // Starts positive so that a request met wholly from the read-ahead is not taken for a failed
    // receive.
    ssize_t rc = 1;
    while (got < Size) {
        const qint64 want = Size - got;
        // A small read (a frame length, a short frame) takes whatever else has arrived as
        // well, so that a message costs one receive call rather than two.
        const bool ahead = want < RudeReadAheadSize;
        if (ahead) {
            // Overwriting the buffer is fine here: the loop is entered only when the copy above
            // has used up everything in it.
            FReadAhead.resize(RudeReadAheadSize);
            FReadAheadPos = 0;
        }
        rc = ::recv(FSocket, ahead ? FReadAhead.data() : Buffer + got,
                    std::size_t(ahead ? RudeReadAheadSize : want), 0);
        if (rc < 0 && errno == EINTR)
            continue;
        // Cuts the buffer to what really arrived, or to nothing on failure. The other methods take
        // any size beyond FReadAheadPos as unread data.
        if (ahead)
            FReadAhead.resize(rc > 0 ? qsizetype(rc) : 0);
        if (rc <= 0)
            break;
        if (ahead) {
            const qint64 n = std::min<qint64>(rc, want);
            std::memcpy(Buffer + got, FReadAhead.constData(), std::size_t(n));
            FReadAheadPos = n;
            got += n;
        } else {
            got += rc;
        }
    }
    if (rc < 0)
        CheckSocketError(-1, QStringLiteral("Recv=-1"));
    return got;
}

// A chunk that comes back short ends the loop, so the result is the number of bytes actually
// placed in Buffer.
qint64 TRudeSocket::Recv(void *Buffer, qint64 Size)
{
    char *p = static_cast<char *>(Buffer);
    qint64 total = 0;
    while (total < Size) {
        const qint64 ask = std::min<qint64>(RudeSocketChunk, Size - total);
        const qint64 got = FullRecv(p + total, ask);
        total += got;
        if (got < ask)
            break;
    }
    return total;
}

// Each chunk takes and releases the write lock by itself. Whoever sends a frame must hold the lock
// around the whole call, or another sender's chunk could land in the middle.
qint64 TRudeSocket::Send(const void *Buffer, qint64 Size)
{
    const char *p = static_cast<const char *>(Buffer);
    qint64 total = 0;
    while (total < Size) {
        const qint64 ask = std::min<qint64>(RudeSocketChunk, Size - total);
        const qint64 sent = FullSend(p + total, ask);
        total += sent;
        if (sent < ask)
            break;
    }
    return total;
}

// Never returns normally. After a partial or oversized frame the position of the next length is
// unknown, so the stream cannot be used further; FBroken makes ReadFrame refuse it until the
// socket is closed or set up anew.
void TRudeSocket::BreakConnection(const QString &Step, int ErrorCode)
{
    FErrorSign = true;
    ForceDisconnect = true;
    FBroken = true;
    // Shut, not closed: the reader still owns the handle. From now on it finds the socket
    // readable with nothing to read, which is how it learns that the connection is gone.
    if (FSocket != INVALID_SOCKET)
        ::shutdown(FSocket, SHUT_RDWR);
    throw ERudeIOSocketError(Step, ErrorCode);
}

// Returns one frame's content, either directly or as the result of Sink->End(). Opened becomes
// true only in the second case, after the body has been read completely; an empty frame returns
// before the sink is touched.
QByteArray TRudeSocket::ReadFrame(TRudeFrameSink *Sink, bool &Opened)
{
    Opened = false;
    // Whatever follows a broken frame is not a frame.
    if (FBroken)
        throw ERudeIOSocketError(QStringLiteral("Recv: connection broken"), WSAECONNABORTED);
    unsigned char len[4];
    // An orderly close between frames also ends up here, with 0 bytes, and is reported as a broken
    // connection.
    const qint64 got = Recv(len, 4);
    if (got != 4)
        BreakConnection(QStringLiteral("Recv: connection closed within a frame length"), WSAECONNRESET);
    // The length does not count its own 4 bytes: 2C 01 00 00 means 300 bytes of content follow.
    const std::uint32_t n = ReadLE<std::uint32_t>(len);
    if (n == 0)
        return {};
    const std::uint32_t limit = FIsServerSide ? FPacketLimit : std::uint32_t(RudeMaxPacketSize);
    // Checked before any memory is allocated, since the length comes from the peer. The second
    // test keeps it within a signed 32-bit range even if the configured limit is higher.
    if (n > limit || n > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
        BreakConnection(QStringLiteral("Recv: frame of %1 bytes above the limit of %2").arg(n).arg(limit),
                        WSAEMSGSIZE);
    if (Sink) {
        if (!ReadFrameInto(Sink, qint64(n), [this](char *B, qint64 N) { return Recv(B, N); }))
            BreakConnection(QStringLiteral("Recv: connection closed within a frame"), WSAECONNRESET);
        Opened = true;
        return Sink->End();
    }
    QByteArray data(qsizetype(n), Qt::Uninitialized);
    if (!ReadFrameBody(data.data(), qint64(n), [this](char *B, qint64 N) { return Recv(B, N); }))
        BreakConnection(QStringLiteral("Recv: connection closed within a frame"), WSAECONNRESET);
    return data;
}

void TRudeSocket::WriteString(const QByteArray &Payload)
{
    // Length and content share one buffer: 300 bytes of payload become a frame of 304. An empty
    // payload gives just a zero length, which ReadFrame returns as an empty array.
    QByteArray frame(Payload.size() + 4, Qt::Uninitialized);
    WriteLE<std::uint32_t>(frame.data(), std::uint32_t(Payload.size()));
    if (!Payload.isEmpty())
        std::memcpy(frame.data() + 4, Payload.constData(), std::size_t(Payload.size()));
    // One frame under one lock: the chunks of concurrent senders' frames never interleave. The
    // chunk sends take the lock again, which its owner may.
    EnterWriteLock();
    std::lock_guard<TCriticalSection> guard(FWriteLock, std::adopt_lock);
    Send(frame.constData(), frame.size());
    ReleaseHeldFrames();
}

// Queues a frame so that it can leave together with the next one. TCP_CORK makes the kernel hold
// back partial segments until a later frame goes through ReleaseHeldFrames; Linux sends them by
// itself after about 200 ms.
void TRudeSocket::WriteStringWithNext(const QByteArray &Payload)
{
    EnterWriteLock();
    std::lock_guard<TCriticalSection> guard(FWriteLock, std::adopt_lock);
    int On = 1;
    if (!FFramesHeld && FSocket != INVALID_SOCKET)
        FFramesHeld = ::setsockopt(FSocket, IPPROTO_TCP, TCP_CORK, &On, sizeof On) == 0;
    // Tells the ReleaseHeldFrames call inside WriteString to leave the cork in, as this is the
    // frame to be held.
    FHoldingFrame = true;
    // Clears the flag on an exception too. Being declared after the lock guard, it is destroyed
    // first, so the flag changes only under the lock.
    struct TEnd
    {
        bool &Holding;
        ~TEnd() { Holding = false; }
    } end{FHoldingFrame};
    WriteString(Payload);
}

// Call with the write lock held, as both flags are guarded by it. Does nothing while the frame
// being written is itself the one to hold.
void TRudeSocket::ReleaseHeldFrames()
{
    if (!FFramesHeld || FHoldingFrame)
        return;
    FFramesHeld = false;
    int Off = 0;
    // Sends what is held; a failure leaves a connection that is going anyway.
    ::setsockopt(FSocket, IPPROTO_TCP, TCP_CORK, &Off, sizeof Off);
}

// Joins the pieces into one frame: pieces of 10, 20 and 2 bytes give a length of 32 and a buffer
// of 36. BeforeLast runs once the earlier pieces are copied, so it may still fill the bytes the
// last view points to, but not change its length, which is already counted. It runs outside the
// write lock.
void TRudeSocket::WriteFrame(const std::vector<std::string_view> &Pieces, const std::function<void()> &BeforeLast)
{
    qint64 size = 0;
    for (const std::string_view &p : Pieces)
        size += qint64(p.size());
    QByteArray frame(size + 4, Qt::Uninitialized);
    WriteLE<std::uint32_t>(frame.data(), std::uint32_t(size));
    char *d = frame.data() + 4;
    // Without pieces the loop never runs, so the callback is made here.
    if (Pieces.empty() && BeforeLast)
        BeforeLast();
    for (const std::string_view &p : Pieces) {
        // Compares addresses, not contents: an earlier piece may hold the same text as the last
        // one.
        if (&p == &Pieces.back() && BeforeLast)
            BeforeLast();
        if (!p.empty())
            std::memcpy(d, p.data(), p.size());
        d += p.size();
    }
    EnterWriteLock();
    std::lock_guard<TCriticalSection> guard(FWriteLock, std::adopt_lock);
    Send(frame.constData(), frame.size());
    ReleaseHeldFrames();
}

// True means that a read will not have to wait, which includes a closed connection, not that a
// frame is there.
bool TRudeSocket::WaitEvent(std::uint32_t Milliseconds)
{
    if (FSocket == INVALID_SOCKET) {
        FErrorSign = true;
        throw ERudeIOSocketError(QStringLiteral("Select"), WSAENOTSOCK);
    }
    // Poll knows nothing of bytes already moved into the read-ahead; without this test a complete
    // frame could sit there until more arrived. A broken connection also counts as ready, so the
    // reader goes on to ReadFrame and gets its exception.
    if (FBroken || FReadAheadPos < FReadAhead.size())
        return true;
    pollfd pfd{FSocket, POLLIN, 0};
    // A fixed end point, so that restarts after a signal do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    int rc;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A negative time-out would make poll wait forever, hence the lower bound of 0.
        rc = ::poll(&pfd, 1, int(std::max<std::int64_t>(0, std::min<std::int64_t>(left.count(), INT32_MAX))));
        if (rc < 0 && errno == EINTR)
            continue;
        break;
    }
    CheckSocketError(rc, QStringLiteral("Select"));
    if (rc > 0 && (pfd.revents & POLLNVAL)) {
        FErrorSign = true;
        throw ERudeIOSocketError(QStringLiteral("Select"), WSAENOTSOCK);
    }
    return rc > 0;
}

// Tells only whether bytes are waiting. A connection closed by the peer gives false here, while
// WaitEvent gives true for it.
bool TRudeSocket::CheckData()
{
    if (FBroken && FSocket != INVALID_SOCKET)
        return false;
    if (FReadAheadPos < FReadAhead.size())
        return true;
    int pending = 0;
    CheckSocketError(::ioctl(FSocket, FIONREAD, &pending), QStringLiteral("ioctlsocket for peek"));
    return pending > 0;
}

QString TRudeSocket::GetRemoteAddr() const
{
    return Dotted(FRemoteAddr);
}

QString TRudeSocket::LocalAddress() const
{
    if (FSocket == INVALID_SOCKET)
        return QString();
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(FSocket, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return QString();
    return Dotted(a);
}

// Without a socket the value is only remembered, and SocketInit applies it later. Zero means no
// limit.
void TRudeSocket::SetTimeout(std::uint32_t Milliseconds)
{
    FTimeout = Milliseconds;
    if (FSocket == INVALID_SOCKET)
        return;
    const timeval tv = ToTimeval(Milliseconds);
    ::setsockopt(FSocket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// Asks the kernel for the value in force, which may be rounded compared with FTimeout; that field
// is the fallback.
std::uint32_t TRudeSocket::GetTimeout()
{
    if (FSocket == INVALID_SOCKET)
        return FTimeout;
    timeval tv{};
    socklen_t len = sizeof tv;
    if (::getsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, &len) != 0)
        return FTimeout;
    return std::uint32_t(tv.tv_sec * 1000 + tv.tv_usec / 1000);
}

QString TRudeSocket::ToString() const
{
    // True is written as -1.
    const auto flag = [](bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); };
    return QStringLiteral("%1:%2,SSL=%3,UNICODE=%4")
        .arg(GetRemoteAddr())
        .arg(FRemotePort)
        .arg(flag(FSSLEnabled), flag(FUnicodeClient));
}

// ---- TRudeServerSocket ----

TRudeServerSocket::TRudeServerSocket()
{
    FIsServerSide = true;
    FAddr.sin_family = AF_INET;
}

TRudeServerSocket::~TRudeServerSocket()
{
    try {
        // Sets the handle to invalid, so the base destructor finds nothing left to close.
        SocketDone(false);
    } catch (...) {
    }
}

void TRudeServerSocket::SetAddr(const QString &Addr)
{
    FAddr.sin_family = AF_INET;
    // Like inet_addr: text that is no dotted address gives the "none" address, which Bind
    // then refuses.
    if (inet_pton(AF_INET, Addr.toLatin1().constData(), &FAddr.sin_addr) != 1)
        FAddr.sin_addr.s_addr = INADDR_NONE;
}

QString TRudeServerSocket::GetAddr() const
{
    return Dotted(FAddr);
}

// Needs an existing socket and affects a later bind, so call it between SocketInit and Bind.
void TRudeServerSocket::SetReuseAddrMode(bool Value)
{
    if (FSocket == INVALID_SOCKET)
        throw ERudeIOSocketError(QStringLiteral("SetSockOpt"), WSAENOTSOCK);
    const int v = Value ? 1 : 0;
    CheckSocketError(::setsockopt(FSocket, SOL_SOCKET, SO_REUSEADDR, &v, sizeof v),
                     QStringLiteral("SetSockOpt for reuse addresses"));
}

void TRudeServerSocket::Bind()
{
    if (FSocket == INVALID_SOCKET)
        SocketInit();
    sockaddr_in a = FAddr;
    a.sin_port = htons(FPort);
    CheckSocketError(::bind(FSocket, reinterpret_cast<sockaddr *>(&a), sizeof a), QStringLiteral("Bind"));
    // With FPort 0 the system picks a free port; reading the address back stores the real number.
    socklen_t len = sizeof a;
    if (::getsockname(FSocket, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        FPort = ntohs(a.sin_port);
}

void TRudeServerSocket::Listen()
{
    CheckSocketError(::listen(FSocket, FBackLog), QStringLiteral("Listen"));
}

bool TRudeServerSocket::WaitConnection(std::uint32_t Milliseconds)
{
    pollfd pfd{FSocket, POLLIN, 0};
    int rc;
    // Poll takes an int. Values above INT32_MAX, about 24.8 days, are cut, as they could turn
    // negative and mean an endless wait.
    do
        rc = ::poll(&pfd, 1, int(std::min<std::uint32_t>(Milliseconds, INT32_MAX)));
    while (rc < 0 && errno == EINTR);
    CheckSocketError(rc, QStringLiteral("Awaiting incoming connections"));
    if (rc > 0 && (pfd.revents & POLLNVAL))
        throw ERudeIOSocketError(QStringLiteral("Awaiting incoming connections"), WSAENOTSOCK);
    return rc > 0;
}

// The caller owns the returned handle. FAcceptedAddr describes this connection only until the next
// call, so use it before accepting again. In non-blocking mode the result is -1 when nobody is
// waiting.
TSocket TRudeServerSocket::Accept()
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int s;
    do
        s = ::accept4(FSocket, reinterpret_cast<sockaddr *>(&a), &len, SOCK_CLOEXEC);
    while (s < 0 && errno == EINTR);
    CheckSocketError(s, QStringLiteral("Accept"));
    FAcceptedAddr = a;
    return s;
}

// ---- TRudeClientSocket ----

TRudeClientSocket::TRudeClientSocket() = default;

TRudeClientSocket::~TRudeClientSocket() = default;

// Text that is no dotted address is looked up as a host name, which can block and can throw.
void TRudeClientSocket::SetRemoteAddr(const QString &Addr)
{
    FRemoteAddr.sin_family = AF_INET;
    if (inet_pton(AF_INET, Addr.toLatin1().constData(), &FRemoteAddr.sin_addr) == 1)
        return;
    SetRemoteHost(Addr);
}

void TRudeClientSocket::SetRemoteHost(const QString &Host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    const int rc = ::getaddrinfo(Host.toUtf8().constData(), nullptr, &hints, &res);
    // Thrown before any field changes, so a failed lookup keeps the earlier address.
    if (rc != 0 || !res)
        throw ERudeIOSocketError(QStringLiteral("GetHostByName"), GaiToWSA(rc));
    FRemoteAddr.sin_family = AF_INET;
    // Takes the first entry; the hints limit the results to IPv4.
    FRemoteAddr.sin_addr = reinterpret_cast<sockaddr_in *>(res->ai_addr)->sin_addr;
    ::freeaddrinfo(res);
    FStringRemoteHost = Host;
}

void TRudeClientSocket::SetRemotePort(std::uint16_t Port)
{
    FRemotePort = Port;
    FRemoteAddr.sin_port = htons(Port);
}

// Needs a socket from SocketInit and the remote address and port set after it. The connect
// time-out applies if it is above zero, otherwise the general one; with both zero the system's own
// limit holds.
void TRudeClientSocket::Connect()
{
    sockaddr_in a = FRemoteAddr;
    a.sin_family = AF_INET;
    a.sin_port = htons(FRemotePort);
    const std::uint32_t limit = FConnectTimeout > 0 ? FConnectTimeout : FTimeout;
    int rc;
    if (limit == 0 || FNonBlockMode) {
        do
            rc = ::connect(FSocket, reinterpret_cast<sockaddr *>(&a), sizeof a);
        while (rc < 0 && errno == EINTR);
        CheckSocketError(rc, QStringLiteral("Connect"));
        return;
    }
    // A bounded connect: started without blocking, then waited for on the platform's clock.
    const int flags = ::fcntl(FSocket, F_GETFL);
    ::fcntl(FSocket, F_SETFL, flags | O_NONBLOCK);
    // With the clock at 5000 and a limit of 3000, the attempt ends at 8000.
    const std::int64_t deadline = std::int64_t(GetClock().NowMs()) + limit;
    rc = ::connect(FSocket, reinterpret_cast<sockaddr *>(&a), sizeof a);
    if (rc < 0 && (errno == EINPROGRESS || errno == EINTR)) {
        if (!WaitSocketReady(FSocket, POLLOUT, deadline)) {
            rc = -1;
            errno = ETIMEDOUT;
        } else {
            // A socket becomes writable when the attempt ends, whether it succeeded or not;
            // SO_ERROR tells which. Its value goes into errno because CheckSocketError reads it
            // from there.
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(FSocket, SOL_SOCKET, SO_ERROR, &err, &len);
            rc = err == 0 ? 0 : -1;
            errno = err;
        }
    }
    // Restoring the flags is a system call that may overwrite errno.
    const int saved = errno;
    ::fcntl(FSocket, F_SETFL, flags);
    errno = saved;
    CheckSocketError(rc, QStringLiteral("Connect"));
}

// ---- TBaseThread ----

TBaseThread::~TBaseThread()
{
    // Waits only if this destructor is the one to request the end, and not for a suspended thread.
    if (!Terminated()) {
        Terminate();
        if (!Suspended())
            WaitFor();
    }
}

// ---- TAdvEvent ----

TAdvEvent::TAdvEvent(bool ManualReset, bool Signaled) : FManualReset(ManualReset), FSignaled(Signaled)
{
}

void TAdvEvent::AdvSetEvent()
{
    std::lock_guard<std::mutex> g(FLock);
    FSignaled = true;
    // Wakes all waiters also for an auto-reset event; the first to get the lock clears the signal,
    // and the rest find it gone and wait on.
    FChanged.notify_all();
}

void TAdvEvent::AdvResetEvent()
{
    std::lock_guard<std::mutex> g(FLock);
    FSignaled = false;
}

// Releases only threads already waiting and leaves the event unsignaled. With three waiters, a
// manual-reset event hands out three releases, an auto-reset event one. Without waiters the pulse
// is lost.
void TAdvEvent::AdvPulseEvent()
{
    std::lock_guard<std::mutex> g(FLock);
    FSignaled = false;
    if (FWaiters == 0)
        return;
    ++FPulseGen;
    FPulseReleases = FManualReset ? FWaiters : 1;
    FChanged.notify_all();
}

// Lets a caller see that a thread has begun to wait before it pulses. The number may be out of
// date on return.
int TAdvEvent::Waiters()
{
    std::lock_guard<std::mutex> g(FLock);
    return FWaiters;
}

bool TAdvEvent::WaitFor(std::uint32_t Milliseconds)
{
    std::unique_lock<std::mutex> g(FLock);
    // A pulse counts only if the generation has moved since this point, so a thread arriving after
    // the pulse cannot take a release meant for an earlier one.
    const std::uint64_t gen = FPulseGen;
    const auto ready = [&] {
        if (FSignaled)
            return true;
        return FPulseGen != gen && FPulseReleases > 0;
    };
    ++FWaiters;
    bool ok;
    if (Milliseconds == INFINITE) {
        FChanged.wait(g, ready);
        ok = true;
    } else {
        // The condition is tested once more when time runs out, so a signal arriving at the last
        // moment still counts. With 0 ms this just tests the state.
        ok = FChanged.wait_for(g, std::chrono::milliseconds(Milliseconds), ready);
    }
    --FWaiters;
    if (!ok)
        return false;
    if (FSignaled) {
        if (!FManualReset)
            FSignaled = false;
    } else {
        // Uses up one release; at zero the remaining waiters of this pulse stay blocked.
        --FPulseReleases;
    }
    return true;
}
