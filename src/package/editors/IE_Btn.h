#pragma once
// The button cell editor: the edit with a button as an in-place editor, reached only through an
// editor link (it registers for no field type). Its button (a click or Alt+Down) runs application
// code; meanwhile the editor locks itself open (CloseLock), claiming every window as its own, so
// that a dialog the code opens does not end the cell edit.
#include "package/editors/CellEditorBase.h"
#include "package/editors/CoolBtnEdit.h"

#include <QString>

class TCIEBtnEditNC : public TCellEditorOf<TCoolBtnEdit>
{
    ZP_CLASSNAME(TCIEBtnEditNC)
public:
    explicit TCIEBtnEditNC(TComponent *AOwner);
    ~TCIEBtnEditNC() override;

    // ---- IEditor
    Variant GetField() override;
    void SetField(const Variant &Value) override;
    TEditorFlags GetEditorFlags() override;
    void SetEditorText(const QString &s) override;
    bool ValidateKey(WORD Key) override;
    void EditorShow(bool Focus, bool Unroll) override;
    void EditorHide() override { Hide(); }
    void EditorSetParent(TWinControl *AParent) override;
    bool EditorIsEditorHWND(HWND Handle) override;
    bool EditorFocused() override;
    void EditorSetEditLimit(int Value) override { EditX()->SetMaxLength(Value); }
    void EditorSetFont() override { EditX()->SetCoreFont(); }
    void EditorAssignColumn(TObject *Column) override { FGridColumn = Column; }
    bool DrawCell(TCanvas *Canvas, const TRect &CellRect, const TRect &TextRect, TZpField *Field,
        TCGDrawState DrawState) override;

    // etEnter and etEsc on behalf of the editor link (after its memo pop-up).
    void DoEvEnter();
    void DoEvCancel();
    // The inner edit's key filter: Esc is reported and refused while a handler listens.
    void KeyIsCorrect(TObject *Sender, WORD Key, bool &CanBe);

    bool CloseLock() const { return FCloseLock; }
    void SetCloseLock(bool Value) { FCloseLock = Value; }
    bool AutoLock() const { return FAutoLock; }
    void SetAutoLock(bool Value) { FAutoLock = Value; }
    TObject *GridColumn() const { return FGridColumn; }

protected:
    void ButtonBeforeClick() override;
    void ButtonClick() override;
    void EditKeyDown(TObject *Sender, WORD &Key, TShiftState Shift) override;
    void EditKeyUp(TObject *Sender, WORD &Key, TShiftState Shift) override;

private:

    TObject *FGridColumn = nullptr;
    bool FCloseLock = false;
    bool FAutoLock = true;
    TWinControl *FRememberedParent = nullptr;
};
