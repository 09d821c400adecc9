/*
 * Derives salted PBKDF2 hashes from passwords and checks passwords against them, for C++ callers
 * and for SQL through functions registered on a SQLite connection. HashPassword and VerifyPassword
 * both go through Derive; verification takes the iteration count, salt and hash length from the
 * stored text, so hashes written with another cost still match. NewPasswordStatus is the rule for
 * new passwords, and the SQL hash function applies it before hashing. RegisterPasswordTest
 * replaces one function that RegisterPasswordFunctions sets up, so it has to be called after it.
 */
#include "server/Passwords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QList>

#include <sqlite3.h>

namespace zs {

namespace {

constexpr int cSaltBytes = 16;
constexpr int cHashBytes = 32;
// A stored text may come from an older or newer setting; outside this range it is not ours.
constexpr int cMinIterations = 1000;
// cPasswordIterations must stay within these bounds: HashPassword does not check it, and
// VerifyPassword would turn down the hashes written with a count outside them.
constexpr int cMaxIterations = 10000000;
const QByteArray cScheme = QByteArrayLiteral("pbkdf2-sha256");

// Clears the UTF-8 copy of a password when it goes out of scope.
struct TSecretBytes
{
    QByteArray Bytes;
    explicit TSecretBytes(const QString &Text) : Bytes(Text.toUtf8()) {}
    // A plain memset just before the buffer is released may be optimised away; OPENSSL_cleanse is
    // not.
    ~TSecretBytes() { OPENSSL_cleanse(Bytes.data(), size_t(Bytes.size())); }
};

// The size of Out on entry sets how many bytes are derived, so the caller sizes it first. False
// when OpenSSL reports a failure.
bool Derive(const QString &Password, const QByteArray &Salt, int Iterations, QByteArray &Out)
{
    TSecretBytes pw(Password);
    return PKCS5_PBKDF2_HMAC(pw.Bytes.constData(), int(pw.Bytes.size()),
                             reinterpret_cast<const unsigned char *>(Salt.constData()), int(Salt.size()), Iterations,
                             EVP_sha256(), int(Out.size()), reinterpret_cast<unsigned char *>(Out.data())) == 1;
}

} // namespace

// Empty when no random salt could be had or the derivation failed, so a caller checks for that
// before storing the result. Otherwise the text has 90 characters at 120000 iterations: 21 up to
// the second '$', 24 for the 16-byte salt, a '$', and 44 for the 32-byte hash.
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
    // Base64 has no '$' in its alphabet, so a text from HashPassword splits into exactly four
    // parts.
    const QList<QByteArray> parts = Stored.split('$');
    if (parts.size() != 4 || parts[0] != cScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < cMinIterations || iterations > cMaxIterations)
        return false;
    // Without the abort option Qt skips invalid characters, and a damaged text would decode to
    // other bytes instead of being refused.
    const auto salt = QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
    const auto expected = QByteArray::fromBase64Encoding(parts[3], QByteArray::AbortOnBase64DecodingErrors);
    // The lower limit matters: a comparison over zero bytes reports equality, so an empty hash
    // would accept any password.
    if (!salt || !expected || salt.decoded.isEmpty() || expected.decoded.size() < 16 || expected.decoded.size() > 64)
        return false;
    QByteArray actual(expected.decoded.size(), '\0');
    if (!Derive(Password, salt.decoded, iterations, actual))
        return false;
    // The time taken does not depend on where the first difference lies, unlike with memcmp.
    return CRYPTO_memcmp(actual.constData(), expected.decoded.constData(), size_t(actual.size())) == 0;
}

