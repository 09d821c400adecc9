// The tree view control: value, re-made window, right click, painting, tips, selection, mouse.
#include "TreeViewTestSupport.h"

#include "platform/ScrollBars.h"
#include "platform/Threads.h"

#include <QScrollBar>

using namespace TreeTest;

namespace {

// Fixture for the tests that work through the control's public face; Tree and FormAccess are the
// helpers it adds to the form fixture.
class TTreeViewTest : public BaseTest::TFormTest
{
protected:
    // Puts another tree on the fixture's form on each call, so a test that loops over cases
    // deletes its tree before making the next one.
    TZpTreeView *Tree(const QString &Text, int W = 200, int H = 150)
    {
        auto *T = MakeTree(Form.get(), W, H);
        LoadText(T, Text);
        return T;
    }
    // The form's own message handling, reachable for a form that listens in.
    struct FormAccess : BaseTest::TTestZpForm
    {
        using BaseTest::TTestZpForm::WndProc;
    };
};

// Tabs give the depth, and the tests address nodes by flat index: 0 a, 1 x, 2 b, 3 y, 4 c, 5 z.
const QString ThreeParents = QStringLiteral("a\n\tx\nb\n\ty\nc\n\tz");

TEST_F(TTreeViewTest, TheValueIsTheSelectedPaths)
{
    auto *T = Tree(ThreeParents);
    T->SetMultiSelect(true);
    TZpTreeNodes *I = T->Items();
    // The order of the list matters: the first node becomes the primary one that Selected()
    // returns, and Text() writes the paths in the same order, joined by semicolons.
    T->Select({I->Item(3), I->Item(1), I->Item(5)});
    EXPECT_EQ(T->Text(), QStringLiteral("b\\y;a\\x;c\\z")) << "primary first";
    EXPECT_EQ(T->Selected(), I->Item(3));
    const QString Before = T->Text();
    T->SetText(Before);
    EXPECT_EQ(SelectionPaths(T), QStringList({"b\\y", "a\\x", "c\\z"}));
    // Two entries yield no node, the unknown q\w and the empty one between the semicolons. The
    // remaining two keep their order, so c\z becomes the primary.
    T->SetText(QStringLiteral("c\\z;q\\w;;a"));
    EXPECT_EQ(SelectionPaths(T), QStringList({"c\\z", "a"})) << "a missing path is skipped";
    EXPECT_TRUE(I->Item(4)->Expanded()) << "the path is expanded";
    // Leaving multi-select drops everything but the primary. From then on a value with several
    // paths takes just its first, as the next assignment shows with a\x;b\y.
    T->SetMultiSelect(false);
    EXPECT_EQ(SelectionPaths(T), QStringList({"c\\z"}));
    T->SetText(QStringLiteral("a\\x;b\\y"));
    EXPECT_EQ(SelectionPaths(T), QStringList({"a\\x"}));
    EXPECT_FALSE(T->Empty());
    T->SetEmpty(true);
    EXPECT_TRUE(T->Empty());
    EXPECT_EQ(T->Text(), QString());
}

TEST_F(TTreeViewTest, ANewWindowKeepsSelectionExpansionAndTopItem)
{
    // Five more roots and a height of 60 leave more rows than fit, so the tree can really have a
    // top item other than the first.
    auto *T = Tree(ThreeParents + QStringLiteral("\nd\ne\nf\ng\nh"), 200, 60);
    T->SetMultiSelect(true);
    TZpTreeNodes *I = T->Items();
    I->Item(2)->Expand(false);
    I->Item(4)->Expand(false);
    T->Select({I->Item(5), I->Item(1)});
    T->SetTopItem(I->Item(2));
    const QString ShapeBefore = Shape(T);
    // The tip setting is a window style, and changing it makes the window anew. Selection,
    // expansion and scroll position must therefore be carried over by the control, and a
    // TreeWindow() pointer taken earlier must not be used afterwards.
    T->SetToolTip(false);
    EXPECT_TRUE(T->TreeWindow()->Style() & TVS_NOTOOLTIPS);
    EXPECT_EQ(Shape(T), ShapeBefore);
    EXPECT_EQ(SelectionPaths(T), QStringList({"c\\z", "a\\x"}));
    EXPECT_TRUE(I->Item(1)->Selected()) << "the selected bit is set again";
    ASSERT_TRUE(T->TopItem());
    EXPECT_EQ(T->TopItem()->Text(), QStringLiteral("b"));
    T->SetToolTip(true);
    EXPECT_EQ(SelectionPaths(T), QStringList({"c\\z", "a\\x"}));
}

TEST_F(TTreeViewTest, RightClickSelectShowsTheClickedNodeWhileTheMenuIsOpen)
{
    auto *T = Tree(QStringLiteral("one\ntwo\nthree"));
    TZpTreeNodes *I = T->Items();
    I->Item(0)->SetSelected(true);
    T->SetRightClickSelect(true);
    TZpTreeNode *Seen = nullptr;
    // Notes the selection at the moment the context menu message reaches the form, then passes the
    // message on so that the form's normal handling still runs. Looking only after the click would
    // not show what a menu handler sees.
    Form->WindowProc = [&](TMessage &M) {
        if (M.Msg == WM_CONTEXTMENU)
            Seen = T->Selected();
        (Form.get()->*(&FormAccess::WndProc))(M);
    };
    ListsTest::Click(T, NodePoint(T, I->Item(2)), Qt::RightButton);
    // The handler captures locals of this test by reference, while the form belongs to the fixture
    // and outlives them, so it has to be taken off before the body ends.
    Form->WindowProc = nullptr;
    EXPECT_EQ(Seen, I->Item(2));
    // Afterwards the mouse-up handling has selected it in the window too.
    EXPECT_EQ(T->Selected(), I->Item(2));
}

TEST_F(TTreeViewTest, LabelEditingNeverStarts)
{
    auto *T = Tree(QStringLiteral("one"));
    TNMTreeView N;
    N.hdr.code = TVN_BEGINLABELEDIT;
    N.itemNew.lParam = LPARAM(T->Items()->GetFirstNode());
    // A result of 1 to TVN_BEGINLABELEDIT cancels the edit. The style check below covers the other
    // side: the window is not created with label editing in the first place.
    EXPECT_EQ(T->Perform(CN_NOTIFY, 0, LPARAM(&N)), 1);
    EXPECT_FALSE(T->TreeWindow()->Style() & TVS_EDITLABELS);
}

TEST_F(TTreeViewTest, RowsPaintGlyphsImagesAndBars)
{
    LoadPlaceholderIcons(Form->ZpCoreGetDPIInfo());
    auto *T = Tree(QStringLiteral("Parent\n\tChild\nLeaf"));
    TZpTreeNodes *I = T->Items();
    TZpTreeNode *P = I->Item(0);
    // Returns the pixel DX away from the caption's left edge, a little above the row's middle.
    // Client coordinates go through the screen to widget coordinates, since the grabbed image
    // covers the whole widget and the client area need not start at its corner.
    auto Probe = [&](TZpTreeNode *N, int DX) {
        const QImage Img = BaseTest::Grab(T);
        const TRect R = N->DisplayRect(true);
        const TPoint O = T->ClientOrigin();
        const QPoint W = T->mapFromGlobal(QPoint(O.X + R.Left + DX, O.Y + R.Top + (R.Bottom - R.Top) / 2 - 4));
        return Img.pixel(W);
    };
    // Images on: the node image just left of the text, the glyph left of the images.
    P->SetImageIndex(7);
    // Going left from the caption there is a gap of 3, then a 16 pixel image, then the 16 pixel
    // glyph. The middles are thus at -3 - 8 = -11 for the image and -3 - 16 - 8 = -27 for the
    // glyph.
    EXPECT_EQ(Probe(P, -3 - 8), PlaceholderColor(7));
    EXPECT_EQ(Probe(P, -3 - 16 - 8), PlaceholderColor(585)) << "collapsed";
    P->Expand(false);
    EXPECT_EQ(Probe(P, -3 - 16 - 8), PlaceholderColor(586)) << "expanded";
    EXPECT_NE(Probe(I->Item(2), -3 - 16 - 8), PlaceholderColor(585)) << "no glyph without children";
    // No images: the glyph right at the caption.
    T->SetImagesEnabled(TZpEnabledImages());
    EXPECT_EQ(Probe(P, -8), PlaceholderColor(586));

    // The bar: the selected colour while focused, the grayed one after the focus leaves.
    auto BarAt = [&](TZpTreeNode *N) {
        const QImage Img = BaseTest::Grab(T);
        const TRect R = N->DisplayRect(false);
        const TPoint O = T->ClientOrigin();
        return QColor(Img.pixel(T->mapFromGlobal(QPoint(O.X + R.Right - 6, O.Y + (R.Top + R.Bottom) / 2))));
    };
    I->Item(2)->SetSelected(true);
    T->SetFocus();
    QColor C = BarAt(I->Item(2));
    // The colour is written blue first: 0xFB - 0x9A = 251 - 154 = 97, so a limit of 60 leaves room
    // for small differences in painting. The grayed bar has equal parts, which is why its
    // difference must stay near 0 and its red above 0xC0.
    EXPECT_GT(C.blue() - C.red(), 60) << "$FBD69A: " << C.name().toStdString();
    auto *Other = MakeTree(Form.get(), 50, 50);
    Other->SetFocus();
    // Lets the pending focus events arrive; the bar's colour depends on them, and the assertion
    // after it stops the test if the focus did not move.
    QApplication::processEvents();
    ASSERT_FALSE(T->Focused());
    C = BarAt(I->Item(2));
    EXPECT_LT(std::abs(C.blue() - C.red()), 12) << "$DDDDDD: " << C.name().toStdString();
    EXPECT_GT(C.red(), 0xC0);
}

TEST_F(TTreeViewTest, ADisabledTreeBarsOnlyItsSelection)
{
    // Built by hand because it needs a caption above the tree. The label moves the client area
    // down, so the pixel positions below are right only when ClientOrigin takes it into account.
    auto *T = new TZpTreeView(Form.get());
    T->SetParent(Form.get());
    T->SetLabelPosition(lpTop);
    T->SetCaption(QStringLiteral("Zakázaný"));
    T->LabelInfo()->SetHeight(18);
    T->SetBounds(10, 10, 200, 90);
    LoadText(T, QStringLiteral("root\n\tleaf\nnext"));
    for (TZpTreeNode *N : *T->Items())
        N->SetImageIndex(3);
    T->FullExpand();
    T->Items()->Item(1)->SetSelected(true);
    T->SetEnabled(false);
    const QImage Img = BaseTest::Grab(T);
    const TPoint O = T->ClientOrigin();
    for (int i = 0; i < 3; ++i) {
        const TRect R = T->Items()->Item(i)->DisplayRect(false);
        // Compares two pixels of the same row, its top line and its middle, so no disabled colour
        // has to be known. They may differ just in row 1, the selected leaf.
        const QRgb P = Img.pixel(T->mapFromGlobal(QPoint(O.X + R.Right - 6, O.Y + R.Top)));
        const QRgb Q = Img.pixel(T->mapFromGlobal(QPoint(O.X + R.Right - 6, O.Y + (R.Top + R.Bottom) / 2)));
        EXPECT_EQ(P != Q, i == 1) << i;  // a bar has an edge line of its own
    }
}

TEST_F(TTreeViewTest, MarkupIsTextWithoutHtml)
{
    auto *T = Tree(QStringLiteral("<b>bold</b> tail"), 300, 60);
    // The rightmost inked pixel of the caption: markup shown as text reaches further.
    auto InkRight = [&] {
        // Scans the row's client pixels for dark ones and keeps the largest x, or -1 when nothing
        // dark is found. It grabs a new image on each call, so it can be used before and after the
        // switch to HTML.
        const QImage Img = BaseTest::Grab(T);
        const TRect R = T->Items()->GetFirstNode()->DisplayRect(false);
        const TPoint O = T->ClientOrigin();
        int Right = -1;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = 0; x < R.Right; ++x) {
                const QPoint W = T->mapFromGlobal(QPoint(O.X + x, O.Y + y));
                if (qGray(Img.pixel(W)) < 100)
                    Right = std::max(Right, x);
            }
        return Right;
    };
    const int Plain = InkRight();
    T->SetHTMLEnabled(true);
    const int Rich = InkRight();
    // Shown as text, the two tags add seven characters in front of and inside the caption, which
    // must push its end more than 15 pixels further right than the rendered form.
    EXPECT_GT(Plain, Rich + 15) << Plain << " vs " << Rich;
}

