#include "platform/Forms.h"

#include "platform/WheelRouting.h"

#include "platform/AppEvents.h"

#include "platform/Application.h"
#include "platform/Menus.h"
#include "platform/ModalLoops.h"
#include "platform/PointerTransparentWindow.h"
#include "platform/TaskbarHandler.h"
#include "platform/WheelRouting.h"

#include <QPointer>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

// ---------------------------------------------------------------------------------------------

TScrollingWinControl::TScrollingWinControl(TComponent *AOwner) : TWinControl(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
}

void TScrollingWinControl::SetScrollPosition(int Horz, int Vert)
{
    Horz = std::max(0, Horz);
    Vert = std::max(0, Vert);
    const int DX = FHorzPosition - Horz, DY = FVertPosition - Vert;
    if (DX == 0 && DY == 0)
        return;
    FHorzPosition = Horz;
    FVertPosition = Vert;
    ScrollBy(DX, DY);
}

void TScrollingWinControl::ScrollInView(TControl *AControl)
{
    if (!AControl || !ContainsControl(AControl) || AControl == this)
        return;
    TRect R = AControl->BoundsRect();
    for (TWinControl *P = AControl->Parent(); P && P != this; P = P->Parent())
        R.Offset(P->Left(), P->Top());
    const TRect C = ClientRect();
    int H = FHorzPosition, V = FVertPosition;
    if (R.Left < 0)
        H += R.Left;
    else if (R.Right > C.Width())
        H += std::min(R.Right - C.Width(), R.Left);
    if (R.Top < 0)
        V += R.Top;
    else if (R.Bottom > C.Height())
        V += std::min(R.Bottom - C.Height(), R.Top);
    SetScrollPosition(H, V);
}

// ---------------------------------------------------------------------------------------------
// Forms

