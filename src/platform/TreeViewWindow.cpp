/*
 * Implements a tree view on behalf of a host control: the host passes messages to Handle and input
 * and painting to the other methods, and hears back through CN_NOTIFY. Items sit in a block store
 * and are linked by parent, child and sibling pointers. Layout flattens the expanded part of that
 * tree into FRows, from which row positions, hit tests, key moves and painting are worked out.
 * Changes to the tree mostly just set FShapeDirty and FBarsDirty; the next reader lays out again,
 * and Paint brings the scroll bars up to date. Host callbacks run in the middle of many
 * operations, so the order of unlinking, notifying and freeing matters.
 */
#include "platform/TreeViewWindow.h"

#include "platform/Application.h"
#include "platform/ScrollBars.h"
#include "platform/Threads.h"
#include "platform/VirtualKeys.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZP_ASAN_POISON(P, N) ASAN_POISON_MEMORY_REGION(P, N)
#define ZP_ASAN_UNPOISON(P, N) ASAN_UNPOISON_MEMORY_REGION(P, N)
#else
// Without the sanitizer the arguments are still evaluated and cast to void, so variables passed
// here count as used and each call stays a complete statement.
#define ZP_ASAN_POISON(P, N) ((void)(P), (void)(N))
#define ZP_ASAN_UNPOISON(P, N) ((void)(P), (void)(N))
#endif

// One tree item. An HTREEITEM is the address of this record, so a handle stays valid until
// FreeItem and must not be used after it. Row and Level are leftovers of an older layout unless
// Gen equals the window's FGen.
struct TTreeItemRec
{
    HTREEITEM Parent = nullptr;
    HTREEITEM FirstChild = nullptr;
    HTREEITEM LastChild = nullptr;
    HTREEITEM Prev = nullptr;
    HTREEITEM Next = nullptr;
    QString Text;
    // When set, Text stays empty and ItemText asks the host for the caption each time.
    bool TextCallback = false;
    UINT State = 0;
    UINT StateEx = 0;
    int Image = 0;
    int SelectedImage = 0;
    int ExpandedImage = -1;
    int Children = 0;  // cChildren: 1 or I_CHILDRENCALLBACK claim children without items
    LPARAM Param = 0;
    int Row = -1;      // index in the laid-out rows when Gen is the window's layout generation
    int Level = 0;     // depth, also valid with Gen
    unsigned Gen = 0;
    int Width = -1;    // the measured text width with its gaps; -1 not measured
    int Estimate = -1; // a quick upper estimate of it; -1 not made, -2 none possible
};

// Raw storage for one item, so that a whole block can be allocated without constructing records.
// Raw is the sole member and sits at offset 0: the item's address is also the slot's address,
// which FreeItem relies on when it casts back.
struct TTreeViewWindow::TItemSlot
{
    alignas(TTreeItemRec) unsigned char Raw[sizeof(TTreeItemRec)];
};

namespace {

// Characters (Latin with the Czech letters) whose advances the window keeps for quick estimates
// of a text's width, and the room left for kerning: the estimate must not fall short of the
// shaped width.
constexpr char16_t QuickCharsEnd = 0x0300;
constexpr int QuickSlack = 4;

// Items in a block of the item store.
constexpr int TreeItemsPerBlock = 1024;

// Text gap left and right of a caption, as the row's hit area counts it.
constexpr int TextPad = 3;

// The TVI_ values are markers, not addresses of records, so a handle from a caller must pass this
// test before it is dereferenced. Null is not special here; callers test for it separately.
bool IsSpecial(HTREEITEM Item)
{
    return Item == TVI_ROOT || Item == TVI_FIRST || Item == TVI_LAST || Item == TVI_SORT;
}

} // namespace

TTreeViewWindow::TTreeViewWindow(TWinControl *Host, DWORD Style) : FHost(Host), FStyle(Style) {}

TTreeViewWindow::~TTreeViewWindow()
{
    // The host hears every item's deletion, as when the window is destroyed.
    FDestroying = true;
    // The records live in raw bytes, so the blocks would not run their destructors; emptying the
    // tree here releases the captions. FDestroying, set before, suppresses the closing
    // TVN_SELCHANGED, while TVN_DELETEITEM still goes out for each item.
    Delete(TVI_ROOT);
}

int TTreeViewWindow::ClientWidth() const
{
    // Asked afresh on each call, because a scroll bar that appears or goes changes the client size
    // in the middle of an operation.
    return FHost->ClientRect().Width();
}

int TTreeViewWindow::ClientHeight() const
{
    return FHost->ClientRect().Height();
}

int TTreeViewWindow::StandardHeight() const
{
    // A height set by TVM_SETITEMHEIGHT wins. Otherwise the row fits the font and both image
    // lists: a font 16 high gives 19, and 32 pixel images raise that to 32. The automatic height
    // is at least 1 because VisibleRows and HitTest divide by it.
    if (FItemHeight > 0)
        return FItemHeight;
    const int Font = FHost->Font()->Metrics().height() + 3;
    return std::max({1, Font, FNormal.Height, FState.Height});
}

// ---- notifications

LRESULT TTreeViewWindow::Notify(int Code, void *Hdr)
{
    // The pointer is cast without a check, so each structure passed here must begin with a TNMHdr.
    // The host's result is handed back unchanged; its meaning, such as a veto, depends on the
    // code.
    auto *H = static_cast<TNMHdr *>(Hdr);
    H->hwndFrom = FHost->HandleAllocated() ? FHost->Handle() : 0;
    H->code = Code;
    return FHost->Perform(CN_NOTIFY, 0, LPARAM(Hdr));
}

LRESULT TTreeViewWindow::NotifyTree(int Code, UINT Action, HTREEITEM Old, HTREEITEM New)
{
    // Both halves carry copies of Param and State as they are at the time of the call. SelectCaret
    // sends TVN_SELCHANGED after moving the bits, so the old item arrives there without
    // TVIS_SELECTED and the new one with it.
    TNMTreeView N;
    N.action = Action;
    N.itemOld.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    N.itemOld.hItem = Old;
    // Copied before the old item's values are filled in, so that a null New keeps the default
    // parameter and state instead of the old item's.
    N.itemNew = N.itemOld;
    N.itemNew.hItem = New;
    if (Old) {
        N.itemOld.lParam = Old->Param;
        N.itemOld.state = Old->State;
    }
    if (New) {
        N.itemNew.lParam = New->Param;
        N.itemNew.state = New->State;
    }
    return Notify(Code, &N);
}

QString TTreeViewWindow::ItemText(HTREEITEM Item)
{
    if (!Item || IsSpecial(Item))
        return QString();
    if (!Item->TextCallback)
        return Item->Text;
    // The host writes the caption through pszText into this local string. Nothing is cached, so
    // each call for a callback item costs one notification; an unanswered one gives an empty text.
    QString Text;
    TNMTVDispInfo D;
    D.item.mask = TVIF_TEXT;
    D.item.hItem = Item;
    D.item.state = Item->State;
    D.item.lParam = Item->Param;
    D.item.pszText = &Text;
    Notify(TVN_GETDISPINFO, &D);
    return Text;
}

// ---- store

HTREEITEM TTreeViewWindow::NewItem()
{
    // Freed slots are used again first, the last one freed first. Adding a block moves just the
    // owning pointers in FBlocks, not the blocks themselves, so handles already given out stay
    // valid.
    TItemSlot *Slot;
    if (!FFreeSlots.empty()) {
        Slot = FFreeSlots.back();
        FFreeSlots.pop_back();
        // Must come before the placement new below, which writes into the slot.
        ZP_ASAN_UNPOISON(Slot, sizeof(TItemSlot));
    } else {
        // FBlockUsed counts the slots handed out from the last block. With 1024 items per block,
        // the 1025th item finds it at 1024, adds a block and takes slot 0 of it.
        if (FBlocks.empty() || FBlockUsed == TreeItemsPerBlock) {
            FBlocks.push_back(std::make_unique<TItemSlot[]>(TreeItemsPerBlock));
            FBlockUsed = 0;
        }
        Slot = &FBlocks.back()[size_t(FBlockUsed++)];
    }
    return new (Slot->Raw) TTreeItemRec;
}

void TTreeViewWindow::FreeItem(HTREEITEM Item)
{
    // The caller has already unlinked the item and cleared the window's own pointers to it. The
    // explicit destructor call releases the caption; the memory stays in its block and goes on the
    // free list.
    Item->~TTreeItemRec();
    auto *Slot = reinterpret_cast<TItemSlot *>(Item);
    FFreeSlots.push_back(Slot);
    // A freed item stays unreadable to the address sanitizer until the slot is used again.
    ZP_ASAN_POISON(Slot, sizeof(TItemSlot));
}

