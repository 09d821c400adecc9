// zephro: the desktop client. The main block runs the program with the login splash standing in
// for the main window; ParamList gives the switches (the program file not among them).
#include "program/startup/ZephroMain.h"
#include "program/startup/ZephroSplash.h"

#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "platform/Exceptions.h"

#include <QApplication>

#include <cstdio>
#include <memory>

// With the leak checker built in (sanitizer builds): what Qt's font and bus libraries keep for the
// life of the process is no leak of the program's, nor is the C library resolver's query buffer of
// a reachability probe still resolving when the program ends.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:res_context_send\n";
}

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    Application->Initialize();
    try {
        std::unique_ptr<TZephroSplash> Splash(new TZephroSplash(nullptr));
        Splash->AfterConstruction();
        const QStringList Args = ParamList();
        // Secrets given on the command line leave the process's argument memory at once.
        HideCommandLineValues({QStringLiteral("/p:"), QStringLiteral("/pin:"), QStringLiteral("/qpin:")});
        const int Code = ZephroMain(Args, *Splash);
        Splash->BeforeDestruction();
        return Code;
    } catch (const Exception &E) {
        std::fprintf(stderr, "zephro: %s\n", E.Message.toLocal8Bit().constData());
    } catch (const std::exception &E) {
        std::fprintf(stderr, "zephro: %s\n", E.what());
    }
    return 1;
}
