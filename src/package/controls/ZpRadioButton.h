#pragma once
// The package's radio button: one checked member per group (GroupIndex, 0 by default; -1 stands
// alone). The user checks it; only checking another member of its group unchecks it.
#include "package/controls/ZpRadioCheckControl.h"

class TZpRadioButton : public TCustomZpRadioCheckControl
{
    ZP_CLASSNAME(TZpRadioButton)
public:
    explicit TZpRadioButton(TComponent *AOwner);

    bool GetChecked(int) override { return FChecked; }
    void SetChecked(int Index, bool Value) override;
    bool CheckedEnter() const { return FCheckedEnter; }
    void SetCheckedEnter(bool Value);
    // The checked value of the group.
    Variant CheckedValue() { return GetCheckedValue(); }
    void SetCheckedValueOfGroup(const Variant &Value) { SetCheckedValue(Value); }

    bool GetModified() override { return FChecked != FCheckedEnter; }
    void SetEnterToValue() override { SetChecked(0, FCheckedEnter); }
    void SetValueToEnter() override { SetCheckedEnter(FChecked); }
    // A changed group is marked at its new choice: the member that was chosen before and is
    // cleared by it keeps the plain look, else it would look as lit up as the choice itself.
    bool ShowsChange() override { return FChecked && GetModified(); }

protected:
    void ChangeOnClick() override { SetChecked(0, true); }
    void Paint() override;

private:
    bool FChecked = false;
    bool FCheckedEnter = false;
};
