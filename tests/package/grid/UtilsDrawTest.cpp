// The drawing routines of the grid family, read back pixel by pixel: the cell button's place and
// picture, dotted lines under any window origin, gradients, darker colours, and the cell texts,
// which paint the same pixels whether their layout is kept or made anew.
#include "package/grid/Utils.h"

#include "package/richtext/HxHTMLTextPaintCache.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStripGenerator.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

// A white image and a canvas drawing on it.
struct TCellSurface
{
    QImage Img;
    TCanvas C;
    TCellSurface(int W, int H) : Img(W, H, QImage::Format_ARGB32_Premultiplied)
    {
        Img.fill(Qt::white);
        C.BindDevice(&Img);
        C.Font()->SetName(QStringLiteral("DejaVu Sans"));
        C.Font()->SetHeight(-12);
    }
    TColor At(int X, int Y)
    {
        C.Flush();
        return BaseTest::PixelAt(Img, X, Y);
    }
    const QImage &Pixels()
    {
        C.Flush();
        return Img;
    }
};

class GridUtilsDraw : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        BaseTest::TFormTest::SetUp();
        CellTextCache::Clear();
        CellTextCache::SetEnabled(true);
    }
    void TearDown() override
    {
        CellTextCache::SetEnabled(true);
        BaseTest::TFormTest::TearDown();
    }
};

} // namespace

TEST_F(GridUtilsDraw, CellButtonPlaceAtBothDensities)
{
    EXPECT_EQ(GetButtonRect(Form.get(), TRect(0, 0, 100, 20), false), TRect(86, 4, 99, 17));
    EXPECT_EQ(GetButtonRect(Form.get(), TRect(0, 0, 100, 20), true), TRect(85, 4, 98, 17));
    EXPECT_EQ(GetButtonRect(Form.get(), TRect(0, 0, 100, 10), false).Height(), 7);
    EXPECT_EQ(GetButtonRect(Form.get(), TRect(0, 30, 100, 50), false), TRect(86, 34, 99, 47));
    // A narrow cell puts the button at its left edge, never before 0.
    EXPECT_EQ(GetButtonRect(Form.get(), TRect(0, 0, 8, 20), false).Left, 0);
    BaseTest::TTestZpForm Big(144);
    const TRect R = GetButtonRect(&Big, TRect(0, 0, 150, 30), false);
    EXPECT_EQ(R.Width(), 20);
    EXPECT_EQ(R.Height(), 20);
    EXPECT_EQ(R.Right, 149);
}

TEST_F(GridUtilsDraw, CellButtonPictureComesFromTheCoreList)
{
    TCellSurface S(40, 20);
    // Without pictures nothing is drawn.
    DrawButtonRect(Form.get(), TRect(2, 2, 15, 15), &S.C);
    EXPECT_EQ(S.At(8, 8), clWhite);
    QImage Strip = MakeEmptyStrip(16, 400);
    QPainter P(&Strip);
    EnterStripCell(P, 359, 16);
    P.fillRect(0, 0, 16, 16, QColor(0x20, 0x60, 0xC0));
    P.end();
    GetZpCore()->GetDPIInfoForDPI(96)->GetCoreZpImageList(ilt16, true)->LoadFromImage(Strip);
    DrawButtonRect(Form.get(), TRect(2, 2, 15, 15), &S.C);
    EXPECT_EQ(S.At(8, 8), TColor(RGB(0x20, 0x60, 0xC0)));
    EXPECT_EQ(S.At(1, 1), clWhite);
}

