// The custom-filter dialog on the grid double: its form, the rows it opens with, Cancel's exact
// restore, typing, Backspace and Delete in the rows, paste and copy through the real clipboard,
// the buttons, and the row menu's switches.
#include "CoolDBGridDouble.h"
#include "GridFilterTestUtil.h"

#include "fixtures/ErrorText.h"
#include "fixtures/MsgBoxResponder.h"
#include "package/controls/ControlsTestSupport.h"
#include "package/controls/ZpComboEdit.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpRadioButton.h"
#include "package/foundation/ZpClipboard.h"
#include "package/visual/ZpCore.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridFilterDlgCustomFilter.h"
#include "platform/Menus.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using ControlsTest::PressKey;
using ControlsTest::TypeText;

class GridCustomFilterDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BaseTest::FreshCore();
        QGuiApplication::clipboard()->clear();
        Build(96);
    }
    // The form and the grid with its three columns, on a fresh core of the DPI.
    void Build(int DPI)
    {
        Dlg.reset();
        Grid.reset();
        Form.reset();
        TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
        Form = BaseTest::ShownForm(MulDiv(600, DPI, 96), MulDiv(400, DPI, 96), DPI);
        Grid = std::make_unique<GridTest::TCoolDBGridDouble>(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 500, 300);
        Str = AddFilterColumn(Grid->Columns(), fdk_string, cdtStandart, "S");
        Num = AddFilterColumn(Grid->Columns(), fdk_integer, cdtStandart, "N");
        Cat = AddFilterColumn(Grid->Columns(), fdk_string, cdtCatalog, "K");
        Cat->Catalog()->FastAdd(QStringLiteral("A"), QStringLiteral("a"), -1);
        Cat->Catalog()->FastAdd(QStringLiteral("B"), QStringLiteral("b"), -1);
    }
    void TearDown() override
    {
        Dlg.reset();
        Grid.reset();
        Form.reset();
        QGuiApplication::clipboard()->clear();
        FreeZpCore();
    }

    // The dialog on Column, prepared and shown (not modally).
    TDialogCustomFilter *Open(TCoolColumn *Column)
    {
        Dlg = std::make_unique<TDialogCustomFilter>(Column, 10, 20, QStringLiteral("Vlastní filtr pro sloupec 'X'"));
        Dlg->PrepareFilter();
        Dlg->Show();
        Dlg->UpdateEdits(true);
        return Dlg.get();
    }
    TColumnFilter *F() const { return Dlg->Column()->Filter(); }
    int Count() const { return F()->DataActual()->ConditionsCount(); }
    QStringList Texts() const
    {
        QStringList L;
        for (int i = 0; i < Dlg->RowCount(); ++i)
            L << Dlg->Row(i)->Text();
        return L;
    }
    // The window of the row that takes its keys (the row focused first).
    QWidget *KeyTarget(int i) { return KeyTarget(Dlg->Row(i)); }
    static QWidget *KeyTarget(TWinControl *C)
    {
        C->SetFocus();
        QWidget *W = QApplication::focusWidget();
        return W ? W : C;
    }
    void Press(TZpButton *B) { B->OnPress(B); }
    void DeliverPosted() { QApplication::sendPostedEvents(); QApplication::processEvents(); }

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    std::unique_ptr<GridTest::TCoolDBGridDouble> Grid;
    std::unique_ptr<TDialogCustomFilter> Dlg;
    TCoolColumn *Str = nullptr;
    TCoolColumn *Num = nullptr;
    TCoolColumn *Cat = nullptr;
};

