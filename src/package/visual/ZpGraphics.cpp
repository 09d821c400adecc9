/*
 * Paints fades, framed boxes, bevelled edges, dotted lines and rotated text on a canvas, and also
 * copies or rotates bitmaps and combines regions. The fade painters compute each line's colour in
 * floating point, cut it to bytes once, and hand it to a collector that paints the lines as one
 * stretched image when it goes out of scope. The canvas brush and pen are shared state: the
 * painters change them and mostly leave them changed, so a caller cannot count on its earlier
 * colours. The edge painters also shrink the rectangle passed to them, so the order of calls
 * decides where the next thing lands.
 */
#include "package/visual/ZpGraphics.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Channels are doubles so that a step smaller than one unit per row adds up over a fade instead of
// being lost. Values may drift outside 0..255 here; MakeColor brings them back.
struct RGBf
{
    double r, g, b;
};

// A negative TColor names a system colour by the index in its low byte; other values pass through
// unchanged. Arithmetic on channels needs the resolved colour, since a system index has no
// meaningful red, green or blue.
TColor ResolveSys(TColor Color)
{
    return Color < 0 ? TColor(GetSysColor(Color & 0xFF)) : Color;
}

RGBf Channels(TColor Color)
{
    // COLORREF keeps red in the lowest byte, so 0x0000FF yields r = 255, g = 0, b = 0. Resolve
    // system colours before calling this.
    const auto c = COLORREF(Color);
    return {double(GetRValue(c)), double(GetGValue(c)), double(GetBValue(c))};
}

int Channel(double v)
{
    // Channels are truncated toward zero; a value outside a byte cannot be a colour.
    return std::clamp(int(std::trunc(v)), 0, 255);
}

TColor MakeColor(double r, double g, double b)
{
    return TColor(RGB(Channel(r), Channel(g), Channel(b)));
}

// Leaves the brush solid in Color. TFadeLines reproduces that after effect when it paints a strip
// instead.
void FillSolid(TCanvas *Canvas, const TRect &R, TColor Color)
{
    Canvas->Brush()->SetColor(Color);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->FillRect(R);
}

// The lines of one fade, collected and painted as one stretched strip: a fade is dozens of
// one-pixel lines, and each would otherwise be a canvas operation of its own. Later lines cover
// earlier ones as painting them would; the brush is left as the last line left it. Lines outside
// the rectangle, and every line of an empty or upside-down one, are painted one by one as before.
class TFadeLines
{
public:
    TFadeLines(TCanvas *Canvas, const TRect &Re) : FCanvas(Canvas), FRe(Re) {}
    // Collected lines reach the canvas only here or when the orientation changes, so the canvas
    // must outlive this object, and anything drawn over the fade must wait until the object is
    // gone.
    ~TFadeLines() { Finish(); }
    // A copy would hold the same pending lines and paint them a second time.
    TFadeLines(const TFadeLines &) = delete;
    TFadeLines &operator=(const TFadeLines &) = delete;

    // Replaces all lines collected so far, which has the same result as painting the whole
    // rectangle over them.
    void Fill(TColor C)
    {
        if (!Collects()) {
            FillSolid(FCanvas, FRe, C);
            FLast = C;
            return;
        }
        // A full fill looks the same in either orientation, so the current one is kept to avoid a
        // needless flush; rows are the choice when nothing has been collected yet.
        Use(FKind == kColumns ? kColumns : kRows);
        std::fill(FLines.begin(), FLines.end(), Opaque(C));
        FLast = C;
    }
    // Row and Column take canvas coordinates and turn them into an index from the rectangle's
    // edge.
    void Row(int Y, TColor C) { Line(kRows, Y - FRe.Top, C); }
    void Column(int X, TColor C) { Line(kColumns, X - FRe.Left, C); }

private:
    enum TKind { kNone, kRows, kColumns };

    // qRgb sets alpha to 255, so a collected line is never 0, not even a black one. That leaves 0
    // free to mean "no line painted here".
    static QRgb Opaque(TColor C)
    {
        const auto c = COLORREF(C);
        return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }

    // Switching between rows and columns flushes first, so lines of the new orientation still
    // cover the earlier ones. The new buffer starts as all gaps.
    void Use(TKind Kind)
    {
        if (FKind == Kind)
            return;
        Finish();
        FKind = Kind;
        FLines.assign(size_t(Kind == kRows ? FRe.Height() : FRe.Width()), 0);
    }

    bool Collects() const { return FRe.Right > FRe.Left && FRe.Bottom > FRe.Top; }

    void Line(TKind Kind, int Index, TColor C)
    {
        const int Count = Kind == kRows ? FRe.Height() : FRe.Width();
        // A line outside the rectangle can be painted at once without upsetting the order, because
        // it shares no pixel with the strip still waiting.
        if (!Collects() || Index < 0 || Index >= Count) {
            FillSolid(FCanvas,
                Kind == kRows ? TRect(FRe.Left, FRe.Top + Index, FRe.Right, FRe.Top + Index + 1)
                              : TRect(FRe.Left + Index, FRe.Top, FRe.Left + Index + 1, FRe.Bottom),
                C);
            // Recorded for directly painted lines too, so the brush ends in the colour of the last
            // line asked for, whichever way it was painted.
            FLast = C;
            return;
        }
        Use(Kind);
        FLines[size_t(Index)] = Opaque(C);
        FLast = C;
    }

    void Finish()
    {
        if (FKind == kNone)
            return;
        const bool Rows = FKind == kRows;
        // The strip is one pixel thick across the lines and has one pixel per line; drawing it
        // over FRe stretches each pixel to the full length of its line.
        QImage Strip(Rows ? 1 : int(FLines.size()), Rows ? int(FLines.size()) : 1, QImage::Format_ARGB32_Premultiplied);
        bool Gaps = false;
        for (size_t i = 0; i < FLines.size(); ++i) {
            // A gap is a fully transparent pixel. The flag goes to DrawImage so that the strip is
            // not taken for an opaque one.
            Gaps = Gaps || FLines[i] == 0;
            // One running index serves both shapes: a one-pixel-wide 32-bit image has four bytes
            // per scan line and no padding, so its rows lie as close together as the pixels of a
            // single row.
            reinterpret_cast<QRgb *>(Strip.bits())[i] = FLines[i];
        }
        FCanvas->DrawImage(FRe, Strip, Rect(0, 0, Strip.width(), Strip.height()), Gaps);
        // Puts the brush where FillSolid would have left it after the last line.
        FCanvas->Brush()->SetColor(FLast);
        FCanvas->Brush()->SetStyle(bsSolid);
        // Makes a further call do nothing until new lines are collected.
        FKind = kNone;
    }

