#pragma once
// The grid's cell editor for columns with a catalog: the string combo offering the catalog's
// display texts (its undefined item left out). Shown, it selects the item equal to the value and
// opens its list; it reports the user's finishing keys and choices to the grid, after the combo's
// own key handling, and never writes to the dataset.
#include "package/editors/CCombo_ComboBox.h"
#include "package/editors/EditorInterface.h"

#include <QString>

#include <vector>

class TCIEStandart : public TCoolComboBox, public IEditor
{
    ZP_CLASSNAME(TCIEStandart)
public:
    explicit TCIEStandart(TComponent *AOwner);
    ~TCIEStandart() override;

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
    void SetEditorText(const QString &s) override { SetField(Variant(s)); }
    bool ValidateKey(WORD Key) override;
    void EditorShow(bool Focus, bool Unroll) override;
    void EditorHide() override;
    void Free() override { delete this; }
    void EditorSetParent(TWinControl *AParent) override { SetParent(AParent); }
    void SetSize(const TEdSize &Size) override { TCoolComboBox::SetSize(Size); }
    bool EditorIsEditorHWND(HWND Handle) override;
    bool EditorFocused() override { return Focused(); }
    bool EditorShowed() override { return Visible(); }
    void EditorSetEditLimit(int Value) override;
    void SetCatalog(TCatalog *Value) override { FCat = Value; }
    HWND EditorGetHandle() override { return Handle(); }
    void EditorSetFont() override { SetCoreFont(); }
    void EditorAssignColumn(TObject *) override {}
    bool DrawCell(TCanvas *Canvas, const TRect &CellRect, const TRect &TextRect, TZpField *Field,
        TCGDrawState DrawState) override;

    const Variant &EditorFieldValue() const { return FValue; }
    int EditorRegisteredFieldTypesCount() const { return int(FERFT.size()); }
    TCatalog *Catalog() const { return FCat; }

protected:
    void EditKeyDown(TObject *Sender, WORD &Key, TShiftState Shift) override;
    void EditKeyUp(TObject *Sender, WORD &Key, TShiftState Shift) override;
    void DoSelect() override;

private:
    void Report(TEventType Event);
    // The list of the catalog's display texts, the value's item selected.
    void LoadCatalog();

    Variant FValue;
    TZpFieldType FFieldType = ftUnknown;
    bool FFieldRequired = false;
    std::vector<TZpFieldType> FERFT;
    TEditorEvent FEEvent;
    TCatalog *FCat = nullptr;
};
