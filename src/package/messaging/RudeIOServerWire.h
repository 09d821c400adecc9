#pragma once
// The server end of the message protocol: owns the socket server and the user list, turns the
// bytes of each connection into messages (length-prefixed frames, the envelope, the message
// header), answers browsers with a redirect, and seals and sends replies. Login and the
// dispatch of messages plug in through ProcessClientMessage.
#include "package/messaging/RudeIOServerKerberos.h"
#include "package/messaging/RudeIOServerPreLogin.h"
#include "package/messaging/RudeIOServerUsers.h"
#include "package/messaging/RudeIOSocketServer.h"
#include "platform/Streams.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class TRudeIOSocketServerMessageWire;

using TRudeServerConnectEvent = std::function<void(TObject *Sender, TUserRecord *UserRecord)>;
using TRudeServerDisconnectEvent = std::function<void(TObject *Sender, TUserRecord *UserRecord)>;
using TRudeServerIdleEvent = std::function<bool(TObject *Sender, TUserRecord *UserRecord, int SilenceTime)>;
using TRudeClientSocketErrorEvent =
    std::function<void(TObject *Sender, TRudeSocket *Client, QString &ErrorMsg, int &ErrorCode)>;
using TUserChangeEvent = std::function<void(TObject *Sender, TUserRecord *U, TUserRecordState Action)>;
using TRudeServerCustomLogEvent = std::function<void(TObject *Sender, TUserRecord *UserRecord, const QString &LogMsg)>;
using TRudeServerEncryptionEvent =
    std::function<void(TObject *Sender, TUserRecord *UserRecord, QByteArray &Data, bool EncryptIt)>;
using TRudeServerLoginEvent =
    std::function<void(TObject *Sender, TRudeSocket *Client, TUserRecord *U, const QString &UserName,
                       const QString &Password, bool &Verified, TRudeParamList *ParamsForClient)>;
using TRudeServerLoginFailedEvent =
    std::function<void(TObject *Sender, TRudeSocket *Client, TUserRecord *U, TRudeParamList *ParamsForClient)>;
using TRudeServerCodedMessageEvent =
    std::function<void(TObject *Sender, TUserRecord *UserRecord, std::int32_t MsgID, const QString &Msg)>;
// A TLS handshake that failed or ran out of time: the peer ("address:port") and why.
using TRudeServerSSLAcceptFailedEvent =
    std::function<void(TObject *Sender, const QString &Peer, const QString &Reason)>;
using TRudeServerCompressionEvent = std::function<void(TObject *Sender, TUserRecord *UserRecord, QByteArray &Data,
                                                       bool CompressIt, TZlibCompressLevel CompressionLevel)>;

// The size of a message header; anything shorter is no message.
inline constexpr int RudeServerMessageHeaderSize = 24;
// The most a client's message inflates to before its login (a login or a Kerberos step).
inline constexpr std::int64_t RudeServerPreLoginInflateLimit = 1024 * 1024;
// How long a client may take over its TLS handshake, in seconds.
inline constexpr std::int32_t RudeServerSSLAcceptTimeout = 5;

class TRudeIOSocketServerMessageWire : public TComponent, public TServerUserListOwner
{
    ZP_CLASSNAME(TRudeIOSocketServerMessageWire)
public:
    explicit TRudeIOSocketServerMessageWire(TComponent *AOwner = nullptr);
    ~TRudeIOSocketServerMessageWire() override;

    bool GetActive() const;
    void SetActive(bool Value);
    std::uint16_t Port() const;
    void SetPort(std::uint16_t Value);
    int CheckerPeriod() const;
    void SetCheckerPeriod(int Value);

