#pragma once
// The main window as the shell's start-up and session code sees it: the window that its
// requests (busy cursor, ticks, translation, deferred host commands) go to, whether it exists and
// is not being destroyed, and its debug and error logs. The main window (main window and module
// host) implements it and installs itself for its lifetime; until one is installed, requests are
// not sent and log lines go nowhere. Later parts of the shell add the operations they call.
#include "platform/Messages.h"

#include <QString>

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
};

// Installs the main window (nullptr: none). The caller keeps ownership.
void SetZephroHost(IZephroHost *Host);
// The installed main window, or nullptr.
IZephroHost *ZephroHost();
// The target of a request: the main window's handle while it exists and is not being destroyed;
// 0 otherwise (then nothing is sent).
HWND ZephroMainForm();
