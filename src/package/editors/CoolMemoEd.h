#pragma once
// The pop-up memo of the grid's editor links: a resizable panel holding a memo (TCoolMemo) and
// two flat buttons (TCSpeedButton) "&OK" and "&Zrušit", with a size grip at its bottom-right
// corner. Ctrl+S or Ctrl+Enter in the memo answers OK, Esc answers Zrušit; the panel reports the
// answer through OnButtonClick with the button as sender.
#include "package/editors/CoolMemoBase.h"
#include "package/visual/ZpPanel.h"
#include "platform/Buttons.h"

// The memo of the pop-up: Ctrl+A selects all; it keeps Tab and activation out of its parents.
class TCoolMemo : public TCustomCoolMemo
{
    ZP_CLASSNAME(TCoolMemo)
public:
    explicit TCoolMemo(TComponent *AOwner);
    // OnKillFocus (of the control base) fires when the memo loses the focus.

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void CMChildKey(TMessage &Message) override;
    void WndProc(TMessage &Message) override;
};

// The flat button of the pop-up: an optional caption colour while hot, and an accelerator that
// clicks only while every parent up to TopMostParent is shown and enabled.
class TCSpeedButton : public TSpeedButton
{
    ZP_CLASSNAME(TCSpeedButton)
public:
    explicit TCSpeedButton(TComponent *AOwner);
    ~TCSpeedButton() override;

    // clNone: the caption keeps its colour under the mouse.
    TColor HotFontColor() const { return FFColor; }
    void SetHotFontColor(TColor Value) { FFColor = Value; }
    // Where the accelerator's walk over the parents stops (not included); nullptr: at the top.
    TWinControl *TopMostParent() const { return FTopParent; }
    void SetTopMostParent(TWinControl *Value) { FTopParent = Value; }

protected:
    void Paint() override;
    void CMMouseEnter(TMessage &Message) override;
    void CMMouseLeave(TMessage &Message) override;
    void CMDialogChar(TMessage &Message) override;

private:
    TColor FColor = clNone;
    TColor FFColor = clNone;
    TWinControl *FTopParent = nullptr;
};

class TCoolMemoEd : public TZpPanel
{
    ZP_CLASSNAME(TCoolMemoEd)
public:
    TCoolMemoEd(TComponent *AOwner, bool PopUp);
    ~TCoolMemoEd() override;

    TCoolMemo *Memo() const { return FCM; }
    TCSpeedButton *BtnCancel() const { return FBt1; }
    TCSpeedButton *BtnOK() const { return FBt2; }
    // The parent's client area follows the panel's size.
    bool DoParentResize() const { return FParSiz; }
    void SetDoParentResize(bool Value) { FParSiz = Value; }
    bool Sizing() const { return FDwn; }
    bool IsPopUp() const { return FIsPopUp; }

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Places the memo and the buttons (unscaled pixels).
    void UpdatePos();

    // The memo lost the focus.
    TNotifyEvent OnKillFocus;
    // OK or Zrušit, the button as sender.
    TNotifyEvent OnButtonClick;

protected:
    void CreateParams(TCreateParams &Params) override;
    void Resize() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void ButtonClicked(TCSpeedButton *Button);
    void OnBtnMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MemoKeyDown(TObject *Sender, WORD &Key, TShiftState Shift);
    void MemoKeyUp(TObject *Sender, WORD &Key, TShiftState Shift);
    bool InGrip(int X, int Y) const;

    TCoolMemo *FCM = nullptr;
    TCSpeedButton *FBt1 = nullptr;
    TCSpeedButton *FBt2 = nullptr;
    bool FDwn = false;
    int FOldx = 0;
    int FOldy = 0;
    bool FParSiz = false;
    bool FSizing = false;
    bool FIsPopUp = false;
    // A mouse press on a button is under way: its click comes through the release.
    bool FBtnPressed = false;
};
