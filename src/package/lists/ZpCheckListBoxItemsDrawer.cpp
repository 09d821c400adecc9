/*
 * Sizes the check-rectangle store along with the base drawer's own and resolves hits through one
 * range-checked lookup by internal row index.
 */
#include "package/lists/ZpCheckListBoxItemsDrawer.h"

void TZpCheckListBoxItemsDrawer::PrepareLength(std::int64_t aLength)
{
    TZpListBoxItemsDrawer::PrepareLength(aLength);
    // Growing or shrinking keeps the rectangles already stored, so a row not filled again still
    // answers with its old one.
    if (aLength > 0)
        FVisibleItemsRectOfCheck.resize(size_t(aLength));
    else
        FVisibleItemsRectOfCheck.clear();
}

void TZpCheckListBoxItemsDrawer::UpdateInternalInfoOfNodeAt(const TPoint &aPtOff, std::int64_t aNodeInternalIdx,
    TZpHitTests &Hit)
{
    if (GetCheckRectFor(aNodeInternalIdx).Contains(aPtOff))
        Hit.Include(ahtOnCheckBox);
}

TRect TZpCheckListBoxItemsDrawer::GetCheckRectFor(std::int64_t aInternalIndex) const
{
    if (aInternalIndex < 0 || aInternalIndex >= std::int64_t(FVisibleItemsRectOfCheck.size()))
        return TRect(0, 0, 0, 0);
    return FVisibleItemsRectOfCheck[size_t(aInternalIndex)];
}
