#include "program/browser/BrowserEngine.h"

#include "program/browser/BrowserPage.h"
#include "program/startup/ZephroEnvironment.h"

#include "package/richtext/uHTML.h"
#include "platform/Forms.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/uDef.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {

QString &BrowserDataFolderSetting()
{
    static QString Folder;
    return Folder;
}

QString BrowserHelperProcess()
{
    const QString Given = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!Given.isEmpty())
        return Given;
    return QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).filePath(QStringLiteral("QtWebEngineProcess"));
}

} // namespace

QString BrowserRuntimeVersion()
{
    const QFileInfo Helper(BrowserHelperProcess());
    if (!Helper.isFile() || !Helper.isExecutable())
        return QString();
    return QString::fromLatin1(qWebEngineChromiumVersion());
}

QString BrowserEngineInUse()
{
    const QString Registered = CheckWebView2();
    return Registered.isEmpty() ? BrowserRuntimeVersion() : Registered;
}

void SetBrowserDataFolder(const QString &Folder)
{
    BrowserDataFolderSetting() = Folder;
}

QString BrowserDataFolder()
{
    if (!BrowserDataFolderSetting().isEmpty())
        return BrowserDataFolderSetting();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("zephro/CustomCache"));
}

QWebEngineProfile *BrowserProfile()
{
    static QWebEngineProfile *Profile = [] {
        const QString Folder = BrowserDataFolder();
        QDir().mkpath(Folder);
        QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        auto *P = new QWebEngineProfile(QStringLiteral("CustomCache"));
        P->setPersistentStoragePath(Folder + QStringLiteral("/storage"));
        P->setCachePath(Folder + QStringLiteral("/cache"));
        P->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        P->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        // A local page (one the user typed) reads neither other local files nor the web.
        P->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        P->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        return P;
    }();
    return Profile;
}

// ---------------------------------------------------------------------------------------------

TZpWebPage::TZpWebPage(QObject *Parent) : QWebEnginePage(BrowserProfile(), Parent)
{
    WatchCertificates();
}

bool TZpWebPage::WebNavigation(const QUrl &Url)
{
    const QString Scheme = Url.scheme().toLower();
    return Scheme == u"http" || Scheme == u"https" || Scheme == u"blob" ||
           (Scheme == u"about" && Url.path() == u"blank");
}

void TZpWebPage::SetOwnHtml(const QString &Html, const QUrl &BaseUrl)
{
    FOwnHtml = true;
    setHtml(Html, BaseUrl);
}

bool TZpWebPage::acceptNavigationRequest(const QUrl &Url, NavigationType Type, bool IsMainFrame)
{
    const bool Typed = IsMainFrame && Type == NavigationTypeTyped && std::exchange(FTyped, false);
    const bool Own = IsMainFrame && Url.scheme() == u"data" && std::exchange(FOwnHtml, false);
    if (Typed || Own || WebNavigation(Url))
        return true;
    if (OnNavigationRefused) {
        OnNavigationRefused(Url, IsMainFrame);
    } else if (IsMainFrame) {
        // Told once the engine is out of its question.
        const QString Address = Url.toDisplayString().left(200);
        QTimer::singleShot(0, this, [Address] {
            MsgError(TrA(QStringLiteral("Stránka chtěla otevřít adresu, která není webová: %s<br>Zabudovaný prohlížeč "
                                        "sám otevírá jen webové adresy (http, https); jinou adresu otevře, jen když ji "
                                        "napíšete do řádku adresy."),
                         QStringList{Text2HTML(Address, false)}));
        });
    }
    return false;
}

QWebEnginePage *TZpWebPage::createWindow(WebWindowType Type)
{
    return OnCreateWindow ? OnCreateWindow(Type) : nullptr;
}

void TZpWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &Message, int, const QString &)
{
    if (OnConsoleMessage)
        OnConsoleMessage(Message);
}

// ---------------------------------------------------------------------------------------------

TZpWebViewHost::TZpWebViewHost(TComponent *AOwner) : TWinControl(AOwner)
{
    FView = new QWebEngineView(this);
    FView->setPage(new TZpWebPage(FView));
    FView->setGeometry(0, 0, Width(), Height());
    FView->show();
    // The page holds the keyboard focus in a widget of the engine's own: the form learns that its
    // focused control is this one, so that a click on another control takes the focus back.
    QObject::connect(qApp, &QApplication::focusChanged, FView, [this](QWidget *, QWidget *Now) {
        if (!Now || !(Now == FView || FView->isAncestorOf(Now) || Now == FView->focusProxy()))
            return;
        if (TCustomForm *Form = GetParentForm(this, false))
            Form->SetFocusedControl(this);
    });
}

TZpWebViewHost::~TZpWebViewHost() = default;

TZpWebPage *TZpWebViewHost::Page() const
{
    return static_cast<TZpWebPage *>(FView->page());
}

void TZpWebViewHost::AdoptPage(TZpWebPage *APage)
{
    QWebEnginePage *Old = FView->page();
    APage->setParent(FView);
    FView->setPage(APage);
    if (Old && Old != APage)
        Old->deleteLater();
}

void TZpWebViewHost::Resize()
{
    TWinControl::Resize();
    FView->setGeometry(0, 0, Width(), Height());
}
