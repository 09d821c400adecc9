/*
 * Runs a browser frame on the engine's own history and passes new windows from one frame to the
 * next. Creation starts Timer2, whose single tick adopts a waiting page or else opens the first
 * parameter or the home page. From then on the page's signals drive the frame: titles go to the
 * host and the address box, address changes set the history buttons, and the first finished load
 * starts the keep-alive. A page that opens a window gets a new page at once; it waits in a
 * process-wide slot until another frame, opened through the host, takes it over.
 */
#include "program/browser/fraBrowserEdge.h"

#include "program/browser/BrowserEngine.h"
#include "program/browser/BrowserPage.h"
#include "program/browser/uUrl.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/richtext/uHTML.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/VirtualKeys.h"

#include <QPointer>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {

// The one pending new window of the process: its page, owned here until a frame takes it.
QPointer<QWebEnginePage> &PendingBrowserWindow()
{
    // The guarded pointer becomes null by itself when the page is deleted elsewhere, so the slot
    // can't point to a page that is gone.
    static QPointer<QWebEnginePage> Page;
    return Page;
}

void DropPendingBrowserWindow()
{
    // Deletion is put off to the event loop, because this can run while the engine is still inside
    // a call. The slot is emptied at once, so no frame can pick up the dying page meanwhile.
    if (PendingBrowserWindow())
        PendingBrowserWindow()->deleteLater();
    PendingBrowserWindow() = nullptr;
}

} // namespace

QWebEnginePage *TZpFrameBrowserEdge::PendingNewWindow()
{
    return PendingBrowserWindow();
}

TZpFrameBrowserEdge::TZpFrameBrowserEdge(TWinControl *AParent, TComponent *AOwner)
    : TZpFrameBrowserBase(AParent, AOwner, true)
{
    SetName(QStringLiteral("ZpFrameBrowserEdge"));
    ZpImBtnEdgeTest = NavButton(QStringLiteral("ZpImBtnEdgeTest"), -1, QString(), alRight);
    ZpImBtnEdgeTest->SetCaption(QStringLiteral("Edge"));
    ZpImBtnEdgeTest->SetWidth(75);
    ZpImBtnEdgeTest->SetLeft(10000);
    ZpImBtnEdgeTest->OnPress = [this](TObject *) { MsgInformation(TestReport()); };
    ZpImBtnCertifikat = NavButton(QStringLiteral("ZpImBtnCertifikat"), 11,
                                  QStringLiteral("Zobrazit certifikát stránky"), alRight);
    ZpImBtnCertifikat->OnPress = [this](TObject *) { ShowCertificate(); };
    Button1 = new TZpImBtn(this);
    Button1->SetName(QStringLiteral("Button1"));
    Button1->SetParent(ZpPanel1);
    Button1->SetCaption(QStringLiteral("Button1"));
    Button1->SetAlign(alLeft);
    Button1->SetLeft(100);
    Button1->SetWidth(60);
    Button1->SetDisableFocus(true);
    Button1->OnPress = [](TObject *) { MsgInformation(BrowserRuntimeVersion()); };

    Timer2 = new TTimer(this);
    Timer2->SetEnabled(false);
    // Gives the frame a tenth of a second after creation before it loads anything; Timer2Timer
    // switches the timer off, so it runs once per start.
    Timer2->SetInterval(100);
    Timer2->SetOnTimer([this](TObject *) { Timer2Timer(); });

    ZpImBtnBack->OnPress = [this](TObject *) { WebBrowser1->View()->back(); };
    ZpImBtnForward->OnPress = [this](TObject *) { WebBrowser1->View()->forward(); };
    ZpImBtnrefresh->OnPress = [this](TObject *) { WebBrowser1->View()->reload(); };
    ZpImBtnStop->OnPress = [this](TObject *) { WebBrowser1->View()->stop(); };
    ZpEditURL->OnKeyDown = [this](TObject *, WORD &Key, TShiftState) {
        if (Key != VK_RETURN)
            return;
        // Return is consumed here so that the edit box does nothing more with it. The text is
        // decoded first, and FindAddress then reads it back from the box.
        Key = 0;
        SetAddressText(URLDecode(AddressText()));
        FindAddress();
    };
    WireView();

    // Sets the start state before any page loads: PrvniTestSpojeni makes the first finished load
    // start a keep-alive request.
    OnCreate = [this](TObject *) {
        bModActivated = false;
        PrvniTestSpojeni = true;
        PredanePrihlaseni = ppUnkw;
        LoadHomes();
    };
    OnAfterCreate = [this](TObject *) { AfterCreateHandling(); };
    // Refresh also applies the visibility parameters again, not just the page.
    OnDBRefresh = [this](TObject *) {
        NastaveniViditelnosti();
        WebBrowser1->View()->reload();
    };
    // The answer is left as it came, so this handler doesn't prevent closing; it stops the
    // periodic requests and the running load.
    OnCanClose = [this](TObject *, bool &) {
        TimerUdrzujeSpojeni->SetEnabled(false);
        WebBrowser1->View()->stop();
    };
    // A new window that no frame took is dropped with any frame that goes.
    OnDestroy = [](TObject *) { DropPendingBrowserWindow(); };
}

