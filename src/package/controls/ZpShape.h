/*
 * Holds the settings of a drawn figure and asks for a repaint when one of them really changes. The
 * plain settings pass through the Set template, while the pen and brush are owned objects whose
 * own change events repaint. Paint reads the fields afresh, so setters can be called in any order.
 */
#pragma once
// A windowless control drawing one figure with its own pen and brush (rectangles, ellipses,
// arcs, chords, pies, lines, a cross, a right curly bracket, an arrow at any angle with eight
// head kinds at each end) and a rich-text caption over it; hot colours while the mouse is over
// it when Hot is on.
#include "package/visual/ZpWinControl.h"
#include "platform/Variants.h"

#include <memory>

// stSquare, stRoundSquare and stCircle are centred on the shorter side; the other closed figures
// fill the frame. stArc, stChord and stPie use both angles, stArrow the first alone. stBSLine
// falls from left to right, stDIVLine from right to left.
enum TZpShapeType {
    stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle, stArc, stChord, stPie,
    stHLine, stVLine, stX, stBSLine, stDIVLine, stArrow, stRCurlyBracket
};
// apOpenedArrow is two strokes; the other heads except apNone are closed figures that take the
// brush too.
enum TZpArrowPoint { apNone, apCircle, apBox, apOpenedArrow, apArrow, apPeak, apRhomb, apBackArrow, apBackPeak };

class TZpShape : public TZpGraphicControlWithCaption
{
    ZP_CLASSNAME(TZpShape)
public:
    explicit TZpShape(TComponent *AOwner);
    ~TZpShape() override;

    TPen *Pen() const { return FPen.get(); }
    // Copies the settings into the owned pen, so the caller keeps its object and the change
    // handler stays attached.
    void SetPen(TPen *Value) { FPen->Assign(Value); }
    TBrush *Brush() const { return FBrush.get(); }
    void SetBrush(TBrush *Value) { FBrush->Assign(Value); }
    TZpShapeType Shape() const { return FShape; }
    void SetShape(TZpShapeType Value) { Set(FShape, Value); }
    TColor HotColorBrush() const { return FHotColorBrush; }
    void SetHotColorBrush(TColor Value) { Set(FHotColorBrush, Value); }
    TColor HotColorPen() const { return FHotColorPen; }
    void SetHotColorPen(TColor Value) { Set(FHotColorPen, Value); }
    // Sixteenths of a degree.
    int Angle() const { return FAngle; }
    // No range is enforced: 5760 is a full turn, so larger and negative values wrap round in the
    // sine and cosine.
    void SetAngle(int Value) { Set(FAngle, Value); }
    int AngleLength() const { return FAngleLength; }
    // Counted from Angle, so changing Angle turns the whole arc without altering its extent.
    void SetAngleLength(int Value) { Set(FAngleLength, Value); }
    TZpArrowPoint ArrowPointBegin() const { return FArrowPointBegin; }
    void SetArrowPointBegin(TZpArrowPoint Value) { Set(FArrowPointBegin, Value); }
    TZpArrowPoint ArrowPointEnd() const { return FArrowPointEnd; }
    void SetArrowPointEnd(TZpArrowPoint Value) { Set(FArrowPointEnd, Value); }
    int ArrowPointSize() const { return FArrowPointSize; }
    void SetArrowPointSize(int Value) { Set(FArrowPointSize, Value); }
    int ArrowPointAngle() const { return FArrowPointAngle; }
    void SetArrowPointAngle(int Value) { Set(FArrowPointAngle, Value); }
    int BorderSize() const { return FBorderSize; }
    void SetBorderSize(int Value) { Set(FBorderSize, Value); }
    const Variant &Value() const { return FValue; }
    // No repaint, since painting does not read the value.
    void SetValue(const Variant &V) { FValue = V; }

protected:
    void Paint() override;
    void ChangeScale(int M, int D) override;
    void CMFontChanged(TMessage &Message) override;

private:
    // T is deduced from both arguments, so field and value must have the same type, and one that
    // can be compared.
    template <class T>
    void Set(T &Field, T Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        Invalidate();
    }
    void PaintArrow(TCanvas *C);
    // W and H are the frame's size, already reduced by the border and, for a pen of width 0, by
    // one more.
    void PaintBracket(TCanvas *C, int W, int H);

    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    TZpShapeType FShape = stRectangle;
    TColor FHotColorBrush = clYellow;
    TColor FFontColor = clBlack;
    TColor FHotColorPen = clBlue;
    // 90 degrees: a new arrow points straight up.
    int FAngle = 1440;
    int FAngleLength = 4320;
    TZpArrowPoint FArrowPointBegin = apNone;
    TZpArrowPoint FArrowPointEnd = apArrow;
    int FArrowPointSize = 6;
    // Also in sixteenths of a degree, used through its cosine: 0 gives the widest head and 1440 a
    // flat one.
    int FArrowPointAngle = 300;
    int FBorderSize = 0;
    Variant FValue;
};
