#pragma once
// The link and instance-channel targets' process: a GUI application whose main window is the
// tests' host double (it records the links it is asked to open), the user's runtime, data and
// config folders in a scratch folder, and this instance the owner of the link hand-over.
#include "FuzzSupport.h"

#include "fixtures/ZephroHostDouble.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroLink.h"
#include "program/startup/uZephro.h"

#include "platform/Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace fuzzsupport {

inline TZephroHostDouble &LinkOwner()
{
    static TZephroHostDouble *host = [] {
        for (const char *var : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const QString path = ScratchFolder() + u'/' + QString::fromLatin1(var).toLower();
            QDir().mkpath(path);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv(var, QFile::encodeName(path));
        }
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_link";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        auto *h = new TZephroHostDouble;
        GetParamsZephro(QStringList{}); // the production instance: it takes part
        if (RegisterZephroMessage() || !MainMessageZephro)
            std::abort();
        // The lock and the socket go before the scratch folder does.
        std::atexit([] { ResetZephroLink(); });
        return h;
    }();
    return *host;
}

// Processes the application's messages until Done, at most Ms.
template <typename F>
bool PumpUntil(F Done, int Ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Application->ProcessMessages();
        ::usleep(100);
    }
    return true;
}

} // namespace fuzzsupport
