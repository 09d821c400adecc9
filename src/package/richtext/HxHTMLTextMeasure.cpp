#include "package/richtext/HxHTMLTextMeasure.h"

#include "package/visual/ZpCore.h"

#include <QHash>

#include <cmath>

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
    // Every style object of every rich-text object measures its font: the measures are kept per
    // font as the canvas makes it (the face it resolves to, its size, style and resolution).
    static QHash<QString, THxFontMeasure> Kept;
    const QString Key = C->Font()->ToQFont().key() + QLatin1Char('|') + QString::number(C->Font()->PixelsPerInch());
    if (const auto It = Kept.constFind(Key); It != Kept.constEnd())
        return *It;
    THxFontMeasure m;
    C->GetTextMetrics(m.TM);
    m.EmWidth = C->TextWidth(QStringLiteral("M"));
    m.TwoSpacesWidth = C->TextWidth(QStringLiteral("  "));
    m.EllipsisWidth = C->TextWidth(QString(QChar(0x2026)));
    if (Kept.size() >= 256)
        Kept.clear();
    Kept.insert(Key, m);
    return m;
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
