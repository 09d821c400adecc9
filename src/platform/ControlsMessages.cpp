// TWinControl's messages: the non-client area (layout and painting), erasing and painting, focus,
// keys, the control notices and the Qt events behind them; and the two canvas controls.
#include "platform/Controls.h"

#include "platform/Application.h"
#include "platform/Caret.h"
#include "platform/Forms.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>


namespace {

// Leaves the brush of DC set to Color, so the non-client painters call it between SaveDC and
// RestoreDC.
void FillStrip(HDC DC, const TRect &R, TColor Color)
{
    DC->Brush()->SetColor(Color);
    DC->FillRect(R);
}

// A classic bevel ring on the sides in Edges; R shrinks by one on those sides.
void BevelRing(HDC DC, TRect &R, TBevelCut Cut, TBevelEdges Edges)
{
    // With bvNone nothing is drawn and R keeps its size, so the ring takes no room.
    if (Cut == bvNone)
        return;
    TColor LT = clBtnHighlight, RB = clBtnShadow;
    // A lowered ring has the shadow at the top and left and the highlight at the bottom and right,
    // the reverse of a raised one.
    if (Cut == bvLowered)
        std::swap(LT, RB);
    // bvSpace draws both halves in the face colour: no relief shows, but the ring still uses up
    // its pixel on each side.
    if (Cut == bvSpace)
        LT = RB = clBtnFace;
    // The bottom and right strips come after the top and left ones and win the shared corners.
    // With R (0,0,10,10) and all edges, the pixels (9,0) and (0,9) end in RB.
    if (Edges.Contains(beTop))
        FillStrip(DC, TRect(R.Left, R.Top, R.Right, R.Top + 1), LT);
    if (Edges.Contains(beLeft))
        FillStrip(DC, TRect(R.Left, R.Top, R.Left + 1, R.Bottom), LT);
    if (Edges.Contains(beBottom))
        FillStrip(DC, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), RB);
    if (Edges.Contains(beRight))
        FillStrip(DC, TRect(R.Right - 1, R.Top, R.Right, R.Bottom), RB);
    // R shrinks after all strips are drawn, as each strip needs the full rectangle. (0,0,10,10)
    // becomes (1,1,9,9) with all edges, but (0,1,10,10) with beTop alone, so a repeated call draws
    // the next ring inward.
    if (Edges.Contains(beLeft))
        ++R.Left;
    if (Edges.Contains(beTop))
        ++R.Top;
    if (Edges.Contains(beRight))
        --R.Right;
    if (Edges.Contains(beBottom))
        --R.Bottom;
}

// The client rectangle with the scroll bars of the window styles beside it.
TRect WithScrollBars(TRect C, DWORD Style, DWORD ExStyle, int PPI)
{
    // Adds back what WM_NCCALCSIZE took off for the bars, from the same styles and metrics. For a
    // 17 pixel bar on the right, a client of 2..82 grows to 2..99; the two calculations must
    // change together.
    if (Style & WS_VSCROLL) {
        if (ExStyle & WS_EX_LEFTSCROLLBAR)
            C.Left -= GetSystemMetricsForDpi(SM_CXVSCROLL, PPI);
        else
            C.Right += GetSystemMetricsForDpi(SM_CXVSCROLL, PPI);
    }
    if (Style & WS_HSCROLL)
        C.Bottom += GetSystemMetricsForDpi(SM_CYHSCROLL, PPI);
    return C;
}

} // namespace

