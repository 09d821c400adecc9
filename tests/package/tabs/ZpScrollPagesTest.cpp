// The page stack: the empty stack, the settings string across DPIs and with hostile values,
// scroll positions and the animation, stacking after hiding, page navigation, streaming order,
// the list's errors and the navigator options.
#include "ScrollPagesTestSupport.h"

#include "platform/Exceptions.h"

#include <cmath>

namespace {

using namespace ScrollPagesTest;

// The class is empty because TEST_F takes the suite name from it; the set-up comes from the base.
class ZpScrollPages : public TScrollPagesTest
{
};

TEST_F(ZpScrollPages, EmptyStackHasNothingToScrollAndStoresOnlyTheNavigatorWidth)
{
    EXPECT_EQ(Stack->PageLength(), 0);
    EXPECT_EQ(Stack->ScrollBox()->VertScrollBar()->Range(), 0);
    // Going through member pointers lets one loop check all four moves. The animator is looked at
    // after each call, so a move that starts the timer on an empty stack is caught even if a later
    // one would stop it.
    for (auto Go : {&TZpScrollPages::FirtPage, &TZpScrollPages::LastPage, &TZpScrollPages::NextPage,
             &TZpScrollPages::PrevPage}) {
        (Stack->*Go)();
        EXPECT_FALSE(Stack->Animator()->Enabled());
    }
    // The doubled backslash puts two characters, a backslash and an n, into the string; the
    // settings format does not use a real line break here. With no pages there are no page keys
    // either.
    EXPECT_EQ(Stack->iGetSettingsStr(), QStringLiteral("NavigatorWidth=*200.000000000\\n"));
    // Left to right: navigator, splitter, scroll box.
    EXPECT_LT(Stack->Navigator()->Left(), Stack->Splitter()->Left());
    EXPECT_LT(Stack->Splitter()->Left(), Stack->ScrollBox()->Left());
    EXPECT_EQ(Stack->NavigatorWidth(), 200);
}

TEST_F(ZpScrollPages, NavigatorWidthCrossesDpiInTheStarNotationOnly)
{
    // Taken before the loop reopens anything, so it holds the width as written at 96. Read at 144
    // the star value is scaled: 200 * 144 / 96 = 300. A plain 250 is taken as pixels and stays 250
    // at both densities.
    const QString At96 = Stack->iGetSettingsStr();
    struct TCase
    {
        const char *Name;
        int DPI;
        QString Settings;
        int Expected;
    } Cases[] = {
        {"star value written at 96, read at 144", 144, At96, 300},
        {"star value read back at 96", 96, At96, 200},
        {"plain pixels at 96", 96, QStringLiteral("NavigatorWidth=250\\n"), 250},
        {"plain pixels at 144", 144, QStringLiteral("NavigatorWidth=250\\n"), 250},
        {"upper-case line break", 96, QStringLiteral("NavigatorWidth=*150.000000000\\N"), 150},
        {"missing key keeps the width", 144, QStringLiteral("Other=1\\n"), 300},
        {"unreadable value keeps the width", 96, QStringLiteral("NavigatorWidth=abc\\n"), 200},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Every row needs a fresh stack. The row after the 150 one expects 300 at 144, which is
        // the default 200 scaled; a width of 150 left over would give 225.
        Open(C.DPI);
        // The form is scaled before the settings are applied, so the navigator already stands at
        // 300 when a string without its key arrives, and 300 is what must be kept.
        if (C.DPI != 96)
            Form->ScaleForPPI(C.DPI);
        Stack->iSetSettings(C.Settings);
        EXPECT_EQ(Stack->NavigatorWidth(), C.Expected);
    }
}

TEST_F(ZpScrollPages, PageKeysRoundTripAndHostileSizesAreClamped)
{
    TZpScrollPage *A = AddPage(150, QStringLiteral("A"), QStringLiteral("pgA"));
    TZpScrollPage *B = AddPage(150, QStringLiteral("B"), QStringLiteral("pgB"));
    // The string below has a height only for A, the page made sizable, and a help flag only for B,
    // whose help text is hidden. B's height and A's flag are left out. The component names pgA and
    // pgB are the key prefixes.
    A->SetSizable(true);
    A->SetHeight(180);
    B->SetShowHelpText(false);
    const QString S = Stack->iGetSettingsStr();
    EXPECT_EQ(S, QStringLiteral("NavigatorWidth=*200.000000000\\npgA.Height=*180.000000000\\npgB.HelpTextVisible=0\\n"));

    // Both values are moved away from the stored ones first; otherwise the checks after loading
    // would pass even if nothing had been read.
    A->SetHeight(120);
    B->SetShowHelpText(true);
    Stack->iSetSettings(S);
    EXPECT_EQ(A->Height(), 180);
    EXPECT_FALSE(B->ShowHelpText());

    // Values from a stored per-user string: sizes stay where a page and the navigator can live.
    A->Constraints()->SetMaxHeight(0);
    // Each row names one key and lists the state of all three values afterwards, so a key that
    // spills over into another value shows up. Out-of-range numbers end at a limit instead of
    // being refused: 99999999 becomes 32767, a navigator of 5000 becomes 600 and one of -40
    // becomes 100.
    struct TCase
    {
        const char *Name;
        QString Settings;
        int NavWidth, HeightA;
        bool HelpB;
    } Cases[] = {
        {"huge page height", QStringLiteral("pgA.Height=99999999\\n"), 200, 32767, false},
        {"height below the minimum", QStringLiteral("pgA.Height=1\\n"), 200, A->Constraints()->MinHeight(), false},
        {"navigator wider than the stack", QStringLiteral("NavigatorWidth=*5000\\n"), 600, 180, false},
        {"navigator below its minimum", QStringLiteral("NavigatorWidth=-40\\n"), 100, 180, false},
        {"help text shown again by word", QStringLiteral("pgB.HelpTextVisible=TRUE\\n"), 200, 180, true},
        {"unreadable flag keeps it", QStringLiteral("pgB.HelpTextVisible=maybe\\n"), 200, 180, false},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Back to 200, 180 and hidden before each row. The columns a row does not touch rely on
        // these values, and so does the unreadable flag, which must leave the help text hidden.
        Stack->SetNavigatorWidth(200);
        A->SetHeight(180);
        B->SetShowHelpText(false);
        Stack->iSetSettings(C.Settings);
        EXPECT_EQ(Stack->NavigatorWidth(), C.NavWidth);
        EXPECT_EQ(A->Height(), C.HeightA);
        EXPECT_EQ(B->ShowHelpText(), C.HelpB);
    }
}

TEST_F(ZpScrollPages, AnimationClosesAQuarterOfTheRestAndSnapsAtTheEnd)
{
    // Twelve pages of 250 make the range of 3000 and put page 4 at 4 * 250 = 1000, the target of
    // the first scroll.
    for (int I = 0; I < 12; ++I)
        AddPage(250);
    TZpControlScrollBar *Bar = Stack->ScrollBox()->VertScrollBar();
    ASSERT_EQ(Bar->Range(), 3000);
    Stack->ScrollToPage(Stack->GetPage(4));
    EXPECT_EQ(Stack->NewScrollPos(), 1000);
    const std::vector<int> Seen = RunScroll();
    ASSERT_GE(Seen.size(), 4u);
    // From 0 the rest is 1000, so the first step is 250. Then 750 / 4 = 187.5 goes up to the even
    // 188, giving 438, and 562 / 4 = 140.5 goes down to the even 140, giving 578. The two halves
    // round in different directions, so plain rounding up would fail here.
    EXPECT_EQ((std::vector<int>{Seen[0], Seen[1], Seen[2]}), (std::vector<int>{250, 438, 578}));
    // Every step is a quarter of the rest, halves to even, until the last two pixels snap.
    int Pos = 0;
    // The last entry is left out because it comes from the snap and not from the formula. Without
    // a snap the scroll would never arrive: with two pixels left, 2 / 4 = 0.5 rounds to 0.
    for (std::size_t I = 0; I + 1 < Seen.size(); ++I) {
        Pos -= int(std::nearbyint((Pos - 1000) / 4.0));
        EXPECT_EQ(Seen[I], Pos) << "tick " << I;
    }
    EXPECT_EQ(Seen.back(), 1000);
    EXPECT_FALSE(Stack->Animator()->Enabled());

    // Back up, and a target beyond the pages stops at the bottom of the range.
    Stack->ScrollToPage(Stack->GetPage(0));
    EXPECT_EQ(RunScroll().back(), 0);
    Stack->ScrollToPage(Stack->GetPage(11));
    // Page 11 starts at 2750, but the bar can go no further than the range less the visible
    // height, so the target is that limit and not the page's top.
    const int Bottom = Bar->Range() - Stack->ScrollBox()->ClientHeight();
    EXPECT_EQ(Stack->NewScrollPos(), Bottom);
    EXPECT_EQ(RunScroll().back(), Bottom);
    // Top is measured in the scrolled box, so after the scroll the lower edge of the last page
    // meets the lower edge of the view.
    EXPECT_EQ(Stack->GetPage(11)->Top() + 250, Stack->ScrollBox()->ClientHeight());
}

TEST_F(ZpScrollPages, TallLastPageScrollsOnlyToTheBottomOfTheStack)
{
    AddPage(200);
    AddPage(200);
    TZpScrollPage *Tall = AddPage(1500);
    const int Client = Stack->ScrollBox()->ClientHeight();
    // The two pages above put the tall one at 400. Its 1500 pixels leave enough below that point
    // to fill the view, so its top can be reached.
    EXPECT_EQ(Stack->GetPageScrollPos(Tall), 400);
    Tall->SetHeight(300);
    // Now the stack is only 200 + 200 + 300 = 700 high. Scrolling to 400 would leave a gap under
    // the last page, so the result is held at 700 less the view.
    EXPECT_EQ(Stack->GetPageScrollPos(Tall), 700 - Client);
    // A page of no stack: all visible pages, with the same limit.
    TZpScrollPage Stranger(nullptr);
    EXPECT_EQ(Stack->GetPageScrollPos(&Stranger), 700 - Client);
    // An object that is not a page in the stack gives position 0.
    EXPECT_EQ(Stack->GetObjectScrollPos(Form.get()), 0);
}

TEST_F(ZpScrollPages, HidingAMiddlePageLiftsThePagesBelowAndShrinksTheRange)
{
    TZpScrollPage *A = AddPage(300);
    TZpScrollPage *B = AddPage(250);
    TZpScrollPage *C = AddPage(350);
    TZpControlScrollBar *Bar = Stack->ScrollBox()->VertScrollBar();
    EXPECT_EQ(C->Top(), 550);
    EXPECT_EQ(Bar->Range(), 900);
    // Hiding B takes its 250 out of everything below: C goes from 550 to 300 and the range from
    // 900 to 650.
    B->SetVisible(false);
    EXPECT_EQ(A->Top(), 0);
    EXPECT_EQ(C->Top(), 300);
    EXPECT_EQ(Bar->Range(), 650);
    EXPECT_EQ(Stack->PageLength(), 650);
    // B has to return to its old place between A and C, at 300, and not to the end of the stack.
    B->SetVisible(true);
    EXPECT_EQ(C->Top(), 550);
    EXPECT_EQ(B->Top(), 300);
}

TEST_F(ZpScrollPages, PageNavigationFollowsTheFocusedPage)
{
    TZpEdit *E1 = nullptr, *E2 = nullptr;
    TZpScrollPage *P1 = AddPage(300);
    TZpScrollPage *P2 = AddPage(300);
    TZpScrollPage *P3 = AddPage(300);
    AddLine(P1, QString(), &E1);
    AddLine(P2, QString(), &E2);
    // The parent is the form itself, so while this edit has the focus no page is current.
    auto *Outside = new TZpEdit(Form.get());
    Outside->SetParent(Form.get());
    Outside->SetBounds(650, 10, 100, 22);

    Outside->SetFocus();
    EXPECT_EQ(Stack->CurrentPage(), nullptr);
    // Next and previous count from the current page. Without one they must do nothing, not fall
    // back to the first page.
    Stack->NextPage();
    Stack->PrevPage();
    EXPECT_FALSE(Stack->Animator()->Enabled()) << "focus outside every page";

    E1->SetFocus();
    EXPECT_EQ(Stack->CurrentPage(), P1);
    // NextPage moves the focus as well as the scroll target. That is what makes the PrevPage below
    // start from P2 and end at 0.
    Stack->NextPage();
    EXPECT_TRUE(Stack->Animator()->Enabled());
    EXPECT_EQ(Stack->NewScrollPos(), 300);
    EXPECT_EQ(Stack->CurrentPage(), P2) << "the focus went into the next page";
    RunScroll();
    Stack->PrevPage();
    EXPECT_EQ(Stack->NewScrollPos(), 0);
    RunScroll();

    // With P3 hidden the last page is P2. The expected value is asked from the stack because the
    // bottom of the shortened range may hold the target above P2's top.
    P3->SetVisible(false);
    Stack->LastPage();
    EXPECT_EQ(Stack->NewScrollPos(), Stack->GetPageScrollPos(P2));
    // The scroll started by LastPage has not been run yet; the new target simply replaces the
    // pending one.
    Stack->FirtPage();
    EXPECT_EQ(Stack->NewScrollPos(), 0);
    RunScroll();
}

TEST_F(ZpScrollPages, StreamingOrdersPagesByTopAndPagesJoinTheirReaderParent)
{
    auto *A = new TZpScrollPage(Form.get());
    auto *B = new TZpScrollPage(Form.get());
    bool Read = false;
    // B is read first and so becomes page 0, although A was created first. The callback stands for
    // the reading of the page's own data and must be run.
    B->ReadState(Stack, [&] { Read = true; });
    A->ReadState(Stack);
    // A reader parent that is not a stack changes nothing: A stays in the list and the count
    // remains 2.
    A->ReadState(Form.get());
    EXPECT_TRUE(Read);
    ASSERT_EQ(Stack->PageCount(), 2);
    EXPECT_EQ(Stack->GetPage(0), B);
    EXPECT_EQ(A->Parent(), Stack->ScrollBox());
    // A page has two parents: the scroll box holds it as a control, while the stack is its parent
    // for streaming.
    EXPECT_EQ(A->GetParentComponent(), Stack);

    A->SetTop(0);
    B->SetTop(500);
    // Alignment is held so that B keeps its Top of -10 while the children are reported. That puts
    // it above A, and the order B, A follows from the positions. EnableAlign has to pair with this
    // call.
    Stack->ScrollBox()->DisableAlign();
    B->SetTop(-10);
    std::vector<TComponent *> Reported;
    Stack->GetChildren([&](TComponent *C) { Reported.push_back(C); }, Form.get());
    Stack->ScrollBox()->EnableAlign();
    EXPECT_EQ(Reported, (std::vector<TComponent *>{B, A}));
    EXPECT_EQ(Stack->GetPage(0), B);

    // A freed page leaves the list; leaving through the property unparents it.
    delete B;
    EXPECT_EQ(Stack->PageCount(), 1);
    A->SetZpScrollPages(nullptr);
    EXPECT_EQ(Stack->PageCount(), 0);
    EXPECT_EQ(A->Parent(), nullptr);
    delete A;
}

TEST_F(ZpScrollPages, ListOperationsRejectBadIndexesAndLeaveTheListAlone)
{
    TZpScrollPage *A = AddPage(100);
    TZpScrollPage *B = AddPage(100);
    // With two pages the valid indexes are 0 and 1, so 2 is the first one past the end and -1 the
    // first one before the start.
    EXPECT_THROW(Stack->GetPage(2), EListError);
    EXPECT_THROW(Stack->Delete(-1), EListError);
    EXPECT_THROW(Stack->Move(0, 2), EListError);
    // The order is checked again after the three errors, since a Move that took the page out
    // before testing its target would lose it.
    EXPECT_EQ(Stack->IndexOf(A), 0);
    EXPECT_EQ(Stack->IndexOf(B), 1);
    Stack->Move(1, 0);
    EXPECT_EQ(Stack->IndexOf(B), 0);
    // Remove returns the index the page had. The move above left the order B, A, so A is found at
    // 1, and the second try finds nothing and gives -1.
    EXPECT_EQ(Stack->Remove(A), 1);
    EXPECT_EQ(Stack->Remove(A), -1);
    // Clear empties the list without destroying the pages; B is still used below.
    Stack->Clear();
    EXPECT_EQ(Stack->PageCount(), 0);
    EXPECT_EQ(B->Parent(), Stack->ScrollBox()) << "the list does not reparent";
}

TEST_F(ZpScrollPages, NavigatorOptionsForwardAndAssignCopiesAllButParentColor)
{
    TZpNavigatorOptions *O = Stack->NavigatorOptions();
    EXPECT_EQ(O->Color(), clWhite);
    EXPECT_FALSE(O->ParentColor());
    EXPECT_EQ(O->Width(), 200);
    EXPECT_FALSE(O->AutoSize());
    EXPECT_TRUE(O->Sizable());

    auto *Other = new TZpScrollPages(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(0, 0, 500, 300);
    Other->NavigatorOptions()->SetColor(TColor(0xEEDDCC));
    Other->NavigatorOptions()->SetWidth(150);
    Other->NavigatorOptions()->SetSizable(false);
    // Set after the colour on purpose: turning ParentColor on can replace a colour given before.
    // The check below therefore compares with what the source navigator holds now and not with the
    // constant.
    Other->NavigatorOptions()->SetParentColor(true);
    O->Assign(Other->NavigatorOptions());
    EXPECT_EQ(Stack->Navigator()->Width(), 150);
    EXPECT_EQ(Stack->Navigator()->Color(), Other->Navigator()->Color());
    // Sizable is seen from outside as the splitter's visibility.
    EXPECT_FALSE(Stack->Splitter()->Visible());
    EXPECT_FALSE(O->ParentColor());
    // A font is no source for navigator options; the mismatch must raise an error and not be
    // passed over.
    EXPECT_THROW(O->Assign(Stack->HelpTextFont()), EConvertError);
    delete Other;
}

TEST_F(ZpScrollPages, RescalingScalesThePageWidthLimits)
{
    // The factor is 144 / 96 = 1.5, so both limits stood at 800 before. They have to grow
    // together, or the minimum and the maximum would contradict each other.
    Form->ScaleForPPI(144);
    EXPECT_EQ(Stack->MaxPageWidth(), 1200);
    EXPECT_EQ(Stack->MinPageWidth(), 1200);
}

} // namespace
