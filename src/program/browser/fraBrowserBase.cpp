/*
 * Builds a browser frame: a navigation bar above a web view, a home menu read from the database,
 * and a hidden second page for keep-alive requests to the portal. Host messages come in through
 * OnMessage and end in FrameMessage; commands to the host leave through FceCMD. Signing in runs in
 * a circle: the switch asks the host for a hand-over, the host's message puts an address in
 * URLProObnoveniSpojeni, the hidden page loads it, and KeepAliveDone turns the page's text into
 * PredanePrihlaseni, which Timer1Timer shows as an icon. Derived frames supply FindAddress and
 * decide whether keep-alive requests may overlap.
 */
#include "program/browser/fraBrowserBase.h"

#include "program/browser/BrowserEngine.h"
#include "program/browser/BrowserPage.h"
#include "program/browser/dlgCertificate.h"
#include "program/startup/DmZephro.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/richtext/uHTML.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/ShellOpen.h"
#include "platform/StringList.h"
#include "platform/Threads.h"
#include "platform/VirtualKeys.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <QWebEngineView>

namespace {

// The hint doubles as the legend of the switch: 169, 168 and 204 are image indexes that
// Timer1Timer sets, 171 is the image the button starts with. Change them together. The
// institution's name is read when the button is built, so the hint keeps that name for the life of
// the frame.
QString BrowserSwitchHint()
{
    const QString Institution = gSelectedDatabase.DeploymentInUse().InstitutionName;
    return QStringLiteral("Automatické přihlášení do portálu ") + Institution + QStringLiteral("<br>") +
           QStringLiteral("Toto tlačítko má za úkol udržovat automatické přihlášení.<br>") + QStringLiteral("Stav:<br>") +
           QStringLiteral("<ico src=idx:169>jsem přihlášen<br>") + QStringLiteral("<ico src=idx:168>nejsem přihlášen<br>") +
           QStringLiteral("<ico src=idx:204>pokouším se o příhlášení<br>") +
           QStringLiteral("<ico src=idx:171>nedošlo k pokusu o příhlášení<br>");
}

} // namespace

TZpFrameBrowserBase::TZpFrameBrowserBase(TWinControl *AParent, TComponent *AOwner, bool EdgeFrame)
    : TZpFrame(AParent, AOwner), FEdgeFrame(EdgeFrame)
{
    WebTitle = TrA(QStringLiteral("Prohlížeč Zephro"));
    BuildNavigation();
    WebBrowser1 = new TZpWebViewHost(this);
    WebBrowser1->SetName(QStringLiteral("WebBrowser1"));
    WebBrowser1->SetParent(this);
    WebBrowser1->SetAlign(alClient);
    BuildKeepAlive();
    SetStateButton({esbRefresh, esbSave, esbPrint, esbFind, esbExport});
    // The call ends in the virtual FrameMessage, so a derived frame's override sees each message
    // first once its constructor has begun; until then the version of this class answers.
    OnMessage = [this](TObject *, int Id, const QString &Text) { MessageReceived(Id, Text); };
    // Loading is a request without a result here: the stored value is taken in by the mtIni case
    // of FrameMessage. Saving writes the same key, a blank and the boolean, which is the form that
    // case splits again.
    OnSettingsLoad = [this](TObject *) { FceCMD(cs_cmdModIniRead, cIniUdrzovatSpojeni); };
    OnSettingsSave = [this](TObject *) {
        FceCMD(cs_cmdModIniWrite, cIniUdrzovatSpojeni + u' ' + BooleanToStr(ZpImBtnPredanePrihlaseni->Down()));
    };
    OnDBPrint = [this](TObject *) { PrintPage(); };
    OnDBSave = [this](TObject *) { SavePage(); };
    OnDBExport = [this](TObject *) { SavePage(); };
    OnDBFind = [this](TObject *) { FindInPage(); };
}

TZpFrameBrowserBase::~TZpFrameBrowserBase()
{
    delete dlgCert;
    dlgCert = nullptr;
    // The hidden page goes first: its pending reads must not reach a frame being destroyed.
    *FKeepAliveAlive = false;
    // The flag must already be false here. Deleting the page answers its open text reads with an
    // empty text, and with the flag still true KeepAliveDone would use controls of a
    // half-destroyed frame.
    delete WebBrowserX;
    WebBrowserX = nullptr;
}

