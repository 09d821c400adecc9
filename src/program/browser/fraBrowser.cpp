/*
 * Runs a browser frame around a web view and keeps its own list of visited addresses. Buttons, the
 * address box and the history list put an address into the box, set State where the kind of move
 * matters, and call FindAddress, which starts the load. The engine's signals then come back to
 * UpdateHistory and PageCompleted, where State decides how HistoryList and HistoryIndex change.
 * Requests for new windows go to a pop-up dialog, a new module or this same view. Callbacks that
 * can arrive late check the shared FAlive flag before they touch the frame.
 */
#include "program/browser/fraBrowser.h"

#include "program/browser/BrowserEngine.h"
#include "program/browser/BrowserPage.h"
#include "program/browser/dlgBrowser.h"
#include "program/browser/uUrl.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/foundation/ZpClipboard.h"
#include "package/lists/ZpListBox.h"
#include "package/richtext/uHTML.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpSplitter.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/VirtualKeys.h"

#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <utility>

namespace {

// User input on the page while the module is active restarts the inactivity count-down.
class TBrowserInputWatch : public QObject
{
public:
    // Parent owns the watch as a QObject; OnInput is called for each counted event.
    TBrowserInputWatch(QObject *Parent, std::function<void()> OnInput) : QObject(Parent), FOnInput(std::move(OnInput)) {}

protected:
    // Only observes: the base implementation's answer lets the event continue to the page.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            // Input with Ctrl held does not count as activity. The modifier state is asked from
            // the system at this moment, not taken from the event.
            if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier))
                FOnInput();
            break;
        default: break;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FOnInput;
};

// Text with "://" or starting with "about:" is parsed as it stands; the rest goes through
// fromUserInput, which for example puts http before a bare host name. Without the second test
// "about:blank" would be treated as typed text.
QUrl BrowserNavigationUrl(const QString &Address)
{
    // An address without a scheme is taken as a web address, as a browser takes what is typed.
    if (!Address.contains(QLatin1String("://")) && !Address.toLower().startsWith(QLatin1String("about:")))
        return QUrl::fromUserInput(Address);
    return QUrl(Address, QUrl::TolerantMode);
}

} // namespace

