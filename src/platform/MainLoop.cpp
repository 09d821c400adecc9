#include "platform/MainLoop.h"

#include "platform/Application.h"
#include "platform/Messages.h"
#include "platform/Threads.h"

#include <QCoreApplication>

#include <atomic>

namespace {

// One wake-up in flight at a time: the delivery it runs takes everything queued up to then.
std::atomic<bool> GWakePending{false};

} // namespace

void ZpMainLoop::Wake()
{
    QCoreApplication *App = QCoreApplication::instance();
    if (!App)
        return;
    if (GWakePending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        App,
        [] {
            GWakePending.store(false);
            DispatchPostedMessages();
        },
        Qt::QueuedConnection);
}

void ZpMainLoop::ReportException() noexcept
{
    CallApplicationHandleException(nullptr);
}
