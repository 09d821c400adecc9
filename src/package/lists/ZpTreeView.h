#pragma once
// The package's tree view: the platform's tree window inside the labelled control base. The
// window keeps the items, lays them out, scrolls and navigates; every item carries a node object
// (its parameter) that holds the text, data, images and enabled flag, while links, expansion and
// selection stay the window's. The control paints every row itself (bars in the package colours,
// rich-text or plain captions, its own expand glyphs), keeps a multi-selection of nodes, selects
// on release and scrolls by dragging with a glide, answers long-text tips, and keeps the tree
// across a re-made window through the node stream. The nodes also read and write the tree as
// tab-indented lines.
#include "package/lists/ZpNodeTypes.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "package/visual/ZpMouseDynamic.h"
#include "platform/Exceptions.h"
#include "platform/OutOfResources.h"
#include "platform/Sets.h"
#include "platform/StringList.h"
#include "platform/TreeViewWindow.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class THTMLTextString;
class TZpImageList;
class TStream;
class TMemoryStream;
class TZpTreeNode;
class TZpTreeNodes;
class TCustomZpTreeView;

ZP_DECLARE_EXCEPTION(EZpTreeNode, Exception);
ZP_DECLARE_EXCEPTION(EZpTreeNodes, Exception);
ZP_DECLARE_EXCEPTION(EZpTreeViewError, Exception);

[[noreturn]] void TreeViewError(const QString &Msg);
[[noreturn]] void TreeViewErrorFmt(const QString &Msg, const QStringList &Args);

// The sort callback of the window: the tree's OnCompare when assigned, else the texts compared
// case-sensitively by the user's locale.
int DefaultTreeViewSort(LPARAM Node1, LPARAM Node2, LPARAM lParam);
using TZpTVSortProc = PFNTVCOMPARE;

enum TZpTreeNodeState { atnsDeleting, atnsInTree };
using TZpTreeNodeStates = TSet<TZpTreeNodeState>;

// The 43 bytes of a node block's head in the node stream (little-endian, packed).
struct TZpNodeInfoNew2
{
    static constexpr int Size = 43;
    std::int32_t ImageIndex = -1;
    std::int32_t SelectedImageIndex = -1;
    std::int32_t ExpandedImageIndex = -1;
    std::int32_t StateImageIndex = -1;
    bool Enabled = true;
    bool HasChildren = false;
    bool IsExpanded = false;
    std::int64_t Count = 0;
    std::int64_t Data = 0;
    std::int64_t TextLen = 0;
};

class TZpTreeNode : public TPersistent
{
    ZP_CLASSNAME(TZpTreeNode)
    friend class TZpTreeNodes;
    friend class TCustomZpTreeView;

public:
    explicit TZpTreeNode(TZpTreeNodes *AOwner);
    // Leaves the selection, updates the parent and deletes the item (and so the children).
    ~TZpTreeNode() override;

    TZpTreeNodes *Owner() const { return FOwner; }
    TCustomZpTreeView *TreeView() const;
    HTREEITEM ItemId() const { return FItemId; }
    bool Deleting() const { return FState.Contains(atnsDeleting); }

    // ---- navigation (through the window's items)
    TZpTreeNode *GetParent() const;
    TZpTreeNode *GetFirstChild() const;
    TZpTreeNode *GetLastChild() const;
    TZpTreeNode *GetNextSibling() const;
    TZpTreeNode *GetPrevSibling() const;
    TZpTreeNode *GetNextChild(TZpTreeNode *Value) const { return Value ? Value->GetNextSibling() : nullptr; }
    TZpTreeNode *GetPrevChild(TZpTreeNode *Value) const { return Value ? Value->GetPrevSibling() : nullptr; }
    TZpTreeNode *GetNextVisible() const;
    TZpTreeNode *GetPrevVisible() const;
    TZpTreeNode *GetNext() const;
    TZpTreeNode *GetPrev() const;
    int Count() const;
    // EZpTreeViewError "List index out of bounds (%d)" past the last child; a negative index
    // answers the first child.
    TZpTreeNode *Item(int Index) const;
    void SetItem(int Index, TZpTreeNode *Value);
    int IndexOf(TZpTreeNode *Value) const;
    int Index() const;
    int AbsoluteIndex() const;
    int Level() const;
    bool IsFirstNode() const { return !GetParent() && !GetPrevSibling(); }
    bool HasAsParent(TZpTreeNode *Value) const;
    bool IsNodeVisible() const;
    TRect DisplayRect(bool TextOnly) const;
    bool CompareCount(int CompareMe) const;
    QString GetPath() const;
    TZpTreeNode *NodeByName(const QString &Name) const;
    TZpTreeNode *NodeByPath(const QString &Path) const;

