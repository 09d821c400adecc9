// The page container: page order and renumbering, the active page and its events, moving pages,
// generated names, the bulk operations over the pages and the border lines of its frame.
#include "package/visual/PanelTestSupport.h"

#include "package/tabs/ZpCoolPages.h"
#include "package/visual/ZpCoolPanel.h"
#include "platform/DateUtils.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PanelTest;

namespace {

// A windowed child that counts the focus-exit notices it gets and answers as told.
class TExitCounter : public TWinControl
{
public:
    explicit TExitCounter(TComponent *AOwner) : TWinControl(AOwner) {}
    // Counts since the test last set it to zero; the switches that prepare a case may send notices
    // too.
    int Exits = 0;
    // The result handed back to the sender. Zero lets the notice go on to the child controls, any
    // other value such as 1 is meant to stop it there.
    LRESULT Answer = 0;

protected:
    // Does not call the inherited handler, so the count and the answer are its whole effect.
    void CMExit(TMessage &Message) override
    {
        ++Exits;
        Message.Result = Answer;
    }
};

// Gives each test a fresh core and a shown form with one container. Both page events are written
// into Events as text, so a test can compare their order, arguments and number with a single
// string.
class ZpCoolPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreshCore();
        Form = ShownForm(500, 400);
        Pages = new TZpCoolPages(Form.get());
        Pages->SetParent(Form.get());
        // Tests compute their rectangles from this size. With the default inset of 4 a page covers
        // (4, 4, 296, 196), given as edges and not as width and height.
        Pages->SetBounds(10, 10, 300, 200);
        Pages->BeforePageChange = [this](TObject *, TZpCoolPageSheet *O, TZpCoolPageSheet *N) {
            Events << QStringLiteral("Before(%1,%2)").arg(NameOf(O), NameOf(N));
        };
        Pages->AfterPageChange = [this](TObject *, TZpCoolPageSheet *O, TZpCoolPageSheet *N) {
            Events << QStringLiteral("After(%1,%2)").arg(NameOf(O), NameOf(N));
        };
    }
    void TearDown() override
    {
        // The form goes before the core it was built on. It also has to go here and not with the
        // fixture's members: Events is declared after Form and would be destroyed first, while the
        // container's callbacks still write into it.
        Form.reset();
        FreeZpCore();
    }
    static QString NameOf(TZpCoolPageSheet *P) { return P ? P->Name() : QStringLiteral("nil"); }
    void AddPages(const QString &Names)
    {
        // Each character becomes a page of that name, so "AB" makes two pages and Order can be
        // compared with a plain string.
        for (QChar C : Names)
            Pages->NewPage(QString(C));
    }
    // The page names in index order.
    QString Order() const
    {
        QString S;
        // An index that no page answers to appears as "?", so a gap left by wrong renumbering
        // shows in the string.
        for (int I = 0; I < Pages->PageCount(); ++I)
            S += Pages->GetPage(I) ? Pages->GetPage(I)->Name() : QStringLiteral("?");
        return S;
    }

    std::unique_ptr<TTestZpForm> Form;
    // Owned by the form, which frees it; the tests delete it themselves only where that is the
    // subject.
    TZpCoolPages *Pages = nullptr;
    QStringList Events;
};

} // namespace

TEST_F(ZpCoolPages, AnEmptyStackHasNoActivePageAndMovingChangesNothing)
{
    EXPECT_EQ(Pages->ActivePageIndex(), -1);
    EXPECT_EQ(Pages->PageCount(), 0);
    Pages->NextPage();
    Pages->PrevPage();
    Pages->FirstPage();
    Pages->LastPage();
    EXPECT_EQ(Pages->ActivePageIndex(), -1);
    EXPECT_TRUE(Events.isEmpty());
    // An index without a page gives null and raises nothing.
    EXPECT_EQ(Pages->GetPage(0), nullptr);
}

