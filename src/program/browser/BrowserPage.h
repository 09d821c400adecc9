#pragma once
// A page of the program's shared browser profile. Requests of the page's scripts for a new window
// and for printing go to the owner's handlers; certificate errors are refused, as a user of a
// browser expects for a site whose certificate is not valid, and the page then shows an error
// page that names the cause and the certificate (a server of the deployment's own authority is
// valid: BrowserTrust.h). A page goes only to web addresses unless the
// user typed another one: a local page's script could read the user's other files.
#include "program/browser/BrowserCertificate.h"

#include <QWebEnginePage>

#include <functional>

class TZpWebPage : public QWebEnginePage
{
public:
    explicit TZpWebPage(QObject *Parent = nullptr);

    // Answers the page that the new window shows (nullptr: the request is refused).
    std::function<QWebEnginePage *(WebWindowType Type)> OnCreateWindow;
    // A script's message to the console (tests read the pages' reports here).
    std::function<void(const QString &Message)> OnConsoleMessage;
    // The next address loaded into the page was typed by the user: it may be of any scheme (a
    // local file included). Every other navigation stays on the web.
    void AllowTypedAddress() { FTyped = true; }
    // Shows a page of the program's own (an error page): not a navigation of the page's.
    void SetOwnHtml(const QString &Html, const QUrl &BaseUrl = QUrl());
    // A navigation refused for its scheme; by default the user is told.
    std::function<void(const QUrl &Url, bool MainFrame)> OnNavigationRefused;

    // The schemes a page may navigate to by itself (links, scripts, redirects, the program's
    // loads of addresses it was given).
    static bool WebNavigation(const QUrl &Url);

    // The page shows the error page of a page refused for its certificate, which Refused names.
    bool ShowsRefusedCertificate() const { return FShowsRefused; }
    const TRefusedCertificate &Refused() const { return FShownRefusal; }

protected:
    // Refuses certificate errors (but for a chain of the deployment's authority) and shows the
    // error page in place of the refused page.
    void WatchCertificates();
    QWebEnginePage *createWindow(WebWindowType Type) override;
    bool acceptNavigationRequest(const QUrl &Url, NavigationType Type, bool IsMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel Level, const QString &Message, int Line,
                                  const QString &Source) override;

private:
    // The refusal of the load under way, until it has ended.
    TRefusedCertificate FPendingRefusal;
    TRefusedCertificate FShownRefusal;
    bool FShowsRefused = false;
    // The error page itself is loading: its start keeps the refusal shown.
    bool FErrorPageLoading = false;
    bool FTyped = false;
    bool FOwnHtml = false;
};
