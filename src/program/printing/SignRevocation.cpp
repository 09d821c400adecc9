/*
 * Asks the OCSP responders and CRL addresses named in a signer's certificate chain whether any
 * certificate is revoked, and packs the verified answers for embedding in a signature.
 * CollectRevocationData finds each certificate's issuer and runs CheckOcsp and CheckCrl, which add
 * raw DER to one shared TRevocationData. A failed fetch or an unverifiable answer moves on to the
 * next address, whereas a revoked certificate throws and ends the collection. AdobeRevocationInfo
 * then wraps the collected answers in DER. Network access is left to the caller's Fetch function.
 */
#include "program/printing/SignRevocation.h"

#include <openssl/err.h>
#include <openssl/ocsp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// The freeing function is a template argument, so the deleter has no state and cannot be forgotten
// when a TOwned is built.
template <class T, void (*Free)(T *)>
struct TFreeWith
{
    void operator()(T *p) const { Free(p); }
};
template <class T, void (*Free)(T *)>
using TOwned = std::unique_ptr<T, TFreeWith<T, Free>>;

// Frees the stack but not its certificates, because CheckOcsp puts a borrowed issuer in it; the
// two helpers below free the elements as well.
void FreeX509Stack(STACK_OF(X509) * s)
{
    sk_X509_free(s);
}
void FreeDistPoints(STACK_OF(DIST_POINT) * s)
{
    sk_DIST_POINT_pop_free(s, DIST_POINT_free);
}
void FreeStrings(STACK_OF(OPENSSL_STRING) * s)
{
    X509_email_free(s);
}

// Gives the subject and the serial number in hexadecimal: serial bytes 0A 1F are shown as "0A1F".
// A subject too long for the buffer is cut.
QString CertName(X509 *Cert)
{
    char Buf[512];
    X509_NAME_oneline(X509_get_subject_name(Cert), Buf, sizeof Buf);
    const ASN1_INTEGER *Serial = X509_get0_serialNumber(Cert);
    return QStringLiteral("%1 (%2)")
        .arg(QString::fromUtf8(Buf),
             QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(Serial->data), Serial->length).toHex().toUpper()));
}

// Takes over a buffer allocated by OpenSSL and frees it in every case; a zero or negative length,
// which means a failed encoding, gives an empty array.
QByteArray Der(int Len, unsigned char *Bytes)
{
    QByteArray R;
    if (Len > 0)
        R = QByteArray(reinterpret_cast<const char *>(Bytes), Len);
    OPENSSL_free(Bytes);
    return R;
}

// Looks in Chain before Trusted and returns a borrowed pointer, or null. X509_check_issued matches
// names and key identifiers and does not verify the signature. A certificate is not accepted as
// its own issuer.
X509 *IssuerOf(X509 *Cert, const std::vector<X509 *> &Chain, const std::vector<X509 *> &Trusted)
{
    for (const std::vector<X509 *> *List : {&Chain, &Trusted})
        for (X509 *c : *List)
            if (c != Cert && X509_check_issued(c, Cert) == X509_V_OK)
                return c;
    return nullptr;
}

QStringList CrlUrls(X509 *Cert)
{
    QStringList R;
    TOwned<STACK_OF(DIST_POINT), FreeDistPoints> Points(
        static_cast<STACK_OF(DIST_POINT) *>(X509_get_ext_d2i(Cert, NID_crl_distribution_points, nullptr, nullptr)));
    for (int i = 0; Points && i < sk_DIST_POINT_num(Points.get()); ++i) {
        const DIST_POINT *P = sk_DIST_POINT_value(Points.get(), i);
        // Type 0 is a full name, which can hold URIs; the other form is a name relative to the
        // issuer and gives no address.
        if (!P->distpoint || P->distpoint->type != 0)
            continue;
        const GENERAL_NAMES *Names = P->distpoint->name.fullname;
        for (int j = 0; j < sk_GENERAL_NAME_num(Names); ++j) {
            const GENERAL_NAME *N = sk_GENERAL_NAME_value(Names, j);
            if (N->type == GEN_URI)
                R << QString::fromLatin1(reinterpret_cast<const char *>(ASN1_STRING_get0_data(N->d.uniformResourceIdentifier)),
                                         ASN1_STRING_length(N->d.uniformResourceIdentifier));
        }
    }
    return R;
}

