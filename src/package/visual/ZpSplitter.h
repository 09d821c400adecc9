#pragma once
// The package's splitter bar: a thin aligned bar (4 scaled pixels) that the user drags to resize
// the control next to it. The control is named (DrivenWindow) or found once beside the bar; the
// new size goes through the re-stacking of ZpResizeRealign.h, so the neighbours follow in order.
// Below MinSize the control snaps shut (AutoSnap); the size is applied live (rsUpdate) or at the
// mouse up, a line or a checkered line (rsLine, rsPattern) showing the place meanwhile; Esc in
// the focused control cancels. The line is a mouse-transparent overlay over the parent: nothing is
// painted into the parent itself.
#include "package/visual/ZpWinControl.h"

#include <QPointer>

#include <algorithm>

#include <functional>
#include <memory>

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using TCanResizeEvent = std::function<void(TObject *Sender, int &NewSize, bool &Accept)>;

class TZpSplitter : public TZpWinControlWithCanvas
{
    ZP_CLASSNAME(TZpSplitter)
public:
    explicit TZpSplitter(TComponent *AOwner);
    ~TZpSplitter() override;

    // ---- slots, in order
    // OnCanResize's verdict (always yes while loading or dying).
    virtual bool CanResize(int &NewSize);
    // CanResize; an allowed size at or below MinSize snaps to 0 with AutoSnap.
    virtual bool DoCanResize(int &NewSize);

    TControl *DrivenWindow() const { return FDrivenWindow; }
    void SetDrivenWindow(TControl *Value);
    bool AutoSnap() const { return FAutoSnap; }
    void SetAutoSnap(bool Value) { FAutoSnap = Value; }
    bool Beveled() const { return FBeveled; }
    void SetBeveled(bool Value);
    int MinSize() const { return FMinSize; }
    void SetMinSize(int Value) { FMinSize = std::max(0, Value); }
    TResizeStyle ResizeStyle() const { return FResizeStyle; }
    void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }
    int MaxSize() const { return FMaxSize; }
    // The control under drag (nullptr when idle) and whether the line shows.
    TControl *SizingControl() const { return FControl; }
    bool LineVisible() const { return FLineVisible; }
    // The drag line's overlay while it shows (tests, gallery).
    QWidget *LineWidget() const;

    // The neighbour at the probe point just outside the bar, while no control is named.
    void AutoFindDrivenWindow();
    // Esc in the focused control during a drag cancels it.
    void FocusKeyDown(TObject *Sender, WORD &Key, TShiftState Shift);
    // Ends a drag (the line goes, the key hook and the hints come back), then OnMoved and the
    // change notification.
    virtual void StopSizing();
    void RequestAlignAddOn() override;

    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;
    TNotifyEvent OnBeforeMove;
    TNotifyEvent OnPaint;

protected:
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void ConstrainedResize(int &MinWidth, int &MinHeight, int &MaxWidth, int &MaxHeight) override;
    void ChangeScale(int M, int D) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage &Message) override;
    bool event(QEvent *Event) override;

private:
    TControl *FindControl();
    void CalcSplitSize(int X, int Y, int &NewSize, int &Split);
    void UpdateControlSize();
    void AllocateLineDC();
    void ReleaseLineDC();
    void DrawLine();
    // The drag ends without events (the splitter goes away).
    void AbandonSizing();
    bool EventsAllowed() const;

    QPointer<TZpWinControl> FActiveControl;
    bool FAutoSnap = true;
    bool FBeveled = false;
    bool FLineVisible = false;
    bool FFirstActivate = true;
    // The drag line over the parent; exists during a drag with a line (the parent may take it along).
    QPointer<QWidget> FLine;
    QPointer<TControl> FControl;
    TPoint FDownPos;
    bool FLineDCHeld = false;
    bool FAppShowHintSave = true;
    bool FCanStopShowHint = true;
    int FMinSize = 30;
    int FMaxSize = 0;
    int FNewSize = 0;
    int FOldSize = -1;
    int FSplit = 0;
    TResizeStyle FResizeStyle = rsPattern;
    TControl *FDrivenWindow = nullptr;
};
