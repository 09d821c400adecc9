// The tree view's multi-selection, its mouse handling and scrolling by dragging.
#include "package/lists/ZpTreeView.h"

#include "platform/ScrollBars.h"

#include <algorithm>

// ---- basic steps

int TCustomZpTreeView::SelectionIndexOf(TZpTreeNode *Node) const
{
    // Index 0 is the primary node, so callers tell three results apart: -1 for not selected, 0 for
    // primary, above 0 for a further one.
    const auto It = std::find(FSelections.begin(), FSelections.end(), Node);
    return It == FSelections.end() ? -1 : int(It - FSelections.begin());
}

void TCustomZpTreeView::RemoveFromSelection(TZpTreeNode *Node)
{
    // A node being destroyed leaves every reference the control keeps to it.
    const int i = SelectionIndexOf(Node);
    // Erased directly and not through NodeDeselect, which would still call into the node that is
    // going away.
    if (i >= 0)
        FSelections.erase(FSelections.begin() + i);
    if (FShiftAnchor == Node)
        FShiftAnchor = nullptr;
    if (FRClickNode == Node)
        FRClickNode = nullptr;
}

// Puts a node into the list and sets its window bit together. Duplicates are not checked here, so
// callers ask SelectionIndexOf first. The position is clamped: 1 with an empty list becomes 0.
void TCustomZpTreeView::NodeSelect(TZpTreeNode *Node, int At)
{
    if (!Node || Node->Deleting())
        return;
    At = std::clamp(At, 0, SelectionCount());
    FSelections.insert(FSelections.begin() + At, Node);
    Node->SetSelectedBit(true);
}

// Index must lie in the list. Callers that loop go from the end down, because the erase shifts the
// entries behind it.
void TCustomZpTreeView::NodeDeselect(int Index)
{
    TZpTreeNode *N = FSelections[size_t(Index)];
    N->SetSelectedBit(false);
    FSelections.erase(FSelections.begin() + Index);
}

// Reduces the selection to this node, or to nothing for null. The others lose their bits first,
// then the caret moves.
void TCustomZpTreeView::SelectNode(TZpTreeNode *Node)
{
    for (int i = SelectionCount() - 1; i >= 0; --i)
        if (FSelections[size_t(i)] != Node)
            NodeDeselect(i);
    if (Node != Selected()) {
        if (Node && Node->Deleting())
            return;
        TV(TVM_SELECTITEM, TVGN_CARET, LPARAM(Node ? Node->ItemId() : nullptr));
    }
    // Added only when the list is empty by now, so a node that kept its place in it is not entered
    // twice.
    if (Node && !Node->Deleting() && FSelections.empty())
        NodeSelect(Node, 0);
}

// Toggles one node and leaves the others. The caret goes to the node even when the toggle takes it
// out of the selection.
void TCustomZpTreeView::ControlSelectNode(TZpTreeNode *Node)
{
    if (!FMultiSelectStyle.Contains(amsControlSelect)) {
        SelectNode(Node);
        return;
    }
    if (Node && !Node->Deleting() && Node != Selected())
        TV(TVM_SELECTITEM, TVGN_CARET, LPARAM(Node->ItemId()));
    // Looked up after the caret message, so that a change the message made to the list is seen.
    const int i = SelectionIndexOf(Node);
    if (i >= 0)
        NodeDeselect(i);
    else
        NodeSelect(Node, 0);
}

// Selects the run from FShiftAnchor to Node, both included, and makes Node the primary one. With
// the anchor at the third node and a click on the sixth, Range is 3, 4, 5, 6; as each is inserted
// at the front, the list becomes 6, 5, 4, 3.
void TCustomZpTreeView::ShiftSelectNode(TZpTreeNode *Node, bool Backward, bool Deselect)
{
    if (!Node || Node->Deleting() || !FMultiSelectStyle.Contains(amsShiftSelect)) {
        SelectNode(Node);
        return;
    }
    const bool VisibleOnly = FMultiSelectStyle.Contains(amsVisibleOnly);
    std::vector<TZpTreeNode *> Range;
    // Without an anchor, or with Node as the anchor, Range stays empty and the last step enters
    // Node alone.
    if (FShiftAnchor && FShiftAnchor != Node)
        for (TZpTreeNode *N = FShiftAnchor; N;) {
            Range.push_back(N);
            if (N == Node)
                break;
            N = Backward ? (VisibleOnly ? N->GetPrevVisible() : N->GetPrev())
                         : (VisibleOnly ? N->GetNextVisible() : N->GetNext());
        }
    auto InRange = [&](TZpTreeNode *N) { return std::find(Range.begin(), Range.end(), N) != Range.end(); };
    if (Deselect)
        for (int i = SelectionCount() - 1; i >= 0; --i)
            if (!InRange(FSelections[size_t(i)]))
                NodeDeselect(i);
    for (TZpTreeNode *N : Range)
        if (SelectionIndexOf(N) < 0)
            NodeSelect(N, 0);
    // A node already in the list moves to the front without touching its bit; one not there yet is
    // inserted.
    const int i = SelectionIndexOf(Node);
    if (i > 0) {
        FSelections.erase(FSelections.begin() + i);
        FSelections.insert(FSelections.begin(), Node);
    } else if (i < 0)
        NodeSelect(Node, 0);
}