TCustomForm::TCustomForm(TComponent *AOwner) : TScrollingWinControl(AOwner)
{
    QWidget::setWindowFlags(Qt::Window);
    // A window has the system background under its paint: Qt scrolls and moves the painted
    // pixels inside a window only when the window itself is opaque.
    QWidget::setAttribute(Qt::WA_NoSystemBackground, false);
    TControl::SetVisible(false);
    SetParentColor(false);
    SetParentFont(false);
    SetColor(clBtnFace);
    SetParentShowHint(false);
    Font()->SetName(DefaultFontName());
    Font()->SetHeight(-MulDiv(8, CurrentPPI(), 72));
    FPixelsPerInch = CurrentPPI();
    SetBounds(0, 0, 320, 240);
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm()
{
    if (FModalLoop)
        static_cast<QEventLoop *>(FModalLoop)->exit();
    if (!FDestroyDone)
        BeforeDestruction();
    if (GuiApplication()->MainForm() == this)
        GuiApplication()->SetMainForm(nullptr);
    SetTaskbarHandler(nullptr);
    Screen->RemoveForm(this);
    FActiveControl = nullptr;
    FFocusedControl = nullptr;
}

void TCustomForm::SetMenu(TMainMenu *Value)
{
    FMenu = Value;
    delete FMenuBar;
    FMenuBar = FMenu ? CreateMenuBar(this, FMenu) : nullptr;
    if (HandleAllocated())
        UpdateNonClient();
    else
        LayoutMenuBar();
}

int TCustomForm::LayoutMenuBar()
{
    if (!FMenuBar)
        return 0;
    const int H = FMenuBar->sizeHint().height();
    FMenuBar->setGeometry(0, 0, width(), H);
    FMenuBar->raise();
    return H;
}

void TCustomForm::AfterConstruction()
{
    if (FConstructed)
        return;
    FConstructed = true;
    DoCreate();
}

void TCustomForm::BeforeDestruction()
{
    if (FDestroyDone)
        return;
    FDestroyDone = true;
    Destroying();
    DoDestroy();
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction &Action)
{
    if (OnClose)
        OnClose(this, Action);
}

void TCustomForm::Activate()
{
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::CreateParams(TCreateParams &Params)
{
    TScrollingWinControl::CreateParams(Params);
    if (!Parent()) {
        Params.Style = WS_OVERLAPPED | WS_CLIPCHILDREN;
        switch (FBorderStyle) {
        // A top-level window is always the window manager's, with its frame and title bar, whatever
        // the style (see ApplyPopupStyle): a borderless form draws its header inside it, and full
        // screen is the window manager's state, never a frameless window of ours.
        case bsNone: Params.Style |= WS_POPUP; break;
        case bsSingle:
        case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
        case bsDialog:
            Params.Style |= WS_POPUP | WS_CAPTION;
            Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
            break;
        default: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
        }
        if (FBorderIcons.Contains(biSystemMenu))
            Params.Style |= WS_SYSMENU;
    }
}

void TCustomForm::Show()
{
    SetVisible(true);
    if (QWidget::isWindow()) {
        QWidget::raise();
        QWidget::activateWindow();
    }
}

void TCustomForm::Hide()
{
    SetVisible(false);
}

namespace {

// The rectangle R moved into the work area of the monitor it lies on, its size kept. One larger
// than the area (big fonts or DPI on a small screen) starts at the area's top left corner, so that
// its caption, header and close button stay within reach; what does not fit goes past the bottom
// and the right edge.
TRect FitInWorkArea(const TRect &R)
{
    TMonitor *M = Screen->MonitorFromRect(R);
    if (!M)
        return R;
    const TRect W = M->WorkareaRect();
    if (W.IsEmpty())
        return R;
    const int Left = std::max(W.Left, std::min(R.Left, W.Right - R.Width()));
    const int Top = std::max(W.Top, std::min(R.Top, W.Bottom - R.Height()));
    return Bounds(Left, Top, R.Width(), R.Height());
}

} // namespace

void TCustomForm::PlaceOnShow()
{
    TRect Area = Screen->WorkAreaRect();
    TCustomForm *Center = nullptr;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        if (FPosition == poScreenCenter)
            if (TMonitor *M = Screen->MonitorFromPoint(Mouse->CursorPos()))
                Area = M->WorkareaRect();
        break;
    case poMainFormCenter: Center = GuiApplication()->MainForm(); break;
    case poOwnerFormCenter:
        Center = dynamic_cast<TCustomForm *>(Owner());
        if (!Center)
            Center = GuiApplication()->MainForm();
        break;
    case poDesigned:
        // The place it was given (a stored one may come from another set of monitors): pulled onto
        // the nearest work area when it does not lie within one.
        if (const TRect Fitted = FitInWorkArea(BoundsRect()); Fitted != BoundsRect())
            SetBoundsRect(Fitted);
        return;
    default: return;
    }
    if (Center == this)
        Center = nullptr;
    if (Center && Center->Visible()) {
        // The middle of the form's whole window: its menu bar and frame included, as its size is.
        const QPoint O = Center->mapToGlobal(QPoint(0, 0));
        Area = Bounds(O.x(), O.y(), Center->Width(), Center->Height());
    } else if (FPosition == poMainFormCenter || FPosition == poOwnerFormCenter) {
        if (TMonitor *M = Screen->MonitorFromPoint(Mouse->CursorPos()))
            Area = M->WorkareaRect();
    }
    // One move: the window system answers each with the geometry it was given, late.
    SetBoundsRect(FitInWorkArea(
        Bounds(Area.Left + (Area.Width() - Width()) / 2, Area.Top + (Area.Height() - Height()) / 2, Width(), Height())));
}

namespace {

// The control whose hint the application's hint is (set when its hint was shown); none when the
// hint was set by other means. User-interface thread only.
TControl *HintOwner = nullptr;
int HintOwnerGeneration = 0;

// What the pointer was over when the application's hint was last read from it, and that control's
// hint text then (its own or its nearest parent's). Compared only, never used: a freed control is
// taken out (ControlDestroyed).
TControl *PointerControl = nullptr;
QString PointerHint;

QString HintAt(TControl *C)
{
    QString Hint;
    for (TControl *P = C; P && Hint.isEmpty(); P = P->Parent())
        Hint = P->Hint();
    return Hint;
}

TControl *ControlUnderPointer()
{
    TControl *C = FindDragTarget(Mouse->CursorPos(), true);
    return C && C == GuiApplication()->HintWindow() ? nullptr : C;
}

// The application's hint becomes the long hint of the control under the pointer (its own or its
// nearest parent's); empty over a control without one and outside every window.
void HintFromPointer()
{
    TControl *C = ControlUnderPointer();
    const QString Hint = HintAt(C);
    GuiApplication()->SetHint(TGuiApplication::GetLongHint(Hint));
    HintOwner = C;
    PointerControl = C;
    PointerHint = Hint;
}

// At an idle moment after the pointer moved: the hint of what it is over now, when that is another
// control or its hint text changed. While the pointer stays over one control, a hint shown for it
// (a grid cell's data) stays, and nothing is looked up while the pointer rests.
void HintFromMovedPointer()
{
    TControl *C = ControlUnderPointer();
    if (C == PointerControl && HintAt(C) == PointerHint)
        return;
    HintFromPointer();
}

// Watches the pointer's moves over the program's windows (and into and out of them); the hint is
// read once the events waiting then have run (a zero timer fires when the queue is empty).
class TPointerHintWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Enter:
        case QEvent::Leave:
            if (!FPending) {
                FPending = true;
                QTimer::singleShot(0, this, [this] {
                    FPending = false;
                    HintFromMovedPointer();
                });
            }
            break;
        default: break;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    bool FPending = false;
};

void WatchPointerForHints()
{
    static QPointer<TPointerHintWatch> Watch;
    if (!Watch && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        Watch = new TPointerHintWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(Watch);
    }
}

// A window went out of sight. When the application's hint came from one of its controls, the
// pointer is over something else now.
void HintWindowHidden(TCustomForm *Form)
{
    if (HintOwner && (HintOwner == Form || GetParentForm(HintOwner) == Form))
        HintFromPointer();
}

} // namespace

void TCustomForm::SetVisible(bool Value)
{
    if (Visible() == Value)
        return;
    if (Parent()) {
        TScrollingWinControl::SetVisible(Value);
        if (Value)
            DoShow();
        else
            DoHide();
        return;
    }
    if (Value) {
        WatchPointerForHints();
        HandleNeeded();
        PlaceOnShow();
        FFormState.Include(fsShowing);
        TControl::SetVisible(true);
        DoShow();
        QWidget::setGeometry(Left(), Top(), Width(), Height());
        // The placement may have cleared a maximised or full-screen state: the window comes in
        // the state it is given.
        ApplyWindowState();
        QWidget::setWindowTitle(Text());
        QWidget::setVisible(true);
        if (QWindow *W = QWidget::windowHandle(); W && !FScreenWatch) {
            FScreenWatch = true;
            QObject::connect(W, &QWindow::screenChanged, this, [this](QScreen *S) {
                if (!S)
                    return;
                const int Dpi = qRound(S->logicalDotsPerInchY());
                Perform(WM_DPICHANGED, WPARAM(MAKELPARAM(Dpi, Dpi)), 0);
            });
        }
        FFormState.Include(fsVisible);
        FFormState.Exclude(fsShowing);
        // The window system makes the task-bar button with the first showing.
        if (FTaskbarButtonMade) {
            CallTaskbarHandler([](TTaskbarHandler *H) { H->CheckApplyChanges(); });
        } else if (FTaskbarHandler) {
            FTaskbarButtonMade = true;
            CallTaskbarHandler([](TTaskbarHandler *H) { H->Initialize(); });
        }
        if (FActiveControl && FActiveControl->CanFocus())
            FActiveControl->SetFocus();
    } else {
        TControl::SetVisible(false);
        DoHide();
        QWidget::setVisible(false);
        FFormState.Exclude(fsVisible);
        HintWindowHidden(this);
    }
}

