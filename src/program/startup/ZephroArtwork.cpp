/*
 * Renders a named SVG from the program's resources into a transparent image of the asked size, and
 * puts one drawn at an image control's present width and height into that control, which keeps
 * what it shows when nothing could be rendered.
 */
#include "program/startup/ZephroArtwork.h"

#include "package/controls/ZpImage.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"

#include <QPainter>
#include <QSvgRenderer>

QImage ZephroArtwork(const QString &Name, const QSize &Size, TZephroArtworkFit Fit)
{
    QSvgRenderer Svg(QStringLiteral(":/zephro/artwork/%1.svg").arg(Name));
    if (!Svg.isValid() || Size.isEmpty())
        return QImage();
    QImage Img(Size, QImage::Format_ARGB32_Premultiplied);
    Img.fill(Qt::transparent);
    const QSizeF Own = Svg.viewBoxF().size();
    // The aspect ratio is kept: a 200x100 picture in a 100x100 area is scaled by 0.5 and leaves 25
    // rows free above and below with zafContain, or by 1 with zafCoverFromBottom, losing 50
    // columns at each side.
    const double Scale = Fit == zafContain ? std::min(Size.width() / Own.width(), Size.height() / Own.height())
                                           : std::max(Size.width() / Own.width(), Size.height() / Own.height());
    const QSizeF Drawn = Own * Scale;
    const double Top = Fit == zafContain ? (Size.height() - Drawn.height()) / 2 : Size.height() - Drawn.height();
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    Svg.render(&P, QRectF(QPointF((Size.width() - Drawn.width()) / 2, Top), Drawn));
    return Img;
}

void ShowZephroArtwork(TZpImage *Image, const QString &Name, TZephroArtworkFit Fit)
{
    const QImage Img = ZephroArtwork(Name, QSize(Image->Width(), Image->Height()), Fit);
    if (Img.isNull())
        return;
    TPngImage Png;
    Png.SetImage(Img);
    TPicture Picture;
    Picture.SetGraphic(&Png);
    Image->SetImageIndex(-1);
    Image->SetStretch(false);
    Image->SetCenter(true);
    Image->SetPicture(&Picture);
}
