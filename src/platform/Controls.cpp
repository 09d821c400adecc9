/*
 * Puts a control model driven by window messages on top of QWidget. Qt input handlers translate
 * events into messages; Perform sends them synchronously through WindowProc, WndProc and Dispatch
 * to a handler, which updates the control state and calls the event hooks. Many property setters
 * work the same way: they store the value first, then Perform a CM_ message whose handler reads
 * it. Size and position changes go through SetBounds, which applies the limits and asks the parent
 * to realign. The design-DPI counter and the current wheel target are file-wide state for the GUI
 * thread.
 */
#include "platform/Controls.h"

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/WheelRouting.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <atomic>

namespace {

// Open design-DPI scopes (controls are made on the GUI thread only).
int DesignPPIScopes = 0;

// System metrics at 96 DPI.
int Metric96(int Index)
{
    // An index without an entry gives 0. The screen sizes have none, so both callers deal with
    // them before they get here.
    switch (Index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CYMENU: return 20;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
    }
}

} // namespace

int GetSystemMetrics(int Index)
{
    if (Index == SM_CXSCREEN)
        return Screen->Width();
    if (Index == SM_CYSCREEN)
        return Screen->Height();
    return GetSystemMetricsForDpi(Index, Screen->PixelsPerInch());
}

// Screen sizes are real pixels and are not scaled; GetSystemMetrics answers them itself, so the
// two functions do not call each other endlessly. Other metrics grow from their 96 DPI value:
// SM_CXICON at 144 DPI is 32 * 144 / 96 = 48. A Dpi of 0 or less gives the unscaled value.
int GetSystemMetricsForDpi(int Index, int Dpi)
{
    if (Index == SM_CXSCREEN || Index == SM_CYSCREEN)
        return GetSystemMetrics(Index);
    const int V = Metric96(Index);
    return Dpi == 96 || Dpi <= 0 ? V : MulDiv(V, Dpi, 96);
}

namespace {
// Atomic, so the flag can be read and set from different threads without a lock.
std::atomic<bool> GComboBoxAnimation{true};
} // namespace

bool GetComboBoxAnimation()
{
    return GComboBoxAnimation;
}

void SetComboBoxAnimation(bool Value)
{
    GComboBoxAnimation = Value;
}