void TCustomForm::SetTaskbarHandler(TTaskbarHandler *Value)
{
    if (FTaskbarHandler == Value)
        return;
    if (FTaskbarHandler)
        std::erase(FTaskbarHandler->FForms, this);
    FTaskbarHandler = Value;
    if (Value)
        Value->FForms.push_back(this);
}

template <typename F>
void TCustomForm::CallTaskbarHandler(F Hook)
{
    if (!FTaskbarHandler)
        return;
    try {
        Hook(FTaskbarHandler);
    } catch (...) {
        CallApplicationHandleException(this);
    }
}

void TCustomForm::SetModalResult(TModalResult Value)
{
    FModalResult = Value;
    if (Value != mrNone && FModalLoop)
        static_cast<QEventLoop *>(FModalLoop)->exit();
}

namespace {
TModalLoopHook &ModalLoopHook()
{
    static TModalLoopHook Hook;
    return Hook;
}
} // namespace

TModalLoopHook SetModalLoopHook(TModalLoopHook Hook)
{
    return std::exchange(ModalLoopHook(), std::move(Hook));
}

int ExecDialog(QDialog &Dialog)
{
    if (Application->Terminated())
        return QDialog::Rejected;
    const int Listener = AddTerminateListener([&Dialog] { Dialog.reject(); });
    struct TRemove
    {
        int Id;
        ~TRemove() { RemoveTerminateListener(Id); }
    } Remove{Listener};
    return Dialog.exec();
}

