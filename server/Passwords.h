#pragma once
// Stored password hashes: PBKDF2-HMAC-SHA256 with a random salt, kept as self-describing text
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" so that the cost can grow later.
#include <QByteArray>
#include <QString>

namespace zs {

inline constexpr int cPasswordIterations = 120000;

QByteArray HashPassword(const QString &Password);
// False for a wrong password and for a stored text that is not a hash of the known form.
bool VerifyPassword(const QString &Password, const QByteArray &Stored);

} // namespace zs
