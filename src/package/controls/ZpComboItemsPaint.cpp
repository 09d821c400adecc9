// The painting the combo box and the editable combo share: the face around the edit (the icons
// of the chosen item, or the control's own icons) and the default painter of a row, used for the
// face and for every row of the panel (colours, indent, icons, the text).
#include "package/controls/ZpComboItemsControl.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpPanel.h"

#include <algorithm>

namespace {

constexpr TColor cComboNoColor = TColor(cZpNoColor);

} // namespace

// The height comes from one fixed sample, not from the row's own text, so texts with different
// letters start at the same height. In a row of 21 a text height of 15 gives an offset of 3; text
// taller than the row starts at its top.
int ZpComboTextTop(TCanvas *C, const TRect &R)
{
    // Rows and the face are taller than the text: it sits in the middle.
    return R.Top + std::max(0, (R.Height() - C->TextHeight(QStringLiteral("0yŠ"))) / 2);
}

// Decides where DrawItem paints: the panel sets the flag around each of its rows, and the face's
// Paint clears it. Null comes back when the panel is wanted but absent, and DrawItem then draws
// nothing.
TCanvas *TCustomZpComboItemsControl::GetXCanvas()
{
    if (FUsePanelCanvas) {
        TCustomZpComboItemsPanel *P = ItemsPanel();
        return P ? P->PanelCanvas() : nullptr;
    }
    return Canvas();
}

TCanvas *TCustomZpComboItemsControl::PanelCanvas()
{
    TCustomZpComboItemsPanel *P = ItemsPanel();
    return P ? P->PanelCanvas() : nullptr;
}

void TCustomZpComboItemsControl::MeasureItem(int, int &Height)
{
    Height = GetItemHeight();
}

void TCustomZpComboItemsControl::Paint()
{
    if (FPaintIsBusy)
        return;
    // A paint that starts while this one runs returns at once. Done clears the flag on every way
    // out, exceptions included; left set, it would block all later painting.
    FPaintIsBusy = true;
    struct TDone
    {
        bool &F;
        ~TDone() { F = false; }
    } Done{FPaintIsBusy};
    const bool ListOnly = OnlyDropDownList();
    TCanvas *C = Canvas();
    // With an edit box the box paints the background and the text first.
    if (!ListOnly)
        TCustomZpComboListControl::Paint();
    const int PanelW = ButtonPanel() ? ButtonPanel()->Width() : 0;
    const TRect W(0, 0, ClientWidth() - PanelW, ClientHeight());
    TRect I = W;
    I.Left += 1;
    I.Right -= 1;
    TOwnerDrawState State{odComboBoxEdit};
    if (!DroppedDown() && Focused()) {
        State.Include(odSelected);
        if (ListOnly)
            State.Include(odFocused);
    }
    C->SelectClipRgn(0);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(GetControlColor());
    GetDPIInfo()->SetFontToCoreFont(C->Font());
    if (ListOnly)
        C->FillRect(W);
    if (State.Contains(odSelected)) {
        C->Brush()->SetColor(cZpComboHighlight);
        C->Font()->SetColor(clWhite);
        if (ListOnly)
            C->FillRect(W);
    }
    C->SaveDC();
    // This clip is one pixel narrower than the face on each side, and is undone before the focus
    // rectangle goes around the whole face.
    C->IntersectClipRect(I);
    FUsePanelCanvas = false;
    // Text is painted here only in list-only mode with an item chosen. Otherwise just icons are
    // asked for, and with index -1 these are the control's own.
    DrawItem(FItemIndex, I, State, !(ListOnly && FItemIndex >= 0));
    C->RestoreDC(-1);
    if (ListOnly && State.Contains(odFocused))
        C->DrawFocusRect(W);
}

void TCustomZpComboItemsControl::DrawItem(int Index, TRect Rect, TOwnerDrawState State, bool IconOnly)
{
    TCanvas *C = GetXCanvas();
    if (!C)
        return;
    // The colours the caller left on the canvas serve as the row's defaults and are put back at
    // the end, so one row's colours do not leak into the next.
    const TColor DBK = C->Brush()->Color();
    const TColor DFG = C->Font()->Color();
    if (OnDrawItem) {
        if (!IconOnly && !IsLoadingOrDesigning())
            OnDrawItem(this, Index, Rect, State);
    } else {
        PaintItem(C, Index, Rect, State, IconOnly, DBK, DFG);
    }
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(DBK);
    C->Font()->SetColor(DFG);
}

void TCustomZpComboItemsControl::PaintItem(TCanvas *C, int Index, TRect R, TOwnerDrawState State, bool IconOnly,
    TColor DBK, TColor DFG)
{
    const bool HasItem = Index >= 0 && Index < FItems->Count();
    const TZpStringItem *Item = HasItem ? &FItems->Item(Index) : nullptr;
    const int Icon1 = Item ? Item->FIcon1Index : FIcon1Index;
    const int Icon2 = Item ? Item->FIcon2Index : FIcon2Index;

    if (!IconOnly) {
        // Later choices win: the caller's colours, then those from the event, then the item's own.
        // Gray text for a disabled item or control overrides them all.
        TColor BK = cComboNoColor, FG = cComboNoColor;
        if (OnGetBackgroundColor)
            OnGetBackgroundColor(this, State, Index, BK, FG);
        if (BK == cComboNoColor)
            BK = DBK;
        if (FG == cComboNoColor)
            FG = DFG;
        if (Item && Item->FColor != cZpNoColor)
            BK = TColor(Item->FColor);
        if (Item && Item->FFontColor != cZpNoColor)
            FG = TColor(Item->FFontColor);
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(BK);
        C->Font()->SetColor((Item && Item->FDisabled) || !Enabled() ? clGray : FG);
        C->FillRect(R);
        if (Item)
            R.Left += Item->FIndent;
    }

    if (TZpImageList *Images = GetAnyImageListForData()) {
        // The step is taken for each icon column shown, whatever the item's icon index, so the
        // texts of rows with equal indent line up. Icons 16 wide with a gap of 2 move the text by
        // 18 per column.
        const int Step = Images->Width() + GetDPIpix(2);
        const int IconTop = R.Top + std::max(0, (R.Height() - Images->Height()) / 2);
        if (FShowIcon1) {
            Images->DrawBetter(C, R.Left, IconTop, Icon1, true, false, false);
            R.Left += Step;
        }
        if (FShowIcon2) {
            Images->DrawBetter(C, R.Left, IconTop, Icon2, true, false, false);
            R.Left += Step;
        }
    }
    if (IconOnly)
        return;

    R.Left += 1;
    R.Right -= 1;
    DrawItemText(C, Index, R, State, Item ? Item->FString : QString(), DBK, DFG);
}

void TCustomZpComboItemsControl::DrawItemText(TCanvas *C, int, TRect R, TOwnerDrawState, const QString &Text, TColor,
    TColor)
{
    // A clear brush keeps the text from painting a box over the row's background.
    C->Brush()->SetStyle(bsClear);
    C->TextOut(R.Left, ZpComboTextTop(C, R), Text);
    C->Brush()->SetStyle(bsSolid);
}
