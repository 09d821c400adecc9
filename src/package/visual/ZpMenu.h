#pragma once
// The package's menu painter: metrics of owner-drawn menu items at the screen's DPI (or a zoom).
// The measure and draw handlers, the main menu and the popup menu follow.
#include "platform/Component.h"

#include <QString>

class TZpMainMenu;

// Text with every "&" doubled, so that the renderer shows it literally.
QString DoubleAmp(const QString &Text);

class TZpMenuStyler : public TComponent
{
    ZP_CLASSNAME(TZpMenuStyler)
public:
    explicit TZpMenuStyler(TComponent *AOwner = nullptr);

    // Every metric := M × its 96-DPI value div D (D = 0 is taken as M).
    void SetZoom(int M, int D);

    int MenuMarginLeft() const { return FMenuMarginLeft; }
    int MenuMarginRight() const { return FMenuMarginRight; }
    int MenuMarginTopBottom() const { return FMenuMarginTopBottom; }
    int MenuMarginIco() const { return FMenuMarginIco; }
    int MenuSpacerHeight() const { return FMenuSpacerHeight; }
    int MenuTitleHeight() const { return FMenuTitleHeight; }
    int MenuItemMaxWidth() const { return FMenuItemMaxWidth; }
    int MenuItemMaxHeight() const { return FMenuItemMaxHeight; }
    int ZoomM() const { return FZoomM; }
    int ZoomD() const { return FZoomD; }
    TZpMainMenu *MainMenu() const { return FMainMenu; }
    void SetMainMenu(TZpMainMenu *Value) { FMainMenu = Value; }

private:
    int FMenuMarginLeft = 4;
    int FMenuMarginRight = 16;
    int FMenuMarginTopBottom = 2;
    int FMenuMarginIco = 8;
    int FMenuSpacerHeight = 6;
    int FMenuTitleHeight = 12;
    int FZoomM = 96;
    int FZoomD = 96;
    int FMenuItemMaxWidth = 400;
    int FMenuItemMaxHeight = 60;
    TZpMainMenu *FMainMenu = nullptr;
};
