#pragma once
// The login dialog: the window in which the client finds its application server (probes and
// trial connections of the chosen database instance) and logs the user in on the main wire, by
// automatic (Kerberos) logon or by name and password. It also shows the page for a server with
// no working database and the "about" page. The main block drives it: RecreateClientWires,
// Start, Stop and Login, in a loop until a login is verified or the user quits.
#include "package/visual/ZpForm.h"
#include "platform/Exceptions.h"
#include "program/startup/SelectedDatabase.h"
#include "platform/DateUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TOAuthClient;
class TTimer;
class TZpCheckBox;
class TZpComboBox;
class TZpCoolPages;
class TZpCoolPageSheet;
class TZpEdit;
class TZpFloatPanel;
class TZpImage;
class TZpImBtn;
class TZpKeyboardLayoutIndicator;
class TZpLabel;
class TZpPanel;
class TZpPasswdEdit;
class TZpProgressBar;

// Automatic (Kerberos) logon, name and password, browser sign-in.
enum TLoginType { ltAuto, ltNormal, ltOAuth2 };

ZP_DECLARE_EXCEPTION(EDialogLogin, Exception);

class TDialogLogin : public TZpForm
{
    ZP_CLASSNAME(TDialogLogin)
public:
    explicit TDialogLogin(TComponent *AOwner);
    ~TDialogLogin() override;

    // Login attempts made with this dialog.
    std::uint16_t cntLogin = 0;
    // Seconds the current login has waited, and whether it waited LoginTimeOutSec seconds.
    std::uint16_t LoginTime = 0;
    bool LoginTimeout = false;
    // Colour of the two header panels.
    std::int32_t ColorTopPanel = 0;
    // The header has not been drawn yet.
    bool FistActiveDraw = true;
    // Seconds waited for the server's version answer; counts to 30 at most for the dialog's life.
    std::int32_t FCounter = 0;
    // Per trial wire of the search: 1 once it told its user number (1002), 2 its database (1012).
    std::vector<std::uint8_t> FTrialAnswers;
    // The window is being dragged, and the offset of its corner from the mouse.
    bool move = false;
    std::int32_t movex = 0;
    std::int32_t movey = 0;
    // The user stopped the download of the update.
    bool StopDownload = false;
    // The foreground window belongs to this program.
    bool activeWindow = false;
    // The user cancelled, or an update was offered: the start-up must end.
    bool bPressExit = false;
    // A browser sign-in has completed: the next login is ltOAuth2.
    bool bPressOAuth2 = false;

    // ---- parts
    TZpPanel *ZpPanelLeft = nullptr;
    TZpPanel *ZpPanelLeftTopFade = nullptr;
    TZpPanel *ZpPanelLeftTopFade2 = nullptr;
    TZpPanel *ZpPanelRight = nullptr;
    TZpPanel *ZpPanelRightTopFade = nullptr;
    TZpPanel *ZpPanelRightTopFade2 = nullptr;
    TZpLabel *ZpLabelZephroVer = nullptr;
    TZpLabel *LabelVer = nullptr;
    TZpLabel *LabelDBC = nullptr;
    TZpLabel *LabelTest = nullptr;
    TZpLabel *ZpLabelTitle = nullptr;
    TZpImage *ZpImageZUQ = nullptr;
    TZpImage *ZpImageLeft = nullptr;
    TZpImage *ZpImageBottom = nullptr;
    TZpLabel *ZpLabelInfoZUQT = nullptr;
    TZpLabel *LabelNahravam = nullptr;
    // The download panel of the update: time, size, the stop button and the bar.
    TZpPanel *ZpPanelDownload = nullptr;
    TZpLabel *ZpLabelTime = nullptr;
    TZpLabel *ZpLabelSize = nullptr;
    TZpImBtn *ZpImBtnDockFrameClose = nullptr;
    TZpProgressBar *ProgressBarDwnl = nullptr;
    TZpCoolPages *Pages = nullptr;
    TZpCoolPageSheet *PageSheetStatus = nullptr;
    TZpCoolPageSheet *PageSheetLogin = nullptr;
    TZpCoolPageSheet *PageSheetOAuth2 = nullptr;
    TZpCoolPageSheet *PageSheetABout = nullptr;
    TZpCoolPageSheet *PageSheetDBError = nullptr;
    TZpCoolPageSheet *PageSheetAutoLogin = nullptr;
    TZpProgressBar *ProgressBar = nullptr;
    TZpLabel *LabelError = nullptr;
    TZpFloatPanel *ZpFloatPanelLogin = nullptr;
    // The database list (its items carry the database type as their id).
    TZpComboBox *ZpComboBoxDB = nullptr;
    TZpEdit *EditName = nullptr;
    TZpPasswdEdit *EditPassword = nullptr;
    TZpKeyboardLayoutIndicator *ZpKeyboardLayoutIndicator = nullptr;
    TZpCheckBox *ZpCheckBoxAutomaticLogon = nullptr;
    TZpImBtn *ZpImBtnOK = nullptr;
    TZpImBtn *ZpImBtnCancel = nullptr;
    TZpLabel *ZpLabelForgotten = nullptr;
    TZpLabel *ZpLabelOAuth = nullptr;
    TZpImBtn *ZpImBtnLngCS = nullptr;
    TZpImBtn *ZpImBtnLngEn = nullptr;
    TZpPanel *ZpPanelProgressLogin = nullptr;
    TZpProgressBar *ProgressBarLogin = nullptr;
    TZpLabel *ZpLabelOAuth2Title = nullptr;
    TZpLabel *ZpLabelOAuth2Text = nullptr;
    TZpImBtn *ZpImBtn6 = nullptr;
    TZpLabel *ZpLabelOProgramu = nullptr;
    TZpImBtn *ZpImBtnAboutCancel = nullptr;
    TZpLabel *ZpLabelError = nullptr;
    TZpImBtn *ZpImBtnErrCancel = nullptr;
    TZpImBtn *ZpImBtnErrCancel2 = nullptr;
    TZpImBtn *ZpImBtnHelpErr = nullptr;
    TZpImBtn *ZpImBtnCloseApp = nullptr;
    TZpImBtn *ZpImBtnZkusitZnovu = nullptr;
    TZpLabel *ZpLabelErrorAutoLogin = nullptr;

