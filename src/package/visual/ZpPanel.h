#pragma once
// The package's panel and its captioned bar. TCustomZpPanel adds to the panel flavour an inner
// margin around the caption, a caption that blinks in a second colour, a move gesture reported
// as offsets from the press point, focus and key events, and a two-stage paint hook (the
// background only, or everything); its own paint lays the caption onto an off-screen 32-bit
// bitmap and copies it in one step. TZpPanel publishes it. TZpCaptionPanel is a 21-pixel caption
// bar: single frame, silver, a horizontal fade, a bold caption that turns red under the mouse.
#include "package/visual/ZpPanelStyleCtrl.h"

#include <functional>
#include <memory>

class TTimer;

using TPaintEvent = std::function<void(TObject *Sender, TCanvas *ControlCanvas, TRect ClientRect,
    bool &UsedBackGround, bool &UsedAll)>;
using TPaintEventBackGround = std::function<void(TObject *Sender, TCanvas *ControlCanvas, bool &UsedBackGround)>;
using TMovePanelEvent = std::function<void(TObject *Sender, int MoveX, int MoveY)>;

class TCustomZpPanel : public TCustomZpPanelStyleCtrl
{
    ZP_CLASSNAME(TCustomZpPanel)
public:
    explicit TCustomZpPanel(TComponent *AOwner);
    ~TCustomZpPanel() override;

    int MarginSize() const { return FMarginSize; }
    void SetMarginSize(int Value);
    int BlinkInterval() const { return FBlinkInterval; }
    void SetBlinkInterval(int Value);
    TColor BlinkColor() const { return FBlinkColor; }
    void SetBlinkColor(TColor Value);
    bool Blink() const { return FBlink; }
    void SetBlink(bool Value);
    int BlinkState() const { return FBlinkState; }
    // The blink timer while blinking (tests tick it through DoBlink).
    TTimer *BlinkTimer() const { return FBlinkTimer.get(); }
    bool MoveStarted() const { return FMoveStart; }

    // A blink tick: the other phase, the caption's colour again, a repaint now.
    void DoBlink(TObject *Sender);
    // In the "on" phase the caption takes the blink colour; the panel box's hot and read-only
    // colours do not apply to a panel.
    void EvUpdateFont(TZpCaptionedComponentCaption *Caption, bool Reset, QString &Name, std::int32_t &Height,
        TColor &Color, TFontStyles &Style) override;
    void ChangeShiftOutline(TObject *) { Invalidate(); }
    void WndProc(TMessage &Message) override;

    TPaintEvent OnPaint;
    TPaintEventBackGround OnPaintBackGround;
    TMovePanelEvent OnMove;
    // The panel's own key event, fired after the windowed base's key handling.
    TKeyEvent OnKeyDown;
    TNotifyEvent OnFocusChanged;

protected:
    TCustomZpPanel(TComponent *AOwner, TZpCaptionedComponentCaptionClass CaptionClass);
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void ChangeScale(int M, int D) override;
    void CMEnter(TMessage &Message) override;
    void CMExit(TMessage &Message) override;
    void WMEraseBkgnd(TMessage &Message) override;
    void Paint() override;

private:
    void FocusChanged();

    int FMarginSize = 1;
    int FBlinkInterval = 500;
    TColor FBlinkColor = clRed;
    bool FBlink = false;
    std::unique_ptr<TTimer> FBlinkTimer;
    int FBlinkState = 0;
    int FMoveStartPositionX = 0;
    int FMoveStartPositionY = 0;
    bool FMoveStart = false;
};

class TZpPanel : public TCustomZpPanel
{
    ZP_CLASSNAME(TZpPanel)
public:
    explicit TZpPanel(TComponent *AOwner) : TCustomZpPanel(AOwner) {}
};

class TZpCaptionPanel : public TCustomZpPanel
{
    ZP_CLASSNAME(TZpCaptionPanel)
public:
    explicit TZpCaptionPanel(TComponent *AOwner);

    TZpCaptionedComponentCaptionClass GetCaptionInfoClass() override;
    bool EnableHot() const { return FEnableHot; }
    void SetEnableHot(bool Value);
    bool IsHot() const { return FIsHot; }
    // Bold, red while hot (with EnableHot), else black.
    void EvUpdateFont(TZpCaptionedComponentCaption *Caption, bool Reset, QString &Name, std::int32_t &Height,
        TColor &Color, TFontStyles &Style) override;
    void DoMouseLeave() override;
    // The panel's paint handler: the colour faded horizontally as background.
    void DoPaintBackgroung(TObject *Sender, TCanvas *ControlCanvas, TRect ClientRect, bool &UsedBackGround,
        bool &UsedAll);

protected:
    // Hot while the pointer is above the bottom edge (also while it is captured below it).
    void WMMouseMove(TMessage &Message) override;

private:
    void SetIsHot(bool Value);

    bool FEnableHot = true;
    bool FIsHot = false;
};
