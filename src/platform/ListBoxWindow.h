#pragma once
// The list box window of windowed controls: an item store (texts with item data, or with
// LBS_NODATA only a count) answering the LB_* messages, with single, multiple and extended
// selection, fixed or measured row heights, one or several columns, tab stops and sorting. Rows
// are painted on demand straight into the host's canvas, no widget per row: the standard style
// paints its rows itself, the owner-draw styles ask the host with CN_MEASUREITEM and
// CN_DRAWITEM. The host forwards its keys, mouse, wheel, size and paint; its window scroll bars
// (WS_VSCROLL, WS_HSCROLL) show the position, and it hears LBN_* through CN_COMMAND. Text
// parameters travel as QString pointers in LParam: LB_GETTEXT hands the whole string back
// instead of copying into a buffer of unknown size.
#include "platform/Controls.h"
#include "platform/ListBoxTexts.h"
#include "platform/Menus.h"

#include <QString>

#include <cstdint>
#include <vector>

class TWinControl;

constexpr UINT LB_ADDSTRING = 0x0180;        // LParam: const QString *; result the index
constexpr UINT LB_INSERTSTRING = 0x0181;     // WParam: index (-1: the end)
constexpr UINT LB_DELETESTRING = 0x0182;     // result the count left
constexpr UINT LB_SELITEMRANGEEX = 0x0183;   // WParam: first, LParam: last (first > last deselects)
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;           // WParam: select; LParam: index (-1: all)
constexpr UINT LB_SETCURSEL = 0x0186;        // -1 clears
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;          // LParam: QString * receiving the whole text
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;       // WParam: start after (-1: all); LParam: const QString *
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;      // WParam: room; LParam: int *
constexpr UINT LB_SETTABSTOPS = 0x0192;      // WParam: count; LParam: const int * (dialog units)
constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
constexpr UINT LB_SETCOLUMNWIDTH = 0x0195;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;      // LParam: TRect *
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;    // LParam: height
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_SETCOUNT = 0x01A7;
constexpr LRESULT LB_OKAY = 0;
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;

constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_MULTICOLUMN = 0x0200;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_NODATA = 0x2000;

constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;

constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_FOCUS = 0x0010;

// LParam of CN_DRAWITEM.
struct TDrawItemStruct
{
    UINT CtlType = ODT_LISTBOX;
    UINT CtlID = 0;
    int itemID = -1;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HWND hwndItem = 0;
    HDC hDC = nullptr;
    TRect rcItem;
    std::intptr_t itemData = 0;
};

// The owner-draw state of a row from the ODS_* bits of its CN_DRAWITEM.
TOwnerDrawState OwnerDrawStateOf(UINT ItemState);

// LParam of CN_MEASUREITEM; the host sets itemHeight.
struct TMeasureItemStruct
{
    UINT CtlType = ODT_LISTBOX;
    UINT CtlID = 0;
    int itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    std::intptr_t itemData = 0;
};

class TListBoxWindow
{
public:
    // Style: the LBS_* bits, fixed for the window's life (a new style is a new window).
    TListBoxWindow(TWinControl *Host, DWORD Style);
    TListBoxWindow(const TListBoxWindow &) = delete;
    TListBoxWindow &operator=(const TListBoxWindow &) = delete;

    DWORD Style() const { return FStyle; }
    // Answers the list box messages and the bars' WM_VSCROLL / WM_HSCROLL; false for others.
    bool Handle(TMessage &Message);

    // What the host forwards.
    bool KeyDown(WORD Key, TShiftState Shift);
    void ButtonDown(TMouseButton Button, TShiftState Shift, int X, int Y, bool Double);
    // Scrolls three lines a notch; false when the top row stayed.
    bool Wheel(int WheelDelta);
    void Paint(HDC DC, TColor Back, bool Enabled);
    void Resized();
    void SetFocused(bool Value);
    // The standard style's selected rows.
    void SetSelectionColors(TColor Back, TColor Text);

    int Count() const { return FNoData ? FCount : FTexts.Count(); }
    // LB_ADDSTRING (Index -1) and LB_INSERTSTRING without the message: the row's index, or
    // LB_ERR for the LBS_NODATA style.
    int InsertString(int Index, const QString &S)
    {
        if (Index < 0 && CanAppendText())
            return AppendText(S);
        return InsertRow(Index, S);
    }
    // A store that keeps nothing else by row, with the redraw off (a fill): appending a row is
    // appending its text, and the bars and the paint wait for the redraw.
    bool CanAppendText() const { return FPlainRows && !FRedraw && FData.empty(); }
    // Only where CanAppendText() holds; the new row's index.
    int AppendText(const QString &S)
    {
        FTexts.Append(S);
        return FTexts.Count() - 1;
    }
    int TopIndex() const { return FTopIndex; }
    // The bar's largest top row (rows that still fill the view below it).
    int MaxTopIndex() const;
    TRect ItemRect(int Index) const;
    // -1 off every row.
    int ItemAt(int X, int Y) const;

private:
    bool Multi() const { return (FStyle & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    bool Extended() const { return (FStyle & LBS_EXTENDEDSEL) != 0; }
    bool OwnerDraw() const { return (FStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    bool Variable() const { return (FStyle & LBS_OWNERDRAWVARIABLE) != 0 && !FNoData; }
    bool MultiColumn() const { return (FStyle & LBS_MULTICOLUMN) != 0; }
    bool Valid(int Index) const { return Index >= 0 && Index < Count(); }
    int HeightOf(int Index) const;
    int RowsPerColumn() const;
    int ClientWidth() const;
    int ClientHeight() const;
    int MeasureItem(int Index, std::intptr_t Data);
    int StandardHeight() const;
    void Remove(int Index);
    void Reset();
    int Find(int After, const QString &S, bool Exact) const;
    void SetCurSel(int Index);
    void SetCaret(int Index, bool Scroll);
    void SelectRange(int From, int To, bool Value);
    // Moves the caret as a key or click does, with the selection rules of the style.
    void MoveTo(int Index, TShiftState Shift, bool FromKey);
    void SetTopIndex(int Index);
    void MakeVisible(int Index);
    void UpdateScrollBars();
    void Invalidate();
    void Notify(WORD Code);
    void ScrollMessage(TMessage &Message, bool Vertical);
    void PaintRow(HDC DC, int Index, const TRect &R, bool Enabled);
    int InsertRow(int Index, const QString &S);
    QString TextOf(int Index) const;
    std::intptr_t DataOf(int Index) const { return FData.empty() ? 0 : FData[size_t(Index)]; }

    TWinControl *FHost;
    DWORD FStyle;
    bool FNoData;
    bool FPlainRows;                      // texts only: not sorted, no heights, no selection flags
    TListBoxTexts FTexts;
    std::vector<std::intptr_t> FData;     // empty while no row has item data
    std::vector<int> FHeights;            // LBS_OWNERDRAWVARIABLE: each row's height
    std::vector<std::uint8_t> FSelected;  // LBS_MULTIPLESEL, LBS_EXTENDEDSEL: selection flags by row
    int FCount = 0;                       // LBS_NODATA rows
    int FCurSel = -1;                     // single selection
    int FCaret = -1;
    int FAnchor = -1;
    int FTopIndex = 0;
    int FItemHeight = 0;
    int FColumnWidth = 0;
    int FHorzExtent = 0;
    int FHorzPos = 0;
    int FTabStop = 0;                     // pixels; 0: the default of eight average characters
    bool FFocused = false;
    bool FRedraw = true;
    bool FUpdatingBars = false;
    TColor FSelBack = clHighlight;
    TColor FSelText = clHighlightText;
};
