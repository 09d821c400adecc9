/*
 * Draws the small parts of a grid cell: button, frames, dotted lines, gradients and text, with a
 * few helpers for colours, limits and hits. Button measures are given for an unscaled display and
 * go through CellButtonPx, while text ends in CellTextCache::DrawLine. The routines that set the
 * pen's colour or width put the old values back, but the pen's position is left where the drawing
 * ended.
 */
#include "package/grid/Utils.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpImageList.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Cell buttons

namespace {

int CellButtonPx(TObject *Sender, int Pix)
{
    TZpDPIInfo *E = GetZpCore()->GetDPIInfo(Sender);
    // Without DPI information for Sender the measure is used unscaled.
    return E ? E->GetDPIpix(Pix) : Pix;
}

// The cell button's picture in the 16-pixel core list.
constexpr int cCellButtonImage = 359;

} // namespace

TRect GetButtonRect(TObject *Sender, const TRect &CellRect, bool WithSpace)
{
    const int R = CellRect.Right - (WithSpace ? 1 : 0);
    const int w = CellButtonPx(Sender, 13);
    // Keeps a margin above and below the button. Unscaled, a cell from 0 to 20 leaves 17 rows, so
    // the button is 13 high; a cell from 0 to 12 leaves 9 and the button shrinks to 9.
    const int avail = CellRect.Bottom - CellRect.Top - CellButtonPx(Sender, 4) + 1;
    const int h = std::min(w, avail);
    TRect Result;
    // For a cell 100 wide and 20 high without space, the button runs from 86 to 99 across and from
    // 4 to 17 down; WithSpace moves it one pixel left. Stopping at 0 makes the button narrower
    // when the cell ends close to the left edge.
    Result.Left = std::max(0, R - w - 1);
    Result.Top = CellRect.Top + (avail - h) / 2 + CellButtonPx(Sender, 2);
    Result.Right = R - 1;
    Result.Bottom = Result.Top + h;
    return Result;
}

void DrawButtonRect(TObject *Sender, const TRect &BtnRect, TCanvas *Canvas)
{
    TZpDPIInfo *E = GetZpCore()->GetDPIInfo(Sender);
    TZpImageList *List = E ? E->GetCoreZpImageList(ilt16, false) : nullptr;
    if (!List || !Canvas)
        return;
    // Just the top left corner is used, so a rectangle made lower by a low cell does not scale the
    // picture.
    List->DrawBetter(Canvas, BtnRect.Left, BtnRect.Top, cCellButtonImage, true, false, false);
}

// ---------------------------------------------------------------------------------------------
// Drawing primitives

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
    // Sunken changes the upper-left lines alone, and here it wins over Flat; the lower-right lines
    // depend on Flat. The two inner lines, one pixel further in, are left out when flat.
    Line(Sunken ? clBlack : (Flat ? Grey : clWhite), {TPoint(L, B - 2), TPoint(L, T), TPoint(R - 1, T)});
    if (!Flat)
        Line(Sunken ? Grey : TColor(0xF0F0F0), {TPoint(L + 1, B - 3), TPoint(L + 1, T + 1), TPoint(R - 2, T + 1)});
    Line(Flat ? Grey : clBlack, {TPoint(L, B - 1), TPoint(R - 1, B - 1), TPoint(R - 1, T - 1)});
    if (!Flat)
        Line(Grey, {TPoint(L + 1, B - 2), TPoint(R - 2, B - 2), TPoint(R - 2, T)});
    Pen->SetColor(OldColor);
    Pen->SetWidth(OldWidth);
}

bool GridUtils::DottedLineTo(TCanvas *Canvas, int X, int Y)
{
    if (!Canvas)
        return false;
    // The pattern tiles from the device origin: an origin with exactly one odd coordinate shifts
    // it by one dot against the logical pixels.
    const TPoint Org = Canvas->WindowOrg();
    // Two odd coordinates cancel each other out: an origin of (3, 5) gives false just as (2, 4)
    // does, while (3, 4) gives true.
    const bool Odd = ((Org.X & 1) != 0) != ((Org.Y & 1) != 0);
    return DottedLineToPhase(Canvas, X, Y, Odd);
}

void DrawDotFrame(TCanvas *Canvas, const TRect &Rect)
{
    Canvas->MoveTo(Rect.Left, Rect.Top);
    GridUtils::DottedLineTo(Canvas, Rect.Right - 1, Rect.Top);
    GridUtils::DottedLineTo(Canvas, Rect.Right - 1, Rect.Bottom - 1);
    // Each pair of lines starts at the top left corner, and its second line goes on from where the
    // first left the pen. Without this move the left edge would start at the bottom right.
    Canvas->MoveTo(Rect.Left, Rect.Top);
    GridUtils::DottedLineTo(Canvas, Rect.Left, Rect.Bottom - 1);
    GridUtils::DottedLineTo(Canvas, Rect.Right, Rect.Bottom - 1);
}

