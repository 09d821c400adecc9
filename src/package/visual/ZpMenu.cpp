#include "package/visual/ZpMenu.h"

#include "platform/Forms.h"

QString DoubleAmp(const QString &Text)
{
    QString Out = Text;
    Out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return Out;
}

TZpMenuStyler::TZpMenuStyler(TComponent *AOwner) : TComponent(AOwner)
{
    SetZoom(Screen->PixelsPerInch(), 96);
}

void TZpMenuStyler::SetZoom(int M, int D)
{
    if (D == 0)
        D = M;
    FZoomM = M;
    FZoomD = D;
    if (D == 0)
        return; // no zoom at all: the metrics stay
    FMenuMarginLeft = M * 4 / D;
    FMenuMarginRight = M * 16 / D;
    FMenuMarginTopBottom = M * 2 / D;
    FMenuMarginIco = M * 8 / D;
    FMenuSpacerHeight = M * 6 / D;
    FMenuTitleHeight = M * 12 / D;
    FMenuItemMaxWidth = M * 400 / D;
    FMenuItemMaxHeight = M * 60 / D;
}
