#pragma once
// A bare TCP client of the server end on 127.0.0.1: sends length-prefixed frames and reads what
// the server answers, to see exactly which bytes a peer gets.
#include "fixtures/Waiting.h"
#include "package/messaging/RudeIOMessage.h"

#include <QByteArray>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <vector>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace servertest {

using zptest::WaitUntil;

// The messages of the server's byte stream of frames (length, message).
inline std::vector<QByteArray> SplitFrames(const QByteArray &Data)
{
    std::vector<QByteArray> out;
    qsizetype at = 0;
    while (Data.size() - at >= 4) {
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i)
            n |= std::uint32_t(uchar(Data[at + i])) << (8 * i);
        if (Data.size() - at - 4 < qsizetype(n))
            break;
        out.push_back(Data.mid(at + 4, n));
        at += 4 + n;
    }
    return out;
}

class TRawClient
{
public:
    explicit TRawClient(std::uint16_t Port)
    {
        FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(Port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Connected = ::connect(FFd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ~TRawClient() { Close(); }
    // The client's end of the connection, as the server sees its peer.
    std::uint16_t LocalPort() const
    {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        return ::getsockname(FFd, reinterpret_cast<sockaddr *>(&a), &len) == 0 ? ntohs(a.sin_port) : 0;
    }
    void Close()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }
    // True when every byte went out.
    bool Send(const QByteArray &B) { return ::send(FFd, B.data(), size_t(B.size()), MSG_NOSIGNAL) == B.size(); }
    void SendFrame(const QByteArray &Payload)
    {
        QByteArray f(4, '\0');
        const std::uint32_t n = std::uint32_t(Payload.size());
        for (int i = 0; i < 4; ++i)
            f[i] = char((n >> (8 * i)) & 0xFF);
        Send(f + Payload);
    }
    // True when the server closed the connection within Ms (a ceiling where a close is
    // expected, a window where none is).
    bool ClosedByServer(int Ms = zptest::WaitCeilingMs)
    {
        pollfd p{FFd, POLLIN, 0};
        if (::poll(&p, 1, Ms) <= 0)
            return false;
        char c;
        return ::recv(FFd, &c, 1, MSG_PEEK) <= 0;
    }
    // Up to Size bytes, as many as arrive with no pause longer than Ms.
    QByteArray Read(int Size, int Ms = zptest::WaitCeilingMs)
    {
        QByteArray out;
        while (out.size() < Size) {
            pollfd p{FFd, POLLIN, 0};
            if (::poll(&p, 1, Ms) <= 0)
                break;
            char buf[256];
            const ssize_t n = ::recv(FFd, buf, std::min<size_t>(sizeof buf, size_t(Size - out.size())), 0);
            if (n <= 0)
                break;
            out.append(buf, n);
        }
        return out;
    }
    // Everything the server sends until it closes, or until Ms pass in silence. Closed tells
    // which of the two ended it.
    QByteArray ReadAll(int Ms, bool &Closed)
    {
        QByteArray out;
        Closed = false;
        while (ReadSome(Ms, out, Closed)) {
        }
        return out;
    }
    // The server's reply, however slow it is: waits up to the wait ceiling for Frames whole
    // frames (none: goes straight on), then takes whatever else arrives with no pause longer
    // than QuietMs, so that a frame too many or a close is still seen. Closed tells whether the
    // server closed the connection.
    QByteArray ReadReply(std::size_t Frames, bool &Closed, int QuietMs = 400)
    {
        QByteArray out;
        Closed = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(zptest::WaitCeilingMs);
        while (SplitFrames(out).size() < Frames) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(int(left.count()), out, Closed))
                return out;
        }
        return out + ReadAll(QuietMs, Closed);
    }
    bool Connected = false;

private:
    // Appends what arrives within Ms; false when nothing did, or when the server closed (Closed).
    bool ReadSome(int Ms, QByteArray &Out, bool &Closed)
    {
        pollfd p{FFd, POLLIN, 0};
        if (::poll(&p, 1, Ms) <= 0)
            return false;
        char buf[512];
        const ssize_t n = ::recv(FFd, buf, sizeof buf, 0);
        if (n <= 0) {
            Closed = true;
            return false;
        }
        Out.append(buf, n);
        return true;
    }

    int FFd = -1;
};

// A message as the server reads it: four zero bytes (no envelope options), then the message.
inline QByteArray ZeroPrefixed(const QByteArray &Msg)
{
    return QByteArray(4, '\0') + Msg;
}

} // namespace servertest
