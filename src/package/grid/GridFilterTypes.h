#pragma once
// Enumerations and sets of the column filters.
#include "platform/Sets.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>

class TObject;

// The condition type of a filter. The ordinals are stored in grid settings and in the encoded
// client filter, so they are fixed; cft_nothing (an entered value that matches nothing) is 255.
enum TFilterType : uint8_t {
    cft_none = 0,
    cft_equal = 1,
    cft_unequal = 2,
    cft_greater = 3,
    cft_greaterEqual = 4,
    cft_less = 5,
    cft_lessEqual = 6,
    cft_starting = 7,
    cft_contain = 8,
    cft_ending = 9,
    cft_notstarting = 10,
    cft_notcontain = 11,
    cft_notending = 12,
    cft_custom = 13,
    cft_nothing = 255,
};

// A set of condition types over all 256 ordinals (cft_nothing included).
class TSetOfFilterType
{
public:
    TSetOfFilterType() = default;
    TSetOfFilterType(std::initializer_list<TFilterType> Items)
    {
        for (TFilterType t : Items)
            FBits.set(t);
    }
    bool Contains(TFilterType t) const { return FBits.test(t); }
    bool Empty() const { return FBits.none(); }
    TSetOfFilterType &Include(TFilterType t)
    {
        FBits.set(t);
        return *this;
    }
    TSetOfFilterType &Exclude(TFilterType t)
    {
        FBits.reset(t);
        return *this;
    }
    friend TSetOfFilterType operator+(TSetOfFilterType a, TFilterType t) { return a.Include(t); }
    friend TSetOfFilterType operator-(TSetOfFilterType a, TFilterType t) { return a.Exclude(t); }
    friend bool operator==(const TSetOfFilterType &a, const TSetOfFilterType &b) = default;

private:
    std::bitset<256> FBits;
};

// How the conditions of a custom filter are joined.
enum TFilterConditionConjuction : uint8_t { ccOr = 0, ccAnd = 1 };

// Per-condition options: compare without diacritics, compare case-sensitively.
enum TColumnFilterConditionOption { coIgnoreCZChars = 0, coCaseSensitive = 1 };
using TColumnFilterConditionOptions = TSet<TColumnFilterConditionOption>;

// Passed through the filters of a grid in turn: swNext once some filter produced a condition.
enum TSQLWhereConditionPosition { swFirst, swNext };

// Flags of a whole column filter.
enum TFilterOption {
    cfo_ReadOnly,            // the user cannot choose the type nor type into the filter cell
    cfo_EnterDate,
    cfo_EnterDateTime,
    cfo_EnterTime,
    cfo_ShowIgnoreCZ,        // the ignore-diacritics option is offered and honoured
    cfo_ShowCaseSensitive,   // the case option is offered and honoured
    cfo_AutoLoadFromCatalog,
    cfo_Invisible,           // the column shows no filter cell
};
using TFilterOptions = TSet<TFilterOption>;

// The change event of a column filter.
using TEventFilterChanged = std::function<void(TObject *Sender, bool FieldAssignedOnly)>;
