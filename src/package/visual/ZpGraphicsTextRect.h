#pragma once
// Text in a rectangle through the rich-text renderer, with the flags of the platform's text-drawing
// call, so that menu and control texts may carry markup.
#include "platform/Graphics.h"

#include <QString>

class TObject;

// Paints Text in Rect, or with tfCalcRect only measures it and returns the needed rectangle in
// Rect. aParentComponent decides the DPI entry (font, "idx:" images of the 16-pixel core list).
void TextRect(TObject *aParentComponent, TCanvas *Canvas, TRect &Rect, const QString &Text, TTextFormat TextFormat,
              bool Enabled);