    std::atomic<bool> Log{false};
    TRudeCompression Compression = acNoCompression;
    TRudeEncryption Encryption = etNoEncryption;
    TZlibCompressLevel ZlibCompressLevel = 3;
    bool UseSSL = false;
    // Seconds a connection has for its TLS handshake; one that has not finished it by then is
    // dropped, so a silent or slow client cannot keep a worker. At least one second.
    std::atomic<std::int32_t> SSLAcceptTimeout{RudeServerSSLAcceptTimeout};
    // Connections that may be between their acceptance and the end of their login (handshake
    // included, trial connections too) at once, in all and from one client address; a newcomer
    // that finds a limit reached makes the oldest idle of them close, so that clients that never
    // log in can neither take every worker nor lock the others out. 0: no limit.
    std::atomic<std::int32_t> MaxUnauthenticated{0};
    std::atomic<std::int32_t> MaxUnauthenticatedPerAddress{0};
    // Milliseconds from a connection's acceptance to the end of its login (a trial connection:
    // to its end); a connection past it is closed. 0: no deadline.
    std::atomic<std::int32_t> LoginDeadlineMs{0};
    // The most bytes a message of a logged-in client may inflate to (0: the zlib unit's cap), and
    // the most that every connection's inflated messages may take at once (0: no budget); a
    // message past either closes its connection. Before its login a client's message inflates to
    // RudeServerPreLoginInflateLimit at most.
    std::atomic<std::int64_t> MaxInflatedMessage{0};
    std::atomic<std::int64_t> MaxInflatedTotal{0};
    // The bytes inflated messages take now.
    std::int64_t InflatedNow() const { return FInflatedNow; }
    // The connection of U logged in as a trial connection: it stays counted before its login and
    // is closed once it has sent Requests more messages (or its deadline passes).
    void KeepAsTrial(TUserRecord *U, int Requests);
    // Connections before their login now (for the tests and the statistics).
    int UnauthenticatedCount() { return FPreLogin.Count(); }
    QByteArray SSLPrivateKeyFile;
    QByteArray SSLCertificateFile;
    // Where a browser that knocks on the port is sent.
    QByteArray WebRedirectLocation;
    QByteArray SSLClientCert_SubjectName() const
    {
        std::lock_guard<std::mutex> g(FSSLClientCertLock);
        return FSSLClientCert_SubjectName;
    }
    QByteArray SSLClientCert_IssuerName() const
    {
        std::lock_guard<std::mutex> g(FSSLClientCertLock);
        return FSSLClientCert_IssuerName;
    }
    QString SSLErrorString() { return GetSSLErrorString(); }
    bool IsLastGetSSLErrorFatal() const { return FLastSSLErrorFatal; }
    TRudeSocketServer *RudeSocketServer() const { return FSocketServer; }
    TServerUserList *UserList() const { return FUserList; }

    TRudeServerConnectEvent OnClientConnect;
    TRudeServerDisconnectEvent OnClientDisconnect;
    TRudeServerIdleEvent OnClientIdle;
    TRudeClientSocketErrorEvent OnClientError;
    TUserChangeEvent OnUserListChange;
    TRudeServerCustomLogEvent OnLogEvent;
    TRudeServerEncryptionEvent OnEncryption;
    TRudeServerCompressionEvent OnCompression;
    TRudeServerLoginEvent OnClientLogin;
    TRudeServerLoginFailedEvent OnClientLoginFailed;
    TRudeServerCodedMessageEvent OnCodedMessage;
    // Every failed or dropped TLS handshake, also while Log is off: such a connection never
    // becomes a user, so nothing else would tell of it.
    TRudeServerSSLAcceptFailedEvent OnSSLAcceptFailed;
    // A connection closed before its login to keep the limits above: the client address and why.
    TRudeServerSSLAcceptFailedEvent OnPreLoginClosed;
    // A message past MaxInflatedMessage or MaxInflatedTotal: whose and why (its connection closes).
    TRudeServerSSLAcceptFailedEvent OnMessageRefused;
    // Without OnClientLogin every login is refused; a development server may let everyone in.
    std::atomic<bool> AllowLoginWithoutHandler{false};

