/*
 * Holds the settings and events of a data export and runs its dialog. Execute builds a
 * TDialogExport, copies the settings into its controls, shows it modally and takes some of them
 * back for the next call. Meanwhile FDlg points at the dialog and calls go both ways: the dialog
 * asks for data through private methods that pass the request to the owner's handler, if one is
 * set, and the owner answers through AddFieldToLine, Write and WriteLn. Outside Execute those
 * output calls do nothing.
 */
#include "package/export/ZpDlgExport.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpRadioButton.h"
#include "package/export/ZpDlgExportTemplateSelector.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpFrame.h"

#include <QVariant>

// ---- TZpExportItem ----

TZpExportItem::TZpExportItem(TCollection *Collection) : TCollectionItem(Collection) {}

bool TZpExportItem::Export() const
{
    if (FChecked)
        return true;
    // The check alone decides for a part outside a TZpExportParts collection or in one without a
    // parent.
    auto *Parts = dynamic_cast<TZpExportParts *>(Collection());
    return Parts && Parts->Parent() && Parts->Parent()->ExportAll();
}

void TZpExportItem::Assign(TPersistent *Source)
{
    if (auto *Item = dynamic_cast<TZpExportItem *>(Source)) {
        FCaption = Item->FCaption;
        FHint = Item->FHint;
        FChecked = Item->FChecked;
        return;
    }
    TCollectionItem::Assign(Source);
}

// ---- TZpExportParts ----

TZpExportParts::TZpExportParts(TZpDlgExport *Parent)
    : TCollection([](TCollection *C) { return new TZpExportItem(C); }), FParent(Parent)
{
}

TZpExportItem *TZpExportParts::Add()
{
    // The cast holds because the factory given to TCollection in the constructor makes nothing but
    // TZpExportItem; Insert and GetExportItem rely on the same.
    return static_cast<TZpExportItem *>(TCollection::Add());
}

TZpExportItem *TZpExportParts::Add(const QString &aCaption, const QString &aHint, bool aChecked)
{
    TZpExportItem *Item = Add();
    Item->SetCaption(aCaption);
    Item->SetHint(aHint);
    Item->SetChecked(aChecked);
    return Item;
}

TZpExportItem *TZpExportParts::Insert(int Index)
{
    return static_cast<TZpExportItem *>(TCollection::Insert(Index));
}

TZpExportItem *TZpExportParts::GetExportItem(int Index) const
{
    return static_cast<TZpExportItem *>(Items(Index));
}

// ---- TZpDlgExport ----

TZpDlgExport::TZpDlgExport(TComponent *AOwner)
    : TComponent(AOwner), FPartExport(std::make_unique<TZpExportParts>(this))
{
}

TZpDlgExport::~TZpDlgExport()
{
    // Takes back the free notification, so the frame won't notify a component that is gone.
    SetZpFrameForCommunication(nullptr);
}

void TZpDlgExport::SetZpFrameForCommunication(TZpFrame *Value)
{
    if (FZpFrameForCommunication == Value)
        return;
    if (FZpFrameForCommunication)
        FZpFrameForCommunication->RemoveFreeNotification(this);
    FZpFrameForCommunication = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TZpDlgExport::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // A freed frame is forgotten here, after which CommunicationFrame falls back to the owner.
    if (Operation == opRemove && AComponent == FZpFrameForCommunication)
        FZpFrameForCommunication = nullptr;
}

TZpFrame *TZpDlgExport::CommunicationFrame() const
{
    if (FZpFrameForCommunication)
        return FZpFrameForCommunication;
    return dynamic_cast<TZpFrame *>(Owner());
}

void TZpDlgExport::ClearFaculty()
{
    FFacID.clear();
    FFacName.clear();
}

void TZpDlgExport::AddFaculty(const QString &FacultyID, const QString &FacultyAcronym)
{
    // The two lists run in parallel: one index gives a tab's ID and its caption, so both must grow
    // together.
    FFacID.append(FacultyID);
    FFacName.append(FacultyAcronym);
}

void TZpDlgExport::AddFieldToLine(const QString &FieldString)
{
    if (FDlg)
        FDlg->AddFieldToLine(FieldString);
}

void TZpDlgExport::AddFieldToLine(TZpField *Field)
{
    if (FDlg)
        FDlg->AddFieldToLine(Field);
}

void TZpDlgExport::Write(const QString &Str)
{
    if (FDlg)
        FDlg->Write(Str);
}

void TZpDlgExport::WriteLn(const QString &Str)
{
    if (FDlg)
        FDlg->WriteLn(Str);
}

