// Tree nodes, the collection, the text form and the node stream.
#include "TreeViewTestSupport.h"

// The items model shares the node modes and states with the tree: both headers go together.
#include "package/lists/ZpItems.h"

#include "platform/Application.h"

using namespace TreeTest;

namespace {

// Adds nothing to the base fixture but a name of its own. The tests create their trees on the
// base's form.
class TTreeNodesTest : public BaseTest::TFormTest
{
};

// Runs Fn and returns the message of an E that it throws, or a fixed marker when nothing is
// thrown. An exception of another type is not caught and fails the test, so the kind of error is
// checked along with its text.
template <class E, class F>
QString ErrorOf(F &&Fn)
{
    try {
        Fn();
    } catch (const E &Ex) {
        return Ex.Message;
    }
    return QStringLiteral("<no error>");
}

// Little-endian pieces of a hand-made node stream.
QByteArray I32(std::int32_t V)
{
    QByteArray B(4, 0);
    WriteLE<std::int32_t>(B.data(), V);
    return B;
}
QByteArray I64(std::int64_t V)
{
    QByteArray B(8, 0);
    WriteLE<std::int64_t>(B.data(), V);
    return B;
}
// Two bytes per UTF-16 unit, with no length in front and no terminator. A caller that needs the
// length has to write it itself.
QByteArray U16(const QString &S)
{
    QByteArray B(S.size() * 2, 0);
    for (qsizetype i = 0; i < S.size(); ++i)
        WriteLE<std::uint16_t>(B.data() + 2 * i, S[i].unicode());
    return B;
}
// One node block without its children.
QByteArray Block(const QString &Text, std::int64_t Children, bool Expanded = false, std::int64_t Data = 0)
{
    // The size field does not count its own four bytes. What follows is 4 * 4 + 3 + 3 * 8 = 43
    // bytes plus two per character, so "ab" has the size 47 and fills 51 bytes. The child count
    // then lies at offset 23 and the text length at offset 39, which the test of damaged streams
    // relies on.
    QByteArray B = I32(43 + 2 * int(Text.size()));
    B += I32(-1) + I32(-1) + I32(-1) + I32(-1);
    B += char(1);
    B += char(Children > 0 ? 1 : 0);
    B += char(Expanded ? 1 : 0);
    B += I64(Children) + I64(Data) + I64(Text.size());
    return B + U16(Text);
}

// Writing leaves the position at the end, so it is set back before the tree reads. UserState
// chooses whether expansion and the top item are restored too.
void ReadBytes(TCustomZpTreeView *T, const QByteArray &Bytes, bool UserState)
{
    TMemoryStream M;
    M.WriteBytes(Bytes);
    M.SetPosition(0);
    T->Items()->ReadData(&M, UserState);
}

// The counterpart of ReadBytes: returns the tree's whole stream, so that tests can compare it byte
// for byte.
QByteArray WriteBytes(TCustomZpTreeView *T)
{
    TMemoryStream M;
    T->Items()->WriteData(&M);
    M.SetPosition(0);
    return M.ReadBytes(M.Size());
}

// A line may go at most one level deeper than the line before it, and may go back up by any
// number. Line ends may be LF or CRLF, and a final one adds no node. The expected shapes list
// level and text of every node in flat order.
TEST_F(TTreeNodesTest, TheTextFormBuildsLevelsAndRejectsAJump)
{
    const struct
    {
        const char *Text, *Shape, *Error;
    } Cases[] = {
        {"A\n\tB\n\t\tC\nD", "0:A,1:B,2:C,0:D", ""},
        {"A\r\n\tB\r\n\t\tC\r\n\tE\r\n", "0:A,1:B,2:C,1:E", ""},
        {"A\n B\n  C\n D", "0:A,1:B,2:C,1:D", ""},  // blanks mark levels too
        {"\t\tA\n\tB", "0:A,1:B", ""},               // the first line is always at the top
        {"A\n\t\tB", "0:A", "Invalid level (2) for item \"B\""},
        {"A\n\tB\nC\n\t\t\tD", "0:A,1:B,0:C", "Invalid level (3) for item \"D\""},
    };
    // One tree serves all cases, so each load also has to replace what the case before it left,
    // including the rest of a failed load.
    auto *T = MakeTree(Form.get());
    for (const auto &C : Cases) {
        const QString Error = ErrorOf<EZpTreeViewError>([&] { LoadText(T, QString::fromUtf8(C.Text)); });
        EXPECT_EQ(Error, *C.Error ? QString::fromUtf8(C.Error) : QStringLiteral("<no error>")) << C.Text;
        // The nodes read before a bad line stay; the update count is back at zero.
        EXPECT_EQ(Shape(T), QString::fromUtf8(C.Shape)) << C.Text;
        EXPECT_EQ(T->Items()->UpdateCount(), 0);
    }
}

TEST_F(TTreeNodesTest, TheTextFormWritesUtf8WithAMarkAndReadsByTheMark)
{
    auto *T = MakeTree(Form.get());
    LoadText(T, QStringLiteral("Škola\n\tŽák\n\t\tÚkol\nKonec"));
    TMemoryStream M;
    T->SaveToStream(&M);
    M.SetPosition(0);
    // Each node gives one line with a tab per level. Every line ends with CRLF, the last one too,
    // and the UTF-8 mark comes first.
    EXPECT_EQ(M.ReadBytes(M.Size()), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Škola\r\n\tŽák\r\n\t\tÚkol\r\nKonec\r\n").toUtf8());

    // The UTF-16 bytes contain zeros, so their length is given explicitly: seven units make 14
    // bytes. In the last case the single byte D8 is "Ř" in code page 1250.
    const struct
    {
        QByteArray Bytes;
        const char *Shape;
    } Reads[] = {
        {QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(u"A\r\n\tŘ\r\n"), 14), "0:A,1:Ř"},
        {QByteArray("\xEF\xBB\xBF") + QStringLiteral("A\n\tŘ").toUtf8(), "0:A,1:Ř"},
        {QByteArray("A\r\n\t\xD8"), "0:A,1:Ř"},  // no mark: the ANSI code page (1250)
    };
    for (const auto &R : Reads) {
        TMemoryStream In;
        In.WriteBytes(R.Bytes);
        In.SetPosition(0);
        T->LoadFromStream(&In);
        EXPECT_EQ(Shape(T), QString::fromUtf8(R.Shape));
    }
    // Nothing at all for an empty tree.
    T->Items()->Clear();
    TMemoryStream Empty;
    T->SaveToStream(&Empty);
    EXPECT_EQ(Empty.Size(), 0);
}

TEST_F(TTreeNodesTest, TreeStringsAddFollowsTheLastNode)
{
    auto *T = MakeTree(Form.get());
    // Not a copy but a view: what is added or deleted through S shows up in the tree's own nodes,
    // as the Shape checks below confirm.
    TZpTreeStrings S(T->Items());
    EXPECT_EQ(S.Add(QStringLiteral("A")), 0);
    EXPECT_EQ(S.Add(QStringLiteral("\tB")), 1);
    EXPECT_EQ(S.Add(QStringLiteral("\t\tC")), 2);
    // Going back up from level 2 to level 1 is allowed. The refused line further down asks for
    // level 3 directly after this level 1 node.
    EXPECT_EQ(S.Add(QStringLiteral("\tD")), 3);
    EXPECT_EQ(S.Add(QString(QChar(26))), 4) << "an end-of-file mark is ignored";
    EXPECT_EQ(ErrorOf<EZpTreeViewError>([&] { S.Add(QStringLiteral("\t\t\tE")); }),
        QStringLiteral("Invalid item level assignment"));
    EXPECT_EQ(Shape(T), QStringLiteral("0:A,1:B,2:C,1:D"));
    EXPECT_EQ(S.Strings(2), QStringLiteral("\t\tC"));
    // The number 42 only stands in for a pointer and is never followed. It shows that the object
    // slot and the node's Data are the same value.
    S.SetObjects(1, reinterpret_cast<TObject *>(std::intptr_t(42)));
    EXPECT_EQ(T->Items()->Item(1)->Data(), 42);
    // Deleting B takes its child C along, so two nodes disappear with one call.
    S.Delete(1);
    EXPECT_EQ(Shape(T), QStringLiteral("0:A,1:D"));
}

TEST_F(TTreeNodesTest, IndexErrorsAndFlatOrder)
{
    auto *T = MakeTree(Form.get());
    LoadText(T, QStringLiteral("R\n\ta\n\tb\n\tc\nS"));
    TZpTreeNode *R = T->Items()->GetFirstNode();
    // R has three children, so 3 is the first index out of range. Children and the flat collection
    // differ below zero: a negative child index is accepted, while the collection refuses it.
    EXPECT_EQ(ErrorOf<EZpTreeViewError>([&] { R->Item(5); }), QStringLiteral("List index out of bounds (5)"));
    EXPECT_EQ(ErrorOf<EZpTreeViewError>([&] { R->Item(3); }), QStringLiteral("List index out of bounds (3)"));
    EXPECT_EQ(R->Item(-2)->Text(), QStringLiteral("a")) << "a negative child index answers the first child";
    EXPECT_EQ(R->Item(2)->Text(), QStringLiteral("c"));
    EXPECT_EQ(ErrorOf<EZpTreeViewError>([&] { T->Items()->Item(-1); }), QStringLiteral("Invalid index"));
    EXPECT_EQ(ErrorOf<EZpTreeViewError>([&] { T->Items()->Item(5); }), QStringLiteral("Invalid index"));
    // Forwards and backwards by index (through the cache) agree with the walk.
    QStringList Fwd, Back, Walk;
    for (int i = 0; i < T->Items()->Count(); ++i)
        Fwd << T->Items()->Item(i)->Text();
    // Going backwards and prepending gives a list in forward order, so it can be compared with Fwd
    // directly.
    for (int i = T->Items()->Count() - 1; i >= 0; --i)
        Back.prepend(T->Items()->Item(i)->Text());
    TZpTreeNodesEnumerator E = T->Items()->GetEnumerator();
    while (E.MoveNext())
        Walk << E.Current()->Text();
    EXPECT_EQ(Fwd, QStringList({"R", "a", "b", "c", "S"}));
    EXPECT_EQ(Back, Fwd);
    EXPECT_EQ(Walk, Fwd);
    // The flat order is R, a, b, c, S. S is therefore 4, and b, the second child of R, is 2.
    EXPECT_EQ(T->Items()->Item(4)->AbsoluteIndex(), 4);
    EXPECT_EQ(R->Item(1)->AbsoluteIndex(), 2);
    // The count has to match exactly: with three children, asking for 2 is false, so this is no
    // "at least" check.
    EXPECT_TRUE(R->CompareCount(3));
    EXPECT_FALSE(R->CompareCount(2));
}

TEST_F(TTreeNodesTest, AddingPlacesNodesAndDeletingTheLastChildDropsTheButton)
{
    auto *T = MakeTree(Form.get());
    TZpTreeNodes *I = T->Items();
    TZpTreeNode *P = I->AddChild(nullptr, QStringLiteral("P"));
    // The children of P grow step by step: b, then a b, then a b d as Add appends after the last
    // sibling, then a ab b d as Insert goes right before its node, and finally 0 a ab b d.
    // AddFirst with P puts O in front on P's own level.
    TZpTreeNode *B = I->AddChild(P, QStringLiteral("b"));
    I->AddChildFirst(P, QStringLiteral("a"));
    I->Add(B, QStringLiteral("d"));
    I->Insert(B, QStringLiteral("ab"));
    I->Insert(P->GetFirstChild(), QStringLiteral("0"));  // before the first child: first
    I->AddFirst(P, QStringLiteral("O"));
    EXPECT_EQ(Shape(T), QStringLiteral("0:O,0:P,1:0,1:a,1:ab,1:b,1:d"));
    EXPECT_TRUE(P->HasChildren());
    // P is expanded before its children go, so the last check also shows that losing them leaves
    // no expanded state behind.
    P->Expand(false);
    P->DeleteChildren();
    EXPECT_FALSE(P->HasChildren());
    TZpTreeNode *C = I->AddChild(P, QStringLiteral("c"));
    EXPECT_TRUE(P->HasChildren());
    C->Delete();
    EXPECT_FALSE(P->HasChildren()) << "the last child's deletion takes the button";
    EXPECT_FALSE(P->Expanded());
}

TEST_F(TTreeNodesTest, PathsFindAndExpand)
{
    auto *T = MakeTree(Form.get());
    // Flat indexes used below: a 0, b 1, c 2, x 3, a 4, b 5, c 6, b 7, c 8, d 9. The names repeat
    // on purpose, so a search that stopped at the first match would give other answers.
    LoadText(T, QStringLiteral("a\n\tb\n\t\tc\nx\n\ta\n\t\tb\n\t\t\tc\n\t\tb\n\t\t\tc\n\t\t\td"));
    TZpTreeNodes *I = T->Items();
    // a at any depth, the last in flat order; then the later of its two children b.
    TZpTreeNode *N = I->NodeByPath(QStringLiteral("a\\b"));
    ASSERT_TRUE(N);
    EXPECT_EQ(N->GetPath(), QStringLiteral("x\\a\\b"));
    EXPECT_EQ(N->AbsoluteIndex(), 7);
    // A path with an empty part, an empty path and a path whose last name does not exist all give
    // null, not the nearest node.
    EXPECT_FALSE(I->NodeByPath(QStringLiteral("a\\")));
    EXPECT_FALSE(I->NodeByPath(QString()));
    EXPECT_FALSE(I->NodeByPath(QStringLiteral("a\\q")));
    EXPECT_EQ(I->NodeByName(QStringLiteral("c"))->GetPath(), QStringLiteral("x\\a\\b\\c"));

    // The path opens x (3), its a (4) and the later b (7). The earlier b (5) carries the same name
    // and stays closed.
    I->ExpandPath(QStringLiteral("x\\a\\b"));
    EXPECT_TRUE(I->Item(3)->Expanded());
    EXPECT_TRUE(I->Item(4)->Expanded());
    EXPECT_TRUE(I->Item(7)->Expanded());
    EXPECT_FALSE(I->Item(5)->Expanded());
    T->FullCollapse();
    // The path starts at the last a, index 4, and goes on to the b at 7. The a at the top, index
    // 0, would fit the same names but is left alone.
    I->ExpandPath(QStringLiteral("a\\b\\c"));
    for (int i : {4, 7})
        EXPECT_TRUE(I->Item(i)->Expanded()) << i;
    EXPECT_FALSE(I->Item(0)->Expanded()) << "only the last a is followed";
}

TEST_F(TTreeNodesTest, TheStreamRoundTripKeepsUserStateOnlyWhenAsked)
{
    // Nine nodes do not fit into a height of 60, so the tree can scroll and have a top item other
    // than the first node.
    auto *T = MakeTree(Form.get(), 200, 60);
    LoadText(T, QStringLiteral("A\n\tB\n\t\tC\n\tD\nE\nF\nG\nH\nI"));
    TZpTreeNodes *I = T->Items();
    // A value that needs all 64 bits shows that Data is not shortened on its way through the
    // stream.
    I->Item(0)->SetData(0x1122334455667788);
    I->Item(1)->SetImageIndex(7);
    I->Item(1)->SetSelectedIndex(8);
    I->Item(2)->SetStateIndex(2);
    I->Item(3)->SetEnabled(false);
    T->FullExpand();
    T->SetTopItem(I->Item(3));
    ASSERT_EQ(T->TopItem(), I->Item(3));
    const QByteArray Bytes = WriteBytes(T);

    auto *U = MakeTree(Form.get(), 200, 60);
    // Without user state the nodes come back closed and the view starts at the first node. Data,
    // images, state and the enabled flag belong to the nodes and are restored all the same.
    ReadBytes(U, Bytes, false);
    EXPECT_EQ(Shape(U), QStringLiteral("0:A,1:B,2:C,1:D,0:E,0:F,0:G,0:H,0:I"));
    EXPECT_EQ(U->TopItem(), U->Items()->GetFirstNode());
    EXPECT_EQ(U->Items()->Item(0)->Data(), 0x1122334455667788);
    EXPECT_EQ(U->Items()->Item(1)->ImageIndex(), 7);
    EXPECT_EQ(U->Items()->Item(1)->SelectedIndex(), 8);
    EXPECT_EQ(U->Items()->Item(2)->StateIndex(), 2);
    EXPECT_FALSE(U->Items()->Item(3)->Enabled());
    EXPECT_TRUE(U->Items()->Item(1)->HasChildren());
    EXPECT_FALSE(U->Reading());

    ReadBytes(U, Bytes, true);
    EXPECT_EQ(Shape(U), Shape(T));
    ASSERT_TRUE(U->TopItem());
    EXPECT_EQ(U->TopItem()->GetPath(), QStringLiteral("A\\D"));
    // Reading and writing again gives the same bytes, so nothing the stream holds is lost on the
    // way.
    EXPECT_EQ(WriteBytes(U), Bytes);

    // A stream that ends right after the node blocks: no top item, no error.
    const int PathBytes = 4 + 2 * int(QStringLiteral("A\\D").size());
    ReadBytes(U, Bytes.left(Bytes.size() - PathBytes), true);
    EXPECT_EQ(U->Items()->Count(), 9);
    EXPECT_EQ(U->TopItem(), U->Items()->GetFirstNode());

    // Copying a collection: the nodes without expansion or top item.
    U->Items()->Assign(T->Items());
    EXPECT_EQ(Shape(U), QStringLiteral("0:A,1:B,2:C,1:D,0:E,0:F,0:G,0:H,0:I"));
}

TEST_F(TTreeNodesTest, DamagedStreamsFailClearlyAndKeepWholeNodes)
{
    // The head of a stream is a node count of 2 and a format byte of 2, five bytes in all.
    const QByteArray Head2 = I32(2) + QByteArray(1, 2);
    const QByteArray Good = Block(QStringLiteral("ab"), 0);
    // Overwrites bytes in place with as many new ones, so the other offsets stay right. The block
    // is passed by value and Good itself stays whole.
    auto Patched = [](QByteArray B, int At, const QByteArray &With) {
        B.replace(At, With.size(), With);
        return B;
    };
    const QString E711 = QStringLiteral("Internal error in TZpTreeNode - 201504210711 !");
    // The second block starts after the first's 4 + 43 + 4 bytes; its head fields at known places.
    const int Second = 5 + Good.size();
    // Counts are checked against the bytes that are left. The smallest block takes 4 + 43 = 47
    // bytes, so two need at least 94, but in "block cut short" only 51 + 20 = 71 follow the head,
    // and not even the first good block is read.
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        QString Error;
        // How many whole nodes remain after the error. With a damaged second block it is 1, with a
        // damaged second child it is 2, the parent "p" and its first child, and a faulty path at
        // the end leaves the one node that was read.
        int NodesLeft;
    } Cases[] = {
        {"format 3", I32(1) + QByteArray(1, 3) + Good, QStringLiteral("Internal error!"), 0},
        {"top count beyond the bytes", I32(0x7FFFFFFF) + QByteArray(1, 2) + Good, E711, 0},
        {"negative top count", I32(-1) + QByteArray(1, 2) + Good, E711, 0},
        {"huge text length", Head2 + Good + Patched(Good, 39, I64(0x3FFFFFFFFFFFFFFF)), E711, 1},
        {"negative text length", Head2 + Good + Patched(Good, 39, I64(-2)), E711, 1},
        {"size and length disagree", Head2 + Good + Patched(Good, 0, I32(49)), E711, 1},
        {"negative size", Head2 + Good + Patched(Good, 0, I32(-5)), E711, 1},
        {"child count beyond the bytes", Head2 + Good + Patched(Good, 23, I64(1000000000)), E711, 1},
        {"negative child count", Head2 + Good + Patched(Good, 23, I64(-1)), E711, 1},
        // Counts that the bytes left cannot hold fail before anything is read.
        {"block cut short", Head2 + Good + Good.left(20), E711, 0},
        {"children cut short", I32(1) + QByteArray(1, 2) + Block(QStringLiteral("p"), 3) + Good, E711, 0},
        {"a child's block damaged", I32(1) + QByteArray(1, 2) + Block(QStringLiteral("p"), 2) + Good + Patched(Good, 0, I32(1)),
            E711, 2},
        {"path cut to 2 bytes", I32(1) + QByteArray(1, 2) + Good + QByteArray(2, 0),
            QStringLiteral("Internal error in TZpTreeNode - 201504210752 !"), 1},
        {"path longer than the bytes", I32(1) + QByteArray(1, 2) + Good + I32(10) + U16(QStringLiteral("ab")),
            QStringLiteral("Internal error in TZpTreeNode - 201504210753 !"), 1},
        {"negative path length", I32(1) + QByteArray(1, 2) + Good + I32(-3),
            QStringLiteral("Internal error in TZpTreeNode - 201504210753 !"), 1},
    };
    (void)Second;
    auto *T = MakeTree(Form.get());
    for (const auto &C : Cases) {
        // Starts every case with a node that must not survive, so that the count below cannot be
        // met by leftovers.
        LoadText(T, QStringLiteral("old"));
        QString Error;
        // Two exception types can occur here, so ErrorOf, which catches one, is not enough.
        try {
            ReadBytes(T, C.Bytes, true);
            Error = QStringLiteral("<no error>");
        } catch (const EZpTreeNode &E) {
            Error = E.Message;
        } catch (const EZpTreeNodes &E) {
            Error = E.Message;
        }
        EXPECT_EQ(Error, C.Error) << C.Name;
        EXPECT_EQ(T->Items()->Count(), C.NodesLeft) << C.Name;
        for (TZpTreeNode *N : *T->Items())
            EXPECT_TRUE(N->Text() == QStringLiteral("ab") || N->Text() == QStringLiteral("p")) << C.Name;
        // The error leaves by an exception, yet the reading flag and the update count have to be
        // back to normal, or the tree would stay locked for later changes.
        EXPECT_FALSE(T->Reading()) << C.Name;
        EXPECT_EQ(T->Items()->UpdateCount(), 0) << C.Name;
    }
}

