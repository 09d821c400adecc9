#pragma once
// What the tab galleries share: the icons they draw with, made in code for a cell size, and the
// run that renders a gallery at 96 and 144 DPI into one file of the build folder.
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "package/visual/ZpStripGenerator.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace TabsTest {

// The icons the strips use, drawn into a strip of Size-pixel cells: 1 a person, 2 a folder, 3 a
// calendar, 106/107 and 108/364 the arrows along and across, 359 the list chevron, 573 the cross, 590 the red
// wavy line under invalid text (tiled from the text's base line).
inline QImage IconStrip(int Size)
{
    QImage Img = MakeEmptyStrip(Size, 600);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    auto Cell = [&](int Index) { EnterStripCell(P, Index, Size); };
    const QColor Ink(0x3C, 0x3C, 0x3C);
    Cell(1);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0x2F, 0x7F, 0xD5));
    P.drawEllipse(QPointF(8, 5), 3, 3);
    P.drawRoundedRect(QRectF(3, 9, 10, 6), 3, 3);
    Cell(2);
    P.setBrush(QColor(0xE8, 0xB3, 0x3C));
    P.drawRoundedRect(QRectF(1.5, 3.5, 6, 3), 1, 1);
    P.drawRoundedRect(QRectF(1.5, 5, 13, 8.5), 1.5, 1.5);
    Cell(3);
    P.setBrush(QColor(0x4C, 0xAF, 0x50));
    P.drawRoundedRect(QRectF(2, 3, 12, 11), 1.5, 1.5);
    P.setBrush(Qt::white);
    P.drawRect(QRectF(3.5, 6.5, 9, 6));
    auto Chevron = [&](int Index, QPointF A, QPointF B, QPointF C) {
        Cell(Index);
        P.setBrush(Qt::NoBrush);
        P.setPen(QPen(Ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath Path;
        Path.moveTo(A);
        Path.lineTo(B);
        Path.lineTo(C);
        P.drawPath(Path);
    };
    Chevron(106, {10, 4}, {6, 8}, {10, 12});
    Chevron(107, {6, 4}, {10, 8}, {6, 12});
    Chevron(108, {4, 10}, {8, 6}, {12, 10});
    Chevron(364, {4, 6}, {8, 10}, {12, 6});
    Chevron(359, {4.5, 6.5}, {8, 10}, {11.5, 6.5});
    Cell(590);
    P.setBrush(Qt::NoBrush);
    P.setPen(QPen(QColor(0xE0, 0x20, 0x20), 1.0));
    QPainterPath Wave;
    Wave.moveTo(0, 2.5);
    for (int X = 2; X <= 16; X += 2)
        Wave.lineTo(X, X % 4 == 0 ? 2.5 : 0.5);
    P.drawPath(Wave);
    Cell(573);
    P.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.6, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(QPointF(5, 5), QPointF(11, 11));
    P.drawLine(QPointF(11, 5), QPointF(5, 11));
    return Img;
}

// Renders a TGallery (constructed with the DPI, painted by Render into its Image) at 96 and 144
// DPI on a fresh core and writes both into FileName.
template <class TGallery>
bool WriteTabsGallery(const QString &FileName)
{
    BaseTest::FreshCore();
    QImage Sections[2];
    int K = 0;
    for (int DPI : {96, 144}) {
        TGallery G(DPI);
        G.Render();
        Sections[K++] = G.Image;
    }
    // The shared measures back at 96 DPI for whatever runs next.
    cScrollButtonWidth = 20;
    cPeekPixels = 10;
    cMaxSpaceAfter = 20;
    const bool Written = BaseTest::WriteGallery(Sections[0], Sections[1], FileName);
    FreeZpCore();
    return Written;
}

} // namespace TabsTest
