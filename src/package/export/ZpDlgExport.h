#pragma once
// The data export: TZpDlgExport is the component a module frame drops on itself to let the user
// export its data as a CSV file, a workbook or one RTF file per record made from a template. The
// component knows no dataset or grid: its owner feeds it through events, one record at a time,
// with AddFieldToLine, Write and WriteLn; the export parts (groups of columns) let the user export
// only some of them. TDialogExport is the modal dialog that chooses the output and runs it (its
// layout and handlers in ZpDlgExportDialog.cpp, the run in ZpDlgExportRun.cpp, the placeholders of
// templates and file names in ZpDlgExportVariables.cpp).
#include "package/visual/ZpForm.h"
#include "platform/Collections.h"
#include "platform/Component.h"
#include "platform/DateUtils.h"
#include "platform/Variants.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;
class TDataInterface;
class TDialogExport;
class TDialogExportFileNameMaskEditor;
class TDialogExportTemplateSelector;
class TOpenDialog;
class TSaveDialog;
class TZpBrowseDirectoryDlg;
class TZpButton;
class TZpButtonCancel;
class TZpButtonEdit;
class TZpCheckBox;
class TZpCheckListBox;
class TZpCoolPageSheet;
class TZpCoolPages;
class TZpCoolTabControl;
class TZpDlgExport;
class TZpEdit;
class TZpExportCSVFile;
class TZpExportWorkbook;
class TZpField;
class TZpFrame;
class TZpGroupBox;
class TZpLabel;
class TZpMemo;
class TZpPanel;
class TZpProgressBar;
class TZpRadioButton;

// The same event types as the batch-job dialog's (ZpDlgProgress.h).
using TOnExportRowCount = std::function<void(TObject *Sender, int &Count)>;
using TOnExportEOF = std::function<void(TObject *Sender, bool &IsEOF)>;
using TGetPartDataEvent = std::function<void(TObject *Sender, std::int32_t PartIndex)>;

// One export part: a group of columns the user may leave out.
class TZpExportItem : public TCollectionItem
{
    ZP_CLASSNAME(TZpExportItem)
public:
    explicit TZpExportItem(TCollection *Collection = nullptr);

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value) { FCaption = Value; }
    // Kept, shown nowhere.
    const QString &Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }
    // Checked, or the component exports every part.
    bool Export() const;

    // From another part its caption, hint and check; anything else as the base does.
    void Assign(TPersistent *Source) override;

protected:
    QString GetDisplayName() const override { return FCaption; }

private:
    QString FCaption = QStringLiteral("X");
    QString FHint;
    bool FChecked = false;
};

class TZpExportParts : public TCollection
{
    ZP_CLASSNAME(TZpExportParts)
public:
    explicit TZpExportParts(TZpDlgExport *Parent);

    TZpExportItem *Add();
    TZpExportItem *Add(const QString &aCaption, const QString &aHint, bool aChecked);
    TZpExportItem *Insert(int Index);
    TZpExportItem *GetExportItem(int Index) const;
    TZpDlgExport *Parent() const { return FParent; }

private:
    TZpDlgExport *FParent;
};

class TZpDlgExport : public TComponent
{
    ZP_CLASSNAME(TZpDlgExport)
public:
    explicit TZpDlgExport(TComponent *AOwner);
    ~TZpDlgExport() override;

    // Shows the dialog; true when it was closed with OK (the export ran). The dialog stays open
    // after the run's refusals and interruptions.
    bool Execute();
    // The owner's output, only while the dialog exists (inside the events of a run and of the
    // header detection before the dialog shows).
    void AddFieldToLine(const QString &FieldString);
    // AddFieldToLine(Field->AsString()), the text appended straight from the record.
    void AddFieldToLine(TZpField *Field);
    void Write(const QString &Str);
    void WriteLn(const QString &Str);
    void ClearFaculty();
    // One tab of the template selector.
    void AddFaculty(const QString &FacultyID, const QString &FacultyAcronym);

