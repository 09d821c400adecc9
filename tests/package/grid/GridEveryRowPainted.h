#pragma once
// For a test of what a repaint of the same rows does (the texts put back, the whole picture
// covered): every data row and the titles are painted, none left as the back buffer holds them,
// while it lives.
#include "package/grid/CustomCoolDBGridImp.h"

struct TEveryRowPainted
{
    const bool Was = TCustomCoolDBGridImp::RowReuse();
    TEveryRowPainted() { TCustomCoolDBGridImp::SetRowReuse(false); }
    ~TEveryRowPainted() { TCustomCoolDBGridImp::SetRowReuse(Was); }
    TEveryRowPainted(const TEveryRowPainted &) = delete;
    TEveryRowPainted &operator=(const TEveryRowPainted &) = delete;
};
