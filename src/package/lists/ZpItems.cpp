/*
 * Keeps a tree as linked sibling chains below a hidden root, together with running totals of all
 * nodes and of shown nodes. AddNode links and Extract unlinks; moving and destroying a node rely
 * on them, while DeleteChildren cuts a whole chain loose at once. They adjust the totals through
 * ChangeInternalInfo_ItemsCount, which also marks the layout as stale. Marks gather in the
 * collection while an update section is open, and the outermost EndUpdate hands them to the view.
 * A node also has an array of its children, built on demand for indexed access and sorting, and
 * code that changes the chain has to clear it.
 */
#include "package/lists/ZpItems.h"

#include <utility>

// ---------------------------------------------------------------------------------------------
// TZpNode

TZpNode::TZpNode(TZpNodes *aOwner) : FOwner(aOwner)
{
}

// Extract has to come before DeleteChildren: it takes the whole subtree out of the totals and
// clears the owner in its nodes, so the children are then freed without being counted a second
// time.
TZpNode::~TZpNode()
{
    DoOnDeletion();
    if (FOwner)
        FOwner->MarkNodeAsDeletedOrRemoved(this);
    Extract();
    DeleteChildren();
    FChildNodeArray.clear();
    FOwner = nullptr;
    FParentNode = FNextSiblingNode = FPrevSiblingNode = FFirstChildNode = FLastChildNode = nullptr;
    FLevel = -1;
    FHasChildren = false;
    FStates = TZpNodeStates();
}

// Hides the root: a top-level node reports no parent although its FParentNode is set. Code that
// needs the real link reads the field.
TZpNode *TZpNode::GetParent() const
{
    if (!FParentNode || (FOwner && FParentNode == FOwner->FRootNode))
        return nullptr;
    return FParentNode;
}

// Takes the first child, else climbs to the nearest node with a following sibling, starting with
// this one. The climb may pass through the root, which has no siblings, so the last node yields
// null.
TZpNode *TZpNode::GetNext() const
{
    if (FFirstChildNode)
        return FFirstChildNode;
    for (const TZpNode *N = this; N; N = N->FParentNode)
        if (N->FNextSiblingNode)
            return N->FNextSiblingNode;
    return nullptr;
}

// The predecessor is the deepest last descendant of the previous sibling, else the parent. With B
// and C under A, followed by D, the node before D is C and the node before B is A.
TZpNode *TZpNode::GetPrev() const
{
    if (TZpNode *N = FPrevSiblingNode) {
        while (N->FLastChildNode)
            N = N->FLastChildNode;
        return N;
    }
    return GetParent();
}

TZpNode *TZpNode::GetNextVisible() const
{
    if (!IsNodeVisible())
        return nullptr;
    if (FFirstChildNode && GetExpanded())
        return FFirstChildNode;
    // All ancestors of a shown node are expanded, so the next sibling found on the climb is shown
    // as well.
    for (const TZpNode *N = this; N; N = N->FParentNode)
        if (N->FNextSiblingNode)
            return N->FNextSiblingNode;
    return nullptr;
}

TZpNode *TZpNode::GetPrevVisible() const
{
    if (!IsNodeVisible())
        return nullptr;
    if (TZpNode *N = FPrevSiblingNode) {
        while (N->FLastChildNode && N->GetExpanded())
            N = N->FLastChildNode;
        return N;
    }
    return GetParent();
}

// Runs on to the last shown node of the whole collection, not just of this subtree. A hidden node
// returns itself.
TZpNode *TZpNode::GetLastVisibleNode()
{
    TZpNode *N = this;
    while (TZpNode *Next = N->GetNextVisible())
        N = Next;
    return N;
}

// An empty array means "not built", and a filled one is trusted by GetCount and GetItem. Linking
// or unlinking a child must therefore clear the parent's array, or both would answer from the old
// chain.
void TZpNode::BuildChildCache()
{
    if (!FChildNodeArray.empty() || !FFirstChildNode)
        return;
    FChildNodeArray.reserve(size_t(GetCount()));
    for (TZpNode *C = FFirstChildNode; C; C = C->FNextSiblingNode)
        FChildNodeArray.push_back(C);
}

