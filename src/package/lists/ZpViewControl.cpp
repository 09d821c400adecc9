/*
 * Lays out, scrolls, paints and operates a view of tree nodes, as one list or in columns.
 * RecalcRects decides on the scroll bars and runs LayoutPass, where the drawer measures the rows
 * and the control stores them in parallel vectors indexed by row. Painting, hit testing and paging
 * keys read these vectors, which hold content coordinates: the scroll offset is subtracted for
 * painting and added for the mouse. Mouse and keys change the current node through
 * SetSelectedNodeWithEvents, whose Changed step lets FinishSelection bring the list of selected
 * nodes in line.
 */
#include "package/lists/ZpViewControl.h"

#include "package/foundation/ZpClipboard.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpScrollBar.h"
#include "platform/Application.h"

#include <algorithm>

namespace {

constexpr TColor ViewSelectedBack = TColor(0xD77800);
constexpr TColor ViewSelectedText = TColor(0xFFFFFF);

// The modifiers held now, as a click's Shift state with the left button.
TShiftState HeldWithLeft()
{
    TShiftState S;
    // GetKeyState sets the top bit of its SHORT result for a held key, so a held key reads as
    // negative.
    if (GetKeyState(VK_SHIFT) < 0)
        S.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        S.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0)
        S.Include(ssAlt);
    S.Include(ssLeft);
    return S;
}

// Holds a flag for a scope and clears it on every way out. It resets to false and not to the
// former value, so the flag must be tested before the guard is built.
struct TGuardFlag
{
    explicit TGuardFlag(bool &F) : Flag(F) { Flag = true; }
    ~TGuardFlag() { Flag = false; }
    bool &Flag;
};

} // namespace

TCustomZpViewControl::TCustomZpViewControl(TComponent *AOwner) : TZpLabeledEditControl(AOwner)
{
    FVScrollBar = new TZpScrollBarVertical(this);
    FVScrollBar->SetParent(this);
    FVScrollBar->SetVisible(false);
    FVScrollBar->SetTop(0);
    // Passes the other axis at its present offset, so that each bar moves just its own direction.
    FVScrollBar->OnChange = [this](TObject *) { SetOffsetXY(FOffsetX, FVScrollBar->Position()); };
    FHScrollBar = new TZpScrollBarHorizontal(this);
    FHScrollBar->SetParent(this);
    FHScrollBar->SetVisible(false);
    FHScrollBar->SetLeft(0);
    FHScrollBar->OnChange = [this](TObject *) { SetOffsetXY(FHScrollBar->Position(), FOffsetY); };
    // If this leads to a layout, RecalcRects returns at once, as the nodes and the drawer do not
    // exist yet.
    SetBounds(Left(), Top(), Width(), 169);
    FClassCanUseEnter = false;
    SetColorOfFrameNoCTRL3D(TColor(0xC0C0C0));
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse});
    SetTabStop(true);
    FMouseDynamic.OnFollow = [this] { FollowMouse(); };
    // Within a constructor C++ calls this class's own CreateItems and CreateDrawer. A descendant
    // that overrides them has to call InitItemsAndDrawer again from its own constructor.
    InitItemsAndDrawer();
}

TCustomZpViewControl::~TCustomZpViewControl()
{
    // Sets csDestroying, which keeps RecalcRects from laying out while the parts go. The node
    // references are dropped before the nodes, so that nothing points to freed memory.
    Destroying();
    FMouseDynamic.Stop();
    FSelectedNode = nullptr;
    FSelectByShiftAnchor = nullptr;
    FSelections.clear();
    FVisibleItemsList.clear();
    FItems.reset();
    FItemsDrawer.reset();
}

void TCustomZpViewControl::InitItemsAndDrawer()
{
    // These all point to nodes of the old FItems, which the reset below destroys.
    FSelectedNode = FSelectByShiftAnchor = nullptr;
    FSelections.clear();
    FVisibleItemsList.clear();
    FItems.reset(CreateItems());
    FItemsDrawer.reset(CreateDrawer());
    RecalcRects();
}

TZpNodes *TCustomZpViewControl::CreateItems()
{
    return new TZpNodes(this);
}

TZpItemsDrawer *TCustomZpViewControl::CreateDrawer()
{
    return new TZpItemsDrawer();
}

void TCustomZpViewControl::SetItems(TZpNodes *Value)
{
    // Copies the contents; the control keeps its own FItems and does not take over Value.
    if (Value && FItems)
        FItems->Assign(Value);
}

void TCustomZpViewControl::Clear()
{
    if (FItems)
        FItems->Clear();
}

// ---- properties

void TCustomZpViewControl::SetHTMLEnabled(bool Value)
{
    if (FHTMLEnabled == Value)
        return;
    FHTMLEnabled = Value;
    Invalidate();
}

void TCustomZpViewControl::SetViewColumnsCount(std::int64_t Value)
{
    if (FViewColumnsCount == Value)
        return;
    FViewColumnsCount = Value;
    // Count and width exclude each other: setting one clears the other, and with both at 0 the
    // view is a single list.
    FViewColumnWidth = 0;
    RecalcRects();
}

