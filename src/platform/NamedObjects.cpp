// Named shared objects on POSIX shared memory.
#include "platform/NamedObjects.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The objects' own initialisation: 0 none, 1 being set up, 2 ready.
constexpr uint32_t cReady = 2;

// Gives the absolute time that the pthread timed calls expect; a negative time-out counts as 0.
// For 1500 ms at a clock reading of 10 s and 700000000 ns, Ns is 1200000000, so the result is 12 s
// and 200000000 ns: one second from the whole part, one from the carry. Without the carry tv_nsec
// could pass its limit and the calls would refuse it.
timespec Deadline(clockid_t Clock, int TimeOutMs)
{
    timespec T{};
    clock_gettime(Clock, &T);
    const long long Ns = (long long)T.tv_nsec + (long long)std::max(TimeOutMs, 0) % 1000 * 1000000LL;
    T.tv_sec += std::max(TimeOutMs, 0) / 1000 + Ns / 1000000000LL;
    T.tv_nsec = long(Ns % 1000000000LL);
    return T;
}

// Waits until the creator has set the object up (it does so right after creating it); a creator
// that died before that leaves an object nobody can use, refused after five seconds.
void AwaitReady(std::atomic<uint32_t> &State)
{
    // The monotonic clock keeps the five seconds unaffected by changes to the system time.
    const timespec Limit = Deadline(CLOCK_MONOTONIC, 5000);
    while (State.load(std::memory_order_acquire) != cReady) {
        timespec Now{};
        clock_gettime(CLOCK_MONOTONIC, &Now);
        if (Now.tv_sec > Limit.tv_sec || (Now.tv_sec == Limit.tv_sec && Now.tv_nsec >= Limit.tv_nsec))
            throw ENamedObjectError(QStringLiteral("Waiting for the object's set-up"), ETIMEDOUT);
        // Polls every 0.1 ms, as there is no shared object to wait on before the set-up is done.
        const timespec Pause{0, 100000};
        nanosleep(&Pause, nullptr);
    }
}

// Process-shared lets every process that maps the memory lock it. Robust makes the next locker get
// EOWNERDEAD when an owner died, instead of waiting forever.
void InitRobustMutex(pthread_mutex_t *M)
{
    pthread_mutexattr_t A;
    pthread_mutexattr_init(&A);
    pthread_mutexattr_setpshared(&A, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&A, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(M, &A);
    pthread_mutexattr_destroy(&A);
}

} // namespace

ENamedObjectError::ENamedObjectError(const QString &AOperation, int AErrorCode) : FOperation(AOperation), FErrorCode(AErrorCode)
{
    // The text is built once and kept as bytes, because what() hands out a pointer into it.
    FWhat = (FOperation + QStringLiteral(": ") + ErrorText()).toUtf8();
}

QString ENamedObjectError::ErrorText() const
{
    return QString::fromLocal8Bit(std::strerror(FErrorCode));
}

// ---- mapping -----------------------------------------------------------------------------------

