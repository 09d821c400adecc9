#pragma once
// Logins by the access token of the browser sign-in: a client that signed in at the identity
// provider logs in as "oauth2:<provider host>" with the access token as its password. The server
// asks the provider's user-info endpoint with that token (TLS verified, 10 s at most) and takes the
// person number "sub" it names; the user linked to that person logs in. Tokens are never logged.
#include <QString>

#include <cstdint>
#include <optional>

namespace zs {

inline constexpr char16_t cOAuthLoginPrefix[] = u"oauth2:";

// True for a login name of the browser sign-in (whatever host it names).
bool IsOAuthLogin(const QString &UserName);

struct TOidcOptions
{
    QString Issuer; // the provider's base address (https://host[:port]); empty: no such logins
    QString CaFile; // authorities besides the system's (PEM)
    int TimeoutMs = 10000;
};

// The person the token belongs to, when UserName names this server's provider and the provider
// accepts the token; otherwise nullopt and Why says why (without the token).
std::optional<std::int64_t> OidcPersonOf(const TOidcOptions &Options, const QString &UserName, const QString &Token,
                                         QString &Why);

} // namespace zs
