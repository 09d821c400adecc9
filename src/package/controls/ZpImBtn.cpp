/*
 * Implements a push button with two captions, an image, an optional drop-down menu and toggle or
 * radio behaviour among siblings that share a group index, plus ready-made OK and cancel buttons.
 * Mouse and key handlers keep the momentary state in FStates; a completed click, Enter, Space, Esc
 * or an accelerator ends in Press, which sets the form's modal result, updates the group, runs the
 * handler and then calls DoChange. The drop mark and the Down key lead to ShowDropDownMenu
 * instead. Painting and measuring both go through PrepareStyleComponent, which copies the button's
 * state into a style component made for that one call. While the form is loading, the layout and
 * group rules wait, because they depend on properties and siblings that may not have been read
 * yet.
 */
#include "package/controls/ZpImBtn.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStyleComponent.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

#include <typeinfo>

namespace {

// The click lock: 50 ms in days.
constexpr TDateTime cBlockClickDays = 50.0 / 86400000.0;

// The button whose drop-down menu is open (one at a time in the process).
TCustomZpImBtn *GMenuOwner = nullptr;

void InitToolMenuKeyHooks(TCustomZpImBtn *Owner)
{
    GMenuOwner = Owner;
}

// Clears the record whoever holds it, so a caller that must not disturb another button's menu has
// to compare GMenuOwner first, as the destructor does.
void ReleaseToolMenuKeyHooks()
{
    GMenuOwner = nullptr;
}

// Looks only at Shift, Ctrl and Alt; mouse button flags in the same set do not count as modifiers.
bool NoModifier(TShiftState S)
{
    return !S.Contains(ssShift) && !S.Contains(ssCtrl) && !S.Contains(ssAlt);
}

} // namespace

// Maps a modal result to its standard image index; results without an image of their own, 0 among
// them, give -1.
int ZpImBtnDefaultImage(int ModalResult)
{
    switch (ModalResult) {
    case mrOk:
    case mrYes: return 96;
    case mrCancel:
    case mrNo: return 95;
    case mrAbort: return 39;
    case mrRetry: return 357;
    case mrIgnore: return 358;
    case mrAll:
    case mrYesToAll: return 178;
    case mrNoToAll: return 179;
    default: return -1;
    }
}

TCustomZpImBtn::TCustomZpImBtn(TComponent *AOwner) : TZpControlWithReadOnlyWithCanvas(AOwner)
{
    SetControlStyle(TControlStyle{csSetCaption, csCaptureMouse, csClickEvents, csActionClient});
    // The callbacks ask the button for its image list and text at the time they are called, so
    // they see current values. They capture this, so the caption objects must not outlive the
    // button.
    auto MakeCaption = [this](bool Second) {
        auto C = std::make_unique<TZpCaptionedComponentCaptionWWtAcTEe>(this, this);
        C->OnGetImageList = [this](TObject *) { return FImageListForControl; };
        C->OnGetCaptionText = [this, Second](TObject *) { return Second ? FCaption2 : Caption(); };
        return C;
    };
    FCaptionInfo = MakeCaption(false);
    FCaption2Info = MakeCaption(true);
    // Written to the field directly: SetImageIndex would also set FImageIndexLoaded and make this
    // default look like an index chosen by the form.
    FImageIndex = ZpImBtnDefaultImage(0);
    SetBounds(Left(), Top(), GetDPIpix(75), GetDPIpix(25));
}

TCustomZpImBtn::~TCustomZpImBtn()
{
    if (GMenuOwner == this)
        ReleaseToolMenuKeyHooks();
    // The core may still hold this button's address, so it is told to drop it while the object is
    // still whole. The core itself can be gone by then, hence the test.
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
    FCaptionInfo.reset();
    FCaption2Info.reset();
}

// ---- press

void TCustomZpImBtn::Press()
{
    if (!CanChange())
        return;
    // The result is set before the handler runs, so the handler can still change it, for instance
    // back to 0 to keep a modal form open.
    if (TCustomForm *F = GetParentForm(this, true))
        F->SetModalResult(FModalResult);
    // -1 means no group. The Down state is switched before the handler, which therefore sees the
    // new state.
    if (FGroupIndex != -1)
        GroupUpdate();
    // OnClick is another name for the press handler.
    if (const TNotifyEvent Handler = OnPress ? OnPress : TControl::OnClick) {
        // If both handlers are set, only OnPress runs. A std::exception is rethrown as
        // ECustomZpImBtn with the button's name, the original class and the message in its text;
        // other thrown types pass unchanged. Either way DoChange is skipped, while the modal
        // result and group change made above stay.
        try {
            Handler(this);
        } catch (const std::exception &E) {
            const QString Message = dynamic_cast<const Exception *>(&E)
                                        ? static_cast<const Exception &>(E).Message
                                        : QString::fromLocal8Bit(E.what());
            throw ECustomZpImBtn(QStringLiteral("Ve funkci vyvolané tlačítkem ") + Name() +
                                 QStringLiteral(" došlo k výjimce ") + TClass(typeid(E)).ClassName() +
                                 QStringLiteral(": ") + Message);
        }
    }
    DoChange();
}

