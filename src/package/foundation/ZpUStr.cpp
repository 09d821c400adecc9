/*
 * Splits, folds, compares and checks UTF-16 text one QChar at a time, with no shared state but
 * lookup tables. The folding tables are built on first use from paired literals, accented letters
 * beside their base letters, and stay constant afterwards. Translate recognises those pairs and
 * uses a hash lookup instead of its pairwise loop, and CompareCZString folds with the same default
 * map. The token functions take separators as a set of characters and turn 1-based positions into
 * 0-based indexes inside. The ISSN and ISBN checks normalise their input through CleanNumber
 * before they verify the check digit.
 */
#include "package/foundation/ZpUStr.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

bool IsSep(QChar c, const QString &seps)
{
    return seps.contains(c);
}

// Accented lower-case letters and their base letters, grouped by base letter.
const char16_t cAccentLower[] = u"ăāąáâàäãå" u"ĉċčćç" u"đď" u"éēěęêëėĕ" u"ğģĝġ" u"ħĥ" u"íîīįĩ" u"ĵ" u"ķ"
                                u"łĺľļŀ" u"ńňņñ" u"óŏôöőōõ" u"ŕřŗ" u"şšśŝș" u"ŧţť" u"ûũůųúūŭüű" u"ŵ" u"ýŷÿ" u"źżž";
// Paired with cAccentLower by position, so a letter added to a group there needs one more base
// letter here. The assertion below catches a wrong length but not a wrong order.
const char16_t cAccentBase[] = u"aaaaaaaaa" u"ccccc" u"dd" u"eeeeeeee" u"gggg" u"hh" u"iiiii" u"j" u"k"
                               u"lllll" u"nnnn" u"ooooooo" u"rrr" u"sssss" u"ttt" u"uuuuuuuuu" u"w" u"yyy" u"zzz";
static_assert(sizeof cAccentLower == sizeof cAccentBase);
// The lists' and pickers' wider table: the grave and diaeresis letters of e, i, o and u too.
const char16_t cWideAccentLower[] = u"ăāąáâàäãå" u"ĉċčćç" u"đď" u"éèēěęêëėĕ" u"ğģĝġ" u"ħĥ" u"íîïìīįĩ" u"ĵ" u"ķ"
                                    u"łĺľļŀ" u"ńňņñ" u"óŏôöőōòõ" u"ŕřŗ" u"şšśŝș" u"ŧţť" u"ûũůųúūŭüùű" u"ŵ" u"ýŷÿ" u"źżž";
const char16_t cWideAccentBase[] = u"aaaaaaaaa" u"ccccc" u"dd" u"eeeeeeeee" u"gggg" u"hh" u"iiiiiii" u"j" u"k"
                                   u"lllll" u"nnnn" u"oooooooo" u"rrr" u"sssss" u"ttt" u"uuuuuuuuuu" u"w" u"yyy" u"zzz";
static_assert(sizeof cWideAccentLower == sizeof cWideAccentBase);

// A folding table as the two strings (lower case, then the capitals) and their map.
struct TFoldTable
{
    QString Accented;
    QString Base;
    QHash<char16_t, char16_t> Fold;

    TFoldTable(const char16_t *Lower, const char16_t *LowerBase)
    {
        const QString lower = QString::fromUtf16(Lower);
        const QString base = QString::fromUtf16(LowerBase);
        QString upper, upperBase;
        // Capitals are derived rather than listed, and both strings grow in step, which keeps
        // Accented[i] paired with Base[i] in the second half too.
        for (qsizetype i = 0; i < lower.size(); ++i) {
            upper += lower[i].toUpper();
            upperBase += base[i].toUpper();
        }
        Accented = lower + upper;
        Base = base + upperBase;
        for (qsizetype i = 0; i < Accented.size(); ++i)
            Fold.insert(Accented[i].unicode(), Base[i].unicode());
    }
};

const TFoldTable &WideTable()
{
    // Built once, on the first call, even when several threads arrive together; the references
    // handed out stay valid until program exit.
    static const TFoldTable t(cWideAccentLower, cWideAccentBase);
    return t;
}

