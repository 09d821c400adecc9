// Data rows a repaint leaves as the back buffer holds them. Two grids over two copies of the same
// rows go through the same changes; one leaves rows as they were where it may, the other paints
// every row, and after each change both must show the same pixels. The count of rows left as they
// were shows that the first grid did leave them where nothing changed, and repainted the rows
// that did.
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/Utils.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStripGenerator.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class TReuseGrid : public TCoolDBGrid
{
public:
    using TCoolDBGrid::TCoolDBGrid;
    bool Reuse = true;
    bool RowsReusable() override { return Reuse && TCoolDBGrid::RowsReusable(); }
    void Select(int Column) { FSelectedColumn = Column; }
    void HoverLink(int Column, int Row) { FHiLiCell = TPoint(Column, Row); }
    void Block(int Row1, int Row2, int Col1, int Col2) { FSelection = TSelection{Row1, Row2, Col1, Col2}; }
    void SetStatus(TGridStatus S) { FGridStatus = S; }
    void PressTitle(int Column) { FTitleDown.DownIdx = Column; }
    void SetVerticalOffset(int Value) { FVerticalOffset = Value; }
};

// A strip of distinct small pictures (marks, check boxes, indicator arrows) that draw something.
QImage ReuseStrip(int Size, QColor Ink)
{
    QImage Img = MakeEmptyStrip(Size, 600);
    QPainter P(&Img);
    for (int I : {465, 466, 490, 491, 492, 493, 494, 162, 165, 19, 595, 596})
        P.fillRect(QRect(I % 32 * Size + 3, I / 32 * Size + 3, 4, 4), Ink);
    return Img;
}

struct TReuseSide
{
    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TReuseGrid *Grid = nullptr;
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;

    explicit TReuseSide(bool Reuse)
    {
        Form = BaseTest::ShownForm(620, 300);
        Grid = new TReuseGrid(Form.get());
        Grid->Reuse = Reuse;
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 600, 280);
        DS = MakeMemDS({{"Name", ftString, 30}, {"Note", ftWideString, 30}, {"Flag", ftString, 1}, {"N", ftInteger},
            {"Score", ftFloat}});
        for (int i = 1; i <= 60; ++i)
            AddRow(DS.get(), {Variant(QStringLiteral("Jméno %1").arg(i)), Variant(QStringLiteral("Poznámka %1").arg(i % 7)),
                                 Variant(QString::number(i % 2)), Variant(i * 3), Variant(i * 0.25)});
        DS->First();
        Src.SetDataSet(DS.get());
        Grid->SetDataSource(&Src);
    }
    ~TReuseSide()
    {
        delete Grid;
        Form.reset();
    }
    // The link cell under the pointer (column, row; -1: none).
    TPoint Hover{-1, -1};
    // The back buffer after a paint, with the grid's window the active one (its focus shows) and
    // the pointer over the hovered link (another window's activation takes it away).
    QImage Paint()
    {
        QApplication::setActiveWindow(Form.get());
        if (Hover.X >= 0)
            Grid->HoverLink(Hover.X, Hover.Y);
        Grid->PaintNow();
        return Grid->BackBuffer().copy();
    }
};

class GridRowReuse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        GetZpCore()->GetDPIInfoForDPI(96)->GetCoreZpImageList(ilt16, true)->LoadFromImage(ReuseStrip(16, QColor(200, 0, 0)));
    }
};

} // namespace

