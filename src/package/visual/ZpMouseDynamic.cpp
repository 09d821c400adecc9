/*
 * Turns mouse drags into scroll steps and keeps the motion going after the release. Begin, Move
 * and End feed pointer positions into a newest-first sample array, which the delta, line and
 * direction methods read back. When a drag ends, Start derives a speed from the samples, and the
 * timer then lets Tick add computed samples, so OnFollow serves drag and glide alike.
 */
#include "package/visual/ZpMouseDynamic.h"

#include "platform/Application.h"
#include "platform/Threads.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

TZpMouseDynamic::TZpMouseDynamic() = default;
TZpMouseDynamic::~TZpMouseDynamic() = default;

bool TZpMouseDynamic::Record(int X, int Y)
{
    if (FArr[0].X == X && FArr[0].Y == Y)
        return false;
    for (int i = SampleCount - 1; i > 0; --i)
        FArr[size_t(i)] = FArr[size_t(i - 1)];
    FArr[0] = TZpMouseDynamicRec{X, Y, GetTickCount(), 0};
    return true;
}

void TZpMouseDynamic::Begin(int X, int Y)
{
    FTracking = true;
    // A zero Tick marks an unused place, which HasSecondSample, IsClick and Start rely on.
    FArr.fill(TZpMouseDynamicRec{});
    FArr[0] = TZpMouseDynamicRec{X, Y, GetTickCount(), 0};
    FDirection = TMouseDynamicDirection();
    Stop();
}

void TZpMouseDynamic::Move(bool LeftDown, int X, int Y)
{
    if (!FTracking)
        return;
    if (!LeftDown) {
        End(X, Y);
        return;
    }
    Stop();
    if (Record(X, Y) && OnFollow)
        OnFollow();
}

void TZpMouseDynamic::End(int X, int Y)
{
    FTracking = false;
    Record(X, Y);
    Start();
}

void TZpMouseDynamic::Stop()
{
    if (FTimer)
        FTimer->SetEnabled(false);
}

bool TZpMouseDynamic::Gliding() const
{
    return FTimer && FTimer->Enabled();
}

void TZpMouseDynamic::Start()
{
    if (!FTimer) {
        FTimer = std::make_unique<TTimer>();
        FTimer->SetEnabled(false);
        FTimer->SetInterval(TimerInterval);
        FTimer->SetOnTimer([this](TObject *) { Tick(); });
    }
    const TZpMouseDynamicRec &S0 = FArr[0], &S3 = FArr[3];
    // Without four samples there is no speed to derive, and equal ticks would divide by zero
    // below.
    if (S3.Tick == 0 || S0.Tick == S3.Tick)
        return;
    // The elapsed time is an unsigned count, so a wrap of the tick counter still gives it.
    const float K = 1000.0f / float(std::uint32_t(S0.Tick - S3.Tick)) / 20.0f;
    // Speed in pixels per 50 ms timer tick: 60 pixels in 100 ms give K = 0.5 and a step of 30.
    FVector = QPointF(K * float(S0.X - S3.X), K * float(S0.Y - S3.Y));
    FTimer->SetEnabled(true);
}

void TZpMouseDynamic::Tick()
{
    if (OnFollow)
        OnFollow();
    const TZpMouseDynamicRec S0 = FArr[0];
    Record(S0.X + int(std::nearbyint(FVector.x())), S0.Y + int(std::nearbyint(FVector.y())));
    // Tested before slowing: a vertical speed of 3 runs 3, 2.5, 2.08, 1.74 and stops in the fourth
    // tick.
    if (std::abs(FVector.y()) < StopSpeed)
        Stop();
    FVector /= SlowDown;
}

TMouseDynamicDirection TZpMouseDynamic::UpdateDirection()
{
    if (!HasSecondSample())
        return FDirection;
    const TZpMouseDynamicRec &S0 = FArr[0], &S1 = FArr[1];
    const int DY = std::abs(S0.Y - S1.Y), DX = std::abs(S0.X - S1.X);
    TMouseDynamicDirection &D = FDirection;
    if (D.Empty()) {
        if (DY >= DirectionStep)
            D.Include(mddVertical);
        if (DX >= DirectionStep)
            D.Include(mddHorizontal);
        // Below the step on both axes the larger movement wins, and a tie goes to horizontal.
        if (D.Empty())
            D.Include(DX < DY ? mddVertical : mddHorizontal);
    } else if (D == TMouseDynamicDirection{mddVertical}) {
        if (DX > DirectionStep)
            D.Include(mddHorizontal);
    } else if (D == TMouseDynamicDirection{mddHorizontal}) {
        if (DY > DirectionStep)
            D.Include(mddVertical);
    }
    return D;
}

int TZpMouseDynamic::TakeLines(int LineHeight)
{
    if (!HasSecondSample() || LineHeight <= 0)
        return 0;
    // With lines of 20, a move from 100 to 147 and a carry of 5 give 52: two lines, 12 kept.
    const int Moved = FArr[0].Y + FArr[1].Remain - FArr[1].Y;
    const int Lines = Moved / LineHeight; // truncating, as the carry keeps the sign of the move
    FArr[0].Remain = Moved - Lines * LineHeight;
    return Lines;
}

int TZpMouseDynamic::DeltaX() const
{
    return HasSecondSample() ? FArr[1].X - FArr[0].X : 0;
}

int TZpMouseDynamic::DeltaY() const
{
    return HasSecondSample() ? FArr[1].Y - FArr[0].Y : 0;
}
