#pragma once
// Stored password hashes: PBKDF2-HMAC-SHA256 with a random salt, kept as self-describing text
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" so that the cost can grow later.
#include <QByteArray>
#include <QString>

#include <functional>

struct sqlite3;

namespace zs {

inline constexpr int cPasswordIterations = 120000;

QByteArray HashPassword(const QString &Password);
// False for a wrong password and for a stored text that is not a hash of the known form.
bool VerifyPassword(const QString &Password, const QByteArray &Stored);

// The least a new password must be for the server: 0 acceptable, 1 shorter than
// cMinNewPasswordLength characters, 2 a blank at either end or a control character, 3 holding the
// account's login name (letter case aside).
inline constexpr int cMinNewPasswordLength = 10;
int NewPasswordStatus(const QString &Password, const QString &Login);

// How a session tests its user's password (the lock screen): 1 right, -1 wrong, -3 refused without
// being looked at (too many wrong ones lately).
using TPasswordCheck = std::function<int(const QByteArray &Stored, const QString &Password)>;
inline constexpr int cPasswordRefusedUnchecked = -3;

// The password functions of the named queries, registered on Db. No result ever holds a hash:
//   zs_password_test(stored_hash, password)  1 right, -1 wrong, -2 no password stored,
//                                            -3 refused unchecked (with RegisterPasswordTest)
//   zs_password_status(password, login)      NewPasswordStatus
//   zs_password_hash(password, login)        a new salted hash; NULL when not acceptable
void RegisterPasswordFunctions(sqlite3 *Db);
// zs_password_test of this connection asks Check, which must outlive the connection.
void RegisterPasswordTest(sqlite3 *Db, const TPasswordCheck *Check);

} // namespace zs
