#pragma once
// The grid's text cell editor for columns without a catalog: the masked edit as an in-place
// editor. For number fields every key, typed character, Backspace, Delete and paste is checked
// against the number rules of the field type, so the text is always a number or on its way to one
// (a sign, separator or exponent mark typed at the end brings a selected "0" with it). It reports
// the user's finishing keys to the grid and never writes to the dataset.
#include "package/editors/CoolEdit.h"
#include "package/editors/EditorInterface.h"

#include <QString>

#include <vector>

// Whether s is a whole number: a digit or "+" first ("-" too with signum), further digits, with
// realnum a decimal separator of the locale followed by digits, then an optional exponent
// ("E"/"e", an optional "+", or "-" with realnum, and digits). A lone sign is not a number.
bool RealREGEXCheck(const QString &s, bool signum, bool realnum);
// Whether ch may be typed after s under the same rules.
bool RealChCheck(const QString &s, QChar ch, bool signum, bool realnum);

class TCIEStandartNC : public TCoolEdit, public IEditor
{
    ZP_CLASSNAME(TCIEStandartNC)
public:
    explicit TCIEStandartNC(TComponent *AOwner);
    ~TCIEStandartNC() override;

    // ---- IEditor
    Variant GetField() override;
    void SetField(const Variant &Value) override;
    TZpFieldType GetActualFieldType() override { return FFieldType; }
    void SetActualFieldType(TZpFieldType Value) override { FFieldType = Value; }
    bool GetFieldRequired() override { return FFieldRequired; }
    void SetFieldRequired(bool Value) override { FFieldRequired = Value; }
    TEditorFlags GetEditorFlags() override;
    TZpFieldType GetFieldType(int Index) override;
    int GetFieldTypesCount() override { return int(FERFT.size()); }
    TEditorEvent GetEditorEvent() override { return FEEvent; }
    void SetEditorEvent(const TEditorEvent &Value) override { FEEvent = Value; }
    void SetEditorText(const QString &s) override;
    bool ValidateKey(WORD Key) override;
    void EditorShow(bool Focus, bool Unroll) override;
    void EditorHide() override;
    void Free() override { delete this; }
    void EditorSetParent(TWinControl *AParent) override { SetParent(AParent); }
    void SetSize(const TEdSize &Size) override { TCoolEdit::SetSize(Size); }
    bool EditorIsEditorHWND(HWND Handle) override { return TCoolEdit::EditorIsEditorHWND(Handle); }
    bool EditorFocused() override { return Focused(); }
    bool EditorShowed() override { return Visible(); }
    void EditorSetEditLimit(int Value) override { SetMaxLength(Value); }
    void SetCatalog(TCatalog *Value) override { FCat = Value; }
    HWND EditorGetHandle() override { return Handle(); }
    void EditorSetFont() override { SetCoreFont(); }
    void EditorAssignColumn(TObject *) override {}
    bool DrawCell(TCanvas *Canvas, const TRect &CellRect, const TRect &TextRect, TZpField *Field,
        TCGDrawState DrawState) override;

    // The inner edit's key filter: CanBe := ValidateKey(Key).
    void KeyIsCorrect(TObject *Sender, WORD Key, bool &CanBe);

    const Variant &EditorFieldValue() const { return FValue; }
    int EditorRegisteredFieldTypesCount() const { return int(FERFT.size()); }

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
    void Report(TEventType Event);
    // The caret at the start or the whole text selected: where a keypad minus may go.
    bool MinusPlace();
    // Backspace under the number rules; false: the edit takes it.
    bool NumberBackspace();

    Variant FValue;
    TZpFieldType FFieldType = ftUnknown;
    bool FFieldRequired = false;
    std::vector<TZpFieldType> FERFT;
    TEditorEvent FEEvent;
    TCatalog *FCat = nullptr;
};
