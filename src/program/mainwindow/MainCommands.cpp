/*
 * Runs the commands that modules, links and the window itself give by code or by name. A command
 * given as text is split into name and parameters and turned into a code; CallFceCMDMain then logs
 * it and hands it to the handler for that code. Handlers that act on a module find it through
 * GetActiveFrameRec: the record they were given, else the topmost dialog, else the module of the
 * selected tab. The record commands share one path, which runs a method of the frame and then
 * sends the frame a message about it. Closing a module and reconnecting can be put off by posting
 * a message to the window.
 */
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/dm.h"
#include "program/startup/uDef.h"

#include "package/richtext/uHTML.h"
#include "package/tabs/ZpTaskBar.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

#include <typeinfo>

namespace {

// The parameters as the log line shows them: at most 30 characters, line breaks visible.
QString ShortParams(const QString &Params)
{
    // Cut before the line breaks are replaced, so the limit counts characters of the parameters
    // and no marker is cut in half. The result can be longer than 30: a 31st character adds three
    // dots, and one CR LF pair becomes eight characters.
    QString S = Params.left(30);
    if (Params.size() > 30)
        S += QStringLiteral("...");
    S.replace(u'\r', QStringLiteral("/cr/"));
    S.replace(u'\n', QStringLiteral("/lf/"));
    return S;
}

} // namespace

// Gives the commands that work on a stream their object parameter. The reference is to the
// caller's own object, so nothing is copied and the stream must outlive the command.
TMemoryStream &TFormMainZephro::StreamParam(TObject *ObjParam)
{
    // A checked cast: another class (or none) is the caller's error and reaches it.
    auto *Stream = dynamic_cast<TMemoryStream *>(ObjParam);
    // A null parameter also ends here, since a dynamic_cast of null gives null; the reference
    // returned below therefore has an object behind it.
    if (!Stream)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return *Stream;
}