TEST_F(GridCustomFilterDialog, FormAndTheRowsItOpensWith)
{
    SetFilterCondition(Str->Filter(), cft_starting, QStringLiteral("q"));
    Open(Str);
    // 450 wide as designed, or as wide as the bottom row's captions need (its buttons do not overlap:
    // ButtonsStandInTheirOrderAtTheRightEdges).
    EXPECT_EQ(Dlg->ClientWidth(), std::max(450, Dlg->AddButton()->Width() + Dlg->DeleteButton()->Width() +
        Dlg->ClearButton()->Width() + Dlg->OKButton()->Width() + Dlg->CancelButton()->Width() + 4));
    EXPECT_EQ(Dlg->ClientHeight(), 300);
    EXPECT_EQ(Dlg->Caption(), QStringLiteral("Vlastní filtr pro sloupec 'X'"));
    EXPECT_EQ(Dlg->OrButton()->Caption(), QStringLiteral("libovolný z následujících"));
    EXPECT_EQ(Dlg->OKButton()->Caption(), QStringLiteral("&OK"));
    EXPECT_EQ(Dlg->NameEdit()->Caption(), QStringLiteral("Název filtru:"));
    // A simple filter opens as two empty rows (its condition is not kept).
    EXPECT_EQ(F()->GetFilterType(), cft_custom);
    ASSERT_EQ(Dlg->RowCount(), 2);
    EXPECT_EQ(Texts(), QStringList({QString(), QString()}));
    EXPECT_EQ(Dlg->Row(0)->Caption(), QStringLiteral("1."));
    EXPECT_TRUE(Dlg->OrButton()->Checked());
    // The paste menu offers the kind's types without "off" and the custom filter.
    EXPECT_FALSE(Dlg->PasteMenu()->Items()->Items(cft_none)->Visible());
    EXPECT_TRUE(Dlg->PasteMenu()->Items()->Items(cft_contain)->Visible());
    EXPECT_FALSE(Dlg->PasteMenu()->Items()->Items(cft_custom)->Visible());
    Dlg.reset();

    // A custom filter "x" with a and b in the history: name, conjunction, rows 1. 2. and an empty 3.
    TColumnFilter *SF = Str->Filter();
    SetFilterConditions(SF, ccAnd, {{cft_contain, QStringLiteral("a")}, {cft_equal, QStringLiteral("b")}}, {coIgnoreCZChars});
    SF->DataActual()->SetFilterName(QStringLiteral("x"));
    SF->SetChanged(false);
    SF->SetFilterType(cft_none);
    SF->SetChanged(false);
    Open(Str);
    EXPECT_EQ(Dlg->NameEdit()->Text(), QStringLiteral("x"));
    EXPECT_TRUE(Dlg->AndButton()->Checked());
    ASSERT_EQ(Dlg->RowCount(), 3);
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("a"), QStringLiteral("b"), QString()}));
    EXPECT_EQ(Dlg->Row(1)->Caption(), QStringLiteral("2."));
    EXPECT_EQ(Dlg->Row(2)->Caption(), QStringLiteral("3."));
    EXPECT_EQ(Dlg->Row(0)->IconIndex(), 456);
    EXPECT_EQ(Dlg->Row(1)->IconIndex(), 452);
    EXPECT_EQ(Dlg->Row(2)->IconIndex(), 463);
    // The focus is on the last typed row.
    EXPECT_EQ(Dlg->ActiveControl(), Dlg->Row(1));
}

// The condition rows are as tall as the name edit at every DPI, so their text is not cut.
TEST_F(GridCustomFilterDialog, RowsTakeTheHeightOfTheDialogsDpi)
{
    for (const int DPI : {96, 144}) {
        SCOPED_TRACE(DPI);
        Build(DPI);
        Open(Str);
        ASSERT_GE(Dlg->RowCount(), 2);
        EXPECT_EQ(Dlg->GetDPIpix(96), MulDiv(96, DPI, 96));
        for (int i = 0; i < Dlg->RowCount(); ++i)
            EXPECT_EQ(Dlg->Row(i)->Height(), MulDiv(21, DPI, 96)) << "row " << i;
    }
    Build(96);
}

// The buttons of both rows stand where the dialog puts them, at every DPI: Cancel at the right
// edge with OK left of it; clear-all at the right edge, paste and copy inwards from it.
TEST_F(GridCustomFilterDialog, ButtonsStandInTheirOrderAtTheRightEdges)
{
    for (const int DPI : {96, 144}) {
        SCOPED_TRACE(DPI);
        Build(DPI);
        Open(Str);
        const int Right = Dlg->CancelButton()->Parent()->ClientWidth();
        EXPECT_EQ(Dlg->CancelButton()->Left() + Dlg->CancelButton()->Width(), Right);
        EXPECT_EQ(Dlg->OKButton()->Left() + Dlg->OKButton()->Width(), Dlg->CancelButton()->Left());
        EXPECT_GE(Dlg->OKButton()->Left(), Dlg->ClearButton()->Left() + Dlg->ClearButton()->Width());
        const int TopRight = Dlg->ClearAllButton()->Parent()->ClientWidth();
        EXPECT_EQ(Dlg->ClearAllButton()->Left() + Dlg->ClearAllButton()->Width(), TopRight);
        EXPECT_EQ(Dlg->PasteButton()->Left() + Dlg->PasteButton()->Width(), Dlg->ClearAllButton()->Left());
        EXPECT_EQ(Dlg->CopyButton()->Left() + Dlg->CopyButton()->Width(), Dlg->PasteButton()->Left());
        EXPECT_GE(Dlg->CopyButton()->Left(), Dlg->AndButton()->Left() + Dlg->AndButton()->Width());
    }
    Build(96);
}

