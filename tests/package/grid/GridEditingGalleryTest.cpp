// The grid's editing companions as a person sees them, at 96 and 144 DPI, written to
// <build>/grid_editing.png: a column dragged by its title (the drag image over the grid, the
// target marker between two titles), and a cell edited in the host panel with its pop-up memo
// open over it.
#include "CoolDBGridDouble.h"

#include "package/dataset/MemoryDSTestUtil.h"
#include "package/editors/CoolMemoEd.h"
#include "package/editors/CoolToolWindow.h"
#include "package/editors/EditorsTestSupport.h"
#include "package/editors/IE_Btn.h"
#include "package/grid/CoolDragObject.h"
#include "package/grid/CoolEditorLink.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

namespace GridEditingGalleryHelpers {

// Draws the two pictures for one DPI. The grid is a test double, so Face paints its titles and
// rows here, and Render lays the drag image, the editor panel and the pop-up over that picture at
// positions computed from the same scaled sizes. Both grids share one dataset, whose current
// record Face moves.
class TGridEditingGallery
{
public:
    explicit TGridEditingGallery(int DPI) : FDPI(DPI), FForm(BaseTest::ShownForm(S(760), S(330), DPI))
    {
        EditorsTest::LoadGalleryIcons(DPI);
        DS = MakeMemDS({{"Name", ftString, 40}, {"Note", ftString, 200}, {"Year", ftInteger}});
        // Every value is kept as text to fit one array; the year is turned into a number when the
        // row is added, as its field is an integer.
        const char *Rows[][3] = {{"Nováková Jana", "Prospěla s vyznamenáním", "1"},
            {"Dvořák Petr", "Přerušení od 1. 3. 2024", "2"}, {"Černá Marie", "Nesplněné povinnosti", "3"},
            {"Šťastný Ondřej", "Bez připomínek", "2"}};
        for (const auto &R : Rows)
            AddRow(DS.get(), {QString::fromUtf8(R[0]), QString::fromUtf8(R[1]), QString::fromUtf8(R[2]).toInt()});
        DS->First();
        Src.SetDataSet(DS.get());
    }

    int S(int V) const { return MulDiv(V, FDPI, 96); }
    QImage Render();

private:
    GridTest::TCoolDBGridDouble *NewGrid(int X, int Y, int NoteWidth)
    {
        // The width is stored in the member, so it stays in force after the call and the second
        // grid's 280 replaces the first one's 190.
        Widths[1] = NoteWidth;
        auto *G = new GridTest::TCoolDBGridDouble(FForm.get());
        G->SetParent(FForm.get());
        // The extra 2 pixels are a one-pixel frame on each side and are not scaled. With a note
        // width of 190 at 96 DPI the grid is 150 + 190 + 64 + 2 = 406 wide and 24 + 4 * 22 + 2 =
        // 114 high.
        G->SetBounds(S(X), S(Y), S(Widths[0] + Widths[1] + Widths[2]) + 2, S(Title + 4 * Row) + 2);
        G->DataSource = &Src;
        G->DataLink()->SetDataSource(&Src);
        const char *Titles[] = {"Příjmení a jméno", "Poznámka", "Ročník"};
        for (int i = 0; i < 3; ++i) {
            TCoolColumn *C = G->Columns()->Add();
            C->SetFieldName(QString::fromLatin1(i == 0 ? "Name" : i == 1 ? "Note" : "Year"));
            C->Title()->SetFCaption(QString::fromUtf8(Titles[i]));
            C->SetWidth(S(Widths[i]));
        }
        G->TitleRowHeightValue = S(Title);
        // The double is given its data area as a plain value: inside the frame and below the
        // titles, so from (1, 25) to (405, 113) for that 406 by 114 grid.
        G->VisibleRectValue = TRect(1, S(Title) + 1, G->Width() - 1, G->Height() - 1);
        return G;
    }
    // The grid's face as the grid proper paints it: titles through DrawFixedCell, then the rows.
    QImage Face(GridTest::TCoolDBGridDouble *G, int ActiveRow)
    {
        QImage Img(G->Width(), G->Height(), QImage::Format_ARGB32_Premultiplied);
        Img.fill(Qt::white);
        TCanvas C;
        C.BindDevice(&Img);
        GetZpCore()->GetDPIInfoForDPI(FDPI)->SetFontToCoreFont(C.Font());
        int X = 1;
        for (int i = 0; i < 3; ++i) {
            const int W = G->Column(i)->Width();
            G->DrawFixedCell(&C, TRect(X, 1, X + W, 1 + S(Title)), i, true, btNone);
            X += W;
        }
        for (int r = 0; r < 4; ++r) {
            const int Y = 1 + S(Title) + r * S(Row);
            // Painting moves the dataset that both grids share and leaves it on record 4, so code
            // that needs a certain record has to set it after this call.
            DS->SetRecNoValue(r + 1);
            X = 1;
            for (int i = 0; i < 3; ++i) {
                const int W = G->Column(i)->Width();
                // The active row's colour wins over the banding of odd rows. An ActiveRow of -1
                // matches no row.
                C.Brush()->SetColor(r == ActiveRow ? TColor(0xF7E6D5) : (r % 2 ? TColor(0xFAF8F6) : clWhite));
                C.FillRect(TRect(X, Y, X + W, Y + S(Row)));
                C.Brush()->SetColor(TColor(0xE4E0DC));
                // The grid lines take the last pixel column and row inside each cell, so the cells
                // can adjoin without gaps.
                C.FillRect(TRect(X + W - 1, Y, X + W, Y + S(Row)));
                C.FillRect(TRect(X, Y + S(Row) - 1, X + W, Y + S(Row)));
                // A clear brush keeps the text from painting a background over the row colour; it
                // is made solid again for the next cell's fills.
                C.Brush()->SetStyle(bsClear);
                // The height of one fixed sample with an accent and a descender centres every
                // text, so the rows line up whatever letters they hold.
                C.TextRect(TRect(X + S(5), Y, X + W - S(5), Y + S(Row)), X + S(5), Y + (S(Row) - C.TextHeight(QStringLiteral("Ág"))) / 2,
                    DS->Fields()->Fields(i)->AsString());
                C.Brush()->SetStyle(bsSolid);
                X += W;
            }
        }
        // The frame comes last and fills the outermost pixels that the cells, starting at 1, left
        // free.
        C.Brush()->SetColor(TColor(0xA09890));
        C.FrameRect(TRect(0, 0, Img.width(), Img.height()));
        C.Unbind();
        return Img;
    }
    void Caption(QImage &Img, const QString &Text)
    {
        QPainter P(&Img);
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(S(12));
        F.setBold(true);
        P.setFont(F);
        P.setPen(QColor(0x33, 0x33, 0x33));
        P.drawText(S(16), S(20), Text);
    }

