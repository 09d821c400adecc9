// The gallery of the grids that own their data: a memory grid of students grouped by field of
// study and year with group footers and a column footer (one group collapsed, a title row
// current), and a memory grid showing a faculty's units as a tree with folder icons (one branch
// collapsed); below them a grid with two progress-bar columns (percent of the range with the
// default label, and credits against their goal with a label of the values; an empty value, one
// below and one above the range), and a server-method grid over zephro-server's demo list filtered
// by surname in its filter row and sorted by first name. At 96 and 144 DPI, written to
// <build>/grid_variants.png for the eye.
#include "GridGallerySheet.h"

#include "fixtures/RemoteQuery.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "package/dataset/MemoryDSTestUtil.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/DLProgressBar.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/SMDBGrid.h"
#include "package/grid/MemoryDBGrid.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace GridVariantsGalleryHelpers {

// Renders four kinds of data grid onto one sheet image per DPI. The test starts one demo server,
// then for 96 and 144 DPI builds a gallery and calls Render, whose section methods each fill a
// data set or open a query, set up a grid on the shared form and place it on the sheet. Data sets,
// progress bars, the query and its wire are members, because the grids keep pointers to them after
// a section method returns. The finished sheets are copied out and written as one picture.
struct TVariantStudent
{
    const char *Surname, *Field;
    int Year;
    double Credits;
};

// The rows are unsorted on purpose of the grouping: Informatika splits into years 1 and 2 with two
// students each, Matematika has one student in each of those years, and Fyzika has year 3 alone.
const TVariantStudent cVariantStudents[] = {
    {"Nováková", "Informatika", 1, 58}, {"Dvořák", "Informatika", 2, 61}, {"Černá", "Informatika", 1, 45},
    {"Šťastný", "Matematika", 2, 60},   {"Králová", "Matematika", 1, 52}, {"Beneš", "Fyzika", 3, 64},
    {"Horák", "Fyzika", 3, 59},         {"Marková", "Informatika", 2, 66},
};

struct TUnit
{
    int Id, Parent;
    const char *Name;
    int Staff;
};

// Parent holds the Id of another row, and 0, which no row has as its Id, marks a root. So 4
// (Oddělení sítí) hangs under 2, which hangs under 1, and the roots are 1 and 9.
const TUnit cUnits[] = {
    {1, 0, "Přírodovědecká fakulta", 412}, {2, 1, "Ústav informatiky", 96},  {3, 2, "Oddělení databází", 18},
    {4, 2, "Oddělení sítí", 22},           {5, 1, "Ústav matematiky", 74},   {6, 5, "Oddělení algebry", 15},
    {7, 1, "Ústav fyziky", 88},            {8, 7, "Oddělení optiky", 20},    {9, 0, "Rektorát", 57},
    {10, 9, "Studijní oddělení", 14},
};

class TVariantsGallery : public TGridGallerySheet
{
public:
    // The base is constructed first, so S can already scale the form's size here: 1240 by 840
    // becomes 1860 by 1260 at 144 DPI.
    TVariantsGallery(int DPI, TZephroServerFixture *Server)
        : TGridGallerySheet(DPI, 1240, 840), FServer(Server), FForm(BaseTest::ShownForm(S(1240), S(840), DPI))
    {
        VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(DPI));
    }
    // The grids must go first. Left to the form that owns them, they would be deleted after FData,
    // since members are destroyed in reverse order of declaration and FData is declared after
    // FForm. The query goes before the wire it was built on.
    ~TVariantsGallery()
    {
        for (TCustomCoolDBGridImp *G : FGrids)
            delete G;
        FBars.clear();
        FQuery.reset();
        FWire.reset();
    }
    void Render()
    {
        Groups();
        Tree();
        ProgressBars();
        ServerGrid();
    }

