// Colours, the canvas's device-context conventions, DrawText, regions, bitmaps and resampling,
// checked by reading the pixels of the images drawn.
#include "GuiTestSupport.h"

#include "platform/Graphics.h"
#include "platform/Streams.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace GuiTest;

namespace {

class GraphicsTest : public ::testing::Test
{
protected:
    // googletest builds a new fixture object for each test and calls SetUp before the body, so the
    // font setup is done before any canvas measures or draws text.
    void SetUp() override { PinFonts(); }
};

// C draws on Img with its own painter, or (Own false) with Other, opened on Img as someone else's.
void BindOwnOrOther(TCanvas &C, QImage &Img, QPainter &Other, bool Own)
{
    // With Own true, Other is never begun, which is why callers ask Other.isActive() before they
    // end it. With Own false, the caller keeps Other alive while C uses it, unbinds C, and only
    // then ends the painter.
    if (Own)
        C.BindDevice(&Img);
    else {
        // The painter is begun first, so that the canvas is handed one that is already active on
        // the image.
        Other.begin(&Img);
        C.BindPainter(&Other);
    }
}

TEST_F(GraphicsTest, SystemColoursResolveToTheLightPalette)
{
    // Colours are written 0xBBGGRR, so 0xD77800 for clHighlight means blue D7, green 78, red 00.
    // The last three rows hold values that are not system colours: they must come back unchanged,
    // clNone included.
    struct Case
    {
        TColor Color;
        TColor Expected;
    } Cases[] = {
        {clBtnFace, 0xF0F0F0},   {clWindow, 0xFFFFFF},      {clWindowText, 0x000000},
        {clHighlight, 0xD77800}, {clBtnShadow, 0xA0A0A0},   {cl3DDkShadow, 0x696969},
        {cl3DLight, 0xE3E3E3},   {clWindowFrame, 0x646464}, {clInfoBk, 0xE1FFFF},
        {clRed, clRed},          {0x123456, 0x123456},      {clNone, clNone},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(ColorToRGB(C.Color), C.Expected) << std::hex << C.Color;
    // An index that names no system colour gives 0 rather than an error.
    EXPECT_EQ(GetSysColor(99), 0u);
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    // "None" has to turn into a fully transparent colour, so alpha is what tells it from a real
    // black or white.
    EXPECT_EQ(ToQColor(clNone).alpha(), 0);
}

TEST_F(GraphicsTest, MulDivRoundsHalvesAwayFromZero)
{
    // 2 * 120 / 96 is 2.5 and gives 3, while 1 * 120 / 96 is 1.25 and gives 1. 451 * 144 / 96 is
    // 676.5 and gives 677; -5 * 1 / 2 is -2.5 and gives -3, not -2. A zero denominator yields -1
    // instead of a division fault.
    struct Case
    {
        int N, Num, Den, Expected;
    } Cases[] = {{2, 120, 96, 3}, {1, 120, 96, 1}, {16, 120, 96, 20}, {451, 144, 96, 677}, {-10, 144, 96, -15},
                 {-5, 1, 2, -3},  {5, 1, 2, 3},    {7, 1, 0, -1},     {0, 5, 7, 0}};
    for (const Case &C : Cases)
        EXPECT_EQ(MulDiv(C.N, C.Num, C.Den), C.Expected) << C.N << "*" << C.Num << "/" << C.Den;
}

TEST_F(GraphicsTest, PenLinesLeaveOutTheirEndPoint)
{
    TBitmap B;
    WhiteBitmap(B, 20, 20);
    TCanvas *C = B.Canvas();
    C->Pen()->SetColor(clBlack);
    C->MoveTo(2, 5);
    // Covers x 2 to 9 in row 5. The probes take the last pixel drawn and the one after it, here
    // (9, 5) black and (10, 5) white, and do the same for the other two directions.
    C->LineTo(10, 5); // horizontal
    C->MoveTo(15, 2);
    C->LineTo(15, 9); // vertical
    C->MoveTo(2, 10);
    C->LineTo(8, 16); // diagonal
    const QImage &Img = B.Image();
    struct Probe
    {
        int X, Y;
        TColor Expected;
    } Probes[] = {
        {2, 5, clBlack},  {9, 5, clBlack},  {10, 5, clWhite}, {15, 2, clBlack}, {15, 8, clBlack},
        {15, 9, clWhite}, {2, 10, clBlack}, {7, 15, clBlack}, {8, 16, clWhite},
    };
    for (const Probe &P : Probes)
        EXPECT_EQ(PixelAt(Img, P.X, P.Y), P.Expected) << P.X << "," << P.Y;
    // The pen stands on the end point although that pixel was not drawn. A following LineTo starts
    // there and draws it, so joined segments have neither gaps nor pixels drawn twice.
    EXPECT_EQ(C->PenPos(), TPoint(8, 16));
}

TEST_F(GraphicsTest, RectangleFillAndFrameExcludeRightColumnAndBottomRow)
{
    TBitmap B;
    WhiteBitmap(B, 30, 30);
    TCanvas *C = B.Canvas();
    C->Pen()->SetColor(clBlack);
    C->Brush()->SetColor(clRed);
    // The frame lies in columns 2 and 9 and rows 2 and 7, with the brush filling what is inside
    // it. Column 10 and row 8, the right and bottom given, stay white.
    C->Rectangle(2, 2, 10, 8);
    C->Brush()->SetColor(clBlue);
    C->FillRect(Rect(12, 2, 16, 6));
    C->Brush()->SetColor(clLime);
    // FrameRect draws a frame one pixel thick with the brush, not the pen, and leaves the inside
    // alone: (20, 2) and (25, 7) are lime, (21, 3) is still white.
    C->FrameRect(Rect(20, 2, 26, 8));
    // Without a pen the system fills one pixel less each way.
    C->Pen()->SetStyle(psClear);
    C->Brush()->SetColor(clFuchsia);
    // With psClear the fill covers columns 2 to 4 and rows 12 to 14, so (4, 14) is painted while
    // (5, 14) and (4, 15) are not. With a pen, column 5 and row 15 would hold the frame.
    C->Rectangle(2, 12, 6, 16);
    const QImage &Img = B.Image();
    struct Probe
    {
        int X, Y;
        TColor Expected;
    } Probes[] = {
        {2, 2, clBlack},     {9, 7, clBlack},     {10, 7, clWhite},   {9, 8, clWhite},    {3, 3, clRed},
        {8, 6, clRed},       {12, 2, clBlue},     {15, 5, clBlue},    {16, 5, clWhite},   {15, 6, clWhite},
        {20, 2, clLime},     {25, 7, clLime},     {26, 7, clWhite},   {21, 3, clWhite},   {2, 12, clFuchsia},
        {4, 14, clFuchsia},  {5, 14, clWhite},    {4, 15, clWhite},
    };
    for (const Probe &P : Probes)
        EXPECT_EQ(PixelAt(Img, P.X, P.Y), P.Expected) << P.X << "," << P.Y;
}

TEST_F(GraphicsTest, SolidFillsAreTheSameOnTheCanvasOwnPainterAndOnAnother)
{
    // A canvas on an image fills (and draws thin straight lines and fade strips) through its own
    // painter without saving the painter's state, or straight into the image's pixels; a canvas
    // on another's painter sets up each operation. All give the same pixels, in each 32-bit
    // format, with any origin, clip or operation before, and with a copy of the image held
    // meanwhile.
    struct TCase
    {
        const char *Name;
        TPoint WindowOrg, ViewportOrg;
        // In logical coordinates. For "both origins" the device x is x + 4 + 2 and the device y is
        // y - 6 + 9, so (-10, -10, 12, 8) lands on (-4, -7, 18, 11) and is cut by the top and left
        // of the image. For the inverted and empty rectangles the test asks only that both kinds
        // of canvas agree.
        TRect Fill;
        bool Clip;
        bool XorLineBefore;
        bool Shared = false;
    } Cases[] = {
        {"plain", {0, 0}, {0, 0}, {3, 4, 20, 11}, false, false},
        {"window origin", {5, -3}, {0, 0}, {3, 4, 20, 11}, false, false},
        {"viewport origin", {0, 0}, {7, 2}, {3, 4, 20, 11}, false, false},
        {"both origins", {-4, 6}, {2, 9}, {-10, -10, 12, 8}, false, false},
        {"partly outside", {0, 0}, {0, 0}, {30, 20, 60, 50}, false, false},
        {"inverted", {0, 0}, {0, 0}, {20, 11, 3, 4}, false, false},
        {"empty", {0, 0}, {0, 0}, {5, 5, 5, 9}, false, false},
        {"clipped", {2, 1}, {0, 0}, {0, 0, 40, 30}, true, false},
        {"after a xor line", {0, 0}, {0, 0}, {1, 1, 30, 20}, false, true},
        {"a copy held", {3, 2}, {0, 0}, {0, 0, 40, 30}, false, false, true},
    };
    // Source images one pixel thick along the direction they are stretched in, or wider so that a
    // part can be taken. All are premultiplied, so a pixel's colour parts must not exceed its
    // alpha.
    struct TStrips
    {
        QImage Rows{4, 9, QImage::Format_ARGB32_Premultiplied};
        QImage Opaque{1, 9, QImage::Format_ARGB32_Premultiplied};
        QImage Columns{13, 1, QImage::Format_ARGB32_Premultiplied};
        QImage Half{1, 5, QImage::Format_ARGB32_Premultiplied};
    } Strips;
    // Row 4 of Rows is fully transparent and the others are opaque. The factors keep each colour
    // part within a byte: at Y = 8 they reach 160 for red and 210 for blue.
    for (int Y = 0; Y < 9; ++Y) {
        for (int X = 0; X < 4; ++X)
            Strips.Rows.setPixel(X, Y, Y == 4 ? 0u : qRgb(20 * Y, 200 - 10 * X, 90 + 15 * Y));
        Strips.Opaque.setPixel(0, Y, qRgb(250 - 20 * Y, 30, 7 * Y));
    }
    // Columns 2, 7 and 12 are transparent, so a blended stretch has to leave gaps in the middle
    // and at the last column.
    for (int X = 0; X < 13; ++X)
        Strips.Columns.setPixel(X, 0, X % 5 == 2 ? 0u : qRgb(9 * X, 40, 255 - 11 * X));
    // Row 2 is half transparent, neither skipped nor copied when blended. Its parts 0x40, 0x20 and
    // 0x10 are already premultiplied and stay below the alpha 0x80.
    for (int Y = 0; Y < 5; ++Y)
        Strips.Half.setPixel(0, Y, Y == 2 ? qRgba(0x40, 0x20, 0x10, 0x80) : qRgb(60, 60 + 30 * Y, 200));
    for (const QImage::Format Format :
        {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32})
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SCOPED_TRACE(int(Format));
        // Indexed by Own: [0] is drawn through the other painter and serves as the reference, [1]
        // through the canvas's own. The two must go through exactly the same operations, so a step
        // added below has to run for both.
        QImage Images[2];
        for (int Own = 0; Own < 2; ++Own) {
            QImage &Img = Images[Own];
            Img = QImage(40, 30, Format);
            Img.fill(Qt::white);
            // Never read. It only has to stay alive while the rest of the drawing goes on, and so
            // it is declared outside the branch that sets it.
            QImage Held;
            QPainter Other;
            TCanvas C;
            BindOwnOrOther(C, Img, Other, Own);
            C.Brush()->SetColor(TColor(0x80C0E0));
            C.FillRect(Rect(0, 0, 2, 2)); // the painter is open from here on
            if (Case.XorLineBefore) {
                // The xor mode stays set during the fills that follow, until pmCopy is chosen for
                // the cell lines, so those fills run with a pen state that is not the plain one.
                C.Pen()->SetMode(pmXor);
                C.Pen()->SetColor(clWhite);
                C.MoveTo(0, 15);
                C.LineTo(40, 15);
            }
            // Set after the first fill on purpose: the painter is already open, so the new origins
            // must reach a painter in use and not only one opened later.
            C.SetWindowOrg(Case.WindowOrg);
            C.SetViewportOrg(Case.ViewportOrg);
            if (Case.Clip)
                C.IntersectClipRect(Rect(4, 4, 25, 20));
            C.Brush()->SetColor(TColor(0x204080));
            C.FillRect(Case.Fill);
            // Taken between two fills, so that the drawing after it must still end up in Img
            // although a copy of the image now exists.
            if (Case.Shared)
                Held = Img;
            C.Brush()->SetColor(clLime);
            C.FillRect(Rect(Case.Fill.Left + 2, Case.Fill.Top + 2, Case.Fill.Left + 5, Case.Fill.Top + 4));
            // Cell lines: a vertical and a horizontal one, one of them reaching outside.
            C.Pen()->SetMode(pmCopy);
            C.Pen()->SetColor(TColor(0xD4D4D4));
            C.MoveTo(Case.Fill.Left + 6, Case.Fill.Top);
            C.LineTo(Case.Fill.Left + 6, Case.Fill.Top + 19);
            // Starts left of the image whenever the origins do not move it inside, so the part
            // outside must be cut off and not written before the start of a row.
            C.MoveTo(-5, Case.Fill.Top + 7);
            C.LineTo(Case.Fill.Right + 1, Case.Fill.Top + 7);
            // A system colour and "none".
            C.Brush()->SetColor(clBtnFace);
            C.FillRect(Rect(Case.Fill.Left + 8, Case.Fill.Top, Case.Fill.Left + 12, Case.Fill.Top + 3));
            // Comes after the fills and lines above, so a canvas that painted something for "none"
            // where the other did not would show in the comparison.
            C.Brush()->SetColor(clNone);
            C.FillRect(Case.Fill);
            // Fade strips stretched along their length: rows (a transparent one left as it is when
            // blended), a part of a wider strip, columns, copied, and strips that are not only
            // opaque, drawn as they are.
            const int L = Case.Fill.Left, T = Case.Fill.Top;
            // The target is 9 rows high like the source, so each source row becomes one row 26
            // pixels wide. The transparent row 4 must let the earlier fills show through.
            C.DrawImage(Rect(L - 3, T + 1, L + 23, T + 10), Strips.Rows, Rect(0, 0, 1, 9), true);
            // Takes only column 2 of the four, so the source offset has to be honoured; reading
            // column 0 would give a red-free difference of 20 in green.
            C.DrawImage(Rect(L + 1, T - 2, L + 9, T + 7), Strips.Rows, Rect(2, 0, 3, 9), true);
            // The other direction: 13 columns map one to one and the single row is repeated 28
            // times, running past the bottom of the image in most positions.
            C.DrawImage(Rect(L + 2, T + 12, L + 15, T + 40), Strips.Columns, Rect(0, 0, 13, 1), true);
            C.DrawImage(Rect(L + 4, T + 3, L + 30, T + 12), Strips.Opaque, Rect(0, 0, 1, 9), false);
            // The same strip as in the first call but copied, so the transparent row now replaces
            // what lies under it instead of leaving it.
            C.DrawImage(Rect(L + 9, T + 5, L + 12, T + 14), Strips.Rows, Rect(0, 0, 1, 9), false);
            C.DrawImage(Rect(L + 20, T, L + 26, T + 5), Strips.Half, Rect(0, 0, 1, 5), true);
            // Here 9 source rows go into 3 target rows, so the strip is also shrunk across its
            // length and cannot be drawn row for row.
            C.DrawImage(Rect(L + 20, T + 6, L + 26, T + 9), Strips.Opaque, Rect(0, 0, 1, 9), true);
            // Fills of every width that the wide stores split differently: under 8 pixels, 8 to
            // 15, 16 and more (the last store of a row overlapping the one before).
            for (int W = 1; W <= 35; ++W) {
                // The factor changes the colour with every width, so a pixel written by the wrong
                // fill shows. At W = 35 the three bytes are 105, 175 and 245, so none carries into
                // the next.
                C.Brush()->SetColor(TColor(0x030507 * W));
                // The start moves with W % 7 and the row with W % 13, so the widths meet different
                // alignments. For W = 35 the fill runs from L - 2 to L + 33, in rows T + 9 and T +
                // 10.
                C.FillRect(Rect(L + W % 7 - 2, T + W % 13, L + W % 7 - 2 + W, T + W % 13 + 2));
            }
            // The canvas lets go of its painter before Other is ended and before the images are
            // compared.
            C.Unbind();
            if (Other.isActive())
                Other.end();
        }
        EXPECT_TRUE(Images[0] == Images[1]);
    }
}

TEST_F(GraphicsTest, FillsFollowThePainterStateSetByWhoeverTookThePainter)
{
    // A canvas on an image reads its own painter's state once for a run of fills and lines. Who
    // takes the painter may change its state, and the canvas's next fills and lines follow it, as
    // those of a canvas on another's painter do; so do those after the state is restored.
    enum TChange { Opacity, Clip, Composition };
    const struct
    {
        const char *Name;
        TChange Change;
    } Cases[] = {{"opacity", Opacity}, {"clip", Clip}, {"composition", Composition}};
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // As in the test before, [0] comes from the other painter and is the reference for [1],
        // drawn by the canvas's own.
        QImage Images[2];
        for (int Own = 0; Own < 2; ++Own) {
            QImage &Img = Images[Own];
            Img = QImage(40, 30, QImage::Format_ARGB32_Premultiplied);
            Img.fill(Qt::white);
            QPainter Other;
            TCanvas C;
            BindOwnOrOther(C, Img, Other, Own);
            // Plain fills and a line first: the state is read and found plain.
            C.Brush()->SetColor(TColor(0x204080));
            C.FillRect(Rect(0, 0, 30, 20));
            C.Pen()->SetColor(TColor(0xD4D4D4));
            C.MoveTo(0, 22);
            C.LineTo(35, 22);
            // Asking for the painter is the moment after which the canvas can no longer rely on
            // the state it read for the fills above. Without a new reading, the lime fill would be
            // written as plain opaque pixels.
            QPainter *P = C.Painter();
            P->save();
            // The changes are made on the painter itself, behind the canvas's back. No call on the
            // canvas announces them.
            switch (Case.Change) {
            case Opacity: P->setOpacity(0.5); break;
            case Clip: P->setClipRect(QRect(4, 3, 12, 9)); break;
            case Composition: P->setCompositionMode(QPainter::CompositionMode_Multiply); break;
            }
            C.Brush()->SetColor(clLime);
            // Covers (3, 2), the pixel probed below. The clip begins at (4, 3) and so leaves that
            // pixel in the first fill's colour; half opacity mixes the two; multiplying lime with
            // red 0x80, green 0x40, blue 0x20 leaves only the green 0x40.
            C.FillRect(Rect(2, 2, 25, 18));
            C.MoveTo(10, 0);
            C.LineTo(10, 28);
            P->restore();
            C.Brush()->SetColor(clRed);
            // Drawn after restore() through the same canvas, with no new call to Painter(). A
            // canvas that kept the changed state, or kept treating it as changed in a wrong way,
            // would differ here.
            C.FillRect(Rect(20, 10, 38, 26));
            C.MoveTo(0, 25);
            C.LineTo(39, 25);
            C.Unbind();
            if (Other.isActive())
                Other.end();
        }
        EXPECT_TRUE(Images[0] == Images[1]);
        // The change showed: the lime fill is not the opaque lime everywhere.
        EXPECT_NE(Images[1].pixel(3, 2), qRgb(0, 255, 0));
        // (30, 20) lies inside the red fill and away from both lines, so full red there means that
        // opacity, clip and composition are back to normal.
        EXPECT_EQ(Images[1].pixel(30, 20), qRgb(255, 0, 0));
    }
}

