// The scrolling view base: offsets, ranges, the window scroll bars, update batches, states and
// the mouse dispatch. Auto-scroll and panning are in ZPPBaseViewerPanning.cpp, the drawing
// helpers and the hint in ZPPBaseViewerDraw.cpp.
#include "package/timetable/ZPPBaseViewer.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/ScrollBars.h"
#include "platform/WindowTimers.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <cstdlib>

// ---------------------------------------------------------------------------------------------
// TScrollBarOptions

void TScrollBarOptions::Assign(TPersistent *Source)
{
    // The two settings that shape the window go through their setters, so each one that differs
    // rebuilds the owner's window. The increments are copied straight, as the source holds them
    // within range already. A source of another type is left to the inherited Assign.
    if (auto *S = dynamic_cast<TScrollBarOptions *>(Source)) {
        SetAlwaysVisible(S->FAlwaysVisible);
        FHorizontalIncrement = S->FHorizontalIncrement;
        SetScrollBars(S->FScrollBars);
        FVerticalIncrement = S->FVerticalIncrement;
        return;
    }
    TPersistent::Assign(Source);
}

TPersistent *TScrollBarOptions::GetOwner() const
{
    return FOwner;
}

// Does nothing without an owner, while the owner is loading, or before its window exists. The new
// value is then merely stored, and CreateParams and CreateWnd read it when the window is made.
void TScrollBarOptions::RecreateOwner()
{
    if (!FOwner || FOwner->ComponentState().Contains(csLoading) || !FOwner->HandleAllocated())
        return;
    // The platform keeps the handle and runs the window styles again (CreateParams); the bars
    // follow them as a new window's would.
    FOwner->RecreateWnd();
    FOwner->UpdateScrollBars(true);
}

void TScrollBarOptions::SetAlwaysVisible(bool Value)
{
    if (Value == FAlwaysVisible)
        return;
    FAlwaysVisible = Value;
    RecreateOwner();
}

void TScrollBarOptions::SetScrollBars(TScrollStyle Value)
{
    if (Value == FScrollBars)
        return;
    FScrollBars = Value;
    RecreateOwner();
}

void TScrollBarOptions::SetHorizontalIncrement(TScrollBarInc Value)
{
    // The lower limit keeps the arrows working: 0 is stored as 1, so a click still moves the
    // content. 40000 is stored as 32767.
    FHorizontalIncrement = std::clamp(Value, 1, 32767);
}

void TScrollBarOptions::SetVerticalIncrement(TScrollBarInc Value)
{
    FVerticalIncrement = std::clamp(Value, 1, 32767);
}

// ---------------------------------------------------------------------------------------------
// TZPPBaseViewer: life

TZPPBaseViewer::TZPPBaseViewer(TComponent *AOwner)
    : TZpLabeledEditControlWithCanvas(AOwner), FScrollBarOptions(std::make_unique<TScrollBarOptions>(this))
{
    FClassCanUseEnter = false;
    // The viewer paints its own background in its own colour, not in the state colours.
    FDontUseSetAColor = true;
    SetColor(TColor(0xF0F0F0));
    SetTabStop(true);
    SetBounds(Left(), Top(), 250, 21);
}

TZPPBaseViewer::~TZPPBaseViewer()
{
    *FAlive = false;
    OnScroll = nullptr;
    // From here on UpdateXRange and UpdateYRange return at once, and BeginUpdate and EndUpdate
    // call no hooks. The scroll-bar options are released last because the offset and bar code
    // reads them without a null check.
    DestroyingStarted();
    StopWheelPanning();
    FScrollBarOptions.reset();
}

void TZPPBaseViewer::DestroyingStarted()
{
    ChangeStates({xcsDestroying});
}

// Exclude is applied last, so a state named in both sets ends up off. FOldStates reaches back one
// call only: a second call overwrites it, even when that call changes nothing.
void TZPPBaseViewer::ChangeStates(TZPPBaseViewerStates Include, TZPPBaseViewerStates Exclude)
{
    FOldStates = FStates;
    FStates = (FStates | Include) - Exclude;
}

void TZPPBaseViewer::Loaded()
{
    TZpLabeledEditControlWithCanvas::Loaded();
    UpdateXRange();
    UpdateYRange();
}

