#include "ListsTestSupport.h"

#include "package/controls/ZpZephroPopupCheck.h"
#include "package/lists/ZpCheckListBox.h"
#include "package/visual/ZpMenu.h"
#include "platform/Exceptions.h"
#include "platform/Menus.h"

namespace {

using namespace ListsTest;

class ZpCheckListBoxTest : public TListTest
{
protected:
    std::vector<bool> PopupEnabled()
    {
        std::vector<bool> R;
        TZpPopupMenu *M = CheckPopUp();
        for (int i = 0; M && i < M->Items()->Count(); ++i)
            R.push_back(M->Items()->Items(i)->Enabled());
        return R;
    }
};

TEST_F(ZpCheckListBoxTest, TheValueIsOneCharacterPerRow)
{
    auto *L = Make<TZpCheckListBox>(0);
    EXPECT_EQ(L->Text(), QString());
    EXPECT_TRUE(L->IsEmpty());
    for (int i = 0; i < 5; ++i)
        L->Items()->Add(QStringLiteral("r%1").arg(i));
    L->SetText(QStringLiteral("1Z"));
    EXPECT_EQ(L->State(0), cbChecked);
    EXPECT_EQ(L->State(1), cbGrayed);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(L->State(i), cbUnchecked) << i;
    EXPECT_EQ(L->Text(), QStringLiteral("1X000"));
    EXPECT_FALSE(L->IsEmpty());
    L->SetText(QStringLiteral("X1111111"));
    EXPECT_EQ(L->Text(), QStringLiteral("X1111")) << "characters past the rows are ignored";
    EXPECT_TRUE(L->GetModified());
    L->SetValueToEnter();
    EXPECT_EQ(L->TextEnter(), QStringLiteral("X1111"));
    EXPECT_FALSE(L->GetModified());
    L->SetText(QStringLiteral("X"));
    EXPECT_EQ(L->Text(), QStringLiteral("X0000"));
    EXPECT_FALSE(L->IsEmpty()) << "a grayed row is a value";
    L->SetEnterToValue();
    EXPECT_EQ(L->Text(), QStringLiteral("X1111"));
    L->SetEmpty(true);
    EXPECT_EQ(L->Text(), QStringLiteral("00000"));
}

TEST_F(ZpCheckListBoxTest, RowsGetARecordOnlyWhenAValueDiffers)
{
    auto *L = Make<TZpCheckListBox>(3);
    TObject Tag;
    L->SetChecked(0, false);
    L->Items()->SetObjects(0, nullptr);
    EXPECT_FALSE(L->HaveWrapper(0));
    L->Items()->SetObjects(1, &Tag);
    EXPECT_TRUE(L->HaveWrapper(1));
    L->SetState(1, cbGrayed);
    L->SetChecked(1, false);
    EXPECT_EQ(L->State(1), cbGrayed) << "False on a grayed row changes nothing";
    L->Items()->SetStrings(1, QStringLiteral("renamed"));
    EXPECT_EQ(L->State(1), cbGrayed) << "a new text keeps the states";
    EXPECT_EQ(L->Items()->Objects(1), &Tag) << "and the object";
    L->Items()->Delete(0);
    EXPECT_EQ(L->State(0), cbGrayed) << "the records follow their rows";
    try {
        (void)L->State(5);
        ADD_FAILURE();
    } catch (const EListError &E) {
        EXPECT_EQ(E.Message, QStringLiteral("List index out of bounds (5)"));
    }
}

TEST_F(ZpCheckListBoxTest, ClicksInTheCheckCellToggle)
{
    auto *L = Make<TZpCheckListBox>(3);
    int ClickChecks = 0;
    L->OnClickCheck = [&](TObject *) { ++ClickChecks; };
    const TPoint Origin = L->ClientOrigin();
    auto CheckPoint = [&](int Row) {
        const TRect R = L->ItemRect(Row);
        return L->mapFromGlobal(QPoint(Origin.X + R.Left + 3, Origin.Y + (R.Top + R.Bottom) / 2));
    };
    Click(L, CheckPoint(0));
    EXPECT_EQ(L->State(0), cbChecked);
    Click(L, CheckPoint(0));
    EXPECT_EQ(L->State(0), cbUnchecked) << "without AllowGrayed: unchecked and checked";
    L->SetAllowGrayed(true);
    std::vector<TCheckBoxState> Cycle;
    for (int i = 0; i < 3; ++i) {
        Click(L, CheckPoint(0));
        Cycle.push_back(L->State(0));
    }
    EXPECT_EQ(Cycle, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
    Click(L, RowPoint(L, 1));
    EXPECT_EQ(L->State(1), cbUnchecked) << "a click on the text only selects";
    L->SetHeader(2, true);
    Click(L, CheckPoint(2));
    EXPECT_EQ(L->State(2), cbGrayed) << "headers toggle too";
    L->SetItemEnabled(1, false);
    Click(L, CheckPoint(1));
    EXPECT_EQ(L->State(1), cbUnchecked);
    EXPECT_EQ(ClickChecks, 6);
    L->SetItemIndex(0);
    L->SetFocus();
    PressKey(L, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(L->State(0), cbGrayed);
}

TEST_F(ZpCheckListBoxTest, BulkOperationsSkipDisabledRowsAndKeepGrayedOnes)
{
    auto *L = Make<TZpCheckListBox>(4);
    int Clicks = 0, ClickChecks = 0;
    L->OnClick = [&](TObject *) { ++Clicks; };
    L->OnClickCheck = [&](TObject *) { ++ClickChecks; };
    L->SetText(QStringLiteral("X010"));
    L->SetItemEnabled(3, false);
    L->CheckNone(nullptr);
    EXPECT_EQ(L->Text(), QStringLiteral("X000"));
    L->CheckInvert(nullptr);
    EXPECT_EQ(L->Text(), QStringLiteral("1110"));
    L->SetItemIndex(1);
    L->CheckOnlyOne(nullptr);
    EXPECT_EQ(L->Text(), QStringLiteral("0100"));
    L->CheckAllWithoutOne(nullptr);
    EXPECT_EQ(L->Text(), QStringLiteral("1010"));
    L->CheckAll(nullptr);
    EXPECT_EQ(L->Text(), QStringLiteral("1110"));
    EXPECT_EQ(Clicks, 5);
    EXPECT_EQ(ClickChecks, 0);
}

TEST_F(ZpCheckListBoxTest, ReadOnlyIgnoresTheUserAndDisablesThePopup)
{
    auto *L = Make<TZpCheckListBox>(3);
    L->SetItemIndex(1);
    L->SetReadOnly(true);
    L->SetFocus();
    PressKey(L, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    L->ToggleClickCheck(0);
    L->CheckAll(nullptr);
    L->CheckInvert(nullptr);
    EXPECT_EQ(L->Text(), QStringLiteral("000"));
    L->iCreatePopUp();
    EXPECT_EQ(PopupEnabled(), (std::vector<bool>{false, false, false, false, false}));
    L->SetReadOnly(false);
    L->iCreatePopUp();
    EXPECT_EQ(PopupEnabled(), (std::vector<bool>{true, true, true, true, true}));
    L->SetItemIndex(-1);
    L->iCreatePopUp();
    EXPECT_EQ(PopupEnabled(), (std::vector<bool>{false, false, true, true, true}))
        << "no current row: Vyber aktuální and Vyber vše kromě aktuálního are off";
    TZpPopupMenu *M = CheckPopUp();
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->Items()->Items(0)->Caption(), QStringLiteral("Vyber aktuální"));
    M->Items()->Items(2)->Click();
    EXPECT_EQ(L->Text(), QStringLiteral("111")) << "the entries act on this list";
    // The shared menu may go at any time; the next opening takes a new one.
    FreeCheckPopUp();
    L->iCreatePopUp();
    ASSERT_NE(CheckPopUp(), nullptr);
    CheckPopUp()->Items()->Items(3)->Click();
    EXPECT_EQ(L->Text(), QStringLiteral("000"));
}

TEST_F(ZpCheckListBoxTest, StatesSurviveANewWindow)
{
    auto *L = Make<TZpCheckListBox>(0);
    TObject A;
    for (const char *S : {"c", "a", "b"})
        L->Items()->Add(QString::fromLatin1(S));
    L->SetText(QStringLiteral("1X0"));
    L->SetHeader(2, true);
    L->Items()->SetObjects(0, &A);
    L->SetSorted(true);
    EXPECT_EQ(L->Items()->Text(), QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(L->Text(), QStringLiteral("X01")) << "states follow their rows into the sorted order";
    EXPECT_TRUE(L->Header(1));
    EXPECT_EQ(L->Items()->Objects(2), &A);
    L->SetMultiSelect(true);
    EXPECT_EQ(L->Text(), QStringLiteral("X01"));
}

TEST_F(ZpCheckListBoxTest, RowsAreDrawnWithTheirChecksAndColours)
{
    auto *L = Make<TZpCheckListBox>(4);
    L->SetText(QStringLiteral("1X00"));
    L->SetHeader(3, true);
    L->SetItemEnabled(2, false);
    L->SetItemIndex(1);
    const QImage Img = BaseTest::Grab(L);
    const TPoint Off = L->ClientOrigin() - TPoint(L->mapToGlobal(QPoint(0, 0)).x(), L->mapToGlobal(QPoint(0, 0)).y());
    auto At = [&](int Row, int X) {
        const TRect R = L->ItemRect(Row);
        return BaseTest::PixelAt(Img, Off.X + X, Off.Y + (R.Top + R.Bottom) / 2);
    };
    auto MarkPixels = [&](int Row, TColor Colour) {
        const TRect R = L->ItemRect(Row);
        int N = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = 0; X < L->GetCheckWidth(); ++X)
                N += BaseTest::PixelAt(Img, Off.X + X, Off.Y + Y) == Colour;
        return N;
    };
    const int Cell = L->GetCheckWidth();
    EXPECT_EQ(Cell, 15);
    EXPECT_EQ(At(1, Cell + 40), TColor(0xD77800)) << "the selected row";
    EXPECT_EQ(At(3, Cell + 40), TColor(0xE1FFFF)) << "a header has its own background";
    EXPECT_EQ(MarkPixels(3, TColor(0xA0A0A0)), 0) << "and no check";
    EXPECT_GT(MarkPixels(0, TColor(0xD77800)), 8) << "the tick";
    EXPECT_EQ(At(1, Cell / 2), TColor(0xD77800)) << "the grayed square";
    EXPECT_EQ(At(2, Cell / 2), TColor(0xF0F0F0)) << "a disabled row's empty check";
    EXPECT_EQ(MarkPixels(2, TColor(0xC8C8C8)), 4 * 12) << "in a lighter frame";
}

} // namespace
