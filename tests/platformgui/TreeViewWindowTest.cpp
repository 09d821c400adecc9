// The tree view window: its linked item store and navigation, deletion heard child first with the
// selection moving off, expansion by program (silent) and by the user (vetoable), hit testing
// by zone, callback texts and sorting, custom draw asked only for the rows in view, scrolling.
#include "GuiTestSupport.h"

#include "platform/Forms.h"
#include "platform/ScrollBars.h"
#include "platform/TreeViewWindow.h"
#include "platform/VirtualKeys.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// A host that keeps the window, records its notifications and answers callback texts from
// the items' lParam.
class THost : public TCustomControl
{
public:
    explicit THost(TComponent *AOwner) : TCustomControl(AOwner) {}
    // The window's last deletions are heard while the records still live.
    ~THost() override { W.reset(); }
    std::unique_ptr<TTreeViewWindow> W;
    std::map<LPARAM, QString> Texts;
    std::vector<int> Codes;
    std::vector<LPARAM> Deleted;
    std::vector<HTREEITEM> DrawnItems;
    std::vector<UINT> DrawnStates;
    bool VetoSel = false, VetoExpand = false, OwnDraw = false;
    UINT LastAction = 0;
    QString TipBuffer, TipAnswer;

    void Make(DWORD Style) { W = std::make_unique<TTreeViewWindow>(this, Style); }
    LRESULT Send(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0) { return Perform(Msg, WParam, LParam); }

protected:
    void Dispatch(TMessage &M) override
    {
        if (M.Msg == CN_NOTIFY) {
            Notify(M);
            return;
        }
        if (M.Msg == WM_NOTIFY) {
            auto *D = reinterpret_cast<TNMTTDispInfo *>(M.LParam);
            TipBuffer = QString(D->szText, 80).section(QChar(0), 0, 0);
            if (!TipAnswer.isEmpty())
                D->lpszText = &TipAnswer;
            return;
        }
        if (W && W->Handle(M))
            return;
        TCustomControl::Dispatch(M);
    }
    void Paint() override
    {
        if (W)
            W->Paint(Canvas(), clWindow, Enabled());
    }

private:
    void Notify(TMessage &M)
    {
        auto *H = reinterpret_cast<TNMHdr *>(M.LParam);
        M.Result = 0;
        if (H->code != NM_CUSTOMDRAW && H->code != TVN_GETDISPINFO)
            Codes.push_back(H->code);
        switch (H->code) {
        case TVN_GETDISPINFO: {
            auto *D = reinterpret_cast<TNMTVDispInfo *>(H);
            *D->item.pszText = Texts[D->item.lParam];
            break;
        }
        case TVN_DELETEITEM: Deleted.push_back(reinterpret_cast<TNMTreeView *>(H)->itemOld.lParam); break;
        case TVN_SELCHANGING:
            LastAction = reinterpret_cast<TNMTreeView *>(H)->action;
            M.Result = VetoSel;
            break;
        case TVN_ITEMEXPANDING: M.Result = VetoExpand; break;
        case NM_CUSTOMDRAW: {
            auto *D = reinterpret_cast<TNMTVCustomDraw *>(H);
            if (!OwnDraw)
                break;
            if (D->nmcd.dwDrawStage == CDDS_PREPAINT)
                M.Result = CDRF_NOTIFYITEMDRAW;
            else if (D->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
                DrawnItems.push_back(reinterpret_cast<HTREEITEM>(D->nmcd.dwItemSpec));
                DrawnStates.push_back(D->nmcd.uItemState);
                D->nmcd.hdc->Brush()->SetColor(clRed);
                D->nmcd.hdc->FillRect(D->nmcd.rc);
                M.Result = CDRF_SKIPDEFAULT;
            }
            break;
        }
        default: break;
        }
    }
};

class TreeViewWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GuiTest::PinFonts();
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 400);
        H = new THost(Form.get());
        H->SetParent(Form.get());
        H->SetBounds(0, 0, 300, 200);
        H->Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_FULLROWSELECT);
        Form->Show();
    }
    HTREEITEM Add(HTREEITEM Parent, LPARAM Id, const QString &Text = QString(), HTREEITEM After = TVI_LAST)
    {
        H->Texts[Id] = Text.isEmpty() ? QString::number(Id) : Text;
        TTVInsertStruct S;
        S.hParent = Parent;
        S.hInsertAfter = After;
        S.item.mask = TVIF_TEXT | TVIF_PARAM;
        S.item.pszText = LPSTR_TEXTCALLBACK;
        S.item.lParam = Id;
        return reinterpret_cast<HTREEITEM>(H->Send(TVM_INSERTITEM, 0, LPARAM(&S)));
    }
    HTREEITEM Next(HTREEITEM Item, UINT Code)
    {
        return reinterpret_cast<HTREEITEM>(H->Send(TVM_GETNEXTITEM, Code, LPARAM(Item)));
    }
    LPARAM Param(HTREEITEM Item)
    {
        TTVItem I;
        I.mask = TVIF_PARAM;
        I.hItem = Item;
        H->Send(TVM_GETITEM, 0, LPARAM(&I));
        return I.lParam;
    }
    std::vector<LPARAM> Children(HTREEITEM Parent)
    {
        std::vector<LPARAM> Out;
        for (HTREEITEM C = Next(Parent, TVGN_CHILD); C; C = Next(C, TVGN_NEXT))
            Out.push_back(Param(C));
        return Out;
    }
    std::vector<LPARAM> VisibleOrder()
    {
        std::vector<LPARAM> Out;
        for (HTREEITEM C = Next(nullptr, TVGN_ROOT); C; C = Next(C, TVGN_NEXTVISIBLE))
            Out.push_back(Param(C));
        return Out;
    }
    bool Expanded(HTREEITEM Item) { return H->Send(TVM_GETITEMSTATE, WPARAM(Item), TVIS_EXPANDED) != 0; }
    std::unique_ptr<TForm> Form;
    THost *H = nullptr;
};

TEST_F(TreeViewWindow, InsertsAtEveryPlaceAndNavigatesTheLinks)
{
    HTREEITEM A = Add(TVI_ROOT, 1);
    HTREEITEM B = Add(TVI_ROOT, 2);
    Add(TVI_ROOT, 3, QString(), TVI_FIRST);
    Add(TVI_ROOT, 4, QString(), A);
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<LPARAM>{3, 1, 4, 2}));
    HTREEITEM A1 = Add(A, 11);
    Add(A, 12);
    EXPECT_EQ(Next(A1, TVGN_PARENT), A);
    EXPECT_EQ(Next(A1, TVGN_PREVIOUS), nullptr);
    EXPECT_EQ(Param(Next(A1, TVGN_NEXT)), 12);
    EXPECT_EQ(Next(B, TVGN_CHILD), nullptr);
    EXPECT_EQ(H->Send(TVM_GETCOUNT), 6);
    // A place that is no sibling of the parent's children goes to the end, never into its chain.
    Add(B, 21, QString(), A1);
    EXPECT_EQ(Children(B), (std::vector<LPARAM>{21}));
    EXPECT_EQ(Children(A), (std::vector<LPARAM>{11, 12}));
    // Sorted insertion by the (callback) text, case aside.
    HTREEITEM S = Add(TVI_ROOT, 5, QStringLiteral("s"));
    Add(S, 51, QStringLiteral("b"), TVI_SORT);
    Add(S, 52, QStringLiteral("D"), TVI_SORT);
    Add(S, 53, QStringLiteral("a"), TVI_SORT);
    Add(S, 54, QStringLiteral("c"), TVI_SORT);
    EXPECT_EQ(Children(S), (std::vector<LPARAM>{53, 51, 54, 52}));
    // Only expansion shows rows.
    EXPECT_EQ(VisibleOrder(), (std::vector<LPARAM>{3, 1, 4, 2, 5}));
    EXPECT_EQ(H->Send(TVM_EXPAND, TVE_EXPAND, LPARAM(A)), 1);
    EXPECT_EQ(H->Send(TVM_EXPAND, TVE_EXPAND, LPARAM(A)), 0);  // already expanded
    EXPECT_EQ(VisibleOrder(), (std::vector<LPARAM>{3, 1, 11, 12, 4, 2, 5}));
    EXPECT_EQ(Param(Next(nullptr, TVGN_LASTVISIBLE)), 5);
    EXPECT_EQ(Next(A1, TVGN_PREVIOUSVISIBLE), A);
    // A program's expansion is silent.
    EXPECT_TRUE(H->Codes.empty());
}

