/*
 * Holds the checked state of one radio button and paints it through PaintWith of the base.
 * Checking a button clears the others with the same GroupIndex under the same parent.
 */
#include "package/controls/ZpRadioButton.h"

#include "package/visual/ZpStyleComponent.h"

TZpRadioButton::TZpRadioButton(TComponent *AOwner) : TCustomZpRadioCheckControl(AOwner, 0) {}

void TZpRadioButton::SetChecked(int Index, bool Value)
{
    if (FChecked == Value)
        return;
    // The user cannot uncheck a radio button: only checking another member does.
    if (Index == 0 || Value)
        FChecked = Value;
    // The nested calls pass false and so skip this loop, which ends the recursion.
    if (Value && GroupIndex() != -1 && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto *B = dynamic_cast<TZpRadioButton *>(Parent()->Controls(i));
            if (B && B != this && B->GroupIndex() == GroupIndex())
                B->SetChecked(0, false);
        }
    Invalidate();
}

void TZpRadioButton::SetCheckedEnter(bool Value)
{
    FCheckedEnter = Value;
    Invalidate();
}

void TZpRadioButton::Paint()
{
    PaintWith(
        [](TZpStyleComponent &P) {
            QString HotURL;
            P.DrawBody();
            P.BeginPaintTopParts();
            P.PaintCaptions(nullptr, HotURL);
            P.PaintIcons(nullptr);
            P.BeginPaintOverlayParts();
            P.DrawToCanvas();
        },
        [this](TZpStyle &S) { S.DrawRadioButton(Canvas()); });
}
