// The scrolling container: its bars, automatic ranges, scroll and wheel messages, scrolling into
// view, mouse-drag scrolling with inertia and the pan gesture.
#include "package/visual/ZpScrollingWinControl.h"

#include "package/visual/ZpContainerSeams.h"
#include "platform/Application.h"
#include "platform/ScrollBars.h"
#include "platform/Threads.h"

#include <QApplication>
#include <QGestureEvent>
#include <QPanGesture>

#include <cmath>
#include <cstdlib>

bool MyApplicationProcessPaintMessage(TMessage &)
{
    // The paints the window system has waiting now, and nothing else: input, timers and a quit
    // request stay in the queue for the main loop. From inside a paint (a control that sizes
    // itself while it paints moves the bars) they wait for the main loop too.
    if (PaintInProgress())
        return false;
    // Posted update requests go first, for whichever receiver they wait; the loop below then asks
    // the visible top-level windows directly, which makes Qt paint their dirty regions before this
    // call returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    for (QWidget *W : QApplication::topLevelWidgets())
        if (W->isVisible()) {
            QEvent Update(QEvent::UpdateRequest);
            QApplication::sendEvent(W, &Update);
        }
    return false;
}

void MyApplicationProcessPaintMessages()
{
    TMessage Msg{};
    // The false answer ends the loop at the first test, so one call here is one paint pass. Msg
    // stays zeroed and serves just the signature.
    while (MyApplicationProcessPaintMessage(Msg)) {
    }
}

namespace {

// Marks FSetPosPt as empty. It must lie outside the values a caller may ask for; 0 or -1 would not
// do, since SetPosition takes requests before they are limited. The header starts the field with
// the same number.
constexpr int cNoPositionPending = -9999999;

// Sets a guard flag for the scope and clears it again, also when the scope is left by an exception.
struct TFlagScope
{
    explicit TFlagScope(bool &AFlag) : Flag(AFlag) { Flag = true; }
    // Writes false, not the value found on entry, so a scope leaves its flag clear whatever it was
    // before.
    ~TFlagScope() { Flag = false; }
    bool &Flag;
};

int RoundToInt(double V)
{
    // With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(V));
}

} // namespace

// ---------------------------------------------------------------------------------------------

TZpControlScrollBar::TZpControlScrollBar(TZpScrollingWinControl *AControl, TScrollBarKind AKind)
    : FControl(AControl), FKind(AKind)
{
}

// Painting inside ApplyPosition can run code that asks for another position. Such a nested request
// is just noted in FSetPosPt and taken up when the running one is done. If 60 and then 70 are
// asked for while 50 is being applied, 70 follows 50 and 60 is dropped.
void TZpControlScrollBar::SetPosition(int Value)
{
    if (FLockSetPos) {
        FSetPosPt = Value;
        return;
    }
    // Clears what an earlier call may have left behind when an exception took it out of
    // ApplyPosition, so an old request is not replayed.
    FSetPosPt = cNoPositionPending;
    {
        const TFlagScope Lock(FLockSetPos);
        ApplyPosition(Value);
    }
    // The lock is already released here, so the waiting value takes the full path again. The field
    // is emptied before the call because that call may collect a new request of its own.
    if (FSetPosPt != cNoPositionPending) {
        const int Pending = FSetPosPt;
        FSetPosPt = cNoPositionPending;
        SetPosition(Pending);
    }
}

