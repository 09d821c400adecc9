/*
 * Draws the chosen figure from the current property values whenever the control paints, with no
 * geometry kept between paints. Paint sets up pen, brush and hot colours, works out the frame
 * inside the border, draws the figure, and lays the caption over it last. Arrow and bracket have
 * their own methods; the arrow works out its measures from the control's size again, while the
 * bracket is given the frame's. Angles become points through sine and cosine with a quarter turn
 * added, so 0 points right and growing values turn counterclockwise.
 */
#include "package/controls/ZpShape.h"

#include <cmath>

namespace {

// Rounds to the nearest integer, a half to the even neighbour.
int RoundEven(double V)
{
    // Relies on the default rounding mode: 2.5 gives 2 and 3.5 gives 4, and -2.5 gives -2, so
    // opposite offsets keep equal length.
    return int(std::nearbyint(V));
}

} // namespace

TZpShape::TZpShape(TComponent *AOwner) : TZpGraphicControlWithCaption(AOwner),
    FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
    SetControlStyle(ControlStyle() | TControlStyle{csReplicatable});
    SetBounds(Left(), Top(), 65, 65);
    FFontColor = Font()->Color();
    FValue = Variant::MakeNull();
    // Pen and brush can be changed in place through their getters, past the setters, so they
    // report changes themselves.
    FPen->OnChange = [this](TObject *) { Invalidate(); };
    FBrush->OnChange = [this](TObject *) { Invalidate(); };
}

TZpShape::~TZpShape() = default;

void TZpShape::ChangeScale(int M, int D)
{
    if (M != D) {
        // The head size is in pixels and follows the scale, 6 at 96 to 144 becoming 9; angles need
        // no scaling.
        FArrowPointSize = MulDiv(FArrowPointSize, M, D);
        Invalidate();
    }
    TZpGraphicControlWithCaption::ChangeScale(M, D);
}

void TZpShape::CMFontChanged(TMessage &Message)
{
    TZpGraphicControlWithCaption::CMFontChanged(Message);
    Invalidate();
}

void TZpShape::Paint()
{
    TCanvas *C = Canvas();
    C->SetPen(FPen.get());
    C->SetBrush(FBrush.get());
    // Comes after the pen and brush are set, which would otherwise bring the normal colours back.
    if (Hot() && Inside()) {
        C->Pen()->SetColor(FHotColorPen);
        C->Brush()->SetColor(FHotColorBrush);
    }
    int X = FBorderSize / 2, Y = X;
    int W = Width() - FBorderSize, H = Height() - FBorderSize;
    // Keeps the far edge inside: at width 65 without a border the frame ends at 64, the last
    // pixel.
    if (C->Pen()->Width() == 0) {
        --W;
        --H;
    }
    const int S0 = std::min(W, H);
    int S = S0;
    // The shorter side wins and the figure is centred: a 100 by 60 frame gives a side of 60, moved
    // 20 to the right.
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        X += (W - S) / 2;
        Y += (H - S) / 2;
        W = H = S;
    }
    // 2880 sixteenths are half a turn and 1440 a quarter. The defaults 1440 and 4320 give A = pi,
    // the top, and B = 2.5 pi, the right side: three quarters of a turn counterclockwise. At 65 by
    // 65 without a border the points are (32, 0) and (64, 32).
    const double A = (FAngle + 1440) / 2880.0 * M_PI, B = (FAngle + FAngleLength + 1440) / 2880.0 * M_PI;
    const int SX = W / 2 + RoundEven((W / 2) * std::sin(A)), SY = H / 2 + RoundEven((H / 2) * std::cos(A));
    const int EX = W / 2 + RoundEven((W / 2) * std::sin(B)), EY = H / 2 + RoundEven((H / 2) * std::cos(B));
    switch (FShape) {
    case stRectangle:
    case stSquare: C->Rectangle(X, Y, X + W, Y + H); break;
    case stRoundRect:
    case stRoundSquare: C->RoundRect(X, Y, X + W, Y + H, S0 / 4, S0 / 4); break;
    case stEllipse:
    case stCircle: C->Ellipse(X, Y, X + W, Y + H); break;
    case stArc: C->Arc(X, Y, X + W, Y + H, SX, SY, EX, EY); break;
    case stChord: C->Chord(X, Y, X + W, Y + H, SX, SY, EX, EY); break;
    case stPie: C->Pie(X, Y, X + W, Y + H, SX, SY, EX, EY); break;
    // The single lines follow the frame's top or left edge, not its middle.
    case stHLine: C->MoveTo(X, Y); C->LineTo(X + W, Y); break;
    case stVLine: C->MoveTo(X, Y); C->LineTo(X, Y + H); break;
    case stX:
        C->MoveTo(X, Y);
        C->LineTo(X + W, Y + H);
        C->MoveTo(X + W, Y);
        C->LineTo(X, Y + H);
        break;
    case stBSLine: C->MoveTo(X, Y); C->LineTo(X + W, Y + H); break;
    case stDIVLine: C->MoveTo(X + W, Y); C->LineTo(X, Y + H); break;
    case stArrow: PaintArrow(C); break;
    case stRCurlyBracket: PaintBracket(C, W, H); break;
    }
    // A filled brush would paint a background behind the caption's text and cover the figure.
    C->Brush()->SetStyle(bsClear);
    TPoint MouseScreen;
    GetCursorPos(MouseScreen);
    CaptionInfo()->PaintTo(C, TRect(X, Y, X + W, Y + H), Enabled(), clNone, TColor(0xA0A0A0), MouseScreen,
        ScreenToClient(MouseScreen));
}

