#pragma once
// A tone of a frequency for a while, blocking the thread for that while. The desktop has no tone
// generator for programs: the tone is the display's bell, and the wait runs on the platform
// clock. A hook put in place (tests count the tones) takes the call instead, wait included.
#include <cstdint>
#include <functional>

// Frequency 0 is a pause between tones.
bool Beep(std::uint32_t Frequency, std::uint32_t Duration);
using TBeepHook = std::function<void(std::uint32_t Frequency, std::uint32_t Duration)>;
// Installs a hook (an empty one restores the bell) and returns the one in force before.
TBeepHook SetBeepHook(TBeepHook Hook);
