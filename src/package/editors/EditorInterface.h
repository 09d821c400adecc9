#pragma once
// The in-place editor interface through which the data grid uses a control as a cell editor: the
// grid parents the editor on its host panel over the cell, loads the value, shows it and reads
// the value back when the editor reports that the user has finished. The editor never writes to
// the dataset. References through IEditor never own the editor: whoever made it frees it (Free).
#include "package/dataset/Cool_Types.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "platform/Messages.h"
#include "platform/Types.h"
#include "platform/Variants.h"
#include "platform/VirtualKeys.h"

#include <QString>

#include <cstdint>
#include <functional>

class TCanvas;
class TCatalog;
class TObject;
class TWinControl;
class TZpField;

// The editor's rectangle in the client coordinates of the host panel.
struct TEdSize
{
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// What an editor reports; each value names the grid's reaction.
enum TEventType { etEnter, etEsc, etTab, etTabback, etKeyUp, etKeyDown, etSave };

class IEditor;
// The handler of an editor's reports; the editor passes itself as Sender.
using TEditorEvent = std::function<void(IEditor *Sender, TEventType Event)>;

class IEditor
{
public:
    // 1-2: the value the user entered (Null where the editor holds none); Null empties it.
    virtual Variant GetField() = 0;
    virtual void SetField(const Variant &Value) = 0;
    // 3-4: the data type of the field being edited; set before ValidateKey and before showing.
    virtual TZpFieldType GetActualFieldType() = 0;
    virtual void SetActualFieldType(TZpFieldType Value) = 0;
    // 5-6: whether the field must not be left empty.
    virtual bool GetFieldRequired() = 0;
    virtual void SetFieldRequired(bool Value) = 0;
    // 7: constant per editor class.
    virtual TEditorFlags GetEditorFlags() = 0;
    // 8-9: the field types the editor registers for.
    virtual TZpFieldType GetFieldType(int Index) = 0;
    virtual int GetFieldTypesCount() = 0;
    // 10-11: the handler of the editor's reports; an empty one silences the editor.
    virtual TEditorEvent GetEditorEvent() = 0;
    virtual void SetEditorEvent(const TEditorEvent &Value) = 0;
    // 12: the text becomes the character typed on the cell, the caret after it.
    virtual void SetEditorText(const QString &s) = 0;
    // 13: whether the key may start editing a cell of the current field type.
    virtual bool ValidateKey(WORD Key) = 0;
    // 14-16: shown and focused (Unroll: the button action or drop-down at once); hidden with
    // what it owns; destroyed.
    virtual void EditorShow(bool Focus, bool Unroll) = 0;
    virtual void EditorHide() = 0;
    virtual void Free() = 0;
    // 17-18: parented on the host panel (nullptr detaches it) and placed.
    virtual void EditorSetParent(TWinControl *AParent) = 0;
    virtual void SetSize(const TEdSize &Size) = 0;
    // 19: whether a window belongs to the editor (itself, a drop-down of it, or any window while
    // the editor keeps itself open).
    virtual bool EditorIsEditorHWND(HWND Handle) = 0;
    // 20-21: focused (which of its windows counts is the editor's), visible.
    virtual bool EditorFocused() = 0;
    virtual bool EditorShowed() = 0;
    // 22-23: the text limit; the column's catalog (possibly empty, not owned).
    virtual void EditorSetEditLimit(int Value) = 0;
    virtual void SetCatalog(TCatalog *Value) = 0;
    // 24-26: the window handle; the package's core font at the current DPI; the column edited.
    virtual HWND EditorGetHandle() = 0;
    virtual void EditorSetFont() = 0;
    virtual void EditorAssignColumn(TObject *Column) = 0;
    // 27: paints the editor's part of an active-row cell (its button); true when it drew.
    virtual bool DrawCell(TCanvas *Canvas, const TRect &CellRect, const TRect &TextRect, TZpField *Field,
        TCGDrawState DrawState) = 0;

protected:
    // Never deleted through the interface: Free destroys the object behind it.
    virtual ~IEditor() = default;
};