void TZPPBaseViewer::CreateParams(TCreateParams &Params)
{
    TZpLabeledEditControlWithCanvas::CreateParams(Params);
    Params.Style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    const TScrollStyle Bars = FScrollBarOptions ? FScrollBarOptions->ScrollBars() : TScrollStyle::ssBoth;
    if (Bars == TScrollStyle::ssHorizontal || Bars == TScrollStyle::ssBoth)
        Params.Style |= WS_HSCROLL;
    if (Bars == TScrollStyle::ssVertical || Bars == TScrollStyle::ssBoth)
        Params.Style |= WS_VSCROLL;
    // The flags must agree with the styles just set, because the WScroll and WOScroll sizes use
    // them to decide whether a bar's thickness is already missing from the client area.
    FVScrollVisible = Bars == TScrollStyle::ssVertical || Bars == TScrollStyle::ssBoth;
    FHScrollVisible = Bars == TScrollStyle::ssHorizontal || Bars == TScrollStyle::ssBoth;
}

void TZPPBaseViewer::CreateWnd()
{
    const TScrollStyle Bars = FScrollBarOptions->ScrollBars();
    FVScrollVisible = Bars == TScrollStyle::ssVertical || Bars == TScrollStyle::ssBoth;
    FHScrollVisible = Bars == TScrollStyle::ssHorizontal || Bars == TScrollStyle::ssBoth;
    // While this state is set, WMSize does only the inherited work, so sizes that arrive during
    // creation do not touch the bars. The state is taken off even when creation fails, and the
    // bars are then set once for the finished window.
    ChangeStates({xcsWindowCreating});
    TryFinally([this] { TZpLabeledEditControlWithCanvas::CreateWnd(); },
        [this] { ChangeStates({}, {xcsWindowCreating}); });
    UpdateScrollBars(true);
}

void TZPPBaseViewer::Clear()
{
    TZpLabeledEditControlWithCanvas::Clear();
    if (!HandleAllocated())
        return;
    // Safe to do before the ranges are renewed: whatever the old ranges are, the clamp in
    // SetXYOffset leaves (0, 0) as it is.
    SetXYOffset(TPoint(0, 0));
    UpdateXRange();
    UpdateYRange();
    UpdateScrollBars(true);
    Invalidate();
}

void TZPPBaseViewer::Paint()
{
    // The base draws nothing here. It only records the area to be repainted, for descendants that
    // limit their drawing to it.
    FClipRect = Canvas()->ClipRect();
}

