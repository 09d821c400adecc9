#pragma once
// The small dialog in which the user writes the file-name mask of the RTF export: the mask in an
// edit above the list of the variables it may use (the system variables and the columns of the
// parts exported); a double click puts the selected variable in at the caret.
#include "platform/Component.h"

#include <QString>
#include <QStringList>

#include <memory>

class TZpEdit;
class TZpForm;
class TZpListBox;

class TDialogExportFileNameMaskEditor : public TObject
{
    ZP_CLASSNAME(TDialogExportFileNameMaskEditor)
public:
    TDialogExportFileNameMaskEditor() = default;
    ~TDialogExportFileNameMaskEditor() override;

    // Empties the variable list; Name is shown in the dialog (the export component's name).
    void ClearVarList(const QString &Name);
    void AddVariable(const QString &Name, const QString &Hint);
    // Edits FileNameMask; true, and the new mask, when the user confirms.
    bool Execute(QString &FileNameMask);

    const QString &Name() const { return FName; }
    const QStringList &VarNameList() const { return FVarNameList; }
    const QStringList &VarHintList() const { return FVarHintList; }
    // The dialog and its controls while Execute shows it.
    TZpForm *Form() const { return FForm.get(); }
    TZpEdit *ZpEditFileNameMask() const { return FZpEditFileNameMask; }
    TZpListBox *ZpListBoxVariables() const { return FZpListBoxVariables; }

    void EventProcZpListBoxVariablesDblClick(TObject *Sender);

private:
    void Build();

    QString FName;
    QStringList FVarNameList;
    QStringList FVarHintList;
    std::unique_ptr<TZpForm> FForm;
    TZpEdit *FZpEditFileNameMask = nullptr;
    TZpListBox *FZpListBoxVariables = nullptr;
};
