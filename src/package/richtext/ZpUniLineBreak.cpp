/*
 * Holds the 26 by 26 table that says, for two neighbouring line-break classes, what kind of break
 * may fall between them, and turns a string into the class array such pairs are taken from. A
 * lookup reads cPairTable[before][after]: row bcAL gives baIndirect in column bcAL and baDirect in
 * column bcID. Classes up to bcJT can serve as an index; bcSA is already 26, one past the last
 * row, so it and the classes behind it must be resolved before a lookup.
 */
#include "package/richtext/ZpUniLineBreak.h"

namespace {
// Short names keep a table row on one line. baExplicit has none, because no pair in the table
// yields it.
constexpr TBreakAction P = baProhibited;
constexpr TBreakAction I = baIndirect;
constexpr TBreakAction PC = baProhibitedCombining;
constexpr TBreakAction IC = baIndirectCombining;
constexpr TBreakAction D = baDirect;
} // namespace

// Rows: the class before the pair; columns: the class after it, both in TBreakClass order.
constinit const std::array<std::array<TBreakAction, cPairTableSize>, cPairTableSize> cPairTable = {{
    /* OP */ {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, PC, P, P, P, P, P, P},
    /* CL */ {D, P, I, I, P, P, P, P, I, I, I, I, D, D, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* QU */ {P, P, I, I, I, P, P, P, I, I, I, I, I, I, I, I, I, I, P, IC, P, I, I, I, I, I},
    /* GL */ {I, P, I, I, I, P, P, P, I, I, I, I, I, I, I, I, I, I, P, IC, P, I, I, I, I, I},
    /* NS */ {D, P, I, I, I, P, P, P, D, D, D, D, D, D, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* EX */ {D, P, I, I, I, P, P, P, D, D, D, D, D, D, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* SY */ {D, P, I, I, I, P, P, P, D, D, I, D, D, D, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* IS */ {D, P, I, I, I, P, P, P, D, D, I, I, D, D, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* PR */ {I, P, I, I, I, P, P, P, D, D, I, I, I, D, I, I, D, D, P, IC, P, I, I, I, I, I},
    /* PO */ {I, P, I, I, I, P, P, P, D, D, I, I, D, D, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* NU */ {I, P, I, I, I, P, P, P, I, I, I, I, D, I, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* AL */ {I, P, I, I, I, P, P, P, D, D, I, I, D, I, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* ID */ {D, P, I, I, I, P, P, P, D, I, D, D, D, I, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* IN */ {D, P, I, I, I, P, P, P, D, D, D, D, D, I, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* HY */ {D, P, I, I, I, P, P, P, D, D, I, D, D, D, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* BA */ {D, P, I, I, I, P, P, P, D, D, D, D, D, D, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* BB */ {I, P, I, I, I, P, P, P, I, I, I, I, I, I, I, I, I, I, P, IC, P, I, I, I, I, I},
    /* B2 */ {D, P, I, I, I, P, P, P, D, D, D, D, D, D, I, I, D, P, P, IC, P, D, D, D, D, D},
    /* ZW */ {D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, P, D, D, D, D, D, D, D},
    /* CM */ {D, P, I, I, I, P, P, P, D, D, I, I, D, I, I, I, D, D, P, IC, P, D, D, D, D, D},
    /* WJ */ {I, P, I, I, I, P, P, P, I, I, I, I, I, I, I, I, I, I, P, IC, P, I, I, I, I, I},
    /* H2 */ {D, P, I, I, I, P, P, P, D, I, D, D, D, I, I, I, D, D, P, IC, P, D, D, D, I, I},
    /* H3 */ {D, P, I, I, I, P, P, P, D, I, D, D, D, I, I, I, D, D, P, IC, P, D, D, D, D, I},
    /* JL */ {D, P, I, I, I, P, P, P, D, I, D, D, D, I, I, I, D, D, P, IC, P, I, I, I, I, D},
    /* JV */ {D, P, I, I, I, P, P, P, D, I, D, D, D, I, I, I, D, D, P, IC, P, D, D, D, I, I},
    /* JT */ {D, P, I, I, I, P, P, P, D, I, D, D, D, I, I, I, D, D, P, IC, P, D, D, D, D, I},
}};

// The result keeps the string's indexes, so entry i belongs to code unit i; a surrogate pair takes
// two entries and an empty string gives an empty array. Classes past bcJT come out unresolved.
TBreakClassArray Str2BreakClassArray(QStringView Str)
{
    TBreakClassArray Result(size_t(Str.size()));
    for (qsizetype i = 0; i < Str.size(); ++i)
        Result[size_t(i)] = ZpLineBreakClassOf(Str[i].unicode());
    return Result;
}
