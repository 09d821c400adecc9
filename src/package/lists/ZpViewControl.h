/*
 * Ties a tree-like node collection to a scrolling, selectable view on screen. The collection
 * reports back through the owner interface, the layout state (rects, ranges, column starts,
 * visible nodes) is kept in members, and both painting and hit testing work with nodes and rows.
 * Mouse and key handlers lead to the private selection helpers, which share one current node, one
 * Shift anchor and one selection list. The virtual hooks let a descendant supply text, hints,
 * checks and colours. The collection and drawer must be in place before any of this has nodes to
 * work on.
 */
#pragma once
// The base of the owner-drawn item views over the items model: it owns a node collection and a
// row drawer, lays the shown nodes out in one column or in newspaper columns, keeps its own
// scroll bars, scrolls by wheel, keys and dragging with a glide, and keeps a current node plus an
// ordered multi-selection with the Shift and Ctrl rules, tree-style keys (expand, collapse,
// parent, first child), check toggling by Space and copying of the current node's text. Rows are
// painted through the drawer's paint protocol; descendants paint what the drawer leaves.
#include "package/lists/ZpItems.h"
#include "package/lists/ZpItemsDrawer.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "package/visual/ZpMouseDynamic.h"

#include <cstdint>
#include <memory>
#include <vector>

// Used here only through pointers, so forward declarations are enough; a unit that calls into
// these classes must include their headers itself.
class TBitmap32;
class TZpScrollBarHorizontal;
class TZpScrollBarVertical;

class TCustomZpViewControl : public TZpLabeledEditControl, public IZpNodesOwner
{
    ZP_CLASSNAME(TCustomZpViewControl)
public:
    explicit TCustomZpViewControl(TComponent *AOwner);
    // The descendant's part is already gone when this body runs, so a virtual call made from here
    // lands on this class's version, not on the override.
    ~TCustomZpViewControl() override;
    // Descendants that make their own collection or drawer call it at the end of their
    // constructor (virtual calls reach them only then).
    void InitItemsAndDrawer();

    // ---- slots, in order
    virtual TZpNodes *CreateItems();
    virtual TZpItemsDrawer *CreateDrawer();
    // The answer comes back only through the three reference parameters, so an override has to set
    // all of them on every path, including a miss.
    virtual void GetInternalInfoOfNodeAt(int X, int Y, std::int64_t &NodeInternalIdx, TZpNode *&Node, TZpHitTests &Hit);
    void MakeNodeVisible(TZpNode *Node) override;
    // FSelectedNode starts as null, so overrides of this and of Changed must be ready for a null
    // OldNode.
    virtual bool CanChange(TZpNode *OldNode, TZpNode *NewNode);
    virtual void Changed(TZpNode *OldNode, TZpNode *NewNode);
    virtual void ToggleClickCheck(TZpNode *) {}
    virtual void DoOnItemDblClick(TZpNode *) {}
    // A null QString also answers true to isEmpty(), so one test covers both "not overridden" and
    // "no text".
    virtual QString GetTxtForNode(TZpNode *) { return QString(); }
    virtual QString GetHintForNode(TZpNode *) { return QString(); }
    virtual void CallOwnerDraw(TBitmap32 *BMP32, std::int64_t aInternalIndex, TZpNode *aItem, const TRect &aBarRect,
        bool aNodeFocused, bool aNodeSelected, TColor BGColor, TColor FGColor);

    // ---- the collection's notices
    void MarkNodeAsDeletedOrRemoved(TZpNode *Node) override;
    void RecalcRects() override;
    // Asks for a repaint only and leaves the stored rects as they are; a change that moves or
    // resizes rows needs RecalcRects.
    void InvalidateItems() override { Invalidate(); }
    void AddMark_FirstItemAdded() override;

    // A borrowed pointer, null until a collection is in place; the view keeps ownership, so
    // callers must not delete it.
    TZpNodes *Items() const { return FItems.get(); }
    void SetItems(TZpNodes *Value);
    TZpItemsDrawer *ItemsDrawer() const { return FItemsDrawer.get(); }
    void Clear() override;

    bool HTMLEnabled() const { return FHTMLEnabled; }
    void SetHTMLEnabled(bool Value);
    std::int64_t ViewColumnsCount() const { return FViewColumnsCount; }
    void SetViewColumnsCount(std::int64_t Value);
    std::int64_t ViewColumnWidth() const { return FViewColumnWidth; }
    void SetViewColumnWidth(std::int64_t Value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);

    TZpNode *SelectedNode() const { return FSelectedNode; }
    void SetSelectedNode(TZpNode *Node);
    void SetSelectedNodeWithEvents(TZpNode *Node);
    void Select(TZpNode *Node, TShiftState Shift);
    void ClearSelection();
    // The signed result keeps arithmetic simple: for an empty selection, the count minus 1 is -1
    // and not a huge unsigned number.
    std::int64_t GetSelectionCount() const { return std::int64_t(FSelections.size()); }
    // at() checks the range and throws std::out_of_range. An Index of -1 becomes a huge size_t and
    // throws too, so test the count first.
    TZpNode *GetSelection(std::int64_t Index) const { return FSelections.at(size_t(Index)); }
    bool GetSelectedForNode(TZpNode *Node) const;
    TZpNode *GetNodeAt(int X, int Y);
    QString GetTxtForInternalIndex(std::int64_t i);
    QString GetHintForInternalIndex(std::int64_t i);