// The one place where a command code meets its handler. Sender is passed on as the module the
// command is meant for; when it is null, handlers that use GetActiveFrame take the active module
// instead. The log line is written before the handler runs, so a command that throws has still
// left its name in the log. A new command needs its case here, or it is logged and then dropped.
void TFormMainZephro::CallFceCMDMain(TRecLMB *Sender, TCSCMD Fce, const QString &Params, TObject *ObjParam)
{
    // Parameters may come from links and other programs: shown as text, never as markup.
    cmdAppDebugAddToLog(QStringLiteral("#ZephroMSG ") + GetStrNow() + QStringLiteral(": ") +
                            htm_b(QStringLiteral("FCEcmd: ") + Code2FCECMD(Fce)) + u' ' +
                            Text2HTML(ShortParams(Params), false),
                        nullptr);
    switch (Fce) {
    case cs_cmdAppRepairSize: cmdAppRepairSize(Params, Sender); break;
    case cs_cmdAppPost: cmdAppPost(Params, Sender); break;
    case cs_cmdAppClose: cmdAppClose(Params, Sender); break;
    case cs_cmdAppAbout: cmdAppAbout(Params, Sender); break;
    case cs_cmdAppClearCache: cmdAppClearCache(Params, Sender); break;
    case cs_cmdAppDayTip: cmdAppDayTip(Params, Sender); break;
    case cs_cmdAppCharMap: cmdAppCharMap(Params, Sender); break;
    case cs_cmdAppDocButtonsView: cmdAppDocButtonsView(Params, Sender); break;
    case cs_cmdAppDocListView: cmdAppDocListView(Params, Sender); break;
    case cs_cmdAppExplorer: cmdAppExplorer(Params, Sender); break;
    case cs_cmdAppExport: cmdAppExport(Params, Sender); break;
    case cs_cmdAppFind: cmdAppFind(Params, Sender); break;
    case cs_cmdAppRepaint: cmdAppRepaint(Params, Sender); break;
    case cs_cmdAppRefresh: cmdAppRefresh(Params, Sender); break;
    case cs_cmdAppUpdate: cmdAppUpdate(Params, Sender); break;
    case cs_cmdAppFullScreen: cmdAppFullScreen(Params, Sender); break;
    case cs_cmdAppGetDate: cmdAppGetDate(Params, Sender); break;
    case cs_cmdAppGetDateTime: cmdAppGetDateTime(Params, Sender); break;
    case cs_cmdAppGetTime: cmdAppGetTime(Params, Sender); break;
    case cs_cmdAppHelp: cmdAppHelp(Params, Sender); break;
    case cs_cmdModHelp: cmdModHelp(Params, Sender); break;
    case cs_cmdAppDlgSign: cmdAppDlgSign(Params, Sender); break;
    case cs_cmdAppHintView: cmdAppHintView(Params, Sender); break;
    case cs_cmdAppImport: cmdAppImport(Params, Sender); break;
    case cs_cmdAppISButtonView: cmdAppISButtonView(Params, Sender); break;
    case cs_cmdAppISTreeDock: cmdAppISTreeDock(Params, Sender); break;
    case cs_cmdAppISTreeView: cmdAppISTreeView(Params, Sender); break;
    case cs_cmdAppLock: cmdAppLock(Params, Sender); break;
    case cs_cmdAppResetCountDown: cmdAppResetCountDown(Params, Sender); break;
    case cs_cmdAppMail: cmdAppMail(Params, Sender); break;
    case cs_cmdAppNews: cmdAppNews(Params, Sender); break;
    case cs_cmdAppPreview: cmdAppPreview(Params, Sender); break;
    case cs_cmdAppPrint: cmdAppPrint(Params, Sender); break;
    // Takes the object parameter too, and its arguments stand in another order than those of the
    // other handlers.
    case cs_cmdAppPrintFile: cmdAppPrintFile(Sender, Params, ObjParam); break;
    case cs_cmdAppPrinterSetup: cmdAppPrinterSetup(Params, Sender); break;
    case cs_cmdModPrintGetReportInfo: cmdModPrintGetReportInfo(Params, Sender); break;
    case cs_cmdModPrintSetReportInfo: cmdModPrintSetReportInfo(Params, Sender); break;
    case cs_cmdAppTamsoReconnect: cmdAppTamsoReconnect(Params, Sender); break;
    case cs_cmdAppSetup: cmdAppSetup(Params, Sender); break;
    case cs_cmdAppSetLng: cmdAppSetLng(Params, Sender); break;
    case cs_cmdAppSetFocus: cmdAppSetFocus(Params, Sender); break;
    case cs_cmdAppToolsView: cmdAppToolsView(Params, Sender); break;
    case cs_cmdAppSetStatus: cmdAppSetStatus(Params, Sender); break;
    case cs_cmdAppCardRead: cmdAppCardRead(Params, Sender); break;
    case cs_cmdAppDirTemp: cmdAppDirTemp(Params, Sender); break;
    case cs_cmdAppDirLib: cmdAppDirLib(Params, Sender); break;
    case cs_cmdAppDirExe: cmdAppDirExe(Params, Sender); break;
    case cs_cmdAppModInMenu: cmdAppModInMenu(Params, Sender); break;
    case cs_cmdAppSetIcon: cmdAppSetIcon(Params, Sender); break;
    case cs_cmdAppRunZephro: cmdAppRunZephro(Params, Sender); break;
    case cs_cmdAppTaskOverlayIcon: cmdAppTaskOverlayIcon(Params, Sender); break;
    case cs_cmdAppTaskOverlayHint: cmdAppTaskOverlayHint(Params, Sender); break;
    case cs_cmdAppTaskProgressValue: cmdAppTaskProgressValue(Params, Sender); break;
    case cs_cmdAppTaskProgressState: cmdAppTaskProgressState(Params, Sender); break;
    case cs_cmdAppTaskProgressMax: cmdAppTaskProgressMax(Params, Sender); break;
    case cs_cmdAppGetLocalIP: cmdAppGetLocalIP(Params, Sender); break;
    case cs_cmdAppGetLocalMAC: cmdAppGetLocalMAC(Params, Sender); break;
    case cs_cmdAppGetDBInfo: cmdAppGetDBInfo(Params, Sender); break;
    case cs_cmdAppSessionID: cmdAppSessionID(Params, Sender); break;
    case cs_cmdOSVER: cmdOSVER(Params, Sender); break;
    case cs_cmdDBRefresh: cmdDBRefresh(Params, Sender); break;
    case cs_cmdDBSave: cmdDBSave(Params, Sender); break;
    case cs_cmdDBClose: cmdDBClose(Params, Sender); break;
    case cs_cmdDBDelete: cmdDBDelete(Params, Sender); break;
    case cs_cmdDBFirst: cmdDBFirst(Params, Sender); break;
    case cs_cmdDBLast: cmdDBLast(Params, Sender); break;
    case cs_cmdDBNew: cmdDBNew(Params, Sender); break;
    case cs_cmdDBNext: cmdDBNext(Params, Sender); break;
    case cs_cmdDBPrev: cmdDBPrev(Params, Sender); break;
    // Nothing is done inside the switch. The code is tested again after it, where the parameters
    // decide between closing now and closing later.
    case cs_cmdModClose: break; // step 4 below
    // This handler returns a result that has no way back to the caller from here, so it is dropped
    // on purpose; the same holds for the other calls cast to void.
    case cs_cmdModGoto: (void)cmdModGoto(Params, Sender); break;
    case cs_cmdModLoad: (void)cmdModLoad(Params, Sender); break;
    case cs_cmdModRepaint: cmdModRepaint(Params, Sender); break;
    case cs_cmdModRefresh: cmdModRefresh(Params, Sender); break;
    case cs_cmdModSendMessage: (void)cmdModSendMessage(Params, Sender); break;
    case cs_cmdModSendMessageWithoutOpen: cmdModSendMessageWithoutOpen(Params, Sender); break;
    case cs_cmdModSendMessageWithoutSwitch: cmdModSendMessageWithoutSwitch(Params, Sender); break;
    case cs_cmdModIsOpen: cmdModIsOpen(Params, Sender); break;
    case cs_cmdModOpenList: cmdModOpenList(Params, Sender); break;
    case cs_cmdModIniRead: cmdModIniRead(Params, Sender); break;
    case cs_cmdModIniWrite: cmdModIniWrite(Params, Sender); break;
    case cs_cmdModSettingsLoad: cmdModSettingsLoad(Params, Sender); break;
    case cs_cmdModSettingsLoadFromDB: cmdModSettingsLoadFromDB(Params, Sender); break;
    case cs_cmdAppSettingsLoad: cmdAppSettingsLoad(Params, Sender); break;
    case cs_cmdModSettingsSave: cmdModSettingsSave(Params, Sender); break;
    case cs_cmdModSettingsSaveToDB: cmdModSettingsSaveToDB(Params, Sender); break;
    case cs_cmdAppSettingsSave: cmdAppSettingsSave(Params, Sender); break;
    case cs_cmdModHelpParams: cmdModHelpParams(Params, Sender); break;
    case cs_cmdModHelpLink: cmdModHelpLink(Params, Sender); break;
    case cs_cmdAppTranslatorListen: cmdAppTranslatorListen(Params, Sender); break;
    case cs_cmdModPrev: cmdModPrev(Params, Sender); break;
    case cs_cmdModNext: cmdModNext(Params, Sender); break;
    case cs_cmdModNum: cmdModNum(Params, Sender); break;
    case cs_cmdModSetIconIndex: cmdModSetIconIndex(Params, Sender); break;
    case cs_cmdModSetCaption: cmdModSetCaption(Params, Sender); break;
    case cs_cmdModSetCaptionIni: cmdModSetCaptionIni(Params, Sender); break;
    case cs_cmdModSetDescription: cmdModSetDescription(Params, Sender); break;
    case cs_cmdModSetDescriptionIni: cmdModSetDescriptionIni(Params, Sender); break;
    case cs_cmdModGetIconIndex: cmdModGetIconIndex(Params, Sender); break;
    case cs_cmdModGetCaption: cmdModGetCaption(Params, Sender); break;
    case cs_cmdModGetCaptionIni: cmdModGetCaptionIni(Params, Sender); break;
    case cs_cmdModGetDescription: cmdModGetDescription(Params, Sender); break;
    case cs_cmdModGetDescriptionIni: cmdModGetDescriptionIni(Params, Sender); break;
    case cs_cmdModActiveLibName: cmdModGetActiveLibName(Params, Sender); break;
    case cs_cmdModLibName: cmdModGetLibName(Params, Sender); break;
    case cs_cmdModVer: cmdModGetVer(Params, Sender); break;
    case cs_cmdModDBVer: cmdModGetDBVer(Params, Sender); break;
    case cs_cmdModGetID: cmdModGetID(Params, Sender); break;
    case cs_cmdModSetDetailID: cmdModSetDetailID(Params, Sender); break;
    case cs_cmdModGetDetailID: cmdModGetDetailID(Params, Sender); break;
    case cs_cmdModDlgModal: cmdModDlgModal(Params, Sender); break;
    case cs_cmdModDock: cmdModDock(Params, Sender); break;
    case cs_cmdDocLoad: cmdDocLoad(Params, Sender); break;
    case cs_cmdDocSave: cmdDocSave(Params, Sender); break;
    // StreamParam is evaluated first, so with a wrong or absent object the exception leaves before
    // the handler has started.
    case cs_cmdDocSaveData: cmdDocSaveData(&StreamParam(ObjParam), Sender); break;
    case cs_cmdDocExist: cmdDocExist(Params, Sender); break;
    case cs_cmdSignPDF: cmdSignPDF(Params, &StreamParam(ObjParam), Sender); break;
    case cs_cmdAppDebug: cmdAppDebug(Params, Sender); break;
    case cs_cmdAppDebugWindow: cmdAppDebugWindow(Params, Sender); break;
    case cs_cmdAppDebugClearLog: cmdAppDebugClearLog(Params, Sender); break;
    case cs_cmdAppDebugAddToLog: cmdAppDebugAddToLog(Params, Sender); break;
    case cs_cmdAppTamsoClearLog: cmdAppTamsoClearLog(Params, Sender); break;
    case cs_cmdAppTamsoAddToLog: cmdAppTamsoAddToLog(Params, Sender); break;
    case cs_cmdAppErrorClearLog: cmdAppErrorClearLog(Params, Sender); break;
    case cs_cmdAppErrorAddToLog: cmdAppErrorAddToLog(Params, Sender); break;
    case cs_cmdAppGetData: cmdAppGetData(Params, Sender); break;
    case cs_cmdAppSendKey: cmdAppSendKey(Params, Sender); break;
    case cs_cmdAppRefreshTreeMenu: cmdAppRefreshTreeMenu(Params, Sender); break;
    case cs_cmdAppGetZephroVer: cmdAppGetZephroVer(Params, Sender); break;
    case cs_cmdAppGetZephroDBVer: cmdAppGetZephroDBVer(Params, Sender); break;
    case cs_cmdAppSnapShotCreate: cmdAppSnapShotCreate(Params, Sender); break;
    case cs_cmdAppSnapShotData: cmdAppSnapShotData(Params, Sender); break;
    case cs_cmdAppSnapShotClear: cmdAppSnapShotClear(Params, Sender); break;
    case cs_cmdModSetFaculty: cmdModSetFaculty(Params, Sender); break;
    case cs_cmdModGetPrintInfo: cmdModGetPrintInfo(Params, Sender); break;
    case cs_cmdGetExportList: cmdGetExportList(Params, Sender); break;
    case cs_cmdGetExportTemplate: cmdGetExportTemplate(Params, Sender); break;
    case cs_cmdAppOpenPortal: cmdAppOpenPortal(Params, Sender); break;
    case cs_cmdAppOpenPortalEx: cmdAppOpenPortalEx(Params, Sender); break;
    case cs_cmdAppOpenPortalBrowser: cmdAppOpenPortalBrowser(Params, Sender); break;
    case cs_cmdAppURL: cmdAppURL(Params, Sender); break;
    // A code without a case does nothing beyond the log line above.
    default: break;
    }
    if (Fce == cs_cmdModClose) {
        // Parameters with a colon are handed over whole and acted on at once. Without one they are
        // read as a plain number and the closing is posted.
        if (Params.contains(u':')) {
            (void)cmdModClose(Params, Sender);
        } else {
            // Closed once the current call has returned: the module's own code is still running.
            bool Ok = false;
            // An empty or unreadable parameter means 1, while a readable number is taken as it is:
            // "3" posts 3, "" and "abc" post 1.
            int N = Params.toInt(&Ok);
            if (!Ok)
                N = 1;
            // Posting only queues the message and returns. The number travels in the first message
            // parameter and the record's address in the second, so both reach the window's handler
            // without any shared field.
            PostMessage(Handle(), WM_cmdModClose, WPARAM(N), LPARAM(Sender));
        }
    }
}

