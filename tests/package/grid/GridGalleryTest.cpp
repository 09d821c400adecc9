// The gallery of the data grid: a grid of students with two-level titles, sort marks, the filter
// row, a merged column, check-box, rich-text and link cells, footer sums, the bottom line with its
// status and settings bars, and a band on each side; beside it the indicator in the edit state with
// a cell's editor open and in the insert state (sort marks in titles of one line), and the messages
// shown instead of data. At 96 and 144 DPI, written to
// <build>/grid.png for the eye.
#include "GridGallerySheet.h"

#include "package/dataset/MemoryDSTestUtil.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/GridFilterBase.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace GridGalleryHelpers {

// Lets the gallery put a grid into states that otherwise come from the mouse or keyboard. Both
// setters only store a value, so they are called before the step that uses it: Hot before Place,
// Select before DoEditRecord.
class TGalleryGrid : public TCoolDBGrid
{
public:
    using TCoolDBGrid::TCoolDBGrid;
    void Hot(int Column, int Row) { FHiLiCell = TPoint(Column, Row); }
    void Select(int Column) { FSelectedColumn = Column; }
};

// One row of the sample data. The texts are UTF-8 and are converted when the dataset is filled.
// Active is a text and not a flag, so that it can also hold a value that is neither "1" nor "0".
struct TStudent
{
    int Id;
    const char *Surname, *Name, *Field;
    int Year;
    const char *Active, *Note, *Web;
    double Average;
};

// Rows with the same Field stand next to each other, which the merged column needs. The footer
// texts in Students() are typed by hand from these rows: six of them, with averages adding up to
// 12.35, and 12.35 / 6 is 2.06 rounded. Change them together.
const TStudent Students[] = {
    {10234, "Nováková", "Jana", "Informatika", 1, "1", "<b>Prospěla</b> s vyznamenáním", "is.zephro.cz/10234", 1.25},
    {10301, "Dvořák", "Petr", "Informatika", 2, "0", "Přerušení od <i>1. 3.</i>", "is.zephro.cz/10301", 2.40},
    {10377, "Černá", "Marie", "Informatika", 3, "1", "<font color=\"#C00000\">Nesplněné</font> povinnosti", "is.zephro.cz/10377", 1.80},
    {10412, "Šťastný", "Ondřej", "Matematika", 2, "1", "Stipendium", "is.zephro.cz/10412", 3.05},
    {10455, "Králová", "Eva", "Matematika", 1, "?", "Individuální plán", "is.zephro.cz/10455", 1.10},
    {10501, "Beneš", "Tomáš", "Fyzika", 3, "1", "—", "is.zephro.cz/10501", 2.75},
};

// Draws the data grid's gallery for one DPI onto the sheet it inherits. Render calls three
// sections, which do not depend on each other: each makes its own grids and datasets, brings them
// into the wanted state and places their pictures. Grids and datasets are kept until the gallery
// is destroyed.
class TGridGallery : public TGridGallerySheet
{
public:
    // The base class is constructed first and sets FDPI, so S can already be used for the size of
    // the form.
    explicit TGridGallery(int DPI) : TGridGallerySheet(DPI, 1240, 760), FForm(BaseTest::ShownForm(S(1240), S(760), DPI))
    {
        VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(DPI));
    }
    // The grids are deleted here, while their datasets and form still exist. Left to the form,
    // they would outlive the datasets, because FData is destroyed before FForm.
    ~TGridGallery()
    {
        for (TCoolDBGrid *G : FGrids)
            delete G;
    }
    void Render()
    {
        Students();
        Indicators();
        Messages();
    }

