#pragma once
// The icons the input-control galleries show, drawn in code at the image list's size into their
// cells: 20 disk, 21 printer, 22 folder, 95/96 cross and check, 100/101 previous and next, 336 today, 132 dialog, 353 clear, the eyes,
// 557/558 up and down, 359 the drop arrow, 638 a person with a link.
#include "package/visual/ZpStyleBasic.h"
#include "package/visual/ZpStripGenerator.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace ControlsTest {

// The icons the buttons of the gallery show, drawn at the list's size into their cells.
inline QImage GalleryIcons(int Size)
{
    QImage Img = MakeEmptyStrip(Size, 640);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    auto Cell = [&](int Index) {
        EnterStripCell(P, Index, Size);
        P.setBrush(Qt::NoBrush);
    };
    auto Pen = [&](QColor C, double W) { P.setPen(QPen(C, W, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); };
    const QColor Green(0x2E, 0x9D, 0x48), Red(0xD2, 0x3C, 0x3C), Dark(0x45, 0x4B, 0x54), Blue(0x2F, 0x7F, 0xD5);
    // 96 check, 95 cross, 39 stop
    Cell(96);
    Pen(Green, 2.2);
    P.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4.5)}));
    Cell(95);
    Pen(Red, 2.2);
    P.drawLine(QPointF(4, 4), QPointF(12, 12));
    P.drawLine(QPointF(12, 4), QPointF(4, 12));
    // 20 disk, 21 printer, 22 folder
    Cell(20);
    P.setPen(Qt::NoPen);
    P.setBrush(Blue);
    P.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
    P.setBrush(Qt::white);
    P.drawRect(QRectF(4.5, 3, 7, 4));
    P.drawRect(QRectF(5, 9.5, 6, 3.5));
    Cell(21);
    Pen(Dark, 1.3);
    P.drawRect(QRectF(4.5, 2.5, 7, 4));
    P.setBrush(QColor(0xCF, 0xD6, 0xDE));
    P.drawRoundedRect(QRectF(2, 6.5, 12, 5.5), 1.2, 1.2);
    P.setBrush(Qt::white);
    P.drawRect(QRectF(4.5, 10, 7, 4));
    Cell(22);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0xE8, 0xB3, 0x3C));
    P.drawRoundedRect(QRectF(1.5, 3.5, 6, 3), 1, 1);
    P.drawRoundedRect(QRectF(1.5, 5, 13, 8.5), 1.5, 1.5);
    // 132 dialog (ellipsis), 353 clear, 232 eye shut, 543 eye open
    Cell(132);
    P.setPen(Qt::NoPen);
    P.setBrush(Dark);
    for (double X : {4.0, 8.0, 12.0})
        P.drawEllipse(QPointF(X, 10), 1.3, 1.3);
    Cell(353);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0xB8, 0xBE, 0xC6));
    P.drawEllipse(QPointF(8, 8), 6, 6);
    Pen(Qt::white, 1.8);
    P.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    P.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    for (int Eye : {232, 543}) {
        Cell(Eye);
        Pen(Dark, 1.3);
        QPainterPath Lid;
        Lid.moveTo(1.5, 8);
        Lid.quadTo(8, 1.5, 14.5, 8);
        Lid.quadTo(8, 14.5, 1.5, 8);
        P.drawPath(Lid);
        P.setBrush(Dark);
        P.drawEllipse(QPointF(8, 8), 2.2, 2.2);
        if (Eye == 232) {
            Pen(Red, 1.6);
            P.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
        }
    }
    // 557 up, 558 down, 359 drop arrow
    Cell(557);
    Pen(Dark, 1.6);
    P.drawPolyline(QPolygonF({QPointF(4.5, 10), QPointF(8, 6.5), QPointF(11.5, 10)}));
    Cell(558);
    Pen(Dark, 1.6);
    P.drawPolyline(QPolygonF({QPointF(4.5, 6.5), QPointF(8, 10), QPointF(11.5, 6.5)}));
    Cell(cZpDropDownArrowImage);
    P.setPen(Qt::NoPen);
    P.setBrush(Dark);
    P.drawPolygon(QPolygonF({QPointF(4.5, 6.5), QPointF(11.5, 6.5), QPointF(8, 10.5)}));
    // 638 person with a link
    Cell(638);
    P.setPen(Qt::NoPen);
    P.setBrush(Blue);
    P.drawEllipse(QPointF(6.5, 5), 2.6, 2.6);
    P.drawRoundedRect(QRectF(2, 8.5, 9, 6), 3, 3);
    Pen(Green, 1.6);
    P.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 6.5));
    P.drawPolyline(QPolygonF({QPointF(11.5, 6.5), QPointF(14.5, 6.5), QPointF(14.5, 9.5)}));
    // 100 previous, 101 next: white chevrons on a dark title; 336 today: an orange ring.
    Cell(100);
    Pen(Qt::white, 2);
    P.drawPolyline(QPolygonF({QPointF(10, 3.5), QPointF(5.5, 8), QPointF(10, 12.5)}));
    Cell(101);
    Pen(Qt::white, 2);
    P.drawPolyline(QPolygonF({QPointF(6, 3.5), QPointF(10.5, 8), QPointF(6, 12.5)}));
    Cell(336);
    Pen(QColor(0xF0, 0x80, 0x10), 1.6);
    P.drawEllipse(QPointF(8, 8), 6.6, 6.6);
    return Img;
}

} // namespace ControlsTest
