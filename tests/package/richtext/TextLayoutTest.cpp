// Line layout of the rich-text object: lazy stages, line stacking and margins, list markers,
// wrapping, alignment and justification, ellipsis, and the visible-block filter.
#include <gtest/gtest.h>

#include "package/richtext/HxHTMLTextLayout.h"
#include "package/richtext/HxHTMLTextMeasure.h"

#include <QFontMetrics>

#include <array>
#include <memory>
#include <set>
#include <vector>

namespace {

std::unique_ptr<THTMLTextString> Make(const QString &Markup, int W, int H = 400, bool Wrap = true,
                                      TAlignFlags Align = afLeft, TTextEllipsis Ell = teNone)
{
    auto t = std::make_unique<THTMLString>(nullptr, false, false, nullptr, TPoint{0, 0}, Ell, Wrap, Align,
                                           Markup, false, clRed, clBlue, true);
    t->SetRect(TRect{10, 20, 10 + W, 20 + H});
    return t;
}

// Lines as lists of blocks: a block starting below the previous one begins a line.
std::vector<std::vector<const THTDrawer *>> Lines(THTMLTextString &t)
{
    t.NeededRect();
    std::vector<std::vector<const THTDrawer *>> lines;
    int lastBottom = INT_MIN;
    for (const auto &b : t.Blocks()) {
        if (b->FRect.Top >= lastBottom)
            lines.emplace_back();
        lastBottom = b->FRect.Bottom;
        lines.back().push_back(b.get());
    }
    return lines;
}

QString Painted(THTMLTextString &t, const THTDrawer *b)
{
    return t.PlainText().mid(b->FIdxFrom, std::max(0, b->FIdxPaintTo - b->FIdxFrom + 1));
}

QString LineText(THTMLTextString &t, const std::vector<const THTDrawer *> &line)
{
    QString s;
    for (const THTDrawer *b : line)
        s += Painted(t, b);
    return s;
}

int Width(const QString &s, TFontStyles Style = {})
{
    TFont f;
    f.SetName(QStringLiteral("DejaVu Sans"));
    f.SetHeight(-13);
    f.SetStyle(Style);
    return QFontMetrics(f.ToQFont()).horizontalAdvance(s);
}

} // namespace

TEST(TextLayout, EmptyTextNeedsOnePixelWidthAndNoHeight)
{
    auto t = Make(QString(), 100);
    const TRect r = t->NeededRect();
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Top, 20);
    EXPECT_EQ(r.Width(), 1);
    EXPECT_EQ(r.Height(), 0);
    EXPECT_TRUE(t->Blocks().empty());
}

TEST(TextLayout, WorkIsLazyAndStaged)
{
    auto t = Make(QStringLiteral("abc def"), 200);
    EXPECT_EQ(t->CompileCount(), 0) << "setting the rectangle of an unprepared object lays nothing out";
    t->NeededRect();
    EXPECT_EQ(t->CompileCount(), 1);
    t->NeededRect();
    EXPECT_EQ(t->CompileCount(), 1) << "results are cached";

    t->SetValue(QStringLiteral("<b>x</b>&amp;y"));
    t->SetInitFontHeight(-20);
    EXPECT_EQ(t->CompileCount(), 1) << "text and font changes wait for a read";
    EXPECT_EQ(t->AccelatorList(), QString());
    EXPECT_EQ(t->CompileCount(), 2);
    t->SetValue(QStringLiteral("&&Open &&Save"));
    EXPECT_EQ(t->AccelatorList().toLower(), QStringLiteral("os"));

    const int before = t->CompileCount();
    t->SetRect(TRect{0, 0, 50, 50});
    EXPECT_EQ(t->CompileCount(), before + 1) << "geometry re-runs the layout of a prepared object";
    t->SetWordWrap(false);
    t->SetHAlign(afCenter);
    t->SetTextEllipsis(teEnd);
    EXPECT_EQ(t->CompileCount(), before + 4);
}

