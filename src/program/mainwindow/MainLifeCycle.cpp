// The main window's life: what it makes with itself, its steps before and after the login, the
// password checks, the automatic module starts, the message loop and the close sequence.
#include "program/mainwindow/FormMainZephro.h"

#include "program/language/Lng.h"
#include "program/startup/DmZephro.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/OAuthClient.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/ZephroArtwork.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/dlgSetPassword.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/foundation/ZpTimer.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpPanel.h"
#include "platform/ActnList.h"
#include "platform/Application.h"
#include "platform/DateUtils.h"
#include "platform/DropLink.h"
#include "platform/Folders.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/SafeFormat.h"
#include "platform/VirtualKeys.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <algorithm>

#include <cstdio>

std::int32_t gSignState = 0;
std::int32_t gSignInError = 0;
// Empty until GOShow fills it from PocitacIni, the settings bound to this computer's name, so
// nothing that runs before that step can rely on it.
QString gSignCertName;

namespace {

// A query data module of its own, freed with the scope.
class TScopedQueryModule
{
public:
    // The module is made without an owner, so this object alone must free it. Callers borrow dm
    // through the public field and must not free it or keep it past the scope.
    TScopedQueryModule() : dm(new TdmZpFrame(nullptr)) {}
    ~TScopedQueryModule()
    {
        // A destructor that lets an exception out ends the program, so a failure while the query
        // module is being closed is swallowed here.
        try {
            DMCloseFreeAndNil(dm);
        } catch (...) {
        }
    }
    // A copy would hold the same dm, and both destructors would free it.
    TScopedQueryModule(const TScopedQueryModule &) = delete;
    TScopedQueryModule &operator=(const TScopedQueryModule &) = delete;
    TdmZpFrame *dm;
};

// The shortcuts of the actions tagged 1 to 30, in tag order.
TShortCut ActionShortCut(int Tag)
{
    const TShiftState Ctrl{ssCtrl};
    // Tags 1 to 10 give Ctrl+0 to Ctrl+9, shifted by one: tag 1 is '0' + 0, hence Ctrl+0, and tag
    // 10 is Ctrl+9.
    if (Tag >= 1 && Tag <= 10)
        return ShortCut(WORD('0' + Tag - 1), Ctrl);
    // Twenty keys for tags 11 to 30, found by position: tag 11 is index 0 (Escape), tag 30 is
    // index 19 (F9). An inserted or removed key moves the shortcuts after it, and the range test
    // below must keep matching the table's length.
    static const WORD Keys[] = {VK_ESCAPE, VK_TAB,   VK_BACK,  VK_RETURN, VK_INSERT, VK_DELETE, VK_HOME,
                                VK_END,    VK_LEFT,  VK_UP,    VK_DOWN,   VK_RIGHT,  VK_PRIOR,  VK_NEXT,
                                VK_SNAPSHOT, VK_SPACE, VK_ADD, VK_SUBTRACT, VK_F8, VK_F9};
    if (Tag >= 11 && Tag <= 30)
        return ShortCut(Keys[Tag - 11], Ctrl);
    return scNone;
}

// A date the server sent as text: "YYYY-MM-DD hh:nn:ss" or in the user's format; Default when it
// is neither.
TDateTime ServerDateTime(const QString &Text, TDateTime Default)
{
    // A changed copy of the user's settings: the global FormatSettings stays as it is, which the
    // second attempt below needs.
    TFormatSettings Iso = FormatSettings;
    Iso.DateSeparator = u'-';
    Iso.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    Iso.TimeSeparator = u':';
    Iso.LongTimeFormat = QStringLiteral("hh:nn:ss");
    TDateTime Value = 0;
    // The fixed server format is tried first, so a text that both formats could read gets the
    // server's meaning; the user's format is only the fallback.
    if (TryStrToDateTime(Text, Value, Iso) || TryStrToDateTime(Text, Value))
        return Value;
    return Default;
}

// Tests each step from the data module to its wire, so it can be asked at any stage of the start
// or the close. A true answer holds only for the moment, which is why the close sequence asks
// again before each use.
bool WireUp()
{
    return dmZephro && dmZephro->ClientWire() && dmZephro->ClientWire()->Active();
}

} // namespace

