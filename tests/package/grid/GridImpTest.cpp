// The data grid proper over a real in-memory dataset: what a new grid holds, the parent-column
// tree, the pixels of its cells in every state (read from its back buffer, with a strip of coded
// one-colour icons so that an image index can be read back from a pixel), the messages shown
// instead of data, the title rows, the status text, the buffer window and scroll bars, the hit
// tests, the notices of the data link and the cache of laid-out cell texts.
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/editors/EditorInterface.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/GridEveryRowPainted.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/Utils.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpFrame.h"
#include "package/visual/ZpStripGenerator.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/ScrollBars.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using BaseTest::PixelAt;

namespace {

// The grid with the state the tests set directly.
class TTestGrid : public TCoolDBGrid
{
public:
    using TCoolDBGrid::TCoolDBGrid;
    void SetVerticalOffset(int Value) { FVerticalOffset = Value; }
    void SetRowCountForTest(int Value) { FRowCount = Value; }
    void Select(int Column) { FSelectedColumn = Column; }
    // Memory for a back buffer of more pixels than this cannot be had (0: no limit); the sizes asked.
    int BufferLimit = 0;
    std::vector<QSize> BuffersAsked;
    bool AllocateBuffBitmap(QImage &Bitmap, int Width, int Height) override
    {
        BuffersAsked.push_back(QSize(Width, Height));
        if (BufferLimit > 0 && Width * Height > BufferLimit) {
            Bitmap = QImage();
            return false;
        }
        return TCoolDBGrid::AllocateBuffBitmap(Bitmap, Width, Height);
    }
};

// The colour that stands for image Index in the coded strip.
TColor Code(int Index)
{
    return TColor(RGB(Index & 0xFF, 40 + (Index >> 8) * 60, 0xA5));
}

// A strip whose tested images are solid squares of their code colour; the rest are empty.
QImage CodedStrip(int Size)
{
    QImage Img = MakeEmptyStrip(Size, 600);
    QPainter P(&Img);
    for (int I : {12, 465, 466, 469, 490, 491, 492, 478}) {
        const TColor C = Code(I);
        P.fillRect(QRect(I % 32 * Size, I / 32 * Size, Size, Size), QColor(GetRValue(C), GetGValue(C), GetBValue(C)));
    }
    return Img;
}

class GridImp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        Start(96);
    }
    void TearDown() override
    {
        delete Grid;
        Grid = nullptr;
        Form.reset();
        CellTextCache::SetEnabled(true);
    }
    void Start(int DPI)
    {
        delete Grid;
        Form = BaseTest::ShownForm(640, 420, DPI);
        TZpDPIInfo *E = GetZpCore()->GetDPIInfoForDPI(DPI);
        E->GetCoreZpImageList(ilt16, true)->LoadFromImage(CodedStrip(E->GetDPIpix(16)));
        Grid = new TTestGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, MulDiv(500, DPI, 96), MulDiv(262, DPI, 96));
        Grid->OnGridEvent = [this](TObject *, int Code, const QString &Text) {
            Events.push_back(QStringLiteral("%1 %2").arg(Code).arg(Text).trimmed());
        };
    }
    // An open dataset of the fields and rows, shown by the grid.
    void Show(std::initializer_list<TMemField> Fields, const std::vector<std::vector<Variant>> &Rows)
    {
        DS = MakeMemDS(Fields);
        for (const auto &Row : Rows) {
            DS->Append();
            for (size_t i = 0; i < Row.size(); ++i)
                if (!VarIsNull(Row[i]))
                    DS->Fields()->Fields(int(i))->SetValue(Row[i]);
            DS->Post();
        }
        DS->First();
        Src.SetDataSet(DS.get());
        Grid->SetDataSource(&Src);
    }
    void ShowNames(int Count)
    {
        std::vector<std::vector<Variant>> Rows;
        for (int i = 1; i <= Count; ++i)
            Rows.push_back({Variant(QStringLiteral("Row %1").arg(i)), Variant(QStringLiteral("Note %1").arg(i))});
        Show({{"Name", ftString, 30}, {"Note", ftString, 30}}, Rows);
    }
    const QImage &Paint()
    {
        Grid->PaintNow();
        return Grid->BackBuffer();
    }
    // Pixel of buffer row r at the right end of column c (away from text and marks).
    TColor CellPixel(int r, int c, int FromRight = 4)
    {
        const int x = Grid->ColumnPosition(c) + Grid->Columns()->GetColumn(c)->Width() - FromRight;
        const int y = Grid->RowPosition(r) + (Grid->DefaultRowHeight() - 1) / 2;
        return PixelAt(Grid->BackBuffer(), x, y);
    }
    // Whether some pixel in R is near Color.
    static bool Has(const QImage &Img, const TRect &R, TColor Color, int Tol = 40)
    {
        for (int y = std::max(R.Top, 0); y < std::min(R.Bottom, Img.height()); ++y)
            for (int x = std::max(R.Left, 0); x < std::min(R.Right, Img.width()); ++x) {
                const TColor P = PixelAt(Img, x, y);
                if (std::abs(GetRValue(P) - GetRValue(Color)) <= Tol && std::abs(GetGValue(P) - GetGValue(Color)) <= Tol &&
                    std::abs(GetBValue(P) - GetBValue(Color)) <= Tol)
                    return true;
            }
        return false;
    }
    TRect CellRect(int r, int c)
    {
        const int x = Grid->ColumnPosition(c), y = Grid->RowPosition(r);
        return TRect(x, y, x + Grid->Columns()->GetColumn(c)->Width(), y + Grid->GetRowHeight(r));
    }

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TTestGrid *Grid = nullptr;
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
    QStringList Events;
};

} // namespace

// =============================================================================================
// Model and life cycle

TEST_F(GridImp, ANewGridHoldsItsDefaults)
{
    EXPECT_EQ(Grid->Options(), (TCoolGridOptions{cgoIndicators, cgoFilters, cgoColMoving, cgoColSizing, cgoRowSizing,
                                   cgoRowSelect, cgoShowFillWarning, cgoShowAllFilters, cgoIndicatorSizing, cgoStatusBar,
                                   cgoShowDataHint}));
    EXPECT_EQ(Grid->Options2(), TCoolGridOptions2{cgoMultiSort});
    struct
    {
        TColor Got, Want;
    } Colours[] = {{Grid->ColorLine1(), TColor(0xF2FFFF)}, {Grid->ColorLine2(), TColor(0xDFFFFF)},
        {Grid->ColorLineFocused(), TColor(0xB90000)}, {Grid->ColorLineSelected(), TColor(0xFF9122)},
        {Grid->ColorLineMultiSelected(), TColor(0xF1CCAB)}, {Grid->ColorLineEdit(), TColor(0x1FFFFFFF)},
        {Grid->BandLineColor(), clNavy}, {Grid->GroupTitleColor(), TColor(0xF0F0F0)}};
    for (const auto &C : Colours)
        EXPECT_EQ(C.Got, C.Want);
    EXPECT_EQ(Grid->DefaultRowHeight(), 18);
    EXPECT_EQ(Grid->TitleRowHeight(), 20);
    EXPECT_EQ(Grid->FilterHeight(), 21);
    EXPECT_EQ(Grid->MinRowHeight(), 18);
    EXPECT_EQ(Grid->MaxRowHeight(), -1);
    EXPECT_EQ(Grid->IndicatorWidth(), 16);
    EXPECT_EQ(Grid->StatusBarWidth(), 100);
    EXPECT_EQ(Grid->VScrollBarMax(), -1);
    EXPECT_TRUE(Grid->DefaultDrawing());
    EXPECT_TRUE(Grid->CreateColFromDataset());
    EXPECT_FALSE(Grid->FilterVisible());
    // The four default editors, each taking the field types it edits.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(Grid->DefaultEditor(i), nullptr) << i;
    EXPECT_EQ(Grid->RegisteredEditor(ftString, false), Grid->DefaultEditor(0));
    EXPECT_EQ(Grid->RegisteredEditor(ftDateTime, false), Grid->DefaultEditor(2));
    EXPECT_EQ(Grid->RegisteredEditor(ftMemo, false), Grid->DefaultEditor(3));
    ASSERT_NE(Grid->VertBar(), nullptr);
    ASSERT_NE(Grid->HorzBar(), nullptr);
}

