#pragma once
// A socket listening on 127.0.0.1 for the probes' tests and bench; the kernel completes
// connections into its backlog. Silent: the backlog is full, so further connects get no answer at
// all (their SYNs are dropped), as from a server that is down behind a firewall.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

class TLoopbackListener
{
public:
    explicit TLoopbackListener(bool Silent = false)
    {
        FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FFd, reinterpret_cast<sockaddr *>(&A), sizeof A);
        ::listen(FFd, Silent ? 0 : 64);
        socklen_t Len = sizeof A;
        ::getsockname(FFd, reinterpret_cast<sockaddr *>(&A), &Len);
        Port = ntohs(A.sin_port);
        // Connections that fill the backlog (never accepted).
        if (Silent)
            for (int &F : FFillers) {
                F = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                ::connect(F, reinterpret_cast<sockaddr *>(&A), sizeof A);
            }
    }
    ~TLoopbackListener()
    {
        for (int F : FFillers)
            if (F >= 0)
                ::close(F);
        ::close(FFd);
    }
    TLoopbackListener(const TLoopbackListener &) = delete;
    TLoopbackListener &operator=(const TLoopbackListener &) = delete;

    // A connection is waiting to be accepted.
    bool Connected() const
    {
        pollfd P{FFd, POLLIN, 0};
        return ::poll(&P, 1, 0) == 1;
    }
    // Takes and closes the connections waiting, so that the backlog never fills.
    void Drain()
    {
        for (;;) {
            const int C = ::accept4(FFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (C < 0)
                return;
            ::close(C);
        }
    }
    // A port of 127.0.0.1 that nothing listens on now: connects to it are refused.
    static std::uint16_t RefusedPort()
    {
        TLoopbackListener L;
        return L.Port;
    }

    std::uint16_t Port = 0;

private:
    int FFd = -1;
    int FFillers[3] = {-1, -1, -1};
};