void TZpControlScrollBar::ApplyPosition(int Value)
{
    // While the owner is being read, its range may not be known yet, so the value is stored
    // without limits and without moving children. The next Update passes it through SetPosition,
    // which limits it.
    if (FControl->ComponentState().Contains(csReading)) {
        FPosition = Value;
        return;
    }
    // FCalcRange is 0 for a hidden bar and until the first Update, so any request then ends at 0.
    const int New = std::clamp(Value, 0, std::max(0, FCalcRange));
    if (New != FPosition) {
        const int Old = FPosition;
        FPosition = New;
        // Children move against the position: going from 10 to 30 shifts them by -20. Their Left
        // and Top therefore hold scrolled coordinates, which CalcAutoRange has to undo.
        if (FKind == sbHorizontal)
            FControl->ScrollBy(Old - New, 0);
        else
            FControl->ScrollBy(0, Old - New);
    }
    if (FControl->HandleAllocated()) {
        const int Bar = FKind == sbHorizontal ? SB_HORZ : SB_VERT;
        // The window bar is written just when it differs, also if FPosition did not change, so a
        // bar that the window moved by itself is brought back in line.
        if (::GetScrollPos(FControl->Handle(), Bar) != FPosition)
            ::SetScrollPos(FControl->Handle(), Bar, FPosition, true);
    }
    // Paints the uncovered strip now, so the steps of a smooth scroll become visible one by one.
    // This is also where nested position requests can arise.
    MyApplicationProcessPaintMessages();
}

void TZpControlScrollBar::SetRange(int Value)
{
    // Automatic calculation goes through DoSetRange instead, since coming this way would switch
    // itself off. FScaled marks the range as one that ScaleScrollBars has to convert.
    FControl->FAutoScroll = false;
    FScaled = true;
    DoSetRange(Value);
}

void TZpControlScrollBar::DoSetRange(int Value)
{
    // A negative range counts as 0. UpdateScrollBars then derives the new largest position and
    // pulls the current one inside it; without a window this waits for CreateWnd.
    FRange = std::max(0, Value);
    FControl->UpdateScrollBars();
}

void TZpControlScrollBar::SetVisible(bool Value)
{
    FVisible = Value;
    FControl->UpdateScrollBars();
}

void TZpControlScrollBar::AssignTo(TPersistent *Dest)
{
    auto *D = dynamic_cast<TZpControlScrollBar *>(Dest);
    if (!D) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // The order matters: Visible and Range decide the largest position, so they must be in place
    // before Position is limited by it. SetRange also ends automatic ranges for the destination's
    // owner.
    D->FVisible = FVisible;
    D->SetRange(FRange);
    D->SetPosition(FPosition);
    D->FIncrement = FIncrement;
    D->FControl->UpdateScrollBars();
}

bool TZpControlScrollBar::IsScrollBarVisible() const
{
    const DWORD Bit = FKind == sbVertical ? WS_VSCROLL : WS_HSCROLL;
    return FVisible && (FControl->WindowStyle() & Bit);
}

bool TZpControlScrollBar::NeedsScrollBarVisible() const
{
    // Asks with the other bar taken as hidden, so the answer does not depend on whether that bar
    // happens to show at the moment.
    return ControlSize(false, false) < FRange;
}

void TZpControlScrollBar::ChangeBiDiPosition()
{
    if (FKind != sbHorizontal || !IsScrollBarVisible())
        return;
    // FRange lies beyond the largest position on purpose: SetPosition cuts it to FCalcRange, which
    // is the right end of the content.
    SetPosition(FControl->UseRightToLeftAlignment() ? FRange : 0);
}

// ControlSB true gives the client size as it is now. Otherwise the size is worked out as if the
// other bar were shown (AssumeSB true) or hidden (false), whatever its real state. With a client
// width of 183 beside a visible 17 pixel bar and no border, assuming it hidden gives 200 and
// assuming it shown gives 183.
int TZpControlScrollBar::ControlSize(bool ControlSB, bool AssumeSB) const
{
    const TZpControlScrollBar *Other =
        FKind == sbVertical ? FControl->FHorzScrollBar.get() : FControl->FVertScrollBar.get();
    const int BorderAdjust = (FControl->WindowStyle() & (WS_BORDER | WS_THICKFRAME)) ? 1 : 0;
    const int OtherWidth =
        GetSystemMetricsForDpi(FKind == sbVertical ? SM_CXHSCROLL : SM_CYVSCROLL, FControl->CurrentPPI());
    int Size = FKind == sbVertical ? FControl->ClientHeight() : FControl->ClientWidth();
    if (ControlSB || !Other)
        return Size;
    const bool OtherShown = Other->IsScrollBarVisible();
    if (AssumeSB && !OtherShown)
        Size -= OtherWidth - BorderAdjust;
    else if (!AssumeSB && OtherShown)
        Size += OtherWidth - BorderAdjust;
    return Size;
}

