// The group box with its select button, and the radio group.
#include "CheckTestSupport.h"

#include "fixtures/ScreenPixels.h"

#include "package/controls/ZpGroupBox.h"
#include "package/controls/ZpRadioGroup.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStripGenerator.h"
#include "platform/StringList.h"

#include <QCursor>
#include <QEnterEvent>

using namespace CheckTest;

namespace {

class GroupBoxTest : public TCheckFormTest
{
protected:
    void SetUp() override
    {
        TCheckFormTest::SetUp();
        GetZpCore()->GetDPIInfoForDPI(96)->GetCoreZpImageList(ilt16, true)->LoadFromImage(MakePlaceholderStrip(16));
    }
    TZpGroupBox *Box(TGroupBoxStyle Style)
    {
        auto *G = new TZpGroupBox(Form.get());
        G->SetParent(Form.get());
        G->SetAutoSize(false);
        G->SetBounds(10, 10, 300, 140);
        G->SetStyle(Style);
        G->SetCaption(QStringLiteral("Podpis"));
        return G;
    }
    TZpRadioGroup *RadioGroup(int Lines, int Height)
    {
        auto *G = new TZpRadioGroup(Form.get());
        G->SetParent(Form.get());
        G->SetAutoSize(false);
        G->SetBounds(10, 10, 300, Height);
        G->SetCaption(QStringLiteral("Způsob odeslání"));
        for (int i = 0; i < Lines; ++i)
            G->Items()->Add(QStringLiteral("Položka %1").arg(i + 1));
        return G;
    }
};

} // namespace

