// Tree nodes, the node collection, its node stream and its text form.
#include "package/lists/ZpTreeView.h"

#include "platform/LocaleCollation.h"
#include "platform/Streams.h"

#include <algorithm>

namespace {

// WriteData stores this byte after the node count, and ReadData refuses a stream with a different
// value.
constexpr std::uint8_t TreeStreamFormat = 2;
// The smallest node block: its size field and its head.
constexpr qint64 MinNodeBlock = 4 + TZpNodeInfoNew2::Size;

[[noreturn]] void NodeStreamError(const char *Code)
{
    // Code ends up in the message text alone, where it helps to tell which group of checks refused
    // the stream.
    throw EZpTreeNode(QStringLiteral("Internal error in TZpTreeNode - %1 !").arg(QLatin1String(Code)));
}

qint64 BytesLeft(TStream *Stream)
{
    // The readers compare sizes and counts with this before they allocate or loop, so the stream
    // has to know its size and position.
    return Stream->Size() - Stream->Position();
}

// The level marks of a text line (tabs or blanks) and the text after them.
int SplitLevel(const QString &Line, QString &Text)
{
    // Each tab or blank counts as one level, so two tabs and "abc" give level 2 and the text
    // "abc".
    int Level = 0;
    while (Level < Line.size() && (Line[Level] == u'\t' || Line[Level] == u' '))
        ++Level;
    Text = Line.mid(Level);
    return Level;
}

// Calls Fn for every node below Root in flat order, without recursion and without asking each
// node for its ancestors.
template <class F>
void ForSubtree(const TZpTreeNode *Root, F Fn)
{
    // Depth counts the steps below Root. Climbing stops at 0, which keeps the walk from going on
    // to Root's own siblings. Fn is called before the node's children and siblings are looked up,
    // so it must not delete the node it gets.
    const TZpTreeNode *N = Root;
    int Depth = 0;
    while (true) {
        if (TZpTreeNode *C = N->GetFirstChild()) {
            N = C;
            ++Depth;
        } else {
            while (Depth > 0 && !N->GetNextSibling()) {
                N = N->GetParent();
                --Depth;
            }
            if (Depth == 0)
                return;
            N = N->GetNextSibling();
        }
        Fn(const_cast<TZpTreeNode *>(N));
    }
}

// A state image index in the item's state bits: none for a negative one.
UINT StateImageBits(int Index)
{
    // The state image index sits in bits 12 to 15: index 3 becomes 0x3000, and 16 is cut to 0 by
    // the mask. Index 0 also means no image.
    return Index >= 0 ? (UINT(Index) << 12) & TVIS_STATEIMAGEMASK : 0;
}

TZpTreeNode *NodeOf(LPARAM Param)
{
    // The lParam of an item holds the pointer to its node; an lParam of 0 gives nullptr.
    return reinterpret_cast<TZpTreeNode *>(Param);
}

} // namespace

void TreeViewError(const QString &Msg)
{
    throw EZpTreeViewError(Msg);
}

void TreeViewErrorFmt(const QString &Msg, const QStringList &Args)
{
    // Each arg call fills the lowest numbered marker still in the text, so Args go in the order of
    // %1, %2 and so on.
    QString S = Msg;
    for (const QString &A : Args)
        S = S.arg(A);
    throw EZpTreeViewError(S);
}

int DefaultTreeViewSort(LPARAM Node1, LPARAM Node2, LPARAM lParam)
{
    // The control passes the lParams of two items, which are their nodes. An OnCompare handler
    // decides alone; without one the texts are compared by the user's locale, with a missing node
    // counting as an empty text.
    TZpTreeNode *N1 = NodeOf(Node1), *N2 = NodeOf(Node2);
    TCustomZpTreeView *TV = N1 ? N1->TreeView() : nullptr;
    if (TV && TV->OnCompare) {
        int Compare = 0;
        TV->OnCompare(TV, N1, N2, int(lParam), Compare);
        return Compare;
    }
    return UserLocaleCompareStr(N1 ? N1->Text() : QString(), N2 ? N2->Text() : QString());
}

// =============================================================================================
// TZpTreeNode

TZpTreeNode::TZpTreeNode(TZpTreeNodes *AOwner) : FOwner(AOwner) {}

TZpTreeNode::~TZpTreeNode()
{
    TCustomZpTreeView *T = TreeView();
    // The parent is looked up before atnsDeleting is set, because the navigation methods return
    // nullptr for a node that is being deleted.
    TZpTreeNode *P = GetParent();
    // Removing a node shifts the flat indexes after it, and the cached node may be this one.
    FOwner->ClearCache();
    FState.Include(atnsDeleting);
    T->RemoveFromSelection(this);
    if (FItemId) {
        // The parent loses its button with its last child.
        if (P && !P->Deleting()) {
            // The item is still in the control here, so a parent about to lose its last child
            // still counts 1. The comparison with the first child makes sure that this one child
            // is the node being deleted.
            const int N = P->Count();
            if (N == 0 || (N == 1 && P->GetFirstChild() == this)) {
                P->SetExpanded(false);
                P->SetHasChildren(false);
            }
        }
    }
    if (!T->FRecreating)
        T->Delete(this);
    if (FItemId) {
        // The control removes the child items together with this one. The handle is cleared
        // afterwards so that nothing can use it again.
        const HTREEITEM Item = FItemId;
        T->TV(TVM_DELETEITEM, 0, LPARAM(Item));
        FItemId = nullptr;
    }
}

TCustomZpTreeView *TZpTreeNode::TreeView() const
{
    return FOwner->Owner();
}

LRESULT TZpTreeNode::TV(UINT Msg, WPARAM WParam, LPARAM LParam) const
{
    return TreeView()->TV(Msg, WParam, LParam);
}

TZpTreeNode *TZpTreeNode::Next(UINT Code) const
{
    // All moves to a parent, child or sibling come through here. A node without an item, or one
    // being deleted, has no neighbours, and this is what ends the walks built on these methods.
    if (!FItemId || Deleting())
        return nullptr;
    return FOwner->GetNode(reinterpret_cast<HTREEITEM>(TV(TVM_GETNEXTITEM, Code, LPARAM(FItemId))));
}

TZpTreeNode *TZpTreeNode::GetParent() const { return Next(TVGN_PARENT); }
TZpTreeNode *TZpTreeNode::GetFirstChild() const { return Next(TVGN_CHILD); }
TZpTreeNode *TZpTreeNode::GetNextSibling() const { return Next(TVGN_NEXT); }
TZpTreeNode *TZpTreeNode::GetPrevSibling() const { return Next(TVGN_PREVIOUS); }

TZpTreeNode *TZpTreeNode::GetLastChild() const
{
    // The walk passes every child, so its cost grows with their number.
    TZpTreeNode *N = GetFirstChild();
    if (N)
        for (TZpTreeNode *S = N->GetNextSibling(); S; S = S->GetNextSibling())
            N = S;
    return N;
}

TZpTreeNode *TZpTreeNode::GetNextVisible() const
{
    // The control finds the next visible item just for an item that is visible itself, so this is
    // checked first.
    return IsNodeVisible() ? Next(TVGN_NEXTVISIBLE) : nullptr;
}

TZpTreeNode *TZpTreeNode::GetPrevVisible() const
{
    return IsNodeVisible() ? Next(TVGN_PREVIOUSVISIBLE) : nullptr;
}