    TCanvas *FCanvas;
    TRect FRe;
    TKind FKind = kNone;
    std::vector<QRgb> FLines;
    TColor FLast = clBlack;
};

// sin(pi / 2 / k * (k - i)) for i = 0 .. k, the curve of a fade k rows high on each side: the same
// few heights are faded again and again.
const double *FadeCurve(int k)
{
    // Curves for k up to 256 each have their own slot per thread, and a returned pointer to one
    // stays valid for the thread's life. Larger ones share one buffer, so their pointer holds only
    // until the next call with a large k.
    constexpr int cKept = 256;
    thread_local std::vector<double> Curves[cKept + 1];
    thread_local std::vector<double> Other;
    constexpr double halfPi = std::numbers::pi / 2;
    std::vector<double> &C = k <= cKept ? Curves[k] : Other;
    // The size doubles as the "already computed" mark for a kept slot. The shared buffer is
    // recomputed on each call, as it may hold the curve of another k.
    if (C.size() != std::size_t(k) + 1 || k > cKept) {
        // k must be at least 1, since the formula divides by it. For k = 4 the values are about 1,
        // 0.92, 0.71, 0.38 and 0: full effect at the edge, none in the middle.
        C.resize(std::size_t(k) + 1);
        for (int i = 0; i <= k; ++i)
            C[std::size_t(i)] = std::sin(halfPi / k * (k - i));
    }
    return C.data();
}

// The strip of the plain fade (method 0) of a colour H rows high, as TFadeLines paints it, and the
// brush colour it leaves: a grid fades its titles and its active row's cells in a few colours and
// one height, paint after paint, so the strips are kept (per thread, a few).
struct TFadeStrip
{
    // The resolved colour, and together with Height the key of the kept strip. A system colour
    // that changes therefore gets a new strip instead of a stale one.
    TColor Base = 0;
    int Height = 0;
    QImage Strip;
    bool Gaps = false;
    TColor Last = clBlack;
};

// The rows of the plain fade (method 0) of Base, H rows high, k = H / 2 of them each way: Put(i, r,
// g, b) for row i counted from the top, the upper half lightened from the top down, then the lower
// half darkened from the bottom up.
template <class TPut>
void PlainFadeRows(TColor Base, int H, TPut Put)
{
    // Base must already be resolved, because its bytes are used directly as channels.
    const RGBf c0 = Channels(Base);
    // Five per cent of the full range, 12.75. A channel of 100 starts at 112.75 in the top row and
    // ends at 87.25 in the bottom row, stored as 112 and 87.
    const double a = 255.0 * 5 / 100;
    const int k = H / 2;
    const double *Curve = FadeCurve(k);
    for (int i = 0; i <= k; ++i) {
        const double s = Curve[i];
        Put(i, std::min(255.0, c0.r + a * s), std::min(255.0, c0.g + a * s), std::min(255.0, c0.b + a * s));
    }
    // Both halves include i = k, so they overlap in the middle and the lower half wins. With H =
    // 4, rows 0, 1, 2 are put first, then 3, 2, 1; row 2 ends up darkened and row 1 gets the plain
    // colour.
    for (int i = 0; i <= k; ++i) {
        const double s = Curve[i];
        Put(H - 1 - i, std::max(0.0, c0.r - a * s), std::max(0.0, c0.g - a * s), std::max(0.0, c0.b - a * s));
    }
}

// Returns the kept strip for this colour and height, building it on the first request. The
// reference points into a per-thread vector, so use it before the next call on that thread, which
// may move or drop entries. H must be at least 2 for the curve.
const TFadeStrip &PlainFadeStrip(TColor Base, int H)
{
    constexpr std::size_t cKept = 16;
    thread_local std::vector<TFadeStrip> Kept;
    for (const TFadeStrip &S : Kept)
        if (S.Base == Base && S.Height == H)
            return S;
    std::vector<QRgb> Lines(std::size_t(H), 0);
    TColor Last = clBlack;
    PlainFadeRows(Base, H, [&](int i, double r, double g, double b) {
        // The last row put has a curve value of 0, so Last ends up with Base's own channels.
        Last = MakeColor(r, g, b);
        const auto c = COLORREF(Last);
        Lines[std::size_t(i)] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    });
    TFadeStrip S{Base, H, QImage(1, H, QImage::Format_ARGB32_Premultiplied), false, Last};
    for (int i = 0; i < H; ++i) {
        S.Gaps = S.Gaps || Lines[std::size_t(i)] == 0;
        reinterpret_cast<QRgb *>(S.Strip.scanLine(i))[0] = Lines[std::size_t(i)];
    }
    // Drops the strip that was added first, not the one unused for longest: a hit does not move an
    // entry. This keeps the search above at 16 entries or fewer.
    if (Kept.size() >= cKept)
        Kept.erase(Kept.begin());
    Kept.push_back(std::move(S));
    return Kept.back();
}

void Row(TFadeLines &Lines, int Y, double r, double g, double b)
{
    Lines.Row(Y, MakeColor(r, g, b));
}

void Column(TFadeLines &Lines, int X, double r, double g, double b)
{
    Lines.Column(X, MakeColor(r, g, b));
}

} // namespace