void TCustomZpViewControl::SetViewColumnWidth(std::int64_t Value)
{
    if (FViewColumnWidth == Value)
        return;
    FViewColumnWidth = Value;
    FViewColumnsCount = 0;
    RecalcRects();
}

void TCustomZpViewControl::SetMultiSelect(bool Value)
{
    if (FMultiSelect == Value)
        return;
    FMultiSelect = Value;
    // Leaves just the current node in the list.
    if (!Value)
        ClearSelection();
}

// ---- layout

bool TCustomZpViewControl::LayoutPass()
{
    // Lays out the visible rows once for the present client area. It returns false as soon as a
    // row is too wide and no horizontal bar is shown; the vectors are then incomplete and FRangeY
    // is 0, so another pass has to follow.
    FRangeX = FRangeY = 0;
    FFirstItemIndexInColumns.clear();
    FVisibleItemsList.clear();
    FVisibleItemsRectOfBar.clear();
    FVisibleItemsRectOfContent.clear();
    FItemsDrawer->PrepareClear(this, ImageListForControlType(), FLineSX, FLineSY);
    const std::int64_t W = FClientRectActual.Width(), H = FClientRectActual.Height();
    // The count goes before the width: 300 pixels and 4 columns give 75. At least 1 keeps a narrow
    // client from switching columns off.
    if (FViewColumnsCount >= 1)
        FColumnWidth = std::max<std::int64_t>(1, W / FViewColumnsCount);
    else if (FViewColumnWidth >= 1)
        FColumnWidth = FViewColumnWidth;
    else
        FColumnWidth = 0;
    const bool Columns = FColumnWidth > 0;
    const std::int64_t N = FItems->VisibleCount();
    // The first column starts at row 0 even with no rows, so ColumnOf always finds a start.
    FFirstItemIndexInColumns.push_back(0);
    FVisibleItemsList.reserve(size_t(N));
    FVisibleItemsRectOfBar.reserve(size_t(N));
    FVisibleItemsRectOfContent.reserve(size_t(N));
    FItemsDrawer->PrepareItemsInit(this, N, FHTMLEnabled, FColumnWidth);
    int X = 0, Y = 0;
    std::int64_t Row = 0;
    TZpNode *Node = FItems->GetFirstNode();
    while (Node && Row < N) {
        TRect Bar(X, Y, X, Y), Content(X, Y, X, Y);
        FItemsDrawer->PrepareItem(Row, Node, Bar, Content);
        // A row that moved to the next column is measured a second time; its entries are then
        // overwritten, not appended.
        if (std::int64_t(FVisibleItemsList.size()) == Row) {
            FVisibleItemsList.push_back(Node);
            FVisibleItemsRectOfBar.push_back(Bar);
            FVisibleItemsRectOfContent.push_back(Content);
        } else {
            FVisibleItemsRectOfBar[size_t(Row)] = Bar;
            FVisibleItemsRectOfContent[size_t(Row)] = Content;
        }
        if (Bar.Right > FRangeX) {
            FRangeX = Bar.Right;
            if (!FHShown && FRangeX > W)
                return false; // the caller adds the bar and lays out again
        }
        // With a height of 100 and rows of 30, rows 0 to 2 end at 90 and row 3 would end at 120,
        // so it is laid out again at the top of the next column. A column's first row stays even
        // if it is too tall; moving it on would never end.
        if (Columns && Bar.Bottom > H && Row != FFirstItemIndexInColumns.back()) {
            // The row opens the next column instead.
            X += int(FColumnWidth);
            Y = 0;
            FFirstItemIndexInColumns.push_back(Row);
            continue;
        }
        Y = Bar.Bottom;
        ++Row;
        Node = Node->GetNextVisible();
    }
    FVisibleItemsList.resize(size_t(Row));
    FVisibleItemsRectOfBar.resize(size_t(Row));
    FVisibleItemsRectOfContent.resize(size_t(Row));
    FRangeY = Row > 0 ? FVisibleItemsRectOfBar.back().Bottom : 0;
    if (!Columns) {
        // In a single list the bars are stretched to the full range, so the selection colour and a
        // click cover the row beyond its text.
        FRangeX = std::max(FRangeX, W);
        for (TRect &B : FVisibleItemsRectOfBar) {
            B.Left = 0;
            B.Right = int(FRangeX);
        }
    } else {
        // Bars of a column share the same left and right edge, which lets the hit test find the
        // column from its first row alone.
        for (TRect &B : FVisibleItemsRectOfBar)
            B.Right = B.Left + int(FColumnWidth);
        if (Row > 0)
            FRangeX = FVisibleItemsRectOfBar.back().Right;
    }
    return true;
}