// Runs before the base destructor and before the view goes. Signals sent while the page is torn
// down then find the flag false and leave the frame alone.
TZpFrameBrowserEdge::~TZpFrameBrowserEdge()
{
    *FAlive = false;
}

// Connects the frame to the page the view holds at this moment. It must be called again after
// AdoptPage, because the connections belong to a page and not to the frame. The view is the
// receiver, so they end with it, and the copied flag covers the time in which the frame is already
// going.
void TZpFrameBrowserEdge::WireView()
{
    QWebEngineView *View = WebBrowser1->View();
    TZpWebPage *Page = WebBrowser1->Page();
    const std::shared_ptr<bool> Alive = FAlive;
    QObject::connect(Page, &QWebEnginePage::loadFinished, View, [this, Alive](bool) {
        if (!*Alive)
            return;
        cmdAppDebugAddToLogBrowser(QStringLiteral("nav. compl. + "));
        UpdateButtons();
        // True for the first load only, whether it succeeded or not; later loads leave the
        // keep-alive to its timer.
        if (PrvniTestSpojeni) {
            PrvniTestSpojeni = false;
            TimerUdrzujeSpojeniTimer();
        }
    });
    QObject::connect(Page, &QWebEnginePage::titleChanged, View, [this, Alive](const QString &Title) {
        if (!*Alive)
            return;
        WebTitle = Title;
        UpdateCaption();
    });
    QObject::connect(Page, &QWebEnginePage::urlChanged, View, [this, Alive](const QUrl &) {
        if (*Alive)
            UpdateButtons();
    });
    QObject::connect(Page, &QWebEnginePage::linkHovered, View, [this, Alive](const QString &Link) {
        if (*Alive)
            FceCMD(cs_cmdAppHintView, Link);
    });
    Page->OnCreateWindow = [this, Alive](QWebEnginePage::WebWindowType Type) -> QWebEnginePage * {
        // Returning null tells the engine that no window is opened.
        return *Alive ? NewWindow(Type) : nullptr;
    };
}

// The engine wants a page back at once and loads the address into it afterwards. So the address
// isn't known here, and the host can be asked for a new module only when urlChanged brings it.
QWebEnginePage *TZpFrameBrowserEdge::NewWindow(int WebWindowType)
{
    auto *Page = new TZpWebPage(nullptr);
    if (WebWindowType == QWebEnginePage::WebDialog) {
        // A window with a size or a position is the page's own: a plain window of the engine.
        auto *View = new QWebEngineView;
        View->setAttribute(Qt::WA_DeleteOnClose);
        // The view owns the page and deletes itself on close, so both go together and no frame has
        // to track them.
        Page->setParent(View);
        View->setPage(Page);
        QObject::connect(Page, &QWebEnginePage::windowCloseRequested, View, &QWidget::close);
        QObject::connect(Page, &QWebEnginePage::titleChanged, View, &QWidget::setWindowTitle);
        QObject::connect(Page, &QWebEnginePage::geometryChangeRequested, View,
                         [View](const QRect &R) { View->setGeometry(R); });
        // A starting size; a geometry request from the page replaces it.
        View->resize(640, 480);
        View->show();
        return Page;
    }
    // Held for the next Edge frame; the host opens one for the page's address.
    DropPendingBrowserWindow();
    // The page has no parent and belongs to the slot. There is room for one: if a second window is
    // asked for while the first still waits, the first is dropped.
    PendingBrowserWindow() = Page;
    const std::shared_ptr<bool> Alive = FAlive;
    QObject::connect(Page, &QWebEnginePage::urlChanged, Page, [this, Alive, Page](const QUrl &Url) {
        // An empty address is waited out. A page that has left the slot, taken or replaced, must
        // not open a module any more.
        if (Url.isEmpty() || !*Alive || PendingBrowserWindow() != Page)
            return;
        // Disconnected before the command, since a redirect changes the address again and would
        // open a second module for the same page.
        QObject::disconnect(Page, &QWebEnginePage::urlChanged, Page, nullptr);
        OpenInNewModule(Url.toString());
    });
    return Page;
}

// Also runs when the host sends new parameters, so they take the same path as a fresh start. With
// the switch down a sign-in hand-over is requested as well.
void TZpFrameBrowserEdge::AfterCreateHandling()
{
    Timer2->SetEnabled(true);
    if (ZpImBtnPredanePrihlaseni->Down())
        PredanePrihlaseniClick();
}

