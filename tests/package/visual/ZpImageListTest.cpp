/*
 * Checks how TZpImageList cuts a strip into cells, adds, assigns and clears pictures, and draws
 * them in their various states. Most inputs are generated strips in which each cell has its own
 * colour, so one pixel tells which cell was taken. Drawing goes to a TImageListSurface with a
 * known background, and single pixels are read back through At. Cells are numbered row by row from
 * 0.
 */
#include "package/visual/ZpImageList.h"

#include "ZpStripGenerator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A 32-bit bitmap filled with one colour to draw on; pixels are read back from its image.
struct TImageListSurface
{
    TBitmap bmp;
    TImageListSurface(int w, int h, TColor Fill = clWhite) : bmp(w, h)
    {
        bmp.SetPixelFormat(pf32bit);
        bmp.Canvas()->Brush()->SetColor(Fill);
        bmp.Canvas()->FillRect(TRect(0, 0, w, h));
    }
    TCanvas *C() { return bmp.Canvas(); }
    // Flush must come first, so that finished drawing is in the image before it is read. Alpha is
    // set to full, which lets results be compared with qRgb values.
    QRgb At(int x, int y)
    {
        bmp.Canvas()->Flush();
        return bmp.Image().pixel(x, y) | 0xFF000000u;
    }
};

::testing::AssertionResult Near(QRgb Got, QRgb Want, int Tol = 2)
{
    // Compares each colour channel on its own and leaves alpha out. The tolerance absorbs the
    // rounding of blended drawing.
    if (std::abs(qRed(Got) - qRed(Want)) <= Tol && std::abs(qGreen(Got) - qGreen(Want)) <= Tol &&
        std::abs(qBlue(Got) - qBlue(Want)) <= Tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << std::hex << Got << ", want " << Want;
}

// 20 cells of 16 pixels, 10 a row: 160 × 32.
QImage Strip160x32() { return MakePlaceholderStrip(16, 20, 10); }

} // namespace

TEST(ZpImageList, LoadCutsStripIntoCells)
{
    // The count is whole columns times whole rows: 160 × 32 at size 16 gives 10 × 2 = 20, and 48 ×
    // 40 gives 3 × 2 = 6 because the last 8 rows make no full cell.
    struct Case { QImage strip; int size; int count; };
    const Case cases[] = {
        {Strip160x32(), 16, 20},
        {MakePlaceholderStrip(20, 1, 1), 16, 1},       // last 4 columns ignored
        {MakePlaceholderStrip(16, 6, 3).copy(0, 0, 48, 40), 16, 6}, // 8 rows below the 2 cell rows ignored
        {QImage(), 16, 0},
        {MakePlaceholderStrip(8, 1, 1), 16, 0},        // smaller than one cell
    };
    for (const Case &c : cases) {
        TZpImageList List(c.size, c.size);
        List.LoadFromImage(c.strip);
        EXPECT_EQ(List.Count(), c.count) << c.strip.width() << "x" << c.strip.height();
        EXPECT_EQ(List.Height(), c.size);
        EXPECT_EQ(List.ColorDepth(), cd32Bit);
        EXPECT_FALSE(List.Masked());
    }
}

// With 10 cells a row, 13 lies in row 1, column 3, so its corner is at x = 3 × 16 = 48, y = 16.
TEST(ZpImageList, Image13IsTheCellAt48x16)
{
    TZpImageList List(16, 16);
    List.LoadFromBytesAsPNG(EncodePNG(Strip160x32()));
    ASSERT_EQ(List.Count(), 20);
    EXPECT_EQ(List.Image(13).pixel(4, 4), PlaceholderColor(13));
    EXPECT_EQ(List.Strip().Image().pixel(48 + 4, 16 + 4), PlaceholderColor(13));

    TImageListSurface s(40, 20);
    List.DrawBetter(s.C(), 2, 3, 13, true, false, false);
    EXPECT_EQ(s.At(2 + 4, 3 + 4), PlaceholderColor(13));
    EXPECT_EQ(s.At(2, 3), qRgb(255, 255, 255)); // the transparent frame leaves the canvas
    // The width 32 copies the neighbouring cell unscaled.
    List.DrawBetter(s.C(), 0, 0, 32, 0, 13, true, false, false);
    // x = 20 is 4 pixels into the second 16-pixel stretch, which belongs to cell 14.
    EXPECT_EQ(s.At(16 + 4, 4), PlaceholderColor(14));
}