TEST_F(GroupBoxTest, TheSelectButtonChecksAllThenNoneWithOneChangePerClick)
{
    TZpGroupBox *G = Box(gpBox);
    G->SetSelectBtnVisible(true);
    auto L = Three(false, true, false, G);
    int LastChanges = 0, FirstChanges = 0;
    L[2]->OnChange = [&](TObject *) { ++LastChanges; };
    L[0]->OnChange = [&](TObject *) { ++FirstChanges; };
    auto ButtonImage = [G] {
        const QImage Img = BaseTest::Grab(G);
        const TRect R = G->SelectBtnRect();
        return BaseTest::PixelAt(Img, R.Left + 8, R.Top + 3);
    };
    auto Colour = [](int Index) {
        const QRgb C = PlaceholderColor(Index);
        return TColor(RGB(qRed(C), qGreen(C), qBlue(C)));
    };
    EXPECT_EQ(ButtonImage(), Colour(469));
    const TPoint Button = Centre(G->SelectBtnRect());
    ClickAt(G, Button);
    EXPECT_EQ(States(L), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(LastChanges, 1);
    EXPECT_EQ(FirstChanges, 0);
    EXPECT_EQ(ButtonImage(), Colour(466));
    ClickAt(G, Button);
    EXPECT_EQ(States(L), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(LastChanges, 2);
    EXPECT_EQ(ButtonImage(), Colour(465));
    // A box checked by the user shows at once.
    ClickMark(L[1]);
    EXPECT_EQ(ButtonImage(), Colour(469));

    G->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(Button.X, Button.Y));
    EXPECT_EQ(G->Hint(), QStringLiteral("Rychlé nastavení položek...<br>Vybrat vše / zrušit vše"));
    // Without the button a click there does nothing.
    G->SetSelectBtnVisible(false);
    ClickAt(G, Button);
    EXPECT_EQ(States(L), (std::vector<bool>{false, true, false}));
}

TEST_F(GroupBoxTest, TheClientAreaLeavesRoomForTheCaptionAndTheFrame)
{
    for (TGroupBoxStyle S : {gpBox, gpHeader, gpDetail}) {
        TZpGroupBox *G = Box(S);
        const int TextH = G->CaptionTextHeight();
        EXPECT_GE(TextH, 16);
        auto *Child = new TZpCheckBox(Form.get());
        Child->SetParent(G);
        Child->SetAlign(alClient);
        G->Realign();
        const TRect R = Child->BoundsRect();
        const int Side = S == gpHeader ? 0 : 2;
        EXPECT_EQ(R, TRect(Side, TextH + 2, 300 - Side, 140 - Side)) << int(S);
        delete G;
    }
}

TEST_F(GroupBoxTest, AutoSizeFitsTheChildrenAndTheCaption)
{
    TZpGroupBox *G = Box(gpBox);
    auto *C = new TZpCheckBox(Form.get());
    C->SetParent(G);
    C->SetAutoSizeType(asNone);
    C->SetBounds(40, 60, 100, 20);
    G->SetAutoSize(true);
    const int TextH = G->CaptionTextHeight();
    // The child moves to the client area's corner; the box wraps it.
    EXPECT_EQ(C->Left(), 2);
    EXPECT_EQ(C->Top(), TextH + 2);
    EXPECT_EQ(G->Height(), 20 + TextH + 2 + 2);
    EXPECT_EQ(G->Width(), 100 + 4);
    G->SetCaption(QStringLiteral("Velmi dlouhý popis skupiny, delší než její obsah"));
    G->SetAutoSize(false);
    G->SetAutoSize(true);
    EXPECT_GT(G->Width(), 200);
}

TEST_F(GroupBoxTest, RadioGroupLimitsColumnsAndItemIndex)
{
    TZpRadioGroup *G = RadioGroup(3, 140);
    G->SetColumns(0);
    EXPECT_EQ(G->Columns(), 1);
    G->SetColumns(17);
    EXPECT_EQ(G->Columns(), 16);
    G->SetItemIndex(5);
    EXPECT_EQ(G->ItemIndex(), 2);
    EXPECT_TRUE(G->Buttons(2)->GetChecked(0));
    G->SetItemIndex(-3);
    EXPECT_EQ(G->ItemIndex(), -1);
    EXPECT_FALSE(G->Buttons(2)->GetChecked(0));

    // Deleting a line past the checked one keeps it; deleting the last line lowers it.
    G->Items()->Add(QStringLiteral("Čtvrtá"));
    G->SetItemIndex(2);
    G->Items()->Delete(3);
    EXPECT_EQ(G->ItemIndex(), 2);
    EXPECT_TRUE(G->Buttons(2)->GetChecked(0));
    G->Items()->Delete(2);
    EXPECT_EQ(G->ItemIndex(), 1);
    EXPECT_EQ(G->ButtonCount(), 2);
    EXPECT_TRUE(G->Buttons(1)->GetChecked(0));
    EXPECT_TRUE(G->Buttons(1)->CheckedEnter());
    EXPECT_EQ(G->Buttons(1)->Caption(), QStringLiteral("Položka 2"));
}

TEST_F(GroupBoxTest, RadioGroupClicksSetTheIndexAndFireOnce)
{
    TZpRadioGroup *G = RadioGroup(3, 140);
    TEvents E;
    E.Watch(G);
    ClickMark(G->Buttons(1));
    EXPECT_EQ(G->ItemIndex(), 1);
    EXPECT_EQ(E.Changes, 1);
    EXPECT_EQ(E.Clicks, 1);
    // Set from code: no events.
    G->SetItemIndex(0);
    EXPECT_EQ(E.Changes, 1);
    // The group's veto holds for its buttons.
    G->OnCanChange = [](TObject *, bool &Can) { Can = false; };
    ClickMark(G->Buttons(2));
    EXPECT_EQ(G->ItemIndex(), 0);
}

// The keyboard in a radio group, as in any: the group is one Tab stop (its chosen button, the
// first while none is chosen), the arrows choose the neighbouring button round the group, and the
// group's veto holds for them.
TEST_F(GroupBoxTest, ARadioGroupIsOneTabStopAndItsArrowsChoose)
{
    auto *Before = Make<TZpCheckBox>(10, 160, QStringLiteral("Před"), -1);
    TZpRadioGroup *G = RadioGroup(4, 140);
    auto *After = Make<TZpCheckBox>(10, 190, QStringLiteral("Za"), -1);
    TEvents E;
    E.Watch(G);
    auto Focused = [] { return dynamic_cast<TWinControl *>(QApplication::focusWidget()); };
    auto Key = [&](int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        QWidget *W = QApplication::focusWidget();
        ASSERT_NE(W, nullptr);
        ControlsTest::PressKey(W, QtKey, Mods, QtKey == Qt::Key_Tab ? QStringLiteral("\t") : QString());
    };
    QApplication::setActiveWindow(Form.get());
    // None chosen: Tab stops at the first button and chooses nothing.
    Before->SetFocus();
    ASSERT_EQ(Focused(), Before);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), G->Buttons(0));
    EXPECT_EQ(G->ItemIndex(), -1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), After) << "past the group in one step";
    G->SetItemIndex(1);
    const struct
    {
        int QtKey;
        Qt::KeyboardModifiers Mods;
        TWinControl *Focus; // nullptr: the button of ItemIndex
        int ItemIndex;
        int Changes;
    } Steps[] = {
        {Qt::Key_Tab, Qt::ShiftModifier, nullptr, 1, 0},
        {Qt::Key_Tab, Qt::ShiftModifier, Before, 1, 0},
        {Qt::Key_Tab, Qt::NoModifier, nullptr, 1, 0},
        {Qt::Key_Right, Qt::NoModifier, nullptr, 2, 1},
        {Qt::Key_Down, Qt::NoModifier, nullptr, 3, 2},
        {Qt::Key_Right, Qt::NoModifier, nullptr, 0, 3},
        {Qt::Key_Left, Qt::NoModifier, nullptr, 3, 4},
        {Qt::Key_Up, Qt::NoModifier, nullptr, 2, 5},
        {Qt::Key_Tab, Qt::NoModifier, After, 2, 5},
        {Qt::Key_Tab, Qt::ShiftModifier, nullptr, 2, 5},
    };
    for (const auto &S : Steps) {
        SCOPED_TRACE(testing::Message() << "key " << S.QtKey << " to " << S.ItemIndex);
        Key(S.QtKey, S.Mods);
        EXPECT_EQ(G->ItemIndex(), S.ItemIndex);
        EXPECT_EQ(Focused(), S.Focus ? S.Focus : static_cast<TWinControl *>(G->Buttons(S.ItemIndex)));
        EXPECT_EQ(E.Changes, S.Changes);
    }
    // Refused by the group: the focus moves, the choice stays.
    G->OnCanChange = [](TObject *, bool &Can) { Can = false; };
    Key(Qt::Key_Right);
    EXPECT_EQ(Focused(), G->Buttons(3));
    EXPECT_EQ(G->ItemIndex(), 2);
}

