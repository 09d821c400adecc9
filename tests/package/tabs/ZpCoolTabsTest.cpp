// Tab items and the strip's selection model: identities, the selection kept across insertions
// and removals, the order of the selection events, visible-tab navigation, the settings string
// and the property rules.
#include "CoolTabsTestSupport.h"

#include "package/visual/ZpPopupMenu.h"

using namespace TabsTest;

namespace {

using TItems = TStripTest;
using TSelection = TStripTest;

TEST_F(TItems, NewTabsTakeTheSmallestFreeNumber)
{
    for (int I = 0; I < 3; ++I)
        Strip->Tabs()->Add(QStringLiteral("x"));
    TZpCTabs *T = Strip->Tabs();
    EXPECT_EQ(VarToStr(T->Items(0)->TabID()), "Tab0");
    EXPECT_EQ(VarToStr(T->Items(2)->TabID()), "Tab2");
    // Created through the constructor alone, the caption reads the identity.
    auto *Plain = new TZpCTab(T);
    // No caption was given here, so the getter falls back to the identity.
    EXPECT_EQ(Plain->Caption(), "Tab3");
    EXPECT_EQ(Plain->DisplayName(), "Tab3");
    T->Delete(1);
    TZpCTab *Again = T->Add(QStringLiteral("y"));
    // Tab0, Tab2 and Tab3 remain after the deletion, so 1 is the smallest free number. The numbers
    // come from the identities in use and not from the count, which would give Tab3 a second time.
    EXPECT_EQ(VarToStr(Again->TabID()), "Tab1");
    EXPECT_EQ(Again->Caption(), "y");
    // Out of range: nothing.
    const int Count = T->Count();
    // One past the end and -1 test both bounds; neither call may throw or remove anything.
    T->Delete(Count);
    T->Delete(-1);
    EXPECT_EQ(T->Count(), Count);
}

TEST_F(TItems, AForeignItemStopsFurtherTabs)
{
    TZpCTabs Loose(nullptr);
    new TZpCTab(&Loose);
    // A plain collection item joins the collection through its constructor but is no TZpCTab.
    new TCollectionItem(&Loose);
    try {
        new TZpCTab(&Loose);
        FAIL() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, "Internal error 201207231023 !");
    }
    // The tab whose constructor threw is no longer in the collection: only the first tab and the
    // plain item are left.
    EXPECT_EQ(Loose.Count(), 2);
}

TEST_F(TItems, InsertionKeepsTheSelectedTab)
{
    struct TCase
    {
        int InsertAt;
        int Selected;
        // Inserting at or before the selected index 2 pushes that tab to 3; at 2 the new tab takes
        // its place and the selected one still moves up. Inserting at 3 or 4 happens behind it, so
        // nothing changes and no event fires. The event reports -1 as the old index and comes
        // without Can or Change.
        const char *Events;
    } Cases[] = {{1, 3, "After(-1,3)"}, {2, 3, "After(-1,3)"}, {3, 2, ""}, {4, 2, ""}};
    for (const TCase &C : Cases) {
        // Each case starts again from four fresh tabs, as the previous one left a fifth.
        Strip->Tabs()->Clear();
        AddTabs({40, 40, 40, 40});
        Strip->SetSelectedTabIndex(2);
        TZpCTab *Selected = Strip->Tabs()->Items(2);
        TEventLog Log;
        Log.Attach(Strip);
        Strip->Tabs()->Insert(QStringLiteral("new"), C.InsertAt);
        EXPECT_EQ(Strip->SelectedTabIndex(), C.Selected) << C.InsertAt;
        EXPECT_EQ(Strip->Tabs()->Items(Strip->SelectedTabIndex()), Selected);
        EXPECT_EQ(Log.Text(), C.Events) << C.InsertAt;
        EXPECT_EQ(Strip->Tabs()->Items(C.InsertAt)->Caption(), "new");
        // The log lives only for one pass of the loop, while the strip lives on. With the handlers
        // still set, a later selection change would write into a destroyed log.
        Strip->AfterChangePage = nullptr;
        Strip->OnCanChangePage = nullptr;
        Strip->OnChangeActivePage = nullptr;
    }
    // Nothing selected stays nothing selected.
    Strip->SetSelectedTabIndex(-1);
    // Only a real selection may be shifted: adding one to -1 would select the new tab.
    Strip->Tabs()->Insert(QStringLiteral("front"), 0);
    EXPECT_EQ(Strip->SelectedTabIndex(), -1);
}

