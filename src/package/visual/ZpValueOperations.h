#pragma once
// The operations that every container (panels, group boxes, page sheets, the scrolling
// container), form and module frame offers over the controls placed on it: it takes away and
// gives back the enabled, read-only and tab-stop states of its children while it is itself
// disabled, read-only or has its tab stops suspended; it asks whether all values are unchanged,
// valid and filled (listing the failing controls' captions in double quotes) and whether any is
// required, checked or changed; and it sets, resets, empties, clears, locks and enables all values
// at once. `Rekurzivne` (recursively) takes nested pages and panel boxes along, always with
// `Rekurzivne` set for them. One object of this class does the work for its owner.
#include <QPointer>

#include <functional>
#include <vector>

class IZpCoolDBGrid;
class TControl;
class TStrings;
class TWinControl;
class TZpControl;
class TZpControlWithReadOnly;

class TZpValueOperations
{
public:
    // Owner: the container, form or frame; OwnerReadOnly answers the owner's read-only state.
    TZpValueOperations(TWinControl *Owner, std::function<bool()> OwnerReadOnly);

    // The direct children's states: remembered (those enabled, respectively writable) and taken
    // away; given back to the remembered ones that are still children.
    void SaveEnabledState();
    void RestoreEnabledState();
    void SaveReadOnlyState();
    void RestoreReadOnlyState();
    // Tab stops of the windowed descendants off (nested pages and panel boxes keep their own);
    // a focused one hands the focus on. Saved once until restored; both held off while
    // DontDoRestoreTabStop is set outside InWriteState.
    void SaveTabStopState();
    void RestoreTabStopState();
    // The first focusable windowed descendant in tab order gets the focus.
    void FocusFirstItem();
    // The owner's tab-order list; without Recursive its direct children only.
    void GetTabOrderListWithRecursionControl(std::vector<TWinControl *> &List, bool Recursive) const;

    bool AreAllValuesEqualEnter(bool Rekurzivne, TStrings *ErrorList);
    bool AreAllValuesValid(bool Rekurzivne, TStrings *ErrorList);
    bool AreAllRequiredValuesFulfilled(bool Rekurzivne, TStrings *ErrorList);
    bool IsAnyComponentRequired(bool Rekurzivne);
    bool IsAnyComponentChecking(bool Rekurzivne);
    bool IsAnyComponentModified(bool Rekurzivne) { return !AreAllValuesEqualEnter(Rekurzivne, nullptr); }

    void SetAllValueToEnter(bool Rekurzivne);
    void SetAllEnterToValue(bool Rekurzivne);
    void SetAllReadOnly(bool aReadOnly, bool Rekurzivne);
    void SetAllEnabled(bool aEnabled, bool Rekurzivne);
    void SetAllComponentsAsEmpty(bool Rekurzivne);
    void ClearAllComponents(bool Rekurzivne);
    void ClearAllEnterValue(bool Rekurzivne);

    // One control's state changed while the owner holds that state: the remembered lists follow,
    // so that the control keeps the new state when the owner gives the states back.
    void SetComponentReadOnly(TZpControlWithReadOnly *Component, bool aReadOnly);
    void SetCoolDBGridReadOnly(IZpCoolDBGrid *Component, bool aReadOnly);
    void SetComponentEnabled(TZpControl *Component, bool aEnabled);
    void SetCoolDBGridEnabled(IZpCoolDBGrid *Component, bool aEnabled);
    void SetComponentTabStop(TZpControl *Component, bool aTabStop);
    void SetCoolDBGridTabStop(IZpCoolDBGrid *Component, bool aTabStop);

    bool DontDoRestoreTabStop = false;
    bool InWriteState = false;

    using TControlList = std::vector<QPointer<TControl>>;
    const TControlList &SaveStateListReadOnly() const { return FReadOnlyList; }
    const TControlList &SaveStateListEnabled() const { return FEnabledList; }
    const TControlList &SaveStateListTabStop() const { return FTabStopList; }

private:
    enum class TCheck { EqualEnter, Valid, Required };
    enum class TAny { Required, Checking };
    enum class TCommand { ValueToEnter, EnterToValue, ReadOnly, Enabled, AsEmpty, Clear, ClearEnterValue };
    bool Check(TCheck Kind, bool Rekurzivne, TStrings *ErrorList);
    bool Any(TAny Kind, bool Rekurzivne);
    void Command(TCommand Kind, bool Value, bool Rekurzivne);
    bool TabStopsHeld() const { return DontDoRestoreTabStop && !InWriteState; }
    void SaveTabStopWalk(TWinControl *Parent);
    void RestoreTabStopWalk(TWinControl *Parent);
    void HandFocusOn(TWinControl *Active);

    TWinControl *FOwner;
    std::function<bool()> FOwnerReadOnly;
    TControlList FReadOnlyList;
    TControlList FEnabledList;
    TControlList FTabStopList;
};
