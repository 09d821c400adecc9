/*
 * Searches the server pool of gSelectedDatabase, connects the main wire to the best server and
 * logs in, writing its steps to a memo. The first activation calls Start, which opens the search
 * wires, lets TimerMissTamso poll them and pumps messages until that timer is off. A server found
 * leads from the timer's handler into DoConnect, which waits for the login answer while
 * TimerLoginOut counts the seconds. The outcome travels in two fields: the deciding code sets
 * MResult and clears WaitAtMessage, and TimerAnim then ends the dialog on its next tick.
 */
#include "program/startup/dlgTamsoLogin.h"

#include "program/startup/CertificateErrors.h"

#include "program/startup/DmZephro.h"
#include "program/startup/FormDrag.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/OAuthClient.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/ZephroProxy.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"
#include "program/startup/MessagePump.h"

#include "package/controls/ZpEditWindow.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
#include "package/controls/ZpProgressBar.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/StringList.h"
#include "platform/Threads.h"

namespace {

// Posted to the dialog once it is shown: its first activation (a window shown by this platform
// is not always activated).
constexpr UINT WM_TAMSOLOGIN_ACTIVATE = WM_USER + 7115;

} // namespace

TDialogTamsoLogin::TDialogTamsoLogin(TComponent *AOwner) : TZpForm(AOwner)
{
    // Build already starts TimerAnim. WaitAtMessage is true from its initialiser, so an early tick
    // would not end the dialog.
    Build();
    // Creation.
    WaitAtMessage = true;
    FirstActivate = true;
    GetProxy(PROXYSTR);
    move = false;
    LoginTime = 0;
    LoginTimeout = false;
    ProgressBar->SetPosition(0);
    // Only a first scale; the search sets its own maximum for each of its phases.
    ProgressBar->SetMaxValue(30);
}

TDialogTamsoLogin::~TDialogTamsoLogin()
{
    // The timers and the search wires call back into this object, so they are stopped before its
    // members go. This also covers a dialog destroyed in the middle of a search.
    TimerAnim->SetEnabled(false);
    TimerMissTamso->SetEnabled(false);
    TimerLoginOut->SetEnabled(false);
    DestroyClientWireMsg();
}

