/*
 * Decides whether the built-in web engine can start, creates the one profile that all pages share,
 * and hosts views on it. The first page constructed calls BrowserProfile, which reads the data
 * folder once; a folder set after that no longer moves the profile's data. Each host creates its
 * view with a page of its own, which AdoptPage can replace.
 */
#include "program/browser/BrowserEngine.h"

#include "program/browser/BrowserPage.h"
#include "program/startup/ZephroEnvironment.h"

#include "platform/Forms.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {

// A static inside a function exists from its first use, so the order in which source files are
// initialised does not matter.
QString &BrowserDataFolderSetting()
{
    static QString Folder;
    return Folder;
}

QString BrowserHelperProcess()
{
    // The variable wins even when it names a missing file; the caller does the checking.
    const QString Given = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!Given.isEmpty())
        return Given;
    return QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).filePath(QStringLiteral("QtWebEngineProcess"));
}

} // namespace

QString BrowserRuntimeVersion()
{
    const QFileInfo Helper(BrowserHelperProcess());
    // Only the presence and execute permission of the helper are tested, it is not started. The
    // version comes from the linked library, not from that file.
    if (!Helper.isFile() || !Helper.isExecutable())
        return QString();
    return QString::fromLatin1(qWebEngineChromiumVersion());
}

QString BrowserEngineInUse()
{
    // A registered runtime is reported without a look at the built-in engine's helper.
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
    // Runs once. The profile gets no parent and is not deleted here, because a profile has to
    // outlive its pages.
    static QWebEngineProfile *Profile = [] {
        const QString Folder = BrowserDataFolder();
        QDir().mkpath(Folder);
        // Cookies and storage lie below this folder, so only its owner may list or enter it. The
        // folder must exist before its permissions can be set.
        QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A profile with a name stores its data on disk; one made without a name would keep them
        // in memory only.
        auto *P = new QWebEngineProfile(QStringLiteral("CustomCache"));
        P->setPersistentStoragePath(Folder + QStringLiteral("/storage"));
        P->setCachePath(Folder + QStringLiteral("/cache"));
        P->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        P->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        return P;
    }();
    return Profile;
}

// ---------------------------------------------------------------------------------------------

TZpWebPage::TZpWebPage(QObject *Parent) : QWebEnginePage(BrowserProfile(), Parent)
{
    // Connected in the constructor, so that the handlers are in place before the first load.
    WatchCertificates();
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
        // Now is null when the focus leaves the program; the form then keeps its focused control.
        // The focus proxy is compared too, since the engine passes the view's focus to it.
        if (!Now || !(Now == FView || FView->isAncestorOf(Now) || Now == FView->focusProxy()))
            return;
        if (TCustomForm *Form = GetParentForm(this, false))
            Form->SetFocusedControl(this);
    });
}

TZpWebViewHost::~TZpWebViewHost() = default;

TZpWebPage *TZpWebViewHost::Page() const
{
    // The cast holds only while every page given to the view is a TZpWebPage, as the constructor
    // and AdoptPage ensure; do not set another kind through View().
    return static_cast<TZpWebPage *>(FView->page());
}

void TZpWebViewHost::AdoptPage(TZpWebPage *APage)
{
    // Read before setPage, after which page() answers the new one. The comparison below keeps a
    // page that is adopted twice from being deleted.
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
