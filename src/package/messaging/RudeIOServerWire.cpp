/*
 * Serves framed client messages over accepted sockets, from admission and the TLS handshake
 * through login to dispatch and replies. A connection is counted as being in its login as soon as
 * its socket object is made, gets a user record after the handshake, and is then read frame by
 * frame: length, envelope (decrypted, then inflated), message, and at last a login or the work of
 * a verified user. Replies go the other way, compressed and then encrypted. The base wire keeps
 * the user list, the pre-login count and the Kerberos handshakes, the last keyed by socket; the
 * derived wire adds database work through a plug-in, coded streams and parameter lists. Many
 * workers run this code at once, so shared state has its locks and atomics, and the server must be
 * stopped before any of it is torn down.
 */
#include "package/messaging/RudeIOServerWire.h"

#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOSSL.h"
#include "package/messaging/RudeIOSSLSocket.h"
#include "package/messaging/RudeIOZLib.h"
#include "platform/CodePage.h"
#include "platform/Streams.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>

namespace {

// The next request is here already (read ahead or in the socket); false for a socket that
// cannot say.
bool NextRequestWaiting(TUserRecord *U)
{
    try {
        TRudeSocket *s = U->TheClient();
        return s && RudeSocketWaitEvent(s, 0) && RudeSocketCheckData(s);
    } catch (...) {
        // A failed check counts as no waiting request, so the caller frees the closed queries at
        // once instead of putting it off.
        return false;
    }
}

using TServerSSLSocket = TRudeSSLSocketT<TRudeSocket>;

// The message this thread opened last went past its bounds (its size or the room of all).
thread_local bool tOverBound = false;

// Hexadecimal dump of data for the log, cut short: payloads may be large and may carry
// credentials, so only the first bytes are shown.
constexpr int DumpLimit = 64;

// Two upper-case digits a byte: 0A FF 00 gives "0AFF00", and 100 bytes give 128 digits and "...".
// The cast to uchar makes each byte a number from 0 to 255, so it fits the two digits.
QString HexDump(const QByteArray &Data)
{
    QString out;
    const int n = int(std::min<qsizetype>(Data.size(), DumpLimit));
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("%1").arg(uchar(Data[i]), 2, 16, QLatin1Char('0')).toUpper();
    if (Data.size() > DumpLimit)
        out += QStringLiteral("...");
    return out;
}

// Compares exactly four bytes and needs no terminator, so P must point at four readable bytes. The
// words are therefore cut or padded to four: "DELE" for DELETE, "GET " with its space.
bool IsHttpWord(const char *P)
{
    static const char *const words[] = {"GET ", "POST", "HEAD", "PUT ", "DELE"};
    for (const char *w : words)
        if (std::memcmp(P, w, 4) == 0)
            return true;
    return false;
}

} // namespace

// The callbacks capture this object, and so must not run once it is gone; the destructor stops and
// deletes the socket server first for that reason. Each hands over to a method of the wire, so the
// socket server itself knows nothing of users or logins.
TRudeIOSocketServerMessageWire::TRudeIOSocketServerMessageWire(TComponent *AOwner) : TComponent(AOwner)
{
    FUserList = new TServerUserList(this);
    FSocketServer = new TRudeSocketServer(nullptr);
    FSocketServer->OnGetSocket = [this](TObject *Sender, TRudeSocket *&Sock, TSocket S, sockaddr_in &Addr) {
        GetSocket(Sender, Sock, S, Addr);
    };
    FSocketServer->OnClientConnect = [this](TObject *Sender, TRudeSocket *S) { SocketClientConnect(Sender, S); };
    FSocketServer->OnClientDisconnect = [this](TObject *Sender, TRudeSocket *S) { SocketClientDisconnect(Sender, S); };
    FSocketServer->OnClientRead = [this](TObject *Sender, TRudeSocket *S) { SocketExecute(Sender, S); };
    FSocketServer->OnClientError = [this](TRudeSocket *S, int Code) { SocketError(S, Code); };
    FSocketServer->OnClientIdle = [this](TObject *Sender, TRudeSocket *S, int Idle) {
        return SocketIdle(Sender, S, Idle);
    };
    FSocketServer->OnAcceptError = [this](TObject *, const QString &Msg) {
        RecordServerActivity(nullptr, QStringLiteral("Accept ") + Msg, nullptr);
    };
    // A connection the socket server frees unserved (refused, or the server stopping).
    FSocketServer->OnClientDropped = [this](TObject *, TRudeSocket *S) { LoginEnded(S); };
    // The handler is looked up when a connection is shut, not now, so OnPreLoginClosed may be
    // assigned after construction.
    FPreLogin.OnShut = [this](const QString &Address, const QString &Why) {
        if (OnPreLoginClosed)
            OnPreLoginClosed(this, Address, Why);
    };
}

// The log goes off first, so the teardown calls no log handler. The server is stopped while both
// objects still exist, since SetActive uses both, and the socket server goes before the user list
// because its callbacks look records up there.
TRudeIOSocketServerMessageWire::~TRudeIOSocketServerMessageWire()
{
    Log = false;
    SetActive(false);
    delete FSocketServer;
    FSocketServer = nullptr;
    delete FUserList;
    FUserList = nullptr;
}

bool TRudeIOSocketServerMessageWire::GetActive() const
{
    return FSocketServer && FSocketServer->Active();
}

void TRudeIOSocketServerMessageWire::SetActive(bool Value)
{
    // While the component is designed or loaded, a request to start is turned into a stop, so no
    // port is opened then.
    if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading))
        Value = false;
    // Setting the present state does nothing. The second stop, made by the base destructor after
    // the derived one, ends here.
    if (!FSocketServer || Value == FSocketServer->Active())
        return;
    if (Value) {
        ApplyPreLoginLimits();
        FPreLogin.StartWatch();
        // The watch runs before the first connection can be accepted. If the port cannot be
        // opened, the watch is stopped again and the caller gets the exception, so a failed start
        // leaves nothing running.
        try {
            FSocketServer->SetActive(true);
        } catch (...) {
            FPreLogin.StopWatch();
            throw;
        }
        return;
    }
    // Stopping goes from the outside in: first the watch over logins, then the socket server with
    // its connections, and then the counts, records and Kerberos state those connections were
    // using. Clearing the list earlier would take records from under workers still serving them.
    FPreLogin.StopWatch();
    FSocketServer->SetActive(false);
    FPreLogin.Clear();
    FUserList->Clear();
    ReleaseKerberos();
}

// Called at the start and again for each accepted socket, so changed properties count from the
// next connection on. A negative setting is taken as 0, for example -5 connections or -1 ms.
void TRudeIOSocketServerMessageWire::ApplyPreLoginLimits()
{
    TRudePreLoginLimits limits;
    limits.Total = std::max<std::int32_t>(0, MaxUnauthenticated);
    limits.PerAddress = std::max<std::int32_t>(0, MaxUnauthenticatedPerAddress);
    limits.Deadline = std::chrono::milliseconds(std::max<std::int32_t>(0, LoginDeadlineMs));
    FPreLogin.SetLimits(limits);
}

// Marks a connection that may have just this number of requests. ProcessNativePacket counts them
// through FPreLogin.Request and closes the connection after the last one has been handled.
void TRudeIOSocketServerMessageWire::KeepAsTrial(TUserRecord *U, int Requests)
{
    if (U && U->TheClient())
        FPreLogin.KeepAsTrial(U->TheClient(), Requests);
}

std::uint16_t TRudeIOSocketServerMessageWire::Port() const
{
    if (!FSocketServer)
        return 0;
    // A running server reports the port it really got, which differs from the configured one when
    // that is 0 and the system picks a free port.
    return FSocketServer->Active() ? FSocketServer->BoundPort() : FSocketServer->Port();
}

void TRudeIOSocketServerMessageWire::SetPort(std::uint16_t Value)
{
    FSocketServer->SetPort(Value);
}

int TRudeIOSocketServerMessageWire::CheckerPeriod() const
{
    return FSocketServer ? FSocketServer->CheckerPeriod() : 0;
}