TZpTreeNode *TZpTreeNode::GetNext() const
{
    if (TZpTreeNode *C = GetFirstChild())
        return C;
    // Without children the next node in flat order is the next sibling of the node itself or of
    // its nearest ancestor that has one. With A holding B, B holding C, and D after A, the next of
    // C is D.
    for (const TZpTreeNode *N = this; N; N = N->GetParent())
        if (TZpTreeNode *S = N->GetNextSibling())
            return S;
    return nullptr;
}

TZpTreeNode *TZpTreeNode::GetPrev() const
{
    // The mirror of GetNext: the deepest last descendant of the previous sibling, or the parent
    // when the node is a first child. With A holding B, B holding C, and D after A, the previous
    // of D is C.
    TZpTreeNode *N = GetPrevSibling();
    if (!N)
        return GetParent();
    while (TZpTreeNode *L = N->GetLastChild())
        N = L;
    return N;
}

int TZpTreeNode::Count() const
{
    // Counts direct children by walking them, so callers that just need to know whether there is
    // exactly one use CompareCount.
    int N = 0;
    for (TZpTreeNode *C = GetFirstChild(); C; C = C->GetNextSibling())
        ++N;
    return N;
}

TZpTreeNode *TZpTreeNode::Item(int Index) const
{
    TZpTreeNode *C = GetFirstChild();
    for (int i = 0; i < Index && C; ++i)
        C = C->GetNextSibling();
    // An index equal to or past the number of children raises an error instead of returning
    // nullptr.
    if (!C && Index >= 0)
        TreeViewError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return C;
}

void TZpTreeNode::SetItem(int Index, TZpTreeNode *Value)
{
    // Copies the values of Value into the child that is already there; the child keeps its
    // identity and its place.
    Item(Index)->Assign(Value);
}

int TZpTreeNode::IndexOf(TZpTreeNode *Value) const
{
    int i = 0;
    for (TZpTreeNode *C = GetFirstChild(); C; C = C->GetNextSibling(), ++i)
        if (C == Value)
            return i;
    return -1;
}

int TZpTreeNode::Index() const
{
    // Starts at -1 because the node itself is counted too, which gives a first child index 0.
    int i = -1;
    for (const TZpTreeNode *N = this; N; N = N->GetPrevSibling())
        ++i;
    return i;
}

int TZpTreeNode::AbsoluteIndex() const
{
    // The cache answers at once for the node last reached by index. Other nodes walk back to the
    // start of the tree, one GetPrev for each node before them, so calling this in a loop over a
    // large tree is slow.
    if (FOwner->FNodeCache.CacheNode == this)
        return FOwner->FNodeCache.CacheIndex;
    if (!FItemId || Deleting())
        return -1;
    int i = 0;
    for (const TZpTreeNode *N = GetPrev(); N; N = N->GetPrev())
        ++i;
    return i;
}

int TZpTreeNode::Level() const
{
    // Top-level nodes have level 0, as they have no parent node.
    int L = 0;
    for (const TZpTreeNode *P = GetParent(); P; P = P->GetParent())
        ++L;
    return L;
}

bool TZpTreeNode::HasAsParent(TZpTreeNode *Value) const
{
    // nullptr stands for the root above the top-level nodes, and each node lies below that.
    if (!Value)
        return true;
    for (const TZpTreeNode *P = GetParent(); P; P = P->GetParent())
        if (P == Value)
            return true;
    return false;
}

bool TZpTreeNode::IsNodeVisible() const
{
    if (!FItemId || Deleting())
        return false;
    // The message takes the item handle in the same structure that it fills with the rectangle, so
    // hItem is set before the call. It returns 0 for an item that is not visible, for instance one
    // under a collapsed parent.
    TTVItemRect R;
    R.hItem = FItemId;
    return TV(TVM_GETITEMRECT, 1, LPARAM(&R)) != 0;
}

TRect TZpTreeNode::DisplayRect(bool TextOnly) const
{
    TTVItemRect R;
    // Without an item the rectangle is returned as the structure was created.
    if (!FItemId || Deleting())
        return R.rc;
    R.hItem = FItemId;
    TV(TVM_GETITEMRECT, TextOnly ? 1 : 0, LPARAM(&R));
    return R.rc;
}

bool TZpTreeNode::CompareCount(int CompareMe) const
{
    // Stops as soon as there is one child too many: asked for 1 on a node with 500 children, it
    // returns at the second.
    int N = 0;
    for (TZpTreeNode *C = GetFirstChild(); C; C = C->GetNextSibling())
        if (++N > CompareMe)
            return false;
    return N == CompareMe;
}

QString TZpTreeNode::GetPath() const
{
    // The walk goes upwards, so each ancestor is put in front: C below B below A gives A\B\C, the
    // form that NodeByPath takes.
    QString S = FText;
    for (const TZpTreeNode *P = GetParent(); P; P = P->GetParent())
        S = P->FText + u'\\' + S;
    return S;
}

TZpTreeNode *TZpTreeNode::NodeByName(const QString &Name) const
{
    // The last child of that name.
    for (TZpTreeNode *C = GetLastChild(); C; C = C->GetPrevSibling())
        if (C->FText == Name)
            return C;
    return nullptr;
}

TZpTreeNode *TZpTreeNode::NodeByPath(const QString &Path) const
{
    // Takes one segment per call: for B\C it finds the child B and asks it for C. An empty rest
    // gives nullptr, so a path with a closing separator finds no node.
    const qsizetype Sep = Path.indexOf(u'\\');
    if (Sep < 0)
        return Path.isEmpty() ? nullptr : NodeByName(Path);
    TZpTreeNode *N = NodeByName(Path.left(Sep));
    return N ? N->NodeByPath(Path.mid(Sep + 1)) : nullptr;
}

void TZpTreeNode::ExpandPath(const QString &Path)
{
    // A walk, not recursion: a long path must not exhaust the stack.
    TZpTreeNode *N = this;
    QString Rest = Path;
    while (N) {
        // Each node is expanded before the next segment is looked up. For B\C this opens the node
        // itself, then B, then C. If a segment is missing the walk ends there, and what was opened
        // before it stays open.
        N->SetExpanded(true);
        if (Rest.isEmpty())
            return;
        const qsizetype Sep = Rest.indexOf(u'\\');
        const QString Seg = Sep < 0 ? Rest : Rest.left(Sep);
        Rest = Sep < 0 ? QString() : Rest.mid(Sep + 1);
        N = N->NodeByName(Seg);
        if (N && Sep < 0) {
            N->SetExpanded(true);
            return;
        }
    }
}

// ---- state

bool TZpTreeNode::GetState(TZpNodeState S) const
{
    if (!FItemId || Deleting())
        return false;
    // Indexed by TZpNodeState, so the order must follow that enum; SetStateBit has the same table.
    static constexpr UINT Bits[] = {TVIS_CUT, TVIS_DROPHILITED, TVIS_FOCUSED, TVIS_SELECTED, TVIS_EXPANDED};
    return TV(TVM_GETITEMSTATE, WPARAM(FItemId), Bits[S]) != 0;
}

void TZpTreeNode::SetStateBit(TZpNodeState S, bool Value)
{
    if (!FItemId || Deleting())
        return;
    static constexpr UINT Bits[] = {TVIS_CUT, TVIS_DROPHILITED, TVIS_FOCUSED, TVIS_SELECTED, TVIS_EXPANDED};
    TTVItem I;
    I.mask = TVIF_STATE | TVIF_HANDLE;
    I.hItem = FItemId;
    // The mask limits the change to this one bit, leaving the item's other states as they are.
    I.stateMask = Bits[S];
    I.state = Value ? Bits[S] : 0;
    TV(TVM_SETITEM, 0, LPARAM(&I));
}

