#include "package/richtext/HxHTMLTextMeasure.h"

#include "package/visual/ZpCore.h"

#include <QHash>
#include <QImage>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

void PutFont(TCanvas *C, const QString &Name, TFontStyles Style, TColor Color, int Height)
{
    TFont *F = C->Font();
    F->SetName(Name);
    F->SetStyle(Style);
    F->SetColor(Color);
    F->SetHeight(Height);
    F->SetOrientation(0);
    F->SetPitch(fpDefault);
    F->SetQuality(fqDefault);
}

} // namespace

TCanvas *HxMeasureCanvas() { return GetZpCore()->TempBMP()->Canvas(); }

THxFontMeasure HxMeasureFont(const QString &Name, TFontStyles Style, TColor Color, int Height)
{
    TCanvas *C = HxMeasureCanvas();
    PutFont(C, Name, Style, Color, Height);
    // The canvas makes its font of the name, style, height and resolution (pitch and quality are
    // put back above): the measures of the fonts met last are found by these alone, without the
    // font's key (which is spelled out as text each time).
    struct TRecent
    {
        QString Name;
        std::uint64_t Style;
        int Height, PixelsPerInch;
        THxFontMeasure M;
    };
    static std::vector<TRecent> Recent;
    const int Ppi = C->Font()->PixelsPerInch();
    for (const TRecent &R : Recent)
        if (R.Height == Height && R.PixelsPerInch == Ppi && R.Style == Style.ToInt() && R.Name == Name)
            return R.M;
    const auto Remember = [&](const THxFontMeasure &M) {
        if (Recent.size() >= 32)
            Recent.clear();
        Recent.push_back({Name, Style.ToInt(), Height, Ppi, M});
        return M;
    };
    // Every style object of every rich-text object measures its font: the measures are kept per
    // font as the canvas makes it (the face it resolves to, its size, style and resolution).
    static QHash<QString, THxFontMeasure> Kept;
    const QString Key = C->Font()->ToQFont().key() + QLatin1Char('|') + QString::number(Ppi);
    if (const auto It = Kept.constFind(Key); It != Kept.constEnd())
        return Remember(*It);
    THxFontMeasure m;
    C->GetTextMetrics(m.TM);
    m.EmWidth = C->TextWidth(QStringLiteral("M"));
    m.TwoSpacesWidth = C->TextWidth(QStringLiteral("  "));
    m.EllipsisWidth = C->TextWidth(QString(QChar(0x2026)));
    if (Kept.size() >= 256)
        Kept.clear();
    Kept.insert(Key, m);
    return Remember(m);
}

int HxInkAscent(TFont *Font)
{
    // The capitals drawn as texts are, their baseline well down the picture.
    const QString Probe = QStringLiteral("ČŠŽŘÍÁÉÚŮÝ");
    TBitmap B;
    // At the font's own resolution: taken over at another one, the probe's letters would come
    // out in another pixel size than the text it serves.
    B.Canvas()->Font()->SetPixelsPerInch(Font->PixelsPerInch());
    B.Canvas()->Font()->Assign(Font);
    TTextMetric TM;
    B.Canvas()->GetTextMetrics(TM);
    const int Margin = std::max(4, TM.tmHeight);
    B.SetSize(B.Canvas()->TextWidth(Probe) + 2 * Margin, 3 * Margin);
    B.Canvas()->Font()->SetPixelsPerInch(Font->PixelsPerInch());
    B.Canvas()->Font()->Assign(Font);
    B.Canvas()->Font()->SetColor(clBlack);
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect(TRect(0, 0, B.Width(), B.Height()));
    B.Canvas()->Brush()->SetStyle(bsClear);
    B.Canvas()->TextOut(Margin, Margin, Probe);
    const QImage Img = B.ToImage();
    const QRgb White = Img.pixel(0, 0);
    const int Base = Margin + TM.tmAscent;
    for (int y = 0; y < Base; ++y)
        for (int x = 0; x < Img.width(); ++x)
            if (Img.pixel(x, y) != White)
                return Base - y;
    return TM.tmAscent;
}

int HxCanvasInkAscent(TFont *Font)
{
    // Measuring draws a probe text and scans it, which costs far more than the text it serves; a
    // window paints in a handful of fonts (a caption in a larger one, buttons and labels in the
    // normal one, alternating as the controls paint), so a few are kept, per thread (reports and
    // exports draw rich text off the user-interface thread too), the most recent first.
    // The font's own pixels per inch belong to the key beside the Qt font (which has the same
    // pixel size at any of them).
    struct TKept
    {
        QFont Font;
        int PixelsPerInch = 0;
        int InkAscent = 0;
    };
    constexpr std::size_t MaxKept = 16;
    thread_local std::vector<TKept> Kept;
    const QFont &F = Font->ToQFont();
    const int PPI = Font->PixelsPerInch();
    for (std::size_t i = 0; i < Kept.size(); ++i)
        if (Kept[i].PixelsPerInch == PPI && Kept[i].Font == F) {
            if (i > 0)
                std::rotate(Kept.begin(), Kept.begin() + std::ptrdiff_t(i), Kept.begin() + std::ptrdiff_t(i) + 1);
            return Kept.front().InkAscent;
        }
    if (Kept.size() >= MaxKept)
        Kept.pop_back();
    Kept.insert(Kept.begin(), TKept{F, PPI, HxInkAscent(Font)});
    return Kept.front().InkAscent;
}

int HxScaledFontTmHeight(const QString &Name, TFontStyles Style, TColor Color, int Height, double RelFontSize)
{
    TCanvas *C = HxMeasureCanvas();
    PutFont(C, Name, Style, Color, Height);
    C->Font()->SetSize(int(std::nearbyint(C->Font()->Size() * RelFontSize)));
    TTextMetric TM;
    C->GetTextMetrics(TM);
    return TM.tmHeight;
}
