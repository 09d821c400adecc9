/*
 * Implements an edit that keeps one colour in step with its text and with a swatch child control.
 * Setting the colour normalises it, paints the swatch and writes the text; the text setter in turn
 * parses the text back into the colour, so both routes meet in SetTextValue. When the text is
 * hidden it is empty, and an empty hidden text must not erase the colour. The current colour and
 * the enter colour follow parallel paths. Layout is tied in as well, because asking for the edit
 * rectangle also places and refreshes the swatch.
 */
#include "package/controls/ZpColorEdit.h"

#include "platform/Dialogs.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

// ---- swatch

TColorPanelOfColorEdit::TColorPanelOfColorEdit(TComponent *AOwner) : TCustomControl(AOwner) {}

void TColorPanelOfColorEdit::Paint()
{
    const TRect R = ClientRect();
    TCanvas *C = Canvas();
    const bool NoColor = Color() == clNone;
    C->Brush()->SetColor(NoColor ? clWhite : Color());
    C->Pen()->SetColor(clBlack);
    C->Pen()->SetWidth(1);
    C->Rectangle(R);
    if (NoColor) {
        C->MoveTo(R.Left, R.Top);
        // The end points lie one pixel beyond the corners because LineTo, by the Windows
        // convention, leaves out its last point. On a 17 by 17 swatch the second diagonal runs
        // from (16, 0) towards (-1, 17) and its last pixel is (0, 16).
        C->LineTo(R.Right, R.Bottom);
        C->MoveTo(R.Right - 1, R.Top);
        C->LineTo(R.Left - 1, R.Bottom);
    }
}

void TColorPanelOfColorEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    auto *Edit = dynamic_cast<TCustomZpColorEdit *>(Owner());
    if (!Edit)
        return;
    if (Edit->Focused())
        Edit->SetSelStart(0);
    else if (Edit->CanFocus())
        Edit->SetFocus();
}

// ---- colour edit

TCustomZpColorEdit::TCustomZpColorEdit(TComponent *AOwner) : TCustomZpButtonEdit(AOwner)
{
    // The edit is passed as owner, not just as parent, because MouseDown finds the edit through
    // Owner().
    FColorPanel = new TColorPanelOfColorEdit(this);
    FColorPanel->SetParent(this);
    FColorPanel->SetBounds(0, 0, 17, 17);
    FColorPanel->SetCursor(crIBeam);
    // The swatch's Color is the value on display, so it must not be inherited from the parent.
    FColorPanel->SetParentColor(false);
    FColorPanel->SetParentFont(false);
    FColorPanel->SetColor(clNone);
    FColorPanel->SetVisible(true);
    FColorDlg = std::make_unique<TColorDialog>();
    SetMode(bemEditable);
    SetEditRect();
}

TCustomZpColorEdit::~TCustomZpColorEdit()
{
    Destroying();
    FColorDlg.reset();
}

TColor TCustomZpColorEdit::Stored(TColor Value) const
{
    if (Value == clNone)
        return RequiredValue() ? clBlack : clNone;
    return ColorToRGB(Value);
}

// The digits are in BGR order: pure red, 0x0000FF, gives "$0000FF" and pure blue gives "$FF0000".
QString TCustomZpColorEdit::TextByValue(TColor Value) const
{
    if (Value == clNone || !FShowColorValue)
        return QString();
    return "$" + IntToHex(Value, 6);
}

TColor TCustomZpColorEdit::ValueByAnyText(const QString &Text)
{
    const TColor V = StrToIntDef(Text, clNone);
    return V == clNone ? clNone : ColorToRGB(V);
}

void TCustomZpColorEdit::SetColorValue(TColor Value)
{
    if (Value == FColorValue)
        return;
    // Stored before the text is written, since TextByValue() reads this field. With the text
    // shown, SetTextValue parses that text back to the same colour.
    FColorValue = Stored(Value);
    if (FColorPanel) {
        FColorPanel->SetColor(FColorValue);
        FColorPanel->Invalidate();
    }
    SetTextValue(TextByValue());
}

void TCustomZpColorEdit::SetColorValueEnter(TColor Value)
{
    if (Value == FColorValueEnter)
        return;
    FColorValueEnter = Stored(Value);
    SetTextEnter(TextByValueEnter());
}

Variant TCustomZpColorEdit::Value() const
{
    if (FColorValue == clNone)
        return Null();
    return Variant(AsInteger());
}

void TCustomZpColorEdit::SetValue(const Variant &NewValue)
{
    if (!VarIsOrdinal(NewValue))
        SetColorValue(clNone);
    else
        SetColorValue(NewValue.AsInteger());
}

// None and black both give 0 here; Value() tells them apart by returning Null for none.
int TCustomZpColorEdit::AsInteger() const
{
    return FColorValue == clNone ? 0 : ColorToRGB(FColorValue);
}

void TCustomZpColorEdit::SetShowColorValue(bool Value)
{
    if (Value == FShowColorValue)
        return;
    // Must change before SetSelectOnly, which reads it to force select-only on. Showing the text
    // again does not switch select-only off.
    FShowColorValue = Value;
    if (!Value)
        SetSelectOnly(true);
    // Called here as well because SetSelectOnly returns early when its value does not change, and
    // the swatch would then keep its old size.
    SetEditRect();
    SetTextValue(TextByValue());
}

