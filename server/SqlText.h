#pragma once
// Plain reading of stored SQLite text, outside the filter gate: finds clauses at the statement's
// own level, past strings, quoted names, comments and parentheses.
#include <QString>

namespace zs {

// The statement in the form its rows are best counted in: without its outermost ORDER BY (a LIMIT
// after it stays) and without a WHERE that says only "1 = 1" (a grid query with no condition at its
// marker). Neither changes the count, but an ordered subquery keeps SQLite from flattening the
// count (it then reads every column of every row), and any WHERE keeps it from counting the
// table from its pages. The text as given when it has neither.
QString CountingSql(const QString &Sql);

} // namespace zs