void TZpControlScrollBar::CalcAutoRange()
{
    if (!FControl->FAutoScroll)
        return;
    // An owner whose size follows its children has nothing to scroll, so the range is 0 and the
    // children are not looked at.
    if (!FControl->AutoScrollEnabled()) {
        DoSetRange(0);
        return;
    }
    // Left or top bound children push the range to their far edge, while right or bottom aligned
    // ones add up in AlignMargin, because their place depends on the range itself. Children that
    // stretch with the container count for nothing; otherwise the range could not shrink again.
    int NewRange = 0, AlignMargin = 0;
    for (int i = 0; i < FControl->ControlCount(); ++i) {
        TControl *C = FControl->Controls(i);
        if (!C->Visible())
            continue;
        const bool M = C->AlignWithMargins();
        const int MLeft = M ? C->Margins()->Left() : 0, MTop = M ? C->Margins()->Top() : 0;
        const int BoxW = C->Width() + (M ? C->Margins()->Left() + C->Margins()->Right() : 0);
        const int BoxH = C->Height() + (M ? C->Margins()->Top() + C->Margins()->Bottom() : 0);
        if (FKind == sbHorizontal) {
            if ((C->Align() == alNone && C->Anchors().Contains(akLeft) && !C->Anchors().Contains(akRight)) ||
                C->Align() == alLeft)
                NewRange = std::max(NewRange, FPosition + C->Left() - MLeft + BoxW);
            else if (C->Align() == alRight)
                AlignMargin += BoxW;
        } else {
            if ((C->Align() == alNone && C->Anchors().Contains(akTop) && !C->Anchors().Contains(akBottom)) ||
                C->Align() == alTop)
                NewRange = std::max(NewRange, FPosition + C->Top() - MTop + BoxH);
            else if (C->Align() == alBottom)
                AlignMargin += BoxH;
        }
    }
    DoSetRange(NewRange + AlignMargin + FMargin);
}

void TZpControlScrollBar::Update(bool ControlSB, bool AssumeSB)
{
    // Stays 0 for a hidden bar, which sends its position back to 0 further down.
    FCalcRange = 0;
    const int Size = ControlSize(ControlSB, AssumeSB);
    if (FVisible)
        FCalcRange = std::max(0, FRange - Size);
    TScrollInfo Info;
    Info.fMask = SIF_ALL;
    Info.nMin = 0;
    Info.nMax = FCalcRange > 0 ? FRange : 0;
    // A window bar's last position is nMax - nPage + 1, hence the extra one. Range 500 with size
    // 200 gives 500 - 201 + 1 = 300, the same as FCalcRange. With nMax 0 the page covers the whole
    // range and the bar disappears.
    Info.nPage = UINT(std::max(0, Size + 1));
    Info.nPos = FPosition;
    Info.nTrackPos = FPosition;
    SetScrollInfo(FControl->Handle(), FKind == sbHorizontal ? SB_HORZ : SB_VERT, Info, true);
    // Asks for the present position again so that a smaller limit takes effect and the children
    // move along.
    SetPosition(FPosition);
    // A page keeps a tenth of the view for orientation: a view of 200 gives 180. A smooth bar also
    // derives its line step from it, here 18, replacing an increment set by the program.
    FPageIncrement = std::clamp(ControlSize(true, false) * 9 / 10, 1, 32767);
    if (FSmooth)
        FIncrement = std::clamp(FPageIncrement / 10, 1, 32767);
}