TZpNode *TZpNode::GetItem(std::int64_t Index)
{
    BuildChildCache();
    if (Index < 0 || Index >= std::int64_t(FChildNodeArray.size()))
        return nullptr;
    return FChildNodeArray[size_t(Index)];
}

std::int64_t TZpNode::IndexOf(const TZpNode *Child) const
{
    if (!Child || Child->FParentNode != this)
        return -1;
    return Child->GetIndex();
}

bool TZpNode::HasAsParent(const TZpNode *Node) const
{
    if (!Node)
        return true;
    for (const TZpNode *P = FParentNode; P; P = P->FParentNode)
        if (P == Node)
            return true;
    return false;
}

std::int64_t TZpNode::GetCount() const
{
    if (!FChildNodeArray.empty())
        return std::int64_t(FChildNodeArray.size());
    std::int64_t N = 0;
    for (const TZpNode *C = FFirstChildNode; C; C = C->FNextSiblingNode)
        ++N;
    return N;
}

std::int64_t TZpNode::GetIndex() const
{
    std::int64_t N = 0;
    for (const TZpNode *S = FPrevSiblingNode; S; S = S->FPrevSiblingNode)
        ++N;
    return N;
}

// Counts the steps back to the first node, so the cost grows with the position. With B and C under
// A, followed by D, the walk from D visits D, C, B, A and gives 3.
std::int64_t TZpNode::GetAbsoluteIndex() const
{
    if (!FParentNode)
        return -1;
    std::int64_t N = -1;
    for (const TZpNode *P = this; P; P = P->GetPrev())
        ++N;
    return N;
}

std::int64_t TZpNode::GetVisibleCount() const
{
    // Walks the subtree, entering only expanded children: what shows below this node while it
    // is expanded.
    std::int64_t N = 0;
    const TZpNode *C = FFirstChildNode;
    while (C) {
        ++N;
        if (C->FFirstChildNode && C->GetExpanded()) {
            C = C->FFirstChildNode;
            continue;
        }
        // Climbs out of a finished branch to the nearest node with a following sibling. Arriving
        // back at this node ends the count; without that test it would run on into this node's own
        // siblings.
        while (C && C != this && !C->FNextSiblingNode)
            C = C->FParentNode;
        if (!C || C == this)
            break;
        C = C->FNextSiblingNode;
    }
    return N;
}

// Only ancestors below the root are asked, so neither the node's own expansion nor the root's flag
// matters. A node without a parent or an owner counts as visible, so callers that adjust totals
// check the owner first.
bool TZpNode::IsNodeVisible() const
{
    if (!FParentNode || !FOwner)
        return true;
    for (const TZpNode *P = FParentNode; P && P->FParentNode; P = P->FParentNode)
        if (!P->GetExpanded())
            return false;
    return true;
}

void TZpNode::SetHasChildren(bool Value)
{
    if (FHasChildren == Value)
        return;
    FHasChildren = Value;
    if (FOwner) {
        FOwner->SetImageIndexByType(this);
        FOwner->AddMark_RepaintNeeded();
    }
}

void TZpNode::SetExpanded(bool Value)
{
    if (Value == GetExpanded())
        return;
    if (Value)
        Expand(false);
    else
        Collapse(false);
}

// Depends on FHasChildren, not on the chain, so a node that only claims children can open too and
// adds 0 shown nodes. Children added by DoOnExpanded are counted by AddNode, as the flag is
// already set, and the recursion below still reaches them.
void TZpNode::Expand(bool Recurse)
{
    if (!FHasChildren)
        return;
    const TZpNodesUpdate Update(FOwner);
    if (!GetExpanded() && IsAllowedToExpand()) {
        FStates.Include(ansExpanded);
        // Under a collapsed ancestor only the flag changes. The nodes enter the visible total when
        // that ancestor opens, because GetVisibleCount follows the flags of the nodes below it.
        if (FOwner && IsNodeVisible())
            FOwner->ChangeInternalInfo_ItemsCount(0, GetVisibleCount());
        DoOnExpanded();
    }
    if (Recurse)
        for (TZpNode *C = FFirstChildNode; C; C = C->FNextSiblingNode)
            C->Expand(true);
}