void TCustomZpViewControl::RecalcRects()
{
    // FInLayout stops a layout that is triggered by a layout, for example through a child's change
    // of size.
    if (ComponentState().Contains(csDestroying) || FInLayout || !FItems || !FItemsDrawer)
        return;
    const TGuardFlag Guard(FInLayout);
    FClientRectFull = FClientRectActual = ClientRect();
    FHShown = FVShown = false;
    const int BarSize = GetDPIInfo()->GetDPIpix(16);
    LayoutPass();
    // A shown bar narrows the area and can make the other one necessary. With a client of 200 by
    // 100 and rows 200 wide and 150 high in all, the vertical bar comes first; at 96 DPI 184
    // pixels of width remain, and the horizontal bar follows. Bars are not taken away again here,
    // so three passes are enough.
    auto AddBars = [&] {
        bool Added = false;
        if (!FHShown && FRangeX > FClientRectActual.Width()) {
            FHShown = true;
            FClientRectActual.Bottom -= BarSize;
            Added = true;
        }
        if (!FVShown && FRangeY > FClientRectActual.Height()) {
            FVShown = true;
            FClientRectActual.Right -= BarSize;
            Added = true;
        }
        return Added;
    };
    if (AddBars()) {
        LayoutPass();
        if (AddBars())
            LayoutPass();
    }
    PlaceScrollBars();
    FPageSX = std::max<std::int64_t>(1, FClientRectActual.Width());
    FPageSY = std::max<std::int64_t>(1, FClientRectActual.Height());
    // Clamps the old offset to the new range, updates the bars and repaints.
    SetOffsetXY(FOffsetX, FOffsetY);
}

void TCustomZpViewControl::PlaceScrollBars()
{
    const int BarSize = GetDPIInfo()->GetDPIpix(16);
    const TRect &F = FClientRectFull;
    // With both bars shown each is shortened by the other's thickness, so they do not overlap in
    // the corner.
    if (FHShown)
        FHScrollBar->SetBounds(F.Left, F.Bottom - BarSize, F.Width() - (FVShown ? BarSize : 0), BarSize);
    if (FVShown)
        FVScrollBar->SetBounds(F.Right - BarSize, F.Top, BarSize, F.Height() - (FHShown ? BarSize : 0));
    FHScrollBar->SetVisible(FHShown);
    FVScrollBar->SetVisible(FVShown);
}

void TCustomZpViewControl::SetOffsetXY(std::int64_t X, std::int64_t Y)
{
    // An axis without a bar has no offset. Otherwise a range of 500 and a page of 200 allow 0 to
    // 300.
    X = FHShown ? std::clamp<std::int64_t>(X, 0, std::max<std::int64_t>(0, FRangeX - FPageSX)) : 0;
    Y = FVShown ? std::clamp<std::int64_t>(Y, 0, std::max<std::int64_t>(0, FRangeY - FPageSY)) : 0;
    FOffsetX = X;
    FOffsetY = Y;
    auto Apply = [](TZpScrollBarBase *B, std::int64_t Range, std::int64_t Pos, std::int64_t Page, std::int64_t Line) {
        B->SetPositionMin(0);
        B->SetPositionMax(int(Range));
        // The maximum is the full range and the page is given beside it; the offset itself ends at
        // range minus page.
        B->SetPageSize(int(Page));
        B->SetPositionAkt(int(Pos));
        B->SetSmallChange(int(std::max<std::int64_t>(1, Line)));
        B->SetLargeChange(int(Page));
    };
    Apply(FHScrollBar, FRangeX, X, FPageSX, FLineSX);
    Apply(FVScrollBar, FRangeY, Y, FPageSY, FLineSY);
    Invalidate();
}

void TCustomZpViewControl::Loaded()
{
    TZpLabeledEditControl::Loaded();
    RecalcRects();
}

void TCustomZpViewControl::Resize()
{
    TZpLabeledEditControl::Resize();
    RecalcRects();
}

void TCustomZpViewControl::WMSize(TMessage &Message)
{
    TZpLabeledEditControl::WMSize(Message);
    // The client area also changes with the frame and the label, not only with the bounds.
    if (ClientRect() != FClientRectFull)
        RecalcRects();
}

void TCustomZpViewControl::ChangeScale(int M, int D)
{
    TZpLabeledEditControl::ChangeScale(M, D);
    RecalcRects();
}

// Scrolls by the least distance that shows the node's content. A node without a row, such as one
// under a collapsed parent, changes nothing.
void TCustomZpViewControl::MakeNodeVisible(TZpNode *Node)
{
    const std::int64_t i = InternalIndexOf(Node);
    if (i < 0)
        return;
    // The content rectangle is used because in a single list the bar is as wide as the whole
    // range.
    const TRect &C = FVisibleItemsRectOfContent[size_t(i)];
    std::int64_t X = FOffsetX, Y = FOffsetY;
    const std::int64_t W = FClientRectActual.Width(), H = FClientRectActual.Height();
    // The lower edge goes first and the upper one after it, so of a row taller than the view the
    // top is shown. At offset 0 and height 100, a row from 120 to 150 gives offset 50.
    if (C.Bottom > Y + H)
        Y += C.Bottom - (Y + H);
    if (C.Top < Y)
        Y = C.Top;
    if (C.Right > X + W)
        X += C.Right - (X + W);
    if (C.Left < X)
        X = C.Left;
    if (X != FOffsetX || Y != FOffsetY)
        SetOffsetXY(X, Y);
}

// ---- hit testing

