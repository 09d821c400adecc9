/*
 * Checks the node tree, the string list and the row drawers that the list controls are built on,
 * mostly without a control. The tree tests link, move and delete nodes and then compare two totals
 * that must stay in step: Count takes every node, VisibleCount leaves out those under a collapsed
 * parent. The string list tests compare rows after splitting, lookup and insertion. A drawer is
 * asked for its steps with PrepareClear, told its number of rows with PrepareItemsInit, and then
 * gives rectangles by row. The tests that create the core with FreshCore release it at their end.
 */
#include "package/lists/ZpItems.h"
#include "package/lists/ZpItemsDrawer.h"
#include "package/lists/ZpCheckListBoxItemsDrawer.h"
#include "package/lists/ZpTreeViewItemsDrawer.h"
#include "package/richtext/HxHTMLText.h"
#include "package/lists/ZpListBoxItemsDrawer.h"
#include "package/lists/ZpStrings.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "package/visual/ZpCore.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A node collection that belongs to no control and makes nodes of the default class.
struct Tree
{
    TZpNodes Nodes{nullptr};
};

TEST(ZpItems, AddedNodesAreIndexedAndCounted)
{
    Tree T;
    // Adding with a null node appends at the top level, so the index equals the order of adding.
    // With no children in the tree, the absolute index is the same number.
    TZpNode *A = T.Nodes.Add(nullptr), *B = T.Nodes.Add(nullptr), *C = T.Nodes.Add(nullptr);
    EXPECT_EQ(A->Index(), 0);
    EXPECT_EQ(B->Index(), 1);
    EXPECT_EQ(C->Index(), 2);
    EXPECT_EQ(A->GetAbsoluteIndex(), 0);
    EXPECT_EQ(C->GetAbsoluteIndex(), 2);
    EXPECT_EQ(T.Nodes.Count(), 3);
    EXPECT_EQ(T.Nodes.VisibleCount(), 3);
    EXPECT_EQ(A->Level(), 0);
    EXPECT_EQ(T.Nodes.GetNodeFromIndex(1), B);
    EXPECT_EQ(T.Nodes.GetNodeFromIndex(3), nullptr);
}

TEST(ZpItems, AttachModesLinkWhereTheyName)
{
    Tree T;
    TZpNode *X = T.Nodes.Add(nullptr), *Y = T.Nodes.Add(nullptr);
    // Y just names the level here: the new node goes to the front of Y's siblings, before X, and
    // not directly before Y.
    TZpNode *First = T.Nodes.AddFirst(Y);
    EXPECT_EQ(T.Nodes.GetFirstNode(), First);
    // AddChild appends and AddChildFirst goes in front, so the child made second ends up first.
    TZpNode *Child = T.Nodes.AddChild(X);
    TZpNode *ChildFirst = T.Nodes.AddChildFirst(X);
    EXPECT_EQ(X->GetFirstChild(), ChildFirst);
    EXPECT_EQ(X->GetLastChild(), Child);
    EXPECT_EQ(Child->Level(), 1);
    EXPECT_EQ(Child->GetParent(), X);
    EXPECT_EQ(X->GetParent(), nullptr);
    // With no node to insert before, the new one goes to the end of the top level, behind Y.
    TZpNode *Appended = T.Nodes.Insert(nullptr); // the insert modes fall back to adding
    EXPECT_EQ(T.Nodes.GetLastNode(), Appended);
    TZpNode *After = T.Nodes.InsertAfter(X);
    EXPECT_EQ(X->GetNextSibling(), After);
    EXPECT_EQ(After->GetNextSibling(), Y);
    // Pre-order: First, X, ChildFirst, Child, After, Y, Appended.
    EXPECT_EQ(First->GetNext(), X);
    // GetNext goes down into X's children although X is collapsed; the walk that skips hidden
    // nodes is GetNextVisible.
    EXPECT_EQ(X->GetNext(), ChildFirst);
    EXPECT_EQ(Child->GetNext(), After);
    EXPECT_EQ(After->GetPrev(), Child);
    EXPECT_EQ(Child->GetAbsoluteIndex(), 3);
    EXPECT_EQ(T.Nodes.GetNodeFromAbsoluteIndex(3), Child);
    EXPECT_EQ(T.Nodes.GetNodeFromAbsoluteIndex(-1), nullptr);
}

