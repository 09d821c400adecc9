#pragma once
// A hand-written server for the client tests, for what the server end never does: stay silent,
// answer under a foreign signature, speak as an older server, take a Kerberos sign-on while the
// server end has none to offer. Accepts one client on a free port of 127.0.0.1, opens each
// frame's envelope, keeps the messages and lets the test answer them from its handler (which
// runs on the server's thread). Everything else runs against fixtures/RealServerFixture.h.
#include "fixtures/Waiting.h"
#include "package/messaging/RudeIOEnvelope.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOSocket.h"
#include "platform/Streams.h"

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <vector>

class TWireTestServer
{
public:
    // Raw: the opened message. Reader: parsed over it.
    using THandler = std::function<void(TWireTestServer &Server, TRudeMessageReader &Reader)>;

    TWireTestServer()
    {
        FListener.SetAddr(QStringLiteral("127.0.0.1"));
        FListener.SetPort(0);
        FListener.Bind();
        FListener.Listen();
        FThread = std::thread([this] { Serve(); });
    }
    ~TWireTestServer()
    {
        FStop = true;
        WakeClient();
        if (FThread.joinable())
            FThread.join();
        // Closed only now, at once as before: the socket is the server thread's while that runs.
        if (FClient)
            FClient->ForceDisconnect = true;
        FClient.reset();
    }

    std::uint16_t Port() const { return FListener.GetPort(); }
    THandler OnMessage;
    // The envelope's compression both ways, as the client wire's; set before the client connects.
    TRudeCompression Compression = acNoCompression;

    void Send(std::int32_t Token, std::int32_t Signature, const TRudeArgs &Items)
    {
        const QByteArray m = Sealed(Token, Signature, Items);
        std::lock_guard<std::mutex> g(FWrite);
        if (FClient)
            FClient->WriteString(m);
    }
    // The frame Send would write: the length, then the sealed message.
    QByteArray Frame(std::int32_t Token, std::int32_t Signature, const TRudeArgs &Items)
    {
        const QByteArray m = Sealed(Token, Signature, Items);
        QByteArray frame(4, Qt::Uninitialized);
        WriteLE<std::uint32_t>(frame.data(), std::uint32_t(m.size()));
        return frame + m;
    }
    // Bytes as they are, in one write.
    void SendRaw(const QByteArray &Bytes)
    {
        std::lock_guard<std::mutex> g(FWrite);
        if (FClient)
            FClient->Send(Bytes.constData(), Bytes.size());
    }
    // Ends the connection as a peer that goes away does.
    void Hangup() { WakeClient(); }
    // Waits until Count messages arrived; the copies of all of them.
    std::vector<QByteArray> WaitMessages(std::size_t Count, int Ms = zptest::WaitCeilingMs)
    {
        std::unique_lock<std::mutex> l(FLock);
        FChanged.wait_for(l, std::chrono::milliseconds(Ms), [&] { return FMessages.size() >= Count; });
        return FMessages;
    }

private:
    // Ends the connection for both ends without closing the handle, which would pull the socket's
    // buffers from under a read of the server thread: a wait or read there returns at once.
    void WakeClient()
    {
        std::lock_guard<std::mutex> g(FWrite);
        if (FClient && FClient->SocketHandle() != INVALID_SOCKET)
            ::shutdown(FClient->SocketHandle(), SHUT_RDWR);
    }
    TRudeEnvelope Envelope() const
    {
        TRudeEnvelope envelope(true);
        envelope.Compression = Compression;
        envelope.Activate();
        return envelope;
    }
    QByteArray Sealed(std::int32_t Token, std::int32_t Signature, const TRudeArgs &Items) const
    {
        QByteArray m = ServerMessageToString(Token, Signature, Items);
        Envelope().SealEnvelope(m);
        return m;
    }
    void Serve()
    {
        while (!FStop) {
            bool pending = false;
            try {
                pending = FListener.WaitConnection(50);
            } catch (...) {
                return;
            }
            if (!pending)
                continue;
            {
                std::lock_guard<std::mutex> g(FWrite);
                const TSocket h = FListener.Accept();
                FClient = std::make_unique<TRudeSocket>(h, FListener.AcceptedAddress(), true);
                FClient->SetPacketLimit(RudeMaxPacketSize);
            }
            ReadLoop();
        }
    }
    void ReadLoop()
    {
        TRudeEnvelope envelope = Envelope();
        while (!FStop) {
            QByteArray frame;
            try {
                if (!FClient->WaitEvent(50))
                    continue;
                frame = FClient->ReadString();
            } catch (...) {
                return;
            }
            if (frame.isEmpty())
                return;
            try {
                envelope.OpenEnvelope(frame);
                TRudeMessageReader reader;
                reader.StringSetup(frame);
                {
                    std::lock_guard<std::mutex> g(FLock);
                    FMessages.push_back(frame);
                }
                FChanged.notify_all();
                if (OnMessage)
                    OnMessage(*this, reader);
            } catch (...) {
                return;
            }
        }
    }

    TRudeServerSocket FListener;
    std::unique_ptr<TRudeSocket> FClient;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::mutex FWrite;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<QByteArray> FMessages;
};
