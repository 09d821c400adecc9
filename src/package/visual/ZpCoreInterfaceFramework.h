#pragma once
// The one place through which the package reaches the platform's global objects (application,
// screen, mouse, hint-window class), a few of its free routines and the control-style bits of a
// control. Routines that the platform already offers under the same name (ShowMessage,
// MessageDlg, InputQuery, GetParentForm, ValidParentForm, IsAccel, KeysToShiftState,
// KeyDataToShiftState, ShortCutToText, NewItem, ColorToRGB, AllocPatternBitmap and the
// application functions of Application.h) are reached through the headers included here.
// Routines that act on the application or screen object do nothing (nullptr / false) without it.
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"
#include "platform/Types.h"
#include "platform/VirtualKeys.h"

#include <QIcon>
#include <QString>

// ---- application object ----
bool GetApplicationActive();
QString GetApplicationTitle();
// The application's window icon key (0 without an icon).
qint64 GetApplicationIconHandle();
TCustomForm *GetApplicationMainForm();
HWND GetApplicationMainFormHandle();
bool GetApplicationMainFormOnTaskbar();
TMainMenu *GetApplicationMainFormMenu();
bool GetApplicationShowHint();
void SetApplicationShowHint(bool ShowHint);
bool GetApplicationShowMainForm();
void SetApplicationShowMainForm(bool NewValue);
void CallApplicationCancelHint();
void CallApplicationHideHint();
void CallApplicationActivateHint(TPoint CursorPos);
void CallApplicationHintMouseMessage(TControl *aControl, TMessage &aMessage);
void CallApplicationBringToFront();
void CallApplicationRestore();
void CallApplicationMinimize();
void CallApplicationNormalizeTopMosts();
void CallApplicationRestoreTopMosts();
void CallApplicationHookMainWindow(const TWindowHook &Hook);
void CallApplicationUnhookMainWindow(const TWindowHook &Hook);
bool CallApplicationGetCreatingMainForm();
void CallApplicationSetCreatingMainForm(bool NewValue);

// ---- screen object ----
int GetScreenPixelsPerInch();
int GetScreenWidth();
TWinControl *GetScreenActiveControl();
int GetScreenMonitorCount();
TMonitor *GetScreenMonitor(int Index);
TCursor GetScreenCursor();
void SetScreenCursor(TCursor Cursor);
// The platform's cursor shape of a cursor number.
Qt::CursorShape GetCursorHandle(TCursor Cursor);
TCustomForm *GetScreenFocusedForm();
TFont *GetScreenHintFont();
TMonitor *GetScreenMonitorFromPoint(TPoint Point, TMonitorDefaultTo MonitorDefault);
TMonitor *GetScreenMonitorFromWindow(HWND Handle, TMonitorDefaultTo MonitorDefault);
// Installs the hint-window class and makes the application create its hint window again.
void SetHintWindowClass(const THintWindowClass &aHintWindowClass);

// ---- mouse, keyboard, controls ----
TPoint GetMouseCursorPosOnScreen();
int GetMouseDragThreshold();
// aWheelDelta × wheel scroll lines × aItemSize div 120, truncated toward zero.
int GetScrollCount(int aWheelDelta, int aItemSize);
// The same with the wheel scroll lines given.
int GetScrollCountForLines(int aWheelDelta, int aItemSize, int WheelScrollLines);
void SetFormStateIncludeCreating(TFormState &FormState);
void SetFormStateExcludeCreating(TFormState &FormState);
bool GetLButtonDownINControlState(TControl *aCtrl);
// True when Name exists and is a folder.
bool ZpDirExists(const QString &Name);

// ---- control style ----
void ControlStyle_Clear(TControl *Control);
TControlStyle ControlStyle_Add_AcceptsControls(TControl *Control);
TControlStyle ControlStyle_DEL_AcceptsControls(TControl *Control);
TControlStyle ControlStyle_Add_CaptureMouse(TControl *Control);
TControlStyle ControlStyle_Add_DesignInteractive(TControl *Control);
TControlStyle ControlStyle_Add_ClickEvents(TControl *Control);
TControlStyle ControlStyle_DEL_ClickEvents(TControl *Control);
TControlStyle ControlStyle_Add_SetCaption(TControl *Control);
TControlStyle ControlStyle_DEL_SetCaption(TControl *Control);
bool ControlStyle_Get_SetCaption(TControl *Control);
TControlStyle ControlStyle_Add_Opaque(TControl *Control);
TControlStyle ControlStyle_DEL_Opaque(TControl *Control);
bool ControlStyle_Get_Opaque(TControl *Control);
TControlStyle ControlStyle_Add_DoubleClicks(TControl *Control);
TControlStyle ControlStyle_DEL_DoubleClicks(TControl *Control);
TControlStyle ControlStyle_DEL_FixedWidth(TControl *Control);
TControlStyle ControlStyle_Add_FixedHeight(TControl *Control);
TControlStyle ControlStyle_DEL_FixedHeight(TControl *Control);
bool ControlStyle_Get_FixedHeight(TControl *Control);
TControlStyle ControlStyle_Add_NoDesignVisible(TControl *Control);
bool ControlStyle_Get_NoDesignVisible(TControl *Control);
TControlStyle ControlStyle_Add_Replicatable(TControl *Control);
TControlStyle ControlStyle_Add_DisplayDragImage(TControl *Control);
TControlStyle ControlStyle_Add_Reflector(TControl *Control);
TControlStyle ControlStyle_DEL_ParentBackground(TControl *Control);
TControlStyle ControlStyle_Add_PaintBlackOpaqueOnGlass(TControl *Control);

// ---- icons of the desktop's icon theme and bitmap printing ----
// Draws the icon of a file type (aPath: a file or folder, existing or not, found by its type or
// extension) or, for a number, the platform's standard icon of that index. Returns the icon size,
// also when nothing is drawn.
TPoint ZpDrawSysImage(TCanvas *Canvas, int x, int y, const QString &aPath, bool large, bool draw, bool print,
    double resfactor, bool Enabled);
// Draws an icon at (X, Y) in RX × RY; disabled icons are drawn embossed.
void ZpDrawImgListImg(bool Enabled, const QIcon &Icon, TCanvas *Canvas, int X, int Y, int RX, int RY);
// Stretches Bitmap into DestRect (the way that works on printer canvases too).
void ZpPrintBitmap(TCanvas *Canvas, const TRect &DestRect, TBitmap *Bitmap);