// Beside the fold map it holds two case maps, covering a to z and the letters of cAccentLower. A
// letter outside them, such as è, keeps its case in UpperCaseCZ and LowerCaseCZ.
struct TCzechTables
{
    QString Accented; // lower case, then the capitals
    QString Base;
    QHash<char16_t, char16_t> Fold;
    QHash<char16_t, char16_t> ToUpper;
    QHash<char16_t, char16_t> ToLower;

    TCzechTables()
    {
        const QString lower = QString::fromUtf16(cAccentLower);
        const QString base = QString::fromUtf16(cAccentBase);
        QString upper, upperBase;
        for (qsizetype i = 0; i < lower.size(); ++i) {
            upper += lower[i].toUpper();
            upperBase += base[i].toUpper();
            ToUpper.insert(lower[i].unicode(), lower[i].toUpper().unicode());
            ToLower.insert(lower[i].toUpper().unicode(), lower[i].unicode());
        }
        for (char16_t c = u'a'; c <= u'z'; ++c) {
            ToUpper.insert(c, char16_t(c - 32));
            ToLower.insert(char16_t(c - 32), c);
        }
        Accented = lower + upper;
        Base = base + upperBase;
        for (qsizetype i = 0; i < Accented.size(); ++i)
            Fold.insert(Accented[i].unicode(), Base[i].unicode());
    }
};

const TCzechTables &Tables()
{
    static const TCzechTables t;
    return t;
}

// Replaces one character by one character, so the result keeps the length and indexes of the
// input; CompareCZString relies on that. Characters absent from the map stay as they are.
QString MapChars(const QString &text, const QHash<char16_t, char16_t> &map)
{
    QString out = text;
    for (QChar &c : out) {
        const auto it = map.constFind(c.unicode());
        if (it != map.cend())
            c = QChar(it.value());
    }
    return out;
}

// Upper-cases and strips the prefix word, blanks and the separator before a number check.
QString CleanNumber(const QString &text, const QString &prefix, const QString &separator)
{
    // Upper-casing comes first so that a small issn or x also matches the capital forms tested
    // afterwards.
    QString s = text.toUpper();
    s.remove(prefix);
    s.remove(u' ');
    if (!separator.isEmpty())
        s.remove(separator);
    return s;
}

bool IsAsciiDigit(QChar c)
{
    // Stricter than QChar::isDigit, which also accepts digits of other scripts; the checks
    // subtract the code of 0 and need a result from 0 to 9.
    return c >= u'0' && c <= u'9';
}

} // namespace

// Tokens

bool TokenExists(const QString &aStr, const QString &aSeparators)
{
    return std::any_of(aStr.cbegin(), aStr.cend(), [&](QChar c) { return !IsSep(c, aSeparators); });
}

QString GetFirstTokenFromPos(const QString &aStr, int aPos, int &aTokenPos, const QString &aSeparators)
{
    // Positions below 1 count as 1. To walk a text, call again with aTokenPos plus the token's
    // length: in ab,c split at commas, position 1 gives ab at 1, then position 3 gives c at 4.
    qsizetype i = std::max(aPos, 1) - 1;
    while (i < aStr.size() && IsSep(aStr[i], aSeparators))
        ++i;
    if (i >= aStr.size())
        return QString();
    const qsizetype start = i;
    while (i < aStr.size() && !IsSep(aStr[i], aSeparators))
        ++i;
    aTokenPos = int(start + 1);
    return aStr.mid(start, i - start);
}

QString GetToken(const QString &aStr, int aTokenNo, const QString &aSeparators)
{
    if (aTokenNo < 0 || aStr.isEmpty())
        return QString();
    qsizetype i = 0;
    // A run of separators counts as one gap, but a leading one leaves token 0 empty: ,a,,b split
    // at commas gives an empty token 0, then a as 1 and b as 2, whereas GetTokens lists just a and
    // b.
    for (int no = 0;; ++no) {
        const qsizetype start = i;
        while (i < aStr.size() && !IsSep(aStr[i], aSeparators))
            ++i;
        if (no == aTokenNo)
            return aStr.mid(start, i - start);
        while (i < aStr.size() && IsSep(aStr[i], aSeparators))
            ++i;
        if (i >= aStr.size())
            return QString();
    }
}