// Qt names the diagonals by their slash: BDiag is "/" (north-east to south-west), FDiag is "\".
// Cursors without a case, crDefault among them, become the arrow.
Qt::CursorShape CursorToQt(TCursor Cursor)
{
    switch (Cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// ---------------------------------------------------------------------------------------------

TMargins::TMargins(int Default) : FLeft(Default), FTop(Default), FRight(Default), FBottom(Default) {}

// Goes through SetMargins, so the listener hears of four new values once, and not at all when they
// are equal. Other source types are left to the base, which asks Source to convert itself.
void TMargins::Assign(TPersistent *Source)
{
    if (auto *M = dynamic_cast<TMargins *>(Source)) {
        SetMargins(M->FLeft, M->FTop, M->FRight, M->FBottom);
        return;
    }
    TPersistent::Assign(Source);
}

void TMargins::SetMargins(int ALeft, int ATop, int ARight, int ABottom)
{
    if (FLeft == ALeft && FTop == ATop && FRight == ARight && FBottom == ABottom)
        return;
    FLeft = ALeft;
    FTop = ATop;
    FRight = ARight;
    FBottom = ABottom;
    if (OnChange)
        OnChange(this);
}

// Writes the fields directly instead of using the setters: OnChange then runs once, with the
// complete set, and no listener sees new minimums beside old maximums. Unlike the setters it also
// notifies when nothing differs.
void TSizeConstraints::Assign(TPersistent *Source)
{
    if (auto *C = dynamic_cast<TSizeConstraints *>(Source)) {
        FMinWidth = C->FMinWidth;
        FMinHeight = C->FMinHeight;
        FMaxWidth = C->FMaxWidth;
        FMaxHeight = C->FMaxHeight;
        if (OnChange)
            OnChange(this);
        return;
    }
    TPersistent::Assign(Source);
}

// Generates one setter per limit. Negative values become 0, and for the two maximums 0 means "no
// limit" (see SetBounds).
#define ZP_CONSTRAINT(Name)                                                                                            \
    void TSizeConstraints::Set##Name(int Value)                                                                        \
    {                                                                                                                  \
        Value = std::max(0, Value);                                                                                    \
        if (F##Name == Value)                                                                                          \
            return;                                                                                                    \
        F##Name = Value;                                                                                               \
        if (OnChange)                                                                                                  \
            OnChange(this);                                                                                            \
    }
ZP_CONSTRAINT(MinWidth)
ZP_CONSTRAINT(MinHeight)
ZP_CONSTRAINT(MaxWidth)
ZP_CONSTRAINT(MaxHeight)

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent *AOwner) : QWidget(nullptr), TComponent(AOwner)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt reports mouse moves only while a button is held, and hover and hints
    // would get nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // An explicit hide keeps Qt from showing the widget along with its parent; it appears once
    // CMVisibleChanged or other code calls setVisible(true).
    QWidget::hide();
    FFont.OnChange = [this](TObject *) { FontChanged(); };
    // Setting the current bounds again makes changed limits take effect at once; if the size
    // already fits, SetBounds returns early.
    FConstraints.OnChange = [this](TObject *) { SetBounds(FLeft, FTop, FWidth, FHeight); };
    FMargins.OnChange = [this](TObject *) {
        if (FAlignWithMargins)
            RequestAlign();
    };
    // The replaceable entry point for messages. A replacement that still wants the normal handling
    // has to call the previous procedure or WndProc.
    WindowProc = [this](TMessage &M) { WndProc(M); };
    // The screen is asked for its DPI only when a GUI application exists. Inside an open
    // TDesignPPIScope the control keeps the initial FCurrentPPI, so that it can be scaled from
    // there later.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && DesignPPIScopes == 0)
        FCurrentPPI = Screen->PixelsPerInch();
    FFont.SetPixelsPerInch(FCurrentPPI);
}

// Scopes nest: the counter goes back to 0 when the outermost one closes, and until then Open() is
// true and new controls skip the screen's DPI.
TControl::TDesignPPIScope::TDesignPPIScope()
{
    ++DesignPPIScopes;
}

TControl::TDesignPPIScope::~TDesignPPIScope()
{
    --DesignPPIScopes;
}

bool TControl::TDesignPPIScope::Open()
{
    return DesignPPIScopes > 0;
}

// Destroying() comes first, so that Invalidate, AdjustSize and the Resize call in SetBounds hold
// back while the parent and the application let go of the control. The link with the popup menu is
// cut last, since the menu may outlive the control and would otherwise notify a dead object.
TControl::~TControl()
{
    Destroying();
    GuiApplication()->ControlDestroyed(this);
    if (FParent)
        FParent->RemoveControl(this);
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
}

void TControl::SetParent(TWinControl *AParent)
{
    if (FParent == AParent)
        return;
    if (AParent == this)
        throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    // Walks up from the new parent; meeting this control means the new parent lies inside it. A
    // cycle would make the loops over FParent, such as MovedByScroll, run forever. The checks come
    // before any change, so after a throw the old parent is still in place.
    for (TWinControl *P = AParent; P; P = P->Parent())
        if (P == this)
            throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

void TControl::UpdateWidgetGeometry()
{
    // A popup window of a parented control is placed on the screen.
    if (FParent && !isWindow()) {
        // FLeft and FTop count from the parent's client area, while Qt counts from the parent
        // widget's corner. With a client offset of (2, 2), a control at Left 10 gets the widget
        // position x = 12.
        const TPoint O = FParent->ClientOffset();
        setGeometry(O.X + FLeft, O.Y + FTop, FWidth, FHeight);
    } else {
        setGeometry(FLeft, FTop, FWidth, FHeight);
    }
}

// Records the bounds and the parent's client size as a pair: the distances to the parent's edges
// follow from both, so they have to be taken at the same moment. Without a parent the previous
// size stays.
void TControl::UpdateAnchorRules()
{
    FAnchorRules = BoundsRect();
    if (FParent) {
        const TRect C = FParent->CurrentClientRect();
        FAnchorParentSize = {C.Width(), C.Height()};
    }
}

// Stores the bounds as given, without limits, messages or realignment; those belong to SetBounds.
// While FAnchorMove is set the recorded anchor base is left alone, so a move made under it does
// not become the new reference.
void TControl::DoSetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (!FAnchorMove)
        UpdateAnchorRules();
    UpdateWidgetGeometry();
}

// The one path that applies limits to new bounds. Maximums are applied before minimums, so the
// minimum wins a conflict: with MinWidth 50 and MaxWidth 40, a width of 45 becomes 40 and then 50.
// ConstrainedResize may change the limits before they are used.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    int MinW = FConstraints.MinWidth(), MinH = FConstraints.MinHeight();
    int MaxW = FConstraints.MaxWidth(), MaxH = FConstraints.MaxHeight();
    ConstrainedResize(MinW, MinH, MaxW, MaxH);
    if (MaxW > 0 && AWidth > MaxW)
        AWidth = MaxW;
    if (AWidth < MinW)
        AWidth = MinW;
    if (MaxH > 0 && AHeight > MaxH)
        AHeight = MaxH;
    if (AHeight < MinH)
        AHeight = MinH;
    // CanResize gets references and may adjust the size as well as refuse it. The limits are not
    // checked again afterwards. A refusal keeps the old size, but the control still moves to the
    // new position.
    if ((AWidth != FWidth || AHeight != FHeight) && !CanResize(AWidth, AHeight)) {
        AWidth = FWidth;
        AHeight = FHeight;
    }
    // Unchanged bounds end here, before any message or RequestAlign. A realignment that arrives at
    // the same bounds therefore does not start another one.
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    const bool Sized = AWidth != FWidth || AHeight != FHeight;
    DoSetBounds(ALeft, ATop, AWidth, AHeight);
    // The fields and the widget are already up to date when the message and BoundsChanged arrive.
    // Resize is held back during loading and destruction, and the parent realigns last, on the
    // final bounds.
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    BoundsChanged(Sized);
    if (Sized && !ComponentState().Contains(csLoading) && !IsDestroying())
        Resize();
    RequestAlign();
}

