/*
 * Opens the TCP connection, runs the chosen proxy's handshake and then TLS over the same stream,
 * and only then starts a reader thread that does the receiving. The reader waits for data, reads
 * each frame under its own lock and hands it through DoIncomingData to the owner's handlers.
 * Handshake steps throw ERudeIOSocketError, which Connect turns into an OnError call. Either side
 * may end the connection; both ways lead through DoDisconnect, which needs the reader object to be
 * present and not yet terminated.
 */
#include "package/messaging/RudeIOClientSocket.h"

#include <QList>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <chrono>
#include <thread>

namespace {

// The Winsock number of a failed lookup, 0 when Host resolved to an IPv4 address.
int ResolveIPv4(const QString &Host, in_addr &Addr)
{
    // A dotted address is taken as it stands, without a name lookup.
    if (inet_pton(AF_INET, Host.toLatin1().constData(), &Addr) == 1)
        return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    const int rc = ::getaddrinfo(Host.toUtf8().constData(), nullptr, &hints, &res);
    if (rc != 0 || !res) {
        if (res)
            ::freeaddrinfo(res);
        // Lookup failures other than these two, and a lookup without a result, count as host not
        // found.
        return rc == EAI_AGAIN ? WSATRY_AGAIN : rc == EAI_FAIL ? WSANO_RECOVERY : WSAHOST_NOT_FOUND;
    }
    Addr = reinterpret_cast<sockaddr_in *>(res->ai_addr)->sin_addr;
    ::freeaddrinfo(res);
    return 0;
}

void AppendPort(QByteArray &Data, std::uint16_t Port)
{
    // High byte first, as the SOCKS requests need it: port 9050 is 0x235A and goes out as 0x23,
    // 0x5A.
    Data += char(Port >> 8);
    Data += char(Port & 0xFF);
}

void AppendAddr(QByteArray &Data, const in_addr &Addr)
{
    Data.append(reinterpret_cast<const char *>(&Addr.s_addr), 4); // already in network order
}

} // namespace

// ---- TRudeIOSocks ----

void TRudeIOSocks::Assign(TPersistent *Source)
{
    if (auto *s = dynamic_cast<TRudeIOSocks *>(Source)) {
        Version = s->Version;
        Address = s->Address;
        Port = s->Port;
        UserID = s->UserID;
        Password = s->Password;
        Authenticate = s->Authenticate;
        return;
    }
    TPersistent::Assign(Source);
}

// ---- TSocketDataChecker ----

TSocketDataChecker::TSocketDataChecker(TRudeSSLClientSocket *Socket) : FSocket(Socket)
{
}

TSocketDataChecker::~TSocketDataChecker()
{
    try {
        Terminate();
        // The loop uses this object's members, so it must have ended before they go. A thread that
        // was never started has no loop to wait for.
        if (!Suspended())
            WaitFor();
    } catch (...) {
    }
}

void TSocketDataChecker::PeerClosed()
{
    // DoDisconnect enters this lock again on the same thread, so the lock has to be re-entrant.
    Lock();
    try {
        if (OnDisconnect)
            OnDisconnect(this, FSocket);
    } catch (...) {
        // The connection ends either way.
    }
    FLastString.clear();
    Unlock();
    try {
        FSocket->SocketDone(false);
    } catch (...) {
    }
    OnDisconnect = nullptr;
    // Comes after the notice, because DoDisconnect stays silent once the reader is marked
    // terminated.
    Terminate();
}