// Whatever is open over the grid when it goes (nothing, the in-place editor on a cell, the filter
// combo on a filter cell), the grid tells no one of it: no grid event, no row or cell change.
TEST_F(GridImp, DestroyingTheGridOverOpenDataFiresNoEvents)
{
    const struct
    {
        const char *What;
        std::function<bool()> Open; // whether it opened
    } Cases[] = {
        {"nothing open", [] { return true; }},
        {"the in-place editor open on a cell",
         [this] {
             Grid->Select(1);
             return Grid->DoEditRecord(true, false) && Grid->InplaceEditorPanel()->Visible();
         }},
        {"the filter combo open on a filter cell",
         [this] {
             Grid->SetFilterVisible(true);
             Grid->FilterBox_Init(Grid->Columns()->GetColumn(0), true);
             return Grid->FilterEdit() != nullptr;
         }},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        Start(96);
        ShowNames(3);
        ASSERT_TRUE(C.Open());
        int Rows = 0, Cells = 0, Posts = 0;
        Grid->OnChangeActiveRow = [&](TObject *) { ++Rows; };
        Grid->OnChangeActiveCell = [&](TObject *) { ++Cells; };
        Grid->AfterCellUpdate = [&](TObject *, int, TZpField *) { ++Posts; };
        Events.clear();
        delete Grid;
        Grid = nullptr;
        EXPECT_TRUE(Events.isEmpty()) << Events.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(Rows + Cells + Posts, 0);
        DS->Cancel();
    }
}

TEST_F(GridImp, TitleRowsFollowTheParentsAndAGroupCollapsesAndExpands)
{
    Grid->SetCreateColumnsFromDataset(false);
    TCoolColumns *Cols = Grid->Columns();
    TCoolColumn *Top = Cols->Add();
    TCoolColumn *Mid = Cols->Add();
    TCoolColumn *A = Cols->Add();
    TCoolColumn *B = Cols->Add();
    TCoolColumn *Plain = Cols->Add();
    EXPECT_EQ(Grid->TitleRows(0, 4, true), 1) << "no parents yet";
    Mid->SetParentColumnUID(Top->UniqueID());
    A->SetParentColumnUID(Mid->UniqueID());
    B->SetParentColumnUID(Mid->UniqueID());
    EXPECT_EQ(Grid->TitleRows(0, 4, true), 3);
    EXPECT_EQ(Grid->TitleRows(4, 4, true), 1);
    EXPECT_EQ(Grid->GetParentsCount(2), 2);
    EXPECT_EQ(Grid->ColumnLev(2, 0), 2);
    EXPECT_EQ(Grid->ColumnLev(2, 2), 0);
    EXPECT_EQ(Grid->ColumnLev(2, 3), -1);
    EXPECT_EQ(Grid->NextColumnEqParent(3, 1, false), -1) << "the group ends before Plain";
    EXPECT_TRUE(Grid->IsColumnEqParent(3, 0));
    EXPECT_FALSE(Grid->IsColumnEqParent(4, 0));
    (void)Plain;

    // Expanding under a parent that is not expandable changes nothing.
    A->SetTitleVisible(false);
    Mid->SetExpandable(true);
    Grid->RozbalChildy(1, false);
    EXPECT_FALSE(A->TitleVisible()) << "Top above is not expandable";
    Top->SetExpandable(true);
    Grid->SbalChildy(1, false);
    EXPECT_FALSE(A->TitleVisible());
    EXPECT_FALSE(B->TitleVisible());
    EXPECT_TRUE(Mid->TitleVisible()) << "the group's own title stays";
    EXPECT_EQ(Grid->TitleRows(0, 4, true), 2);
    EXPECT_EQ(Grid->TitleHeight(), 40);
    Grid->RozbalChildy(1, false);
    EXPECT_TRUE(A->TitleVisible());
    EXPECT_TRUE(B->TitleVisible());
    EXPECT_EQ(Grid->TitleHeight(), 60);
}

// The parent answers are kept between changes of the columns: after every kind of change they
// are those of a scan over the columns as they are then.
TEST_F(GridImp, ParentAnswersFollowEveryChangeOfTheColumns)
{
    Grid->SetCreateColumnsFromDataset(false);
    TCoolColumns *Cols = Grid->Columns();
    for (int i = 0; i < 5; ++i)
        Cols->Add();
    auto Uid = [&](int Index) { return Cols->GetColumn(Index)->UniqueID(); };
    TCoolColumn Free(nullptr);
    const struct
    {
        const char *What;
        std::function<void()> Change;
    } Steps[] = {
        {"a parent", [&] { Cols->GetColumn(1)->SetParentColumnUID(Uid(0)); }},
        {"a second child", [&] { Cols->GetColumn(2)->SetParentColumnUID(Uid(0)); }},
        {"a grandchild", [&] { Cols->GetColumn(3)->SetParentColumnUID(Uid(2)); }},
        {"a child moved to another parent", [&] { Cols->GetColumn(3)->SetParentColumnUID(Uid(1)); }},
        {"a parent's only child leaves", [&] { Cols->Delete(3); }},
        {"a column moved", [&] { Cols->GetColumn(0)->SetIndex(3); }},
        {"a child added under a batch", [&] {
             Cols->BeginBatch();
             Cols->Add()->SetParentColumnUID(Uid(3));
             Cols->EndBatch();
         }},
        {"a parent deleted, its children stay", [&] { Cols->Delete(3); }},
        {"a column copied over another", [&] {
             Free.SetParentColumnUID(Uid(0));
             Cols->SetColumn(1, &Free);
         }},
        {"a parent dropped", [&] { Cols->GetColumn(1)->SetParentColumnUID(-1); }},
        {"all gone", [&] { Cols->Clear(); }},
        {"new ones", [&] {
             Cols->Add();
             Cols->Add()->SetParentColumnUID(Uid(0));
         }},
    };
    auto Scan = [&](int UID) {
        for (int j = 0; j < Cols->Count(); ++j)
            if (Cols->GetColumn(j)->ParentColumnUID() == UID)
                return true;
        return false;
    };
    for (const auto &Step : Steps) {
        Step.Change();
        for (int i = 0; i < Cols->Count(); ++i)
            EXPECT_EQ(Grid->IsParentOfAnyColumnByIdx(i), Scan(Uid(i))) << Step.What << ", column " << i;
        // Ids no column has, and the id of "no parent".
        for (int UID : {-1, 0, 99})
            EXPECT_EQ(Grid->IsParentOfAnyColumnByUID(int16_t(UID)), Scan(UID)) << Step.What << ", id " << UID;
    }
}