TEST_F(GridUtilsDraw, DottedLinesKeepTheirDotsUnderAnyOrigin)
{
    // Logical pixels; the dots of a vertical line at x = 4 must sit on the odd rows and those of
    // a horizontal line at y = 4 on the odd columns, whatever the window origin.
    for (TPoint Org : {TPoint(0, 0), TPoint(1, 0), TPoint(0, 1), TPoint(1, 1), TPoint(-3, -6)}) {
        TCellSurface S(20, 20);
        S.C.SetWindowOrg(Org);
        S.C.Pen()->SetColor(clRed);
        S.C.Brush()->SetColor(clBlue);
        S.C.MoveTo(4, 1);
        EXPECT_TRUE(GridUtils::DottedLineTo(&S.C, 4, 8));
        EXPECT_EQ(S.C.PenPos(), TPoint(4, 8));
        S.C.MoveTo(6, 4);
        EXPECT_TRUE(GridUtils::DottedLineTo(&S.C, 12, 4));
        EXPECT_FALSE(GridUtils::DottedLineTo(&S.C, 14, 9));
        EXPECT_EQ(S.C.PenPos(), TPoint(12, 4));
        auto At = [&](int X, int Y) { return S.At(X - Org.X, Y - Org.Y); };
        for (int Y = 1; Y < 8; ++Y)
            EXPECT_EQ(At(4, Y), Y % 2 ? clRed : clBlue) << Org.X << "," << Org.Y << " y " << Y;
        for (int X = 6; X < 12; ++X)
            EXPECT_EQ(At(X, 4), X % 2 ? clRed : clBlue) << Org.X << "," << Org.Y << " x " << X;
        EXPECT_EQ(At(4, 8), clWhite);
        EXPECT_EQ(S.C.Brush()->Bitmap(), nullptr);
    }
    // The frame: its four edges dotted, the inside untouched.
    TCellSurface S(20, 20);
    S.C.Pen()->SetColor(clBlack);
    S.C.Brush()->SetColor(clWhite);
    DrawDotFrame(&S.C, TRect(2, 2, 12, 10));
    EXPECT_EQ(S.At(3, 2), clBlack);
    EXPECT_EQ(S.At(11, 4), clBlack);
    EXPECT_EQ(S.At(2, 5), clBlack);
    EXPECT_EQ(S.At(4, 9), clBlack);
    EXPECT_EQ(S.At(6, 6), clWhite);
    EXPECT_EQ(S.At(12, 5), clWhite);
}

TEST_F(GridUtilsDraw, GradientsStepPerRowInEitherByteOrder)
{
    TCellSurface S(10, 12);
    // Red to blue over 11 rows (0..10): hundredths, so each row moves by 2318 / 100.
    DrawGradient(&S.C, TRect(0, 0, 10, 10), 0xFF0000, 0x0000FF, false);
    EXPECT_EQ(S.At(5, 0), TColor(RGB(255, 0, 0)));
    EXPECT_EQ(S.At(5, 1), TColor(RGB(231, 0, 23)));
    EXPECT_EQ(S.At(5, 10), TColor(RGB(23, 0, 231)));
    EXPECT_EQ(S.At(5, 11), clWhite);
    EXPECT_EQ(S.At(9, 5), S.At(0, 5));
    // Platform colours keep their byte order.
    DrawGradient(&S.C, TRect(0, 0, 10, 0), TColor(RGB(10, 20, 30)), TColor(RGB(10, 20, 30)), true);
    EXPECT_EQ(S.At(3, 0), TColor(RGB(10, 20, 30)));
    // Bottom above top: nothing.
    DrawGradient(&S.C, TRect(0, 11, 10, 9), 0x000000, 0x000000, false);
    EXPECT_EQ(S.At(3, 11), clWhite);

    EXPECT_EQ(DarkerColor(TColor(RGB(200, 100, 50)), 50), TColor(RGB(100, 50, 25)));
    EXPECT_EQ(DarkerColor(TColor(RGB(200, 100, 50)), 100), TColor(RGB(200, 100, 50)));
    EXPECT_EQ(DarkerColor(clWindow, 0), TColor(0));
    EXPECT_EQ(DarkerColor(clWindow, 100), ColorToRGB(clWindow));
}

TEST_F(GridUtilsDraw, CellTextsGrowTheirRectangleAndLeaveTheAlignmentLeft)
{
    TCellSurface S(200, 80);
    TRect R(10, 10, 60, 30);
    _drwtxt(Form.get(), &S.C, clBlack, R, QStringLiteral("Jedna dvě tři čtyři pět"), afLeft, false, false, false,
        true, nullptr);
    // Measured only: nothing painted, the rectangle grown downwards for the wrapped lines.
    QImage White(S.Img.size(), S.Img.format());
    White.fill(Qt::white);
    EXPECT_TRUE(S.Pixels() == White);
    EXPECT_EQ(R.Left, 10);
    EXPECT_EQ(R.Top, 10);
    EXPECT_GT(R.Bottom, 30);
    TRect Tight(10, 10, 300, 12);
    _drwtxt(Form.get(), &S.C, clBlack, Tight, QStringLiteral("x"), afLeft, false, false, false, false, nullptr);
    EXPECT_EQ(Tight.Right, 300); // never shrinks
    EXPECT_GT(Tight.Bottom, 12);
    S.C.SetTextAlign(TA_BASELINE);
    TRect H(10, 40, 190, 70);
    _drwhtml(Form.get(), &S.C, TColor(0x1FFFFFFF), H, QStringLiteral("<b>Tučně</b> a dost dlouhý text k zalomení"),
        afCenter, false, true, nullptr);
    EXPECT_EQ(S.C.TextAlign(), unsigned(TA_LEFT));
    int Dark = 0;
    for (int Y = 40; Y < 70; ++Y)
        for (int X = 10; X < 190; ++X)
            Dark += qGray(S.Pixels().pixel(X, Y)) < 100;
    EXPECT_GT(Dark, 30); // "no colour" paints black
}