void TControl::BoundsChanged(bool) {}

TRect TControl::ClientRect() const
{
    return {0, 0, FWidth, FHeight};
}

void TControl::SetClientWidth(int Value)
{
    SetClientSize(Value, ClientHeight());
}

void TControl::SetClientHeight(int Value)
{
    SetClientSize(ClientWidth(), Value);
}

// Keeps the difference between outer and client size. With Width 100 and a client width of 96,
// asking for 200 sets Width to 100 - 96 + 200 = 204.
void TControl::SetClientSize(int AWidth, int AHeight)
{
    const TRect C = ClientRect();
    SetBounds(FLeft, FTop, FWidth - C.Width() + AWidth, FHeight - C.Height() + AHeight);
}

TPoint TControl::ClientOrigin() const
{
    const TPoint O = ClientOffset();
    return TPoint::FromQPoint(mapToGlobal(QPoint(O.X, O.Y)));
}

TPoint TControl::ClientToScreen(TPoint P) const
{
    return P + ClientOrigin();
}

TPoint TControl::ScreenToClient(TPoint P) const
{
    return P - ClientOrigin();
}

// Adds up Left and Top on the way to AParent, by default the direct parent. A control at (5, 5) in
// a panel at (10, 20) maps (1, 1) to (16, 26) in the panel's parent. Passing the control itself
// returns P unchanged; an AParent that is not on the parent chain raises EInvalidOperation once
// the chain ends.
TPoint TControl::ClientToParent(TPoint P, TWinControl *AParent) const
{
    if (!AParent)
        AParent = FParent;
    if (!AParent)
        throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()));
    const TControl *C = this;
    while (C != AParent) {
        P = P + TPoint(C->FLeft, C->FTop);
        C = C->FParent;
        if (!C)
            throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()));
    }
    return P;
}

// The mapping is a pure shift, so it is enough to map the client origin and subtract it.
TPoint TControl::ParentToClient(TPoint P, TWinControl *AParent) const
{
    const TPoint Origin = ClientToParent(TPoint(), AParent);
    return P - Origin;
}

void TControl::SetAlign(TAlign Value)
{
    if (FAlign == Value)
        return;
    const TAlign Old = FAlign;
    FAlign = Value;
    // Aligned controls keep their anchors to the sides they stick to.
    switch (Value) {
    case alTop: FAnchors = {akLeft, akTop, akRight}; break;
    case alBottom: FAnchors = {akLeft, akRight, akBottom}; break;
    case alLeft: FAnchors = {akLeft, akTop, akBottom}; break;
    case alRight: FAnchors = {akRight, akTop, akBottom}; break;
    case alClient: FAnchors = {akLeft, akTop, akRight, akBottom}; break;
    default:
        // Coming from an aligned state, the anchors that the alignment had set are replaced by the
        // default left and top. If the control was not aligned before, its own anchors are kept.
        if (Old != alNone)
            FAnchors = {akLeft, akTop};
        break;
    }
    RequestAlign();
}

void TControl::SetAlignWithMargins(bool Value)
{
    if (FAlignWithMargins == Value)
        return;
    FAlignWithMargins = Value;
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value)
{
    if (FAnchors == Value)
        return;
    FAnchors = Value;
    UpdateAnchorRules();
}

void TControl::SetAutoSize(bool Value)
{
    if (FAutoSize == Value)
        return;
    FAutoSize = Value;
    if (Value)
        AdjustSize();
}

// Does nothing during loading, when the content that decides the size may be incomplete.
// CanAutoSize supplies the wanted size; the version here returns false, so the size changes only
// where a descendant overrides it.
void TControl::AdjustSize()
{
    if (!FAutoSize || ComponentState().Contains(csLoading) || IsDestroying())
        return;
    int W = FWidth, H = FHeight;
    if (CanAutoSize(W, H))
        SetBounds(FLeft, FTop, W, H);
}

bool TControl::CanAutoSize(int &, int &)
{
    return false;
}

bool TControl::CanResize(int &, int &)
{
    return true;
}

void TControl::ConstrainedResize(int &, int &, int &, int &) {}

void TControl::RequestAlign()
{
    if (FParent)
        FParent->AlignControl(this);
}

// VisibleChanging runs while the old value still holds. FVisible has to be stored before the
// message, because CMVisibleChanged passes it on to Qt. The parent realigns afterwards, as the
// space needed has changed.
void TControl::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    VisibleChanging();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    RequestAlign();
}

