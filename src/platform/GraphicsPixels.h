#pragma once
// Pixels as the canvas writes them straight into a 32-bit image, for code that composes into an
// image the canvas paints on.
#include "platform/Graphics.h"

#include <cstdint>

// The pixel an opaque solid colour is written as into a 32-bit image: the colour with full alpha.
// False for "none", which writes nothing.
bool OpaquePixel(TColor Color, std::uint32_t &V);