TEST_F(GridUtilsDraw, KeptLayoutsPaintTheSamePixelsAsFreshOnes)
{
    struct TCase
    {
        bool Html;
        QString Text;
        TAlignFlags Align;
        bool Wrap;
        TRect R;
    };
    const TCase Cases[] = {
        {false, QStringLiteral("Novák Jan"), afLeft, false, TRect(3, 2, 120, 20)},
        {false, QStringLiteral("1 234,50"), afRight, false, TRect(7, 23, 121, 41)},
        {false, QStringLiteral("Středočeský kraj a okolí Prahy"), afCenter, true, TRect(130, 5, 211, 60)},
        {true, QStringLiteral("<b>Zapsán</b> <i>2. ročník</i> <font color=\"#C00000\">prodloužení</font>"), afLeft,
            true, TRect(5, 62, 160, 110)},
        {true, QStringLiteral("<u>odkaz</u> &amp; text"), afRight, false, TRect(161, 70, 260, 88)},
    };
    auto Paint = [&](bool Kept, TPoint Org) {
        CellTextCache::SetEnabled(Kept);
        TCellSurface S(270, 120);
        S.C.SetWindowOrg(Org);
        // Twice: the second paint of a kept layout comes from the cache.
        for (int Pass = 0; Pass < 2; ++Pass)
            for (const TCase &C : Cases) {
                TRect R = C.R;
                if (C.Html)
                    _drwhtml(Form.get(), &S.C, TColor(0x402010), R, C.Text, C.Align, false, true, nullptr);
                else
                    _drwtxt(Form.get(), &S.C, TColor(0x402010), R, C.Text, C.Align, true, false, false, C.Wrap, nullptr);
            }
        return S.Pixels().copy();
    };
    for (TPoint Org : {TPoint(0, 0), TPoint(-5, 3)}) {
        const QImage Fresh = Paint(false, Org);
        CellTextCache::Clear();
        const QImage Kept = Paint(true, Org);
        EXPECT_EQ(CellTextCache::Misses(), 5);
        EXPECT_EQ(CellTextCache::Hits(), 5);
        EXPECT_TRUE(Fresh == Kept) << "origin " << Org.X << "," << Org.Y;
        int Inked = 0;
        for (int Y = 0; Y < Kept.height(); ++Y)
            for (int X = 0; X < Kept.width(); ++X)
                Inked += qGray(Kept.pixel(X, Y)) < 160;
        EXPECT_GT(Inked, 400);
    }
    // The measured rectangles agree too.
    TRect Measured[2];
    for (bool Kept : {false, true}) {
        CellTextCache::SetEnabled(Kept);
        TCellSurface S(10, 10);
        TRect &R = Measured[Kept];
        R = TRect(50, 50, 90, 60);
        _drwtxt(Form.get(), &S.C, clBlack, R, QStringLiteral("Dlouhý text na několik řádků"), afLeft, false, false,
            false, true, nullptr);
    }
    EXPECT_EQ(Measured[0], Measured[1]);
    EXPECT_GT(Measured[0].Bottom, 80);
}

