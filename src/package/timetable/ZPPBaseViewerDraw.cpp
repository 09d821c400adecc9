// The viewers' drawing helpers (header buttons, centred, turned and shortened texts, focus
// frames) and their owner-drawn hint.
#include "package/timetable/ZPPBaseViewer.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpGraphics.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// Header and ruler texts come back paint after paint: each is shaped once in each font it is
// drawn in and kept (a bounded set, dropped whole when full). Drawing is for the user-interface
// thread only; the set lives to the process's end, so no font engine is released after the
// application's fonts are gone.
TShapedText Shaped(TCanvas *Canvas, const QString &Text)
{
    static auto &Kept = *new QHash<QString, std::vector<TShapedText>>;
    const QFont &Font = Canvas->Font()->ToQFont();
    auto It = Kept.find(Text);
    if (It == Kept.end()) {
        if (Kept.size() >= 4096)
            Kept.clear();
        It = Kept.insert(Text, {});
    }
    for (const TShapedText &S : *It)
        if (S.Font() == Font)
            return S;
    if (It->size() >= 8)
        It->clear();
    It->emplace_back(Text, Font);
    return It->back();
}

TRect Intersection(const TRect &A, const TRect &B)
{
    TRect R;
    IntersectRect(R, A, B);
    return R;
}

// The face of a header button: the edges drawn, R shrunk to the face, the face ∩ LimitR
// filled in the face colour and returned.
TRect ButtonFace(TCanvas *Canvas, bool Pressed, bool Flat, TRect &R, TRect &LimitR, TColor FaceColor, bool a2D,
    bool aBW)
{
    DrawHeaderButtonEdges(Canvas, Pressed, Flat, R, LimitR, FaceColor, a2D, aBW);
    const TRect Face = Intersection(R, LimitR);
    Canvas->FillRect(Face);
    return Face;
}

// The font size at which texts of widths W1 and W2 fit across Across and two lines of LineH
// fit into Down; never below 1 point.
int ShrunkSize(int Size, int W1, int W2, int LineH, int Across, int Down)
{
    int S = Size;
    auto Fit = [&](int Need, int Room) {
        if (Room < Need)
            S = std::min(S, std::max(1, int(std::lround(Size / (double(Need) / Room)))));
    };
    Fit(W1, Across);
    Fit(W2, Across);
    Fit(LineH, Down);
    return S;
}

// The pixel at (X, Y) inverted with the pen as it is set (XOR or NOTXOR).
void PenPixel(TCanvas *Canvas, int X, int Y)
{
    Canvas->MoveTo(X, Y);
    Canvas->LineTo(X + 1, Y);
}

// Brush and pen as they were, back at the end of the scope.
class TBrushPenState
{
public:
    explicit TBrushPenState(TCanvas *Canvas) : FCanvas(Canvas)
    {
        FBrush.Assign(Canvas->Brush());
        FPen.Assign(Canvas->Pen());
        FPenPos = Canvas->PenPos();
    }
    ~TBrushPenState()
    {
        FCanvas->Brush()->Assign(&FBrush);
        FCanvas->Pen()->Assign(&FPen);
        FCanvas->SetPenPos(FPenPos);
    }
    TBrushPenState(const TBrushPenState &) = delete;
    TBrushPenState &operator=(const TBrushPenState &) = delete;

private:
    TCanvas *FCanvas;
    TBrush FBrush;
    TPen FPen;
    TPoint FPenPos;
};

TZPPBaseViewerHintWindow *GCurrentHintWindow = nullptr;

// At the package's end no hint window of this class may outlive it: the application drops its
// hint window (hints off and on again) when it is one of these.
struct THintWindowUnit
{
    ~THintWindowUnit()
    {
        if (!GCurrentHintWindow || !QCoreApplication::instance())
            return;
        if (GuiApplication()->HintWindow() == GCurrentHintWindow) {
            CallApplicationCancelHint();
            const bool Show = GetApplicationShowHint();
            SetApplicationShowHint(false);
            SetApplicationShowHint(Show);
        }
    }
} GHintWindowUnit;

} // namespace