void TDialogTamsoLogin::Build()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("DialogTamsoLogin"));
    SetTranslateModul(trmZephro);
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetCaption(QStringLiteral("Login..."));
    SetPosition(poMainFormCenter);
    SetColor(TColor(0xFAFAFA));
    SetClientWidth(Px(441));
    SetClientHeight(Px(264));

    ZpPanelTop = new TZpPanel(this);
    ZpPanelTop->SetName(QStringLiteral("ZpPanelTop"));
    ZpPanelTop->SetParent(this);
    ZpPanelTop->SetCaption(QString());
    ZpPanelTop->SetBevelOuter(bvNone);
    ZpPanelTop->SetColor(TColor(0xFFFFFF));
    ZpPanelTop->SetHeight(Px(68));
    ZpPanelTop->SetAlign(alTop);
    ZpImageTop = new TZpImage(this);
    ZpImageTop->SetName(QStringLiteral("ZpImageTop"));
    ZpImageTop->SetParent(ZpPanelTop);
    ZpImageTop->SetImageListForControlType(ilt64);
    ZpImageTop->SetImageIndex(369);
    ZpImageTop->SetBounds(Px(2), Px(2), Px(64), Px(64));
    LabelTop = new TZpLabel(this);
    LabelTop->SetName(QStringLiteral("LabelTop"));
    LabelTop->SetParent(ZpPanelTop);
    LabelTop->SetHTMLEnabled(true);
    LabelTop->SetAutoSize(false);
    LabelTop->SetAlignmentVert(taCenterVert);
    LabelTop->SetBounds(Px(76), 0, Px(360), Px(68));
    LabelTop->SetText(QStringLiteral("<font size=5>Obnova připojení..."));

    ProgressBar = new TZpProgressBar(this);
    ProgressBar->SetName(QStringLiteral("ProgressBar"));
    ProgressBar->SetParent(this);
    ProgressBar->SetHeight(Px(16));
    ProgressBar->SetAlign(alBottom);

    ZpPanelButtons = new TZpPanel(this);
    ZpPanelButtons->SetName(QStringLiteral("ZpPanelButtons"));
    ZpPanelButtons->SetParent(this);
    ZpPanelButtons->SetCaption(QString());
    ZpPanelButtons->SetBevelOuter(bvNone);
    ZpPanelButtons->SetHeight(Px(36));
    ZpPanelButtons->SetAlign(alBottom);
    auto MakeButton = [&](const QString &Name, const QString &Caption, int Image, int Left, int Width) {
        auto *B = new TZpImBtn(this);
        B->SetName(Name);
        B->SetParent(ZpPanelButtons);
        B->CaptionInfo()->SetHTMLEnabled(true);
        B->SetCaption(Caption);
        B->SetImageIndex(Image);
        B->SetBounds(Px(Left), Px(5), Px(Width), Px(26));
        return B;
    };
    ZpImBtnObnovitPripojeni = MakeButton(QStringLiteral("ZpImBtnObnovitPripojeni"),
                                         QStringLiteral("Zkusit obnovit připojení"), 180, 8, 200);
    ZpImBtnObnovitPripojeni->OnPress = [this](TObject *) { Start(); };
    ZpImBtnUkoncitZephro = MakeButton(QStringLiteral("ZpImBtnUkoncitZephro"), QStringLiteral("Ukončit Zephro"), 2, 293, 140);
    ZpImBtnUkoncitZephro->OnPress = [this](TObject *Sender) { ZpImBtnUkoncitZephroClick(Sender); };

    ZpMemoLog = new TZpMemo(this);
    ZpMemoLog->SetName(QStringLiteral("ZpMemoLog"));
    ZpMemoLog->SetParent(this);
    ZpMemoLog->LabelInfo()->SetVisible(false);
    ZpMemoLog->SetScrollBars(WS_VSCROLL);
    ZpMemoLog->SetReadOnly(true);
    ZpMemoLog->SetAlign(alClient);

    TimerMissTamso = new TTimer(this);
    TimerMissTamso->SetEnabled(false);
    // Ten polls a second; the limit of 120 polls in the handler thus gives the search about 12
    // seconds.
    TimerMissTamso->SetInterval(100);
    TimerMissTamso->SetOnTimer([this](TObject *Sender) { TimerMissTamsoTimer(Sender); });
    TimerLoginOut = new TTimer(this);
    TimerLoginOut->SetEnabled(false);
    // LoginTime counts the ticks of this timer, so the interval must stay at one second for it to
    // mean seconds.
    TimerLoginOut->SetInterval(1000);
    TimerLoginOut->SetOnTimer([this](TObject *Sender) { TimerLoginOutTimer(Sender); });
    TimerAnim = new TTimer(this);
    // Runs for the whole life of the dialog and sees a cleared WaitAtMessage within about a
    // quarter of a second.
    TimerAnim->SetInterval(250);
    TimerAnim->SetOnTimer([this](TObject *Sender) { TimerAnimTimer(Sender); });
    TimerAnim->SetEnabled(true);

    OnCloseQuery = [this](TObject *Sender, bool &CanClose) { ZpFormCloseQuery(Sender, CanClose); };
    OnActivate = [this](TObject *Sender) { ZpFormActivate(Sender); };
    // Both this message and a real activation end in ZpFormActivate, where FirstActivate lets only
    // the first one through. Posting it lets the show finish before the long search begins.
    OnShow = [this](TObject *) { PostMessage(Handle(), WM_TAMSOLOGIN_ACTIVATE); };
    // The top panel, its label and its image would otherwise keep the mouse events to themselves,
    // so the form can be dragged by each of them too.
    for (TControl *C : std::initializer_list<TControl *>{this, ZpPanelTop, LabelTop, ZpImageTop}) {
        C->OnMouseDown = [this](TObject *S, TMouseButton B, TShiftState Sh, int X, int Y) { LabelTopMouseDown(S, B, Sh, X, Y); };
        C->OnMouseMove = [this](TObject *S, TShiftState Sh, int X, int Y) { LabelTopMouseMove(S, Sh, X, Y); };
        C->OnMouseUp = [this](TObject *S, TMouseButton B, TShiftState Sh, int X, int Y) { LabelTopMouseUp(S, B, Sh, X, Y); };
    }
}