// Makes one flat 16-pixel button on the navigation panel. The caller adds OnPress; the frame is
// the owner, so callers don't delete the result.
TZpImBtn *TZpFrameBrowserBase::NavButton(const QString &Name, int Image, const QString &Hint, TAlign Align)
{
    auto *B = new TZpImBtn(this);
    B->SetName(Name);
    B->SetParent(ZpPanelNavigace);
    B->SetCaption(QString());
    B->SetImageListForControlType(ilt16);
    B->SetImageIndex(Image);
    B->SetHint(Hint);
    B->SetShowHint(true);
    B->SetWidth(23);
    // Buttons on one side keep the order they were made in.
    B->SetLeft(Align == alRight ? 10000 : 23 * ZpPanelNavigace->ControlCount());
    // Set after the left position, because aligned controls on the same side are ordered by where
    // they stand. Left buttons step by their width of 23, and 10000 puts a right button beyond the
    // others.
    B->SetAlign(Align);
    B->SetDisableFocus(true);
    return B;
}

void TZpFrameBrowserBase::BuildNavigation()
{
    ZpPanelNavigace = new TZpPanel(this);
    ZpPanelNavigace->SetName(QStringLiteral("ZpPanelNavigace"));
    ZpPanelNavigace->SetParent(this);
    ZpPanelNavigace->SetCaption(QString());
    ZpPanelNavigace->SetBevelOuter(bvNone);
    ZpPanelNavigace->SetAlign(alTop);
    ZpPanelNavigace->SetHeight(21);

    ZpImBtnBack = NavButton(QStringLiteral("ZpImBtnBack"), 100, QStringLiteral("Předchozí strana v historii"));
    ZpImBtnForward = NavButton(QStringLiteral("ZpImBtnForward"), 101, QStringLiteral("Další strana v historii"));
    ZpImBtnNovyProhlizec = NavButton(QStringLiteral("ZpImBtnNovyProhlizec"), 98, QStringLiteral("Otevřít nový prohlížeč"));
    // The home address is looked up at each press, not when the button is built.
    ZpImBtnNovyProhlizec->OnPress = [this](TObject *) { OpenInNewModule(HomeAddress()); };
    ZpImBtnrefresh = NavButton(QStringLiteral("ZpImBtnrefresh"), 161, QStringLiteral("Obnovit stránku"));
    ZpImBtnStop = NavButton(QStringLiteral("ZpImBtnStop"), 3, QStringLiteral("Zastavit načítání stránky"));

    ZpImBtnPredanePrihlaseni = NavButton(QStringLiteral("ZpImBtnPredanePrihlaseni"), 171, BrowserSwitchHint(), alRight);
    // A group of its own together with AllowAllUp makes the button a toggle: it stays down when
    // pressed and comes up at the next press. Without AllowAllUp the single member of the group
    // could not be released.
    ZpImBtnPredanePrihlaseni->SetGroupIndex(10);
    ZpImBtnPredanePrihlaseni->SetAllowAllUp(true);
    // Signing in is on by default; an mtIni message with the stored setting can switch it off
    // later.
    ZpImBtnPredanePrihlaseni->SetDown(true);
    ZpImBtnPredanePrihlaseni->OnPress = [this](TObject *) { PredanePrihlaseniClick(); };
    ZpImBtnExt = NavButton(QStringLiteral("ZpImBtnExt"), 50, QStringLiteral("Otevřít v externím prohlížeči"), alRight);
    ZpImBtnExt->OnPress = [this](TObject *) { OpenExternally(); };

    // Takes the width the buttons leave free and carries the address box with its label and icon,
    // so hiding this one panel for "no-url" removes them all and leaves the buttons.
    ZpPanel1 = new TZpPanel(this);
    ZpPanel1->SetName(QStringLiteral("ZpPanel1"));
    ZpPanel1->SetParent(ZpPanelNavigace);
    ZpPanel1->SetCaption(QString());
    ZpPanel1->SetBevelOuter(bvNone);
    ZpPanel1->SetAlign(alClient);

    ZpPanel2 = new TZpPanel(this);
    ZpPanel2->SetName(QStringLiteral("ZpPanel2"));
    ZpPanel2->SetParent(ZpPanel1);
    ZpPanel2->SetCaption(QString());
    ZpPanel2->SetBevelOuter(bvLowered);
    ZpPanel2->SetAlign(alLeft);
    ZpPanel2->SetWidth(78);
    ZpPanel2->SetTag(4);

    ZpImageFavicon = new TZpImage(this);
    ZpImageFavicon->SetName(QStringLiteral("ZpImageFavicon"));
    ZpImageFavicon->SetParent(ZpPanel2);
    ZpImageFavicon->SetBounds(2, 2, 16, 16);
    ZpImageFavicon->SetStretch(true);
    ZpImageFavicon->SetHint(QStringLiteral("Ikonka webu který prohlížíte"));
    ZpImageFavicon->SetShowHint(true);
    ZpImageFavicon->SetVisible(false);

    ZpLabelAdresa = new TZpLabel(this);
    ZpLabelAdresa->SetName(QStringLiteral("ZpLabelAdresa"));
    ZpLabelAdresa->SetParent(ZpPanel2);
    ZpLabelAdresa->SetHTMLEnabled(true);
    ZpLabelAdresa->SetAutoSize(false);
    ZpLabelAdresa->SetAlign(alRight);
    ZpLabelAdresa->SetWidth(56);
    ZpLabelAdresa->SetText(QStringLiteral("<font size=4> adresa "));

    ZpEditURL = new TZpEdit(this);
    ZpEditURL->SetName(QStringLiteral("ZpEditURL"));
    ZpEditURL->SetParent(ZpPanel1);
    ZpEditURL->LabelInfo()->SetVisible(false);
    ZpEditURL->SetAlign(alClient);
    ZpEditURL->SetHint(QStringLiteral("internetová adresa webové stánky"));
    ZpEditURL->SetShowHint(true);
}