TEST_F(TTreeNodesTest, ADeepStreamReadsAndWritesWithoutRecursion)
{
    constexpr int Depth = 20000;
    QByteArray Bytes = I32(1) + QByteArray(1, 2);
    // Builds a single chain in which each node has one child and the last has none. Code that
    // called itself once per level would need 20000 nested calls.
    for (int i = 0; i < Depth; ++i)
        Bytes += Block(QStringLiteral("n"), i + 1 < Depth ? 1 : 0);
    auto *T = MakeTree(Form.get());
    // The length 0 at the end is an empty path, meaning that no top item was stored.
    ReadBytes(T, Bytes + I32(0), false);
    EXPECT_EQ(T->Items()->Count(), Depth);
    // Written back: the same blocks, and the top item's path.
    const QByteArray Out = WriteBytes(T);
    EXPECT_EQ(Out.left(Bytes.size()), Bytes);
    // When written, the path is no longer empty: the top item is the first node, so it holds one
    // character, "n".
    EXPECT_EQ(Out.mid(Bytes.size()), I32(1) + U16(QStringLiteral("n")));
    T->Items()->Clear();
    EXPECT_EQ(T->Items()->Count(), 0);
}

TEST_F(TTreeNodesTest, SortingIsCaseSensitiveAndFollowsTheCompareEvent)
{
    auto *T = MakeTree(Form.get());
    LoadText(T, QStringLiteral("b\na\nB\nA\n\tz\n\ty"));
    T->AlphaSort(true);
    QStringList Top;
    for (TZpTreeNode *N = T->Items()->GetFirstNode(); N; N = N->GetNextSibling())
        Top << N->Text();
    // Case matters only between equal letters, with the small one first. A comparison by character
    // code would give A, B, a, b instead.
    EXPECT_EQ(Top, QStringList({"a", "A", "b", "B"}));
    // The argument true sorts the lower levels too: y was loaded after z and is now the first
    // child.
    EXPECT_EQ(T->Items()->NodeByPath(QStringLiteral("A\\y"))->Index(), 0);
    // Text changes re-sort the siblings under astText.
    T->SetSortType(astText);
    // The first node, "a", becomes "c" and moves behind "B" at once, which leaves "A" in front.
    // The nodes have to be fetched again, as the first one is now another.
    T->Items()->GetFirstNode()->SetText(QStringLiteral("c"));
    EXPECT_EQ(T->Items()->GetFirstNode()->Text(), QStringLiteral("A"));
    T->SetSortType(astNone);
    // The sign is turned round for a descending order, so "c" comes first after the explicit sort.
    T->OnCompare = [](TObject *, TZpTreeNode *N1, TZpTreeNode *N2, int, int &Compare) {
        Compare = -N1->Text().compare(N2->Text());
    };
    T->AlphaSort(false);
    EXPECT_EQ(T->Items()->GetFirstNode()->Text(), QStringLiteral("c"));
}

