/*
 * Implements a check box that works alone or with sibling boxes of the same parent that share its
 * group index, where -1 means no group. A click arrives through ChangeOnClick as SetChecked with
 * index 1, which applies the switch type's rules and may change siblings. Index 0 writes one box
 * directly; the rules and the bulk actions use it, so they do not set off the rules again.
 * Membership is not stored but found by scanning the parent's controls when needed. Hovering a
 * grouped box shows a select button, which opens the same bulk menu as the context menu.
 */
#include "package/controls/ZpCheckBox.h"

#include "package/controls/ZpZephroPopupCheck.h"
#include "package/foundation/ZpLng.h"
#include "package/visual/ZpCheckBoxChildren.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpPopupMenu.h"
#include "package/visual/ZpStyleComponent.h"

#include <QPointer>

#include <algorithm>

TZpCheckBox::TZpCheckBox(TComponent *AOwner) : TCustomZpRadioCheckControl(AOwner, -1) {}

TZpCheckBox::~TZpCheckBox()
{
    FreeCheckPopUp();
}

// With AllowGrayed the cycle runs unchecked, grayed, checked, unchecked. Without it, a box that
// code has set to grayed still leaves that state for checked.
TZpCheckState TZpCheckBox::NextState(TZpCheckState State, bool AllowGrayed)
{
    switch (State) {
    case acbUnchecked: return AllowGrayed ? acbGrayed : acbChecked;
    case acbChecked: return acbUnchecked;
    case acbGrayed: return acbChecked;
    }
    return acbUnchecked;
}

// Grayed counts as checked, so the group rules and CheckInvert treat a grayed box as set.
bool TZpCheckBox::GetChecked(int)
{
    return FState != acbUnchecked;
}

// Disabled and read-only siblings are included, unlike in Affected, so the switch rules can change
// them too. A box without a parent gets an empty list.
std::vector<TZpCheckBox *> TZpCheckBox::OtherMembers()
{
    std::vector<TZpCheckBox *> L;
    for (int i = 0; Parent() && i < Parent()->ControlCount(); ++i) {
        auto *B = dynamic_cast<TZpCheckBox *>(Parent()->Controls(i));
        if (B && B != this && B->GroupIndex() == GroupIndex())
            L.push_back(B);
    }
    return L;
}

void TZpCheckBox::SetChecked(int Index, bool Value)
{
    bool Refused = false;
    // Value is ignored here and the state just steps on. For a grayed box ChangeOnClick passes
    // false, yet NextState makes it checked.
    if (Index == 1 && (GroupIndex() == -1 || FSwitchType == stCheckBox)) {
        FState = NextState(FState, FAllowGrayed);
    } else {
        if (Index == 1) {
            const std::vector<TZpCheckBox *> Others = OtherMembers();
            const bool AnyOtherChecked =
                std::any_of(Others.begin(), Others.end(), [](TZpCheckBox *B) { return B->GetChecked(0); });
            // Index 0 matters: with index 1 each sibling would apply the group rules itself and
            // change this box and the others in turn.
            auto SetOthers = [&Others](bool V) {
                for (TZpCheckBox *B : Others)
                    B->SetChecked(0, V);
            };
            switch (FSwitchType) {
            // Checking this box clears the others. Unchecking it is turned back into checking when
            // no other box is set, so a click cannot empty the group.
            case stRadioButton:
                if (Value)
                    SetOthers(false);
                else if (!AnyOtherChecked)
                    Value = true;
                break;
            // Others are never touched; only clearing the last checked box is prevented, by
            // forcing Value back to true.
            case stGroup:
            case stGroupReverse:
                if (!Value && !AnyOtherChecked)
                    Value = true;
                break;
            // Keeps exactly one box clear: clearing this one checks the rest, and a click on the
            // clear box is refused, since it would leave none clear. A refusal changes no state
            // and does not notify the parent.
            case stSwitch:
                if (!Value)
                    SetOthers(true);
                else
                    Refused = true;
                break;
            // Like stSwitch, but checking the clear box is allowed, so at most one box is clear
            // and the whole group may be checked.
            case stSwitchReverse:
                if (!Value)
                    SetOthers(true);
                break;
            case stCheckBox: break;
            }
        }
        if (!Refused)
            FState = Value ? acbChecked : acbUnchecked;
    }
    if (!Refused)
        if (auto *P = dynamic_cast<IZpCheckStatesParent *>(Parent()))
            P->CheckStatesChanged();
    Invalidate();
}

