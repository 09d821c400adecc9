/*
 * Adds button and icon geometry to the list-box drawer's rows: a layout pass empties one rectangle
 * of each kind per row and rescales the sizes to the control's DPI, and the hit test and getters
 * read the stores back by row index.
 */
#include "package/lists/ZpTreeViewItemsDrawer.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpWinControl.h"

namespace {

TRect TreeDrawerRectAt(const std::vector<TRect> &Rects, std::int64_t Index)
{
    // An index outside the store, such as -1 for no row, gives an empty rectangle.
    if (Index < 0 || Index >= std::int64_t(Rects.size()))
        return TRect(0, 0, 0, 0);
    return Rects[size_t(Index)];
}

} // namespace

void TZpTreeViewItemsDrawer::PrepareLength(std::int64_t aLength)
{
    TZpListBoxItemsDrawer::PrepareLength(aLength);
    // A negative length counts as none; cast directly, -1 would become a huge row count.
    const size_t N = aLength > 0 ? size_t(aLength) : 0;
    FVisibleItemsRectOfBtn.assign(N, TRect(0, 0, 0, 0));
    FVisibleItemsRectOfIco.assign(N, TRect(0, 0, 0, 0));
}

void TZpTreeViewItemsDrawer::PrepareClear(TZpWinControl *aControl, TCoreImageListType aImageListForControlType,
    std::int64_t &LineSX, std::int64_t &LineSY)
{
    TZpListBoxItemsDrawer::PrepareClear(aControl, aImageListForControlType, LineSX, LineSY);
    TZpDPIInfo *DPI = aControl ? aControl->GetDPIInfo() : GetZpCore()->GetDPIInfoForDPI(96);
    FPix3 = DPI->GetDPIpix(3);
    FPix5 = DPI->GetDPIpix(5);
    // With FPix3 at 3 and FILW at 16 this is 19, the field's initial value.
    FIndent = FPix3 + FILW;
}

void TZpTreeViewItemsDrawer::PrepareItemsInit(TZpWinControl *aControl, std::int64_t aLength, bool aHTMLEnabled,
    std::int64_t aMaxWidth)
{
    TZpListBoxItemsDrawer::PrepareItemsInit(aControl, aLength, aHTMLEnabled, aMaxWidth);
    FCaptionText->SetTextEllipsis(teNone);
}

void TZpTreeViewItemsDrawer::UpdateInternalInfoOfNodeAt(const TPoint &aPtOff, std::int64_t aNodeInternalIdx,
    TZpHitTests &Hit)
{
    // The point must be in the coordinates of the stored rectangles, so with the scroll offset
    // already added.
    if (GetBtnRectFor(aNodeInternalIdx).Contains(aPtOff))
        Hit.Include(ahtOnButton);
}

TRect TZpTreeViewItemsDrawer::GetBtnRectFor(std::int64_t aInternalIndex) const
{
    return TreeDrawerRectAt(FVisibleItemsRectOfBtn, aInternalIndex);
}

TRect TZpTreeViewItemsDrawer::GetIcoRectFor(std::int64_t aInternalIndex) const
{
    return TreeDrawerRectAt(FVisibleItemsRectOfIco, aInternalIndex);
}
