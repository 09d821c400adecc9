#pragma once
// A key rule that the button editor and the date-time editor share.
#include "platform/VirtualKeys.h"

// The keys these editors accept apart from Enter (which each also reports): Backspace, End,
// Home, Left, Right, Delete and the numeric keypad's digits. Every other key, Up, Down and the
// main keyboard's digits included, loses its key-down effect.
inline bool IsEditorCaretOrKeypadKey(WORD Key)
{
    switch (Key) {
    case VK_BACK:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_DELETE: return true;
    default: return Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9;
    }
}