TZPPFontCopy::TZPPFontCopy(TCanvas *Canvas, int Rotation) : FCanvas(Canvas)
{
    InitFont(Canvas, FOld, FNew, Rotation);
}

TZPPFontCopy::~TZPPFontCopy()
{
    DoneFont(FCanvas, FOld, FNew);
}

// ---------------------------------------------------------------------------------------------
// Header buttons

void TZPPBaseViewer::DrawHeaderButton(TCanvas *Canvas, bool Pressed, bool Flat, TRect R, TRect LimitR,
    const QString &Text, int X, int Y, TColor FaceColor, bool a2D, bool aBW)
{
    if (!Canvas)
        return;
    const TRect Face = ButtonFace(Canvas, Pressed, Flat, R, LimitR, FaceColor, a2D, aBW);
    ExtTextOut(Canvas, X, Y, ETO_CLIPPED | ETO_OPAQUE, &Face, Text);
}

void TZPPBaseViewer::DrawHeaderButton2Line(TCanvas *Canvas, bool Pressed, bool Flat, TRect R, TRect LimitR,
    const QString &Text1, int X1, int Y1, const QString &Text2, int X2, int Y2, TColor FaceColor, bool a2D, bool aBW)
{
    if (!Canvas)
        return;
    const TZPPFontCopy Font(Canvas, 0);
    const TRect Face = ButtonFace(Canvas, Pressed, Flat, R, LimitR, FaceColor, a2D, aBW);
    ExtTextOut(Canvas, X1, Y1, ETO_CLIPPED, &Face, Text1);
    ExtTextOut(Canvas, X2, Y2, ETO_CLIPPED, &Face, Text2);
}

namespace {

// A button's text wider than Width ends in "..." so that its start shows; one that would not fit
// even so (the number of a very narrow box) stays whole, centred and clipped.
QString FittedButtonText(TCanvas *Canvas, const QString &Text, int Width)
{
    if (Canvas->TextWidth(Text) <= Width)
        return Text;
    const QString Dotted = TZPPBaseViewer::TextWithDots(Canvas, Text, Width);
    return Canvas->TextWidth(Dotted) <= Width ? Dotted : Text;
}

// The room a centred button text has: the face less a margin on each side.
constexpr int ButtonTextMargin = 2;

} // namespace

void TZPPBaseViewer::DrawHeaderButtonWithCenteredText(TCanvas *Canvas, bool Pressed, bool Flat, TRect R,
    TRect LimitR, const QString &Text, TColor FaceColor, bool a2D, bool aBW)
{
    if (!Canvas)
        return;
    const TZPPFontCopy Font(Canvas, 0);
    const TRect Face = ButtonFace(Canvas, Pressed, Flat, R, LimitR, FaceColor, a2D, aBW);
    const TShapedText Line = Shaped(Canvas, FittedButtonText(Canvas, Text, R.Width() - 2 * ButtonTextMargin));
    const int X = (R.Width() - Line.Width()) / 2 + R.Left;
    const int Y = (R.Height() - Line.Ascent() - Line.Descent()) / 2 + R.Top;
    ExtTextOut(Canvas, X, Y, ETO_CLIPPED | ETO_OPAQUE, &Face, Line);
}

