/*
 * Finds out which servers of a list can be reached, by a TCP connect (direct or through an HTTP
 * proxy) or by an ICMP echo. MultiPing starts one probe thread per usable entry, polls each
 * probe's Ok and hands the results to the caller's callback. The probes belong to a TTimeThread,
 * which stops, joins and deletes them once MultiPing has set Release, so the caller need not wait
 * for slow ones. TPingEnds, shared by the probes of a run, tells MultiPing when the first and the
 * last have ended. ConnectFailureCause stands apart and makes one blocking connect to word its
 * failure.
 */
#include "program/startup/Network.h"

#include "platform/SysUtils.h"

#include <QByteArray>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

// The number of TTimeThread objects alive; NetworkFinalization waits for it to reach 0.
std::atomic<std::int32_t> ThreadCount{0};
bool NetworkWaitOnTerminate = true;
// In milliseconds. NetworkFinalization counts this variable itself down, so a second call has only
// what the first one left.
std::int32_t ThCntWaitTimeout = 120000;

namespace {

// The longest a socket wait blocks before the probe looks at its stop request again.
constexpr int cSliceMs = 100;
// How long an echo reply is awaited.
constexpr int cEchoTimeoutMs = 5000;
// The longest proxy answer read (status line and headers).
constexpr int cProxyAnswerMax = 1024;

// Sole owner of a descriptor; a negative one means there is nothing to close. Copying is barred
// because two owners would close the same number twice, and by then it could belong to another
// socket.
class TFd
{
public:
    TFd() = default;
    explicit TFd(int Fd) : FFd(Fd) {}
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return FFd; }
    void Reset(int Fd)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = Fd;
    }

private:
    int FFd = -1;
};

bool ParsePort(const QString &Text, std::uint16_t &Port)
{
    // Port is written only on success. " 443 " gives 443; an empty text, "0" and "65536" are
    // refused.
    bool Ok = false;
    const int P = Text.trimmed().toInt(&Ok);
    if (!Ok || P < 1 || P > 65535)
        return false;
    Port = std::uint16_t(P);
    return true;
}

// A non-blocking socket with a connect to Host:Port begun; -1 when the host is unknown or no
// address takes the connect.
int BeginConnect(const QString &Host, std::uint16_t Port)
{
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    addrinfo *List = nullptr;
    const QByteArray Name = Host.toUtf8();
    const QByteArray Service = QByteArray::number(Port);
    if (Name.isEmpty() || ::getaddrinfo(Name.constData(), Service.constData(), &Hints, &List) != 0)
        return -1;
    int Result = -1;
    for (addrinfo *A = List; A && Result < 0; A = A->ai_next) {
        const int Fd = ::socket(A->ai_family, A->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, A->ai_protocol);
        if (Fd < 0)
            continue;
        // EINPROGRESS is the normal outcome on a non-blocking socket and ends the search through
        // the addresses. Whether the server really answers is seen only later, in Connected.
        if (::connect(Fd, A->ai_addr, A->ai_addrlen) == 0 || errno == EINPROGRESS)
            Result = Fd;
        else
            ::close(Fd);
    }
    ::freeaddrinfo(List);
    return Result;
}