TEST_F(TItems, RemovalMovesTheSelection)
{
    AddTabs({40, 40, 40, 40});
    Strip->SetSelectedTabIndex(1);
    // The pointer is kept because the index alone proves little: it stays 1, while the tab behind
    // it changes from the removed one to its successor.
    TZpCTab *Next = Strip->Tabs()->Items(2);
    TEventLog Log;
    Log.Attach(Strip);
    Strip->Tabs()->Delete(1);
    EXPECT_EQ(Strip->SelectedTabIndex(), 1);
    EXPECT_EQ(Strip->Tabs()->Items(1), Next);
    // The removal itself fires no selection event; Delete reports the new selection.
    EXPECT_EQ(Log.Text(), "After(-1,1)");

    // The handler decides: 0.
    Strip->OnDeleteSelectedPage = [](TObject *, int Deleted, int &N) {
        EXPECT_EQ(Deleted, 1);
        EXPECT_EQ(N, 2);
        N = 0;
    };
    Strip->Tabs()->Insert(QString(), 1)->SetTag(40);
    // Selects without events, so the handler set above is the only one that matters for the next
    // deletion.
    Strip->SetSelTabIndexWithNoEvent(1);
    Strip->Tabs()->Delete(1);
    EXPECT_EQ(Strip->SelectedTabIndex(), 0);
    // The handler expects exactly the indexes 1 and 2, so it has to go before the other deletions.
    Strip->OnDeleteSelectedPage = nullptr;

    // A tab below the selection moves it down; the last tab gone leaves -1.
    Strip->SetSelTabIndexWithNoEvent(2);
    // Three tabs are left and the last is selected. Each removal in front lowers the index by one,
    // 2 to 1 and then 1 to 0, and the same tab stays selected until it is removed itself.
    Strip->Tabs()->Delete(0);
    EXPECT_EQ(Strip->SelectedTabIndex(), 1);
    while (Strip->Tabs()->Count() > 1)
        Strip->Tabs()->Delete(0);
    EXPECT_EQ(Strip->SelectedTabIndex(), 0);
    Strip->Tabs()->Delete(0);
    EXPECT_EQ(Strip->SelectedTabIndex(), -1);
}

TEST_F(TItems, HidingTheSelectedTabSelectsTheNextOne)
{
    AddTabs({40, 40, 40});
    Strip->Tabs()->Items(2)->SetEnabled(false);
    Strip->SetSelectedTabIndex(1);
    // The search goes forward from 1, skips tab 2 because it is disabled, and wraps round to 0.
    Strip->Tabs()->Items(1)->SetVisible(false);
    EXPECT_EQ(Strip->SelectedTabIndex(), 0);
    // No other visible enabled tab: the hidden one stays selected.
    Strip->Tabs()->Items(0)->SetVisible(false);
    EXPECT_EQ(Strip->SelectedTabIndex(), 0);
}

TEST_F(TItems, SettersLayOutOnlyOnChange)
{
    AddTabs({40, 40});
    TZpCTab *Tab = Strip->Tabs()->Items(0);
    // The measuring counter grows with every layout that measures tabs, so an equal value before
    // and after means that no layout ran.
    int Before = TFixedMeasures::Measures;
    // This and the next three calls write the value the tab already has, so the setters must
    // return early.
    Tab->SetImageIndex(Tab->ImageIndex());
    Tab->SetEnabled(true);
    Tab->SetShowRightIco(true);
    Tab->SetImageAlign(blGlyphLeft);
    EXPECT_EQ(TFixedMeasures::Measures, Before);
    Tab->SetImageIndex(3);
    EXPECT_GT(TFixedMeasures::Measures, Before);
    // Between BeginUpdate and EndUpdate a setter still lays out at once; an addition waits.
    Strip->Tabs()->BeginUpdate();
    Before = TFixedMeasures::Measures;
    Tab->SetImageIndex(4);
    EXPECT_GT(TFixedMeasures::Measures, Before);
    Before = TFixedMeasures::Measures;
    // The new tab belongs to the collection, which defers the layout until EndUpdate.
    new TZpCTab(Strip->Tabs());
    EXPECT_EQ(TFixedMeasures::Measures, Before);
    Strip->Tabs()->EndUpdate();
    EXPECT_GT(TFixedMeasures::Measures, Before);
}