// The first rule broken decides the answer. The length is counted in UTF-16 units, and its test
// comes first because front() and back() need a string that is not empty.
int NewPasswordStatus(const QString &Password, const QString &Login)
{
    if (Password.size() < cMinNewPasswordLength)
        return 1;
    if (Password.front() == u' ' || Password.back() == u' ')
        return 2;
    for (const QChar C : Password)
        if (C.category() == QChar::Other_Control)
            return 2;
    // Every string contains the empty one, so without the first test an empty login would rule out
    // all passwords.
    if (!Login.isEmpty() && Password.contains(Login, Qt::CaseInsensitive))
        return 3;
    return 0;
}

namespace {

// The password argument of a function call; its copy is cleared by the caller.
QString PasswordArg(sqlite3_value *V)
{
    // The text is fetched before its length, because the conversion to UTF-8 can change the byte
    // count. An SQL NULL gives an empty string.
    const auto *P = reinterpret_cast<const char *>(sqlite3_value_text(V));
    return P ? QString::fromUtf8(P, sqlite3_value_bytes(V)) : QString();
}

// A NULL or empty stored hash answers -2 before the password is even read.
void PasswordTest(sqlite3_context *Ctx, int, sqlite3_value **Argv)
{
    const auto *P = reinterpret_cast<const char *>(sqlite3_value_blob(Argv[0]));
    const QByteArray Stored = P ? QByteArray(P, sqlite3_value_bytes(Argv[0])) : QByteArray();
    if (Stored.isEmpty()) {
        sqlite3_result_int(Ctx, -2);
        return;
    }
    QString Password = PasswordArg(Argv[1]);
    const auto *Check = static_cast<const TPasswordCheck *>(sqlite3_user_data(Ctx));
    // The user data is null when RegisterPasswordFunctions made the registration, and
    // VerifyPassword then answers. A session's check has its result passed on unchanged, which is
    // how -3 reaches the query.
    const int Result = Check ? (*Check)(Stored, Password) : VerifyPassword(Password, Stored) ? 1 : -1;
    Password.fill(QChar(0));
    sqlite3_result_int(Ctx, Result);
}

void PasswordStatus(sqlite3_context *Ctx, int, sqlite3_value **Argv)
{
    QString Password = PasswordArg(Argv[0]);
    sqlite3_result_int(Ctx, NewPasswordStatus(Password, PasswordArg(Argv[1])));
    Password.fill(QChar(0));
}

void PasswordHash(sqlite3_context *Ctx, int, sqlite3_value **Argv)
{
    QString Password = PasswordArg(Argv[0]);
    // A password that breaks a rule and a failed HashPassword both end as NULL; zs_password_status
    // tells a query which rule was broken.
    const QByteArray Hash = NewPasswordStatus(Password, PasswordArg(Argv[1])) == 0 ? HashPassword(Password) : QByteArray();
    Password.fill(QChar(0));
    if (Hash.isEmpty())
        sqlite3_result_null(Ctx);
    else
        sqlite3_result_text(Ctx, Hash.constData(), int(Hash.size()), SQLITE_TRANSIENT);
}

} // namespace

void RegisterPasswordFunctions(sqlite3 *Db)
{
    // The hash is salted at random: not deterministic. None of them may run from a schema.
    sqlite3_create_function_v2(Db, "zs_password_test", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, PasswordTest,
                               nullptr, nullptr, nullptr);
    // The status depends on the arguments alone, so SQLite may reuse a result for equal arguments.
    sqlite3_create_function_v2(Db, "zs_password_status", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY | SQLITE_DETERMINISTIC,
                               nullptr, PasswordStatus, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(Db, "zs_password_hash", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, PasswordHash,
                               nullptr, nullptr, nullptr);
}

void RegisterPasswordTest(sqlite3 *Db, const TPasswordCheck *Check)
{
    // The same name, argument count and encoding replace the earlier registration on this
    // connection. SQLite holds just the pointer and gets no destructor for it, so Check stays the
    // caller's.
    sqlite3_create_function_v2(Db, "zs_password_test", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                               const_cast<TPasswordCheck *>(Check), PasswordTest, nullptr, nullptr, nullptr);
}

} // namespace zs
