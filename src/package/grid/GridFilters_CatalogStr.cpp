/*
 * Builds the equality test for one stored catalog value as text.
 */
#include "package/grid/GridFilters_CatalogStr.h"

void TColumnFilterCatalogStr::GetSQLxxx(const QString &Value, QString &SQLString, QByteArray &SQLFilter) const
{
    GetSQLStr(false, false, cft_equal, Value, SQLString, SQLFilter);
}
