/*
 * Turns a session-change message into its code or a log text by plain lookup, keeping no state
 * between calls.
 */
#include "program/startup/SessionInfo.h"

bool SessionInfoRegisterSessionNotification(HWND, std::uint32_t)
{
    return false;
}

bool SessionInfoUnRegisterSessionNotification(HWND)
{
    return false;
}

std::int32_t SessionInfoAppMessage(const TMessage &Msg, bool &)
{
    return Msg.Msg == WM_WTSSESSION_CHANGE ? std::int32_t(Msg.WParam) : -1;
}

QString SessionEventName(std::int32_t Event)
{
    static const char *const Names[] = {"WTS_CONSOLE_CONNECT", "WTS_CONSOLE_DISCONNECT", "WTS_REMOTE_CONNECT",
                                        "WTS_REMOTE_DISCONNECT", "WTS_SESSION_LOGON", "WTS_SESSION_LOGOFF",
                                        "WTS_SESSION_LOCK", "WTS_SESSION_UNLOCK", "WTS_SESSION_REMOTE_CONTROL"};
    // Codes start at 1 and the table at 0, so 7 picks Names[6], "WTS_SESSION_LOCK", while 0 and 10
    // give "WTS_Unknown". The upper bound must match the table's length, or the index runs past
    // its end.
    return Event >= 1 && Event <= 9 ? QString::fromLatin1(Names[Event - 1]) : QStringLiteral("WTS_Unknown");
}

QString SessionInfoAppMessageS(const TMessage &Msg, bool &Handled)
{
    Handled = false;
    if (Msg.Msg != WM_WTSSESSION_CHANGE)
        return QString();
    return SessionEventName(std::int32_t(Msg.WParam)) + u' ' + QString::number(std::int64_t(Msg.LParam));
}