TEST_F(GridUtilsDraw, KeptTextsBeyondTheirNumberGoLeastRecentlyUsedFirst)
{
    // More texts than are kept: the least recently used go, and every text still kept is found
    // again, however the table's entries were moved when others went.
    TCellSurface S(60, 20);
    auto Lay = [&](int i) {
        TRect R(0, 0, 50, 16);
        _drwtxt(Form.get(), &S.C, clBlack, R, QStringLiteral("t%1").arg(i), afLeft, false, false, false, false, nullptr);
    };
    const int N = CellTextCache::cCapacity + 300;
    for (int i = 0; i < N; ++i)
        Lay(i);
    EXPECT_EQ(CellTextCache::Misses(), N);
    EXPECT_EQ(CellTextCache::Hits(), 0);
    // The newest and the oldest still kept are found; the two laid out again push out the next
    // two least recently used.
    for (int i : {N - 1, 300})
        Lay(i);
    EXPECT_EQ(CellTextCache::Hits(), 2);
    for (int i : {0, 299})
        Lay(i);
    EXPECT_EQ(CellTextCache::Misses(), N + 2);
    for (int i = 303; i < N - 1; ++i)
        Lay(i);
    EXPECT_EQ(CellTextCache::Hits(), 2 + (N - 1 - 303)) << "everything kept is found";
    EXPECT_EQ(CellTextCache::Misses(), N + 2);
    for (int i : {301, 302})
        Lay(i);
    EXPECT_EQ(CellTextCache::Misses(), N + 4) << "the least recently used went";
}

TEST_F(GridUtilsDraw, RepaintedCellsGiveTheDrawnPixelsAndCanvasState)
{
    // A grid repaints its cells over their fills: the third frame's texts come from the kept
    // pixels. Pixels and what each cell leaves on the canvas (font, alignment, colours, pen
    // position) match a frame drawn without any cache, cell by cell.
    struct TCell
    {
        bool Html;
        QString Text;
        TAlignFlags Align;
        TColor Fill;
    };
    const TCell Cells[] = {
        {false, QStringLiteral("Novák Jan"), afLeft, clWhite},
        {false, QStringLiteral("1 234,50"), afRight, TColor(0xFAF8F6)},
        {true, QStringLiteral("<b>Zapsán</b> <i>2. ročník</i>"), afLeft, clWhite},
        {true, QStringLiteral("<font color=\"#C00000\">prodloužení</font> studia"), afCenter, TColor(0xE0F0FF)},
        {true, QStringLiteral("<s>zrušeno</s> platí"), afLeft, clWhite},
        {true, QStringLiteral("<u>odkaz</u> &amp; text"), afRight, TColor(0xFAF8F6)},
    };
    struct TState
    {
        QString FontName;
        int FontHeight;
        int FontStyle;
        TColor FontColor, TextColor, PenColor;
        unsigned Align;
        int BkMode;
        TPoint Pen;
        int PenStyle, PenWidth, PenMode;
    };
    auto Frames = [&](bool Cached, std::vector<TState> &States) {
        CellTextCache::SetEnabled(Cached);
        HxPaintCache::SetEnabled(Cached);
        CellTextCache::Clear();
        HxPaintCache::Clear();
        TCellSurface S(480, 40);
        S.C.Brush()->SetStyle(bsSolid);
        // A text's pixels are kept from its second paint on and served from its third.
        for (int Frame = 0; Frame < 3; ++Frame)
            for (int I = 0; I < int(std::size(Cells)); ++I) {
                const TCell &C = Cells[I];
                const TRect Cell(I * 80, 0, I * 80 + 80, 20);
                S.C.Brush()->SetColor(C.Fill);
                S.C.FillRect(Cell);
                S.C.Font()->SetColor(clBlack);
                S.C.MoveTo(1, 1);
                S.C.Pen()->SetColor(clLime);
                S.C.Pen()->SetStyle(psDot);
                S.C.Pen()->SetWidth(3);
                S.C.Pen()->SetMode(pmXor);
                TRect R(Cell.Left + 3, Cell.Top + 2, Cell.Right - 3, Cell.Bottom - 1);
                if (C.Html)
                    _drwhtml(Form.get(), &S.C, TColor(0x402010), R, C.Text, C.Align, false, true, nullptr);
                else
                    _drwtxt(Form.get(), &S.C, TColor(0x402010), R, C.Text, C.Align, true, false, false, false, nullptr);
                States.push_back({S.C.Font()->Name(), S.C.Font()->Height(), int(S.C.Font()->Style().ToInt()),
                    S.C.Font()->Color(), S.C.TextColor(), S.C.Pen()->Color(), S.C.TextAlign(), S.C.BkMode(),
                    S.C.PenPos(), int(S.C.Pen()->Style()), S.C.Pen()->Width(), int(S.C.Pen()->Mode())});
            }
        const QImage Out = S.Pixels().copy();
        CellTextCache::SetEnabled(true);
        HxPaintCache::SetEnabled(true);
        return Out;
    };
    std::vector<TState> Drawn, Kept;
    const QImage DrawnPixels = Frames(false, Drawn);
    const QImage KeptPixels = Frames(true, Kept);
    // Over their plain fills the third frame's texts put back their own kept pixels, and the
    // painted-text cache keeps nothing of theirs.
    EXPECT_EQ(CellTextCache::PixelsPut(), int(std::size(Cells)));
    EXPECT_EQ(HxPaintCache::Hits(), 0);
    EXPECT_EQ(HxPaintCache::Misses(), 0);
    EXPECT_TRUE(DrawnPixels == KeptPixels);
    ASSERT_EQ(Drawn.size(), Kept.size());
    for (std::size_t I = 0; I < Drawn.size(); ++I) {
        SCOPED_TRACE(I);
        const TState &D = Drawn[I], &K = Kept[I];
        EXPECT_EQ(D.FontName, K.FontName);
        EXPECT_EQ(D.FontHeight, K.FontHeight);
        EXPECT_EQ(D.FontStyle, K.FontStyle);
        EXPECT_EQ(D.FontColor, K.FontColor);
        EXPECT_EQ(D.TextColor, K.TextColor);
        EXPECT_EQ(D.PenColor, K.PenColor);
        EXPECT_EQ(D.Align, K.Align);
        EXPECT_EQ(D.BkMode, K.BkMode);
        EXPECT_EQ(D.Pen, K.Pen);
        EXPECT_EQ(D.PenStyle, K.PenStyle);
        EXPECT_EQ(D.PenWidth, K.PenWidth);
        EXPECT_EQ(D.PenMode, K.PenMode);
    }
}