void TRudeIOSocketServerMessageWire::SetCheckerPeriod(int Value)
{
    FSocketServer->SetCheckerPeriod(Value);
}

// ---------------------------------------------------------------- connections

void TRudeIOSocketServerMessageWire::GetSocket(TObject *, TRudeSocket *&Sock, TSocket S, sockaddr_in &Addr)
{
    // Only the object is made here; the TLS handshake runs on the connection's worker, so a
    // slow or hostile client cannot hold up the listener.
    if (UseSSL) {
        // The key and certificate files are set now, but TLS itself is switched on later, in
        // SocketClientHandshake. Until then the object is just a socket that can be counted,
        // refused or dropped.
        auto *s = new TServerSSLSocket(S, Addr, true);
        s->SetSSLPrivateKeyFile(SSLPrivateKeyFile);
        s->SetSSLCertificateFile(SSLCertificateFile);
        Sock = s;
    } else {
        Sock = new TRudeSocket(S, Addr, true);
    }
    // Counted from here, before a worker takes it: connections that wait for a worker count too.
    ApplyPreLoginLimits();
    // A refusal deletes the socket object here, so Sock must go back as null, or the caller would
    // hold a freed pointer. The refusal is reported through OnSSLAcceptFailed even when UseSSL is
    // off, so its handler has to expect plain connections too.
    if (!FPreLogin.Admit(Sock, Addr.sin_addr.s_addr)) {
        // Every one of them is in the middle of its login: the newcomer is closed at once.
        if (OnSSLAcceptFailed)
            OnSSLAcceptFailed(this, RudeIPv4Text(Addr.sin_addr.s_addr) + QLatin1Char(':') + QString::number(ntohs(Addr.sin_port)),
                              QStringLiteral("refused: %1 connections are in their login").arg(FPreLogin.Count()));
        delete Sock;
        Sock = nullptr;
    }
}

// Takes a connection out of the pre-login count when it goes away: after a failed handshake, when
// it is dropped unserved, or at its disconnect. A successful login leaves the count through
// FPreLogin.LoggedIn instead.
void TRudeIOSocketServerMessageWire::LoginEnded(TRudeSocket *Client)
{
    FPreLogin.Ended(Client);
}

void TRudeIOSocketServerMessageWire::SocketClientConnect(TObject *, TRudeSocket *Sock)
{
    try {
        SocketClientHandshake(Sock);
    } catch (...) {
        // The worker drops the connection without a disconnect notice: a record made before the
        // failure (a connect handler that raised) goes with it, never left behind pointing at a
        // freed socket.
        LoginEnded(Sock);
        FUserList->DeleteClient(Sock);
        // Raised again, since the exception is what tells the worker that this connection is not
        // to be served.
        throw;
    }
}

void TRudeIOSocketServerMessageWire::SocketClientHandshake(TRudeSocket *Sock)
{
    // A plain socket, or any socket while UseSSL is off, skips the handshake and becomes a user at
    // once.
    if (auto *s = dynamic_cast<TServerSSLSocket *>(Sock); s && UseSSL) {
        s->SetSSLEnabled(true);
        // Non-blocking mode lasts for the handshake alone; blocking mode is set again below,
        // before the first frame is read. A timeout of 0 or less is raised to 1.
        s->SetNonBlockMode(true);
        s->SetSSLAcceptTimeout(std::max<std::int32_t>(SSLAcceptTimeout, 1));
        const auto failed = [&](const QString &Reason) {
            const QString peer = RemoteAddress(s) + QLatin1Char(':') + QString::number(RemotePort(s));
            RecordServerActivity(nullptr, QStringLiteral("SSL Accept failed: ") + Reason, s);
            if (OnSSLAcceptFailed)
                OnSSLAcceptFailed(this, peer, Reason);
        };
        // The handshake can fail in two ways: it raises, or it returns with the socket closed.
        // Both are logged, reported to OnSSLAcceptFailed and end in an exception, so
        // DoClientConnect is reached only after a success.
        try {
            s->SSLDoAccept(s->SocketHandle());
        } catch (const std::exception &E) {
            failed(RudeExceptionMessage(E));
            throw;
        }
        // A failed handshake has closed the connection: it never becomes a user, and the
        // worker reports it as a socket error.
        if (!IsValid(s)) {
            const QString reason =
                s->SSLAcceptError().isEmpty() ? QStringLiteral("connection lost") : s->SSLAcceptError();
            failed(reason);
            throw ERudeIOSocketError(QStringLiteral("SSL Accept: ") + reason, WSAECONNABORTED);
        }
        s->SetNonBlockMode(false);
        // Handshakes run on many workers at once.
        std::lock_guard<std::mutex> g(FSSLClientCertLock);
        // These two fields are shared by all connections and hold the names from the latest
        // handshake, not a pair for each user. The lock ends with this block, so the connect
        // handler below runs without it.
        FSSLClientCert_SubjectName = s->SSLPeerCertSubjectName();
        FSSLClientCert_IssuerName = s->SSLPeerCertIssuerName();
    }
    DoClientConnect(Sock);
}

void TRudeIOSocketServerMessageWire::DoClientConnect(TRudeSocket *Client)
{
    // The record is in the list before the handler runs, so the handler can already use it and
    // look it up.
    TUserRecord *u = AddClient(Client);
    if (OnClientConnect)
        OnClientConnect(this, u);
}

void TRudeIOSocketServerMessageWire::SocketClientDisconnect(TObject *, TRudeSocket *Sock)
{
    DoClientDisconnect(Sock);
}

// The record is deleted last, because the handler still receives it. Exceptions from the lookup
// and from the handler are swallowed, so that neither can keep a dead connection's record in the
// list.
void TRudeIOSocketServerMessageWire::DoClientDisconnect(TRudeSocket *Client)
{
    LoginEnded(Client);
    try {
        TUserRecord *u = FUserList->Lookup(Client);
        // A connection the server ended is not reported, whether its record went first or
        // waited for a handler to finish.
        if (u && !u->MustLeaveWorking() && OnClientDisconnect) {
            try {
                OnClientDisconnect(this, u);
            } catch (...) {
            }
        }
    } catch (...) {
    }
    FUserList->DeleteClient(Client);
}

void TRudeIOSocketServerMessageWire::SocketError(TRudeSocket *S, int ErrorCode)
{
    QString msg;
    DoClientError(S, msg, ErrorCode);
}

// The handler may change both the text and the code. The general text is filled in when the text
// is still empty and the code is not 0; a handler that sets the code to 0 leaves the text empty.
void TRudeIOSocketServerMessageWire::DoClientError(TRudeSocket *Client, QString &ErrorMsg, int &ErrorCode)
{
    if (OnClientError)
        OnClientError(this, Client, ErrorMsg, ErrorCode);
    if (ErrorMsg.isEmpty() && ErrorCode != 0)
        ErrorMsg = QStringLiteral("Socket Error # ");
}

bool TRudeIOSocketServerMessageWire::SocketIdle(TObject *, TRudeSocket *S, int IdleTime)
{
    // A socket without a record answers false and a record without a handler true; otherwise the
    // handler's own answer goes back to the socket server. The idle time stored here is reset by
    // SocketExecute when the next frame comes.
    TUserRecord *u = FUserList->Lookup(S);
    if (!u)
        return false;
    u->SetIdle(IdleTime);
    return OnClientIdle ? OnClientIdle(this, u, IdleTime) : true;
}

TUserRecord *TRudeIOSocketServerMessageWire::AddClient(TRudeSocket *Client)
{
    return FUserList->AddClient(Client);
}

// U is set in either case: to the record found, or to null when the answer is true.
bool TRudeIOSocketServerMessageWire::NotInUserList(TRudeSocket *Client, TUserRecord *&U)
{
    U = FUserList->Lookup(Client);
    return U == nullptr;
}

QString TRudeIOSocketServerMessageWire::RemoteAddress(TRudeSocket *Client)
{
    return Client ? Client->GetRemoteAddr() : QString();
}

std::uint16_t TRudeIOSocketServerMessageWire::RemotePort(TRudeSocket *Client)
{
    return Client ? Client->GetRemotePort() : 0;
}

