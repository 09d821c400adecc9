// The memory grid over a real in-memory source: loading through the grid's filter program, groups
// and trees, footers, write-back by key, the failures it reports, row heights, and the outline
// (expanding and collapsing, moves between heads, keys and level clicks, the icons it draws).
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/MemoryDBGrid.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpStripGenerator.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

using BaseTest::PixelAt;

namespace {

// A source that can refuse to open or to take a new row, as a server dataset can.
class TRefusingSource : public TMemoryDS
{
public:
    // Read when the source opens, so a test can close the source SetUp filled, raise the flag, and
    // have the next open fail.
    bool FailOpen = false;
    // Concerns new rows alone: InternalPost also asks for dsInsert, so an edit of an existing row
    // is still posted while the flag is set.
    bool FailPost = false;

protected:
    void InternalOpen() override
    {
        // The check stands before the base call, so a refused open raises before the in-memory
        // table has begun to open.
        if (FailOpen)
            throw EZpDatabaseError(QStringLiteral("Spojení se serverem bylo přerušeno"));
        TMemoryDS::InternalOpen();
    }
    void InternalPost() override
    {
        if (FailPost && State() == dsInsert)
            throw EZpDatabaseError(QStringLiteral("Záznam nelze uložit"));
        TMemoryDS::InternalPost();
    }
};

// One row of the test data, its members in the order of the field definitions in SetUp; AddRow is
// handed the values in that same order, so a change to one needs the other.
struct TStudent
{
    int Id;
    const char *Prijmeni;
    const char *Obor;
    int Rocnik;
    double Body;
    int Parent; // 0: a root
};

// The expected values below are counted from these rows. By obor they fall into FYZ (Kučera), INF
// (Novák, Dvořák, Černá) and MAT (Svoboda, Procházka). As a tree, Novák holds Dvořák and Svoboda,
// Dvořák holds Černá, and Procházka holds Kučera. Changing a row shifts outlines, sums and row
// indexes in many tests.
const TStudent cStudents[] = {
    {1, "Novák", "INF", 1, 10, 0},   {2, "Dvořák", "INF", 2, 20, 1},  {3, "Svoboda", "MAT", 1, 30, 1},
    {4, "Černá", "INF", 1, 40, 2},   {5, "Procházka", "MAT", 2, 50, 0}, {6, "Kučera", "FYZ", 3, 60, 5},
};

// The colour that stands for image Index in the coded strip.
TColor IconCode(int Index)
{
    // The low byte of the index goes to red and the rest to green, so near indexes stay distinct:
    // 585 is 2 * 256 + 73 and gives red 73, green 160; 586 gives red 74, green 160; 285 gives red
    // 29, green 100.
    return TColor(RGB(Index & 0xFF, 40 + (Index >> 8) * 60, 0xA5));
}

// A strip in which just the four images the outline tests look for are painted, each as a full
// square of its IconCode, so one pixel read from the grid tells which image was drawn.
QImage OutlineIconStrip(int Size)
{
    QImage Img = MakeEmptyStrip(Size, 600);
    QPainter P(&Img);
    for (int I : {81, 285, 585, 586}) {
        const TColor C = IconCode(I);
        // Images lie 32 to a row. At size 16, image 586 is in column 10 of row 18, so its square
        // starts at x 160, y 288.
        P.fillRect(QRect(I % 32 * Size, I / 32 * Size, Size, Size), QColor(GetRValue(C), GetGValue(C), GetBValue(C)));
    }
    return Img;
}

// Gives a test a shown form, a closed grid with no source assigned, and an open source with the
// six students. The test chooses the grouping, tree or filter and opens the grid itself.
class MemoryGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        Form = BaseTest::ShownForm(640, 420);
        // Puts the coded strip into the 16-pixel list for 96 DPI, so the icon tests can compare a
        // painted pixel with IconCode.
        GetZpCore()->GetDPIInfoForDPI(96)->GetCoreZpImageList(ilt16, true)->LoadFromImage(OutlineIconStrip(16));
        Grid = new TMemoryDBGrid(Form.get());
        // The name is part of the expected message when the grid is activated without a source.
        Grid->SetName(QStringLiteral("StudentGrid"));
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 600, 400);
        Grid->OnGridEvent = [this](TObject *, int Code, const QString &Text) {
            // Lower codes are dropped so that Events holds just the failures the tests compare: 12
            // with the text of a failed open, 13 with the text of a row the source refused.
            if (Code >= 12)
                Events.push_back(QStringLiteral("%1 %2").arg(Code).arg(Text));
        };
        Source = std::make_unique<TRefusingSource>();
        for (auto [Name, Type, Size] : std::initializer_list<TMemField>{{"id", ftInteger}, {"prijmeni", ftString, 30},
                 {"obor", ftString, 10}, {"rocnik", ftInteger}, {"body", ftFloat}, {"parent", ftInteger}})
            Source->FieldDefs()->Add(QString::fromUtf8(Name), Type, Size);
        Source->Open();
        for (const TStudent &S : cStudents)
            AddRow(Source.get(), {S.Id, QString::fromUtf8(S.Prijmeni), QString::fromUtf8(S.Obor), S.Rocnik, S.Body,
                                     S.Parent});
        // Adding rows leaves the source on the last one; the tests start from the first.
        Source->First();
    }
    void TearDown() override
    {
        // The grid goes before the form that was given as its owner, and before Source, which
        // lives until the fixture itself is destroyed. The grid is therefore gone while the
        // dataset it was linked to still exists.
        delete Grid;
        Grid = nullptr;
        Form.reset();
    }
    // The grid's own dataset. It holds the loaded rows together with the title and footer rows, so
    // with groups its count is larger than the source's: grouped on obor and rocnik it has 14 rows
    // for 6 students.
    TMemoryDS *Copy() { return Grid->InternalDataSet(); }
    // Opens grouped on Fields, sorted by them as a module does.
    void OpenGrouped(const QString &Fields, bool Footers = false)
    {
        // Grouping, source and footer option are all set while the grid is closed, because
        // changing an option on an open grid runs it again.
        Grid->SetGroupFieldNames(Fields);
        Grid->SetSourceDataSet(Source.get());
        if (Footers)
            Grid->SetOptions2(Grid->Options2() | TCoolGridOptions2{cgoShowGroupFooter});
        Grid->Open();
        // The sort flags of the group columns are set before the grid is reactivated, since the
        // groups come out in that sort: FYZ, INF, MAT, although the source begins with an INF row.
        Grid->InitSortFlags();
        Grid->DataSetReactive();
    }
    // Opens as a tree on id and parent; the copy is sorted by the parent first, as a tree needs.
    void OpenTree(TGroupStyle Style = gsDefault)
    {
        Grid->SetGroupStyle(Style);
        Grid->SetSourceDataSet(Source.get());
        Grid->Open();
        // A row whose parent value matches no id is a root. The ids start at 1, so the 0 in the
        // parent field of Novák and Procházka makes them roots.
        Grid->SetParentFieldName(QStringLiteral("parent"));
        Grid->SetSourceKeyFieldName(QStringLiteral("id"));
        Grid->InitSortFlags();
        Grid->DataSetReactive();
    }
    TCoolColumn *Col(const char *Field) { return Grid->Columns()->GetColumnByFieldName(QString::fromUtf8(Field)); }
    // "T<level> <obor>" for title rows, "F<level>" for footers, the surname for data rows, every
    // row of the copy in list order, hidden ones in brackets.
    QStringList Outline()
    {
        QStringList Out;
        // Goes by record index and not with First and Next, so it sees collapsed rows too and
        // leaves the current row alone. Tests rely on that when they take an outline between
        // GoToRow and ExpandRow.
        for (int i = 0; i < Copy()->RecordCount(); ++i) {
            const TSysData &SD = *Copy()->Records(i)->GetPSysData();
            QString S;
            if (SD.RowType == sdrtTitle)
                S = QStringLiteral("T%1").arg(SD.Level);
            else if (SD.RowType == sdrtFooter)
                S = QStringLiteral("F%1").arg(SD.Level);
            else
                S = VarToStr(Copy()->GetBuffFieldValue(QStringLiteral("prijmeni"), i));
            Out << (SD.Flags & sdfVisible ? S : QStringLiteral("[%1]").arg(S));
        }
        return Out;
    }
    // Counted from the row flags alone, which makes it an independent check of RecordCountOfs: the
    // tests expect that offset to be minus this number.
    int Hidden()
    {
        int n = 0;
        for (int i = 0; i < Copy()->RecordCount(); ++i)
            n += !(Copy()->Records(i)->GetPSysData()->Flags & sdfVisible);
        return n;
    }
    // Makes the n-th row of the copy (in list order, visible) current.
    void GoToRow(int n)
    {
        // Next steps over hidden rows, but n counts them, so an index means the same row whether
        // or not something above it is collapsed. The loop is bounded by the record count and ends
        // even when row n cannot be reached.
        Copy()->First();
        for (int i = 0; i < Copy()->RecordCount(); ++i) {
            if (Copy()->GetActiveRecordIndex() == n)
                return;
            Copy()->Next();
        }
        // FAIL leaves just this helper; the test marks itself failed and goes on from whatever row
        // is current.
        FAIL() << "row " << n << " is not visible";
    }
    // Calls the grid's key handler directly, so these tests need neither focus nor a Qt key event.
    void Key(WORD VK, TShiftState Shift = {})
    {
        WORD K = VK;
        Grid->KeyDown(K, Shift);
    }

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    // A plain pointer because the tests and TearDown delete it themselves; a test that replaces
    // the grid must store the new one here.
    TMemoryDBGrid *Grid = nullptr;
    std::unique_ptr<TRefusingSource> Source;
    QStringList Events;
};

} // namespace

