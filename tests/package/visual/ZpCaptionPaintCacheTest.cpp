// Captions painted from kept results: a paint served from the cache gives, pixel for pixel, what
// a paint drawn without it gives, across changes of text, font, colour, size, DPI and state;
// what the cache keys on besides the caption (the canvas's origin and text colour, the measuring
// canvas's resolution), what it does not keep, and its bound.
#include "StyleTestSupport.h"

#include "package/richtext/HxHTMLText.h"
#include "package/richtext/HxHTMLTextMeasure.h"
#include "package/richtext/HxHTMLTextPaintCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>

using namespace StyleTest;

namespace {

// How many pixels differ (the images' sizes must match).
int Differing(const QImage &A, const QImage &B)
{
    if (A.size() != B.size() || A.format() != B.format())
        return -1;
    int n = 0;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X)
            n += A.pixel(X, Y) != B.pixel(X, Y);
    return n;
}

class CaptionPaintCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreshCore();
        HxPaintCache::Clear();
        HxPaintCache::SetEnabled(true);
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 300);
        Form->SetColor(TColor(0xF0F0F0));
        Form->Show();
        Button = new TZpImBtn(Form.get());
        Button->SetParent(Form.get());
        Caption = std::make_unique<TZpCaptionedComponentCaptionWWtAcTEe>(Button, Button);
        Caption->CaptionText()->SetValue(QStringLiteral("Uložit"));
        Caption->OnUpdateFont = [this](TZpCaptionedComponentCaption *, bool, QString &Name, std::int32_t &Height,
                                    TColor &Colour, TFontStyles &Style) {
            if (!FontName.isEmpty())
                Name = FontName;
            Height -= FontGrow;
            Colour = FontColour;
            Style = FontStyle;
        };
    }
    void TearDown() override
    {
        HxPaintCache::SetEnabled(true);
        Caption.reset();
        Form.reset();
        FreeZpCore();
        TZpStyleComponent::FreeStyleCaches();
    }

    // One paint of the button as it stands, near the screen's corner so that the mouse can be
    // over it.
    QImage Paint()
    {
        Button->SetBounds(10, 10, W, H);
        const TPoint Mouse = Hot ? TPoint(W / 2, H / 2) : TPoint(-100, -100);
        const QImage Img = PaintWith(PainterFor(Button), Button, Rect(0, 0, W, H),
            [this](TZpStyleComponent &P) {
                P.SetControlCaptionInfo1(Caption.get());
                P.SetControlIsEnabled(Enabled);
                P.SetControlIsPressed(Pressed);
                P.SetControlIsFocusedOnForeground(Focused);
            },
            Mouse)
                               .Image;
        GetZpCore()->RemoveFromStructures(Button);
        GetZpCore()->SetObjFocused(nullptr);
        return Img;
    }

    // The first paint after a change is where a key that missed it would serve a stale result;
    // the second comes from the cache; both give what a paint without the cache draws.
    void ExpectCachedAsDrawn(const char *Step)
    {
        SCOPED_TRACE(Step);
        const QImage First = Paint();
        const int Hits = HxPaintCache::Hits();
        const QImage Second = Paint();
        EXPECT_EQ(HxPaintCache::Hits(), Hits + 1) << "the repaint comes from the cache";
        HxPaintCache::SetEnabled(false);
        const QImage Drawn = Paint();
        HxPaintCache::SetEnabled(true);
        EXPECT_EQ(Differing(First, Drawn), 0);
        EXPECT_EQ(Differing(Second, Drawn), 0);
        Previous = Drawn;
    }

    std::unique_ptr<TForm> Form;
    TZpImBtn *Button = nullptr;
    std::unique_ptr<TZpCaptionedComponentCaption> Caption;
    int W = 120, H = 28;
    bool Hot = true, Enabled = true, Pressed = false, Focused = false;
    QString FontName;
    int FontGrow = 0;
    TColor FontColour = 0;
    TFontStyles FontStyle;
    QImage Previous;
};

} // namespace

