// The window functions over handles of windowed controls.
#include "platform/Controls.h"

#include "platform/ControlsHandles.h"
#include "platform/Forms.h"

#include <QApplication>

// Maps a handle to its live control for the lookups here. The table is returned by reference, so a
// change made through it is seen by the next FindControl call. The local static is built on first
// use, which makes it usable from initialisers that run early.
std::unordered_map<HWND, TWinControl *> &ZpControlsHandleTable()
{
    static std::unordered_map<HWND, TWinControl *> Table;
    return Table;
}


// ---------------------------------------------------------------------------------------------
// Window functions

TWinControl *FindControl(HWND Handle)
{
    // Uses find rather than operator[], so asking about an unknown handle leaves no null entry
    // behind. The functions below rely on the nullptr to detect a handle without a control.
    auto &T = ZpControlsHandleTable();
    auto It = T.find(Handle);
    return It == T.end() ? nullptr : It->second;
}

TControl *FindDragTarget(TPoint Pos, bool AllowDisabled)
{
    QWidget *W = QApplication::widgetAt(Pos.ToQPoint());
    for (; W; W = W->parentWidget()) {
        // Plain Qt widgets fail the cast and are climbed over. A disabled control is passed over
        // too unless AllowDisabled is set, so its nearest enabled ancestor becomes the target.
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
    // An index other than the two styles gives 0, the same answer as for an unknown handle or an
    // empty style.
    return Index == GWL_STYLE ? C->WindowStyle() : Index == GWL_EXSTYLE ? C->WindowExStyle() : 0;
}

DWORD SetWindowLong(HWND Wnd, int Index, DWORD Value)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return 0;
    if (Index == GWL_STYLE) {
        // The old word is read before the change because it is the result. SetWindowStyle takes
        // both words, so the one not addressed is passed back as it stands.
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
    // Bounds takes a position and a size: a 100 by 20 control whose corner is at 30, 40 on screen
    // gives 30, 40, 130, 60.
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
    // A control in this state gets no update request, yet the call still reports success.
    if (C->MovedByScroll())
        return true;
    if (R) {
        // Only the client area is invalidated (the frame keeps its pixels).
        TRect W;
        if (!IntersectRect(W, *R, C->ClientRect()))
            return true;
        // The rectangle comes in client coordinates but QWidget::update counts from the widget's
        // corner. With a client area starting at 2, 2, the rectangle 0, 0, 10, 10 becomes 2, 2,
        // 12, 12.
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
    if ((Flags & (RDW_INVALIDATE | RDW_FRAME | RDW_ERASE)) && !C->MovedByScroll()) {
        // A frame request or a missing rectangle repaints the whole widget, frame included.
        // InvalidateRect would leave the frame out.
        if ((Flags & RDW_FRAME) || !R)
            C->QWidget::update();
        else
            InvalidateRect(Wnd, R, Flags & RDW_ERASE);
        if (Flags & RDW_ALLCHILDREN)
            for (int i = 0; i < C->ControlCount(); ++i)
                C->Controls(i)->Invalidate();
    }
    // Runs after the invalidation, so the areas just marked are part of this immediate update.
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
    // Focus may sit on a plain Qt widget inside a control, so the nearest enclosing control
    // answers for it. The search ends there: if that control has no handle yet, the result is 0
    // and Handle is not called.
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
    // The context belongs to the control and is handed out as it stands, possibly null. None is
    // created here, which is why ReleaseDC has nothing to free.
    HDC DC = (Flags & DCX_WINDOW) ? C->FWindowDC : C->FPaintDC;
    if (DC && Clip && (Flags & DCX_INTERSECTRGN)) {
        // Clipping uses the bounding box of the region, so an L-shaped region clips as its full
        // rectangle.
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

// ---------------------------------------------------------------------------------------------
// Mouse capture, window regions, scrolling

namespace {
// The capture as callers see it. It is kept apart from Qt's grab, because GrabMouse takes the grab
// only for a visible control while the capture is recorded regardless.
HWND GCapture = 0;

void GrabMouse(HWND Wnd, bool Grab)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return;
    if (Grab && C->isVisible())
        C->grabMouse();
    else if (!Grab && QWidget::mouseGrabber() == C)
        C->releaseMouse();
}
} // namespace

HWND GetCapture()
{
    // A window that ended took its capture with it (Qt drops the grab of a deleted widget).
    if (GCapture && !IsWindow(GCapture))
        GCapture = 0;
    return GCapture;
}

HWND SetCapture(HWND Wnd)
{
    const HWND Old = GetCapture();
    if (!IsWindow(Wnd) || Wnd == Old)
        return Old;
    // The old grab is given up before the new one is taken. The message goes out last, so a
    // handler that calls GetCapture already sees the new owner, whose handle also travels in the
    // last parameter.
    GrabMouse(Old, false);
    GCapture = Wnd;
    GrabMouse(Wnd, true);
    if (Old)
        SendMessage(Old, WM_CAPTURECHANGED, 0, LPARAM(Wnd));
    return Old;
}

bool ReleaseCapture()
{
    const HWND Old = GetCapture();
    if (!Old)
        return true;
    // Cleared before the message is sent, so a handler that calls ReleaseCapture again finds no
    // capture and returns at once.
    GCapture = 0;
    GrabMouse(Old, false);
    SendMessage(Old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

int SetWindowRgn(HWND Wnd, HRGN Rgn, bool Redraw)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return 0;
    if (Rgn) {
        C->setMask(RegionOf(Rgn));
        // On success the region is consumed: the mask has been set from it, and the caller must
        // not use or delete the handle afterwards. With an unknown window it stays with the
        // caller.
        DeleteObject(Rgn);
    } else {
        C->clearMask();
    }
    if (Redraw)
        C->Repaint();
    return 1;
}

bool ScrollWindow(HWND Wnd, int DX, int DY, const TRect *Rect, const TRect *ClipRect)
{
    TWinControl *C = FindControl(Wnd);
    if (!C)
        return false;
    if (DX == 0 && DY == 0)
        return true;
    if (!Rect && !ClipRect) {
        C->ScrollBy(DX, DY);
        return true;
    }
    TRect R = Rect ? *Rect : C->ClientRect();
    // The area moved is the overlap of both rectangles: 0, 0, 100, 50 clipped by 0, 10, 100, 200
    // leaves 0, 10, 100, 50. No overlap means nothing to move, which counts as success.
    if (ClipRect && !IntersectRect(R, R, *ClipRect))
        return true;
    R.Offset(C->NCClientRect().Left, C->NCClientRect().Top);
    // Qt moves the painted pixels only of a window that paints all of them itself; the window
    // counts as one for the time of the scroll when it fills its client area with its colour.
    const bool Opaque = C->Color() != clNone && !C->ControlStyle().Contains(csParentBackground);
    const bool WasOpaque = C->testAttribute(Qt::WA_OpaquePaintEvent);
    if (Opaque && !WasOpaque)
        C->setAttribute(Qt::WA_OpaquePaintEvent, true);
    C->QWidget::scroll(DX, DY, R.ToQRect());
    // Only an attribute set by this call is taken back, so a control that was opaque before stays
    // so.
    if (Opaque && !WasOpaque)
        C->setAttribute(Qt::WA_OpaquePaintEvent, false);
    return true;
}

namespace {
TMessageBeepHook &BeepHook()
{
    static TMessageBeepHook Hook;
    return Hook;
}
} // namespace

bool MessageBeep(UINT Type)
{
    if (const TMessageBeepHook &Hook = BeepHook()) {
        Hook(Type);
        return true;
    }
    // The beep needs a QApplication. With a plain QCoreApplication, or no application object, the
    // call stays silent and still returns true.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
    return true;
}

TMessageBeepHook SetMessageBeepHook(TMessageBeepHook Hook)
{
    // The former hook is handed back so the caller can reinstall it later. Installing an empty
    // hook brings back the Qt beep.
    TMessageBeepHook Previous = std::move(BeepHook());
    BeepHook() = std::move(Hook);
    return Previous;
}

TCustomForm *GetParentForm(TControl *Control, bool TopForm)
{
    if (!Control)
        return nullptr;
    // Without TopForm the climb stops at the first form, which may be Control itself. With TopForm
    // it goes on to the outermost parent, and the result is nullptr if that is not a form.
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
    // The bound keeps i + 1 inside the caption, so a trailing ampersand marks nothing and an empty
    // caption never enters the loop.
    for (int i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != QLatin1Char('&'))
            continue;
        if (Caption[i + 1] == QLatin1Char('&')) {
            // A doubled ampersand is a literal one, and both characters are skipped. In "A && &B"
            // the pair is passed over and B is the accelerator.
            ++i;
            continue;
        }
        // The first single ampersand decides the result, and later ones are not looked at. Both
        // sides are upper-cased, so "&open" matches the key code of O.
        return Caption[i + 1].toUpper().unicode() == QChar(char16_t(VK)).toUpper().unicode();
    }
    return false;
}