void TZpControlScrollBar::ScrollStep(int Delta)
{
    SetPosition(FPosition + Delta);
}

void TZpControlScrollBar::ScrollMessage(TMessage &Msg)
{
    const int Code = LOWORD(Msg.WParam);
    if (FSmooth && (Code == SB_LINEUP || Code == SB_LINEDOWN || Code == SB_PAGEUP || Code == SB_PAGEDOWN)) {
        const bool Line = Code == SB_LINEUP || Code == SB_LINEDOWN;
        const int Sign = (Code == SB_LINEUP || Code == SB_PAGEUP) ? -1 : 1;
        const int Whole = Line ? FIncrement : FPageIncrement;
        const int Count = std::max(1, Line ? FLineDiv : FPageDiv);
        // The division remainder is scrolled at the end so the total stays exact: an increment of
        // 18 in 4 parts gives four steps of 4 and one of 2.
        const int Step = Whole / Count, Rest = Whole % Count;
        std::uint32_t Last = GetTickCount();
        for (int i = 0; i < Count; ++i) {
            // Time spent on painting counts toward the delay, so slow painting is not slowed
            // further. The unsigned difference stays right when the tick counter wraps, and the
            // first step does not wait.
            const std::uint32_t Passed = GetTickCount() - Last;
            if (i > 0 && Passed < std::uint32_t(std::max(0, FDelay)))
                Sleep(std::uint32_t(FDelay) - Passed);
            Last = GetTickCount();
            ScrollStep(Sign * Step);
            FControl->Update();
        }
        if (Rest > 0)
            ScrollStep(Sign * Rest);
        return;
    }
    switch (Code) {
    case SB_LINEUP: SetPosition(FPosition - FIncrement); break;
    case SB_LINEDOWN: SetPosition(FPosition + FIncrement); break;
    case SB_PAGEUP: SetPosition(FPosition - ControlSize(true, false)); break;
    case SB_PAGEDOWN: SetPosition(FPosition + ControlSize(true, false)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // With tracking off the content stays still during the drag and moves on SB_THUMBPOSITION,
        // when the thumb is released.
        if (Code == SB_THUMBTRACK && !FTracking)
            break;
        // The message carries the thumb position in 16 bits. Longer ranges would be cut off there,
        // so the full value is fetched from the bar.
        if (FCalcRange < 32768) {
            SetPosition(HIWORD(Msg.WParam));
        } else {
            TScrollInfo Info;
            Info.fMask = SIF_TRACKPOS;
            GetScrollInfo(FControl->Handle(), FKind == sbHorizontal ? SB_HORZ : SB_VERT, Info);
            SetPosition(Info.nTrackPos);
        }
        break;
    case SB_TOP: SetPosition(0); break;
    case SB_BOTTOM: SetPosition(FCalcRange); break;
    default: break;
    }
}

void TZpControlScrollBar::WheelMessage(TMessage &Msg)
{
    // A wheel message that arrives while this one paints is dropped, not queued.
    if (FLock)
        return;
    const TFlagScope Lock(FLock);
    const TShiftState Shift = KeysToShiftState(WPARAM(LOWORD(Msg.WParam)));
    // The high word is signed; without the cast a turn toward the user would read as a large
    // positive number.
    const int WheelDelta = int(std::int16_t(HIWORD(Msg.WParam)));
    const int Step = Shift.Contains(ssCtrl) ? ControlSize(true, false) : FIncrement;
    const int Old = FPosition;
    // Multiplying before dividing keeps partial notches. With step 18, a delta of 120 gives -18,
    // toward the start, and a delta of 60 gives -9.
    SetPosition(FPosition + Step * WheelDelta / -120);
    if (FPosition != Old)
        Msg.Result = 1;
    MyApplicationProcessPaintMessages();
}

// ---------------------------------------------------------------------------------------------

TZpScrollingWinControl::TZpScrollingWinControl(TComponent *AOwner) : TCustomZpPanelBoxStyleCtrl(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csNeedsBorderPaint});
    FHorzScrollBar = std::make_unique<TZpControlScrollBar>(this, sbHorizontal);
    FVertScrollBar = std::make_unique<TZpControlScrollBar>(this, sbVertical);
    grabGesture(Qt::PanGesture);
    // MouseMove and the timer tick just feed FMouseDynamic; the bars move when it calls back here.
    FMouseDynamic.OnFollow = [this] { FollowMouse(); };
}

