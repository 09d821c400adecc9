#pragma once
// A tree view of folders and files. The control never reads the disk: its owner adds directory
// and file nodes (typically filling a directory in OnExpanding), and the control gives every node
// the icon of its kind from the core 16-pixel list and keeps the icons right as nodes gain
// children, expand and collapse. A node is a directory exactly when it has the children flag.
#include "package/lists/ZpTreeView.h"

class TCustomZpDirTreeView : public TCustomZpTreeView
{
    ZP_CLASSNAME(TCustomZpDirTreeView)
public:
    explicit TCustomZpDirTreeView(TComponent *AOwner);

    // The last child of Parent (top level for nil) as a directory: with the children flag, so it
    // shows the expand glyph before it has children.
    TZpTreeNode *AddDirNode(TZpTreeNode *Parent, const QString &Text, std::intptr_t Data = 0);
    TZpTreeNode *AddFileNode(TZpTreeNode *Parent, const QString &Text, std::intptr_t Data = 0);
    // The icons of Node's kind (nil ignored).
    void SetImageIndexByType(TZpTreeNode *Node);

    int IconOfCollapsedDirNode() const { return FIconOfCollapsedDirNode; }
    void SetIconOfCollapsedDirNode(int Value);
    int IconOfExpandedDirNode() const { return FIconOfExpandedDirNode; }
    void SetIconOfExpandedDirNode(int Value);
    int IconOfFileNode() const { return FIconOfFileNode; }
    void SetIconOfFileNode(int Value);

    TZpTreeNode *CreateNode() override;

protected:
    // A parent that lost its last child keeps its directory icons until it is re-typed.
    void Added(TZpTreeNode *Node) override;
    void Expand(TZpTreeNode *Node) override;
    void Collapse(TZpTreeNode *Node) override;

private:
    int FIconOfCollapsedDirNode = 81;
    int FIconOfExpandedDirNode = 80;
    int FIconOfFileNode = 285;
};

class TZpDirTreeView : public TCustomZpDirTreeView
{
    ZP_CLASSNAME(TZpDirTreeView)
public:
    explicit TZpDirTreeView(TComponent *AOwner) : TCustomZpDirTreeView(AOwner) {}
};
