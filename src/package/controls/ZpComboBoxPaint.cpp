// The combo box's own part of painting a row: the columns of the multi-column mode and the
// marks of FindString's words (the rest is the shared painter of ZpComboItemsPaint.cpp).
#include "package/controls/ZpComboBox.h"

#include "package/foundation/ZpUStr.h"

namespace {

// Marks a colour the handler of OnGetColumnBackgroundColor left unset; the row's own colour is
// then used.
constexpr TColor cBoxNoColor = TColor(cZpNoColor);

// The marks of FindString's words by the word's position mod 3: a normal and a selected row.
constexpr TColor cBoxMark[3][2] = {
    {TColor(0xFF96FF), TColor(0x965096)},
    {TColor(0xFF9696), TColor(0x965050)},
    {TColor(0x96FF96), TColor(0x509650)},
};

// Folded for the search: diacritics off, then A-Z in lower case (other letters stay).
QString FoldForMarks(const QString &S)
{
    // Text and word go through the same folding, so case and diacritics do not matter.
    // DrawItemText uses positions found in the folded text as positions in the original, so
    // folding has to keep one character for one.
    QString R = RemoveAccent(S, WideAccentChars(), WideAccentFreeChars());
    for (QChar &C : R)
        if (C >= QLatin1Char('A') && C <= QLatin1Char('Z'))
            C = QChar(C.unicode() + 32);
    return R;
}

} // namespace

// The width is stored before the shared drawing starts, because DrawItemText reads it from the
// field and has no parameter for it.
void TCustomZpComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State, bool IconOnly)
{
    // The main column takes what the row's width leaves.
    FDrawMainColumnSize = FComboBoxOptions.Contains(cboColumnEnabled) && FColumns->Count() > 0
                              ? GetComputedMainColumnSize(Rect.Width())
                              : Rect.Width();
    TCustomZpComboItemsControl::DrawItem(Index, Rect, State, IconOnly);
}

void TCustomZpComboBox::DrawItemText(TCanvas *C, int Index, TRect R, TOwnerDrawState State, const QString &Text,
    TColor DBK, TColor DFG)
{
    const int Y = ZpComboTextTop(C, R);
    if (FComboBoxOptions.Contains(cboColumnEnabled) && FColumns->Count() > 0) {
        int Right = R.Left;
        qsizetype Pos = 0;
        for (int c = 0; c < FColumns->Count(); ++c) {
            QString Part;
            // After the last part Pos lies one past the end, so further columns stay empty. "A¦B"
            // with three columns gives Pos 0, 2 and 4, and 4 is beyond the size 3. A trailing
            // separator leaves Pos at the size, which is still a valid empty part.
            if (Pos <= Text.size()) {
                const qsizetype E = Text.indexOf(FSeparator, Pos);
                Part = Text.mid(Pos, E < 0 ? -1 : E - Pos);
                Pos = E < 0 ? Text.size() + 1 : E + 1;
            }
            TZpMCCBColumn *Col = FColumns->ComboColumn(c);
            // The skip comes after the part was cut off, so a hidden column uses up its text and
            // the next ones keep theirs. The main column is drawn even when hidden.
            if (!Col->Visible() && c != FMainColumn)
                continue;
            // With default columns from 0 the first spans 2 to 52, its right margin ends at 54,
            // and the second spans 56 to 106.
            const int Left = Right + Col->LeftMargin();
            const int Width = c == FMainColumn ? FDrawMainColumnSize : Col->Width();
            Right = Left + Width;
            TColor BK = cBoxNoColor, FG = cBoxNoColor;
            if (OnGetColumnBackgroundColor)
                OnGetColumnBackgroundColor(this, State, Index, c, BK, FG);
            C->Brush()->SetColor(BK == cBoxNoColor ? DBK : BK);
            C->Font()->SetColor(FG == cBoxNoColor ? DFG : FG);
            const TRect ColR(Left, R.Top, Right, R.Bottom);
            if (!OnDrawColumn || IsLoadingOrDesigning()) {
                int X = Left;
                if (Col->Alignment() == taRightJustify)
                    X = Right - C->TextWidth(Part);
                else if (Col->Alignment() == taCenter)
                    X = Left + (Width - C->TextWidth(Part)) / 2;
                // Text wider than the column would run into its neighbours, to the left as well
                // when right-justified or centred. The clip holds for this column only;
                // RestoreDC(-1) takes back the last saved state.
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
        TCustomZpComboItemsControl::DrawItemText(C, Index, R, State, Text, DBK, DFG);
        return;
    }
    // The marks are filled before the shared painter writes the text, as they would cover it
    // otherwise.
    const QString FoldedText = FoldForMarks(Text);
    const bool Selected = State.Contains(odSelected);
    for (int i = 0; i < Words.size(); ++i) {
        const QString Word = FoldForMarks(Words[i]);
        // An empty word would be found at each position of the text.
        if (Word.isEmpty())
            continue;
        C->Brush()->SetStyle(bsSolid);
        // The fourth word takes the first colour again.
        C->Brush()->SetColor(cBoxMark[i % 3][Selected ? 1 : 0]);
        // The search goes on one character further, not behind the word, so overlapping hits
        // count: "aa" is marked twice in "aaa", at 0 and 1.
        for (qsizetype At = FoldedText.indexOf(Word); At >= 0; At = FoldedText.indexOf(Word, At + 1)) {
            const int X = R.Left + C->TextWidth(Text.left(At));
            C->FillRect(TRect(X, R.Top, X + C->TextWidth(Word) + 1, R.Bottom));
        }
    }
    TCustomZpComboItemsControl::DrawItemText(C, Index, R, State, Text, DBK, DFG);
}