TEST_F(GridRowReuse, EveryChangeShowsThePixelsOfAPaintOfEveryRow)
{
    TReuseSide Kept(true), All(false);
    // The rows on the screen (the last one cut by the bottom of the data area).
    const int H = Kept.Grid->DefaultRowHeight();
    const int Whole = (Kept.Grid->VisibleRect().Bottom - Kept.Grid->VisibleRect().Top + H - 1) / H;
    ASSERT_GT(Whole, 6);
    struct TStep
    {
        const char *Name;
        std::function<void(TReuseSide &)> Change;
        // Rows left as they were (-1: not checked).
        int Left;
    };
    const auto Column = [](TReuseSide &S, int c) { return S.Grid->Columns()->GetColumn(c); };
    const std::vector<TStep> Steps = {
        {"the first paint", [](TReuseSide &) {}, 0},
        {"the same again", [](TReuseSide &) {}, Whole},
        {"the cursor a row down", [](TReuseSide &S) { S.DS->MoveBy(1); }, Whole - 2},
        {"a value of the current row", [](TReuseSide &S) {
             S.DS->Edit();
             S.DS->FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("jiná"));
             S.DS->Post();
         }, Whole - 1},
        {"a value of the same length", [](TReuseSide &S) {
             S.DS->Edit();
             S.DS->FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("jiný"));
             S.DS->Post();
         }, Whole - 1},
        {"a number of the current row", [](TReuseSide &S) {
             S.DS->Edit();
             S.DS->FieldByName(QStringLiteral("Score"))->SetAsFloat(7.125);
             S.DS->Post();
         }, Whole - 1},
        {"the same number again", [](TReuseSide &S) {
             S.DS->Edit();
             S.DS->FieldByName(QStringLiteral("Score"))->SetAsFloat(7.125);
             S.DS->Post();
         }, Whole},
        {"the row being edited", [](TReuseSide &S) {
             S.DS->Edit();
             S.DS->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Upraveno"));
         }, Whole - 1},
        {"the edit cancelled", [](TReuseSide &S) { S.DS->Cancel(); }, Whole - 1},
        {"the focus", [](TReuseSide &S) { S.Grid->SetFocus(); }, Whole - 1},
        {"a read-only column without marks", [&](TReuseSide &S) { Column(S, 1)->SetFReadOnly(true); }, 0},
        {"a wider column", [&](TReuseSide &S) { Column(S, 0)->SetWidth(Column(S, 0)->Width() + 17); }, 0},
        {"bold data", [&](TReuseSide &S) { Column(S, 1)->SetImportantData(true); }, 0},
        {"centred", [&](TReuseSide &S) { Column(S, 3)->SetAlign(afCenter); }, 0},
        {"the even rows' colour", [](TReuseSide &S) { S.Grid->SetColorLine1(TColor(0xE0F0E0)); }, 0},
        {"record numbers", [](TReuseSide &S) { S.Grid->SetOptions(S.Grid->Options() | TCoolGridOptions{cgoShowRecNo}); }, 0},
        {"cell selection", [](TReuseSide &S) {
             S.Grid->SetOptions(S.Grid->Options() - TCoolGridOptions{cgoRowSelect});
             S.Grid->Select(1);
         }, 0},
        {"another current column", [](TReuseSide &S) { S.Grid->Select(2); }, Whole - 1},
        {"check boxes", [&](TReuseSide &S) { Column(S, 2)->SetDataType(cdtCheckBox); }, 0},
        {"a link under the pointer", [&](TReuseSide &S) {
             Column(S, 0)->SetDataType(cdtLink);
             S.Hover = TPoint(0, 3);
         }, 0},
        {"the pointer on another link", [](TReuseSide &S) { S.Hover = TPoint(0, 5); }, Whole - 2},
        {"a block", [](TReuseSide &S) { S.Grid->Block(4, 6, 0, 1); }, 0},
        {"no block", [](TReuseSide &S) { S.Grid->Block(-1, -1, -1, -1); }, 0},
        {"a multi-selection of every row", [](TReuseSide &S) {
             S.Grid->SetOptions(S.Grid->Options() | TCoolGridOptions{cgoMultiSelect, cgoRowSelect});
             S.Grid->Select_SelectAll();
         }, 0},
        {"its current row and dotted frame moved", [](TReuseSide &S) { S.DS->MoveBy(2); }, -1},
        {"rows scrolled by", [](TReuseSide &S) { S.DS->MoveBy(25); }, -1},
        {"the selection cleared", [](TReuseSide &S) { S.Grid->BookMarks()->Clear(); }, -1},
        {"other pictures", [](TReuseSide &) {
             GetZpCore()->GetDPIInfoForDPI(96)->GetCoreZpImageList(ilt16, true)->LoadFromImage(ReuseStrip(16, QColor(0, 0, 200)));
         }, 0},
        {"a footer under the rows", [](TReuseSide &S) {
             S.Grid->SetOptions2(S.Grid->Options2() | TCoolGridOptions2{cgoShowFooter});
         }, 0},
        {"the footer gone", [](TReuseSide &S) {
             S.Grid->SetOptions2(S.Grid->Options2() - TCoolGridOptions2{cgoShowFooter});
         }, 0},
        {"space under the rows", [](TReuseSide &S) { S.Grid->SetBottomSpace(7); }, 0},
        {"a column hidden", [&](TReuseSide &S) { Column(S, 1)->SetVisible(false); }, 0},
        {"a taller grid", [](TReuseSide &S) { S.Grid->SetBounds(0, 0, 600, 290); }, 0},
        {"a drawing event", [](TReuseSide &S) {
             S.Grid->OnDrawDataCell = [](TObject *, TCanvas *C, const TRect &R, const TRect &, TZpField *, int, bool) {
                 C->Brush()->SetColor(clRed);
                 C->FillRect(TRect(R.Left, R.Top, R.Left + 3, R.Top + 3));
             };
         }, 0},
        {"painted again with the event", [](TReuseSide &) {}, 0},
    };
    for (const TStep &Step : Steps) {
        SCOPED_TRACE(Step.Name);
        // The picture strip is shared: both grids see it change.
        Step.Change(Kept);
        if (std::string(Step.Name) != "other pictures")
            Step.Change(All);
        const int Before = TCustomCoolDBGridImp::RowsReused();
        const QImage Left = Kept.Paint();
        const int Reused = TCustomCoolDBGridImp::RowsReused() - Before;
        const QImage Painted = All.Paint();
        EXPECT_TRUE(Left == Painted);
        if (Step.Left >= 0) {
            EXPECT_EQ(Reused, Step.Left);
        } else {
            EXPECT_LT(Reused, Whole);
        }
    }
}