// Entry for commands that come as one piece of text. FirstStr picks which of two splitters
// separates the name from the parameters. There is neither a sender nor an object to pass on, so
// module commands go to the active module, and those that need a stream end in the exception of
// StreamParam.
void TFormMainZephro::CallFceCMDText(const QString &Command, bool FirstStr)
{
    QString Name, Params;
    if (FirstStr)
        GetFirstStr(Command, Name, Params);
    else
        GetFirstParam(Command, Name, Params);
    CallFceCMDMain(nullptr, FCECMD2Code(Name), Params, nullptr);
}

// Settles which module a command is for. An explicit DestMod wins even while a dialog is open and
// is returned without a check against ListModule, so the caller must pass a record that still
// exists.
TRecLMB *TFormMainZephro::GetActiveFrameRec(TRecLMB *DestMod)
{
    if (DestMod)
        return DestMod;
    // The last entry is the dialog opened on top of the others, and it hides the tab behind it
    // from commands that name no module.
    if (!DlgActiveFrameRec.empty())
        return DlgActiveFrameRec.back();
    return ActiveModuleRec();
}

// The module the user is working in, with no wish of a caller taken into account. It tests the
// dialogs itself, so it gives the same answer when called directly as when reached through
// GetActiveFrameRec. Null means that there is no dialog and no selected tab with a known record.
TRecLMB *TFormMainZephro::ActiveModuleRec() const
{
    if (!DlgActiveFrameRec.empty())
        return DlgActiveFrameRec.back();
    // Each tab carries its module's record (sub-frames have no tab).
    if (CoolTabsDoc) {
        const int Index = CoolTabsDoc->SelectedTabIndex();
        // Both ends are checked because the index may be negative when no tab is selected, and the
        // tab list may be empty.
        if (Index >= 0 && Index < CoolTabsDoc->Tabs()->Count()) {
            // Compared, not cast: a tab may carry something else than a record.
            const TObject *Data = CoolTabsDoc->Tabs()->Items(Index)->DataObject();
            // The record is returned from ListModule and not from the tab, so a tab whose data is
            // no longer in the list counts as having no module.
            for (TRecLMB *Rec : ListModule)
                if (Data == Rec)
                    return Rec;
        }
    }
    return nullptr;
}