void TDialogTamsoLogin::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_TAMSOLOGIN_ACTIVATE) {
        ZpFormActivate(this);
        return;
    }
    TZpForm::Dispatch(Message);
}

void TDialogTamsoLogin::Log(const QString &Line)
{
    // The memo's text is the log: it stays when the memo's window goes with the hidden dialog.
    QString Text = ZpMemoLog->Text();
    if (!Text.isEmpty())
        Text += QStringLiteral("\r\n");
    ZpMemoLog->SetText(Text + Line);
    // Equal start and end put the caret behind the last character, and the next message scrolls to
    // it. With "ab" in the log and "cde" added, Text is 4 long with its line break, Line is 3, and
    // the caret goes to 7.
    ZpMemoLog->Perform(EM_SETSEL, WPARAM(Text.size() + Line.size()), LPARAM(Text.size() + Line.size()));
    ZpMemoLog->Perform(EM_SCROLLCARET, 0, 0);
}

void TDialogTamsoLogin::ZpFormActivate(TObject *)
{
    if (!FirstActivate)
        return;
    // Cleared before Start, because Start pumps messages and a second activation arriving
    // meanwhile would begin another search inside the first.
    FirstActivate = false;
    FTamsoServerInfo.clear();
    Start();
}

void TDialogTamsoLogin::CreateClientWireMsg()
{
    // The callbacks capture this, so the wires must be stopped before the dialog is gone.
    gSelectedDatabase.WiresCreate(
        this, [this](TObject *S, std::int32_t Id, const QString &M) { ClientWireMsg0CodedMessage(S, Id, M); },
        [this](TObject *S, const QString &E, std::int32_t &C) { DoError(S, E, C); });
}

void TDialogTamsoLogin::DestroyClientWireMsg()
{
    // After a search this may be the second stop in a row, since TimerMissTamsoTimer stops the
    // wires itself once it has a result.
    gSelectedDatabase.WiresStopAllReal();
}

// Takes the answers of the search wires. A wire's Tag is its index in the pool's arrays, which is
// how an answer finds its server.
void TDialogTamsoLogin::ClientWireMsg0CodedMessage(TObject *Sender, std::int32_t MsgID, const QString &Msg)
{
    auto *Wire = dynamic_cast<TComponent *>(Sender);
    if (!Wire)
        return;
    TTamsoInfoRec &Pool = gSelectedDatabase.TamsoInfoArr;
    // The cast turns a negative Tag into a huge index, so the one comparison below rejects both
    // ends. Only the length of PocetUzivatelu is checked; DBIsOk has to be as long.
    const auto I = std::size_t(Wire->Tag());
    if (I >= Pool.PocetUzivatelu.size())
        return;
    // "17" is stored as 17, while a text that is not a number is stored as 9999.
    if (MsgID == 1002)
        Pool.PocetUzivatelu[I] = StrToIntDef(Msg, 9999);
    else if (MsgID == 1012)
        Pool.DBIsOk[I] = Msg == u"1";
}

void TDialogTamsoLogin::DoError(TObject *Sender, const QString &ErrorMsg, std::int32_t &ErrorCode)
{
    // A refused certificate is told in the log when the search is over, with its cause.
    if (WireRefusedCertificate(Sender))
        return;
    MsgError(ErrorMsg + u' ' + QString::number(ErrorCode));
}

void TDialogTamsoLogin::LogCertificate(const TCertificateRefusal &Refusal)
{
    for (const QString &Line : CertificateRefusalLines(Refusal))
        Log(Line);
    LogCertificateRefusal(Refusal);
}

void TDialogTamsoLogin::PingProgress(int MaxCount, int AktCount)
{
    ProgressBar->SetMaxValue(MaxCount);
    ProgressBar->SetPosition(AktCount);
}