    // Socket server handlers.
    void GetSocket(TObject *Sender, TRudeSocket *&Sock, TSocket S, sockaddr_in &Addr);
    void SocketClientConnect(TObject *Sender, TRudeSocket *Sock);
    void SocketClientHandshake(TRudeSocket *Sock);
    void SocketClientDisconnect(TObject *Sender, TRudeSocket *Sock);
    void SocketExecute(TObject *Sender, TRudeSocket *S);
    void SocketError(TRudeSocket *S, int ErrorCode);
    bool SocketIdle(TObject *Sender, TRudeSocket *S, int IdleTime);

    QByteArray ReadStringFromSocket(TRudeSocket *Socket);
    void ReceiveString(TRudeSocket *Client, QByteArray S);
    bool OpenEnvelope(TUserRecord *UserRecord, QByteArray &TheData);
    // As above; Taken is the room the inflated message was counted with in InflatedNow, which the
    // caller gives back (GiveBackInflated) once the message is handled.
    bool OpenEnvelope(TUserRecord *UserRecord, QByteArray &TheData, std::int64_t &Taken);
    void GiveBackInflated(std::int64_t Taken) { FInflatedNow -= Taken; }
    void SealEnvelope(TUserRecord *UserRecord, QByteArray &TheData, TZlibCompressLevel CompressionLevel);
    void SendString(TUserRecord *UserRecord, const QByteArray &S, TZlibCompressLevel CompressionLevel);
    // The message that Parts make one after the other (ServerMessageToParts). Stored blocks
    // (level 0) go from where the parts are, without gathering the message and its envelope
    // into buffers of their own first; any other envelope is sealed as SendString seals it.
    void SendParts(TUserRecord *UserRecord, const std::vector<QByteArray> &Parts, TZlibCompressLevel CompressionLevel);
    void InternalSendString(TUserRecord *UserRecord, const QByteArray &S);
    bool UserRecordValid(TUserRecord *TheUser, bool RaiseException);
    static bool IsValid(TRudeSocket *Socket);
    void DisconnectClient(TRudeSocket *Client);
    TUserRecord *AddClient(TRudeSocket *Client);
    bool NotInUserList(TRudeSocket *Client, TUserRecord *&U);
    QString RemoteAddress(TRudeSocket *Client) override;
    std::uint16_t RemotePort(TRudeSocket *Client) override;
    void DoClientConnect(TRudeSocket *Client);
    void DoClientDisconnect(TRudeSocket *Client);
    void DoClientError(TRudeSocket *Client, QString &ErrorMsg, int &ErrorCode);
    void DoUserListchange(TUserRecord *U, TUserRecordState Action) override;
    void RecordServerActivity(TUserRecord *U, const QString &Msg, TRudeSocket *Sock) override;
    QString GetSSLErrorString();

    // Login: decides whether a message is a login, a Kerberos step or a message of a logged-in
    // connection; false closes the connection.
    bool ProcessNativePacket(TRudeSocket *Client, qint64 Len, TRudeMessageReader *Reader, TUserRecord *&U);
    void MessageAuthenticate(TRudeMessageReader *Reader, TRudeSocket *Client, TUserRecord *&U, bool &Verified);
    bool MessageAuthenticateKerberos(TRudeMessageReader *Reader, TRudeSocket *Client, TUserRecord *&U,
                                     bool &Verified);
    void ProcessClientWireParams(TUserRecord *U, TRudeMessageReader *Reader);
    void DoClientLogin(TUserRecord *U, const QString &UserName, const QString &Password, bool &Verified);
    void DoClientLoginFailed(TUserRecord *U);
    void SendClientLoginResult(TUserRecord *U, bool Verified, TRudeParamList *ParamsForClient,
                               TZlibCompressLevel CompressionLevel);
    void DoCodedMessage(TUserRecord *U, std::int32_t MsgID, const QString &Msg);

