#pragma once
// The client's connection to the application server: direct or through a SOCKS 4, 4A, 5 or
// HTTP CONNECT proxy, optionally TLS, with a reader thread that hands each received frame to the
// wire.
#include "package/messaging/RudeIOSSLSocket.h"
#include "platform/Component.h"
#include "platform/Threads.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

enum TRudeIOSocksVersion { ioNoSocks, ioHTTPTunnel, ioSocks4, ioSocks4A, ioSocks5 };

// Longest proxy request and answer line read or written during a handshake.
constexpr int RudeProxyBufferSize = 1024;

class TRudeIOSocks : public TPersistent
{
    ZP_CLASSNAME(TRudeIOSocks)
public:
    void Assign(TPersistent *Source) override;

    TRudeIOSocksVersion Version = ioNoSocks;
    QString Address;
    std::uint16_t Port = 1080;
    QByteArray UserID;
    QByteArray Password;
    bool Authenticate = false;
};

using TRudeSocketNotifyEvent = std::function<void(TObject *Sender, TRudeSocket *Socket)>;
using TRudeReceiveStringEvent = std::function<void(const QByteArray &Payload)>;
using TRudeSocketErrorEvent = std::function<void(TRudeSocket *Socket, int ErrorCode)>;

class TSocketDataChecker : public TBaseThread
{
    ZP_CLASSNAME(TSocketDataChecker)
public:
    explicit TSocketDataChecker(TRudeSSLClientSocket *Socket);
    ~TSocketDataChecker() override;

    void Lock() { FLock.Enter(); }
    void Unlock() { FLock.Leave(); }

    std::uint32_t Period() const { return FPeriod.load(); }
    void SetPeriod(std::uint32_t Value) { FPeriod.store(Value); }
    const QByteArray &LastString() const { return FLastString; }
    // Whether LastString is what the frame sink made of the frame (then the frame's length is in
    // LastFrameLength), not the frame itself.
    bool LastOpened() const { return FLastOpened; }
    qint64 LastFrameLength() const { return FLastFrameLength; }
    // Gives the sink each frame is read through (none: frames are read whole).
    std::function<std::unique_ptr<TRudeFrameSink>()> OnFrameSink;
    int LastError() const { return FLastError; }

    TRudeSocketNotifyEvent OnIncomingData;
    TRudeSocketNotifyEvent OnDisconnect;
    TRudeSocketErrorEvent OnError; // kept for the owner; the reader reports through the others

protected:
    void Execute() override;

private:
    void PeerClosed();

    TRudeSSLClientSocket *FSocket;
    TCriticalSection FLock;
    std::atomic<std::uint32_t> FPeriod{100};
    QByteArray FLastString;
    bool FLastOpened = false;
    qint64 FLastFrameLength = 0;
    int FLastError = 0;
};

class TRudeIOClientSocket : public TComponent
{
    ZP_CLASSNAME(TRudeIOClientSocket)
public:
    explicit TRudeIOClientSocket(TComponent *AOwner = nullptr);
    ~TRudeIOClientSocket() override;

    void Connect();
    void Disconnect();
    // Never raises: a failure is reported through OnError and ends the connection.
    void SendString(const QByteArray &Payload);
    // The same for a frame that may leave with the next one (TRudeSocket::WriteStringWithNext).
    void SendStringWithNext(const QByteArray &Payload);