// Whether the connect has completed within Ms; Failed is set when it has failed for good.
bool Connected(int Fd, int Ms, bool &Failed)
{
    pollfd P{Fd, POLLOUT, 0};
    // A time-out or an interrupted poll leaves Failed alone, which tells the caller to ask again.
    if (::poll(&P, 1, Ms) <= 0)
        return false;
    int Error = 0;
    socklen_t Len = sizeof Error;
    // A refused connect makes the socket writable as well, so POLLOUT alone proves nothing;
    // SO_ERROR holds the real outcome.
    if (::getsockopt(Fd, SOL_SOCKET, SO_ERROR, &Error, &Len) != 0 || Error != 0 || (P.revents & (POLLERR | POLLHUP))) {
        Failed = true;
        return false;
    }
    return (P.revents & POLLOUT) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TPingEnds

TPingEnds::TPingEnds(int Probes) : FLeft(Probes)
{
    // Without probes nobody calls ProbeEnded, and a wait for All would run to its full time-out.
    if (Probes <= 0)
        All.SetEvent();
}

void TPingEnds::ProbeEnded()
{
    Any.SetEvent();
    // fetch_sub gives the value before the subtraction: with three probes the calls see 3, 2 and
    // 1, and the one that sees 1 is the last.
    if (FLeft.fetch_sub(1) == 1)
        All.SetEvent();
}

// ---------------------------------------------------------------------------------------------
// TPingThread

TPingThread::TPingThread(bool aPROXY, const QString &aPROXYServer, const QString &aPROXYPort, const QString &aServer,
                         const QString &aPort, std::shared_ptr<TPingEnds> aEnds)
    : PROXY(aPROXY), PROXYServer(aPROXYServer), PROXYPort(aPROXYPort), Server(aServer), Port(aPort),
      StartTick(GetTickCount64()), FEnds(std::move(aEnds))
{
}

TPingThread::~TPingThread()
{
    SetBreak();
}

void TPingThread::SetBreak()
{
    // The flag goes first: WaitBreak returns the flag, so a thread woken by the event must already
    // find it set.
    BREAK.store(true);
    FBreakEvent.SetEvent();
}

// The derived destructors call this, not the base one, because the thread may still be inside the
// derived Execute and needs that part of the object alive. A suspended thread is not waited for,
// as it would not come to its end.
void TPingThread::StopAndWait()
{
    SetBreak();
    if (!Suspended() && !Finished())
        WaitFor();
}

bool TPingThread::WaitBreak(std::uint32_t Milliseconds)
{
    if (!BREAK.load())
        FBreakEvent.WaitFor(Milliseconds);
    return BREAK.load();
}

// The order matters. MultiPing reads Ok and then PingTime, so the time must be stored first; and a
// waiter woken by ProbeEnded must already find the result in Ok.
void TPingThread::Finish(bool Reached, std::int32_t TimeMs)
{
    PingTime.store(TimeMs);
    Ok.store(Reached ? xOK : xKO);
    SetPriority(tpLower);
    if (FEnds)
        FEnds->ProbeEnded();
}

// ---------------------------------------------------------------------------------------------
// The TCP-connect probe

TPingByConnectThread::TPingByConnectThread(bool aPROXY, const QString &aPROXYServer, const QString &aPROXYPort,
                                           const QString &aServer, const QString &aPort, std::shared_ptr<TPingEnds> aEnds)
    : TPingThread(aPROXY, aPROXYServer, aPROXYPort, aServer, aPort, std::move(aEnds))
{
    // Started here and not in the base constructor, where the derived Execute would not yet be in
    // place.
    Start();
}

TPingByConnectThread::~TPingByConnectThread()
{
    StopAndWait();
}

namespace {

// A tunnel to Host:Port through the HTTP proxy: the proxy's connect, the CONNECT request and a
// 200 answer. Blocks until done, failed or Break; every wait is a short slice.
bool TunnelConnect(TPingThread &T, const QString &ProxyHost, std::uint16_t ProxyPort, const QString &Host,
                   std::uint16_t Port)
{
    TFd Fd(BeginConnect(ProxyHost, ProxyPort));
    if (Fd.Get() < 0)
        return false;
    bool Failed = false;
    while (!Connected(Fd.Get(), cSliceMs, Failed))
        if (Failed || T.Break())
            return false;
    // An IPv6 address needs brackets to keep its colons apart from the port's: "fe80::1" with 443
    // becomes "[fe80::1]:443".
    const QByteArray Target = (Host.contains(u':') ? u'[' + Host + u']' : Host).toUtf8() + ':' + QByteArray::number(Port);
    const QByteArray Request = "CONNECT " + Target + " HTTP/1.1\r\nHost: " + Target + "\r\n\r\n";
    qsizetype Sent = 0;
    while (Sent < Request.size()) {
        pollfd P{Fd.Get(), POLLOUT, 0};
        if (T.Break())
            return false;
        if (::poll(&P, 1, cSliceMs) <= 0)
            continue;
        // send may take only part of the request, so the loop goes on from Sent. MSG_NOSIGNAL
        // turns a connection closed by the proxy into an error return; otherwise SIGPIPE could end
        // the program.
        const ssize_t N = ::send(Fd.Get(), Request.constData() + Sent, size_t(Request.size() - Sent), MSG_NOSIGNAL);
        if (N <= 0)
            return false;
        Sent += N;
    }
    QByteArray Answer;
    while (!Answer.contains("\r\n\r\n")) {
        if (T.Break() || Answer.size() >= cProxyAnswerMax)
            return false;
        pollfd P{Fd.Get(), POLLIN, 0};
        if (::poll(&P, 1, cSliceMs) <= 0)
            continue;
        char Buf[256];
        // Never reads past the limit: with 1000 bytes held, at most 24 more are taken. An answer
        // that fills 1024 bytes without the blank line fails on the next round.
        const ssize_t N = ::recv(Fd.Get(), Buf, std::min<qsizetype>(sizeof Buf, cProxyAnswerMax - Answer.size()), 0);
        if (N <= 0)
            return false;
        Answer.append(Buf, N);
    }
    // "HTTP/1.x 200 ..."
    const QList<QByteArray> Status = Answer.left(Answer.indexOf("\r\n")).split(' ');
    // "HTTP/1.1 200 Connection established" passes; "HTTP/1.1 407 ..." does not.
    return Status.size() >= 2 && Status[0].startsWith("HTTP/") && Status[1] == "200";
}

} // namespace

void TPingByConnectThread::Execute()
{
    Ok.store(xWorking);
    SetPriority(tpHigher);
    const std::uint64_t StartMs = GetTickCount64();
    bool Reached = false;
    std::uint16_t ServerPort = 0;
    const bool PortOk = ParsePort(Port, ServerPort);
    if (!PROXY) {
        TFd Fd(PortOk ? BeginConnect(Server, ServerPort) : -1);
        bool Failed = Fd.Get() < 0;
        // A connect that failed (refused, no route) ends the probe at once as unreachable; one to
        // a server that does not answer waits for the probe's stop.
        while (!Break() && !Failed) {
            // Looks at the socket for 1 ms only and spends the rest of the round in WaitBreak,
            // which a stop request wakes at once.
            if (Connected(Fd.Get(), 1, Failed)) {
                Reached = true;
                break;
            }
            if (Failed || WaitBreak(100))
                break;
        }
    } else {
        std::uint16_t ProxyPortNo = 0;
        Reached = PortOk && ParsePort(PROXYPort, ProxyPortNo) && TunnelConnect(*this, PROXYServer, ProxyPortNo, Server, ServerPort);
        // Unlike a refused direct connect, a failed tunnel is not reported at once: the probe
        // stays xWorking until it is stopped, and MultiPing goes on counting it as running.
        while (!Reached && !WaitBreak(100)) {
        }
    }
    Finish(Reached, std::int32_t(GetTickCount64() - StartMs));
}

// ---------------------------------------------------------------------------------------------
// The ICMP probe

TNormalPingThread::TNormalPingThread(bool aPROXY, const QString &aPROXYServer, const QString &aPROXYPort,
                                     const QString &aServer, const QString &aPort, std::shared_ptr<TPingEnds> aEnds)
    : TPingThread(aPROXY, aPROXYServer, aPROXYPort, aServer, aPort, std::move(aEnds))
{
    Start();
}

TNormalPingThread::~TNormalPingThread()
{
    StopAndWait();
}

namespace {

// The round trip of one echo in milliseconds, or -1. An unprivileged datagram socket is used;
// where the system allows ordinary users no such socket, the host counts as unreachable.
int Echo(TPingThread &T, const QString &Host)
{
    addrinfo Hints{};
    Hints.ai_family = AF_INET;
    addrinfo *List = nullptr;
    const QByteArray Name = Host.toUtf8();
    if (Name.isEmpty() || ::getaddrinfo(Name.constData(), nullptr, &Hints, &List) != 0)
        return -1;
    sockaddr_in To{};
    std::memcpy(&To, List->ai_addr, sizeof To);
    ::freeaddrinfo(List);
    TFd Fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (Fd.Get() < 0)
        return -1;
    icmphdr Request{};
    Request.type = ICMP_ECHO;
    Request.un.echo.sequence = htons(1);
    const auto Start = std::chrono::steady_clock::now();
    // The kernel fills in the identifier and the checksum of a datagram echo socket.
    if (::sendto(Fd.Get(), &Request, sizeof Request, 0, reinterpret_cast<sockaddr *>(&To), sizeof To) < 0)
        return -1;
    for (;;) {
        const auto Elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count();
        if (Elapsed >= cEchoTimeoutMs || T.Break())
            return -1;
        pollfd P{Fd.Get(), POLLIN, 0};
        // The last slice is cut to what is left: after 4950 ms the wait is 50 ms, not 100.
        if (::poll(&P, 1, int(std::min<long long>(cSliceMs, cEchoTimeoutMs - Elapsed))) <= 0)
            continue;
        icmphdr Reply{};
        const ssize_t N = ::recv(Fd.Get(), &Reply, sizeof Reply, 0);
        // Only the header is read. Whatever is not an echo reply is passed over and the wait goes
        // on until the time-out.
        if (N >= ssize_t(sizeof Reply) && Reply.type == ICMP_ECHOREPLY)
            return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start)
                           .count());
    }
}

} // namespace

