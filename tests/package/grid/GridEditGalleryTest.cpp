// The grid's editing as a person sees it, at 96 and 144 DPI, written to <build>/grid_edit.png:
// the real grid with a cell edited in place, the editor panel over the cell and the editor's
// button at the cell's right (a date cell with the calendar button, a catalog cell with its list
// button, a plain text cell without one); a column border being dragged with its dotted sizing
// line, the rich hint of a sorted column's title and the data hint of a cell too narrow for its
// text.
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/editors/EditorsTestSupport.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolEditorLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpHint.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/DateUtils.h"
#include "platform/Forms.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace GridEditGalleryHelpers {

class TEditGalleryGrid : public TCoolDBGrid
{
public:
    using TCoolDBGrid::TCoolDBGrid;
    void Select(int Column) { FSelectedColumn = Column; }
    void SetStatus(TGridStatus S) { FGridStatus = S; }
    void Move(int X, int Y) { MouseMove(TShiftState(), X, Y); }
};

struct TRowData
{
    const char *Name;
    int Y, M, D;
    const char *Field;
    int Year;
};

const TRowData Rows[] = {{"Nováková Jana", 2001, 2, 3, "1", 1}, {"Dvořák Petr", 2000, 11, 24, "2", 2},
    {"Černá Marie", 1999, 6, 9, "3", 3}, {"Šťastný Ondřej", 2002, 1, 17, "1", 1}, {"Horák Tomáš", 2001, 9, 30, "2", 2}};

class TGridEditGallery
{
public:
    explicit TGridEditGallery(int DPI) : FDPI(DPI), FForm(BaseTest::ShownForm(S(1000), S(700), DPI))
    {
        EditorsTest::LoadGalleryIcons(DPI);
        DS = MakeMemDS({{"Name", ftWideString, 40}, {"Born", ftDate}, {"Field", ftString, 4}, {"Year", ftInteger}});
        for (const TRowData &R : Rows)
            AddRow(DS.get(), {QString::fromUtf8(R.Name), VarFromDateTime(EncodeDate(R.Y, R.M, R.D)),
                                 QString::fromLatin1(R.Field), R.Year});
        DS->First();
        Src.SetDataSet(DS.get());
    }
    ~TGridEditGallery()
    {
        for (TCoolDBGrid *G : FGrids)
            delete G;
    }
    int S(int V) const { return MulDiv(V, FDPI, 96); }

    QImage Render()
    {
        std::vector<QImage> Shots;
        Shots.push_back(Edited(QStringLiteral("A date cell edited: the editor panel over the cell, the calendar button at "
                                              "its right"),
            2, 1));
        Shots.push_back(Edited(QStringLiteral("A catalog cell edited: the list button, the item's display text"), 3, 2));
        Shots.push_back(Edited(QStringLiteral("A text cell edited: the whole text selected, no button"), 1, 0));
        Shots.push_back(Sizing());
        Shots.push_back(Hinted(QStringLiteral("The title hint: the column's hint, its sort order and what a click does"),
            false));
        Shots.push_back(Hinted(QStringLiteral("A data hint: the whole text of a cell too narrow for it"), true));
        QImage All = Shots[0];
        for (size_t i = 1; i < Shots.size(); ++i)
            All = BaseTest::Stacked(All, Shots[i]);
        return All;
    }

private:
    TEditGalleryGrid *NewGrid()
    {
        auto *G = new TEditGalleryGrid(FForm.get());
        FGrids.push_back(G);
        G->SetParent(FForm.get());
        G->ScaleForPPI(FDPI);
        G->SetBounds(S(16), S(40), S(600), S(190));
        G->SetCreateColumnsFromDataset(false);
        const struct
        {
            const char *Field, *Caption;
            int Width;
        } Cols[] = {{"Name", "Příjmení a jméno", 190}, {"Born", "Narozen", 130}, {"Field", "Obor", 150},
            {"Year", "Ročník", 70}};
        for (const auto &D : Cols) {
            TCoolColumn *C = G->Columns()->Add();
            C->SetFieldName(QString::fromLatin1(D.Field));
            C->Title()->SetFCaption(QString::fromUtf8(D.Caption));
            C->SetWidth(S(D.Width));
        }
        TCoolColumn *Field = G->Columns()->GetColumn(2);
        Field->SetDataType(cdtCatalog);
        Field->Catalog()->FastAdd(QStringLiteral("Informatika"), QStringLiteral("1"), -1);
        Field->Catalog()->FastAdd(QStringLiteral("Matematika"), QStringLiteral("2"), -1);
        Field->Catalog()->FastAdd(QStringLiteral("Fyzika"), QStringLiteral("3"), -1);
        G->SetDataSource(&Src);
        return G;
    }
    // The grid with record RecNo's cell of column Col edited in place.
    QImage Edited(const QString &Title, int RecNo, int Col)
    {
        TEditGalleryGrid *G = NewGrid();
        DS->SetRecNoValue(RecNo);
        G->Select(Col);
        G->DoEditRecord(true, false);
        TCoolTOPPanel *P = G->InplaceEditorPanel();
        QImage Sec = Section(Title, G, [&](QPainter &Pa, TPoint O) {
            if (P && P->Visible()) {
                // The panel is a window of its own over the grid, placed in screen coordinates.
                const TPoint At = G->ScreenToClient(TPoint(P->Left(), P->Top()));
                Pa.drawImage(O.X + At.X, O.Y + At.Y, BaseTest::Grab(P));
            }
        });
        G->CancelEditedRow();
        G->SetVisible(false);
        return Sec;
    }

