#include "package/richtext/HxHTMLTextMeasure.h"

#include <QFont>
#include <QGuiApplication>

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

TCanvas *HxMeasureCanvas()
{
    // Kept for the life of the process: style objects are measured on the user-interface thread
    // at any time, also while the application shuts down.
    static TBitmap *Bmp = new TBitmap(1, 1);
    return Bmp->Canvas();
}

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

void HxDefaultInitFont(QString &Name, int &Height)
{
    const QFont f = QGuiApplication::font();
    Name = f.family();
    Height = f.pixelSize() > 0 ? -f.pixelSize() : -int(std::lround(f.pointSizeF() * 96.0 / 72.0));
}
