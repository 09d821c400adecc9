#pragma once
// Pixel reads of the rich-text tests.
#include "platform/Types.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <climits>

// Bounding box of the pixels that pass the test; empty (0,0,0,0) when none.
template <class F> TRect Box(const QImage &Img, F Test)
{
    TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x)
            if (Test(QColor(Img.pixel(x, y)))) {
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    return r.Left == INT_MAX ? TRect{0, 0, 0, 0} : r;
}
