#pragma once
// The application server: the package's server wire over TLS and zlib with the database plug-in,
// logins checked against the users table, one database session per logged-in user, the coded
// messages the client asks, and trial connections that may only ask for the server's state.
#include "platform/Exceptions.h"
#include "server/FileStoreRights.h"
#include "server/LoginThrottle.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class TRudeIOSocketServerWire;

namespace zs {

ZP_DECLARE_EXCEPTION(EServerStart, Exception);

struct TServerOptions
{
    QString DatabasePath;
    QString ListenAddress = QStringLiteral("127.0.0.1");
    std::uint16_t Port = 9355; // 0: the system picks a free one
    QString TlsCert, TlsKey;
    int TlsHandshakeTimeout = 5; // seconds a client has for its TLS handshake
    // Connections that may be in their handshake or before their login (trial connections
    // included) at once, in all and from one address; a newcomer past a limit closes the oldest
    // idle one.
    int MaxUnauthenticated = 64;
    int MaxUnauthenticatedPerAddress = 16;
    // Seconds from a connection's acceptance to its login; a trial connection ends then.
    int LoginDeadline = 10;
    // The most a logged-in client's message inflates to: the program's largest, a settings blob
    // or a whole file of the store (64 MiB), with room for the message around it.
    std::int64_t MaxMessageBytes = std::int64_t(65) * 1024 * 1024;
    // The most that the inflated messages of every session take at once.
    std::int64_t MaxInflatedTotalBytes = std::int64_t(512) * 1024 * 1024;
    QString FileStoreDir; // empty: no file store
    TFileStoreQuota StoreQuota; // per user
    // How long a transaction left open by QUERY_NOCOMMIT waits for the session's next request
    // before it is rolled back.
    int IdleTransactionTimeout = 30; // seconds
    // How long such a transaction may stay open at all, whatever its session asks meanwhile.
    int TransactionAgeLimit = 300; // seconds
    // The work of one request (or one packet of rows) is stopped past this, the client told.
    int StatementTimeLimit = 60; // seconds
    // Back-off for wrong passwords (login, lock screen, reconnect hash).
    TLoginThrottleOptions LoginThrottle;
    // A logged-in session silent this long is closed (its client reconnects); 0: never.
    int SessionIdleTimeout = 0; // seconds
    // How long a reconnect hash (coded message 1030) logs in.
    int ReconnectHashLifetime = 12 * 3600; // seconds
    QString ClientVersion; // answer to 1001
    // The program's update archives by name with their SHA-256 (lower-case hex): the answer to
    // 1026, which a client asks on a trial connection before it runs a downloaded update.
    std::map<QString, QString> ClientUpdates;
    QString Keytab;        // empty: no Kerberos logins
    QString KerberosRealm; // whose principals log in; empty: the keytab's realm
    QString Instance = QStringLiteral("ZUQV");
    // The identity provider whose access tokens log users in as "oauth2:<its host>"; empty: none.
    QString OidcIssuer;
    QString OidcCa; // authorities for its TLS besides the system's
    QString OidcClientId; // the program's client at the provider: only its tokens log in
};

class TZephroServer
{
public:
    explicit TZephroServer(TServerOptions Options);
    ~TZephroServer();
    TZephroServer(const TZephroServer &) = delete;
    TZephroServer &operator=(const TZephroServer &) = delete;

    // Opens the database, checks the certificate and key, and listens. Throws EServerStart with a
    // message for the operator.
    void Start();
    void Stop();
    bool Active() const;

    // The bound port while active.
    std::uint16_t Port() const;
    const TServerOptions &Options() const { return FOptions; }
    // Logged-in users, trial connections not counted (the answer to 1002).
    int ConnectedUsers() const;
    // Answer to 1012: the database answers.
    bool DatabaseHealthy();
    TRudeIOSocketServerWire *Wire() const;

private:
    struct TImpl;
    TServerOptions FOptions;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace zs
