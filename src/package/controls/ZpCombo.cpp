#include "package/controls/ZpCombo.h"

TCustomZpCombo::TCustomZpCombo(TComponent *AOwner) : TZpLabeledEditControlWithCanvas(AOwner) {}

void TCustomZpCombo::Paint()
{
    TRect R = ClientRect();
    R.Left += GetDPIpix(3);
    Canvas()->Brush()->SetStyle(bsClear);
    DrawText(Canvas(), GetTextValue(), -1, R, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}