void TZPPBaseViewer::DrawHeaderButtonWithCenteredText2Line(TCanvas *Canvas, bool Pressed, bool Flat, TRect R,
    TRect LimitR, const QString &Text1, const QString &Text2, TColor FaceColor, bool a2D, bool aBW)
{
    if (!Canvas)
        return;
    const int Size = Canvas->Font()->Size();
    {
        // The font shrinks until both lines fit across and one above the other.
        int Shrunk;
        {
            const TZPPFontCopy Font(Canvas, 0);
            TTextMetric TM;
            Canvas->GetTextMetrics(TM);
            Shrunk = ShrunkSize(Size, Shaped(Canvas, Text1).Width(), Shaped(Canvas, Text2).Width(),
                2 * (TM.tmHeight + TM.tmExternalLeading), std::max(1, R.Width()), std::max(1, R.Height()));
        }
        Canvas->Font()->SetSize(Shrunk);
        const TZPPFontCopy Font(Canvas, 0);
        TTextMetric TM;
        Canvas->GetTextMetrics(TM);
        const int Y1 = (R.Height() - 2 * TM.tmHeight - TM.tmExternalLeading) / 2 + R.Top;
        const int Y2 = Y1 + TM.tmHeight + TM.tmExternalLeading;
        DrawHeaderButtonEdges(Canvas, Pressed, Flat, R, LimitR, FaceColor, a2D, aBW);
        const int Middle = (R.Bottom - R.Top) / 2 + R.Top;
        const TRect Upper = Intersection(TRect(R.Left, R.Top, R.Right, Middle), LimitR);
        Canvas->FillRect(Upper);
        const TShapedText Line1 = Shaped(Canvas, Text1);
        ExtTextOut(Canvas, (R.Width() - Line1.Width()) / 2 + R.Left, Y1, ETO_CLIPPED | ETO_OPAQUE, &Upper, Line1);
        const TRect Lower = Intersection(TRect(R.Left, Middle, R.Right, R.Bottom), LimitR);
        Canvas->FillRect(Lower);
        const TShapedText Line2 = Shaped(Canvas, Text2);
        ExtTextOut(Canvas, (R.Width() - Line2.Width()) / 2 + R.Left, Y2, ETO_CLIPPED | ETO_OPAQUE, &Lower, Line2);
    }
    Canvas->Font()->SetSize(Size);
}

void TZPPBaseViewer::DrawHeaderButtonWithCenteredText90(TCanvas *Canvas, bool Pressed, bool Flat, TRect R,
    TRect LimitR, const QString &Text, TColor FaceColor, bool a2D, bool aBW)
{
    if (!Canvas)
        return;
    const QString Fitted = FittedButtonText(Canvas, Text, R.Height() - 2 * ButtonTextMargin);
    const TSize Size = Canvas->TextExtent(Fitted);
    const int X = (R.Width() - Size.cy) / 2 + R.Left, Y = R.Bottom - (R.Height() - Size.cx) / 2;
    const TZPPFontCopy Font(Canvas, 900);
    DrawHeaderButton(Canvas, Pressed, Flat, R, LimitR, Fitted, X, Y, FaceColor, a2D, aBW);
}

void TZPPBaseViewer::DrawHeaderButtonWithCenteredText2Line90(TCanvas *Canvas, bool Pressed, bool Flat, TRect R,
    TRect LimitR, const QString &Text1, const QString &Text2, TColor FaceColor, bool a2D, bool aBW)
{
    if (!Canvas)
        return;
    const int Size = Canvas->Font()->Size();
    {
        int Shrunk;
        {
            const TZPPFontCopy Font(Canvas, 900);
            TTextMetric TM;
            Canvas->GetTextMetrics(TM);
            Shrunk = ShrunkSize(Size, Canvas->TextWidth(Text1), Canvas->TextWidth(Text2),
                2 * (TM.tmHeight + TM.tmExternalLeading), std::max(1, R.Height()), std::max(1, R.Width()));
        }
        Canvas->Font()->SetSize(Shrunk);
        const TZPPFontCopy Font(Canvas, 900);
        TTextMetric TM;
        Canvas->GetTextMetrics(TM);
        const int X1 = (R.Width() - 2 * TM.tmHeight - TM.tmExternalLeading) / 2 + R.Left;
        const int X2 = X1 + TM.tmHeight + TM.tmExternalLeading;
        const int Y1 = R.Bottom - (R.Height() - Canvas->TextWidth(Text1)) / 2;
        const int Y2 = R.Bottom - (R.Height() - Canvas->TextWidth(Text2)) / 2;
        const TRect Face = ButtonFace(Canvas, Pressed, Flat, R, LimitR, FaceColor, a2D, aBW);
        ExtTextOut(Canvas, X1, Y1, ETO_CLIPPED, &Face, Text1);
        ExtTextOut(Canvas, X2, Y2, ETO_CLIPPED, &Face, Text2);
    }
    Canvas->Font()->SetSize(Size);
}