void TZPPBaseViewer::Update()
{
    if (IsDestroying() || !isVisible())
        return;
    // The pending update of the window, delivered now.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

// ---------------------------------------------------------------------------------------------
// Sizes of the scrolling area

void TZPPBaseViewer::DoWMSizeWORecursion(TMessage &)
{
    InvalidateFrameAndClient();
}

void TZPPBaseViewer::InvalidateFrameAndClient()
{
    // RDW_FRAME adds the non-client area, where the window's scroll bars are drawn.
    if (HandleAllocated())
        RedrawWindow(Handle(), nullptr, 0, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE | RDW_NOCHILDREN);
}

bool TZPPBaseViewer::CanDragIt(int, int)
{
    return true;
}

int TZPPBaseViewer::GetClientSXActual()
{
    return ClientWidth();
}

int TZPPBaseViewer::GetClientSYActual()
{
    return ClientHeight();
}

TRect TZPPBaseViewer::GetClientRectActual()
{
    return GetComponentClientRectActual();
}

TRect TZPPBaseViewer::GetComponentClientRectActual()
{
    return TRect(0, 0, ClientWidth(), ClientHeight());
}

void TZPPBaseViewer::DeltaScroll(int, int) {}

bool TZPPBaseViewer::CanShowHint(const TPoint &, TRect &, TRect &, void *&)
{
    return false;
}

// A visible vertical bar has already been taken out of the client width, a hidden one has not.
// With a 17-pixel bar and a width of 500, a visible bar gives 500 here and 517 from
// GetClientSXWOScroll; a hidden one gives 483 and 500.
int TZPPBaseViewer::GetClientSXWScroll()
{
    if (FVScrollVisible)
        return GetClientSXActual();
    return GetClientSXActual() - GetSystemMetricsForDpi(SM_CXVSCROLL, CurrentPPI());
}

int TZPPBaseViewer::GetClientSXWOScroll()
{
    if (!FVScrollVisible)
        return GetClientSXActual();
    return GetClientSXActual() + GetSystemMetricsForDpi(SM_CXVSCROLL, CurrentPPI());
}

// The heights depend on the horizontal bar, as the widths depend on the vertical one. Mixing up
// the two flags would spoil the test for whether a bar is needed.
int TZPPBaseViewer::GetClientSYWScroll()
{
    if (FHScrollVisible)
        return GetClientSYActual();
    return GetClientSYActual() - GetSystemMetricsForDpi(SM_CYHSCROLL, CurrentPPI());
}

int TZPPBaseViewer::GetClientSYWOScroll()
{
    if (!FHScrollVisible)
        return GetClientSYActual();
    return GetClientSYActual() + GetSystemMetricsForDpi(SM_CYHSCROLL, CurrentPPI());
}

void TZPPBaseViewer::SetLineCellSY(int V)
{
    FLineCellSY = V;
    FAutoScrollThreshold = V;
}

void TZPPBaseViewer::SetAutoScrollInterval(TAutoScrollInterval Value)
{
    FAutoScrollInterval = std::clamp(Value, 1, 1000);
}

// ---------------------------------------------------------------------------------------------
// Offsets, ranges and the scroll bars

void TZPPBaseViewer::SetXYOffset(const TPoint &P)
{
    int X = P.X, Y = P.Y;
    // The lower limit comes first and 0 last, so content smaller than the area settles at 0. With
    // an area of 300 and a range of 1000, -800 becomes -700. With a range of 200, -50 is first
    // raised to 100 and then cut to 0.
    if (X < GetClientSXActual() - FXRange)
        X = GetClientSXActual() - FXRange;
    if (X > 0)
        X = 0;
    if (Y < GetClientSYActual() - FYRange)
        Y = GetClientSYActual() - FYRange;
    if (Y > 0)
        Y = 0;
    const int DX = X - FXOffset, DY = Y - FYOffset;
    if (DX != 0 || DY != 0) {
        // The offsets are stored before anything else is called. DeltaScroll sees the new values,
        // and when the bar updates below call back into SetXYOffset the difference is 0, which
        // ends the recursion. Such a nested call still fires OnScroll, so one scroll step can fire
        // it more than once.
        FXOffset = X;
        FYOffset = Y;
        // Inside an update batch only the numbers change. No pixels are moved, since EndUpdate
        // repaints the whole client area.
        if (!FStates.Contains(xcsUpdating)) {
            DeltaScroll(DX, DY);
            if (HandleAllocated())
                UpdateWindow(Handle());
        }
        const TScrollStyle Bars = FScrollBarOptions->ScrollBars();
        const bool Horizontal = Bars == TScrollStyle::ssHorizontal || Bars == TScrollStyle::ssBoth;
        // While sizing, WMSize is already updating both bars, so they are not started again from
        // here.
        if (DX != 0 && !FStates.Contains(xcsSizing) && Horizontal)
            UpdateHorizontalScrollBar(true);
        // The vertical bar is left alone while its thumb is dragged; SB_ENDSCROLL brings it up to
        // date. The horizontal bar has no such exception and follows every step.
        if (DY != 0 && !FStates.Contains(xcsSizing) && !FStates.Contains(xcsThumbTracking))
            UpdateVerticalScrollBar(true);
    }
    if (OnScroll && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDesigning))
        OnScroll(this);
}

void TZPPBaseViewer::UpdateRange()
{
    UpdateXRange();
    UpdateYRange();
}

void TZPPBaseViewer::UpdateXRange()
{
    if (FStates.Contains(xcsDestroying) || !HandleAllocated())
        return;
    FXRange = GetUpdatedXRange();
    // This also pulls the offset back into the new range. With an area of 300 and an offset of
    // -700, a range that shrinks from 1000 to 400 leaves the offset at -100. Inside a batch the
    // bar update returns early, so that correction waits for EndUpdate.
    UpdateHorizontalScrollBar(true);
    Invalidate();
}

