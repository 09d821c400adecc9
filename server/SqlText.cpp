/*
 * Cuts whole clauses out of stored SQL without parsing it in full. OwnLevelPieces splits the text
 * into pieces that hold offsets into it; CountingSql looks for runs of such pieces, notes the
 * ranges to drop and copies what lies between them. A string or a parenthesised subquery is one
 * piece, so a keyword inside it does not match. Unclosed text raises no error and runs to the end.
 */
#include "server/SqlText.h"

#include <vector>

namespace zs {

namespace {

bool IsWordChar(QChar C) { return C == u'_' || C == u'$' || C.isLetterOrNumber(); }

// Past the blanks and comments from I.
qsizetype SkipBlanks(const QString &S, qsizetype I)
{
    const qsizetype n = S.size();
    while (I < n) {
        if (S[I].isSpace()) {
            ++I;
        } else if (S[I] == u'-' && I + 1 < n && S[I + 1] == u'-') {
            while (I < n && S[I] != u'\n')
                ++I;
        } else if (S[I] == u'/' && I + 1 < n && S[I + 1] == u'*') {
            const qsizetype end = S.indexOf(QStringLiteral("*/"), I + 2);
            I = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return I;
}

// Past a quoted text that starts at I and ends with Close (doubled to stand for itself, but in
// brackets).
qsizetype SkipQuoted(const QString &S, qsizetype I, QChar Close)
{
    const qsizetype n = S.size();
    for (++I; I < n; ++I) {
        if (S[I] == Close) {
            // In 'it''s' the doubled quote is stepped over as a pair; a bracketed name ends at its
            // first closing bracket.
            if (I + 1 < n && S[I + 1] == Close && Close != u']')
                ++I;
            else
                return I + 1;
        }
    }
    return n;
}

// A piece of the statement at its own level: a word, or anything else (a quoted text, a whole
// parenthesis, one character).
struct TPiece
{
    qsizetype From, To;
    bool Word;
};

// Past the quoted text or comment that starts at I; I itself when none does.
qsizetype SkipQuotedOrComment(const QString &S, qsizetype I)
{
    const QChar c = S[I];
    if (c == u'\'' || c == u'"' || c == u'`')
        return SkipQuoted(S, I, c);
    if (c == u'[')
        return SkipQuoted(S, I, u']');
    if (I + 1 < S.size() && ((c == u'-' && S[I + 1] == u'-') || (c == u'/' && S[I + 1] == u'*')))
        return SkipBlanks(S, I);
    return I;
}

std::vector<TPiece> OwnLevelPieces(const QString &S)
{
    std::vector<TPiece> pieces;
    const qsizetype n = S.size();
    qsizetype i = SkipBlanks(S, 0);
    while (i < n) {
        const qsizetype from = i;
        bool word = false;
        if (const qsizetype past = SkipQuotedOrComment(S, i); past != i) {
            i = past;
        } else if (S[i] == u'(') {
            // Quoted texts and comments are jumped over first, so in (a = ')') only the last
            // character brings depth back to 0.
            for (int depth = 0; i < n;) {
                if (const qsizetype inner = SkipQuotedOrComment(S, i); inner != i) {
                    i = inner;
                    continue;
                }
                const QChar d = S[i++];
                if (d == u'(')
                    ++depth;
                else if (d == u')' && --depth == 0)
                    break;
            }
        } else if (IsWordChar(S[i])) {
            while (i < n && IsWordChar(S[i]))
                ++i;
            word = true;
        } else {
            ++i;
        }
        pieces.push_back(TPiece{from, i, word});
        i = SkipBlanks(S, i);
    }
    return pieces;
}

} // namespace

QString CountingSql(const QString &Sql)
{
    const std::vector<TPiece> p = OwnLevelPieces(Sql);
    const auto is = [&](size_t K, QStringView Text) {
        return K < p.size() && QStringView(Sql).mid(p[K].From, p[K].To - p[K].From).compare(Text, Qt::CaseInsensitive) == 0;
    };
    const auto startOf = [&](size_t K) { return K < p.size() ? p[K].From : Sql.size(); };
    // Ranges of the text to leave out.
    std::vector<std::pair<qsizetype, qsizetype>> out;
    size_t order = p.size();
    // A later match overwrites an earlier one, so order ends at the last ORDER BY of this level.
    // One inside a window's parentheses is part of a larger piece and is not seen.
    for (size_t k = 0; k + 1 < p.size(); ++k)
        if (p[k].Word && is(k, u"ORDER") && is(k + 1, u"BY"))
            order = k;
    for (size_t k = 0; k < order; ++k) {
        if (p[k].Word && is(k, u"WHERE") && is(k + 1, u"1") && is(k + 2, u"=") && is(k + 3, u"1")) {
            const size_t next = k + 4;
            static const char16_t *const clauses[] = {u"GROUP", u"ORDER", u"LIMIT", u"WINDOW", u"UNION", u"EXCEPT", u"INTERSECT"};
            // The condition must end here: WHERE 1 = 1 AND X = 2 goes on with AND and stays. When
            // the pieces run out, ends is already true, which keeps p[next] from being read out of
            // range.
            bool ends = next == p.size();
            for (const char16_t *clause : clauses)
                ends = ends || (p[next].Word && is(next, clause));
            if (ends)
                out.emplace_back(p[k].From, startOf(next));
        }
    }
    if (order < p.size()) {
        // Starts past ORDER and BY. From ORDER BY A LIMIT 5 the text LIMIT 5 is kept; with no
        // LIMIT the range runs to the end of the text.
        size_t limit = order + 2;
        while (limit < p.size() && !(p[limit].Word && is(limit, u"LIMIT")))
            ++limit;
        out.emplace_back(p[order].From, startOf(limit));
    }
    if (out.empty())
        return Sql;
    QString result;
    qsizetype at = 0;
    // The ranges ascend and do not overlap, since a dropped WHERE ends no later than ORDER starts,
    // so one forward copy is enough.
    for (const auto &[from, to] : out) {
        result += QStringView(Sql).mid(at, from - at);
        at = to;
    }
    result += QStringView(Sql).mid(at);
    return result;
}

} // namespace zs