TEST(ZpImageList, DrawBetterOutOfRangeDrawsNothing)
{
    TZpImageList List(16, 16);
    List.LoadFromImage(Strip160x32());
    TImageListSurface s(20, 20);
    // 20 is the first index past the end of the 20 cells.
    for (int Index : {-1, 20, 1000})
        for (bool Enabled : {true, false})
            List.DrawBetter(s.C(), 0, 0, Index, Enabled, false, false);
    EXPECT_EQ(s.At(4, 4), qRgb(255, 255, 255));
    TZpImageList Empty(16, 16);
    Empty.DrawBetter(s.C(), 0, 0, 0, true, false, false);
    EXPECT_EQ(s.At(4, 4), qRgb(255, 255, 255));
}

TEST(ZpImageList, FileAndByteFormsAndTheirErrors)
{
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("strip.png");
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(EncodePNG(Strip160x32()));
    // Closed before loading, so that the buffered bytes are in the file.
    F.close();
    TZpImageList List(16, 16);
    List.LoadFromFileAsPNG(Name);
    EXPECT_EQ(List.Count(), 20);
    EXPECT_THROW(List.LoadFromFileAsPNG(Dir.filePath("missing.png")), EFOpenError);
    EXPECT_THROW(List.LoadFromStringAsPNG(QByteArray("not a png")), EInvalidGraphic);
}

TEST(ZpImageList, DrawingsByStatePixelReads)
{
    // One opaque cell (colour 40,120,200) with a transparent frame, on black.
    QImage Cell(16, 16, QImage::Format_ARGB32_Premultiplied);
    Cell.fill(0);
    // The loops stop one pixel short of each edge, which leaves a transparent frame one pixel
    // wide.
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 15; ++x)
            Cell.setPixel(x, y, qRgb(40, 120, 200));
    TZpImageList List(16, 16);
    List.LoadFromImage(Cell);
    ASSERT_EQ(List.Count(), 1);

    // The weights add up to 256, so the shift by 8 divides by their sum: 26800 >> 8 = 104.
    const int Gray = (40 * 77 + 120 * 151 + 200 * 28) >> 8;
    // Disabled comes before hot, and hot before gray. Disabled mixes three parts of the colour
    // with one part white, so 40, 120, 200 becomes 93, 153, 213. The hot halo lightens the
    // transparent frame, which on black reads as half white, while the icon itself keeps its
    // colour.
    struct Case { const char *name; bool enabled, hot, gray; QRgb inside; QRgb frame; };
    const Case cases[] = {
        {"normal", true, false, false, qRgb(40, 120, 200), qRgb(0, 0, 0)},
        {"disabled", false, false, false, qRgb((3 * 40 + 255) / 4, (3 * 120 + 255) / 4, (3 * 200 + 255) / 4),
            qRgb(0, 0, 0)},
        {"disabled wins over hot", false, true, true,
            qRgb((3 * 40 + 255) / 4, (3 * 120 + 255) / 4, (3 * 200 + 255) / 4), qRgb(0, 0, 0)},
        {"hot: halo round the icon", true, true, false, qRgb(40, 120, 200), qRgb(127, 127, 127)},
        {"hot wins over gray", true, true, true, qRgb(40, 120, 200), qRgb(127, 127, 127)},
        {"gray", true, false, true, qRgb(Gray, Gray, Gray), qRgb(0, 0, 0)},
    };
    for (const Case &c : cases) {
        TImageListSurface s(16, 16, clBlack);
        List.DrawBetter(s.C(), 0, 0, 0, c.enabled, c.hot, c.gray);
        EXPECT_TRUE(Near(s.At(5, 5), c.inside)) << c.name;
        // (0, 5) lies in the frame right beside the icon, where only a halo can change the black
        // canvas.
        EXPECT_TRUE(Near(s.At(0, 5), c.frame)) << c.name;
    }
}

