/*
 * Drives the login dialog from the search for a server to a logged-in session. Start opens trial
 * connections and pumps messages until one server is chosen or the search gives up; the chosen
 * server is then asked for its program version, which may lead to an update. The user's choice
 * comes back as a modal result, and Login makes the real connection through dmZephro's wire, with
 * Kerberos, a typed password or a browser token. The steps share gSelectedDatabase, the
 * SelectedTamso address and port, and flags such as ClientIsLogged and WaitAtMessage. Much of the
 * control flow runs through timers and wire callbacks, so a wait here works only while messages
 * are being processed.
 */
#include "program/startup/dlgLogin.h"

#include "program/startup/CertificateErrors.h"
#include "program/startup/DmZephro.h"
#include "program/startup/FormDrag.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/Network.h"
#include "program/startup/OAuthClient.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/ZephroProxy.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"
#include "program/startup/uZephroVer.h"
#include "program/startup/MessagePump.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpProgressBar.h"
#include "package/messaging/RudeIOClientLeanWire.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/tabs/ZpCoolPages.h"
#include "package/tabs/ZpFloatPanel.h"
#include "package/visual/ZpCore.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Threads.h"

#include <QByteArray>

TDialogLogin *DialogLogin = nullptr;
// Set when no usable server was found and when an update is offered. A refused certificate leaves
// it unchanged.
bool AutoStart = false;
// Stays true while the server search and the version question are undecided. The paths that settle
// them clear it: a server used without an update check, a version answer, a declined update, or a
// search that gave up.
bool WaitAtMessage = true;

namespace {

const QString cErrorConnection1 = QStringLiteral("<font color=red size=+1><b>Chyba při připojování! [1] / Error in connection!");
const QString cErrorConnection2 = QStringLiteral("<font color=red size=+1><b>Chyba při připojování! [2] / Error in connection!");
const QString cErrorTimeOut = QStringLiteral("<font color=red size=+1><b>Vypršel časový limit! / Time Out!");
const QString cErrorAuthentication =
    QStringLiteral("<font color=red size=+1><b>Autentizace se nezdařila! [1] / Error in authetication!");

// Empties the wire's password when the attempt ends, however it ends ("/server" keeps it).
class TPasswordGuard
{
public:
    // The wire is borrowed, not owned, and may be null; it has to outlive the guard.
    explicit TPasswordGuard(TRudeIONativeClientWire *Wire) : FWire(Wire) {}
    ~TPasswordGuard()
    {
        // Runs on normal exit and on an exception alike, so no path through Login has to remember
        // to empty the password.
        if (FWire && !SERVER)
            FWire->SetPassword(QByteArray());
    }
    // A copy would empty the password when the copy ends, while the login might still need it.
    TPasswordGuard(const TPasswordGuard &) = delete;
    TPasswordGuard &operator=(const TPasswordGuard &) = delete;

private:
    TRudeIONativeClientWire *FWire;
};

} // namespace

TDialogLogin::TDialogLogin(TComponent *AOwner) : TZpForm(AOwner)
{
    // Build comes first because FormCreate writes to the controls at once.
    Build();
    FormCreate();
}

TDialogLogin::~TDialogLogin()
{
    FormDestroy();
}

// Both languages go into one text. Id -7 gives just the two server texts, the first in bold,
// without the red login-error heading; any other Id gets that heading in front.
QString TDialogLogin::LoginErrorText(std::int32_t Id, const QString &Text, const QString &TextEn)
{
    if (Id == -7)
        return QStringLiteral("<b>") + ServerText(Text) + QStringLiteral(" </b><br> ") + ServerText(TextEn);
    return QStringLiteral("<font color=red size=+1><b>Chyba přihlášení! </b>/ Error login!<br><b>") + ServerText(Text) +
           QStringLiteral(" </b>/ ") + ServerText(TextEn);
}