void TZpFrameBrowserBase::BuildKeepAlive()
{
    PopupMenuHome = new TPopupMenu(this);
    PopupMenuHome->SetName(QStringLiteral("PopupMenuHome"));
    TimerUdrzujeSpojeni = new TTimer(this);
    // Stays off until the frame has started; the derived frame enables it. The interval of 600000
    // ms is one keep-alive request every 10 minutes.
    TimerUdrzujeSpojeni->SetEnabled(false);
    TimerUdrzujeSpojeni->SetInterval(600000);
    TimerUdrzujeSpojeni->SetOnTimer([this](TObject *) { TimerUdrzujeSpojeniTimer(); });
    Timer1 = new TTimer(this);
    Timer1->SetInterval(1000);
    Timer1->SetOnTimer([this](TObject *) { Timer1Timer(); });
}

QString TZpFrameBrowserBase::HomeAddress()
{
    return gSelectedDatabase.DeploymentInUse().BrowserHomeAddress;
}

QString TZpFrameBrowserBase::AddressText() const
{
    return ZpEditURL->Text();
}

void TZpFrameBrowserBase::SetAddressText(const QString &Text)
{
    ZpEditURL->SetText(Text);
}

// Takes the chain from one of two sources. A refused page has kept its chain, address and cause,
// so nothing is fetched; for an accepted https page the server is asked again, which means the
// dialog shows what the server presents now.
void TZpFrameBrowserBase::ShowCertificate()
{
    TZpWebPage *Page = WebBrowser1->Page();
    const bool Refused = Page->ShowsRefusedCertificate();
    const QUrl Url = Refused ? Page->Refused().Url : WebBrowser1->View()->url();
    QList<QSslCertificate> Chain;
    if (Refused) {
        Chain = Page->Refused().Chain;
    } else if (Url.scheme() == u"https") {
        // The engine does not hand out the chain of a page it accepted: it is asked of the server.
        QString Error;
        // The port falls back to 443 when the address names none: host:8443 is asked on 8443, a
        // plain host on 443.
        Chain = FetchCertificateChain(Url.host(), quint16(Url.port(443)), 5000, Error);
        if (Chain.isEmpty()) {
            // The message box reads its text as HTML, so the host name and error text are escaped
            // first while the line break stays markup.
            MsgError(TrA(QStringLiteral("Certifikát stránky se nepodařilo načíst:")) + QStringLiteral("<br>") +
                     Text2HTML(Url.host() + QStringLiteral(": ") + Error, false));
            return;
        }
    } else {
        MsgInformation(TrA(QStringLiteral("Stránka není zabezpečená certifikátem.")) + QStringLiteral("<br>") +
                       Text2HTML(Url.toString(), false));
        return;
    }
    // One dialog per frame: the previous one goes before the new one is made. The early returns
    // above come before this, so a failed fetch leaves an open dialog alone.
    delete dlgCert;
    dlgCert = new TZpDialogCertificate(this);
    // An accepted page has no cause of refusal, hence the empty text.
    dlgCert->SetChain(Url.toString(), Chain, Refused ? Page->Refused().Cause : QString());
    dlgCert->Show();
}

