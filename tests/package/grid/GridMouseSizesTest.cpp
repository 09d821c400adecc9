// The grid under the mouse and the wheel, over a real in-memory dataset: sizing rows, columns and
// the indicator by their borders, title presses, Shift presses that grow the block, the XOR
// sizing line, fitted column widths, measured and user row heights, the zoom, the row-height
// properties, and the wheel whose row change is reported once it has settled (manual clock).
#include "GridInputTestUtil.h"
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolException.h"
#include "package/grid/GridTypes.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/richtext/HxHTMLText.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpHint.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/ScrollBars.h"
#include "platform/Threads.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sends synthesized Qt mouse events and direct wheel calls to a real grid and checks the heights,
// widths, selection, hints and row changes that follow. The grid subclass exposes the selection,
// the status and the wheel handler; the fixture gives each test a fresh form and grid, and the
// test supplies the data through ShowNames or fields of its own. Mouse input passes through Send,
// which remembers the pressed button, so a press has to precede the moves and the release that
// belong to it. Wheel tests install a manual clock first, so that time passes only when they
// advance it.
class TMouseGrid : public TCoolDBGrid
{
public:
    using TCoolDBGrid::TCoolDBGrid;
    const TSelection &Sel() const { return FSelection; }
    void SetStatus(TGridStatus S) { FGridStatus = S; }
    bool Wheel(TShiftState Shift, int Delta) { return DoMouseWheel(Shift, Delta, TPoint(10, 10)); }
};

class GridMouseSizes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Many expected values are exact pixels, so the font is pinned before the form and the
        // grid are made.
        VisualTest::PinFontAndFreshCore();
        Form = BaseTest::ShownForm(1000, 600, 96);
        Grid = new TMouseGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 500, 262);
    }
    void TearDown() override
    {
        // The grid goes before the form that parents it, and before Src and DS, which as members
        // outlive TearDown.
        delete Grid;
        Grid = nullptr;
        Form.reset();
    }
    // Shows Count records, "Row 1" upwards, each with a note of NoteLines equal lines; a large
    // NoteLines makes tall rows once heights are measured. A further call in the same test
    // replaces the dataset and starts again at record 1.
    void ShowNames(int Count, int NoteLines = 1)
    {
        DS = MakeMemDS({{"Name", ftString, 30}, {"Note", ftString, 4000}});
        for (int i = 1; i <= Count; ++i) {
            QStringList Lines;
            for (int l = 0; l < NoteLines; ++l)
                Lines << QStringLiteral("Note %1").arg(i);
            AddRow(DS.get(), {QStringLiteral("Row %1").arg(i), Lines.join(QLatin1Char('\n'))});
        }
        DS->First();
        Src.SetDataSet(DS.get());
        Grid->SetDataSource(&Src);
        Grid->SetFocus();
        EXPECT_TRUE(Grid->Focused());
    }
    // A mouse event at client point (X, Y) with the modifiers, as Qt delivers it.
    void Send(QEvent::Type Type, int X, int Y, Qt::KeyboardModifiers Mods = {}, Qt::MouseButton Button = Qt::LeftButton)
    {
        // The point goes from client to screen to widget coordinates, so tests can use client
        // numbers even where the widget's own origin lies elsewhere.
        const TPoint S = Grid->ClientToScreen(TPoint(X, Y));
        const QPointF Local = Grid->mapFromGlobal(QPointF(S.X, S.Y));
        const QPointF Global(S.X, S.Y);
        const bool Up = Type == QEvent::MouseButtonRelease;
        const bool Move = Type == QEvent::MouseMove;
        // The held buttons follow Qt's rules: a release no longer counts its own button, a move
        // reports the one remembered from the last press, and a press reports itself. A move names
        // no button as its cause.
        const Qt::MouseButtons Held = Up ? Qt::MouseButtons() : Move ? Qt::MouseButtons(HeldButtons) : Qt::MouseButtons(Button);
        QMouseEvent E(Type, Local, Local, Global, Move ? Qt::NoButton : Button, Held, Mods);
        QApplication::sendEvent(Grid, &E);
        // Updated after delivery, for the events that follow; a double click counts as a press
        // because a release comes after it too.
        if (Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick)
            HeldButtons = Button;
        if (Up)
            HeldButtons = Qt::NoButton;
    }
    void Click(int X, int Y, Qt::KeyboardModifiers Mods = {})
    {
        Send(QEvent::MouseMove, X, Y, Mods);
        Send(QEvent::MouseButtonPress, X, Y, Mods);
        Send(QEvent::MouseButtonRelease, X, Y, Mods);
    }
    void DoubleClick(int X, int Y)
    {
        // Qt delivers a double click as press, release, double click, release: the double-click
        // event stands in for the second press.
        Click(X, Y);
        Send(QEvent::MouseButtonDblClick, X, Y);
        Send(QEvent::MouseButtonRelease, X, Y);
    }
    // Drags from (X1, Y1) to (X2, Y2), moving over the start first as a pointer arrives.
    void Drag(int X1, int Y1, int X2, int Y2, Qt::KeyboardModifiers UpMods = {})
    {
        Send(QEvent::MouseMove, X1, Y1);
        Send(QEvent::MouseButtonPress, X1, Y1);
        Send(QEvent::MouseMove, X2, Y2);
        // The modifiers go to the release alone; the press and the moves are those of a plain
        // drag.
        Send(QEvent::MouseButtonRelease, X2, Y2, UpMods);
    }
    int RowMid(int r) { return Grid->RowPosition(r) + Grid->GetRowHeight(r) / 2; }
    // The first pixel below the row; subtract one to stay on the row itself.
    int RowBottom(int r) { return Grid->RowPosition(r) + Grid->GetRowHeight(r); }
    TCoolColumn *Col(int i) { return Grid->Columns()->GetColumn(i); }
    int ColRight(int c) { return Grid->ColumnPosition(c) + Col(c)->Width(); }

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TMouseGrid *Grid = nullptr;
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
    // The button pressed and not yet released, which Send reports as held during moves.
    Qt::MouseButton HeldButtons = Qt::NoButton;
};

