// Images inside rich text that come from the package core: the wavy underline from its 16-pixel
// list, "idx:" images of the second list falling back to the package lists, and system icons.
// The core's lists are filled from numbered placeholder strips through its icon-strip loader.
#include <gtest/gtest.h>

#include "package/richtext/HxHTMLTextLayout.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpImageList.h"

#include "../visual/ZpStripGenerator.h"

#include <QImage>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// 704 is 22 rows of 32 cells. SetUp expects the loaded list to report exactly this count, so both
// change together.
constexpr int cCells = 704; // full rows of 32, enough for the ripple image

// Fixture that gives each test a package core whose image lists come from the strips held here.
// The core is a shared object, so TearDown frees it before the members its loader reads are
// destroyed.
class TextImages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        for (int Size : {16, 24})
            Strips[Size] = MakePlaceholderStripPNG(Size, cCells);
        // The loader runs inside the core and reads Strips through the captured this, so it may
        // only be called while the fixture is alive.
        GetZpCore()->SetupImageListLoader(Dir.path() + "/", "rt", QString(), nullptr,
                                          [this](int SizeFrom, QByteArray &Data) {
                                              const auto It = Strips.find(SizeFrom);
                                              // Only sizes 16 and 24 have a strip. For any other
                                              // size the loader reports failure and leaves Data
                                              // untouched.
                                              if (It == Strips.end())
                                                  return false;
                                              Data = It->second;
                                              return true;
                                          });
        // This pointer is borrowed from the core and is not deleted here. It must not be used
        // after FreeZpCore.
        Pkg16 = GetZpCore()->GetDPIInfo(nullptr)->GetCoreZpImageList(ilt16, false);
        ASSERT_NE(Pkg16, nullptr);
        ASSERT_EQ(Pkg16->Count(), cCells);
    }
    void TearDown() override
    {
        // Back to the pinned core of the other rich-text tests, with empty lists.
        FreeZpCore();
        GetZpCore()->SetCoreFontNameAndSize(QStringLiteral("DejaVu Sans"), 9.75);
    }

    // Builds a laid-out text object in a rectangle 280 wide and 100 high. List is the object's
    // first image list and may be null; the caller keeps it alive as long as the result.
    static std::unique_ptr<THTMLString> Make(const QString &Markup, TZpImageList *List, bool Ripple = false)
    {
        auto t = std::make_unique<THTMLString>(nullptr, false, false, List, TPoint{0, 0}, teNone, true, afLeft, Markup,
                                               Ripple, clRed, clBlue, false);
        t->SetRect(TRect{10, 10, 290, 110});
        // Called for its effect, not its result: setting the rectangle of a new object lays
        // nothing out, and Blocks() is filled only once a result is read.
        t->NeededRect();
        return t;
    }
    static void Paint(THTMLString &t, TBitmap &B, bool Enabled = true)
    {
        QString url;
        t.Paint(B.Canvas(), Enabled, clWhite, clGray, clHxNoColor, clHxNoColor, shmNone, nullptr, TPoint{-1, -1}, url);
        // Drawing has to reach the bitmap before a test reads pixels from its image.
        B.Canvas()->Flush();
    }
    // Picks the blocks of type D, or derived from it, in layout order. The pointers belong to t,
    // so fetch them again after anything that causes a new layout.
    template <class D> static std::vector<const THTDrawer *> BlocksOf(const THTMLString &t)
    {
        std::vector<const THTDrawer *> r;
        for (const auto &b : t.Blocks())
            if (dynamic_cast<const D *>(b.get()))
                r.push_back(b.get());
        return r;
    }

    QTemporaryDir Dir;
    std::map<int, QByteArray> Strips;
    TZpImageList *Pkg16 = nullptr;
};

// A white 300 by 120 page to paint on. The text rectangle of Make, 10 to 290 by 10 to 110, lies
// inside it with a 10-pixel margin on each side.
struct TSheet
{
    TBitmap B;
    TSheet()
    {
        B.SetPixelFormat(pf24bit);
        B.SetSize(300, 120);
        B.Canvas()->Brush()->SetColor(clWhite);
        B.Canvas()->FillRect(TRect{0, 0, 300, 120});
    }
    // Alpha is forced to opaque so that the value compares equal to qRgb() and CellColour()
    // whatever the bitmap stores there. X and Y must lie on the sheet.
    QRgb At(int X, int Y) { return B.Image().pixel(X, Y) | 0xFF000000u; }
};