    // Kerberos login. The service's keys come from KerberosKeytab ("FILE:/path" or a path;
    // empty: KRB5_KTNAME or the system default); KerberosServicePrincipal restricts the
    // tickets accepted to one service principal (empty: any principal of the keytab);
    // KerberosPackageMaxToken is the largest token this server takes. All three are read when
    // the credentials are acquired: at the first Kerberos login after activation.
    QByteArray KerberosKeytab;
    QString KerberosServicePrincipal;
    std::atomic<std::int32_t> KerberosPackageMaxToken{RudeKerberosPackageMaxToken};
    // True when the acceptor's credentials are there (acquired now when needed).
    bool InitKerberos();
    // The token size agreed with a client announcing Value: the smaller of the two, 0 when
    // Kerberos is not available. Also remembered as KerberosMaxToken.
    std::int32_t SetKerberosMaxToken(std::int32_t Value);
    // The size agreed in the most recent handshake start.
    std::int32_t KerberosMaxToken() const { return FKerberosMaxToken; }

protected:
    // After a verified login; a descendant attaches the user's database session here.
    virtual void DoAssignDatabaseSession(TUserRecord *U, TRudeParamList *P, bool &Verified);
    // One parsed message of a client; false closes the connection. Login and dispatch live in
    // the descendants; the base answers nothing and keeps the connection.
    virtual bool ProcessClientMessage(TUserRecord *U, TRudeMessageReader *Reader);

private:
    TServerUserList *FUserList = nullptr;
    TRudeSocketServer *FSocketServer = nullptr;
    mutable std::mutex FSSLClientCertLock;
    QByteArray FSSLClientCert_SubjectName, FSSLClientCert_IssuerName;
    // The connections not logged in yet (see MaxUnauthenticated).
    TRudePreLoginList FPreLogin;
    std::atomic<std::int64_t> FInflatedNow{0};
    void LoginEnded(TRudeSocket *Client);
    void ApplyPreLoginLimits();
    bool FLastSSLErrorFatal = false;

    // Kerberos: one credential for the wire, one handshake per connection (by its socket), so
    // concurrent logins never share a security context. A handshake ends with its login, with
    // any state change of the connection's record, and with the wire's deactivation.
    std::shared_ptr<TRudeKerberosAcceptorCredentials> KerberosCredentials();
    std::shared_ptr<TRudeKerberosAcceptContext> KerberosSession(TRudeSocket *Client);
    void ForgetKerberosSession(TRudeSocket *Client);
    void ReleaseKerberos();
    std::mutex FKerberosLock;
    std::shared_ptr<TRudeKerberosAcceptorCredentials> FKerberosCredentials;
    std::map<TRudeSocket *, std::shared_ptr<TRudeKerberosAcceptContext>> FKerberosSessions;
    std::atomic<std::int32_t> FKerberosMaxToken{0};
};

class TRudeIOSocketServerWire;


// Carries out server-method requests for the wire it is linked to. Each operation reads its
// request from the user's current message (U->Reader()).
class TRudeIODataBasePlugin : public TComponent
{
    ZP_CLASSNAME(TRudeIODataBasePlugin)
public:
    explicit TRudeIODataBasePlugin(TComponent *AOwner = nullptr) : TComponent(AOwner) {}
    ~TRudeIODataBasePlugin() override;

    virtual void ProcessServerMethod(TUserRecord *U);
    virtual void ProcessServerMethodExec(TUserRecord *U);
    virtual void ProcessGetNextPacket(TUserRecord *U);
    virtual void ProcessPacketQueryClose(TUserRecord *U);

    void DoProcessServerMethod(TUserRecord *U, const QByteArray &ParamListString, std::int32_t RowsToReturn,
                               std::int32_t SQLOptions, std::int32_t RemoteDataSetId);
    void DoProcessServerMethodExec(TUserRecord *U, const QByteArray &ParamListString);
    void DoProcessGetNextPacket(TUserRecord *U, std::int32_t RowsToReturn, std::int32_t SQLOptions,
                                std::int32_t RemoteDatasetId);
    void DoProcessPacketQueryClose(TUserRecord *U, std::int32_t RemoteDataSetid);
    // True when the result set stays open on the server for further packets.
    bool SendResultSetToClient(TUserRecord *U, TZpDataSet *ADataSet, std::int32_t Token, std::int32_t RowsToReturn,
                               std::int32_t SQLOptions, std::int32_t RemoteDatasetId, const QByteArray &ParamString,
                               TZlibCompressLevel TransferCompressionLevel);
    bool HasSession(TUserRecord *U);