bool TControl::Showing() const
{
    return FVisible && FParent && FParent->Showing();
}

void TControl::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

// Setting a colour ends following the parent, even if the colour is the same as before; the
// message is sent only for a real change. CMParentColorChanged relies on this method and turns
// FParentColor on again afterwards.
void TControl::SetColor(TColor Value)
{
    if (FColor == Value && !FParentColor)
        return;
    const bool Changed = FColor != Value;
    FColor = Value;
    FParentColor = false;
    if (Changed)
        Perform(CM_COLORCHANGED, 0, 0);
}

// Switching on fetches the parent's colour through the message; switching off keeps the current
// one. SetParentFont and SetParentShowHint follow the same pattern.
void TControl::SetParentColor(bool Value)
{
    if (FParentColor == Value)
        return;
    FParentColor = Value;
    if (FParent && Value)
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// Runs on each change FFont reports. FInFontChange tells a font taken from the parent from one set
// directly; without that check, inheriting a font would switch FParentFont off.
void TControl::FontChanged()
{
    if (!FInFontChange)
        FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value)
{
    if (FParentFont == Value)
        return;
    FParentFont = Value;
    if (FParent && Value)
        Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetText(const QString &Value)
{
    if (FText == Value)
        return;
    FText = Value;
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value)
{
    FParentShowHint = false;
    if (FShowHint == Value)
        return;
    FShowHint = Value;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value)
{
    if (FParentShowHint == Value)
        return;
    FParentShowHint = Value;
    if (FParent && Value)
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value)
{
    if (FCursor == Value)
        return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

// The free notification makes the menu report its own end, upon which Notification clears
// FPopupMenu. The link with the old menu is cut before the pointer is replaced.
void TControl::SetPopupMenu(TPopupMenu *Value)
{
    if (FPopupMenu == Value)
        return;
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TControl::SetBiDiMode(TBiDiMode Value)
{
    if (FBiDiMode == Value)
        return;
    FBiDiMode = Value;
    Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::ControlStyleChanged() {}

void TControl::Invalidate()
{
    if (!IsDestroying() && !MovedByScroll())
        QWidget::update();
}

// True while some ancestor is scrolling its children. Invalidate drops its request then, so each
// child moved by the scroll does not ask for a repaint of its own.
bool TControl::MovedByScroll() const
{
    for (const TWinControl *P = FParent; P; P = P->FParent)
        if (P->FScrollingChildren)
            return true;
    return false;
}

void TControl::Update()
{
    if (IsDestroying() || !QWidget::isVisible())
        return;
    QWidget::repaint();
}

// Invalidate marks the widget dirty and Update paints it at once, provided it is visible.
void TControl::Repaint()
{
    Invalidate();
    Update();
}

// Handles the message before returning; nothing is queued. Result starts at 0, so 0 is also the
// answer when no handler sets one, which the wheel and context menu code reads as "not handled".
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage M{Msg, WParam, LParam, 0};
    if (WindowProc)
        WindowProc(M);
    else
        WndProc(M);
    return M.Result;
}

// Takes care of the hint before the message is handled: moves are reported to the application,
// button presses cancel the hint. The message is dispatched in either case.
void TControl::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        GuiApplication()->HintMouseMessage(this, Message);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        GuiApplication()->CancelHint();
        break;
    default: break;
    }
    Dispatch(Message);
}

// Messages without a case, CM_BIDIMODECHANGED for example, end in DefaultHandler, which here
// answers WM_GETTEXTLENGTH and leaves the rest with their Result.
void TControl::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(Message); break;
    case WM_LBUTTONUP: WMLButtonUp(Message); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(Message); break;
    case WM_RBUTTONDOWN: WMRButtonDown(Message); break;
    case WM_RBUTTONUP: WMRButtonUp(Message); break;
    case WM_MBUTTONDOWN: WMMButtonDown(Message); break;
    case WM_MBUTTONUP: WMMButtonUp(Message); break;
    case WM_MOUSEMOVE: WMMouseMove(Message); break;
    case WM_MOUSEWHEEL: WMMouseWheel(Message); break;
    case WM_CONTEXTMENU: WMContextMenu(Message); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); break;
    case CM_FONTCHANGED: CMFontChanged(Message); break;
    case CM_COLORCHANGED: CMColorChanged(Message); break;
    case CM_TEXTCHANGED: CMTextChanged(Message); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); break;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(Message); break;
    case CM_MOUSEENTER: CMMouseEnter(Message); break;
    case CM_MOUSELEAVE: CMMouseLeave(Message); break;
    case CM_HINTSHOW: CMHintShow(Message); break;
    case CM_HITTEST: CMHitTest(Message); break;
    case CM_MOUSEWHEEL: CMMouseWheel(Message); break;
    case CM_CURSORCHANGED: CMCursorChanged(Message); break;
    default: DefaultHandler(Message); break;
    }
}