TEST_F(ZpCoolPages, NewPagesComeLastHiddenAndLeaveTheActivePageAlone)
{
    AddPages(QStringLiteral("AB"));
    EXPECT_EQ(Order(), QStringLiteral("AB"));
    EXPECT_EQ(Pages->ActivePageIndex(), -1);
    EXPECT_FALSE(Pages->GetPage(0)->Visible());
    EXPECT_EQ(Pages->GetPage(0)->Owner(), Form.get()) << "pages belong to the form";
    EXPECT_EQ(Pages->GetPage(0)->Align(), alClient);

    // With no page active, going back stays at -1, while going forward starts at the first page.
    Pages->PrevPage();
    EXPECT_EQ(Pages->ActivePageIndex(), -1);
    Pages->NextPage();
    EXPECT_EQ(Pages->ActivePageIndex(), 0) << "with none active, the next page is the first";
    EXPECT_TRUE(Pages->GetPage(0)->Visible());
    Pages->NewPage(QStringLiteral("C"));
    EXPECT_EQ(Pages->ActivePageIndex(), 0);
    EXPECT_FALSE(Pages->GetPage(2)->Visible());
    // Only the NextPage call switched anything; adding pages and the PrevPage before it fired no
    // event.
    EXPECT_EQ(Events.join(' '), QStringLiteral("Before(nil,A) After(nil,A)"));
}

TEST_F(ZpCoolPages, SwitchingPagesShowsOneFiresBothEventsAndNoneForTheSamePage)
{
    AddPages(QStringLiteral("ABC"));
    Pages->SetActivePageIndex(1);
    Pages->NextPage();
    EXPECT_EQ(Pages->ActivePageIndex(), 2);
    EXPECT_FALSE(Pages->GetPage(1)->Visible());
    EXPECT_TRUE(Pages->GetPage(2)->Visible());
    // Already on the last page, so this neither wraps round nor fires. The two calls after it and
    // LastPage are silent as well, which leaves four switches in the expected string.
    Pages->NextPage();
    Pages->SetActivePageIndex(2);
    Pages->SetActivePageIndex(7);
    EXPECT_EQ(Pages->ActivePageIndex(), 2) << "an index no page carries changes nothing";
    Pages->LastPage();
    Pages->PrevPage();
    Pages->FirstPage();
    EXPECT_EQ(Events.join(' '),
        QStringLiteral("Before(nil,B) After(nil,B) Before(B,C) After(B,C) Before(C,B) After(C,B) Before(B,A) After(B,A)"));
    // The active page fills the client area less the inset.
    EXPECT_EQ(Pages->GetPage(0)->BoundsRect(), TRect(4, 4, 296, 196));
}

TEST_F(ZpCoolPages, ClearingTheActivePageFiresOnlyTheEventBefore)
{
    AddPages(QStringLiteral("AB"));
    Pages->SetActivePageIndex(1);
    // Drops the events of the switch that set the scene, so only those of the clearing remain.
    Events.clear();
    Pages->SetActivePageIndex(-1);
    EXPECT_EQ(Pages->ActivePageIndex(), -1);
    EXPECT_FALSE(Pages->GetPage(1)->Visible());
    // The page was hidden and the index reset, yet no After event follows, so code that waits for
    // After does not hear of a cleared page.
    EXPECT_EQ(Events.join(' '), QStringLiteral("Before(B,nil)"));
}

TEST_F(ZpCoolPages, FreeingAPageRenumbersTheRestAndAnActiveOneLeavesNone)
{
    AddPages(QStringLiteral("ABCD"));
    Pages->SetActivePageIndex(1);
    Events.clear();
    // Deletes the page directly and not through the container, which must still notice it: C and D
    // move from 2 and 3 to 1 and 2.
    delete Pages->GetPage(1);
    EXPECT_EQ(Order(), QStringLiteral("ACD"));
    EXPECT_EQ(Pages->PageCount(), 3);
    EXPECT_EQ(Pages->ActivePageIndex(), -1);
    EXPECT_EQ(Pages->ActivePage(), nullptr);
    EXPECT_FALSE(Pages->GetPage(1)->Visible()) << "no other page is shown";
    // Freeing the active page is silent, unlike clearing it with -1, which fires Before.
    EXPECT_TRUE(Events.isEmpty());
    // The flag must be down again once the renumbering is over.
    EXPECT_FALSE(Pages->ReorderingPages());

    // D is active at index 2. Deleting A at index 0 shifts it to 1, and it must stay the active
    // page.
    Pages->SetActivePageIndex(2);
    Pages->DeletePage(Pages->GetPage(0));
    EXPECT_EQ(Order(), QStringLiteral("CD"));
    EXPECT_EQ(Pages->ActivePageIndex(), 1) << "the active page keeps showing under its new index";
}

