#include "package/messaging/RudeIOSSLSocket.h"

#include "platform/Streams.h"
#include "platform/Threads.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <limits>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

namespace {

// The client's TLS read buffer: about sixteen full records to a read of the socket.
constexpr size_t ClientReadAheadBytes = 256 * 1024;

// Holds the records of one frame back until the frame is written, so that they leave in as few
// segments as the kernel makes of them: the peer is woken once for the frame, not once for each
// record (and does not read one record and wait for the next while the writer encrypts it).
// Taken only for frames of more than one record; not a TCP socket: nothing is held. Where frames
// are held already (TRudeSocket::WriteStringWithNext), their hold covers the frame.
class TFrameCork
{
public:
    TFrameCork(TSocket Socket, qint64 FrameSize) : FSocket(FrameSize > RudeSocketChunk ? Socket : INVALID_SOCKET)
    {
        if (FSocket != INVALID_SOCKET && !Set(1))
            FSocket = INVALID_SOCKET;
    }
    ~TFrameCork()
    {
        if (FSocket != INVALID_SOCKET)
            Set(0); // sends what is held; a failure leaves a connection that is going anyway
    }
    TFrameCork(const TFrameCork &) = delete;
    TFrameCork &operator=(const TFrameCork &) = delete;

private:
    bool Set(int On) { return ::setsockopt(FSocket, IPPROTO_TCP, TCP_CORK, &On, sizeof On) == 0; }
    TSocket FSocket;
};

int PassPhraseCallback(char *Buffer, int Size, int /*RWFlag*/, void *UserData)
{
    const QByteArray *phrase = static_cast<const QByteArray *>(UserData);
    if (!phrase || Size <= 0)
        return 0;
    const int n = int(std::min<qsizetype>(phrase->size(), Size - 1));
    std::memcpy(Buffer, phrase->constData(), std::size_t(n));
    Buffer[n] = 0;
    return n;
}

void SetDescriptorNonBlocking(int Fd, bool On)
{
    if (Fd < 0)
        return;
    const int flags = ::fcntl(Fd, F_GETFL, 0);
    if (flags >= 0)
        ::fcntl(Fd, F_SETFL, On ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

bool IsDotted(const QString &Host)
{
    in_addr a{};
    return inet_pton(AF_INET, Host.toLatin1().constData(), &a) == 1;
}

QByteArray CertificateDigest(X509 *Cert)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const EVP_MD *sha = EvpGetDigestByName("SHA256");
    if (!Cert || !sha || X509Digest(Cert, sha, md, &len) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(md), int(len));
}

QByteArray FileCertificateDigest(const QByteArray &File)
{
    BIO *bio = BioNew(BioSFile());
    if (!bio)
        return {};
    QByteArray digest;
    if (BioCtrl(bio, BIO_C_SET_FILENAME, BIO_CLOSE | BIO_FP_READ, const_cast<char *>(File.constData())) > 0) {
        static char empty[] = "";
        if (X509 *cert = PemReadBioX509Aux(bio, nullptr, nullptr, empty)) {
            digest = CertificateDigest(cert);
            X509Free(cert);
        }
    }
    BioFree(bio);
    return digest;
}

// Threads that hold SIGPIPE back for the rest of their life (RudeHoldSigPipeOnThisThread).
thread_local bool SigPipeHeldForGood = false;

// The library writes with write(): a peer that has gone would raise SIGPIPE and end the program.
// The signal is held back on this thread during the call and a pending one is taken away; on a
// thread that holds it back for good nothing is to be done.
class TNoSigPipe
{
public:
    TNoSigPipe()
    {
        if (SigPipeHeldForGood)
            return;
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        FWasPending = sigismember(&pending, SIGPIPE) == 1;
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGPIPE);
        FBlocked = pthread_sigmask(SIG_BLOCK, &block, &FOld) == 0;
    }
    ~TNoSigPipe()
    {
        if (!FBlocked)
            return;
        if (!FWasPending) {
            sigset_t pending;
            sigemptyset(&pending);
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                sigset_t only;
                sigemptyset(&only);
                sigaddset(&only, SIGPIPE);
                const timespec zero{0, 0};
                const int saved = errno;
                sigtimedwait(&only, nullptr, &zero);
                errno = saved;
            }
        }
        const int saved = errno;
        pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
        errno = saved;
    }

private:
    sigset_t FOld;
    bool FWasPending = false;
    bool FBlocked = false;
};

} // namespace