// Method picks the shape of the fade; FadeDirection and Percent matter only to method 8. A method
// outside 0..8 paints nothing but still sets the brush style to solid. Color may be a system
// colour.
void PaintBoxFadeOneColor(TCanvas *Canvas, const TRect &Re, TColor Color, int Method,
    TZpFadeDirection FadeDirection, int Percent)
{
    if (!Canvas)
        return;
    const int H = Re.Bottom - Re.Top;
    const int W = Re.Right - Re.Left;
    if (H == 0 || W == 0)
        return;
    const TColor base = ResolveSys(Color);
    const RGBf c0 = Channels(base);
    Canvas->Brush()->SetStyle(bsSolid);
    // The kept strip needs at least two rows for its curve and a positive width to be stretched
    // over. Other sizes take the line-by-line path below.
    if (Method == 0 && H > 1 && W > 0) {
        // The strip TFadeLines would make of the rows below, kept.
        const TFadeStrip &S = PlainFadeStrip(base, H);
        Canvas->DrawImage(Re, S.Strip, Rect(0, 0, 1, H), S.Gaps);
        Canvas->Brush()->SetColor(S.Last);
        Canvas->Brush()->SetStyle(bsSolid);
        return;
    }
    TFadeLines Lines(Canvas, Re);
    constexpr double halfPi = std::numbers::pi / 2;

    // Paints row i from the top and its mirror from the bottom, which makes a fade symmetrical.
    auto both = [&](int i, const RGBf &c) {
        Row(Lines, Re.Top + i, c.r, c.g, c.b);
        Row(Lines, Re.Bottom - 1 - i, c.r, c.g, c.b);
    };
    // Splits the distance to white into div equal steps. For a channel of 155 and div = 20 the
    // step is 5, so ten steps reach 205, halfway to white.
    auto stepUp = [&](const RGBf &c, double div) {
        return RGBf{(255 - c.r) / div, (255 - c.g) / div, (255 - c.b) / div};
    };
    auto add = [](RGBf &c, const RGBf &s, double sign) {
        c.r += sign * s.r;
        c.g += sign * s.g;
        c.b += sign * s.b;
    };
    // Spreads a fifth of the channel over H rows: 200 with H = 20 gives 2 per row.
    auto darkStep = [&](const RGBf &c) { return RGBf{0.2 * c.r / H, 0.2 * c.g / H, 0.2 * c.b / H}; };

    switch (Method) {
    case 0:
        // A single row has no halves, and the curve would divide by zero, so it is filled flat.
        if (H / 2 == 0) {
            Lines.Fill(base);
            break;
        }
        PlainFadeRows(base, H, [&](int i, double r, double g, double b) { Row(Lines, Re.Top + i, r, g, b); });
        break;
    // Base colour in the middle, lighter towards both edges. With H = 20, a channel of 155 reaches
    // 205 in the outermost rows.
    case 1: {
        RGBf c = c0;
        const RGBf step = stepUp(c0, H);
        for (int i = H / 2; i >= 0; --i) {
            both(i, c);
            add(c, step, 1);
        }
        break;
    }
    // The mirror image of method 1 in darkness: with H = 20, a channel of 200 falls by 2 per pair
    // and reaches 182 at both edges.
    case 2: {
        // Rows counted from the rectangle's top; pairs from the middle outwards, each darker.
        RGBf c = c0;
        const RGBf step = darkStep(c0);
        for (int i = H / 2; i < H; ++i) {
            both(i, c);
            add(c, step, -1);
        }
        break;
    }
    case 3:
    // A flat fill with a four-row border, painted from the inside out. In method 3 a channel of
    // 155 runs 155, 180, 205, 230 towards the edge; in method 4 a channel of 160 runs 160, 150,
    // 140, 130. The fill has to come first, or it would cover the border.
    case 4: {
        Lines.Fill(base);
        RGBf c = c0;
        const RGBf step = Method == 3 ? stepUp(c0, 4) : RGBf{c0.r / 16, c0.g / 16, c0.b / 16};
        for (int i = 3; i >= 0; --i) {
            both(i, c);
            add(c, step, Method == 3 ? 1 : -1);
        }
        break;
    }
    // The upper half starts at the base colour and lightens downwards; the lower half starts again
    // at the base colour and darkens downwards, which leaves a sharp break in the middle. The
    // lower half is painted second and so wins the shared middle rows.
    case 5: {
        RGBf c = c0;
        const RGBf up = stepUp(c0, H);
        for (int i = 0; i <= H / 2; ++i) {
            Row(Lines, Re.Top + i, c.r, c.g, c.b);
            add(c, up, 1);
        }
        c = c0;
        const RGBf down = darkStep(c0);
        for (int i = H / 2; i >= 0; --i) {
            Row(Lines, Re.Bottom - 1 - i, c.r, c.g, c.b);
            add(c, down, -1);
        }
        break;
    }
    // The reverse of method 1: base colour at both edges and lightest in the middle.
    case 6: {
        RGBf c = c0;
        const RGBf step = stepUp(c0, H);
        for (int i = 0; i <= H / 2; ++i) {
            both(i, c);
            add(c, step, 1);
        }
        break;
    }
    // Base colour in the middle, lighter going up and darker going down, so the box runs from
    // light to dark without the break of method 5.
    case 7: {
        RGBf c = c0;
        const RGBf up = stepUp(c0, H);
        for (int i = H / 2; i >= 0; --i) {
            Row(Lines, Re.Top + i, c.r, c.g, c.b);
            add(c, up, 1);
        }
        c = c0;
        const RGBf down = darkStep(c0);
        for (int i = H / 2; i >= 0; --i) {
            Row(Lines, Re.Bottom - 1 - i, c.r, c.g, c.b);
            add(c, down, -1);
        }
        break;
    }
    // The curve of method 0 with a chosen strength, and in either direction. fdVertical paints
    // columns, so the colour then changes from left to right.
    case 8: {
        const bool vertical = FadeDirection == fdVertical;
        const int k = vertical ? W / 2 : H / 2;
        if (k == 0) {
            Lines.Fill(base);
            break;
        }
        // Line i counts from the top or left edge, or from the opposite edge when mirrored.
        auto line = [&](int i, bool mirrored, const RGBf &c) {
            if (vertical)
                Column(Lines, mirrored ? Re.Right - 1 - i : Re.Left + i, c.r, c.g, c.b);
            else
                Row(Lines, mirrored ? Re.Bottom - 1 - i : Re.Top + i, c.r, c.g, c.b);
        };
        // Percent is a share of the distance to white here and of the distance to black below. At
        // 10 per cent a channel of 155 begins at 165 on the light edge and at 139.5, stored as
        // 139, on the dark one.
        RGBf a{(255 - c0.r) * Percent / 100, (255 - c0.g) * Percent / 100, (255 - c0.b) * Percent / 100};
        for (int i = 0; i <= k; ++i) {
            const double s = std::sin(halfPi / k * (k - i));
            line(i, false, {c0.r + a.r * s, c0.g + a.g * s, c0.b + a.b * s});
        }
        a = {c0.r * Percent / 100, c0.g * Percent / 100, c0.b * Percent / 100};
        for (int i = 0; i <= k; ++i) {
            const double s = std::sin(halfPi / k * (k - i));
            line(i, true, {c0.r - a.r * s, c0.g - a.g * s, c0.b - a.b * s});
        }
        break;
    }
    default:
        break;
    }
}

