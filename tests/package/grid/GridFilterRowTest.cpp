// The grid's filter row driven by the mouse (events as the window system sends them) and the keys over a real in-memory dataset:
// the icon strip cycling the filter type, the in-place combo's keys (Alt with a digit, Enter and
// F5, Tab between cells, Delete in the history list, typed letters in a number filter), invalid
// text holding the combo, and the settings bar locked while it is open.
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/editors/CoolEdit.h"
#include "package/editors/EditorInterface.h"
#include "package/grid/CoolFilterCombo.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridFilterDlgCustomFilter.h"
#include "package/grid/GridFilterPopupMenu.h"
#include "package/grid/GridSettingsManager.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "GridMouseTestUtil.h"
#include "platform/Forms.h"
#include "platform/ScrollBars.h"
#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Answers every modal form shown while it lives, in the form's own modal loop, and records what
// the custom-filter dialogs showed.
class TDialogAnswerer
{
public:
    struct TSeen
    {
        int Column = -1;
        QString Caption;
        int Rows = 0;
        TGridStatus Status = cgsNormal;
        TPoint TopLeft; // on the screen
    };
    TDialogAnswerer(TCoolDBGrid *Grid, int Result) : FGrid(Grid)
    {
        FOld = SetModalLoopHook([this, Result](TCustomForm *Form) {
            TSeen S;
            if (auto *D = dynamic_cast<TDialogCustomFilter *>(Form)) {
                S.Column = D->Column()->Index();
                S.Rows = D->RowCount();
            }
            S.Caption = Form->Caption();
            S.Status = FGrid->GridStatus();
            S.TopLeft = TPoint(Form->Left(), Form->Top());
            Seen.push_back(S);
            Form->SetModalResult(Result);
        });
    }
    ~TDialogAnswerer() { SetModalLoopHook(FOld); }
    TDialogAnswerer(const TDialogAnswerer &) = delete;
    TDialogAnswerer &operator=(const TDialogAnswerer &) = delete;

    std::vector<TSeen> Seen;

private:
    TCoolDBGrid *FGrid;
    TModalLoopHook FOld;
};

class GridFilterRow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        Form = BaseTest::ShownForm(640, 420);
        Grid = new TCoolDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 560, 262);
        DS = MakeMemDS({{"Name", ftString, 20}, {"Town", ftString, 20}, {"Year", ftInteger}, {"Note", ftString, 20}});
        for (int i = 1; i <= 5; ++i) {
            DS->Append();
            DS->Fields()->Fields(0)->SetAsString(QStringLiteral("N%1").arg(i));
            DS->Fields()->Fields(1)->SetAsString(QStringLiteral("T%1").arg(i));
            DS->Fields()->Fields(2)->SetAsInteger(2000 + i);
            DS->Post();
        }
        DS->First();
        Src.SetDataSet(DS.get());
        Grid->SetDataSource(&Src);
        Grid->SetFilterVisible(true);
        Grid->RecalculateFVisibleRect();
        Grid->BeforeFilterApply = [this](TObject *, bool &) { ++Applied; };
        QApplication::setActiveWindow(Form.get());
        Grid->SetFocus();
        GridMouse::Settle();
    }
    void TearDown() override
    {
        Grid->FilterBox_Hide(false);
        delete Grid;
        Form.reset();
    }
    TColumnFilter *F(int c) { return Grid->Columns()->GetColumn(c)->Filter(); }
    // A point of column c's filter cell, X pixels from its left edge.
    QPoint FilterCell(int c, int X) { return QPoint(Grid->ColumnPosition(c) + X, Grid->TitleHeight() + Grid->FilterHeight() / 2); }
    TCoolFilterCombo *Combo() { return Grid->FilterEdit(); }
    // Column c's filter made custom with two conditions, then applied (it enters the history).
    void ApplyCustom(int c, const QString &First, const QString &Second)
    {
        F(c)->SetFilterType(cft_custom);
        F(c)->SetConditionText(0, First);
        F(c)->AddCondition();
        F(c)->SetConditionText(1, Second);
        Grid->Columns()->SetFiltersChanged(false);
    }
    void Key(WORD VK, TShiftState Shift = {})
    {
        WORD K = VK;
        Combo()->EditKeyDown(Combo()->EditX(), K, Shift);
        K = VK;
        if (Combo())
            Combo()->EditKeyUp(Combo()->EditX(), K, Shift);
    }

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TCoolDBGrid *Grid = nullptr;
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
    int Applied = 0;
};

} // namespace

