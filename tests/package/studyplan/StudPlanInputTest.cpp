// The study plan under synthetic mouse and key messages: ticking within group limits, read-only
// clicks, gestures that end elsewhere, header and group clicks, keys and hints.
#include "StudPlanTestSupport.h"

using namespace StudPlanTest;

namespace {

// One semester; group G takes at most one subject: A1 and A2 in it, Z outside; 40 more rows.
void Plan(TTestStudPlanView *V, int Extra = 0)
{
    V->OnGroupGetInfo = [](TObject *, TGroupInfo *G) {
        G->NazevSkupiny = QStringLiteral("Jazyky");
        G->MaxPocetPredmetu = 1;
        G->MinPocetPredmetu = 1;
        G->WorkMode = gwmLimitPredmety;
    };
    V->AddSemester(QStringLiteral("S1"), QString(), QStringLiteral("1. semestr"), 1);
    V->AddSemester(QStringLiteral("S2"), QString(), QStringLiteral("2. semestr"), 2);
    Subj(V, QStringLiteral("S1"), QStringLiteral("A1"), QStringLiteral("V"), QStringLiteral("G"));
    Subj(V, QStringLiteral("S1"), QStringLiteral("A2"), QStringLiteral("V"), QStringLiteral("G"));
    Subj(V, QStringLiteral("S1"), QStringLiteral("Z"), QStringLiteral("V"));
    for (int I = 0; I < Extra; ++I)
        Subj(V, QStringLiteral("S1"), QStringLiteral("Z%1").arg(I, 2, 10, QLatin1Char('0')), QStringLiteral("V"));
    Settle(V);
}

TStavPredmetu StateOf(TStudPlanView *V, int Row)
{
    return (*V->GetColData(0))[std::size_t(Row)]->Stav;
}

TEST(StudPlanInput, ChecksStayWithinTheGroupUnlessTheHostSaysOtherwise)
{
    TPlanHost H;
    TTestStudPlanView *V = H.View;
    Plan(V);
    std::vector<std::pair<bool, bool>> Asked;
    bool Force = false;
    V->OnCheck = [&](TObject *, const QString &, const QString &, bool Old, bool &New) {
        Asked.emplace_back(Old, New);
        if (Force)
            New = true;
    };
    Click(V, CheckPoint(V, 0, 0));
    EXPECT_EQ(StateOf(V, 0), iisEYes);
    // A second subject would overfill the group: asked with false, left unchecked.
    Click(V, CheckPoint(V, 0, 1));
    EXPECT_EQ(StateOf(V, 1), iisENo);
    ASSERT_EQ(Asked.size(), 2u);
    EXPECT_EQ(Asked[1], std::make_pair(false, false));
    // The host may check it anyway.
    Force = true;
    Click(V, CheckPoint(V, 0, 1));
    EXPECT_EQ(StateOf(V, 1), iisEYes);
    EXPECT_EQ(V->GetGrpInfo(0, 0)->NewPocetPredmetu, 2);
    // Space unchecks the focused one.
    Force = false;
    Key(V, VK_SPACE);
    EXPECT_EQ(StateOf(V, 1), iisENo);
    // A press on one check box released on another changes nothing, and every mark is gone.
    Send(V, WM_LBUTTONDOWN, CheckPoint(V, 0, 2), MK_LBUTTON);
    EXPECT_EQ(V->CheckingItem(), TPoint(0, 2));
    Send(V, WM_LBUTTONUP, CheckPoint(V, 0, 1));
    EXPECT_EQ(StateOf(V, 1), iisENo);
    EXPECT_EQ(StateOf(V, 2), iisENo);
    EXPECT_EQ(V->CheckingItem(), TPoint(-1, -1));
    // Done subjects fill the group: nothing in it changes by click any more.
    V->SetDoneStatusFor(QStringLiteral("A1"));
    V->UpdateData();
    Click(V, CheckPoint(V, 0, 1));
    EXPECT_EQ(StateOf(V, 1), iisENo);
}

TEST(StudPlanInput, ReadOnlyReportsEachRelease)
{
    TPlanHost H;
    TTestStudPlanView *V = H.View;
    Plan(V);
    V->SetReadOnly(true);
    int Reports = 0;
    V->OnReadOnlyCheck = [&](TObject *) { ++Reports; };
    Click(V, CheckPoint(V, 0, 2));
    EXPECT_EQ(Reports, 1);
    Key(V, VK_SPACE);
    EXPECT_EQ(Reports, 2);
    EXPECT_EQ(StateOf(V, 2), iisENo);
}

TEST(StudPlanInput, HeaderAndGroupClicks)
{
    TPlanHost H;
    TTestStudPlanView *V = H.View;
    Plan(V);
    QStringList Events;
    V->OnHeaderClick = [&](TObject *, const QString &ID, int Idx, int, THeaderType) {
        Events << QStringLiteral("click ") + ID + QString::number(Idx);
    };
    V->OnHeaderContextPopup = [&](TObject *, const QString &ID, int, int, THeaderType, TPoint) {
        Events << QStringLiteral("popup ") + ID;
    };
    V->OnGroupClick = [&](TObject *, TGroupInfo *G) { Events << QStringLiteral("group ") + G->CisloSkupiny; };
    const TPoint A(20, 5), B(170, 5);
    // Not clickable: a left click does nothing, a right one still pops up.
    Click(V, A);
    Send(V, WM_RBUTTONDOWN, A, MK_RBUTTON);
    Send(V, WM_RBUTTONUP, A);
    EXPECT_EQ(Events, QStringList({"popup S1"}));
    V->SetOptions(V->Options() | TStudPlanOptions{spoSemesterClickable});
    // Pressed on one button, released on another: nothing, and the pressed look is gone.
    Send(V, WM_LBUTTONDOWN, A, MK_LBUTTON);
    EXPECT_EQ(V->HeaderClickItem(), TPoint(0, 3));
    Send(V, WM_LBUTTONUP, B);
    EXPECT_EQ(V->HeaderClickItem(), TPoint(-1, -1));
    Click(V, B);
    EXPECT_EQ(Events.last(), QStringLiteral("click S21"));
    // The group box: highlighted while held, the event at the release with a copy.
    const TRect C = V->GetCellRect(0, 1);
    const TPoint G(C.Left + V->DisplayModeOptions_Normal()->FCellSpaceL + 2, C.Top + 3);
    V->SetXYFocus(TPoint(0, 2));
    Send(V, WM_LBUTTONDOWN, G, MK_LBUTTON);
    EXPECT_EQ(V->GrpClickItem(), TPoint(0, 1));
    EXPECT_EQ(V->FocusedItemXY(), TPoint(0, 0)) << "the focus goes to the group's first row";
    Send(V, WM_LBUTTONUP, G);
    EXPECT_EQ(Events.last(), QStringLiteral("group G"));
    EXPECT_EQ(V->GrpClickItem(), TPoint(-1, -1));
}

TEST(StudPlanInput, KeysAndPages)
{
    TPlanHost H(700, 300);
    TTestStudPlanView *V = H.View;
    Plan(V, 47);
    ASSERT_EQ(V->RowCount(), 50);
    const int RH = V->DisplayModeOptions_Normal()->FRowHeight;
    const int Page = (V->ClientHeight() - V->HeaderSY()) / RH;
    Key(V, VK_NEXT);
    EXPECT_EQ(V->FocusedItemXY(), TPoint(0, Page));
    for (int I = 0; I < 20; ++I)
        Key(V, VK_NEXT);
    EXPECT_EQ(V->FocusedItemXY(), TPoint(0, 49)) << "the last page ends on the last row";
    Key(V, VK_HOME, TShiftState{ssCtrl});
    EXPECT_EQ(V->FocusedItemXY(), TPoint(0, 0));
    EXPECT_EQ(V->VScrollPosition(), 0);
    Key(V, VK_UP, TShiftState{ssCtrl});
    EXPECT_EQ(V->FocusedItemXY(), TPoint(0, 0)) << "Ctrl+Up at the top";
    Key(V, VK_END);
    EXPECT_EQ(V->FocusedItemXY(), TPoint(1, 0));
    Key(V, VK_END, TShiftState{ssCtrl});
    EXPECT_EQ(V->FocusedItemXY(), TPoint(1, 49));
    WORD K = VK_DOWN;
    V->KeyDown(K, TShiftState{ssShift});
    EXPECT_EQ(K, VK_DOWN) << "Shift combinations are not the view's";
    K = VK_LEFT;
    V->KeyDown(K, {});
    EXPECT_EQ(K, 0);
    EXPECT_EQ(V->FocusedItemXY(), TPoint(0, 49));
}

TEST(StudPlanInput, HintLines)
{
    TPlanHost H;
    TTestStudPlanView *V = H.View;
    Plan(V);
    auto Lines = [&](TPoint P) {
        TRect Show, Hold;
        void *Sub = nullptr;
        if (!V->CanShowHint(P, Show, Hold, Sub))
            return 0;
        TTextMetric TM;
        V->Canvas()->GetTextMetrics(TM);
        EXPECT_EQ(Sub, &V->ItemSubData());
        return (Show.Height() - 4 + TM.tmExternalLeading) / (TM.tmHeight + TM.tmExternalLeading);
    };
    const TPoint Box = BoxPoint(V, 0, 2);
    EXPECT_EQ(Lines(Box), 6);
    EXPECT_TRUE(V->Hint().startsWith(QStringLiteral("Z - Předmět Z, doc. Novák, 5 kr, Volitelný")));
    V->SetOptions(V->Options() | TStudPlanOptions{spoHideExtendedHintLines});
    EXPECT_EQ(Lines(Box), 3);
    const TRect C = V->GetCellRect(0, 0);
    const TPoint G(C.Left + V->DisplayModeOptions_Normal()->FCellSpaceL + 2, C.Top + 4);
    EXPECT_EQ(Lines(G), 3) << "the name and both subject limits";
    V->OnGroupGetInfo = [](TObject *, TGroupInfo *Grp) {
        Grp->WorkMode = gwmLimitKredity;
        Grp->MinPocetKreditu = Null();
        Grp->MaxPocetKreditu = 10;
    };
    V->UpdateData();
    EXPECT_EQ(Lines(G), 2);
    EXPECT_EQ(V->Hint(), QStringLiteral("Kredity min-max: ?-10"));
    // Outside every box and group: no hint.
    EXPECT_EQ(Lines(TPoint(C.Right - 1, V->GetCellRect(0, 2).Top + 1)), 0);
    EXPECT_EQ(Lines(TPoint(600, 300)), 0);
}

} // namespace
