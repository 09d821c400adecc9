#pragma once
// The grid's cell editor for columns with a catalog: the string combo offering the catalog's
// display texts (its undefined item left out). Shown, it selects the item equal to the value and
// opens its list; it reports the user's finishing keys and choices to the grid, after the combo's
// own key handling, and never writes to the dataset.
#include "package/editors/CCombo_ComboBox.h"
#include "package/editors/CellEditorBase.h"

#include <QString>

class TCIEStandart : public TCellEditorOf<TCoolComboBox>
{
    ZP_CLASSNAME(TCIEStandart)
public:
    explicit TCIEStandart(TComponent *AOwner);
    ~TCIEStandart() override;

    // ---- IEditor
    Variant GetField() override;
    void SetField(const Variant &Value) override;
    TEditorFlags GetEditorFlags() override;
    void SetEditorText(const QString &s) override { SetField(Variant(s)); }
    bool ValidateKey(WORD Key) override;
    void EditorShow(bool Focus, bool Unroll) override;
    void EditorHide() override;
    bool EditorIsEditorHWND(HWND Handle) override;
    bool EditorFocused() override { return Focused(); }
    void EditorSetEditLimit(int Value) override;
    void EditorSetFont() override { SetCoreFont(); }
    void EditorAssignColumn(TObject *) override {}
    bool DrawCell(TCanvas *Canvas, const TRect &CellRect, const TRect &TextRect, TZpField *Field,
        TCGDrawState DrawState) override;

    const Variant &EditorFieldValue() const { return FValue; }

protected:
    void EditKeyDown(TObject *Sender, WORD &Key, TShiftState Shift) override;
    void EditKeyUp(TObject *Sender, WORD &Key, TShiftState Shift) override;
    void DoSelect() override;

private:
    // The list of the catalog's display texts, the value's item selected.
    void LoadCatalog();

    Variant FValue;
};
