#pragma once
// Which filter kind suits a column, and the making of it.
#include "package/dataset/Cool_Types.h"
#include "package/dataset/GridColumnTypes.h"
#include "package/grid/GridFilterBase.h"

// The filter kind of a column of that cell kind and data kind. Combinations without a filter raise
// EGridException "Unimplemented FieldDataKind 2011100508nn!" (828 check box, 829 catalog kinds,
// 830 link and rich text, 834 record number and image index on dates and times, 827 a data kind
// outside the list) or "Unimplemented ColumnDataType 201110050842!" (a cell kind outside the list).
TColumnFilterClass FilterClassFor(TColumnDataType ColumnDataType, TFieldDataKind FieldDataKind);

// A new filter of that kind for Column, with OnChanged as its change event; the caller owns it.
TColumnFilter *NewColumnFilter(TColumnFilterClass Class, TCoolColumnBase *Column, TEventFilterChanged OnChanged);