// Each stored channel becomes a sixth of itself plus four fifths of alpha: 60 at alpha 255 gives
// 10 + 204 = 214, and 30 at alpha 100 gives 5 + 80 = 85. The sum cannot exceed alpha, as
// premultiplied pixels require, and a fully transparent pixel stays 0.
TEST(ZpImageList, PaleLookOfHostsWithoutEffects)
{
    QImage Img(3, 1, QImage::Format_ARGB32_Premultiplied);
    Img.setPixel(0, 0, qRgba(60, 120, 240, 255));
    Img.setPixel(1, 0, qRgba(30, 0, 90, 100));
    Img.setPixel(2, 0, qRgba(0, 0, 0, 0));
    const QImage Pale = TZpImageList::PaleLook(Img);
    // Reads the stored premultiplied values directly.
    const auto *p = reinterpret_cast<const QRgb *>(Pale.constScanLine(0));
    EXPECT_EQ(p[0], qRgba(60 / 6 + 204, 120 / 6 + 204, 240 / 6 + 204, 255));
    EXPECT_EQ(p[1], qRgba(30 / 6 + 80, 0 + 80, 90 / 6 + 80, 100));
    EXPECT_EQ(p[2], 0u);
}

TEST(ZpImageList, AddGrowsTheStripByRows)
{
    TZpImageList List(16, 16);
    TBitmap Icon(8, 8); // stretched into the 16-pixel cell
    Icon.SetPixelFormat(pf24bit);
    Icon.Canvas()->Brush()->SetColor(TColor(RGB(10, 20, 30)));
    Icon.Canvas()->FillRect(TRect(0, 0, 8, 8));
    EXPECT_EQ(List.Add(&Icon), 0);
    // The first Add reserves a whole row: 4000 / 16 = 250 cells.
    EXPECT_EQ(List.Strip().Width(), 4000);
    EXPECT_EQ(List.Strip().Height(), 16);
    for (int i = 1; i < 250; ++i)
        List.Add(&Icon);
    // Indexes 0 to 249 fill the first row, so the strip has not grown yet.
    EXPECT_EQ(List.Strip().Height(), 16);
    Icon.Canvas()->Brush()->SetColor(TColor(RGB(200, 0, 0)));
    Icon.Canvas()->FillRect(TRect(0, 0, 8, 8));
    EXPECT_EQ(List.Add(&Icon), 250);
    EXPECT_EQ(List.Strip().Height(), 32);
    EXPECT_EQ(List.Count(), 251);
    // The lower right corner of cell 250, which is column 0 of row 1. Red here means that the
    // 8-pixel icon was stretched over the whole cell.
    EXPECT_EQ(List.Strip().Image().pixel(15, 31), qRgb(200, 0, 0));
    EXPECT_EQ(List.Strip().Image().pixel(0, 0), qRgb(10, 20, 30));
    // A null bitmap is refused with -1 and the count stays as it was.
    EXPECT_EQ(List.Add(nullptr), -1);
    EXPECT_EQ(List.Count(), 251);

    TImageListSurface s(16, 16);
    List.DrawBetter(s.C(), 0, 0, 250, true, false, false);
    EXPECT_EQ(s.At(7, 7), qRgb(200, 0, 0));

    // A list wider than the growth limit still gets one cell a row.
    TZpImageList Wide(5000, 2);
    TBitmap Line(5000, 2);
    EXPECT_EQ(Wide.Add(&Line), 0);
    EXPECT_EQ(Wide.Add(&Line), 1);
    EXPECT_EQ(Wide.Strip().Width(), 5000);
    // Dividing 4000 by 5000 would give no cell a row, so one is the minimum. Two cells then make
    // two rows of 2 pixels.
    EXPECT_EQ(Wide.Strip().Height(), 4);
}