// Opening binds every column at once: what each column ends with, for columns made from the
// dataset and for columns given beforehand.
TEST_F(GridImp, OpenedDataLeavesEveryColumnBoundSizedAndColoured)
{
    const std::vector<std::vector<Variant>> Rows = {{Variant(QStringLiteral("a")), Variant(1), Variant(2.5)}};
    Show({{"Name", ftString, 30}, {"Count", ftInteger}, {"Price", ftFloat}}, Rows);
    TCoolColumns *Cols = Grid->Columns();
    ASSERT_EQ(Cols->Count(), 3);
    const struct
    {
        int Width;
        TAlignFlags Align;
    } Made[] = {{100, afLeft}, {60, afRight}, {60, afRight}};
    for (int i = 0; i < 3; ++i) {
        TCoolColumn *C = Cols->GetColumn(i);
        EXPECT_EQ(C->Field(), DS->Fields()->Fields(i)) << i;
        EXPECT_EQ(C->Width(), Made[i].Width) << i;
        EXPECT_EQ(C->Align(), Made[i].Align) << i;
        EXPECT_EQ(C->Title()->FontColor(), clBlack) << i;
    }
    const int Right = Grid->BandData().MaxPosX;
    EXPECT_EQ(Right - Grid->BandData().DataPosX, 220) << "the bands know the widths";

    // Columns given beforehand: a parent, a column whose field is missing, a filtered one.
    Src.SetDataSet(nullptr);
    Grid->SetCreateColumnsFromDataset(false);
    Cols->Clear();
    TCoolColumn *Parent = Cols->Add();
    TCoolColumn *Name = Cols->Add();
    Name->SetFieldName(QStringLiteral("Name"));
    Name->SetParentColumnUID(Parent->UniqueID());
    TCoolColumn *Missing = Cols->Add();
    Missing->SetFieldName(QStringLiteral("Gone"));
    TCoolColumn *Count = Cols->Add();
    Count->SetFieldName(QStringLiteral("Count"));
    Count->Filter()->SetFilterType(cft_equal);
    Src.SetDataSet(DS.get());
    const struct
    {
        TCoolColumn *Column;
        TColor Title;
        TZpField *Field;
    } Given[] = {{Parent, clNavy, nullptr}, {Name, clBlack, DS->FieldByName(QStringLiteral("Name"))},
        {Missing, clRed, nullptr}, {Count, clGreen, DS->FieldByName(QStringLiteral("Count"))}};
    for (const auto &G : Given) {
        EXPECT_EQ(G.Column->Title()->FontColor(), G.Title) << G.Column->Index();
        EXPECT_EQ(G.Column->Field(), G.Field) << G.Column->Index();
    }
    EXPECT_EQ(Grid->TitleRows(0, Cols->Count() - 1, true), 2);
}

// =============================================================================================
// Cell painting

TEST_F(GridImp, RowColoursFollowTheRecordNumberTheColourFieldAndTheFocus)
{
    Show({{"Name", ftString, 30}, {"Clr", ftInteger}}, {{Variant(QStringLiteral("a")), Variant(0x112233)},
                                                            {Variant(QStringLiteral("b")), Variant(0x445566)},
                                                            {Variant(QStringLiteral("c")), Variant(0x778899)}});
    Grid->SetFocus();
    ASSERT_TRUE(Grid->Focused());
    Paint();
    EXPECT_EQ(CellPixel(0, 0), TColor(0xB90000)) << "the active row of the focused grid";
    EXPECT_EQ(CellPixel(1, 0), TColor(0xF2FFFF)) << "record 2";
    EXPECT_EQ(CellPixel(2, 0), TColor(0xDFFFFF)) << "record 3";

    auto *Other = new TWinControl(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(0, 300, 50, 20);
    Other->SetTabStop(true);
    Other->SetFocus();
    ASSERT_FALSE(Grid->Focused());
    Paint();
    EXPECT_EQ(CellPixel(0, 0), TColor(0x999999)) << "the active row without the focus";

    Grid->SetColorLineStyle(clsColorField);
    Grid->SetColorLineFieldName(QStringLiteral("Clr"));
    Paint();
    EXPECT_EQ(CellPixel(1, 0), TColor(0x445566));
    EXPECT_EQ(CellPixel(2, 0), TColor(0x778899));
}

TEST_F(GridImp, ReadOnlyCellsAreDarkenedMoreOnTheActiveRow)
{
    ShowNames(3);
    Grid->SetFocus();
    Grid->Columns()->GetColumn(0)->SetFReadOnly(true);
    Paint();
    EXPECT_EQ(CellPixel(0, 0), DarkerColor(TColor(0xB90000), 70));
    EXPECT_EQ(CellPixel(1, 0), DarkerColor(TColor(0xF2FFFF), 95));
    EXPECT_EQ(CellPixel(1, 1), TColor(0xF2FFFF)) << "an editable cell";
}

TEST_F(GridImp, EqualMergedValuesShowOnceWithoutLinesAndFollowTheFirstVisibleRow)
{
    Show({{"Group", ftString, 30}, {"Name", ftString, 30}},
        {{Variant(QStringLiteral("AAA")), Variant(QStringLiteral("1"))},
            {Variant(QStringLiteral("AAA")), Variant(QStringLiteral("2"))},
            {Variant(QStringLiteral("AAA")), Variant(QStringLiteral("3"))},
            {Variant(QStringLiteral("BBB")), Variant(QStringLiteral("4"))}});
    Grid->Columns()->GetColumn(0)->SetFRowMerge(true);
    DS->Last(); // the active row lies outside the block
    Paint();
    const auto &CS = Grid->CellState();
    EXPECT_FALSE(CS[0][0].Flags.Contains(GroupFlg));
    EXPECT_TRUE(CS[1][0].Flags.Contains(GroupFlg));
    EXPECT_TRUE(CS[2][0].Flags.Contains(GroupFlg));
    EXPECT_FALSE(CS[3][0].Flags.Contains(GroupFlg));
    // The block takes its first cell's colour, the value only there, no lines inside.
    const int RowIdx = 0; // buffer rows follow the records from the first
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(CellPixel(RowIdx + r, 0), TColor(0xDFFFFF)) << r;
    EXPECT_EQ(CellPixel(1, 1), TColor(0xF2FFFF)) << "the next column keeps its own colour";
    const QImage &Img = Grid->BackBuffer();
    EXPECT_TRUE(Has(Img, CellRect(0, 0), clBlack, 90)) << "the value at the top";
    EXPECT_FALSE(Has(Img, CellRect(1, 0), clBlack, 90));
    EXPECT_FALSE(Has(Img, CellRect(2, 0), clBlack, 90));
    const int LineY = Grid->RowPosition(1) - 1;
    const int MidX = Grid->ColumnPosition(0) + 50;
    EXPECT_EQ(PixelAt(Img, MidX, LineY), TColor(0xDFFFFF)) << "no line between merged cells";
    EXPECT_EQ(PixelAt(Img, Grid->ColumnPosition(1) + 50, LineY), TColor(0xD4D4D4));

    // The top half out of view: the next row shows the value; less than half out: it does not.
    struct
    {
        int Offset;
        bool SecondGrouped;
    } Cases[] = {{8, true}, {10, false}};
    for (const auto &C : Cases) {
        Grid->SetVerticalOffset(C.Offset);
        Paint();
        EXPECT_EQ(Grid->CellState()[1][0].Flags.Contains(GroupFlg), C.SecondGrouped) << C.Offset;
    }
}

TEST_F(GridImp, CheckBoxesOverflowMarksTheFocusFrameAndFieldErrors)
{
    Show({{"Chk", ftString, 5}, {"Long", ftString, 200}},
        {{Variant(QStringLiteral("1")), Variant(QStringLiteral("short"))},
            {Variant(QStringLiteral("0")), Variant(QStringLiteral("a text far longer than its narrow column can hold"))},
            {Variant(QStringLiteral("x")), Variant(QStringLiteral("y"))}});
    TCoolColumn *Chk = Grid->Columns()->GetColumn(0);
    Chk->SetDataType(cdtCheckBox);
    Grid->Columns()->GetColumn(1)->SetWidth(60);
    Grid->SetFocus();
    Grid->Select(0);
    Paint();
    auto ImageAt = [&](int r, int c) { return PixelAt(Grid->BackBuffer(), CellRect(r, c).Left + 4, CellRect(r, c).Top + 4); };
    EXPECT_EQ(ImageAt(0, 0), Code(466));
    EXPECT_EQ(ImageAt(1, 0), Code(465));
    EXPECT_EQ(ImageAt(2, 0), Code(465)) << "a foreign value with the default error type";
    Chk->SetCheck_ErrorValueType(cct_grayed);
    Paint();
    EXPECT_EQ(ImageAt(2, 0), Code(469));

    // The long text: the right overflow flag and the mark at the text rectangle's bottom right.
    EXPECT_TRUE(Grid->CellState()[1][1].Flags.Contains(ORightFlg));
    EXPECT_FALSE(Grid->CellState()[0][1].Flags.Contains(ORightFlg));
    const TRect L = CellRect(1, 1);
    EXPECT_TRUE(Has(Grid->BackBuffer(), TRect(L.Right - 18, L.Top, L.Right, L.Bottom), Code(490), 0));
    // Wrapped, it is taller than the row.
    Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoAutoRowResizing});
    Paint();
    EXPECT_TRUE(Grid->CellState()[1][1].Flags.Contains(OBottomFlg));

    // The focus frame of the current cell, only with the grid's default drawing.
    const TRect F = CellRect(0, 0);
    EXPECT_EQ(PixelAt(Grid->BackBuffer(), F.Left + 30, F.Top), TColor(0x80FF80));
    Grid->SetDefaultDrawing(false);
    Paint();
    EXPECT_NE(PixelAt(Grid->BackBuffer(), F.Left + 30, F.Top), TColor(0x80FF80));
}

