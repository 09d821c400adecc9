/*
 * Chooses a filter kind from a column's cell kind and data kind, and creates the filter object for
 * a kind. The two steps are separate, so a caller can compare kinds before it makes a new object.
 * Cell kinds that ignore the data are settled first, then both values are checked against their
 * ranges, and only then are the combinations decided. Nothing is kept between calls.
 */
#include "package/grid/GridFilterFactory.h"

#include "package/grid/GridFilters_CatalogNum.h"
#include "package/grid/GridFilters_CatalogStr.h"
#include "package/grid/GridFilters_CheckBox.h"
#include "package/grid/GridFilters_DateTime.h"
#include "package/grid/GridFilters_NULL.h"
#include "package/grid/GridFilters_None.h"
#include "package/grid/GridFilters_Number.h"
#include "package/grid/GridFilters_String.h"
#include "package/grid/GridTypes.h"

namespace {

// Stamp becomes the number in the message and so tells which check refused the combination.
[[noreturn]] void FilterKindUnimplemented(const char *Stamp)
{
    throw EGridException(QStringLiteral("Unimplemented FieldDataKind %1!").arg(QLatin1String(Stamp)));
}

bool FilterIsDateKind(TFieldDataKind K)
{
    return K == fdk_date || K == fdk_time || K == fdk_datetime;
}

// Relies on the order of the enumeration: a data kind added after fdk_posinteger is refused until
// this bound is moved.
bool FilterIsKnownKind(TFieldDataKind K)
{
    return K >= fdk_unknown && K <= fdk_posinteger;
}

} // namespace

TColumnFilterClass FilterClassFor(TColumnDataType ColumnDataType, TFieldDataKind FieldDataKind)
{
    const TFieldDataKind K = FieldDataKind;
    // These cell kinds return before the data kind is looked at, so even a data kind outside the
    // list does not raise for them.
    switch (ColumnDataType) {
    case cdtColor:
        return cfcNone;
    case cdtJpegImage:
    case cdtBMPImage:
    case cdtPNGImage:
    case cdtEMFImage:
    case cdtImageWithType:
        return cfcNULL;
    default:
        break;
    }
    if (ColumnDataType < cdtStandart || ColumnDataType > cdtCheckBoxImg)
        throw EGridException(QStringLiteral("Unimplemented ColumnDataType 201110050842!"));
    if (!FilterIsKnownKind(K))
        FilterKindUnimplemented("201110050827");
    // An unknown data kind gives the placeholder before the stricter checks below: cdtHtml with
    // fdk_unknown yields cfcNone, not an exception.
    if (K == fdk_unknown)
        return cfcNone;
    switch (ColumnDataType) {
    case cdtStandart:
        if (K == fdk_string)
            return cfcString;
        // Whatever is neither text nor a date or time counts as a number here, currency included.
        return FilterIsDateKind(K) ? cfcDateTime : cfcNumber;
    case cdtCheckBox:
        if (FilterIsDateKind(K) || K == fdk_currency)
            FilterKindUnimplemented("201110050828");
        return cfcCheckBox;
    case cdtRecNo:
    case cdtImgIndex:
        if (FilterIsDateKind(K))
            FilterKindUnimplemented("201110050834");
        return K == fdk_string ? cfcString : cfcNumber;
    case cdtCatalog:
    case cdtCatalogImg:
    case cdtCheckBoxImg:
        if (FilterIsDateKind(K) || K == fdk_currency)
            FilterKindUnimplemented("201110050829");
        return K == fdk_string ? cfcCatalogStr : cfcCatalogNum;
    case cdtLink:
    case cdtHtml:
        if (K != fdk_string)
            FilterKindUnimplemented("201110050830");
        return cfcString;
    default:
        break;
    }
    // Reached by a cell kind that lies within the range but has no case above.
    throw EGridException(QStringLiteral("Unimplemented ColumnDataType 201110050842!"));
}

// OnChanged is taken by value and moved on, which works because exactly one branch runs. A class
// without a case gets the same filter as cfcNone.
TColumnFilter *NewColumnFilter(TColumnFilterClass Class, TCoolColumnBase *Column, TEventFilterChanged OnChanged)
{
    switch (Class) {
    case cfcString: return new TColumnFilterString(Column, std::move(OnChanged));
    case cfcNumber: return new TColumnFilterNumber(Column, std::move(OnChanged));
    case cfcDateTime: return new TColumnFilterDateTime(Column, std::move(OnChanged));
    case cfcCheckBox: return new TColumnFilterCheckBox(Column, std::move(OnChanged));
    case cfcCatalogStr: return new TColumnFilterCatalogStr(Column, std::move(OnChanged));
    case cfcCatalogNum: return new TColumnFilterCatalogNum(Column, std::move(OnChanged));
    case cfcNULL: return new TColumnFilterNULL(Column, std::move(OnChanged));
    case cfcNone:
    default: return new TColumnFilterNone(Column, std::move(OnChanged));
    }
}
