#pragma once
// The tree view window of windowed controls ("SysTreeView32"): an item store of linked items
// (parent, first and last child, siblings: every step of navigation is O(1)) answering the TVM_*
// messages. Only the rows that expansion shows are laid out, in one list rebuilt when the shape
// changed, and only the rows in view are painted, each through NM_CUSTOMDRAW so the host may
// paint it itself. Rows wider than the client give the horizontal bar (not with TVS_NOHSCROLL):
// a row's text width is measured once (again after its text or the font changed), when it first
// comes into view, so the bar's range is the widest row shown so far, not a measure of every row
// at each change. Notifications (TVN_*, NM_CUSTOMDRAW, NM_RCLICK) reach the host through
// CN_NOTIFY with a TNMHdr-headed record in LParam. Texts travel as QString pointers; an item
// whose text is LPSTR_TEXTCALLBACK is asked for it with TVN_GETDISPINFO whenever it is needed.
// The host forwards its keys, mouse, wheel, size and paint, as with the list box window.
#include "platform/Controls.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TTimer;
class TWinControl;

struct TTreeItemRec;
using HTREEITEM = TTreeItemRec *;

// Special insertion places and the root (never real items).
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(std::intptr_t(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(std::intptr_t(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(std::intptr_t(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(std::intptr_t(-0x0FFFD));
inline QString *const LPSTR_TEXTCALLBACK = reinterpret_cast<QString *>(std::intptr_t(-1));
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_CHILDRENCALLBACK = -1;

// A control's notice to its parent, reflected back to the control (CN_BASE + WM_NOTIFY).
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;      // LParam: item or TVI_ROOT (all)
constexpr UINT TVM_EXPAND = TV_FIRST + 2;          // WParam: TVE_*, LParam: item
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;     // WParam: text only; LParam: TTVItemRect *
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;    // WParam: TVSIL_*; result the list's handle
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;    // WParam: TVSIL_*; LParam: const TTVImageList *
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;    // WParam: TVGN_*, LParam: item
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;     // WParam: TVGN_CARET / FIRSTVISIBLE / DROPHILITE
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;        // LParam: TTVHitTestInfo *; result the item
constexpr UINT TVM_SORTCHILDREN = TV_FIRST + 19;   // WParam: recurse, LParam: parent
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_SORTCHILDRENCB = TV_FIRST + 21; // LParam: const TTVSortCB *
constexpr UINT TVM_SETITEMHEIGHT = TV_FIRST + 27;  // WParam: height, -1 the default
constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
constexpr UINT TVM_SETBKCOLOR = TV_FIRST + 29;
constexpr UINT TVM_SETTEXTCOLOR = TV_FIRST + 30;
constexpr UINT TVM_GETITEMSTATE = TV_FIRST + 39;   // WParam: item, LParam: mask
constexpr UINT TVM_INSERTITEM = TV_FIRST + 50;     // LParam: const TTVInsertStruct *
constexpr UINT TVM_GETITEM = TV_FIRST + 62;        // LParam: TTVItem * (hItem and mask set)
constexpr UINT TVM_SETITEM = TV_FIRST + 63;        // LParam: const TTVItem *

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_RTLREADING = 0x0040;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
constexpr DWORD TVS_INFOTIP = 0x0800;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;
constexpr DWORD TVS_NOHSCROLL = 0x8000;

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
constexpr UINT TVIF_STATEEX = 0x0100;
constexpr UINT TVIF_EXPANDEDIMAGE = 0x0200;

constexpr UINT TVIS_FOCUSED = 0x0001;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT TVIS_EX_DISABLED = 0x0002;

constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVE_COLLAPSERESET = 0x8000;

constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

constexpr WPARAM TVSIL_NORMAL = 0;
constexpr WPARAM TVSIL_STATE = 2;

constexpr UINT TVC_UNKNOWN = 0;
constexpr UINT TVC_BYMOUSE = 1;
constexpr UINT TVC_BYKEYBOARD = 2;

constexpr int NM_RCLICK = -5;
constexpr int NM_CUSTOMDRAW = -12;
constexpr int TVN_SELCHANGING = -450;
constexpr int TVN_SELCHANGED = -451;
constexpr int TVN_GETDISPINFO = -452;
constexpr int TVN_SETDISPINFO = -453;
constexpr int TVN_ITEMEXPANDING = -454;
constexpr int TVN_ITEMEXPANDED = -455;
constexpr int TVN_DELETEITEM = -458;
constexpr int TVN_BEGINLABELEDIT = -459;

constexpr int TTN_GETDISPINFO = -530;
// Our own notice, which no system tree sends: the width of an item's text as the host paints it
// itself through custom draw (markup, other fonts). Asked when the text is measured; a host that
// answers sets cxText and returns nonzero, else the window measures the plain text in its font.
constexpr int TVN_GETITEMWIDTH = -499;

constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_POSTPAINT = 0x00000002;
constexpr DWORD CDDS_ITEM = 0x00010000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
constexpr LRESULT CDRF_DODEFAULT = 0x00;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
constexpr UINT CDIS_SELECTED = 0x0001;
constexpr UINT CDIS_GRAYED = 0x0002;
constexpr UINT CDIS_DISABLED = 0x0004;
constexpr UINT CDIS_FOCUS = 0x0010;
constexpr UINT CDIS_HOT = 0x0040;

struct TNMHdr
{
    HWND hwndFrom = 0;
    std::uintptr_t idFrom = 0;
    int code = 0;
};

struct TTVItem
{
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    // In: the text or LPSTR_TEXTCALLBACK. Out (TVM_GETITEM, TVN_GETDISPINFO): a QString the
    // caller owns, receiving the whole text.
    QString *pszText = nullptr;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
    UINT uStateEx = 0;
    int iExpandedImage = 0;
};

struct TTVInsertStruct
{
    HTREEITEM hParent = TVI_ROOT;
    HTREEITEM hInsertAfter = TVI_LAST;
    TTVItem item;
};

struct TTVItemRect
{
    HTREEITEM hItem = nullptr;
    TRect rc;
};

struct TTVHitTestInfo
{
    TPoint pt;
    UINT flags = 0;
    HTREEITEM hItem = nullptr;
};

// The order of two items' lParam values: negative, zero or positive.
using PFNTVCOMPARE = int (*)(LPARAM LParam1, LPARAM LParam2, LPARAM Sort);
struct TTVSortCB
{
    HTREEITEM hParent = TVI_ROOT;
    PFNTVCOMPARE lpfnCompare = nullptr;
    LPARAM lParam = 0;
};

// An attached image list: the window keeps the handle and reserves Width pixels per row.
struct TTVImageList
{
    LPARAM Handle = 0;
    int Width = 0;
    int Height = 0;
};

struct TNMTreeView
{
    TNMHdr hdr;
    UINT action = 0;
    TTVItem itemOld;
    TTVItem itemNew;
    TPoint ptDrag;
};

struct TNMTVDispInfo
{
    TNMHdr hdr;
    TTVItem item;
};

struct TNMTVItemWidth
{
    TNMHdr hdr;
    HTREEITEM hItem = nullptr;
    LPARAM lParam = 0;
    int cxText = 0;
};

struct TNMCustomDraw
{
    TNMHdr hdr;
    DWORD dwDrawStage = 0;
    HDC hdc = nullptr;
    TRect rc;
    std::uintptr_t dwItemSpec = 0;  // the item
    UINT uItemState = 0;
    LPARAM lItemlParam = 0;
};

struct TNMTVCustomDraw
{
    TNMCustomDraw nmcd;
    TColor clrText = clWindowText;
    TColor clrTextBk = clWindow;
    int iLevel = 0;
};

// WM_NOTIFY of the window's own tip asking for its text: szText holds the item's text cut to
// its 79 characters; the host may answer another text through lpszText.
struct TNMTTDispInfo
{
    TNMHdr hdr;
    const QString *lpszText = nullptr;
    QChar szText[80] = {};
    UINT uFlags = 0;
    LPARAM lParam = 0;
    // The tip's text position in the window (the item's text rectangle); the host may move it.
    TPoint ptTip;
};

class TTreeViewWindow
{
public:
    // Style: the TVS_* bits, fixed for the window's life (a new style is a new window).
    TTreeViewWindow(TWinControl *Host, DWORD Style);
    ~TTreeViewWindow();
    TTreeViewWindow(const TTreeViewWindow &) = delete;
    TTreeViewWindow &operator=(const TTreeViewWindow &) = delete;

    DWORD Style() const { return FStyle; }
    // Answers the tree view messages and the bars' WM_VSCROLL / WM_HSCROLL; false for others.
    bool Handle(TMessage &Message);

    // What the host forwards.
    bool KeyDown(WORD Key, TShiftState Shift);
    // Type-ahead: characters typed within SearchTimeout build a prefix; the next shown row whose
    // text starts with it (letter case ignored, from the row after the selection for a new
    // prefix, at it for a longer one, wrapping) is selected. False for control characters.
    bool KeyPress(QChar Ch);
    static constexpr std::uint32_t SearchTimeout = 1000;
    // The window's own left-button handling: the button toggles, a row selects.
    void ButtonDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    // A double click on a row toggles its expansion (with the notices).
    void DoubleClick(int X, int Y);
    // NM_RCLICK; true when the host handled it.
    bool RightClick();
    bool Wheel(int WheelDelta);
    // The window's own tip for the item under the point whose text the window clips (not with
    // TVS_NOTOOLTIPS): asks the host with WM_NOTIFY / TTN_GETDISPINFO; false for no tip.
    bool TipAt(int X, int Y, QString &Text, TPoint &At);
    // Shows that tip with QToolTip (or hides a shown one).
    bool ShowTip(int X, int Y);
    // Hover tips: the pointer resting TipDelay milliseconds on one row (on the platform timer)
    // shows its tip; moving to another row, leaving, clicking or scrolling hides it.
    void MouseMove(int X, int Y);
    void MouseLeave();
    static constexpr unsigned TipDelay = 500;
    // The text of the tip shown now; empty when none is.
    const QString &ShownTip() const { return FTipText; }
    void Paint(HDC DC, TColor Back, bool Enabled);
    void Resized();
    void SetFocused(bool Value);
    // Room a normal image takes besides its width, in pixels: the host scales it for its DPI.
    void SetImageGap(int Pixels);
    // The host paints its texts otherwise than before (TVN_GETITEMWIDTH would answer anew).
    void TextsChanged();

    int Count() const { return FCount; }
    int VisibleRows() const;
    int TopIndex() const { return FTopIndex; }
    int MaxTopIndex() const;
    // Scrolls by whole rows; answers the rows actually moved.
    int ScrollLines(int Lines);
    // The horizontal offset in pixels and the width of the widest row measured (0 with TVS_NOHSCROLL).
    int HorzPos() const { return FHorzPos; }
    int HorzExtent() const { return FExtent; }
    HTREEITEM Selected() const { return FSelected; }
    QString ItemText(HTREEITEM Item);
    // The full-row rectangle of a laid-out row, or the text's when TextOnly; false when hidden.
    bool ItemRect(HTREEITEM Item, bool TextOnly, TRect &R);
    HTREEITEM HitTest(TTVHitTestInfo &Info);

private:
    // Items live in blocks of the window's own, freed slots reused: a tree of many items costs
    // few allocations, and its items lie together in memory.
    HTREEITEM NewItem();
    void FreeItem(HTREEITEM Item);
    HTREEITEM Insert(const TTVInsertStruct &S);
    void Delete(HTREEITEM Item);
    void FreeSubtree(HTREEITEM Item);
    bool Expand(HTREEITEM Item, UINT Code, bool Notify, UINT Action);
    bool SelectCaret(HTREEITEM Item, UINT Action);
    void ApplyItem(HTREEITEM Item, const TTVItem &I);
    bool SetItem(const TTVItem &I);
    void GetItem(TTVItem &I);
    HTREEITEM NextItem(HTREEITEM Item, UINT Code);
    void SortChildren(HTREEITEM Parent, PFNTVCOMPARE Compare, LPARAM Data, bool Recurse);
    void SortSiblings(HTREEITEM Parent, PFNTVCOMPARE Compare, LPARAM Data);
    void EnsureVisible(HTREEITEM Item);
    bool HasChildren(HTREEITEM Item);
    bool HasStateImage(HTREEITEM Item) const;
    int LevelOf(HTREEITEM Item) const;
    int RowLeft(HTREEITEM Item) const;
    int TextLeft(HTREEITEM Item) const;
    int TextWidth(HTREEITEM Item);
    // A row's right edge with no horizontal scrolling; its text must be measured.
    int RowExtent(HTREEITEM Item) const;
    // Forgets every measured width when the host's font is not the one they were measured in
    // (then true).
    bool CheckWidthFont();
    void ForgetWidths();
    // Measures the rows in view and sets FExtent.
    void MeasureView();
    // A quick upper estimate of an item's text width from its characters' advances (-2 for
    // characters beyond the kept ones); the host's own answer, when it gives one, is exact.
    int EstimateWidth(HTREEITEM Item);
    // Asks the host for the width of a text it paints itself; true when it answered.
    bool HostWidth(HTREEITEM Item);
    void WidthsChanged();
    void SetHorzPos(int Pos);
    void Layout() const;
    void ShapeChanged();
    int RowOf(HTREEITEM Item) const;
    void SetTopIndex(int Index);
    void UpdateScrollBars();
    void Invalidate();
    LRESULT Notify(int Code, void *Hdr);
    LRESULT NotifyTree(int Code, UINT Action, HTREEITEM Old, HTREEITEM New);
    LRESULT CustomDraw(DWORD Stage, HDC DC, const TRect &R, HTREEITEM Item, UINT State);
    void PaintRow(HDC DC, HTREEITEM Item, const TRect &R, bool Enabled);
    void ScrollMessage(TMessage &Message, bool Vertical);
    void HideTip();
    int ClientWidth() const;
    int ClientHeight() const;
    int StandardHeight() const;

    struct TItemSlot;
    std::vector<std::unique_ptr<TItemSlot[]>> FBlocks;
    std::vector<TItemSlot *> FFreeSlots;
    int FBlockUsed = 0;

    TWinControl *FHost;
    DWORD FStyle;
    HTREEITEM FFirst = nullptr;   // top-level chain
    HTREEITEM FLast = nullptr;
    HTREEITEM FSelected = nullptr;
    HTREEITEM FDropHilite = nullptr;
    int FCount = 0;
    // The rows that expansion shows, in order; rebuilt on demand when FShapeDirty.
    mutable std::vector<HTREEITEM> FRows;
    mutable bool FShapeDirty = true;
    mutable unsigned FGen = 1;
    mutable int FTopIndex = 0;
    bool FBarsDirty = true;
    int FHorzPos = 0;
    // The widest laid-out row measured so far (unscrolled right edge); recounted from the
    // measured widths when the rows or the widths changed.
    int FExtent = 0;
    mutable bool FExtentDirty = true;
    QFont FWidthFont;
    std::vector<int> FAdvances;  // by character below the quick estimates' end; -1 not known
    int FIndent = 19;
    int FItemHeight = 0;          // 0: the font's
    int FImageGap = 3;
    TTVImageList FNormal;
    TTVImageList FState;
    TColor FBack = clWindow;
    TColor FText = clWindowText;
    bool FFocused = false;
    bool FRedraw = true;
    bool FUpdatingBars = false;
    bool FDestroying = false;
    QString FSearch;
    std::uint32_t FSearchTime = 0;
    // The hover tip: the row under the pointer, where the pointer rests, the timer and the text shown.
    HTREEITEM FTipItem = nullptr;
    TPoint FTipPoint;
    std::unique_ptr<TTimer> FTipTimer;
    QString FTipText;
};