TEST_F(GridFilterRow, IconClicksCycleTheSimpleTypes)
{
    F(0)->SetFilterText(QStringLiteral("N"));
    std::vector<TFilterType> Seen{F(0)->GetFilterType()};
    for (int i = 0; i < 3; ++i) {
        const TFilterType Want = F(0)->GetPossibleSimpleFilterTypeNext(-1);
        GridMouse::Click(Grid, FilterCell(0, 4));
        EXPECT_EQ(F(0)->GetFilterType(), Want);
        Seen.push_back(Want);
    }
    EXPECT_NE(Seen[1], Seen[0]);
    // Shift goes back one step.
    GridMouse::Click(Grid, FilterCell(0, 4), Qt::ShiftModifier);
    EXPECT_EQ(F(0)->GetFilterType(), Seen[2]);
    // Cycling round to cft_none empties the text.
    for (int i = 0; i < 20 && F(0)->GetFilterType() != cft_none; ++i)
        GridMouse::Click(Grid, FilterCell(0, 4));
    EXPECT_EQ(F(0)->GetFilterType(), cft_none);
    EXPECT_TRUE(F(0)->GetFilterText().isEmpty());
}

TEST_F(GridFilterRow, TheComboTakesTypesByAltDigitsAndAppliesByF5)
{
    GridMouse::Click(Grid, FilterCell(0, 40));
    ASSERT_NE(Combo(), nullptr);
    EXPECT_FALSE(Grid->SettingsManager()->Enabled()) << "the settings bar waits while the combo is open";
    Combo()->SetText(QStringLiteral("N1"));
    Key('7', TShiftState{ssAlt});
    EXPECT_EQ(F(0)->GetFilterType(), cft_starting);
    Key(VK_F5);
    EXPECT_EQ(Applied, 1);
    Grid->Columns()->SetFiltersChanged(false);
    Key(VK_RETURN);
    EXPECT_EQ(Applied, 1) << "Enter with nothing changed does nothing";
    Key(VK_F5);
    EXPECT_EQ(Applied, 2) << "F5 applies whatever";
    Grid->FilterBox_Hide(false);
    EXPECT_TRUE(Grid->SettingsManager()->Enabled());
}

TEST_F(GridFilterRow, AClickInACellPutsTheCaretWhereItLandsAndTheKeysSelectTheWholeCondition)
{
    auto Type = [](QWidget *W, const QString &Text) {
        QKeyEvent Down(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, Text);
        QApplication::sendEvent(W, &Down);
        QKeyEvent Up(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, Text);
        QApplication::sendEvent(W, &Up);
    };
    const int I = Grid->ListboxIcoWidth();
    const int W = Grid->Columns()->GetColumn(1)->Width();
    struct
    {
        const char *Case;
        int X;         // from the cell's left edge; -1: opened from the keyboard
        int SelStart;  // where the caret stands then
        int SelLength;
        const char *Typed; // the condition after typing "x"
    } const Cases[] = {
        {"a click right of the text", std::min(I + 60, W - I - 8), 2, 0, "T1x"},
        {"a click at the text's left edge", I + 1, 0, 0, "xT1"},
        {"the cell opened from the keyboard", -1, 0, 2, "x"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Case);
        F(1)->SetFilterType(cft_contain);
        F(1)->SetFilterText(QStringLiteral("T1"));
        if (C.X < 0)
            Grid->Filter_Show(1);
        else
            GridMouse::Click(Grid, FilterCell(1, C.X));
        ASSERT_NE(Combo(), nullptr);
        TCoolEdit *Edit = Combo()->EditX();
        ASSERT_EQ(Edit->Text(), QStringLiteral("T1"));
        EXPECT_EQ(Edit->SelStart(), C.SelStart);
        EXPECT_EQ(Edit->SelLength(), C.SelLength);
        Type(Edit, QStringLiteral("x"));
        EXPECT_EQ(F(1)->GetFilterText(), QString::fromLatin1(C.Typed));
        Grid->FilterBox_Hide(true);
        GridMouse::Settle();
    }
}

TEST_F(GridFilterRow, ANumberFilterRefusesLettersAndInvalidTextHoldsTheCombo)
{
    Grid->Filter_Show(2);
    ASSERT_NE(Combo(), nullptr);
    QChar Letter(u'x'), Digit(u'5');
    Combo()->EditKeyPress(Combo()->EditX(), Letter);
    Combo()->EditKeyPress(Combo()->EditX(), Digit);
    EXPECT_EQ(Letter, QChar(0));
    EXPECT_EQ(Digit, QChar(u'5'));
    // Text that the filter cannot read: underlined, and Tab, Enter and F5 do nothing.
    Combo()->SetText(QStringLiteral("20x"));
    Combo()->UpdateValidState();
    EXPECT_EQ(Combo()->BorderStyle(), cbsSingle);
    TCoolFilterCombo *Held = Combo();
    Key(VK_TAB);
    GridMouse::Settle();
    EXPECT_EQ(Combo(), Held);
    Key(VK_F5);
    Key(VK_RETURN);
    EXPECT_EQ(Applied, 0);
    // Scrolling does not leave it either; valid text closes the combo.
    const int RecNo = DS->RecNo();
    TScrollInfo Info;
    Grid->ScrollEvent(1, SB_LINEDOWN, Info);
    EXPECT_EQ(Combo(), Held);
    EXPECT_EQ(DS->RecNo(), RecNo);
    Combo()->SetText(QStringLiteral("2003"));
    Grid->ScrollEvent(1, SB_LINEDOWN, Info);
    EXPECT_EQ(Combo(), nullptr);
}

