// The main window's indicator panels (test instance, read-only folder, untranslated module, tested
// identity, application-server mode), the status of the card and bar-code readers, the server-mode
// refresh, the periodic version check, and the two server settings read after login.
#include "program/mainwindow/FormMainZephro.h"

#include "package/tabs/ZpTaskBar.h"

#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpCoolPanel.h"
#include "package/visual/ZpFrame.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"

namespace {

constexpr int cImageCardReader = 396;
constexpr int cImageBarReader = 395;
constexpr int cImageServerRunDown = 169;
constexpr int cImageServerRunUp = 168;

// The server label's start; what follows closes the font tag.
QString ServerLabelStart()
{
    return QStringLiteral("<ico src=idx:26><font size=\"5\"");
}

// The first lines of a reader's hint: what the picture shows and that a click opens the settings.
QString ReaderHintBase(const QString &What)
{
    return What + QStringLiteral("<br><ico src=idx:484> Otevřít nastavení čteček...<br><br>");
}

} // namespace

void TFormMainZephro::BuildStatusPanels()
{
    auto Indicator = [this](const QString &Name, const QString &Caption, TColor Color, const QString &Hint) {
        auto *P = new TZpPanel(this);
        P->SetName(Name);
        P->SetParent(PanelTopIcons);
        P->SetBevelOuter(bvNone);
        P->CaptionInfo()->SetHTMLEnabled(true);
        P->SetCaption(Caption);
        P->SetColor(Color);
        P->SetHint(Hint);
        P->SetShowHint(true);
        P->SetWidth(GetDPIpix(90));
        P->SetAlign(alRight);
        P->SetVisible(false);
        return P;
    };
    // The test instance: the instance's caption replaces "TEST" once connected.
    PanelTest->SetCaption(QStringLiteral("<font size=\"5\"><b>TEST</b>"));
    PanelTest->SetColor(TColor(0x00E5FF));
    PanelTest->SetHint(QStringLiteral("Jste připojeni na testovací DB"));
    PanelTest->SetShowHint(true);
    PanelTest->OnClick = [](TObject *) { gSelectedDatabase.Msg_Test(); };
    PanelTest->OnDblClick = PanelTest->OnClick;
    // The read-only warning: its caption blinks red.
    ZpPanelRO = Indicator(QStringLiteral("ZpPanelRO"), QStringLiteral("<b>Varování!</b>"), TColor(0xB4E6FF),
                          QStringLiteral("Aplikaci nelze automaticky aktualizovat!"));
    ZpPanelRO->SetBlinkColor(TColor(0x0000D0));
    ZpPanelRO->SetBlink(true);
    ZpPanelRO->OnClick = [](TObject *) { Msg_RO(); };
    ZpPanelRO->OnDblClick = ZpPanelRO->OnClick;
    ZpPanelNoLngSupport = Indicator(QStringLiteral("ZpPanelNoLngSupport"), QStringLiteral("<s>EN</s>"), TColor(0xF0F0F0),
                                    QStringLiteral("Tento modul nepodporuje překlad do Angličtiny"));
    ZpPanelNoLngSupport->SetWidth(GetDPIpix(36));
    ZpPanelNoLngSupport->OnClick = ZpPanelRO->OnClick;
    ZpPanelNoLngSupport->OnDblClick = ZpPanelRO->OnClick;
    // The tested identity: red and blinking, its information on a click.
    ZpPanelVictim->SetColor(TColor(0xEBEBFF));
    ZpPanelVictim->SetBlinkColor(TColor(0xFFFFFF));
    ZpPanelVictim->SetBlink(true);
    ZpPanelVictim->OnClick = [](TObject *) { Msg_Victim(); };

    // Application-server mode at the toolbar's far left: what is being refreshed, and the toggle
    // that pauses the refreshing.
    ZpPanelServer = new TZpPanel(this);
    ZpPanelServer->SetName(QStringLiteral("ZpPanelServer"));
    ZpPanelServer->SetParent(PanelTopIcons);
    ZpPanelServer->SetBevelOuter(bvNone);
    ZpPanelServer->SetCaption(QString());
    ZpPanelServer->SetColor(TColor(0xFFFFFF));
    ZpPanelServer->SetWidth(GetDPIpix(260));
    // The label's large type sits centred in the toolbar's height.
    ZpPanelServer->SetBorderWidth(GetDPIpix(3));
    ZpPanelServer->SetAlign(alLeft);
    ZpPanelServer->SetVisible(false);
    ZpImBtnServerRun = new TZpImBtn(this);
    ZpImBtnServerRun->SetName(QStringLiteral("ZpImBtnServerRun"));
    ZpImBtnServerRun->SetParent(ZpPanelServer);
    ZpImBtnServerRun->SetCaption(QString());
    ZpImBtnServerRun->SetWidth(GetDPIpix(32));
    ZpImBtnServerRun->SetAlign(alLeft);
    ZpImBtnServerRun->SetGroupIndex(2);
    ZpImBtnServerRun->SetAllowAllUp(true);
    ZpImBtnServerRun->SetDown(true);
    ZpImBtnServerRun->SetImageIndex(cImageServerRunDown);
    ZpImBtnServerRun->SetHint(QStringLiteral("Obnovování modulů aplikačního serveru"));
    ZpImBtnServerRun->SetShowHint(true);
    ZpImBtnServerRun->OnPress = [this](TObject *Sender) { ZpImBtnServerRunClick(Sender); };
    ZpLabelServer = new TZpLabel(this);
    ZpLabelServer->SetName(QStringLiteral("ZpLabelServer"));
    ZpLabelServer->SetParent(ZpPanelServer);
    ZpLabelServer->SetHTMLEnabled(true);
    ZpLabelServer->SetAutoSize(false);
    ZpLabelServer->SetText(ServerLabelStart() + QStringLiteral(">SERVER"));
    ZpLabelServer->SetAlign(alClient);

    // The reader pictures in the status area.
    auto ReaderImage = [this](const QString &Name, int Image) {
        auto *I = new TZpImage(this);
        I->SetName(Name);
        I->SetParent(PanelStatus);
        I->SetImageListForControlType(ilt24);
        I->SetImageIndex(Image);
        I->SetCenter(true);
        I->SetWidth(GetDPIpix(30));
        I->SetAlign(alRight);
        I->SetShowHint(true);
        I->SetEnable(false);
        I->OnClick = [this](TObject *Sender) { ImageReaderClick(Sender); };
        PanelStatus->SetWidth(PanelStatus->Width() + I->Width());
        return I;
    };
    ImageCardReader = ReaderImage(QStringLiteral("ImageCardReader"), cImageCardReader);
    ImageBarReader = ReaderImage(QStringLiteral("ImageBarReader"), cImageBarReader);
    // The status area grew by the reader pictures: it keeps its right end at the window's edge
    // and the tabs keep out of all of it.
    static_cast<TZpCoolTabs *>(CoolTabsDoc)->SetRightSpace(PanelStatus->Width());
    PanelStatus->SetLeft(PanelISDoc->ClientWidth() - PanelStatus->Width());

    // At the bottom of the debug panel: a click repaints the count-down panel.
    ZpLabelTamsoTrap = new TZpLabel(this);
    ZpLabelTamsoTrap->SetName(QStringLiteral("ZpLabelTamsoTrap"));
    ZpLabelTamsoTrap->SetParent(ZpPanelExDebug);
    ZpLabelTamsoTrap->SetAutoSize(false);
    ZpLabelTamsoTrap->SetHeight(GetDPIpix(18));
    ZpLabelTamsoTrap->SetAlign(alBottom);
    ZpLabelTamsoTrap->OnClick = [this](TObject *) { UpdateCountDownPanel(); };

    TimerTestNoveVerze = new TTimer(this);
    TimerTestNoveVerze->SetInterval(600000);
    TimerTestNoveVerze->SetOnTimer([this](TObject *Sender) { TimerTestNoveVerzeTimer(Sender); });
    TimerReaderDevice = new TTimer(this);
    TimerReaderDevice->SetEnabled(false);
    TimerReaderDevice->SetInterval(500);
    TimerReaderDevice->SetOnTimer([this](TObject *) { RefreshReaderImage(rdNone); });
    TimerServerRunEvent = new TTimer(this);
    TimerServerRunEvent->SetEnabled(false);
    TimerServerRunEvent->SetInterval(10000);
    TimerServerRunEvent->SetOnTimer([this](TObject *Sender) { TimerServerRunEventTimer(Sender); });
}

