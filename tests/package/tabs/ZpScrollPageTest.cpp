// One page: the header with and without a caption, the help icon and folding, the state it
// reports, enabling, its place in the stack, sizing and hand scrolling, and help-text links.
#include "ScrollPagesTestSupport.h"

#include "package/visual/ZpPanel.h"

#include <QCursor>

#include <algorithm>

namespace {

using namespace ScrollPagesTest;

// Puts pages into a stack, works them with simulated mouse messages and setters, and reads back
// their rectangles, state and position. A page's header and help text take their room from its top
// padding, so folding the help text moves the lines inside the page. The state is worked out from
// the editors and notices on the page and handed to an event only when these have nothing to
// report or a fixed state is set. Moving, sizing and hand scrolling also involve the stack, which
// places the pages under each other from 0.
class ZpScrollPage : public TScrollPagesTest
{
};

TEST_F(ZpScrollPage, EmptyCaptionGivesNoHeaderDividerOrHover)
{
    TZpScrollPage *Plain = AddPage(150);
    TZpScrollPage *Headed = AddPage(150, QStringLiteral("Osobní údaje"));
    EXPECT_FALSE(Plain->ShowHeader());
    EXPECT_EQ(Plain->HeaderRect().Height(), 0);
    // The description starts one pixel under the header even when the header has no height.
    EXPECT_EQ(Plain->DescriptionRect().Top, Plain->HeaderRect().Bottom + 1);
    EXPECT_EQ(Headed->HeaderRect().Height(), 32);

    TPointer(Plain).Move(100, 5);
    EXPECT_FALSE(Plain->HeaderHoover());
    TPointer(Headed).Move(100, 20);
    EXPECT_TRUE(Headed->HeaderHoover());
    TPointer(Headed).Move(100, 120);
    EXPECT_FALSE(Headed->HeaderHoover());

    // The divider under a header darkens its row; without a caption the row keeps the page colour.
    const QImage A = BaseTest::Grab(Plain), B = BaseTest::Grab(Headed);
    // One row number serves both images, so the same height is compared with and without a
    // divider.
    const int Row = Headed->HeaderRect().Bottom;
    EXPECT_EQ(BaseTest::PixelAt(A, 200, Row), Plain->Color());
    EXPECT_LT(qRed(B.pixel(200, Row)), 0xE0);
}

TEST_F(ZpScrollPage, ClickingTheHeaderScrollsTheStackToThePage)
{
    AddPage(300, QStringLiteral("První"));
    TZpScrollPage *Second = AddPage(300, QStringLiteral("Druhá"));
    AddPage(300, QStringLiteral("Třetí"));
    TPointer M(Second);
    M.Move(100, 20);
    M.Click(100, 20);
    EXPECT_TRUE(Stack->Animator()->Enabled());
    // The first page is 300 high, so the second one starts at 300, and that is the target.
    EXPECT_EQ(Stack->NewScrollPos(), 300);
}

TEST_F(ZpScrollPage, HelpIconFoldsTheHelpTextAndTheChildrenMoveUp)
{
    TZpScrollPage *P = AddPage(300, QStringLiteral("Adresa"));
    AddLine(P);
    TZpScrollPageLine *Line = P->ZpScrollPageLines().at(0);
    // Read before there is a help text and used for the clicks afterwards too, so setting the text
    // must leave the icon where it is.
    const TRect Icon = P->HelpTextIconRect();
    const int CX = (Icon.Left + Icon.Right) / 2, CY = (Icon.Top + Icon.Bottom) / 2;

    // Without a help text the icon area does nothing.
    EXPECT_EQ(P->HelpTextRect().Height(), 0);
    TPointer(P).Click(CX, CY);
    EXPECT_TRUE(P->ShowHelpText());

    P->SetHelpText(QStringLiteral("Vyplňte adresu trvalého pobytu. Údaje se ověří v registru."));
    ASSERT_GT(P->HelpTextRect().Height(), 10);
    // Measured unfolded, as the base for the comparisons after the first click and again after the
    // second.
    const int PadTop = P->Padding()->Top(), MinH = P->Constraints()->MinHeight(), LineTop = Line->Top();
    EXPECT_EQ(LineTop, PadTop);
    TPointer M(P);
    M.Move(CX, CY);
    EXPECT_TRUE(P->HelpTextIconHoover());
    EXPECT_FALSE(P->HeaderHoover()) << "the icon takes the hover from the header";
    M.Click(CX, CY);
    EXPECT_FALSE(P->ShowHelpText());
    EXPECT_LT(P->Padding()->Top(), PadTop);
    // Folding takes the same number of pixels from the top padding and from the minimum height, so
    // the room left for the lines stays the same.
    EXPECT_EQ(PadTop - P->Padding()->Top(), MinH - P->Constraints()->MinHeight());
    EXPECT_EQ(Line->Top(), P->Padding()->Top());
    EXPECT_LT(Line->Top(), LineTop);
    M.Click(CX, CY);
    EXPECT_TRUE(P->ShowHelpText());
    EXPECT_EQ(Line->Top(), LineTop);
}

TEST_F(ZpScrollPage, StateComesFromEditorsAndNotificationsBeforeTheEvent)
{
    struct TCase
    {
        const char *Name;
        bool Invalid, Changed;
        TZpNotificationType Notice;
        bool WithNotice;
        // Fixed is what SetPageState gets, where spsAuto means that the page works out its state.
        // Expected is spsNone exactly where the event is asked, because the handler below answers
        // with that.
        TZpScrollPageState Fixed, Expected;
        bool EventAsked;
    } Cases[] = {
        {"invalid editor and a warning", true, false, antWarning, true, spsAuto, spsFail, false},
        {"error line", false, false, antError, true, spsAuto, spsFail, false},
        {"warning line", false, true, antWarning, true, spsAuto, spsWarning, false},
        {"changed value", false, true, antInfo, true, spsAuto, spsChanged, false},
        {"all valid and unchanged: the event decides", false, false, antInfo, false, spsAuto, spsNone, true},
        {"fixed state: the event is asked", true, false, antError, true, spsOk, spsNone, true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TZpScrollPage *P = AddPage(200);
        TZpEdit *E = nullptr;
        TZpScrollPageLine *L = AddLine(P, QString(), &E);
        E->SetText(QStringLiteral("abc"));
        // Takes "abc" as the entered value, so that only the later "ab" counts as a change.
        E->SetValueToEnter();
        if (C.Invalid) {
            E->OnValid = [](TObject *, bool &Valid) { Valid = false; };
            // Runs the handler now, so the editor is already invalid when the page is asked for
            // its state.
            E->DoValid();
        }
        if (C.Changed)
            E->SetText(QStringLiteral("ab"));
        if (C.WithNotice)
            L->Notifications()->Add()->SetNotificationType(C.Notice);
        P->SetPageState(C.Fixed);
        bool Asked = false;
        P->OnGetState = [&](TObject *Sender, TZpScrollPageState &S) {
            Asked = true;
            EXPECT_EQ(Sender, P);
            // The event starts from spsOk on an automatic page and from the fixed state otherwise.
            // In the last case neither the invalid editor nor the error notice changes what it
            // gets.
            EXPECT_EQ(S, C.Fixed == spsAuto ? spsOk : C.Fixed);
            S = spsNone;
        };
        EXPECT_EQ(P->CurrentPageState(), C.Expected);
        EXPECT_EQ(Asked, C.EventAsked);
        // The handler refers to Asked and C, so the page is removed before they go out of scope.
        delete P;
    }
}

TEST_F(ZpScrollPage, HiddenLinesStillCountForNoticesButNotForTheList)
{
    TZpScrollPage *P = AddPage(300);
    auto *Box = new TZpPanel(Form.get());
    Box->SetParent(P);
    Box->SetAlign(alTop);
    TZpScrollPageLine *Nested = AddLine(Box);
    TZpScrollPageLine *Hidden = AddLine(P);
    Hidden->Notifications()->Add()->SetNotificationType(antError);
    Hidden->SetVisible(false);
    // The list reaches into nested containers, here a panel, but leaves out the hidden line. The
    // notice check below still finds the error on that hidden line.
    EXPECT_EQ(P->ZpScrollPageLines(), (std::vector<TZpScrollPageLine *>{Nested}));
    EXPECT_TRUE(P->ContaintNotificationType(antError));
    EXPECT_FALSE(P->ContaintNotificationType(antWarning));
}

TEST_F(ZpScrollPage, EnablingRestoresExactlyWhatDisablingTook)
{
    TZpScrollPage *P = AddPage(300);
    TZpEdit *Off = nullptr, *On = nullptr;
    TZpScrollPageLine *L1 = AddLine(P, QString(), &Off);
    AddLine(P, QString(), &On);
    // Off is disabled before the page is, so it must not be taken into EnabledList. Enabling the
    // page switches on only what is in that list.
    Off->SetEnabled(false);
    P->SetEnabled(false);
    EXPECT_FALSE(On->Enabled());
    EXPECT_FALSE(L1->Enabled());
    EXPECT_EQ(std::count(P->EnabledList().begin(), P->EnabledList().end(), Off), 0);
    P->SetEnabled(true);
    EXPECT_TRUE(On->Enabled());
    EXPECT_TRUE(L1->Enabled());
    EXPECT_FALSE(Off->Enabled()) << "it was disabled before the page";
    EXPECT_TRUE(P->EnabledList().empty());
    // A disabled page takes no focus.
    P->SetEnabled(false);
    P->SetFocus();
    EXPECT_FALSE(On->Focused());
}

TEST_F(ZpScrollPage, PageIndexMovesWithinTheListOnly)
{
    TZpScrollPage *A = AddPage(100);
    TZpScrollPage *B = AddPage(120);
    TZpScrollPage *C = AddPage(140);
    // One past the last index and one below the first: both are ignored, and the page stays at 2.
    for (int Bad : {3, -1}) {
        C->SetPageIndex(Bad);
        EXPECT_EQ(C->PageIndex(), 2);
    }
    C->SetPageIndex(0);
    EXPECT_EQ(Stack->GetPage(0), C);
    // After the move the order is C, A, B, so the tops are 0, then C's 140, then 140 + 100 = 240.
    EXPECT_EQ(C->Top(), 0);
    EXPECT_EQ(A->Top(), 140);
    EXPECT_EQ(B->Top(), 240);
    // A page in no stack ignores a new index and reports -1.
    TZpScrollPage Loose(nullptr);
    Loose.SetPageIndex(0);
    EXPECT_EQ(Loose.PageIndex(), -1);
}

TEST_F(ZpScrollPage, DraggingTheBottomEdgeStopsAtTheMinimumHeight)
{
    TZpScrollPage *P = AddPage(200);
    P->SetSizable(true);
    TPointer M(P);
    M.Down(100, 198);
    EXPECT_TRUE(P->Sizing());
    M.Move(100, 260, MK_LBUTTON);
    // The height becomes the pointer's Y itself: pressed at 198 on a 200-pixel page and moved to
    // 260, it is 260 and not 262.
    EXPECT_EQ(P->Height(), 260);
    M.Move(100, 3, MK_LBUTTON);
    EXPECT_EQ(P->Height(), P->Constraints()->MinHeight());
    M.Up(100, 3);
    EXPECT_FALSE(P->Sizing());
    // A page that is not sizable ignores its bottom edge.
    P->SetSizable(false);
    M.Down(100, P->Height() - 2);
    EXPECT_FALSE(P->Sizing());
    M.Up(100, P->Height() - 2);
}

TEST_F(ZpScrollPage, RightButtonDragScrollsTheStack)
{
    TZpScrollPage *P = AddPage(600);
    AddPage(600);
    TPointer M(P);
    // The real cursor is set along with the message coordinates, so both tell of the same move
    // from 300 to 220.
    QCursor::setPos(Form->ClientToScreen(TPoint(300, 300)).X, Form->ClientToScreen(TPoint(300, 300)).Y);
    M.Down(100, 300, mbRight);
    EXPECT_TRUE(P->HandMoving());
    QCursor::setPos(Form->ClientToScreen(TPoint(300, 220)).X, Form->ClientToScreen(TPoint(300, 220)).Y);
    M.Move(100, 220, MK_RBUTTON);
    // Pulling the page up by 80 pixels scrolls the stack down by 80.
    EXPECT_EQ(Stack->ScrollBox()->VertScrollBar()->Position(), 80);
    M.Up(100, 220, mbRight);
    EXPECT_FALSE(P->HandMoving());
}

TEST_F(ZpScrollPage, LinkInTheHelpTextRunsThroughTheCore)
{
    TZpScrollPage *P = AddPage(300, QStringLiteral("Odkazy"));
    P->SetHelpText(QStringLiteral("<a href=\"https://example.org/napoveda\">Nápověda k formuláři a jeho polím</a>"));
    QStringList Opened;
    GetZpCore()->OnExecuteAnchor = [&](TObject *Sender, const QString &URL) {
        EXPECT_EQ(Sender, P);
        Opened << URL;
    };
    const TRect R = P->HelpTextRect();
    ASSERT_GT(R.Height(), 0);
    // The link's exact place depends on the font, so the middle row is clicked every 3 pixels
    // until one click opens it.
    for (int X = R.Left; X < R.Right && Opened.isEmpty(); X += 3)
        TPointer(P).Click(X, (R.Top + R.Bottom) / 2);
    EXPECT_EQ(Opened, QStringList{QStringLiteral("https://example.org/napoveda")});
    // Folded away, the text has no links.
    P->SetShowHelpText(false);
    Opened.clear();
    // R still holds the rectangle from before folding, so the same places are clicked, this time
    // across the whole width.
    for (int X = R.Left; X < R.Right; X += 3)
        TPointer(P).Click(X, (R.Top + R.Bottom) / 2);
    EXPECT_TRUE(Opened.isEmpty());
    GetZpCore()->OnExecuteAnchor = nullptr;
}

} // namespace