void PaintBoxFadeTwoColor(TCanvas *Canvas, const TRect &Re, TColor Color1, TColor Color2)
{
    if (!Canvas)
        return;
    const int H = Re.Bottom - Re.Top;
    if (H <= 0)
        return;
    const RGBf c1 = Channels(ResolveSys(Color1));
    const RGBf c2 = Channels(ResolveSys(Color2));
    // Dividing by H, not H - 1, makes the last row stop one step short of Color2: from 0 to 200
    // over 4 rows gives 0, 50, 100, 150.
    const RGBf step{(c2.r - c1.r) / H, (c2.g - c1.g) / H, (c2.b - c1.b) / H};
    TFadeLines Lines(Canvas, Re);
    for (int j = 0; j < H; ++j)
        Row(Lines, Re.Top + j, c1.r + j * step.r, c1.g + j * step.g, c1.b + j * step.b);
}

// Each line starts one pixel in from its corner and, with LineTo leaving out its end point as in
// GDI, stops before the next one. The four corner pixels keep their background, which gives the
// rounded look. The pen stays in Color.
void PaintRoundBox(TCanvas *Canvas, const TRect &Re, TColor Color)
{
    if (!Canvas)
        return;
    Canvas->Pen()->SetColor(Color);
    Canvas->MoveTo(Re.Left + 1, Re.Top);
    Canvas->LineTo(Re.Right - 1, Re.Top);
    Canvas->MoveTo(Re.Left + 1, Re.Bottom - 1);
    Canvas->LineTo(Re.Right - 1, Re.Bottom - 1);
    Canvas->MoveTo(Re.Left, Re.Top + 1);
    Canvas->LineTo(Re.Left, Re.Bottom - 1);
    Canvas->MoveTo(Re.Right - 1, Re.Top + 1);
    Canvas->LineTo(Re.Right - 1, Re.Bottom - 1);
}

// A dark ring, a light ring one pixel inside it, and the fade in what remains, two pixels in on
// each side.
void PaintBoxAsButton(TCanvas *Canvas, const TRect &Re, TColor Color, int Method)
{
    if (!Canvas)
        return;
    TRect r = Re;
    PaintRoundBox(Canvas, r, ColorDark(Color, 20));
    r.Inflate(-1, -1);
    PaintRoundBox(Canvas, r, ColorLight(Color, 50));
    r.Inflate(-1, -1);
    PaintBoxFadeOneColor(Canvas, r, Color, Method, fdHorizontal, 10);
}

void PaintBoxAsBar(TCanvas *Canvas, const TRect &Re, TColor Color, int Method)
{
    if (!Canvas)
        return;
    TRect r = Re;
    // Draws the top and bottom lines of r and then pulls r in by one row at each end, so the
    // second call lands inside the first and the fade gets the rest. The sides stay open at full
    // width.
    auto lines = [&](TColor c) {
        Canvas->Pen()->SetColor(c);
        Canvas->MoveTo(r.Left, r.Top);
        Canvas->LineTo(r.Right, r.Top);
        Canvas->MoveTo(r.Left, r.Bottom - 1);
        Canvas->LineTo(r.Right, r.Bottom - 1);
        ++r.Top;
        --r.Bottom;
    };
    lines(ColorDark(Color, 20));
    lines(ColorLight(Color, 50));
    PaintBoxFadeOneColor(Canvas, r, Color, Method, fdHorizontal, 10);
}

// Moves each channel Percent of the way to white: 100 at 50 per cent gives 177.5, stored as 177.
TColor ColorLight(TColor Color, int Percent)
{
    const RGBf c = Channels(ResolveSys(Color));
    auto f = [Percent](double x) { return x + (255 - x) * Percent / 100; };
    return MakeColor(f(c.r), f(c.g), f(c.b));
}

// Takes Percent off each channel: 100 at 20 per cent gives 80.
TColor ColorDark(TColor Color, int Percent)
{
    const RGBf c = Channels(ResolveSys(Color));
    auto f = [Percent](double x) { return x - x * Percent / 100; };
    return MakeColor(f(c.r), f(c.g), f(c.b));
}