TEST_F(TreeViewWindow, DeletionIsHeardChildFirstAndMovesTheSelectionOffDeepTreesToo)
{
    HTREEITEM A = Add(TVI_ROOT, 1);
    HTREEITEM A1 = Add(A, 11);
    Add(A1, 111);
    Add(A, 12);
    HTREEITEM B = Add(TVI_ROOT, 2);
    H->Send(TVM_SELECTITEM, TVGN_CARET, LPARAM(A1));
    EXPECT_TRUE(Expanded(A));  // selecting shows the item
    H->Codes.clear();
    H->Send(TVM_DELETEITEM, 0, LPARAM(A1));
    EXPECT_EQ(H->Deleted, (std::vector<LPARAM>{111, 11}));
    EXPECT_EQ(Param(Next(nullptr, TVGN_CARET)), 12);
    EXPECT_EQ((std::vector<int>(H->Codes.begin() + 2, H->Codes.end())),
              (std::vector<int>{TVN_SELCHANGING, TVN_SELCHANGED}));
    // The last child gone, the parent is no longer expanded.
    H->Send(TVM_DELETEITEM, 0, LPARAM(Next(A, TVGN_CHILD)));
    EXPECT_FALSE(Expanded(A));
    EXPECT_EQ(Next(nullptr, TVGN_CARET), A);
    H->Deleted.clear();
    H->Send(TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
    EXPECT_EQ(H->Deleted.size(), 2u);
    EXPECT_EQ(H->Send(TVM_GETCOUNT), 0);
    EXPECT_EQ(Next(nullptr, TVGN_CARET), nullptr);
    (void)B;
    // A very deep chain goes without recursion; the window's end frees whatever is left.
    HTREEITEM P = TVI_ROOT;
    H->Send(WM_SETREDRAW, 0);
    for (int i = 0; i < 100000; ++i)
        P = Add(P, 1000 + i, QStringLiteral("x"));
    H->Send(WM_SETREDRAW, 1);
    H->Send(TVM_SORTCHILDREN, 1, LPARAM(TVI_ROOT));  // a recursive sort of it, too
    H->Send(TVM_ENSUREVISIBLE, 0, LPARAM(P));
    EXPECT_EQ(H->W->TopIndex(), 100000 - H->W->VisibleRows());
    H->Deleted.clear();
    H->W.reset();
    EXPECT_EQ(H->Deleted.size(), 100000u);
    EXPECT_EQ(H->Deleted.front(), 1000 + 99999);
}

TEST_F(TreeViewWindow, UserExpansionAndSelectionAreVetoable)
{
    HTREEITEM A = Add(TVI_ROOT, 1);
    HTREEITEM A1 = Add(A, 11);
    Add(TVI_ROOT, 2);
    H->Send(TVM_SELECTITEM, TVGN_CARET, LPARAM(A));
    H->Codes.clear();
    H->VetoExpand = true;
    EXPECT_TRUE(H->W->KeyDown(VK_RIGHT, {}));
    EXPECT_FALSE(Expanded(A));
    H->VetoExpand = false;
    H->W->KeyDown(VK_RIGHT, {});
    EXPECT_TRUE(Expanded(A));
    EXPECT_EQ(H->Codes, (std::vector<int>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    H->W->KeyDown(VK_RIGHT, {});  // onto the first child
    EXPECT_EQ(Next(nullptr, TVGN_CARET), A1);
    EXPECT_EQ(H->LastAction, TVC_BYKEYBOARD);
    H->VetoSel = true;
    H->W->KeyDown(VK_DOWN, {});
    EXPECT_EQ(Next(nullptr, TVGN_CARET), A1);
    H->VetoSel = false;
    // Collapsing the branch by program takes the selection up to it.
    H->Send(TVM_EXPAND, TVE_COLLAPSE, LPARAM(A));
    EXPECT_EQ(Next(nullptr, TVGN_CARET), A);
    H->W->KeyDown(VK_END, {});
    EXPECT_EQ(Param(Next(nullptr, TVGN_CARET)), 2);
    H->W->KeyDown(VK_HOME, {});
    EXPECT_EQ(Next(nullptr, TVGN_CARET), A);
    EXPECT_FALSE(H->W->KeyDown('Q', {}));
    // The selected bit and the caret go together; another bit set by the host stays.
    TTVItem I;
    I.mask = TVIF_STATE;
    I.hItem = Next(A, TVGN_NEXT);
    I.state = TVIS_SELECTED;
    I.stateMask = TVIS_SELECTED;
    H->Send(TVM_SETITEM, 0, LPARAM(&I));
    EXPECT_EQ(H->Send(TVM_GETITEMSTATE, WPARAM(I.hItem), TVIS_SELECTED), LRESULT(TVIS_SELECTED));
    EXPECT_EQ(H->Send(TVM_GETITEMSTATE, WPARAM(A), TVIS_SELECTED), LRESULT(TVIS_SELECTED));
}

TEST_F(TreeViewWindow, HitTestNamesEachZoneOfARow)
{
    TTVImageList Images;
    Images.Handle = 1;
    Images.Width = 16;
    Images.Height = 16;
    H->Send(TVM_SETIMAGELIST, TVSIL_NORMAL, LPARAM(&Images));
    H->Send(TVM_SETINDENT, 20);
    HTREEITEM A = Add(TVI_ROOT, 1, QStringLiteral("Alpha"));
    Add(A, 11, QStringLiteral("Beta"));
    H->Send(TVM_EXPAND, TVE_EXPAND, LPARAM(A));
    const int RowH = int(H->Send(TVM_GETITEMHEIGHT));
    ASSERT_GE(RowH, 16);
    TTVItemRect R;
    R.hItem = A;
    ASSERT_EQ(H->Send(TVM_GETITEMRECT, 1, LPARAM(&R)), 1);
    EXPECT_EQ(R.rc.Left, 20 + 16 + 3);  // level 1 at root (lines at root), then the image
    struct Case
    {
        int X, Y;
        UINT Flags;
        LPARAM Item;  // 0: none
    } Cases[] = {
        {10, 2, TVHT_ONITEMBUTTON, 1},    {25, 2, TVHT_ONITEMICON, 1},
        {R.rc.Left + 4, 2, TVHT_ONITEMLABEL, 1}, {290, 2, TVHT_ONITEMRIGHT, 1},
        {10, RowH + 2, TVHT_ONITEMINDENT, 11}, {30, RowH + 2, TVHT_ONITEMINDENT, 11},
        {5, RowH * 3, TVHT_NOWHERE, 0},    {5, -1, TVHT_ABOVE, 0},
        {5, 500, TVHT_BELOW, 0},           {-3, 5, TVHT_TOLEFT, 0},
        {400, 5, TVHT_TORIGHT, 0},
    };
    for (const Case &C : Cases) {
        TTVHitTestInfo Info;
        Info.pt = TPoint(C.X, C.Y);
        auto Item = reinterpret_cast<HTREEITEM>(H->Send(TVM_HITTEST, 0, LPARAM(&Info)));
        EXPECT_EQ(Info.flags, C.Flags) << C.X << "," << C.Y;
        EXPECT_EQ(Item ? Param(Item) : 0, C.Item) << C.X << "," << C.Y;
    }
    // A row under a collapsed parent has no rectangle.
    H->Send(TVM_EXPAND, TVE_COLLAPSE, LPARAM(A));
    R.hItem = Next(A, TVGN_CHILD);
    EXPECT_EQ(H->Send(TVM_GETITEMRECT, 0, LPARAM(&R)), 0);
}

int ByParamDescending(LPARAM A, LPARAM B, LPARAM Sign)
{
    return int(Sign) * (A < B ? -1 : A > B ? 1 : 0);
}

TEST_F(TreeViewWindow, SortsByCallbackTextOrByTheCallersOrder)
{
    HTREEITEM A = Add(TVI_ROOT, 1, QStringLiteral("pear"));
    Add(TVI_ROOT, 2, QStringLiteral("Apple"));
    Add(TVI_ROOT, 3, QStringLiteral("fig"));
    Add(A, 13, QStringLiteral("z"));
    Add(A, 12, QStringLiteral("y"));
    H->Send(TVM_SORTCHILDREN, 0, LPARAM(TVI_ROOT));
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<LPARAM>{2, 3, 1}));
    EXPECT_EQ(Children(A), (std::vector<LPARAM>{13, 12}));
    H->Send(TVM_SORTCHILDREN, 1, LPARAM(TVI_ROOT));
    EXPECT_EQ(Children(A), (std::vector<LPARAM>{12, 13}));
    TTVSortCB S;
    S.hParent = TVI_ROOT;
    S.lpfnCompare = ByParamDescending;
    S.lParam = -1;
    EXPECT_EQ(H->Send(TVM_SORTCHILDRENCB, 0, LPARAM(&S)), 1);
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<LPARAM>{3, 2, 1}));
    EXPECT_EQ(VisibleOrder(), (std::vector<LPARAM>{3, 2, 1}));
    // A changed callback text shows in the next read.
    H->Texts[3] = QStringLiteral("fík");
    QString Text;
    TTVItem I;
    I.mask = TVIF_TEXT;
    I.hItem = Next(nullptr, TVGN_ROOT);
    I.pszText = &Text;
    H->Send(TVM_GETITEM, 0, LPARAM(&I));
    EXPECT_EQ(Text, QStringLiteral("fík"));
}