TEST_F(GridUtilsDraw, TextsPutBackOverPlainFillsGiveTheDrawnPixels)
{
    // Cells of a grid repainted frame after frame, at both densities: whatever the cell's kept
    // pixels serve must be what the text draws. Between frames some fills change (the row
    // fills swap, a fade comes, stays, changes its colour), the canvas gets an explicit text colour, the cells
    // move (a third column and the last row are cut by the image's edges), and corner marks come
    // and go over the second column's fill, told to the text
    // store as the grid tells it (odd frames tell it nothing); each frame is compared with the
    // same frame drawn with no cache at all.
    struct TCell
    {
        bool Html;
        QString Text;
        TAlignFlags Align;
        TFontStyles Style;
        TColor Color;
    };
    const TCell Cells[] = {
        {false, QStringLiteral("Novák Jan"), afLeft, {}, TColor(0x402010)},
        {false, QStringLiteral("1 234,50"), afRight, {}, clBlack},
        {false, QStringLiteral("a < b & c"), afCenter, {}, TColor(0x1FFFFFFF)},
        {false, QString(), afLeft, {}, clBlack},
        {false, QStringLiteral("Velmi dlouhý text, který se do buňky nevejde"), afLeft, {}, clBlack},
        {false, QStringLiteral("Tučně"), afLeft, TFontStyles{fsBold}, clBlack},
        {false, QStringLiteral("Kurzívou fj"), afRight, TFontStyles{fsItalic}, TColor(0x0000C0)},
        {false, QStringLiteral("Podtrženo"), afCenter, TFontStyles{fsUnderline}, clBlack},
        {true, QStringLiteral("<b>Zapsán</b> <i>2. ročník</i>"), afLeft, {}, clBlack},
        {true, QStringLiteral("<font color=\"#C00000\">prodloužení</font> &amp; &lt;x&gt;"), afRight, {}, clBlack},
    };
    const TColor Fills[] = {TColor(0xFFFFF2), TColor(0xFFFFDF)};
    for (int DPI : {96, 144}) {
        SCOPED_TRACE(DPI);
        BaseTest::TTestZpForm Owner(DPI);
        const int W = DPI == 96 ? 90 : 135, H = DPI == 96 ? 18 : 27;
        std::vector<int> PutAfter;
        auto Frames = [&](bool Cached, int &Put) {
            CellTextCache::SetEnabled(Cached);
            HxPaintCache::SetEnabled(Cached);
            CellTextCache::Clear();
            HxPaintCache::Clear();
            TCellSurface S(2 * W + W / 2, int(std::size(Cells)) * H - H / 2);
            S.C.Font()->SetHeight(DPI == 96 ? -12 : -18);
            S.C.Font()->SetPixelsPerInch(DPI);
            std::vector<QImage> Out;
            PutAfter.clear();
            for (int Frame = 0; Frame < 8; ++Frame) {
                // Frame 4 scrolls by a row and sets an explicit text colour; frames 5 and 6 fade
                // the first row, frame 7 in another colour.
                S.C.SetWindowOrg(TPoint(0, Frame == 4 ? H : 0));
                for (int I = 0; I < int(std::size(Cells)); ++I)
                    for (int Col = 0; Col < 3; ++Col) {
                        const TCell &C = Cells[I];
                        const TRect Cell(Col * W, I * H, Col * W + W, I * H + H);
                        S.C.Brush()->SetStyle(bsSolid);
                        S.C.Brush()->SetColor(Fills[(I + Col + (Frame >= 3 ? 1 : 0)) % 2]);
                        S.C.FillRect(Cell);
                        const bool Faded = Frame >= 5 && I == 0;
                        if (Faded)
                            PaintBoxFadeOneColor(&S.C, Cell, TColor(Frame == 7 ? 0x999999 : 0xB90000), 0, fdHorizontal, 10);
                        const int M = H / 3;
                        const TRect Marks[2] = {TRect(Cell.Left, Cell.Top, Cell.Left + M, Cell.Top + M),
                            TRect(Cell.Right - M, Cell.Bottom - M, Cell.Right, Cell.Bottom)};
                        const bool Marked = Col == 1 && (Frame == 2 || Frame >= 4);
                        if (Marked) {
                            S.C.Brush()->SetColor(TColor(0x808080));
                            for (const TRect &Mark : Marks)
                                S.C.FillRect(Mark);
                        }
                        if (!Faded && Frame % 2 == 0)
                            CellTextCache::SetPlainFill(&S.C, Cell, Marks, Marked ? 2 : 0);
                        S.C.Font()->SetStyle(C.Style);
                        if (Frame == 4)
                            S.C.SetTextColor(TColor(0x008000));
                        TRect R(Cell.Left + 2, Cell.Top + 1, Cell.Right - 2, Cell.Bottom - 1);
                        if (C.Html)
                            _drwhtml(&Owner, &S.C, C.Color, R, C.Text, C.Align, false, true, nullptr);
                        else
                            _drwtxt(&Owner, &S.C, C.Color, R, C.Text, C.Align, true, false, false, false, nullptr);
                    }
                Out.push_back(S.Pixels().copy());
                PutAfter.push_back(CellTextCache::PixelsPut());
            }
            Put = CellTextCache::PixelsPut();
            CellTextCache::SetEnabled(true);
            HxPaintCache::SetEnabled(true);
            return Out;
        };
        int DrawnPut = 0, KeptPut = 0;
        const std::vector<QImage> Drawn = Frames(false, DrawnPut);
        const std::vector<QImage> Kept = Frames(true, KeptPut);
        ASSERT_EQ(Drawn.size(), Kept.size());
        for (std::size_t F = 0; F < Drawn.size(); ++F)
            EXPECT_TRUE(Drawn[F] == Kept[F]) << "frame " << F;
        EXPECT_EQ(DrawnPut, 0);
        // Served from the third frame on, over both fills, and over the fade from its second paint.
        EXPECT_GT(KeptPut, 2 * int(std::size(Cells)));
        EXPECT_GT(PutAfter[6] - PutAfter[5], PutAfter[5] - PutAfter[4]) << "the faded row's texts, from its second paint";
        int Inked = 0;
        for (int Y = 0; Y < Kept[0].height(); ++Y)
            for (int X = 0; X < Kept[0].width(); ++X)
                Inked += qGray(Kept[0].pixel(X, Y)) < 160;
        EXPECT_GT(Inked, 300);
    }
}