// =============================================================================================
// Loading and shaping

TEST_F(MemoryGrid, GroupsSkipUnknownNamesAndFollowTheGroupFieldsSort)
{
    OpenGrouped(QStringLiteral("obor;neexistuje;rocnik"));
    ASSERT_TRUE(Grid->Active());
    // The unknown name in the middle is left out without a gap, so rocnik becomes the second
    // group, at index 1.
    ASSERT_EQ(Grid->GroupItems().size(), 2u);
    EXPECT_EQ(static_cast<TZpField *>(Grid->GroupItems()[1])->FieldName(), QStringLiteral("rocnik"));
    EXPECT_EQ(Grid->GroupColIdxs()[0], Col("obor"));
    // Three obor titles, five year titles and six students make the 14 rows. The obor INF has two
    // years: Novák and Černá are in year 1, Dvořák in year 2.
    EXPECT_EQ(Outline(), (QStringList{"T0", "T1", "Kučera", "T0", "T1", "Novák", "Černá", "T1", "Dvořák", "T0", "T1",
                             "Svoboda", "T1", "Procházka"}));
    EXPECT_EQ(Col("obor")->SortType(), csrtAsc);
    EXPECT_EQ(Col("obor")->SortPriority(), 0);
    EXPECT_EQ(Col("rocnik")->SortPriority(), 1);
    EXPECT_TRUE(Copy()->FieldByName(QStringLiteral("obor"))->ReadOnly());
    EXPECT_TRUE(Copy()->Filtered());
    EXPECT_EQ(Grid->GetRecordCount(), 14);
    // The same names again change nothing; another text while closed is only stored.
    const int Loads = Copy()->LastID();
    // LastID serves as the sign of a reload: filling the copy again would hand out new record ids,
    // so an unchanged value means the rows were left as they were.
    Grid->SetGroupFieldNames(QStringLiteral("obor;neexistuje;rocnik"));
    EXPECT_EQ(Copy()->LastID(), Loads);
    Grid->Close();
    Grid->SetGroupFieldNames(QStringLiteral("obor"));
    EXPECT_FALSE(Grid->Active());
}

