// The drop-down combo and the string combo: the panel as a never-activated popup placed by the
// work areas, closing on focus loss and cancel mode; the combo box's completion, stepping, list
// rows and widths, Esc and Enter, the wheel, the mouse in the list, the item drawing and the
// index rules.
#include "EditorsTestSupport.h"

#include "package/controls/GalleryIcons.h"
#include "package/editors/CCombo_ComboBox.h"
#include "package/editors/CoolCombo.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/VirtualKeys.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace EditorsTest;

namespace {

// A window that records the caption activation it is told.
class TCaptionWindow : public TWinControl
{
public:
    explicit TCaptionWindow(TComponent *AOwner) : TWinControl(AOwner) {}
    std::vector<WPARAM> NCActivate;

protected:
    // The message is noted and then passed on, so the window still behaves as usual.
    void Dispatch(TMessage &Message) override
    {
        if (Message.Msg == WM_NCACTIVATE)
            NCActivate.push_back(Message.WParam);
        TWinControl::Dispatch(Message);
    }
};

class CoolComboTest : public BaseTest::TFormTest
{
protected:
    // The items are added for TCoolComboBox alone; for any other type the argument is ignored, and
    // the compile-time condition keeps Items() from being needed there.
    template <class T = TCoolComboBox>
    T *NewCombo(const QStringList &Items = {}, int X = 10, int Y = 10)
    {
        auto *C = new T(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(X, Y, 140, 21);
        if constexpr (std::is_same_v<T, TCoolComboBox>)
            for (const QString &S : Items)
                C->Items()->Add(S);
        return C;
    }
    // Whole rows that fit the client area, without the frame. The list has to exist, so call it
    // after the combo has been opened.
    static int Rows(TCoolComboBox *C) { return C->ListBox()->ClientHeight() / C->ListBox()->ItemHeight(); }
};

TEST_F(CoolComboTest, TypingCompletesCaseSensitivelyWithTheRestSelected)
{
    TCoolComboBox *C = NewCombo({QStringLiteral("ab"), QStringLiteral("abc")});
    C->EditX()->SetFocus();
    // The item "ab" equals the typed text and adds nothing, so the search goes on to "abc". The
    // added "c" is selected from position 2, and the next typed character would replace it.
    TypeText(C->EditX(), QStringLiteral("ab"));
    EXPECT_EQ(C->Text(), QStringLiteral("abc")) << "an item equal to the text is passed over";
    EXPECT_EQ(C->EditX()->SelStart(), 2);
    EXPECT_EQ(C->EditX()->SelText(), QStringLiteral("c"));

    C->SetText(QString());
    // No item starts with upper-case letters, so the text stays as typed.
    TypeText(C->EditX(), QStringLiteral("AB"));
    EXPECT_EQ(C->Text(), QStringLiteral("AB"));
    // Esc brings the confirmed text back selected: nothing typed, nothing completed.
    C->EditX()->SetText(QStringLiteral("a"));
    // Confirming makes "a" the text that Esc returns to. It was set by code and not typed, and
    // restoring it must not complete it to an item either.
    C->EditX()->ConfirmEditText();
    TypeText(C->EditX(), QStringLiteral("x"));
    PressKey(C->EditX(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(C->Text(), QStringLiteral("a"));
    // Without AutoComplete the typed text stays.
    C->SetAutoComplete(false);
    C->SetText(QString());
    TypeText(C->EditX(), QStringLiteral("a"));
    EXPECT_EQ(C->Text(), QStringLiteral("a"));
}

TEST_F(CoolComboTest, TheListHasOneRowMoreThanFewItemsAndDropDownCountRowsForMany)
{
    struct TCase
    {
        int Items, Rows;
    };
    // Up to the limit there is one row more than items, so 3 items give 4 rows; 8 and 20 items
    // both give 8.
    for (const TCase &K : {TCase{3, 4}, TCase{8, 8}, TCase{20, 8}}) {
        SCOPED_TRACE(K.Items);
        TCoolComboBox *C = NewCombo(ControlsTest::NumberedItems(K.Items));
        C->EditX()->SetFocus();
        C->ShowDropDownPanel();
        ASSERT_TRUE(C->DroppedDown());
        TCoolListBox *L = C->ListBox();
        ASSERT_NE(L, nullptr);
        EXPECT_EQ(Rows(C), K.Rows);
        // The two extra pixels are the frame, one above the rows and one below.
        EXPECT_EQ(L->Height(), K.Rows * L->ItemHeight() + 2);
        EXPECT_EQ(C->DropDownHeight(), L->Height());
        EXPECT_EQ(L->ItemHeight(), L->Font()->Metrics().ascent() + L->Font()->Metrics().descent());
        EXPECT_EQ(L->Width(), C->Width()) << "as wide as the combo";
        EXPECT_TRUE(L->IsPopupWindow());
        // A popup that took the focus would close itself, because the combo closes its panel when
        // the edit loses the focus.
        EXPECT_TRUE(L->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(C->EditX()->Focused()) << "the keyboard stays in the edit";
        // The combo goes while its list is still open, and the next case puts a new one in the
        // same place.
        delete C;
    }
}

TEST_F(CoolComboTest, AutomaticListWidthIsTheWidestItemPlusRoom)
{
    for (int N : {3, 8}) {
        SCOPED_TRACE(N);
        QStringList Items = ControlsTest::NumberedItems(N);
        // One long item makes the widest text differ from the first one, so measuring a single
        // item would not pass.
        Items[1] = QStringLiteral("Dlouhá položka seznamu");
        TCoolComboBox *C = NewCombo(Items);
        C->SetAutoListBoxWidth(true);
        // The minimum is taken out of play here so that the measured width shows; the last part of
        // the test brings it back.
        C->SetMinListBoxWidth(0);
        C->ShowDropDownPanel();
        // The list's own font is used, and it can be read only after the opening, because before
        // that there is no list.
        const QFontMetrics &M = C->ListBox()->Font()->Metrics();
        int Widest = 0;
        for (const QString &S : Items)
            Widest = std::max(Widest, int(M.horizontalAdvance(S)));
        // The widest text plus 25 pixels, and 16 more from eight items on: the loop's 3 and 8 take
        // one branch each.
        EXPECT_EQ(C->DropDownWidth(), Widest + 25 + (N >= 8 ? 16 : 0));
        EXPECT_EQ(C->ListBox()->Width(), C->DropDownWidth());
        delete C;
    }
    // The measuring event has the last word but the minimum.
    TCoolComboBox *C = NewCombo({QStringLiteral("a")});
    C->SetMinListBoxWidth(300);
    // The handler replaces the measured width with 50, and then the minimum lifts it to 300.
    C->OnMeasureListBoxWidth = [](TWinControl *, std::int32_t &W) { W = 50; };
    C->ShowDropDownPanel();
    EXPECT_EQ(C->DropDownWidth(), 300);
}

TEST_F(CoolComboTest, KeysStepThroughTheItemsAndWrap)
{
    TCoolComboBox *C = NewCombo(ControlsTest::NumberedItems(5));
    std::vector<int> Selected;
    // The index is read inside the event, so it must already be the new one when the event comes.
    C->OnSelect = [&](TObject *) { Selected.push_back(C->ItemIndex()); };
    C->EditX()->SetFocus();
    C->SetItemIndex(4);
    PressKey(C->EditX(), Qt::Key_Down);
    EXPECT_EQ(C->ItemIndex(), 0) << "Down on the last shows the first";
    EXPECT_EQ(C->Text(), QStringLiteral("Item 0"));
    EXPECT_EQ(C->EditX()->SelLength(), 6) << "and selects it";
    PressKey(C->EditX(), Qt::Key_Up);
    EXPECT_EQ(C->ItemIndex(), 4);
    C->SetItemIndex(2);
    // The page step from 2 would land below 0, so it goes to the last item instead of stopping at
    // the first.
    PressKey(C->EditX(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(C->ItemIndex(), 4) << "below 0: the last";
    PressKey(C->EditX(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(C->ItemIndex(), 0) << "past the end: the first";
    PressKey(C->EditX(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(C->ItemIndex(), 4);
    PressKey(C->EditX(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(C->ItemIndex(), 0);
    // Six key presses give six entries. The indexes set by code, 4 and 2, do not appear:
    // SetItemIndex raises no OnSelect.
    EXPECT_EQ(Selected, (std::vector<int>{0, 4, 4, 0, 4, 0}));

    // The filter rewrites what the steps show.
    C->OnItemsFilter = [](TObject *, std::int32_t Idx, QString &S) { S = QStringLiteral("#%1 %2").arg(Idx).arg(S); };
    PressKey(C->EditX(), Qt::Key_Down);
    EXPECT_EQ(C->Text(), QStringLiteral("#1 Item 1"));
    // An index below 0 gives an empty text, although the handler alone would have made "#-1 " of
    // it.
    EXPECT_EQ(C->ItemsFilter(-1), QString());
}

TEST_F(CoolComboTest, EscOnAnOpenListOnlyClosesItAndEnterGoesOn)
{
    TCoolComboBox *C = NewCombo(ControlsTest::NumberedItems(3));
    std::vector<WORD> Later;
    C->EditX()->SetFocus();
    C->SetItemIndex(1);
    // Esc restores the confirmed text, so it is set to the current item before the list opens.
    C->EditX()->ConfirmEditText();
    PressKey(C->EditX(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(C->DroppedDown());
    // The highlight in the list starts on the combo's current item.
    EXPECT_EQ(C->ListBoxItemIndex(), 1);
    PressKey(C->EditX(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_FALSE(C->DroppedDown());
    // The panel object still exists after closing, so the real widget is asked as well as the
    // combo's own state.
    EXPECT_FALSE(C->DropDownPanel()->QWidget::isVisible());
    EXPECT_EQ(C->Text(), QStringLiteral("Item 1"));
    EXPECT_EQ(C->ListBoxItemIndex(), -1);
    EXPECT_TRUE(C->EditX()->Focused());

    // Enter closes the list and still confirms the text at its key-up.
    PressKey(C->EditX(), Qt::Key_Down, Qt::AltModifier);
    // On the open list Down moves from item 1 to item 2 and leaves the list open, so Enter has a
    // new text to confirm.
    PressKey(C->EditX(), Qt::Key_Down);
    ASSERT_TRUE(C->DroppedDown());
    PressKey(C->EditX(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(C->DroppedDown());
    EXPECT_EQ(C->EditX()->OldText(), QStringLiteral("Item 2"));
}

TEST_F(CoolComboTest, TheWheelMovesAnOpenListOneLinePerNotch)
{
    TCoolComboBox *C = NewCombo(ControlsTest::NumberedItems(20));
    C->EditX()->SetFocus();
    // A wheel notch is 120 units, negative towards the user. Without a list the message must not
    // fail or create one.
    Wheel(C->EditX(), -120);
    EXPECT_EQ(C->ListBox(), nullptr) << "no list yet: nothing";
    C->ShowDropDownPanel();
    TCoolListBox *L = C->ListBox();
    ASSERT_EQ(L->TopIndex(), 0);
    Wheel(C->EditX(), -120);
    EXPECT_EQ(L->TopIndex(), 1);
    // Two notches in one message scroll two lines, from 1 to 3.
    Wheel(C->EditX(), -240);
    EXPECT_EQ(L->TopIndex(), 3);
    Wheel(L, 120);
    EXPECT_EQ(L->TopIndex(), 2) << "over the list too";
    EXPECT_EQ(C->ItemIndex(), -1) << "the wheel scrolls, it does not select";
}

TEST_F(CoolComboTest, TheIndexReadsMinusOnePastTheItemsAndANegativeOneKeepsTheText)
{
    TCoolComboBox *C = NewCombo(ControlsTest::NumberedItems(3));
    C->SetItemIndex(1);
    EXPECT_EQ(C->Text(), QStringLiteral("Item 1"));
    // With three items the index 3 is one past the end: it is remembered but reads as -1.
    C->SetItemIndex(3);
    EXPECT_EQ(C->ItemIndex(), -1);
    EXPECT_EQ(C->Text(), QStringLiteral("Item 1")) << "stored, the text left";
    C->Items()->Add(QStringLiteral("Item 3"));
    EXPECT_EQ(C->ItemIndex(), 3) << "the stored index counts once it is below the count";
    C->SetItemIndex(-5);
    EXPECT_EQ(C->ItemIndex(), -1);
    // The text is still the one set at the start, though the index has meanwhile read 3. Index and
    // text may therefore disagree after a change from code.
    EXPECT_EQ(C->Text(), QStringLiteral("Item 1"));
}

TEST_F(CoolComboTest, AComboWithoutItemsNeverOpens)
{
    TCoolComboBox *C = NewCombo();
    C->EditX()->SetFocus();
    // The keyboard and the direct call are both tried, and neither may open an empty list.
    PressKey(C->EditX(), Qt::Key_Down, Qt::AltModifier);
    C->ShowDropDownPanel();
    EXPECT_FALSE(C->DroppedDown());
    EXPECT_EQ(C->DropDownPanel(), nullptr) << "the refused panel is freed";
    C->Items()->Add(QStringLiteral("a"));
    // There is an item now, so the switch alone holds the list back.
    C->SetShowPanelOnButtonClick(false);
    SendMouse(C, QEvent::MouseButtonPress, QPoint(137, 10));
    SendMouse(C, QEvent::MouseButtonRelease, QPoint(137, 10));
    EXPECT_FALSE(C->DroppedDown()) << "the button may not open it";
    C->SetShowPanelOnButtonClick(true);
    // The press is enough to open the list; no release is sent.
    SendMouse(C, QEvent::MouseButtonPress, QPoint(137, 10));
    EXPECT_TRUE(C->DroppedDown());
}

TEST_F(CoolComboTest, NearTheBottomOfAWorkAreaTheListOpensUpward)
{
    // One monitor whose work area ends at 760, in force while this object lives.
    const TMonitorOverride Monitors({{TRect(0, 0, 1000, 800), TRect(0, 0, 1000, 760), 96}});
    TCoolComboBox *C = NewCombo(ControlsTest::NumberedItems(20));
    // The offset is the distance from the form's top to the combo's top on the screen. Subtracting
    // it puts the combo's top at 740 and, with its 21 pixels, its bottom at 761, below the work
    // area.
    const int Offset = C->ClientToScreen(TPoint(0, 0)).Y - Form->Top();
    Form->SetBounds(100, 740 - Offset, 400, 300);
    C->EditX()->SetFocus();
    C->ShowDropDownPanel();
    TCoolListBox *L = C->ListBox();
    ASSERT_NE(L, nullptr);
    EXPECT_FALSE(C->DroppingToBottom());
    // Opened upward, the list ends exactly where the combo begins.
    EXPECT_EQ(L->Top() + L->Height(), C->ClientToScreen(TPoint(0, 0)).Y);
    EXPECT_EQ(L->Left(), C->ClientToScreen(TPoint(0, 0)).X);
    // Closed before the form moves, so the next opening has to choose the direction again.
    C->HideDropDownPanel(true);

    Form->SetBounds(100, 100, 400, 300);
    C->ShowDropDownPanel();
    EXPECT_TRUE(C->DroppingToBottom());
    EXPECT_EQ(C->ListBox()->Top(), C->ClientToScreen(TPoint(0, C->Height())).Y);
}

TEST_F(CoolComboTest, TheHighlightedRowIsNavyWithWhiteTextAndItemsShowTheirImages)
{
    TZpDPIInfo *Entry = GetZpCore()->GetDPIInfoForDPI(96);
    Entry->GetCoreZpImageList(ilt16, true)->LoadFromImage(ControlsTest::GalleryIcons(16));
    TCoolComboBox *C = NewCombo(ControlsTest::NumberedItems(4));
    // The object slot carries the plain number 22 in the shape of a pointer. It points to no
    // object, so nothing may dereference or free it.
    C->Items()->SetObjects(2, reinterpret_cast<TObject *>(std::intptr_t(21 + 1)));
    C->SetItemIndex(1);
    C->EditX()->SetFocus();
    C->ShowDropDownPanel();
    TCoolListBox *L = C->ListBox();
    const QImage Img = BaseTest::Grab(L);
    // ItemRect counts from the client area while the grabbed picture includes the frame, hence the
    // shift of one pixel each way.
    auto Row = [&](int Index) {
        TRect R = L->ItemRect(Index);
        R.Offset(1, 1); // the frame
        return R;
    };
    const TRect High = Row(1);
    // TColor keeps blue in the highest byte, so 0x800000 is navy. The probe sits near the right
    // edge, away from the text.
    EXPECT_EQ(BaseTest::PixelAt(Img, High.Right - 3, High.Top + High.Height() / 2), TColor(0x800000));
    int WhiteText = 0;
    for (int X = High.Left; X < High.Left + 40; ++X)
        for (int Y = High.Top; Y < High.Bottom; ++Y)
            if (qGray(Img.pixel(X, Y)) > 0xC0)
                ++WhiteText;
    EXPECT_GT(WhiteText, 5);
    EXPECT_EQ(BaseTest::PixelAt(Img, Row(0).Right - 3, Row(0).Top + 2), clWhite);
    EXPECT_EQ(BaseTest::PixelAt(Img, 0, 0), TColor(0x800000)) << "the navy frame";
    // The printer image at the row's left, the text after it.
    int Dark = 0;
    // Row 2 is not highlighted, so its background is white and any other colour in the first 16
    // columns was drawn on it.
    const TRect Imaged = Row(2);
    for (int X = Imaged.Left; X < Imaged.Left + 16; ++X)
        for (int Y = Imaged.Top; Y < Imaged.Bottom; ++Y)
            if (BaseTest::PixelAt(Img, X, Y) != clWhite)
                ++Dark;
    EXPECT_GT(Dark, 20);

    // The mouse highlights the row under it; a press takes the item.
    std::vector<QString> Picked;
    C->OnSelect = [&](TObject *) { Picked.push_back(C->Text()); };
    const TRect R3 = L->ItemRect(3);
    // The middle of the row, with one pixel added for the frame. Moving changes the highlight; the
    // press that follows selects and closes, without waiting for the release.
    SendMouse(L, QEvent::MouseMove, QPoint(10, (R3.Top + R3.Bottom) / 2 + 1));
    EXPECT_EQ(C->ListBoxItemIndex(), 3);
    SendMouse(L, QEvent::MouseButtonPress, QPoint(10, (R3.Top + R3.Bottom) / 2 + 1));
    EXPECT_EQ(Picked, std::vector<QString>{QStringLiteral("Item 3")});
    EXPECT_EQ(C->ItemIndex(), 3);
    EXPECT_FALSE(C->DroppedDown());
}

TEST_F(CoolComboTest, FocusLossAndCancelModeCloseThePanel)
{
    // The base combo is used here, so the panel is the default one, 40 pixels high, and not the
    // list box.
    auto *C = NewCombo<TCustomCoolCombo>();
    auto *Other = new TCoolEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 100, 100, 21);
    int Lost = 0;
    C->OnKillFocus = [&](TObject *) { ++Lost; };
    C->EditX()->SetFocus();
    SendMouse(C, QEvent::MouseButtonPress, QPoint(137, 10));
    SendMouse(C, QEvent::MouseButtonRelease, QPoint(137, 10));
    ASSERT_TRUE(C->DroppedDown()) << "the button opens the default panel";
    TWinControl *P = C->DropDownPanel();
    EXPECT_NE(dynamic_cast<TCoolComboPanel *>(P), nullptr);
    EXPECT_EQ(P->Width(), C->Width());
    EXPECT_EQ(P->Height(), 40);
    // Opening the panel must not look like a focus loss, or the combo would close it at once.
    EXPECT_EQ(Lost, 0);
    Other->SetFocus();
    EXPECT_FALSE(C->DroppedDown());
    EXPECT_EQ(Lost, 1);

    C->EditX()->SetFocus();
    C->ShowDropDownPanel();
    // The message carries the control that caused it. The cast to TControl comes before the
    // conversion to a number, because the receiver can read back nothing but a TControl address.
    C->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl *>(C->EditX())));
    C->EditX()->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl *>(C)));
    EXPECT_TRUE(C->DroppedDown()) << "its own parts";
    bool Asked = false;
    C->OnIsPanelComponent = [&](TObject *, TControl *Control, bool &) {
        Asked = true;
        return Control == Other;
    };
    // The combo does not know this edit, so it asks the event, and a true result keeps the panel
    // open. With the handler removed the same message closes it.
    C->EditX()->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl *>(Other)));
    EXPECT_TRUE(Asked);
    EXPECT_TRUE(C->DroppedDown()) << "declared a part";
    C->OnIsPanelComponent = nullptr;
    C->EditX()->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl *>(Other)));
    EXPECT_FALSE(C->DroppedDown());
}

TEST_F(CoolComboTest, ThePanelKeepsTheFormCaptionActive)
{
    auto *C = NewCombo<TCustomCoolCombo>();
    auto *Caption = new TCaptionWindow(Form.get());
    Caption->SetParent(Form.get());
    C->ShowDropDownPanel();
    TWinControl *P = C->DropDownPanel();
    // The activation names the window that was active before; the panel tells that window to draw
    // its caption as active, the 1 in the list.
    SendMessage(P->Handle(), WM_ACTIVATE, 1, LPARAM(Caption->Handle()));
    // This message names no window, yet the 0 arrives at the same one.
    SendMessage(P->Handle(), WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(Caption->NCActivate, (std::vector<WPARAM>{1, 0}));
    EXPECT_EQ(SendMessage(P->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 0), 1) << "the menu key is swallowed";
}

TEST_F(CoolComboTest, ScalingScalesTheListSizes)
{
    TCoolComboBox *C = NewCombo(ControlsTest::NumberedItems(3));
    C->SetDropDownWidth(200);
    C->SetDropDownIndent(10);
    C->ScaleBy(3, 2);
    // The list height was not set here, so 225 is its starting 150 times 3 / 2.
    EXPECT_EQ(C->DropDownHeight(), 225);
    EXPECT_EQ(C->DropDownWidth(), 300);
    EXPECT_EQ(C->DropDownIndent(), 15);
    TCustomCoolCombo *Base = NewCombo<TCustomCoolCombo>();
    // The base combo ignores the 50 and reports its own width, whereas the string combo above
    // keeps the 200 it was given.
    Base->SetDropDownWidth(50);
    EXPECT_EQ(Base->DropDownWidth(), Base->Width()) << "automatic: the control's width";
}

} // namespace
