#pragma once
// TLS over a socket of the messaging layer. The TLS state and its reads and writes sit in a layer
// over the plain socket classes: TRudeSSLClientSocket for the client, TRudeSSLSocket for a
// connection the server end accepts.
//
// The connection runs with a non-blocking descriptor while TLS is on; every library call on it is
// made under one lock and waits for the descriptor outside it, so that the reader and a sender
// never use the TLS object at the same time and neither blocks the other.
//
// The client verifies the server: its chain against the system's CA store plus SSLCAFile, and its
// name against the expected host; it fails closed. SSLTrustedCertificateFile accepts exactly that
// certificate instead (development servers); such a connect is logged as a warning.
#include "package/messaging/RudeIOSSL.h"
#include "package/messaging/RudeIOSocket.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>

// Why the client refused the server's certificate: no trusted authority issued it (an unknown
// authority, a self-signed certificate, a certificate other than the one trusted explicitly), it
// names another server, it has expired or is not valid yet, or another verification failure.
enum TRudeSSLCertFailure { scfNone, scfUntrusted, scfNameMismatch, scfExpired, scfOther };

// The kind of failure of an OpenSSL verification result (X509_V_OK: none).
TRudeSSLCertFailure RudeSSLCertFailureOf(long VerifyResult);

// Holds SIGPIPE back on the calling thread for the rest of its life, so that a write to a peer that
// has gone fails there with EPIPE instead of raising the signal. The TLS calls of such a thread
// then skip holding it back call by call (four system calls each). For the threads that read and
// serve connections, which make most of those calls.
void RudeHoldSigPipeOnThisThread();

// The pass phrase of encrypted PEM key files unless the application sets another.
inline constexpr char RudeDefaultSSLKeyPassPhrase[] = "8259";

// The TLS 1.2 suites both ends offer (TLS 1.3 keeps all of its own): ECDHE with AES-GCM or
// ChaCha20-Poly1305.
inline constexpr char RudeTls12Ciphers[] =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// How long a client handshake may take when neither its own limit nor the socket's time-out is
// set: a server that takes the connection and never answers must not hold the client for ever.
inline constexpr std::uint32_t RudeDefaultSSLConnectTimeoutMs = 120000;

