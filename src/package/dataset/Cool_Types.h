#pragma once
// The system data that every in-memory row carries for the data grid: row kind, nesting level,
// block size and expand state of group titles, footers and tree nodes, and footer totals; the
// grid family's shared small types.
#include "platform/Sets.h"

#include <cstdint>
#include <memory>
#include <vector>

// A set of bit numbers held in one byte; only bits 1 to 3 carry something.
using TSysDataFlags = uint8_t;
inline constexpr TSysDataFlags sdfBlockHead = 1 << 1; // heads a block of rows that can collapse
inline constexpr TSysDataFlags sdfExpanded = 1 << 2;  // that block is expanded
inline constexpr TSysDataFlags sdfShown = 1 << 3;     // shown while the dataset is filtered

enum TSysDataRowType : uint8_t { sdrtData = 0, sdrtTitle = 1, sdrtFooter = 2 };

// Footer totals, one per summarised field; a title row shares its footer's array.
using TGroupFooter = std::vector<double>;
using PGroupFooter = std::shared_ptr<TGroupFooter>;

struct TSysData
{
    TSysDataFlags Flags = sdfShown;
    TSysDataRowType RowType = sdrtData;
    int32_t Poc = 0;
    int32_t Level = 0;
    PGroupFooter groupfooter;
};
using PSysData = TSysData *;

// The comparison of one condition of a client filter program.
enum TFilterType : uint8_t {
    ftyNone = 0,
    ftyEqual = 1,
    ftyNotEqual = 2,
    ftyGreater = 3,
    ftyGreaterOrEqual = 4,
    ftyLess = 5,
    ftyLessOrEqual = 6,
    ftyBeginsWith = 7,
    ftyContains = 8,
    ftyEndsWith = 9,
    ftyNotBeginsWith = 10,
    ftyNotContains = 11,
    ftyNotEndsWith = 12,
    ftyUser = 13
};

// The sides of a control on which a one-pixel border line is drawn.
enum TBorderLine { cblLeft, cblRight, cblTop, cblBottom };
using TBorderLines = TSet<TBorderLine>;