int TCustomForm::ShowModal()
{
    if (Visible() || !Enabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    GuiApplication()->CancelHint();
    FFormState.Include(fsModal);
    FModalResult = mrNone;
    QWidget::setWindowModality(Qt::ApplicationModal);
    QEventLoop Loop;
    FModalLoop = &Loop;
    // The window active before gets the activation back when the form goes (its focused control
    // is told of the focus again): without it the window stays inactive where no window manager
    // hands the activation on, and its controls learn of no focus change while the user works on.
    const QPointer<QWidget> ActiveBefore = QApplication::activeWindow();
    // The application ending (a termination signal, the main form closed) ends the loop.
    const int Listener = AddTerminateListener([&Loop] { Loop.exit(); });
    auto Finish = [this, Listener, &ActiveBefore] {
        RemoveTerminateListener(Listener);
        FModalLoop = nullptr;
        if (Visible())
            Hide();
        QWidget::setWindowModality(Qt::NonModal);
        FFormState.Exclude(fsModal);
        if (ActiveBefore && ActiveBefore != this && ActiveBefore->isVisible())
            ActiveBefore->activateWindow();
    };
    try {
        Show();
        if (const TModalLoopHook Hook = ModalLoopHook())
            Hook(this);
        for (;;) {
            if (FModalResult == mrNone && !Application->Terminated())
                Loop.exec();
            if (Application->Terminated()) {
                // The form is asked and told as on any close, but it cannot stay: the program ends.
                FModalResult = mrCancel;
                CloseModal();
                FModalResult = mrCancel;
                break;
            }
            if (FModalResult != mrNone) {
                CloseModal();
                if (FModalResult != mrNone)
                    break;
            }
        }
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
    return FModalResult;
}

void TCustomForm::CloseModal()
{
    TCloseAction Action = caNone;
    if (CloseQuery()) {
        Action = caHide;
        DoClose(Action);
    }
    switch (Action) {
    case caNone: FModalResult = mrNone; break;
    case caFree: Release(); break;
    default: break;
    }
}

bool TCustomForm::CloseQuery()
{
    bool CanClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, CanClose);
    return CanClose;
}

void TCustomForm::Close()
{
    if (FFormState.Contains(fsModal)) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction Action = caHide;
    DoClose(Action);
    if (Action == caNone)
        return;
    if (GuiApplication()->MainForm() == this) {
        Application->Terminate();
        Hide();
        return;
    }
    switch (Action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    default: Release(); break;
    }
}

void TCustomForm::Release()
{
    QObject::deleteLater();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    RecreateWnd();
    // A maximised window that loses or gets its border goes into or out of full screen.
    if (FWindowState == wsMaximized)
        ApplyWindowState();
}

void TCustomForm::SetFormStyle(TFormStyle Value)
{
    if (FFormStyle == Value)
        return;
    FFormStyle = Value;
    QWidget::setWindowFlag(Qt::WindowStaysOnTopHint, Value == fsStayOnTop);
}

void TCustomForm::SetWindowState(TWindowState Value)
{
    FWindowState = Value;
    ApplyWindowState();
}

void TCustomForm::ApplyWindowState()
{
    if (!QWidget::isWindow())
        return;
    Qt::WindowStates State = Qt::WindowNoState;
    switch (FWindowState) {
    case wsMinimized: State = Qt::WindowMinimized; break;
    // A borderless maximised top-level window is the window manager's full screen: the frame
    // removed and the window over the whole screen, restored by the manager when it leaves.
    case wsMaximized: State = FBorderStyle == bsNone && !Parent() ? Qt::WindowFullScreen : Qt::WindowMaximized; break;
    default: break;
    }
    // A hidden window takes the state with its next showing.
    if (QWidget::windowState() != State)
        QWidget::setWindowState(State);
}

TRect TCustomForm::FrameMargins() const
{
    if (!QWidget::isWindow() || !QWidget::isVisible() || Parent())
        return TRect(0, 0, 0, 0);
    const QRect Frame = QWidget::frameGeometry(), Client = QWidget::geometry();
    return TRect(std::max(0, Client.left() - Frame.left()), std::max(0, Client.top() - Frame.top()),
                 std::max(0, Frame.right() - Client.right()), std::max(0, Frame.bottom() - Client.bottom()));
}

void TCustomForm::SetFramePos(int X, int Y)
{
    if (!QWidget::isWindow() || Parent())
        return;
    // QWidget::move places a window's frame: the window manager takes the position as the frame's
    // top left corner.
    QWidget::move(X, Y);
}

bool TCustomForm::Active() const
{
    return QWidget::isActiveWindow();
}

void TCustomForm::SetActiveControl(TWinControl *Control)
{
    if (Control == FActiveControl)
        return;
    if (Control && (Control == this || !ContainsControl(Control)))
        throw EInvalidOperation(QStringLiteral("Invalid control for the active control of the form"));
    FActiveControl = Control;
    if (Control && Visible() && Control->CanFocus())
        Control->SetFocus();
}

void TCustomForm::FocusControl(TWinControl *Control)
{
    SetActiveControl(Control);
}

void TCustomForm::DefocusControl(TWinControl *Control, bool)
{
    if (!Control)
        return;
    if (FFocusedControl && Control->ContainsControl(FFocusedControl))
        FFocusedControl = nullptr;
    if (FActiveControl && Control->ContainsControl(FActiveControl))
        FActiveControl = nullptr;
}

void TCustomForm::SetFocusedControl(TWinControl *Control)
{
    if (IsDestroying())
        return;
    Screen->FFocusedForm = this;
    if (Control == this)
        Control = nullptr;
    if (FFocusedControl == Control) {
        if (Control)
            FActiveControl = Control;
        return;
    }
    TWinControl *Old = FFocusedControl;
    FFocusedControl = Control;
    if (Control)
        FActiveControl = Control;
    // The nearest container of both; exits run up to it, enters down from it.
    TWinControl *Common = Old;
    while (Common && Control && !Common->ContainsControl(Control))
        Common = Common->Parent();
    if (!Control)
        Common = nullptr;
    // A control may go while it loses the focus (a grid's filter box does), and with it what it
    // held: both paths are taken before any message, and a control gone meanwhile is passed over.
    std::vector<QPointer<TWinControl>> Exits;
    for (TWinControl *P = Old; P && P != Common && P != this; P = P->Parent())
        Exits.emplace_back(P);
    std::vector<QPointer<TWinControl>> Path;
    for (TWinControl *P = Control; P && P != Common && P != this; P = P->Parent())
        Path.emplace_back(P);
    const QPointer<TWinControl> Target(Control);
    for (const QPointer<TWinControl> &P : Exits)
        if (P)
            P->Perform(CM_EXIT, 0, 0);
    for (auto It = Path.rbegin(); It != Path.rend(); ++It)
        if (*It)
            (*It)->Perform(CM_ENTER, 0, 0);
    Perform(CM_FOCUSCHANGED, 0, LPARAM(Target.data()));
}

void TCustomForm::MouseWheelHandler(TMessage &Message)
{
    // The wheel scrolls what is under the pointer, as the user expects, whether it has the focus
    // or not; CM_MOUSEWHEEL climbs from there through the parents until one takes it.
    TControl *Under = WheelUnderPointer();
    if (Under && Under != static_cast<TControl *>(this) && GetParentForm(Under, false) == this) {
        Message.Result = Under->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
        return;
    }
    if (FFocusedControl && FFocusedControl != static_cast<TWinControl *>(this))
        Message.Result = FFocusedControl->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    else
        TScrollingWinControl::MouseWheelHandler(Message);
}

TMonitor *TCustomForm::Monitor() const
{
    const TPoint O = TPoint::FromQPoint(mapToGlobal(QPoint(0, 0)));
    return Screen->MonitorFromRect(Bounds(O.X, O.Y, Width(), Height()));
}

void TCustomForm::CMDialogKey(TMessage &Message)
{
    if (!(GetKeyState(VK_MENU) & 0x8000)) {
        switch (Message.WParam) {
        case VK_TAB:
            if (!(GetKeyState(VK_CONTROL) & 0x8000)) {
                SelectNext(FActiveControl, !(GetKeyState(VK_SHIFT) & 0x8000), true);
                Message.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (FActiveControl && FActiveControl->Parent()) {
                FActiveControl->Parent()->SelectNext(FActiveControl,
                                                     Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
                Message.Result = 1;
            }
            return;
        default: break;
        }
    }
    TScrollingWinControl::CMDialogKey(Message);
}

void TCustomForm::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_RELEASE: Release(); break;
    case WM_CLOSE: Close(); break;
    case WM_DPICHANGED: {
        // The new DPI is in the high word; a scaled form scales itself and its controls, and
        // takes the suggested rectangle when one comes with the message.
        const int NewPPI = HIWORD(Message.WParam);
        if (NewPPI > 0 && NewPPI != CurrentPPI() && FScaled)
            ScaleForPPI(NewPPI);
        if (NewPPI > 0)
            FPixelsPerInch = NewPPI;
        if (const auto *R = reinterpret_cast<const TRect *>(Message.LParam))
            SetBoundsRect(*R);
        Message.Result = 0;
        break;
    }
    case CM_TEXTCHANGED:
        TScrollingWinControl::Dispatch(Message);
        // A new caption of a form that is a window of its own reaches its title at once, shown or not.
        if (QWidget::isWindow())
            QWidget::setWindowTitle(Text());
        break;
    default: TScrollingWinControl::Dispatch(Message); break;
    }
}

void TCustomForm::closeEvent(QCloseEvent *Event)
{
    // The window system's close request goes through the form's own closing rules.
    Event->ignore();
    Close();
}

bool TCustomForm::event(QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::WindowActivate:
        FFormState.Include(fsActivated);
        CallTaskbarHandler([](TTaskbarHandler *H) { H->ActivateTab(); });
        Activate();
        if (FActiveControl && FActiveControl->CanFocus() && !FActiveControl->Focused())
            FActiveControl->SetFocus();
        break;
    case QEvent::WindowDeactivate: Deactivate(); break;
    case QEvent::Move:
        // The window system may place the window elsewhere than asked; taking its place must not
        // start another move of our own (that could go back and forth for ever).
        if (QWidget::isWindow() && !FSyncingMove) {
            // The client area's place, as SetBounds gives it (pos() is the frame's, which would
            // move the window by its frame at every round trip).
            const QPoint P = QWidget::geometry().topLeft();
            if (P.x() != Left() || P.y() != Top()) {
                FSyncingMove = true;
                SetBounds(P.x(), P.y(), Width(), Height());
                FSyncingMove = false;
            }
        }
        break;
    default: break;
    }
    return TScrollingWinControl::event(Event);
}