// A placeholder cell's colour shows above its number.
QRgb CellColour(int Index) { return PlaceholderColor(Index) | 0xFF000000u; }

} // namespace

TEST_F(TextImages, RippleTilesThePackageImageUnderTheText)
{
    for (bool Forced : {true, false}) {
        SCOPED_TRACE(Forced ? "forced" : "off");
        auto t = Make(QStringLiteral("wavy words here"), nullptr, Forced);
        const auto text = BlocksOf<THTDrawerText>(*t);
        ASSERT_FALSE(text.empty());
        const THTDrawer *b = text.front();
        TSheet s;
        Paint(*t, s.B);
        int ripple = 0;
        // Tiles start at the block's left edge and hang from the baseline.
        for (int x = b->FRect.Left + 2; x < b->FRect.Right - 1; ++x)
            if (s.At(x, b->FBaseLineY + 3) == CellColour(cICOHTMLRipple))
                ++ripple;
        if (Forced) {
            EXPECT_EQ(s.At(b->FRect.Left + 8, b->FBaseLineY + 3), CellColour(cICOHTMLRipple));
            // In a block 100 pixels wide this takes at least 51 matches, more than a single
            // 16-pixel tile could give.
            EXPECT_GT(ripple, b->FRect.Width() / 2) << "the image repeats along the whole block";
        } else {
            EXPECT_EQ(ripple, 0);
        }
    }
}

TEST_F(TextImages, SecondListFallsBackToThePackageList)
{
    // The object's own first list: every image solid green.
    TZpImageList own(16, 16);
    // The strip is 128 pixels wide, which gives eight images with indexes 0 to 7. Index 7 thus
    // exists in this list too, and its green would show if the second image were wrongly taken
    // from here.
    QImage strip(16 * 8, 16, QImage::Format_ARGB32_Premultiplied);
    strip.fill(qRgb(0, 255, 0));
    own.LoadFromImage(strip);
    ASSERT_EQ(own.Count(), 8);

    // The list is declared before the text object, so it is destroyed after it.
    auto t = Make(QStringLiteral("<img src='idx:5'><XCONTEXTOFIMGLIST2X><img src='idx:7'></XCONTEXTOFIMGLIST2X>"), &own);
    const auto pics = BlocksOf<THTDrawerImageOfImageList>(*t);
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_EQ(t->ServingImageList(1), &own);
    EXPECT_EQ(t->ServingImageList(2), Pkg16);
    TSheet s;
    Paint(*t, s.B);
    EXPECT_EQ(s.At(pics[0]->FRect.Left + 8, pics[0]->FRect.Top + 4), qRgb(0, 255, 0)) << "list 1 is the object's";
    EXPECT_EQ(s.At(pics[1]->FRect.Left + 8, pics[1]->FRect.Top + 4), CellColour(7)) << "list 2 is the package's";

    // The second list's size class picks the package list; an own second list wins over it.
    t->SetImageListForControlType2(ilt24);
    // The new size class changes the width of a block, so the layout is brought up to date before
    // the blocks are fetched again.
    t->NeededRect();
    auto big = BlocksOf<THTDrawerImageOfImageList>(*t);
    ASSERT_EQ(big.size(), 2u);
    EXPECT_EQ(big[0]->FRect.Width(), 16);
    EXPECT_EQ(big[1]->FRect.Width(), 24);
    TSheet s24;
    Paint(*t, s24.B);
    // The same relative spot as in the 16-pixel cell: half the width and a quarter of the height,
    // so 8 and 4 become 12 and 6.
    EXPECT_EQ(s24.At(big[1]->FRect.Left + 12, big[1]->FRect.Top + 6), CellColour(7));

    t->SetImageList2(&own);
    t->NeededRect();
    big = BlocksOf<THTDrawerImageOfImageList>(*t);
    ASSERT_EQ(big.size(), 2u);
    // The size class is still ilt24, so a width of 16 shows that the object's own second list
    // decides.
    EXPECT_EQ(big[1]->FRect.Width(), 16);
    TSheet so;
    Paint(*t, so.B);
    EXPECT_EQ(so.At(big[1]->FRect.Left + 8, big[1]->FRect.Top + 4), qRgb(0, 255, 0));

    // A package list not loaded yet keeps its size but paints nothing.
    FreeZpCore();
    // This new core has no strip loader, so its lists have no images. Pkg16 belonged to the freed
    // core and is not used from here on.
    GetZpCore()->SetCoreFontNameAndSize(QStringLiteral("DejaVu Sans"), 9.75);
    auto none = Make(QStringLiteral("a<XCONTEXTOFIMGLIST2X><img src='idx:7'></XCONTEXTOFIMGLIST2X>b"), nullptr);
    const auto empty = BlocksOf<THTDrawerImageOfImageList>(*none);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0]->FRect.Width(), 16);
    TSheet sn;
    Paint(*none, sn.B);
    // The probe lies inside the block, 8 pixels above the baseline, and must still have the white
    // of the sheet.
    EXPECT_EQ(sn.At(empty[0]->FRect.Left + 8, empty[0]->FBaseLineY - 8), qRgb(255, 255, 255));
}