// ---------------------------------------------------------------------------------------------
// Mouse

TEST_F(GridMouseSizes, IndicatorDoubleClickGivesTheDefaultHeightUnlessRowsAreMeasured)
{
    for (const bool Measured : {false, true}) {
        SCOPED_TRACE(Measured);
        ShowNames(10);
        // Custom heights are keyed by record number from 1, row heights by visible row from 0, so
        // record 2 is row 1 here.
        Grid->CustomHeight_Set(2, 40);
        Grid->RecalculateHeights();
        if (Measured) {
            TCoolGridOptions O = Grid->Options();
            O.Include(cgoAutoRowResizing);
            Grid->SetOptions(O);
        }
        // Read after the options are set: 40 in the plain pass, whatever the measuring gave in the
        // other.
        const int Before = Grid->GetRowHeight(1);
        DoubleClick(8, RowMid(1));
        // With measured rows the double click changes neither the height nor the stored entry.
        if (Measured) {
            EXPECT_EQ(Grid->GetRowHeight(1), Before);
            EXPECT_EQ(Grid->CustomHeights().size(), 1u);
        } else {
            EXPECT_EQ(Before, 40);
            EXPECT_EQ(Grid->GetRowHeight(1), Grid->DefaultRowHeight());
            EXPECT_TRUE(Grid->CustomHeights().empty());
        }
        // Both passes use the same grid, so each one ends with the default options and no stored
        // heights.
        Grid->SetOptions(cCoolGridDefaultOptions);
        Grid->CustomHeight_Clear();
    }
}

TEST_F(GridMouseSizes, RowBorderDragSetsOneRowOrWithAltEveryRow)
{
    struct Case
    {
        Qt::KeyboardModifiers Mods;
        int Row0, Row2;
        size_t Custom;
    };
    // Without a modifier, row 0 ends at 28 and row 2 keeps its 30, which makes two stored heights.
    // With Alt, both rows end at 18 and the table is empty.
    for (const Case &C : {Case{Qt::NoModifier, 28, 30, 2}, Case{Qt::AltModifier, 18, 18, 0}}) {
        SCOPED_TRACE(int(C.Mods));
        ShowNames(10);
        Grid->CustomHeight_Set(3, 30);
        Grid->RecalculateHeights();
        ASSERT_EQ(Grid->GetRowHeight(2), 30);
        // The border is grabbed on the last pixel line of row 0.
        const int y = RowBottom(0) - 1;
        Send(QEvent::MouseMove, 8, y);
        EXPECT_EQ(Grid->Cursor(), crSizeNS);
        Send(QEvent::MouseButtonPress, 8, y);
        EXPECT_EQ(Grid->GridStatus(), cgsRowSizing);
        Send(QEvent::MouseMove, 8, y + 10);
        // The modifier comes only with the release, so that is the moment which decides between
        // one row and every row.
        Send(QEvent::MouseButtonRelease, 8, y + 10, C.Mods);
        EXPECT_EQ(Grid->GridStatus(), cgsNormal);
        EXPECT_EQ(Grid->GetRowHeight(0), C.Row0);
        EXPECT_EQ(Grid->GetRowHeight(2), C.Row2);
        EXPECT_EQ(Grid->CustomHeights().size(), C.Custom);
        Grid->CustomHeight_Clear();
    }
}

TEST_F(GridMouseSizes, AColumnIsSizedByItsTitleBorderUnlessItsWidthIsFixed)
{
    struct Case
    {
        int MinW, MaxW, Expected;
        TCursor Cursor;
    };
    // Without a maximum (-1) the 30 pixel drag takes the width from 100 to 130. With minimum and
    // maximum both 100 the border shows no sizing cursor and the drag changes nothing.
    for (const Case &C : {Case{20, -1, 130, crSizeWE}, Case{100, 100, 100, crDefault}}) {
        SCOPED_TRACE(C.MaxW);
        ShowNames(5);
        // A title press past the drag threshold would move the column instead.
        TCoolGridOptions O = Grid->Options();
        O.Exclude(cgoColMoving);
        Grid->SetOptions(O);
        Col(0)->SetWidth(100);
        Col(0)->SetFMinWidth(C.MinW);
        Col(0)->SetFMaxWidth(C.MaxW);
        // Called before the border position is read, so that x belongs to the new width.
        Grid->ColumnsWidthChanged(true);
        const int x = ColRight(0), y = Grid->TitleHeight() / 2;
        Send(QEvent::MouseMove, x, y);
        EXPECT_EQ(Grid->Cursor(), C.Cursor);
        Drag(x, y, x + 30, y);
        EXPECT_EQ(Col(0)->Width(), C.Expected);
        EXPECT_EQ(Grid->GridStatus(), cgsNormal);
    }
}