TEST_F(GridCustomFilterDialog, CancelRestoresExactly)
{
    TColumnFilter *SF = Str->Filter();
    SetFilterConditions(SF, ccOr, {{cft_contain, QStringLiteral("a")}, {cft_ending, QStringLiteral("z")}}, {});
    SF->DataActual()->SetFilterName(QStringLiteral("n"));
    TColumnFilterData Before;
    Before.Assign(SF->DataActual());
    Open(Str);
    TypeText(KeyTarget(Dlg->NameEdit()), QStringLiteral("2"));
    ControlsTest::SendMouse(Dlg->AndButton(), QEvent::MouseButtonPress, QPoint(8, 8));
    ControlsTest::SendMouse(Dlg->AndButton(), QEvent::MouseButtonRelease, QPoint(8, 8));
    EXPECT_EQ(F()->GetFilterConjuction(), ccAnd);
    EXPECT_EQ(F()->DataActual()->FilterName(), QStringLiteral("2")); // focused: the name was selected
    Press(Dlg->AddButton());
    TypeText(KeyTarget(0), QStringLiteral("q"));
    Press(Dlg->CancelButton());
    EXPECT_EQ(Dlg->ModalResult(), mrCancel);
    const TColumnFilterData *After = SF->DataActual();
    EXPECT_EQ(After->FilterName(), QStringLiteral("n"));
    EXPECT_EQ(After->Conjuction(), ccOr);
    ASSERT_EQ(After->ConditionsCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(After->GetCondition(i)->ConditionType(), Before.GetCondition(i)->ConditionType());
        EXPECT_EQ(After->GetCondition(i)->GetText(), Before.GetCondition(i)->GetText());
        EXPECT_EQ(After->GetCondition(i)->Options(), Before.GetCondition(i)->Options());
    }
}

