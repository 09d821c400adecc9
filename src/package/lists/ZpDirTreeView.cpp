// The directory tree: node kinds and their icons.
#include "package/lists/ZpDirTreeView.h"

TCustomZpDirTreeView::TCustomZpDirTreeView(TComponent *AOwner) : TCustomZpTreeView(AOwner)
{
    FClassCanUseEnter = false;
}

TZpTreeNode *TCustomZpDirTreeView::CreateNode()
{
    // Not in the window yet, so without the children flag: it starts as a file.
    TZpTreeNode *N = TCustomZpTreeView::CreateNode();
    SetImageIndexByType(N);
    return N;
}

TZpTreeNode *TCustomZpDirTreeView::AddDirNode(TZpTreeNode *Parent, const QString &Text, std::intptr_t Data)
{
    TZpTreeNode *N = Items()->AddChildObject(Parent, Text, Data);
    // CreateNode typed the node as a file because the flag was still missing, so it has to be
    // typed again once the flag is set.
    N->SetHasChildren(true);
    SetImageIndexByType(N);
    return N;
}

TZpTreeNode *TCustomZpDirTreeView::AddFileNode(TZpTreeNode *Parent, const QString &Text, std::intptr_t Data)
{
    TZpTreeNode *N = Items()->AddChildObject(Parent, Text, Data);
    SetImageIndexByType(N);
    return N;
}

void TCustomZpDirTreeView::SetImageIndexByType(TZpTreeNode *Node)
{
    if (!Node)
        return;
    if (Node->HasChildren()) {
        // With the default icons a directory gets 81 collapsed and 80 expanded, while a file gets
        // 285 and -1.
        Node->SetImageIndex(FIconOfCollapsedDirNode);
        Node->SetExpandedImageIndex(FIconOfExpandedDirNode);
    } else {
        Node->SetImageIndex(FIconOfFileNode);
        Node->SetExpandedImageIndex(-1);
    }
    Node->SetSelectedIndex(-1);
}

// A top-level node has no parent; SetImageIndexByType ignores the null.
void TCustomZpDirTreeView::Added(TZpTreeNode *Node)
{
    // The parent has just got its children flag: it is a directory now.
    SetImageIndexByType(Node->GetParent());
    TCustomZpTreeView::Added(Node);
}

void TCustomZpDirTreeView::Expand(TZpTreeNode *Node)
{
    // Typing sets the collapsed and the expanded icon together, so Expand and Collapse can share
    // it without asking which state the node is in.
    SetImageIndexByType(Node);
    TCustomZpTreeView::Expand(Node);
}

void TCustomZpDirTreeView::Collapse(TZpTreeNode *Node)
{
    SetImageIndexByType(Node);
    TCustomZpTreeView::Collapse(Node);
}

void TCustomZpDirTreeView::SetIconOfCollapsedDirNode(int Value)
{
    if (Value == FIconOfCollapsedDirNode)
        return;
    FIconOfCollapsedDirNode = Value;
    // Only collapsed directories change now. An expanded one takes the new index when Collapse
    // types it again.
    for (TZpTreeNode *N : *Items())
        if (N->HasChildren() && !N->Expanded()) {
            N->SetImageIndex(Value);
            N->SetSelectedIndex(Value);
        }
}

void TCustomZpDirTreeView::SetIconOfExpandedDirNode(int Value)
{
    if (Value == FIconOfExpandedDirNode)
        return;
    FIconOfExpandedDirNode = Value;
    // The mirror case: collapsed directories keep the old expanded icon until Expand types them.
    for (TZpTreeNode *N : *Items())
        if (N->HasChildren() && N->Expanded()) {
            N->SetExpandedImageIndex(Value);
            N->SetSelectedIndex(Value);
        }
}

void TCustomZpDirTreeView::SetIconOfFileNode(int Value)
{
    if (Value == FIconOfFileNode)
        return;
    FIconOfFileNode = Value;
    // Files are updated at once whatever their state, since they may never be expanded or
    // collapsed and so typed again.
    for (TZpTreeNode *N : *Items())
        if (!N->HasChildren()) {
            N->SetImageIndex(Value);
            N->SetExpandedImageIndex(-1);
            N->SetSelectedIndex(-1);
        }
}
