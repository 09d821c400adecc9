// Painting and hit tests of laid-out rich text, and text in a rectangle, checked by pixel reads
// of an offscreen image.
#include <gtest/gtest.h>

#include "PixelBox.h"
#include "package/richtext/HxHTMLTextLayout.h"
#include "package/visual/ZpGraphicsTextRect.h"
#include "package/visual/ZpImageList.h"

#include <QImage>

#include <memory>

namespace {

// TColor holds red in its low byte, the reverse of a QRgb literal, so 0x0000FF is red and the
// tests look for it in QColor::red().
constexpr TColor cRed = 0x0000FF;
constexpr TColor cGreen = 0x00FF00;

// Offscreen 24-bit canvas that starts all white. The white fill matters because the tests find
// painted pixels by how far they differ from white. The default 300 by 120 leaves a ten pixel
// margin around the rectangle 10,10,290,110 that many tests use, so paint that strays outside it
// can still be seen.
struct TPaintSheet
{
    TBitmap B;
    explicit TPaintSheet(int W = 300, int H = 120)
    {
        B.SetPixelFormat(pf24bit);
        B.SetSize(W, H);
        B.Canvas()->Brush()->SetColor(clWhite);
        B.Canvas()->FillRect(TRect{0, 0, W, H});
    }
    TCanvas *C() { return B.Canvas(); }
    // Refers to the bitmap's own image, so it shows what has been painted so far and must not
    // outlive the sheet.
    const QImage &Img() { return B.Image(); }
};

TRect Ink(const QImage &Img)
{
    // One channel below 200 is enough, so pure green (0, 255, 0) counts through its red channel,
    // while white and the faintest antialiased fringes do not.
    return Box(Img, [](QColor c) { return c.red() < 200 || c.green() < 200 || c.blue() < 200; });
}

// Builds a text without an image list and with the teNone ellipsis mode; tests that need either
// one construct THTMLString themselves. The rectangle has to be set before the text is laid out or
// painted.
std::unique_ptr<THTMLTextString> Make(const QString &Markup, TRect R, bool Rgn = false, TColor Anchor = clBlue)
{
    auto t = std::make_unique<THTMLString>(nullptr, Rgn, false, nullptr, TPoint{0, 0}, teNone, true, afLeft,
                                           Markup, false, clRed, Anchor, true);
    t->SetRect(R);
    return t;
}

QString PaintAt(THTMLTextString &t, TCanvas *C, bool Enabled, TPoint Mouse)
{
    // The seed value shows whether Paint writes the URL at all. If it left the argument alone when
    // no link is under the mouse, the caller would get "stale" instead of an empty string.
    QString url = QStringLiteral("stale");
    t.Paint(C, Enabled, cRed, cGreen, clHxNoColor, clHxNoColor, shmNone, nullptr, Mouse, url);
    return url;
}

// Returns the first block whose text starts with the given character, or null if there is none.
// The block belongs to the text, so the pointer must not be used once that text is replaced.
const THTDrawer *BlockOf(THTMLTextString &t, QChar First)
{
    // Blocks exist only after layout, which NeededRect triggers. Blocks with FIdxFrom above FIdxTo
    // cover no characters, so the loop skips them before indexing the plain text.
    t.NeededRect();
    for (const auto &b : t.Blocks())
        if (b->FIdxFrom <= b->FIdxTo && t.PlainText()[b->FIdxFrom] == First)
            return b.get();
    return nullptr;
}

} // namespace