void TNormalPingThread::Execute()
{
    Ok.store(xWorking);
    SetPriority(tpHigher);
    const std::uint64_t StartMs = GetTickCount64();
    int Result = -1;
    // An exception leaving Execute would skip Finish, and the run's All event would then not be
    // set.
    try {
        Result = Echo(*this, Server);
    } catch (...) {
        Result = -1;
    }
    // A reached host reports the round trip that Echo measured, a failed one the whole time spent,
    // name lookup included.
    if (Result < 0)
        Finish(false, std::int32_t(GetTickCount64() - StartMs));
    else
        Finish(true, Result);
}

// ---------------------------------------------------------------------------------------------
// TTimeThread

TTimeThread::TTimeThread(TPingArr &aPings, int aTimeout)
    : Timeout(aTimeout), Release(std::make_shared<TEvent>(true, false)), Pings(std::move(aPings))
{
    // The probes now belong to this thread alone. The caller's list is emptied so that nothing
    // there can delete them a second time.
    aPings.clear();
    // Counted in the constructor and not in Execute, so that NetworkFinalization also sees a
    // thread that has not begun to run.
    ++ThreadCount;
    SetFreeOnTerminate(true);
    Start();
}

TTimeThread::~TTimeThread()
{
    --ThreadCount;
}

