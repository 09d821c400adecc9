/*
 * Builds a modal form from code, fills it from two parallel string lists and hands the edited text
 * back through a reference. The caller starts a list with ClearVarList, adds entries with
 * AddVariable and then calls Execute, which builds a new form on each call. The form and the two
 * control pointers live only during that call, while the name and the lists stay for the next one.
 * The double-click handler works on the live controls, so what it inserts reaches the caller only
 * after a confirmed close.
 */
#include "package/export/ZpDlgExportMaskEditor.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/lists/ZpListBox.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpPanel.h"

#include <QFileInfo>

#include <algorithm>

// Defined here, where TZpForm is a complete type: the header only declares it, and the unique_ptr
// member needs the full type to delete the form.
TDialogExportFileNameMaskEditor::~TDialogExportFileNameMaskEditor() = default;

// Build copies these values into controls, so a change made while the dialog is open shows only at
// the next Execute.
void TDialogExportFileNameMaskEditor::ClearVarList(const QString &Name)
{
    FName = Name;
    FVarNameList.clear();
    FVarHintList.clear();
}

// Both lists grow together, because a name and its hint are matched by index alone.
void TDialogExportFileNameMaskEditor::AddVariable(const QString &Name, const QString &Hint)
{
    FVarNameList.append(Name);
    FVarHintList.append(Hint);
}

void TDialogExportFileNameMaskEditor::Build()
{
    FForm = std::make_unique<TZpForm>(nullptr);
    TZpForm *F = FForm.get();
    auto Px = [F](int Value) { return F->GetDPIpix(Value); };
    F->SetName(QStringLiteral("DialogExportFileNameMaskEditor"));
    F->SetBorderStyle(bsSizeable);
    F->SetBorderIcons(TBorderIcons{biSystemMenu});
    F->SetCaption(QStringLiteral("Definice masky názvu souboru"));
    F->SetPosition(poScreenCenter);
    F->SetShowHint(true);
    F->SetClientWidth(Px(338));
    F->SetClientHeight(Px(431));

    auto *Buttons = new TZpPanel(F);
    Buttons->SetName(QStringLiteral("ZpPanelButtons"));
    Buttons->SetParent(F);
    Buttons->SetBevelOuter(bvNone);
    Buttons->SetHeight(Px(30));
    Buttons->SetAlign(alBottom);
    auto *Cancel = new TZpButtonCancel(F);
    Cancel->SetName(QStringLiteral("ZpButtonCancel"));
    Cancel->SetParent(Buttons);
    Cancel->SetWidth(Px(75));
    Cancel->SetAlign(alRight);
    auto *Ok = new TZpButtonOk(F);
    Ok->SetName(QStringLiteral("ZpButtonOk"));
    Ok->SetParent(Buttons);
    Ok->SetWidth(Px(75));
    Ok->SetLeft(0);
    Ok->SetAlign(alRight);
    Ok->SetDefault(true);
    Ok->SetTabOrder(0);
    Cancel->SetTabOrder(1);

    auto *NameLabel = new TZpLabel(F);
    NameLabel->SetName(QStringLiteral("ZpLabelName"));
    NameLabel->SetParent(F);
    NameLabel->SetCaption(QStringLiteral("Název: ") + FName);
    NameLabel->SetHeight(Px(20));
    NameLabel->SetAlign(alBottom);

    FZpEditFileNameMask = new TZpEdit(F);
    FZpEditFileNameMask->SetName(QStringLiteral("ZpEditFileNameMask"));
    FZpEditFileNameMask->SetParent(F);
    FZpEditFileNameMask->SetCaption(QStringLiteral("jméno souboru:"));
    FZpEditFileNameMask->SetLabelPosition(lpTop);
    FZpEditFileNameMask->SetAutoSelect(false);
    FZpEditFileNameMask->SetUseRecoloring(false);
    FZpEditFileNameMask->LabelInfo()->SetHeight(Px(16));
    FZpEditFileNameMask->SetBounds(Px(8), Px(6), Px(322), Px(16) + Px(21));
    FZpEditFileNameMask->SetAnchors(TAnchors{akLeft, akTop, akRight});

    FZpListBoxVariables = new TZpListBox(F);
    FZpListBoxVariables->SetName(QStringLiteral("ZpListBoxVariables"));
    FZpListBoxVariables->SetParent(F);
    FZpListBoxVariables->SetCaption(QStringLiteral("proměnné k dispozici:"));
    FZpListBoxVariables->SetLabelPosition(lpTop);
    FZpListBoxVariables->SetHint(QStringLiteral("Proměnné, které jsou k dispozici"));
    FZpListBoxVariables->SetReadOnly(true);
    FZpListBoxVariables->SetMultiSelect(true);
    FZpListBoxVariables->LabelInfo()->SetHeight(Px(16));
    FZpListBoxVariables->SetUseRecoloring(false);
    const int ListTop = Px(52);
    // The height is what remains above the bottom strips: at unscaled sizes 431 - 30 (buttons) -
    // 20 (name label) - 4 (gap) - 52 (top) = 325.
    FZpListBoxVariables->SetBounds(Px(8), ListTop, Px(322), F->ClientHeight() - Px(30) - Px(20) - Px(4) - ListTop);
    FZpListBoxVariables->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    for (int I = 0; I < FVarNameList.size(); ++I) {
        FZpListBoxVariables->Items()->Add(FVarNameList[I]);
        FZpListBoxVariables->Hints()->Add(FVarHintList.value(I));
    }
    FZpListBoxVariables->OnDblClick = [this](TObject *Sender) { EventProcZpListBoxVariablesDblClick(Sender); };

    FZpEditFileNameMask->SetTabOrder(0);
    FZpListBoxVariables->SetTabOrder(1);
    Buttons->SetTabOrder(2);
    F->AfterConstruction();
}

