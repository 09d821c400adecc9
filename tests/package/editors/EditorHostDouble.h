#pragma once
// The grid's side of the in-place editor interface as an editor meets it, for the editor tests
// (the grid proper comes with the grid's editing): a host panel on a form, the showing order,
// the reports the editor sends and the read-back of its value.
#include "package/editors/EditorInterface.h"
#include "platform/Controls.h"

#include <vector>

namespace EditorsTest {

class TEditorHostDouble
{
public:
    explicit TEditorHostDouble(TWinControl *Form) : FPanel(new TWinControl(Form))
    {
        FPanel->SetParent(Form);
        FPanel->SetBounds(20, 120, 300, 60);
        FPanel->SetVisible(false);
    }

    TWinControl *Panel() const { return FPanel; }

    // Parent, handler, field type, limit, value, catalog, font, required, place, show: in the
    // order the grid keeps.
    void Show(IEditor *Editor, TZpFieldType Type, const Variant &Value, int EditLimit, const TEdSize &Size,
        bool Unroll = false, bool Required = false)
    {
        Editor->EditorSetParent(FPanel);
        Editor->SetEditorEvent([this](IEditor *Sender, TEventType Event) {
            Senders.push_back(Sender);
            Events.push_back(Event);
        });
        Editor->EditorAssignColumn(nullptr);
        Editor->SetActualFieldType(Type);
        Editor->EditorSetEditLimit(EditLimit);
        Editor->SetField(Value);
        Editor->SetCatalog(nullptr);
        Editor->EditorSetFont();
        Editor->SetFieldRequired(Required);
        Editor->SetSize(Size);
        FPanel->SetVisible(true);
        try {
            Editor->EditorShow(true, Unroll);
        } catch (...) {
            // The grid swallows what showing raises.
        }
        Active = Editor;
    }

    // The value the grid would write; false when a required field would be left unchanged.
    bool ReadBack(Variant &Value)
    {
        if (!Active)
            return false;
        Value = Active->GetField();
        return !(Active->GetFieldRequired() && Value.IsNull());
    }

    // Detaches and hides, as the grid does after a report.
    void HideAll()
    {
        if (!Active)
            return;
        Active->SetEditorEvent(nullptr);
        Active->EditorHide();
        FPanel->SetVisible(false);
        Active = nullptr;
    }

    IEditor *Active = nullptr;
    std::vector<IEditor *> Senders;
    std::vector<TEventType> Events;

private:
    TWinControl *FPanel;
};

} // namespace EditorsTest
