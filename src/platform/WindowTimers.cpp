// Window timers over the plain timer; see WindowTimers.h.
#include "platform/WindowTimers.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/OutOfResources.h"
#include "platform/Threads.h"
#include "platform/WindowTimersGone.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace {

using TTimerKey = std::pair<HWND, UINT_PTR>;

// The timers of every window; user-interface thread only.
std::map<TTimerKey, std::unique_ptr<TTimer>> &Timers()
{
    static auto *Map = new std::map<TTimerKey, std::unique_ptr<TTimer>>;
    return *Map;
}

void Tick(HWND Wnd, UINT_PTR ID)
{
    // A window that went without killing its timers takes them with it now.
    if (!IsWindow(Wnd)) {
        KillTimer(Wnd, ID);
        return;
    }
    SendMessage(Wnd, WM_TIMER, WPARAM(ID), 0);
}

} // namespace

UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse)
{
    if (!IsMainThread() || !IsWindow(Wnd))
        throw EOutOfResources(QString::fromLatin1(SNoTimers));
    Elapse = std::clamp(Elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    std::unique_ptr<TTimer> &T = Timers()[{Wnd, IDEvent}];
    if (!T)
        T = std::make_unique<TTimer>();
    // Off first, so that an equal elapse restarts the count too.
    T->SetEnabled(false);
    T->SetInterval(Elapse);
    T->SetOnTimer([Wnd, IDEvent](TObject *) { Tick(Wnd, IDEvent); });
    T->SetEnabled(true);
    return IDEvent == 0 ? 1 : IDEvent;
}

bool KillTimer(HWND Wnd, UINT_PTR IDEvent)
{
    if (!IsMainThread())
        return false;
    auto &Map = Timers();
    auto It = Map.find({Wnd, IDEvent});
    if (It == Map.end())
        return false;
    // Taken out of the map first: the timer may be the one that is firing now, and its
    // destructor copes with that.
    std::unique_ptr<TTimer> Gone = std::move(It->second);
    Map.erase(It);
    return true;
}

int WindowTimerCount(HWND Wnd)
{
    if (!IsMainThread())
        return 0;
    const auto &Map = Timers();
    return int(std::count_if(Map.begin(), Map.end(), [Wnd](const auto &E) { return E.first.first == Wnd; }));
}

void ZpWindowTimersGone(HWND Wnd)
{
    if (!IsMainThread())
        return; // its ticks find the window gone and end the timers then
    auto &Map = Timers();
    for (auto It = Map.lower_bound({Wnd, 0}); It != Map.end() && It->first.first == Wnd;) {
        std::unique_ptr<TTimer> Gone = std::move(It->second);
        It = Map.erase(It);
    }
}
