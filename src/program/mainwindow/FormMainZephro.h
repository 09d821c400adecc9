#pragma once
// The main window: the one window that every form, frame, query and module of the program talks
// to. It hosts the open modules above a strip of their tabs, runs every host command of a module
// through one dispatcher (CallFceCMDMain), answers the window messages of the session (connection
// lost and back, coded messages, busy and timing brackets, translation requests, the deferred
// command queue, the shutdown cascade), shows the activity of the main wire, keeps the debug,
// query-server and error logs with the debug panel at its right edge, and logs every exception.
// It is the installed host (IZephroHost) and the application's main form for its lifetime.
#include "program/mainwindow/MainToolbarPanel.h"
#include "program/mainwindow/PrintSigningSeams.h"
#include "program/mainwindow/RecLMB.h"
#include "program/mainwindow/ReportInfo.h"
#include "program/mainwindow/RecTMI.h"
#include "program/readers/DataModuleReaders.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/visual/ZpForm.h"
#include "package/visual/ZpFrame.h"
#include "platform/Application.h"
#include "platform/DynLib.h"

#include <QByteArray>
#include <QPointer>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TActionList;
class TOAuthClient;
class TDialogSetPassword;
class TDialogLogin;
class TPngImage;
class TZpWinTaskbar;
class TIni;
class TLng;
class TMemoryStream;
class TZpBalloonControl;
class TZpCoolPanel;
class TZpHtmlEditor;
class TZpImage;
class TZpImBtn;
class TCustomZpLinkButton;
class TZpLabel;
class TZpPanel;
class TZpProgressBar;
class TThreadedTimer;
class TZpSplitter;
class TZpTaskBarPanel;
class TZpEdit;
class TZpSearchPanel;
class TZpTreeView;
class TZpTreeNode;
class TZpMainMenu;
class TZpPopupMenu;
class TMenuItem;
class TZpTaskBarMenu;
class TZpSearchItem;


// One log type of the debug panel: the tag, whether its lines are shown, its icon, its text.
struct TLogDebugType
{
    QString typ;
    bool odebirat = true;
    std::int32_t ikona = -1;
    QString text;
};

// The diagnostics the debug dialog and the client report come from (the diagnostics dialog
// implements it; until then the main window has none and the texts are empty).
class IZephroDiagnostics
{
public:
    virtual ~IZephroDiagnostics() = default;
    virtual QString GetDebugInfoBasic() = 0;
    virtual QString GetDebugInfoDM() = 0;
    virtual QString GetDebugInfoIcons() = 0;
    // The debug dialog (TFormDebug), shown modally.
    virtual void ShowDebugDialog() = 0;
    // The log-types dialog (TDialogLogDebug); true when the user confirmed.
    virtual bool ShowLogTypesDialog(std::vector<TLogDebugType> &Types, QString &TimeFormat, std::int32_t &Lines) = 0;
    // The client's detailed report for the server (SaveDebugInfoEx, WM_GETREPORT).
    virtual QString DebugReport() = 0;
};

class TFormMainZephro : public TZpForm, public IZephroHost
{
    ZP_CLASSNAME(TFormMainZephro)
public:
    explicit TFormMainZephro(TComponent *AOwner = nullptr);
    ~TFormMainZephro() override;

    // ---- IZephroHost
    HWND MainFormHandle() const override;
    bool MainFormAlive() const override { return FAlive; }
    // The error log's entry, also on standard error ("zephro: error: …") for whoever started the
    // program from a terminal.
    void AddErrorLog(const QString &Text) override;
    void AddDebugLog(const QString &Text) override { cmdAppDebugAddToLog(Text, nullptr); }
    QString GetZephroVer() override;
    void SaveLogToFile(const QString &Text) override;
    void GOCreate() override;
    void ShowLoginSplash() override;
    void SetTamsoServerInfo(const QString &Info) override { TamsoServerInfo = Info; }
    void GOShow() override;
    void ShowMainWindow() override;
    void SetSizeAndPosition() override;
    void SetAutomaticLogon() override;
    void Start() override;
    void Start2() override;
    void RunMessageLoop() override;
    void FreeMainWindow() override;
    void GetHash(const QByteArray &Password) override;
    void cmdAppSetIcon(const QString &TNSName) override;
    void SetModuleColor(std::int32_t) override {}
    void OpenZephroLink(const QString &Link) override;
    void MainMessageZephroChanged() override;

    // ---- the form's controls
    TMainToolbarPanel *PanelTopIcons = nullptr;   // the top toolbar
    TZpPanel *PanelLeft = nullptr;       // the floating module menu panel
    TZpPanel *PanelDock = nullptr;       // the module area
    TZpPanel *PanelDockFrameName = nullptr; // the active module's caption bar
    TZpPanel *PanelISDoc = nullptr;      // the bottom panel with the module tabs
    TZpTaskBarPanel *CoolTabsDoc = nullptr;
    TZpPanel *PanelStatus = nullptr;     // the status area right of the tabs
    TZpLabel *ZpHintPanel = nullptr;     // the hint line below the tabs
    TZpImage *ZpImageAction = nullptr;   // the activity indicator
    TZpImage *ZpImageMainMessageZephro = nullptr;
    TZpPanel *ZpPanelZamek = nullptr;    // covers the window while it is locked
    TZpCoolPanel *ZpPanelExDebug = nullptr;
    TZpSplitter *ZpSplitterExLog = nullptr;
    TZpPanel *ZpPanelDebugBtn = nullptr;
    TZpHtmlEditor *ZpHtmlEditorDebug = nullptr;
    TZpImBtn *ZpImBtnResizeDebugPanel = nullptr, *ZpImBtnDebugSet = nullptr, *ZpImBtnDebugBasicInfo = nullptr,
             *ZpImBtnDebugDMInfo = nullptr, *ZpImBtnDebugIcons = nullptr, *ZpImBtnCopyDebInfo = nullptr,
             *ZpImBtnDebugClear = nullptr;
    TZpImBtn *ZpImBtnSetUp = nullptr, *ZpImBtnLock = nullptr, *ZpImBtnDBPrint = nullptr, *ZpImBtnDBExport = nullptr,
             *ZpImBtnDBImport = nullptr, *ZpImBtnDBRefresh = nullptr, *ZpImBtnDBFind = nullptr, *ZpImBtnDBNew = nullptr,
             *ZpImBtnDBDelete = nullptr, *ZpImBtnDBSave = nullptr, *ZpImBtnDBFirst = nullptr, *ZpImBtnDBPrev = nullptr,
             *ZpImBtnDBNext = nullptr, *ZpImBtnDBLast = nullptr, *ZpImBtnDebug = nullptr, *ZpImBtnDebugWindow = nullptr,
             *ZpImBtnSign = nullptr, *ZpImBtnFullScreen = nullptr;
    TZpImBtn *ZpImBtnModPrev = nullptr, *ZpImBtnModNext = nullptr, *ZpImBtnInfo = nullptr, *ZpImBtnHelp = nullptr,
             *ZpImBtnDockFrameClose = nullptr, *ZpImBtnSaveSettings = nullptr, *ZpImBtnCreateRequest = nullptr,
             *ZpImBtnTranslator = nullptr, *ZpImBtnModSetUp = nullptr;

