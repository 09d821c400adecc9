// The bulk value and state operations of containers, forms and frames.
#include "package/visual/ZpValueOperations.h"

#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "package/visual/ZpPanelStyleCtrl.h"
#include "platform/Forms.h"
#include "platform/StringList.h"

#include <algorithm>

namespace {

using TControlList = TZpValueOperations::TControlList;

// A QPointer turns null when its control is destroyed, so a later control created at the same
// address does not match an old entry.
bool Remembered(const TControlList &List, const TControl *C)
{
    return std::any_of(List.begin(), List.end(), [C](const QPointer<TControl> &P) { return P.data() == C; });
}

// Removes each entry for the control, not just the first, so a control listed twice is gone after
// one call.
void Forget(TControlList &List, const TControl *C)
{
    List.erase(std::remove_if(List.begin(), List.end(), [C](const QPointer<TControl> &P) { return P.data() == C; }),
        List.end());
}

// The list kept right for a control whose state changes while the owner holds it: a control
// given the state back (Add) is remembered, one that loses it forgotten.
void KeepListRight(TControlList &List, TControl *C, bool Add)
{
    // The membership test comes first so that repeated calls with the same state neither add a
    // second entry nor search for one to erase.
    const bool In = Remembered(List, C);
    if (!In && Add)
        List.push_back(C);
    else if (In && !Add)
        Forget(List, C);
}

// The effective tab stop; a package control keeps the one the program wants beside it.
void SetTabStopOf(TWinControl *W, bool Value)
{
    if (auto *Z = dynamic_cast<TZpControl *>(W))
        Z->SetTabStop(Value);
    else
        W->SetTabStop(Value);
}

// A null list is allowed: the checks then give only their answer. With a list, the control goes
// along as the object of its line, so the caller can get from the caption back to the control.
void AddError(TStrings *ErrorList, TZpDataControl *C)
{
    if (ErrorList)
        ErrorList->AddObject(QLatin1Char('"') + C->GetCaptionForErrorReport() + QLatin1Char('"'), C);
}

// The edit inside a date-time picker belongs to the picker.
bool IsPickersOwnEdit(TControl *C)
{
    // The picker is expected two levels up, with one control between it and the edit. Both parents
    // are tested because a control not placed anywhere has none.
    return dynamic_cast<IZpEdit *>(C) && C->Parent() && C->Parent()->Parent() &&
           dynamic_cast<IZpDateTimePicker *>(C->Parent()->Parent());
}

} // namespace

// Owner is used without a null test and must outlive this object. OwnerReadOnly may be empty; the
// owner then counts as writable.
TZpValueOperations::TZpValueOperations(TWinControl *Owner, std::function<bool()> OwnerReadOnly)
    : FOwner(Owner), FOwnerReadOnly(std::move(OwnerReadOnly))
{
}

// ---------------------------------------------------------------------------------------------
// States of the direct children

void TZpValueOperations::SaveEnabledState()
{
    // Each save starts a new list, so a save needs its restore before the next one: a second save
    // in a row would find the children already disabled and remember none. Example: with A enabled
    // and B disabled the list holds A alone, and the restore enables A and leaves B disabled.
    FEnabledList.clear();
    for (int i = 0; i < FOwner->ControlCount(); ++i) {
        TControl *C = FOwner->Controls(i);
        if (C->Enabled())
            FEnabledList.push_back(C);
        // Must follow the test above, which would otherwise see the state just set here.
        C->SetEnabled(false);
    }
}

void TZpValueOperations::RestoreEnabledState()
{
    // Goes over the present children, not over the list, so a remembered control that has since
    // moved to another parent keeps the state it has there.
    for (int i = 0; i < FOwner->ControlCount(); ++i) {
        TControl *C = FOwner->Controls(i);
        if (Remembered(FEnabledList, C))
            C->SetEnabled(true);
    }
    FEnabledList.clear();
}