void TZpTreeNode::SetSelectedBit(bool Value)
{
    // Writes just the item's selected bit. SetSelected, in contrast, moves the caret of the
    // control.
    SetStateBit(ansSelected, Value);
}

void TZpTreeNode::SetFocused(bool Value)
{
    SetStateBit(ansFocused, Value);
}

void TZpTreeNode::SetCut(bool Value)
{
    SetStateBit(ansCut, Value);
}

bool TZpTreeNode::HasChildren() const
{
    if (!FItemId || Deleting())
        return false;
    TTVItem I;
    I.mask = TVIF_CHILDREN | TVIF_HANDLE;
    I.hItem = FItemId;
    TV(TVM_GETITEM, 0, LPARAM(&I));
    // This is the flag that gives the item its button, not a count of child nodes. The two can
    // differ, for example after SetHasChildren(true) on a node without children.
    return I.cChildren > 0;
}

void TZpTreeNode::SetHasChildren(bool Value)
{
    if (!FItemId || Deleting())
        return;
    TTVItem I;
    I.mask = TVIF_CHILDREN | TVIF_HANDLE;
    I.hItem = FItemId;
    // Shows or hides the button; no child nodes are added or removed.
    I.cChildren = Value ? 1 : 0;
    TV(TVM_SETITEM, 0, LPARAM(&I));
}

void TZpTreeNode::SetSelected(bool Value)
{
    if (!FItemId || Deleting())
        return;
    TCustomZpTreeView *T = TreeView();
    if (Value == Selected()) {
        // With several nodes selected, setting an already selected one still goes to the view's
        // Select, with no shift keys.
        if (Value && T->MultiSelect() && T->SelectionCount() > 1)
            T->Select(this, TShiftState());
        return;
    }
    if (Value)
        TV(TVM_SELECTITEM, TVGN_CARET, LPARAM(FItemId));
    else if (TV(TVM_GETNEXTITEM, TVGN_CARET, 0) == LRESULT(FItemId))
        TV(TVM_SELECTITEM, TVGN_CARET, 0);
}

void TZpTreeNode::SetExpanded(bool Value)
{
    // Setting the state the node already has raises no expand or collapse events.
    if (Value == Expanded())
        return;
    if (Value)
        Expand(false);
    else
        Collapse(false);
}

void TZpTreeNode::Expand(bool Recurse)
{
    ExpandItem(true, Recurse);
}

void TZpTreeNode::Collapse(bool Recurse)
{
    ExpandItem(false, Recurse);
}

void TZpTreeNode::ExpandItem(bool Expand, bool Recurse)
{
    if (!FItemId || Deleting())
        return;
    if (!Recurse) {
        DoExpandItem(Expand);
        return;
    }
    // The node, then its subtree in flat order.
    TCustomZpTreeView *T = TreeView();
    // Inside an open update section painting is already off, and turning it on at the end here
    // would break into that section.
    const bool Redraw = FOwner->FUpdateCount == 0;
    if (Redraw)
        T->TV(WM_SETREDRAW, 0);
    TryFinally(
        [&] {
            DoExpandItem(Expand);
            ForSubtree(this, [Expand](TZpTreeNode *N) { N->DoExpandItem(Expand); });
        },
        [&] {
            if (Redraw)
                T->TV(WM_SETREDRAW, 1);
        });
}

void TZpTreeNode::DoExpandItem(bool Expand)
{
    TCustomZpTreeView *T = TreeView();
    // The flag is cleared afterwards just when this call set it, so a nested expansion from one of
    // the events leaves the outer call's flag alone.
    const bool Was = T->FStates.Contains(aetsManualNotify);
    T->FStates.Include(aetsManualNotify);
    TryFinally(
        [&] {
            if (Expand) {
                // HasChildren reads the item's flag, so a node that is flagged but still without
                // child nodes also gets its CanExpand call. A refusal there leaves the item as it
                // is.
                if (HasChildren() && T->CanExpand(this)) {
                    T->Expand(this);
                    TV(TVM_EXPAND, TVE_EXPAND, LPARAM(FItemId));
                }
            } else if (T->CanCollapse(this)) {
                T->Collapse(this);
                TV(TVM_EXPAND, TVE_COLLAPSE, LPARAM(FItemId));
            }
        },
        [&] {
            if (!Was)
                T->FStates.Exclude(aetsManualNotify);
        });
}

void TZpTreeNode::MakeVisible()
{
    if (FItemId && !Deleting())
        TV(TVM_ENSUREVISIBLE, 0, LPARAM(FItemId));
}

// ---- values

void TZpTreeNode::Resort(bool ForData)
{
    TCustomZpTreeView *T = TreeView();
    // Sorts the siblings again after a change. New data matters just with an OnCompare handler,
    // because the default comparison looks at the texts alone.
    const TZpSortType S = T->SortType();
    const bool Sort = ForData ? (S == astData || S == astBoth) && T->OnCompare : (S == astText || S == astBoth);
    if (!Sort)
        return;
    // The nodes to sort are the children of the parent, or the top-level nodes when there is none.
    if (TZpTreeNode *P = GetParent())
        P->AlphaSort(false);
    else
        T->AlphaSort(false);
}

void TZpTreeNode::SetText(const QString &S)
{
    if (Deleting() || S == FText)
        return;
    // The node holds the text and the item asks for it through a callback, so the field has to
    // change before the control is told.
    FText = S;
    if (!FItemId)
        return;
    // The update section keeps the text change and a possible sort to one repaint.
    FOwner->BeginUpdate();
    TryFinally(
        [&] {
            TTVItem I;
            I.mask = TVIF_TEXT | TVIF_HANDLE;
            I.hItem = FItemId;
            I.pszText = LPSTR_TEXTCALLBACK;
            TV(TVM_SETITEM, 0, LPARAM(&I));
            Resort(false);
        },
        [&] { FOwner->EndUpdate(); });
}

void TZpTreeNode::SetData(std::intptr_t Value)
{
    if (Deleting() || Value == FData)
        return;
    FData = Value;
    // A node without an item has no place among siblings yet, so there is nothing to sort.
    if (FItemId)
        Resort(true);
}

void TZpTreeNode::SetImage(int &Field, int Value, UINT Mask)
{
    // The node keeps the index; the item takes it (the normal image as a callback, asked for
    // when painted), and the tree is painted again.
    if (Deleting() || Value == Field)
        return;
    Field = Value;
    if (!FItemId)
        return;
    TTVItem I;
    // All three image fields are filled in, but Mask lets the control take just the one that
    // changed.
    I.mask = Mask | TVIF_HANDLE;
    I.hItem = FItemId;
    I.iImage = I_IMAGECALLBACK;
    I.iSelectedImage = FSelectedIndex;
    I.iExpandedImage = FExpandedImageIndex;
    TV(TVM_SETITEM, 0, LPARAM(&I));
    TreeView()->Invalidate();
}

void TZpTreeNode::SetImageIndex(int Value)
{
    SetImage(FImageIndex, Value, TVIF_IMAGE);
}

