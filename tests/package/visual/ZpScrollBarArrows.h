#pragma once
// Chevron arrows in the cells of the core's small image list that the own scroll bars draw (557,
// 558 up and down, 591, 592 left and right), for the galleries; the real strips come from the host.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

inline void LoadScrollBarArrows(TZpDPIInfo *Entry)
{
    TZpImageList *List = Entry->GetCoreZpImageList(ilt16, false);
    const int S = List->Width();
    const int Columns = 32, Rows = (600 + Columns) / Columns;
    QImage Strip(S * Columns, S * Rows, QImage::Format_ARGB32_Premultiplied);
    Strip.fill(0);
    QPainter P(&Strip);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(QColor(0x60, 0x60, 0x60), std::max(1.5, S / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    struct
    {
        int Index;
        double Angle;
    } Arrows[] = {{557, 0}, {558, 180}, {591, 270}, {592, 90}}; // up, down, left, right
    for (const auto &A : Arrows) {
        const double X = A.Index % Columns * S + S / 2.0, Y = A.Index / Columns * S + S / 2.0, D = S / 5.0;
        P.save();
        P.translate(X, Y);
        P.rotate(A.Angle);
        QPainterPath Chevron;
        Chevron.moveTo(-D, D / 2);
        Chevron.lineTo(0, -D / 2);
        Chevron.lineTo(D, D / 2);
        P.drawPath(Chevron);
        P.restore();
    }
    P.end();
    List->LoadFromImage(Strip);
}