void TZpValueOperations::SaveReadOnlyState()
{
    // Works like SaveEnabledState, but the list holds the writable children, since those are the
    // ones to be made writable again. Children without a read-only state are passed over.
    FReadOnlyList.clear();
    for (int i = 0; i < FOwner->ControlCount(); ++i) {
        auto *C = dynamic_cast<TZpControlWithReadOnly *>(FOwner->Controls(i));
        if (!C)
            continue;
        if (!C->ReadOnly())
            FReadOnlyList.push_back(C);
        C->SetReadOnly(true);
    }
}

// A child that was read-only before the save is not in the list and stays read-only.
void TZpValueOperations::RestoreReadOnlyState()
{
    for (int i = 0; i < FOwner->ControlCount(); ++i) {
        auto *C = dynamic_cast<TZpControlWithReadOnly *>(FOwner->Controls(i));
        if (C && Remembered(FReadOnlyList, C))
            C->SetReadOnly(false);
    }
    FReadOnlyList.clear();
}

// ---------------------------------------------------------------------------------------------
// Tab stops

void TZpValueOperations::SaveTabStopState()
{
    // A filled list means that the stops are already taken away. The held test is the same one the
    // restore makes, so while the stops are held neither call changes a control or the list.
    if (TabStopsHeld() || !FTabStopList.empty())
        return;
    SaveTabStopWalk(FOwner);
}

void TZpValueOperations::RestoreTabStopState()
{
    // Returning here keeps the list, so a restore after the hold has ended still finds what was
    // saved.
    if (TabStopsHeld())
        return;
    RestoreTabStopWalk(FOwner);
    FTabStopList.clear();
}

// Goes down the tree depth first. Nested pages and panel boxes are told to save for themselves and
// are not entered, so their controls land in their own lists and not in this one.
void TZpValueOperations::SaveTabStopWalk(TWinControl *Parent)
{
    TWinControl *Active = nullptr;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        auto *W = dynamic_cast<TWinControl *>(Parent->Controls(i));
        if (!W)
            continue;
        if (auto *Pages = dynamic_cast<IZpCoolPages *>(W)) {
            Pages->SaveTabStopState();
            continue;
        }
        if (auto *Box = dynamic_cast<TCustomZpPanelBoxStyleCtrl *>(W)) {
            Box->SaveTabStopState();
            continue;
        }
        if (W->TabStop()) {
            FTabStopList.push_back(W);
            SetTabStopOf(W, false);
        }
        // Runs for controls without a tab stop too, because a plain parent that is no stop itself
        // may hold children that are.
        SaveTabStopWalk(W);
        // Asked after the deeper walk, which may itself have moved the focus. If it moved to a
        // later control of this level, that control is found focused in its turn and the focus is
        // passed on again.
        if (W->Focused())
            Active = W;
    }
    // Waits until the whole level is done: the search takes only controls with a tab stop, so
    // siblings whose stops were just taken away are no longer candidates.
    if (Active)
        HandFocusOn(Active);
}

// The focused control has left the tab order: the next one after it in the tab order of the
// owner's parent (of the owner itself when it stands alone) that can take the focus gets it.
void TZpValueOperations::HandFocusOn(TWinControl *Active)
{
    std::vector<TWinControl *> L;
    // Searching from the parent lets the focus leave the owner, whose own controls are just losing
    // their stops.
    TWinControl *Around = FOwner->Parent() ? FOwner->Parent() : FOwner;
    Around->GetTabOrderList(L);
    const int N = int(L.size());
    // With one entry or none there is no other control to go to.
    if (N <= 1)
        return;
    const auto It = std::find(L.begin(), L.end(), Active);
    // The search starts behind the active control and wraps round. Example: with 4 entries and the
    // active one at index 2, Start is 3 and the order is 3, 0, 1. If the active control is not in
    // the list, Start is 1 and the order is 1, 2, 3, 0.
    const int Start = It == L.end() ? 1 : int(It - L.begin()) + 1;
    for (int k = 0; k < N; ++k) {
        TWinControl *E = L[(Start + k) % N];
        // Back at the start without a candidate: the focus stays where it is.
        if (E == Active)
            return;
        if (E->TabStop() && E->CanFocus()) {
            E->SetFocus();
            return;
        }
    }
}

