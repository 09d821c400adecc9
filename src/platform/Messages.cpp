/*
 * Keeps a process-wide table of window handles with their handlers and one queue of posted
 * messages, both under a single lock. Posting checks the handle and appends under that lock;
 * DispatchPostedMessages takes messages off the front on the main thread, offers each to the
 * application's hook and then calls the handler. Sending skips the queue and reaches the handler
 * directly, or through TThread::Synchronize from a worker. Handlers, hooks and drop callbacks run
 * with the lock released, so they may call back into these functions.
 */
#include "platform/Messages.h"

#include "platform/Application.h"
#include "platform/MainLoop.h"
#include "platform/Threads.h"
#include "platform/WindowTimersGone.h"

#include <QHash>

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct TWindow
{
    TWndMethod Method;
};

struct TPosted
{
    // The handle, not the window itself, is queued, so a waiting message does not keep its handler
    // alive.
    HWND Wnd = 0;
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    DWORD Time = 0;
    std::function<void()> OnDropped;
};

struct TWindowRegistry
{
    std::mutex Lock;
    // Shared ownership lets a delivery in progress keep its handler while DeallocateHWnd removes
    // the entry.
    std::unordered_map<HWND, std::shared_ptr<TWindow>> Windows;
    // Handles are never reused, so a stale handle stays dead.
    HWND NextHandle = 0x1000;
    std::deque<TPosted> Posted;
    QHash<QString, UINT> RegisteredMessages;
    UINT NextRegistered = WM_REGISTERED_FIRST;
};

TWindowRegistry &Registry()
{
    // Never destroyed: other threads may still post while the program exits.
    static auto *R = new TWindowRegistry;
    return *R;
}

std::shared_ptr<TWindow> FindWindow(HWND Wnd)
{
    TWindowRegistry &R = Registry();
    std::lock_guard Guard(R.Lock);
    auto It = R.Windows.find(Wnd);
    return It == R.Windows.end() ? nullptr : It->second;
}

// An exception ends here, so one failing callback does not keep DeallocateHWnd from running the
// remaining ones.
void RunDropped(const std::function<void()> &OnDropped) noexcept
{
    if (!OnDropped)
        return;
    try {
        OnDropped();
    } catch (...) {
        ZpMainLoop::ReportException();
    }
}

// Gives 0 when the window has no handler or the handler leaves Result alone. Exceptions pass
// through; each caller decides whether to report them.
LRESULT CallWindow(TWindow &Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage Message;
    Message.Msg = Msg;
    Message.WParam = WParam;
    Message.LParam = LParam;
    if (Window.Method)
        Window.Method(Message);
    return Message.Result;
}

} // namespace

HWND AllocateHWnd(TWndMethod Method)
{
    auto Window = std::make_shared<TWindow>();
    Window->Method = std::move(Method);
    TWindowRegistry &R = Registry();
    std::lock_guard Guard(R.Lock);
    const HWND Wnd = R.NextHandle++;
    R.Windows.emplace(Wnd, std::move(Window));
    return Wnd;
}

void DeallocateHWnd(HWND Wnd)
{
    if (Wnd == 0)
        return;
    // Callbacks are collected under the lock and run after it: the mutex is not recursive, so a
    // callback that posts or frees a window would otherwise deadlock.
    std::vector<std::function<void()>> Dropped;
    std::shared_ptr<TWindow> Window;
    {
        TWindowRegistry &R = Registry();
        std::lock_guard Guard(R.Lock);
        auto It = R.Windows.find(Wnd);
        if (It == R.Windows.end())
            return;
        // Moved out so that the handler's captured objects are not destroyed while the lock is
        // held; their destructors may call back in here.
        Window = std::move(It->second);
        R.Windows.erase(It);
        // Purging under the same lock as the removal leaves no gap in which PostMessage could
        // still queue something for this handle.
        for (auto P = R.Posted.begin(); P != R.Posted.end();) {
            if (P->Wnd == Wnd) {
                if (P->OnDropped)
                    Dropped.push_back(std::move(P->OnDropped));
                P = R.Posted.erase(P);
            } else {
                ++P;
            }
        }
    }
    for (const auto &D : Dropped)
        RunDropped(D);
    ZpWindowTimersGone(Wnd);
    // The handler (and what it captured) goes with the last delivery that still holds it.
}

bool IsWindow(HWND Wnd)
{
    return FindWindow(Wnd) != nullptr;
}

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Spares a worker the wait for the main thread when the handle is already unknown.
    if (!FindWindow(Wnd))
        return 0;
    // On the main thread an exception of the handler reaches the caller; on the path below it is
    // reported and the worker gets 0.
    if (IsMainThread()) {
        std::shared_ptr<TWindow> Window = FindWindow(Wnd);
        return Window ? CallWindow(*Window, Msg, WParam, LParam) : 0;
    }
    LRESULT Result = 0;
    TThread::Synchronize(TThread::CurrentThread(), [&] {
        // Looked up again: the window may have gone while the call waited.
        std::shared_ptr<TWindow> Window = FindWindow(Wnd);
        if (!Window)
            return;
        try {
            Result = CallWindow(*Window, Msg, WParam, LParam);
        } catch (...) {
            ZpMainLoop::ReportException();
        }
    });
    return Result;
}

bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return PostMessage(Wnd, Msg, WParam, LParam, nullptr);
}

bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, std::function<void()> OnDropped)
{
    // The time of posting, not of delivery; it travels with the message into TMsg.
    const DWORD Time = GetTickCount();
    bool Queued = false;
    {
        TWindowRegistry &R = Registry();
        std::lock_guard Guard(R.Lock);
        if (R.Windows.find(Wnd) != R.Windows.end()) {
            // OnDropped is moved only on this branch, so the failure path below still has it to
            // run.
            R.Posted.push_back(TPosted{Wnd, Msg, WParam, LParam, Time, std::move(OnDropped)});
            Queued = true;
        }
    }
    if (!Queued) {
        RunDropped(OnDropped);
        return false;
    }
    ZpMainLoop::Wake();
    return true;
}

UINT RegisterWindowMessage(const QString &Name)
{
    if (Name.isEmpty())
        return 0;
    // The case-folded name is the key, so "Refresh" and "REFRESH" share one number.
    const QString Key = Name.toCaseFolded();
    TWindowRegistry &R = Registry();
    std::lock_guard Guard(R.Lock);
    auto It = R.RegisteredMessages.constFind(Key);
    if (It != R.RegisteredMessages.constEnd())
        return It.value();
    // Numbers run from 0xC000 to 0xFFFF, which makes 16384 names. UINT has 32 bits, so the counter
    // can rest at 0x10000 without wrapping; names registered earlier are still answered above.
    if (R.NextRegistered > 0xFFFF)
        return 0; // the range is exhausted, as the platform answers
    const UINT Msg = R.NextRegistered++;
    R.RegisteredMessages.insert(Key, Msg);
    return Msg;
}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

int DispatchPostedMessages()
{
    if (!IsMainThread())
        return 0;
    CheckSynchronize();
    TWindowRegistry &R = Registry();
    std::size_t Budget;
    {
        std::lock_guard Guard(R.Lock);
        // With three messages waiting and a handler that posts a fourth, three are taken now and
        // the fourth is left for the next round.
        Budget = R.Posted.size();
    }
    // Only what was waiting at the start, so a handler that posts again cannot starve the loop.
    int Delivered = 0;
    while (Budget-- > 0) {
        TPosted P;
        std::shared_ptr<TWindow> Window;
        {
            // Messages are taken one at a time rather than as a batch, so a handler that destroys
            // a window still drops that window's later messages.
            std::lock_guard Guard(R.Lock);
            // The queue can be shorter than Budget says: a handler may have destroyed a window or
            // dispatched messages itself.
            if (R.Posted.empty())
                break;
            P = std::move(R.Posted.front());
            R.Posted.pop_front();
            auto It = R.Windows.find(P.Wnd);
            if (It != R.Windows.end())
                Window = It->second;
        }
        if (!Window) {
            RunDropped(P.OnDropped);
            continue;
        }
        // Counted before the call, so a message that the hook handles or whose handler throws
        // counts as delivered too.
        ++Delivered;
        try {
            bool Handled = false;
            TMsg Msg{P.Wnd, P.Msg, P.WParam, P.LParam, P.Time};
            if (Application && Application->OnMessage) {
                // A copy: the hook may replace itself.
                TMessageEvent Hook = Application->OnMessage;
                Hook(Msg, Handled);
            }
            // The values are read back from Msg after the hook; the receiver remains the window
            // found above.
            if (!Handled)
                CallWindow(*Window, Msg.message, Msg.wParam, Msg.lParam);
        } catch (...) {
            ZpMainLoop::ReportException();
        }
        // Calls that workers handed over meanwhile go before the next posted message.
        CheckSynchronize();
    }
    // Messages left over need a fresh wake-up, since the one from their posting may already be
    // spent.
    if (PostedMessageCount() > 0)
        ZpMainLoop::Wake();
    return Delivered;
}

int PostedMessageCount()
{
    TWindowRegistry &R = Registry();
    std::lock_guard Guard(R.Lock);
    return static_cast<int>(R.Posted.size());
}

bool PeekMessage(TMsg &Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax, UINT RemoveMsg)
{
    if (RemoveMsg != PM_NOREMOVE)
        return false;
    // Only both limits at 0 lift the filter. With 0x0400 and 0 no number fits, as it would have to
    // be at least 0x0400 and at most 0.
    const bool AnyNumber = MsgFilterMin == 0 && MsgFilterMax == 0;
    TWindowRegistry &R = Registry();
    std::lock_guard Guard(R.Lock);
    for (const TPosted &P : R.Posted) {
        if (Wnd != 0 && P.Wnd != Wnd)
            continue;
        if (!AnyNumber && (P.Msg < MsgFilterMin || P.Msg > MsgFilterMax))
            continue;
        Msg = TMsg{P.Wnd, P.Msg, P.WParam, P.LParam, P.Time};
        return true;
    }
    return false;
}