TEST_F(TTreeViewTest, LongTextsGetTheFirst79Characters)
{
    // The two texts sit on either side of the limit. With 79 characters nothing is cut; with 80
    // the cut drops the final 9, so the tip ends in 8.
    const QString T79 = QString(79, u'x');
    const QString T80 = QString(70, u'y') + QStringLiteral("0123456789");
    auto *T = Tree(T79 + u'\n' + T80);
    TZpTreeNodes *I = T->Items();
    for (TZpTreeNode *N : {I->Item(0), I->Item(1)}) {
        TNMTTDispInfo D;
        D.hdr.code = TTN_GETDISPINFO;
        D.lParam = LPARAM(N);
        // The node travels in lParam, and the result tells who supplies the text: 0 leaves it to
        // the window, 1 means the control has filled it in.
        const LRESULT R = T->Perform(WM_NOTIFY, 0, LPARAM(&D));
        if (N->Text().size() < 80) {
            EXPECT_EQ(R, 0) << "left to the window";
            EXPECT_EQ(D.lpszText, nullptr);
        } else {
            EXPECT_EQ(R, 1);
            ASSERT_TRUE(D.lpszText);
            EXPECT_EQ(*D.lpszText, T80.left(79));
            // The buffer holds 80 characters, so 79 of text leave index 79 for the terminating
            // zero checked next. That is where the limit of 79 comes from.
            EXPECT_EQ(QString(D.szText, 79), T80.left(79));
            EXPECT_EQ(D.szText[79], QChar());
        }
        const TPoint P = ClientPointOf(N);
        // The control's own tip text follows the same cut, and for the shorter text left(79)
        // changes nothing.
        EXPECT_EQ(T->TipTextAt(P.X, P.Y), N->Text().left(79));
    }
}