// Children close first, and each takes off only what it showed. If A shows B and C, and B shows
// two leaves, B takes off 2 and then A the other 2, which makes the 4 nodes below A.
void TZpNode::Collapse(bool Recurse)
{
    const TZpNodesUpdate Update(FOwner);
    if (Recurse)
        for (TZpNode *C = FFirstChildNode; C; C = C->FNextSiblingNode)
            C->Collapse(true);
    if (GetExpanded() && IsAllowedToCollapse()) {
        if (FOwner && IsNodeVisible())
            FOwner->ChangeInternalInfo_ItemsCount(0, -GetVisibleCount());
        FStates.Exclude(ansExpanded);
        DoOnCollapsed();
    }
}

std::int64_t TZpNode::SubtreeCount() const
{
    std::int64_t N = 1;
    for (const TZpNode *D = FFirstChildNode; D && D != FNextSiblingNode;) {
        ++N;
        if (D->FFirstChildNode) {
            D = D->FFirstChildNode;
            continue;
        }
        while (D && D != this && !D->FNextSiblingNode)
            D = D->FParentNode;
        if (!D || D == this)
            break;
        D = D->FNextSiblingNode;
    }
    return N;
}

// Sets the owner and depth for the whole subtree, as both are stored in the nodes. A null owner
// makes later changes to these nodes bypass the collection's totals.
void TZpNode::SetOwnerAndLevels(TZpNodes *aOwner, std::int64_t aLevel)
{
    FOwner = aOwner;
    FLevel = aLevel;
    for (TZpNode *C = FFirstChildNode; C; C = C->FNextSiblingNode)
        C->SetOwnerAndLevels(aOwner, aLevel + 1);
}

void TZpNode::Extract()
{
    TZpNodes *Owner = FOwner;
    TZpNode *Parent = FParentNode;
    // Must be read before unlinking, since a node without a parent always reports itself visible.
    const bool WasVisible = Owner && IsNodeVisible();
    const bool HadParent = Parent != nullptr;
    if (Parent)
        Parent->ClearChildCache();
    if (Owner)
        Owner->MarkNodeAsDeletedOrRemoved(this);
    FOwner = nullptr;
    // Where a neighbour is missing, the parent's first or last pointer takes over its part. An
    // only child leaves both null.
    if (FPrevSiblingNode)
        FPrevSiblingNode->FNextSiblingNode = FNextSiblingNode;
    else if (Parent)
        Parent->FFirstChildNode = FNextSiblingNode;
    if (FNextSiblingNode)
        FNextSiblingNode->FPrevSiblingNode = FPrevSiblingNode;
    else if (Parent)
        Parent->FLastChildNode = FPrevSiblingNode;
    FParentNode = FNextSiblingNode = FPrevSiblingNode = nullptr;
    FLevel = 0;
    // A parent that loses its last child is closed, so children added later start out hidden until
    // it is expanded again.
    if (Parent && !Parent->FFirstChildNode) {
        Parent->FHasChildren = false;
        Parent->FStates.Exclude(ansExpanded);
    }
    if (!Owner)
        return;
    // Counts change only for a node its collection still held: the children that a parent's
    // DeleteChildren frees have been taken out of the counts already.
    const TZpNodesUpdate Update(Owner);
    const std::int64_t Descendants = SubtreeCount() - 1;
    std::int64_t Visible = 0;
    // The root is in neither total, hence the 0 for a node without a parent. A shown node with two
    // leaves takes 3 off the total, and 3 off the visible total when expanded but 1 when
    // collapsed.
    if (WasVisible)
        Visible = (HadParent ? 1 : 0) + (GetExpanded() ? GetVisibleCount() : 0);
    Owner->ChangeInternalInfo_ItemsCount(-((HadParent ? 1 : 0) + Descendants), -Visible);
    // The node's own parent and sibling links are already null, so GetNext cannot leave the
    // subtree.
    for (TZpNode *D = FFirstChildNode; D; D = D->GetNext()) {
        if (D == FNextSiblingNode)
            break;
        Owner->MarkNodeAsDeletedOrRemoved(D);
    }
    // Comes last because the steps above still need the subtree in its old state. Afterwards the
    // nodes can be freed or linked elsewhere without touching the old totals.
    SetOwnerAndLevels(nullptr, 0);
}

