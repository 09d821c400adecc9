#pragma once
// The editor link gives one grid column (by its unique id) its own cell editor in place of the
// grid's registered editor for the field type: a button editor whose button raises an event, the
// same editor with a pop-up memo for long texts, or a combo editor. The host panel is the pop-up
// window the grid shows the active editor in, over the edited cell; it ends the edit when the
// user activates another window.
#include "package/dataset/ZpDatasetTypes.h"
#include "platform/Component.h"
#include "platform/Controls.h"

#include <memory>

class IEditor;
class TCEL_IE_Btn;
class TCoolMemoEd;
class TCoolToolWindow;
class TCustomCoolDBGrid;
class TZpField;

enum TEditorType { edt_ButtonEditor, edt_MemoPopUpEditor, edt_ComboEditor };

class TCoolEditorLink : public TComponent
{
    ZP_CLASSNAME(TCoolEditorLink)
public:
    explicit TCoolEditorLink(TComponent *AOwner = nullptr);
    ~TCoolEditorLink() override;

    TCustomCoolDBGrid *Grid() const { return FGrid; }
    // Leaves the old grid and joins the new one (which stores itself in the link); nullptr also
    // sets Column to -1.
    void SetGrid(TCustomCoolDBGrid *Value);
    // The unique id of the served column.
    int Column() const { return FColUID; }
    void SetFColUID(int Value) { FColUID = Value; }
    void SetColumn(int Value) { SetFColUID(Value); }
    // A change after the editor was made does not replace it.
    TEditorType EditorType() const { return FEditorType; }
    void SetEditorType(TEditorType Value) { FEditorType = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    // The button editor's settings; assigning copies the values into the link's own object.
    TCEL_IE_Btn *PropButtonEditor() const { return FPropButtonEditor.get(); }
    void SetPropButtonEditor(TCEL_IE_Btn *Value);

    IEditor *Editor_Interface() const { return FEditor_Interface; }
    TWinControl *Editor_Component() const { return FEditor_Component; }
    // The field of the served column; nullptr without a grid, such a column or a field.
    TZpField *Field() const;
    TCoolMemoEd *MemoPanel() const { return FMemoPanel; }
    // The pop-up window while it is open.
    TCoolToolWindow *ToolWin() const { return FToolWin; }

    // The grid's question for a column's editor (TCoolEditorEvent): answered only for the link's
    // own column while it has a grid and is enabled; the editor is made on first use.
    void GridGetEditor(TObject *Sender, int ColumnIndex, bool catalog, TZpFieldType ft, IEditor *&Editor);
    // From the editor: posts WM_USER (2, Column) to the grid; from the grid: OnButtonEditorClick.
    void ButtonClick(TObject *Sender);
    void CallBeforeUpdate();
    // The pop-up memo takes the field's text and the editor's length limit.
    void CallBeforeEditorShow();
    // The pop-up memo runs modally over the editor; then AfterEditorShow.
    void CallAfterEditorShow();
    // Applies the settings and the editor type to the editor.
    void UpdateEditorProp(TObject *Sender = nullptr);

    void Notification(TComponent *AComponent, TOperation Operation) override;

    TNotifyEvent OnButtonEditorClick;
    TNotifyEvent AfterEditorShow;
    TNotifyEvent BeforeDataUpdate;

protected:
    friend class TCustomCoolDBGrid;
    TCustomCoolDBGrid *FGrid = nullptr;
    IEditor *FEditor_Interface = nullptr;

private:
    void PanelButtonClick(TObject *Sender);
    void ToolWindowShow(TObject *Sender);
    void MemoChange(TObject *Sender);
    // Hides the editor and clears the grid's reference when the grid is driving it.
    void ReleaseActiveEditor();

    int FColUID = 0;
    TEditorType FEditorType = edt_ButtonEditor;
    bool FEnabled = true;
    TWinControl *FEditor_Component = nullptr;
    std::unique_ptr<TCEL_IE_Btn> FPropButtonEditor;
    TCoolMemoEd *FMemoPanel = nullptr;
    TCoolToolWindow *FToolWin = nullptr;
};

// The pop-up window hosting the active cell editor. It takes the activation, so the editor gets
// the keyboard; losing it to a window that is not the editor's own commits the edit and passes
// the click on to the grid.
class TCoolTOPPanel : public TCustomControl
{
    ZP_CLASSNAME(TCoolTOPPanel)
public:
    explicit TCoolTOPPanel(TComponent *AOwner);
    ~TCoolTOPPanel() override;

    TCustomCoolDBGrid *Grid() const { return FGrid; }
    void SetGrid(TCustomCoolDBGrid *Value) { FGrid = Value; }
    // While above 0 activation messages are ignored; the grid raises it around its own focus
    // changes.
    int ActLock() const { return FActLock; }
    void IncActLock() { ++FActLock; }
    void DecActLock()
    {
        if (FActLock > 0)
            --FActLock;
    }
    // The window that was active before the panel.
    HWND PrevActiveWindow() const { return FPrevActiveWindow; }

protected:
    void CreateParams(TCreateParams &Params) override;
    void Dispatch(TMessage &Message) override;
    void WMActivate(TMessage &Message);

    TCustomCoolDBGrid *FGrid = nullptr;
    int FActLock = 0;

private:
    HWND FPrevActiveWindow = 0;
};