QStringList OcspUrls(X509 *Cert)
{
    QStringList R;
    TOwned<STACK_OF(OPENSSL_STRING), FreeStrings> Urls(X509_get1_ocsp(Cert));
    for (int i = 0; Urls && i < sk_OPENSSL_STRING_num(Urls.get()); ++i)
        R << QString::fromLatin1(sk_OPENSSL_STRING_value(Urls.get(), i));
    return R;
}

// The OCSP answer on Cert, kept when it verifies; true when it said anything.
bool CheckOcsp(X509 *Cert, X509 *Issuer, const std::vector<X509 *> &Trusted, const TRevocationFetch &Fetch,
               TRevocationData &Data, QString &Problem)
{
    for (const QString &Url : OcspUrls(Cert)) {
        TOwned<OCSP_REQUEST, OCSP_REQUEST_free> Req(OCSP_REQUEST_new());
        OCSP_CERTID *Id = OCSP_cert_to_id(EVP_sha1(), Cert, Issuer);
        // On success the request owns Id, which stays usable below as long as Req lives; on
        // failure it still belongs to this code and is freed here.
        if (!Req || !Id || !OCSP_request_add0_id(Req.get(), Id)) {
            OCSP_CERTID_free(Id);
            Problem = QStringLiteral("dotaz OCSP nelze připravit");
            continue;
        }
        unsigned char *ReqDer = nullptr;
        const int ReqLen = i2d_OCSP_REQUEST(Req.get(), &ReqDer);
        const QByteArray Body = Der(ReqLen, ReqDer);
        QByteArray Answer;
        try {
            Answer = Fetch(Url, Body);
        } catch (const Exception &E) {
            Problem = QStringLiteral("OCSP %1: %2").arg(Url, E.Message);
            continue;
        }
        const auto *p = reinterpret_cast<const unsigned char *>(Answer.constData());
        TOwned<OCSP_RESPONSE, OCSP_RESPONSE_free> Resp(d2i_OCSP_RESPONSE(nullptr, &p, Answer.size()));
        // Basic stays null for an unparsable answer or an error status, and the check below then
        // rejects it.
        TOwned<OCSP_BASICRESP, OCSP_BASICRESP_free> Basic(
            Resp && OCSP_response_status(Resp.get()) == OCSP_RESPONSE_STATUS_SUCCESSFUL ? OCSP_response_get1_basic(Resp.get())
                                                                                       : nullptr);
        TOwned<X509_STORE, X509_STORE_free> Store(X509_STORE_new());
        TOwned<STACK_OF(X509), FreeX509Stack> Certs(sk_X509_new_null());
        // The store takes its own reference to each certificate, so freeing it leaves the caller's
        // in place.
        for (X509 *c : Trusted)
            X509_STORE_add_cert(Store.get(), c);
        sk_X509_push(Certs.get(), Issuer);
        int Status = -1, Reason = 0;
        ASN1_GENERALIZEDTIME *Rev = nullptr, *This = nullptr, *Next = nullptr;
        // The order is needed: the signature is verified before the status is read, and
        // OCSP_resp_find_status fills the times that the validity check uses. Clocks may differ by
        // 300 seconds, so an answer that expired 200 seconds ago passes and one that expired 400
        // seconds ago does not; -1 sets no limit on its age.
        if (!Basic || OCSP_basic_verify(Basic.get(), Certs.get(), Store.get(), 0) != 1 ||
            OCSP_resp_find_status(Basic.get(), Id, &Status, &Reason, &Rev, &This, &Next) != 1 ||
            OCSP_check_validity(This, Next, 300, -1) != 1) {
            ERR_clear_error();
            Problem = QStringLiteral("OCSP %1: odpověď nelze ověřit").arg(Url);
            continue;
        }
        if (Status == V_OCSP_CERTSTATUS_REVOKED)
            throw ESignRevoked(QStringLiteral("Certifikát %1 je odvolán (revoked, OCSP).").arg(CertName(Cert)));
        if (Status != V_OCSP_CERTSTATUS_GOOD) {
            Problem = QStringLiteral("OCSP %1: stav neznámý").arg(Url);
            continue;
        }
        // The whole response is kept, not the basic part, because the archive holds OCSPResponse
        // values.
        Data.OcspResponses.push_back(Answer);
        return true;
    }
    return false;
}

