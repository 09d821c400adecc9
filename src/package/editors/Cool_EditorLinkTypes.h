#pragma once
// The persistent settings through which an editor link exposes its button editor. Every write
// of a setting tells the link (OnUpdateState), which applies the settings to its editor again.
#include "platform/Component.h"

class TCEL_IE_Btn : public TPersistent
{
    ZP_CLASSNAME(TCEL_IE_Btn)
public:
    TCEL_IE_Btn() = default;

    // Whether the button editor's text may be edited. A write always tells the link, also when
    // the value stays.
    bool Editable() const { return FEditable; }
    void SetEditable(bool Value);
    bool EditableStored() const { return !FEditable; }

    TNotifyEvent OnUpdateState;

private:
    bool FEditable = true;
};