TEST_F(MemoryGrid, AParentFieldBeatsGroupsAndAnEmptySourceStaysFlat)
{
    Grid->SetSourceDataSet(Source.get());
    Grid->Open();
    // Here the grid is already open and flat when the group, parent and key names arrive, unlike
    // in OpenGrouped and OpenTree.
    Grid->SetGroupFieldNames(QStringLiteral("obor"));
    Grid->SetParentFieldName(QStringLiteral("parent"));
    Grid->SetSourceKeyFieldName(QStringLiteral("id"));
    // Sorts by the parent by hand, in place of the InitSortFlags call OpenTree makes, before the
    // reactivation builds the tree.
    Col("parent")->SetSortType(csrtAsc);
    Grid->DataSetReactive();
    EXPECT_EQ(Grid->GroupItems().size(), 1u) << "the group fields are still known";
    int Titles = 0, Heads = 0;
    for (const TSysData &SD : SysRows(Copy())) {
        Titles += SD.RowType == sdrtTitle;
        // In a tree the heads are ordinary data rows that carry the plus/minus flag, so they are
        // counted by the flag and not by the row type.
        Heads += (SD.Flags & sdfDrawPlusMinus) != 0;
    }
    EXPECT_EQ(Titles, 0);
    EXPECT_EQ(Heads, 3) << "Novák, Dvořák and Procházka have children";
    EXPECT_TRUE(Copy()->FieldByName(QStringLiteral("id"))->Required());

    Source->EmptyTable();
    Grid->ReOpen(false);
    EXPECT_TRUE(Grid->Active());
    EXPECT_EQ(Copy()->RecordCount(), 0);
    EXPECT_TRUE(Copy()->Filtered());
    // With no row there is no current level, and the grid answers -1, which cannot be mistaken for
    // level 0.
    EXPECT_EQ(Grid->GetActiveRowLevel(), -1);
}

TEST_F(MemoryGrid, TheFilterRowReloadsTheCopyWithoutTouchingTheSource)
{
    Grid->SetSourceDataSet(Source.get());
    Grid->Open();
    TColumnFilter *F = Col("rocnik")->Filter();
    F->SetFilterText(QStringLiteral("2"));
    F->SetFilterType(cft_greaterEqual);
    Grid->Filter_Apply();
    // Dvořák and Procházka are in year 2 and Kučera in year 3, so three of the six pass "at least
    // 2". They keep the source's order, as nothing is sorted here.
    EXPECT_EQ(Column(Copy(), QStringLiteral("prijmeni")), (QStringList{"Dvořák", "Procházka", "Kučera"}));
    EXPECT_EQ(Source->RecordCount(), 6);
    EXPECT_FALSE(Grid->Filter_Changed());
}

// =============================================================================================
// Write-back and failures

TEST_F(MemoryGrid, EditsAndDeletesWriteBackByKeyAndAMissingKeyChangesOnlyTheCopy)
{
    Grid->SetSourceKeyFieldName(QStringLiteral("id"));
    Grid->SetSourceDataSet(Source.get());
    Grid->Open();
    ASSERT_TRUE(Source->Locate(QStringLiteral("id"), 3, {}));
    // The row is removed behind the grid's back, after the copy was loaded, so key 3 now exists in
    // the copy alone.
    Source->Delete();
    struct Case
    {
        int Id;
        const char *Name;
        bool InSource;
    } Cases[] = {{2, "Dvořáková", true}, {3, "Svobodová", false}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Id);
        ASSERT_TRUE(Copy()->Locate(QStringLiteral("id"), C.Id, {}));
        Copy()->Edit();
        Copy()->FieldByName(QStringLiteral("prijmeni"))->SetAsString(QString::fromUtf8(C.Name));
        Copy()->Post();
        EXPECT_EQ(Copy()->FieldByName(QStringLiteral("prijmeni"))->AsString(), QString::fromUtf8(C.Name));
        // Locate does two jobs: it tells whether the key is in the source, and it moves the source
        // to the row whose surname is read next.
        EXPECT_EQ(Source->Locate(QStringLiteral("id"), C.Id, {}), C.InSource);
        if (C.InSource) {
            EXPECT_EQ(Source->FieldByName(QStringLiteral("prijmeni"))->AsString(), QString::fromUtf8(C.Name));
        }
    }
    // Five, the six rows less the one deleted above: editing the copy's row 3 must not bring it
    // back into the source as a new row.
    EXPECT_EQ(Source->RecordCount(), 5);
    ASSERT_TRUE(Copy()->Locate(QStringLiteral("id"), 4, {}));
    Copy()->Delete();
    EXPECT_FALSE(Source->Locate(QStringLiteral("id"), 4, {}));
    EXPECT_EQ(Source->RecordCount(), 4);
}

