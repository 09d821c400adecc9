#pragma once
// The size grip of a resizable window (the size-grip scroll bar of the system): a small child in
// a bottom corner that the user drags to resize its parent. The parent is told the proposed
// rectangle with WM_SIZING before and learns its limits through WM_GETMINMAXINFO (TMinMaxInfo:
// the minimum and maximum tracking sizes); the new size is set with SetBounds, which sends
// WM_SIZE. The grip shows the diagonal sizing cursor and paints the grip's ridges.
#include "platform/Controls.h"

constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;

class TSizeGrip : public TCustomControl
{
    ZP_CLASSNAME(TSizeGrip)
public:
    explicit TSizeGrip(TComponent *AOwner);
    // At the left corner (a right-to-left parent): dragging left widens the parent.
    bool LeftCorner() const { return FLeftCorner; }
    void SetLeftCorner(bool Value);
    bool Dragging() const { return FDragging; }
    // The parent's size that the pointer at the screen point ScreenPos asks for, within the
    // parent's limits.
    TSize SizeFor(TPoint ScreenPos);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    bool FLeftCorner = false;
    bool FDragging = false;
    TPoint FStart;
    TRect FStartBounds;
};