TEST_F(GraphicsTest, NegativeFontHeightIsTheCharacterHeightWithoutLeading)
{
    TBitmap B;
    WhiteBitmap(B, 10, 10);
    TCanvas *C = B.Canvas();
    // The sign selects the meaning: -11 asks for characters 11 pixels high, and the cell is higher
    // by the internal leading. The difference must be exact, not near, for each size.
    for (int H : {-11, -16, -24}) {
        C->Font()->SetHeight(H);
        TTextMetric TM;
        ASSERT_TRUE(C->GetTextMetrics(TM));
        EXPECT_EQ(TM.tmHeight - TM.tmInternalLeading, -H) << H;
        // Text height is that of the whole cell with its leading, not of the ink of the letters
        // passed in.
        EXPECT_EQ(C->TextHeight(QStringLiteral("Xg")), TM.tmHeight);
    }
    // A positive height is the cell height.
    C->Font()->SetHeight(20);
    TTextMetric TM;
    C->GetTextMetrics(TM);
    EXPECT_NEAR(TM.tmHeight, 20, 1);
    // Size in points at 96 DPI.
    C->Font()->SetSize(9);
    // 9 points are 9 * 96 / 72 = 12 pixels. The result is negative because a size in points counts
    // the character height without leading.
    EXPECT_EQ(C->Font()->Height(), -12);
}