void TZpNode::DeleteChildren()
{
    if (!FFirstChildNode) {
        FHasChildren = false;
        FStates.Exclude(ansExpanded);
        return;
    }
    TZpNodes *Owner = FOwner;
    const TZpNodesUpdate Update(Owner);
    const bool WasExpanded = GetExpanded();
    std::int64_t Removed = 0;
    for (TZpNode *C = FFirstChildNode; C; C = C->FNextSiblingNode)
        Removed += C->SubtreeCount();
    // Taken while the chain and the expanded flag are still in place; both are reset just below.
    const std::int64_t RemovedVisible = (Owner && WasExpanded && IsNodeVisible()) ? GetVisibleCount() : 0;
    TZpNode *First = FFirstChildNode;
    ClearChildCache();
    // The chain is cut off before any child is freed, so the children's destructors find no parent
    // to relink and this node never points at a freed child.
    FFirstChildNode = FLastChildNode = nullptr;
    FHasChildren = false;
    FStates.Exclude(ansExpanded);
    if (Owner) {
        Owner->SetImageIndexByType(this);
        Owner->ChangeInternalInfo_ItemsCount(-Removed, -RemovedVisible);
    }
    for (TZpNode *C = First; C;) {
        // The successor is saved first because the child's links are cleared and the child is then
        // deleted.
        TZpNode *Next = C->FNextSiblingNode;
        if (Owner)
            Owner->MarkNodeAsDeletedOrRemoved(C);
        C->FParentNode = C->FNextSiblingNode = C->FPrevSiblingNode = nullptr;
        // The whole subtree leaves the counts here, so its nodes are freed as detached ones.
        C->SetOwnerAndLevels(nullptr, 0);
        delete C;
        C = Next;
    }
}

// The node must come from new, and the caller must not touch it afterwards.
void TZpNode::Delete()
{
    delete this;
}

void TZpNode::Delete(std::int64_t Index)
{
    if (TZpNode *C = GetItem(Index))
        delete C;
}

void TZpNode::MoveTo(TZpNode *Destination, TZpNodeAttachMode Mode)
{
    // Moving a node below itself would cut the branch off in a ring. Destination is tested for
    // null first, because HasAsParent answers true for null and would block a move to the top
    // level.
    if (Destination == this || (Destination && Destination->HasAsParent(this)))
        return;
    if (Mode == anamAddChild && Destination && Destination == FParentNode)
        return;
    // Extract clears FOwner, so the collection is remembered here for AddNode. The section around
    // both steps keeps the view from being called while the node is detached.
    TZpNodes *Owner = FOwner;
    if (!Owner)
        return;
    const TZpNodesUpdate Update(Owner);
    Extract();
    Owner->AddNode(this, Destination, Mode);
    if (FParentNode) {
        FParentNode->FHasChildren = true;
        FParentNode->Expand(false);
    }
}

std::int64_t TZpNode::CompareChildren(TZpNode *A, TZpNode *B)
{
    if (IsAssignedOnCompareEvent() && FOwner)
        return FOwner->CompareExternal(A, B);
    return CompareInternal(A, B);
}

// Quicksort on the child array; the sibling links are left alone until Sort relinks them. It is
// not stable: A, B, C that all compare 0 come out as C, B, A.
void TZpNode::SortChildren(std::int64_t L, std::int64_t R)
{
    TZpNodeArray &Items = FChildNodeArray;
    std::int64_t I = L, J = R;
    // The pivot is held as a node pointer, so swaps that move its slot do not change what the
    // others are compared with.
    TZpNode *Pivot = Items[size_t((L + R) / 2)];
    do {
        // The limits I < R and J > L keep both indexes inside the range even if the comparison
        // contradicts itself.
        while (I < R && CompareChildren(Items[size_t(I)], Pivot) < 0)
            ++I;
        while (J > L && CompareChildren(Pivot, Items[size_t(J)]) < 0)
            --J;
        if (I <= J) {
            std::swap(Items[size_t(I)], Items[size_t(J)]);
            ++I;
            --J;
        }
    } while (I <= J);
    if (L < J)
        SortChildren(L, J);
    if (I < R)
        SortChildren(I, R);
}