    // ---- values
    const QString &Text() const { return FText; }
    void SetText(const QString &S);
    std::intptr_t Data() const { return FData; }
    void SetData(std::intptr_t Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int Value);
    int ExpandedImageIndex() const { return FExpandedImageIndex; }
    void SetExpandedImageIndex(int Value);
    int StateIndex() const { return FStateIndex; }
    void SetStateIndex(int Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Expanded() const { return GetState(ansExpanded); }
    void SetExpanded(bool Value);
    bool Selected() const { return GetState(ansSelected); }
    void SetSelected(bool Value);
    bool Focused() const { return GetState(ansFocused); }
    void SetFocused(bool Value);
    bool Cut() const { return GetState(ansCut); }
    void SetCut(bool Value);
    bool DropTarget() const { return GetState(ansDropHilited); }
    bool HasChildren() const;
    void SetHasChildren(bool Value);
    // Only the item's selected bit: the multi-selection marks its nodes with it.
    void SetSelectedBit(bool Value);

    // ---- changes
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    void ExpandPath(const QString &Path);
    void MakeVisible();
    void MoveTo(TZpTreeNode *Destination, TZpNodeAttachMode Mode);
    bool AlphaSort(bool ARecurse = false) { return CustomSort(nullptr, 0, ARecurse); }
    bool CustomSort(TZpTVSortProc SortProc, LPARAM Data, bool ARecurse = false);
    void Delete();
    void DeleteChildren();
    void Assign(TPersistent *Source) override;
    // One node block (and its children) of the node stream.
    void ReadDataNew2(TStream *Stream, bool ReadUserState);
    void WriteDataNew2(TStream *Stream) const;

private:
    LRESULT TV(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0) const;
    TZpTreeNode *Next(UINT Code) const;
    bool GetState(TZpNodeState S) const;
    void SetStateBit(TZpNodeState S, bool Value);
    void ExpandItem(bool Expand, bool Recurse);
    void DoExpandItem(bool Expand);
    void InternalMove(TZpTreeNode *ParentNode, TZpTreeNode *Node, HTREEITEM HItem, TZpAddMode AddMode);
    void ApplyToItem();
    void SetImage(int &Field, int Value, UINT Mask);
    void SetItemInUpdate(TTVItem I);
    void Resort(bool ForData);

    TZpTreeNodes *FOwner;
    TZpTreeNodeStates FState;
    HTREEITEM FItemId = nullptr;
    int FImageIndex = -1;
    int FSelectedIndex = -1;
    int FExpandedImageIndex = -1;
    int FStateIndex = -1;
    QString FText;
    std::intptr_t FData = 0;
    bool FEnabled = true;
};

class TZpTreeNodesEnumerator
{
public:
    explicit TZpTreeNodesEnumerator(TZpTreeNodes *ATreeNodes) : FNodes(ATreeNodes) {}
    bool MoveNext();
    TZpTreeNode *Current() const;

private:
    int FIndex = -1;
    TZpTreeNodes *FNodes;
};

class TZpTreeNodes : public TPersistent
{
    ZP_CLASSNAME(TZpTreeNodes)
    friend class TZpTreeNode;
    friend class TCustomZpTreeView;

public:
    explicit TZpTreeNodes(TCustomZpTreeView *AOwner);
    ~TZpTreeNodes() override;

    TCustomZpTreeView *Owner() const { return FOwner; }
    bool Reading() const;