void TZPPBaseViewer::UpdateYRange()
{
    if (FStates.Contains(xcsDestroying) || !HandleAllocated())
        return;
    FYRange = GetUpdatedYRange();
    UpdateVerticalScrollBar(true);
    Invalidate();
}

void TZPPBaseViewer::UpdateScrollBars(bool DoRepaint)
{
    if (!Parent())
        return;
    UpdateHorizontalScrollBar(DoRepaint);
    UpdateVerticalScrollBar(DoRepaint);
}

// Decides whether the bar is needed, writes range, page and position to the window, then takes the
// offset back from the position the window accepted. The bar and FXOffset therefore agree on
// return.
void TZPPBaseViewer::UpdateHorizontalScrollBar(bool DoRepaint)
{
    if (FStates.Contains(xcsUpdating) || !HandleAllocated())
        return;
    const TScrollStyle Bars = FScrollBarOptions->ScrollBars();
    TScrollInfo SI;
    if (Bars != TScrollStyle::ssHorizontal && Bars != TScrollStyle::ssBoth) {
        FHScrollVisible = false;
        SI.fMask = SIF_ALL;
        SetScrollInfo(Handle(), SB_HORZ, SI, false);
        // Without a bar the content can still be scrolled, so the offset is clamped against the
        // current range all the same.
        SetXOffset(FXOffset);
        return;
    }
    SI.fMask = SIF_ALL;
    GetScrollInfo(Handle(), SB_HORZ, SI);
    const bool Always = FScrollBarOptions->AlwaysVisible();
    // The bars depend on each other, because one takes room from the other's direction. With an
    // area of 500 by 300, no bars yet, a bar thickness of 17 and content of 490 by 400, the width
    // fits at first. The height needs a vertical bar, which leaves 483 for 490, so the horizontal
    // bar is needed too.
    const bool Needed = GetClientSXWOScroll() < FXRange ||
                        (GetClientSYWOScroll() < FYRange && GetClientSXWScroll() < FXRange) || Always;
    if (Needed) {
        FHScrollVisible = true;
        SI.nMin = 0;
        SI.nMax = FXRange;
        // Positions count up from 0 while offsets count down: an offset of -120 is position 120.
        SI.nPos = -FXOffset;
        // One more than the scrolling width: the largest position is range - width, as the clamp.
        SI.nPage = UINT(std::max(0, GetClientSXActual() + 1));
        // With this flag Windows disables a bar that has nothing to scroll instead of hiding it.
        SI.fMask = SIF_ALL | (Always ? SIF_DISABLENOSCROLL : 0);
        SetScrollInfo(Handle(), SB_HORZ, SI, DoRepaint);
    } else {
        FHScrollVisible = false;
        SI.nMin = SI.nMax = SI.nPos = 0;
        SI.nPage = 0;
        SI.fMask = SIF_ALL;
        SetScrollInfo(Handle(), SB_HORZ, SI, false);
    }
    // The window limits the position to what range and page allow, so the accepted value is read
    // back. For a bar that is not needed it is 0, which returns the content to its left edge.
    SI.fMask = SIF_POS;
    GetScrollInfo(Handle(), SB_HORZ, SI);
    SetXOffset(-SI.nPos);
}