TEST_F(MemoryGrid, ARowTheSourceRefusesStaysInTheCopyAndIsReported)
{
    Grid->SetSourceDataSet(Source.get());
    Grid->Open();
    // No key field is set in this test; an appended row is handed to the source as a new one, so
    // there is nothing to look up.
    Source->FailPost = true;
    Copy()->Append();
    Copy()->FieldByName(QStringLiteral("id"))->SetAsInteger(7);
    Copy()->FieldByName(QStringLiteral("prijmeni"))->SetAsString(QStringLiteral("Veselá"));
    Copy()->Post();
    EXPECT_EQ(Copy()->RecordCount(), 7);
    EXPECT_EQ(Source->RecordCount(), 6);
    // The refused insert must not be left pending in the source, otherwise the next append would
    // start from an unfinished one.
    EXPECT_EQ(Source->State(), dsBrowse);
    EXPECT_EQ(Events, QStringList{QStringLiteral("13 Záznam nelze uložit")});
    // Accepted, the row reaches the source.
    Source->FailPost = false;
    Copy()->Append();
    Copy()->FieldByName(QStringLiteral("id"))->SetAsInteger(8);
    Copy()->Post();
    // Seven and not eight: the six students and id 8. The refused id 7 is not sent again and stays
    // in the copy.
    EXPECT_EQ(Source->RecordCount(), 7);
}

TEST_F(MemoryGrid, WithGroupsAnAppendFromTheGridDoesNothing)
{
    OpenGrouped(QStringLiteral("obor"));
    const int Rows = Copy()->RecordCount();
    Grid->DoAppendRecord();
    // Checked beside the row count because an insert that has begun but is not posted would show
    // in the state first.
    EXPECT_EQ(Copy()->State(), dsBrowse);
    EXPECT_EQ(Copy()->RecordCount(), Rows);
}

TEST_F(MemoryGrid, NoSourceRaisesWithTheGridsNameAndAFailedOpenIsReported)
{
    // An option that re-runs an open grid leaves a closed one as it is.
    EXPECT_NO_THROW(Grid->SetOptions2(Grid->Options2() | TCoolGridOptions2{cgoShowGroupFooter}));
    EXPECT_FALSE(Grid->Active());
    try {
        // Reactivating without a source raises, while the plain Open further down returns quietly;
        // callers can tell the two apart only by that.
        Grid->ReActive();
        ADD_FAILURE() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("StudentGrid: SourceDataSet not assigned"));
    }
    Grid->Open();
    EXPECT_FALSE(Grid->Active()) << "no source: nothing happens";
    // The source must be closed for the grid's Open to have to open it, which is where FailOpen
    // takes effect. The error then arrives as event 12 and does not leave Open as an exception.
    Source->Close();
    Source->FailOpen = true;
    Grid->SetSourceDataSet(Source.get());
    Grid->Open();
    EXPECT_FALSE(Grid->Active());
    EXPECT_EQ(Events, QStringList{QStringLiteral("12 Spojení se serverem bylo přerušeno")});
}

// =============================================================================================
// Footers and row heights

TEST_F(MemoryGrid, FootersSumTheCopyAndGroupFootersTheirGroup)
{
    OpenGrouped(QStringLiteral("obor"), true);
    Col("body")->SetFooterSummaryType(cstSum);
    // 10 + 20 + 30 + 40 + 50 + 60. The copy also holds title and footer rows by now, and they add
    // nothing to the sum.
    EXPECT_EQ(Col("body")->FooterSummaryText(), QStringLiteral("210"));
    Col("body")->SetGroupFooterSummaryType(cstAvg);
    const int BodyIdx = Col("body")->Index();
    QStringList Footers;
    for (int i = 0; i < Copy()->RecordCount(); ++i) {
        // GetGroupFooterText takes a column but no row: it answers for the current one, so the
        // loop has to move there first. Nothing is collapsed, so each index can be reached.
        GoToRow(i);
        const QString T = Grid->GetGroupFooterText(BodyIdx);
        if (Grid->GetActiveRowType() == rtGroupFooterRow)
            Footers << T;
        else if (Grid->GetActiveRowType() == rtDataRow) {
            EXPECT_TRUE(T.isEmpty()) << "row " << i;
        }
        EXPECT_TRUE(Grid->GetGroupFooterText(Col("id")->Index()).isEmpty());
    }
    // FYZ has 60 alone, INF (10 + 20 + 40) / 3, and MAT (30 + 50) / 2 = 40. The middle value is
    // written with 15 significant digits and the locale's decimal separator.
    EXPECT_EQ(Footers, (QStringList{"60", "23" + QString(FormatSettings.DecimalSeparator) + "3333333333333", "40"}));
}