TNamedMapping::TNamedMapping(const QString &Name, std::size_t Size) : FName(Name), FSize(Size)
{
    const QByteArray N = Name.toUtf8();
    // O_EXCL lets exactly one process create the name. FCreated then tells the mutex and event
    // classes which side initialises the memory and which waits.
    int Fd = shm_open(N.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    FCreated = Fd >= 0;
    if (Fd < 0 && errno == EEXIST)
        Fd = shm_open(N.constData(), O_RDWR | O_CLOEXEC, 0600);
    if (Fd < 0)
        throw ENamedObjectError(QStringLiteral("shm_open ") + Name, errno);
    struct stat St{};
    const bool Stated = fstat(Fd, &St) == 0;
    if (!Stated || St.st_uid != geteuid() || (St.st_mode & 0077) != 0) {
        // Another user's object (or one open to others) is not ours to use.
        const int Error = Stated ? EACCES : errno;
        close(Fd);
        throw ENamedObjectError(QStringLiteral("shm_open ") + Name, Error);
    }
    // Bytes added by ftruncate read as zero, so a new object's State starts at 0 and openers wait.
    // An opener may get here before the creator has sized the object; whoever comes first grows
    // it. A larger object is not shrunk.
    if (std::size_t(St.st_size) < Size && ftruncate(Fd, off_t(Size)) != 0) {
        const int Error = errno;
        close(Fd);
        throw ENamedObjectError(QStringLiteral("ftruncate ") + Name, Error);
    }
    FMemory = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
    // errno is saved before close can change it. The mapping remains valid without the descriptor.
    const int Error = errno;
    close(Fd);
    if (FMemory == MAP_FAILED) {
        FMemory = nullptr;
        throw ENamedObjectError(QStringLiteral("mmap ") + Name, Error);
    }
}

// Only this process's view goes. The name and contents stay until Unlink, so a later opener finds
// the object already set up.
TNamedMapping::~TNamedMapping()
{
    if (FMemory)
        munmap(FMemory, FSize);
}

void TNamedMapping::Unlink(const QString &Name)
{
    shm_unlink(Name.toUtf8().constData());
}

// ---- mutex -------------------------------------------------------------------------------------

struct TNamedMutex::TShared
{
    // Lies directly in shared memory and no constructor runs for it; the zeroed bytes are its
    // starting state. Processes sharing a name must agree on this layout.
    std::atomic<uint32_t> State;
    pthread_mutex_t Mutex;
};

TNamedMutex::TNamedMutex(const QString &Name) : FMapping(std::make_unique<TNamedMapping>(Name, sizeof(TShared)))
{
    FShared = static_cast<TShared *>(FMapping->Memory());
    if (FMapping->Created()) {
        InitRobustMutex(&FShared->Mutex);
        // Stored last, with release order, to pair with the acquire load in AwaitReady: whoever
        // sees cReady also sees the initialised mutex.
        FShared->State.store(cReady, std::memory_order_release);
    } else {
        AwaitReady(FShared->State);
    }
}

// The pthread mutex is not destroyed here, since other processes may still be using it.
TNamedMutex::~TNamedMutex() = default;

const QString &TNamedMutex::Name() const
{
    return FMapping->Name();
}

bool TNamedMutex::Get(int TimeOutMs)
{
    // pthread_mutex_timedlock measures against the real-time clock, so the deadline must come from
    // that one.
    const timespec T = Deadline(CLOCK_REALTIME, TimeOutMs);
    const int R = pthread_mutex_timedlock(&FShared->Mutex, &T);
    if (R == EOWNERDEAD) {
        // Abandoned: usable again from now on, but this wait does not count.
        pthread_mutex_consistent(&FShared->Mutex);
        // The mutex must be marked consistent before this unlock; otherwise it would become
        // permanently unusable.
        pthread_mutex_unlock(&FShared->Mutex);
        return false;
    }
    return R == 0;
}

void TNamedMutex::Release()
{
    // To be called by the thread whose Get answered true, as a pthread mutex belongs to the thread
    // that locked it.
    pthread_mutex_unlock(&FShared->Mutex);
}

// ---- event -------------------------------------------------------------------------------------

struct TNamedEvent::TShared
{
    std::atomic<uint32_t> State;
    pthread_mutex_t Mutex;
    pthread_cond_t Cond;
    // Holds the event's actual state, guarded by Mutex; the condition variable only wakes waiters
    // to look at it.
    uint32_t Signalled;
};

namespace {

// Locks the event's mutex; one left by a dead process is taken over.
void LockEvent(pthread_mutex_t *M)
{
    // Taking over is enough because the guarded state is one flag, which a dying process cannot
    // leave half changed.
    if (pthread_mutex_lock(M) == EOWNERDEAD)
        pthread_mutex_consistent(M);
}

} // namespace

TNamedEvent::TNamedEvent(const QString &Name) : FMapping(std::make_unique<TNamedMapping>(Name, sizeof(TShared)))
{
    FShared = static_cast<TShared *>(FMapping->Memory());
    if (FMapping->Created()) {
        InitRobustMutex(&FShared->Mutex);
        pthread_condattr_t A;
        pthread_condattr_init(&A);
        pthread_condattr_setpshared(&A, PTHREAD_PROCESS_SHARED);
        // Must match the clock that Wait uses for its deadline.
        pthread_condattr_setclock(&A, CLOCK_MONOTONIC);
        pthread_cond_init(&FShared->Cond, &A);
        pthread_condattr_destroy(&A);
        FShared->Signalled = 0;
        FShared->State.store(cReady, std::memory_order_release);
    } else {
        AwaitReady(FShared->State);
    }
}

TNamedEvent::~TNamedEvent() = default;

const QString &TNamedEvent::Name() const
{
    return FMapping->Name();
}

void TNamedEvent::Signal()
{
    LockEvent(&FShared->Mutex);
    // The flag stays set if nobody waits yet. Two signals before one Wait count as one.
    FShared->Signalled = 1;
    pthread_cond_signal(&FShared->Cond);
    pthread_mutex_unlock(&FShared->Mutex);
}

void TNamedEvent::Reset()
{
    LockEvent(&FShared->Mutex);
    FShared->Signalled = 0;
    pthread_mutex_unlock(&FShared->Mutex);
}

bool TNamedEvent::Wait(int TimeOutMs)
{
    const timespec T = Deadline(CLOCK_MONOTONIC, TimeOutMs);
    LockEvent(&FShared->Mutex);
    int R = 0;
    // The flag is tested before sleeping and after each wake-up, so an earlier signal returns at
    // once and a spurious wake-up goes back to waiting.
    while (!FShared->Signalled && R != ETIMEDOUT) {
        R = pthread_cond_timedwait(&FShared->Cond, &FShared->Mutex, &T);
        // Waking locks the mutex again, so a dead owner can show up here as well; after the
        // takeover the flag is simply tested again.
        if (R == EOWNERDEAD) {
            pthread_mutex_consistent(&FShared->Mutex);
            R = 0;
        }
    }
    // The flag decides, not R: a signal that arrives just as the time runs out still counts.
    const bool Got = FShared->Signalled != 0;
    FShared->Signalled = 0;
    pthread_mutex_unlock(&FShared->Mutex);
    return Got;
}