// The frame may be null for two reasons, no record found or a record that has no frame, and
// callers treat both alike: they test the result and do nothing.
TZpFrame *TFormMainZephro::GetActiveFrame(TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    return Rec ? Rec->Frame : nullptr;
}

// Sends a numbered message with its text to the frame of the target module. Without a target the
// message is silently dropped.
void TFormMainZephro::cmdCustom(std::int32_t Id, const QString &Params, TRecLMB *DestMod)
{
    // Always the application's main window: a module dialog may hold another window object.
    auto *Main = dynamic_cast<TFormMainZephro *>(GuiApplication()->MainForm());
    // This window steps in when the main form is absent or of another class, so the lookup still
    // has dialogs and tabs to search.
    if (TZpFrame *Frame = (Main ? Main : this)->GetActiveFrame(DestMod))
        Frame->SendMessage(Id, Params);
}

void TFormMainZephro::RecordCommand(TRecLMB *DestMod, void (TZpFrame::*Operation)(), std::int32_t Id,
                                    const QString &Text)
{
    // Remembered for the comparison after the operation. The frame is looked up again there,
    // because the operation may change which module is active: if it opens a dialog and DestMod is
    // null, the second lookup gives the dialog's frame and the message is not sent.
    TZpFrame *Frame = GetActiveFrame(DestMod);
    if (!Frame)
        return;
    (Frame->*Operation)();
    // The operation may have closed the module.
    if (TZpFrame *Again = GetActiveFrame(DestMod); Again == Frame)
        cmdCustom(Id, Text, DestMod);
}

