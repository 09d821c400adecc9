/*
 * Shows a web page in a small dialog that follows the page: its address and title become the
 * caption, a finished load brings the dialog up, and the page's requests move, resize or hide it.
 * FClosed ties closing to loading: PageClosing sets it, PageLoaded then shows nothing, and the
 * next real address clears it. The dialog is hidden rather than destroyed, so it can serve again.
 */
#include "program/browser/dlgBrowser.h"

#include "program/browser/BrowserEngine.h"
#include "program/browser/BrowserPage.h"

#include "platform/Application.h"
#include "platform/Forms.h"

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

TZpDialogBrowser::TZpDialogBrowser(TComponent *AOwner) : TZpForm(AOwner)
{
    SetName(QStringLiteral("ZpDialogBrowser"));
    SetTranslateType(trNone);
    SetColor(clBtnFace);
    SetShowHint(true);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-11);
    SetClientWidth(GetDPIpix(430));
    SetClientHeight(GetDPIpix(223));
    Zoom = Variant(100);

    WebBrowser1 = new TZpWebViewHost(this);
    WebBrowser1->SetName(QStringLiteral("WebBrowser1"));
    WebBrowser1->SetParent(this);
    WebBrowser1->SetAlign(alClient);

    QWebEngineView *View = WebBrowser1->View();
    QObject::connect(View, &QWebEngineView::urlChanged, View, [this](const QUrl &Url) {
        // The blank page loaded by PageClosing must leave FClosed set, or the end of that load
        // would show the dialog again.
        if (!Url.isEmpty() && Url.toString() != u"about:blank")
            FClosed = false;
        SetCaption(Url.toString());
    });
    QObject::connect(View, &QWebEngineView::titleChanged, View, [this](const QString &Title) {
        // A page without a title keeps its address as the caption.
        if (!Title.isEmpty())
            SetCaption(Title);
    });
    QObject::connect(View, &QWebEngineView::loadFinished, View, [this](bool) { PageLoaded(); });
    QObject::connect(View->page(), &QWebEnginePage::geometryChangeRequested, View, [this](const QRect &R) {
        PageGeometryRequested(R.x(), R.y(), R.width(), R.height());
    });
    QObject::connect(View->page(), &QWebEnginePage::windowCloseRequested, View, [this] { PageClosing(); });
    // The dialog goes when its page loses the input focus to another window of the program.
    QObject::connect(qApp, &QApplication::focusChanged, View, [this, View](QWidget *Old, QWidget *Now) {
        const bool WasIn = Old && (Old == View || View->isAncestorOf(Old) || Old == View->focusProxy());
        const bool IsIn = Now && (Now == View || View->isAncestorOf(Now) || Now == View->focusProxy());
        // Now is null when the focus goes to another program; the dialog then stays. Focus moving
        // between the view and the engine's inner widget counts as staying in.
        if (WasIn && !IsIn && Now)
            Hide();
    });
}

TZpDialogBrowser::~TZpDialogBrowser() = default;

QWebEnginePage *TZpDialogBrowser::Page() const
{
    return WebBrowser1->View()->page();
}

void TZpDialogBrowser::SetZoom(const Variant &Value)
{
    // Only stored here; it takes effect when the next load finishes.
    Zoom = Value;
}

void TZpDialogBrowser::PageLoaded()
{
    if (FClosed)
        return;
    Show();
    BringToFront();
    bool Ok = false;
    // Zoom is in percent, so 150 gives the factor 1.5. A value that is not a number, or not above
    // zero, leaves the view's factor alone.
    const double Percent = Zoom.ToQVariant().toDouble(&Ok);
    if (Ok && Percent > 0)
        WebBrowser1->View()->setZoomFactor(Percent / 100.0);
}

void TZpDialogBrowser::CenterOnMainForm(bool Horizontally)
{
    TCustomForm *Main = GuiApplication()->MainForm();
    if (!Main)
        return;
    // With the main window at 100 and 1000 wide, a dialog 400 wide goes to 100 + (1000 - 400) / 2
    // = 400.
    if (Horizontally)
        SetLeft(Main->Left() + (Main->ClientWidth() - ClientWidth()) / 2);
    else
        SetTop(Main->Top() + (Main->ClientHeight() - ClientHeight()) / 2);
}

void TZpDialogBrowser::PageGeometryRequested(int X, int Y, int W, int H)
{
    // Position requests are applied as they come; a size request centres the dialog on the main
    // window again.
    if (X != Left())
        SetLeft(X);
    if (Y != Top())
        SetTop(Y);
    // The new width is set before centring, which computes with it. Centring also replaces the X
    // applied above, while a width of zero or one already in use leaves that X in force.
    if (W > 0 && W != ClientWidth()) {
        SetClientWidth(W);
        CenterOnMainForm(true);
    }
    if (H > 0 && H != ClientHeight()) {
        SetClientHeight(H);
        CenterOnMainForm(false);
    }
}

void TZpDialogBrowser::PageClosing()
{
    // A page never closes the dialog: it is left blank and hidden, also when the page closes
    // before its own load has finished.
    FClosed = true;
    // FClosed is already set at this point, so the end of the blank load finds it and does not
    // show the dialog.
    WebBrowser1->View()->load(QUrl(QStringLiteral("about:blank")));
    Hide();
}
