#include "platform/Controls.h"

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <unordered_map>

namespace {

std::unordered_map<HWND, TWinControl *> &HandleTable()
{
    static std::unordered_map<HWND, TWinControl *> Table;
    return Table;
}

// System metrics at 96 DPI.
int Metric96(int Index)
{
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

int GetSystemMetricsForDpi(int Index, int Dpi)
{
    if (Index == SM_CXSCREEN || Index == SM_CYSCREEN)
        return GetSystemMetrics(Index);
    const int V = Metric96(Index);
    return Dpi == 96 || Dpi <= 0 ? V : MulDiv(V, Dpi, 96);
}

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
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    QWidget::hide();
    FFont.OnChange = [this](TObject *) { FontChanged(); };
    FConstraints.OnChange = [this](TObject *) { SetBounds(FLeft, FTop, FWidth, FHeight); };
    FMargins.OnChange = [this](TObject *) {
        if (FAlignWithMargins)
            RequestAlign();
    };
    WindowProc = [this](TMessage &M) { WndProc(M); };
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        FCurrentPPI = Screen->PixelsPerInch();
    FFont.SetPixelsPerInch(FCurrentPPI);
}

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
    if (FParent) {
        const TPoint O = FParent->ClientOffset();
        setGeometry(O.X + FLeft, O.Y + FTop, FWidth, FHeight);
    } else {
        setGeometry(FLeft, FTop, FWidth, FHeight);
    }
}

void TControl::UpdateAnchorRules()
{
    FAnchorRules = BoundsRect();
    if (FParent) {
        const TRect C = FParent->CurrentClientRect();
        FAnchorParentSize = {C.Width(), C.Height()};
    }
}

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
    if ((AWidth != FWidth || AHeight != FHeight) && !CanResize(AWidth, AHeight)) {
        AWidth = FWidth;
        AHeight = FHeight;
    }
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    const bool Sized = AWidth != FWidth || AHeight != FHeight;
    DoSetBounds(ALeft, ATop, AWidth, AHeight);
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

void TControl::SetParentColor(bool Value)
{
    if (FParentColor == Value)
        return;
    FParentColor = Value;
    if (FParent && Value)
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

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
    if (!IsDestroying())
        QWidget::update();
}

void TControl::Update()
{
    if (IsDestroying() || !QWidget::isVisible())
        return;
    QWidget::repaint();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage M{Msg, WParam, LParam, 0};
    if (WindowProc)
        WindowProc(M);
    else
        WndProc(M);
    return M.Result;
}

void TControl::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
        GuiApplication()->HintMouseMessage(this, Message);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        GuiApplication()->CancelHint();
        break;
    default: break;
    }
    Dispatch(Message);
}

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
    if (Operation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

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
    const int L = MulDiv(FLeft, M, D), T = MulDiv(FTop, M, D);
    SetBounds(L, T, MulDiv(FLeft + FWidth, M, D) - L, MulDiv(FTop + FHeight, M, D) - T);
}

void TControl::ScaleBy(int M, int D)
{
    ChangeScale(M, D);
}

void TControl::ScaleForPPI(int NewPPI)
{
    if (NewPPI > 0 && NewPPI != FCurrentPPI)
        ChangeScale(NewPPI, FCurrentPPI);
}

void TControl::BringToFront()
{
    if (FParent) {
        auto &L = FParent->FControls;
        L.erase(std::remove(L.begin(), L.end(), this), L.end());
        L.push_back(this);
    }
    QWidget::raise();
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
    if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
        if (ClientRect().Contains(P))
            Click();
    }
    MouseUp(mbLeft, KeysToShiftState(Message.WParam), P.X, P.Y);
}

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

void TControl::MouseWheelHandler(TMessage &Message)
{
    TCustomForm *Form = GetParentForm(this, false);
    if (Form && Form != static_cast<TControl *>(this))
        static_cast<TControl *>(Form)->MouseWheelHandler(Message);
    else
        Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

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
    if (Message.Result != 0)
        return;
    TPoint P = SmallPointToPoint(Message.LParam);
    if (FPopupMenu && FPopupMenu->AutoPopup()) {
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

bool TControl::event(QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(Event));
        return true;
    }
    if (Event->type() == QEvent::ShortcutOverride)
        return QWidget::event(Event);
    return QWidget::event(Event);
}

