#pragma once
// The two strings in which the server end sends a result set: the field definitions and a run
// of rows, in the byte forms of the connection's data protocol.
#include <QByteArray>
#include <cstdint>

class TUserRecord;
class TZpDataSet;

// The column a server query may carry for its own bookkeeping; never sent.
inline constexpr const char *RudeHiddenColumnName = "xxxcnt_hidden";

QByteArray PackFieldDefs(TUserRecord *User, TZpDataSet *DataSet);
// MaxRowsToReturn -1 packs everything (up to 2,500,000 rows). The cursor stays on the first row
// not sent, so a later call without CallFirst continues there.
QByteArray RudePackDataSet(TUserRecord *User, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                           std::int32_t SQLOptionInteger, bool CallFirst);
QByteArray RudePackDataSet_Protocol0(TUserRecord *User, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                                     std::int32_t SQLOptionInteger, bool CallFirst);
QByteArray RudePackDataSet_Protocol1(TUserRecord *User, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                                     std::int32_t SQLOptionInteger, bool CallFirst);