void TCustomZpTreeView::ControlShiftSelectNode(TZpTreeNode *Node, bool Backward)
{
    // With amsControlSelect the range is added to what is selected; otherwise Ctrl makes no
    // difference to a Shift click.
    ShiftSelectNode(Node, Backward, !FMultiSelectStyle.Contains(amsControlSelect));
}

// Brings the list back to the rules of FMultiSelectStyle: no deleted nodes, no further nodes
// without multi-selection, and if so set no hidden nodes or nodes of another parent.
void TCustomZpTreeView::ValidateSelection()
{
    if (FSelections.empty())
        return;
    TZpTreeNode *Primary = FSelections.front();
    // Read before the loop, which may drop the primary node itself.
    TZpTreeNode *PrimaryParent = Primary->Deleting() ? nullptr : Primary->GetParent();
    for (int i = SelectionCount() - 1; i >= 0; --i) {
        TZpTreeNode *N = FSelections[size_t(i)];
        const bool Drop = N->Deleting() || (i != 0 && !MultiSelect()) ||
                          (FMultiSelectStyle.Contains(amsVisibleOnly) && !N->IsNodeVisible()) ||
                          (FMultiSelectStyle.Contains(amsSiblingOnly) && N->GetParent() != PrimaryParent);
        // A node that stays but has lost its window bit gets it back, as the list decides and not
        // the window.
        if (Drop)
            NodeDeselect(i);
        else if (!N->Selected())
            N->SetSelectedBit(true);
    }
}

// Applies a click with its modifier keys to the selection. Calls without ssLeft are ignored.
void TCustomZpTreeView::FinishSelection(TZpTreeNode *Node, TShiftState ShiftState)
{
    if (FStates.Contains(aetsSelecting) || !ShiftState.Contains(ssLeft))
        return;
    // Moving the caret below can lead back into this method; the state makes the inner call
    // return, and TryFinally clears it even after an exception.
    FStates.Include(aetsSelecting);
    TryFinally(
        [&] {
            const bool Shift = ShiftState.Contains(ssShift), Ctrl = ShiftState.Contains(ssCtrl);
            // The anchor lives through a series of Shift clicks, so each one spans from the same
            // start; a click without Shift ends the series.
            if (!Shift)
                FShiftAnchor = nullptr;
            if (!MultiSelect() || !Node)
                SelectNode(Node);
            else if (Shift) {
                // A new series starts at the primary node or, with nothing selected, at the
                // focused visible node.
                if (!FShiftAnchor && !FSelections.empty())
                    FShiftAnchor = FSelections.front();
                if (!FShiftAnchor)
                    for (TZpTreeNode *N = FTreeNodes->GetFirstNode(); N; N = N->GetNextVisible())
                        if (N->Focused()) {
                            FShiftAnchor = N;
                            break;
                        }
                // ShiftSelectNode walks one way only, so the direction must be right for it to
                // meet Node: index 2 with an anchor at 5 means backward.
                const bool Backward = FShiftAnchor && Node->AbsoluteIndex() < FShiftAnchor->AbsoluteIndex();
                if (Ctrl)
                    ControlShiftSelectNode(Node, Backward);
                else
                    ShiftSelectNode(Node, Backward, true);
            } else if (Ctrl)
                ControlSelectNode(Node);
            else {
                // A plain click on a node of the group keeps the group and makes that node
                // primary; on the primary itself nothing changes.
                const int i = SelectionIndexOf(Node);
                if (i < 0)
                    SelectNode(Node);
                else if (i > 0) {
                    FSelections.erase(FSelections.begin() + i);
                    FSelections.insert(FSelections.begin(), Node);
                }
            }
            ValidateSelection();
        },
        [&] { FStates.Exclude(aetsSelecting); });
}