// Paint and IsAnchor must give the same answer for the same point, so each case is put to both.
TEST(TextPaint, LinkHitTests)
{
    TPaintSheet s;
    auto t = Make(QStringLiteral("<a href='x'>go</a> plain"), TRect{10, 10, 290, 110});
    const THTDrawer *go = BlockOf(*t, 'g');
    const THTDrawer *plain = BlockOf(*t, ' '); // " plain"
    ASSERT_TRUE(go && plain);
    const TRect g = go->FRect;
    // The block rectangle is half-open: Left and Top hit, Right - 1 and Bottom - 1 still hit,
    // Bottom does not. The third point's sum reduces to plain->FRect.Left + 1, one pixel inside
    // the following word.
    struct TCase
    {
        TPoint P;
        const char *URL;
    } cases[] = {
        {{g.Left, g.Top}, "x"},
        {{g.Right - 1, g.Bottom - 1}, "x"},
        {{g.Right + 1 + (plain->FRect.Left - g.Right), g.Top + 3}, ""}, // on the plain word
        {{g.Left, g.Bottom}, ""},                                      // bottom edge excluded
        {{5, 5}, ""},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(PaintAt(*t, s.C(), true, c.P), QString::fromUtf8(c.URL)) << c.P.X << "," << c.P.Y;
        QString url = QStringLiteral("stale");
        // An empty expected URL means no link, so IsAnchor must return false there and also
        // overwrite "stale" with an empty string.
        EXPECT_EQ(t->IsAnchor(c.P, url), *c.URL != 0);
        EXPECT_EQ(url, QString::fromUtf8(c.URL));
    }
    EXPECT_TRUE(Ink(s.Img()).Width() > 0);
}

TEST(TextPaint, DisabledIsEmbossedAndHitTestedByItsSecondPass)
{
    TPaintSheet s;
    // The two non-breaking spaces move the link away from the rectangle's left edge, so a copy
    // shifted one pixel left still lies inside it horizontally.
    auto t = Make(QStringLiteral("&nbsp;&nbsp;<a href='u'>HHHH</a>"), TRect{10, 10, 290, 110});
    const TRect r = BlockOf(*t, 'H')->FRect;
    EXPECT_EQ(PaintAt(*t, s.C(), false, TPoint{r.Left - 1, r.Top - 1}), QStringLiteral("u"));
    const QImage &img = s.Img();
    // One strong and two weak channels are required, so the white background, strong in all three,
    // matches neither colour.
    const TRect red = Box(img, [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; });
    const TRect green = Box(img, [](QColor c) { return c.green() > 150 && c.red() < 100 && c.blue() < 100; });
    ASSERT_GT(red.Width(), 0);
    ASSERT_GT(green.Width(), 0);
    EXPECT_EQ(green.Left, red.Left - 1);
    EXPECT_EQ(green.Top, red.Top - 1);
    EXPECT_EQ(green.Right, red.Right - 1);
    EXPECT_EQ(green.Bottom, red.Bottom - 1);

    // Disabled text moves the link's hit area one pixel up and left. With a block spanning x 20 to
    // 60, enabled text hits 20 to 59 and disabled text 19 to 58, so 19 and 59 tell the two states
    // apart.
    struct TCase
    {
        bool Enabled;
        TPoint P;
        const char *URL;
    } cases[] = {
        {false, {r.Left - 1, r.Top - 1}, "u"}, {false, {r.Right - 1, r.Bottom - 1}, ""},
        {true, {r.Left - 1, r.Top - 1}, ""},   {true, {r.Right - 1, r.Bottom - 1}, "u"},
    };
    for (const TCase &c : cases) {
        TPaintSheet z;
        EXPECT_EQ(PaintAt(*t, z.C(), c.Enabled, c.P), QString::fromUtf8(c.URL)) << c.Enabled << c.P.X;
    }
}

TEST(TextPaint, NoColourPaintsNothingAndHasNoLinks)
{
    // The missing colour reaches the text in two ways: through the initial font colour for plain
    // text, and through the anchor colour for a link.
    struct TCase
    {
        const char *Markup;
        bool InitNoColour;
        TColor Anchor;
    } cases[] = {
        {"plain text", true, clBlue},
        {"<a href='x'>link</a>", false, clHxNoColor},
    };
    for (const TCase &c : cases) {
        TPaintSheet s;
        auto t = Make(QString::fromUtf8(c.Markup), TRect{10, 10, 290, 110}, false, c.Anchor);
        if (c.InitNoColour)
            t->SetInitFontColor(clHxNoColor);
        // The point is two pixels right of and five below the text's corner, where visible link
        // text would be hit. The empty result also shows that Paint cleared the seeded URL.
        EXPECT_EQ(PaintAt(*t, s.C(), true, TPoint{12, 15}), QString());
        EXPECT_EQ(Ink(s.Img()).Width(), 0) << c.Markup;
        QString url;
        EXPECT_FALSE(t->IsAnchor(TPoint{12, 15}, url));
    }
}