TEST_F(GridFilterRow, TabWrapsToTheNextVisibleSimpleCell)
{
    Grid->Columns()->GetColumn(1)->SetVisible(false);
    F(0)->SetFilterType(cft_custom);
    struct
    {
        int From;
        TShiftState Shift;
        int To;
    } Cases[] = {{2, {}, 3}, {3, {}, 2}, {3, {ssShift}, 2}, {2, {ssShift}, 3}};
    for (const auto &K : Cases) {
        Grid->Filter_Show(K.From);
        ASSERT_NE(Combo(), nullptr);
        Key(VK_TAB, K.Shift);
        GridMouse::Settle();
        ASSERT_NE(Combo(), nullptr);
        EXPECT_EQ(Combo()->Column()->Index(), K.To);
    }
}

TEST_F(GridFilterRow, DeleteRemovesAHistoryEntryAndShowsTheListAgain)
{
    for (const char *Text : {"N1", "N2", "N3"}) {
        F(0)->SetFilterText(QString::fromLatin1(Text));
        F(0)->SetFilterType(cft_equal);
        Grid->Columns()->SetFiltersChanged(false);
    }
    ASSERT_EQ(F(0)->GetHistorySize(), 3);
    Grid->FilterBox_Init(Grid->Columns()->GetColumn(0), true);
    ASSERT_TRUE(Combo()->DroppedDown());
    // The entries: the removing one, then the history, newest first.
    int Third = -1;
    for (int i = 0; i < Combo()->Items()->Count(); ++i)
        if (ComboItemIDOf(Combo()->Items()->Objects(i)) == 3)
            Third = i;
    ASSERT_GT(Third, 0);
    const QString Gone = F(0)->GetHistoricalFilterNameToDisplay(2);
    Combo()->ListBox()->SetSelectedItemIndex(Third);
    WORD K = VK_DELETE;
    Combo()->EditKeyDown(Combo()->EditX(), K, {});
    EXPECT_EQ(K, 0);
    EXPECT_EQ(F(0)->GetHistorySize(), 2);
    for (int h = 0; h < 2; ++h)
        EXPECT_NE(F(0)->GetHistoricalFilterNameToDisplay(h), Gone);
    EXPECT_TRUE(Combo()->DroppedDown());
}

