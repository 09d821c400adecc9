/*
 * Shows the active layout's letters and lets a click switch the layout. The control's own
 * TZpKeyboardLayout ties it to the shared worker: a change comes in through OnChange,
 * LayoutChanged takes the new hint and invalidates, and the next Paint fetches the letters. Paint
 * also stores the square that MouseUp tests clicks against. A chosen menu item sets the localized
 * name, and the worker's notice brings the result back to LayoutChanged.
 */
#include "package/foundation/ZpKeyboardLayoutIndicator.h"

#include "package/foundation/ZpKeyboardLayout.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpMenu.h"
#include "platform/Menus.h"
#include "platform/StringList.h"

#include <algorithm>

TZpKeyboardLayoutIndicator::TZpKeyboardLayoutIndicator(TComponent *AOwner) : TZpGraphicControl(AOwner)
{
    SetBounds(Left(), Top(), 24, 24);
    SetParentColor(true);
    // Both helpers are made without an owner, so the destructor has to delete them.
    FKeyboardLayout = new TZpKeyboardLayout(nullptr);
    FKeyboardLayout->OnChange = [this](TObject *Sender) { LayoutChanged(Sender); };
    FPopupMenu = new TZpPopupMenu(nullptr);
    ControlStyle_Add_Opaque(this);
}

TZpKeyboardLayoutIndicator::~TZpKeyboardLayoutIndicator()
{
    // Menu clicks use FKeyboardLayout, so the menu goes first.
    delete FPopupMenu;
    FPopupMenu = nullptr;
    delete FKeyboardLayout;
    FKeyboardLayout = nullptr;
}

void TZpKeyboardLayoutIndicator::UpdateState()
{
    LayoutChanged(this);
}

void TZpKeyboardLayoutIndicator::LayoutChanged(TObject *)
{
    SetHint(FKeyboardLayout->LocalizedName());
    Invalidate();
}

bool TZpKeyboardLayoutIndicator::Transparent() const
{
    return !ControlStyle().Contains(csOpaque);
}

void TZpKeyboardLayoutIndicator::SetTransparent(bool Value)
{
    if (Value != Transparent()) {
        if (Value)
            ControlStyle_DEL_Opaque(this);
        else
            ControlStyle_Add_Opaque(this);
        Invalidate();
    }
    // Runs for an unchanged value too: the write alone counts.
    FTransparentSet = true;
}

void TZpKeyboardLayoutIndicator::SetColorOfBack(TColor Value)
{
    if (Value == FColorOfBack)
        return;
    FColorOfBack = Value;
    Invalidate();
}

void TZpKeyboardLayoutIndicator::Paint()
{
    const int W = ClientWidth(), H = ClientHeight();
    if (!Visible() || W < 1 || H < 1)
        return;
    TBitmap32 Bmp(W, H);
    const bool Opaque = !Transparent();
    if (Opaque)
        Bmp.Clear(Color32(Color()));
    TCanvas *C = Bmp.Canvas();
    GetZpCore()->GetDPIInfo(this)->SetFontToCoreFont(C->Font());
    C->Font()->SetColor(clWhite);
    const QString Letters = FKeyboardLayout->AbbreviatedName().left(2);
    const TSize Text = C->TextExtent(Letters);
    // A 14 × 17 text in a 24 × 24 client gives Side 17 and a square from 3 to 20.
    const int Side = std::max({16, Text.cx, Text.cy});
    FBlueRect = Bounds((W - Side) / 2, (H - Side) / 2, Side, Side);
    Bmp.FillRect(FBlueRect, Color32(FColorOfBack));
    C->Brush()->SetStyle(bsClear);
    C->TextOut((W - Text.cx) / 2, (H - Text.cy) / 2, Letters);
    Bmp.ResetAlpha();
    if (Opaque)
        Bmp.DrawTo(Canvas(), 0, 0);
    else
        Bmp.DrawTo(Canvas(), FBlueRect, FBlueRect);
}

void TZpKeyboardLayoutIndicator::MouseUp(TMouseButton, TShiftState, int X, int Y)
{
    TRect Around = FBlueRect;
    // That same square grows to -1..24, so the whole control takes clicks.
    InflateRect(Around, 4, 4);
    if (!PtInRect(Around, TPoint(X, Y)))
        return;
    BuildMenu();
    const TPoint At = ClientToScreen(TPoint(Around.Left, Around.Bottom));
    FPopupMenu->Popup(At.X, At.Y);
}

void TZpKeyboardLayoutIndicator::BuildMenu()
{
    TStringList Names;
    FKeyboardLayout->LocalesList(&Names, LOCALE_SLANGUAGE);
    FPopupMenu->Items()->Clear();
    // Captions are names: no accelerator characters may be put into them.
    FPopupMenu->SetAutoHotkeys(maManual);
    const QString Active = FKeyboardLayout->LocalizedName();
    for (int I = 0; I < Names.Count(); ++I) {
        auto *Item = new TMenuItem(this);
        Item->SetCaption(Names[I]);
        // Compared by name: two layouts of one language are both checked, and choosing a checked
        // item changes nothing, as SetName ignores an equal name.
        Item->SetChecked(Names[I] == Active);
        Item->OnClick = [this, Item](TObject *) { FKeyboardLayout->SetLocalizedName(Item->Caption()); };
        FPopupMenu->Items()->Add(Item);
    }
}