// Colored is a fixed amount per channel, not a percentage, and the results are clamped: 200 with
// 80 gives 255 for Light and 120 for Shadow.
void CreateColorLS(TColor Color, TColor &Light, TColor &Shadow, int Colored)
{
    const auto c = COLORREF(ColorToRGB(Color));
    const int ch[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    int l[3], s[3];
    for (int i = 0; i < 3; ++i) {
        l[i] = std::clamp(ch[i] + Colored, 0, 255);
        s[i] = std::clamp(ch[i] - Colored, 0, 255);
    }
    Light = TColor(RGB(l[0], l[1], l[2]));
    Shadow = TColor(RGB(s[0], s[1], s[2]));
}

void CreateColorLSLikeWindows(TColor Color, TColor &Light, TColor &Shadow)
{
    const auto c = COLORREF(ColorToRGB(Color));
    const int ch[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    int l[3], s[3];
    for (int i = 0; i < 3; ++i) {
        const long double x = ch[i];
        // The inner truncations are part of the result, so the formulas cannot be simplified. For
        // a channel of 240: Shadow takes 94.1 as 94, then 159.8 as 159; Light takes 307.2 as 307,
        // then 120.4 as 120, plus 127 makes 247. A black channel still gets a Light of 127.
        s[i] = std::max(0, int(std::trunc(std::trunc(x / 2.55L) * 1.7L)));
        l[i] = std::min(255, int(std::trunc(std::trunc(x * 1.28L) / 2.55L)) + 127);
    }
    Light = TColor(RGB(l[0], l[1], l[2]));
    Shadow = TColor(RGB(s[0], s[1], s[2]));
}

// ---- 3-D edges ----

namespace {

// Fixed colours that stand for the colour parameters in the edge tables.
constexpr TColor kFace = 0xF0F0F0;
constexpr TColor kHighlight = 0xFFFFFF;
constexpr TColor kShadow = 0xA0A0A0;
constexpr TColor kLight = 0xE3E3E3;
constexpr TColor kDkShadow = 0x696969;
constexpr TColor kFrame = 0x646464;
// Marks a position with no line.
constexpr TColor kNone = clNone;

// Cuts other than lowered and raised count as none.
int BCut2Num(TBevelCut Cut)
{
    switch (Cut) {
    case bvLowered:
        return 2;
    case bvRaised:
        return 1;
    default:
        return 0;
    }
}

// Indexed by inner number × 4 + outer number (none 0, raised 1, lowered 2).
using EdgeTable = TColor[11];
// The arguments run through the outer cuts for each inner cut in turn. Slots 3 and 7 are padding,
// because the outer number stops at 2 while the inner one is multiplied by 4. Inner raised with
// outer lowered is 1 * 4 + 2 = 6, the rl entry.
#define ZP_EDGE(nn, nr, nl, rn, rr, rl, ln, lr, ll) {nn, nr, nl, kNone, rn, rr, rl, kNone, ln, lr, ll}
constexpr EdgeTable LTRBOuterMono = ZP_EDGE(kNone, kFrame, kFrame, kFrame, kFrame, kFrame, kFrame, kFrame, kFrame);
// An inner line exists only when both cuts are set. If just one is set, its line comes from the
// outer table and is painted at the rim. The flat, soft and normal tables follow the same pattern.
constexpr EdgeTable LTRBInnerMono =
    ZP_EDGE(kNone, kNone, kNone, kNone, kHighlight, kHighlight, kNone, kHighlight, kHighlight);
constexpr EdgeTable LTRBOuterFlat =
    ZP_EDGE(kNone, kShadow, kShadow, kShadow, kShadow, kShadow, kShadow, kShadow, kShadow);
constexpr EdgeTable LTRBInnerFlat = ZP_EDGE(kNone, kNone, kNone, kNone, kFace, kFace, kNone, kFace, kFace);
constexpr EdgeTable LTInnerSoft = ZP_EDGE(kNone, kNone, kNone, kNone, kLight, kLight, kNone, kShadow, kShadow);
constexpr EdgeTable LTOuterSoft =
    ZP_EDGE(kNone, kHighlight, kDkShadow, kLight, kHighlight, kDkShadow, kShadow, kHighlight, kDkShadow);
constexpr EdgeTable RBInnerSoft = ZP_EDGE(kNone, kNone, kNone, kNone, kShadow, kShadow, kNone, kLight, kLight);
constexpr EdgeTable RBOuterSoft =
    ZP_EDGE(kNone, kDkShadow, kHighlight, kShadow, kDkShadow, kHighlight, kLight, kDkShadow, kHighlight);
constexpr EdgeTable LTInnerNormal =
    ZP_EDGE(kNone, kNone, kNone, kNone, kHighlight, kHighlight, kNone, kDkShadow, kDkShadow);
constexpr EdgeTable LTOuterNormal =
    ZP_EDGE(kNone, kLight, kShadow, kHighlight, kLight, kShadow, kDkShadow, kLight, kShadow);
constexpr EdgeTable RBInnerNormal = ZP_EDGE(kNone, kNone, kNone, kNone, kShadow, kShadow, kNone, kLight, kLight);
constexpr EdgeTable RBOuterNormal =
    ZP_EDGE(kNone, kDkShadow, kHighlight, kShadow, kDkShadow, kHighlight, kLight, kDkShadow, kHighlight);
#undef ZP_EDGE

struct EdgeColors
{
    TColor Face, Highlight, Shadow, Light, DkShadow, Window, Frame;

    TColor Correct(TColor c) const
    {
        switch (c) {
        case kFace:
            return Face;
        case kHighlight:
            return Highlight;
        case kShadow:
            return Shadow;
        case kLight:
            return Light;
        case kDkShadow:
            return DkShadow;
        case kFrame:
            return Frame;
        default:
            return c;
        }
    }
};

} // namespace

// Paints up to two one-pixel lines on each chosen side and shrinks R past them. LimitR clips the
// painting only, not the shrinking, and a null Canvas still shrinks R, so the call can be used
// just to measure.
void ZpDrawEdge(TCanvas *Canvas, TRect &R, const TRect &LimitR, TBevelCut BevelInner, TBevelCut BevelOuter,
    TBevelKind BevelKind, TBevelEdges BevelEdges, bool Ctl3D, TColor ColorBtnFace, TColor ColorBtnHighlight,
    TColor ColorBtnShadow, TColor Color3DLight, TColor Color3DDkShadow, TColor ColorWindow,
    TColor ColorWindowFrame)
{
    const int index = BCut2Num(BevelInner) * 4 + BCut2Num(BevelOuter);
    const EdgeColors colors{ColorBtnFace, ColorBtnHighlight, ColorBtnShadow, Color3DLight, Color3DDkShadow,
        ColorWindow, ColorWindowFrame};
    TColor innerTL, innerBR, outerTL, outerBR;
    // Without Ctl3D the mono tables apply, whatever BevelKind says.
    if (!Ctl3D) {
        innerTL = innerBR = colors.Correct(LTRBInnerMono[index]);
        outerTL = outerBR = colors.Correct(LTRBOuterMono[index]);
    } else if (BevelKind == bkFlat) {
        innerTL = innerBR = colors.Correct(LTRBInnerFlat[index]);
        outerTL = outerBR = colors.Correct(LTRBOuterFlat[index]);
        if (innerTL != kNone)
            innerTL = innerBR = ColorBtnFace;
    } else if (BevelKind == bkSoft) {
        innerTL = colors.Correct(LTInnerSoft[index]);
        outerTL = colors.Correct(LTOuterSoft[index]);
        innerBR = colors.Correct(RBInnerSoft[index]);
        outerBR = colors.Correct(RBOuterSoft[index]);
    } else {
        innerTL = colors.Correct(LTInnerNormal[index]);
        outerTL = colors.Correct(LTOuterNormal[index]);
        innerBR = colors.Correct(RBInnerNormal[index]);
        outerBR = colors.Correct(RBOuterNormal[index]);
    }

    const bool left = BevelEdges.Contains(beLeft), top = BevelEdges.Contains(beTop);
    const bool right = BevelEdges.Contains(beRight), bottom = BevelEdges.Contains(beBottom);
    // Each flag is 1 where two chosen sides meet. Only there is the inner line shortened by a
    // pixel, to keep off the outer line; next to a side that is not drawn it runs to the full
    // length.
    const int LT = (left && top) ? 1 : 0;
    const int LB = (left && bottom) ? 1 : 0;
    const int RT = (right && top) ? 1 : 0;
    const int RB = (right && bottom) ? 1 : 0;

    if (Canvas) {
        Canvas->Brush()->SetStyle(bsSolid);
        // The std::max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow.
        auto limitH = [&](int x) { return std::clamp(x, LimitR.Left, std::max(LimitR.Left, LimitR.Right)); };
        auto limitV = [&](int y) { return std::clamp(y, LimitR.Top, std::max(LimitR.Top, LimitR.Bottom)); };
        auto hline = [&](int y, int x1, int x2, TColor c) {
            const int a = limitH(x1), b = limitH(x2);
            if (a < b && y >= LimitR.Top && y < LimitR.Bottom)
                FillSolid(Canvas, TRect(a, y, b, y + 1), c);
        };
        auto vline = [&](int x, int y1, int y2, TColor c) {
            const int a = limitV(y1), b = limitV(y2);
            if (a < b && x >= LimitR.Left && x < LimitR.Right)
                FillSolid(Canvas, TRect(x, a, x + 1, b), c);
        };
        if (outerTL != kNone) {
            if (top)
                hline(R.Top, R.Left, R.Right, outerTL);
            if (left)
                vline(R.Left, R.Top, R.Bottom, outerTL);
        }
        // Painted after the top and left lines, so the shared pixels at the top right and bottom
        // left corners take the bottom-right colour.
        if (outerBR != kNone) {
            if (bottom)
                hline(R.Bottom - 1, R.Left, R.Right, outerBR);
            if (right)
                vline(R.Right - 1, R.Top, R.Bottom, outerBR);
        }
        if (innerTL != kNone) {
            if (top)
                hline(R.Top + 1, R.Left + LT, R.Right - RT, innerTL);
            if (left)
                vline(R.Left + 1, R.Top + LT, R.Bottom - LB, innerTL);
        }
        if (innerBR != kNone) {
            if (bottom)
                hline(R.Bottom - 2, R.Left + LB, R.Right - RB, innerBR);
            if (right)
                vline(R.Right - 2, R.Top + RT, R.Bottom - RB, innerBR);
        }
    }

    // The mono tables serve to count lines for all kinds, since the tables agree on which
    // positions are empty. Two cuts give 2, one gives 1, none gives 0.
    const int width = (LTRBInnerMono[index] != kNone ? 1 : 0) + (LTRBOuterMono[index] != kNone ? 1 : 0);
    if (left)
        R.Left += width;
    if (right)
        R.Right -= width;
    if (top)
        R.Top += width;
    if (bottom)
        R.Bottom -= width;
}

// R shrinks after each side, so the next side starts inside the one before and no corner is
// painted twice: the top line has the full width and the left one begins a row lower. A null
// Canvas leaves R as it was.
void ZpDrawRectByEdges(TCanvas *Canvas, TRect &R, TBevelEdges BevelEdges, TColor Color)
{
    if (!Canvas)
        return;
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Color);
    if (BevelEdges.Contains(beTop)) {
        Canvas->FillRect(TRect(R.Left, R.Top, R.Right, R.Top + 1));
        ++R.Top;
    }
    if (BevelEdges.Contains(beLeft)) {
        Canvas->FillRect(TRect(R.Left, R.Top, R.Left + 1, R.Bottom));
        ++R.Left;
    }
    if (BevelEdges.Contains(beBottom)) {
        Canvas->FillRect(TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom));
        --R.Bottom;
    }
    if (BevelEdges.Contains(beRight)) {
        Canvas->FillRect(TRect(R.Right - 1, R.Top, R.Right, R.Bottom));
        --R.Right;
    }
}

