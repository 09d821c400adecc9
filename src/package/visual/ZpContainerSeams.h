#pragma once
// What the containers, forms and frames recognise of controls that come with later parts of the
// package: the page container and the tab panel of the tab controls, the check box (and the
// containers that show its states), the edit inside a date-time picker and the drop-down panels
// of the input controls, and the data grid.
// Those classes implement these interfaces; the bulk value operations find them by them.
class TStrings;
class TWinControl;

// The page container (TZpCoolPages): every operation runs on each of its page sheets in index
// order, as its own description says.
class IZpCoolPages
{
public:
    virtual ~IZpCoolPages() = default;
    virtual void SaveTabStopState() = 0;
    virtual void RestoreTabStopState() = 0;
    virtual bool AreAllValuesEqualEnter(bool Rekurzivne, TStrings *ErrorList) = 0;
    virtual bool AreAllValuesValid(bool Rekurzivne, TStrings *ErrorList) = 0;
    virtual bool AreAllRequiredValuesFulfilled(bool Rekurzivne, TStrings *ErrorList) = 0;
    virtual bool IsAnyComponentModified(bool Rekurzivne) = 0;
    virtual bool IsAnyComponentRequired(bool Rekurzivne) = 0;
    virtual bool IsAnyComponentChecking(bool Rekurzivne) = 0;
    virtual void SetAllValueToEnter(bool Rekurzivne) = 0;
    virtual void SetAllEnterToValue(bool Rekurzivne) = 0;
    virtual void SetAllReadOnly(bool aReadOnly, bool Rekurzivne) = 0;
    virtual void SetAllEnabled(bool aEnabled, bool Rekurzivne) = 0;
    virtual void SetAllComponentsAsEmpty(bool Rekurzivne) = 0;
    virtual void ClearAllComponents(bool Rekurzivne) = 0;
    virtual void ClearAllEnterValue(bool Rekurzivne) = 0;
};

// The tab-like group box (TZpTabPanel): made read-only with its owner even without recursion.
class IZpTabPanel
{
public:
    virtual ~IZpTabPanel() = default;
};

// The check box (TZpCheckBox): index 0 sets the state directly, without the switching rules of
// its group; GetChecked gives the state.
class IZpCheckBox
{
public:
    virtual ~IZpCheckBox() = default;
    virtual bool GetChecked(int Index) = 0;
    virtual void SetChecked(int Index, bool Value) = 0;
};

// A container that shows the mix of its check boxes' states (the group box, the collapsible
// panel): a check box tells it when its state changed, and it repaints.
class IZpCheckStatesParent
{
public:
    virtual ~IZpCheckStatesParent() = default;
    virtual void CheckStatesChanged() = 0;
};

// The single-line data edit (TZpEdit); inside a date-time picker (TZpDateTimePicker, its parent's
// parent) it is the picker's own edit.
class IZpEdit
{
public:
    virtual ~IZpEdit() = default;
};

class IZpDateTimePicker
{
public:
    virtual ~IZpDateTimePicker() = default;
};

// The drop-down panels of the calendar and of the combos (TZpCalendarPanel, TCustomZpComboPanel):
// scrolling one into view scrolls its parent instead.
class IZpDropDownPanel
{
public:
    virtual ~IZpDropDownPanel() = default;
};

// The data grid (TCustomCoolDBGrid): read-only is the cgoReadOnly member of its options.
class IZpCoolDBGrid
{
public:
    virtual ~IZpCoolDBGrid() = default;
    virtual TWinControl *CoolGridControl() = 0;
    virtual bool CoolGridReadOnly() = 0;
    virtual void SetCoolGridReadOnly(bool Value) = 0;
};