// Only resets the recorded menu state; it does not close a popup that is on screen.
void TCustomZpImBtn::CancelMenu()
{
    ReleaseToolMenuKeyHooks();
    FStates.Exclude(aibsMenuPoppedUp);
    FStates.Exclude(aibsDropMarkPressed);
}

void TCustomZpImBtn::BlockForShortTime()
{
    FBlockClickTime = Now();
}

// Now() counts in days, so the 50 ms limit is compared as a fraction of a day: 30 ms after
// BlockForShortTime the button is locked, 60 ms after it is not.
bool TCustomZpImBtn::ClickLocked() const
{
    return Now() - FBlockClickTime < cBlockClickDays;
}

// Measures with a style component that has no canvas; the result is 0 when no style class is
// available.
int TCustomZpImBtn::GetMinimalHeight()
{
    std::unique_ptr<TZpStyleComponent> C = PrepareStyleComponent(nullptr);
    return C ? C->GetMinimalSYWithCaptionsAndIcons() : 0;
}

int TCustomZpImBtn::GetMinimalWidth()
{
    std::unique_ptr<TZpStyleComponent> C = PrepareStyleComponent(nullptr);
    if (!C)
        return 0;
    // Has to come before the measurement, because PrepareStyleComponent leaves the auto size type
    // at asNone.
    C->SetControlAutoSizeType(asHorizontal);
    return C->GetMinimalSXWithCaptionsAndIcons();
}

// ---- groups

bool TCustomZpImBtn::IsGroupMember(TControl *C) const
{
    auto *B = dynamic_cast<TCustomZpImBtn *>(C);
    // A true result also proves the control is a TCustomZpImBtn, which the static_casts in
    // GroupUpdate and GroupRepair rely on. The button is not a member of its own group here, and
    // negative indexes form no group.
    return B && B != this && FGroupIndex >= 0 && B->FGroupIndex == FGroupIndex;
}

// Applies a press to the group. A button that is up goes down and releases its siblings; one that
// is down goes up, unless that would leave the group with nothing pressed against its options.
void TCustomZpImBtn::GroupUpdate()
{
    TWinControl *P = Parent();
    if (Down()) {
        bool AnyDown = false;
        bool Others = false;
        if (P) {
            for (int I = 0; I < P->ControlCount(); ++I) {
                if (!IsGroupMember(P->Controls(I)))
                    continue;
                Others = true;
                if (static_cast<TCustomZpImBtn *>(P->Controls(I))->Down()) {
                    AnyDown = true;
                    break;
                }
            }
        }
        // Example: three members without options, this one down and the others up, give AnyDown
        // false and Others true, so it stays down. A lone button without aiboAllowAllDown has
        // Others false and is released, so it works as a plain toggle.
        const bool StaysDown = !AllowAllUp() && !AnyDown && (Others || AllowAllDown());
        if (!StaysDown)
            FStates.Exclude(aibsDown);
    } else {
        FStates.Include(aibsDown);
        if (!AllowAllDown() && P)
            for (int I = 0; I < P->ControlCount(); ++I)
                if (IsGroupMember(P->Controls(I))) {
                    auto *B = static_cast<TCustomZpImBtn *>(P->Controls(I));
                    // Members that allow all down keep their state. SetDown does not touch the
                    // group, so this loop cannot set off another round of updates.
                    if (!B->AllowAllDown())
                        B->SetDown(false);
                }
    }
    Repaint();
}

// Brings this button in line with the group rules after an option change, altering only its own
// state. Skipped while loading, when siblings may be missing or not yet have their Down state.
void TCustomZpImBtn::GroupRepair()
{
    TWinControl *P = Parent();
    if (ComponentState().Contains(csLoading) || !P || FGroupIndex < 0)
        return;
    bool Others = false, AnyDown = false, AllDown = true;
    for (int I = 0; I < P->ControlCount(); ++I) {
        if (!IsGroupMember(P->Controls(I)))
            continue;
        auto *B = static_cast<TCustomZpImBtn *>(P->Controls(I));
        // Siblings that allow all down are left out of the count, so one of them being down does
        // not satisfy the need for a pressed button here, although it does in GroupUpdate.
        if (B->AllowAllDown())
            continue;
        Others = true;
        AnyDown = AnyDown || B->Down();
        AllDown = AllDown && B->Down();
    }
    // With no button down, this one is pressed. Otherwise it is released only if it and all
    // counted siblings are down: two of two down releases this one, two of three down changes
    // nothing. Others guards against AllDown keeping its initial true when no sibling was counted.
    if (!AllowAllUp() && !Down() && !AnyDown) {
        if (Others || AllowAllDown())
            SetDown(true);
    } else if (!AllowAllDown() && Down() && Others && AllDown) {
        SetDown(false);
    }
}