// ---- selection

struct TClickCase
{
    const char *Name;
    TZpMultiSelectStyles Style;
    std::vector<int> Before;  // flat indexes, primary first
    int Click;
    Qt::KeyboardModifiers Mods;
    // The whole expected list, primary first; order counts in the comparison, not just membership.
    std::vector<int> After;
};

TEST_F(TTreeViewTest, ClicksSelectByTheStyle)
{
    // Flat order: 0 a, 1 x1, 2 x2, 3 x3, 4 b, 5 y1.
    const QString Text = QStringLiteral("a\n\tx1\n\tx2\n\tx3\nb\n\ty1");
    const TZpMultiSelectStyles Ctrl{amsControlSelect}, Both{amsControlSelect, amsShiftSelect};
    // A clicked node goes to the front when it is added. With Shift the range is listed from the
    // clicked node back to the old primary: from 1, a click on 3 gives 3, 2, 1. With Ctrl as well,
    // the older entries stay behind the range without repeats, so 5, 1 becomes 3, 4, 5, 1. Under
    // sibling-only, a node with another parent replaces the old selection.
    const TClickCase Cases[] = {
        {"ctrl removes a non-primary", Ctrl, {1, 3}, 3, Qt::ControlModifier, {1}},
        {"ctrl adds and promotes", Ctrl, {1, 3}, 2, Qt::ControlModifier, {2, 1, 3}},
        {"ctrl on the primary", Ctrl, {1, 3}, 1, Qt::ControlModifier, {1, 3}},
        {"plain click selects alone", Ctrl, {1, 3}, 5, Qt::NoModifier, {5}},
        {"plain click on a listed node promotes it", Ctrl, {1, 3}, 3, Qt::NoModifier, {3, 1}},
        {"shift without shift select", Ctrl, {1}, 3, Qt::ShiftModifier, {3}},
        {"shift range", Both, {1}, 3, Qt::ShiftModifier, {3, 2, 1}},
        // The anchor is the primary (y1): the range runs back from it to x3.
        {"ctrl+shift adds the range", Both, {5, 1}, 3, Qt::ShiftModifier | Qt::ControlModifier, {3, 4, 5, 1}},
        {"sibling only", TZpMultiSelectStyles{amsControlSelect, amsSiblingOnly}, {1, 2}, 5, Qt::ControlModifier, {5}},
    };
    for (const auto &C : Cases) {
        auto *T = Tree(Text);
        T->SetMultiSelect(true);
        T->SetMultiSelectStyle(C.Style);
        // Children have a row to click on only while their parent is expanded.
        T->FullExpand();
        TZpTreeNodes *I = T->Items();
        std::vector<TZpTreeNode *> Nodes;
        for (int i : C.Before)
            Nodes.push_back(I->Item(i));
        T->Select(Nodes);
        ListsTest::Click(T, NodePoint(T, I->Item(C.Click)), Qt::LeftButton, C.Mods);
        std::vector<int> Got;
        for (int i = 0; i < T->SelectionCount(); ++i)
            Got.push_back(T->Selections(i)->AbsoluteIndex());
        EXPECT_EQ(Got, C.After) << C.Name;
        // The selection is held twice, as the ordered list and as a bit on each node. Both must
        // agree, including for nodes that have just been dropped.
        for (int i = 0; i < I->Count(); ++i)
            EXPECT_EQ(I->Item(i)->Selected(), std::find(Got.begin(), Got.end(), i) != Got.end()) << C.Name << " bit " << i;
        delete T;
    }
}