void TSocketDataChecker::Execute()
{
    RudeHoldSigPipeOnThisThread();
    while (!Terminated()) {
        bool readable = false;
        bool failed = false;
        try {
            // The period is read anew on each turn, so a shorter one set just before a disconnect
            // applies from the next wait.
            readable = FSocket->WaitEvent(Period());
        } catch (...) {
            failed = true;
        }
        if (failed) {
            // A reader that cannot wait any more must not leave a live, unread connection.
            PeerClosed();
            return;
        }
        if (!readable) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Stopped from outside during the wait: the side that asked for it gives the notice and
        // closes the socket, so PeerClosed is not called.
        if (Terminated())
            return;
        bool data = false;
        try {
            data = FSocket->CheckData();
        } catch (...) {
            data = false;
        }
        // A socket that is readable but has no data was closed by the peer; an exception from the
        // check counts the same.
        if (!data) {
            PeerClosed();
            return;
        }
        bool handlerFailed = false;
        Lock();
        try {
            try {
                // The sink lives for one frame only and is destroyed before OnIncomingData runs,
                // so by then the result must be in FLastString.
                std::unique_ptr<TRudeFrameSink> sink = OnFrameSink ? OnFrameSink() : nullptr;
                FLastOpened = false;
                FLastString = FSocket->ReadFrame(sink.get(), FLastOpened);
                FLastFrameLength = FLastOpened ? FSocket->SinkFrameLength() : 0;
                FLastError = 0;
            } catch (const ERudeIOSocketError &E) {
                // A socket error does not skip the handler: it still runs, with an empty string
                // that takes the OnReceiveString path. Other exceptions reach the outer catch and
                // end the connection.
                FLastString.clear();
                FLastOpened = false;
                FLastError = E.ErrorCode();
            }
            if (OnIncomingData)
                OnIncomingData(this, FSocket);
        } catch (...) {
            handlerFailed = true;
        }
        // The string is valid only while the handler runs under the lock; a handler that needs it
        // longer keeps its own copy.
        FLastString.clear();
        Unlock();
        if (handlerFailed) {
            // Nobody would read the connection any more: end it with one disconnect notice.
            PeerClosed();
            return;
        }
    }
}

// ---- TRudeIOClientSocket ----

TRudeIOClientSocket::TRudeIOClientSocket(TComponent *AOwner)
    : TComponent(AOwner), FSocket(new TRudeSSLClientSocket()), FSocks(new TRudeIOSocks())
{
}

TRudeIOClientSocket::~TRudeIOClientSocket()
{
    try {
        Disconnect();
    } catch (...) {
    }
    // Called again in case Disconnect threw before freeing the reader. The reader holds a plain
    // pointer to FSocket, so it must be gone before the socket is deleted.
    FreeChecker();
    delete FSocket;
    FSocket = nullptr;
    delete FSocks;
    FSocks = nullptr;
    if (FInvokeEvents && OnDestructing) {
        // A copy is called, so the handler may reassign OnDestructing without destroying itself
        // while it runs.
        const TNotifyEvent handler = OnDestructing;
        try {
            handler(this);
        } catch (...) {
        }
    }
}

void TRudeIOClientSocket::ReportError(const ERudeIOSocketError &E)
{
    if (FInvokeEvents && OnError)
        OnError(FSocket, E.ErrorCode());
}

void TRudeIOClientSocket::FreeChecker()
{
    if (!FChecker)
        return;
    // Deleting the reader waits for its thread to end, which would never happen if that same
    // thread did the waiting.
    if (TThread::CurrentThread() == FChecker) {
        // Asked from the reader's own handler: it stops, the next connect releases it.
        FChecker->Terminate();
        return;
    }
    delete FChecker;
    FChecker = nullptr;
}

void TRudeIOClientSocket::SetActive(bool Value)
{
    if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading))
        return;
    if (Value)
        Connect();
    else
        Disconnect();
}

void TRudeIOClientSocket::SetCheckerPeriod(std::uint32_t Value)
{
    FCheckerPeriod = Value;
    if (FChecker)
        FChecker->SetPeriod(Value);
}

void TRudeIOClientSocket::SendAll(const QByteArray &Data, const QString &Step)
{
    if (FSocket->Send(Data.constData(), Data.size()) != Data.size())
        throw ERudeIOSocketError(Step, WSAECONNRESET);
}

QByteArray TRudeIOClientSocket::RecvExact(int Size, const QString &Step)
{
    // Reads exactly Size bytes and no more: anything taken beyond the proxy's answer would be
    // missing from the TLS handshake or the first frame.
    QByteArray data(Size, Qt::Uninitialized);
    if (Size > 0 && FSocket->Recv(data.data(), Size) != Size)
        throw ERudeIOSocketError(Step, WSAECONNRESET); // the proxy closed during the handshake
    return data;
}