void RudeHoldSigPipeOnThisThread()
{
    if (SigPipeHeldForGood)
        return;
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    SigPipeHeldForGood = pthread_sigmask(SIG_BLOCK, &block, nullptr) == 0;
}

template <class Base> TRudeSSLSocketT<Base>::~TRudeSSLSocketT()
{
    try {
        if (this->FSocket != INVALID_SOCKET)
            SocketDone(false);
    } catch (...) {
    }
    FreeTls();
}

template <class Base> QString TRudeSSLSocketT<Base>::PeerSuffix() const
{
    return QStringLiteral(" [SSL-TO%1:%2]").arg(this->GetRemoteAddr()).arg(this->FRemotePort);
}

template <class Base> void TRudeSSLSocketT<Base>::RaiseSSL(const QString &Step)
{
    const QString queue = SslERRQueueStrPas();
    FreeTls();
    throw ERudeIOSocketError(Step + queue, 0);
}

template <class Base> void TRudeSSLSocketT<Base>::FreeTls()
{
    std::lock_guard<std::recursive_mutex> g(FSSLLock);
    if (FSSL)
        SslFree(FSSL);
    if (FCtx)
        SslCtxFree(FCtx);
    FSSL = nullptr;
    FCtx = nullptr;
    this->FSSLEnabled = false;
}

