#pragma once
// What the style painters keep between paints, so that a repaint decodes, resamples and
// composes nothing: the sheets decoded once, the stretched slices by sheet, source rectangle and
// size, and the nine-slice layers (the slices of one PaintSimple call composed) by sheet, cell,
// slice measures and size. And the blending of such pictures into a painter's buffer.
#include "platform/Graphics.h"
#include "platform/Types.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// A premultiplied picture with, per row, the span of its opaque middle: the span is copied, the
// rest blended.
struct TZpStyleLayer
{
    QImage Image;
    std::vector<std::pair<int, int>> Opaque; // per row [from, to)
};

TZpStyleLayer ZpMakeStyleLayer(QImage Image);

// Blends Layer at (X, Y) of Dest, clipped.
void ZpBlendStyleLayer(TBitmap32 &Dest, int X, int Y, const TZpStyleLayer &Layer);
// Blends (or with Blend false copies, alpha included) SrcRect of Src at (X, Y) of Dest, clipped.
void ZpBlendImage(TBitmap32 &Dest, int X, int Y, const QImage &Src, const TRect &SrcRect, bool Blend = true);

// Cache keys: a stretched slice, and a composed layer (its measures in PaintSimple's order).
struct TZpSliceKey
{
    const TBitmap32 *Sheet;
    int SrcX, SrcY, SrcW, SrcH, W, H;
    bool operator==(const TZpSliceKey &) const = default;
};

struct TZpLayerKey
{
    const TBitmap32 *Sheet;
    std::array<int, 16> Measures; // W, H, OffsetX, OffsetY, sx1..sx5, sy1..sy3, vSX2, vSY2, wa, parts
    bool operator==(const TZpLayerKey &) const = default;
};

namespace ZpStyleCache {

// The decoded sheet of that resource name (owned by the cache); EResNotFound when the package
// has no such resource.
TBitmap32 *Sheet(const QString &Name);
// Puts a sheet of one's own into the cache under a name (tests).
void SetSheet(const QString &Name, TBitmap32 *Sheet);
// The stretched slice, resampled with Lanczos on first use.
const TZpStyleLayer &Slice(const TZpSliceKey &Key);
// The layer of the key; Compose paints it on a transparent picture of its size when missing.
const TZpStyleLayer &Layer(const TZpLayerKey &Key, void (*Compose)(const TZpLayerKey &Key, TBitmap32 &Target));
// Frees everything (the package's unload; tests).
void Clear();

} // namespace ZpStyleCache
