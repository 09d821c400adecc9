#pragma once
// Pair table of the line-break search: for two adjacent classes (OP..JT) whether a break may fall
// between them.
#include <QStringView>

#include <array>
#include <vector>

#include "package/richtext/ZpUniLineBreakClasses.h"

enum TBreakAction : uint8_t {
    baProhibited,          // no break
    baIndirect,            // break only after a space
    baProhibitedCombining, // OP SP* CM
    baIndirectCombining,   // a combining mark after a space
    baDirect,              // break allowed
    baExplicit             // end of a hard line
};

using TBreakActionArray = std::vector<TBreakAction>;

constexpr int cPairTableSize = int(bcJT) + 1;

extern const std::array<std::array<TBreakAction, cPairTableSize>, cPairTableSize> cPairTable;

// One class per UTF-16 code unit.
TBreakClassArray Str2BreakClassArray(QStringView Str);
