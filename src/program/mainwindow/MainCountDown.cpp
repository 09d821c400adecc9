// The inactivity count-down of the main window (a tick a minute, the echo to the server on it, the
// lock when it runs out), its panel in the status area, the environment checks at the end of the
// show step, the window's small timers and the buttons shown by the user's rights.
#include "program/mainwindow/FormMainZephro.h"

#include "program/browser/BrowserEngine.h"

#include "program/startup/DmZephro.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpProgressBar.h"
#include "package/foundation/ZpTimer.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/richtext/uHTML.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/Graphics.h"
#include "platform/SafeFormat.h"
#include "platform/SysUtils.h"

#include <QRandomGenerator>

// The text of the latest echo, replaced on each tick even when it is not sent.
QString TamsoLastEchoOut;
QString txtNeZamknuti = QStringLiteral("vyp.");
QString txtNeZamknutiPopis =
    QStringLiteral("Jste přihlášeni pomocí automatického přihlášení.<br>Používejte zamykání počítače. <b>WIN+L</b>");
QString txtNeZamknutiSerPopis = QStringLiteral("Jste přihlášeni jako aplikační server.");
QString txtZamknutiZephra =
    QStringLiteral("Zamknutí aplikace proběhne za %s\r\nDelší čas si můžete nastavit v nastavení Zephra.");

namespace {

constexpr int cIconUnlocked = 166;
constexpr int cIconLock = 11;
const QString cOAuth2Popis =
    QStringLiteral("Jste přihlášeni pomocí jednotného přihlášení.<br>Používejte zamykání počítače. <b>WIN+L</b>");

// The text is joined on after arg, so a percent sign in it is not taken for a placeholder. It goes
// in unescaped and is read as markup by the panel.
QString IconCaption(int Index, const QString &Text)
{
    return QStringLiteral("<ico src=\"idx:%1\">").arg(Index) + Text;
}

// The count-down does not run down for these sessions: the computer's own lock guards them.
bool NeverLocked()
{
    return bKerberosOK || bOAuth2OK || SERVER || TERM;
}

} // namespace

// Builds the panel and the timers but starts no count. It must run before InitEventCountDown and
// the other count-down methods, which use these objects without a test.
void TFormMainZephro::BuildCountDown()
{
    ZpPanelCountDown = new TZpProgressBar(this);
    ZpPanelCountDown->SetName(QStringLiteral("ZpPanelCountDown"));
    ZpPanelCountDown->SetParent(PanelStatus);
    ZpPanelCountDown->SetBevelOuter(bvNone);
    // The caption is the panel's own markup, not one of the bar's number forms.
    ZpPanelCountDown->SetCaptionAutoFormat(QString());
    ZpPanelCountDown->CaptionInfo()->SetHTMLEnabled(true);
    ZpPanelCountDown->SetShowHint(true);
    ZpPanelCountDown->SetWidth(GetDPIpix(76));
    ZpPanelCountDown->SetAlign(alRight);
    ZpPanelCountDown->SetMaxValue(LockMin);
    // The status area grows by the width just given to the bar, so its other contents keep their
    // room.
    PanelStatus->SetWidth(PanelStatus->Width() + ZpPanelCountDown->Width());

    // Has no interval yet; InitEventCountDown sets one before switching it on.
    TimerEventCountDown = new TTimer(this);
    TimerEventCountDown->SetEnabled(false);
    TimerEventCountDown->SetOnTimer([this](TObject *Sender) { TimerEventCountDownTimer(Sender); });
    ThreadedTimerWebPing = new TThreadedTimer(this);
    ThreadedTimerWebPing->SetInterval(100);
    ThreadedTimerWebPing->SetOnTimer([this](TObject *Sender) { ThreadedTimerWebPingTimer(Sender); });
    TimerComPortConnect = new TTimer(this);
    TimerComPortConnect->SetEnabled(false);
    TimerComPortConnect->SetInterval(1000);
    TimerComPortConnect->SetOnTimer([this](TObject *Sender) { TimerComPortConnectTimer(Sender); });
}

// Starts the count afresh. The value is reset before the timer is enabled, so the first tick
// already counts down from the full LockMin.
void TFormMainZephro::InitEventCountDown()
{
    Lock = false;
    ResetEventCountDown();
    // LockSec is passed on unscaled, so it must already be in the timer's own unit.
    TimerEventCountDown->SetInterval(unsigned(LockSec));
    TimerEventCountDown->SetEnabled(true);
}

// Leaves the count where it stands; InitEventCountDown starts again from the full value.
void TFormMainZephro::StopEventCountDown()
{
    TimerEventCountDown->SetEnabled(false);
}

// LockMin is read anew, so a changed setting takes effect here. The maximum is set before the
// panel is updated, because the bar's position is worked out from it.
void TFormMainZephro::ResetEventCountDown()
{
    EventCountDown = LockMin;
    ZpPanelCountDown->SetMaxValue(LockMin);
    UpdateCountDownPanel();
}