// ---- properties

void TCustomZpImBtn::SetCaption2(const QString &Value)
{
    if (FCaption2 == Value)
        return;
    FCaption2 = Value;
    // The caption object keeps its own text, so it must be updated along with the field.
    FCaption2Info->CaptionText()->SetValue(Value);
    Repaint();
}

void TCustomZpImBtn::SetImageListForControlType(TCoreImageListType Value)
{
    if (FImageListForControlType == Value)
        return;
    FImageListForControlType = Value;
    FCaptionInfo->CaptionText()->SetImageListForControlType1(Value);
    FCaption2Info->CaptionText()->SetImageListForControlType1(Value);
    Invalidate();
}

void TCustomZpImBtn::SetImageListForControl(TZpImageList *Value)
{
    if (FImageListForControl)
        FImageListForControl->RemoveFreeNotification(this);
    FImageListForControl = Value;
    // Free notification makes the list report its destruction to Notification, which clears the
    // pointers here and in both captions. The old list is unsubscribed first so that it no longer
    // reports to this button.
    if (Value)
        Value->FreeNotification(this);
    FCaptionInfo->CaptionText()->SetImageList(Value);
    FCaption2Info->CaptionText()->SetImageList(Value);
    Invalidate();
    DoSetImageListForControl();
}

void TCustomZpImBtn::SetDropDownMenu(TPopupMenu *Value)
{
    if (FDropDownMenu == Value)
        return;
    if (FDropDownMenu)
        FDropDownMenu->RemoveFreeNotification(this);
    FDropDownMenu = Value;
    if (Value)
        Value->FreeNotification(this);
    Invalidate();
}

void TCustomZpImBtn::SetImageIndex(TZpImageIndex Value)
{
    // Set before the equality test, so assigning the value already held also counts as an explicit
    // choice; SetModalResult depends on this flag.
    FImageIndexLoaded = true;
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Invalidate();
}

// Word wrap is owned by the first caption, so the set is refreshed from it before it is returned.
// The setters that start from Options() therefore do not write back an outdated flag.
TZpImBtnOptions TCustomZpImBtn::Options()
{
    if (FCaptionInfo->WordWrap())
        FOptions.Include(aiboWordWrap);
    else
        FOptions.Exclude(aiboWordWrap);
    return FOptions;
}

void TCustomZpImBtn::SetOptions(TZpImBtnOptions Value)
{
    if (Value == FOptions)
        return;
    const TZpImBtnOptions Old = FOptions;
    FOptions = Value;
    // The core's structures matter only to a button that is both default and blinking; losing
    // either option takes it out.
    if (!(Value.Contains(aiboDefault) && Value.Contains(aiboBlink)))
        if (TZpCore *Core = GetZpCore(true))
            Core->RemoveFromStructures(this);
    if (Old.Contains(aiboWordWrap) != Value.Contains(aiboWordWrap))
        FCaptionInfo->SetWordWrap(Value.Contains(aiboWordWrap));
    Invalidate();
    // The form passes this message on to its controls, and each button then works out aibsActive
    // again in CMFocusChanged. Without it a changed aiboDefault would take effect only at the next
    // change of focus.
    if (HandleAllocated())
        if (TCustomForm *F = GetParentForm(this, true))
            F->Perform(CM_FOCUSCHANGED, 0, LPARAM(F->ActiveControl()));
    GroupRepair();
}

void TCustomZpImBtn::SetBlink(bool Value)
{
    TZpImBtnOptions O = Options();
    SetOptions(Value ? O.Include(aiboBlink) : O.Exclude(aiboBlink));
}

void TCustomZpImBtn::SetDefault(bool Value)
{
    TZpImBtnOptions O = Options();
    SetOptions(Value ? O.Include(aiboDefault) : O.Exclude(aiboDefault));
}

void TCustomZpImBtn::SetWordWrap(bool Value)
{
    TZpImBtnOptions O = Options();
    SetOptions(Value ? O.Include(aiboWordWrap) : O.Exclude(aiboWordWrap));
}