std::int64_t TCustomZpViewControl::InternalIndexOf(TZpNode *Node) const
{
    if (!Node)
        return -1;
    const auto It = std::find(FVisibleItemsList.begin(), FVisibleItemsList.end(), Node);
    return It == FVisibleItemsList.end() ? -1 : std::int64_t(It - FVisibleItemsList.begin());
}

std::int64_t TCustomZpViewControl::ColumnOf(std::int64_t Row) const
{
    // The last column start not above Row: with starts 0, 3, 6, row 4 finds the 6 at position 2
    // and gives column 1.
    const auto It = std::upper_bound(FFirstItemIndexInColumns.begin(), FFirstItemIndexInColumns.end(), Row);
    return std::int64_t(It - FFirstItemIndexInColumns.begin()) - 1;
}

void TCustomZpViewControl::GetInternalInfoOfNodeAt(int X, int Y, std::int64_t &NodeInternalIdx, TZpNode *&Node,
    TZpHitTests &Hit)
{
    // Set before any return, so a miss reads as -1, null and no hit.
    NodeInternalIdx = -1;
    Node = nullptr;
    Hit = TZpHitTests();
    // From client to content coordinates, in which the rectangles are stored.
    const TPoint P(int(X + FOffsetX), int(Y + FOffsetY));
    if (FClientRectActual.IsEmpty() || FVisibleItemsList.empty() || P.X < FVisibleItemsRectOfBar.front().Left)
        return;
    const std::int64_t Rows = std::int64_t(FVisibleItemsList.size());
    for (size_t c = 0; c < FFirstItemIndexInColumns.size(); ++c) {
        const std::int64_t First = FFirstItemIndexInColumns[c];
        const TRect &FirstBar = FVisibleItemsRectOfBar[size_t(First)];
        if (P.X < FirstBar.Left || P.X >= FirstBar.Right)
            continue;
        const std::int64_t Last = c + 1 < FFirstItemIndexInColumns.size() ? FFirstItemIndexInColumns[c + 1] - 1 : Rows - 1;
        // The rows of a column lie top to bottom: the last one starting at or above the point.
        std::int64_t Lo = First, Hi = Last;
        while (Lo < Hi) {
            // Rounded up so that the range shrinks each time: with Lo 4 and Hi 5, rounding down
            // would pick 4 again and loop forever.
            const std::int64_t Mid = (Lo + Hi + 1) / 2;
            if (FVisibleItemsRectOfBar[size_t(Mid)].Top <= P.Y)
                Lo = Mid;
            else
                Hi = Mid - 1;
        }
        // The row found may end above the point, as below a column's last row, so it is still
        // tested.
        if (FVisibleItemsRectOfBar[size_t(Lo)].Contains(P)) {
            NodeInternalIdx = Lo;
            // May be null: MarkNodeAsDeletedOrRemoved blanks a removed node's entry and keeps its
            // row.
            Node = FVisibleItemsList[size_t(Lo)];
            Hit.Include(ahtOnItem);
            FItemsDrawer->UpdateInternalInfoOfNodeAt(P, Lo, Hit);
        }
        return;
    }
}

TZpNode *TCustomZpViewControl::GetNodeAt(int X, int Y)
{
    std::int64_t Idx;
    TZpNode *Node;
    TZpHitTests Hit;
    GetInternalInfoOfNodeAt(X, Y, Idx, Node, Hit);
    return Node;
}

QString TCustomZpViewControl::GetTxtForInternalIndex(std::int64_t i)
{
    return i >= 0 && i < std::int64_t(FVisibleItemsList.size()) ? GetTxtForNode(FVisibleItemsList[size_t(i)]) : QString();
}

QString TCustomZpViewControl::GetHintForInternalIndex(std::int64_t i)
{
    return i >= 0 && i < std::int64_t(FVisibleItemsList.size()) ? GetHintForNode(FVisibleItemsList[size_t(i)]) : QString();
}

// ---- selection

bool TCustomZpViewControl::GetSelectedForNode(TZpNode *Node) const
{
    // The current node counts as selected even if a Ctrl click has taken it out of the list.
    return Node && (Node == FSelectedNode || std::find(FSelections.begin(), FSelections.end(), Node) != FSelections.end());
}

void TCustomZpViewControl::SetSelectedNode(TZpNode *Node)
{
    if (Node == FSelectedNode)
        return;
    // Without nodes just null is accepted; with nodes null is refused, so the view does not lose
    // its current node.
    if (FItems->Count() == 0) {
        if (!Node) {
            FSelectedNode = nullptr;
            Invalidate();
        }
        return;
    }
    if (!Node)
        return;
    // The new node takes the old one's place in the list, which therefore follows without a
    // rebuild.
    auto It = std::find(FSelections.begin(), FSelections.end(), FSelectedNode);
    if (FSelectedNode && It != FSelections.end())
        *It = Node;
    FSelectedNode = Node;
    Invalidate();
}

bool TCustomZpViewControl::CanChange(TZpNode *, TZpNode *)
{
    return TZpLabeledEditControl::CanChange();
}

