#include "server/ZephroServer.h"

#include "package/messaging/RudeIOParams.h"
#include "package/messaging/RudeIOServerMethods.h"
#include "package/messaging/RudeIOServerUsers.h"
#include "package/messaging/RudeIOServerWire.h"
#include "package/messaging/RudeIOSocket.h"
#include "platform/DateUtils.h"
#include "platform/Threads.h"
#include "server/ClientQueries.h"
#include "server/Database.h"
#include "server/FileStore.h"
#include "server/KerberosLogin.h"
#include "server/LoginThrottle.h"
#include "server/NamedQueries.h"
#include "server/OidcLogin.h"
#include "server/Passwords.h"
#include "server/ReconnectHashes.h"
#include "server/ServerLog.h"
#include "server/ServerSession.h"
#include "server/UsedTokens.h"
#include "server/Users.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QSslCertificate>

#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <map>

namespace zs {

namespace {

// Why the listening socket could not be made: the socket layer reports the Windows code of the
// error, an operator needs the system's words for it (an address in use, one this computer does
// not have, a port that needs rights).
QString ListenFailure(const std::exception &E)
{
    const QString Text = RudeExceptionMessage(E);
    const auto *Socket = dynamic_cast<const ERudeIOSocketError *>(&E);
    if (!Socket)
        return Text;
    for (int Errno = 1; Errno < 256; ++Errno)
        if (ErrnoToWSAError(Errno) == Socket->ErrorCode())
            return qt_error_string(Errno) + QStringLiteral(" (") + Text + u')';
    return Text;
}

// The longest a token login waits for the identity provider's answer.
constexpr int cOidcTimeoutMs = 10000;

// Coded messages of the session (ids as the client sends them).
constexpr std::int32_t cmClientVersion = 1001;
constexpr std::int32_t cmUserCount = 1002;
constexpr std::int32_t cmEcho = 1005;
constexpr std::int32_t cmLogToClient = 1011;
constexpr std::int32_t cmDatabaseState = 1012;
constexpr std::int32_t cmClientUpdateHash = 1026;
constexpr std::int32_t cmClearCache = 1014;
constexpr std::int32_t cmModules = 1018;
constexpr std::int32_t cmClientError = 1019;
constexpr std::int32_t cmLockState = 1020;
constexpr std::int32_t cmInstance = 1025;
constexpr std::int32_t cmSessionId = 1027;
constexpr std::int32_t cmStatistics = 1028;
constexpr std::int32_t cmPasswordHash = 1030;

// Reconnect hashes remembered per login (the newest few; a restart forgets them).
constexpr int cReconnectHashesPerUser = 4;
// A trial connection sends only short coded messages; it gets no logged-in user's frame size.
constexpr std::uint32_t cTrialPacketLimit = 64 * 1024;
// The messages a trial connection may send after its login: the questions of the server search
// and of the update check, a few times over; then it is closed.
constexpr int cTrialRequests = 8;
// Workers kept for logged-in sessions, beside those that connections before their login may take.
constexpr int cSessionWorkers = 1000;
// Client texts noted in the log are cut to this length.
constexpr int cLogTextMax = 400;

QString Clip(const QString &Text)
{
    return Text.size() > cLogTextMax ? Text.left(cLogTextMax) + QStringLiteral("…") : Text;
}

QString Who(TUserRecord *U)
{
    const QString name = U->UserName().isEmpty() ? QStringLiteral("(trial)") : U->UserName();
    return name + QStringLiteral(" from ") + U->IPAddress();
}

// The certificate and key are read here so that a wrong path or a mismatched pair stops the start
// with a clear message instead of failing every handshake later.
void CheckCertificate(const QString &CertFile, const QString &KeyFile)
{
    if (CertFile.isEmpty() || KeyFile.isEmpty())
        throw EServerStart(QStringLiteral("a TLS certificate and key are required"));
    const auto readPem = [](const QString &Path) {
        QFile f(Path);
        if (!f.open(QIODevice::ReadOnly))
            throw EServerStart(QStringLiteral("cannot read %1: %2").arg(Path, f.errorString()));
        return f.readAll();
    };
    const QByteArray cert = readPem(CertFile);
    QByteArray key = readPem(KeyFile);
    BIO *cb = BIO_new_mem_buf(cert.constData(), int(cert.size()));
    X509 *x = cb ? PEM_read_bio_X509(cb, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(cb);
    BIO *kb = BIO_new_mem_buf(key.constData(), int(key.size()));
    // No pass phrase callback: an encrypted key cannot be used unattended.
    EVP_PKEY *k = kb ? PEM_read_bio_PrivateKey(kb, nullptr, [](char *, int, int, void *) { return 0; }, nullptr)
                     : nullptr;
    BIO_free(kb);
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    QString error;
    if (!x)
        error = QStringLiteral("%1 holds no PEM certificate").arg(CertFile);
    else if (!k)
        error = QStringLiteral("%1 holds no unencrypted PEM private key").arg(KeyFile);
    else if (X509_check_private_key(x, k) != 1)
        error = QStringLiteral("the key %1 does not belong to the certificate %2").arg(KeyFile, CertFile);
    X509_free(x);
    EVP_PKEY_free(k);
    if (!error.isEmpty())
        throw EServerStart(error);
}

} // namespace

struct TZephroServer::TImpl
{
    TServerOptions &Options;
    TRudeIOSocketServerWire Wire;
    TRudeIODataBasePlugin Plugin;
    std::unique_ptr<TFileStore> FileStore;
    std::atomic<int> NextSessionId{1};
    std::atomic<qint64> Logins{0}, FailedLogins{0};
    QDateTime Started = QDateTime::currentDateTimeUtc();