TEST(ZpItems, ChildrenOfACollapsedNodeCountButDoNotShow)
{
    Tree T;
    TZpNode *P = T.Nodes.Add(nullptr);
    T.Nodes.AddChild(P);
    EXPECT_EQ(T.Nodes.Count(), 2);
    EXPECT_EQ(T.Nodes.VisibleCount(), 1);
    EXPECT_FALSE(P->GetNextVisible());
    P->Expand(false);
    EXPECT_EQ(T.Nodes.VisibleCount(), 2);
    // A node's own visible count leaves the node itself out: one child shows, so it is 1 while the
    // whole tree has 2.
    EXPECT_EQ(P->GetVisibleCount(), 1);
    TZpNode *G = T.Nodes.AddChild(P->GetFirstChild());
    EXPECT_EQ(T.Nodes.VisibleCount(), 2) << "under a collapsed child";
    T.Nodes.FullExpand();
    EXPECT_EQ(T.Nodes.VisibleCount(), 3);
    // The last visible node is searched for downwards through open children, so it is the
    // grandchild and not P's direct child.
    EXPECT_EQ(P->GetLastVisibleNode(), G);
    T.Nodes.FullCollapse();
    EXPECT_EQ(T.Nodes.VisibleCount(), 1);
    EXPECT_FALSE(G->IsNodeVisible());
}

TEST(ZpItems, MovesThatWouldBreakTheTreeChangeNothing)
{
    Tree T;
    TZpNode *P = T.Nodes.Add(nullptr);
    TZpNode *A = T.Nodes.AddChild(P), *B = T.Nodes.AddChild(P);
    TZpNode *Deep = T.Nodes.AddChild(A);
    // A is not P's last child: adding it as a child of its own parent still changes nothing.
    A->MoveTo(P, anamAddChild);
    EXPECT_EQ(P->GetFirstChild(), A);
    EXPECT_EQ(P->GetLastChild(), B);
    // Deep lies below A. Linking A there would cut the branch off from the root and close it into
    // a ring, so the move is refused.
    A->MoveTo(Deep, anamAddChild);
    EXPECT_EQ(A->GetParent(), P);
    EXPECT_EQ(Deep->GetParent(), A);
    // A node cannot be its own neighbour either. The count of 4 is P, A, B and Deep, none lost or
    // doubled.
    A->MoveTo(A, anamAdd);
    EXPECT_EQ(T.Nodes.Count(), 4);
}

TEST(ZpItems, AMovedSubtreeKeepsTheCountAndTakesNewLevels)
{
    Tree T;
    TZpNode *P = T.Nodes.Add(nullptr), *Q = T.Nodes.Add(nullptr);
    TZpNode *A = T.Nodes.AddChild(P);
    TZpNode *A1 = T.Nodes.AddChild(A);
    TZpNode *A2 = T.Nodes.AddChild(A1);
    TZpNode *Target = T.Nodes.AddChild(Q);
    ASSERT_EQ(T.Nodes.Count(), 6);
    // Target is at level 1, so A becomes 2 and its descendants 3 and 4: the levels are renewed
    // through the whole branch. A move is no addition, so the count stays at 6.
    A->MoveTo(Target, anamAddChild);
    EXPECT_EQ(T.Nodes.Count(), 6);
    EXPECT_EQ(A->Level(), 2);
    EXPECT_EQ(A1->Level(), 3);
    EXPECT_EQ(A2->Level(), 4);
    EXPECT_FALSE(P->GetHasChildren());
    EXPECT_TRUE(Target->GetExpanded()) << "the new parent opens";
}

TEST(ZpItems, DeletingChildrenOfAnExpandedNodeLowersBothCounts)
{
    Tree T;
    TZpNode *P = T.Nodes.Add(nullptr);
    T.Nodes.AddChild(P);
    T.Nodes.AddChild(P);
    P->Expand(false);
    ASSERT_EQ(T.Nodes.Count(), 3);
    ASSERT_EQ(T.Nodes.VisibleCount(), 3);
    // Both children were visible, so both totals fall from 3 to 1. A node without children is not
    // left marked as expanded.
    P->DeleteChildren();
    EXPECT_EQ(T.Nodes.Count(), 1);
    EXPECT_EQ(T.Nodes.VisibleCount(), 1);
    EXPECT_FALSE(P->GetHasChildren());
    EXPECT_FALSE(P->GetExpanded());
}