TEST_F(TItems, AssignCopiesAllButTheIndicators)
{
    AddTabs({40, 40});
    TZpCTab *A = Strip->Tabs()->Items(0);
    TZpCTab *B = Strip->Tabs()->Items(1);
    A->SetCaption(QStringLiteral("<b>Osoby</b>"));
    A->SetHint(QStringLiteral("nápověda"));
    A->SetTag(77);
    // A number instead of a string shows that the identity is copied as a Variant of any type.
    A->SetTabID(Variant(12));
    A->SetEnabled(false);
    A->SetShowRightIco(false);
    A->SetImageIndex(5);
    A->SetImageAlign(blGlyphTop);
    A->SetDataObject(Strip);
    A->SetIndicatorIsValid(false);
    A->SetIndicatorRequiredValue(true);
    // Assign also copies the identity, so A and B now share 12; nothing makes it unique again.
    B->Assign(A);
    EXPECT_EQ(B->Caption(), "<b>Osoby</b>");
    EXPECT_EQ(B->Hint(), "nápověda");
    EXPECT_EQ(B->Tag(), 77);
    EXPECT_EQ(B->TabID().AsInteger(), 12);
    EXPECT_FALSE(B->Enabled());
    EXPECT_FALSE(B->ShowRightIco());
    EXPECT_EQ(B->ImageIndex(), 5);
    EXPECT_EQ(B->ImageAlign(), blGlyphTop);
    EXPECT_EQ(B->DataObject(), Strip);
    // A was set to invalid and required. B still has its own valid and not required, so neither
    // state came across.
    EXPECT_TRUE(B->IndicatorIsValid());
    EXPECT_FALSE(B->IndicatorRequiredValue());
}

TEST_F(TItems, MovingATabTellsTheStrip)
{
    // Records the notices instead of acting on them, so their number and their arguments can be
    // checked.
    struct TMoves : TZpCoolTabs
    {
        using TZpCoolTabs::TZpCoolTabs;
        std::vector<std::pair<int, int>> Moves;
        void TabWasMoved(int From, int To) override { Moves.emplace_back(From, To); }
    };
    auto *S = new TMoves(Form.get());
    S->SetParent(Form.get());
    S->Tabs()->Add(QString());
    S->Tabs()->Add(QString());
    S->Tabs()->Items(0)->SetIndex(1);
    // The tab is already at 0, so this must not send a notice; the single entry comes from the
    // move before it.
    S->Tabs()->Items(0)->SetIndex(0);
    ASSERT_EQ(S->Moves.size(), 1u);
    EXPECT_EQ(S->Moves[0], std::make_pair(0, 1));
    // The identity travels with the tab and is not renumbered by position.
    EXPECT_EQ(VarToStr(S->Tabs()->Items(1)->TabID()), "Tab0");
}

// ---------------------------------------------------------------- selection

