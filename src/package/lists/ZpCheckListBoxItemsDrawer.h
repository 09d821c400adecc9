#pragma once
// The row drawer for item views whose rows carry a check: besides the list-box drawer's text
// rectangles it keeps a check rectangle per laid-out row, and its hit test reports a point in
// one as a hit on the row's check box. It sizes and paints no row itself: a descendant fills
// both rectangles in its PrepareItem and paints in its DrawItem.
#include "package/lists/ZpListBoxItemsDrawer.h"

class TZpCheckListBoxItemsDrawer : public TZpListBoxItemsDrawer
{
    ZP_CLASSNAME(TZpCheckListBoxItemsDrawer)
public:
    TZpCheckListBoxItemsDrawer() = default;

    // Both rectangle stores follow the row count (empty for none).
    void PrepareLength(std::int64_t aLength) override;
    void UpdateInternalInfoOfNodeAt(const TPoint &aPtOff, std::int64_t aNodeInternalIdx, TZpHitTests &Hit) override;
    // The check rectangle the last layout pass stored for the row; empty outside it.
    TRect GetCheckRectFor(std::int64_t aInternalIndex) const;

protected:
    std::vector<TRect> FVisibleItemsRectOfCheck;
};