TEST_F(TTreeViewTest, SubselectNeedsMultiSelect)
{
    auto *T = Tree(ThreeParents);
    TZpTreeNodes *I = T->Items();
    // The inner catch checks the message and throws again, because EXPECT_THROW sees only the type
    // and needs the exception to leave the block.
    EXPECT_THROW(
        {
            try {
                T->Subselect(I->Item(1));
            } catch (const EZpTreeViewError &E) {
                EXPECT_EQ(E.Message, QStringLiteral("Multiselect mode must be on for this feature"));
                throw;
            }
        },
        EZpTreeViewError);
    T->SetMultiSelect(true);
    T->Select(I->Item(0));
    // With true as the second argument the primary stays in front and the new node goes right
    // behind it: a, then a, b, then a, c, b.
    T->Subselect(I->Item(2), true);
    T->Subselect(I->Item(4), true);
    EXPECT_EQ(SelectionPaths(T), QStringList({"a", "c", "b"}));
    T->Deselect(I->Item(2));
    EXPECT_EQ(SelectionPaths(T), QStringList({"a", "c"}));
    // With a and c selected and b just released, the answer is b, the unselected root between
    // them.
    EXPECT_EQ(T->FindNextToSelect(), I->Item(2));
}

TEST_F(TTreeViewTest, AShortGestureSelectsALongOneScrolls)
{
    // Time moves only by Advance, so the gesture's speed is the same on each run. The guard is
    // declared after the clock and so is destroyed before the clock it was given.
    TManualClock Clock;
    TClockGuard Guard(Clock);
    QString Text;
    for (int i = 0; i < 40; ++i)
        Text += QStringLiteral("n%1\n").arg(i);
    auto *T = Tree(Text, 200, 150);
    TZpTreeNodes *I = T->Items();
    const QPoint P = NodePoint(T, I->Item(3));
    // Three distinct points: a click.
    ListsTest::MouseEvent(T, QEvent::MouseButtonPress, P);
    Clock.Advance(10);
    ListsTest::MouseEvent(T, QEvent::MouseMove, P + QPoint(1, 0));
    Clock.Advance(10);
    ListsTest::MouseEvent(T, QEvent::MouseMove, P + QPoint(1, 1));
    ListsTest::MouseEvent(T, QEvent::MouseButtonRelease, P + QPoint(1, 1));
    EXPECT_EQ(T->Selected(), I->Item(3));
    EXPECT_EQ(T->TopItem(), I->Item(0));

    // A drag upwards over several rows scrolls and selects nothing.
    const int H = int(T->TV(TVM_GETITEMHEIGHT));
    const QPoint Q = NodePoint(T, I->Item(6));
    ListsTest::MouseEvent(T, QEvent::MouseButtonPress, Q);
    for (int k = 1; k <= 4; ++k) {
        Clock.Advance(10);
        ListsTest::MouseEvent(T, QEvent::MouseMove, Q - QPoint(0, k * H));
    }
    ListsTest::MouseEvent(T, QEvent::MouseButtonRelease, Q - QPoint(0, 4 * H));
    EXPECT_EQ(T->Selected(), I->Item(3));
    EXPECT_EQ(T->TopItem(), I->Item(4));
    // It was quick: a glide runs, and slows.
    ASSERT_TRUE(T->MouseDynamic().Gliding());
    const float V0 = float(T->MouseDynamic().Vector().y());
    // Runs one step of the glide by hand. A step scrolls on and divides the speed by 1.2, so the
    // top item must have passed 4, where the drag itself left it.
    T->MouseDynamicMove();
    EXPECT_NEAR(T->MouseDynamic().Vector().y(), V0 / 1.2f, 0.01f);
    EXPECT_GT(T->TopItem()->AbsoluteIndex(), 4);
    // A press stops it; a release without moving selects the node under the pointer.
    const TZpTreeNode *Top = T->TopItem();
    const QPoint R = NodePoint(T, Top->GetNext());
    ListsTest::MouseEvent(T, QEvent::MouseButtonPress, R);
    EXPECT_FALSE(T->MouseDynamic().Gliding());
    ListsTest::MouseEvent(T, QEvent::MouseButtonRelease, R);
    EXPECT_EQ(T->Selected(), Top->GetNext());
}