TEST(TextPaint, OffsetScrollsPaintingAndHitTests)
{
    TPaintSheet s;
    auto t = Make(QStringLiteral("<a href='1'>one</a><br><a href='2'>two</a>"), TRect{10, 10, 290, 110});
    const int lineH = t->FirstLineHeight();
    // A negative Y offset moves the content up. With a line height of 16, the second line goes
    // from y 26 to y 10, and the hit test at 10 + 8 falls in its middle.
    t->SetOffset(TPoint{0, -lineH});
    QString url;
    EXPECT_TRUE(t->IsAnchor(TPoint{12, 10 + lineH / 2}, url));
    EXPECT_EQ(url, QStringLiteral("2"));
    PaintAt(*t, s.C(), true, TPoint{0, 0});
    const TRect ink = Ink(s.Img());
    // The first line now lies above the rectangle, so ink starting no higher than 10 means that it
    // was clipped away.
    EXPECT_GE(ink.Top, 10);
    EXPECT_LE(ink.Bottom, 10 + lineH + 1) << "only the second line, at the top";
}

// A single word wider than the 50 pixel rectangle has to be cut at its edge, with and without the
// region option. A clip region left on the canvas would also cut whatever is drawn there next.
TEST(TextPaint, ClippingToThePaintRectangle)
{
    for (bool rgn : {false, true}) {
        TPaintSheet s;
        auto t = Make(QStringLiteral("Averyveryverylongwordthatoverflows"), TRect{10, 10, 60, 100}, rgn);
        PaintAt(*t, s.C(), true, TPoint{0, 0});
        const TRect ink = Ink(s.Img());
        EXPECT_GE(ink.Left, 10);
        EXPECT_LE(ink.Right, 60) << "characters are clipped to the rectangle, region " << rgn;
        EXPECT_FALSE(s.C()->HasClipRegion()) << "the clipping is removed afterwards";
    }
}

TEST(TextPaint, UnderlinesStrikeAndEllipsis)
{
    // The accelerator is underlined one pixel below the baseline.
    TPaintSheet s;
    // The double ampersand marks the next character as the accelerator, and the block that starts
    // there carries FAccel in its style.
    auto t = Make(QStringLiteral("&&Save"), TRect{10, 10, 290, 110});
    const THTDrawer *S = BlockOf(*t, 'S');
    ASSERT_TRUE(S);
    EXPECT_TRUE(S->FStyle->FAccel);
    PaintAt(*t, s.C(), true, TPoint{0, 0});
    const QImage &img = s.Img();
    const int row = S->FBaseLineY + 1;
    int dark = 0;
    for (int x = S->FRect.Left; x < S->FRect.Right; ++x)
        dark += QColor(img.pixel(x, row)).lightness() < 128;
    // The count equals the block's width only if the line is unbroken from edge to edge.
    EXPECT_EQ(dark, S->FRect.Width());

    // Strike-through at half the ascent above the baseline, as wide as the block.
    TPaintSheet s2;
    // Replacing t destroys the text that S was taken from, so S must not be used from here on.
    t = Make(QStringLiteral("<strike>oooo</strike>"), TRect{10, 10, 290, 110});
    const THTDrawer *o = BlockOf(*t, 'o');
    PaintAt(*t, s2.C(), true, TPoint{0, 0});
    // The hollow letters and the gaps between them would leave light pixels in this row, so a full
    // count can only come from the stroke. The halving is an integer division: an ascent of 15
    // puts the row 7 pixels above the baseline.
    const int srow = o->FBaseLineY - o->FStyle->FTM.tmAscent / 2;
    dark = 0;
    for (int x = o->FRect.Left; x < o->FRect.Right; ++x)
        dark += QColor(s2.Img().pixel(x, srow)).lightness() < 128;
    EXPECT_EQ(dark, o->FRect.Width());

    // A cut line shows "…" and nothing beyond the rectangle.
    TPaintSheet s3;
    auto e = std::make_unique<THTMLString>(nullptr, true, false, nullptr, TPoint{0, 0}, teEnd, false, afLeft,
                                           QStringLiteral("The quick brown fox jumps"), false, clRed, clBlue,
                                           true);
    e->SetRect(TRect{10, 10, 90, 40});
    QString url;
    e->Paint(s3.C(), true, cRed, cGreen, clHxNoColor, clHxNoColor, shmNone, nullptr, TPoint{0, 0}, url);
    const TRect ink = Ink(s3.Img());
    EXPECT_LE(ink.Right, 90);
    // The text is far wider than the 80 pixel rectangle, so its ink must end between 78 and 90:
    // cut, but not much too early.
    EXPECT_GE(ink.Right, 90 - 12) << "the ellipsis ends near the right edge";
}