TEST(ZpItems, DeletingNestedSubtreesKeepsTheCountsRight)
{
    // A subtree freed by its parent's DeleteChildren must not leave its own nodes counted twice.
    Tree T;
    TZpNode *P = T.Nodes.Add(nullptr);
    TZpNode *A = T.Nodes.AddChild(P);
    T.Nodes.AddChild(A);
    T.Nodes.AddChild(A);
    // A neighbour outside the deleted branch, which must still be counted at the end.
    T.Nodes.Add(nullptr);
    T.Nodes.FullExpand();
    ASSERT_EQ(T.Nodes.Count(), 5);
    // Removes A and its two children: 5 - 3 = 2, P and its neighbour. If the inner nodes were
    // subtracted once by A and again by P, the totals would end up too low.
    P->DeleteChildren();
    EXPECT_EQ(T.Nodes.Count(), 2);
    EXPECT_EQ(T.Nodes.VisibleCount(), 2);
    P->Delete();
    EXPECT_EQ(T.Nodes.Count(), 1);
    EXPECT_EQ(T.Nodes.VisibleCount(), 1);
    T.Nodes.Clear();
    EXPECT_EQ(T.Nodes.Count(), 0);
    EXPECT_EQ(T.Nodes.GetFirstNode(), nullptr);
}

TEST(ZpItems, AFailedAdditionFreesTheNode)
{
    // The hook runs while a node is being added, so throwing here breaks off Add halfway.
    struct TFailing : TZpNode
    {
        using TZpNode::TZpNode;
        void DoOnAddition() override { throw std::runtime_error("no"); }
    };
    // The second argument makes the nodes, which lets a test or a control put in its own node
    // class.
    TZpNodes Nodes(nullptr, [](TZpNodes *O) -> TZpNode * { return new TFailing(O); });
    // The exception must reach the caller, and the half-added node must be neither linked nor
    // counted.
    EXPECT_THROW(Nodes.Add(nullptr), std::runtime_error);
    EXPECT_EQ(Nodes.GetFirstNode(), nullptr);
    EXPECT_EQ(Nodes.Count(), 0);
}