// Changes the current node as a user action does: it can be refused, scrolls the node into view
// and reports the change.
void TCustomZpViewControl::SetSelectedNodeWithEvents(TZpNode *Node)
{
    if (Node == FSelectedNode)
        return;
    TZpNode *Old = FSelectedNode;
    if (FItems->Count() == 0) {
        if (!Node) {
            FSelectedNode = nullptr;
            Invalidate();
            Changed(Old, nullptr);
        }
        return;
    }
    // Asked before anything is changed, so a refusal leaves the state as it was.
    if (!Node || !CanChange(Old, Node))
        return;
    // Set before Changed, which reads the new node from this field.
    FSelectedNode = Node;
    Invalidate();
    MakeNodeVisible(Node);
    Changed(Old, Node);
}

void TCustomZpViewControl::Changed(TZpNode *, TZpNode *)
{
    // Takes the keys held at this moment, so Shift with an arrow key extends the range just as a
    // Shift click does. The list is complete before DoChange reports.
    FinishSelection(false, FSelectedNode, HeldWithLeft());
    DoChange();
}

void TCustomZpViewControl::Select(TZpNode *Node, TShiftState Shift)
{
    FinishSelection(false, Node, Shift | TShiftState{ssLeft});
}

void TCustomZpViewControl::ClearSelection()
{
    FSelections.clear();
    // The current node remains selected, as it also would for GetSelectedForNode.
    if (FSelectedNode)
        FSelections.push_back(FSelectedNode);
    Invalidate();
}

void TCustomZpViewControl::MakeCurrent(bool WithEvents, TZpNode *Node)
{
    if (WithEvents)
        SetSelectedNodeWithEvents(Node);
    else
        SetSelectedNode(Node);
}

// Also inserts a node not yet in the list. The front matters because the next Shift selection
// takes its anchor from there.
void TCustomZpViewControl::MoveToFront(TZpNode *Node)
{
    auto It = std::find(FSelections.begin(), FSelections.end(), Node);
    if (It != FSelections.end())
        FSelections.erase(It);
    FSelections.insert(FSelections.begin(), Node);
}

void TCustomZpViewControl::SelectSingleNode(bool WithEvents, TZpNode *Node)
{
    FSelections.assign(1, Node);
    MakeCurrent(WithEvents, Node);
}

void TCustomZpViewControl::ShiftSelectNode(bool WithEvents, TZpNode *Node, bool Backward, bool Deselect)
{
    // Built apart, since the walk still searches the old list; the swap then replaces that as a
    // whole.
    TZpNodeArray New;
    // With Node as the anchor there is nothing to walk, and Node alone is selected.
    if (Node != FSelectByShiftAnchor) {
        for (TZpNode *N = FSelectByShiftAnchor; N; N = Backward ? N->GetPrev() : N->GetNext()) {
            if (!Deselect || std::find(FSelections.begin(), FSelections.end(), N) == FSelections.end())
                New.push_back(N);
            if (N == Node)
                break;
        }
    }
    FSelections.swap(New);
    MoveToFront(Node);
    MakeCurrent(WithEvents, Node);
}

void TCustomZpViewControl::ControlSelectNode(bool WithEvents, TZpNode *Node)
{
    // Done before the search, because SetSelectedNode may replace an entry of the list.
    MakeCurrent(WithEvents, Node);
    auto It = std::find(FSelections.begin(), FSelections.end(), Node);
    if (It != FSelections.end())
        FSelections.erase(It);
    else
        FSelections.insert(FSelections.begin(), Node);
}

// Applies a click or key with its modifiers to the list and the current node. Either mouse button
// will do; a state with neither is ignored.
void TCustomZpViewControl::FinishSelection(bool WithEvents, TZpNode *Node, TShiftState Shift)
{
    if (!Shift.Contains(ssLeft) && !Shift.Contains(ssRight))
        return;
    if (!Shift.Contains(ssShift))
        FSelectByShiftAnchor = nullptr;
    if (FMultiSelect && Node) {
        if (Shift.Contains(ssShift)) {
            // The front of the list is asked first: when called from Changed, FSelectedNode is
            // already the new node while the list still holds the former one.
            if (!FSelectByShiftAnchor)
                FSelectByShiftAnchor = FSelections.empty() ? FSelectedNode : FSelections.front();
            if (!FSelectByShiftAnchor)
                FSelectByShiftAnchor = Node;
            // The walk goes in one direction, so the absolute indexes decide it: a node at 2 with
            // an anchor at 5 is reached backward.
            const bool Backward = Node->GetAbsoluteIndex() < FSelectByShiftAnchor->GetAbsoluteIndex();
            ShiftSelectNode(WithEvents, Node, Backward, !Shift.Contains(ssCtrl));
        } else if (Shift.Contains(ssCtrl))
            ControlSelectNode(WithEvents, Node);
        else if (std::find(FSelections.begin(), FSelections.end(), Node) != FSelections.end()) {
            // A plain click on a node of the group keeps the group.
            MoveToFront(Node);
            MakeCurrent(WithEvents, Node);
        } else
            SelectSingleNode(WithEvents, Node);
    } else if (Node)
        SelectSingleNode(WithEvents, Node);
    Invalidate();
}

