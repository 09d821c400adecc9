#pragma once
// Peers of the TLS and proxy tests: a free loopback port, a child process that is stopped with
// the object, and an echo server (plain or TLS) on 127.0.0.1.
#include "fixtures/Waiting.h"
#include "package/messaging/RudeIOSSLSocket.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

inline std::uint16_t FreeLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// True once something accepts connections on 127.0.0.1:Port; false when Server (the process that
// should listen there) has ended first, or after TimeoutMs.
inline bool WaitListening(std::uint16_t Port, QProcess *Server = nullptr, int TimeoutMs = zptest::WaitCeilingMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(Port);
        const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(s);
        if (ok)
            return true;
        // Also reaps a server that has ended.
        if (Server && (Server->waitForFinished(50) || Server->state() == QProcess::NotRunning))
            return false;
        if (!Server)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A child process stopped and reaped when the object goes: asked first (a server then ends its
// own children), killed when it does not end.
class TChildProcess
{
public:
    ~TChildProcess()
    {
        if (P.state() != QProcess::NotRunning) {
            P.terminate();
            if (!P.waitForFinished(3000)) {
                P.kill();
                P.waitForFinished(5000);
            }
        }
    }
    bool Start(const QString &Program, const QStringList &Args)
    {
        P.setProcessChannelMode(QProcess::MergedChannels);
        P.start(Program, Args);
        return P.waitForStarted(zptest::WaitCeilingMs);
    }
    // Starts a server on a free port of 127.0.0.1 (then in Port): Args gives its command line
    // for a port, Listening tells when it is ready. Another program may take the port between
    // its choice and the server's bind; the server then ends at once, and another port is tried.
    bool StartOnFreePort(const QString &Program, const std::function<QStringList(std::uint16_t)> &Args,
                         const std::function<bool(TChildProcess &)> &Listening)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Port = FreeLoopbackPort();
            Output.clear();
            if (!Start(Program, Args(Port)))
                return false;
            if (Listening(*this))
                return true;
            if (P.state() != QProcess::NotRunning)
                return false; // running yet not ready: not a question of the port
            Output += P.readAll();
        }
        return false;
    }
    // Reads output until Marker appears; false when the process ends first.
    bool WaitFor(const QByteArray &Marker, int TimeoutMs = zptest::WaitCeilingMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
        while (!Output.contains(Marker)) {
            if (std::chrono::steady_clock::now() >= end || P.state() == QProcess::NotRunning)
                return false;
            P.waitForReadyRead(100);
            Output += P.readAll();
        }
        return true;
    }
    QProcess P;
    QByteArray Output;
    std::uint16_t Port = 0;
};

inline QString FindProgram(const QString &Name)
{
    return QStandardPaths::findExecutable(Name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                 QStringLiteral("/sbin"), QStringLiteral("/bin")});
}

// Echoes every frame back on each accepted connection; with a key and certificate it speaks TLS.
// CloseAll ends the connections from the server side.
class TEchoServer
{
public:
    explicit TEchoServer(const QByteArray &KeyFile = {}, const QByteArray &CertFile = {})
        : FKey(KeyFile), FCert(CertFile)
    {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&a), &len);
        Port = ntohs(a.sin_port);
        ::listen(FListen, 8);
        FAcceptor = std::thread([this] { AcceptLoop(); });
    }
    ~TEchoServer()
    {
        FStop = true;
        FAcceptor.join();
        ::close(FListen);
        CloseAll();
    }
    void CloseAll()
    {
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> g(FLock);
            for (int fd : FConns)
                ::shutdown(fd, SHUT_RDWR);
            workers.swap(FWorkers);
        }
        for (auto &t : workers)
            t.join();
    }
    std::uint16_t Port = 0;
    std::atomic<int> Accepted{0};
    // A peer that ended its connection (read returned end of stream).
    std::atomic<int> PeerEnded{0};

private:
    void AcceptLoop()
    {
        while (!FStop) {
            pollfd p{FListen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            const int fd = ::accept4(FListen, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++Accepted;
            std::lock_guard<std::mutex> g(FLock);
            FConns.push_back(fd);
            FWorkers.emplace_back([this, fd, peer] { Serve(fd, peer); });
        }
    }
    void Serve(int Fd, sockaddr_in Peer)
    {
        auto s = std::make_unique<TRudeSSLSocket>(Fd, Peer, true);
        try {
            if (!FKey.isEmpty()) {
                s->SetSSLPrivateKeyFile(FKey);
                s->SetSSLCertificateFile(FCert);
                s->SSLDoAccept(Fd);
                if (s->SocketHandle() == INVALID_SOCKET)
                    return;
            }
            s->SetPacketLimit(1 << 20);
            for (;;) {
                if (!s->WaitEvent(100))
                    continue;
                if (!s->CheckData()) {
                    ++PeerEnded;
                    break;
                }
                s->WriteString(s->ReadString());
            }
        } catch (const ERudeIOSocketError &) {
            ++PeerEnded;
        }
    }

    QByteArray FKey, FCert;
    int FListen = -1;
    std::atomic<bool> FStop{false};
    std::thread FAcceptor;
    std::mutex FLock;
    std::vector<int> FConns;
    std::vector<std::thread> FWorkers;
};
