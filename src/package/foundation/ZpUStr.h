#pragma once
// Text routines shared by the package and the modules: tokens, character replacement, folding of
// Czech and other Latin accented letters, Czech case and order, ISSN/ISBN checks, allowed
// characters, edit distance and shortening. Positions are 1-based UTF-16 positions; a separators
// argument is a set of characters, each of which separates.
#include <QString>
#include <QStringList>

// Tokens

bool TokenExists(const QString &aStr, const QString &aSeparators);
// Skips separators from aPos and returns the run that follows; aTokenPos gets its start (left
// unchanged when there is no token).
QString GetFirstTokenFromPos(const QString &aStr, int aPos, int &aTokenPos, const QString &aSeparators);
// Token aTokenNo counted from 0; token 0 is the text before the first separator.
QString GetToken(const QString &aStr, int aTokenNo, const QString &aSeparators);
void GetTokens(const QString &aStr, QStringList &aTokens, int &aTokensCount, const QString &aSeparators);
QString GetRightSubString(const QString &aStr, int aPos, const QString &aSeparators);
QString GetTokenAtPos(const QString &aStr, int aPos, const QString &aSeparators);
// The number of runs of non-separators (as GetTokens counts them).
int GetTokenCount(const QString &aStr, const QString &aSeparators);

// Character replacement

// The default folding tables: each accented letter and, at the same position, its base letter;
// the lower-case letters first, then their capitals.
const QString &DefaultAccentChars();
const QString &DefaultAccentFreeChars();
// The lists' and pickers' table of 170 letters: the default one with è, ì, ï, ò and ù (and their
// capitals) added.
const QString &WideAccentChars();
const QString &WideAccentFreeChars();

// The grid filters' table of 176 letters (Latin-1 and Latin Extended-A, capitals beside their
// small letters) and their base letters; both sides of a filter comparison fold with it.
inline constexpr char16_t cRemoveCzFrom[] =
    u"ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÐÒÓÔÕÖØÙÚÛÜÝàáâãäåçèéêëìíîïñòóôõöøùúûüýÿĀāĂăĄąĆćĈĉĊċČčĎďĐđĒēĔĕĖėĘęĚěĜĝĞğĠġĢģĤĥĦħĨĩĪīĬĭĮį"
    u"İıĴĵĶķĹĺĻļĽľĿŀŁłŃńŅņŇňŉŌōŎŏŐőŔŕŖŗŘřŚśŜŝŞşŠšŢţŤťŦŧŨũŪūŬŭŮůŰűŲųŴŵŶŷŸŹźŻżŽž";
inline constexpr char16_t cRemoveCzDest[] =
    u"AAAAAACEEEEIIIINDOOOOOOUUUUYaaaaaaceeeeiiiinoooooouuuuyyAaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIi"
    u"IiJjKkLlLlLlLlLlNnNnNnnOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz";
static_assert(sizeof cRemoveCzFrom == sizeof cRemoveCzDest && sizeof cRemoveCzFrom == 177 * sizeof(char16_t));
// aStr with every letter of cRemoveCzFrom replaced by its base letter.
QString RemoveCzAccents(const QString &aStr);

void Translate(QString &aStr, const QString &aCharsOrig, const QString &aCharsNew);
QString RemoveAccent(const QString &aStr, const QString &aCharsOrig = DefaultAccentChars(),
                     const QString &aCharsNew = DefaultAccentFreeChars());
void ShaveString(QString &aStr, const QString &aCharsToReplace, const QString &aStrToReplaceWith);

// Checks

bool IsValidISSN(const QString &aISSN, const QString &aSeparator);
bool IsValidISBN(const QString &aISBN, const QString &aSeparator);
bool IsValidString(const QString &aStr, const QString &aValidChars);
bool IsValidString(const QString &aStr, QString &aInvalidChars, const QString &aValidChars);
// As above, with a readable report: the word around each offending character may be named.
bool IsValidString(const QString &aStr, QString &aInvalidChars, const QString &aStrSeparator, bool aAddInvalidWord,
                   const QString &aInvalidWordSeparatorBefore, const QString &aInvalidWordSeparatorAfter,
                   const QString &aValidChars);

// Similarity and display

int GetStrSimilarity(const QString &s, const QString &t);
double GetStrSimilarityNorm(const QString &s, const QString &t);
int Min3(int a, int b, int c);
QString GetStrWithEllipsis(const QString &aStr, int aNewStrLen);

// Czech case and order

QString UpperCaseCZ(const QString &Text);
QString LowerCaseCZ(const QString &Text);
int CompareCZString(const QString &str1, const QString &str2);
