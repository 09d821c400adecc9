/*
 * Draws bevels as one-pixel lines in a light and a shadow colour, and builds on that a spacer that
 * draws nothing but fixes its own thickness. The style and shape setters store a changed value and
 * invalidate; Paint then turns the style into two colours and the shape into lines. The spacer
 * does its work in SetBounds, which ChangeScale runs again after scaling.
 */
#include "package/controls/ZpBevel.h"

#include "package/visual/ZpGraphics.h"

TZpCustomBevel::TZpCustomBevel(TComponent *AOwner) : TZpGraphicControl(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csReplicatable});
    SetBounds(Left(), Top(), 50, 50);
}

void TZpCustomBevel::SetStyle(TZpBevelStyle Value)
{
    if (FStyle == Value)
        return;
    FStyle = Value;
    Invalidate();
}

void TZpCustomBevel::SetShape(TZpBevelShape Value)
{
    if (FShape == Value)
        return;
    FShape = Value;
    Invalidate();
}

void TZpCustomBevel::Paint()
{
    // Marks a colour to skip. Line and Edges both test for it, so a flat style draws just one of
    // the two colours.
    constexpr TColor None = TColor(0x1FFFFFFF);
    TColor Color1 = TColor(0xA0A0A0), Color2 = TColor(0xFFFFFF);
    if (FStyle == bsRaised)
        std::swap(Color1, Color2);
    if (Parent()) {
        TColor Light, Shadow;
        // These replace the grey and white above, which remain in use for a bevel without a
        // parent.
        CreateColorLS(Parent()->Brush()->Color(), Light, Shadow, 50);
        Color1 = FStyle == bsRaised ? Light : Shadow;
        Color2 = FStyle == bsRaised ? Shadow : Light;
    }
    if (FStyle == bsFlatDark)
        Color2 = None;
    if (FStyle == bsFlatLight)
        Color1 = None;
    TCanvas *C = Canvas();
    C->Pen()->SetWidth(1);
    auto Line = [C](TColor Col, int X1, int Y1, int X2, int Y2) {
        if (Col == None)
            return;
        C->Pen()->SetColor(Col);
        C->MoveTo(X1, Y1);
        C->LineTo(X2, Y2);
    };
    auto Edges = [C](TColor C1, TColor C2, int L, int T, int R, int B) {
        C->Pen()->SetStyle(psSolid);
        if (C1 != None) {
            C->Pen()->SetColor(C1);
            C->Polyline({TPoint(L, B), TPoint(L, T), TPoint(R, T)});
        }
        if (C2 != None) {
            C->Pen()->SetColor(C2);
            C->Polyline({TPoint(R, T), TPoint(R, B), TPoint(L, B)});
        }
    };
    const int W = Width(), H = Height();
    switch (FShape) {
    case bsBox: Edges(Color1, Color2, 0, 0, W - 1, H - 1); break;
    case bsFrame: {
        const TColor Former = Color1;
        // Two one-colour rectangles set one pixel apart. At 50 by 50 the first spans 1 to 49 and
        // the second 0 to 48; where they cross, the second wins.
        Edges(Color2, Color2, 1, 1, W - 1, H - 1);
        Edges(Former, Former, 0, 0, W - 2, H - 2);
        break;
    }
    case bsTopLine:
        Line(Color1, 0, 0, W, 0);
        Line(Color2, 0, 1, W, 1);
        break;
    case bsBottomLine:
        Line(Color1, 0, H - 2, W, H - 2);
        Line(Color2, 0, H - 1, W, H - 1);
        break;
    case bsLeftLine:
        Line(Color1, 0, 0, 0, H);
        Line(Color2, 1, 0, 1, H);
        break;
    case bsRightLine:
        Line(Color1, W - 2, 0, W - 2, H);
        Line(Color2, W - 1, 0, W - 1, H);
        break;
    case bsSpacer: break;
    case bsVerticalLine:
        // With W = 50 the pair lands on x = 24 and 25.
        Line(Color1, W / 2 - 1, 0, W / 2 - 1, H);
        Line(Color2, W / 2, 0, W / 2, H);
        break;
    case bsHorizontalLine:
        Line(Color1, 0, H / 2 - 1, W, H / 2 - 1);
        Line(Color2, 0, H / 2, W, H / 2);
        break;
    }
}

TZpSpacer::TZpSpacer(TComponent *AOwner) : TZpCustomBevel(AOwner)
{
    SetShape(bsSpacer);
}

void TZpSpacer::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Only the thickness is forced: a top-aligned spacer asked for 50 pixels of height gets
    // GetDPIpix(4) and keeps its width. Other alignments pass through unchanged.
    switch (Align()) {
    case alTop:
    case alBottom: AHeight = GetDPIpix(4); break;
    case alLeft:
    case alRight: AWidth = GetDPIpix(4); break;
    default: break;
    }
    TZpCustomBevel::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TZpSpacer::ChangeScale(int M, int D)
{
    TZpCustomBevel::ChangeScale(M, D);
    // Makes the thickness come from GetDPIpix(4) again instead of from the scaled old size.
    SetBounds(Left(), Top(), Width(), Height());
}