void TCustomZpImBtn::SetAllowAllUp(bool Value)
{
    // Written straight into FOptions, without the core, focus and repaint steps of SetOptions; the
    // group check is what this option needs.
    Value ? FOptions.Include(aiboAllowAllUp) : FOptions.Exclude(aiboAllowAllUp);
    GroupRepair();
}

void TCustomZpImBtn::SetAllowAllDown(bool Value)
{
    Value ? FOptions.Include(aiboAllowAllDown) : FOptions.Exclude(aiboAllowAllDown);
    GroupRepair();
}

void TCustomZpImBtn::SetCancel(bool Value)
{
    if (Cancel() == Value)
        return;
    Value ? FOptions.Include(aiboCancel) : FOptions.Exclude(aiboCancel);
    Invalidate();
}

void TCustomZpImBtn::SetDisableFocus(bool Value)
{
    Value ? FOptions.Include(aiboDisableFocus) : FOptions.Exclude(aiboDisableFocus);
}

// Changes this button alone. Siblings are handled by GroupUpdate and GroupRepair, which call this
// method and count on it not to call them back.
void TCustomZpImBtn::SetDown(bool Value)
{
    if (Down() == Value)
        return;
    Value ? FStates.Include(aibsDown) : FStates.Exclude(aibsDown);
    Invalidate();
}

TZpButtonLayout TCustomZpImBtn::LayoutRule(TZpButtonLayout Value)
{
    // With both captions empty the layout is forced to blGlyphLeft. During loading an empty
    // caption may just not have been read, so the value is kept and Loaded applies the rule later.
    if (!ComponentState().Contains(csLoading) && FCaption2.isEmpty() && Caption().isEmpty())
        return blGlyphLeft;
    return Value;
}

void TCustomZpImBtn::SetLayout(TZpButtonLayout Value)
{
    Value = LayoutRule(Value);
    if (FLayout == Value)
        return;
    FLayout = Value;
    if (!ComponentState().Contains(csLoading)) {
        SetBounds(Left(), Top(), Width(), Height());
        Invalidate();
    }
}

void TCustomZpImBtn::SetBtnStyle(TZpBtnStyle Value)
{
    if (FBtnStyle == Value)
        return;
    FBtnStyle = Value;
    Invalidate();
}

void TCustomZpImBtn::SetModalResult(int Value)
{
    FModalResult = Value;
    // During loading an image index already read from the form wins: index 12 followed by mrOk
    // stays 12. In the opposite order mrOk first gives 96 and the stored 12 then replaces it.
    // Outside loading a new modal result replaces the image in both cases.
    if (!(ComponentState().Contains(csLoading) && FImageIndexLoaded)) {
        const bool Loaded = FImageIndexLoaded;
        SetImageIndex(ZpImBtnDefaultImage(Value));
        // The image of the modal result is no image of the form's own.
        FImageIndexLoaded = Loaded;
    }
}

void TCustomZpImBtn::SetGroupIndex(int Value)
{
    if (FGroupIndex == Value)
        return;
    FGroupIndex = Value;
    Invalidate();
}

void TCustomZpImBtn::SetHideFocusRect(bool Value)
{
    if (FHideFocusRect == Value)
        return;
    FHideFocusRect = Value;
    Invalidate();
}

// ---- overrides

void TCustomZpImBtn::Click()
{
    // Clicks take effect through Press, which runs the click handler.
}

void TCustomZpImBtn::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TZpControlWithReadOnlyWithCanvas::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomZpImBtn::Loaded()
{
    TZpControlWithReadOnlyWithCanvas::Loaded();
    // The options have now been read, so the active state can follow Default(); later focus
    // changes correct it in CMFocusChanged.
    Default() ? FStates.Include(aibsActive) : FStates.Exclude(aibsActive);
    FLayout = LayoutRule(FLayout);
    SetBounds(Left(), Top(), Width(), Height());
}

void TCustomZpImBtn::Notification(TComponent *AComponent, TOperation Operation)
{
    TZpControlWithReadOnlyWithCanvas::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // The list is being destroyed, so the pointers are cleared directly instead of through the
    // setter, which would call back into it.
    if (AComponent == FImageListForControl) {
        FImageListForControl = nullptr;
        FCaptionInfo->CaptionText()->SetImageList(nullptr);
        FCaption2Info->CaptionText()->SetImageList(nullptr);
        Invalidate();
    }
    if (AComponent == FDropDownMenu) {
        FDropDownMenu = nullptr;
        Invalidate();
    }
}