// Socket errors end in ReportError and not in an exception, so a caller learns the outcome from
// Active() or OnError.
void TRudeIOClientSocket::Connect()
{
    if (FActive.load())
        Disconnect();
    // After the peer closed, FActive is already false and Disconnect is skipped; the finished
    // reader of that connection is released here.
    FreeChecker();
    try {
        FSocket->SocketInit();
        FSocket->SetKeepAliveMode(FKeepAlive);
        FKeepAlive = FSocket->GetKeepAliveMode();
        // With a proxy the TCP connection goes to the proxy, and FAddress and FPort travel inside
        // the handshake.
        if (FSocks->Version != ioNoSocks) {
            FSocket->SetRemoteAddr(FSocks->Address);
            FSocket->SetRemotePort(FSocks->Port);
        } else {
            FSocket->SetRemoteAddr(FAddress);
            FSocket->SetRemotePort(FPort);
        }
        FSocket->SetConnectTimeout(FSocket->SSLConnectLimit());
        FSocket->Connect();
        // Every request goes out whole; one sent right after another (a close, then an open) must
        // not wait for the server's delayed acknowledgement of the first, as the server's own
        // answers do not.
        FSocket->SetNagleMode(false);
        // The proxy handshake is in plain bytes and comes before TLS, which then runs through the
        // proxy to the server itself.
        switch (FSocks->Version) {
        case ioHTTPTunnel:
            ConnectViaTunnel();
            break;
        case ioSocks4:
        case ioSocks4A:
            ConnectViaSocks4();
            break;
        case ioSocks5:
            ConnectViaSocks5();
            break;
        case ioNoSocks:
            break;
        }
        if (FUseSSL) {
            FSocket->SetSSLPrivateKeyFile(FSSLPrivateKeyFile);
            FSocket->SetSSLCertificateFile(FSSLCertificateFile);
            FSocket->SetSSLCAFile(FSSLCAFile);
            FSocket->SetSSLTrustedCertificateFile(FSSLTrustedCertificateFile);
            FSocket->SetSSLKeyPassPhrase(FSSLKeyPassPhrase);
            // The certificate is checked against the server's address even when the TCP peer is a
            // proxy.
            FSocket->SetSSLExpectedHost(FAddress);
            FSocket->SetSSLEnabled(true);
            FSocket->SSLDoConnect(FSocket->SocketHandle());
        }
        // The reader starts only after the handshakes, since it would otherwise compete with them
        // for the incoming bytes.
        FChecker = new TSocketDataChecker(FSocket);
        FChecker->OnIncomingData = [this](TObject *Sender, TRudeSocket *Socket) { DoIncomingData(Sender, Socket); };
        FChecker->OnDisconnect = [this](TObject *Sender, TRudeSocket *Socket) { DoDisconnect(Sender, Socket); };
        FChecker->OnError = OnError;
        FChecker->OnFrameSink = OnFrameSink;
        FChecker->SetPeriod(FCheckerPeriod);
        // Both flags are set before Start: the reader may see the peer close at once, and setting
        // them later would overwrite what its DoDisconnect recorded.
        FDisconnectReported = false;
        FActive = true;
        FChecker->Start();
        // The reader is already running here, so an answer to whatever the OnConnect handler sends
        // will be picked up.
        DoConnect(this, FSocket);
    } catch (const ERudeIOSocketError &E) {
        FActive = false;
        ReportError(E);
    }
}

void TRudeIOClientSocket::ConnectViaSocks4()
{
    const QString step = QStringLiteral("ConnectViaSocks4");
    in_addr addr{};
    const int err = ResolveIPv4(FAddress, addr);
    bool appendName = false;
    if (err != 0) {
        if (FSocks->Version == ioSocks4)
            throw ERudeIOSocketError(step, err);
        inet_pton(AF_INET, "0.0.0.1", &addr);
        appendName = true;
    }
    QByteArray req;
    req += char(4);
    req += char(1);
    AppendPort(req, FPort);
    AppendAddr(req, addr);
    req += FSocks->UserID;
    req += char(0);
    if (appendName) {
        req += FAddress.toUtf8();
        req += char(0);
    }
    // A zero byte inside the user ID would end that field early and shift what follows.
    if (req.size() > RudeProxyBufferSize || FSocks->UserID.contains('\0'))
        throw ERudeIOSocketError(step, WSAEINVAL);
    SendAll(req, step);
    const QByteArray reply = RecvExact(8, step);
    if (reply[0] != 0)
        throw ERudeIOSocketError(step, quint8(reply[0]));
    // Status 90 means granted; other values are passed on as the error code. The remaining six
    // bytes of the answer are read but not used.
    if (quint8(reply[1]) != 90)
        throw ERudeIOSocketError(step, quint8(reply[1]));
}