bool TZpNode::Sort(bool aRecurse)
{
    const TZpNodesUpdate Update(FOwner);
    if (aRecurse)
        for (TZpNode *C = FFirstChildNode; C; C = C->FNextSiblingNode)
            C->Sort(true);
    if (!FFirstChildNode || FFirstChildNode == FLastChildNode)
        return true;
    // Sorting starts from a fresh array in chain order. Comparisons must not add or remove
    // children of this node, since that would clear the array being sorted and relinked.
    ClearChildCache();
    BuildChildCache();
    struct TRelink
    {
        TZpNode *Node;
        ~TRelink()
        {
            // The chain follows the cache also when a comparison failed half-way.
            TZpNodeArray &A = Node->FChildNodeArray;
            for (size_t i = 0; i < A.size(); ++i) {
                A[i]->FPrevSiblingNode = i > 0 ? A[i - 1] : nullptr;
                A[i]->FNextSiblingNode = i + 1 < A.size() ? A[i + 1] : nullptr;
            }
            Node->FFirstChildNode = A.front();
            Node->FLastChildNode = A.back();
        }
    } Relink{this};
    // Relink was declared after the update section, so it is destroyed first: the chain is in its
    // new order before the view can be asked for a layout.
    SortChildren(0, std::int64_t(FChildNodeArray.size()) - 1);
    if (FOwner)
        FOwner->AddMark_RecalcOfRectsNeeded();
    return true;
}

// Works together with AssignTo, which copies one node and calls this again for its children. New
// nodes are appended, so children that Dest already has stay.
void TZpNode::CopySubtreeTo(TZpNode *Dest)
{
    TZpNodes *DestOwner = Dest->FOwner;
    if (!DestOwner)
        return;
    const bool DestIsRoot = Dest == DestOwner->FRootNode;
    for (TZpNode *C = FFirstChildNode; C; C = C->FNextSiblingNode) {
        TZpNode *Copy = DestOwner->AddChild(DestIsRoot ? nullptr : Dest);
        C->AssignTo(Copy);
    }
}

void TZpNode::AssignTo(TPersistent *Dest)
{
    auto *D = dynamic_cast<TZpNode *>(Dest);
    if (!D) {
        TPersistent::AssignTo(Dest);
        return;
    }
    const TZpNodesUpdate Update(FOwner);
    if (FOwner)
        FOwner->AddMark_RepaintNeeded();
    D->FHasChildren = FHasChildren;
    D->FStates.Exclude(ansExpanded);
    AssignMeTo(D);
    CopySubtreeTo(D);
}

// ---------------------------------------------------------------------------------------------
// TZpNodes

TZpNodes::TZpNodes(TPersistent *aOwner, TZpNodeClass aNodeClass) : FOwner(aOwner), FNodeClass(std::move(aNodeClass))
{
    // The root keeps its initial level of -1, which puts top-level nodes at level 0. It is made in
    // the body because NewNode needs FNodeClass to be set.
    FRootNode = NewNode();
    FRootNode->FStates.Include(ansExpanded);
}

TZpNodes::~TZpNodes()
{
    // Set first, so that EndUpdate and MarkNodeAsDeletedOrRemoved do not call the view during the
    // teardown.
    FInternalStates.Include(atnisDestroying);
    Clear();
    delete FRootNode;
    FRootNode = nullptr;
    FItemsCount = FVisibleItemsCount = FUpdateCount = 0;
}

// The factory must return a node, as the result is used at once. The owner is set here again in
// case the factory did not pass it on.
TZpNode *TZpNodes::NewNode()
{
    TZpNode *N = FNodeClass ? FNodeClass(this) : new TZpNode(this);
    N->FOwner = this;
    return N;
}

// The owner may be any persistent object. If it does not implement the interface, or is null,
// notices to a view are dropped.
IZpNodesOwner *TZpNodes::ViewOwner() const
{
    return dynamic_cast<IZpNodesOwner *>(FOwner);
}

void TZpNodes::BeginUpdate()
{
    ++FUpdateCount;
}

void TZpNodes::EndUpdate()
{
    if (--FUpdateCount > 0)
        return;
    FUpdateCount = 0;
    if (FInternalStates.Contains(atnisDestroying))
        return;
    // The marks are copied and cleared before the view is called, so marks raised inside its
    // callbacks open a new section instead of being wiped. Three additions in one outer section
    // lead to one layout and one repaint.
    const TZpNodesInternalStates States = FInternalStates;
    FInternalStates = TZpNodesInternalStates();
    UpdateSectionEnded(States);
}