TEST_F(TTreeViewTest, AGlideStopsAtTheEnd)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    auto *T = Tree(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl"), 200, 80);
    const int H = int(T->TV(TVM_GETITEMHEIGHT));
    const QPoint Q = NodePoint(T, T->Items()->Item(3));
    ListsTest::MouseEvent(T, QEvent::MouseButtonPress, Q);
    for (int k = 1; k <= 4; ++k) {
        // Half a row every 5 ticks. The product is formed before the halving, so the fourth move
        // is exactly 2 * H and the release at that point adds no movement, even when H is odd.
        Clock.Advance(5);
        ListsTest::MouseEvent(T, QEvent::MouseMove, Q - QPoint(0, k * H / 2));
    }
    ListsTest::MouseEvent(T, QEvent::MouseButtonRelease, Q - QPoint(0, 2 * H));
    // The bound keeps the test from hanging if the glide does not end. Fifty steps must be enough
    // for it to stop, and the top index must then be the last possible one.
    for (int i = 0; i < 50 && T->MouseDynamic().Gliding(); ++i)
        T->MouseDynamicMove();
    EXPECT_FALSE(T->MouseDynamic().Gliding());
    EXPECT_EQ(T->TreeWindow()->TopIndex(), T->TreeWindow()->MaxTopIndex());
}

TEST_F(TTreeViewTest, ButtonClicksToggleWithEventsAndKeysFinishSelections)
{
    auto *T = Tree(QStringLiteral("a\n\tx\n\ty\nb"));
    QStringList Log;
    T->OnExpanded = [&](TObject *, TZpTreeNode *N) { Log << QStringLiteral("expanded ") + N->Text(); };
    T->OnCollapsed = [&](TObject *, TZpTreeNode *N) { Log << QStringLiteral("collapsed ") + N->Text(); };
    TZpTreeNode *A = T->Items()->GetFirstNode();
    // The -3 - 16 - 8 is the way from the caption's left edge to the middle of the glyph, with the
    // images' room in between, as in the painting test above.
    const QPoint Button = NodePoint(T, A, -6 - 3 - 16 - 8);
    ListsTest::Click(T, Button);
    EXPECT_TRUE(A->Expanded());
    ListsTest::Click(T, Button);
    EXPECT_FALSE(A->Expanded());
    EXPECT_EQ(Log, QStringList({"expanded a", "collapsed a"}));
    EXPECT_FALSE(T->Selected()) << "a button click selects nothing";
    // Keys move the window's selection; with Shift the selection grows like a click.
    T->SetMultiSelect(true);
    T->SetMultiSelectStyle(TZpMultiSelectStyles{amsControlSelect, amsShiftSelect});
    A->Expand(false);
    A->SetSelected(true);
    T->SetFocus();
    // Two steps down from a: x and then y are added at the front, and a stays in the list although
    // x was the primary when the second key came.
    ListsTest::PressKey(T, Qt::Key_Down, Qt::ShiftModifier);
    ListsTest::PressKey(T, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectionPaths(T), QStringList({"a\\y", "a\\x", "a"}));
}

} // namespace

namespace {

// Adds nothing to the form fixture; it gives the window's keyboard and double-click behaviour a
// suite of its own.
class TTreeWindowExtrasTest : public BaseTest::TFormTest
{
};

TEST_F(TTreeWindowExtrasTest, TypeAheadStarMultiplyAndDoubleClick)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    auto *T = MakeTree(Form.get());
    LoadText(T, QStringLiteral("alfa\n\tzeta\n\t\tzlato\nbeta\nzebra\nzelí\nzima"));
    TZpTreeNodes *I = T->Items();
    T->SetFocus();
    const struct
    {
        const char *Keys;
        // Clock time that passes before the key. After 100 the letter extends the prefix, so z, e,
        // l searches for "zel"; after 2000 the prefix starts over and the search begins below the
        // selected row. From zima it therefore wraps past alfa and beta to zebra.
        std::uint64_t PauseBefore;
        const char *Selected;
    } Steps[] = {
        {"z", 0, "zebra"},              // the next shown row after none: zeta is hidden
        {"e", 100, "zebra"},            // the longer prefix stays where it matches
        {"l", 100, "zelí"},
        {"z", 2000, "zima"},            // after the pause a new search, from the row after
        {"Z", 2000, "zebra"},           // letter case ignored, wrapping round
        {"a", 2000, "alfa"},
    };
    for (const auto &S : Steps) {
        Clock.Advance(S.PauseBefore);
        // The key code is the upper-case letter for both "z" and "Z"; only the text argument
        // carries the case that was typed.
        ListsTest::PressKey(T, QChar(S.Keys[0]).toUpper().unicode(), Qt::NoModifier, QString::fromUtf8(S.Keys));
        ASSERT_TRUE(T->Selected()) << S.Keys;
        EXPECT_EQ(T->Selected()->Text(), QString::fromUtf8(S.Selected)) << S.Keys;
    }
    // "*" expands the whole branch under the selection.
    ListsTest::PressKey(T, Qt::Key_Asterisk, Qt::KeypadModifier, QStringLiteral("*"));
    // Each entry is depth, colon and caption, with a plus for an expanded node. The last search
    // left alfa selected, so zeta below it must be open too, not just alfa.
    EXPECT_EQ(Shape(T), QStringLiteral("0:alfa+,1:zeta+,2:zlato,0:beta,0:zebra,0:zelí,0:zima"));
    // A double click on a row toggles it, with the events.
    int Collapsed = 0;
    T->OnCollapsed = [&](TObject *, TZpTreeNode *) { ++Collapsed; };
    const QPoint P = NodePoint(T, I->Item(0));
    ListsTest::MouseEvent(T, QEvent::MouseButtonPress, P);
    ListsTest::MouseEvent(T, QEvent::MouseButtonRelease, P);
    // The usual Qt order for a double click: the second press arrives as MouseButtonDblClick. The
    // plain click before it must not toggle, or the row would end up expanded again and the count
    // would differ from 1.
    ListsTest::MouseEvent(T, QEvent::MouseButtonDblClick, P);
    ListsTest::MouseEvent(T, QEvent::MouseButtonRelease, P);
    EXPECT_FALSE(I->Item(0)->Expanded());
    EXPECT_EQ(Collapsed, 1);
}

} // namespace