// Removes the references to a node that is leaving and, if it was current, finds a successor.
void TCustomZpViewControl::MarkNodeAsDeletedOrRemoved(TZpNode *Node)
{
    if (!Node)
        return;
    // When the whole collection is cleared no successor is looked for, since it would go next, and
    // no change is reported.
    if (FItems && FItems->Clearing()) {
        FSelectedNode = FSelectByShiftAnchor = nullptr;
        FSelections.clear();
        return;
    }
    if (FSelectByShiftAnchor == Node)
        FSelectByShiftAnchor = nullptr;
    FSelections.erase(std::remove(FSelections.begin(), FSelections.end(), Node), FSelections.end());
    // Blanked and not erased: an erase would shift the rows against the rectangles and column
    // starts until the next layout.
    std::replace(FVisibleItemsList.begin(), FVisibleItemsList.end(), Node, static_cast<TZpNode *>(nullptr));
    if (Node == FSelectedNode) {
        TZpNode *Next = FItems ? FItems->GetFirstNode() : nullptr;
        // Skips the leaving node and anything below it.
        while (Next && (Next == Node || Next->HasAsParent(Node)))
            Next = Next->GetNextSibling();
        if (!Next) {
            FSelectedNode = nullptr;
            return;
        }
        // As a click on the first remaining top-level node.
        FSelectedNode = nullptr;
        SetSelectedNodeWithEvents(Next);
        // The change can be refused by CanChange. The successor is then set all the same, as the
        // leaving node must not remain current.
        if (FSelectedNode != Next)
            FSelectedNode = Next;
    }
}

void TCustomZpViewControl::AddMark_FirstItemAdded()
{
    SetSelectedNode(FItems->GetFirstNode());
    // SetSelectedNode only replaces an existing entry, so the first one has to be added here.
    if (FSelectedNode && FSelections.empty())
        FSelections.push_back(FSelectedNode);
}

// ---- mouse

void TCustomZpViewControl::ActOnHit(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    std::int64_t Idx;
    TZpNode *Node;
    TZpHitTests Hit;
    GetInternalInfoOfNodeAt(X, Y, Idx, Node, Hit);
    if (!Node)
        return;
    TShiftState S = Shift;
    // At a release the button is no longer in the Shift state, and FinishSelection ignores a state
    // without one.
    S.Include(Button == mbRight ? ssRight : ssLeft);
    if (Hit.Contains(ahtOnButton)) {
        // The toggle can hide the current node if it lies below this one, so the selection moves
        // up to this node first.
        if (FSelectedNode && FSelectedNode != Node && FSelectedNode->HasAsParent(Node)) {
            SetSelectedNodeWithEvents(Node);
            FinishSelection(false, Node, S);
        }
        Node->SetExpanded(!Node->GetExpanded());
    } else if (Hit.Contains(ahtOnCheckBox))
        ToggleClickCheck(Node);
    else if (Node != FSelectedNode)
        // The change completes the selection with the keys held.
        SetSelectedNodeWithEvents(Node);
    else
        FinishSelection(false, Node, S);
}

void TCustomZpViewControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (CanFocus() && !Focused())
        SetFocus();
    // A double click opens or closes a node with children and reports any other. A single left
    // press just starts tracking and acts at the release, since it may become a drag; a right
    // press acts at once.
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
        if (TZpNode *Node = GetNodeAt(X, Y)) {
            if (Node->GetHasChildren())
                Node->SetExpanded(!Node->GetExpanded());
            else
                DoOnItemDblClick(Node);
        }
    } else if (Button == mbLeft)
        FMouseDynamic.Begin(X, Y);
    else if (Button == mbRight)
        ActOnHit(Button, Shift, X, Y);
    TZpLabeledEditControl::MouseDown(Button, Shift, X, Y);
}

void TCustomZpViewControl::FollowMouse()
{
    if (!FMouseDynamic.HasSecondSample())
        return;
    const TMouseDynamicDirection D = FMouseDynamic.UpdateDirection();
    std::int64_t X = FOffsetX, Y = FOffsetY;
    if (D.Contains(mddVertical))
        Y += FMouseDynamic.DeltaY();
    if (D.Contains(mddHorizontal))
        X += FMouseDynamic.DeltaX();
    SetOffsetXY(X, Y);
    // SetOffsetXY clamps, so a wish that differs from the offset shows that an end was reached.
    // Wanting 310 with a limit of 300 stops a vertical drag.
    if (X != FOffsetX && Y != FOffsetY)
        FMouseDynamic.Stop();
    else if (D == TMouseDynamicDirection{mddVertical} && Y != FOffsetY)
        FMouseDynamic.Stop();
}

void TCustomZpViewControl::MouseMove(TShiftState Shift, int X, int Y)
{
    TZpLabeledEditControl::MouseMove(Shift, X, Y);
    FMouseDynamic.Move(Shift.Contains(ssLeft), X, Y);
}

void TCustomZpViewControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpLabeledEditControl::MouseUp(Button, Shift, X, Y);
    // Nothing is tracked after the second press of a double click, so its release does not act as
    // another click.
    if (Button != mbLeft || !FMouseDynamic.Tracking())
        return;
    FMouseDynamic.End(X, Y);
    if (FMouseDynamic.IsClick())
        ActOnHit(mbLeft, Shift, X, Y);
}

