#pragma once
// Forms, frames, the screen and its monitors, the mouse, the hint window and the GUI side of the
// application object (main form, hints, modal loops).
//
// A form without a parent is a top-level window; ShowModal runs a nested event loop until
// ModalResult is set (Close sets mrCancel) and returns it. When a shown form moves to a screen of
// another DPI it gets WM_DPICHANGED (new DPI in the high word of WParam, LParam a suggested TRect
// or 0); a Scaled form then scales itself and its controls to it. The screen's DPI and monitors can be
// overridden for tests (OverridePixelsPerInch, OverrideMonitors).
#include "platform/Controls.h"
#include "platform/Graphics.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TMainMenu;
class TPopupMenu;
class QMenuBar;
class TTaskbarHandler;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrHelp = 9;
constexpr TModalResult mrTryAgain = 10;
constexpr TModalResult mrContinue = 11;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateItem>;
enum TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };

using TCloseEvent = std::function<void(TObject *Sender, TCloseAction &Action)>;
using TCloseQueryEvent = std::function<void(TObject *Sender, bool &CanClose)>;

// ---------------------------------------------------------------------------------------------

// A windowed control whose children may lie beyond its client area; scrolling moves them.
class TScrollingWinControl : public TWinControl
{
    ZP_CLASSNAME(TScrollingWinControl)
public:
    explicit TScrollingWinControl(TComponent *AOwner);
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value) { FAutoScroll = Value; }
    // Scroll position (how far the children are moved up and left).
    int HorzPosition() const { return FHorzPosition; }
    int VertPosition() const { return FVertPosition; }
    void SetScrollPosition(int Horz, int Vert);
    // Scrolls so that AControl lies inside the client area.
    void ScrollInView(TControl *AControl);

private:
    bool FAutoScroll = false;
    int FHorzPosition = 0;
    int FVertPosition = 0;
};

class TMonitor;

class TCustomForm : public TScrollingWinControl
{
    ZP_CLASSNAME(TCustomForm)
public:
    explicit TCustomForm(TComponent *AOwner);
    ~TCustomForm() override;

    // Run by the code that made the form once its constructors finished (OnCreate), and before it
    // is freed (OnDestroy); the Free helper and NewForm do it.
    virtual void AfterConstruction();
    virtual void BeforeDestruction();

    void Show();
    void Hide();
    // Shows the form modal: the other windows of the program take no input until ModalResult is
    // set; returns it. EInvalidOperation "Cannot make a visible window modal" for a form already
    // shown or disabled.
    virtual int ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value);
    // CloseQuery, then OnClose with the action (caHide; caFree for ... never by default); a modal
    // form gets ModalResult mrCancel instead of hiding.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages waiting now are handled.
    void Release();

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value) { FBorderIcons = Value; }
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    TDefaultMonitor DefaultMonitor() const { return FDefaultMonitor; }
    void SetDefaultMonitor(TDefaultMonitor Value) { FDefaultMonitor = Value; }
    TWindowState WindowState() const { return FWindowState; }
    // Applied at once, or with the next showing of a hidden form. A top-level form without a
    // border that is maximised is in the window manager's full-screen state (no frame, the whole
    // screen, above the panels).
    void SetWindowState(TWindowState Value);
    // The window manager's frame around a shown top-level form's client area: the widths of its
    // left, top, right and bottom edges (zeros without a frame, or before the manager has framed
    // the window).
    TRect FrameMargins() const;
    // Places a shown top-level form's frame (not its client area) with its top left corner at
    // (X, Y); the window manager puts the frame there even before it tells the frame's size.
    void SetFramePos(int X, int Y);
    TFormState FormState() const { return FFormState; }
    TFormState &FormStateRef() { return FFormState; }
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    bool Active() const;
    TWinControl *ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl *Control);
    void FocusControl(TWinControl *Control);
    void DefocusControl(TWinControl *Control, bool Removing);
    // The control that has (or last had) the focus in this form.
    TWinControl *FocusedControl() const { return FFocusedControl; }
    // A control of the form got the focus: CM_EXIT up from the old one, CM_ENTER down to the new
    // one, then CM_FOCUSCHANGED to every control of the form.
    void SetFocusedControl(TWinControl *Control);
    // Wheel messages go to the focused control (CM_MOUSEWHEEL).
    void MouseWheelHandler(TMessage &Message) override;
    // The monitor showing the larger part of the form.
    TMonitor *Monitor() const;
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
    bool Scaled() const { return FScaled; }
    void SetScaled(bool Value) { FScaled = Value; }
    // The main menu: a window shows it as its menu bar above the client area, owner-drawn like the
    // menu's pop-ups, with Alt and the underlined letters opening its items. Setting it again
    // shows the items as they are now.
    TMainMenu *Menu() const { return FMenu; }
    void SetMenu(TMainMenu *Value);
    // The shown menu bar (nullptr for none), for tests and galleries.
    QMenuBar *MenuBar() const { return FMenuBar; }
    bool CreatingMainForm() const { return FCreatingMainForm; }
    void SetCreatingMainForm(bool Value) { FCreatingMainForm = Value; }
    // The handler of the form's task-bar button (platform/TaskbarHandler.h); nullptr for none.
    TTaskbarHandler *TaskbarHandler() const { return FTaskbarHandler; }
    void SetTaskbarHandler(TTaskbarHandler *Value);

    // Stored window options that change nothing visible here.
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool Value) { FAlphaBlend = Value; }
    int AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(int Value) { FAlphaBlendValue = Value; }
    bool TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(bool Value) { FTransparentColor = Value; }
    TColor TransparentColorValue() const { return FTransparentColorValue; }
    void SetTransparentColorValue(TColor Value) { FTransparentColorValue = Value; }
    bool ScreenSnap() const { return FScreenSnap; }
    void SetScreenSnap(bool Value) { FScreenSnap = Value; }
    int SnapBuffer() const { return FSnapBuffer; }
    void SetSnapBuffer(int Value) { FSnapBuffer = Value; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction &Action);
    virtual void Activate();
    virtual void Deactivate();
    void CreateParams(TCreateParams &Params) override;
    void CMDialogKey(TMessage &Message) override;
    void Dispatch(TMessage &Message) override;
    void SetVisible(bool Value) override;

    void closeEvent(QCloseEvent *Event) override;
    bool event(QEvent *Event) override;
    bool IsTopLevelWindow() const override { return Parent() == nullptr; }
    int LayoutMenuBar() override;

