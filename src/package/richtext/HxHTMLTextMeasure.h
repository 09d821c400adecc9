#pragma once
// Font measurement for style objects on the package core's measuring canvas: the metrics, "M", two spaces and
// the ellipsis of a font given by name, style and class-library height.
#include "platform/Graphics.h"

#include <QString>

struct THxFontMeasure
{
    TTextMetric TM;
    int EmWidth = 0;
    int TwoSpacesWidth = 0;
    int EllipsisWidth = 0;
};

// The core's measuring canvas; it keeps the last font it was given.
TCanvas *HxMeasureCanvas();
// How many pixel rows the capitals with their accents ("Č", "Í") in Font reach above the baseline
// as a canvas draws them, antialiasing included (the font's metrics leave that out).
int HxInkAscent(TFont *Font);
// The same for the font a canvas draws in now (it may differ from the measured one by a pixel of
// rounding at some resolutions); kept per thread.
int HxCanvasInkAscent(TFont *Font);
THxFontMeasure HxMeasureFont(const QString &Name, TFontStyles Style, TColor Color, int Height);
// tmHeight of the same font with its point size scaled by RelFontSize (rounded to whole points).
int HxScaledFontTmHeight(const QString &Name, TFontStyles Style, TColor Color, int Height, double RelFontSize);