// Paints a header button's bevel and, on sides where the button runs past LimitR, a rim line along
// the limit. R shrinks by the bevel; LimitR loses a pixel on each side that got a rim. If the two
// rectangles do not meet, both stay unchanged.
void DrawHeaderButtonEdges(TCanvas *Canvas, bool Pressed, bool Flat, TRect &R, TRect &LimitR, TColor FaceColor,
    bool a2D, bool aBW)
{
    TRect both;
    if (R.IsEmpty() || LimitR.IsEmpty() || !IntersectRect(both, R, LimitR))
        return;
    // ZpDrawEdge shrinks R, while the rim tests need the button's original bounds.
    const TRect R0 = R;
    const TColor face = aBW ? TColor(clWhite) : FaceColor;
    // In 2D both rim colours stay equal to the face, so the rim lines blend in with it.
    TColor rimLight = face, rimShadow = face;
    int offset = 0;
    if (!a2D) {
        CreateColorLS(face, rimLight, rimShadow, 30);
        offset = Pressed ? 1 : 0;
    }
    TColor highlight, shadow;
    CreateColorLS(face, highlight, shadow, 80);
    const TBevelCut outer = Pressed ? bvLowered : bvRaised;
    // A flat or 2D button gets one line, which takes 1 pixel off each side of R; otherwise a
    // second bevel makes it 2.
    const TBevelCut inner = (Flat || a2D) ? bvNone : outer;
    ZpDrawEdge(Canvas, R, LimitR, inner, outer, bkSoft, TBevelEdges{beLeft, beTop, beRight, beBottom}, !a2D, face,
        highlight, shadow, face, 0x404040, 0xFFFFFF, 0x000000);

    if (Canvas) {
        // Clips against LimitR as it stands at that moment, so a later side stays clear of the
        // rims already painted.
        auto rim = [&](TRect line, TColor c) {
            TRect clipped;
            if (IntersectRect(clipped, line, LimitR))
                FillSolid(Canvas, clipped, c);
        };
        if (R0.Left < LimitR.Left) {
            rim(TRect(LimitR.Left, R0.Top + offset, LimitR.Left + 1, R0.Bottom - 1), rimShadow);
            ++LimitR.Left;
        }
        if (R0.Top < LimitR.Top) {
            rim(TRect(R0.Left + offset, LimitR.Top, R0.Right - 1, LimitR.Top + 1), rimShadow);
            ++LimitR.Top;
        }
        if (R0.Right > LimitR.Right) {
            rim(TRect(LimitR.Right - 1, R0.Top, LimitR.Right, R0.Bottom), rimLight);
            --LimitR.Right;
        }
        if (R0.Bottom > LimitR.Bottom) {
            rim(TRect(R0.Left, LimitR.Bottom - 1, R0.Right, LimitR.Bottom), rimLight);
            --LimitR.Bottom;
        }
        Canvas->Brush()->SetColor(face);
    }
}