TEST_F(ZpCoolPages, ChangeIndexMovesOnePageAndShiftsThoseBetween)
{
    struct TCase
    {
        const char *Start;
        int From, To;
        const char *Expected;
    };
    // In the first case D leaves index 3 for index 1, and B and C each move back by one, giving
    // ADBC. In the second A goes to index 2 and B and C move forward to fill the gap, giving BCA.
    const TCase Cases[] = {
        {"ABCD", 3, 1, "ADBC"},
        {"ABC", 0, 2, "BCA"},
        {"ABC", 1, 1, "ABC"},
        {"ABCD", 0, 3, "BCDA"},
        // Indexes that name no page leave every page as it was.
        {"ABC", 1, 3, "ABC"},
        {"ABC", 5, 0, "ABC"},
        {"ABC", -1, 1, "ABC"},
    };
    for (const TCase &C : Cases) {
        // Deleting index 0 repeatedly works because the rest are renumbered each time. It also
        // frees the names, which the next case uses again and which must be unique on the form.
        while (Pages->PageCount() > 0)
            Pages->DeletePage(Pages->GetPage(0));
        AddPages(QString::fromLatin1(C.Start));
        Pages->SetActivePageIndex(0);
        TZpCoolPageSheet *Active = Pages->ActivePage();
        Pages->ChangeIndex(C.From, C.To);
        EXPECT_EQ(Order(), QString::fromLatin1(C.Expected)) << C.Start << " " << C.From << "->" << C.To;
        // Compares the page itself and not its index, which may change: in the case 0 to 2 the
        // active page A ends up at index 2.
        EXPECT_EQ(Pages->ActivePage(), Active) << "the active page stays";
    }
}

TEST_F(ZpCoolPages, SwapPagesExchangesTwoExistingPagesOnly)
{
    AddPages(QStringLiteral("ABC"));
    Pages->SwapPages(0, 2);
    EXPECT_EQ(Order(), QStringLiteral("CBA"));
    // Index 3 names no page, so page 1 stays where it is too.
    Pages->SwapPages(1, 3);
    EXPECT_EQ(Order(), QStringLiteral("CBA"));
}

TEST_F(ZpCoolPages, GeneratedNamesContinueTheStoredNumberingAndTimeStamp)
{
    // A fresh container takes the local time in seconds since 1970.
    const double Expected = (Now() - UnixDateDelta) * 86400.0;
    // The stamp and Now() are read at different moments, hence the tolerance of two seconds.
    EXPECT_LE(std::abs(Pages->GetUNIXTmStmp() - Expected), 2.0);
    EXPECT_EQ(Pages->StoredFUID(), 0);

    // A form loading its designed container sets both values back.
    Form->BeginLoading();
    Pages->SetStoredFTMSTMP(1092387128);
    Pages->SetStoredFUID(1);
    Form->EndLoading();
    // The middle part is the stamp in hexadecimal: 1092387128 is 411C8138. The last part is the
    // stored number, which is used first and raised afterwards, so 1 names this page and 3 is left
    // after two pages.
    EXPECT_EQ(Pages->NewPage(QString())->Name(), QStringLiteral("ZpCoolPageSheet_411C8138_1"));
    EXPECT_EQ(Pages->NewPage(QString())->Name(), QStringLiteral("ZpCoolPageSheet_411C8138_2"));
    EXPECT_EQ(Pages->StoredFUID(), 3);
    EXPECT_EQ(Pages->GetPage(1)->PageIndex(), 1);

    // A second container of the same second on the form: its names go past those taken.
    auto *Other = new TZpCoolPages(Form.get());
    Other->SetParent(Form.get());
    // Same stamp and a number already in use: 2 would repeat the name of the second page above, so
    // 3 is taken and 4 is stored for the next page.
    Other->SetStoredFTMSTMP(1092387128);
    Other->SetStoredFUID(2);
    EXPECT_EQ(Other->NewPage(QString())->Name(), QStringLiteral("ZpCoolPageSheet_411C8138_3"));
    EXPECT_EQ(Other->StoredFUID(), 4);
}

