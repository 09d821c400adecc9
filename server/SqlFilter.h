#pragma once
// The gate for the filter and sort texts that a grid sends with a named query (QUERY_WHERE*,
// QUERY_ORDER). They arrive in the Oracle dialect the grid writes and are never spliced raw: each
// text is tokenized, every token checked (columns of the query, literals, operators, the filter
// functions) and the checked tokens re-emitted as SQLite text. The functions they may call are
// registered by RegisterOracleFunctions (server/OracleFunctions.h).
#include "platform/Exceptions.h"

#include <QString>
#include <QStringList>

namespace zs {

ZP_DECLARE_EXCEPTION(ESqlFilter, Exception);

// A grid's condition as it arrives (empty, " AND <cond>" or " WHERE <cond>"): checked token by
// token and given back as the SQLite text to put at the stored SQL's /*WHERE*/ marker, with the
// same leading keyword. Columns: the names the condition may use (case-insensitive; "T.COL" is
// allowed when COL is). Throws ESqlFilter naming the offending token.
QString TranslateWhere(const QString &Fragment, const QStringList &Columns);

// A grid's sort order (empty, " , <list>" or " ORDER BY <list>"): column names (or 1-based
// positions), each optionally ASC/DESC and NULLS FIRST/LAST. Same leading keyword on output.
QString TranslateOrder(const QString &Fragment, const QStringList &Columns);

// Puts the checked texts at the /*WHERE*/ and /*ORDER*/ markers. A non-empty text with no marker
// in the SQL throws ESqlFilter (the query does not take a filter); empty texts leave the SQL as is.
QString InsertAtMarkers(const QString &Sql, const QString &Where, const QString &Order);

} // namespace zs