void TRudeIOSocketServerMessageWire::DoUserListchange(TUserRecord *U, TUserRecordState Action)
{
    // Whatever happens to a record ends a handshake its connection had under way; a new
    // record on a reused socket never inherits one either.
    if (U)
        ForgetKerberosSession(U->TheClient());
    if (OnUserListChange)
        OnUserListChange(this, U, Action);
}

bool TRudeIOSocketServerMessageWire::IsValid(TRudeSocket *Socket)
{
    // A connection that is being ended is no place for replies any more.
    return Socket && Socket->SocketHandle() != INVALID_SOCKET && !Socket->IsShut();
}

// Ends a connection in one of three ways: called from another thread it only shuts it, called from
// a handler of its own messages it marks the record and shuts the connection, and otherwise it
// removes the record and disconnects the socket at once. After the last way the caller must not
// use the record again.
void TRudeIOSocketServerMessageWire::DisconnectClient(TRudeSocket *Client)
{
    if (!Client)
        return;
    if (!RudeServesOnThisThread(Client)) {
        // Another thread: the connection's worker may be waiting on it or reading from it right
        // now, so the connection is only shut here, never closed or freed. The worker wakes,
        // finds the end, and deletes the record and closes the connection itself; the record is
        // marked as ended by the server, so that its end is not reported as the client's leaving.
        // The list's lock keeps the record and its socket from going meanwhile: the worker
        // takes the record out of the list before it frees the socket.
        FUserList->LockList();
        // The socket is shut only if its record is still listed. Without a record the worker may
        // have freed the socket already, so the pointer must not be followed.
        if (TUserRecord *u = FUserList->Lookup(Client)) {
            u->UserIsDead();
            Client->ShutDown();
        }
        FUserList->UnLockList();
        return;
    }
    // A connection already shut or closed needs nothing more from here; the worker finishes it.
    if (!IsValid(Client))
        return;
    // A handler of one of the connection's messages may end it: the record is still in use
    // then, so only the connection ends now and the record goes when the worker lets go.
    if (TUserRecord *u = FUserList->Lookup(Client); u && u->InProgress()) {
        u->UserIsDead();
        Client->ShutDown();
        return;
    }
    // The record goes before the socket, because it points at the socket.
    FUserList->DeleteClient(Client);
    FSocketServer->DoDisconnectSocket(this, Client);
}

// ---------------------------------------------------------------- frames

void TRudeIOSocketServerMessageWire::SocketExecute(TObject *, TRudeSocket *S)
{
    // A frame has arrived, so the connection is no longer idle. Trouble with the lookup is ignored
    // here, as ReceiveString looks the record up again.
    try {
        if (TUserRecord *u = FUserList->Lookup(S))
            u->ResetIdle();
    } catch (...) {
    }
    try {
        const QByteArray payload = ReadStringFromSocket(S);
        // A connection handling its login is not the one to make room for a newcomer.
        FPreLogin.SetBusy(S, true);
        // The busy mark is taken back on both ways out; left set, it would keep the connection
        // from making room for others after its message is done.
        try {
            ReceiveString(S, payload);
        } catch (...) {
            FPreLogin.SetBusy(S, false);
            throw;
        }
        FPreLogin.SetBusy(S, false);
    } catch (const std::exception &E) {
        // A failed read or an unhandled error ends the connection: the stream may have stopped in
        // the middle of a frame, and then nothing tells where the next one begins.
        S->ForceDisconnect = true;
        DisconnectClient(S);
        RecordServerActivity(nullptr, QStringLiteral("Socket Execute ") + RudeExceptionMessage(E), S);
    }
}

// A plain frame is a four-byte length and then that many bytes. The result is empty when the
// length is 0 or the connection has been ended here, and ReceiveString takes an empty payload as
// nothing to do.
QByteArray TRudeIOSocketServerMessageWire::ReadStringFromSocket(TRudeSocket *Socket)
{
    // Over TLS the frame comes through the TLS layer, which applies the same limit (and raises,
    // which closes the connection); a browser there speaks TLS, not a bare method word.
    if (auto *t = dynamic_cast<TServerSSLSocket *>(Socket); t && t->SSLEnabled())
        return t->ReadString();
    char head[4];
    if (Socket->Recv(head, 4) != 4) {
        // The peer went away in the middle of a length.
        Socket->ForceDisconnect = true;
        DisconnectClient(Socket);
        return {};
    }
    // This test has to come before the length is worked out: read as a length, "GET " would be
    // 542393671. The browser is sent to WebRedirectLocation and the connection ends, with the rest
    // of its request unread.
    if (IsHttpWord(head)) {
        const QByteArray answer = QByteArray("HTTP/1.1 302 Found\r\nLocation: ") + WebRedirectLocation + "\r\n\r\n";
        Socket->Send(answer.constData(), answer.size());
        DisconnectClient(Socket);
        return {};
    }
    // The length is little-endian: the bytes 10 01 00 00 (hex) give 0x110, or 272. Without the
    // casts to uchar, a byte of 0x80 or more could be a negative char and fill the upper bits with
    // ones.
    const std::uint32_t len = std::uint32_t(uchar(head[0])) | std::uint32_t(uchar(head[1])) << 8 |
                              std::uint32_t(uchar(head[2])) << 16 | std::uint32_t(uchar(head[3])) << 24;
    // Checked before the buffer is made, so a client cannot have memory set aside merely by naming
    // a large length.
    if (len > Socket->PacketLimit()) {
        Socket->ForceDisconnect = true;
        DisconnectClient(Socket);
        return {};
    }
    QByteArray payload(qsizetype(len), Qt::Uninitialized);
    const qint64 got = len ? Socket->Recv(payload.data(), len) : 0;
    // The buffer starts out uninitialized, so it is cut to the bytes that came: 40 received of 100
    // leaves 40, and an error result below 0 leaves none.
    payload.truncate(qsizetype(std::max<qint64>(got, 0)));
    return payload;
}

// Checks, opens and parses one payload, then hands the message to ProcessNativePacket. S is taken
// by value because the envelope is opened in place.
void TRudeIOSocketServerMessageWire::ReceiveString(TRudeSocket *Client, QByteArray S)
{
    if (S.isEmpty())
        return;
    TUserRecord *u = FUserList->Lookup(Client);
    if (!u)
        return;
    // A payload has to begin with four zero bytes, which are then cut off. Anything else is not
    // this protocol and ends the connection.
    if (S.size() < 4 || S[0] != 0 || S[1] != 0 || S[2] != 0 || S[3] != 0) {
        DisconnectClient(Client);
        return;
    }
    S.remove(0, 4);
    std::int64_t taken = 0;
    const bool opened = OpenEnvelope(u, S, taken);
    // Holds the inflated bytes as taken until this method returns, by whichever way, so a message
    // counts against the room of all connections while its handler works on it. It refers to the
    // variable rather than copying it, and so sees the final amount.
    struct TGiveBack
    {
        TRudeIOSocketServerMessageWire *W;
        std::int64_t &Taken;
        ~TGiveBack() { W->GiveBackInflated(Taken); }
    } giveBack{this, taken};
    // Other failures, such as data that does not inflate, just drop the message and leave the
    // connection open. The flag belongs to the thread, so it tells of the OpenEnvelope call made
    // just above.
    if (!opened) {
        // A message past its bounds closes the connection, as a frame past its limit does.
        if (tOverBound) {
            tOverBound = false;
            Client->ForceDisconnect = true;
            DisconnectClient(Client);
        }
        return;
    }
    // Too short to hold a message header: the message is dropped without an answer, and the
    // connection stays.
    if (S.size() < RudeServerMessageHeaderSize)
        return;
    TRudeMessageReader reader;
    reader.StringSetup(S);
    // The server has ended this user meanwhile, so a message that was already on its way is no
    // longer handled.
    if (u->MustLeaveWorking()) {
        DisconnectClient(Client);
        return;
    }
    try {
        // False means that the connection is to be closed. The record u may be deleted during this
        // call, so it is not used afterwards.
        if (!ProcessNativePacket(Client, S.size(), &reader, u))
            DisconnectClient(Client);
    } catch (...) {
        // A failing handler has answered (or not) already; the connection stays.
    }
}