TEST_F(GroupBoxTest, ATallRadioGroupFillsTheFirstColumnThenTheNext)
{
    TZpRadioGroup *G = RadioGroup(14, 110);
    G->SetColumns(2);
    const int TopY = G->CaptionTextHeight() + 2;
    const int C = (G->ClientWidth() - 16) / 2;
    int FirstColumn = 0;
    for (int i = 0; i < G->ButtonCount(); ++i) {
        TZpGroupButton *B = G->Buttons(i);
        EXPECT_GT(B->Height(), 1);
        EXPECT_EQ(B->Width(), C - 4);
        if (B->Left() == 8) {
            EXPECT_EQ(FirstColumn, i) << "the first column is one run";
            ++FirstColumn;
            EXPECT_LE(B->Top() + B->Height(), G->ClientHeight() - 2);
        } else {
            EXPECT_EQ(B->Left(), C + 8);
        }
    }
    ASSERT_GT(FirstColumn, 1);
    ASSERT_LT(FirstColumn, 14);
    // The next button would have passed the bottom; the second column begins at the top and,
    // being the last, takes the rest.
    TZpGroupButton *Last1 = G->Buttons(FirstColumn - 1), *First2 = G->Buttons(FirstColumn);
    EXPECT_GT(Last1->Top() + Last1->Height() + First2->Height(), G->ClientHeight() - 2);
    EXPECT_EQ(First2->Top(), TopY);
    EXPECT_GT(G->Buttons(13)->Top() + G->Buttons(13)->Height(), G->ClientHeight() - 2);
}

