#pragma once
// The package's check box: three states (the grayed one only through AllowGrayed or from code),
// six switch types that give a group of boxes radio-like or "at least one" rules, and for boxes
// in a group a small select button and a context menu with the bulk actions of the group.
#include "package/controls/ZpRadioCheckControl.h"
#include "package/visual/ZpContainerSeams.h"

#include <optional>

class TZpPopupMenu;

class TZpCheckBox : public TCustomZpRadioCheckControl, public IZpCheckBox
{
    ZP_CLASSNAME(TZpCheckBox)
public:
    explicit TZpCheckBox(TComponent *AOwner);
    ~TZpCheckBox() override;

    bool GetChecked(int Index) override;
    void SetChecked(int Index, bool Value) override;
    TZpCheckState GetState() override { return FState; }

    TZpCheckState State() const { return FState; }
    void SetState(TZpCheckState Value);
    TZpCheckState StateEnter() const { return FStateEnter; }
    void SetStateEnter(TZpCheckState Value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    TSwitchType SwitchType() const { return FSwitchType; }
    void SetSwitchType(TSwitchType Value);

    bool GetModified() override { return FState != FStateEnter; }
    void SetEnterToValue() override { SetState(FStateEnter); }
    void SetValueToEnter() override { SetStateEnter(FState); }
    void DoMouseLeave() override;

    // The state a click moves to outside the switch rules.
    static TZpCheckState NextState(TZpCheckState State, bool AllowGrayed);

    // The select button (boxes of a group only): shown from the first mouse move until the mouse
    // leaves; its rectangle in client coordinates.
    bool SelectButtonVisible() const { return FSelectBtnVisible; }
    const TRect &SelectButtonRect() const { return FSelectBtnRect; }

    // The shared bulk menu filled for this box.
    TZpPopupMenu *iCreatePopUp();
    // The bulk actions over the enabled, editable boxes of the group.
    void CheckOnlyOne(TObject *Sender);
    void CheckAllWithoutOne(TObject *Sender);
    void CheckAll(TObject *Sender);
    void CheckNone(TObject *Sender);
    void CheckInvert(TObject *Sender);

protected:
    void ChangeOnClick() override;
    void Paint() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMContextMenu(TMessage &Message) override;

private:
    // The other boxes of the parent with the same group index.
    std::vector<TZpCheckBox *> OtherMembers();
    // The boxes the bulk actions change: enabled and editable, this one alone outside a group.
    std::vector<TZpCheckBox *> Affected();
    bool Editable() const { return Enabled() && !ReadOnly(); }
    // Runs Change with the gate's consent and a parent, then OnClick and OnChange.
    void Bulk(const std::function<void(std::vector<TZpCheckBox *> &)> &Change);
    // Every affected box := Others, then this one := This (when given and editable).
    void SetAffected(bool Others, std::optional<bool> This);
    bool StrictlyInSelectButton(int X, int Y) const;
    void UpdateSelectHint(int X, int Y);
    void PutHintBack();
    void PopUpAtCursor();

    TZpCheckState FState = acbUnchecked;
    TZpCheckState FStateEnter = acbUnchecked;
    bool FAllowGrayed = false;
    TSwitchType FSwitchType = stCheckBox;
    TRect FSelectBtnRect{-1, -1, -1, -1};
    bool FSelectBtnVisible = false;
    bool FHintSaved = false;
    QString FSavedHint;
};