// A group footer the user stands on is painted in the active row's blue; its summary stays
// readable there (light text, as the data cells of the active row have), and navy elsewhere.
TEST_F(MemoryGrid, TheActiveGroupFooterKeepsItsSummaryReadable)
{
    OpenGrouped(QStringLiteral("obor"), true);
    Col("body")->SetGroupFooterSummaryType(cstSum);
    Form->activateWindow();
    // The window has to be active and the grid focused before painting, since the colours under
    // test are those of a focused active row; Focused is asserted after the paint.
    QApplication::setActiveWindow(Form.get());
    Grid->SetFocus();
    QApplication::processEvents();
    int Footer = -1;
    // Stops at the first footer and leaves it current. That is index 2, after the FYZ title and
    // Kučera.
    for (int i = 0; i < Copy()->RecordCount() && Footer < 0; ++i) {
        GoToRow(i);
        if (Grid->GetActiveRowType() == rtGroupFooterRow)
            Footer = i;
    }
    ASSERT_GE(Footer, 0);
    // The row's place on the screen, kept in a variable because the second half of the test moves
    // the current row away and still has to look at this same footer.
    const int Row = Grid->DataLink()->ActiveRecord();
    const int Body = Col("body")->Index();
    // Light pixels where the summary's text stands (right of its image) in a footer row r.
    auto LightText = [&](int r) {
        const QImage &B = Grid->BackBuffer();
        int n = 0;
        // One pixel for the cell's edge, 16 for the summary's image and 2 of space, so the image
        // cannot be counted as text. The navy count below starts at the same offset, written as
        // 19.
        const int Left = Grid->ColumnPosition(Body) + 1 + 16 + 2;
        for (int y = Grid->RowPosition(r) + 2; y < Grid->RowPosition(r) + Grid->GetRowHeight(r) - 2; ++y)
            for (int x = Left; x < Grid->ColumnPosition(Body) + Col("body")->Width() - 2; ++x) {
                const TColor C = PixelAt(B, x, y);
                // Light means that red, green and blue, read from the low byte upwards, are all
                // above 200; the blue of the highlight fails this on its red and green.
                n += (C & 0xFF) > 200 && ((C >> 8) & 0xFF) > 200 && ((C >> 16) & 0xFF) > 200;
            }
        return n;
    };
    Grid->PaintNow();
    ASSERT_TRUE(Grid->Focused());
    // A lower bound and not an exact count, because the number of light pixels depends on how the
    // digits are smoothed.
    EXPECT_GT(LightText(Row), 10) << "the summary in the active footer";
    // Not active, the same footer writes its summary in navy again.
    GoToRow(0);
    // The back buffer still shows the previous state until the grid is painted again.
    Grid->PaintNow();
    int Navy = 0;
    const QImage &B = Grid->BackBuffer();
    for (int y = Grid->RowPosition(Row) + 2; y < Grid->RowPosition(Row) + Grid->GetRowHeight(Row) - 2; ++y)
        for (int x = Grid->ColumnPosition(Body) + 19; x < Grid->ColumnPosition(Body) + Col("body")->Width() - 2; ++x) {
            const TColor C = PixelAt(B, x, y);
            // Dark red and green with a clearly higher blue: navy passes, while black text fails
            // on the blue and light text on the other two.
            Navy += (C & 0xFF) < 70 && ((C >> 8) & 0xFF) < 70 && ((C >> 16) & 0xFF) > 90;
        }
    EXPECT_GT(Navy, 10);
}

TEST_F(MemoryGrid, GroupRowsTakeTheirOwnHeightsAndTheyScaleWithTheDPI)
{
    OpenGrouped(QStringLiteral("obor"), true);
    Grid->SetGroupTitleRowHeight(26);
    Grid->SetFooterRowHeight(22);
    std::vector<int> Heights;
    for (int r = 0; r < 4; ++r)
        Heights.push_back(Grid->GetRowHeight(r));
    // FYZ title, Kučera, FYZ footer, INF title.
    EXPECT_EQ(Heights, (std::vector<int>{26, Grid->DefaultRowHeight(), 22, 26}));
    // Row 2 is a footer, so setting its height changes the shared footer height and not that
    // single row.
    Grid->SetRowHeight(2, 30);
    EXPECT_EQ(Grid->FooterRowHeight(), 30);
    Grid->SetGroupDir(gdExpandUp);
    EXPECT_EQ(Grid->GetRowHeight(0), Grid->DefaultRowHeight()) << "groups above their rows keep data heights";
}

// =============================================================================================
// The outline

TEST_F(MemoryGrid, ExpandRowLeavesExpandedHeadsDataRowsAndEmptyHeadsAlone)
{
    OpenGrouped(QStringLiteral("obor;rocnik"));
    const QStringList Before = Outline();
    struct Case
    {
        const char *What;
        int Row;
        bool CollapseFirst, EmptyHead;
    } Cases[] = {{"expanded head", 0, false, false}, {"data row", 2, false, false}, {"empty head", 3, true, true}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        GoToRow(C.Row);
        if (C.CollapseFirst) {
            Grid->CollapseRow(false);
            GoToRow(C.Row);
        }
        // A pointer into the current row's own data, so the change to Poc is seen by the grid.
        // With Poc at 0 the head counts as having nothing to expand; the old value is put back at
        // the end of the case.
        PSysData SD = Copy()->GetSysData();
        const int Poc = SD->Poc;
        if (C.EmptyHead)
            SD->Poc = 0;
        // Taken after the optional collapse, so the comparison shows what ExpandRow itself did.
        const QStringList Now = Outline();
        const int Ofs = Copy()->RecordCountOfs();
        Grid->ExpandRow(true);
        EXPECT_EQ(Outline(), Now);
        EXPECT_EQ(Copy()->RecordCountOfs(), Ofs);
        SD->Poc = Poc;
    }
    // The last case leaves INF collapsed, so just the FYZ rows at the front can still equal the
    // first outline.
    EXPECT_EQ(Outline().mid(0, 3), Before.mid(0, 3));
}