TEST_F(GroupBoxTest, RadioGroupReadsItsStateBeforeItsButtons)
{
    TZpRadioGroup *G = RadioGroup(0, 140);
    G->ReadState([G] {
        G->SetItemIndex(4);
        auto *Lines = new TStringList;
        for (const char *S : {"a", "b", "c", "d", "e"})
            Lines->Add(QString::fromUtf8(S));
        G->SetItems(Lines);
        delete Lines;
        EXPECT_EQ(G->ButtonCount(), 0);
    });
    EXPECT_EQ(G->ButtonCount(), 5);
    EXPECT_EQ(G->ItemIndex(), 4);
    EXPECT_TRUE(G->Buttons(4)->GetChecked(0));
    G->SetUseRecoloring(false);
    EXPECT_FALSE(G->Buttons(0)->UseRecoloring());
}

TEST_F(GroupBoxTest, TheCaptionGapIsAsWideWhateverTheAlignment)
{
    // The gap is where the top frame line is broken.
    auto Gap = [this](TAlignFlags Align) {
        TZpGroupBox *G = Box(gpBox);
        G->CaptionInfo()->SetAlignmentHorz(Align);
        G->Repaint();
        const QImage Img = BaseTest::Grab(G);
        const int Y = G->CaptionTextHeight() / 2 - 1;
        const TColor Frame = BaseTest::PixelAt(Img, 1, Y);
        int L = 2, R = 297;
        while (L < R && BaseTest::PixelAt(Img, L, Y) == Frame)
            ++L;
        while (R > L && BaseTest::PixelAt(Img, R, Y) == Frame)
            --R;
        delete G;
        return std::pair{L, R + 1};
    };
    const auto [L1, R1] = Gap(afLeft);
    const auto [L2, R2] = Gap(afRight);
    const auto [L3, R3] = Gap(afCenter);
    EXPECT_EQ(L1, 8);
    EXPECT_EQ(R2, 300 - 8);
    EXPECT_EQ(R1 - L1, R2 - L2);
    EXPECT_NEAR(R3 - L3, R1 - L1, 1);
    EXPECT_NEAR(L3 - 8, 300 - 8 - R3, 1);
}

TEST_F(GroupBoxTest, AnAutoSizedRadioGroupTakesOneColumnAndFitsItsLines)
{
    auto *G = new TZpRadioGroup(Form.get());
    G->SetParent(Form.get());
    G->SetBounds(10, 10, 300, 200);
    G->SetColumns(3);
    G->SetCaption(QStringLiteral("Krátký"));
    for (const char *S : {"Osobně", "Poštou", "Datovou schránkou s dodejkou"})
        G->Items()->Add(QString::fromUtf8(S));
    ASSERT_TRUE(G->AutoSize());
    G->SetAutoSize(false);
    G->SetAutoSize(true);
    EXPECT_EQ(G->Columns(), 1);
    int H = 0, MaxRight = 0;
    for (int i = 0; i < G->ButtonCount(); ++i) {
        H += G->Buttons(i)->Height();
        MaxRight = std::max(MaxRight, G->Buttons(i)->Left() + G->Buttons(i)->Width());
        EXPECT_EQ(G->Buttons(i)->Left(), 8);
    }
    const int TextH = G->CaptionTextHeight();
    EXPECT_EQ(G->Height(), H + TextH + 2 + 2);
    EXPECT_LT(G->Width(), 300);
    EXPECT_EQ(G->Width(), MaxRight + 4 + 8);
    // The widest button, arranged again in the fitted group, has the room its caption needs.
    G->Buttons(2)->SetAutoSizeType(asBoth);
    EXPECT_FALSE(G->Buttons(2)->AutoSizeNow());
    EXPECT_EQ(G->Buttons(2)->Top() + G->Buttons(2)->Height(), TextH + 2 + H);
}