TForm::TForm(TComponent *AOwner) : TCustomForm(AOwner) {}

TCustomFrame::TCustomFrame(TComponent *AOwner) : TScrollingWinControl(AOwner)
{
    SetBounds(0, 0, 320, 240);
    SetParentBackground(true);
    SetTabStop(true);
}

TFrame::TFrame(TComponent *AOwner) : TCustomFrame(AOwner) {}

// ---------------------------------------------------------------------------------------------
// Screen and mouse

TScreen::TScreen() : TComponent(nullptr)
{
    FHintFont.SetHeight(-12);
    FIconFont.SetHeight(-12);
    FMenuFont.SetHeight(-12);
}

TScreen::~TScreen() = default;

void TScreen::UpdateMonitors()
{
    std::vector<TMonitorSpec> Specs = FOverride;
    if (Specs.empty() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (QScreen *S : QGuiApplication::screens())
            Specs.push_back({TRect::FromQRect(S->geometry()), TRect::FromQRect(S->availableGeometry()),
                             qRound(S->logicalDotsPerInchY())});
    }
    if (Specs.empty())
        Specs.push_back({Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768), 96});
    FMonitors.resize(Specs.size());
    for (size_t i = 0; i < Specs.size(); ++i) {
        if (!FMonitors[i])
            FMonitors[i] = std::make_unique<TMonitor>();
        TMonitor &M = *FMonitors[i];
        M.FHandle = HMONITOR(i + 1);
        M.FMonitorNum = int(i);
        M.FPrimary = i == 0;
        M.FBounds = Specs[i].Bounds;
        M.FWorkArea = Specs[i].WorkArea;
        M.FPixelsPerInch = FPPIOverride > 0 ? FPPIOverride : Specs[i].PixelsPerInch;
    }
}

int TScreen::MonitorCount()
{
    UpdateMonitors();
    return int(FMonitors.size());
}

TMonitor *TScreen::Monitors(int Index)
{
    UpdateMonitors();
    if (Index < 0 || Index >= int(FMonitors.size()))
        return nullptr;
    return FMonitors[size_t(Index)].get();
}

TMonitor *TScreen::PrimaryMonitor()
{
    return Monitors(0);
}

TMonitor *TScreen::MonitorFromPoint(TPoint P, TMonitorDefaultTo Default)
{
    UpdateMonitors();
    for (auto &M : FMonitors)
        if (M->BoundsRect().Contains(P))
            return M.get();
    if (Default == mdNull)
        return nullptr;
    if (Default == mdPrimary)
        return PrimaryMonitor();
    TMonitor *Best = nullptr;
    long long BestDist = 0;
    for (auto &M : FMonitors) {
        const TRect B = M->BoundsRect();
        const long long DX = P.X < B.Left ? B.Left - P.X : (P.X >= B.Right ? P.X - B.Right + 1 : 0);
        const long long DY = P.Y < B.Top ? B.Top - P.Y : (P.Y >= B.Bottom ? P.Y - B.Bottom + 1 : 0);
        const long long D = DX * DX + DY * DY;
        if (!Best || D < BestDist) {
            Best = M.get();
            BestDist = D;
        }
    }
    return Best;
}

TMonitor *TScreen::MonitorFromRect(const TRect &R, TMonitorDefaultTo Default)
{
    UpdateMonitors();
    TMonitor *Best = nullptr;
    long long BestArea = 0;
    for (auto &M : FMonitors) {
        TRect I;
        if (IntersectRect(I, R, M->BoundsRect())) {
            const long long A = (long long)I.Width() * I.Height();
            if (A > BestArea) {
                Best = M.get();
                BestArea = A;
            }
        }
    }
    if (Best)
        return Best;
    return MonitorFromPoint(TPoint(R.Left + R.Width() / 2, R.Top + R.Height() / 2), Default);
}