// Joins service and domain with an at sign: service "svc" in domain "dom" gives "svc@dom". It is
// read from the deployment in use at each call, so a changed database choice is followed.
QString TDialogLogin::KerberosTarget()
{
    const TZephroDeployment &D = gSelectedDatabase.DeploymentInUse();
    return D.KerberosService + u'@' + D.Domain;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

void TDialogLogin::FormCreate()
{
    activeWindow = false;
    // Forces the first DrawActive past its "nothing changed" test, which would otherwise compare
    // against controls that were never painted.
    FistActiveDraw = true;
    bPressExit = bPressOAuth2 = move = false;
    cntLogin = LoginTime = 0;
    FCounter = 0;
    LoginTimeout = false;
    GetProxy(PROXYSTR);

    LabelVer->SetText(ZephroVer);
    // The database's state shows once a server has told it; nothing before.
    LabelDBC->SetText(QString());
    SetActivePage(PageSheetStatus);
    ProgressBar->SetPosition(0);
    // Fits the 30 ticks of TimerAppServerTimer. The callbacks passed in Start set other ranges
    // while the search runs.
    ProgressBar->SetMaxValue(30);

    ZpImBtnLngCS->SetDown(LngZephroCode == u"cs");
    ZpImBtnLngEn->SetDown(LngZephroCode == u"en");

    FillDatabaseCombo();
    const bool Production = gSelectedDatabase.SelectedDatabaseType == sdCDBX;
    LabelTest->SetVisible(!Production);
    LabelDBC->SetVisible(!Production);
    // activeWindow was set to false above, so TestActive paints only if the application is active.
    // The DrawActive that follows covers the inactive case, and returns early if the header has
    // just been painted.
    TestActive();
    DrawActive();
}

void TDialogLogin::FillDatabaseCombo()
{
    TSelectedDatabase &Db = gSelectedDatabase;
    // Filling the list may raise the combo's change event. While this flag is set
    // ZpComboBoxDBChange returns at once, so a half-filled list can't overwrite the selected
    // database.
    FFillingCombo = true;
    IZpComboItems *Combo = ZpComboBoxDB;
    Combo->Clear();
    // Each item carries its database type as its ID, which DatabaseTypeOfItem reads back. The
    // returned index is that of the item just added.
    auto Add = [Combo](const QString &Name, TSelectedDatabaseTypePort Type) {
        Combo->AddID(Name, Variant(std::int32_t(Type)));
        return Combo->Count() - 1;
    };
    Add(Db.GetInstanceName(sdCDBX, true), sdCDBX);
    Add(Db.GetInstanceName(sdZUQDTestovaci, true), sdZUQDTestovaci);
    int Selected = -1;
    // With a known database the list reuses the matching item or adds one. A preselected
    // sdZUQDTestovaci is found at index 1; a preselected sdZUQTDlouhodobaTestovaci is not among
    // the two fixed items, so it is added and selected at index 2.
    if (Db.IgnoreSelectedDatabaseServerAddress) {
        for (int I = 0; I < Combo->Count(); ++I)
            if (DatabaseTypeOfItem(I) == Db.PreselectedDatabaseType)
                Selected = I;
        if (Selected < 0)
            Selected = Add(Db.GetInstanceName(Db.PreselectedDatabaseType, true), Db.PreselectedDatabaseType);
    } else {
        // The user has a server address of their own, so a custom item stands for it and is
        // selected.
        Selected = Add(Db.GetInstanceName(sdCustom, false), sdCustom);
    }
    Combo->SetItemIndexPrg(Selected);
    FFillingCombo = false;
}

// An index outside the list, including the -1 of an empty selection, gives sdUnknown, so callers
// need no check of their own.
TSelectedDatabaseTypePort TDialogLogin::DatabaseTypeOfItem(int Index) const
{
    const IZpComboItems *Combo = ZpComboBoxDB;
    if (Index < 0 || Index >= Combo->Count())
        return sdUnknown;
    return TSelectedDatabaseTypePort(Combo->ItemID(Index).AsInteger());
}

void TDialogLogin::FormDestroy()
{
    // The timers go first, so that no tick reaches the dialog while its connections are being
    // taken down. The null test covers a timer that was not created.
    for (TTimer *T : {TimerMissTamso, TimerAppServer, TimerLoginOut, TimerActiveTimer, TimerTestNoveVerzePresWeb})
        if (T)
            T->SetEnabled(false);
    // The client comes from the host, not from this dialog, and its callback captures this. It
    // must be detached here or a late authorization would call into a destroyed dialog. A client
    // this dialog never started is left alone.
    if (TOAuthClient *Client = OAuthClient(); Client && FOAuthStarted) {
        Client->Cancel();
        Client->OnAuthorization = nullptr;
    }
    Stop();
    gSelectedDatabase.WiresDestroy();
}

// ---------------------------------------------------------------------------------------------
// Pages

void TDialogLogin::SetActivePage(TZpCoolPageSheet *Page)
{
    Pages->SetActivePage(Page);
}

TZpCoolPageSheet *TDialogLogin::ActivePage() const
{
    return Pages->ActivePage();
}

void TDialogLogin::SetLoginPanelEnabled(bool Enabled)
{
    ZpFloatPanelLogin->SetEnabled(Enabled);
}

// ---------------------------------------------------------------------------------------------
// The server search

void TDialogLogin::RecreateClientWires()
{
    // The old trial wires are stopped before new ones are made. The handlers capture this, so the
    // wires must not outlive the dialog; FormDestroy destroys them.
    gSelectedDatabase.WiresStopAllFake();
    gSelectedDatabase.WiresCreate(
        this, [this](TObject *S, std::int32_t Id, const QString &M) { ClientWireMsg0CodedMessage(S, Id, M); },
        [this](TObject *S, const QString &E, std::int32_t &C) { DoError(S, E, C); });
}

// Runs the whole search and returns only when it has ended. TimerMissTamso doubles as the "search
// is running" flag: whoever settles the search disables it, and that ends the wait below.
void TDialogLogin::Start()
{
    ZpLabelError->SetText(FDBErrorText);
    // One byte of answer bits for each trial wire, cleared so that answers from an earlier search
    // can't count in this one.
    FTrialAnswers.assign(gSelectedDatabase.TamsoInfoArr.WiresArr.size(), 0);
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
    TimerMissTamso->SetEnabled(true);
    ProgressBar->Repaint();
    // The choice is made here, between the messages, never inside a trial wire's own handler.
    WaitWhile([this] {
        // The choice comes before the test of the timer, so a server chosen in this round ends the
        // wait in the same round.
        ChooseBestWhenAllAnswered();
        return TimerMissTamso->Enabled();
    });
}

void TDialogLogin::Stop()
{
    // FormDestroy also calls Stop, hence the null test.
    if (TimerAppServer)
        TimerAppServer->SetEnabled(false);
    gSelectedDatabase.WiresStopBest();
}

void TDialogLogin::PingProgress(int MaxCount, int AktCount)
{
    ProgressBar->SetMaxValue(MaxCount);
    ProgressBar->SetPosition(AktCount);
}

// The slower way to a choice, beside ChooseBestWhenAllAnswered. Each tick raises MissCount and
// asks the pool for a usable server; when there is none and the count has passed 120, so at 121,
// the search gives up.
void TDialogLogin::TimerMissTamsoTimer()
{
    TSelectedDatabase &Db = gSelectedDatabase;
    Db.TamsoInfoArr.MissCount += 1;
    ProgressBar->SetPosition(Db.TamsoInfoArr.MissCount);
    std::int64_t Best = -1;
    if (Db.WiresMissTamso(Best)) {
        UseBestServer(Best);
    } else if (Db.TamsoInfoArr.MissCount > 120) {
        // Disabled before any message is shown, so that ticks arriving while the message is open
        // can't report the failure again. It also lets the wait in Start end.
        TimerMissTamso->SetEnabled(false);
        Db.WiresStopAllReal();
        WaitAtMessage = false;
        // A server that answered with a certificate the client refuses is not a missing server:
        // the error page that follows tells the true cause.
        if (const TCertificateRefusal Refusal = Db.WiresCertificateRefusal(); Refusal.Refused()) {
            ShowCertificateRefusal(Refusal);
        } else {
            AutoStart = true;
            Msg_NenalezenAppServer(TriedServers());
        }
    }
}

// Builds one line for each address tried by connecting to it once more, so the call can take a
// while with several dead servers.
QStringList TDialogLogin::TriedServers()
{
    QStringList Tried;
    for (const QString &Address : gSelectedDatabase.TamsoInfoArr.PingAddress) {
        if (Address.isEmpty())
            continue;
        const QString Cause = ConnectFailureCause(Address, 3000);
        // An empty cause means that this new connection succeeded, so the earlier failure has to
        // lie above the plain connection, in the TLS session.
        Tried << Address + QStringLiteral(" – ") +
                     (Cause.isEmpty() ? QStringLiteral("the connection is taken, but no TLS session with the server") : Cause);
    }
    return Tried;
}

// Ends the search with the server at index Best of the pool. The address and port are kept because
// Login connects to them later with a different wire.
void TDialogLogin::UseBestServer(std::int64_t Best)
{
    TSelectedDatabase &Db = gSelectedDatabase;
    TimerMissTamso->SetEnabled(false);
    SelectedTamsoAddress = Db.GetSelectedDatabaseAddress(Best);
    SelectedTamsoPort = Db.GetSelectedDatabasePortTamso(Best);
    // Only ever switches the proxy on: a server reached directly leaves a PROXY that is already
    // set as it was.
    if (Db.GetSelectedDatabaseMustUseProxy(Best))
        PROXY = true;
    // Without the update check no version is needed, so all trial wires stop and the wait is over
    // at once. Otherwise the best wire stays open to carry the version question.
    if (PARAMNOZEPHROUPDATE) {
        Db.WiresStopAllReal();
        WaitAtMessage = false;
    } else {
        Db.WiresStopAllRealWithoutOne(Best);
        // A failed request is swallowed on purpose: no answer will come, so TimerAppServer runs
        // out and reports the server.
        try {
            if (TRudeIOClientLeanWire *W = Db.TamsoInfoArr.WiresArr[std::size_t(Best)])
                W->SendCodedMessage(1001, QByteArray());
        } catch (...) {
        }
        TimerAppServer->SetEnabled(true);
    }
}

// Collects the answers as bits: 1 for message 1002 and 2 for message 1012, so 3 means both have
// come. A repeated answer sets the same bit again and changes nothing.
void TDialogLogin::NoteTrialAnswer(std::size_t Index, std::uint8_t Answer)
{
    const std::size_t N = gSelectedDatabase.TamsoInfoArr.WiresArr.size();
    // Keeps one entry per wire if the pool has changed its size since Start; new entries begin
    // without answers.
    if (FTrialAnswers.size() != N)
        FTrialAnswers.resize(N, 0);
    if (Index < N)
        FTrialAnswers[Index] |= Answer;
}

// The quick way to a choice: it acts as soon as every logged-in wire has given both answers. With
// wires 0 and 2 logged in and answers 3, 0, 1 it waits for wire 2; at 3, 0, 3 it chooses. Wires
// not logged in are ignored, and if a logged-in one stays silent the timer tick decides.
void TDialogLogin::ChooseBestWhenAllAnswered()
{
    // The servers answer in a few milliseconds; the tick comes a second after the search began.
    if (!TimerMissTamso || !TimerMissTamso->Enabled())
        return;
    TSelectedDatabase &Db = gSelectedDatabase;
    const TTamsoInfoRec &Pool = Db.TamsoInfoArr;
    bool AnyOpen = false;
    for (std::size_t i = 0; i < Pool.ClMsgLogged.size(); ++i) {
        if (!Pool.ClMsgLogged[i])
            continue;
        if (i >= FTrialAnswers.size() || FTrialAnswers[i] != 3)
            return;
        AnyOpen = true;
    }
    // With no wire logged in, or no server accepted by WiresMissTamso, nothing happens and the
    // search goes on.
    std::int64_t Best = -1;
    if (AnyOpen && Db.WiresMissTamso(Best))
        UseBestServer(Best);
}

void TDialogLogin::ShowCertificateRefusal(const TCertificateRefusal &Refusal)
{
    ZpLabelError->SetText(CertificateRefusalPage(Refusal));
    LogCertificateRefusal(Refusal);
}

void TDialogLogin::TimerAppServerTimer()
{
    // At the limit the message is shown while the timer is still enabled. Ticks that arrive while
    // it is open stop here instead of showing it again.
    if (FCounter >= 30)
        return;
    ++FCounter;
    ProgressBar->SetPosition(FCounter);
    if (FCounter == 30) {
        Msg_NenalezenAppServer({QStringLiteral("%1:%2 – the server took the connection and gave no answer")
                                    .arg(SelectedTamsoAddress)
                                    .arg(SelectedTamsoPort)});
        AutoStart = true;
        WaitAtMessage = false;
        TimerAppServer->SetEnabled(false);
    }
}

void TDialogLogin::ClientWireMsg0CodedMessage(TObject *Sender, std::int32_t MsgID, const QString &Msg)
{
    TTamsoInfoRec &Pool = gSelectedDatabase.TamsoInfoArr;
    auto *Wire = dynamic_cast<TComponent *>(Sender);
    // The wire's Tag is its index in the pool. A sender that is no component gets the largest
    // size_t, which fails each bounds test below.
    const std::size_t I = Wire ? std::size_t(Wire->Tag()) : std::size_t(-1);
    switch (MsgID) {
    // The version answer of the chosen server. Its address is stored before the wire is stopped,
    // for the update. Only a comparison result of 1 offers the update; any other goes straight on.
    case 1001:
        if (auto *W = dynamic_cast<TRudeIOClientLeanWire *>(Sender)) {
            UpdateServerAddress = W->Address();
            UpdateServerPort = W->Port();
        }
        gSelectedDatabase.WiresStopBest();
        if (VerComp(Msg, ZephroVer) == 1)
            Aktualizovat();
        WaitAtMessage = false;
        break;
    case 1002:
        // A text that is no number counts as 9999 users.
        if (I < Pool.PocetUzivatelu.size())
            Pool.PocetUzivatelu[I] = StrToIntDef(Msg, 9999);
        NoteTrialAnswer(I, 1);
        break;
    case 1012:
        // Only the exact text "1" marks the database as good; anything else counts as not good.
        if (I < Pool.DBIsOk.size())
            Pool.DBIsOk[I] = Msg == u"1";
        LabelDBC->SetText(QStringLiteral("DBC: ") + ServerText(Msg));
        LabelDBC->Repaint();
        NoteTrialAnswer(I, 2);
        break;
    default: break;
    }
}

void TDialogLogin::DoError(TObject *Sender, const QString &ErrorMsg, std::int32_t &ErrorCode)
{
    // A refused certificate is told by the search when it is over, with its cause.
    if (WireRefusedCertificate(Sender))
        return;
    // ErrorCode is a reference to the caller's value; it is shown but left unchanged.
    MsgError(ErrorMsg + u' ' + QString::number(ErrorCode));
}

bool TDialogLogin::Aktualizovat()
{
    AutoStart = true;
    // Stopped before the question is asked, or the "no answer" message could appear while the user
    // is still deciding.
    TimerAppServer->SetEnabled(false);
    if (Msg_AktualizovatZephro())
        UpdateZephro();
    else
        WaitAtMessage = false;
    // Both answers to the question end here: the dialog closes with mrClose and bPressExit set,
    // and the server search, if still running, is stopped.
    SetModalResult(mrClose);
    TimerMissTamso->SetEnabled(false);
    bPressExit = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The login

void TDialogLogin::ShowLoginError(const QString &Text)
{
    LabelError->SetText(Text);
    LabelError->SetVisible(true);
}

void TDialogLogin::SetLoginEditable(bool Editable)
{
    EditName->SetReadOnly(!Editable);
    EditPassword->SetReadOnly(!Editable);
    ZpComboBoxDB->SetReadOnly(!Editable);
}

// Makes one login attempt and returns when it is settled, pumping messages meanwhile. Success sets
// mrOk. Otherwise an error text is shown and the fields can be edited again. Exceptions are caught
// inside, so the code after the block runs in either case.
void TDialogLogin::Login(TLoginType LoginType)
{
    LabelError->SetVisible(false);
    LabelError->SetText(QString());
    ZpImBtnOK->SetEnabled(false);
    ZpImBtnCancel->SetEnabled(false);
    SetLoginEditable(false);
    const TCursor SavedCursor = Screen->Cursor();

    TRudeIONativeClientWire *W = dmZephro->ClientWire();
    bool Succeeded = false;
    bool Failed = false;
    {
        // Its scope spans the whole attempt, because GetHash near the end still reads the wire's
        // password. Ending the guard earlier would hash an empty one.
        TPasswordGuard Guard(W);
        try {
            try {
                // Drops any earlier connection before the mode, address and user are changed. An
                // error while closing doesn't matter, since a new connection follows.
                W->SetActive(false);
            } catch (...) {
            }
            // The wait below takes this flag as the sign that the server has answered, so a value
            // left from an earlier session would end it at once.
            ClientIsLogged = false;
            QString Name = EditName->Text();
            QString Password = EditPassword->Text();
            bool Go = true;
            switch (LoginType) {
            case ltAuto:
                // The service ticket stands in for a typed password, and the server gets 30 ticks
                // to answer instead of the 120 of the other two ways.
                W->SetLoginMode(lmKerberos);
                W->SetKerberosTargetServiceName(KerberosTarget());
                LoginTimeOutSec = 30;
                break;
            case ltNormal:
                W->SetLoginMode(lmCredentials);
                LoginTimeOutSec = 120;
                break;
            case ltOAuth2:
                // Without a valid authorization there is no token to send. The attempt stops
                // before connecting and goes back to the login page.
                if (!OAuthClient() || !OAuthClient()->GetAuthorized()) {
                    SetActivePage(PageSheetLogin);
                    ShowLoginError(cErrorConnection1);
                    MessageBeep(0);
                    Go = false;
                } else {
                    W->SetLoginMode(lmCredentials);
                    LoginTimeOutSec = 120;
                    // The token travels as the password of an ordinary credentials login, together
                    // with a login name made for this purpose.
                    Name = OAuthLoginName();
                    Password = OAuthClient()->GetAuthorizedAccessToken();
                }
                break;
            }
            if (Go) {
                W->SetUserName(ToAnsi(Name));
                W->SetPassword(ToAnsi(Password));
                W->SetAddress(SelectedTamsoAddress);
                W->SetPort(std::uint16_t(SelectedTamsoPort));
                if (PROXY)
                    SetProxy(W->GetSocks(), true);
                bool Active = false;
                dmZephro->LimitLoginHandshake();
                try {
                    // An exception here leaves Active false; the tests below then sort it into a
                    // refused certificate, a handshake that ran out of time or a plain connection
                    // error.
                    W->SetActive(true);
                    Active = W->Active();
                } catch (...) {
                }
                // A server that never answered the handshake has used up the login's time.
                const bool HandshakeTimedOut = !Active && dmZephro->LoginHandshakeTimedOut();
                const TCertificateRefusal Refusal =
                    Active ? TCertificateRefusal() : CertificateRefusalOf(W->ClientSocket());
                if (Refusal.Refused()) {
                    // The first two entries are used without a check, so CertificateRefusalLines
                    // must return at least two for a refusal.
                    const QStringList Lines = CertificateRefusalLines(Refusal);
                    ShowLoginError(QStringLiteral("<font color=red size=+1><b>Nedůvěryhodný server! </b>/ "
                                                  "Untrusted server!</font><br><b>") +
                                   Lines[0].toHtmlEscaped() + QStringLiteral("</b><br>") + Lines[1].toHtmlEscaped());
                    LogCertificateRefusal(Refusal);
                    MessageBeep(0);
                } else if (!Active && !HandshakeTimedOut) {
                    ShowLoginError(cErrorConnection1);
                    MessageBeep(0);
                } else {
                    try {
                        ProgressBarLogin->SetPosition(0);
                        ProgressBarLogin->SetMaxValue(LoginTimeOutSec);
                        // A handshake that timed out skips the wait but still runs through the
                        // result handling below, so it ends with the same time-out message as a
                        // missing answer.
                        LoginTimeout = HandshakeTimedOut;
                        LoginTime = 0;
                        if (!LoginTimeout) {
                            TimerLoginOut->SetEnabled(true);
                            // A connection lost meanwhile ends the wait: no answer can come.
                            WaitWhile([this, W] { return !ClientIsLogged && !LoginTimeout && W->Active(); });
                            TimerLoginOut->SetEnabled(false);
                        }
                        // An answer sent just before the server closed is still taken.
                        if (!ClientIsLogged && !LoginTimeout)
                            Application->ProcessMessages();
                        ProgressBarLogin->SetPosition(0);
                        // Neither an answer nor a time-out: the wait ended because the connection
                        // closed. Failed stays false, so this attempt can't bring up the message
                        // about repeated invalid logins.
                        const bool Lost = !ClientIsLogged && !LoginTimeout;
                        if (Lost) {
                            // The connection went before the answer: no refused login, nothing
                            // counted against the user.
                            SetActivePage(PageSheetLogin);
                            ShowLoginError(cErrorConnection2);
                            EditPassword->SetText(QString());
                            EditNameChange(nullptr);
                            MessageBeep(0);
                        } else if (!dmZephro->Verified) {
                            SetActivePage(PageSheetLogin);
                            ShowLoginError(LoginErrorText(dmZephro->ResultLogin_id, dmZephro->ResultLogin,
                                                          dmZephro->ResultLogin_en));
                            EditPassword->SetText(QString());
                            // With the password emptied this disables OK until a new one is typed.
                            EditNameChange(nullptr);
                            MessageBeep(0);
                            if (EditPassword->CanFocus())
                                EditPassword->SetFocus();
                            Failed = true;
                            // The answer had set the flag although the login was refused; it must
                            // not pass for a session.
                            ClientIsLogged = false;
                            if (GetCAPSLOCK())
                                Msg_ChybaPrihlaseniCapsLock();
                        }
                        // Comes after the test of Verified on purpose: on a time-out its text
                        // replaces the refusal text written just above.
                        if (LoginTimeout) {
                            ShowLoginError(cErrorTimeOut);
                            MessageBeep(0);
                            Failed = true;
                        } else if (!Lost && dmZephro->Verified) {
                            bOAuth2OK = LoginType == ltOAuth2;
                            // After a browser sign-in the session's user is the person (and the
                            // person worked as); a reconnect keeps that name and takes a fresh token.
                            if (LoginType == ltOAuth2)
                                W->SetUserName(ToAnsi(OAuthSessionUserName(*OAuthClient())));
                            // A Kerberos logon has no password of its own to hash: the edit only
                            // shows asterisks; a token is no password.
                            else if (LoginType != ltAuto)
                                if (IZephroHost *Host = ZephroHost())
                                    Host->GetHash(W->Password());
                            Succeeded = true;
                            SetModalResult(mrOk);
                        }
                    } catch (...) {
                        // An exception may have left the wait early, with the timer still
                        // counting.
                        TimerLoginOut->SetEnabled(false);
                        ShowLoginError(cErrorConnection2);
                        MessageBeep(0);
                    }
                }
            }
        } catch (...) {
            ShowLoginError(cErrorConnection2);
            MessageBeep(0);
        }
    }
    Screen->SetCursor(SavedCursor);
    // After a success the controls stay locked, since the dialog is closing. After a failure OK
    // stays disabled until EditNameChange finds both fields filled.
    if (!Succeeded) {
        ZpImBtnCancel->SetEnabled(true);
        ZpImBtnOK->SetEnabled(false);
        SetLoginEditable(true);
    }
    // Each call counts, whatever its outcome, but the message also needs this attempt to have
    // failed. The fourth call is therefore the first that can show it.
    ++cntLogin;
    if (Failed && cntLogin > 3)
        Msg_ViceNeplatnychPrihlaseni();
}

// One step per tick. With a limit of 30, ticks 1 to 30 fill the bar and tick 31 sets LoginTimeout,
// which ends the wait in Login.
void TDialogLogin::TimerLoginOutTimer()
{
    if (LoginTime < LoginTimeOutSec) {
        ProgressBarLogin->SetPosition(ProgressBarLogin->Position() + 1);
        ++LoginTime;
    } else {
        LoginTimeout = true;
        TimerLoginOut->SetEnabled(false);
    }
}

void TDialogLogin::EditNameChange(TObject *)
{
    ZpImBtnOK->SetEnabled(!EditName->Text().isEmpty() && !EditPassword->Text().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The database choice and the header

void TDialogLogin::SelectDatabaseFromCombo()
{
    TSelectedDatabase &Db = gSelectedDatabase;
    const int I = ZpComboBoxDB->GetItemIndexPrg();
    // No selection leaves the type unknown and turns the flag off, so no address is ignored.
    if (I < 0) {
        Db.SelectedDatabaseType = sdUnknown;
        Db.IgnoreSelectedDatabaseServerAddress = false;
        return;
    }
    const TSelectedDatabaseTypePort Type = DatabaseTypeOfItem(I);
    Db.SelectedDatabaseType = Type;
    // True for a named database, whose own servers are then used in place of the user's address.
    // The custom item keeps the flag false and takes over the preselected type, so the rest of the
    // program still sees a real database type.
    Db.IgnoreSelectedDatabaseServerAddress = Type != sdUnknown && Type != sdCustom;
    // A server address of the user's own keeps being used: the flag stays False.
    if (Type == sdCustom)
        Db.SelectedDatabaseType = Db.PreselectedDatabaseType;
}

void TDialogLogin::TestActive()
{
    const bool Active = GuiApplication()->Active();
    // Repaints only when the state changes, so it is cheap to call often.
    if (Active != activeWindow) {
        activeWindow = Active;
        DrawActive();
    }
}

// Paints the header for the selected database and the active state. The caption and the visibility
// of the labels are updated only while the application is active; when inactive just the grey
// colour is applied.
void TDialogLogin::DrawActive()
{
    TSelectedDatabase &Db = gSelectedDatabase;
    QString S = Db.GetSelectedInstanceCaptionForLoginLabelTest();
    if (!S.isEmpty())
        S = QStringLiteral("<font size=20 color=red>") + S;
    IZephroHost *Host = ZephroHost();
    // Done before the early return below, so the icon follows the selection even when the header
    // needs no repaint.
    if (Host)
        Host->cmdAppSetIcon(Db.GetTNSNameBySelectedInstance());
    // Skips the repaint when the panel already shows this state and the label already has this
    // text. Without it each call would repaint and pump messages.
    if (!FistActiveDraw && ZpPanelRightTopFade->Enabled() == activeWindow && LabelTest->Text() == S)
        return;
    FistActiveDraw = false;
    ZpPanelRightTopFade->SetEnabled(activeWindow);
    if (activeWindow) {
        ColorTopPanel = Db.GetSelectedInstanceColorForZephro();
        if (Host)
            Host->SetModuleColor(ColorTopPanel);
        LabelTest->SetText(S);
        switch (Db.SelectedDatabaseType) {
        case sdCDBX:
            LabelTest->SetVisible(false);
            ZpLabelInfoZUQT->SetVisible(false);
            break;
        // The only type that shows the extra information label as well as the test label.
        case sdZUQTDlouhodobaTestovaci:
            LabelTest->SetVisible(true);
            ZpLabelInfoZUQT->SetVisible(true);
            break;
        case sdUnknown:
        case sdCustom:
            LabelTest->SetVisible(true);
            ZpLabelInfoZUQT->SetVisible(false);
            break;
        case sdZUQDTestovaci:
        case sdZUQVVyvojova:
            LabelTest->SetVisible(true);
            ZpLabelInfoZUQT->SetVisible(false);
            // The host was given the selection's colour above; this one reaches only the two
            // header panels.
            ColorTopPanel = 0xEEB759;
            break;
        }
    } else {
        ColorTopPanel = 0xC0C0C0;
    }
    ZpPanelRightTopFade->SetColor(ColorTopPanel);
    ZpPanelLeftTopFade->SetColor(ColorTopPanel);
    // Shows the new colours at once. Other handlers can run inside this call, so it stays last,
    // when the state is complete.
    Application->ProcessMessages();
}

void TDialogLogin::RefreshOProgramu()
{
    const TZephroDeployment &D = gSelectedDatabase.DeploymentInUse();
    // Address and text are escaped because they are plain values; Icons is markup already and must
    // go in as it is.
    auto Line = [](const QString &Icons, const QString &Address, const QString &Text) {
        return Icons + QStringLiteral(" <a href=\"") + Address.toHtmlEscaped() + QStringLiteral("\">") + Text.toHtmlEscaped() +
               QStringLiteral("</a><br>");
    };
    QString T = Line(QStringLiteral("<img src=\"idx:51\">"), QStringLiteral("mailto:") + D.SupportEmail, D.SupportEmail);
    T += Line(QStringLiteral("<img src=\"idx:45\"><img src=\"idx:50\">"), D.PortalAddress, D.PortalAddress);
    T += Line(QStringLiteral("<img src=\"idx:156\">"), D.RequestFormAddress, QStringLiteral("Požadavky a dotazy"));
    T += Line(QStringLiteral("<img src=\"idx:22\">"), D.PortalAddress, QStringLiteral("Orko"));
    T += QStringLiteral("<br>") +
         ServerText(GetQueryValueS(QStringLiteral("Zephro_O_Programu"), qaView, {Variant("XXXUID"), Variant(0)}, QString(), false));
    ZpLabelOProgramu->SetText(T);
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TDialogLogin::ZpImBtnOKPress(TObject *)
{
    // Stores the choice before the login reads it. Stopping the timer keeps an update offer from
    // interrupting the login.
    SelectDatabaseFromCombo();
    TimerTestNoveVerzePresWeb->SetEnabled(false);
}

void TDialogLogin::ZpImBtnCancelClick(TObject *)
{
    TimerTestNoveVerzePresWeb->SetEnabled(false);
    bPressExit = true;
    ClientIsLogged = false;
    SetModalResult(mrCancel);
    Close();
}

void TDialogLogin::ZpImBtnCloseAppPress(TObject *)
{
    Close();
}

void TDialogLogin::ZpImBtnZkusitZnovuPress(TObject *)
{
    // The page is switched before closing, so the login page is the active one when the dialog
    // comes back.
    SetActivePage(PageSheetLogin);
    Close();
}

void TDialogLogin::ZpImBtnHelpErrPress(TObject *)
{
    if (TZpCore *Core = GetZpCore())
        Core->ExecuteAnchor(this, gSelectedDatabase.DeploymentInUse().HelpAddress);
}

void TDialogLogin::ZpComboBoxDBChange(TObject *)
{
    // Changes made by FillDatabaseCombo itself are not the user's choice.
    if (FFillingCombo)
        return;
    // Has to precede DrawActive, which takes caption, colour and labels from the selected
    // database.
    SelectDatabaseFromCombo();
    DrawActive();
    EditNameChange(nullptr);
}

void TDialogLogin::EditNameKeyPress(TObject *, QChar &Key)
{
    if (Key == u'\r') {
        // Clearing the key consumes Enter, so the edit doesn't process it further.
        Key = QChar(0);
        if (EditPassword->CanFocus())
            EditPassword->SetFocus();
    }
}

void TDialogLogin::EditPasswordKeyPress(TObject *Sender, QChar &Key)
{
    if (Key == u'\r') {
        Key = QChar(0);
        // Enter does the work of the OK press first and closes the dialog after it, so the
        // database choice is stored by the time the caller goes on.
        ZpImBtnOKPress(Sender);
        SetModalResult(mrOk);
    }
}

void TDialogLogin::ZpLabelOAuthAnchorClick(TObject *)
{
    // The page is shown first: without a client StartOAuth2Authorize fails at once and switches
    // back to the login page with an error, and that switch has to come last.
    SetActivePage(PageSheetOAuth2);
    StartOAuth2Authorize();
}

// Null when there is no host or the host has no client, so callers test the result.
TOAuthClient *TDialogLogin::OAuthClient() const
{
    IZephroHost *Host = ZephroHost();
    return Host ? Host->OAuthClient() : nullptr;
}

void TDialogLogin::StartOAuth2Authorize()
{
    TOAuthClient *Client = OAuthClient();
    if (!Client) {
        // Reports a missing client the same way as a refused authorization.
        OnOAuth2Authorization(nullptr);
        return;
    }
    // Ends an authorization still pending from an earlier try before the client ID changes.
    Client->Cancel();
    // Tells FormDestroy that the client now holds a callback into this dialog.
    FOAuthStarted = true;
    // The table is indexed by the enum value, so it needs an entry for each selectable type, in
    // the enum's order.
    Client->SetClientId(cSelectedDatabaseClientUID[std::size_t(gSelectedDatabase.SelectedDatabaseType)]);
    Client->OnAuthorization = [this](TObject *Sender) { OnOAuth2Authorization(Sender); };
    // A listener that cannot start leaves the page as it is: the user can cancel.
    Client->Authorize(-1);
}

// Reads the outcome from the client and ignores the sender, which is why it can also be called
// with null.
void TDialogLogin::OnOAuth2Authorization(TObject *)
{
    TOAuthClient *Client = OAuthClient();
    if (Client && Client->GetAuthorized()) {
        TimerTestNoveVerzePresWeb->SetEnabled(false);
        // Tells this result apart from a password login, since both close the dialog with mrOk.
        bPressOAuth2 = true;
        // The token is not yet a session with the server; that comes with Login and ltOAuth2.
        ClientIsLogged = false;
        ZpLabelOAuth2Title->SetText(QStringLiteral("<font size=5><b>Spouští se Zephro..."));
        ZpLabelOAuth2Text->SetText(
            QStringLiteral("Byli jste úspěšně přihlášeni a nyní se připravuje spuštění Zephra, čekejte prosím."));
        ZpImBtn6->SetVisible(false);
        GuiApplication()->BringToFront();
        SetModalResult(mrOk);
    } else {
        SetActivePage(PageSheetLogin);
        ShowLoginError(cErrorAuthentication);
        MessageBeep(0);
    }
    // The user was in the browser, so the application is brought forward after a failure too, to
    // show the error.
    GuiApplication()->BringToFront();
}

void TDialogLogin::ZpImBtnLngCSPress(TObject *)
{
    LngZephroCode = QStringLiteral("cs");
}

void TDialogLogin::ZpImBtnLngEnPress(TObject *)
{
    LngZephroCode = QStringLiteral("en");
}

void TDialogLogin::ZpFormAfterShow(TObject *)
{
    // A name that is already filled in puts the cursor in the password, otherwise in the name.
    if (!EditName->Text().isEmpty()) {
        if (EditPassword->CanFocus())
            EditPassword->SetFocus();
    } else if (EditName->CanFocus()) {
        EditName->SetFocus();
    }
}

void TDialogLogin::TimerTestNoveVerzePresWebTimer(TObject *)
{
    // Without the version thread no result can come, so polling stops for good.
    if (!AppVerThread) {
        TimerTestNoveVerzePresWeb->SetEnabled(false);
        return;
    }
    if (TestNoveVerzePresWeb()) {
        // Stopped before the question, so that later ticks can't ask it a second time.
        TimerTestNoveVerzePresWeb->SetEnabled(false);
        Aktualizovat();
    }
}

void TDialogLogin::ZpImageZUQMouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    // Starts a drag: move, movex and movey hold its state, and ZpImageZUQMouseMove works from them
    // until the button is released.
    FormDragDown(*this, move, movex, movey);
}

void TDialogLogin::ZpImageZUQMouseMove(TObject *, TShiftState, int, int)
{
    FormDragMove(*this, move, movex, movey);
}

void TDialogLogin::ZpImageZUQMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    move = false;
}

// Lets the window be dragged by the given control. Mouse handlers the control already had are
// replaced, and since the new ones capture this, the control must not outlive the dialog.
void TDialogLogin::DragWith(TControl *Control)
{
    Control->OnMouseDown = [this](TObject *S, TMouseButton B, TShiftState Sh, int X, int Y) { ZpImageZUQMouseDown(S, B, Sh, X, Y); };
    Control->OnMouseMove = [this](TObject *S, TShiftState Sh, int X, int Y) { ZpImageZUQMouseMove(S, Sh, X, Y); };
    Control->OnMouseUp = [this](TObject *S, TMouseButton B, TShiftState Sh, int X, int Y) { ZpImageZUQMouseUp(S, B, Sh, X, Y); };
}