void TCustomZpImBtn::CreateWnd()
{
    TZpControlWithReadOnlyWithCanvas::CreateWnd();
    Default() ? FStates.Include(aibsActive) : FStates.Exclude(aibsActive);
}

void TCustomZpImBtn::StyleChanged()
{
    if (ComponentState().Contains(csLoading))
        return;
    SetBounds(Left(), Top(), Width(), Height());
    Invalidate();
}

TZpImageList *TCustomZpImBtn::GetAnyImageListForHint()
{
    if (FImageListForControl)
        return FImageListForControl;
    return GetCoreZpImageList(ImageListForHintType());
}

void TCustomZpImBtn::DoMouseLeave()
{
    FStates.Exclude(aibsMouseInsideButton);
    FStates.Exclude(aibsMouseInsideDropMark);
    TZpControlWithReadOnlyWithCanvas::DoMouseLeave();
    Invalidate();
}

// ---- messages

void TCustomZpImBtn::WndProc(TMessage &Message)
{
    // Brings the lock flag up to date before each message is handled, so the handlers below can
    // test the flag alone.
    ClickLocked() ? FStates.Include(aibsTimeBlockProgress) : FStates.Exclude(aibsTimeBlockProgress);
    // The focus is taken before the base class sees the click. A handler that sets
    // DisableThisMessage swallows the click completely: no focus and no press.
    if (!Focused() && (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK)) {
        bool DisableThisMessage = false;
        if (OnBeforeSetFocus)
            OnBeforeSetFocus(this, DisableThisMessage);
        if (!DisableThisMessage && !ClickLocked() && CanFocus() && !DisableFocus())
            SetFocus();
        if (DisableThisMessage)
            return;
    }
    TZpControlWithReadOnlyWithCanvas::WndProc(Message);
}

void TCustomZpImBtn::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    // Reports the background as erased, which avoids flicker because Paint draws the body itself.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case CM_WANTSPECIALKEY:
        // Down on a drop-down button opens its menu instead of moving the focus.
        if (Message.WParam == VK_DOWN && FBtnStyle != absNormal && FStates.Contains(aibsActive) &&
            !KeyDataToShiftState(Message.LParam).Contains(ssAlt)) {
            // A non-zero result asks for the key to be delivered as an ordinary key press, which
            // WMKeyDown turns into the menu. Alt+Down is left out because CMDialogKey handles it.
            Message.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TZpControlWithReadOnlyWithCanvas::Dispatch(Message);
}

void TCustomZpImBtn::UpdateHotState(TPoint P)
{
    FStates.Exclude(aibsMouseInsideButton);
    FStates.Exclude(aibsMouseInsideDropMark);
    if (P.X >= 0 && P.Y >= 0 && P.X < Width() && P.Y < Height()) {
        int W = 0;
        if (FBtnStyle == absComboDropDown)
            if (std::unique_ptr<TZpStyleComponent> C = PrepareStyleComponent(nullptr))
                W = C->GetSXc();
        // In a combo button the mark takes the right W pixels: with width 100 and W 20, X 79 is in
        // the button and X 80 in the mark. For absDropDown the whole surface counts as the mark.
        const bool InButton = FBtnStyle == absNormal || (FBtnStyle == absComboDropDown && P.X < Width() - W);
        FStates.Include(InButton ? aibsMouseInsideButton : aibsMouseInsideDropMark);
    }
    // Leaving the mark also ends the recorded menu state, so the next click on the mark opens the
    // menu instead of closing it.
    if (!FStates.Contains(aibsMouseInsideDropMark))
        CancelMenu();
}

void TCustomZpImBtn::TakeFocus()
{
    if (!DisableFocus() && CanFocus() && !Focused())
        SetFocus();
}

void TCustomZpImBtn::WMLButtonDown(TMessage &Message)
{
    // A click refused here does not set aibsWholePressed, so its release does not press the button
    // even if the lock has run out by then.
    if (ClickLocked() || FStates.Contains(aibsTimeBlockProgress)) {
        FStates.Include(aibsTimeBlockProgress);
        return;
    }
    UpdateHotState(SmallPointToPoint(Message.LParam));
    FStates.Contains(aibsMouseInsideDropMark) ? FStates.Include(aibsDropMarkPressed)
                                               : FStates.Exclude(aibsDropMarkPressed);
    Repaint();
    if (!FStates.Contains(aibsMouseInsideDropMark)) {
        TZpControlWithReadOnlyWithCanvas::WMLButtonDown(Message);
    } else if (FStates.Contains(aibsMenuPoppedUp) || !FDropDownMenu || !(Message.WParam & MK_LBUTTON)) {
        CancelMenu();
        Repaint();
    } else {
        ShowDropDownMenu();
    }
    // WMLButtonUp presses only if this flag is set, so a click must begin on the button part, not
    // on the drop mark.
    FStates.Contains(aibsMouseInsideButton) ? FStates.Include(aibsWholePressed) : FStates.Exclude(aibsWholePressed);
}

