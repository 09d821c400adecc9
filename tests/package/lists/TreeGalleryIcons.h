#pragma once
// Drawn icons for the tree galleries, in the core 16-pixel list's places: both expand glyphs,
// folders closed and open, a document, check boxes, and the search edit's arrows.
#include "TreeViewTestSupport.h"

#include <QPainter>
#include <QPainterPath>

namespace TreeGallery {

constexpr int cFolder = 10, cFolderOpen = 11, cDocument = 12, cBoxOff = 465, cBoxOn = 466;
// The directory tree's and the search edit's own icons.
constexpr int cDirClosed = 81, cDirOpen = 80, cFile = 285, cSearchPrev = 140, cSearchNext = 139;

// The placeholder strip with drawn glyphs where the trees show pictures.
inline QImage TreeIcons(int Size)
{
    QImage Strip = MakePlaceholderStrip(Size);
    QPainter P(&Strip);
    P.setRenderHint(QPainter::Antialiasing);
    const qreal U = Size / 16.0;
    auto Cell = [&](int Index) { return ClearStripCell(P, Index, Size); };
    const QColor Ink(0x55, 0x5E, 0x6B), Blue(0x1E, 0x6F, 0xD9), Folder(0xE8, 0xB4, 0x4C);
    auto At = [&](const QRectF &R, qreal X, qreal Y) { return QPointF(R.left() + X * U, R.top() + Y * U); };
    {  // collapsed: a chevron to the right
        const QRectF R = Cell(585);
        P.setPen(QPen(Ink, 1.6 * U, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        P.drawPolyline(QPolygonF({At(R, 6.5, 4.5), At(R, 10, 8), At(R, 6.5, 11.5)}));
    }
    {  // expanded: a chevron down
        const QRectF R = Cell(586);
        P.setPen(QPen(Ink, 1.6 * U, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        P.drawPolyline(QPolygonF({At(R, 4.5, 6.5), At(R, 8, 10), At(R, 11.5, 6.5)}));
    }
    for (int Index : {cFolder, cFolderOpen, cDirClosed, cDirOpen}) {
        const QRectF R = Cell(Index);
        P.setPen(QPen(Folder.darker(140), U));
        P.setBrush(Folder);
        QPainterPath F;
        F.moveTo(At(R, 1.5, 3.5));
        F.lineTo(At(R, 6, 3.5));
        F.lineTo(At(R, 7.5, 5));
        F.lineTo(At(R, 14.5, 5));
        F.lineTo(At(R, 14.5, 13.5));
        F.lineTo(At(R, 1.5, 13.5));
        F.closeSubpath();
        P.drawPath(F);
        if (Index == cFolderOpen || Index == cDirOpen) {
            P.setBrush(Folder.lighter(120));
            P.drawPolygon(QPolygonF({At(R, 3.5, 7), At(R, 15.5, 7), At(R, 14, 13.5), At(R, 1.5, 13.5)}));
        }
    }
    for (int Index : {cDocument, cFile}) {
        const QRectF R = Cell(Index);
        P.setPen(QPen(Ink, U));
        P.setBrush(Qt::white);
        P.drawRect(QRectF(At(R, 3.5, 1.5), At(R, 12.5, 14.5)));
        for (int L = 0; L < 4; ++L)
            P.drawLine(At(R, 5.5, 5 + 2.5 * L), At(R, 10.5, 5 + 2.5 * L));
    }
    for (int Index : {cBoxOff, cBoxOn}) {
        const QRectF R = Cell(Index);
        P.setPen(QPen(QColor(0x60, 0x60, 0x60), U));
        P.setBrush(Qt::white);
        P.drawRoundedRect(QRectF(At(R, 2.5, 2.5), At(R, 13.5, 13.5)), U, U);
        if (Index == cBoxOn) {
            P.setPen(QPen(Blue, 1.8 * U, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            P.setBrush(Qt::NoBrush);
            P.drawPolyline(QPolygonF({At(R, 4.5, 8), At(R, 7, 10.5), At(R, 11.5, 5)}));
        }
    }
    for (int Index : {cSearchPrev, cSearchNext}) {  // an arrow up (previous) and down (next)
        const QRectF R = Cell(Index);
        const qreal Tip = Index == cSearchPrev ? 3.5 : 12.5, Base = Index == cSearchPrev ? 12.5 : 3.5;
        const qreal Head = Index == cSearchPrev ? 7.5 : 8.5;
        P.setPen(QPen(Ink, 1.6 * U, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        P.drawLine(At(R, 8, Base), At(R, 8, Tip));
        P.drawPolyline(QPolygonF({At(R, 4.5, Head), At(R, 8, Tip), At(R, 11.5, Head)}));
    }
    P.end();
    return Strip;
}

} // namespace TreeGallery