TEST_F(GraphicsTest, TextOutPlacesTheCellTopOrTheBaseline)
{
    for (unsigned Align : {TA_TOP, TA_BASELINE}) {
        TBitmap B;
        WhiteBitmap(B, 80, 60);
        TCanvas *C = B.Canvas();
        C->Font()->SetHeight(-20);
        // With a clear brush no cell background is painted, so the ink box holds the letter alone.
        C->Brush()->SetStyle(bsClear);
        C->SetTextAlign(Align);
        C->TextOut(5, 30, QStringLiteral("H"));
        TTextMetric TM;
        C->GetTextMetrics(TM);
        const TRect Ink = InkBox(B.Image());
        ASSERT_FALSE(Ink.IsEmpty());
        // "H" stands on the baseline: its ink ends there.
        const int Baseline = Align == TA_TOP ? 30 + TM.tmAscent : 30;
        EXPECT_NEAR(Ink.Bottom, Baseline, 1) << Align;
        EXPECT_GE(Ink.Left, 5);
    }
}

TEST_F(GraphicsTest, TextOutFillsTheCellWithTheBrushUnlessClear)
{
    TBitmap B;
    WhiteBitmap(B, 60, 30);
    TCanvas *C = B.Canvas();
    C->Font()->SetHeight(-12);
    C->Brush()->SetColor(clYellow);
    C->TextOut(2, 2, QStringLiteral("ab"));
    const int W = C->TextWidth(QStringLiteral("ab"));
    EXPECT_EQ(PixelAt(B.Image(), 2, 2), clYellow);
    // The cell spans x from 2 to 2 + W - 1, so column 2 + W is the first one left white. The pen
    // is left at that same x, ready for text that continues the line.
    EXPECT_EQ(PixelAt(B.Image(), 2 + W, 2), clWhite);
    EXPECT_EQ(C->PenPos(), TPoint(2 + W, 2));
}

struct TDrawCase
{
    const char *Name;
    QString Text;
    unsigned Format;
};