// Must take the same path as SaveTabStopWalk, with the same two kinds of container handled by
// themselves; otherwise controls remembered in one list would be looked up in another.
void TZpValueOperations::RestoreTabStopWalk(TWinControl *Parent)
{
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        auto *W = dynamic_cast<TWinControl *>(Parent->Controls(i));
        if (!W)
            continue;
        if (auto *Pages = dynamic_cast<IZpCoolPages *>(W)) {
            Pages->RestoreTabStopState();
            continue;
        }
        if (auto *Box = dynamic_cast<TCustomZpPanelBoxStyleCtrl *>(W)) {
            Box->RestoreTabStopState();
            continue;
        }
        // Controls that had no tab stop at the save are not in the list and do not gain one here.
        if (Remembered(FTabStopList, W))
            SetTabStopOf(W, true);
        RestoreTabStopWalk(W);
    }
}

void TZpValueOperations::FocusFirstItem()
{
    TCustomForm *Form = GetParentForm(FOwner);
    // Focus needs a form that is visible and has its window handle; before that the call does
    // nothing and is not made up for later.
    if (!Form || !Form->Visible() || !Form->HandleAllocated())
        return;
    std::vector<TWinControl *> L;
    FOwner->GetTabOrderList(L);
    // Only CanFocus is asked here, not TabStop, so a control outside the tab order can be chosen
    // as well.
    for (TWinControl *W : L)
        if (W->CanFocus()) {
            W->SetFocus();
            return;
        }
}

void TZpValueOperations::GetTabOrderListWithRecursionControl(std::vector<TWinControl *> &List, bool Recursive) const
{
    FOwner->GetTabOrderList(List);
    // The filter removes deeper descendants by their parent and keeps the tab order of those left.
    if (!Recursive)
        List.erase(std::remove_if(List.begin(), List.end(), [this](TWinControl *W) { return W->Parent() != FOwner; }),
            List.end());
}

// ---------------------------------------------------------------------------------------------
// Checks

bool TZpValueOperations::AreAllValuesEqualEnter(bool Rekurzivne, TStrings *ErrorList)
{
    // This check looks at the data controls and their modified state; the other two look at
    // labeled edits only.
    return Check(TCheck::EqualEnter, Rekurzivne, ErrorList);
}

bool TZpValueOperations::AreAllValuesValid(bool Rekurzivne, TStrings *ErrorList)
{
    return Check(TCheck::Valid, Rekurzivne, ErrorList);
}

bool TZpValueOperations::AreAllRequiredValuesFulfilled(bool Rekurzivne, TStrings *ErrorList)
{
    return Check(TCheck::Required, Rekurzivne, ErrorList);
}

bool TZpValueOperations::IsAnyComponentRequired(bool Rekurzivne)
{
    return Any(TAny::Required, Rekurzivne);
}

bool TZpValueOperations::IsAnyComponentChecking(bool Rekurzivne)
{
    return Any(TAny::Checking, Rekurzivne);
}

