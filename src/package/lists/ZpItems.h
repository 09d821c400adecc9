#pragma once
// The data side of the owner-drawn item views: a tree of nodes in doubly linked sibling chains
// under an invisible root, with expansion, depth, counts of all and of visible nodes, sorting,
// and update sections that collect the notices that a new layout or a repaint is needed. The
// model draws nothing; a view that owns a collection hears of its changes through
// IZpNodesOwner.
#include "package/lists/ZpNodeTypes.h"
#include "platform/Component.h"
#include "platform/Sets.h"

#include <cstdint>
#include <functional>
#include <vector>

class TZpNode;
class TZpNodes;

using TZpNodeStates = TSet<TZpNodeState>;
enum TZpNodesInternalState { atnisDestroying, atnisRecalcOfRectsNeeded, atnisRepaintNeeded };
using TZpNodesInternalStates = TSet<TZpNodesInternalState>;
// Makes the nodes (and the root) of a collection.
using TZpNodeClass = std::function<TZpNode *(TZpNodes *aOwner)>;
using TZpNodeArray = std::vector<TZpNode *>;

// What a view that owns a collection is told.
class IZpNodesOwner
{
public:
    virtual ~IZpNodesOwner() = default;
    virtual void MarkNodeAsDeletedOrRemoved(TZpNode *Node) = 0;
    virtual void MakeNodeVisible(TZpNode *Node) = 0;
    virtual void RecalcRects() = 0;
    virtual void InvalidateItems() = 0;
    virtual void AddMark_FirstItemAdded() = 0;
};

class TZpNode : public TPersistent
{
    ZP_CLASSNAME(TZpNode)
    friend class TZpNodes;

public:
    explicit TZpNode(TZpNodes *aOwner);
    // Frees the subtree; the node leaves its collection first.
    ~TZpNode() override;
    TZpNode(const TZpNode &) = delete;
    TZpNode &operator=(const TZpNode &) = delete;

    // ---- slots, in order
    // The order of two children of this node; 0 keeps them as the sort leaves them.
    virtual std::int64_t CompareInternal(TZpNode *, TZpNode *) { return 0; }
    virtual bool IsAssignedOnCompareEvent() { return false; }
    virtual bool IsAllowedToExpand() { return true; }
    virtual bool IsAllowedToCollapse() { return true; }
    virtual void DoOnExpanded() {}
    virtual void DoOnCollapsed() {}
    virtual void AssignMeTo(TZpNode *) {}
    virtual void DoOnAddition() {}
    virtual void DoOnDeletion() {}

    TZpNodes *Owner() const { return FOwner; }
    std::int64_t Level() const { return FLevel; }
    std::int64_t Index() const { return GetIndex(); }

    // ---- navigation (nil in, nil out)
    TZpNode *GetParent() const;
    TZpNode *GetNextSibling() const { return FNextSiblingNode; }
    TZpNode *GetPrevSibling() const { return FPrevSiblingNode; }
    TZpNode *GetFirstChild() const { return FFirstChildNode; }
    TZpNode *GetLastChild() const { return FLastChildNode; }
    TZpNode *GetNextChild(TZpNode *Node) const { return Node ? Node->FNextSiblingNode : nullptr; }
    TZpNode *GetPrevChild(TZpNode *Node) const { return Node ? Node->FPrevSiblingNode : nullptr; }
    // Pre-order over all nodes, expanded or not.
    TZpNode *GetNext() const;
    TZpNode *GetPrev() const;
    // Pre-order over the shown nodes; nil for a node that is not shown.
    TZpNode *GetNextVisible() const;
    TZpNode *GetPrevVisible() const;
    TZpNode *GetLastVisibleNode();
    // The direct child at Index; nil out of range.
    TZpNode *GetItem(std::int64_t Index);
    // -1 when Child is not a direct child.
    std::int64_t IndexOf(const TZpNode *Child) const;
    // True for nil; else whether Node is an ancestor at any level.
    bool HasAsParent(const TZpNode *Node) const;

    // ---- counts and positions
    std::int64_t GetCount() const;
    std::int64_t GetIndex() const;
    std::int64_t GetAbsoluteIndex() const;
    // Descendants shown while this node is expanded.
    std::int64_t GetVisibleCount() const;
    bool IsNodeVisible() const;

    // ---- state
    bool GetHasChildren() const { return FHasChildren; }
    void SetHasChildren(bool Value);
    bool GetExpanded() const { return FStates.Contains(ansExpanded); }
    void SetExpanded(bool Value);
    void Expand(bool Recurse);
    void Collapse(bool Recurse);

    // ---- structure
    // Nothing when Destination is this node or below it, or when it is already the parent
    // under anamAddChild.
    void MoveTo(TZpNode *Destination, TZpNodeAttachMode Mode);
    // Detaches the node with its subtree from the collection (the caller owns it then).
    void Extract();
    void Delete();
    void Delete(std::int64_t Index);
    void DeleteChildren();
    bool Sort(bool aRecurse);

protected:
    void AssignTo(TPersistent *Dest) override;

private:
    void ClearChildCache() { FChildNodeArray.clear(); }
    void BuildChildCache();
    void SortChildren(std::int64_t L, std::int64_t R);
    std::int64_t CompareChildren(TZpNode *A, TZpNode *B);
    // The node and every node below it.
    std::int64_t SubtreeCount() const;
    void SetOwnerAndLevels(TZpNodes *aOwner, std::int64_t aLevel);
    void CopySubtreeTo(TZpNode *Dest);

