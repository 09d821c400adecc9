// The combo base: the panel's sizes and placement, opening and closing; the combo box's item
// list with its columns.
#include "ControlsTestSupport.h"

#include "package/controls/ZpComboBox.h"
#include "package/visual/ZpPanel.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

using namespace ControlsTest;

namespace {

// Replaces the monitor list that Screen reports for as long as the object lives. The destructor
// hands over an empty list, and it runs also when an ASSERT leaves the test early, so later tests
// do not place panels on made-up monitors. Copying is deleted because a copy's destructor would
// drop the list while the original still relies on it.
class MonitorOverride
{
public:
    explicit MonitorOverride(const std::vector<TMonitorSpec> &M) { Screen->OverrideMonitors(M); }
    ~MonitorOverride() { Screen->OverrideMonitors({}); }
    MonitorOverride(const MonitorOverride &) = delete;
    MonitorOverride &operator=(const MonitorOverride &) = delete;
};

class ComboTest : public BaseTest::TFormTest
{
protected:
    // The form becomes both owner and parent, and the tests never delete a combo themselves. The
    // height is fixed at 21, so a test chooses only place and width.
    template <class T = TZpCombo>
    T *NewCombo(int X = 10, int Y = 10, int W = 200)
    {
        auto *E = new T(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(X, Y, W, 21);
        return E;
    }
};

TEST_F(ComboTest, DefaultSizesGiveEightRowsAsWideAsTheEditPart)
{
    TZpCombo *C = NewCombo();
    EXPECT_EQ(C->ItemHeight(), 17);
    EXPECT_EQ(C->DropDownCount(), 8);
    // Eight rows of 17 make 136. The other 2 match the border that the next test finds in the
    // panel's width.
    EXPECT_EQ(C->DropDownHeight(), 138);
    EXPECT_EQ(C->DropDownWidth(), C->GetEditWidth());
    EXPECT_EQ(C->ButtonImgIdxNormal(), 132);
    EXPECT_TRUE(C->Button1()->TimeBtnState().Contains(tbCannotHaveFocus));
    EXPECT_FALSE(C->StoredDropDownHeight());

    // Automatic sizes ignore a set; fixed ones keep it whatever the count.
    C->SetDropDownHeight(300);
    EXPECT_EQ(C->DropDownHeight(), 138);
    C->SetDropDownHeightStyle(dssFixed);
    C->SetDropDownHeight(300);
    C->SetDropDownCount(3);
    C->SetDropDownHeight(300);
    // An automatic height for three rows would be 3 * 17 + 2 = 53, so 300 can only come from the
    // fixed style. The height also counts as stored now, which it did not under the automatic
    // style.
    EXPECT_EQ(C->DropDownHeight(), 300);
    EXPECT_TRUE(C->StoredDropDownHeight());
}

TEST_F(ComboTest, ThePanelIsATopMostPopupThatNeverTakesTheFocus)
{
    TZpCombo *C = NewCombo();
    // The combo has to hold the focus before it opens, otherwise the focus check further down
    // would say nothing about whether the panel took it.
    C->SetFocus();
    C->SetDroppedDown(true);
    TWinControl *P = C->DropDownPanel();
    ASSERT_NE(P, nullptr);
    EXPECT_TRUE(P->IsPopupWindow());
    EXPECT_TRUE(P->isWindow());
    EXPECT_EQ(P->Parent(), C);
    EXPECT_EQ(P->Owner(), C);
    // The qualified call asks Qt's own visibility state, whatever the platform class declares
    // under the same name.
    EXPECT_TRUE(P->QWidget::isVisible());
    EXPECT_TRUE(P->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(P->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(P->CanFocus());
    EXPECT_TRUE(C->Focused());
    // Its bounds are screen coordinates: right below the edit part.
    const TPoint Below = C->ClientToScreen(TPoint(0, C->ClientHeight()));
    // The edit part is centred in the client area, so half of the height difference corrects the
    // client's bottom to the edit's bottom. An edit of 21 in a client of 25 gives (21 - 25) / 2 =
    // -2, and the panel starts two pixels higher.
    EXPECT_EQ(P->Top(), Below.Y + (C->GetEditHeight() - C->ClientHeight()) / 2);
    EXPECT_EQ(TPoint::FromQPoint(P->mapToGlobal(QPoint(0, 0))), TPoint(P->Left(), P->Top()));
    EXPECT_EQ(P->ClientWidth(), P->Width() - 2) << "WS_BORDER";
}

TEST_F(ComboTest, ThePanelStaysInsideTheWorkAreasOfTwoMonitors)
{
    // Two monitors side by side, each 1000 wide and 800 high, with the lowest 40 lines outside the
    // work area.
    const MonitorOverride Monitors({{TRect(0, 0, 1000, 800), TRect(0, 0, 1000, 760), 96},
        {TRect(1000, 0, 2000, 800), TRect(1000, 0, 2000, 760), 96}});
    // At the bottom of the work area: it opens upward, touching the edit.
    TZpCombo *Low = NewCombo(10, 10);
    Form->SetBounds(0, 0, 400, 300);
    const int EditTop = Low->ClientToScreen(TPoint(0, 0)).Y;
    // The form is first put at 0 only to measure: EditTop - 10 is how far the form's client area
    // lies below its top. With an offset of 30 the form goes to 690 and the combo to 690 + 30 + 10
    // = 730. Its bottom is then 751, which leaves 9 lines up to 760, far too few for a panel of
    // 138.
    Form->SetBounds(0, 760 - 40 - (EditTop - 10), 400, 300);
    Low->SetDroppedDown(true);
    TWinControl *P = Low->DropDownPanel();
    ASSERT_NE(P, nullptr);
    EXPECT_FALSE(Low->DroppingToBottom());
    // Mirror of the correction used when opening downward: this is the top of the centred edit,
    // and the panel's bottom has to meet it.
    const int Top = Low->ClientToScreen(TPoint(0, (Low->ClientHeight() - Low->GetEditHeight()) / 2)).Y;
    EXPECT_EQ(P->Top() + P->Height(), Top);
    Low->SetDroppedDown(false);

    // At the right edge of the second monitor: moved left into it.
    Form->SetBounds(1700, 100, 400, 300);
    TZpCombo *Right = NewCombo(100, 60, 280);
    // Under the automatic style the panel is as wide as the edit part, so the fixed style comes
    // first to make 400 count.
    Right->SetDropDownWidthStyle(dssFixed);
    Right->SetDropDownWidth(400);
    Right->SetDroppedDown(true);
    P = Right->DropDownPanel();
    ASSERT_NE(P, nullptr);
    EXPECT_TRUE(Right->DroppingToBottom());
    // The combo starts at 1800 or further right, so a panel of 400 would end past 2200. It has to
    // move left to 1600 to end at 2000, while keeping its full width.
    EXPECT_EQ(P->Left() + P->Width(), 2000);
    EXPECT_EQ(P->Width(), 400);
}

TEST_F(ComboTest, TheButtonOpensAndClosesAndReportsOnlyTheOpening)
{
    TZpCombo *C = NewCombo();
    int Clicks = 0, Shows = 0, Hides = 0;
    C->OnButtonClick = [&](TObject *) { ++Clicks; };
    C->OnDDPShow = [&](TObject *) { ++Shows; };
    C->OnDDPHide = [&](TObject *) { ++Hides; };
    C->SetFocus();
    QWidget *B = C->Button1();
    SendMouse(B, QEvent::MouseButtonPress, QPoint(5, 5));
    SendMouse(B, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_TRUE(C->DroppedDown());
    EXPECT_EQ(Clicks, 1);
    SendMouse(B, QEvent::MouseButtonPress, QPoint(5, 5));
    SendMouse(B, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_FALSE(C->DroppedDown());
    EXPECT_EQ(Clicks, 1) << "closing reports nothing";
    EXPECT_EQ(Shows, 1);
    EXPECT_EQ(Hides, 1);
    // Closing hides the panel but does not remove it: the pointer is still used here after the
    // combo has closed.
    EXPECT_FALSE(C->DropDownPanel()->QWidget::isVisible());

    // Ctrl+F4 toggles; F4 alone is not this control's.
    PressKey(C, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(C->DroppedDown());
    PressKey(C, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(C->DroppedDown());
    PressKey(C, Qt::Key_F4);
    EXPECT_FALSE(C->DroppedDown());
    // Alt+Down opens as the button does.
    PressKey(C, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(C->DroppedDown());
    // There were three openings but two clicks: Alt+Down reports a click as the button does, the
    // opening by Ctrl+F4 does not.
    EXPECT_EQ(Clicks, 2);
}

TEST_F(ComboTest, FocusLossCancelModeAndReadOnlyClose)
{
    TZpCombo *C = NewCombo();
    auto *Other = new TZpEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 100, 100, 21);
    C->SetFocus();
    C->SetDroppedDown(true);
    ASSERT_TRUE(C->DroppedDown());
    Other->SetFocus();
    EXPECT_FALSE(C->DroppedDown()) << "the focus went elsewhere on the form";

    C->SetFocus();
    C->SetDroppedDown(true);
    // The last parameter names the control the message is about. The combo stays open when that is
    // itself and closes when it is another control.
    C->Perform(CM_CANCELMODE, 0, LPARAM(C));
    EXPECT_TRUE(C->DroppedDown()) << "its own cancel mode";
    C->Perform(CM_CANCELMODE, 0, LPARAM(Other));
    EXPECT_FALSE(C->DroppedDown());

    C->SetReadOnly(true);
    C->SetDroppedDown(true);
    EXPECT_FALSE(C->DroppedDown()) << "a read-only combo never opens";
    // Either no panel or a hidden one will do. The null test stands first so that the second half
    // never goes through a null pointer.
    EXPECT_EQ(C->DropDownPanel() == nullptr || !C->DropDownPanel()->QWidget::isVisible(), true);
}

// ---- items

class TItemsOwner;
using TItems = TZpComboStrings<TItemsOwner>;

// The owner's side of the list, recording what it is told.
class TItemsOwner
{
public:
    int Index = -1;
    std::vector<int> Selected;
    int Changes = 0;
    // The list gets a reference and can move the index without a call. Such a silent shift leaves
    // Selected untouched, while a real selection goes through DoSelectItemIndex and is recorded,
    // which lets the deletion test tell the two apart.
    int &ItemIndexField() { return Index; }
    void DoSelectItemIndex(int I)
    {
        Selected.push_back(I);
        Index = I;
    }
    void ItemsChanged() { ++Changes; }
    void ItemsCleared() {}
};

TEST(ComboItems, NewItemsSortingAndDuplicates)
{
    TItemsOwner O;
    TItems L(&O);
    EXPECT_EQ(L.Add(QStringLiteral("b")), 0);
    // The reference is read only up to the next Add, so the test does not depend on records
    // staying in place when the list grows.
    const TZpStringItem &I = L.Item(0);
    EXPECT_TRUE(I.FID.IsNull());
    EXPECT_EQ(I.FIcon1Index, -1);
    EXPECT_EQ(I.FIcon2Index, -1);
    EXPECT_EQ(I.FIndent, 0);
    EXPECT_EQ(I.FColor, cZpNoColor);
    EXPECT_EQ(I.FFontColor, cZpNoColor);
    EXPECT_EQ(I.FTag, 0);
    EXPECT_FALSE(I.FDisabled);
    L.Add(QStringLiteral("a"));
    L.AddIcons(QStringLiteral("c"), 3, 5);
    L.SetSorted(true);
    EXPECT_EQ(L.ToStringList(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(L.GetIcon2Index(2), 5) << "records move whole";

    // dupIgnore gives the existing index; dupAccept inserts before the equal items.
    EXPECT_EQ(L.Add(QStringLiteral("B")), 1);
    EXPECT_EQ(L.Count(), 3);
    L.SetDuplicates(dupAccept);
    // The ID 7 marks the old "b". After the insert the new one, with icon 9, is at 1 and the mark
    // is found at 2, which proves on which side of its equal the new item went.
    L.SetID(1, 7);
    EXPECT_EQ(L.AddIconID(QStringLiteral("b"), 9, 8), 1);
    EXPECT_EQ(L.Count(), 4);
    EXPECT_EQ(L.GetIcon1Index(1), 9);
    EXPECT_EQ(L.GetID(2), Variant(7));
    L.SetDuplicates(dupError);
    EXPECT_THROW(L.Add(QStringLiteral("a")), EStringListError);
    EXPECT_EQ(L.Count(), 4);
    // "x" is not in the list, so these two errors are not about duplicates: a sorted list refuses
    // a text at a position chosen by the caller, since that could break its order.
    EXPECT_THROW(L.SetStrings(0, QStringLiteral("x")), EStringListError);
    EXPECT_THROW(L.Insert(0, QStringLiteral("x")), EStringListError);
}

TEST(ComboItems, IdsIndexesAndErrors)
{
    TItemsOwner O;
    TItems L(&O);
    L.AddIconID(QStringLiteral("x"), -1, 7);
    // Numbers and a string are mixed on purpose: a search for 8 passes all three IDs and so also
    // compares a number with "abc", which must give no match and no error.
    L.AddIconID(QStringLiteral("y"), -1, QStringLiteral("abc"));
    L.AddIconID(QStringLiteral("z"), -1, 7);
    EXPECT_EQ(L.IndexOfID(7), 2) << "the later duplicate";
    EXPECT_EQ(L.IndexOfID(8), -1);
    EXPECT_EQ(L.IndexOfID(QStringLiteral("abc")), 1);
    try {
        (void)L.Strings(5);
        FAIL() << "no error";
    } catch (const EStringListError &E) {
        EXPECT_EQ(E.Message, QStringLiteral("List index out of bounds (5)"));
    }
    // The bad values are one below the first index, the first index past the end (3 of three
    // items) and a capacity smaller than the count. The list must come out of each refusal
    // unchanged.
    EXPECT_THROW(L.SetItemTag(-1, 1), EStringListError);
    EXPECT_THROW(L.Exchange(0, 3), EStringListError);
    EXPECT_THROW(L.SetCapacity(1), EStringListError);
    EXPECT_EQ(L.ToStringList(), QStringList({"x", "y", "z"}));
    // An attribute set tells nobody.
    const int Before = O.Changes;
    L.SetItemColor(0, 0xFF);
    EXPECT_EQ(O.Changes, Before);
}

TEST(ComboItems, DeletingKeepsTheOwnersSelectionOnItsItem)
{
    TItemsOwner O;
    TItems L(&O);
    for (const char *S : {"a", "b", "c", "d"})
        L.Add(QString::fromLatin1(S));
    // Set directly, so "c" is the selected item while Selected stays empty.
    O.Index = 2;
    const int Before = O.Changes;
    L.Delete(0);
    EXPECT_EQ(O.Index, 1);
    EXPECT_TRUE(O.Selected.empty()) << "a lower item goes without a selection";
    EXPECT_EQ(O.Changes, Before + 1) << "one notice for the deletion";
    // After the first deletion the list is b, c, d, so index 1 is the selected "c" itself. This
    // time the owner is told through a selection of -1.
    L.Delete(1);
    EXPECT_EQ(O.Selected, std::vector<int>({-1}));
    EXPECT_EQ(O.Index, -1);
    L.Clear();
    EXPECT_EQ(L.Count(), 0);
    EXPECT_EQ(L.Capacity(), 0);
}

TEST(ComboItems, TheTextFormKeepsBothIcons)
{
    TItemsOwner O;
    TItems L(&O);
    L.AddIcons(QStringLiteral("a"), 3, -1);
    L.AddIcons(QStringLiteral("b"), -1, 5);
    L.AddIcons(QStringLiteral("c"), 1, 2);
    L.Add(QStringLiteral("d"));
    // An item's line is its text, then the first icon, then the second. Missing icons are left out
    // at the end, but -1 is written for the first one when a second follows, to keep its place.
    // The last line ends with a line break too.
    EXPECT_EQ(L.Text(), QStringLiteral("a|3\r\nb|-1|5\r\nc|1|2\r\nd\r\n"));
    const QString T = L.Text();
    L.SetText(T);
    ASSERT_EQ(L.Count(), 4);
    EXPECT_EQ(L.GetIcon1Index(0), 3);
    EXPECT_EQ(L.GetIcon1Index(1), -1);
    EXPECT_EQ(L.GetIcon2Index(1), 5) << "a lone second icon reads back as the second";
    EXPECT_EQ(L.GetIcon2Index(2), 2);

    struct TCase
    {
        const char *Text;
        QStringList Items;
        int Item, Icon1;
    };
    // A last line without a line break still counts. A bar with nothing or no number behind it
    // gives icon -1, "|4" is an item with empty text and icon 4, and an empty line between two
    // line breaks becomes an item of its own.
    const TCase Cases[] = {
        {"x\r\ny|2", {"x", "y"}, 1, 2},
        {"x\r\ny|2", {"x", "y"}, 0, -1},
        {"abc|", {"abc"}, 0, -1},
        {"|4", {""}, 0, 4},
        {"q|z\r\n\r\n", {"q", ""}, 0, -1},
    };
    // One list serves all the cases, so each SetText must also replace the items and icons of the
    // case before.
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Text);
        L.SetText(QString::fromUtf8(C.Text));
        EXPECT_EQ(L.ToStringList(), C.Items);
        EXPECT_EQ(L.GetIcon1Index(C.Item), C.Icon1);
    }
}

TEST(ComboItems, ColumnTexts)
{
    const QChar Sep(0x00A6);
    const QString ABC = QStringLiteral("A¦B¦C");
    EXPECT_EQ(ZpComboColumnText(ABC, 1, Sep), QStringLiteral("B"));
    EXPECT_EQ(ZpComboColumnText(ABC, 2, Sep), QStringLiteral("C"));
    EXPECT_EQ(ZpComboColumnText(ABC, 3, Sep), QString());
    // Columns count from 0. Writing column 4 of a text that has only column 0 adds the four
    // missing separators, whereas reading a column past the end just gives an empty text.
    EXPECT_EQ(ZpComboSetColumnText(QStringLiteral("A"), 4, Sep, QStringLiteral("x")), QStringLiteral("A¦¦¦¦x"));
    EXPECT_EQ(ZpComboSetColumnText(QString(), 0, Sep, QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(ZpComboSetColumnText(ABC, 1, Sep, QStringLiteral("yy")), QStringLiteral("A¦yy¦C"));
}

} // namespace