TEST_F(TSelection, DefaultsOfANewStrip)
{
    // A fresh strip takes the place of the fixture's one, so the values below are those of the
    // constructor. The member is set again so that the fixture goes on with a live strip.
    delete Strip;
    Strip = new TZpCoolTabs(Form.get());
    Strip->SetParent(Form.get());
    Strip->SetBounds(0, 0, 300, 30);
    EXPECT_EQ(Strip->Options().ToInt(), 49u);
    EXPECT_EQ(Strip->MinTabWidth(), 30);
    EXPECT_EQ(Strip->MaxTabWidth(), -1);
    EXPECT_EQ(Strip->MinTabHeight(), 24);
    EXPECT_EQ(Strip->MaxTabHeight(), -1);
    EXPECT_EQ(Strip->RightIcon_Position(), blGlyphRightTop);
    EXPECT_EQ(Strip->TabPosition(), ctpTop);
    EXPECT_TRUE(Strip->Transparent());
    EXPECT_EQ(Strip->SelectedTabIndex(), -1);
    EXPECT_TRUE(Strip->CoolTabsShowHint());
    EXPECT_TRUE(Strip->TabStop());
    EXPECT_EQ(Strip->PopUpMenuTitleText(), QString::fromUtf8("Seznam záložek"));
    EXPECT_TRUE(Strip->GetSelectedTabID().IsNull());
    // Three buttons of 20 pixels end at the strip's right side, 300: previous from 240, next from
    // 260, the tab button from 280.
    EXPECT_EQ(Strip->BtnPrevRect(), Rect(300 - 60, 0, 300 - 40, 20));
}

TEST_F(TSelection, NoChangeFiresNothing)
{
    AddTabs({40, 40, 40});
    Strip->SetSelectedTabIndex(1);
    TEventLog Log;
    Log.Attach(Strip);
    // 1 is selected already, 3 is one past the last tab, and -2 and 99 are far outside. -1 is left
    // out because it is a valid request that clears the selection.
    for (int N : {1, 3, -2, 99})
        Strip->SetSelectedTabIndex(N);
    EXPECT_EQ(Log.Text(), "");
    EXPECT_EQ(Strip->SelectedTabIndex(), 1);
}

TEST_F(TSelection, EventsComeInOrderAroundTheLayout)
{
    // A strip that writes its layouts into the log (the auto-size step runs in every layout).
    struct TLogged : TZpCoolTabs
    {
        using TZpCoolTabs::TZpCoolTabs;
        TEventLog *Log = nullptr;
        int DoAutoResize(TTabPosition Position) override
        {
            // Repeated layouts are folded into one entry, so the expected text does not depend on
            // how many times a single change lays the strip out.
            if (Log && (Log->Lines.empty() || Log->Lines.back() != "Layout"))
                Log->Lines.push_back(QStringLiteral("Layout"));
            return TZpCoolTabs::DoAutoResize(Position);
        }
    };
    delete Strip;
    auto *L = new TLogged(Form.get());
    Strip = L;
    Strip->SetParent(Form.get());
    Strip->SetBounds(0, 0, 300, 30);
    AddTabs({40, 40, 40});
    Strip->SetSelectedTabIndex(0);
    TEventLog Log;
    Log.Attach(Strip);
    // Connected only now, so the layouts caused by the preparation stay out of the log.
    L->Log = &Log;
    Strip->SetSelectedTabIndex(2);
    // Both Can and Change run while the strip still has its old layout; After comes once the tabs
    // have their new places.
    EXPECT_EQ(Log.Text(), "Can(0,2) Change(0,2) Layout After(0,2)");
    // The options change below lays out the strip again, which would add entries to the log.
    L->Log = nullptr;

    // Without ctoCallOnChange the change event stays silent; a refusal stops everything.
    Log.Lines.clear();
    Strip->SetOptions(Strip->Options() - TCTOptions{ctoCallOnChange});
    Strip->SetSelectedTabIndex(1);
    EXPECT_EQ(Log.Text(), "Can(2,1) After(2,1)");
    Log.Lines.clear();
    // The false makes the Can handler refuse. The log ends after Can and the old index stays.
    Log.Attach(Strip, false);
    Strip->SetSelectedTabIndex(0);
    EXPECT_EQ(Log.Text(), "Can(1,0)");
    EXPECT_EQ(Strip->SelectedTabIndex(), 1);
    // -1 is not asked about.
    Log.Lines.clear();
    // The refusing handler is still attached, so the selection could not be cleared if it were
    // asked. Change is missing because ctoCallOnChange is still off.
    Strip->SetSelectedTabIndex(-1);
    EXPECT_EQ(Log.Text(), "After(1,-1)");
}