void TControl::SendMouseMessage(UINT Msg, QMouseEvent *Event)
{
    const TKeyboardStateScope Scope(Event->modifiers());
    const QPoint P = Event->position().toPoint() - QPoint(ClientOffset().X, ClientOffset().Y);
    Perform(Msg, MouseKeysFromQt(Event->modifiers(), Event->buttons()), MAKELPARAM(P.x(), P.y()));
    Event->accept();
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

void TControl::wheelEvent(QWheelEvent *Event)
{
    const TKeyboardStateScope Scope(Event->modifiers());
    const int Delta = Event->angleDelta().y() != 0 ? Event->angleDelta().y() : Event->angleDelta().x();
    const QPoint G = Event->globalPosition().toPoint();
    const WPARAM W = (WPARAM(std::uint16_t(std::int16_t(Delta))) << 16) |
                     WPARAM(MouseKeysFromQt(Event->modifiers(), Event->buttons()) & 0xFFFF);
    const LRESULT R = Perform(WM_MOUSEWHEEL, W, MAKELPARAM(G.x(), G.y()));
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
    const QPoint G = Event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : Event->globalPos();
    const LRESULT R = Perform(WM_CONTEXTMENU, WPARAM(this), MAKELPARAM(G.x(), G.y()));
    Event->setAccepted(R != 0);
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent *AOwner) : TControl(AOwner)
{
    FBrush.SetColor(FColor);
    FPadding.OnChange = [this](TObject *) { Realign(); };
}

TWinControl::~TWinControl()
{
    Destroying();
    // Freeing a parent frees its controls, last first.
    while (!FControls.empty()) {
        TControl *C = FControls.back();
        delete C;
    }
    if (TCustomForm *F = GetParentForm(this, false); F && F != static_cast<TControl *>(this))
        F->DefocusControl(this, true);
    DestroyWnd();
}

HWND TWinControl::Handle()
{
    if (!FHandle && !IsDestroying())
        CreateWnd();
    return FHandle;
}

void TWinControl::CreateParams(TCreateParams &Params)
{
    Params = TCreateParams();
    Params.Caption = Text();
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (ControlStyle().Contains(csAcceptsControls))
        Params.Style |= WS_CLIPCHILDREN;
    if (Visible())
        Params.Style |= WS_VISIBLE;
    if (!Enabled())
        Params.Style |= WS_DISABLED;
    if (FTabStop)
        Params.Style |= WS_TABSTOP;
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    if (Parent() && Parent()->HandleAllocated())
        Params.WndParent = Parent()->FHandle;
    Params.WinClassName = QString::fromLatin1(ClassName());
}

void TWinControl::CreateWnd()
{
    TCreateParams Params;
    CreateParams(Params);
    FStyle = Params.Style;
    FExStyle = Params.ExStyle;
    if (!FHandle) {
        FHandle = AllocateHWnd([this](TMessage &M) {
            if (WindowProc)
                WindowProc(M);
            else
                WndProc(M);
        });
        HandleTable()[FHandle] = this;
    }
    UpdateNonClient();
}

void TWinControl::DestroyWnd()
{
    if (!FHandle)
        return;
    HandleTable().erase(FHandle);
    DeallocateHWnd(FHandle);
    FHandle = 0;
}

void TWinControl::RecreateWnd()
{
    if (!FHandle)
        return;
    FControlState.Include(csRecreating);
    TCreateParams Params;
    CreateParams(Params);
    FStyle = Params.Style;
    FExStyle = Params.ExStyle;
    UpdateNonClient();
    FControlState.Exclude(csRecreating);
    QWidget::update();
}

void TWinControl::SetWindowStyle(DWORD Style, DWORD ExStyle)
{
    HandleNeeded();
    FStyle = Style;
    FExStyle = ExStyle;
    UpdateNonClient();
    QWidget::update();
}

void TWinControl::UpdateNonClient()
{
    TRect Client(0, 0, Width(), Height());
    if (FHandle && !IsTopLevelWindow()) {
        TNCCalcSizeParams P;
        P.rgrc[0] = BoundsRect();
        P.rgrc[1] = P.rgrc[0];
        P.rgrc[2] = P.rgrc[0];
        Perform(WM_NCCALCSIZE, 1, LPARAM(&P));
        Client = P.rgrc[0];
        Client.Offset(-Left(), -Top());
        if (Client.Right < Client.Left)
            Client.Right = Client.Left;
        if (Client.Bottom < Client.Top)
            Client.Bottom = Client.Top;
    }
    if (Client == FClientInWindow)
        return;
    const bool Resized = Client.Width() != FClientInWindow.Width() || Client.Height() != FClientInWindow.Height();
    FClientInWindow = Client;
    for (TControl *C : FControls)
        C->UpdateWidgetGeometry();
    QWidget::update();
    // A window made after its children were aligned lays them out again in its real client area.
    if (Resized && !ControlState().Contains(csAligning)) {
        AlignChildrenAnchors(0, 0);
        Realign();
    }
}

TControl *TWinControl::Controls(int Index) const
{
    if (Index < 0 || Index >= int(FControls.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FControls[size_t(Index)];
}

void TWinControl::InsertControl(TControl *AControl)
{
    if (!AControl || AControl->FParent == this)
        return;
    AControl->FParent = this;
    FControls.push_back(AControl);
    if (auto *W = dynamic_cast<TWinControl *>(AControl))
        FTabList.push_back(W);
    AControl->QWidget::setParent(this);
    AControl->UpdateWidgetGeometry();
    AControl->QWidget::setVisible(AControl->Visible());
    if (!AControl->ComponentState().Contains(csReading)) {
        AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
        AControl->UpdateAnchorRules();
        AlignControl(AControl);
    }
    Perform(CM_CONTROLCHANGE, WPARAM(AControl), 1);
}

void TWinControl::RemoveControl(TControl *AControl)
{
    if (!AControl || AControl->FParent != this)
        return;
    Perform(CM_CONTROLCHANGE, WPARAM(AControl), 0);
    // Compared by address: a control that is being freed is no longer a TWinControl to
    // dynamic_cast, but must leave the tab list all the same.
    FTabList.erase(std::remove_if(FTabList.begin(), FTabList.end(),
                                  [AControl](TWinControl *W) { return static_cast<TControl *>(W) == AControl; }),
                   FTabList.end());
    if (auto *W = dynamic_cast<TWinControl *>(AControl))
        if (TCustomForm *F = GetParentForm(this, false))
            F->DefocusControl(W, true);
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    AControl->FParent = nullptr;
    AControl->QWidget::hide();
    AControl->QWidget::setParent(nullptr);
    if (!IsDestroying())
        Realign();
}

bool TWinControl::ContainsControl(TControl *Control) const
{
    for (TControl *C = Control; C; C = C->Parent())
        if (C == this)
            return true;
    return false;
}

TControl *TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls, bool AllLevels) const
{
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
        TControl *C = *It;
        auto *W = dynamic_cast<TWinControl *>(C);
        if (W && !AllowWinControls)
            continue;
        if (!C->Visible() || (!C->Enabled() && !AllowDisabled))
            continue;
        if (!C->BoundsRect().Contains(Pos))
            continue;
        TPoint Local = Pos - C->BoundsRect().TopLeft();
        if (!W && C->Perform(CM_HITTEST, 0, PointToLParam(Local)) == 0)
            continue;
        if (W && AllLevels) {
            Local = Local - W->FClientInWindow.TopLeft();
            if (TControl *Inner = W->ControlAtPos(Local, AllowDisabled, AllowWinControls, true))
                return Inner;
        }
        return C;
    }
    return nullptr;
}

TControl *TWinControl::FindChildControl(const QString &ControlName) const
{
    for (TControl *C : FControls)
        if (C->Name().compare(ControlName, Qt::CaseInsensitive) == 0)
            return C;
    return nullptr;
}

void TWinControl::Broadcast(TMessage &Message)
{
    const std::vector<TControl *> List = FControls;
    for (TControl *C : List) {
        C->WindowProc ? C->WindowProc(Message) : C->WndProc(Message);
        if (Message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(UINT Msg)
{
    const std::vector<TControl *> List = FControls;
    for (TControl *C : List)
        C->Perform(Msg, 0, 0);
}

TRect TWinControl::ClientRect() const
{
    // The client area exists once the window does, as the system's client rectangle.
    const_cast<TWinControl *>(this)->HandleNeeded();
    return {0, 0, FClientInWindow.Width(), FClientInWindow.Height()};
}

TPoint TWinControl::ClientOrigin() const
{
    return TPoint::FromQPoint(mapToGlobal(QPoint(FClientInWindow.Left, FClientInWindow.Top)));
}

void TWinControl::DisableAlign()
{
    ++FAlignLevel;
}

void TWinControl::EnableAlign()
{
    if (FAlignLevel > 0)
        --FAlignLevel;
    if (FAlignLevel == 0 && ControlState().Contains(csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign()
{
    AlignControl(nullptr);
}

void TWinControl::AlignControl(TControl *AControl)
{
    if (IsDestroying())
        return;
    if (FAlignLevel != 0 || ComponentState().Contains(csLoading)) {
        FControlState.Include(csAlignmentNeeded);
        return;
    }
    DisableAlign();
    TRect R = CurrentClientRect();
    AlignControls(AControl, R);
    FControlState.Exclude(csAlignmentNeeded);
    EnableAlign();
}

void TWinControl::AdjustClientRect(TRect &Rect)
{
    Rect.Left += FPadding.Left();
    Rect.Top += FPadding.Top();
    Rect.Right -= FPadding.Right();
    Rect.Bottom -= FPadding.Bottom();
}

namespace {

bool InsertBefore(TControl *C1, TControl *C2, TAlign Align)
{
    switch (Align) {
    case alTop: return C1->Top() < C2->Top();
    case alBottom: return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
    case alLeft: return C1->Left() < C2->Left();
    case alRight: return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
    default: return false;
    }
}

} // namespace

void TWinControl::DoAlign(TControl *AControl, TRect &Rect)
{
    static const TAlign Order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign A : Order) {
        std::vector<TControl *> List;
        if (AControl && AControl->Visible() && AControl->Align() == A && AControl->Parent() == this)
            List.push_back(AControl);
        for (TControl *C : FControls) {
            if (C == AControl || C->Align() != A || !C->Visible())
                continue;
            size_t J = 0;
            while (J < List.size() && !InsertBefore(C, List[J], A))
                ++J;
            List.insert(List.begin() + std::ptrdiff_t(J), C);
        }
        for (TControl *C : List) {
            int ML = 0, MT = 0, MR = 0, MB = 0;
            if (C->AlignWithMargins()) {
                ML = C->Margins()->Left();
                MT = C->Margins()->Top();
                MR = C->Margins()->Right();
                MB = C->Margins()->Bottom();
            }
            int NewLeft = Rect.Left, NewTop = Rect.Top;
            int NewWidth = Rect.Width(), NewHeight = Rect.Height();
            switch (A) {
            case alTop:
                NewHeight = C->Height() + MT + MB;
                Rect.Top += NewHeight;
                break;
            case alBottom:
                NewHeight = C->Height() + MT + MB;
                Rect.Bottom -= NewHeight;
                NewTop = Rect.Bottom;
                break;
            case alLeft:
                NewWidth = C->Width() + ML + MR;
                Rect.Left += NewWidth;
                break;
            case alRight:
                NewWidth = C->Width() + ML + MR;
                Rect.Right -= NewWidth;
                NewLeft = Rect.Right;
                break;
            default: break;
            }
            const int W = std::max(0, NewWidth - ML - MR), H = std::max(0, NewHeight - MT - MB);
            C->FAnchorMove = true;
            C->SetBounds(NewLeft + ML, NewTop + MT, W, H);
            C->FAnchorMove = false;
            // A control that would not take the size it was given keeps its own; the rest of
            // the area follows it.
            const int DW = W - C->Width(), DH = H - C->Height();
            if (DW != 0 || DH != 0) {
                switch (A) {
                case alTop: Rect.Top -= DH; break;
                case alBottom: Rect.Bottom += DH; break;
                case alLeft: Rect.Left -= DW; break;
                case alRight: Rect.Right += DW; break;
                case alClient:
                    Rect.Right -= DW;
                    Rect.Bottom -= DH;
                    break;
                default: break;
                }
            }
        }
    }
}

void TWinControl::AlignControls(TControl *AControl, TRect &Rect)
{
    AdjustClientRect(Rect);
    FControlState.Include(csAligning);
    DoAlign(AControl, Rect);
    FControlState.Exclude(csAligning);
    AdjustSize();
}

void TWinControl::AlignChildrenAnchors(int, int)
{
    const TRect C = CurrentClientRect();
    for (TControl *Ch : std::vector<TControl *>(FControls)) {
        if (Ch->Align() != alNone)
            continue;
        const TAnchors A = Ch->Anchors();
        if (A == TAnchors{akLeft, akTop})
            continue;
        if (Ch->FAnchorParentSize == TSize())
            continue;
        const TRect R = Ch->FAnchorRules;
        const int DW = C.Width() - Ch->FAnchorParentSize.cx;
        const int DH = C.Height() - Ch->FAnchorParentSize.cy;
        int L = R.Left, T = R.Top, W = R.Width(), H = R.Height();
        if (A.Contains(akRight)) {
            if (A.Contains(akLeft))
                W += DW;
            else
                L += DW;
        } else if (!A.Contains(akLeft)) {
            L += DW / 2;
        }
        if (A.Contains(akBottom)) {
            if (A.Contains(akTop))
                H += DH;
            else
                T += DH;
        } else if (!A.Contains(akTop)) {
            T += DH / 2;
        }
        Ch->FAnchorMove = true;
        Ch->SetBounds(L, T, W, H);
        Ch->FAnchorMove = false;
    }
}

bool TWinControl::CanAutoSize(int &NewWidth, int &NewHeight)
{
    bool Any = false;
    int MaxRight = 0, MaxBottom = 0;
    for (TControl *C : FControls) {
        if (!C->Visible())
            continue;
        Any = true;
        const int ML = C->AlignWithMargins() ? C->Margins()->Right() : 0;
        const int MB = C->AlignWithMargins() ? C->Margins()->Bottom() : 0;
        if (C->Align() != alTop && C->Align() != alBottom && C->Align() != alClient)
            MaxRight = std::max(MaxRight, C->Left() + C->Width() + ML);
        if (C->Align() != alLeft && C->Align() != alRight && C->Align() != alClient)
            MaxBottom = std::max(MaxBottom, C->Top() + C->Height() + MB);
    }
    if (!Any)
        return false;
    const TRect Client = ClientRect();
    NewWidth = MaxRight + FPadding.Right() + (Width() - Client.Width());
    NewHeight = MaxBottom + FPadding.Bottom() + (Height() - Client.Height());
    return true;
}

void TWinControl::BoundsChanged(bool Sized)
{
    if (!Sized)
        return;
    const int OldW = FOldClientWidth, OldH = FOldClientHeight;
    if (FHandle)
        UpdateNonClient();
    else
        FClientInWindow = TRect(0, 0, Width(), Height());
    const TRect C = CurrentClientRect();
    FOldClientWidth = C.Width();
    FOldClientHeight = C.Height();
    AlignChildrenAnchors(OldW, OldH);
    Perform(WM_SIZE, 0, MAKELPARAM(C.Width(), C.Height()));
}

void TWinControl::ChangeScale(int M, int D)
{
    if (M == D || D == 0)
        return;
    DisableAlign();
    for (TControl *C : std::vector<TControl *>(FControls))
        C->ChangeScale(M, D);
    FPadding.SetMargins(MulDiv(FPadding.Left(), M, D), MulDiv(FPadding.Top(), M, D), MulDiv(FPadding.Right(), M, D),
                        MulDiv(FPadding.Bottom(), M, D));
    FBorderWidth = MulDiv(FBorderWidth, M, D);
    TControl::ChangeScale(M, D);
    EnableAlign();
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    Realign();
}

void TWinControl::ControlStyleChanged()
{
    SetControlFocusPolicy();
}

void TWinControl::SetControlFocusPolicy()
{
    // Focus moves only by SetFocus and the form's own tabbing, as with the original windows.
    QWidget::setFocusPolicy(Qt::NoFocus);
}

void TWinControl::SetTabStop(bool Value)
{
    if (FTabStop == Value)
        return;
    FTabStop = Value;
    if (FHandle) {
        if (Value)
            FStyle |= WS_TABSTOP;
        else
            FStyle &= ~WS_TABSTOP;
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto &L = Parent()->FTabList;
    auto It = std::find(L.begin(), L.end(), this);
    return It == L.end() ? -1 : int(It - L.begin());
}

void TWinControl::SetTabOrder(int Value)
{
    if (!Parent())
        return;
    auto &L = Parent()->FTabList;
    auto It = std::find(L.begin(), L.end(), this);
    if (It == L.end())
        return;
    L.erase(It);
    if (Value < 0 || Value > int(L.size()))
        Value = int(L.size());
    L.insert(L.begin() + Value, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl *> &List) const
{
    for (TWinControl *W : FTabList) {
        List.push_back(W);
        W->GetTabOrderList(List);
    }
}

TWinControl *TWinControl::FindNextControl(TWinControl *CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const
{
    std::vector<TWinControl *> List;
    GetTabOrderList(List);
    if (List.empty())
        return nullptr;
    const int Count = int(List.size());
    int Start = -1;
    for (int i = 0; i < Count; ++i)
        if (List[size_t(i)] == CurControl)
            Start = i;
    if (Start < 0)
        Start = GoForward ? Count - 1 : 0;
    int I = Start;
    do {
        if (GoForward) {
            if (++I == Count)
                I = 0;
        } else {
            if (I == 0)
                I = Count;
            --I;
        }
        TWinControl *C = List[size_t(I)];
        if (C->CanFocus() && (!CheckTabStop || C->TabStop()) && (!CheckParent || C->Parent() == this))
            return C;
    } while (I != Start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl *CurControl, bool GoForward, bool CheckTabStop)
{
    if (TWinControl *C = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        C->SetFocus();
}

void TWinControl::SelectFirst()
{
    TCustomForm *F = GetParentForm(this, false);
    TWinControl *Cur = F ? F->ActiveControl() : nullptr;
    if (TWinControl *C = FindNextControl(Cur, true, true, false))
        C->SetFocus();
}

bool TWinControl::CanFocus() const
{
    for (const TControl *C = this; C; C = C->Parent())
        if (!C->Visible() || !C->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const
{
    if (QWidget::hasFocus())
        return true;
    TCustomForm *F = GetParentForm(const_cast<TWinControl *>(this), false);
    return F && F->FocusedControl() == this;
}

void TWinControl::SetFocus()
{
    TCustomForm *F = GetParentForm(this, false);
    if (F && F != static_cast<TControl *>(this) && !F->Visible()) {
        F->SetActiveControl(this);
        return;
    }
    QWidget::setFocus(Qt::OtherFocusReason);
    // Without an active window Qt delivers no focus event; the form is told all the same.
    if (!QWidget::hasFocus())
        Perform(WM_SETFOCUS, 0, 0);
}

#define ZP_BORDER_SETTER(Name, Type, Field, Notice)                                                                    \
    void TWinControl::Set##Name(Type Value)                                                                            \
    {                                                                                                                  \
        if (Field == Value)                                                                                            \
            return;                                                                                                    \
        Field = Value;                                                                                                 \
        Perform(Notice, 0, 0);                                                                                         \
    }
ZP_BORDER_SETTER(BevelInner, TBevelCut, FBevelInner, CM_BORDERCHANGED)
ZP_BORDER_SETTER(BevelOuter, TBevelCut, FBevelOuter, CM_BORDERCHANGED)
ZP_BORDER_SETTER(BevelKind, TBevelKind, FBevelKind, CM_BORDERCHANGED)
ZP_BORDER_SETTER(BevelEdges, TBevelEdges, FBevelEdges, CM_BORDERCHANGED)
ZP_BORDER_SETTER(BevelWidth, TBevelWidth, FBevelWidth, CM_BORDERCHANGED)
ZP_BORDER_SETTER(BorderWidth, TBorderWidth, FBorderWidth, CM_BORDERCHANGED)

void TWinControl::SetCtl3D(bool Value)
{
    FParentCtl3D = false;
    if (FCtl3D == Value)
        return;
    FCtl3D = Value;
    Perform(CM_CTL3DCHANGED, 0, 0);
    NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::SetParentCtl3D(bool Value)
{
    if (FParentCtl3D == Value)
        return;
    FParentCtl3D = Value;
    if (Value && Parent()) {
        SetCtl3D(Parent()->Ctl3D());
        FParentCtl3D = true;
    }
}

void TWinControl::SetParentBackground(bool Value)
{
    TControlStyle S = ControlStyle();
    if (Value)
        S.Include(csParentBackground);
    else
        S.Exclude(csParentBackground);
    SetControlStyle(S);
    Invalidate();
}

bool TWinControl::Showing() const
{
    if (IsTopLevelWindow())
        return Visible() && QWidget::isVisible();
    return Visible() && Parent() && Parent()->Showing();
}

void TWinControl::ScrollBy(int DeltaX, int DeltaY)
{
    for (TControl *C : std::vector<TControl *>(FControls)) {
        C->FAnchorMove = true;
        C->SetBounds(C->Left() + DeltaX, C->Top() + DeltaY, C->Width(), C->Height());
        C->FAnchorMove = false;
    }
    Invalidate();
}

void TWinControl::Update()
{
    TControl::Update();
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::KeyDown(WORD &Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD &Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(QChar &Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

bool TWinControl::DoKeyDown(TMessage &Message)
{
    TCustomForm *F = GetParentForm(this, false);
    if (F && F != static_cast<TControl *>(this) && F->KeyPreview() && F->DoKeyDown(Message))
        return true;
    WORD Key = WORD(Message.WParam);
    const TShiftState Shift = KeyDataToShiftState(Message.LParam);
    KeyDown(Key, Shift);
    Message.WParam = Key;
    return Key == 0;
}

bool TWinControl::DoKeyUp(TMessage &Message)
{
    TCustomForm *F = GetParentForm(this, false);
    if (F && F != static_cast<TControl *>(this) && F->KeyPreview() && F->DoKeyUp(Message))
        return true;
    WORD Key = WORD(Message.WParam);
    KeyUp(Key, KeyDataToShiftState(Message.LParam));
    Message.WParam = Key;
    return Key == 0;
}

bool TWinControl::DoKeyPress(TMessage &Message)
{
    TCustomForm *F = GetParentForm(this, false);
    if (F && F != static_cast<TControl *>(this) && F->KeyPreview() && F->DoKeyPress(Message))
        return true;
    QChar Ch(char16_t(Message.WParam));
    KeyPress(Ch);
    Message.WParam = Ch.unicode();
    return Ch.unicode() == 0;
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintHandler(TMessage &Message)
{
    HDC DC = Message.WParam ? reinterpret_cast<HDC>(Message.WParam) : FPaintDC;
    if (DC)
        PaintWindow(DC);
}

void TWinControl::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_PAINT: WMPaint(Message); break;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); break;
    case WM_NCCALCSIZE: WMNCCalcSize(Message); break;
    case WM_NCPAINT: WMNCPaint(Message); break;
    case WM_SETFOCUS: WMSetFocus(Message); break;
    case WM_KILLFOCUS: WMKillFocus(Message); break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: WMKeyDown(Message); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: WMKeyUp(Message); break;
    case WM_CHAR: WMChar(Message); break;
    case WM_SIZE: WMSize(Message); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(Message); break;
    case CM_DIALOGKEY: CMDialogKey(Message); break;
    case CM_DIALOGCHAR: CMDialogChar(Message); break;
    case CM_CHILDKEY: CMChildKey(Message); break;
    case CM_ENTER: CMEnter(Message); break;
    case CM_EXIT: CMExit(Message); break;
    case CM_FOCUSCHANGED: CMFocusChanged(Message); break;
    case CM_INVALIDATE: CMInvalidate(Message); break;
    case CM_CTL3DCHANGED: CMCtl3DChanged(Message); break;
    case CM_BORDERCHANGED: CMBorderChanged(Message); break;
    case CM_PARENTCTL3DCHANGED:
        if (FParentCtl3D && Parent()) {
            SetCtl3D(Parent()->Ctl3D());
            FParentCtl3D = true;
        }
        break;
    default: TControl::Dispatch(Message); break;
    }
}

namespace {

void FillStrip(HDC DC, const TRect &R, TColor Color)
{
    DC->Brush()->SetColor(Color);
    DC->FillRect(R);
}

// A classic bevel ring on the sides in Edges; R shrinks by one on those sides.
void BevelRing(HDC DC, TRect &R, TBevelCut Cut, TBevelEdges Edges)
{
    if (Cut == bvNone)
        return;
    TColor LT = clBtnHighlight, RB = clBtnShadow;
    if (Cut == bvLowered)
        std::swap(LT, RB);
    if (Cut == bvSpace)
        LT = RB = clBtnFace;
    if (Edges.Contains(beTop))
        FillStrip(DC, TRect(R.Left, R.Top, R.Right, R.Top + 1), LT);
    if (Edges.Contains(beLeft))
        FillStrip(DC, TRect(R.Left, R.Top, R.Left + 1, R.Bottom), LT);
    if (Edges.Contains(beBottom))
        FillStrip(DC, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), RB);
    if (Edges.Contains(beRight))
        FillStrip(DC, TRect(R.Right - 1, R.Top, R.Right, R.Bottom), RB);
    if (Edges.Contains(beLeft))
        ++R.Left;
    if (Edges.Contains(beTop))
        ++R.Top;
    if (Edges.Contains(beRight))
        --R.Right;
    if (Edges.Contains(beBottom))
        --R.Bottom;
}

} // namespace

void TWinControl::DefaultHandler(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_NCCALCSIZE: {
        // The system's client rectangle: frame, edges and scroll bars off the window rectangle.
        auto *P = reinterpret_cast<TNCCalcSizeParams *>(Message.LParam);
        if (!P)
            break;
        TRect &R = P->rgrc[0];
        if (FStyle & WS_THICKFRAME)
            R.Inflate(-3, -3);
        if (FStyle & WS_BORDER)
            R.Inflate(-1, -1);
        if (FExStyle & WS_EX_CLIENTEDGE)
            R.Inflate(-2, -2);
        if (FExStyle & WS_EX_STATICEDGE)
            R.Inflate(-1, -1);
        if (FStyle & WS_VSCROLL) {
            const int W = GetSystemMetricsForDpi(SM_CXVSCROLL, CurrentPPI());
            if (FExStyle & WS_EX_LEFTSCROLLBAR)
                R.Left = std::min(R.Right, R.Left + W);
            else
                R.Right = std::max(R.Left, R.Right - W);
        }
        if (FStyle & WS_HSCROLL)
            R.Bottom = std::max(R.Top, R.Bottom - GetSystemMetricsForDpi(SM_CYHSCROLL, CurrentPPI()));
        Message.Result = 0;
        break;
    }
    case WM_NCPAINT: {
        HDC DC = GetWindowDC(FHandle);
        if (!DC)
            break;
        DC->SaveDC();
        TRect R(0, 0, Width(), Height());
        if (FStyle & WS_THICKFRAME) {
            for (int i = 0; i < 3; ++i) {
                DC->Brush()->SetColor(i == 0 ? clActiveBorder : clBtnFace);
                DC->FrameRect(R);
                R.Inflate(-1, -1);
            }
        }
        if (FStyle & WS_BORDER) {
            DC->Brush()->SetColor(clWindowFrame);
            DC->FrameRect(R);
            R.Inflate(-1, -1);
        }
        if (FExStyle & WS_EX_CLIENTEDGE) {
            BevelRing(DC, R, bvLowered, {beLeft, beTop, beRight, beBottom});
            TColor LT = cl3DDkShadow, RB = cl3DLight;
            FillStrip(DC, TRect(R.Left, R.Top, R.Right, R.Top + 1), LT);
            FillStrip(DC, TRect(R.Left, R.Top, R.Left + 1, R.Bottom), LT);
            FillStrip(DC, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), RB);
            FillStrip(DC, TRect(R.Right - 1, R.Top, R.Right, R.Bottom), RB);
            R.Inflate(-1, -1);
        }
        if (FExStyle & WS_EX_STATICEDGE)
            BevelRing(DC, R, bvLowered, {beLeft, beTop, beRight, beBottom});
        // Scroll bars: the track in the scroll-bar colour, the corner in the face colour.
        const TRect C = FClientInWindow;
        if (FStyle & WS_VSCROLL) {
            const TRect V = (FExStyle & WS_EX_LEFTSCROLLBAR) ? TRect(R.Left, R.Top, C.Left, C.Bottom)
                                                             : TRect(C.Right, R.Top, R.Right, C.Bottom);
            FillStrip(DC, V, clScrollBar);
        }
        if (FStyle & WS_HSCROLL)
            FillStrip(DC, TRect(C.Left, C.Bottom, C.Right, R.Bottom), clScrollBar);
        if ((FStyle & WS_VSCROLL) && (FStyle & WS_HSCROLL)) {
            const TRect Corner = (FExStyle & WS_EX_LEFTSCROLLBAR) ? TRect(R.Left, C.Bottom, C.Left, R.Bottom)
                                                                  : TRect(C.Right, C.Bottom, R.Right, R.Bottom);
            FillStrip(DC, Corner, clBtnFace);
        }
        DC->RestoreDC(-1);
        ReleaseDC(FHandle, DC);
        break;
    }
    case WM_GETDLGCODE: Message.Result = 0; break;
    case WM_NCHITTEST: {
        const TPoint P = ScreenToClient(SmallPointToPoint(Message.LParam));
        Message.Result = ClientRect().Contains(P) ? HTCLIENT : HTBORDER;
        break;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        if (Parent())
            Message.Result = Parent()->Perform(Message.Msg, Message.WParam, Message.LParam);
        break;
    case WM_ERASEBKGND: Message.Result = 1; break;
    default: TControl::DefaultHandler(Message); break;
    }
}

void TWinControl::WMNCCalcSize(TMessage &Message)
{
    DefaultHandler(Message);
    auto *P = reinterpret_cast<TNCCalcSizeParams *>(Message.LParam);
    if (!P)
        return;
    TRect &R = P->rgrc[0];
    if (FBevelKind != bkNone) {
        const int W = (FBevelInner != bvNone ? FBevelWidth : 0) + (FBevelOuter != bvNone ? FBevelWidth : 0);
        if (FBevelEdges.Contains(beLeft))
            R.Left += W;
        if (FBevelEdges.Contains(beTop))
            R.Top += W;
        if (FBevelEdges.Contains(beRight))
            R.Right -= W;
        if (FBevelEdges.Contains(beBottom))
            R.Bottom -= W;
    }
    R.Inflate(-FBorderWidth, -FBorderWidth);
}

void TWinControl::WMNCPaint(TMessage &Message)
{
    DefaultHandler(Message);
    if (FBevelKind == bkNone && FBorderWidth == 0)
        return;
    HDC DC = GetWindowDC(FHandle);
    if (!DC)
        return;
    DC->SaveDC();
    // The area inside the system's frame: undo the bevel and border width of the client.
    TRect R = FClientInWindow;
    R.Inflate(FBorderWidth, FBorderWidth);
    if (FBevelKind != bkNone) {
        const int W = (FBevelInner != bvNone ? FBevelWidth : 0) + (FBevelOuter != bvNone ? FBevelWidth : 0);
        if (FBevelEdges.Contains(beLeft))
            R.Left -= W;
        if (FBevelEdges.Contains(beTop))
            R.Top -= W;
        if (FBevelEdges.Contains(beRight))
            R.Right += W;
        if (FBevelEdges.Contains(beBottom))
            R.Bottom += W;
        for (int i = 0; i < FBevelWidth && FBevelOuter != bvNone; ++i)
            BevelRing(DC, R, FBevelOuter, FBevelEdges);
        for (int i = 0; i < FBevelWidth && FBevelInner != bvNone; ++i)
            BevelRing(DC, R, FBevelInner, FBevelEdges);
    }
    if (FBorderWidth > 0) {
        DC->ExcludeClipRect(FClientInWindow);
        FillStrip(DC, R, Color());
    }
    DC->RestoreDC(-1);
    ReleaseDC(FHandle, DC);
}

void TWinControl::WMEraseBkgnd(TMessage &Message)
{
    HDC DC = Message.WParam ? reinterpret_cast<HDC>(Message.WParam) : FPaintDC;
    if (DC && !ControlStyle().Contains(csParentBackground) && FColor != clNone) {
        DC->Brush()->SetColor(FColor);
        DC->FillRect(ClientRect());
    }
    Message.Result = 1;
}

void TWinControl::WMPaint(TMessage &Message)
{
    FControlState.Include(csCustomPaint);
    PaintHandler(Message);
    FControlState.Exclude(csCustomPaint);
}

void TWinControl::WMSetFocus(TMessage &)
{
    if (TCustomForm *F = GetParentForm(this, false))
        F->SetFocusedControl(this);
}

void TWinControl::WMKillFocus(TMessage &) {}

void TWinControl::WMKeyDown(TMessage &Message)
{
    if (!DoKeyDown(Message))
        DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TMessage &Message)
{
    if (!DoKeyUp(Message))
        DefaultHandler(Message);
}

void TWinControl::WMChar(TMessage &Message)
{
    if (!DoKeyPress(Message))
        DefaultHandler(Message);
}

void TWinControl::WMSize(TMessage &)
{
    Realign();
}

void TWinControl::WMWindowPosChanged(TMessage &) {}

void TWinControl::CMDialogKey(TMessage &Message)
{
    Broadcast(Message);
}

void TWinControl::CMDialogChar(TMessage &Message)
{
    Broadcast(Message);
}

void TWinControl::CMChildKey(TMessage &Message)
{
    if (Parent())
        Message.Result = Parent()->Perform(CM_CHILDKEY, Message.WParam, Message.LParam);
}

void TWinControl::CMEnter(TMessage &)
{
    DoEnter();
}

void TWinControl::CMExit(TMessage &)
{
    DoExit();
}

void TWinControl::CMFocusChanged(TMessage &Message)
{
    Broadcast(Message);
    Message.Result = 0;
}

void TWinControl::CMInvalidate(TMessage &Message)
{
    // WParam 1 only tells the parents; 0 repaints this control too.
    if (Message.WParam == 0)
        QWidget::update();
    if (Parent())
        Parent()->Perform(CM_INVALIDATE, 1, 0);
}

void TWinControl::CMCtl3DChanged(TMessage &)
{
    RecreateWnd();
}

void TWinControl::CMBorderChanged(TMessage &)
{
    if (FHandle) {
        UpdateNonClient();
        const TRect C = ClientRect();
        FOldClientWidth = C.Width();
        FOldClientHeight = C.Height();
        Realign();
    }
    QWidget::update();
}

void TWinControl::CMColorChanged(TMessage &Message)
{
    FBrush.SetColor(FColor);
    TControl::CMColorChanged(Message);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage &Message)
{
    TControl::CMFontChanged(Message);
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMEnabledChanged(TMessage &Message)
{
    if (!Enabled())
        if (TCustomForm *F = GetParentForm(this, false); F && F->FocusedControl() && ContainsControl(F->FocusedControl()))
            QWidget::clearFocus();
    TControl::CMEnabledChanged(Message);
}

void TWinControl::CMVisibleChanged(TMessage &Message)
{
    TControl::CMVisibleChanged(Message);
}

// Qt side

void TWinControl::paintEvent(QPaintEvent *)
{
    HandleNeeded();
    QPainter P(this);
    const TRect Whole(0, 0, Width(), Height());
    if (FClientInWindow != Whole) {
        TCanvas WinDC;
        WinDC.BindPainter(&P);
        FWindowDC = &WinDC;
        Perform(WM_NCPAINT, 1, 0);
        FWindowDC = nullptr;
        WinDC.Unbind();
    }
    P.save();
    P.translate(FClientInWindow.Left, FClientInWindow.Top);
    P.setClipRect(QRect(0, 0, FClientInWindow.Width(), FClientInWindow.Height()), Qt::IntersectClip);
    {
        TCanvas ClientDC;
        ClientDC.BindPainter(&P);
        ClientDC.Font()->Assign(Font());
        FPaintDC = &ClientDC;
        Perform(WM_ERASEBKGND, WPARAM(&ClientDC), 0);
        Perform(WM_PAINT, WPARAM(&ClientDC), 0);
        FPaintDC = nullptr;
        ClientDC.Unbind();
    }
    P.restore();
}

void TWinControl::resizeEvent(QResizeEvent *Event)
{
    // Top-level windows learn their size from the window system.
    if (IsTopLevelWindow() && (width() != Width() || height() != Height()))
        SetBounds(Left(), Top(), width(), height());
    QWidget::resizeEvent(Event);
}

static bool IsDialogKey(WORD Key, LRESULT &Mask)
{
    switch (Key) {
    case VK_TAB: Mask = DLGC_WANTTAB; return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: Mask = DLGC_WANTARROWS; return true;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL: Mask = DLGC_WANTALLKEYS; return true;
    default: return false;
    }
}

void TWinControl::keyPressEvent(QKeyEvent *Event)
{
    Qt::KeyboardModifiers Mods = Event->modifiers();
    const TKeyboardStateScope Scope(Mods);
    WORD Key = QtKeyToVirtualKey(Event->key(), Mods & Qt::KeypadModifier);
    if (Event->key() == Qt::Key_Backtab)
        Key = VK_TAB;
    const LPARAM Data = MakeKeyData(Mods, false, Event->isAutoRepeat());
    Event->accept();
    if (Key != 0) {
        if (Perform(CM_CHILDKEY, Key, LPARAM(this)) != 0)
            return;
        LRESULT Mask = 0;
        if (IsDialogKey(Key, Mask) && (Perform(WM_GETDLGCODE, 0, 0) & Mask) == 0) {
            TCustomForm *F = GetParentForm(this, false);
            if (F && F->Perform(CM_DIALOGKEY, Key, Data) != 0)
                return;
        }
        TMessage M{(Mods & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN, Key, Data, 0};
        WindowProc ? WindowProc(M) : WndProc(M);
        if (M.WParam == 0)
            return;
    }
    const QString Text = Event->text();
    if (Text.isEmpty())
        return;
    if (Mods & Qt::AltModifier) {
        if (TCustomForm *F = GetParentForm(this, false))
            for (QChar C : Text)
                F->Perform(CM_DIALOGCHAR, C.unicode(), Data);
        return;
    }
    for (QChar C : Text)
        Perform(WM_CHAR, C.unicode(), Data);
}

void TWinControl::keyReleaseEvent(QKeyEvent *Event)
{
    const TKeyboardStateScope Scope(Event->modifiers());
    const WORD Key = QtKeyToVirtualKey(Event->key(), Event->modifiers() & Qt::KeypadModifier);
    Event->accept();
    if (Key != 0)
        Perform((Event->modifiers() & Qt::AltModifier) ? WM_SYSKEYUP : WM_KEYUP, Key,
                MakeKeyData(Event->modifiers(), true));
}

void TWinControl::focusInEvent(QFocusEvent *)
{
    Perform(WM_SETFOCUS, 0, 0);
}

void TWinControl::focusOutEvent(QFocusEvent *)
{
    Perform(WM_KILLFOCUS, 0, 0);
}

void TWinControl::showEvent(QShowEvent *Event)
{
    HandleNeeded();
    QWidget::showEvent(Event);
}

// ---------------------------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent *AOwner) : TControl(AOwner)
{
    FCanvas.SetControl(this);
}

TGraphicControl::~TGraphicControl()
{
    FCanvas.Unbind();
}

void TGraphicControl::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    FCanvas.Lock();
    FCanvas.BindPainter(&P);
    FCanvas.Font()->Assign(Font());
    SetControlState(ControlState() | TControlState(csCustomPaint));
    try {
        Paint();
    } catch (...) {
        FCanvas.Unbind();
        FCanvas.Unlock();
        SetControlState(ControlState() - TControlState(csCustomPaint));
        CallApplicationHandleException(this);
        return;
    }
    SetControlState(ControlState() - TControlState(csCustomPaint));
    FCanvas.Unbind();
    FCanvas.Unlock();
}

TCustomControl::TCustomControl(TComponent *AOwner) : TWinControl(AOwner)
{
    FCanvas.SetControl(this);
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
}

TCustomControl::~TCustomControl()
{
    FCanvas.Unbind();
}

void TCustomControl::PaintWindow(HDC DC)
{
    FCanvas.Lock();
    FCanvas.SetHandle(DC);
    FCanvas.Font()->Assign(Font());
    try {
        Paint();
    } catch (...) {
        FCanvas.SetHandle(nullptr);
        FCanvas.Unlock();
        throw;
    }
    FCanvas.SetHandle(nullptr);
    FCanvas.Unlock();
}

// ---------------------------------------------------------------------------------------------
// Window functions

TWinControl *FindControl(HWND Handle)
{
    auto &T = HandleTable();
    auto It = T.find(Handle);
    return It == T.end() ? nullptr : It->second;
}

TControl *FindDragTarget(TPoint Pos, bool AllowDisabled)
{
    QWidget *W = QApplication::widgetAt(Pos.ToQPoint());
    for (; W; W = W->parentWidget()) {
        auto *C = dynamic_cast<TControl *>(W);
        if (C && (AllowDisabled || C->Enabled()))
            return C;
    }
    return nullptr;
}

TWinControl *FindVCLWindow(TPoint Pos)
{
    QWidget *W = QApplication::widgetAt(Pos.ToQPoint());
    for (; W; W = W->parentWidget())
        if (auto *C = dynamic_cast<TWinControl *>(W))
            return C;
    return nullptr;
}

DWORD GetWindowLong(HWND Wnd, int Index)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return 0;
    return Index == GWL_STYLE ? C->WindowStyle() : Index == GWL_EXSTYLE ? C->WindowExStyle() : 0;
}

DWORD SetWindowLong(HWND Wnd, int Index, DWORD Value)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return 0;
    if (Index == GWL_STYLE) {
        const DWORD Old = C->WindowStyle();
        C->SetWindowStyle(Value, C->WindowExStyle());
        return Old;
    }
    if (Index == GWL_EXSTYLE) {
        const DWORD Old = C->WindowExStyle();
        C->SetWindowStyle(C->WindowStyle(), Value);
        return Old;
    }
    return 0;
}

bool GetWindowRect(HWND Wnd, TRect &R)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return false;
    const QPoint G = C->mapToGlobal(QPoint(0, 0));
    R = Bounds(G.x(), G.y(), C->Width(), C->Height());
    return true;
}

bool GetClientRect(HWND Wnd, TRect &R)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return false;
    R = C->ClientRect();
    return true;
}

bool ClientToScreen(HWND Wnd, TPoint &P)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return false;
    P = C->ClientToScreen(P);
    return true;
}

bool ScreenToClient(HWND Wnd, TPoint &P)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return false;
    P = C->ScreenToClient(P);
    return true;
}

bool InvalidateRect(HWND Wnd, const TRect *R, bool)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return false;
    if (R) {
        TRect W = *R;
        W.Offset(C->NCClientRect().Left, C->NCClientRect().Top);
        C->QWidget::update(W.ToQRect());
    } else {
        C->QWidget::update(C->NCClientRect().ToQRect());
    }
    return true;
}

bool RedrawWindow(HWND Wnd, const TRect *R, HRGN, UINT Flags)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return false;
    if (Flags & (RDW_INVALIDATE | RDW_FRAME | RDW_ERASE)) {
        if ((Flags & RDW_FRAME) || !R)
            C->QWidget::update();
        else
            InvalidateRect(Wnd, R, Flags & RDW_ERASE);
        if (Flags & RDW_ALLCHILDREN)
            for (int i = 0; i < C->ControlCount(); ++i)
                C->Controls(i)->Invalidate();
    }
    if (Flags & (RDW_UPDATENOW | RDW_ERASENOW))
        C->Update();
    return true;
}

bool UpdateWindow(HWND Wnd)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return false;
    C->Update();
    return true;
}

bool IsWindowVisible(HWND Wnd)
{
    TWinControl *C = FindControl(Wnd);
    return C && C->Showing();
}

bool IsWindowEnabled(HWND Wnd)
{
    TWinControl *C = FindControl(Wnd);
    return C && C->Enabled();
}

HWND GetFocus()
{
    for (QWidget *W = QApplication::focusWidget(); W; W = W->parentWidget())
        if (auto *C = dynamic_cast<TWinControl *>(W))
            return C->HandleAllocated() ? C->Handle() : 0;
    return 0;
}

HWND GetParent(HWND Wnd)
{
    TWinControl *C = FindControl(Wnd);
    if (!C || !C->Parent())
        return 0;
    return C->Parent()->Handle();
}

HDC GetWindowDC(HWND Wnd)
{
    TWinControl *C = FindControl(Wnd);
    return C ? C->FWindowDC : nullptr;
}

HDC GetDCEx(HWND Wnd, HRGN Clip, DWORD Flags)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return nullptr;
    HDC DC = (Flags & DCX_WINDOW) ? C->FWindowDC : C->FPaintDC;
    if (DC && Clip && (Flags & DCX_INTERSECTRGN)) {
        TRect Box;
        GetRgnBox(Clip, Box);
        DC->IntersectClipRect(Box);
    }
    return DC;
}

int ReleaseDC(HWND, HDC DC)
{
    return DC ? 1 : 0;
}

bool GetCursorPos(TPoint &P)
{
    P = Mouse->CursorPos();
    return true;
}

TCustomForm *GetParentForm(TControl *Control, bool TopForm)
{
    if (!Control)
        return nullptr;
    while ((TopForm || !dynamic_cast<TCustomForm *>(Control)) && Control->Parent())
        Control = Control->Parent();
    return dynamic_cast<TCustomForm *>(Control);
}

TCustomForm *ValidParentForm(TControl *Control, bool TopForm)
{
    TCustomForm *F = GetParentForm(Control, TopForm);
    if (!F)
        throw EInvalidOperation(
            QStringLiteral("Control '%1' has no parent window").arg(Control ? Control->Name() : QString()));
    return F;
}

bool IsAccel(WORD VK, const QString &Caption)
{
    for (int i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != QLatin1Char('&'))
            continue;
        if (Caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return Caption[i + 1].toUpper().unicode() == QChar(char16_t(VK)).toUpper().unicode();
    }
    return false;
}