namespace {

class TTreeHoverTipTest : public BaseTest::TFormTest
{
protected:
    void Hover(TZpTreeView *T, QPoint P)
    {
        // Sent with no button held, so the control takes it as a hover and not as a drag.
        QMouseEvent E(QEvent::MouseMove, QPointF(P), QPointF(T->mapToGlobal(P)), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(T, &E);
    }
};

TEST_F(TTreeHoverTipTest, TheTipOfAClippedTextWaitsForTheResting)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    // Row 0 has 100 characters, of which the tip shows 60 d and 19 e; row 2 has 50 d. Both are
    // clipped at this width, and the different tips tell which row supplied the one shown.
    const QString Long = QString(60, u'd') + QString(40, u'e');
    auto *T = MakeTree(Form.get(), 300, 100);
    LoadText(T, Long + QStringLiteral("\nshort\n") + Long.left(50));
    TZpTreeNodes *I = T->Items();
    TTreeViewWindow *W = T->TreeWindow();
    const unsigned Delay = TTreeViewWindow::TipDelay;
    const struct
    {
        const char *Step;
        int Node;             // the row hovered; -1 leaves the control, -2 a press on row 0
        std::uint64_t Rest;   // then the time that passes
        QString Tip;          // the tip shown after it
    } Steps[] = {
        {"not yet", 0, Delay - 1, QString()},
        {"rested", 0, 1, Long.left(79)},
        {"moving on the row keeps it", 0, Delay, Long.left(79)},
        {"a whole row hides it", 1, Delay * 3, QString()},
        {"another clipped row counts afresh", 2, Delay - 1, QString()},
        {"and shows its own", 2, 1, Long.left(50)},
        {"leaving hides it", -1, Delay * 2, QString()},
        {"back on a row", 0, Delay, Long.left(79)},
        {"a press hides it", -2, Delay * 2, QString()},
    };
    // Gives successive hovers x offsets of 0, 1 and 2, so a hover on the same row is a real move.
    // The second step moves and rests for just 1, yet the tip appears: the wait counts from
    // entering the row, not from the last move.
    int Shift = 0;
    for (const auto &S : Steps) {
        if (S.Node == -1)
            T->Perform(CM_MOUSELEAVE, 0, 0);
        else if (S.Node == -2)
            ListsTest::MouseEvent(T, QEvent::MouseButtonPress, NodePoint(T, I->Item(0)));
        else
            Hover(T, NodePoint(T, I->Item(S.Node), Shift++ % 3));
        Clock.Advance(S.Rest);
        EXPECT_EQ(W->ShownTip(), S.Tip) << S.Step;
    }
    // Ends the press of the last step, so the next hover does not fall inside a gesture.
    ListsTest::MouseEvent(T, QEvent::MouseButtonRelease, NodePoint(T, I->Item(0)));

    // A deleted row takes its pending tip along; without tips nothing waits.
    Hover(T, NodePoint(T, I->Item(2)));
    // The row goes while its tip is still waiting, before any time has passed. When the delay runs
    // out nothing may be shown for the deleted node.
    I->Item(2)->Delete();
    Clock.Advance(Delay);
    EXPECT_TRUE(W->ShownTip().isEmpty());
    T->SetToolTip(false);
    // Turning the tips off has made a new window, so the old pointer must be replaced before it is
    // used again.
    W = T->TreeWindow();
    Hover(T, NodePoint(T, I->Item(0), 1));
    Clock.Advance(Delay);
    EXPECT_TRUE(W->ShownTip().isEmpty());
}

} // namespace