TEST_F(GridImp, AColumnWithoutItsFieldShowsTheFieldErrorInRed)
{
    Grid->SetCreateColumnsFromDataset(false);
    TCoolColumn *Good = Grid->Columns()->Add();
    Good->SetFieldName(QStringLiteral("Name"));
    TCoolColumn *Bad = Grid->Columns()->Add();
    Bad->SetFieldName(QStringLiteral("Missing"));
    Bad->SetWidth(120);
    ShowNames(2);
    Paint();
    EXPECT_TRUE(Has(Grid->BackBuffer(), CellRect(1, 1), clRed, 60));
    EXPECT_FALSE(Has(Grid->BackBuffer(), CellRect(1, 0), clRed, 60));
}

// =============================================================================================
// Painting pipeline

TEST_F(GridImp, MessagesStandInForDataAndTheClearFiltersButtonScales)
{
    for (int DPI : {96, 144}) {
        Start(DPI);
        ShowNames(0);
        Paint();
        const TRect V = Grid->VisibleRect();
        const int Middle = (V.Top + V.Bottom) / 2;
        EXPECT_TRUE(Has(Grid->BackBuffer(), TRect(V.Left, Middle, V.Right, Middle + MulDiv(20, DPI, 96)), TColor(0x404040), 60))
            << "the no-data text under the middle";
        EXPECT_EQ(Grid->CancelBtnRect(), TRect(-1, -1, -1, -1));

        Grid->Columns()->GetColumn(0)->Filter()->SetFilterType(cft_equal);
        Grid->Columns()->GetColumn(0)->Filter()->SetFilterText(QStringLiteral("nothing"));
        ASSERT_TRUE(Grid->Columns()->IsAnyFilterSet());
        Paint();
        EXPECT_EQ(Grid->CancelBtnRect().Width(), MulDiv(100, DPI, 96)) << DPI;
        EXPECT_TRUE(Has(Grid->BackBuffer(), Grid->CancelBtnRect(), TColor(0xEFCF94), 30));
        delete Grid;
        Grid = nullptr;
        Src.SetDataSet(nullptr);
        DS.reset();
    }
}

TEST_F(GridImp, APaintLockShowsItsMessageAndForceRepaintPaintsOnce)
{
    ShowNames(3);
    Grid->DisablePaint();
    EXPECT_TRUE(Events.contains(QStringLiteral("6 Disable paint")));
    const TRect V = Grid->VisibleRect();
    Paint();
    EXPECT_EQ(PixelAt(Grid->BackBuffer(), V.Left + 2, V.Top + 2), TColor(0xF1F0FF));
    Grid->ForceRepaint();
    EXPECT_EQ(CellPixel(1, 0), TColor(0xF2FFFF));
    Paint();
    EXPECT_EQ(PixelAt(Grid->BackBuffer(), V.Left + 2, V.Top + 2), TColor(0xF1F0FF));
    Grid->EnablePaint();
    EXPECT_TRUE(Grid->PaintEnabled());
    Paint();
    EXPECT_EQ(CellPixel(1, 0), TColor(0xF2FFFF));
}

TEST_F(GridImp, AParentHeadsItsColumnsAndReachesDownWhenCollapsed)
{
    Grid->SetCreateColumnsFromDataset(false);
    TCoolColumns *Cols = Grid->Columns();
    TCoolColumn *P = Cols->Add();
    P->Title()->SetFCaption(QStringLiteral("Parent"));
    P->SetExpandable(true);
    for (const char *Name : {"Name", "Note", "Name"}) {
        TCoolColumn *C = Cols->Add();
        C->SetFieldName(QString::fromLatin1(Name));
        C->SetParentColumnUID(P->UniqueID());
        C->SetWidth(80);
    }
    // A second group keeps two title rows when the first collapses.
    TCoolColumn *Q = Cols->Add();
    TCoolColumn *D = Cols->Add();
    D->SetFieldName(QStringLiteral("Note"));
    D->SetParentColumnUID(Q->UniqueID());
    ShowNames(2);
    Paint();
    ASSERT_EQ(Grid->TitleHeight(), 40);
    // Between the first and second child: an edge in the lower title row only.
    const int Edge = Grid->ColumnPosition(2) - 2;
    EXPECT_EQ(PixelAt(Grid->BackBuffer(), Edge, 30), clGray);
    EXPECT_NE(PixelAt(Grid->BackBuffer(), Edge, 10), clGray) << "one header across the three";
    Grid->SbalChildy(0, true);
    Paint();
    ASSERT_EQ(Grid->TitleHeight(), 40);
    EXPECT_NE(PixelAt(Grid->BackBuffer(), Edge, 30), clGray) << "collapsed: the header reaches the bottom";
}

TEST_F(GridImp, BandsThatLeaveNothingToScrollDissolve)
{
    ShowNames(2);
    Grid->Columns()->GetColumn(0)->SetBand(true);
    Grid->UpdateBandData();
    EXPECT_EQ(Grid->BandData().LLastVisBand, 0) << "a left band beside a scrolled column";
    Grid->Columns()->GetColumn(1)->SetBand(true);
    Grid->UpdateBandData();
    EXPECT_FALSE(Grid->Columns()->GetColumn(0)->Band());
    EXPECT_FALSE(Grid->Columns()->GetColumn(1)->Band());
    EXPECT_EQ(Grid->BandData().LLastVisBand, -1);
    EXPECT_EQ(Grid->BandData().FirstVisCol, 0);
}

TEST_F(GridImp, TheStatusTextExpandsItsPlaceholders)
{
    EXPECT_EQ(Grid->FormatXString(QStringLiteral("ř:%r %c %d")), QStringLiteral("ř:? ? ?")) << "no data";
    ShowNames(10);
    for (int R : {1, 3}) {
        DS->SetRecNoValue(R);
        Grid->BookMarks()->SetCurrentRowSelected(true);
    }
    DS->SetRecNoValue(5);
    Grid->SetVScrollBarMax(119);
    struct
    {
        const char *Format, *Want;
    } Cases[] = {
        {"ř:%r, v:%b/%c", "ř:5, v:2/120"},
        {"100%%", "100%"},
        {"a%xb", "ab"},
        {"%d fetched%", "10 fetched"},
        {"%R%", ""},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Grid->FormatXString(QString::fromUtf8(C.Format)), QString::fromUtf8(C.Want)) << C.Format;
    EXPECT_EQ(TCustomCoolDBGridImp::GridInfoCaption(), QStringLiteral("ř:%r, v:%b/%c"));
}