void TCustomZpImBtn::WMLButtonUp(TMessage &Message)
{
    // Runs on both the normal and the failing way out, so an exception from Press does not leave
    // the button drawn as pressed. It uses the button after Press, so a click handler must not
    // delete the button directly.
    const auto Finally = [this] {
        FStates.Exclude(aibsWholePressed);
        FStates.Exclude(aibsDropMarkPressed);
        FStates.Exclude(aibsTimeBlockProgress);
        Repaint();
    };
    try {
        if (!FStates.Contains(aibsTimeBlockProgress)) {
            UpdateHotState(SmallPointToPoint(Message.LParam));
            Repaint();
            TZpControlWithReadOnlyWithCanvas::WMLButtonUp(Message);
            TPoint P;
            // The cursor is read again after the base handler, so the decision uses where the
            // mouse is now; releasing outside the button cancels the click.
            GetCursorPos(P);
            P = ScreenToClient(P);
            if (FStates.Contains(aibsWholePressed) && P.X >= 0 && P.Y >= 0 && P.X < Width() && P.Y < Height())
                Press();
        }
    } catch (...) {
        Finally();
        throw;
    }
    Finally();
}

void TCustomZpImBtn::WMMouseMove(TMessage &Message)
{
    if (FStates.Contains(aibsTimeBlockProgress))
        return;
    TZpControlWithReadOnlyWithCanvas::WMMouseMove(Message);
    UpdateHotState(SmallPointToPoint(Message.LParam));
    Invalidate();
}

// Callers must have checked that FDropDownMenu is set, since it is used here before the later
// test. The menu opens at the button's lower left corner.
void TCustomZpImBtn::ShowDropDownMenu()
{
    InitToolMenuKeyHooks(this);
    const TPoint At = ClientToScreen(TPoint(0, Height()));
    FStates.Include(aibsMenuPoppedUp);
    Repaint();
    FDropDownMenu->SetPopupComponent(this);
    if (OnBeforeDropDownPopup)
        OnBeforeDropDownPopup(this);
    // The menu is modal; when it has closed (an item chosen, Esc, a click elsewhere) its state
    // goes with it.
    try {
        // Tested again because OnBeforeDropDownPopup may have removed or freed the menu.
        if (FDropDownMenu)
            FDropDownMenu->Popup(At.X, At.Y);
    } catch (...) {
        CancelMenu();
        Invalidate();
        throw;
    }
    // The state is cleared before OnAfterDropDownPopup, so its handler sees the menu as closed and
    // can open it again. After an exception that handler is not called.
    CancelMenu();
    Invalidate();
    if (OnAfterDropDownPopup)
        OnAfterDropDownPopup(this);
}

// Keyboard counterpart of a click on the drop mark: opens the menu, or resets the state if it is
// open or there is none. Both ways end in CancelMenu, which clears the mark set here.
void TCustomZpImBtn::DropDownStep()
{
    FStates.Include(aibsDropMarkPressed);
    FStates.Exclude(aibsWholePressed);
    Repaint();
    if (FStates.Contains(aibsMenuPoppedUp) || !FDropDownMenu) {
        CancelMenu();
        Repaint();
    } else {
        ShowDropDownMenu();
    }
}

void TCustomZpImBtn::CMDialogKey(TMessage &Message)
{
    if (Visible() && CanFocus()) {
        const WORD Key = WORD(Message.WParam);
        const TShiftState Shift = KeyDataToShiftState(Message.LParam);
        // Enter and Space belong to the active button, which may be the default one without having
        // the focus; Esc belongs to a button with aiboCancel. A result of 1 stops the form from
        // offering the key to other controls.
        if (NoModifier(Shift) && ((FStates.Contains(aibsActive) && (Key == VK_RETURN || Key == VK_SPACE)) ||
                                   (Key == VK_ESCAPE && Cancel()))) {
            TakeFocus();
            Press();
            Message.Result = 1;
            return;
        }
        if (Key == VK_DOWN && Shift.Contains(ssAlt) && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) &&
            Focused()) {
            DropDownStep();
            Message.Result = 1;
            return;
        }
    }
    TZpControlWithReadOnlyWithCanvas::CMDialogKey(Message);
}

