#pragma once
// The small buttons inside the edits: TTimerZpImBtn repeats its press while held (400 ms, then
// every 100 ms) and can be kept from taking the focus; five kinds differ by their image. The
// spin pair TSpinButtonEx stacks two of them; TCustomZpSpinEdit is the integer edit with the
// pair at its right edge.
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "platform/Component.h"
#include "platform/Variants.h"

#include <memory>

class TTimer;

enum TTimeBtnStateExItem { tbFocusRect, tbAllowTimer, tbCannotHaveFocus, tbComboStyleClicks };
using TTimeBtnStateEx = TSet<TTimeBtnStateExItem>;

class TTimerZpImBtn : public TZpImBtn
{
    ZP_CLASSNAME(TTimerZpImBtn)
public:
    explicit TTimerZpImBtn(TComponent *AOwner);
    ~TTimerZpImBtn() override;

    TTimeBtnStateEx TimeBtnState() const { return FTimeBtnState; }
    // tbFocusRect shows the focus frame (HideFocusRect is its negation).
    void SetTimeBtnState(TTimeBtnStateEx Value);
    bool CanFocus() const override;
    void DoEnabledChanged() override;
    // The repeat timer while a repeating press is held (tests).
    TTimer *RepeatTimer() const { return FRepeatTimer.get(); }

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void RepeatTick(TObject *Sender);

    std::unique_ptr<TTimer> FRepeatTimer;
    TTimeBtnStateEx FTimeBtnState;
};

using TBtnClass = TClassOf<TTimerZpImBtn, TComponent *>;

// The five kinds: only their image differs.
class TTimerZpImBtnSpinPlus : public TTimerZpImBtn
{
    ZP_CLASSNAME(TTimerZpImBtnSpinPlus)
public:
    explicit TTimerZpImBtnSpinPlus(TComponent *AOwner);
};

class TTimerZpImBtnSpinMinus : public TTimerZpImBtn
{
    ZP_CLASSNAME(TTimerZpImBtnSpinMinus)
public:
    explicit TTimerZpImBtnSpinMinus(TComponent *AOwner);
};

class TTimerZpImBtnComboOpen : public TTimerZpImBtn
{
    ZP_CLASSNAME(TTimerZpImBtnComboOpen)
public:
    explicit TTimerZpImBtnComboOpen(TComponent *AOwner);
};

class TTimerZpImBtnDialogOpen : public TTimerZpImBtn
{
    ZP_CLASSNAME(TTimerZpImBtnDialogOpen)
public:
    explicit TTimerZpImBtnDialogOpen(TComponent *AOwner);
};

class TTimerZpImBtnContentDelete : public TTimerZpImBtn
{
    ZP_CLASSNAME(TTimerZpImBtnContentDelete)
public:
    explicit TTimerZpImBtnContentDelete(TComponent *AOwner);
};

// Two repeating buttons stacked; they never take the focus themselves.
class TSpinButtonEx : public TZpControl
{
    ZP_CLASSNAME(TSpinButtonEx)
public:
    explicit TSpinButtonEx(TComponent *AOwner);

    TTimerZpImBtn *UpButton() const { return FButtonPlus; }
    TTimerZpImBtn *DownButton() const { return FButtonMinus; }
    TTimerZpImBtn *FocusedButton() const { return FFocusedButton; }
    void SetFocusedButton(TTimerZpImBtn *Button);
    TWinControl *FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl *Value);
    bool EnabledUp() const { return FEnabledUp; }
    void SetEnabledUp(bool Value);
    bool EnabledDown() const { return FEnabledDown; }
    void SetEnabledDown(bool Value);
    void SetEnabled(bool Value) override;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    TTimerZpImBtn *CreateButton(TBtnClass BtnClass);
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void Dispatch(TMessage &Message) override;
    void WMSetFocus(TMessage &Message) override;
    void WMKillFocus(TMessage &Message) override;

private:
    void LayoutButtons(int W, int H);
    void UpdateButtonsEnabled();
    void BtnClick(TObject *Sender);
    void BtnMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    TTimerZpImBtn *FButtonPlus = nullptr;
    TTimerZpImBtn *FButtonMinus = nullptr;
    TTimerZpImBtn *FFocusedButton = nullptr;
    TWinControl *FFocusControl = nullptr;
    bool FEnabledUp = true;
    bool FEnabledDown = true;
};

class TCustomZpSpinEdit : public TCustomZpEditWithButtons
{
    ZP_CLASSNAME(TCustomZpSpinEdit)
public:
    explicit TCustomZpSpinEdit(TComponent *AOwner);

    // ---- slots, in order
    virtual bool IsValidChar(QChar Key);
    virtual void UpClick(TObject *Sender);
    virtual void DownClick(TObject *Sender);

    TSpinButtonEx *Button() const { return FButton; }
    // Writing the limits or the step only stores them; the text is left alone.
    int MinValue() const { return FMinValue; }
    void SetMinValue(int Value) { FMinValue = Value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int Value) { FMaxValue = Value; }
    int Increment() const { return FIncrement; }
    void SetIncrement(int Value) { FIncrement = Value; }

    // Null passes (when not required); other values become integers inside the limits (none
    // when they are equal), kept in the 32-bit range.
    Variant CheckValue(const Variant &NewValue);
    Variant Value();
    void SetValue(const Variant &NewValue);
    Variant AsVariant() { return Value(); }
    void SetAsVariant(const Variant &NewValue) { SetValue(NewValue); }
    int AsInteger();
    void SetAsInteger(int NewValue);

    TRect GetEditRect() override;
    bool IsEmpty() override;
    bool IsValid(bool InitResult) override;
    void DoSetReadOnly(bool NewValue) override;
    void DoExcludeFromNCArea(HDC DC, const TRect &R) override;

protected:
    void Loaded() override;
    void ChangeScale(int M, int D) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;

private:
    void Step(std::int64_t Delta);

    int FMinValue = 0;
    int FMaxValue = 0;
    int FIncrement = 1;
    TSpinButtonEx *FButton = nullptr;
};

class TZpSpinEdit : public TCustomZpSpinEdit
{
    ZP_CLASSNAME(TZpSpinEdit)
public:
    explicit TZpSpinEdit(TComponent *AOwner) : TCustomZpSpinEdit(AOwner) {}
};