void TZpTreeNode::SetSelectedIndex(int Value)
{
    SetImage(FSelectedIndex, Value, TVIF_SELECTEDIMAGE);
}

void TZpTreeNode::SetExpandedImageIndex(int Value)
{
    SetImage(FExpandedImageIndex, Value, TVIF_EXPANDEDIMAGE);
}

void TZpTreeNode::SetItemInUpdate(TTVItem I)
{
    I.mask |= TVIF_HANDLE;
    I.hItem = FItemId;
    FOwner->BeginUpdate();
    TryFinally([&] { TV(TVM_SETITEM, 0, LPARAM(&I)); }, [&] { FOwner->EndUpdate(); });
}

void TZpTreeNode::SetStateIndex(int Value)
{
    if (Deleting() || Value == FStateIndex)
        return;
    FStateIndex = Value;
    if (!FItemId)
        return;
    TTVItem I;
    I.mask = TVIF_STATE;
    // Limits the change to the state image bits; otherwise the zeros in the state would also clear
    // bits such as selected and expanded.
    I.stateMask = TVIS_STATEIMAGEMASK;
    I.state = StateImageBits(Value);
    SetItemInUpdate(I);
    TreeView()->Invalidate();
}

void TZpTreeNode::SetEnabled(bool Value)
{
    if (Deleting() || Value == FEnabled)
        return;
    FEnabled = Value;
    if (!FItemId)
        return;
    TTVItem I;
    I.mask = TVIF_STATEEX;
    // The disabled state lies in the extended state, apart from the bits that SetStateBit changes.
    I.uStateEx = Value ? 0 : TVIS_EX_DISABLED;
    SetItemInUpdate(I);
}

void TZpTreeNode::ApplyToItem()
{
    // A new item (after a move) takes what the node holds.
    TTVItem I;
    // Text and normal image are left out because the insertion already set them as callbacks,
    // which read the node itself.
    I.mask = TVIF_HANDLE | TVIF_SELECTEDIMAGE | TVIF_EXPANDEDIMAGE | TVIF_STATE | TVIF_STATEEX;
    I.hItem = FItemId;
    I.iSelectedImage = FSelectedIndex;
    I.iExpandedImage = FExpandedImageIndex;
    I.stateMask = TVIS_STATEIMAGEMASK;
    I.state = StateImageBits(FStateIndex);
    I.uStateEx = FEnabled ? 0 : TVIS_EX_DISABLED;
    TV(TVM_SETITEM, 0, LPARAM(&I));
}

void TZpTreeNode::Assign(TPersistent *Source)
{
    auto *N = dynamic_cast<TZpTreeNode *>(Source);
    if (!N) {
        TPersistent::Assign(Source);
        return;
    }
    // The setters skip equal values, and text or data may sort the siblings again, so this node
    // can change its place during the copy. Selection, expansion and child nodes are not copied;
    // the flag for the button is.
    SetText(N->Text());
    SetData(N->Data());
    SetImageIndex(N->ImageIndex());
    SetSelectedIndex(N->SelectedIndex());
    SetExpandedImageIndex(N->ExpandedImageIndex());
    SetStateIndex(N->StateIndex());
    SetEnabled(N->Enabled());
    SetFocused(N->Focused());
    SetCut(N->Cut());
    SetHasChildren(N->HasChildren());
}

// ---- structure

void TZpTreeNode::Delete()
{
    // The check stops a second delete from code that runs while the destructor is at work. The
    // pointer is invalid after this call.
    if (!Deleting())
        delete this;
}

void TZpTreeNode::DeleteChildren()
{
    if (!FItemId || Deleting())
        return;
    // The cached node may be among those that go.
    FOwner->ClearCache();
    // With TVE_COLLAPSERESET the control removes the child items as it collapses the node. The
    // flag is then cleared separately, which takes the button away.
    TV(TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, LPARAM(FItemId));
    SetHasChildren(false);
}

bool TZpTreeNode::CustomSort(TZpTVSortProc SortProc, LPARAM Data, bool ARecurse)
{
    if (!FItemId || Deleting())
        return false;
    TTVSortCB S;
    S.hParent = FItemId;
    // Both comparison functions receive the nodes as lParams, with Data as the third argument.
    // Sorting changes the flat order, so the cache is cleared before the message is sent.
    S.lpfnCompare = SortProc ? SortProc : DefaultTreeViewSort;
    S.lParam = Data;
    FOwner->ClearCache();
    return TV(TVM_SORTCHILDRENCB, ARecurse ? 1 : 0, LPARAM(&S)) != 0;
}

void TZpTreeNode::InternalMove(TZpTreeNode *ParentNode, TZpTreeNode *Node, HTREEITEM HItem, TZpAddMode AddMode)
{
    // The node gets a new item at the target; its children follow it, each moved first under
    // the new item from the last to the first, so their order stays.
    FOwner->ClearCache();
    // Both values are read from the old item, because the new one starts without them.
    const bool HadChildren = HasChildren();
    const bool WasSelected = Selected();
    TZpTreeNode *OldParent = GetParent();
    // The node is still below its old parent, so a count of 1 means that the parent is about to
    // become empty and should lose its button.
    if (OldParent && OldParent->CompareCount(1)) {
        OldParent->SetExpanded(false);
        OldParent->SetHasChildren(false);
    }
    TTVItem Clear;
    Clear.mask = TVIF_PARAM | TVIF_HANDLE;
    Clear.hItem = FItemId;
    // With lParam 0 the old item no longer leads to this node. When the children move later, their
    // GetParent therefore finds no node, and the step for the old parent is skipped for them.
    Clear.lParam = 0;
    TV(TVM_SETITEM, 0, LPARAM(&Clear));
    TTVInsertStruct IS;
    IS.hParent = ParentNode ? ParentNode->FItemId : TVI_ROOT;
    // The control can insert first, last or after a given item. Node is the sibling to follow and
    // counts in the insert mode alone.
    IS.hInsertAfter = AddMode == aamAddFirst ? TVI_FIRST : AddMode == aamAdd ? TVI_LAST : (Node ? Node->FItemId : TVI_LAST);
    IS.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE;
    IS.item.pszText = LPSTR_TEXTCALLBACK;
    IS.item.iImage = I_IMAGECALLBACK;
    IS.item.iSelectedImage = -1;
    IS.item.lParam = LPARAM(this);
    const HTREEITEM NewItem = reinterpret_cast<HTREEITEM>(TV(TVM_INSERTITEM, 0, LPARAM(&IS)));
    if (!NewItem)
        throw EOutOfResources(QStringLiteral("Unable to insert an item"));
    const HTREEITEM OldItem = FItemId;
    // The children move under the new item while the old one still holds them.
    std::vector<TZpTreeNode *> Children;
    // The list is taken before FItemId changes, since GetFirstChild looks below the current item.
    for (TZpTreeNode *C = GetFirstChild(); C; C = C->GetNextSibling())
        Children.push_back(C);
    // From here the node stands for the new item, so the children's moves, which use this node as
    // parent, go below it.
    FItemId = NewItem;
    // With children B1, B2 and B3, B3 goes in first, then B2 before it, then B1 before both.
    for (auto It = Children.rbegin(); It != Children.rend(); ++It) {
        TZpTreeNode *C = *It;
        C->InternalMove(this, nullptr, nullptr, aamAddFirst);
    }
    // Each child has its new item by now and has removed its old one, so the old item goes alone.
    TV(TVM_DELETEITEM, 0, LPARAM(OldItem));
    ApplyToItem();
    SetHasChildren(HadChildren);
    if (WasSelected)
        SetSelected(true);
    (void)HItem;
}

