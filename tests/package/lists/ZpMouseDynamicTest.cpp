/*
 * Drives TZpMouseDynamic through presses, moves and releases on a manual clock and checks what it
 * derives from the recorded points: drag axes, click or drag, whole lines scrolled, and the glide
 * after a release. Samples()[0] is the newest point and further entries are older. Time passes
 * only in Drag::Move, so a press or a release falls on the tick of the event before it.
 */
#include "package/visual/ZpMouseDynamic.h"
#include "platform/Application.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A drag over the manual clock: each point a few milliseconds after the previous one.
struct Drag
{
    TManualClock Clock;
    // Members are built in order and destroyed in reverse, so the guard is in place before D is
    // constructed and goes after it.
    TClockGuard Guard{Clock};
    TZpMouseDynamic D;

    void Press(int X, int Y) { D.Begin(X, Y); }
    void Move(int X, int Y, int Ms = 10)
    {
        Clock.Advance(std::uint64_t(Ms));
        D.Record(X, Y);
    }
};

TEST(ZpMouseDynamic, TheFirstMoveDecidesTheAxes)
{
    const struct
    {
        int DX, DY;
        TMouseDynamicDirection Expected;
    } Cases[] = {
        {3, 3, TMouseDynamicDirection{mddHorizontal}},  // a tie goes horizontal
        {4, 4, TMouseDynamicDirection{mddHorizontal, mddVertical}},
        {1, 3, TMouseDynamicDirection{mddVertical}},
        {0, 4, TMouseDynamicDirection{mddVertical}},
        {5, 2, TMouseDynamicDirection{mddHorizontal}},
    };
    for (const auto &C : Cases) {
        // A new tracker for each case, because the axes settled by one drag would carry into the
        // next check.
        Drag G;
        G.Press(50, 50);
        EXPECT_TRUE(G.D.UpdateDirection().Empty()) << "no movement yet";
        G.Move(50 + C.DX, 50 + C.DY);
        EXPECT_EQ(G.D.UpdateDirection(), C.Expected) << C.DX << "," << C.DY;
    }
}

TEST(ZpMouseDynamic, AFixedAxisWidensOnlyByALargerStep)
{
    Drag G;
    G.Press(0, 0);
    G.Move(0, 10);
    ASSERT_EQ(G.D.UpdateDirection(), TMouseDynamicDirection{mddVertical});
    G.Move(4, 12);
    EXPECT_EQ(G.D.UpdateDirection(), TMouseDynamicDirection{mddVertical}) << "4 pixels do not widen";
    // This point is 5 across from the last one and 9 from the press; the vertical axis stays in
    // the set.
    G.Move(9, 12);
    EXPECT_EQ(G.D.UpdateDirection(), (TMouseDynamicDirection{mddVertical, mddHorizontal}));
}

TEST(ZpMouseDynamic, FewerThanFourPointsAreAClick)
{
    // The repeated point is skipped and the release equals the last move, which leaves three
    // points: 10, 11 and 12. The second drag ends at 13, a fourth point, and is no longer a click.
    Drag G;
    G.Press(10, 10);
    G.Move(10, 10); // the same point is not recorded
    G.Move(11, 10);
    G.Move(12, 10);
    G.D.End(12, 10);
    EXPECT_TRUE(G.D.IsClick());
    EXPECT_FALSE(G.D.Gliding());
    G.Press(10, 10);
    G.Move(11, 10);
    G.Move(12, 10);
    G.D.End(13, 10);
    EXPECT_FALSE(G.D.IsClick());
}

TEST(ZpMouseDynamic, LinesCarryTheirRemainder)
{
    Drag G;
    G.Press(0, 0);
    G.Move(0, 25);
    // Division cuts toward zero and keeps the rest with its sign. 25 gives 2 and leaves 5; 5 + 5
    // gives 1 and leaves 0; the way back to 22 leaves -8; 3 more make -11, which gives -1 and
    // leaves -1.
    EXPECT_EQ(G.D.TakeLines(10), 2);
    EXPECT_EQ(G.D.Samples()[0].Remain, 5);
    G.Move(0, 30);
    EXPECT_EQ(G.D.TakeLines(10), 1) << "5 carried and 5 moved";
    G.Move(0, 22);
    EXPECT_EQ(G.D.TakeLines(10), -0) << "-8 is no whole line";
    EXPECT_EQ(G.D.Samples()[0].Remain, -8);
    G.Move(0, 19);
    EXPECT_EQ(G.D.TakeLines(10), -1);
    EXPECT_EQ(G.D.Samples()[0].Remain, -1);
}

TEST(ZpMouseDynamic, AFlickSlowsByTheFactorAndStops)
{
    Drag G;
    int Follows = 0;
    G.D.OnFollow = [&] { ++Follows; };
    G.Press(0, 0);
    G.Move(0, -20);
    G.Move(0, -40);
    G.D.End(0, -60); // 30 ms from the fourth-newest point: k = 1000 / 30 / 20
    ASSERT_NE(G.D.Timer(), nullptr);
    EXPECT_EQ(G.D.Timer()->Interval(), 50u);
    ASSERT_TRUE(G.D.Gliding()) << "the release is recorded at the same tick";
    // Two moves of 10 ms put 20 ms between press and release, so K is 2.5 and the speed 2.5 * -60
    // = -150. The first tick moves Y from -60 to -210 and the speed drops to -125.
    const double K = 1000.0 / 20.0 / 20.0;
    EXPECT_NEAR(G.D.Vector().y(), K * -60, 1e-3);
    const int Y0 = G.D.Samples()[0].Y;
    G.D.Tick();
    EXPECT_EQ(Follows, 1);
    EXPECT_EQ(G.D.Samples()[0].Y, Y0 + int(std::nearbyint(K * -60)));
    EXPECT_NEAR(G.D.Vector().y(), K * -60 / 1.2, 1e-3);
    int Ticks = 1;
    // From 150 the speed first falls below 2 after 24 ticks, at about 1.89. The bound of 100 ends
    // the loop if the glide does not.
    while (G.D.Gliding() && Ticks < 100) {
        const double Before = std::abs(G.D.Vector().y());
        G.D.Tick();
        ++Ticks;
        EXPECT_NEAR(std::abs(G.D.Vector().y()), Before / 1.2, 1e-3);
    }
    EXPECT_FALSE(G.D.Gliding());
    EXPECT_LT(std::abs(G.D.Vector().y() * 1.2), 2.0) << "it stops on the tick whose speed fell below 2";
    EXPECT_LT(Ticks, 100);
}

TEST(ZpMouseDynamic, APressStopsTheGlide)
{
    Drag G;
    G.Press(0, 0);
    // Steps of 5 ms with the release make four points, enough for a glide that the next press can
    // stop.
    G.Move(0, 30, 5);
    G.Move(0, 60, 5);
    G.D.End(0, 90);
    ASSERT_TRUE(G.D.Gliding());
    G.Press(5, 5);
    EXPECT_FALSE(G.D.Gliding());
    EXPECT_TRUE(G.D.Tracking());
    // The second slot is back to tick 0: the press keeps no point of the earlier drag.
    EXPECT_EQ(G.D.Samples()[1].Tick, 0u);
}

} // namespace
