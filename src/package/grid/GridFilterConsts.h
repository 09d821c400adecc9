#pragma once
// Constants and texts of the column filters: the history length, the identifiers of the
// filter-line combo's items, and the description texts.
#include "package/grid/GridFilterTypes.h"

#include <QString>

#include <cstdint>

class TObject;

inline constexpr int cMaxHistorySize = 15;

// Combo item identifiers. History entry h is h + 1; catalog item i is -(i + 20); -10 to -19 are
// not used.
inline constexpr int cHistoryIndexOffset = 1;
inline constexpr int cHistorySign = 1;
inline constexpr int cCatalogIndexOffset = 20;
inline constexpr int cCatalogSign = -1;
inline constexpr int cFilterIndexNoneFilter = 0;
inline constexpr int cFilterIndexUndefItem = -1;        // none of the catalog's values ("(undef)")
inline constexpr int cFilterIndexDefItem = -2;          // one of the catalog's values
inline constexpr int cFilterIndexCheckBoxUQChecked = -3;
inline constexpr int cFilterIndexCheckBoxUQUnChecked = -4;
inline constexpr int cFilterIndexCheckBoxEQUnChecked = -5;
inline constexpr int cFilterIndexCheckBoxEQChecked = -6;
inline constexpr int cFilterIndexCheckBoxEQNULL = -7;   // the value is empty
inline constexpr int cFilterIndexCheckBoxUQNULL = -8;   // the value is not empty
inline constexpr int cFilterIndexTextFilter = -9;

// The description texts of the types 0..13 (cft_none .. cft_custom).
inline constexpr const char16_t *cStrFilterType[14] = {
    u"filtr vypnut", u"rovná se", u"nerovná se", u"je větší", u"je větší nebo rovno", u"je menší",
    u"je menší nebo rovno", u"začíná na", u"obsahuje", u"končí", u"nezačíná na", u"neobsahuje",
    u"nekončí", u"vlastní",
};
inline constexpr const char16_t *cStrFilterNameCustom = u"vlastní filtr";
inline constexpr const char16_t *cStrFilterTypeNesmysl = u"nesmysl";
inline constexpr const char16_t *cStrFilterTextIsNULL = u"je prázdný";
inline constexpr const char16_t *cStrFilterTextIsNotNULL = u"není prázdný";

// The description text of a type ("nesmysl" outside 0..13).
inline QString FilterTypeDescription(TFilterType Type)
{
    return QString::fromUtf16(Type <= cft_custom ? cStrFilterType[Type] : cStrFilterTypeNesmysl);
}

// A combo item's identifier travels as the item's object.
inline TObject *ComboItemObject(int ID)
{
    return reinterpret_cast<TObject *>(static_cast<intptr_t>(ID));
}
inline int ComboItemIDOf(const TObject *Object)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(Object));
}