void TZpTreeNode::MoveTo(TZpTreeNode *Destination, TZpNodeAttachMode Mode)
{
    if (Deleting() || !FItemId)
        return;
    // The node is already a child of this parent, so it keeps its place.
    if (Destination && Destination == GetParent() && Mode == anamAddChild)
        return;
    TCustomZpTreeView *T = TreeView();
    // The move replaces the item and may select it again. The handlers are put aside so that the
    // owner does not see these steps as changes of selection, and they come back even when the
    // move throws.
    TZpTVChangingEvent OldOnChanging = T->OnChanging;
    TZpTVChangedEvent OldOnChange = T->OnChange;
    T->OnChanging = nullptr;
    T->OnChange = nullptr;
    TryFinally(
        [&] {
            // A node cannot go below itself or its own descendants. Returning from the lambda
            // still runs the part that restores the handlers.
            if (Destination && (Destination == this || Destination->HasAsParent(this)))
                return;
            TZpTreeNode *NewParent = (Mode == anamAddChild || Mode == anamAddChildFirst)
                                         ? Destination
                                         : (Destination ? Destination->GetParent() : nullptr);
            TZpAddMode AddMode = aamAdd;
            TZpTreeNode *After = nullptr;
            if (Mode == anamAddFirst || Mode == anamAddChildFirst)
                AddMode = aamAddFirst;
            else if (Mode == anamInsert || Mode == anamInsertBefore) {
                // Inserting before a node means inserting after its previous sibling, or first
                // when it has none.
                After = Destination ? Destination->GetPrevSibling() : nullptr;
                AddMode = After ? aamInsert : aamAddFirst;
            } else if (Mode == anamInsertAfter) {
                After = Destination;
                AddMode = After ? aamInsert : aamAdd;
            }
            if (Destination != this)
                InternalMove(NewParent, After, nullptr, AddMode);
            // Asked after the move, so this is the new parent. The flag must be set before
            // expanding, because DoExpandItem skips nodes without it.
            if (TZpTreeNode *P = GetParent()) {
                P->SetHasChildren(true);
                P->SetExpanded(true);
            }
        },
        [&] {
            T->OnChanging = OldOnChanging;
            T->OnChange = OldOnChange;
        });
}

// ---- the node stream

void TZpTreeNode::WriteDataNew2(TStream *Stream) const
{
    // The node's block and then its subtree's, in flat order: each block's children follow it,
    // so the walk needs no recursion.
    auto WriteBlock = [Stream](const TZpTreeNode *N) {
        // The head is little-endian on every machine: four 32-bit indexes at 0 to 15, three flag
        // bytes at 16 to 18, then count, data and text length with 64 bits each from 19.
        // ReadNodeBlock uses the same offsets, so both must change together.
        unsigned char B[TZpNodeInfoNew2::Size];
        WriteLE<std::int32_t>(B + 0, N->FImageIndex);
        WriteLE<std::int32_t>(B + 4, N->FSelectedIndex);
        WriteLE<std::int32_t>(B + 8, N->FExpandedImageIndex);
        WriteLE<std::int32_t>(B + 12, N->FStateIndex);
        B[16] = N->FEnabled ? 1 : 0;
        B[17] = N->HasChildren() ? 1 : 0;
        B[18] = N->Expanded() ? 1 : 0;
        // The number of direct children tells the reader how the flat blocks nest. If A holds B
        // and D, and B holds C, the blocks are A, B, C, D with counts 2, 1, 0, 0.
        WriteLE<std::int64_t>(B + 19, N->Count());
        // Data is stored as a plain number; an object it may point to is not written.
        WriteLE<std::int64_t>(B + 27, std::int64_t(N->FData));
        WriteLE<std::int64_t>(B + 35, N->FText.size());
        // The size covers the head and the text but not itself: three UTF-16 units add 6 to the
        // size of the head.
        Stream->WriteData(std::int32_t(TZpNodeInfoNew2::Size + 2 * N->FText.size()));
        Stream->WriteBuffer(B, sizeof B);
        QByteArray Text(N->FText.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < N->FText.size(); ++i)
            WriteLE<std::uint16_t>(Text.data() + 2 * i, N->FText[i].unicode());
        Stream->WriteBytes(Text);
    };
    WriteBlock(this);
    ForSubtree(this, WriteBlock);
}

namespace {

// One block's head and text, checked against the bytes the stream still holds before anything
// is allocated: a size that disagrees with the text length, or a text or child count that
// cannot fit in what is left, is a damaged stream.
struct TNodeBlock
{
    TZpNodeInfoNew2 Info;
    QString Text;
};

TNodeBlock ReadNodeBlock(TStream *Stream)
{
    if (BytesLeft(Stream) < MinNodeBlock)
        NodeStreamError("201504210711");
    const std::int32_t Size = Stream->ReadValue<std::int32_t>();
    unsigned char B[TZpNodeInfoNew2::Size];
    Stream->ReadBuffer(B, sizeof B);
    TNodeBlock R;
    TZpNodeInfoNew2 &I = R.Info;
    I.ImageIndex = ReadLE<std::int32_t>(B + 0);
    I.SelectedImageIndex = ReadLE<std::int32_t>(B + 4);
    I.ExpandedImageIndex = ReadLE<std::int32_t>(B + 8);
    I.StateImageIndex = ReadLE<std::int32_t>(B + 12);
    I.Enabled = B[16] != 0;
    I.HasChildren = B[17] != 0;
    I.IsExpanded = B[18] != 0;
    I.Count = ReadLE<std::int64_t>(B + 19);
    I.Data = ReadLE<std::int64_t>(B + 27);
    I.TextLen = ReadLE<std::int64_t>(B + 35);
    // What the size field leaves after the head must be exactly the text.
    const qint64 Text = qint64(Size) - TZpNodeInfoNew2::Size;
    // TextLen is checked against the bytes left before it is doubled, so the product in the last
    // comparison cannot overflow.
    if (Text < 0 || I.TextLen < 0 || I.TextLen > BytesLeft(Stream) / 2 || Text != 2 * I.TextLen)
        NodeStreamError("201504210711");
    const QByteArray Bytes = Stream->ReadBytes(Text);
    // A child takes at least MinNodeBlock bytes, which limits the count by the size of the stream.
    // The check comes after the text is read, so the bytes left are those that the children can
    // use.
    if (I.Count < 0 || I.Count > BytesLeft(Stream) / MinNodeBlock)
        NodeStreamError("201504210711");
    R.Text.resize(qsizetype(I.TextLen));
    for (qsizetype i = 0; i < R.Text.size(); ++i)
        R.Text[i] = QChar(ReadLE<std::uint16_t>(Bytes.constData() + 2 * i));
    return R;
}

} // namespace

