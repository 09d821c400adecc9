#pragma once
// The control classes: TControl (windowless or windowed), TWinControl (with a handle, children,
// focus, keys and a non-client area), TGraphicControl and TCustomControl (with a canvas), on
// QWidget. Every control is a non-native child widget; coordinates are those of the parent's
// client area, as the drawing code expects.
//
// Messages: Perform(Msg) runs WindowProc (by default WndProc, which maps mouse messages to the
// mouse methods and then calls Dispatch; Dispatch calls the handler of the message below, or
// DefaultHandler). A windowed control's Handle comes from AllocateHWnd, so SendMessage and
// PostMessage reach its WindowProc. Qt's input becomes the window messages (WM_LBUTTONDOWN,
// WM_KEYDOWN, WM_CHAR, ...), so a descendant may handle either the message or the method. A
// mouse point in the frame of a windowed control is hit-tested first (WM_NCHITTEST): unless the
// answer is HTCLIENT it arrives as the non-client message (WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, ...)
// with the hit code and the screen point; while the left button is held it stays a client one.
//
// Painting a windowed control: WM_NCCALCSIZE lays the non-client area out (DefaultHandler: the
// frame of the window styles and the scroll bars); a paint then runs WM_NCPAINT (GetWindowDC gives
// the whole window then), WM_ERASEBKGND and WM_PAINT in client coordinates clipped to the client
// rectangle. RecreateWnd runs CreateParams and the size calculation again; the handle stays.
//
// Lifetime: deleting a windowed control deletes its child controls first (as freeing a parent
// does); owned components go with the owner as TComponent says.
#include "platform/Component.h"
#include "platform/Graphics.h"
#include "platform/Messages.h"
#include "platform/Sets.h"
#include "platform/Types.h"
#include "platform/VirtualKeys.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TWinControl;
class TPopupMenu;
class QScrollBar;
struct TScrollInfo;
struct TWindowScrollBars;
class TCustomForm;

// ---------------------------------------------------------------------------------------------
// Window messages (the Windows numbers) and the control notices (CM_BASE + n).

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
// A control's notices to its parent, reflected back to the control itself.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT WM_SYSCOMMAND = 0x0112;
// WM_SYSCOMMAND's code for the window menu opened from the keyboard (Alt, F10).
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_MOUSELAST = 0x020E;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_DPICHANGED = 0x02E0;
constexpr UINT WM_PRINTCLIENT = 0x0318;

constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_GETDATALINK = CM_BASE + 45;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_DRAG = CM_BASE + 47;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;
constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
constexpr UINT CM_FLOAT = CM_BASE + 58;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
constexpr UINT CM_ISSHORTCUT = CM_BASE + 68;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// Answers of WM_GETDLGCODE.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Answers of WM_NCHITTEST.
constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTBORDER = 18;

// RedrawWindow flags.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// GetDCEx flags.
constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;

// System metrics (the values of a Windows 10 light desktop at 96 DPI).
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CYMENU = 15;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
int GetSystemMetrics(int Index);
// The metric scaled from 96 DPI to Dpi.
int GetSystemMetricsForDpi(int Index, int Dpi);
// The desktop's setting of sliding combo-box drop-downs (SPI_GETCOMBOBOXANIMATION): on unless the
// program (or a test) turns it off.
bool GetComboBoxAnimation();
void SetComboBoxAnimation(bool Value);

constexpr LPARAM MAKELPARAM(int Low, int High) { return LPARAM(std::uint32_t((Low & 0xFFFF) | ((High & 0xFFFF) << 16))); }
constexpr int LOWORD(std::uintptr_t V) { return int(V & 0xFFFF); }
constexpr int HIWORD(std::uintptr_t V) { return int((V >> 16) & 0xFFFF); }
// Signed coordinates of a mouse message's LParam.
constexpr int GET_X_LPARAM(LPARAM L) { return int(std::int16_t(L & 0xFFFF)); }
constexpr int GET_Y_LPARAM(LPARAM L) { return int(std::int16_t((L >> 16) & 0xFFFF)); }
constexpr TPoint SmallPointToPoint(LPARAM L) { return {GET_X_LPARAM(L), GET_Y_LPARAM(L)}; }
constexpr LPARAM PointToLParam(TPoint P) { return MAKELPARAM(P.X, P.Y); }

