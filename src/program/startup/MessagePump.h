#pragma once
// The start-up's waits: the dialogs and the shutdown keep the application's messages flowing
// while they wait for a thread, a timer or the server's answer.
#include "platform/Application.h"
#include "platform/Threads.h"

// Processes messages and sleeps 100 ms (on the platform's clock) while Condition holds.
template <typename F>
void WaitWhile(F Condition)
{
    while (Condition()) {
        Application->ProcessMessages();
        Sleep(100);
    }
}