void TZPPBaseViewer::UpdateVerticalScrollBar(bool DoRepaint)
{
    if (FStates.Contains(xcsUpdating) || !HandleAllocated())
        return;
    const TScrollStyle Bars = FScrollBarOptions->ScrollBars();
    TScrollInfo SI;
    if (Bars != TScrollStyle::ssVertical && Bars != TScrollStyle::ssBoth) {
        FVScrollVisible = false;
        SI.fMask = SIF_ALL;
        SetScrollInfo(Handle(), SB_VERT, SI, false);
        SetYOffset(FYOffset);
        return;
    }
    SI.fMask = SIF_ALL;
    GetScrollInfo(Handle(), SB_VERT, SI);
    const bool Always = FScrollBarOptions->AlwaysVisible();
    // The mirror of the horizontal test. With an area of 500 by 300 without bars and content of
    // 600 by 290, the horizontal bar leaves 283 for 290, so the vertical bar is needed as well.
    const bool Needed = GetClientSYWOScroll() < FYRange ||
                        (GetClientSXWOScroll() < FXRange && GetClientSYWScroll() < FYRange) || Always;
    if (Needed) {
        FVScrollVisible = true;
        SI.nMin = 0;
        SI.nMax = FYRange;
        SI.nPos = -FYOffset;
        SI.nPage = UINT(std::max(0, GetClientSYActual() + 1));
        SI.fMask = SIF_ALL | (Always ? SIF_DISABLENOSCROLL : 0);
        SetScrollInfo(Handle(), SB_VERT, SI, DoRepaint);
    } else {
        FVScrollVisible = false;
        SI.nMin = SI.nMax = SI.nPos = 0;
        SI.nPage = 0;
        SI.fMask = SIF_ALL;
        SetScrollInfo(Handle(), SB_VERT, SI, false);
    }
    SI.fMask = SIF_POS;
    GetScrollInfo(Handle(), SB_VERT, SI);
    SetYOffset(-SI.nPos);
}

// ---------------------------------------------------------------------------------------------
// Update batches and states

void TZPPBaseViewer::BeginUpdate()
{
    // Only the outermost call switches redrawing off and runs the hook. The hook runs while the
    // count is still 0 and before xcsUpdating is set.
    if (!FStates.Contains(xcsDestroying) && FUpdateCount == 0) {
        SetUpdateState(true);
        DoBeginUpdate();
    }
    ++FUpdateCount;
    ChangeStates({xcsUpdating});
}

void TZPPBaseViewer::EndUpdate()
{
    if (!FStates.Contains(xcsDestroying) && FUpdateCount == 1)
        BeforeEndUpdate();
    // An EndUpdate without its BeginUpdate leaves the count at 0 instead of making it negative.
    if (FUpdateCount > 0)
        --FUpdateCount;
    // After two BeginUpdate calls, the first EndUpdate lowers the count from 2 to 1 and stops
    // here; the second reaches 0 and goes on to close the batch.
    if (FStates.Contains(xcsDestroying) || FUpdateCount > 0 || !FStates.Contains(xcsUpdating))
        return;
    // This must come before the range updates below, because the bar updates return at once while
    // xcsUpdating is set. DoEndUpdate already runs outside the batch state, but with redrawing
    // still off.
    ChangeStates({}, {xcsUpdating});
    DoEndUpdate();
    SetUpdateState(false);
    UpdateXRange();
    UpdateYRange();
    if (HandleAllocated()) {
        UpdateScrollBars(true);
        Invalidate();
    }
}

void TZPPBaseViewer::SetUpdateState(bool Updating)
{
    // On Windows, WM_SETREDRAW with 1 also gives the window its visible style, so a hidden viewer
    // must not be sent it.
    if (Visible() && HandleAllocated())
        Perform(WM_SETREDRAW, Updating ? 0 : 1, 0);
}

void TZPPBaseViewer::DragPending()
{
    ChangeStates({xcsDragPending}, {xcsDragging});
}

// Only the running drag ends here. A pending one stays until it starts or the left button comes
// up.
void TZPPBaseViewer::DragStop()
{
    ChangeStates({}, {xcsDragging});
}

void TZPPBaseViewer::StopTimer(UINT_PTR ID)
{
    if (HandleAllocated())
        KillTimer(Handle(), ID);
}

// ---------------------------------------------------------------------------------------------
// Messages

void TZPPBaseViewer::Dispatch(TMessage &Message)
{
    // Scroll and timer messages end here and do not reach the inherited dispatch. For double
    // clicks the inherited handling runs first and the hook after it.
    switch (Message.Msg) {
    case WM_HSCROLL: WMHScroll(Message); return;
    case WM_VSCROLL: WMVScroll(Message); return;
    case WM_TIMER: WMTimer(Message); return;
    case WM_CANCELMODE:
        StopTimer(1);
        TZpLabeledEditControlWithCanvas::Dispatch(Message);
        return;
    case WM_MBUTTONDBLCLK:
        TZpLabeledEditControlWithCanvas::Dispatch(Message);
        HandleMouseDblClickM(Message);
        return;
    case WM_RBUTTONDBLCLK:
        TZpLabeledEditControlWithCanvas::Dispatch(Message);
        HandleMouseDblClickR(Message);
        return;
    default: TZpLabeledEditControlWithCanvas::Dispatch(Message); return;
    }
}

