#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>

#include <utility>

namespace {
TShellOpenHook &Hook()
{
    static TShellOpenHook H;
    return H;
}
} // namespace

TShellOpenHook SetShellOpenHook(TShellOpenHook Value)
{
    return std::exchange(Hook(), std::move(Value));
}

bool ShellOpen(const QUrl &URL)
{
    if (!URL.isValid() || URL.isEmpty())
        return false;
    // A copy: the hook may replace itself while it answers.
    if (const TShellOpenHook H = Hook())
        return H(URL);
    return QDesktopServices::openUrl(URL);
}

bool ShellOpen(const QString &PathOrURL)
{
    if (PathOrURL.isEmpty())
        return false;
    const QUrl URL(PathOrURL, QUrl::StrictMode);
    // "C:" or no scheme at all is a path; so is anything that starts with a slash.
    if (PathOrURL.startsWith(u'/') || URL.scheme().size() < 2)
        return ShellOpen(QUrl::fromLocalFile(QFileInfo(PathOrURL).absoluteFilePath()));
    return ShellOpen(URL);
}
