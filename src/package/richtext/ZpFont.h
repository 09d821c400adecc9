#pragma once
// The font of the package's own text-editing engine: one face, size, slant and resolution with
// its logical-font record and text metrics. The record keeps what the engine was written for (a
// negative height = the character height in pixels, the face name limited to 31 characters);
// the font itself is a pixel-sized Qt font, which shapes and draws through Qt's text layout.
#include "platform/Exceptions.h"
#include "platform/Graphics.h"

#include <QFont>
#include <QString>

ZP_DECLARE_EXCEPTION(EZpFont, Exception);

class TZpFont : public TObject
{
    ZP_CLASSNAME(TZpFont)
public:
    // aTempHDC is the canvas the metrics are measured for; EZpFont for a missing canvas, a size
    // or resolution that is not positive, or a face that gives no font.
    TZpFont(HDC aTempHDC, const QString &aName, double aSize, bool aItalic, int aDPI);
    ~TZpFont() override;

    const QString &Name() const { return FName; }
    double Size() const { return FSize; }
    bool Italic() const { return FItalic; }
    int DPI() const { return FDPI; }
    const TLogFont &LogFont() const { return FLogFont; }
    // The font the text is shaped and drawn in.
    const QFont &Handle() const { return FHandle; }
    const TTextMetric &Metrics() const { return FMetrics; }
    // Ascent + descent + external leading: one text row.
    int LineHeight() const { return FMetrics.tmAscent + FMetrics.tmDescent + FMetrics.tmExternalLeading; }

private:
    QString FName;
    double FSize = 0;
    bool FItalic = false;
    int FDPI = 0;
    TLogFont FLogFont;
    QFont FHandle;
    TTextMetric FMetrics;
};