TEST_F(CaptionPaintCache, EveryChangeGivesTheDrawnPixels)
{
    ExpectCachedAsDrawn("start");
    const QImage Start = Previous;
    const std::vector<std::pair<const char *, std::function<void()>>> Changes = {
        {"text", [&] { Caption->CaptionText()->SetValue(QStringLiteral("Uložit vše")); }},
        {"font name", [&] { FontName = QStringLiteral("DejaVu Serif"); }},
        {"font size", [&] { FontGrow = 3; }},
        {"font style", [&] { FontStyle = TFontStyles{fsBold}; }},
        {"colour", [&] { FontColour = TColor(0x0000C0); }},
        {"size", [&] {
             W = 150;
             H = 40;
         }},
        {"DPI", [&] { Button->DPIEntry = GetZpCore()->GetDPIInfoForDPI(144); }},
        {"not hot", [&] { Hot = false; }},
        {"disabled", [&] { Enabled = false; }},
        {"enabled, pressed", [&] {
             Enabled = true;
             Hot = true;
             Pressed = true;
         }},
        {"focused", [&] {
             Pressed = false;
             Focused = true;
         }},
        {"shade", [&] { Caption->SetShadeMode(shmShadeAndLight); }},
        {"markup", [&] {
             Caption->SetHTMLEnabled(true);
             Caption->CaptionText()->SetValue(
                 QStringLiteral("<b>&Uložit</b> <a href='x'>vše</a> <strike>ne</strike> <u>ano</u>"));
         }},
        {"right, no wrap, no ellipsis",
            [&] {
                Caption->SetAlignmentHorz(afRight);
                Caption->SetWordWrap(false);
                Caption->SetTextEllipsis(teNone);
            }},
        {"ellipsis", [&] { Caption->SetTextEllipsis(teEnd); }},
        {"top", [&] { Caption->SetAlignmentVert(taTopJustify); }},
    };
    for (const auto &[Step, Change] : Changes) {
        Change();
        ExpectCachedAsDrawn(Step);
    }

    // Everything back as it started: the result kept then serves, and it is still right.
    Caption->SetAlignmentVert(taCenterVert);
    Caption->SetTextEllipsis(teEnd);
    Caption->SetWordWrap(true);
    Caption->SetAlignmentHorz(afCenter);
    Caption->SetHTMLEnabled(false);
    Caption->CaptionText()->SetValue(QStringLiteral("Uložit"));
    Caption->SetShadeMode(shmNone);
    Button->DPIEntry = nullptr;
    FontName.clear();
    FontGrow = 0;
    FontStyle = TFontStyles();
    FontColour = 0;
    W = 120;
    H = 28;
    Focused = false;
    const int Hits = HxPaintCache::Hits();
    EXPECT_EQ(Differing(Paint(), Start), 0);
    EXPECT_EQ(HxPaintCache::Hits(), Hits + 1);
}

TEST_F(CaptionPaintCache, AHitStillReportsTheLinkAndLeavesTheCanvasAsDrawingWould)
{
    Caption->SetHTMLEnabled(true);
    Caption->CaptionText()->SetValue(QStringLiteral("<a href='go'>Uložit</a> <b>vše</b>"));
    QString Links[3];
    QImage Images[3];
    TCanvas Canvases[3];
    for (int i = 0; i < 3; ++i) {
        HxPaintCache::SetEnabled(i < 2);
        TBitmap32 B(W, H);
        B.Clear(clWhite32);
        TCanvas *C = B.Canvas();
        Caption->PaintText(C, Rect(0, 0, W, H), true, clWhite, TColor(0xA0A0A0), TPoint(30, H / 2), Links[i]);
        Images[i] = B.Image();
        Canvases[i].Font()->Assign(C->Font());
        Canvases[i].Pen()->Assign(C->Pen());
        Canvases[i].SetTextAlign(C->TextAlign());
        Canvases[i].SetBkMode(C->BkMode());
    }
    EXPECT_EQ(HxPaintCache::Misses(), 1);
    EXPECT_EQ(HxPaintCache::Hits(), 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Differing(Images[i], Images[2]), 0);
        EXPECT_EQ(Links[i], QStringLiteral("go"));
        EXPECT_TRUE(Canvases[i].Font()->SameAs(*Canvases[2].Font()));
        EXPECT_EQ(Canvases[i].Pen()->Color(), Canvases[2].Pen()->Color());
        EXPECT_EQ(Canvases[i].TextAlign(), Canvases[2].TextAlign());
        EXPECT_EQ(Canvases[i].BkMode(), Canvases[2].BkMode());
    }
}

