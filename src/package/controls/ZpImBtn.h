#pragma once
// The package's push button: a windowed control painted wholly by the button style component of
// the active theme, with an icon, two rich-text captions, an optional drop-down menu, a modal
// result for dialogs, toggle groups among its siblings and a 50 ms click lock. The dialog
// buttons (OK, Cancel), the embedded edit buttons and the link button are built on it.
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpDataControl.h"
#include "package/visual/ZpUDef.h"
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"
#include "platform/Sets.h"

#include <QString>

#include <functional>
#include <memory>

class TPopupMenu;
class TZpImageList;
class TZpStyleComponent;

enum TZpImBtnOption { aiboBlink, aiboAllowAllUp, aiboAllowAllDown, aiboCancel, aiboDefault, aiboWordWrap, aiboDisableFocus };
using TZpImBtnOptions = TSet<TZpImBtnOption>;
enum TZpImBtnState {
    aibsDown,
    aibsMenuPoppedUp,
    aibsWholePressed,
    aibsDropMarkPressed,
    aibsMouseInsideButton,
    aibsMouseInsideDropMark,
    aibsActive,
    aibsTimeBlockProgress,
};
using TZpImBtnStates = TSet<TZpImBtnState>;
using TZpImBtnBeforeSetFocusEvent = std::function<void(TObject *Sender, bool &DisableThisMessage)>;

// An exception of a press handler, named with the button and the original class.
ZP_DECLARE_EXCEPTION(ECustomZpImBtn, Exception);

// The image of a modal result in the core image list (-1: none).
int ZpImBtnDefaultImage(int ModalResult);

class TCustomZpImBtn : public TZpControlWithReadOnlyWithCanvas
{
    ZP_CLASSNAME(TCustomZpImBtn)
public:
    explicit TCustomZpImBtn(TComponent *AOwner);
    ~TCustomZpImBtn() override;

    // ---- slots, in order
    virtual void DoSetImageListForControl() {}
    // The one place where a press takes effect (mouse, keys, accelerators).
    virtual void Press();

    // Lets go of the open drop-down menu's state.
    void CancelMenu();
    // Ignores left clicks for the next 50 ms (the combos call it when their list closes).
    void BlockForShortTime();
    // The least height that fits the captions and the icon.
    int GetMinimalHeight();
    // The least width that shows the captions on one line beside the icon (room up to the parent's
    // edge allowed for the measuring).
    int GetMinimalWidth();

    // ---- properties
    const QString &Caption2() const { return FCaption2; }
    void SetCaption2(const QString &Value);
    TZpCaptionedComponentCaption *CaptionInfo() const { return FCaptionInfo.get(); }
    TZpCaptionedComponentCaption *Caption2Info() const { return FCaption2Info.get(); }
    TCoreImageListType ImageListForControlType() const { return FImageListForControlType; }
    void SetImageListForControlType(TCoreImageListType Value);
    TZpImageList *ImageListForControl() const { return FImageListForControl; }
    void SetImageListForControl(TZpImageList *Value);
    TPopupMenu *DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu *Value);
    TZpImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TZpImageIndex Value);
    // Stored only when it differs from the image of the modal result.
    bool ImageIndexStored() const { return FImageIndex != ZpImBtnDefaultImage(FModalResult); }
    // Reading refreshes the word-wrap bit from the first caption.
    TZpImBtnOptions Options();
    void SetOptions(TZpImBtnOptions Value);
    TZpImBtnStates States() const { return FStates; }
    TZpButtonLayout Layout() const { return FLayout; }
    void SetLayout(TZpButtonLayout Value);
    TZpBtnStyle BtnStyle() const { return FBtnStyle; }
    void SetBtnStyle(TZpBtnStyle Value);
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool HideFocusRect() const { return FHideFocusRect; }
    void SetHideFocusRect(bool Value);

    bool Blink() const { return FOptions.Contains(aiboBlink); }
    void SetBlink(bool Value);
    bool AllowAllUp() const { return FOptions.Contains(aiboAllowAllUp); }
    void SetAllowAllUp(bool Value);
    bool AllowAllDown() const { return FOptions.Contains(aiboAllowAllDown); }
    void SetAllowAllDown(bool Value);
    bool Cancel() const { return FOptions.Contains(aiboCancel); }
    void SetCancel(bool Value);
    bool Default() const { return FOptions.Contains(aiboDefault); }
    void SetDefault(bool Value);
    bool WordWrap() const { return FOptions.Contains(aiboWordWrap); }
    void SetWordWrap(bool Value);
    bool DisableFocus() const { return FOptions.Contains(aiboDisableFocus); }
    void SetDisableFocus(bool Value);
    bool Down() const { return FStates.Contains(aibsDown); }
    // From code: no other button of the group is released.
    void SetDown(bool Value);
    bool Inside() const { return FStates.Contains(aibsMouseInsideButton); }
    bool IsWholePressed() const { return FStates.Contains(aibsWholePressed); }

    // The press handler; OnClick, when set without it, serves as it.
    TNotifyEvent OnPress;
    TNotifyEvent OnBeforeDropDownPopup;
    TNotifyEvent OnAfterDropDownPopup;
    TZpImBtnBeforeSetFocusEvent OnBeforeSetFocus;

    // ---- overrides
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void WndProc(TMessage &Message) override;
    void DoMouseLeave() override;
    void StyleChanged() override;
    TZpImageList *GetAnyImageListForHint() override;