void DrawGradient(TCanvas *ACanvas, const TRect &ARect, int rgb1, int rgb2, bool bgr)
{
    const int n = ARect.Bottom - ARect.Top + 1;
    if (n < 1 || !ACanvas)
        return;
    // Hundredths of a colour step, so that the integer steps spread over the lines.
    const int Start[3] = {((rgb1 >> 16) & 0xFF) * 100, ((rgb1 >> 8) & 0xFF) * 100, (rgb1 & 0xFF) * 100};
    const int End[3] = {((rgb2 >> 16) & 0xFF) * 100, ((rgb2 >> 8) & 0xFF) * 100, (rgb2 & 0xFF) * 100};
    int Step[3];
    // Dividing by the number of rows means the last row stops about one step before rgb2. From 0
    // to 255 over ten rows the step is 2550, giving 0, 25, 51 and so on up to 229.
    for (int i = 0; i < 3; ++i)
        Step[i] = (End[i] - Start[i]) / n;
    TPen *Pen = ACanvas->Pen();
    const TColor OldColor = Pen->Color();
    int C[3] = {Start[0], Start[1], Start[2]};
    for (int y = ARect.Top; y <= ARect.Bottom; ++y) {
        const int Hi = C[0] / 100, Mid = C[1] / 100, Lo = C[2] / 100;
        // A platform colour has red in its lowest byte, so $112233 is turned into $332211 unless
        // bgr says that the bytes already have that order.
        Pen->SetColor(bgr ? TColor((Hi << 16) | (Mid << 8) | Lo) : TColor((Lo << 16) | (Mid << 8) | Hi));
        ACanvas->MoveTo(ARect.Left, y);
        ACanvas->LineTo(ARect.Right, y);
        for (int i = 0; i < 3; ++i)
            C[i] += Step[i];
    }
    Pen->SetColor(OldColor);
}

TColor DarkerColor(TColor c, int proc)
{
    // System colours are negative values with their index in the low byte, so they must be
    // resolved before the bytes can be scaled.
    if (c < 0)
        c = TColor(GetSysColor(c & 0xFF));
    // The division cuts off the fraction: 255 at 80 percent gives 204. proc has to stay within 0
    // to 100, since at 120 a byte of 255 would become 306 and run into the next colour.
    const int R = (c & 0xFF) * proc / 100;
    const int G = ((c >> 8) & 0xFF) * proc / 100;
    const int B = ((c >> 16) & 0xFF) * proc / 100;
    return TColor((B << 16) | (G << 8) | R);
}

int IntAlign(int val, int min, int max)
{
    // Since -1 stands for no bound, it cannot serve as a real limit. The order matters when the
    // bounds cross: 5 with min 10 and max 7 is raised to 10 and then lowered to 7.
    if (min != -1 && val < min)
        val = min;
    if (max != -1 && val > max)
        val = max;
    return val;
}

bool is_inRect(int x, int y, const TRect &r)
{
    // Two rectangles that share an edge both report a hit on it, so a caller testing neighbours
    // gets the one it asks first.
    return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
}

// ---------------------------------------------------------------------------------------------
// Text drawn by the platform

void WriteText(TCanvas *ACanvas, const TRect &ARect, const QString &Text, TAlignment VAlignment,
    TAlignment HAlignment, int flg, bool ARightToLeft)
{
    unsigned Format = 0;
    switch (HAlignment) {
    case taLeftJustify: Format |= DT_LEFT; break;
    case taRightJustify: Format |= DT_RIGHT; break;
    case taCenter: Format |= DT_CENTER; break;
    }
    switch (VAlignment) {
    case taLeftJustify: Format |= DT_TOP; break;
    // The platform honours bottom and centre placement just for single-line text, hence the extra
    // flag. Top placement does without it, so flg can still ask for wrapping there.
    case taRightJustify: Format |= DT_BOTTOM | DT_SINGLELINE; break;
    case taCenter: Format |= DT_VCENTER | DT_SINGLELINE; break;
    }
    if (ARightToLeft)
        Format |= DT_RTLREADING;
    // flg can add flags but not take away those chosen above.
    Format |= unsigned(flg);
    // DrawLine takes its rectangle by reference and may change it, so it gets a copy and the
    // caller's stays as it was.
    TRect R = ARect;
    CellTextCache::DrawLine(ACanvas, Text, R, Format);
}
