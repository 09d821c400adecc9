#pragma once
// Known folders (XDG user and base folders), the running program's file and folder, the
// temporary folder, and the user and host names. Every folder path ends with "/".
#include <QString>

#include <functional>

enum class TKnownFolder {
    kfProfile,        // the home folder
    kfDocuments,
    kfDesktop,
    kfDownloads,
    kfPictures,
    kfRoamingAppData, // $XDG_CONFIG_HOME (~/.config)
    kfLocalAppData,   // $XDG_CACHE_HOME (~/.cache)
    kfAppData,        // $XDG_DATA_HOME (~/.local/share)
    kfTemp,
    kfLocalState      // $XDG_STATE_HOME (~/.local/state)
};

// The folder with a trailing "/"; a user folder that is not configured falls back to the
// home folder, as the XDG rules say.
QString GetKnownFolderPath(TKnownFolder Folder);

// The full path of the running program file (from /proc/self/exe).
QString GetProgramFileName();
// Its folder, with a trailing "/".
QString GetProgramDirectory();
// $TMPDIR or "/tmp", with a trailing "/".
QString GetTempPath();
// The name of the effective user (from the password database, else $USER or $LOGNAME).
QString GetCurrentUserName();
// The host name as the system reports it.
QString GetComputerName();

// True when the folder is the user's own, neither group nor others may change it, and every
// folder above it belongs to the user or the super-user and may be changed by no one else (a
// sticky folder such as /tmp aside): what lies in it no one else can have put or changed there.
// Why says otherwise.
bool IsPrivateFolder(const QString &Path, QString *Why = nullptr);
// The same, except that the folder itself may belong to the super-user too (an installation):
// nobody but the user or the super-user can have put or changed what lies in it.
bool IsTrustedFolder(const QString &Path, QString *Why = nullptr);
// Makes the folder and its missing parents (each 0700); a folder of the user's own that others
// may use loses their rights. True when it is private afterwards (IsPrivateFolder).
bool ForcePrivateFolder(const QString &Path, QString *Why = nullptr);
// Makes the folder with every missing parent. Empty when the folder stands, else why it cannot be
// made, in the program's language (SystemErrorText).
QString MakeFolder(const QString &Folder);


// Empties the folder open at Fd: sub-folders first (emptied, then removed), then every other
// entry; an entry for which Keep answers true stays, with what it holds. A symbolic link is an
// entry like a file: unlinking removes the link, never its target. Every failure is passed over.
void EmptyFolderAt(int Fd, const std::function<bool(const char *Name)> &Keep = {});
