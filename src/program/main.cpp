// zephro: the desktop client. The main block runs the program with the main window as its host;
// ParamList gives the switches (the program file not among them). SIGTERM and SIGINT close the
// window as its task-bar menu's "Zavřít" does, so the settings are saved and the server told.
#include "program/mainwindow/FormMainZephro.h"
#include "program/printing/PrintFilingSpisovka.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/dm.h"

#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

#include <cstdio>
#include <memory>

// With the leak checker built in (sanitizer builds): what Qt's font and bus libraries keep for the
// life of the process is no leak of the program's, nor is the C library resolver's query buffer of
// a reachability probe still resolving when the program ends, nor the flick recognizer Qt registers
// the first time a scroll box takes touch gestures (its gesture manager keeps it after the last
// box lets go).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:res_context_send\nleak:QScroller::grabGesture\n"
           "leak:libQt6WebEngineCore\n";
}
// The web engine's library frees some of its own objects through a base of another size (its
// fault, not the program's): the address checker would end the program at the first page closed.
extern "C" const char *__asan_default_options() { return "new_delete_type_mismatch=0"; }

int main(int argc, char **argv)
{
    UseOwnDpiScaling();
    // The embedded browsers' engine shares the application's OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication App(argc, argv);
    Application->Initialize();
    try {
        std::unique_ptr<TFormMainZephro> Window(new TFormMainZephro(nullptr));
        Window->AfterConstruction();
        // A report that asks for filing files its document in records management.
        InstallPrintFilingSpisovka();
        TFormMainZephro *Main = Window.get();
        SetTerminationRequest([Main](int) {
            // Before the message loop (the login) the window closes at once, as a close there does.
            Main->EndOnRequest();
        });
        const QStringList Args = ParamList();
        // Secrets given on the command line leave the process's argument memory at once.
        HideCommandLineValues({QStringLiteral("/p:"), QStringLiteral("/pin:"), QStringLiteral("/qpin:")});
        const int Code = ZephroMain(Args, *Window);
        SetTerminationRequest(nullptr);
        Window->BeforeDestruction();
        return Code;
    } catch (const Exception &E) {
        std::fprintf(stderr, "zephro: %s\n", E.Message.toLocal8Bit().constData());
    } catch (const std::exception &E) {
        std::fprintf(stderr, "zephro: %s\n", E.what());
    }
    return 1;
}
