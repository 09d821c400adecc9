#pragma once
// Edits with embedded buttons on a small panel at their right edge. TCustomZpButtonEdit carries
// beside its text a value and an entry value of any type (a code chosen in a dialog behind the
// name shown) and ties the read-only states of the control and of its box and the button's
// enabled state together by a mode; TCustomZpDoubleButtonEdit adds a second (clear) button with
// its own mode; TZpCustomPasswdEdit makes the button a show/hide switch of a password.
#include "package/controls/ZpSpinEdit.h"
#include "platform/Variants.h"

class TZpPanel;

enum TButtonEditMode { bemCustom, bemEditable, bemSelectOnly, bemFollowMe };
enum TDoubleButtonEditMode {
    demCustom,
    demEditable,
    demSelectOnly,
    demFollowMe,
    demSelectOnlyAndFollowMe,
    demEditableAndFollowMe,
};
// The legacy select-only marker of stored forms (read when they are loaded).
enum TSelectOnlyLegacy { xsoNULL, xsoTRUE, xsoFALSE, xsoDoNothing };

class TCustomZpButtonEdit : public TCustomZpEditWithButtons
{
    ZP_CLASSNAME(TCustomZpButtonEdit)
public:
    explicit TCustomZpButtonEdit(TComponent *AOwner);

    // ---- slots, in order
    virtual void MakeCorrectionOfNewValueOfButtonEnabled(bool &NewValue);
    virtual void UpdateButtonEnabled();
    virtual int GetButtonsCount() { return 1; }
    virtual TBtnClass GetButton1Class() { return TBtnClass::Of<TTimerZpImBtnDialogOpen>(); }
    virtual void DoButton1Click();
    virtual void DoSelect();
    virtual void DoConfirmText();

    TZpPanel *ButtonPanel() const { return FPanel; }
    TTimerZpImBtn *Button1() const { return FButton1; }
    QString ButtonCaption() const;
    void SetButtonCaption(const QString &Value);
    bool ButtonEnabled() const;
    void SetButtonEnabled(bool Value);
    int ButtonImgIdxNormal() const;
    void SetButtonImgIdxNormal(int Value);
    QString ButtonHint() const;
    void SetButtonHint(const QString &Value);
    TButtonEditMode Mode() const { return FMode; }
    void SetMode(TButtonEditMode Value);
    // The legacy "SelectOnly" of stored forms; Loaded turns it into a mode.
    void SetSelectOnly(bool Value) { FSelectOnly = Value ? xsoTRUE : xsoFALSE; }
    TSelectOnlyLegacy SelectOnlyMarker() const { return FSelectOnly; }
    // The button state that enabling the control gives back.
    bool OldStateButtonEnabled() const { return FOldStateButtonEnabled; }

    const Variant &Value() const { return FValue; }
    void SetValue(const Variant &NewValue);
    const Variant &ValueEnter() const { return FValueEnter; }
    void SetValueEnter(const Variant &NewValue);

    TNotifyEvent OnButtonClick;
    TNotifyEvent OnSelect;
    TNotifyEvent OnConfirmText;

    // ---- overrides
    void MakeCorrectionOfNewValueOfReadOnly(bool &NewValue) override;
    void MakeCorrectionOfNewValueOfEditReadOnly(bool &NewValue) override;
    void DoSetReadOnly(bool NewValue) override;
    void DoEnabledChanged() override;
    void DoSetImageListForControl() override;
    void StyleChanged() override;
    TRect GetEditRect() override;
    void DoExcludeFromNCArea(HDC DC, const TRect &R) override;
    void Clear() override;
    void ClearEnter() override;
    void ClearEnterValue() override;
    bool GetModified() override;
    void SetEnterToValue() override;
    void SetValueToEnter() override;

protected:
    TCustomZpButtonEdit(TComponent *AOwner, TBtnClass Button1Class);
    void Loaded() override;
    void ChangeScale(int M, int D) override;
    void KeyPress(QChar &Key) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void Dispatch(TMessage &Message) override;
    void WMSetFocus(TMessage &Message) override;
    void WMKillFocus(TMessage &Message) override;
    void WMEraseBkgnd(TMessage &Message) override;
    bool Loading() const { return ComponentState().Contains(csLoading); }
    // Main read-only, the box's read-only and the button, set in this order (each corrected
    // unless loading).
    void Apply(bool MainReadOnly, bool WindowReadOnly, bool Button);
    // The panel's width for the buttons and each button's width.
    int ButtonWidth();
    // The three states again through the mode.
    void SetByMode();
    void SetFocusRects(bool Shown);
    bool EventsOff() const { return Loading() || IsDestroying(); }