// Sends the text to the program's log and, as a single line, to the standard error output.
void TFormMainZephro::AddErrorLog(const QString &Text)
{
    cmdAppErrorAddToLog(Text, nullptr);
    QString Line = QStringLiteral("zephro: error: ") + Text;
    // The pair is replaced before the lone line feed, so a Windows line break becomes one blank:
    // "a\r\nb" gives "a b". In the other order the carriage return would be left in the line.
    Line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
    std::fprintf(stderr, "%s\n", Line.toLocal8Bit().constData());
    // Flushed at once, so the line is out even if the program ends right after the error.
    std::fflush(stderr);
}

void TFormMainZephro::ZpFormCreate()
{
    FDefferedMessageQueue.clear();
    bUkoncitBezPtani = false;
    // Links dropped on the toolbar, the caption bar, the tabs or the module area.
    for (TWinControl *Target : {static_cast<TWinControl *>(PanelTopIcons), static_cast<TWinControl *>(PanelDockFrameName),
                                static_cast<TWinControl *>(ZpEditNewSearch), static_cast<TWinControl *>(CoolTabsDoc),
                                static_cast<TWinControl *>(PanelDock)})
        SetDropLinkTarget(Target, [this](TWinControl *T, const QString &Link) { DropURLTargetDrop(T, Link); });
    FOAuthClient = new TOAuthClient(this);
    BuildAppCommands();
    // What the login splash shows: the logo, the program and its version, as one picture made at
    // the window's size (the splash is disabled, and its controls would paint greyed).
    PanelSplash = new TZpPanel(this);
    PanelSplash->SetName(QStringLiteral("PanelSplash"));
    PanelSplash->SetParent(this);
    PanelSplash->SetCaption(QString());
    PanelSplash->SetBevelOuter(bvNone);
    PanelSplash->SetColor(TColor(0xFFFFFF));
    PanelSplash->SetAlign(alClient);
    // Built hidden; its picture comes later from ShowSplashPicture, which needs the size that the
    // alignment gives ZpImageSplash.
    PanelSplash->SetVisible(false);
    ZpImageSplash = new TZpImage(this);
    ZpImageSplash->SetName(QStringLiteral("ZpImageSplash"));
    ZpImageSplash->SetParent(PanelSplash);
    ZpImageSplash->SetAlign(alClient);
    // The identity being tested, at the toolbar's right end; the label measures its caption.
    ZpPanelVictim = new TZpPanel(this);
    ZpPanelVictim->SetName(QStringLiteral("ZpPanelVictim"));
    ZpPanelVictim->SetParent(PanelTopIcons);
    ZpPanelVictim->SetBevelOuter(bvNone);
    ZpPanelVictim->CaptionInfo()->SetHTMLEnabled(true);
    ZpPanelVictim->SetShowHint(true);
    ZpPanelVictim->SetAlign(alRight);
    // Stays hidden until GOShow finds a non-empty VUID in dmZephro.
    ZpPanelVictim->SetVisible(false);
    ZpLabelVictim = new TZpLabel(this);
    ZpLabelVictim->SetName(QStringLiteral("ZpLabelVictim"));
    ZpLabelVictim->SetParent(ZpPanelVictim);
    ZpLabelVictim->SetHTMLEnabled(true);
    ZpLabelVictim->SetAutoSize(true);
    ZpLabelVictim->SetVisible(false);
    BuildStatusPanels();
    // From here a request to close the window runs through FormCloseQuery, which decides whether
    // the message loop ends.
    OnCloseQuery = [this](TObject *Sender, bool &CanClose) { FormCloseQuery(Sender, CanClose); };
    OnActivate = [this](TObject *Sender) { ZpFormActivate(Sender); };
    OnDeactivate = [this](TObject *Sender) { ZpFormDeactivate(Sender); };
}