void GetTokens(const QString &aStr, QStringList &aTokens, int &aTokensCount, const QString &aSeparators)
{
    aTokens.clear();
    qsizetype i = 0;
    while (true) {
        while (i < aStr.size() && IsSep(aStr[i], aSeparators))
            ++i;
        if (i >= aStr.size())
            break;
        const qsizetype start = i;
        while (i < aStr.size() && !IsSep(aStr[i], aSeparators))
            ++i;
        aTokens.append(aStr.mid(start, i - start));
    }
    aTokensCount = int(aTokens.size());
}

QString GetRightSubString(const QString &aStr, int aPos, const QString &aSeparators)
{
    qsizetype i = std::max(aPos, 1) - 1;
    while (i < aStr.size() && IsSep(aStr[i], aSeparators))
        ++i;
    return i < aStr.size() ? aStr.mid(i) : QString();
}

QString GetTokenAtPos(const QString &aStr, int aPos, const QString &aSeparators)
{
    if (aPos < 1 || aPos > aStr.size())
        return QString();
    qsizetype p = aPos - 1;
    while (p > 0 && !IsSep(aStr[p], aSeparators))
        --p;
    // Stopped on a separator after position 1: the token starts behind it.
    qsizetype start = (p > 0) ? p + 1 : 0;
    qsizetype i = start;
    while (i < aStr.size() && !IsSep(aStr[i], aSeparators))
        ++i;
    return aStr.mid(start, i - start);
}

int GetTokenCount(const QString &aStr, const QString &aSeparators)
{
    QStringList tokens;
    int count = 0;
    GetTokens(aStr, tokens, count, aSeparators);
    return count;
}

// Character replacement

const QString &DefaultAccentChars()
{
    return Tables().Accented;
}

const QString &DefaultAccentFreeChars()
{
    return Tables().Base;
}

const QString &WideAccentChars()
{
    return WideTable().Accented;
}

const QString &WideAccentFreeChars()
{
    return WideTable().Base;
}

void Translate(QString &aStr, const QString &aCharsOrig, const QString &aCharsNew)
{
    if (aStr.isEmpty() || aCharsOrig.size() != aCharsNew.size())
        return;
    // The contents are compared, so a caller's own copy of the default pair takes the fast path
    // too. One lookup equals the loop below because no base letter appears among the accented
    // ones.
    if (aCharsOrig == Tables().Accented && aCharsNew == Tables().Base) {
        aStr = MapChars(aStr, Tables().Fold);
        return;
    }
    if (aCharsOrig == WideTable().Accented && aCharsNew == WideTable().Base) {
        aStr = MapChars(aStr, WideTable().Fold);
        return;
    }
    // Pairs apply in order, each seeing what the earlier ones made of the character.
    for (QChar &c : aStr) {
        // There is no break after a match: with ab replaced by bc, an a becomes b and then, at the
        // next pair, c.
        for (qsizetype j = 0; j < aCharsOrig.size(); ++j)
            if (c == aCharsOrig[j])
                c = aCharsNew[j];
    }
}

namespace {

// The filters' table as a direct map over U+0000..U+017F (0: the character stays).
struct TRemoveCzMap
{
    char16_t To[0x180] = {};
    TRemoveCzMap()
    {
        // Runs to the terminating zero of the literal. The source letters must stay below U+0180,
        // since their codes index the array directly.
        for (size_t i = 0; cRemoveCzFrom[i]; ++i)
            To[cRemoveCzFrom[i]] = cRemoveCzDest[i];
    }
};

const TRemoveCzMap &RemoveCzMap()
{
    static const TRemoveCzMap m;
    return m;
}

} // namespace

QString RemoveCzAccents(const QString &aStr)
{
    const TRemoveCzMap &m = RemoveCzMap();
    const qsizetype n = aStr.size();
    const QChar *src = aStr.constData();
    qsizetype i = 0;
    while (i < n && !(src[i].unicode() < 0x180 && m.To[src[i].unicode()]))
        ++i;
    if (i == n)
        return aStr; // nothing to fold: the text is shared, not copied
    QString out = aStr;
    // data() detaches the copy, so the caller's text stays unchanged. Characters before i were
    // already found to need no folding.
    QChar *dst = out.data();
    for (; i < n; ++i) {
        const char16_t c = dst[i].unicode();
        if (c < 0x180 && m.To[c])
            dst[i] = QChar(m.To[c]);
    }
    return out;
}