TEST(TextLayout, ARectangleThatComesBackTakesItsLayoutBack)
{
    // A control measures its caption in its client area and paints it in the caption's region,
    // paint after paint: the two layouts are kept, and each is the one a fresh object makes.
    const QString text = QStringLiteral("alfa beta <b>gama</b> delta epsilon");
    auto Snapshot = [](THTMLTextString &t) {
        std::vector<std::array<int, 7>> v;
        for (const auto &b : t.Blocks())
            v.push_back({b->FRect.Left, b->FRect.Top, b->FRect.Right, b->FRect.Bottom, b->FIdxFrom, b->FIdxPaintTo,
                         b->FBaseLineY});
        return std::make_pair(v, t.NeededRect());
    };
    auto Fresh = [&](int W, bool Wrap = true) {
        auto f = Make(text, W, 400, Wrap);
        f->NeededRect();
        return Snapshot(*f);
    };
    auto t = Make(text, 300);
    t->NeededRect();
    const int runs = t->CompileCount();
    t->SetRect(TRect{10, 20, 10 + 80, 420});
    EXPECT_EQ(Snapshot(*t), Fresh(80));
    for (int i = 0; i < 3; ++i) {
        t->SetRect(TRect{10, 20, 10 + 300, 420});
        EXPECT_EQ(Snapshot(*t), Fresh(300));
        t->SetRect(TRect{10, 20, 10 + 80, 420});
        EXPECT_EQ(Snapshot(*t), Fresh(80));
    }
    EXPECT_EQ(t->CompileCount(), runs + 1) << "one layout for each rectangle";
    EXPECT_LT(t->FilteredBlocks().size(), 20u);

    // A third rectangle lays out; the second one is still kept, the first one no longer.
    t->SetRect(TRect{10, 20, 10 + 150, 420});
    t->SetRect(TRect{10, 20, 10 + 80, 420});
    EXPECT_EQ(t->CompileCount(), runs + 2);
    t->SetRect(TRect{10, 20, 10 + 300, 420});
    EXPECT_EQ(t->CompileCount(), runs + 3);

    // Options, text and fonts change every layout: nothing kept survives them.
    t->SetWordWrap(false);
    t->SetRect(TRect{10, 20, 10 + 300, 420});
    EXPECT_EQ(Snapshot(*t), Fresh(300, false));
    t->SetRect(TRect{10, 20, 10 + 80, 420});
    EXPECT_EQ(Snapshot(*t), Fresh(80, false));
    t->SetWordWrap(true);
    t->SetValue(QStringLiteral("jiný text"));
    t->SetRect(TRect{10, 20, 10 + 300, 420});
    t->NeededRect();
    t->SetRect(TRect{10, 20, 10 + 80, 420});
    ASSERT_FALSE(t->Blocks().empty());
    EXPECT_EQ(t->PlainText(), QStringLiteral("jiný text"));
    for (const auto &b : t->Blocks())
        EXPECT_LT(b->FIdxTo, int(t->PlainText().size()));
    t->SetInitFontHeight(-20);
    t->SetRect(TRect{10, 20, 10 + 300, 420});
    EXPECT_GT(t->NeededRect().Height(), 20) << "laid out in the new font";
}

TEST(TextLayout, OffsetReselectsOrRelaysOut)
{
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("line %1<br>").arg(i);
    auto t = Make(text, 200, 40);
    t->NeededRect();
    const auto blocks = t->Blocks().size();
    const auto visible = t->FilteredBlocks().size();
    ASSERT_GT(blocks, visible);
    const int runs = t->CompileCount();

    t->SetOffset(TPoint{0, -100});
    EXPECT_EQ(t->CompileCount(), runs) << "scrolling only filters";
    EXPECT_EQ(t->Blocks().size(), blocks);
    for (const THTDrawer *b : t->FilteredBlocks()) {
        EXPECT_LT(b->FRect.Top - 100, t->PaintRect().Bottom);
        EXPECT_GE(b->FRect.Bottom - 100, t->PaintRect().Top);
    }
    // Every block that meets the rectangle is there, in z-order.
    size_t expected = 0;
    for (const auto &b : t->Blocks())
        expected += b->FRect.Top - 100 < t->PaintRect().Bottom && b->FRect.Bottom - 100 >= t->PaintRect().Top &&
                    b->FRect.Left < t->PaintRect().Right && b->FRect.Right >= t->PaintRect().Left;
    EXPECT_EQ(t->FilteredBlocks().size(), expected);
    EXPECT_TRUE(std::is_sorted(t->FilteredBlocks().begin(), t->FilteredBlocks().end(),
                               [](auto *a, auto *b) { return a->FZOrder < b->FZOrder; }));

    t->SetOffset(TPoint{0, -100000});
    EXPECT_TRUE(t->FilteredBlocks().empty()) << "scrolled wholly out";

    t->OptimizeForSingleDraw = true;
    t->SetOffset(TPoint{0, 0});
    EXPECT_EQ(t->CompileCount(), runs + 1) << "single-draw objects lay out again";
    EXPECT_LT(t->Blocks().size(), blocks) << "and stop below the visible area";
}