TEST_F(TTreeNodesTest, MovingKeepsTheSubtreeAndItsOrder)
{
    auto *T = MakeTree(Form.get());
    LoadText(T, QStringLiteral("A\n\ta1\n\t\tx\n\ta2\nB\n\tb1"));
    TZpTreeNodes *I = T->Items();
    TZpTreeNode *A1 = I->Item(1);
    A1->SetImageIndex(5);
    A1->MoveTo(I->NodeByName(QStringLiteral("b1")), anamInsert);
    // The node x follows its parent a1 and stays one level below it. The plus signs that Shape can
    // add are removed, so that only level, text and order are compared.
    EXPECT_EQ(Shape(T).remove(u'+'), QStringLiteral("0:A,1:a2,0:B,1:a1,2:x,1:b1"));
    EXPECT_EQ(A1->ImageIndex(), 5);
    EXPECT_EQ(A1->GetParent()->Text(), QStringLiteral("B"));
    // Into its own subtree: nothing.
    I->GetFirstNode()->MoveTo(I->NodeByName(QStringLiteral("a2")), anamAddChild);
    EXPECT_EQ(Shape(T).remove(u'+'), QStringLiteral("0:A,1:a2,0:B,1:a1,2:x,1:b1"));
}

// The modes the items model adds: before a node (as Insert) and after it, for adding and moving.
TEST_F(TTreeNodesTest, InsertingBeforeAndAfterANode)
{
    auto *T = MakeTree(Form.get());
    LoadText(T, QStringLiteral("A\n\ta1\n\ta2\nB"));
    TZpTreeNodes *I = T->Items();
    TZpTreeNode *A1 = I->NodeByName(QStringLiteral("a1"));
    // Each call names a neighbour and not a parent: the new node takes the neighbour's level. The
    // last of the three goes after a2, which has no sibling behind it, and still lands under A and
    // before B.
    I->AddNode(nullptr, A1, QStringLiteral("after"), 0, anamInsertAfter);
    I->AddNode(nullptr, A1, QStringLiteral("before"), 0, anamInsertBefore);
    I->AddNode(nullptr, I->NodeByName(QStringLiteral("a2")), QStringLiteral("last"), 0, anamInsertAfter);
    EXPECT_EQ(Shape(T).remove(u'+'), QStringLiteral("0:A,1:before,1:a1,1:after,1:a2,1:last,0:B"));
    // The level follows the target here as well. B is at the top, so a1 becomes a top node behind
    // it, and "last" moves up to the top in front of A.
    A1->MoveTo(I->NodeByName(QStringLiteral("B")), anamInsertAfter);
    EXPECT_EQ(Shape(T).remove(u'+'), QStringLiteral("0:A,1:before,1:after,1:a2,1:last,0:B,0:a1"));
    I->NodeByName(QStringLiteral("last"))->MoveTo(I->GetFirstNode(), anamInsertBefore);
    EXPECT_EQ(Shape(T).remove(u'+'), QStringLiteral("0:last,0:A,1:before,1:after,1:a2,0:B,0:a1"));
}

} // namespace