void TCustomZpColorEdit::SetSelectOnly(bool Value)
{
    if (!FShowColorValue)
        Value = true;
    if (Value == FColorSelectOnly)
        return;
    FColorSelectOnly = Value;
    SetMode(Value ? bemSelectOnly : bemEditable);
    SetEditRect();
}

// With the text shown the swatch follows what is typed, even before FColorValue takes it over;
// text that is no colour shows as none.
void TCustomZpColorEdit::UpdateSwatch()
{
    if (!FColorPanel)
        return;
    FColorPanel->SetColor(FShowColorValue ? ValueByText() : FColorValue);
    FColorPanel->Invalidate();
}

// Not a plain query: it also moves the swatch, so the layout follows whenever the rectangle is
// asked for.
TRect TCustomZpColorEdit::GetEditRect()
{
    TRect R = TCustomZpButtonEdit::GetEditRect();
    if (!FColorPanel)
        return R;
    if (FShowColorValue || !FColorSelectOnly) {
        // The swatch is half as wide again as the edit part is high: a height of 20 gives a width
        // of 30.
        const int W = R.Height() * 3 / 2;
        FColorPanel->SetBounds(R.Left + GetDPIpix(2), R.Top + GetDPIpix(2), W, R.Height() - GetDPIpix(4));
        // The text keeps the box's own inner margin from the swatch.
        R.Left = W + GetDPIpix(4) + GetDPIpix(3);
    } else {
        FColorPanel->SetBounds(R.Left + GetDPIpix(2), R.Top + GetDPIpix(2), R.Width() - GetDPIpix(4),
            R.Height() - GetDPIpix(4));
        // The text is moved out of sight.
        R.Left = R.Right;
        R.Right += GetDPIpix(10);
    }
    UpdateSwatch();
    return R;
}

void TCustomZpColorEdit::DoExcludeFromNCArea(HDC DC, const TRect &R)
{
    TCustomZpButtonEdit::DoExcludeFromNCArea(DC, R);
    if (FColorPanel && DC) {
        TRect B = FColorPanel->BoundsRect();
        // The swatch's bounds are relative to the edit, so they are shifted by R's origin before
        // being cut out of the clip region, which keeps later painting on this DC off the swatch.
        B.Offset(R.Left, R.Top);
        DC->ExcludeClipRect(B);
    }
}

void TCustomZpColorEdit::SetTextValue(const QString &S)
{
    // A hidden text is always empty and says nothing about the colour.
    if (FShowColorValue || !S.isEmpty())
        FColorValue = ValueByAnyText(S);
    Invalidate();
    TCustomZpButtonEdit::SetTextValue(S);
}

void TCustomZpColorEdit::SetTextEnter(const QString &S)
{
    TCustomZpButtonEdit::SetTextEnter(S);
    // The text is read back after the base setter, so the colour comes from what the base kept,
    // not from S.
    const QString Entered = GetTextEnter();
    if (FShowColorValue || !Entered.isEmpty())
        FColorValueEnter = ValueByAnyText(Entered);
    SetAColor();
}

// With the text shown, the text alone decides and InitResult is dropped. It must match the form
// TextByValue writes: "255" parses to red but is not valid, because that colour is written
// "$0000FF". Text without a colour passes only when it is empty and no value is required.
bool TCustomZpColorEdit::IsValid(bool InitResult)
{
    bool R = InitResult;
    if (FShowColorValue) {
        const TColor V = ValueByText();
        if (V == clNone)
            R = !RequiredValue() && IsEmpty();
        else
            R = GetTextValue().trimmed() == TextByValue(V);
    }
    UpdateSwatch();
    return TCustomZpButtonEdit::IsValid(R);
}

void TCustomZpColorEdit::Clear()
{
    SetColorValue(clNone);
}

void TCustomZpColorEdit::ClearEnter()
{
    SetColorValue(clNone);
}

void TCustomZpColorEdit::ClearEnterValue()
{
    SetColorValueEnter(clNone);
}

void TCustomZpColorEdit::DoButton1Click()
{
    TCustomZpButtonEdit::DoButton1Click();
    FColorDlg->SetColor(FColorValue == clNone ? clWhite : FColorValue);
    // A cancelled chooser stops here without asking CanChange. The colour is set before the two
    // notifications, so their handlers read the new one.
    if (!FColorDlg->Execute() || !CanChange())
        return;
    SetColorValue(FColorDlg->Color());
    DoSelect();
    DoChange();
}

void TCustomZpColorEdit::DoSetFocus()
{
    TCustomZpButtonEdit::DoSetFocus();
    if (FColorPanel)
        FColorPanel->SetVisible(true);
}

void TCustomZpColorEdit::DoKillFocus()
{
    TCustomZpButtonEdit::DoKillFocus();
    if (FColorPanel)
        FColorPanel->SetVisible(true);
}

// Once loading ends, the layout and both texts are rebuilt from the colours and the final display
// settings.
void TCustomZpColorEdit::Loaded()
{
    TCustomZpButtonEdit::Loaded();
    SetEditRect();
    SetTextValue(TextByValue());
    SetTextEnter(TextByValueEnter());
}