// Puts the start-up flags and buffers into their first state and creates the two settings objects.
// It has to run before GOShow, which reads ZephroIni and PocitacIni without testing them for null.
void TFormMainZephro::GOCreate()
{
    // Started with the window's creation; it only switches itself off on its first tick.
    ThreadedTimerWebPing->SetEnabled(true);
    bDoNotTranslate = false;
    bRemoteConnect = false;
    StartZephroError = false;
    TryReconnect = false;
    loginAplikace = true;
    Last1006 = 0;
    // The buffers get their full length here, 100 cursors and 5 ticks, with both indexes at the
    // first slot.
    LastCursor.assign(100, 0);
    LastCursorIdx = 0;
    LastTick.assign(5, TTick());
    LastTickIdx = 0;
    ZephroIni = std::make_unique<TIni>();
    ZephroIni->SetModul(QStringLiteral("Zephro"));
    ZephroIni->SetParametr(QStringLiteral("*"));
    PocitacIni = std::make_unique<TIni>();
    // This object is tied to the computer's name, while ZephroIni above gets no computer set; a
    // value must be read through the same object it was written with.
    PocitacIni->SetModul(QStringLiteral("Zephro"));
    PocitacIni->SetPocitac(GetComputerName());
    PocitacIni->SetParametr(QStringLiteral("*"));
    SetSignState(0, 0);
    // The shortcuts of the actions tagged 1 to 30.
    if (!ActionList) {
        // The list is made only when there is none yet, so another call doesn't create a second
        // set of actions with the same names.
        ActionList = new TActionList(this, this);
        for (int Tag = 1; Tag <= 30; ++Tag) {
            auto *A = new TAction(this);
            A->SetName(QStringLiteral("Action%1").arg(Tag));
            A->SetTag(Tag);
            A->SetActionList(ActionList);
        }
    }
    // Goes by the tag, not by the position in the list, so actions with tags outside 1 to 30 keep
    // whatever shortcut they have.
    for (int i = 0; i < ActionList->ActionCount(); ++i) {
        TAction *A = ActionList->Actions(i);
        if (A->Tag() >= 1 && A->Tag() <= 30)
            A->SetShortCut(ActionShortCut(int(A->Tag())));
    }
    PanelTest->SetVisible(!gSelectedDatabase.SelectedDatabaseTypeIsProduction());
    ZpPanelServer->SetLeft(0);
    ZpPanelServer->SetVisible(SERVER);
    ZpPanelRO->SetVisible(cREADONLY);
    ZpImBtnSaveSettings->SetVisible(true);
}

// The steps after the settings are available: language, user, parameters, menu, time base, rights
// and buttons, in that order. A failure of the menu or the time base sets StartZephroError and
// returns at once, so the caller has to look at that flag: the later steps have then not run and
// FirstShow has not gone through its cycle.
void TFormMainZephro::GOShow()
{
    RefreshLogDebugTypes();
    CreateReaders();
    SettingsLoad(true);
    LngZephro = std::make_unique<TLng>();
    LngZephro->SetLibName(QStringLiteral("Zephro"));
    QString Code = LngZephroCode;
    // English already chosen wins over the stored setting. Otherwise the stored code counts, and
    // one that is neither "cs" nor "en" falls back to Czech: a stored "de" ends as "cs".
    if (Code != u"en") {
        Code = ZephroIni->Read(QStringLiteral("Lng"), LngZephroCode);
        if (Code != u"cs" && Code != u"en")
            Code = QStringLiteral("cs");
    }
    StartLng = Code;
    if (Code != u"cs") {
        // Up to here the program is Czech (its table, its formats, Qt's dialogs), also when the
        // "/en" switch has already named English: the switch is made from Czech, so that English
        // asked for on the command line is the same English as a stored one.
        LngZephroCode = QStringLiteral("cs");
        cmdAppSetLng(Code, nullptr);
    }
    loginAplikace = false;
    InstallMessageHook();
    SetupIconStripCallbacks();
    IdentifikaceUzivatele();
    UserIni();
    RefreshZephroParams();
    // Without a menu the start stops here, before the rights are loaded and the buttons updated.
    if (!ReCreateMenu()) {
        StartZephroError = true;
        Msg_ChybaInicializaceMenu();
        return;
    }
    if (!ResetStartTick()) {
        StartZephroError = true;
        Msg_ChybaInicializaceCasu();
        return;
    }
    FirstShow = true;
    FirstActivate = true;
    // These two requests go out only over a live connection; without one the start carries on and
    // leaves them out.
    if (WireUp() && !ConnectionLost()) {
        dmZephro->ClientWire()->SendCodedMessage(1025, QByteArray());
        dmZephro->ClientWire()->SendCodedMessage(1027, QByteArray());
    }
    NactiPrava();
    SetDebugTimeFormat();
    GuiApplication()->SetHintPause(ZephroIni->Read(QStringLiteral("HintShowPause"), 250));
    GuiApplication()->SetHintHidePause(ZephroIni->Read(QStringLiteral("HintHidePause"), 120000));
    gSignCertName = PocitacIni->Read(QStringLiteral("CertifikatNazev"), QString());
    UpdateButtons();
    ZpPanelVictim->SetVisible(dmZephro && !dmZephro->VUID.isEmpty());
    // True only while the steps above run, from the successful time base to here; FirstActivate,
    // set along with it, lasts until ZpFormActivate.
    FirstShow = false;
    iLogStop = 0;
    if (StartEngine == u"new")
        ShowSearchEdit();
    if (SERVER)
        TimerServerRunEvent->SetEnabled(true);
    cmdAppSetZoom(QString(), nullptr);
    TestBETAUTF8();
    TestEdgeBrowser();
}