// The same bytes are another text in a field of another kind: a column given a field of another
// kind over the same bytes paints its rows anew.
TEST_F(GridRowReuse, AFieldOfAnotherKindOverTheSameBytesIsPaintedAnew)
{
    double One = 1.5;
    qint64 Bits = 0;
    std::memcpy(&Bits, &One, sizeof Bits);
    const auto Make = [&](TZpFieldType T) {
        std::unique_ptr<TMemoryDS> DS = MakeMemDS({{"V", T}});
        for (int i = 0; i < 12; ++i)
            AddRow(DS.get(), {T == ftFloat ? Variant(One) : Variant(Bits)});
        DS->First();
        return DS;
    };
    const std::unique_ptr<TMemoryDS> Big = Make(ftLargeint), Real = Make(ftFloat);
    TReuseSide Kept(true), All(false);
    for (TReuseSide *S : {&Kept, &All}) {
        S->Grid->Columns()->Clear();
        S->Grid->Columns()->Add()->SetFieldName(QStringLiteral("V"));
    }
    for (TMemoryDS *DS : {Big.get(), Real.get(), Big.get()}) {
        SCOPED_TRACE(DS == Big.get() ? "large integers" : "floats");
        for (TReuseSide *S : {&Kept, &All})
            S->Src.SetDataSet(DS);
        const QImage Left = Kept.Paint();
        EXPECT_TRUE(Left == All.Paint());
    }
}