    TRudeIOSocketServerWire *ServerWire() const { return FServerWire; }
    void SetServerWire(TRudeIOSocketServerWire *Value) { FServerWire = Value; }

private:
    TRudeIOSocketServerWire *FServerWire = nullptr;
};

using TRudeServerStreamEvent =
    std::function<void(TObject *Sender, TUserRecord *UserRecord, std::int32_t MsgID, TMemoryStream *MS)>;
using TRudeServerParamEvent =
    std::function<void(TObject *Sender, TUserRecord *UserRecord, std::int32_t MsgID, TRudeParamList *Params)>;
using TRudeServerReturnParamEvent = std::function<void(TObject *Sender, TUserRecord *UserRecord, std::int32_t MsgID,
                                                       TRudeParamList *InParams, TRudeParamList *OutParams)>;
using TRudeServerDatabaseSessionEvent = std::function<void(TObject *Sender, TUserRecord *U, TComponent *&DataBaseSession,
                                                           TRudeParamList *ParamsForclient, bool &Verified)>;
using TRudeServerExceptionEvent = std::function<void(TObject *Sender, TUserRecord *UserRecord, const QString &Msg)>;
using TRudeClientExceptionEvent =
    std::function<QString(TObject *Sender, TUserRecord *UserRecord, const std::exception *EObj, const QString &Msg)>;

// The wire server programs use: dispatches every client message by its token.
class TRudeIOSocketServerWire : public TRudeIOSocketServerMessageWire
{
    ZP_CLASSNAME(TRudeIOSocketServerWire)
public:
    explicit TRudeIOSocketServerWire(TComponent *AOwner = nullptr);
    ~TRudeIOSocketServerWire() override;

    TRudeIODataBasePlugin *DataBasePlugin() const { return FDataBasePlugin; }
    void SetDataBasePlugin(TRudeIODataBasePlugin *Value);
    void Notification(TComponent *AComponent, TOperation Operation) override;

    TRudeServerStreamEvent OnCodedStream;
    TRudeServerParamEvent OnCodedParamList;
    TRudeServerReturnParamEvent OnCodedReturnParamList;
    TRudeServerDatabaseSessionEvent OnAssignPersisentSession;
    TRudeServerExceptionEvent OnException;
    TRudeClientExceptionEvent OnClientExceptionString;

    void SendCodedMessage(TUserRecord *U, std::int32_t MsgID, const QString &Msg);
    void SendCodedParamList(TUserRecord *U, std::int32_t MsgID, TRudeParamList *ParamList);
    void SendCodedStream(TUserRecord *U, std::int32_t MsgID, TMemoryStream *MS);
    void ProcessClientException(TUserRecord *UserRecord, std::int32_t Token, const QString &ErrorMsg);
    QString DoClientExceptionString(const std::exception *EObj, TUserRecord *UserRecord, const QString &Msg);
    void DoCodedStream(TUserRecord *U, std::int32_t MsgID, std::unique_ptr<TMemoryStream> MS);
    void DoCodedParamList(TUserRecord *U, TRudeMessageReader *Reader);
    void DoCodedReturnParamList(TUserRecord *U, TRudeMessageReader *Reader);
    void DisconnectUser(TUserRecord *U);
    void SetTimeout(TUserRecord *UserRecord, int Timeout);

protected:
    bool ProcessClientMessage(TUserRecord *U, TRudeMessageReader *Reader) override;
    void DoAssignDatabaseSession(TUserRecord *U, TRudeParamList *P, bool &Verified) override;

private:
    TRudeIODataBasePlugin *FDataBasePlugin = nullptr;
};

// Hands one server-method request to the plug-in; failures reach OnException and the client.
void RudeLaunchDBWork(TRudeIOSocketServerWire *AServerWire, TRudeIODataBasePlugin *DBPlugin, TUserRecord *U,
                      TRudeMessageReader *Reader, std::int32_t Token);
