/*
 * Turns a face, a point size and a resolution into a logical-font record, a pixel-sized Qt font
 * and its text metrics, all in the constructor. Input that gives no font raises EZpFont, so a
 * finished object holds all three.
 */
#include "package/richtext/ZpFont.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <cmath>

TZpFont::TZpFont(HDC aTempHDC, const QString &aName, double aSize, bool aItalic, int aDPI)
    : FName(aName), FSize(aSize), FItalic(aItalic), FDPI(aDPI)
{
    // Round as the logical-font height always was: halves to even.
    const double Height = std::nearbyint(-aSize * aDPI / 72.0);
    // 10 points at 96 DPI give -13.33, rounded to -13. The range is tested before the value is
    // narrowed to int.
    if (!std::isfinite(Height) || aSize <= 0 || aDPI <= 0 || Height < -32767)
        throw EZpFont("2020-02-25-12-17 CreateFontIndirectW failed");
    FLogFont = TLogFont();
    FLogFont.lfHeight = int(Height);
    FLogFont.lfWeight = FW_NORMAL;
    FLogFont.lfItalic = aItalic;
    FLogFont.lfCharSet = DEFAULT_CHARSET;
    FLogFont.lfOutPrecision = 4;
    FLogFont.lfQuality = 5;
    FLogFont.lfFaceName = aName.left(31);

    if (!aTempHDC)
        throw EZpFont("2020-02-25-12-26 SelectObject failed");
    // A pixel size is a character height: the em square, without internal leading.
    FHandle = QFont(FLogFont.lfFaceName);
    // A size that rounds to 0, such as 0.3 points at 96 DPI (-0.4), still gives one pixel, since
    // Qt accepts no pixel size of 0.
    FHandle.setPixelSize(std::max(1, -FLogFont.lfHeight));
    FHandle.setItalic(aItalic);
    FHandle.setWeight(QFont::Normal);
    FHandle.setKerning(true);
    const QFontMetrics M(FHandle);
    if (M.height() <= 0)
        throw EZpFont("2020-02-25-12-46 ScriptGetFontProperties failed");
    FMetrics = TTextMetric();
    FMetrics.tmAscent = M.ascent();
    FMetrics.tmDescent = M.descent();
    FMetrics.tmHeight = M.ascent() + M.descent();
    FMetrics.tmInternalLeading = std::max(0, FMetrics.tmHeight - FHandle.pixelSize());
    FMetrics.tmExternalLeading = std::max(0, M.leading());
    FMetrics.tmAveCharWidth = M.averageCharWidth();
    FMetrics.tmMaxCharWidth = M.maxWidth();
    FMetrics.tmWeight = FW_NORMAL;
    FMetrics.tmItalic = QFontInfo(FHandle).italic();
}

TZpFont::~TZpFont() = default;