TZpScrollingWinControl::~TZpScrollingWinControl()
{
    Destroying();
}

bool TZpScrollingWinControl::AutoScrollEnabled()
{
    // No docking in this platform: only AutoSize keeps the ranges at 0.
    return !AutoSize();
}

void TZpScrollingWinControl::SetAutoScroll(bool Value)
{
    if (FAutoScroll == Value)
        return;
    FAutoScroll = Value;
    if (Value) {
        CalcAutoRange();
    } else {
        // SetRange(0) drops the automatic ranges, after which the program has to set its own.
        FHorzScrollBar->SetRange(0);
        FVertScrollBar->SetRange(0);
    }
}

void TZpScrollingWinControl::EnableAutoRange()
{
    if (FAutoRangeCount <= 0)
        return;
    // Calls nest with DisableAutoRange, and the last one recalculates. A surplus call returns
    // above and leaves the count alone.
    if (--FAutoRangeCount == 0 && (FHorzScrollBar->Visible() || FVertScrollBar->Visible()))
        CalcAutoRange();
}

void TZpScrollingWinControl::CalcAutoRange()
{
    // Skipped requests are not remembered; EnableAutoRange and WMSize recalculate when they are
    // done.
    if (FAutoRangeCount > 0)
        return;
    FHorzScrollBar->CalcAutoRange();
    FVertScrollBar->CalcAutoRange();
}

void TZpScrollingWinControl::UpdateScrollBars()
{
    if (!HandleAllocated() || FUpdatingScrollBars)
        return;
    const TFlagScope Updating(FUpdatingScrollBars);
    // One bar takes room from the other, so the first is measured with an assumption about the
    // second, and the second with the client size that results. If the vertical bar is needed, the
    // horizontal one is measured in the narrower width before the vertical one appears.
    if (FVertScrollBar->NeedsScrollBarVisible()) {
        FHorzScrollBar->Update(false, true);
        FVertScrollBar->Update(true, false);
    } else {
        FVertScrollBar->Update(false, FHorzScrollBar->NeedsScrollBarVisible());
        FHorzScrollBar->Update(true, false);
    }
}

void TZpScrollingWinControl::AdjustClientRect(TRect &Rect)
{
    const int HP = FHorzScrollBar->Position(), VP = FVertScrollBar->Position();
    // The layout area is the whole content, shifted by the position. Position 40, range 500 and
    // client width 200 give -40 to 460, so right aligned children sit at the content's end, not
    // the view's.
    Rect = TRect(-HP, -VP, -HP + std::max(FHorzScrollBar->Range(), ClientWidth()),
        -VP + std::max(FVertScrollBar->Range(), ClientHeight()));
    TCustomZpPanelBoxStyleCtrl::AdjustClientRect(Rect);
}

void TZpScrollingWinControl::AlignControls(TControl *AControl, TRect &Rect)
{
    // Ranges come first because AdjustClientRect builds the layout area from them.
    CalcAutoRange();
    TCustomZpPanelBoxStyleCtrl::AlignControls(AControl, Rect);
}

void TZpScrollingWinControl::CreateParams(TCreateParams &Params)
{
    TCustomZpPanelBoxStyleCtrl::CreateParams(Params);
    // The window bars belong to the ranges, not to the parameters: a remade window keeps them.
    Params.Style |= WindowStyle() & (WS_HSCROLL | WS_VSCROLL);
}