TEST(TextRectDraw, FormatFlags)
{
    const QString text = QStringLiteral("Hello <b>world</b>");
    TRect calc{20, 10, 280, 110};
    {
        TPaintSheet s;
        // With tfCalcRect the rectangle is both input and output: Left and Top stay, while the
        // size becomes that of the text.
        TextRect(nullptr, s.C(), calc, text, TTextFormat{tfCalcRect}, true);
        EXPECT_EQ(Ink(s.Img()).Width(), 0) << "measuring paints nothing";
    }
    EXPECT_EQ(calc.Left, 20);
    EXPECT_EQ(calc.Top, 10);
    // The measured width includes one extra pixel, which is taken off here and put back in the
    // expected positions. For a measured width of 81, tw is 80, right alignment starts at 280 - 81
    // = 199 and centring at 20 + 179 / 2 = 109.
    const int tw = calc.Width() - 1, th = calc.Height();
    ASSERT_GT(tw, 40);
    ASSERT_GT(th, 10);

    const TRect R{20, 10, 280, 110};
    struct TCase
    {
        TTextFormat Format;
        const char *Name;
        int Left;     // expected left of the text's box, -1 when not checked
        int Top;      // expected top of the text's line
    } cases[] = {
        {TTextFormat{}, "none", 20, 10},
        {TTextFormat{tfTop}, "top", 20, 10},
        {TTextFormat{tfBottom}, "bottom", 20, 110 - th},
        {TTextFormat{tfVerticalCenter}, "vcenter", 20, 10 + (100 - th) / 2},
        {TTextFormat{tfCenter}, "center", 20 + (260 - tw - 1) / 2, 10},
        {TTextFormat{tfRight}, "right", 280 - tw - 1, 10},
        {TTextFormat{tfRight, tfCenter}, "center wins", 20 + (260 - tw - 1) / 2, 10},
        {TTextFormat{tfLeft, tfRight}, "left wins", 20, 10},
    };
    for (const TCase &c : cases) {
        TPaintSheet s;
        // Each case works on a copy because TextRect takes the rectangle by reference and may
        // change it.
        TRect r = R;
        TextRect(nullptr, s.C(), r, text, c.Format, true);
        const TRect ink = Ink(s.Img());
        ASSERT_GT(ink.Width(), 0) << c.Name;
        // Two pixels of slack allow for the blank space between a glyph's origin and its first
        // visible pixel.
        EXPECT_NEAR(ink.Left, c.Left, 2) << c.Name;
        EXPECT_GE(ink.Top, c.Top) << c.Name;
        EXPECT_LE(ink.Bottom, c.Top + th) << c.Name;
        EXPECT_LT(ink.Top, c.Top + th / 2) << c.Name;
    }
}

