/*
 * Receives the messages sent to the main window and carries out the work behind them: lost and
 * restored connections, shutdown, closing modules, running queued commands and translating
 * controls. DoMessage sees the application's messages ahead of their windows, for the idle
 * countdown and session events, while Dispatch picks a handler by message number and unpacks
 * WParam and LParam for it. Connection trouble ends in WM_TAMSORECONNECT, which DBError and
 * WMCWERROR post instead of calling, so the failing code can return before a modal dialog opens.
 * The handlers share connection flags such as tamsodbError and TryReconnect, and find modules
 * through ListModule and the frames in PanelDock.
 */
#include "program/mainwindow/FormMainZephro.h"

#include <QSet>

#include "program/language/Lng.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SessionInfo.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroLink.h"
#include "program/startup/dlgTamsoLogin.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpLabel.h"
#include "package/messaging/RudeIOClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/richtext/uHTML.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpCoolPanel.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Forms.h"
#include "platform/Streams.h"
#include "platform/Threads.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

// The message carries the address of zero-terminated UTF-16 text. It is copied into the QString
// here, so the sender has to keep its buffer alive until the message has been handled, which
// matters for a posted one. A zero LParam gives an empty text.
QString TextOf(LPARAM P)
{
    return P ? QString::fromUtf16(reinterpret_cast<const char16_t *>(P)) : QString();
}

QString RedBold(const QString &S) { return htm_format(S, {html_bold, html_red}); }
QString GreenBold(const QString &S) { return htm_format(S, {html_bold, html_green}); }

constexpr UINT WM_POWERBROADCAST = 0x0218;

QString PowerEventName(WPARAM Event)
{
    switch (Event) {
    case 4: return QStringLiteral("PBT_APMSUSPEND");
    case 7: return QStringLiteral("PBT_APMRESUMESUSPEND");
    case 10: return QStringLiteral("PBT_APMPOWERSTATUSCHANGE");
    case 18: return QStringLiteral("PBT_APMRESUMEAUTOMATIC");
    case 0x8013: return QStringLiteral("PBT_POWERSETTINGCHANGE");
    // An event without a name here is still logged, as its decimal number: 11 comes out as "11".
    default: return QString::number(std::uint64_t(Event));
    }
}

} // namespace

// Puts DoMessage in front of whatever application handler was set before and keeps that one in
// OldMessage for chaining.
void TFormMainZephro::InstallMessageHook()
{
    // A second run would read back our own lambda as OldMessage, and DoMessage would then call
    // itself without end.
    if (FHookInstalled)
        return;
    // The old handler has to be fetched before SetApplicationOnMessage replaces it.
    GetApplicationOnMessage(OldMessage);
    UseNewMessage = bool(OldMessage);
    FHookInstalled = true;
    SetApplicationOnMessage([this](TMsg &Msg, bool &Handled) { DoMessage(Msg, Handled); });
}

void TFormMainZephro::DoMessage(TMsg &Msg, bool &Handled)
{
    switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    // Keys and mouse buttons count as activity and restart the countdown; moving the mouse or
    // turning the wheel does not.
    case WM_MBUTTONDBLCLK: ResetEventCountDown(); break;
    default: break;
    }
    // Wheel messages stop here and reach neither the chained handler nor the session check.
    if (Msg.message == WM_MOUSEWHEEL)
        return;
    // The earlier handler may set Handled, but the session check below runs whatever it decides.
    if (OldMessage)
        OldMessage(Msg, Handled);
    TMessage M;
    M.Msg = Msg.message;
    M.WParam = Msg.wParam;
    M.LParam = Msg.lParam;
    bool SessionHandled = false;
    // The same message is examined twice: once for a text to log, and once for the event number
    // that drives bRemoteConnect.
    const QString Session = SessionInfoAppMessageS(M, SessionHandled);
    if (!Session.isEmpty())
        cmdAppDebugAddToLog(QStringLiteral("#WindowsMSG ") + GetStrNow() + QStringLiteral(": SESSIONINFO: ") + Session, nullptr);
    const std::int32_t Event = SessionInfoAppMessage(M, SessionHandled);
    // Any other event number leaves the flag as it was.
    if (Event == 3)
        bRemoteConnect = true;
    else if (Event == 4)
        bRemoteConnect = false;
}