// Ctrl+Num- typed into the combo closes the filter row from inside the edit's own key handling:
// the combo goes once that handling is over, and the row opens again with the typed condition.
TEST_F(GridFilterRow, CtrlNumMinusInTheComboClosesTheRowAndTheComboAfterItsKey)
{
    using GridMouse::Press;
    Grid->SetFilterVisible(false);
    Press(Grid, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    ASSERT_TRUE(Grid->FilterVisible());
    ASSERT_NE(Combo(), nullptr);
    QPointer<TCoolFilterCombo> Open = Combo();
    QPointer<QWidget> Edit = Combo()->EditX();
    ASSERT_EQ(QApplication::focusWidget(), Edit.data());
    Press(Edit, Qt::Key_N, Qt::ShiftModifier, QStringLiteral("N"));
    Press(Edit, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    ASSERT_EQ(F(0)->GetConditionText(-1), QStringLiteral("N2"));

    QKeyEvent Close(QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QApplication::sendEvent(Edit, &Close);
    EXPECT_FALSE(Grid->FilterVisible());
    EXPECT_EQ(Combo(), nullptr);
    EXPECT_TRUE(Grid->Focused());
    ASSERT_FALSE(Open.isNull()) << "freed while its own key press was handled";
    EXPECT_FALSE(Open->Visible());
    QKeyEvent Release(QEvent::KeyRelease, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QApplication::sendEvent(Edit, &Release);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Open.isNull());
    EXPECT_TRUE(Edit.isNull());

    // Opened again: a new combo on the condition typed before, that takes typing as the first did.
    Press(Grid, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    ASSERT_NE(Combo(), nullptr);
    EXPECT_EQ(Combo()->EditX()->Text(), QStringLiteral("N2"));
    Combo()->SetText(QStringLiteral("N3"));
    EXPECT_EQ(F(0)->GetConditionText(-1), QStringLiteral("N3"));
}

// Esc in a filter cell takes it back to the condition it had when it was opened (or last
// applied): its text and its type. Typing into an empty cell gave it a type; Esc that only put
// the empty text back left "contains nothing", invalid and underlined in red, and the grid then
// refused every click until the user found Backspace.
TEST_F(GridFilterRow, EscapeTakesTheCellBackToTheConditionItHadWhenOpened)
{
    using GridMouse::Press;
    struct
    {
        const char *Case;
        TFilterType Type; // the cell's condition when opened
        const char *Text;
        bool AltType;     // Alt+9 (ends with) before typing
    } const Cases[] = {
        {"an empty cell", cft_none, "", false},
        {"a cell that starts with N", cft_starting, "N", false},
        {"its type changed by Alt+9 too", cft_starting, "N", true},
        {"an empty equal cell (is empty)", cft_equal, "", false},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Case);
        F(0)->SetFilterType(C.Type);
        F(0)->SetFilterText(QString::fromLatin1(C.Text));
        Grid->Filter_Show(0);
        ASSERT_NE(Combo(), nullptr);
        QWidget *Edit = Combo()->EditX();
        if (C.AltType)
            Key('9', TShiftState{ssAlt});
        Press(Edit, Qt::Key_End, Qt::NoModifier);
        Press(Edit, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        ASSERT_EQ(F(0)->GetFilterText(), QString::fromLatin1(C.Text) + QStringLiteral("x"));
        ASSERT_NE(F(0)->GetFilterType(), cft_none);
        Press(Edit, Qt::Key_Escape, Qt::NoModifier);
        ASSERT_EQ(Combo()->EditX(), Edit) << "the cell stays open";
        EXPECT_EQ(Combo()->EditX()->Text(), QString::fromLatin1(C.Text));
        EXPECT_EQ(F(0)->GetFilterText(), QString::fromLatin1(C.Text));
        EXPECT_EQ(F(0)->GetFilterType(), C.Type);
        EXPECT_TRUE(Grid->IncLockAndValidFilter());
        EXPECT_EQ(Combo()->BorderStyle(), cbsNone) << "no red underline";
        // A click on a row is taken again.
        GridMouse::Click(Grid, QPoint(Grid->ColumnPosition(1) + 20, Grid->RowPosition(2) + 4));
        EXPECT_EQ(Combo(), nullptr);
        EXPECT_EQ(DS->RecNo(), 3);
        DS->First();
    }
}

TEST_F(GridFilterRow, LeavingARowThatMissesARequiredValueTakesTheFocusBack)
{
    auto *Other = new TCoolEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(0, 300, 100, 22);
    Form->activateWindow();
    GridMouse::Settle();
    Grid->Columns()->GetColumn(3)->SetCheckValid(true);
    std::vector<bool> Focus;
    Grid->OnFocusChanged = [&](TObject *, bool In, int, uint32_t) { Focus.push_back(In); };
    int Messages = 0;
    Grid->OnGridEvent = [&](TObject *, int Code, const QString &) { Messages += Code == 21; };
    struct
    {
        const char *Note;
        bool Refused;
    } Cases[] = {{"", true}, {"filled", false}};
    for (const auto &K : Cases) {
        SCOPED_TRACE(K.Note);
        DS->Edit();
        Grid->HideCellEditor();
        DS->Fields()->Fields(3)->SetAsString(QString::fromLatin1(K.Note));
        // The grid loses the focus while its row is edited (no cell editor open).
        ASSERT_TRUE(DS->State() == dsEdit);
        Focus.clear();
        const LRESULT Result = Grid->Perform(WM_KILLFOCUS, 0, 0);
        const auto Outs = std::count(Focus.begin(), Focus.end(), false);
        GridMouse::Settle();
        EXPECT_EQ(Result, K.Refused ? 1 : 0);
        if (K.Refused) {
            EXPECT_TRUE(Grid->Focused() || (Grid->ActiveEditor() && Grid->ActiveEditor()->EditorFocused()))
                << "the focus comes back to the grid (or its cell editor)";
        }
        EXPECT_EQ(DS->State() == dsBrowse, !K.Refused) << "a complete row is posted";
        EXPECT_EQ(Outs, K.Refused ? 0 : 1)
            << "no focus-out event for a refused attempt";
        EXPECT_EQ(Messages, 0) << "no message";
        if (DS->State() != dsBrowse)
            DS->Cancel();
    }
}

// The history list is as wide as its widest entry drawn in the core font of the grid's DPI, at
// 96 and at 144 DPI.
// The status line shows the hint of the filter cell under the pointer. A condition typed into the
// cell (or cleared) while the pointer rests there changes the status line too: it said "filtr
// vypnut" over a cell whose filter was just applied, until the mouse was moved.
TEST_F(GridFilterRow, TheStatusLineFollowsTheFilterOfTheCellUnderThePointer)
{
    Grid->SetShowHint(true);
    const QPoint P = FilterCell(0, 40);
    QMouseEvent Move(QEvent::MouseMove, QPointF(P), Grid->mapToGlobal(QPointF(P)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(Grid, &Move);
    ASSERT_EQ(Grid->HiLiFilterIdx(), 0);
    ASSERT_TRUE(Grid->Hint().endsWith(QStringLiteral("filtr vypnut"))) << Grid->Hint().toStdString();
    // What the pointer's watch puts into the status line over the cell.
    GuiApplication()->SetHint(TGuiApplication::GetLongHint(Grid->Hint()));

    Grid->Filter_Show(0);
    ASSERT_NE(Combo(), nullptr);
    Combo()->SetText(QStringLiteral("N1"));
    Key(VK_F5);
    EXPECT_TRUE(GuiApplication()->Hint().contains(QStringLiteral("obsahuje"))) << GuiApplication()->Hint().toStdString();
    EXPECT_TRUE(GuiApplication()->Hint().contains(QStringLiteral("N1"))) << GuiApplication()->Hint().toStdString();
    EXPECT_TRUE(Grid->Hint().contains(QStringLiteral("N1"))) << Grid->Hint().toStdString();

    Grid->Filter_ClearFilters(true);
    EXPECT_TRUE(GuiApplication()->Hint().endsWith(QStringLiteral("filtr vypnut"))) << GuiApplication()->Hint().toStdString();

    // Away from the filter row the status line is no longer the cell's: a change leaves it alone.
    GuiApplication()->SetHint(QStringLiteral("jinde"));
    const QPoint Row(Grid->ColumnPosition(1) + 20, Grid->RowPosition(2) + 4);
    QMouseEvent Away(QEvent::MouseMove, QPointF(Row), Grid->mapToGlobal(QPointF(Row)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(Grid, &Away);
    F(0)->SetFilterType(cft_equal);
    F(0)->SetFilterText(QStringLiteral("N2"));
    EXPECT_EQ(GuiApplication()->Hint(), QStringLiteral("jinde"));
    GuiApplication()->CancelHint();
    GuiApplication()->SetHint(QString());
}

// Every entry of a filter cell's list is as high as the filter-type picture it shows, at every
// DPI: the entries were one font line high, lower than the 16-pixel picture, so the top of each
// picture (the brim of the funnel) was cut off.
TEST(GridFilterRowList, EveryEntryShowsItsWholeTypePicture)
{
    // The rows of Img between Top and Bottom, in the columns Left .. Right - 1, that hold a pixel
    // other than the row's own background (its pixel at Plain).
    auto InkRows = [](const QImage &Img, int Left, int Right, int Top, int Bottom, int Plain) {
        int Rows = 0;
        for (int y = Top; y < Bottom; ++y) {
            const QRgb Back = Img.pixel(Plain, y);
            for (int x = Left; x < Right; ++x)
                if (Img.pixel(x, y) != Back) {
                    ++Rows;
                    break;
                }
        }
        return Rows;
    };
    QImage Shots[2];
    for (const int DPI : {96, 144}) {
        SCOPED_TRACE(DPI);
        VisualTest::PinFontAndFreshCore();
        TZpDPIInfo *Info = GetZpCore()->GetDPIInfoForDPI(DPI);
        ASSERT_TRUE(VisualTest::LoadBuiltCoreIcons(Info));
        std::unique_ptr<BaseTest::TTestZpForm> Form = BaseTest::ShownForm(640, 420, DPI);
        auto *Grid = new TCoolDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 560, 262);
        std::unique_ptr<TMemoryDS> DS = MakeMemDS({{"Name", ftString, 60}});
        DS->Append();
        DS->Fields()->Fields(0)->SetAsString(QStringLiteral("N1"));
        DS->Post();
        TZpDataSource Src;
        Src.SetDataSet(DS.get());
        Grid->SetDataSource(&Src);
        Grid->SetFilterVisible(true);
        Grid->RecalculateFVisibleRect();
        TCoolColumn *Col = Grid->Columns()->GetColumn(0);
        // Three earlier filters in the history, the first one of them in force.
        const std::pair<TFilterType, const char *> Earlier[] = {
            {cft_starting, "Dvořák"}, {cft_equal, "Šťastná"}, {cft_contain, "nov"}};
        for (const auto &[Type, Text] : Earlier) {
            Col->Filter()->SetFilterText(QString::fromUtf8(Text));
            Col->Filter()->SetFilterType(Type);
            Grid->Columns()->SetFiltersChanged(false);
        }
        Grid->FilterBox_Init(Col, true);
        ASSERT_NE(Grid->FilterEdit(), nullptr);
        TCoolListBox *List = Grid->FilterEdit()->ListBox();
        ASSERT_NE(List, nullptr);
        const int Icon = Info->GetCoreZpImageList(ilt16, false)->Height();
        EXPECT_GE(List->ItemHeight(), Icon);

        // The first entry (no filter) shows the funnel with every row of it.
        TBitmap Alone;
        Alone.SetSize(Icon + 8, Icon + 8);
        Alone.Canvas()->Brush()->SetColor(clWhite);
        Alone.Canvas()->FillRect(TRect(0, 0, Alone.Width(), Alone.Height()));
        TCoolGridFilterPopupMenu::DrawFilterICO(Col, Alone.Canvas(), 4, 4, cft_none);
        const int Want = InkRows(Alone.ToImage(), 0, Alone.Width(), 0, Alone.Height(), Alone.Width() - 1);
        ASSERT_GT(Want, Icon / 2);
        const QImage Shown = List->grab().toImage();
        ASSERT_FALSE(Shown.isNull());
        const int Entry = List->ItemHeight();
        EXPECT_EQ(InkRows(Shown, 1, Grid->ListboxIcoWidth(), 0, Entry + 2, Shown.width() - 3), Want);
        Shots[DPI == 96 ? 0 : 1] = QImage(Shown.width() + 32, Shown.height() + 16, QImage::Format_ARGB32_Premultiplied);
        Shots[DPI == 96 ? 0 : 1].fill(QColor(0xF3, 0xF3, 0xF3));
        QPainter(&Shots[DPI == 96 ? 0 : 1]).drawImage(16, 8, Shown);
        Grid->FilterBox_Hide(false);
        delete Grid;
    }
    // For the eye: <build>/grid_filter_list.png.
    EXPECT_TRUE(BaseTest::WriteGallery(Shots[0], Shots[1], QStringLiteral("grid_filter_list.png")));
}

TEST(GridFilterRowList, TheHistoryListHoldsItsWidestEntryAtTheGridsDPI)
{
    for (const int DPI : {96, 144}) {
        SCOPED_TRACE(DPI);
        VisualTest::PinFontAndFreshCore();
        std::unique_ptr<BaseTest::TTestZpForm> Form = BaseTest::ShownForm(640, 420, DPI);
        auto *Grid = new TCoolDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 560, 262);
        std::unique_ptr<TMemoryDS> DS = MakeMemDS({{"Name", ftString, 60}});
        DS->Append();
        DS->Fields()->Fields(0)->SetAsString(QStringLiteral("N1"));
        DS->Post();
        TZpDataSource Src;
        Src.SetDataSet(DS.get());
        Grid->SetDataSource(&Src);
        Grid->SetFilterVisible(true);
        Grid->RecalculateFVisibleRect();
        const QString Long = QStringLiteral("Nováková Jana Šťastná");
        TColumnFilter *F = Grid->Columns()->GetColumn(0)->Filter();
        F->SetFilterText(Long);
        F->SetFilterType(cft_starting);
        Grid->Columns()->SetFiltersChanged(false);
        Grid->FilterBox_Init(Grid->Columns()->GetColumn(0), true);
        ASSERT_NE(Grid->FilterEdit(), nullptr);
        TFont Font;
        GetZpCore()->GetDPIInfoForDPI(DPI)->SetFontToCoreFont(&Font);
        int W = 0;
        Grid->FilterEdit()->DoMeasureList(Grid->FilterEdit()->ListBox(), W);
        EXPECT_GE(W, Grid->ListboxIcoWidth() + Font.Metrics().horizontalAdvance(F->GetHistoricalFilterNameToDisplay(0)));
        EXPECT_LE(W, Grid->ListboxIcoWidth() + Font.Metrics().horizontalAdvance(F->GetHistoricalFilterNameToDisplay(0)) +
                         MulDiv(16 + 5, DPI, 96));
        Grid->FilterBox_Hide(false);
        delete Grid;
    }
}

// A custom filter cell opens the custom-filter dialog from its middle (the grid is in its
// custom-filter state while it is open) and the history list from its right end; Cancel gives
// the filter back as it was.
TEST_F(GridFilterRow, ACustomCellOpensTheDialogInItsMiddleAndTheHistoryAtItsRightEnd)
{
    ApplyCustom(0, QStringLiteral("N1"), QStringLiteral("N2"));
    const QString Before = Grid->GetSQLWhereString(true);
    ASSERT_FALSE(Before.isEmpty());
    const int W = Grid->Columns()->GetColumn(0)->Width();
    {
        TDialogAnswerer Answer(Grid, mrCancel);
        GridMouse::Click(Grid, FilterCell(0, W / 2));
        GridMouse::Settle();
        ASSERT_EQ(Answer.Seen.size(), 1u);
        EXPECT_EQ(Answer.Seen[0].Column, 0);
        EXPECT_TRUE(Answer.Seen[0].Caption.contains(Grid->Columns()->GetColumn(0)->Title()->Caption()))
            << Answer.Seen[0].Caption.toStdString();
        EXPECT_EQ(Answer.Seen[0].Status, cgsCustomFilter);
        EXPECT_EQ(Grid->GridStatus(), cgsNormal);
        EXPECT_EQ(F(0)->GetFilterType(), cft_custom);
        EXPECT_EQ(Grid->GetSQLWhereString(true), Before) << "Cancel restores the filter";
        EXPECT_EQ(Combo(), nullptr);

        // The right end: the history list, no dialog.
        GridMouse::Click(Grid, FilterCell(0, W - 3));
        GridMouse::Settle();
        EXPECT_EQ(Answer.Seen.size(), 1u);
        ASSERT_NE(Combo(), nullptr);
        EXPECT_TRUE(Combo()->DroppedDown());
    }
}

// The custom-filter dialog opens beside the grid's data area (10 pixels right of its top-left
// corner), wherever the grid lies on its form: the corner is put on the screen once.
TEST_F(GridFilterRow, TheCustomFilterDialogOpensAtTheCornerOfTheDataArea)
{
    Grid->SetBounds(40, 60, 560, 262);
    Grid->RecalculateFVisibleRect();
    GridMouse::Settle();
    ApplyCustom(0, QStringLiteral("N1"), QStringLiteral("N2"));
    TDialogAnswerer Answer(Grid, mrCancel);
    Grid->Filter_ShowCustomFilter(Grid->Columns()->GetColumn(0));
    ASSERT_EQ(Answer.Seen.size(), 1u);
    const TRect Data = Grid->VisibleRect();
    const TPoint Corner = Grid->ClientToScreen(TPoint(Data.Left + 10, Data.Top));
    EXPECT_EQ(Answer.Seen[0].TopLeft, Corner);
}

// Taking a custom filter from the history list opens the custom-filter dialog once the list's
// handler has ended (through the grid's posted message), on that filter's conditions.
TEST_F(GridFilterRow, ACustomHistoryEntryOpensTheDialogThroughThePostedMessage)
{
    ApplyCustom(0, QStringLiteral("N1"), QStringLiteral("N3"));
    F(0)->SetFilterText(QStringLiteral("N2"));
    F(0)->SetFilterType(cft_equal);
    Grid->Columns()->SetFiltersChanged(false);
    ASSERT_EQ(F(0)->GetHistorySize(), 2);
    Grid->FilterBox_Init(Grid->Columns()->GetColumn(0), true);
    ASSERT_NE(Combo(), nullptr);
    // The custom entry of the history.
    int Entry = -1;
    for (int i = 0; i < Combo()->Items()->Count(); ++i) {
        const int ID = ComboItemIDOf(Combo()->Items()->Objects(i));
        if (ID >= 1 && F(0)->GetHistoricalConditionsCount(ID - 1) > 1)
            Entry = i;
    }
    ASSERT_GE(Entry, 0);
    TDialogAnswerer Answer(Grid, mrOk);
    Combo()->SetItemIndex(Entry);
    Combo()->DoSelect();
    EXPECT_TRUE(Answer.Seen.empty()) << "not inside the list's handler";
    GridMouse::Settle();
    ASSERT_EQ(Answer.Seen.size(), 1u);
    EXPECT_EQ(Answer.Seen[0].Column, 0);
    EXPECT_EQ(Answer.Seen[0].Status, cgsCustomFilter);
    EXPECT_EQ(Answer.Seen[0].Rows, 3) << "the entry's two conditions and the empty last row";
    EXPECT_EQ(F(0)->GetFilterType(), cft_custom);
    EXPECT_EQ(F(0)->GetConditionText(0), QStringLiteral("N1"));
    EXPECT_EQ(Grid->GridStatus(), cgsNormal);
    EXPECT_EQ(Combo(), nullptr);
}

// The filter cell's hint tells the filter's state as it is when the hint shows: the pointer rests
// on the cell while clicks on its icon switch the filter off, and while the program sets it.
TEST_F(GridFilterRow, TheFilterCellsHintTellsTheStateItHasWhenItShows)
{
    Grid->SetShowHint(true);
    const QPoint P = FilterCell(0, 4);
    QMouseEvent Move(QEvent::MouseMove, QPointF(P), Grid->mapToGlobal(QPointF(P)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(Grid, &Move);
    auto Shown = [&] {
        THintInfo Info;
        Info.CursorPos = TPoint(P.x(), P.y());
        EXPECT_EQ(Grid->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);
        return Info.HintStr;
    };
    EXPECT_TRUE(Shown().endsWith(QStringLiteral("filtr vypnut"))) << Shown().toStdString();

    F(0)->SetFilterType(cft_starting);
    F(0)->SetFilterText(QStringLiteral("N1"));
    QString H = Shown();
    EXPECT_TRUE(H.startsWith(QStringLiteral("Name"))) << H.toStdString();
    EXPECT_TRUE(H.contains(QStringLiteral("začíná na")) && H.contains(QStringLiteral("N1"))) << H.toStdString();
    EXPECT_FALSE(H.contains(QStringLiteral("filtr vypnut"))) << H.toStdString();

    // Off by clicks on the icon, the pointer where it was.
    for (int i = 0; i < 20 && F(0)->GetFilterType() != cft_none; ++i)
        GridMouse::Click(Grid, P);
    ASSERT_EQ(F(0)->GetFilterType(), cft_none);
    H = Shown();
    EXPECT_TRUE(H.endsWith(QStringLiteral("filtr vypnut"))) << H.toStdString();
    EXPECT_FALSE(H.contains(QStringLiteral("začíná na"))) << H.toStdString();

    // On again from the program.
    F(0)->SetFilterType(cft_equal);
    F(0)->SetFilterText(QStringLiteral("N2"));
    H = Shown();
    EXPECT_TRUE(H.contains(QStringLiteral("rovná se")) && H.contains(QStringLiteral("N2"))) << H.toStdString();
    GuiApplication()->CancelHint();
}

// The filter cell as a person leaves it, at 96 and 144 DPI (<build>/grid_filter_cell.png): a
// surname typed and applied with F5, the same cell emptied with Ctrl+A and Backspace (the column's
// filter off, drawn without the red line of a refused text), and for comparison a number cell
// holding pasted letters, which stays refused and underlined.
TEST(GridFilterRowCell, Gallery)
{
    auto Press = [](QWidget *W, int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = {}) {
        GridMouse::Press(W, QtKey, Mods, Text);
        GridMouse::Settle();
    };
    auto Type = [&](QWidget *W, const QString &Text) {
        for (const QChar Ch : Text)
            Press(W, Ch.toUpper().unicode(), Ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(Ch));
    };
    QImage Sections[2];
    for (const int DPI : {96, 144}) {
        SCOPED_TRACE(DPI);
        VisualTest::PinFontAndFreshCore();
        ASSERT_TRUE(VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(DPI)));
        const auto S = [DPI](int V) { return V * DPI / 96; };
        std::unique_ptr<BaseTest::TTestZpForm> Form = BaseTest::ShownForm(S(420), S(220), DPI);
        auto *Grid = new TCoolDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->ScaleForPPI(DPI);
        Grid->SetBounds(0, 0, S(400), S(150));
        std::unique_ptr<TMemoryDS> DS = MakeMemDS({{"Prijmeni", ftString, 60}, {"Rok", ftInteger, 0}});
        const std::pair<const char *, int> People[] = {
            {"Novák", 1}, {"Dvořák", 2}, {"Nováková", 3}, {"Svoboda", 1}, {"Černá", 2}, {"Novotný", 3}};
        for (const auto &[Name, Year] : People) {
            DS->Append();
            DS->Fields()->Fields(0)->SetAsString(QString::fromUtf8(Name));
            DS->Fields()->Fields(1)->SetAsInteger(Year);
            DS->Post();
        }
        TZpDataSource Src;
        Src.SetDataSet(DS.get());
        Grid->SetDataSource(&Src);
        Grid->Columns()->GetColumn(0)->Title()->SetFCaption(QStringLiteral("Příjmení"));
        Grid->Columns()->GetColumn(0)->SetWidth(S(180));
        Grid->Columns()->GetColumn(1)->Title()->SetFCaption(QStringLiteral("Ročník"));
        Grid->Columns()->GetColumn(1)->SetWidth(S(120));
        Grid->SetFilterVisible(true);
        Grid->RecalculateFVisibleRect();
        std::vector<std::pair<QString, QImage>> Shots;
        auto Shoot = [&](const QString &Caption) {
            Grid->Repaint();
            GridMouse::Settle();
            Shots.push_back({Caption, Grid->grab().toImage()});
        };

        Grid->FilterBox_Init(Grid->Columns()->GetColumn(0), false);
        ASSERT_NE(Grid->FilterEdit(), nullptr);
        QWidget *Edit = Grid->FilterEdit()->EditX();
        Type(Edit, QStringLiteral("Nov"));
        Press(Edit, Qt::Key_F5);
        Grid->FilterBox_Init(Grid->Columns()->GetColumn(0), false);
        ASSERT_NE(Grid->FilterEdit(), nullptr);
        Shoot(QStringLiteral("„Nov“ v buňce filtru"));

        Edit = Grid->FilterEdit()->EditX();
        Press(Edit, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
        Press(Edit, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
        ASSERT_EQ(Grid->FilterEdit()->EditX()->Text(), QString());
        EXPECT_EQ(Grid->FilterEdit()->BorderStyle(), cbsNone);
        Shoot(QStringLiteral("vymazáno: filtr sloupce vypnut"));
        Press(Edit, Qt::Key_F5);
        Grid->FilterBox_Hide(true);

        Grid->FilterBox_Init(Grid->Columns()->GetColumn(1), false);
        ASSERT_NE(Grid->FilterEdit(), nullptr);
        // Letters are not taken by the key; pasted ones are held as a text the filter cannot read.
        Grid->FilterEdit()->SetText(QStringLiteral("20x"));
        Grid->FilterEdit()->UpdateValidState();
        EXPECT_EQ(Grid->FilterEdit()->BorderStyle(), cbsSingle);
        Shoot(QStringLiteral("ročník „20x“: odmítnuto"));
        Grid->FilterBox_Hide(false);

        int Width = S(16), Height = 0;
        for (const auto &[Caption, Shot] : Shots) {
            Width += Shot.width() + S(16);
            Height = std::max(Height, Shot.height());
        }
        QImage Out(Width, Height + S(44), QImage::Format_ARGB32_Premultiplied);
        Out.fill(QColor(0xF3, 0xF3, 0xF3));
        QPainter P(&Out);
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(S(12));
        P.setFont(F);
        P.setPen(QColor(0x33, 0x33, 0x33));
        int X = S(16);
        for (const auto &[Caption, Shot] : Shots) {
            P.drawText(X, S(20), Caption);
            P.drawImage(X, S(30), Shot);
            X += Shot.width() + S(16);
        }
        P.end();
        Sections[DPI == 96 ? 0 : 1] = Out;
        delete Grid;
    }
    EXPECT_TRUE(BaseTest::WriteGallery(Sections[0], Sections[1], QStringLiteral("grid_filter_cell.png")));
}
