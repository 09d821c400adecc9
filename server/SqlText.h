#pragma once
// Plain reading of stored SQLite text, outside the filter gate: finds clauses at the statement's
// own level, past strings, quoted names, comments and parentheses.
#include <QString>

namespace zs {

// The statement without its outermost ORDER BY clause (up to a LIMIT at the same level, which
// stays), for counting its rows: the order changes no count, but an ordered subquery keeps SQLite
// from flattening the count and makes it read every column of every row. The text as given when
// it has no such clause.
QString WithoutOuterOrderBy(const QString &Sql);

} // namespace zs