TMonitor *TScreen::MonitorFromWindow(HWND Handle, TMonitorDefaultTo Default)
{
    TRect R;
    if (!GetWindowRect(Handle, R))
        return Default == mdNull ? nullptr : PrimaryMonitor();
    return MonitorFromRect(R, Default);
}

int TScreen::PixelsPerInch()
{
    if (FPPIOverride > 0)
        return FPPIOverride;
    if (!FOverride.empty())
        return FOverride.front().PixelsPerInch;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *S = QGuiApplication::primaryScreen())
            return qRound(S->logicalDotsPerInchY());
    return 96;
}

int TScreen::Width()
{
    TMonitor *M = PrimaryMonitor();
    return M ? M->Width() : 0;
}

int TScreen::Height()
{
    TMonitor *M = PrimaryMonitor();
    return M ? M->Height() : 0;
}

TRect TScreen::DesktopRect()
{
    UpdateMonitors();
    TRect R;
    for (auto &M : FMonitors)
        UnionRect(R, R, M->BoundsRect());
    return R;
}

TRect TScreen::WorkAreaRect()
{
    TMonitor *M = PrimaryMonitor();
    return M ? M->WorkareaRect() : TRect();
}

TWinControl *TScreen::ActiveControl() const
{
    for (QWidget *W = QApplication::focusWidget(); W; W = W->parentWidget())
        if (auto *C = dynamic_cast<TWinControl *>(W))
            return C;
    return FFocusedForm ? FFocusedForm->FocusedControl() : nullptr;
}

TCustomForm *TScreen::ActiveForm() const
{
    if (auto *F = dynamic_cast<TCustomForm *>(QApplication::activeWindow()))
        return F;
    return FFocusedForm;
}

TCustomForm *TScreen::FocusedForm() const
{
    return FFocusedForm;
}

TCustomForm *TScreen::Forms(int Index) const
{
    if (Index < 0 || Index >= int(FForms.size()))
        return nullptr;
    return FForms[size_t(Index)];
}

void TScreen::SetCursor(TCursor Value)
{
    if (FCursor == Value)
        return;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        FCursor = Value;
        return;
    }
    if (FCursor != crDefault)
        QApplication::restoreOverrideCursor();
    FCursor = Value;
    if (Value != crDefault)
        QApplication::setOverrideCursor(QCursor(CursorToQt(Value)));
}

void TScreen::OverridePixelsPerInch(int Value)
{
    FPPIOverride = std::max(0, Value);
}

void TScreen::OverrideMonitors(const std::vector<TMonitorSpec> &Monitors)
{
    FOverride = Monitors;
    UpdateMonitors();
}

void TScreen::AddForm(TCustomForm *Form)
{
    if (std::find(FForms.begin(), FForms.end(), Form) == FForms.end())
        FForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm *Form)
{
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
    if (FFocusedForm == Form)
        FFocusedForm = nullptr;
}

namespace {
TScreen GScreen;
TMouse GMouse;
} // namespace

TScreen *Screen = &GScreen;
TMouse *Mouse = &GMouse;

namespace {
// The user-interface thread's paint passes (they may nest: a synchronous repaint inside a
// handler) and the pointer position taken in the outermost one.
struct TPaintPassCursor
{
    int Depth = 0;
    std::optional<QPoint> Pos;
};
thread_local TPaintPassCursor GPaintPassCursor;
} // namespace

TMouse::TPaintPassScope::TPaintPassScope() { ++GPaintPassCursor.Depth; }

TMouse::TPaintPassScope::~TPaintPassScope()
{
    if (--GPaintPassCursor.Depth == 0)
        GPaintPassCursor.Pos.reset();
}

TPoint TMouse::CursorPos() const
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    TPaintPassCursor &Pass = GPaintPassCursor;
    if (Pass.Depth == 0)
        return TPoint::FromQPoint(QCursor::pos());
    if (!Pass.Pos)
        Pass.Pos = QCursor::pos();
    return TPoint::FromQPoint(*Pass.Pos);
}

void TMouse::SetCursorPos(TPoint P)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QCursor::setPos(P.ToQPoint());
    // A pass that moves the pointer sees it where it was put.
    if (GPaintPassCursor.Depth > 0)
        GPaintPassCursor.Pos.reset();
}

int TMouse::WheelScrollLines() const
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QApplication::wheelScrollLines();
    return 3;
}

// ---------------------------------------------------------------------------------------------
// Hint window

THintWindow::THintWindow(TComponent *AOwner) : TCustomControl(AOwner)
{
    // A hint lets the pointer through (the window system's "transparent" hit test): a click on
    // it reaches the control under it, which the hint may cover. It never takes the focus.
    QWidget::setWindowFlags(cPointerTransparentWindowFlags);
    QWidget::setAttribute(Qt::WA_NoSystemBackground, false); // opaque, as a form
    SetColor(clInfoBk);
    Font()->Assign(Screen->HintFont());
    Font()->SetName(DefaultFontName());
}

