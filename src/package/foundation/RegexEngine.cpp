/*
 * Runs regular expressions in the TRegExpr dialect on PCRE2. A pattern is translated by
 * RegexToPcre2, encoded as UTF-8, compiled and kept in a process-wide cache guarded by gCacheLock;
 * TRegex objects share the compiled code. Each match encodes its subject, runs through RunMatch
 * with its own match data, and ReadMatch turns the byte offsets back into UTF-16 positions with a
 * TOffsetMap. Replace and Substitute work on those positions in the caller's text. Bad patterns
 * and failed matches surface as ERegExpr, an exceeded limit as ERegExprLimit.
 */
#include "package/foundation/RegexEngine.h"

// Must be defined before pcre2.h is included; 8 selects the functions for byte strings, which is
// what ToUtf8 delivers.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QHash>

#include <mutex>
#include <string>

namespace {

// Text is handed to PCRE2 as UTF-8 that we encode ourselves, so that a lone surrogate (which a
// QString may hold) becomes U+FFFD and one UTF-16 unit maps to a known number of bytes.
int Utf8Width(QStringView s, qsizetype i)
{
    // These widths have to agree with the bytes ToUtf8 writes, or positions shift. A lone
    // surrogate falls through to 3, the length of U+FFFD; a pair gives 4, which tells the caller
    // to advance two units.
    const char16_t c = s[i].unicode();
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
        return 4;
    return 3;
}

std::string ToUtf8(QStringView s)
{
    std::string out;
    out.reserve(size_t(s.size()) + 8);
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t cp = s[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(char16_t(cp), s[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(cp)) {
            // PCRE2 runs without its own UTF-8 check, so a surrogate must not be encoded as it
            // stands.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            // The lead byte carries the upper bits, each following byte six more: U+017E gives C5
            // BE.
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Maps between UTF-16 unit offsets of the subject and byte offsets of its UTF-8 form. Matches come
// in increasing order, so the cursor only moves forward in the common case.
class TOffsetMap
{
public:
    explicit TOffsetMap(QStringView s) : FText(s) {}

    size_t ToByte(qsizetype unit)
    {
        // A unit inside a surrogate pair maps to the byte after the pair: in "a", U+1F600, "b",
        // unit 2 gives byte 5, so a search does not start within a character.
        Rewind(unit, true);
        while (FUnit < unit && FUnit < FText.size()) {
            const int w = Utf8Width(FText, FUnit);
            FByte += size_t(w);
            FUnit += w == 4 ? 2 : 1;
        }
        return FByte;
    }

    qsizetype ToUnit(size_t byte)
    {
        // For "aжb" byte 3 gives unit 2, since the middle letter takes two bytes.
        Rewind(byte, false);
        while (FByte < byte && FUnit < FText.size()) {
            const int w = Utf8Width(FText, FUnit);
            FByte += size_t(w);
            FUnit += w == 4 ? 2 : 1;
        }
        return FUnit;
    }

private:
    template <typename T>
    void Rewind(T target, bool units)
    {
        // The cursor cannot step back, so an earlier target restarts the count from the beginning.
        // This happens within a single match: group 1 usually starts before the end of group 0,
        // which was mapped just before it.
        if ((units && qsizetype(target) < FUnit) || (!units && size_t(target) < FByte)) {
            FUnit = 0;
            FByte = 0;
        }
    }

    QStringView FText;
    // Both fields describe the same place, a character boundary, and have to be changed together.
    qsizetype FUnit = 0;
    size_t FByte = 0;
};

uint32_t BaseOptions(const TRegexModifiers &m)
{
    uint32_t o = PCRE2_UTF;
    if (m.I)
        o |= PCRE2_CASELESS;
    if (m.S)
        o |= PCRE2_DOTALL;
    // G means greedy, the reverse of PCRE2's option. R has no option here; RegexToPcre2 deals with
    // it.
    if (!m.G)
        o |= PCRE2_UNGREEDY;
    if (m.M)
        o |= PCRE2_MULTILINE;
    else
        o |= PCRE2_DOLLAR_ENDONLY;
    if (m.X)
        o |= PCRE2_EXTENDED;
    return o;
}

bool IsModifierLetter(QChar c)
{
    return c == u'i' || c == u'm' || c == u's' || c == u'x' || c == u'g' || c == u'r';
}

// Ё (U+0401) and ё (U+0451) lie outside the ranges А-Я and а-я, so they need constants of their
// own.
const char16_t cRusLowFirst = u'а', cRusLowLast = u'я', cRusLowYo = u'ё';
const char16_t cRusUpFirst = u'А', cRusUpLast = u'Я', cRusUpYo = u'Ё';

struct TMatchContext
{
    pcre2_match_context *Ctx;
    // The limits bound backtracking: a pattern such as "(a+)+$" on a long run of "a" with another
    // character behind it ends in ERegExprLimit instead of running on almost without end.
    explicit TMatchContext(unsigned Limit = cRegexMatchLimit)
    {
        Ctx = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(Ctx, Limit);
        pcre2_set_depth_limit(Ctx, Limit);
    }
    ~TMatchContext() { pcre2_match_context_free(Ctx); }
    TMatchContext(const TMatchContext &) = delete;
    TMatchContext &operator=(const TMatchContext &) = delete;
};

pcre2_match_context *MatchContext()
{
    // Shared read-only by every thread once built.
    static TMatchContext ctx;
    return ctx.Ctx;
}

QString ErrorText(int code)
{
    PCRE2_UCHAR buf[256];
    const int n = pcre2_get_error_message(code, buf, sizeof buf);
    // A negative result means that no text could be delivered; the bare code is shown then.
    return n > 0 ? QString::fromUtf8(reinterpret_cast<const char *>(buf), n) : QString::number(code);
}

struct TCacheKey
{
    // The match limit is not part of the key, because it acts only when matching; expressions with
    // different limits share one compiled pattern.
    QString Pattern;
    uint Flags;
    bool operator==(const TCacheKey &) const = default;
};

size_t qHash(const TCacheKey &k, size_t seed = 0) { return qHashMulti(seed, k.Pattern, k.Flags); }

uint FlagsOf(const TRegexModifiers &m)
{
    return uint(m.I) | uint(m.R) << 1 | uint(m.S) << 2 | uint(m.G) << 3 | uint(m.M) << 4 | uint(m.X) << 5;
}

} // namespace

struct TRegex::Compiled
{
    // Owned by this object and freed with the last shared_ptr, whether the cache or a TRegex holds
    // it.
    pcre2_code *Code = nullptr;
    int Groups = 0;
    ~Compiled() { pcre2_code_free(Code); }
};

namespace {

// Patterns are few and repeat (masks, field rules); the cap only guards against a caller that
// builds patterns from data.
constexpr qsizetype cCacheCap = 512;
std::mutex gCacheLock;
QHash<TCacheKey, std::shared_ptr<const TRegex::Compiled>> &Cache()
{
    static QHash<TCacheKey, std::shared_ptr<const TRegex::Compiled>> cache;
    return cache;
}

std::shared_ptr<const TRegex::Compiled> Compile(const QString &pattern, const TRegexModifiers &mods)
{
    const TCacheKey key{pattern, FlagsOf(mods)};
    {
        // The lock covers the lookup and the insertion but not the compilation. Two threads may
        // compile the same pattern at once; the later insertion replaces the earlier, and both
        // results stay usable.
        std::lock_guard lock(gCacheLock);
        auto it = Cache().constFind(key);
        if (it != Cache().cend())
            return it.value();
    }
    const std::string src = ToUtf8(RegexToPcre2(pattern, mods));
    int err = 0;
    PCRE2_SIZE errOffset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(src.data()), src.size(), BaseOptions(mods), &err,
                                     &errOffset, nullptr);
    // The offset counts bytes of the translated pattern, not characters of the caller's. A pattern
    // that fails is not cached.
    if (!code)
        throw ERegExpr(QStringLiteral("Invalid regular expression: %1 (at %2)").arg(ErrorText(err)).arg(errOffset));
    auto compiled = std::make_shared<TRegex::Compiled>();
    compiled->Code = code;
    uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    compiled->Groups = int(groups);

    std::lock_guard lock(gCacheLock);
    // Emptying the cache does not disturb existing expressions, as they hold their own reference.
    if (Cache().size() >= cCacheCap)
        Cache().clear();
    Cache().insert(key, compiled);
    return compiled;
}

struct TMatchData
{
    pcre2_match_data *Data;
    // Sized from the pattern, so there is an offset pair for the whole match and for each group.
    explicit TMatchData(const pcre2_code *code) : Data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~TMatchData() { pcre2_match_data_free(Data); }
};

// Runs one match; returns false for no match and raises for the limits and other failures.
bool RunMatch(const TRegex::Compiled &c, const std::string &subj, size_t start, uint32_t options, TMatchData &md,
              pcre2_match_context *ctx)
{
    // Skipping the check requires valid UTF-8 and a start on a character boundary; ToUtf8, ToByte
    // and the stepping in MatchAll provide these.
    const int rc = pcre2_match(c.Code, reinterpret_cast<PCRE2_SPTR>(subj.data()), subj.size(), start,
                               options | PCRE2_NO_UTF_CHECK, md.Data, ctx);
    if (rc >= 0)
        return true;
    if (rc == PCRE2_ERROR_NOMATCH)
        return false;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
        throw ERegExprLimit(QStringLiteral("Regular expression match limit exceeded"));
    throw ERegExpr(QStringLiteral("Regular expression match failed: %1").arg(ErrorText(rc)));
}

TRegexMatch ReadMatch(const TRegex::Compiled &c, QStringView subject, TMatchData &md, TOffsetMap &map)
{
    TRegexMatch m;
    const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md.Data);
    for (int g = 0; g <= c.Groups; ++g) {
        // A group that took no part gets position -1, which tells it from one that matched an
        // empty text. For "(a)|(b)" on "b", group 1 has -1 and group 2 has position 0 and length
        // 1.
        if (ov[2 * g] == PCRE2_UNSET) {
            m.Pos.append(-1);
            m.Len.append(0);
            m.Groups.append(QString());
            continue;
        }
        const qsizetype b = map.ToUnit(ov[2 * g]);
        const qsizetype e = map.ToUnit(ov[2 * g + 1]);
        m.Pos.append(b);
        m.Len.append(e - b);
        m.Groups.append(subject.mid(b, e - b).toString());
    }
    return m;
}

} // namespace

TRegexModifiers &TRegexModifiers::Apply(QStringView letters)
{
    bool on = true;
    for (QChar c : letters) {
        switch (c.unicode()) {
        case u'-': on = false; break;
        case u'i': case u'I': I = on; break;
        case u'r': case u'R': R = on; break;
        case u's': case u'S': S = on; break;
        case u'g': case u'G': G = on; break;
        case u'm': case u'M': M = on; break;
        case u'x': case u'X': X = on; break;
        default: throw ERegExpr(QStringLiteral("Unknown regular expression modifier \"%1\"").arg(c));
        }
    }
    return *this;
}

QString RegexToPcre2(QStringView p, const TRegexModifiers &modifiers)
{
    // Copies the pattern from left to right and changes only inline modifier groups and Russian
    // ranges. Quotes, escapes, comments and classes are consumed as units so that brackets inside
    // them are not taken for syntax.
    QString out;
    out.reserve(p.size() + 8);
    bool russian = modifiers.R;
    const qsizetype n = p.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = p[i];
        if (c == u'\\' && i + 1 < n && p[i + 1] == u'Q') {
            // Quoted run: copied untouched up to "\E".
            const qsizetype end = p.indexOf(QStringView(u"\\E"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += p.mid(i, stop - i);
            i = stop;
            continue;
        }
        // Taking both characters keeps "\[" from opening a class. A lone backslash at the end is
        // copied alone, and i passing n still ends the loop.
        if (c == u'\\') {
            out += p.mid(i, 2);
            i += 2;
            continue;
        }
        if (c == u'(' && i + 2 < n && p[i + 1] == u'?' && p[i + 2] == u'#') {
            const qsizetype close = p.indexOf(u')', i);
            const qsizetype end = close < 0 ? n : close + 1;
            out += p.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == u'(' && i + 1 < n && p[i + 1] == u'?') {
            // "(?imsgrx-imsgrx)" or "(?...:": translate the letters PCRE2 spells differently.
            qsizetype j = i + 2;
            while (j < n && (IsModifierLetter(p[j]) || p[j] == u'-'))
                ++j;
            // Needs at least one letter or "-", so "(?:", "(?=" and "(?<name>" are left to the
            // plain copy below.
            if (j > i + 2 && j < n && (p[j] == u')' || p[j] == u':')) {
                QString onSet, offSet;
                bool on = true;
                for (qsizetype k = i + 2; k < j; ++k) {
                    const QChar m = p[k];
                    // PCRE2's U means ungreedy, so g goes to the opposite set: "(?g-i)" becomes
                    // "(?-Ui)" and "(?-g)" becomes "(?U)".
                    if (m == u'-') {
                        on = false;
                    } else if (m == u'g') {
                        (on ? offSet : onSet) += u'U';
                    } else if (m == u'r') {
                        russian = on;
                    } else {
                        (on ? onSet : offSet) += m;
                    }
                }
                QString group = onSet;
                if (!offSet.isEmpty())
                    group += u'-' + offSet;
                // The opening must remain for its closing parenthesis, so "(?r:" becomes "(?:",
                // whereas "(?r)" vanishes altogether.
                if (p[j] == u':')
                    out += QStringLiteral("(?") + group + u':';
                else if (!group.isEmpty())
                    out += QStringLiteral("(?") + group + u')';
                i = j + 1;
                continue;
            }
        }
        if (c == u'[') {
            out += c;
            ++i;
            if (i < n && p[i] == u'^')
                out += p[i++];
            // A "]" directly after the opening is a member of the class, not its end.
            if (i < n && p[i] == u']')
                out += p[i++];
            while (i < n && p[i] != u']') {
                if (p[i] == u'\\') {
                    out += p.mid(i, 2);
                    i += 2;
                    continue;
                }
                // A named set such as "[:alpha:]" is copied whole, or its "]" would end the class
                // too early.
                if (p[i] == u'[' && i + 1 < n && p[i + 1] == u':') {
                    const qsizetype close = p.indexOf(QStringView(u":]"), i + 2);
                    if (close > 0) {
                        out += p.mid(i, close + 2 - i);
                        i = close + 2;
                        continue;
                    }
                }
                if (i + 2 < n && p[i + 1] == u'-' && p[i + 2] != u']' && p[i + 2] != u'\\') {
                    const char16_t lo = p[i].unicode(), hi = p[i + 2].unicode();
                    if (russian && lo == cRusLowFirst && hi == cRusUpLast) {
                        // TRegExpr reads this otherwise reversed range as "all Russian letters".
                        const char16_t all[] = {cRusUpFirst, u'-', cRusUpLast, cRusLowFirst, u'-', cRusLowLast,
                                                cRusUpYo,    cRusLowYo};
                        // "[а-Я]" becomes "[А-Яа-яЁё]". The array has no terminating zero, hence
                        // the explicit length.
                        out += QStringView(all, 8);
                    } else {
                        out += p.mid(i, 3);
                        // Only the full alphabet is extended, "[а-я]" to "[а-яё]"; a part such as
                        // "[а-в]" stays as written.
                        if (russian && lo == cRusLowFirst && hi == cRusLowLast)
                            out += QChar(cRusLowYo);
                        else if (russian && lo == cRusUpFirst && hi == cRusUpLast)
                            out += QChar(cRusUpYo);
                    }
                    i += 3;
                    continue;
                }
                out += p[i++];
            }
            if (i < n)
                out += p[i++];
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

struct TRegex::Limits
{
    explicit Limits(unsigned Limit) : Context(Limit) {}
    TMatchContext Context;
};

namespace {

pcre2_match_context *ContextOf(const TRegex::Limits *L)
{
    // A null pointer stands for the default limit, which the constructor leaves without a context
    // of its own.
    return L ? L->Context.Ctx : MatchContext();
}

} // namespace

TRegex::TRegex(const QString &pattern, const TRegexModifiers &modifiers, unsigned matchLimit)
    : FPattern(pattern), FCode(Compile(pattern, modifiers)),
      FLimits(matchLimit == cRegexMatchLimit ? nullptr : std::make_shared<const Limits>(matchLimit))
{
}

int TRegex::SubExprCount() const
{
    return FCode->Groups;
}

bool TRegex::Exec(QStringView subject) const
{
    // Searches the whole subject, not just its start, and needs no offset map because no positions
    // are returned.
    const std::string subj = ToUtf8(subject);
    TMatchData md(FCode->Code);
    return RunMatch(*FCode, subj, 0, 0, md, ContextOf(FLimits.get()));
}

bool TRegex::Match(QStringView subject, TRegexMatch &match, qsizetype from) const
{
    // Starting at the very end is allowed, since an empty match is possible there. When the result
    // is false, match is left unchanged.
    if (from < 0 || from > subject.size())
        return false;
    const std::string subj = ToUtf8(subject);
    TOffsetMap map(subject);
    TMatchData md(FCode->Code);
    // The whole subject is passed with a start offset instead of a cut text, so lookbehind and "^"
    // still see what stands before from.
    if (!RunMatch(*FCode, subj, map.ToByte(from), 0, md, ContextOf(FLimits.get())))
        return false;
    match = ReadMatch(*FCode, subject, md, map);
    return true;
}

QList<TRegexMatch> TRegex::MatchAll(QStringView subject) const
{
    QList<TRegexMatch> result;
    const std::string subj = ToUtf8(subject);
    TOffsetMap map(subject);
    TMatchData md(FCode->Code);
    size_t start = 0;
    uint32_t opts = 0;
    // The end itself is tried too. A greedy "a*" on "baac" gives matches at 0, 1, 3 and 4, of
    // which only the one at 1, "aa", is not empty.
    while (start <= subj.size()) {
        if (!RunMatch(*FCode, subj, start, opts, md, ContextOf(FLimits.get()))) {
            if (opts == 0)
                break;
            // No non-empty match where the empty one was: step over one character.
            opts = 0;
            ++start;
            // Bytes of the form 10xxxxxx continue a character; skipping them keeps start on a
            // boundary.
            while (start < subj.size() && (uchar(subj[start]) & 0xC0) == 0x80)
                ++start;
            continue;
        }
        result.append(ReadMatch(*FCode, subject, md, map));
        const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md.Data);
        start = ov[1];
        // After an empty match the same place is tried once more for a non-empty one; without this
        // the loop would find the same empty match again and again.
        opts = ov[0] == ov[1] ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
    }
    return result;
}

QString TRegex::Substitute(QStringView tmpl, const TRegexMatch &match)
{
    QString out;
    const qsizetype n = tmpl.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = tmpl[i];
        // The next character is taken literally: "\$1" gives "$1", and "\n" gives the letter n. A
        // backslash at the very end stands for itself.
        if (c == u'\\' && i + 1 < n) {
            out += tmpl[++i];
        } else if (c == u'$' && i + 1 < n && tmpl[i + 1] == u'&') {
            out += match.Match(0);
            ++i;
        } else if (c == u'$' && i + 1 < n && tmpl[i + 1].isDigit() && tmpl[i + 1].unicode() < 0x80) {
            out += match.Match(tmpl[++i].unicode() - u'0');
        } else if (c == u'$' && i + 1 < n && tmpl[i + 1] == u'{') {
            const qsizetype close = tmpl.indexOf(u'}', i + 2);
            bool ok = false;
            const int g = close > 0 ? tmpl.mid(i + 2, close - i - 2).toInt(&ok) : 0;
            if (ok) {
                out += match.Match(g);
                i = close;
            } else {
                // Without a number in closed braces the "$" is plain text, and the rest is copied
                // by the following rounds.
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

QString TRegex::Replace(QStringView subject, QStringView replacement, bool useSubstitution) const
{
    QString out;
    qsizetype last = 0;
    // The matches are all found in the original subject first, so inserted text is not searched
    // again. Replacing "x*" in "ab" with "-" gives "-a-b-".
    for (const TRegexMatch &m : MatchAll(subject)) {
        out += subject.mid(last, m.Pos[0] - last);
        if (useSubstitution)
            out += Substitute(replacement, m);
        else
            out += replacement;
        last = m.Pos[0] + m.Len[0];
    }
    out += subject.mid(last);
    return out;
}

bool ExecRegExpr(const QString &pattern, QStringView subject)
{
    // Building the expression on each call is cheap for a repeated pattern, since Compile finds it
    // in the cache.
    return TRegex(pattern).Exec(subject);
}

QString ReplaceRegExpr(const QString &pattern, QStringView subject, QStringView replacement, bool useSubstitution)
{
    return TRegex(pattern).Replace(subject, replacement, useSubstitution);
}