TEST_F(TSelection, AnInvisibleTabSelectsTheFirstVisible)
{
    AddTabs({40, 40, 40, 40});
    Strip->Tabs()->Items(0)->SetVisible(false);
    Strip->Tabs()->Items(2)->SetVisible(false);
    TEventLog Log;
    Log.Attach(Strip);
    // Can and Change name the requested index 2, because the hidden tab is replaced only
    // afterwards. After names the index really selected, 1. A handler must not take the target
    // given to Can as final.
    Strip->SetSelectedTabIndex(2);
    EXPECT_EQ(Strip->SelectedTabIndex(), 1);
    EXPECT_EQ(Log.Text(), "Can(-1,2) Change(-1,2) After(-1,1)");
}

TEST_F(TSelection, VisibleTabNavigation)
{
    AddTabs({40, 40, 40, 40});
    Strip->Tabs()->Items(0)->SetEnabled(false);
    Strip->Tabs()->Items(3)->SetVisible(false);
    // The flag asks for enabled tabs only. From 2 the search passes the hidden tab 3 and wraps to
    // 0, which counts only without the flag; with it the answer is 1. Backwards from 1 it is 0
    // without the flag, and with it the search wraps past 3 to 2.
    EXPECT_EQ(Strip->GetNextVisTabIndex(2, false), 0);
    EXPECT_EQ(Strip->GetNextVisTabIndex(2, true), 1);
    EXPECT_EQ(Strip->GetPrevVisTabIndex(1, false), 0);
    EXPECT_EQ(Strip->GetPrevVisTabIndex(1, true), 2);
    // 4 equals the number of tabs, so it is no valid start and gives -1.
    EXPECT_EQ(Strip->GetNextVisTabIndex(4, false), -1);
    EXPECT_EQ(Strip->GetFirstVisTabIndex(true), 1);
    EXPECT_EQ(Strip->GetLastVisTabIndex(false), 2);
    // Nothing selected: the next search starts after tab 0, the previous one does nothing.
    Strip->SelectPrevTab();
    EXPECT_EQ(Strip->SelectedTabIndex(), -1);
    Strip->SelectNextTab();
    EXPECT_EQ(Strip->SelectedTabIndex(), 1);
    Strip->SelectLastTab();
    EXPECT_EQ(Strip->SelectedTabIndex(), 2);
    Strip->SelectFirstTab();
    EXPECT_EQ(Strip->SelectedTabIndex(), 1);
    // A single visible enabled tab: next changes nothing.
    Strip->Tabs()->Items(2)->SetEnabled(false);
    Strip->SelectNextTab();
    EXPECT_EQ(Strip->SelectedTabIndex(), 1);
}

TEST_F(TSelection, SelectionByIDAndTheSettingsString)
{
    AddTabs({40, 40, 40, 40, 40});
    // Tabs 1 and 3 now share the identity Tab3, so the index chosen shows which end a search
    // prefers: SetSelectedTabID takes the higher one, the settings string further down the lower.
    Strip->Tabs()->Items(1)->SetTabID(Variant(QStringLiteral("Tab3")));
    Strip->SetSelectedTabID(Variant(QStringLiteral("Tab3")));
    EXPECT_EQ(Strip->SelectedTabIndex(), 3);
    EXPECT_EQ(Strip->iGetSettingsStr(), "Tab3");
    // An unknown identity clears the selection here, whereas the settings string leaves it alone.
    Strip->SetSelectedTabID(Variant(QStringLiteral("nic")));
    EXPECT_EQ(Strip->SelectedTabIndex(), -1);
    EXPECT_EQ(Strip->iGetSettingsStr(), "");
    // Selects something first, so that the empty Variant has a selection to clear.
    Strip->SetSelectedTabID(Variant(QStringLiteral("Tab4")));
    Strip->SetSelectedTabID(Variant());
    EXPECT_EQ(Strip->SelectedTabIndex(), -1);

    // The settings string takes the lowest; its events carry no sender and fire whatever the
    // options say.
    Strip->SetOptions(Strip->Options() - TCTOptions{ctoCallOnChange});
    Strip->SetSelectedTabIndex(0);
    TEventLog Log;
    Log.Attach(Strip);
    Strip->iSetSettings(QStringLiteral("Tab3"));
    EXPECT_EQ(Strip->SelectedTabIndex(), 1);
    // Can comes twice, without a sender and then with one, and either could stop the change.
    // Change fires although ctoCallOnChange was just removed.
    EXPECT_EQ(Log.Text(), "Can nil(0,1) Can(0,1) Change nil(0,1) After nil(0,1)");
    // An unknown or hidden identity, or an empty string: nothing.
    Log.Lines.clear();
    Strip->Tabs()->Items(4)->SetVisible(false);
    for (const char *S : {"Tab4", "Tab9", ""})
        Strip->iSetSettings(QString::fromLatin1(S));
    EXPECT_EQ(Log.Text(), "");
    EXPECT_EQ(Strip->SelectedTabIndex(), 1);
    // Visibility by identity.
    Strip->SetTabVisibility(Variant(QStringLiteral("Tab3")), false);
    EXPECT_FALSE(Strip->Tabs()->Items(1)->Visible());
    EXPECT_FALSE(Strip->Tabs()->Items(3)->Visible());
}