bool TRudeIOSocketServerMessageWire::ProcessClientMessage(TUserRecord *U, TRudeMessageReader *Reader)
{
    // While the record is in progress, DisconnectClient does not delete it but only marks it and
    // shuts the connection, so a handler may end its own connection.
    U->IncProgress();
    try {
        if (Reader->Token() == ATCodedMessage) {
            const std::int32_t id = Reader->ReadInteger(0);
            const QString text = FromAnsi(Reader->ReadString(1));
            // An id of -1 together with an empty text is taken as no message at all.
            if (id != -1 || !text.isEmpty())
                DoCodedMessage(U, id, text);
        }
    } catch (...) {
    }
    U->DecProgress();
    // The reader lives on the stack of ReceiveString, so the record must not keep a pointer to it.
    // Exceptions are swallowed above so that this line and DecProgress are reached.
    U->SetReader(nullptr);
    return true;
}

void TRudeIOSocketServerMessageWire::DoCodedMessage(TUserRecord *U, std::int32_t MsgID, const QString &Msg)
{
    if (OnCodedMessage)
        OnCodedMessage(this, U, MsgID, Msg);
}

// ---------------------------------------------------------------- login

bool TRudeIOSocketServerMessageWire::ProcessNativePacket(TRudeSocket *Client, qint64, TRudeMessageReader *Reader,
                                                         TUserRecord *&U)
{
    // Sorts a message into one of three kinds: a further Kerberos token, a login, or ordinary work
    // of a known user. True keeps the connection, false has ReceiveString close it.
    U = nullptr;
    bool verified = false;
    // Answers false just when a Kerberos handshake waits for another token: nothing is decided
    // then, and the connection stays if it has a record. An exception is logged and counts as a
    // login that did not succeed.
    const auto authenticate = [&](bool Kerberos) -> bool {
        try {
            if (Kerberos ? !MessageAuthenticateKerberos(Reader, Client, U, verified) : false)
                return false;
            if (!Kerberos)
                MessageAuthenticate(Reader, Client, U, verified);
        } catch (const std::exception &E) {
            verified = false;
            RecordServerActivity(nullptr, QStringLiteral("Message Authenticate failed: ") + RudeExceptionMessage(E),
                                 nullptr);
        }
        return true;
    };
    if (Reader->Token() == ATKerberosExchange && !Reader->Flags.Contains(itAuthenticationInfo)) {
        if (!authenticate(true))
            return U != nullptr;
    } else if (Reader->Flags.Contains(itAuthenticationInfo)) {
        // The login settles how this connection speaks. These settings come before authentication
        // because the login result is already sent under them. A login without itAllowMode1 leaves
        // DataProtocol as it was.
        Client->SetUnicodeClient(Reader->Flags.Contains(itUnicode));
        if (Reader->Flags.Contains(itAllowMode1))
            Client->DataProtocol = dpMode1;
        if (!authenticate(Reader->Flags.Contains(itAuthenticationKerberos)))
            return U != nullptr;
    } else {
        U = FUserList->Lookup(Client);
        if (!U)
            return false;
        verified = U->LoggedIn();
        if (!verified)
            return true; // nothing but a login is heard before one succeeds
    }
    // A failed login removes the record and closes the connection. U is the caller's variable too,
    // so it is cleared before the record it points at is deleted.
    if (!verified) {
        if (U) {
            U = nullptr;
            FUserList->DeleteClient(Client);
        }
        return false;
    }
    // Reached for each message of a verified user, not just for the login. A login message goes on
    // from here as well, so its own token is handled next and it counts as a request.
    FPreLogin.LoggedIn(Client);
    // A trial connection is closed once it has had its few answers.
    const bool more = FPreLogin.Request(Client);
    U->SetReader(Reader);
    if (!ProcessClientMessage(U, Reader))
        return false;
    // The handler may have ended the connection, or a send may have failed; either one closes it
    // now.
    return more && UserRecordValid(U, false);
}

void TRudeIOSocketServerMessageWire::MessageAuthenticate(TRudeMessageReader *Reader, TRudeSocket *Client,
                                                         TUserRecord *&U, bool &Verified)
{
    // Stays null and unverified when the user list gives no record, which makes
    // ProcessNativePacket close the connection.
    U = nullptr;
    Verified = false;
    const QString userName = FromAnsi(Reader->UserName());
    QString password = FromAnsi(Reader->Password());
    U = FUserList->AddUser(Client, userName, password, lmCredentials);
    password.fill(QChar(0));
    if (!U)
        return;
    try {
        // The client's parameters and application name go into the record first, so the login
        // handler can already read them.
        ProcessClientWireParams(U, Reader);
        DoClientLogin(U, userName, U->Password(), Verified);
    } catch (...) {
        // DoClientLogin wipes the password on its own way out; this covers a failure before it got
        // that far.
        U->WipePassword();
        throw;
    }
}

bool TRudeIOSocketServerMessageWire::MessageAuthenticateKerberos(TRudeMessageReader *Reader, TRudeSocket *Client,
                                                                 TUserRecord *&U, bool &Verified)
{
    // The result tells whether the login is decided, and Verified how. A first message starts a
    // handshake and returns false; each token after it returns false while more are wanted and
    // true once the handshake has failed or led to a login.
    Verified = false;
    if (Reader->Flags.Contains(itAuthenticationInfo)) {
        // A new login: whatever this connection negotiated before is dropped.
        ForgetKerberosSession(Client);
        std::shared_ptr<TRudeKerberosAcceptorCredentials> credentials = KerberosCredentials();
        // The client's token limit is the third field from the end, or the fourth when a data set
        // origin is appended: of 5 fields, index 2 or index 1. A message with too few fields gives
        // a negative index and is treated as a limit of 0.
        const int at = Reader->Count() - (Reader->Flags.Contains(itContainsDataSetOrigin) ? 4 : 3);
        const std::int32_t agreed = credentials && at >= 0 ? SetKerberosMaxToken(Reader->ReadInteger(at))
                                                           : SetKerberosMaxToken(0);
        // The connection's packet limit is raised to hold a token and 1024 bytes around it, and is
        // not lowered: with 12000 agreed it becomes at least 13024.
        Client->SetPacketLimit(std::max(Client->PacketLimit(), std::uint32_t(agreed) + 1024));
        // The client's name is not known yet. The record starts with an empty one, and the name is
        // set when the handshake completes.
        U = FUserList->AddUser(Client, QString(), QString(), lmKerberos);
        if (!U)
            return true;
        // An agreed size of 0 means no usable credentials or no usable limit from the client. The
        // client gets a failed login as its answer.
        if (agreed == 0) {
            RecordServerActivity(U, QStringLiteral("Kerberos login not available"), nullptr);
            DoClientLoginFailed(U);
            return true;
        }
        {
            // Stored after AddUser, because a change reported for a record goes through
            // DoUserListchange, which forgets the handshake of that socket.
            std::lock_guard g(FKerberosLock);
            FKerberosSessions[Client] = std::make_shared<TRudeKerberosAcceptContext>(credentials, agreed);
        }
        ProcessClientWireParams(U, Reader);
        SendString(U, ServerMessageToString(ATKerberosInit, 0, {agreed}, Client->DataProtocol), ZlibCompressLevel);
        return false;
    }

    U = FUserList->Lookup(Client);
    if (!U)
        return true;
    // A token is heard only inside a handshake this connection started.
    std::shared_ptr<TRudeKerberosAcceptContext> session = KerberosSession(Client);
    if (!session) {
        RecordServerActivity(U, QStringLiteral("Kerberos token without a login"), nullptr);
        DoClientLoginFailed(U);
        return true;
    }
    QByteArray in;
    // A missing or empty stream becomes an empty token. The bytes are copied, as the stream is
    // freed at the end of this statement.
    if (std::unique_ptr<TMemoryStream> stream = Reader->ReadStream(0); stream && stream->GetSize() > 0)
        in = QByteArray(static_cast<const char *>(stream->Memory()), qsizetype(stream->GetSize()));
    QByteArray out;
    const TRudeKerberosAcceptContext::TStep step = session->Step(in, out);
    if (step == TRudeKerberosAcceptContext::ksFailed) {
        ForgetKerberosSession(Client);
        RecordServerActivity(U, QStringLiteral("Kerberos login failed: ") + session->Error(), nullptr);
        DoClientLoginFailed(U);
        return true;
    }
    // A last token is sent too, ahead of the login result, since the client may need it to
    // complete its own side of the handshake.
    if (!out.isEmpty())
        SendString(U, ServerMessageToString(ATKerberosExchange, 0, {out}, Client->DataProtocol), ZlibCompressLevel);
    if (step == TRudeKerberosAcceptContext::ksContinue)
        return false;
    // The local shared pointer keeps the context alive after its map entry is gone, so the
    // client's name can still be read.
    ForgetKerberosSession(Client);
    const QString name = session->ClientName();
    U->SetUserName(name);
    // Kerberos has proved the name, so the login handler gets it with an empty password and can
    // still refuse the user.
    DoClientLogin(U, name, QString(), Verified);
    return true;
}

