#pragma once
// The client end of the message protocol, whatever carries the bytes: builds and seals every
// message with the wire's own signature, keeps one request with its reply at a time, dispatches
// what the server pushes and hands the application's events to the user-interface thread
// through a hidden window. The concrete wires add the socket and their own sign-on.
#include "package/messaging/RudeIOEnvelope.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOMsgConst.h"
#include "platform/Component.h"
#include "platform/Messages.h"
#include "platform/Threads.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TMemoryStream;
class TRudeKerberosContext;

constexpr UINT WM_WireBase = 13647;
constexpr UINT WM_Coded_Msg = WM_WireBase + 1;       // 13648
constexpr UINT WM_Coded_Stream = WM_WireBase + 2;    // 13649
constexpr UINT WM_Coded_ParamList = WM_WireBase + 3; // 13650
constexpr UINT WM_Login = WM_WireBase + 4;           // 13651
constexpr UINT WM_Disconnect = WM_WireBase + 5;      // 13652
constexpr UINT WM_Connect = WM_WireBase + 6;         // 13653

// How long a request waits beyond its own time-out before it gives up.
constexpr std::uint32_t RudeReplyGraceMs = 5000;

extern const char *const SRudeNotConnected;
extern const char *const SRudeNoDataFromServer;
extern const char *const SRudeConnectionRefused;
extern const char *const SRudeNothingToSend;
extern const char *const SRudePasswordNeedsTLS;

using TRudeClientErrorEvent = std::function<void(TObject *Sender, const QString &ErrorMsg, std::int32_t &ErrorCode)>;
using TRudeClientConnectEvent = std::function<void(TObject *Sender)>;
using TRudeClientMessageWriteEvent = std::function<void(TObject *Sender, const QByteArray &Data)>;
using TRudeClientMessageEvent = std::function<void(TObject *Sender, TRudeMessageReader *Reader)>;
using TRudeClientCodedMessageEvent = std::function<void(TObject *Sender, std::int32_t MsgID, const QString &Msg)>;
using TRudeClientStreamEvent = std::function<void(TObject *Sender, std::int32_t MsgID, TMemoryStream *MS)>;
using TRudeClientEncryptionEvent = std::function<void(TObject *Sender, QByteArray &Data, bool Flag)>;
using TRudeClientCompressionEvent = std::function<void(TObject *Sender, QByteArray &Data, bool Flag)>;
using TRudeClientReadWrite = std::function<void(TObject *Sender)>;
using TRudeClientReadWriteLen = std::function<void(TObject *Sender, std::int32_t Len1, std::int32_t Len2)>;

class TRudeCustomMsgClientwire : public TComponent
{
    ZP_CLASSNAME(TRudeCustomMsgClientwire)
public:
    explicit TRudeCustomMsgClientwire(TComponent *AOwner = nullptr);
    ~TRudeCustomMsgClientwire() override;

    // ---- sending ----
    QByteArray MessageToString(std::int32_t Token, std::int32_t Origin, const TRudeArgs &Items);
    // The same with the message's flags given, not the wire's.
    QByteArray MessageToString(std::int32_t Token, std::int32_t Origin, const TRudeArgs &Items, TAMPInfo Flags);
    void SendCodedMessage(std::int32_t MsgID, const QByteArray &Msg);
    void SendCodedStream(std::int32_t MsgID, TMemoryStream *MS);
    void SendLoginMessage(std::int32_t MsgID, const QString &Msg);
    void SendMessageString(const QByteArray &S);
    // A message the server need not have at once (a notice that asks for no reply): it leaves
    // with the wire's next message, or within the connection's 200 ms at the latest.
    void SendMessageStringWithNext(const QByteArray &S);
    void InternalSendString(QByteArray S, bool WithNext = false);
    virtual QByteArray SendGetString(const QByteArray &S, std::int32_t Timeout);
    // While a request waits for its reply: the bytes of the frame being received and the length
    // its header named, handed over on the waiting thread at least every 100 ms.
    std::function<void(qint64 Received, qint64 Length)> OnReceiveProgress;
    // The frame being received (false when the wire cannot tell).
    virtual bool ReceiveProgress(qint64 &Received, qint64 &Length)
    {
        Received = Length = 0;
        return false;
    }
    // The caller owns the reader.
    std::unique_ptr<TRudeMessageReader> SendStringGetReader(const QByteArray &S, bool AbortOnNoData,
                                                            std::int32_t Timeout);
    // Works on a reply while it still arrives, on the requesting thread: Message's first Available
    // bytes, more at each call. The bytes are valid only during the call; a call that raises ends
    // the feeding, not the request.
    using TReplyFeed = std::function<void(const char *Message, qint64 Available)>;
    // The same, handing the reply to Feed as it arrives (when the transport can show it so).
    std::unique_ptr<TRudeMessageReader> SendStringGetReader(const QByteArray &S, bool AbortOnNoData,
                                                            std::int32_t Timeout, const TReplyFeed &Feed);