void TZPPBaseViewer::WMEraseBkgnd(TMessage &Message)
{
    // Reports the background as erased, which avoids flicker. The painting code must therefore
    // cover the whole invalid area itself.
    Message.Result = 1;
}

void TZPPBaseViewer::WMSize(TMessage &Message)
{
    TZpLabeledEditControlWithCanvas::WMSize(Message);
    // Showing or hiding a bar changes the client size and can send another WM_SIZE from inside
    // this one. The xcsSizing test stops that nested message after the inherited part.
    if (!HandleAllocated() || FStates.Contains(xcsWindowCreating) || FStates.Contains(xcsSizing) ||
        ClientHeight() <= 0)
        return;
    ChangeStates({xcsSizing});
    TryFinally(
        [&] {
            // Growing the window can leave a gap past the end of the content, and the bar updates
            // close it. With a range of 1000 and an offset of -700, growing from 300 to 500 moves
            // the offset to -500.
            UpdateScrollBars(true);
            Invalidate();
            DoWMSizeWORecursion(Message);
        },
        [this] { ChangeStates({}, {xcsSizing}); });
}

void TZPPBaseViewer::WMKillFocus(TMessage &Message)
{
    TZpLabeledEditControlWithCanvas::WMKillFocus(Message);
    StopWheelPanning();
    StopTimer(1);
    ChangeStates({}, {xcsScrollPending, xcsScrolling});
    // An inactive child form of a multi-document form forgets its active control.
    TCustomForm *Form = GetParentForm(this, true);
    if (Form && Form->FormStyle() == fsMDIChild && !Form->Active())
        Form->SetActiveControl(nullptr);
}

// Serves both directions, as Windows gives the left and right codes the same numbers as up and
// down. The new offset is not limited here, because SetXYOffset clamps it: a line up from -10 by
// 20 gives 10 and ends at 0, and SB_BOTTOM's -Range ends at area minus range.
void TZPPBaseViewer::ScrollMessage(TMessage &Message, bool Vertical)
{
    const int Code = LOWORD(Message.WParam);
    const int Offset = Vertical ? FYOffset : FXOffset;
    const int Increment =
        Vertical ? FScrollBarOptions->VerticalIncrement() : FScrollBarOptions->HorizontalIncrement();
    const int Page = Vertical ? GetClientSYActual() : GetClientSXActual();
    const int Range = Vertical ? FYRange : FXRange;
    int NewOffset = Offset;
    switch (Code) {
    case SB_LINEUP: NewOffset = Offset + Increment; break;
    case SB_LINEDOWN: NewOffset = Offset - Increment; break;
    case SB_PAGEUP: NewOffset = Offset + Page; break;
    case SB_PAGEDOWN: NewOffset = Offset - Page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        ChangeStates({xcsThumbTracking});
        TScrollInfo SI;
        SI.fMask = SIF_TRACKPOS;
        // The message itself carries only 16 bits of the thumb position, so the full one is asked
        // from the window. Longer content would otherwise jump.
        GetScrollInfo(Handle(), Vertical ? SB_VERT : SB_HORZ, SI);
        NewOffset = -SI.nTrackPos;
        break;
    }
    case SB_TOP: NewOffset = 0; break;
    case SB_BOTTOM: NewOffset = -Range; break;
    case SB_ENDSCROLL:
        // The state goes first, so that the vertical bar, held back during the drag, can be
        // updated again.
        ChangeStates({}, {xcsThumbTracking});
        if (Vertical) {
            UpdateScrollBars(true);
            InvalidateFrameAndClient();
        } else {
            UpdateHorizontalScrollBar(false);
        }
        Message.Result = 0;
        return;
    default: Message.Result = 0; return;
    }
    if (Vertical)
        SetYOffset(NewOffset);
    else
        SetXOffset(NewOffset);
    Message.Result = 0;
}

void TZPPBaseViewer::WMHScroll(TMessage &Message)
{
    ScrollMessage(Message, false);
}

