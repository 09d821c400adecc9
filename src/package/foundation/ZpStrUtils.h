#pragma once
// Locale-aware comparisons that take 8-bit (ANSI code page) and UTF-16 strings alike. An 8-bit
// argument is converted from the system's ANSI code page; the UTF-16 form decides. The locale is
// the user's default, Czech in this system.
#include <QByteArray>
#include <QString>

int ZpCompareStr(const QString &Str1, const QString &Str2, bool CaseSensitive);
int ZpCompareStr(const QByteArray &Str1, const QString &Str2, bool CaseSensitive);
int ZpCompareStr(const QString &Str1, const QByteArray &Str2, bool CaseSensitive);
int ZpCompareStr(const QByteArray &Str1, const QByteArray &Str2, bool CaseSensitive);

bool ZpSameStr(const QString &Str1, const QString &Str2, bool CaseSensitive);
bool ZpSameStr(const QByteArray &Str1, const QString &Str2, bool CaseSensitive);
bool ZpSameStr(const QString &Str1, const QByteArray &Str2, bool CaseSensitive);
bool ZpSameStr(const QByteArray &Str1, const QByteArray &Str2, bool CaseSensitive);

// The text in upper case as the case-insensitive contains compares it (the user's locale).
QString ZpLocaleUpper(const QString &Str);

bool ZpContainsStr(const QString &SubStr, const QString &Str, bool CaseSensitive);
bool ZpContainsStr(const QByteArray &SubStr, const QString &Str, bool CaseSensitive);
bool ZpContainsStr(const QString &SubStr, const QByteArray &Str, bool CaseSensitive);
bool ZpContainsStr(const QByteArray &SubStr, const QByteArray &Str, bool CaseSensitive);

bool ZpStartsStr(const QString &SubStr, const QString &Str, bool CaseSensitive);
bool ZpStartsStr(const QByteArray &SubStr, const QString &Str, bool CaseSensitive);
bool ZpStartsStr(const QString &SubStr, const QByteArray &Str, bool CaseSensitive);
bool ZpStartsStr(const QByteArray &SubStr, const QByteArray &Str, bool CaseSensitive);

bool ZpEndsStr(const QString &SubStr, const QString &Str, bool CaseSensitive);
bool ZpEndsStr(const QByteArray &SubStr, const QString &Str, bool CaseSensitive);
bool ZpEndsStr(const QString &SubStr, const QByteArray &Str, bool CaseSensitive);
bool ZpEndsStr(const QByteArray &SubStr, const QByteArray &Str, bool CaseSensitive);