void TControl::DefaultHandler(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_GETTEXTLENGTH: Message.Result = GetTextLen(); break;
    default: break;
    }
}

void TControl::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // The pointer is cleared directly rather than with SetPopupMenu(nullptr), which would call
    // into the menu while it is being destroyed.
    if (Operation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

// The base call comes first because it clears csLoading, which would otherwise suppress Resize and
// AdjustSize. Then the inherited values are fetched, and the anchor base is taken last, from the
// bounds as they stand after loading.
void TControl::Loaded()
{
    TComponent::Loaded();
    if (FParent) {
        if (FParentColor)
            Perform(CM_PARENTCOLORCHANGED, 0, 0);
        if (FParentFont)
            Perform(CM_PARENTFONTCHANGED, 0, 0);
        if (FParentShowHint)
            Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    }
    UpdateAnchorRules();
    RequestAlign();
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    bool Handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    return Handled;
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

// Scales by M / D; equal values and a zero divisor change nothing. A font that follows the parent
// is not scaled here, as its height comes from the parent and would otherwise be scaled twice.
void TControl::ChangeScale(int M, int D)
{
    if (M == D || D == 0)
        return;
    FCurrentPPI = MulDiv(FCurrentPPI, M, D);
    FMargins.SetMargins(MulDiv(FMargins.Left(), M, D), MulDiv(FMargins.Top(), M, D), MulDiv(FMargins.Right(), M, D),
                        MulDiv(FMargins.Bottom(), M, D));
    if (FConstraints.MinWidth())
        FConstraints.SetMinWidth(MulDiv(FConstraints.MinWidth(), M, D));
    if (FConstraints.MinHeight())
        FConstraints.SetMinHeight(MulDiv(FConstraints.MinHeight(), M, D));
    if (FConstraints.MaxWidth())
        FConstraints.SetMaxWidth(MulDiv(FConstraints.MaxWidth(), M, D));
    if (FConstraints.MaxHeight())
        FConstraints.SetMaxHeight(MulDiv(FConstraints.MaxHeight(), M, D));
    if (!FParentFont) {
        FInFontChange = true;
        FFont.SetHeight(MulDiv(FFont.Height(), M, D));
        FInFontChange = false;
    }
    FFont.SetPixelsPerInch(FCurrentPPI);
    // Scales the edges, not the width, so that neighbours still touch after rounding. At 4/3, Left
    // 1 and Width 1 give a left edge of 1 and a right edge of 2 * 4/3, rounded to 3, hence Width
    // 2; a neighbour at Left 2 also lands on 3. Scaling the width alone would give 1 and leave a
    // gap.
    const int L = MulDiv(FLeft, M, D), T = MulDiv(FTop, M, D);
    SetBounds(L, T, MulDiv(FLeft + FWidth, M, D) - L, MulDiv(FTop + FHeight, M, D) - T);
}

void TControl::ScaleBy(int M, int D)
{
    ChangeScale(M, D);
}

// Going from 96 to 144 calls ChangeScale(144, 96), which also brings FCurrentPPI to 144, so a
// second call with 144 does nothing.
void TControl::ScaleForPPI(int NewPPI)
{
    if (NewPPI > 0 && NewPPI != FCurrentPPI)
        ChangeScale(NewPPI, FCurrentPPI);
}

// FControls is kept in stacking order with the frontmost control last, matching Qt's raise(). The
// parent's scroll bars are raised afterwards, or the control would cover them.
void TControl::BringToFront()
{
    if (FParent) {
        auto &L = FParent->FControls;
        L.erase(std::remove(L.begin(), L.end(), this), L.end());
        L.push_back(this);
    }
    QWidget::raise();
    if (FParent)
        FParent->RaiseScrollBars();
}

void TControl::SendToBack()
{
    if (FParent) {
        auto &L = FParent->FControls;
        L.erase(std::remove(L.begin(), L.end(), this), L.end());
        L.insert(L.begin(), this);
    }
    QWidget::lower();
}

// csClicked arms the click that WMLButtonUp completes. Both flags are set before MouseDown, so its
// handlers already see the button as down.
void TControl::WMLButtonDown(TMessage &Message)
{
    FControlState.Include(csLButtonDown);
    if (FControlStyle.Contains(csClickEvents))
        FControlState.Include(csClicked);
    const TPoint P = SmallPointToPoint(Message.LParam);
    MouseDown(mbLeft, KeysToShiftState(Message.WParam), P.X, P.Y);
}

void TControl::WMLButtonUp(TMessage &Message)
{
    FControlState.Exclude(csLButtonDown);
    const TPoint P = SmallPointToPoint(Message.LParam);
    // A click needs both the press and the release on this control: releasing outside the client
    // area disarms it without calling Click. The flag is cleared before Click, so a nested message
    // loop in the handler does not find it armed. MouseUp still follows, so an OnClick handler
    // must not delete the control directly.
    if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
        if (ClientRect().Contains(P))
            Click();
    }
    MouseUp(mbLeft, KeysToShiftState(Message.WParam), P.X, P.Y);
}

// Leaves csClicked unset, so the release after a double click does not raise another Click.
// MouseDown follows DblClick, with ssDouble in the shift state.
void TControl::WMLButtonDblClk(TMessage &Message)
{
    FControlState.Include(csLButtonDown);
    const TPoint P = SmallPointToPoint(Message.LParam);
    if (FControlStyle.Contains(csClickEvents))
        DblClick();
    MouseDown(mbLeft, KeysToShiftState(Message.WParam) | TShiftState(ssDouble), P.X, P.Y);
}

void TControl::WMRButtonDown(TMessage &Message)
{
    const TPoint P = SmallPointToPoint(Message.LParam);
    MouseDown(mbRight, KeysToShiftState(Message.WParam), P.X, P.Y);
}

void TControl::WMRButtonUp(TMessage &Message)
{
    const TPoint P = SmallPointToPoint(Message.LParam);
    MouseUp(mbRight, KeysToShiftState(Message.WParam), P.X, P.Y);
}

void TControl::WMMButtonDown(TMessage &Message)
{
    const TPoint P = SmallPointToPoint(Message.LParam);
    MouseDown(mbMiddle, KeysToShiftState(Message.WParam), P.X, P.Y);
}

void TControl::WMMButtonUp(TMessage &Message)
{
    const TPoint P = SmallPointToPoint(Message.LParam);
    MouseUp(mbMiddle, KeysToShiftState(Message.WParam), P.X, P.Y);
}

void TControl::WMMouseMove(TMessage &Message)
{
    const TPoint P = SmallPointToPoint(Message.LParam);
    MouseMove(KeysToShiftState(Message.WParam), P.X, P.Y);
}

void TControl::WMMouseWheel(TMessage &Message)
{
    MouseWheelHandler(Message);
}

// Hands the wheel to the parent form first, which gives the form a chance to route it. The form
// itself, or a control without one, starts the CM_MOUSEWHEEL round at itself.
void TControl::MouseWheelHandler(TMessage &Message)
{
    TCustomForm *Form = GetParentForm(this, false);
    if (Form && Form != static_cast<TControl *>(this))
        static_cast<TControl *>(Form)->MouseWheelHandler(Message);
    else
        Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

// The low word holds the keys, the high word the turn as a signed 16-bit number: 0xFF88 has to be
// read as -120, not 65416. An unhandled turn climbs the parent chain with its parameters
// unchanged, so the position keeps its meaning on the way up.
void TControl::CMMouseWheel(TMessage &Message)
{
    const TShiftState Shift = KeysToShiftState(WPARAM(LOWORD(Message.WParam)));
    const int Delta = int(std::int16_t(HIWORD(Message.WParam)));
    const TPoint Pos = SmallPointToPoint(Message.LParam);
    if (DoMouseWheel(Shift, Delta, Pos))
        Message.Result = 1;
    else if (FParent)
        Message.Result = FParent->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

void TControl::WMContextMenu(TMessage &Message)
{
    // A nonzero Result means that an override has already dealt with the request.
    if (Message.Result != 0)
        return;
    TPoint P = SmallPointToPoint(Message.LParam);
    if (FPopupMenu && FPopupMenu->AutoPopup()) {
        // (-1, -1) marks a request from the keyboard, which has no mouse position; the menu then
        // opens at the client area's top left corner.
        if (P.X == -1 && P.Y == -1)
            P = ClientToScreen(TPoint(0, 0));
        FPopupMenu->SetPopupComponent(this);
        FPopupMenu->Popup(P.X, P.Y);
        Message.Result = 1;
        return;
    }
    if (FParent)
        Message.Result = FParent->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
}

void TControl::CMEnabledChanged(TMessage &)
{
    QWidget::setEnabled(FEnabled);
    Invalidate();
}

void TControl::CMVisibleChanged(TMessage &)
{
    // Without a parent the widget would come up as a window of its own, so only the field changes
    // then.
    if (FParent)
        QWidget::setVisible(FVisible);
}

void TControl::CMFontChanged(TMessage &)
{
    Invalidate();
}

void TControl::CMColorChanged(TMessage &)
{
    Invalidate();
}

void TControl::CMTextChanged(TMessage &)
{
    Invalidate();
}

void TControl::CMParentColorChanged(TMessage &Message)
{
    if (!FParentColor)
        return;
    // A nonzero WParam says that the sender put the colour into LParam; otherwise the parent is
    // asked. SetColor switches FParentColor off, hence the line that restores it.
    if (Message.WParam != 0)
        SetColor(TColor(Message.LParam));
    else if (FParent)
        SetColor(FParent->Color());
    FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage &Message)
{
    if (!FParentFont)
        return;
    FInFontChange = true;
    // LParam carries a TFont pointer when both parameters are set, and the font is copied from it.
    // FInFontChange spans the assignment, so that FontChanged does not take it for a font of the
    // control's own.
    if (Message.WParam != 0 && Message.LParam != 0)
        FFont.Assign(reinterpret_cast<TFont *>(Message.LParam));
    else if (FParent)
        FFont.Assign(FParent->Font());
    FInFontChange = false;
    FParentFont = true;
}

void TControl::CMParentShowHintChanged(TMessage &)
{
    if (FParentShowHint && FParent) {
        SetShowHint(FParent->ShowHint());
        FParentShowHint = true;
    }
}

void TControl::CMParentBiDiModeChanged(TMessage &) {}

// LParam 0 means that the pointer entered this control itself. Parents get the message with the
// control where it started in LParam, and each level passes that value on, so they can react
// without setting their own FMouseInClient. CMMouseLeave mirrors this.
void TControl::CMMouseEnter(TMessage &Message)
{
    if (Message.LParam == 0)
        FMouseInClient = true;
    if (FParent)
        FParent->Perform(CM_MOUSEENTER, 0, Message.LParam ? Message.LParam : LPARAM(this));
}

void TControl::CMMouseLeave(TMessage &Message)
{
    if (Message.LParam == 0)
        FMouseInClient = false;
    if (FParent)
        FParent->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : LPARAM(this));
}

void TControl::CMHintShow(TMessage &) {}

void TControl::CMHitTest(TMessage &Message)
{
    Message.Result = HTCLIENT;
}

void TControl::CMCursorChanged(TMessage &)
{
    if (FCursor == crDefault)
        QWidget::unsetCursor();
    else
        QWidget::setCursor(CursorToQt(FCursor));
}

// The Qt side: input becomes window messages.

namespace {

// A window's resize and expose paint what they show at once, inside the window's own handling
// of the event rather than through an update request: the paint pass spans those as well.
class TWindowPaintPass : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::Resize && Event->type() != QEvent::Expose)
            return false;
        const TMouse::TPaintPassScope Pass;
        // The event is delivered right here, so that the painting it causes falls within Pass.
        // Returning true then keeps Qt from delivering it a second time.
        Watched->event(Event);
        return true;
    }
};