// Waits for the time-out, or for less when MultiPing has released the probes and all of them have
// finished; then stops and deletes them. Before Release is set no probe may be touched, because
// MultiPing still reads them through plain pointers.
void TTimeThread::Execute()
{
    const std::uint64_t Due = GetTickCount64() + std::uint64_t(std::max(0, Timeout));
    for (;;) {
        const std::uint64_t Now = GetTickCount64();
        if (Now >= Due)
            break;
        if (Release->WaitFor(0) == wrSignaled &&
            std::all_of(Pings.begin(), Pings.end(), [](TPingThread *P) { return P->Finished(); }))
            break;
        Sleep(std::uint32_t(std::min<std::uint64_t>(cSliceMs, Due - Now)));
    }
    TimeIsOut.store(true);
    // Release has to stay signaled once set: a run that left the loop above early has seen it
    // already and waits for it again here.
    while (Release->WaitFor(100) != wrSignaled) {
    }
    // All probes are told to stop before the first is waited for, so they wind down side by side
    // and the wait lasts about as long as the slowest, not the sum.
    for (TPingThread *P : Pings) {
        P->SetPriority(tpHigher);
        P->SetBreak();
    }
    for (TPingThread *P : Pings) {
        P->WaitFor();
        delete P;
    }
    Pings.clear();
}

// ---------------------------------------------------------------------------------------------
// MultiPing