// ---- text, lines, fonts ----

int DrawText2(TCanvas *Canvas, const QString &Text, int Count, TRect &Rect, unsigned Format)
{
    if (!Canvas)
        return 0;
    // clNone as the font colour means invisible text, so drawing is skipped; measuring with
    // DT_CALCRECT still goes ahead.
    if (Canvas->Font()->Color() == clNone && !(Format & DT_CALCRECT))
        return 0;
    return DrawText(Canvas, Text, Count, Rect, Format);
}

bool DottedLineTo(TCanvas *Canvas, int X, int Y)
{
    return DottedLineToPhase(Canvas, X, Y, false);
}

// Draws from the pen position to X, Y with a checkerboard brush. Only horizontal and vertical
// lines work: a slanted one returns false and leaves the pen where it was. Odd swaps the painted
// and skipped pixels.
bool DottedLineToPhase(TCanvas *Canvas, int X, int Y, bool Odd)
{
    if (!Canvas)
        return false;
    const TPoint p0 = Canvas->PenPos();
    TRect line;
    if (X == p0.X)
        line = TRect(p0.X, p0.Y, p0.X + 1, Y);
    else if (Y == p0.Y)
        line = TRect(p0.X, p0.Y, X, p0.Y + 1);
    else
        return false;

    const TColor oldText = Canvas->TextColor();
    const TColor oldBk = Canvas->BkColor();
    const int oldMode = Canvas->BkMode();
    std::unique_ptr<TBitmap> oldPattern;
    if (Canvas->Brush()->Bitmap()) {
        oldPattern = std::make_unique<TBitmap>();
        // Copied because the brush is about to receive another pattern; the copy is what gets put
        // back.
        oldPattern->Assign(Canvas->Brush()->Bitmap());
    }
    const TColor brushColor = Canvas->Brush()->Color();
    const TBrushStyle brushStyle = Canvas->Brush()->Style();

    // A monochrome pattern brush, as in GDI, takes the text colour for its black pixels and the
    // background colour for its white ones. The dots therefore get the pen colour through the text
    // colour.
    Canvas->SetTextColor(ColorToRGB(Canvas->Pen()->Color()));
    Canvas->SetBkColor(ColorToRGB(brushColor));
    Canvas->SetBkMode(TRANSPARENT);
    TBitmap pattern(8, 8);
    pattern.SetMonochrome(true);
    for (int y = 0; y < 8; ++y) {
        // 0xAA sets every other bit starting at x = 0, and 0x55 the ones between. With Odd false
        // the pixels with x + y odd are black, and with Odd true those with x + y even.
        const int bits = ((y % 2 == 0) != Odd) ? 0xAA : 0x55;
        for (int x = 0; x < 8; ++x)
            pattern.Canvas()->SetPixels(x, y, ((bits >> (7 - x)) & 1) ? clWhite : clBlack);
    }
    Canvas->Brush()->SetBitmap(&pattern);
    Canvas->FillRect(line);
    // The pattern is a local object, so it has to come off the brush before the function returns.
    // The pointer is null if the brush had no pattern before.
    Canvas->Brush()->SetBitmap(oldPattern.get());
    Canvas->Brush()->SetColor(brushColor);
    Canvas->Brush()->SetStyle(brushStyle);
    Canvas->SetBkMode(oldMode);
    Canvas->SetBkColor(oldBk);
    Canvas->SetTextColor(oldText);
    // Leaves the pen at the end point as LineTo does, so that calls can be chained.
    Canvas->MoveTo(X, Y);
    return true;
}

// Saves a copy of the canvas font and gives the canvas a turned one. Rotation is in tenths of a
// degree, so 900 is a quarter turn counter-clockwise. The caller owns both fonts and must hand
// them to DoneFont; the pointers are overwritten on entry, so finish one pair before starting
// another.
void InitFont(TCanvas *Canvas, TFont *&hOldFont, TFont *&hNewFont, int Rotation)
{
    hOldFont = nullptr;
    hNewFont = nullptr;
    if (!Canvas)
        return;
    // The copies keep the canvas font's pixels per inch: the logical font's height is in its pixels.
    const int PPI = Canvas->Font()->PixelsPerInch();
    hOldFont = new TFont();
    hOldFont->SetPixelsPerInch(PPI);
    hOldFont->Assign(Canvas->Font());
    TLogFont lf = Canvas->Font()->LogFont();
    lf.lfEscapement = Rotation;
    lf.lfOrientation = Rotation;
    // Restricts the choice to TrueType fonts, which can be turned where raster fonts cannot.
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfClipPrecision = CLIP_TT_ALWAYS;
    lf.lfQuality = PROOF_QUALITY;
    hNewFont = new TFont();
    hNewFont->SetPixelsPerInch(PPI);
    hNewFont->Assign(Canvas->Font());
    hNewFont->SetLogFont(lf);
    Canvas->Font()->Assign(hNewFont);
}

