#pragma once
// A page of the program's shared browser profile. Requests of the page's scripts for a new window
// and for printing go to the owner's handlers; certificate errors are refused (the page shows the
// engine's error page), as a user of a browser expects for a site whose certificate is not valid.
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

protected:
    QWebEnginePage *createWindow(WebWindowType Type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel Level, const QString &Message, int Line,
                                  const QString &Source) override;
};