    // ---- the open modules (records owned by whoever opened them)
    std::vector<TRecLMB *> ListModule;        // module tabs and frames, in opening order
    std::vector<TRecLMB *> DlgActiveFrameRec; // modules whose dialog is shown modally, innermost last
    std::vector<TRecLMB *> OpenedMod;         // every record
    std::unique_ptr<TLng> LngZephro;          // the program's translation table
    std::unique_ptr<TIni> ZephroIni;          // the shell settings
    // The diagnostics (none until the diagnostics dialog comes; not owned).
    IZephroDiagnostics *Diagnostics = nullptr;

    // ---- host commands
    void CallFceCMDMain(TRecLMB *Sender, TCSCMD Fce, const QString &Params, TObject *ObjParam);
    // A command given as text: its name, a blank and its parameters (a quoted name may hold
    // blanks). FirstStr: the name ends at the first blank (menu items).
    void CallFceCMDText(const QString &Command, bool FirstStr = false);
    // The reply channel: frame message Id with Params to the destination frame of DestMod.
    void cmdCustom(std::int32_t Id, const QString &Params, TRecLMB *DestMod);
    // The sender; else the module of the innermost modal dialog; else the selected tab's; else none.
    TRecLMB *GetActiveFrameRec(TRecLMB *DestMod);
    TZpFrame *GetActiveFrame(TRecLMB *DestMod);

    // ---- module management commands
    bool cmdModClose(const QString &Params, TRecLMB *DestMod);
    bool cmdModGoto(const QString &Params, TRecLMB *DestMod);
    bool cmdModLoad(const QString &Params, TRecLMB *DestMod);
    bool cmdModSendMessage(const QString &Params, TRecLMB *DestMod);
    void cmdModSendMessageWithoutOpen(const QString &Params, TRecLMB *DestMod);
    bool DeliverModuleMessage(const QString &Params, bool LoadedOnly, bool Switch);
    void cmdModSendMessageWithoutSwitch(const QString &Params, TRecLMB *DestMod);
    void cmdModIsOpen(const QString &Params, TRecLMB *DestMod);
    void cmdModOpenList(const QString &Params, TRecLMB *DestMod);
    void cmdModDlgModal(const QString &Params, TRecLMB *DestMod);
    void cmdModDock(const QString &Params, TRecLMB *DestMod);
    void cmdModCreateRequest(const QString &Params, TRecLMB *DestMod);
    void cmdModRepaint(const QString &Params, TRecLMB *DestMod);
    void cmdModRefresh(const QString &Params, TRecLMB *DestMod);
    // Closes R (in the list L that holds it) after its children; false when one of them or R
    // stays open.
    bool CloseRecLMB(TRecLMB *R, TListLMB &L, bool MayAsk);
    // The module to show after a close (-2: none asked).
    std::int32_t GotoModIndex = -2;

    // ---- links, the web portal and help (MainLinks.cpp, MainPortal.cpp)
    // Opens a link: a module link ("zephro://", the institution's "/zephro/" pages), a host command
    // ("cmdApp…"), a mail link, or a page (the portal's own with a sign-in). For the program's own
    // callers: the menu, the search, the queue, frames and rich-text anchors.
    void cmdAppURL(const QString &Params, TRecLMB *DestMod);
    // The same for a link from outside (the command line, another instance, a drop, the lock
    // screen): a host command in it is refused with Msg_LinkNenalezen.
    void OpenOutsideLink(const QString &Link);
    // A module link's body ("exA?per_id=12&typ=a", "exA+x=1") as a go-to-module command.
    // FromOutside: the link came from another program; it may carry web addresses only.
    void ZpracujZephroLink(const QString &Body, TRecLMB *DestMod, bool FromOutside = false);
    // The portal address for a parameter list (URL=, REDIR, EXTAPP, EXTURL, PER_ID, STUDIUM_ID,
    // MODUL), with a sign-in key registered on the server where one is handed over; empty when
    // nothing is to be opened.
    QString OpenPortal(const QString &Params);
    // Param as the first query parameter of URL.
    static QString OpenPortal_AddURLParam(const QString &URL, const QString &Param);
    // True when a sign-in key may go with the address: https to the portal's host or one of the
    // two application hosts exactly, no other host of the institution's domains.
    static bool SignInKeyMayGoTo(const QString &Address);
    // Hands a web, file-transfer or mail link to the desktop; anything else gets an error box.
    bool ShellOpenLink(const QString &Link);
    // True when the address is on one of the institution's two web domains (any letter case).
    static bool URLTestOrko(const QString &URL);
    void cmdAppOpenPortal(const QString &Params, TRecLMB *DestMod);
    void cmdAppOpenPortalEx(const QString &Params, TRecLMB *DestMod);
    void cmdAppOpenPortalBrowser(const QString &Params, TRecLMB *DestMod);
    void cmdAppHelp(const QString &Params, TRecLMB *DestMod);
    void cmdModHelp(const QString &Params, TRecLMB *DestMod);
    void cmdModHelpLink(const QString &Params, TRecLMB *DestMod);
    void cmdModHelpParams(const QString &Params, TRecLMB *DestMod);
    // The information box with a show-next-time check (the diagnostics' ShowInfo; none: a
    // question box whose "Ano, příště se neptat" clears ShowNextTime); false: do not go on.
    std::function<bool(const QString &Title, const QString &Text, bool &ShowNextTime, std::int32_t IconIndex)>
        ShowInfo;

    // ---- module libraries: versions, hashes and loading
    // One loaded library: its file name in "Lib" and the loaded copy.
    struct TDLLEntry
    {
        QString Name;
        std::unique_ptr<TDynLib> Lib;
    };
    std::vector<TDLLEntry> DLLNameList;
    // The module menu's records in node order (the menu tree owns them; the module menu fills
    // the list).
    std::vector<std::unique_ptr<TRecTMI>> MenuRecords;
    bool startNewModule = false;
    TZpImBtn *ZpImBtnStatus = nullptr;     // the new-version button
    TZpBalloonControl *ZpBalloonInfo = nullptr; // its balloon
    QString BalloonText;
    // Opens the library Name for the menu record; the new module's record, or none.
    TRecLMB *LoadDLLFrame(const QString &Name, TRecTMI *Rec, bool OpenNewMod, bool OpenAsLast,
                          TWinControl *ModulPanelDock);
    bool LoadDLLFrame_CreateFrame(const QString &Name, TRecTMI *Rec, bool OpenNewMod, bool OpenAsLast,
                                  TWinControl *ModulPanelDock, bool &AlreadyLoaded, TDynLib *&Lib, TZpFrame *&Frame,
                                  TRecLMB *&RecLMB);
    using TCreateFrameProc = void (*)(TWinControl *Parent, TZpFrame **Frame);
    bool LoadDLLFrame_ChecksOk(const QString &Name, TRecTMI *Rec, bool OpenNewMod, bool &AlreadyLoaded, TDynLib *&Lib,
                               TZpForm *&Dialog, TCreateFrameProc &CreateFrame, QString &DetailID);
    bool LoadDLLFrame_HashOk(const QString &Name, TRecTMI *Rec);
    // Loads a private copy of the library into Lib.
    bool LoadDLLFrame_LoadLib(const QString &Name, TDynLib &Lib);
    TRecLMB *LoadDLLFrame_CreateNewDockFrame(const QString &Name, TZpFrame *Frame, TRecTMI *Rec, bool OpenAsLast,
                                             const QString &DetailID);
    QString GetModulVer(const QString &Name);
    QString GetModulHash(const QString &Name);
    // The new-version check of the loaded libraries and of the program; Show: the balloon too.
    void GetZephroModVer(bool Show = true);
    void ShowBalloonInfo();
    // Opens a menu record: its library, or its command; true when a library was opened.
    bool RecDecodeDLL(TRecTMI *Rec, bool OpenNewMod, bool OpenAsLast, TWinControl *ModulPanelDock);
    // The loaded entry of a library file, or none; and its release.
    TDLLEntry *FindDLL(const QString &Name);
    void FreeDLL(const QString &Name);
    // The hash of the library the server named while it was checked; the loaded copy must have it.
    QString FExpectedHash;

