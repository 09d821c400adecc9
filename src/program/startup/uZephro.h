#pragma once
// The shell's globals: what the command line sets for one run (read once at start-up by
// GetParamsZephro) and the start values of the shell's other globals. Everything else in the
// program reads these.
#include "platform/DateUtils.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class TRecLMB; // the main window's record of an open module (main window and module host)

// ---------------------------------------------------------------------------------------------
// Set from the command line

extern QString LoginUser;      // "/u:"
extern bool LoginUserB;
extern QString LoginPassword;  // "/p:"; never logged
extern bool LoginPasswordB;
extern std::int32_t LockMin;   // "/l:", minutes of inactivity before the lock (1 .. 1440, else 30)
extern bool MSG1005;           // "/g": echo coded message 1005 at each count-down tick
extern QString LngZephroCode;  // "cs"; "/en" gives "en"
extern bool PROXY;             // "/y"
extern QString PROXYSTR;
extern bool SERVER;            // "/server"
extern bool NOSIGN;            // "/nosign"
extern bool NOAUTOLOGIN;       // "/noautologin"
extern QString ModFastLoad;    // "/f:" values, each followed by CR LF
extern QString CoreFontName;   // "/i:" name,size
extern std::int32_t CoreFontSize;
// The "/n:" letters (the text itself is ParamsUpdate of uDef).
extern bool VERSING;             // v
extern bool DEBUGING;            // d
extern bool EXDEBUGING;          // e
extern bool NOMODLOGIN;          // o (and "/term")
extern bool NOMODAUTOMAT;        // x
extern bool PARAMNOMODULUPDATE;  // m
extern bool PARAMNOZEPHROUPDATE; // a
extern bool NOREADERS;           // r
extern bool LOGTOFILE;           // g
extern QString URLZephro;        // a "zephro://" or "http" link, URL-decoded
extern QString NewPPI;           // "/ppi:"
extern QString PIN;              // "/pin:"; never logged
extern QString QPIN;             // "/qpin:"; never logged
extern bool TERM;                // "/term"
extern QString StartEngine;      // "/startbtn:", "new" by default
// The arguments GetParamsZephro read (the program file not among them).
extern QStringList ZephroCommandLine;

// ---------------------------------------------------------------------------------------------
// Other globals of the shell

extern const QString ZephroName;       // "Zephro - Informační centrum Orko"
extern const QString ZephroName2;      // "Zephro": the wire's application name
extern const QString ZephroVer;        // year.major.minor of this build
extern const QString DatumAktualizace; // d.m.yyyy: older module libraries are downloaded again
extern std::int32_t LockSec;           // tick of the inactivity count-down, ms
extern bool LockExit;
extern std::int32_t MIDCounter;        // id of the next open-module record
extern std::int32_t LoginTimeOutSec;
extern bool ZephroLoginProgress;
extern std::int32_t DebugInfoLines;
extern const QString xDirLang, xDirLib, xDirTemp, xDirLog, xDirUpdate, xDirCache;
// Zoom steps in pixels per inch: 96 times 0.7 to 2.0 in steps of 0.1.
inline constexpr std::array<std::int32_t, 14> cPPIValue = {67, 77, 86, 96, 106, 115, 125, 134, 144, 154, 163, 173, 182, 192};
// The browser sign-in client id of each database type (TSelectedDatabaseTypePort order).
extern const std::array<QString, 6> cSelectedDatabaseClientUID;
extern TDateTime StartDate;
extern TRecLMB *ActiveLMB;
extern bool bKerberosOK;
extern bool bOAuth2OK;
extern bool cREADONLY;
extern bool StartZephroError;

// The main window's busy and timing stacks (its creation sizes them; they only grow): the cursor
// shown before each busy period (TCursor values), and the open timings, with their depths.
struct TTick
{
    std::uint32_t TickStart = 0; // GetTickCount at the start
    bool Recursive = false;      // may hold nested timings; a plain one ends when the next starts
    QString StrStart;            // the start in sTimeLogFormat
    QString StrMsg;
    bool PrintStart = false;     // its start line is written
};
extern std::vector<std::int32_t> LastCursor;
extern std::int32_t LastCursorIdx;
extern std::vector<TTick> LastTick;
extern std::int32_t LastTickIdx;
// The activity indicator's states.
enum TZephroAction { apaRead, apaWrite, apaNone, apaLock, apaError, apaOK, apaEnd };
// An error-log entry made where it could not be logged at once, posted to the main window
// (WM_ADDDEBUGPOST), which frees it.
struct TWMAddDebugPost
{
    std::uint32_t Msg = 0; // not read
    QString par;
};
// The log file of this run: empty until its first line is written.
extern QString LogFileName;

// ---------------------------------------------------------------------------------------------
// The command line

// Reads every switch of the program's command line once, then hides the values of "/p:",
// "/pin:" and "/qpin:" from other processes (see HideCommandLineValues).
void GetParamsZephro();
// Once the login has used them: the password of "/p:" and the values of "/p:", "/pin:" and
// "/qpin:" in the kept command lines are overwritten and dropped. PIN and QPIN stay for signing.
void ForgetLoginSecrets();
// The same over the given arguments (the program file not among them); hides nothing.
void GetParamsZephro(const QStringList &Args);
// Interprets one switch.
void ParseParam(const QString &Param);
