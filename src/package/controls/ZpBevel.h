#pragma once
// Bevels (an etched or flat box, frame or line in colours derived from the parent's face) and
// the spacer, which draws nothing and keeps a 4-pixel gap (scaled) when aligned.
#include "package/visual/ZpWinControl.h"

enum TZpBevelStyle { bsLowered, bsRaised, bsFlatDark, bsFlatLight };
enum TZpBevelShape {
    bsBox,
    bsFrame,
    bsTopLine,
    bsBottomLine,
    bsLeftLine,
    bsRightLine,
    bsSpacer,
    bsVerticalLine,
    bsHorizontalLine
};

class TZpCustomBevel : public TZpGraphicControl
{
    ZP_CLASSNAME(TZpCustomBevel)
public:
    explicit TZpCustomBevel(TComponent *AOwner);

    TZpBevelStyle Style() const { return FStyle; }
    void SetStyle(TZpBevelStyle Value);
    TZpBevelShape Shape() const { return FShape; }
    void SetShape(TZpBevelShape Value);

protected:
    void Paint() override;

private:
    TZpBevelStyle FStyle = bsLowered;
    TZpBevelShape FShape = bsBox;
};

class TZpBevel : public TZpCustomBevel
{
    ZP_CLASSNAME(TZpBevel)
public:
    explicit TZpBevel(TComponent *AOwner) : TZpCustomBevel(AOwner) {}
};

class TZpSpacer : public TZpCustomBevel
{
    ZP_CLASSNAME(TZpSpacer)
public:
    explicit TZpSpacer(TComponent *AOwner);
    // Aligned to a side, the gap is 4 pixels at 96 DPI, scaled for the control.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    void ChangeScale(int M, int D) override;
};
