#pragma once
// The grid's text cell editor for columns without a catalog: the masked edit as an in-place
// editor. For number fields every key, typed character, Backspace, Delete and paste is checked
// against the number rules of the field type, so the text is always a number or on its way to one
// (a sign, separator or exponent mark typed at the end brings a selected "0" with it). It reports
// the user's finishing keys to the grid and never writes to the dataset.
#include "package/editors/CellEditorBase.h"
#include "package/editors/CoolEdit.h"

#include <QString>

// Whether s is a whole number: a digit or "+" first ("-" too with signum), further digits, with
// realnum a decimal separator of the locale followed by digits, then an optional exponent
// ("E"/"e", an optional "+", or "-" with realnum, and digits). A lone sign is not a number.
bool RealREGEXCheck(const QString &s, bool signum, bool realnum);
// Whether ch may be typed after s under the same rules.
bool RealChCheck(const QString &s, QChar ch, bool signum, bool realnum);

class TCIEStandartNC : public TCellEditorOf<TCoolEdit>
{
    ZP_CLASSNAME(TCIEStandartNC)
public:
    explicit TCIEStandartNC(TComponent *AOwner);
    ~TCIEStandartNC() override;

    // ---- IEditor
    Variant GetField() override;
    void SetField(const Variant &Value) override;
    TEditorFlags GetEditorFlags() override;
    void SetEditorText(const QString &s) override;
    bool ValidateKey(WORD Key) override;
    void EditorShow(bool Focus, bool Unroll) override;
    void EditorHide() override;
    bool EditorIsEditorHWND(HWND Handle) override { return TCoolEdit::EditorIsEditorHWND(Handle); }
    bool EditorFocused() override { return Focused(); }
    void EditorSetEditLimit(int Value) override { SetMaxLength(Value); }
    void EditorSetFont() override { SetCoreFont(); }
    void EditorAssignColumn(TObject *) override {}
    bool DrawCell(TCanvas *Canvas, const TRect &CellRect, const TRect &TextRect, TZpField *Field,
        TCGDrawState DrawState) override;

    // The inner edit's key filter: CanBe := ValidateKey(Key).
    void KeyIsCorrect(TObject *Sender, WORD Key, bool &CanBe);

    const Variant &EditorFieldValue() const { return FValue; }

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void WndProc(TMessage &Message) override;
    bool CheckPastedText(const QString &OldText, const QString &PastedText) override;

private:
    enum TNumberKind { nkText, nkInteger, nkWord, nkReal };
    TNumberKind NumberKind() const;
    bool Signum() const;
    bool Realnum() const;
    // The caret at the start or the whole text selected: where a keypad minus may go.
    bool MinusPlace();
    // Backspace under the number rules; false: the edit takes it.
    bool NumberBackspace();

    Variant FValue;
};
