#pragma once
// The batch-job dialog: TZpDlgProgress runs a row-by-row job (export, import, mass update) inside
// a modal dialog with a progress bar, row and error counters, elapsed and expected time and a
// time-stamped log; the user may pause, resume and close. The caller supplies the job as events
// (how many rows, has the data ended, fetch the row, process it and move on) and reports errors
// and warnings; after MaxError errors the run pauses and the user is asked. TDialogProgress is
// the dialog form, built in code.
#include "package/visual/ZpForm.h"
#include "platform/Component.h"
#include "platform/DateUtils.h"
#include "platform/Messages.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class IZpDlgBevel;
class IZpDlgButton;
class IZpDlgCheckBox;
class IZpDlgEdit;
class IZpDlgGroupBox;
class IZpDlgLabel;
class IZpDlgProgressBar;
class IZpDlgTreeView;
class TStringList;
class TZpDlgProgress;
class TZpPanel;

ZP_DECLARE_EXCEPTION(EZpDlgProgress, Exception);

// The kind of a log line; the value is also the line's image in the log's icon list.
enum TAddState {
    asBegin = 115,
    asEnd = 91,
    asInformation = 129,
    asError = 113,
    asWarning = 60,
    asStop = 156,
    asAllOK = 178,
    asContinue = 132,
    asAllError = 179,
    asOK = 96
};

// Messages of the dialog to itself: start the processing loop; close when that is allowed.
constexpr UINT WM_DoWork = WM_USER + 1234;
constexpr UINT WM_DoClose = WM_USER + 1235;

using TOnExportRowCount = std::function<void(TObject *Sender, int &Count)>;
using TOnExportEOF = std::function<void(TObject *Sender, bool &IsEOF)>;
using TOnGetProgressText = std::function<void(TObject *Sender, QString &Text)>;

class TDialogProgress : public TZpForm
{
    ZP_CLASSNAME(TDialogProgress)
public:
    // Progress fields shown during the loop are refreshed at most this often (the counters
    // themselves are exact at every row and shown exactly when the loop stops).
    static constexpr std::uint64_t cRefreshMs = 40;

    TDialogProgress(TComponent *AOwner, TZpDlgProgress *Parent);
    ~TDialogProgress() override;

    // Appends a top-level log line "<time> - <Text>" with State as its image and selects it.
    void AddStatusText(TAddState State, const QString &Text);
    // One line per log node, CR LF between them, led by "[Varování]", "[Chyba]" or "[Informace]"
    // by the node's image.
    QString GetStatusLog() const;

    bool Prerus() const { return FPrerus; }
    int Akt() const { return FAkt; }
    void SetAkt(int NewValue);
    int Count() const { return FCount; }
    void SetCount(int NewValue);
    // Rows whose processing has finished in this run.
    int Processed() const { return FProcessed; }
    bool Working() const { return FWorking; }

    // The processing loop; returns when the rows are done, on a pause, or when the dialog is asked
    // to close or the application to quit meanwhile (both then take effect after it returns).
    void DoWork();

    void ZpImBtnOKClick(TObject *Sender);
    void ZpImBtnPrerusitClick(TObject *Sender);
    void ZpImBtnPokracovatClick(TObject *Sender);
    void ZpCheckBoxAutoCloseChange(TObject *Sender);

    IZpDlgButton *ZpImBtnOK() const { return FZpImBtnOK; }
    IZpDlgButton *ZpImBtnPrerusit() const { return FZpImBtnPrerusit; }
    IZpDlgButton *ZpImBtnPokracovat() const { return FZpImBtnPokracovat; }
    IZpDlgCheckBox *ZpCheckBoxAutoClose() const { return FZpCheckBoxAutoClose; }
    IZpDlgGroupBox *ZpGroupBox() const { return FZpGroupBox; }
    IZpDlgTreeView *ZpTreeViewStatus() const { return FZpTreeViewStatus; }
    IZpDlgLabel *ZpLabelProgress() const { return FZpLabelProgress; }
    IZpDlgProgressBar *ProgressBarProgress() const { return FProgressBarProgress; }
    IZpDlgEdit *ZpEditHotovo() const { return FZpEditHotovo; }
    IZpDlgEdit *ZpEditCelkem() const { return FZpEditCelkem; }
    IZpDlgEdit *ZpEditCasDokonceni() const { return FZpEditCasDokonceni; }
    IZpDlgEdit *ZpEditCasTrvani() const { return FZpEditCasTrvani; }
    IZpDlgEdit *ZpEditError() const { return FZpEditError; }
    IZpDlgEdit *ZpEditWarning() const { return FZpEditWarning; }
    TZpPanel *ZpPanelContent() const { return FZpPanelContent; }
    TZpPanel *ZpPanelButtons() const { return FZpPanelButtons; }

    void WndProc(TMessage &Message) override;

protected:
    // The run also starts where the window system gives no activation.
    void DoShow() override;

private:
    friend class TZpDlgProgress;
    void Build();
    void DoOnShow(TObject *Sender);
    void DoOnActivate(TObject *Sender);
    void Start();
    void FormClose(TObject *Sender, TCloseAction &Action);
    void WMDoClose();
    // Writes the row, times, bar and progress text into the fields; Force skips the throttle.
    void ShowProgress(bool Force);
    void SetButtons(bool OK, bool Prerusit, bool Pokracovat);
    // The loop stops after the current row: paused by the user or asked to close or quit.
    bool StopRequested() const;

