#pragma once
// A pointer at rest. Whatever can put the pointer somewhere else relative to the program's
// controls reaches the program as an event: the pointer's own moves, entries and leaves (the
// display server reports them, for another client's window or grab too), buttons, the wheel, a
// drag, a window going inactive, and a control moved, resized, shown, hidden or restacked. A
// watch that would ask the display server for the pointer on a timer can sleep between such
// events: asking again before one arrives gives the same answer.
#include <QObject>

#include <functional>

// Wake runs once, on the user-interface thread, at the next such event (as it is delivered,
// before the control it is meant for sees it). One call waits per Context: a new one replaces
// it. Destroying Context first drops the call. Without a GUI application nothing wakes it.
void WhenPointerMayHaveMoved(QObject *Context, std::function<void()> Wake);

// Drops Context's waiting call (an object being destroyed, before its parts go).
void ForgetPointerRestWake(QObject *Context);

// The calls waiting (tests).
int PointerRestSleepers();