void TZpTreeNode::ReadDataNew2(TStream *Stream, bool ReadUserState)
{
    // The subtree is read with a list of open nodes in place of recursion, so that a deep (or
    // hostile) stream cannot exhaust the stack. A node takes its values as soon as its block is
    // read, its expansion once its children are in; a node whose block is damaged is removed, so
    // the tree holds only nodes read whole.
    struct TOpen
    {
        TZpTreeNode *Node;
        // Children of this node whose blocks are still to be read.
        std::int64_t Left;
        bool Expanded;
    };
    std::vector<TOpen> Open;
    auto Fill = [&](TZpTreeNode *N) {
        TNodeBlock B;
        try {
            B = ReadNodeBlock(Stream);
        } catch (...) {
            // The node was added before its block was read, so it is taken out again; nodes
            // already filled stay in the tree.
            N->Delete();
            throw;
        }
        const TZpNodeInfoNew2 &I = B.Info;
        N->SetText(B.Text);
        N->SetImageIndex(I.ImageIndex);
        N->SetSelectedIndex(I.SelectedImageIndex);
        N->SetExpandedImageIndex(I.ExpandedImageIndex);
        N->SetStateIndex(I.StateImageIndex);
        N->SetData(std::intptr_t(I.Data));
        N->SetEnabled(I.Enabled);
        // The flag comes from the block, so a node that had a button without child nodes gets it
        // back.
        N->SetHasChildren(I.HasChildren);
        Open.push_back({N, I.Count, I.IsExpanded});
    };
    FOwner->ClearCache();
    Fill(this);
    while (!Open.empty()) {
        TOpen &Top = Open.back();
        if (Top.Left > 0) {
            // The count goes down before Fill, because Fill appends to Open and may move its
            // elements, after which Top is no longer valid. For counts A 2, B 1, C 0, D 0 the open
            // nodes are A, then A B, then A B C, then A D.
            --Top.Left;
            Fill(FOwner->AddChild(Top.Node, QString()));
            continue;
        }
        // Node and flag are copied out before pop_back ends the entry that Top refers to.
        TZpTreeNode *N = Top.Node;
        const bool Expanded = ReadUserState && Top.Expanded;
        Open.pop_back();
        N->SetExpanded(Expanded);
    }
}

// =============================================================================================
// TZpTreeNodesEnumerator

bool TZpTreeNodesEnumerator::MoveNext()
{
    // The count is asked for at each step, so nodes added during a loop are seen as well.
    if (FIndex >= FNodes->Count() - 1)
        return false;
    ++FIndex;
    return true;
}

TZpTreeNode *TZpTreeNodesEnumerator::Current() const
{
    return FNodes->Item(FIndex);
}

// =============================================================================================
// TZpTreeNodes

TZpTreeNodes::TZpTreeNodes(TCustomZpTreeView *AOwner) : FOwner(AOwner) {}

TZpTreeNodes::~TZpTreeNodes() = default;

LRESULT TZpTreeNodes::TV(UINT Msg, WPARAM WParam, LPARAM LParam) const
{
    return FOwner->TV(Msg, WParam, LParam);
}

bool TZpTreeNodes::Reading() const
{
    return FOwner->FReading;
}

TZpTreeNode *TZpTreeNodes::GetNode(HTREEITEM ItemId) const
{
    // Turns an item handle into its node through the item's lParam. An item whose lParam was
    // cleared by a move gives nullptr, like a missing item.
    if (!ItemId)
        return nullptr;
    TTVItem I;
    I.mask = TVIF_PARAM | TVIF_HANDLE;
    I.hItem = ItemId;
    if (!TV(TVM_GETITEM, 0, LPARAM(&I)))
        return nullptr;
    return NodeOf(I.lParam);
}

TZpTreeNode *TZpTreeNodes::GetFirstNode() const
{
    return GetNode(reinterpret_cast<HTREEITEM>(TV(TVM_GETNEXTITEM, TVGN_ROOT, 0)));
}

int TZpTreeNodes::Count() const
{
    // A tree without a window counts as empty while it is loading or being destroyed, and the
    // message is not sent then.
    if (!FOwner->HandleAllocated() &&
        (FOwner->ComponentState().Contains(csLoading) || FOwner->ComponentState().Contains(csDestroying)))
        return 0;
    return int(TV(TVM_GETCOUNT));
}

TZpTreeNode *TZpTreeNodes::AddObject(TZpTreeNode *Sibling, const QString &S, std::intptr_t Ptr)
{
    return AddNode(nullptr, Sibling, S, Ptr, anamAdd);
}

TZpTreeNode *TZpTreeNodes::AddObjectFirst(TZpTreeNode *Sibling, const QString &S, std::intptr_t Ptr)
{
    return AddNode(nullptr, Sibling, S, Ptr, anamAddFirst);
}

TZpTreeNode *TZpTreeNodes::AddChildObject(TZpTreeNode *Parent, const QString &S, std::intptr_t Ptr)
{
    return AddNode(nullptr, Parent, S, Ptr, anamAddChild);
}

TZpTreeNode *TZpTreeNodes::AddChildObjectFirst(TZpTreeNode *Parent, const QString &S, std::intptr_t Ptr)
{
    return AddNode(nullptr, Parent, S, Ptr, anamAddChildFirst);
}

TZpTreeNode *TZpTreeNodes::InsertObject(TZpTreeNode *Sibling, const QString &S, std::intptr_t Ptr)
{
    return AddNode(nullptr, Sibling, S, Ptr, anamInsert);
}

TZpTreeNode *TZpTreeNodes::InsertNode(TZpTreeNode *Node, TZpTreeNode *Sibling, const QString &S, std::intptr_t Ptr)
{
    // Node is a node made by the caller, and AddNode takes it over; with nullptr AddNode creates
    // one.
    return AddNode(Node, Sibling, S, Ptr, anamInsert);
}

TZpTreeNode *TZpTreeNodes::AddNode(TZpTreeNode *Node, TZpTreeNode *Relative, const QString &S, std::intptr_t Ptr,
    TZpNodeAttachMode Method)
{
    // The pointer owns the node until the end, so a failed insertion destroys it, even when the
    // caller supplied it.
    std::unique_ptr<TZpTreeNode> New(Node ? Node : FOwner->CreateNode());
    // Indexed by the attach mode, so the entries must stay in the order of that enum.
    static constexpr TZpAddMode Modes[] = {aamAdd, aamAddFirst, aamAdd, aamAddFirst, aamInsert, aamInsert, aamInsert};
    TZpAddMode AddMode = Modes[Method];
    TZpTreeNode *Parent = nullptr;
    HTREEITEM After = nullptr;
    if (Relative) {
        switch (Method) {
        case anamAdd:
        case anamAddFirst: Parent = Relative->GetParent(); break;
        case anamAddChild:
        case anamAddChildFirst: Parent = Relative; break;
        case anamInsertAfter:
            Parent = Relative->GetParent();
            After = Relative->FItemId;
            break;
        case anamInsert:
        case anamInsertBefore: {
            Parent = Relative->GetParent();
            // The control can insert after an item but not before one, so the previous sibling is
            // used, or the first place when Relative has none.
            TZpTreeNode *Prev = Relative->GetPrevSibling();
            if (Prev)
                After = Prev->FItemId;
            else
                AddMode = aamAddFirst;
            break;
        }
        }
    }
    // The fields are set directly because the setters would have no item to work on. The text has
    // to be in place before the insertion, as the item gets it by callback.
    New->FData = Ptr;
    New->FText = S;
    ClearCache();
    TTVInsertStruct IS;
    IS.hParent = Parent ? Parent->FItemId : TVI_ROOT;
    IS.hInsertAfter = AddMode == aamAddFirst ? TVI_FIRST : AddMode == aamAdd ? TVI_LAST : After;
    IS.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE;
    IS.item.pszText = LPSTR_TEXTCALLBACK;
    IS.item.iImage = I_IMAGECALLBACK;
    IS.item.iSelectedImage = -1;
    // This ties the item to its node; GetNode reads the pointer back from here.
    IS.item.lParam = LPARAM(New.get());
    New->FState.Include(atnsInTree);
    const HTREEITEM Item = reinterpret_cast<HTREEITEM>(TV(TVM_INSERTITEM, 0, LPARAM(&IS)));
    if (!Item)
        throw EOutOfResources(QStringLiteral("Unable to insert an item"));
    New->FItemId = Item;
    if (FUpdateCount == 0 && New->IsFirstNode() && !New->GetFirstChild() && Count() == 1)
        TV(WM_SETREDRAW, 1);
    if (Parent) {
        // Gives the parent its button, which it also needs before DoExpandItem will open it.
        Parent->SetHasChildren(true);
        Repaint(Parent);
    }
    // Nodes read from a stream are not reported as added.
    if (!Reading())
        FOwner->Added(New.get());
    // Ownership leaves the pointer here; from now on the node is reached through its item.
    return New.release();
}