TEST_F(GridImp, ADescendingSecondPrioritySortShowsADownArrowOverItsNumber)
{
    ShowNames(2);
    TCoolColumn *C = Grid->Columns()->GetColumn(0);
    C->SetSortType(csrtDesc);
    C->SetSortPriority(2);
    Paint();
    const int Right = Grid->ColumnPosition(0) + C->Width();
    const QImage &Img = Grid->BackBuffer();
    // The arrow's rows of $B48346: wide at the top, narrow below.
    int First = -1, Last = -1, FirstWidth = 0, LastWidth = 0;
    for (int y = 0; y < 12; ++y) {
        int W = 0;
        for (int x = Right - 14; x < Right; ++x)
            W += PixelAt(Img, x, y) == TColor(0xB48346) ? 1 : 0;
        if (W > 0) {
            if (First < 0) {
                First = y;
                FirstWidth = W;
            }
            Last = y;
            LastWidth = W;
        }
    }
    ASSERT_GE(First, 0);
    EXPECT_GT(FirstWidth, LastWidth) << "pointing down";
    EXPECT_TRUE(Has(Img, TRect(Right - 14, Last + 1, Right, 20), clBlack, 60)) << "the priority under it";
}

// The priority number of a sort stands inside its title cell of one line, at every DPI: none of
// its black ink lies on the title's bottom edge or below it in the filter row.
TEST_F(GridImp, ASortPriorityNumberStaysInsideATitleOfOneLine)
{
    auto DarkRows = [](const QImage &Img, int Left, int Right, int Top, int Bottom) {
        std::vector<int> Rows;
        for (int y = Top; y < Bottom; ++y)
            for (int x = Left; x < Right; ++x) {
                const TColor P = PixelAt(Img, x, y);
                if (GetRValue(P) + GetGValue(P) + GetBValue(P) < 3 * 70) {
                    Rows.push_back(y);
                    break;
                }
            }
        return Rows;
    };
    for (int DPI : {96, 144}) {
        SCOPED_TRACE(DPI);
        Start(DPI);
        ShowNames(3);
        Grid->SetFilterVisible(true);
        struct
        {
            int Column;
            TSortType Type;
            int Priority;
        } const Sorts[] = {{0, csrtAsc, 1}, {1, csrtDesc, 2}};
        for (const auto &S : Sorts) {
            Grid->Columns()->GetColumn(S.Column)->SetSortType(S.Type);
            Grid->Columns()->GetColumn(S.Column)->SetSortPriority(S.Priority);
        }
        const QImage &Img = Paint();
        const int Title = Grid->TitleHeight();
        ASSERT_GT(Title, 0);
        for (const auto &S : Sorts) {
            SCOPED_TRACE(S.Priority);
            const int Right = Grid->ColumnPosition(S.Column) + Grid->Columns()->GetColumn(S.Column)->Width();
            const int Left = Right - MulDiv(14, DPI, 96);
            const std::vector<int> Ink = DarkRows(Img, Left, Right - 2, 0, Title + Grid->FilterHeight());
            ASSERT_FALSE(Ink.empty()) << "the number is drawn";
            EXPECT_LT(Ink.back(), Title - 1) << "its lowest ink row lies above the title's bottom edge";
        }
    }
}

// =============================================================================================
// Geometry, scrolling and the data link

TEST_F(GridImp, AnEmptyDatasetKeepsOneBufferRowAndDisablesTheBar)
{
    ShowNames(0);
    EXPECT_EQ(Grid->RowCount(), 0);
    EXPECT_EQ(Grid->DataLink()->BufferCount(), 1);
    EXPECT_FALSE(Grid->VScrollEnabled());
    EXPECT_FALSE(Grid->VertBar()->BarEnabled());
}

TEST_F(GridImp, AKnownTotalSetsTheRangeAndTheBarCodesMove)
{
    ShowNames(100);
    Grid->SetVScrollBarMax(999);
    Grid->UpdateScrollBarsGeometry(true, false);
    TScrollInfo I;
    I.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(Grid->VertBar()->Handle(), SB_CTL, I));
    EXPECT_EQ(I.nMin, 0);
    EXPECT_EQ(I.nMax, 999 + Grid->VisibleRowCountMax());
    EXPECT_TRUE(Grid->VertBar()->BarEnabled());

    struct
    {
        int Code, RecNo;
    } Moves[] = {{SB_LINEDOWN, 2}, {SB_PAGEDOWN, 2 + Grid->RowCount() - 1}, {SB_THUMBTRACK, 2 + Grid->RowCount() - 1},
        {SB_TOP, 1}, {SB_BOTTOM, 100}};
    for (const auto &M : Moves) {
        Grid->Perform(WM_VSCROLL, MAKEWPARAM(M.Code, 0), LPARAM(Grid->VertBar()->Handle()));
        EXPECT_EQ(DS->RecNo(), M.RecNo) << M.Code;
    }
    EXPECT_TRUE(DS->Eof()) << "past the end, the dataset stops on its last record";
    EXPECT_EQ(GetScrollPos(Grid->VertBar()->Handle(), SB_CTL), 99);
}

// Twenty rows in a grid tall enough for them all, under the filter row: wherever the bar's codes or
// the dataset move the record, no row is scrolled up under the filter row, and the bar's page
// covers its whole range (nothing to drag). A grid made exactly as tall as its rows, after a
// shorter one had scrolled them up, keeps no offset either.
TEST_F(GridImp, RowsThatAllFitNeverScrollAndTheBarSaysSo)
{
    auto PageCoversTheRange = [&] {
        TScrollInfo I;
        I.fMask = SIF_ALL;
        EXPECT_TRUE(GetScrollInfo(Grid->VertBar()->Handle(), SB_CTL, I));
        return int(I.nPage) >= I.nMax - I.nMin + 1;
    };
    auto Area = [&] { return Grid->VisibleRect().Bottom - Grid->VisibleRect().Top; };
    ShowNames(20);
    Grid->SetFilterVisible(true);
    Grid->SetBounds(0, 0, 500, 440);
    ASSERT_GE(Area(), 20 * Grid->DefaultRowHeight());
    const struct
    {
        const char *What;
        std::function<void()> Move;
        int RecNo;
    } Moves[] = {
        {"a line down", [&] { Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), LPARAM(Grid->VertBar()->Handle())); }, 2},
        {"a page down", [&] { Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), LPARAM(Grid->VertBar()->Handle())); }, 20},
        {"a line up", [&] { Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), LPARAM(Grid->VertBar()->Handle())); }, 19},
        {"to the bottom", [&] { Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), LPARAM(Grid->VertBar()->Handle())); }, 20},
        {"to the top", [&] { Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), LPARAM(Grid->VertBar()->Handle())); }, 1},
        {"the dataset to its last record", [&] { DS->Last(); }, 20},
    };
    for (const auto &M : Moves) {
        SCOPED_TRACE(M.What);
        M.Move();
        Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), LPARAM(Grid->VertBar()->Handle()));
        EXPECT_EQ(DS->RecNo(), M.RecNo);
        EXPECT_EQ(Grid->VerticalOffset(), 0);
        EXPECT_TRUE(PageCoversTheRange());
        EXPECT_EQ(Grid->RowPosition(0), Grid->VisibleRect().Top);
    }

    // Too short for the last row: it is scrolled into view; back in the middle, the rows stay.
    Grid->SetBounds(0, 0, 500, 400);
    ASSERT_LT(Area(), 20 * Grid->DefaultRowHeight());
    DS->Last();
    ASSERT_GT(Grid->VerticalOffset(), 0);
    EXPECT_FALSE(PageCoversTheRange()) << "the bar can scroll";
    DS->MoveBy(-10);
    ASSERT_GT(Grid->VerticalOffset(), 0);
    // Exactly as tall as the twenty rows.
    Grid->SetBounds(0, 0, 500, 400 + 20 * Grid->DefaultRowHeight() - Area());
    ASSERT_EQ(Area(), 20 * Grid->DefaultRowHeight());
    EXPECT_EQ(Grid->VerticalOffset(), 0);
    EXPECT_TRUE(PageCoversTheRange());
}

