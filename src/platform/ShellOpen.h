#pragma once
// The shell's "open" of a file or a link: the desktop opens it in the program the user chose for
// its type (QDesktopServices). Tests put a hook in place that records what would be opened.
#include <QString>
#include <QUrl>

#include <functional>

// A local file (an absolute or relative path, or a file: URL) or a URL with a scheme of two or
// more letters. True when the desktop (or the hook) took it.
bool ShellOpen(const QString &PathOrURL);
bool ShellOpen(const QUrl &URL);

// Replaces the opening (none: the desktop again) and gives the hook that was in force. The hook
// gets the URL that would be opened (a local file as a file: URL).
using TShellOpenHook = std::function<bool(const QUrl &URL)>;
TShellOpenHook SetShellOpenHook(TShellOpenHook Hook);
