#pragma once
// A button edit for one colour: a swatch at the left of the edit part shows it, the text shows it
// as "$" and at least six upper-case hexadecimal digits of its BGR value, and the button opens the
// colour chooser. The colour may be none (clNone): an empty text and a white swatch crossed in
// black. With ShowColorValue off the text is hidden and the swatch fills the edit part. Typing
// changes the text and the swatch only; the colour itself changes through the setters, the text
// setter and the chooser.
#include "package/controls/ZpButtonEdit.h"

#include <memory>

class TColorDialog;
class TCustomZpColorEdit;

// The swatch: a black outline filled with Color, or white with both diagonals for clNone.
class TColorPanelOfColorEdit : public TCustomControl
{
    ZP_CLASSNAME(TColorPanelOfColorEdit)
public:
    explicit TColorPanelOfColorEdit(TComponent *AOwner);

protected:
    void Paint() override;
    // A press puts the caret at the start of a focused edit, or focuses the edit.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};

class TCustomZpColorEdit : public TCustomZpButtonEdit
{
    ZP_CLASSNAME(TCustomZpColorEdit)
public:
    explicit TCustomZpColorEdit(TComponent *AOwner);
    ~TCustomZpColorEdit() override;

    // The colour: clNone is kept as black while a value is required; any other colour is kept
    // resolved (ColorToRGB). The swatch and the text follow.
    TColor ColorValue() const { return FColorValue; }
    void SetColorValue(TColor Value);
    TColor ColorValueEnter() const { return FColorValueEnter; }
    void SetColorValueEnter(TColor Value);
    TColor AsColor() const { return FColorValue; }
    void SetAsColor(TColor Value) { SetColorValue(Value); }
    // Null for clNone, else the colour as an integer; Null, Unassigned and non-ordinals set clNone.
    Variant Value() const;
    void SetValue(const Variant &NewValue);
    Variant AsVariant() const { return Value(); }
    void SetAsVariant(const Variant &NewValue) { SetValue(NewValue); }
    // The colour resolved (0 for clNone); a written value keeps its three low bytes.
    int AsInteger() const;
    void SetAsInteger(int Value) { SetColorValue(Value & 0xFFFFFF); }

    bool ShowColorValue() const { return FShowColorValue; }
    // Off hides the text and makes the edit select-only.
    void SetShowColorValue(bool Value);
    bool SelectOnly() const { return FColorSelectOnly; }
    // Forced on while ShowColorValue is off; switches the mode between select-only and editable.
    void SetSelectOnly(bool Value);

    // The text form of a colour ("" for clNone and while the text is hidden); the colour of a
    // text (decimal, or hexadecimal after "$"; anything else clNone; system colours resolved).
    QString TextByValue(TColor Value) const;
    QString TextByValue() const { return TextByValue(FColorValue); }
    QString TextByValueEnter() const { return TextByValue(FColorValueEnter); }
    static TColor ValueByAnyText(const QString &Text);
    TColor ValueByText() { return ValueByAnyText(GetTextValue()); }

    TColorPanelOfColorEdit *ColorPanel() const { return FColorPanel; }
    TColorDialog *ColorDialog() const { return FColorDlg.get(); }

    void DoSetFocus() override;
    void DoKillFocus() override;
    void DoExcludeFromNCArea(HDC DC, const TRect &R) override;
    TRect GetEditRect() override;
    void SetTextValue(const QString &S) override;
    void SetTextEnter(const QString &S) override;
    bool IsValid(bool InitResult) override;
    void Clear() override;
    void ClearEnter() override;
    void ClearEnterValue() override;
    // The chooser opens on the colour; a confirmed colour that OnCanChange allows is taken, then
    // OnSelect and OnChange fire.
    void DoButton1Click() override;
    bool GetModified() override { return FColorValue != FColorValueEnter; }
    void SetEnterToValue() override { SetColorValue(FColorValueEnter); }
    void SetValueToEnter() override { SetColorValueEnter(FColorValue); }

protected:
    void Loaded() override;

private:
    // The colour as it is kept.
    TColor Stored(TColor Value) const;
    // The swatch's colour: the text's while it is shown, else the colour.
    void UpdateSwatch();

    TColorPanelOfColorEdit *FColorPanel = nullptr;
    TColor FColorValue = clNone;
    TColor FColorValueEnter = clNone;
    std::unique_ptr<TColorDialog> FColorDlg;
    bool FShowColorValue = true;
    bool FColorSelectOnly = false;
};

class TZpColorEdit : public TCustomZpColorEdit
{
    ZP_CLASSNAME(TZpColorEdit)
public:
    explicit TZpColorEdit(TComponent *AOwner) : TCustomZpColorEdit(AOwner) {}
};
