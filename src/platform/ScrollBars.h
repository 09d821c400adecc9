#pragma once
// The window scroll bars of windowed controls: a control whose window style carries WS_VSCROLL or
// WS_HSCROLL gets a working scroll bar in that strip of its non-client area. The program sets its
// range, page and position with SetScrollInfo and reads them back with GetScrollInfo; mouse use
// of a bar arrives at the control as WM_VSCROLL or WM_HSCROLL with an SB_ code in the low word
// of WParam (and the thumb position in the high word for SB_THUMBTRACK and SB_THUMBPOSITION).
// The bar never moves by itself: the control answers the message by setting a new position.
//
// As on the system it stands in for, a bar shows only while its range exceeds its page: a
// SetScrollInfo that leaves nothing to scroll takes the style bit away (the client area grows),
// one that makes room for scrolling sets it again; SIF_DISABLENOSCROLL disables the bar instead.
#include "platform/Controls.h"
#include "platform/Messages.h"

#include <memory>

class QScrollBar;

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct TScrollInfo
{
    UINT cbSize = sizeof(TScrollInfo);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

constexpr WPARAM MAKEWPARAM(int Low, int High) { return WPARAM(std::uint32_t((Low & 0xFFFF) | ((High & 0xFFFF) << 16))); }

// Sets what fMask names on the window's bar SB_HORZ or SB_VERT (the page is kept within the
// range, the position within 0 .. nMax - page + 1) and answers the position; 0 for an unknown
// window or bar.
int SetScrollInfo(HWND Wnd, int Bar, const TScrollInfo &Info, bool Redraw);
// Fills what fMask names (SIF_TRACKPOS: the thumb's place while it is dragged, else the
// position); false for an unknown window or bar.
bool GetScrollInfo(HWND Wnd, int Bar, TScrollInfo &Info);
int GetScrollPos(HWND Wnd, int Bar);
// The previous position.
int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw);
// The top row a window scrolling by rows moves to for WM_VSCROLL's WParam: a line, a page
// (Page rows), the ends (0, Last) or the thumb, read from the bar (the message's 16 bits cannot
// hold a long list's position); Top for other codes. The caller clamps.
int VertScrollTarget(HWND Wnd, WPARAM WParam, int Top, int Page, int Last);
// The pixel offset a window scrolling sideways moves to for WM_HSCROLL's WParam: a line (Line
// pixels), a page (Page pixels), the ends (0, Last) or the thumb position the message carries
// (a drag that scrolls sends its own position that way); Pos for other codes. The caller clamps.
int HorzScrollTarget(WPARAM WParam, int Pos, int Line, int Page, int Last);
// The line of the list windows that scroll sideways by pixels.
constexpr int HorzScrollLine = 8;
// The widget of the bar while it shows (tests drive it as a user would); nullptr otherwise.
QScrollBar *WindowScrollBarWidget(HWND Wnd, int Bar);

// ---------------------------------------------------------------------------------------------
// The scroll-bar control: a child window that is a bar of its own, horizontal or vertical by its
// style, flat like the window bars. Its range, page and position are set and read with
// SetScrollInfo / GetScrollInfo on its handle with SB_CTL; the user's clicks and drags reach its
// parent as WM_HSCROLL / WM_VSCROLL with the SB_ code (and the thumb position) in WParam and the
// bar's handle in LParam. It stays shown whatever its range; it is enabled while its range is not
// empty and EnableScrollBar has not disabled its arrows.
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;

class TScrollBarControl : public TWinControl
{
public:
    TScrollBarControl(TWinControl *AParent, DWORD Style);
    ~TScrollBarControl() override;

    bool Vertical() const { return FVertical; }
    // Enabled and able to scroll (tests and painters read it).
    bool BarEnabled() const;
    // The widget the user drives (tests drive it as a user would).
    QScrollBar *BarWidget() const;

protected:
    void Resize() override;

private:
    friend int SetScrollInfo(HWND Wnd, int Bar, const TScrollInfo &Info, bool Redraw);
    friend bool GetScrollInfo(HWND Wnd, int Bar, TScrollInfo &Info);
    friend bool EnableScrollBar(HWND Wnd, int Bar, UINT Arrows);
    int SetInfo(const TScrollInfo &Info, bool Redraw);
    void GetInfo(TScrollInfo &Info) const;
    void EnableArrows(bool Value);
    void UpdateEnabled();

    struct TBar;
    std::unique_ptr<TBar> FBar;
    bool FVertical;
};

// Enables (ESB_ENABLE_BOTH) or disables (ESB_DISABLE_BOTH) a bar control's arrows; only SB_CTL.
bool EnableScrollBar(HWND Wnd, int Bar, UINT Arrows);