TEST_F(MemoryGrid, ANestedCollapsedHeadStaysCollapsedUnlessChildrenExpandToo)
{
    OpenGrouped(QStringLiteral("obor;rocnik"));
    GoToRow(4); // INF, rocnik 1
    Grid->CollapseRow(false);
    GoToRow(3); // INF
    Grid->CollapseRow(false);
    EXPECT_EQ(Outline().mid(3, 6), (QStringList{"T0", "[T1]", "[Novák]", "[Černá]", "[T1]", "[Dvořák]"}));
    // Collapsing the year hid Novák and Černá; collapsing INF hid the two year titles and Dvořák.
    // That makes five: the rows already hidden are not counted a second time.
    EXPECT_EQ(Copy()->RecordCountOfs(), -5);
    // Without the children flag the inner head keeps its own collapsed state, so its two persons
    // stay hidden and the offset goes from -5 to -2.
    Grid->ExpandRow(false);
    EXPECT_EQ(Outline().mid(3, 6), (QStringList{"T0", "T1", "[Novák]", "[Černá]", "T1", "Dvořák"}));
    EXPECT_EQ(Copy()->RecordCountOfs(), -Hidden());
    Grid->CollapseRow(false);
    Grid->ExpandRow(true);
    EXPECT_EQ(Outline().mid(3, 6), (QStringList{"T0", "T1", "Novák", "Černá", "T1", "Dvořák"}));
    EXPECT_EQ(Copy()->RecordCountOfs(), 0);
    EXPECT_EQ(Grid->GetRecordCount(), 14);
}

TEST_F(MemoryGrid, CollapseAllLeavesLevelZeroAndExpandAllShowsEverything)
{
    OpenGrouped(QStringLiteral("obor;rocnik"), true);
    Grid->CollapseAll();
    // Three titles and three footers, one pair for each obor, since the footer of a collapsed
    // group remains visible.
    int LevelZero = 0;
    for (const TSysData &SD : SysRows(Copy()))
        LevelZero += SD.Level == 0;
    EXPECT_EQ(Grid->GetRecordCount(), LevelZero);
    EXPECT_EQ(Copy()->RecordCountOfs(), -Hidden());
    int Seen = 0;
    // Walks the copy with Next, which confirms that moving through the rows agrees with the count
    // the grid reports.
    for (Copy()->First(); !Copy()->Eof(); Copy()->Next())
        ++Seen;
    EXPECT_EQ(Seen, LevelZero);
    Grid->ExpandAll();
    EXPECT_EQ(Copy()->RecordCountOfs(), 0);
    EXPECT_EQ(Grid->GetRecordCount(), Copy()->RecordCount());
    // One level at a time: level 0 collapsed hides both lower levels, expanded shows level 1
    // again with its heads as they were.
    Grid->CollapseLevel(0);
    EXPECT_EQ(Grid->GetRecordCount(), LevelZero);
    Grid->ExpandLevel(0);
    EXPECT_EQ(Copy()->RecordCountOfs(), 0);
    Grid->CollapseLevel(1);
    EXPECT_EQ(Copy()->RecordCountOfs(), -Hidden());
    EXPECT_EQ(Outline().mid(0, 5), (QStringList{"T0", "T1", "[Kučera]", "F1", "F0"}))
        << "a group's footer stays with its collapsed title";
}

TEST_F(MemoryGrid, GotoHeadMovesBetweenHeadsAndStaysWhenThereIsNone)
{
    OpenGrouped(QStringLiteral("obor;rocnik"));
    struct Case
    {
        int From;
        TGotohead To;
        // An index into the whole list with hidden rows counted, as GoToRow uses it.
        int Want;
        bool CollapseFirst;
    } Cases[] = {
        {0, gNextSibling, 3, false}, // FYZ to INF
        {3, gPrevSibling, 0, false}, // INF to FYZ
        {3, gChild, 4, false},       // INF to its first year
        {5, gParent, 4, false},      // Novák to its year
        {4, gParent, 3, false},      // the year to INF
        {4, gNextSibling, 7, false}, // year 1 to year 2
        {3, gChild, 3, true},        // a collapsed head has no child to go to
        {0, gParent, 0, false},      // level 0 has no parent
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.From << " " << int(C.To));
        // Starts each case from a fully open outline: the case that collapses INF would otherwise
        // leave rows hidden that a later one has to stand on.
        Grid->ExpandAll();
        GoToRow(C.From);
        if (C.CollapseFirst)
            Grid->CollapseRow(false);
        Grid->GotoHead(C.To);
        EXPECT_EQ(Copy()->GetActiveRecordIndex(), C.Want);
    }
}

TEST_F(MemoryGrid, KeysDriveTheOutlineAndNothingHappensWhileClosed)
{
    Grid->SetGroupFieldNames(QStringLiteral("obor"));
    Key(VK_LEFT, TShiftState{ssAlt}); // a closed copy: no move, no error
    EXPECT_FALSE(Grid->Active());
    OpenGrouped(QStringLiteral("obor"));
    // Grouped on obor alone, the list is FYZ at 0, Kučera, INF at 2 with its three persons, MAT at
    // 6, and Svoboda at 7.
    GoToRow(2); // INF
    Key(VK_SUBTRACT);
    EXPECT_FALSE(Grid->IsExpanded());
    Key(VK_ADD);
    EXPECT_TRUE(Grid->IsExpanded());
    // Enter toggles the head: the first press collapses the expanded INF, the second opens it
    // again.
    Key(VK_RETURN);
    EXPECT_TRUE(Grid->IsExpandable());
    Key(VK_RETURN);
    EXPECT_TRUE(Grid->IsExpanded());
    Key(VK_DOWN, TShiftState{ssAlt});
    EXPECT_EQ(Copy()->GetActiveRecordIndex(), 6) << "MAT";
    Key(VK_RIGHT, TShiftState{ssAlt});
    EXPECT_EQ(Copy()->GetActiveRecordIndex(), 7);
    Key(VK_LEFT, TShiftState{ssAlt});
    EXPECT_EQ(Copy()->GetActiveRecordIndex(), 6);
    // Passed as true so that the grid's refusal is visible: on a title row the double click
    // belongs to the outline and must not open an editor.
    bool CanEdit = true;
    Grid->CellDBlClick(CanEdit);
    EXPECT_FALSE(CanEdit);
    EXPECT_TRUE(Grid->IsExpandable()) << "a double click on a title collapses it";
}