    int Widths[3] = {150, 190, 64};
    // Title and Row are sizes at 96 DPI and go through S where they are used: at 144 DPI a title
    // of 24 becomes 36 pixels.
    static constexpr int Title = 24;
    static constexpr int Row = 22;
    // FDPI has to stay declared before FForm, because members are initialised in this order and
    // the form's size is computed by S, which reads FDPI.
    int FDPI;
    std::unique_ptr<BaseTest::TTestZpForm> FForm;
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
};

QImage TGridEditingGallery::Render()
{
    // A title drag: "Poznámka" carried left, the marker before the first column.
    GridTest::TCoolDBGridDouble *G = NewGrid(16, 32, 190);
    QImage Drag(S(420) + G->Width(), S(180), QImage::Format_ARGB32_Premultiplied);
    Drag.fill(QColor(0xF3, 0xF3, 0xF3));
    Caption(Drag, QStringLiteral("Column dragged by its title, the drop marker before the first column"));
    const QImage GridFace = Face(G, -1);
    // No mouse drag takes place. The drag object is built by hand and told its grid and column, 1
    // for the note, before its image is asked for.
    TGridControlDragObject Obj(G, S(40), S(12));
    Obj.FGrid = G;
    Obj.FColIdx = 1;
    const QImage Picture = Obj.GetDragImages()->Image(0);
    {
        QPainter P(&Drag);
        P.drawImage(S(16), S(32), GridFace);
        // The marker the grid proper draws where the column would land.
        P.fillRect(QRect(S(16) + 1 - S(1), S(32), S(3), S(Title) + 1), QColor(0x20, 0x60, 0xC0));
        // The image over the grid is see-through like a carried one; full opacity is restored for
        // the copy shown beside the grid.
        P.setOpacity(0.75);
        P.drawImage(S(16) + S(60), S(32) + S(14), Picture);
        P.setOpacity(1.0);
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(S(11));
        P.setFont(F);
        P.setPen(QColor(0x55, 0x55, 0x55));
        P.drawText(S(16) + G->Width() + S(24), S(46),
            QStringLiteral("drag image %1 × %2 px, $F0F0F0 see-through").arg(Picture.width()).arg(Picture.height()));
        P.drawImage(S(16) + G->Width() + S(24), S(56), Picture);
    }

    // The host panel over the note of the second row, the pop-up memo open.
    GridTest::TCoolDBGridDouble *H = NewGrid(16, 32, 280);
    TCoolTOPPanel *Panel = H->MakeHostPanel();
    auto *Link = new TCoolEditorLink(FForm.get());
    Link->SetEditorType(edt_MemoPopUpEditor);
    Link->SetColumn(H->Column(1)->UniqueID());
    Link->SetGrid(H);
    DS->SetRecNoValue(2);
    IEditor *Ed = H->LinkEditorFor(1);
    // The note cell of the second row in grid coordinates. At 96 DPI it spans 151 to 431 across,
    // after the 150-pixel name column, and 47 to 69 down, below the title and one row.
    const TRect Cell(1 + H->Column(0)->Width(), 1 + S(Title) + S(Row), 1 + H->Column(0)->Width() + H->Column(1)->Width(),
        1 + S(Title) + 2 * S(Row));
    // The editor is prepared in the order the real grid uses: parent, field type, value, font and
    // size, and it is shown only after that.
    Ed->EditorSetParent(Panel);
    Ed->SetActualFieldType(ftString);
    Ed->SetField(Variant(QStringLiteral("Přerušení od 1. 3. 2024")));
    Ed->EditorSetFont();
    Ed->SetSize(TEdSize{0, 0, Cell.Width(), Cell.Height()});
    Link->CallBeforeEditorShow();
    // The panel is a window of its own placed in screen coordinates, so the cell's corner is
    // converted first.
    const TPoint At = H->ClientToScreen(TPoint(Cell.Left, Cell.Top));
    Panel->SetBounds(At.X, At.Y, Cell.Width(), Cell.Height());
    Panel->IncActLock(); // the gallery's own focus moves end no edit
    Panel->Show();
    Ed->EditorShow(false, false);
    QImage PanelShot, PopShot;
    // Queued before CallAfterEditorShow, because this code has to run while that call has the
    // pop-up open. It fills the memo, takes both pictures and clicks Cancel to close it. Without a
    // tool window both pictures stay null.
    QTimer::singleShot(0, [&] {
        if (TCoolToolWindow *W = Link->ToolWin()) {
            W->SetCaption(QStringLiteral("Poznámka"));
            Link->MemoPanel()->Memo()->SetText(QStringLiteral("Přerušení od 1. 3. 2024,\r\nnávrat v zimním semestru."));
            PopShot = BaseTest::Grab(W);
            PanelShot = BaseTest::Grab(Panel);
            Link->MemoPanel()->BtnCancel()->Click();
        }
    });
    Link->CallAfterEditorShow();
    QImage Edit(S(420) + H->Width(), S(300), QImage::Format_ARGB32_Premultiplied);
    Edit.fill(QColor(0xF3, 0xF3, 0xF3));
    Caption(Edit, QStringLiteral("Cell edited in the host panel, its pop-up memo open at the editor"));
    {
        QPainter P(&Edit);
        // Row index 1 is record 2, the one being edited, so the highlighted row lies under the
        // panel. The panel's picture was already taken, so moving the dataset here does not affect
        // it.
        P.drawImage(S(16), S(32), Face(H, 1));
        P.drawImage(S(16) + Cell.Left, S(32) + Cell.Top, PanelShot);
        // The pop-up opens at the editor's point (2, 2), with a soft shadow.
        const QPoint PopAt(S(16) + Cell.Left + S(2), S(32) + Cell.Top + S(2));
        // The shadow is drawn first and shifted by S(3), so the pop-up covers it except along the
        // right and bottom edges.
        P.fillRect(QRect(PopAt + QPoint(S(3), S(3)), PopShot.size()), QColor(0, 0, 0, 40));
        P.drawImage(PopAt, PopShot);
    }
    Panel->Hide();
    delete Link;
    return BaseTest::Stacked(Drag, Edit);
}

TEST(GridEditingGallery, WritesTheGallery)
{
    BaseTest::FreshCore();
    QImage A, B;
    {
        // The block destroys this gallery with its form and dataset before the one for the next
        // DPI is built, and both are gone before FreeZpCore.
        TGridEditingGallery G(96);
        A = G.Render();
    }
    {
        TGridEditingGallery G(144);
        B = G.Render();
    }
    EXPECT_FALSE(A.isNull());
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("grid_editing.png")));
    FreeZpCore();
}

} // namespace GridEditingGalleryHelpers
