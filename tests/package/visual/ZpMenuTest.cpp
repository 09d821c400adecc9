// The menu painter's metrics by zoom, and the doubling of ampersands.
#include "VisualTestCore.h"

#include "package/visual/ZpMenu.h"
#include "platform/Forms.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(ZpMenuStyler, SetZoomScalesEveryMetric)
{
    struct Case
    {
        int M, D;
        std::array<int, 8> Metrics; // left, right, top/bottom, icon gap, spacer, title, max width, max height
    } Cases[] = {
        {120, 96, {5, 20, 2, 10, 7, 15, 500, 75}},
        {144, 0, {4, 16, 2, 8, 6, 12, 400, 60}},
        {144, 96, {6, 24, 3, 12, 9, 18, 600, 90}},
        {96, 96, {4, 16, 2, 8, 6, 12, 400, 60}},
        {-96, 96, {-4, -16, -2, -8, -6, -12, -400, -60}},
    };
    for (const auto &C : Cases) {
        TZpMenuStyler S;
        S.SetZoom(C.M, C.D);
        const std::array<int, 8> Got = {S.MenuMarginLeft(), S.MenuMarginRight(), S.MenuMarginTopBottom(),
                                        S.MenuMarginIco(), S.MenuSpacerHeight(), S.MenuTitleHeight(),
                                        S.MenuItemMaxWidth(), S.MenuItemMaxHeight()};
        EXPECT_EQ(Got, C.Metrics) << C.M << "/" << C.D;
        EXPECT_EQ(S.ZoomD(), C.D == 0 ? C.M : C.D);
    }
    // Zero over zero leaves the metrics as they were instead of dividing by zero.
    TZpMenuStyler S;
    S.SetZoom(120, 96);
    S.SetZoom(0, 0);
    EXPECT_EQ(S.MenuMarginLeft(), 5);
}

TEST(ZpMenuStyler, FollowsTheScreenDPIAtCreation)
{
    Screen->OverridePixelsPerInch(144);
    TZpMenuStyler S;
    Screen->OverridePixelsPerInch(0);
    EXPECT_EQ(S.MenuSpacerHeight(), 9);
    EXPECT_EQ(S.MainMenu(), nullptr);
}

TEST(ZpMenu, DoubleAmpDoublesEveryAmpersand)
{
    EXPECT_EQ(DoubleAmp(QStringLiteral("Tisk & export")), QStringLiteral("Tisk && export"));
    EXPECT_EQ(DoubleAmp(QStringLiteral("&&&")), QStringLiteral("&&&&&&"));
    EXPECT_EQ(DoubleAmp(QString()), QString());
}

} // namespace