TEST_F(ZpCoolPages, NewPageNeedsAFormOrFrameAboveAndAValidName)
{
    TZpCoolPages Alone(nullptr);
    // Written out instead of EXPECT_THROW because the message is checked as well.
    try {
        Alone.NewPage(QStringLiteral("X"));
        FAIL() << "no form above";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("NewPage: Form not found!"));
    }
    EXPECT_EQ(Alone.PageCount(), 0);

    // A plain windowed parent without a form above it.
    TWinControl Holder(nullptr);
    // Owned by Holder, so it is freed with it at the end of the test.
    auto *Nested = new TZpCoolPages(&Holder);
    Nested->SetParent(&Holder);
    EXPECT_THROW(Nested->NewPage(QString()), Exception);
    EXPECT_EQ(Nested->PageCount(), 0);

    AddPages(QStringLiteral("A"));
    // Taken before the failing calls, to show that a page whose name is refused does not stay on
    // the form as a component.
    const int Components = Form->ComponentCount();
    EXPECT_THROW(Pages->NewPage(QStringLiteral("A")), Exception) << "a name the form already has";
    // A component name must be an identifier, so it may not begin with a digit.
    EXPECT_THROW(Pages->NewPage(QStringLiteral("1x")), Exception);
    EXPECT_EQ(Pages->PageCount(), 1);
    EXPECT_EQ(Form->ComponentCount(), Components) << "nothing is left behind";
}

TEST_F(ZpCoolPages, ValidityQuestionsStopAtTheFirstPageThatDecides)
{
    AddPages(QStringLiteral("ABC"));
    auto *A = Edit(Pages->GetPage(0), 4, QStringLiteral("Jméno"), QStringLiteral("Alexandra"));
    Edit(Pages->GetPage(1), 4, QStringLiteral("Dobré"), QStringLiteral("ok"));
    auto *C = Edit(Pages->GetPage(2), 4, QStringLiteral("Obec"), QStringLiteral("Praha"));
    // The limits are set after the texts, which leaves "Alexandra" and "Praha" longer than the
    // allowed 3 characters. Pages 0 and 2 are therefore invalid and page 1 is valid.
    A->SetMaxLength(3);
    C->SetMaxLength(3);
    TStringList Errors;
    EXPECT_FALSE(Pages->AreAllValuesValid(true, &Errors));
    ASSERT_EQ(Errors.Count(), 1) << "the hidden page 0 answered first; page 2 was not asked";
    // An error entry is the editor's caption in double quotes, with the editor itself as the
    // attached object.
    EXPECT_EQ(Errors.Strings(0), QStringLiteral("\"Jméno\""));
    EXPECT_EQ(Errors.Objects(0), static_cast<TObject *>(A));
    EXPECT_TRUE(Pages->AreAllValuesValid(false, &Errors)) << "without recursion the container passes";
    // The list is not cleared by the call; it still holds the one entry from before.
    EXPECT_EQ(Errors.Count(), 1);

    EXPECT_FALSE(Pages->IsAnyComponentRequired(true));
    // Pages 0 and 1 have no required editor, so the answer can only come from going on to page 2.
    C->SetRequiredValue(true);
    EXPECT_TRUE(Pages->IsAnyComponentRequired(true)) << "a required editor on the last page";
    EXPECT_FALSE(Pages->IsAnyComponentRequired(false));
    EXPECT_FALSE(Pages->IsAnyComponentChecking(true));
    C->SetCheckingValue(true);
    EXPECT_TRUE(Pages->IsAnyComponentChecking(true));
}