    TZpTreeNode *Add(TZpTreeNode *Sibling, const QString &S) { return AddObject(Sibling, S, 0); }
    TZpTreeNode *AddObject(TZpTreeNode *Sibling, const QString &S, std::intptr_t Ptr);
    TZpTreeNode *AddFirst(TZpTreeNode *Sibling, const QString &S) { return AddObjectFirst(Sibling, S, 0); }
    TZpTreeNode *AddObjectFirst(TZpTreeNode *Sibling, const QString &S, std::intptr_t Ptr);
    TZpTreeNode *AddChild(TZpTreeNode *Parent, const QString &S) { return AddChildObject(Parent, S, 0); }
    TZpTreeNode *AddChildObject(TZpTreeNode *Parent, const QString &S, std::intptr_t Ptr);
    TZpTreeNode *AddChildFirst(TZpTreeNode *Parent, const QString &S) { return AddChildObjectFirst(Parent, S, 0); }
    TZpTreeNode *AddChildObjectFirst(TZpTreeNode *Parent, const QString &S, std::intptr_t Ptr);
    TZpTreeNode *Insert(TZpTreeNode *Sibling, const QString &S) { return InsertObject(Sibling, S, 0); }
    TZpTreeNode *InsertObject(TZpTreeNode *Sibling, const QString &S, std::intptr_t Ptr);
    // Node: made by the caller (freed here when it cannot be inserted).
    TZpTreeNode *InsertNode(TZpTreeNode *Node, TZpTreeNode *Sibling, const QString &S, std::intptr_t Ptr);
    TZpTreeNode *AddNode(TZpTreeNode *Node, TZpTreeNode *Relative, const QString &S, std::intptr_t Ptr,
        TZpNodeAttachMode Method);

    void Delete(TZpTreeNode *Node);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    TZpTreeNode *GetFirstNode() const;
    TZpTreeNode *GetNode(HTREEITEM ItemId) const;
    int Count() const;
    // EZpTreeViewError "Invalid index" for a negative or too large flat index.
    TZpTreeNode *Item(int Index) { return GetNodeFromIndex(Index); }
    TZpTreeNode *GetNodeFromIndex(int Index);
    TZpTreeNodesEnumerator GetEnumerator() { return TZpTreeNodesEnumerator(this); }
    bool AlphaSort(bool ARecurse = false);
    bool CustomSort(TZpTVSortProc SortProc, LPARAM Data, bool ARecurse = false);
    TZpTreeNode *NodeByName(const QString &Name);
    TZpTreeNode *NodeByPath(const QString &Path);
    void ExpandPath(const QString &Path);
    void Assign(TPersistent *Source) override;
    // The node stream: the top-level count, the format byte 2, the node blocks, the top item's path.
    void ReadData(TStream *Stream, bool ReadUserState);
    void WriteData(TStream *Stream);
    void ClearCache() { FNodeCache = {}; }

    // Range-for over all nodes in flat order (pre-order), as the enumerator walks them.
    class iterator
    {
    public:
        explicit iterator(TZpTreeNode *N) : FNode(N) {}
        TZpTreeNode *operator*() const { return FNode; }
        iterator &operator++()
        {
            FNode = FNode->GetNext();
            return *this;
        }
        bool operator!=(const iterator &O) const { return FNode != O.FNode; }

    private:
        TZpTreeNode *FNode;
    };
    iterator begin() const { return iterator(GetFirstNode()); }
    iterator end() const { return iterator(nullptr); }

private:
    struct TZpNodeCache
    {
        TZpTreeNode *CacheNode = nullptr;
        int CacheIndex = -1;
    };
    LRESULT TV(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0) const;
    void SetUpdateState(bool Updating);
    void Repaint(TZpTreeNode *Node);

    TCustomZpTreeView *FOwner;
    int FUpdateCount = 0;
    TZpNodeCache FNodeCache;
};

// The tree as lines: line i is the node at flat index i, one tab per level before its text.
class TZpTreeStrings : public TStrings
{
    ZP_CLASSNAME(TZpTreeStrings)
public:
    explicit TZpTreeStrings(TZpTreeNodes *AOwner) : FOwner(AOwner) {}

