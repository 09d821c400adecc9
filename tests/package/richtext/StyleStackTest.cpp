// Style stack and style objects: block margins, list markers and indentation, sub- and
// superscripts, recomputation after an inner end tag, shared style objects; metrics of the
// pinned core font.
#include <gtest/gtest.h>

#include "package/richtext/HxHTMLText.h"
#include "package/richtext/HxHTMLTextMeasure.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

#include <cmath>

namespace {

const QString cFont = QStringLiteral("DejaVu Sans");
constexpr int cHeight = -13;

std::unique_ptr<THTMLString> DecodeToStack(const QString &Markup)
{
    auto s = std::make_unique<THTMLString>(nullptr, Markup);
    s->Prepare();
    return s;
}

QFont PeerFont(int PixelSize, bool Bold = false)
{
    QFont f(cFont);
    f.setPixelSize(PixelSize);
    f.setBold(Bold);
    f.setKerning(false);
    return f;
}

int EmOf(int PixelSize, bool Bold = false) { return QFontMetrics(PeerFont(PixelSize, Bold)).horizontalAdvance(u'M'); }

} // namespace

TEST(StyleObjects, MetricsComeFromThePinnedFont)
{
    ASSERT_EQ(QFontInfo(PeerFont(13)).family(), cFont) << "the pinned test font is not installed";
    // The initial font is the core font of the object's DPI entry.
    THTMLString fresh(nullptr);
    EXPECT_EQ(fresh.InitFontName(), cFont);
    EXPECT_EQ(fresh.InitFontHeight(), cHeight);
    EXPECT_EQ(fresh.InitFontStyle(), TFontStyles{});
    EXPECT_EQ(fresh.InitFontColor(), clBlack);
    const auto s = DecodeToStack(QStringLiteral("x<h1>y</h1>"));
    const TStyleObj *x = s->StyleArray().at(0);
    const TStyleObj *y = s->StyleArray().at(2);
    const QFontMetrics fm(PeerFont(13));
    EXPECT_EQ(x->FXFontName, cFont);
    EXPECT_EQ(x->TextMetric().tmAscent, fm.ascent());
    EXPECT_EQ(x->TextMetric().tmDescent, fm.descent());
    EXPECT_EQ(x->TextMetric().tmHeight, fm.ascent() + fm.descent());
    EXPECT_EQ(x->FEllipsisWidth, fm.horizontalAdvance(QChar(0x2026)));
    EXPECT_GT(y->TextMetric().tmHeight, x->TextMetric().tmHeight);
    EXPECT_EQ(y->TextMetric().tmWeight, 700);
    // The heading's margins are in EM of its own (bold, doubled) font.
    EXPECT_DOUBLE_EQ(y->FMarginTop, 0.692474 * EmOf(26, true));
    EXPECT_EQ(x->FMultiply, 1);
    EXPECT_EQ(x->FXSpecFntOff, 0);
    EXPECT_EQ(x->FYSpecFntOff, 0);
}

TEST(StyleObjects, FontMeasuresAndRunWidthsBelongToTheirFont)
{
    // Measures are kept per font: asking for fonts in turn gives each its own, every time.
    for (int round = 0; round < 2; ++round) {
        for (const auto &[height, bold] : {std::pair{-13, false}, std::pair{-20, false}, std::pair{-13, true}}) {
            SCOPED_TRACE(height);
            const THxFontMeasure m = HxMeasureFont(cFont, bold ? TFontStyles{fsBold} : TFontStyles{}, clBlack, height);
            const QFontMetrics fm(PeerFont(-height, bold));
            EXPECT_EQ(m.EmWidth, fm.horizontalAdvance(u'M'));
            EXPECT_EQ(m.EllipsisWidth, fm.horizontalAdvance(QChar(0x2026)));
            EXPECT_EQ(m.TM.tmHeight, fm.ascent() + fm.descent());
        }
    }
    // The same run laid out in two fonts, in turn, keeps the width of each.
    for (int round = 0; round < 2; ++round) {
        const auto plain = DecodeToStack(QStringLiteral("Kopírovat"));
        const auto big = DecodeToStack(QStringLiteral("<font size=7>Kopírovat</font>"));
        EXPECT_EQ(plain->NeededRect().Width(), QFontMetrics(PeerFont(13)).horizontalAdvance(QStringLiteral("Kopírovat")));
        EXPECT_GT(big->NeededRect().Width(), plain->NeededRect().Width() * 3 / 2);
    }
}