TEST_F(GridUtilsDraw, CellsCutByTheImageEdgeGiveTheDrawnPixels)
{
    // A cell cut by the image's left edge, then one of the same text and width cut by its right
    // edge by as much (the same part shows, another part of the text), then cut by the bottom:
    // each paint, repeated, gives the pixels of a paint with no cache.
    BaseTest::TTestZpForm Owner(96);
    const TRect Cells[] = {TRect(-30, 0, 70, 18), TRect(30, 0, 130, 18), TRect(0, 10, 100, 28)};
    auto Frames = [&](bool Cached) {
        CellTextCache::SetEnabled(Cached);
        HxPaintCache::SetEnabled(Cached);
        CellTextCache::Clear();
        HxPaintCache::Clear();
        TCellSurface S(100, 20);
        std::vector<QImage> Out;
        for (const TRect &Cell : Cells)
            for (int Frame = 0; Frame < 3; ++Frame) {
                S.C.Brush()->SetStyle(bsSolid);
                S.C.Brush()->SetColor(TColor(0xFFFFF2));
                S.C.FillRect(TRect(0, 0, 100, 20));
                CellTextCache::SetPlainFill(&S.C, Cell, nullptr, 0);
                TRect R(Cell.Left + 2, Cell.Top + 1, Cell.Right - 2, Cell.Bottom - 1);
                _drwtxt(&Owner, &S.C, clBlack, R, QStringLiteral("Wolfgang Amadeus"), afCenter, true, false, false,
                    false, nullptr);
                Out.push_back(S.Pixels().copy());
            }
        CellTextCache::SetEnabled(true);
        HxPaintCache::SetEnabled(true);
        return Out;
    };
    const std::vector<QImage> Drawn = Frames(false);
    const std::vector<QImage> Kept = Frames(true);
    EXPECT_GT(CellTextCache::PixelsPut(), 0);
    ASSERT_EQ(Drawn.size(), Kept.size());
    for (std::size_t F = 0; F < Drawn.size(); ++F)
        EXPECT_TRUE(Drawn[F] == Kept[F]) << "paint " << F;
}

