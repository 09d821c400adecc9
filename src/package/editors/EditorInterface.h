#pragma once
// The in-place editor interface through which the data grid uses a control as a cell editor.
// For now only its size record: the grid places an editor with it, in the coordinates of the
// editor's parent.
#include <cstdint>

struct TEdSize
{
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};