void TZpFrameBrowserEdge::Timer2Timer()
{
    Timer2->SetEnabled(false);
    // Puts the keep-alive back to its start: no handed-over address, no running request, and the
    // 10-minute timer on.
    URLProObnoveniSpojeni.clear();
    bRefreshConnection = false;
    TimerUdrzujeSpojeni->SetEnabled(true);
    FceCMD(cs_cmdModGetDescription);
    FceCMD(cs_cmdAppDirTemp);
    NastaveniViditelnosti();
    if (QWebEnginePage *Waiting = PendingBrowserWindow()) {
        // This frame is the new window: it shows the page that asked for it.
        PendingBrowserWindow() = nullptr;
        auto *Page = dynamic_cast<TZpWebPage *>(Waiting);
        if (Page) {
            // Removes the handler NewWindow connected, with the page as its own receiver. It has
            // to go before WireView connects the view.
            QObject::disconnect(Page, &QWebEnginePage::urlChanged, Page, nullptr);
            WebBrowser1->AdoptPage(Page);
            WireView();
            UpdateButtons();
            // The page may have loaded before this frame took it: its title and address now.
            if (!Page->title().isEmpty())
                WebTitle = Page->title();
            UpdateCaption();
            // The parameters aren't opened: the first one is the address this page is already
            // showing or loading, and a second load would replace the page's state.
            return;
        }
        // A page of another class can't be adopted; it is deleted and the normal start follows.
        Waiting->deleteLater();
    }
    SetAddressText(QString());
    if (Params()->Count() > 0) {
        const QString First = Params()->Strings(0);
        cmdAppDebugAddToLogBrowser(QStringLiteral("url>") + First);
        const QString Decoded = URLDecode(First);
        cmdAppDebugAddToLogBrowser(QStringLiteral("url>") + Decoded);
        SetAddressText(Decoded);
        FindAddress();
    } else {
        HomePage();
    }
}

// Opens what the address box holds, so callers set the box first. Focus moves to the page just
// when the view is visible.
void TZpFrameBrowserEdge::FindAddress()
{
    if (WebBrowser1->View()->isVisible())
        WebBrowser1->View()->setFocus();
    const QString Address = BrowserResolveAddress(AddressText(), gSelectedDatabase.DeploymentInUse(), true);
    cmdAppDebugAddToLogBrowser(QStringLiteral("navigate: ") + Text2HTML(Address, false));
    WebBrowser1->View()->load(QUrl(Address, QUrl::TolerantMode));
}

// Reports the title to the host and writes the view's address, decoded for reading, into the box.
// Called for a new title, after a take-over and when the host asks for the description.
void TZpFrameBrowserEdge::UpdateCaption()
{
    FceCMD(cs_cmdModSetCaption, WebTitle);
    SetAddressText(URLDecode(WebBrowser1->View()->url().toString()));
    FceCMD(cs_cmdModSetDescription, WebTitle);
}

void TZpFrameBrowserEdge::UpdateButtons()
{
    // Read anew at each call, because a page that was taken over brings its own history.
    QWebEngineHistory *H = WebBrowser1->View()->history();
    ZpImBtnBack->SetEnabled(H->canGoBack());
    ZpImBtnForward->SetEnabled(H->canGoForward());
}

// An empty runtime version counts as an engine that did not start: the report then says "not
// initialized" and gains an error line. The second version is that of the Chromium on which Qt
// WebEngine is based.
QString TZpFrameBrowserEdge::TestReport()
{
    const QString Version = BrowserRuntimeVersion();
    QString Text = QStringLiteral("Test<br>");
    Text += QStringLiteral("prohlížeč ver.: ") + Version + QStringLiteral(", ") +
            (Version.isEmpty() ? QStringLiteral("not initialized") : QStringLiteral("initialized")) +
            QStringLiteral("<br>");
    Text += QStringLiteral("kompatibilní s ver.: ") + QString::fromLatin1(qWebEngineChromiumVersion()) +
            QStringLiteral("<br>");
    if (Version.isEmpty())
        Text += QStringLiteral("Error: ") + TrA(QStringLiteral("Pomocný proces prohlížeče nebyl nalezen.")) +
                QStringLiteral("<br>");
    return Text;
}

bool TZpFrameBrowserEdge::FrameMessage(int Id, const QString &Text)
{
    switch (Id) {
    case mtDBChParams:
        // The parameters must be in place first, because Timer2Timer reads them when its tick
        // comes 100 ms later.
        SetParamsText(Text);
        AfterCreateHandling();
        return true;
    case mtGetModDescription:
        UpdateCaption();
        return true;
    case mtModActivated:
        bModActivated = true;
        return true;
    case mtModDeactivated:
        bModActivated = false;
        return true;
    default:
        // What isn't handled here goes to the base, which knows the hand-over, temporary directory
        // and settings messages.
        return TZpFrameBrowserBase::FrameMessage(Id, Text);
    }
}
