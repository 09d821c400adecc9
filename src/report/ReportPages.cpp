/*
 * Paints one prepared page with a QPainter, for the screen and the printer alike. A single scale,
 * device units per millimetre, is taken from the target's width, and positions, font sizes and
 * line widths all go through it. Objects are drawn in the order of the page's list, so later ones
 * cover earlier ones. The painter's state is saved at the start and restored at the end, so the
 * caller's pen, font and hints survive.
 */
#include "report/ReportPages.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace {
// Space between a text and the edges of its object, in millimetres.
constexpr double FrxTextGap = 0.5;

// Red is in the highest of the three bytes: 0xFF8000 gives 255, 128, 0. Bits above the 24th are
// ignored.
QColor FrxColor(unsigned Rgb)
{
    return QColor::fromRgb((Rgb >> 16) & 0xFF, (Rgb >> 8) & 0xFF, Rgb & 0xFF);
}

int FrxAlignFlags(const TfrxPreparedObject &O)
{
    int Flags = Qt::AlignTop;
    switch (O.HAlign) {
    case haRight:
        Flags |= Qt::AlignRight;
        break;
    case haCenter:
        Flags |= Qt::AlignHCenter;
        break;
    case haLeft:
        Flags |= Qt::AlignLeft;
        break;
    }
    if (O.WordWrap)
        Flags |= Qt::TextWordWrap;
    return Flags;
}
} // namespace

void frxRenderPage(const TfrxPreparedPage &Page, QPainter &Painter, const QRectF &Target)
{
    // Keeps the division below away from zero; such a page draws nothing at all.
    if (Page.Width <= 0 || Target.width() <= 0)
        return;
    const double S = Target.width() / Page.Width; // device units per millimetre
    // Target's height is not used: the height on the device follows from the page's height and the
    // same scale.
    auto Map = [&](const QRectF &Mm) {
        return QRectF(Target.left() + Mm.left() * S, Target.top() + Mm.top() * S, Mm.width() * S, Mm.height() * S);
    };
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, true);
    Painter.setRenderHint(QPainter::TextAntialiasing, true);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    Painter.fillRect(QRectF(Target.left(), Target.top(), Page.Width * S, Page.Height * S), Qt::white);
    for (const TfrxPreparedObject &O : Page.Objects) {
        const QRectF R = Map(O.Rect);
        switch (O.Kind) {
        case vkText: {
            QFont F(O.Font.Name);
            // Points to device units through millimetres, so that the page looks the same at any
            // resolution; a pixel size keeps the painter's own DPI out of it.
            F.setPixelSize(std::max(1, int(O.Font.Size * 25.4 / 72.0 * S + 0.5)));
            F.setBold(O.Font.Bold);
            F.setItalic(O.Font.Italic);
            F.setUnderline(O.Font.Underline);
            F.setHintingPreference(QFont::PreferDefaultHinting);
            Painter.setFont(F);
            Painter.setPen(FrxColor(O.Font.Color));
            // The gap applies only to the left and right, so the first line starts right at the
            // object's top edge.
            const QRectF TextRect = R.adjusted(FrxTextGap * S, 0, -FrxTextGap * S, 0);
            // This inner save keeps the clip to the one text. Without the restore the frame and
            // the following objects would be cut to it too.
            Painter.save();
            Painter.setClipRect(R.adjusted(-1, -1, 1, 1));
            Painter.drawText(TextRect, FrxAlignFlags(O), O.Text);
            Painter.restore();
            if (O.Frame) {
                // Thin lines are kept at least one device unit wide, so they do not vanish at a
                // small zoom.
                Painter.setPen(QPen(Qt::black, std::max(1.0, O.LineWidth * S)));
                Painter.setBrush(Qt::NoBrush);
                Painter.drawRect(R);
            }
            break;
        }
        case vkPicture: {
            QImage Image;
            // An empty or unreadable picture leaves its place blank and does not stop the page.
            if (!O.Picture.isEmpty() && Image.loadFromData(O.Picture) && !Image.isNull()) {
                // The picture keeps its proportions and is centred: 200 x 100 in a square of 50
                // becomes 50 x 25 with 12.5 free above and below.
                const QSizeF Fit = QSizeF(Image.size()).scaled(R.size(), Qt::KeepAspectRatio);
                const QRectF Where(R.left() + (R.width() - Fit.width()) / 2, R.top() + (R.height() - Fit.height()) / 2,
                                   Fit.width(), Fit.height());
                Painter.drawImage(Where, Image);
            }
            break;
        }
        case vkLine:
            // The flat cap ends the line exactly at its end points instead of lengthening it by
            // half its width.
            Painter.setPen(QPen(Qt::black, std::max(1.0, O.LineWidth * S), Qt::SolidLine, Qt::FlatCap));
            // Width and height may be negative for a line, so the end point is the start plus the
            // signed size and the line can run up or to the left.
            Painter.drawLine(R.topLeft(), R.topLeft() + QPointF(O.Rect.width() * S, O.Rect.height() * S));
            break;
        }
    }
    Painter.restore();
}