void TCustomZpImBtn::WMKeyDown(TMessage &Message)
{
    const WORD Key = WORD(Message.WParam);
    const TShiftState Shift = KeyDataToShiftState(Message.LParam);
    if (Key == VK_DOWN && FBtnStyle != absNormal && FStates.Contains(aibsActive)) {
        // A zero key code keeps the key from being acted on again after this handler.
        Message.WParam = 0;
        DropDownStep();
        return;
    }
    if (Visible() && CanFocus() && Key == VK_SPACE && NoModifier(Shift) && FStates.Contains(aibsActive) &&
        !FStates.Contains(aibsWholePressed)) {
        // The flag blocks the repeated key messages of a held Space, so it presses once; WMKeyUp
        // or the loss of focus clears it. It must be set before Press, whose handler may process
        // messages.
        FStates.Include(aibsWholePressed);
        Message.WParam = 0;
        TakeFocus();
        try {
            Press();
        } catch (...) {
            Repaint();
            throw;
        }
        Repaint();
        return;
    }
    TZpControlWithReadOnlyWithCanvas::WMKeyDown(Message);
}

void TCustomZpImBtn::WMKeyUp(TMessage &Message)
{
    if (Visible() && CanFocus() && WORD(Message.WParam) == VK_SPACE &&
        NoModifier(KeyDataToShiftState(Message.LParam)) && FStates.Contains(aibsActive)) {
        FStates.Exclude(aibsWholePressed);
        Repaint();
    }
    TZpControlWithReadOnlyWithCanvas::WMKeyUp(Message);
}

void TCustomZpImBtn::CMDialogChar(TMessage &Message)
{
    // Upper-cased so that Alt+s and Alt+S match the same entry. The second caption's list is
    // consulted only if the first does not hold the character.
    const QChar C = QChar(char16_t(Message.WParam)).toUpper();
    QString Accels = FCaptionInfo->AcceleratorList();
    if (!Accels.contains(C))
        Accels = FCaption2Info->AcceleratorList();
    const TShiftState Shift = KeyDataToShiftState(Message.LParam);
    if (Accels.contains(C) && Visible() && Enabled() && CanFocus() && Shift.Contains(ssAlt) &&
        !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) {
        // A read-only button still consumes its accelerator, so the key does not go on to another
        // control.
        if (!ReadOnly())
            Press();
        Message.Result = 1;
        return;
    }
    TZpControlWithReadOnlyWithCanvas::CMDialogChar(Message);
}

void TCustomZpImBtn::CMFocusChanged(TMessage &Message)
{
    auto *Focused = reinterpret_cast<TControl *>(Message.LParam);
    // If a button of this class has the focus, it alone is active; otherwise the default one is.
    // With the focus in an edit box Enter goes to OK, and once the focus moves to Storno it goes
    // there. A null control counts as no button.
    const bool Active = dynamic_cast<TCustomZpImBtn *>(Focused) ? Focused == this : Default();
    Active ? FStates.Include(aibsActive) : FStates.Exclude(aibsActive);
    TZpControlWithReadOnlyWithCanvas::CMFocusChanged(Message);
    if (!Active)
        FStates.Exclude(aibsWholePressed);
    Invalidate();
}

void TCustomZpImBtn::WMKillFocus(TMessage &Message)
{
    TZpControlWithReadOnlyWithCanvas::WMKillFocus(Message);
    // The release of a held Space would go to the newly focused control, so the pressed state has
    // to end here.
    FStates.Exclude(aibsWholePressed);
    Invalidate();
}

void TCustomZpImBtn::CMTextChanged(TMessage &Message)
{
    TZpControlWithReadOnlyWithCanvas::CMTextChanged(Message);
    FCaptionInfo->CaptionText()->SetValue(Caption());
    if (!ComponentState().Contains(csLoading) && Caption().isEmpty())
        FLayout = LayoutRule(FLayout);
    Repaint();
}

void TCustomZpImBtn::CMHintShow(TMessage &Message)
{
    auto *Info = reinterpret_cast<THintInfo *>(Message.LParam);
    const QString Hint = GetComponentHint();
    if (Info) {
        Info->HintData = this;
        if (!Hint.isEmpty())
            Info->HintStr = Hint;
    }
    // A non-zero result suppresses the hint window, so a button without hint text shows none.
    Message.Result = Hint.isEmpty() ? 1 : 0;
}

// ---- painting