void TZpFrameBrowserBase::HomePage()
{
    SetAddressText(HomeAddress());
    FindAddress();
}

// Refills the home menu from the rows of the Browser_home2 view that belong to the connected
// instance. The menu is cleared first, so a second call doesn't double the items, and a failed
// query leaves it empty.
void TZpFrameBrowserBase::LoadHomes()
{
    PopupMenuHome->Items()->Clear();
    TdmZpFrame *dm = new TdmZpFrame();
    // Holds a reference to the local pointer and frees the data module at every way out, the early
    // return after a failed query included.
    struct TFree
    {
        TdmZpFrame *&Dm;
        ~TFree() { DMCloseFreeAndNil(Dm); }
    } Free{dm};
    if (!FastQueryOpen(dm, QStringLiteral("Browser_home2"), qaView, {}, QString(), cFetchAll, true) ||
        !dm->smResultSet || !dm->smResultSet->Active())
        return;
    const QString Instance = dmZephro ? dmZephro->InstanceDB : QString();
    for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next()) {
        // dbx is searched for the instance name as a part of its text, with case respected: a dbx
        // of "alfa,beta" keeps the row for "beta". With no instance known, each row is skipped;
        // the test is needed because any text contains the empty one.
        if (Instance.isEmpty() || !GetStrField(dm, QStringLiteral("dbx"), QString()).contains(Instance))
            continue;
        auto *Item = new THomeMenuItem(PopupMenuHome);
        const QString Www = GetStrField(dm, QStringLiteral("www"), QString());
        Item->SetCaption(Www);
        Item->SetImageIndex(GetIntField(dm, QStringLiteral("ikona"), -1));
        // A missing value becomes -999 and counts as no redirection; just 1 turns it on.
        Item->Redir = GetIntField(dm, QStringLiteral("redir"), -999) == 1;
        Item->URL = GetStrField(dm, QStringLiteral("link"), QString());
        Item->OnClick = [this, Item](TObject *) { HomeClick(Item); };
        PopupMenuHome->Items()->Add(Item);
    }
}

// For a Redir item the stored link is the tail of an address, "/x" for example, and gets the
// instance's web address in front. With Shift held the link opens in a new module and the page in
// this frame stays.
void TZpFrameBrowserBase::HomeClick(THomeMenuItem *Item)
{
    QString Link = Item->URL;
    if (Item->Redir)
        Link = DBInstanceToWebAddr() + Link;
    if (IsSHIFT()) {
        OpenInNewModule(Link);
        return;
    }
    SetAddressText(Link);
    FindAddress();
}

void TZpFrameBrowserBase::NastaveniViditelnosti()
{
    // Everything is switched on again before the parameters are read, so a restriction ends when a
    // new parameter list no longer names it. The words must match exactly, including case.
    bNavigate = bHistory = bURL = bHome = true;
    for (int I = 0; I < Params()->Count(); ++I) {
        const QString L = Params()->Strings(I);
        if (L == u"no-navigate")
            bNavigate = false;
        else if (L == u"no-history")
            bHistory = false;
        else if (L == u"no-url")
            bURL = false;
        else if (L == u"no-home")
            bHome = false;
    }
    ZpPanelNavigace->SetVisible(bNavigate);
    ZpPanel1->SetVisible(bURL);
}