// LParam of WM_NCCALCSIZE: rgrc[0] holds the window rectangle in the parent's client coordinates
// and gets the client rectangle in the same coordinates.
struct TNCCalcSizeParams
{
    TRect rgrc[3];
};

// LParam of WM_GETMINMAXINFO: the limits within which a window may be resized.
struct TMinMaxInfo
{
    TPoint ptReserved;
    TPoint ptMaxSize;
    TPoint ptMaxPosition;
    TPoint ptMinTrackSize;
    TPoint ptMaxTrackSize;
};

// The parameters a windowed control's CreateParams fills in.
struct TCreateParams
{
    QString Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    HWND WndParent = 0;
    QString WinClassName;
};

// ---------------------------------------------------------------------------------------------
// Shared control types

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using TAlignSet = TSet<TAlign>;
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelEdge { beLeft, beTop, beRight, beBottom };
using TBevelEdges = TSet<TBevelEdge>;
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
using TBevelWidth = int;
using TBorderWidth = int;
// Border of forms; windowed controls use bsNone and bsSingle only.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

enum TControlStyleItem {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents,
    csNeedsBorderPaint,
    csParentBackground,
    csPannable,
    csAlignWithMargins,
    csGestures,
    csPaintBlackOpaqueOnGlass,
    csOverrideStylePaint,
    csNeedsDesignDisabledState,
};
using TControlStyle = TSet<TControlStyleItem>;

enum TControlStateItem {
    csLButtonDown,
    csClicked,
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle,
    csDocking,
    csDesignerHide,
    csPanning,
    csRecreating,
    csAligning,
    csGlassPaint,
    csPrintClient,
};
using TControlState = TSet<TControlStateItem>;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = crSizeAll;
// Qt's cursor shape of a cursor value.
Qt::CursorShape CursorToQt(TCursor Cursor);

using TMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject *Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject *Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool &Handled)>;
using TKeyEvent = std::function<void(TObject *Sender, WORD &Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject *Sender, QChar &Key)>;

// Letter case that an edit control forces on its text.
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Margins of an aligned control (AlignWithMargins; default 3) and the padding of a container's
// client area (default 0).
class TMargins : public TPersistent
{
    ZP_CLASSNAME(TMargins)
public:
    explicit TMargins(int Default = 3);
    void Assign(TPersistent *Source) override;
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Right() const { return FRight; }
    int Bottom() const { return FBottom; }
    void SetLeft(int Value) { SetMargins(Value, FTop, FRight, FBottom); }
    void SetTop(int Value) { SetMargins(FLeft, Value, FRight, FBottom); }
    void SetRight(int Value) { SetMargins(FLeft, FTop, Value, FBottom); }
    void SetBottom(int Value) { SetMargins(FLeft, FTop, FRight, Value); }
    void SetMargins(int ALeft, int ATop, int ARight, int ABottom);
    TNotifyEvent OnChange;

private:
    int FLeft, FTop, FRight, FBottom;
};
using TPadding = TMargins;

class TSizeConstraints : public TPersistent
{
    ZP_CLASSNAME(TSizeConstraints)
public:
    void Assign(TPersistent *Source) override;
    int MinWidth() const { return FMinWidth; }
    int MinHeight() const { return FMinHeight; }
    int MaxWidth() const { return FMaxWidth; }   // 0 = no limit
    int MaxHeight() const { return FMaxHeight; } // 0 = no limit
    void SetMinWidth(int Value);
    void SetMinHeight(int Value);
    void SetMaxWidth(int Value);
    void SetMaxHeight(int Value);
    TNotifyEvent OnChange;

private:
    int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

// What CM_HINTSHOW's LParam points to; a handler may change it or answer non-zero to show nothing.
class THintWindow;
using THintWindowClass = std::function<THintWindow *(TComponent *AOwner)>;
struct THintInfo
{
    class TControl *HintControl = nullptr;
    THintWindowClass HintWindowClass;
    TPoint HintPos;          // screen
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    TRect CursorRect;        // client coordinates of HintControl
    TPoint CursorPos;        // client coordinates of HintControl
    int ReshowTimeout = 0;
    int HideTimeout = 0;
    QString HintStr;
    void *HintData = nullptr;
};

// ---------------------------------------------------------------------------------------------

class TControl : public QWidget, public TComponent
{
    ZP_CLASSNAME(TControl)
public:
    explicit TControl(TComponent *AOwner);
    ~TControl() override;

    TWinControl *Parent() const { return FParent; }
    virtual void SetParent(TWinControl *AParent);