bool TCustomZpViewControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (TZpLabeledEditControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    const std::int64_t X = FOffsetX, Y = FOffsetY;
    // Without a vertical bar, or with Shift, the wheel moves sideways. The count is subtracted
    // because a positive delta scrolls towards the start.
    if (!FVShown || Shift.Contains(ssShift))
        SetOffsetXY(FOffsetX - GetScrollCount(WheelDelta, int(FLineSX)), FOffsetY);
    else
        SetOffsetXY(FOffsetX, FOffsetY - GetScrollCount(WheelDelta, int(FLineSY)));
    // False at the end of the range, which reports the wheel step as not handled.
    return X != FOffsetX || Y != FOffsetY;
}

// ---- keys

TZpNode *TCustomZpViewControl::BestOverlapInColumn(std::int64_t Column, const TRect &Ref) const
{
    // A reference without height would make the share below a division by zero.
    if (Column < 0 || Column >= std::int64_t(FFirstItemIndexInColumns.size()) || Ref.Height() <= 0)
        return nullptr;
    const std::int64_t First = FFirstItemIndexInColumns[size_t(Column)];
    const std::int64_t End = Column + 1 < std::int64_t(FFirstItemIndexInColumns.size())
        ? FFirstItemIndexInColumns[size_t(Column + 1)]
        : std::int64_t(FVisibleItemsList.size());
    TZpNode *Best = nullptr;
    // Starting at 0 with a strict comparison rules out rows that merely touch the reference, and
    // of equal shares the upper row wins. For a reference from 30 to 50, rows 20 to 40 and 40 to
    // 60 both have 0.5, and the first is taken.
    double BestShare = 0;
    for (std::int64_t i = First; i < End; ++i) {
        const TRect &B = FVisibleItemsRectOfBar[size_t(i)];
        const int Overlap = std::min(B.Bottom, Ref.Bottom) - std::max(B.Top, Ref.Top);
        const double Share = double(Overlap) / Ref.Height();
        if (Share > BestShare) {
            BestShare = Share;
            Best = FVisibleItemsList[size_t(i)];
        }
    }
    return Best;
}

void TCustomZpViewControl::KeyDown(WORD &Key, TShiftState Shift)
{
    TZpLabeledEditControl::KeyDown(Key, Shift);
    // The base class has used the key up if it set it to 0.
    if (Key == 0 || Shift.Contains(ssAlt))
        return;
    TZpNode *Cur = FSelectedNode;
    TZpNode *New = nullptr;
    // Is -1 when there is no current node or it has no row; the moves that need a rectangle then
    // find nothing.
    const std::int64_t Row = InternalIndexOf(Cur);
    const bool Columns = FColumnWidth > 0;
    // Finds the row at the same height, Steps columns away; null past the first or last column.
    auto Sideways = [&](std::int64_t Steps) -> TZpNode * {
        if (Row < 0)
            return nullptr;
        TRect Ref = FVisibleItemsRectOfBar[size_t(Row)];
        return BestOverlapInColumn(ColumnOf(Row) + Steps, Ref);
    };
    switch (Key) {
    case VK_BACK: New = Cur ? Cur->GetParent() : nullptr; break;
    case VK_UP: New = Cur ? Cur->GetPrevVisible() : FItems->GetFirstNode(); break;
    case VK_DOWN: New = Cur ? Cur->GetNextVisible() : FItems->GetFirstNode(); break;
    case VK_HOME: New = FItems->GetFirstNode(); break;
    case VK_END: New = Cur ? Cur->GetLastVisibleNode() : nullptr; break;
    case VK_LEFT:
        if (Columns)
            New = Sideways(-1);
        else if (Cur && Cur->GetExpanded()) {
            // The first press closes the node, the next one goes to its parent. The key is cleared
            // here because no new node is chosen.
            Cur->Collapse(false);
            Key = 0;
        } else if (Cur)
            New = Cur->GetParent();
        break;
    case VK_RIGHT:
        if (Columns)
            New = Sideways(1);
        else if (Cur && Cur->GetHasChildren()) {
            if (Cur->GetExpanded())
                New = Cur->GetFirstChild();
            else {
                Cur->Expand(false);
                Key = 0;
            }
        }
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        const bool Down = Key == VK_NEXT;
        if (Columns) {
            // As many columns as fit into the view: 300 pixels at 75 each are 4, and at least 1.
            const std::int64_t Steps = std::max<std::int64_t>(1, FClientRectActual.Width() / std::max<std::int64_t>(1, FColumnWidth));
            New = Sideways(Down ? Steps : -Steps);
        } else if (Row >= 0) {
            // The row's rectangle is moved by one page and the row that covers most of it is
            // taken: 40 to 60 with a page of 200 looks at 240 to 260.
            TRect Ref = FVisibleItemsRectOfBar[size_t(Row)];
            const int Shift = FClientRectActual.Height() * (Down ? 1 : -1);
            Ref.Top += Shift;
            Ref.Bottom += Shift;
            New = BestOverlapInColumn(ColumnOf(Row), Ref);
        }
        // Past the end no row overlaps, so the key goes to the last or the first node.
        if (!New)
            New = Down ? (Cur ? Cur->GetLastVisibleNode() : nullptr) : FItems->GetFirstNode();
        break;
    }
    case VK_MULTIPLY:
        FItems->FullExpand();
        Key = 0;
        break;
    case VK_ADD:
        if (Cur)
            Cur->Expand(false);
        Key = 0;
        break;
    case VK_SUBTRACT:
        if (Cur)
            Cur->Collapse(false);
        Key = 0;
        break;
    case 'C':
        if (Shift == TShiftState{ssCtrl}) {
            const QString T = GetTxtForNode(Cur);
            if (!T.isEmpty())
                ZpClipboardSetTEXT(T);
            Key = 0;
        }
        break;
    default: break;
    }
    // The key is used up only by a real move; at the ends it stays set for whoever handles it
    // next.
    if (New && New != Cur) {
        SetSelectedNodeWithEvents(New);
        Key = 0;
    }
}