void THintWindow::CreateParams(TCreateParams &Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const QString &AHint, void *)
{
    TCanvas *C = Canvas();
    TBitmap Measure(1, 1);
    Measure.Canvas()->Font()->Assign(Font());
    TRect R(0, 0, MaxWidth, 0);
    DrawText(Measure.Canvas(), AHint, -1, R, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    (void)C;
    R.Right += 6;
    R.Bottom += 2;
    return R;
}

void THintWindow::ActivateHint(TRect Rect, const QString &AHint)
{
    ActivateHintData(Rect, AHint, nullptr);
}

void THintWindow::ActivateHintData(TRect Rect, const QString &AHint, void *)
{
    SetCaption(AHint);
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    QWidget::setGeometry(Rect.ToQRect());
    QWidget::setVisible(true);
    QWidget::raise();
    Invalidate();
}

void THintWindow::ReleaseHandle()
{
    QWidget::setVisible(false);
}

bool THintWindow::IsHintMsg(const TMsg &Msg) const
{
    return (Msg.message >= WM_KEYDOWN && Msg.message <= WM_SYSCHAR) ||
           (Msg.message >= WM_LBUTTONDOWN && Msg.message <= WM_MOUSELAST) || Msg.message == WM_CANCELMODE;
}

void THintWindow::Paint()
{
    TCanvas *C = Canvas();
    TRect R = ClientRect();
    C->Brush()->SetColor(Color());
    C->FillRect(R);
    C->Brush()->SetColor(clWindowFrame);
    C->FrameRect(R);
    R.Inflate(-3, -1);
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(clInfoText);
    DrawText(C, Caption(), -1, R, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// ---------------------------------------------------------------------------------------------
// GUI application

TGuiApplication *GuiApplication()
{
    static TGuiApplication App;
    return &App;
}

void TGuiApplication::SetMainForm(TCustomForm *Form)
{
    FMainForm = Form;
    // The desktop's activation notices, connected once there is an application to send them.
    static bool Connected = false;
    if (!Connected && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        Connected = true;
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged,
                         [](Qt::ApplicationState State) { ApplicationStateChanged(State == Qt::ApplicationActive); });
    }
    if (Application)
        Application->SetMainFormHandle(Form ? Form->Handle() : 0);
}

TComponent *TGuiApplication::ApplicationOwner()
{
    return Application;
}

bool TGuiApplication::Active() const
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) && QApplication::activeWindow() != nullptr;
}

void TGuiApplication::SetShowHint(bool Value)
{
    if (FShowHint == Value)
        return;
    FShowHint = Value;
    CancelHint();
    if (!Value) {
        delete FHintWindow;
        FHintWindow = nullptr;
    }
}

bool TGuiApplication::SameHintWindowClass(const THintWindowClass &A, const THintWindowClass &B)
{
    using TMaker = THintWindow *(*)(TComponent *);
    if (!A || !B)
        return !A && !B;
    if (A.target_type() != B.target_type())
        return false;
    // Two plain functions share their type; their addresses tell them apart.
    const TMaker *FA = A.target<TMaker>(), *FB = B.target<TMaker>();
    return !FA || !FB || *FA == *FB;
}

void TGuiApplication::SetHintWindowClass(THintWindowClass Value)
{
    FHintWindowClass = std::move(Value);
    CancelHint();
    delete FHintWindow;
    FHintWindow = nullptr;
}

QString TGuiApplication::GetShortHint(const QString &Hint)
{
    const auto Bar = Hint.indexOf(QLatin1Char('|'));
    return Bar < 0 ? Hint : Hint.left(Bar);
}

QString TGuiApplication::GetLongHint(const QString &Hint)
{
    const auto Bar = Hint.indexOf(QLatin1Char('|'));
    return Bar < 0 ? Hint : Hint.mid(Bar + 1);
}

void TGuiApplication::ActivateHint(TPoint CursorPos)
{
    if (!FShowHint)
        return;
    TControl *const Target = FindDragTarget(CursorPos, true);
    THintInfo Info;
    auto Ask = [&](TControl *C) {
        Info = THintInfo();
        Info.HintControl = C;
        Info.HintWindowClass = FHintWindowClass;
        Info.HintPos = CursorPos + TPoint(0, 20);
        Info.HintMaxWidth = std::max(100, Screen->Width() / 2);
        Info.HintColor = FHintColor;
        Info.CursorRect = C->ClientRect();
        Info.CursorPos = C->ScreenToClient(CursorPos);
        Info.HideTimeout = FHintHidePause;
        Info.HintStr = GetShortHint(C->Hint());
        return C->Perform(CM_HINTSHOW, 0, LPARAM(&Info)) == 0 && !Info.HintStr.isEmpty();
    };
    // The innermost control that shows hints is asked also without a hint text of its own: a
    // control that draws its hints itself has none. When it gives none, the first control with
    // a hint text is asked.
    TControl *C = Target;
    while (C && !C->ShowHint())
        C = C->Parent();
    bool CanShow = C && C->Hint().isEmpty() && Ask(C);
    if (!CanShow) {
        C = Target;
        while (C && (!C->ShowHint() || C->Hint().isEmpty()))
            C = C->Parent();
        CanShow = C && Ask(C);
    }
    if (!CanShow) {
        if (C) {
            FHintControl = C;
            FHintSource = C->Hint();
        }
        HideHint();
        return;
    }
    FHintControl = C;
    FHintSource = C->Hint();
    THintWindowClass Make = Info.HintWindowClass ? Info.HintWindowClass : FHintWindowClass;
    // A control that asks for a hint window of another class gets one: a window of one class
    // must never read the hint data that a control prepared for another.
    if (FHintWindow && !SameHintWindowClass(Make, FHintWindowMadeBy)) {
        delete FHintWindow;
        FHintWindow = nullptr;
    }
    if (!FHintWindow) {
        FHintWindow = Make ? Make(nullptr) : new THintWindow(nullptr);
        FHintWindowMadeBy = Make;
    }
    if (!FHintWindow)
        return;
    FHintWindow->SetColor(Info.HintColor);
    TRect R = FHintWindow->CalcHintRect(Info.HintMaxWidth, Info.HintStr, Info.HintData);
    R.Offset(Info.HintPos.X, Info.HintPos.Y);
    FHintWindow->ActivateHintData(R, Info.HintStr, Info.HintData);
    // The application's hint (what a hint panel shows) is the control's long hint; what the control
    // made of it for its hint window (a link, its hint window's own marks) is the window's business.
    // A control without a hint text of its own shows what it answered.
    SetHint(C->Hint().isEmpty() ? Info.HintStr : GetLongHint(C->Hint()));
    HintOwner = C;
    // The pointer's control has had its say: moves over it keep this hint.
    PointerControl = Target;
    PointerHint = HintAt(Target);
}

