// Round trip of a 100-byte message over loopback through the whole message path (pack, seal,
// frame, read, open, parse, reply) against a raw TCP echo of the same bytes.
#include "package/messaging/RudeIOEnvelope.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOSocket.h"

#include <benchmark/benchmark.h>

#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A connected client and server socket in one process carry either sealed messages or plain bytes,
// with a second thread answering on the server side. Each timed iteration sends one request and
// waits for its answer, so a single exchange is under way at a time. The constructor must listen
// before it connects and connect before it accepts, and it turns Nagle's algorithm off at both
// ends so that small writes are not held back. Each benchmark has to make its server thread stop
// before joining it.
struct TPair
{
    TRudeServerSocket Listener;
    TRudeClientSocket Client;
    std::unique_ptr<TRudeSocket> Server;

    TPair()
    {
        Listener.SetAddr("127.0.0.1");
        Listener.Bind();
        Listener.Listen();
        Client.SocketInit();
        Client.SetRemoteAddr("127.0.0.1");
        Client.SetRemotePort(Listener.GetPort());
        Client.Connect();
        Client.SetNagleMode(false);
        Listener.WaitConnection(5000);
        Server = std::make_unique<TRudeSocket>(Listener.Accept(), Listener.AcceptedAddress(), true);
        Server->SetNagleMode(false);
        Server->SetPacketLimit(RudeMaxPacketSize);
    }
};

// 24 header + 16 table + 4 + 56 item bytes = 100 bytes.
QByteArray HundredByteMessage(std::int32_t Signature)
{
    return ClientMessageToString(ATCodedMessage, Signature, 0, {1005, QByteArray(56, 'm')}, TAMPInfo(), {}, {});
}

// TCP may move fewer bytes than asked: if 60 of 108 arrive, the loop goes on for the remaining 48.
// A closed connection or an error gives false. MSG_NOSIGNAL makes a send to a closed peer fail
// with an error instead of raising SIGPIPE.
bool RawExact(int fd, char *p, qint64 n, bool send)
{
    while (n > 0) {
        const ssize_t r = send ? ::send(fd, p, std::size_t(n), MSG_NOSIGNAL) : ::recv(fd, p, std::size_t(n), 0);
        if (r <= 0)
            return false;
        p += r;
        n -= r;
    }
    return true;
}

void BM_MessageRoundTrip(benchmark::State &state)
{
    TPair pair;
    std::thread server([&] {
        TRudeEnvelope env(true);
        TRudeMessageReader reader;
        // An exception leaving the thread function would end the whole process, so it ends just
        // this loop.
        try {
            for (;;) {
                QByteArray data = pair.Server->ReadString();
                if (data.isEmpty())
                    break;
                env.OpenEnvelope(data);
                reader.StringSetup(data);
                // The reply repeats the request's signature and both items, which the client
                // checks.
                QByteArray reply = ServerMessageToString(reader.Token(), reader.Signature,
                                                         {reader.ReadInteger(0), reader.ReadString(1)});
                env.SealEnvelope(reply);
                pair.Server->WriteString(reply);
            }
        } catch (const Exception &) {
        }
    });
    TRudeEnvelope env;
    TRudeMessageReader reader;
    std::int32_t sig = 0;
    for (auto _ : state) {
        // The signature grows with each message, so a reply belonging to an earlier request would
        // be noticed.
        QByteArray msg = HundredByteMessage(++sig);
        env.SealEnvelope(msg);
        pair.Client.WriteString(msg);
        QByteArray reply = pair.Client.ReadString();
        env.OpenEnvelope(reply);
        reader.StringSetup(reply);
        if (reader.Signature != sig || reader.ReadString(1).size() != 56)
            state.SkipWithError("wrong reply");
    }
    // The server loop takes an empty message as its signal to stop; without it, join would wait
    // forever.
    pair.Client.WriteString(QByteArray());
    server.join();
}

void BM_RawEcho(benchmark::State &state)
{
    TPair pair;
    // The same bytes a message frame carries: length, prefix, 100-byte message.
    const qint64 n = 4 + 4 + 100;
    std::thread server([&] {
        char buf[n];
        while (RawExact(pair.Server->SocketHandle(), buf, n, false))
            if (!RawExact(pair.Server->SocketHandle(), buf, n, true))
                break;
    });
    QByteArray out(n, 'x');
    QByteArray in(n, '\0');
    for (auto _ : state) {
        RawExact(pair.Client.SocketHandle(), out.data(), n, true);
        RawExact(pair.Client.SocketHandle(), in.data(), n, false);
    }
    ::shutdown(pair.Client.SocketHandle(), SHUT_RDWR);
    // After the shutdown the server's recv returns 0, RawExact gives false and the thread ends.
    server.join();
}

} // namespace

// Real time is used because part of the work runs in the server thread, outside this thread's CPU
// time.
BENCHMARK(BM_RawEcho)->UseRealTime();
BENCHMARK(BM_MessageRoundTrip)->UseRealTime();
BENCHMARK_MAIN();