void TCustomZpViewControl::KeyPress(QChar &Key)
{
    TZpLabeledEditControl::KeyPress(Key);
    if (Key == QLatin1Char(' ')) {
        ToggleClickCheck(FSelectedNode);
        Key = QChar(0);
    }
}

void TCustomZpViewControl::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_GETDLGCODE) {
        // Asks a dialog for the arrow keys and characters, which it would otherwise use for moving
        // the focus. Tab is not asked for and still leaves the control.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    }
    TZpLabeledEditControl::WndProc(Message);
}

// ---- focus

void TCustomZpViewControl::DoEnter()
{
    TZpLabeledEditControl::DoEnter();
    // The drawer is told the focus state, so each focus change needs a repaint.
    Invalidate();
}

void TCustomZpViewControl::DoExit()
{
    TZpLabeledEditControl::DoExit();
    Invalidate();
}

void TCustomZpViewControl::DoSetFocus()
{
    TZpLabeledEditControl::DoSetFocus();
    Invalidate();
}

void TCustomZpViewControl::DoKillFocus()
{
    TZpLabeledEditControl::DoKillFocus();
    Invalidate();
}

// ---- painting

void TCustomZpViewControl::GetRowColors(TZpNode *, bool Selected, TColor &BG, TColor &FG)
{
    BG = Selected ? ViewSelectedBack : Color();
    FG = Selected ? ViewSelectedText : (Enabled() ? Font()->Color() : TColor(0x6D6D6D));
}

void TCustomZpViewControl::CallOwnerDraw(TBitmap32 *BMP32, std::int64_t, TZpNode *, const TRect &, bool, bool,
    TColor BGColor, TColor FGColor)
{
    // Draws nothing, but sets up the buffer's canvas with the row's colours for a descendant that
    // draws more.
    TCanvas *C = BMP32->Canvas();
    C->Brush()->SetColor(BGColor);
    C->Pen()->SetColor(FGColor);
    C->SetTextAlign(TA_LEFT);
}

void TCustomZpViewControl::PaintWindow(HDC DC)
{
    const TRect Area = FClientRectActual;
    if (Area.IsEmpty())
        return;
    // The view is composed in memory and copied at the end, so no half-painted state shows on the
    // screen.
    TBitmap32 Buffer(Area.Width(), Area.Height());
    Buffer.FillRect(TRect(0, 0, Area.Width(), Area.Height()), Color32(Color()));
    FItemsDrawer->DrawItemsInit(&Buffer, FOffsetX, FOffsetY, Focused(), Enabled(), ReadOnly());
    for (size_t i = 0; i < FVisibleItemsList.size(); ++i) {
        // A copy moved into view coordinates; the stored rectangle stays as the layout left it.
        TRect Bar = FVisibleItemsRectOfBar[i];
        Bar.Left -= int(FOffsetX);
        Bar.Right -= int(FOffsetX);
        Bar.Top -= int(FOffsetY);
        Bar.Bottom -= int(FOffsetY);
        // Rows wholly outside the view cost no drawing.
        if (Bar.Bottom <= 0 || Bar.Right <= 0 || Bar.Top >= Area.Height() || Bar.Left >= Area.Width() || Bar.IsEmpty())
            continue;
        TZpNode *Node = FVisibleItemsList[i];
        if (!Node)
            continue;
        const bool Sel = GetSelectedForNode(Node);
        TColor BG, FG;
        GetRowColors(Node, Sel, BG, FG);
        Buffer.FillRect(Bar, Color32(BG));
        FItemsDrawer->DrawItem(this, std::int64_t(i), Node, Bar, Node == FSelectedNode && Focused(), Sel, BG, FG);
        // Comes after the drawer, so owner drawing lies on top of the finished row.
        CallOwnerDraw(&Buffer, std::int64_t(i), Node, Bar, Node == FSelectedNode && Focused(), Sel, BG, FG);
    }
    FItemsDrawer->DrawItemsDone();
    Buffer.DrawTo(DC, Area.Left, Area.Top);
}
