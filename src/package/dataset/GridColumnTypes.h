#pragma once
// Kinds of grid columns: the kind of value a column holds, its sort direction, and the summary
// of footers and group footers.
#include <cstdint>

// Derived from the field type or from a catalog; it chooses the filter kind and the editor.
enum TFieldDataKind {
    fdk_unknown,
    fdk_string,
    fdk_integer,
    fdk_float,
    fdk_date,
    fdk_time,
    fdk_datetime,
    fdk_currency,
    fdk_posinteger,
};

enum TSortType { csrtNo, csrtAsc, csrtDesc };

enum TSummaryType : uint8_t { cstNone = 0, cstSum = 1, cstMin = 2, cstMax = 3, cstAvg = 4, cstCount = 5 };
