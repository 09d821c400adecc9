/*
 * Compares stored catalog values as numbers; the base class finds the values a condition stands
 * for and this class supplies each one's comparison.
 */
#pragma once
// The catalog filter of numeric values.
#include "package/grid/GridFilters_Catalog.h"

class TColumnFilterCatalogNum : public TColumnFilterCatalog
{
    ZP_CLASSNAME(TColumnFilterCatalogNum)
public:
    using TColumnFilterCatalog::TColumnFilterCatalog;

    TColumnFilterClass FilterClass() const override { return cfcCatalogNum; }
    void GetSQLxxx(const QString &Value, QString &SQLString, QByteArray &SQLFilter) const override;
};