TEST_F(CaptionPaintCache, TheCanvasAndWhatOverflowsArePartOfTheKey)
{
    // One style that wraps: the second paint finds its font on the canvas already and draws in the
    // canvas's explicit text colour. One line that overflows its rectangle with its accelerator
    // and strike-through lines, which are drawn outside it.
    THTMLString Wrapping(nullptr, false, false, nullptr, TPoint(0, 0), teEnd, true, afLeft,
        QStringLiteral("Prostý text, dost dlouhý na zalomení do řádků"), false, clRed, clBlue, true);
    THTMLString Overflowing(nullptr, false, false, nullptr, TPoint(0, 0), teNone, false, afRight,
        QStringLiteral("&Přetékající <strike>přeškrtnutý</strike> text"), false, clRed, clBlue, true);
    auto Run = [&](bool Cached) {
        HxPaintCache::SetEnabled(Cached);
        std::vector<QImage> Out;
        for (THTMLString *T : {&Wrapping, &Overflowing})
            for (TPoint Org : {TPoint(0, 0), TPoint(-5, -7), TPoint(0, 0)})
                for (TPoint Offset : {TPoint(0, 0), TPoint(0, -3)})
                    for (bool Enabled : {true, false}) {
                        TBitmap B;
                        B.SetPixelFormat(pf24bit);
                        B.SetSize(260, 90);
                        TCanvas *C = B.Canvas();
                        C->Brush()->SetColor(TColor(0xE0F0FF));
                        C->SetWindowOrg(Org);
                        T->SetRect(T == &Wrapping ? TRect{10, 5, 160, 70} : TRect{100, 20, 160, 45});
                        T->SetOffset(Offset);
                        auto Once = [&] {
                            C->FillRect(TRect{-10, -10, 260, 90});
                            QString URL;
                            T->Paint(C, Enabled, clWhite, TColor(0xA0A0A0), clHxNoColor, clHxNoColor, shmNone,
                                nullptr, TPoint(60, 20), URL);
                        };
                        Once();
                        C->SetTextColor(clGreen);
                        Once();
                        Out.push_back(B.Image());
                    }
        return Out;
    };
    const std::vector<QImage> Drawn = Run(false);
    const std::vector<QImage> Cached = Run(true);
    const int Hits = HxPaintCache::Hits();
    const std::vector<QImage> Again = Run(true);
    EXPECT_GT(HxPaintCache::Hits(), Hits);
    ASSERT_EQ(Cached.size(), Drawn.size());
    for (size_t i = 0; i < Drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Differing(Cached[i], Drawn[i]), 0);
        EXPECT_EQ(Differing(Again[i], Drawn[i]), 0);
    }
    // The cases are not empty ones: the explicit colour shows, and so does a line beyond the
    // rectangle.
    auto Count = [](const QImage &Img, TRect R, auto Test) {
        int n = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                n += Test(QColor(Img.pixel(X, Y)));
        return n;
    };
    EXPECT_GT(Count(Drawn[0], TRect{0, 0, 260, 90}, [](QColor c) { return c.green() > c.red() + 60; }), 10);
    EXPECT_GT(Count(Drawn[Drawn.size() / 2], TRect{161, 0, 260, 90}, [](QColor c) { return c.red() < 100; }), 10);
}