    // ---- the module menu: the server's rows as records in a hidden tree, shown as the main menu
    // and as the tree menu of the left panel
    TZpTreeView *ZpTreeView = nullptr;    // hidden; its nodes' data are the records of MenuRecords
    TZpTreeView *TreeViewMenu = nullptr;  // the tree menu (same records), docked in the left panel
    TZpMainMenu *ZpMainMenu = nullptr;
    TZpPopupMenu *PopupMenuTree = nullptr; // the tree menu's "Otevři"
    TMenuItem *miAppClose = nullptr, *miModClose = nullptr, *miModRefresh = nullptr, *miAppFullScreen = nullptr,
              *miAppNotFullScreen = nullptr, *miAppRefreshMenu = nullptr, *miAppPrint = nullptr,
              *miAppImport = nullptr, *miAppExport = nullptr;
    QString sZephroHelpLink;
    // How many passes over the rows the last build of the hidden tree took.
    std::int32_t MenuBuildPasses = 0;
    // Loads the menu rows ("Zephro_Menu6") into the hidden tree; false when the query failed (the
    // old menu stays).
    bool InitTreeMenu();
    // Replaces the hidden tree by the records, placed under their parents in passes, each level
    // tidied. Rows whose parents never come are left out with one message.
    void FillTreeMenu(std::vector<std::unique_ptr<TRecTMI>> Rows);
    // The main menu and the tree menu from the hidden tree.
    void CreateISMenu();
    // Runs the host command of an internal item ("name rest").
    void CallFunctRec(TRecTMI *Rec);
    void miClick(TObject *Sender);
    void TreeViewMenuDblClick(TObject *Sender);
    void miTreeOpenClick(TObject *Sender);
    void TreeViewMenuKeyPress(TObject *Sender, QChar &Key);
    // The tree menu's hint follows the mouse: the caption of the item under it (its node's text
    // for a caption "!" or none), shown again at the cursor when it changed.
    void TreeViewMenuMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    void Zavt1Click(TObject *Sender);
    void Zavtve1Click(TObject *Sender);
    TZpPopupMenu *PopupMenuTabs = nullptr; // the module tabs' "Zavřít", "Zavřít vše"
    // The record of a tree node (nullptr for none).
    static TRecTMI *NodeRec(const TZpTreeNode *Node);
    // An identity is being tested (the connection's VUID is set).
    static bool IdentityTesting();

    // ---- open modules and frame hosting
    TRecLMB *CreateNewDockFrame(const QString &Name, TZpFrame *Frame, TRecTMI *Rec, bool OpenAsLast);
    void ShowDockFrame(TRecLMB *RecLMB);
    void ListModuleSelectItem(TRecLMB *RecLMB);
    // The keyboard goes to the module shown: to the control it had when the module was left, else
    // to its first control. It stays where it is when it already is in the module, and on the tab
    // row while the user moves along the row with the keys.
    void FocusModule(TRecLMB *RecLMB);
    void SetStateButton(TObject *Sender);
    TRecLMB *GetFrameRecByFrame(TZpFrame *Frame) const;
    TRecLMB *GetFrameRecByMID(std::int32_t MID) const;
    QString GetDockNewName(const QString &Name);
    static std::int32_t GetDockNameNum(const QString &TempName, const QString &FrameName);
    void RecolorZephro();
    // The active module's record for a sub-frame: the last dialog's, else the selected tab's.
    TRecLMB *ActiveModuleRec() const;
    TZpPanel *PanelTest = nullptr;          // the database instance in the title area
    QString sZephroInstaceNazev;
    void cmdAppPrintFile(TRecLMB *DestMod, const QString &Params, TObject *ObjParam);
    void cmdDocSaveData(TMemoryStream *Stream, TRecLMB *DestMod);
    void cmdSignPDF(const QString &Params, TMemoryStream *Stream, TRecLMB *DestMod);

    // Record commands: the destination frame's operation, then its message.
    void cmdDBRefresh(const QString &Params, TRecLMB *DestMod);
    void cmdDBNew(const QString &Params, TRecLMB *DestMod);
    void cmdDBClose(const QString &Params, TRecLMB *DestMod);
    void cmdDBSave(const QString &Params, TRecLMB *DestMod);
    void cmdDBFirst(const QString &Params, TRecLMB *DestMod);
    void cmdDBLast(const QString &Params, TRecLMB *DestMod);
    void cmdDBPrev(const QString &Params, TRecLMB *DestMod);
    void cmdDBNext(const QString &Params, TRecLMB *DestMod);
    void cmdDBDelete(const QString &Params, TRecLMB *DestMod);
    void cmdAppPrint(const QString &Params, TRecLMB *DestMod);
    void cmdAppFind(const QString &Params, TRecLMB *DestMod);
    void cmdAppExport(const QString &Params, TRecLMB *DestMod);
    void cmdAppImport(const QString &Params, TRecLMB *DestMod);
    void cmdAppPost(const QString &Params, TRecLMB *DestMod);
    void cmdAppTamsoReconnect(const QString &Params, TRecLMB *DestMod);

    // ---- print hooks, report states, export templates, card and bar-code reads (MainPrint.cpp,
    // MainExport.cpp)
    // The report states of the running print job, for the report list dialog.
    std::vector<std::unique_ptr<TReportInfo>> ReportInfoList;
    // The first state whose report name and file name both equal the arguments; none otherwise.
    TReportInfo *GetReportInfo(const QString &ReportName, const QString &ReportFileName) const;
    // The print processor's hooks, with its destination record (none: the active module).
    void cmdAppPrintBefore(const QString &Params, TRecLMB *DestMod);
    void cmdAppPrintAfter(const QString &Params, TRecLMB *DestMod);
    void evtAppPrintBeforeMultiple(const QString &PrintInfoStr, TRecLMB *DestMod);
    void evtAppPrintAfterMultiple(const QString &PrintInfoStr, TRecLMB *DestMod);
    void evtAppPrintBeforeSingle(const QString &PrintInfoStr, TRecLMB *DestMod);
    void evtAppPrintAfterSingle(const QString &PrintInfoStr, TRecLMB *DestMod);
    void evtAppPrintBeforeSingleFile(const QString &PrintInfoStr, TRecLMB *DestMod);
    void evtAppPrintAfterSingleFile(const QString &PrintInfoStr, TRecLMB *DestMod);
    // The frame may change the actual values; the print processor reads them back.
    void evtAppPrintUpdateActualValues(const QString &PrintInfoStr, QString &PrintValuesActualStr, TRecLMB *DestMod);
    void cmdAppPrinterSetup(const QString &Params, TRecLMB *DestMod);
    void cmdModPrintGetReportInfo(const QString &Params, TRecLMB *DestMod);
    void cmdModPrintSetReportInfo(const QString &Params, TRecLMB *DestMod);
    void cmdModSetFaculty(const QString &Params, TRecLMB *DestMod);
    void cmdModSetIconIndex(const QString &Params, TRecLMB *DestMod);
    void cmdModGetPrintInfo(const QString &Params, TRecLMB *DestMod);
    // What a reader read, for the destination frame; the reader's icon is repainted in any case.
    void cmdAppCardRead(const QString &Params, TRecLMB *DestMod);
    void cmdAppBarCodeRead(const QString &Params, TRecLMB *DestMod);
    // The server's export templates of a group ("group unit-id") as message 314, and one
    // template's text (by its id) as message 315.
    void cmdGetExportList(const QString &Params, TRecLMB *DestMod);
    void cmdGetExportTemplate(const QString &Params, TRecLMB *DestMod);