TEST(TextRectDraw, WrapEllipsisPrefixAndLinks)
{
    const QString text = QStringLiteral("alpha beta gamma delta");
    // Both start 60 pixels wide. Without tfWordBreak the measured width grows past that to hold
    // the single line; with it the width stays within 60 plus the extra pixel and the height grows
    // instead.
    TRect one{0, 0, 60, 100}, wrapped{0, 0, 60, 100};
    TPaintSheet s;
    TextRect(nullptr, s.C(), one, text, TTextFormat{tfCalcRect}, true);
    TextRect(nullptr, s.C(), wrapped, text, TTextFormat{tfCalcRect, tfWordBreak}, true);
    EXPECT_GT(one.Width(), 60);
    EXPECT_LE(wrapped.Width(), 61);
    EXPECT_GE(wrapped.Height(), 3 * one.Height());

    for (TTextFormats f : {tfEndEllipsis, tfPathEllipsis, tfWordEllipsis}) {
        TPaintSheet e;
        TRect r{10, 10, 70, 40};
        TextRect(nullptr, e.C(), r, text, TTextFormat{f}, true);
        const TRect ink = Ink(e.Img());
        EXPECT_LE(ink.Right, 70) << int(f);
        EXPECT_GE(ink.Right, 58) << int(f);
    }

    // Accelerators are underlined unless no-prefix is asked.
    for (bool noPrefix : {false, true}) {
        TPaintSheet p;
        TRect r{10, 10, 200, 40};
        TextRect(nullptr, p.C(), r, QStringLiteral("&&Save"), noPrefix ? TTextFormat{tfNoPrefix} : TTextFormat{},
                 true);
        TRect plainR{10, 10, 200, 40};
        TPaintSheet q;
        // Plain "Save" is the reference. It has no descenders, so ink reaching lower than its own
        // can only be the underline.
        TextRect(nullptr, q.C(), plainR, QStringLiteral("Save"), TTextFormat{}, true);
        EXPECT_EQ(Ink(p.Img()).Bottom > Ink(q.Img()).Bottom, !noPrefix) << noPrefix;
    }

    // Disabled text is drawn in the light and shadow colours.
    TPaintSheet d;
    TRect rd{0, 0, 200, 40};
    TextRect(nullptr, d.C(), rd, QStringLiteral("HHH"), TTextFormat{}, false);
    // The exact grey is matched, since antialiased edges blend into other shades and only solidly
    // covered pixels carry the colour itself.
    const TRect grey = Box(d.Img(), [](QColor c) { return c.red() == 0xA0 && c.green() == 0xA0 && c.blue() == 0xA0; });
    EXPECT_GT(grey.Width(), 0);
}