TEST_F(TreeViewWindow, CustomDrawIsAskedForTheRowsInViewOnly)
{
    H->Send(WM_SETREDRAW, 0);
    HTREEITEM First = nullptr;
    for (int i = 0; i < 1000; ++i) {
        HTREEITEM T = Add(TVI_ROOT, i + 1);
        First = First ? First : T;
    }
    H->Send(WM_SETREDRAW, 1);
    H->Send(TVM_SELECTITEM, TVGN_CARET, LPARAM(First));
    H->W->SetFocused(true);
    H->OwnDraw = true;
    const QImage Img = H->grab().toImage();
    const int Rows = H->W->VisibleRows();
    ASSERT_GT(Rows, 3);
    // Partly shown last row included.
    EXPECT_LE(int(H->DrawnItems.size()), Rows + 1);
    EXPECT_GE(int(H->DrawnItems.size()), Rows);
    EXPECT_EQ(H->DrawnItems.front(), First);
    EXPECT_EQ(H->DrawnStates.front(), CDIS_SELECTED | CDIS_FOCUS);
    EXPECT_EQ(H->DrawnStates[1], 0u);
    EXPECT_EQ(GuiTest::PixelAt(Img, 150, 2), clRed);
    // Scrolling: a wheel notch moves three rows, the bar's line one, the top clamps.
    EXPECT_TRUE(H->W->Wheel(-120));
    EXPECT_EQ(H->W->TopIndex(), 3);
    H->Send(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(H->W->TopIndex(), 4);
    H->Send(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(H->W->TopIndex(), 1000 - Rows);
    EXPECT_EQ(H->W->ScrollLines(10), 0);
    H->Send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, LPARAM(First));
    EXPECT_EQ(H->W->TopIndex(), 0);
    // Keyboard paging keeps the caret in view.
    H->W->KeyDown(VK_NEXT, {});
    H->W->KeyDown(VK_NEXT, {});
    TTVItemRect R;
    R.hItem = Next(nullptr, TVGN_CARET);
    ASSERT_EQ(H->Send(TVM_GETITEMRECT, 0, LPARAM(&R)), 1);
    EXPECT_GE(R.rc.Top, 0);
    EXPECT_LE(R.rc.Bottom, H->ClientHeight());
    // A taller row shows fewer rows.
    H->Send(TVM_SETITEMHEIGHT, 40);
    EXPECT_EQ(H->Send(TVM_GETITEMHEIGHT), 40);
    EXPECT_EQ(H->Send(TVM_GETVISIBLECOUNT), H->ClientHeight() / 40);
}

TEST_F(TreeViewWindow, EnsureVisibleExpandsTheWayAndScrolls)
{
    H->Send(WM_SETREDRAW, 0);
    for (int i = 0; i < 50; ++i)
        Add(TVI_ROOT, i + 1);
    HTREEITEM Deep = Add(Add(Add(TVI_ROOT, 100), 101), 102);
    H->Send(WM_SETREDRAW, 1);
    H->Send(TVM_ENSUREVISIBLE, 0, LPARAM(Deep));
    TTVItemRect R;
    R.hItem = Deep;
    ASSERT_EQ(H->Send(TVM_GETITEMRECT, 0, LPARAM(&R)), 1);
    EXPECT_LE(R.rc.Bottom, H->ClientHeight());
    EXPECT_GE(R.rc.Top, 0);
    EXPECT_TRUE(Expanded(Next(Deep, TVGN_PARENT)));
    // The right button goes to the host as NM_RCLICK.
    H->Codes.clear();
    EXPECT_FALSE(H->W->RightClick());
    EXPECT_EQ(H->Codes, (std::vector<int>{NM_RCLICK}));
}

TEST_F(TreeViewWindow, TipOfAClippedTextHoldsItsFirst79Characters)
{
    const QString Long79 = QString(78, QChar('w')) + QChar('9');
    const QString Long80 = Long79 + QChar('X');
    Add(TVI_ROOT, 1, QStringLiteral("short"));
    Add(TVI_ROOT, 2, Long79);
    Add(TVI_ROOT, 3, Long80);
    const int RowH = int(H->Send(TVM_GETITEMHEIGHT));
    QString Text;
    TPoint At;
    EXPECT_FALSE(H->W->TipAt(30, 2, Text, At));  // fits: no tip
    ASSERT_TRUE(H->W->TipAt(30, RowH + 2, Text, At));
    EXPECT_EQ(Text, Long79);
    EXPECT_EQ(H->TipBuffer, Long79);
    TTVItemRect R;
    R.hItem = Next(Next(nullptr, TVGN_ROOT), TVGN_NEXT);
    H->Send(TVM_GETITEMRECT, 1, LPARAM(&R));
    EXPECT_EQ(At.Y, R.rc.Top);
    ASSERT_TRUE(H->W->TipAt(30, 2 * RowH + 2, Text, At));
    EXPECT_EQ(Text, Long79);
    // The host may answer a text of its own.
    H->TipAnswer = Long80;
    ASSERT_TRUE(H->W->TipAt(30, 2 * RowH + 2, Text, At));
    EXPECT_EQ(Text, Long80);
    EXPECT_FALSE(H->W->TipAt(30, 10 * RowH, Text, At));  // below the rows
    H->Make(TVS_NOTOOLTIPS);
    Add(TVI_ROOT, 3, Long80);
    EXPECT_FALSE(H->W->TipAt(30, 2, Text, At));
}

// The horizontal bar's range is the widest row measured, and rows are measured as they come into
// view: a wide row further down gives the bar once shown; a shorter text, another font or
// TVS_NOHSCROLL change it.
TEST_F(TreeViewWindow, TheHorizontalBarFollowsTheWidestRowShown)
{
    auto Bar = [&] {
        H->grab();
        return WindowScrollBarWidget(H->Handle(), SB_HORZ) != nullptr;
    };
    const QString Wide(90, QChar('w'));
    H->Send(WM_SETREDRAW, 0);
    for (int i = 0; i < 60; ++i)
        Add(TVI_ROOT, i + 1);
    HTREEITEM Far = Add(TVI_ROOT, 100, Wide);
    H->Send(WM_SETREDRAW, 1);
    EXPECT_FALSE(Bar()) << "the wide row is not in view yet";
    H->Send(TVM_ENSUREVISIBLE, 0, LPARAM(Far));
    EXPECT_TRUE(Bar());
    const int Extent = H->W->HorzExtent();
    EXPECT_GT(Extent, H->ClientWidth());
    H->Send(WM_VSCROLL, SB_TOP);
    EXPECT_TRUE(Bar()) << "kept once shown";
    EXPECT_EQ(H->W->HorzExtent(), Extent);
    H->Send(WM_HSCROLL, SB_RIGHT);
    EXPECT_EQ(H->W->HorzPos(), Extent - H->ClientWidth());

    // A larger font measures the texts again, as they come into view.
    H->Font()->SetHeight(H->Font()->Height() * 2);
    EXPECT_FALSE(Bar()) << "the rows in view are short";
    H->Send(TVM_ENSUREVISIBLE, 0, LPARAM(Far));
    EXPECT_TRUE(Bar());
    EXPECT_GT(H->W->HorzExtent(), Extent + 100);
    // A short text in its place: nothing left to scroll, the rows back at the left edge.
    H->Texts[100] = QStringLiteral("short");
    TTVItem I;
    I.mask = TVIF_TEXT;
    I.hItem = Far;
    I.pszText = LPSTR_TEXTCALLBACK;
    H->Send(TVM_SETITEM, 0, LPARAM(&I));
    EXPECT_FALSE(Bar());
    EXPECT_EQ(H->W->HorzPos(), 0);

    // A Czech text one character longer than what fits calls for the bar; one that just fits
    // does not (the window's quick estimate of a row must never fall short of its width).
    H->Send(TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
    ASSERT_FALSE(Bar());  // and no vertical one either: the whole width is the client's
    const QString Czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy, VAVAV To Ty. ").repeated(4);
    const QFontMetrics M(H->Font()->ToQFont());
    const int Left = int(H->Send(TVM_GETINDENT)) + 6;  // the level's indent and the text gaps
    int N = 1;
    while (Left + M.horizontalAdvance(Czech.left(N)) <= H->ClientWidth())
        ++N;
    Add(TVI_ROOT, 300, Czech.left(N - 1));
    EXPECT_FALSE(Bar()) << (N - 1) << " characters fit";
    H->Send(TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
    Add(TVI_ROOT, 301, Czech.left(N));
    EXPECT_TRUE(Bar()) << N << " characters do not";

    // Without the horizontal bar nothing scrolls sideways.
    H->Make(TVS_NOHSCROLL);
    Add(TVI_ROOT, 200, Wide);
    EXPECT_FALSE(Bar());
    H->Send(WM_HSCROLL, SB_RIGHT);
    EXPECT_EQ(H->W->HorzPos(), 0);
    EXPECT_EQ(H->W->HorzExtent(), 0);
}

} // namespace