// Each of these commands pairs a method of the frame with the message that reports it, and the two
// must match. The parameters are not used.
void TFormMainZephro::cmdDBRefresh(const QString &, TRecLMB *DestMod) { RecordCommand(DestMod, &TZpFrame::DBRefresh, mtDBRefresh); }
void TFormMainZephro::cmdDBNew(const QString &, TRecLMB *DestMod) { RecordCommand(DestMod, &TZpFrame::DBNew, mtDBNew); }
void TFormMainZephro::cmdDBClose(const QString &, TRecLMB *DestMod) { RecordCommand(DestMod, &TZpFrame::DBClose, mtDBClose); }
void TFormMainZephro::cmdDBSave(const QString &, TRecLMB *DestMod) { RecordCommand(DestMod, &TZpFrame::DBSave, mtDBSave); }
void TFormMainZephro::cmdDBFirst(const QString &, TRecLMB *DestMod) { RecordCommand(DestMod, &TZpFrame::DBFirst, mtDBFirst); }
void TFormMainZephro::cmdDBLast(const QString &, TRecLMB *DestMod) { RecordCommand(DestMod, &TZpFrame::DBLast, mtDBLast); }
void TFormMainZephro::cmdDBPrev(const QString &, TRecLMB *DestMod) { RecordCommand(DestMod, &TZpFrame::DBPrev, mtDBPrev); }
void TFormMainZephro::cmdDBNext(const QString &, TRecLMB *DestMod) { RecordCommand(DestMod, &TZpFrame::DBNext, mtDBNext); }
void TFormMainZephro::cmdDBDelete(const QString &, TRecLMB *DestMod) { RecordCommand(DestMod, &TZpFrame::DBDelete, mtDBDelete); }
// DBPrint takes no arguments, so the parameters reach the frame only with the message that follows
// it.
void TFormMainZephro::cmdAppPrint(const QString &Params, TRecLMB *DestMod)
{
    RecordCommand(DestMod, &TZpFrame::DBPrint, mtDBPrint, Params);
}
void TFormMainZephro::cmdAppFind(const QString &, TRecLMB *DestMod) { RecordCommand(DestMod, &TZpFrame::DBFind, mtDBFind); }
void TFormMainZephro::cmdAppExport(const QString &, TRecLMB *DestMod) { RecordCommand(DestMod, &TZpFrame::DBExport, mtDBExport); }
void TFormMainZephro::cmdAppImport(const QString &, TRecLMB *DestMod) { RecordCommand(DestMod, &TZpFrame::DBImport, mtDBImport); }

// Passes the parameters on unchanged; the module that sent the command plays no part.
void TFormMainZephro::cmdAppPost(const QString &Params, TRecLMB *)
{
    FceCMDPost(Params);
}

// Only asks for the reconnection: the message is queued, and the caller goes on before anything
// has happened to the connection.
void TFormMainZephro::cmdAppTamsoReconnect(const QString &Params, TRecLMB *)
{
    bool Ok = false;
    int N = Params.toInt(&Ok);
    // Unreadable parameters count as 0 here, not as 1 as when closing a module: "12" posts 12,
    // "abc" posts 0.
    PostMessage(Handle(), WM_TAMSORECONNECT, WPARAM(Ok ? N : 0), 0);
}