    // ---- logs
    void cmdAppDebugAddToLog(const QString &Params, TRecLMB *DestMod);
    void cmdAppDebugClearLog(const QString &Params, TRecLMB *DestMod);
    void cmdAppTamsoAddToLog(const QString &Params, TRecLMB *DestMod);
    void cmdAppTamsoClearLog(const QString &Params, TRecLMB *DestMod);
    void cmdAppErrorAddToLog(const QString &Params, TRecLMB *DestMod);
    void cmdAppErrorClearLog(const QString &Params, TRecLMB *DestMod);
    void cmdAppExDebugAddToLog(const QString &Params, TRecLMB *DestMod);
    void cmdAppDebugWindow(const QString &Params, TRecLMB *DestMod);
    void cmdAppDebug(const QString &Params, TRecLMB *DestMod);
    void RefreshDebugLog();
    // The newest Cnt typed lines of the debug log as markup, newest first (-1: all).
    QString GetLastLogs(std::int32_t Cnt);
    QString GetTamsoStat();
    void SetDebugTimeFormat();
    // The log types from the server ("Zephro_LogDebugTypes"), then the user's choice.
    void RefreshLogDebugTypes();
    // The user's choice of shown types ("LogDebugTyes": the shown tags, blank-separated; "-" none).
    void ApplyLogDebugTyes(const QString &Shown);
    std::vector<TLogDebugType> LogDebugTypes;
    void SaveDebugInfo();
    void SaveDebugInfoEx();
    void StopLogException() { ++iLogStop; }
    void StartLogException() { --iLogStop; }
    void ZpImBtnResizeDebugPanelClick(TObject *Sender);
    void ZpPanelExDebugResize(TObject *Sender);
    void ZpImBtnDebugClearClick(TObject *Sender);
    void ZpImBtnCopyDebInfoClick(TObject *Sender);
    void ZpImBtnDebugInfoClick(TObject *Sender);
    void ZpImBtnDebugSetClick(TObject *Sender);
    std::int32_t PanelDebugActualSize = 0;
    std::int32_t PanelDebugExpandedSize = 0;
    std::atomic<std::int32_t> iLogStop{0};

    // ---- quick-start search and the icon strips' server side (MainSearch.cpp, MainIconStrips.cpp)
    // The search edit at the far left of the toolbar, hidden until the start engine "new" shows
    // it (ShowSearchEdit); its result panel over the module area; the pause after the last key.
    TZpEdit *ZpEditNewSearch = nullptr;
    TZpSearchPanel *ZpSearchPanel = nullptr;
    TTimer *TimerSearchWait = nullptr;
    // One search query: its name and parameters (names and values in turn); no name: none.
    struct TSearchQuery
    {
        QString Name;
        TVarArray Params;
    };
    // The query for the edit's text under the interface language Lng (the edit's text as typed
    // goes in Typed; nothing for fewer than 3 characters unless it begins with a digit).
    static TSearchQuery SearchQueryFor(const QString &Typed, const QString &Lng);
    // The two patterns of a folded search word.
    static void SearchPatterns(const QString &Word, QString &A, QString &B);
    // Accents off (the package's folding table), lower case.
    static QString SearchFold(const QString &Text);
    // Makes the edit, the panel and the timer (part of the window's making).
    void BuildSearch();
    void DoSearch();
    void ShowSearchPanel();
    void HideSearchPanel();
    void SearchListDelete();
    void ShowSearchEdit();
    // A result's link run as a host command without a sending module.
    void RunSearchLink(const QString &Link);
    void ZpEditNewSearchChange(TObject *Sender);
    void ZpEditNewSearchExit(TObject *Sender);
    void ZpEditNewSearchKeyDown(TObject *Sender, WORD &Key, TShiftState Shift);
    void ZpEditNewSearchKeyPress(TObject *Sender, QChar &Key);
    void ZpEditNewSearchMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ZpEditNewSearchResize(TObject *Sender);
    void TimerSearchWaitTimer(TObject *Sender);
    // The icon-strip loader's two questions to the server, for one source size.
    bool ProcGetNewDataDateTimeAndHash(std::int32_t SizeFrom, QDateTime &NewDataDateTime, QString &NewDataHash);
    bool ProcGetNewData(std::int32_t SizeFrom, QByteArray &NewData);
    // "hash" CR LF "YYYY-MM-DD hh:nn:ss" as the hash query answers it; false when unreadable.
    static bool ParseIconStripHash(const QString &Answer, QDateTime &NewDataDateTime, QString &NewDataHash);
    // Points the core's icon-strip loader at "Lib" with the two questions above (after login).
    void SetupIconStripCallbacks();
    // Expires with the window: the core's loader outlives it and must not call into it then.
    std::shared_ptr<int> FIconStripOwner = std::make_shared<int>(0);

    // ---- busy state, ticks and the activity indicator
    void InfoPanel(TZephroAction Action, const QString &Text);
    void StartStopTextToLog(std::int32_t Idx, const QString &State);
    std::int64_t cntR = 0, cntW = 0, cntT = 0;
    TZephroAction LastAction = apaNone;

    // ---- connection and session
    void DBError();
    bool ConnectionLost() const;
    bool DlgActive() const;
    // Frames on the module area, in its control order.
    std::vector<TZpFrame *> DockFrames() const;
    void UpdateButtons();
    bool loginAplikace = true;
    bool TryReconnect = false;
    bool bUkoncitBezPtani = false;
    bool bDoNotTranslate = false;
    bool bRemoteConnect = false;
    QString TamsoServerInfo;
    TDateTime Last1006 = 0;
    QStringList FDefferedMessageQueue;
    // The reconnect dialog's run (tests put a dialog of their own behaviour here); gives its modal
    // result and its server information.
    std::function<int(bool ButtonsVisible, QString &ServerInfo)> RunReconnectDialog;
    // The application message hook (installed by the start-up's show step; the previous hook is
    // kept and called, and put back with the window).
    void InstallMessageHook();
    void DoMessage(TMsg &Msg, bool &Handled);
    TMessageEvent OldMessage;
    bool UseNewMessage = false;
    // The message shown when the user abandons the reconnection.
    std::function<void()> ShowReconnectAbort;

