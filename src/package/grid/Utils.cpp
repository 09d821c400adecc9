#include "package/grid/Utils.h"

#include "platform/Graphics.h"

void DrawWinButton(TCanvas *ACanvas, const TRect &ARect, bool Sunken, bool Flat)
{
    const int L = ARect.Left, T = ARect.Top, R = ARect.Right, B = ARect.Bottom;
    TPen *Pen = ACanvas->Pen();
    const TColor OldColor = Pen->Color();
    const int OldWidth = Pen->Width();
    Pen->SetWidth(1);
    auto Line = [&](TColor Color, std::initializer_list<TPoint> Points) {
        Pen->SetColor(Color);
        ACanvas->Polyline(std::vector<TPoint>(Points));
    };
    const TColor Grey = TColor(0xA0A0A0);
    Line(Sunken ? clBlack : (Flat ? Grey : clWhite), {TPoint(L, B - 2), TPoint(L, T), TPoint(R - 1, T)});
    if (!Flat)
        Line(Sunken ? Grey : TColor(0xF0F0F0), {TPoint(L + 1, B - 3), TPoint(L + 1, T + 1), TPoint(R - 2, T + 1)});
    Line(Flat ? Grey : clBlack, {TPoint(L, B - 1), TPoint(R - 1, B - 1), TPoint(R - 1, T - 1)});
    if (!Flat)
        Line(Grey, {TPoint(L + 1, B - 2), TPoint(R - 2, B - 2), TPoint(R - 2, T)});
    Pen->SetColor(OldColor);
    Pen->SetWidth(OldWidth);
}