    TZpNodeArray FChildNodeArray;
    TZpNodes *FOwner = nullptr;
    TZpNode *FParentNode = nullptr;
    TZpNode *FNextSiblingNode = nullptr;
    TZpNode *FPrevSiblingNode = nullptr;
    TZpNode *FFirstChildNode = nullptr;
    TZpNode *FLastChildNode = nullptr;
    std::int64_t FLevel = -1;
    bool FHasChildren = false;
    TZpNodeStates FStates;
};

class TZpNodes : public TPersistent
{
    ZP_CLASSNAME(TZpNodes)
    friend class TZpNode;

public:
    // aNodeClass empty: plain TZpNode.
    TZpNodes(TPersistent *aOwner, TZpNodeClass aNodeClass = {});
    ~TZpNodes() override;
    TZpNodes(const TZpNodes &) = delete;
    TZpNodes &operator=(const TZpNodes &) = delete;

    // ---- slots, in order
    virtual void SetImageIndexByType(TZpNode *) {}
    virtual void AddMark_RecalcOfRectsNeeded();
    virtual void UpdateSectionEnded(TZpNodesInternalStates aInternalStates);
    virtual std::int64_t CompareExternal(TZpNode *, TZpNode *) { return 0; }

    TPersistent *Owner() const { return FOwner; }
    std::int64_t Count() const { return FItemsCount; }
    std::int64_t VisibleCount() const { return FVisibleItemsCount; }
    bool Updating() const { return FUpdateCount > 0; }
    // Clear is freeing every node: removal notices name nodes that all go.
    bool Clearing() const { return FClearing; }
    TZpNode *RootNode() const { return FRootNode; }

    void BeginUpdate();
    void EndUpdate();
    void Clear();
    void Delete(TZpNode *Node);
    void Delete(std::int64_t Index);

    TZpNode *AddChildFirst(TZpNode *Parent) { return AddNode(nullptr, Parent, anamAddChildFirst); }
    TZpNode *AddChild(TZpNode *Parent) { return AddNode(nullptr, Parent, anamAddChild); }
    TZpNode *AddFirst(TZpNode *Sibling) { return AddNode(nullptr, Sibling, anamAddFirst); }
    TZpNode *Add(TZpNode *Sibling) { return AddNode(nullptr, Sibling, anamAdd); }
    TZpNode *Insert(TZpNode *Sibling) { return AddNode(nullptr, Sibling, anamInsertBefore); }
    TZpNode *InsertAfter(TZpNode *Sibling) { return AddNode(nullptr, Sibling, anamInsertAfter); }
    TZpNode *InsertBefore(TZpNode *Sibling) { return AddNode(nullptr, Sibling, anamInsertBefore); }
    TZpNode *InsertNode(TZpNode *Node, TZpNode *Sibling) { return AddNode(Node, Sibling, anamInsertBefore); }
    TZpNode *InsertNodeAfter(TZpNode *Node, TZpNode *Sibling) { return AddNode(Node, Sibling, anamInsertAfter); }
    TZpNode *InsertNodeBefore(TZpNode *Node, TZpNode *Sibling) { return AddNode(Node, Sibling, anamInsertBefore); }
    // Links Node (a new node of the node class when nil) relative to Relative (nil: the root).
    // A node that cannot be linked is freed and the error passes on.
    TZpNode *AddNode(TZpNode *Node, TZpNode *Relative, TZpNodeAttachMode Mode);

    void Sort(bool aRecurse);
    TZpNode *GetFirstNode() const;
    TZpNode *GetLastNode() const;
    TZpNode *GetNodeFromAbsoluteIndex(std::int64_t Index) const;
    TZpNode *GetNodeFromIndex(std::int64_t Index) const;
    void FullExpand();
    void FullCollapse();
    void MakeNodeVisible(TZpNode *Node);
    void MarkNodeAsDeletedOrRemoved(TZpNode *Node);
    void AddMark_RepaintNeeded();
    void AddMark_FirstItemAdded();
    void ChangeInternalInfo_ItemsCount(std::int64_t Add, std::int64_t AddVisible);

protected:
    void AssignTo(TPersistent *Dest) override;
    TZpNode *NewNode();
    IZpNodesOwner *ViewOwner() const;

private:
    TPersistent *FOwner;
    TZpNodeClass FNodeClass;
    TZpNodesInternalStates FInternalStates;
    std::int64_t FUpdateCount = 0;
    std::int64_t FItemsCount = 0;
    std::int64_t FVisibleItemsCount = 0;
    TZpNode *FRootNode = nullptr;
    bool FClearing = false;
};

// Closes an update section of the collection at the end of the scope, also on an exception.
class TZpNodesUpdate
{
public:
    explicit TZpNodesUpdate(TZpNodes *Nodes) : FNodes(Nodes)
    {
        if (FNodes)
            FNodes->BeginUpdate();
    }
    ~TZpNodesUpdate()
    {
        if (FNodes)
            FNodes->EndUpdate();
    }
    TZpNodesUpdate(const TZpNodesUpdate &) = delete;
    TZpNodesUpdate &operator=(const TZpNodesUpdate &) = delete;

private:
    TZpNodes *FNodes;
};
