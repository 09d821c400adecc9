// The strip bound to a page container: pages made, deleted and moved with the tabs, the selected
// tab's page shown, the container placed beside the strip without a line towards it, Ctrl+Tab
// from inside the pages, the tab marks from the pages' editors, and unbinding.
#include "CoolTabsTestSupport.h"

#include "package/tabs/ZpCoolPages.h"
#include "package/visual/PanelTestSupport.h"

#include <QApplication>
#include <QKeyEvent>

using namespace TabsTest;

namespace {

// Each test gets a shown 600 × 400 form holding a tab strip and a page container that start
// unbound, the strip without tabs. A test fills the two, binds them with SetPages, then changes
// one side and reads the effect on the other. The order matters: tabs added before binding get no
// pages at run time, while tabs added or inserted afterwards bring their own. Tests that need a
// full set therefore make the pages by hand.
class ZpCoolTabControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseFixedTheme();
        Form = BaseTest::ShownForm(600, 400);
        Tabs = new TZpCoolTabControl(Form.get());
        Tabs->SetParent(Form.get());
        Tabs->SetBounds(10, 10, 400, 30);
        Pages = new TZpCoolPages(Form.get());
        Pages->SetParent(Form.get());
        Pages->SetBounds(10, 60, 400, 200);
    }
    void TearDown() override
    {
        // The form goes first, taking its controls with it while the core still stands.
        Form.reset();
        FreeZpCore();
    }
    void AddTabs(int N)
    {
        for (int I = 0; I < N; ++I)
            Tabs->Tabs()->Add(QStringLiteral("Tab %1").arg(I));
    }
    // Pages named by letters, in index order.
    void NamePages()
    {
        for (int I = 0; I < Pages->PageCount(); ++I)
            Pages->GetPage(I)->SetName(QString(QChar('A' + I)));
    }
    // Joins the page names in index order, so one string checks both count and order. A null page
    // shows as "?" instead of crashing the test.
    QString Order() const
    {
        QString S;
        for (int I = 0; I < Pages->PageCount(); ++I)
            S += Pages->GetPage(I) ? Pages->GetPage(I)->Name() : QStringLiteral("?");
        return S;
    }
    // sendEvent delivers at once, so focus and selection can be checked as soon as this returns.
    void SendKey(TWinControl *To, int Key, Qt::KeyboardModifiers Mods)
    {
        QKeyEvent Press(QEvent::KeyPress, Key, Mods);
        QApplication::sendEvent(To, &Press);
        // Qt keeps the modifiers of the last key press as the keyboard's: a press of no key
        // without them lets them go.
        QKeyEvent Reset(QEvent::KeyPress, 0, Qt::NoModifier);
        QApplication::sendEvent(To, &Reset);
    }

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    // Both belong to the form. A test that deletes one early must not use its pointer again.
    TZpCoolTabControl *Tabs = nullptr;
    TZpCoolPages *Pages = nullptr;
};

} // namespace

TEST_F(ZpCoolTabControl, StartsWithoutCloseIconsAndAutoSized)
{
    // The whole set is compared, so an extra default option fails as well; ctoShowRightIcon is not
    // in it.
    EXPECT_EQ(Tabs->Options(), (TCTOptions{ctoAutoResize, ctoShowTabButton, ctoCallOnChange}));
    EXPECT_EQ(Tabs->TranslateType(), trAll);
    EXPECT_EQ(Tabs->Pages(), nullptr);
    EXPECT_FALSE(Tabs->ErrorIndicationEnabled());
}

