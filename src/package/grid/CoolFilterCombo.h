#pragma once
// The in-place combo of a grid's filter row: it edits one condition of a column filter (the whole
// simple filter in the filter row), checks every typed key through the filter, offers the
// filter's list (history, catalog items, check states, empty / not empty), draws the condition
// as the filter does and underlines invalid text in red. The grid opens at most one at a time.
#include "package/editors/CCombo_ComboBox.h"
#include "package/dataset/GridColumnTypes.h"
#include "package/grid/GridFilterTypes.h"

#include <functional>

class TCoolColumn;
class TColumnFilter;
class TCoolFilterCombo;
class TCustomCoolDBGridImp;

using TCoolFilterComboTABEvent = std::function<void(TCoolFilterCombo *Sender, bool GoToAway, bool GoToPrevious)>;
using TCoolFilterComboEvent = std::function<void(TCoolFilterCombo *Sender)>;

class TCoolFilterCombo : public TCoolComboBox
{
    ZP_CLASSNAME(TCoolFilterCombo)
public:
    // Parent: the object that opens it (the grid in the filter row); ConditionIndex -1 edits the
    // whole simple filter.
    TCoolFilterCombo(TObject *Parent, TCoolColumn *Column, int ConditionIndex);
    ~TCoolFilterCombo() override;
    // Lets go of the column's filter and of the grid's events: a combo closed while one of its own
    // handlers runs is freed only afterwards, and must not touch the filter meanwhile or later.
    void Detach();

    // nullptr once the column's filter went (its references are dropped then).
    TCoolColumn *Column() const { return FColumn; }
    int ConditionIndex() const { return FConditionIndex; }
    // The red underline while the condition's text is invalid (an emptied condition is not).
    void UpdateValidState();
    // The user emptied a condition that asks for a text ("contains" nothing): it is the filter off
    // for the column, valid, and never applied or kept as a condition of its own.
    bool ConditionEmptied() const;
    // Turns an emptied condition into the filter off; whether it did.
    bool DropEmptiedCondition();
    TFieldDataKind GetFilterDataKind();
    void DoSelect() override;
    // While a list entry is taken over: the filter it changes may become custom (the column then
    // makes a new filter), and the combo must outlive that; the grid closes it afterwards.
    bool Selecting() const { return FSelecting; }

    TCoolFilterComboTABEvent OnTABEvent;
    TCoolFilterComboEvent OnFilterCloseEvent;
    TCoolFilterComboEvent OnAfterKeyUpEvent;
    TCoolFilterComboEvent OnBeforeSelect;
    TCoolFilterComboEvent OnAfterSelect;

    void DoOnDraw(const TRect &R) override;
    void DoOnDDPDraw(TWinControl *Control, int Index, const TRect &Rect, TOwnerDrawState State) override;
    void DoMeasureList(TCoolListBox *Control, int &Width) override;

    // The keys as the inner edit hands them over (tests drive them directly too).
    void EditChange(TObject *Sender) override;
    void EditKeyDown(TObject *Sender, WORD &Key, TShiftState Shift) override;
    void EditKeyPress(TObject *Sender, QChar &Key) override;
    void EditKeyUp(TObject *Sender, WORD &Key, TShiftState Shift) override;
    void EditModifyPastedText(TObject *Sender, const QString &PastedText, QString &NewText) override;

private:
    TColumnFilter *Filter() const;
    TCustomCoolDBGridImp *GridParent() const;
    // The filter's hooks: its data changed for editing, it is being freed.
    void EventProcChangedForEdit(TObject *Sender);
    void EventProcFreeForEdit(TObject *Sender);
    // The filter Dying goes: the combo moves to the column's new filter, or, when the column has
    // none (it is going too), drops its references so that nothing writes into them afterwards.
    void FilterFreed(TObject *Dying);
    bool IsCatalogLike() const;
    bool HasDatasetField();
    // The edit's text is confirmed (opened, or applied by F5 or Enter): its Esc comes back to
    // this text and to the condition's type of this moment.
    void ConfirmCondition();

    TObject *FParent = nullptr;
    TCoolColumn *FColumn = nullptr;
    int FConditionIndex = -1;
    bool FBusy = true;
    bool FSelecting = false;
    // The condition's type when the text was last confirmed, and whether the edit is handling Esc.
    TFilterType FConfirmedType = cft_none;
    bool FEscaping = false;
};