QString RemoveAccent(const QString &aStr, const QString &aCharsOrig, const QString &aCharsNew)
{
    QString s = aStr;
    Translate(s, aCharsOrig, aCharsNew);
    return s;
}

void ShaveString(QString &aStr, const QString &aCharsToReplace, const QString &aStrToReplaceWith)
{
    QString out;
    out.reserve(aStr.size());
    for (QChar c : std::as_const(aStr)) {
        if (aCharsToReplace.contains(c))
            out += aStrToReplaceWith;
        else
            out += c;
    }
    aStr = out;
}

// Checks

bool IsValidISSN(const QString &aISSN, const QString &aSeparator)
{
    // The weighted sum plus the check digit must be divisible by 11, with X counting as 10. For
    // 0317-8471 the seven products add up to 120, and the final 1 makes 121, which is 11 times 11.
    static const int weights[7] = {8, 7, 6, 5, 4, 3, 2};
    const QString s = CleanNumber(aISSN, QStringLiteral("ISSN"), aSeparator);
    if (s.size() < 8)
        return false;
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        if (!IsAsciiDigit(s[i]))
            return false;
        sum += (s[i].unicode() - u'0') * weights[i];
    }
    if (s[7] == u'X')
        sum += 10;
    else if (IsAsciiDigit(s[7]))
        sum += s[7].unicode() - u'0';
    else
        return false;
    return sum % 11 == 0;
}

bool IsValidISBN(const QString &aISBN, const QString &aSeparator)
{
    const QString s = CleanNumber(aISBN, QStringLiteral("ISBN"), aSeparator);
    // X is let through only in the last place, where the ten-character form counts it as 10; the
    // 13-digit form rejects it below.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!IsAsciiDigit(s[i]) && !(s[i] == u'X' && i == s.size() - 1))
            return false;
    }
    auto value = [&](qsizetype i) { return s[i] == u'X' ? 10 : s[i].unicode() - u'0'; };
    if (s.size() == 10) {
        int sum = 0;
        // Weights run from 10 down to 2. For 0-306-40615-2 the sum is 130, and the check digit 2
        // makes 132, a multiple of 11.
        for (int i = 0; i < 9; ++i)
            sum += value(i) * (10 - i);
        return (sum + value(9)) % 11 == 0;
    }
    if (s.size() == 13) {
        if (s[12] == u'X')
            return false;
        int sum = 0;
        // Weights alternate between 1 and 3: 978-0-306-40615-7 gives 93, and the check digit 7
        // makes 100, a multiple of 10.
        for (int i = 0; i < 12; ++i)
            sum += value(i) * (i % 2 == 0 ? 1 : 3);
        return (sum + value(12)) % 10 == 0;
    }
    return false;
}

bool IsValidString(const QString &aStr, const QString &aValidChars)
{
    return std::all_of(aStr.cbegin(), aStr.cend(), [&](QChar c) { return aValidChars.contains(c); });
}

bool IsValidString(const QString &aStr, QString &aInvalidChars, const QString &aValidChars)
{
    aInvalidChars.clear();
    for (QChar c : aStr)
        if (!aValidChars.contains(c))
            aInvalidChars += c;
    return aInvalidChars.isEmpty();
}

