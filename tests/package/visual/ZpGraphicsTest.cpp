/*
 * Draws with the graphics helpers onto small bitmaps and compares single pixels with worked-out
 * colours. Most drawing tests go through TGraphicsSurface, which starts out white, so a white
 * pixel afterwards shows that nothing was painted there. Grays with equal channels keep the
 * expected fade values to one number. Other tests check what the helpers leave behind: shrunken
 * rectangles, pen position, brush, fonts and region handles. The raw copy and rotation tests work
 * on scan lines directly.
 */
#include "package/visual/ZpGraphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A white 32-bit bitmap to draw on; pixels are read back from its image.
struct TGraphicsSurface
{
    TBitmap bmp;
    TGraphicsSurface(int w, int h) : bmp(w, h)
    {
        // The tests rely on this white background to recognise places that were left alone.
        bmp.SetPixelFormat(pf32bit);
        bmp.Canvas()->Brush()->SetColor(clWhite);
        bmp.Canvas()->FillRect(TRect(0, 0, w, h));
    }
    TCanvas *C() { return bmp.Canvas(); }
    // The colour at (x, y) as a TColor (red in the lowest byte).
    TColor At(int x, int y)
    {
        // Drawing may still be pending in the canvas, so it is flushed before the image is read;
        // otherwise the pixel could be out of date.
        bmp.Canvas()->Flush();
        const QRgb p = bmp.Image().pixel(x, y);
        return TColor(RGB(qRed(p), qGreen(p), qBlue(p)));
    }
};

constexpr TColor Gray(int v) { return TColor(RGB(v, v, v)); }

} // namespace

TEST(GraphicsPrimitives, FadeMethodZeroRows)
{
    TGraphicsSurface s(4, 12);
    // The bottom of the rectangle is exclusive: rows 1 to 10 are painted, and rows 0 and 11 must
    // stay white.
    PaintBoxFadeOneColor(s.C(), TRect(0, 1, 4, 11), Gray(100), 0, fdHorizontal, 50);
    struct Case { int y; int v; };
    // Lighter at the top, the plain colour in the middle, darker below: the darkening half is last.
    const Case rows[] = {{1, 112}, {5, 100}, {6, 96}, {10, 87}};
    for (const Case &r : rows)
        EXPECT_EQ(s.At(2, r.y), Gray(r.v)) << "row " << r.y;
    EXPECT_EQ(s.At(2, 0), clWhite);
    EXPECT_EQ(s.At(2, 11), clWhite);

    // A box one row high has no room for a gradient and comes out in the plain colour.
    TGraphicsSurface one(4, 3);
    PaintBoxFadeOneColor(one.C(), TRect(0, 1, 4, 2), Gray(100), 0, fdHorizontal, 0);
    EXPECT_EQ(one.At(0, 1), Gray(100));

    // White cannot get lighter, so the upper half stays at 255 while the lower half still darkens,
    // down to 242 in row 9.
    TGraphicsSurface white(4, 10);
    PaintBoxFadeOneColor(white.C(), TRect(0, 0, 4, 10), clWhite, 0, fdHorizontal, 0);
    EXPECT_EQ(white.At(1, 0), clWhite);
    EXPECT_EQ(white.At(1, 4), clWhite);
    EXPECT_EQ(white.At(1, 9), Gray(242));
}

