// Dragging subjects between semesters and between two study-plan views on one form: press, move
// past the threshold, move over the target, release.
#include "StudPlanTestSupport.h"

#include <QMouseEvent>

using namespace StudPlanTest;

namespace {

TPoint Shifted(TPoint P, int DX)
{
    return TPoint(P.X + DX, P.Y);
}

void QtMouse(TForm *F, QEvent::Type Type, TPoint Screen, Qt::MouseButton Button, Qt::MouseButtons Buttons)
{
    const QPoint G = Screen.ToQPoint();
    const QPoint L = F->mapFromGlobal(G);
    QMouseEvent E(Type, L, L, G, Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(F, &E);
}

// Two views side by side, both sources and targets showing the drop position. A: S1 with P1, P2,
// the group G (G1, G2) and a lead filler in S2 of the same year; B: T1 with B1 (P) and B2 (D).
struct TTwoViews
{
    TTwoViews() : Host(340, 300)
    {
        A = Host.View;
        B = NewView(Host.Form.get(), 360, 340, 300);
        Host.Form->SetBounds(0, 0, 760, 360);
        for (TTestStudPlanView *V : {A, B})
            V->SetOptions(V->Options() |
                          TStudPlanOptions{spoCanBeDragSource, spoCanBeDragTarget, spoShowDropPosition});
        A->AddYear(QStringLiteral("R"), QString(), QStringLiteral("1. ročník"), 1);
        A->AddSemester(QStringLiteral("S1"), QStringLiteral("R"), QStringLiteral("ZS"), 1);
        A->AddSemester(QStringLiteral("S2"), QStringLiteral("R"), QStringLiteral("LS"), 2);
        Subj(A, QStringLiteral("S1"), QStringLiteral("P1"), QStringLiteral("P"));
        Subj(A, QStringLiteral("S1"), QStringLiteral("G1"), QStringLiteral("V"), QStringLiteral("G"));
        Subj(A, QStringLiteral("S2"), QStringLiteral("G2"), QStringLiteral("V"), QStringLiteral("G"));
        Subj(A, QStringLiteral("S2"), QStringLiteral("V2"), QStringLiteral("V"));
        Settle(A);
        B->AddSemester(QStringLiteral("T1"), QString(), QStringLiteral("Semestr"), 1);
        Subj(B, QStringLiteral("T1"), QStringLiteral("B1"), QStringLiteral("P"));
        Subj(B, QStringLiteral("T1"), QStringLiteral("B2"), QStringLiteral("D"));
        Settle(B);
        QApplication::processEvents();
    }

    // Press in From's box, a move past the threshold, a move to To and the release there.
    void Drag(TTestStudPlanView *From, TPoint P, TTestStudPlanView *To, TPoint Q)
    {
        Send(From, WM_LBUTTONDOWN, P, MK_LBUTTON);
        Send(From, WM_MOUSEMOVE, TPoint(P.X + 20, P.Y), MK_LBUTTON);
        Hover(To, Q);
        Release(To, Q);
    }
    void Hover(TTestStudPlanView *To, TPoint Q)
    {
        QtMouse(Host.Form.get(), QEvent::MouseMove, To->ClientToScreen(Q), Qt::NoButton, Qt::LeftButton);
    }
    void Release(TTestStudPlanView *To, TPoint Q)
    {
        QtMouse(Host.Form.get(), QEvent::MouseButtonRelease, To->ClientToScreen(Q), Qt::LeftButton, Qt::NoButton);
    }

    TPlanHost Host;
    TTestStudPlanView *A = nullptr;
    TTestStudPlanView *B = nullptr;
};

TEST(StudPlanDrag, BlankRowsAndEmptyCellsNeverDrag)
{
    TTwoViews T;
    ASSERT_EQ(Codes(T.A, 1), QStringList({"-", "G2", "V2"}));
    for (TPoint Cell : {TPoint(1, 0), TPoint(0, 5)}) {
        Send(T.A, WM_LBUTTONDOWN, BoxPoint(T.A, Cell.X, Cell.Y), MK_LBUTTON);
        EXPECT_FALSE(T.A->CanDragIt(0, 0)) << Cell.X << "," << Cell.Y;
        Send(T.A, WM_MOUSEMOVE, Shifted(BoxPoint(T.A, Cell.X, Cell.Y), 30), MK_LBUTTON);
        EXPECT_FALSE(DragPending());
        Send(T.A, WM_LBUTTONUP, BoxPoint(T.A, Cell.X, Cell.Y));
    }
    // Without the source option no drag starts from a subject either.
    T.A->SetOptions(T.A->Options() - TStudPlanOptions{spoCanBeDragSource});
    Send(T.A, WM_LBUTTONDOWN, BoxPoint(T.A, 0, 0), MK_LBUTTON);
    Send(T.A, WM_MOUSEMOVE, Shifted(BoxPoint(T.A, 0, 0), 30), MK_LBUTTON);
    EXPECT_FALSE(DragPending());
    Send(T.A, WM_LBUTTONUP, BoxPoint(T.A, 0, 0));
}

TEST(StudPlanDrag, TheBarGoesBelowTheRowTheInsertUnderThePointer)
{
    TTwoViews T;
    int Deleted = 0;
    T.A->OnItemDeleted = [&](TObject *, const QString &, const QString &, const QString &) { ++Deleted; };
    QString Inserted;
    T.B->OnItemInserted = [&](TObject *, const QString &Sem, const QString &ID, const QString &, const QString &G,
                              const QString &Type) { Inserted = Sem + QLatin1Char('/') + ID + QLatin1Char('/') + G + QLatin1Char('/') + Type; };
    // P1 from A to the lower half of B1 in B: the bar below B1, the type of B1 (P), not of B2.
    Send(T.A, WM_LBUTTONDOWN, BoxPoint(T.A, 0, 0), MK_LBUTTON);
    Send(T.A, WM_MOUSEMOVE, Shifted(BoxPoint(T.A, 0, 0), 20), MK_LBUTTON);
    ASSERT_TRUE(DragActive());
    T.Hover(T.B, BoxPoint(T.B, 0, 0, true));
    EXPECT_EQ(T.B->DropDestItem(), TPoint(0, 1));
    EXPECT_EQ(T.A->DropDestItem(), TPoint(-1, -1)) << "the source's bar left with the pointer";
    // Over the header: refused, the bar stays.
    T.Hover(T.B, TPoint(20, 5));
    EXPECT_EQ(T.B->DropDestItem(), TPoint(0, 1));
    T.Hover(T.B, BoxPoint(T.B, 0, 0, true));
    T.Release(T.B, BoxPoint(T.B, 0, 0, true));
    EXPECT_FALSE(DragPending());
    EXPECT_EQ(Codes(T.B, 0), QStringList({"B1", "P1", "B2"}));
    EXPECT_EQ(Inserted, QStringLiteral("T1/P1/1/P"));
    EXPECT_EQ(T.B->DropDestItem(), TPoint(-1, -1));
    // The source deleted its row.
    EXPECT_EQ(Codes(T.A, 0), QStringList({"G1"}));
    EXPECT_EQ(Deleted, 1);
    EXPECT_FALSE(T.A->States().Contains(xcsLeftButtonDown));
}

TEST(StudPlanDrag, ADropOnAGroupMemberJoinsTheGroup)
{
    TTwoViews T;
    T.Drag(T.B, BoxPoint(T.B, 0, 1), T.A, BoxPoint(T.A, 1, 1));
    // B2 (D) joins G in S2 as a compulsory-optional subject.
    const QStringList S2 = Codes(T.A, 1);
    EXPECT_TRUE(S2.contains(QStringLiteral("B2")));
    const TItemInfo *It = nullptr;
    for (const auto &R : *T.A->GetColData(1))
        if (R->Zkratka == QLatin1String("B2"))
            It = R.get();
    ASSERT_NE(It, nullptr);
    EXPECT_EQ(It->PVSkupinaID, QStringLiteral("G"));
    EXPECT_EQ(T.A->PriorityToType(It->Povinnost), QStringLiteral(" "));
    EXPECT_EQ(Codes(T.B, 0), QStringList({"B1"}));
    // On an empty row of a column: its own type, no group.
    T.Drag(T.B, BoxPoint(T.B, 0, 0), T.A, BoxPoint(T.A, 0, 6));
    for (const auto &R : *T.A->GetColData(0))
        if (R->Zkratka == QLatin1String("B1")) {
            EXPECT_EQ(R->PVSkupinaID, QStringLiteral("1"));
            EXPECT_EQ(T.A->PriorityToType(R->Povinnost), QStringLiteral("P"));
        }
    EXPECT_TRUE(Codes(T.A, 0).contains(QStringLiteral("B1")));
}

TEST(StudPlanDrag, TheHandlersDecideWhatIsDeletedAndWhatIsDropped)
{
    TTwoViews T;
    // A same-view drop answered false: a copy, two rows.
    bool Delete = false;
    int Asked = 0;
    TObject *AskedTarget = nullptr;
    T.B->OnCanDeleteItemDragedOff = [&](TObject *, TObject *Target, const QString &, const QString &,
                                        const QString &, bool &D) {
        ++Asked;
        AskedTarget = Target;
        D = Delete;
    };
    T.Drag(T.B, BoxPoint(T.B, 0, 0), T.B, BoxPoint(T.B, 0, 3));
    EXPECT_EQ(Codes(T.B, 0), QStringList({"B1", "B1", "B2"}));
    EXPECT_EQ(AskedTarget, T.B);
    // A raising handler keeps the source's row.
    T.B->OnCanDeleteItemDragedOff = [&](TObject *, TObject *Target, const QString &, const QString &,
                                        const QString &, bool &) {
        AskedTarget = Target;
        throw Exception(QStringLiteral("no"));
    };
    T.Drag(T.B, BoxPoint(T.B, 0, 2), T.A, BoxPoint(T.A, 0, 5));
    EXPECT_EQ(AskedTarget, T.A);
    EXPECT_EQ(Codes(T.B, 0), QStringList({"B1", "B1", "B2"}));
    EXPECT_TRUE(Codes(T.A, 0).contains(QStringLiteral("B2")));
    // A raising OnCanDropItem refuses the drop: nothing changes anywhere.
    T.A->OnCanDropItem = [](TObject *, const TItemInfo &, const QString &, int, int, bool &) {
        throw Exception(QStringLiteral("no"));
    };
    const QStringList Before = Codes(T.A, 1);
    T.Drag(T.B, BoxPoint(T.B, 0, 0), T.A, BoxPoint(T.A, 1, 0));
    EXPECT_EQ(Codes(T.A, 1), Before);
    EXPECT_EQ(Codes(T.B, 0), QStringList({"B1", "B1", "B2"}));
    // Without the target option every drop is refused.
    T.A->OnCanDropItem = nullptr;
    T.A->SetOptions(T.A->Options() - TStudPlanOptions{spoCanBeDragTarget});
    T.Drag(T.B, BoxPoint(T.B, 0, 0), T.A, BoxPoint(T.A, 1, 0));
    EXPECT_EQ(Codes(T.A, 1), Before);
}

} // namespace