bool IsValidString(const QString &aStr, QString &aInvalidChars, const QString &aStrSeparator, bool aAddInvalidWord,
                   const QString &aInvalidWordSeparatorBefore, const QString &aInvalidWordSeparatorAfter,
                   const QString &aValidChars)
{
    static const QString wordSeparators = QStringLiteral(" .-,;()[]*+/\\_=:\r\n");
    aInvalidChars.clear();
    int count = 0;
    for (qsizetype i = 0; i < aStr.size(); ++i) {
        const QChar c = aStr[i];
        if (aValidChars.contains(c))
            continue;
        ++count;
        // A character already present in the report text is not added again, though it has been
        // counted.
        if (aInvalidChars.contains(c))
            continue;
        const QString word = GetTokenAtPos(aStr, int(i + 1), wordSeparators);
        if (word.size() <= 1)
            aAddInvalidWord = false;
        QString item;
        if (aAddInvalidWord)
            item += word + aInvalidWordSeparatorBefore;
        // Blanks and control characters would be invisible in the report, so they appear by code:
        // a tab becomes znak #9.
        if (c.unicode() < 33)
            item += QStringLiteral("znak #") + QString::number(c.unicode());
        else
            item += c;
        if (aAddInvalidWord)
            item += aInvalidWordSeparatorAfter;
        if (!aInvalidChars.isEmpty())
            aInvalidChars += aStrSeparator;
        aInvalidChars += item;
    }
    return count == 0;
}

// Similarity and display

int Min3(int a, int b, int c)
{
    return std::min({a, b, c});
}

// Counts the fewest insertions, deletions and replacements that turn s into t, so 0 means equal
// and a larger result means less alike: abc and abd give 1.
int GetStrSimilarity(const QString &s, const QString &t)
{
    const qsizetype n = s.size(), m = t.size();
    if (n == 0)
        return int(m);
    if (m == 0)
        return int(n);
    // Two rows of the (n+1) x (m+1) table are enough for the distance.
    std::vector<int> prev(size_t(m) + 1), cur(size_t(m) + 1);
    for (qsizetype j = 0; j <= m; ++j)
        prev[size_t(j)] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        cur[0] = int(i);
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = s[i - 1] == t[j - 1] ? 0 : 1;
            // The candidates are a deletion, an insertion, and a match or replacement, each built
            // on a neighbour cell that is already final.
            cur[size_t(j)] = Min3(prev[size_t(j)] + 1, cur[size_t(j) - 1] + 1, prev[size_t(j) - 1] + cost);
        }
        // The finished row becomes prev, which is why the answer is read from prev after the loop;
        // cur is then overwritten.
        std::swap(prev, cur);
    }
    return prev[size_t(m)];
}

double GetStrSimilarityNorm(const QString &s, const QString &t)
{
    if (s.isEmpty() || t.isEmpty())
        return 0.0;
    // The distance cannot exceed the longer length, so the result lies between 0 and 1: abc and
    // abd give 1 minus 1/3, about 0.67. Two empty texts got 0.0 above.
    return 1.0 - double(GetStrSimilarity(s, t)) / double(std::max(s.size(), t.size()));
}

QString GetStrWithEllipsis(const QString &aStr, int aNewStrLen)
{
    if (aNewStrLen < aStr.size() + 3)
        return aStr.left(std::max(aNewStrLen - 3, 0)) + QStringLiteral("...");
    return aStr;
}

// Czech case and order

QString UpperCaseCZ(const QString &Text)
{
    return MapChars(Text, Tables().ToUpper);
}

QString LowerCaseCZ(const QString &Text)
{
    return MapChars(Text, Tables().ToLower);
}

int CompareCZString(const QString &str1, const QString &str2)
{
    const qsizetype len = std::min(str1.size(), str2.size());
    const QString low1 = LowerCaseCZ(str1), low2 = LowerCaseCZ(str2);
    if (low1 == low2)
        return 0;
    const QString fold1 = MapChars(low1, Tables().Fold), fold2 = MapChars(low2, Tables().Fold);
    // The first differing position decides, by base letter and then by accent: čas follows cas,
    // because both begin with c once folded and č has the higher code.
    for (qsizetype i = 0; i < len; ++i) {
        if (low1[i] == low2[i])
            continue;
        // Only where the base letters tie does the accent decide.
        if (fold1[i] == fold2[i])
            return low1[i].unicode() > low2[i].unicode() ? 1 : -1;
        return fold1[i].unicode() > fold2[i].unicode() ? 1 : -1;
    }
    // Apart from case, one text is a prefix of the other here, so the lengths differ and the
    // shorter sorts first.
    return str1.size() > str2.size() ? 1 : -1;
}