TEST(StyleObjects, BlockMarginsSitOnTheFirstAndLastCharacter)
{
    const double em = EmOf(13);
    struct TCase
    {
        const char *Markup;
        std::vector<double> Top;    // in EM, per display character
        std::vector<double> Bottom; // in EM
    };
    const TCase cases[] = {
        // "a", separator, "b", separator
        {"<p>a</p><p>b</p>", {1, 0, 1, 0}, {1, 0, 1, 0}},
        {"<p>abc</p>", {1, 0, 0, 0}, {0, 0, 1, 0}},
        {"<p>a<br>b</p>", {1, 0, 0, 0}, {0, 0, 1, 0}},
        {"x<p>y</p>z", {0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}},
    };
    for (const TCase &c : cases) {
        const auto s = DecodeToStack(QString::fromLatin1(c.Markup));
        ASSERT_EQ(s->StyleArray().size(), c.Top.size()) << c.Markup;
        for (size_t i = 0; i < c.Top.size(); ++i) {
            EXPECT_DOUBLE_EQ(s->StyleArray()[i]->FMarginTop, c.Top[i] * em) << c.Markup << " char " << i;
            EXPECT_DOUBLE_EQ(s->StyleArray()[i]->FMarginBottom, c.Bottom[i] * em) << c.Markup << " char " << i;
        }
    }
}

TEST(StyleObjects, NestedListsIndentAndChooseBullets)
{
    const auto s = DecodeToStack(QStringLiteral("<ul><li>x<ul><li>y</ul></ul>"));
    ASSERT_EQ(s->PlainText(), QStringLiteral("\u2022x\u2028\u25CBy\u2028"));
    const auto &st = s->StyleArray();
    const int twoSpaces = QFontMetrics(PeerFont(13)).horizontalAdvance(QStringLiteral("  "));
    const double em = EmOf(13);

    EXPECT_TRUE(st[0]->FXListItemStart);
    EXPECT_DOUBLE_EQ(st[0]->FXRelFontSize, 17.0 / 12.0);
    EXPECT_EQ(st[0]->FListOdsazeniSize, 32);
    EXPECT_GT(st[0]->FBaseLineFntOff, 0);
    EXPECT_FALSE(st[1]->FXListItemStart);
    EXPECT_EQ(st[1]->FListOdsazeniSize, 0);
    EXPECT_EQ(st[1]->FListDataOdsazeniSize, 32 + twoSpaces);

    EXPECT_DOUBLE_EQ(st[3]->FXRelFontSize, 10.0 / 12.0);
    EXPECT_EQ(st[3]->FListOdsazeniSize, 72);
    EXPECT_LT(st[3]->FBaseLineFntOff, 0);
    EXPECT_EQ(st[4]->FListDataOdsazeniSize, 72 + twoSpaces);

    // Only the outer list has margins: its first character the top, its last text the bottom.
    EXPECT_DOUBLE_EQ(st[0]->FMarginTop, em);
    for (size_t i = 1; i < st.size(); ++i)
        EXPECT_EQ(st[i]->FMarginTop, 0) << i;
    for (size_t i = 0; i < st.size(); ++i)
        EXPECT_DOUBLE_EQ(st[i]->FMarginBottom, i == 4 ? em : 0.0) << i;

    // A third level uses the square at 3/4.
    const auto t = DecodeToStack(QStringLiteral("<ul><li>a<ul><li>b<ol><li>c<ul><li>d</ul></ol></ul></ul>"));
    EXPECT_EQ(t->PlainText(), QStringLiteral("\u2022a\u2028\u25CBb\u20281.c\u2028\u25A0d\u2028"));
    EXPECT_EQ(t->StyleArray()[10]->FListOdsazeniSize, 152);
    EXPECT_DOUBLE_EQ(t->StyleArray()[10]->FXRelFontSize, 0.75);
}

TEST(StyleObjects, SuperscriptsAddUp)
{
    const auto s = DecodeToStack(QStringLiteral("a<sup><sup>x</sup></sup><sub>y</sub>"));
    const auto &st = s->StyleArray();
    const int h1 = int(std::nearbyint(cHeight * 0.83));
    const int h2 = int(std::nearbyint(h1 * 0.83));
    const int off1 = int(std::nearbyint(-1 - 0.4 * st[0]->TextMetric().tmAscent));
    const int asc1 = QFontMetrics(PeerFont(-h1)).ascent();
    const int off2 = int(std::nearbyint(-1 - 0.4 * asc1));
    EXPECT_EQ(st[1]->FXFontHeight, h2);
    EXPECT_EQ(st[1]->FSubSupYOff, off1 + off2);
    EXPECT_LT(st[1]->FSubSupYOff, 0);
    EXPECT_EQ(st[2]->FXFontHeight, h1);
    EXPECT_EQ(st[2]->FSubSupYOff, int(std::nearbyint(0.4 * st[0]->TextMetric().tmDescent)));
}

