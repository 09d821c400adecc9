#pragma once
// Menu icons for the tests and the gallery (the real strips come from the host): the check mark
// (96) and the radio dot (169) that checked items without an image show, and a few item icons,
// drawn into the 16-pixel core list of a DPI entry; and one item painted through the handler.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpMenu.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace MenuTest {

constexpr int cCopyIcon = 355, cPasteIcon = 356, cUndoIcon = 39, cPrintIcon = 265;

inline void LoadMenuIcons(TZpDPIInfo *Entry)
{
    TZpImageList *List = Entry->GetCoreZpImageList(ilt16, false);
    const int S = List->Width();
    const int Columns = 32, Rows = 400 / Columns + 1;
    QImage Strip(S * Columns, S * Rows, QImage::Format_ARGB32_Premultiplied);
    Strip.fill(0);
    QPainter P(&Strip);
    P.setRenderHint(QPainter::Antialiasing);
    const auto Cell = [&](int Index) {
        P.resetTransform();
        P.translate(Index % Columns * S, Index / Columns * S);
        P.scale(S / 16.0, S / 16.0);
    };
    const QColor Ink(0x20, 0x40, 0x70), Blue(0x2E, 0x7D, 0xD2), Paper(0xFF, 0xFF, 0xFF);
    Cell(96); // check mark
    P.setPen(QPen(Ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.drawPolyline(QPolygonF({QPointF(3.5, 8.5), QPointF(6.5, 11.5), QPointF(12.5, 4.5)}));
    Cell(169); // radio dot
    P.setPen(Qt::NoPen);
    P.setBrush(Ink);
    P.drawEllipse(QPointF(8, 8), 3.2, 3.2);
    Cell(cCopyIcon); // two sheets
    P.setPen(QPen(Ink, 1));
    P.setBrush(Paper);
    P.drawRect(QRectF(2.5, 2.5, 8, 9));
    P.drawRect(QRectF(5.5, 5.5, 8, 9));
    Cell(cPasteIcon); // clipboard
    P.setBrush(QColor(0xC8, 0x9B, 0x5A));
    P.drawRoundedRect(QRectF(2.5, 2.5, 11, 12), 1.5, 1.5);
    P.setBrush(Paper);
    P.drawRect(QRectF(5.5, 5.5, 6, 7));
    Cell(cUndoIcon); // arrow back
    P.setPen(QPen(Blue, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.setBrush(Qt::NoBrush);
    QPainterPath Arc;
    Arc.moveTo(4, 7);
    Arc.cubicTo(6, 3, 13, 3, 13, 9);
    Arc.cubicTo(13, 12, 10, 13, 8, 13);
    P.drawPath(Arc);
    P.drawPolyline(QPolygonF({QPointF(3.5, 3), QPointF(3.5, 7.5), QPointF(8, 7.5)}));
    Cell(cPrintIcon); // printer
    P.setPen(QPen(Ink, 1));
    P.setBrush(QColor(0x9A, 0xA5, 0xB1));
    P.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
    P.setBrush(Paper);
    P.drawRect(QRectF(4.5, 2.5, 7, 4));
    P.drawRect(QRectF(4.5, 10.5, 7, 4));
    P.end();
    List->LoadFromImage(Strip);
}

// A bitmap of W × H in a colour that no menu look uses, with Item painted over it.
inline QImage Painted(TZpMenuStyler &Styler, TMenuItem *Item, int W, int H, TOwnerDrawState State = {})
{
    TBitmap B;
    B.SetPixelFormat(pf32bit);
    B.SetSize(W, H);
    B.Canvas()->Brush()->SetColor(TColor(0xFF00FF));
    B.Canvas()->FillRect(Rect(0, 0, W, H));
    Styler.DoDrawMenuItem(Item, B.Canvas(), Rect(0, 0, W, H), State);
    return B.Image().copy();
}

// A menu bar: the main menu's items painted side by side through its painter on the bar's grey,
// ExtraWidth wider than the items but at least MinWidth wide, the item at Selected (-1: none)
// selected.
inline QImage PaintedMenuBar(TZpMainMenu &Bar, int Selected, int ExtraWidth, int MinWidth = 0)
{
    TZpMenuStyler *S = Bar.ZpMenuStyler();
    std::vector<QSize> Sizes;
    int Width = 0, Height = 0;
    for (int i = 0; i < Bar.Items()->Count(); ++i) {
        TBitmap M(1, 1);
        int W = 0, H = 0;
        S->DoMeasureMenuItem(Bar.Items()->Items(i), M.Canvas(), W, H);
        W += 2 * S->MenuMarginLeft(); // the bar's own spacing between items
        Sizes.emplace_back(W, H);
        Width += W;
        Height = std::max(Height, H);
    }
    TBitmap B;
    B.SetPixelFormat(pf32bit);
    B.SetSize(std::max(Width + ExtraWidth, MinWidth), Height);
    B.Canvas()->Brush()->SetColor(TColor(0xF0F0F0));
    B.Canvas()->FillRect(Rect(0, 0, B.Width(), B.Height()));
    int X = 0;
    for (int i = 0; i < Bar.Items()->Count(); ++i) {
        S->DoDrawMenuItem(Bar.Items()->Items(i), B.Canvas(), Bounds(X, 0, Sizes[size_t(i)].width(), Height),
            i == Selected ? TOwnerDrawState{odSelected} : TOwnerDrawState{});
        X += Sizes[size_t(i)].width();
    }
    return B.Image().copy();
}

} // namespace MenuTest