TEST_F(GridMouseSizes, ATitlePressStaysAClickWithinTheDragThreshold)
{
    ShowNames(5);
    // Taken from the running settings, so the test holds for whatever threshold is in force.
    const int T = Mouse->DragThreshold();
    const int x = Grid->ColumnPosition(1) + 20, y = Grid->TitleHeight() / 2;
    // Within the threshold with column moving, and further without it: the release sorts.
    const struct
    {
        bool Moving;
        int Dx;
    } Cases[] = {{true, T}, {false, 4 * T}};
    for (const auto &K : Cases) {
        SCOPED_TRACE(K.Dx);
        TCoolGridOptions O = Grid->Options();
        if (K.Moving)
            O.Include(cgoColMoving);
        else
            O.Exclude(cgoColMoving);
        Grid->SetOptions(O);
        // Cleared in each pass; otherwise the sort left by the first pass would satisfy the check
        // in the second.
        Col(1)->SetSortType(csrtNo);
        Send(QEvent::MouseMove, x, y);
        Send(QEvent::MouseButtonPress, x, y);
        ASSERT_EQ(Grid->GridStatus(), cgsTitleDown);
        // Holds the index of the pressed title while the button is down and returns to -1 on
        // release.
        EXPECT_EQ(Grid->TitleDown().DownIdx, 1);
        Send(QEvent::MouseMove, x + K.Dx, y - 1);
        EXPECT_EQ(Grid->GridStatus(), cgsTitleDown);
        Send(QEvent::MouseButtonRelease, x + K.Dx, y - 1);
        EXPECT_EQ(Grid->GridStatus(), cgsNormal);
        EXPECT_EQ(Grid->TitleDown().DownIdx, -1);
        EXPECT_NE(Col(1)->SortType(), csrtNo);
    }
}

TEST_F(GridMouseSizes, ATitleSortsOnlyWhenReleasedOverTheTitleItWasPressedOn)
{
    ShowNames(5);
    const int y = Grid->TitleHeight() / 2;
    const int x0 = Grid->ColumnPosition(0) + 20, x1 = Grid->ColumnPosition(1) + 20;
    TCoolGridOptions O = Grid->Options();
    // With column moving on, the way from one title to the other could become a column move
    // instead of a cancelled click.
    O.Exclude(cgoColMoving);
    Grid->SetOptions(O);
    // Pressed on the first title, released over the second: nothing sorts.
    Send(QEvent::MouseMove, x0, y);
    Send(QEvent::MouseButtonPress, x0, y);
    Send(QEvent::MouseMove, x1, y);
    Send(QEvent::MouseButtonRelease, x1, y);
    EXPECT_EQ(Col(0)->SortType(), csrtNo);
    EXPECT_EQ(Col(1)->SortType(), csrtNo);
    EXPECT_EQ(Grid->GridStatus(), cgsNormal);
    // Released where it was pressed: a click that sorts.
    Click(x1, y);
    // The title that ignored the foreign release does sort on a full click, so the silence before
    // came from the press having been on another title.
    EXPECT_NE(Col(1)->SortType(), csrtNo);
    EXPECT_EQ(Col(0)->SortType(), csrtNo);
}

TEST_F(GridMouseSizes, ShiftClickSetsTheBlockEndWithoutMovingTheCurrentCell)
{
    ShowNames(10);
    TCoolGridOptions O = Grid->Options();
    // Multi-select allows a block, and leaving out row select lets it have column limits as well
    // as rows.
    O.Include(cgoMultiSelect);
    O.Exclude(cgoRowSelect);
    Grid->SetOptions(O);
    Click(Grid->ColumnPosition(0) + 10, RowMid(1));
    ASSERT_EQ(DS->RecNo(), 2);
    // A plain click's block ends with its release.
    EXPECT_EQ(Grid->Sel().SelectRowIdx, -1);
    const int x1 = Grid->ColumnPosition(1) + 10;
    Send(QEvent::MouseButtonPress, x1, RowMid(4), Qt::ShiftModifier);
    // Block rows are record numbers and columns are indexes from 0: the press on visible row 4,
    // second column, gives 5 and 1. The current record stays 2 and the current column 0.
    EXPECT_EQ(Grid->Sel().SelectRowIdx2, 5);
    EXPECT_EQ(Grid->Sel().SelectColIdx2, 1);
    EXPECT_EQ(DS->RecNo(), 2);
    EXPECT_EQ(Grid->SelectedColumn(), 0);
    Send(QEvent::MouseButtonRelease, x1, RowMid(4), Qt::ShiftModifier);
    EXPECT_EQ(DS->RecNo(), 2);
    // The anchor stays on the current row for the next Shift press.
    EXPECT_EQ(Grid->Sel().SelectRowIdx, 2);
    EXPECT_EQ(Grid->Sel().SelectRowIdx2, -1);
    // No plain click comes between the two Shift presses. The second block runs from 2 to 7, so it
    // starts at the kept anchor and not at the earlier end, 5.
    Send(QEvent::MouseButtonPress, x1, RowMid(6), Qt::ShiftModifier);
    EXPECT_EQ(Grid->Sel().SelectRowIdx, 2);
    EXPECT_EQ(Grid->Sel().SelectRowIdx2, 7);
    EXPECT_EQ(DS->RecNo(), 2);
    Send(QEvent::MouseButtonRelease, x1, RowMid(6), Qt::ShiftModifier);
}