    // Bounds in the parent's client coordinates.
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // Applies constraints, moves the widget, asks the parent to realign and runs Resize.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    void SetBoundsRect(const TRect &R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    // (0, 0, client width, client height).
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);
    void SetClientSize(int AWidth, int AHeight);
    // Screen position of the client origin.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;
    TPoint ClientToParent(TPoint P, TWinControl *AParent = nullptr) const;
    TPoint ParentToClient(TPoint P, TWinControl *AParent = nullptr) const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool Value);
    TMargins *Margins() { return &FMargins; }
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    TSizeConstraints *Constraints() { return &FConstraints; }
    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool Value);

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    virtual bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont *Font() { return &FFont; }
    void SetFont(TFont *Value) { FFont.Assign(Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);

    QString Text() const { return FText; }
    void SetText(const QString &Value); // sends CM_TEXTCHANGED when it changes
    QString Caption() const { return FText; }
    void SetCaption(const QString &Value) { SetText(Value); }
    int GetTextLen() const { return int(FText.size()); }

    QString Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    TPopupMenu *PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu *Value);
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; ControlStyleChanged(); }
    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState Value) { FControlState = Value; }

    // Repaint requests: Invalidate marks the control for painting, Update paints what is
    // marked now, Repaint does both.
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    // True while a parent's ScrollBy moves this control (or a parent of it) with the painted
    // pixels: the control's own repaint requests are dropped meanwhile, since its pixels moved
    // with it and what the scroll uncovered is painted anyway.
    bool MovedByScroll() const;

    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    // Replaceable message entry (subclassing); by default WndProc.
    TWndMethod WindowProc;
    virtual void WndProc(TMessage &Message);
    virtual void Dispatch(TMessage &Message);
    virtual void DefaultHandler(TMessage &Message);

    void BringToFront();
    void SendToBack();
    // The DPI the control is scaled for.
    int CurrentPPI() const { return FCurrentPPI; }
    // While a scope lives, new controls are made at the design DPI (96), as controls read from a
    // 96-DPI design are, so that sizes given in code at 96 DPI are scaled with the rest once the
    // whole tree is built (ScaleForPPI on its root).
    class TDesignPPIScope
    {
    public:
        TDesignPPIScope();
        ~TDesignPPIScope();
        TDesignPPIScope(const TDesignPPIScope &) = delete;
        TDesignPPIScope &operator=(const TDesignPPIScope &) = delete;
        // A scope is open: whoever opened the outermost one scales the tree it builds.
        static bool Open();
    };
    void ScaleBy(int M, int D);
    void ScaleForPPI(int NewPPI);

    bool MouseInClient() const { return FMouseInClient; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;

protected:
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    virtual void Resize();
    virtual void ChangeScale(int M, int D);
    // New size for AutoSize; false keeps the size.
    virtual bool CanAutoSize(int &NewWidth, int &NewHeight);
    virtual bool CanResize(int &NewWidth, int &NewHeight);
    virtual void ConstrainedResize(int &MinWidth, int &MinHeight, int &MaxWidth, int &MaxHeight);
    virtual void AdjustSize();
    // Asks the parent to realign because this control changed.
    virtual void RequestAlign();
    virtual void VisibleChanging() {}
    // After the bounds changed (Sized: the size too); windowed controls lay their client area
    // out again and send WM_SIZE there.
    virtual void BoundsChanged(bool Sized);
    // Routes a wheel message through the parent form as CM_MOUSEWHEEL (see platform/WheelRouting.h).
    virtual void MouseWheelHandler(TMessage &Message);
    virtual void ControlStyleChanged();

    // Handlers of the messages (base behaviour as the class library's).
    virtual void WMLButtonDown(TMessage &Message);
    virtual void WMLButtonUp(TMessage &Message);
    virtual void WMLButtonDblClk(TMessage &Message);
    virtual void WMRButtonDown(TMessage &Message);
    virtual void WMRButtonUp(TMessage &Message);
    virtual void WMMButtonDown(TMessage &Message);
    virtual void WMMButtonUp(TMessage &Message);
    virtual void WMMouseMove(TMessage &Message);
    virtual void WMMouseWheel(TMessage &Message);
    virtual void WMContextMenu(TMessage &Message);
    virtual void CMEnabledChanged(TMessage &Message);
    virtual void CMVisibleChanged(TMessage &Message);
    virtual void CMFontChanged(TMessage &Message);
    virtual void CMColorChanged(TMessage &Message);
    virtual void CMTextChanged(TMessage &Message);
    virtual void CMParentColorChanged(TMessage &Message);
    virtual void CMParentFontChanged(TMessage &Message);
    virtual void CMParentShowHintChanged(TMessage &Message);
    virtual void CMParentBiDiModeChanged(TMessage &Message);
    // CM_MOUSEENTER / CM_MOUSELEAVE: LParam 0 for the control itself; the parent chain gets the
    // notice with LParam = the control.
    virtual void CMMouseEnter(TMessage &Message);
    virtual void CMMouseLeave(TMessage &Message);
    virtual void CMHintShow(TMessage &Message);
    virtual void CMHitTest(TMessage &Message);
    virtual void CMMouseWheel(TMessage &Message);
    virtual void CMCursorChanged(TMessage &Message);

    // The Qt side.
    bool event(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    // Offset of the client area inside the widget (0 for windowless controls).
    virtual TPoint ClientOffset() const { return {}; }
    // Places the widget from the bounds (the parent's client offset added).
    void UpdateWidgetGeometry();
    bool IsDestroying() const { return ComponentState().Contains(csDestroying); }

    TFont FFont;
    TColor FColor = clWindow;

private:
    friend class TWinControl;
    void FontChanged();
    void DoSetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    void UpdateAnchorRules();
    void AnchorsMoved(int OldParentWidth, int OldParentHeight);
    void SendMouseMessage(UINT Msg, QMouseEvent *Event);

    TWinControl *FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    bool FAlignWithMargins = false;
    TMargins FMargins{3};
    TAnchors FAnchors{akLeft, akTop};
    TRect FAnchorRules;      // bounds when the anchors were last fixed
    TSize FAnchorParentSize; // the parent's client size then
    bool FAnchorMove = false;
    TSizeConstraints FConstraints;
    bool FAutoSize = false;
    bool FVisible = true;
    bool FEnabled = true;
    bool FParentColor = true;
    bool FParentFont = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    bool FMouseInClient = false;
    bool FInFontChange = false;
    QString FText;
    QString FHint;
    TCursor FCursor = crDefault;
    TPopupMenu *FPopupMenu = nullptr;
    TBiDiMode FBiDiMode = bdLeftToRight;
    TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState FControlState;
    int FCurrentPPI = 96;
};

// A canvas bound to a control while it paints (in the control's client coordinates).
class TControlCanvas : public TCanvas
{
    ZP_CLASSNAME(TControlCanvas)
public:
    TControl *Control() const { return FControl; }
    void SetControl(TControl *Value) { FControl = Value; }
    // Text flags of the device context; kept for callers that set them.
    void UpdateTextFlags() {}
    // Runs Paint with the canvas locked, bound to DC and holding the control's font at the
    // control's DPI; the canvas is unbound and unlocked again also when Paint fails.
    void PaintOn(HDC DC, const std::function<void()> &Paint);

private:
    TControl *FControl = nullptr;
};

class TWinControl : public TControl
{
    ZP_CLASSNAME(TWinControl)
public:
    explicit TWinControl(TComponent *AOwner);
    ~TWinControl() override;

    // The window handle; made on first use (CreateParams, CreateWnd).
    HWND Handle();
    bool HandleAllocated() const { return FHandle != 0; }
    void HandleNeeded() { (void)Handle(); }
    // Runs CreateParams and the non-client size calculation again; the handle stays.
    void RecreateWnd();
    // Window styles of the window (0 before the handle exists).
    DWORD WindowStyle() const { return FStyle; }
    DWORD WindowExStyle() const { return FExStyle; }
    void SetWindowStyle(DWORD Style, DWORD ExStyle);
    // A WS_POPUP window of a control with a parent: a frameless tool window of its own (top-most
    // with WS_EX_TOPMOST) that never takes the activation, so the focus stays where it is. Parent
    // and owner stay as they are; its bounds are screen coordinates.
    bool IsPopupWindow() const { return FPopup; }

    // Child controls in z-order (the first is the bottom one).
    int ControlCount() const { return int(FControls.size()); }
    TControl *Controls(int Index) const;
    void InsertControl(TControl *AControl);
    void RemoveControl(TControl *AControl);
    bool ContainsControl(TControl *Control) const;
    TControl *ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false, bool AllLevels = false) const;
    TControl *FindChildControl(const QString &ControlName) const;
    void Broadcast(TMessage &Message);
    void NotifyControls(UINT Msg);

    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    // The client rectangle in window coordinates (after the non-client size calculation).
    TRect NCClientRect() const { return FClientInWindow; }

    // Alignment: DisableAlign/EnableAlign nest; EnableAlign realigns when something asked for
    // it meanwhile. Realign aligns now.
    void DisableAlign();
    void EnableAlign();
    void Realign();
    bool AlignDisabled() const { return FAlignLevel > 0; }
    TPadding *Padding() { return &FPadding; }

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    int TabOrder() const;
    void SetTabOrder(int Value);
    // Tab-order list of this control's windowed children (recursively, in tab order).
    void GetTabOrderList(std::vector<TWinControl *> &List) const;
    // Tabbing skips a container whose own controls take the keys: it shows no focus of its own.
    TWinControl *FindNextControl(TWinControl *CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const;
    void SelectNext(TWinControl *CurControl, bool GoForward, bool CheckTabStop);
    void SelectFirst();

    virtual bool CanFocus() const;
    // True for a pure container (a frame): a tab stop only while none of its controls is one.
    virtual bool PassesTabToControls() const { return false; }
    virtual bool Focused() const;
    virtual void SetFocus();

    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    TBevelKind BevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind Value);
    TBevelEdges BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(TBevelEdges Value);
    TBevelWidth BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(TBevelWidth Value);
    TBorderWidth BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(TBorderWidth Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value);
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
    bool ParentBackground() const { return ControlStyle().Contains(csParentBackground); }
    void SetParentBackground(bool Value);
    // Background brush (its colour follows Color).
    TBrush *Brush() { return &FBrush; }

    bool Showing() const override;
    // Whether a key-down that the control's handlers cleared still delivers the characters the
    // key types, as the window system's message loop does; off by default, the rule the older
    // controls were built on.
    bool CharsAfterClearedKeyDown() const { return FCharsAfterClearedKeyDown; }
    void SetCharsAfterClearedKeyDown(bool Value) { FCharsAfterClearedKeyDown = Value; }
    // Moves the children by (DeltaX, DeltaY) and repaints.
    void ScrollBy(int DeltaX, int DeltaY);
    // Paints what is invalid now (children included).
    void Update() override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

protected:
    virtual void CreateParams(TCreateParams &Params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    // Aligns the children into Rect (the client rectangle after AdjustClientRect): alTop,
    // alBottom, alLeft, alRight, alClient in this order, each kind in the order of position
    // (AControl first among equals), then the anchors of the others; then AutoSize.
    virtual void AlignControls(TControl *AControl, TRect &Rect);
    virtual void AdjustClientRect(TRect &Rect);
    // Aligns because AControl changed (nullptr: everything); deferred while align is disabled,
    // loading or before the handle exists.
    void AlignControl(TControl *AControl);
    bool CanAutoSize(int &NewWidth, int &NewHeight) override;
    void ChangeScale(int M, int D) override;
    void BoundsChanged(bool Sized) override;
    void Loaded() override;
    void ControlStyleChanged() override;
    void SetControlFocusPolicy();

    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(WORD &Key, TShiftState Shift);
    virtual void KeyUp(WORD &Key, TShiftState Shift);
    virtual void KeyPress(QChar &Key);
    // The key methods through KeyPreview of the parent form; true when the form consumed the key.
    bool DoKeyDown(TMessage &Message);
    bool DoKeyUp(TMessage &Message);
    bool DoKeyPress(TMessage &Message);

    // Paints the client area into DC (in client coordinates); base: nothing.
    virtual void PaintWindow(HDC DC);
    void PaintHandler(TMessage &Message);
    // The canvas WM_PAINT and WM_ERASEBKGND get while a paint runs (client coordinates).
    HDC PaintDC() const { return FPaintDC; }

    void Dispatch(TMessage &Message) override;
    void DefaultHandler(TMessage &Message) override;
    virtual void WMPaint(TMessage &Message);
    virtual void WMEraseBkgnd(TMessage &Message);
    virtual void WMNCCalcSize(TMessage &Message);
    virtual void WMNCPaint(TMessage &Message);
    virtual void WMSetFocus(TMessage &Message);
    virtual void WMKillFocus(TMessage &Message);
    virtual void WMKeyDown(TMessage &Message);
    virtual void WMKeyUp(TMessage &Message);
    virtual void WMChar(TMessage &Message);
    virtual void WMSize(TMessage &Message);
    virtual void WMWindowPosChanged(TMessage &Message);
    virtual void CMDialogKey(TMessage &Message);
    virtual void CMDialogChar(TMessage &Message);
    virtual void CMChildKey(TMessage &Message);
    virtual void CMEnter(TMessage &Message);
    virtual void CMExit(TMessage &Message);
    virtual void CMFocusChanged(TMessage &Message);
    virtual void CMInvalidate(TMessage &Message);
    virtual void CMCtl3DChanged(TMessage &Message);
    virtual void CMBorderChanged(TMessage &Message);
    void CMColorChanged(TMessage &Message) override;
    void CMFontChanged(TMessage &Message) override;
    void CMEnabledChanged(TMessage &Message) override;
    void CMVisibleChanged(TMessage &Message) override;

    TPoint ClientOffset() const override { return FClientInWindow.TopLeft(); }
    // A window of the window system (forms without parent, hint windows): the system draws its
    // frame, so it has no non-client area of its own.
    virtual bool IsTopLevelWindow() const { return false; }
    // Runs WM_NCCALCSIZE and moves the children when the client area moved.
    void UpdateNonClient();
    // A window of the window system: the height of its menu bar above the client area, which the
    // window places there now (0: none).
    virtual int LayoutMenuBar() { return 0; }

    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
    void inputMethodEvent(QInputMethodEvent *Event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    friend class TControl;
    friend HDC GetWindowDC(HWND Wnd);
    friend HDC GetDCEx(HWND Wnd, HRGN Clip, DWORD Flags);
    friend struct TWindowScrollBars;
    friend int SetScrollInfo(HWND Wnd, int Bar, const TScrollInfo &Info, bool Redraw);
    friend bool GetScrollInfo(HWND Wnd, int Bar, TScrollInfo &Info);
    friend QScrollBar *WindowScrollBarWidget(HWND Wnd, int Bar);
    // The window scroll bars of WS_HSCROLL and WS_VSCROLL (ControlsScrollBars.cpp): made on first
    // use, placed in their strips whenever the non-client area is laid out.
    TWindowScrollBars *ScrollBars();
    void LayoutScrollBars();
    void RaiseScrollBars();
    QRegion ScrollBarsRegion() const; // the shown bars and the corner between them
    void FreeScrollBars();
    // Moves the child widgets and the painted pixels of a shown window (ScrollBy).
    void ScrollClientPixels(int DeltaX, int DeltaY);
    void DoAlign(TControl *AControl, TRect &Rect);
    void AlignChildrenAnchors(int OldClientWidth, int OldClientHeight);
    // The client rectangle as it stands, without making the window (a constructor that sizes
    // the control must not run CreateParams before the descendant's constructor has).
    TRect CurrentClientRect() const { return {0, 0, FClientInWindow.Width(), FClientInWindow.Height()}; }

    // Makes the widget a window of its own or a child again as WS_POPUP says.
    void ApplyPopupStyle();

    HWND FHandle = 0;
    DWORD FStyle = 0;
    DWORD FExStyle = 0;
    bool FPopup = false;
    TRect FClientInWindow;
    std::vector<TControl *> FControls;
    std::vector<TWinControl *> FTabList;
    int FAlignLevel = 0;
    TPadding FPadding{0};
    bool FTabStop = false;
    TBevelCut FBevelInner = bvRaised;
    TBevelCut FBevelOuter = bvLowered;
    TBevelKind FBevelKind = bkNone;
    TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
    TBevelWidth FBevelWidth = 1;
    TBorderWidth FBorderWidth = 0;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    bool FDoubleBuffered = false;
    TBrush FBrush;
    HDC FPaintDC = nullptr;   // client canvas during a paint
    HDC FWindowDC = nullptr;  // whole-window canvas during a paint
    int FOldClientWidth = 0;
    int FOldClientHeight = 0;
    TWindowScrollBars *FScrollBars = nullptr;
    bool FScrollingChildren = false; // ScrollBy is telling the moved children
    bool FCharsAfterClearedKeyDown = false;
};

// A windowless control with a canvas and Paint; it takes no focus and paints transparently.
class TGraphicControl : public TControl
{
    ZP_CLASSNAME(TGraphicControl)
public:
    explicit TGraphicControl(TComponent *AOwner);
    ~TGraphicControl() override;
    TCanvas *Canvas() { return &FCanvas; }

protected:
    virtual void Paint() {}
    void paintEvent(QPaintEvent *Event) override;

private:
    TControlCanvas FCanvas;
};

// A windowed control with a canvas and Paint.
class TCustomControl : public TWinControl
{
    ZP_CLASSNAME(TCustomControl)
public:
    explicit TCustomControl(TComponent *AOwner);
    ~TCustomControl() override;
    TCanvas *Canvas() { return &FCanvas; }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;

private:
    TControlCanvas FCanvas;
};

// ---------------------------------------------------------------------------------------------
// Window functions over handles of windowed controls. Unknown handles do nothing (0 / false).

TWinControl *FindControl(HWND Handle);
// The innermost enabled control at a screen point (windowed or not), or nullptr.
TControl *FindDragTarget(TPoint Pos, bool AllowDisabled);
TWinControl *FindVCLWindow(TPoint Pos);
DWORD GetWindowLong(HWND Wnd, int Index);
DWORD SetWindowLong(HWND Wnd, int Index, DWORD Value); // the old value; runs the size calculation
bool GetWindowRect(HWND Wnd, TRect &R);                // screen coordinates
bool GetClientRect(HWND Wnd, TRect &R);
bool ClientToScreen(HWND Wnd, TPoint &P);
bool ScreenToClient(HWND Wnd, TPoint &P);
bool InvalidateRect(HWND Wnd, const TRect *R, bool Erase);
bool RedrawWindow(HWND Wnd, const TRect *R, HRGN Rgn, UINT Flags);
bool UpdateWindow(HWND Wnd);
// True while a control paints on this thread. What the paint changes (a control sizing itself to
// its text) is painted after it, by the main loop: windows cannot be painted from inside a paint.
bool PaintInProgress();
bool IsWindowVisible(HWND Wnd);
bool IsWindowEnabled(HWND Wnd);
HWND GetFocus();
HWND GetParent(HWND Wnd);
// The canvas of the whole window (window coordinates); only while the control paints, otherwise
// nullptr. ReleaseDC ends its use.
HDC GetWindowDC(HWND Wnd);
HDC GetDCEx(HWND Wnd, HRGN Clip, DWORD Flags);
int ReleaseDC(HWND Wnd, HDC DC);
bool GetCursorPos(TPoint &P);

// The mouse capture: while a window holds it, every mouse message of the program goes to that
// window, in its client coordinates (also outside it; no non-client messages), and a visible
// control keeps the pointer's messages when it leaves the window. SetCapture answers the window
// that held it before; the window that loses it gets WM_CAPTURECHANGED (LParam: the new holder,
// 0 when released). A window's end releases its capture.
HWND SetCapture(HWND Wnd);
bool ReleaseCapture();
HWND GetCapture();
// Shapes the window to the region (window coordinates; 0 gives back the rectangle): only its
// pixels show and take the mouse. The window owns the region from then on and frees it; the
// caller must not use the handle again. Redraw repaints the window at once. 0 for an unknown
// window.
int SetWindowRgn(HWND Wnd, HRGN Rgn, bool Redraw);
// Moves the pixels of the client area by (DX, DY): those of Rect (client coordinates; nullptr:
// the whole client area, and the child controls move with it), within ClipRect (nullptr: no
// limit besides Rect); what the move uncovers is repainted. False for an unknown window.
bool ScrollWindow(HWND Wnd, int DX, int DY, const TRect *Rect, const TRect *ClipRect);

// Sounds of MessageBeep.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
// Plays the desktop's alert sound for the kind; a hook put in place (tests count the beeps) takes
// the call instead. Returns true.
bool MessageBeep(UINT Type);
using TMessageBeepHook = std::function<void(UINT Type)>;
// Installs a hook (an empty one restores the sound) and returns the one in force before.
TMessageBeepHook SetMessageBeepHook(TMessageBeepHook Hook);

// The control's form: the nearest (or with TopForm the outermost) TCustomForm among its parents
// and itself; nullptr when there is none.
TCustomForm *GetParentForm(TControl *Control, bool TopForm = true);
// As GetParentForm; raises EInvalidOperation "Control '%s' has no parent window" without one.
TCustomForm *ValidParentForm(TControl *Control, bool TopForm = true);
// Whether Key is the "&" accelerator of Caption (case-insensitive).
bool IsAccel(WORD VK, const QString &Caption);
