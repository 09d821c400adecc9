#pragma once
// The rules of a new password of the institution's account: at least 10 characters, no blank at
// either end, only English letters, digits and 17 special characters, and characters of at least
// three of the four groups (two suffice from 15 characters on). A valid password holding a
// character that sits elsewhere on Czech and English keyboards, or one easily confused ("0O1lZYzy"),
// is called risky. The help text explains the rules; the list of checks shows, line by line, what
// a typed password meets.
#include <QString>

// The special characters of the rules.
extern const QString znaky;
// Characters that make a valid password risky: those placed differently on Czech and English
// keyboards, then the easily confused ones.
extern const QString znakySpec;
extern const QString znakyNebezpecne;
// The help text (source text of the shell's dictionary).
extern const QString ctxtNoveHesloInformace;

// 0 not acceptable; 1 acceptable; 2 acceptable but holding a risky character.
int GetValidPassword(const QString &s);
// The checks of s, and whether s2 equals s, as lines of markup (a passed or failed icon and the
// translated text each).
QString GetValidPasswordString(const QString &s, const QString &s2);
// The translated help text.
QString Informace();