// ---------------------------------------------------------------------------------------------
// Texts

void TZPPBaseViewer::CenteredExtTextOut(TCanvas *Canvas, const TRect &R, UINT Options, const QString &Text)
{
    CenteredAndClippedExtTextOut(Canvas, R, R, Options, Text);
}

void TZPPBaseViewer::CenteredAndClippedExtTextOut(TCanvas *Canvas, const TRect &R, const TRect &ClipR, UINT Options,
    const QString &Text)
{
    if (!Canvas)
        return;
    const TZPPFontCopy Font(Canvas, 0);
    const TShapedText Line = Shaped(Canvas, Text);
    ExtTextOut(Canvas, (R.Width() - Line.Width()) / 2 + R.Left, (R.Height() - Line.Ascent() - Line.Descent()) / 2 + R.Top,
        Options, &ClipR, Line);
}

void TZPPBaseViewer::CenteredAndClippedExtTextOut90(TCanvas *Canvas, const TRect &R, const TRect &ClipR,
    UINT Options, const QString &Text)
{
    if (!Canvas)
        return;
    const TZPPFontCopy Font(Canvas, 900);
    const TSize Size = Canvas->TextExtent(Text);
    ExtTextOut(Canvas, (R.Width() - Size.cy) / 2 + R.Left, R.Bottom - (R.Height() - Size.cx) / 2, Options, &ClipR,
        Text);
}

QString TZPPBaseViewer::TextWithDots(TCanvas *Canvas, const QString &Text, int Width)
{
    if (!Canvas || Canvas->TextWidth(Text) <= Width)
        return Text;
    // The longest prefix (at least one character) that fits with the dots: the first prefix
    // that fits, going down from the whole text; widths grow with the prefix, so a binary
    // search finds it.
    const QString Dots = QStringLiteral("...");
    auto Fits = [&](int N) { return Canvas->TextWidth(Text.left(N) + Dots) <= Width; };
    int Lo = 1, Hi = int(Text.size());
    if (!Fits(Lo))
        return Text.left(1) + Dots;
    while (Lo < Hi) {
        const int Mid = (Lo + Hi + 1) / 2;
        if (Fits(Mid))
            Lo = Mid;
        else
            Hi = Mid - 1;
    }
    return Text.left(Lo) + Dots;
}

void TZPPBaseViewer::TextOutWithDots(TCanvas *Canvas, int X, int Y, UINT Options, const TRect &TextRect,
    const QString &Text)
{
    if (!Canvas)
        return;
    const TZPPFontCopy Font(Canvas, 0);
    ExtTextOut(Canvas, X, Y, Options, &TextRect, TextWithDots(Canvas, Text, TextRect.Width()));
}

void TZPPBaseViewer::SetCanvasClipRect(TCanvas *Canvas, const TRect &ClipRect, const TRect &R)
{
    if (Canvas)
        Canvas->SetClipRect(Intersection(R, ClipRect));
}

void TZPPBaseViewer::SetClipRect(const TRect &R)
{
    SetCanvasClipRect(Canvas(), FClipRect, R);
}

QString TZPPBaseViewer::CharReplace(const QString &Text, QChar C, const QString &S)
{
    QString Result = Text;
    return Result.replace(C, S);
}

// ---------------------------------------------------------------------------------------------
// Focus frames