TEST_F(MemoryGrid, ALevelClickActsInsideTheButtonOnlyAndCtrlShiftTakesTheWholeLevel)
{
    OpenGrouped(QStringLiteral("obor;rocnik"));
    GoToRow(4); // INF, year 1, level 1
    const int Row = Grid->DataLink()->ActiveRecord();
    const int W = 16;
    // The button of a level 1 head lies between 16 and 32. Both borders count as outside, so a
    // click exactly on either changes nothing.
    for (int X : {W, 2 * W}) {
        Grid->OnLevelClick(Row, X, 5, {});
        EXPECT_TRUE(Grid->IsExpanded()) << "edge " << X;
    }
    Grid->OnLevelClick(Row, W + W / 2, 5, {});
    EXPECT_TRUE(Grid->IsExpandable());
    // The head is collapsed by the plain click before this, so with Ctrl and Shift the click
    // expands, and it does so for all the titles of level 1. The screen row is read again because
    // the collapse has changed the rows shown.
    Grid->OnLevelClick(Grid->DataLink()->ActiveRecord(), W + W / 2, 5, TShiftState{ssCtrl, ssShift});
    EXPECT_EQ(Copy()->RecordCountOfs(), -Hidden());
    for (const TSysData &SD : SysRows(Copy()))
        if (SD.RowType == sdrtTitle && SD.Level == 1) {
            EXPECT_TRUE(SD.Flags & sdfExpanded);
        }
}

TEST_F(MemoryGrid, ADeepTreeExpandsWholeWithoutOverrunningItsLevelFlags)
{
    // A chain of 40 rows, each the parent of the next: levels far past 16.
    Source->EmptyTable();
    for (int i = 1; i <= 40; ++i)
        AddRow(Source.get(), {i, QStringLiteral("N%1").arg(i), QStringLiteral("X"), 1, 1.0, i - 1});
    OpenTree();
    // Streams the collected events, so that if the open fails the log gives the reason the grid
    // reported.
    ASSERT_TRUE(Grid->Active()) << Events.join(QLatin1Char('\n')).toStdString();
    Grid->CollapseAll();
    EXPECT_EQ(Grid->GetRecordCount(), 1);
    Copy()->First();
    Grid->ExpandRow(false);
    // CollapseAll closed the heads further down as well, so opening the root alone shows just its
    // direct child.
    EXPECT_EQ(Grid->GetRecordCount(), 2);
    Grid->CollapseRow(false);
    Grid->ExpandRow(true);
    // Expanding with children has to go through all the levels of the chain, bringing the 39 rows
    // below the root back into view.
    EXPECT_EQ(Grid->GetRecordCount(), 40);
    EXPECT_EQ(Copy()->RecordCountOfs(), 0);
}

TEST_F(MemoryGrid, TitleRowsAndTreeRowsDrawTheirButtonsAndFolderIcons)
{
    OpenGrouped(QStringLiteral("obor"));
    Grid->PaintNow();
    auto ButtonAt = [&](int Row) {
        // The 16-pixel button is centred in the row's height; adding 8 reaches its middle,
        // whatever height the title row has.
        const int y = Grid->RowPosition(Row) + (Grid->GetRowHeight(Row) - 16) / 2 + 8;
        return PixelAt(Grid->BackBuffer(), Grid->ColumnPosition(Grid->BandData().FirstVisCol) + 8, y);
    };
    EXPECT_EQ(ButtonAt(0), IconCode(586)) << "expanded FYZ";
    Copy()->First();
    Grid->CollapseRow(false);
    Grid->PaintNow();
    EXPECT_EQ(ButtonAt(0), IconCode(585)) << "collapsed FYZ";

    delete Grid;
    // A new grid for the tree, on the same form and source. It has no OnGridEvent handler, so
    // nothing it reports reaches Events.
    Grid = new TMemoryDBGrid(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 600, 400);
    OpenTree(gsTreeFolderIcon);
    Grid->PaintNow();
    // Row 0: Novák, a head at level 0; row 1: Dvořák, a head at level 1; row 2: Černá, a leaf.
    const int Left = Grid->ColumnPosition(Grid->BandData().FirstVisCol);
    // X is measured from the left edge of the first visible column. The offsets used below add a
    // 2-pixel margin, 16 for each level, 16 for the button's place, and 8 to reach the middle of
    // an icon.
    auto At = [&](int Row, int X) { return PixelAt(Grid->BackBuffer(), Left + X, Grid->RowPosition(Row) + 8); };
    EXPECT_EQ(At(0, 2 + 8), IconCode(586));
    EXPECT_EQ(At(0, 2 + 16 + 8), IconCode(81));
    EXPECT_EQ(At(1, 16 + 2 + 8), IconCode(586));
    // Černá is at level 2 and has no button, yet the button's place is kept: 32 + 2 + 16 + 8 = 58
    // is the middle of the leaf's icon.
    EXPECT_EQ(At(2, 2 * 16 + 2 + 16 + 8), IconCode(285));
    EXPECT_EQ(Grid->GetRowsFirstColOfs(2), 3 * 16);
}