void TZpNodes::UpdateSectionEnded(TZpNodesInternalStates aInternalStates)
{
    IZpNodesOwner *View = ViewOwner();
    if (!View)
        return;
    // The layout comes before the repaint, so that drawing can rely on the new rectangles.
    if (aInternalStates.Contains(atnisRecalcOfRectsNeeded))
        View->RecalcRects();
    if (aInternalStates.Contains(atnisRepaintNeeded))
        View->InvalidateItems();
}

void TZpNodes::AddMark_RepaintNeeded()
{
    // A section of its own makes the mark reach the view at once when no other section is open,
    // and wait for the outer one otherwise.
    const TZpNodesUpdate Update(this);
    FInternalStates.Include(atnisRepaintNeeded);
}

void TZpNodes::AddMark_RecalcOfRectsNeeded()
{
    const TZpNodesUpdate Update(this);
    FInternalStates.Include(atnisRecalcOfRectsNeeded);
    FInternalStates.Include(atnisRepaintNeeded);
}

void TZpNodes::AddMark_FirstItemAdded()
{
    if (IZpNodesOwner *View = ViewOwner())
        View->AddMark_FirstItemAdded();
}

void TZpNodes::ChangeInternalInfo_ItemsCount(std::int64_t Add, std::int64_t AddVisible)
{
    const TZpNodesUpdate Update(this);
    // Only growth from zero raises the first-item notice, and the totals are already updated when
    // the view receives it.
    if (FItemsCount == 0 && Add > 0) {
        FItemsCount += Add;
        FVisibleItemsCount += AddVisible;
        AddMark_FirstItemAdded();
    } else {
        FItemsCount += Add;
        FVisibleItemsCount += AddVisible;
    }
    AddMark_RecalcOfRectsNeeded();
}

void TZpNodes::MarkNodeAsDeletedOrRemoved(TZpNode *Node)
{
    if (FInternalStates.Contains(atnisDestroying))
        return;
    if (IZpNodesOwner *View = ViewOwner())
        View->MarkNodeAsDeletedOrRemoved(Node);
}

void TZpNodes::MakeNodeVisible(TZpNode *Node)
{
    if (IZpNodesOwner *View = ViewOwner())
        View->MakeNodeVisible(Node);
}

TZpNode *TZpNodes::AddNode(TZpNode *Node, TZpNode *Relative, TZpNodeAttachMode Mode)
{
    const TZpNodesUpdate Update(this);
    if (Node && (Node->FParentNode || Node->FOwner))
        Node->Extract();
    if (!Node)
        Node = NewNode();
    // These modes read the links of Relative, so without one the node is appended at the top level
    // instead.
    if (!Relative && (Mode == anamInsert || Mode == anamInsertBefore || Mode == anamInsertAfter))
        Mode = anamAdd;
    TZpNode *Parent = nullptr;
    TZpNode *Before = nullptr; // the node goes before this one (nil: last)
    switch (Mode) {
    case anamAdd:
        Parent = Relative ? Relative->FParentNode : FRootNode;
        break;
    case anamAddFirst:
        Parent = Relative ? Relative->FParentNode : FRootNode;
        Before = Parent ? Parent->FFirstChildNode : nullptr;
        break;
    case anamAddChild:
        Parent = Relative ? Relative : FRootNode;
        break;
    case anamAddChildFirst:
        Parent = Relative ? Relative : FRootNode;
        Before = Parent->FFirstChildNode;
        break;
    case anamInsert:
    case anamInsertBefore:
        Parent = Relative->FParentNode;
        Before = Relative;
        break;
    case anamInsertAfter:
        Parent = Relative->FParentNode;
        Before = Relative->FNextSiblingNode;
        break;
    }
    if (!Parent)
        Parent = FRootNode;
    try {
        Node->FParentNode = Parent;
        if (Before) {
            Node->FPrevSiblingNode = Before->FPrevSiblingNode;
            Node->FNextSiblingNode = Before;
            if (Before->FPrevSiblingNode)
                Before->FPrevSiblingNode->FNextSiblingNode = Node;
            else
                Parent->FFirstChildNode = Node;
            Before->FPrevSiblingNode = Node;
        } else {
            Node->FPrevSiblingNode = Parent->FLastChildNode;
            Node->FNextSiblingNode = nullptr;
            if (Parent->FLastChildNode)
                Parent->FLastChildNode->FNextSiblingNode = Node;
            else
                Parent->FFirstChildNode = Node;
            Parent->FLastChildNode = Node;
        }
        // Owner and levels follow the linking and precede the counting, because IsNodeVisible
        // answers true for a node without an owner. A node that arrives with a subtree brings all
        // of it along.
        Node->SetOwnerAndLevels(this, Parent->FLevel + 1);
        Parent->FHasChildren = true;
        Parent->ClearChildCache();
        SetImageIndexByType(Parent);
        SetImageIndexByType(Node);
        // An expanded node with two leaves adds 3 to both totals under an open parent; under a
        // closed one it adds 3 and 0.
        const std::int64_t Visible =
            Node->IsNodeVisible() ? 1 + (Node->GetExpanded() ? Node->GetVisibleCount() : 0) : 0;
        ChangeInternalInfo_ItemsCount(Node->SubtreeCount(), Visible);
        Node->DoOnAddition();
    } catch (...) {
        // If DoOnAddition throws, the node is already linked and counted; its destructor unlinks
        // it and takes the counts back. A node passed in by the caller is gone too.
        delete Node;
        throw;
    }
    AddMark_RecalcOfRectsNeeded();
    return Node;
}

