/*
 * Acquires a Kerberos acceptor credential through GSSAPI and uses it to run the server side of a
 * handshake, token by token. One credential object is shared with the handshake contexts through a
 * shared_ptr, so it lives at least as long as the contexts that use it. Acquire has to succeed
 * before Step can get anywhere. Step then feeds each client token to the library until the context
 * completes, and accepts the result only if the ticket was issued for the configured principal.
 * Failures leave their reason in FError.
 */
#include "package/messaging/RudeIOServerKerberos.h"

#include "package/messaging/RudeIOKerberos.h"

#include <gssapi/gssapi.h>
#include <gssapi/gssapi_ext.h>
#include <gssapi/gssapi_krb5.h>

namespace {

// The length counts the nine bytes of the literal without its terminating zero. The const_cast is
// there because the GSSAPI field is a non-const pointer.
gss_OID_desc ServerKrbMechDesc = {9, const_cast<char *>("\x2a\x86\x48\x86\xf7\x12\x01\x02\x02")};

} // namespace

// ---------------------------------------------------------------- credentials

TRudeKerberosAcceptorCredentials::~TRudeKerberosAcceptorCredentials()
{
    if (FCred) {
        OM_uint32 minor = 0;
        gss_cred_id_t cred = static_cast<gss_cred_id_t>(FCred);
        gss_release_cred(&minor, &cred);
        FCred = nullptr;
    }
}

bool TRudeKerberosAcceptorCredentials::Acquire(const QByteArray &Keytab, const QString &Principal)
{
    // The first success wins: a later call returns true without looking at its Keytab or
    // Principal. After a failure FCred is still null, so another call tries again.
    if (FCred)
        return true;
    OM_uint32 minor = 0;
    gss_OID_set_desc mechs = {1, &ServerKrbMechDesc};
    // Borrows the bytes of Keytab, and the store below borrows this element; both stay alive until
    // the acquire call returns.
    gss_key_value_element_desc element = {"keytab", Keytab.constData()};
    gss_key_value_set_desc store = {1, &element};
    // Accepting only: the service needs no ticket of its own. No name is asked for here (a
    // named acquisition that fails loses memory in the library); the principal is checked on
    // each completed handshake instead.
    gss_cred_id_t cred = GSS_C_NO_CREDENTIAL;
    // An empty Keytab passes no store, which leaves the choice of keytab to the library's
    // defaults.
    const OM_uint32 major = gss_acquire_cred_from(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, &mechs, GSS_C_ACCEPT,
                                                  Keytab.isEmpty() ? GSS_C_NO_CRED_STORE : &store, &cred, nullptr,
                                                  nullptr);
    if (GSS_ERROR(major)) {
        FError = GssError(major, minor);
        return false;
    }
    FCred = cred;
    FPrincipal = Principal;
    FError.clear();
    return true;
}

bool TRudeKerberosAcceptorCredentials::IsAcceptedService(const QString &Name) const
{
    // With no principal configured, a ticket for any service the credential can accept passes.
    if (FPrincipal.isEmpty())
        return true;
    QString wanted = FPrincipal;
    // "service@host" names a host-based service in whatever realm.
    if (!wanted.contains(QLatin1Char('/')))
        wanted.replace(wanted.indexOf(QLatin1Char('@')), 1, QLatin1Char('/'));
    // With a realm the whole name must match. Without one the ticket's realm is cut off first:
    // "svc@host1" has become "svc/host1" and so matches "svc/host1@REALM".
    if (wanted.contains(QLatin1Char('@')))
        return Name == wanted;
    return Name.section(QLatin1Char('@'), 0, 0) == wanted;
}

// ---------------------------------------------------------------- one handshake

TRudeKerberosAcceptContext::TRudeKerberosAcceptContext(std::shared_ptr<TRudeKerberosAcceptorCredentials> Credentials,
                                                       std::int32_t MaxToken)
    : FCredentials(std::move(Credentials)), FMaxToken(MaxToken)
{
}

TRudeKerberosAcceptContext::~TRudeKerberosAcceptContext()
{
    if (FContext) {
        OM_uint32 minor = 0;
        gss_ctx_id_t ctx = static_cast<gss_ctx_id_t>(FContext);
        gss_delete_sec_context(&minor, &ctx, GSS_C_NO_BUFFER);
        FContext = nullptr;
    }
}

