#pragma once
// The web version check: at start-up a thread asks the institution's web portal for the newest
// published version of the program, so that the login dialog can offer the update before a
// query server answers.
#include "platform/Threads.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>

class TAppVerThread : public TThread
{
    ZP_CLASSNAME(TAppVerThread)
public:
    // Starts at once with the address and the request's extra headers.
    explicit TAppVerThread(const QString &URL, const QList<QPair<QByteArray, QByteArray>> &Headers = {});

    // True once the web request has succeeded; set after FVer, so a reader that sees it finds
    // the final FVer and FData.
    std::atomic<bool> FNewVer{false};
    // The text between the first "<VER>" and the next "</VER>"; empty when there is none.
    QString FVer;
    // The whole answer.
    QString FData;

    void Ini();

protected:
    void Execute() override;

private:
    QString FURL;
    QList<QPair<QByteArray, QByteArray>> FHeaders;
};

// The one version thread of the run (none with the "/n:" letter "a").
extern TAppVerThread *AppVerThread;

// The version export's address from the deployment: its host, "/external/export.php" and the
// query "ot=xml&sn=zephro_verze&lg=zephro". It carries no secret; empty without a host.
QString VersionExportURL();
// The deployment's key of the export, as a request header (none when it has no key). The key is
// never logged.
QList<QPair<QByteArray, QByteArray>> VersionExportHeaders();
// Starts AppVerThread unless the "/n:" letter "a" was given or the deployment names no host.
void StartAppVerThread();
// Asks the thread to end, waits for it and frees it.
void FreeAppVerThread();

// An HTTPS GET of url through the proxy PROXYSTR when PROXY is set; true when the page was read.
// Stops early (false) when the calling thread is a TThread asked to terminate.
bool SendSSLRequest(const QString &url, QString &Response, const QList<QPair<QByteArray, QByteArray>> &Headers = {});