    // ---- life cycle, start sequence and program settings
    // Made with the window: the deferred queue, the drop hooks, the browser sign-in client.
    void ZpFormCreate();
    // The user's and this computer's program settings (LoadIni: read both from the server first).
    void SettingsLoad(bool LoadIni);
    void SettingsSave();
    // Corrects the stored bounds against the work area ("NOREPAIR": only applies them).
    void cmdAppRepairSize(const QString &Params, TRecLMB *DestMod);
    // Moves the sections of the old per-user settings record into the per-module stores.
    bool UserIni();
    // The caption, the application title and the identity panel.
    void ApplicatinTitle();
    void SetSignState(std::int32_t NewState, std::int32_t NewInError);
    // The close sequence: the form's close query, the closing of every module.
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    bool CloseAllFrame(bool CallCanClose);
    // The window's part of the shutdown before it is freed (also run by the destructor).
    void FormDestroy();
    void ZpFormActivate(TObject *Sender);
    void ZpFormDeactivate(TObject *Sender);
    // A link dropped on one of the window's drop targets.
    void DropURLTargetDrop(TWinControl *Target, const QString &Link);
    bool ReCreateMenu();
    // The computers that are remote-desktop servers (their windows start maximised).
    QString RemoteServer;
    std::unique_ptr<TIni> PocitacIni;      // this computer's settings
    // What the reader module uses of the window (MainReaders.cpp).
    std::unique_ptr<TReadersHost> ReadersHost;
    TActionList *ActionList = nullptr;     // the window's shortcuts (tags 1 to 30)
    TZpPanel *ZpPanelVictim = nullptr;     // the identity being tested
    TZpLabel *ZpLabelVictim = nullptr;     // measures the identity panel's caption
    TZpPanel *PanelSplash = nullptr;       // the login splash's logo and text
    TZpImage *ZpImageSplash = nullptr;
    void ShowSplashPicture();
    bool FirstShow = false, FirstActivate = false;
    // bUserMenu: "USERMENU", the group "Moje" with the user's own items.
    bool bDayTip = true, bMultiOpen = false, bUserMenu = false, bAfterStartMenu = false, bAutoRepairSize = true,
         bOpenPortalExInfo = true, bInternalWebBrowser = true, bLogoPrintColor = false;
    // The tip of the day shown last ("DAYTIPNum"), and the number of tips the server gave last (0
    // until known).
    std::int32_t nDayTip = 0, nDayTipMax = 0;
    bool PanelDebugVisible = false;
    // The password-change dialog's run (tests answer it); gives its modal result.
    std::function<int(TDialogSetPassword &Dialog)> RunSetPasswordDialog;
    // The work area the stored bounds are corrected against (tests give their own screen).
    std::function<TRect()> WorkArea;
    // The pause of one pass of the disconnection wait (10 ms; tests pass at once), and the
    // disconnection itself (tests keep a wire that never confirms it).
    std::function<void()> DisconnectPause;
    std::function<void()> DisconnectWire;
    TOAuthClient *OAuthClient() override { return FOAuthClient; }
    TOAuthClient *FOAuthClient = nullptr;
    // The language the start settled on (the stored "Lng", or the "/en" switch's).
    QString StartLng;
    // The modules that Start2 opened, for the record ("exLogin", "/f:" lines…).
    QStringList StartedModules;

    // ---- application commands (MainAppCommands.cpp, MainAppLanguage.cpp, MainAppSnapShot.cpp)
    void cmdAppClose(const QString &Params, TRecLMB *DestMod);
    void cmdAppFullScreen(const QString &Params, TRecLMB *DestMod);
    void cmdAppSetZoom(const QString &Params, TRecLMB *DestMod);
    void cmdAppSetLng(const QString &Params, TRecLMB *DestMod);
    void cmdAppTranslatorListen(const QString &Params, TRecLMB *DestMod);
    void cmdAppSetup(const QString &Params, TRecLMB *DestMod);
    void cmdAppRunZephro(const QString &Params, TRecLMB *DestMod);
    void cmdAppSnapShotCreate(const QString &Params, TRecLMB *DestMod);
    void cmdAppSnapShotData(const QString &Params, TRecLMB *DestMod);
    void cmdAppSnapShotClear(const QString &Params, TRecLMB *DestMod);
    void cmdAppTaskOverlayIcon(const QString &Params, TRecLMB *DestMod);
    void cmdAppTaskOverlayHint(const QString &Params, TRecLMB *DestMod);
    void cmdAppTaskProgressValue(const QString &Params, TRecLMB *DestMod);
    void cmdAppTaskProgressState(const QString &Params, TRecLMB *DestMod);
    void cmdAppTaskProgressMax(const QString &Params, TRecLMB *DestMod);
    void cmdAppGetLocalIP(const QString &Params, TRecLMB *DestMod);
    void cmdAppGetLocalMAC(const QString &Params, TRecLMB *DestMod);
    void cmdAppClearCache(const QString &Params, TRecLMB *DestMod);
    void cmdAppAbout(const QString &Params, TRecLMB *DestMod);
    void cmdAppDayTip(const QString &Params, TRecLMB *DestMod);
    void cmdAppHintView(const QString &Params, TRecLMB *DestMod);
    void cmdAppSetFocus(const QString &Params, TRecLMB *DestMod);
    void cmdAppSetIcon(const QString &Params, TRecLMB *DestMod);
    void cmdAppModInMenu(const QString &Params, TRecLMB *DestMod);
    void cmdAppRepaint(const QString &Params, TRecLMB *DestMod);
    void cmdAppRefresh(const QString &Params, TRecLMB *DestMod);
    // The one reader module: made after login, freed at shutdown (MainReaders.cpp).
    void CreateReaders();
    void FreeReaders();
    void cmdAppReaderActivate(const QString &Params, TRecLMB *DestMod);
    void cmdAppReaderDeActivate(const QString &Params, TRecLMB *DestMod);
    // Commands kept for the modules that send them; they do nothing.
    void cmdAppCharMap(const QString &, TRecLMB *) {}
    void cmdAppDocButtonsView(const QString &, TRecLMB *) {}
    void cmdAppDocListView(const QString &, TRecLMB *) {}
    void cmdAppExplorer(const QString &, TRecLMB *) {}
    void cmdAppISButtonView(const QString &, TRecLMB *) {}
    void cmdAppISTreeDock(const QString &, TRecLMB *) {}
    void cmdAppISTreeView(const QString &, TRecLMB *) {}
    void cmdAppMail(const QString &, TRecLMB *) {}
    void cmdAppNews(const QString &, TRecLMB *) {}
    void cmdAppPreview(const QString &, TRecLMB *) {}
    void cmdAppToolsView(const QString &, TRecLMB *) {}
    void cmdAppUpdate(const QString &, TRecLMB *) {}
    // The settings pages of the shell that have a frame maker: their translated names, each
    // quoted, blank-separated; and the frame of one of them (none for an unknown name or a page
    // whose frame is not there).
    void ConfigTreeGet(QString &ConfigTreeStr);
    void ConfigFrameCreate(const QString &ConfigFrameStr, TZpFrame *&ConfigFrame);
    // The makers of the eight pages' frames, in the order of ConfigTreeGet (the settings
    // frames fill them in; a page without one gets no frame).
    std::array<std::function<TZpFrame *(TComponent *Owner)>, 8> ConfigFrameMakers;
    // What the settings dialog is asked to show and the size it had; the dialog's run (the
    // settings dialog fills it in; without it nothing is shown).
    struct TSetupRequest
    {
        QString Modul, Page;
        std::int32_t Width = 0, Height = 0;
    };
    std::function<void(TSetupRequest &Request)> RunSetupDialog;
    // The tip of the day, shown modally; its modal result (none until the tip dialog comes).
    std::function<int()> RunDayTip;
    // The about page of the login dialog, shown modally (tests answer it).
    std::function<int(TDialogLogin &Dialog)> RunAboutDialog;
    // The hard end of the program: the window gets WM_CLOSE, and the process ends when it stays
    // (tests keep the process).
    std::function<void(HWND Window)> HardClose;
    // The task-bar button (none where the desktop has no task bar service).
    TZpWinTaskbar *TaskBar = nullptr;
    // The zoom in per cent and pixels per inch, in the status area.
    TZpLabel *ZpLabelZoom = nullptr;
    // The last picture of the window (cmdAppSnapShotCreate), and the files it was written to.
    std::unique_ptr<TPngImage> pngSnapShot;
    QStringList SnapShotFiles;
    // New texts are collected for translation (bPravoPrekladyA: by a user who may).
    bool TranslateListen = false;
    // The command line of another instance for the tokens of cmdAppRunZephro (each argument
    // followed by a blank, as the program is started with it).
    QStringList RunZephroArguments(const QString &Params) const;
    // Message Id with Params to every open module.
    void SendCustomMessageForAllMod(std::int32_t Id, const QString &Params);
    // Made with the window: the task-bar button and the zoom label.
    void BuildAppCommands();