TEST(TextLayout, HardLinesAndParagraphs)
{
    // A line break: two lines, the separator in no block.
    auto t = Make(QStringLiteral("ab<br>cd"), 300);
    auto lines = Lines(*t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(LineText(*t, lines[0]), QStringLiteral("ab"));
    EXPECT_EQ(LineText(*t, lines[1]), QStringLiteral("cd"));
    const int lineH = lines[0][0]->FRect.Height();
    EXPECT_EQ(lines[1][0]->FRect.Top - lines[0][0]->FRect.Top, lineH);

    // Paragraphs: the gap between them is the larger of the two margins (plus the paragraph
    // gap of a paragraph separator, if the decoder puts one); no gap above the first.
    auto p = Make(QStringLiteral("<p>a</p><p>b</p>"), 300);
    lines = Lines(*p);
    ASSERT_EQ(lines.size(), 2u);
    const THTDrawer *a = lines[0][0], *b = lines[1][0];
    EXPECT_EQ(a->FRect.Top, 20);
    const double gap = std::max(a->FStyle->FMarginBottom, b->FStyle->FMarginTop);
    EXPECT_GT(gap, 0);
    const bool para = p->PlainText().contains(QChar(0x2029));
    const int paraGap = para ? int(std::nearbyint(a->FRect.Height() * 18.0 / 23.0)) : 0;
    EXPECT_EQ(b->FRect.Top - a->FRect.Bottom, int(std::nearbyint(gap)) + paraGap);
    // The last paragraph's bottom margin counts in the needed height.
    EXPECT_GE(p->NeededRect().Bottom, b->FRect.Bottom + int(b->FStyle->FMarginBottom) - 1);

    // A larger first line sets the first-line metrics.
    auto h = Make(QStringLiteral("<h1>Big</h1>small"), 300);
    auto small = Make(QStringLiteral("small"), 300);
    EXPECT_GT(h->FirstLineHeight(), small->FirstLineHeight());
    EXPECT_EQ(h->FirstLineHeight(), Lines(*h)[0][0]->FRect.Height());
}

TEST(TextLayout, ListMarkerEndsAtIndentation)
{
    // A numbered marker takes its block's top margin on its first character only, so its
    // characters can carry different styles; the marker still ends at the indentation as one.
    const struct
    {
        const char *Markup;
        const char *Marker;
    } cases[] = {
        {"<ul><li>item text that wraps onto more lines than one</li></ul>", "\u2022"},
        {"<ol><li>item text that wraps onto more lines than one</li></ol>", "1."},
        {"<b>Rules:</b><br><ul><li>x</li></ul><ol><li>item text that wraps onto more lines than one</li></ol>",
         "1."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Markup);
        auto t = Make(QString::fromUtf8(c.Markup), 150);
        auto lines = Lines(*t);
        // The item under test is the last paragraph: its first line is the last with a marker.
        size_t first = lines.size();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i][0]->FStyle->FListOdsazeniSize > 0)
                first = i;
        ASSERT_LT(first + 1, lines.size());
        const auto &line = lines[first];
        QString marker;
        size_t k = 0;
        for (; k < line.size() && line[k]->FStyle->FListOdsazeniSize > 0; ++k) {
            if (k > 0) {
                EXPECT_EQ(line[k]->FRect.Left, line[k - 1]->FRect.Right) << "marker piece " << k;
            }
            marker += Painted(*t, line[k]);
        }
        EXPECT_EQ(marker, QString::fromUtf8(c.Marker));
        ASSERT_GT(k, 0u);
        ASSERT_LT(k, line.size());
        EXPECT_EQ(line[k - 1]->FRect.Right - t->PaintRect().Left, 32);
        const int textStart = 32 + Width(QStringLiteral("  "));
        EXPECT_EQ(line[k]->FRect.Left - t->PaintRect().Left, textStart);
        for (size_t i = first + 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i][0]->FRect.Left - t->PaintRect().Left, textStart) << "wrapped line " << i;
    }
}