TEST_F(ZpCoolTabControl, BindingMakesPagesOnlyInTheDesigner)
{
    AddTabs(4);
    Pages->NewPage(QString());
    Pages->NewPage(QString());
    // Tab 3 is chosen while only pages 0 and 1 exist, so binding finds no page for the selection.
    Tabs->SetSelectedTabIndex(3);
    Tabs->SetPages(Pages);
    EXPECT_EQ(Pages->PageCount(), 2) << "at run time no page is added";
    EXPECT_EQ(Pages->ActivePageIndex(), 0) << "the selected tab has no page: the first is shown";
    // The container keeps its width of 400 and height of 200; only its top moves. The strip's
    // height is read back because ctoAutoResize is on.
    EXPECT_EQ(Pages->BoundsRect(), TRect(10, Tabs->Top() + Tabs->Height(), 410, Tabs->Top() + Tabs->Height() + 200))
        << "placed under the strip";

    // Unbound and bound again, so that SetPages runs once more with the form in design mode.
    Tabs->SetPages(nullptr);
    Form->SetDesigning(true);
    Tabs->SetPages(Pages);
    EXPECT_EQ(Pages->PageCount(), 4) << "the designer adds the missing two";
}

TEST_F(ZpCoolTabControl, PagesFollowTabsAddedInsertedMovedAndDeleted)
{
    AddTabs(3);
    Tabs->SetPages(Pages);
    EXPECT_EQ(Pages->PageCount(), 0);
    while (Pages->PageCount() < 3)
        Pages->NewPage(QString());
    NamePages();
    Tabs->SetSelectedTabIndex(0);
    EXPECT_EQ(Pages->ActivePageIndex(), 0);

    Tabs->Tabs()->Insert(QStringLiteral("New"), 1);
    ASSERT_EQ(Pages->PageCount(), 4);
    // Only the fixed 16-character start of the generated name is compared; the rest is left open.
    EXPECT_EQ(Pages->GetPage(1)->Name().left(16), QStringLiteral("ZpCoolPageSheet_"));
    Pages->GetPage(1)->SetName(QStringLiteral("N"));
    EXPECT_EQ(Order(), QStringLiteral("ANBC")) << "the page that was at 1 is at 2 now";

    // The last tab goes to the front and its page with it: ANBC becomes CANB. The selection is
    // checked only against the active page, not against a fixed number.
    Tabs->Tabs()->Items(3)->SetIndex(0);
    EXPECT_EQ(Order(), QStringLiteral("CANB"));
    EXPECT_EQ(Tabs->SelectedTabIndex(), Pages->ActivePageIndex());

    Tabs->SetSelectedTabIndex(2);
    EXPECT_EQ(Pages->ActivePage()->Name(), QStringLiteral("N"));
    // Deleting the selected tab 2 takes page N away. The index stays 2, which now means B, so the
    // shown page must change although the number does not.
    Tabs->Tabs()->Delete(2);
    EXPECT_EQ(Order(), QStringLiteral("CAB"));
    EXPECT_EQ(Tabs->SelectedTabIndex(), 2);
    EXPECT_EQ(Pages->ActivePage()->Name(), QStringLiteral("B")) << "the new selection's page is shown";
    EXPECT_TRUE(Pages->ActivePage()->Visible());

    Tabs->Tabs()->Add(QStringLiteral("Last"));
    EXPECT_EQ(Pages->PageCount(), 4);
    // The added page has a generated name, so only the three known letters are compared.
    EXPECT_EQ(Order().left(3), QStringLiteral("CAB"));
}

TEST_F(ZpCoolTabControl, WhileLoadingTheHooksMakeNoPagesAndLoadedShowsTheStoredTab)
{
    Pages->NewPage(QString());
    Pages->NewPage(QString());
    Form->BeginLoading();
    AddTabs(3);
    Tabs->SetPages(Pages);
    Tabs->SetSelTabIndexWithNoEvent(1);
    // A move and a delete, both of which would change the pages of a bound strip outside loading.
    // Two tabs remain for the two pages.
    Tabs->Tabs()->Items(2)->SetIndex(0);
    Tabs->Tabs()->Delete(0);
    EXPECT_EQ(Pages->PageCount(), 2) << "no page made or deleted while loading";
    // Made while still loading, so its mark on tab 1 shows that EndLoading brings the marks up to
    // date.
    auto *Required = PanelTest::Edit(Pages->GetPage(1), 4, QStringLiteral("Povinné"), QStringLiteral("x"));
    Required->SetRequiredValue(true);
    Form->EndLoading();
    EXPECT_EQ(Pages->ActivePageIndex(), Tabs->SelectedTabIndex());
    EXPECT_TRUE(Tabs->Tabs()->Items(1)->IndicatorRequiredValue()) << "marks refreshed after loading";
}