private:
    void PlaceOnShow();
    // The window state (and the border with it) given to the window system.
    void ApplyWindowState();
    void CloseModal();
    // Runs a task-bar hook; a failure goes to the application's exception handler.
    template <typename F>
    void CallTaskbarHandler(F Hook);

    TModalResult FModalResult = mrNone;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDesigned;
    TDefaultMonitor FDefaultMonitor = dmActiveForm;
    TWindowState FWindowState = wsNormal;
    TFormState FFormState;
    bool FKeyPreview = false;
    TWinControl *FActiveControl = nullptr;
    TWinControl *FFocusedControl = nullptr;
    int FPixelsPerInch = 96;
    bool FScaled = true;
    TMainMenu *FMenu = nullptr;
    QMenuBar *FMenuBar = nullptr;
    bool FCreatingMainForm = false;
    bool FAlphaBlend = false;
    int FAlphaBlendValue = 255;
    bool FTransparentColor = false;
    TColor FTransparentColorValue = 0;
    bool FScreenSnap = false;
    int FSnapBuffer = 10;
    bool FConstructed = false;
    bool FDestroyDone = false;
    bool FScreenWatch = false;
    bool FSyncingMove = false;
    void *FModalLoop = nullptr;
    TTaskbarHandler *FTaskbarHandler = nullptr;
    bool FTaskbarButtonMade = false;
};

// Runs at the start of every form's modal loop, once the form is shown; a test fills and answers
// the form there (setting its ModalResult ends the loop before it waits). None: nothing runs.
// Returns the hook that was installed before.
using TModalLoopHook = std::function<void(TCustomForm *Form)>;
TModalLoopHook SetModalLoopHook(TModalLoopHook Hook);

class TForm : public TCustomForm
{
    ZP_CLASSNAME(TForm)
public:
    explicit TForm(TComponent *AOwner);
};

// Makes a form and runs AfterConstruction (OnCreate).
template <typename T, typename... Args>
T *NewForm(Args &&...args)
{
    T *Form = new T(std::forward<Args>(args)...);
    Form->AfterConstruction();
    return Form;
}

class TCustomFrame : public TScrollingWinControl
{
    ZP_CLASSNAME(TCustomFrame)
public:
    explicit TCustomFrame(TComponent *AOwner);
    bool PassesTabToControls() const override { return true; }
};

class TFrame : public TCustomFrame
{
    ZP_CLASSNAME(TFrame)
public:
    explicit TFrame(TComponent *AOwner);
};

// ---------------------------------------------------------------------------------------------
// Screen, monitors, mouse

using HMONITOR = std::uintptr_t;