void TGuiApplication::SetHint(const QString &Value)
{
    HintOwner = nullptr;
    ++HintOwnerGeneration;
    if (FHint == Value)
        return;
    FHint = Value;
    if (OnHint) {
        OnHint(this);
        return;
    }
    if (!FMainForm)
        return;
    THintAction Action;
    Action.Hint = Value;
    if (FMainForm->ExecuteAction(&Action))
        return;
    for (int I = 0; I < FMainForm->ComponentCount(); ++I)
        if (FMainForm->Components(I)->ExecuteAction(&Action))
            return;
}

void TGuiApplication::CancelHint()
{
    ++FHintGeneration;
    HideHint();
    FHintControl = nullptr;
}

void TGuiApplication::HideHint()
{
    if (FHintWindow)
        FHintWindow->ReleaseHandle();
}

void TGuiApplication::HintMouseMessage(TControl *Control, TMessage &)
{
    if (!FShowHint || !Control || Control == FHintWindow)
        return;
    if (Control == FHintControl) {
        if (FHintWindow && FHintWindow->isVisible() && Control->Hint() != FHintSource)
            ActivateHint(Mouse->CursorPos());
        return;
    }
    CancelHint();
    FHintControl = Control;
    const int Generation = FHintGeneration;
    QTimer::singleShot(FHintPause, Control, [this, Generation] {
        if (Generation == FHintGeneration)
            ActivateHint(Mouse->CursorPos());
    });
}

void TGuiApplication::ControlDestroyed(TControl *Control)
{
    if (Control == FHintWindow)
        FHintWindow = nullptr;
    if (Control == FHintControl)
        CancelHint();
    if (Control == PointerControl)
        PointerControl = nullptr;
    if (Control == HintOwner) {
        // Its window goes with it (or already went): the hint of what is under the pointer once
        // it is gone.
        HintOwner = nullptr;
        const int Generation = ++HintOwnerGeneration;
        if (QCoreApplication::instance())
            QTimer::singleShot(0, QCoreApplication::instance(), [Generation] {
                if (Generation == HintOwnerGeneration)
                    HintFromPointer();
            });
    }
}

void TGuiApplication::BringToFront()
{
    if (FMainForm) {
        FMainForm->raise();
        FMainForm->activateWindow();
    }
}

void TGuiApplication::Restore()
{
    if (FMainForm && FMainForm->isMinimized()) {
        FMainForm->showNormal();
        if (ApplicationOnRestore())
            ApplicationOnRestore()(this);
    }
}

namespace {
struct TAppEvents
{
    TNotifyEvent OnActivate, OnDeactivate, OnRestore;
    bool Active = false;
};
TAppEvents &AppEvents()
{
    static TAppEvents E;
    return E;
}
} // namespace

TNotifyEvent &ApplicationOnActivate()
{
    return AppEvents().OnActivate;
}

TNotifyEvent &ApplicationOnDeactivate()
{
    return AppEvents().OnDeactivate;
}

TNotifyEvent &ApplicationOnRestore()
{
    return AppEvents().OnRestore;
}

void ApplicationStateChanged(bool Active)
{
    TAppEvents &E = AppEvents();
    if (Active == E.Active)
        return;
    E.Active = Active;
    // A copy: the handler may replace itself.
    const TNotifyEvent Event = Active ? E.OnActivate : E.OnDeactivate;
    if (Event)
        Event(GuiApplication());
}

void TGuiApplication::Minimize()
{
    if (FMainForm)
        FMainForm->showMinimized();
}

int TGuiApplication::HookMainWindow(TWindowHook Hook)
{
    const int Id = FNextHookId++;
    FHooks.emplace_back(Id, std::move(Hook));
    return Id;
}

void TGuiApplication::UnhookMainWindow(int HookId)
{
    FHooks.erase(std::remove_if(FHooks.begin(), FHooks.end(), [HookId](const auto &H) { return H.first == HookId; }),
                 FHooks.end());
}

void TGuiApplication::UnhookMainWindow(const TWindowHook &Hook)
{
    using TPlain = bool (*)(TMessage &);
    for (auto It = FHooks.rbegin(); It != FHooks.rend(); ++It) {
        const TWindowHook &H = It->second;
        if (H.target_type() != Hook.target_type())
            continue;
        const TPlain *A = H.target<TPlain>();
        const TPlain *B = Hook.target<TPlain>();
        if (A && B && *A != *B)
            continue;
        FHooks.erase(std::next(It).base());
        return;
    }
}

bool TGuiApplication::CallHooks(TMessage &Message)
{
    const auto Hooks = FHooks;
    for (const auto &H : Hooks)
        if (H.second && H.second(Message))
            return true;
    return false;
}