void TZPPBaseViewer::DrawFocusRect(TCanvas *Canvas, const TRect &R, const TRect &LimitR)
{
    if (!Canvas || R.IsEmpty() || LimitR.IsEmpty() || Intersection(R, LimitR).IsEmpty())
        return;
    const TBrushPenState Saved(Canvas);
    Canvas->Pen()->SetColor(Canvas->Brush()->Color());
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetMode(pmXor);
    Canvas->Brush()->SetStyle(bsClear);
    auto InRows = [&](int Y) { return Y >= LimitR.Top && Y < LimitR.Bottom; };
    auto InColumns = [&](int X) { return X >= LimitR.Left && X < LimitR.Right; };
    // Every second pixel, the phase counted from R's own corners; what lies outside LimitR is
    // stepped over, so a cut frame keeps its dots where they were.
    if (InRows(R.Top))
        for (int x = R.Right - 1; x >= std::max(R.Left, LimitR.Left); x -= 2)
            if (InColumns(x))
                PenPixel(Canvas, x, R.Top);
    if (InColumns(R.Right - 1))
        for (int y = R.Top + 2; y < std::min(R.Bottom, LimitR.Bottom); y += 2)
            if (InRows(y))
                PenPixel(Canvas, R.Right - 1, y);
    if (InColumns(R.Left))
        for (int y = R.Bottom - 1; y >= std::max(R.Top, LimitR.Top); y -= 2)
            if (InRows(y))
                PenPixel(Canvas, R.Left, y);
    if (InRows(R.Bottom - 1))
        for (int x = R.Left + 2; x < std::min(R.Right, LimitR.Right); x += 2)
            if (InColumns(x))
                PenPixel(Canvas, x, R.Bottom - 1);
}

void TZPPBaseViewer::DrawRunningFocusRect(TCanvas *Canvas, const TRect &R, const TRect &LimitR, bool OnlyPaint,
    int OldRunPhase, int &RunPhase)
{
    if (!Canvas || R.IsEmpty() || LimitR.IsEmpty() || Intersection(R, LimitR).IsEmpty())
        return;
    const TBrushPenState Saved(Canvas);
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetMode(pmNotXor);
    Canvas->Brush()->SetStyle(bsClear);
    if (RunPhase > 3)
        RunPhase = 0;
    int O = (4 - OldRunPhase) % 4;
    int N = (4 - RunPhase) % 4;
    auto Visit = [&](int X, int Y) {
        const bool OldOn = O < 2 && !OnlyPaint;
        const bool NewOn = N < 2;
        if (OldOn != NewOn && LimitR.Contains(TPoint(X, Y)))
            PenPixel(Canvas, X, Y);
        O = (O + 1) % 4;
        N = (N + 1) % 4;
    };
    for (int x = R.Left; x <= R.Right - 1; ++x)
        Visit(x, R.Top);
    for (int y = R.Top + 1; y <= R.Bottom - 1; ++y)
        Visit(R.Right - 1, y);
    for (int x = R.Right - 2; x >= R.Left; --x)
        Visit(x, R.Bottom - 1);
    for (int y = R.Bottom - 2; y >= R.Top; --y)
        Visit(R.Left, y);
}

// ---------------------------------------------------------------------------------------------
// The hint

void TZPPBaseViewer::CMHintShow(TMessage &Message)
{
    Message.Result = 1;
    auto *Info = reinterpret_cast<THintInfo *>(Message.LParam);
    if (!Info)
        return;
    const TPoint P = Info->CursorPos;
    if (FLastHintRect.Contains(P))
        return; // the hint of this area was shown already
    FLastHintRect = TRect();
    // The descendant measures its hint in the screen's hint font at the control's DPI.
    UseHintFont(Canvas());
    if (!CanShowHint(P, FHintData.HintRect, Info->CursorRect, FHintData.SubData))
        return;
    TCustomForm *Form = GetParentForm(this, true);
    if (GetCapture() != 0 || !ShowHint() || FStates.Contains(xcsDragging) || FStates.Contains(xcsScrolling) ||
        !((Form && Form->Active()) || GetApplicationActive()))
        return;
    Message.Result = 0;
    Info->HintStr = QStringLiteral(" ");
    Info->HintWindowClass = [](TComponent *AOwner) -> THintWindow * { return new TZPPBaseViewerHintWindow(AOwner); };
    Info->HintData = &FHintData;
    if (!FDefaultHintHideTimeout)
        Info->HideTimeout = FHintHideTimeout;
    FHintData.PaintProc = [this, Alive = std::weak_ptr<bool>(FAlive)](TCanvas *Canvas, void *SubData) {
        if (auto A = Alive.lock(); A && *A) {
            // Painted in the font it was measured in, or the text would not fill its window.
            const TColor Color = Canvas->Font()->Color();
            UseHintFont(Canvas);
            Canvas->Font()->SetColor(Color);
            HintPaintProc(Canvas, SubData);
        }
    };
    FLastHintRect = Info->CursorRect;
}