TEST_F(CaptionPaintCache, WhatIsNotKept)
{
    auto Text = [](bool Region, bool Ripple) {
        return std::make_unique<THTMLString>(nullptr, Region, false, nullptr, TPoint(0, 0), teNone, true, afLeft,
            QStringLiteral("Obrázek <img src='idx:1'> a text"), Ripple, clRed, clBlue, true);
    };
    struct TCase
    {
        const char *Name;
        bool Region, Ripple, Clip, Single, Image;
    };
    const TCase Cases[] = {
        {"a region of its own", true, false, false, false, false},
        {"ripple", false, true, false, false, false},
        {"a clipped canvas", false, false, true, false, false},
        {"painted once", false, false, false, true, false},
        {"images", false, false, false, false, true},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto T = Text(Case.Region, Case.Ripple);
        if (!Case.Image)
            T->SetValue(QStringLiteral("Jen text"));
        T->OptimizeForSingleDraw = Case.Single;
        T->SetRect(TRect{0, 0, 100, 30});
        const int Misses = HxPaintCache::Misses(), Hits = HxPaintCache::Hits();
        for (int i = 0; i < 2; ++i) {
            TBitmap32 B(100, 30);
            B.Clear(clWhite32);
            if (Case.Clip)
                B.Canvas()->IntersectClipRect(TRect{0, 0, 50, 30});
            QString URL;
            T->Paint(B.Canvas(), true, clWhite, clGray, clHxNoColor, clHxNoColor, shmNone, nullptr, TPoint(), URL);
        }
        EXPECT_EQ(HxPaintCache::Misses(), Misses);
        EXPECT_EQ(HxPaintCache::Hits(), Hits);
    }
    // A canvas on someone else's painter is not touched behind its back.
    QImage Img(100, 30, QImage::Format_ARGB32_Premultiplied);
    QPainter P(&Img);
    TCanvas C;
    C.BindPainter(&P);
    auto T = Text(false, false);
    T->SetValue(QStringLiteral("Jen text"));
    T->SetRect(TRect{0, 0, 100, 30});
    QString URL;
    const int Misses = HxPaintCache::Misses();
    T->Paint(&C, true, clWhite, clGray, clHxNoColor, clHxNoColor, shmNone, nullptr, TPoint(), URL);
    EXPECT_EQ(HxPaintCache::Misses(), Misses);
}

TEST_F(CaptionPaintCache, KeptResultsStayWithinTheirBudget)
{
    // Big paints over a picture (not a fill, whose pixels are kept as runs): each keeps its area
    // twice, the pixels under it and the result.
    THTMLString T(nullptr, false, false, nullptr, TPoint(0, 0), teNone, true, afLeft, QString(), false, clRed, clBlue,
        true);
    T.SetRect(TRect{0, 0, 800, 600});
    TBitmap32 B(800, 600);
    auto PaintText = [&](int i) {
        T.SetValue(QStringLiteral("Text %1").arg(i));
        for (int Y = 0; Y < 600; ++Y) {
            std::uint32_t *Line = B.ScanLine(Y);
            for (int X = 0; X < 800; ++X)
                Line[X] = 0xFF000000u | ((std::uint32_t(X) * 2654435761u) ^ (std::uint32_t(Y) * 40503u)) >> 8;
        }
        QString URL;
        T.Paint(B.Canvas(), true, clWhite, clGray, clHxNoColor, clHxNoColor, shmNone, nullptr, TPoint(), URL);
    };
    // Enough of them to go beyond the budget.
    const int Count = int(HxPaintCache::cBudget / (800 * 600 * 4 * 2)) + 2;
    for (int i = 0; i < Count; ++i) {
        PaintText(i);
        EXPECT_LE(HxPaintCache::Bytes(), HxPaintCache::cBudget);
    }
    EXPECT_GT(HxPaintCache::Bytes(), HxPaintCache::cBudget / 4);
    // The least recently used went first: the last one is there, the first one is drawn again.
    const int Hits = HxPaintCache::Hits(), Misses = HxPaintCache::Misses();
    PaintText(Count - 1);
    EXPECT_EQ(HxPaintCache::Hits(), Hits + 1);
    PaintText(0);
    EXPECT_EQ(HxPaintCache::Misses(), Misses + 1);
    HxPaintCache::Clear();
    EXPECT_EQ(HxPaintCache::Bytes(), 0u);
    // Over a plain fill a result keeps the fill as runs and only the pixels the text changed.
    B.Clear(clWhite32);
    T.SetValue(QStringLiteral("Text"));
    QString URL;
    T.Paint(B.Canvas(), true, clWhite, clGray, clHxNoColor, clHxNoColor, shmNone, nullptr, TPoint(), URL);
    EXPECT_EQ(HxPaintCache::Misses(), 1);
    EXPECT_GT(HxPaintCache::Bytes(), 0u);
    EXPECT_LT(HxPaintCache::Bytes(), std::size_t(800 * 600 * 4) / 16);
    HxPaintCache::Clear();
}