TEST(GraphicsPrimitives, FadeMethodsWithRims)
{
    // Fractions are cut off, not rounded. Method 3, row 2: 100 + 38.75 = 138.75 gives 138. Method
    // 4, row 0: 100 − 3 × 6.25 = 81.25 gives 81.
    struct Case { int method; int y; int v; };
    // A 10-row box of (100, 100, 100).
    const Case cases[] = {
        {1, 0, 177}, {1, 9, 177}, {1, 5, 115}, // lighter edges: 100 + 5 × 15.5; the middle pair overlaps
        {3, 4, 100}, {3, 3, 100}, {3, 2, 138}, {3, 0, 216}, // light 4-row rim, step 38.75
        {4, 2, 93}, {4, 0, 81},                             // dark rim, step 6.25
        {6, 0, 100}, {6, 9, 100}, {6, 5, 177},              // edges keep the colour, middle lighter
        {7, 4, 100}, {7, 5, 98}, {7, 0, 177}, {7, 9, 90}, // lighter up, darker down (2 a row)
    };
    for (const Case &c : cases) {
        TGraphicsSurface s(3, 10);
        PaintBoxFadeOneColor(s.C(), TRect(0, 0, 3, 10), Gray(100), c.method, fdHorizontal, 0);
        EXPECT_EQ(s.At(1, c.y), Gray(c.v)) << "method " << c.method << " row " << c.y;
    }
    // An unknown method number and a box without width both paint nothing, so one surface serves
    // for the two checks.
    TGraphicsSurface none(3, 10);
    PaintBoxFadeOneColor(none.C(), TRect(0, 0, 3, 10), Gray(100), 9, fdHorizontal, 0);
    EXPECT_EQ(none.At(1, 5), clWhite);
    PaintBoxFadeOneColor(none.C(), TRect(0, 0, 0, 10), Gray(100), 1, fdHorizontal, 0);
    EXPECT_EQ(none.At(0, 5), clWhite);
}

TEST(GraphicsPrimitives, FadeMethodEightColumns)
{
    // With 21 columns the plain colour falls exactly on column 10. Column 15 is halfway from there
    // to the right edge, hence the angle π/4: 100 − 7.07 = 92.93, cut to 92.
    TGraphicsSurface s(21, 3);
    PaintBoxFadeOneColor(s.C(), TRect(0, 0, 21, 3), Gray(100), 8, fdVertical, 10);
    EXPECT_EQ(s.At(0, 1), Gray(115)); // 100 + 155 × 0.1
    EXPECT_EQ(s.At(10, 1), Gray(100));
    EXPECT_EQ(s.At(20, 1), Gray(90)); // 100 − 100 × 0.1
    EXPECT_EQ(s.At(15, 1), Gray(92)); // 100 − 10 × sin(π/4)
}

TEST(GraphicsPrimitives, FadesKeepTheCanvasOriginClipAndRimsOutsideTheBox)
{
    // Shifted by the canvas origin and cut by its clip, as painting line by line was.
    TGraphicsSurface s(30, 12);
    // Logical (0, 0) lands on pixel (5, 1). The clip is given in logical units too, so columns 0
    // to 11 survive and appear as pixels 5 to 16.
    s.C()->SetWindowOrg(TPoint(-5, -1));
    s.C()->IntersectClipRect(TRect(0, 0, 12, 20));
    PaintBoxFadeOneColor(s.C(), TRect(0, 0, 21, 10), Gray(100), 8, fdVertical, 10);
    EXPECT_EQ(s.At(5, 5), Gray(115));
    EXPECT_EQ(s.At(15, 5), Gray(100));
    EXPECT_EQ(s.At(17, 5), clWhite); // beyond the clip
    EXPECT_EQ(s.At(4, 5), clWhite);  // left of the origin
    EXPECT_EQ(s.At(10, 0), clWhite);
    EXPECT_EQ(s.At(10, 11), clWhite);
    // The brush is left in the colour of the last line painted.
    EXPECT_EQ(s.C()->Brush()->Color(), Gray(100));
    EXPECT_EQ(s.C()->Brush()->Style(), bsSolid);
    // A rim deeper than the box still paints its rows below and above it.
    TGraphicsSurface r(3, 10);
    // The box has just rows 4 and 5, but the rim is four rows deep: downwards from row 4 it
    // reaches row 7, upwards from row 5 it reaches row 2. The fade does not clip itself to the
    // box.
    PaintBoxFadeOneColor(r.C(), TRect(0, 4, 3, 6), Gray(100), 3, fdHorizontal, 0);
    EXPECT_NE(r.At(1, 7), clWhite);
    EXPECT_NE(r.At(1, 2), clWhite);
}

TEST(GraphicsPrimitives, TwoColourFade)
{
    TGraphicsSurface s(2, 256);
    // Row 1 is still 0 (0.996 cut off), row 128 gives 127 and row 255 gives 254, so the last row
    // stops just short of the end colour.
    PaintBoxFadeTwoColor(s.C(), TRect(0, 0, 2, 256), clBlack, clWhite);
    // The step is 255 / 256 a row.
    for (int y : {0, 1, 2, 128, 255})
        EXPECT_EQ(s.At(0, y), Gray(y * 255 / 256)) << y;
    // Top equals bottom here; black on a white surface would reveal even a single painted row.
    TGraphicsSurface empty(2, 2);
    PaintBoxFadeTwoColor(empty.C(), TRect(0, 1, 2, 1), clBlack, clBlack);
    EXPECT_EQ(empty.At(0, 1), clWhite);
}