TEST(StyleObjects, IdenticalStylesShareOneObject)
{
    const auto s = DecodeToStack(QStringLiteral("ab<b>c</b>d<b>e</b>"));
    const auto &st = s->StyleArray();
    EXPECT_EQ(st[0], st[1]);
    EXPECT_EQ(st[0], st[3]);
    EXPECT_EQ(st[2], st[4]);
    EXPECT_NE(st[0], st[2]);
    EXPECT_EQ(s->StyleCount(), 2);
    // A new decode starts a new set of style objects.
    s->SetValue(QStringLiteral("<i>x</i>"));
    s->Prepare();
    EXPECT_EQ(s->StyleCount(), 2); // the initial style and the italic one
}

TEST(StyleStack, EndTagRecomputesFromTheRemovedItem)
{
    TStyleStack stack(cFont, -13, clBlack, {}, -13);
    TStringList none;
    TStyleInfoRec rec;
    bool changed = false;
    stack.UpdateStyle(changed, clBlue, rec);
    EXPECT_FALSE(changed);

    for (const char *tag : {"B", "I", "U"})
        stack.MakeStartOfTag(none, QString::fromLatin1(tag), nullptr);
    stack.UpdateStyle(changed, clBlue, rec);
    EXPECT_TRUE(changed);
    EXPECT_EQ(rec.FontStyle, (TFontStyles{fsBold, fsItalic, fsUnderline}));

    // Closing B while I and U (opened later) stay open: only bold ends.
    stack.MakeEndOfTag(QStringLiteral("B"));
    stack.UpdateStyle(changed, clBlue, rec);
    EXPECT_TRUE(changed);
    EXPECT_EQ(rec.FontStyle, (TFontStyles{fsItalic, fsUnderline}));
    // An end tag without an open item changes nothing.
    stack.MakeEndOfTag(QStringLiteral("STRONG"));
    stack.UpdateStyle(changed, clBlue, rec);
    EXPECT_FALSE(changed);
    stack.MakeEndOfTag(QStringLiteral("U"));
    stack.MakeEndOfTag(QStringLiteral("I"));
    stack.UpdateStyle(changed, clBlue, rec);
    EXPECT_EQ(rec.FontStyle, TFontStyles{});
    EXPECT_EQ(stack.ObjList().Count(), 1);
    // A list reduced to its initial item numbers again from the start.
    stack.MakeStartOfTag(none, QStringLiteral("B"), nullptr);
    stack.UpdateStyle(changed, clBlue, rec);
    EXPECT_EQ(rec.FontStyle, TFontStyles{fsBold});
}

TEST(StyleStack, ItemNumbersAndBottomMarginsGoToTheInnermostOwner)
{
    TStyleStack stack(cFont, -13, clBlack, {}, -13);
    TStringList params;
    params.Add(QStringLiteral("start=5"));
    TStyleInfoRec rec;
    bool changed = false;
    stack.MakeStartOfTag(params, QStringLiteral("OL"), nullptr);
    stack.MakeStartOfTag(TStringList(), QStringLiteral("OL"), nullptr);
    stack.UpdateStyle(changed, clBlue, rec);
    EXPECT_EQ(rec.ListLevel, 2);
    EXPECT_EQ(rec.ListCharNum, -1);
    stack.GoToNextItemNumber();
    stack.UpdateStyle(changed, clBlue, rec);
    EXPECT_EQ(rec.ListCharNum, -2);
    stack.MakeEndOfTag(QStringLiteral("OL"));
    stack.UpdateStyle(changed, clBlue, rec);
    EXPECT_EQ(rec.ListLevel, 1);
    EXPECT_EQ(rec.ListCharNum, -5);

    // Only the outer list has a bottom margin; its index is what the innermost margin item holds.
    EXPECT_EQ(stack.GetLastMarginBottomIdx(), -1);
    stack.SetLastMarginBottomIdx(7);
    EXPECT_EQ(stack.GetLastMarginBottomIdx(), 7);
    stack.MakeStartOfTag(TStringList(), QStringLiteral("P"), nullptr);
    stack.UpdateStyle(changed, clBlue, rec);
    EXPECT_EQ(stack.GetLastMarginBottomIdx(), -1);
    // Pending top margins of nested blocks add up until a character uses them.
    EXPECT_EQ(rec.MarginTopQEM, 2.0);
    stack.TopMarginWasUsed();
    stack.UpdateStyle(changed, clBlue, rec);
    EXPECT_EQ(rec.MarginTopQEM, 0.0);
    EXPECT_EQ(rec.MarginBottomEM, 1.0);
}
