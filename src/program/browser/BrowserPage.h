#pragma once
// A page of the program's shared browser profile. Requests of the page's scripts for a new window
// and for printing go to the owner's handlers; certificate errors are refused, as a user of a
// browser expects for a site whose certificate is not valid, and the page then shows an error
// page that names the cause and the certificate.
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

    // The page shows the error page of a page refused for its certificate, which Refused names.
    bool ShowsRefusedCertificate() const { return FShowsRefused; }
    const TRefusedCertificate &Refused() const { return FShownRefusal; }

protected:
    // Refuses certificate errors and shows the error page in place of the refused page.
    void WatchCertificates();
    QWebEnginePage *createWindow(WebWindowType Type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel Level, const QString &Message, int Line,
                                  const QString &Source) override;

private:
    // The refusal of the load under way, until it has ended.
    TRefusedCertificate FPendingRefusal;
    TRefusedCertificate FShownRefusal;
    bool FShowsRefused = false;
    // The error page itself is loading: its start keeps the refusal shown.
    bool FErrorPageLoading = false;
};
