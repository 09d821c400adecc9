#pragma once
// What every cell editor keeps for the grid, whatever control it is built on: the actual field
// type, the required flag, the field types it registers for, the grid's event handler and the
// catalog. It answers the interface's plain questions about them and about its window, and
// reports to the handler with the editor itself as sender.
#include "package/editors/EditorInterface.h"
#include "package/editors/EditorKeys.h"
#include "package/visual/ZpWinControl.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

template <class TBase>
class TCellEditorOf : public TBase, public IEditor
{
public:
    TCellEditorOf(TComponent *AOwner, std::initializer_list<TZpFieldType> Types) : TBase(AOwner), FERFT(Types) {}

    TZpFieldType GetActualFieldType() override { return FFieldType; }
    void SetActualFieldType(TZpFieldType Value) override { FFieldType = Value; }
    bool GetFieldRequired() override { return FFieldRequired; }
    void SetFieldRequired(bool Value) override { FFieldRequired = Value; }
    TZpFieldType GetFieldType(int Index) override
    {
        return Index >= 0 && Index < int(FERFT.size()) ? FERFT[std::size_t(Index)] : ftUnknown;
    }
    int GetFieldTypesCount() override { return int(FERFT.size()); }
    TEditorEvent GetEditorEvent() override { return FEEvent; }
    void SetEditorEvent(const TEditorEvent &Value) override { FEEvent = Value; }
    void Free() override { delete this; }
    void EditorSetParent(TWinControl *AParent) override { this->SetParent(AParent); }
    void SetSize(const TEdSize &Size) override { TBase::SetSize(Size); }
    bool EditorShowed() override { return this->Visible(); }
    void SetCatalog(TCatalog *Value) override { FCat = Value; }
    HWND EditorGetHandle() override { return this->Handle(); }

    int EditorRegisteredFieldTypesCount() const { return int(FERFT.size()); }
    TCatalog *Catalog() const { return FCat; }

protected:
    void Report(TEventType Event)
    {
        // A copy: the grid may detach the handler while it reacts.
        if (const TEditorEvent Handler = FEEvent)
            Handler(this, Event);
    }
    // The key rule of the editors with a button: Enter reported and accepted, then the caret and
    // keypad keys (EditorKeys.h).
    bool ValidateButtonEditorKey(WORD Key)
    {
        if (Key == VK_RETURN) {
            Report(etEnter);
            return true;
        }
        return IsEditorCaretOrKeypadKey(Key);
    }

    TZpFieldType FFieldType = ftUnknown;
    bool FFieldRequired = false;
    TCatalog *FCat = nullptr;
    std::vector<TZpFieldType> FERFT;
    TEditorEvent FEEvent;
};