    std::int64_t OffsetX() const { return FOffsetX; }
    std::int64_t OffsetY() const { return FOffsetY; }
    // Passes the other offset unchanged, so both axes share one path: at (10, 40), SetOffsetX(25)
    // calls SetOffsetXY(25, 40).
    void SetOffsetX(std::int64_t X) { SetOffsetXY(X, FOffsetY); }
    void SetOffsetY(std::int64_t Y) { SetOffsetXY(FOffsetX, Y); }
    void SetOffsetXY(std::int64_t X, std::int64_t Y);

    // ---- layout (tests read it)
    const TRect &ClientRectActual() const { return FClientRectActual; }
    std::int64_t RangeX() const { return FRangeX; }
    std::int64_t RangeY() const { return FRangeY; }
    std::int64_t LineSX() const { return FLineSX; }
    std::int64_t LineSY() const { return FLineSY; }
    std::int64_t ColumnWidth() const { return FColumnWidth; }
    const std::vector<std::int64_t> &FirstItemIndexInColumns() const { return FFirstItemIndexInColumns; }
    // A live reference to the member, not a copy: iterators into it do not survive a rebuild of
    // the list.
    const std::vector<TZpNode *> &VisibleItems() const { return FVisibleItemsList; }
    const std::vector<TRect> &BarRects() const { return FVisibleItemsRectOfBar; }
    TZpScrollBarVertical *VScrollBar() const { return FVScrollBar; }
    TZpScrollBarHorizontal *HScrollBar() const { return FHScrollBar; }
    bool VScrollShown() const { return FVShown; }
    bool HScrollShown() const { return FHShown; }
    const TZpMouseDynamic &MouseDynamic() const { return FMouseDynamic; }
    // Steps the motion by hand without waiting for a timer; MouseDynamic() gives only const
    // access.
    void MouseDynamicTimerTick() { FMouseDynamic.Tick(); }

protected:
    void Loaded() override;
    void Resize() override;
    void WMSize(TMessage &Message) override;
    void ChangeScale(int M, int D) override;
    void DoEnter() override;
    void DoExit() override;
    void DoSetFocus() override;
    void DoKillFocus() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void WndProc(TMessage &Message) override;
    void PaintWindow(HDC DC) override;
    // Selected rows in the package's selection colours.
    virtual void GetRowColors(TZpNode *Node, bool Selected, TColor &BG, TColor &FG);

    // Members are destroyed in reverse order, so if both are still set after the destructor body,
    // the drawer goes first and the collection second.
    std::unique_ptr<TZpNodes> FItems;
    std::unique_ptr<TZpItemsDrawer> FItemsDrawer;

private:
    bool LayoutPass();
    void PlaceScrollBars();
    void ActOnHit(TMouseButton Button, TShiftState Shift, int X, int Y);
    // WithEvents is handed down through the selection helpers, so the silent and the announced
    // change can share the same rules.
    void FinishSelection(bool WithEvents, TZpNode *Node, TShiftState Shift);
    void SelectSingleNode(bool WithEvents, TZpNode *Node);
    void ShiftSelectNode(bool WithEvents, TZpNode *Node, bool Backward, bool Deselect);
    void ControlSelectNode(bool WithEvents, TZpNode *Node);
    void MakeCurrent(bool WithEvents, TZpNode *Node);
    void MoveToFront(TZpNode *Node);
    std::int64_t InternalIndexOf(TZpNode *Node) const;
    std::int64_t ColumnOf(std::int64_t Row) const;
    TZpNode *BestOverlapInColumn(std::int64_t Column, const TRect &Ref) const;
    void FollowMouse();

    TRect FClientRectFull;
    TRect FClientRectActual;
    TZpScrollBarVertical *FVScrollBar = nullptr;
    TZpScrollBarHorizontal *FHScrollBar = nullptr;
    // Kept apart from the bar pointers, so a non-null bar does not by itself mean that it is
    // shown.
    bool FVShown = false;
    bool FHShown = false;
    std::int64_t FRangeX = 0, FRangeY = 0;
    std::int64_t FLineSX = 0, FLineSY = 0;
    // The page sizes start at 1, unlike the ranges and offsets, so they are nonzero even before
    // the first layout.
    std::int64_t FPageSX = 1, FPageSY = 1;
    std::int64_t FOffsetX = 0, FOffsetY = 0;
    std::int64_t FColumnWidth = 0;
    std::vector<std::int64_t> FFirstItemIndexInColumns;
    std::vector<TZpNode *> FVisibleItemsList;
    std::vector<TRect> FVisibleItemsRectOfBar;
    std::vector<TRect> FVisibleItemsRectOfContent;
    TZpMouseDynamic FMouseDynamic;
    bool FMultiSelect = false;
    // This, the anchor, FSelections and FVisibleItemsList hold raw node pointers; a node that goes
    // away must leave all four, or they dangle.
    TZpNode *FSelectedNode = nullptr;
    TZpNode *FSelectByShiftAnchor = nullptr;
    // The order carries meaning, so sorting it or erasing by swap would change what
    // GetSelection(0) returns.
    TZpNodeArray FSelections;
    bool FHTMLEnabled = false;
    std::int64_t FViewColumnsCount = 0;
    std::int64_t FViewColumnWidth = 0;
    bool FInLayout = false;
};