void TRudeIOClientSocket::ConnectViaSocks5()
{
    const QString step = QStringLiteral("ConnectViaSocks5");
    // A length byte holds at most 255: a longer name or password is refused, never cut.
    if (FSocks->Authenticate && (FSocks->UserID.size() > 255 || FSocks->Password.size() > 255))
        throw ERudeIOSocketError(step, WSAEINVAL);
    // Version, number of methods, then the methods: 0 is no authentication, 2 is user name and
    // password. With Authenticate set this is 5, 2, 0, 2, and the proxy may still choose 0.
    QByteArray greeting;
    greeting += char(5);
    if (FSocks->Authenticate) {
        greeting += char(2);
        greeting += char(0);
        greeting += char(2);
    } else {
        greeting += char(1);
        greeting += char(0);
    }
    SendAll(greeting, step);
    QByteArray reply = RecvExact(2, step);
    if (reply[0] != 5)
        throw ERudeIOSocketError(step, quint8(reply[0]));
    const int method = quint8(reply[1]);
    // 255 is the proxy's answer that no offered method suits it.
    if (method == 255)
        throw ERudeIOSocketError(step, 255);
    if (method == 2 && FSocks->Authenticate) {
        QByteArray auth;
        auth += char(1);
        auth += char(FSocks->UserID.size());
        auth += FSocks->UserID;
        auth += char(FSocks->Password.size());
        auth += FSocks->Password;
        SendAll(auth, step);
        reply = RecvExact(2, step);
        // The password exchange has its own version number, 1, unlike the 5 of the surrounding
        // messages.
        if (reply[0] != 1)
            throw ERudeIOSocketError(step, quint8(reply[0]));
        if (reply[1] != 0)
            throw ERudeIOSocketError(step, quint8(reply[1]));
    } else if (method != 0) {
        // A method we did not offer.
        throw ERudeIOSocketError(step, method);
    }
    in_addr addr{};
    const int err = ResolveIPv4(FAddress, addr);
    QByteArray req;
    req += char(5);
    req += char(1);
    req += char(0);
    if (err == 0) {
        req += char(1);
        AppendAddr(req, addr);
    } else if (err == WSAEWOULDBLOCK) {
        const QByteArray name = FAddress.toUtf8();
        if (name.size() > 255)
            throw ERudeIOSocketError(step, WSAEINVAL);
        req += char(3);
        req += char(name.size());
        req += name;
    } else {
        throw ERudeIOSocketError(step, err);
    }
    AppendPort(req, FPort);
    SendAll(req, step);
    reply = RecvExact(4, step);
    if (reply[0] != 5)
        throw ERudeIOSocketError(step, quint8(reply[0]));
    if (reply[1] != 0)
        throw ERudeIOSocketError(step, quint8(reply[1]));
    // The bound address is not used but must be drained, or its bytes would be taken for the
    // server's. IPv4 takes 4 + 2 port bytes, IPv6 16 + 2, and a name its length byte plus 2 more:
    // a length of 11 leaves 13 to read.
    switch (quint8(reply[3])) {
    case 1:
        RecvExact(6, step);
        break;
    case 3: {
        const QByteArray len = RecvExact(1, step);
        RecvExact(quint8(len[0]) + 2, step);
        break;
    }
    case 4:
        RecvExact(18, step);
        break;
    default:
        // The length of the rest is unknown: the stream cannot be trusted.
        throw ERudeIOSocketError(step, quint8(reply[3]));
    }
}

