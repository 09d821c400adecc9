#pragma once
// Prepared pages: what a filled report is, object by object with final texts and positions in
// millimetres from the page's top-left corner. Drawing, printing and every export read them.
#include "report/ReportTemplate.h"

#include <QRectF>
#include <vector>

class QPainter;

struct TfrxPreparedObject
{
    TfrxViewKind Kind = vkText;
    QRectF Rect; // millimetres on the page
    QString Text;
    TfrxFontSpec Font;
    TfrxHAlign HAlign = haLeft;
    bool WordWrap = true;
    bool Frame = false;
    QByteArray Picture;
    double LineWidth = 0.3;
};

struct TfrxPreparedPage
{
    double Width = 210, Height = 297; // millimetres
    std::vector<TfrxPreparedObject> Objects;
};

using TfrxPreparedPages = std::vector<TfrxPreparedPage>;

// Draws a page into Target (device coordinates of the painter), scaled to its width; the page
// background is white. Texts use the painter's device resolution, so they are as sharp as the
// device allows.
void frxRenderPage(const TfrxPreparedPage &Page, QPainter &Painter, const QRectF &Target);