TEST(TextLayout, Wrapping)
{
    // A word longer than the width overflows to its end.
    auto t = Make(QStringLiteral("Supercalifragilistic ab"), 40);
    auto lines = Lines(*t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(LineText(*t, lines[0]).trimmed(), QStringLiteral("Supercalifragilistic"));
    EXPECT_GT(lines[0][0]->FRect.Right, t->PaintRect().Right);
    EXPECT_EQ(LineText(*t, lines[1]), QStringLiteral("ab"));

    // A bold word that does not fit starts the next line; every character is painted once.
    const int w = Width(QStringLiteral("aaa ")) + Width(QStringLiteral("bbb"), TFontStyles{fsBold}) - 2;
    t = Make(QStringLiteral("aaa <b>bbb</b>"), w);
    lines = Lines(*t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(LineText(*t, lines[0]), QStringLiteral("aaa "));
    EXPECT_EQ(LineText(*t, lines[1]), QStringLiteral("bbb"));

    // Whatever the width, each character lies in exactly one block.
    const QString text = QStringLiteral("one <b>two three</b> four <i>five</i> six seven eight");
    for (int width : {1, 20, 45, 80, 130, 1000}) {
        t = Make(text, width);
        t->NeededRect();
        std::multiset<int> seen;
        for (const auto &b : t->Blocks())
            for (int i = b->FIdxFrom; i <= b->FIdxTo; ++i)
                seen.insert(i);
        const int n = int(t->PlainText().size());
        EXPECT_EQ(int(seen.size()), n) << "width " << width;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(seen.count(i), 1u) << "width " << width << " index " << i;
    }
}

TEST(TextLayout, HorizontalAlignment)
{
    const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta");
    const int W = 150;
    struct TCase
    {
        TAlignFlags Align;
        const char *Name;
    } cases[] = {{afLeft, "left"}, {afRight, "right"}, {afCenter, "center"}, {afBlock, "block"}};
    for (const TCase &c : cases) {
        auto t = Make(text, W, 400, true, c.Align);
        auto lines = Lines(*t);
        ASSERT_GE(lines.size(), 3u) << c.Name;
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto &l = lines[i];
            const int left = l.front()->FRect.Left - 10;
            const int right = 10 + W - l.back()->FRect.Right; // room after the last block
            const bool last = i + 1 == lines.size();
            switch (c.Align) {
            case afLeft:
                EXPECT_EQ(left, 0) << c.Name << i;
                break;
            case afRight:
                EXPECT_EQ(right, 0) << c.Name << i << " (a trailing space counts in the line)";
                break;
            case afCenter:
                EXPECT_LE(std::abs(left - right), 1) << c.Name << i;
                break;
            case afBlock:
                EXPECT_EQ(left, 0) << c.Name << i;
                if (last)
                    EXPECT_GT(right, 10) << "the last line is not justified";
                else
                    EXPECT_LT(right, 10) << "line " << i << " is justified";
                break;
            }
        }
    }
}

TEST(TextLayout, EndEllipsis)
{
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog");
    const int W = 120;
    // Without ellipsis: one overflowing line as wide as the text plus one.
    auto t = Make(text, W, 100, false);
    auto lines = Lines(*t);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(t->NeededRect().Width(), Width(text) + 1);

    // With it: the line ends with what fits together with the ellipsis.
    t = Make(text, W, 100, false, afLeft, teEnd);
    lines = Lines(*t);
    ASSERT_EQ(lines.size(), 1u);
    const QString shown = LineText(*t, lines[0]);
    EXPECT_TRUE(text.startsWith(shown));
    EXPECT_LE(Width(shown) + Width(cEllipsisStr), W);
    EXPECT_GT(Width(text.left(shown.size() + 1)) + Width(cEllipsisStr), W);
    int withEllipsis = 0;
    for (const auto &b : t->Blocks())
        withEllipsis += b->FAddEllipsis;
    EXPECT_EQ(withEllipsis, 1);
    EXPECT_LE(t->NeededRect().Width(), W + 1);

    // Several styles on the line.
    t = Make(QStringLiteral("aaaa <b>bbbb</b> cccc <i>dddd</i> eeee ffff"), 90, 100, false, afLeft, teEnd);
    lines = Lines(*t);
    int last = -1;
    for (const THTDrawer *b : lines[0])
        if (b->FAddEllipsis)
            last = b->FRect.Right;
    EXPECT_GT(last, 10);
    EXPECT_LE(last, 100);
}

TEST(TextLayout, FilterMatchesAFullScan)
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("word%1 <b>bold%1</b> ").arg(i);
    auto t = Make(text, 160, 60);
    t->NeededRect();
    const TRect PR = t->PaintRect();
    const TPoint offsets[] = {{0, 0}, {0, -45}, {-60, 0}, {-60, -120}, {80, 10}, {0, -100000}, {-100000, 0}, {0, 35}};
    for (TPoint o : offsets) {
        t->SetOffset(o);
        std::vector<const THTDrawer *> expected;
        for (const auto &b : t->Blocks()) {
            const TRect &r = b->FRect;
            if (r.Left + o.X < PR.Right && r.Right + o.X >= PR.Left && r.Top + o.Y < PR.Bottom &&
                r.Bottom + o.Y >= PR.Top)
                expected.push_back(b.get());
        }
        const std::vector<const THTDrawer *> got(t->FilteredBlocks().begin(), t->FilteredBlocks().end());
        EXPECT_EQ(got, expected) << o.X << "," << o.Y;
    }
}