// A case that returns ends the message here; one that breaks passes it on to TZpForm as well.
// Pointers travel as plain integers and are cast back unchecked, so a sender must match the type
// used in the case and keep the object alive until it has been handled.
void TFormMainZephro::Dispatch(TMessage &M)
{
    switch (M.Msg) {
    case WM_cmdModClose: WMcmdModClose(M); return;
    case CM_FOCUSCHANGED:
        // Breaks instead of returning, because the base form has to see the focus change too.
        WatchModuleFocus(reinterpret_cast<TWinControl *>(M.LParam));
        break;
    case WM_cmdAppShow: Show(); BringToFront(); return;
    case WM_cmdAppAnimON: ++cntR; InfoPanel(apaRead, QString()); return;
    case WM_cmdAppAnimOFF: ++cntT; InfoPanel(apaNone, QString()); return;
    case WM_cmdAppAnimEXEC: ++cntW; InfoPanel(apaWrite, QString()); return;
    case WM_cmdQUERY_ERROR: WMcmdQUERY_ERROR(std::int32_t(M.WParam), TextOf(M.LParam)); return;
    case WM_DBERROR: DBError(); return;
    case WM_CLOSELOCK: WMCloseLock(); return;
    case WM_CWERROR: WMCWERROR(); return;
    // With no diagnostics dialog the report is set to an empty text, so an earlier one does not
    // linger in dmZephro.
    case WM_GETREPORT:
        // The debug report comes with the diagnostics dialog.
        if (dmZephro)
            dmZephro->ZephroReport = Diagnostics ? Diagnostics->DebugReport() : QString();
        return;
    case WM_TamsoMsg: WMTAMSOMSG(std::int32_t(M.WParam), TextOf(M.LParam)); return;
    case WM_DBDISCONNECT: WMDBDISCONNECT(); return;
    case WM_DBRECONNECT: WMDBRECONNECT(); return;
    case WM_cmdAppDeleteIni:
        cmdAppDebugAddToLog(QStringLiteral("#ZephroMSG ") + GetStrNow() + QStringLiteral(": ") +
                                htm_b(QStringLiteral("Delete IniFile")),
                            nullptr);
        return;
    case WM_CODEDSTREAM: WMCODEDSTREAM(std::int32_t(M.WParam), reinterpret_cast<TMemoryStream *>(M.LParam)); return;
    case WM_APPCLOSE: WMAPPCLOSE(); return;
    case WM_APPDLGCLOSE: WMAPPDLGCLOSE(); return;
    case WM_DOSTARTWORKING: WMDOSTARTWORKING(M.WParam); return;
    case WM_DOSTOPWORKING: WMDOSTOPWORKING(); return;
    case WM_TAMSORECONNECT: WMTAMSORECONNECT(M.WParam); return;
    case WM_DEBUGADDLOG: cmdAppDebugAddToLog(TextOf(M.LParam), nullptr); return;
    case WM_DOSTARTTICK: WMDOSTARTTICK(M.WParam, TextOf(M.LParam)); return;
    case WM_DOSTOPTICK: WMDOSTOPTICK(); return;
    case WM_REGISTERZEPHRO: WMREGISTERZEPHRO(M.LParam); return;
    case WM_CMDAPPREALIGN: Realign(); return;
    case WM_CMDAPPREPAINT: Repaint(); return;
    case WM_ZP_TRANSLATE_OBJECT: WMcmdAppLngTranslateObj(ZpMessageFormOrFrame(M)); return;
    case WM_ZP_TRANSLATE_TEXT: WMcmdAppLngTranslateConst(ZpMessageObject<TRecTrConst>(M)); return;
    case WM_ADDDEBUGPOST: WMAddDebugPost(reinterpret_cast<TWMAddDebugPost *>(M.WParam)); return;
    case WM_RESIZETASKBAR: WMResizeTaskBar(); return;
    case WM_cmdModClose2: WMcmdModClose2(M); return;
    // The command is only put in the queue; WM_CMDAPPQueueActive runs what has gathered there.
    case WM_CMDAPPEnqueueCommand: FDefferedMessageQueue << TextOf(M.LParam); return;
    case WM_CMDAPPQueueActive: WMcmdAppQueueActive(); return;
    case WM_DMCREATE: WMDMCREATE(M.WParam); return;
    case WM_OPENZEPHROLINK: WMOPENZEPHROLINK(TextOf(M.LParam)); return;
    case WM_DLLFREE: WMDLLFREE(M.WParam); return;
    case WM_DBINFO: RecolorZephro(); return;
    case WM_SERVER_ECHO: WMSERVERECHO(HWND(M.LParam)); return;
    case WM_POWERBROADCAST:
        if (EXDEBUGING || ZpPanelExDebug->Visible())
            cmdAppDebugAddToLog(QStringLiteral("#WindowsMSG ") + GetStrNow() + QStringLiteral(": WM_POWERBROADCAST, ") +
                                    PowerEventName(M.WParam),
                                nullptr);
        return;
    // The low word of WParam is the horizontal DPI and the high word the vertical one: 0x00900090
    // is logged as DPIX144 and DPIY144.
    case WM_DPICHANGED:
        // The main window keeps its layout and scale; the change is only noted.
        if (EXDEBUGING || ZpPanelExDebug->Visible())
            cmdAppDebugAddToLog(QStringLiteral("#WindowsMSG ") + GetStrNow() + QStringLiteral(": WM_DPICHANGED, DPIX") +
                                    QString::number(M.WParam & 0xFFFF) + QStringLiteral(", DPIY") +
                                    QString::number((M.WParam >> 16) & 0xFFFF),
                                nullptr);
        return;
    default: break;
    }
    TZpForm::Dispatch(M);
}