void TZpScrollingWinControl::CreateWnd()
{
    TCustomZpPanelBoxStyleCtrl::CreateWnd();
    // Ranges set before the window existed were just stored, since UpdateScrollBars returns
    // without a handle. They reach the bars here.
    UpdateScrollBars();
}

void TZpScrollingWinControl::ChangeScale(int M, int D)
{
    // The bars go first so that the children are back at unscrolled coordinates when they are
    // scaled.
    ScaleScrollBars(M, D);
    TCustomZpPanelBoxStyleCtrl::ChangeScale(M, D);
}

void TZpScrollingWinControl::ScaleScrollBars(int M, int D)
{
    if (M != D) {
        // During loading, FScaled is left as it is, so just a range given through SetRange is
        // converted.
        if (!ComponentState().Contains(csLoading)) {
            FHorzScrollBar->FScaled = true;
            FVertScrollBar->FScaled = true;
        }
        FHorzScrollBar->SetPosition(0);
        FVertScrollBar->SetPosition(0);
        // Automatic ranges are not converted, as they follow from the scaled children. From 96 to
        // 144 a set range of 500 becomes 750.
        if (!FAutoScroll) {
            if (FHorzScrollBar->FScaled)
                FHorzScrollBar->SetRange(MulDiv(FHorzScrollBar->Range(), M, D));
            if (FVertScrollBar->FScaled)
                FVertScrollBar->SetRange(MulDiv(FVertScrollBar->Range(), M, D));
        }
    }
    // SetRange has set the marks again above, so they are cleared last.
    FHorzScrollBar->FScaled = false;
    FVertScrollBar->FScaled = false;
}

void TZpScrollingWinControl::DoFlipChildren()
{
    int W = ClientWidth();
    const bool Wider = FHorzScrollBar->IsScrollBarVisible() && FHorzScrollBar->Range() > W;
    if (Wider) {
        W = FHorzScrollBar->Range();
        // Left must count from the content's edge for the mirroring below. In a content width of
        // 500, a child at 20 with width 100 moves to 500 - 100 - 20 = 380.
        FHorzScrollBar->SetPosition(0);
    }
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *C = Controls(i);
        C->SetLeft(W - C->Width() - C->Left());
    }
    // A separate pass, so the children hear of the flip after their siblings have moved as well.
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->Perform(CM_ALLCHILDRENFLIPPED, 0, 0);
    if (Wider)
        FHorzScrollBar->ChangeBiDiPosition();
}

void TZpScrollingWinControl::ScrollInView(TControl *AControl)
{
    // A drop-down panel is not scrolled to itself; the control it belongs to as a child is.
    if (AControl && dynamic_cast<IZpDropDownPanel *>(AControl))
        AControl = AControl->Parent();
    if (!AControl)
        return;
    TRect R = AControl->ClientRect();
    R.Left -= FHorzScrollBar->Margin();
    R.Right += FHorzScrollBar->Margin();
    R.Top -= FVertScrollBar->Margin();
    R.Bottom += FVertScrollBar->Margin();
    auto ToScreen = [AControl](TPoint P) {
        if (auto *Z = dynamic_cast<TZpWinControl *>(AControl))
            return Z->OriginalClientToScreen(P);
        return AControl->ClientToScreen(P);
    };
    const TPoint TL = OriginalScreenToClient(ToScreen(R.TopLeft()));
    const TPoint BR = OriginalScreenToClient(ToScreen(R.BottomRight()));
    R = TRect(TL.X, TL.Y, BR.X, BR.Y);
    if (R.Left < 0) {
        FHorzScrollBar->SetPosition(FHorzScrollBar->Position() + R.Left);
    } else if (R.Right > ClientWidth()) {
        // A control wider than the view is cut to the view's width, so its left edge wins. At 150
        // to 450 in a view of 200, the right edge becomes 350, the position grows by 150 and the
        // left edge lands at 0.
        if (R.Right - R.Left > ClientWidth())
            R.Right = R.Left + ClientWidth();
        FHorzScrollBar->SetPosition(FHorzScrollBar->Position() + R.Right - ClientWidth());
    }
    if (R.Top < 0) {
        FVertScrollBar->SetPosition(FVertScrollBar->Position() + R.Top);
    } else if (R.Bottom > ClientHeight()) {
        if (R.Bottom - R.Top > ClientHeight())
            R.Bottom = R.Top + ClientHeight();
        FVertScrollBar->SetPosition(FVertScrollBar->Position() + R.Bottom - ClientHeight());
    }
}