TEST(TextLayout, EllipsisWithWrapCutsOnlyUnbreakableWords)
{
    auto t = Make(QStringLiteral("short words Incomprehensibilities end"), 70, 400, true, afLeft, teEnd);
    auto lines = Lines(*t);
    ASSERT_GE(lines.size(), 3u);
    int cut = 0;
    for (const auto &l : lines) {
        const QString s = LineText(*t, l);
        bool ell = false;
        for (const THTDrawer *b : l)
            ell = ell || b->FAddEllipsis;
        if (ell) {
            ++cut;
            EXPECT_TRUE(s.size() > 1 && QStringLiteral("Incomprehensibilities").startsWith(s)) << qPrintable(s);
            EXPECT_LE(l.back()->FRect.Right + Width(cEllipsisStr), t->PaintRect().Right + 1);
        } else
            EXPECT_LE(Width(s.trimmed()), 70) << qPrintable(s);
    }
    EXPECT_EQ(cut, 1);
}

TEST(TextLayout, ListMarkerThatDoesNotFitGetsEllipsisAtTheRightEdge)
{
    auto t = Make(QStringLiteral("<ul><li>item</li></ul>"), 20, 100, false, afLeft, teEnd);
    t->NeededRect();
    const THTDrawer *withEll = nullptr;
    for (const auto &b : t->Blocks())
        if (b->FAddEllipsis)
            withEll = b.get();
    ASSERT_TRUE(withEll);
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(60, 40);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(TRect{0, 0, 60, 40});
    t->SetRect(TRect{0, 0, 20, 30});
    QString url;
    t->Paint(bmp.Canvas(), true, clWhite, clGray, clHxNoColor, clHxNoColor, shmNone, nullptr, TPoint{-1, -1}, url);
    const QImage &img = bmp.Image();
    int inkRight = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (QColor(img.pixel(x, y)).lightness() < 200)
                inkRight = std::max(inkRight, x + 1);
    EXPECT_GT(inkRight, 0);
    EXPECT_LE(inkRight, 20) << "nothing beyond the rectangle";
}

TEST(TextLayout, InitStyleAndClearStyleList)
{
    auto t = Make(QStringLiteral("<b>a</b>b"), 200);
    t->SetInitFontHeight(-17);
    t->SetInitFontColor(TColor(0x00FF00));

    // Unprepared: each call replaces the last style object with one of the initial font.
    TStyleObj *s1 = t->InitStyle();
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->FXFontHeight, -17);
    EXPECT_EQ(s1->FXFontColor, TColor(0x00FF00));
    EXPECT_EQ(s1->FImgMode, imNone);
    EXPECT_FALSE(s1->FAccel);
    EXPECT_EQ(t->StyleCount(), 1);
    t->InitStyle();
    EXPECT_EQ(t->StyleCount(), 1) << "the previous one was replaced, not kept";

    // Prepared: the first style object of the decode, nothing made.
    t->NeededRect();
    const int n = t->StyleCount();
    ASSERT_GE(n, 2);
    TStyleObj *first = t->InitStyle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(t->InitStyle(), first);
    EXPECT_EQ(t->StyleCount(), n);

    t->ClearStyleList();
    EXPECT_EQ(t->StyleCount(), 0);
    EXPECT_TRUE(t->StyleArray().empty());
    EXPECT_TRUE(t->StyleLenIdxArr().empty());
    EXPECT_EQ(t->InitStyle(), nullptr) << "prepared with no style objects";
}

