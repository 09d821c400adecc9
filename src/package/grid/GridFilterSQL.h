#pragma once
// The grid's four texts from its columns, in column order: the SQL condition of all column
// filters (for a server query's "QUERY_WHERE"), their encoded client program (for the in-memory
// dataset's filtered load), the SQL ORDER BY list and the client sort ("A" or "D" and the field
// name, separated by ";"). The grid wraps them.
#include <QByteArray>
#include <QString>

class TCoolColumns;

// Each column's condition, joined by " AND ".
QString GetColumnsSQLWhereString(const TCoolColumns *Columns);
// Each column's program, joined by the postfix AND.
QByteArray GetColumnsSQLWhereFilter(const TCoolColumns *Columns);
// By SortPriority, then in column order: «JMENO ASC, ROK DESC».
QString GetColumnsSQLOrderString(const TCoolColumns *Columns);
// The same order: «AJMENO;DROK».
QString GetColumnsSQLOrderFilter(const TCoolColumns *Columns);
