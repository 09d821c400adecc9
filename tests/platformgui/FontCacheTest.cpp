// The canvas font keeps its Qt font and metrics between draws; every setting change must be seen
// by the next measurement and the next draw.
#include "GuiTestSupport.h"

#include "platform/Graphics.h"

#include <gtest/gtest.h>

using namespace GuiTest;

namespace {

// Checks that a font on a bitmap's canvas never answers from stale cached metrics. Each case
// restores the starting settings, measures and draws a string, applies one change through a
// function pointer, then measures and draws again. Both the measured extent and the inked width
// must grow, so measuring and drawing are checked apart.
class FontCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { PinFonts(); }
};

// Columns with ink in the bitmap's top row band.
int InkWidth(TBitmap &B)
{
    const QImage &Img = B.Image();
    int L = Img.width(), R = -1;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x)
            if (qRed(Img.pixel(x, y)) < 128) {
                L = std::min(L, x);
                R = std::max(R, x);
            }
    // R stays -1 when no pixel is dark, which gives 0; ink from column 2 through 40 gives 39.
    return R < L ? 0 : R - L + 1;
}

TEST_F(FontCacheTest, EveryChangeReachesMeasureAndDraw)
{
    TBitmap B;
    B.SetPixelFormat(pf24bit);
    B.SetSize(400, 80);
    TCanvas *C = B.Canvas();
    C->Font()->SetName(QStringLiteral("DejaVu Sans"));
    C->Font()->SetHeight(-12);
    const QString s = QStringLiteral("Mmmm wide");
    const TSize base = C->TextExtent(s);

    struct Case
    {
        const char *Name;
        void (*Change)(TFont *);
    } cases[] = {
        {"height", [](TFont *F) { F->SetHeight(-24); }},
        {"bold", [](TFont *F) { F->SetStyle(TFontStyles{fsBold}); }},
        {"size", [](TFont *F) { F->SetSize(18); }},
        {"pixels per inch", [](TFont *F) {
             F->SetHeight(0); // 8 points at the font's pixels per inch
             (void)F->Metrics();
             // Metrics were just read at 96, where 8 points are about 11 pixels; at 192 they are
             // about 21. Stale metrics would measure narrower than the 12 pixel base and fail.
             F->SetPixelsPerInch(192);
         }},
        {"log font", [](TFont *F) {
             TLogFont L = F->LogFont();
             L.lfHeight = -20;
             F->SetLogFont(L);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Undoes the previous case, so changes do not add up.
        C->Font()->SetHeight(-12);
        C->Font()->SetStyle(TFontStyles());
        C->Font()->SetPixelsPerInch(96);
        EXPECT_EQ(C->TextExtent(s).cx, base.cx) << "back to the first settings";
        C->Brush()->SetColor(clWhite);
        C->FillRect(TRect{0, 0, 400, 80});
        C->TextOut(2, 2, s);
        C->Flush();
        const int inkBefore = InkWidth(B);

        c.Change(C->Font());
        const TSize after = C->TextExtent(s);
        EXPECT_GT(after.cx, base.cx);
        // Wipes the first text; otherwise its ink would count in the second width.
        C->FillRect(TRect{0, 0, 400, 80});
        C->TextOut(2, 2, s);
        C->Flush();
        EXPECT_GT(InkWidth(B), inkBefore) << "the draw used the changed font";
    }

    // Assigning another font's settings is a change too.
    TFont big;
    big.SetName(QStringLiteral("DejaVu Sans"));
    big.SetHeight(-30);
    C->Font()->SetHeight(-12);
    // Measures at the small height first, so Assign has cached metrics to replace.
    C->TextExtent(s);
    C->Font()->Assign(&big);
    EXPECT_EQ(C->TextExtent(s).cx, QFontMetrics(big.ToQFont()).horizontalAdvance(s));
    EXPECT_GT(C->TextExtent(s).cx, base.cx);
}

} // namespace
