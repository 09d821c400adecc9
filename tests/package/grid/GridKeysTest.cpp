// The grid's keyboard over a real in-memory dataset, with key events as the window system
// delivers them: moves by column and row, appending at the end, quick editing by typing, the
// check-box space bar, the keys the grid keeps from the form's dialog navigation and the Alt
// digits it swallows; the title-click sort order; scrolling a column into view and where the
// editor panel lands over a cell.
#include "GridInputTestUtil.h"
#include "package/grid/GridEveryRowPainted.h"

#include "package/visual/ZpForm.h"
#include "platform/Buttons.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/VirtualKeys.h"

#include <QApplication>

#include <functional>

using namespace GridInputTest;

namespace {

class GridKeys : public TGridInputTest
{
};

// ---------------------------------------------------------------------------------------------
// Moves

TEST_F(GridKeys, TabWrapsTheColumnAndMovesTheRowExceptAtTheEnd)
{
    ShowRows(3);
    SetOption(Grid, cgoAllowTAB, true);
    struct TCase
    {
        const char *Name;
        int RecNo, Col;
        Qt::KeyboardModifiers Mods;
        int WantRecNo, WantCol;
    } Cases[] = {
        {"Tab inside the row", 1, 0, Qt::NoModifier, 1, 1},
        {"Tab on the last column moves to the next row", 1, 2, Qt::NoModifier, 2, 0},
        {"Tab on the last column of the last record keeps the row", 3, 2, Qt::NoModifier, 3, 0},
        {"Shift+Tab on the first column moves to the previous row", 2, 0, Qt::ShiftModifier, 1, 2},
        {"Shift+Tab on the first record keeps the row", 1, 0, Qt::ShiftModifier, 1, 2},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        DS->SetRecNoValue(C.RecNo);
        Grid->Select(C.Col);
        Key(Qt::Key_Tab, C.Mods, QStringLiteral("\t"));
        EXPECT_EQ(DS->RecNo(), C.WantRecNo);
        EXPECT_EQ(Grid->SelectedColumn(), C.WantCol);
    }
}

// A module's OnChangeActiveCell handler that raises: the move is made all the same, no box tells of
// it, the exception goes no further, and OnChangeActiveRow still fires after it.
TEST_F(GridKeys, ACellHandlerThatRaisesIsDroppedAndTheRowEventStillFires)
{
    ShowRows(3);
    int Cells = 0, Rows = 0;
    Grid->OnChangeActiveCell = [&](TObject *) {
        ++Cells;
        throw Exception(QStringLiteral("the module's handler failed"));
    };
    Grid->OnChangeActiveRow = [&](TObject *) { ++Rows; };
    const struct
    {
        const char *What;
        std::function<void()> Move;
        int RecNo, Col, RowEvents;
    } Cases[] = {
        {"Down moves the row", [this] { Key(Qt::Key_Down); }, 2, 0, 1},
        {"Right moves the cell", [this] { Key(Qt::Key_Right); }, 2, 1, 0},
        {"the dataset moves the row", [this] { DS->Next(); }, 3, 1, 1},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        Cells = Rows = 0;
        EXPECT_NO_THROW(C.Move());
        Deliver();
        EXPECT_EQ(DS->RecNo(), C.RecNo);
        EXPECT_EQ(Grid->SelectedColumn(), C.Col);
        EXPECT_GE(Cells, 1) << "the handler ran";
        EXPECT_EQ(Rows, C.RowEvents);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QStringLiteral("; ")).toStdString();
}

TEST_F(GridKeys, DownOnTheLastRecordAppendsOnlyWithRowAppend)
{
    ShowRows(3);
    DS->Last();
    int RowEvents = 0;
    Grid->OnChangeActiveRow = [&](TObject *) { ++RowEvents; };
    Key(Qt::Key_Down);
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->RecordCount(), 3);
    SetOption(Grid, cgoRowAppend, true);
    Grid->DataLink()->SetReadOnly(true);
    Key(Qt::Key_Down);
    EXPECT_EQ(DS->State(), dsBrowse) << "a read-only link appends nothing";
    Grid->DataLink()->SetReadOnly(false);
    Key(Qt::Key_Down);
    EXPECT_EQ(DS->State(), dsInsert);
    EXPECT_TRUE(Grid->InplaceEditorPanel()->Visible()) << "the new row is edited at once";
    Grid->CancelEditedRow();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->RecordCount(), 3);

    // A held key reports the row change once, when it is released.
    DS->First();
    RowEvents = 0;
    for (int i = 0; i < 2; ++i) {
        QKeyEvent Down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(Grid, &Down);
    }
    EXPECT_EQ(DS->RecNo(), 3);
    EXPECT_EQ(RowEvents, 0);
    QKeyEvent Up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(Grid, &Up);
    EXPECT_EQ(RowEvents, 1);
}

