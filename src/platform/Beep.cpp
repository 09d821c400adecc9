/*
 * Plays a tone through the installed hook if there is one, otherwise through the desktop bell
 * followed by a wait.
 */
#include "platform/Beep.h"

#include "platform/Threads.h"

#include <QApplication>

namespace {
TBeepHook &ToneHook()
{
    static TBeepHook Hook;
    return Hook;
}
} // namespace

bool Beep(std::uint32_t Frequency, std::uint32_t Duration)
{
    if (const TBeepHook &Hook = ToneHook()) {
        Hook(Frequency, Duration);
        return true;
    }
    if (Frequency > 0 && qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
    Sleep(Duration);
    return true;
}

TBeepHook SetBeepHook(TBeepHook Hook)
{
    // The old hook is moved out first, because the next line overwrites its slot.
    TBeepHook Previous = std::move(ToneHook());
    ToneHook() = std::move(Hook);
    return Previous;
}