void TZpNodes::Clear()
{
    // An already empty collection returns here and sends the view no notices.
    if (!FRootNode || (!FRootNode->FFirstChildNode && FItemsCount == 0))
        return;
    // This outer section holds back the layout and repaint calls until the new root is in place.
    // FClearing is reset before the section closes, so those calls already see Clearing() as
    // false.
    const TZpNodesUpdate Update(this);
    FClearing = true;
    struct TClearingEnd
    {
        bool &Flag;
        ~TClearingEnd() { Flag = false; }
    } ClearingEnd{FClearing};
    delete FRootNode;
    FRootNode = NewNode();
    FRootNode->FStates.Include(ansExpanded);
    FItemsCount = FVisibleItemsCount = 0;
    FInternalStates.Include(atnisRecalcOfRectsNeeded);
    FInternalStates.Include(atnisRepaintNeeded);
}

void TZpNodes::Delete(TZpNode *Node)
{
    delete Node;
}

// The index counts top-level nodes only, not positions in the flattened tree. Out of range gives
// null, and deleting null does nothing.
void TZpNodes::Delete(std::int64_t Index)
{
    delete GetNodeFromIndex(Index);
}

void TZpNodes::Sort(bool aRecurse)
{
    FRootNode->Sort(aRecurse);
}

TZpNode *TZpNodes::GetFirstNode() const
{
    return FRootNode ? FRootNode->FFirstChildNode : nullptr;
}

// The last top-level node, which need not be the last in tree order, as it may have children.
TZpNode *TZpNodes::GetLastNode() const
{
    return FRootNode ? FRootNode->FLastChildNode : nullptr;
}

// Counterpart of GetAbsoluteIndex: steps through expanded and collapsed branches alike, and gives
// null past the end.
TZpNode *TZpNodes::GetNodeFromAbsoluteIndex(std::int64_t Index) const
{
    if (Index < 0)
        return nullptr;
    TZpNode *N = GetFirstNode();
    for (; N && Index > 0; --Index)
        N = N->GetNext();
    return N;
}

TZpNode *TZpNodes::GetNodeFromIndex(std::int64_t Index) const
{
    return FRootNode->GetItem(Index);
}

void TZpNodes::FullExpand()
{
    const TZpNodesUpdate Update(this);
    for (TZpNode *N = GetFirstNode(); N; N = N->FNextSiblingNode)
        N->Expand(true);
}

void TZpNodes::FullCollapse()
{
    const TZpNodesUpdate Update(this);
    for (TZpNode *N = GetFirstNode(); N; N = N->FNextSiblingNode)
        N->Collapse(true);
}

void TZpNodes::AssignTo(TPersistent *Dest)
{
    auto *D = dynamic_cast<TZpNodes *>(Dest);
    if (!D) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // Clearing and refilling share one section, so the view of D lays out once, after the copy.
    const TZpNodesUpdate Update(D);
    D->Clear();
    FRootNode->CopySubtreeTo(D->FRootNode);
}