template <class Base> void TRudeSSLSocketT<Base>::SetSSLEnabled(bool Value)
{
    if (Value == this->FSSLEnabled)
        return;
    if (!Value) {
        FreeTls();
        return;
    }
    if (!IsSSLInterfaceReady())
        throw ERudeIOSocketError(QStringLiteral("Chybí knihovny pro SSL!"), 0);
    ErrClearError();
    const bool server = this->FIsServerSide;
    FCtx = SslCtxNew(server ? SslMethodV23() : SslMethodV23Client());
    if (!FCtx)
        RaiseSSL(server ? QStringLiteral("Set SLL enabled 0a ") : QStringLiteral("Set SLL enabled 0b "));
    // TLS 1.2 at least, on both sides; TLS 1.3 (all its suites) is welcome. On TLS 1.2 only the
    // widely used intermediate profile: forward secrecy (ECDHE) with AES-GCM or ChaCha20, no CBC,
    // no SHA-1, no static RSA key exchange; no compression, no renegotiation.
    SslCtxCtrl(FCtx, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    SslCtxSetOptions(FCtx, long(SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1 | SSL_OP_NO_COMPRESSION |
                                SSL_OP_NO_RENEGOTIATION));
    if (SslCtxSetCipherList(FCtx, RudeTls12Ciphers) != 1)
        RaiseSSL(QStringLiteral("Set SLL enabled 1 "));
    SslCtxSetDefaultPasswdCb(FCtx, PassPhraseCallback);
    SslCtxSetDefaultPasswdCbUserdata(FCtx, &FSSLKeyPassPhrase);
    if (!FSSLCertificateFile.isEmpty() &&
        SslCtxUseCertificateChainFile(FCtx, FSSLCertificateFile.constData()) != 1)
        RaiseSSL(QStringLiteral("Set SLL enabled 2 "));
    if (!FSSLKeyFile.isEmpty() && SslCtxUsePrivateKeyFile(FCtx, FSSLKeyFile.constData(), SSL_FILETYPE_PEM) != 1)
        RaiseSSL(QStringLiteral("Set SLL enabled 3 "));
    if ((!FSSLCertificateFile.isEmpty() || !FSSLKeyFile.isEmpty()) && SslCtxCheckPrivateKey(FCtx) != 1)
        RaiseSSL(QStringLiteral("Set SLL enabled 4 "));
    if (!server) {
        if (FSSLTrustedCertificateFile.isEmpty()) {
            // Fail closed: the handshake stops at a chain or name that does not verify.
            SslCtxSetVerify(FCtx, SSL_VERIFY_PEER, nullptr);
            SslCtxUseDefaultTrust(FCtx);
            if (!FSSLCAFile.isEmpty() && SslCtxLoadVerifyLocations(FCtx, FSSLCAFile.constData(), nullptr) != 1)
                RaiseSSL(QStringLiteral("Set SLL enabled 5 "));
        } else {
            // The one certificate named is compared after the handshake.
            SslCtxSetVerify(FCtx, SSL_VERIFY_NONE, nullptr);
        }
    }
    FSSL = SslNew(FCtx);
    if (!FSSL)
        RaiseSSL(QStringLiteral("Set SLL enabled 6 "));
    // Records are read ahead, several to a read of the socket, rather than each in two reads (its
    // header, then its body): a client's large replies, and a server's requests that come
    // together (a close sent with the next open). What is read ahead is seen by SSL_has_pending,
    // not by the socket (WaitEvent). A server keeps the default buffer of one record: its
    // requests are small, its connections many.
    SslCtrl(FSSL, SSL_CTRL_SET_READ_AHEAD, 1, nullptr);
    if (!server)
        SslSetDefaultReadBufferLen(FSSL, ClientReadAheadBytes);
    if (!server && FSSLTrustedCertificateFile.isEmpty() && !FSSLExpectedHost.isEmpty()) {
        X509_VERIFY_PARAM *param = SslGet0Param(FSSL);
        const QByteArray host = FSSLExpectedHost.toUtf8();
        if (IsDotted(FSSLExpectedHost)) {
            X509VerifyParamSet1IpAsc(param, host.constData());
        } else {
            X509VerifyParamSet1Host(param, host.constData(), 0);
            SslCtrl(FSSL, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                    const_cast<char *>(host.constData()));
        }
    }
    FSSLCipherDetected = false;
    FSSLCipher.clear();
    FSubjectName.clear();
    FIssuerName.clear();
    FSSLCertError.clear();
    FSSLCertFailure = scfNone;
    this->FSSLEnabled = true;
}

TRudeSSLCertFailure RudeSSLCertFailureOf(long VerifyResult)
{
    switch (VerifyResult) {
    case X509_V_OK: return scfNone;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
        return scfUntrusted;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
    case X509_V_ERR_EMAIL_MISMATCH:
        return scfNameMismatch;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return scfExpired;
    default: return scfOther;
    }
}

// Waits until the descriptor is ready for what the library wants, or until DeadlineMs on the
// platform's clock (-1: no deadline).
template <class Base> bool TRudeSSLSocketT<Base>::WaitDescriptor(int Code, std::int64_t DeadlineMs)
{
    return WaitSocketReady(this->FSocket, short(Code == SslErrorWantWrite ? POLLOUT : POLLIN), DeadlineMs);
}

template <class Base>
int TRudeSSLSocketT<Base>::SslCall(const std::function<int()> &Op, int &Code, bool Wait, std::int64_t TimeoutMs)
{
    if (TimeoutMs < 0 && this->FTimeout > 0)
        TimeoutMs = this->FTimeout;
    const std::int64_t deadline = TimeoutMs < 0 ? -1 : std::int64_t(GetTickCount64()) + TimeoutMs;
    for (;;) {
        int rc;
        int savedErrno;
        {
            std::lock_guard<std::recursive_mutex> g(FSSLLock);
            if (!FSSL) {
                Code = SslErrorSyscall;
                errno = ENOTCONN;
                return -1;
            }
            ErrClearError();
            TNoSigPipe noSigPipe;
            errno = 0;
            rc = Op();
            savedErrno = errno;
            Code = rc > 0 ? SslErrorNone : SslGetError(FSSL, rc);
        }
        errno = savedErrno;
        if (!Wait || (Code != SslErrorWantRead && Code != SslErrorWantWrite))
            return rc;
        if (!WaitDescriptor(Code, deadline) && deadline >= 0 && std::int64_t(GetTickCount64()) >= deadline) {
            Code = SslErrorSyscall;
            errno = ETIMEDOUT;
            return -1;
        }
    }
}

template <class Base> std::uint32_t TRudeSSLSocketT<Base>::SSLConnectLimit() const
{
    if (FSSLConnectTimeout > 0)
        return FSSLConnectTimeout;
    return this->FTimeout > 0 ? this->FTimeout : RudeDefaultSSLConnectTimeoutMs;
}

template <class Base> void TRudeSSLSocketT<Base>::RecordPeerNames()
{
    std::lock_guard<std::recursive_mutex> g(FSSLLock);
    if (X509 *cert = SslGetPeerCertificate(FSSL)) {
        char buf[1024];
        FSubjectName = QByteArray(X509NameOneline(X509GetSubjectName(cert), buf, sizeof buf));
        FIssuerName = QByteArray(X509NameOneline(X509GetIssuerName(cert), buf, sizeof buf));
        X509Free(cert);
    }
}

template <class Base> void TRudeSSLSocketT<Base>::DescribeCipher()
{
    std::lock_guard<std::recursive_mutex> g(FSSLLock);
    if (FSSLCipherDetected || !FSSL)
        return;
    const SSL_CIPHER *c = SslGetCurrentCipher(FSSL);
    if (!c)
        return;
    int algBits = 0;
    const int bits = SslCipherGetBits(c, &algBits);
    const unsigned long id = SslCipherGetId(c);
    const unsigned top = unsigned((id >> 24) & 0xFF);
    const char *proto = top == 2 ? "SSLv2" : top == 3 ? "TLSv1/SSLv3" : "unknown";
    FSSLCipher = QStringLiteral("SSL/TLS using %1 on %2 (%3/%4)")
                     .arg(QString::fromLatin1(SslCipherGetName(c)), QString::fromLatin1(proto))
                     .arg(bits)
                     .arg(algBits);
    FSSLCipherDetected = true;
}

template <class Base> void TRudeSSLSocketT<Base>::SSLDoConnect(TSocket Handle)
{
    if (!this->FSSLEnabled)
        SetSSLEnabled(true);
    SetDescriptorNonBlocking(Handle, true);
    int code = SslErrorNone;
    int rc;
    {
        std::lock_guard<std::recursive_mutex> g(FSSLLock);
        rc = SslSetFd(FSSL, Handle);
        if (rc <= 0)
            code = SslGetError(FSSL, rc);
    }
    const std::uint32_t limit = SSLConnectLimit();
    bool timedOut = false;
    if (code == SslErrorNone) {
        // One deadline for the whole handshake, however many round trips it takes.
        rc = SslCall([this] { return SslConnect(FSSL); }, code, true, std::int64_t(limit));
        timedOut = rc < 0 && code == SslErrorSyscall && errno == ETIMEDOUT;
        if (code == SslErrorNone && rc != 1)
            code = SslErrorSsl;
    }
    if (code == SslErrorNone && !FSSLTrustedCertificateFile.isEmpty()) {
        // Development trust: exactly the named certificate, never silently.
        QByteArray peer;
        {
            std::lock_guard<std::recursive_mutex> g(FSSLLock);
            X509 *cert = SslGetPeerCertificate(FSSL);
            peer = CertificateDigest(cert);
            if (cert)
                X509Free(cert);
        }
        const QByteArray trusted = FileCertificateDigest(FSSLTrustedCertificateFile);
        if (peer.isEmpty() || trusted.isEmpty() || peer != trusted) {
            FSSLCertError = QStringLiteral("server certificate is not the trusted certificate %1")
                                .arg(QString::fromLocal8Bit(FSSLTrustedCertificateFile));
            FSSLCertFailure = scfUntrusted;
            code = SslErrorSsl;
        } else {
            qWarning("TLS: server %s:%u accepted by the explicitly trusted certificate %s, without "
                     "chain or host-name check",
                     qPrintable(this->GetRemoteAddr()), unsigned(this->FRemotePort),
                     FSSLTrustedCertificateFile.constData());
        }
    } else if (code != SslErrorNone) {
        std::lock_guard<std::recursive_mutex> g(FSSLLock);
        const long v = FSSL ? SslGetVerifyResult(FSSL) : X509_V_OK;
        if (v != X509_V_OK) {
            FSSLCertError = QString::fromLatin1(X509VerifyCertErrorString(v));
            FSSLCertFailure = RudeSSLCertFailureOf(v);
        }
    }
    if (code != SslErrorNone) {
        this->FErrorSign = true;
        ErrClearError();
        if (timedOut)
            throw ERudeIOSocketError(QStringLiteral("SSL Connect %1 (the server did not answer the handshake "
                                                    "within %2 ms)")
                                         .arg(code)
                                         .arg(limit),
                                     WSAETIMEDOUT);
        throw ERudeIOSocketError(QStringLiteral("SSL Connect %1").arg(code), 0);
    }
    RecordPeerNames();
    DescribeCipher();
}

template <class Base> void TRudeSSLSocketT<Base>::SSLDoAccept(TSocket Handle)
{
    if (!this->FSSLEnabled)
        SetSSLEnabled(true);
    if (FSSLKeyFile.isEmpty() || FSSLCertificateFile.isEmpty())
        throw ERudeIOSocketError(QStringLiteral("SSL Server require Key and Certificate File"), 0);
    SetDescriptorNonBlocking(Handle, true);
    FSSLAcceptError.clear();
    int rc;
    {
        std::lock_guard<std::recursive_mutex> g(FSSLLock);
        rc = SslSetFd(FSSL, Handle);
    }
    bool ok = false;
    if (rc > 0) {
        int code = SslErrorNone;
        const std::int64_t limit = this->FNonBlockMode ? std::int64_t(this->FAcceptTimeout) * 1000 : -1;
        rc = SslCall([this] { return SslAccept(FSSL); }, code, true, limit);
        const int err = errno;
        ok = rc == 1;
        if (!ok) {
            if (code == SslErrorSyscall && err == ETIMEDOUT)
                FSSLAcceptError = QStringLiteral("no handshake within %1 s").arg(this->FAcceptTimeout);
            else if (code == SslErrorSyscall && err == 0)
                FSSLAcceptError = QStringLiteral("the peer closed the connection during the handshake");
            else if (code == SslErrorSyscall)
                FSSLAcceptError = QString::fromLocal8Bit(std::strerror(err));
            else
                FSSLAcceptError = SslErrorToString(code) + QStringLiteral("; ") + SslERRQueueStrPas();
        }
        ErrClearError();
    } else {
        FSSLAcceptError = QStringLiteral("the descriptor was refused");
    }
    if (ok) {
        RecordPeerNames();
        DescribeCipher();
        return;
    }
    FreeTls();
    SocketDone(false);
}

template <class Base> void TRudeSSLSocketT<Base>::SSLDoShutdown()
{
    if (!this->FSSLEnabled)
        return;
    int code = SslErrorNone;
    // Our close notice only; the peer's answer is not waited for.
    const int rc = SslCall([this] { return SslShutdown(FSSL); }, code, true, 1000);
    FreeTls();
    if (this->FSocket != INVALID_SOCKET && !this->FNonBlockMode)
        SetDescriptorNonBlocking(this->FSocket, false);
    if (rc < 0)
        throw ERudeIOSocketError(QStringLiteral("SSL Shutdown %1").arg(code), 0);
}

template <class Base> void TRudeSSLSocketT<Base>::SetNonBlockMode(bool Value)
{
    if (Value == this->FNonBlockMode)
        return;
    this->FNonBlockMode = Value;
    if (Value && this->FAcceptTimeout < 5)
        this->FAcceptTimeout = 5;
    SetDescriptorNonBlocking(this->FSocket, Value || this->FSSLEnabled);
}

template <class Base> void TRudeSSLSocketT<Base>::CheckSocketSSLError(int Result, int Code, const QString &Step)
{
    if (Code == SslErrorNone || Code == SslErrorWantRead || Code == SslErrorWantWrite || Code == SslErrorZeroReturn)
        return;
    this->FErrorSign = true;
    if (Result == -1 && Code == SslErrorSyscall && errno != 0)
        this->CheckSocketError(-1, Step);
    throw ERudeIOSocketError(
        Step + QStringLiteral(" (") + SslErrorToString(Code) + QStringLiteral("; ") + SslERRQueueStrPas() +
            QLatin1Char(')') + PeerSuffix(),
        Code);
}

template <class Base> qint64 TRudeSSLSocketT<Base>::SslRecv(char *Buffer, qint64 Size)
{
    qint64 got = 0;
    int code = SslErrorNone;
    int rc = 1;
    while (got < Size) {
        const int ask = int(std::min<qint64>(Size - got, std::numeric_limits<int>::max()));
        rc = SslCall([&] { return SslRead(FSSL, Buffer + got, ask); }, code);
        if (rc > 0)
            got += rc;
        if (code != SslErrorNone)
            break;
    }
    try {
        CheckSocketSSLError(rc, code, QStringLiteral("SSLRead"));
    } catch (const ERudeIOSocketError &) {
        // The TLS state is lost: nothing more can be read, the reader sees the end.
        this->FBroken = true;
        this->ForceDisconnect = true;
        ::shutdown(this->FSocket, SHUT_RDWR);
        throw;
    }
    DescribeCipher();
    return got;
}

template <class Base> void TRudeSSLSocketT<Base>::SslSend(const char *Buffer, qint64 Size)
{
    qint64 sent = 0;
    int code = SslErrorNone;
    int rc = 1;
    while (sent < Size) {
        const int ask = int(std::min<qint64>(Size - sent, RudeSocketChunk));
        rc = SslCall([&] { return SslWrite(FSSL, Buffer + sent, ask); }, code);
        if (rc > 0)
            sent += rc;
        if (code != SslErrorNone)
            break;
    }
    CheckSocketSSLError(rc, code, QStringLiteral("SSLWrite"));
    if (sent < Size)
        throw ERudeIOSocketError(QStringLiteral("SSLWrite"), WSAECONNRESET);
}

template <class Base> QByteArray TRudeSSLSocketT<Base>::ReadFrame(TRudeFrameSink *Sink, bool &Opened)
{
    Opened = false;
    if (!this->FSSLEnabled)
        return Base::ReadFrame(Sink, Opened);
    if (this->FBroken)
        throw ERudeIOSocketError(QStringLiteral("Recv: connection broken"), WSAECONNABORTED);
    unsigned char len[4];
    if (SslRecv(reinterpret_cast<char *>(len), 4) != 4)
        this->BreakConnection(QStringLiteral("Recv: connection closed within a frame length"), WSAECONNRESET);
    const std::uint32_t n = ReadLE<std::uint32_t>(len);
    if (n == 0)
        return {};
    const std::uint32_t limit = this->FIsServerSide ? this->FPacketLimit : std::uint32_t(RudeMaxPacketSize);
    if (n > limit || n > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
        this->BreakConnection(QStringLiteral("Recv: frame of %1 bytes above the limit of %2").arg(n).arg(limit),
                              WSAEMSGSIZE);
    if (Sink) {
        if (!this->ReadFrameInto(Sink, qint64(n), [this](char *B, qint64 N) { return SslRecv(B, N); }))
            this->BreakConnection(QStringLiteral("Recv: connection closed within a frame"), WSAECONNRESET);
        Opened = true;
        return Sink->End();
    }
    QByteArray data(qsizetype(n), Qt::Uninitialized);
    if (!this->ReadFrameBody(data.data(), qint64(n), [this](char *B, qint64 N) { return SslRecv(B, N); }))
        this->BreakConnection(QStringLiteral("Recv: connection closed within a frame"), WSAECONNRESET);
    return data;
}

template <class Base> void TRudeSSLSocketT<Base>::WriteString(const QByteArray &Payload)
{
    if (!this->FSSLEnabled) {
        Base::WriteString(Payload);
        return;
    }
    // The length and the payload's first bytes make the first record; the rest goes from where
    // it is, without copying a large message into a frame first. The records are the same.
    const qsizetype head = std::min<qsizetype>(Payload.size(), RudeSocketChunk - 4);
    QByteArray first(head + 4, Qt::Uninitialized);
    WriteLE<std::uint32_t>(first.data(), std::uint32_t(Payload.size()));
    if (head > 0)
        std::memcpy(first.data() + 4, Payload.constData(), std::size_t(head));
    this->EnterWriteLock();
    // One frame under one lock: frames of concurrent senders never interleave.
    std::lock_guard<TCriticalSection> guard(this->FWriteLock, std::adopt_lock);
    const TFrameCork cork(this->FFramesHeld ? INVALID_SOCKET : this->FSocket, Payload.size() + 4);
    this->FLast_SendSize = std::int32_t(Payload.size() + 4);
    SslSend(first.constData(), first.size());
    if (Payload.size() > head)
        SslSend(Payload.constData() + head, Payload.size() - head);
    this->ReleaseHeldFrames();
}

// Bytes of TLS records a server's large frame gathers before each write to the socket.
constexpr int RudeSocketWriteRun = 256 * 1024;

template <class Base> bool TRudeSSLSocketT<Base>::BufferWrites()
{
    std::lock_guard<std::recursive_mutex> g(FSSLLock);
    BIO *socket = FSSL ? SslGetWbio(FSSL) : nullptr;
    if (!socket)
        return false;
    BIO *buffer = BioNew(BioFBuffer());
    if (!buffer)
        return false;
    int output = 1; // the size is the write buffer's
    if (BioCtrl(buffer, BIO_C_SET_BUFF_SIZE, RudeSocketWriteRun, &output) <= 0 || BioUpRef(socket) != 1) {
        BioFree(buffer);
        return false;
    }
    // The chain holds its own reference to the socket's BIO; the one the write side held goes
    // when the chain takes its place.
    BioPush(buffer, socket);
    SslSet0Wbio(FSSL, buffer);
    return true;
}

template <class Base> void TRudeSSLSocketT<Base>::EndBufferedWrites(bool Send)
{
    const std::int64_t deadline = this->FTimeout > 0 ? std::int64_t(GetTickCount64()) + this->FTimeout : -1;
    bool sent = !Send;
    while (!sent) {
        bool again = false;
        {
            std::lock_guard<std::recursive_mutex> g(FSSLLock);
            BIO *buffer = FSSL ? SslGetWbio(FSSL) : nullptr;
            if (!buffer)
                break;
            TNoSigPipe noSigPipe;
            sent = BioCtrl(buffer, BIO_CTRL_FLUSH, 0, nullptr) > 0;
            again = !sent && BioTestFlags(buffer, BIO_FLAGS_SHOULD_RETRY) != 0;
        }
        if (!again)
            break;
        if (!WaitDescriptor(SslErrorWantWrite, deadline) && deadline >= 0 &&
            std::int64_t(GetTickCount64()) >= deadline)
            break;
    }
    {
        std::lock_guard<std::recursive_mutex> g(FSSLLock);
        if (FSSL) {
            // The socket's BIO back in its place with the chain's reference; the buffer goes.
            BIO *buffer = SslGetWbio(FSSL);
            SslSet0Wbio(FSSL, BioPop(buffer));
        }
    }
    if (!sent) {
        // What stayed in the buffer is lost: the frame is cut, the connection cannot go on.
        this->FBroken = true;
        this->ForceDisconnect = true;
        ::shutdown(this->FSocket, SHUT_RDWR);
        throw ERudeIOSocketError(QStringLiteral("SSLWrite"), WSAECONNRESET);
    }
}

template <class Base>
void TRudeSSLSocketT<Base>::WriteFrame(const std::vector<std::string_view> &Pieces, const std::function<void()> &BeforeLast)
{
    if (!this->FSSLEnabled) {
        Base::WriteFrame(Pieces, BeforeLast);
        return;
    }
    qint64 size = 0;
    for (const std::string_view &p : Pieces)
        size += qint64(p.size());
    // Full records: the length, small pieces and the ends of large ones are gathered in a record's
    // worth of room; whole records of a large piece go from where they are.
    QByteArray room(RudeSocketChunk, Qt::Uninitialized);
    WriteLE<std::uint32_t>(room.data(), std::uint32_t(size));
    qint64 used = 4;
    this->EnterWriteLock();
    // One frame under one lock: frames of concurrent senders never interleave.
    std::lock_guard<TCriticalSection> guard(this->FWriteLock, std::adopt_lock);
    const TFrameCork cork(this->FFramesHeld ? INVALID_SOCKET : this->FSocket, size + 4);
    this->FLast_SendSize = std::int32_t(size + 4);
    struct TBuffered
    {
        TRudeSSLSocketT *Socket;
        bool On;
        ~TBuffered()
        {
            if (!On)
                return;
            try {
                Socket->EndBufferedWrites(false);
            } catch (...) {
            }
        }
    } buffered{this, this->FIsServerSide && size >= 4 * RudeSocketWriteRun && BufferWrites()};
    if (Pieces.empty() && BeforeLast)
        BeforeLast();
    for (const std::string_view &piece : Pieces) {
        if (&piece == &Pieces.back() && BeforeLast)
            BeforeLast();
        const char *p = piece.data();
        qint64 n = qint64(piece.size());
        while (n > 0) {
            if (used == 0 && n >= RudeSocketChunk) {
                const qint64 whole = n - n % RudeSocketChunk;
                SslSend(p, whole);
                p += whole;
                n -= whole;
                continue;
            }
            const qint64 take = std::min<qint64>(n, RudeSocketChunk - used);
            std::memcpy(room.data() + used, p, size_t(take));
            used += take;
            p += take;
            n -= take;
            if (used == RudeSocketChunk) {
                SslSend(room.constData(), used);
                used = 0;
            }
        }
    }
    if (used > 0)
        SslSend(room.constData(), used);
    if (buffered.On) {
        buffered.On = false;
        EndBufferedWrites(true);
    }
    this->ReleaseHeldFrames();
}

template <class Base> bool TRudeSSLSocketT<Base>::WaitEvent(std::uint32_t Milliseconds)
{
    if (!this->FSSLEnabled || this->FBroken)
        return Base::WaitEvent(Milliseconds);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    // Bytes the TLS layer read ahead wait there, not in the socket; they may be only the start of
    // a record, whose rest the socket still has to bring.
    bool partRecord = false;
    for (;;) {
        bool readAhead = false;
        {
            std::lock_guard<std::recursive_mutex> g(FSSLLock);
            if (FSSL && SslPending(FSSL) > 0)
                return true;
            readAhead = FSSL && SslHasPending(FSSL);
        }
        if (!readAhead || partRecord) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (!Base::WaitEvent(std::uint32_t(std::max<std::int64_t>(0, left.count()))))
                return false;
        }
        // Something to read, but a TLS record need not carry data (a session ticket, say), and
        // what was read ahead need not be a whole record.
        char c;
        int code = SslErrorNone;
        const int rc = SslCall([&] { return SslPeek(FSSL, &c, 1); }, code, false);
        if (rc > 0)
            return true;
        if (code != SslErrorWantRead && code != SslErrorWantWrite)
            return true; // closed or failed: CheckData finds nothing
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        partRecord = true;
    }
}

template <class Base> bool TRudeSSLSocketT<Base>::CheckData()
{
    if (!this->FSSLEnabled)
        return Base::CheckData();
    if (this->FBroken)
        return false;
    char c;
    int code = SslErrorNone;
    return SslCall([&] { return SslPeek(FSSL, &c, 1); }, code, false) > 0;
}

template <class Base> int TRudeSSLSocketT<Base>::CheckDataCount()
{
    std::lock_guard<std::recursive_mutex> g(FSSLLock);
    return FSSL ? SslPending(FSSL) : 0;
}

template <class Base> void TRudeSSLSocketT<Base>::SocketInit()
{
    if (this->FSocket != INVALID_SOCKET)
        SocketDone(false);
    FreeTls();
    Base::SocketInit();
}

template <class Base> void TRudeSSLSocketT<Base>::SocketDone(bool Force)
{
    // A sender in the middle of a frame finishes it before the handle goes.
    std::lock_guard<TCriticalSection> guard(this->FWriteLock);
    if (this->FSSLEnabled) {
        try {
            // A connection shut by another thread takes no goodbye any more.
            if (!Force && !this->FErrorSign && !this->FBroken && !this->FShut)
                SSLDoShutdown();
        } catch (const ERudeIOSocketError &) {
            // The connection is going anyway.
        }
        FreeTls();
    }
    Base::SocketDone(Force);
}

template class TRudeSSLSocketT<TRudeClientSocket>;
template class TRudeSSLSocketT<TRudeSocket>;