void TFormMainZephro::SetAutomaticLogon()
{
    FastQueryExec(QStringLiteral("Zephro_AutomatickePrihlaseni"), qaModify,
                  {Variant("AUTO"), Variant(1), Variant("XXXUID"), Variant(0)}, QString(), true, false);
}

// Checks the password state before work begins. A one-time password, or an expired one whose grace
// period is over, makes the change compulsory; within the grace period the dialog can be
// cancelled. An empty Text means there is nothing to ask and the dialog is left out.
void TFormMainZephro::Start()
{
    cmdAppTaskOverlayIcon(QString(), nullptr);
    startNewModule = false;
    RefreshLogDebugTypes();
    Repaint();

    const QString Crlf = QStringLiteral("\r\n");
    QString Text;
    bool Required = false;
    // Only the answer 1 means a one-time password. The default -999 stands for no answer, so a
    // failed query leads to the expiry check and not to a forced change.
    if (GetQueryValue(QStringLiteral("Zephro_AccessOnceUsed"), qaViewDetail, {Variant("XXXSID"), Variant(0)}, -999,
                      false) == 1) {
        Required = true;
        Text = TrA(QStringLiteral("Přihlásili jste se pomocí jednorázového hesla.")) + Crlf +
               TrA(QStringLiteral("Nastavte si nové Orko heslo."));
    } else {
        TScopedQueryModule Query;
        TdmZpFrame *dm = Query.dm;
        if (FastQueryViewDetail(dm, QStringLiteral("Zephro_PasswdExpired"), {Variant("XXXUID"), Variant(0)}, cFetchAll, false)) {
            const QString Expiration = GetStrField(dm, QStringLiteral("expiration"), QString());
            if (!Expiration.isEmpty()) {
                // One moment serves both as the limit and as the default for an unreadable date.
                // Such a date becomes Now, and Now < Now is false, so a text that can't be read
                // never counts as expired.
                const TDateTime Now = ::Now();
                if (ServerDateTime(Expiration, Now) < Now) {
                    // The date is the server's text: filled in as text, whatever it holds.
                    Text = TrA(QStringLiteral("Vypršela platnost Vašeho Orko hesla.")) + Crlf +
                           SafeFormat(TrA(QStringLiteral("Změnu můžete odložit do %s.")),
                                      {GetStrField(dm, QStringLiteral("expiration_end"), QString())});
                }
                // Tested after the first date so that it replaces the milder text. With expiry on
                // day 1 and the end on day 15, a start on day 10 offers a postponable change, and
                // one on day 20 demands it.
                if (ServerDateTime(GetStrField(dm, QStringLiteral("expiration_end"), QString()), Now) < Now) {
                    Required = true;
                    Text = TrA(QStringLiteral("Vypršela platnost Vašeho Orko hesla.")) + Crlf +
                           TrA(QStringLiteral("Nastavte si nové Orko heslo."));
                }
            }
        }
    }
    if (!Text.isEmpty()) {
        std::unique_ptr<TDialogSetPassword> Dialog(new TDialogSetPassword(nullptr));
        Dialog->AfterConstruction();
        // Only a voluntary change gets the cancel caption on this button.
        if (!Required)
            Dialog->ZpImBtn1->SetCaption(TrA(QStringLiteral("Zrušit")));
        Dialog->ZpPanelInfo->SetCaption(Text);
        // A handler set in RunSetPasswordDialog takes the place of the modal run; its result is
        // judged in the same way.
        const int Result = RunSetPasswordDialog ? RunSetPasswordDialog(*Dialog) : Dialog->ShowModal();
        Dialog->BeforeDestruction();
        // The dialog is destroyed before the message box and Close below, so neither runs with it
        // still in existence.
        Dialog.reset();
        // A cancelled voluntary change goes on to the normal start. A compulsory one ends in Close
        // and returns, so the count-down and the core events are not set up.
        if (Required && Result != mrOk) {
            MsgInformation(TrA(QStringLiteral("Bez nastavení Orko hesla není možné pokračovat v práci.")) + Crlf +
                           TrA(QStringLiteral("Zephro bude ukončeno.")));
            Close();
            return;
        }
    }
    InitEventCountDown();
    SetCoreEvents();
}

