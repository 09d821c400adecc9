#pragma once
// Enumerations shared by the remote dataset and the server end of the message protocol, and
// the one-byte integer form in which dataset options travel.
#include "platform/Sets.h"
#include <cstdint>

enum TUpdateSQLMethod : std::uint8_t { usmNoTransactions, usmServerTransaction };
enum TRudeUpdateMethod : std::uint8_t { umCached, umManual };
enum TDeltaType : std::uint8_t { dtEdit, dtDelete, dtAppend, dtAppendAndDelete };
enum TRudeDataSetOptions : std::uint8_t { soFetchMemos, soFetchBlobs, soPackets };
using TRudeDataSetOptionSet = TSet<TRudeDataSetOptions>;

inline int DataSetOptionsToInteger(TRudeDataSetOptionSet Options)
{
    return int(Options.ToInt() & 0xFF);
}

// Only the low byte counts; bits beyond the known options are dropped.
inline TRudeDataSetOptionSet IntegerToDataSetOptions(int Value)
{
    return TRudeDataSetOptionSet::FromInt(std::uint64_t(Value) & 0x07);
}