TEST_F(CaptionPaintCache, ThePixelsUnderThePaintOfEveryKindGiveTheDrawnResult)
{
    // Fills are kept as runs of equal pixels, pictures row by row: every kind of backdrop, painted
    // twice (drawn, then from the cache), gives what drawing gives, and one changed pixel under
    // the text is a miss.
    using TBackdrop = std::function<std::uint32_t(int X, int Y)>;
    const struct
    {
        const char *Name;
        TBackdrop Pixel;
    } Backdrops[] = {
        {"white", [](int, int) { return 0xFFFFFFFFu; }},
        {"bands", [](int, int Y) { return Y < 9 ? 0xFFF0F0F0u : Y < 17 ? 0xFFFAF8F6u : 0xFF3070C0u; }},
        {"columns", [](int X, int) { return X % 40 < 17 ? 0xFFFFFFFFu : 0xFFE0E8F0u; }},
        {"one odd pixel", [](int X, int Y) { return X == 37 && Y == 11 ? 0xFF000000u : 0xFFFFFFFFu; }},
        {"last pixel of a row", [](int X, int Y) { return X == 149 && Y == 5 ? 0xFF00FF00u : 0xFFFFFFFFu; }},
        {"gradient", [](int X, int) { return 0xFF000000u | std::uint32_t(X) * 0x010101u; }},
        {"checks", [](int X, int Y) { return (X + Y) % 2 ? 0xFFFFFFFFu : 0xFFC0C0C0u; }},
    };
    THTMLString T(nullptr, false, false, nullptr, TPoint(0, 0), teNone, true, afLeft,
        QStringLiteral("<b>Tučný</b> a <font color=\"#C00000\">červený</font> text, zalomený do řádků"), false,
        clRed, clBlue, true);
    T.SetRect(TRect{4, 2, 146, 38});
    auto PaintOver = [&](const TBackdrop &Pixel, bool Cached, int OddX) {
        HxPaintCache::SetEnabled(Cached);
        TBitmap32 B(150, 40);
        for (int Y = 0; Y < 40; ++Y) {
            std::uint32_t *Line = B.ScanLine(Y);
            for (int X = 0; X < 150; ++X)
                Line[X] = X == OddX && Y == 20 ? 0xFF102030u : Pixel(X, Y);
        }
        QString URL;
        T.Paint(B.Canvas(), true, clWhite, clGray, clHxNoColor, clHxNoColor, shmNone, nullptr, TPoint(), URL);
        return B.Image();
    };
    for (const auto &Backdrop : Backdrops) {
        SCOPED_TRACE(Backdrop.Name);
        HxPaintCache::Clear();
        const QImage Drawn = PaintOver(Backdrop.Pixel, false, -1);
        const QImage First = PaintOver(Backdrop.Pixel, true, -1);
        const QImage Second = PaintOver(Backdrop.Pixel, true, -1);
        EXPECT_EQ(HxPaintCache::Misses(), 1);
        EXPECT_EQ(HxPaintCache::Hits(), 1);
        EXPECT_EQ(Differing(First, Drawn), 0);
        EXPECT_EQ(Differing(Second, Drawn), 0);
        // One pixel of the backdrop changed: drawn anew, as drawing gives it.
        const QImage OddDrawn = PaintOver(Backdrop.Pixel, false, 60);
        const QImage Odd = PaintOver(Backdrop.Pixel, true, 60);
        EXPECT_EQ(HxPaintCache::Misses(), 2);
        EXPECT_EQ(Differing(Odd, OddDrawn), 0);
    }
}