// Every failing leaf is listed, also after the first; a nested container is asked only while
// the answer is still true, and its answer becomes the answer.
bool TZpValueOperations::Check(TCheck Kind, bool Rekurzivne, TStrings *ErrorList)
{
    std::vector<TWinControl *> L;
    GetTabOrderListWithRecursionControl(L, Rekurzivne);
    bool Result = true;
    for (TWinControl *W : L) {
        if (auto *Pages = dynamic_cast<IZpCoolPages *>(W)) {
            // The nested answer is assigned, not combined, so it may be asked only while Result is
            // true: a later container that passes would otherwise turn an earlier failure back to
            // true. The failures of a skipped container are therefore not listed.
            if (Rekurzivne && Result)
                Result = Kind == TCheck::EqualEnter ? Pages->AreAllValuesEqualEnter(true, ErrorList)
                         : Kind == TCheck::Valid    ? Pages->AreAllValuesValid(true, ErrorList)
                                                    : Pages->AreAllRequiredValuesFulfilled(true, ErrorList);
            // Stands outside the condition, so a container that is not asked is not tested as a
            // leaf either.
            continue;
        }
        if (auto *Box = dynamic_cast<TCustomZpPanelBoxStyleCtrl *>(W)) {
            if (Rekurzivne && Result)
                Result = Kind == TCheck::EqualEnter ? Box->AreAllValuesEqualEnter(true, ErrorList)
                         : Kind == TCheck::Valid    ? Box->AreAllValuesValid(true, ErrorList)
                                                    : Box->AreAllRequiredValuesFulfilled(true, ErrorList);
            continue;
        }
        bool Fails = false;
        TZpDataControl *Leaf = nullptr;
        if (Kind == TCheck::EqualEnter) {
            Leaf = dynamic_cast<TZpDataControl *>(W);
            // The edit inside a picker is left out because the picker is asked as a control of its
            // own; a change would otherwise be listed twice.
            Fails = Leaf && !IsPickersOwnEdit(W) && Leaf->GetModified();
        } else if (auto *E = dynamic_cast<TZpLabeledEditControl *>(W)) {
            Leaf = E;
            // Empty alone is no failure: an optional empty edit passes, and so does a required one
            // that is filled.
            Fails = Kind == TCheck::Valid ? !E->Valid() : E->RequiredValue() && E->Empty();
        }
        // Fails implies a Leaf, so AddError gets a control. The loop goes on, so that the list
        // names the later failures too.
        if (Fails) {
            Result = false;
            AddError(ErrorList, Leaf);
        }
    }
    return Result;
}

