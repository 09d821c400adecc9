#pragma once
// The initiating side of a Kerberos sign-on through GSSAPI: the user's ticket cache gives the
// credentials, every step asks for mutual authentication, and all handles are released.
#include <QByteArray>
#include <QString>
#include <cstdint>

// GSSAPI's texts for a major and minor status, as one line (both ends of the handshake use it).
QString GssError(std::uint32_t Major, std::uint32_t Minor);

// The largest token the client announces; Kerberos tokens with a PAC fit well inside it.
constexpr std::uint32_t RudeKerberosMaxToken = 48000;

class TRudeKerberosContext
{
public:
    TRudeKerberosContext() = default;
    ~TRudeKerberosContext();
    TRudeKerberosContext(const TRudeKerberosContext &) = delete;
    TRudeKerberosContext &operator=(const TRudeKerberosContext &) = delete;

    // Acquires the current user's initiating credentials; false without a usable ticket.
    bool Init();
    bool Ready() const { return FCred != nullptr; }
    // Forgets the security context (a new exchange starts).
    void ResetContext();
    // One context step towards Target ("service/host@REALM" or "service@host"). Answers false
    // on failure (Error then tells why); Out receives the token to send, possibly empty.
    bool Step(const QByteArray &In, const QString &Target, QByteArray &Out);
    bool HasContext() const { return FContext != nullptr; }
    // The context is established and the server proved its identity.
    bool Complete() const { return FComplete; }
    const QString &Error() const { return FError; }

private:
    void *FCred = nullptr;    // gss_cred_id_t
    void *FContext = nullptr; // gss_ctx_id_t
    bool FComplete = false;
    QString FError;
};
