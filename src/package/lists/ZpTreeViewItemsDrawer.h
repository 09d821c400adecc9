#pragma once
// The row drawer for tree-shaped item views: besides the list-box drawer's text rectangles it
// keeps a button and an icon rectangle per laid-out row, the 3- and 5-pixel sizes and the indent
// (3 pixels and an icon), and its hit test reports a point in a row's button rectangle as a hit on
// the button. Like its base it sizes and paints no row: a descendant fills the rectangles in its
// PrepareItem and paints in its DrawItem. The tree view control paints through its window and
// does not use it.
#include "package/lists/ZpListBoxItemsDrawer.h"

class TZpTreeViewItemsDrawer : public TZpListBoxItemsDrawer
{
    ZP_CLASSNAME(TZpTreeViewItemsDrawer)
public:
    TZpTreeViewItemsDrawer() = default;

    // The three rectangle stores follow the row count (empty for none).
    void PrepareLength(std::int64_t aLength) override;
    void PrepareClear(TZpWinControl *aControl, TCoreImageListType aImageListForControlType, std::int64_t &LineSX,
        std::int64_t &LineSY) override;
    // The caption object of the pass clips without an ellipsis, as the tree view's captions do.
    void PrepareItemsInit(TZpWinControl *aControl, std::int64_t aLength, bool aHTMLEnabled, std::int64_t aMaxWidth) override;
    void UpdateInternalInfoOfNodeAt(const TPoint &aPtOff, std::int64_t aNodeInternalIdx, TZpHitTests &Hit) override;

    std::int64_t Pix3() const { return FPix3; }
    std::int64_t Pix5() const { return FPix5; }
    std::int64_t Indent() const { return FIndent; }
    // The rectangles the last layout pass stored for the row; empty outside it.
    TRect GetBtnRectFor(std::int64_t aInternalIndex) const;
    TRect GetIcoRectFor(std::int64_t aInternalIndex) const;

protected:
    std::vector<TRect> FVisibleItemsRectOfBtn;
    std::vector<TRect> FVisibleItemsRectOfIco;
    std::int64_t FPix3 = 3;
    std::int64_t FPix5 = 5;
    std::int64_t FIndent = 19;
};