// The picture is painted into a buffer kept from paint to paint: every paint covers all of it, so
// that nothing of an earlier picture stays (the arrow of a row that stood in the indicator column,
// a row scrolled up under the titles, before the rows moved). The kept buffer is marked with a
// colour the grid never paints.
TEST_F(GridKeys, EveryPaintCoversTheWholePictureWhereverTheKeysScrolled)
{
    const TEveryRowPainted EveryRow;
    ShowRows(60);
    QApplication::setActiveWindow(Form.get());
    Grid->SetFocus();
    struct TCase
    {
        const char *Name;
        std::vector<int> Keys;
        Qt::KeyboardModifiers Mods;
    } Cases[] = {
        {"down a few rows, then to the end", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_End}, Qt::ControlModifier},
        {"page by page", {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Down}, Qt::NoModifier},
        {"back to the start", {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home}, Qt::ControlModifier},
    };
    const QRgb Mark = qRgb(255, 0, 255);
    bool Scrolled = false;
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        for (size_t i = 0; i < C.Keys.size(); ++i)
            Key(C.Keys[i], i + 1 == C.Keys.size() ? C.Mods : Qt::NoModifier);
        Scrolled = Scrolled || Grid->VerticalOffset() != 0;
        Grid->grab();
        const_cast<QImage &>(Grid->BackBuffer()).fill(Mark);
        Grid->grab();
        const QImage &Painted = Grid->BackBuffer();
        ASSERT_EQ(Painted.size(), QSize(Grid->ClientWidth(), Grid->ClientHeight()));
        // The titles, the indicator and the data area; the scroll bars are windows of their own.
        const TRect Area(0, 0, Grid->VisibleRect().Right, Grid->VisibleRect().Bottom);
        int Left = 0, FirstX = -1, FirstY = -1;
        for (int y = Area.Top; y < Area.Bottom; ++y)
            for (int x = Area.Left; x < Area.Right; ++x)
                if ((Painted.pixel(x, y) & 0xFFFFFF) == (Mark & 0xFFFFFF) && Left++ == 0) {
                    FirstX = x;
                    FirstY = y;
                }
        EXPECT_EQ(Left, 0) << "first at (" << FirstX << ", " << FirstY << ")";
    }
    EXPECT_TRUE(Scrolled) << "some move left the rows at a pixel offset";
}

// ---------------------------------------------------------------------------------------------
// Quick editing