    // ---- receiving (the reader thread) ----
    bool CheckSendGet(const QByteArray &M);
    virtual void ReceiveString(const QByteArray &Payload);
    // A message whose envelope was opened while its frame of FrameLength bytes arrived
    // (IncomingSink).
    void ReceiveOpened(const QByteArray &Message, qint64 FrameLength);
    // The sink that opens the envelope of an incoming frame as it arrives; nullptr when only the
    // whole frame can be opened.
    std::unique_ptr<TRudeFrameSink> IncomingSink();
    virtual void ProcessClientMessage(TRudeMessageReader *Reader);
    void DoCodedMessage(std::int32_t MsgID, const QString &Msg);
    void DoCodedStream(std::int32_t MsgID, TMemoryStream *MS); // takes the stream
    void DoMessageReadEvent(TRudeMessageReader *Reader);
    virtual void DoClientLogin(bool Verified, const QByteArray &Msg);

    // ---- connection ----
    virtual bool GetActive() { return false; }
    virtual void SetActive(bool Value);
    bool Active() { return GetActive(); }
    virtual std::uint16_t GetPort() { return 0; }
    virtual void SetPort(std::uint16_t) {}
    virtual QString GetAddress() { return QStringLiteral("127.0.0.1"); }
    virtual void SetAddress(const QString &) {}
    std::uint16_t Port() { return GetPort(); }
    QString Address() { return GetAddress(); }
    virtual bool GetAuthenticated();
    bool Authenticated() { return GetAuthenticated(); }
    void Connect(TObject *Sender) { DoConnect(Sender); }
    void Disconnect(TObject *Sender) { DoDisconnect(Sender); }
    virtual void DoConnect(TObject *Sender);
    virtual void DoDisconnect(TObject *Sender);
    virtual void DoError(TObject *Sender, const QString &ErrorMsg, std::int32_t &ErrorCode);
    virtual void DoLogin() {}
    virtual void DoSynchronizeEvent();

    // ---- Kerberos ----
    bool InitKerberos();
    void DoKerberosInit(std::uint32_t MaxToken);
    void DoKerberosExchange(std::unique_ptr<TMemoryStream> Stream);

    // ---- settings ----
    TLoginMode LoginMode() const { return FLoginMode; }
    void SetLoginMode(TLoginMode Value) { FLoginMode = Value; }
    const QString &KerberosTargetServiceName() const { return FKerberosTarget; }
    void SetKerberosTargetServiceName(const QString &Value) { FKerberosTarget = Value; }
    const QByteArray &UserName() const { return FUserName; }
    void SetUserName(const QByteArray &Value) { FUserName = Value; }
    const QByteArray &Password() const { return FPassword; }
    void SetPassword(const QByteArray &Value);
    const QString &ApplicationName() const { return FApplicationName; }
    void SetApplicationName(const QString &Value) { FApplicationName = Value; }
    const QString &ApplicationVersion() const { return FApplicationVersion; }
    void SetApplicationVersion(const QString &Value) { FApplicationVersion = Value; }
    TRudeCompression Compression() const { return FEnvelope.Compression; }
    void SetCompression(TRudeCompression Value) { FEnvelope.Compression = Value; }
    TRudeEncryption Encryption() const { return FEnvelope.Encryption; }
    void SetEncryption(TRudeEncryption Value) { FEnvelope.Encryption = Value; }
    TZlibCompressLevel ZlibCompressLevel() const { return FEnvelope.ZlibCompressLevel; }
    void SetZlibCompressLevel(TZlibCompressLevel Value) { FEnvelope.ZlibCompressLevel = Value; }
    TAMPInfo MessageFlags() const { return FMessageFlags; }
    void SetMessageFlags(TAMPInfo Value) { FMessageFlags = Value; }
    TAMPProtocol DataProtocol() const { return FDataProtocol.load(); }
    std::int32_t MessageCounter() const { return FMessageCounter.load(); }
    // A password travels in the clear without TLS; only an explicit setting lets it.
    bool AllowPasswordWithoutTLS() const { return FAllowPasswordWithoutTLS; }
    void SetAllowPasswordWithoutTLS(bool Value) { FAllowPasswordWithoutTLS = Value; }
    HWND Handle() const { return FHandle; }

