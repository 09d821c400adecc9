/*
 * Carries termination signals from the handler to the event loop. The handler puts the signal
 * number into a pipe as one byte, and a notifier on the read end passes it to the stored request.
 * The pipe is made once and kept when the request is removed.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};
std::function<void(int)> gRequest;
std::unique_ptr<QSocketNotifier> gNotifier;

extern "C" void OnTerminationSignal(int Signal)
{
    // The handler may interrupt code that is about to read errno.
    const int Saved = errno;
    const unsigned char Byte = static_cast<unsigned char>(Signal);
    // Nothing else is safe in a signal handler; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t N = ::write(gPipe[1], &Byte, 1);
    errno = Saved;
}

void SetHandlers(void (*Handler)(int))
{
    struct sigaction Action {};
    Action.sa_handler = Handler;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &Action, nullptr);
    sigaction(SIGINT, &Action, nullptr);
}

} // namespace

void SetTerminationRequest(std::function<void(int Signal)> Request)
{
    if (!Request) {
        // The handlers go first, before what they feed is taken down.
        SetHandlers(SIG_DFL);
        gNotifier.reset();
        gRequest = nullptr;
        return;
    }
    gRequest = std::move(Request);
    if (gPipe[0] < 0) {
        if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
    }
    if (!gNotifier) {
        gNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
        QObject::connect(gNotifier.get(), &QSocketNotifier::activated, [] {
            unsigned char Byte = 0;
            // The pipe does not block, so read fails once it is empty and ends the loop.
            while (::read(gPipe[0], &Byte, 1) == 1)
                if (gRequest)
                    gRequest(int(Byte));
        });
    }
    // Comes last: the handler needs an open pipe.
    SetHandlers(OnTerminationSignal);
}