// Opens what belongs to a fresh login: the login module, the modules asked for in ModFastLoad, an
// outside link, the day tip and finally the user's own automatic items. NOMODLOGIN and
// NOMODAUTOMAT each switch off one of these groups.
void TFormMainZephro::Start2()
{
    Application->ProcessMessages();
    const QString Login = dmZephro ? QString::fromLatin1(dmZephro->ClientWire()->UserName()) : QString();
    const QString Line =
        QStringLiteral("zephro: logged in as %1 on %2:%3").arg(Login, SelectedTamsoAddress).arg(SelectedTamsoPort);
    std::fprintf(stderr, "%s\n", Line.toLocal8Bit().constData());
    std::fflush(stderr);
    // A close asked for during the password checks ends the program before any module opens.
    if (FLoopEnded)
        return;
    auto Open = [this](const QString &Command, bool Modal) {
        // Noted before the attempt, so the list also holds commands whose module failed to open.
        StartedModules << Command;
        if (Modal)
            cmdModDlgModal(Command, nullptr);
        else
            (void)cmdModGoto(Command, nullptr);
    };
    if (!NOMODLOGIN)
        Open(QStringLiteral("exLogin"), false);
    // Takes one command per line: "exA\r\nexDlgB" opens exA as a normal module, then exDlgB
    // modally because it contains "exDlg". The rest is stored back before the command runs, so an
    // item already taken is not seen again by code that runs during a modal dialog. Empty lines
    // are skipped.
    while (!ModFastLoad.isEmpty()) {
        const int End = ModFastLoad.indexOf(QStringLiteral("\r\n"));
        const QString Item = End < 0 ? ModFastLoad : ModFastLoad.left(End);
        ModFastLoad = End < 0 ? QString() : ModFastLoad.mid(End + 2);
        if (!Item.isEmpty())
            Open(Item, Item.contains(QStringLiteral("exDlg")));
    }
    if (!URLZephro.isEmpty())
        OpenOutsideLink(URLZephro);
    if (bDayTip)
        cmdAppDayTip(QString(), nullptr);
    // Debug information is a side matter: a failure to save it must not stop the automatic modules
    // below.
    try {
        SaveDebugInfo();
    } catch (...) {
    }
    if (bAfterStartMenu && !NOMODAUTOMAT) {
        TScopedQueryModule Query;
        TdmZpFrame *dm = Query.dm;
        if (FastQueryOpen(dm, QStringLiteral("Zephro_UserMenu2"), qaView,
                          {Variant("USER_TYPE_MENUITEM"), Variant(2), Variant("XXXUID"), Variant(0)}, QString(),
                          cFetchAll, false)) {
            // The commands, each "filename text", are collected before the first one is opened, so
            // the walk through the result set is over by the time module code runs. Rows without a
            // name are left out.
            QStringList Items;
            for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next())
                if (!GetStrField(dm, QStringLiteral("name"), QString()).isEmpty())
                    Items << GetStrField(dm, QStringLiteral("filename"), QString()) + u' ' +
                                 GetStrField(dm, QStringLiteral("text"), QString());
            for (const QString &Item : Items)
                Open(Item, false);
        }
    }
}

// Runs until a close sets FLoopEnded, FormDestroy clears FAlive or the application terminates. The
// conditions are tested between messages, so a handler that ends the loop still finishes its own
// work.
void TFormMainZephro::RunMessageLoop()
{
    while (!FLoopEnded && FAlive && !Application->Terminated()) {
        try {
            // The try block is inside the loop: an exception from one message is reported and the
            // next message is still handled.
            Application->HandleMessage();
        } catch (...) {
            Application->HandleException(this);
        }
    }
}

bool TFormMainZephro::ReCreateMenu()
{
    TBusy Working;
    // InitTreeMenu tells the user when the menu cannot be made (once).
    if (!InitTreeMenu())
        return false;
    CreateISMenu();
    return true;
}

