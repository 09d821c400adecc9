#pragma once
// The two strings in which the server end sends a result set: the field definitions and a run
// of rows, in the byte forms of the connection's data protocol.
#include "package/messaging/RudeIOMsgConst.h"

#include <QByteArray>

#include <vector>
#include <cstdint>

class TUserRecord;
class TZpDataSet;

// A result set whose rows are packed from where they come from, not from a dataset's rows: the
// dataset a server method hands over may also be one (it then holds the field definitions
// only). The packer and the open result sets ask it instead of walking the dataset.
class TRudeRowSource
{
public:
    virtual ~TRudeRowSource() = default;
    // The rows after those already packed, at most MaxRows (-1: all, up to 2,500,000), in the
    // protocol's row form. Failures raise.
    virtual QByteArray PackRows(TAMPProtocol Protocol, std::int32_t MaxRows) = 0;
    // The same rows in parts whose join is what PackRows gives: a source that packs into pieces
    // hands them over without joining them.
    virtual std::vector<QByteArray> PackRowParts(TAMPProtocol Protocol, std::int32_t MaxRows)
    {
        return {PackRows(Protocol, MaxRows)};
    }
    virtual bool AtEnd() = 0;
    // Lets go at once of what the rows come from (a statement and its snapshot), so that the
    // rest of the result set may go later without anyone seeing when; false when nothing was let
    // go and the result set must go at once.
    virtual bool ReleaseSource() { return false; }
};

// No row left to pack: Eof, or AtEnd for a row source.
bool RudeDataSetAtEnd(TZpDataSet *DataSet);

// The column a server query may carry for its own bookkeeping; never sent.
inline constexpr const char *RudeHiddenColumnName = "xxxcnt_hidden";

QByteArray PackFieldDefs(TUserRecord *User, TZpDataSet *DataSet);
// MaxRowsToReturn -1 packs everything (up to 2,500,000 rows). The cursor stays on the first row
// not sent, so a later call without CallFirst continues there.
QByteArray RudePackDataSet(TUserRecord *User, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                           std::int32_t SQLOptionInteger, bool CallFirst);
// The same in parts whose join is the packed rows (TRudeRowSource::PackRowParts).
std::vector<QByteArray> RudePackDataSetParts(TUserRecord *User, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                                             std::int32_t SQLOptionInteger, bool CallFirst);
QByteArray RudePackDataSet_Protocol0(TUserRecord *User, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                                     std::int32_t SQLOptionInteger, bool CallFirst);
QByteArray RudePackDataSet_Protocol1(TUserRecord *User, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                                     std::int32_t SQLOptionInteger, bool CallFirst);
