#pragma once
// Logins by the access token of the browser sign-in: a client that signed in at the identity
// provider logs in as "oauth2:<provider host>" with the access token as its password. The server
// asks the provider's introspection endpoint about the token (TLS verified, 10 s at most) as the
// program's client: the token must be an active access token of that client from that issuer,
// not expired; its subject "sub" is the person number, and the user linked to that person logs in.
// Tokens are never logged.
#include <QString>

#include <cstdint>
#include <optional>

struct THttpResponse;

namespace zs {

inline constexpr char16_t cOAuthLoginPrefix[] = u"oauth2:";

// True for a login name of the browser sign-in (whatever host it names).
bool IsOAuthLogin(const QString &UserName);

struct TOidcOptions
{
    QString Issuer; // the provider's base address (https://host[:port]); empty: no such logins
    QString CaFile; // authorities besides the system's (PEM)
    QString ClientId; // the program's client at the provider: only its tokens log in
    int TimeoutMs = 10000;
};

struct TOidcToken
{
    std::int64_t Person = 0;
    std::int64_t ExpiresAt = 0; // seconds since 1970 (UTC)
};

// The person the token belongs to and when it expires, when UserName names this server's provider
// and the provider vouches for the token; otherwise nullopt and Why says why (without the token).
std::optional<TOidcToken> OidcCheckToken(const TOidcOptions &Options, const QString &UserName, const QString &Token,
                                         QString &Why);
// The token that the provider's introspection answer R vouches for; nullopt and Why otherwise.
std::optional<TOidcToken> OidcTokenOfIntrospection(const TOidcOptions &Options, const THttpResponse &R, QString &Why);

} // namespace zs
