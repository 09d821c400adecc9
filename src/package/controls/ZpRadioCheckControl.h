#pragma once
// The common base of the check box and the radio button: a data control painted by the check or
// radio style component of the theme, with two rich-text captions (the second right aligned), a
// mark on the left or right, automatic sizing to the captions, and a Variant Value that stands
// for the control in its group. The group is the siblings of the same parent that are of the
// control's class (or derive from it) and have the same GroupIndex; the group operations read
// and write the checked values as lists, as text for an SQL in-list and as the settings string.
#include "package/visual/ZpDataControl.h"
#include "platform/Variants.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TZpCaptionedComponentCaption;
class TZpStyleComponent;

class TCustomZpRadioCheckControl : public TZpDataControlWithCanvas
{
    ZP_CLASSNAME(TCustomZpRadioCheckControl)
public:
    explicit TCustomZpRadioCheckControl(TComponent *AOwner);
    ~TCustomZpRadioCheckControl() override;

    // ---- slots, in order: Index 0 is the plain Checked, Index 1 a toggle by the user to which
    // a descendant applies its own rules.
    virtual bool GetChecked(int Index) = 0;
    virtual void SetChecked(int Index, bool Value) = 0;
    // The mark's state for painting.
    virtual TZpCheckState GetState();

    bool Checked() { return GetChecked(0); }
    void SetCheckedPlain(bool Value) { SetChecked(0, Value); }

