/*
 * Checks a server's chain with OpenSSL against the certificates of one CA file, apart from the
 * system's authorities. The inputs are tested first, then the file fills a store of anchors, the
 * chain is converted from Qt's form, and the purpose and host are set before the verification
 * runs. Each failure returns false with its reason in Why. The file is read anew at each call, so
 * a replaced file counts from the next check.
 */
#include "program/browser/BrowserTrust.h"

#include <QFile>
#include <QHostAddress>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct TFreeX509
{
    void operator()(X509 *X) const { X509_free(X); }
};
struct TFreeStore
{
    void operator()(X509_STORE *S) const { X509_STORE_free(S); }
};
struct TFreeContext
{
    void operator()(X509_STORE_CTX *C) const { X509_STORE_CTX_free(C); }
};
struct TFreeStack
{
    // Frees the certificates in the stack as well as the stack itself, so a pushed certificate
    // must have no other owner.
    void operator()(STACK_OF(X509) *S) const { sk_X509_pop_free(S, X509_free); }
};
using TX509 = std::unique_ptr<X509, TFreeX509>;

TX509 FromQt(const QSslCertificate &Certificate)
{
    // Der has to outlive the parsing, since P points into it, and d2i_X509 moves P forward. Empty
    // or unreadable data give a null result.
    const QByteArray Der = Certificate.toDer();
    const unsigned char *P = reinterpret_cast<const unsigned char *>(Der.constData());
    return TX509(Der.isEmpty() ? nullptr : d2i_X509(nullptr, &P, long(Der.size())));
}

} // namespace

bool ChainVerifiesWithCaFile(const QList<QSslCertificate> &Chain, const QUrl &Url, const QString &CaFile,
                             QString &Why)
{
    Why.clear();
    if (CaFile.isEmpty()) {
        Why = QStringLiteral("no certificate authority file is configured");
        return false;
    }
    if (Chain.isEmpty()) {
        Why = QStringLiteral("the server sent no certificate");
        return false;
    }
    if (Url.scheme() != QLatin1String("https") || Url.host().isEmpty()) {
        Why = QStringLiteral("not an HTTPS address");
        return false;
    }
    QFile File(CaFile);
    if (!File.open(QIODevice::ReadOnly)) {
        Why = QStringLiteral("cannot read %1: %2").arg(CaFile, File.errorString());
        return false;
    }
    const QByteArray Pem = File.readAll();

    std::unique_ptr<X509_STORE, TFreeStore> Store(X509_STORE_new());
    std::unique_ptr<STACK_OF(X509), TFreeStack> Untrusted(sk_X509_new_null());
    std::unique_ptr<X509_STORE_CTX, TFreeContext> Context(X509_STORE_CTX_new());
    if (!Store || !Untrusted || !Context) {
        Why = QStringLiteral("out of memory");
        return false;
    }
    // Only the file's certificates are anchors: the store loads no default paths.
    int Anchors = 0;
    {
        BIO *Bio = BIO_new_mem_buf(Pem.constData(), int(Pem.size()));
        // Bio itself does not change in the loop: it ends at the first read that yields no
        // certificate, normally the end of the file.
        while (Bio) {
            TX509 Ca(PEM_read_bio_X509(Bio, nullptr, nullptr, nullptr));
            if (!Ca)
                break;
            // The store takes a reference of its own, so Ca may free its one at the end of each
            // round. The comparison adds 1 or 0: three certificates added give 3.
            Anchors += X509_STORE_add_cert(Store.get(), Ca.get()) == 1;
        }
        BIO_free(Bio);
        // The last, failing read leaves an entry in the thread's OpenSSL error queue, which later
        // OpenSSL calls on this thread could mistake for their own.
        ERR_clear_error();
    }
    if (Anchors == 0) {
        Why = QStringLiteral("%1 holds no PEM certificate").arg(CaFile);
        return false;
    }
    TX509 Leaf = FromQt(Chain.first());
    if (!Leaf) {
        Why = QStringLiteral("the server's certificate cannot be read");
        return false;
    }
    // Starts at 1 because the leaf is passed separately. These certificates only help to build a
    // path and are never anchors; an unreadable one is skipped, and the verification fails if it
    // was needed. After a successful push the stack owns the certificate, hence the release;
    // otherwise X frees it.
    for (qsizetype I = 1; I < Chain.size(); ++I)
        if (TX509 X = FromQt(Chain[I]); X && sk_X509_push(Untrusted.get(), X.get()) > 0)
            (void)X.release();

    if (X509_STORE_CTX_init(Context.get(), Store.get(), Leaf.get(), Untrusted.get()) != 1) {
        Why = QStringLiteral("the verification cannot start");
        return false;
    }
    // The parameters belong to the context and must not be freed. They are set after
    // X509_STORE_CTX_init, which sets up the context's parameters.
    X509_VERIFY_PARAM *Param = X509_STORE_CTX_get0_param(Context.get());
    X509_VERIFY_PARAM_set_purpose(Param, X509_PURPOSE_SSL_SERVER);
    // As a browser checks names: the subject alternative names alone, no partial wildcards.
    X509_VERIFY_PARAM_set_hostflags(Param, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const QString Host = Url.host();
    const QByteArray HostBytes = Host.toUtf8();
    // An IP address must match an IP entry of the certificate and a name a DNS entry, so each
    // needs its own call.
    const bool Named = QHostAddress(Host).isNull()
                           ? X509_VERIFY_PARAM_set1_host(Param, HostBytes.constData(), size_t(HostBytes.size())) == 1
                           : X509_VERIFY_PARAM_set1_ip_asc(Param, HostBytes.constData()) == 1;
    if (!Named) {
        Why = QStringLiteral("the host %1 cannot be checked").arg(Host);
        return false;
    }
    const bool Ok = X509_verify_cert(Context.get()) == 1;
    if (!Ok)
        Why = QString::fromLatin1(X509_verify_cert_error_string(X509_STORE_CTX_get_error(Context.get())));
    ERR_clear_error();
    return Ok;
}
