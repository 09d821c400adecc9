/*
 * Compares and searches text by Czech rules, taking UTF-16 and 8-bit arguments in each mix. The
 * public overloads convert 8-bit arguments with FromAnsi and pass on to one UTF-16 implementation
 * per operation. Ordering, equality, prefix and suffix tests all go through Collate, which uses
 * the calling thread's ICU collator; the substring test compares code units instead, upper-casing
 * both texts first when case is ignored.
 */
#include "package/foundation/ZpStrUtils.h"

#include "platform/CodePage.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

const icu::Locale &UserLocale()
{
    static const icu::Locale locale("cs", "CZ");
    return locale;
}

// Wraps the string's own buffer without copying it, so the QString must outlive the result and
// stay unmodified.
icu::UnicodeString Alias(const QString &s)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
}

// Collators are not shared between threads; each thread keeps its own pair.
icu::Collator *Collator(bool caseSensitive)
{
    struct TPair
    {
        std::unique_ptr<icu::Collator> Strength[2];
    };
    thread_local TPair pair;
    auto &slot = pair.Strength[caseSensitive ? 1 : 0];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(icu::Collator::createInstance(UserLocale(), status));
        // ICU calls do nothing when handed a failed status, so it is reset before the root locale
        // is tried. If that fails too, the slot stays null and the next call tries again.
        if (U_FAILURE(status) || !slot) {
            status = U_ZERO_ERROR;
            slot.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        // Secondary strength: accents count, letter case does not.
        if (slot)
            slot->setStrength(caseSensitive ? icu::Collator::TERTIARY : icu::Collator::SECONDARY);
    }
    return slot.get();
}

// Rely on the sign only: the collator path gives -1, 0 or 1, but the QString::compare fallback may
// give other magnitudes.
int Collate(const QString &a, const QString &b, bool caseSensitive)
{
    icu::Collator *c = Collator(caseSensitive);
    if (!c)
        return QString::compare(a, b, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = c->compare(Alias(a), Alias(b), status);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

QString LocaleUpper(const QString &s)
{
    // This constructor copies, since toUpper changes the text in place. The result can be longer
    // than the input: "ß" becomes "SS".
    icu::UnicodeString u(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
    u.toUpper(UserLocale());
    return QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
}

int CompareW(const QString &a, const QString &b, bool cs)
{
    return Collate(a, b, cs);
}

bool ContainsW(const QString &sub, const QString &str, bool cs)
{
    if (cs)
        return str.contains(sub);
    return LocaleUpper(str).contains(LocaleUpper(sub));
}

bool StartsW(const QString &sub, const QString &str, bool cs)
{
    // Cutting before collating lets "c" match "chleba", although Czech collates "ch" as one
    // letter. An empty SubStr matches.
    return sub.size() <= str.size() && Collate(str.left(sub.size()), sub, cs) == 0;
}

bool EndsW(const QString &sub, const QString &str, bool cs)
{
    return sub.size() <= str.size() && Collate(str.right(sub.size()), sub, cs) == 0;
}

} // namespace

#define ZP_FOUR_OVERLOADS(Result, Name, A, B, Impl)                                                    \
    Result Name(const QString &A, const QString &B, bool CaseSensitive) { return Impl(A, B, CaseSensitive); } \
    Result Name(const QByteArray &A, const QString &B, bool CaseSensitive)                            \
    {                                                                                                  \
        return Impl(FromAnsi(A), B, CaseSensitive);                                                    \
    }                                                                                                  \
    Result Name(const QString &A, const QByteArray &B, bool CaseSensitive)                            \
    {                                                                                                  \
        return Impl(A, FromAnsi(B), CaseSensitive);                                                    \
    }                                                                                                  \
    Result Name(const QByteArray &A, const QByteArray &B, bool CaseSensitive)                         \
    {                                                                                                  \
        return Impl(FromAnsi(A), FromAnsi(B), CaseSensitive);                                          \
    }

namespace {
// Equality here is collation equality: ignoring case, "Praha" equals "PRAHA", but "rada" and
// "řada" still differ.
bool SameW(const QString &a, const QString &b, bool cs)
{
    return Collate(a, b, cs) == 0;
}
} // namespace

QString ZpLocaleUpper(const QString &Str)
{
    return LocaleUpper(Str);
}

// For the last three, the sought text is the first argument.
ZP_FOUR_OVERLOADS(int, ZpCompareStr, Str1, Str2, CompareW)
ZP_FOUR_OVERLOADS(bool, ZpSameStr, Str1, Str2, SameW)
ZP_FOUR_OVERLOADS(bool, ZpContainsStr, SubStr, Str, ContainsW)
ZP_FOUR_OVERLOADS(bool, ZpStartsStr, SubStr, Str, StartsW)
ZP_FOUR_OVERLOADS(bool, ZpEndsStr, SubStr, Str, EndsW)