    TZpPanel *FZpPanelContent = nullptr;
    TZpPanel *FZpPanelButtons = nullptr;
    IZpDlgButton *FZpImBtnOK = nullptr;
    IZpDlgGroupBox *FZpGroupBox = nullptr;
    IZpDlgButton *FZpImBtnPrerusit = nullptr;
    IZpDlgTreeView *FZpTreeViewStatus = nullptr;
    IZpDlgBevel *FZpBevel1 = nullptr;
    IZpDlgLabel *FZpLabelProgress = nullptr;
    IZpDlgProgressBar *FProgressBarProgress = nullptr;
    IZpDlgEdit *FZpEditHotovo = nullptr;
    IZpDlgLabel *FZpLabelHotovoZ = nullptr;
    IZpDlgEdit *FZpEditCelkem = nullptr;
    IZpDlgEdit *FZpEditCasDokonceni = nullptr;
    IZpDlgEdit *FZpEditCasTrvani = nullptr;
    IZpDlgButton *FZpImBtnPokracovat = nullptr;
    IZpDlgCheckBox *FZpCheckBoxAutoClose = nullptr;
    IZpDlgEdit *FZpEditError = nullptr;
    IZpDlgEdit *FZpEditWarning = nullptr;
    IZpDlgLabel *FZpLabelChybZ = nullptr;
    TDateTime FTime1 = 0;
    // Elapsed time runs on the monotonic tick clock: a wall-clock change cannot skew it.
    std::uint64_t FStartTick = 0;
    std::uint64_t FShownTick = 0;
    bool FShownOnce = false;
    int FAkt = 0;
    // The row the fields show: the last one the loop reached or SetAkt gave.
    int FRow = 0;
    int FCount = 0;
    int FProcessed = 0;
    TZpDlgProgress *FParent;
    bool FPrerus = false;
    bool FPoprve = false;
    bool FWorking = false;
};

class TZpDlgProgress : public TComponent
{
    ZP_CLASSNAME(TZpDlgProgress)
public:
    explicit TZpDlgProgress(TComponent *AOwner = nullptr);
    ~TZpDlgProgress() override;

    // Runs the job in the dialog; True exactly when the dialog closed with mrOk. EZpDlgProgress
    // when this component's dialog is already running.
    bool Execute();

    // Logs the line (with a dialog) and counts errors and warnings; the MaxError-th error pauses
    // the run and tells the user once.
    void AddState(TAddState State, const QString &Text);
    void AddError(const QString &Text) { AddState(asError, Text); }
    void AddWarning(const QString &Text) { AddState(asWarning, Text); }
    void AddInfo(const QString &aText) { AddState(asInformation, aText); }
    // The dialog's log as text; empty without a dialog.
    QString GetSatusLog() const;

    int CntError() const { return FCntError; }
    int CntWarning() const { return FCntWarning; }
    bool SelectedRow() const { return FSelectedRow; }
    void SetSelectedRow(bool Value) { FSelectedRow = Value; }
    TStringList *UserParams() const { return FUserParam.get(); }
    void SetUserParam(const TStringList *Value);
    int MaxError() const { return FMaxError; }
    void SetMaxError(int Value) { FMaxError = Value; }
    bool AutoClose() const { return FAutoClose; }
    void SetAutoClose(bool Value);
    int EventEveryXRow() const { return FEventEveryXRow; }
    void SetEventEveryXRow(int Value) { FEventEveryXRow = Value; }
    const QString &Title() const { return FTitle; }
    void SetTitle(const QString &Value);

    // Read from or written to the dialog; False or 0 without one.
    bool GetPrerus() const;
    int GetCount() const;
    void SetCount(int Value);
    int GetAkt() const;
    void SetAkt(int Value);

    // The dialog while Execute runs; nil otherwise.
    TDialogProgress *Dlg() const { return Fdlg; }

    void DlgOnStart();
    void DlgOnEnd();
    void DlgOnGetData();
    void DlgOnNext();
    void DlgOnError();
    void DlgOnEveryXRow();
    void DlgOnRowCount(int &Count);
    void DlgOnEOF(bool &IsEOF);
    void DlgOnGetProgressText(QString &Text);

    TNotifyEvent OnStart;
    TNotifyEvent OnEnd;
    TNotifyEvent OnGetData;
    TNotifyEvent OnNext;
    TNotifyEvent OnError;
    TNotifyEvent OnEveryXRow;
    TOnExportEOF OnEOF;
    TOnExportRowCount OnRowCount;
    TOnGetProgressText OnGetProgressText;

private:
    int FCntError = 0;
    int FCntWarning = 0;
    bool FSelectedRow = false;
    std::unique_ptr<TStringList> FUserParam;
    int FMaxError = 10;
    bool FAutoClose = true;
    int FEventEveryXRow = 10;
    QString FTitle;
    TDialogProgress *Fdlg = nullptr;
};
