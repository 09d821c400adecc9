#pragma once
// Whole web addresses between the form the user types or reads and the percent-encoded form a
// browser is given. They work on complete addresses: the characters that separate the parts of
// an address are never encoded.
#include <QString>

// True when the address holds a "%" anywhere.
bool IsURLEncoded(const QString &URL);
// True when a character of the address has a code above 127.
bool IsURLUnsafe(const QString &URL);
// Letters, digits and the address separators stay, a blank becomes "+", everything else is
// escaped as its UTF-8 bytes. Redirect addresses ("redirbto=") and "file:" addresses pass
// unchanged.
QString URLEncode(const QString &URL);
// Percent escapes (and "%uXXXX") decoded as UTF-8; "+" stays. Left as it is unless the address is
// pure ASCII with an escape, no redirect or "file:" address, and its query holds no escaped slash.
QString URLDecode(const QString &URL);
// One value of a query (a search text): a blank becomes "+", everything but letters, digits and
// "-._~" is escaped as UTF-8, the separators "&", "=", "?", "#" and "%" included.
QString URLEncodeQueryValue(const QString &Value);
