#pragma once
// The start-up's waits: the dialogs and the shutdown keep the application's messages flowing
// while they wait for a thread, a timer or the server's answer.
#include "platform/Application.h"
#include "platform/Threads.h"

// Processes messages while Condition holds. Between two looks it waits for the next message, at
// most 100 ms (on the platform's clock): a state that a message sets ends the wait when that
// message has been handled, and one that a thread sets without a message within 100 ms.
template <typename F>
void WaitWhile(F Condition)
{
    while (Condition()) {
        Application->ProcessMessages();
        if (!Condition())
            break;
        Application->WaitForMessage(100);
    }
}
