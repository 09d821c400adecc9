/*
 * Hands a diagnostic text to the installed hook or, without one, to stderr when NDEBUG is not
 * defined; one mutex guards the hook.
 */
#include "platform/DebugOutput.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

QMutex &HookMutex()
{
    static QMutex M;
    return M;
}

std::function<void(const QString &)> &Hook()
{
    static std::function<void(const QString &)> H;
    return H;
}

} // namespace

void OutputDebugString(const QString &Text)
{
    // Called as a copy outside the lock, so a hook may write a line or replace itself without
    // deadlock.
    std::function<void(const QString &)> H;
    {
        QMutexLocker Lock(&HookMutex());
        H = Hook();
    }
    if (H) {
        H(Text);
        return;
    }
#ifndef NDEBUG
    const QByteArray Line = Text.toUtf8();
    std::fprintf(stderr, "%s\n", Line.constData());
#endif
}

void SetOutputDebugStringHook(std::function<void(const QString &)> NewHook)
{
    QMutexLocker Lock(&HookMutex());
    Hook() = std::move(NewHook);
}