    // ---- the active module's properties, its settings, the user's rights, the server clock, the
    // fixed images and the logo, signing, file printing and documents (MainProperties.cpp,
    // MainModuleCommands.cpp, MainRightsClock.cpp, MainDataCommands.cpp)
    QString GetActiveFrameLibName(TRecLMB *DestMod);
    QString GetActiveFrameName(TRecLMB *DestMod);
    QString GetActiveFrameCaption(TRecLMB *DestMod);
    QString GetActiveFrameCaptionIni(TRecLMB *DestMod);
    QString GetActiveFrameDesc(TRecLMB *DestMod);
    QString GetActiveFrameDescIni(TRecLMB *DestMod);
    QString GetActiveFrameVer(TRecLMB *DestMod);
    // The first menu record whose library file (without its extension) is ModName; none when none.
    TRecTMI *GetMenuFrameRec(const QString &ModName);
    void SetActiveFrameCaption(const QString &Value, TRecLMB *DestMod);
    void SetActiveFrameDescription(const QString &Value, TRecLMB *DestMod);
    void SetActiveFrameCaptionIni(const QString &Value, TRecLMB *DestMod);
    void SetActiveFrameDescriptionIni(const QString &Value, TRecLMB *DestMod);
#define ZP_DECLARE_PROPERTY_COMMAND(Name) void Name(const QString &Params, TRecLMB *DestMod);
    ZP_DECLARE_PROPERTY_COMMAND(cmdModGetCaption) ZP_DECLARE_PROPERTY_COMMAND(cmdModGetCaptionIni)
    ZP_DECLARE_PROPERTY_COMMAND(cmdModGetDescription) ZP_DECLARE_PROPERTY_COMMAND(cmdModGetDescriptionIni)
    ZP_DECLARE_PROPERTY_COMMAND(cmdModGetDetailID) ZP_DECLARE_PROPERTY_COMMAND(cmdModGetActiveLibName)
    ZP_DECLARE_PROPERTY_COMMAND(cmdModGetLibName) ZP_DECLARE_PROPERTY_COMMAND(cmdModGetVer)
    ZP_DECLARE_PROPERTY_COMMAND(cmdModGetDBVer) ZP_DECLARE_PROPERTY_COMMAND(cmdModGetIconIndex)
    ZP_DECLARE_PROPERTY_COMMAND(cmdModGetID) ZP_DECLARE_PROPERTY_COMMAND(cmdModSetCaption)
    ZP_DECLARE_PROPERTY_COMMAND(cmdModSetCaptionIni) ZP_DECLARE_PROPERTY_COMMAND(cmdModSetDescription)
    ZP_DECLARE_PROPERTY_COMMAND(cmdModSetDescriptionIni) ZP_DECLARE_PROPERTY_COMMAND(cmdModSetDetailID)
    ZP_DECLARE_PROPERTY_COMMAND(cmdModInfo) ZP_DECLARE_PROPERTY_COMMAND(cmdModIniRead)
    ZP_DECLARE_PROPERTY_COMMAND(cmdModIniWrite) ZP_DECLARE_PROPERTY_COMMAND(cmdModSettingsLoad)
    ZP_DECLARE_PROPERTY_COMMAND(cmdModSettingsLoadFromDB) ZP_DECLARE_PROPERTY_COMMAND(cmdModSettingsSave)
    ZP_DECLARE_PROPERTY_COMMAND(cmdModSettingsSaveToDB) ZP_DECLARE_PROPERTY_COMMAND(cmdAppSettingsLoad)
    ZP_DECLARE_PROPERTY_COMMAND(cmdAppSettingsSave) ZP_DECLARE_PROPERTY_COMMAND(cmdAppSetStatus)
    ZP_DECLARE_PROPERTY_COMMAND(cmdAppGetZephroVer) ZP_DECLARE_PROPERTY_COMMAND(cmdAppGetZephroDBVer)
    ZP_DECLARE_PROPERTY_COMMAND(cmdAppGetDBInfo) ZP_DECLARE_PROPERTY_COMMAND(cmdAppSessionID)
    ZP_DECLARE_PROPERTY_COMMAND(cmdAppGetDate) ZP_DECLARE_PROPERTY_COMMAND(cmdAppGetDateTime)
    ZP_DECLARE_PROPERTY_COMMAND(cmdAppGetTime) ZP_DECLARE_PROPERTY_COMMAND(cmdAppDirExe)
    ZP_DECLARE_PROPERTY_COMMAND(cmdAppDirLib) ZP_DECLARE_PROPERTY_COMMAND(cmdAppDirTemp)
    ZP_DECLARE_PROPERTY_COMMAND(cmdOSVER) ZP_DECLARE_PROPERTY_COMMAND(cmdAppGetData)
    ZP_DECLARE_PROPERTY_COMMAND(cmdAppDlgSign) ZP_DECLARE_PROPERTY_COMMAND(cmdAppResetCountDown)
    ZP_DECLARE_PROPERTY_COMMAND(cmdAppRefreshTreeMenu) ZP_DECLARE_PROPERTY_COMMAND(cmdDocExist)
    ZP_DECLARE_PROPERTY_COMMAND(cmdDocLoad) ZP_DECLARE_PROPERTY_COMMAND(cmdDocSave)
#undef ZP_DECLARE_PROPERTY_COMMAND
    // The user's ids and rights from the server ("Zephro_Prava"); all off while the wire is lost.
    std::int32_t xxxuid = -999, xxxvuid = -999;
    bool bPravoTiskar = false, bPravoTiskoveSestavy = false;
    void NactiPrava();
    // The server's time when last read and the tick count then; NowSys counts on from them.
    TDateTime StartDateTime = 0;
    std::uint32_t StartTick = 0;
    bool ResetStartTick();
    TDateTime NowSys();
    // The signing of the certificate frame and the print processor of the printing subsystem
    // (PrintSigningSeams.h); none until that subsystem installs them.
    std::unique_ptr<IZpPdfSigner> PdfSigner;
    std::function<std::unique_ptr<IPrintProcessor>(const TPrintProcessorArgs &Args)> CreatePrintProcessor;

