#pragma once
// Flat, owner-drawn scroll bars that the package's own text and view controls place beside their
// content instead of window scroll bars, driven through Min, Max, Position, PageSize, SmallChange
// and LargeChange. TZpScrollBarBase holds the model, the mouse (a press steps at once, repeats
// after 400 ms and then every 100 ms; the thumb follows a drag), the keys and the painting; the
// two orientations supply the geometry, the arrow images, the thumb-drag conversion and their
// arrow keys. Position stays within Min .. Max − PageSize (Min when the page is larger than the
// range); programmatic changes fire no OnChange, the user's do.
#include "package/visual/ZpWinControl.h"

#include <memory>

class TTimer;

enum TZpScrollBarPart { sbpNothing, sbpButtonMinus, sbpButtonPlus, sbpThumb, sbpTrackMinus, sbpTrackPlus };

class TZpScrollBarBase : public TZpWinControlWithCanvas
{
    ZP_CLASSNAME(TZpScrollBarBase)
public:
    explicit TZpScrollBarBase(TComponent *AOwner);
    ~TZpScrollBarBase() override;

    // ---- slots, in order
    virtual void CalcRects(TRect &RectButtonMinus, TRect &RectButtonPlus, TRect &RectThumb, TRect &RectTrackComplete,
        TRect &RectTrackMinus, TRect &RectTrackPlus, double &TrackPointForCalc, int &ImageIndexMinus,
        int &ImageIndexPlus) = 0;
    virtual int CalcChangeSizeAfterThumbMove(const TPoint &NewPoint, double TrackPointForCalc) = 0;

    int Min() const { return FPositionMin; }
    void SetPositionMin(int Value);
    int Max() const { return FPositionMax; }
    void SetPositionMax(int Value);
    int Position() const { return FPositionAkt; }
    void SetPositionAkt(int Value);
    int PageSize() const { return FPageSize; }
    void SetPageSize(int Value);
    int SmallChange() const { return FStepSmall; }
    void SetSmallChange(int Value) { FStepSmall = Value; }
    int LargeChange() const { return FStepLarge; }
    void SetLargeChange(int Value) { FStepLarge = Value; }

    TZpScrollBarPart MouseIn() const { return FMouseIn; }
    TZpScrollBarPart PressedPart() const { return FPressedPart; }
    TTimer *RepeatTimer() const { return FRepeatTimer; }
    // The part at Pt (left and top edges inside); sbpNothing outside every part.
    TZpScrollBarPart GetPartWithPoint(TPoint Pt);
    double GetTrackPointForCalc();
    // Position within Max − PageSize, then within Min.
    void CheckAndRepairLimits();
    void InvalidateAndCallChanged(bool CallChanged);
    // A tick of the repeat timer: every 100 ms from now on, and one step.
    void RepeatTimerTick(TObject *Sender);

    void DoSetFocus() override;
    void DoKillFocus() override;

protected:
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage &Message) override;
    void Paint() override;
    // The keys both orientations share (pages, ends) and their own arrows; OnChange when the
    // position changed.
    void KeyDownFor(WORD &Key, TShiftState Shift, WORD KeyMinus, WORD KeyPlus);
    void InvalidateIfShown();
    // The last point of a press or thumb drag.
    int PressedPointX() const { return FPressedPoint.X; }
    int PressedPointY() const { return FPressedPoint.Y; }
    // The geometry of a bar whose thickness is Thickness and length Length along its axis.
    void CalcAxis(int Length, int Thickness, int &ButtonSize, int &ThumbStart, int &ThumbSize, double &TrackPointForCalc);

private:
    void CalcChangedPositionAfterPress();

    int FPositionMin = 0;
    int FPositionMax = 100;
    int FPositionAkt = 0;
    int FPageSize = 0;
    int FStepSmall = 1;
    int FStepLarge = 1;
    TZpScrollBarPart FMouseIn = sbpNothing;
    TZpScrollBarPart FPressedPart = sbpNothing;
    TPoint FPressedPoint;
    TTimer *FRepeatTimer = nullptr;
};

class TZpScrollBarHorizontal : public TZpScrollBarBase
{
    ZP_CLASSNAME(TZpScrollBarHorizontal)
public:
    explicit TZpScrollBarHorizontal(TComponent *AOwner);
    void CalcRects(TRect &RectButtonMinus, TRect &RectButtonPlus, TRect &RectThumb, TRect &RectTrackComplete,
        TRect &RectTrackMinus, TRect &RectTrackPlus, double &TrackPointForCalc, int &ImageIndexMinus,
        int &ImageIndexPlus) override;
    int CalcChangeSizeAfterThumbMove(const TPoint &NewPoint, double TrackPointForCalc) override;

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
};

class TZpScrollBarVertical : public TZpScrollBarBase
{
    ZP_CLASSNAME(TZpScrollBarVertical)
public:
    explicit TZpScrollBarVertical(TComponent *AOwner);
    void CalcRects(TRect &RectButtonMinus, TRect &RectButtonPlus, TRect &RectThumb, TRect &RectTrackComplete,
        TRect &RectTrackMinus, TRect &RectTrackPlus, double &TrackPointForCalc, int &ImageIndexMinus,
        int &ImageIndexPlus) override;
    int CalcChangeSizeAfterThumbMove(const TPoint &NewPoint, double TrackPointForCalc) override;

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
};