void TFormMainZephro::TimerEventCountDownTimer(TObject *)
{
    TamsoLastEchoOut = QStringLiteral("ECHO") + QString::number(QRandomGenerator::global()->bounded(1000000));
    if ((PROXY || MSG1005) && !ClientIsDisconnect && dmZephro && dmZephro->ClientWire()->Active()) {
        // An exception must not leave this block, or the tick would end without counting down,
        // redrawing the panel or locking.
        try {
            dmZephro->ClientWire()->SendCodedMessage(1005, ToAnsi(TamsoLastEchoOut));
        } catch (...) {
            // A wire that just went: the loss is reported on its own way.
        }
    }
    // The echo above is also sent for sessions that are never locked; only the count stands still
    // for them.
    if (!NeverLocked())
        --EventCountDown;
    UpdateCountDownPanel();
    // Tests below 1, not equal to 0, so later ticks ask for the lock again while the count has not
    // been reset.
    if (EventCountDown < 1)
        cmdAppLock(QString(), nullptr);
}

void TFormMainZephro::UpdateCountDownPanel()
{
    // Only the drawing is skipped for a hidden window; the count itself goes on.
    if (!FAlive || !Visible())
        return;
    TZpProgressBar *P = ZpPanelCountDown;
    if (bKerberosOK || bOAuth2OK || SERVER) {
        P->SetPosition(P->MaxValue());
        P->SetProgressColor(clYellow);
        P->SetCaption(IconCaption(cIconUnlocked, TrA(txtNeZamknuti)));
        P->SetHint(bKerberosOK ? TrA(txtNeZamknutiPopis) : bOAuth2OK ? TrA(cOAuth2Popis) : TrA(txtNeZamknutiSerPopis));
        return;
    }
    // The bar fills up as time runs out: with a maximum of 15 and 12 left, the position is 3.
    P->SetPosition(P->MaxValue() - EventCountDown);
    // Red for 3 or less, yellow from 4 to 10, lime above 10.
    P->SetProgressColor(EventCountDown <= 3 ? clRed : EventCountDown > 10 ? clLime : clYellow);
    // 75 is shown as 1h 15m and 5 as 0h 05m.
    const QString Time = Format(QStringLiteral("%.1dh %.2dm"), {EventCountDown / 60, EventCountDown % 60});
    P->SetCaption(IconCaption(cIconLock, Time));
    P->SetHint(SafeFormat(TrA(txtZamknutiZephra), {Time}));
}

bool TFormMainZephro::IsRemoteDesktopServer()
{
    // Host names are told apart without regard to case (as the network resolves them).
    const QString Name = GetComputerName();
    // Whole names are compared, so SRV does not match SRV1. Repeated spaces are skipped, and an
    // empty list gives false.
    for (const QString &Server : RemoteServer.split(u' ', Qt::SkipEmptyParts))
        if (Server.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TFormMainZephro::BetaUTF8HelpAddress() const
{
    const QString Help = gSelectedDatabase.DeploymentInUse().HelpAddress;
    // Without a help address the result stays empty, not a bare suffix, and TestBETAUTF8 then
    // leaves out the link.
    return Help.isEmpty() ? QString() : Help + QStringLiteral("/utf8");
}

bool TFormMainZephro::TestBETAUTF8()
{
    // 65001 is the Windows code page number of UTF-8.
    if (GetACP() != 65001)
        return false;
    QString Text = TrA(QStringLiteral("V systému je zapnutý experimentální režim podpory jazyků (Unicode UTF-8 pro "
                                      "jazykovou podporu v celém světě).<br>Zephro v něm nepracuje správně, vypněte "
                                      "jej prosím v nastavení oblasti a restartujte počítač."));
    const QString Help = BetaUTF8HelpAddress();
    // Escaped because the address stands inside a quoted attribute, where a quote or an ampersand
    // would break the markup.
    if (!Help.isEmpty())
        Text += QStringLiteral("<br><a href=\"") + Help.toHtmlEscaped() + QStringLiteral("\">") +
                TrA(QStringLiteral("Návod")) + QStringLiteral("</a>");
    MsgError(Text);
    return true;
}

void TFormMainZephro::TestEdgeBrowser()
{
    // What the browser frame will open on: the engine's frame whenever an engine can start.
    const QString Version = BrowserEngineInUse();
    NewEdgeBrowser = !Version.isEmpty();
    cmdAppDebugAddToLog(QStringLiteral("#Info ") + GetStrNow() + QStringLiteral(": ") + htm_b(QStringLiteral("edge test: ")) +
                            (NewEdgeBrowser ? QStringLiteral("Edge: ") + Version : QStringLiteral("IE")),
                        nullptr);
}

void TFormMainZephro::ThreadedTimerWebPingTimer(TObject *)
{
    // Switches itself off on its first tick, so each start gives a single run.
    ThreadedTimerWebPing->SetEnabled(false);
}

// Sets each visibility from its right both ways, so calling it again after a change also hides
// what is no longer allowed.
void TFormMainZephro::UpdatePodlePrav()
{
    ZpImBtnTranslator->SetVisible(bPravoPrekladyA);
    ZpImBtnTranslator->SetLeft(0);
    ZpImBtnDebug->SetVisible(bPravoAdm);
    ZpImBtnDebugWindow->SetVisible(bPravoAdm);
    ZpImBtnInfo->SetVisible(bPravoInformaceOModulu);
    ZpImBtnCreateRequest->SetVisible(bPravoCreateRequest);
    ZpImBtnCreateRequest->SetLeft(0);
}