    // ---- inactivity count-down, the lock screen, the environment checks and the small timers
    // (MainCountDown.cpp, MainLock.cpp)
    std::int32_t EventCountDown = 0;       // minutes left until the lock
    TTimer *TimerEventCountDown = nullptr; // one tick a minute (LockSec)
    TThreadedTimer *ThreadedTimerWebPing = nullptr;
    TTimer *TimerComPortConnect = nullptr;
    TZpProgressBar *ZpPanelCountDown = nullptr; // the minutes used, in the status area
    bool NewEdgeBrowser = false;
    bool bPravoPrekladyA = false, bPravoAdm = false, bPravoInformaceOModulu = false, bPravoCreateRequest = false;
    // Makes the count-down panel and the timers (part of the window's making).
    void BuildCountDown();
    void InitEventCountDown() override;
    void StopEventCountDown();
    void ResetEventCountDown();
    void UpdateCountDownPanel();
    bool IsRemoteConnect() const { return bRemoteConnect; }
    // This computer's name is one of the blank-separated names of RemoteServer.
    bool IsRemoteDesktopServer() override;
    bool TestBETAUTF8();
    void TestEdgeBrowser();
    void UpdatePodlePrav();
    void TimerEventCountDownTimer(TObject *Sender);
    void ThreadedTimerWebPingTimer(TObject *Sender);
    void TimerComPortConnectTimer(TObject *Sender);
    void cmdAppLock(const QString &Params, TRecLMB *DestMod);
    // The lock screen's loop (WM_CLOSELOCK).
    void WMCloseLock();
    // The unlock of the lock screen: the password's hash, the window back, the server told, the
    // link that came meanwhile opened.
    void LockUnlock(const QString &Password, const QString &Link);
    // While locked only the lock panel lives: it covers the whole client area (toolbar and tab row
    // too), the rest of the window takes neither the focus nor clicks, and the window's shortcuts
    // run nothing. UnsealAfterLock gives the window back as it was.
    void SealForLock();
    void UnsealAfterLock();
    std::vector<QPointer<TControl>> FSealedByLock;
    // The program is asked to end from outside (SIGTERM, SIGINT): closed as the task-bar menu's
    // "Zavřít" closes it; a locked session ends as the lock screen's confirmed quit ends it (also
    // when the request comes before the lock dialog is up: FEndRequested).
    void EndOnRequest();
    bool FEndRequested = false;
    // When the lock screen is shown: its close button is pressed (its own quit question). True
    // when it was.
    bool PressLockClose();
    // The address of the help page that the UTF-8 warning links to.
    QString BetaUTF8HelpAddress() const;

    // ---- info, photo and status panels, reader status, the server-mode and version timers
    // (MainStatusPanels.cpp, MainPhotoInfo.cpp)
    TZpPanel *ZpPanelRO = nullptr;           // "Varování!": started from a read-only folder
    TZpPanel *ZpPanelNoLngSupport = nullptr; // the active module is not translated
    TZpPanel *ZpPanelServer = nullptr;       // application-server mode, with its label and toggle
    TZpLabel *ZpLabelServer = nullptr;
    TZpImBtn *ZpImBtnServerRun = nullptr;
    TZpLabel *ZpLabelTamsoTrap = nullptr;    // at the bottom of the debug panel
    TZpImage *ImageCardReader = nullptr, *ImageBarReader = nullptr;
    TTimer *TimerTestNoveVerze = nullptr, *TimerReaderDevice = nullptr, *TimerServerRunEvent = nullptr;
    // Makes the panels, the reader images and the timers (part of the window's making).
    void BuildStatusPanels();
    // Points the package core's anchor and photo-information events here (they lapse with the window).
    void SetCoreEvents();
    // The core's request for a photo-link panel's or a link button's information.
    void EventPhotoInfo(TObject *Sender);
    // A link clicked in rich text.
    void EventProcExecuteAnchor(TObject *Sender, const QString &URL);
    // One row of a link button's menu as the server lists it.
    struct TLinkMenuRow
    {
        QString Nazev, Hint, Link;
        std::int32_t Ikona = -1;
    };
    // Fills the button's menu: its title, the clipboard entry, a separator and the server's links.
    void FillLinkButtonMenu(TCustomZpLinkButton *Button);
    // Adds the rows below what the menu holds; "group|entry" captions go into one sub-menu per group.
    static void AddLinkMenuRows(TCustomZpLinkButton *Button, const std::vector<TLinkMenuRow> &Rows);
    // The person's photo for a key into an image: the browser subsystem's photo routine unless
    // something else was put here before the first panel asked.
    std::function<void(TZpImage *Image, const QString &PersonId)> RefreshPhoto;
    void RefreshReaderImage(TReadDevice Device);
    void RefreshZephroParams();
    void IdentifikaceUzivatele();
    void TimerServerRunEventTimer(TObject *Sender);
    void TimerTestNoveVerzeTimer(TObject *Sender);
    void ZpImBtnServerRunClick(TObject *Sender);
    void ImageReaderClick(TObject *Sender);

