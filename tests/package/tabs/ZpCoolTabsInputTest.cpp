// The strip and the user: clicks select on release, close icons only ask, the scroll and list
// buttons, the tab-list menu, hints, keys and accelerators.
#include "CoolTabsTestSupport.h"

#include "package/visual/ZpPopupMenu.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

using namespace TabsTest;

namespace {

class TInput : public TStripTest
{
protected:
    void SetUp() override
    {
        TStripTest::SetUp();
        Strip->SetOptions(Strip->Options() | TCTOptions{ctoShowRightIcon});
        // Tabs 0..3 along 0..60, 62..122, 124..184, 186..246; crosses 16 × 16 at (len-18, 2).
        AddTabs({60, 60, 60, 60});
        for (int I = 0; I < 4; ++I)
            Strip->Tabs()->Items(I)->SetTag(0), Strip->Tabs()->Update(Strip->Tabs()->Items(I));
        Strip->SetMinTabWidth(60);
    }
    // The middle of tab I, and a point on its cross.
    TPoint Mid(int I) const { return TPoint(I * 62 + 20, 12); }
    TPoint OnCross(int I) const
    {
        const TRect C = Strip->Tabs()->Items(I)->CrossRect();
        return TPoint(C.Left + 4, C.Top + 4);
    }
};

TEST_F(TInput, HitTest)
{
    const TRect C = Strip->Tabs()->Items(3)->CrossRect();
    ASSERT_EQ(C, TRect(186 + 60 - 18, 2, 186 + 60 - 2, 18));
    struct TCase
    {
        TPoint P;
        int Tab;
        bool Cross;
    } Cases[] = {
        {{0, 0}, 0, false},
        {{59, 23}, 0, false},
        {{60, 10}, -1, false}, // the gap
        {{61, 10}, -1, false},
        {{62, 10}, 1, false},
        {{C.Right, C.Top + 5}, 3, true},  // the right edge counts
        {{C.Left, C.Top}, 3, false},      // the top edge does not
        {{C.Left, C.Bottom - 1}, 3, true},
        {{C.Left, C.Bottom}, 3, false},
        {{250, 10}, -1, false},
        {{100, 24}, -1, false},
    };
    for (const TCase &K : Cases) {
        int Tab;
        bool Cross;
        Strip->GetTabIndexAndCrossHit(K.P.X, K.P.Y, Tab, Cross);
        EXPECT_EQ(Tab, K.Tab) << K.P.X << "," << K.P.Y;
        EXPECT_EQ(Cross, K.Cross) << K.P.X << "," << K.P.Y;
    }
    // Without the option or the tab's flag the cross is plain tab.
    int Tab;
    bool Cross;
    Strip->Tabs()->Items(3)->SetShowRightIco(false);
    Strip->GetTabIndexAndCrossHit(C.Left + 4, C.Top + 4, Tab, Cross);
    EXPECT_EQ(Tab, 3);
    EXPECT_FALSE(Cross);
    // A scrolled tab is hit where it shows; a tab in the reserved end is not hit.
    Strip->SetTabsOffset(62);
    Strip->GetTabIndexAndCrossHit(5, 5, Tab, Cross);
    EXPECT_EQ(Tab, 1);
    Strip->SetTabsOffset(0);
    Strip->SetRightSpace(120);
    Strip->GetTabIndexAndCrossHit(230, 5, Tab, Cross);
    EXPECT_EQ(Tab, -1);
}

TEST_F(TInput, ClicksSelectOnReleaseOnTheSameTab)
{
    TEventLog Log;
    Log.Attach(Strip);
    Press(Mid(2).X, Mid(2).Y);
    EXPECT_EQ(Strip->ButIndex(), 2);
    EXPECT_EQ(Strip->ButState(), ctbTab);
    Release(Mid(3).X, Mid(3).Y);
    EXPECT_EQ(Strip->SelectedTabIndex(), -1);
    EXPECT_EQ(Strip->ButState(), ctbNone);
    // Press on the cross, release on the same tab elsewhere: nothing.
    Press(OnCross(2).X, OnCross(2).Y);
    EXPECT_EQ(Strip->ButState(), ctbCross);
    Release(Mid(2).X, Mid(2).Y);
    EXPECT_EQ(Strip->SelectedTabIndex(), -1);
    EXPECT_EQ(Log.Text(), "");
    // Ctrl + click, a right click: nothing.
    Click(Mid(2).X, Mid(2).Y, MK_CONTROL);
    Strip->Perform(WM_RBUTTONDOWN, MK_RBUTTON, PointToLParam(Mid(2)));
    Strip->Perform(WM_RBUTTONUP, 0, PointToLParam(Mid(2)));
    EXPECT_EQ(Strip->SelectedTabIndex(), -1);
    // A disabled tab: nothing.
    Strip->Tabs()->Items(1)->SetEnabled(false);
    Click(Mid(1).X, Mid(1).Y);
    EXPECT_EQ(Strip->SelectedTabIndex(), -1);
    // A plain click selects; the second press of a double click does nothing.
    Click(Mid(2).X, Mid(2).Y);
    EXPECT_EQ(Strip->SelectedTabIndex(), 2);
    EXPECT_EQ(Log.Text(), "Can(-1,2) Change(-1,2) After(-1,2)");
    Strip->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(Mid(3)));
    Strip->Perform(WM_LBUTTONUP, 0, PointToLParam(Mid(3)));
    Strip->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, PointToLParam(Mid(3)));
    Strip->Perform(WM_LBUTTONUP, 0, PointToLParam(Mid(3)));
    EXPECT_EQ(Strip->SelectedTabIndex(), 3);
    EXPECT_TRUE(Strip->Focused());
}