void TZPPBaseViewer::WMVScroll(TMessage &Message)
{
    ScrollMessage(Message, true);
}

bool TZPPBaseViewer::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    // The events are asked only when the inherited handling declines. Returning true uses up the
    // wheel turn, and CMMouseWheel then does not scroll.
    bool Handled = TZpLabeledEditControlWithCanvas::DoMouseWheel(Shift, WheelDelta, MousePos);
    if (!Handled) {
        if (WheelDelta < 0 && OnMouseWheelDown)
            OnMouseWheelDown(this, Shift, MousePos, Handled);
        else if (WheelDelta > 0 && OnMouseWheelUp)
            OnMouseWheelUp(this, Shift, MousePos, Handled);
    }
    return Handled;
}

void TZPPBaseViewer::CMMouseWheel(TMessage &Message)
{
    StopWheelPanning();
    const TShiftState Shift = KeysToShiftState(WPARAM(LOWORD(Message.WParam)));
    // The high word is signed: 0xFF88 must be read as -120. Without the cast it would be 65416,
    // and a turn down would scroll up.
    const int Delta = int(std::int16_t(HIWORD(Message.WParam)));
    if (DoMouseWheel(Shift, Delta, SmallPointToPoint(Message.LParam))) {
        Message.Result = 1;
        return;
    }
    Message.Result = 1;
    // Whole pages of cells with Ctrl; a view whose cells are not set yet has none to scroll by.
    auto Cells = [](int Size, int Cell) { return Cell > 0 ? Size / Cell : 0; };
    // The wheel scrolls sideways with Shift, and also without it when the content's height fits
    // the area.
    if (!Shift.Contains(ssShift) && GetClientSYActual() < FYRange) {
        // With Ctrl, a height of 300 and cells of 20 make 15 cells, so a delta of -120 lowers the
        // offset by 15 * 20 = 300. Multiplying before dividing keeps part of a notch: a delta of
        // 60 gives 7 cells.
        const int Count = Shift.Contains(ssCtrl) ? Cells(ClientHeight(), FLineCellSY) * Delta / 120
                                                 : GetScrollCount(Delta, 1);
        SetYOffset(FYOffset + Count * FLineCellSY);
    } else {
        const int Count = Shift.Contains(ssCtrl) ? Cells(ClientWidth(), FLineCellSX) * Delta / 120 : Delta / 120;
        SetXOffset(FXOffset + Count * FLineCellSX);
    }
}

void TZPPBaseViewer::CMMouseLeave(TMessage &Message)
{
    // Wheel panning goes on with the pointer outside the viewer, so its timer must survive.
    // Otherwise timer 1 belongs to auto-scrolling, which ends here.
    if (!FStates.Contains(xcsWheelPanning) && !FStates.Contains(xcsWheelScrolling)) {
        StopTimer(1);
        ChangeStates({}, {xcsScrollPending, xcsScrolling});
    }
    TZpLabeledEditControlWithCanvas::CMMouseLeave(Message);
}

// ---------------------------------------------------------------------------------------------
// The mouse

void TZPPBaseViewer::WMLButtonDown(TMessage &Message)
{
    const TPoint P = SmallPointToPoint(Message.LParam);
    ChangeStates({xcsLeftButtonDown});
    // During HandleMouseDownL this holds the present press and FLastClickPosL still the one
    // before. Afterwards both hold the present press, from which MouseMove measures the drag
    // distance.
    FNewClickPosL = P;
    TZpLabeledEditControlWithCanvas::WMLButtonDown(Message);
    if (!Focused() && CanFocus())
        SetFocus();
    HandleMouseDownL(Message);
    FLastClickPosL = P;
}

void TZPPBaseViewer::WMLButtonUp(TMessage &Message)
{
    // A pending drag ends with the button too: no drag may start from a later move without it.
    ChangeStates({}, {xcsScrollPending, xcsScrolling, xcsDragPending, xcsDragging, xcsLeftButtonDown});
    // The button and drag states are already off here. A handler that needs to know whether a drag
    // was running finds it in OldStates.
    HandleMouseUpL(Message);
    StopTimer(1);
    TZpLabeledEditControlWithCanvas::WMLButtonUp(Message);
}

