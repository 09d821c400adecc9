#pragma once
// Scrolling by dragging the content with the mouse, as on a touch screen, with the glide that
// follows a quick release: the last ten pointer samples, the axes the drag has chosen, and the
// fling timer with its slowing speed. The owner scrolls; the engine says by how much. Shared by
// the scrolling container, the list box and the item views, so that they all feel the same.
#include "package/visual/ZpUDef.h"

#include <QPointF>

#include <array>
#include <functional>
#include <memory>

class TTimer;

class TZpMouseDynamic
{
public:
    static constexpr int SampleCount = 10;
    static constexpr unsigned TimerInterval = 50;  // ms per fling tick
    static constexpr float SlowDown = 1.2f;        // speed divided by it per tick
    static constexpr float StopSpeed = 2.0f;       // vertical pixels per tick below which the glide ends
    static constexpr int DirectionStep = 4;        // pixels that decide an axis

    TZpMouseDynamic();
    ~TZpMouseDynamic();
    TZpMouseDynamic(const TZpMouseDynamic &) = delete;
    TZpMouseDynamic &operator=(const TZpMouseDynamic &) = delete;

    // Scrolls by the two newest samples (see Follow); the fling tick calls it first.
    std::function<void()> OnFollow;

    // A press: tracking starts, the history holds only this point, the axes are open again and
    // a running glide stops.
    void Begin(int X, int Y);
    // A point equal to the newest is ignored (false); otherwise the samples move one place back.
    bool Record(int X, int Y);
    // A pointer move while tracking: without the left button the drag ends there; otherwise a
    // running glide stops and a new point is followed (OnFollow).
    void Move(bool LeftDown, int X, int Y);
    // Tracking ends at the point and the glide starts when the samples show a real movement.
    void End(int X, int Y);
    void Stop();
    // The glide: armed only with four samples whose newest and fourth-newest ticks differ.
    void Start();
    // One tick of the glide timer.
    void Tick();

    // The axes, fixed by the first movement between the two newest samples and widened later by
    // a step of more than DirectionStep on the other axis; empty without a second sample.
    TMouseDynamicDirection UpdateDirection();
    // Line mode: whole lines of LineHeight in the vertical movement between the two newest
    // samples, the carry of the second-newest included; the newest keeps what is left over.
    // Positive: the pointer moved down.
    int TakeLines(int LineHeight);
    // The pixel movement between the two newest samples (second-newest less newest); 0 without
    // a second sample.
    int DeltaX() const;
    int DeltaY() const;
    bool HasSecondSample() const { return FArr[1].Tick != 0; }
    // Fewer than four distinct points: the gesture was a click.
    bool IsClick() const { return FArr[3].Tick == 0; }

    bool Tracking() const { return FTracking; }
    void SetTracking(bool Value) { FTracking = Value; }
    const std::array<TZpMouseDynamicRec, SampleCount> &Samples() const { return FArr; }
    TMouseDynamicDirection Direction() const { return FDirection; }
    QPointF Vector() const { return FVector; }
    TTimer *Timer() const { return FTimer.get(); }
    bool Gliding() const;

private:
    bool FTracking = false;
    QPointF FVector;
    TMouseDynamicDirection FDirection;
    std::unique_ptr<TTimer> FTimer;
    std::array<TZpMouseDynamicRec, SampleCount> FArr{};
};
