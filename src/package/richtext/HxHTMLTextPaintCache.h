#pragma once
// Painted rich text kept for repaints. Shaping and drawing a caption costs more than anything
// else in painting a control, and a control repaints the same caption over the same body again
// and again (hover, blink, focus of its neighbours). What a rich-text object draws onto an image
// is kept, keyed by everything the drawing depends on: the visible blocks with their text,
// styles and places, the passes with their colours and offsets, the canvas's text colour
// and font resolution, the measuring canvas's font resolution, and the pixels it draws over
// (antialiased text blends into them, so a text layer of its own could not give the same
// pixels). A paint that would draw the same over the same pixels copies the kept result instead,
// wherever the canvas's origin puts it (a whole-pixel shift leaves the pixels as they are).
// The pixels under a paint are mostly a plain fill or a few bands: in 32-bit images they enter
// the key as runs of equal pixels, and a result keeps only the pixels the paint changed, row by
// row, so that keys stay short and a repaint writes only what the text covers.
#include "package/visual/ZpUDef.h"
#include "platform/Graphics.h"

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

class QImage;
class THTMLTextString;

// The passes of one paint as THTMLTextString::Paint derives them from its arguments.
struct THxPaintPasses
{
    bool Enabled;
    TShadeMode ShadeMode;
    TColor ENHighlight, ENShadow, HSHighlight, HSShadow;
    int ShadeX, ShadeY, LightX, LightY;
};

// One paint as the cache sees it.
struct THxKeptPaint
{
    QImage *Image = nullptr; // the canvas's own image
    QRect Area;              // what the paint may change, in the image's pixels
    std::vector<std::uint32_t> Key; // the drawing and the pixels of Area before it
    std::size_t PixelsAt = 0;       // where in Key the pixels begin
    bool Runs = false;              // the pixels as runs (value, count) of 32-bit pixels
};

namespace HxPaintCache {

// Prepares Kept for painting Text with Passes on Canvas; false when such a paint is not kept: a
// canvas that draws through another's painter, with a clip region or on a scaled image; text
// that sets a region, ripples or shows images (image lists change their pictures by themselves).
bool Prepare(const THTMLTextString &Text, TCanvas *Canvas, const THxPaintPasses &Passes, THxKeptPaint &Kept);
// Puts the kept result of Kept's paint into its image; false when there is none.
bool Restore(const THxKeptPaint &Kept);
// Keeps what the paint left in Kept's area (Canvas's pending drawing is finished first).
void Store(THxKeptPaint &Kept, TCanvas *Canvas);
// Kept's key was only looked up: its buffer serves the next paint.
void Done(THxKeptPaint &Kept);

// Least recently used results go first beyond this many bytes of keys and pixels (a grid that
// fills a large screen with small cells keeps a few megabytes).
constexpr std::size_t cBudget = 32 << 20;
void Clear();
// Off: every paint draws (tests compare both ways).
void SetEnabled(bool Value);
bool Enabled();
// Paints served from the cache and paints that drew and were kept, since the last Clear.
int Hits();
int Misses();
// Bytes of keys and pixels kept.
std::size_t Bytes();

} // namespace HxPaintCache