TEST_F(ZpCoolTabControl, ATabRemovedWhileThePagesRenumberLeavesSelectionAndPages)
{
    AddTabs(3);
    while (Pages->PageCount() < 3)
        Pages->NewPage(QString());
    Tabs->SetPages(Pages);
    Tabs->SetSelectedTabIndex(1);
    // With this flag set the strip leaves selection and pages alone: tab 0 goes, yet the index
    // stays 1 and three pages remain for two tabs.
    Pages->SetReorderingPages(true);
    Tabs->Tabs()->Delete(0);
    Pages->SetReorderingPages(false);
    EXPECT_EQ(Tabs->SelectedTabIndex(), 1);
    EXPECT_EQ(Pages->PageCount(), 3);
}

TEST_F(ZpCoolTabControl, APageThatCannotBeMadeLeavesTheTabWithoutOne)
{
    // Without an owner the container finds no form, so NewPage fails for each added tab.
    TZpCoolPages Alone(nullptr);
    Tabs->SetPages(&Alone);
    std::vector<QString> Errors;
    // The failures arrive here and not at the caller of Add. The handler holds a reference to a
    // local, so it is cleared before the test ends.
    Application->OnException = [&Errors](TObject *, const Exception &E) { Errors.push_back(E.Message); };
    AddTabs(2);
    Application->OnException = nullptr;
    EXPECT_EQ(Tabs->Tabs()->Count(), 2);
    EXPECT_EQ(Alone.PageCount(), 0);
    EXPECT_EQ(Errors, (std::vector<QString>{QStringLiteral("NewPage: Form not found!"),
                          QStringLiteral("NewPage: Form not found!")}));
    // Deleting and moving must also work for tabs that never got a page.
    Tabs->Tabs()->Delete(0);
    Tabs->Tabs()->Items(0)->SetIndex(0);
    Tabs->SetPages(nullptr);
}

TEST_F(ZpCoolTabControl, TheContainerIsPlacedOnTheTabsSide)
{
    struct TCase
    {
        TTabPosition Position;
        TRect Expected;
    };
    // Automatic sizing would change the 100 × 30 strip on which the expected numbers rest.
    Tabs->SetOptions(Tabs->Options() - TCTOptions{ctoAutoResize});
    Tabs->SetBounds(200, 150, 100, 30);
    Pages->SetBounds(0, 0, 80, 60);
    Tabs->SetPages(Pages);
    // The container takes the strip's length along the shared edge and keeps its own depth. The
    // cases depend on their order: under the top strip it becomes 100 wide instead of 80, and that
    // width is the depth in the left case, giving 300 to 400.
    const TCase Cases[] = {
        {ctpTop, TRect(200, 180, 300, 240)},
        {ctpBottom, TRect(200, 90, 300, 150)},
        {ctpLeft, TRect(300, 150, 400, 180)},
        {ctpRight, TRect(100, 150, 200, 180)},
    };
    for (const TCase &C : Cases) {
        Tabs->SetTabPosition(C.Position);
        Tabs->SetBounds(200, 150, 100, 30);
        Tabs->UpdatePosition();
        EXPECT_EQ(Pages->BoundsRect(), C.Expected) << int(C.Position);
    }
    // Apart from the strip's parent the container stays where it is.
    auto *Panel = new TZpWinControl(Form.get());
    Panel->SetParent(Form.get());
    Pages->SetParent(Panel);
    const TRect Kept = Pages->BoundsRect();
    Tabs->UpdatePosition();
    EXPECT_EQ(Pages->BoundsRect(), Kept);
}

