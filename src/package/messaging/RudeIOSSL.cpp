/*
 * Loads the OpenSSL libraries at run time, binds their functions to pointers and builds a few
 * helpers on them: default trust for a context, error texts and a certificate date check. The
 * first successful readiness check does the loading, and later calls go through the bound pointers
 * until an unload sets them back to null. One lock guards loading, unloading and the shared trust
 * store, so callers should check readiness before using anything else and must have no OpenSSL
 * objects in use when they unload.
 */
#include "package/messaging/RudeIOSSL.h"

#include "platform/DynLib.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <ctime>
#include <mutex>

// The one function list is expanded three times, to define, clear and bind the pointers, so the
// three cannot drift apart.
#define ZP_SSL_DEFINE(Lib, Var, Name) decltype(&::Name) Var = nullptr;
ZP_SSL_FUNCTIONS(ZP_SSL_DEFINE)
#undef ZP_SSL_DEFINE

QString SSL_LibA_Version;
QString SSL_LibB_Version;

namespace {

// Taken by the public functions that load, unload or change settings. The helpers below expect it
// to be held already, and since it is not recursive, they must not call those functions.
std::mutex GLoadLock;
bool GReady = false;
QString GDllPath;
QString GSslName = QStringLiteral("libssl.so.3");
QString GCryptoName = QStringLiteral("libcrypto.so.3");
TDynLib GSslLib;
TDynLib GCryptoLib;
// The system bundle's authorities, read on first use (a bundle of some 150 certificates costs
// more than the handshake itself, and every client connection needs it).
X509_STORE *GDefaultTrust = nullptr;

void ClearPointers()
{
#define ZP_SSL_CLEAR(Lib, Var, Name) Var = nullptr;
    ZP_SSL_FUNCTIONS(ZP_SSL_CLEAR)
#undef ZP_SSL_CLEAR
}

void Unload()
{
    // The store has to go while its free function is still bound. After that the pointers are
    // cleared before the code they point to is unmapped, and the SSL library leaves before the
    // crypto library it depends on.
    if (GDefaultTrust)
        X509StoreFree(GDefaultTrust);
    GDefaultTrust = nullptr;
    GReady = false;
    ClearPointers();
    GSslLib.Unload();
    GCryptoLib.Unload();
    SSL_LibA_Version.clear();
    SSL_LibB_Version.clear();
}

// Both files must be there, so that a folder holding only one never gives a mixed pair.
bool BothIn(const QString &Folder)
{
    return !Folder.isEmpty() && QFileInfo::exists(Folder + QLatin1Char('/') + GSslName) &&
           QFileInfo::exists(Folder + QLatin1Char('/') + GCryptoName);
}

bool Load()
{
    Unload();
    // A folder of the application's choice wins; otherwise the system's library search.
    QString prefix;
    if (BothIn(GDllPath))
        prefix = QFileInfo(GDllPath).absoluteFilePath() + QLatin1Char('/');
    // The crypto library first: the SSL library needs it.
    try {
        GCryptoLib.Load(prefix + GCryptoName);
        GSslLib.Load(prefix + GSslName);
    } catch (const EDynLibError &) {
    }
    // One library without the other is of no use, so a half-finished load is rolled back.
    if (!GSslLib.Loaded() || !GCryptoLib.Loaded()) {
        Unload();
        return false;
    }
    bool all = true;
    // The Lib column of the function list indexes this array: 0 is the SSL library, 1 the crypto
    // library.
    const TDynLib *libs[2] = {&GSslLib, &GCryptoLib};
#define ZP_SSL_BIND(Lib, Var, Name)                                                                 \
    Var = libs[Lib]->ProcAs<decltype(&::Name)>(#Name);                                             \
    all = all && Var != nullptr;
    ZP_SSL_FUNCTIONS(ZP_SSL_BIND)
#undef ZP_SSL_BIND
    if (!all) {
        // A single missing function rejects the whole pair, so once ready, no caller has to test
        // individual pointers.
        Unload();
        return false;
    }
    SSL_LibB_Version = QString::fromLatin1(SSLeayVersion(OPENSSL_VERSION));
    SSL_LibA_Version = SSL_LibB_Version;
    GReady = true;
    SslInitSsl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    return true;
}

std::time_t TimeOf(const ASN1_TIME *t, bool &Ok)
{
    std::tm tm{};
    Ok = t && Asn1TimeToTm(t, &tm) == 1;
    // Certificate times are in UTC, hence timegm and not mktime, which would apply the local time
    // zone.
    return Ok ? timegm(&tm) : 0;
}

} // namespace

bool IsSSLInterfaceReady()
{
    std::lock_guard<std::mutex> g(GLoadLock);
    // A failed load leaves GReady false, so the next call tries again, perhaps with another folder
    // or other names.
    if (!GReady)
        Load();
    return GReady;
}

void SslSetDllPath(const QString &Folder)
{
    std::lock_guard<std::mutex> g(GLoadLock);
    // Takes effect at the next load; libraries already loaded stay in use.
    GDllPath = Folder;
}

void SslSetLibraryNames(const QString &SslLibrary, const QString &CryptoLibrary)
{
    std::lock_guard<std::mutex> g(GLoadLock);
    // Dropping the old pair makes the next readiness check load under the new names.
    Unload();
    GSslName = SslLibrary;
    GCryptoName = CryptoLibrary;
}

void SslUnloadLibraries()
{
    std::lock_guard<std::mutex> g(GLoadLock);
    Unload();
    // The folder is forgotten too, but the library names stay as set.
    GDllPath.clear();
}

long SslCtxSetOptions(SSL_CTX *Ctx, long Options)
{
    return long(SslCtxSetOptionsFn(Ctx, std::uint64_t(Options)));
}

// The shared store is filled once and its entries are then added to the context's own store.
// Adding takes a reference, so contexts share the parsed certificates and freeing one context
// leaves the others intact.
void SslCtxUseDefaultTrust(SSL_CTX *Ctx)
{
    std::lock_guard<std::mutex> g(GLoadLock);
    if (!GDefaultTrust) {
        GDefaultTrust = X509StoreNew();
        if (GDefaultTrust)
            X509StoreSetDefaultPaths(GDefaultTrust); // a missing bundle is no error, as for a context
    }
    X509_STORE *Own = SslCtxGetCertStore(Ctx);
    if (GDefaultTrust && Own) {
        // Nothing else touches the shared store, so its objects stay as read.
        const OPENSSL_STACK *Objects = reinterpret_cast<const OPENSSL_STACK *>(X509StoreGet0Objects(GDefaultTrust));
        for (int i = 0, n = Objects ? OpensslSkNum(Objects) : 0; i < n; ++i) {
            const X509_OBJECT *O = static_cast<const X509_OBJECT *>(OpensslSkValue(Objects, i));
            if (X509ObjectGetType(O) == X509_LU_X509)
                X509StoreAddCert(Own, X509ObjectGet0X509(O));
            else if (X509ObjectGetType(O) == X509_LU_CRL)
                X509StoreAddCrl(Own, X509ObjectGet0X509Crl(O));
        }
    }
    // The default directory is searched by name during verification, so its certificates are not
    // among the objects copied above.
    SslCtxSetDefaultVerifyDir(Ctx);
    SslCtxSetDefaultVerifyStore(Ctx);
    // Leftover entries in this thread's error queue could make a later SSL_get_error report a
    // failure that never happened.
    ErrClearError();
}

QString SslErrorToString(int Code)
{
    static const char *const Names[] = {"SSL_ERROR_NONE",        "SSL_ERROR_SSL",
                                        "SSL_ERROR_WANT_READ",   "SSL_ERROR_WANT_WRITE",
                                        "SSL_ERROR_WANT_X509_LOOKUP", "SSL_ERROR_SYSCALL",
                                        "SSL_ERROR_ZERO_RETURN", "SSL_ERROR_WANT_CONNECT",
                                        "SSL_ERROR_WANT_ACCEPT"};
    // The code is the index: 2 gives "SSL_ERROR_WANT_READ", while an unknown 12 comes back as
    // "12".
    if (Code >= 0 && Code <= 8)
        return QString::fromLatin1(Names[Code]);
    return QString::number(Code);
}

QString SslERRQueueStrPas()
{
    if (!GReady)
        return {};
    QString result;
    // Each call removes the oldest entry, so the queue is empty afterwards and a second call
    // returns an empty text.
    while (const unsigned long e = ErrGetError()) {
        char buf[256];
        ErrErrorStringN(e, buf, sizeof buf);
        if (!result.isEmpty())
            result += QLatin1Char(';');
        result += QString::fromLatin1(buf);
    }
    return result;
}

// Returns 0 within the validity period, 1 before it, 2 after it, and -1 when the libraries, the
// file or its dates cannot be read. DaysLeft is set only when both dates were read, whereas
// Subject and Issuer are already filled if just the dates fail.
int X509Verify(const QString &CertificateFile, QByteArray &Subject, QByteArray &Issuer, int &DaysLeft)
{
    if (!IsSSLInterfaceReady())
        return -1;
    BIO *bio = BioNew(BioSFile());
    if (!bio)
        return -1;
    const QByteArray name = QFile::encodeName(CertificateFile);
    int result = -1;
    if (BioCtrl(bio, BIO_C_SET_FILENAME, BIO_CLOSE | BIO_FP_READ, const_cast<char *>(name.constData())) > 0) {
        // No pass phrase: a certificate is never encrypted.
        static char empty[] = "";
        // With no callback, a non-null last argument serves as the pass phrase, which keeps
        // OpenSSL from prompting on the terminal.
        if (X509 *cert = PemReadBioX509Aux(bio, nullptr, nullptr, empty)) {
            char buf[1024];
            Subject = QByteArray(X509NameOneline(X509GetSubjectName(cert), buf, sizeof buf));
            Issuer = QByteArray(X509NameOneline(X509GetIssuerName(cert), buf, sizeof buf));
            // Both time forms count, the four-digit one (years from 2050) included.
            bool okFrom = false, okTo = false;
            const std::time_t from = TimeOf(X509Get0NotBefore(cert), okFrom);
            const std::time_t to = TimeOf(X509Get0NotAfter(cert), okTo);
            if (okFrom && okTo) {
                const std::time_t now = std::time(nullptr);
                result = 0;
                if (now < from)
                    result = 1;
                if (now > to)
                    result = 2;
                // Whole days between now and the end date, without a sign: 36 hours give 1 whether
                // they lie ahead or behind, and the result tells which.
                DaysLeft = int(std::llabs(static_cast<long long>(to) - now) / 86400);
            }
            X509Free(cert);
        }
    }
    ErrClearError();
    BioFree(bio);
    return result;
}