// ---- operations

TZpTreeNode *TCustomZpTreeView::GetSelections(std::vector<TZpTreeNode *> &List)
{
    List = FSelections;
    return Selected();
}

void TCustomZpTreeView::ClearSelection(bool KeepPrimary)
{
    // Stops at index 1, which leaves the primary node in place.
    for (int i = SelectionCount() - 1; i >= 1; --i)
        NodeDeselect(i);
    if (KeepPrimary)
        return;
    TV(TVM_SELECTITEM, TVGN_CARET, 0);
    // Without a window selection to clear, no change notice empties the list.
    while (!FSelections.empty())
        NodeDeselect(SelectionCount() - 1);
}

void TCustomZpTreeView::Select(TZpTreeNode *Node, TShiftState ShiftState)
{
    // FinishSelection does nothing without the left button in the state.
    ShiftState.Include(ssLeft);
    FinishSelection(Node, ShiftState);
}

void TCustomZpTreeView::Select(std::initializer_list<TZpTreeNode *> Nodes)
{
    std::vector<TZpTreeNode *> List;
    for (TZpTreeNode *N : Nodes)
        if (N && !N->Deleting())
            List.push_back(N);
    Select(List);
}

void TCustomZpTreeView::Select(const std::vector<TZpTreeNode *> &AList)
{
    // Copied without null, deleted and repeated nodes: A, B, A becomes A, B, with A as primary.
    std::vector<TZpTreeNode *> List;
    for (TZpTreeNode *N : AList)
        if (N && !N->Deleting() && std::find(List.begin(), List.end(), N) == List.end())
            List.push_back(N);
    if (List.empty()) {
        ClearSelection(false);
        return;
    }
    // The caret moves first; the steps after it bring list and bits to the wanted state, whatever
    // the move changed.
    if (List.front() != Selected())
        TV(TVM_SELECTITEM, TVGN_CARET, LPARAM(List.front()->ItemId()));
    for (int i = SelectionCount() - 1; i >= 0; --i)
        if (std::find(List.begin(), List.end(), FSelections[size_t(i)]) == List.end())
            NodeDeselect(i);
    for (TZpTreeNode *N : List)
        if (SelectionIndexOf(N) < 0)
            NodeSelect(N, 0);
    // NodeSelect inserts at the front and so reverses the order; the assignment restores the
    // caller's.
    FSelections = List;
    ValidateSelection();
}

void TCustomZpTreeView::Subselect(TZpTreeNode *Node, bool Validate)
{
    if (!MultiSelect())
        TreeViewError(QStringLiteral("Multiselect mode must be on for this feature"));
    // Position 1 is right behind the primary node, which thus stays primary.
    if (Node && !Node->Deleting() && SelectionIndexOf(Node) < 0)
        NodeSelect(Node, 1);
    if (Validate)
        ValidateSelection();
}

void TCustomZpTreeView::Deselect(TZpTreeNode *Node)
{
    if (SelectionIndexOf(Node) >= 0)
        ControlSelectNode(Node);
}

// Looks for a node to take over when the selected ones go away: following siblings first, then
// preceding ones, then the same around each ancestor. With A, B, C as siblings, B current and B
// and C selected, C is refused and A returned.
TZpTreeNode *TCustomZpTreeView::FindNextToSelect()
{
    TZpTreeNode *N = Selected();
    if (!N || !N->Selected())
        return N;
    // A node below a selected ancestor would go with it, so the whole parent chain is checked.
    auto Free = [&](TZpTreeNode *S) {
        for (TZpTreeNode *P = S; P; P = P->GetParent())
            if (SelectionIndexOf(P) >= 0)
                return false;
        return true;
    };
    for (; N; N = N->GetParent()) {
        for (TZpTreeNode *S = N->GetNextSibling(); S; S = S->GetNextSibling())
            if (Free(S))
                return S;
        for (TZpTreeNode *S = N->GetPrevSibling(); S; S = S->GetPrevSibling())
            if (Free(S))
                return S;
    }
    return nullptr;
}