// The line runs through the centre, DX and DY to either side, with the end at FAngle and the
// beginning opposite. At 65 by 65 with angle 1440 it goes from (32, 64) up to (32, 0).
void TZpShape::PaintArrow(TCanvas *C)
{
    const int W = Width() - FBorderSize, H = Height() - FBorderSize;
    const int HW = W / 2, HH = H / 2;
    const double A = (FAngle + 1440) / 2880.0 * M_PI;
    const int DX = RoundEven(HW * std::sin(A)), DY = RoundEven(HH * std::cos(A));
    const int L = RoundEven(std::sqrt(double(DX) * DX + double(DY) * DY));
    const int X = FBorderSize / 2;
    const TPoint Cn(X + HW, X + HH);
    const TPoint Bp(Cn.X - DX, Cn.Y - DY), Ep(Cn.X + DX, Cn.Y + DY);
    C->MoveTo(Bp.X, Bp.Y);
    C->LineTo(Ep.X, Ep.Y);
    // Without a direction there are no heads to place: the line alone.
    if (L == 0)
        return;
    // L is half the line while W and H are whole sides, so the head is about twice FArrowPointSize
    // deep: 65 * 6 / 32 gives 12. Multiplying first keeps the integer division from losing the
    // fraction early.
    const int KW = W * FArrowPointSize / L, KH = H * FArrowPointSize / L;
    const int PX = RoundEven(KW * std::sin(A)), PY = RoundEven(KH * std::cos(A));
    const int R = RoundEven(std::sqrt(double(PX) * PX + double(PY) * PY));
    // Q is P shortened by this cosine and sets half the head's width, so a larger angle makes a
    // narrower head: 300 is 18.75 degrees, and a depth of 12 gives 11 to either side.
    const double Cs = std::cos(FArrowPointAngle * M_PI / 2880.0);
    const int QX = RoundEven(KW * std::sin(A) * Cs), QY = RoundEven(KH * std::cos(A) * Cs);
    auto P = [](TPoint O, int AX, int AY) { return TPoint(O.X + AX, O.Y + AY); };
    // P points from the beginning to the end of the line, so inward is plus P at the beginning and
    // minus P at the end. Swapping (x, y) to (y, -x) gives the sideways direction.
    auto Head = [&](TZpArrowPoint Kind, bool AtBegin) {
        const TPoint O = AtBegin ? Bp : Ep;
        switch (Kind) {
        case apNone: break;
        case apCircle: {
            // The centre lies one radius inward, so the circle touches the line's end and does not
            // pass it.
            const TPoint M = AtBegin ? P(O, PX, PY) : P(O, -PX, -PY);
            C->Ellipse(M.X - R, M.Y - R, M.X + R, M.Y + R);
            break;
        }
        case apBox:
            if (AtBegin)
                C->Polygon({P(O, PY, -PX), P(O, -PY, PX), P(O, 2 * PX - PY, 2 * PY + PX), P(O, 2 * PX + PY, 2 * PY - PX)});
            else
                C->Polygon({P(O, PY, -PX), P(O, -PY, PX), P(O, -2 * PX - PY, PX - 2 * PY), P(O, PY - 2 * PX, -2 * PY - PX)});
            break;
        case apOpenedArrow: {
            const TPoint A1 = AtBegin ? P(O, PX + QY, PY - QX) : P(O, QY - PX, -PY - QX);
            const TPoint A2 = AtBegin ? P(O, PX - QY, PY + QX) : P(O, -PX - QY, QX - PY);
            C->MoveTo(O.X, O.Y);
            C->LineTo(A1.X, A1.Y);
            C->MoveTo(O.X, O.Y);
            C->LineTo(A2.X, A2.Y);
            break;
        }
        case apArrow:
            if (AtBegin)
                C->Polygon({O, P(O, PX + QY, PY - QX), P(O, PX - QY, PY + QX)});
            else
                C->Polygon({O, P(O, QY - PX, -PY - QX), P(O, -PX - QY, QX - PY)});
            break;
        // Like apArrow with a fourth corner at half depth, which notches the back.
        case apPeak:
            if (AtBegin)
                C->Polygon({O, P(O, PX + QY, PY - QX), P(O, PX / 2, PY / 2), P(O, PX - QY, PY + QX)});
            else
                C->Polygon({O, P(O, QY - PX, -PY - QX), P(O, -(PX / 2), -(PY / 2)), P(O, -PX - QY, QX - PY)});
            break;
        case apRhomb:
            if (AtBegin)
                C->Polygon({O, P(O, PX + PY, PY - PX), P(O, 2 * PX, 2 * PY), P(O, PX - PY, PY + PX)});
            else
                C->Polygon({O, P(O, PY - PX, -PY - PX), P(O, -2 * PX, -2 * PY), P(O, -PX - PY, PX - PY)});
            break;
        // Turned round: the base crosses the line's end and the tip points inward.
        case apBackArrow:
            C->Polygon({AtBegin ? P(O, PX, PY) : P(O, -PX, -PY), P(O, QY, -QX), P(O, -QY, QX)});
            break;
        case apBackPeak:
            C->Polygon({AtBegin ? P(O, PX, PY) : P(O, -PX, -PY), P(O, QY, -QX),
                AtBegin ? P(O, PX / 2, PY / 2) : P(O, -(PX / 2), -(PY / 2)), P(O, -QY, QX)});
            break;
        }
    };
    Head(FArrowPointBegin, true);
    Head(FArrowPointEnd, false);
}