    TRudeClientErrorEvent OnClientError;
    TNotifyEvent SynchronizeEvent;
    TRudeClientMessageWriteEvent OnWriteMessage; // the password is masked in what it sees
    TRudeClientEncryptionEvent OnEncryption;
    TRudeClientCompressionEvent OnCompression;
    TRudeClientCodedMessageEvent OnCodedMessage;
    TRudeClientStreamEvent OnCodedStream;
    TRudeClientMessageEvent OnReadMessage;
    TRudeClientConnectEvent OnConnect;
    TRudeClientConnectEvent OnDisconnect;
    TRudeClientReadWriteLen OnBeginIncomingData;
    TRudeClientReadWriteLen OnBeginOutgoingData;
    TRudeClientReadWrite OnEndIncomingData;
    TRudeClientReadWrite OnEndOutgoingData;

protected:
    virtual QByteArray InternalSendGetString(QByteArray S, std::int32_t Timeout);
    virtual void DoCustomWindowsMessage(TMessage &Message, bool &Handled);
    virtual void SendString(const QByteArray &) {}
    // The connection's frame that may leave with the next one; a wire that cannot hold sends.
    virtual void SendStringWithNext(const QByteArray &S) { SendString(S); }
    virtual void OpenEnvelope(QByteArray &Data);
    virtual void SealEnvelope(QByteArray &Data);
    // Whether the transport encrypts (a password may then travel).
    virtual bool UsesTLS() { return false; }
    // Raises when a password would leave the machine in the clear.
    void CheckPasswordTransport();
    bool Loading() const;
    // Hands an opened message to a waiting request or to the events.
    void ReceiveMessage(const QByteArray &Data, std::int32_t Received);
    // Seals and writes one message under the write lock only.
    void WriteMessage(QByteArray &S, bool WithNext = false);
    void SetDataProtocol(TAMPProtocol Value) { FDataProtocol = Value; }
    std::atomic<bool> FLoginVerified{false}; // written by the reader thread

private:
    struct TReplyWatch;
    void WndProc(TMessage &Message);
    void MaskPassword(QByteArray &Copy) const;
    // Waits for the reply as the plain wait does, handing it to Feed while it arrives.
    bool WaitFeeding(TReplyWatch &Watch, const TReplyFeed &Feed, std::uint64_t WaitMs);

    HWND FHandle = 0;
    TCriticalSection FSingleSending;
    TCriticalSection FWriteLock; // only around one sealed write: requests never wait on it
    std::atomic<std::int32_t> FMessageCounter{0};
    TAMPInfo FMessageFlags;
    QByteArray FUserName;
    QByteArray FPassword;
    QString FApplicationName;
    QString FApplicationVersion;
    TRudeEnvelope FEnvelope;
    TCriticalSection FSendGetLock;
    bool FSendGet = false;
    QByteArray FSendGetMessage;
    std::int32_t FSendGetSignature = 0;
    std::shared_ptr<TReplyWatch> FReplyWatch; // the waiting request's; under FSendGetLock
    TLoginMode FLoginMode = lmCredentials;
    QString FKerberosTarget;
    std::unique_ptr<TRudeKerberosContext> FKerberos;
    std::uint32_t FKerberosMaxToken = 0;
    std::atomic<TAMPProtocol> FDataProtocol{dpMode0};
    bool FAllowPasswordWithoutTLS = false;
};

// Overwrites the bytes before they are released.
void RudeWipe(QByteArray &Data);