TEST_F(TSelection, SizeLimitsAndColour)
{
    // 20 is below the minimum width of 30, so the setter ignores it and -1, no limit, stays.
    Strip->SetMaxTabWidth(20);
    EXPECT_EQ(Strip->MaxTabWidth(), -1);
    Strip->SetMaxTabWidth(-1);
    EXPECT_EQ(Strip->MaxTabWidth(), -1);
    Strip->SetMaxTabWidth(40);
    EXPECT_EQ(Strip->MaxTabWidth(), 40);
    Strip->SetMaxTabWidth(-1);
    EXPECT_EQ(Strip->MaxTabWidth(), 40) << "-1 is below the minimum";
    // The mirrored rule: a minimum above the maximum of 40 is ignored.
    Strip->SetMinTabWidth(50);
    EXPECT_EQ(Strip->MinTabWidth(), 30);
    // The minimum has to be lifted first. Only then is -1 no longer below it, and the maximum can
    // be lifted too. Values under -1 are never taken.
    Strip->SetMinTabWidth(-1);
    EXPECT_EQ(Strip->MinTabWidth(), -1);
    Strip->SetMinTabWidth(-2);
    EXPECT_EQ(Strip->MinTabWidth(), -1);
    Strip->SetMaxTabWidth(-1);
    EXPECT_EQ(Strip->MaxTabWidth(), -1);
    Strip->SetMinTabHeight(-1);
    Strip->SetMaxTabHeight(10);
    EXPECT_EQ(Strip->MaxTabHeight(), 10);

    Strip->SetTransparent(false);
    EXPECT_EQ(Strip->Color(), TColor(0xF0F0F0));
    EXPECT_FALSE(Strip->Transparent());
    EXPECT_FALSE(Strip->RecoloringTransparent());
    // Being transparent is held in the colour itself: switching it on puts the special value
    // there, switching it off put the button face colour there.
    Strip->SetTransparent(true);
    EXPECT_EQ(Strip->Color(), TColor(0x1FFFFFFF));
}

TEST_F(TSelection, RescalingScalesLimitsAndTheSharedMeasures)
{
    Strip->SetRightSpace(10);
    // The factor is 144 / 96 = 1.5, so 30 becomes 45, 24 becomes 36 and 10 becomes 15. The maximum
    // of -1 means no limit and must stay as it is instead of being multiplied.
    Strip->ChangeScale(144, 96);
    EXPECT_EQ(Strip->MinTabWidth(), 45);
    EXPECT_EQ(Strip->MaxTabWidth(), -1);
    EXPECT_EQ(Strip->MinTabHeight(), 36);
    EXPECT_EQ(Strip->RightSpace(), 15);
    // The form is at 96 DPI: the shared measures are its pixels.
    EXPECT_EQ(cScrollButtonWidth, 20);
    EXPECT_EQ(cPeekPixels, 10);
    EXPECT_EQ(cMaxSpaceAfter, 20);
}

} // namespace