namespace {

// What the screen shows of a button's mark: pixels of the hot ring (blue where the plain one is
// grey) and of the fill that marks a changed value (pale yellow).
struct TMarkLook
{
    int HotRing = 0;
    int ChangeFill = 0;
};

TMarkLook LookOnScreen(TWinControl *Form, TCustomZpRadioCheckControl *B)
{
    const QImage Screen = zptest::OnScreen(Form);
    const TRect R = B->MarkRect();
    const QPoint At = B->mapTo(Form, QPoint(R.Left, R.Top));
    TMarkLook L;
    for (int Y = At.y(); Y < At.y() + R.Height(); ++Y)
        for (int X = At.x(); X < At.x() + R.Width(); ++X) {
            const QColor C = QColor::fromRgb(Screen.pixel(X, Y));
            if (C.blue() - C.red() > 60)
                ++L.HotRing;
            if (C.red() > 0xF0 && C.red() - C.blue() > 30)
                ++L.ChangeFill;
        }
    return L;
}

// The pointer onto a control and off it, as the window system tells a widget.
void PointerOnto(TControl *C)
{
    const QPoint Mid(C->width() / 2, C->height() / 2);
    QCursor::setPos(C->mapToGlobal(Mid));
    const QPointF Local(Mid), Global(C->mapToGlobal(Mid));
    QEnterEvent Enter(Local, Local, Global);
    QApplication::sendEvent(C, &Enter);
}

void PointerOff(TControl *C)
{
    QCursor::setPos(QPoint(5000, 5000));
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(C, &Leave);
}

} // namespace

// A year chosen as on the demo form: the buttons of a radio group look hot while the pointer is
// over them and plain once it has gone on (to a neighbour or away), without any other repaint;
// after another choice the one that was entered looks plain, and the new one carries the mark of
// a change once the focus has gone.
TEST_F(GroupBoxTest, AButtonLooksHotUnderThePointerOnlyAndAChangeIsMarkedAtTheNewChoice)
{
    TZpRadioGroup *G = RadioGroup(5, 50);
    G->SetColumns(5);
    G->SetItemIndex(0);
    G->Buttons(0)->SetGroupValueToEnter();
    auto *Next = Make<TZpCheckBox>(10, 100, QStringLiteral("Aktivní studium"), -1);
    PointerOff(Form.get());
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(LookOnScreen(Form.get(), G->Buttons(i)).HotRing, 0) << i;

    PointerOnto(G->Buttons(3));
    EXPECT_GT(LookOnScreen(Form.get(), G->Buttons(3)).HotRing, 4) << "the pointer came onto \"4\"";
    PointerOff(G->Buttons(3));
    PointerOnto(G->Buttons(4));
    EXPECT_EQ(LookOnScreen(Form.get(), G->Buttons(3)).HotRing, 0) << "the pointer went on to \"5\"";
    EXPECT_GT(LookOnScreen(Form.get(), G->Buttons(4)).HotRing, 4);
    PointerOff(G->Buttons(4));
    EXPECT_EQ(LookOnScreen(Form.get(), G->Buttons(4)).HotRing, 0) << "the pointer went away";

    // "1" clicked, then "3", and the pointer away.
    for (int i : {0, 2}) {
        PointerOnto(G->Buttons(i));
        ClickMark(G->Buttons(i));
        PointerOff(G->Buttons(i));
    }
    ASSERT_EQ(G->ItemIndex(), 2);
    const TMarkLook One = LookOnScreen(Form.get(), G->Buttons(0));
    EXPECT_EQ(One.HotRing, 0);
    EXPECT_EQ(One.ChangeFill, 0) << "\"1\", the entered choice, looks changed";
    Next->SetFocus();
    ASSERT_FALSE(G->Buttons(2)->Focused());
    EXPECT_GT(LookOnScreen(Form.get(), G->Buttons(2)).ChangeFill, 4) << "the new choice carries the change";
    EXPECT_EQ(LookOnScreen(Form.get(), G->Buttons(0)).ChangeFill, 0);
    EXPECT_TRUE(G->Buttons(0)->GetModified()) << "the data stays changed for the form";
}
