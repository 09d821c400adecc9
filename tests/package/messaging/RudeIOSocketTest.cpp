// The socket layer on real loopback connections: frames of every size, partial transfers,
// limits, time-outs, the write lock, graceful close and the error numbers.
#include "MessagingTestUtils.h"
#include "fixtures/Waiting.h"
#include "package/messaging/RudeIOSocket.h"
#include "platform/Streams.h"

#include <QFile>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <cstring>
#include <vector>

namespace {

QByteArray Pattern(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char((i * 131 + i / 251) & 0xFF);
    return b;
}

int ErrorCodeOf(const std::function<void()> &f, QString *method = nullptr)
{
    try {
        f();
    } catch (const ERudeIOSocketError &e) {
        if (method)
            *method = e.Method();
        return e.ErrorCode();
    }
    return 0;
}

void RawSend(int fd, const QByteArray &b)
{
    ASSERT_EQ(::send(fd, b.constData(), std::size_t(b.size()), MSG_NOSIGNAL), b.size());
}

QByteArray LengthPrefix(std::uint32_t n)
{
    QByteArray b(4, '\0');
    WriteLE<std::uint32_t>(b.data(), n);
    return b;
}

// True while Thread (a kernel thread id of this process) is blocked in a send call on Socket:
// the sender of this layer holds the socket's write lock for as long as it is in there.
bool BlockedInSend(pid_t Thread, int Socket)
{
    QFile f(QStringLiteral("/proc/self/task/%1/syscall").arg(Thread));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // "<number> <first argument> ..." while in a system call, "running" otherwise.
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    bool ok = false;
    return fields.size() > 1 && fields[0].toLong() == SYS_sendto && fields[1].toLong(&ok, 16) == Socket && ok;
}

} // namespace

TEST(RudeIOSocket, FramesOfEverySizeCrossIntact)
{
    TLoopbackPair pair;
    pair.Client->SetNagleMode(false);
    pair.Server->SetPacketLimit(RudeMaxPacketSize); // as after sign-on
    const qsizetype sizes[] = {0, 1, 16384, 16385, 50 * 1024 * 1024};
    for (qsizetype n : sizes) {
        SCOPED_TRACE(n);
        const QByteArray payload = Pattern(n);
        // The reader reads while the writer is still writing: both see partial transfers
        // for the big frame.
        QByteArray got;
        std::thread reader([&] {
            try {
                got = pair.Server->ReadString();
            } catch (const Exception &e) {
                ADD_FAILURE() << e.what();
            }
        });
        pair.Client->WriteString(payload);
        reader.join();
        EXPECT_EQ(got.size(), n);
        EXPECT_TRUE(got == payload);
        // and back
        std::thread echo([&] { pair.Server->WriteString(got); });
        const QByteArray back = pair.Client->ReadString();
        echo.join();
        EXPECT_TRUE(back == payload);
        // and back once more, as a frame of pieces
        const std::vector<std::string_view> pieces = {std::string_view(payload.constData(), size_t(n / 3)),
                                                      std::string_view(),
                                                      std::string_view(payload.constData() + n / 3, size_t(n - n / 3))};
        QByteArray again;
        {
            std::jthread framer([&] { pair.Server->WriteFrame(pieces); });
            again = pair.Client->ReadString();
        }
        EXPECT_TRUE(again == payload);
        // with its last piece finished by the writer's hook, called once before it is read
        QByteArray last(n - n / 3, '-');
        const std::vector<std::string_view> late = {std::string_view(payload.constData(), size_t(n / 3)),
                                                    std::string_view(last.constData(), size_t(last.size()))};
        int calls = 0;
        {
            std::jthread framer([&] {
                pair.Server->WriteFrame(late, [&] {
                    ++calls;
                    std::memcpy(last.data(), payload.constData() + n / 3, size_t(last.size()));
                });
            });
            again = pair.Client->ReadString();
        }
        EXPECT_TRUE(again == payload);
        EXPECT_EQ(calls, 1);
    }
}

