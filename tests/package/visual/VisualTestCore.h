#pragma once
// What every visual test starts from: the pinned font, 96 DPI and a fresh package core.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/Graphics.h"

#include <QProcessEnvironment>

namespace VisualTest {

// The galleries' background.
inline constexpr TColor cGallerySurface = TColor(0xF3F3F3);

inline void PinFontAndFreshCore()
{
    SetDefaultFontName(QStringLiteral("DejaVu Sans"));
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
}

// The program's core icons as the build renders them (<build>/icons/i<size>) into the 16-, 24-
// and 64-pixel lists of the DPI entry; false when a strip gave no pictures.
inline bool LoadBuiltCoreIcons(TZpDPIInfo *Info)
{
    const QString Strips = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZP_TEST_BINARY_DIR")) +
                           QStringLiteral("/icons/i");
    bool Loaded = true;
    for (TCoreImageListType T : {ilt16, ilt24, ilt64}) {
        TZpImageList *List = Info->GetCoreZpImageList(T, true);
        List->LoadFromFileAsPNG(Strips + QString::number(Info->GetDPIpxForImageListType(T)));
        Loaded = Loaded && List->Count() > 0;
    }
    return Loaded;
}

} // namespace VisualTest