void TRudeIOClientSocket::ConnectViaTunnel()
{
    const QString step = QStringLiteral("ConnectViaTunnel");
    in_addr addr{};
    const int err = ResolveIPv4(FAddress, addr);
    // The name is resolved on this machine and the proxy gets the dotted address, so a name only
    // the proxy could resolve fails here.
    if (err != 0)
        throw ERudeIOSocketError(step, err);
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr, dotted, sizeof dotted);
    SendAll(QByteArray("CONNECT ") + dotted + ':' + QByteArray::number(FPort) + " HTTP/1.0\r\n", step);
    SendAll(QByteArrayLiteral("Proxy-Connection: Keep-Alive\r\n"), step);
    SendAll(QByteArrayLiteral("Pragma: no-cache\r\n"), step);
    SendAll(QByteArrayLiteral("\r\n"), step);
    int status = -1;
    for (;;) {
        // Read byte by byte, because whatever follows the blank line already belongs to the
        // tunnelled stream.
        QByteArray line;
        for (;;) {
            const QByteArray c = RecvExact(1, step);
            line += c;
            if (c[0] == '\n')
                break;
            if (line.size() >= RudeProxyBufferSize)
                throw ERudeIOSocketError(step, WSAEMSGSIZE);
        }
        if (status < 0) {
            // "HTTP/1.x NNN reason": only a 2xx answer opens the tunnel.
            const QList<QByteArray> parts = line.trimmed().split(' ');
            bool ok = false;
            // "HTTP/1.0 200 OK" gives 200 and goes on to the headers; a 407 is thrown as 407. A
            // line of another form leaves ok false and is thrown as WSAEPROTONOSUPPORT.
            status = parts.size() >= 2 && parts[0].startsWith("HTTP/") ? parts[1].toInt(&ok) : 0;
            if (!ok || status < 200 || status > 299)
                throw ERudeIOSocketError(step, ok ? status : WSAEPROTONOSUPPORT);
            continue;
        }
        // A line of at most two bytes is the bare line end that closes the headers.
        if (line.size() <= 2)
            break;
    }
}

void TRudeIOClientSocket::Disconnect()
{
    try {
        // The order matters: the notice needs a reader not yet terminated, and the reader must
        // stop before the socket it reads from is closed.
        DoDisconnect(this, FSocket);
        FreeChecker();
        FSocket->SocketDone(false);
        FActive = false;
    } catch (const ERudeIOSocketError &E) {
        ReportError(E);
    }
}

void TRudeIOClientSocket::SendString(const QByteArray &Payload)
{
    Send(Payload, false);
}

void TRudeIOClientSocket::SendStringWithNext(const QByteArray &Payload)
{
    Send(Payload, true);
}

void TRudeIOClientSocket::Send(const QByteArray &Payload, bool WithNext)
{
    try {
        if (WithNext)
            FSocket->WriteStringWithNext(Payload);
        else
            FSocket->WriteString(Payload);
    } catch (const ERudeIOSocketError &E) {
        // The error is reported before Disconnect, so OnError comes ahead of OnDisconnect.
        // Exceptions from either handler are swallowed to keep the no-raise promise.
        try {
            ReportError(E);
        } catch (...) {
        }
        try {
            Disconnect();
        } catch (...) {
        }
    } catch (...) {
        // Other exceptions end the connection without an OnError call.
        try {
            Disconnect();
        } catch (...) {
        }
    }
}

void TRudeIOClientSocket::DoConnect(TObject *Sender, TRudeSocket *Socket)
{
    if (FInvokeEvents && OnConnect)
        OnConnect(Sender, Socket);
}

void TRudeIOClientSocket::DoDisconnect(TObject *Sender, TRudeSocket *Socket)
{
    // Cleared before any early return and before the handler, so a request woken by the notice
    // already finds the connection inactive.
    FActive = false;
    if (!FInvokeEvents || !OnDisconnect || !FChecker || FChecker->Terminated())
        return;
    // The reader and a local Disconnect may both get here; one notice per connection.
    if (FDisconnectReported.exchange(true))
        return;
    // Waits for a frame handler running on the reader, so the notice never overlaps one from
    // another thread.
    FChecker->Lock();
    try {
        OnDisconnect(Sender, Socket);
    } catch (...) {
        FChecker->Unlock();
        throw;
    }
    FChecker->Unlock();
}

void TRudeIOClientSocket::DoIncomingData(TObject * /*Sender*/, TRudeSocket * /*Socket*/)
{
    if (!FInvokeEvents || !FChecker)
        return;
    // Runs on the reader thread with the reader's lock held. An opened message goes to
    // OnReceiveMessage only; without that handler it is dropped and not passed on as a raw frame.
    if (FChecker->LastOpened()) {
        if (OnReceiveMessage)
            OnReceiveMessage(FChecker->LastString(), FChecker->LastFrameLength());
    } else if (OnReceiveString) {
        OnReceiveString(FChecker->LastString());
    }
}
