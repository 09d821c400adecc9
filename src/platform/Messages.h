#pragma once
// Window messages between the objects of the program. A window here is only a handle with a
// message handler; every window belongs to the user-interface thread. SendMessage runs the
// handler at once (from another thread it waits until the user-interface thread ran it);
// PostMessage queues the message for the user-interface thread's event loop, in posting order.
#include <QString>

#include <cstdint>
#include <functional>

using HWND = std::uintptr_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using DWORD = std::uint32_t;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;
// The numbers that RegisterWindowMessage gives start here.
constexpr UINT WM_REGISTERED_FIRST = 0xC000;

struct TMessage
{
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// A message as the application's message loop takes it from the queue.
struct TMsg
{
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
};

// A window's handler: reads the message and sets its Result.
using TWndMethod = std::function<void(TMessage &Message)>;

// Makes a window without a visible form and gives its handle (never 0, never reused).
HWND AllocateHWnd(TWndMethod Method);
// Destroys the window: later SendMessage answers 0, messages still queued for it are dropped.
// A handler that runs at that moment finishes normally.
void DeallocateHWnd(HWND Wnd);
bool IsWindow(HWND Wnd);

// Calls the window's handler and gives its Result; 0 for an unknown window. From a thread other
// than the user-interface thread it waits until that thread ran the handler; an exception of
// the handler is then reported through the application's exception handler there.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
// Queues the message; false (and nothing queued) for an unknown window.
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
// As above; OnDropped runs instead of delivery when the window is destroyed before the message
// reached it (or when the message could not be queued), so that data the parameters point to
// can be freed. It runs on the thread that destroys the window or on the caller's.
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, std::function<void()> OnDropped);

// The same name gives the same number for the life of the process; numbers from 0xC000 up.
// Names are compared without regard to case. An empty name gives 0.
UINT RegisterWindowMessage(const QString &Name);

// The answer of a window to a message it does not handle.
LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// Delivers the posted messages waiting now (and the synchronised calls of worker threads) on
// the user-interface thread; gives the number of posted messages delivered. The event loop
// does this by itself; Application->ProcessMessages calls it too.
int DispatchPostedMessages();
// The number of posted messages waiting for delivery.
int PostedMessageCount();

constexpr UINT PM_NOREMOVE = 0x0000;
// Looks at the posted queue without taking anything from it (only PM_NOREMOVE is known): true
// and Msg filled with the first message for Wnd (any window for 0) whose number lies within
// MsgFilterMin .. MsgFilterMax (both 0: any number).
bool PeekMessage(TMsg &Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax, UINT RemoveMsg);