    TSelectOnlyLegacy FSelectOnly = xsoNULL;
    bool FOldStateButtonEnabled = true;

private:
    TZpPanel *FPanel = nullptr;
    TTimerZpImBtn *FButton1 = nullptr;
    TButtonEditMode FMode = bemEditable;
    Variant FValue;
    Variant FValueEnter;
};

class TZpButtonEdit : public TCustomZpButtonEdit
{
    ZP_CLASSNAME(TZpButtonEdit)
public:
    explicit TZpButtonEdit(TComponent *AOwner) : TCustomZpButtonEdit(AOwner) {}

protected:
    TZpButtonEdit(TComponent *AOwner, TBtnClass Button1Class) : TCustomZpButtonEdit(AOwner, Button1Class) {}
};

class TCustomZpDoubleButtonEdit : public TCustomZpButtonEdit
{
    ZP_CLASSNAME(TCustomZpDoubleButtonEdit)
public:
    explicit TCustomZpDoubleButtonEdit(TComponent *AOwner);

    // ---- slots, in order
    virtual void MakeCorrectionOfNewValueOfButton2Enabled(bool &NewValue);
    virtual void UpdateButton2Enabled();
    virtual void DoButton2Click();

    TTimerZpImBtn *Button2() const { return FButton2; }
    QString Button2Caption() const;
    void SetButton2Caption(const QString &Value);
    bool Button2Enabled() const;
    void SetButton2Enabled(bool Value);
    // -1 stored: the clear button keeps its own image.
    int Button2ImgIdxNormal() const { return FButton2ImgIdx; }
    void SetButton2ImgIdxNormal(int Value);
    QString Button2Hint() const;
    void SetButton2Hint(const QString &Value);
    TDoubleButtonEditMode Mode2() const { return FMode2; }
    void SetMode2(TDoubleButtonEditMode Value);
    bool OldStateButton2Enabled() const { return FOldStateButton2Enabled; }

    TNotifyEvent OnButton2Click;

    int GetButtonsCount() override { return 2; }
    void DoSetReadOnly(bool NewValue) override;
    void DoEnabledChanged() override;
    void DoSetImageListForControl() override;
    void StyleChanged() override;
    TRect GetEditRect() override;

protected:
    void Loaded() override;
    void WMSetFocus(TMessage &Message) override;
    void WMKillFocus(TMessage &Message) override;

private:
    void Apply2(bool MainReadOnly, bool WindowReadOnly, bool Button1, bool Button2);

    TTimerZpImBtn *FButton2 = nullptr;
    TDoubleButtonEditMode FMode2 = demEditable;
    bool FOldStateButton2Enabled = true;
    int FButton2ImgIdx = -1;
};

class TZpDoubleButtonEdit : public TCustomZpDoubleButtonEdit
{
    ZP_CLASSNAME(TZpDoubleButtonEdit)
public:
    explicit TZpDoubleButtonEdit(TComponent *AOwner) : TCustomZpDoubleButtonEdit(AOwner) { SetShowHint(true); }
};

class TZpCustomPasswdEdit : public TZpButtonEdit
{
    ZP_CLASSNAME(TZpCustomPasswdEdit)
public:
    explicit TZpCustomPasswdEdit(TComponent *AOwner);

    bool ShowPassword() const { return FShowPassword; }
    // Shown: no password character and image 543; hidden: "*" and image 232.
    void SetShowPassword(bool Value);

private:
    bool FShowPassword = false;
};

class TZpPasswdEdit : public TZpCustomPasswdEdit
{
    ZP_CLASSNAME(TZpPasswdEdit)
public:
    explicit TZpPasswdEdit(TComponent *AOwner) : TZpCustomPasswdEdit(AOwner) {}
};