// The selected rows change between grey and the selected colour with the focus, so entering and
// leaving both repaint them.
void TCustomZpTreeView::InvalidateSelectionsRects()
{
    for (TZpTreeNode *N : FSelections) {
        const TRect R = N->DisplayRect(false);
        if (!R.IsEmpty())
            InvalidateRect(Handle(), &R, false);
    }
}

void TCustomZpTreeView::DoEnter()
{
    InvalidateSelectionsRects();
    TZpLabeledEditControl::DoEnter();
}

void TCustomZpTreeView::DoExit()
{
    TZpLabeledEditControl::DoExit();
    InvalidateSelectionsRects();
}

// ---- mouse

void TCustomZpTreeView::LButtonDown(int X, int Y)
{
    // The press only starts tracking; whether it was a click or a drag is known at the release.
    FMouseDynamic.Begin(X, Y);
    if (FWindow)
        FWindow->MouseLeave();
    if (CanFocus() && !Focused())
        SetFocus();
}

// The press is handled in LButtonDown, which leaves nothing to do here.
void TCustomZpTreeView::MouseDown(TMouseButton, TShiftState, int, int) {}

void TCustomZpTreeView::MouseMove(TShiftState Shift, int X, int Y)
{
    // The class library's handling runs too: the main window shows the caption under the
    // pointer from its mouse-move event.
    TZpLabeledEditControl::MouseMove(Shift, X, Y);
    FMouseDynamic.Move(Shift.Contains(ssLeft), X, Y);
    // A resting pointer brings the tip of a clipped text; a drag does not.
    if (FWindow) {
        if (Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle))
            FWindow->MouseLeave();
        else
            FWindow->MouseMove(X, Y);
    }
}

void TCustomZpTreeView::CMMouseLeave(TMessage &Message)
{
    TZpLabeledEditControl::CMMouseLeave(Message);
    // A nonzero LParam means the pointer left a child control, not this one.
    if (Message.LParam == 0 && FWindow)
        FWindow->MouseLeave();
}

void TCustomZpTreeView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpLabeledEditControl::MouseUp(Button, Shift, X, Y);
    // The release ends the drag at once: a click and a drag still differ by the samples.
    if (FMouseDynamic.Tracking())
        FMouseDynamic.End(X, Y);
    if (!FMouseDynamic.IsClick())
        return;
    const TZpTreeHitTests Hit = GetHitTestInfoAt(X, Y);
    if (Hit.Contains(TZpTreeHitTest::ahtOnItem) || Hit.Contains(TZpTreeHitTest::ahtOnRight)) {
        if (TZpTreeNode *N = GetNodeAt(X, Y))
            TV(TVM_SELECTITEM, TVGN_CARET, LPARAM(N->ItemId()));
        FinishSelection(Selected(), Shift);
        // Needed although FinishSelection validates too, because that returns before doing so when
        // Shift lacks ssLeft.
        ValidateSelection();
    } else if (Hit.Contains(TZpTreeHitTest::ahtOnButton)) {
        if (TZpTreeNode *N = GetNodeAt(X, Y))
            N->SetExpanded(!N->Expanded());
    }
}

void TCustomZpTreeView::MouseVScrollBy()
{
    if (!FMouseDynamic.HasSecondSample() || !FWindow)
        return;
    const TMouseDynamicDirection D = FMouseDynamic.UpdateDirection();
    // An item height of 0 is raised to 1, so that the distance is never divided into lines of no
    // height.
    const int Lines = FMouseDynamic.TakeLines(std::max(1, int(TV(TVM_GETITEMHEIGHT))));
    // The content follows the pointer: a pointer moving up shows later rows.
    for (int i = 0; i < std::abs(Lines); ++i) {
        // Read again for each line, since the scroll message before has moved it; at either end
        // the drag stops and does not run on.
        const int Top = FWindow->TopIndex();
        if ((Lines < 0 && Top >= FWindow->MaxTopIndex()) || (Lines > 0 && Top <= 0)) {
            FMouseDynamic.Stop();
            break;
        }
        if (D.Contains(mddVertical))
            Perform(WM_VSCROLL, Lines < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    }
    if (D.Contains(mddHorizontal)) {
        // Clamped at the left end here, as the position travels in the high word of WPARAM, where
        // a negative number would turn into a large one.
        const int Pos = std::max(0, GetScrollPos(Handle(), SB_HORZ) + FMouseDynamic.DeltaX());
        Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, Pos), 0);
    }
}
