#pragma once
// The package's group box: a container with an etched frame (gpBox, gpDetail) or a header line
// (gpHeader), a caption in the frame's gap (bold unless gpDetail) and an optional select button
// that checks or unchecks every check box placed on it; it fits its size to the caption and its
// children.
#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpPanelStyleCtrl.h"

enum TGroupBoxStyle { gpBox, gpHeader, gpDetail };

class TCustomZpGroupBox : public TCustomZpGroupBoxStyleCtrl, public IZpCheckStatesParent
{
    ZP_CLASSNAME(TCustomZpGroupBox)
public:
    explicit TCustomZpGroupBox(TComponent *AOwner);

    TZpCaptionedComponentCaptionClass GetCaptionInfoClass() override;
    // The base's caption font, bold unless gpDetail.
    void EvUpdateFont(TZpCaptionedComponentCaption *Caption, bool Reset, QString &Name, std::int32_t &Height,
        TColor &Color, TFontStyles &Style) override;

    // The box's look (the style name of the theme stays TZpWinControl::Style).
    TGroupBoxStyle Style() const { return FStyle; }
    void SetStyle(TGroupBoxStyle Value);
    using TCustomZpGroupBoxStyleCtrl::SetStyle;
    bool SelectBtnVisible() const { return FSelectBtnVisible; }
    void SetSelectBtnVisible(bool Value);
    // The select button's rectangle as last painted ((-1, -1, -1, -1) before).
    const TRect &SelectBtnRect() const { return FSelectBtnRect; }

    void SelectAll(TObject *Sender);
    void SelectNone(TObject *Sender);
    // A check box on the box changed its state: the select button shows the new mix.
    void CheckStatesChanged() override { Repaint(); }

    // Height of the caption line: at least 16, else the height of "0yŠ" in the caption's font.
    int CaptionTextHeight();

protected:
    TCustomZpGroupBox(TComponent *AOwner, TZpCaptionedComponentCaptionClass CaptionClass);
    bool CanAutoSize(int &NewWidth, int &NewHeight) override;
    void AdjustClientRect(TRect &Rect) override;
    void Paint() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    // The canvas takes the core font of the box's DPI, bold unless gpDetail.
    void SetCaptionFontToCanvas();
    // The width the caption needs with a blank on each side and the frame's 16 pixels.
    int NeededCaptionWidth();
    void UpdateSelectBtnRect();

private:
    TGroupBoxStyle FStyle = gpBox;
    bool FSelectBtnVisible = false;
    TRect FSelectBtnRect{-1, -1, -1, -1};
};

class TZpGroupBox : public TCustomZpGroupBox
{
    ZP_CLASSNAME(TZpGroupBox)
public:
    explicit TZpGroupBox(TComponent *AOwner) : TCustomZpGroupBox(AOwner) {}
};
