#pragma once
// Regular expressions in the TRegExpr syntax, run by PCRE2 in UTF mode.
//
// Semantics kept from that syntax: modifiers i (case-insensitive), r (Russian ranges: "а-я" also
// takes "ё", "А-Я" also "Ё", "а-Я" all Russian letters), s (dot matches line breaks, on by default),
// g (greedy quantifiers, on by default; "(?-g)" makes them lazy), m (^ and $ at every line),
// x (extended); inline "(?imsgrx-imsgrx)" and "(?i:...)". \d \w \s are ASCII classes; without m,
// "$" matches only at the very end of the text.
//
// Compiled patterns are cached process-wide (thread-safe), so constructing a TRegex for a pattern
// seen before is a lookup. Every match runs under a match limit: a pattern that would backtrack
// without end raises ERegExprLimit instead of stalling the caller.
#include "platform/Exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

ZP_DECLARE_EXCEPTION(ERegExpr, Exception);
// The match limit was reached: the text is neither accepted nor rejected.
ZP_DECLARE_EXCEPTION(ERegExprLimit, ERegExpr);

struct TRegexModifiers
{
    bool I = false;
    bool R = true;
    bool S = true;
    bool G = true;
    bool M = false;
    bool X = false;

    // Applies a modifier string such as "i", "-s" or "im-g" on top of the current values; raises
    // ERegExpr for a letter that is not a modifier.
    TRegexModifiers &Apply(QStringView letters);
    bool operator==(const TRegexModifiers &) const = default;
};

// One match: 0-based UTF-16 positions and lengths; index 0 is the whole match. A group that did
// not take part has position -1 and length 0.
struct TRegexMatch
{
    QList<qsizetype> Pos;
    QList<qsizetype> Len;
    QStringList Groups;

    qsizetype MatchPos(int group = 0) const { return group < Pos.size() ? Pos[group] : -1; }
    qsizetype MatchLen(int group = 0) const { return group < Len.size() ? Len[group] : 0; }
    QString Match(int group = 0) const { return group < Groups.size() ? Groups[group] : QString(); }
};

// Upper bound of the engine's internal match steps per match call.
constexpr unsigned cRegexMatchLimit = 1'000'000;

class TRegex
{
public:
    // Compiles (or takes from the cache) the pattern; raises ERegExpr with the engine's reason and
    // position when it does not compile. matchLimit bounds the steps of each match (a check on the
    // user interface thread that must answer at once gives a lower one).
    explicit TRegex(const QString &pattern, const TRegexModifiers &modifiers = {},
                    unsigned matchLimit = cRegexMatchLimit);

    const QString &Pattern() const { return FPattern; }
    int SubExprCount() const;

    // True when the pattern matches anywhere in the subject.
    bool Exec(QStringView subject) const;
    // The first match at or after the 0-based UTF-16 offset `from`; false when none.
    bool Match(QStringView subject, TRegexMatch &match, qsizetype from = 0) const;
    // Every non-overlapping match from the start.
    QList<TRegexMatch> MatchAll(QStringView subject) const;
    // Replaces every match. With useSubstitution, "$0"/"$&" stand for the match, "$1".."$9" and
    // "${nn}" for groups, and "\" takes the next character literally; otherwise the replacement
    // is inserted as it is.
    QString Replace(QStringView subject, QStringView replacement, bool useSubstitution = false) const;
    // Expands a substitution template with one match, as Replace does.
    static QString Substitute(QStringView tmpl, const TRegexMatch &match);

    struct Compiled;
    struct Limits;

private:
    QString FPattern;
    std::shared_ptr<const Compiled> FCode;
    std::shared_ptr<const Limits> FLimits; // none: the default limits
};

bool ExecRegExpr(const QString &pattern, QStringView subject);
QString ReplaceRegExpr(const QString &pattern, QStringView subject, QStringView replacement,
                       bool useSubstitution = false);
// The pattern as it is handed to PCRE2 (the dialect translation only); exposed for diagnostics.
QString RegexToPcre2(QStringView pattern, const TRegexModifiers &modifiers);
