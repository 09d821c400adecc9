#pragma once
// Font measurement for style objects: the metrics, "M", two spaces and the ellipsis of a font
// given by name, style and class-library height, at 96 pixels per inch.
#include "platform/Graphics.h"

#include <QString>

struct THxFontMeasure
{
    TTextMetric TM;
    int EmWidth = 0;
    int TwoSpacesWidth = 0;
    int EllipsisWidth = 0;
};

THxFontMeasure HxMeasureFont(const QString &Name, TFontStyles Style, int Height);
// tmHeight of the same font with its point size scaled by RelFontSize (rounded to whole points).
int HxScaledFontTmHeight(const QString &Name, TFontStyles Style, int Height, double RelFontSize);
// The initial font of a new rich-text object.
void HxDefaultInitFont(QString &Name, int &Height);