    bool ExportAll() const { return FExportAll; }
    void SetExportAll(bool Value) { FExportAll = Value; }
    TZpExportParts *PartExport() const { return FPartExport.get(); }
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    const QString &FileNameMask() const { return FFileNameMask; }
    void SetFileNameMask(const QString &Value) { FFileNameMask = Value; }
    const QString &OutputDirMask() const { return FOutputDirMask; }
    void SetOutputDirMask(const QString &Value) { FOutputDirMask = Value; }
    const QString &TemplateFileName() const { return FTemplateFileName; }
    void SetTemplateFileName(const QString &Value) { FTemplateFileName = Value; }
    bool OpenRTFAfterExport() const { return FOpenRTFAfterExport; }
    void SetOpenRTFAfterExport(bool Value) { FOpenRTFAfterExport = Value; }
    QChar DataSeparator() const { return FDataSeparator; }
    void SetDataSeparator(QChar Value) { FDataSeparator = Value; }
    bool TemplateFromDB() const { return FTemplateFromDB; }
    void SetTemplateFromDB(bool Value) { FTemplateFromDB = Value; }
    TZpFrame *ZpFrameForCommunication() const { return FZpFrameForCommunication; }
    void SetZpFrameForCommunication(TZpFrame *Value);
    // ZpFrameForCommunication, else the owner when it is a module frame, else nullptr.
    TZpFrame *CommunicationFrame() const;

    const QStringList &FacID() const { return FFacID; }
    const QStringList &FacName() const { return FFacName; }
    // The dialog while Execute runs.
    TDialogExport *Dlg() const { return FDlg; }

    TNotifyEvent OnStart;
    TNotifyEvent OnEnd;
    TOnExportRowCount OnExportRowCount;
    TOnExportEOF OnExportEOF;
    TGetPartDataEvent OnGetPartHeader;
    TNotifyEvent OnStartRecord;
    TNotifyEvent OnEndRecord;
    TNotifyEvent OnGetData;
    TGetPartDataEvent OnGetPartData;
    TNotifyEvent OnNext;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    friend class TDialogExport;
    void DlgOnStart();
    void DlgOnEnd();
    void DldOnRowCount(int &Count);
    // True before the handler runs: a handler that does nothing ends the run. Without one, false.
    void DlgOnEOF(bool &IsEOF);
    void DlgOnStartRecord();
    void DlgOnGetData();
    void DlgOnGetPartData(int PartIndex);
    void DlgOnGetPartHeader(int PartIndex);
    void DlgOnEndRecord();
    void DlgOnNext();

    bool FExportAll = false;
    std::unique_ptr<TZpExportParts> FPartExport;
    QString FFileName;
    QString FFileNameMask;
    QString FOutputDirMask;
    QString FTemplateFileName;
    bool FOpenRTFAfterExport = true;
    QChar FDataSeparator = u';';
    bool FTemplateFromDB = true;
    TZpFrame *FZpFrameForCommunication = nullptr;

    int FSelectedTabIndex = 0;
    QString FRTFTemplateSelectedName;
    Variant FRTFTemplateSelectedTemplate = Null();
    TDialogExport *FDlg = nullptr;
    QStringList FFacID;
    QStringList FFacName;
};

// ---------------------------------------------------------------------------------------------

class TDialogExport : public TZpForm
{
    ZP_CLASSNAME(TDialogExport)
public:
    // Messages and the progress fields run at most this often during a run (the interrupt flag is
    // looked at after every record).
    static constexpr std::uint64_t cProgressMs = 30;
    // The most records a workbook takes.
    static constexpr int cMaxWorkbookRows = 65530;

    TDialogExport(TComponent *AOwner, TZpDlgExport *Parent);
    ~TDialogExport() override;

    void CallOnFceCmdMessageForZpForm(int Id, const QString &Text) override;

    // ---- output kind and enabling
    // "TabCSV", "TabExcel" or "TabRTFSablona".
    QString SelectedTabID() const;
    bool SingleFileExport() const;
    bool RealFileExport() const;
    bool SomeSelected() const;
    void UpdateOkButton();
    void WorkReadOnly(bool Working);
    void SkupinyReadOnly(bool ReadOnly);

