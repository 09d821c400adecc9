/*
 * Drives the client's half of a GSSAPI Kerberos handshake. Init must succeed first, as Step
 * refuses to run without a credential; then Step is called once for each server token, and its Out
 * goes to the peer, until Complete answers true. The half-built context stays in FContext between
 * the calls. Failures are turned into text by GssError and kept in FError, which later successes
 * don't clear.
 */
#include "package/messaging/RudeIOKerberos.h"

#include <gssapi/gssapi.h>
#include <gssapi/gssapi_krb5.h>

namespace {

gss_OID_desc KrbMechDesc = {9, const_cast<char *>("\x2a\x86\x48\x86\xf7\x12\x01\x02\x02")};

// GSSAPI hands out one message per call and keeps its place in ctx, where a nonzero value means
// another call is due. Two messages come out as "a; b".
QString StatusText(OM_uint32 Code, int Type)
{
    QString text;
    OM_uint32 minor = 0;
    OM_uint32 ctx = 0;
    do {
        gss_buffer_desc buf = GSS_C_EMPTY_BUFFER;
        if (GSS_ERROR(gss_display_status(&minor, Code, Type, GSS_C_NO_OID, &ctx, &buf)))
            break;
        if (!text.isEmpty())
            text += QStringLiteral("; ");
        text += QString::fromUtf8(static_cast<const char *>(buf.value), int(buf.length));
        gss_release_buffer(&minor, &buf);
    } while (ctx != 0);
    return text;
}

} // namespace

QString GssError(std::uint32_t Major, std::uint32_t Minor)
{
    QString text = StatusText(Major, GSS_C_GSS_CODE);
    if (Minor != 0)
        text += QStringLiteral(": ") + StatusText(Minor, GSS_C_MECH_CODE);
    return text;
}

TRudeKerberosContext::~TRudeKerberosContext()
{
    ResetContext();
    if (FCred) {
        OM_uint32 minor = 0;
        gss_cred_id_t cred = static_cast<gss_cred_id_t>(FCred);
        gss_release_cred(&minor, &cred);
        FCred = nullptr;
    }
}

bool TRudeKerberosContext::Init()
{
    if (FCred)
        return true;
    OM_uint32 minor = 0;
    gss_OID_set_desc mechs = {1, &KrbMechDesc};
    gss_cred_id_t cred = GSS_C_NO_CREDENTIAL;
    const OM_uint32 major = gss_acquire_cred(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, &mechs, GSS_C_INITIATE,
                                             &cred, nullptr, nullptr);
    if (GSS_ERROR(major)) {
        FError = GssError(major, minor);
        return false;
    }
    FCred = cred;
    return true;
}

void TRudeKerberosContext::ResetContext()
{
    if (FContext) {
        OM_uint32 minor = 0;
        gss_ctx_id_t ctx = static_cast<gss_ctx_id_t>(FContext);
        gss_delete_sec_context(&minor, &ctx, GSS_C_NO_BUFFER);
        FContext = nullptr;
    }
    FComplete = false;
}

bool TRudeKerberosContext::Step(const QByteArray &In, const QString &Target, QByteArray &Out)
{
    Out.clear();
    if (!FCred) {
        FError = QStringLiteral("No Kerberos credentials");
        return false;
    }
    OM_uint32 minor = 0;
    const QByteArray targetBytes = Target.toUtf8();
    gss_buffer_desc nameBuf = {std::size_t(targetBytes.size()), const_cast<char *>(targetBytes.constData())};
    // "service/host@REALM" is a principal name, "service@host" a host-based service.
    const gss_OID nameType = Target.contains(QLatin1Char('/')) ? GSS_KRB5_NT_PRINCIPAL_NAME : GSS_C_NT_HOSTBASED_SERVICE;
    gss_name_t name = GSS_C_NO_NAME;
    OM_uint32 major = gss_import_name(&minor, &nameBuf, nameType, &name);
    if (GSS_ERROR(major)) {
        FError = GssError(major, minor);
        return false;
    }
    gss_buffer_desc input = {std::size_t(In.size()), const_cast<char *>(In.constData())};
    gss_buffer_desc output = GSS_C_EMPTY_BUFFER;
    gss_ctx_id_t ctx = FContext ? static_cast<gss_ctx_id_t>(FContext) : GSS_C_NO_CONTEXT;
    OM_uint32 retFlags = 0;
    // The first call carries no input token, so In is ignored until a context exists.
    major = gss_init_sec_context(&minor, static_cast<gss_cred_id_t>(FCred), &ctx, name, &KrbMechDesc,
                                 GSS_C_MUTUAL_FLAG, GSS_C_INDEFINITE, GSS_C_NO_CHANNEL_BINDINGS,
                                 FContext ? &input : GSS_C_NO_BUFFER, nullptr, &output, &retFlags, nullptr);
    // Cleaning up writes to a minor code of its own, so that minor still holds the reason of a
    // failure when GssError reads it below.
    OM_uint32 ignored = 0;
    gss_release_name(&ignored, &name);
    // The handle is stored before the result is examined, since a failed step may also leave a
    // context behind; ResetContext or the destructor can then delete it.
    FContext = ctx;
    if (output.length > 0)
        Out = QByteArray(static_cast<const char *>(output.value), int(output.length));
    gss_release_buffer(&ignored, &output);
    if (GSS_ERROR(major)) {
        FError = GssError(major, minor);
        FComplete = false;
        return false;
    }
    // True from Step doesn't mean the end. While more tokens are needed, or if the context
    // finished without mutual authentication, Step returns true with FComplete false, so callers
    // must ask Complete().
    FComplete = major == GSS_S_COMPLETE && (retFlags & GSS_C_MUTUAL_FLAG) != 0;
    return true;
}
