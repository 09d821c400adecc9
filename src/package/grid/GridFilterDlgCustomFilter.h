#pragma once
// The custom-filter dialog: the user edits one column's filter as any number of conditions joined
// all by AND or all by OR, with an optional name. The form is built in code. It changes the
// column's filter at once (the grid's filter line follows); the backup taken when it opens lets
// Cancel restore the filter exactly. One row (a combo edit with the type's icon) per condition,
// always with an empty last row to type into.
#include "package/grid/GridFilterPopupMenu.h"
#include "package/visual/ZpForm.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"

#include <QString>

#include <vector>

class TCoolColumn;
class TColumnFilter;
class TZpButton;
class TZpComboEdit;
class TZpEdit;
class TZpImBtn;
class TZpPanel;
class TZpRadioButton;
class TZpScrollBox;

ZP_DECLARE_EXCEPTION(EDialogCustomFilter, Exception);

// Deletes a condition; LParam is its index. Posted, so that the row goes after its key.
constexpr UINT WM_DELETE_CUSTOM_CONDITION = WM_USER + 1000;

class TDialogCustomFilter : public TZpForm
{
    ZP_CLASSNAME(TDialogCustomFilter)
public:
    // X and Y: the top-left corner of the grid's visible data area (grid client coordinates).
    TDialogCustomFilter(TCoolColumn *Column, int X, int Y, const QString &aCaption);
    // Frees the rows and both type menus.
    ~TDialogCustomFilter() override;

    TCoolColumn *Column() const { return FColumn; }
    // Prepares the filter and shows the dialog modally; the modal result.
    int Execute();
    // Execute without the showing: the backup, the filter made custom with an empty last row,
    // and the rows.
    void PrepareFilter();
    // The rows follow the filter's conditions; InitFocus focuses the last typed row.
    void UpdateEdits(bool InitFocus);
    // The grid gets back its enabled state and the focus.
    bool CloseQuery() override;

    // The controls (tests and the gallery drive them).
    int RowCount() const { return int(FRows.size()); }
    TZpComboEdit *Row(int i) const { return FRows[size_t(i)]; }
    TZpRadioButton *OrButton() const { return FOrButton; }
    TZpRadioButton *AndButton() const { return FAndButton; }
    TZpEdit *NameEdit() const { return FNameEdit; }
    TZpButton *ClearAllButton() const { return FClearAllButton; }
    TZpButton *CopyButton() const { return FCopyButton; }
    TZpImBtn *PasteButton() const { return FPasteButton; }
    TZpButton *AddButton() const { return FAddButton; }
    TZpButton *DeleteButton() const { return FDeleteButton; }
    TZpButton *ClearButton() const { return FClearButton; }
    TZpButton *OKButton() const { return FOKButton; }
    TZpButton *CancelButton() const { return FCancelButton; }
    TZpScrollBox *ScrollBox() const { return FScrollBox; }
    TCoolGridFilterPopupMenu *PasteMenu() const { return FPasteMenu; }
    TCoolGridFilterPopupMenu *RowMenu() const { return FRowMenu; }
    int LastRowIndex() const { return FLastRowIndex; }

    // The paste menu's choice: the clipboard's lines as conditions of type t.
    void PasteConditions(TFilterType t);
    // The texts of the conditions, one line each, to the clipboard.
    void CopyConditions();

protected:
    void Dispatch(TMessage &Message) override;

private:
    TColumnFilter *Filter() const;
    int ConditionsCount() const;
    void Build(const QString &aCaption, int X, int Y);
    int TextFit(const QString &Text, int DesignWidth);
    TZpComboEdit *NewRow();
    // i when the row still names a condition, else -1.
    int RowIndex(TObject *Sender) const;
    // An empty condition after the last one once that has a type.
    void AppendWhenLastTyped(int i);
    void FocusRow(int i);

    void RowChange(TObject *Sender);
    void RowSelect(TObject *Sender);
    void RowKeyDown(TObject *Sender, WORD &Key, TShiftState Shift);
    void RowKeyPress(TObject *Sender, QChar &Key);
    void RowIconLeftClick(TObject *Sender);
    void RowIconRightClick(TObject *Sender);
    void RowMenuSelect(TCoolGridFilterPopupMenu *Sender, TCoolGridFilterPopupMenuSelectEventProcType EventType,
        int32_t FilterIdx, TFilterType NewFilterType);
    void ConjuctionChange(TObject *Sender);
    void NameChange(TObject *Sender);
    void AddClick(TObject *Sender);
    void DeleteClick(TObject *Sender);
    void ClearClick(TObject *Sender);
    void OKClick(TObject *Sender);
    void CancelClick(TObject *Sender);
    void WMDeleteCondition(TMessage &Message);

    TCoolColumn *FColumn;
    TZpPanel *FTopPanel = nullptr;
    TZpPanel *FBottomPanel = nullptr;
    TZpRadioButton *FOrButton = nullptr;
    TZpRadioButton *FAndButton = nullptr;
    TZpButton *FClearAllButton = nullptr;
    TZpButton *FCopyButton = nullptr;
    TZpImBtn *FPasteButton = nullptr;
    TZpButton *FAddButton = nullptr;
    TZpButton *FDeleteButton = nullptr;
    TZpButton *FClearButton = nullptr;
    TZpButton *FOKButton = nullptr;
    TZpButton *FCancelButton = nullptr;
    TZpScrollBox *FScrollBox = nullptr;
    TZpEdit *FNameEdit = nullptr;
    TCoolGridFilterPopupMenu *FPasteMenu = nullptr;
    TCoolGridFilterPopupMenu *FRowMenu = nullptr;
    std::vector<TZpComboEdit *> FRows;
    int FLastRowIndex = -1;
    // While the dialog sets its controls from the filter: their change events stay quiet.
    bool FUpdating = false;
};