TEST_F(ZpCoolPages, BulkCommandsReachEveryPageOnlyWhenRecursive)
{
    AddPages(QStringLiteral("AB"));
    auto *A = Edit(Pages->GetPage(0), 4, QStringLiteral("A"), QStringLiteral("x"));
    auto *B = Edit(Pages->GetPage(1), 4, QStringLiteral("B"), QStringLiteral("y"));
    // The first argument is the new state, the second tells whether to go down into the pages.
    // Without that the call reaches no editor.
    Pages->SetAllEnabled(false, false);
    EXPECT_TRUE(A->Enabled());
    Pages->SetAllEnabled(false, true);
    EXPECT_FALSE(A->Enabled());
    EXPECT_FALSE(B->Enabled());
    EXPECT_TRUE(Pages->Enabled()) << "the container's own state is not touched";
    // Everything is enabled again before the state is saved, so that restoring has an enabled
    // state to bring back.
    Pages->SetAllEnabled(true, true);
    Pages->SaveEnabledState();
    // Saving also disables the editors; RestoreEnabledState then returns them to what was saved.
    EXPECT_FALSE(B->Enabled());
    Pages->RestoreEnabledState();
    EXPECT_TRUE(B->Enabled());

    B->SetText(QStringLiteral("changed"));
    EXPECT_FALSE(Pages->IsAnyComponentModified(false));
    EXPECT_TRUE(Pages->IsAnyComponentModified(true));
    // Without recursion the editors keep their old entry values, so B still counts as modified.
    // The recursive call below takes the current text as the new entry value, and the difference
    // is gone.
    Pages->SetAllValueToEnter(false);
    EXPECT_TRUE(Pages->IsAnyComponentModified(true));
    Pages->SetAllValueToEnter(true);
    EXPECT_FALSE(Pages->IsAnyComponentModified(true));

    // A panel holding the container reaches the pages through it.
    auto *Box = Child<TTestPanelBox>(Form.get(), 320, 10, 150, 150);
    // The container moves into the panel with its pages, so the panel's recursive call has to pass
    // through two levels to reach the editors.
    Pages->SetParent(Box);
    Box->SetAllReadOnly(true, true);
    EXPECT_TRUE(A->ReadOnly());
    EXPECT_TRUE(B->ReadOnly());
}

TEST_F(ZpCoolPages, SwitchingTellsTheLeavingPagesControlsTheyLostTheFocus)
{
    AddPages(QStringLiteral("AB"));
    auto *Outer = Child<TExitCounter>(Pages->GetPage(0), 4, 4, 100, 50);
    auto *Inner = Child<TExitCounter>(Outer, 2, 2, 20, 20);
    auto *Shown = Child<TExitCounter>(Pages->GetPage(1), 4, 4, 100, 50);
    for (TWinControl *W : {static_cast<TWinControl *>(Outer), static_cast<TWinControl *>(Inner),
             static_cast<TWinControl *>(Shown)})
        W->HandleNeeded();
    Pages->SetActivePageIndex(0);
    // Showing page 0 may already have sent notices, so counting starts here.
    Outer->Exits = Inner->Exits = Shown->Exits = 0;
    // Outer answers 0, so the notice goes on to Inner.
    Pages->SetActivePageIndex(1);
    EXPECT_EQ(Outer->Exits, 1);
    EXPECT_EQ(Inner->Exits, 1) << "an unanswered notice goes down";
    EXPECT_EQ(Shown->Exits, 1) << "the new page's children hear it once";
    Pages->SetActivePageIndex(0);
    Outer->Exits = Inner->Exits = 0;
    // From now on Outer answers 1, so the same switch must stop at it and leave Inner at zero.
    Outer->Answer = 1;
    Pages->SetActivePageIndex(1);
    EXPECT_EQ(Outer->Exits, 1);
    EXPECT_EQ(Inner->Exits, 0) << "an answered notice stops";
}