// When the memory for a back buffer of the whole window cannot be had, half the width and height
// are tried, again and again: the grid paints into the smaller buffer, the screen shows the rest
// of the data area white, and nothing is raised. Once the memory is there, the next paint has the
// whole buffer again.
TEST_F(GridImp, ABackBufferThatCannotBeHadHalvesAndTheRestShowsWhite)
{
    ShowNames(30);
    const int W = Grid->ClientWidth(), H = Grid->ClientHeight();
    Grid->BufferLimit = (W / 2) * (H / 2) - 1;
    Grid->BuffersAsked.clear();
    QImage Shot;
    EXPECT_NO_THROW(Shot = BaseTest::Grab(Grid));
    // The picture holds the border; the client area starts within it.
    const TPoint O = Grid->NCClientRect().TopLeft();
    auto Shown = [&](int X, int Y) { return PixelAt(Shot, O.X + X, O.Y + Y); };
    const std::vector<QSize> Halves = {QSize(W, H), QSize(W / 2, H / 2), QSize(W / 4, H / 4)};
    EXPECT_EQ(Grid->BuffersAsked, Halves);
    ASSERT_EQ(Grid->BackBuffer().size(), QSize(W / 4, H / 4));
    const TRect V = Grid->VisibleRect();
    // What the small buffer holds is on the screen: the first row's indicator and a title cell.
    EXPECT_EQ(Shown(2, Grid->RowPosition(0) + 2), PixelAt(Grid->BackBuffer(), 2, Grid->RowPosition(0) + 2));
    EXPECT_NE(Shown(V.Left + 10, 5), clWhite);
    // Beyond it, white over the whole data area.
    for (const TPoint P : {TPoint(W / 4 + 5, V.Top + 5), TPoint(V.Right - 5, V.Top + 5), TPoint(5, H / 4 + 5),
             TPoint(V.Right - 5, V.Bottom - 5), TPoint(W / 4 + 5, 5)})
        EXPECT_EQ(Shown(P.X, P.Y), clWhite) << P.X << "," << P.Y;

    Grid->BufferLimit = 0;
    Grid->BuffersAsked.clear();
    Shot = BaseTest::Grab(Grid);
    EXPECT_EQ(Grid->BuffersAsked, std::vector<QSize>{QSize(W, H)});
    EXPECT_EQ(Grid->BackBuffer().size(), QSize(W, H));
    const TPoint InRow(Grid->ColumnPosition(1) + Grid->Columns()->GetColumn(1)->Width() - 5, Grid->RowPosition(0) + 5);
    ASSERT_GT(InRow.X, W / 4);
    EXPECT_NE(Shown(InRow.X, InRow.Y), clWhite) << "the first row is painted across";
}

TEST_F(GridImp, HitTestsGiveBoundariesToTheUpperRowAndFindBorders)
{
    ShowNames(5);
    const int Top1 = Grid->RowPosition(1);
    EXPECT_EQ(Grid->idRows(Top1), 0) << "a boundary belongs to the upper row";
    EXPECT_EQ(Grid->idRows(Top1 + 1), 1);
    EXPECT_EQ(Grid->idRows(Grid->VisibleRect().Top - 1), -1);
    const int Right0 = Grid->ColumnPosition(0) + Grid->Columns()->GetColumn(0)->Width();
    struct
    {
        int X, Want;
    } Cols[] = {{Right0 - 4, -1}, {Right0 - 3, 0}, {Right0 + 1, 0}, {Right0 + 2, -1}};
    for (const auto &C : Cols)
        EXPECT_EQ(Grid->idColumnsVertLine(C.X, false), C.Want) << C.X - Right0;
    const int Bottom0 = Top1;
    struct
    {
        int Y, Want;
    } Rows[] = {{Bottom0 - 5, -1}, {Bottom0 - 4, 0}, {Bottom0 + 1, 0}};
    for (const auto &R : Rows)
        EXPECT_EQ(Grid->idRowsHorzLine(R.Y, false), R.Want) << R.Y - Bottom0;
    EXPECT_EQ(Grid->idColumns(Grid->ColumnPosition(1) + 3), 1);
    EXPECT_EQ(Grid->idColumns(Grid->VisibleRect().Left - 1), -1);
}

TEST_F(GridImp, TooManyRowsRaiseAndTheHeightsStay)
{
    Grid->SetRowCountForTest(501);
    try {
        Grid->UpdateRowHeights(true, false);
        FAIL() << "no exception";
    } catch (const ECustomCoolDBGridImp &E) {
        EXPECT_EQ(E.Message, QStringLiteral("TCoolDBGrid: RowCount limit error [501]"));
    }
    Grid->SetRowCountForTest(500);
    EXPECT_NO_THROW(Grid->UpdateRowHeights(true, false));
}

TEST_F(GridImp, OpeningAndClosingTellTheGridEvent)
{
    ShowNames(3);
    EXPECT_TRUE(Events.contains(QStringLiteral("10 -1")));
    Events.clear();
    DS->Close();
    EXPECT_EQ(Events.value(0), QStringLiteral("10 0"));
    EXPECT_EQ(Grid->VScrollBarMax(), -1);
}

// =============================================================================================
// The cache of laid-out cell texts

TEST_F(GridImp, ARowScrolledInLaysOutOnlyItsTextsAndThePixelsDoNotDependOnTheCache)
{
    ShowNames(60);
    CellTextCache::Clear();
    Paint();
    const int Rows = Grid->RowCount();
    ASSERT_GT(Rows, 5);
    // Down to the last buffer row, then one further: the window moves by one row.
    DS->MoveBy(Rows - 1);
    Paint();
    const int Before = CellTextCache::Misses();
    DS->MoveBy(1);
    Paint();
    EXPECT_EQ(CellTextCache::Misses() - Before, 2) << "the two texts of the new row";
    const int Back = CellTextCache::Misses();
    DS->MoveBy(-Rows);
    Paint();
    EXPECT_EQ(CellTextCache::Misses(), Back) << "scrolling back lays out nothing";
    EXPECT_GT(CellTextCache::Hits(), 0);

    const QImage With = Paint().copy();
    CellTextCache::SetEnabled(false);
    const QImage Without = Paint().copy();
    EXPECT_EQ(With, Without);
}

