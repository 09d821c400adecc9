// The debugger output line goes to the hook a test sets, and back to the default without it; the
// lock keys' toggles read from the override a test sets.
#include "platform/DebugOutput.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DebugOutput, LinesGoToTheHookUntilItIsTakenAway)
{
    std::vector<QString> Lines;
    SetOutputDebugStringHook([&](const QString &S) { Lines.push_back(S); });
    OutputDebugString(QStringLiteral("první"));
    OutputDebugString(QStringLiteral("druhý řádek"));
    SetOutputDebugStringHook(nullptr);
    OutputDebugString(QStringLiteral("to stderr"));
    EXPECT_EQ(Lines, (std::vector<QString>{QStringLiteral("první"), QStringLiteral("druhý řádek")}));
}

TEST(DebugOutput, ScrollLockAndCapsLockAreToggledApartByTheirOverrides)
{
    const struct
    {
        bool Caps, Scroll;
    } Cases[] = {{false, true}, {true, false}, {true, true}, {false, false}};
    for (const auto &C : Cases) {
        SetCapsLockOverride(C.Caps);
        SetScrollLockOverride(C.Scroll);
        EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, C.Caps ? 1 : 0);
        EXPECT_EQ(GetKeyState(VK_SCROLL) & 1, C.Scroll ? 1 : 0);
        EXPECT_EQ(GetKeyState(VK_SCROLL) & 0x8000, 0) << "a toggle, not a key held down";
    }
    EndCapsLockOverride();
    EndScrollLockOverride();
}

} // namespace
