/*
 * Supplies the rows of the picker boxes and paints each row as a sample of its value. A kind's
 * FillStList collects rows from a fill function here, and BoxFill adds them through BoxAdd, which
 * stores the value beside the text. Painting runs the other way: DrawItem of the list or combo
 * base calls the kind's DrawRow, which reads text and value back and passes them to a
 * DrawItem...To function. For a real row these functions put back the colours, pen and font name
 * they change and leave the brush style solid, because the canvas is shared between rows.
 */
#include "package/lists/ZpBoxsBase.h"

#include "package/visual/ZpImageList.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Graphics.h"

#include <QFontDatabase>

namespace {

void FillRows(TZpBoxRows *List, std::initializer_list<TZpBoxRow> Rows)
{
    if (!List)
        return;
    List->assign(Rows.begin(), Rows.end());
}

QString RowName(const char16_t *S)
{
    return QString::fromUtf16(S);
}

// The swatch of a row and where its text goes.
TRect Swatch(TZpWinControl *Control, const TRect &R)
{
    // At 96 DPI a row from (0, 0) with bottom 15 gets the swatch (2, 2, 26, 13). RowText starts at
    // 28, two pixels to the right of it.
    return TRect(R.Left + Control->GetDPIpix(2), R.Top + Control->GetDPIpix(2), R.Left + Control->GetDPIpix(26),
        R.Bottom - Control->GetDPIpix(2));
}

void RowText(TZpWinControl *Control, TCanvas *C, const TRect &R, const QString &Text)
{
    // With a clear brush the text leaves the row's background as it is. The style ends as solid
    // whatever it was before, ready for the next FillRect.
    C->Brush()->SetStyle(bsClear);
    C->TextOut(R.Left + Control->GetDPIpix(28), R.Top + Control->GetDPIpix(2), Text);
    C->Brush()->SetStyle(bsSolid);
}

// A line across the white swatch in the pen the row describes.
void DrawPenSample(TZpWinControl *Control, TCanvas *C, const TRect &Rect, const QString &Text, TPenStyle Style,
    int Width)
{
    const TColor Brush = C->Brush()->Color();
    const TPenStyle OldStyle = C->Pen()->Style();
    const int OldWidth = C->Pen()->Width();
    const TColor OldPen = C->Pen()->Color();
    const TRect S = Swatch(Control, Rect);
    C->Brush()->SetColor(clWhite);
    C->FillRect(S);
    C->Pen()->SetColor(clBlack);
    C->Pen()->SetStyle(Style);
    C->Pen()->SetWidth(Width);
    // The middle of the swatch, so a wide pen spreads evenly up and down: top 2 and bottom 13 give
    // 7.
    const int Y = (S.Top + S.Bottom) / 2;
    C->MoveTo(S.Left, Y);
    C->LineTo(S.Right, Y);
    C->Pen()->SetStyle(OldStyle);
    C->Pen()->SetWidth(OldWidth);
    C->Pen()->SetColor(OldPen);
    C->Brush()->SetColor(Brush);
    RowText(Control, C, Rect, Text);
}

} // namespace

// ---- fill tables

void FillStListColorTo(TZpBoxRows *List)
{
    // The red part is the low byte and blue the third: dark red is 0x000080, dark blue 0x800000.
    // Black comes first, so it is selected after a fill.
    FillRows(List, {{RowName(u"Černá"), 0x000000}, {RowName(u"Tmavě červená"), 0x000080}, {RowName(u"Tmavě Zelená"), 0x008000},
                       {RowName(u"Olivová"), 0x008080}, {RowName(u"Tmavě modrá"), 0x800000}, {RowName(u"Fialová"), 0x800080},
                       {RowName(u"Teal"), 0x808000}, {RowName(u"Šedá"), 0x808080}, {RowName(u"Světle šedá"), 0xC0C0C0},
                       {RowName(u"Červená"), 0x0000FF}, {RowName(u"Zelená"), 0x00FF00}, {RowName(u"Žlutá"), 0x00FFFF},
                       {RowName(u"Modrá"), 0xFF0000}, {RowName(u"Růžová"), 0xFF00FF}, {RowName(u"Bledě modrá"), 0xFFFF00},
                       {RowName(u"Bílá"), 0xFFFFFF}});
}

void FillStListFillStyleTo(TZpBoxRows *List)
{
    // Each value is the brush style itself, which DrawItemFillStyleTo casts back. The solid row
    // comes first, matching the kind's default when nothing is selected.
    FillRows(List, {{RowName(u"Plný"), bsSolid}, {RowName(u"Prázdný"), bsClear}, {RowName(u"Horizontální"), bsHorizontal},
                       {RowName(u"Vertikální"), bsVertical}, {RowName(u"Diagonální vpravo"), bsFDiagonal},
                       {RowName(u"Diagonální vlevo"), bsBDiagonal}, {RowName(u"Čtvercové"), bsCross},
                       {RowName(u"Čtvercové diagonální"), bsDiagCross}});
}

