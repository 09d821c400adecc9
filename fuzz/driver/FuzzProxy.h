#pragma once
// A proxy on loopback for the targets of proxy handshakes: it answers every connection with the
// current answer, ends its sending and drains the connection to its end.
#include "FuzzSupport.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace fuzzsupport {

// The proxy: answers every connection with the current answer, then drains it to its end.
class TProxy
{
public:
    TProxy()
    {
        FListen = fuzzsupport::ListenLoopback(Port);
        Check(FListen >= 0);
        std::thread([this] { Serve(); }).detach(); // lives as long as the process
    }
    void SetAnswer(const QByteArray &Answer)
    {
        std::lock_guard<std::mutex> g(FLock);
        FAnswer = Answer;
    }
    std::uint16_t Port = 0;
    // Connections answered and closed.
    std::atomic<unsigned> Served{0};

private:
    void Serve()
    {
        for (;;) {
            const int c = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            QByteArray answer;
            {
                std::lock_guard<std::mutex> g(FLock);
                answer = FAnswer;
            }
            (void)!::send(c, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            ::shutdown(c, SHUT_WR);
            char buf[512];
            pollfd p{c, POLLIN, 0};
            while (::poll(&p, 1, 2000) > 0 && ::recv(c, buf, sizeof buf, 0) > 0)
                ;
            const linger l{1, 0};
            ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            ::close(c);
            ++Served;
        }
    }
    int FListen = -1;
    std::mutex FLock;
    QByteArray FAnswer;
};

} // namespace fuzzsupport