TEST(ZpImageList, AddMaskedKeepsTheCellUnderTheMaskColour)
{
    TZpImageList List(4, 4);
    TBitmap Icon(4, 4);
    Icon.Canvas()->Brush()->SetColor(clFuchsia);
    Icon.Canvas()->FillRect(TRect(0, 0, 4, 4));
    Icon.Canvas()->Brush()->SetColor(TColor(RGB(0, 128, 0)));
    // FillRect leaves out the right and bottom edges, so green covers pixels 1 and 2 in both
    // directions and the mask colour stays round it.
    Icon.Canvas()->FillRect(TRect(1, 1, 3, 3));
    EXPECT_EQ(List.AddMasked(&Icon, clFuchsia), 0);
    const QImage Cell = List.Image(0);
    EXPECT_EQ(Cell.pixel(0, 0), 0u);          // mask colour: transparent
    EXPECT_EQ(Cell.pixel(1, 1), qRgb(0, 128, 0));
    TImageListSurface s(4, 4);
    List.DrawBetter(s.C(), 0, 0, 0, true, false, false);
    EXPECT_EQ(s.At(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(s.At(2, 2), qRgb(0, 128, 0));
}

TEST(ZpImageList, AssignOnlyBetweenImageLists)
{
    TZpImageList Src(16, 16);
    Src.LoadFromImage(Strip160x32());
    TZpImageList Dst(24, 24);
    Dst.Assign(&Src);
    EXPECT_EQ(Dst.Count(), 20);
    // The cell size comes along with the pictures, replacing 24.
    EXPECT_EQ(Dst.Width(), 16);
    EXPECT_EQ(Dst.Strip().Image(), Src.Strip().Image());

    TBitmap Bmp(4, 4);
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too.
    try {
        Dst.Assign(&Bmp);
        FAIL() << "no exception";
    } catch (const EZpImageList &E) {
        EXPECT_EQ(E.Message, "Assign is allowed only from TZpImageList");
    }
    try {
        Bmp.Assign(&Src); // the bitmap hands over to the list's AssignTo
        FAIL() << "no exception";
    } catch (const EZpImageList &E) {
        EXPECT_EQ(E.Message, "AssignTo is allowed only to TZpImageList");
    }
    // Assigning null drops the strip as well, while Clear keeps it.
    Dst.Assign(nullptr);
    EXPECT_EQ(Dst.Count(), 0);
    EXPECT_TRUE(Dst.Strip().Empty());
}

TEST(ZpImageList, ClearEmptiesOnlyTheList)
{
    TZpImageList List(16, 16);
    List.LoadFromImage(Strip160x32());
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
    // The strip keeps its pixels, so drawing must go by the count; otherwise cell 0 would still
    // appear.
    EXPECT_EQ(List.Strip().Width(), 160);
    TImageListSurface s(16, 16);
    List.DrawBetter(s.C(), 0, 0, 0, true, false, false);
    EXPECT_EQ(s.At(4, 4), qRgb(255, 255, 255));
}

TEST(ZpImageList, PlaceholderGeneratorNumbersEveryCell)
{
    for (int Size : {12, 16, 42}) {
        const QImage Strip = MakePlaceholderStrip(Size, 700);
        TZpImageList List(Size, Size);
        List.LoadFromImage(Strip);
        // At least 700, since a last row that is only partly used still counts as whole cells.
        ASSERT_GE(List.Count(), 700) << Size;
        // 255 and 256 stand on either side of the point where the number no longer fits one byte.
        for (int i : {0, 255, 256, 699})
            EXPECT_EQ(List.Image(i).pixel(Size / 4, Size / 4), PlaceholderColor(i)) << Size << " " << i;
    }
}

// Unlike DrawBetter, which shows a disabled picture paler, xDoDraw turns it gray: 40, 120, 200
// becomes 104 in each channel. The background colour fills the transparent pixels only in the
// normal style, and clNone leaves the canvas visible.
TEST(ZpImageList, PlainDrawingWithBackgroundAndDisabledGray)
{
    QImage Cell(4, 4, QImage::Format_ARGB32_Premultiplied);
    Cell.fill(0);
    Cell.setPixel(1, 1, qRgb(40, 120, 200));
    TZpImageList List(4, 4);
    List.LoadFromImage(Cell);
    const int Gray = (40 * 77 + 120 * 151 + 200 * 28) >> 8;
    struct Case { const char *name; TColor bk; TDrawingStyle style; bool enabled; QRgb icon; QRgb around; };
    const Case cases[] = {
        {"no background", clNone, dsNormal, true, qRgb(40, 120, 200), qRgb(255, 255, 255)},
        {"background colour", clRed, dsNormal, true, qRgb(40, 120, 200), qRgb(255, 0, 0)},
        {"transparent style ignores it", clRed, dsTransparent, true, qRgb(40, 120, 200), qRgb(255, 255, 255)},
        {"disabled in gray", clNone, dsNormal, false, qRgb(Gray, Gray, Gray), qRgb(255, 255, 255)},
    };
    for (const Case &c : cases) {
        // The list keeps this colour between passes, so each case sets its own.
        List.SetBkColor(c.bk);
        TImageListSurface s(4, 4);
        List.xDoDraw(0, s.C(), 0, 0, c.style, c.enabled);
        EXPECT_EQ(s.At(1, 1), c.icon) << c.name;
        EXPECT_EQ(s.At(3, 3), c.around) << c.name;
    }
}
