/*
 * Base state of a row drawer: the preparation calls funnel into PrepareLength, which is empty
 * here, and DrawItemsInit stores the bitmap, offsets and control flags that a descendant's
 * DrawItem needs, so it must run before the rows are painted.
 */
#include "package/lists/ZpItemsDrawer.h"

TZpItemsDrawer::TZpItemsDrawer()
{
    PrepareLength(0);
}

TZpItemsDrawer::~TZpItemsDrawer() = default;

void TZpItemsDrawer::PrepareClear(TZpWinControl *, TCoreImageListType, std::int64_t &, std::int64_t &)
{
    PrepareLength(0);
}

void TZpItemsDrawer::PrepareItemsInit(TZpWinControl *, std::int64_t aLength, bool, std::int64_t)
{
    PrepareLength(aLength);
}

void TZpItemsDrawer::DrawItemsInit(TBitmap32 *BMP32, std::int64_t aOffsetX, std::int64_t aOffsetY,
    bool aControlFocused, bool aControlEnabled, bool aControlReadOnly)
{
    FBMP32 = BMP32;
    FOffsetX = aOffsetX;
    FOffsetY = aOffsetY;
    FControlFocused = aControlFocused;
    FControlEnabled = aControlEnabled;
    FControlReadOnly = aControlReadOnly;
}
