#include "server/Passwords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QList>

namespace zs {

namespace {

constexpr int cSaltBytes = 16;
constexpr int cHashBytes = 32;
// A stored text may come from an older or newer setting; outside this range it is not ours.
constexpr int cMinIterations = 1000;
constexpr int cMaxIterations = 10000000;
const QByteArray cScheme = QByteArrayLiteral("pbkdf2-sha256");

// Clears the UTF-8 copy of a password when it goes out of scope.
struct TSecretBytes
{
    QByteArray Bytes;
    explicit TSecretBytes(const QString &Text) : Bytes(Text.toUtf8()) {}
    ~TSecretBytes() { OPENSSL_cleanse(Bytes.data(), size_t(Bytes.size())); }
};

bool Derive(const QString &Password, const QByteArray &Salt, int Iterations, QByteArray &Out)
{
    TSecretBytes pw(Password);
    return PKCS5_PBKDF2_HMAC(pw.Bytes.constData(), int(pw.Bytes.size()),
                             reinterpret_cast<const unsigned char *>(Salt.constData()), int(Salt.size()), Iterations,
                             EVP_sha256(), int(Out.size()), reinterpret_cast<unsigned char *>(Out.data())) == 1;
}

} // namespace

QByteArray HashPassword(const QString &Password)
{
    QByteArray salt(cSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), cSaltBytes) != 1)
        return {};
    QByteArray hash(cHashBytes, '\0');
    if (!Derive(Password, salt, cPasswordIterations, hash))
        return {};
    return cScheme + '$' + QByteArray::number(cPasswordIterations) + '$' + salt.toBase64() + '$' + hash.toBase64();
}

bool VerifyPassword(const QString &Password, const QByteArray &Stored)
{
    const QList<QByteArray> parts = Stored.split('$');
    if (parts.size() != 4 || parts[0] != cScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < cMinIterations || iterations > cMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
    const auto expected = QByteArray::fromBase64Encoding(parts[3], QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !expected || salt.decoded.isEmpty() || expected.decoded.size() < 16 || expected.decoded.size() > 64)
        return false;
    QByteArray actual(expected.decoded.size(), '\0');
    if (!Derive(Password, salt.decoded, iterations, actual))
        return false;
    return CRYPTO_memcmp(actual.constData(), expected.decoded.constData(), size_t(actual.size())) == 0;
}

} // namespace zs