TEST(RudeIOSocket, FrameArrivingByteByByte)
{
    TLoopbackPair pair;
    const QByteArray frame = LengthPrefix(5) + "hello";
    std::thread writer([&] {
        for (char c : frame) {
            RawSend(pair.Server->SocketHandle(), QByteArray(1, c));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_EQ(pair.Client->ReadString(), "hello");
    writer.join();
}

TEST(RudeIOSocket, FramesArrivingTogether)
{
    TLoopbackPair pair;
    pair.Server->SetPacketLimit(RudeMaxPacketSize);
    const QByteArray big = Pattern(40000);
    RawSend(pair.Client->SocketHandle(), LengthPrefix(3) + "one" + LengthPrefix(0) + LengthPrefix(40000) + big);
    EXPECT_EQ(pair.Server->ReadString(), "one");
    // What has been received but not read yet counts as waiting, even when the system holds
    // nothing more.
    EXPECT_TRUE(pair.Server->WaitEvent(0));
    EXPECT_TRUE(pair.Server->CheckData());
    EXPECT_EQ(pair.Server->ReadString(), "");
    EXPECT_TRUE(pair.Server->ReadString() == big);
    EXPECT_FALSE(pair.Server->WaitEvent(0));
    EXPECT_FALSE(pair.Server->CheckData());
}

TEST(RudeIOSocket, EmptyFrameIsFourZeroBytes)
{
    TLoopbackPair pair;
    pair.Client->WriteString(QByteArray());
    char b[8];
    ASSERT_EQ(pair.Server->Recv(b, 4), 4);
    EXPECT_EQ(QByteArray(b, 4), QByteArray(4, '\0'));
}

TEST(RudeIOSocket, SendGoesInChunks)
{
    TLoopbackPair pair;
    struct Case
    {
        qsizetype size;
        std::int32_t lastChunk;
    };
    for (const Case c : {Case{16385, 1}, Case{16384, 16384}, Case{40000, 40000 - 2 * 16384}}) {
        SCOPED_TRACE(c.size);
        const QByteArray b = Pattern(c.size);
        EXPECT_EQ(pair.Client->Send(b.constData(), b.size()), c.size);
        EXPECT_EQ(pair.Client->LastSendSize(), c.lastChunk);
        QByteArray in(c.size, '\0');
        EXPECT_EQ(pair.Server->Recv(in.data(), in.size()), c.size);
        EXPECT_TRUE(in == b);
    }
}

// Frame lengths over the limit break the connection before anything is allocated.
TEST(RudeIOSocket, FrameLimits)
{
    struct Case
    {
        const char *name;
        bool serverSide; // the reading end
        std::uint32_t limit;
        std::uint32_t length;
        bool refused;
    };
    const Case cases[] = {
        {"client at the limit", false, 0, 110100480, false},
        {"client above the limit", false, 0, 110100481, true},
        {"client 2 GiB", false, 0, 0x80000000u, true},
        {"server accepted", true, 2048, 2048, false},
        {"server before sign-on", true, 2048, 2049, true},
        {"server after sign-on", true, 110100480, 4096, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLoopbackPair pair;
        TRudeSocket &reader = c.serverSide ? *pair.Server : static_cast<TRudeSocket &>(*pair.Client);
        TRudeSocket &writer = c.serverSide ? static_cast<TRudeSocket &>(*pair.Client) : *pair.Server;
        if (c.serverSide)
            reader.SetPacketLimit(c.limit);
        if (!c.refused) {
            const QByteArray payload = Pattern(c.length);
            std::thread w([&] { writer.WriteString(payload); });
            EXPECT_TRUE(reader.ReadString() == payload);
            w.join();
            continue;
        }
        RawSend(writer.SocketHandle(), LengthPrefix(c.length) + "abc");
        QString method;
        EXPECT_EQ(ErrorCodeOf([&] { reader.ReadString(); }, &method), WSAEMSGSIZE);
        EXPECT_TRUE(method.contains(QString::number(c.length))) << method.toStdString();
        EXPECT_TRUE(reader.ForceDisconnect);
        EXPECT_TRUE(reader.ErrorSign());
        // The connection is finished: readable, nothing to read.
        EXPECT_TRUE(reader.WaitEvent(1000));
        EXPECT_FALSE(reader.CheckData());
    }
}

TEST(RudeIOSocket, PeerClosingWithinAFrame)
{
    struct Case
    {
        const char *name;
        QByteArray sent;
    };
    const Case cases[] = {
        {"within the length", QByteArray("\x10\x00", 2)},
        {"within the payload", LengthPrefix(10) + "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLoopbackPair pair;
        RawSend(pair.Server->SocketHandle(), c.sent);
        pair.Server->SocketDone(true);
        EXPECT_EQ(ErrorCodeOf([&] { pair.Client->ReadString(); }), WSAECONNRESET);
    }
    // A peer that closes between frames: readable, but no data.
    TLoopbackPair pair;
    pair.Server->SocketDone(false);
    EXPECT_TRUE(pair.Client->WaitEvent(2000));
    EXPECT_FALSE(pair.Client->CheckData());
    char b;
    EXPECT_EQ(pair.Client->Recv(&b, 1), 0); // a short count, no exception
}

TEST(RudeIOSocket, WaitEventWaitsAtMostItsTime)
{
    TLoopbackPair pair;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(pair.Client->WaitEvent(1500));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 1400);
    EXPECT_LT(ms, 3000);
    EXPECT_FALSE(pair.Client->CheckData());
    pair.Server->WriteString("x");
    EXPECT_TRUE(pair.Client->WaitEvent(5000));
    EXPECT_TRUE(pair.Client->CheckData());
}

TEST(RudeIOSocket, ReceiveTimeoutIsAnError)
{
    TLoopbackPair pair;
    pair.Client->SetTimeout(200);
    EXPECT_EQ(pair.Client->GetTimeout(), 200u);
    QString method;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorCodeOf([&] { pair.Client->ReadString(); }, &method), WSAETIMEDOUT);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 150);
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(method, "Recv=-1");
    EXPECT_TRUE(pair.Client->ErrorSign());

    // Kept while no socket is open and applied to the next one.
    TRudeClientSocket s;
    s.SetTimeout(300);
    EXPECT_EQ(s.GetTimeout(), 300u);
    s.SocketInit();
    EXPECT_EQ(s.GetTimeout(), 300u);
}

TEST(RudeIOSocket, SecondSenderGivesUpOnTheWriteLockAfter30Seconds)
{
    TLoopbackPair pair;
    pair.Server->SetPacketLimit(RudeMaxPacketSize);
    // Fixed socket buffers: left to themselves the kernel's grow while nobody reads, up to tens
    // of megabytes, and the frame below could slowly drain into them instead of blocking.
    const int buffer = 64 * 1024;
    ASSERT_EQ(::setsockopt(pair.Client->SocketHandle(), SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer), 0);
    ASSERT_EQ(::setsockopt(pair.Server->SocketHandle(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer), 0);
    TManualClock clock;
    TClockGuard clockGuard(clock);
    // The first sender blocks inside a chunk send, holding the lock: nobody reads, and the
    // frame is far larger than the fixed socket buffers (a frame of a few megabytes does; a
    // larger one only makes the test slow on a loaded machine).
    const QByteArray big = Pattern(4 * 1024 * 1024);
    std::atomic<pid_t> firstThread{0};
    std::atomic<bool> firstFailed{false}, firstEnded{false}, secondEnded{false};
    std::jthread first([&] {
        firstThread = pid_t(::syscall(SYS_gettid));
        try {
            pair.Client->WriteString(big);
        } catch (const ERudeIOSocketError &) {
            firstFailed = true;
        }
        firstEnded = true;
    });
    QString text;
    std::atomic<int> code{0};
    std::jthread second;
    // However the test ends, nothing stays blocked: the shut socket ends a send, and the clock
    // lets a waiting sender give up, also one that began to wait after it was first moved.
    const zptest::TScopeExit release([&] {
        ::shutdown(pair.Client->SocketHandle(), SHUT_RDWR);
        zptest::ReleaseUntil([&] { return firstEnded && (!second.joinable() || secondEnded); },
                             [&] { clock.Advance(3600000); });
    });
    const auto stuckInSend = [&] {
        if (!BlockedInSend(firstThread, pair.Client->SocketHandle()))
            return false;
        // and staying there: nothing moves while the reader does not read
        int q1 = 0, q2 = 0;
        ::ioctl(pair.Client->SocketHandle(), SIOCOUTQ, &q1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::ioctl(pair.Client->SocketHandle(), SIOCOUTQ, &q2);
        return q1 > 0 && q1 == q2 && BlockedInSend(firstThread, pair.Client->SocketHandle());
    };
    ASSERT_TRUE(zptest::WaitUntil(stuckInSend)) << "the first sender never blocked in send";

    second = std::jthread([&] {
        try {
            pair.Client->WriteString("late");
        } catch (const ERudeIOSocketError &e) {
            text = e.Message;
            code = e.ErrorCode();
        }
        secondEnded = true;
    });
    // The second sender found the lock taken and waits on the clock, trying again and again;
    // moved to 100 ms before its limit, it goes on waiting.
    ASSERT_TRUE(zptest::WaitUntil([&] { return clock.Waiters() > 0; }));
    clock.Advance(29900);
    EXPECT_FALSE(zptest::WaitUntil([&] { return code != 0; }, 200)) << "gave up before its limit";
    EXPECT_EQ(clock.Waiters(), 1);
    clock.Advance(100);
    second.join();
    EXPECT_EQ(code, RudeWriteLockError);
    EXPECT_EQ(text, "Socket Error: 90000 on Socket write-lock");

    // The first frame is still whole on the stream.
    EXPECT_TRUE(pair.Server->ReadString() == big);
    first.join();
    EXPECT_FALSE(firstFailed);
}

// The write lock covers a whole frame: frames of senders on several threads reach the reader
// whole, never cut into one another's chunks.
TEST(RudeIOSocket, FramesOfConcurrentSendersNeverInterleave)
{
    TLoopbackPair pair;
    pair.Server->SetPacketLimit(RudeMaxPacketSize);
    // A cut frame could announce more than ever comes: the reader gives up then.
    pair.Server->SetTimeout(zptest::WaitCeilingMs);
    constexpr int Senders = 4, Frames = 8;
    const auto frameOf = [](int sender, int i) { return QByteArray(100000 + 1000 * i, char('a' + sender)); };
    std::atomic<int> failed{0};
    std::vector<std::jthread> senders;
    // However the test ends, a sender blocked on the full socket is let go.
    const zptest::TScopeExit release([&] { ::shutdown(pair.Client->SocketHandle(), SHUT_RDWR); });
    for (int t = 0; t < Senders; ++t)
        senders.emplace_back([&, t] {
            try {
                for (int i = 0; i < Frames; ++i)
                    pair.Client->WriteString(frameOf(t, i));
            } catch (const ERudeIOSocketError &) {
                ++failed;
            }
        });
    std::vector<int> next(Senders, 0);
    for (int n = 0; n < Senders * Frames; ++n) {
        const QByteArray got = pair.Server->ReadString();
        ASSERT_FALSE(got.isEmpty());
        const int t = got[0] - 'a';
        ASSERT_TRUE(t >= 0 && t < Senders) << n;
        ASSERT_TRUE(got == frameOf(t, next[t])) << "frame " << n << " of sender " << t << " is cut";
        ++next[t];
    }
    for (auto &s : senders)
        s.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(next, std::vector<int>(Senders, Frames));
}

TEST(RudeIOSocket, GracefulCloseDeliversTheLastFrame)
{
    TLoopbackPair pair;
    // The client sent data the server never reads; a plain close would reset the connection
    // and could lose the server's last frame.
    const QByteArray unread = Pattern(200000);
    std::jthread w([&] {
        // Still sending while the server closes: what comes after the close may meet a reset.
        try {
            pair.Client->Send(unread.constData(), unread.size());
        } catch (const ERudeIOSocketError &) {
        }
    });
    std::jthread closer;
    // However the test ends, a send blocked on the full socket is let go.
    const zptest::TScopeExit release([&] {
        if (pair.Client->SocketHandle() != INVALID_SOCKET)
            ::shutdown(pair.Client->SocketHandle(), SHUT_RDWR);
    });
    ASSERT_TRUE(zptest::WaitUntil([&] {
        int pending = 0;
        return ::ioctl(pair.Server->SocketHandle(), FIONREAD, &pending) == 0 && pending > 0;
    }));
    pair.Server->WriteString("bye");
    closer = std::jthread([&] { pair.Server->SocketDone(false); });
    EXPECT_EQ(pair.Client->ReadString(), "bye");
    // The client closes once its sender is done: a send on a closed handle would fail for that
    // alone.
    w.join();
    pair.Client->SocketDone(false);
    closer.join();
    EXPECT_EQ(pair.Server->SocketHandle(), INVALID_SOCKET);
}

TEST(RudeIOSocket, OptionsAndInvalidSocketSteps)
{
    TLoopbackPair pair;
    pair.Client->SetKeepAliveMode(true);
    EXPECT_TRUE(pair.Client->GetKeepAliveMode());
    pair.Client->SetKeepAliveMode(false);
    EXPECT_FALSE(pair.Client->GetKeepAliveMode());
    EXPECT_NO_THROW(pair.Client->SetNagleMode(false));

    TRudeClientSocket closed;
    struct Case
    {
        const char *step;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"SetNagleMode", [&] { closed.SetNagleMode(true); }},
        {"SetKeepAliveMode - socket is invalid", [&] { closed.SetKeepAliveMode(true); }},
        {"GetKeepAliveMode - socket is invalid", [&] { closed.GetKeepAliveMode(); }},
        {"Connect", [&] { closed.Connect(); }},
        {"Select", [&] { closed.WaitEvent(10); }},
        {"ioctlsocket for peek", [&] { closed.CheckData(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        QString method;
        EXPECT_EQ(ErrorCodeOf(c.call, &method), WSAENOTSOCK);
        EXPECT_EQ(method, c.step);
    }
}

TEST(RudeIOSocket, ConnectAndBindErrorsCarryWinsockNumbers)
{
    // A port nobody listens on: bind one, close it, connect to it.
    std::uint16_t port;
    {
        TRudeServerSocket s;
        s.SetAddr("127.0.0.1");
        s.Bind();
        port = s.GetPort();
    }
    TRudeClientSocket c;
    c.SocketInit();
    c.SetRemoteAddr("127.0.0.1");
    c.SetRemotePort(port);
    QString method;
    EXPECT_EQ(ErrorCodeOf([&] { c.Connect(); }, &method), WSAECONNREFUSED);
    EXPECT_EQ(method, "Connect");

    TLoopbackPair pair;
    TRudeServerSocket dup;
    dup.SetAddr("127.0.0.1");
    dup.SetPort(pair.Listener->GetPort());
    EXPECT_EQ(ErrorCodeOf([&] { dup.Bind(); }, &method), WSAEADDRINUSE);
    EXPECT_EQ(method, "Bind");
    EXPECT_FALSE(pair.Listener->WaitConnection(50));
}

TEST(RudeIOSocket, NamesAndAddresses)
{
    TRudeClientSocket c;
    c.SetRemoteAddr("localhost");
    c.SetRemotePort(9050);
    EXPECT_EQ(c.GetRemoteAddr(), "127.0.0.1");
    EXPECT_EQ(c.GetRemoteHost(), "localhost");
    QString method;
    EXPECT_EQ(ErrorCodeOf([&] { c.SetRemoteAddr("no-such-host.invalid"); }, &method), WSAHOST_NOT_FOUND);
    EXPECT_EQ(method, "GetHostByName");

    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(9050);
    inet_pton(AF_INET, "10.0.0.1", &a.sin_addr);
    TRudeSocket adopted(INVALID_SOCKET, a, true);
    EXPECT_EQ(adopted.ToString(), "10.0.0.1:9050,SSL=0,UNICODE=0");
    adopted.SetUnicodeClient(true);
    EXPECT_EQ(adopted.ToString(), "10.0.0.1:9050,SSL=0,UNICODE=-1");
    EXPECT_EQ(adopted.PacketLimit(), RudeInitialPacketLimit);

    TLoopbackPair pair;
    EXPECT_EQ(pair.Server->GetRemoteAddr(), "127.0.0.1");
    EXPECT_EQ(pair.Listener->GetAddr(), "127.0.0.1");
    EXPECT_EQ(pair.Server->GetRemotePort(), ntohs(pair.Listener->AcceptedAddress().sin_port));
}

TEST(RudeIOSocket, ErrnoMapsToWinsockNumbers)
{
    struct Case
    {
        int err;
        int wsa;
    };
    for (const Case c : {Case{ECONNRESET, 10054}, Case{ECONNREFUSED, 10061}, Case{ETIMEDOUT, 10060},
                         Case{EWOULDBLOCK, 10035}, Case{EADDRINUSE, 10048}, Case{EPIPE, 10054},
                         Case{ENOTSOCK, 10038}, Case{EHOSTUNREACH, 10065}}) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(ErrnoToWSAError(c.err), c.wsa);
    }
    errno = EWOULDBLOCK;
    EXPECT_NO_THROW(CheckSocketError(-1, "x")); // "would block" is ignored
    errno = ECONNRESET;
    EXPECT_THROW(CheckSocketError(-1, "x"), ERudeIOSocketError);
    EXPECT_NO_THROW(CheckSocketError(0, "x"));
}

TEST(RudeIOAdvEvent, SetResetAndPulse)
{
    struct Case
    {
        const char *name;
        bool manual;
        int released; // of two waiters, by one pulse
    };
    for (const Case c : {Case{"manual", true, 2}, Case{"auto", false, 1}}) {
        SCOPED_TRACE(c.name);
        TAdvEvent e(c.manual, false);
        std::atomic<int> released{0};
        std::jthread w1([&] { released += e.WaitFor(INFINITE) ? 1 : 0; });
        std::jthread w2([&] { released += e.WaitFor(INFINITE) ? 1 : 0; });
        // Whoever the pulse leaves waiting is let go at the end.
        const zptest::TScopeExit release([&] { e.AdvSetEvent(); });
        ASSERT_TRUE(zptest::WaitUntil([&] { return e.Waiters() == 2; }));
        e.AdvPulseEvent();
        ASSERT_TRUE(zptest::WaitUntil([&] { return released == c.released && e.Waiters() == 2 - c.released; }));
        EXPECT_FALSE(e.WaitFor(10)); // left reset
        EXPECT_EQ(released, c.released);
        EXPECT_EQ(e.Waiters(), 2 - c.released) << "the pulse released only its share";
    }
    TAdvEvent a(false, true);
    EXPECT_TRUE(a.WaitFor(0));
    EXPECT_FALSE(a.WaitFor(0)); // auto-reset
    a.AdvSetEvent();
    a.AdvResetEvent();
    EXPECT_FALSE(a.WaitFor(0));
    TAdvEvent m(true, false);
    m.AdvPulseEvent(); // nobody waits: nothing is kept
    EXPECT_FALSE(m.WaitFor(0));
    m.AdvSetEvent();
    EXPECT_TRUE(m.WaitFor(0));
    EXPECT_TRUE(m.WaitFor(0));
}

namespace {
class TLoopThread : public TBaseThread
{
public:
    std::atomic<bool> Ran{false};

protected:
    void Execute() override
    {
        Ran = true;
        while (!Terminated())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};
} // namespace

TEST(RudeIOBaseThread, DestructorStopsARunningThread)
{
    auto t = std::make_unique<TLoopThread>();
    EXPECT_TRUE(t->Suspended());
    t->Start();
    while (!t->Ran)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    t.reset(); // returns only once Execute has ended
    auto never = std::make_unique<TLoopThread>();
    never.reset(); // never started: nothing to wait for
}