bool TZpValueOperations::Any(TAny Kind, bool Rekurzivne)
{
    // Takes the same route as Check but stops at the first hit, since there is no list to
    // complete.
    std::vector<TWinControl *> L;
    GetTabOrderListWithRecursionControl(L, Rekurzivne);
    for (TWinControl *W : L) {
        if (auto *Pages = dynamic_cast<IZpCoolPages *>(W)) {
            if (Rekurzivne && (Kind == TAny::Required ? Pages->IsAnyComponentRequired(true)
                                                      : Pages->IsAnyComponentChecking(true)))
                return true;
            continue;
        }
        if (auto *Box = dynamic_cast<TCustomZpPanelBoxStyleCtrl *>(W)) {
            if (Rekurzivne && (Kind == TAny::Required ? Box->IsAnyComponentRequired(true)
                                                      : Box->IsAnyComponentChecking(true)))
                return true;
            continue;
        }
        if (auto *E = dynamic_cast<TZpLabeledEditControl *>(W))
            if (Kind == TAny::Required ? E->RequiredValue() : E->CheckingValue())
                return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Commands over the direct children

void TZpValueOperations::SetAllValueToEnter(bool Rekurzivne)
{
    // The value given here is a filler: only the ReadOnly and Enabled commands read it.
    Command(TCommand::ValueToEnter, false, Rekurzivne);
}

void TZpValueOperations::SetAllEnterToValue(bool Rekurzivne)
{
    Command(TCommand::EnterToValue, false, Rekurzivne);
}

void TZpValueOperations::SetAllReadOnly(bool aReadOnly, bool Rekurzivne)
{
    Command(TCommand::ReadOnly, aReadOnly, Rekurzivne);
}

void TZpValueOperations::SetAllEnabled(bool aEnabled, bool Rekurzivne)
{
    Command(TCommand::Enabled, aEnabled, Rekurzivne);
}

void TZpValueOperations::SetAllComponentsAsEmpty(bool Rekurzivne)
{
    Command(TCommand::AsEmpty, false, Rekurzivne);
}

void TZpValueOperations::ClearAllComponents(bool Rekurzivne)
{
    Command(TCommand::Clear, false, Rekurzivne);
}

void TZpValueOperations::ClearAllEnterValue(bool Rekurzivne)
{
    Command(TCommand::ClearEnterValue, false, Rekurzivne);
}

// Unlike the checks, which follow the tab order list, this goes over the direct children, windowed
// or not. Deeper controls are reached only through nested pages and panel boxes, which repeat the
// command on their own children; those inside another kind of parent are left alone.
void TZpValueOperations::Command(TCommand Kind, bool Value, bool Rekurzivne)
{
    // A copy: a command may change the children (a data control that rebuilds its parts).
    std::vector<QPointer<TControl>> Children;
    for (int i = 0; i < FOwner->ControlCount(); ++i)
        Children.push_back(FOwner->Controls(i));
    for (const QPointer<TControl> &P : Children) {
        TControl *C = P.data();
        // An earlier command in this loop may have destroyed the child, which makes the pointer
        // null, or moved it to another parent; it is then no longer this owner's to change.
        if (!C || C->Parent() != FOwner)
            continue;
        if (auto *Pages = dynamic_cast<IZpCoolPages *>(C)) {
            if (!Rekurzivne)
                continue;
            switch (Kind) {
            case TCommand::ValueToEnter: Pages->SetAllValueToEnter(true); break;
            case TCommand::EnterToValue: Pages->SetAllEnterToValue(true); break;
            case TCommand::ReadOnly: Pages->SetAllReadOnly(Value, true); break;
            case TCommand::Enabled: Pages->SetAllEnabled(Value, true); break;
            case TCommand::AsEmpty: Pages->SetAllComponentsAsEmpty(true); break;
            case TCommand::Clear: Pages->ClearAllComponents(true); break;
            case TCommand::ClearEnterValue: Pages->ClearAllEnterValue(true); break;
            }
            continue;
        }
        if (auto *Box = dynamic_cast<TCustomZpPanelBoxStyleCtrl *>(C)) {
            // A tab panel follows its owner's read-only state also without recursion.
            if (Kind == TCommand::ReadOnly && dynamic_cast<IZpTabPanel *>(Box))
                Box->SetReadOnly(Value);
            if (!Rekurzivne)
                continue;
            switch (Kind) {
            case TCommand::ValueToEnter: Box->SetAllValueToEnter(true); break;
            case TCommand::EnterToValue: Box->SetAllEnterToValue(true); break;
            case TCommand::ReadOnly: Box->SetAllReadOnly(Value, true); break;
            case TCommand::Enabled: Box->SetAllEnabled(Value, true); break;
            case TCommand::AsEmpty: Box->SetAllComponentsAsEmpty(true); break;
            case TCommand::Clear: Box->ClearAllComponents(true); break;
            case TCommand::ClearEnterValue: Box->ClearAllEnterValue(true); break;
            }
            continue;
        }
        // Only the ReadOnly and Enabled cases use the grid, and only when the control is not
        // already handled by its class.
        auto *Grid = dynamic_cast<IZpCoolDBGrid *>(C);
        switch (Kind) {
        case TCommand::ValueToEnter:
            if (auto *D = dynamic_cast<TZpDataControl *>(C))
                D->SetValueToEnter();
            break;
        case TCommand::EnterToValue:
            if (auto *D = dynamic_cast<TZpDataControl *>(C))
                D->SetEnterToValue();
            break;
        case TCommand::ReadOnly:
            // Goes through the single-control method, not straight to the control, so that the
            // remembered list follows when the owner is read-only at the moment.
            if (auto *R = dynamic_cast<TZpControlWithReadOnly *>(C))
                SetComponentReadOnly(R, Value);
            else if (Grid)
                SetCoolDBGridReadOnly(Grid, Value);
            break;
        case TCommand::Enabled:
            // A child that is neither a package control nor a grid keeps its enabled state.
            if (auto *Z = dynamic_cast<TZpControl *>(C))
                SetComponentEnabled(Z, Value);
            else if (Grid)
                SetCoolDBGridEnabled(Grid, Value);
            break;
        case TCommand::AsEmpty:
            if (auto *E = dynamic_cast<TZpLabeledEditControl *>(C))
                E->SetEmpty(true);
            break;
        case TCommand::Clear:
            // The one command of the three emptying ones that also reaches check boxes; AsEmpty
            // and ClearEnterValue touch labeled edits only.
            if (auto *E = dynamic_cast<TZpLabeledEditControl *>(C))
                E->ClearEnter();
            else if (auto *B = dynamic_cast<IZpCheckBox *>(C))
                B->SetChecked(0, false);
            break;
        case TCommand::ClearEnterValue:
            if (auto *E = dynamic_cast<TZpLabeledEditControl *>(C))
                E->ClearEnterValue();
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Single controls

void TZpValueOperations::SetComponentReadOnly(TZpControlWithReadOnly *Component, bool aReadOnly)
{
    if (!Component)
        return;
    // The list holds the controls to be made writable again, hence the negation. Example: with a
    // read-only owner, asking for read-only drops the control from the list, so the restore leaves
    // it read-only; asking for writable adds it.
    if (FOwnerReadOnly && FOwnerReadOnly())
        KeepListRight(FReadOnlyList, Component, !aReadOnly);
    // Takes effect at once, whatever the owner's state; the list only decides what a later restore
    // does.
    Component->SetReadOnly(aReadOnly);
}

void TZpValueOperations::SetCoolDBGridReadOnly(IZpCoolDBGrid *Component, bool aReadOnly)
{
    if (!Component)
        return;
    // The list stores controls, so the grid is entered by the control behind its interface.
    if (FOwnerReadOnly && FOwnerReadOnly())
        KeepListRight(FReadOnlyList, Component->CoolGridControl(), !aReadOnly);
    Component->SetCoolGridReadOnly(aReadOnly);
}

void TZpValueOperations::SetComponentEnabled(TZpControl *Component, bool aEnabled)
{
    if (!Component)
        return;
    // An enabled owner holds no states back, so the list is left alone and only the control
    // changes.
    if (!FOwner->Enabled())
        KeepListRight(FEnabledList, Component, aEnabled);
    Component->SetEnabled(aEnabled);
}

void TZpValueOperations::SetCoolDBGridEnabled(IZpCoolDBGrid *Component, bool aEnabled)
{
    if (!Component)
        return;
    // The control behind the interface serves both the list and the state, so the restore, which
    // compares child pointers, can find it.
    TWinControl *W = Component->CoolGridControl();
    if (!FOwner->Enabled())
        KeepListRight(FEnabledList, W, aEnabled);
    W->SetEnabled(aEnabled);
}

void TZpValueOperations::SetComponentTabStop(TZpControl *Component, bool aTabStop)
{
    if (!Component)
        return;
    // A stop turned off here leaves the list, so RestoreTabStopState does not turn it on again;
    // one turned on here is in the list and is set again by the restore.
    KeepListRight(FTabStopList, Component, aTabStop);
    Component->SetTabStop(aTabStop);
}

void TZpValueOperations::SetCoolDBGridTabStop(IZpCoolDBGrid *Component, bool aTabStop)
{
    if (!Component)
        return;
    // The restore walk looks controls up by pointer, so the list needs the grid's control and not
    // its interface.
    TWinControl *W = Component->CoolGridControl();
    KeepListRight(FTabStopList, W, aTabStop);
    W->SetTabStop(aTabStop);
}
