/*
 * Generates RSA keys and X.509 certificates in memory, loads chosen pairs onto a software token
 * and draws a small PDF to sign. MakeCert fills a TKeyCert, Pki() hands out one shared set of
 * them, and TSoftHsmToken copies the pairs it is given onto its token. The token object must be
 * constructed first, because its constructor writes the configuration and sets the environment
 * variable that the PKCS#11 module reads when it is initialised. Check Ok() before storing
 * anything. Both store methods log in with the same PIN the constructor gave the token.
 */
#pragma once
// The signing tests' peers: a CA of their own with signing certificates made by OpenSSL (qualified
// ones for the institution, an expired one, a self-signed one, one without the qualified policy)
// and a TSA certificate; a SoftHSM2 token in a temporary folder with a key and certificate on it;
// zephro-server with the signing parameters pointing at loopback time-stamp servers.
#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/TestCertificates.h"
#include "fixtures/TimeStampServer.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/printing/fraCert.h"
#include "program/startup/uDef.h"
#include "program/startup/uGlobal.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libp11.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <p11-kit/pkcs11.h>

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <memory>

namespace signtest {

inline const QString cSoftHsmModule = QStringLiteral("/usr/lib/softhsm/libsofthsm2.so");
// Used to initialise the token and for the login in both store methods, so all three stay in step
// when it changes.
inline const QByteArray cUserPin = "4711";

// Owns both OpenSSL objects. Pass it by reference or pointer: a copy would hold the same pointers,
// and both destructors would free them.
struct TKeyCert
{
    EVP_PKEY *Key = nullptr;
    X509 *Cert = nullptr;
    ~TKeyCert()
    {
        EVP_PKEY_free(Key);
        X509_free(Cert);
    }
};

inline EVP_PKEY *NewKey()
{
    return EVP_RSA_gen(2048);
}

// The -1 arguments let OpenSSL measure the string and append the entry at the end; the last 0
// starts a new name component. An empty value adds no entry, which is how certificates without an
// OU are made. The temporary UTF-8 array lives until the call has returned.
inline void AddName(X509_NAME *N, const char *Field, const QString &Value)
{
    if (!Value.isEmpty())
        X509_NAME_add_entry_by_txt(N, Field, MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(Value.toUtf8().constData()), -1, -1, 0);
}

inline void AddExt(X509 *Cert, X509 *Issuer, int Nid, const char *Value)
{
    X509V3_CTX Ctx;
    // The context tells the extension code whose key to use: "hash" reads the key of Cert, "keyid"
    // reads the key identifier of Issuer. Both must therefore be filled in far enough before this
    // runs.
    X509V3_set_ctx(&Ctx, Issuer, Cert, nullptr, nullptr, 0);
    X509_EXTENSION *E = X509V3_EXT_conf_nid(nullptr, &Ctx, Nid, Value);
    // X509_add_ext stores a copy, so E is still ours to free.
    X509_add_ext(Cert, E, -1);
    X509_EXTENSION_free(E);
}

// Issued by Issuer (self-signed when none), valid from FromDays to ToDays around now; with
// RevocationBase, its CRL and OCSP addresses lie there ("/ca.crl", "/ocsp").
inline void MakeCert(TKeyCert &Out, const TKeyCert *Issuer, long Serial, const QString &Cn, const QString &O,
                     const QString &Ou, long FromDays, long ToDays, bool Ca, const char *Policies = nullptr,
                     bool Tsa = false, const QString &RevocationBase = QString())
{
    // Out must be empty on entry, as the pointers are overwritten without freeing what they held.
    Out.Key = NewKey();
    Out.Cert = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, which extensions require.
    X509_set_version(Out.Cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(Out.Cert), Serial);
    // The offsets are in seconds from now: FromDays = -1 gives -86400, a certificate valid since
    // yesterday, while -400 and -3 give one that ran out three days ago.
    X509_gmtime_adj(X509_getm_notBefore(Out.Cert), FromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(Out.Cert), ToDays * 86400);
    X509_set_pubkey(Out.Cert, Out.Key);
    X509_NAME *N = X509_get_subject_name(Out.Cert);
    AddName(N, "O", O);
    AddName(N, "OU", Ou);
    AddName(N, "CN", Cn);
    // For a self-signed certificate the issuer is Out itself, so its subject name has to be
    // complete before it is copied as the issuer name below.
    X509 *IssuerCert = Issuer ? Issuer->Cert : Out.Cert;
    X509_set_issuer_name(Out.Cert, X509_get_subject_name(IssuerCert));
    AddExt(Out.Cert, IssuerCert, NID_basic_constraints, Ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
    // Hashes the public key set above. Certificates issued later copy this value from their issuer
    // as the authority key identifier, so the CA needs it too.
    AddExt(Out.Cert, IssuerCert, NID_subject_key_identifier, "hash");
    if (Issuer)
        AddExt(Out.Cert, IssuerCert, NID_authority_key_identifier, "keyid");
    // Ca takes precedence over Tsa. A time-stamp certificate gets a critical extended key usage
    // with time stamping alone, as RFC 3161 demands, and no plain key usage.
    if (Ca)
        AddExt(Out.Cert, IssuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    else if (Tsa)
        AddExt(Out.Cert, IssuerCert, NID_ext_key_usage, "critical,timeStamping");
    else
        AddExt(Out.Cert, IssuerCert, NID_key_usage, "critical,digitalSignature,nonRepudiation");
    if (!RevocationBase.isEmpty()) {
        AddExt(Out.Cert, IssuerCert, NID_crl_distribution_points, ("URI:" + RevocationBase + "/ca.crl").toLatin1().constData());
        AddExt(Out.Cert, IssuerCert, NID_info_access, ("OCSP;URI:" + RevocationBase + "/ocsp").toLatin1().constData());
    }
    // Policies is a single OID in dotted form; the 1 passed to OBJ_txt2obj accepts numbers only,
    // no names. The push hands Info over to Pols, so freeing Pols at the end frees both.
    if (Policies) {
        CERTIFICATEPOLICIES *Pols = CERTIFICATEPOLICIES_new();
        POLICYINFO *Info = POLICYINFO_new();
        Info->policyid = OBJ_txt2obj(Policies, 1);
        sk_POLICYINFO_push(Pols, Info);
        X509_EXTENSION *E = X509V3_EXT_i2d(NID_certificate_policies, 0, Pols);
        X509_add_ext(Out.Cert, E, -1);
        X509_EXTENSION_free(E);
        CERTIFICATEPOLICIES_free(Pols);
    }
    // The signature covers everything set before it, so any new field or extension must be added
    // above this line.
    X509_sign(Out.Cert, Issuer ? Issuer->Key : Out.Key, EVP_sha256());
}

inline QByteArray Pem(X509 *Cert)
{
    BIO *b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, Cert);
    char *p = nullptr;
    // The pointer leads into the BIO's own buffer; the array copies the bytes before the BIO is
    // freed.
    const long n = BIO_get_mem_data(b, &p);
    QByteArray R(p, n);
    BIO_free(b);
    return R;
}

// The tests' CA with its certificates, made once per test program.
struct TPki
{
    TKeyCert Ca, Signer, Expired, SelfSigned, NoPolicy, Tsa, Foreign;
    TPki()
    {
        // Ca comes first because the certificates issued below take their issuer name, key
        // identifier and signing key from it.
        MakeCert(Ca, nullptr, 1, QStringLiteral("Orko Test CA"), QStringLiteral("Orko Test"), QString(), -1, 3650, true);
        MakeCert(Signer, &Ca, 0x1A2B3C, QStringLiteral("Jan Novák"), cInstitutionOfficialName + QStringLiteral(" Brno"),
                 QStringLiteral("Studijní oddělení"), -1, 365, false, "0.4.0.194112.1.2");
        MakeCert(Expired, &Ca, 0x77, QStringLiteral("Jan Novák starý"), cInstitutionOfficialName,
                 QStringLiteral("Studijní oddělení"), -400, -3, false, "0.4.0.194112.1.3");
        // No issuer is passed, so this one carries the same policy as Signer but does not chain to
        // Ca.
        MakeCert(SelfSigned, nullptr, 0x78, QStringLiteral("Sám sebou"), cInstitutionOfficialName, QString(), -1, 365,
                 false, "0.4.0.194112.1.2");
        // It does carry a policy, only a different one from the others, so a test of mere presence
        // would not tell it apart.
        MakeCert(NoPolicy, &Ca, 0x79, QStringLiteral("Bez politiky"), cInstitutionOfficialName, QString(), -1, 365, false,
                 "1.3.6.1.4.1.55555.9");
        MakeCert(Tsa, &Ca, 0x80, QStringLiteral("Orko Test TSA"), QStringLiteral("Orko Test"), QString(), -1, 365, false,
                 nullptr, true);
        // Differs from Signer in its organisation, while the issuer and policy are the same.
        MakeCert(Foreign, &Ca, 0x81, QStringLiteral("Cizí"), QStringLiteral("Jiná škola"), QString(), -1, 365, false,
                 "0.4.0.194112.1.2");
    }
};
inline TPki &Pki()
{
    // Built on the first call, which generates seven 2048-bit keys; later calls return the same
    // object, so tests should treat it as read-only.
    static TPki P;
    return P;
}

// A SoftHSM2 token in a folder of its own, the process pointed at it through SOFTHSM2_CONF.
class TSoftHsmToken
{
public:
    explicit TSoftHsmToken(const QString &Label = QStringLiteral("Orko token"))
    {
        const QString Conf = FDir.filePath(QStringLiteral("softhsm2.conf"));
        QDir(FDir.path()).mkdir(QStringLiteral("tokens"));
        QFile F(Conf);
        // Leaves Ok() false with an empty Error(), since no tool has run yet.
        if (!F.open(QIODevice::WriteOnly))
            return;
        F.write("directories.tokendir = " + QFile::encodeName(FDir.filePath(QStringLiteral("tokens"))) +
                "\nobjectstore.backend = file\nlog.level = ERROR\n");
        // Closing flushes the text to disk before the tool started below reads it.
        F.close();
        // Set before the process starts so that the child inherits it. It stays set for this
        // process, and a token constructed later redirects it to its own folder.
        qputenv("SOFTHSM2_CONF", QFile::encodeName(Conf));
        QProcess P;
        P.start(QStringLiteral("softhsm2-util"), {QStringLiteral("--init-token"), QStringLiteral("--free"),
                                                 QStringLiteral("--label"), Label, QStringLiteral("--so-pin"),
                                                 QStringLiteral("12345678"), QStringLiteral("--pin"),
                                                 QString::fromLatin1(cUserPin)});
        // A tool that is not installed, that takes longer than 60 seconds or that returns a
        // non-zero code all end as not Ok.
        FOk = P.waitForFinished(60000) && P.exitCode() == 0;
        if (!FOk)
            FError = QString::fromLocal8Bit(P.readAllStandardError() + P.readAllStandardOutput());
    }
    bool Ok() const { return FOk; }
    // Filled by the constructor and by StoreAlwaysAuthenticate; Store reports failure through its
    // result alone.
    const QString &Error() const { return FError; }

    // Puts keys and certificates on the token (each pair under its own id).
    bool Store(const std::vector<const TKeyCert *> &Items)
    {
        PKCS11_CTX *Ctx = PKCS11_CTX_new();
        bool Ok = Ctx && PKCS11_CTX_load(Ctx, cSoftHsmModule.toLocal8Bit().constData()) == 0;
        PKCS11_SLOT *Slots = nullptr;
        unsigned int N = 0;
        Ok = Ok && PKCS11_enumerate_slots(Ctx, &Slots, &N) == 0;
        PKCS11_SLOT *S = Ok ? PKCS11_find_token(Ctx, Slots, N) : nullptr;
        // The 1 opens a read-write session, needed to create objects; the 0 logs in as the user
        // rather than the security officer.
        Ok = S && PKCS11_open_session(S, 1) == 0 && PKCS11_login(S, 0, cUserPin.constData()) == 0;
        // Ids start at 1 on every call, so {Signer, Expired} become 1 and 2. Pass all pairs in one
        // call to keep their ids distinct. The shared id is what ties a key to its certificate, as
        // all labels are alike.
        unsigned char Id = 1;
        for (const TKeyCert *Item : Items) {
            if (!Ok)
                break;
            char Label[] = "signing";
            Ok = PKCS11_store_private_key(S->token, Item->Key, Label, &Id, 1) == 0 &&
                 PKCS11_store_certificate(S->token, Item->Cert, Label, &Id, 1, nullptr) == 0;
            ++Id;
        }
        // The slots belong to the loaded module, so they are released before it is unloaded.
        if (Slots)
            PKCS11_release_all_slots(Ctx, Slots, N);
        if (Ctx) {
            PKCS11_CTX_unload(Ctx);
            PKCS11_CTX_free(Ctx);
        }
        return Ok;
    }

    // Puts a key that asks for a login of its own at each use (CKA_ALWAYS_AUTHENTICATE) with its
    // certificate on the token, under Id, through the module's own calls.
    bool StoreAlwaysAuthenticate(const TKeyCert &Item, unsigned char Id)
    {
        // The module must not be initialised elsewhere in the process at this point: C_Initialize
        // would then report an error, and the C_Finalize at the end would close it for the other
        // user as well.
        void *Lib = dlopen(cSoftHsmModule.toLocal8Bit().constData(), RTLD_NOW);
        CK_C_GetFunctionList Get = Lib ? reinterpret_cast<CK_C_GetFunctionList>(dlsym(Lib, "C_GetFunctionList")) : nullptr;
        CK_FUNCTION_LIST_PTR F = nullptr;
        if (!Get || Get(&F) != CKR_OK) {
            if (Lib)
                dlclose(Lib);
            return false;
        }
        bool Ok = true;
        // Keeps the first failure only, for example "C_Login: 0xa0" for a return value of 160. The
        // module call is an argument and runs before Step does, so the steps after the first need
        // their own test of Ok to be skipped.
        const auto Step = [this, &Ok](const char *What, CK_RV Rv) {
            if (Ok && Rv != CKR_OK) {
                Ok = false;
                FError = QStringLiteral("%1: 0x%2").arg(QString::fromLatin1(What)).arg(Rv, 0, 16);
            }
        };
        Step("C_Initialize", F->C_Initialize(nullptr));
        CK_SLOT_ID Slots[8];
        // Goes in as the capacity of Slots and comes back as the number of slots found; more than
        // eight make the call fail.
        CK_ULONG N = 8;
        if (Ok)
            Step("C_GetSlotList", F->C_GetSlotList(CK_TRUE, Slots, &N));
        CK_SESSION_HANDLE H = 0;
        if (Ok)
            Step("C_OpenSession", F->C_OpenSession(Slots[0], CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &H));
        if (Ok)
            Step("C_Login", F->C_Login(H, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(const_cast<char *>(cUserPin.constData())),
                                       static_cast<CK_ULONG>(cUserPin.size())));
        // Gives a key component as big-endian bytes without leading zeros, the form PKCS#11
        // expects: an exponent of 65537 becomes 01 00 01. A component that cannot be read gives an
        // empty array.
        const auto Bn = [&Item](const char *Name) {
            BIGNUM *B = nullptr;
            EVP_PKEY_get_bn_param(Item.Key, Name, &B);
            QByteArray R(B ? BN_num_bytes(B) : 0, '\0');
            if (B)
                BN_bn2bin(B, reinterpret_cast<unsigned char *>(R.data()));
            BN_free(B);
            return R;
        };
        // The order matters, as the key template below picks these by index. The attributes only
        // point at the bytes, so the arrays must live until the objects are created.
        QByteArray Parts[] = {Bn(OSSL_PKEY_PARAM_RSA_N), Bn(OSSL_PKEY_PARAM_RSA_E), Bn(OSSL_PKEY_PARAM_RSA_D),
                              Bn(OSSL_PKEY_PARAM_RSA_FACTOR1), Bn(OSSL_PKEY_PARAM_RSA_FACTOR2),
                              Bn(OSSL_PKEY_PARAM_RSA_EXPONENT1), Bn(OSSL_PKEY_PARAM_RSA_EXPONENT2),
                              Bn(OSSL_PKEY_PARAM_RSA_COEFFICIENT1)};
        CK_OBJECT_CLASS KeyClass = CKO_PRIVATE_KEY, CertClass = CKO_CERTIFICATE;
        CK_KEY_TYPE Rsa = CKK_RSA;
        CK_CERTIFICATE_TYPE X509Type = CKC_X_509;
        CK_BBOOL True = CK_TRUE;
        char Label[] = "signing";
        unsigned char *Der = nullptr, *Subject = nullptr;
        // With a null pointer passed in, OpenSSL allocates the buffer itself, hence the
        // OPENSSL_free calls below. A negative length means failure and is turned into 0 in the
        // template.
        const int DerLen = i2d_X509(Item.Cert, &Der);
        const int SubjectLen = i2d_X509_NAME(X509_get_subject_name(Item.Cert), &Subject);
        const auto A = [](CK_ATTRIBUTE_TYPE T, void *V, CK_ULONG L) { return CK_ATTRIBUTE{T, V, L}; };
        // CKA_TOKEN makes the object outlast the session, and CKA_ALWAYS_AUTHENTICATE is permitted
        // only on a key that is also CKA_PRIVATE. The label's length leaves out its terminating
        // zero, giving 7 bytes.
        CK_ATTRIBUTE Key[] = {A(CKA_CLASS, &KeyClass, sizeof KeyClass), A(CKA_KEY_TYPE, &Rsa, sizeof Rsa),
                              A(CKA_TOKEN, &True, sizeof True), A(CKA_PRIVATE, &True, sizeof True),
                              A(CKA_SIGN, &True, sizeof True), A(CKA_ALWAYS_AUTHENTICATE, &True, sizeof True),
                              A(CKA_ID, &Id, 1), A(CKA_LABEL, Label, sizeof Label - 1),
                              A(CKA_MODULUS, Parts[0].data(), CK_ULONG(Parts[0].size())),
                              A(CKA_PUBLIC_EXPONENT, Parts[1].data(), CK_ULONG(Parts[1].size())),
                              A(CKA_PRIVATE_EXPONENT, Parts[2].data(), CK_ULONG(Parts[2].size())),
                              A(CKA_PRIME_1, Parts[3].data(), CK_ULONG(Parts[3].size())),
                              A(CKA_PRIME_2, Parts[4].data(), CK_ULONG(Parts[4].size())),
                              A(CKA_EXPONENT_1, Parts[5].data(), CK_ULONG(Parts[5].size())),
                              A(CKA_EXPONENT_2, Parts[6].data(), CK_ULONG(Parts[6].size())),
                              A(CKA_COEFFICIENT, Parts[7].data(), CK_ULONG(Parts[7].size()))};
        CK_ATTRIBUTE Cert[] = {A(CKA_CLASS, &CertClass, sizeof CertClass),
                               A(CKA_CERTIFICATE_TYPE, &X509Type, sizeof X509Type), A(CKA_TOKEN, &True, sizeof True),
                               A(CKA_ID, &Id, 1), A(CKA_LABEL, Label, sizeof Label - 1),
                               A(CKA_SUBJECT, Subject, CK_ULONG(SubjectLen > 0 ? SubjectLen : 0)),
                               A(CKA_VALUE, Der, CK_ULONG(DerLen > 0 ? DerLen : 0))};
        CK_OBJECT_HANDLE O = 0;
        if (Ok)
            Step("C_CreateObject key", F->C_CreateObject(H, Key, sizeof Key / sizeof *Key, &O));
        if (Ok)
            Step("C_CreateObject certificate", F->C_CreateObject(H, Cert, sizeof Cert / sizeof *Cert, &O));
        OPENSSL_free(Der);
        OPENSSL_free(Subject);
        // Also ends the session and the login, so neither is closed separately; the token objects
        // remain.
        F->C_Finalize(nullptr);
        dlclose(Lib);
        return Ok;
    }

private:
    // Deletes the folder, and the token in it, on destruction, so this object must outlive every
    // use of the token.
    QTemporaryDir FDir;
    bool FOk = false;
    QString FError;
};

// A one-page (or longer) PDF with some text.
inline QByteArray SamplePdf(int Pages = 1)
{
    QBuffer B;
    B.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and then the writer, which completes the PDF in the
        // buffer before it is read below.
        QPdfWriter W(&B);
        W.setPageSize(QPageSize(QPageSize::A4));
        QPainter P(&W);
        for (int i = 0; i < Pages; ++i) {
            // A page already exists when painting starts, so three pages need only two calls to
            // newPage.
            if (i)
                W.newPage();
            P.drawText(200, 400, QStringLiteral("Rozhodnutí %1").arg(i + 1));
        }
    }
    return B.data();
}

} // namespace signtest