// Editable cells carry corner marks over their fill, and a repainted text is put back over the
// fill only where the marks' own pixels allow it. Marks that draw nothing, then the strip
// reloaded with marks of a few pixels (one of them half transparent) inside the texts' columns,
// then the first strip again: each repaint gives the pixels of a paint with no cache at all.
TEST_F(GridImp, TextsPutBesideCornerMarksGiveTheDrawnPixels)
{
    const TEveryRowPainted EveryRow;
    auto Strip = [](bool Inked) {
        QImage Img = CodedStrip(16);
        QPainter P(&Img);
        for (int I : {595, 596}) {
            const QPoint Cell(I % 32 * 16, I / 32 * 16);
            const QPoint Ink = Cell + (I == 595 ? QPoint(5, 5) : QPoint(7, 7));
            if (Inked) {
                P.fillRect(QRect(Ink, QSize(3, 3)), QColor(200, 0, 0));
                P.fillRect(QRect(Ink + QPoint(3, 0), QSize(1, 1)), QColor(0, 0, 200, 128));
            }
        }
        return Img;
    };
    TZpImageList *Il = GetZpCore()->GetDPIInfoForDPI(96)->GetCoreZpImageList(ilt16, true);
    ShowNames(12);
    std::vector<QImage> Drawn;
    CellTextCache::SetEnabled(false);
    for (bool Inked : {false, true}) {
        Il->LoadFromImage(Strip(Inked));
        Drawn.push_back(Paint().copy());
    }
    CellTextCache::SetEnabled(true);
    CellTextCache::Clear();
    for (bool Inked : {false, true, false}) {
        Il->LoadFromImage(Strip(Inked));
        const int Before = CellTextCache::PixelsPut();
        for (int Frame = 0; Frame < 3; ++Frame)
            EXPECT_TRUE(Paint() == Drawn[Inked ? 1 : 0]) << "marks inked " << Inked << ", paint " << Frame;
        if (!Inked) {
            EXPECT_GT(CellTextCache::PixelsPut() - Before, 12) << "the texts beside marks that draw nothing are put back";
        }
    }
}

// A text cell leaves its fill to its text, which writes both in one pass where it puts back its kept
// pixels. Over a run of grid states, each painted three times (kept from the second paint, put
// back from the third): read-only columns over the two row fills, the focused active row with the
// whole row selected, the active row moved, the rows coloured by a field, equal merged values, a
// link column, an editable column (marks: its fill made at once), a column narrower than its texts,
// Czech accents, empty and long values; at 96 and 144 DPI. Every paint gives the pixels of a
// paint with no cache at all, with the wide stores and a pixel at a time.
TEST_F(GridImp, FillsWrittenWithTheirTextsGiveTheDrawnPixels)
{
    const TEveryRowPainted EveryRow;
    const std::vector<std::function<void()>> Steps = {
        [] {},
        [this] {
            Grid->SetFocus();
            Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoRowSelect});
        },
        [this] { DS->MoveBy(2); },
        [this] {
            Grid->SetColorLineStyle(clsColorField);
            Grid->SetColorLineFieldName(QStringLiteral("Clr"));
        },
        [this] { Grid->Columns()->GetColumn(1)->SetFRowMerge(true); },
        [this] { Grid->Columns()->GetColumn(0)->SetDataType(cdtLink); },
        [this] { Grid->Columns()->GetColumn(2)->SetFReadOnly(false); },
        [this] { Grid->Columns()->GetColumn(0)->SetWidth(Grid->Columns()->GetColumn(0)->Width() / 3); },
    };
    for (int DPI : {96, 144}) {
        SCOPED_TRACE(DPI);
        auto Run = [&](bool Cached, bool Plain, int &Composed) {
            Start(DPI);
            Grid->SetDefaultRowHeight(MulDiv(Grid->DefaultRowHeight(), DPI, 96));
            std::vector<std::vector<Variant>> Rows;
            const QString Names[] = {QStringLiteral("Čížek Řehoř"), QStringLiteral("Ďáblová Žaneta"), QString(),
                QStringLiteral("Velmi dlouhé příjmení, které se do buňky nevejde"), QStringLiteral("Novák")};
            for (int i = 0; i < 10; ++i)
                Rows.push_back({Variant(Names[i % 5]), Variant(i < 4 ? QStringLiteral("Obor A") : QStringLiteral("Obor B")),
                    Variant(QStringLiteral("%1,5").arg(i * 7)), Variant(0x102030 * (i % 3 + 1))});
            Show({{"Name", ftString, 60}, {"Group", ftString, 30}, {"Value", ftString, 20}, {"Clr", ftInteger}}, Rows);
            for (int c = 0; c < Grid->Columns()->Count(); ++c)
                Grid->Columns()->GetColumn(c)->SetFReadOnly(true);
            CellTextCache::SetEnabled(Cached);
            CellTextCache::SetPlainPutBack(Plain);
            CellTextCache::Clear();
            std::vector<QImage> Out;
            for (const auto &Step : Steps) {
                Step();
                for (int Frame = 0; Frame < 3; ++Frame) {
                    Grid->Invalidate();
                    Out.push_back(Paint().copy());
                }
            }
            Composed = CellTextCache::FillsComposed();
            CellTextCache::SetPlainPutBack(false);
            CellTextCache::SetEnabled(true);
            return Out;
        };
        int NoneComposed = 0, WideComposed = 0, PlainComposed = 0;
        const std::vector<QImage> Drawn = Run(false, false, NoneComposed);
        const std::vector<QImage> Wide = Run(true, false, WideComposed);
        const std::vector<QImage> Plain = Run(true, true, PlainComposed);
        ASSERT_EQ(Drawn.size(), Wide.size());
        ASSERT_EQ(Drawn.size(), Plain.size());
        for (std::size_t F = 0; F < Drawn.size(); ++F) {
            EXPECT_TRUE(Drawn[F] == Wide[F]) << "step " << F / 3 << ", paint " << F % 3;
            EXPECT_TRUE(Drawn[F] == Plain[F]) << "step " << F / 3 << ", paint " << F % 3 << ", a pixel at a time";
        }
        EXPECT_EQ(NoneComposed, 0);
        // Every step's third paint writes most read-only cells' fills with their texts.
        EXPECT_GT(WideComposed, 8 * int(Steps.size()));
        EXPECT_EQ(PlainComposed, WideComposed);
    }
}

// Title captions are measured for their column's width once and a repaint puts their drawn pixels
// back: a repaint measures none, a narrower column measures its caption anew (cut with "..."),
// and the pixels are those of a paint with the cache off.
TEST_F(GridImp, TitlesAreMeasuredOnceForTheirWidth)
{
    const TEveryRowPainted EveryRow;
    ShowNames(5);
    CellTextCache::Clear();
    const QImage Wide = Paint().copy();
    const int First = CellTextCache::FittedMisses();
    EXPECT_GE(First, 2) << "the two titles";
    const int Put = CellTextCache::LinesPut();
    EXPECT_TRUE(Paint() == Wide);
    EXPECT_GE(CellTextCache::LinesPut() - Put, 2) << "the two titles' lines";
    EXPECT_EQ(CellTextCache::FittedMisses(), First);
    EXPECT_GE(CellTextCache::FittedHits(), 2);
    Grid->Columns()->GetColumn(0)->SetWidth(24);
    const QImage Narrow = Paint().copy();
    EXPECT_EQ(CellTextCache::FittedMisses(), First + 1);
    CellTextCache::SetEnabled(false);
    EXPECT_TRUE(Paint() == Narrow);
    Grid->Columns()->GetColumn(0)->SetWidth(Grid->Columns()->GetColumn(1)->Width());
    CellTextCache::SetEnabled(true);
    const QImage Back = Paint().copy();
    CellTextCache::SetEnabled(false);
    EXPECT_TRUE(Paint() == Back);
}