    // An end-of-file mark (character 26 alone) is ignored; EZpTreeViewError "Invalid item level
    // assignment" for a level that fits no parent.
    int Add(const QString &S) override;
    void Clear() override;
    void Delete(int Index) override;
    void Insert(int Index, const QString &S) override;
    // Without an encoding: UTF-8 with a byte order mark.
    void SaveTreeToStream(TStream *Stream, TStringsEncoding Encoding = TStringsEncoding::seDefault);
    // Reading follows the byte order mark (UTF-8, UTF-16), else the ANSI code page.
    void LoadTreeFromStream(TStream *Stream, TStringsEncoding Encoding = TStringsEncoding::seDefault);

protected:
    QString Get(int Index) const override;
    int GetCount() const override;
    TObject *GetObject(int Index) const override;
    void PutObject(int Index, TObject *AObject) override;
    void SetUpdateState(bool Updating) override;

private:
    TZpTreeNodes *FOwner;
};

// ---- the control

enum TZpTreeViewOption { aetoMultiSelect, aetoAutoExpand, aetoRightClickSelect, aetoHTMLEnabled };
using TZpTreeViewOptions = TSet<TZpTreeViewOption>;
enum TZpTreeViewState { aetsStateChanging, aetsSelecting, aetsDragged, aetsSelectChanged, aetsManualNotify,
    aetsStreamTempSaveLoad };
using TZpTreeViewStates = TSet<TZpTreeViewState>;
enum TZpSortType { astNone, astData, astText, astBoth };
enum TZpEnabledImage { aieNormal, aieState };
using TZpEnabledImages = TSet<TZpEnabledImage>;
// The items model's drawer owns the plain name of the hit zones: the tree's are scoped.
enum class TZpTreeHitTest { ahtAbove, ahtBelow, ahtNowhere, ahtOnItem, ahtOnButton, ahtOnIcon, ahtOnIndent,
    ahtOnLabel, ahtOnRight, ahtOnStateIcon, ahtToLeft, ahtToRight };
using TZpTreeHitTests = TSet<TZpTreeHitTest>;
enum TZpMultiSelectStyle { amsControlSelect, amsShiftSelect, amsVisibleOnly, amsSiblingOnly };
using TZpMultiSelectStyles = TSet<TZpMultiSelectStyle>;

// Bit n of the window's custom-draw item state.
enum TZpCustomDrawStateItem { acdsSelected, acdsGrayed, acdsDisabled, acdsChecked, acdsFocused, acdsDefault, acdsHot,
    acdsMarked, acdsIndeterminate, acdsShowKeyBoardcues, acdsNearHot, acdsOtherSideHot, acdsDropHilited };
using TZpCustomDrawStates = TSet<TZpCustomDrawStateItem>;
enum TZpCustomDrawStage { acdPrePaint, acdPostPaint, acdPreErase, acdPostErase };
enum TZpCustomDrawTarget { adtControl, adtItem, adtSubItem };

using TZpTVChangingEvent = std::function<void(TObject *Sender, TZpTreeNode *Node, bool &AllowChange)>;
using TZpTVChangedEvent = std::function<void(TObject *Sender, TZpTreeNode *Node)>;
using TZpTVExpandingEvent = std::function<void(TObject *Sender, TZpTreeNode *Node, bool &AllowExpansion)>;
using TZpTVCollapsingEvent = std::function<void(TObject *Sender, TZpTreeNode *Node, bool &AllowCollapse)>;
using TZpTVExpandedEvent = std::function<void(TObject *Sender, TZpTreeNode *Node)>;
using TZpTVCompareEvent = std::function<void(TObject *Sender, TZpTreeNode *Node1, TZpTreeNode *Node2, int Data, int &Compare)>;
using TZpTVAdvancedCustomDrawItemEvent = std::function<void(TCustomZpTreeView *Sender, TZpTreeNode *Node,
    TZpCustomDrawStates State, TZpCustomDrawStage Stage, bool &PaintImages, bool &DefaultDraw)>;

class TCustomZpTreeView : public TZpLabeledEditControl
{
    ZP_CLASSNAME(TCustomZpTreeView)
    friend class TZpTreeNode;
    friend class TZpTreeNodes;

public:
    // Room between a node's image and its caption, in 96-DPI pixels.
    static constexpr int TreeImageGap = 3;

    explicit TCustomZpTreeView(TComponent *AOwner);
    ~TCustomZpTreeView() override;

