#pragma once
// The main window as the shell's start-up and session code sees it: the window that its
// requests (busy cursor, ticks, translation, deferred host commands) go to, whether it exists and
// is not being destroyed, its debug and error logs, and the operations that the main block, the
// login and the reconnect call on it. The main window (main window and module host) implements
// it and installs itself for its lifetime; until one is installed, requests are not sent and log
// lines go nowhere. The program's main window (TFormMainZephro) is the host; tests have doubles.
#include "platform/Messages.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class TOAuthClient;
class TZephroStyle;

// The main window's messages that the shell's request routines send (first argument WParam,
// second LParam; a text argument is a zero-terminated UTF-16 pointer valid during the send).
constexpr UINT WM_DOSTARTWORKING = WM_APP + 25;       // WParam: the cursor, sign-extended
constexpr UINT WM_DOSTOPWORKING = WM_APP + 26;
constexpr UINT WM_DOSTARTTICK = WM_APP + 29;          // WParam: 1 recursive; LParam: the text
constexpr UINT WM_DOSTOPTICK = WM_APP + 30;
constexpr UINT WM_CMDAPPEnqueueCommand = WM_APP + 44; // LParam: the command text
constexpr UINT WM_CMDAPPQueueActive = WM_APP + 45;    // posted: run the queued commands

// The session's messages from the connection data module. Sent, except WM_DBERROR, which is
// posted.
constexpr UINT WM_DBERROR = WM_APP + 7;           // the main connection was lost
constexpr UINT WM_CWERROR = WM_APP + 10;          // the main wire reported an error
constexpr UINT WM_GETREPORT = WM_APP + 11;        // write the debug report into dmZephro->ZephroReport
constexpr UINT WM_TamsoMsg = WM_APP + 12;         // WParam: the coded message's id; LParam: its text
constexpr UINT WM_DBDISCONNECT = WM_APP + 13;     // the server's database connection dropped
constexpr UINT WM_DBRECONNECT = WM_APP + 14;      // ... and returned
constexpr UINT WM_cmdAppDeleteIni = WM_APP + 15;
constexpr UINT WM_CODEDSTREAM = WM_APP + 16;      // WParam: the id; LParam: the TMemoryStream
constexpr UINT WM_DBINFO = WM_APP + 21;           // the server named its database instance
constexpr UINT WM_TAMSORECONNECT = WM_APP + 27;   // the server asks for a new connection
constexpr UINT WM_DEBUGADDLOG = WM_APP + 28;      // LParam: a debug log line

class IZephroHost
{
public:
    virtual ~IZephroHost() = default;
    // The main window's handle (the application's main form).
    virtual HWND MainFormHandle() const = 0;
    // The main window exists and is not being destroyed.
    virtual bool MainFormAlive() const = 0;
    virtual void AddErrorLog(const QString &Text) = 0;
    virtual void AddDebugLog(const QString &Text) = 0;
    // The program version that the server offers; empty while the connection is lost.
    virtual QString GetZephroVer() = 0;
    // Appends a line of the server's log to the log file when logging to a file is on.
    virtual void SaveLogToFile(const QString &Text) = 0;

    // The start-up, in the order the main block calls them.
    // First initialisation right after the window exists (StartZephroError := False, its
    // settings stores, lists and panels).
    virtual void GOCreate() = 0;
    // The window as the small login splash: task-bar overlay image 10, caption "Zephro - Login",
    // client area 550 x 200 at 96 DPI, disabled, its panels hidden, no style, shown.
    virtual void ShowLoginSplash() = 0;
    // The trial-connection pool's summary, for the debug window.
    virtual void SetTamsoServerInfo(const QString &Info) = 0;
    // After a verified login: user settings, language, menu and rights; sends 1025 and 1027; sets
    // StartZephroError (after its own message) when one of them cannot be initialised.
    virtual void GOShow() = 0;
    // The splash becomes the working window: default style, panels, resizable border, the debug
    // parts with "/n:e"; enabled and shown.
    virtual void ShowMainWindow() = 0;
    // The saved size and place.
    virtual void SetSizeAndPosition() = 0;
    // Records on the server that the user agreed to automatic logon.
    virtual void SetAutomaticLogon() = 0;
    // Menu and password checks; then the start modules, links and tips.
    virtual void Start() = 0;
    virtual void Start2() = 0;
    // The message loop, until the window closes.
    virtual void RunMessageLoop() = 0;
    // The window goes (shutdown); the object stays with whoever made it.
    virtual void FreeMainWindow() = 0;

    // The session.
    // Asks the server for the hash of the password now on the main wire (coded message 1030).
    virtual void GetHash(const QByteArray &Password) = 0;
    // The window takes the icon of the database instance (its TNS name).
    virtual void cmdAppSetIcon(const QString &TNSName) = 0;
    // The module colour of the window's style (the login header's instance colour).
    virtual void SetModuleColor(std::int32_t Color) = 0;
    // Restarts the inactivity-lock count-down (after a reconnect).
    virtual void InitEventCountDown() = 0;
    // The browser sign-in client that the main window creates with itself and frees with itself;
    // none where there is no main window.
    virtual TOAuthClient *OAuthClient() { return nullptr; }

    // The link hand-over (ZephroLink.h).
    // A link handed over by another instance while this one owns the hand-over: the window
    // restores and raises itself and opens it (its own WM_OPENZEPHROLINK). The link is a checked
    // "zephro://" or http(s) link of at most 499 characters; its parameters are outside input.
    virtual void OpenZephroLink(const QString &Link) { (void)Link; }
    // This instance became or stopped being the owner of the hand-over (MainMessageZephro): the
    // window updates its indicator. The indicator's click calls TakeOverZephroMessage.
    virtual void MainMessageZephroChanged() {}

    // The window's style component ZephroStyleDefault, whose module colour is that of the
    // connected database instance; none where there is no main window.
    virtual TZephroStyle *ZephroStyleDefault() { return nullptr; }
    // The program runs on a remote-desktop (terminal) server.
    virtual bool IsRemoteDesktopServer() { return false; }

    // The lock screen (dlgLock.h). The window polls TDialogLock::Modal every 100 ms: on 1 it takes
    // the password (TakePassword) for the server's hash and unlocks; on 3 it closes the program;
    // on 6 it takes the password, reconnects with it and then calls ConfirmAfterReconnect, which
    // has the server test the password: only when that passes is the lock left (a wrong password
    // keeps the dialog up with the server's message, as a failed reconnection keeps it with
    // ShowError).
};

// Globals of the main window's unit, kept beside its seam until it comes.
// True while the program starts; the main block clears it between Start and Start2.
extern bool spousteniAplikace;
// A database error is being handled; a verified reconnect clears it.
extern bool tamsodbError;
// 1 from locking and while a reconnection runs, 2 after a successful reconnection, 3 after a
// failed or abandoned one (0 before the first lock).
extern std::uint8_t bReconnectResult;

// Installs the main window (nullptr: none). The caller keeps ownership.
void SetZephroHost(IZephroHost *Host);
// The installed main window, or nullptr.
IZephroHost *ZephroHost();
// The target of a request: the main window's handle while it exists and is not being destroyed;
// 0 otherwise (then nothing is sent).
HWND ZephroMainForm();