std::unique_ptr<TZpStyleComponent> TCustomZpImBtn::PrepareStyleComponent(TCanvas *Canvas)
{
    // Returns null when there is no style class, which every caller must test. With a null canvas
    // the component serves for measuring only, and the default, focus and blink states are not
    // passed.
    const TZpStyleComponentClass Class = GetStyleComponent(this);
    if (!Class)
        return nullptr;
    const TPoint OnScreen = GetMouseCursorPosOnScreen();
    const TPoint InClient = ScreenToClient(OnScreen);
    // Measuring needs no drawn object: no buffer is made for it.
    std::unique_ptr<TZpStyleComponent> C(Class.Create(this, Canvas ? this : nullptr, ClientRect(), Canvas, OnScreen,
        InClient, Canvas ? int(clNone) : 0xF0F0F0, 0));
    C->SetControlIsVisible(Visible());
    C->SetControlIsEnabled(Enabled());
    if (Canvas) {
        C->SetControlIsDefault(Default());
        C->SetControlIsFocusedOnForeground(Focused() && !FHideFocusRect);
        C->SetControlIsBlinking(Blink());
    }
    C->SetControlIsReadOnly(ReadOnly());
    TZpStyleComponentParts Pressed;
    switch (FBtnStyle) {
    case absNormal:
        if (FStates.Contains(aibsWholePressed))
            Pressed = cZpNineSlices;
        break;
    // An open menu marks the right column and the divider as pressed, a held button the left parts
    // and the divider. The menu is tested first, so it wins if both flags are set.
    case absComboDropDown:
        if (FStates.Contains(aibsMenuPoppedUp))
            Pressed = {cpTR, cpDivider, cpC2, cpR, cpBR};
        else if (FStates.Contains(aibsWholePressed))
            Pressed = {cpTL, cpT, cpL, cpC, cpDivider, cpBL, cpB};
        break;
    case absDropDown:
        if (FStates.Contains(aibsMenuPoppedUp))
            Pressed = cZpNineSlices;
        break;
    }
    C->SetControlPressedParts(Pressed);
    C->SetControlHasTabStopWanted(TabStopWanted());
    C->SetButtonIsCancel(Cancel());
    C->SetButtonIsDown(Down());
    C->SetButtonStyle(FBtnStyle);
    C->SetControlImageList1(FImageListForControl);
    C->SetControlImageIndex1(FImageIndex);
    C->SetControlImageLayout1(FLayout);
    C->SetControlImageListType1(FImageListForControlType);
    C->SetControlImageIndex2(-1);
    C->SetControlImageLayout2(blGlyphRightTop);
    C->SetControlImageListType2(ilt16);
    C->SetControlCanCenterImage1(true);
    C->SetControlImageCanLimitSizeWhenCentered1(false);
    // An empty caption is passed as null, so it takes no part in layout or painting. The pointers
    // stay owned by the button, so the component must not outlive it.
    C->SetControlCaptionInfo1(Caption().isEmpty() ? nullptr : FCaptionInfo.get());
    C->SetControlCaptionInfo2(FCaption2.isEmpty() ? nullptr : FCaption2Info.get());
    C->SetControlActualWidth(ClientWidth());
    C->SetControlActualHeight(ClientHeight());
    if (TWinControl *P = Parent()) {
        C->SetControlParentWidth(P->ClientWidth());
        C->SetControlParentHeight(P->ClientHeight());
        C->SetControlZeroPointInParent(ClientToParent(TPoint(0, 0)));
    }
    C->SetControlAlign(Align());
    C->SetControlAutoSizeType(asNone);
    return C;
}

void TCustomZpImBtn::Paint()
{
    if (Width() <= 0 || Height() <= 0 || !Visible())
        return;
    std::unique_ptr<TZpStyleComponent> C = PrepareStyleComponent(Canvas());
    if (!C)
        return;
    QString HotURL;
    // The order gives the stacking: body at the bottom, captions above it, icons on top.
    // DrawToCanvas comes last, because it brings the finished picture to the control's canvas.
    C->DrawBody();
    C->BeginPaintTopParts();
    C->PaintCaptions(nullptr, HotURL);
    C->BeginPaintOverlayParts();
    C->PaintIcons(nullptr);
    C->DrawToCanvas();
}

// ---- presets

TZpButtonOk::TZpButtonOk(TComponent *AOwner) : TCustomZpImBtn(AOwner)
{
    SetDefault(true);
    SetModalResult(mrOk);
    SetCaption(QStringLiteral("&OK"));
    // SetModalResult has already chosen 96; this call also marks the index as explicit, so a modal
    // result read from the form does not replace the image.
    SetImageIndex(96);
}

TZpButtonCancel::TZpButtonCancel(TComponent *AOwner) : TCustomZpImBtn(AOwner)
{
    SetCancel(true);
    SetModalResult(mrCancel);
    SetCaption(QStringLiteral("&Storno"));
    // As in TZpButtonOk, repeats the image of mrCancel to mark it as an explicit choice.
    SetImageIndex(95);
}