void TZPPBaseViewer::WMLButtonDblClk(TMessage &Message)
{
    TZpLabeledEditControlWithCanvas::WMLButtonDblClk(Message);
    HandleMouseDblClickL(Message);
}

void TZPPBaseViewer::WMMButtonDown(TMessage &Message)
{
    const TPoint P = SmallPointToPoint(Message.LParam);
    ChangeStates({xcsMiddleButtonDown});
    FNewClickPosM = P;
    TZpLabeledEditControlWithCanvas::WMMButtonDown(Message);
    HandleMouseDownM(Message);
    // A press while panning ends it, and so does a press when the content fits in both directions.
    // The hook has run by now, so a change it makes to the states or ranges counts.
    const bool Panning = FStates.Contains(xcsWheelPanning) || FStates.Contains(xcsWheelScrolling);
    if (!Panning && (GetClientSXActual() < FXRange || GetClientSYActual() < FYRange)) {
        FLastClickPosM = P;
        StartWheelPanning(P);
    } else {
        StopWheelPanning();
    }
}

void TZPPBaseViewer::WMMButtonUp(TMessage &Message)
{
    ChangeStates({}, {xcsMiddleButtonDown});
    HandleMouseUpM(Message);
    // With neither state set this is an ordinary release. xcsWheelScrolling still set means the
    // pointer stayed within the threshold, and that state alone then keeps panning alive. If
    // MouseMove has removed it, the button was dragged and its release stops panning.
    if (!FStates.Contains(xcsWheelPanning) && !FStates.Contains(xcsWheelScrolling))
        TZpLabeledEditControlWithCanvas::WMMButtonUp(Message);
    else if (FStates.Contains(xcsWheelScrolling))
        ChangeStates({}, {xcsWheelPanning}); // a click: panning goes on until the next press
    else
        StopWheelPanning();
}

void TZPPBaseViewer::WMRButtonDown(TMessage &Message)
{
    const TPoint P = SmallPointToPoint(Message.LParam);
    ChangeStates({xcsRightButtonDown});
    FNewClickPosR = P;
    TZpLabeledEditControlWithCanvas::WMRButtonDown(Message);
    HandleMouseDownR(Message);
    FLastClickPosR = P;
}

void TZPPBaseViewer::WMRButtonUp(TMessage &Message)
{
    CallApplicationCancelHint();
    ChangeStates({}, {xcsRightButtonDown});
    HandleMouseUpR(Message);
    TZpLabeledEditControlWithCanvas::WMRButtonUp(Message);
}

void TZPPBaseViewer::WMMouseMove(TMessage &Message)
{
    TZpLabeledEditControlWithCanvas::WMMouseMove(Message);
    HandleMouseMove(Message);
}

void TZPPBaseViewer::MouseMove(TShiftState Shift, int X, int Y)
{
    const int Threshold = GetMouseDragThreshold();
    if (FStates.Contains(xcsDragPending)) {
        // Either axis is enough. With a threshold of 4, a press at (100, 100) starts no drag at
        // (103, 103) but does at (104, 100).
        const bool Far = std::abs(X - FLastClickPosL.X) >= Threshold || std::abs(Y - FLastClickPosL.Y) >= Threshold;
        if (Far && CanDragIt(X, Y)) {
            // DoBeginDrag runs while the drag is still marked as pending. When CanDragIt refuses,
            // the pending state stays and the next move asks again.
            DoBeginDrag();
            ChangeStates({xcsDragging}, {xcsDragPending});
        } else {
            ChangeStates({}, {xcsDragging});
        }
    }
    if (FStates.Contains(xcsWheelPanning) && FStates.Contains(xcsWheelScrolling) &&
        (std::abs(X - FLastClickPosM.X) >= Threshold || std::abs(Y - FLastClickPosM.Y) >= Threshold))
        ChangeStates({}, {xcsWheelScrolling}); // the middle button is dragged: its release ends panning
    if (CanAutoScroll())
        DoAutoScroll(X, Y);
    if (FStates.Contains(xcsWheelPanning) || FStates.Contains(xcsWheelScrolling))
        AdjustPanningCursor(X, Y);
    TZpLabeledEditControlWithCanvas::MouseMove(Shift, X, Y);
}