bool TRudeIOSocketServerMessageWire::InitKerberos()
{
    return KerberosCredentials() != nullptr;
}

// The agreed size is the smaller of what the client offers and KerberosPackageMaxToken. With a
// package maximum of 12000, an offer of 65536 gives 12000 and one of 8000 gives 8000; an offer of
// 0 or less, or missing credentials, gives 0. The field holds the latest result for the whole
// wire, while each handshake is given its own.
std::int32_t TRudeIOSocketServerMessageWire::SetKerberosMaxToken(std::int32_t Value)
{
    std::int32_t agreed = 0;
    if (Value > 0 && InitKerberos())
        agreed = std::max(0, std::min(Value, KerberosPackageMaxToken.load()));
    FKerberosMaxToken = agreed;
    return agreed;
}

// The lock is held while the credentials are acquired, so logins arriving together acquire them
// once and share them.
std::shared_ptr<TRudeKerberosAcceptorCredentials> TRudeIOSocketServerMessageWire::KerberosCredentials()
{
    QString error;
    {
        std::lock_guard g(FKerberosLock);
        if (FKerberosCredentials)
            return FKerberosCredentials;
        // Not kept on failure: a keytab put in place later is found by the next login.
        auto credentials = std::make_shared<TRudeKerberosAcceptorCredentials>();
        if (credentials->Acquire(KerberosKeytab, KerberosServicePrincipal)) {
            FKerberosCredentials = credentials;
            return credentials;
        }
        error = credentials->Error();
    }
    // Logged after the lock is released, because the log handler is outside code that may call
    // back into this wire.
    RecordServerActivity(nullptr, QStringLiteral("Kerberos credentials: ") + error, nullptr);
    return nullptr;
}

// Hands out a shared pointer, so the context outlives a ForgetKerberosSession that comes while the
// caller is using it.
std::shared_ptr<TRudeKerberosAcceptContext> TRudeIOSocketServerMessageWire::KerberosSession(TRudeSocket *Client)
{
    std::lock_guard g(FKerberosLock);
    const auto it = FKerberosSessions.find(Client);
    return it == FKerberosSessions.end() ? nullptr : it->second;
}

void TRudeIOSocketServerMessageWire::ForgetKerberosSession(TRudeSocket *Client)
{
    // Declared before the guard and therefore destroyed after it: the context is freed with the
    // lock already released.
    std::shared_ptr<TRudeKerberosAcceptContext> gone;
    std::lock_guard g(FKerberosLock);
    const auto it = FKerberosSessions.find(Client);
    if (it == FKerberosSessions.end())
        return;
    gone = std::move(it->second);
    FKerberosSessions.erase(it);
}

// Both are swapped out under the lock and freed after it. With the credentials gone, the first
// Kerberos login after a restart acquires them anew and so sees a changed keytab.
void TRudeIOSocketServerMessageWire::ReleaseKerberos()
{
    std::map<TRudeSocket *, std::shared_ptr<TRudeKerberosAcceptContext>> sessions;
    std::shared_ptr<TRudeKerberosAcceptorCredentials> credentials;
    {
        std::lock_guard g(FKerberosLock);
        sessions.swap(FKerberosSessions);
        credentials.swap(FKerberosCredentials);
    }
}

void TRudeIOSocketServerMessageWire::ProcessClientWireParams(TUserRecord *U, TRudeMessageReader *Reader)
{
    // Parameters come only with an ATCodedParams message; any other login has none and leaves the
    // record as it is.
    if (!U || Reader->Token() != ATCodedParams)
        return;
    auto list = TRudeParamList::CreateFromTokenizedString(Reader->ReadString(1), U->TheClient()->DataProtocol);
    if (!list || list->Count() == 0)
        return;
    list->CopyParams(U->ParamList());
    if (TRudeParamItem *info = U->ParamList()->FindParam(QStringLiteral("~ClientWireInfo"))) {
        // This parameter holds a second list packed into its text. The text is copied out before
        // the parameter is deleted, and the deletion keeps this inner list out of what handlers
        // see as the client's parameters.
        const QByteArray form = ToAnsi(info->AsString());
        auto wireInfo = TRudeParamList::CreateFromTokenizedString(form, U->TheClient()->DataProtocol);
        U->ParamList()->DeleteParam(QStringLiteral("~ClientWireInfo"));
        if (wireInfo) {
            if (TRudeParamItem *p = wireInfo->FindParam(QStringLiteral("ApplicationName")))
                U->SetAppName(p->AsString());
            if (TRudeParamItem *p = wireInfo->FindParam(QStringLiteral("ApplicationVersion")))
                U->SetAppVersion(p->AsString());
        }
    }
}

void TRudeIOSocketServerMessageWire::DoClientLogin(TUserRecord *U, const QString &UserName, const QString &Password,
                                                   bool &Verified)
{
    // The handler decides first, then a database session is assigned, which may still turn the
    // login down, and after that the result is sent and the state change made. The params filled
    // on the way travel to the client with the result.
    Verified = false;
    if (!U)
        return;
    TRudeParamList params;
    params.SetDataProtocol(U->TheClient() ? U->TheClient()->DataProtocol : dpMode0);
    try {
        if (OnClientLogin) {
            OnClientLogin(this, U->TheClient(), U, UserName, Password, Verified, &params);
            if (Verified)
                DoAssignDatabaseSession(U, &params, Verified);
        } else {
            // Without a login handler this property alone decides, and no database session is
            // asked for.
            Verified = AllowLoginWithoutHandler;
        }
        // Wiped as soon as nothing needs it, before the send that may take long. The second wipe,
        // after the try block, is for handlers that raised before this line.
        U->WipePassword();
        SendClientLoginResult(U, Verified, &params, ZlibCompressLevel);
    } catch (const std::exception &E) {
        // No result is sent when the handler raises. Verified is false then, and
        // ProcessNativePacket closes the connection, which is all the client sees.
        Verified = false;
        RecordServerActivity(U, QStringLiteral("Client login failed: ") + RudeExceptionMessage(E), nullptr);
    }
    U->WipePassword();
    U->DoStateChange(Verified ? tuLoginSuccess : tuLoginFail);
}

// Answers a login that failed before the login handler was asked. The handler here may add
// parameters to the answer, or suppress it by raising; the password is wiped and the state change
// made in either case.
void TRudeIOSocketServerMessageWire::DoClientLoginFailed(TUserRecord *U)
{
    if (!U)
        return;
    TRudeParamList params;
    params.SetDataProtocol(U->TheClient() ? U->TheClient()->DataProtocol : dpMode0);
    bool answer = true;
    if (OnClientLoginFailed) {
        try {
            OnClientLoginFailed(this, U->TheClient(), U, &params);
        } catch (...) {
            answer = false;
        }
    }
    if (answer) {
        try {
            SendClientLoginResult(U, false, &params, ZlibCompressLevel);
        } catch (...) {
        }
    }
    U->WipePassword();
    U->DoStateChange(tuLoginFail);
}

