#pragma once
// The catalog filter of text values (compared without case).
#include "package/grid/GridFilters_Catalog.h"

class TColumnFilterCatalogStr : public TColumnFilterCatalog
{
    ZP_CLASSNAME(TColumnFilterCatalogStr)
public:
    using TColumnFilterCatalog::TColumnFilterCatalog;

    TColumnFilterClass FilterClass() const override { return cfcCatalogStr; }
    void GetSQLxxx(const QString &Value, QString &SQLString, QByteArray &SQLFilter) const override;
};