// Restores the canvas font before freeing the copies. hOldFont comes by value, so the caller's own
// pointer is not cleared and must not be used again.
void DoneFont(TCanvas *Canvas, TFont *hOldFont, TFont *&hNewFont)
{
    if (Canvas && hOldFont)
        Canvas->Font()->Assign(hOldFont);
    delete hOldFont;
    delete hNewFont;
    hNewFont = nullptr;
}

void DrawParentImage(TControl *Control, TCanvas *Dest)
{
    if (!Control || !Dest || !Control->Parent())
        return;
    QWidget *parent = Control->Parent();
    QPainter *painter = Dest->Painter();
    if (!painter)
        return;
    // The parent's own background and content only, moved so that the control's corner is the
    // canvas origin; its other children are not painted.
    const int saved = Dest->SaveDC();
    painter->save();
    const TPoint org = Dest->ViewportOrg();
    // Shifts the parent up and left by the control's position: a control at 30, 12 with the origin
    // at 0, 0 puts the parent's corner at -30, -12, so the part behind the control falls on the
    // canvas.
    const QPoint target(org.X - Control->Left(), org.Y - Control->Top());
    parent->render(painter, target, QRegion(0, 0, parent->width(), parent->height()),
        QWidget::DrawWindowBackground);
    painter->restore();
    Dest->RestoreDC(saved);
}

// ---- bitmaps ----

void BitmapDraw(int SrcX, int SrcY, int SizeX, int SizeY, int DestX, int DestY, TBitmap *Src, TBitmap *Dest)
{
    // Bad arguments make the copy do nothing; the block is not clipped to fit.
    if (!Src || !Dest || SrcX < 0 || SrcY < 0 || SizeX < 0 || SizeY < 0 || DestX < 0 || DestY < 0)
        return;
    if (Src->PixelFormat() != pf32bit || Dest->PixelFormat() != pf32bit)
        return;
    // The sums are done in 64 bits, since a large offset plus size could overflow an int and pass
    // the test.
    if (std::int64_t(SrcX) + SizeX > Src->Width() || std::int64_t(SrcY) + SizeY > Src->Height() ||
        std::int64_t(DestX) + SizeX > Dest->Width() || std::int64_t(DestY) + SizeY > Dest->Height())
        return;
    for (int y = 0; y < SizeY; ++y) {
        const std::uint32_t *s = Src->ScanLine(SrcY + y) + SrcX;
        std::uint32_t *d = Dest->ScanLine(DestY + y) + DestX;
        std::copy(s, s + SizeX, d);
    }
}

// Returns a new bitmap that the caller must delete; the source is not changed. Quarter turns go
// counter-clockwise.
TBitmap *RotateScanLine90(int Angle, TBitmap *Bitmap)
{
    if (!Bitmap || Bitmap->PixelFormat() != pf24bit)
        throw EInvalidGraphicOperation(QStringLiteral("Can Rotate90 only 24-bit bitmap"));
    if (Angle >= 0 && Angle % 90 != 0)
        throw EInvalidGraphicOperation(QStringLiteral("Rotate90: Angle not positive multiple of 90 degrees"));
    // Whole turns drop out, so 450 gives q = 1. A negative angle such as -90 gives q = -1 and a
    // null result.
    const int q = (Angle / 90) % 4;
    if (q < 0)
        return nullptr;
    const int W = Bitmap->Width(), H = Bitmap->Height();
    // Held by a smart pointer so that an exception during the copy frees it; release at the end
    // hands it over.
    auto result = std::make_unique<TBitmap>();
    result->SetPixelFormat(pf24bit);
    if (q == 1 || q == 3)
        result->SetSize(H, W);
    else
        result->SetSize(W, H);
    for (int y = 0; y < H; ++y) {
        const std::uint32_t *row = Bitmap->ScanLine(y);
        for (int x = 0; x < W; ++x) {
            int nx = x, ny = y;
            switch (q) {
            case 1:
                // For a source 3 wide and 2 high the result is 2 wide and 3 high, and the top
                // right pixel (2, 0) lands at (0, 0).
                nx = y;
                ny = W - 1 - x;
                break;
            case 2:
                nx = W - 1 - x;
                ny = H - 1 - y;
                break;
            case 3:
                nx = H - 1 - y;
                ny = x;
                break;
            default:
                break;
            }
            result->ScanLine(ny)[nx] = row[x];
        }
    }
    return result.release();
}

// ---- regions ----

void RgnCreate(HRGN &Rgn, const TRect &R)
{
    // Overwrites the handle without deleting it, so free a region held in Rgn with RgnDelete
    // first.
    Rgn = CreateRectRgnIndirect(R);
}

namespace {

// CombineRgn may write its result into one of its sources, so Rgn keeps its handle and only its
// shape changes. Rgn must already exist. The temporary region is deleted here because nothing else
// owns it.
void CombineWithRect(HRGN &Rgn, const TRect &R, int Mode)
{
    const HRGN tmp = CreateRectRgnIndirect(R);
    CombineRgn(Rgn, Rgn, tmp, Mode);
    DeleteObject(tmp);
}

} // namespace

void RgnIntersectRect(HRGN &Rgn, const TRect &R)
{
    CombineWithRect(Rgn, R, RGN_AND);
}

void RgnExcludeRect(HRGN &Rgn, const TRect &R)
{
    CombineWithRect(Rgn, R, RGN_DIFF);
}

void RgnIncludeRect(HRGN &Rgn, const TRect &R)
{
    CombineWithRect(Rgn, R, RGN_OR);
}

// Rgx is only read in this and the next two functions, and stays the caller's to delete.
void RgnIntersectRgn(HRGN &Rgn, HRGN Rgx)
{
    CombineRgn(Rgn, Rgn, Rgx, RGN_AND);
}

void RgnExcludeRgn(HRGN &Rgn, HRGN Rgx)
{
    CombineRgn(Rgn, Rgn, Rgx, RGN_DIFF);
}

void RgnIncludeRgn(HRGN &Rgn, HRGN Rgx)
{
    CombineRgn(Rgn, Rgn, Rgx, RGN_OR);
}

void RgnDelete(HRGN &Rgn)
{
    if (Rgn)
        DeleteObject(Rgn);
    // Clearing the handle makes a second call harmless.
    Rgn = 0;
}
