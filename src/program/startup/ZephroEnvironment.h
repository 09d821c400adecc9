#pragma once
// The program's working folders (the user's own, in private folders of the XDG cache and state
// folders; "Lang" beside the program file), their clean-up, the preparation of the process's
// surroundings before any window is shown, and the small environment queries that other parts
// of the shell use (automatic logon switch, installed browser runtime, Caps Lock, running
// instances, the hard end of the program).
#include "platform/Messages.h"

#include <QString>

#include <cstdint>
#include <functional>

class TScreen;

// The program's folder, without a trailing separator.
extern QString xDirMain;
// The working folders ("Temp" is DiskDirTemp of uDef): "Lang" is xDirMain, "/" and the name;
// "Lib", "Temp", "Update" and "CustomCache" lie in the user's cache folder, "Log" in the user's
// state folder, each below cStateFolderName and made for the user alone (0700). DiskDirTemp is
// this instance's own folder below "Temp" (see TInstanceFolder).
extern QString DiskDirLang;
extern QString DiskDirLib;
extern QString DiskDirLog;
extern QString DiskDirUpdate;
extern QString DiskDirCache;
inline constexpr char16_t cStateFolderName[] = u"zephro";
// This instance owns the hand-over of links (the link hand-over sets it).
extern bool MainMessageZephro;

// AppVerThread (uZephroVer) none, MainMessageZephro off, xDirMain the program's folder.
void InitializeZephroVariables();
// Sets the six folder paths and creates each folder that does not exist (the user's own ones
// private, 0700); a folder that cannot be created stays missing, without an error. Claims this
// instance's temporary folder below "Temp" (the shared folder itself when that fails).
void CreateSysDirs();
// Why no file can be made in Folder, for the user: the part of its path that is no folder, or the
// system's reason why the folder (or the first missing folder on its path) cannot be made or
// written. Empty when a file can be made there after all.
QString WorkFolderProblem(const QString &Folder);
// Deletes the file "libssl32.dll" left in the program's folder by old versions.
void DeleteOldZephroFiles();
// Writes the embedded browser's feature values for the program file into the keys that exist
// already (every error swallowed). Window ghosting has no counterpart here.
void InitializeOSParametersForApplication();
// The core font from "/i:" and the screen's pixels per inch from "/ppi:" (zoom 1.0), else from
// the primary monitor (zoom = its DPI / 96).
void SetupFontAndPPI();
// Sets the screen object's pixels per inch without any other effect.
void CallScreenSetPPI(TScreen *Screen, std::int32_t NewValue);
// Deletes the loaded copies of module libraries ("~*" in DiskDirLib), ignoring failures.
void KillTempDLL();
// Removes the temporary folders of instances that have ended. When this is the only running
// instance also what lies loose in "Temp" (the folders of instances still running stay), and
// empties "Update" when its path holds "TEMP" (see KillDirectory).
void DeleteTemps();
// Removes this instance's temporary folder with all it holds (at the program's end).
void ReleaseTempFolder();
// The number of running processes whose program file is this program's file (same full path).
std::int32_t CntZephro();
// The full path of a process's program file; empty when it cannot be read.
QString ProcessFileName(std::uint32_t Pid);
// Runs what the PDF-signing layer registered to release before the program ends.
void CleanupBeforeExit();
// The PDF-signing layer (reports, printing and signing) registers its release of global objects
// here; CleanupBeforeExit runs them in reverse order, once.
void RegisterCleanupBeforeExit(std::function<void()> Cleanup);
// True when HKEY_CURRENT_USER\Software\Zephro\Global holds DisableAutoRun = 1; false when the
// key or the value is missing or on any registry error.
bool IsAutoRunDisabled();
// The version of the installed embedded-browser runtime ("pv" of its updater's key, per user
// before per machine, native before 32-bit), or empty.
QString CheckWebView2();
// Under HKEY_LOCAL_MACHINE (aLocalMachine) or HKEY_CURRENT_USER: aVersion := the value "pv" of
// the key aPath (emptied first); true when it is not empty. Registry errors pass on.
bool CheckInstalledRuntimeRegEntry(bool aLocalMachine, const QString &aPath, QString &aVersion);
// True while Caps Lock is toggled on.
bool GetCAPSLOCK();
// Asks the window to close and gives it up to 5 s to go; when it still exists, this process
// (which owns every window) ends with exit code 0. A call made while another one waits does
// nothing: the process is ending already.
void KillProcess(HWND hWindowHandle);
