/*
 * Measures and paints the items of main and popup menus. Each menu owns a styler through a shared
 * pointer, and RefreshMenu gives every item handlers that call it: first to measure the item,
 * later to draw it. Both sort an item the same way, as a title, a bar item or a popup item, and
 * both use the margins that SetZoom computed, so a change to one usually needs the same change in
 * the other. An item added later has no handlers until the next RefreshMenu. A popup menu runs
 * that each time it opens, a main menu only when constructed and loaded.
 */
#include "package/visual/ZpMenu.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpGraphicsTextRect.h"
#include "package/visual/ZpImageList.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"

#include <algorithm>

namespace {

constexpr TColor cMenuColor = TColor(0xF0F0F0); // the background of every menu
constexpr TColor cTitleColor = TColor(0x8D4C20);
constexpr TColor cSelectedColor = TColor(0xFBD69A);
constexpr TColor cSelectedDisabledColor = TColor(0xD7D5D5);
constexpr TColor cCheckColor = TColor(0xFAC85C);
constexpr TColor cSeparatorColor = TColor(0xC0C0C0);
// The check and radio images of the core icon strip, for checked items without an image.
constexpr int cCheckImage = 96;
constexpr int cRadioImage = 169;

// The formats come in pairs. The measuring one has tfCalcRect, which computes the size without
// drawing, and lacks the ellipsis, so that text is not cut to the small rectangle it starts from.
const TTextFormat FTitleDraw{tfCenter, tfVerticalCenter, tfSingleLine, tfExpandTabs, tfEndEllipsis};
const TTextFormat FTitleMeasure{tfCenter, tfVerticalCenter, tfSingleLine, tfExpandTabs, tfCalcRect};
const TTextFormat FLeft{tfLeft, tfVerticalCenter, tfSingleLine, tfExpandTabs, tfEndEllipsis};
const TTextFormat FLeftMeasure{tfLeft, tfVerticalCenter, tfSingleLine, tfExpandTabs, tfCalcRect};
const TTextFormat FRight{tfRight, tfVerticalCenter, tfSingleLine, tfExpandTabs, tfEndEllipsis};
const TTextFormat FRightMeasure{tfRight, tfVerticalCenter, tfSingleLine, tfExpandTabs, tfCalcRect};
const TTextFormat FRightPlain{tfRight};

// A leading asterisk is the only mark of a title; ItemFastAddTitle and ItemFastInsertTitle put it
// there.
bool IsTitle(const QString &Caption)
{
    return Caption.startsWith(QLatin1Char('*'));
}

QString WithoutAmp(QString Text)
{
    return Text.remove(QLatin1Char('&'));
}

// The text of a title item: the caption after its "*", without ampersands.
QString TitleText(const QString &Caption)
{
    return WithoutAmp(Caption.mid(1));
}

// Text whose ampersands the renderer shows as they are: its markup reads "&&" as the mark of an
// accelerator and "&name;" as an entity, so each "&" goes to it as the entity of the ampersand.
QString LiteralAmp(const QString &Text)
{
    QString Out = Text;
    Out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    return Out;
}

// The shortcut as the painter shows it (ampersands literal).
QString ShortCutText(const TMenuItem *Item)
{
    return LiteralAmp(ShortCutToText(Item->ShortCut()));
}

// A default item's caption is bold (the renderer takes its style from the markup only).
QString BoldIfDefault(const TMenuItem *Item, const QString &Text)
{
    return Item->Default() ? QStringLiteral("<b>") + Text + QStringLiteral("</b>") : Text;
}

// Gives every item below Root, depth first, the painter's handlers. They hold the painter weakly:
// an item that outlives its menu draws nothing instead of reaching a freed painter.
void AttachPainter(TMenuItem *Root, const std::shared_ptr<TZpMenuStyler> &Styler)
{
    const std::weak_ptr<TZpMenuStyler> Weak = Styler;
    for (int i = 0; i < Root->Count(); ++i) {
        TMenuItem *Item = Root->Items(i);
        Item->OnAdvancedDrawItem = [Weak](TObject *Sender, TCanvas *ACanvas, TRect ARect, TOwnerDrawState State) {
            if (const auto S = Weak.lock())
                S->DoDrawMenuItem(Sender, ACanvas, ARect, State);
        };
        Item->OnMeasureItem = [Weak](TObject *Sender, TCanvas *ACanvas, int &Width, int &Height) {
            // Set before the lock, so an item whose painter is gone reports a size of 0 and not a
            // leftover value.
            Width = 0;
            Height = 0;
            if (const auto S = Weak.lock())
                S->DoMeasureMenuItem(Sender, ACanvas, Width, Height);
        };
        // Goes down into the submenus. Assigning again replaces the old handlers, so repeated
        // refreshes do not pile them up.
        AttachPainter(Item, Styler);
    }
}

} // namespace