    TTimer *TimerMissTamso = nullptr;
    TTimer *TimerAppServer = nullptr;
    TTimer *TimerLoginOut = nullptr;
    TTimer *TimerActiveTimer = nullptr;
    TTimer *TimerTestNoveVerzePresWeb = nullptr;

    // ---- what the main block calls
    // The page shown (the page stack's tab strip is hidden).
    void SetActivePage(TZpCoolPageSheet *Page);
    TZpCoolPageSheet *ActivePage() const;
    // The login panel takes input, or not.
    void SetLoginPanelEnabled(bool Enabled);
    // The pool drops its old trial wires and makes new ones that report to this dialog.
    void RecreateClientWires();
    // The server search; returns when it is over.
    void Start();
    // When every open trial wire has told its user number and its database state, nothing the
    // search's next tick could see is still to come: the best server is chosen now (the search
    // calls it between messages).
    void ChooseBestWhenAllAnswered();
    // The search's timer off; the best trial wire stopped.
    void Stop();
    // One login attempt on the main wire.
    void Login(TLoginType LoginType);
    // OK enabled exactly when both the name and the password are filled in.
    void EditNameChange(TObject *Sender);
    void PingProgress(int MaxCount, int AktCount);
    void TestActive();
    void DrawActive();
    // The about page's text: the fixed contact lines and the server's text.
    void RefreshOProgramu();
    void ClientWireMsg0CodedMessage(TObject *Sender, std::int32_t MsgID, const QString &Msg);
    void DoError(TObject *Sender, const QString &ErrorMsg, std::int32_t &ErrorCode);