void TZpTreeNodes::Repaint(TZpTreeNode *Node)
{
    if (FUpdateCount > 0)
        return;
    // A node hidden below a collapsed parent changes nothing on screen itself, so the nearest
    // visible ancestor decides. Inside an update section nothing is done, as its end repaints the
    // tree.
    while (Node && !Node->IsNodeVisible())
        Node = Node->GetParent();
    if (Node)
        FOwner->Invalidate();
}

void TZpTreeNodes::Delete(TZpTreeNode *Node)
{
    if (Node)
        Node->Delete();
}

void TZpTreeNodes::Clear()
{
    ClearCache();
    // Deleting TVI_ROOT removes the items of all levels in one message. Without a window there is
    // nothing to send it to.
    if (FOwner->TreeWindow())
        TV(TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
}

void TZpTreeNodes::SetUpdateState(bool Updating)
{
    TV(WM_SETREDRAW, Updating ? 0 : 1);
    if (!Updating)
        FOwner->Invalidate();
}

void TZpTreeNodes::BeginUpdate()
{
    // Sections nest: with two calls to BeginUpdate and two to EndUpdate, painting goes off at the
    // first and on again at the last.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TZpTreeNodes::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, which keeps the count from falling below 0.
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0)
        SetUpdateState(false);
}

TZpTreeNode *TZpTreeNodes::GetNodeFromIndex(int Index)
{
    if (Index < 0)
        TreeViewError(QStringLiteral("Invalid index"));
    TZpTreeNode *R = nullptr;
    // With index 41 cached, 40 and 42 are one step away, while 45 is counted from the first node.
    // Loops over rising or falling indexes thus stay cheap. Code that changes the structure or the
    // order must call ClearCache, or the cached node and index no longer match.
    if (FNodeCache.CacheNode && std::abs(Index - FNodeCache.CacheIndex) <= 1) {
        const int D = Index - FNodeCache.CacheIndex;
        R = D == 0 ? FNodeCache.CacheNode : D < 0 ? FNodeCache.CacheNode->GetPrev() : FNodeCache.CacheNode->GetNext();
    } else {
        R = GetFirstNode();
        for (int i = 0; i < Index && R; ++i)
            R = R->GetNext();
    }
    // An index past the last node raises an error before the cache is touched.
    if (!R)
        TreeViewError(QStringLiteral("Invalid index"));
    FNodeCache.CacheNode = R;
    FNodeCache.CacheIndex = Index;
    return R;
}

bool TZpTreeNodes::AlphaSort(bool ARecurse)
{
    return FOwner->AlphaSort(ARecurse);
}

bool TZpTreeNodes::CustomSort(TZpTVSortProc SortProc, LPARAM Data, bool ARecurse)
{
    return FOwner->CustomSort(SortProc, Data, ARecurse);
}

TZpTreeNode *TZpTreeNodes::NodeByName(const QString &Name)
{
    // The last node of that name in flat order, at any depth.
    TZpTreeNode *Found = nullptr;
    for (TZpTreeNode *N : *this)
        if (N->Text() == Name)
            Found = N;
    return Found;
}

TZpTreeNode *TZpTreeNodes::NodeByPath(const QString &Path)
{
    const qsizetype Sep = Path.indexOf(u'\\');
    if (Sep < 0)
        return Path.isEmpty() ? nullptr : NodeByName(Path);
    // The first segment may be a node at any depth, the last of that name in flat order; the
    // segments after it are looked up among direct children.
    TZpTreeNode *N = NodeByName(Path.left(Sep));
    return N ? N->NodeByPath(Path.mid(Sep + 1)) : nullptr;
}

void TZpTreeNodes::ExpandPath(const QString &Path)
{
    const qsizetype Sep = Path.indexOf(u'\\');
    // Ancestors of the node found here are not expanded, and an unknown first segment changes
    // nothing.
    TZpTreeNode *N = NodeByName(Sep < 0 ? Path : Path.left(Sep));
    if (!N)
        return;
    if (Sep < 0)
        N->SetExpanded(true);
    else
        N->ExpandPath(Path.mid(Sep + 1));
}

void TZpTreeNodes::Assign(TPersistent *Source)
{
    auto *From = dynamic_cast<TZpTreeNodes *>(Source);
    if (!From) {
        TPersistent::Assign(Source);
        return;
    }
    ClearCache();
    Clear();
    // The copy goes through the node stream, so it carries what the blocks hold. ReadUserState is
    // false, so the nodes stay collapsed and the scroll position is not taken over.
    TMemoryStream M;
    From->WriteData(&M);
    // Writing leaves the position at the end, where ReadData would find no bytes.
    M.SetPosition(0);
    ReadData(&M, false);
}

void TZpTreeNodes::WriteData(TStream *Stream)
{
    std::int32_t N = 0;
    for (TZpTreeNode *T = GetFirstNode(); T; T = T->GetNextSibling())
        ++N;
    // The stream holds the number of top-level nodes, the format byte, the node blocks, and then
    // the length and UTF-16 text of the path to the top visible item.
    Stream->WriteData(N);
    Stream->WriteData(TreeStreamFormat);
    for (TZpTreeNode *T = GetFirstNode(); T; T = T->GetNextSibling())
        T->WriteDataNew2(Stream);
    TZpTreeNode *Top = FOwner->TopItem();
    // Without a top item the path is empty and is written as length 0.
    const QString Path = Top ? Top->GetPath() : QString();
    Stream->WriteData(std::int32_t(Path.size()));
    QByteArray Bytes(Path.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < Path.size(); ++i)
        WriteLE<std::uint16_t>(Bytes.data() + 2 * i, Path[i].unicode());
    Stream->WriteBytes(Bytes);
}

