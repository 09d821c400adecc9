/*
 * Checks the shared definitions of the visual package: stored enumeration ordinals, Variant
 * comparison, text splitting and the geometry that places drop-down panels and windows. Most tests
 * run a table of cases through one function and name the failing row by its text or index. The
 * placement tests pass work areas as plain rectangles, and the panel size and the conversion to
 * screen coordinates as lambdas, so they need no real window or monitor. Rectangles are written
 * left, top, right, bottom.
 */
#include "package/visual/ZpUDef.h"

#include <gtest/gtest.h>

#include <climits>

TEST(SharedDefinitions, EnumerationOrdinalsAreStored)
{
    // Ordinals are written into form descriptions; the last value of each pins the order.
    EXPECT_EQ(int(vsOldStyle), 12);
    EXPECT_EQ(int(vsModuleFrame), 11);
    EXPECT_EQ(int(ccisOnlyFirstUp), 5);
    EXPECT_EQ(int(shmShadeAndLight), 4);
    EXPECT_EQ(int(stSwitchReverse), 5);
    EXPECT_EQ(int(blGlyphRightBottom), 7);
    EXPECT_EQ(int(trmGlobal), 2);
    EXPECT_EQ(int(hhemAuto), 2);
}

TEST(SharedDefinitions, VariantSameValue)
{
    // The unassigned Variant() and Null() each equal only themselves, not each other, nor 0 or an
    // empty text. Otherwise values may match across types, as the text "1" and the number 1 do,
    // while texts are compared with their case.
    struct Case { Variant a, b; bool same; };
    const Case cases[] = {
        {Null(), Null(), true},
        {Variant(), Variant(), true},
        {Variant(), Null(), false},
        {Null(), Variant(0), false},
        {Variant(), Variant(QString()), false},
        {Variant(QStringLiteral("1")), Variant(1), true},
        {Variant(QStringLiteral("abc")), Variant(QStringLiteral("ABC")), false},
        {Variant(QByteArray("x")), Variant(QStringLiteral("x")), true},
        {Variant(2), Variant(2.0), true},
        {Variant(2), Variant(3), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ZpVarSameValue(cases[i].a, cases[i].b), cases[i].same) << "case " << i;
}

TEST(SharedDefinitions, VariantCompare)
{
    // The integer form folds two results into one: vrNotEqual gives -1 just as vrLessThan does, so
    // -1 alone does not prove an order. A text on one side makes both sides texts: "10" comes
    // before 9 because '1' sorts before '9', while the numbers 10 and 9 compare as greater.
    struct Case { Variant a, b; TVariantRelationship rel; int asInt; };
    const Case cases[] = {
        {Variant(), Variant(0), vrNotEqual, -1},
        {Variant(), Variant(), vrEqual, 0},
        {Null(), Null(), vrEqual, 0},
        {Null(), Variant(), vrNotEqual, -1},
        {Variant(QStringLiteral("a")), Variant(QStringLiteral("b")), vrLessThan, -1},
        {Variant(QStringLiteral("b")), Variant(QStringLiteral("B")), vrGreaterThan, 1}, // ordinal
        {Variant(QStringLiteral("10")), Variant(9), vrLessThan, -1},                   // as texts
        {Variant(10), Variant(9), vrGreaterThan, 1},
        {Variant(1.5), Variant(1.5), vrEqual, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ZpVarCompareValue(cases[i].a, cases[i].b), cases[i].rel) << "case " << i;
        EXPECT_EQ(ZpVarCompareValueAsInt(cases[i].a, cases[i].b), cases[i].asInt) << "case " << i;
    }
}

TEST(SharedDefinitions, FirstParam)
{
    // Only one space is taken as the separator, so "one  two" leaves " two" and a leading space
    // gives an empty first part. Inside quotes spaces do not split, and a doubled quote yields one
    // quote character, inside or outside a quoted part.
    struct Case { QString source, first, rest; };
    const Case cases[] = {
        {"cmdModGoto 12 34", "cmdModGoto", "12 34"},
        {"\"a b\" c", "a b", "c"},
        {"say\"\"hi rest", "say\"hi", "rest"},
        {"\"x \"\"y\"\" z\" end", "x \"y\" z", "end"},
        {"one  two", "one", " two"},
        {"whole", "whole", ""},
        {"", "", ""},
        {" lead", "", "lead"},
        {"\"open quote runs on", "open quote runs on", ""},
    };
    for (const Case &c : cases) {
        // Both results start with junk, so the function has to write them even when the source is
        // empty.
        QString first = "junk", rest = "junk";
        GetFirstParam(c.source, first, rest, u'"');
        EXPECT_EQ(first, c.first) << c.source.toStdString();
        EXPECT_EQ(rest, c.rest) << c.source.toStdString();
    }
}

TEST(SharedDefinitions, TextHelpers)
{
    // Nine letters, of which Ž, ť, č and ý take two bytes each: 9 + 4 = 13.
    EXPECT_EQ(LengthInUTF8(QString::fromUtf8("Žluťoučký")), 13);
    EXPECT_EQ(LengthInUTF8(QString()), 0);
    EXPECT_EQ(LengthInUTF8(QString::fromUtf8("😀")), 4);
    EXPECT_EQ(StrWithoutAnd("&Soubor"), "Soubor");
    // Every ampersand goes, a doubled one too, which leaves the two spaces that stood around the
    // pair.
    EXPECT_EQ(StrWithoutAnd("A && B"), "A  B");
}

TEST(SharedDefinitions, ShiftOutlineDefaultsAndAssign)
{
    TShiftOutline a(nullptr), b(nullptr);
    EXPECT_EQ(a.ShadeX(), 1);
    EXPECT_EQ(a.ShadeY(), 1);
    EXPECT_EQ(a.LightX(), -1);
    EXPECT_EQ(a.LightY(), -1);
    // The first argument picks the offset, 0 for ShadeX and 3 for LightY. ShadeY is never set, so
    // its 1 in b is the default.
    a.SetValues(0, 3);
    a.SetValues(3, 5);
    a.SetValues(4, 9); // outside the four: ignored
    b.Assign(&a);
    EXPECT_EQ(b.ShadeX(), 3);
    EXPECT_EQ(b.ShadeY(), 1);
    EXPECT_EQ(b.LightY(), 5);
    TComponent other;
    EXPECT_THROW(other.Assign(&a), EConvertError);
}

namespace {

const std::vector<TRect> OneMonitor = {{0, 0, 1000, 800}};
const std::vector<TRect> TwoMonitors = {{0, 0, 1000, 800}, {1000, 0, 2000, 800}};

// Places a panel under an owner of 200 by 24 whose client origin lies at the given screen point.
// With origin (100, 100) the panel starts at 100 + 24 = 124. The chosen direction comes back in
// down.
TRect DropDown(const std::vector<TRect> &areas, QPoint origin, QSize panel, bool &down,
    QSize client = {200, 24}, QSize sub = {200, 24})
{
    return MCalcDropDownPanelRect(
        areas, [panel] { return panel; }, sub.width(), sub.height(), client.width(), client.height(),
        [origin](const TPoint &p) { return p + TPoint::FromQPoint(origin); }, nullptr, down, 0);
}

} // namespace

TEST(Placement, DropDownPanel)
{
    struct Case {
        const char *what;
        QPoint origin;
        QSize panel;
        bool down;
        TRect rect;
    };
    // A panel that drops up ends at the owner's top: with the owner at 700 and a height of 300,
    // below would need 1024 of 800, so it spans 400 to 700. When neither side fits, the larger one
    // wins, here 500 above against 276 below, and the panel keeps its height even though its top
    // becomes -100.
    const Case cases[] = {
        {"fits below", {100, 100}, {200, 300}, true, {100, 124, 300, 424}},
        // More room above (600) than below, but the panel fits below: below wins.
        {"fits below, more above", {100, 600}, {200, 150}, true, {100, 624, 300, 774}},
        {"no room below", {100, 700}, {200, 300}, false, {100, 400, 300, 700}},
        {"sticks out right", {900, 100}, {200, 100}, true, {800, 124, 1000, 224}},
        {"wider than the area stays", {100, 100}, {1200, 100}, true, {100, 124, 1300, 224}},
        {"neither fits, more above", {100, 500}, {200, 600}, false, {100, -100, 300, 500}},
    };
    for (const Case &c : cases) {
        // Starts with the opposite of the expected direction, so a function that leaves it
        // unwritten fails.
        bool down = !c.down;
        const TRect r = DropDown(OneMonitor, c.origin, c.panel, down);
        EXPECT_EQ(down, c.down) << c.what;
        EXPECT_EQ(r, c.rect) << c.what << ": " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
}

TEST(Placement, DropDownPanelMonitorsAndFinalSize)
{
    bool down = false;
    // Across the monitor border the panel goes to the monitor that shows most of it.
    TRect r = DropDown(TwoMonitors, {1850, 100}, {200, 100}, down);
    // 1850 + 200 reaches 2050, which is 50 past the right edge of the second area, so the panel
    // moves left to 1800.
    EXPECT_EQ(r, (TRect{1800, 124, 2000, 224}));
    // An owner off every monitor: the panel is pulled vertically into the nearest work area.
    r = DropDown(OneMonitor, {100, 900}, {200, 100}, down);
    EXPECT_EQ(r, (TRect{100, 700, 300, 800}));

    // Dropping up, a final height change keeps the bottom edge.
    QSize size(200, 300);
    // The size is read through a reference, so the callback can change it between the two steps.
    // Placed at height 300 the panel spans 400 to 700; the call with forPosition false then makes
    // it 250 high, and the top moves down to 450 while 700 stays.
    r = MCalcDropDownPanelRect(
        OneMonitor, [&size] { return size; }, 200, 24, 200, 24, [](const TPoint &p) { return p + TPoint(100, 700); },
        [&size](bool, bool forPosition) {
            if (!forPosition)
                size = QSize(200, 250);
        },
        down, 0);
    EXPECT_FALSE(down);
    EXPECT_EQ(r, (TRect{100, 450, 300, 700}));
}

TEST(Placement, Window)
{
    struct Case {
        const char *what;
        bool canUpdateSize;
        TRect in;
        bool ok;
        TRect out;
    };
    // A window past an edge is shifted: 950 to 1050 becomes 900 to 1000. One wider than the area
    // goes to the left edge and is cut to 1000 only if its size may change. A right edge of
    // INT_MAX stays as it is while the left one moves to 0. Outside all areas the function returns
    // false and leaves the rectangle alone.
    const Case cases[] = {
        {"inside stays", false, {10, 10, 110, 110}, true, {10, 10, 110, 110}},
        {"outside all areas", false, {3000, 3000, 3100, 3100}, false, {3000, 3000, 3100, 3100}},
        {"past the right edge", false, {950, 10, 1050, 110}, true, {900, 10, 1000, 110}},
        {"past the bottom", false, {10, 750, 110, 850}, true, {10, 700, 110, 800}},
        {"left of the area", false, {-50, -20, 50, 80}, true, {0, 0, 100, 100}},
        {"wider, no size change", false, {100, 10, 1300, 110}, true, {0, 10, 1200, 110}},
        {"wider, size change", true, {100, 10, 1300, 110}, true, {0, 10, 1000, 110}},
        {"open right edge", false, {300, 10, INT_MAX, 110}, true, {0, 10, INT_MAX, 110}},
    };
    for (const Case &c : cases) {
        TRect r = c.in;
        EXPECT_EQ(MUpdatePositionForWindowIn(OneMonitor, c.canUpdateSize, r), c.ok) << c.what;
        EXPECT_EQ(r, c.out) << c.what << ": " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
}