void TZPPBaseViewer::UseHintFont(TCanvas *Canvas)
{
    TFont *Hint = GetScreenHintFont();
    if (!Canvas || !Hint)
        return;
    TZpDPIInfo *DPI = GetDPIInfo();
    // The hint font scaled from its own DPI to the viewer's, whatever canvas it is given to.
    TFont *F = Canvas->Font();
    F->SetPixelsPerInch(DPI->GetDPIActual());
    F->Assign(Hint);
    // A font of another name becomes the core font of the viewer's DPI, sized from the hint
    // font as it was designed (repairing the scaled copy would scale it twice).
    TFont Design;
    Design.SetPixelsPerInch(Hint->PixelsPerInch());
    Design.Assign(Hint);
    DPI->RepairFont(&Design);
    if (Design.Name() != Hint->Name()) {
        F->SetName(Design.Name());
        F->SetHeight(Design.Height());
    }
}

TZPPBaseViewerHintWindow::TZPPBaseViewerHintWindow(TComponent *AOwner)
    : THintWindow(AOwner), FDrawBuffer(std::make_unique<TBitmap>())
{
    SetDoubleBuffered(false);
    FDrawBuffer->SetPixelFormat(pf32bit);
    GCurrentHintWindow = this;
}

TZPPBaseViewerHintWindow::~TZPPBaseViewerHintWindow()
{
    if (GCurrentHintWindow == this)
        GCurrentHintWindow = nullptr;
}

TZPPBaseViewerHintWindow *TZPPBaseViewerHintWindow::Current()
{
    return GCurrentHintWindow;
}

void TZPPBaseViewerHintWindow::CreateParams(TCreateParams &Params)
{
    THintWindow::CreateParams(Params);
    // No border: the frame is painted.
    Params.Style = WS_POPUP;
    Params.ExStyle = WS_EX_TOOLWINDOW;
    if (UseRightToLeftAlignment())
        Params.ExStyle |= WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR;
}

TRect TZPPBaseViewerHintWindow::CalcHintRect(int, const QString &, void *AData)
{
    if (AData)
        FHintData = *static_cast<TZPPHintData *>(AData);
    return FHintData.HintRect;
}

void TZPPBaseViewerHintWindow::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_TEXTCHANGED: return; // the size comes from the hint data, not from the text
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_NCPAINT: Message.Result = 0; return;
    default: THintWindow::Dispatch(Message); return;
    }
}

void TZPPBaseViewerHintWindow::Paint()
{
    if (IsDestroying() || !FDrawBuffer || !HandleAllocated())
        return;
    const int W = ClientWidth(), H = ClientHeight();
    FDrawBuffer->SetSize(W, H);
    TCanvas *C = FDrawBuffer->Canvas();
    if (TFont *HintFont = GetScreenHintFont())
        C->Font()->Assign(HintFont);
    C->Font()->SetColor(clBlack);
    C->Pen()->SetColor(clBlack);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(TColor(0xE1FFFF));
    C->Rectangle(0, 0, W, H);
    C->SetBkMode(TRANSPARENT);
    if (FHintData.PaintProc)
        FHintData.PaintProc(C, FHintData.SubData);
    Canvas()->Draw(0, 0, FDrawBuffer.get());
}