TEST_F(ZpCoolTabControl, TheContainerDrawsNoLineTowardsTheTabs)
{
    // A white ground of its own keeps the page's surface apart from the gray of the lines.
    Pages->SetColor(TColor(0xFFFFFF));
    Pages->SetParentColor(false);
    AddTabs(2);
    Tabs->SetAlign(alTop);
    Tabs->SetPages(Pages);
    EXPECT_EQ(Pages->CalcBorderLines(), (TBorderLines{cblLeft, cblRight, cblBottom}));
    const int W = Pages->Width(), H = Pages->Height();
    // Each drawn line takes one pixel from the client area; the top has none, so it starts at 0.
    EXPECT_EQ(Pages->NCClientRect(), TRect(1, 0, W - 1, H - 1));
    const QImage Img = Grab(Pages);
    EXPECT_NE(PixelAt(Img, W / 2, 0), clGray) << "no top line under top tabs";
    EXPECT_EQ(PixelAt(Img, W / 2, H - 1), clGray);
    EXPECT_EQ(PixelAt(Img, 0, H / 2), clGray);

    struct TCase
    {
        TAlign Align;
        TTabPosition Position;
        TBorderLines Lines;
    };
    // A line is left out only where alignment and tab position name the same edge. With alTop and
    // ctpBottom, or with alNone, all four are drawn.
    const TCase Cases[] = {
        {alBottom, ctpBottom, {cblLeft, cblRight, cblTop}},
        {alLeft, ctpLeft, {cblRight, cblTop, cblBottom}},
        {alRight, ctpRight, {cblLeft, cblTop, cblBottom}},
        {alTop, ctpBottom, {cblLeft, cblRight, cblTop, cblBottom}},
        {alNone, ctpTop, {cblLeft, cblRight, cblTop, cblBottom}},
    };
    for (const TCase &C : Cases) {
        Tabs->SetAlign(C.Align);
        Tabs->SetTabPosition(C.Position);
        EXPECT_EQ(Pages->CalcBorderLines(), C.Lines) << int(C.Align) << " " << int(C.Position);
    }
    Tabs->SetVisible(false);
    EXPECT_TRUE(Pages->CalcBorderLines().Empty()) << "a hidden strip asks for no lines";
    Tabs->SetPages(nullptr);
    EXPECT_TRUE(Pages->CalcBorderLines().Empty());
}