TEST_F(GridUtilsDraw, LinesPutBackGiveTheDrawnPixelsAndAnswer)
{
    // Title and status-bar lines drawn frame after frame over plain fills and fades, beside the
    // same frames drawn by DrawText alone: the same pixels and the same answer every frame. Between
    // frames the fills change colour, a fade comes and changes, the text colour changes, the
    // canvas gets a clip region (drawn, not put back), the background turns opaque, and the
    // lines move a pixel down, and the last line is cut by the image's right edge throughout.
    struct TLine
    {
        QString Text;
        unsigned Format;
    };
    const TLine Lines[] = {
        {QStringLiteral("Příjmení"), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX},
        {QStringLiteral("ř:5, v:2/120"), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX},
        {QStringLiteral("Částka &Kč"), DT_RIGHT | DT_BOTTOM | DT_SINGLELINE},
        {QStringLiteral("Velmi dlouhý nadpis sloupce"), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX},
    };
    constexpr int W = 90, H = 20;
    auto Frames = [&](bool Kept, std::vector<int> &Answers) {
        CellTextCache::SetEnabled(true);
        CellTextCache::Clear();
        TCellSurface S(int(std::size(Lines)) * W - W / 3, H);
        std::vector<QImage> Out;
        for (int Frame = 0; Frame < 9; ++Frame) {
            // Frames 3 and 4 fade, 4 in another colour; 5 draws in another colour; 6 under a
            // clip region; 7 on an opaque background; 8 moves the lines a pixel down.
            S.C.SetWindowOrg(TPoint(0, Frame == 8 ? -1 : 0));
            for (int I = 0; I < int(std::size(Lines)); ++I) {
                const TRect Cell(I * W, 0, I * W + W, H);
                if (Frame == 3 || Frame == 4)
                    PaintBoxFadeOneColor(&S.C, Cell, TColor(Frame == 3 ? 0xD1D6D8 : 0xF0F0F0), 0, fdHorizontal, 10);
                else {
                    S.C.Brush()->SetStyle(bsSolid);
                    S.C.Brush()->SetColor(Frame == 2 ? TColor(0xDFFFFF) : TColor(0xF2FFFF));
                    S.C.FillRect(Cell);
                }
                if (Frame == 6)
                    S.C.IntersectClipRect(TRect(0, 0, 2 * W, H));
                S.C.Font()->SetColor(Frame == 5 ? TColor(0x800000) : clBlack);
                S.C.Brush()->SetStyle(Frame == 7 ? bsSolid : bsClear);
                TRect R(Cell.Left + 2, Cell.Top + 1, Cell.Right - 1, Cell.Bottom - 1);
                Answers.push_back(Kept ? CellTextCache::DrawLine(&S.C, Lines[I].Text, R, Lines[I].Format)
                                       : DrawText(&S.C, Lines[I].Text, -1, R, Lines[I].Format));
                if (Frame == 6)
                    S.C.SelectClipRgn(0);
            }
            Out.push_back(S.Pixels().copy());
        }
        return Out;
    };
    std::vector<int> DrawnAnswers, KeptAnswers;
    const std::vector<QImage> Drawn = Frames(false, DrawnAnswers);
    const std::vector<QImage> Kept = Frames(true, KeptAnswers);
    ASSERT_EQ(Drawn.size(), Kept.size());
    for (std::size_t F = 0; F < Drawn.size(); ++F)
        EXPECT_TRUE(Drawn[F] == Kept[F]) << "frame " << F;
    EXPECT_EQ(DrawnAnswers, KeptAnswers);
    // Put back from the second frame on wherever the fill under a line is one it was kept over.
    EXPECT_GE(CellTextCache::LinesPut(), int(std::size(Lines)));
    int Inked = 0;
    for (int Y = 0; Y < Kept[0].height(); ++Y)
        for (int X = 0; X < Kept[0].width(); ++X)
            Inked += qGray(Kept[0].pixel(X, Y)) < 160;
    EXPECT_GT(Inked, 100);
}

