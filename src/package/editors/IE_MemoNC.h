#pragma once
// The grid's in-place editor of long text (Blob, Memo and WideMemo fields, and strings that are
// long or hold line breaks): a multi-line memo in a one-pixel green frame. Enter commits the
// cell; Ctrl+Enter breaks the line; Ctrl+Up and Ctrl+Down commit and move the row.
#include "package/editors/CellEditorBase.h"
#include "package/editors/CoolMemoBase.h"

class TCIEMemoNC : public TCellEditorOf<TCustomCoolMemo>
{
    ZP_CLASSNAME(TCIEMemoNC)
public:
    explicit TCIEMemoNC(TComponent *AOwner);
    ~TCIEMemoNC() override;

    // ---- IEditor
    Variant GetField() override;
    void SetField(const Variant &Value) override;
    TEditorFlags GetEditorFlags() override { return {efEditNoCatalog}; }
    void SetEditorText(const QString &s) override;
    bool ValidateKey(WORD) override { return true; }
    void EditorShow(bool Focus, bool Unroll) override;
    void EditorHide() override { Hide(); }
    bool EditorIsEditorHWND(HWND Handle) override { return Handle == this->Handle(); }
    bool EditorFocused() override { return Focused(); }
    void EditorSetEditLimit(int Value) override { SetMaxLength(Value); }
    void EditorSetFont() override { SetCoreFont(); }
    void EditorAssignColumn(TObject *) override {}
    bool DrawCell(TCanvas *, const TRect &, const TRect &, TZpField *, TCGDrawState) override { return false; }

    const Variant &EditorFieldValue() const { return FField; }

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void CMChildKey(TMessage &Message) override;
    void WndProc(TMessage &Message) override;
    void DoNCCalcSizeBeforeBorder(TRect &R) override;

private:

    Variant FField;
};