void FillStListPenStyleTo(TZpBoxRows *List)
{
    FillRows(List, {{RowName(u"Plná"), psSolid}, {RowName(u"Čárkovaná"), psDash}, {RowName(u"Tečkovaná"), psDot},
                       {RowName(u"Čárka-tečka"), psDashDot}, {RowName(u"Čárka-tečka-tečka"), psDashDotDot},
                       {RowName(u"Pázdná"), psClear}});
}

void FillStListPenWidthTo(TZpBoxRows *List)
{
    if (!List)
        return;
    List->clear();
    // The value is the pen width in the row's text, so row 0 is width 1, the kind's default.
    for (int i = 1; i <= 8; ++i)
        List->push_back({RowName(u"Šířka %1").arg(i), i});
}

void GetAllInstalledScreenFonts(TZpBoxRows *List)
{
    if (!List)
        return;
    List->clear();
    constexpr int RasterFontType = 1, TrueTypeFontType = 4, SymbolCharset = 2;
    for (const QString &Family : QFontDatabase::families()) {
        // Type and character set share one number: a scalable symbol font gives 4 | (2 << 8) =
        // 516, a plain bitmap font 1.
        int Value = QFontDatabase::isSmoothlyScalable(Family) ? TrueTypeFontType : RasterFontType;
        if (QFontDatabase::writingSystems(Family).contains(QFontDatabase::Symbol))
            Value |= SymbolCharset << 8;
        List->push_back({Family.left(32), Value});
    }
}

// ---- row samples

void DrawItemColorTo(TZpWinControl *Control, TCanvas *C, const TRect &Rect, bool IsRow, const QString &Text,
    std::int32_t Value)
{
    // The background is filled in the brush colour the caller set, so this must come before the
    // brush is changed for the swatch.
    C->FillRect(Rect);
    if (!IsRow)
        return;
    const TColor Brush = C->Brush()->Color();
    C->Brush()->SetColor(Value == 0 ? clBlack : TColor(Value));
    C->Rectangle(Swatch(Control, Rect));
    C->Brush()->SetColor(Brush);
    RowText(Control, C, Rect, Text);
}

void DrawItemFillStyleTo(TZpWinControl *Control, TCanvas *C, const TRect &Rect, bool IsRow, const QString &Text,
    std::int32_t Value)
{
    // A hatch or clear style left on the brush would not cover the old row, so the fill needs a
    // solid one.
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(Rect);
    if (!IsRow)
        return;
    const TColor Brush = C->Brush()->Color();
    const TRect S = Swatch(Control, Rect);
    C->Brush()->SetColor(clWhite);
    C->FillRect(S);
    C->Brush()->SetColor(clBlack);
    // The style changes only after the white fill. For bsClear the rectangle then adds just its
    // outline and the swatch stays white.
    C->Brush()->SetStyle(TBrushStyle(Value));
    // A hatch shows the white beneath it, as a hatched brush always does.
    const int Bk = SetBkMode(C, TRANSPARENT);
    C->Rectangle(S);
    SetBkMode(C, Bk);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Brush);
    RowText(Control, C, Rect, Text);
}

void DrawItemPenStyleTo(TZpWinControl *Control, TCanvas *C, const TRect &Rect, bool IsRow, const QString &Text,
    std::int32_t Value)
{
    C->FillRect(Rect);
    if (IsRow)
        DrawPenSample(Control, C, Rect, Text, TPenStyle(Value), 1);
}

void DrawItemPenWidthTo(TZpWinControl *Control, TCanvas *C, const TRect &Rect, bool IsRow, const QString &Text,
    std::int32_t Value)
{
    C->FillRect(Rect);
    if (IsRow)
        DrawPenSample(Control, C, Rect, Text, psSolid, Value);
}

void DrawItemFontTo(TZpWinControl *Control, TCanvas *C, const TRect &Rect, bool IsRow, const QString &Text,
    std::int32_t Value)
{
    C->FillRect(Rect);
    if (!IsRow)
        return;
    const QString OldName = C->Font()->Name();
    if (TZpImageList *IL = Control->GetCoreZpImageList(ilt16)) {
        int Icon = 195;
        // The character set is tested before the type, so a scalable symbol font (516) gets icon
        // 608 and not 605. A type without a case keeps 195.
        if (((Value >> 8) & 0xFF) == 2)
            Icon = 608;
        else
            switch (Value & 0xFF) {
            case 1: Icon = 607; break;
            case 2: Icon = 606; break;
            case 4: Icon = 605; break;
            default: break;
            }
        IL->DrawBetter(C, Rect.Left, Rect.Top, Icon, true, false, false);
    }
    C->Brush()->SetStyle(bsClear);
    // The sample is drawn in the row's own font, the name in a fixed one, so that the name of a
    // symbol font stays readable.
    C->Font()->SetName(Text);
    C->TextOut(Rect.Left + Control->GetDPIpix(20), Rect.Top, QStringLiteral("čřůAa123"));
    C->Font()->SetName(QStringLiteral("Arial"));
    C->TextOut(Rect.Left + Control->GetDPIpix(100), Rect.Top, Text);
    C->Font()->SetName(OldName);
    C->Brush()->SetStyle(bsSolid);
}

