#pragma once
// A TCP relay on 127.0.0.1 in front of a server: each connection to it is joined to a new one to
// the server. Cut() drops the connections open now (the client sees its connection lost while
// the server lives on); later connections are relayed again. CutOnClientData drops them at the
// client's next sending instead, which the server then never gets: the loss in the middle of a
// request. Stops with the object.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class TTcpRelay
{
public:
    explicit TTcpRelay(std::uint16_t TargetPort) : FTarget(TargetPort)
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr *>(&A), sizeof A);
        ::listen(FListen, 8);
        socklen_t L = sizeof A;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&A), &L);
        FPort = ntohs(A.sin_port);
        FThread = std::jthread([this](std::stop_token Stop) { Run(Stop); });
    }
    ~TTcpRelay()
    {
        FThread.request_stop();
        FThread.join();
        std::lock_guard<std::mutex> G(FLock);
        for (auto &[a, b] : FPairs) {
            ::close(a);
            ::close(b);
        }
        ::close(FListen);
    }
    TTcpRelay(const TTcpRelay &) = delete;
    TTcpRelay &operator=(const TTcpRelay &) = delete;

    std::uint16_t Port() const { return FPort; }
    // A pause after each relayed chunk of 16 KB (0: none), so that a large transfer takes a while.
    std::atomic<int> PaceMs{0};
    // Set: the next data a client sends is not relayed and its connection is cut; then clears.
    std::atomic<bool> CutOnClientData{false};
    void Cut()
    {
        std::lock_guard<std::mutex> G(FLock);
        for (auto &[a, b] : FPairs) {
            ::shutdown(a, SHUT_RDWR);
            ::shutdown(b, SHUT_RDWR);
        }
    }

private:
    void Run(std::stop_token Stop)
    {
        char Buffer[16384];
        while (!Stop.stop_requested()) {
            std::vector<pollfd> Fds{{FListen, POLLIN, 0}};
            {
                std::lock_guard<std::mutex> G(FLock);
                for (auto &[a, b] : FPairs) {
                    Fds.push_back({a, POLLIN, 0});
                    Fds.push_back({b, POLLIN, 0});
                }
            }
            if (::poll(Fds.data(), Fds.size(), 20) <= 0)
                continue;
            if (Fds[0].revents & POLLIN) {
                const int Client = ::accept(FListen, nullptr, nullptr);
                const int Server = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in A{};
                A.sin_family = AF_INET;
                A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                A.sin_port = htons(FTarget);
                if (Client >= 0 && ::connect(Server, reinterpret_cast<sockaddr *>(&A), sizeof A) == 0) {
                    std::lock_guard<std::mutex> G(FLock);
                    FPairs.emplace_back(Client, Server);
                } else {
                    ::close(Client);
                    ::close(Server);
                }
            }
            std::lock_guard<std::mutex> G(FLock);
            for (std::size_t i = 1; i < Fds.size(); ++i) {
                if (!(Fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                auto It = FPairs.begin() + std::ptrdiff_t((i - 1) / 2);
                if (It >= FPairs.end())
                    continue;
                const int From = Fds[i].fd;
                const int To = From == It->first ? It->second : It->first;
                const ssize_t n = ::recv(From, Buffer, sizeof Buffer, 0);
                const bool CutHere = n > 0 && From == It->first && CutOnClientData.exchange(false);
                if (n <= 0 || CutHere || ::send(To, Buffer, std::size_t(n), MSG_NOSIGNAL) != n) {
                    ::shutdown(From, SHUT_RDWR);
                    ::shutdown(To, SHUT_RDWR);
                    FDead.push_back(std::size_t(It - FPairs.begin()));
                } else if (const int Pace = PaceMs.load(); Pace > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(Pace));
                }
            }
            // A pair with a shut end is dropped (from the back, so the indexes hold).
            std::sort(FDead.begin(), FDead.end());
            FDead.erase(std::unique(FDead.begin(), FDead.end()), FDead.end());
            for (auto It = FDead.rbegin(); It != FDead.rend(); ++It) {
                ::close(FPairs[*It].first);
                ::close(FPairs[*It].second);
                FPairs.erase(FPairs.begin() + std::ptrdiff_t(*It));
            }
            FDead.clear();
        }
    }

    std::uint16_t FTarget;
    std::uint16_t FPort = 0;
    int FListen = -1;
    std::mutex FLock;
    std::vector<std::pair<int, int>> FPairs;
    std::vector<std::size_t> FDead;
    std::jthread FThread;
};