    // ---- handlers
    void ZpCoolTabControlOutputFormatAfterChangePage(TObject *Sender, int OldIndex, int NewIndex);
    void ZpRadioButtonExportovatCoClick(TObject *Sender);
    void ZpRadioButtonSeparatorTypeClick(TObject *Sender);
    void ZpCheckListBoxCSVSkupinyChange(TObject *Sender);
    void ZpButtonEditFileNameButtonClick(TObject *Sender);
    void ZpButtonEditFileNameChange(TObject *Sender);
    void ZpButtonEditRTFSablonaCestaKSabloneChange(TObject *Sender);
    void ZpButtonEditRTFSablonaCestaKSabloneValid(TObject *Sender, bool &Valid);
    void ZpButtonEditRTFSablonaCestaKSabloneButtonClick(TObject *Sender);
    void ZpButtonEditRTFSablonaOutputDirMaskChange(TObject *Sender);
    void ZpButtonEditRTFSablonaOutputDirMaskButtonClick(TObject *Sender);
    void ZpButtonEditRTFSablonaFileNameMaskChange(TObject *Sender);
    void ZpButtonEditFileNameMaskButtonClick(TObject *Sender);
    void ZpCheckBoxOtevritPoExportuChange(TObject *Sender);
    void ZpRadioButtonRTFSablonaSrcChange(TObject *Sender);
    void ZpButtonEditRTFSablonaDBSablonaButtonClick(TObject *Sender);
    void ZpImBtnPrerusitClick(TObject *Sender);
    // The export run.
    void ZpImBtnOKClick(TObject *Sender);

    // ---- the owner's output
    void AddFieldToLine(const QString &FieldString);
    void AddFieldToLine(TZpField *Field);
    void Write(const QString &Str);
    void WriteLn(const QString &Str);
    // The output file's name with its placeholders replaced (only the date and time ones with
    // ReplaceOnlySysVars); the save dialog asks when it is empty. Empty when there is none.
    QString GetFileName(bool ReplaceOnlySysVars);
    // A file or folder name as the user typed it, made absolute: "~" is the home folder, and a
    // name without a folder lies in the folder the save dialog opens in (the documents folder,
    // or the one a file was last chosen in), never in the program's working folder.
    QString UserFileName(const QString &Name) const;

    // ---- placeholders (ZpDlgExportVariables.cpp)
    void ReplaceVariables(bool ReplaceOnlySysVars, TDataInterface *DI);
    void ReplaceVariablesInRTFStream(QIODevice *TemplateStream, QIODevice *OutputStream, bool ReplaceOnlySysVars);
    QString ReplaceVariablesInFileNameString(const QString &Str, bool ReplaceOnlySysVars);
    void DetectAllVariables();

    TZpDlgExport *Parent() const { return FParent; }
    TDialogExportFileNameMaskEditor *FileNameMaskEditDlg() const { return FFileNameMaskEditDlg.get(); }
    TDialogExportTemplateSelector *ExportTemplateSelectorDlg() const { return FExportTemplateSelectorDlg.get(); }
    const QString &LineCache() const { return FLineCache; }
    // The last workbook written, the last RTF file written.
    const QString &WorkbookFileName() const { return FWorkbookFileName; }
    const QString &LastRTFFileName() const { return FLastFileName; }

    // ---- controls
    TZpPanel *FZpPanelButtons = nullptr;
    TZpButton *FZpImBtnOK = nullptr;
    TZpButtonCancel *FZpImBtnCancel = nullptr;
    TZpButton *FZpImBtnPrerusit = nullptr;
    TZpPanel *FZpPanelContent = nullptr;
    TZpGroupBox *FZpGroupBoxPrubehExportu = nullptr;
    TZpProgressBar *FProgressBarExport = nullptr;
    TZpEdit *FZpEditHotovo = nullptr;
    TZpLabel *FLabelHotovoZ = nullptr;
    TZpEdit *FZpEditCelkem = nullptr;
    TZpEdit *FZpEditCasDokonceni = nullptr;
    TZpEdit *FZpEditCasTrvani = nullptr;
    TZpMemo *FZpMemoChyby = nullptr;
    TZpCoolTabControl *FZpCoolTabControlOutputFormat = nullptr;
    TZpCoolPages *FZpCoolPagesOutputFormat = nullptr;

    TZpCoolPageSheet *FZpCoolPageSheetCSV = nullptr;
    TZpButtonEdit *FZpButtonEditCSVFileName = nullptr;
    TZpGroupBox *FZpGroupBoxCSVExportovat = nullptr;
    TZpRadioButton *FZpRadioButtonCSVVse = nullptr;
    TZpRadioButton *FZpRadioButtonCSVVybrane = nullptr;
    TZpGroupBox *FZpGroupBoxCSVOddelovac = nullptr;
    TZpRadioButton *FZpRadioButtonCSVStrednik = nullptr;
    TZpRadioButton *FZpRadioButtonCSVCarka = nullptr;
    TZpGroupBox *FZpGroupBoxCSVSkupiny = nullptr;
    TZpCheckListBox *FZpCheckListBoxCSVSkupiny = nullptr;