void TTreeViewWindow::ApplyItem(HTREEITEM Item, const TTVItem &I)
{
    // Every field the mask names but the state, whose rules differ for a new item and a change.
    if (I.mask & TVIF_TEXT) {
        // The callback marker is recognised by its pointer value and must be ruled out before
        // pszText is dereferenced. A null pointer gives an empty caption.
        Item->TextCallback = I.pszText == LPSTR_TEXTCALLBACK;
        Item->Text = Item->TextCallback || !I.pszText ? QString() : *I.pszText;
        // Both the exact width and the quick estimate belong to the old text, so the row is
        // measured again when it next comes into view.
        Item->Width = -1;
        Item->Estimate = -1;
    }
    if (I.mask & TVIF_IMAGE)
        Item->Image = I.iImage;
    if (I.mask & TVIF_SELECTEDIMAGE)
        Item->SelectedImage = I.iSelectedImage;
    if (I.mask & TVIF_EXPANDEDIMAGE)
        Item->ExpandedImage = I.iExpandedImage;
    if (I.mask & TVIF_CHILDREN)
        Item->Children = I.cChildren;
    if (I.mask & TVIF_PARAM)
        Item->Param = I.lParam;
    if (I.mask & TVIF_STATEEX)
        Item->StateEx = I.uStateEx;
}

HTREEITEM TTreeViewWindow::Insert(const TTVInsertStruct &S)
{
    // Null and TVI_ROOT both mean the top level, which has no record of its own; inside the window
    // it is represented by a null parent.
    HTREEITEM Parent = S.hParent == TVI_ROOT || !S.hParent ? nullptr : S.hParent;
    // References to the ends of the chain, kept either in the parent or in the window, let the
    // linking code below serve both cases.
    HTREEITEM &First = Parent ? Parent->FirstChild : FFirst;
    HTREEITEM &Last = Parent ? Parent->LastChild : FLast;
    HTREEITEM Item = NewItem();
    Item->Parent = Parent;
    const TTVItem &I = S.item;
    ApplyItem(Item, I);
    // The selected and focused bits are dropped: SelectCaret moves the caret, and a bit set here
    // would mark an item that FSelected does not know. The expanded bit may be given before there
    // are children, since Layout also checks FirstChild.
    if (I.mask & TVIF_STATE)
        Item->State = I.state & I.stateMask & ~(TVIS_SELECTED | TVIS_FOCUSED);

    HTREEITEM After = S.hInsertAfter;
    // The place is found by a linear walk that counts on the siblings being in order already. With
    // "Alpha" and "Gamma" present, a new "beta" passes Alpha, stops at Gamma and goes in after
    // Alpha; an equal text goes behind the existing one. For a callback item the host is asked for
    // the text before it has received the new handle.
    if (After == TVI_SORT) {
        // After the last sibling whose text does not sort behind the new one.
        const QString Text = ItemText(Item);
        After = TVI_FIRST;
        for (HTREEITEM C = First; C; C = C->Next) {
            if (ItemText(C).compare(Text, Qt::CaseInsensitive) > 0)
                break;
            After = C;
        }
    } else if (After && !IsSpecial(After) && After->Parent != Parent)
        After = TVI_LAST;  // not a sibling: the end, as a stale place must not corrupt the chain
    if (After == TVI_FIRST) {
        Item->Next = First;
        if (First)
            First->Prev = Item;
        First = Item;
        if (!Last)
            Last = Item;
    } else if (!After || After == TVI_LAST || After == TVI_ROOT || After == Last) {
        Item->Prev = Last;
        if (Last)
            Last->Next = Item;
        Last = Item;
        if (!First)
            First = Item;
    } else {
        // Here After is a true sibling and not the last one, so After->Next cannot be null.
        Item->Prev = After;
        Item->Next = After->Next;
        After->Next->Prev = Item;
        After->Next = Item;
    }
    ++FCount;
    // A layout is already due and will pick the new item up. The generation test below would say
    // nothing useful while the rows are stale.
    if (FShapeDirty) {
        Invalidate();
        return Item;
    }
    // The rows change just when the new item is itself shown, that is at the top level or under an
    // expanded parent that has a row. Filling a collapsed but shown branch costs repaints and no
    // layout; under a hidden parent nothing is needed.
    const bool ParentShown = !Parent || Parent->Gen == FGen;
    if (!Parent || (ParentShown && (Parent->State & TVIS_EXPANDED)))
        ShapeChanged();
    else if (ParentShown)
        Invalidate();  // the parent's button appears
    return Item;
}

void TTreeViewWindow::FreeSubtree(HTREEITEM Item)
{
    // Children first, each heard by the host before it goes; iterative so that deep trees
    // cannot exhaust the stack.
    HTREEITEM C = Item;
    // For A with children B and C the walk goes down to B, frees it, returns to A, goes down to C,
    // frees it, returns to A, which is now a leaf, frees it and stops. Going back to the parent
    // works because each freed child has been unlinked first.
    while (true) {
        while (C->FirstChild)
            C = C->FirstChild;
        // Read now, since C must not be touched once FreeItem has run.
        HTREEITEM Up = C->Parent;
        const bool Done = C == Item;
        HTREEITEM &First = Up ? Up->FirstChild : FFirst;
        HTREEITEM &Last = Up ? Up->LastChild : FLast;
        // Unlinked before the host is told, so a host that walks the tree from its handler no
        // longer meets the item through its siblings or its parent.
        if (C->Prev)
            C->Prev->Next = C->Next;
        else
            First = C->Next;
        if (C->Next)
            C->Next->Prev = C->Prev;
        else
            Last = C->Prev;
        if (C->Gen == FGen)
            FShapeDirty = true;  // the laid-out rows hold it: they must not be read again
        if (FSelected == C)
            FSelected = nullptr;
        if (FDropHilite == C)
            FDropHilite = nullptr;
        if (FTipItem == C) {
            HideTip();
            FTipItem = nullptr;
        }
        // Sent while the record still exists, so that Param and State reach the host for its own
        // clean-up. FSelected and FDropHilite have been cleared above, so queries made during the
        // notice cannot give the dying handle back.
        NotifyTree(TVN_DELETEITEM, TVC_UNKNOWN, C, nullptr);
        FreeItem(C);
        --FCount;
        if (Done)
            return;
        C = Up;
    }
}