    // A section with its title and the grid's picture; Extra draws over it in grid coordinates.
    QImage Section(const QString &Title, TEditGalleryGrid *G, const std::function<void(QPainter &, TPoint)> &Extra)
    {
        QImage Sec(S(640), S(250), QImage::Format_ARGB32_Premultiplied);
        Sec.fill(QColor(0xF3, 0xF3, 0xF3));
        QPainter Pa(&Sec);
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(S(12));
        F.setBold(true);
        Pa.setFont(F);
        Pa.setPen(QColor(0x33, 0x33, 0x33));
        Pa.drawText(S(16), S(24), Title);
        const QImage GridShot = BaseTest::Grab(G);
        Pa.drawImage(S(16), S(40), GridShot);
        Pa.setPen(QColor(0x9A, 0xA4, 0xAE));
        Pa.drawRect(S(16) - 1, S(40) - 1, GridShot.width() + 1, GridShot.height() + 1);
        if (Extra)
            Extra(Pa, TPoint(S(16), S(40)));
        Pa.end();
        return Sec;
    }
    // The border of the second column dragged 60 pixels to the right: the XOR line in the grid.
    QImage Sizing()
    {
        TEditGalleryGrid *G = NewGrid();
        DS->First();
        G->SetStatus(cgsColSizing);
        const int X = G->ColumnPosition(1) + G->Columns()->GetColumn(1)->Width() + S(60);
        G->DrawSizingLine(X, G->VisibleRect().Bottom);
        G->SetCursor(crHSplit);
        QImage Sec = Section(QStringLiteral("A column border dragged: the dotted sizing line where it will end"), G,
            nullptr);
        G->DrawSizingLine(X, G->VisibleRect().Bottom);
        G->SetStatus(cgsNormal);
        G->SetVisible(false);
        return Sec;
    }
    // The pointer over a title (or over the end of a cut-off cell) and the hint window it opens.
    QImage Hinted(const QString &Title, bool Data)
    {
        TEditGalleryGrid *G = NewGrid();
        G->SetShowHint(true);
        DS->First();
        TCoolColumn *Name = G->Columns()->GetColumn(0);
        Name->SetHint(QStringLiteral("Příjmení a jméno studenta, jak je vede studijní oddělení"));
        Name->SetSortType(csrtAsc);
        Name->SetSortPriority(1);
        TPoint At;
        if (Data) {
            Name->SetWidth(S(90));
            G->ColumnsWidthChanged(true);
            G->PaintNow();
            At = TPoint(G->ColumnPosition(0) + Name->Width() - S(3), G->RowPosition(3) + S(4));
        } else
            At = TPoint(G->ColumnPosition(0) + S(40), G->TitleHeight() / 2);
        G->Move(At.X, At.Y);
        THintWindow *W = GuiApplication()->HintWindow();
        QImage Tip = W && W->Visible() ? BaseTest::Grab(W) : QImage();
        QImage Sec = Section(Title, G, [&](QPainter &Pa, TPoint O) {
            // The pointer, and the hint under it where the application places it.
            const int x = O.X + At.X, y = O.Y + At.Y;
            Pa.setPen(QPen(QColor(0x20, 0x20, 0x20), S(1)));
            Pa.setBrush(Qt::white);
            const QPoint Arrow[] = {{x, y}, {x, y + S(14)}, {x + S(4), y + S(10)}, {x + S(9), y + S(10)}};
            Pa.drawPolygon(Arrow, 4);
            if (!Tip.isNull())
                Pa.drawImage(x, y + S(20), Tip);
        });
        GuiApplication()->CancelHint();
        G->SetVisible(false);
        return Sec;
    }

    int FDPI;
    std::unique_ptr<BaseTest::TTestZpForm> FForm;
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
    std::vector<TCoolDBGrid *> FGrids;
};

TEST(GridEditGallery, WritesTheGallery)
{
    BaseTest::FreshCore();
    VisualTest::PinFontAndFreshCore();
    InitializeZpHint();
    QImage Sections[2];
    int K = 0;
    for (int DPI : {96, 144}) {
        TGridEditGallery G(DPI);
        Sections[K++] = G.Render();
    }
    EXPECT_TRUE(BaseTest::WriteGallery(Sections[0], Sections[1], QStringLiteral("grid_edit.png")));
    RestoreOriginalHint();
    FreeZpCore();
}

} // namespace GridEditGalleryHelpers