TEST(ZpItems, SortingWithACustomOrderRelinksTheChain)
{
    // Carries a number to sort by. The sign of the difference gives the order: 5 and 3 give 2, so
    // 5 goes behind 3. The values are small, so the subtraction cannot overflow.
    struct TNum : TZpNode
    {
        using TZpNode::TZpNode;
        int Value = 0;
        std::int64_t CompareInternal(TZpNode *A, TZpNode *B) override
        {
            return static_cast<TNum *>(A)->Value - static_cast<TNum *>(B)->Value;
        }
    };
    TZpNodes Nodes(nullptr, [](TZpNodes *O) -> TZpNode * { return new TNum(O); });

    for (int V : {5, 3, 9, 1, 7}) {
        auto *N = static_cast<TNum *>(Nodes.Add(nullptr));
        N->Value = V;
    }
    // The root sorts its children by the order of its own class.
    Nodes.Sort(false);
    std::vector<int> Order;
    // Walking the siblings tests the forward links; the last node and the lookup by index are
    // checked separately because sorting has to renew those as well.
    for (TZpNode *N = Nodes.GetFirstNode(); N; N = N->GetNextSibling())
        Order.push_back(static_cast<TNum *>(N)->Value);
    EXPECT_EQ(Order, (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(static_cast<TNum *>(Nodes.GetLastNode())->Value, 9);
    EXPECT_EQ(static_cast<TNum *>(Nodes.GetNodeFromIndex(1))->Value, 3);
}

TEST(ZpItems, AssigningCopiesTheTreeCollapsed)
{
    Tree T, U;
    TZpNode *P = T.Nodes.Add(nullptr);
    T.Nodes.AddChild(T.Nodes.AddChild(P));
    T.Nodes.FullExpand();
    // The target has a node beforehand, so a count of 3 and not 4 shows that assigning replaces
    // the content.
    U.Nodes.Add(nullptr);
    U.Nodes.Assign(&T.Nodes);
    EXPECT_EQ(U.Nodes.Count(), 3);
    // The source is fully expanded, yet just the root of the copy shows: the expanded state is not
    // copied.
    EXPECT_EQ(U.Nodes.VisibleCount(), 1);
    EXPECT_EQ(U.Nodes.GetFirstNode()->GetFirstChild()->GetFirstChild()->Level(), 2);
}

TEST(ZpStrings, TextSplitsAtEveryKindOfLineEnd)
{
    TZpStrings S(nullptr);
    S.Add(QStringLiteral("a"));
    S.Add(QStringLiteral("b"));
    // Every row gets a line end, the last one too.
    EXPECT_EQ(S.Text(), QStringLiteral("a\r\nb\r\n"));
    // CR LF counts as one line end but LF CR as two, hence the empty row in the second case. A
    // line end at the very end adds no row, an empty line between two rows stays, and a zero
    // character ends the text, so c is dropped.
    const struct
    {
        QString In;
        QStringList Out;
    } Cases[] = {
        {QStringLiteral("a\r\n\r\nb\r\n"), {"a", "", "b"}},
        {QStringLiteral("a\n\rb"), {"a", "", "b"}},
        {QStringLiteral("a\rb\nc"), {"a", "b", "c"}},
        {QString::fromUtf16(u"a\r\nb\0c", 6), {"a", "b"}},
        {QString(), {}},
    };
    for (const auto &C : Cases) {
        S.SetText(C.In);
        QStringList Got;
        for (std::int64_t i = 0; i < S.Count(); ++i)
            Got << S.Strings(i);
        EXPECT_EQ(Got, C.Out) << C.In.toStdString();
    }
}

TEST(ZpStrings, LookupsAndIndexedAccess)
{
    TZpStrings S(nullptr);
    TObject Tag;
    S.Add(QStringLiteral("abc"));
    S.AddObject(QStringLiteral("Ďáblík"), &Tag);
    // IndexOf ignores case, for accented letters too, while IndexOfStartingWith minds it: AB is
    // not found where ab is.
    EXPECT_EQ(S.IndexOf(QStringLiteral("ABC")), 0);
    EXPECT_EQ(S.IndexOf(QStringLiteral("ďÁBLÍK")), 1);
    EXPECT_EQ(S.IndexOfStartingWith(QStringLiteral("AB")), -1);
    EXPECT_EQ(S.IndexOfStartingWith(QStringLiteral("ab")), 0);
    EXPECT_EQ(S.IndexOfObject(&Tag), 1);
    // Past the end, reading gives an empty text or null and writing is ignored; the count stays 2
    // and nothing is raised. The list box's Items raise an error instead.
    EXPECT_EQ(S.Strings(5), QString());
    EXPECT_EQ(S.Objects(5), nullptr);
    S.SetStrings(5, QStringLiteral("x"));
    EXPECT_EQ(S.Count(), 2);
    // Index 0 pushes abc to 1, so third at 2 lands between abc and Ďáblík. 99 is beyond the end
    // and appends.
    S.InsertObject(0, QStringLiteral("first"), nullptr);
    S.Insert(2, QStringLiteral("third"));
    S.Insert(99, QStringLiteral("last"));
    EXPECT_EQ(S.Text(), QStringLiteral("first\r\nabc\r\nthird\r\nĎáblík\r\nlast\r\n"));
    TZpStrings Copy(nullptr);
    Copy.Assign(&S);
    EXPECT_TRUE(Copy.Equals(&S));
    Copy.SetStrings(0, QStringLiteral("First"));
    EXPECT_FALSE(Copy.Equals(&S)) << "case counts";
}

TEST(ZpItemsDrawer, TheBaseDrawerGivesRowsNoExtent)
{
    TZpItemsDrawer D;
    // Start values other than zero, so that a drawer writing zeros would be noticed: the base
    // class leaves both steps as they were passed.
    std::int64_t SX = 7, SY = 9;
    D.PrepareClear(nullptr, ilt16, SX, SY);
    EXPECT_EQ(SX, 7);
    EXPECT_EQ(SY, 9);
    TRect Bar, Content;
    D.PrepareItem(0, nullptr, Bar, Content);
    EXPECT_TRUE(Bar.IsEmpty());
    EXPECT_EQ(D.GetTxtRectFor(3), TRect(0, 0, 0, 0));
}

TEST(ZpItemsDrawer, LineStepsFollowTheDPI)
{
    BaseTest::FreshCore();
    // 18 pixels at 96 DPI scale to 18 * 192 / 96 = 36.
    for (auto [DPI, Step] : {std::pair{96, 18}, std::pair{192, 36}}) {
        auto Form = BaseTest::ShownForm(200, 100, DPI);
        auto *C = new TZpWinControl(Form.get());
        C->SetParent(Form.get());
        TZpListBoxItemsDrawer ListDrawer;
        TZpCheckListBoxItemsDrawer CheckDrawer;
        TZpTreeViewItemsDrawer TreeDrawer;
        // One loop over base pointers, because the check list and tree drawers must give the same
        // row step as the plain list drawer they derive from.
        for (TZpListBoxItemsDrawer *D : {&ListDrawer, static_cast<TZpListBoxItemsDrawer *>(&CheckDrawer),
                 static_cast<TZpListBoxItemsDrawer *>(&TreeDrawer)}) {
            SCOPED_TRACE(D->ClassName());
            std::int64_t SX = 0, SY = 0;
            D->PrepareClear(C, ilt16, SX, SY);
            EXPECT_EQ(SX, Step) << DPI;
            EXPECT_EQ(SY, Step) << DPI;
            // Two pixels at 96 DPI: 96 / 48 = 2 and 192 / 48 = 4.
            EXPECT_EQ(D->Pix2(), DPI / 48);
            // Prepares 4 rows at most 120 wide. Row 3 is the last of them and has not been laid
            // out yet, so its rectangles are still empty.
            D->PrepareItemsInit(C, 4, true, 120);
            ASSERT_NE(D->CaptionText(), nullptr);
            EXPECT_EQ(D->MaxWidth(), 120);
            EXPECT_EQ(D->GetTxtRectFor(3), TRect(0, 0, 0, 0));
        }
        EXPECT_EQ(CheckDrawer.GetCheckRectFor(3), TRect(0, 0, 0, 0));
        // The tree drawer's indent is 3 pixels and an icon; its captions clip without an ellipsis.
        EXPECT_EQ(TreeDrawer.Indent(), Step + DPI / 96);
        EXPECT_EQ(TreeDrawer.Pix5(), DPI * 5 / 96);
        EXPECT_EQ(TreeDrawer.CaptionText()->TextEllipsis(), teNone);
        EXPECT_EQ(TreeDrawer.GetBtnRectFor(3), TRect(0, 0, 0, 0));
    }
    // The form of each pass is gone by now, so no control outlives the core.
    FreeZpCore();
}

// A tree drawer whose rows have a 16-pixel button at their left.
class TButtonRowsDrawer : public TZpTreeViewItemsDrawer
{
public:
    // Lays rows of 18 pixels below one another without painting: row 1 covers 18 to 36. The button
    // array must already have an entry for the row, so PrepareItemsInit has to come first.
    void PrepareItem(std::int64_t aIndex, TZpNode *, TRect &Bar, TRect &) override
    {
        Bar = TRect(0, int(aIndex) * 18, 200, int(aIndex + 1) * 18);
        FVisibleItemsRectOfBtn[size_t(aIndex)] = TRect(0, Bar.Top, 16, Bar.Bottom);
    }
};

TEST(ZpItemsDrawer, TheTreeDrawerHitsARowsButton)
{
    BaseTest::FreshCore();
    TButtonRowsDrawer D;
    D.PrepareItemsInit(nullptr, 2, false, 200);
    for (std::int64_t Row = 0; Row < 2; ++Row) {
        TRect Bar, Content;
        D.PrepareItem(Row, nullptr, Bar, Content);
    }
    // A rectangle's right and bottom edges are outside it: x 15 hits the button, x 16 does not.
    // The point at y 20 counts for row 1 and not for row 0, and rows 2 and -1, which do not exist,
    // hit nothing.
    const struct
    {
        TPoint At;
        std::int64_t Row;
        bool OnButton;
    } Cases[] = {
        {{4, 4}, 0, true}, {{15, 17}, 0, true}, {{16, 4}, 0, false}, {{4, 20}, 1, true},
        {{4, 20}, 0, false}, {{4, 4}, 2, false}, {{4, 4}, -1, false},
    };
    for (const auto &C : Cases) {
        TZpHitTests Hit;
        D.UpdateInternalInfoOfNodeAt(C.At, C.Row, Hit);
        EXPECT_EQ(Hit.Contains(ahtOnButton), C.OnButton) << C.At.X << "," << C.At.Y << " row " << C.Row;
        EXPECT_FALSE(Hit.Contains(ahtOnCheckBox));
    }
    // Dropping the rows drops their button rectangles, so row 0 answers with an empty one again.
    D.PrepareLength(0);
    EXPECT_EQ(D.GetBtnRectFor(0), TRect(0, 0, 0, 0));
    FreeZpCore();
}

} // namespace