TEST_F(ZpCoolTabControl, CtrlTabInsideAPageSelectsTheNextTabAndTabAloneMovesTheFocus)
{
    AddTabs(3);
    while (Pages->PageCount() < 3)
        Pages->NewPage(QString());
    Tabs->SetPages(Pages);
    Tabs->SetSelectedTabIndex(0);
    auto *First = PanelTest::Edit(Pages->GetPage(0), 4, QStringLiteral("První"));
    auto *Second = PanelTest::Edit(Pages->GetPage(0), 30, QStringLiteral("Druhé"));
    First->SetTabOrder(0);
    Second->SetTabOrder(1);
    First->SetFocus();
    ASSERT_TRUE(First->Focused());

    SendKey(First, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_TRUE(Second->Focused());
    EXPECT_EQ(Tabs->SelectedTabIndex(), 0);

    SendKey(Second, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Tabs->SelectedTabIndex(), 1);
    EXPECT_EQ(Pages->ActivePageIndex(), 1);

    // Made on page 1, which is the active page by now, so it can take the focus.
    auto *Third = PanelTest::Edit(Pages->GetPage(1), 4, QStringLiteral("Třetí"));
    Third->SetFocus();
    // Qt reports Shift+Tab as Key_Backtab. From tab 1 a step back would give 0, so the expected 2
    // proves the direction.
    SendKey(Third, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Tabs->SelectedTabIndex(), 2) << "Ctrl+Shift+Tab moves forward as well";

    // Outside the pages Ctrl+Tab is not the strip's.
    auto *Outside = PanelTest::Edit(Form.get(), 300, QStringLiteral("Venku"));
    Outside->SetFocus();
    SendKey(Outside, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Tabs->SelectedTabIndex(), 2);
}

TEST_F(ZpCoolTabControl, TabsShowWhatTheirPagesHold)
{
    AddTabs(3);
    // Two pages for three tabs leave the last tab without one.
    while (Pages->PageCount() < 2)
        Pages->NewPage(QString());
    Tabs->SetErrorIndicationEnabled(true);
    auto *Required = PanelTest::Edit(Pages->GetPage(0), 4, QStringLiteral("Povinné"), QStringLiteral("x"));
    Required->SetRequiredValue(true);
    auto *Checked = PanelTest::Edit(Pages->GetPage(1), 4, QStringLiteral("Kontrola"), QStringLiteral("abcd"));
    Tabs->SetPages(Pages);
    // Packs the three marks of a tab into one string: R for required, C for checking, then v for
    // valid or X for invalid. "-CX" is a checked tab with an invalid value.
    auto Marks = [this](int I) {
        const TZpCTab *T = Tabs->Tabs()->Items(I);
        return QStringLiteral("%1%2%3")
            .arg(T->IndicatorRequiredValue() ? "R" : "-", T->IndicatorCheckingValue() ? "C" : "-",
                T->IndicatorIsValid() ? "v" : "X");
    };
    EXPECT_EQ(Marks(0), QStringLiteral("R-v"));
    EXPECT_EQ(Marks(1), QStringLiteral("--v"));
    EXPECT_EQ(Marks(2), QStringLiteral("--v")) << "a tab without a page is neutral";

    // The editors' news reach the strip through the container.
    Checked->SetCheckingValue(true);
    // With a limit of 2, the five letters of "abcde" are invalid, while "ab" just fits.
    Checked->SetMaxLength(2);
    Checked->SetText(QStringLiteral("abcde"));
    EXPECT_EQ(Marks(1), QStringLiteral("-CX"));
    Checked->SetText(QStringLiteral("ab"));
    EXPECT_EQ(Marks(1), QStringLiteral("-Cv"));

    Tabs->SetPages(nullptr);
    Tabs->RefreshTabIndicators();
    EXPECT_EQ(Marks(0), QStringLiteral("--v"));
}

TEST_F(ZpCoolTabControl, FreeingTheContainerFirstLeavesTheStripUnbound)
{
    AddTabs(2);
    while (Pages->PageCount() < 2)
        Pages->NewPage(QString());
    Tabs->SetPages(Pages);
    delete Pages;
    Pages = nullptr;
    EXPECT_EQ(Tabs->Pages(), nullptr);
    // Adding, selecting and deleting all go through the strip's page handling, which must cope
    // with the container being gone. Two tabs become three, then two again.
    Tabs->Tabs()->Add(QStringLiteral("More"));
    Tabs->SetSelectedTabIndex(2);
    Tabs->Tabs()->Delete(0);
    EXPECT_EQ(Tabs->Tabs()->Count(), 2);

    // Binding another container unhooks the first.
    auto *A = new TZpCoolPages(Form.get());
    auto *B = new TZpCoolPages(Form.get());
    A->SetParent(Form.get());
    B->SetParent(Form.get());
    Tabs->SetPages(A);
    Tabs->SetPages(B);
    EXPECT_FALSE(A->OnDestroy);
    EXPECT_FALSE(A->OnSubComponentRequiredAndValidStatusChange);
    EXPECT_TRUE(A->CalcBorderLines().Empty());
    // Freeing the container that was replaced must not disturb the binding to B.
    delete A;
    EXPECT_EQ(Tabs->Pages(), B);
    delete Tabs;
    EXPECT_FALSE(B->OnDestroy) << "the strip unhooks when it goes first";
}
