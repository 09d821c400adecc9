#pragma once
// The filter types' icons (indexes into the package's core image list) and their menu texts.
#include "package/grid/GridFilterTypes.h"
#include "package/visual/ZpUDef.h"

#include <QString>

// -1 for cft_nothing and any value outside the types.
TZpImageIndex FilterType2ImageIndex(TFilterType Type);
// The current (possibly translated) package text; empty outside the types.
QString FilterType2Text(TFilterType Type);