protected:
    void Click() override;
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void CreateWnd() override;
    void Dispatch(TMessage &Message) override;
    void Paint() override;
    void CMTextChanged(TMessage &Message) override;
    void CMFocusChanged(TMessage &Message) override;
    void CMDialogKey(TMessage &Message) override;
    void CMDialogChar(TMessage &Message) override;
    void CMHintShow(TMessage &Message) override;
    void WMKillFocus(TMessage &Message) override;

    // The painter prepared with the button's state; nullptr without a registered painter. With
    // a canvas it paints, without one it only measures.
    std::unique_ptr<TZpStyleComponent> PrepareStyleComponent(TCanvas *Canvas);
    // Sets the mouse-inside states from a client point (and lets go of the menu outside the mark).
    void UpdateHotState(TPoint P);
    bool ClickLocked() const;
    // Shows the drop-down menu at the lower left corner and returns when it has closed.
    void ShowDropDownMenu();
    // Alt+Down and Down on a drop-down button.
    void DropDownStep();
    void WMLButtonDown(TMessage &Message) override;
    void WMLButtonUp(TMessage &Message) override;
    void WMMouseMove(TMessage &Message) override;
    void WMKeyDown(TMessage &Message) override;
    void WMKeyUp(TMessage &Message) override;

    TZpImBtnStates FStates;

private:
    // Without captions the layout is blGlyphLeft.
    TZpButtonLayout LayoutRule(TZpButtonLayout Value);
    // Whether C is another member of this button's group.
    bool IsGroupMember(TControl *C) const;
    void GroupUpdate();
    void GroupRepair();
    void TakeFocus();

    QString FCaption2;
    std::unique_ptr<TZpCaptionedComponentCaption> FCaptionInfo;
    std::unique_ptr<TZpCaptionedComponentCaption> FCaption2Info;
    TCoreImageListType FImageListForControlType = ilt16;
    TZpImageList *FImageListForControl = nullptr;
    TPopupMenu *FDropDownMenu = nullptr;
    bool FImageIndexLoaded = false;
    TZpImageIndex FImageIndex = -1;
    TZpImBtnOptions FOptions{aiboWordWrap};
    TZpButtonLayout FLayout = blGlyphLeft;
    TZpBtnStyle FBtnStyle = absNormal;
    int FModalResult = 0;
    int FGroupIndex = -1;
    TDateTime FBlockClickTime = 0;
    bool FHideFocusRect = false;
};

class TZpImBtn : public TCustomZpImBtn
{
    ZP_CLASSNAME(TZpImBtn)
public:
    explicit TZpImBtn(TComponent *AOwner) : TCustomZpImBtn(AOwner) {}
};

class TZpButton : public TCustomZpImBtn
{
    ZP_CLASSNAME(TZpButton)
public:
    explicit TZpButton(TComponent *AOwner) : TCustomZpImBtn(AOwner) {}
};

class TZpButtonForDialog : public TCustomZpImBtn
{
    ZP_CLASSNAME(TZpButtonForDialog)
public:
    explicit TZpButtonForDialog(TComponent *AOwner) : TCustomZpImBtn(AOwner) {}
};

// "&OK": default, modal result 1, image 96.
class TZpButtonOk : public TCustomZpImBtn
{
    ZP_CLASSNAME(TZpButtonOk)
public:
    explicit TZpButtonOk(TComponent *AOwner);
};

// "&Storno": cancel, modal result 2, image 95.
class TZpButtonCancel : public TCustomZpImBtn
{
    ZP_CLASSNAME(TZpButtonCancel)
public:
    explicit TZpButtonCancel(TComponent *AOwner);
};