namespace {

// A row's state image, node image and glyph land in the zones the window hit-tests, at 96 and
// 144 DPI and after the form moves from 96 to 144 DPI (the window's gap and image room follow).
TEST(TreeViewDPITest, ImagesAndGlyphFillTheWindowsZones)
{
    // A plain TEST has no fixture to set up the core, so it is started here and freed at the end.
    // Each form is gone by then, as its pointer lives inside the loop body.
    BaseTest::FreshCore();
    const struct
    {
        int FormDPI;
        int MovedTo;  // 0: stays
    } Cases[] = {{96, 0}, {144, 0}, {96, 144}};
    for (const auto &C : Cases) {
        const int DPI = C.MovedTo ? C.MovedTo : C.FormDPI;
        SCOPED_TRACE(testing::Message() << C.FormDPI << " -> " << DPI);
        auto Form = BaseTest::ShownForm(300, 200, C.FormDPI);
        LoadPlaceholderIcons(Form->ZpCoreGetDPIInfo());
        auto *T = MakeTree(Form.get());
        LoadText(T, QStringLiteral("Parent\n\tChild\nLeaf"));
        TZpTreeNode *P = T->Items()->Item(0);
        P->SetImageIndex(7);
        P->SetStateIndex(9);
        // Draws once at the first DPI, so a later move meets a window that has already painted at
        // the old sizes.
        BaseTest::Grab(T);
        if (C.MovedTo) {
            Form->SetDPI(C.MovedTo);
            // The icons are loaded by the form's DPI information, so they have to be loaded again
            // once the DPI has changed.
            LoadPlaceholderIcons(Form->ZpCoreGetDPIInfo());
        }
        const QImage Img = BaseTest::Grab(T);
        const TRect Row = P->DisplayRect(false);
        const int Y = Row.Top + (Row.Bottom - Row.Top) / 2 - MulDiv(4, DPI, 96);
        // The zone is found by asking the hit test at each x left of the caption, not by
        // calculation, so painting is compared with what the window itself reports. A StateLeft of
        // -1 means that no such zone was found.
        int StateLeft = -1, StateLast = -1;
        for (int X = 0; X < P->DisplayRect(true).Left; ++X)
            if (T->GetHitTestInfoAt(X, Y).Contains(TZpTreeHitTest::ahtOnStateIcon)) {
                if (StateLeft < 0)
                    StateLeft = X;
                StateLast = X;
            }
        ASSERT_GE(StateLeft, 0);
        const int W = StateLast - StateLeft + 1;
        // 16 pixels at 96 DPI and 24 at 144; both ends of the zone are counted, hence the + 1
        // above.
        EXPECT_EQ(W, MulDiv(16, DPI, 96)) << "the room of the DPI's list";
        const TPoint O = T->ClientOrigin();
        auto At = [&](int X) { return Img.pixel(T->mapFromGlobal(QPoint(O.X + X, O.Y + Y))); };
        // Each image is probed one pixel inside both of its edges, so an image that is too small
        // or shifted shows up. With W = 16 the offsets from StateLeft are 1 and 14 for the state
        // image, 17 and 30 for the node image, -15 and -2 for the glyph.
        const struct
        {
            int X;
            int Index;
        } Probes[] = {
            {StateLeft + 1, 9}, {StateLeft + W - 2, 9},             // the state image fills its zone
            {StateLeft + W + 1, 7}, {StateLeft + 2 * W - 2, 7},     // the node image right after it
            {StateLeft - W + 1, 585}, {StateLeft - 2, 585},         // the whole glyph left of them
        };
        for (const auto &Pr : Probes)
            EXPECT_EQ(At(Pr.X), PlaceholderColor(Pr.Index)) << "x " << Pr.X << " image " << Pr.Index;
    }
    FreeZpCore();
}

} // namespace

