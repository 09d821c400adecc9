#pragma once
// Dragging a window by any of its parts (the login and reconnect dialogs): on mouse down the
// offset of the window's corner from the cursor is kept, while dragging the window follows the
// cursor, mouse up ends it.
#include "platform/Controls.h"
#include "platform/Forms.h"

#include <cstdint>

inline void FormDragDown(TControl &Form, bool &Move, std::int32_t &MoveX, std::int32_t &MoveY)
{
    Move = true;
    const TPoint P = Mouse->CursorPos();
    MoveX = Form.Left() - P.X;
    MoveY = Form.Top() - P.Y;
}

inline void FormDragMove(TControl &Form, bool Move, std::int32_t MoveX, std::int32_t MoveY)
{
    if (!Move)
        return;
    const TPoint P = Mouse->CursorPos();
    Form.SetBounds(P.X + MoveX, P.Y + MoveY, Form.Width(), Form.Height());
}