class TMonitor : public TObject
{
    ZP_CLASSNAME(TMonitor)
public:
    HMONITOR Handle() const { return FHandle; }
    int MonitorNum() const { return FMonitorNum; }
    bool Primary() const { return FPrimary; }
    TRect BoundsRect() const { return FBounds; }
    TRect WorkareaRect() const { return FWorkArea; }
    int Left() const { return FBounds.Left; }
    int Top() const { return FBounds.Top; }
    int Width() const { return FBounds.Width(); }
    int Height() const { return FBounds.Height(); }
    int PixelsPerInch() const { return FPixelsPerInch; }

private:
    friend class TScreen;
    HMONITOR FHandle = 0;
    int FMonitorNum = 0;
    bool FPrimary = false;
    TRect FBounds;
    TRect FWorkArea;
    int FPixelsPerInch = 96;
};

// What a test puts in place of the real monitors.
struct TMonitorSpec
{
    TRect Bounds;
    TRect WorkArea;
    int PixelsPerInch = 96;
};

class TScreen : public TComponent
{
    ZP_CLASSNAME(TScreen)
public:
    TScreen();
    ~TScreen() override;

    int MonitorCount();
    TMonitor *Monitors(int Index); // nullptr outside the range
    TMonitor *PrimaryMonitor();
    TMonitor *MonitorFromPoint(TPoint P, TMonitorDefaultTo Default = mdNearest);
    TMonitor *MonitorFromRect(const TRect &R, TMonitorDefaultTo Default = mdNearest);
    TMonitor *MonitorFromWindow(HWND Handle, TMonitorDefaultTo Default = mdNearest);
    // Logical DPI of the primary screen (or the override).
    int PixelsPerInch();
    int Width();
    int Height();
    TRect DesktopRect();
    TRect WorkAreaRect();

    TWinControl *ActiveControl() const;
    TCustomForm *ActiveForm() const;
    // The form holding the focus, also when it is not a top-level window.
    TCustomForm *FocusedForm() const;
    int FormCount() const { return int(FForms.size()); }
    TCustomForm *Forms(int Index) const;

    TCursor Cursor() const { return FCursor; }
    // Overrides every control's cursor while not crDefault.
    void SetCursor(TCursor Value);
    TFont *HintFont() { return &FHintFont; }
    TFont *IconFont() { return &FIconFont; }
    TFont *MenuFont() { return &FMenuFont; }

    // Test overrides: the DPI all screen code sees (0 ends it), and the monitors (empty ends it).
    void OverridePixelsPerInch(int Value);
    void OverrideMonitors(const std::vector<TMonitorSpec> &Monitors);

private:
    friend class TCustomForm;
    void UpdateMonitors();
    TCustomForm *FFocusedForm = nullptr;
    void AddForm(TCustomForm *Form);
    void RemoveForm(TCustomForm *Form);

    std::vector<std::unique_ptr<TMonitor>> FMonitors;
    std::vector<TMonitorSpec> FOverride;
    int FPPIOverride = 0;
    std::vector<TCustomForm *> FForms;
    TCursor FCursor = crDefault;
    TFont FHintFont;
    TFont FIconFont;
    TFont FMenuFont;
};

// The screen object; made on first use of the variable's target by this layer.
extern TScreen *Screen;

class TMouse : public TObject
{
    ZP_CLASSNAME(TMouse)
public:
    // Where the pointer is. On X11 each query is a round trip to the display server; while a
    // window paints (TPaintPassScope) the first answer serves the whole pass, so that every
    // control of one picture sees the pointer at the same place.
    TPoint CursorPos() const;
    void SetCursorPos(TPoint P);
    class TPaintPassScope
    {
    public:
        TPaintPassScope();
        ~TPaintPassScope();
        TPaintPassScope(const TPaintPassScope &) = delete;
        TPaintPassScope &operator=(const TPaintPassScope &) = delete;
    };
    int DragThreshold() const { return 5; }
    int WheelScrollLines() const;
    bool MousePresent() const { return true; }
};
extern TMouse *Mouse;

// ---------------------------------------------------------------------------------------------
// Hint window and the GUI application

class THintWindow : public TCustomControl
{
    ZP_CLASSNAME(THintWindow)
public:
    explicit THintWindow(TComponent *AOwner);
    // Shows Hint in Rect (screen coordinates).
    virtual void ActivateHint(TRect Rect, const QString &AHint);
    virtual void ActivateHintData(TRect Rect, const QString &AHint, void *AData);
    // The size the hint needs (origin 0, 0).
    virtual TRect CalcHintRect(int MaxWidth, const QString &AHint, void *AData);
    virtual void ReleaseHandle();
    bool IsHintMsg(const TMsg &Msg) const;

protected:
    void Paint() override;
    void CreateParams(TCreateParams &Params) override;
    bool IsTopLevelWindow() const override { return true; }
};