namespace {

// Rows wider than the client: the window's horizontal bar, its messages, the painting and the
// hit tests that follow its offset, and the drag's sideways moves.
class TTreeHorzScrollTest : public BaseTest::TFormTest
{
protected:
    // Null while the window shows no horizontal bar, which the tests use as the sign that none is
    // there.
    QScrollBar *HorzBar(TZpTreeView *T) { return WindowScrollBarWidget(T->Handle(), SB_HORZ); }
    // Packs the code into the low word and the thumb position into the high word, as WM_HSCROLL
    // expects, and returns the offset the window has afterwards.
    int Scroll(TZpTreeView *T, int Code, int Pos = 0)
    {
        T->Perform(WM_HSCROLL, MAKEWPARAM(Code, Pos), 0);
        return T->TreeWindow()->HorzPos();
    }
};

TEST_F(TTreeHorzScrollTest, OnlyRowsWiderThanTheClientGiveTheBar)
{
    QString Deep;
    // Level i is indented by i tabs, so the captions stay short and only the depth, 14 levels,
    // makes the rows wide.
    for (int i = 0; i < 14; ++i)
        Deep += QString(i, u'\t') + QStringLiteral("l%1\n").arg(i);
    const struct
    {
        const char *Name;
        QString Text;
        bool Bar;
    } Cases[] = {
        {"narrow", QStringLiteral("a\n\tb\nc"), false},
        {"a long caption", QStringLiteral("a\n\t") + QString(60, u'w'), true},
        {"deep indents", Deep, true},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        auto *T = MakeTree(Form.get(), 200, 300);
        LoadText(T, C.Text);
        T->FullExpand();
        BaseTest::Grab(T);
        TTreeViewWindow *W = T->TreeWindow();
        EXPECT_EQ(HorzBar(T) != nullptr, C.Bar);
        EXPECT_EQ(W->HorzExtent() > T->ClientWidth(), C.Bar) << W->HorzExtent();
        // The bar's page is the client and its end the widest row's right edge.
        const int Last = std::max(0, W->HorzExtent() - T->ClientWidth());
        // For narrow rows Last is 0, so even a jump to the right end must leave the offset at 0.
        EXPECT_EQ(Scroll(T, SB_RIGHT), Last);
        EXPECT_EQ(Scroll(T, SB_LEFT), 0);
        delete T;
    }
}

TEST_F(TTreeHorzScrollTest, TheBarScrollsThePaintingAndTheHitTests)
{
    LoadPlaceholderIcons(Form->ZpCoreGetDPIInfo());
    auto *T = MakeTree(Form.get(), 200, 150);
    LoadText(T, QStringLiteral("Kořen\n\t") + QString(80, u'm') + QStringLiteral("\nKonec"));
    T->FullExpand();
    TZpTreeNode *Root = T->Items()->Item(0);
    Root->SetImageIndex(7);
    BaseTest::Grab(T);
    ASSERT_TRUE(HorzBar(T));
    TTreeViewWindow *W = T->TreeWindow();
    // Taken before any scrolling; the positions checked later are measured against it.
    const TRect Text0 = Root->DisplayRect(true);
    const int Y = (Text0.Top + Text0.Bottom) / 2 - 4;
    const int ImageX = Text0.Left - 3 - 8;
    auto PixelAt = [&](int X) {
        const QImage Img = BaseTest::Grab(T);
        const TPoint O = T->ClientOrigin();
        return Img.pixel(T->mapFromGlobal(QPoint(O.X + X, O.Y + Y)));
    };
    ASSERT_EQ(PixelAt(ImageX), PlaceholderColor(7));
    ASSERT_TRUE(T->GetHitTestInfoAt(ImageX, Y).Contains(TZpTreeHitTest::ahtOnIcon));

    // Line, page, thumb and the ends, each clamped to the bar's range.
    const int Last = W->HorzExtent() - T->ClientWidth();
    // A page step needs a range longer than one page, or it would be cut short and the expected
    // page values below would not hold.
    ASSERT_GT(Last, T->ClientWidth());
    const struct
    {
        int Code;
        int Pos;
        // Each step starts from the offset the one before it left, so their order matters. Pos
        // counts for the two thumb codes alone. The second SB_LINELEFT at 0 and the thumb at Last
        // + 50 test the clamping at both ends.
        int Expected;
    } Steps[] = {
        {SB_LINERIGHT, 0, HorzScrollLine},
        {SB_LINERIGHT, 0, 2 * HorzScrollLine},
        {SB_LINELEFT, 0, HorzScrollLine},
        {SB_PAGERIGHT, 0, HorzScrollLine + T->ClientWidth()},
        {SB_PAGELEFT, 0, HorzScrollLine},
        {SB_LINELEFT, 0, 0},
        {SB_LINELEFT, 0, 0},
        {SB_THUMBTRACK, 30, 30},
        {SB_THUMBPOSITION, Last + 50, Last},
        {SB_LEFT, 0, 0},
        {SB_RIGHT, 0, Last},
        {SB_THUMBPOSITION, 20, 20},
    };
    for (const auto &S : Steps)
        EXPECT_EQ(Scroll(T, S.Code, S.Pos), S.Expected) << S.Code << " " << S.Pos;
    EXPECT_EQ(HorzBar(T)->value(), 20);

    // Scrolled by 20: the image is painted and hit 20 pixels further left, the text with it.
    EXPECT_EQ(Root->DisplayRect(true).Left, Text0.Left - 20);
    EXPECT_EQ(PixelAt(ImageX - 20), PlaceholderColor(7));
    EXPECT_NE(PixelAt(ImageX), PlaceholderColor(7));
    EXPECT_TRUE(T->GetHitTestInfoAt(ImageX - 20, Y).Contains(TZpTreeHitTest::ahtOnIcon));
    // The caption now starts 20 further left, while this point lies 11 left of its old start, so
    // it falls 9 pixels inside the text.
    EXPECT_TRUE(T->GetHitTestInfoAt(ImageX, Y).Contains(TZpTreeHitTest::ahtOnLabel));
    // At the far end the long row's last letters are under the client's right edge.
    Scroll(T, SB_RIGHT);
    TZpTreeNode *Long = T->Items()->Item(1);
    const TRect L = Long->DisplayRect(true);
    EXPECT_LE(L.Right, T->ClientWidth());
    EXPECT_GT(L.Right, T->ClientWidth() - 10);
    // The caption ends within the last 10 pixels of the client, as just checked, so a point 12
    // from the edge is still on it.
    EXPECT_EQ(T->GetNodeAt(T->ClientWidth() - 12, (L.Top + L.Bottom) / 2), Long);
    EXPECT_TRUE(T->GetHitTestInfoAt(T->ClientWidth() - 12, (L.Top + L.Bottom) / 2).Contains(TZpTreeHitTest::ahtOnLabel));

    // A collapse hides the long row: the bar goes and the rows come back to the left edge.
    Root->Collapse(false);
    BaseTest::Grab(T);
    EXPECT_EQ(HorzBar(T), nullptr);
    EXPECT_EQ(W->HorzPos(), 0);
    EXPECT_EQ(Root->DisplayRect(true).Left, Text0.Left);
}

TEST_F(TTreeHorzScrollTest, ADragMovesSideways)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    auto *T = MakeTree(Form.get(), 200, 150);
    LoadText(T, QStringLiteral("a\n\t") + QString(80, u'm') + QStringLiteral("\nb"));
    T->FullExpand();
    BaseTest::Grab(T);
    ASSERT_TRUE(HorzBar(T));
    Clock.Advance(1000);  // samples at tick 0 would count as none
    // The content follows the pointer: a pointer moving left shows more of the right.
    // From near the client's right edge, leftwards.
    TZpTreeNode *Long = T->Items()->Item(1);
    // The last argument is an offset from the node's own point; subtracting that point's x puts
    // the press 10 pixels inside the client's right edge, with room for the 40 pixels to the left.
    const QPoint P = NodePoint(T, Long, T->ClientWidth() - 10 - ClientPointOf(Long).X);
    ListsTest::MouseEvent(T, QEvent::MouseButtonPress, P);
    for (int k = 1; k <= 4; ++k) {
        Clock.Advance(10);
        ListsTest::MouseEvent(T, QEvent::MouseMove, P - QPoint(k * 10, 0));
    }
    ListsTest::MouseEvent(T, QEvent::MouseButtonRelease, P - QPoint(40, 0));
    // The pointer moves 40 in all; the bound lets one move of 10 go uncounted.
    EXPECT_GE(T->TreeWindow()->HorzPos(), 30);
    EXPECT_EQ(T->TopItem(), T->Items()->Item(0)) << "no vertical move";
}

} // namespace