// One of the three signs is enough. The reconnect handlers ask this before they send anything over
// the wire.
bool TFormMainZephro::ConnectionLost() const
{
    return ClientIsDisconnect || !TamsoDBConnect || tamsodbError;
}

bool TFormMainZephro::DlgActive() const
{
    return false;
}

// Returns a list of its own, so a frame's handler may add or remove controls in PanelDock without
// upsetting the caller's loop. The frames themselves have to outlive that loop. Controls that are
// not a TZpFrame are left out.
std::vector<TZpFrame *> TFormMainZephro::DockFrames() const
{
    std::vector<TZpFrame *> Frames;
    for (int i = 0; i < PanelDock->ControlCount(); ++i)
        if (auto *F = dynamic_cast<TZpFrame *>(PanelDock->Controls(i)))
            Frames.push_back(F);
    return Frames;
}

// Gives nullptr for a frame that belongs to no module. Pass a real frame: nullptr would match the
// first record that has no frame.
TRecLMB *TFormMainZephro::RecordOfFrame(TZpFrame *Frame) const
{
    for (TRecLMB *Rec : ListModule)
        if (Rec->Frame == Frame)
            return Rec;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The connection

void TFormMainZephro::DBError()
{
    TBusy Busy;
    // While the login is running the error is passed over without a log entry.
    if (loginAplikace)
        return;
    if (ukoncovaniAplikace) {
        InfoPanel(apaEnd, QStringLiteral("end"));
        return;
    }
    cmdAppDebugAddToLog(QStringLiteral("#ERRORX ") + GetStrNow() + QStringLiteral(": ") +
                            RedBold(QStringLiteral("Tamso Disconnect - DBERROR - ClientWireDisconnect")),
                        nullptr);
    InfoPanel(apaError, QStringLiteral("Error"));
    // Repeated errors are logged and shown, but while the flag is set the countdown, the frames
    // and the reconnect request are left alone.
    if (tamsodbError)
        return;
    // Set before the frames are told, so a frame whose handler raises another database error turns
    // back at the test above, and ConnectionLost() already answers true.
    tamsodbError = true;
    StopEventCountDown();
    // With LockExit set the error stays recorded, yet the frames are not told and no reconnect is
    // requested.
    if (LockExit)
        return;
    for (TZpFrame *Frame : DockFrames())
        Frame->DBError();
    PostMessage(Handle(), WM_TAMSORECONNECT, 0, 0);
}

// Unlike DBError this has no once-only flag: each wire error posts a request, and TryReconnect
// drops those that arrive while a reconnect is under way.
void TFormMainZephro::WMCWERROR()
{
    if (ZephroLoginProgress)
        return;
    cmdAppErrorAddToLog(Text2HTML(sLastClienWireError, false), nullptr);
    // The panel shows the running count of wire errors, not the text of the last one.
    InfoPanel(apaError, QString::number(cntErrorClientWire.load()));
    PostMessage(Handle(), WM_TAMSORECONNECT, 0, 0);
}

void TFormMainZephro::WMTAMSORECONNECT(WPARAM WParam)
{
    // A closing program does not connect again: a wire error of a server that went away while
    // the settings were being saved would otherwise put the reconnect dialog in the way of the end.
    if (TryReconnect || ukoncovaniAplikace)
        return;
    // Progress for whoever waits on the result: 1 is begun or undecided, 2 is restored, 3 is given
    // up. A dialog result not listed in the switch below leaves it at 1.
    bReconnectResult = 1;
    // Under the lock only a request with a non-zero WParam goes on. DBError and WMCWERROR post 0,
    // so theirs end here while the window is locked.
    if (Lock && WParam == 0)
        return;
    // The wait loop and the modal dialog both process messages, so a further WM_TAMSORECONNECT can
    // arrive inside this method. The flag turns it away, and Done clears it on each way out,
    // exceptions included.
    TryReconnect = true;
    struct TDone
    {
        TFormMainZephro *W;
        ~TDone() { W->TryReconnect = false; }
    } Done{this};
    try {
        if (dmZephro && dmZephro->ClientWire())
            dmZephro->ClientWire()->SetActive(false);
    } catch (...) {
        // The wire is being dropped anyway.
    }
    // Waits for the old wire to go down, or for a wire error, before a new login starts. Messages
    // are processed meanwhile to keep the window alive, and since those may change dmZephro or its
    // wire, both are looked up again on each turn.
    while (dmZephro && dmZephro->ClientWire() && dmZephro->ClientWire()->Active() && !TamsoClientWireError) {
        Application->ProcessMessages();
        Sleep(100);
    }
    QString Info;
    int Result = mrNone;
    // A function set here stands in for the built-in dialog. It is told whether the buttons may be
    // shown and has to return the same result codes and fill Info itself.
    if (RunReconnectDialog) {
        Result = RunReconnectDialog(!Lock, Info);
    } else {
        auto *Dialog = new TDialogTamsoLogin(this);
        dlgReconnect = Dialog;
        // Clears the shared pointer before deleting, so code reached from the dialog's destructor
        // does not find a dialog that is half gone. Runs on an exception too.
        struct TFree
        {
            TDialogTamsoLogin *D;
            ~TFree()
            {
                dlgReconnect = nullptr;
                delete D;
            }
        } Free{Dialog};
        Dialog->ZpPanelButtons->SetVisible(!Lock);
        Result = Dialog->ShowModal();
        // Has to be read inside this block, since Free deletes the dialog at its end.
        Info = Dialog->FTamsoServerInfo;
    }
    TamsoServerInfo += Info;
    switch (Result) {
    case 3:
        bReconnectResult = 3;
        cmdAppDebugAddToLog(QStringLiteral("#Connection ") + GetStrNow() + QStringLiteral(": ") +
                                RedBold(QStringLiteral("Tamso Reconnect abort")),
                            nullptr);
        if (ShowReconnectAbort)
            ShowReconnectAbort();
        else
            Msg_DosloKOdpojeniOdTamsa();
        // Posted after the notice has been closed. WMAPPDLGCLOSE then ends the program.
        PostMessage(Handle(), WM_APPDLGCLOSE, 10, 1);
        break;
    // Given up like 3, but without the log entry, the notice or the closing of the program.
    case 7: bReconnectResult = 3; break;
    case 1:
        bReconnectResult = 2;
        InfoPanel(apaOK, TrA(QStringLiteral("Obnovené spojení")));
        cmdAppDebugAddToLog(QStringLiteral("#Connection ") + GetStrNow() + QStringLiteral(": ") +
                                GreenBold(QStringLiteral("Tamso Reconnect OK")),
                            nullptr);
        // Walks over a copy, since a frame's DBReconnect may open or close modules and so change
        // ListModule.
        for (TRecLMB *Rec : std::vector<TRecLMB *>(ListModule)) {
            if (Rec->Frame)
                Rec->Frame->DBReconnect();
            // Reports the module over the new wire as "1:library:version"; Lib "stock.so" with Ver
            // "4" goes out as "1:stock.so:4". The connection is tested for each module because it
            // may drop again during the loop.
            if (!ConnectionLost() && dmZephro && dmZephro->ClientWire())
                dmZephro->ClientWire()->SendCodedMessage(1018, ToAnsi(QStringLiteral("1:") + Rec->Lib + u':' + Rec->Ver));
        }
        break;
    default: break;
    }
}

void TFormMainZephro::WMDBDISCONNECT()
{
    // Cleared first, so ConnectionLost() is already true when the frames' handlers ask.
    TamsoDBConnect = false;
    cmdAppDebugAddToLog(QStringLiteral("#Connection ") + GetStrNow() + QStringLiteral(": ") +
                            RedBold(QStringLiteral("DB DISCONNECT")),
                        nullptr);
    for (TZpFrame *Frame : DockFrames()) {
        // The frame hears of it twice, through its method and through a message, as it does on
        // reconnect.
        Frame->DBDisconnect();
        Frame->SendMessage(mtDBDisconnect, QString());
    }
}

void TFormMainZephro::WMDBRECONNECT()
{
    // Has to come before the loop: ConnectionLost() reads this flag, and while it is false no
    // module would be reported over the wire.
    TamsoDBConnect = true;
    cmdAppDebugAddToLog(QStringLiteral("#Connection ") + GetStrNow() + QStringLiteral(": ") +
                            GreenBold(QStringLiteral("DB RECONNECT")),
                        nullptr);
    TRecLMB *Active = GetActiveFrameRec(nullptr);
    for (TRecLMB *Rec : ListModule) {
        if (!ConnectionLost() && dmZephro && dmZephro->ClientWire())
            dmZephro->ClientWire()->SendCodedMessage(1018, ToAnsi(QStringLiteral("1:") + Rec->Lib + u':' + Rec->Ver));
        // Only the module being shown reconnects at once, below. The others are just marked, which
        // spares a burst of reconnects for modules nobody is looking at.
        if (Rec != Active)
            Rec->DBReconnect = true;
    }
    if (Active && Active->Frame) {
        Active->Frame->DBReconnect();
        Active->Frame->SendMessage(mtDBReconnect, QString());
    }
}

void TFormMainZephro::WMTAMSOMSG(std::int32_t Id, const QString &Text)
{
    // Message 1006 leaves nothing but its time of arrival and 1005 is dropped; neither reaches the
    // log.
    if (Id == 1006) {
        Last1006 = Now();
        return;
    }
    if (Id == 1005)
        return;
    // The server's text is shown, never run as markup.
    cmdAppDebugAddToLog(QStringLiteral("#TamsoMSG ") + GetStrNow() + QStringLiteral(": TamsoMsg: ") +
                            htm_b(QString::number(Id) + QStringLiteral(" / ") + Text),
                        nullptr);
}

void TFormMainZephro::WMcmdQUERY_ERROR(std::int32_t Result, const QString &Text)
{
    TRecLMB *Rec = GetActiveFrameRec(nullptr);
    // The entry names the module that is active when the message is handled. The name is its
    // library file without folder and last suffix: "/opt/stock.v2.so" gives "stock.v2". With no
    // active module that part stays empty.
    cmdAppErrorAddToLog(DateTimeToStr(Now()) + QStringLiteral(": ") + (Rec ? QFileInfo(Rec->Lib).completeBaseName() : QString()) +
                            QStringLiteral(": ") + QString::number(Result) + QStringLiteral(" / ") + Text2HTML(Text, false),
                        nullptr);
}

void TFormMainZephro::WMCODEDSTREAM(std::int32_t Id, TMemoryStream *Stream)
{
    if (Id != 1021 || !Stream)
        return;
    // Each docked frame is handed the same stream object, one after another, and it is not freed
    // here.
    for (TZpFrame *Frame : DockFrames())
        Frame->SendMessageData(mtDoc, Stream);
}

// ---------------------------------------------------------------------------------------------
// Shutdown and module closing

void TFormMainZephro::WMAPPDLGCLOSE()
{
    FDoKilling = true;
    // With module dialogs still open the hard close is called directly; otherwise the ordinary
    // path through WMAPPCLOSE is posted.
    if (!DlgActiveFrameRec.empty())
        cmdAppClose(QStringLiteral("HARD"), nullptr);
    else
        PostMessage(Handle(), WM_APPCLOSE, 0, 0);
}

void TFormMainZephro::WMAPPCLOSE()
{
    // Without a client connection the program goes the hard way and skips Close().
    if (ClientIsDisconnect) {
        cmdAppClose(QStringLiteral("HARD"), nullptr);
        return;
    }
    // Has to be set before Close(), as the code that Close() runs could not see it otherwise.
    bUkoncitBezPtani = true;
    Close();
}

// WParam becomes the command's parameter text, so 5 is passed as "5"; LParam is the module's
// record.
void TFormMainZephro::WMcmdModClose(TMessage &M)
{
    (void)cmdModClose(QString::number(std::int64_t(M.WParam)), reinterpret_cast<TRecLMB *>(M.LParam));
}

// LParam may be a docked frame or a module record. Its address is compared with the docked frames
// first, without being followed, and is taken for a record only when that search gives none.
void TFormMainZephro::WMcmdModClose2(TMessage &M)
{
    TRecLMB *Rec = nullptr;
    for (TZpFrame *Frame : DockFrames())
        if (LPARAM(Frame) == M.LParam)
            Rec = RecordOfFrame(Frame);
    if (!Rec)
        Rec = reinterpret_cast<TRecLMB *>(M.LParam);
    (void)cmdModClose(QStringLiteral("CallCanClose:0 GoToModIndex:-1"), Rec);
}

void TFormMainZephro::WMSERVERECHO(HWND Tool)
{
    cmdAppDebugAddToLog(QStringLiteral("#Info ") + GetStrNow() + QStringLiteral(": Zpráva od Kelpora"), nullptr);
    // From the last entry back to the first, so a dialog opened from another one closes before it.
    // SendMessage waits until each dialog has dealt with its WM_CLOSE.
    for (auto It = DlgActiveFrameRec.rbegin(); It != DlgActiveFrameRec.rend(); ++It)
        if ((*It)->Dialog)
            SendMessage((*It)->Dialog->Handle(), WM_CLOSE, 0, 0);
    // The answer carries this process's id and 1 if no dialog record is left, otherwise 0. It has
    // to follow the loop to report the state after closing.
    SendMessage(Tool, WM_SERVER_ECHO, WPARAM(::getpid()), DlgActiveFrameRec.empty() ? 1 : 0);
}

void TFormMainZephro::WMREGISTERZEPHRO(LPARAM Release)
{
    cmdAppDebugAddToLog(QStringLiteral("#ZephroMSG ") + GetStrNow() + QStringLiteral(": ") +
                            htm_b(QStringLiteral("Změna hlavního Zephra: ") + QString::number(std::int64_t(Release))),
                        nullptr);
    // A non-zero release lets go of the map file; zero registers this program instead.
    if (Release != 0)
        CloseZephroMapFile();
    else
        RegisterZephroMessage();
    UpdateButtons();
}

void TFormMainZephro::WMResizeTaskBar()
{
    const int Old = PanelISDoc->Height();
    // Tab row plus 2, plus the hint panel while it is shown: a row of 26 and a hint of 20 give 48,
    // without the hint 28.
    PanelISDoc->SetHeight(TabRowHeight() + 2 + (ZpHintPanel->Visible() ? ZpHintPanel->Height() : 0));
    // Refreshes only on a real change, since resizing the tabs posts this message again and an
    // unconditional refresh could keep the two going.
    if (PanelISDoc->Height() != Old)
        cmdAppRefresh(QString(), nullptr);
}

void TFormMainZephro::WMcmdAppQueueActive()
{
    // A command leaves the queue before it runs. A nested WM_CMDAPPQueueActive therefore does not
    // run it twice, and commands it adds are still taken in this loop.
    while (!FDefferedMessageQueue.isEmpty())
        CallFceCMDText(FDefferedMessageQueue.takeFirst());
}

void TFormMainZephro::WMDMCREATE(WPARAM Module)
{
    // Before dmZephro exists there is no wire to hand out, so the object is left as it is.
    if (!Module || !dmZephro)
        return;
    // A query data module, or the query carrier of a module library (which has no data module).
    auto *Object = reinterpret_cast<TObject *>(Module);
    // The sender has to pass the address as a TObject pointer, because the type is found from
    // there by dynamic_cast. A data module gets the wire in both of its parts; an object of
    // another kind is ignored.
    if (auto *dm = dynamic_cast<TdmZpFrame *>(Object)) {
        dm->smExec->SetRudeClientWire(dmZephro->ClientWire());
        dm->smResultSet->SetClientWire(dmZephro->ClientWire());
    } else if (auto *ResultSet = dynamic_cast<TRudeIOServerMethodDataSet *>(Object)) {
        ResultSet->SetClientWire(dmZephro->ClientWire());
    } else if (auto *Exec = dynamic_cast<TRudeIOExecServerMethod *>(Object)) {
        Exec->SetRudeClientWire(dmZephro->ClientWire());
    }
}

// ---------------------------------------------------------------------------------------------
// Translation requests

TZpFrame *TFormMainZephro::OutermostFrame(TWinControl *Control) const
{
    if (auto *Frame = dynamic_cast<TZpFrame *>(Control)) {
        TZpFrame *Main = Frame->MainZpFrame();
        // A frame that is its own main frame may still have been created by another module frame.
        // The owner's main frame then counts as the outermost one.
        if (Main == Frame)
            if (auto *OwnerFrame = dynamic_cast<TZpFrame *>(Frame->Owner()))
                return OwnerFrame->MainZpFrame();
        return Main;
    }
    // A form is judged by its owner. One that no frame owns gives nullptr, which sends the caller
    // to the active module.
    if (auto *Form = dynamic_cast<TZpForm *>(Control))
        if (auto *OwnerFrame = dynamic_cast<TZpFrame *>(Form->Owner()))
            return OwnerFrame->MainZpFrame();
    return nullptr;
}

namespace {

// A control that is neither form nor frame keeps trmAuto and so answers false.
bool ProgramsTable(TWinControl *Control)
{
    TTranslateModul Modul = trmAuto;
    if (auto *Form = dynamic_cast<TZpForm *>(Control))
        Modul = Form->TranslateModul();
    else if (auto *Frame = dynamic_cast<TZpFrame *>(Control))
        Modul = Frame->TranslateModul();
    return Modul == trmZephro || Modul == trmGlobal;
}

// The controls being translated now: a table that does not serve a control hands it back here, and
// the same choice must not hand it over again and again.
QSet<TWinControl *> &TranslatingNow()
{
    // One set for the whole run, so a nested request sees what the outer one has entered.
    static QSet<TWinControl *> Set;
    return Set;
}

} // namespace

void TFormMainZephro::WMcmdAppLngTranslateObj(TWinControl *Control)
{
    if (bDoNotTranslate || !Control || TranslatingNow().contains(Control))
        return;
    TranslatingNow().insert(Control);
    // Takes the control out again on each exit, also when no table is found or an exception passes
    // through. A control left in the set would be refused from then on.
    struct TDone
    {
        TWinControl *C;
        ~TDone() { TranslatingNow().remove(C); }
    } Done{Control};
    TZpFrame *Frame = OutermostFrame(Control);
    // A page of the settings dialog sits in the dialog, outside whoever made it: the program's own
    // page says so itself, a module's page is owned by its module's frame.
    TRecLMB *OwningModule = nullptr;
    // Climbs the owner chain until a frame with a module record turns up; a frame without one does
    // not end the search.
    for (TComponent *O = Control->Owner(); O && !OwningModule; O = O->Owner())
        if (auto *F = dynamic_cast<TZpFrame *>(O))
            OwningModule = RecordOfFrame(F);
    // The choice goes from the surest sign to the weakest: the control's own setting, the module
    // that owns it, then the outermost frame, with the active module as the last resort.
    TLng *Table = nullptr;
    // A frame or form of the program keeps the program's table wherever it sits (the settings
    // dialog docks the program's pages in a frame of its own); a module's table would hand it back
    // here, again and again.
    if (ProgramsTable(Control)) {
        Table = LngZephro.get();
    } else if (OwningModule) {
        Table = OwningModule->Lng.get();
    } else if (!Frame) {
        if (TRecLMB *Active = GetActiveFrameRec(nullptr))
            Table = Active->Lng.get();
    } else if (ProgramsTable(Frame)) {
        Table = LngZephro.get();
    } else {
        TRecLMB *Rec = RecordOfFrame(Frame);
        // A frame without a module record borrows the table of the active module.
        if (!Rec)
            Rec = GetActiveFrameRec(nullptr);
        Table = Rec ? Rec->Lng.get() : nullptr;
    }
    // No table means the control keeps its present texts.
    if (!Table)
        return;
    try {
        Table->PrelozWinControl(Control, QString(), QString(), trmAuto);
    } catch (const ELng &E) {
        // A translation error is logged and goes no further; what was translated before it stays.
        cmdAppErrorAddToLog(Text2HTML(E.Message, false), nullptr);
    }
}

// The translation is written back into Rec->Text, so the sender has to wait for the message to be
// handled before reading it.
void TFormMainZephro::WMcmdAppLngTranslateConst(TRecTrConst *Rec)
{
    if (!Rec)
        return;
    // trmAuto looks for the module through the object's outermost frame, then takes the active
    // module. Any other setting uses the program's own table.
    if (Rec->Modul == trmAuto) {
        TZpFrame *Frame = nullptr;
        if (auto *Control = dynamic_cast<TWinControl *>(Rec->AObject))
            Frame = OutermostFrame(Control);
        TRecLMB *Module = Frame ? RecordOfFrame(Frame) : nullptr;
        if (!Module)
            Module = GetActiveFrameRec(nullptr);
        // Without a module table the text goes back as it came; the program's table is not tried
        // instead.
        if (!Module || !Module->Lng)
            return;
        cmdAppDebugAddToLog(QStringLiteral("#LNGScan const-") + Module->Lib + QStringLiteral(": ") + Text2HTML(Rec->Text, false),
                            nullptr);
        Rec->Text = Module->Lng->PrelozKonstantu(Rec->Nazev, Rec->Text);
        return;
    }
    if (!LngZephro)
        return;
    cmdAppDebugAddToLog(QStringLiteral("#LNGScan const-Zephro: ") + Text2HTML(Rec->Text, false), nullptr);
    Rec->Text = LngZephro->PrelozKonstantu(Rec->Nazev, Rec->Text);
}
