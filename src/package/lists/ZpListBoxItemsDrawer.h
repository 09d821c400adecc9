#pragma once
// The row drawer that its descendants (the tree view's, the check list's) build on: pixel sizes
// at the view's DPI, the core image list of the view's size, a text rectangle per laid-out row,
// and one caption object that serves every row of a pass. It gives rows no extent and paints
// nothing itself.
#include "package/lists/ZpItemsDrawer.h"

#include <memory>
#include <vector>

class THTMLTextString;
class TZpImageList;

class TZpListBoxItemsDrawer : public TZpItemsDrawer
{
    ZP_CLASSNAME(TZpListBoxItemsDrawer)
public:
    TZpListBoxItemsDrawer();
    ~TZpListBoxItemsDrawer() override;

    void PrepareLength(std::int64_t aLength) override;
    void PrepareClear(TZpWinControl *aControl, TCoreImageListType aImageListForControlType, std::int64_t &LineSX,
        std::int64_t &LineSY) override;
    void PrepareItemsInit(TZpWinControl *aControl, std::int64_t aLength, bool aHTMLEnabled, std::int64_t aMaxWidth) override;
    void PrepareItem(std::int64_t, TZpNode *, TRect &, TRect &) override {}
    void DrawItem(TZpWinControl *, std::int64_t, TZpNode *, const TRect &, bool, bool, TColor, TColor) override {}
    // The row must lie within the last layout pass.
    TRect GetTxtRectFor(std::int64_t aInternalIndex) override;

    THTMLTextString *CaptionText() const { return FCaptionText.get(); }
    std::int64_t MaxWidth() const { return FMaxWidth; }
    std::int64_t Pix1() const { return FPix1; }
    std::int64_t Pix2() const { return FPix2; }
    std::int64_t ImageWidth() const { return FILW; }
    std::int64_t ImageHeight() const { return FILH; }
    TZpImageList *ImageList() const { return FIL; }

protected:
    std::vector<TRect> FVisibleItemsRectOfTxt;
    std::unique_ptr<THTMLTextString> FCaptionText;
    std::int64_t FMaxWidth = 0;
    std::int64_t FPix1 = 1;
    std::int64_t FPix2 = 2;
    std::int64_t FILW = 16;
    std::int64_t FILH = 16;
    TZpImageList *FIL = nullptr;
};