// The window system's share of each message. WMNCCalcSize and WMNCPaint run it first and then add
// the bevel and border width; messages without a case here go on to TControl.
void TWinControl::DefaultHandler(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_SETREDRAW:
        // Off: nothing of the window (children included) is painted; on again: it is repainted.
        QWidget::setUpdatesEnabled(Message.WParam != 0);
        Message.Result = 0;
        break;
    case WM_NCCALCSIZE: {
        // The system's client rectangle: frame, edges and scroll bars off the window rectangle.
        auto *P = reinterpret_cast<TNCCalcSizeParams *>(Message.LParam);
        if (!P)
            break;
        TRect &R = P->rgrc[0];
        // The widths here (3, 1, 2 and 1) must equal the rings WM_NCPAINT draws for the same
        // styles, or the frame leaves a gap or runs under the client area. A 100 by 50 window with
        // WS_BORDER and WS_EX_CLIENTEDGE loses 1 + 2 on each side, giving (3,3,97,47).
        if (FStyle & WS_THICKFRAME)
            R.Inflate(-3, -3);
        if (FStyle & WS_BORDER)
            R.Inflate(-1, -1);
        if (FExStyle & WS_EX_CLIENTEDGE)
            R.Inflate(-2, -2);
        if (FExStyle & WS_EX_STATICEDGE)
            R.Inflate(-1, -1);
        if (FStyle & WS_VSCROLL) {
            // The bar is limited to the room left, so a narrow window gets an empty client area
            // instead of an inverted one: with 3..13 left and a 17 pixel bar, Right becomes max(3,
            // -4) = 3.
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
        // paintEvent sets FWindowDC around this message. Without a DC the frame is left unpainted.
        HDC DC = GetWindowDC(FHandle);
        if (!DC)
            break;
        DC->SaveDC();
        // Window coordinates. R moves inward ring by ring, in the order in which WM_NCCALCSIZE
        // takes the styles off.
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
        // Two rings make up the edge's two pixels: BevelRing draws the outer one and shrinks R,
        // the strips below draw the inner one, and Inflate shrinks R again.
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
        // Scroll bars: the track in the scroll-bar colour beside the client area (inside a bevel
        // and a border width, as the system places them), the corner in the face colour.
        const TRect C = FClientInWindow;
        const TRect Bars = WithScrollBars(C, FStyle, FExStyle, CurrentPPI());
        // VL and VR bound the vertical bar on whichever side it stands. With a 17 pixel bar on the
        // right of a client 2..82 they are 82 and 99; on the left of a client 19..99 they are 2
        // and 19.
        const int VL = (FExStyle & WS_EX_LEFTSCROLLBAR) ? Bars.Left : C.Right;
        const int VR = (FExStyle & WS_EX_LEFTSCROLLBAR) ? C.Left : Bars.Right;
        if (FStyle & WS_VSCROLL)
            FillStrip(DC, TRect(VL, C.Top, VR, C.Bottom), clScrollBar);
        if (FStyle & WS_HSCROLL)
            FillStrip(DC, TRect(C.Left, C.Bottom, C.Right, Bars.Bottom), clScrollBar);
        // The square under the vertical bar belongs to neither track, and exists when both bars
        // are shown.
        if ((FStyle & WS_VSCROLL) && (FStyle & WS_HSCROLL))
            FillStrip(DC, TRect(VL, C.Bottom, VR, Bars.Bottom), clBtnFace);
        DC->RestoreDC(-1);
        ReleaseDC(FHandle, DC);
        break;
    }
    // Asks for no keys, so by default keyPressEvent offers Tab, the arrows, Enter and Escape to
    // the form first.
    case WM_GETDLGCODE: Message.Result = 0; break;
    case WM_NCHITTEST: {
        // LParam holds a screen position. Whatever lies outside the client rectangle, scroll bars
        // included, is reported as border.
        const TPoint P = ScreenToClient(SmallPointToPoint(Message.LParam));
        Message.Result = ClientRect().Contains(P) ? HTCLIENT : HTBORDER;
        break;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        // An unhandled wheel turn or context menu climbs to the parent, whose result becomes this
        // one's; without a parent Result stays as it came.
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
        // A bevel of bvNone takes no width. With both bevels on and FBevelWidth 1, W is 2; a
        // border width of 3 then makes 5 pixels on the sides in FBevelEdges and 3 on the others.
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
    // The area inside the system's frame: the client with its scroll bars, then the border width
    // and the bevel around them.
    const TRect Inner = WithScrollBars(FClientInWindow, FStyle, FExStyle, CurrentPPI());
    // Works outward from the client, undoing WMNCCalcSize. For a window 100 wide with a 17 pixel
    // bar on the right, border 3 and bevel 2, the client is 5..78, the bar ends at 95, the border
    // at 98 and the bevel at 100.
    TRect R = Inner;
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
        // Each pass draws one pixel ring and shrinks R, so the inner bevel continues where the
        // outer one stopped. After both loops R is the border-width area around Inner.
        for (int i = 0; i < FBevelWidth && FBevelOuter != bvNone; ++i)
            BevelRing(DC, R, FBevelOuter, FBevelEdges);
        for (int i = 0; i < FBevelWidth && FBevelInner != bvNone; ++i)
            BevelRing(DC, R, FBevelInner, FBevelEdges);
    }
    if (FBorderWidth > 0) {
        // DefaultHandler has already painted the scroll bars inside Inner. Cutting Inner out of
        // the clip keeps the fill to the border band; RestoreDC brings the old clip back.
        DC->ExcludeClipRect(Inner);
        FillStrip(DC, R, Color());
    }
    DC->RestoreDC(-1);
    ReleaseDC(FHandle, DC);
}

void TWinControl::WMEraseBkgnd(TMessage &Message)
{
    // Without a DC in WParam the one of the running paintEvent is used. Outside a paint both are
    // null and nothing is filled, though the result still says erased.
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

// A true result from DoKeyDown ends the message here; otherwise the default handling follows.
// keyPressEvent looks at WParam afterwards, so a handler that clears the key there also holds back
// its characters. WMKeyUp and WMChar divide the work in the same way.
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

// Climbs from parent to parent, so each ancestor can take the key before the control does. A
// nonzero result makes keyPressEvent stop; LParam still carries the control where the key was
// pressed.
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
    // Drops whatever result the broadcast left, so the sender sees 0.
    Message.Result = 0;
}

void TWinControl::CMInvalidate(TMessage &Message)
{
    // WParam 1 only tells the parents; 0 repaints this control too.
    if (Message.WParam == 0 && !MovedByScroll())
        QWidget::update();
    // Passing 1 upward means that this handler repaints the control where the change began, while
    // its ancestors are just told.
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
        // The frame goes first, as the client size read next depends on its widths. Realign then
        // lays the children out in the new area.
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
    // The brush takes the new colour before the base handler and the child controls hear of the
    // change, so none of them meets the old one.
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

namespace {

// A count and not a flag, because one paint event can run inside another: the end of the inner one
// must not report the painting as over. Each thread has its own.
thread_local int GPaintDepth = 0;

// The destructor lowers the count on early returns and exceptions too. Copying is barred because a
// copy would lower it a second time without having raised it.
struct TPaintDepthScope
{
    TPaintDepthScope() { ++GPaintDepth; }
    ~TPaintDepthScope() { --GPaintDepth; }
    TPaintDepthScope(const TPaintDepthScope &) = delete;
    TPaintDepthScope &operator=(const TPaintDepthScope &) = delete;
};

} // namespace

bool PaintInProgress()
{
    return GPaintDepth > 0;
}

// Sends the window messages of one repaint in order: the frame if it is touched, then erasing,
// then painting, with the caret on top. The canvases live on the stack, so FWindowDC and FPaintDC
// are valid just while their messages run.
void TWinControl::paintEvent(QPaintEvent *Event)
{
    const TPaintDepthScope Depth;
    // The handle must exist before any message goes out, as the non-client handlers ask for their
    // DC by FHandle.
    HandleNeeded();
    QPainter P(this);
    // A client area as large as this has no frame, and WM_NCPAINT is skipped. With a client of
    // (2,2,98,48) in a 100 by 50 window, an update of (10,10,20,20) skips it too, while
    // (0,0,20,20) sends it.
    const TRect Whole(0, 0, Width(), Height());
    // The frame is painted when the paint reaches it: a client area repainted alone leaves it
    // (as the window system sends its non-client paint only for the frame's own updates).
    if (FClientInWindow != Whole && !Event->region().subtracted(QRegion(FClientInWindow.ToQRect())).isEmpty()) {
        TCanvas WinDC;
        WinDC.BindPainter(&P);
        FWindowDC = &WinDC;
        Perform(WM_NCPAINT, 1, 0);
        FWindowDC = nullptr;
        WinDC.Unbind();
    }
    P.save();
    // From here (0,0) is the client's corner. The clip is intersected with the one already set, so
    // client painting cannot reach the frame or leave the area Qt asked for.
    P.translate(FClientInWindow.Left, FClientInWindow.Top);
    P.setClipRect(QRect(0, 0, FClientInWindow.Width(), FClientInWindow.Height()), Qt::IntersectClip);
    {
        TCanvas ClientDC;
        ClientDC.BindPainter(&P);
        ClientDC.Font()->SetPixelsPerInch(CurrentPPI());
        ClientDC.Font()->Assign(Font());
        // The clip box of the paint: what of the client area this paint renews.
        ClientDC.SetPaintRegion(Event->region().translated(-FClientInWindow.Left, -FClientInWindow.Top) &
                                QRect(0, 0, FClientInWindow.Width(), FClientInWindow.Height()));
        FPaintDC = &ClientDC;
        // Erasing comes before painting, as the fill would otherwise cover the drawing. Both
        // messages carry the canvas in WParam.
        Perform(WM_ERASEBKGND, WPARAM(&ClientDC), 0);
        Perform(WM_PAINT, WPARAM(&ClientDC), 0);
        FPaintDC = nullptr;
        ClientDC.Unbind();
    }
    // Must stay before P.restore(), since the caret is drawn in client coordinates and under the
    // client clip.
    ZpCaret::Paint(FHandle, P);
    P.restore();
}

// width() is Qt's size and Width() the control's. The comparison ends the round trip: a resize
// that SetBounds itself caused arrives with equal sizes and goes no further.
void TWinControl::resizeEvent(QResizeEvent *Event)
{
    // Top-level windows learn their size from the window system.
    if (IsTopLevelWindow() && (width() != Width() || height() != Height()))
        SetBounds(Left(), Top(), width(), height());
    QWidget::resizeEvent(Event);
}

// Mask receives the dialog code bit with which a control claims the key, and stays untouched when
// the result is false.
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

// A key passes the menu's shortcuts, the parents (CM_CHILDKEY), the form's dialog keys and the
// control's key-down handler in turn, and any of them can end it. What is left is sent as
// characters.
void TWinControl::keyPressEvent(QKeyEvent *Event)
{
    Qt::KeyboardModifiers Mods = Event->modifiers();
    const TKeyboardStateScope Scope(Mods);
    const TKeyTextScope TextScope(Event->text());
    WORD Key = QtKeyToVirtualKey(Event->key(), Mods & Qt::KeypadModifier);
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, with Shift still in Mods.
    if (Event->key() == Qt::Key_Backtab)
        Key = VK_TAB;
    const LPARAM Data = MakeKeyData(Mods, false, Event->isAutoRepeat());
    // Accepted whatever happens below, so Qt does not offer the key to the parent widget as well;
    // CM_CHILDKEY has that task.
    Event->accept();
    // A key without a virtual code skips the key-down steps, but its text still arrives as
    // characters.
    if (Key != 0) {
        // The window's main menu takes its items' shortcuts before any control sees the key
        // (Alt+F4 on the item that ends the program).
        if (TCustomForm *F = GetParentForm(this); F && F->Menu() && F->Menu()->IsShortCut(Key, KeyDataToShiftState(Data)))
            return;
        if (Perform(CM_CHILDKEY, Key, LPARAM(this)) != 0)
            return;
        LRESULT Mask = 0;
        // A control takes a dialog key for itself when it wants it as a special key or its
        // dialog code asks for it; otherwise the form handles it.
        if (IsDialogKey(Key, Mask) && Perform(CM_WANTSPECIALKEY, Key, Data) == 0 &&
            (Perform(WM_GETDLGCODE, 0, 0) & Mask) == 0) {
            TCustomForm *F = GetParentForm(this, false);
            if (F && F->Perform(CM_DIALOGKEY, Key, Data) != 0)
                return;
        }
        // Built by hand instead of through Perform, because WParam is read back after the call to
        // see whether a handler cleared the key.
        TMessage M{(Mods & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN, Key, Data, 0};
        WindowProc ? WindowProc(M) : WndProc(M);
        // A cleared key normally produces no characters; FCharsAfterClearedKeyDown lets them
        // through all the same.
        if (M.WParam == 0 && !FCharsAfterClearedKeyDown)
            return;
    }
    const QString Text = Event->text();
    if (Text.isEmpty())
        return;
    // Text typed with Alt goes to the form as CM_DIALOGCHAR and does not reach the control as
    // WM_CHAR.
    if (Mods & Qt::AltModifier) {
        if (TCustomForm *F = GetParentForm(this, false))
            for (QChar C : Text)
                F->Perform(CM_DIALOGCHAR, C.unicode(), Data);
        return;
    }
    // One message for each UTF-16 unit: a character beyond U+FFFF arrives as two WM_CHAR messages,
    // high surrogate first.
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

// Input methods: committed text becomes characters as typed keys do; the window system places
// its candidate window at the caret.
void TWinControl::inputMethodEvent(QInputMethodEvent *Event)
{
    // Text still being composed is ignored; just the committed string is sent on, with no key data
    // in LParam.
    const QString Text = Event->commitString();
    Event->accept();
    for (QChar C : Text)
        Perform(WM_CHAR, C.unicode(), 0);
}

QVariant TWinControl::inputMethodQuery(Qt::InputMethodQuery Query) const
{
    // The caret is kept in client coordinates and Qt expects those of the widget: a caret at
    // (10,4) in a client that starts at (2,2) is reported at (12,6).
    if (Query == Qt::ImCursorRectangle && ZpCaret::Owner() == FHandle && FHandle != 0)
        return ZpCaret::CaretRect().ToQRect().translated(FClientInWindow.Left, FClientInWindow.Top);
    // Input methods are on just while this window owns the caret, so a control without one gets
    // none.
    if (Query == Qt::ImEnabled)
        return FHandle != 0 && ZpCaret::Owner() == FHandle;
    return QWidget::inputMethodQuery(Query);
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

// Paints straight through the control's own canvas, without window messages. FCanvas outlives the
// local painter P, so it must be unbound on each way out.
void TGraphicControl::paintEvent(QPaintEvent *)
{
    const TPaintDepthScope Depth;
    QPainter P(this);
    FCanvas.Lock();
    FCanvas.BindPainter(&P);
    // The control's font at the control's DPI: assigning keeps the point size, not the pixels.
    FCanvas.Font()->SetPixelsPerInch(CurrentPPI());
    FCanvas.Font()->Assign(Font());
    SetControlState(ControlState() | TControlState(csCustomPaint));
    try {
        Paint();
    } catch (...) {
        // The canvas is released and csCustomPaint cleared before the exception is reported. It
        // ends here because Qt does not support exceptions that pass through its event handling.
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

// Unlike TGraphicControl::paintEvent, this lets an exception from Paint out to the caller, after
// PaintOn has detached the canvas.
void TCustomControl::PaintWindow(HDC DC)
{
    FCanvas.PaintOn(DC, [this] { Paint(); });
}

// Lends DC to the canvas while Paint runs. The lock is taken before the handle is set and released
// after it is cleared, on both ways out.
void TControlCanvas::PaintOn(HDC DC, const std::function<void()> &Paint)
{
    Lock();
    SetHandle(DC);
    if (FControl) {
        // The control's font at the control's DPI: assigning keeps the point size, not the pixels.
        Font()->SetPixelsPerInch(FControl->CurrentPPI());
        Font()->Assign(FControl->Font());
    }
    // Comes after the handle and the font are set, so the flags are worked out for the state in
    // which Paint draws.
    UpdateTextFlags();
    try {
        Paint();
    } catch (...) {
        SetHandle(nullptr);
        Unlock();
        throw;
    }
    SetHandle(nullptr);
    Unlock();
}
