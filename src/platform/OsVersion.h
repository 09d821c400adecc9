#pragma once
// The platform family the program runs on, as Windows numbers it. This layer offers the NT
// family's interface (Unicode throughout, the NT set of services), so that is what it reports.

inline constexpr int VER_PLATFORM_WIN32s = 0;
inline constexpr int VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr int VER_PLATFORM_WIN32_NT = 2;

inline constexpr int Win32Platform()
{
    return VER_PLATFORM_WIN32_NT;
}