private:
    // W and H are unscaled sizes. The grid keeps a pointer to Source, so the caller must move the
    // data set into FData to keep it alive until the destructor has deleted the grid.
    TMemoryDBGrid *NewMemoryGrid(TMemoryDS *Source, int W, int H)
    {
        auto *G = new TMemoryDBGrid(FForm.get());
        FGrids.push_back(G);
        G->SetParent(FForm.get());
        G->ScaleForPPI(FDPI);
        G->SetBounds(0, 0, S(W), S(H));
        // The columns are the ones the caller adds by hand, with their own captions and widths.
        G->SetCreateColumnsFromDataset(false);
        G->SetSourceDataSet(Source);
        return G;
    }

    void Groups()
    {
        Caption(16, 10, QStringLiteral("Groups, group footers, footer; Fyzika collapsed"));
        auto DS = MakeMemDS({{"Surname", ftWideString, 40}, {"Field", ftWideString, 40}, {"Year", ftInteger},
            {"Credits", ftFloat}});
        for (const TVariantStudent &St : cVariantStudents)
            AddRow(DS.get(), {QString::fromUtf8(St.Surname), QString::fromUtf8(St.Field), St.Year, St.Credits});
        DS->First();
        TMemoryDBGrid *G = NewMemoryGrid(DS.get(), 560, 400);
        Add(G, "Field", "Obor", 130);
        Add(G, "Year", "Ročník", 80, afRight);
        Add(G, "Surname", "Příjmení", 170);
        Add(G, "Credits", "Kredity", 110, afRight);
        G->SetOptions2(G->Options2() | TCoolGridOptions2{cgoShowGroupFooter, cgoShowFooter});
        G->SetGroupFieldNames(QStringLiteral("Field;Year"));
        G->Open();
        G->InitSortFlags();
        G->DataSetReactive();
        // The credits of all eight students add up to 465: 123 in Fyzika, 230 in Informatika and
        // 112 in Matematika.
        G->Columns()->GetColumnByFieldName(QStringLiteral("Credits"))->SetFooterSummaryType(cstSum);
        G->Columns()->GetColumnByFieldName(QStringLiteral("Credits"))->SetGroupFooterSummaryType(cstSum);
        // Fyzika comes first: collapse it, then make Informatika's title the current row.
        G->InternalDataSet()->First();
        G->CollapseRow(false);
        G->GotoHead(gNextSibling);
        Place(G, 16, 34);
        // Moving the unique_ptr leaves the data set itself at the same address, so the grid's
        // pointer to it stays valid.
        FData.push_back(std::move(DS));
    }

    void Tree()
    {
        Caption(620, 10, QStringLiteral("Tree with folder icons; Ústav matematiky collapsed"));
        auto DS = MakeMemDS({{"Id", ftInteger}, {"Parent", ftInteger}, {"Name", ftWideString, 60}, {"Staff", ftInteger}});
        for (const TUnit &U : cUnits)
            AddRow(DS.get(), {U.Id, U.Parent, QString::fromUtf8(U.Name), U.Staff});
        DS->First();
        TMemoryDBGrid *G = NewMemoryGrid(DS.get(), 600, 300);
        Add(G, "Name", "Pracoviště", 330);
        Add(G, "Staff", "Zaměstnanci", 110, afRight);
        Add(G, "Id", "Kód", 70, afRight);
        // The tree is built from this field, so the column is added but hidden.
        Add(G, "Parent", "Nadřízené", 70, afRight)->SetVisible(false);
        G->SetGroupStyle(gsTreeFolderIcon);
        G->SetParentFieldName(QStringLiteral("Parent"));
        G->SetSourceKeyFieldName(QStringLiteral("Id"));
        G->InitSortFlags();
        G->Open();
        // CollapseRow works on the current row, so the cursor is first moved to the branch to
        // close. It then moves to a unit under another branch, which leaves the current row
        // outside the collapsed one.
        G->LocateStr(QStringLiteral("Name"), QStringLiteral("Ústav matematiky"));
        G->CollapseRow(false);
        G->LocateStr(QStringLiteral("Name"), QStringLiteral("Oddělení sítí"));
        Place(G, 620, 34);
        FData.push_back(std::move(DS));
    }

    void ProgressBars()
    {
        Caption(16, 460, QStringLiteral("Progress-bar columns: percent of 0 … 60, credits against the goal"));
        auto DS = MakeMemDS({{"Surname", ftWideString, 40}, {"Done", ftFloat}, {"Credits", ftInteger}});
        // Done tries the edges of a range that ends at 60: 60 is exactly full, 0 is empty, -4 lies
        // below and 75 above. 30.5 is about 51 percent.
        const struct
        {
            const char *Surname;
            double Done;
            int Credits;
        } Rows[] = {{"Nováková", 58, 58}, {"Dvořák", 30.5, 31}, {"Černá", 12, 12}, {"Šťastný", 60, 60},
                    {"Králová", -4, 0}, {"Beneš", 75, 64}, {"Horák", 0, 0}};
        for (const auto &R : Rows)
            AddRow(DS.get(), {QString::fromUtf8(R.Surname), R.Done, R.Credits});
        // The struct's plain double and int can't hold a null, so the row with empty values is
        // added separately.
        AddRow(DS.get(), {QStringLiteral("Marková"), Null(), Null()});
        DS->First();
        DS->Next();
        auto *G = new TCoolDBGrid(FForm.get());
        FGrids.push_back(G);
        G->SetParent(FForm.get());
        G->ScaleForPPI(FDPI);
        G->SetBounds(0, 0, S(560), S(250));
        G->SetCreateColumnsFromDataset(false);
        Add(G, "Surname", "Příjmení", 150);
        Add(G, "Done", "Splněno", 180);
        Add(G, "Credits", "Kredity", 180);
        // The grid owns its data source and deletes it with itself.
        auto *Src = new TZpDataSource(G);
        Src->SetDataSet(DS.get());
        G->SetDataSource(Src);
        // Ties a bar to a column by the column's unique id, not by its index, and keeps the bar in
        // FBars so that it outlives this method.
        auto Bar = [&](int Column, const QString &Format, TColor Color) {
            auto L = std::make_unique<TDLProgressBar>();
            L->SetFMax(60);
            L->SetFFormat(Format);
            L->SetFLineColor(Color);
            L->SetColumnUID(G->Columns()->GetColumn(Column)->UniqueID());
            L->SetGrid(G);
            FBars.push_back(std::move(L));
        };
        // The number before the colon picks the argument by index, and the doubled percent sign
        // prints one.
        Bar(1, QStringLiteral("%3:.0f%%"), TColor(0x0080FF));
        Bar(2, QStringLiteral("%2:.0f / %1:.0f kr."), TColor(0x3CA03C));
        // The last bar added is the one for Credits, so the Done bar keeps its default.
        FBars.back()->SetFilterByUsing(pbf_value);
        Place(G, 16, 484);
        FData.push_back(std::move(DS));
    }

    void ServerGrid()
    {
        Caption(620, 460, QStringLiteral("Server grid: surname filter \"nov\", sorted by name"));
        // The test has already recorded the failed start, so a note takes the grid's place and the
        // three local sections are still drawn.
        if (!FServer || !FServer->Ok()) {
            Caption(620, 490, QStringLiteral("(zephro-server did not start)"));
            return;
        }
        FWire = ZephroServerWire(*FServer);
        if (!FWire)
            return;
        FQuery = std::make_unique<TRemoteQuery>(FWire.get());
        TZpParams *P = FQuery->DS.Params();
        AddNamedQueryControls(P, QStringLiteral("Demo_Seznam"), 64, true);
        // Both parameters are added before the query is opened further down.
        P->CreateParam(ftMemo, QStringLiteral("QUERY_WHERE"), ptInput);
        P->CreateParam(ftMemo, QStringLiteral("QUERY_ORDER"), ptInput);
        auto *G = new TSMDBGrid(FForm.get());
        FGrids.push_back(G);
        G->SetParent(FForm.get());
        G->ScaleForPPI(FDPI);
        G->SetBounds(0, 0, S(600), S(330));
        G->SetCreateColumnsFromDataset(false);
        G->SetFilterVisible(true);
        Add(G, "prijmeni", "Příjmení", 150);
        Add(G, "jmeno", "Jméno", 110);
        Add(G, "obor", "Obor", 130);
        Add(G, "rocnik", "Ročník", 70, afRight);
        Add(G, "narozen", "Narozen", 100);
        G->SetSMPackets(true);
        G->SetServerMethod(&FQuery->DS);
        FQuery->DS.Open();
        G->Columns()->GetColumn(0)->Filter()->SetFilterType(cft_contain);
        G->Columns()->GetColumn(0)->Filter()->SetFilterText(QStringLiteral("nov"));
        // Stands in for a user's click on the title of column 1, jmeno, which sorts by first name;
        // the filter is on column 0, prijmeni.
        G->TitleCellClick(1, TShiftState());
        G->Filter_Apply();
        G->RecalculateFVisibleRect();
        Place(G, 620, 484);
    }

    TZephroServerFixture *FServer;
    std::unique_ptr<TRudeIONativeClientWire> FWire;
    std::unique_ptr<TRemoteQuery> FQuery;
    std::vector<std::unique_ptr<TDLProgressBar>> FBars;
    std::unique_ptr<BaseTest::TTestZpForm> FForm;
    std::vector<std::unique_ptr<TMemoryDS>> FData;
    std::vector<TCustomCoolDBGridImp *> FGrids;
};

TEST(GridVariantsGallery, WritesTheGallery)
{
    BaseTest::FreshCore();
    TZephroServerFixture::TOptions O;
    O.Demo = true;
    // Grants one demo user the query that the server grid reads. Being an INSERT from a SELECT, it
    // adds no row, and raises no error, if that login doesn't exist.
    O.Setup = [](const QString &Db) {
        return ExecSql(Db, QStringLiteral("INSERT INTO query_grants (query_name, user_id) SELECT 'Demo_Seznam', id "
                                          "FROM users WHERE login = 'novak'"));
    };
    // Declared outside the loop, so one server serves both galleries and outlives them.
    TZephroServerFixture Server(O);
    EXPECT_TRUE(Server.Ok()) << Server.Error().toStdString();
    QImage Sections[2];
    int K = 0;
    for (int DPI : {96, 144}) {
        TVariantsGallery G(DPI, &Server);
        G.Render();
        // The gallery is destroyed at the end of each pass, so its image is copied in full first.
        Sections[K++] = G.Image.copy();
    }
    EXPECT_TRUE(BaseTest::WriteGallery(Sections[0], Sections[1], QStringLiteral("grid_variants.png")));
    FreeZpCore();
}

} // namespace GridVariantsGalleryHelpers