TEST(TextPaint, ShadeCopiesAndImages)
{
    // shmShade: a shadow copy one pixel right and down under the text.
    TPaintSheet s;
    auto t = Make(QStringLiteral("&nbsp;HHHH"), TRect{10, 10, 290, 110});
    QString url;
    t->SetInitFontColor(cRed);
    t->Paint(s.C(), true, clWhite, cGreen, clHxNoColor, clHxNoColor, shmShade, nullptr, TPoint{0, 0}, url);
    const TRect red = Box(s.Img(), [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; });
    const TRect green = Box(s.Img(), [](QColor c) { return c.green() > 150 && c.red() < 100 && c.blue() < 100; });
    ASSERT_GT(red.Width(), 0);
    ASSERT_GT(green.Width(), 0);
    EXPECT_EQ(green.Left, red.Left + 1);
    EXPECT_EQ(green.Top, red.Top + 1);

    // "idx:" images from the object's list, sized by it; an IMG sits on the baseline.
    TZpImageList il(16, 16);
    // Four 16 by 16 cells side by side, cell k starting at x = 16k. Index 2 therefore covers x 32
    // to 47, the blue one.
    QImage strip(64, 16, QImage::Format_ARGB32_Premultiplied);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255)};
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                strip.setPixel(k * 16 + x, y, colours[k]);
    il.LoadFromImage(strip);
    ASSERT_EQ(il.Count(), 4);
    TPaintSheet p;
    auto img = std::make_unique<THTMLString>(nullptr, false, false, &il, TPoint{0, 0}, teNone, true, afLeft,
                                             QStringLiteral("a<img src='idx:2'>b"), false, clRed, clBlue, true);
    img->SetRect(TRect{10, 10, 290, 110});
    img->NeededRect();
    const THTDrawer *pic = nullptr;
    for (const auto &b : img->Blocks())
        if (dynamic_cast<const THTDrawerImageOfImageList *>(b.get()))
            pic = b.get();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->FRect.Width(), 16);
    EXPECT_EQ(pic->FRect.Top + 16, pic->FBaseLineY) << "the image's bottom sits on the baseline";
    img->Paint(p.C(), true, clWhite, clGray, clHxNoColor, clHxNoColor, shmNone, nullptr, TPoint{0, 0}, url);
    const QColor mid(p.Img().pixel(pic->FRect.Left + 8, pic->FRect.Top + 8));
    EXPECT_EQ(mid, QColor(0, 0, 255)) << "image 2 of the list";

    // Assigning copies the text but keeps the destination's own first image list.
    TZpImageList other(24, 24);
    THTMLString dest(nullptr, false, false, &other, TPoint{0, 0}, teNone, true, afLeft, QString(), false, clRed,
                     clBlue, true);
    dest.SetRect(TRect{10, 10, 290, 110});
    // Laying out the destination first gives the later check on Prepared its meaning: the
    // assignment must discard an existing layout.
    dest.NeededRect();
    img->AssignTo(dest);
    EXPECT_FALSE(dest.Prepared());
    EXPECT_EQ(dest.Value(), img->Value());
    EXPECT_EQ(dest.ImageList(), &other);
    dest.NeededRect();
    bool found = false;
    for (const auto &b : dest.Blocks())
        if (dynamic_cast<const THTDrawerImageOfImageList *>(b.get())) {
            found = true;
            // The width of 24 comes from the destination's list, so the copied "idx:" reference is
            // resolved again there and not in the source's 16 pixel list.
            EXPECT_EQ(b->FRect.Width(), 24);
        }
    EXPECT_TRUE(found);
}

TEST(TextPaint, RunsArePaintedInTheSizeTheyWereLaidOutInAtAnyCanvasResolution)
{
    // A control's canvas at 144 DPI gives its font 144 pixels per inch, the measuring canvas has
    // 96: the same style must come out in the same pixels on both, so that each run ends where the
    // layout put the next one.
    const QString markup = QStringLiteral("<b>Tučně</b>, <i>kurzíva</i> a <u>podtržení</u>");
    // A negative font height gives the character height directly in pixels, so resolution should
    // not scale it.
    for (int height : {-12, -13, -18, -20, -27}) {
        std::vector<QImage> images;
        for (int ppi : {96, 120, 144, 192}) {
            TPaintSheet s(420, 80);
            s.C()->Font()->SetPixelsPerInch(ppi);
            auto t = Make(markup, TRect{10, 10, 410, 70});
            // A fixed font name and height leave the canvas resolution as the only difference
            // between the four images.
            t->SetInitFontName(QStringLiteral("DejaVu Sans"));
            t->SetInitFontHeight(height);
            const TRect needed = t->NeededRect();
            PaintAt(*t, s.C(), true, TPoint{0, 0});
            // The underline of the last run spans its advance: the ink ends where the layout ends.
            const TRect ink = Ink(s.Img());
            EXPECT_GE(ink.Right, needed.Right - 1) << "height " << height << " at " << ppi;
            EXPECT_LE(ink.Right, needed.Right + 1) << "height " << height << " at " << ppi;
            EXPECT_EQ(s.C()->Font()->PixelsPerInch(), ppi) << "the canvas keeps its resolution";
            // The sheet dies at the end of this pass, so the image is copied out for the
            // comparison below.
            images.push_back(s.Img().copy());
        }
        // The 96 pixels per inch image is the reference, and the others must match it in every
        // pixel.
        for (size_t k = 1; k < images.size(); ++k)
            EXPECT_TRUE(images[k] == images[0]) << "height " << height << ", canvas " << k;
    }
}