bool TDialogExportFileNameMaskEditor::Execute(QString &FileNameMask)
{
    Build();
    // Runs on every way out after Build, an exception from ShowModal included. The raw pointers
    // are cleared before the form goes, so the accessors and the handler see null instead of
    // deleted controls.
    struct TFree
    {
        TDialogExportFileNameMaskEditor *Self;
        ~TFree()
        {
            Self->FZpEditFileNameMask = nullptr;
            Self->FZpListBoxVariables = nullptr;
            Self->FForm.reset();
        }
    } Free{this};
    FZpEditFileNameMask->SetText(FileNameMask);
    if (FForm->ShowModal() != mrOk)
        return false;
    // The text is read while the form still exists, since Free is destroyed only on return. On any
    // result but mrOk the caller's mask stays untouched.
    FileNameMask = FZpEditFileNameMask->Text();
    return true;
}

void TDialogExportFileNameMaskEditor::EventProcZpListBoxVariablesDblClick(TObject *)
{
    // The handler is public and may be called outside Execute, when there are no controls.
    if (!FZpEditFileNameMask)
        return;
    // One variable is inserted per double click, the one at ItemIndex, even though the list allows
    // several to be selected.
    const int Index = FZpListBoxVariables->ItemIndex();
    QString V = Index >= 0 ? FZpListBoxVariables->Items()->Strings(Index) : QString();
    const QString Text = FZpEditFileNameMask->Text();
    // Position and length are clamped to the text, so P + L never passes its end and the selected
    // part is replaced. With "Export.rtf", the caret at 6 and the variable "Datum", V becomes "
    // Datum" and the result is "Export Datum.rtf".
    const int P = std::clamp(FZpEditFileNameMask->SelStart(), 0, int(Text.size()));
    const int L = std::clamp(FZpEditFileNameMask->SelLength(), 0, int(Text.size()) - P);
    if (P != 0)
        V.prepend(u' ');
    QString NewText = Text.left(P) + V + Text.mid(P + L);
    // Any existing suffix is kept; ".rtf" is added only where there is none.
    if (QFileInfo(NewText).suffix().isEmpty())
        NewText += QStringLiteral(".rtf");
    FZpEditFileNameMask->SetText(NewText);
    // The caret lands behind the inserted text but before an added suffix: "Datum" put into an
    // empty edit gives "Datum.rtf" with the caret at 5, so the next variable still goes into the
    // name.
    FZpEditFileNameMask->SetSelStart(P + int(V.size()));
    FZpEditFileNameMask->SetSelLength(0);
}