TEST_F(GridMouseSizes, TheSizingLineDrawnTwiceLeavesThePixelsAsTheyWere)
{
    ShowNames(10);
    for (const TGridStatus S : {cgsColSizing, cgsRowSizing}) {
        SCOPED_TRACE(int(S));
        Grid->PaintNow();
        // A deep copy keeps the reference picture apart from the buffer the line is drawn into.
        const QImage Before = Grid->BackBuffer().copy();
        // The status is set by hand in place of a real drag. A row line is given the right edge
        // and its height, a column line its x and the bottom edge.
        Grid->SetStatus(S);
        const TRect V = Grid->VisibleRect();
        const int X = S == cgsRowSizing ? V.Right : 120, Y = S == cgsRowSizing ? V.Top + 40 : V.Bottom;
        Grid->DrawSizingLine(X, Y);
        // Dotted: along the line some pixels changed and some did not.
        int Changed = 0, Kept = 0;
        for (int i = 0; i < 40; ++i) {
            // Samples 40 pixels along the line, starting 10 pixels in from the edge: to the right
            // for a row line, downwards for a column line.
            const int px = S == cgsRowSizing ? V.Left + 10 + i : X, py = S == cgsRowSizing ? Y : V.Top + 10 + i;
            (Grid->BackBuffer().pixel(px, py) != Before.pixel(px, py) ? Changed : Kept)++;
        }
        // A solid line would leave Kept at 0 and a missing one Changed at 0; a dotted line needs
        // more than 10 of each.
        EXPECT_GT(Changed, 10);
        EXPECT_GT(Kept, 10);
        // The same coordinates again: XOR restores a pixel only if the second line covers exactly
        // the first. The whole buffer is compared, so a stray pixel elsewhere would show too.
        Grid->DrawSizingLine(X, Y);
        EXPECT_EQ(Grid->BackBuffer(), Before);
        Grid->SetStatus(cgsNormal);
    }
}

TEST_F(GridMouseSizes, TitleAndFooterHintsReachThePackageHintWindow)
{
    // Must come before the hints are asked for, since the test expects the application's hint
    // window to be the package's own class. The last line of the test undoes it.
    InitializeZpHint();
    ShowNames(5);
    Grid->SetShowHint(true);
    Col(0)->SetHint(QStringLiteral("Jméno studenta"));
    TCoolGridOptions2 O2 = Grid->Options2();
    O2.Include(cgoShowFooter);
    Grid->SetOptions2(O2);
    Col(0)->SetFooterSummaryText(QStringLiteral("5"));
    Col(0)->SetFooterSummaryType(cstCount);

    // Over a title: an HTML hint in its own colour, handed over with the grid as its data.
    Send(QEvent::MouseMove, Grid->ColumnPosition(0) + 20, Grid->TitleHeight() / 2);
    EXPECT_EQ(Grid->HintInfoData().drwtyp, drw_html);
    EXPECT_EQ(Grid->HintInfoData().hintcolor, TColor(0xE1FFF1));
    THintInfo Info;
    // The message answers 0 when a hint is to be shown and 1 when there is none, as the last check
    // below expects.
    EXPECT_EQ(Grid->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);
    EXPECT_EQ(Info.HintColor, TColor(0xE1FFF1));
    EXPECT_EQ(Info.HintData, static_cast<void *>(static_cast<TControl *>(Grid)));
    auto *W = dynamic_cast<TZpHintWindow *>(GuiApplication()->HintWindow());
    ASSERT_NE(W, nullptr);
    // The window takes its content and title from the hint string in this call, so both are read
    // only afterwards.
    W->CalcHintRect(400, Info.HintStr, nullptr);
    EXPECT_NE(dynamic_cast<THTMLString *>(W->TextContent()), nullptr);
    EXPECT_TRUE(W->TextContent()->Value().startsWith(QStringLiteral("Jméno studenta<br><br>")));
    EXPECT_TRUE(W->TextContent()->Value().endsWith(QStringLiteral("Menu - práce se sloupcem")));
    EXPECT_FALSE(W->TitleEnabled());

    // Over the footer: a bold title line and the value below it.
    const int yFoot = Grid->VisibleRect().Bottom + Grid->FooterHeight() / 2;
    Send(QEvent::MouseMove, Grid->ColumnPosition(0) + 20, yFoot);
    EXPECT_EQ(Grid->HintInfoData().drwtyp, drw_textwtitle);
    // A fresh record, so the colour of the title hint cannot linger; the footer hint has to leave
    // the default colour in place.
    Info = THintInfo();
    EXPECT_EQ(Grid->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);
    EXPECT_EQ(Info.HintColor, THintInfo().HintColor);
    W->CalcHintRect(400, Info.HintStr, nullptr);
    EXPECT_TRUE(W->TitleEnabled());
    EXPECT_EQ(W->TextTitle()->Value(), QStringLiteral("Počet(Name)  "));

    // Nowhere in particular: no hint.
    Send(QEvent::MouseMove, Grid->ColumnPosition(0) + 20, Grid->RowPosition(1) + 3);
    Info = THintInfo();
    EXPECT_EQ(Grid->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 1);
    // A pending or visible hint is dropped before its window class is swapped back.
    GuiApplication()->CancelHint();
    RestoreOriginalHint();
}