void TZpScrollingWinControl::AutoScrollInView(TControl *AControl)
{
    if (!AControl || AControl->ComponentState().Contains(csLoading) || ComponentState().Contains(csLoading) ||
        IsDestroying())
        return;
    ScrollInView(AControl);
}

// ---- messages

void TZpScrollingWinControl::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_HSCROLL: WMScroll(FHorzScrollBar.get(), Message); break;
    case WM_VSCROLL: WMScroll(FVertScrollBar.get(), Message); break;
    case CM_BIDIMODECHANGED:
        TCustomZpPanelBoxStyleCtrl::Dispatch(Message);
        if (HandleAllocated()) {
            FHorzScrollBar->ChangeBiDiPosition();
            UpdateScrollBars();
        }
        break;
    default: TCustomZpPanelBoxStyleCtrl::Dispatch(Message); break;
    }
}

void TZpScrollingWinControl::WMScroll(TZpControlScrollBar *Bar, TMessage &Message)
{
    // A message from a scroll-bar control (LParam its window), or for a hidden bar, is not ours.
    if (Message.LParam != 0 || !Bar->Visible()) {
        TCustomZpPanelBoxStyleCtrl::Dispatch(Message);
        return;
    }
    Bar->ScrollMessage(Message);
}

void TZpScrollingWinControl::WMSize(TMessage &Message)
{
    // Holds back the range calculation that AlignControls would start while the size is still
    // being handled. TLeave lowers the count again even when an exception leaves the block.
    ++FAutoRangeCount;
    {
        struct TLeave
        {
            int &Count;
            ~TLeave() { --Count; }
        } Leave{FAutoRangeCount};
        TCustomZpPanelBoxStyleCtrl::WMSize(Message);
        Resizing(wsNormal);
    }
    {
        // Both ranges are worked out before any bar changes; with the flag set, DoSetRange stores
        // the range and UpdateScrollBars does nothing. The call below then fits both bars
        // together.
        const TFlagScope Updating(FUpdatingScrollBars);
        CalcAutoRange();
    }
    if (FHorzScrollBar->Visible() || FVertScrollBar->Visible())
        UpdateScrollBars();
}

void TZpScrollingWinControl::CMMouseWheel(TMessage &Message)
{
    if (FLock)
        return;
    const TFlagScope Lock(FLock);
    // The wheel events; a wheel the container does not take is not passed on to its parent,
    // which would scroll as well.
    const TShiftState Shift = KeysToShiftState(WPARAM(LOWORD(Message.WParam)));
    if (DoMouseWheel(Shift, int(std::int16_t(HIWORD(Message.WParam))), SmallPointToPoint(Message.LParam)))
        Message.Result = 1;
    const bool H = FHorzScrollBar->IsScrollBarVisible(), V = FVertScrollBar->IsScrollBarVisible();
    TZpControlScrollBar *Bar = nullptr;
    // Shift has a say just when both bars show. With a single bar the wheel moves that one, and
    // with none the position stays.
    if (H && V)
        Bar = Shift.Contains(ssShift) ? FHorzScrollBar.get() : FVertScrollBar.get();
    else if (H)
        Bar = FHorzScrollBar.get();
    else if (V)
        Bar = FVertScrollBar.get();
    if (Bar)
        Bar->WheelMessage(Message);
    MyApplicationProcessPaintMessages();
}