    // Users verified by OnClientLogin, waiting for their session (same worker, same login).
    std::mutex PendingLock;
    std::map<TUserRecord *, TUserInfo> Pending;

    TLoginThrottle Throttle;

    explicit TImpl(TServerOptions &O) : Options(O), Throttle(O.LoginThrottle) {}

    std::unique_ptr<TDatabase> OpenDb() { return TDatabase::Open(Options.DatabasePath); }

    void Bind();
    void Login(TUserRecord *U, const QString &UserName, const QString &Password, bool &Verified,
               TRudeParamList *ParamsForClient);
    void AssignSession(TUserRecord *U, TComponent *&Session, TRudeParamList *ParamsForClient, bool &Verified);
    void CodedMessage(TUserRecord *U, std::int32_t MsgID, const QString &Msg);
    bool CheckReconnectHash(TDatabase &Db, const QString &Login, const QString &Password);
    int TestPassword(const QString &Login, const QString &Address, const QByteArray &Stored, const QString &Password);
    QString IssueReconnectHash(TUserRecord *U, const QString &Password);
    int ConnectedUsers();
    int Connections();
    bool DatabaseHealthy();
    QString Statistics();
};

void TZephroServer::TImpl::Bind()
{
    Wire.SetDataBasePlugin(&Plugin);
    Wire.OnClientLogin = [this](TObject *, TRudeSocket *, TUserRecord *U, const QString &UserName,
                                const QString &Password, bool &Verified, TRudeParamList *ParamsForClient) {
        Login(U, UserName, Password, Verified, ParamsForClient);
    };
    Wire.OnAssignPersisentSession = [this](TObject *, TUserRecord *U, TComponent *&Session,
                                           TRudeParamList *ParamsForClient, bool &Verified) {
        AssignSession(U, Session, ParamsForClient, Verified);
    };
    Wire.OnCodedMessage = [this](TObject *, TUserRecord *U, std::int32_t MsgID, const QString &Msg) {
        CodedMessage(U, MsgID, Msg);
    };
    Wire.OnException = [](TObject *, TUserRecord *U, const QString &Msg) {
        LogWarning(QStringLiteral("server method of %1 failed: %2").arg(U ? Who(U) : QStringLiteral("?"), Clip(Msg)));
    };
    // A connection whose handshake fails never becomes a user; without this line such a client
    // would be refused without a trace.
    // A peer that closes before its handshake is done (a port probe: a start script waiting for
    // the server, a client's server search) did nothing wrong: an information line.
    Wire.OnSSLAcceptFailed = [](TObject *, const QString &Peer, const QString &Reason) {
        if (Reason.contains(QLatin1String("unexpected eof while reading")))
            LogInfo(QStringLiteral("connection from %1 closed before its TLS handshake").arg(Peer));
        else
            LogWarning(QStringLiteral("TLS handshake with %1 failed: %2").arg(Peer, Clip(Reason)));
    };
    Wire.OnMessageRefused = [](TObject *, const QString &Whose, const QString &Why) {
        LogWarning(QStringLiteral("message of %1 refused, connection closed: %2").arg(Whose, Clip(Why)));
    };
    Wire.OnPreLoginClosed = [](TObject *, const QString &Address, const QString &Why) {
        LogWarning(QStringLiteral("connection from %1 closed before its login: %2").arg(Address, Why));
    };
    Wire.OnUserListChange = [](TObject *, TUserRecord *U, TUserRecordState Action) {
        TServerSession *s = Action == tuLoginSuccess ? TServerSession::Of(U) : nullptr;
        if (s && s->Trial() && U->TheClient())
            U->TheClient()->SetPacketLimit(cTrialPacketLimit);
    };
    // The program sends nothing while it is idle (unless told to keep the line busy): a time-out
    // for silent sessions is the operator's choice, off unless set.
    Wire.OnClientIdle = [this](TObject *, TUserRecord *U, int) {
        if (Options.SessionIdleTimeout <= 0 || !U->LoggedIn())
            return true;
        const double SilentS = (Now() - U->LastActivity()) * 86400.0;
        if (SilentS < Options.SessionIdleTimeout)
            return true;
        LogInfo(QStringLiteral("idle session closed after %1 s: %2").arg(Options.SessionIdleTimeout).arg(Who(U)));
        return false;
    };
    Wire.OnClientDisconnect = [this](TObject *, TUserRecord *U) {
        {
            std::lock_guard<std::mutex> g(PendingLock);
            Pending.erase(U);
        }
        if (U->LoggedIn())
            LogInfo(QStringLiteral("disconnected: %1").arg(Who(U)));
    };
}

void TZephroServer::TImpl::Login(TUserRecord *U, const QString &UserName, const QString &Password, bool &Verified,
                                 TRudeParamList *ParamsForClient)
{
    Verified = false;
    {
        std::lock_guard<std::mutex> g(PendingLock);
        Pending.erase(U);
    }
    const auto answer = [&](int Id, const QString &Cz, const QString &En) {
        ParamsForClient->CreateParam(ftInteger, QStringLiteral("ResultID"), ptOutput)->SetAsInteger(Id);
        ParamsForClient->CreateParam(ftString, QStringLiteral("Result"), ptOutput)->SetAsString(Cz);
        ParamsForClient->CreateParam(ftString, QStringLiteral("ResultEn"), ptOutput)->SetAsString(En);
        ParamsForClient->CreateParam(ftString, QStringLiteral("ServerTime"), ptOutput)
            ->SetAsString(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    const auto answerLocked = [&](std::uint64_t RetryMs) {
        answer(-3,
               QStringLiteral("Příliš mnoho neúspěšných pokusů o přihlášení, zkuste to znovu za %1 s.")
                   .arg((RetryMs + 999) / 1000),
               QStringLiteral("Too many failed login attempts, try again in %1 s.").arg((RetryMs + 999) / 1000));
        ++FailedLogins;
    };
    const bool kerberos = U->LoginMode() == lmKerberos;
    if (!kerberos && UserName.isEmpty() && Password.isEmpty()) {
        // A trial connection of the client's server search: it may only ask for the version, the
        // number of users and the database state.
        Verified = true;
        // It stays counted among the connections before their login: many of them lock no one out.
        Wire.KeepAsTrial(U, 1 + cTrialRequests); // the login message itself comes once more
        answer(0, QStringLiteral("Zkušební spojení"), QStringLiteral("Trial connection"));
        return;
    }
    std::optional<TUserInfo> user;
    try {
        std::unique_ptr<TDatabase> db = OpenDb();
        if (kerberos) {
            // The acceptor has proved the principal; it must be of our realm and one of our users.
            const QString login = KerberosLoginName(UserName, Options.KerberosRealm);
            if (!Options.Keytab.isEmpty() && !login.isEmpty())
                user = FindUser(*db, login);
            else if (!Options.Keytab.isEmpty())
                LogWarning(QStringLiteral("Kerberos login of %1 refused: not of the realm %2")
                               .arg(Clip(UserName), Options.KerberosRealm));
        } else if (IsOAuthLogin(UserName)) {
            // The token is checked by the provider named in the login, and only if it is ours.
            // Guessed tokens are counted against the address: the login names the provider, which
            // every user of it shares.
            std::uint64_t retryMs = 0;
            if (!Throttle.Reserve(QString(), U->IPAddress(), &retryMs)) {
                LogWarning(QStringLiteral("token login refused: %1, locked for %2 s after failed attempts")
                               .arg(U->IPAddress())
                               .arg((retryMs + 999) / 1000));
                answerLocked(retryMs);
                return;
            }
            QString Why;
            const std::optional<TOidcToken> Token = OidcCheckToken(
                {Options.OidcIssuer, Options.OidcCa, Options.OidcClientId, cOidcTimeoutMs}, UserName, Password, Why);
            if (Token && !FirstUseOfToken(*db, Password, Token->ExpiresAt, QDateTime::currentSecsSinceEpoch()))
                Why = QStringLiteral("the token was used before");
            else if (Token && !(user = FindUserByPerson(*db, Token->Person)))
                Why = QStringLiteral("person %1 is no user").arg(Token->Person);
            if (user)
                Throttle.Succeeded(QString(), U->IPAddress());
            else
                LogWarning(QStringLiteral("token login of %1 refused: %2").arg(Clip(UserName), Why));
        } else {
            // A login that failed too often lately is not looked at until its lockout has passed.
            // The attempt is taken before the password is looked at: parallel guesses cannot
            // all pass the limit before the first of them has failed.
            const QString login = TLoginThrottle::Canonical(UserName);
            std::uint64_t retryMs = 0;
            if (!Throttle.Reserve(login, U->IPAddress(), &retryMs)) {
                LogWarning(QStringLiteral("login refused: %1 from %2, locked for %3 s after failed attempts")
                               .arg(Clip(login), U->IPAddress())
                               .arg((retryMs + 999) / 1000));
                answerLocked(retryMs);
                return;
            }
            user = CheckLogin(*db, login, Password);
            if (!user && CheckReconnectHash(*db, login, Password))
                user = FindUser(*db, login);
            if (user)
                Throttle.Succeeded(login, U->IPAddress());
        }
    } catch (const Exception &E) {
        LogError(QStringLiteral("login of %1: database: %2").arg(Who(U), E.Message));
        answer(-2, QStringLiteral("Databáze není dostupná."), QStringLiteral("The database is not available."));
        ++FailedLogins;
        return;
    }
    if (!user) {
        LogWarning(QStringLiteral("login refused: %1 (%2)")
                       .arg(Clip(UserName), kerberos                ? QStringLiteral("Kerberos")
                                            : IsOAuthLogin(UserName) ? QStringLiteral("token")
                                                                     : QStringLiteral("password")));
        answer(-1, QStringLiteral("Neplatné jméno nebo heslo."), QStringLiteral("Invalid user name or password."));
        ++FailedLogins;
        return;
    }
    U->SetUserName(user->Login);
    U->SetUID(std::int32_t(user->Id));
    answer(0, QStringLiteral("Přihlášení proběhlo úspěšně."), QStringLiteral("Login successful."));
    ParamsForClient->CreateParam(ftString, QStringLiteral("UserName"), ptOutput)->SetAsString(user->Login);
    ParamsForClient->CreateParam(ftString, QStringLiteral("UserDescr"), ptOutput)->SetAsString(user->Descr);
    {
        std::lock_guard<std::mutex> g(PendingLock);
        Pending[U] = *user;
    }
    Verified = true;
}

void TZephroServer::TImpl::AssignSession(TUserRecord *U, TComponent *&Session, TRudeParamList *, bool &Verified)
{
    std::optional<TUserInfo> user;
    {
        std::lock_guard<std::mutex> g(PendingLock);
        auto it = Pending.find(U);
        if (it != Pending.end()) {
            user = it->second;
            Pending.erase(it);
        }
    }
    const int id = NextSessionId++;
    U->SetSID(id);
    if (!user) {
        Session = new TServerSession(id);
        LogInfo(QStringLiteral("trial connection %1: %2").arg(id).arg(Who(U)));
        return;
    }
    try {
        // The session's password tests (the lock screen) go through the login's back-off.
        const QString login = user->Login, address = U->IPAddress();
        user->PeerAddress = address;
        TPasswordCheck check = [this, login, address](const QByteArray &Stored, const QString &Password) {
            return TestPassword(login, address, Stored, Password);
        };
        // The query session uses its connection under its request lock only.
        auto queries = std::make_unique<TNamedQuerySession>(TDatabase::OpenForOneThread(Options.DatabasePath),
                                                            *user, Options.IdleTransactionTimeout * 1000,
                                                            std::move(check));
        queries->SetTransactionAgeLimit(Options.TransactionAgeLimit * 1000);
        queries->SetStatementBudget(Options.StatementTimeLimit * 1000);
        Session = new TServerSession(std::move(queries), FileStore.get(), id);
    } catch (const Exception &E) {
        LogError(QStringLiteral("session of %1: database: %2").arg(Who(U), E.Message));
        Verified = false;
        return;
    }
    ++Logins;
    LogInfo(QStringLiteral("logged in: %1, session %2").arg(Who(U)).arg(id));
}

bool TZephroServer::TImpl::CheckReconnectHash(TDatabase &Db, const QString &Login, const QString &Password)
{
    QByteArray given = Password.toUtf8();
    const bool found =
        zs::CheckReconnectHash(Db, Login, given, StoredPasswordHash(Db, Login), QDateTime::currentSecsSinceEpoch());
    OPENSSL_cleanse(given.data(), size_t(given.size()));
    return found;
}

// A password test of a session (the lock screen), under the same back-off as the login.
int TZephroServer::TImpl::TestPassword(const QString &Login, const QString &Address, const QByteArray &Stored,
                                       const QString &Password)
{
    if (!Throttle.Reserve(Login, Address)) {
        LogWarning(QStringLiteral("password test of %1 from %2 refused: locked after failed attempts").arg(Login, Address));
        return cPasswordRefusedUnchecked;
    }
    if (VerifyPassword(Password, Stored)) {
        Throttle.Succeeded(Login, Address);
        return 1;
    }
    LogWarning(QStringLiteral("password test of %1 from %2 failed").arg(Login, Address));
    return -1;
}

// The hash the client keeps for its reconnect in place of the password. It is issued only for
// the session user's own password, is salted afresh each time (so it reveals nothing of the stored
// hash), is kept in the database (a restarted server and the other servers of the database know it),
// expires, and ends with the password it was issued for.
QString TZephroServer::TImpl::IssueReconnectHash(TUserRecord *U, const QString &Password)
{
    if (U->LoginMode() != lmCredentials || U->UserName().isEmpty())
        return {};
    // The question is a password test like any other.
    if (!Throttle.Reserve(U->UserName(), U->IPAddress())) {
        LogWarning(QStringLiteral("password hash refused for %1: locked after failed attempts").arg(Who(U)));
        return {};
    }
    std::optional<TUserInfo> user;
    QByteArray stored;
    try {
        std::unique_ptr<TDatabase> db = OpenDb();
        user = CheckLogin(*db, U->UserName(), Password);
        stored = StoredPasswordHash(*db, U->UserName());
    } catch (const Exception &E) {
        LogError(QStringLiteral("password hash for %1: database: %2").arg(Who(U), E.Message));
        return {};
    }
    if (!user) {
        LogWarning(QStringLiteral("password hash refused for %1: not the user's password").arg(Who(U)));
        return {};
    }
    Throttle.Succeeded(U->UserName(), U->IPAddress());
    const QByteArray hash = HashPassword(Password);
    try {
        std::unique_ptr<TDatabase> db = OpenDb();
        KeepReconnectHash(*db, U->UserName(), hash, stored,
                          QDateTime::currentSecsSinceEpoch() + Options.ReconnectHashLifetime, cReconnectHashesPerUser);
    } catch (const Exception &E) {
        LogError(QStringLiteral("password hash for %1: database: %2").arg(Who(U), E.Message));
        return {};
    }
    return QString::fromLatin1(hash);
}

int TZephroServer::TImpl::ConnectedUsers()
{
    TServerUserList *list = Wire.UserList();
    if (!list)
        return 0;
    int n = 0;
    list->LockList();
    for (int i = 0; i < list->Count(); ++i) {
        TUserRecord *u = list->GetUserRecord(i);
        TServerSession *s = u && u->LoggedIn() ? TServerSession::Of(u) : nullptr;
        if (s && !s->Trial())
            ++n;
    }
    list->UnLockList();
    return n;
}

int TZephroServer::TImpl::Connections()
{
    TServerUserList *list = Wire.UserList();
    return list ? list->Count() : 0;
}

bool TZephroServer::TImpl::DatabaseHealthy()
{
    try {
        return OpenDb()->IsHealthy();
    } catch (const Exception &) {
        return false;
    }
}

QString TZephroServer::TImpl::Statistics()
{
    const qint64 up = Started.secsTo(QDateTime::currentDateTimeUtc());
    return QStringLiteral("users %1, connections %2, logins %3, refused %4, up %5 d %6:%7:%8")
        .arg(ConnectedUsers())
        .arg(Connections())
        .arg(Logins.load())
        .arg(FailedLogins.load())
        .arg(up / 86400)
        .arg(up / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(up / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(up % 60, 2, 10, QLatin1Char('0'));
}

void TZephroServer::TImpl::CodedMessage(TUserRecord *U, std::int32_t MsgID, const QString &Msg)
{
    TServerSession *session = TServerSession::Of(U);
    // -1 is the login message itself, delivered once more after the login.
    if (!session || MsgID == -1)
        return;
    const auto reply = [&](const QString &Text) { Wire.SendCodedMessage(U, MsgID, Text); };
    // The questions of the client's server search: every connection may ask them.
    switch (MsgID) {
    case cmClientVersion:
        reply(Options.ClientVersion);
        return;
    case cmUserCount:
        reply(QString::number(ConnectedUsers()));
        return;
    case cmDatabaseState:
        reply(DatabaseHealthy() ? QStringLiteral("1") : QStringLiteral("0"));
        return;
    case cmClientUpdateHash: {
        // The archive's name and its hash, so that the answer names what it is about; an
        // archive the server does not know gets an empty hash.
        const auto it = Options.ClientUpdates.find(Msg);
        reply(Msg + QLatin1Char('=') + (it == Options.ClientUpdates.end() ? QString() : it->second));
        return;
    }
    default:
        break;
    }
    if (session->Trial()) {
        LogInfo(QStringLiteral("coded message %1 ignored on a trial connection %2").arg(MsgID).arg(Who(U)));
        return;
    }
    switch (MsgID) {
    case cmEcho:
        reply(Msg);
        break;
    case cmInstance:
        reply(Options.Instance);
        break;
    case cmSessionId:
        reply(QString::number(session->SessionId()));
        break;
    case cmStatistics:
        reply(Statistics());
        break;
    case cmPasswordHash:
        // The text is a password: never logged, never kept.
        reply(IssueReconnectHash(U, Msg));
        break;
    case cmLogToClient:
        U->SetLogToZephro(Msg == QLatin1String("1"));
        LogInfo(QStringLiteral("%1: log to client %2").arg(Who(U), Clip(Msg)));
        break;
    case cmClearCache:
        LogInfo(QStringLiteral("%1: clear cache (%2)").arg(Who(U), Clip(Msg)));
        break;
    case cmModules: {
        const QString kind = Msg.section(QLatin1Char(':'), 0, 0);
        const QString library = Msg.section(QLatin1Char(':'), 1, 1);
        if (kind == QLatin1String("1"))
            U->ModuleOpened(library);
        else if (kind == QLatin1String("0"))
            U->ModuleClosed(library);
        else if (kind == QLatin1String("2"))
            U->ModuleActivated(library);
        LogInfo(QStringLiteral("%1: module %2").arg(Who(U), Clip(Msg)));
        break;
    }
    case cmClientError:
        LogWarning(QStringLiteral("%1: client error: %2").arg(Who(U), Clip(Msg)));
        break;
    case cmLockState:
        U->ZephroLocked = Msg == QLatin1String("1");
        LogInfo(QStringLiteral("%1: lock state %2").arg(Who(U), Clip(Msg)));
        break;
    default:
        break;
    }
}

TZephroServer::TZephroServer(TServerOptions Options) : FOptions(std::move(Options)), FImpl(std::make_unique<TImpl>(FOptions))
{
    SetInstanceName(FOptions.Instance);
    FImpl->Bind();
}

TZephroServer::~TZephroServer()
{
    Stop();
}

void TZephroServer::Start()
{
    if (Active())
        return;
    // The database must open and carry our schema before anyone can log in.
    try {
        std::unique_ptr<TDatabase> db = FImpl->OpenDb();
        if (!db->IsHealthy())
            throw EServerStart(QStringLiteral("the database %1 does not answer").arg(FOptions.DatabasePath));
        CountUsers(*db);
        // A database of an older server gains what this one needs, and the program's own
        // queries are this server's.
        db->InitSchema();
        SeedClientQueries(*db);
        InitReconnectHashes(*db);
        InitUsedTokens(*db);
    } catch (const EServerStart &) {
        throw;
    } catch (const Exception &E) {
        throw EServerStart(QStringLiteral("cannot open the database %1: %2").arg(FOptions.DatabasePath, E.Message));
    }
    CheckCertificate(FOptions.TlsCert, FOptions.TlsKey);
    if (!FOptions.FileStoreDir.isEmpty()) {
        try {
            TFileStoreLimits limits;
            limits.Quota = FOptions.StoreQuota;
            FImpl->FileStore = std::make_unique<TFileStore>(FOptions.FileStoreDir, limits);
        } catch (const Exception &E) {
            throw EServerStart(QStringLiteral("cannot use the file store %1: %2").arg(FOptions.FileStoreDir, E.Message));
        }
    }
    if (!FOptions.Keytab.isEmpty()) {
        QFile keytab(FOptions.Keytab);
        if (!keytab.open(QIODevice::ReadOnly))
            throw EServerStart(QStringLiteral("cannot read the keytab %1: %2").arg(FOptions.Keytab, keytab.errorString()));
        if (FOptions.KerberosRealm.isEmpty())
            FOptions.KerberosRealm = KeytabRealm(FOptions.Keytab);
        if (FOptions.KerberosRealm.isEmpty())
            throw EServerStart(QStringLiteral("the keytab %1 names no realm; give --kerberos-realm").arg(FOptions.Keytab));
    }

    if (!FOptions.OidcCa.isEmpty() && QSslCertificate::fromPath(FOptions.OidcCa).isEmpty())
        throw EServerStart(QStringLiteral("cannot read a certificate authority from %1").arg(FOptions.OidcCa));

    TRudeIOSocketServerWire &w = FImpl->Wire;
    // Without a keytab of ours no Kerberos login is verified (see Login), whatever the system has.
    w.KerberosKeytab = QFile::encodeName(FOptions.Keytab);
    w.UseSSL = true;
    w.SSLCertificateFile = QFile::encodeName(FOptions.TlsCert);
    w.SSLPrivateKeyFile = QFile::encodeName(FOptions.TlsKey);
    w.SSLAcceptTimeout = FOptions.TlsHandshakeTimeout;
    w.MaxUnauthenticated = FOptions.MaxUnauthenticated;
    w.MaxUnauthenticatedPerAddress = std::min(FOptions.MaxUnauthenticatedPerAddress, FOptions.MaxUnauthenticated);
    w.LoginDeadlineMs = FOptions.LoginDeadline * 1000;
    w.MaxInflatedMessage = FOptions.MaxMessageBytes;
    w.MaxInflatedTotal = std::max(FOptions.MaxInflatedTotalBytes, FOptions.MaxMessageBytes);
    // The workers that connections before their login can take (those shut to make room finish
    // a moment later, so twice the limit) come on top of the sessions' own: however many clients
    // wait for their login, the logged-in sessions keep theirs.
    w.RudeSocketServer()->SetMaxThreads(cSessionWorkers + 2 * FOptions.MaxUnauthenticated);
    w.Compression = acRudeZLib;
    w.RudeSocketServer()->SetAddress(FOptions.ListenAddress);
    w.RudeSocketServer()->SetListenerPeriod(100);
    w.RudeSocketServer()->SetSoMaxCon(512);
    w.SetPort(FOptions.Port);
    try {
        w.SetActive(true);
    } catch (const std::exception &E) {
        throw EServerStart(QStringLiteral("cannot listen on %1:%2: %3")
                               .arg(FOptions.ListenAddress)
                               .arg(FOptions.Port)
                               .arg(ListenFailure(E)));
    }
    if (!w.GetActive())
        throw EServerStart(QStringLiteral("cannot listen on %1:%2").arg(FOptions.ListenAddress).arg(FOptions.Port));
    const QString certState = w.SSLErrorString();
    if (!certState.isEmpty())
        LogWarning(QStringLiteral("certificate %1: %2").arg(FOptions.TlsCert, certState));
}

void TZephroServer::Stop()
{
    FImpl->Wire.SetActive(false);
}

bool TZephroServer::Active() const
{
    return FImpl->Wire.GetActive();
}

std::uint16_t TZephroServer::Port() const
{
    return FImpl->Wire.Port();
}

int TZephroServer::ConnectedUsers() const
{
    return FImpl->ConnectedUsers();
}

bool TZephroServer::DatabaseHealthy()
{
    return FImpl->DatabaseHealthy();
}

TRudeIOSocketServerWire *TZephroServer::Wire() const
{
    return &FImpl->Wire;
}

} // namespace zs