// A text too wide for its cell stays on one line in a row of the default height at every DPI
// (the columns' text height follows the DPI); in a row tall enough to wrap, the wrapped lines
// end at the cell's bottom instead of running over the row below. The text is in the second
// row, away from the focused first.
TEST_F(GridImp, TextWrapsOnlyInTallRowsAndStaysInItsCell)
{
    for (int DPI : {96, 144}) {
        Start(DPI);
        Show({{"Name", ftString, 30}, {"Note", ftString, 30}},
            {{Variant(QString()), Variant(QString())}, {Variant(QStringLiteral("Šťastný Ondřej Novák")), Variant(QString())},
                {Variant(QString()), Variant(QString())}});
        Grid->Columns()->GetColumn(0)->SetWidth(MulDiv(60, DPI, 96));
        TBitmap Measure;
        GetZpCore()->GetDPIInfoForDPI(DPI)->SetFontToCoreFont(Measure.Canvas()->Font());
        const int Line = Measure.Canvas()->TextHeight(QStringLiteral("Č"));
        EXPECT_EQ(Grid->Columns()->GetColumn(0)->XHeight(), Line) << DPI;
        const QImage OneLine = Paint().copy();
        const TRect Below = CellRect(2, 0);
        EXPECT_FALSE(Has(OneLine, TRect(Below.Left + 2, Below.Top, Below.Right - 2, Below.Bottom - 1), clBlack, 90))
            << "nothing of the first row's text in the second at " << DPI;
        // Rows of one and two thirds lines: the text wraps, its second line is cut at the cell.
        Grid->SetDefaultRowHeight(Line * 5 / 3);
        const QImage Wrapped = Paint().copy();
        const TRect Second = CellRect(2, 0);
        EXPECT_FALSE(Has(Wrapped, TRect(Second.Left + 2, Second.Top, Second.Right - 2, Second.Bottom - 1), clBlack, 90))
            << "the wrapped lines end in their own cell at " << DPI;
        const TRect First = CellRect(1, 0);
        EXPECT_TRUE(Has(Wrapped, TRect(First.Left + 2, First.Top + Line, First.Right - 2, First.Bottom), clBlack, 90))
            << "the second line shows as far as the cell goes at " << DPI;
    }
}

// The accents of capitals ("Č", "Í") rise above the letters' body, for some fonts and sizes above
// the font's ascent: in a row of the height the DPI scales it to, a cell shows them whole, as the
// font draws them on a free canvas, on the first paint and on the repaints that put back the kept
// pixels of its texts. Ink is looked for in the first character's columns of rows away from the
// focused first one.
TEST_F(GridImp, AccentsOfCapitalsShowWholeAtEveryDpi)
{
    // The topmost row of dark ink of Img in the columns From .. From + Width - 1 between Top and
    // Bottom, relative to Top; -1 when there is none.
    auto TopInk = [](const QImage &Img, int From, int Width, int Top, int Bottom) {
        for (int y = Top; y < Bottom; ++y)
            for (int x = From; x < From + Width; ++x) {
                const TColor P = PixelAt(Img, x, y);
                if (GetRValue(P) + GetGValue(P) + GetBValue(P) < 3 * 128)
                    return y - Top;
            }
        return -1;
    };
    for (int DPI : {96, 120, 144, 192}) {
        SCOPED_TRACE(DPI);
        Start(DPI);
        Grid->SetDefaultRowHeight(MulDiv(Grid->DefaultRowHeight(), DPI, 96));
        Show({{"Name", ftString, 30}}, {{Variant(QStringLiteral("x"))}, {Variant(QStringLiteral("C"))},
                                           {Variant(QStringLiteral("Č"))}, {Variant(QStringLiteral("Čížek"))}});
        // How far the caron stands above the capital's body where nothing cuts it.
        TBitmap Free;
        Free.SetSize(MulDiv(64, DPI, 96), MulDiv(64, DPI, 96));
        GetZpCore()->GetDPIInfoForDPI(DPI)->SetFontToCoreFont(Free.Canvas()->Font());
        const int Letter = Free.Canvas()->TextWidth(QStringLiteral("C")) + 2;
        auto FreeTop = [&](const QString &Text) {
            Free.Canvas()->Brush()->SetColor(clWhite);
            Free.Canvas()->FillRect(TRect(0, 0, Free.Width(), Free.Height()));
            Free.Canvas()->TextOut(4, Free.Height() / 4, Text);
            return TopInk(Free.ToImage(), 2, Letter + 4, 0, Free.Height());
        };
        const int Rise = FreeTop(QStringLiteral("C")) - FreeTop(QStringLiteral("Č"));
        ASSERT_GE(Rise, 2);
        for (int Pass = 0; Pass < 3; ++Pass) {
            SCOPED_TRACE(Pass);
            Grid->Invalidate();
            const QImage &Img = Paint();
            auto CellTop = [&](int r) {
                const TRect Cell = CellRect(r, 0);
                return TopInk(Img, Cell.Left, Letter + 2, Cell.Top, Cell.Bottom);
            };
            const int Body = CellTop(1);
            ASSERT_GE(Body, 0) << "the plain capital shows";
            EXPECT_EQ(Body - CellTop(2), Rise) << "the caron above the capital";
            EXPECT_EQ(Body - CellTop(3), Rise) << "the caron above the name's capital";
            // A short text fits its row: no overflow flag, no overflow mark.
            for (int r = 1; r <= 3; ++r)
                EXPECT_TRUE(Grid->CellState()[size_t(r)][0].Flags.Empty()) << r;
        }
    }
}

TEST_F(GridImp, ANewDpiScalesTheGridsSizesAndItsColumns)
{
    ShowNames(3);
    Grid->Columns()->GetColumn(0)->SetWidth(100);
    Grid->ScaleForPPI(144);
    struct
    {
        int Got, Want;
    } Sizes[] = {{Grid->DefaultRowHeight(), 27}, {Grid->TitleRowHeight(), 30}, {Grid->FilterHeight(), 31},
        {Grid->ScrollBarSize(), 24}, {Grid->MinRowHeight(), 27}, {Grid->FooterHeight(), 30},
        {Grid->Columns()->GetColumn(0)->Width(), 150}, {Grid->StatusBarWidth(), 150}};
    for (const auto &S : Sizes)
        EXPECT_EQ(S.Got, S.Want);
    EXPECT_EQ(Grid->GetRowHeight(0), 27);
    EXPECT_EQ(Grid->VisibleRect().Top, 30);
}

// A module's frame gives its grid's sizes in code at 96 DPI; made on a 144-DPI screen, the frame
// and its grid end up with every size 1.5 times that of the same frame made at 96 DPI.
class TFrameWithGrid : public TZpFrame
{
public:
    explicit TFrameWithGrid(TComponent *AOwner) : TZpFrame(AOwner), Grid(new TCoolDBGrid(this))
    {
        Grid->SetParent(this);
        Grid->SetAlign(alClient);
        Grid->SetCreateColumnsFromDataset(false);
        for (int W : {100, 60})
            Grid->Columns()->Add()->SetWidth(W);
    }
    TCoolDBGrid *Grid;
};

TEST_F(GridImp, AFrameMadeOnAHighDpiScreenScalesTheSizesItsGridIsGivenInCode)
{
    struct Sizes
    {
        int PPI, Col0, Col1, Row, Title;
    };
    std::vector<Sizes> Got;
    for (int DPI : {96, 144}) {
        Screen->OverridePixelsPerInch(DPI);
        std::unique_ptr<TFrameWithGrid> F(NewFrame<TFrameWithGrid>(nullptr));
        Screen->OverridePixelsPerInch(0);
        TCoolDBGrid *G = F->Grid;
        Got.push_back({G->CurrentPPI(), G->Columns()->GetColumn(0)->Width(), G->Columns()->GetColumn(1)->Width(),
            G->DefaultRowHeight(), G->TitleRowHeight()});
        F->BeforeDestruction();
    }
    ASSERT_EQ(Got.size(), 2u);
    EXPECT_EQ(Got[0].PPI, 96);
    EXPECT_EQ(Got[1].PPI, 144);
    EXPECT_EQ(Got[0].Col0, 100);
    EXPECT_EQ(Got[1].Col0, 150);
    EXPECT_EQ(Got[1].Col1, Got[0].Col1 * 3 / 2);
    EXPECT_EQ(Got[1].Row, Got[0].Row * 3 / 2);
    EXPECT_EQ(Got[1].Title, Got[0].Title * 3 / 2);
}