TEST_F(TInput, ACrossClickOnlyAsks)
{
    Strip->SetSelectedTabIndex(1);
    std::vector<std::pair<int, int>> Asked;
    Strip->OnRightIconClick = [&](TObject *S, int Old, int New) {
        EXPECT_EQ(S, Strip);
        Asked.emplace_back(Old, New);
    };
    Click(OnCross(3).X, OnCross(3).Y);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], std::make_pair(1, 3));
    EXPECT_EQ(Strip->Tabs()->Count(), 4);
    EXPECT_EQ(Strip->SelectedTabIndex(), 1);
    // Press on a cross, release on the tab: no request.
    Press(OnCross(3).X, OnCross(3).Y);
    Release(Mid(3).X, Mid(3).Y);
    EXPECT_EQ(Asked.size(), 1u);
}

TEST_F(TInput, ScrollButtonsScrollOrSelect)
{
    Strip->SetSelectedTabIndex(0);
    Strip->SetWidth(200);
    ASSERT_TRUE(Strip->BtnNextVisible());
    const TRect N = Strip->BtnNextRect();
    Press(N.Left + 5, N.Top + 5);
    EXPECT_TRUE(Strip->BtnNextDwn());
    Release(N.Left + 5, N.Top + 5);
    EXPECT_FALSE(Strip->BtnNextDwn());
    EXPECT_EQ(Strip->TabsOffset(), 60 - 10);
    const TRect P = Strip->BtnPrevRect();
    Click(P.Right, P.Bottom); // edges included
    EXPECT_EQ(Strip->TabsOffset(), 0);
    // With ctoBtnSelect the next button selects the next visible enabled tab.
    Strip->SetOptions(Strip->Options() | TCTOptions{ctoBtnSelect});
    Strip->Tabs()->Items(1)->SetEnabled(false);
    Strip->SetSelectedTabIndex(0);
    Click(N.Left + 5, N.Top + 5);
    EXPECT_EQ(Strip->SelectedTabIndex(), 2);
    Click(P.Left + 5, P.Top + 5);
    EXPECT_EQ(Strip->SelectedTabIndex(), 0);
    // A press that is not on a button scrolls nothing on a release over one.
    Strip->SetOptions(Strip->Options() - TCTOptions{ctoBtnSelect});
    Press(Mid(0).X, Mid(0).Y);
    Release(N.Left + 5, N.Top + 5);
    EXPECT_EQ(Strip->TabsOffset(), 0);
}

TEST_F(TInput, TheListMenuShowsTheVisibleTabs)
{
    Strip->SetWidth(150);
    Strip->Tabs()->Items(0)->SetCaption(QStringLiteral("První"));
    Strip->Tabs()->Items(1)->SetVisible(false);
    Strip->Tabs()->Items(2)->SetEnabled(false);
    Strip->Tabs()->Items(3)->SetImageIndex(7);
    Strip->SetSelectedTabIndex(3);
    Strip->UpdatePopUpmenu();
    TMenuItem *Root = Strip->PopUpMenu()->Items();
    ASSERT_EQ(Root->Count(), 4);
    // The title item: "*" and the title, tag -1.
    EXPECT_EQ(Root->Items(0)->Caption(), QString::fromUtf8("*Seznam záložek"));
    EXPECT_EQ(Root->Items(0)->Tag(), -1);
    EXPECT_EQ(Root->Items(1)->Caption(), QString::fromUtf8("První"));
    EXPECT_EQ(Root->Items(1)->Tag(), 0);
    EXPECT_FALSE(Root->Items(1)->Checked());
    EXPECT_FALSE(Root->Items(2)->Enabled());
    EXPECT_EQ(Root->Items(2)->Tag(), 2);
    EXPECT_TRUE(Root->Items(3)->Checked());
    EXPECT_EQ(Root->Items(3)->ImageIndex(), 7);
    // Choosing an item fires the normal selection.
    TEventLog Log;
    Log.Attach(Strip);
    Root->Items(1)->Click();
    EXPECT_EQ(Strip->SelectedTabIndex(), 0);
    EXPECT_EQ(Log.Text(), "Can(3,0) Change(3,0) After(3,0)");

    // The list button pops the menu up; closed without a choice, nothing changes.
    bool Shown = false, Popped = false;
    Strip->PopUpMenu()->OnPopup = [&](TObject *) {
        Popped = true;
        QTimer::singleShot(0, [&] {
            if (QWidget *Popup = QApplication::activePopupWidget()) {
                Shown = Strip->BtnTabsDwn();
                Popup->close();
            }
        });
    };
    const TRect L = Strip->BtnTabRect();
    Click(L.Left + 5, L.Top + 5);
    EXPECT_TRUE(Popped);
    EXPECT_TRUE(Shown) << "the menu showed with the list button pressed";
    EXPECT_FALSE(Strip->BtnTabsDwn());
    EXPECT_EQ(Strip->SelectedTabIndex(), 0);
}