TEST_F(GridCustomFilterDialog, TypingBackspaceAndDelete)
{
    Open(Str);
    // "a" in the empty last row: the kind's default type (no typed row above) and a new row.
    TypeText(KeyTarget(1), QStringLiteral("a"));
    EXPECT_EQ(F()->GetConditionType(1), cft_contain);
    EXPECT_EQ(F()->GetConditionText(1), QStringLiteral("a"));
    ASSERT_EQ(Dlg->RowCount(), 3);
    // Typed into the new last row: the nearest typed row's type above it.
    F()->SetConditionType(1, cft_starting);
    TypeText(KeyTarget(2), QStringLiteral("b"));
    EXPECT_EQ(F()->GetConditionType(2), cft_starting);
    ASSERT_EQ(Dlg->RowCount(), 4);

    // Empty row 3 with a type: Backspace removes the type, then the row (focus to row 2).
    F()->SetConditionType(3, cft_ending);
    Dlg->UpdateEdits(false);
    PressKey(KeyTarget(3), Qt::Key_Backspace);
    EXPECT_EQ(F()->GetConditionType(3), cft_none);
    EXPECT_EQ(Dlg->RowCount(), 4);
    PressKey(KeyTarget(3), Qt::Key_Backspace);
    DeliverPosted();
    EXPECT_EQ(Dlg->RowCount(), 3);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Dlg->ActiveControl(), Dlg->Row(2));

    // In the first row Backspace does nothing more; Delete there goes to the next row.
    F()->SetConditionText(0, QString());
    F()->SetConditionType(0, cft_none);
    Dlg->UpdateEdits(false);
    PressKey(KeyTarget(0), Qt::Key_Backspace);
    DeliverPosted();
    EXPECT_EQ(Count(), 3);
    PressKey(KeyTarget(0), Qt::Key_Delete);
    DeliverPosted();
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(GridCustomFilterDialog, PasteAndCopy)
{
    TMsgBoxResponder Boxes;
    Open(Str);
    // An empty clipboard: the box, nothing changes.
    Dlg->PasteConditions(cft_contain);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Schránka je prázdná!"));
    EXPECT_EQ(Count(), 2);

    // "a", "b" in quotes and an empty line: two conditions and an empty row.
    ZpClipboardSetTEXT(QStringLiteral("a\r\n\"b\"\r\n\r\n"));
    Dlg->PasteConditions(cft_contain);
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("a"), QStringLiteral("b"), QString()}));
    EXPECT_EQ(F()->GetConditionType(0), cft_contain);
    EXPECT_EQ(F()->GetConditionType(1), cft_contain);
    EXPECT_EQ(F()->GetConditionType(2), cft_none);
    Dlg.reset();

    // "abc" as greater-than on a number: an empty row.
    ZpClipboardSetTEXT(QStringLiteral("abc"));
    Open(Num);
    Dlg->PasteConditions(cft_greater);
    EXPECT_EQ(F()->GetConditionType(0), cft_none);
    EXPECT_EQ(F()->GetConditionText(0), QString());
    EXPECT_EQ(Boxes.Boxes.size(), 1u);
    Dlg.reset();

    // Copy: the text of "a" and an empty line for a catalog condition.
    Open(Cat);
    F()->SetConditionType(0, cft_contain);
    F()->SetConditionText(0, QStringLiteral("a"));
    F()->SetConditionType(1, cft_equal);
    F()->SetConditionIndex(1, 1);
    Dlg->UpdateEdits(false);
    Press(Dlg->CopyButton());
    EXPECT_EQ(ZpClipboardGetTEXT(), QStringLiteral("a\r\n\r\n"));
}

TEST_F(GridCustomFilterDialog, ButtonsAndTheRowMenu)
{
    Open(Str);
    TypeText(KeyTarget(1), QStringLiteral("a"));
    TypeText(KeyTarget(2), QStringLiteral("b"));
    ASSERT_EQ(Count(), 4);
    // Clear: two empty rows, the first focused.
    Press(Dlg->ClearButton());
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Texts(), QStringList({QString(), QString()}));
    EXPECT_EQ(Dlg->ActiveControl(), Dlg->Row(0));
    // Delete: only above two rows; a remembered row that went deletes nothing.
    Press(Dlg->DeleteButton());
    EXPECT_EQ(Count(), 2);
    Press(Dlg->AddButton());
    Press(Dlg->AddButton());
    ASSERT_EQ(Count(), 4);
    KeyTarget(3);
    Press(Dlg->DeleteButton());
    EXPECT_EQ(Count(), 3);
    Press(Dlg->DeleteButton());
    EXPECT_EQ(Count(), 3);

    // The row menu: a switch toggles the option of its condition, a type sets the type; the
    // menu goes with the dialog.
    // The menu pops up in its own loop: closed once it shows.
    QTimer::singleShot(0, [] {
        if (QWidget *P = QApplication::activePopupWidget())
            P->close();
    });
    Dlg->Row(1)->OnIconRightClick(Dlg->Row(1));
    TCoolGridFilterPopupMenu *M = Dlg->RowMenu();
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->ConditionIndex(), 1);
    const bool Before = F()->GetConditionOptions(1).Contains(coIgnoreCZChars);
    M->EventProcClick(M->Items()->Items(16));
    EXPECT_NE(F()->GetConditionOptions(1).Contains(coIgnoreCZChars), Before);
    M->EventProcClick(M->Items()->Items(cft_ending));
    EXPECT_EQ(F()->GetConditionType(1), cft_ending);
    EXPECT_EQ(Dlg->Row(1)->IconIndex(), 458);

    // OK keeps the edits and asks the grid to apply them.
    Grid->ClearRecords();
    Press(Dlg->OKButton());
    EXPECT_EQ(Dlg->ModalResult(), mrOk);
    EXPECT_EQ(Grid->CallCount(QStringLiteral("Filter_Apply_Check")), 1);
    EXPECT_EQ(F()->GetConditionType(1), cft_ending);
}

} // namespace
