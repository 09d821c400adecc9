#pragma once
// Known folders (XDG user and base folders), the running program's file and folder, the
// temporary folder, and the user and host names. Every folder path ends with "/".
#include <QString>

enum class TKnownFolder {
    kfProfile,        // the home folder
    kfDocuments,
    kfDesktop,
    kfDownloads,
    kfPictures,
    kfRoamingAppData, // $XDG_CONFIG_HOME (~/.config)
    kfLocalAppData,   // $XDG_CACHE_HOME (~/.cache)
    kfAppData,        // $XDG_DATA_HOME (~/.local/share)
    kfTemp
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