// Returns ksContinue while the library needs another client token. Out may hold a token for the
// peer with ksContinue and also with ksComplete, so it has to be sent in both cases; on ksFailed
// it is empty.
TRudeKerberosAcceptContext::TStep TRudeKerberosAcceptContext::Step(const QByteArray &In, QByteArray &Out)
{
    Out.clear();
    if (!FCredentials || !FCredentials->Handle()) {
        FError = QStringLiteral("No Kerberos credentials");
        return ksFailed;
    }
    if (FComplete) {
        FError = QStringLiteral("Kerberos context already complete");
        return ksFailed;
    }
    OM_uint32 minor = 0;
    OM_uint32 ignored = 0;
    gss_buffer_desc input = {std::size_t(In.size()), const_cast<char *>(In.constData())};
    gss_buffer_desc output = GSS_C_EMPTY_BUFFER;
    // The first call passes no context and the library creates one; later calls continue the one
    // kept in FContext.
    gss_ctx_id_t ctx = FContext ? static_cast<gss_ctx_id_t>(FContext) : GSS_C_NO_CONTEXT;
    gss_name_t source = GSS_C_NO_NAME;
    const OM_uint32 major =
        gss_accept_sec_context(&minor, &ctx, static_cast<gss_cred_id_t>(FCredentials->Handle()), &input,
                               GSS_C_NO_CHANNEL_BINDINGS, &source, nullptr, &output, nullptr, nullptr, nullptr);
    // Stored before the result is examined, so that the destructor releases whatever context the
    // library left, even after a failure.
    FContext = ctx;
    if (output.length > 0)
        Out = QByteArray(static_cast<const char *>(output.value), qsizetype(output.length));
    // Out already has its own copy of the bytes, so the library's buffer can go.
    gss_release_buffer(&ignored, &output);
    TStep result = ksContinue;
    if (GSS_ERROR(major)) {
        FError = GssError(major, minor);
        Out.clear();
        result = ksFailed;
    } else if (Out.size() > FMaxToken) {
        // A token of exactly FMaxToken bytes still passes; with a limit of 4096, 4097 bytes fail
        // the handshake, even if the library had finished it.
        FError = QStringLiteral("Kerberos token of %1 bytes exceeds the agreed %2").arg(Out.size()).arg(FMaxToken);
        Out.clear();
        result = ksFailed;
    } else if (!(major & GSS_S_CONTINUE_NEEDED)) {
        gss_buffer_desc name = GSS_C_EMPTY_BUFFER;
        const OM_uint32 nameMajor = source != GSS_C_NO_NAME ? gss_display_name(&minor, source, &name, nullptr)
                                                            : OM_uint32(GSS_S_BAD_NAME);
        if (GSS_ERROR(nameMajor)) {
            FError = GssError(nameMajor, minor);
            Out.clear();
            result = ksFailed;
        } else {
            FClientName = QString::fromUtf8(static_cast<const char *>(name.value), qsizetype(name.length));
            const QString service = ServiceName();
            // The library has completed by now, but FComplete is set only once the service name is
            // accepted; a refusal also takes back the client name and the final token.
            if (FCredentials->IsAcceptedService(service)) {
                FComplete = true;
                result = ksComplete;
            } else {
                FError = QStringLiteral("Kerberos ticket for %1, not for this service").arg(service);
                FClientName.clear();
                Out.clear();
                result = ksFailed;
            }
        }
        gss_release_buffer(&ignored, &name);
    }
    if (source != GSS_C_NO_NAME)
        gss_release_name(&ignored, &source);
    return result;
}

// Asks the context for its target, which on the accepting side is the service the ticket was
// issued for. Any failure gives an empty string, which matches no configured principal.
QString TRudeKerberosAcceptContext::ServiceName() const
{
    if (!FContext)
        return {};
    OM_uint32 minor = 0;
    gss_name_t target = GSS_C_NO_NAME;
    if (GSS_ERROR(gss_inquire_context(&minor, static_cast<gss_ctx_id_t>(FContext), nullptr, &target, nullptr, nullptr,
                                      nullptr, nullptr, nullptr)))
        return {};
    QString text;
    gss_buffer_desc name = GSS_C_EMPTY_BUFFER;
    if (!GSS_ERROR(gss_display_name(&minor, target, &name, nullptr)))
        text = QString::fromUtf8(static_cast<const char *>(name.value), qsizetype(name.length));
    gss_release_buffer(&minor, &name);
    gss_release_name(&minor, &target);
    return text;
}