TEST_F(TInput, HintsFollowTheMouse)
{
    Strip->Tabs()->Items(1)->SetHint(QStringLiteral("Druhá karta"));
    Strip->Perform(WM_MOUSEMOVE, 0, PointToLParam(Mid(1)));
    EXPECT_EQ(Strip->Hint(), "Druhá karta");
    EXPECT_TRUE(Strip->ShowHint());
    Strip->Perform(WM_MOUSEMOVE, 0, PointToLParam(Mid(0)));
    EXPECT_EQ(Strip->Hint(), "");
    EXPECT_FALSE(Strip->ShowHint());
    // With the strip's hints off, nothing changes.
    Strip->SetCoolTabsShowHint(false);
    Strip->SetHint(QStringLiteral("vlastní"));
    Strip->Perform(WM_MOUSEMOVE, 0, PointToLParam(Mid(1)));
    EXPECT_EQ(Strip->Hint(), "vlastní");
}

TEST_F(TInput, KeysSelectAmongEnabledVisibleTabs)
{
    Strip->Tabs()->Items(0)->SetEnabled(false);
    Strip->Tabs()->Items(3)->SetVisible(false);
    struct TCase
    {
        WORD Key;
        int Selected;
    } Cases[] = {{VK_HOME, 1}, {VK_END, 2}, {VK_RIGHT, 1}, {VK_DOWN, 2}, {VK_LEFT, 1}, {VK_UP, 2}, {VK_TAB, 1}};
    for (const TCase &C : Cases) {
        Key(C.Key);
        EXPECT_EQ(Strip->SelectedTabIndex(), C.Selected) << C.Key;
    }
    // The arrows reach the strip through the child-key path and are taken there.
    Strip->SetFocus();
    EXPECT_EQ(Strip->Perform(CM_CHILDKEY, VK_RIGHT, LPARAM(static_cast<TControl *>(Strip))), 1);
    EXPECT_EQ(Strip->SelectedTabIndex(), 2);
    EXPECT_EQ(Strip->Perform(CM_CHILDKEY, VK_HOME, LPARAM(static_cast<TControl *>(Strip))), 0);
}

TEST_F(TInput, AcceleratorsSkipDisabledTabs)
{
    Strip->Tabs()->Items(0)->SetCaption(QStringLiteral("&&Osoby"));
    Strip->Tabs()->Items(1)->SetCaption(QStringLiteral("&&Obory"));
    Strip->Tabs()->Items(2)->SetCaption(QStringLiteral("&&Předměty"));
    for (int I = 0; I < 3; ++I)
        Strip->Tabs()->Items(I)->CaptionInfo()->SetShowAccelChar(true);
    Strip->Tabs()->Items(0)->SetEnabled(false);
    const LPARAM Alt = MakeKeyData(Qt::AltModifier);
    EXPECT_EQ(Strip->Perform(CM_DIALOGCHAR, 'o', Alt), 1);
    EXPECT_EQ(Strip->SelectedTabIndex(), 1);
    EXPECT_EQ(Strip->Perform(CM_DIALOGCHAR, QChar(u'ř').unicode(), Alt), 0);
    EXPECT_EQ(Strip->Perform(CM_DIALOGCHAR, QChar(u'p').unicode(), Alt), 1);
    EXPECT_EQ(Strip->SelectedTabIndex(), 2);
    // Without Alt: no.
    EXPECT_EQ(Strip->Perform(CM_DIALOGCHAR, 'o', 0), 0);
    EXPECT_EQ(Strip->SelectedTabIndex(), 2);
}

TEST_F(TInput, DesignerHitTest)
{
    EXPECT_EQ(Strip->Perform(CM_DESIGNHITTEST, 0, PointToLParam(Mid(1))), 1);
    EXPECT_EQ(Strip->Perform(CM_DESIGNHITTEST, 0, PointToLParam({290, 5})), 0);
}

} // namespace
