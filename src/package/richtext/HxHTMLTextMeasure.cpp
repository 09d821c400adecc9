#include "package/richtext/HxHTMLTextMeasure.h"

#include "package/visual/ZpCore.h"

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
    THxFontMeasure m;
    C->GetTextMetrics(m.TM);
    m.EmWidth = C->TextWidth(QStringLiteral("M"));
    m.TwoSpacesWidth = C->TextWidth(QStringLiteral("  "));
    m.EllipsisWidth = C->TextWidth(QString(QChar(0x2026)));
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
