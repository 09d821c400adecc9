#pragma once
// TSpeedButton: a windowless push button that never takes the focus; released over it after a
// press, it clicks. Its caption may carry an accelerator ("&OK": Alt+O clicks it while it is
// enabled and shown). A flat one shows a frame only while the mouse is over it (hot tracking);
// pressed, the frame is sunken and the caption moves down a pixel.
#include "platform/Controls.h"

class TSpeedButton : public TGraphicControl
{
    ZP_CLASSNAME(TSpeedButton)
public:
    explicit TSpeedButton(TComponent *AOwner);
    ~TSpeedButton() override;

    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    // The mouse over the button (hot).
    bool MouseInControl() const { return FMouseInControl; }
    // Held down by the left button with the mouse over it.
    bool Pressed() const { return FPressed; }
    void Click() override;

protected:
    void Paint() override;
    void Dispatch(TMessage &Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseEnter(TMessage &Message) override;
    void CMMouseLeave(TMessage &Message) override;
    void CMEnabledChanged(TMessage &Message) override;
    void CMTextChanged(TMessage &Message) override;
    void CMFontChanged(TMessage &Message) override;
    // Alt and the caption's accelerator: a click while enabled, shown and in a shown parent.
    virtual void CMDialogChar(TMessage &Message);

private:
    bool FFlat = false;
    bool FMouseInControl = false;
    bool FPressed = false;
    bool FHeld = false;
};
