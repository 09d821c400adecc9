// The gallery of the grid's cell drawing: a small grid of plain and rich cells in the three
// alignments, wrapped cells, a cell with its button, the focused cell's dotted frame, a gradient
// title row and the default renderer's placeholder; beside it the routines one by one (text
// alignments and wrapping with the rectangles they need, button frames raised, sunken and flat,
// dotted frames, gradients). At 96 and 144 DPI, written to <build>/grid_cells.png for the eye.
#include "CoolDBGridDouble.h"

#include "package/grid/Utils.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStripGenerator.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace GridCellsGalleryHelpers {

// The cell button's picture (image 359 of the 16-pixel list) where the build's strips are missing:
// a drop-down chevron on a soft key.
QImage GridCellIconStrip(int Size)
{
    // The strip has 400 cells so that index 359 exists; only that one is painted and the others
    // stay as MakeEmptyStrip left them.
    QImage Img = MakeEmptyStrip(Size, 400);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    EnterStripCell(P, 359, Size);
    P.setPen(QPen(QColor(0xB4, 0xBB, 0xC4), 1.0));
    P.setBrush(QColor(0xF2, 0xF4, 0xF7));
    P.drawRoundedRect(QRectF(0.5, 0.5, 12, 12), 2.5, 2.5);
    // Without this the open chevron path would be filled as a triangle with the key's colour.
    P.setBrush(Qt::NoBrush);
    P.setPen(QPen(QColor(0x3C, 0x46, 0x55), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath Chevron;
    // The chevron runs from 3.6 to 9.4, so its tip at 6.5 sits on the middle of the key, which
    // spans 0.5 to 12.5.
    Chevron.moveTo(3.6, 5.2);
    Chevron.lineTo(6.5, 8.1);
    Chevron.lineTo(9.4, 5.2);
    P.drawPath(Chevron);
    return Img;
}

// Draws one gallery picture for one DPI. The constructor prepares the form, the icon list and the
// canvas bound to Image; Render then paints both sections, after which Image can be read.
// Positions are written in 96 DPI units and go through S or R, while hairlines stay one device
// pixel.
class TGridCellsGallery
{
public:
    explicit TGridCellsGallery(int DPI) : FDPI(DPI), FForm(BaseTest::ShownForm(S(980), S(560), DPI))
    {
        // The program's own icon strip of the size (the build renders it), else the drawn glyph.
        TZpDPIInfo *E = GetZpCore()->GetDPIInfoForDPI(DPI);
        const QString Strip = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZP_TEST_BINARY_DIR")) +
                              QStringLiteral("/icons/i%1").arg(E->GetDPIpix(16));
        if (QFile::exists(Strip))
            E->GetCoreZpImageList(ilt16, true)->LoadFromFileAsPNG(Strip);
        else
            E->GetCoreZpImageList(ilt16, true)->LoadFromImage(GridCellIconStrip(E->GetDPIpix(16)));
        // Image gets its final size and background before the canvas is bound to it, since the
        // canvas keeps drawing into this very member.
        Image = QImage(S(980), S(560), QImage::Format_ARGB32_Premultiplied);
        Image.fill(QColor(0xF3, 0xF3, 0xF3));
        C.BindDevice(&Image);
        E->SetFontToCoreFont(C.Font());
    }
    // The canvas lets go of Image while the image still exists.
    ~TGridCellsGallery() { C.Unbind(); }

    int S(int V) const { return MulDiv(V, FDPI, 96); }
    // Position and size are scaled separately, so equal widths stay equal in pixels wherever a box
    // stands. At 144 DPI, R(16, 36, 150, 26) gives left 24, top 54, right 249 and bottom 93.
    TRect R(int L, int T, int W, int H) const { return TRect(S(L), S(T), S(L) + S(W), S(T) + S(H)); }

    void Render();
    QImage Image;

private:
    // The text is put inside bold markup and drawn as rich text, so markup characters in a caption
    // would be interpreted.
    void Caption(int X, int Y, const QString &Text)
    {
        TRect Box = R(X, Y, 940, 18);
        _drwhtml(FForm.get(), &C, TColor(0x333333), Box, QStringLiteral("<b>") + Text + QStringLiteral("</b>"),
            afLeft, false, true, nullptr);
    }
    void Fill(const TRect &Box, TColor Color)
    {
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(Color);
        C.FillRect(Box);
    }
    // Outlines with the brush and leaves its colour there, so code that needs another brush colour
    // afterwards must set it again.
    void Frame(const TRect &Box, TColor Color)
    {
        C.Brush()->SetColor(Color);
        C.FrameRect(Box);
    }
    void Grid();
    void Routines();

    // Must stay declared before FForm: members are initialised in declaration order, and the
    // form's size is computed by S, which reads FDPI.
    int FDPI;
    std::unique_ptr<BaseTest::TTestZpForm> FForm;
    TCanvas C;
};

// Paints the sample table by hand, cell by cell. The grid object is never painted itself; it only
// supplies the columns that the renderer of the last column refers to.
void TGridCellsGallery::Grid()
{
    Caption(16, 12, QStringLiteral("Cells: gradient titles, plain and rich texts, a cell button, the focused cell, a renderer"));
    struct TCol
    {
        const char *Title;
        int Width;
        TAlignFlags Align;
        bool Html;
    };
    // The widths are even, so the factor 1.5 at 144 DPI scales them without rounding and
    // neighbouring cells meet exactly: 24 + 225 is 249, the same as S(166).
    const TCol Cols[] = {{"Příjmení a jméno", 150, afLeft, false}, {"Ročník", 64, afCenter, false},
        {"Průměr", 70, afRight, false}, {"Poznámka", 210, afLeft, true}, {"Obor", 130, afLeft, false},
        {"Stav", 80, afCenter, false}};
    const char *Rows[][6] = {
        {"Nováková Jana", "1", "1,25", "<b>Prospěl</b> s vyznamenáním", "Informatika", ""},
        {"Dvořák Petr", "2", "2,40", "Přerušení od <i>1. 3. 2024</i>, návrat v <u>zimním</u> semestru", "Matematika", ""},
        {"Černá Marie", "3", "1,80", "<font color=\"#C00000\">Nesplněné</font> povinnosti", "Fyzika", ""},
        {"Šťastný Ondřej", "2", "3,05", "—", "Chemie", ""},
    };
    const int X0 = 16, Y0 = 36, TitleH = 26, RowH = 22;
    // The second row is 46 high to hold its note on two lines. With the title the table is 26 + 22
    // + 46 + 22 + 22 = 138 high and ends at 174, above the next caption at 190.
    const int RowHeights[] = {RowH, 2 * RowH + 2, RowH, RowH};
    int Width = 0;
    for (const TCol &Col : Cols)
        Width += Col.Width;
    int Height = TitleH;
    for (int H : RowHeights)
        Height += H;
    Fill(R(X0, Y0, Width, Height), clWhite);

    // Titles: a soft vertical gradient, bold captions, light separators.
    DrawGradient(&C, TRect(S(X0), S(Y0), S(X0 + Width), S(Y0 + TitleH) - 1), 0xFBFCFD, 0xDDE2E8, false);
    int X = X0;
    for (const TCol &Col : Cols) {
        TRect Cell = R(X, Y0, Col.Width, TitleH);
        TRect Text(Cell.Left + S(6), Cell.Top + S(5), Cell.Right - S(6), Cell.Bottom);
        _drwhtml(FForm.get(), &C, TColor(0x2A2A2A), Text, QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(Col.Title)),
            Col.Align, false, true, nullptr);
        // The separator is one pixel wide at both DPIs; only its inset at top and bottom is
        // scaled.
        Fill(TRect(Cell.Right - 1, Cell.Top + S(4), Cell.Right, Cell.Bottom - S(4)), TColor(0xC0B8B0));
        X += Col.Width;
    }
    // The title gradient stops one pixel short, and this line fills the pixel row left free.
    Fill(TRect(S(X0), S(Y0 + TitleH) - 1, S(X0 + Width), S(Y0 + TitleH)), TColor(0xB0A8A0));

    // Data rows: alternate colours, the active row highlighted, its second cell focused.
    GridTest::TCoolDBGridDouble *Grid = new GridTest::TCoolDBGridDouble(FForm.get());
    for (int I = 0; I < 6; ++I)
        Grid->Columns()->Add()->SetAlign(Cols[I].Align);
    TCoolDataLink *Renderer = new TCoolDataLink(FForm.get());
    // Uid 6 goes with the sixth column added above, just as uid 1 goes with the single column in
    // Routines.
    Renderer->SetColumnUID(6);
    Renderer->SetGrid(Grid);
    const int Active = 1;
    int Y = Y0 + TitleH;
    for (int Row = 0; Row < 4; ++Row) {
        const int H = RowHeights[Row];
        // The active row is tested first, so row 1 is highlighted although it is odd; of the
        // others, row 3 is tinted and rows 0 and 2 are white.
        const TColor Back = Row == Active ? TColor(0xF7E6D5) : (Row % 2 ? TColor(0xFAF8F6) : clWhite);
        X = X0;
        for (int Col = 0; Col < 6; ++Col) {
            const TRect Cell = R(X, Y, Cols[Col].Width, H);
            Fill(Cell, Back);
            TRect Text(Cell.Left + S(5), Cell.Top + S(3), Cell.Right - S(5), Cell.Bottom - S(2));
            // The last column is drawn by the renderer alone, so the empty texts at the end of
            // Rows are never read.
            if (Col == 5) {
                TCellInfoStruct Info;
                Info.ed_flg = TEditorFlags{efDefaultDraw};
                // The cell is passed one pixel smaller at right and bottom, where the grid lines
                // are drawn afterwards.
                Renderer->Draw(&C, TRect(Cell.Left, Cell.Top, Cell.Right - 1, Cell.Bottom - 1), Text, Info,
                    Row == Active ? TCGDrawState{cds_Selected} : TCGDrawState{});
            } else {
                // The button has to come before the text, because its left edge decides how far
                // the text may reach.
                if (Col == 4 && Row == Active) {
                    const TRect Btn = GetButtonRect(FForm.get(), TRect(Cell.Left, Cell.Top, Cell.Right - 1,
                        Cell.Bottom - 1), true);
                    DrawButtonRect(FForm.get(), Btn, &C);
                    Text.Right = Btn.Left - 1;
                }
                const QString Value = QString::fromUtf8(Rows[Row][Col]);
                if (Cols[Col].Html)
                    _drwhtml(FForm.get(), &C, TColor(0x1E1E1E), Text, Value, Cols[Col].Align, false, true, nullptr);
                else
                    _drwtxt(FForm.get(), &C, TColor(0x1E1E1E), Text, Value, Cols[Col].Align, true, false, false,
                        false, nullptr);
            }
            // Grid lines: right and bottom edge of every cell.
            Fill(TRect(Cell.Right - 1, Cell.Top, Cell.Right, Cell.Bottom), TColor(0xE4DFDA));
            Fill(TRect(Cell.Left, Cell.Bottom - 1, Cell.Right, Cell.Bottom), TColor(0xE4DFDA));
            // Drawn after the grid lines. The right and bottom edges come in by two pixels, one
            // for the grid line and one for the margin that the left and top edges also have; at
            // 96 DPI the right edge goes from 230 to 228.
            if (Row == Active && Col == 1) {
                C.Pen()->SetColor(TColor(0x404040));
                C.Brush()->SetColor(Back);
                DrawDotFrame(&C, TRect(Cell.Left + 1, Cell.Top + 1, Cell.Right - 2, Cell.Bottom - 2));
            }
            X += Cols[Col].Width;
        }
        Y += H;
    }
    // Comes last so that the outer frame covers the grid lines of the last column and the last
    // row, which lie on the same pixels.
    Frame(R(X0, Y0, Width, Height), TColor(0xA8A096));
    // The renderer refers to the grid, so it goes first. Both are deleted here although the form
    // was given as their owner, so neither is left for the next section.
    delete Renderer;
    delete Grid;
}

void TGridCellsGallery::Routines()
{
    // Text in the three alignments, plain and rich, single line and wrapped; the dashed outline is
    // the rectangle given, the light fill what the text needed.
    Caption(16, 190, QStringLiteral("Texts left, centre, right; plain, rich; wrapped (dots: given, blue: needed)"));
    const char *Plain = "Vysoká škola, fakulta a katedra";
    const char *Rich = "<b>Tučně</b>, <i>kurzívou</i> a <font color=\"#0060C0\">barevně</font> na více řádků";
    const TAlignFlags Aligns[] = {afLeft, afCenter, afRight};
    for (int A = 0; A < 3; ++A)
        for (int Kind = 0; Kind < 4; ++Kind) {
            // Samples are 20 high but 46 apart, which leaves room for wrapped text to grow. The
            // last line starts at 214 + 3 * 46 = 352, above the caption at 408.
            const TRect Given = R(16 + A * 250, 214 + Kind * 46, 230, 20);
            // Kinds 0 and 1 are plain, 2 and 3 rich; the odd ones wrap. Only the plain routine
            // takes a wrap flag, so for rich text the difference is just the narrower box of 150.
            const bool Html = Kind >= 2, Wrap = Kind % 2 == 1;
            const QString Text = QString::fromUtf8(Html ? Rich : Plain);
            TRect Needed = Given;
            Needed.Right = Given.Left + S(Wrap ? 150 : 230);
            // Needed remains the box handed in and is outlined with dots below. Measure goes
            // through a call with drawing switched off, which changes it to the space the text
            // takes.
            TRect Measure = Needed;
            if (Html)
                _drwhtml(FForm.get(), &C, clBlack, Measure, Text, Aligns[A], false, false, nullptr);
            else
                _drwtxt(FForm.get(), &C, clBlack, Measure, Text, Aligns[A], false, false, false, Wrap, nullptr);
            // TColor has blue in its high byte, so this value is the light blue named in the
            // caption.
            Fill(Measure, TColor(0xFBEEDF));
            Frame(Measure, TColor(0xE0B890));
            C.Pen()->SetColor(TColor(0x808080));
            // Frame has just left its outline colour in the brush, so the fill colour is set again
            // before the dots are drawn.
            C.Brush()->SetColor(TColor(0xFBEEDF));
            DrawDotFrame(&C, Needed);
            // The text is painted into the measured rectangle, and only after the fill, which
            // would otherwise cover it.
            TRect Paint = Measure;
            if (Html)
                _drwhtml(FForm.get(), &C, TColor(0x202020), Paint, Text, Aligns[A], false, true, nullptr);
            else
                _drwtxt(FForm.get(), &C, TColor(0x202020), Paint, Text, Aligns[A], true, false, false, Wrap, nullptr);
        }

    // Button frames, dotted frames and gradients.
    Caption(16, 408, QStringLiteral("Button frames; dotted frames; gradients; the placeholder; cell buttons"));
    const char *States[] = {"Raised", "Sunken", "Flat"};
    for (int I = 0; I < 3; ++I) {
        const TRect Box = R(16 + I * 96, 434, 84, 26);
        Fill(Box, TColor(0xF0F0F0));
        DrawWinButton(&C, Box, I == 1, I == 2);
        // The sunken button's caption moves one pixel down, and its box is one pixel wider so that
        // the centred text leans right, like a pressed key.
        TRect Text(Box.Left, Box.Top + S(5) + (I == 1 ? 1 : 0), Box.Right + (I == 1 ? 1 : 0), Box.Bottom);
        _drwtxt(FForm.get(), &C, clBlack, Text, QString::fromLatin1(States[I]), afCenter, true, false, false, false,
            nullptr);
    }
    for (int I = 0; I < 3; ++I) {
        const TRect Box = R(16 + I * 96, 474, 84, 26);
        Fill(Box, clWhite);
        C.Pen()->SetColor(I == 2 ? TColor(0xC06000) : TColor(0x404040));
        C.Brush()->SetColor(clWhite);
        // The last one under a shifted window origin: its dots still meet at the corners.
        const TPoint Org = C.WindowOrg();
        if (I == 2)
            C.SetWindowOrg(TPoint(Org.X + 1, Org.Y));
        // The rectangle moves right by the same pixel as the window origin, so the two shifts
        // cancel out and the dots land on the box: at 96 DPI, 209 less 1 is 208.
        const TRect Dots = I == 2 ? TRect(Box.Left + 1, Box.Top, Box.Right + 1, Box.Bottom) : Box;
        DrawDotFrame(&C, Dots);
        if (I == 1)
            DrawDotFrame(&C, TRect(Box.Left + S(4), Box.Top + S(4), Box.Right - S(4), Box.Bottom - S(4)));
        // Restored on every pass, since a shifted origin would displace all that is drawn later.
        C.SetWindowOrg(Org);
    }
    const std::pair<int, int> Gradients[] = {{0xFFFFFF, 0xD1D6D8}, {0xE8F1FB, 0x8DB6E6}, {0xFFF4E0, 0xF0B060}};
    // The three strips start at 330, 400 and 470 and end at 530, left of the placeholder at 560.
    for (int I = 0; I < 3; ++I)
        DrawGradient(&C, R(330 + I * 70, 434, 60, 66), Gradients[I].first, Gradients[I].second, false);
    // The placeholder at its own cell size.
    GridTest::TCoolDBGridDouble *Grid = new GridTest::TCoolDBGridDouble(FForm.get());
    Grid->Columns()->Add()->SetAlign(afLeft);
    TCoolDataLink Renderer;
    Renderer.SetColumnUID(1);
    Renderer.SetGrid(Grid);
    TCellInfoStruct Info;
    const TRect Cell = R(560, 434, 160, 26);
    Renderer.Draw(&C, Cell, TRect(Cell.Left + S(6), Cell.Top + S(5), Cell.Right - S(6), Cell.Bottom), Info,
        TCGDrawState{});
    // This renderer is a local object and outlives the grid deleted on the next line, so it must
    // be detached first.
    Renderer.SetGrid(nullptr);
    delete Grid;
    // The cell buttons alone, at the cell heights a grid uses.
    int BX = 740;
    // The boxes start at 740, 810 and 880; the last ends at 940, inside the picture's width of
    // 980.
    for (int H : {16, 20, 26}) {
        const TRect Box = R(BX, 434, 60, H);
        Fill(Box, clWhite);
        Frame(Box, TColor(0xD0D0D0));
        DrawButtonRect(FForm.get(), GetButtonRect(FForm.get(), Box, true), &C);
        BX += 70;
    }
}

void TGridCellsGallery::Render()
{
    Grid();
    Routines();
    // Flushing ends the drawing, so Image is read only after it.
    C.Flush();
}

TEST(GridCellsGallery, WritesTheGallery)
{
    BaseTest::FreshCore();
    QImage Sections[2];
    int K = 0;
    for (int DPI : {96, 144}) {
        TGridCellsGallery G(DPI);
        G.Render();
        // A deep copy is kept because the gallery and its Image are destroyed at the end of each
        // pass. Index 0 becomes the 96 DPI picture and index 1 the 144 DPI one, the order in which
        // WriteGallery gets them.
        Sections[K++] = G.Image.copy();
    }
    EXPECT_TRUE(BaseTest::WriteGallery(Sections[0], Sections[1], QStringLiteral("grid_cells.png")));
    // By now both galleries are gone, so no form or canvas of theirs outlives the core.
    FreeZpCore();
}

} // namespace GridCellsGalleryHelpers
