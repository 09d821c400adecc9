#pragma once
// The grid's in-place editor of long text (Blob, Memo and WideMemo fields, and strings that are
// long or hold line breaks): a multi-line memo in a one-pixel green frame. Enter commits the
// cell; Ctrl+Enter breaks the line; Ctrl+Up and Ctrl+Down commit and move the row.
#include "package/editors/CoolMemoBase.h"
#include "package/editors/EditorInterface.h"

#include <vector>

class TCIEMemoNC : public TCustomCoolMemo, public IEditor
{
    ZP_CLASSNAME(TCIEMemoNC)
public:
    explicit TCIEMemoNC(TComponent *AOwner);
    ~TCIEMemoNC() override;

    // ---- IEditor
    Variant GetField() override;
    void SetField(const Variant &Value) override;
    TZpFieldType GetActualFieldType() override { return FFieldType; }
    void SetActualFieldType(TZpFieldType Value) override { FFieldType = Value; }
    bool GetFieldRequired() override { return FFieldRequire; }
    void SetFieldRequired(bool Value) override { FFieldRequire = Value; }
    TEditorFlags GetEditorFlags() override { return {efEditNoCatalog}; }
    TZpFieldType GetFieldType(int Index) override;
    int GetFieldTypesCount() override { return int(FERFT.size()); }
    TEditorEvent GetEditorEvent() override { return FEEvent; }
    void SetEditorEvent(const TEditorEvent &Value) override { FEEvent = Value; }
    void SetEditorText(const QString &s) override;
    bool ValidateKey(WORD) override { return true; }
    void EditorShow(bool Focus, bool Unroll) override;
    void EditorHide() override { Hide(); }
    void Free() override { delete this; }
    void EditorSetParent(TWinControl *AParent) override { SetParent(AParent); }
    void SetSize(const TEdSize &Size) override { TCustomCoolMemo::SetSize(Size); }
    bool EditorIsEditorHWND(HWND Handle) override { return Handle == this->Handle(); }
    bool EditorFocused() override { return Focused(); }
    bool EditorShowed() override { return Visible(); }
    void EditorSetEditLimit(int Value) override { SetMaxLength(Value); }
    void SetCatalog(TCatalog *Value) override { FCat = Value; }
    HWND EditorGetHandle() override { return Handle(); }
    void EditorSetFont() override { SetCoreFont(); }
    void EditorAssignColumn(TObject *) override {}
    bool DrawCell(TCanvas *, const TRect &, const TRect &, TZpField *, TCGDrawState) override { return false; }

    const Variant &EditorFieldValue() const { return FField; }
    int EditorRegisteredFieldTypesCount() const { return int(FERFT.size()); }

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void CMChildKey(TMessage &Message) override;
    void WndProc(TMessage &Message) override;
    void DoNCCalcSizeBeforeBorder(TRect &R) override;

private:
    void Report(TEventType Event);

    Variant FField;
    TZpFieldType FFieldType = ftUnknown;
    bool FFieldRequire = false;
    TCatalog *FCat = nullptr;
    std::vector<TZpFieldType> FERFT;
    TEditorEvent FEEvent;
};
