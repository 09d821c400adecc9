#pragma once
// A program as the user's handler of a link scheme, the freedesktop way: a desktop entry in the
// user's applications folder ($XDG_DATA_HOME/applications) that takes the link as its argument,
// made the default for "x-scheme-handler/<scheme>" in the user's mimeapps.list
// ($XDG_CONFIG_HOME). Only the user's own files are written, each replaced whole.
#include <QString>

struct TSchemeHandler
{
    QString Scheme;     // "zephro"
    QString DesktopId;  // "zephro-url-handler.desktop"
    QString Name;       // shown by the desktop
    QString Program;    // full path of the program file
};

// Writes both files; false when either could not be written (the other may stand).
bool RegisterSchemeHandler(const TSchemeHandler &Handler);
// The Exec line's quoting of one argument (desktop entry rules, then the value's escapes).
QString DesktopExecQuote(const QString &Argument);
// The user's folders the two files go to.
QString UserApplicationsFolder();
QString UserMimeAppsFile();