// Returns only when the search, and the login that may follow it, are over. Messages are handled
// meanwhile, so the retry button is disabled to keep a second Start from running inside this one.
void TDialogTamsoLogin::Start()
{
    CreateClientWireMsg();
    ZpImBtnObnovitPripojeni->SetEnabled(false);
    try {
        Log(QStringLiteral("Pokus o obnovení připojení. ") + DateTimeToStr(Now()));
        // Gets the new log line painted before the search starts.
        Application->ProcessMessages();
        // The first two callbacks set the scale of the bar for a phase, the third moves it. The
        // 120 equals the poll limit in TimerMissTamsoTimer, which sets the position from
        // MissCount; change them together.
        gSelectedDatabase.WiresFindBest(
            [this] {
                ProgressBar->SetMaxValue(4);
                ProgressBar->SetPosition(0);
            },
            [this] {
                ProgressBar->SetMaxValue(120);
                ProgressBar->SetPosition(0);
            },
            [this](int Max, int Position) { PingProgress(Max, Position); });
        SelectedTamsoAddress = gSelectedDatabase.SelectedDatabaseServerAddress;
        TimerMissTamso->SetEnabled(true);
        ProgressBar->Repaint();
        // The timer is switched off before DoConnect starts, yet this wait does not end early:
        // DoConnect is called from a timer handler that runs inside this very pump, so it has to
        // return first.
        WaitWhile([this] { return TimerMissTamso->Enabled(); });
    } catch (...) {
        // The same closing steps as on the normal path below, then the exception goes on to the
        // caller. A step added to one place belongs in the other as well.
        ZpImBtnObnovitPripojeni->SetEnabled(true);
        FTamsoServerInfo += gSelectedDatabase.WiresTamsoServerInfo();
        DestroyClientWireMsg();
        throw;
    }
    ZpImBtnObnovitPripojeni->SetEnabled(true);
    FTamsoServerInfo += gSelectedDatabase.WiresTamsoServerInfo();
    DestroyClientWireMsg();
}

// One poll of the search. It ends in one of three ways: a server is found, the poll limit is
// passed, or the next tick tries again.
void TDialogTamsoLogin::TimerMissTamsoTimer(TObject *)
{
    TSelectedDatabase &Db = gSelectedDatabase;
    Db.TamsoInfoArr.MissCount += 1;
    ProgressBar->SetPosition(Db.TamsoInfoArr.MissCount);
    ProgressBar->Repaint();
    // Has a meaning only when WiresMissTamso returns true, so the address is looked up just in
    // that case.
    std::int64_t Best = -1;
    const bool Found = Db.WiresMissTamso(Best);
    Log(QStringLiteral("Tamso server: ") + (Found ? Db.GetSelectedDatabaseAddress(Best) : QString()));
    ZpMemoLog->Repaint();
    if (Found) {
        // Must come before DoConnect, which pumps messages: a further tick would start a second
        // login inside the first.
        TimerMissTamso->SetEnabled(false);
        SelectedTamsoAddress = Db.GetSelectedDatabaseAddress(Best);
        SelectedTamsoPort = Db.GetSelectedDatabasePortTamso(Best);
        if (Db.GetSelectedDatabaseMustUseProxy(Best))
            PROXY = true;
        if (DEBUGING || EXDEBUGING) {
            QString Line = QStringLiteral("Tamso %1) %2:%3").arg(Best).arg(SelectedTamsoAddress).arg(SelectedTamsoPort);
            if (PROXY)
                Line += QStringLiteral(", PROXY(") + PROXYSTR + u')';
            Log(Line);
        }
        Db.WiresStopAllReal();
        DoConnect();
    } else if (Db.TamsoInfoArr.MissCount > 120) {
        // Counting from 0, the search is given up on the 121st poll.
        TimerMissTamso->SetEnabled(false);
        Db.WiresStopAllReal();
        ProgressBar->SetPosition(0);
        // Asked after the wires are stopped, so the refusal has to outlast them. A refused
        // certificate replaces the general message, as waiting would not cure it.
        if (const TCertificateRefusal Refusal = Db.WiresCertificateRefusal(); Refusal.Refused())
            LogCertificate(Refusal);
        else
            Log(QStringLiteral("Nebyl nalezen aplikační server. Zkuste to později nebo ukončete Zephro."));
        // With the buttons visible the dialog stays open for another try. With them hidden nobody
        // could start one, so it ends with 7.
        if (!ZpPanelButtons->Visible()) {
            MResult = 7;
            WaitAtMessage = false;
        }
    }
}