// R&D becomes R&&D, the form in which an ordinary caption shows one plain ampersand instead of an
// accelerator.
QString DoubleAmp(const QString &Text)
{
    QString Out = Text;
    Out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return Out;
}

// ---------------------------------------------------------------------------------------------
// TZpMenuStyler

TZpMenuStyler::TZpMenuStyler(TComponent *AOwner) : TComponent(AOwner)
{
    // A starting value from the screen; FollowDPI replaces it once a control is found whose DPI
    // differs.
    SetZoom(Screen->PixelsPerInch(), 96);
}

// Scales the base sizes, meant for 96 DPI, by M / D and drops fractions. At 120 to 96 the left
// margin of 4 becomes 5, while the top margin of 2 stays 2 instead of 2.5.
void TZpMenuStyler::SetZoom(int M, int D)
{
    // A divisor of 0 counts as a factor of one, so the base sizes come out unscaled. If M is 0
    // too, the method leaves before it would divide by 0.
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

// Returns the nearest control in the menu's chain of owners. Without a menu or such a control, the
// styler stands for itself.
TObject *TZpMenuStyler::DPISource()
{
    if (!FMenu)
        return this;
    // The owners, not the pop-up component: a menu shared by controls keeps that pointer after
    // the control that last opened it is gone.
    for (TComponent *O = FMenu->Owner(); O; O = O->Owner())
        if (auto *C = dynamic_cast<TControl *>(O))
            return C;
    return this;
}

TZpDPIInfo *TZpMenuStyler::FollowDPI()
{
    TObject *Source = DPISource();
    TZpDPIInfo *Dpi = GetZpCore()->GetDPIInfo(Source);
    // SetZoom keeps the DPI in FZoomM, so the margins are computed again only when the control's
    // DPI has changed, for example on another monitor. With no control found the starting zoom
    // stays.
    if (Source != this && Dpi && FZoomM != Dpi->GetDPIActual())
        SetZoom(Dpi->GetDPIActual(), 96);
    return Dpi;
}

// True only for items directly on the bar, either of the main form's menu or of the menu linked to
// this styler. Items in their submenus have another parent and count as popup items.
bool TZpMenuStyler::ISMainMenuItem(const TMenuItem *MenuItem) const
{
    if (!MenuItem || !MenuItem->Parent())
        return false;
    if (const TCustomForm *Form = GuiApplication()->MainForm())
        if (const TMainMenu *Menu = Form->Menu())
            if (MenuItem->Parent() == Menu->Items())
                return true;
    return FMainMenu && MenuItem->Parent() == FMainMenu->Items();
}

// Widths of the parts add up, since they stand side by side, while the height is that of the
// tallest part. An object that is no menu item, or a missing canvas, gives 0 by 0.
void TZpMenuStyler::DoMeasureMenuItem(TObject *Sender, TCanvas *ACanvas, int &Width, int &Height)
{
    Width = 0;
    Height = 0;
    auto *Item = dynamic_cast<TMenuItem *>(Sender);
    if (!Item || !ACanvas)
        return;
    TZpDPIInfo *Dpi = FollowDPI();
    TObject *Source = DPISource();
    Dpi->SetFontToCoreFont(ACanvas->Font());
    const TZpImageList *IL = Dpi->GetCoreZpImageList(ilt16, false);
    const int ILWidth = IL ? IL->Width() : 0, ILHeight = IL ? IL->Height() : 0;
    const int Margins = 2 * FMenuMarginTopBottom;
    // Takes the rectangle by value: TextRect changes it to the size needed, and each call starts
    // from its own copy.
    const auto Measure = [&](const QString &Text, const TTextFormat &Format, TRect R) {
        ::TextRect(Source, ACanvas, R, Text, Format, true);
        return R;
    };
    const auto Grow = [&](const TRect &Needed) { Height = std::max(Height, Needed.Height() + Margins); };
    const QString Caption = Item->Caption();

    if (IsTitle(Caption)) {
        ACanvas->Font()->SetStyle(TFontStyles{fsBold});
        const TRect R = Measure(QStringLiteral("<b>") + TitleText(Caption), FTitleMeasure,
            Rect(0, 0, 20, FMenuTitleHeight));
        // At 96 DPI a title text of 100 by 15 gives an item of 132 by 19: 16 pixels at each side
        // and 2 above and below.
        Height = R.Height() + Margins;
        Width = R.Width() + 2 * FMenuMarginRight;
    } else if (ISMainMenuItem(Item)) {
        Height = Margins + ILHeight;
        // The bar keeps room for icons only if the linked main menu asks for them.
        if (FMainMenu && FMainMenu->PaintToolBarIco() && (Item->Checked() || Item->ImageIndex() != -1))
            Width += FMenuMarginIco + ILWidth;
        if (Item->IsLine()) {
            Height = FMenuSpacerHeight;
        } else {
            if (Item->Default())
                ACanvas->Font()->SetStyle(TFontStyles{fsBold});
            const TRect R = Measure(BoldIfDefault(Item, WithoutAmp(Caption)), FLeftMeasure, Rect(0, 0, 20, 20));
            Width += R.Width();
            Grow(R);
            const QString Short = WithoutAmp(ShortCutToText(Item->ShortCut()));
            if (!Short.isEmpty()) {
                const TRect S = Measure(Short, FRightMeasure, Rect(0, 0, 20, 20));
                Width += S.Width();
                Grow(S);
            }
        }
    } else {
        Height = Margins + ILHeight;
        // A bitmap takes the place of the icon column; the column is added beside it only when the
        // item has an image too.
        if (Item->HasBitmap()) {
            TBitmap *B = Item->Bitmap();
            Width += B->Width();
            if (IL && Item->ImageIndex() >= 0)
                Width += FMenuMarginLeft + ILWidth + FMenuMarginIco + FMenuMarginRight;
            Height = std::max(Height, B->Height());
        } else {
            // With 16-pixel images at 96 DPI this is 4 + 8 + 16 + 16 = 44 pixels before any text,
            // so a caption of 100 makes the item 144 wide.
            Width += FMenuMarginLeft + FMenuMarginIco + FMenuMarginRight + ILWidth;
        }
        if (Item->IsLine()) {
            // Replaces the height set above, so a separator stays low however large the icons are.
            Height = FMenuSpacerHeight;
        } else {
            const TRect R = Measure(BoldIfDefault(Item, LiteralAmp(Caption)), FLeftMeasure, Rect(0, 0, 20, 20));
            Width += R.Width();
            Grow(R);
            const QString Short = ShortCutText(Item);
            if (!Short.isEmpty()) {
                const TRect S = Measure(Short, FRightMeasure, Rect(0, 0, 20, 20));
                Width += S.Width();
                Grow(S);
            }
        }
    }
    // Applied last, after all parts are added. A text that no longer fits is cut with an ellipsis
    // by the drawing formats.
    Width = std::min(Width, FMenuItemMaxWidth);
    Height = std::min(Height, FMenuItemMaxHeight);
}

// Paints from back to front: background, then selection, then content. The two content methods
// draw their text with a clear brush and rely on the background being there.
void TZpMenuStyler::DoDrawMenuItem(TObject *Sender, TCanvas *ACanvas, TRect ARect, TOwnerDrawState State)
{
    auto *Item = dynamic_cast<TMenuItem *>(Sender);
    if (!Item || !ACanvas)
        return;
    TZpDPIInfo *Dpi = FollowDPI();
    const QString Caption = Item->Caption();
    if (IsTitle(Caption)) {
        PaintBoxFadeOneColor(ACanvas, ARect, cTitleColor, 0, fdHorizontal, 10);
        ACanvas->Font()->SetStyle(TFontStyles{fsBold});
        ACanvas->Font()->SetColor(clWhite);
        ACanvas->Brush()->SetStyle(bsClear);
        TRect R = ARect;
        R.Inflate(FMenuMarginRight, FMenuMarginTopBottom);
        ::TextRect(DPISource(), ACanvas, R, QStringLiteral("<b><font color=White>") + TitleText(Caption), FTitleDraw, true);
        return;
    }
    const TZpImageList *IL = Dpi->GetCoreZpImageList(ilt16, false);
    const int ILWidth = IL ? IL->Width() : 0;
    const bool Bar = ISMainMenuItem(Item);
    // The item and the state passed for this drawing must both allow it; either one alone makes
    // the item look disabled.
    const bool Enabled = Item->Enabled() && !State.Contains(odDisabled) && !State.Contains(odGrayed);

    // Background, with the icon column of a popup item in a vertical fade.
    TRect R = ARect;
    if (!Bar) {
        // The icon column ends here: 4 + 8 + 16 = 28 pixels from the left at 96 DPI with 16-pixel
        // images, or at the bitmap's right edge. The plain fill below covers the rest, so no part
        // of the item keeps old pixels.
        const int X = Item->HasBitmap() ? ARect.Left + Item->Bitmap()->Width()
                                        : ARect.Left + FMenuMarginLeft + FMenuMarginIco + ILWidth;
        PaintBoxFadeOneColor(ACanvas, Rect(ARect.Left, ARect.Top, X, ARect.Bottom), cMenuColor, 8, fdVertical, 10);
        R = Rect(X, ARect.Top, ARect.Right, ARect.Bottom);
    }
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(cMenuColor);
    ACanvas->Font()->SetColor(clBlack);
    ACanvas->FillRect(R);

    // Covers the whole item, icon column included, so it has to come before the image and text. A
    // disabled item can be selected too and gets its own colour.
    if (State.Contains(odSelected)) {
        const TColor C = Enabled ? cSelectedColor : cSelectedDisabledColor;
        ACanvas->Brush()->SetColor(C);
        ACanvas->Font()->SetColor(clBlack);
        PaintBoxAsButton(ACanvas, ARect, C, 0);
    }
    if (Bar)
        DrawBarItem(Item, ACanvas, ARect, Enabled);
    else
        DrawPopupItem(Item, ACanvas, ARect, Enabled);
}

// R0 is what remains to the right of the item's bitmap. The separator line, the check box and the
// text are placed from it, so they move along with the bitmap.
void TZpMenuStyler::DrawPopupItem(TMenuItem *Item, TCanvas *ACanvas, const TRect &ARect, bool Enabled)
{
    TRect R0 = ARect;
    TObject *Source = DPISource();
    TZpDPIInfo *Dpi = GetZpCore()->GetDPIInfo(Source);
    const TZpImageList *IL = Dpi->GetCoreZpImageList(ilt16, false);
    const int ILWidth = IL ? IL->Width() : 0;
    if (Item->HasBitmap()) {
        TBitmap *B = Item->Bitmap();
        ACanvas->Draw(R0.Left, ARect.Top + (ARect.Height() - B->Height()) / 2, B);
        R0.Left += B->Width();
    }
    if (Item->IsLine()) {
        PaintBoxFadeOneColor(ACanvas,
            Rect(R0.Left + FMenuMarginLeft + FMenuMarginIco + ILWidth, R0.Top + FMenuMarginTopBottom,
                R0.Right - FMenuMarginRight, R0.Bottom - FMenuMarginTopBottom),
            cSeparatorColor, 1, fdHorizontal, 10);
        return;
    }
    int ImageIndex = Item->ImageIndex();
    if (Item->Checked()) {
        // Only a checked item without an image of its own gets the check or radio image. One with
        // an image keeps it, and the box behind it shows the check.
        if (ImageIndex == -1)
            ImageIndex = Item->RadioItem() ? cRadioImage : cCheckImage;
        // The box behind the image: an outline with open corners over a fade.
        const TRect B(R0.Left, R0.Top, R0.Left + 2 * FMenuMarginLeft + ILWidth, R0.Bottom);
        ACanvas->Pen()->SetStyle(psSolid);
        ACanvas->Pen()->SetWidth(1);
        PaintRoundBox(ACanvas, B, ColorDark(cCheckColor, 20));
        PaintBoxFadeOneColor(ACanvas,
            Rect(R0.Left + 1, R0.Top + 1, R0.Left + 2 * Dpi->GetDPIpix(4) + ILWidth - 1, R0.Bottom - 1), cCheckColor,
            0, fdHorizontal, 10);
    }
    if (IL) {
        // Makes a difference only for items with a bitmap: a checked item's image goes into its
        // box beside the bitmap, while an unchecked one starts at the item's left edge.
        const int L = Item->Checked() ? R0.Left : ARect.Left;
        IL->DrawBetter(ACanvas, L + FMenuMarginLeft, ARect.Top + (ARect.Height() - IL->Height()) / 2, ImageIndex,
            Enabled, false, false);
    }
    ACanvas->Brush()->SetStyle(bsClear);
    TRect R = R0;
    R.Inflate(-2, -2);
    R.Left += FMenuMarginLeft;
    // ImageIndex may be the check image by now, so a checked bitmap item is indented as well.
    // Without a bitmap the text starts at 2 + 4 + 8 + 16 = 30 pixels at 96 DPI with 16-pixel
    // images.
    if (!(Item->HasBitmap() && ImageIndex == -1))
        R.Left += FMenuMarginIco + ILWidth;
    const QString Short = ShortCutText(Item);
    // The shortcut is drawn at the right, then measured from a fresh copy of R, and its width is
    // taken off the caption's space. With R from 30 to 198 and a shortcut of 50, the caption ends
    // at 148, with an ellipsis if it is longer.
    if (!Short.isEmpty()) {
        TRect S = R;
        ::TextRect(Source, ACanvas, S, Short, FRight, Enabled);
        S = R;
        ::TextRect(Source, ACanvas, S, Short, FRightMeasure, Enabled);
        R.Right -= S.Width();
    }
    const QString Caption = LiteralAmp(Item->Caption());
    const QString Text = Item->Default() ? QStringLiteral("<b>") + Caption : Caption;
    ::TextRect(Source, ACanvas, R, Text, FLeft, Enabled);
}

// R is a copy whose left edge moves right past each part drawn, so the text starts after the icon
// if there is one.
void TZpMenuStyler::DrawBarItem(TMenuItem *Item, TCanvas *ACanvas, TRect R, bool Enabled)
{
    R.Left += FMenuMarginLeft;
    if (FMainMenu && FMainMenu->PaintToolBarIco() && Item->ImageIndex() != -1) {
        const TZpImageList *IL = GetZpCore()->GetDPIInfo(DPISource())->GetCoreZpImageList(ilt16, false);
        if (IL) {
            IL->DrawBetter(ACanvas, R.Left + 1, R.Top + (R.Height() - IL->Height()) / 2, Item->ImageIndex(), Enabled,
                false, false);
            // The image was drawn one pixel in, so this leaves one free pixel on each side of it.
            R.Left += IL->Width() + 2;
        } else {
            R.Left += 2;
        }
    }
    if (Item->IsLine()) {
        PaintBoxFadeOneColor(ACanvas, Rect(R.Left, R.Top + 2, R.Right - 10, R.Bottom - 2), cSeparatorColor, 1,
            fdHorizontal, 10);
        return;
    }
    ACanvas->Brush()->SetStyle(bsClear);
    if (Item->Default())
        ACanvas->Font()->SetStyle(TFontStyles{fsBold});
    TRect T = R;
    TObject *Source = DPISource();
    ::TextRect(Source, ACanvas, T, BoldIfDefault(Item, LiteralAmp(Item->Caption())), FLeft, Enabled);
    const QString Short = ShortCutText(Item);
    if (!Short.isEmpty()) {
        T = R;
        ::TextRect(Source, ACanvas, T, Short, FRightPlain, Enabled);
    }
}

// ---------------------------------------------------------------------------------------------
// The menus

template <class TBase>
TZpPaintedMenu<TBase>::TZpPaintedMenu(TComponent *AOwner) : TBase(AOwner)
{
    // Without owner drawing the items' measure and draw handlers would not be called.
    this->SetOwnerDraw(true);
    // Made without an owner component, because the shared pointer alone decides its lifetime; an
    // owner would delete it a second time.
    FZpMenuStyler = std::make_shared<TZpMenuStyler>();
    FZpMenuStyler->SetMenu(this);
}

template <class TBase>
void TZpPaintedMenu<TBase>::Loaded()
{
    // Items read from a form do not exist yet in the constructor, so they get their handlers here,
    // once the base class has finished loading.
    TBase::Loaded();
    RefreshMenu();
}

template <class TBase>
void TZpPaintedMenu<TBase>::RefreshMenu()
{
    AttachPainter(this->Items(), FZpMenuStyler);
    SetBrushHandle();
}

template <class TBase>
void TZpPaintedMenu<TBase>::SetBrushHandle()
{
    // FColor may be a system colour; ColorToRGB turns it into the plain colour value that the
    // background needs.
    FMenuBrushHandle = ColorToRGB(FColor);
    this->SetBackgroundColor(FMenuBrushHandle);
}

// The template's bodies are visible only here, so each base in use must be instantiated here, or
// other units will not link.
template class TZpPaintedMenu<TMainMenu>;
template class TZpPaintedMenu<TPopupMenu>;

TZpMainMenu::TZpMainMenu(TComponent *AOwner) : TZpPaintedMenu<TMainMenu>(AOwner)
{
    // Lets the styler recognise this menu's bar items and read its icon setting, even when the
    // menu is not the main form's.
    ZpMenuStyler()->SetMainMenu(this);
    RefreshMenu();
}

TZpPopupMenu::TZpPopupMenu(TComponent *AOwner) : TZpPaintedMenu<TPopupMenu>(AOwner)
{
    RefreshMenu();
}

void TZpPopupMenu::Popup(int X, int Y)
{
    FLastPopupPos = TPoint(X, Y);
    // Reaches the items added or inserted since the last refresh, so callers can change the menu
    // freely before opening it.
    RefreshMenu();
    TPopupMenu::Popup(X, Y);
}

void TZpPopupMenu::PopupOnLastPosition()
{
    Popup(FLastPopupPos.X, FLastPopupPos.Y);
}

void TZpPopupMenu::ScaleBy(int M, int D)
{
    // Only the fallback height is scaled: 20 at 144 to 96 becomes 30. A divisor of 0 leaves it
    // unchanged.
    if (D != 0)
        FItemHeight = M * FItemHeight / D;
}

// The measured height needs an item, a main form and a rectangle from Windows; if one of them is
// missing, the stored FItemHeight is returned.
int TZpPopupMenu::GetItemHeight(const TMenuItem *Item)
{
    if (!Item || !GuiApplication()->MainForm())
        return FItemHeight;
    // Measured as it will be shown: with the painter also on items added since the last popup.
    RefreshMenu();
    TRect R;
    if (!GetMenuItemRect(0, this, Item->MenuIndex(), R))
        return FItemHeight;
    return R.Height();
}

TMenuItem *TZpPopupMenu::ItemFastAdd(const QString &Caption, int ImgIdx)
{
    return ItemFastInsert(Items()->Count(), Caption, ImgIdx);
}

TMenuItem *TZpPopupMenu::ItemFastInsert(int Index, const QString &Caption, int ImgIdx)
{
    // The unique pointer frees the item if a step before release fails, such as Insert with an
    // index out of range. After that the menu, passed as its owner, is responsible for it, and the
    // returned pointer must not be deleted.
    auto Item = std::make_unique<TMenuItem>(this);
    Item->SetCaption(Caption);
    Item->SetImageIndex(ImgIdx);
    Items()->Insert(Index, Item.get());
    return Item.release();
}

TMenuItem *TZpPopupMenu::ItemFastAddTitle(const QString &Caption)
{
    // The asterisk is what makes the painter treat the item as a title, and -1 means no image. The
    // tag of -1 plays no part in the painting.
    TMenuItem *Item = ItemFastAdd(QStringLiteral("*") + Caption, -1);
    Item->SetTag(-1);
    return Item;
}

TMenuItem *TZpPopupMenu::ItemFastInsertTitle(int Index, const QString &Caption)
{
    TMenuItem *Item = ItemFastInsert(Index, QStringLiteral("*") + Caption, -1);
    Item->SetTag(-1);
    return Item;
}

void TZpPopupMenu::ItemFastAddSeparator()
{
    // A caption of a single hyphen is what makes IsLine true for the item.
    ItemFastAdd(QStringLiteral("-"), -1);
}

void TZpPopupMenu::Clear()
{
    Items()->Clear();
}