TEST_F(CaptionPaintCache, APaintMovedByTheOriginOverTheSamePixelsIsServed)
{
    // A grid scrolled by the wheel paints the same text rows higher: the kept result serves it
    // wherever the origin puts it, unless the image's edge cuts off another part of it.
    THTMLString T(nullptr, false, false, nullptr, TPoint(0, 0), teNone, false, afLeft,
        QStringLiteral("Svobodová <b>1234</b>"), false, clRed, clBlue, true);
    T.SetInitFontName(QStringLiteral("DejaVu Sans"));
    T.SetInitFontHeight(-12);
    T.SetRect(TRect{4, 2, 146, 20});
    const struct
    {
        const char *Name;
        TPoint Org;
        bool Served;
    } Steps[] = {
        {"first paint", TPoint(0, 0), false},
        {"a row lower", TPoint(0, -20), true},
        {"lower and to the left", TPoint(2, -30), true},
        {"cut by the top edge", TPoint(0, 10), false},
        {"cut the same way again", TPoint(0, 10), true},
        {"back where it was", TPoint(0, 0), true},
    };
    auto PaintAt = [&](TPoint Org, bool Cached) {
        HxPaintCache::SetEnabled(Cached);
        TBitmap32 B(150, 60);
        B.Clear(clWhite32);
        B.Canvas()->SetWindowOrg(Org);
        QString URL;
        T.Paint(B.Canvas(), true, clWhite, clGray, clHxNoColor, clHxNoColor, shmNone, nullptr, TPoint(), URL);
        HxPaintCache::SetEnabled(true);
        return B.Image();
    };
    for (const auto &Step : Steps) {
        SCOPED_TRACE(Step.Name);
        const int Hits = HxPaintCache::Hits();
        const QImage Kept = PaintAt(Step.Org, true);
        EXPECT_EQ(HxPaintCache::Hits(), Hits + (Step.Served ? 1 : 0));
        EXPECT_EQ(Differing(Kept, PaintAt(Step.Org, false)), 0);
    }
}

