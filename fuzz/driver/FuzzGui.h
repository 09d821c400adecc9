#pragma once
// The widget application of a target that makes windows, dialogs or PDF pages: made once,
// offscreen unless the environment names a platform, and kept for the life of the process.
#include <QApplication>

namespace fuzzsupport {

inline void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv); // lives for the process
}

} // namespace fuzzsupport