// The expand button of the group head the user stands on keeps a light rim on the highlight: the
// dark chevron alone all but vanished on the dark blue of the active row. Other heads draw it
// plainly.
TEST_F(MemoryGrid, TheButtonOfTheActiveHeadStandsOutOnItsHighlight)
{
    // The buttons as dark squares in the middle of their cells, the way a chevron leaves most of
    // its cell clear.
    QImage Strip = MakeEmptyStrip(16, 600);
    {
        // The inner block ends the painter before the strip is loaded into the image list.
        QPainter P(&Strip);
        for (int I : {585, 586})
            P.fillRect(QRect(I % 32 * 16 + 5, I / 32 * 16 + 5, 6, 6), QColor(0x30, 0x30, 0x30));
    }
    // Replaces the coded strip from SetUp, whose images fill their whole cells and would leave no
    // clear pixel beside the button to look at.
    GetZpCore()->GetDPIInfoForDPI(96)->GetCoreZpImageList(ilt16, true)->LoadFromImage(Strip);
    OpenGrouped(QStringLiteral("obor"));
    QApplication::setActiveWindow(Form.get());
    Grid->SetFocus();
    Copy()->First();
    Grid->PaintNow();
    // The sum of the three channels, so the margin of 60 asked for below is about 20 per channel.
    auto Brightness = [](TColor C) { return GetRValue(C) + GetGValue(C) + GetBValue(C); };
    // The pixel beside the square (the rim) and one further out (the row's own colour).
    auto RimAndBack = [&](int Row) {
        // The dark square covers pixels 5 to 10 of the button's cell. Pixel 4 is therefore the one
        // directly beside it, where a rim would be, and pixel 1 is plain row background.
        const int Left = Grid->ColumnPosition(Grid->BandData().FirstVisCol);
        const int Top = Grid->RowPosition(Row) + (Grid->GetRowHeight(Row) - 16) / 2;
        return std::make_pair(Brightness(PixelAt(Grid->BackBuffer(), Left + 4, Top + 8)),
                              Brightness(PixelAt(Grid->BackBuffer(), Left + 1, Top + 8)));
    };
    // Row 0: the head of FYZ, current; row 2: the head of INF.
    ASSERT_EQ(Copy()->GetActiveRecordIndex(), 0);
    const auto [ActiveRim, ActiveBack] = RimAndBack(0);
    EXPECT_GT(ActiveRim, ActiveBack + 60) << "a light rim around the button on the highlight";
    // Equal brightness means nothing was drawn next to the square: the rim belongs to the current
    // head alone.
    const auto [OtherRim, OtherBack] = RimAndBack(2);
    EXPECT_EQ(OtherRim, OtherBack) << "a plain button elsewhere";
}

TEST_F(MemoryGrid, ATitleSelectsItsGroupHeadsAreFoundInOrderAndTheSourceFollows)
{
    // Selecting a group keeps its rows as bookmarks, so multiple selection is switched on before
    // the grid opens.
    Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
    Grid->SetSourceKeyFieldName(QStringLiteral("id"));
    OpenGrouped(QStringLiteral("obor;rocnik"));
    GoToRow(3); // INF: its three persons, not MAT's
    Grid->InternalSelect_Title();
    // Novák, Dvořák and Černá: the two year titles inside INF are passed over and not selected.
    EXPECT_EQ(Grid->BookMarks()->Count(), 3);
    EXPECT_EQ(Copy()->GetActiveRecordIndex(), 3) << "the position comes back";
    GoToRow(4); // INF, year 1: Novák and Černá only
    // Emptied first, because the next count should show what this selection added and not the
    // three rows of the one before.
    Grid->BookMarks()->Clear();
    Grid->InternalSelect_Title();
    EXPECT_EQ(Grid->BookMarks()->Count(), 2);

    std::vector<int> Heads;
    // The limit of 20 ends the loop if GotoNextHead should keep reporting success; there are 8
    // heads to find.
    for (bool At = Grid->GotoFirstHead(); At && Heads.size() < 20; At = Grid->GotoNextHead())
        Heads.push_back(Copy()->GetActiveRecordIndex());
    EXPECT_EQ(Heads, (std::vector<int>{0, 1, 3, 4, 7, 9, 10, 12}));

    GoToRow(8); // Dvořák
    // Moves the source to the student with the copy's current id. Dvořák is at index 8 in the copy
    // but second in the source, so a move by position would land elsewhere.
    ASSERT_TRUE(Grid->SynchronizePositionInSourceDataset());
    EXPECT_EQ(Source->FieldByName(QStringLiteral("prijmeni"))->AsString(), QStringLiteral("Dvořák"));
    // A located title row gives way to its first member.
    EXPECT_TRUE(Grid->LocateStr(QStringLiteral("obor"), QStringLiteral("MAT")));
    // MAT begins with its obor title at 9 and a year title at 10; the search passes both and ends
    // on Svoboda at 11.
    EXPECT_EQ(Grid->GetActiveRowType(), rtDataRow);
    EXPECT_EQ(Copy()->FieldByName(QStringLiteral("prijmeni"))->AsString(), QStringLiteral("Svoboda"));
}
