#pragma once
// The accepting side of a Kerberos sign-on through GSSAPI: the service keys come from a keytab,
// the credential is shared by every handshake of a server wire, and every connection negotiates
// in a security context of its own.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

// The largest token the Kerberos package handles, unless the server is told otherwise.
constexpr std::int32_t RudeKerberosPackageMaxToken = 48000;

class TRudeKerberosAcceptorCredentials
{
public:
    TRudeKerberosAcceptorCredentials() = default;
    ~TRudeKerberosAcceptorCredentials();
    TRudeKerberosAcceptorCredentials(const TRudeKerberosAcceptorCredentials &) = delete;
    TRudeKerberosAcceptorCredentials &operator=(const TRudeKerberosAcceptorCredentials &) = delete;

    // Keytab: a keytab name ("FILE:/path" or a plain path); empty takes KRB5_KTNAME or the
    // system default. Principal: the only service principal accepted ("service/host@REALM",
    // "service/host" in any realm, or the host-based "service@host"); empty accepts any
    // principal the keytab holds. False when the keytab has no usable key; Error tells why.
    bool Acquire(const QByteArray &Keytab, const QString &Principal);
    void *Handle() const { return FCred; } // gss_cred_id_t
    const QString &Error() const { return FError; }
    // Whether a ticket for the service principal Name ("service/host@REALM") may log in.
    bool IsAcceptedService(const QString &Name) const;

private:
    void *FCred = nullptr;
    QString FPrincipal;
    QString FError;
};

// One connection's handshake. Used by one thread at a time (the connection's worker).
class TRudeKerberosAcceptContext
{
public:
    enum TStep { ksFailed, ksContinue, ksComplete };

    TRudeKerberosAcceptContext(std::shared_ptr<TRudeKerberosAcceptorCredentials> Credentials, std::int32_t MaxToken);
    ~TRudeKerberosAcceptContext();
    TRudeKerberosAcceptContext(const TRudeKerberosAcceptContext &) = delete;
    TRudeKerberosAcceptContext &operator=(const TRudeKerberosAcceptContext &) = delete;

    // One step with the client's token; Out receives the token for the client (possibly
    // empty). An output token larger than the agreed maximum fails the step, as the client
    // could not take it.
    TStep Step(const QByteArray &In, QByteArray &Out);
    bool HasContext() const { return FContext != nullptr; }
    std::int32_t MaxToken() const { return FMaxToken; }
    // The authenticated client principal ("alice@REALM") once a step completed.
    const QString &ClientName() const { return FClientName; }
    const QString &Error() const { return FError; }

private:
    // The service principal the client's ticket was for.
    QString ServiceName() const;

    std::shared_ptr<TRudeKerberosAcceptorCredentials> FCredentials;
    std::int32_t FMaxToken;
    void *FContext = nullptr; // gss_ctx_id_t
    bool FComplete = false;
    QString FClientName;
    QString FError;
};
