#pragma once
// The package's scrolling container, the base of its scroll box. It follows the platform's model
// of a scrolling control (two bar objects, ranges that follow the children, scrolling a control
// into view, smooth line and page steps) and adds a position setter that keeps only the latest of
// the requests made while it paints, the wheel that picks its bar by Shift, and scrolling by
// dragging the content with the mouse, which glides on after the button is released.
#include "package/visual/ZpMouseDynamic.h"
#include "package/visual/ZpPanelStyleCtrl.h"
#include "platform/Forms.h"

#include <QPointF>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

class TTimer;
class TZpScrollingWinControl;

enum TScrollBarKind { sbHorizontal, sbVertical };

// The pan gesture as the container reads it: the location in client coordinates, and whether it
// is the gesture's first event.
constexpr int igiPan = 260;
struct TGestureEventInfo
{
    int GestureID = 0;
    TPoint Location;
    bool Begin = false;
};

// The settings and logic of one of the container's bars.
class TZpControlScrollBar : public TPersistent
{
    ZP_CLASSNAME(TZpControlScrollBar)
public:
    TZpControlScrollBar(TZpScrollingWinControl *AControl, TScrollBarKind AKind);

    TScrollBarKind Kind() const { return FKind; }
    int Position() const { return FPosition; }
    // Limited to 0 .. the largest position; the content scrolls by the change and what it
    // uncovers is painted at once. A request made while one runs waits for it; of several only
    // the latest is applied.
    void SetPosition(int Value);
    int GetScrollPos() const { return FVisible ? FPosition : 0; }
    int Range() const { return FRange; }
    // The range set by the program: automatic ranges end for the owner.
    void SetRange(int Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int Value) { FIncrement = std::clamp(Value, 1, 32767); }
    int PageIncrement() const { return FPageIncrement; }
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool Value) { FSmooth = Value; }
    bool Tracking() const { return FTracking; }
    void SetTracking(bool Value) { FTracking = Value; }
    int Margin() const { return FMargin; }
    void SetMargin(int Value) { FMargin = std::uint16_t(std::clamp(Value, 0, 65535)); }
    int Delay() const { return FDelay; }
    void SetDelay(int Value) { FDelay = Value; }
    int LineDiv() const { return FLineDiv; }
    int PageDiv() const { return FPageDiv; }
    // The largest position: Range less the visible size (0 while hidden).
    int CalcRange() const { return FCalcRange; }
    bool Scaled() const { return FScaled; }

    bool IsScrollBarVisible() const;
    bool NeedsScrollBarVisible() const;
    void ChangeBiDiPosition();
    // The owner's client size along this bar, with or without the other bar (see the source).
    int ControlSize(bool ControlSB, bool AssumeSB) const;
    void CalcAutoRange();
    void Update(bool ControlSB, bool AssumeSB);
    // WM_HSCROLL / WM_VSCROLL of the owner's window bar.
    void ScrollMessage(TMessage &Msg);
    // CM_MOUSEWHEEL for this bar; Result 1 when the position changed.
    void WheelMessage(TMessage &Msg);

protected:
    // To another bar: Visible, Range, Position, Increment; the destination's owner updated.
    void AssignTo(TPersistent *Dest) override;

private:
    friend class TZpScrollingWinControl;
    void DoSetRange(int Value);
    void ApplyPosition(int Value);
    void ScrollStep(int Delta);

    TZpScrollingWinControl *FControl;
    int FPageIncrement = 80;
    int FIncrement = 8;
    int FDelay = 10;
    int FLineDiv = 4;
    int FPageDiv = 12;
    bool FVisible = true;
    bool FSmooth = true;
    bool FTracking = true;
    std::uint16_t FMargin = 0;
    int FPosition = 0;
    int FRange = 0;
    TScrollBarKind FKind;
    int FCalcRange = 0;
    bool FScaled = false;
    bool FLock = false;
    bool FLockSetPos = false;
    int FSetPosPt = -9999999;
};

class TZpScrollingWinControl : public TCustomZpPanelBoxStyleCtrl
{
    ZP_CLASSNAME(TZpScrollingWinControl)
public:
    explicit TZpScrollingWinControl(TComponent *AOwner);
    ~TZpScrollingWinControl() override;

    // ---- slots, in order
    virtual bool AutoScrollEnabled();
    // Scrolls AControl into view (unless it or this container is loading or going).
    virtual void AutoScrollInView(TControl *AControl);
    virtual void Resizing(TWindowState) {}

    TZpControlScrollBar *HorzScrollBar() const { return FHorzScrollBar.get(); }
    TZpControlScrollBar *VertScrollBar() const { return FVertScrollBar.get(); }
    void SetHorzScrollBar(TZpControlScrollBar *Value) { FHorzScrollBar->Assign(Value); }
    void SetVertScrollBar(TZpControlScrollBar *Value) { FVertScrollBar->Assign(Value); }
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value);
    void DisableAutoRange() { ++FAutoRangeCount; }
    void EnableAutoRange();
    void CalcAutoRange();
    void UpdateScrollBars();
    void ScrollInView(TControl *AControl);
    // The form calls it for the container under the mouse with a wheel the form did not take;
    // nothing here.
    virtual void HandleMouseWheelFromForm(TMessage &) {}
    void ScaleScrollBars(int M, int D);
    void DoFlipChildren();
    // A pan gesture: each bar follows the movement since the previous event.
    virtual void DoGesture(const TGestureEventInfo &EventInfo, bool &Handled);
    // The pan gesture is wanted only while a bar shows.
    bool PanGestureWanted() const;

    // ---- dragging (tests read and drive it)
    bool MouseDragging() const { return FMouseDynamic.Tracking(); }
    const std::array<TZpMouseDynamicRec, 10> &MouseSamples() const { return FMouseDynamic.Samples(); }
    TMouseDynamicDirection MouseDirection() const { return FMouseDynamic.Direction(); }
    QPointF MouseDynamicVector() const { return FMouseDynamic.Vector(); }
    TTimer *InertiaTimer() const { return FMouseDynamic.Timer(); }
    // One tick of the inertia timer.
    void MouseDynamicTimerTick(TObject *Sender);

protected:
    void AdjustClientRect(TRect &Rect) override;
    void AlignControls(TControl *AControl, TRect &Rect) override;
    void CreateParams(TCreateParams &Params) override;
    void CreateWnd() override;
    void ChangeScale(int M, int D) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage &Message) override;
    void WMSize(TMessage &Message) override;
    void CMMouseWheel(TMessage &Message) override;
    bool event(QEvent *Event) override;

private:
    friend class TZpControlScrollBar;
    void WMScroll(TZpControlScrollBar *Bar, TMessage &Message);
    void FollowMouse();

    std::unique_ptr<TZpControlScrollBar> FHorzScrollBar;
    std::unique_ptr<TZpControlScrollBar> FVertScrollBar;
    bool FAutoScroll = true;
    int FAutoRangeCount = 0;
    TPoint FPanPoint;
    bool FUpdatingScrollBars = false;
    bool FLock = false;
    TZpMouseDynamic FMouseDynamic;
};

// Paints what is invalid now. Other waiting messages, a quit request among them, stay queued.
// Answers false: nothing invalid is left.
bool MyApplicationProcessPaintMessage(TMessage &Msg);
void MyApplicationProcessPaintMessages();