void WatchWindowPaints(QWindow *Window)
{
    // One filter serves the windows and belongs to the application object. QPointer turns null
    // when that object deletes it, and the next call makes a new one.
    static QPointer<TWindowPaintPass> Filter;
    if (!Filter)
        Filter = new TWindowPaintPass(QCoreApplication::instance());
    // Installing it again only moves it to the front.
    Window->installEventFilter(Filter);
}

} // namespace

bool TControl::event(QEvent *Event)
{
    // Key presses bypass QWidget::event, which would use Tab and Backtab to move the focus before
    // keyPressEvent saw them.
    if (Event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(Event));
        return true;
    }
    if (Event->type() == QEvent::ShortcutOverride)
        return QWidget::event(Event);
    // The native window exists by the time of the show event, so this is a point where the filter
    // can be attached.
    if (Event->type() == QEvent::Show && isWindow() && windowHandle())
        WatchWindowPaints(windowHandle());
    if (Event->type() == QEvent::UpdateRequest) {
        // A window paints what is dirty in it in one pass.
        const TMouse::TPaintPassScope Pass;
        return QWidget::event(Event);
    }
    return QWidget::event(Event);
}

// Turns a Qt mouse event into a message with client coordinates, or with screen coordinates for
// the non-client area. The scope makes the event's modifiers the keyboard state while handlers
// run.
void TControl::SendMouseMessage(UINT Msg, QMouseEvent *Event)
{
    const TKeyboardStateScope Scope(Event->modifiers());
    const QPoint P = Event->position().toPoint() - QPoint(ClientOffset().X, ClientOffset().Y);
    Event->accept();
    // The window that holds the capture takes every mouse message, in its client coordinates.
    const HWND Capture = GetCapture();
    auto *Self = dynamic_cast<TWinControl *>(this);
    const bool Captured = Capture && Self && Self->HandleAllocated() && Self->Handle() == Capture;
    // Qt may deliver the event to another widget than the one holding the capture. The point is
    // then converted through the screen to the holder's client area. If no control belongs to the
    // captured handle, the event is treated as this control's own.
    if (Capture && !Captured) {
        if (TWinControl *Holder = FindControl(Capture)) {
            const TPoint H = Holder->ScreenToClient(TPoint::FromQPoint(Event->globalPosition().toPoint()));
            Holder->Perform(Msg, MouseKeysFromQt(Event->modifiers(), Event->buttons()), MAKELPARAM(H.X, H.Y));
            return;
        }
    }
    // Outside the client area the control is asked which part was hit. While the left button is
    // held this is skipped, so a drag that leaves the client area still gets its moves and release
    // as client messages.
    if (Self && !Captured && !ClientRect().Contains(TPoint(P.x(), P.y())) &&
        !FControlState.Contains(csLButtonDown)) {
        const QPoint G = Event->globalPosition().toPoint();
        const LPARAM ScreenPoint = MAKELPARAM(G.x(), G.y());
        const LRESULT Hit = Perform(WM_NCHITTEST, 0, ScreenPoint);
        if (Hit != HTCLIENT) {
            // Client and non-client mouse messages are numbered in the same order, so one shift
            // converts them: WM_LBUTTONDOWN, 0x201, becomes 0x201 - 0x200 + 0xA0 = 0xA1,
            // WM_NCLBUTTONDOWN. WParam then carries the hit code in place of the keys.
            Perform(Msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, WPARAM(Hit), ScreenPoint);
            return;
        }
    }
    Perform(Msg, MouseKeysFromQt(Event->modifiers(), Event->buttons()), MAKELPARAM(P.x(), P.y()));
}