TZpFrameBrowser::TZpFrameBrowser(TWinControl *AParent, TComponent *AOwner)
    : TZpFrameBrowserBase(AParent, AOwner, false), HistoryList(std::make_unique<QStringList>())
{
    SetName(QStringLiteral("ZpFrameBrowser"));
    ZpImBtnForward->SetVisible(false);
    ZpImBtnStop->SetEnabled(false);
    ZpImBtnHome = NavButton(QStringLiteral("ZpImBtnHome"), 33,
                            QStringLiteral("Přejít na domovskou stránku ") + QUrl(HomeAddress()).host());
    ZpImBtnHome->SetWidth(35);
    ZpImBtnHome->SetDropDownMenu(PopupMenuHome);
    ZpImBtnHome->OnPress = [this](TObject *) {
        if (IsSHIFT())
            OpenInNewModule(HomeAddress());
        else
            HomePage();
    };
    ZpImBtnHistorie = NavButton(QStringLiteral("ZpImBtnHistorie"), 42, QStringLiteral("Zobrazit/skrýt historii"));
    // A group of its own that may be fully released makes the button a toggle;
    // NastaveniViditelnosti reads its Down state to show or hide the panel.
    ZpImBtnHistorie->SetGroupIndex(11);
    ZpImBtnHistorie->SetAllowAllUp(true);
    ZpImBtnHistorie->OnPress = [this](TObject *) { NastaveniViditelnosti(); };
    BuildHistory();
    // The bar's buttons from the left: back, forward, home, new browser, history, refresh, stop.
    int Left = 0;
    for (TZpImBtn *B : {ZpImBtnBack, ZpImBtnForward, ZpImBtnHome, ZpImBtnNovyProhlizec, ZpImBtnHistorie, ZpImBtnrefresh,
                        ZpImBtnStop}) {
        B->SetLeft(Left);
        Left += B->Width();
    }

    // Only the address and State are set here. HistoryIndex moves later, in UpdateHistory, when
    // the engine reports the new address. State must be set before FindAddress starts the load.
    ZpImBtnBack->OnPress = [this](TObject *) {
        if (HistoryList && HistoryIndex > 0) {
            SetAddressText(HistoryList->at(HistoryIndex - 1));
            State = brsBack;
            FindAddress();
        }
    };
    ZpImBtnForward->OnPress = [this](TObject *) {
        if (HistoryList && HistoryIndex >= 0 && HistoryIndex < HistoryList->size() - 1) {
            SetAddressText(HistoryList->at(HistoryIndex + 1));
            State = brsForward;
            FindAddress();
        }
    };
    // Loads the text of the address box again. With brsRefresh, UpdateHistory ignores the address
    // change this may cause.
    ZpImBtnrefresh->OnPress = [this](TObject *) {
        State = brsRefresh;
        FindAddress();
    };
    ZpImBtnStop->OnPress = [this](TObject *) {
        WebBrowser1->View()->stop();
        TestHistory();
    };
    // Enter is consumed by zeroing Key, then the typed text is decoded and loaded. Other keys pass
    // untouched.
    ZpEditURL->OnKeyDown = [this](TObject *, WORD &Key, TShiftState) {
        if (Key != VK_RETURN)
            return;
        Key = 0;
        SetAddressText(URLDecode(AddressText()));
        FindAddress();
        ModActivated();
    };
    for (TControl *C : {static_cast<TControl *>(ZpPanel1), static_cast<TControl *>(ZpPanel2),
                        static_cast<TControl *>(ZpImageFavicon), static_cast<TControl *>(ZpLabelAdresa)})
        C->OnClick = [this](TObject *) { ShowCertificate(); };

    QWebEngineView *View = WebBrowser1->View();
    TZpWebPage *Page = WebBrowser1->Page();
    // Each handler holds its own copy of the pointer, so the flag can still be read after the
    // frame is gone. The connections use the view as their context, so the frame's end alone does
    // not cut them.
    const std::shared_ptr<bool> Alive = FAlive;
    QObject::connect(View, &QWebEngineView::urlChanged, View, [this, Alive](const QUrl &Url) {
        if (!*Alive)
            return;
        cmdAppDebugAddToLogBrowser(QStringLiteral("before navigate2 ") + Url.toString());
        UpdateHistory(Url.toString());
    });
    QObject::connect(View, &QWebEngineView::loadStarted, View, [this, Alive] {
        if (!*Alive)
            return;
        FLoading = true;
        ZpImBtnStop->SetEnabled(true);
    });
    QObject::connect(View, &QWebEngineView::loadFinished, View, [this, Alive](bool Ok) {
        if (!*Alive)
            return;
        FLoading = false;
        ZpImBtnStop->SetEnabled(false);
        PageCompleted(Ok);
        // A new window's address asked for by the page while it loaded: the engine would report
        // the two loads as one, and the new page would never be seen as completed.
        if (!FPendingAddress.isEmpty()) {
            // Emptied before the load starts, so the next loadFinished does not load the same
            // address once more. FLoading is already false at this point.
            const QString URL = std::exchange(FPendingAddress, QString());
            SetAddressText(URLDecode(URL));
            FindAddress();
        }
    });
    QObject::connect(View, &QWebEngineView::iconChanged, View, [this, Alive](const QIcon &) {
        if (*Alive)
            IconChanged();
    });
    QObject::connect(Page, &QWebEnginePage::linkHovered, View, [this, Alive](const QString &Link) {
        if (*Alive)
            FceCMD(cs_cmdAppHintView, Link);
    });
    // A page that closes its window leaves the frame open with a blank page.
    QObject::connect(Page, &QWebEnginePage::windowCloseRequested, View, [this, Alive] {
        if (!*Alive)
            return;
        cmdAppDebugAddToLogBrowser(QStringLiteral("closing window .."));
        WebBrowser1->View()->load(QUrl(QStringLiteral("about:blank")));
    });
    // Returning null gives the engine no page for the window, so the request is dropped.
    Page->OnCreateWindow = [this, Alive](QWebEnginePage::WebWindowType Type) -> QWebEnginePage * {
        return *Alive ? NewWindow(NewWindowFlags(Type)) : nullptr;
    };

    OnCreate = [this](TObject *) {
        bModActivated = false;
        PredanePrihlaseni = ppUnkw;
        HistoryIndex = -1;
        HistoryList->clear();
        State = brsNone;
        ListBoxHistory->Items()->Clear();
        TestHistory();
        LoadHomes();
    };
    OnAfterCreate = [this](TObject *) { AfterCreateHandling(); };
    OnDBRefresh = [this](TObject *) {
        NastaveniViditelnosti();
        WebBrowser1->View()->reload();
    };
    // Leaves the answer parameter alone, so the frame does not object to closing. HistoryList is
    // null from here on, which is why its users test it first.
    OnCanClose = [this](TObject *, bool &) {
        TimerUdrzujeSpojeni->SetEnabled(false);
        ModDeactivated();
        HistoryList.reset();
        WebBrowser1->View()->stop();
    };
    // The pointer is cleared because the destructor deletes it too; deleting null does nothing.
    OnDestroy = [this](TObject *) {
        ModDeactivated();
        delete dlgBr;
        dlgBr = nullptr;
    };
}

