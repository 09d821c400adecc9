#pragma once
// The small HTTP server that takes the browser's return from the identity provider during a
// browser sign-in. The sign-in client (OAuthClient.h) creates one per sign-in; it runs on its own
// thread, binds a free port from 8000 to 8999 on 127.0.0.1 only, reports its redirect address
// "http://127.0.0.1:<port>/" and serves each connection on a worker of its own (a few at once),
// each within one deadline, and only connections of a process of the same user: a GET on "/" is
// the provider's redirect, whose state it checks (on the user-interface thread) before it has the
// client exchange the code, fires the client's OnAuthorization (on the user-interface thread) and
// sends the browser on to the provider's result page. After the one redirect with the right
// state it stops listening; anything else gets its answer and listening goes on.
#include "platform/Threads.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QDeadlineTimer;
class QTcpServer;
class QTcpSocket;
class TMemoryStream;
class TOAuthClient;
class TStringList;

// The listener's log "outh2-listener.log" beside the program is written while this is on: when
// the command line holds "oauth2log" (after "/" or "-", in any case) or the program runs under a
// debugger (OAuth2LogInit, at start).
extern std::atomic<bool> OAuth2Log;
void OAuth2LogInit();
// The same decision over given arguments and debugger state.
bool OAuth2LogWanted(const QStringList &Args, bool UnderDebugger);

// Draws the port of one bind attempt; the default picks at random from 8000 to 8999. Tests put
// their own in place (an empty function restores the default).
void SetListenerPortSource(std::function<std::uint16_t()> Source);
// The folder of the listener's log in place of the program's (tests give each run a folder of its
// own; an empty one restores the program's).
void SetListenerLogFolder(const QString &Folder);
// The longest a connection may take from its acceptance to its answer (5000 ms; tests on a
// loaded machine give more; 0 restores the default).
void SetListenerConnectionTimeout(int Ms);

class THTTPListenerSynapse : public TThread
{
    ZP_CLASSNAME(THTTPListenerSynapse)
public:
    // Starts at once.
    explicit THTTPListenerSynapse(TOAuthClient *AOwner);
    ~THTTPListenerSynapse() override;

    TOAuthClient *OAuthClient() const { return FOwner; }
    // Waits up to ATimeout ms for the address; URL gets it in every case (empty when no port could
    // be bound). True when it was reported in time.
    bool WaitForUrl(QString &URL, std::uint32_t ATimeout);

    // How many bind attempts are made at most.
    static constexpr int cBindAttempts = 49;

protected:
    void TerminatedSet() override;
    void Execute() override;

private:
    void ServeConnection(qintptr Handle);
    void ProcessClientSocket(QTcpSocket &ClientSocket, const QDeadlineTimer &Deadline);
    int ProcessHTTPReuest(const QString &Method, const QString &URL, TStringList &RequestHeaders,
                          TStringList &ResponseHeaders, TMemoryStream &RequestContent, TMemoryStream &ResponseContent);
    bool VerifyState(const QString &State);
    void DoAuthoriationEvent();
    void Log(const QString &Text);
    QString URL();

    TOAuthClient *FOwner;
    std::mutex FURLLock;
    QString FURL;
    TSimpleEvent FURLEvent;
    // Set once a redirect with the right state came: its code is exchanged, listening ends.
    std::atomic<bool> FDone{false};
};
