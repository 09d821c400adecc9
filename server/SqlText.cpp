#include "server/SqlText.h"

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

// Past a quoted text that starts at I with Open and ends with Close (doubled to stand for itself).
qsizetype SkipQuoted(const QString &S, qsizetype I, QChar Close)
{
    const qsizetype n = S.size();
    for (++I; I < n; ++I) {
        if (S[I] == Close) {
            if (I + 1 < n && S[I + 1] == Close && Close != u']')
                ++I;
            else
                return I + 1;
        }
    }
    return n;
}

} // namespace

QString WithoutOuterOrderBy(const QString &Sql)
{
    const qsizetype n = Sql.size();
    qsizetype order = -1, limit = -1;
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            i = SkipQuoted(Sql, i, c);
        } else if (c == u'[') {
            i = SkipQuoted(Sql, i, u']');
        } else if ((c == u'-' && i + 1 < n && Sql[i + 1] == u'-') || (c == u'/' && i + 1 < n && Sql[i + 1] == u'*')) {
            i = SkipBlanks(Sql, i);
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (IsWordChar(c)) {
            const qsizetype from = i;
            while (i < n && IsWordChar(Sql[i]))
                ++i;
            if (depth != 0)
                continue;
            const QStringView word = QStringView(Sql).mid(from, i - from);
            if (word.compare(u"ORDER", Qt::CaseInsensitive) == 0) {
                const qsizetype by = SkipBlanks(Sql, i);
                if (by + 2 <= n && QStringView(Sql).mid(by, 2).compare(u"BY", Qt::CaseInsensitive) == 0 &&
                    (by + 2 == n || !IsWordChar(Sql[by + 2]))) {
                    order = from;
                    limit = -1;
                    i = by + 2;
                }
            } else if (order >= 0 && limit < 0 && word.compare(u"LIMIT", Qt::CaseInsensitive) == 0) {
                limit = from;
            }
        } else {
            ++i;
        }
    }
    if (order < 0)
        return Sql;
    return limit < 0 ? Sql.left(order) : Sql.left(order) + Sql.mid(limit);
}

} // namespace zs
