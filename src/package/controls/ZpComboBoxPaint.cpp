// The combo box's painting: its face and the default painter of an item, used for the face and
// for every row of the panel (colours, icons, columns, the marks of FindString).
#include "package/controls/ZpComboBox.h"

#include "package/foundation/ZpUStr.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpPanel.h"

namespace {

constexpr TColor cHighlight = TColor(0xD77800);
constexpr TColor cNoColor = TColor(cZpNoColor);

// The marks of FindString's words by the word's position mod 3: a normal and a selected row.
constexpr TColor cMark[3][2] = {
    {TColor(0xFF96FF), TColor(0x965096)},
    {TColor(0xFF9696), TColor(0x965050)},
    {TColor(0x96FF96), TColor(0x509650)},
};

// Folded for the search: diacritics off, then A-Z in lower case (other letters stay).
QString Fold(const QString &S)
{
    QString R = RemoveAccent(S);
    for (QChar &C : R)
        if (C >= QLatin1Char('A') && C <= QLatin1Char('Z'))
            C = QChar(C.unicode() + 32);
    return R;
}

int TextTop(TCanvas *C, const TRect &R)
{
    // Rows and the face are taller than the text: it sits in the middle.
    return R.Top + std::max(0, (R.Height() - C->TextHeight(QStringLiteral("0yŠ"))) / 2);
}

} // namespace

TCanvas *TCustomZpComboBox::GetXCanvas()
{
    if (FUsePanelCanvas) {
        TCustomZpComboBoxPanel *P = Panel();
        return P ? P->PanelCanvas() : nullptr;
    }
    return Canvas();
}

TCanvas *TCustomZpComboBox::PanelCanvas()
{
    TCustomZpComboBoxPanel *P = Panel();
    return P ? P->PanelCanvas() : nullptr;
}

void TCustomZpComboBox::Paint()
{
    if (FPaintIsBusy)
        return;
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
        C->Brush()->SetColor(cHighlight);
        C->Font()->SetColor(clWhite);
        if (ListOnly)
            C->FillRect(W);
    }
    C->SaveDC();
    C->IntersectClipRect(I);
    FUsePanelCanvas = false;
    DrawItem(FItemIndex, I, State, !(ListOnly && FItemIndex >= 0));
    C->RestoreDC(-1);
    if (ListOnly && State.Contains(odFocused))
        C->DrawFocusRect(W);
}

void TCustomZpComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State, bool IconOnly)
{
    TCanvas *C = GetXCanvas();
    if (!C)
        return;
    const TColor DBK = C->Brush()->Color();
    const TColor DFG = C->Font()->Color();
    if (OnDrawItem) {
        if (!IconOnly && !IsLoadingOrDesigning())
            OnDrawItem(this, Index, Rect, State);
    } else {
        const int Main = FComboBoxOptions.Contains(cboColumnEnabled) && FColumns->Count() > 0
                             ? GetComputedMainColumnSize(Rect.Width())
                             : Rect.Width();
        PaintItem(C, Index, Rect, State, IconOnly, DBK, DFG, Main);
    }
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(DBK);
    C->Font()->SetColor(DFG);
}

void TCustomZpComboBox::PaintItem(TCanvas *C, int Index, TRect R, TOwnerDrawState State, bool IconOnly, TColor DBK,
    TColor DFG, int MainColumnSize)
{
    const bool HasItem = Index >= 0 && Index < FItems->Count();
    const TZpStringItem *Item = HasItem ? &FItems->Item(Index) : nullptr;
    const QString Text = Item ? Item->FString : QString();
    const int Icon1 = Item ? Item->FIcon1Index : FIcon1Index;
    const int Icon2 = Item ? Item->FIcon2Index : FIcon2Index;

    if (!IconOnly) {
        TColor BK = cNoColor, FG = cNoColor;
        if (OnGetBackgroundColor)
            OnGetBackgroundColor(this, State, Index, BK, FG);
        if (BK == cNoColor)
            BK = DBK;
        if (FG == cNoColor)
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
    const int Y = TextTop(C, R);
    if (FComboBoxOptions.Contains(cboColumnEnabled) && FColumns->Count() > 0) {
        int Right = R.Left;
        qsizetype Pos = 0;
        for (int c = 0; c < FColumns->Count(); ++c) {
            QString Part;
            if (Pos <= Text.size()) {
                const qsizetype E = Text.indexOf(FSeparator, Pos);
                Part = Text.mid(Pos, E < 0 ? -1 : E - Pos);
                Pos = E < 0 ? Text.size() + 1 : E + 1;
            }
            TZpMCCBColumn *Col = FColumns->ComboColumn(c);
            if (!Col->Visible() && c != FMainColumn)
                continue;
            const int Left = Right + Col->LeftMargin();
            const int Width = c == FMainColumn ? MainColumnSize : Col->Width();
            Right = Left + Width;
            TColor BK = cNoColor, FG = cNoColor;
            if (OnGetColumnBackgroundColor)
                OnGetColumnBackgroundColor(this, State, Index, c, BK, FG);
            C->Brush()->SetColor(BK == cNoColor ? DBK : BK);
            C->Font()->SetColor(FG == cNoColor ? DFG : FG);
            const TRect ColR(Left, R.Top, Right, R.Bottom);
            if (!OnDrawColumn || IsLoadingOrDesigning()) {
                int X = Left;
                if (Col->Alignment() == taRightJustify)
                    X = Right - C->TextWidth(Part);
                else if (Col->Alignment() == taCenter)
                    X = Left + (Width - C->TextWidth(Part)) / 2;
                C->SaveDC();
                C->IntersectClipRect(ColR);
                C->Brush()->SetStyle(bsClear);
                C->TextOut(X, Y, Part);
                C->Brush()->SetStyle(bsSolid);
                C->RestoreDC(-1);
            } else {
                OnDrawColumn(this, Index, c, ColR);
            }
            Right += Col->RightMargin();
        }
        return;
    }

    const QStringList Words = HiLightStrings();
    if (Words.isEmpty()) {
        C->Brush()->SetStyle(bsClear);
        C->TextOut(R.Left, Y, Text);
        C->Brush()->SetStyle(bsSolid);
        return;
    }
    const QString FoldedText = Fold(Text);
    const bool Selected = State.Contains(odSelected);
    for (int i = 0; i < Words.size(); ++i) {
        const QString Word = Fold(Words[i]);
        if (Word.isEmpty())
            continue;
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(cMark[i % 3][Selected ? 1 : 0]);
        for (qsizetype At = FoldedText.indexOf(Word); At >= 0; At = FoldedText.indexOf(Word, At + 1)) {
            const int X = R.Left + C->TextWidth(Text.left(At));
            C->FillRect(TRect(X, R.Top, X + C->TextWidth(Word) + 1, R.Bottom));
        }
    }
    C->Brush()->SetStyle(bsClear);
    C->TextOut(R.Left, Y, Text);
    C->Brush()->SetStyle(bsSolid);
}