void TDialogTamsoLogin::TimerLoginOutTimer(TObject *)
{
    // With a limit of 30 the first 30 ticks raise LoginTime to 30 and the 31st sets LoginTimeout,
    // which ends the wait in DoConnect.
    if (LoginTime < LoginTimeOutSec) {
        ++LoginTime;
    } else {
        LoginTimeout = true;
        TimerLoginOut->SetEnabled(false);
    }
}

// Logs in on a new main wire to the server chosen by the search. Failed marks an attempt that went
// wrong, Quit one the user gave up; both close the connection, but only Failed writes the closing
// log lines.
void TDialogTamsoLogin::DoConnect()
{
    DoStartWorking(crHourGlass);
    bool Failed = false, Quit = false;
    TRudeIONativeClientWire *W = nullptr;
    try {
        // W is fetched after this call, so that it points to the new wire and not to the one it
        // replaces.
        dmZephro->RecreateClientWire();
        W = dmZephro->ClientWire();
        // Cleared before the wire is activated; clearing it later could wipe out an answer that
        // has already come.
        ClientIsLogged = false;
        // After a browser sign-in a fresh token logs in (the server takes each token once): the
        // refresh token gets one, else the current one is tried. Otherwise the user name stays
        // the one of the last login and the hash stands for the password.
        TOAuthClient *OAuth = ZephroHost() ? ZephroHost()->OAuthClient() : nullptr;
        if (bOAuth2OK && OAuth) {
            W->SetUserName(ToAnsi(OAuthLoginName()));
            if (!OAuth->AuthorizedRefreshToken().isEmpty())
                OAuth->RefreshAccessToken();
            W->SetPassword(ToAnsi(OAuth->GetAuthorizedAccessToken()));
        } else {
            W->SetPassword(dmZephro->Hash.toLatin1());
        }
        // The name, version, address, port and proxy are all set before SetActive, which opens the
        // connection with them.
        W->SetApplicationName(ZephroName2);
        W->SetApplicationVersion(ZephroVer);
        W->SetAddress(SelectedTamsoAddress);
        W->SetPort(std::uint16_t(SelectedTamsoPort));
        if (PROXY)
            SetProxy(W->GetSocks(), true);
        bool Active = false;
        // Set before the connection is opened; whether the limit was hit is read below through
        // LoginHandshakeTimedOut.
        dmZephro->LimitLoginHandshake();
        try {
            W->SetActive(true);
            Active = true;
            const TCertificateRefusal Refusal = CertificateRefusalOf(W->ClientSocket());
            // SetActive can return without an exception and still leave the wire inactive. A
            // refused certificate is reported here and skips the wait. Without a refusal the code
            // goes on, the wait ends at once on the inactive wire, and the lost connection is
            // logged below.
            if (!W->Active() && Refusal.Refused()) {
                LogCertificate(Refusal);
                Failed = true;
                Active = false;
            }
        } catch (...) {
            Log(QStringLiteral("Chyba při připojování! [4]"));
            MessageBeep(0);
        }
        if (Active) {
            try {
                // A server that never answered the handshake has used up the login's time.
                LoginTimeout = dmZephro->LoginHandshakeTimedOut();
                LoginTime = 0;
                if (!LoginTimeout) {
                    // Not started when the handshake has already used up the time, since there is
                    // nothing left to wait for.
                    TimerLoginOut->SetEnabled(true);
                    // A connection lost meanwhile ends the wait: no answer can come. So does the
                    // user's "Ukončit Zephro": the program is not held up by a server that is slow
                    // to answer.
                    WaitWhile([this, W] { return !ClientIsLogged && !LoginTimeout && W->Active() && WaitAtMessage; });
                    TimerLoginOut->SetEnabled(false);
                }
                // An answer sent just before the server closed is still taken.
                if (!ClientIsLogged && !LoginTimeout)
                    Application->ProcessMessages();
                // The order of the tests matters: giving up comes first, then a lost connection,
                // then a refused login. A timeout has no branch of its own; it passes the first
                // two tests while the user still waits and is reported by the separate test below,
                // so it may log a second line after a login error.
                if (!ClientIsLogged && !WaitAtMessage) {
                    // The user quits (or the dialog is closed): the attempt is given up and the
                    // dialog ends with that choice.
                    Quit = true;
                } else if (!ClientIsLogged && !LoginTimeout) {
                    // The connection went before the answer: a failed connection, not a refused login.
                    Log(QStringLiteral("Chyba při připojování! [5]"));
                    MessageBeep(0);
                    Failed = true;
                } else if (!dmZephro->Verified) {
                    Log(QStringLiteral("Chyba přihlášení!"));
                    MessageBeep(0);
                    Failed = true;
                    ClientIsLogged = false;
                }
                if (LoginTimeout) {
                    Log(QStringLiteral("Vypršel časový limit!"));
                    MessageBeep(0);
                    Failed = true;
                }
                if (!Failed && !Quit) {
                    // The login went out under OAuthLoginName; once it is accepted, the wire
                    // carries the name of the session instead.
                    if (bOAuth2OK && OAuth)
                        W->SetUserName(ToAnsi(OAuthSessionUserName(*OAuth)));
                    tamsodbError = false;
                    if (IZephroHost *Host = ZephroHost())
                        Host->InitEventCountDown();
                    MResult = 1;
                    WaitAtMessage = false;
                }
            } catch (...) {
                TimerLoginOut->SetEnabled(false);
                Log(QStringLiteral("Chyba při připojování! [5]"));
                MessageBeep(0);
            }
        }
    } catch (...) {
        Log(QStringLiteral("Chyba při připojování! [5]"));
        MessageBeep(0);
    }
    // The catch blocks above hold exceptions back, so the working state begun at the top is ended
    // after a failed attempt too.
    DoStopWorking();
    // W is still null if recreating the wire threw.
    if (W) {
        // The hash or token is taken off the wire once the attempt is over, whether it succeeded
        // or not.
        W->SetPassword(QByteArray());
        // A refused or given-up login leaves nothing to keep the connection for.
        if (Failed || Quit)
            W->SetActive(false);
        // Quit is left out because MResult already holds the user's choice, and writing 7 over the
        // 3 would report a failure instead.
        if (!W->Active() && !ZpPanelButtons->Visible() && !Quit) {
            MResult = 7;
            WaitAtMessage = false;
        }
    }
    if (Failed) {
        Log(QStringLiteral("Chyba při připojování! [6]"));
        Log(QStringLiteral("Zkuste to později nebo ukončete Zephro."));
    }
}