    // ---- toolbar, shortcuts, module navigation, modal dialogs and window handlers
    // (MainToolbar.cpp, MainShortcuts.cpp, MainNavigation.cpp, MainDialogs.cpp)
    // The press of every toolbar and caption-bar button.
    void ZpImBtnDBPrintClick(TObject *Sender);
    // Makes this instance the one that receives links (nothing when it is already).
    void ZpImageMainMessageZephroClick(TObject *Sender);
    // The execute of every shortcut action.
    void ActionCtrlAExecute(TObject *Sender);
    // The shortcuts of their own: Ctrl+Shift+F12 (debug) and Ctrl+Shift+F10 (smallest size).
    void ActionDebugExecute(TObject *Sender);
    void ActionMinSizeExecute(TObject *Sender);
    // Makes the shortcut actions beside the thirty numbered ones (part of the window's making).
    void BuildShortcuts();
    // The last shortcut's key is typed again into the focused control (parameters ignored).
    void cmdAppSendKey(const QString &Params, TRecLMB *DestMod);
    // How the synthesised key gets processed (tests count the passes; none: the queue is run).
    std::function<void()> SendKeyProcessMessages;
    void cmdModNext(const QString &Params, TRecLMB *DestMod);
    void cmdModPrev(const QString &Params, TRecLMB *DestMod);
    void cmdModNum(const QString &Params, TRecLMB *DestMod);
    void cmdAppFocusFastStart(const QString &Params, TRecLMB *DestMod);
    // The selected tab changed from OldIndex to NewIndex: the old module is told and hidden, the
    // new one shown.
    void CoolTabsDocChangeTab(std::int32_t OldIndex, std::int32_t NewIndex);
    // The tab strip asks which tab to select when the selected one is deleted.
    void CoolTabsDocDeleteSelectedPage(TObject *Sender, int DeletedPageIndex, int &NewPageIndex);
    void CoolTabsDocResize(TObject *Sender);
    // The shell selects a tab itself (the strip's change event is then not the user's).
    bool FSelectingTab = false;
    // The control that had the focus last in each open module, by module number.
    std::map<std::int32_t, QPointer<TWinControl>> FModuleFocus;
    // Keeps FModuleFocus up to date as the focus moves within the window.
    void WatchModuleFocus(TWinControl *Control);
    // The height of the tab row: the strip's, but never less than one row of tabs.
    int TabRowHeight();
    // Places the module-menu button, the tab strip and the status area along the bottom row.
    void PlaceTabRow();
    // The module menu panel: its "IS" button at the bottom left, its pin and close buttons.
    TZpImBtn *ZpImBtnIS = nullptr, *ZpImBtnLeftPin = nullptr, *ZpImBtnLeftClose = nullptr;
    TZpPanel *PanelLeftButtons = nullptr;
    TZpSplitter *SplitterLeft = nullptr;
    void BuildNavigation();
    void SetLeftPanelSize();
    void ZpImBtnISClick(TObject *Sender);
    void ZpImBtnLeftPinClick(TObject *Sender);
    void ZpImBtnLeftCloseClick(TObject *Sender);
    void ExitLeftPanel();
    // The module-menu button at the tab row's left end shown or hidden (the user's setting); the
    // menu it holds open goes with it.
    void SetISButtonVisible(bool Value);
    // A search result's pop-up is about to open: its entries from the result's query.
    void ZpSearchPanelBeforePopUp(TZpSearchItem *Item);
    // The modal package forms shown now, in showing order (not owned).
    std::vector<TZpForm *> OpenedForms;
    void ZpFormModalStartInfo(TObject *Form);
    void ZpFormModalFinishInfo(TObject *Form);
    void CloseAllDialog();
    void CloseAllDisconnectedDialog();
    void RestoreAllDialog();
    void CloseAllDialog2();
    // The dialogs open when the lock comes go out of sight until the unlock shows them again.
    void HideAllDialog();
    // The application's activation events.
    void DoActivate(TObject *Sender);
    void DoDeactivate(TObject *Sender);
    void DoRestore(TObject *Sender);
    // The task-bar button's menu and its entries.
    TZpTaskBarMenu *ZpTaskBarMenu = nullptr;
    bool bCloseFromTaskBar = false;
    void BuildWindowHandlers();
    void TaskBarMenuClick(std::int32_t Entry);
    // The window was resized; the hint line changed; the lock panel was resized.
    void FormResize(TObject *Sender);
    void ZpHintPanelChange(const QString &Hint);
    void ZpPanelZamekResize(TObject *Sender);
    TZpLabel *ZpLabelSize = nullptr;       // the window's size, when debugging
    // Expires with the window: the application's events must not reach it afterwards.
    std::shared_ptr<int> FAppEventsOwner = std::make_shared<int>(0);

protected:
    void Dispatch(TMessage &Message) override;

private:
    bool FLoopEnded = false;
    bool FDestroyed = false;
    void BuildForm();
    void BuildModuleMenu();
    void MenuLevel(TZpTreeNode *First, TMenuItem *Parent, bool Top);
    void CopyTreeMenu(TZpTreeNode *First, TZpTreeNode *Parent);
    void OpenTreeSelection(const QString &Where);
    TZpImBtn *ToolButton(TZpPanel *Parent, const QString &Name, std::int32_t Image, const QString &Hint);
    void PaintDockFrameName(TCanvas *Canvas, TRect ClientRect, bool &UsedAll);
    static TMemoryStream &StreamParam(TObject *ObjParam);
    void RecordCommand(TRecLMB *DestMod, void (TZpFrame::*Operation)(), std::int32_t Id, const QString &Text = QString());
    void IndexDebugLog();

    // Messages.
    void WMcmdModClose(TMessage &M);
    void WMcmdModClose2(TMessage &M);
    void WMCWERROR();
    void WMTAMSORECONNECT(WPARAM WParam);
    void WMDBDISCONNECT();
    void WMDBRECONNECT();
    void WMTAMSOMSG(std::int32_t Id, const QString &Text);
    void WMcmdQUERY_ERROR(std::int32_t Result, const QString &Text);
    void WMCODEDSTREAM(std::int32_t Id, TMemoryStream *Stream);
    void WMAPPDLGCLOSE();
    void WMAPPCLOSE();
    void WMSERVERECHO(HWND Tool);
    void WMREGISTERZEPHRO(LPARAM Release);
    void WMResizeTaskBar();
    void WMcmdAppQueueActive();
    void WMcmdAppLngTranslateObj(TWinControl *Control);
    void WMcmdAppLngTranslateConst(TRecTrConst *Rec);
    void WMDMCREATE(WPARAM Module);
    void WMOPENZEPHROLINK(const QString &Link);
    void OpenLink(const QString &Link, TRecLMB *DestMod, bool FromOutside);
    void WMDLLFREE(WPARAM Index);
    void WMAddDebugPost(TWMAddDebugPost *Rec);
    void WMDOSTARTWORKING(WPARAM Cursor);
    void WMDOSTOPWORKING();
    void WMDOSTARTTICK(WPARAM Recursive, const QString &Text);
    void WMDOSTOPTICK();
    TRecLMB *RecordOfFrame(TZpFrame *Frame) const;
    TZpFrame *OutermostFrame(TWinControl *Control) const;

    bool FAlive = true;
    bool FHookInstalled = false;
    HWND FPreviousMainForm = 0;
    IZephroHost *FPreviousHost = nullptr;
    // The debug log's line kinds, one per indexed line (see GetLastLogs).
    std::vector<std::int32_t> FLineKind;
    QStringList FKindNames;
    std::int32_t FIndexedLines = 0;
    // What the debug panel shows (its markup before the view's purification).
    QString FPanelHtml;

public:
    const QString &PanelHtml() const { return FPanelHtml; }
};

// The electronic signing's state and error, and the signing certificate's name.
extern std::int32_t gSignState;
extern std::int32_t gSignInError;
extern QString gSignCertName;

// The window's texts (translated where they are shown).
extern const QString ctxtHlavniZephro;
extern QString txtKomunikaceZephra;
extern QString txtKonunikacePrehled;
// The shutdown cascade runs.
extern bool FDoKilling;
// The program is shutting down.
extern bool ukoncovaniAplikace;
// The screen is locked.
extern bool Lock;
// A link that arrived while the screen was locked; opened after unlocking.
extern QString LockLink;

// The main window's placement before full screen: restored when full screen ends.
struct TLastFormMainState
{
    std::int32_t Top = 0, Left = 0, Width = 0, Height = 0;
    TWindowState WindowState = wsNormal;
};
extern TLastFormMainState LastFormMainState;
// The lock screen while it exists, and the reconnect dialog while it runs.
class TDialogLock;
extern TDialogLock *dlgLock;
extern TZpForm *dlgReconnect;
// The last echo text sent to the server.
extern QString TamsoLastEchoOut;
// The close was asked for from the task-bar menu; the main-message hand-over has started.
extern bool bCloseFromTaskBar;
extern bool bStartZephroMessage;
// The chip number of the card read last.
extern QString CardChip;
// The count-down panel's texts (translated by the language switch).
extern QString txtNeZamknuti;
extern QString txtNeZamknutiPopis;
extern QString txtNeZamknutiSerPopis;
extern QString txtZamknutiZephra;

// The key and modifiers of the last shortcut.
extern WORD GlobalW;
extern TShiftState GlobalS;
