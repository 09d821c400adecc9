// The task bar of open modules in the main window's set-up: lines that grow the bar and keep their
// order, close icons per item, the right click with its item and close-icon flag, per-item hints,
// keys, and what the bar leaves out of the strip (buttons, settings string).
#include "CoolTabsTestSupport.h"

#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpPopupMenu.h"

#include <QApplication>
#include <QTimer>

using namespace TabsTest;

namespace {

// The handlers write their arguments into Log as text, so one comparison covers which events came,
// in what order and with which indexes.
class ZpTaskBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed theme gives the painters known sizes; the exact pixel values in the tests
        // depend on it.
        UseFixedTheme();
        Form = BaseTest::ShownForm(800, 400);
        Bar = new TZpTaskBarPanel(Form.get());
        Bar->SetParent(Form.get());
        Bar->SetStyle(QStringLiteral("AppModuleList"));
        Bar->SetMinTabWidth(50);
        Bar->SetMaxTabWidth(120);
        Bar->SetImageListForControlType(ilt24);
        Bar->SetOptions(TCTOptions{ctoShowRightIcon, ctoMultiLine, ctoAutoResize, ctoRaggedRight, ctoShowTabButton});
        Bar->SetAlign(alTop);
        // Attached after the options and the alignment are set, so the resizing done by the set-up
        // itself is not counted.
        Bar->OnResize = [this](TObject *) { ++Resizes; };
        Bar->OnRightClickAtItem = [this](TObject *, int I, bool Cross) {
            Log << QStringLiteral("Right(%1,%2)").arg(I).arg(Cross ? "cross" : "item");
        };
        Bar->OnRightIconClick = [this](TObject *, int Sel, int I) { Log << QStringLiteral("Close(%1,%2)").arg(Sel).arg(I); };
        Bar->AfterChangePage = [this](TObject *, int O, int N) { Log << QStringLiteral("After(%1,%2)").arg(O).arg(N); };
    }
    void TearDown() override
    {
        // The form owns the bar and has to go before the shared core is freed. Bar is not valid
        // after this.
        Form.reset();
        FreeZpCore();
    }
    // Modules as the main window opens them: inserted last, each at the longest (120).
    void Open(int N)
    {
        for (int I = 0; I < N; ++I) {
            TZpTaskBarPanelItem *Item = Bar->Tabs()->Insert(QString(), Bar->Tabs()->Count());
            Item->SetTag(100);
            // The item is already in the list here, so Count() - 1 is its own index: the first one
            // gets Modul 0. The hint tests rely on this match.
            Item->SetHint(QStringLiteral("Modul %1").arg(Bar->Tabs()->Count() - 1));
            Bar->Tabs()->Update(Item);
        }
    }
    TZpTaskBarPanelItem *Item(int I) const { return Bar->Tabs()->Items(I); }
    TPoint Inside(const TRect &R) const { return TPoint(R.Left + R.Width() / 2, R.Top + R.Height() / 2); }
    // Two pixels inside the upper left corner, which is enough to hit the icon and not the item
    // around it.
    TPoint OnCross(int I) const
    {
        const TRect &C = Item(I)->CrossRect();
        return TPoint(C.Left + 2, C.Top + 2);
    }
    void Mouse(UINT Msg, WPARAM Keys, TPoint P) { Bar->Perform(Msg, Keys, PointToLParam(P)); }

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TZpTaskBarPanel *Bar = nullptr;
    int Resizes = 0;
    QStringList Log;
};

} // namespace