void TRudeIOSocketServerMessageWire::SendClientLoginResult(TUserRecord *U, bool Verified,
                                                           TRudeParamList *ParamsForClient,
                                                           TZlibCompressLevel CompressionLevel)
{
    // The message is the Verified flag followed by the parameter list. For a dpMode1 connection
    // one more entry is added to the caller's list first.
    if (!UserRecordValid(U, false))
        return;
    if (U->TheClient()->DataProtocol == dpMode1)
        ParamsForClient->FastAdd(QStringLiteral("~ServerWideSupportInfo"), Variant(std::int32_t(dpMode1)));
    SendString(U, ServerMessageToString(ATClientLogin, 0, {Verified, ParamsForClient->AsTokenizedString(false)}),
               CompressionLevel);
}

// The base wire has no database, so the login stays as the handler decided it.
void TRudeIOSocketServerMessageWire::DoAssignDatabaseSession(TUserRecord *, TRudeParamList *, bool &) {}

// For callers that keep no account of the inflated size: the room is given back at once, so it is
// held only during the call. The flag is cleared so that it does not outlast the call on this
// thread.
bool TRudeIOSocketServerMessageWire::OpenEnvelope(TUserRecord *UserRecord, QByteArray &TheData)
{
    std::int64_t taken = 0;
    const bool opened = OpenEnvelope(UserRecord, TheData, taken);
    GiveBackInflated(taken);
    tOverBound = false;
    return opened;
}