TEST_F(GridKeys, QuickEditingTypesTheCharacterTheKeyProduces)
{
    ShowRows(2);
    SetOption(Grid, cgoQuickEditing, true);
    struct TCase
    {
        const char *Name;
        int Col;
        int QtKey;
        Qt::KeyboardModifiers Mods;
        const char *Text; // what the key types; nullptr: the key sent as a bare message
        const char *Want; // the editor's text; nullptr: nothing opens
    } Cases[] = {
        {"a letter", 0, Qt::Key_A, Qt::NoModifier, "a", "a"},
        {"a letter with Shift", 0, Qt::Key_A, Qt::ShiftModifier, "A", "A"},
        {"the numeric pad's 5", 2, Qt::Key_5, Qt::KeypadModifier, "5", "5"},
        {"F3 types nothing", 0, Qt::Key_F3, Qt::NoModifier, "", nullptr},
        {"a full stop in a number column", 2, Qt::Key_Period, Qt::NoModifier, ".", nullptr},
        {"a full stop in a text column", 0, Qt::Key_Period, Qt::NoModifier, ".", "."},
        {"Ctrl with a letter", 0, Qt::Key_B, Qt::ControlModifier, "\x02", nullptr},
        {"a letter as a message", 0, 'K', Qt::NoModifier, nullptr, "k"},
        {"F3 as a message", 0, VK_F3, Qt::NoModifier, nullptr, nullptr},
        {"the full stop key as a message", 0, VK_OEM_PERIOD, Qt::NoModifier, nullptr, nullptr},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->Select(C.Col);
        if (C.Text)
            Key(C.QtKey, C.Mods, QString::fromLatin1(C.Text));
        else {
            // A bare message: no modifier held (the synthetic events leave the last ones behind).
            const TKeyboardStateScope NoMods(Qt::NoModifier);
            Grid->Perform(WM_KEYDOWN, WPARAM(C.QtKey), 0);
        }
        if (C.Want) {
            EXPECT_EQ(EditorText(), QString::fromLatin1(C.Want));
            EXPECT_TRUE(Grid->InplaceEditorPanel()->Visible());
            EXPECT_EQ(DS->State(), dsEdit);
        } else {
            EXPECT_EQ(Grid->ActiveEditor(), nullptr);
            EXPECT_EQ(DS->State(), dsBrowse);
        }
        Grid->CancelEditedRow();
        EXPECT_EQ(DS->State(), dsBrowse);
        EXPECT_FALSE(Grid->InplaceEditorPanel()->Visible());
    }
    EXPECT_EQ(DS->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Row 1")) << "nothing was written";
}

TEST_F(GridKeys, SpaceTogglesACheckBoxAndAForeignValueBecomesChecked)
{
    Show({{"Flag", ftString, 5}, {"Name", ftString, 20}},
        {{Variant(QStringLiteral("1")), Variant(QStringLiteral("a"))},
            {Variant(QStringLiteral("0")), Variant(QStringLiteral("b"))},
            {Variant(QStringLiteral("x")), Variant(QStringLiteral("c"))}});
    Column(0)->SetDataType(cdtCheckBox);
    SetOption(Grid, cgoQuickEditing, true);
    const char *Want[] = {"0", "1", "1"};
    for (int r = 1; r <= 3; ++r) {
        DS->SetRecNoValue(r);
        Grid->Select(0);
        Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        EXPECT_EQ(DS->FieldByName(QStringLiteral("Flag"))->AsString(), QString::fromLatin1(Want[r - 1])) << r;
        EXPECT_TRUE(Events.contains(QStringLiteral("11 %1").arg(Column(0)->UniqueID())));
        DS->Post();
    }
    // Other keys do nothing on a check box; a read-only column does not toggle.
    DS->First();
    Key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(DS->State(), dsBrowse);
    Column(0)->SetFReadOnly(true);
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(DS->FieldByName(QStringLiteral("Flag"))->AsString(), QStringLiteral("0"));
    EXPECT_EQ(DS->State(), dsBrowse);
}

// ---------------------------------------------------------------------------------------------
// The form's dialog keys and characters

// A package form holding the grid, a second grid after it in the tab order and a button whose
// accelerator is "5".
class TKeysForm : public TZpForm
{
public:
    TKeysForm() : TZpForm(nullptr) {}
};

TEST_F(GridKeys, OnAPackageFormTabLeavesABrowsingGridAndAltDigitsAreSwallowed)
{
    ShowRows(3);
    std::unique_ptr<TKeysForm> F(NewForm<TKeysForm>());
    F->SetBounds(0, 0, 600, 400);
    auto *G = new TCoolDBGrid(F.get());
    G->SetParent(F.get());
    G->SetBounds(0, 0, 300, 200);
    G->SetDataSource(&Src);
    auto *Next = new TCoolDBGrid(F.get());
    Next->SetParent(F.get());
    Next->SetBounds(0, 210, 300, 100);
    auto *Btn = new TSpeedButton(F.get());
    Btn->SetParent(F.get());
    Btn->SetCaption(QStringLiteral("&5"));
    Btn->SetBounds(320, 10, 60, 24);
    int Clicks = 0;
    Btn->OnClick = [&](TObject *) { ++Clicks; };
    F->Show();
    QApplication::setActiveWindow(F.get());
    G->SetFocus();
    ASSERT_TRUE(G->Focused());

    struct TCase
    {
        const char *Name;
        bool Editing;
        bool AllowTab;
        bool StaysInGrid;
    } Cases[] = {
        {"browsing", false, false, false},
        {"editing", true, false, true},
        {"browsing with cgoAllowTAB", false, true, true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        G->SetFocus();
        SetOption(G, cgoAllowTAB, C.AllowTab);
        if (C.Editing)
            DS->Edit();
        EXPECT_EQ(G->IsAllowTab(), C.StaysInGrid);
        ControlsTest::PressKey(G, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        EXPECT_EQ(G->Focused(), C.StaysInGrid);
        EXPECT_EQ(Next->Focused(), !C.StaysInGrid);
        if (C.Editing)
            DS->Cancel();
    }

    // Alt with a digit is the grid's; with Shift or Ctrl too it is not.
    G->SetFocus();
    ControlsTest::PressKey(G, Qt::Key_5, Qt::AltModifier, QStringLiteral("5"));
    EXPECT_EQ(Clicks, 0);
    ControlsTest::PressKey(G, Qt::Key_5, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("5"));
    EXPECT_EQ(Clicks, 1);
    // The arrows and Enter stay in the grid.
    for (WORD K : {VK_RETURN, VK_PRIOR, VK_DOWN, VK_LEFT})
        EXPECT_NE(G->Perform(CM_WANTSPECIALKEY, K, 0), 0) << K;
    EXPECT_EQ(G->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, 0), 0);
    G->SetDataSource(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Title-click sorting

TEST_F(GridKeys, TitleClicksChangeTheSortOrder)
{
    Show({{"A", ftString, 10}, {"B", ftInteger}, {"C", ftString, 10}, {"Pic", ftString, 10}, {"No", ftInteger}},
        {{Variant(QStringLiteral("x")), Variant(1), Variant(QStringLiteral("y")), Variant(), Variant(1)}});
    Column(3)->SetDataType(cdtJpegImage);
    Column(4)->SetDataType(cdtRecNo);
    struct TClick
    {
        int Col;
        TShiftState Shift;
    };
    struct TCase
    {
        const char *Name;
        bool MultiSort;
        bool GroupOnA;
        std::vector<TClick> Clicks;
        // Sort type and priority of A, B, C, Pic, No.
        std::vector<std::pair<TSortType, int>> Want;
    };
    const std::pair<TSortType, int> No{csrtNo, 0};
    const TCase Cases[] = {
        {"a click sorts ascending", true, false, {{0, {}}}, {{csrtAsc, 0}, No, No, No, No}},
        {"a second click turns it descending", true, false, {{0, {}}, {0, {}}}, {{csrtDesc, 0}, No, No, No, No}},
        {"and a third back", true, false, {{0, {}}, {0, {}}, {0, {}}}, {{csrtAsc, 0}, No, No, No, No}},
        {"Alt sorts descending", true, false, {{0, {ssAlt}}}, {{csrtDesc, 0}, No, No, No, No}},
        {"Shift adds a level", true, false, {{0, {}}, {1, {ssShift}}, {2, {ssShift}}},
            {{csrtAsc, 0}, {csrtAsc, 1}, {csrtAsc, 2}, No, No}},
        {"without multi-sort Shift adds none", false, false, {{0, {}}, {1, {ssShift}}}, {{csrtAsc, 0}, No, No, No, No}},
        {"without Shift the other levels go", true, false, {{0, {}}, {1, {ssShift}}, {2, {}}},
            {No, No, {csrtAsc, 0}, No, No}},
        {"but not the group level", true, true, {{1, {}}, {2, {}}}, {{csrtAsc, 0}, No, {csrtAsc, 1}, No, No}},
        {"pictures and record numbers never sort", true, false, {{3, {}}, {4, {ssShift}}}, {No, No, No, No, No}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        for (int i = 0; i < 5; ++i) {
            Column(i)->SetSortType(csrtNo);
            Column(i)->SetSortPriority(0);
        }
        Grid->SetOptions2(C.MultiSort ? TCoolGridOptions2{cgoMultiSort} : TCoolGridOptions2{});
        Grid->SetGroupItems({});
        if (C.GroupOnA) {
            Grid->SetGroupItems({DS->FieldByName(QStringLiteral("A"))});
            Column(0)->SetSortType(csrtAsc);
        }
        for (const TClick &K : C.Clicks)
            Grid->TitleCellClick(K.Col, K.Shift);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Column(i)->SortType(), C.Want[size_t(i)].first) << i;
            if (C.Want[size_t(i)].first != csrtNo) {
                EXPECT_EQ(Column(i)->SortPriority(), C.Want[size_t(i)].second) << i;
            }
        }
    }
    Grid->SetGroupItems({});
    // The tree's parent-key column never sorts.
    Grid->SetParentFieldName(QStringLiteral("c"));
    Column(2)->SetSortType(csrtNo);
    Grid->TitleCellClick(2, {});
    EXPECT_EQ(Column(2)->SortType(), csrtNo);
}

// ---------------------------------------------------------------------------------------------
// A column scrolled into view, the editor panel over a cell

TEST_F(GridKeys, AWideColumnShowsItsLeftPartAndThePanelIsCutToTheDataArea)
{
    std::vector<std::vector<Variant>> Rows;
    for (int i = 1; i <= 40; ++i)
        Rows.push_back({Variant(QStringLiteral("r%1").arg(i)), Variant(QStringLiteral("w%1").arg(i)), Variant(i)});
    Show({{"Name", ftString, 30}, {"Wide", ftString, 30}, {"Num", ftInteger}}, Rows);
    Column(0)->SetWidth(200);
    Column(1)->SetWidth(700);
    Column(2)->SetWidth(60);
    const TBandData &B = Grid->BandData();
    Grid->MakeColumnVisible(1, true, false);
    EXPECT_EQ(Grid->ColumnPosition(1), B.DataPosX) << "a column wider than the band starts at its left edge";
    Grid->MakeColumnVisible(0, true, true);
    EXPECT_EQ(Grid->ColumnPosition(0), B.DataPosX);

    // The wide column's editor panel ends a pixel before the data area's right edge.
    Grid->Select(1);
    Grid->MakeColumnVisible(1, true, false);
    DS->Edit();
    ASSERT_TRUE(Grid->ShowCellEditor(true, false));
    TCoolTOPPanel *P = Grid->InplaceEditorPanel();
    const TPoint TopLeft = Grid->ScreenToClient(TPoint(P->Left(), P->Top()));
    EXPECT_EQ(TopLeft.X, B.DataPosX);
    EXPECT_EQ(TopLeft.X + P->Width(), B.RBandPosX - 1);
    EXPECT_EQ(B.RBandPosX, Grid->VisibleRect().Right);
    Grid->CancelEditedRow();

    // A cell reaching below the data area (the active row is scrolled into view, so only a row
    // taller than the rest of the area does): the panel ends at the data area's bottom; and it
    // never starts over the indicator.
    const TRect V = Grid->VisibleRect();
    Grid->SetPanelSize(0, 2, V.Bottom - 5, 100, 18);
    EXPECT_EQ(P->Height(), 5);
    EXPECT_EQ(Grid->ScreenToClient(TPoint(P->Left(), P->Top())).X, Grid->IndicatorWidth());
    EXPECT_EQ(P->Width(), 100 - (Grid->IndicatorWidth() - 2));

    // A column partly under the right band: cut a pixel before the band.
    Column(2)->SetBand(true);
    Grid->UpdateBandData();
    Column(1)->SetWidth(300);
    Grid->UpdateBandData();
    Grid->MakeColumnVisible(0, true, false);
    Grid->Select(1);
    const int BandX = Grid->BandData().RBandPosX;
    ASSERT_GT(Grid->ColumnPosition(1) + 300, BandX);
    DS->Edit();
    ASSERT_TRUE(Grid->ShowCellEditor(true, false));
    EXPECT_EQ(Grid->ScreenToClient(TPoint(P->Left() + P->Width(), P->Top())).X, BandX - 1);
    Grid->CancelEditedRow();
}

TEST_F(GridKeys, NoFieldGivesCode17AndNoEditorCode18)
{
    Show({{"Name", ftString, 30}, {"Born", ftDate}}, {{Variant(QStringLiteral("a")), Variant()}});
    TCoolColumn *Lost = Grid->Columns()->Add();
    Lost->SetFieldName(QStringLiteral("Nowhere"));
    DS->Edit();
    Grid->Select(Grid->Columns()->Count() - 1);
    EXPECT_FALSE(Grid->ShowCellEditor(true, false));
    EXPECT_TRUE(Events.contains(QStringLiteral("17 Field is nil! No editor assigned!")));
    // A date column with catalog items: no catalog editor serves dates.
    Column(1)->Catalog()->FastAdd(QStringLiteral("dnes"), QStringLiteral("1"), -1);
    Grid->Select(1);
    EXPECT_FALSE(Grid->ShowCellEditor(true, false));
    EXPECT_TRUE(Events.contains(QStringLiteral("18 No editor assigned!")));
    EXPECT_FALSE(Grid->InplaceEditorPanel()->Visible());
    Grid->UpdateData();
    DS->Cancel();
}

} // namespace
