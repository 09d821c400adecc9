#include "package/richtext/HxHTMLTextMeasure.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int cPixelsPerInch = 96;

int HxMulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = (long long)a * b;
    const long long q = (std::llabs(p) + std::llabs((long long)c) / 2) / std::llabs((long long)c);
    return int((p < 0) != (c < 0) ? -q : q);
}

QFont MakeFont(const QString &Name, TFontStyles Style, int PixelSize)
{
    QFont f(Name);
    f.setPixelSize(std::max(1, PixelSize));
    f.setBold(Style.Contains(fsBold));
    f.setItalic(Style.Contains(fsItalic));
    f.setUnderline(Style.Contains(fsUnderline));
    f.setStrikeOut(Style.Contains(fsStrikeOut));
    f.setKerning(false);
    return f;
}

// A negative height is the character (em) height, a positive one the cell height.
QFont FontOfHeight(const QString &Name, TFontStyles Style, int Height)
{
    if (Height < 0)
        return MakeFont(Name, Style, -Height);
    if (Height == 0)
        return MakeFont(Name, Style, HxMulDiv(8, cPixelsPerInch, 72));
    QFontMetrics probe(MakeFont(Name, Style, Height));
    const int cell = probe.ascent() + probe.descent();
    return MakeFont(Name, Style, cell > 0 ? HxMulDiv(Height, Height, cell) : Height);
}

} // namespace

THxFontMeasure HxMeasureFont(const QString &Name, TFontStyles Style, int Height)
{
    const QFont f = FontOfHeight(Name, Style, Height);
    const QFontMetrics fm(f);
    THxFontMeasure m;
    m.TM.tmAscent = fm.ascent();
    m.TM.tmDescent = fm.descent();
    m.TM.tmHeight = fm.ascent() + fm.descent();
    m.TM.tmInternalLeading = std::max(0, m.TM.tmHeight - f.pixelSize());
    m.TM.tmExternalLeading = std::max(0, fm.leading());
    m.TM.tmAveCharWidth = fm.averageCharWidth();
    m.TM.tmMaxCharWidth = fm.maxWidth();
    m.TM.tmWeight = Style.Contains(fsBold) ? 700 : 400;
    m.TM.tmItalic = Style.Contains(fsItalic);
    m.TM.tmUnderlined = Style.Contains(fsUnderline);
    m.TM.tmStruckOut = Style.Contains(fsStrikeOut);
    m.EmWidth = fm.horizontalAdvance(QStringLiteral("M"));
    m.TwoSpacesWidth = fm.horizontalAdvance(QStringLiteral("  "));
    m.EllipsisWidth = fm.horizontalAdvance(QString(QChar(0x2026)));
    return m;
}

int HxScaledFontTmHeight(const QString &Name, TFontStyles Style, int Height, double RelFontSize)
{
    const int size = -HxMulDiv(Height, 72, cPixelsPerInch);
    const int newSize = int(std::nearbyint(size * RelFontSize));
    const QFontMetrics fm(FontOfHeight(Name, Style, -HxMulDiv(newSize, cPixelsPerInch, 72)));
    return fm.ascent() + fm.descent();
}

void HxDefaultInitFont(QString &Name, int &Height)
{
    const QFont f = QGuiApplication::font();
    Name = f.family();
    Height = f.pixelSize() > 0 ? -f.pixelSize() : -HxMulDiv(int(std::lround(f.pointSizeF())), cPixelsPerInch, 72);
}