// ---- dragging

void TZpScrollingWinControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpPanelBoxStyleCtrl::MouseDown(Button, Shift, X, Y);
    FMouseDynamic.Begin(X, Y);
}

// The content follows the pointer between the two newest samples, along the directions the
// drag has chosen.
void TZpScrollingWinControl::FollowMouse()
{
    // A movement is the difference of two samples, so the first one alone moves nothing.
    if (!FMouseDynamic.HasSecondSample())
        return;
    const TMouseDynamicDirection D = FMouseDynamic.UpdateDirection();
    // The clamp to Range is the wider limit; SetPosition then cuts to the largest position, which
    // is less by the visible size.
    if (D.Contains(mddVertical))
        FVertScrollBar->SetPosition(std::clamp(
            FVertScrollBar->Position() + FMouseDynamic.DeltaY(), 0, std::max(0, FVertScrollBar->Range())));
    if (D.Contains(mddHorizontal))
        FHorzScrollBar->SetPosition(std::clamp(
            FHorzScrollBar->Position() + FMouseDynamic.DeltaX(), 0, std::max(0, FHorzScrollBar->Range())));
}

void TZpScrollingWinControl::MouseMove(TShiftState Shift, int X, int Y)
{
    FMouseDynamic.Move(Shift.Contains(ssLeft), X, Y);
}

void TZpScrollingWinControl::MouseUp(TMouseButton, TShiftState Shift, int X, int Y)
{
    // Releasing another button while the left one is still held does not end the drag.
    if (FMouseDynamic.Tracking() && !Shift.Contains(ssLeft))
        FMouseDynamic.End(X, Y);
}

void TZpScrollingWinControl::MouseDynamicTimerTick(TObject *)
{
    FMouseDynamic.Tick();
}

// ---- pan gesture

bool TZpScrollingWinControl::PanGestureWanted() const
{
    return FHorzScrollBar->IsScrollBarVisible() || FVertScrollBar->IsScrollBarVisible();
}

void TZpScrollingWinControl::DoGesture(const TGestureEventInfo &EventInfo, bool &Handled)
{
    if (EventInfo.GestureID != igiPan)
        return;
    // The first event has no predecessor, so it just records its location. Later ones scroll by
    // the previous location minus the new one: a move 10 to the left raises the horizontal
    // position by 10, and the content follows the finger.
    if (!EventInfo.Begin) {
        FHorzScrollBar->SetPosition(FHorzScrollBar->Position() + FPanPoint.X - EventInfo.Location.X);
        FVertScrollBar->SetPosition(FVertScrollBar->Position() + FPanPoint.Y - EventInfo.Location.Y);
    }
    FPanPoint = EventInfo.Location;
    Handled = true;
}

bool TZpScrollingWinControl::event(QEvent *Event)
{
    if (Event->type() == QEvent::Gesture) {
        auto *G = static_cast<QGestureEvent *>(Event);
        // The gesture is null when the event carries no pan, and without a visible bar it is left
        // to the inherited handler.
        if (auto *Pan = static_cast<QPanGesture *>(G->gesture(Qt::PanGesture)); Pan && PanGestureWanted()) {
            TGestureEventInfo Info;
            Info.GestureID = igiPan;
            Info.Begin = Pan->state() == Qt::GestureStarted;
            const QPointF Offset = Pan->offset();
            // Qt reports the total movement since the gesture began, not a point in the client
            // area. DoGesture works with differences, so the origin does not matter.
            Info.Location = TPoint(RoundToInt(Offset.x()), RoundToInt(Offset.y()));
            bool Handled = false;
            DoGesture(Info, Handled);
            G->setAccepted(Pan, Handled);
            return true;
        }
    }
    return TCustomZpPanelBoxStyleCtrl::event(Event);
}