TEST_F(CaptionPaintCache, OneObjectChangedStepByStepGivesTheDrawnPixels)
{
    // The drawing of an object's blocks enters the keys from what the object keeps of it between
    // layouts: every change of the object, one after another (and a rectangle that comes back,
    // whose earlier layout is taken back), paints what drawing paints.
    THTMLString T(nullptr, false, false, nullptr, TPoint(0, 0), teNone, true, afLeft,
        QStringLiteral("<b>Tučný</b> text a <i>kurzíva</i>"), false, clRed, clBlue, true);
    T.SetInitFontName(QStringLiteral("DejaVu Sans"));
    T.SetInitFontHeight(-12);
    T.SetRect(TRect{2, 2, 150, 40});
    const std::pair<const char *, std::function<void()>> Steps[] = {
        {"start", [] {}},
        {"text", [&] { T.SetValue(QStringLiteral("<u>Jiný</u> text, delší, aby se zalomil do řádků")); }},
        {"narrower", [&] { T.SetRect(TRect{2, 2, 90, 40}); }},
        {"rectangle back", [&] { T.SetRect(TRect{2, 2, 150, 40}); }},
        {"offset", [&] { T.SetOffset(TPoint(3, -2)); }},
        {"right", [&] { T.SetHAlign(afRight); }},
        {"no wrap", [&] { T.SetWordWrap(false); }},
        {"ellipsis", [&] { T.SetTextEllipsis(teEnd); }},
        {"font height", [&] { T.SetInitFontHeight(-15); }},
        {"font colour", [&] { T.SetInitFontColor(TColor(0x008000)); }},
        {"font style", [&] { T.SetInitFontStyle(TFontStyles{fsBold}); }},
        {"font name", [&] { T.SetInitFontName(QStringLiteral("DejaVu Serif")); }},
        {"struck", [&] { T.SetValue(QStringLiteral("<s>přeškrtnuto</s> a &amp;klávesa")); }},
    };
    auto PaintOnce = [&](bool Cached) {
        HxPaintCache::SetEnabled(Cached);
        TBitmap32 B(160, 50);
        B.Clear(clWhite32);
        QString URL;
        T.Paint(B.Canvas(), true, clWhite, clGray, clHxNoColor, clHxNoColor, shmNone, nullptr, TPoint(), URL);
        HxPaintCache::SetEnabled(true);
        return B.Image();
    };
    for (const auto &[Step, Change] : Steps) {
        SCOPED_TRACE(Step);
        Change();
        const QImage First = PaintOnce(true);
        const int Hits = HxPaintCache::Hits();
        const QImage Second = PaintOnce(true);
        EXPECT_EQ(HxPaintCache::Hits(), Hits + 1);
        const QImage Drawn = PaintOnce(false);
        EXPECT_EQ(Differing(First, Drawn), 0);
        EXPECT_EQ(Differing(Second, Drawn), 0);
    }
}

TEST_F(CaptionPaintCache, TheMeasuringResolutionIsPartOfTheKey)
{
    // A style's relative size goes through the point size at the measuring canvas's resolution:
    // the same drawing over the same pixels comes out in another size when that changes.
    THTMLString Text(nullptr, false, false, nullptr, TPoint(0, 0), teNone, false, afLeft,
        QStringLiteral("Malé <font size=5>Velké písmo</font> <font size=1>drobné</font>"), false, clRed, clBlue,
        true);
    TFont *Measuring = HxMeasureCanvas()->Font();
    const int OwnPPI = Measuring->PixelsPerInch();
    auto Run = [&](bool Cached) {
        HxPaintCache::SetEnabled(Cached);
        std::vector<QImage> Out;
        for (int PPI : {96, 120, 96, 120}) {
            Measuring->SetPixelsPerInch(PPI);
            TBitmap B;
            B.SetPixelFormat(pf32bit);
            B.SetSize(320, 60);
            TCanvas *C = B.Canvas();
            C->Brush()->SetColor(TColor(0xE0F0FF));
            C->FillRect(TRect{0, 0, 320, 60});
            Text.SetRect(TRect{5, 5, 315, 55});
            QString URL;
            Text.Paint(C, true, clWhite, TColor(0xA0A0A0), clHxNoColor, clHxNoColor, shmNone, nullptr,
                TPoint(-1, -1), URL);
            C->Flush();
            Out.push_back(B.Image());
        }
        Measuring->SetPixelsPerInch(OwnPPI);
        return Out;
    };
    const std::vector<QImage> Drawn = Run(false);
    const std::vector<QImage> Cached = Run(true);
    EXPECT_GT(HxPaintCache::Hits(), 0);
    ASSERT_EQ(Cached.size(), Drawn.size());
    for (size_t i = 0; i < Drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Differing(Cached[i], Drawn[i]), 0);
    }
    // The case is not an empty one: the two resolutions draw apart.
    EXPECT_GT(Differing(Drawn[0], Drawn[1]), 0);
}
