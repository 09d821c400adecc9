/*
 * Lays the string out with a THTMLString built for this one call, then either hands back the
 * rectangle it needs or shifts it vertically and paints it.
 */
#include "package/visual/ZpGraphicsTextRect.h"

#include "package/richtext/HxHTMLTextLayout.h"
#include "package/visual/ZpCore.h"

void TextRect(TObject *aParentComponent, TCanvas *Canvas, TRect &Rect, const QString &Text, TTextFormat TextFormat,
              bool Enabled)
{
    TZpDPIInfo *dpi = GetZpCore()->GetDPIInfo(aParentComponent);
    TZpImageList *images = dpi ? dpi->GetCoreZpImageList(ilt16, false) : nullptr;
    // Centre wins over left and left over right when several flags are set; with none of them the
    // text is left-aligned.
    const TAlignFlags align = TextFormat.Contains(tfCenter) ? afCenter
                              : TextFormat.Contains(tfLeft) ? afLeft
                              : TextFormat.Contains(tfRight) ? afRight
                                                             : afLeft;
    const bool wrap = TextFormat.Contains(tfWordBreak);
    // The three ellipsis flags all end up as an ellipsis at the end, so a path is not shortened in
    // its middle.
    const TTextEllipsis ellipsis = TextFormat.Contains(tfEndEllipsis) || TextFormat.Contains(tfPathEllipsis) ||
                                           TextFormat.Contains(tfWordEllipsis)
                                       ? teEnd
                                       : teNone;
    THTMLString H(aParentComponent, false, false, images, TPoint{0, 0}, ellipsis, wrap, align, Text, false,
                        TColor(0x0000FF), TColor(0xFF0000), !TextFormat.Contains(tfNoPrefix));
    H.SetRect(Rect);
    if (TextFormat.Contains(tfCalcRect)) {
        Rect = H.NeededRect();
        return;
    }
    const int needed = H.NeededRect().Height();
    const int room = Rect.Height();
    // With a room of 40 and a needed height of 16 the offset is 12. Text taller than the room gets
    // a negative offset: 10 and 16 give -3, so it overflows equally above and below.
    if (TextFormat.Contains(tfVerticalCenter))
        H.SetOffset(TPoint{0, (room - needed) / 2});
    else if (TextFormat.Contains(tfTop))
        H.SetOffset(TPoint{0, 0});
    else if (TextFormat.Contains(tfBottom))
        H.SetOffset(TPoint{0, room - needed});
    // Paint needs a variable for the link; its value is dropped here.
    QString url;
    H.Paint(Canvas, Enabled, TColor(0xFFFFFF), TColor(0xA0A0A0), clHxNoColor, clHxNoColor, shmNone, nullptr,
            TPoint{Rect.Left - 1, Rect.Top - 1}, url);
}