    // ---- own slots, in order
    virtual void GetImageIndex(TZpTreeNode *Node);
    virtual TZpTreeNode *CreateNode();
    virtual TZpTreeNodes *CreateNodes();
    virtual void ClearSelection(bool KeepPrimary = false);
    virtual void Select(TZpTreeNode *Node, TShiftState ShiftState = TShiftState());
    virtual void Select(std::initializer_list<TZpTreeNode *> Nodes);
    virtual void Select(const std::vector<TZpTreeNode *> &List);
    // EZpTreeViewError "Multiselect mode must be on for this feature" without MultiSelect.
    virtual void Subselect(TZpTreeNode *Node, bool Validate = false);
    virtual void Deselect(TZpTreeNode *Node);
    virtual TZpTreeNode *FindNextToSelect();

    // ---- value
    QString GetTextValue() override;
    void SetTextValue(const QString &Value) override;
    bool IsEmpty() override;
    void SetEmpty(bool Value) override;

    TZpTreeNodes *Items() const { return FTreeNodes.get(); }
    TZpTreeNode *Selected();
    void SetSelected(TZpTreeNode *Value);
    TZpTreeNode *TopItem();
    void SetTopItem(TZpTreeNode *Value);
    bool AlphaSort(bool ARecurse = true) { return CustomSort(nullptr, 0, ARecurse); }
    bool CustomSort(TZpTVSortProc SortProc, LPARAM Data, bool ARecurse = true);
    TZpTreeNode *GetNodeAt(int X, int Y);
    TZpTreeHitTests GetHitTestInfoAt(int X, int Y);
    void FullExpand();
    void FullCollapse();
    void LoadFromFile(const QString &FileName, TStringsEncoding Encoding = TStringsEncoding::seDefault);
    void LoadFromStream(TStream *Stream, TStringsEncoding Encoding = TStringsEncoding::seDefault);
    void SaveToFile(const QString &FileName, TStringsEncoding Encoding = TStringsEncoding::seDefault);
    void SaveToStream(TStream *Stream, TStringsEncoding Encoding = TStringsEncoding::seDefault);

    // ---- selection
    int SelectionCount() const { return int(FSelections.size()); }
    TZpTreeNode *Selections(int Index) const { return FSelections.at(size_t(Index)); }
    TZpTreeNode *GetSelections(std::vector<TZpTreeNode *> &List);

    // ---- properties
    bool MultiSelect() const { return FOptions.Contains(aetoMultiSelect); }
    void SetMultiSelect(bool Value) { SetOption(aetoMultiSelect, Value); }
    bool AutoExpand() const { return FOptions.Contains(aetoAutoExpand); }
    void SetAutoExpand(bool Value) { SetOption(aetoAutoExpand, Value); }
    bool RightClickSelect() const { return FOptions.Contains(aetoRightClickSelect); }
    void SetRightClickSelect(bool Value) { SetOption(aetoRightClickSelect, Value); }
    bool HTMLEnabled() const { return FOptions.Contains(aetoHTMLEnabled); }
    void SetHTMLEnabled(bool Value) { SetOption(aetoHTMLEnabled, Value); }
    void SetOption(TZpTreeViewOption Option, bool Value);
    TZpMultiSelectStyles MultiSelectStyle() const { return FMultiSelectStyle; }
    void SetMultiSelectStyle(TZpMultiSelectStyles Value);
    TZpSortType SortType() const { return FSortType; }
    void SetSortType(TZpSortType Value);
    TZpEnabledImages ImagesEnabled() const { return FImagesEnabled; }
    void SetImagesEnabled(TZpEnabledImages Value);
    bool ToolTip() const { return FToolTip; }
    void SetToolTip(bool Value);
    // 96-DPI pixels.
    int Indent();
    void SetIndent(int Value);
    TZpTreeViewStates States() const { return FStates; }
    bool Reading() const { return FReading; }