// Two straight pieces on the middle column joined by four quarter ellipses, on a grid of half the
// width and a sixth of the height. For 65 by 65 and a pen of 1, HX is 32 and DY 10: the straight
// pieces stand at x 33, and the point lies at the right near y 31.
void TZpShape::PaintBracket(TCanvas *C, int W, int H)
{
    const int p = C->Pen()->Width();
    const int HX = (W - p) / 2, DY = (H - p) / 6;
    C->MoveTo(HX + p, DY + p);
    // One further than the piece's end, because LineTo leaves out its last pixel.
    C->LineTo(HX + p, 2 * DY + p + 1);
    C->MoveTo(HX + p, 4 * DY + p);
    C->LineTo(HX + p, 5 * DY + p + 1);
    // The boxes reach past the control on the left and right; the start and end points pick the
    // quarter that is drawn, counterclockwise.
    C->Arc(p - HX, p, HX + p, 2 * DY + p, HX + p, DY + p, p, p);
    C->Arc(p - HX, 4 * DY + p, HX + p, 6 * DY + p, p, 6 * DY, HX + p, 5 * DY + p);
    C->Arc(HX + p, DY + p, 3 * HX + p, 3 * DY + p, HX + p, 2 * DY + p, 2 * HX + p, 3 * DY + p);
    C->Arc(HX + p, 3 * DY + p, 3 * HX + p, 5 * DY + p, 2 * HX + p, 3 * DY, HX + p, 4 * DY + p);
}
