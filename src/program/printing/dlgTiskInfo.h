#pragma once
// The "Informace o tiskové sestavě" dialog: before the report designer's save stores a report,
// the user sets its metadata (name, name for the records service, category, print group, flags,
// records-service classification, where the signature goes, the description shown to users, a
// note and the responsible organisational unit) and chooses how to save it. The print processor
// creates it, runs Execute once and frees it.
#include "package/visual/ZpForm.h"

#include <QString>

class TdmZpFrame;
class TPrintInfo;
class TStrings;
class TZpCheckBox;
class TZpComboBox;
class TZpEdit;
class TZpGroupBox;
class TZpHtmlEditor;
class TZpImBtn;
class TZpMemo;
class TZpSearchBox;

enum TSaveOperation { soCancel, soSave, soSaveAsNew, soSaveToFile };

// What the dialog reads and writes of the report being saved: its options' name and description
// and its tag (the report's server id, "tiskova_sestava_id"; 0 makes the save create a new
// report). The caller fills it from the report and copies it back after Execute.
struct TReportMetadata
{
    QString Name;
    QString Description;
    int Tag = 0;
};

class TDialogPrintInfo : public TZpForm
{
    ZP_CLASSNAME(TDialogPrintInfo)
public:
    explicit TDialogPrintInfo(TComponent *AOwner);
    ~TDialogPrintInfo() override;

    // aListFRXSkupiny: the module's print groups (blank items are skipped); aNovaSestava: a new
    // report (the form is not filled from PrintInfo); aSaveAs is accepted and changes nothing.
    TSaveOperation Execute(const QString &aActiveFrameLibName, const TStrings *aListFRXSkupiny, bool aNovaSestava,
                           bool aSaveAs, TPrintInfo &PrintInfo, TReportMetadata &Report);

    // Enables and requires the records-service lists exactly when the report belongs to the
    // records service (and empties them otherwise), then enables the two saves when every value
    // of the form is valid.
    void EventProcAnyChange(TObject *Sender);
    // The organisational units into the search box (loaded once per dialog).
    void Ini();
    void ZpFormDestroy(TObject *Sender);

    TZpEdit *ZpEditNazev = nullptr;
    TZpEdit *ZpEditNazevProSpisSluzbuFR = nullptr;
    TZpComboBox *ZpComboBoxKategorie = nullptr;
    TZpComboBox *ZpComboBoxSkupina = nullptr;
    TZpCheckBox *ZpCheckBoxVerejna = nullptr;
    TZpCheckBox *ZpCheckBoxSpis = nullptr;
    TZpCheckBox *ZpCheckBoxRozhodnuti = nullptr;
    TZpCheckBox *ZpCheckBoxSeznam = nullptr;
    TZpCheckBox *ZpCheckBoxZmenaDrzitele = nullptr;
    TZpCheckBox *ZpCheckBoxVolnyDokument = nullptr;
    TZpComboBox *ZpComboBoxTypSpisu = nullptr;
    TZpComboBox *ZpComboBoxOblastSpisu = nullptr;
    TZpComboBox *ZpComboBoxSmerDokumentu = nullptr;
    TZpSearchBox *ZpButtonEditOdpovednaSoucastFR = nullptr;
    TZpGroupBox *ZpGroupBoxPodpis = nullptr;
    TZpEdit *ZpEditPodpisStrana = nullptr;
    TZpEdit *ZpEditPodpisX = nullptr;
    TZpEdit *ZpEditPodpisY = nullptr;
    TZpEdit *ZpEditPodpisSirka = nullptr;
    TZpEdit *ZpEditPodpisVyska = nullptr;
    TZpComboBox *ZpComboBoxPodpisZarovnaniX = nullptr;
    TZpComboBox *ZpComboBoxPodpisZarovnaniY = nullptr;
    TZpHtmlEditor *ZpHtmlEditorPopisFR = nullptr;
    TZpMemo *ZpMemoPoznamka = nullptr;
    TZpMemo *ZpMemoVybranePrikazy = nullptr;
    TZpMemo *ZpMemoSeznamPrikazu = nullptr;
    TZpImBtn *ZpImBtnUlozitDoSouboru = nullptr;
    TZpImBtn *ZpImBtnNova = nullptr;
    TZpImBtn *ZpImBtnUlozit = nullptr;
    TZpImBtn *ZpImBtnNeukladat = nullptr;

    // The query holder behind the organisational-unit search box; made on first use.
    TdmZpFrame *dmVyhledaniSoucasti = nullptr;

    // A save is refused while a value of the form is not valid (a value that changes no state of
    // the buttons may have become invalid): the user is told which, and the dialog stays open.
    void ZpImBtnSavePress(TZpImBtn *Button, int Result);

private:
    void Build();
};
