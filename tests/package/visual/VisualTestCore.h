#pragma once
// What every visual test starts from: the pinned font, 96 DPI and a fresh package core.
#include "package/visual/ZpCore.h"
#include "platform/Graphics.h"

namespace VisualTest {

// The galleries' background.
inline constexpr TColor cGallerySurface = TColor(0xF3F3F3);

inline void PinFontAndFreshCore()
{
    SetDefaultFontName(QStringLiteral("DejaVu Sans"));
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
}

} // namespace VisualTest
