/*
 * Drives TZpSearchPanel through direct calls and synthetic mouse events and checks selection, hot
 * entry, hints, scrolling and popup menus. The fixture creates panels on the test form, and their
 * click handler writes "text|link" into one shared list, which the tests compare with what they
 * expect. ItemPoint turns an entry's index into a point to aim the mouse at. A Click is often
 * followed by a Hover at the same point, because the first move without a button is what ends a
 * press.
 */
#include "ListsTestSupport.h"

#include "package/lists/ZpSearchPanel.h"
#include "package/visual/ZpMenu.h"
#include "platform/Menus.h"
#include "platform/StringList.h"
#include "platform/Threads.h"

#include <QTimer>

namespace {

using namespace ListsTest;

class ZpSearchPanelTest : public TListTest
{
protected:
    // Panels are owned by the form and all get the same position, so a second one in a test lies
    // over the first. That does no harm, as the events are sent to a given panel directly. Their
    // clicks all end up in the same Clicks list.
    TZpSearchPanel *MakePanel(int Height = 200)
    {
        auto *P = new TZpSearchPanel(Form.get());
        P->SetParent(Form.get());
        P->SetBounds(10, 10, 240, Height);
        P->OnClickItem = [this](TObject *, TZpSearchItem *Item, const QString &Link) {
            Clicks.push_back(Item->Text() + QStringLiteral("|") + Link);
        };
        return P;
    }
    // The client point in the middle of entry Index at the current scroll position.
    QPoint ItemPoint(TCustomZpSearchPanel *P, int Index, int X = 120)
    {
        // Entries have no fixed height, since headings are taller, so the heights above are added
        // up. With a scroll position of 30 and entries 20 high, index 2 gives -30 + 40 + 10 = 20.
        // The result is stale once the panel scrolls and must then be computed again.
        int Top = -P->ScrollPosY();
        for (int i = 0; i < Index; ++i)
            Top += P->GetItemByIndex(i)->ItemHeight();
        return QPoint(X, Top + P->GetItemByIndex(Index)->ItemHeight() / 2);
    }
    // One "text|link" string per reported click, in order. Tests clear it between gestures.
    QStringList Clicks;
};

// The groups sit at indexes 0 and 2 and the entries at 1 and 3. Next therefore goes from no
// selection to 1, then 3, then wraps to 1, and Prior from 1 wraps back to 3.
TEST_F(ZpSearchPanelTest, NextAndPriorWrapOverTheEntriesAndSkipGroups)
{
    auto *P = MakePanel();
    P->AddItemGroup(QStringLiteral("Studium"), 5);
    P->AddItemButton(QStringLiteral("A"), 1);
    P->AddItemGroup(QStringLiteral("Věda"), 5);
    P->AddItemButton(QStringLiteral("B"), 1);
    P->Next();
    EXPECT_EQ(P->SelectIndex(), 1);
    P->Next();
    EXPECT_EQ(P->SelectIndex(), 3);
    P->Next();
    EXPECT_EQ(P->SelectIndex(), 1);
    P->Prior();
    EXPECT_EQ(P->SelectIndex(), 3);
    EXPECT_TRUE(P->GetItemByIndex(3)->Selected());
    EXPECT_FALSE(P->GetItemByIndex(1)->Selected());
    P->SetSelectIndex(-1);
    P->Prior();
    EXPECT_EQ(P->SelectIndex(), 3) << "Prior without a selection starts at the last entry";

    // With a single entry both directions wrap onto the entry itself, so the selection stays at 0.
    auto *Only = MakePanel();
    Only->AddItemButton(QStringLiteral("A"), 1);
    Only->Next();
    ASSERT_EQ(Only->SelectIndex(), 0);
    Only->Next();
    Only->Prior();
    EXPECT_EQ(Only->SelectIndex(), 0);

    // With nothing but headings there is no entry to stop at. Next has to give up and leave the
    // selection empty instead of searching round and round.
    auto *Groups = MakePanel();
    Groups->AddItemGroup(QStringLiteral("G"), -1);
    Groups->Next();
    EXPECT_EQ(Groups->SelectIndex(), -1);
    // Out-of-range indexes are ignored.
    Groups->SetSelectIndex(7);
    EXPECT_EQ(Groups->SelectIndex(), -1);
}

TEST_F(ZpSearchPanelTest, GroupIsABoldHeadingWithoutIconNeverHotAndDeafToClicks)
{
    auto *P = MakePanel();
    P->AddItemGroup(QStringLiteral("Skupina"), 5);
    P->AddItemButton(QStringLiteral("Skupina"), QStringLiteral("nápověda"), QStringLiteral("lnk"), 5);
    // These pointers are used again after two more items are added, so adding must not move or
    // recreate existing items.
    TZpSearchItem *G = P->GetItemByIndex(0), *B = P->GetItemByIndex(1);
    EXPECT_EQ(G->SearchItemType(), sitGroup);
    EXPECT_GT(G->ItemHeight(), B->ItemHeight()) << "a heading is set larger";
    // An image index changes nothing on a heading and draws the icon on an entry.
    P->AddItemGroup(QStringLiteral("Skupina"), -1);
    P->AddItemButton(QStringLiteral("Skupina"), QStringLiteral("nápověda"), QStringLiteral("lnk"), -1);
    EXPECT_EQ(G->Bitmap()->ToImage(), P->GetItemByIndex(2)->Bitmap()->ToImage());
    EXPECT_NE(B->Bitmap()->ToImage(), P->GetItemByIndex(3)->Bitmap()->ToImage());

    Hover(P, ItemPoint(P, 0));
    EXPECT_EQ(P->HotIndex(), -1);
    // The heading swallows the click: no selection and no entry in Clicks. The same sequence on
    // index 1 below gives both, which shows that the clicks really arrive.
    Click(P, ItemPoint(P, 0));
    Hover(P, ItemPoint(P, 0));
    EXPECT_EQ(P->SelectIndex(), -1);
    EXPECT_TRUE(Clicks.isEmpty());

    Hover(P, ItemPoint(P, 1));
    EXPECT_EQ(P->HotIndex(), 1);
    EXPECT_EQ(P->Hint(), QStringLiteral("nápověda"));
    Click(P, ItemPoint(P, 1));
    Hover(P, ItemPoint(P, 1));
    EXPECT_EQ(P->SelectIndex(), 1);
    EXPECT_EQ(Clicks, QStringList{QStringLiteral("Skupina|lnk")});
}

TEST_F(ZpSearchPanelTest, FewPointsAreAClickAndFourAreADragThatStaysInRange)
{
    // Time moves only through Advance while the guard is in place, so the drags and the glide do
    // not depend on how fast the test runs.
    TManualClock Clock;
    TClockGuard Guard(Clock);
    auto *P = MakePanel(100);
    for (int i = 0; i < 20; ++i)
        P->AddItemButton(QStringLiteral("Položka %1").arg(i), QString(), QStringLiteral("l%1").arg(i), 1);
    BaseTest::Grab(P);
    int Sum = 0;
    for (int i = 0; i < P->Count(); ++i)
        Sum += P->GetItemByIndex(i)->ItemHeight();
    // The range is the content that does not fit: with entries 20 high it would be 20 * 20 - 100 =
    // 300.
    ASSERT_EQ(P->ScrollMaxY(), Sum - P->Height());

    // A press, two further points and a release: a click on the entry under the release.
    const QPoint At = ItemPoint(P, 1);
    MouseEvent(P, QEvent::MouseButtonPress, At);
    for (int d : {1, 2}) {
        Clock.Advance(10);
        MouseEvent(P, QEvent::MouseMove, At + QPoint(0, d));
    }
    MouseEvent(P, QEvent::MouseButtonRelease, At + QPoint(0, 2));
    EXPECT_EQ(Clicks, QStringList{QStringLiteral("Položka 1|l1")});
    // This move without a button closes the press, so that the drag below starts from a clean
    // state.
    Hover(P, At + QPoint(0, 2));

    // Dragging upwards by far more than the content: the position stops at the maximum.
    Clicks.clear();
    // The start lies inside the 100 high panel, while the eight steps of 200 carry the pointer
    // 1600 away, well outside it. The moves still have to reach the panel and count as a drag.
    const QPoint Start(120, 90);
    MouseEvent(P, QEvent::MouseButtonPress, Start);
    for (int Step = 1; Step <= 8; ++Step) {
        Clock.Advance(10);
        MouseEvent(P, QEvent::MouseMove, Start - QPoint(0, Step * 200));
    }
    EXPECT_EQ(P->ScrollPosY(), P->ScrollMaxY());
    MouseEvent(P, QEvent::MouseButtonRelease, Start - QPoint(0, 1600));
    EXPECT_TRUE(Clicks.isEmpty()) << "a drag is no click";
    // Downwards: it stops at 0.
    MouseEvent(P, QEvent::MouseButtonPress, Start);
    for (int Step = 1; Step <= 8; ++Step) {
        Clock.Advance(10);
        MouseEvent(P, QEvent::MouseMove, Start + QPoint(0, Step * 200));
    }
    EXPECT_EQ(P->ScrollPosY(), 0);
    // The first move without the button ends the press and lets the content glide, still clamped.
    Hover(P, Start + QPoint(0, 1700));
    ASSERT_TRUE(P->MouseDynamic().Gliding());
    // The glide is ticked by hand instead of by a timer. The loop ends only if the glide comes to
    // rest, also when the content is already at its edge.
    while (P->MouseDynamic().Gliding())
        P->MouseDynamic().Tick();
    EXPECT_EQ(P->ScrollPosY(), 0);

    // A list shorter than the panel does not scroll.
    auto *Short = MakePanel(400);
    Short->AddItemButton(QStringLiteral("jediná"), 1);
    BaseTest::Grab(Short);
    // The press lands below the only entry and the pointer then moves up by 150, enough for a
    // drag. With no scroll range the position still has to stay 0.
    MouseEvent(Short, QEvent::MouseButtonPress, QPoint(100, 300));
    for (int Step = 1; Step <= 5; ++Step) {
        Clock.Advance(10);
        MouseEvent(Short, QEvent::MouseMove, QPoint(100, 300 - Step * 30));
    }
    EXPECT_EQ(Short->ScrollPosY(), 0);
}

TEST_F(ZpSearchPanelTest, PopUpZoneOnlyWithAQueryNameAndMenuEntriesReportTheirLinks)
{
    auto *P = MakePanel();
    P->AddItemButton(QStringLiteral("Bez dotazu"), QString(), QStringLiteral("plain"), 1);
    P->AddItemButton(QStringLiteral("S dotazem"), QString(), QStringLiteral("main"), QStringLiteral("7"),
        QStringLiteral("Q_MENU"), 1);
    TZpSearchItem *Plain = P->GetItemByIndex(0), *Query = P->GetItemByText(QStringLiteral("S dotazem"));
    ASSERT_EQ(P->GetItemByLink(QStringLiteral("main")), Query);
    EXPECT_EQ(Plain->PopUpMenu(), nullptr);
    ASSERT_NE(Query->PopUpMenu(), nullptr);
    EXPECT_EQ(Plain->AddPopUpItem(QStringLiteral("x"), QStringLiteral("y"), 1), nullptr);

    // A point just inside the right end of the item area, where the popup zone lies. The same x on
    // the entry without a query name belongs to its main part.
    const int RightEnd = P->Width() - 2 * P->ItemAreaLeft() - 2;
    TZpPartOfButton Part = pobNone;
    EXPECT_EQ(P->GetItemPartAt(RightEnd, ItemPoint(P, 0).y(), Part), Plain);
    EXPECT_EQ(Part, pobMain);
    EXPECT_EQ(P->GetItemPartAt(RightEnd, ItemPoint(P, 1).y(), Part), Query);
    EXPECT_EQ(Part, pobPopUp);
    EXPECT_EQ(P->GetItemPartAt(P->ItemAreaLeft() + 2, ItemPoint(P, 1).y(), Part), Query);
    EXPECT_EQ(Part, pobImage);
    // Below the last entry the call returns null and also resets Part, which still held pobImage
    // from the call before.
    EXPECT_EQ(P->GetItemPartAt(5, 5000, Part), nullptr);
    EXPECT_EQ(Part, pobNone);

    Click(P, QPoint(RightEnd, ItemPoint(P, 0).y()));
    Hover(P, QPoint(RightEnd, ItemPoint(P, 0).y()));
    EXPECT_EQ(Clicks, QStringList{QStringLiteral("Bez dotazu|plain")});

    // The zone asks the owner to fill the menu first, then opens it.
    Clicks.clear();
    TObject *Asked = nullptr;
    // The sender is the entry and not the panel, which is why the handler can cast it and add to
    // its menu directly.
    P->OnBeforePopUp = [&](TObject *Sender) {
        Asked = Sender;
        auto *Item = static_cast<TZpSearchItem *>(Sender);
        Item->AddPopUpItem(QStringLiteral("Otevřít"), QStringLiteral("open"), 3);
        Item->AddPopUpItem(QStringLiteral("Další"), QStringLiteral("Tisk"), QStringLiteral("print"), 4);
        Item->AddPopUpItem(QStringLiteral("Další"), QStringLiteral("Export"), QStringLiteral("export"), 4);
        // The zero timer fires as soon as events are processed again, so the menu closes by itself
        // and the test goes on without a user.
        QTimer::singleShot(0, [Item] { Item->PopUpMenu()->CloseMenu(); });
    };
    Click(P, QPoint(RightEnd, ItemPoint(P, 1).y()));
    Hover(P, QPoint(RightEnd, ItemPoint(P, 1).y()));
    EXPECT_EQ(Asked, Query);
    EXPECT_TRUE(Clicks.isEmpty());
    EXPECT_EQ(P->SelectIndex(), 1);
    TMenuItem *Root = Query->PopUpMenu()->Items();
    ASSERT_EQ(Root->Count(), 2) << "the second sub-entry joins the existing parent";
    ASSERT_EQ(Root->Items(1)->Count(), 2);
    // The menu items are clicked in reverse, "Export" first and then "Otevřít", and the log shows
    // the same order. It pairs the entry's own text with the link of the menu item, not with the
    // menu caption.
    Root->Items(1)->Items(1)->Click();
    Root->Items(0)->Click();
    EXPECT_EQ(Clicks, QStringList({QStringLiteral("S dotazem|export"), QStringLiteral("S dotazem|open")}));
}

TEST_F(ZpSearchPanelTest, ShowSelectedScrollsTheEntryIntoViewAndHotFollowsThePointer)
{
    auto *P = MakePanel(100);
    // The hints alternate between "tip 0" and "tip 1", so entries 3 and 5, hovered below, share
    // the same one.
    for (int i = 0; i < 12; ++i)
        P->AddItemButton(QStringLiteral("Řádek %1").arg(i), QStringLiteral("tip %1").arg(i % 2), 1);
    const int H = P->GetItemByIndex(0)->ItemHeight();
    P->SetSelectIndex(9);
    P->ShowSelected();
    // Scrolling goes only as far as needed. With H at 20, entry 9 ends at 200, so the position
    // becomes 200 - 100 = 100. Entry 2 then starts at 40, above the visible part, and the position
    // goes back to 40.
    EXPECT_EQ(P->ScrollPosY(), 10 * H - P->Height()) << "the entry's bottom at the panel's bottom";
    P->SetSelectIndex(2);
    P->ShowSelected();
    EXPECT_EQ(P->ScrollPosY(), 2 * H) << "the entry's top at the panel's top";

    Hover(P, ItemPoint(P, 3));
    EXPECT_EQ(P->HotIndex(), 3);
    EXPECT_TRUE(P->GetItemByIndex(3)->Hot());
    const QString Tip = P->Hint();
    Hover(P, ItemPoint(P, 5));
    EXPECT_EQ(P->Hint(), Tip) << "an equal hint leaves the hint alone";
    EXPECT_EQ(P->HotIndex(), 5);
    P->Clear();
    EXPECT_EQ(P->Count(), 0);
    EXPECT_EQ(P->SelectIndex(), -1);
    EXPECT_EQ(P->HotIndex(), -1);
}

} // namespace