    // ---- the window (tests and descendants)
    TTreeViewWindow *TreeWindow();
    LRESULT TV(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    const TZpMouseDynamic &MouseDynamic() const { return FMouseDynamic; }
    void MouseDynamicMove() { FMouseDynamic.Tick(); }
    // The tip the window shows for a point (tests; empty for none).
    QString TipTextAt(int X, int Y);

    TZpTVExpandedEvent OnAddition;
    TZpTVExpandedEvent OnDeletion;
    TZpTVExpandedEvent OnExpanded;
    TZpTVExpandedEvent OnCollapsed;
    TZpTVExpandedEvent OnGetImageIndex;
    TZpTVChangedEvent OnChange;
    TZpTVChangingEvent OnChanging;
    TZpTVExpandingEvent OnExpanding;
    TZpTVCollapsingEvent OnCollapsing;
    TZpTVCompareEvent OnCompare;
    TZpTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;

protected:
    // ---- notification points
    virtual bool CanChange(TZpTreeNode *Node);
    virtual void TVChange(TZpTreeNode *Node);
    virtual void Added(TZpTreeNode *Node);
    virtual void Delete(TZpTreeNode *Node);
    virtual void Expand(TZpTreeNode *Node);
    virtual bool CanExpand(TZpTreeNode *Node);
    virtual void Collapse(TZpTreeNode *Node);
    virtual bool CanCollapse(TZpTreeNode *Node);

    void Loaded() override;
    void WndProc(TMessage &Message) override;
    void CreateParams(TCreateParams &Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void PaintWindow(HDC DC) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseWheel(TMessage &Message) override;
    void CMMouseLeave(TMessage &Message) override;
    void WMSize(TMessage &Message) override;
    void DoEnter() override;
    void DoExit() override;
    void DoSetFocus() override;
    void DoKillFocus() override;
    void WMContextMenu(TMessage &Message) override;

    // ---- painting and tips (ZpTreeViewPaint.cpp)
    void CNNotifyNMCustomDraw(TMessage &Message);
    // The width of a caption with markup, for the window's horizontal bar.
    void CNNotifyItemWidth(TMessage &Message);
    std::unique_ptr<THTMLTextString> MakeCaption(TZpTreeNode *Node, TZpImageList *Images);
    void CustomDrawItem(TZpTreeNode *Node, TZpCustomDrawStates State, TZpCustomDrawStage Stage, bool &PaintImages,
        TCanvas *Canvas);
    void WMNotify(TMessage &Message);

    // The window made anew with the current properties; nodes, expansion, top item and
    // selection kept through the node stream.
    void RecreateTreeView();

private:
    void CNNotify(TMessage &Message);
    void RightClick();
    void PrepareImageLists();
    void SyncIndentDPI();
    TZpImageList *GetImageList(TZpEnabledImage Which);
    bool LoadingOrDestroying() const;

    // ---- selection (ZpTreeViewSelect.cpp)
    void FinishSelection(TZpTreeNode *Node, TShiftState ShiftState);
    void SelectNode(TZpTreeNode *Node);
    void ControlSelectNode(TZpTreeNode *Node);
    void ShiftSelectNode(TZpTreeNode *Node, bool Backward, bool Deselect);
    void ControlShiftSelectNode(TZpTreeNode *Node, bool Backward);
    void NodeSelect(TZpTreeNode *Node, int At);
    void NodeDeselect(int Index);
    void ValidateSelection();
    void InvalidateSelectionsRects();
    int SelectionIndexOf(TZpTreeNode *Node) const;
    void RemoveFromSelection(TZpTreeNode *Node);
    void MouseVScrollBy();
    void LButtonDown(int X, int Y);
    static TShiftState KeysHeld();

    TZpTreeNode *FRClickNode = nullptr;
    TZpTreeNode *FShiftAnchor = nullptr;
    TZpMultiSelectStyles FMultiSelectStyle{amsControlSelect};
    int FSaveIndent = -1;
    int FIndentDPI = 0;  // the DPI the window's indent was set for
    TZpTreeViewOptions FOptions;
    TZpTreeViewStates FStates;
    TZpSortType FSortType = astNone;
    TZpEnabledImages FImagesEnabled{aieNormal, aieState};
    std::unique_ptr<TZpTreeNodes> FTreeNodes;
    std::vector<int> FSaveIndexes;
    std::vector<TZpTreeNode *> FSelections;
    std::unique_ptr<TMemoryStream> FMemStream;
    int FSaveIndex = -1;
    QString FWideText;
    bool FToolTip = true;
    bool FReading = false;
    bool FRecreating = false;
    TZpMouseDynamic FMouseDynamic;
    std::unique_ptr<TTreeViewWindow> FWindow;
};

class TZpTreeView : public TCustomZpTreeView
{
    ZP_CLASSNAME(TZpTreeView)
public:
    explicit TZpTreeView(TComponent *AOwner) : TCustomZpTreeView(AOwner) {}
};