void TControl::mousePressEvent(QMouseEvent *Event)
{
    switch (Event->button()) {
    case Qt::LeftButton: SendMouseMessage(WM_LBUTTONDOWN, Event); break;
    case Qt::RightButton: SendMouseMessage(WM_RBUTTONDOWN, Event); break;
    case Qt::MiddleButton: SendMouseMessage(WM_MBUTTONDOWN, Event); break;
    default: QWidget::mousePressEvent(Event); break;
    }
}

void TControl::mouseReleaseEvent(QMouseEvent *Event)
{
    switch (Event->button()) {
    case Qt::LeftButton: SendMouseMessage(WM_LBUTTONUP, Event); break;
    case Qt::RightButton: SendMouseMessage(WM_RBUTTONUP, Event); break;
    case Qt::MiddleButton: SendMouseMessage(WM_MBUTTONUP, Event); break;
    default: QWidget::mouseReleaseEvent(Event); break;
    }
}

// Qt sends this event in place of the second press. Without csDoubleClicks it is passed on as an
// ordinary press, so fast clicking still counts every click.
void TControl::mouseDoubleClickEvent(QMouseEvent *Event)
{
    const bool Double = FControlStyle.Contains(csDoubleClicks);
    switch (Event->button()) {
    case Qt::LeftButton: SendMouseMessage(Double ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, Event); break;
    case Qt::RightButton: SendMouseMessage(Double ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN, Event); break;
    case Qt::MiddleButton: SendMouseMessage(Double ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN, Event); break;
    default: QWidget::mouseDoubleClickEvent(Event); break;
    }
}