TZpFrameBrowser::~TZpFrameBrowser()
{
    // Pages answer their pending reads as they go: nothing of this frame may be reached then.
    *FAlive = false;
    delete dlgBr;
    dlgBr = nullptr;
}

// Creates the side panel, its splitter and the context menu, with panel and splitter hidden until
// NastaveniViditelnosti shows them. List rows and HistoryList share their indexes, as TestHistory
// fills the list in order.
void TZpFrameBrowser::BuildHistory()
{
    CoolPanelHistorie = new TZpPanel(this);
    CoolPanelHistorie->SetName(QStringLiteral("CoolPanelHistorie"));
    CoolPanelHistorie->SetParent(this);
    CoolPanelHistorie->SetCaption(QString());
    CoolPanelHistorie->SetBevelOuter(bvNone);
    CoolPanelHistorie->SetAlign(alLeft);
    CoolPanelHistorie->SetWidth(195);
    CoolPanelHistorie->SetVisible(false);

    auto *Title = new TZpLabel(this);
    Title->SetName(QStringLiteral("LabelHistorie"));
    Title->SetParent(CoolPanelHistorie);
    Title->SetHTMLEnabled(true);
    Title->SetAutoSize(false);
    Title->SetAlign(alTop);
    Title->SetHeight(20);
    Title->SetText(QStringLiteral("<b>Historie"));

    ListBoxHistory = new TZpListBox(this);
    ListBoxHistory->SetName(QStringLiteral("ListBoxHistory"));
    ListBoxHistory->SetParent(CoolPanelHistorie);
    ListBoxHistory->LabelInfo()->SetVisible(false);
    ListBoxHistory->SetAlign(alClient);
    ListBoxHistory->Font()->SetName(QStringLiteral("DejaVu Sans"));
    ListBoxHistory->OnClick = [this](TObject *) { HistoryClick(); };
    ListBoxHistory->OnMouseDown = [this](TObject *, TMouseButton Button, TShiftState, int X, int Y) {
        if (Button == mbRight)
            HistoryRightDown(X, Y);
    };

    SplitterHistorie = new TZpSplitter(this);
    SplitterHistorie->SetName(QStringLiteral("SplitterHistorie"));
    SplitterHistorie->SetParent(this);
    SplitterHistorie->SetAlign(alLeft);
    // To the right of the panel's 195, so that left alignment puts the splitter after the panel.
    SplitterHistorie->SetLeft(200);
    SplitterHistorie->SetWidth(4);
    SplitterHistorie->SetDrivenWindow(CoolPanelHistorie);
    SplitterHistorie->SetVisible(false);

    ZpPopupMenuHistorie = new TPopupMenu(this);
    ZpPopupMenuHistorie->SetName(QStringLiteral("ZpPopupMenuHistorie"));
    auto *Z1 = new TMenuItem(ZpPopupMenuHistorie);
    Z1->SetName(QStringLiteral("Z1"));
    Z1->SetCaption(QStringLiteral("Zkopírovat link do schránky"));
    Z1->SetImageIndex(265);
    Z1->OnClick = [this](TObject *) {
        // The index was stored at the right click, so it is checked again against the current
        // list; -1 means no row was hit.
        if (HistoryList && ItemRightMouseDown >= 0 && ItemRightMouseDown < HistoryList->size())
            ZpClipboardSetTEXT(HistoryList->at(ItemRightMouseDown));
    };
    ZpPopupMenuHistorie->Items()->Add(Z1);
}