void TZpFrameBrowserBase::cmdAppDebugAddToLogBrowser(const QString &Log)
{
    FceCMD(cs_cmdAppDebugAddToLog, QStringLiteral("#Browser ") + GetStrNow() + QStringLiteral(": ") + Log);
}

void TZpFrameBrowserBase::OpenInNewModule(const QString &Address)
{
    FceCMD(cs_cmdModLoad, QStringLiteral("exBrowser ") + Address);
}

void TZpFrameBrowserBase::OpenExternally()
{
    // Only web addresses go to the desktop's browser.
    const QUrl Url(AddressText().trimmed(), QUrl::TolerantMode);
    // An address typed without its scheme yields an empty scheme here and is refused with the
    // message, though FindAddress may accept the same text. Schemes of local files or other
    // programs are refused too.
    const QString Scheme = Url.scheme().toLower();
    if (!Url.isValid() || (Scheme != u"http" && Scheme != u"https")) {
        MsgError(TrA(QStringLiteral("Adresu nelze otevřít v externím prohlížeči: předávají se jen webové adresy "
                                    "(http, https).")));
        return;
    }
    ShellOpen(Url);
}

// Asks the host for a signed-in address. The answer comes as mtAppOpenPortalBrowser, and
// FrameMessage then starts the request; nothing is loaded here. While the client is disconnected
// the press sends nothing.
void TZpFrameBrowserBase::PredanePrihlaseniClick()
{
    if (!ClientIsDisconnect)
        FceCMD(cs_cmdAppOpenPortalBrowser, QStringLiteral("REDIR URL=session_keeper.php"));
}

// Runs one request on the hidden page. It is called by the timer, by the host's hand-over message
// and by derived frames, so a request may still be running; SkipKeepAliveWhileRunning decides
// whether the new one gives way or replaces it.
void TZpFrameBrowserBase::TimerUdrzujeSpojeniTimer()
{
    if (bRefreshConnection && SkipKeepAliveWhileRunning())
        return;
    bRefreshConnection = true;
    if (!WebBrowserX) {
        WebBrowserX = new TZpWebPage(this);
        // The lambdas hold their own copy of the shared flag, so it can still be read after the
        // frame's member is gone. The page is made once and reused, which keeps its handlers from
        // being connected twice.
        const std::shared_ptr<bool> Alive = FKeepAliveAlive;
        // The result of the load is ignored: a failed load is read as well, and KeepAliveState
        // judges by the text alone.
        QObject::connect(WebBrowserX, &QWebEnginePage::loadFinished, WebBrowserX, [this, Alive](bool) {
            // A read still pending when the page goes is answered (empty) while it is destroyed.
            WebBrowserX->toPlainText([this, Alive](const QString &Text) {
                if (*Alive)
                    KeepAliveDone(Text);
            });
        });
    }
    RefreshStartTime = GetClock().NowMs();
    cmdAppDebugAddToLogBrowser(QStringLiteral("refreshweb ..") + (FEdgeFrame ? URLProObnoveniSpojeni : QString()));
    // Ends a load that is still running, so the page is free for the new address.
    WebBrowserX->triggerAction(QWebEnginePage::Stop);
    // A handed-over address serves a single request. It is copied and cleared, so the next timer
    // tick finds it empty and goes to session_keeper.php below the instance's web address.
    QString Address = URLProObnoveniSpojeni;
    URLProObnoveniSpojeni.clear();
    if (Address.isEmpty())
        Address = DBInstanceToWebAddr() + QStringLiteral("/session_keeper.php");
    WebBrowserX->load(QUrl(Address));
}

void TZpFrameBrowserBase::KeepAliveDone(const QString &PageText)
{
    PredanePrihlaseni = KeepAliveState(PageText);
    // A state of ppUnkw with the switch down leads to a new hand-over request; with the switch up
    // the state is just shown.
    if (PredanePrihlaseni == ppUnkw && ZpImBtnPredanePrihlaseni->Down()) {
        WebBrowserX->triggerAction(QWebEnginePage::Stop);
        // Cleared before the command, since the host may send the hand-over while it handles it,
        // and a frame that skips overlapping requests would drop that one.
        bRefreshConnection = false;
        if (!ClientIsDisconnect)
            FceCMD(cs_cmdAppOpenPortalBrowser, QStringLiteral("REDIR URL=session_keeper.php"));
    }
    bRefreshConnection = false;
    cmdAppDebugAddToLogBrowser(QStringLiteral("refreshweb + ") +
                               QString::number(GetClock().NowMs() - RefreshStartTime) + u' ' + PageText);
    // Shows the new state at once instead of at the next one-second tick.
    Timer1Timer();
}