void TControl::mouseMoveEvent(QMouseEvent *Event)
{
    SendMouseMessage(WM_MOUSEMOVE, Event);
}

namespace {
// One wheel turn is routed at a time, on the user-interface thread.
TControl *gWheelUnderPointer = nullptr;
} // namespace

// The control whose wheelEvent is running, also while its message is handled further up by the
// form; nullptr outside a wheel turn.
TControl *WheelUnderPointer()
{
    return gWheelUnderPointer;
}

void TControl::wheelEvent(QWheelEvent *Event)
{
    const TKeyboardStateScope Scope(Event->modifiers());
    TControl *const Outer = gWheelUnderPointer;
    gWheelUnderPointer = this;
    // Restores the previous target even when a handler throws, and keeps the outer one right when
    // wheel events nest.
    const auto Restore = qScopeGuard([Outer] { gWheelUnderPointer = Outer; });
    // A purely horizontal turn is used as the wheel delta when there is no vertical part.
    const int Delta = Event->angleDelta().y() != 0 ? Event->angleDelta().y() : Event->angleDelta().x();
    const QPoint G = Event->globalPosition().toPoint();
    // Packs the turn the way CMMouseWheel unpacks it. Going through 16 bits keeps the sign from
    // spilling over: -120 becomes 0xFF88 in the high word, with the keys in the low word.
    const WPARAM W = (WPARAM(std::uint16_t(std::int16_t(Delta))) << 16) |
                     WPARAM(MouseKeysFromQt(Event->modifiers(), Event->buttons()) & 0xFFFF);
    const LRESULT R = Perform(WM_MOUSEWHEEL, W, MAKELPARAM(G.x(), G.y()));
    // Qt offers an event that is not accepted to the parent widget, so Result decides whether the
    // turn ends here.
    Event->setAccepted(R != 0);
}

void TControl::enterEvent(QEnterEvent *)
{
    Perform(CM_MOUSEENTER, 0, 0);
}

void TControl::leaveEvent(QEvent *)
{
    GuiApplication()->CancelHint();
    Perform(CM_MOUSELEAVE, 0, 0);
}

void TControl::contextMenuEvent(QContextMenuEvent *Event)
{
    // A keyboard request is sent as (-1, -1), the mark WMContextMenu looks for, instead of the
    // position Qt made up for it.
    const QPoint G = Event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : Event->globalPos();
    const LRESULT R = Perform(WM_CONTEXTMENU, WPARAM(this), MAKELPARAM(G.x(), G.y()));
    Event->setAccepted(R != 0);
}