bool MultiPing(const QStringList &Servers, const QStringList &ProxyServer, const QStringList &ProxyPort,
               const QString &Port, const TOnEndOfPing &OnEndOfPing, const TOnPingProgress &OnPingProgress,
               int Timeout, int SucessFullTerminationTimeout, bool NormalPing)
{
    SucessFullTerminationTimeout = std::min(SucessFullTerminationTimeout, Timeout);
    const int MaxCount = Timeout;
    int AktCount = 0;
    int Multiplier = 10;
    bool Result = false;
    // Charges time to both limits and to the progress count. The figures are mostly planned waits,
    // so time spent in the callbacks is not included.
    const auto Elapsed = [&](int Ms) {
        Timeout -= Ms;
        SucessFullTerminationTimeout -= Ms;
        AktCount += Ms;
    };

    // The entries that get a probe, known before any starts: the run's count of ends needs them all.
    struct TEntry
    {
        int N;
        bool ViaProxy;
        QString PxServer, PxPort, Host, HostPort;
    };
    std::vector<TEntry> Entries;
    for (int N = 0; N < Servers.size(); ++N) {
        const QString &S = Servers[N];
        // P is the colon's position counted from 1, or 0 without one. "host:8080" gives P 5, host
        // "host" and port 8080; ":80" (P 1) and "host:" (P equals the size) get no probe. Where no
        // number follows the colon, the text stays whole and takes the common Port.
        const int P = int(S.indexOf(u':')) + 1;
        if (S.isEmpty() || P == 1 || P == S.size())
            continue;
        TEntry E{N, N < ProxyServer.size() && !ProxyServer[N].isEmpty(),
                 N < ProxyServer.size() ? ProxyServer[N] : QString(), N < ProxyPort.size() ? ProxyPort[N] : QString(), S,
                 Port};
        int Number = 0;
        if (P > 0 && TryStrToInt(S.mid(P), Number)) {
            E.Host = S.left(P - 1);
            E.HostPort = QString::number(Number);
        }
        Entries.push_back(std::move(E));
    }
    const auto Ends = std::make_shared<TPingEnds>(int(Entries.size()));
    // Indexed like Servers, with null for the skipped entries, so callbacks get the caller's own
    // index; Owned holds the same probes without gaps.
    std::vector<TPingThread *> Probes(std::size_t(Servers.size()), nullptr);
    TPingArr Owned;
    for (const TEntry &E : Entries) {
        TPingThread *Probe = nullptr;
        if (NormalPing)
            Probe = new TNormalPingThread(E.ViaProxy, E.PxServer, E.PxPort, E.Host, E.HostPort, Ends);
        else
            Probe = new TPingByConnectThread(E.ViaProxy, E.PxServer, E.PxPort, E.Host, E.HostPort, Ends);
        Probes[std::size_t(E.N)] = Probe;
        Owned.push_back(Probe);
    }

    auto *TimeThread = new TTimeThread(Owned, MaxCount);
    // A share of its own keeps the event alive while SetEvent runs below, even if the thread frees
    // itself in the meantime.
    const std::shared_ptr<TEvent> Release = TimeThread->Release;

    // Passes on a probe whose state is among States, then sets it to xOff, so that later rounds
    // pass it by. A probe still working is reported as not reached, with the time since its
    // creation.
    const auto Report = [&](int N, TPingThreadStates States) {
        TPingThread *Probe = Probes[std::size_t(N)];
        if (!Probe)
            return;
        const TPingThreadState State = Probe->Ok.load();
        if (!States.Contains(State))
            return;
        Result = Result || State == xOK;
        const std::int32_t Time =
            State == xWorking ? std::int32_t(GetTickCount64() - Probe->StartTick) : Probe->PingTime.load();
        if (OnEndOfPing)
            OnEndOfPing(Servers[N], N, State == xOK, Time);
        Probe->Ok.store(xOff);
    };

    // The first second gives every server its chance to answer, so the best of them can be
    // chosen; once every probe has its result there is nothing to wait for (refused connections
    // are results too).
    const std::uint64_t FirstSecondFrom = GetTickCount64();
    if (Ends->All.WaitFor(1000) == wrSignaled) {
        Elapsed(int(std::min<std::uint64_t>(1000, GetTickCount64() - FirstSecondFrom)));
    } else {
        Elapsed(1000);
        // Some probe is still out. If none has ended yet, up to one more second is given to the
        // first; otherwise Any is already set and this returns at once.
        if (Ends->Any.WaitFor(1000) == wrTimeout)
            Elapsed(1000);
    }

    bool Running = true;
    // Ends when the time is used up, no probe is working, or a server was reached and the shorter
    // limit has run out. With 2000 ms of that limit left, a reached server and another still
    // working, the sleeps are 500, 550, 600 and 650 ms, and the fourth ends the loop.
    while (Timeout > 0 && Running && (!Result || SucessFullTerminationTimeout > 0)) {
        if (OnPingProgress)
            OnPingProgress(MaxCount, AktCount);
        Running = false;
        for (int N = 0; N < Servers.size(); ++N) {
            if (Probes[std::size_t(N)] && Probes[std::size_t(N)]->Ok.load() == xWorking)
                Running = true;
            Report(N, {xOK, xKO});
        }
        if (Running) {
            const int Ms = Multiplier * 50;
            Sleep(std::uint32_t(Ms));
            Multiplier = std::max(2, Multiplier + 1);
            Elapsed(Ms);
        }
    }
    if (OnPingProgress)
        OnPingProgress(MaxCount, AktCount);
    // Here the probes still working are reported too, as not reached.
    for (int N = 0; N < Servers.size(); ++N)
        Report(N, {xWorking, xOK, xKO});

    // The thread cannot end before Release is set, so its pointer may be used here but not after.
    TimeThread->SetPriority(tpHigher);
    // From here on the time-out thread may free itself and the probes at any moment.
    Release->SetEvent();
    return Result;
}

