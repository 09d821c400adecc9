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
THxFontMeasure HxMeasureFont(const QString &Name, TFontStyles Style, TColor Color, int Height);
// tmHeight of the same font with its point size scaled by RelFontSize (rounded to whole points).
int HxScaledFontTmHeight(const QString &Name, TFontStyles Style, TColor Color, int Height, double RelFontSize);