// Decides whether the window may close and carries the close out: question, modules, settings,
// disconnection. Each refusal leaves CanClose false and puts ukoncovaniAplikace and the busy
// cursor back if they were set. Only a finished close leaves the flag set and ends the message
// loop.
void TFormMainZephro::FormCloseQuery(TObject *, bool &CanClose)
{
    // During the start there is nothing to ask, and during a running close a second request must
    // not begin the sequence again. The message processing in the disconnection wait below can
    // bring such a request.
    if (spousteniAplikace || ukoncovaniAplikace) {
        if (CanClose)
            FLoopEnded = true;
        return;
    }
    // A locked window closes only through the lock screen's quit and its own question (as the
    // task-bar menu's "Zavřít"); the general question would be answered for nothing.
    if (Lock) {
        CanClose = false;
        PressLockClose();
        return;
    }
    if (!bUkoncitBezPtani && ZephroIni->Read(QStringLiteral("ZeptatSePriUkonceni"), true)) {
        const int Answer = Msg_UkonceniZephra();
        // "Yes to all" also stores that the question is not to be asked again; any answer but this
        // and a plain yes cancels the close.
        if (Answer == mrYesToAll)
            ZephroIni->Write(QStringLiteral("ZeptatSePriUkonceni"), false);
        else if (Answer != mrYes) {
            CanClose = false;
            return;
        }
    }
    HideSearchPanel();
    DoStartWorking(crHourGlass);
    ukoncovaniAplikace = true;
    CanClose = false;
    // Asked a second time, because the window may have been locked while the question was open.
    // CanClose is already false here.
    if (Lock) {
        DoStopWorking();
        ukoncovaniAplikace = false;
        return;
    }
    try {
        if (ClientIsDisconnect) {
            // Set before the modules are closed, so an exception from one of them can't hold back
            // the close of a disconnected program. In the other branch an exception leaves
            // CanClose false and the close is called off.
            CanClose = true;
            CloseAllFrame(false);
        } else {
            CanClose = CloseAllFrame(true);
        }
    } catch (...) {
    }
    if (!CanClose) {
        DoStopWorking();
        UpdateButtons();
        ukoncovaniAplikace = false;
        return;
    }
    if (WireUp() && !ConnectionLost()) {
        try {
            dmZephro->ClientWire()->SendCodedMessage(1011, QByteArrayLiteral("0"));
        } catch (...) {
        }
    }
    StopEventCountDown();
    // Saved while the connection has not yet been taken down, and before the language table and
    // the wire go.
    SettingsSave();
    LngZephro.reset();
    if (WireUp()) {
        if (DisconnectWire)
            DisconnectWire();
        else
            dmZephro->ClientWire()->SetActive(false);
        // The server confirms the disconnection; without it the wait ends after 501 passes.
        for (int Pass = 0; Pass <= 500; ++Pass) {
            MessageBeep(MB_OK);
            if (DisconnectPause)
                DisconnectPause();
            else
                QThread::msleep(10);
            // Lets the wire's own messages through, so that Active can change while this method
            // waits. With the default pause the wait lasts about five seconds at most: 501 passes
            // of 10 ms.
            Application->ProcessMessages();
            if (!dmZephro->ClientWire()->Active())
                break;
        }
    }
    DoStopWorking();
    FLoopEnded = true;
}

// Closes the modules from the front of the list and tells whether all are gone. With CallCanClose
// the first refusal stops the round, leaving the remaining modules open; without it the modules
// are told to skip that question.
bool TFormMainZephro::CloseAllFrame(bool CallCanClose)
{
    TBusy Working;
    // The count is fixed in advance as the upper limit of attempts, because the list changes
    // during the loop: a closed module leaves it and the next one moves to the front. A module
    // that stays can't make the loop endless.
    const std::size_t Count = ListModule.size();
    if (CallCanClose) {
        for (std::size_t i = 0; i < Count && !ListModule.empty(); ++i)
            if (!cmdModClose(QString(), ListModule.front()))
                break;
    } else {
        for (std::size_t i = 0; i < Count && !ListModule.empty(); ++i)
            (void)cmdModClose(QStringLiteral("CallCanClose:0"), ListModule.front());
    }
    return ListModule.empty();
}

void TFormMainZephro::ZpFormActivate(TObject *)
{
    FirstActivate = false;
    for (TRecLMB *R : ListModule)
        if (R->Frame)
            R->Frame->SendMessage(mtMainFormActivated, QString());
}

void TFormMainZephro::ZpFormDeactivate(TObject *)
{
    HideSearchPanel();
    for (TRecLMB *R : ListModule)
        if (R->Frame)
            R->Frame->SendMessage(mtMainFormDeactivated, QString());
}