void TDialogTamsoLogin::ZpImBtnUkoncitZephroClick(TObject *)
{
    // Only notes the choice. A login wait in DoConnect sees WaitAtMessage cleared and gives up,
    // and TimerAnim ends the dialog.
    MResult = 3;
    WaitAtMessage = false;
}

void TDialogTamsoLogin::ZpFormCloseQuery(TObject *, bool &CanClose)
{
    const TModalResult R = ModalResult();
    // 1, 3 and 7 are the results the dialog sets itself. Anything else, such as closing from the
    // system menu, is turned into 3, so the caller gets one of these three from a modal run.
    if (R != 1 && R != 3 && R != 7) {
        MResult = 3;
        WaitAtMessage = false;
        // Closed by other means: the dialog ends as quit.
        if (FormState().Contains(fsModal))
            SetModalResult(3);
    }
    CanClose = true;
}

void TDialogTamsoLogin::TimerAnimTimer(TObject *)
{
    // Until some code has decided, MResult may still be mrNone, so it is handed over only after
    // WaitAtMessage is cleared.
    if (!WaitAtMessage)
        SetModalResult(MResult);
}

void TDialogTamsoLogin::LabelTopMouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    // The press, move and release handlers share move, movex and movey: the press fills them, the
    // moves use them.
    FormDragDown(*this, move, movex, movey);
}

void TDialogTamsoLogin::LabelTopMouseMove(TObject *, TShiftState, int, int)
{
    FormDragMove(*this, move, movex, movey);
}

void TDialogTamsoLogin::LabelTopMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    // Clearing the flag is all that ends a drag; the stored offsets are left over until the next
    // press.
    move = false;
}