TEST_F(TextImages, SystemIconBlocksDrawTheDesktopIcon)
{
    // The last case checks that the prefix is matched without regard to case and that a number is
    // accepted in place of a file name.
    struct TCase
    {
        const char *Markup;
        bool Large;
    } cases[] = {{"x<img src='ssys:notes.txt'>y", false}, {"x<img src='lsys:notes.txt'>y", true},
                 {"x<img src='SSYS:3'>y", false}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Markup);
        auto t = Make(QString::fromLatin1(c.Markup), nullptr);
        const auto small = BlocksOf<THTDrawerImageOfSSYS>(*t);
        const auto large = BlocksOf<THTDrawerImageOfLSYS>(*t);
        ASSERT_EQ(small.size(), c.Large ? 0u : 1u);
        ASSERT_EQ(large.size(), c.Large ? 1u : 0u);
        const THTDrawer *b = c.Large ? large.front() : small.front();
        const int size = c.Large ? 32 : 16;
        EXPECT_EQ(b->FSX, size);
        EXPECT_EQ(b->FSY, size);
        EXPECT_EQ(b->FRect.Top + size, b->FBaseLineY) << "the icon sits on the baseline";
        EXPECT_GE(t->FirstLineHeight(), size);

        // What the block paints is the icon the platform draws at that place; a disabled text draws
        // it embossed in its second pass, moved by (-1, -1).
        for (bool Enabled : {true, false}) {
            SCOPED_TRACE(Enabled ? "enabled" : "disabled");
            TSheet painted, expected;
            Paint(*t, painted.B, Enabled);
            // Takes the name out of the markup: from "x<img src='ssys:notes.txt'>y" the first
            // section leaves "notes.txt'>y" and the second "notes.txt".
            const QString name = QString::fromLatin1(c.Markup).section(':', 1).section('\'', 0, 0);
            const int d = Enabled ? 0 : -1;
            ZpDrawSysImage(expected.B.Canvas(), b->FRect.Left + d, b->FRect.Top + d, name, c.Large, true, false, 1.0,
                           Enabled);
            expected.B.Canvas()->Flush();
            // Two blank sheets would also agree, so ink counts the expected pixels that are not
            // white and proves there was something to compare.
            int differ = 0, ink = 0;
            // Only the icon's own square is compared, because the letters around it are painted on
            // one sheet only. The square moves with d, just as the icon does.
            for (int y = b->FRect.Top + d; y < b->FRect.Top + size + d; ++y)
                for (int x = b->FRect.Left + d; x < b->FRect.Left + size + d; ++x) {
                    differ += painted.At(x, y) != expected.At(x, y);
                    ink += expected.At(x, y) != qRgb(255, 255, 255);
                }
            EXPECT_EQ(differ, 0);
            EXPECT_GT(ink, 0) << "an icon was drawn at all";
        }
    }
}
