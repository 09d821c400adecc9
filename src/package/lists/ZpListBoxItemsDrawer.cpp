/*
 * Prepares what descendants need to draw rows: scaled pixel sizes, the core image list, a text
 * rectangle per row and a shared caption object. PrepareClear must run before PrepareItemsInit,
 * because the caption is built with the image list that PrepareClear picks.
 */
#include "package/lists/ZpListBoxItemsDrawer.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpWinControl.h"

TZpListBoxItemsDrawer::TZpListBoxItemsDrawer() = default;

TZpListBoxItemsDrawer::~TZpListBoxItemsDrawer()
{
    FCaptionText.reset();
}

void TZpListBoxItemsDrawer::PrepareLength(std::int64_t aLength)
{
    // Zero or a negative length drops the rectangles. A positive one keeps those already stored up
    // to the new length.
    if (aLength > 0)
        FVisibleItemsRectOfTxt.resize(size_t(aLength));
    else
        FVisibleItemsRectOfTxt.clear();
}

void TZpListBoxItemsDrawer::PrepareClear(TZpWinControl *aControl, TCoreImageListType aImageListForControlType,
    std::int64_t &LineSX, std::int64_t &LineSY)
{
    PrepareLength(0);
    TZpDPIInfo *DPI = aControl ? aControl->GetDPIInfo() : GetZpCore()->GetDPIInfoForDPI(96);
    FPix1 = DPI->GetDPIpix(1);
    FPix2 = DPI->GetDPIpix(2);
    FIL = DPI->GetCoreZpImageList(aImageListForControlType, false);
    // A missing list or one without a size counts as no list, yet FILW and FILH still get 16
    // scaled pixels, so the row sizes below stay usable.
    if (FIL && FIL->Width() > 0 && FIL->Height() > 0) {
        FILW = FIL->Width();
        FILH = FIL->Height();
    } else {
        FIL = nullptr;
        FILW = FILH = DPI->GetDPIpix(16);
    }
    // With FPix2 at 2 and an image 16 wide, LineSX is 18.
    LineSX = FPix2 + FILW;
    LineSY = FPix2 + FILH;
}

void TZpListBoxItemsDrawer::PrepareItemsInit(TZpWinControl *aControl, std::int64_t aLength, bool aHTMLEnabled,
    std::int64_t aMaxWidth)
{
    PrepareLength(aLength);
    // The old caption goes first, since aHTMLEnabled may call for the other class this time.
    FCaptionText.reset();
    if (aHTMLEnabled)
        FCaptionText = std::make_unique<THTMLString>(this, false, false, FIL, TPoint(0, 0), teEnd, false, afLeft,
            QString(), false, TColor(0x0000FF), TColor(0xFF0000), false);
    else
        FCaptionText = std::make_unique<TTextString>(this, false, false, FIL, TPoint(0, 0), teEnd, false, afLeft,
            QString(), false, TColor(0x0000FF), TColor(0xFF0000), false);
    QString FontName;
    int FontHeight = 0;
    TZpDPIInfo *DPI = aControl ? aControl->GetDPIInfo() : GetZpCore()->GetDPIInfoForDPI(96);
    DPI->GetCoreFontNameAndHeight(FontName, FontHeight);
    FCaptionText->SetInitFontName(FontName);
    FCaptionText->SetInitFontHeight(FontHeight);
    FCaptionText->SetInitFontStyle(TFontStyles());
    FCaptionText->SetInitFontColor(clBlack);
    FMaxWidth = aMaxWidth;
}

TRect TZpListBoxItemsDrawer::GetTxtRectFor(std::int64_t aInternalIndex)
{
    // An index outside the prepared length gives an empty rectangle instead of reading past the
    // vector.
    if (aInternalIndex < 0 || aInternalIndex >= std::int64_t(FVisibleItemsRectOfTxt.size()))
        return TRect(0, 0, 0, 0);
    return FVisibleItemsRectOfTxt[size_t(aInternalIndex)];
}
