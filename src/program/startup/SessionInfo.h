#pragma once
// The operating system's notices about the user's session (connect, disconnect, logon, logoff,
// lock, unlock, remote control) as texts for the debug log. Linux has no session notification
// that a window can register for: registering reports false and no notice ever arrives, so the
// main window logs no session lines; the texts are those of the session events' codes.
#include "platform/Messages.h"

#include <QString>

#include <cstdint>

// The notice's message and the events' codes.
constexpr UINT WM_WTSSESSION_CHANGE = 0x02B1;

// Always false here (see above).
bool SessionInfoRegisterSessionNotification(HWND Wnd, std::uint32_t dwFlags);
bool SessionInfoUnRegisterSessionNotification(HWND Wnd);
// The event code of a WM_WTSSESSION_CHANGE (its first argument), -1 for any other message.
std::int32_t SessionInfoAppMessage(const TMessage &Msg, bool &Handled);
// For WM_WTSSESSION_CHANGE the event's name, a blank and the session id (the second argument) in
// decimal ("WTS_Unknown" for an unknown event); empty for any other message. Handled := false.
QString SessionInfoAppMessageS(const TMessage &Msg, bool &Handled);
// The name of a session event's code.
QString SessionEventName(std::int32_t Event);