void TFormMainZephro::ZpImBtnServerRunClick(TObject *)
{
    ZpImBtnServerRun->SetImageIndex(ZpImBtnServerRun->Down() ? cImageServerRunDown : cImageServerRunUp);
}

void TFormMainZephro::TimerServerRunEventTimer(TObject *)
{
    if (!ZpImBtnServerRun->Down())
        return;
    // A refresh may close or open modules: the loop walks a copy.
    const std::vector<TRecLMB *> Records = OpenedMod;
    for (TRecLMB *R : Records) {
        if (!R || !R->Lib.contains(QLatin1String("Server")))
            continue;
        ZpLabelServer->SetText(ServerLabelStart() + QStringLiteral("> <ico src=idx:%1> ").arg(R->ImageIndex) +
                               R->Caption);
        ZpLabelServer->Repaint();
        if (R->Frame) {
            R->Frame->DBRefresh();
            R->Frame->SendMessage(mtDBRefresh, QString());
        }
    }
    ZpLabelServer->SetText(ServerLabelStart() + QStringLiteral(">..."));
    ZpLabelServer->Repaint();
}

void TFormMainZephro::TimerTestNoveVerzeTimer(TObject *)
{
    GetZephroModVer(true);
}

void TFormMainZephro::RefreshReaderImage(TReadDevice Device)
{
    if (Device == rdNone && TimerReaderDevice)
        TimerReaderDevice->SetEnabled(false);
    if (ukoncovaniAplikace || !ImageCardReader || !ImageBarReader)
        return;
    // The names come from the reader settings and the card-reader driver: shown as text.
    TVaComm *CardPort = DMRead ? DMRead->VaCommCard : nullptr;
    TCardReader *Usb = DMRead ? DMRead->UsbSmartCard : nullptr;
    TVaComm *BarPort = DMRead ? DMRead->VaCommBarCode : nullptr;

    const QString CardBase = ReaderHintBase(QStringLiteral("Indikace stavu připojení čtečky průkazů."));
    if (!UseCardReader) {
        ImageCardReader->SetHint(CardBase + TrA(QStringLiteral("Čtečka průkazů není použita")));
        ImageCardReader->SetEnable(false);
    } else {
        const bool PortOpen = CardPort && CardPort->Active();
        const bool UsbOnline = Usb && Usb->GetCardReaderOnline();
        QString Hint;
        if (PortOpen || UsbOnline) {
            // One status block per reader that is up, separated by a line break.
            const QString Ok = TrA(QStringLiteral("Čtečka průkazů je v pořádku")) + QStringLiteral("<br>");
            if (PortOpen)
                Hint = CardBase + Ok + ConvertStrToBeHTMLSafe(CardPort->DeviceName());
            if (UsbOnline) {
                if (!Hint.isEmpty())
                    Hint += QStringLiteral("\r\n");
                Hint += CardBase + Ok + ConvertStrToBeHTMLSafe(Usb->CardReader());
            }
        } else {
            Hint = CardBase + TrA(QStringLiteral("Čtečka průkazů není připojena nebo má špatné nastavení připojení"));
        }
        ImageCardReader->SetHint(Hint);
        ImageCardReader->SetEnable(PortOpen || UsbOnline);
    }

    const QString BarBase = ReaderHintBase(QStringLiteral("Indikace stavu připojení čtečky čárového kódu."));
    if (!UseBarCodeReader) {
        ImageBarReader->SetHint(BarBase + TrA(QStringLiteral("Čtečka čárového kódu není použita")));
        ImageBarReader->SetEnable(false);
    } else {
        const bool PortOpen = BarPort && BarPort->Active();
        ImageBarReader->SetHint(
            PortOpen ? BarBase + TrA(QStringLiteral("Čtečka čárového kódu je v pořádku")) + QStringLiteral("<br>") +
                           ConvertStrToBeHTMLSafe(BarPort->DeviceName())
                     : BarBase + TrA(QStringLiteral("Čtečka čárového kódu není připojena nebo má špatné nastavení "
                                                    "připojení")));
        ImageBarReader->SetEnable(PortOpen);
    }
    ImageCardReader->Repaint();
    ImageBarReader->Repaint();
    // A port that was just opened or closed settles within half a second: one more look then.
    if (Device != rdNone && TimerReaderDevice)
        TimerReaderDevice->SetEnabled(true);
}

void TFormMainZephro::ImageReaderClick(TObject *)
{
    cmdAppSetup(TrA(QStringLiteral("čtečky průkazů a čárového kódu")), nullptr);
    RefreshReaderImage(rdNone);
}

void TFormMainZephro::RefreshZephroParams()
{
    TdmZpFrame *dm = new TdmZpFrame();
    if (FastQueryOpen(dm, QStringLiteral("Zephro_Nastaveni"), qaView, {}, QString(), cFetchAll, false)) {
        for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next())
            if (GetStrField(dm, QStringLiteral("typ"), QString()) == u"REMOTESERVER")
                RemoteServer = GetStrField(dm, QStringLiteral("parametr"), QString());
    }
    DMCloseFreeAndNil(dm);
}

void TFormMainZephro::IdentifikaceUzivatele()
{
    FastQueryExec(QStringLiteral("Zephro_IdentifikaceUzivatele2"), qaModify, {Variant("XXXUID"), Variant(0)});
}