TEST_F(GridUtilsDraw, AnApplicationFontChangeDropsTheKeptPixels)
{
    // Pixels kept before the application's font changed are not put back after it; the text is
    // drawn and kept anew, and put back from the next paint on.
    BaseTest::TTestZpForm Owner(96);
    CellTextCache::Clear();
    TCellSurface S(100, 20);
    const TRect Cell(0, 0, 100, 18);
    auto Draw = [&] {
        S.C.Brush()->SetStyle(bsSolid);
        S.C.Brush()->SetColor(TColor(0xFFFFF2));
        S.C.FillRect(Cell);
        CellTextCache::SetPlainFill(&S.C, Cell, nullptr, 0);
        TRect R(2, 1, 98, 17);
        _drwtxt(&Owner, &S.C, clBlack, R, QStringLiteral("Novák Jan"), afLeft, true, false, false, false, nullptr);
        return CellTextCache::PixelsPut();
    };
    Draw();
    Draw();
    ASSERT_EQ(Draw(), 1) << "kept at the second paint, put back at the third";
    const QFont Old = QGuiApplication::font();
    QFont Other = Old;
    Other.setPointSize(Old.pointSize() > 0 ? Old.pointSize() + 3 : 14);
    QGuiApplication::setFont(Other);
    const int AfterChange = Draw();
    const int Again = Draw();
    QGuiApplication::setFont(Old);
    EXPECT_EQ(AfterChange, 1) << "drawn and kept anew, not put back";
    EXPECT_EQ(Again, 2) << "put back again";
    EXPECT_EQ(Draw(), 2) << "the font set back is a change too";
    EXPECT_EQ(Draw(), 3);
}

TEST_F(GridUtilsDraw, PlatformTextInTheNineAlignments)
{
    // Where the ink of a short text lies in a 120 × 40 box for each pair of alignments.
    struct TInk
    {
        int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
    };
    auto InkOf = [](TAlignment V, TAlignment H) {
        TCellSurface S(140, 60);
        S.C.Font()->SetColor(clBlack);
        S.C.Brush()->SetStyle(bsClear);
        WriteText(&S.C, TRect(10, 10, 130, 50), QStringLiteral("Ab"), V, H, 0, false);
        TInk I;
        const QImage &Img = S.Pixels();
        for (int Y = 0; Y < Img.height(); ++Y)
            for (int X = 0; X < Img.width(); ++X)
                if (qGray(Img.pixel(X, Y)) < 128) {
                    I.Left = std::min(I.Left, X);
                    I.Right = std::max(I.Right, X);
                    I.Top = std::min(I.Top, Y);
                    I.Bottom = std::max(I.Bottom, Y);
                }
        return I;
    };
    const TInk TopLeft = InkOf(taLeftJustify, taLeftJustify);
    const TInk Centre = InkOf(taCenter, taCenter);
    const TInk BottomRight = InkOf(taRightJustify, taRightJustify);
    EXPECT_LT(TopLeft.Left, 14);
    EXPECT_LT(TopLeft.Top, 16);
    EXPECT_GT(BottomRight.Right, 124);
    EXPECT_GT(BottomRight.Bottom, 42);
    EXPECT_NEAR((Centre.Left + Centre.Right) / 2, 70, 3);
    EXPECT_NEAR((Centre.Top + Centre.Bottom) / 2, 30, 4);
}