void DrawItemImageTo(TZpWinControl *Control, TCanvas *C, const TRect &Rect, bool IsRow, const QString &,
    std::int32_t Value, TZpImageList *Images)
{
    C->FillRect(Rect);
    if (!IsRow)
        return;
    // The number stands right of the image: a list 16 wide puts it at 20 at 96 DPI, no list at 4.
    const int X = Rect.Left + (Images ? Images->Width() : 0) + Control->GetDPIpix(4);
    C->Brush()->SetStyle(bsClear);
    // A negative value, such as the no-image row's -1, shows its number without an image. A value
    // past the end of the list leaves the row blank.
    if (Value < 0 || (Images && Value < Images->Count()))
        C->TextOut(X, Rect.Top, QString::number(Value));
    C->Brush()->SetStyle(bsSolid);
    if (Images && Value >= 0 && Value < Images->Count())
        Images->DrawBetter(C, Rect.Left, Rect.Top, Value, true, false, false);
}

// ---- list base

TCustomZpBoxListBox::TCustomZpBoxListBox(TComponent *AOwner) : TZpBoxBase(AOwner)
{
    SetStyle(lbOwnerDrawFixed);
    SetItemHeight(15);
    SetBounds(Left(), Top(), 250, 169);
}

void TCustomZpBoxListBox::BoxAdd(const QString &Text, std::int32_t Value)
{
    // The value goes to the index Add returns, so text and value stay on the same row. BoxValue
    // reads it from there.
    SetItemData(Items()->Add(Text), Value);
}

void TCustomZpBoxListBox::DrawItem(int Index, const TRect &Rect, TOwnerDrawState State)
{
    // An assigned handler replaces the built-in sample: DrawRow is not called.
    if (OnDrawItem) {
        TZpBoxBase::DrawItem(Index, Rect, State);
        return;
    }
    DrawRow(Canvas(), Index, Rect);
}

// ---- combo base

TCustomZpBoxComboBox::TCustomZpBoxComboBox(TComponent *AOwner) : TZpBoxBase(AOwner)
{
    SetComboBoxPredefinedStyle(ecsZephroStandardDropDownList);
    SetItemHeight(15);
    SetBounds(Left(), Top(), 250, 21);
}

void TCustomZpBoxComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State, bool IconOnly)
{
    if (OnDrawItem) {
        TZpBoxBase::DrawItem(Index, Rect, State, IconOnly);
        return;
    }
    TCanvas *C = GetXCanvas();
    if (!C)
        return;
    // The row's colours are kept here and put back after DrawRow, so they hold whatever a kind's
    // drawing does to the canvas.
    const TColor Back = C->Brush()->Color(), Fore = C->Font()->Color();
    DrawRow(C, Index, Rect);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Back);
    C->Font()->SetColor(Fore);
}

// ---- image combo

Variant TCustomZpImgListComboBox::ImageIndexAsVariant()
{
    const int i = ImageIndex();
    // Row 0 of a box with the no-image row gives -1 and so Null, row 3 gives image 2. No selection
    // gives Null as well.
    return i < 0 ? Null() : Variant(i);
}

void TCustomZpImgListComboBox::SetImageIndexAsVariant(const Variant &Value)
{
    // Null becomes -1, which selects row 0 when the no-image row is shown and otherwise passes -1
    // on as the row index.
    SetImageIndex(VarIsNull(Value) ? -1 : Value.AsInteger());
}

void TCustomZpImgListComboBox::SetShowNoImageItem(bool Value)
{
    if (FShowNoImageItem == Value)
        return;
    // The flag must change before the refill, because FillStList asks ShowNoImageRow whether to
    // add the -1 row. The refill ends on row 0, so the earlier selection is not kept.
    FShowNoImageItem = Value;
    FillStList();
    Invalidate();
}

bool TCustomZpImgListComboBox::IsEmpty()
{
    // The no-image row is a selected row but stands for no value, so it counts as empty too.
    return TZpBoxKindImage::IsEmpty() || (FShowNoImageItem && BoxIndex() == 0);
}

void TCustomZpImgListComboBox::SetEmpty(bool Value)
{
    if (FShowNoImageItem)
        BoxSetIndex(0);
    else
        TZpBoxKindImage::SetEmpty(Value);
}