void TFormMainZephro::DropURLTargetDrop(TWinControl *Target, const QString &Link)
{
    // On the search box the link is searched for; anywhere else it is opened.
    if (Target == ZpEditNewSearch) {
        ZpEditNewSearch->SetText(Link);
        // Called directly, so the search runs on the dropped text whether or not SetText raises
        // the change itself.
        ZpEditNewSearchChange(ZpEditNewSearch);
        return;
    }
    OpenOutsideLink(Link);
}

void TFormMainZephro::FormDestroy()
{
    // The clean-up runs once, however often it is called.
    if (FDestroyed)
        return;
    FDestroyed = true;
    // Cleared first, so that RunMessageLoop stops and DoDeactivate returns early while the rest is
    // taken apart.
    FAlive = false;
    try {
        FreeReaders();
    } catch (...) {
    }
    // The modules' frames go before the libraries whose code they run.
    ListModule.clear();
    // The other references to modules are dropped before ListLMB is emptied, so none of them
    // points to a record that has gone.
    OpenedMod.clear();
    DlgActiveFrameRec.clear();
    ActiveLMB = nullptr;
    ListLMB.clear();
    try {
        KillTempDLL();
    } catch (...) {
    }
    DLLNameList.clear();
    for (auto &Rec : MenuRecords)
        Rec->RecordOK = 0;
    MenuRecords.clear();
    FDefferedMessageQueue.clear();
    // Already empty after a finished close; this covers a window destroyed without one.
    LngZephro.reset();
}

void TFormMainZephro::ShowSplashPicture()
{
    // At least one pixel each way: an image of zero size is null in Qt and can't be painted on.
    const int W = std::max(1, ZpImageSplash->Width()), H = std::max(1, ZpImageSplash->Height());
    QImage Img(W, H, QImage::Format_ARGB32_Premultiplied);
    Img.fill(Qt::white);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    P.setRenderHint(QPainter::TextAntialiasing);
    const int Margin = GetDPIpix(16);
    // The logo is a square as high as the picture less both margins: a height of 200 with a margin
    // of 16 gives 168, and the text then starts at 2 * 16 + 168 = 200.
    const int Side = std::max(1, H - 2 * Margin);
    P.drawImage(Margin, Margin, ZephroArtwork(QStringLiteral("zephro-logo"), QSize(Side, Side)));
    QFont Font(this->Font()->Name());
    const int X = Margin * 2 + Side;
    // Draws one line and moves Y on for the next. Y comes in as the top of the line, goes down by
    // the ascent to the baseline that drawText expects, then past the descent and a small gap.
    // Text too wide for the space up to the right margin is cut with an ellipsis.
    auto Line = [&](const QString &Text, int PixelSize, bool Bold, QColor Color, int &Y) {
        Font.setPixelSize(PixelSize);
        Font.setBold(Bold);
        P.setFont(Font);
        P.setPen(Color);
        const QFontMetrics M(Font);
        Y += M.ascent();
        P.drawText(X, Y, M.elidedText(Text, Qt::ElideRight, W - X - Margin));
        Y += M.descent() + GetDPIpix(4);
    };
    int Y = Margin + GetDPIpix(22);
    Line(QStringLiteral("Zephro"), GetDPIpix(30), true, QColor(0x1F, 0x4E, 0x8C), Y);
    Line(TrA(QStringLiteral("Informační centrum Orko")), GetDPIpix(15), false, QColor(0x30, 0x30, 0x30), Y);
    Line(TrA(QStringLiteral("verze")) + u' ' + ZephroVer, GetDPIpix(13), false, QColor(0x70, 0x70, 0x70), Y);
    Y += GetDPIpix(12);
    Line(TrA(QStringLiteral("Přihlašování…")), GetDPIpix(13), false, QColor(0x70, 0x70, 0x70), Y);
    // The painter must let go of the image before the image is passed on.
    P.end();
    TPngImage Png;
    Png.SetImage(Img);
    TPicture Picture;
    Picture.SetGraphic(&Png);
    ZpImageSplash->SetImageIndex(-1);
    // The picture was made at the control's own size, so it is shown pixel for pixel from the
    // corner; stretching would blur the text.
    ZpImageSplash->SetStretch(false);
    ZpImageSplash->SetCenter(false);
    ZpImageSplash->SetPicture(&Picture);
}