bool TZpDlgExport::Execute()
{
    std::unique_ptr<TDialogExport> Dialog(new TDialogExport(nullptr, this));
    Dialog->AfterConstruction();
    // Set before the controls are filled, since DetectAllVariables below raises owner events whose
    // handlers write through FDlg.
    FDlg = Dialog.get();
    // Declared after Dialog and so destroyed before it, on an exception too: FDlg is cleared while
    // the dialog still exists and can't be left dangling.
    struct TForget
    {
        TDialogExport *&Dlg;
        ~TForget() { Dlg = nullptr; }
    } Forget{FDlg};
    TDialogExport &D = *Dialog;

    // The tab is set without its event, so that no page-change handler runs while the other
    // controls are still unfilled.
    D.FZpCoolTabControlOutputFormat->SetSelTabIndexWithNoEvent(FSelectedTabIndex);
    // What to export and the parts, on both pages that show them.
    for (TZpRadioButton *Vse : {D.FZpRadioButtonCSVVse, D.FZpRadioButtonExcelVse})
        Vse->SetCheckedPlain(FExportAll);
    for (TZpRadioButton *Vybrane : {D.FZpRadioButtonCSVVybrane, D.FZpRadioButtonExcelVybrane})
        Vybrane->SetCheckedPlain(!FExportAll);
    // A separator other than these two leaves both buttons unchecked.
    D.FZpRadioButtonCSVStrednik->SetCheckedPlain(FDataSeparator == u';');
    D.FZpRadioButtonCSVCarka->SetCheckedPlain(FDataSeparator == u',');
    D.FillPartLists();
    D.FZpButtonEditCSVFileName->SetText(FFileName);
    // The template chosen last time, or none.
    if (!FRTFTemplateSelectedName.isEmpty()) {
        D.FZpButtonEditRTFSablonaDBSablona->SetText(FRTFTemplateSelectedName);
        D.FZpButtonEditRTFSablonaDBSablona->SetValue(FRTFTemplateSelectedTemplate);
    } else {
        D.FZpButtonEditRTFSablonaDBSablona->SetText(QStringLiteral("<není vybrána>"));
        D.FZpButtonEditRTFSablonaDBSablona->SetValue(Variant(QString()));
    }
    D.FZpButtonEditRTFSablonaCestaKSablone->SetText(FTemplateFileName);
    D.FZpButtonEditRTFSablonaOutputDirMask->SetText(FOutputDirMask);
    D.FZpButtonEditRTFSablonaFileNameMask->SetText(FFileNameMask);
    D.FZpCheckBoxOtevritPoExportu->SetCheckedPlain(FOpenRTFAfterExport);
    D.FZpRadioButtonRTFSablonaDB->SetCheckedPlain(FTemplateFromDB);
    D.FZpRadioButtonRTFSablonaFile->SetCheckedPlain(!FTemplateFromDB);
    D.FExportTemplateSelectorDlg->ClearTabs();
    D.FExportTemplateSelectorDlg->AddTab(QStringLiteral("Vše"), QStringLiteral("-2"));
    for (int I = 0; I < FFacName.size() && I < FFacID.size(); ++I)
        D.FExportTemplateSelectorDlg->AddTab(FFacName[I], FFacID[I]);

    // Run by hand, with no control as sender, now that the controls hold their values.
    D.ZpRadioButtonExportovatCoClick(nullptr);
    D.ZpRadioButtonRTFSablonaSrcChange(nullptr);
    D.DetectAllVariables();
    D.UpdateOkButton();

    const bool Result = D.ShowModal() == mrOk;

    // Read back after a cancel as well, so the tab, template and template source are there at the
    // next Execute. If no template was chosen, the placeholder text itself is kept and shown again
    // like a name.
    FSelectedTabIndex = D.FZpCoolTabControlOutputFormat->SelectedTabIndex();
    FRTFTemplateSelectedName = D.FZpButtonEditRTFSablonaDBSablona->Text();
    FRTFTemplateSelectedTemplate = D.FZpButtonEditRTFSablonaDBSablona->Value();
    FTemplateFromDB = D.FZpRadioButtonRTFSablonaDB->Checked();
    return Result;
}

void TZpDlgExport::DlgOnStart()
{
    if (OnStart)
        OnStart(this);
}

void TZpDlgExport::DlgOnEnd()
{
    if (OnEnd)
        OnEnd(this);
}

void TZpDlgExport::DldOnRowCount(int &Count)
{
    // Without a handler Count keeps the value the caller put in.
    if (OnExportRowCount)
        OnExportRowCount(this, Count);
}

void TZpDlgExport::DlgOnEOF(bool &IsEOF)
{
    // With a handler set the answer starts as true, so the handler has to clear IsEOF each time
    // there is another record.
    IsEOF = bool(OnExportEOF);
    if (OnExportEOF)
        OnExportEOF(this, IsEOF);
}

void TZpDlgExport::DlgOnStartRecord()
{
    if (OnStartRecord)
        OnStartRecord(this);
}

void TZpDlgExport::DlgOnGetData()
{
    if (OnGetData)
        OnGetData(this);
}

void TZpDlgExport::DlgOnGetPartData(int PartIndex)
{
    if (OnGetPartData)
        OnGetPartData(this, PartIndex);
}

void TZpDlgExport::DlgOnGetPartHeader(int PartIndex)
{
    if (OnGetPartHeader)
        OnGetPartHeader(this, PartIndex);
}

void TZpDlgExport::DlgOnEndRecord()
{
    if (OnEndRecord)
        OnEndRecord(this);
}

void TZpDlgExport::DlgOnNext()
{
    if (OnNext)
        OnNext(this);
}
