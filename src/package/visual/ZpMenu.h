#pragma once
// The package's menus: every menu item is measured and painted by the menu painter (light grey
// background, an icon column with a fade, the 16-pixel core icons, a light-blue selection, rich-
// text captions and dark-blue title bars), which the main menu and the popup menu attach to all
// their items. Controls fill their popup menus with the fast item operations.
#include "package/visual/ZpUDef.h"
#include "platform/Component.h"
#include "platform/Menus.h"
#include "platform/Types.h"

#include <QString>

#include <memory>

class TCanvas;
class TZpDPIInfo;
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
    // The menu the painter draws: its items are measured and drawn at the DPI of the control that
    // opens it (the first control among the menu's owners); without one, at the screen's DPI.
    TMenu *Menu() const { return FMenu; }
    void SetMenu(TMenu *Value) { FMenu = Value; }
    // What the items take their DPI from: that control, or the painter itself.
    TObject *DPISource();

    // An item of the menu bar: a direct child of the root of the main form's main menu or of
    // this painter's main menu. Items of sub-menus never are.
    bool ISMainMenuItem(const TMenuItem *MenuItem) const;
    // The items' measure and advanced draw handlers.
    void DoMeasureMenuItem(TObject *Sender, TCanvas *ACanvas, int &Width, int &Height);
    void DoDrawMenuItem(TObject *Sender, TCanvas *ACanvas, TRect ARect, TOwnerDrawState State);

private:
    // The DPI entry of DPISource, the metrics zoomed to it when a control gives it.
    TZpDPIInfo *FollowDPI();
    void DrawBarItem(TMenuItem *Item, TCanvas *ACanvas, TRect R, bool Enabled);
    void DrawPopupItem(TMenuItem *Item, TCanvas *ACanvas, const TRect &ARect, bool Enabled);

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
    TMenu *FMenu = nullptr;
};

// What the main menu and the popup menu share: the painter they own and attach to every item,
// the menu background and the translation mode.
template <class TBase>
class TZpPaintedMenu : public TBase
{
public:
    TTranslateType TranslateType() const { return FTranslateType; }
    void SetTranslateType(TTranslateType Value) { FTranslateType = Value; }
    TZpMenuStyler *ZpMenuStyler() const { return FZpMenuStyler.get(); }

    // Gives every item (depth first) the painter's handlers, then the background. A main menu
    // that gains items at run time is refreshed by its owner.
    void RefreshMenu();
    // The menu and its sub-menus in the light grey background.
    void SetBrushHandle();

protected:
    explicit TZpPaintedMenu(TComponent *AOwner);
    void Loaded() override;

    TColor FColor = TColor(0xF0F0F0);

private:
    TTranslateType FTranslateType = trBasic;
    TColor FMenuBrushHandle = clNone; // the background applied to the menu and its sub-menus
    std::shared_ptr<TZpMenuStyler> FZpMenuStyler;
};

class TZpMainMenu : public TZpPaintedMenu<TMainMenu>
{
    ZP_CLASSNAME(TZpMainMenu)
public:
    explicit TZpMainMenu(TComponent *AOwner);

    // Items of the menu bar show their image in front of the caption.
    bool PaintToolBarIco() const { return FPaintToolBarIco; }
    void SetPaintToolBarIco(bool Value) { FPaintToolBarIco = Value; }

private:
    bool FPaintToolBarIco = false;
};

class TZpPopupMenu : public TZpPaintedMenu<TPopupMenu>
{
    ZP_CLASSNAME(TZpPopupMenu)
public:
    explicit TZpPopupMenu(TComponent *AOwner);

    // The screen point of the last Popup.
    TPoint LastPopupPos() const { return FLastPopupPos; }
    // The height given for an item when the real one cannot be had.
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value) { FItemHeight = Value; }
    // Kept for callers; the painter draws checks whatever it says.
    bool ShowChecks() const { return FShowCheck; }
    void SetShowChecks(bool Value) { FShowCheck = Value; }

    // Remembers the point, gives items added since the last popup their drawing, shows the menu.
    void Popup(int X, int Y) override;
    void PopupOnLastPosition();
    // ItemHeight := M × ItemHeight div D (owners call it on a DPI change); D = 0 changes nothing.
    void ScaleBy(int M, int D);
    // The item's height as laid out, for filling a menu up to the screen height; ItemHeight
    // without a main form or when the rectangle cannot be had.
    int GetItemHeight(const TMenuItem *Item);

    // Fast filling: an item owned by the menu with its caption and core image index, appended or
    // inserted; a title ("*" before the caption, image -1, Tag -1); a separator ("-").
    TMenuItem *ItemFastAdd(const QString &Caption, int ImgIdx);
    TMenuItem *ItemFastInsert(int Index, const QString &Caption, int ImgIdx);
    TMenuItem *ItemFastAddTitle(const QString &Caption);
    TMenuItem *ItemFastInsertTitle(int Index, const QString &Caption);
    void ItemFastAddSeparator();
    // Removes and frees every item.
    void Clear();

private:
    TPoint FLastPopupPos;
    int FItemHeight = 20;
    bool FShowCheck = true;
};

extern template class TZpPaintedMenu<TMainMenu>;
extern template class TZpPaintedMenu<TPopupMenu>;