// Undoes SealEnvelope in reverse order: decryption, then inflation. All failures become false,
// with tOverBound telling a message past its bounds from a damaged one. Taken may be above 0 even
// after a failure, and the caller has to give it back either way.
bool TRudeIOSocketServerMessageWire::OpenEnvelope(TUserRecord *UserRecord, QByteArray &TheData, std::int64_t &Taken)
{
    Taken = 0;
    tOverBound = false;
    try {
        if (Encryption == etUserDefined && OnEncryption)
            OnEncryption(this, UserRecord, TheData, false);
        if (Compression == acUserDefined) {
            if (OnCompression)
                OnCompression(this, UserRecord, TheData, false, 0);
        } else if (Compression == acRudeZLib) {
            // What a client really sends inflates to a bounded size, and all connections together
            // take a bounded room: a small compressed message cannot blow up into gigabytes.
            const std::int64_t max = MaxInflatedMessage;
            // A user who has not logged in gets the fixed pre-login limit, whatever the properties
            // say. After that MaxInflatedMessage counts if it is above 0, or else the general
            // limit of the decompressor.
            const std::int64_t limit = !UserRecord || !UserRecord->LoggedIn() ? RudeServerPreLoginInflateLimit
                                       : max > 0                              ? max
                                                                              : ZLibMaxDecompressedSize();
            const std::int64_t total = MaxInflatedTotal;
            const auto grow = [&](std::int64_t By) {
                // Adds first and checks the sum, so two workers cannot both take the last room.
                // With a total of 100 and 80 in use, 30 more makes 110, is taken back and refused;
                // 20 more makes exactly 100 and is granted. A total of 0 or less sets no bound,
                // but the count is still kept, so that giving back balances.
                if (total > 0 && FInflatedNow.fetch_add(By) + By > total) {
                    FInflatedNow -= By;
                    return false;
                }
                if (total <= 0)
                    FInflatedNow += By;
                Taken += By;
                return true;
            };
            try {
                ZLibDecompressStringBounded(TheData, limit, grow);
            } catch (const Exception &E) {
                // The kind of failure is known just by its text, so the words "exceeds" and "no
                // memory" in the decompressor's messages must stay as they are; otherwise such a
                // message would be dropped without closing the connection.
                tOverBound = E.Message.contains(QLatin1String("exceeds")) || E.Message.contains(QLatin1String("no memory"));
                if (tOverBound && OnMessageRefused)
                    OnMessageRefused(this, UserRecord ? UserRecord->UserName() + QStringLiteral(" from ") +
                                                            UserRecord->IPAddress()
                                                      : QString(),
                                     E.Message);
                RecordServerActivity(nullptr,
                                     QStringLiteral("ZlibDecompressString(%1:%2)").arg(TheData.size()).arg(HexDump(TheData)),
                                     nullptr);
                throw;
            } catch (...) {
                RecordServerActivity(nullptr,
                                     QStringLiteral("ZlibDecompressString(%1:%2)").arg(TheData.size()).arg(HexDump(TheData)),
                                     nullptr);
                throw;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Compresses before it encrypts, since encrypted bytes hardly compress, and OpenEnvelope relies on
// this order. Unlike OpenEnvelope it lets a failure out, so that no half-made envelope is sent.
void TRudeIOSocketServerMessageWire::SealEnvelope(TUserRecord *UserRecord, QByteArray &TheData,
                                                  TZlibCompressLevel CompressionLevel)
{
    if (Compression == acUserDefined) {
        if (OnCompression)
            OnCompression(this, UserRecord, TheData, true, CompressionLevel);
    } else if (Compression == acRudeZLib) {
        try {
            ZLibCompressString(TheData, CompressionLevel);
        } catch (...) {
            RecordServerActivity(nullptr,
                                 QStringLiteral("ZlibCompressString(%1:%2,%3)")
                                     .arg(TheData.size())
                                     .arg(HexDump(TheData))
                                     .arg(int(CompressionLevel)),
                                 nullptr);
            throw;
        }
    }
    if (Encryption == etUserDefined && OnEncryption)
        OnEncryption(this, UserRecord, TheData, true);
}

void TRudeIOSocketServerMessageWire::SendString(TUserRecord *UserRecord, const QByteArray &S,
                                                TZlibCompressLevel CompressionLevel)
{
    if (!UserRecordValid(UserRecord, false))
        return;
    // A copy, because sealing changes the data in place and the caller's message must stay as it
    // was.
    QByteArray data = S;
    SealEnvelope(UserRecord, data, CompressionLevel);
    InternalSendString(UserRecord, data);
    // An answer has been given for the request in work. This also holds after a failed write, as
    // InternalSendString keeps write errors to itself.
    UserRecord->SetRequireResponse(false);
}

void TRudeIOSocketServerMessageWire::SendParts(TUserRecord *UserRecord, const std::vector<QByteArray> &Parts,
                                               TZlibCompressLevel CompressionLevel)
{
    if (!UserRecordValid(UserRecord, false))
        return;
    // Level 0 without user encryption means the bytes go out as they are, so the parts can be sent
    // from where they lie. In any other case they are joined and take the ordinary way through
    // SendString.
    const bool stored = Compression == acRudeZLib && CompressionLevel == 0 && !(Encryption == etUserDefined && OnEncryption);
    if (!stored) {
        QByteArray all;
        for (const QByteArray &p : Parts)
            all.append(p);
        SendString(UserRecord, all, CompressionLevel);
        return;
    }
    // The checksum ends the stream: a large reply's is summed on another thread while the blocks
    // go out; a small one's at once, where starting a thread would cost more than the sum.
    constexpr std::int64_t cChecksumAside = 256 * 1024;
    TZLibStoredStream stream;
    ZLibStoredStream(Parts, stream, true);
    // Declared after the stream it works on, so it is destroyed first. The destructor of a future
    // from std::async waits for its thread, so the thread cannot outlive the stream, even when
    // nothing is written or the write raises.
    std::future<void> checksum;
    // A stream of 262143 bytes is summed here, one of 262144 or more on another thread.
    if (stream.Size < cChecksumAside) {
        ZLibStoredStreamChecksum(Parts, stream);
    } else {
        try {
            checksum = std::async(std::launch::async, [&] { ZLibStoredStreamChecksum(Parts, stream); });
        } catch (const std::system_error &) {
            ZLibStoredStreamChecksum(Parts, stream); // no thread to be had
        }
    }
    try {
        if (IsValid(UserRecord->TheClient()))
            UserRecord->TheClient()->WriteFrame(stream.Pieces, [&] {
                // Waits for the sum to be finished and raises here whatever failed on the other
                // thread. After a sum made on this thread there is no future to wait for.
                if (checksum.valid())
                    checksum.get();
            });
    } catch (const std::exception &E) {
        RecordServerActivity(nullptr, QStringLiteral("Socket Internal SendString ") + RudeExceptionMessage(E), nullptr);
        // From now on UserRecordValid is false for this user, so later sends are skipped and
        // ProcessNativePacket closes the connection.
        UserRecord->SetSocketErrorPresented(true);
    }
    UserRecord->SetRequireResponse(false);
}

// Write errors are logged and marked on the record instead of raised, so a handler sending a reply
// is not interrupted by a client that has gone.
void TRudeIOSocketServerMessageWire::InternalSendString(TUserRecord *UserRecord, const QByteArray &S)
{
    try {
        if (!S.isEmpty() && IsValid(UserRecord->TheClient()))
            UserRecord->TheClient()->WriteString(S);
    } catch (const std::exception &E) {
        RecordServerActivity(nullptr, QStringLiteral("Socket Internal SendString ") + RudeExceptionMessage(E), nullptr);
        UserRecord->SetSocketErrorPresented(true);
    }
}

// A record is fit for sending while it exists, has had no socket error and its connection is
// neither closed nor being ended. RaiseException turns the answer false into an exception.
bool TRudeIOSocketServerMessageWire::UserRecordValid(TUserRecord *TheUser, bool RaiseException)
{
    const bool ok = TheUser && !TheUser->SocketErrorPresented() && IsValid(TheUser->TheClient());
    if (!ok && RaiseException)
        throw Exception(QStringLiteral("Invalid TUserRecord"));
    return ok;
}

// ---------------------------------------------------------------- log and certificate

void TRudeIOSocketServerMessageWire::RecordServerActivity(TUserRecord *U, const QString &Msg, TRudeSocket *Sock)
{
    if (!Log || !OnLogEvent)
        return;
    QString m;
    m.reserve(Msg.size());
    // Characters below 32 are dropped, so text from a client cannot break an entry into several
    // lines: "a", CR, LF, "b" becomes "ab".
    for (QChar c : Msg)
        if (c.unicode() >= 32)
            m += c;
    // An entry ends with address, port and user name for a live user, with address and port for a
    // bare socket, and has just a prefix otherwise. A user whose connection has ended falls
    // through to the later forms.
    if (U && IsValid(U->TheClient())) {
        OnLogEvent(this, U,
                   m + QStringLiteral(" -> ") + RemoteAddress(U->TheClient()) + QLatin1Char(':') +
                       QString::number(RemotePort(U->TheClient())) + QLatin1Char(':') + U->UserName());
    } else if (Sock) {
        OnLogEvent(this, nullptr,
                   m + QStringLiteral(" -> ") + RemoteAddress(Sock) + QLatin1Char(':') + QString::number(RemotePort(Sock)));
    } else {
        OnLogEvent(this, nullptr, QStringLiteral("[ServerMsg]") + m);
    }
}

QString TRudeIOSocketServerMessageWire::GetSSLErrorString()
{
    // Tells a warning from an error for the text returned. A certificate that runs out in 29 days
    // gives a text with the flag false, one with 30 days left gives no text, and one that is not
    // yet valid, expired or impossible to verify gives a text with the flag true.
    FLastSSLErrorFatal = false;
    if (SSLCertificateFile.isEmpty())
        return {};
    QByteArray subject, issuer;
    int days = 0;
    const int r = X509Verify(QString::fromLocal8Bit(SSLCertificateFile), subject, issuer, days);
    switch (r) {
    case 0:
        if (days < 30)
            return QStringLiteral("Platnost SSL certifikátu vyprší za %1 dnů").arg(days);
        return {};
    case 1:
        FLastSSLErrorFatal = true;
        return QStringLiteral("SSL certifikát zatím není platný");
    case 2:
        FLastSSLErrorFatal = true;
        return QStringLiteral("Platnost SSL certifikátu vypršela");
    default:
        FLastSSLErrorFatal = true;
        return QStringLiteral("Platnost SSL certifikátu se nepodařilo ověřit");
    }
}

// ---------------------------------------------------------------- database plug-in

TRudeIODataBasePlugin::~TRudeIODataBasePlugin()
{
    // Wire and plug-in point at each other, so whichever goes first clears the other's pointer.
    // The test leaves alone a wire that has since been given another plug-in.
    if (FServerWire && FServerWire->DataBasePlugin() == this)
        FServerWire->SetDataBasePlugin(nullptr);
}

// ---------------------------------------------------------------- the wire of server programs

TRudeIOSocketServerWire::TRudeIOSocketServerWire(TComponent *AOwner) : TRudeIOSocketServerMessageWire(AOwner) {}

// The server is stopped here and not left to the base destructor: by then this class's part would
// be gone while workers might still be running its methods.
TRudeIOSocketServerWire::~TRudeIOSocketServerWire()
{
    Log = false;
    SetActive(false);
    if (FDataBasePlugin && FDataBasePlugin->ServerWire() == this)
        FDataBasePlugin->SetServerWire(nullptr);
}

void TRudeIOSocketServerWire::SetDataBasePlugin(TRudeIODataBasePlugin *Value)
{
    // The former plug-in is released only if it still points at this wire; one already moved to
    // another wire keeps its new link.
    if (FDataBasePlugin && FDataBasePlugin != Value && FDataBasePlugin->ServerWire() == this)
        FDataBasePlugin->SetServerWire(nullptr);
    FDataBasePlugin = Value;
    if (Value)
        Value->SetServerWire(this);
}

void TRudeIOSocketServerWire::Notification(TComponent *AComponent, TOperation Operation)
{
    TRudeIOSocketServerMessageWire::Notification(AComponent, Operation);
    auto *plugin = dynamic_cast<TRudeIODataBasePlugin *>(AComponent);
    if (!plugin)
        return;
    // A plug-in being removed is forgotten, so no pointer to it stays behind. One inserted under
    // the same owner is taken on by itself, but only while none is set.
    if (Operation == opRemove && plugin == FDataBasePlugin) {
        plugin->SetServerWire(nullptr);
        FDataBasePlugin = nullptr;
    } else if (Operation == opInsert && !FDataBasePlugin && plugin->Owner() == Owner()) {
        SetDataBasePlugin(plugin);
    }
}

void TRudeIOSocketServerWire::DoAssignDatabaseSession(TUserRecord *U, TRudeParamList *P, bool &Verified)
{
    // A repeated login on the same connection replaces the session. The record owns it, so the
    // earlier one goes now; only forgetting it would lose it (and whatever it holds open).
    TComponent *earlier = U->DatabaseSession();
    // Unlinked before it is deleted, so the record does not point at a freed session in between.
    U->SetDatabaseSession(nullptr);
    if (earlier && U->DisposeOfSession())
        delete earlier;
    // Without a plug-in there is no database to serve, and the login stands without a session.
    if (!FDataBasePlugin)
        return;
    TComponent *session = nullptr;
    if (OnAssignPersisentSession)
        OnAssignPersisentSession(this, U, session, P, Verified);
    // With a plug-in set, a login needs a session: none made means the login is refused. A session
    // made by a handler that then set Verified to false belongs to nobody and is deleted.
    if (!session)
        Verified = false;
    else if (Verified)
        U->SetDatabaseSession(session);
    else
        delete session;
}

bool TRudeIOSocketServerWire::ProcessClientMessage(TUserRecord *U, TRudeMessageReader *Reader)
{
    // Keeps the record from being deleted while its message is in work, as in the base wire;
    // DecProgress below must match it.
    U->IncProgress();
    U->SetReader(Reader);
    const std::int32_t token = Reader->Token();
    bool freeLater = false;
    try {
        switch (token) {
        case ATDBServerMethod:
        case ATDBServerMethodExec:
        case ATDBGetNextPacket:
            RudeLaunchDBWork(this, FDataBasePlugin, U, Reader, token);
            break;
        case ATDBCloseQuery:
            // A close that came with the next request (a refresh: the old rows closed, the new
            // opened) lets go of its statement now and leaves the rest to after that request.
            freeLater = NextRequestWaiting(U);
            U->CloseQuery(Reader->ComponentOrigin(), freeLater);
            break;
        case ATCodedMessage:
            // Unlike the base wire, this passes on a message with id -1 and an empty text too.
            DoCodedMessage(U, Reader->ReadInteger(0), FromAnsi(Reader->ReadString(1)));
            break;
        case ATCodedStream: {
            const std::int32_t id = Reader->ReadInteger(0);
            DoCodedStream(U, id, Reader->ReadStream(1));
            break;
        }
        case ATCodedParams:
            DoCodedParamList(U, Reader);
            break;
        case ATSendGetCodedParams:
            DoCodedReturnParamList(U, Reader);
            break;
        // Unknown tokens are ignored and the connection stays. The last token of a Kerberos login
        // also ends here, after the login itself is done.
        default:
            break;
        }
    } catch (const std::exception &E) {
        RecordServerActivity(U, QStringLiteral("Process client message ") + RudeExceptionMessage(E), nullptr);
    }
    // Also frees what an earlier close put off: a close with the next request waiting skips this,
    // and the request after it comes through here and frees both.
    if (!freeLater)
        U->FreeClosedQueries();
    U->DecProgress();
    U->SetReader(nullptr);
    return true;
}

void RudeLaunchDBWork(TRudeIOSocketServerWire *AServerWire, TRudeIODataBasePlugin *DBPlugin, TUserRecord *U,
                      TRudeMessageReader *Reader, std::int32_t Token)
{
    // Without a plug-in a database request goes unanswered.
    if (!DBPlugin)
        return;
    U->SetReader(Reader);
    // Set before the work starts; SendString and SendParts clear it once a reply has gone out.
    U->SetRequireResponse(Token != ATDBCloseQuery);
    try {
        // A close is carried out even for a user the server has ended, as it lets go of a
        // statement; other work is skipped then.
        if (Token == ATDBCloseQuery)
            DBPlugin->ProcessPacketQueryClose(U);
        else if (!U->MustLeaveWorking()) {
            if (Token == ATDBServerMethod)
                DBPlugin->ProcessServerMethod(U);
            else if (Token == ATDBServerMethodExec)
                DBPlugin->ProcessServerMethodExec(U);
            else if (Token == ATDBGetNextPacket)
                DBPlugin->ProcessGetNextPacket(U);
        }
    } catch (const std::exception &E) {
        if (AServerWire) {
            const QString msg = RudeExceptionMessage(E);
            // The event gets the text with the token in front, such as "[5]text" for a token of 5,
            // and the client gets it plain. A failure in the event handler is swallowed so that
            // the client still hears of the first error.
            if (AServerWire->OnException) {
                try {
                    AServerWire->OnException(AServerWire, U, QLatin1Char('[') + QString::number(Token) +
                                                                 QLatin1Char(']') + msg);
                } catch (...) {
                }
            }
            AServerWire->ProcessClientException(U, ATDBException, msg);
        }
    }
    // Comes after the error reply, because ProcessClientException takes the signature of the
    // request from this reader.
    U->SetReader(nullptr);
}

void TRudeIOSocketServerWire::DoCodedStream(TUserRecord *U, std::int32_t MsgID, std::unique_ptr<TMemoryStream> MS)
{
    // An absent stream is replaced by an empty one, so the handler always has an object to read.
    // The stream is freed on return, and a handler must copy what it wants to keep.
    if (!MS)
        MS = std::make_unique<TMemoryStream>();
    if (OnCodedStream)
        OnCodedStream(this, U, MsgID, MS.get());
}

void TRudeIOSocketServerWire::DoCodedParamList(TUserRecord *U, TRudeMessageReader *Reader)
{
    // Field 0 is the message id and field 1 the packed list. The list is freed when the handler
    // returns and may be null if the text gave none.
    auto list = TRudeParamList::CreateFromTokenizedString(Reader->ReadString(1), U->TheClient()->DataProtocol);
    if (OnCodedParamList)
        OnCodedParamList(this, U, Reader->ReadInteger(0), list.get());
}

void TRudeIOSocketServerWire::DoCodedReturnParamList(TUserRecord *U, TRudeMessageReader *Reader)
{
    auto list = TRudeParamList::CreateFromTokenizedString(Reader->ReadString(1), U->TheClient()->DataProtocol);
    TRudeParamList answer;
    // Without a handler the client still gets an answer, an empty list. A handler that raises
    // leaves it without one: the exception goes up to ProcessClientMessage, which logs it.
    if (OnCodedReturnParamList)
        OnCodedReturnParamList(this, U, Reader->ReadInteger(0), list.get(), &answer);
    try {
        // Carries the signature of the request, which ties the answer to it.
        SendString(U, ServerMessageToString(ATSendGetCodedParams, Reader->Signature, {answer.AsTokenizedString(false)}),
                   ZlibCompressLevel);
    } catch (const std::exception &E) {
        RecordServerActivity(U, RudeExceptionMessage(E), nullptr);
    }
}

void TRudeIOSocketServerWire::SendCodedMessage(TUserRecord *U, std::int32_t MsgID, const QString &Msg)
{
    // SendString makes the same check, but here the record's socket is already needed to build the
    // message.
    if (!UserRecordValid(U, false))
        return;
    SendString(U, ServerMessageToString(ATCodedMessage, 0, {MsgID, Msg}, U->TheClient()->DataProtocol),
               ZlibCompressLevel);
}

void TRudeIOSocketServerWire::SendCodedParamList(TUserRecord *U, std::int32_t MsgID, TRudeParamList *ParamList)
{
    // ParamList is read before SendString checks the user, so it must not be null even when the
    // user is gone.
    SendString(U, ServerMessageToString(ATCodedParams, 0, {MsgID, ParamList->AsTokenizedString(false)}),
               ZlibCompressLevel);
}

void TRudeIOSocketServerWire::SendCodedStream(TUserRecord *U, std::int32_t MsgID, TMemoryStream *MS)
{
    // Takes the whole stream from its beginning, wherever its position stands, and leaves that
    // position alone.
    const QByteArray bytes(static_cast<const char *>(MS->Memory()), qsizetype(MS->GetSize()));
    SendString(U, ServerMessageToString(ATCodedStream, 0, {MsgID, bytes}), ZlibCompressLevel);
}

void TRudeIOSocketServerWire::ProcessClientException(TUserRecord *UserRecord, std::int32_t Token,
                                                     const QString &ErrorMsg)
{
    if (!UserRecordValid(UserRecord, false))
        return;
    const QString msg = ErrorMsg.isEmpty() ? QStringLiteral("RUDE Server Error") : ErrorMsg;
    RecordServerActivity(UserRecord, msg, nullptr);
    try {
        // While a request is in work the error carries its signature; outside one there is no
        // reader, and it is 0.
        const std::int32_t signature = UserRecord->Reader() ? UserRecord->Reader()->Signature : 0;
        SendString(UserRecord,
                   ServerMessageToString(Token, signature, {msg, std::int32_t(0)}, UserRecord->TheClient()->DataProtocol),
                   ZlibCompressLevel);
    } catch (...) {
    }
}

// The handler may reword the text meant for the client. If there is none, or it raises, the text
// stays as given, so an error in reporting does not hide the first one.
QString TRudeIOSocketServerWire::DoClientExceptionString(const std::exception *EObj, TUserRecord *UserRecord,
                                                         const QString &Msg)
{
    if (!OnClientExceptionString)
        return Msg;
    try {
        return OnClientExceptionString(this, UserRecord, EObj, Msg);
    } catch (...) {
        return Msg;
    }
}

// Called on the connection's own thread with no message in progress, this deletes the record, so U
// must not be used afterwards.
void TRudeIOSocketServerWire::DisconnectUser(TUserRecord *U)
{
    if (U)
        DisconnectClient(U->TheClient());
}

void TRudeIOSocketServerWire::SetTimeout(TUserRecord *UserRecord, int Timeout)
{
    if (UserRecord && IsValid(UserRecord->TheClient()))
        UserRecord->TheClient()->SetTimeout(std::uint32_t(Timeout));
}