private:
    std::unique_ptr<TMemoryDS> Data()
    {
        // The order of the fields must match the order of the values in AddRow below, which carry
        // no names.
        auto DS = MakeMemDS({{"Id", ftInteger}, {"Surname", ftWideString, 40}, {"Name", ftWideString, 40},
            {"Field", ftWideString, 40}, {"Year", ftInteger}, {"Active", ftString, 2}, {"Note", ftWideString, 200},
            {"Web", ftWideString, 80}, {"Average", ftFloat}});
        // The array's name is qualified because inside the class Students means the method.
        for (const TStudent &St : GridGalleryHelpers::Students)
            AddRow(DS.get(), {St.Id, QString::fromUtf8(St.Surname), QString::fromUtf8(St.Name), QString::fromUtf8(St.Field),
                                 St.Year, QString::fromUtf8(St.Active), QString::fromUtf8(St.Note),
                                 QString::fromUtf8(St.Web), St.Average});
        // Filling leaves the dataset on the row added last; the grids start from the first.
        DS->First();
        return DS;
    }
    // Columns tells whether the caller adds the columns itself; if not, they are made from the
    // dataset. DS may be null, and the grid then has no data source at all.
    TGalleryGrid *NewGrid(TMemoryDS *DS, int W, int H, bool Columns)
    {
        auto *G = new TGalleryGrid(FForm.get());
        FGrids.push_back(G);
        G->SetParent(FForm.get());
        G->ScaleForPPI(FDPI);
        G->SetBounds(0, 0, S(W), S(H));
        // Set before the data source is attached, since attaching is what creates the columns.
        G->SetCreateColumnsFromDataset(!Columns);
        // Owned by the grid and deleted with it.
        auto *Src = new TZpDataSource(G);
        Src->SetDataSet(DS);
        if (DS)
            G->SetDataSource(Src);
        return G;
    }

    void Students()
    {
        Caption(16, 10, QStringLiteral("Students: two-level titles, sorting, filters, merged, check, rich and link cells, footer, "
                                       "bands, status and settings bars"));
        FData.push_back(Data());
        TMemoryDS *DS = FData.back().get();
        // Made without data: the source is attached further down, when all the columns are set up.
        TGalleryGrid *G = NewGrid(nullptr, 1200, 330, true);
        G->SetOptions(G->Options() | TCoolGridOptions{cgoShowRecNo});
        G->SetOptions2(G->Options2() | TCoolGridOptions2{cgoShowFooter});
        TCoolColumn *Id = Add(G, "Id", "Os. číslo", 74, afRight);
        Id->SetBand(true);
        // A column without a field and with no width of its own. It only serves as the upper title
        // over Surname and Name, which point to it by its unique id.
        TCoolColumn *Person = Add(G, "", "Student", 0);
        Person->Title()->SetAlign(taCenter);
        TCoolColumn *Surname = Add(G, "Surname", "Příjmení", 110);
        TCoolColumn *Name = Add(G, "Name", "Jméno", 80);
        Surname->SetParentColumnUID(Person->UniqueID());
        Name->SetParentColumnUID(Person->UniqueID());
        TCoolColumn *Field = Add(G, "Field", "Obor", 110);
        Field->SetFRowMerge(true);
        Field->SetSortType(csrtAsc);
        Field->SetSortPriority(1);
        Field->SetFooterSummaryType(cstCount);
        Field->SetFooterSummaryText(QStringLiteral("6"));
        TCoolColumn *Year = Add(G, "Year", "Ročník", 70, afCenter);
        Year->SetSortType(csrtDesc);
        Year->SetSortPriority(2);
        TCoolColumn *Active = Add(G, "Active", "Aktivní", 64, afCenter);
        Active->SetDataType(cdtCheckBox);
        // One student has "?" in this field. With this setting the box is drawn grayed instead of
        // unchecked.
        Active->SetCheck_ErrorValueType(cct_grayed);
        TCoolColumn *Note = Add(G, "Note", "Poznámka", 250);
        Note->SetDataType(cdtHtml);
        TCoolColumn *Web = Add(G, "Web", "Profil", 150);
        Web->SetDataType(cdtLink);
        TCoolColumn *Avg = Add(G, "Average", "Průměr", 80, afRight);
        Avg->SetBand(true);
        Avg->SetFooterSummaryType(cstAvg);
        Avg->SetFDTDF(QStringLiteral("0.00"));
        Avg->SetFooterSummaryText(QStringLiteral("2.06"));
        auto *Src = new TZpDataSource(G);
        Src->SetDataSet(DS);
        G->SetDataSource(Src);
        G->SetFilterVisible(true);
        Surname->Filter()->SetFilterType(cft_starting);
        Surname->Filter()->SetFilterText(QStringLiteral("N"));
        G->SetSettingsBarVisible(true);
        G->SetFocus();
        DS->SetRecNoValue(2);
        // The index is asked of the column, so the hot cell stays on the link when columns are
        // added before it.
        G->Hot(Web->Index(), 3);
        Place(G, 16, 32);
        // Taken off only after the picture, which has to show the filter. The grid itself lives on
        // with the gallery.
        Surname->Filter()->SetFilterType(cft_none);
    }

    void Indicators()
    {
        Caption(16, 384, QStringLiteral("Indicator: edited and modified, the cell editor open (sorted by two columns), "
                                        "inserting, not focused"));
        struct
        {
            int Kind;
            // The grids are 390 wide and 404 apart, which leaves gaps of 14; the last one ends at
            // 1214 on a sheet of 1240.
            int X;
        } Cases[] = {{0, 16}, {1, 420}, {2, 824}};
        for (const auto &C : Cases) {
            FData.push_back(Data());
            TMemoryDS *DS = FData.back().get();
            TGalleryGrid *G = NewGrid(DS, 390, 150, false);
            G->SetOptions(G->Options() | TCoolGridOptions{cgoShowRecNo});
            // Of the nine columns made from the dataset, the first four stay visible: Id, Surname,
            // Name and Field.
            for (int i = 4; i < G->Columns()->Count(); ++i)
                G->Columns()->GetColumn(i)->SetVisible(false);
            if (C.Kind == 0) {
                // Sort marks with their priorities in titles of one line.
                G->Columns()->GetColumn(1)->SetSortType(csrtAsc);
                G->Columns()->GetColumn(1)->SetSortPriority(1);
                G->Columns()->GetColumn(2)->SetSortType(csrtDesc);
                G->Columns()->GetColumn(2)->SetSortPriority(2);
                DS->SetRecNoValue(2);
                // A field can be written only while its dataset is being edited. The new name then
                // makes the record modified, not merely edited.
                DS->Edit();
                DS->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Pavel"));
                G->SetFocus();
                // The name's cell edited in place: its editor stands over the cell.
                G->Select(2);
                // Opens the editor on the column selected just before, index 2, which is Name.
                // Place adds the editor's panel to the picture.
                G->DoEditRecord(true, false);
            } else if (C.Kind == 1) {
                DS->SetRecNoValue(3);
                DS->Insert();
                G->SetFocus();
            } else
                DS->SetRecNoValue(4);
            Place(G, C.X, 406);
            // The picture needs the edit or insert state, so it is ended only afterwards.
            // Cancelling drops "Pavel" and the inserted row; the third grid is only browsing and
            // is skipped.
            if (DS->State() != dsBrowse)
                DS->Cancel();
        }
    }

    void Messages()
    {
        Caption(16, 580, QStringLiteral("Instead of data: no data, nothing passes the filter, painting disabled"));
        // No data source at all.
        TGalleryGrid *Empty = NewGrid(nullptr, 390, 150, true);
        Add(Empty, "Id", "Os. číslo", 90);
        Add(Empty, "Surname", "Příjmení", 250);
        Place(Empty, 16, 602);
        // A filter that nothing passes.
        FData.push_back(MakeMemDS({{"Id", ftInteger}, {"Surname", ftWideString, 40}}));
        // The dataset has no rows, so any filter leaves nothing. Having one set is what brings up
        // the filter's message in place of the one for no data.
        TGalleryGrid *Filtered = NewGrid(FData.back().get(), 390, 150, false);
        Filtered->Columns()->GetColumn(1)->SetWidth(S(260));
        Filtered->Columns()->GetColumn(1)->Filter()->SetFilterType(cft_equal);
        Filtered->Columns()->GetColumn(1)->Filter()->SetFilterText(QStringLiteral("Zelený"));
        Filtered->SetFilterVisible(true);
        Place(Filtered, 420, 602);
        // Full data, so the message can come only from the paint lock.
        FData.push_back(Data());
        TGalleryGrid *Locked = NewGrid(FData.back().get(), 390, 150, false);
        Locked->DisablePaint();
        Place(Locked, 824, 602);
    }

    std::unique_ptr<BaseTest::TTestZpForm> FForm;
    // Held by pointer, so a dataset stays at its address when the vector grows; the grids' data
    // sources refer to it.
    std::vector<std::unique_ptr<TMemoryDS>> FData;
    std::vector<TCoolDBGrid *> FGrids;
};

// The core is set up once for both sizes and freed after the loop, when both galleries and their
// grids are gone.
TEST(GridGallery, WritesTheGallery)
{
    BaseTest::FreshCore();
    QImage Sections[2];
    int K = 0;
    for (int DPI : {96, 144}) {
        TGridGallery G(DPI);
        G.Render();
        Sections[K++] = G.Image.copy();
    }
    EXPECT_TRUE(BaseTest::WriteGallery(Sections[0], Sections[1], QStringLiteral("grid.png")));
    FreeZpCore();
}

} // namespace GridGalleryHelpers