// Brings the frame to its starting state and loads the first page. It runs after creation and
// again from FrameMessage when new parameters arrive, so it must clear whatever an earlier page
// left behind.
void TZpFrameBrowser::AfterCreateHandling()
{
    sTempDir.clear();
    URLProObnoveniSpojeni.clear();
    bRefreshConnection = false;
    TimerUdrzujeSpojeni->SetEnabled(true);
    FceCMD(cs_cmdModGetDescription);
    FceCMD(cs_cmdAppDirTemp);
    NastaveniViditelnosti();
    ModActivated();
    if (HistoryList)
        HistoryList->clear();
    // Must go with the clearing of the list: -1 is the index of an empty history.
    HistoryIndex = -1;
    ListBoxHistory->Items()->Clear();
    ComboItems.clear();
    // The first parameter, if there is one, is the address to open; otherwise the home page is
    // loaded.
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

// The base frame's controls are set first, then those added here. The history panel needs both
// bHistory and the pressed button, so turning bHistory off hides it even while the button is down.
void TZpFrameBrowser::NastaveniViditelnosti()
{
    TZpFrameBrowserBase::NastaveniViditelnosti();
    ZpImBtnHistorie->SetVisible(bHistory);
    const bool Panel = bHistory && ZpImBtnHistorie->Down();
    CoolPanelHistorie->SetVisible(Panel);
    SplitterHistorie->SetVisible(Panel);
    // Both are left-aligned, so the splitter is moved to the panel's right edge again to stay on
    // its outer side.
    if (Panel)
        SplitterHistorie->SetLeft(CoolPanelHistorie->Left() + CoolPanelHistorie->Width());
    ZpImBtnHome->SetVisible(bHome);
}

// Loads the address box's text after resolving it for the deployment in use. The old site icon is
// hidden until IconChanged gets a new one, and UpdateCombo is armed so that UpdCombo adds one
// entry for this request.
void TZpFrameBrowser::FindAddress()
{
    ZpImageFavicon->SetVisible(false);
    UpdateCombo = true;
    if (WebBrowser1->View()->isVisible())
        WebBrowser1->View()->setFocus();
    const QString Address = BrowserResolveAddress(AddressText(), gSelectedDatabase.DeploymentInUse(), false);
    cmdAppDebugAddToLogBrowser(QStringLiteral("navigate: ") + Text2HTML(Address, false));
    WebBrowser1->View()->load(BrowserNavigationUrl(Address));
}

// Rebuilds the list box and the button states from HistoryList and HistoryIndex. With three
// entries, index 1 enables both directions and index 2 only back.
void TZpFrameBrowser::TestHistory()
{
    if (!HistoryList)
        return;
    ZpImBtnBack->SetEnabled(HistoryIndex > 0);
    ZpImBtnForward->SetEnabled(!HistoryList->isEmpty() && HistoryIndex < HistoryList->size() - 1);
    ListBoxHistory->Items()->Clear();
    for (const QString &E : *HistoryList)
        ListBoxHistory->Items()->Add(E);
    if (HistoryIndex >= 0 && HistoryIndex < ListBoxHistory->Items()->Count())
        ListBoxHistory->SetItemIndex(HistoryIndex);
    ListBoxHistory->Invalidate();
}

// Applies one address report according to State, then falls to brsBrowse, in which further reports
// are ignored. Redirects on the way are therefore not recorded one by one; PageCompleted sets
// brsNone again to record the page that was reached.
void TZpFrameBrowser::UpdateHistory(const QString &URL)
{
    if (!HistoryList)
        return;
    const QString Decoded = URLDecode(URL);
    switch (State) {
    case brsNone:
        // A new page cuts off what lay ahead: with A, B, C and index 1, going to D leaves A, B, D
        // and index 2. At index -1 this empties the list, so the emptiness test below must come
        // before at().
        while (HistoryList->size() > HistoryIndex + 1)
            HistoryList->removeLast();
        // Addresses without "http" in them, such as about:blank, are not recorded, nor is a repeat
        // of the current entry.
        if (Decoded.toLower().contains(QLatin1String("http")) &&
            (HistoryList->isEmpty() || HistoryList->at(HistoryIndex) != Decoded)) {
            HistoryList->append(Decoded);
            HistoryIndex = int(HistoryList->size()) - 1;
        }
        State = brsBrowse;
        UpdCombo(URL);
        TestHistory();
        break;
    // Back, forward and goto move only the index; the list keeps its entries in this step.
    case brsBack:
        if (HistoryIndex != 0)
            --HistoryIndex;
        State = brsBrowse;
        UpdCombo(URL);
        break;
    case brsForward:
        if (HistoryIndex < HistoryList->size() - 1)
            ++HistoryIndex;
        State = brsBrowse;
        UpdCombo(URL);
        break;
    case brsGoto:
        if (GotoIndex >= 0 && GotoIndex < HistoryList->size())
            HistoryIndex = GotoIndex;
        State = brsBrowse;
        UpdCombo(URL);
        break;
    case brsBrowse:
    case brsRefresh: break;
    }
}

// Adds at most one entry for each FindAddress. Earlier copies are removed first, so an address
// appears once, at the top.
void TZpFrameBrowser::UpdCombo(const QString &URL)
{
    if (UpdateCombo) {
        UpdateCombo = false;
        ComboItems.removeAll(URL);
        ComboItems.prepend(URL);
    }
    SetAddressText(URL);
}

// Sends the last WebTitle as caption and description, so PageCompleted sets it beforehand. The
// address box is overwritten with the view's current address, decoded.
void TZpFrameBrowser::UpdateCaption()
{
    FceCMD(cs_cmdModSetCaption, WebTitle);
    SetAddressText(URLDecode(WebBrowser1->View()->url().toString()));
    FceCMD(cs_cmdModSetDescription, WebTitle);
}

// Installs the input watch only while the module is active and none is installed, so repeated
// calls are harmless.
void TZpFrameBrowser::ModActivated()
{
    if (!bModActivated || FInputWatch)
        return;
    cmdAppDebugAddToLogBrowser(QStringLiteral("Enable message handle"));
    FInputWatch = new TBrowserInputWatch(WebBrowser1->View(), [this] { FceCMD(cs_cmdAppResetCountDown); });
    WebBrowser1->View()->installEventFilter(FInputWatch);
    // The web view hands focus to an inner widget that receives the input, so the filter has to
    // sit there as well. There may be no such widget yet.
    if (QWidget *Proxy = WebBrowser1->View()->focusProxy())
        Proxy->installEventFilter(FInputWatch);
}

// Works only after bModActivated has been cleared; callers that leave it set change nothing.
// Deleting the watch also takes it off the widgets, as Qt drops a destroyed event filter.
void TZpFrameBrowser::ModDeactivated()
{
    if (bModActivated || !FInputWatch)
        return;
    cmdAppDebugAddToLogBrowser(QStringLiteral("Disable message handle"));
    delete FInputWatch;
    FInputWatch = nullptr;
}

// Both branches set the same properties, so no hint or colour of the previous page remains. The
// plain state borrows the colour of ZpPanel1.
void TZpFrameBrowser::SetHttpsIndicator(bool Secure)
{
    if (Secure) {
        ZpLabelAdresa->SetText(QStringLiteral("<ico src=idx:11>"));
        ZpLabelAdresa->SetHint(
            TrA(QStringLiteral("Stránka je zabezpečená certifikátem.<br>Po kliknutí se otevře detail s certifikátem.")));
        ZpLabelAdresa->SetShowHint(true);
        ZpPanel2->SetTag(-1);
        ZpPanel2->SetColor(TColor(0xADEFBC));
    } else {
        ZpLabelAdresa->SetText(QString());
        ZpLabelAdresa->SetHint(QString());
        ZpLabelAdresa->SetShowHint(false);
        ZpPanel2->SetTag(4);
        ZpPanel2->SetColor(ZpPanel1->Color());
    }
}

// Runs for successful and failed loads alike. The page's source is fetched asynchronously, and
// history, title and indicator are updated in the callback.
void TZpFrameBrowser::PageCompleted(bool Ok)
{
    const QString Url = WebBrowser1->View()->url().toString();
    cmdAppDebugAddToLogBrowser(QStringLiteral("document complete .."));
    cmdAppDebugAddToLogBrowser(QStringLiteral("document url:") + Url);
    // Together these bring the watch in line with bModActivated; if the module is active and
    // already watched, neither does anything.
    ModDeactivated();
    ModActivated();
    const std::shared_ptr<bool> Alive = FAlive;
    // The error page of a refused page is not secure, whatever its address.
    const bool Secure = Ok && WebBrowser1->View()->url().scheme() == u"https" &&
                        !WebBrowser1->Page()->ShowsRefusedCertificate();
    // Secure is captured by value because it belongs to the load that has just ended, while
    // address and title are read when the source arrives.
    WebBrowser1->Page()->toHtml([this, Alive, Secure](const QString &Source) {
        if (!*Alive)
            return;
        const QString Url = WebBrowser1->View()->url().toString();
        const QString Title = WebBrowser1->View()->title();
        if (Source.isEmpty()) {
            cmdAppDebugAddToLogBrowser(QStringLiteral("dokument source = ''"));
            SetHttpsIndicator(false);
            // A page without source is shown under its address. State is left as it was, so
            // UpdateHistory still follows the pending move, if there is one.
            WebTitle = Url;
            UpdateHistory(Url);
            UpdateCaption();
            return;
        }
        // Must precede UpdateHistory, which would otherwise ignore the address in brsBrowse.
        State = brsNone;
        cmdAppDebugAddToLogBrowser(QStringLiteral("web title2:") + Title);
        UpdateHistory(Url);
        // With this title the caption and the address box keep their previous content.
        if (Title != u"POST data") {
            WebTitle = Title;
            UpdateCaption();
        }
        SetHttpsIndicator(Secure);
        if (WebBrowser1->View()->isVisible())
            WebBrowser1->View()->setFocus();
    });
}

// Without a usable image it returns early, and the icon stays hidden as FindAddress left it.
void TZpFrameBrowser::IconChanged()
{
    const QIcon Icon = WebBrowser1->View()->icon();
    const QImage Image = Icon.pixmap(QSize(16, 16)).toImage();
    if (Image.isNull() || Image.width() == 0 || Image.height() == 0)
        return;
    TPngImage Png;
    Png.SetImage(Image.convertToFormat(QImage::Format_ARGB32));
    ZpImageFavicon->Picture()->Assign(&Png);
    ZpImageFavicon->SetVisible(true);
}

void TZpFrameBrowser::HistoryClick()
{
    const int Row = ListBoxHistory->GetItemIndex();
    if (!HistoryList || Row < 0 || Row >= HistoryList->size())
        return;
    SetAddressText(HistoryList->at(Row));
    // The row is only remembered; UpdateHistory makes it the current index once the address
    // changes.
    GotoIndex = Row;
    State = brsGoto;
    FindAddress();
}

void TZpFrameBrowser::HistoryRightDown(int X, int Y)
{
    // The row is found from list coordinates, while the menu is opened at the cursor's screen
    // position.
    ItemRightMouseDown = ListBoxHistory->ItemAtPos(TPoint{X, Y}, true);
    const QPoint P = QCursor::pos();
    ZpPopupMenuHistorie->Popup(P.x(), P.y());
}

// Returns the page in which the engine opens the requested window. A pop-up gets the page of a new
// dialog; for other targets a temporary page serves only to learn the address.
QWebEnginePage *TZpFrameBrowser::NewWindow(std::uint32_t Flags)
{
    cmdAppDebugAddToLogBrowser(QStringLiteral("new window3 flag: ") +
                               QStringLiteral("%1").arg(Flags, 8, 16, QLatin1Char('0')).toUpper());
    if (NewWindowTarget(Flags) == TNewWindowTarget::PopupDialog) {
        // One pop-up at a time: the earlier dialog is destroyed before the new one is made.
        delete dlgBr;
        dlgBr = new TZpDialogBrowser(this);
        // Zoom follows the screen density, rounded to a whole percentage: 96 gives 100, 120 gives
        // 125 and 110 gives 115. A density of zero or less counts as 96.
        dlgBr->SetZoom(Variant(int((PixelsPerInch() > 0 ? PixelsPerInch() : 96) * 100.0 / 96 + 0.5)));
        dlgBr->Show();
        return dlgBr->Page();
    }
    // The address is known once the new page starts loading; the page itself is not kept.
    auto *Temp = new TZpWebPage(WebBrowser1->View());
    const std::shared_ptr<bool> Alive = FAlive;
    QObject::connect(Temp, &QWebEnginePage::urlChanged, Temp, [this, Alive, Temp, Flags](const QUrl &Url) {
        if (Url.isEmpty())
            return;
        // Disconnected first, so a redirect cannot report a second address for the same request.
        // Deletion is deferred because the page is still emitting this signal, and it happens even
        // if the frame is gone.
        Temp->disconnect();
        Temp->deleteLater();
        if (*Alive)
            NewWindowAddress(Flags, Url.toString());
    });
    return Temp;
}

// A new module can open at once. Loading into this view has to wait while it is busy;
// FPendingAddress holds a single address, so a later request replaces an earlier one.
void TZpFrameBrowser::NewWindowAddress(std::uint32_t Flags, const QString &URL)
{
    cmdAppDebugAddToLogBrowser(QStringLiteral("new window3 url: ") + URL);
    cmdAppDebugAddToLogBrowser(QStringLiteral("new context3 url: ") + WebBrowser1->View()->url().toString());
    if (NewWindowTarget(Flags) == TNewWindowTarget::NewModule) {
        OpenInNewModule(URL);
        return;
    }
    if (FLoading) {
        FPendingAddress = URL;
        return;
    }
    SetAddressText(URLDecode(URL));
    FindAddress();
}

// In the activation messages the flag changes before the call, because ModActivated and
// ModDeactivated test it and would otherwise return without effect. Messages not handled here go
// to the base frame.
bool TZpFrameBrowser::FrameMessage(int Id, const QString &Text)
{
    switch (Id) {
    case mtDBChParams:
        SetParamsText(Text);
        AfterCreateHandling();
        return true;
    case mtGetModDescription:
        UpdateCaption();
        return true;
    case mtModActivated:
        bModActivated = true;
        ModActivated();
        return true;
    case mtModDeactivated:
        bModActivated = false;
        ModDeactivated();
        return true;
    default:
        return TZpFrameBrowserBase::FrameMessage(Id, Text);
    }
}
