/*
 * Builds the SQL text and encoded record for one stored catalog value as a numeric equality.
 */
#include "package/grid/GridFilters_CatalogNum.h"

void TColumnFilterCatalogNum::GetSQLxxx(const QString &Value, QString &SQLString, QByteArray &SQLFilter) const
{
    GetSQLNum(cft_equal, Value, SQLString, SQLFilter);
}