TEST_F(ZpCoolPages, BorderLinesFollowTheCallbackAndTheBevelEdges)
{
    Pages->SetColor(TColor(0xFFFFFF));
    // A colour of its own makes the client area distinguishable from the grey lines in the grabbed
    // image.
    Pages->SetParentColor(false);
    AddPages(QStringLiteral("A"));
    EXPECT_EQ(Pages->NCClientRect(), TRect(0, 0, 300, 200)) << "no callback, no lines";

    // The callback holds this variable by reference, so assigning it later changes the answer.
    // BorderLinesChanged is then called to make the container ask again.
    TBorderLines Lines{cblLeft, cblRight, cblTop};
    Pages->SetPageGetBorderLines([&Lines](TObject *) { return Lines; });
    Pages->SetBevelEdges(TBevelEdges{beLeft, beRight, beBottom});
    Pages->BorderLinesChanged();
    // Left, top and right each take one pixel from 300 by 200, the bottom none. Bevel edges decide
    // what is painted, not the size of the client area.
    EXPECT_EQ(Pages->NCClientRect(), TRect(1, 1, 299, 200)) << "the client loses the top pixel all the same";
    const QImage Img = Grab(Pages);
    EXPECT_EQ(PixelAt(Img, 0, 100), clGray);
    EXPECT_EQ(PixelAt(Img, 299, 100), clGray);
    EXPECT_NE(PixelAt(Img, 150, 0), clGray) << "no top line without the top bevel edge";
    // The bottom edge is in the bevel set but not in the callback's answer, so it is not drawn: a
    // line needs both.
    EXPECT_NE(PixelAt(Img, 150, 199), clGray);
    EXPECT_EQ(PixelAt(Img, 150, 100), TColor(0xFFFFFF));

    Lines = {cblLeft, cblRight, cblTop, cblBottom};
    Pages->SetBevelEdges(TBevelEdges{beLeft, beTop, beRight, beBottom});
    Pages->BorderLinesChanged();
    // With all four lines in both sets the bottom loses its pixel too, from 200 to 199.
    EXPECT_EQ(Pages->NCClientRect(), TRect(1, 1, 299, 199));
    const QImage All = Grab(Pages);
    EXPECT_EQ(PixelAt(All, 150, 0), clGray);
    EXPECT_EQ(PixelAt(All, 150, 199), clGray);
}

TEST_F(ZpCoolPages, AContainerFillingACollapsiblePanelDrawsNoLines)
{
    auto *Panel = new TZpCoolPanel(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(320, 10, 150, 150);
    Pages->SetPageGetBorderLines([](TObject *) { return TBorderLines{cblLeft, cblTop}; });
    Pages->SetParent(Panel);
    EXPECT_EQ(Pages->CalcBorderLines(), (TBorderLines{cblLeft, cblTop})) << "not filling it";
    // Only the alignment changes here; the callback still asks for two lines, but filling the
    // panel overrides it.
    Pages->SetAlign(alClient);
    EXPECT_TRUE(Pages->CalcBorderLines().Empty());
}

TEST_F(ZpCoolPages, WhileLoadingTheStoredPageIsShownWithoutEvents)
{
    AddPages(QStringLiteral("AB"));
    Form->BeginLoading();
    // While the form is loading the page is taken over silently; the same call at any other time
    // would fire both events.
    Pages->SetActivePage(Pages->GetPage(1));
    Form->EndLoading();
    EXPECT_EQ(Pages->ActivePageIndex(), 1);
    EXPECT_TRUE(Pages->GetPage(1)->Visible());
    EXPECT_TRUE(Events.isEmpty());
}

TEST_F(ZpCoolPages, BorderWidthInsetsThePagesAndScales)
{
    AddPages(QStringLiteral("A"));
    Pages->SetActivePageIndex(0);
    Pages->SetBorderWidth(10);
    // The border width replaces the default inset of 4: 300 by 200 less 10 on each side.
    EXPECT_EQ(Pages->GetPage(0)->BoundsRect(), TRect(10, 10, 290, 190));
    // Scaling by 3 / 2 turns 10 into 15.
    Pages->ChangeScale(3, 2);
    EXPECT_EQ(Pages->BorderWidth(), 15);
}

TEST_F(ZpCoolPages, DestroyingTheContainerTellsOnceAndTakesItsPages)
{
    AddPages(QStringLiteral("AB"));
    Pages->SetActivePageIndex(1);
    int Told = 0;
    Pages->OnDestroy = [&Told](TObject *) { ++Told; };
    const int Components = Form->ComponentCount();
    // Deleting an owned component takes it off its owner's list, so the form will not free it
    // again in TearDown. Pages dangles from here on and must not be used.
    delete Pages;
    EXPECT_EQ(Told, 1);
    EXPECT_EQ(Form->ComponentCount(), Components - 3) << "the container and both pages are gone";
}