template <class Base> class TRudeSSLSocketT : public Base
{
public:
    using Base::Base;
    ~TRudeSSLSocketT() override;

    void SetSSLEnabled(bool Value);
    void SSLDoConnect(TSocket Handle);
    void SSLDoAccept(TSocket Handle);
    void SSLDoShutdown();
    void SetNonBlockMode(bool Value);
    void CheckSocketSSLError(int Result, int Code, const QString &Step);

    // Plain sockets go to the base; with TLS the frames go through the library.
    QByteArray ReadFrame(TRudeFrameSink *Sink, bool &Opened) override;
    void WriteString(const QByteArray &Payload) override;
    void WriteFrame(const std::vector<std::string_view> &Pieces, const std::function<void()> &BeforeLast = {}) override;
    bool WaitEvent(std::uint32_t Milliseconds);
    bool CheckData();
    int CheckDataCount();
    void SocketInit();
    void SocketDone(bool Force = false);

    const QByteArray &SSLPrivateKeyFile() const { return FSSLKeyFile; }
    void SetSSLPrivateKeyFile(const QByteArray &Value) { FSSLKeyFile = Value; }
    const QByteArray &SSLCertificateFile() const { return FSSLCertificateFile; }
    void SetSSLCertificateFile(const QByteArray &Value) { FSSLCertificateFile = Value; }
    // Extra trust anchors (PEM) beside the system's CA store.
    const QByteArray &SSLCAFile() const { return FSSLCAFile; }
    void SetSSLCAFile(const QByteArray &Value) { FSSLCAFile = Value; }
    // A certificate (PEM) accepted as the server's whatever its chain and name.
    const QByteArray &SSLTrustedCertificateFile() const { return FSSLTrustedCertificateFile; }
    void SetSSLTrustedCertificateFile(const QByteArray &Value) { FSSLTrustedCertificateFile = Value; }
    void SetSSLKeyPassPhrase(const QByteArray &Value) { FSSLKeyPassPhrase = Value; }
    // The name (or dotted address) the server's certificate must carry; empty: none is checked
    // (server side only, where no client certificate is asked for).
    const QString &SSLExpectedHost() const { return FSSLExpectedHost; }
    void SetSSLExpectedHost(const QString &Value) { FSSLExpectedHost = Value; }

    const QByteArray &SSLPeerCertSubjectName() const { return FSubjectName; }
    const QByteArray &SSLPeerCertIssuerName() const { return FIssuerName; }
    // Why the server's certificate was refused (empty when it was not), and the kind of it; both
    // describe the last handshake of this socket.
    const QString &SSLCertError() const { return FSSLCertError; }
    TRudeSSLCertFailure SSLCertFailure() const { return FSSLCertFailure; }
    bool SSLNonBlocking() const { return this->FNonBlockMode; }
    std::int32_t SSLAcceptTimeout() const { return this->FAcceptTimeout; }
    void SetSSLAcceptTimeout(std::int32_t Value) { this->FAcceptTimeout = Value; }
    // Why the last SSLDoAccept failed (empty after a handshake that succeeded): the time-out, the
    // peer's close or the library's reason. Never holds data of the connection.
    const QString &SSLAcceptError() const { return FSSLAcceptError; }
    const QString &CurrentCipher() const { return FSSLCipher; }
    // The limit of the whole client handshake in milliseconds. 0: the socket's time-out, and
    // RudeDefaultSSLConnectTimeoutMs when that is 0 as well. A handshake that runs out raises
    // ERudeIOSocketError with WSAETIMEDOUT. The messaging client bounds its TCP connect by the
    // same limit.
    std::uint32_t SSLConnectTimeout() const { return FSSLConnectTimeout; }
    void SetSSLConnectTimeout(std::uint32_t Milliseconds) { FSSLConnectTimeout = Milliseconds; }
    std::uint32_t SSLConnectLimit() const;

private:
    // Runs Op under the TLS lock until it completes, waiting for the descriptor between tries.
    // Code receives the library's error code (0 on success). Wait false: no waiting, a "want"
    // answer comes back as it is. TimeoutMs bounds the whole call on the platform's clock (-1:
    // the socket's time-out, none when that is 0); running out gives -1 with the system call code
    // and errno ETIMEDOUT.
    int SslCall(const std::function<int()> &Op, int &Code, bool Wait = true, std::int64_t TimeoutMs = -1);
    bool WaitDescriptor(int Code, std::int64_t DeadlineMs);
    qint64 SslRecv(char *Buffer, qint64 Size);
    void SslSend(const char *Buffer, qint64 Size);
    // A large frame from the server end goes to the socket through a buffer of many records
    // (BufferWrites puts it under the TLS layer, EndBufferedWrites sends what it holds and takes
    // it away again): one write() a 16 KB record cost the writer more than the encryption did.
    bool BufferWrites();
    void EndBufferedWrites(bool Send);
    void RecordPeerNames();
    void DescribeCipher();
    void FreeTls();
    [[noreturn]] void RaiseSSL(const QString &Step);
    QString PeerSuffix() const;

    SSL_CTX *FCtx = nullptr;
    SSL *FSSL = nullptr;
    std::recursive_mutex FSSLLock;
    QByteArray FSSLKeyFile;
    QByteArray FSSLCertificateFile;
    QByteArray FSSLCAFile;
    QByteArray FSSLTrustedCertificateFile;
    QByteArray FSSLKeyPassPhrase = QByteArray(RudeDefaultSSLKeyPassPhrase);
    QString FSSLExpectedHost;
    bool FSSLCipherDetected = false;
    QString FSSLCipher;
    QByteArray FSubjectName;
    QByteArray FIssuerName;
    QString FSSLCertError;
    TRudeSSLCertFailure FSSLCertFailure = scfNone;
    QString FSSLAcceptError;
    std::uint32_t FSSLConnectTimeout = 0;
};

using TRudeSSLClientSocket = TRudeSSLSocketT<TRudeClientSocket>;
using TRudeSSLSocket = TRudeSSLSocketT<TRudeSocket>;

extern template class TRudeSSLSocketT<TRudeClientSocket>;
extern template class TRudeSSLSocketT<TRudeSocket>;