    // ---- properties
    TZpCaptionedComponentCaption *CaptionInfo() const { return FCaptionInfo.get(); }
    TZpCaptionedComponentCaption *Caption2Info() const { return FCaption2Info.get(); }
    // Copy the given element's settings into the owned one.
    void SetCaptionInfo(TZpCaptionedComponentCaption *Value);
    void SetCaption2Info(TZpCaptionedComponentCaption *Value);
    const QString &Caption2() const { return FCaption2; }
    void SetCaption2(const QString &Value);
    TCoreImageListType ImageListForControlType() const { return FImageListForControlType; }
    void SetImageListForControlType(TCoreImageListType Value);
    TButtonPosition ButtonPosition() const { return FButtonPosition; }
    void SetButtonPosition(TButtonPosition Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    bool RequiredValue() const { return FRequiredValue; }
    void SetRequiredValue(bool Value);
    const Variant &Value() const { return FValue; }
    void SetValue(const Variant &Value) { FValue = Value; }
    // Stored in a form description only when not Null.
    bool ValueStored() const { return !FValue.IsNull(); }
    int Indent() const { return FIndent; }
    void SetIndent(int Value);
    TAutoSizeType AutoSizeType() const { return FAutoSizeType; }
    void SetAutoSizeType(TAutoSizeType Value);
    // Drawn pressed while the mouse button or Space is down on it.
    bool Pressed() const { return FMouseDown || FKeyDown; }

    // ---- group operations (the control itself is a member; without a parent it is alone)
    bool IsAnyItemChecked();
    bool AreAllThisValuesChecked(const std::vector<Variant> &Values);
    bool IsAnyOfThisValuesChecked(const std::vector<Variant> &Values);
    std::vector<Variant> GetAllValues();
    QString GetAllValuesAsString(const QString &Separator, const QString &Prefix, const QString &Postfix);
    // The control's own value first when checked, then the other checked members' in list order.
    std::vector<Variant> GetCheckedValues();
    QString GetCheckedValuesAsString(const QString &Separator, const QString &Prefix, const QString &Postfix);
    // The checked values quoted for an SQL in-list; Default (or '') when none is checked.
    QString GetInParams(const QString &Default);
    void SetCheckedValues(const std::vector<Variant> &Values);
    void SetCheckedValuesAsString(const QString &Values, const QString &Separator);
    // The last checked other member's value, or the own value; writing checks the members whose
    // value equals it.
    Variant GetCheckedValue();
    void SetCheckedValue(const Variant &Value);
    bool GetGroupModified();
    void SetGroupEnterToValue();
    void SetGroupValueToEnter();
    void SetGroupReadOnly(bool NewValue);
    void SetGroupEnabled(bool NewValue);
    void SetGroupTabStop(bool NewValue);
    int GetGroupItemCount();
    // The members in the parent's control order (the control itself alone without a parent).
    std::vector<TCustomZpRadioCheckControl *> GroupMembers();

    // ---- overrides
    void DoSetFocus() override;
    void DoKillFocus() override;
    QString iGetSettingsStr() override;
    void iSetSettings(const QString &Value) override;
    TZpImageList *GetAnyImageListForHint() override;
    void DoEnabledChanged() override;
    QString GetCaptionForErrorReport() override;
    // The hot look follows the pointer: it comes and goes with a repaint (the leave also when the
    // hover timer finds the pointer gone).
    void DoMouseEnter() override;
    void DoMouseLeave() override;

    // The rectangles a click toggles at: the mark and the text of each caption (client
    // coordinates, laid out as the painter lays them out).
    TRect MarkRect();
    // Takes the size that the captions need (AutoSizeType) at once; whether it changed.
    bool AutoSizeNow();
    bool HitsToggleArea(TPoint P);
    // Whether the control is drawn with the colour of a changed value (a radio button of a group
    // says so only for the new choice).
    virtual bool ShowsChange() { return GetModified(); }

protected:
    TCustomZpRadioCheckControl(TComponent *AOwner, int GroupIndex);

    // A style component of the class's painter over the client area, with the control's state;
    // nullptr when the theme has no painter. Without Canvas it only measures.
    std::unique_ptr<TZpStyleComponent> PrepareStyleComponent(TCanvas *ACanvas);
    // The common painting: with an auto size pending the control takes the size and paints next
    // time; Steps runs the painting steps of the descendant. A visual style other than the
    // painters' lets the control's style draw it (ByStyle).
    void PaintWith(const std::function<void(TZpStyleComponent &)> &Steps,
        const std::function<void(TZpStyle &)> &ByStyle);

    // The accelerator's toggle: the focus, then (unless read-only) the interactive toggle, OnClick
    // and OnChange.
    void ToggleByUser();
    // A click by mouse or Space: with the change gate's consent the control's own change (unless
    // read-only or disabled), OnClick and OnChange; refused, OnClick alone.
    void Click() override;
    virtual void ChangeOnClick() = 0;
    // Members of the settings string: the group, or the control alone with GroupIndex -1.
    std::vector<TCustomZpRadioCheckControl *> SettingsMembers();
    // Whether C is a member of this control's group (C itself excluded).
    bool IsGroupMember(TControl *C);

    void Dispatch(TMessage &Message) override;
    void ChangeScale(int M, int D) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMFontChanged(TMessage &Message) override;
    void CMTextChanged(TMessage &Message) override;
    void CMColorChanged(TMessage &Message) override;
    void CMHintShow(TMessage &Message) override;
    void CMDialogChar(TMessage &Message) override;
    void WMEraseBkgnd(TMessage &Message) override;

private:
    void PressedChanged(bool &Flag, bool Value);

    std::unique_ptr<TZpCaptionedComponentCaption> FCaptionInfo;
    std::unique_ptr<TZpCaptionedComponentCaption> FCaption2Info;
    TCoreImageListType FImageListForControlType = ilt16;
    TButtonPosition FButtonPosition = bpLeft;
    int FGroupIndex = 0;
    QString FCaption2;
    bool FRequiredValue = false;
    Variant FValue = Null();
    int FIndent = 0;
    bool FMouseDown = false;
    bool FKeyDown = false;
    TAutoSizeType FAutoSizeType = asBoth;
};

// Whether two values are the same for the group operations (values that cannot be compared are
// not).
bool ZpRadioCheckSameValue(const Variant &A, const Variant &B);