    TZpCoolPageSheet *FZpCoolPageSheetExcel = nullptr;
    TZpGroupBox *FZpGroupBoxExcelExportovat = nullptr;
    TZpRadioButton *FZpRadioButtonExcelVse = nullptr;
    TZpRadioButton *FZpRadioButtonExcelVybrane = nullptr;
    TZpGroupBox *FZpGroupBoxExcelSkupiny = nullptr;
    TZpCheckListBox *FZpCheckListBoxExcelSkupiny = nullptr;

    TZpCoolPageSheet *FZpCoolPageSheetRTFSablona = nullptr;
    TZpRadioButton *FZpRadioButtonRTFSablonaDB = nullptr;
    TZpButtonEdit *FZpButtonEditRTFSablonaDBSablona = nullptr;
    TZpRadioButton *FZpRadioButtonRTFSablonaFile = nullptr;
    TZpButtonEdit *FZpButtonEditRTFSablonaCestaKSablone = nullptr;
    TZpButtonEdit *FZpButtonEditRTFSablonaOutputDirMask = nullptr;
    TZpButtonEdit *FZpButtonEditRTFSablonaFileNameMask = nullptr;
    TZpCheckBox *FZpCheckBoxOtevritPoExportu = nullptr;

    TSaveDialog *FSaveDialog = nullptr;
    TOpenDialog *FOpenDialogTemplate = nullptr;
    TZpBrowseDirectoryDlg *FZpBrowseDirectoryDlg = nullptr;

private:
    friend class TZpDlgExport;
    void Build();
    void FitProgressRow();
    void BuildProgress();
    void BuildCSVPage();
    void BuildExcelPage();
    void BuildRTFPage();
    // The what-to-export group and the parts group of a CSV or Excel page.
    void BuildPartsPanel(TZpCoolPageSheet *Page, bool CSV);
    // Both part lists anew from the parts.
    void FillPartLists();
    bool OnTab(const char *TabID) const;

    // ---- the run (ZpDlgExportRun.cpp)
    void Run();
    // The workbook in the temporary folder with its sheet; false, after a message, when not.
    bool OpenWorkbook(std::unique_ptr<TZpExportWorkbook> &Book);
    std::unique_ptr<QIODevice> OpenTemplate();
    // Steps 8 to 18: the run's lists, the count, the header and the records.
    void RunRecords(TZpExportCSVFile *Output, TZpExportWorkbook *Book, QIODevice *Template);
    void RunRecordLoop(TZpExportCSVFile *Output, TZpExportWorkbook *Book, QIODevice *Template);
    void ShowProgress(int Position, TDateTime Start);
    void AddInterruptedLines();
    // The header into the line cache: the owner's fields of every exported part.
    void CollectHeader();
    // One trailing CR LF less.
    void TrimLineCache();
    // The RTF file of the current record: the output folder and the file-name mask with their
    // placeholders replaced; empty, after a message, when the name is refused.
    QString RTFFileName(bool ReplaceOnlySysVars);
    // The folder the save dialog opens in first: the documents folder, else the home folder.
    static QString DefaultSaveFolder();
    // Where a workbook goes: the folder set for workbooks, else where the export's files go.
    QString WorkbookFolder();
    // The save dialog for the output file; true with its choice in FileName.
    bool AskFileName();

    TZpDlgExport *FParent;
    std::unique_ptr<TDialogExportFileNameMaskEditor> FFileNameMaskEditDlg;
    std::unique_ptr<TDialogExportTemplateSelector> FExportTemplateSelectorDlg;

    // ---- run state
    bool FPrerus = false;
    QString FLineCache;
    bool FFirstAddToLine = true;
    int FRowNo = 0;
    TDateTime FLineTime = 0;
    std::unique_ptr<QStringList> FSloupce;
    std::unique_ptr<QStringList> FData;
    QString FWorkbookFileName;
    QString FLastFileName;
    // What a run that went through changed in the data on its way out (characters the code
    // page lacks, cells cut, columns left out): told once the run is over, as the dialog closes
    // then and its state line goes with it.
    QStringList FRunWarnings;
};