void TZpTreeNodes::ReadData(TStream *Stream, bool ReadUserState)
{
    const bool Begun = FOwner->HandleAllocated() && FOwner->TreeWindow();
    if (Begun)
        BeginUpdate();
    // While this is set AddNode does not report nodes as added. The old value is put back, so a
    // read started inside another one does not end the outer one's state.
    const bool WasReading = FOwner->FReading;
    FOwner->FReading = true;
    TryFinally(
        [&] {
            // The old nodes go before the stream is checked, so a stream refused later does not
            // bring them back.
            Clear();
            // Four bytes for the count and one for the format.
            if (BytesLeft(Stream) < 5)
                NodeStreamError("201504210711");
            const std::int32_t Count = Stream->ReadValue<std::int32_t>();
            if (Stream->ReadValue<std::uint8_t>() != TreeStreamFormat)
                throw EZpTreeNodes(QStringLiteral("Internal error!"));
            // Each node needs at least MinNodeBlock bytes, so a larger count cannot be true and is
            // refused before a node is added.
            if (Count < 0 || Count > BytesLeft(Stream) / MinNodeBlock)
                NodeStreamError("201504210711");
            for (std::int32_t i = 0; i < Count; ++i)
                Add(nullptr, QString())->ReadDataNew2(Stream, ReadUserState);
            // The top item's path; a stream may end before it.
            QString Path;
            const qint64 Left = BytesLeft(Stream);
            if (Left > 0) {
                // One to three bytes cannot hold the length field, while no bytes at all just
                // means that no path was stored.
                if (Left < 4)
                    NodeStreamError("201504210752");
                const std::int32_t L = Stream->ReadValue<std::int32_t>();
                // The product is computed in 64 bits, since doubling a large 32-bit length could
                // overflow.
                if (L < 0 || qint64(L) * 2 > BytesLeft(Stream))
                    NodeStreamError("201504210753");
                const QByteArray Bytes = Stream->ReadBytes(qint64(L) * 2);
                Path.resize(L);
                for (qsizetype i = 0; i < L; ++i)
                    Path[i] = QChar(ReadLE<std::uint16_t>(Bytes.constData() + 2 * i));
            }
            // The path is read and checked in either case, but the view scrolls to it just when
            // user state is wanted and the node exists.
            if (ReadUserState)
                if (TZpTreeNode *Top = NodeByPath(Path))
                    FOwner->SetTopItem(Top);
        },
        [&] {
            FOwner->FReading = WasReading;
            if (Begun)
                EndUpdate();
        });
}

// =============================================================================================
// TZpTreeStrings

int TZpTreeStrings::GetCount() const
{
    return FOwner->Count();
}

QString TZpTreeStrings::Get(int Index) const
{
    TZpTreeNode *N = FOwner->Item(Index);
    // A node of level 2 reads as two tabs and its text, the form that Add takes apart.
    return QString(N->Level(), u'\t') + N->Text();
}

TObject *TZpTreeStrings::GetObject(int Index) const
{
    return reinterpret_cast<TObject *>(FOwner->Item(Index)->Data());
}

void TZpTreeStrings::PutObject(int Index, TObject *AObject)
{
    FOwner->Item(Index)->SetData(reinterpret_cast<std::intptr_t>(AObject));
}

void TZpTreeStrings::Clear()
{
    FOwner->Clear();
}

void TZpTreeStrings::Delete(int Index)
{
    // The nodes below this one go with it, so the indexes after it can drop by more than one.
    FOwner->Item(Index)->Delete();
}

void TZpTreeStrings::Insert(int Index, const QString &S)
{
    // The new node goes before the one at Index, on that node's level. Leading tabs in S stay in
    // the text here.
    FOwner->Insert(FOwner->Item(Index), S);
}

void TZpTreeStrings::SetUpdateState(bool Updating)
{
    FOwner->Owner()->TV(WM_SETREDRAW, Updating ? 0 : 1);
    if (!Updating)
        FOwner->Owner()->Invalidate();
}

int TZpTreeStrings::Add(const QString &S)
{
    // The new node becomes the last in flat order, so the old count is its index.
    const int Result = GetCount();
    // A line that holds just character 26 adds no node.
    if (S.size() == 1 && S[0] == QChar(26))
        return Result;
    QString Text;
    const int Level = SplitLevel(S, Text);
    TZpTreeNode *Parent = nullptr;
    if (Result > 0) {
        // The last node in flat order: the last top-level node's deepest last child.
        TZpTreeNode *P = FOwner->GetFirstNode();
        while (TZpTreeNode *Nx = P->GetNextSibling())
            P = Nx;
        while (TZpTreeNode *C = P->GetLastChild())
            P = C;
        const int PLevel = P->Level();
        if (Level <= PLevel) {
            Parent = P;
            // Climbs from the last node to the parent of the new one. From level 3 to a new level
            // 1 takes three steps and ends at level 0; for level 0 the climb ends at nullptr,
            // which adds a top-level node.
            for (int i = 0; i < PLevel - Level + 1; ++i) {
                if (!Parent)
                    TreeViewError(QStringLiteral("Invalid item level assignment"));
                Parent = Parent->GetParent();
            }
        } else if (Level - PLevel > 1)
            TreeViewError(QStringLiteral("Invalid item level assignment"));
        else
            Parent = P;
    } else if (Level > 1)
        TreeViewError(QStringLiteral("Invalid item level assignment"));
    FOwner->AddChild(Parent, Text);
    return Result;
}

void TZpTreeStrings::SaveTreeToStream(TStream *Stream, TStringsEncoding Encoding)
{
    // An empty tree writes nothing, not even a byte order mark.
    if (GetCount() == 0)
        return;
    TStringList Lines;
    // Levels follow the walk: a node's level is its parent's plus one.
    std::vector<TZpTreeNode *> Path;
    for (TZpTreeNode *N : *FOwner) {
        TZpTreeNode *P = N->GetParent();
        // Drops nodes until the parent is on top, or all of them for a top-level node. The number
        // left is the level, which saves a climb to the root for each node.
        while (!Path.empty() && Path.back() != P)
            Path.pop_back();
        Lines.Add(QString(qsizetype(Path.size()), u'\t') + N->Text());
        Path.push_back(N);
    }
    Lines.SetWriteBOM(true);
    Stream->WriteBytes(Lines.SaveToBytes(Encoding == TStringsEncoding::seDefault ? TStringsEncoding::seUTF8 : Encoding));
}

void TZpTreeStrings::LoadTreeFromStream(TStream *Stream, TStringsEncoding Encoding)
{
    TStringList Lines;
    // All lines are read before the tree is cleared, so a read that throws here leaves the old
    // nodes in place.
    Lines.LoadFromStream(Stream, Encoding);
    TCustomZpTreeView *T = FOwner->Owner();
    FOwner->BeginUpdate();
    TryFinally(
        [&] {
            try {
                FOwner->Clear();
                // The nodes on the path to the last one added, one per level.
                std::vector<TZpTreeNode *> Path;
                for (int i = 0; i < Lines.Count(); ++i) {
                    QString Text;
                    const int Level = SplitLevel(Lines[i], Text);
                    // The first line becomes a top-level node whatever its indent.
                    if (Path.empty()) {
                        Path.push_back(FOwner->AddChild(nullptr, Text));
                        continue;
                    }
                    // The path has one entry per level, so its last index is the level of the node
                    // added before.
                    const int PLevel = int(Path.size()) - 1;
                    if (Level > PLevel + 1)
                        TreeViewError(QStringLiteral("Invalid level (%1) for item \"%2\"").arg(Level).arg(Text));
                    // With A, B and C on the path, a line of level 1 goes below A; the path is cut
                    // to A and the new node is appended. A line of level 3 goes below C.
                    TZpTreeNode *Parent = Level == 0 ? nullptr : Path[size_t(Level - 1)];
                    Path.resize(size_t(Level));
                    Path.push_back(FOwner->AddChild(Parent, Text));
                }
            } catch (...) {
                T->Invalidate();
                throw;
            }
        },
        [&] { FOwner->EndUpdate(); });
}