// Writes the state as given, grayed included, without group rules and without the
// CheckStatesChanged call that SetChecked makes to the parent.
void TZpCheckBox::SetState(TZpCheckState Value)
{
    FState = Value;
    Invalidate();
}

void TZpCheckBox::SetStateEnter(TZpCheckState Value)
{
    FStateEnter = Value;
    Invalidate();
}

void TZpCheckBox::SetSwitchType(TSwitchType Value)
{
    if (FSwitchType == Value)
        return;
    // Must be set before the repairs below, because SetChecked picks its rule by FSwitchType.
    FSwitchType = Value;
    // While a form is read its other boxes may not exist yet; the type shapes this box only.
    if (ComponentState().Contains(csLoading) || IsDestroying() || !Parent() || GroupIndex() == -1)
        return;
    int Count = 1, CheckedCount = GetChecked(0) ? 1 : 0;
    for (TZpCheckBox *B : OtherMembers()) {
        // The field is written directly: calling SetSwitchType on each sibling would make every
        // one of them start its own repair of the group.
        B->FSwitchType = Value;
        ++Count;
        if (B->GetChecked(0))
            ++CheckedCount;
    }
    switch (Value) {
    // Any count other than all but one is repaired by clearing this box, which checks the rest.
    // With 4 boxes and 2 checked, 2 differs from 3, so this box ends clear and the other three
    // checked.
    case stSwitch:
        if (CheckedCount != Count - 1)
            SetChecked(1, false);
        break;
    // Two calls are needed: the first checks the others while clearing this box, the second checks
    // this one as well. With 4 boxes and 1 checked, 1 is below 3 and all four end checked.
    case stSwitchReverse:
        if (CheckedCount < Count - 1) {
            SetChecked(1, false);
            SetChecked(1, true);
        }
        break;
    // Only a surplus is repaired, with this box as the one kept; a group with nothing checked
    // stays that way until a click.
    case stRadioButton:
        if (CheckedCount > 1)
            SetChecked(1, true);
        break;
    case stGroup:
    case stGroupReverse:
        if (CheckedCount == 0)
            SetChecked(1, true);
        break;
    case stCheckBox: break;
    }
}

void TZpCheckBox::ChangeOnClick()
{
    SetChecked(1, !GetChecked(0));
}

// ---- painting

void TZpCheckBox::Paint()
{
    PaintWith(
        [](TZpStyleComponent &P) {
            QString HotURL;
            P.BeginPaintTopParts();
            P.PaintCaptions(nullptr, HotURL);
            P.BeginPaintOverlayParts();
            P.DrawToCanvas();
        },
        [this](TZpStyle &S) { S.DrawCheckBox(Canvas()); });
    if (!FSelectBtnVisible)
        return;
    Canvas()->Pen()->SetStyle(psSolid);
    Canvas()->Pen()->SetWidth(1);
    PaintBoxAsButton(Canvas(), FSelectBtnRect, clWhite, 0);
    if (TZpImageList *L = GetCoreZpImageList(ImageListForControlType()))
        L->DrawBetter(Canvas(), FSelectBtnRect.Left, FSelectBtnRect.Top + (FSelectBtnRect.Height() - L->Height()) / 2,
            132, Enabled(), false, false);
}

// ---- select button

bool TZpCheckBox::StrictlyInSelectButton(int X, int Y) const
{
    return FSelectBtnVisible && ZpStrictlyInside(FSelectBtnRect, X, Y);
}

void TZpCheckBox::PutHintBack()
{
    if (!FHintSaved)
        return;
    FHintSaved = false;
    SetHint(FSavedHint);
}

// Runs on each mouse move: inside the button the filter hint replaces the box's own, outside it
// the own hint returns.
void TZpCheckBox::UpdateSelectHint(int X, int Y)
{
    if (!StrictlyInSelectButton(X, Y)) {
        PutHintBack();
        return;
    }
    const QString Text = sTxtCoolPanelFiltrovat;
    if (Hint() == Text)
        return;
    // The own hint is saved once per swap, so a later pass cannot overwrite it with a replacement
    // text.
    if (!FHintSaved) {
        FSavedHint = Hint();
        FHintSaved = true;
    }
    CallApplicationHideHint();
    SetHint(Text);
    CallApplicationActivateHint(OriginalClientToScreen(TPoint(X, Y)));
}

void TZpCheckBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomZpRadioCheckControl::MouseMove(Shift, X, Y);
    if (GroupIndex() == -1)
        return;
    // The rectangle is worked out only when the button appears. With a width of 100 and unscaled
    // pixels it spans 80 to 96 across and 0 to 16 down.
    if (!FSelectBtnVisible) {
        FSelectBtnRect = TRect(Width() - GetDPIpix(20), 0, Width() - GetDPIpix(4), GetDPIpix(16));
        FSelectBtnVisible = true;
        Repaint();
    }
    UpdateSelectHint(X, Y);
}

void TZpCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpRadioCheckControl::MouseUp(Button, Shift, X, Y);
    if (StrictlyInSelectButton(X, Y))
        PopUpAtCursor();
}

void TZpCheckBox::DoMouseLeave()
{
    TCustomZpRadioCheckControl::DoMouseLeave();
    if (FSelectBtnVisible) {
        FSelectBtnVisible = false;
        Repaint();
    }
    PutHintBack();
}

// ---- bulk menu

void TZpCheckBox::PopUpAtCursor()
{
    const TPoint P = GetMouseCursorPosOnScreen();
    iCreatePopUp()->Popup(P.X, P.Y);
}

void TZpCheckBox::WMContextMenu(TMessage &Message)
{
    if (CanFocus())
        SetFocus();
    const TPoint Cursor = GetMouseCursorPosOnScreen();
    // A popup menu assigned to the box takes precedence, and the cursor must be over the client
    // area; otherwise the base class handles the message. Result 1 marks it as handled.
    if (!PopupMenu() && ClientRect().Contains(ScreenToClient(Cursor))) {
        PopUpAtCursor();
        Message.Result = 1;
        return;
    }
    TCustomZpRadioCheckControl::WMContextMenu(Message);
}

std::vector<TZpCheckBox *> TZpCheckBox::Affected()
{
    std::vector<TZpCheckBox *> L;
    if (GroupIndex() == -1) {
        if (Editable())
            L.push_back(this);
        return L;
    }
    for (int i = 0; Parent() && i < Parent()->ControlCount(); ++i) {
        auto *B = dynamic_cast<TZpCheckBox *>(Parent()->Controls(i));
        if (B && B->GroupIndex() == GroupIndex() && B->Editable())
            L.push_back(B);
    }
    return L;
}

TZpPopupMenu *TZpCheckBox::iCreatePopUp()
{
    // The menu may outlive the box (it is shared): its handlers reach the box through a guarded
    // pointer and skip a box that is gone.
    const QPointer<TZpCheckBox> Self(this);
    auto Handler = [Self](void (TZpCheckBox::*Action)(TObject *)) -> TNotifyEvent {
        return [Self, Action](TObject *Sender) {
            if (Self)
                (Self.data()->*Action)(Sender);
        };
    };
    return CreateCheckPopUp(Editable(), !Affected().empty(), Handler(&TZpCheckBox::CheckOnlyOne),
        Handler(&TZpCheckBox::CheckAllWithoutOne), Handler(&TZpCheckBox::CheckAll), Handler(&TZpCheckBox::CheckNone),
        Handler(&TZpCheckBox::CheckInvert));
}

// The list is taken once, before Change runs. However many boxes change, only this box raises the
// click and change events, and only once.
void TZpCheckBox::Bulk(const std::function<void(std::vector<TZpCheckBox *> &)> &Change)
{
    if (!Parent() || !CanChange())
        return;
    std::vector<TZpCheckBox *> L = Affected();
    Change(L);
    TControl::Click();
    DoChange();
}

void TZpCheckBox::SetAffected(bool Others, std::optional<bool> This)
{
    Bulk([this, Others, This](std::vector<TZpCheckBox *> &L) {
        // The list normally holds this box too, so its own value must be written last. For
        // CheckOnlyOne in a group of three, all three are cleared and then this one is checked.
        for (TZpCheckBox *B : L)
            B->SetChecked(0, Others);
        if (This && Editable())
            SetChecked(0, *This);
    });
}

void TZpCheckBox::CheckOnlyOne(TObject *)
{
    SetAffected(false, true);
}

void TZpCheckBox::CheckAllWithoutOne(TObject *)
{
    SetAffected(true, false);
}

void TZpCheckBox::CheckAll(TObject *)
{
    SetAffected(true, std::nullopt);
}

void TZpCheckBox::CheckNone(TObject *)
{
    SetAffected(false, std::nullopt);
}

void TZpCheckBox::CheckInvert(TObject *)
{
    Bulk([](std::vector<TZpCheckBox *> &L) {
        for (TZpCheckBox *B : L)
            B->SetChecked(0, !B->GetChecked(0));
    });
}