void TTreeViewWindow::Delete(HTREEITEM Item)
{
    // A null handle empties the whole tree just as TVI_ROOT does.
    if (Item == TVI_ROOT || !Item) {
        const bool HadSel = FSelected != nullptr;
        while (FLast)
            FreeSubtree(FLast);
        FTopIndex = 0;
        FHorzPos = 0;
        ShapeChanged();
        if (HadSel && !FDestroying)
            NotifyTree(TVN_SELCHANGED, TVC_UNKNOWN, nullptr, nullptr);
        return;
    }
    // The selection moves off a deleted subtree: next sibling, previous one, else the parent.
    HTREEITEM NewSel = nullptr;
    // The climb from the selected item to the top level finds out whether Item is the selection
    // itself or one of its ancestors.
    bool SelInside = false;
    for (HTREEITEM S = FSelected; S; S = S->Parent)
        if (S == Item) {
            SelInside = true;
            break;
        }
    // Chosen before FreeSubtree runs, because Item's links are gone afterwards.
    if (SelInside)
        NewSel = Item->Next ? Item->Next : Item->Prev ? Item->Prev : Item->Parent;
    HTREEITEM Parent = Item->Parent;
    FreeSubtree(Item);
    // A parent that has lost its last child must not stay marked as expanded: Expand would then
    // refuse to open it again once it gets new children.
    if (Parent && !Parent->FirstChild)
        Parent->State &= ~(TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    // FreeSubtree sets the flag alone when it removes a laid-out item; ShapeChanged adds the
    // scroll bars and the repaint. Deleting inside a collapsed branch leaves current rows valid
    // and skips this.
    if (FShapeDirty)
        ShapeChanged();
    // FreeSubtree has already set FSelected to null, so SelectCaret reports no old item. If the
    // host refuses the new one, the tree stays without a selection.
    if (SelInside) {
        if (NewSel)
            SelectCaret(NewSel, TVC_UNKNOWN);
        else
            NotifyTree(TVN_SELCHANGED, TVC_UNKNOWN, nullptr, nullptr);
    }
}

bool TTreeViewWindow::HasStateImage(HTREEITEM Item) const
{
    // Only an item with a state image takes room for one.
    return FState.Handle && (Item->State & TVIS_STATEIMAGEMASK);
}

bool TTreeViewWindow::HasChildren(HTREEITEM Item)
{
    // The claimed count is taken as it stands, without asking the host. A claim lets an empty item
    // show a button and start to expand, so that the host can add the children during
    // TVN_ITEMEXPANDING.
    return Item->FirstChild != nullptr || Item->Children != 0;
}

int TTreeViewWindow::LevelOf(HTREEITEM Item) const
{
    // The stored level counts just for an item in a current layout. For a hidden item, or while a
    // layout is due, the ancestors are counted instead, so that no layout is forced here.
    if (Item->Gen == FGen && !FShapeDirty)
        return Item->Level;
    int L = 0;
    for (HTREEITEM P = Item->Parent; P; P = P->Parent)
        ++L;
    return L;
}

bool TTreeViewWindow::Expand(HTREEITEM Item, UINT Code, bool Notify, UINT Action)
{
    if (!Item || IsSpecial(Item))
        return false;
    const bool Expanded = (Item->State & TVIS_EXPANDED) != 0;
    // The low two bits hold the operation; TVE_COLLAPSERESET is a separate flag on top of it,
    // tested further down.
    UINT Op = Code & 0x3;
    if (Op == TVE_TOGGLE)
        Op = Expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (Op == TVE_EXPAND && (Expanded || !HasChildren(Item)))
        return false;
    // A reset of an item that is already collapsed still frees its children and reports success,
    // but sends no expanding or expanded notices. A plain collapse has nothing to do and answers
    // false.
    if (Op == TVE_COLLAPSE && !Expanded) {
        if ((Code & TVE_COLLAPSERESET) && Item->FirstChild) {
            while (Item->LastChild)
                FreeSubtree(Item->LastChild);
            Item->State &= ~TVIS_EXPANDEDONCE;
        }
        return (Code & TVE_COLLAPSERESET) != 0;
    }
    if (Op != TVE_EXPAND && Op != TVE_COLLAPSE)
        return false;
    // Asked before any state changes, so a non-zero answer from the host leaves the item as it
    // was.
    if (Notify && NotifyTree(TVN_ITEMEXPANDING, Op, nullptr, Item) != 0)
        return false;
    if (Op == TVE_EXPAND) {
        Item->State |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        // Applies to expansions by key or mouse; those made with TVC_UNKNOWN, as from TVM_EXPAND,
        // leave the siblings open. The inner calls collapse, so they do not come back to this
        // branch.
        if ((FStyle & TVS_SINGLEEXPAND) && Action != TVC_UNKNOWN) {
            HTREEITEM First = Item->Parent ? Item->Parent->FirstChild : FFirst;
            for (HTREEITEM S = First; S; S = S->Next)
                if (S != Item && (S->State & TVIS_EXPANDED))
                    Expand(S, TVE_COLLAPSE, Notify, Action);
        }
    } else {
        Item->State &= ~TVIS_EXPANDED;
        // A selection inside the collapsed branch moves up to its root.
        for (HTREEITEM S = FSelected ? FSelected->Parent : nullptr; S; S = S->Parent)
            if (S == Item) {
                // Must happen before the reset below frees the children, or FreeSubtree would
                // clear the selection without a selection notice. EnsureVisible, called from
                // there, opens just the ancestors of Item and so does not undo this collapse.
                SelectCaret(Item, Action);
                break;
            }
        if (Code & TVE_COLLAPSERESET) {
            while (Item->LastChild)
                FreeSubtree(Item->LastChild);
            Item->State &= ~TVIS_EXPANDEDONCE;
        }
    }
    ShapeChanged();
    if (Notify)
        NotifyTree(TVN_ITEMEXPANDED, Op, nullptr, Item);
    return true;
}

bool TTreeViewWindow::SelectCaret(HTREEITEM Item, UINT Action)
{
    // Choosing the current item again sends no notices and just scrolls it back into view.
    if (Item == FSelected) {
        if (Item)
            EnsureVisible(Item);
        return true;
    }
    // The host may refuse the move; nothing has been changed up to here.
    if (NotifyTree(TVN_SELCHANGING, Action, FSelected, Item) != 0)
        return false;
    HTREEITEM Old = FSelected;
    // Just the old caret item loses its bits. Other items that a host has marked as selected
    // through SetItem keep theirs.
    if (Old)
        Old->State &= ~(TVIS_SELECTED | TVIS_FOCUSED);
    FSelected = Item;
    if (Item) {
        Item->State |= TVIS_SELECTED | TVIS_FOCUSED;
        EnsureVisible(Item);
    }
    Invalidate();
    NotifyTree(TVN_SELCHANGED, Action, Old, Item);
    return true;
}

void TTreeViewWindow::EnsureVisible(HTREEITEM Item)
{
    // Collapsed ancestors are opened directly, without the expanding and expanded notices, so the
    // host cannot refuse this.
    for (HTREEITEM P = Item->Parent; P; P = P->Parent)
        if (!(P->State & TVIS_EXPANDED)) {
            P->State |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
            ShapeChanged();
        }
    const int Row = RowOf(Item);
    if (Row < 0)
        return;
    // A move can bring wider rows into view, and their horizontal bar takes a row's room: the
    // second pass settles it.
    for (int Pass = 0; Pass < 2; ++Pass) {
        // Scrolls by the least amount: with 10 rows in view from row 0, row 12 makes row 3 the top
        // one. A client lower than one row still counts as one, or the target would lie out of
        // view on each pass.
        const int Rows = std::max(1, VisibleRows());
        if (Row < FTopIndex)
            SetTopIndex(Row);
        else if (Row >= FTopIndex + Rows)
            SetTopIndex(Row - Rows + 1);
        else
            break;
    }
}

void TTreeViewWindow::GetItem(TTVItem &I)
{
    // The item is dereferenced without a test; Handle rules out null and special handles before it
    // calls this.
    HTREEITEM Item = I.hItem;
    if (I.mask & TVIF_TEXT) {
        if (I.pszText && I.pszText != LPSTR_TEXTCALLBACK)
            *I.pszText = ItemText(Item);
    }
    if (I.mask & TVIF_IMAGE)
        I.iImage = Item->Image;
    if (I.mask & TVIF_SELECTEDIMAGE)
        I.iSelectedImage = Item->SelectedImage;
    if (I.mask & TVIF_EXPANDEDIMAGE)
        I.iExpandedImage = Item->ExpandedImage;
    // Real children outweigh the count the host has claimed.
    if (I.mask & TVIF_CHILDREN)
        I.cChildren = Item->FirstChild ? 1 : Item->Children;
    if (I.mask & TVIF_PARAM)
        I.lParam = Item->Param;
    // A zero mask means that the caller wants the whole state, not none of it.
    if (I.mask & TVIF_STATE)
        I.state = Item->State & (I.stateMask ? I.stateMask : ~0u);
    if (I.mask & TVIF_STATEEX)
        I.uStateEx = Item->StateEx;
}

bool TTreeViewWindow::SetItem(const TTVItem &I)
{
    HTREEITEM Item = I.hItem;
    if (!Item || IsSpecial(Item))
        return false;
    ApplyItem(Item, I);
    // A new text or a state image taking or giving back its room may change the widest row.
    if ((I.mask & TVIF_TEXT) || ((I.mask & TVIF_STATE) && (I.stateMask & TVIS_STATEIMAGEMASK)))
        WidthsChanged();
    if (I.mask & TVIF_STATE) {
        // Expansion and the caret have their own messages; the other bits (the selected bit
        // too: a host may mark several items) are the caller's.
        const UINT Mask = I.stateMask & ~(TVIS_EXPANDED | TVIS_FOCUSED);
        // Bits named by the mask come from the caller and the others are kept. The expanded bit is
        // left out, so the comparison below still sees the item's real state.
        Item->State = (Item->State & ~Mask) | (I.state & Mask);
        // Sent through Expand so that the selection, the layout and the scroll bars follow. It
        // runs without notices, and an item without children stays closed.
        if ((I.stateMask & TVIS_EXPANDED) && bool(I.state & TVIS_EXPANDED) != bool(Item->State & TVIS_EXPANDED))
            Expand(Item, (I.state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE, false, TVC_UNKNOWN);
    }
    Invalidate();
    return true;
}

HTREEITEM TTreeViewWindow::NextItem(HTREEITEM Item, UINT Code)
{
    // For the codes that start from an item, this keeps markers and null from being dereferenced.
    const bool Real = Item && !IsSpecial(Item);
    switch (Code) {
    case TVGN_ROOT: return FFirst;
    case TVGN_CARET: return FSelected;
    case TVGN_DROPHILITE: return FDropHilite;
    case TVGN_FIRSTVISIBLE:
        Layout();
        return FTopIndex < int(FRows.size()) ? FRows[size_t(FTopIndex)] : nullptr;
    case TVGN_LASTVISIBLE:
        Layout();
        // This is the last row of the whole expanded tree, not the last row that fits in the
        // client area.
        return FRows.empty() ? nullptr : FRows.back();
    case TVGN_CHILD: return Real ? Item->FirstChild : (Item == TVI_ROOT || !Item) ? FFirst : nullptr;
    case TVGN_NEXT: return Real ? Item->Next : nullptr;
    case TVGN_PREVIOUS: return Real ? Item->Prev : nullptr;
    case TVGN_PARENT: return Real ? Item->Parent : nullptr;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        if (!Real)
            return nullptr;
        // Neighbours are taken from the laid-out rows, so the step crosses levels: the row after a
        // last child may be its parent's next sibling. An item inside a collapsed branch has no
        // row and gives null.
        const int Row = RowOf(Item);
        if (Row < 0)
            return nullptr;
        const int To = Row + (Code == TVGN_NEXTVISIBLE ? 1 : -1);
        return To >= 0 && To < int(FRows.size()) ? FRows[size_t(To)] : nullptr;
    }
    default: return nullptr;
    }
}

void TTreeViewWindow::SortChildren(HTREEITEM Parent, PFNTVCOMPARE Compare, LPARAM Data, bool Recurse)
{
    // A list of parents still to sort in place of recursion: deep trees must not exhaust the stack.
    std::vector<HTREEITEM> Pending{Parent};
    // The order in which parents are taken does not matter, as each sort touches one sibling
    // chain. A null parent stands for the top level.
    while (!Pending.empty()) {
        HTREEITEM P = Pending.back();
        Pending.pop_back();
        SortSiblings(P, Compare, Data);
        if (Recurse)
            for (HTREEITEM C = P ? P->FirstChild : FFirst; C; C = C->Next)
                if (C->FirstChild)
                    Pending.push_back(C);
    }
    ShapeChanged();
}

void TTreeViewWindow::SortSiblings(HTREEITEM Parent, PFNTVCOMPARE Compare, LPARAM Data)
{
    HTREEITEM &First = Parent ? Parent->FirstChild : FFirst;
    HTREEITEM &Last = Parent ? Parent->LastChild : FLast;
    std::vector<HTREEITEM> Items;
    for (HTREEITEM C = First; C; C = C->Next)
        Items.push_back(C);
    // The comparison gets the items' parameters, not their handles. Stable sorting keeps the
    // present order of items that compare equal.
    if (Compare)
        std::stable_sort(Items.begin(), Items.end(), [&](HTREEITEM A, HTREEITEM B) {
            return Compare(A->Param, B->Param, Data) < 0;
        });
    else {
        // The texts are fetched once per item before sorting. Asking inside the comparison would
        // send the host a notification for both sides of each comparison of callback items.
        std::vector<std::pair<QString, HTREEITEM>> Keyed;
        Keyed.reserve(Items.size());
        for (HTREEITEM C : Items)
            Keyed.emplace_back(ItemText(C), C);
        std::stable_sort(Keyed.begin(), Keyed.end(), [](const auto &A, const auto &B) {
            return A.first.compare(B.first, Qt::CaseInsensitive) < 0;
        });
        for (size_t i = 0; i < Items.size(); ++i)
            Items[i] = Keyed[i].second;
    }
    HTREEITEM Prev = nullptr;
    for (HTREEITEM C : Items) {
        C->Prev = Prev;
        if (Prev)
            Prev->Next = C;
        Prev = C;
    }
    // The new last item still points to its former neighbour; without this the chain would run
    // into a loop or lose its end.
    if (Prev)
        Prev->Next = nullptr;
    First = Items.empty() ? nullptr : Items.front();
    Last = Prev;
}

// ---- layout

void TTreeViewWindow::ShapeChanged()
{
    // Laid out and the bars set when next needed: a run of expansions or insertions costs one
    // layout, not one each.
    FShapeDirty = true;
    FBarsDirty = true;
    Invalidate();
}

void TTreeViewWindow::Layout() const
{
    if (!FShapeDirty)
        return;
    // A new generation hides every row of the old layout without touching them (some are freed).
    ++FGen;
    FRows.clear();
    FExtentDirty = true;
    HTREEITEM C = FFirst;
    int Level = 0;
    // Walks the expanded tree in display order. With A expanded over B, and C after A: A gets row
    // 0 at level 0, B row 1 at level 1, then the climb from B back to A restores level 0 and C
    // gets row 2.
    while (C) {
        C->Row = int(FRows.size());
        C->Gen = FGen;
        C->Level = Level;
        FRows.push_back(C);
        if ((C->State & TVIS_EXPANDED) && C->FirstChild) {
            C = C->FirstChild;
            ++Level;
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling, lowering Level at each step; running
        // out of parents ends the walk.
        while (C && !C->Next) {
            C = C->Parent;
            --Level;
        }
        if (C)
            C = C->Next;
    }
    FShapeDirty = false;
    // Fewer rows can leave the top beyond the last full page: with 30 rows and 10 in view it is at
    // most 20.
    FTopIndex = std::clamp(FTopIndex, 0, std::max(0, int(FRows.size()) - std::max(1, VisibleRows())));
}

int TTreeViewWindow::RowOf(HTREEITEM Item) const
{
    // Must come before the stamp is compared, because a layout due could change both the
    // generation and the row. The answer is -1 for null and for items inside a collapsed branch.
    Layout();
    return Item && Item->Gen == FGen ? Item->Row : -1;
}

int TTreeViewWindow::VisibleRows() const
{
    // Counts whole rows: 105 pixels with rows of 20 give 5. It can be 0 in a very low client, so
    // callers that page or scroll raise it to 1.
    return ClientHeight() / StandardHeight();
}

int TTreeViewWindow::MaxTopIndex() const
{
    Layout();
    return std::max(0, int(FRows.size()) - std::max(1, VisibleRows()));
}

int TTreeViewWindow::RowLeft(HTREEITEM Item) const
{
    // Either line style shifts the whole tree one indent to the right. At level 2 with lines, an
    // indent of 19 and a scroll position of 10, the row starts at 3 * 19 - 10 = 47.
    const int Level = LevelOf(Item) + ((FStyle & (TVS_LINESATROOT | TVS_HASLINES)) == 0 ? 0 : 1);
    return Level * FIndent - FHorzPos;
}

int TTreeViewWindow::TextLeft(HTREEITEM Item) const
{
    int X = RowLeft(Item);
    if (HasStateImage(Item))
        X += FState.Width;
    if (FNormal.Handle)
        X += FNormal.Width + FImageGap;
    return X;
}

int TTreeViewWindow::TextWidth(HTREEITEM Item)
{
    // Comes first because a changed font clears the stored widths, this item's included.
    CheckWidthFont();
    // A stored width is used as it is. Otherwise the host is asked, which fills Width itself, and
    // the font is measured just when the host gives no answer.
    if (Item->Width < 0 && !HostWidth(Item))
        Item->Width = FHost->Font()->Metrics().horizontalAdvance(ItemText(Item)) + 2 * TextPad;
    return Item->Width;
}

int TTreeViewWindow::RowExtent(HTREEITEM Item) const
{
    // TextLeft has the scroll position subtracted; adding it back gives the right edge within the
    // content, which does not change while scrolling. Width must have been measured, since -1
    // would be added as it stands.
    return TextLeft(Item) + FHorzPos + Item->Width;
}

bool TTreeViewWindow::CheckWidthFont()
{
    const QFont &Font = FHost->Font()->ToQFont();
    if (Font == FWidthFont)
        return false;
    FWidthFont = Font;
    ForgetWidths();
    return true;
}

void TTreeViewWindow::TextsChanged()
{
    // Drops the stored widths and estimates of the whole tree, so captions supplied by the host
    // are asked for again when their rows are next measured.
    ForgetWidths();
    FBarsDirty = true;
    Invalidate();
}

void TTreeViewWindow::ForgetWidths()
{
    // The character advances belong to the same font as the item widths, so they go with them.
    FAdvances.assign(QuickCharsEnd, -1);
    // Every item, shown or not, in flat order without recursion.
    for (HTREEITEM C = FFirst; C;) {
        C->Width = -1;
        C->Estimate = -1;
        if (C->FirstChild) {
            C = C->FirstChild;
            continue;
        }
        while (C && !C->Next)
            C = C->Parent;
        if (C)
            C = C->Next;
    }
    FExtentDirty = true;
}

void TTreeViewWindow::MeasureView()
{
    if (FStyle & TVS_NOHSCROLL) {
        FExtent = 0;
        return;
    }
    CheckWidthFont();
    Layout();
    // FExtent otherwise just grows, so after a change it is built again from the rows already
    // measured. Rows not yet seen are missing from it, and the horizontal range can widen while
    // the user scrolls down.
    if (FExtentDirty) {
        FExtentDirty = false;
        FExtent = 0;
        for (HTREEITEM Item : FRows)
            if (Item->Width >= 0)
                FExtent = std::max(FExtent, RowExtent(Item));
    }
    // The rows in view (a partly shown last one too) are measured as they come into view; a row
    // whose quick estimate ends within the client needs no shaping (it cannot call for the bar).
    const int Room = ClientWidth();
    // One more than the whole rows that fit: with the top at 5 and 10 in view, rows 5 to 15 are
    // looked at.
    const int End = std::min(int(FRows.size()), FTopIndex + VisibleRows() + 1);
    for (int i = FTopIndex; i < End; ++i) {
        HTREEITEM Item = FRows[size_t(i)];
        if (Item->Width >= 0)
            continue;
        if (Item->Estimate == -1)
            Item->Estimate = EstimateWidth(Item);
        // Width is tested again because EstimateWidth may just have got an exact width from the
        // host; such a row must go on and widen the extent. With the text at 40, an estimate of
        // 100 and a room of 200, the row is skipped.
        if (Item->Width < 0 && Item->Estimate >= 0 && TextLeft(Item) + FHorzPos + Item->Estimate <= Room)
            continue;
        TextWidth(Item);
        FExtent = std::max(FExtent, RowExtent(Item));
    }
}

int TTreeViewWindow::EstimateWidth(HTREEITEM Item)
{
    // A host that paints the text itself answers its exact width at once.
    if (HostWidth(Item))
        return Item->Width;
    if (FAdvances.size() != QuickCharsEnd)
        FAdvances.assign(QuickCharsEnd, -1);
    // Starts with both text gaps and the kerning slack, 2 * 3 + 4 = 10. Three characters of 6.2
    // pixels count as 7 each and give 31, above the 24.6 that their plain sum with the gaps would
    // need.
    int W = 2 * TextPad + QuickSlack;
    for (QChar C : ItemText(Item)) {
        const char16_t U = C.unicode();
        // A character outside the table makes the estimate impossible. The -2 is stored, so the
        // item is not estimated again and its real width is measured.
        if (U >= QuickCharsEnd)
            return -2;
        int &A = FAdvances[U];
        // Rounded up: a text's advances add up unrounded.
        if (A < 0)
            A = int(std::ceil(QFontMetricsF(FHost->Font()->ToQFont()).horizontalAdvance(C)));
        W += A;
    }
    return W;
}

bool TTreeViewWindow::HostWidth(HTREEITEM Item)
{
    TNMTVItemWidth W;
    W.hItem = Item;
    W.lParam = Item->Param;
    // A zero result or a width that is not positive means that the host leaves the measuring to
    // the window. The host's width is without the gaps: 50 is stored as 56.
    if (!Notify(TVN_GETITEMWIDTH, &W) || W.cxText <= 0)
        return false;
    Item->Width = W.cxText + 2 * TextPad;
    return true;
}

void TTreeViewWindow::WidthsChanged()
{
    // For changes that move or resize captions but keep the same rows, so no new layout is needed;
    // the stored item widths stay too.
    FExtentDirty = true;
    FBarsDirty = true;
    Invalidate();
}

bool TTreeViewWindow::ItemRect(HTREEITEM Item, bool TextOnly, TRect &R)
{
    // A hidden item has no rectangle and R is left untouched. One scrolled out of view still gets
    // one outside the client: with rows of 20 and the top at 5, row 7 starts at 40 and row 4 at
    // -20.
    const int Row = RowOf(Item);
    if (Row < 0)
        return false;
    const int H = StandardHeight();
    const int T = (Row - FTopIndex) * H;
    if (TextOnly) {
        const int L = TextLeft(Item);
        R = TRect(L, T, L + TextWidth(Item), T + H);
    } else
        R = TRect(0, T, ClientWidth(), T + H);
    return true;
}

HTREEITEM TTreeViewWindow::HitTest(TTVHitTestInfo &Info)
{
    Info.hItem = nullptr;
    const int X = Info.pt.X, Y = Info.pt.Y;
    Info.flags = 0;
    if (Y < 0)
        Info.flags |= TVHT_ABOVE;
    if (Y >= ClientHeight())
        Info.flags |= TVHT_BELOW;
    if (X < 0)
        Info.flags |= TVHT_TOLEFT;
    if (X >= ClientWidth())
        Info.flags |= TVHT_TORIGHT;
    // Outside the client the flags may combine, such as above and to the left, and no item is
    // given.
    if (Info.flags)
        return nullptr;
    Layout();
    // A Y of 45 with rows of 20 lies in the third row in view, which is row 7 when the top is 5.
    const int Row = FTopIndex + Y / StandardHeight();
    if (Row >= int(FRows.size())) {
        Info.flags = TVHT_NOWHERE;
        return nullptr;
    }
    HTREEITEM Item = FRows[size_t(Row)];
    Info.hItem = Item;
    const int Left = RowLeft(Item);
    // The row is divided into bands from left to right. With Left at 20, a state image of 16, a
    // normal image of 16 with a gap of 3 and a text of 60, the state image ends at 36, the image
    // at 55 and the label at 115. An image that is not there gives an empty band.
    int StateRight = Left + (HasStateImage(Item) ? FState.Width : 0);
    const int ImageRight = StateRight + (FNormal.Handle ? FNormal.Width + FImageGap : 0);
    if (X < Left) {
        // The button sits in the indent just left of the row.
        const bool Button = (FStyle & TVS_HASBUTTONS) && HasChildren(Item) && X >= Left - FIndent &&
                            (Item->Parent || (FStyle & TVS_LINESATROOT));
        Info.flags = Button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (X < StateRight)
        Info.flags = TVHT_ONITEMSTATEICON;
    else if (X < ImageRight)
        Info.flags = TVHT_ONITEMICON;
    else if (X < ImageRight + TextWidth(Item))
        Info.flags = TVHT_ONITEMLABEL;
    else
        Info.flags = TVHT_ONITEMRIGHT;
    return Item;
}

void TTreeViewWindow::SetTopIndex(int Index)
{
    // Requests beyond either end are clamped, so callers may pass a plain sum. If nothing moves,
    // the tip and the bars are left alone.
    const int Top = std::clamp(Index, 0, MaxTopIndex());
    if (Top == FTopIndex)
        return;
    FTopIndex = Top;
    // Another row is under the pointer now: its tip waits for the next move.
    MouseLeave();
    // Besides the new position, this measures the rows that have just come into view, which may be
    // wider than those seen so far.
    UpdateScrollBars();
    Invalidate();
}

int TTreeViewWindow::ScrollLines(int Lines)
{
    const int Before = FTopIndex;
    SetTopIndex(FTopIndex + Lines);
    // The rows really moved: fewer than asked near an end, and 0 when the view is already there,
    // which Wheel reports as nothing done.
    return FTopIndex - Before;
}

void TTreeViewWindow::UpdateScrollBars()
{
    // FUpdatingBars stops a nested call, for instance if setting a bar resizes the client and
    // Resized comes back here. On an early return FBarsDirty is kept, so a later Paint can still
    // do the work.
    if (FUpdatingBars || !FHost->HandleAllocated() || !FRedraw)
        return;
    FUpdatingBars = true;
    FBarsDirty = false;
    // A bar that appears takes room from the other direction and may change what the other bar
    // needs; the second pass works with the client size left by the first.
    for (int Pass = 0; Pass < 2; ++Pass) {
        Layout();
        TScrollInfo V;
        V.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The range is inclusive: 30 rows run from 0 to 29, and a page of 10 leaves 20 as the
        // highest top row.
        V.nMax = std::max(0, int(FRows.size()) - 1);
        V.nPage = UINT(std::max(1, VisibleRows()));
        V.nPos = FTopIndex;
        SetScrollInfo(FHost->Handle(), SB_VERT, V, true);
        FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
        MeasureView();
        const int Width = std::max(1, ClientWidth());
        // An extent of 500 in a client of 300 allows positions 0 to 200. When the content has
        // become narrower, the view is pulled back and repainted.
        const int HorzPos = std::clamp(FHorzPos, 0, std::max(0, FExtent - Width));
        if (HorzPos != FHorzPos) {
            FHorzPos = HorzPos;
            Invalidate();
        }
        // With TVS_NOHSCROLL the extent is 0: nothing to scroll, no bar.
        TScrollInfo H = V;
        H.nMax = std::max(0, FExtent - 1);
        H.nPage = UINT(Width);
        H.nPos = FHorzPos;
        SetScrollInfo(FHost->Handle(), SB_HORZ, H, true);
    }
    FUpdatingBars = false;
}

void TTreeViewWindow::SetHorzPos(int Pos)
{
    // Brings the extent up to date first, because the clamp below depends on it.
    MeasureView();
    const int HorzPos = std::clamp(Pos, 0, std::max(0, FExtent - ClientWidth()));
    if (HorzPos == FHorzPos)
        return;
    FHorzPos = HorzPos;
    // Another row may be under the pointer now, as after a vertical move.
    MouseLeave();
    UpdateScrollBars();
    Invalidate();
}

void TTreeViewWindow::Invalidate()
{
    // While redraw is off the request is dropped, not remembered; WM_SETREDRAW makes up for it
    // with ShapeChanged when it turns redraw on again.
    if (FRedraw)
        FHost->Invalidate();
}

void TTreeViewWindow::Resized()
{
    // A taller client lowers the highest possible top row. The bars are updated in any case, as
    // the page size may have changed although the top row did not.
    FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
    UpdateScrollBars();
    Invalidate();
}

void TTreeViewWindow::SetImageGap(int Pixels)
{
    if (Pixels == FImageGap || Pixels < 0)
        return;
    FImageGap = Pixels;
    WidthsChanged();
}

void TTreeViewWindow::SetFocused(bool Value)
{
    if (FFocused == Value)
        return;
    FFocused = Value;
    Invalidate();
}

// ---- painting

LRESULT TTreeViewWindow::CustomDraw(DWORD Stage, HDC DC, const TRect &R, HTREEITEM Item, UINT State)
{
    // A null Item marks the stages for the whole window. D is local and just the result flags go
    // back to the caller, so the colours in it inform the host about the window's own.
    TNMTVCustomDraw D;
    D.nmcd.dwDrawStage = Stage;
    D.nmcd.hdc = DC;
    D.nmcd.rc = R;
    D.nmcd.dwItemSpec = std::uintptr_t(Item);
    D.nmcd.uItemState = State;
    D.nmcd.lItemlParam = Item ? Item->Param : 0;
    D.clrText = FText;
    D.clrTextBk = FBack;
    D.iLevel = Item ? LevelOf(Item) : 0;
    return Notify(NM_CUSTOMDRAW, &D);
}

void TTreeViewWindow::PaintRow(HDC DC, HTREEITEM Item, const TRect &R, bool Enabled)
{
    // Without the focus a selected row is marked just when the style asks for it.
    const bool Sel = (Item->State & TVIS_SELECTED) && (FFocused || (FStyle & TVS_SHOWSELALWAYS));
    TCanvas *C = DC;
    TRect Bar = R;
    // Unless the whole row is marked, the bar covers the caption with its gaps and leaves out the
    // images.
    if (!(FStyle & TVS_FULLROWSELECT)) {
        Bar.Left = TextLeft(Item);
        Bar.Right = Bar.Left + TextWidth(Item);
    }
    if (Sel) {
        C->Brush()->SetColor(FFocused && Enabled ? clHighlight : clBtnFace);
        C->FillRect(Bar);
    }
    if ((FStyle & TVS_HASBUTTONS) && HasChildren(Item) && (Item->Parent || (FStyle & TVS_LINESATROOT))) {
        // A small boxed plus or minus centred in the indent left of the row.
        const int Cx = RowLeft(Item) - FIndent / 2, Cy = (R.Top + R.Bottom) / 2;
        C->Pen()->SetColor(clGrayText);
        C->Brush()->SetColor(FBack);
        C->Rectangle(Cx - 4, Cy - 4, Cx + 5, Cy + 5);
        C->Pen()->SetColor(FText);
        C->MoveTo(Cx - 2, Cy);
        C->LineTo(Cx + 3, Cy);
        if (!(Item->State & TVIS_EXPANDED)) {
            C->MoveTo(Cx, Cy - 2);
            C->LineTo(Cx, Cy + 3);
        }
    }
    // The highlight colour is decided first, so a selected row in a focused, enabled window keeps
    // it even when the item itself is marked disabled.
    C->Font()->SetColor(Sel && FFocused && Enabled ? clHighlightText
                        : Enabled && !(Item->StateEx & TVIS_EX_DISABLED) ? FText
                                                                          : clGrayText);
    TRect T(TextLeft(Item) + TextPad, R.Top, R.Right, R.Bottom);
    // A transparent background keeps the text from painting over the selection bar. The old mode
    // is put back because the canvas belongs to the caller.
    const int Bk = SetBkMode(DC, TRANSPARENT);
    DrawText(DC, ItemText(Item), -1, T, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetBkMode(DC, Bk);
}

void TTreeViewWindow::Paint(HDC DC, TColor Back, bool Enabled)
{
    // The host's font changed since the rows were measured: the bar follows.
    if (CheckWidthFont())
        FBarsDirty = true;
    if (FBarsDirty)
        UpdateScrollBars();
    // Taken after the bars are set, since they can change the client size.
    const TRect Client(0, 0, ClientWidth(), ClientHeight());
    DC->Brush()->SetColor(Back);
    DC->FillRect(Client);
    // The stored widths were measured with the host's font, so the rows must be drawn with the
    // same one.
    DC->Font()->Assign(FHost->Font());
    // The answer steers the rest of the painting: item notices go out just when the host asks for
    // them here, and skipping the default leaves the filled background alone.
    const LRESULT Pre = CustomDraw(CDDS_PREPAINT, DC, Client, nullptr, 0);
    if (Pre & CDRF_SKIPDEFAULT)
        return;
    Layout();
    const int H = StandardHeight();
    for (int i = FTopIndex; i < int(FRows.size()); ++i) {
        const TRect R(0, (i - FTopIndex) * H, Client.Right, (i - FTopIndex + 1) * H);
        // A row that starts inside the client is painted even if its lower part is cut off.
        if (R.Top >= Client.Bottom)
            break;
        HTREEITEM Item = FRows[size_t(i)];
        UINT State = 0;
        if (Item->State & TVIS_SELECTED)
            State |= CDIS_SELECTED;
        if (FFocused && Item == FSelected)
            State |= CDIS_FOCUS;
        if (!Enabled || (Item->StateEx & TVIS_EX_DISABLED))
            State |= CDIS_DISABLED;
        LRESULT Res = CDRF_DODEFAULT;
        if (Pre & CDRF_NOTIFYITEMDRAW)
            Res = CustomDraw(CDDS_ITEMPREPAINT, DC, R, Item, State);
        if (!(Res & CDRF_SKIPDEFAULT))
            PaintRow(DC, Item, R, Enabled);
        // Tested apart from the skip flag, so a host that draws the row itself can still ask for
        // the notice after it.
        if (Res & CDRF_NOTIFYPOSTPAINT)
            CustomDraw(CDDS_ITEMPOSTPAINT, DC, R, Item, State);
    }
    if (Pre & CDRF_NOTIFYPOSTPAINT)
        CustomDraw(CDDS_POSTPAINT, DC, Client, nullptr, 0);
}

// ---- input

bool TTreeViewWindow::KeyDown(WORD Key, TShiftState Shift)
{
    (void)Shift;
    Layout();
    // False means the key was not used; an empty tree takes no keys.
    if (FRows.empty())
        return false;
    HTREEITEM Cur = FSelected;
    const int Row = Cur ? RowOf(Cur) : -1;
    const int Last = int(FRows.size()) - 1;
    // One row less than fits, so that a row of the old page stays in view: 10 rows in view move
    // the caret by 9.
    const int Page = std::max(1, VisibleRows() - 1);
    int To = -2;
    switch (Key) {
    case VK_UP: To = Row < 0 ? 0 : Row - 1; break;
    case VK_DOWN: To = Row < 0 ? 0 : Row + 1; break;
    case VK_PRIOR: To = Row - Page; break;
    case VK_NEXT: To = Row < 0 ? Page : Row + Page; break;
    case VK_HOME: To = 0; break;
    case VK_END: To = Last; break;
    case VK_LEFT:
        if (!Cur)
            return true;
        // The first press closes an open item and the next one goes to the parent; VK_RIGHT does
        // the reverse with opening and the first child.
        if (Cur->State & TVIS_EXPANDED)
            Expand(Cur, TVE_COLLAPSE, true, TVC_BYKEYBOARD);
        else if (Cur->Parent)
            SelectCaret(Cur->Parent, TVC_BYKEYBOARD);
        return true;
    case VK_RIGHT:
        if (!Cur)
            return true;
        if (!(Cur->State & TVIS_EXPANDED) && HasChildren(Cur))
            Expand(Cur, TVE_EXPAND, true, TVC_BYKEYBOARD);
        else if (Cur->FirstChild && (Cur->State & TVIS_EXPANDED))
            SelectCaret(Cur->FirstChild, TVC_BYKEYBOARD);
        return true;
    case VK_ADD:
        if (Cur)
            Expand(Cur, TVE_EXPAND, true, TVC_BYKEYBOARD);
        return true;
    case VK_SUBTRACT:
        if (Cur)
            Expand(Cur, TVE_COLLAPSE, true, TVC_BYKEYBOARD);
        return true;
    case VK_MULTIPLY:
        // The whole branch under the selection, in flat order, without recursion.
        if (Cur) {
            for (HTREEITEM C = Cur; C;) {
                // Expanded before FirstChild is read, so children that the host adds during the
                // notice are walked and expanded too.
                Expand(C, TVE_EXPAND, true, TVC_BYKEYBOARD);
                if (C->FirstChild) {
                    C = C->FirstChild;
                    continue;
                }
                // The climb stops at Cur, which keeps the walk from running on into the siblings
                // of the starting item.
                while (C != Cur && !C->Next)
                    C = C->Parent;
                C = C == Cur ? nullptr : C->Next;
            }
        }
        return true;
    default: return false;
    }
    Layout();
    // Page moves, and single steps at either end, may leave the range. Up on row 0 gives -1, is
    // clamped to 0 and selects the same row again, which just scrolls it into view.
    To = std::clamp(To, 0, int(FRows.size()) - 1);
    SelectCaret(FRows[size_t(To)], TVC_BYKEYBOARD);
    return true;
}

void TTreeViewWindow::ButtonDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    (void)Shift;
    MouseLeave();
    if (Button != mbLeft)
        return;
    TTVHitTestInfo Info;
    Info.pt = TPoint(X, Y);
    HTREEITEM Item = HitTest(Info);
    if (!Item)
        return;
    // The button toggles the branch without moving the selection. The state image, icon, label and
    // the room to the right select the item, while the indent does nothing.
    if (Info.flags & TVHT_ONITEMBUTTON)
        Expand(Item, TVE_TOGGLE, true, TVC_BYMOUSE);
    else if (Info.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT))
        SelectCaret(Item, TVC_BYMOUSE);
}

void TTreeViewWindow::DoubleClick(int X, int Y)
{
    TTVHitTestInfo Info;
    Info.pt = TPoint(X, Y);
    HTREEITEM Item = HitTest(Info);
    // The button is left out because ButtonDown already toggles on it.
    if (Item && (Info.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT)))
        Expand(Item, TVE_TOGGLE, true, TVC_BYMOUSE);
}

bool TTreeViewWindow::KeyPress(QChar Ch)
{
    if (Ch.unicode() < 0x20)
        return false;
    const std::uint32_t Now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFB to 5 it gives 10
    // milliseconds.
    if (std::uint32_t(Now - FSearchTime) >= SearchTimeout)
        FSearch.clear();
    FSearchTime = Now;
    // Must be read before the character is added, since it tells a new search from a continued
    // one.
    const bool Fresh = FSearch.isEmpty();
    FSearch += Ch;
    Layout();
    const int N = int(FRows.size());
    if (N == 0)
        return true;
    const int Row = FSelected ? RowOf(FSelected) : -1;
    // A new search starts behind the selected row, so the same letter typed after a pause goes on
    // to the next match. A continued search starts at the selected row, which stays selected while
    // it still matches the longer text.
    const int From = Row < 0 ? 0 : Fresh ? Row + 1 : Row;
    for (int i = 0; i < N; ++i) {
        // Wraps past the end: with 5 rows and row 4 selected, a new search starts at 5 % 5 = 0 and
        // reaches row 4 last.
        HTREEITEM Item = FRows[size_t((From + i) % N)];
        if (ItemText(Item).startsWith(FSearch, Qt::CaseInsensitive)) {
            SelectCaret(Item, TVC_BYKEYBOARD);
            break;
        }
    }
    return true;
}

bool TTreeViewWindow::RightClick()
{
    TNMHdr H;
    return Notify(NM_RCLICK, &H) != 0;
}

bool TTreeViewWindow::TipAt(int X, int Y, QString &Text, TPoint &At)
{
    if (FStyle & TVS_NOTOOLTIPS)
        return false;
    TTVHitTestInfo Info;
    Info.pt = TPoint(X, Y);
    HTREEITEM Item = HitTest(Info);
    if (!Item || !(Info.flags & TVHT_ONITEM))
        return false;
    TRect R;
    // A tip is due just for a caption cut off at the right edge of the client.
    if (!ItemRect(Item, true, R) || R.Right <= ClientWidth())
        return false;
    const QString Full = ItemText(Item);
    if (Full.isEmpty())
        return false;
    // The tip's own buffer holds 79 characters and the terminator.
    TNMTTDispInfo D;
    const int N = std::min<int>(int(Full.size()), 79);
    std::copy(Full.constData(), Full.constData() + N, D.szText);
    D.lParam = Item->Param;
    D.ptTip = TPoint(std::max(0, R.Left + TextPad), R.Top);
    // The tip is a window of its own: its notice comes as WM_NOTIFY, not reflected.
    D.hdr.hwndFrom = FHost->HandleAllocated() ? FHost->Handle() : 0;
    D.hdr.code = TTN_GETDISPINFO;
    FHost->Perform(WM_NOTIFY, 0, LPARAM(&D));
    // A string supplied by the host through lpszText replaces the buffer and is not bound to its
    // length. The host may also move the tip through ptTip, or suppress it with an empty text.
    Text = D.lpszText ? *D.lpszText : QString(D.szText, N);
    At = D.ptTip;
    return !Text.isEmpty();
}

bool TTreeViewWindow::ShowTip(int X, int Y)
{
    QString Text;
    TPoint At;
    if (!TipAt(X, Y, Text, At)) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(FHost->mapToGlobal(QPoint(At.X, At.Y)), Text, FHost);
    // Remembers that a tip of this window is up; HideTip decides by it whether there is anything
    // to hide.
    FTipText = Text;
    return true;
}

void TTreeViewWindow::HideTip()
{
    // Stops a tip that is still waiting for its delay, even when none is shown yet.
    if (FTipTimer)
        FTipTimer->SetEnabled(false);
    // QToolTip is shared by the whole application, so a tip that this window did not show is left
    // alone.
    if (FTipText.isEmpty())
        return;
    FTipText.clear();
    QToolTip::hideText();
}

void TTreeViewWindow::MouseMove(int X, int Y)
{
    // Stored before the early return below, so the tip later appears for the last pointer position
    // and not for the point where the item was entered.
    FTipPoint = TPoint(X, Y);
    TTVHitTestInfo Info;
    Info.pt = FTipPoint;
    HTREEITEM Item = HitTest(Info);
    if (!(Info.flags & TVHT_ONITEM))
        Item = nullptr;
    // Moving within one item neither restarts the delay nor hides a tip already shown.
    if (Item == FTipItem)
        return;
    HideTip();
    FTipItem = Item;
    if (!Item || (FStyle & TVS_NOTOOLTIPS))
        return;
    if (!FTipTimer) {
        FTipTimer = std::make_unique<TTimer>();
        FTipTimer->SetEnabled(false);
        FTipTimer->SetInterval(TipDelay);
        FTipTimer->SetOnTimer([this](TObject *) {
            // Switching itself off makes the timer fire once for each item entered. FTipItem is
            // tested next because it may have been cleared since the timer was started.
            FTipTimer->SetEnabled(false);
            if (FTipItem)
                ShowTip(FTipPoint.X, FTipPoint.Y);
        });
    }
    FTipTimer->SetEnabled(true);
}

void TTreeViewWindow::MouseLeave()
{
    HideTip();
    FTipItem = nullptr;
}

bool TTreeViewWindow::Wheel(int WheelDelta)
{
    // One wheel notch is 120 and moves three rows: -120 gives 3 downwards. The division drops the
    // remainder, so a delta of 60 moves nothing and the answer is false.
    const int Lines = -WheelDelta / 120 * 3;
    return Lines != 0 && ScrollLines(Lines) != 0;
}

void TTreeViewWindow::ScrollMessage(TMessage &Message, bool Vertical)
{
    // Rows scroll by whole rows, sideways by pixels.
    if (Vertical)
        SetTopIndex(VertScrollTarget(FHost->Handle(), Message.WParam, FTopIndex, std::max(1, VisibleRows()),
                                     MaxTopIndex()));
    else if (!(FStyle & TVS_NOHSCROLL))
        SetHorzPos(HorzScrollTarget(Message.WParam, FHorzPos, HorzScrollLine, std::max(1, ClientWidth()),
                                    std::max(0, FExtent - ClientWidth())));
    Message.Result = 0;
}

// ---- messages

bool TTreeViewWindow::Handle(TMessage &Message)
{
    // True means that the message has been answered and Result is set; false leaves it to the
    // caller. Item handles arrive as plain numbers and are dereferenced after at most a test for
    // null and the TVI_ markers, so the sender must pass handles of items that still exist.
    switch (Message.Msg) {
    case TVM_INSERTITEM: {
        const auto *S = reinterpret_cast<const TTVInsertStruct *>(Message.LParam);
        Message.Result = S ? LRESULT(Insert(*S)) : 0;
        return true;
    }
    case TVM_DELETEITEM: {
        auto Item = reinterpret_cast<HTREEITEM>(Message.LParam);
        Delete(Item);
        Message.Result = 1;
        return true;
    }
    case TVM_EXPAND:
        // Expansion by message sends no expanding or expanded notices, unlike expansion by key or
        // mouse.
        Message.Result = Expand(reinterpret_cast<HTREEITEM>(Message.LParam), UINT(Message.WParam), false,
                                TVC_UNKNOWN);
        return true;
    case TVM_GETITEMRECT: {
        auto *R = reinterpret_cast<TTVItemRect *>(Message.LParam);
        Message.Result = R && R->hItem && !IsSpecial(R->hItem) && ItemRect(R->hItem, Message.WParam != 0, R->rc);
        return true;
    }
    case TVM_GETCOUNT: Message.Result = FCount; return true;
    case TVM_GETINDENT: Message.Result = FIndent; return true;
    case TVM_SETINDENT:
        // The signed cast lets a negative indent be recognised and raised to 0.
        FIndent = std::max(0, int(std::intptr_t(Message.WParam)));
        WidthsChanged();
        Message.Result = 0;
        return true;
    case TVM_GETIMAGELIST:
        Message.Result = Message.WParam == TVSIL_STATE ? FState.Handle : FNormal.Handle;
        return true;
    case TVM_SETIMAGELIST: {
        TTVImageList &L = Message.WParam == TVSIL_STATE ? FState : FNormal;
        // The previous list is read before L, a reference to the member, is overwritten. A null
        // LParam removes the list.
        Message.Result = L.Handle;
        const auto *N = reinterpret_cast<const TTVImageList *>(Message.LParam);
        L = N ? *N : TTVImageList();
        // The image height can change the row height and with it the number of rows in view, so a
        // new layout is due, not just new widths.
        ShapeChanged();
        return true;
    }
    case TVM_GETNEXTITEM:
        Message.Result = LRESULT(NextItem(reinterpret_cast<HTREEITEM>(Message.LParam), UINT(Message.WParam)));
        return true;
    case TVM_SELECTITEM: {
        auto Item = reinterpret_cast<HTREEITEM>(Message.LParam);
        // Markers and null both end up clearing the selection or the drop mark.
        if (IsSpecial(Item))
            Item = nullptr;
        switch (Message.WParam) {
        case TVGN_CARET: Message.Result = SelectCaret(Item, TVC_UNKNOWN); break;
        case TVGN_DROPHILITE:
            // The old mark is taken off first, so that this message leaves a single item marked.
            if (FDropHilite)
                FDropHilite->State &= ~TVIS_DROPHILITED;
            FDropHilite = Item;
            if (Item)
                Item->State |= TVIS_DROPHILITED;
            Invalidate();
            Message.Result = 1;
            break;
        case TVGN_FIRSTVISIBLE:
            if (Item) {
                // Opens the ancestors first, as an item in a collapsed branch has no row.
                // SetTopIndex clamps, so an item on the last page may end up below the top.
                EnsureVisible(Item);
                SetTopIndex(RowOf(Item));
            }
            Message.Result = Item != nullptr;
            break;
        default: Message.Result = 0; break;
        }
        return true;
    }
    case TVM_GETVISIBLECOUNT: Message.Result = VisibleRows(); return true;
    case TVM_HITTEST: {
        auto *Info = reinterpret_cast<TTVHitTestInfo *>(Message.LParam);
        Message.Result = Info ? LRESULT(HitTest(*Info)) : 0;
        return true;
    }
    case TVM_SORTCHILDREN: {
        auto Parent = reinterpret_cast<HTREEITEM>(Message.LParam);
        SortChildren(IsSpecial(Parent) ? nullptr : Parent, nullptr, 0, Message.WParam != 0);
        Message.Result = 1;
        return true;
    }
    case TVM_SORTCHILDRENCB: {
        const auto *S = reinterpret_cast<const TTVSortCB *>(Message.LParam);
        if (!S || !S->lpfnCompare) {
            Message.Result = 0;
            return true;
        }
        SortChildren(IsSpecial(S->hParent) ? nullptr : S->hParent, S->lpfnCompare, S->lParam,
                     Message.WParam != 0);
        Message.Result = 1;
        return true;
    }
    case TVM_ENSUREVISIBLE: {
        auto Item = reinterpret_cast<HTREEITEM>(Message.LParam);
        if (Item && !IsSpecial(Item))
            EnsureVisible(Item);
        Message.Result = 0;
        return true;
    }
    case TVM_SETITEMHEIGHT: {
        // Read before the change, as the result is the former height. A value below 1 goes back to
        // the automatic height.
        const int Old = StandardHeight();
        const int H = int(std::intptr_t(Message.WParam));
        FItemHeight = H < 1 ? 0 : H;
        ShapeChanged();
        Message.Result = Old;
        return true;
    }
    case TVM_GETITEMHEIGHT: Message.Result = StandardHeight(); return true;
    case TVM_SETBKCOLOR:
        Message.Result = LRESULT(FBack);
        FBack = TColor(Message.LParam);
        Invalidate();
        return true;
    case TVM_SETTEXTCOLOR:
        Message.Result = LRESULT(FText);
        FText = TColor(Message.LParam);
        Invalidate();
        return true;
    case TVM_GETITEMSTATE: {
        auto Item = reinterpret_cast<HTREEITEM>(Message.WParam);
        Message.Result = Item && !IsSpecial(Item) ? LRESULT(Item->State & UINT(Message.LParam)) : 0;
        return true;
    }
    case TVM_GETITEM: {
        auto *I = reinterpret_cast<TTVItem *>(Message.LParam);
        // GetItem reads the item without testing it, so the test is made here; SetItem tests for
        // itself.
        const bool Ok = I && I->hItem && !IsSpecial(I->hItem);
        if (Ok)
            GetItem(*I);
        Message.Result = Ok;
        return true;
    }
    case TVM_SETITEM: {
        const auto *I = reinterpret_cast<const TTVItem *>(Message.LParam);
        Message.Result = I && SetItem(*I);
        return true;
    }
    case WM_GETDLGCODE:
        // Arrows and characters are the window's own keys.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return true;
    case WM_SETREDRAW:
        // While this is off, Invalidate and UpdateScrollBars do nothing. Turning it on marks the
        // layout and the bars as stale, and one repaint covers what was held back.
        FRedraw = Message.WParam != 0;
        if (FRedraw)
            ShapeChanged();
        Message.Result = 0;
        return true;
    case WM_VSCROLL:
    case WM_HSCROLL: ScrollMessage(Message, Message.Msg == WM_VSCROLL); return true;
    default: return false;
    }
}