TEST_F(ZpTaskBar, MoreModulesThanFitAddALineBelowAndTheBarGrows)
{
    Open(3);
    EXPECT_EQ(Bar->LinesCount(), 1);
    const int OneLine = Bar->Height();
    const int Th = Item(0)->TabRect().Height();
    EXPECT_EQ(OneLine, Th) << "auto-sized to the items";
    EXPECT_EQ(Item(0)->TabRect().Top, 0);
    // Items stand 2 apart. Three of them take 3 * 120 + 2 * 2 = 364 of the 800, so one line is
    // enough.
    EXPECT_EQ(Item(1)->TabRect().Left, Item(0)->TabRect().Right + 2) << "ragged: natural lengths";

    // Cleared so that only the growth caused by the next nine items is counted.
    Resizes = 0;
    Open(9);
    ASSERT_EQ(Bar->LinesCount(), 2);
    // Two lines of items and the gap of 2 between them.
    EXPECT_EQ(Bar->Height(), 2 * Th + 2);
    EXPECT_GT(Resizes, 0) << "the main window hears of the growth";
    int FirstOnTwo = -1;
    for (int I = 0; I < 12 && FirstOnTwo < 0; ++I)
        if (Item(I)->TabLine() == 2)
            FirstOnTwo = I;
    // Stops here when no item reached the second line; the checks below would use -1 as an index.
    ASSERT_GT(FirstOnTwo, 0);
    EXPECT_EQ(Item(FirstOnTwo)->TabRect().Left, 0);
    EXPECT_EQ(Item(FirstOnTwo)->TabRect().Top, Th + 2);
    // Six items end at 6 * 120 + 5 * 2 = 730. A seventh would end at 852, beyond the 800, so index
    // 6 opens the second line.
    EXPECT_EQ(FirstOnTwo, 6) << "six of 120 with 2 between fit into 800";
    EXPECT_EQ(Item(5)->TabRect().Right, 5 * 122 + 120);
    EXPECT_EQ(Item(0)->TabRect().Width(), 120);
    EXPECT_FALSE(Bar->BtnNextVisible());

    // Selecting on the first line keeps the lines where they are.
    Bar->SetSelectedTabIndex(1);
    EXPECT_EQ(Item(1)->TabLine(), 1);
    EXPECT_EQ(Item(1)->TabRect().Top, 0);
    EXPECT_EQ(Item(FirstOnTwo)->TabRect().Top, Th + 2);

    // Closing modules shrinks it again.
    Resizes = 0;
    while (Bar->Tabs()->Count() > 2)
        Bar->Tabs()->Delete(Bar->Tabs()->Count() - 1);
    EXPECT_EQ(Bar->Height(), OneLine);
    EXPECT_GT(Resizes, 0);
}

TEST_F(ZpTaskBar, ASingleLineBarNeverShowsButtons)
{
    // Twelve items need 12 * 120 + 11 * 2 = 1462 pixels, far more than the bar has. Even so, and
    // with ctoShowTabButton still among the options, no button appears and no room is kept for
    // one.
    Bar->SetOptions(Bar->Options() - TCTOptions{ctoMultiLine});
    Open(12);
    EXPECT_EQ(Bar->LinesCount(), 1);
    EXPECT_FALSE(Bar->BtnPrevVisible());
    EXPECT_FALSE(Bar->BtnNextVisible());
    EXPECT_FALSE(Bar->BtnTabVisible());
    EXPECT_EQ(Bar->ButtonsDelta(), 0);
    EXPECT_EQ(Bar->iGetSettingsStr(), QString()) << "no settings string";
    // The settings string is asked for again after a selection, since a selected tab must not
    // bring one about either.
    Bar->SetSelectedTabIndex(3);
    EXPECT_EQ(Bar->iGetSettingsStr(), QString());
}

