#pragma once
// The small borderless window that carries the grid's pop-up memo: a title band with a dark
// gradient, three grip dots and the caption, by which the user drags the window; shown modally at
// a screen point, kept within the work area of the monitor it lies on.
#include "platform/Forms.h"

class TCoolToolWindow : public TCustomForm
{
    ZP_CLASSNAME(TCoolToolWindow)
public:
    explicit TCoolToolWindow(TComponent *AOwner);

    static constexpr int DOTCNT = 3;

    int TitleHeight() const { return FTitleHeight; }
    void SetFTitleHeight(int Value);
    void SetTitleHeight(int Value) { SetFTitleHeight(Value); }
    bool Dragging() const { return FDwn; }
    // Placed at Pt (moved into the work area, size kept), shown modally; the modal result.
    int ShowModalAt(TPoint Pt);
    bool GetCreatingMainForm() const { return CreatingMainForm(); }
    void SetCreatingMainForm(bool Value) { TCustomForm::SetCreatingMainForm(Value); }

protected:
    void PaintWindow(HDC DC) override;
    void Dispatch(TMessage &Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    int FTitleHeight = 16;
    bool FDwn = false;
    int FOldx = 0;
    int FOldy = 0;
};