// The application's hint changed: offered to the main form's components (a status line shows it).
class THintAction : public TBasicAction
{
    ZP_CLASSNAME(THintAction)
public:
    explicit THintAction(TComponent *AOwner = nullptr) : TBasicAction(AOwner) {}
    QString Hint;
};

using TWindowHook = std::function<bool(TMessage &Message)>;

// The application's GUI side; TApplication keeps the message loop and the main form handle.
class TGuiApplication : public TObject
{
    ZP_CLASSNAME(TGuiApplication)
public:
    TCustomForm *MainForm() const { return FMainForm; }
    // Also sets Application's MainFormHandle (0 for nullptr).
    void SetMainForm(TCustomForm *Form);
    // Makes a form owned by the application object; the first one becomes the main form.
    template <typename T>
    void CreateForm(T *&Reference)
    {
        FCreatingMainForm = FMainForm == nullptr;
        Reference = new T(ApplicationOwner());
        Reference->AfterConstruction();
        if (!FMainForm)
            SetMainForm(Reference);
        FCreatingMainForm = false;
    }
    bool CreatingMainForm() const { return FCreatingMainForm; }
    void SetCreatingMainForm(bool Value) { FCreatingMainForm = Value; }

    bool Active() const;
    bool ShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool Value) { FShowMainForm = Value; }
    bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
    void SetMainFormOnTaskBar(bool Value) { FMainFormOnTaskBar = Value; }

    bool ShowHint() const { return FShowHint; }
    // Switching hints off frees the hint window; on again makes a new one of HintWindowClass.
    void SetShowHint(bool Value);
    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor Value) { FHintColor = Value; }
    int HintPause() const { return FHintPause; }
    void SetHintPause(int Value) { FHintPause = Value; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int Value) { FHintHidePause = Value; }
    int HintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(int Value) { FHintShortPause = Value; }
    THintWindowClass HintWindowClass() const { return FHintWindowClass; }
    void SetHintWindowClass(THintWindowClass Value);
    THintWindow *HintWindow() const { return FHintWindow; }
    // Shows the hint of the control under CursorPos (screen) now.
    void ActivateHint(TPoint CursorPos);
    void CancelHint();
    void HideHint();
    // A mouse message of Control: a new control starts the hint pause; the control whose hint is
    // shown gets its hint shown again at once when the hint changed meanwhile.
    void HintMouseMessage(TControl *Control, TMessage &Message);

    // Window-manager requests: no effect under this platform layer beyond raising the main form.
    void BringToFront();
    void Restore();
    void Minimize();
    void NormalizeTopMosts() {}
    void RestoreTopMosts() {}
    // Hooks of the main window's messages; HookMainWindow gives the number to unhook with.
    int HookMainWindow(TWindowHook Hook);
    void UnhookMainWindow(int HookId);
    // Unhooks by the function itself: the last hook with the same target (a plain function is
    // compared by address, any other callable by its type).
    void UnhookMainWindow(const TWindowHook &Hook);
    // Runs the hooks for a message of the main window; true when one handled it.
    bool CallHooks(TMessage &Message);
    QString Hint() const { return FHint; }
    // A changed hint goes to OnHint when set, else as a THintAction to the main form and then to
    // the components it owns, until one carries it out.
    void SetHint(const QString &Value);
    TNotifyEvent OnHint;
    // A control goes away: no hint for it any more.
    void ControlDestroyed(TControl *Control);
    // The text before the first "|" of a hint, and the text after it (without "|" both are the
    // whole hint).
    static QString GetShortHint(const QString &Hint);
    static QString GetLongHint(const QString &Hint);

private:
    TComponent *ApplicationOwner();
    TCustomForm *FMainForm = nullptr;
    bool FCreatingMainForm = false;
    bool FShowMainForm = true;
    bool FMainFormOnTaskBar = true;
    bool FShowHint = true;
    TColor FHintColor = clInfoBk;
    int FHintPause = 500;
    int FHintHidePause = 2500;
    int FHintShortPause = 50;
    // Whether two hint-window makers make windows of one class (the same callable type, and the
    // same function for plain functions).
    static bool SameHintWindowClass(const THintWindowClass &A, const THintWindowClass &B);
    THintWindowClass FHintWindowClass;
    THintWindow *FHintWindow = nullptr;
    THintWindowClass FHintWindowMadeBy; // what made FHintWindow
    TControl *FHintControl = nullptr;
    QString FHintSource; // the control's hint when its hint was shown
    int FHintGeneration = 0;
    QString FHint;
    std::vector<std::pair<int, TWindowHook>> FHooks;
    int FNextHookId = 1;
};

// The GUI side of the application object; made on first use.
TGuiApplication *GuiApplication();