TEST(TextLayout, PerformanceInfoCountsBottomMarginReplacements)
{
    HxZeroBottomMarginReplaceCount() = 0;
    auto t = Make(QStringLiteral("<p>abc</p>"), 200);
    t->NeededRect();
    const int replaced = HxZeroBottomMarginReplaceCount();
    EXPECT_GT(replaced, 0) << "all but the last character of a paragraph lose the bottom margin";

    const QString manual = HxPerformanceInfoText(false);
    EXPECT_TRUE(manual.startsWith(QStringLiteral("PerformanceInfo:\r\nPaint: 0/0 = 0\r\nDecode: 0/0 = 0\r\n")))
        << manual.toStdString();
    EXPECT_TRUE(manual.endsWith(QStringLiteral("AddChar: 0/0 (%1)  = 0\r\n.").arg(replaced))) << manual.toStdString();
    const QString automatic = HxPerformanceInfoText(true);
    EXPECT_FALSE(automatic.contains(QStringLiteral("Paint: ")));
    EXPECT_TRUE(automatic.contains(QStringLiteral("TStyleStack.UpdateStyle: 0/0 = 0\r\n")));
}

// The ink ascent of a canvas font is measured once and kept: a window paints in several fonts
// by turns (a caption in a large one, its buttons in the normal one) and more than are kept;
// whatever the order, each answer is the font's own measurement.
TEST(TextLayout, InkAscentIsEachFontsOwnWhateverTheOrder)
{
    std::vector<std::unique_ptr<TFont>> Fonts;
    std::vector<int> Measured;
    for (int Size = 6; Size < 30; ++Size) {
        auto F = std::make_unique<TFont>();
        F->SetName(QStringLiteral("DejaVu Sans"));
        F->SetSize(Size);
        if (Size % 3 == 0)
            F->SetStyle(TFontStyles{fsBold});
        Measured.push_back(HxInkAscent(F.get()));
        Fonts.push_back(std::move(F));
    }
    // Sizes grow: so does what they reach above the baseline.
    EXPECT_LT(Measured.front(), Measured.back());
    for (int Round = 0; Round < 3; ++Round)
        for (size_t i = 0; i < Fonts.size(); ++i) {
            // Forwards, then two fonts alternating, then backwards.
            const size_t k = Round == 0 ? i : Round == 1 ? (i % 2 ? 0 : Fonts.size() - 1) : Fonts.size() - 1 - i;
            EXPECT_EQ(HxCanvasInkAscent(Fonts[k].get()), Measured[k]) << Round << " " << k;
        }

    // The same pixel height at two resolutions is one Qt font and draws the same letters: its
    // measurement is the same (a font of 144 pixels per inch is measured at its own resolution,
    // not shrunk to 96), while each resolution keeps its own answer.
    TFont At96, At144;
    for (TFont *F : {&At96, &At144})
        F->SetName(QStringLiteral("DejaVu Sans"));
    At144.SetPixelsPerInch(144);
    At96.SetHeight(-24);
    At144.SetHeight(-24);
    ASSERT_TRUE(At96.ToQFont() == At144.ToQFont());
    const int Own96 = HxInkAscent(&At96), Own144 = HxInkAscent(&At144);
    EXPECT_EQ(Own96, Own144);
    // A font of 16 pixels at 96 reaches less high than the 24 pixels above.
    TFont Small;
    Small.SetName(QStringLiteral("DejaVu Sans"));
    Small.SetHeight(-16);
    EXPECT_LT(HxInkAscent(&Small), Own144);
    for (int Round = 0; Round < 2; ++Round) {
        EXPECT_EQ(HxCanvasInkAscent(&At96), Own96) << Round;
        EXPECT_EQ(HxCanvasInkAscent(&At144), Own144) << Round;
    }
}
