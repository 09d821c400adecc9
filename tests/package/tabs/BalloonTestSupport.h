#pragma once
// What the balloon tests and the gallery share: a fresh core with the pinned font and numbered
// placeholder icons in the core 24-pixel list at the DPI, and the shape of a shown balloon on
// the screen.
#include "package/tabs/ZpBalloon.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStripGenerator.h"
#include "package/visual/VisualTestCore.h"
#include "platform/Forms.h"

#include <QRegion>

namespace BalloonTest {

// A fresh core at the DPI with icons in the 24-pixel list.
inline void FreshCoreAt(int DPI)
{
    VisualTest::PinFontAndFreshCore();
    Screen->OverridePixelsPerInch(DPI);
    TZpDPIInfo *Info = GetZpCore()->GetDPIInfoForDPI(DPI);
    const int Size = Info->GetDPIpxForImageListType(ilt24);
    if (!Info->GetCoreZpImageList(ilt24, false))
        Info->CreateCoreZpImageList();
    if (TZpImageList *L = Info->GetCoreZpImageList(ilt24, true)) {
        L->SetWidth(Size);
        L->SetHeight(Size);
        L->LoadFromImage(MakePlaceholderStrip(Size, 200));
    }
}

inline void EndCore()
{
    Screen->OverridePixelsPerInch(0);
    FreeZpCore();
}

// The balloon's shape in screen coordinates.
inline QRegion ScreenShape(const TZpBalloon *B)
{
    return B->Region().translated(B->Left(), B->Top());
}

} // namespace BalloonTest