TEST_F(ZpTaskBar, CloseIconsSitAtTheItemsRightAndCanBeLeftOut)
{
    Open(3);
    Item(1)->SetShowRightIco(false);
    // For item 0, which spans 0 to 120, this puts the 16 by 16 icon at 6 to 22 across and 2 to 18
    // down.
    const TRect &R = Item(0)->TabRect();
    // The fixed painter's frame: 2 at the top, 98 at the right (its tag).
    EXPECT_EQ(Item(0)->CrossRect(), TRect(R.Right - 98 - 16, R.Top + 2, R.Right - 98, R.Top + 18));
    // The rectangle has no size but still a position, which the click below uses to aim at the
    // place beside it.
    const TRect &E = Item(1)->CrossRect();
    EXPECT_EQ(E.Width(), 0);
    EXPECT_EQ(E.Height(), 0);

    // A click there selects the item instead of asking to close it.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, TPoint(E.Left - 1, E.Top + 2));
    Mouse(WM_LBUTTONUP, 0, TPoint(E.Left - 1, E.Top + 2));
    // The old index is -1 because nothing had been selected yet.
    EXPECT_EQ(Log.join(' '), QStringLiteral("After(-1,1)"));
    Log.clear();
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, OnCross(2));
    Mouse(WM_LBUTTONUP, 0, OnCross(2));
    // The first number is the selected item, the second the one whose icon was clicked. The bar
    // only reports the wish: the count and the selection stay, and removing the item is up to the
    // handler.
    EXPECT_EQ(Log.join(' '), QStringLiteral("Close(1,2)")) << "a close request only";
    EXPECT_EQ(Bar->Tabs()->Count(), 3);
    EXPECT_EQ(Bar->SelectedTabIndex(), 1);

    Bar->SetOptions(Bar->Options() - TCTOptions{ctoShowRightIcon});
    for (int I = 0; I < 3; ++I)
        EXPECT_TRUE(Item(I)->CrossRect().IsEmpty()) << I;
}

TEST_F(ZpTaskBar, ARightClickReportsTheItemAndWhetherItWasTheCross)
{
    Open(4);
    Bar->SetSelectedTabIndex(0);
    Log.clear();
    // Both press and release are sent, yet the log must hold a single entry.
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON, OnCross(2));
    Mouse(WM_RBUTTONUP, 0, OnCross(2));
    EXPECT_EQ(Log.join(' '), QStringLiteral("Right(2,cross)")) << "neither selected nor closed";
    EXPECT_EQ(Bar->SelectedTabIndex(), 0);

    Log.clear();
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON, Inside(Item(3)->TabRect()));
    Mouse(WM_RBUTTONUP, 0, Inside(Item(3)->TabRect()));
    EXPECT_EQ(Log.join(' '), QStringLiteral("Right(3,item)"));

    Log.clear();
    // The fourth item ends at 3 * 122 + 120 = 486, so this point at 506 is on the same line but
    // over no item. Neither button may report anything there.
    const TPoint Beside(Item(3)->TabRect().Right + 20, Item(3)->TabRect().Top + 4);
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON, Beside);
    Mouse(WM_RBUTTONUP, 0, Beside);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Beside);
    Mouse(WM_LBUTTONUP, 0, Beside);
    EXPECT_TRUE(Log.isEmpty()) << Log.join(' ').toStdString();
    EXPECT_EQ(Bar->GetTabIndexHit(Beside.X, Beside.Y), -1);
    // The icon counts as part of its item: the same point is a hit for both questions.
    EXPECT_TRUE(Bar->GetCrossHit(OnCross(1).X, OnCross(1).Y));
    EXPECT_EQ(Bar->GetTabIndexHit(OnCross(1).X, OnCross(1).Y), 1);
}

TEST_F(ZpTaskBar, ARightClickOnAnItemOpensTheItemMenu)
{
    Open(3);
    auto *Menu = new TZpPopupMenu(Form.get());
    Menu->ItemFastAddTitle(QStringLiteral("Modul"));
    int Popups = 0;
    Menu->OnPopup = [&Popups](TObject *) {
        ++Popups;
        // The popup would wait for the user and hold up the test. The zero timer fires once the
        // popup's events are being processed and closes it.
        QTimer::singleShot(0, [] {
            if (QWidget *Popup = QApplication::activePopupWidget())
                Popup->close();
        });
    };
    Bar->SetPopupTabMenu(Menu);
    // Only the press is sent; the event and the menu both come from it, without waiting for the
    // release.
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON, Inside(Item(1)->TabRect()));
    EXPECT_EQ(Popups, 1);
    EXPECT_EQ(Log.join(' '), QStringLiteral("Right(1,item)")) << "the event first, then the menu";
    // The three items end at 364, so 790 is beside them.
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON, TPoint(790, 2));
    EXPECT_EQ(Popups, 1) << "no menu beside the items";
    delete Menu;
    EXPECT_EQ(Bar->PopupTabMenu(), nullptr) << "a freed menu is forgotten";
    // Pressed once more to prove that the bar does not reach for the deleted menu.
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON, Inside(Item(1)->TabRect()));
}