    bool Active() const { return FActive.load(); }
    void SetActive(bool Value);
    const QString &Address() const { return FAddress; }
    void SetAddress(const QString &Value) { FAddress = Value; }
    std::uint16_t Port() const { return FPort; }
    void SetPort(std::uint16_t Value) { FPort = Value; }
    TRudeIOSocks *Socks() const { return FSocks; }
    void SetSocks(TRudeIOSocks *Value) { FSocks->Assign(Value); }
    bool KeepAlive() const { return FKeepAlive; }
    void SetKeepAlive(bool Value) { FKeepAlive = Value; }
    bool InvokeEvents() const { return FInvokeEvents.load(); }
    // May be turned off while the reader runs (an owner going away): the reader checks it before
    // each event.
    void SetInvokeEvents(bool Value) { FInvokeEvents.store(Value); }
    std::uint32_t CheckerPeriod() const { return FCheckerPeriod; }
    void SetCheckerPeriod(std::uint32_t Value);
    std::uint32_t GetTimeout() { return FSocket->GetTimeout(); }
    void SetTimeout(std::uint32_t Value) { FSocket->SetTimeout(Value); }
    // The limit of the TCP connect, and then of the TLS handshake as a whole (ms; 0: the
    // time-out, else the socket's default).
    std::uint32_t SSLConnectTimeout() const { return FSocket->SSLConnectTimeout(); }
    void SetSSLConnectTimeout(std::uint32_t Value) { FSocket->SetSSLConnectTimeout(Value); }
    bool UseSSL() const { return FUseSSL; }
    void SetUseSSL(bool Value) { FUseSSL = Value; }
    const QByteArray &SSLPrivateKeyFile() const { return FSSLPrivateKeyFile; }
    void SetSSLPrivateKeyFile(const QByteArray &Value) { FSSLPrivateKeyFile = Value; }
    const QByteArray &SSLCertificateFile() const { return FSSLCertificateFile; }
    void SetSSLCertificateFile(const QByteArray &Value) { FSSLCertificateFile = Value; }
    // Trust anchors (PEM) used beside the system's CA store to verify the server.
    const QByteArray &SSLCAFile() const { return FSSLCAFile; }
    void SetSSLCAFile(const QByteArray &Value) { FSSLCAFile = Value; }
    // Development servers: exactly this certificate (PEM) is accepted, chain and name unchecked.
    const QByteArray &SSLTrustedCertificateFile() const { return FSSLTrustedCertificateFile; }
    void SetSSLTrustedCertificateFile(const QByteArray &Value) { FSSLTrustedCertificateFile = Value; }
    // Pass phrase of an encrypted key file; defaults to RudeDefaultSSLKeyPassPhrase.
    void SetSSLKeyPassPhrase(const QByteArray &Value) { FSSLKeyPassPhrase = Value; }
    QByteArray GetSubjectName() const { return FSocket->SSLPeerCertSubjectName(); }
    QByteArray GetIssuerName() const { return FSocket->SSLPeerCertIssuerName(); }
    QByteArray SSLServerCert_SubjectName() const { return GetSubjectName(); }
    QByteArray SSLServerCert_IssuerName() const { return GetIssuerName(); }
    TRudeSSLClientSocket *Socket() const { return FSocket; }

    TRudeReceiveStringEvent OnReceiveString;
    // Frames are read through the sink this gives (nullptr: the frame whole), set before connecting;
    // what a sink made of a frame goes to OnReceiveMessage with the frame's length.
    std::function<std::unique_ptr<TRudeFrameSink>()> OnFrameSink;
    std::function<void(const QByteArray &Message, qint64 FrameLength)> OnReceiveMessage;
    TRudeSocketNotifyEvent OnDisconnect;
    TRudeSocketNotifyEvent OnConnect;
    TRudeSocketErrorEvent OnError;
    TNotifyEvent OnDestructing;

    void ConnectViaSocks4();
    void ConnectViaSocks5();
    void ConnectViaTunnel();

    void DoConnect(TObject *Sender, TRudeSocket *Socket);
    void DoDisconnect(TObject *Sender, TRudeSocket *Socket);
    void DoIncomingData(TObject *Sender, TRudeSocket *Socket);

private:
    void Send(const QByteArray &Payload, bool WithNext);
    void SendAll(const QByteArray &Data, const QString &Step);
    QByteArray RecvExact(int Size, const QString &Step);
    void FreeChecker();
    void ReportError(const ERudeIOSocketError &E);

    TSocketDataChecker *FChecker = nullptr;
    std::atomic<bool> FActive{false};
    // Set once a disconnect of the current connection was reported; the next connect clears it.
    std::atomic<bool> FDisconnectReported{false};
    TRudeSSLClientSocket *FSocket;
    QString FAddress = QStringLiteral("127.0.0.1");
    std::uint16_t FPort = 9050;
    bool FKeepAlive = false;
    std::atomic<bool> FInvokeEvents{true};
    std::uint32_t FCheckerPeriod = 100;
    TRudeIOSocks *FSocks;
    bool FUseSSL = false;
    QByteArray FSSLPrivateKeyFile;
    QByteArray FSSLCertificateFile;
    QByteArray FSSLCAFile;
    QByteArray FSSLTrustedCertificateFile;
    QByteArray FSSLKeyPassPhrase = QByteArray(RudeDefaultSSLKeyPassPhrase);
};