// The CRL of Cert's issuer, kept when it verifies; true when one did.
bool CheckCrl(X509 *Cert, X509 *Issuer, const TRevocationFetch &Fetch, TRevocationData &Data, QString &Problem)
{
    for (const QString &Url : CrlUrls(Cert)) {
        QByteArray Answer;
        try {
            Answer = Fetch(Url, QByteArray());
        } catch (const Exception &E) {
            Problem = QStringLiteral("CRL %1: %2").arg(Url, E.Message);
            continue;
        }
        const auto *p = reinterpret_cast<const unsigned char *>(Answer.constData());
        TOwned<X509_CRL, X509_CRL_free> Crl(d2i_X509_CRL(nullptr, &p, Answer.size()));
        // The list must be signed with the issuer's key and also carry the issuer's name, so a
        // list issued by another authority is refused.
        if (!Crl || X509_CRL_verify(Crl.get(), X509_get0_pubkey(Issuer)) != 1 ||
            X509_NAME_cmp(X509_CRL_get_issuer(Crl.get()), X509_get_subject_name(Issuer)) != 0) {
            ERR_clear_error();
            Problem = QStringLiteral("CRL %1: seznam nelze ověřit").arg(Url);
            continue;
        }
        X509_REVOKED *Entry = nullptr;
        // 1 means revoked; an entry that removes a certificate from the list gives 2 and does not
        // stop the signing.
        if (X509_CRL_get0_by_cert(Crl.get(), &Entry, Cert) == 1)
            throw ESignRevoked(QStringLiteral("Certifikát %1 je odvolán (revoked, CRL).").arg(CertName(Cert)));
        Data.Crls.push_back(Answer);
        return true;
    }
    return false;
}

// Builds one DER element. Lengths below 128 take one byte; longer ones get a count byte and then
// the length, high byte first: 300 is written as 82 01 2C.
QByteArray Tlv(unsigned char Tag, const QByteArray &Content)
{
    QByteArray R(1, char(Tag));
    const qsizetype n = Content.size();
    if (n < 0x80) {
        R.append(char(n));
    } else {
        QByteArray Len;
        for (qsizetype v = n; v > 0; v >>= 8)
            Len.prepend(char(v & 0xFF));
        R.append(char(0x80 | Len.size()));
        R.append(Len);
    }
    return R + Content;
}

} // namespace

TRevocationData CollectRevocationData(X509 *Signer, const std::vector<X509 *> &Chain,
                                      const std::vector<X509 *> &Trusted, const TRevocationFetch &Fetch)
{
    TRevocationData Data;
    std::vector<X509 *> Todo{Signer};
    // Self-signed certificates are passed over, as no higher issuer could vouch for them.
    for (X509 *c : Chain)
        if (c != Signer && X509_check_issued(c, c) != X509_V_OK)
            Todo.push_back(c);
    for (X509 *Cert : Todo) {
        X509 *Issuer = IssuerOf(Cert, Chain, Trusted);
        if (!Issuer) {
            Data.Unknown << CertName(Cert) + QStringLiteral(": vydavatel není znám");
            continue;
        }
        QString Problem;
        // Both sources are asked even when the first one answers, so a revocation listed in just
        // one of them is still found. Problem keeps the last failure and is reported when neither
        // source gave an answer.
        const bool ByOcsp = CheckOcsp(Cert, Issuer, Trusted, Fetch, Data, Problem);
        const bool ByCrl = CheckCrl(Cert, Issuer, Fetch, Data, Problem);
        if (!ByOcsp && !ByCrl)
            Data.Unknown << CertName(Cert) + QStringLiteral(": ") +
                                (Problem.isEmpty() ? QStringLiteral("nemá adresu OCSP ani CRL") : Problem);
    }
    return Data;
}

QByteArray AdobeRevocationInfo(const TRevocationData &Data)
{
    if (Data.Empty())
        return QByteArray();
    QByteArray Body;
    if (!Data.Crls.empty()) {
        QByteArray List;
        for (const QByteArray &c : Data.Crls)
            List += c;
        // The answers are complete DER elements already, so joining them forms the content of the
        // inner SEQUENCE; the outer tag is the explicit [0].
        Body += Tlv(0xA0, Tlv(0x30, List));
    }
    if (!Data.OcspResponses.empty()) {
        QByteArray List;
        for (const QByteArray &o : Data.OcspResponses)
            List += o;
        Body += Tlv(0xA1, Tlv(0x30, List));
    }
    // With a single OCSP answer of 10 bytes and no CRL, the result is 30 0E A1 0C 30 0A followed
    // by the answer.
    return Tlv(0x30, Body);
}