TEST_F(GridMouseSizes, TheDataHintOfAColumnSpeaksItsCatalog)
{
    DS = MakeMemDS({{"Kind", ftInteger}, {"Note", ftString, 40}});
    AddRow(DS.get(), {1, QStringLiteral("první")});
    AddRow(DS.get(), {7, QStringLiteral("sedmý")});
    // A third record with no values at all, for the NULL case at the end.
    DS->Append();
    DS->Post();
    DS->First();
    Src.SetDataSet(DS.get());
    Grid->SetDataSource(&Src);
    TCoolColumn *C = Col(0);
    C->SetHint(QStringLiteral("Druh"));
    // The catalog knows the value 1 and nothing else, so 7 in the second record has no item.
    C->Catalog()->FastAdd(QStringLiteral("Jednička"), QStringLiteral("1"), -1);
    const struct
    {
        TColumnDataType Type;
        const char *HintField;
        const char *Row1, *Row2;
    } Cases[] = {
        {cdtStandart, "", "Druh", "Druh"},
        {cdtCatalogImg, "", "Jednička", "???"},
        {cdtStandart, "Note", "první", "sedmý"},
        {cdtCatalog, "Kind", "Jednička", "???"},
    };
    for (const auto &K : Cases) {
        SCOPED_TRACE(K.Row1);
        C->SetDataType(K.Type);
        C->SetHintFieldName(QString::fromUtf8(K.HintField));
        // Type and hint field have just changed; the columns are refreshed before the hint is
        // asked for.
        Grid->UpdateColumnsProps();
        DS->First();
        EXPECT_EQ(Grid->GetColumnDataHint(0), QString::fromUtf8(K.Row1));
        DS->Next();
        EXPECT_EQ(Grid->GetColumnDataHint(0), QString::fromUtf8(K.Row2));
    }
    // NULL in a catalog column: the catalog's null item, or "???" without one.
    C->SetDataType(cdtCatalogImg);
    C->SetHintFieldName(QString());
    Grid->UpdateColumnsProps();
    DS->Last();
    EXPECT_EQ(Grid->GetColumnDataHint(0), QStringLiteral("???"));
}

// ---------------------------------------------------------------------------------------------
// Sizes

TEST_F(GridMouseSizes, FittingAColumnTakesItsWidestTextPlusSixOrItsWidestPicture)
{
    DS = MakeMemDS({{"Name", ftString, 60}, {"Pic", ftBlob}, {"Rich", ftString, 60}});
    QImage Small(80, 20, QImage::Format_RGB32), Wide(120, 30, QImage::Format_RGB32);
    Small.fill(Qt::red);
    Wide.fill(Qt::blue);
    // The picture column holds encoded bytes, so the images are written as PNG into memory.
    auto Png = [](const QImage &I) {
        QByteArray B;
        QBuffer Buf(&B);
        Buf.open(QIODevice::WriteOnly);
        I.save(&Buf, "PNG");
        return B;
    };
    const QString Widest = QStringLiteral("Nejdelší jméno v tabulce");
    // The widest text and picture are in the second record while the dataset stands on the first,
    // so a fit that looked at the current record alone would come out too narrow.
    for (const auto &[Name, Pic] : {std::pair{QStringLiteral("Krátké"), Png(Small)}, std::pair{Widest, Png(Wide)}}) {
        DS->Append();
        DS->FieldByName(QStringLiteral("Name"))->SetAsString(Name);
        DS->FieldByName(QStringLiteral("Pic"))->SetAsBytes(Pic);
        DS->FieldByName(QStringLiteral("Rich"))->SetAsString(QStringLiteral("<b>x</b>"));
        DS->Post();
    }
    DS->First();
    Src.SetDataSet(DS.get());
    Grid->SetDataSource(&Src);
    Col(1)->SetDataType(cdtPNGImage);
    Col(2)->SetDataType(cdtHtml);
    Col(2)->SetWidth(77);

    // The widest text as the core font measures it.
    QImage One(1, 1, QImage::Format_ARGB32_Premultiplied);
    // The canvas serves only to measure; a one-pixel image is enough to bind it to, and it is
    // unbound before that image goes.
    TCanvas C;
    C.BindDevice(&One);
    Grid->GetDPIInfo()->SetFontToCoreFont(C.Font());
    const int TextW = C.TextWidth(Widest);
    C.Unbind();

    const struct
    {
        // Text gets 6 pixels on top of its width, a picture column takes the wider picture exactly
        // (120, not 80), and the HTML column keeps the 77 it was given.
        int Col, Expected;
    } Cases[] = {{0, TextW + 6}, {1, 120}, {2, 77}};
    for (const auto &K : Cases) {
        SCOPED_TRACE(K.Col);
        Grid->CalculateColumnWidth(K.Col);
        EXPECT_EQ(Col(K.Col)->Width(), K.Expected);
    }
    // A maximum width caps the fit; the record stays where it was.
    DS->Next();
    // The text needs more than 50, so the limit decides. The dataset was moved to record 2 first,
    // to show that fitting does not leave it elsewhere.
    Col(0)->SetFMaxWidth(50);
    Grid->CalculateColumnWidth(0);
    EXPECT_EQ(Col(0)->Width(), 50);
    EXPECT_EQ(DS->RecNo(), 2);
}