void TZpFrameBrowserBase::Timer1Timer()
{
    int Image = 170;
    switch (PredanePrihlaseni) {
    case ppOK: Image = 169; break;
    case ppUnkw: Image = 170; break;
    case ppError: Image = 168; break;
    case ppWait: Image = 204; break;
    }
    ZpImBtnPredanePrihlaseni->SetImageIndex(Image);
}

// Returns true for messages that need no more handling, even where nothing is done with them.
// mtGetModDescription is declined, which leaves the answer to a derived frame.
bool TZpFrameBrowserBase::FrameMessage(int Id, const QString &Text)
{
    switch (Id) {
    case mtGetModDescription:
        return false;
    case mtAppOpenPortalBrowser:
        URLProObnoveniSpojeni = Text;
        TimerUdrzujeSpojeniTimer();
        return true;
    case mtDirTemp:
        sTempDir = AddSlash(Text);
        return true;
    case mtMainFormActivated:
    case mtMainFormDeactivated:
        return true;
    case mtIni: {
        // The text is a key followed by its value. Other keys are accepted without effect, so a
        // setting of another kind doesn't move the switch.
        QString First, Rest;
        GetFirstParam(Text, First, Rest);
        if (First == cIniUdrzovatSpojeni)
            ZpImBtnPredanePrihlaseni->SetDown(StrToBoolean(Rest.trimmed()));
        return true;
    }
    default:
        return false;
    }
}

void TZpFrameBrowserBase::MessageReceived(int Id, const QString &Text)
{
    (void)FrameMessage(Id, Text);
}

void TZpFrameBrowserBase::PrintPage()
{
    // On the heap because printing goes on after this method returns; the engine needs the printer
    // until printFinished, where it is deleted. A cancelled dialog deletes it at once.
    auto *Printer = new QPrinter(QPrinter::HighResolution);
    Printer->setPageOrientation(QPageLayout::Portrait);
    QPrintDialog Dialog(Printer, this);
    if (Dialog.exec() != QDialog::Accepted) {
        delete Printer;
        return;
    }
    QWebEngineView *View = WebBrowser1->View();
    // Connected before print starts, and for one signal only: a connection that stayed would
    // delete the same printer again after the next print.
    QObject::connect(View, &QWebEngineView::printFinished, View, [Printer](bool) { delete Printer; },
                     Qt::SingleShotConnection);
    View->print(Printer);
}

void TZpFrameBrowserBase::SavePage()
{
    const QString File = QFileDialog::getSaveFileName(this, TrA(QStringLiteral("Uložit stránku jako")), QString(),
                                                      QStringLiteral("HTML (*.html *.htm)"));
    // An empty name means the dialog was cancelled. This format writes the HTML alone, without the
    // page's images and other resources.
    if (!File.isEmpty())
        WebBrowser1->Page()->save(File, QWebEngineDownloadRequest::SingleHtmlSaveFormat);
}

void TZpFrameBrowserBase::FindInPage()
{
    bool Ok = false;
    const QString Text = QInputDialog::getText(this, TrA(QStringLiteral("Hledat na stránce")),
                                               TrA(QStringLiteral("Hledaný text:")), QLineEdit::Normal, QString(), &Ok);
    if (Ok && !Text.isEmpty())
        WebBrowser1->Page()->findText(Text);
}

void TZpFrameBrowserBase::SetParamsText(const QString &Text)
{
    // Each blank becomes a line break and each line one parameter: "start no-home no-url" gives
    // three, with "start" at index 0. A value can therefore not contain a blank.
    QString Lines = Text;
    Lines.replace(u' ', u'\n');
    TStringList L;
    L.SetText(Lines);
    SetParams(&L);
}
