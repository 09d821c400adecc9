#pragma once
// The base of the package's combos: a labeled edit whose value is its text. The drop-down panel,
// the buttons and the item lists come with the combo controls themselves.
#include "package/visual/ZpLabeledEditControl.h"

class TCustomZpCombo : public TZpLabeledEditControlWithCanvas
{
    ZP_CLASSNAME(TCustomZpCombo)
public:
    explicit TCustomZpCombo(TComponent *AOwner);

    // Empty without text.
    bool IsEmpty() override { return GetTextValue().isEmpty(); }

protected:
    // The text value, left-aligned and vertically centred.
    void Paint() override;
};