TEST_F(GraphicsTest, DrawTextMeasuresWithCalcRect)
{
    TBitmap B;
    WhiteBitmap(B, 200, 200);
    TCanvas *C = B.Canvas();
    C->Font()->SetHeight(-12);
    TTextMetric TM;
    C->GetTextMetrics(TM);
    // The cell height is the unit for the heights below, so the expectations hold for whatever
    // font is in use.
    const int Line = TM.tmHeight;
    const int WordW = C->TextWidth(QStringLiteral("word"));
    struct Case
    {
        const char *Name;
        QString Text;
        unsigned Format;
        int Width;
        // A width of WordW + 2 holds one word, so three words take 3 lines. "\r\n" counts as one
        // break, and DT_SINGLELINE ignores breaks. A word wider than the rectangle is not split
        // but gets a line of its own, hence 3 for "a verylongwordindeed b". Empty text still
        // measures one line.
        int ExpectedLines;
    } Cases[] = {
        {"single", QStringLiteral("word word word"), DT_SINGLELINE, 50, 1},
        {"wrap", QStringLiteral("word word word"), DT_WORDBREAK, WordW + 2, 3},
        {"two words a line", QStringLiteral("word word word word"), DT_WORDBREAK, 2 * WordW + C->TextWidth(" ") + 1, 2},
        {"newlines", QStringLiteral("a\nb\r\nc"), 0, 100, 3},
        {"newlines single", QStringLiteral("a\nb\r\nc"), DT_SINGLELINE, 100, 1},
        {"long word alone", QStringLiteral("a verylongwordindeed b"), DT_WORDBREAK, 20, 3},
        {"empty", QString(), 0, 100, 1},
    };
    for (const Case &K : Cases) {
        // The rectangle starts only 1 pixel high, so the height checked below can come only from
        // the measuring, which moves the bottom and leaves the left and top where they were.
        TRect R(10, 10, 10 + K.Width, 11);
        const int H = DrawText(C, K.Text, -1, R, K.Format | DT_CALCRECT);
        EXPECT_EQ(H, K.ExpectedLines * Line) << K.Name;
        EXPECT_EQ(R.Height(), K.ExpectedLines * Line) << K.Name;
        EXPECT_EQ(R.Left, 10) << K.Name;
        EXPECT_EQ(R.Top, 10) << K.Name;
    }
    // Measuring draws nothing.
    EXPECT_FALSE(HasInk(B.Image(), Rect(0, 0, 200, 200)));
    // The prefix mark takes no room; "&&" is one ampersand.
    TRect R1(0, 0, 100, 0), R2(0, 0, 100, 0), R3(0, 0, 100, 0);
    DrawText(C, QStringLiteral("&File"), -1, R1, DT_CALCRECT | DT_SINGLELINE);
    DrawText(C, QStringLiteral("File"), -1, R2, DT_CALCRECT | DT_SINGLELINE);
    // With DT_NOPREFIX the ampersand is an ordinary character and takes its own width.
    DrawText(C, QStringLiteral("&File"), -1, R3, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(R1.Width(), R2.Width());
    EXPECT_GT(R3.Width(), R2.Width());
    TRect R4(0, 0, 100, 0);
    DrawText(C, QStringLiteral("a&&b"), -1, R4, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(R4.Width(), C->TextWidth(QStringLiteral("a&b")));
}

TEST_F(GraphicsTest, DrawTextLinesKeptShapedGiveTheStringsPixels)
{
    // DrawText keeps the lines it draws shaped by text and font; a line drawn from there has the
    // pixels of the line shaped anew, in every alignment, font and background, and a font that
    // differs in anything (size, weight, slant, family) is shaped for itself.
    struct TCase
    {
        const char *Name;
        QString Text;
        int Height;
        TFontStyles Style;
        const char *Family;
        unsigned Format;
        bool Opaque;
        bool Kept; // drawn from the kept glyphs the second time
    } Cases[] = {
        {"left, centred", QStringLiteral("ř:5, v:2/120"), -12, {}, "DejaVu Sans", DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, false, true},
        {"same text bold", QStringLiteral("ř:5, v:2/120"), -12, {fsBold}, "DejaVu Sans", DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, false, true},
        {"same text larger", QStringLiteral("ř:5, v:2/120"), -15, {}, "DejaVu Sans", DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, false, true},
        {"same text italic", QStringLiteral("ř:5, v:2/120"), -12, {fsItalic}, "DejaVu Sans", DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, false, true},
        {"same text serif", QStringLiteral("ř:5, v:2/120"), -12, {}, "DejaVu Serif", DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, false, true},
        {"centred caption", QStringLiteral("Příjmení"), -12, {}, "DejaVu Sans", DT_CENTER | DT_VCENTER | DT_SINGLELINE, false, true},
        {"right, opaque", QStringLiteral("12 345,75"), -13, {}, "DejaVu Sans", DT_RIGHT | DT_SINGLELINE, true, true},
        {"cut by the rectangle", QStringLiteral("Velmi dlouhý název sloupce"), -12, {}, "DejaVu Sans", DT_LEFT | DT_SINGLELINE, false, true},
        {"wrapped", QStringLiteral("Zrušit všechny filtry"), -12, {}, "DejaVu Sans", DT_CENTER | DT_WORDBREAK, false, true},
        {"accelerator", QStringLiteral("&Soubor"), -12, {}, "DejaVu Sans", DT_LEFT | DT_SINGLELINE, false, true},
        {"underlined: drawn as a string", QStringLiteral("odkaz"), -12, {fsUnderline}, "DejaVu Sans", DT_LEFT | DT_SINGLELINE, false, false},
        {"right to left: drawn as a string", QString::fromUtf16(u"\u05E9\u05DC\u05D5\u05DD 12"), -12, {}, "DejaVu Sans", DT_LEFT | DT_SINGLELINE, false, false},
    };
    // Each call makes a new bitmap and canvas, so the kept lines are the only thing one call can
    // pass on to the next. The result is a copy because the bitmap ends with the call.
    auto Draw = [](const TCase &K) {
        TBitmap B;
        WhiteBitmap(B, 120, 40);
        TCanvas *C = B.Canvas();
        C->Font()->SetName(QString::fromLatin1(K.Family));
        C->Font()->SetHeight(K.Height);
        C->Font()->SetStyle(K.Style);
        C->Font()->SetColor(TColor(0x402010));
        C->Brush()->SetColor(TColor(0xC0E0F0));
        C->Brush()->SetStyle(K.Opaque ? bsSolid : bsClear);
        // Leaves a margin inside the 120 × 40 bitmap, so that text drawn outside the rectangle
        // would show in the comparison too.
        TRect R(4, 3, 104, 33);
        DrawText(C, K.Text, -1, R, K.Format);
        return B.Image().copy();
    };
    // Each line shaped anew, then all kept one after another (the same text in other fonts
    // meets the kept lines of the first), then all drawn from there.
    DrawTextShapes::SetEnabled(false);
    // The reference pictures, one for each case and in the same order, drawn while nothing is
    // kept.
    std::vector<QImage> Anew;
    for (const TCase &K : Cases)
        Anew.push_back(Draw(K));
    DrawTextShapes::SetEnabled(true);
    // Lines kept by earlier drawing would give hits in the first pass, where none are expected.
    DrawTextShapes::Clear();
    // Pass 0 fills the store and pass 1 draws from it. Both are compared with the same references,
    // so keeping a line must not change its first drawing either.
    for (int Pass = 0; Pass < 2; ++Pass)
        for (size_t i = 0; i < std::size(Cases); ++i) {
            const TCase &K = Cases[i];
            SCOPED_TRACE(K.Name);
            SCOPED_TRACE(Pass);
            const int Hits = DrawTextShapes::Hits();
            EXPECT_TRUE(Draw(K) == Anew[i]);
            // No hit may come in pass 0, even for the cases that repeat the first text: a hit
            // there would mean that size, weight, slant or family was ignored in the lookup. In
            // pass 1 only the cases marked Kept may hit; the underlined and right-to-left ones
            // must not.
            EXPECT_EQ(DrawTextShapes::Hits() > Hits, Pass == 1 && K.Kept);
            // Two blank pictures would also compare equal, so each reference must hold some ink.
            EXPECT_TRUE(HasInk(Anew[i], Rect(0, 0, 120, 40)));
        }
    // Off, nothing is kept or counted.
    DrawTextShapes::SetEnabled(false);
    const int Misses = DrawTextShapes::Misses();
    Draw(Cases[0]);
    EXPECT_EQ(DrawTextShapes::Misses(), Misses);
    // The switch is not tied to a canvas and outlives this test, so it is left on for the drawing
    // that follows.
    DrawTextShapes::SetEnabled(true);
}

TEST_F(GraphicsTest, DrawTextAlignsAndClips)
{
    struct Case
    {
        const char *Name;
        unsigned Format;
        // Where the ink must lie, relative to the 100 × 40 rectangle at (10, 10).
        bool Left, Right, Top, Bottom;
    } Cases[] = {
        {"top left", DT_SINGLELINE, true, false, true, false},
        {"right", DT_SINGLELINE | DT_RIGHT, false, true, true, false},
        {"bottom", DT_SINGLELINE | DT_BOTTOM, true, false, false, true},
        {"vcenter only with single line", DT_VCENTER, true, false, true, false},
    };
    for (const Case &K : Cases) {
        TBitmap B;
        WhiteBitmap(B, 120, 60);
        TCanvas *C = B.Canvas();
        C->Font()->SetHeight(-12);
        C->Brush()->SetStyle(bsClear);
        TRect R(10, 10, 110, 50);
        DrawText(C, QStringLiteral("Ab"), -1, R, K.Format);
        const TRect Ink = InkBox(B.Image());
        ASSERT_FALSE(Ink.IsEmpty()) << K.Name;
        // The limits lie 20 pixels inside the left and right edges and 10 inside the top and
        // bottom ones: 10 + 20 = 30, 110 - 20 = 90, 10 + 10 = 20, 50 - 10 = 40. Each comparison
        // must match its flag both ways, so text that fills the whole rectangle fails as well.
        EXPECT_EQ(Ink.Left < 30, K.Left) << K.Name;
        EXPECT_EQ(Ink.Right > 90, K.Right) << K.Name;
        EXPECT_EQ(Ink.Top < 20, K.Top) << K.Name;
        EXPECT_EQ(Ink.Bottom > 40, K.Bottom) << K.Name;
    }
    // Centred both ways.
    TBitmap B;
    WhiteBitmap(B, 120, 60);
    TCanvas *C = B.Canvas();
    C->Font()->SetHeight(-12);
    C->Brush()->SetStyle(bsClear);
    TRect R(10, 10, 110, 50);
    DrawText(C, QStringLiteral("Ab"), -1, R, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    const TRect Ink = InkBox(B.Image());
    // The rectangle's centre is ((10 + 110) / 2, (10 + 50) / 2) = (60, 30).
    EXPECT_NEAR((Ink.Left + Ink.Right) / 2, 60, 3);
    // It is the cell that gets centred, not the ink. "Ab" has no descender, so its ink sits off
    // the middle of the cell and needs a wider tolerance.
    EXPECT_NEAR((Ink.Top + Ink.Bottom) / 2, 30, 4);
    // Clipped to the rectangle unless DT_NOCLIP.
    for (bool NoClip : {false, true}) {
        TBitmap B2;
        WhiteBitmap(B2, 120, 60);
        B2.Canvas()->Font()->SetHeight(-20);
        B2.Canvas()->Brush()->SetStyle(bsClear);
        // 10 × 10 pixels for four wide letters 20 pixels high, so the text is sure to reach past
        // the right and the bottom.
        TRect Small(10, 10, 20, 20);
        DrawText(B2.Canvas(), QStringLiteral("WWWW"), -1, Small, DT_SINGLELINE | (NoClip ? DT_NOCLIP : 0));
        EXPECT_EQ(HasInk(B2.Image(), Rect(20, 0, 120, 60)), NoClip);
        EXPECT_EQ(HasInk(B2.Image(), Rect(0, 20, 120, 60)), NoClip);
    }
}

TEST_F(GraphicsTest, DrawTextEllipsisAndPrefixUnderline)
{
    TBitmap B;
    WhiteBitmap(B, 200, 40);
    TCanvas *C = B.Canvas();
    C->Font()->SetHeight(-12);
    // Limits are given as multiples of a measured text, so they cut the strings at a similar place
    // in any font.
    const int Width = C->TextWidth(QStringLiteral("abcdef"));
    struct Case
    {
        unsigned Format;
        QString Text;
        int MaxWidth;
    } Cases[] = {
        {DT_END_ELLIPSIS, QStringLiteral("abcdefghijklmnopqrstuvwxyz"), Width},
        {DT_PATH_ELLIPSIS, QStringLiteral("/usr/share/very/long/folder/file.txt"), 3 * Width},
        {DT_WORD_ELLIPSIS, QStringLiteral("alpha beta gamma delta"), 2 * Width},
    };
    for (const Case &K : Cases) {
        TRect R(0, 0, K.MaxWidth, 20);
        DrawText(C, K.Text, -1, R, K.Format | DT_SINGLELINE | DT_CALCRECT);
        // The measured width counts the ellipsis, so the shortened line with its dots must still
        // fit the limit.
        EXPECT_LE(R.Width(), K.MaxWidth) << K.Text.toStdString();
        EXPECT_GT(R.Width(), 0);
    }
    // The path form keeps the file name.
    TRect R(0, 0, 3 * Width, 20);
    DrawText(C, QStringLiteral("/usr/share/very/long/folder/file.txt"), -1, R, DT_PATH_ELLIPSIS | DT_SINGLELINE | DT_CALCRECT);
    // Shortening a path takes characters out before the last part, so the result can never be
    // narrower than "/file.txt" alone.
    EXPECT_GE(R.Width(), C->TextWidth(QStringLiteral("/file.txt")));

    // DT_MODIFYSTRING hands back the shortened line; without it, or when the line fits, the text
    // stays as it was.
    const struct
    {
        unsigned Format;
        int MaxWidth;
        bool Shortened;
    } Modify[] = {{DT_END_ELLIPSIS | DT_MODIFYSTRING, Width, true}, {DT_END_ELLIPSIS, Width, false},
        {DT_END_ELLIPSIS | DT_MODIFYSTRING, 400, false}};
    for (const auto &K : Modify) {
        // Made anew for each case, because DrawText may write the shortened line back into it.
        QString Text = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
        TRect M(0, 0, K.MaxWidth, 20);
        DrawText(C, Text, -1, M, K.Format | DT_SINGLELINE | DT_NOPREFIX);
        // The line ends in three full stops, not in the single ellipsis character. Only the first
        // case is both too narrow and allowed to change the string.
        EXPECT_EQ(Text.endsWith(QStringLiteral("...")), K.Shortened) << Text.toStdString();
        EXPECT_TRUE(Text.startsWith(QStringLiteral("abc")));
        if (K.Shortened) {
            EXPECT_LE(C->TextWidth(Text), K.MaxWidth);
        }
    }

    // The accelerator character is underlined; with DT_HIDEPREFIX or DT_NOPREFIX it is not.
    auto Underline = [&](unsigned Format) {
        TBitmap U;
        WhiteBitmap(U, 60, 30);
        U.Canvas()->Font()->SetHeight(-14);
        U.Canvas()->Brush()->SetStyle(bsClear);
        // The ascent gives the baseline at y = 2 + tmAscent. The strip looked at starts one row
        // below that and ends with the cell at 2 + tmHeight, so the foot of the letter itself is
        // left out.
        TTextMetric TM;
        U.Canvas()->GetTextMetrics(TM);
        TRect R(2, 2, 60, 30);
        DrawText(U.Canvas(), QStringLiteral("&o"), -1, R, Format | DT_SINGLELINE);
        // "o" has no descender, so ink below the baseline is the underline.
        return HasInk(U.Image(), Rect(2, 2 + TM.tmAscent + 1, 60, 2 + TM.tmHeight));
    };
    EXPECT_TRUE(Underline(0));
    EXPECT_FALSE(Underline(DT_HIDEPREFIX));
    EXPECT_FALSE(Underline(DT_NOPREFIX));
}

TEST_F(GraphicsTest, DrawTextSkipsInkForTheNoneColourAndCountLimitsTheText)
{
    TBitmap B;
    WhiteBitmap(B, 100, 30);
    TCanvas *C = B.Canvas();
    C->Font()->SetHeight(-12);
    C->Font()->SetColor(clNone);
    C->Brush()->SetStyle(bsClear);
    TRect R(0, 0, 100, 30);
    DrawText(C, QStringLiteral("Text"), -1, R, DT_SINGLELINE);
    EXPECT_FALSE(HasInk(B.Image(), Rect(0, 0, 100, 30)));
    TRect R2(0, 0, 100, 0);
    // A count of 4 measures "Text" only; -1 elsewhere means the whole string.
    DrawText(C, QStringLiteral("Textual"), 4, R2, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(R2.Width(), C->TextWidth(QStringLiteral("Text")));
    // Without a canvas the call returns 0 instead of failing.
    EXPECT_EQ(DrawText(nullptr, QStringLiteral("x"), -1, R2, 0), 0);
}

TEST_F(GraphicsTest, ClipRegionsAndWindowOriginApplyToDrawing)
{
    TBitmap B;
    WhiteBitmap(B, 40, 40);
    TCanvas *C = B.Canvas();
    C->Brush()->SetColor(clBlack);
    // Taken before any clip is set, so restoring it must remove the clip altogether, not just
    // bring back a wider one.
    const int Saved = C->SaveDC();
    C->IntersectClipRect(Rect(0, 0, 20, 40));
    // The two calls add up: what remains is the left 20 columns without their top left 10 × 10
    // square. The order matters, since there must be an area to cut from.
    C->ExcludeClipRect(Rect(0, 0, 10, 10));
    C->FillRect(Rect(0, 0, 40, 40));
    ASSERT_TRUE(C->RestoreDC(Saved));
    EXPECT_FALSE(C->HasClipRegion());
    const QImage Img = B.Image().copy();
    EXPECT_EQ(PixelAt(Img, 5, 5), clWhite);   // excluded
    EXPECT_EQ(PixelAt(Img, 15, 5), clBlack);  // inside
    EXPECT_EQ(PixelAt(Img, 5, 15), clBlack);
    EXPECT_EQ(PixelAt(Img, 25, 25), clWhite); // outside the intersection

    // Window origin (5, 5): logical (5, 5) is device (0, 0).
    TBitmap B2;
    WhiteBitmap(B2, 20, 20);
    TPoint Old;
    SetWindowOrgEx(B2.Canvas(), 5, 5, &Old);
    // The origin in force before the call is handed back, here the default (0, 0).
    EXPECT_EQ(Old, TPoint());
    B2.Canvas()->Brush()->SetColor(clRed);
    B2.Canvas()->FillRect(Rect(5, 5, 7, 7));
    EXPECT_EQ(PixelAt(B2.Image(), 0, 0), clRed);
    // Logical 5 to 7 is device 0 to 2 with the end left out, so device pixels 0 and 1 are red and
    // 2 is not.
    EXPECT_EQ(PixelAt(B2.Image(), 2, 2), clWhite);
    // Reading through the canvas uses logical coordinates as drawing does: (6, 6) is device (1,
    // 1).
    EXPECT_EQ(B2.Canvas()->Pixels(6, 6), clRed);

    // A selected region clips in device coordinates, whatever the origin.
    HRGN Rgn = CreateRectRgn(10, 10, 12, 12);
    SelectClipRgn(B2.Canvas(), Rgn);
    B2.Canvas()->Brush()->SetColor(clBlue);
    // With the origin at (5, 5) this fill covers device -5 to 35, so only the region limits it.
    // Were the region shifted by the origin, it would lie at 5 to 7 and (10, 10) would stay white.
    B2.Canvas()->FillRect(Rect(0, 0, 40, 40));
    EXPECT_EQ(PixelAt(B2.Image(), 10, 10), clBlue);
    EXPECT_EQ(PixelAt(B2.Image(), 12, 12), clWhite);
    EXPECT_TRUE(DeleteObject(Rgn));
    // The first call ended the handle, so a second one on the same value must report failure.
    EXPECT_FALSE(DeleteObject(Rgn));
}

TEST_F(GraphicsTest, RegionsCombine)
{
    HRGN A = CreateRectRgn(0, 0, 10, 10);
    HRGN B = CreateRectRgn(5, 5, 15, 15);
    // Starts empty, since CombineRgn writes into a region that already exists and does not create
    // one.
    HRGN D = CreateRectRgn(0, 0, 0, 0);
    struct Case
    {
        int Mode;
        int Type;
        // One point that must be in the result and one that must not. The squares overlap in 5 to
        // 10: (6, 6) is in both, (2, 2) only in A, (12, 12) only in B and (12, 2) in neither.
        TPoint In, Out;
    } Cases[] = {
        {RGN_AND, SIMPLEREGION, {6, 6}, {2, 2}},
        {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
        {RGN_DIFF, COMPLEXREGION, {2, 2}, {6, 6}},
        {RGN_XOR, COMPLEXREGION, {12, 12}, {6, 6}},
    };
    for (const Case &K : Cases) {
        EXPECT_EQ(CombineRgn(D, A, B, K.Mode), K.Type) << K.Mode;
        EXPECT_TRUE(PtInRegion(D, K.In.X, K.In.Y)) << K.Mode;
        EXPECT_FALSE(PtInRegion(D, K.Out.X, K.Out.Y)) << K.Mode;
    }
    TRect Box;
    // The loop left the xor result in D, so the intersection is built again before its box is
    // read.
    CombineRgn(D, A, B, RGN_AND);
    EXPECT_EQ(GetRgnBox(D, Box), SIMPLEREGION);
    EXPECT_EQ(Box, Rect(5, 5, 10, 10));
    HRGN Empty = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(D, A, Empty, RGN_AND), NULLREGION);
    // A number that is no region handle gives RGN_ERROR, which differs from NULLREGION, the valid
    // answer for an empty result.
    EXPECT_EQ(CombineRgn(D, A, 999999, RGN_AND), RGN_ERROR);
    for (HRGN R : {A, B, D, Empty})
        DeleteObject(R);
}

TEST_F(GraphicsTest, PatternBrushTilesFromTheDeviceOriginInTextAndBackgroundColours)
{
    TBitmap Mono(8, 8);
    Mono.SetMonochrome(true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            Mono.Image().setPixel(x, y, ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u);
    TBitmap B;
    WhiteBitmap(B, 20, 20);
    TCanvas *C = B.Canvas();
    C->Brush()->SetBitmap(&Mono);
    // A monochrome pattern carries no colours of its own: its black pixels take the text colour
    // and its white ones the background colour, whatever the brush colour is.
    C->SetTextColor(clRed);
    C->SetBkColor(clBlue);
    C->FillRect(Rect(3, 3, 13, 13));
    const QImage &Img = B.Image();
    EXPECT_EQ(PixelAt(Img, 4, 4), clRed);  // (4 + 4) even: black in the pattern → text colour
    EXPECT_EQ(PixelAt(Img, 4, 5), clBlue); // odd: white → background colour
    EXPECT_EQ(PixelAt(Img, 3, 3), clRed);
    EXPECT_EQ(PixelAt(Img, 13, 13), clWhite);
}

TEST_F(GraphicsTest, BitBltWithAMonochromeMaskPaintsTheBrushWhereTheMaskIsBlack)
{
    // The embossing operation $E20746: where the mask is black the brush is painted, elsewhere
    // the destination stays.
    TBitmap Mask(4, 4);
    Mask.SetMonochrome(true);
    Mask.Canvas()->Brush()->SetColor(clWhite);
    Mask.Canvas()->FillRect(Rect(0, 0, 4, 4));
    Mask.Canvas()->Brush()->SetColor(clBlack);
    Mask.Canvas()->FillRect(Rect(1, 1, 3, 3));
    TBitmap B;
    WhiteBitmap(B, 10, 10);
    TCanvas *C = B.Canvas();
    C->Brush()->SetColor(0xA0A0A0);
    // These colours turn the mask round on its way in: black mask pixels become white, all bits
    // set, and white ones become black. The operation computes D xor (S and (P xor D)), which
    // gives the brush P where S is all ones and the destination D where S is zero. With the
    // colours swapped, the border would be painted instead of the middle.
    C->SetTextColor(clWhite);
    C->SetBkColor(clBlack);
    ASSERT_TRUE(BitBlt(C, 2, 2, 4, 4, Mask.Canvas(), 0, 0, 0x00E20746));
    // Mask pixel (1, 1) lands on (2 + 1, 2 + 1) and is black, so the brush shows. (2, 2) and (5,
    // 5) are the mask's white corners (0, 0) and (3, 3).
    EXPECT_EQ(PixelAt(B.Image(), 3, 3), 0xA0A0A0);
    EXPECT_EQ(PixelAt(B.Image(), 2, 2), clWhite);
    EXPECT_EQ(PixelAt(B.Image(), 5, 5), clWhite);
}

TEST_F(GraphicsTest, AlphaBlendingDrawsThirtyTwoBitBitmapsOverTheCanvas)
{
    TBitmap Src(2, 1);
    Src.SetPixelFormat(pf32bit);
    Src.SetAlphaFormat(afDefined);
    // Pixels are stored premultiplied. Black at alpha 128 over white leaves 255 - 128 = 127 of the
    // white.
    Src.Image().setPixel(0, 0, qPremultiply(qRgba(0, 0, 0, 128)));
    // At alpha 0 premultiplying leaves nothing of the red, so the canvas beneath must come through
    // unchanged.
    Src.Image().setPixel(1, 0, qPremultiply(qRgba(255, 0, 0, 0)));
    TBitmap B;
    WhiteBitmap(B, 4, 4);
    B.Canvas()->Draw(0, 0, &Src);
    const QImage &Img = B.Image();
    EXPECT_NEAR(qRed(Img.pixel(0, 0)), 127, 2);
    EXPECT_EQ(PixelAt(Img, 1, 0), clWhite);
    // Without alpha the same pixels draw opaque.
    Src.SetAlphaFormat(afIgnored);
    TBitmap B2;
    WhiteBitmap(B2, 4, 4);
    B2.Canvas()->Draw(0, 0, &Src);
    EXPECT_EQ(PixelAt(B2.Image(), 0, 0), clBlack);
}

TEST_F(GraphicsTest, LanczosKeepsFlatAreasAndAveragesWhenShrinking)
{
    // Premultiplied, the red is stored as about 200 * 128 / 255 = 100, which is the value the
    // resampled pixels are compared with.
    QImage Flat(16, 16, QImage::Format_ARGB32_Premultiplied);
    Flat.fill(qPremultiply(qRgba(200, 100, 50, 128)));
    const QImage Up = ResampleLanczos(Flat, Rect(0, 0, 16, 16), 37, 23);
    ASSERT_EQ(Up.size(), QSize(37, 23));
    // At the two corners the filter reaches beyond the source, so the weights that remain must
    // still add up to one. Otherwise alpha would move away from 128 there while the middle stayed
    // right.
    for (QPoint P : {QPoint(0, 0), QPoint(18, 11), QPoint(36, 22)}) {
        const QRgb C = Up.pixel(P);
        EXPECT_EQ(qAlpha(C), 128);
        EXPECT_NEAR(qRed(C), qRed(Flat.pixel(0, 0)), 1);
    }
    // A fine checkerboard shrinks to its average grey.
    QImage Check(32, 32, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            Check.setPixel(x, y, ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u);
    // Four source pixels go into each target pixel along both axes. A filter that did not widen
    // with the shrinking would pick single black or white pixels instead of a grey near 128.
    const QImage Down = ResampleLanczos(Check, Rect(0, 0, 32, 32), 8, 8);
    EXPECT_NEAR(qRed(Down.pixel(4, 4)), 128, 6);
    // Colour never exceeds alpha (valid premultiplied pixels), even with ringing at hard edges.
    QImage Edge(8, 8, QImage::Format_ARGB32_Premultiplied);
    Edge.fill(0);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            Edge.setPixel(x, y, 0xFFFFFFFFu);
    // The filter has negative lobes, so next to the step from 0 to 255 the raw sums go below 0 and
    // above 255. They have to be limited in a way that keeps colour within alpha.
    const QImage E = ResampleLanczos(Edge, Rect(0, 0, 8, 8), 21, 21);
    for (int y = 0; y < E.height(); ++y)
        for (int x = 0; x < E.width(); ++x) {
            const QRgb C = E.pixel(x, y);
            // ASSERT stops at the first bad pixel, instead of reporting up to 441 of them. The
            // picture is grey, so red stands for the other colours.
            ASSERT_LE(qRed(C), qAlpha(C));
        }
    // A target with no width gives a null image.
    EXPECT_TRUE(ResampleLanczos(Flat, Rect(0, 0, 16, 16), 0, 5).isNull());
}

TEST_F(GraphicsTest, Bitmap32PixelsDrawModesAndRotation)
{
    TBitmap32 A(3, 2);
    A.Clear(Color32(10, 20, 30, 255));
    // Colours go in and come out unpremultiplied. The way through the stored form may round, hence
    // the tolerance of 1 on the red below.
    A.SetPixel(2, 0, Color32(255, 0, 0, 128));
    EXPECT_EQ(A.Pixel(0, 0), Color32(10, 20, 30, 255));
    EXPECT_NEAR(int((A.Pixel(2, 0) >> 16) & 0xFF), 255, 1);
    // Reading outside the bitmap gives 0 and does not touch memory beyond it.
    EXPECT_EQ(A.Pixel(5, 5), 0u);
    // The sides change places, and pixel (x, y) of the 3 × 2 bitmap goes to (1 - y, x), so the
    // marked (2, 0) is found at (1, 2).
    A.Rotate90();
    EXPECT_EQ(A.Width(), 2);
    EXPECT_EQ(A.Height(), 3);
    // Clockwise: the top-right corner goes to the bottom right.
    EXPECT_EQ(A.Pixel(1, 2) >> 24, 128u);

    TBitmap32 Dst(4, 4);
    Dst.Clear(clWhite32);
    TBitmap32 Src(4, 4);
    Src.Clear(Color32(0, 0, 0, 0));
    Src.SetDrawMode(dmBlend);
    Dst.Draw(0, 0, Src);
    EXPECT_EQ(Dst.Pixel(1, 1), clWhite32);
    // Opaque drawing replaces the target's pixels, alpha included, so a transparent source now
    // wipes out the white that blending left in place.
    Src.SetDrawMode(dmOpaque);
    Dst.Draw(0, 0, Src);
    EXPECT_EQ(Dst.Pixel(1, 1) >> 24, 0u);
    // Lanczos stretch through Draw.
    TBitmap32 Big(8, 8);
    Src.Clear(Color32(0, 0, 255));
    Src.SetResampler(rkLanczos);
    // Stretches 4 × 4 to 8 × 8. The source is one flat colour, so the filter must give back
    // exactly that colour.
    Big.Draw(Big.BoundsRect(), Src.BoundsRect(), Src);
    EXPECT_EQ(Big.Pixel(4, 4), Color32(0, 0, 255));
}

// Drawn opaque, every pixel shows its own colour at full alpha, whether the bitmap is opaque all
// over (drawn as it is) or has pixels of less alpha (unpremultiplied first); ResetAlpha leaves
// opaque rows alone and changes the others.
TEST_F(GraphicsTest, Bitmap32DrawnOpaqueAndAlphaReset)
{
    struct Case
    {
        const char *what;
        TColor32 pixel;   // at (1, 1); the rest is opaque
        TColor32 drawn;   // what an opaque draw puts on white
    };
    const Case cases[] = {
        {"opaque all over", Color32(10, 20, 30, 255), Color32(10, 20, 30, 255)},
        {"half transparent red", Color32(255, 0, 0, 128), Color32(255, 0, 0, 255)},
        {"transparent", Color32(0, 0, 0, 0), Color32(0, 0, 0, 255)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap32 Src(3, 3);
        Src.Clear(Color32(40, 50, 60, 255));
        // A single pixel of less alpha is enough to make the bitmap no longer opaque all over,
        // which takes the other way of drawing.
        Src.SetPixel(1, 1, c.pixel);
        Src.SetDrawMode(dmOpaque);
        TBitmap32 Target(3, 3);
        Target.Clear(clWhite32);
        Src.DrawTo(Target.Canvas(), 0, 0);
        const TColor32 Got = Target.Pixel(1, 1);
        EXPECT_EQ(Got >> 24, 255u);
        // Half transparent red is stored with a red of 128. Drawn without unpremultiplying it
        // would come out as 128, far outside the tolerance that allows for rounding.
        for (int Shift : {16, 8, 0})
            EXPECT_NEAR(int((Got >> Shift) & 0xFF), int((c.drawn >> Shift) & 0xFF), 1) << Shift;
        EXPECT_EQ(Target.Pixel(0, 0), Color32(40, 50, 60, 255));
    }

    TBitmap32 A(4, 3);
    A.Clear(Color32(40, 50, 60, 255));
    // Blue at alpha 0 is stored premultiplied as nothing, so raising the alpha cannot bring the
    // blue back: the pixel turns black, not blue.
    A.SetPixel(2, 1, Color32(0, 0, 255, 0));
    const TColor32 Opaque = A.Pixel(0, 0);
    A.ResetAlpha(255);
    EXPECT_EQ(A.Pixel(2, 1), Color32(0, 0, 0, 255));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Includes the other pixels of row 1, which is gone through because of the changed
            // pixel but must keep its opaque ones as they were.
            if (x != 2 || y != 1) {
                EXPECT_EQ(A.Pixel(x, y), Opaque) << x << "," << y;
            }
        }
    }
    // Now every pixel has alpha 255 and none has the 128 wanted, so being opaque must not be a
    // reason to skip a row.
    A.ResetAlpha(128);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(A.Pixel(0, y) >> 24, 128u) << y;
}

TEST_F(GraphicsTest, PngRoundTripAndBadDataLeavesThePictureAlone)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    TBitmap32 A(5, 4);
    A.Clear(Color32(1, 2, 3, 200));
    const QString File = Dir.filePath(QStringLiteral("a.png"));
    A.SaveToFile(File);
    TPngImage P;
    P.LoadFromFile(File);
    EXPECT_EQ(P.Width(), 5);
    EXPECT_EQ(qAlpha(P.Image().pixel(0, 0)), 200);

    TBytesStream Junk(QByteArray("not a picture"));
    // The new data must be decoded before the old picture is given up. The width checked next is
    // still that of the file loaded above.
    EXPECT_THROW(P.LoadFromStream(Junk), EInvalidGraphic);
    EXPECT_EQ(P.Width(), 5);
    EXPECT_THROW(P.LoadFromFile(Dir.filePath(QStringLiteral("missing.png"))), EFOpenError);
    // The folder does not exist, so the file cannot be created. That raises a different exception
    // from a file that cannot be opened for reading.
    EXPECT_THROW(A.SaveToFile(Dir.filePath(QStringLiteral("no/such/dir/x.png"))), EFCreateError);

    TBitmap B;
    // The bitmap has to become 32-bit to hold the picture's alpha.
    B.Assign(&P);
    EXPECT_EQ(B.PixelFormat(), pf32bit);
    TBytesStream S;
    P.SaveToStream(S);
    // Saving leaves the position at the end of the data, so the stream must be rewound before it
    // is read.
    S.SetPosition(0);
    TPngImage Q;
    Q.LoadFromStream(S);
    EXPECT_EQ(Q.Image().pixel(4, 3), P.Image().pixel(4, 3));
}

} // namespace

TEST_F(GraphicsTest, DrawEdgeDrawsInnerEdgesOnTheSidesAsked)
{
    const TColor Light = ColorToRGB(clBtnHighlight), Dark = ColorToRGB(clBtnShadow);
    struct TCase
    {
        UINT Edge, Flags;
        TColor TopLeft, BottomRight;
        TRect Adjusted;
    } Cases[] = {
        {BDR_RAISEDINNER, BF_RECT, Light, Dark, Rect(2, 2, 20, 14)},
        {BDR_SUNKENINNER, BF_RECT | BF_ADJUST, Dark, Light, Rect(3, 3, 19, 13)},
    };
    for (const TCase &T : Cases) {
        TBitmap B;
        WhiteBitmap(B, 24, 18);
        B.Canvas()->Brush()->SetColor(clLime);
        // Made anew for each case, because BF_ADJUST changes the rectangle passed in. The edge
        // lies in columns 2 and 19 and rows 2 and 13.
        TRect R = Rect(2, 2, 20, 14);
        ASSERT_TRUE(DrawEdge(B.Canvas(), R, T.Edge, T.Flags));
        const QImage &Img = B.Image();
        EXPECT_EQ(PixelAt(Img, 2, 8), T.TopLeft);
        EXPECT_EQ(PixelAt(Img, 10, 2), T.TopLeft);
        EXPECT_EQ(PixelAt(Img, 19, 8), T.BottomRight);
        EXPECT_EQ(PixelAt(Img, 10, 13), T.BottomRight);
        EXPECT_EQ(PixelAt(Img, 19, 2), T.BottomRight) << "the corner belongs to the dark side";
        EXPECT_EQ(PixelAt(Img, 10, 8), clWhite) << "nothing filled";
        EXPECT_EQ(PixelAt(Img, 20, 8), clWhite);
        // With BF_ADJUST the rectangle shrinks by the one pixel drawn on each side, to what is
        // left inside the edge. Without the flag it must come back as it was.
        EXPECT_EQ(R, T.Adjusted);
        EXPECT_EQ(B.Canvas()->Brush()->Color(), clLime) << "the brush is kept";
    }
    // Only the sides asked for.
    TBitmap B;
    WhiteBitmap(B, 24, 18);
    TRect R = Rect(2, 2, 20, 14);
    DrawEdge(B.Canvas(), R, BDR_RAISEDINNER, BF_BOTTOM);
    EXPECT_EQ(PixelAt(B.Image(), 10, 13), Dark);
    EXPECT_EQ(PixelAt(B.Image(), 2, 8), clWhite);
    // Without a canvas the call reports failure.
    EXPECT_FALSE(DrawEdge(nullptr, R, BDR_RAISEDINNER, BF_RECT));
}

TEST_F(GraphicsTest, JpegPicturesReadBackNearTheirColoursAndBadDataRaises)
{
    TBitmap Src;
    WhiteBitmap(Src, 32, 16);
    Src.Canvas()->Brush()->SetColor(clRed);
    // The left half is red and the right half stays white, so the colours meet at x = 16.
    Src.Canvas()->FillRect(Rect(0, 0, 16, 16));
    TJPEGImage J;
    J.Assign(&Src);
    TMemoryStream S;
    J.SaveToStream(S);
    ASSERT_GT(S.Size(), 0);
    S.SetPosition(0);
    TJPEGImage Back;
    Back.LoadFromStream(S);
    ASSERT_EQ(Back.Width(), 32);
    ASSERT_EQ(Back.Height(), 16);
    // The format loses detail near a change of colour, so the samples are taken at x = 4 and x =
    // 28, each 12 pixels from the edge, and are held only to wide limits.
    const QRgb Red = Back.ToImage().pixel(4, 8), White = Back.ToImage().pixel(28, 8);
    EXPECT_GT(qRed(Red), 200);
    EXPECT_LT(qGreen(Red), 60);
    EXPECT_GT(qBlue(White), 200);

    TMemoryStream Bad;
    Bad.WriteBytes(QByteArray("not a picture"));
    // Writing moved the position to the end. Rewinding makes the reader meet the wrong bytes and
    // not merely an empty rest of the stream.
    Bad.SetPosition(0);
    EXPECT_THROW(Back.LoadFromStream(Bad), EInvalidGraphic);
    EXPECT_EQ(Back.Width(), 32) << "a failed read keeps the picture";
}