TEST_F(GridMouseSizes, MeasuredRowsNeverPassNineTenthsOfTheDataArea)
{
    // Sixty lines per note would make a row taller than the data area, so the cap has to act.
    ShowNames(3, 60);
    TCoolGridOptions O = Grid->Options();
    O.Include(cgoAutoRowResizing);
    Grid->SetOptions(O);
    Grid->RecalculateHeights();
    const TRect V = Grid->VisibleRect();
    // Whole-number arithmetic: a data area 200 pixels high would allow 180.
    EXPECT_EQ(Grid->GetRowHeight(0), (V.Bottom - V.Top) * 9 / 10);
    // One line: the wrapped text plus one, not below the minimum.
    ShowNames(3, 1);
    Grid->RecalculateHeights();
    EXPECT_GE(Grid->GetRowHeight(0), Grid->MinRowHeight());
    EXPECT_LT(Grid->GetRowHeight(0), 40);
}

TEST_F(GridMouseSizes, ACustomHeightSurvivesScrollingAwayAndBack)
{
    ShowNames(100);
    Grid->CustomHeight_Set(2, 40);
    Grid->RecalculateHeights();
    ASSERT_EQ(Grid->GetRowHeight(1), 40);
    // Goes from record 1 to record 61, far enough for record 2 to leave the view.
    DS->MoveBy(60);
    EXPECT_NE(Grid->GetDataRecNo(), 2);
    // The height belongs to the record and not to the place on the screen, so no visible row may
    // show the 40 now, row 1 included.
    for (int r = 0; r < Grid->RowCount(); ++r)
        EXPECT_EQ(Grid->GetRowHeight(r), Grid->DefaultRowHeight()) << r;
    DS->First();
    EXPECT_EQ(Grid->GetRowHeight(0), Grid->DefaultRowHeight());
    EXPECT_EQ(Grid->GetRowHeight(1), 40);
}

TEST_F(GridMouseSizes, MeasuredAndDraggedRowsExcludeEachOther)
{
    // Every set starts from the indicator and title options, so the cases differ only in what they
    // add.
    auto With = [](std::initializer_list<TCoolGridOption> Extra) {
        TCoolGridOptions O{cgoIndicators, cgoTitle};
        for (const TCoolGridOption X : Extra)
            O.Include(X);
        return O;
    };
    const struct
    {
        // The option newly switched on wins: adding row sizing to measured rows drops the
        // measuring, and the reverse drops the sizing. When both arrive at once, measuring stays.
        // The last case adds check select, which switches multi-select off.
        TCoolGridOptions Old, New;
        bool Auto, Sizing;
    } Cases[] = {
        {With({}), With({cgoAutoRowResizing, cgoRowSizing}), true, false},
        {With({cgoAutoRowResizing}), With({cgoAutoRowResizing, cgoRowSizing}), false, true},
        {With({cgoRowSizing}), With({cgoRowSizing, cgoAutoRowResizing}), true, false},
        {With({cgoMultiSelect}), With({cgoMultiSelect, cgoCheckSelect}), false, false},
    };
    for (const auto &K : Cases) {
        // The old set is applied first, because the result depends on which option is new and not
        // on the final set alone.
        Grid->SetOptions(K.Old);
        Grid->SetOptions(K.New);
        EXPECT_EQ(Grid->Options().Contains(cgoAutoRowResizing), K.Auto);
        EXPECT_EQ(Grid->Options().Contains(cgoRowSizing), K.Sizing);
        if (K.New.Contains(cgoCheckSelect)) {
            EXPECT_FALSE(Grid->Options().Contains(cgoMultiSelect));
        }
    }
}