TEST_F(GridRowReuse, TheSizingLineAndAnEmptiedListAreNotLeftBehind)
{
    TReuseSide Kept(true), All(false);
    // Each side's window painted as the window system paints it (the sizing line drawn again
    // over a full paint).
    const auto Both = [&](const char *Name, const std::function<void(TReuseSide &)> &Change) {
        SCOPED_TRACE(Name);
        Change(Kept);
        Change(All);
        for (TReuseSide *S : {&Kept, &All}) {
            QApplication::setActiveWindow(S->Form.get());
            S->Grid->grab();
        }
        EXPECT_TRUE(Kept.Grid->BackBuffer() == All.Grid->BackBuffer());
    };
    Both("the first paint", [](TReuseSide &) {});
    const int Before = TCustomCoolDBGridImp::RowsReused();
    Both("the same again", [](TReuseSide &) {});
    EXPECT_GT(TCustomCoolDBGridImp::RowsReused(), Before) << "an unchanged repaint leaves its rows";
    // The sizing line is drawn into the buffer over the rows, and again after each full paint.
    Both("a column's sizing line", [](TReuseSide &S) {
        S.Grid->SetStatus(cgsColSizing);
        S.Grid->DrawSizingLine(150, S.Grid->VisibleRect().Bottom);
    });
    Both("painted again with the line", [](TReuseSide &) {});
    Both("the line taken away", [](TReuseSide &S) {
        S.Grid->DrawSizingLine(150, S.Grid->VisibleRect().Bottom);
        S.Grid->SetStatus(cgsNormal);
    });
    Both("painted again without it", [](TReuseSide &) {});
    // The rows gone and back: the message painted over the data area in between.
    Both("the dataset closed", [](TReuseSide &S) { S.DS->Close(); });
    Both("open again", [](TReuseSide &S) { S.DS->Open(); });
    Both("at its end", [](TReuseSide &S) { S.DS->Last(); });
}

TEST_F(GridRowReuse, TitleChangesShowThePixelsOfAPaintOfTheTitles)
{
    TReuseSide Kept(true), All(false);
    const auto Column = [](TReuseSide &S, int c) { return S.Grid->Columns()->GetColumn(c); };
    struct TStep
    {
        const char *Name;
        std::function<void(TReuseSide &)> Change;
        // Whether the titles are left as they were.
        bool Left;
    };
    const std::vector<TStep> Steps = {
        {"the first paint", [](TReuseSide &) {}, false},
        {"the same again", [](TReuseSide &) {}, true},
        // The first row's top line is the titles' edge line: they are painted with it.
        {"the cursor off the first row", [](TReuseSide &S) { S.DS->MoveBy(3); }, false},
        {"the cursor further down", [](TReuseSide &S) { S.DS->MoveBy(2); }, true},
        {"another caption", [&](TReuseSide &S) { Column(S, 1)->Title()->SetFCaption(QStringLiteral("Popis")); }, false},
        {"sorted", [&](TReuseSide &S) { Column(S, 0)->SetSortType(csrtAsc); }, false},
        {"a second sort level", [&](TReuseSide &S) {
             Column(S, 3)->SetSortType(csrtDesc);
             Column(S, 3)->SetSortPriority(2);
         }, false},
        {"a title colour", [&](TReuseSide &S) { Column(S, 2)->Title()->SetFColor(TColor(0xC0E0FF)); }, false},
        {"a pressed title", [](TReuseSide &S) { S.Grid->PressTitle(1); }, false},
        {"released", [](TReuseSide &S) { S.Grid->PressTitle(-1); }, false},
        {"a narrower column", [&](TReuseSide &S) { Column(S, 1)->SetWidth(Column(S, 1)->Width() - 11); }, false},
        // The titles stay where they were above the filter row; the rows are painted lower.
        {"the filter row", [](TReuseSide &S) { S.Grid->SetFilterVisible(true); }, true},
        {"with it, unchanged", [](TReuseSide &) {}, true},
        {"without it", [](TReuseSide &S) { S.Grid->SetFilterVisible(false); }, false},
        {"a row half under the titles", [](TReuseSide &S) { S.Grid->SetVerticalOffset(7); }, false},
        {"and again", [](TReuseSide &) {}, false},
        {"back in place", [](TReuseSide &S) { S.Grid->SetVerticalOffset(0); }, false},
        {"a column in the left band", [&](TReuseSide &S) {
             Column(S, 0)->SetBand(true);
             Column(S, 0)->Invalidate();
             ASSERT_GE(S.Grid->BandData().LLastVisBand, 0);
         }, false},
        {"the band unchanged", [](TReuseSide &) {}, false},
    };
    for (const TStep &Step : Steps) {
        SCOPED_TRACE(Step.Name);
        Step.Change(Kept);
        Step.Change(All);
        const int Before = TCustomCoolDBGridImp::TitlesReused();
        const QImage Left = Kept.Paint();
        const bool Reused = TCustomCoolDBGridImp::TitlesReused() != Before;
        EXPECT_TRUE(Left == All.Paint());
        EXPECT_EQ(Reused, Step.Left);
    }
}