TEST_F(ZpTaskBar, TheHintFollowsTheItemUnderTheMouseAndStaysAfterLeaving)
{
    Open(3);
    Mouse(WM_MOUSEMOVE, 0, Inside(Item(1)->TabRect()));
    EXPECT_EQ(Bar->Hint(), QStringLiteral("Modul 1"));
    // The mouse goes straight from one item to the other with no stop outside, and the text has to
    // change all the same.
    Mouse(WM_MOUSEMOVE, 0, Inside(Item(2)->TabRect()));
    EXPECT_EQ(Bar->Hint(), QStringLiteral("Modul 2")) << "at once";
    Mouse(WM_MOUSEMOVE, 0, Inside(Item(1)->TabRect()));
    EXPECT_EQ(Bar->Hint(), QStringLiteral("Modul 1"));
    Mouse(WM_MOUSEMOVE, 0, TPoint(790, 2));
    EXPECT_EQ(Bar->Hint(), QStringLiteral("Modul 1")) << "the last item's text stays";
    Bar->SetShowHint(false);
    // Item 2 would give Modul 2, so the unchanged text proves that the move was ignored.
    Mouse(WM_MOUSEMOVE, 0, Inside(Item(2)->TabRect()));
    EXPECT_EQ(Bar->Hint(), QStringLiteral("Modul 1")) << "without hints nothing is taken";
}

TEST_F(ZpTaskBar, KeysSelectAmongVisibleEnabledItems)
{
    Open(4);
    // Item 0 is disabled and item 1 hidden, which leaves 2 and 3. Home must pass over both and
    // land on 2, and going on from 3 wraps round to 2 for the same reason.
    Item(0)->SetEnabled(false);
    Item(1)->SetVisible(false);
    Bar->Perform(WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(Bar->SelectedTabIndex(), 2);
    Bar->Perform(WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(Bar->SelectedTabIndex(), 3);
    Bar->SelectNextTab();
    EXPECT_EQ(Bar->SelectedTabIndex(), 2);
}

TEST_F(ZpTaskBar, ItemsCarryTheMainWindowsRecordAndPaintersTakeTheParentsWidth)
{
    TObject Record;
    TZpTaskBarPanelItem *First = Bar->Tabs()->Insert(QStringLiteral("Studenti"), 0);
    First->SetDataObject(&Record);
    First->SetImageIndex(1);
    // Inserted at 0, this item pushes the first to index 1. The record must move along with it,
    // and the new item is Tab1 although it stands at 0: the ID follows the order of creation and
    // not the position.
    Bar->Tabs()->Insert(QStringLiteral("Rozvrh"), 0);
    EXPECT_EQ(Bar->Tabs()->Items(1)->DataObject(), &Record);
    EXPECT_EQ(Bar->Tabs()->Items(0)->TabID(), Variant(QStringLiteral("Tab1")));
    // The caller owns the prepared component, so it is put into a unique_ptr. The points at -1, -1
    // lie outside every item.
    std::unique_ptr<TZpStyleComponent> P(
        Bar->Tabs()->Items(1)->GetPreparedStyleComponent(nullptr, TPoint(-1, -1), TPoint(-1, -1)));
    ASSERT_TRUE(P);
    // The width comes from the bar's parent, the form, and not from the item.
    EXPECT_EQ(P->ControlParentWidth(), Form->ClientWidth());
    EXPECT_EQ(P->ControlImageLayout1(), blGlyphRight);
    EXPECT_EQ(P->ControlImageLayout2(), blGlyphLeft);
    EXPECT_EQ(P->ControlImageListType2(), ilt24);
}