bool PingByConnect(const QStringList &Servers, const QStringList &ProxyServer, const QStringList &ProxyPort,
                   const QString &Port, const TOnEndOfPing &OnEndOfPing, const TOnPingProgress &OnPingProgress,
                   int Timeout, int SucessFullTerminationTimeout)
{
    return MultiPing(Servers, ProxyServer, ProxyPort, Port, OnEndOfPing, OnPingProgress, Timeout,
                     SucessFullTerminationTimeout, false);
}

void NetworkFinalization()
{
    if (!NetworkWaitOnTerminate)
        return;
    // Each round takes 100 ms off the limit, so the initial 120000 allows at most 1200 rounds
    // before the program ends regardless.
    while (ThreadCount.load() > 0 && ThCntWaitTimeout > 0) {
        Sleep(100);
        ThCntWaitTimeout -= 100;
    }
}

namespace {
// The destructor runs with those of the other static objects, after main has returned. The
// variables it reads need no destruction themselves and are still usable then.
struct TUnitLifetime
{
    ~TUnitLifetime() { NetworkFinalization(); }
} UnitLifetime;
} // namespace

// Blocks for up to TimeoutMs; an empty result means the connect succeeded. "host", ":443" and
// "host:70000" all give the "no port" text, the last because toUShort refuses numbers above 65535.
QString ConnectFailureCause(const QString &Address, int TimeoutMs)
{
    const qsizetype Colon = Address.lastIndexOf(u':');
    bool Ok = false;
    const quint16 Port = Colon > 0 ? Address.mid(Colon + 1).toUShort(&Ok) : 0;
    if (!Ok || Port == 0)
        return QStringLiteral("no port in \"%1\"").arg(Address);
    QTcpSocket Probe;
    Probe.connectToHost(Address.left(Colon), Port);
    if (Probe.waitForConnected(TimeoutMs)) {
        Probe.abort();
        return QString();
    }
    // A time-out gets its own wording with the limit in seconds: 2500 gives "no answer within 2.5
    // s".
    return Probe.error() == QAbstractSocket::SocketTimeoutError
               ? QStringLiteral("no answer within %1 s").arg(TimeoutMs / 1000.0)
               : Probe.errorString();
}