TEST_F(GridMouseSizes, ZoomSharesTheFreeWidthAmongTheColumns)
{
    DS = MakeMemDS({{"A", ftString, 10}, {"B", ftString, 10}, {"C", ftString, 10}});
    AddRow(DS.get(), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    Src.SetDataSet(DS.get());
    Grid->SetDataSource(&Src);
    // A data area 802 pixels wide: 800 to share.
    Grid->SetBounds(0, 0, Grid->Width() + 802 - (Grid->VisibleRect().Right - Grid->VisibleRect().Left), 262);
    // The expected widths hold only for this exact area: 802 less the 2 pixels kept free.
    ASSERT_EQ(Grid->VisibleRect().Right - Grid->VisibleRect().Left, 802);
    const struct
    {
        // First case: 100, 100 and 200 make 400, so sharing 800 doubles each. Second case: column
        // 0 keeps 100, leaving 700 for columns that had 300 together; 100 * 700 / 300 is cut to
        // 233 and 200 * 700 / 300 to 466.
        bool Auto0;
        int W0, W1, W2;
    } Cases[] = {{true, 200, 200, 400}, {false, 100, 233, 466}};
    for (const auto &K : Cases) {
        // Zoom works from the widths it finds, so every pass starts again from the same three.
        Col(0)->SetWidth(100);
        Col(1)->SetWidth(100);
        Col(2)->SetWidth(200);
        Col(0)->SetCanAutoZoom(K.Auto0);
        Grid->Zoom(true);
        EXPECT_EQ(Col(0)->Width(), K.W0);
        EXPECT_EQ(Col(1)->Width(), K.W1);
        EXPECT_EQ(Col(2)->Width(), K.W2);
    }
}

// The window (or the module area) widened by 300 pixels: with auto-zoom the columns that zoom share
// the new width between them, the one that does not keeps its own; without it every width stays.
TEST_F(GridMouseSizes, WideningTheGridRefitsTheZoomingColumnsOnlyWithAutoZoom)
{
    for (bool AutoZoom : {true, false}) {
        SCOPED_TRACE(AutoZoom ? "auto-zoom on" : "auto-zoom off");
        // Back to the narrow size before the option and the data are set, so the second pass also
        // begins ahead of the widening.
        Grid->SetBounds(0, 0, 500, 262);
        GridInputTest::SetOption(Grid, cgoAutoZoom, AutoZoom);
        DS = MakeMemDS({{"A", ftString, 10}, {"B", ftString, 10}, {"C", ftString, 10}});
        AddRow(DS.get(), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        Src.SetDataSet(DS.get());
        Grid->SetDataSource(&Src);
        Col(0)->SetCanAutoZoom(false);
        const int Widths[] = {80, 100, 200};
        for (int c = 0; c < 3; ++c)
            Col(c)->SetWidth(Widths[c]);
        // Only the grid's bounds change here; Zoom is not called, so a refit has to come from the
        // resize itself.
        Grid->SetBounds(0, 0, 800, 262);
        const int Free = Grid->VisibleRect().Right - Grid->VisibleRect().Left - 2;
        EXPECT_EQ(Col(0)->Width(), 80);
        if (AutoZoom) {
            // Each width is cut to whole pixels: a pixel or two may stay free.
            const int Sum = Col(0)->Width() + Col(1)->Width() + Col(2)->Width();
            // Two columns are cut, each losing less than a pixel, hence the margin of 2. With Free
            // at 778, for example, 698 are shared in the ratio 1 to 2, giving 232 and 465, and the
            // three widths add up to 777.
            EXPECT_LE(Sum, Free);
            EXPECT_GE(Sum, Free - 2);
            EXPECT_GT(Col(1)->Width(), 100 + 50);
            EXPECT_GT(Col(2)->Width(), 200 + 100) << "in proportion to what each had";
        } else {
            EXPECT_EQ(Col(1)->Width(), 100);
            EXPECT_EQ(Col(2)->Width(), 200);
        }
    }
}

TEST_F(GridMouseSizes, RowHeightPropertiesKeepTheirOrder)
{
    Grid->SetFMinRowHeight(18);
    // A maximum below the minimum of 18 does not take hold and the value stays -1, no maximum; a
    // negative one ends the same way.
    Grid->SetFMaxRowHeight(15);
    EXPECT_EQ(Grid->MaxRowHeight(), -1);
    Grid->SetFMaxRowHeight(-5);
    EXPECT_EQ(Grid->MaxRowHeight(), -1);
    Grid->SetDefaultRowHeight(18);
    // Raising the minimum above the default height of 18 lifts the default to 30 with it.
    Grid->SetFMinRowHeight(30);
    EXPECT_EQ(Grid->MinRowHeight(), 30);
    EXPECT_EQ(Grid->DefaultRowHeight(), 30);
    Grid->SetFMaxRowHeight(40);
    // A minimum above the maximum of 40 is ignored, and the 30 stays.
    Grid->SetFMinRowHeight(50);
    EXPECT_EQ(Grid->MinRowHeight(), 30);
}

TEST_F(GridMouseSizes, CustomHeightsStaySortedByRecord)
{
    PCustomHeight Found = nullptr;
    int At = -1;
    // On an empty table the search returns -1 and At gives the place for an insertion, 0.
    EXPECT_EQ(Grid->CustomHeight_Find(4, Found, &At), -1);
    EXPECT_EQ(At, 0);
    for (const int R : {5, 2, 9})
        Grid->CustomHeight_Set(R, R * 10);
    // Record 5 already has an entry, so its height changes from 50 to 33 and no second entry
    // appears. The others went in as 5, 2, 9 and come out in record order.
    Grid->CustomHeight_Set(5, 33);
    std::vector<std::pair<int, int>> Table;
    for (const TCustomHeight &H : Grid->CustomHeights())
        Table.emplace_back(H.recno, H.height);
    EXPECT_EQ(Table, (std::vector<std::pair<int, int>>{{2, 20}, {5, 33}, {9, 90}}));
    EXPECT_EQ(Grid->CustomHeight_Find(9, Found, nullptr), 2);
    EXPECT_EQ(Found->height, 90);
    // Record 6 is missing: At is 2, the index of record 9, before which it would have to go.
    EXPECT_EQ(Grid->CustomHeight_Find(6, Found, &At), -1);
    EXPECT_EQ(At, 2);
    // Deleting a record without an entry leaves the table as it is.
    Grid->CustomHeight_Del(7);
    EXPECT_EQ(Grid->CustomHeights().size(), 3u);
    Grid->CustomHeight_Del(2);
    EXPECT_EQ(Grid->CustomHeights().front().recno, 5);
}

// ---------------------------------------------------------------------------------------------
// Wheel

TEST_F(GridMouseSizes, TheWheelReportsTheRowChangeOnceItHasSettled)
{
    // Installed before the grid gets its data and turns the wheel, so the settling delay runs on
    // this clock and no real waiting is needed.
    TManualClock Clock(0);
    const TClockGuard Guard(Clock);
    ShowNames(100);
    for (const bool Throws : {false, true}) {
        SCOPED_TRACE(Throws);
        DS->First();
        int Changes = 0;
        Grid->OnChangeActiveRow = [&](TObject *) {
            ++Changes;
            if (Throws)
                throw EInvalidGridOperation(QStringLiteral("handler fails"));
        };
        const int Lines = Mouse->WheelScrollLines();
        for (int Step = 0; Step < 3; ++Step) {
            // Turning down moves the record by the system's scroll lines. With 3 lines, three
            // steps lead from record 1 to record 10 and the bar to position 9. Each step comes 100
            // ms after the last, too soon for a report.
            EXPECT_TRUE(Grid->Wheel(TShiftState(), -120));
            Clock.Advance(100);
        }
        EXPECT_EQ(DS->RecNo(), 1 + 3 * Lines);
        // The bar counts from 0 and the record from 1. Without a vertical bar the comparison holds
        // by itself.
        EXPECT_EQ(Grid->VertBar() ? GetScrollPos(Grid->VertBar()->Handle(), SB_CTL) : 3 * Lines, 3 * Lines);
        // 300 ms after the last step, once.
        Clock.Advance(199);
        // The loop already let 100 ms pass after the last step, so 199 more make 299 and the
        // report is still due. The single millisecond that follows completes 300.
        EXPECT_EQ(Changes, 0);
        // In the throwing pass the handler's exception must not leave the timer call, and the
        // timer must not fire again afterwards.
        EXPECT_NO_THROW(Clock.Advance(1));
        EXPECT_EQ(Changes, 1);
        Clock.Advance(1000);
        EXPECT_EQ(Changes, 1);
        EXPECT_FALSE(Grid->WheelTimerRunning());
        // The handler refers to Changes and Throws of this pass, so it is removed before they go
        // out of scope.
        Grid->OnChangeActiveRow = nullptr;
    }
}

TEST_F(GridMouseSizes, AltWheelPagesTheColumnsAndKeepsTheRecord)
{
    TManualClock Clock(0);
    const TClockGuard Guard(Clock);
    ShowNames(20);
    // Two columns of 400 in a grid 500 wide cannot fit, so horizontal scrolling is certain to be
    // on.
    Col(0)->SetWidth(400);
    Col(1)->SetWidth(400);
    Grid->ColumnsWidthChanged(true);
    ASSERT_TRUE(Grid->HScrollEnabled());
    TScrollInfo Info;
    Info.fMask = SIF_ALL;
    GetScrollInfo(Grid->HorzBar()->Handle(), SB_CTL, Info);
    Grid->Wheel(TShiftState(ssAlt), -120);
    // One step scrolls a twentieth of the bar's maximum, cut to whole pixels; the opposite step
    // returns to 0. The record stays 1 throughout.
    EXPECT_EQ(Grid->getHScrollPos(), Info.nMax / 20);
    EXPECT_EQ(DS->RecNo(), 1);
    Grid->Wheel(TShiftState(ssAlt), 120);
    EXPECT_EQ(Grid->getHScrollPos(), 0);
    // Lets any delay still pending run out while the manual clock is in place.
    Clock.Advance(300);
}

TEST_F(GridMouseSizes, AWheelTurnOverAnIncompleteRowOnlyShowsTheMessage)
{
    TManualClock Clock(0);
    const TClockGuard Guard(Clock);
    QStringList Messages;
    // Answers message dialogs in code and keeps their texts, so the test neither blocks nor opens
    // a window.
    SetDialogResponder([&](const QString &, const QString &Text, QString &) {
        Messages << Text;
        return 1;
    });
    ShowNames(20);
    // With this check on, the emptied name makes the edited row incomplete, and leaving it has to
    // be refused.
    Col(0)->SetCheckValid(true);
    DS->Edit();
    DS->FieldByName(QStringLiteral("Name"))->SetAsString(QString());
    int Changes = 0;
    Grid->OnChangeActiveRow = [&](TObject *) { ++Changes; };
    Grid->Wheel(TShiftState(), -120);
    // One message, the same record and still in edit: the turn neither posts the row nor throws
    // the edit away.
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(DS->RecNo(), 1);
    EXPECT_EQ(DS->State(), dsEdit);
    Clock.Advance(300);
    // The responder and the handler refer to locals of this test, so both are removed before it
    // ends.
    SetDialogResponder(nullptr);
    Grid->OnChangeActiveRow = nullptr;
    // The edit is still open with an empty name; it is dropped here so that teardown does not meet
    // an unfinished record.
    DS->Cancel();
}

} // namespace