    // ---- handlers
    void ZpImBtnOKPress(TObject *Sender);
    void ZpImBtnCancelClick(TObject *Sender);
    void ZpImBtnCloseAppPress(TObject *Sender);
    void ZpImBtnZkusitZnovuPress(TObject *Sender);
    void ZpImBtnHelpErrPress(TObject *Sender);
    void ZpComboBoxDBChange(TObject *Sender);
    void EditNameKeyPress(TObject *Sender, QChar &Key);
    void EditPasswordKeyPress(TObject *Sender, QChar &Key);
    void ZpLabelOAuthAnchorClick(TObject *Sender);
    // The browser sign-in: started from the link; its completion, with or without a token.
    void StartOAuth2Authorize();
    void OnOAuth2Authorization(TObject *Sender);
    // The main window's browser sign-in client; none without a main window.
    TOAuthClient *OAuthClient() const;
    // The update offer: ends the start-up.
    bool Aktualizovat();
    // The web version check found a newer version.
    bool TestNoveVerzePresWeb();
    // Downloads the updater and the client, checks them against the server's hashes, extracts
    // them and starts the updater; true when it was started.
    bool UpdateZephro();
    // One archive: downloaded into UpdateDirFileNameZIP, checked, extracted into
    // ExtractedFilesDir, deleted; true when the extraction succeeded.
    bool DownloadAndExtractFile(const QString &URL, const QString &UpdateDirFileNameZIP, const QString &ExtractedFilesDir);
    void DownloadAndExtractFileProgressEventProc(std::int64_t TotalB, std::int64_t CurrentB, bool &Cancel,
                                                 TDateTime CasUbehl, TDateTime CasZbyvajici, std::int32_t PoziceMaxMB,
                                                 std::int32_t PoziceAktMB, std::int32_t Procenta, bool FinalniVolani);
    void ProtectedDeleteFileWithInfo(const QString &InfoTextFileExists, const QString &InfoTextExcept,
                                     const QString &FilePathName);
    void ZpImBtnDockFrameCloseClick(TObject *Sender);
    // The updater's command line from the program's: every argument followed by a blank, the
    // "/n" switch with the letter a appended ("/n:a " added when there is none); the password
    // switches "/p:", "/pin:" and "/qpin:" are left out.
    static QString UpdaterParameters(const QStringList &Args);
    // The address of an update archive on the maker's web server.
    static QString UpdateArchiveURL(const QString &Name);
    // The server the update's hashes are asked of (the one that announced the version, else the
    // first of the database instance).
    QString UpdateServerAddress;
    std::uint16_t UpdateServerPort = 0;
    void ZpImBtnLngCSPress(TObject *Sender);
    void ZpImBtnLngEnPress(TObject *Sender);
    void ZpFormAfterShow(TObject *Sender);
    void TimerTestNoveVerzePresWebTimer(TObject *Sender);
    void ZpImageZUQMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ZpImageZUQMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    void ZpImageZUQMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // The Kerberos target of the application server: the deployment's domain, a backslash and
    // its service account.
    static QString KerberosTarget();
    // What the login page shows for a refused login: the server's Czech and English texts (as
    // text, never markup), under the red heading unless the server answered -7.
    static QString LoginErrorText(std::int32_t Id, const QString &Text, const QString &TextEn);

    // The database type that the combo's item stands for (sdUnknown for none).
    TSelectedDatabaseTypePort DatabaseTypeOfItem(int Index) const;
    // The search found no server but refused a server's certificate: the error page tells that
    // cause instead of the database's, and the error log records it; the next search puts the
    // page's own text back.
    void ShowCertificateRefusal(const TCertificateRefusal &Refusal);

private:
    void FormCreate();
    void FillDatabaseCombo();
    void FormDestroy();
    void Build();
    void FitToScreen();
    void BuildHeader();
    void BuildPages();
    void BuildLoginPage();
    void BuildOtherPages();
    void BuildDownloadPanel();
    // A markup label, and a button with a markup caption, placed by their 96-DPI bounds.
    TZpLabel *NewLabel(TWinControl *Parent, const QString &Name, const QString &Text, const TRect &At96);
    TZpImBtn *NewButton(TWinControl *Parent, const QString &Name, const QString &Caption, int Image, int Left, int Top,
                        int Width);
    void SelectDatabaseFromCombo();
    void TimerMissTamsoTimer();
    // The search's choice once made: the best server is used and the search timer stops.
    void UseBestServer(std::int64_t Best);
    // The servers the search tried, each with the cause a direct connection gives now.
    QStringList TriedServers();
    void NoteTrialAnswer(std::size_t Index, std::uint8_t Answer);
    void TimerAppServerTimer();
    void TimerLoginOutTimer();
    void ShowLoginError(const QString &Text);
    void SetLoginEditable(bool Editable);
    void DragWith(TControl *Control);
    void FadePaint(TObject *Sender, TCanvas *Canvas, TRect ClientRect, bool &UsedBackGround, bool &UsedAll);

    // The combo is being filled: its change handler does nothing.
    bool FFillingCombo = false;
    // This dialog started a browser sign-in (its handler is the client's event).
    bool FOAuthStarted = false;
    // The error page's own text (a server without its database).
    QString FDBErrorText;
};

// The one login dialog of the start-up.
extern TDialogLogin *DialogLogin;
// The start-up must end without a login (no server, no version answer, an update offered, the
// database-error page left without trying again).
extern bool AutoStart;
// True until the first server search is over.
extern bool WaitAtMessage;
