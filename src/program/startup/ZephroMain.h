#pragma once
// The program's main block: the whole life of a client process on the user-interface thread. It
// reads the command line, prepares the working folders, shows the main window as a small login
// splash, runs the login loop with the login dialog over the connection data module until the
// server has verified the user or the user quits, turns the splash into the main window, runs
// the message loop and tears everything down in a fixed order, waiting with a small window while
// reachability probes still run.
#include "program/startup/dlgLogin.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class IZephroHost;
class TStringList;

// The kind of the next login attempt.
extern TLoginType LoginType;
// The token of the graphics session (kept for the record; nothing here needs starting).
extern std::uint32_t GDIPToken;
// The server has logged the user in and verified the login.
extern bool isLoggedAndVerified;
// The three logs of the run: debug, query server, errors (made at start-up, freed at shutdown).
extern TStringList *ListDebugLog;
extern TStringList *ListTamsoLog;
extern TStringList *ListErrorLog;

// Runs the program over Args (the switches, the program file not among them) with Host as the
// main window, which becomes the application's main form; gives the exit code (0; 1 when the
// deployment file cannot be read, which an error box has told the user). ProgramFolder
// stands for the folder of the program file when given (tests keep their working folders
// apart). An exception that leaves it has run the shutdown steps that fit the point reached.
int ZephroMain(const QStringList &Args, IZephroHost &Host, const QString &ProgramFolder = QString());