TEST(GraphicsPrimitives, ColourArithmetic)
{
    // The percentage applies to the distance left to white or black: 255 × 0.5 = 127.5 gives 127,
    // and 255 − 51 = 204.
    EXPECT_EQ(ColorLight(clBlack, 50), Gray(127));
    EXPECT_EQ(ColorDark(clWhite, 20), Gray(204));
    // clBtnFace is a system colour code rather than an RGB value. With 0 percent the colour does
    // not change, which leaves its resolution as the thing tested.
    EXPECT_EQ(ColorDark(clBtnFace, 0), TColor(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(ColorLight(TColor(RGB(0, 100, 255)), 10), TColor(RGB(25, 115, 255)));

    struct Case { TColor c; TColor light, shadow; };
    // The light colour lies halfway to white: 150 + 52.5 gives 202. White is the exception, as its
    // light colour is 254 and so still differs from white.
    const Case like[] = {
        {clWhite, Gray(254), Gray(170)},
        {clBlack, Gray(127), Gray(0)},
        {TColor(RGB(100, 150, 200)), TColor(RGB(177, 202, 227)), TColor(RGB(66, 98, 132))},
    };
    for (const Case &c : like) {
        TColor l = 0, sh = 0;
        CreateColorLSLikeWindows(c.c, l, sh);
        EXPECT_EQ(l, c.light) << std::hex << c.c;
        EXPECT_EQ(sh, c.shadow) << std::hex << c.c;
    }
    TColor l = 0, sh = 0;
    // Here 30 is an amount added to or taken from each channel, not a percentage, and the result
    // is held within 0 to 255: 250 + 30 stops at 255 and 10 − 30 at 0.
    CreateColorLS(TColor(RGB(10, 128, 250)), l, sh, 30);
    EXPECT_EQ(l, TColor(RGB(40, 158, 255)));
    EXPECT_EQ(sh, TColor(RGB(0, 98, 220)));
}

TEST(GraphicsPrimitives, Boxes)
{
    TGraphicsSurface s(12, 12);
    // Right and bottom are exclusive, so the outline runs through row and column 10. The inside is
    // not filled.
    PaintRoundBox(s.C(), TRect(1, 1, 11, 11), clRed);
    EXPECT_EQ(s.At(1, 1), clWhite); // corners stay
    EXPECT_EQ(s.At(10, 10), clWhite);
    EXPECT_EQ(s.At(5, 1), clRed);
    EXPECT_EQ(s.At(1, 5), clRed);
    EXPECT_EQ(s.At(10, 5), clRed);
    EXPECT_EQ(s.At(5, 10), clRed);
    EXPECT_EQ(s.At(5, 5), clWhite);

    TGraphicsSurface b(12, 12);
    PaintBoxAsButton(b.C(), TRect(0, 0, 12, 12), Gray(100), 3);
    EXPECT_EQ(b.At(5, 0), Gray(80));  // ColorDark 20 %
    EXPECT_EQ(b.At(5, 1), Gray(177)); // ColorLight 50 %
    EXPECT_EQ(b.At(0, 0), clWhite);
    EXPECT_EQ(b.At(6, 6), Gray(100)); // the fade's plain middle

    // Unlike the button, the bar paints its corners, and it has the light line at the bottom as
    // well as at the top.
    TGraphicsSurface bar(6, 12);
    PaintBoxAsBar(bar.C(), TRect(0, 0, 6, 12), Gray(100), 3);
    EXPECT_EQ(bar.At(0, 0), Gray(80));
    EXPECT_EQ(bar.At(5, 11), Gray(80));
    EXPECT_EQ(bar.At(3, 1), Gray(177));
    EXPECT_EQ(bar.At(3, 10), Gray(177));
}

namespace {

// Distinct colours for the seven parameters, so that the table lookup shows.
constexpr TColor cFace = RGB(1, 1, 1), cHigh = RGB(2, 2, 2), cShadow = RGB(3, 3, 3), cLight = RGB(4, 4, 4),
                 cDark = RGB(5, 5, 5), cWindow = RGB(6, 6, 6), cFrame = RGB(7, 7, 7);
const TBevelEdges AllEdges{beLeft, beTop, beRight, beBottom};

// Calls ZpDrawEdge with the seven marker colours in a fixed order, so a test varies just the cuts,
// the kind, the sides and the 3D flag. The rectangle is passed by reference and comes back reduced
// by the lines on the requested sides.
void Edge(TCanvas *c, TRect &r, const TRect &limit, TBevelCut inner, TBevelCut outer, TBevelKind kind,
    TBevelEdges edges = AllEdges, bool ctl3d = true)
{
    ZpDrawEdge(c, r, limit, inner, outer, kind, edges, ctl3d, cFace, cHigh, cShadow, cLight, cDark, cWindow, cFrame);
}

} // namespace

TEST(GraphicsPrimitives, EdgesByCutAndKind)
{
    struct Case {
        const char *what;
        TBevelCut inner, outer;
        TBevelKind kind;
        bool ctl3d;
        TColor top, left, bottom, right; // outer line colours at the middle of each side
        TColor innerTop, innerBottom;    // second line, or white when there is none
        // How far the rectangle moves in on each side: one pixel per cut that draws a line, so two
        // real cuts give 2, while bvNone and bvSpace add nothing.
        int shrink;
    };
    // The kind changes which colour a cut gets: a raised outer line is cLight at the top under
    // bkNone but cHigh under bkSoft. Without 3D the outer line is cFrame all round.
    const Case cases[] = {
        {"sunken", bvNone, bvLowered, bkNone, true, cShadow, cShadow, cHigh, cHigh, clWhite, clWhite, 1},
        {"raised twice", bvRaised, bvRaised, bkNone, true, cLight, cLight, cDark, cDark, cHigh, cShadow, 2},
        {"soft lowered/raised", bvLowered, bvRaised, bkSoft, true, cHigh, cHigh, cDark, cDark, cShadow, cLight, 2},
        {"flat", bvRaised, bvLowered, bkFlat, true, cShadow, cShadow, cShadow, cShadow, cFace, cFace, 2},
        {"mono", bvRaised, bvRaised, bkNone, false, cFrame, cFrame, cFrame, cFrame, cHigh, cHigh, 2},
        {"space counts as none", bvSpace, bvSpace, bkNone, true, clWhite, clWhite, clWhite, clWhite, clWhite,
            clWhite, 0},
    };
    for (const Case &c : cases) {
        TGraphicsSurface s(10, 10);
        TRect r(0, 0, 10, 10);
        Edge(s.C(), r, TRect(0, 0, 10, 10), c.inner, c.outer, c.kind, AllEdges, c.ctl3d);
        EXPECT_EQ(s.At(5, 0), c.top) << c.what;
        EXPECT_EQ(s.At(0, 5), c.left) << c.what;
        EXPECT_EQ(s.At(5, 9), c.bottom) << c.what;
        EXPECT_EQ(s.At(9, 5), c.right) << c.what;
        EXPECT_EQ(s.At(5, 1), c.innerTop) << c.what;
        EXPECT_EQ(s.At(5, 8), c.innerBottom) << c.what;
        EXPECT_EQ(r, TRect(c.shrink, c.shrink, 10 - c.shrink, 10 - c.shrink)) << c.what;
    }
}

TEST(GraphicsPrimitives, EdgesClippedAndWithoutCanvas)
{
    TGraphicsSurface s(10, 10);
    TRect r(0, 0, 10, 10);
    // The limit cuts lines off but does not move them. The right side still belongs to column 9,
    // outside the limit, so it disappears instead of being drawn at column 4.
    Edge(s.C(), r, TRect(0, 0, 5, 10), bvNone, bvLowered, bkNone);
    EXPECT_EQ(s.At(2, 0), cShadow);
    EXPECT_EQ(s.At(7, 0), clWhite); // beyond the limit
    EXPECT_EQ(s.At(9, 5), clWhite);
    EXPECT_EQ(s.At(2, 9), cHigh);

    TRect only(0, 0, 10, 10);
    // Without a canvas the rectangle is still worked out. Two cuts on the left and bottom sides
    // take two pixels from each: left 0 becomes 2, bottom 10 becomes 8.
    Edge(nullptr, only, TRect(0, 0, 10, 10), bvRaised, bvLowered, bkNone, TBevelEdges{beLeft, beBottom});
    EXPECT_EQ(only, TRect(2, 0, 10, 8));

    // The inner lines leave the corners of the outer ones when both sides are drawn.
    TGraphicsSurface t(10, 10);
    TRect r2(0, 0, 10, 10);
    // With no outer cut the inner line moves to the very edge of the box, and the top line alone
    // includes the corner pixel.
    Edge(t.C(), r2, TRect(0, 0, 10, 10), bvRaised, bvNone, bkNone, TBevelEdges{beTop});
    EXPECT_EQ(t.At(0, 0), cHigh); // r/n: outer left-top is BtnHighlight
    EXPECT_EQ(t.At(0, 5), clWhite);
}

TEST(GraphicsPrimitives, FrameByEdges)
{
    TGraphicsSurface s(10, 10);
    TRect r(0, 0, 10, 10);
    ZpDrawRectByEdges(s.C(), r, TBevelEdges{beTop, beRight}, clBlue);
    // Only the sides that were drawn move in: top from 0 to 1 and right from 10 to 9.
    EXPECT_EQ(r, TRect(0, 1, 9, 10));
    EXPECT_EQ(s.At(5, 0), clBlue);
    EXPECT_EQ(s.At(9, 5), clBlue);
    EXPECT_EQ(s.At(0, 5), clWhite);
    EXPECT_EQ(s.At(5, 9), clWhite);
}

TEST(GraphicsPrimitives, HeaderButtonCutByTheLimit)
{
    TGraphicsSurface s(20, 10);
    TRect r(0, 0, 20, 10), limit(5, 0, 20, 10);
    const TColor face = Gray(200);
    // The limit is an output as well: the rim takes up column 5, the first visible one, and
    // limit.Left moves on to 6 so that later drawing stays off it.
    DrawHeaderButtonEdges(s.C(), false, false, r, limit, face, false, false);
    TColor light = 0, shadow = 0;
    CreateColorLS(face, light, shadow, 30);
    EXPECT_EQ(s.At(5, 4), shadow); // rim on the cut-off left side
    EXPECT_EQ(limit.Left, 6);
    EXPECT_EQ(s.At(2, 4), clWhite);
    EXPECT_EQ(s.C()->Brush()->Color(), face);

    // An empty button draws no rim and therefore leaves the limit as it was.
    TRect empty(0, 0, 0, 0), lim(0, 0, 5, 5);
    DrawHeaderButtonEdges(s.C(), false, false, empty, lim, face, false, false);
    EXPECT_EQ(lim, TRect(0, 0, 5, 5));
}

TEST(GraphicsPrimitives, DottedLines)
{
    TGraphicsSurface s(10, 10);
    s.C()->Pen()->SetColor(clRed);
    s.C()->Brush()->SetColor(clBlue);
    s.C()->MoveTo(0, 0);
    // Slanting lines are refused: false is returned, the pen stays where it was and no pixel is
    // set.
    EXPECT_FALSE(DottedLineTo(s.C(), 5, 5));
    EXPECT_EQ(s.C()->PenPos(), TPoint(0, 0));
    EXPECT_EQ(s.At(0, 0), clWhite);

    s.C()->MoveTo(0, 2);
    // The pattern is tied to the pixel position, not to the start of the line: where x + y is odd
    // the pen colour shows, otherwise the brush colour. (1, 2) is red and (4, 4) is blue. The end
    // point itself is left out.
    EXPECT_TRUE(DottedLineTo(s.C(), 8, 2));
    EXPECT_EQ(s.C()->PenPos(), TPoint(8, 2));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(s.At(x, 2), x % 2 ? clRed : clBlue) << x;
    EXPECT_EQ(s.At(8, 2), clWhite);
    EXPECT_EQ(s.At(3, 3), clWhite);
    EXPECT_EQ(s.C()->Brush()->Bitmap(), nullptr); // the plain brush is back
    EXPECT_EQ(s.C()->Brush()->Color(), clBlue);

    s.C()->MoveTo(4, 3);
    EXPECT_TRUE(DottedLineTo(s.C(), 4, 7));
    EXPECT_EQ(s.At(4, 3), clRed); // odd row: the pattern shifts by one
    EXPECT_EQ(s.At(4, 4), clBlue);
}

TEST(GraphicsPrimitives, TextSkippedForNoColour)
{
    TGraphicsSurface s(60, 20);
    s.C()->Font()->SetName(QStringLiteral("DejaVu Sans"));
    s.C()->Font()->SetHeight(-12);
    // clNone suppresses the drawing but not the measuring, so a DT_CALCRECT call still returns a
    // height and fills in the rectangle.
    s.C()->Font()->SetColor(clNone);
    TRect r(0, 0, 60, 20);
    EXPECT_EQ(DrawText2(s.C(), QStringLiteral("MMMM"), -1, r, DT_LEFT), 0);
    TRect calc(0, 0, 0, 0);
    EXPECT_GT(DrawText2(s.C(), QStringLiteral("MMMM"), -1, calc, DT_CALCRECT), 0);
    EXPECT_GT(calc.Right, 0);
}

TEST(GraphicsPrimitives, RotatedFontAndBack)
{
    TGraphicsSurface s(4, 4);
    s.C()->Font()->SetName(QStringLiteral("DejaVu Sans"));
    TFont *oldFont = nullptr, *newFont = nullptr;
    // Orientation is in tenths of a degree, so 900 is a quarter turn. Each InitFont needs its
    // DoneFont with the same two pointers, which puts the old font back and clears the new one.
    InitFont(s.C(), oldFont, newFont, 900);
    EXPECT_EQ(s.C()->Font()->Orientation(), 900);
    EXPECT_EQ(s.C()->Font()->Name(), "DejaVu Sans");
    DoneFont(s.C(), oldFont, newFont);
    EXPECT_EQ(newFont, nullptr);
    EXPECT_EQ(s.C()->Font()->Orientation(), 0);
}

TEST(GraphicsPrimitives, RawBlockCopy)
{
    TBitmap src(4, 4), dst(4, 4);
    src.SetPixelFormat(pf32bit);
    dst.SetPixelFormat(pf32bit);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            src.ScanLine(y)[x] = 0x80000000u | std::uint32_t(y * 16 + x); // alpha kept as it is
            dst.ScanLine(y)[x] = 0;
        }
    // The arguments are source place, size, then target place. Source (1, 1) holds 16 + 1 = 0x11
    // and goes to (0, 2); source (2, 2) holds 0x22 and goes to (1, 3).
    BitmapDraw(1, 1, 2, 2, 0, 2, &src, &dst);
    EXPECT_EQ(dst.ScanLine(2)[0], 0x80000011u);
    EXPECT_EQ(dst.ScanLine(3)[1], 0x80000022u);
    EXPECT_EQ(dst.ScanLine(0)[0], 0u);
    // Blocks that do not fit, and negative places, copy nothing.
    BitmapDraw(3, 3, 2, 2, 0, 0, &src, &dst);
    BitmapDraw(0, 0, 2, 2, -1, 0, &src, &dst);
    BitmapDraw(0, 0, 2, 2, 0, 0, &src, nullptr);
    // The source pixels all have their top bit set, so a 0 here proves that no copy reached this
    // place.
    EXPECT_EQ(dst.ScanLine(0)[0], 0u);
}

TEST(GraphicsPrimitives, QuarterTurns)
{
    TBitmap bmp(3, 2);
    bmp.SetPixelFormat(pf24bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bmp.ScanLine(y)[x] = 0xFF000000u | std::uint32_t(y * 10 + x);
    // The marked pixel starts in the top right corner and a turn of 90 moves it to the top left,
    // so the turns go counterclockwise. 450 is a full turn plus 90 and must match 90.
    struct Case { int angle; int w, h; int x, y; }; // where source pixel (2, 0) ends up
    const Case cases[] = {{0, 3, 2, 2, 0}, {90, 2, 3, 0, 0}, {180, 3, 2, 0, 1}, {270, 2, 3, 1, 2}, {450, 2, 3, 0, 0}};
    for (const Case &c : cases) {
        // The caller owns the returned bitmap.
        std::unique_ptr<TBitmap> r(RotateScanLine90(c.angle, &bmp));
        ASSERT_NE(r, nullptr) << c.angle;
        EXPECT_EQ(r->Width(), c.w) << c.angle;
        EXPECT_EQ(r->Height(), c.h) << c.angle;
        // Just the low three bytes are compared, as the fourth is not part of a 24-bit colour.
        EXPECT_EQ(r->ScanLine(c.y)[c.x] & 0xFFFFFFu, 2u) << c.angle;
    }
    // A negative angle gives a null result, whereas a positive one that is no multiple of 90
    // raises an exception.
    EXPECT_EQ(RotateScanLine90(-90, &bmp), nullptr);
    try {
        RotateScanLine90(45, &bmp);
        ADD_FAILURE() << "45 degrees accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, "Rotate90: Angle not positive multiple of 90 degrees");
    }
    TBitmap wide(2, 2);
    wide.SetPixelFormat(pf32bit);
    try {
        RotateScanLine90(90, &wide);
        ADD_FAILURE() << "32-bit bitmap accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, "Can Rotate90 only 24-bit bitmap");
    }
}

TEST(GraphicsPrimitives, Regions)
{
    HRGN rgn = 0;
    RgnCreate(rgn, TRect(0, 0, 10, 10));
    ASSERT_NE(rgn, 0u);
    RgnExcludeRect(rgn, TRect(0, 0, 5, 10));
    EXPECT_FALSE(PtInRegion(rgn, 2, 2));
    EXPECT_TRUE(PtInRegion(rgn, 7, 2));
    RgnIncludeRect(rgn, TRect(20, 20, 22, 22));
    EXPECT_TRUE(PtInRegion(rgn, 21, 21));
    // What remains is columns 6 to 9 in rows 0 to 4, so the separate square at (20, 20) is gone.
    RgnIntersectRect(rgn, TRect(6, 0, 30, 5));
    EXPECT_FALSE(PtInRegion(rgn, 21, 21));
    EXPECT_TRUE(PtInRegion(rgn, 7, 2));

    HRGN other = 0;
    RgnCreate(other, TRect(7, 0, 8, 10));
    RgnExcludeRgn(rgn, other);
    EXPECT_FALSE(PtInRegion(rgn, 7, 2));
    // Adding the strip brings back column 7 in its full height, including row 8, which the
    // intersection had removed. The second region is not used up by these calls and can be
    // combined again.
    RgnIncludeRgn(rgn, other);
    EXPECT_TRUE(PtInRegion(rgn, 7, 8));
    RgnIntersectRgn(rgn, other);
    EXPECT_FALSE(PtInRegion(rgn, 6, 2));
    RgnDelete(other);
    // Deleting also sets the handle to 0 through the reference.
    RgnDelete(rgn);
    EXPECT_EQ(rgn, 0u);
    EXPECT_EQ(other, 0u);
}

namespace {

class SolidParent : public TCustomControl
{
public:
    SolidParent() : TCustomControl(nullptr) {}

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(clGreen);
        Canvas()->FillRect(ClientRect());
        // One red pixel on the green ground shows whether the image was shifted by the position of
        // the child; a plain fill would look the same at any offset.
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(TRect(30, 30, 31, 31));
    }
};

} // namespace

TEST(GraphicsPrimitives, ParentImageUnderAControl)
{
    SolidParent parent;
    parent.SetBounds(0, 0, 60, 60);
    TGraphicControl child(nullptr);
    child.SetParent(&parent);
    child.SetBounds(20, 20, 20, 20);
    TGraphicsSurface s(20, 20);
    DrawParentImage(&child, s.C());
    EXPECT_EQ(s.At(0, 0), clGreen);
    EXPECT_EQ(s.At(10, 10), clRed); // the parent's (30, 30)
    TGraphicsSurface none(4, 4);
    // A control without a parent has nothing to copy, so the surface stays white.
    TGraphicControl orphan(nullptr);
    DrawParentImage(&orphan, none.C());
    EXPECT_EQ(none.At(1, 1), clWhite);
}
