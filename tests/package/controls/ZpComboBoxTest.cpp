// The combo box: options, keys, search and completion, the panel's sizes, mouse and grip, its
// painting (pixel probes) and its settings string.
#include "ControlsTestSupport.h"

#include "package/controls/ZpComboBox.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpScrollBar.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/ScrollBars.h"
#include "platform/SizeGrip.h"
#include "platform/Threads.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

using namespace ControlsTest;

namespace {

// Puts combo boxes on the form of the base fixture, which owns them. The numbers in the tests rest
// on rows of 17 pixels and a panel border of 1 pixel on each side.
class ComboBoxTest : public BaseTest::TFormTest
{
protected:
    // Y places a second box clear of the first. The list-only style is applied before the items
    // are added.
    TZpComboBox *NewBox(const QStringList &Items = {}, bool ListOnly = false, int Y = 10)
    {
        auto *C = new TZpComboBox(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(10, Y, 200, 21);
        if (ListOnly)
            C->SetComboBoxPredefinedStyle(ecsZephroStandardDropDownList);
        for (const QString &S : Items)
            C->Items()->Add(S);
        return C;
    }
    static QStringList Numbered(int N) { return NumberedItems(N); }
    // The panels open at their height at once unless a test wants the slide.
    TComboAnimationSetting FNoAnimation{false};
};

TEST_F(ComboBoxTest, OptionsOfTheTwoStyles)
{
    TZpComboBox *C = NewBox();
    EXPECT_EQ(ComboBoxOptionsToInt(C->ComboBoxOptions()), 0x19ED);
    EXPECT_TRUE(C->GetIsEditable());
    // False means that the options equal a predefined style, so there is nothing to store. This
    // holds for both styles, not just for the default one.
    EXPECT_FALSE(C->StoredComboBoxOptions());
    C->SetComboBoxPredefinedStyle(ecsZephroStandardDropDownList);
    EXPECT_EQ(ComboBoxOptionsToInt(C->ComboBoxOptions()), 0x39C5);
    EXPECT_FALSE(C->GetIsEditable()) << "no edit window";
    EXPECT_FALSE(C->GetIsSelectable());
    EXPECT_FALSE(C->StoredComboBoxOptions());

    TZpComboBox *M = NewBox();
    M->SetComboBoxOptions(cCBOZephroStandard | TZpComboBoxOptions{cboColumnEnabled});
    // Columns cannot be edited as one text, so asking for them also makes the box list-only.
    EXPECT_TRUE(M->ComboBoxOptions().Contains(cboOnlyDropDownList));
    EXPECT_TRUE(M->StoredComboBoxOptions());

    // Clearing the automatic height freezes it.
    TZpComboBox *F = NewBox();
    F->SetComboBoxOptions(cCBOZephroStandard - TZpComboBoxOptions{cboDropDownPanelHeightAuto});
    EXPECT_EQ(F->DropDownHeightStyle(), dssInternal);
    F->SetItemHeight(20);
    // The frozen height is 8 rows × 17 + 2 for the border. Eight rows of the new height would need
    // 162, so the panel no longer follows the item height.
    EXPECT_EQ(F->DropDownHeight(), 138);
    EXPECT_FALSE(F->ComboBoxOptions().Contains(cboDropDownPanelHeightAuto));
    F->SetComboBoxOptions(cCBOZephroStandard | TZpComboBoxOptions{cboSorted});
    EXPECT_TRUE(F->Items()->Sorted());
}

TEST_F(ComboBoxTest, ThePanelHeightFollowsTheItems)
{
    struct TCase
    {
        int Items, Height;
        bool Bar;
    };
    // Nine rows still fit without a bar: 9 × 17 + 2 = 155. From ten on, the panel falls back to
    // eight rows with a bar, 8 × 17 + 2 = 138. With no items only the border is left.
    for (const TCase &K : {TCase{9, 155, false}, TCase{10, 138, true}, TCase{3, 53, false}, TCase{0, 2, false}}) {
        SCOPED_TRACE(K.Items);
        TZpComboBox *C = NewBox(Numbered(K.Items));
        C->SetFocus();
        C->SetDroppedDown(true);
        TCustomZpComboBoxPanel *P = C->Panel();
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(P->Height(), K.Height);
        EXPECT_EQ(P->Width(), C->GetEditWidth());
        EXPECT_EQ(P->ScrollBarVisible(), K.Bar);
        EXPECT_EQ(P->SizeGrip(), nullptr) << "both sizes automatic";
        C->SetDroppedDown(false);
        // The next case puts its box in the same place, so this one is removed first.
        delete C;
    }
}

TEST_F(ComboBoxTest, TheOpeningSlidesInEightMillisecondSteps)
{
    SetComboBoxAnimation(true);
    // The clock is replaced before the panel opens, so that the timer of the slide runs on the
    // time the test hands out.
    TManualClock Clock;
    TClockGuard Guard(Clock);
    TZpComboBox *C = NewBox(Numbered(20));
    C->SetFocus();
    C->SetDroppedDown(true);
    TCustomZpComboBoxPanel *P = C->Panel();
    ASSERT_NE(P, nullptr);
    // The full height is divided into five steps of 27.6 pixels, and the first shows as soon as
    // the panel opens: 28.
    EXPECT_EQ(P->Height(), int(std::lround(138 / 5.0)));
    EXPECT_TRUE(C->DroppingDown());
    Clock.Advance(8);
    EXPECT_EQ(P->Height(), int(std::lround(138 / 5.0 * 2)));
    // Late ticks catch up with the time that passed.
    Clock.Advance(16);
    // 16 ms are worth two steps, so the height goes from step 2 (55) straight to step 4 (110).
    EXPECT_EQ(P->Height(), int(std::lround(138 / 5.0 * 4)));
    Clock.Advance(8);
    EXPECT_EQ(P->Height(), 138);
    EXPECT_FALSE(C->DroppingDown());
    // The timer is gone once the last step is reached, 32 ms after opening.
    EXPECT_EQ(C->DropDownTimer(), nullptr);
}

TEST_F(ComboBoxTest, ClosedKeysSkipDisabledItemsAndStopAtTheEnds)
{
    TZpComboBox *C = NewBox(Numbered(5));
    C->Items()->SetItemDisabled(3, true);
    C->SetFocus();
    C->SetItemIndex(2);
    PressKey(C, Qt::Key_Down);
    // Item 3 is disabled, so the selection goes from 2 to 4, and Up takes the same jump back.
    EXPECT_EQ(C->ItemIndex(), 4);
    PressKey(C, Qt::Key_Down);
    EXPECT_EQ(C->ItemIndex(), 4) << "no wrap";
    PressKey(C, Qt::Key_Up);
    EXPECT_EQ(C->ItemIndex(), 2);
    EXPECT_EQ(C->Text(), QStringLiteral("Item 2"));

    TZpComboBox *D = NewBox(Numbered(10), false, 40);
    D->SetFocus();
    PressKey(D, Qt::Key_Down);
    EXPECT_EQ(D->ItemIndex(), 0);
    D->SetItemIndex(-1);
    PressKey(D, Qt::Key_PageDown);
    // From no selection, -1, a page of 7 rows leads to 6. That is one row less than the eight that
    // show.
    EXPECT_EQ(D->ItemIndex(), 6);
    // Up with nothing selected keeps the typed text.
    D->SetItemIndex(-1);
    D->SetText(QStringLiteral("typed"));
    PressKey(D, Qt::Key_Up);
    PressKey(D, Qt::Key_PageUp);
    EXPECT_EQ(D->ItemIndex(), -1);
    EXPECT_EQ(D->Text(), QStringLiteral("typed"));
}

TEST_F(ComboBoxTest, OpenKeysMoveTheHighlightAndEnterOrEscClose)
{
    TZpComboBox *C = NewBox(Numbered(5));
    int Selects = 0, Changes = 0, KeyUps = 0, Chars = 0;
    C->OnSelect = [&](TObject *) { ++Selects; };
    C->OnChange = [&](TObject *) { ++Changes; };
    // The two counters see only Esc, as a key up and as a character, to show whether the key that
    // closes the panel still reaches the handlers.
    C->OnKeyUp = [&](TObject *, WORD &Key, TShiftState) { KeyUps += Key == VK_ESCAPE; };
    C->OnKeyPress = [&](TObject *, QChar &Key) { Chars += Key == QChar(27); };
    // Counts clicks, which would show that Enter or Esc had got past the open panel to the form's
    // button.
    auto *Cancel = new TDefaultButton(Form.get());
    Cancel->SetParent(Form.get());
    C->SetFocus();
    // Without immediate selection the arrows move only the highlight, so the index can stay at -1
    // until Enter takes the row.
    C->SetComboBoxOptions(C->ComboBoxOptions() - TZpComboBoxOptions{cboImmediateSelectByMoveInList});
    PressKey(C, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(C->DroppedDown());
    PressKey(C, Qt::Key_Down);
    PressKey(C, Qt::Key_Down);
    EXPECT_EQ(C->Panel()->AktIndex(), 1) << "the first Down highlights the first row";
    EXPECT_EQ(C->ItemIndex(), -1);
    PressKey(C, Qt::Key_Return);
    EXPECT_FALSE(C->DroppedDown());
    EXPECT_EQ(C->ItemIndex(), 1);
    EXPECT_EQ(Selects, 1);
    EXPECT_EQ(Changes, 0) << "OnSelect takes the place of OnChange";
    EXPECT_EQ(Cancel->Clicks, 0);

    PressKey(C, Qt::Key_Down, Qt::AltModifier);
    // Gives Esc a moved highlight to discard; the selection must still be the row taken by Enter.
    PressKey(C, Qt::Key_Down);
    PressKey(C, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_FALSE(C->DroppedDown());
    EXPECT_EQ(C->ItemIndex(), 1) << "Esc selects nothing";
    EXPECT_EQ(KeyUps, 0);
    EXPECT_EQ(Chars, 0);
    EXPECT_EQ(Cancel->Clicks, 0);
    // The next Esc is an ordinary one again.
    PressKey(C, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    // Only the Esc that closed the panel had its key up and character held back. With the panel
    // closed, the key up arrives as usual.
    EXPECT_EQ(KeyUps, 1);
}

TEST_F(ComboBoxTest, TypingCompletesFromTheFirstMatchingItem)
{
    TZpComboBox *C = NewBox({QStringLiteral("Prime"), QStringLiteral("Parsec")});
    C->SetFocus();
    TypeText(C, QStringLiteral("p"));
    // The typed letter keeps its case and only the rest comes from the item, hence a small p for
    // Prime.
    EXPECT_EQ(C->Text(), QStringLiteral("prime"));
    EXPECT_EQ(C->SelText(), QStringLiteral("rime"));
    EXPECT_EQ(C->ItemIndex(), 0);
    // The completed tail is selected, so the letter replaces it. The search text is then pa, which
    // only Parsec matches.
    TypeText(C, QStringLiteral("a"));
    EXPECT_EQ(C->Text(), QStringLiteral("parsec"));
    EXPECT_EQ(C->SelText(), QStringLiteral("rsec"));
    EXPECT_EQ(C->ItemIndex(), 1);
    // Backspace takes the completed tail away and completes nothing.
    PressKey(C, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(C->Text(), QStringLiteral("pa"));
}

TEST_F(ComboBoxTest, ListOnlySearchStartsAfreshAfterThePause)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    TZpComboBox *C = NewBox({QStringLiteral("Prime"), QStringLiteral("Parsec"), QStringLiteral("Alfa")}, true);
    C->SetFocus();
    TypeText(C, QStringLiteral("p"));
    EXPECT_EQ(C->ItemIndex(), 0);
    // One millisecond short of the pause, so the next letter is added to the search text.
    Clock.Advance(499);
    TypeText(C, QStringLiteral("a"));
    EXPECT_EQ(C->Filter(), QStringLiteral("pa"));
    EXPECT_EQ(C->ItemIndex(), 1);
    // Measured from the last letter. At 500 ms the old text is dropped; otherwise it would now be
    // paa and match nothing.
    Clock.Advance(500);
    TypeText(C, QStringLiteral("a"));
    EXPECT_EQ(C->Filter(), QStringLiteral("a"));
    EXPECT_EQ(C->ItemIndex(), 2);

    // Without completion one letter steps through the items beginning with it.
    TZpComboBox *S = NewBox({QStringLiteral("pa"), QStringLiteral("x"), QStringLiteral("pb"), QStringLiteral("pc")}, true, 40);
    S->SetComboBoxOptions(S->ComboBoxOptions() - TZpComboBoxOptions{cboAutoComplete});
    S->SetFocus();
    std::vector<int> Steps;
    // The clock stands still here, so the stepping does not need the pause. After pc the search
    // wraps to the first item, passing over x each time.
    for (int i = 0; i < 4; ++i) {
        TypeText(S, QStringLiteral("p"));
        Steps.push_back(S->ItemIndex());
    }
    EXPECT_EQ(Steps, std::vector<int>({0, 2, 3, 0}));
}

TEST_F(ComboBoxTest, ValuesOfTheSelectedItem)
{
    TZpComboBox *C = NewBox();
    // The same box seen through its items interface; changes made on either side must show on the
    // other.
    IZpComboItems *Items = C;
    EXPECT_EQ(Items->AddID(QStringLiteral("Brno"), 12), 0);
    Items->AddID(QStringLiteral("Praha"), QStringLiteral("x"));
    // With nothing selected each getter has its own empty answer: Null, -1 or the no-colour value.
    EXPECT_TRUE(C->GetComboID().IsNull());
    EXPECT_EQ(C->GetComboIntID(), -1);
    EXPECT_EQ(C->GetComboTag(), -1);
    EXPECT_EQ(C->GetComboColor(), TColor(cZpNoColor));
    Items->SetItemTag(0, 5);
    Items->SetItemIndexPrg(0);
    EXPECT_EQ(C->Text(), QStringLiteral("Brno"));
    EXPECT_EQ(C->GetComboIntID(), 12);
    // The ID was stored as the number 12 and can be read as a number or as text.
    EXPECT_EQ(C->GetComboStrID(), QStringLiteral("12"));
    EXPECT_EQ(C->GetComboTag(), 5);
    // Text that equals an item selects it, so the ID read next belongs to Praha.
    C->SetText(QStringLiteral("Praha"));
    EXPECT_EQ(C->ItemIndex(), 1);
    EXPECT_EQ(Items->GetComboID(), Variant(QStringLiteral("x")));
    C->SetItemIndex(7);
    EXPECT_EQ(C->ItemIndex(), -1) << "out of range is nothing";
    EXPECT_EQ(C->Text(), QString());

    // Deleting keeps the selection on its item; deleting it selects nothing.
    C->Items()->Add(QStringLiteral("Zlín"));
    C->SetItemIndex(2);
    C->Items()->Delete(0);
    // The index follows the item, not the position: Zlín moves from 2 to 1 when Brno goes.
    EXPECT_EQ(C->ItemIndex(), 1);
    C->DeleteSelected();
    EXPECT_EQ(C->ItemIndex(), -1);
    EXPECT_EQ(C->Text(), QString());
}

TEST_F(ComboBoxTest, PanelMouseAutoScrollsAndSelectsTheRowOfThePress)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    TZpComboBox *C = NewBox(Numbered(40));
    C->SetFocus();
    C->SetDroppedDown(true);
    TCustomZpComboBoxPanel *P = C->Panel();
    ASSERT_NE(P, nullptr);
    ASSERT_TRUE(P->ScrollBarVisible());
    EXPECT_EQ(P->RealDropDownCount(), 8);
    // Row 2 starts at 2 × 17 = 34, and 5 more pixels put the point well inside it.
    const QPoint Row2(20, 2 * 17 + 5);
    SendMouse(P, QEvent::MouseMove, Row2);
    SendMouse(P, QEvent::MouseButtonPress, Row2);
    EXPECT_EQ(P->AktIndex(), 2);
    EXPECT_TRUE(P->AutoScrollTimer()->Enabled());
    const TPoint Below = P->ClientToScreen(TPoint(20, P->ClientHeight() - 2 + 10));
    // No move message follows. The auto-scroll timer reads the position of the cursor itself, so
    // the cursor has to be moved for real.
    Mouse->SetCursorPos(Below);
    TPoint Cur;
    GetCursorPos(Cur);
    EXPECT_EQ(Cur, Below);
    Clock.Advance(100);
    // With the pointer this far below the panel each 100 ms scroll six rows.
    EXPECT_EQ(P->TopIndex(), 6);
    Clock.Advance(100);
    EXPECT_EQ(P->TopIndex(), 12);
    SendMouse(P, QEvent::MouseButtonRelease, QPoint(20, P->ClientHeight() + 10));
    EXPECT_FALSE(C->DroppedDown());
    // The release is below the panel after the rows have moved. What counts is the row that was
    // pressed.
    EXPECT_EQ(C->ItemIndex(), 2);

    // The scroll codes of the bar; the wheel moves the rows, not the highlight.
    C->SetDroppedDown(true);
    // The panel was closed in between, so the pointer is fetched again instead of reusing the old
    // one.
    P = C->Panel();
    P->Perform(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(P->TopIndex(), 0);
    P->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    // A page is one row less than the eight that show, so one row stays in sight.
    EXPECT_EQ(P->TopIndex(), 7);
    P->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    // The last top row is 40 - 8 = 32; a further line down must not go past it.
    EXPECT_EQ(P->TopIndex(), 32);
    P->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(P->TopIndex(), 32);
    const int Highlight = P->AktIndex();
    // The wheel turn of 120 sits in the high word. It is sent to the box, which has the focus, and
    // the box passes it on to its panel.
    C->Perform(CM_MOUSEWHEEL, WPARAM(MAKELPARAM(0, 120)), 0);
    EXPECT_EQ(P->TopIndex(), 32 - GetScrollCount(120, 1));
    EXPECT_EQ(P->AktIndex(), Highlight);
}

TEST_F(ComboBoxTest, TheGripSizesAFixedPanelAndTheSettingsKeepIt)
{
    TZpComboBox *C = NewBox(Numbered(30));
    C->SetComboBoxOptions(cCBOZephroStandard -
                          TZpComboBoxOptions{cboDropDownPanelHeightAuto, cboDropDownPanelWidthAuto});
    C->SetFocus();
    C->SetDroppedDown(true);
    TCustomZpComboBoxPanel *P = C->Panel();
    ASSERT_NE(P, nullptr);
    TSizeGrip *G = P->SizeGrip();
    ASSERT_NE(G, nullptr);
    const TPoint Start = G->ClientToScreen(TPoint(3, 3));
    SendMouse(G, QEvent::MouseButtonPress, QPoint(3, 3));
    // The grip is dragged by the difference between the present size and 302 × 202, so the result
    // does not depend on the size the panel opened with. The border takes 2 pixels, which leaves a
    // client area of 300 × 200.
    const TPoint Target = Start + TPoint(302 - P->Width(), 202 - P->Height());
    // The mouse events expect a point relative to the grip, so the target on the screen is
    // converted back.
    const TPoint Local = Target - G->ClientToScreen(TPoint(0, 0));
    SendMouse(G, QEvent::MouseMove, Local.ToQPoint());
    SendMouse(G, QEvent::MouseButtonRelease, Local.ToQPoint());
    EXPECT_EQ(P->ClientWidth(), 300);
    EXPECT_EQ(P->ClientHeight(), 200);
    EXPECT_EQ(C->DropDownWidth(), 302);
    EXPECT_EQ(C->DropDownHeight(), 202);
    const QString Settings = C->Settings_Get(false);
    EXPECT_TRUE(Settings.contains(QStringLiteral("DDPH"))) << Settings.toStdString();

    // At 144 DPI the same settings give one and a half times the pixels; automatic sizes ignore them.
    auto Wide = BaseTest::ShownForm(400, 300, 144);
    auto *D = new TZpComboBox(Wide.get());
    D->SetParent(Wide.get());
    D->SetComboBoxOptions(cCBOZephroStandard -
                          TZpComboBoxOptions{cboDropDownPanelHeightAuto, cboDropDownPanelWidthAuto});
    D->Settings_Set(Settings);
    // 302 × 144 / 96 = 453, and 202 becomes 303 in the same way.
    EXPECT_EQ(D->DropDownWidth(), 453);
    EXPECT_EQ(D->DropDownHeight(), 303);
    auto *A = new TZpComboBox(Wide.get());
    A->SetParent(Wide.get());
    // This box keeps its automatic sizes, so the height read before must survive the same
    // settings.
    const int Before = A->DropDownHeight();
    A->Settings_Set(Settings);
    EXPECT_EQ(A->DropDownHeight(), Before);

    // An automatic height cannot be dragged.
    TZpComboBox *H = NewBox(Numbered(30), false, 60);
    H->SetComboBoxOptions(cCBOZephroStandard - TZpComboBoxOptions{cboDropDownPanelWidthAuto});
    H->SetFocus();
    H->SetDroppedDown(true);
    TSizeGrip *HG = H->Panel()->SizeGrip();
    ASSERT_NE(HG, nullptr);
    // SizeFor is asked directly, without a drag. Whatever the pointer's height, the answer stays
    // at 8 × 17 + 2.
    EXPECT_EQ(HG->SizeFor(HG->ClientToScreen(TPoint(50, 80))).cy, 138);
}

// ---- painting

class ComboBoxPaintTest : public ComboBoxTest
{
protected:
    // The open panel's picture with its border: client point (x, y) is at (x + 1, y + 1).
    QImage Open(TZpComboBox *C)
    {
        C->SetFocus();
        C->SetDroppedDown(true);
        return Grab(C->Panel());
    }
    int TextWidth(TZpComboBox *C, const QString &S)
    {
        // One pixel is enough, as the bitmap only supplies a canvas for measuring. The font is set
        // from the box's own DPI so that the widths match those in the panel.
        TBitmap B(1, 1);
        C->GetDPIInfo()->SetFontToCoreFont(B.Canvas()->Font());
        return B.Canvas()->TextWidth(S);
    }
};

TEST_F(ComboBoxPaintTest, HighlightItemColoursAndDisabledText)
{
    TZpComboBox *C = NewBox({QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gama")});
    C->Items()->SetItemColor(1, 0x00FF00);
    C->Items()->SetItemDisabled(2, true);
    // Offers a rival colour for row 1 only, to show that the item's own colour takes precedence
    // over the event.
    C->OnGetBackgroundColor = [](TObject *, TOwnerDrawState, int Index, TColor &BK, TColor &) {
        if (Index == 1)
            BK = TColor(0x0000FF);
    };
    C->SetFocus();
    C->SetDroppedDown(true);
    C->Panel()->SetAktIndex(0);
    QImage Img = Grab(C->Panel());
    // Near the right edge, clear of the short texts, so the probes hit only background.
    const int X = Img.width() - 10;
    EXPECT_EQ(BaseTest::PixelAt(Img, X, 1 + 5), TColor(0xD77800)) << "the highlighted row";
    EXPECT_EQ(BaseTest::PixelAt(Img, X, 1 + 17 + 5), TColor(0x00FF00)) << "the item's colour wins";
    C->Panel()->SetAktIndex(1);
    Img = Grab(C->Panel());
    EXPECT_EQ(BaseTest::PixelAt(Img, X, 1 + 17 + 5), TColor(0x00FF00)) << "also over the highlight";
    // The text of the highlighted row is white, that of a disabled item grey.
    auto Extremes = [&](int Row, bool Darkest) {
        int Best = Darkest ? 255 : 0;
        for (int y = 1 + Row * 17; y < 1 + Row * 17 + 17; ++y)
            for (int x = 2; x < 40; ++x) {
                const int R = qRed(Img.pixel(x, y));
                Best = Darkest ? std::min(Best, R) : std::max(Best, R);
            }
        return Best;
    };
    C->Panel()->SetAktIndex(0);
    Img = Grab(C->Panel());
    // The highlight 0xD77800 has no red at all, so 255 can only come from white text.
    EXPECT_EQ(Extremes(0, false), 255);
    const int Grey = Extremes(2, true);
    // A range rather than one value, since smoothed glyph edges blend the text colour with the
    // background.
    EXPECT_GE(Grey, 100);
    EXPECT_LE(Grey, 140);
    EXPECT_LT(Extremes(1, true), 60) << "ordinary text is black";
}

TEST_F(ComboBoxPaintTest, FindStringMarksWordsRegardlessOfCaseAndDiacritics)
{
    TZpComboBox *C = NewBox({QStringLiteral("Jantar Novátor"), QStringLiteral("Dvořiště")});
    C->SetFindString(QStringLiteral("nov  jan"));
    // The double space is reduced to one, so no empty word is searched for.
    EXPECT_EQ(C->FindString(), QStringLiteral("nov jan"));
    const QImage Img = Open(C);
    // The top line of the row, where the probes are meant to meet the mark and not the letters.
    const int Y = 1 + 1;
    const int Nov = 1 + 1 + TextWidth(C, QStringLiteral("Jantar ")) + TextWidth(C, QStringLiteral("nov")) / 2;
    // The colour goes by the word's place in the search text: nov comes first there, although it
    // stands second in the item.
    EXPECT_EQ(BaseTest::PixelAt(Img, Nov, Y), TColor(RGB(255, 150, 255)));
    const int Jan = 1 + 1 + TextWidth(C, QStringLiteral("jan")) / 2;
    EXPECT_EQ(BaseTest::PixelAt(Img, Jan, Y), TColor(RGB(150, 150, 255)));

    C->SetDroppedDown(false);
    C->SetFindString(QStringLiteral("dvor"));
    const QImage D = Open(C);
    const int Row = 1 + 17 + 1;
    const int W = TextWidth(C, QStringLiteral("dvor"));
    // The mark must end with the fourth letter. The probes keep 2 pixels inside and 3 outside to
    // allow for the small difference between the widths of dvor and Dvoř.
    EXPECT_EQ(BaseTest::PixelAt(D, 1 + 1 + W - 2, Row), TColor(RGB(255, 150, 255))) << "four letters";
    EXPECT_EQ(BaseTest::PixelAt(D, 1 + 1 + W + 3, Row), C->GetControlColor());
}

TEST_F(ComboBoxPaintTest, ColumnsStartAfterTheirMargins)
{
    TZpComboBox *C = NewBox({QStringLiteral("A¦B¦C")});
    C->SetComboBoxOptions(cCBOZephroStandardDropDownList | TZpComboBoxOptions{cboColumnEnabled});
    for (int i = 0; i < 3; ++i)
        C->ComboColumns()->Add();
    std::vector<int> Lefts;
    C->OnDrawColumn = [&](TObject *, int, int, TRect R) { Lefts.push_back(R.Left); };
    Open(C);
    // Later rows or repaints may add more entries, so only the first three are compared.
    ASSERT_GE(Lefts.size(), 3u);
    EXPECT_EQ(std::vector<int>(Lefts.begin(), Lefts.begin() + 3), std::vector<int>({3, 57, 111}));
    C->SetDroppedDown(false);
    C->ComboColumns()->ComboColumn(1)->SetVisible(false);
    Lefts.clear();
    Open(C);
    ASSERT_GE(Lefts.size(), 2u);
    // The third column moves up from 111 to the place of the hidden one.
    EXPECT_EQ(Lefts[1], 57) << "a hidden column takes no space";
}

} // namespace
