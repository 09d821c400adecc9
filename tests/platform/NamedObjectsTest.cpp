// Named shared objects: a mapping two openers share, modes and foreign objects refused, a mutex
// whose owner died, and the auto-reset event across threads.
#include "platform/NamedObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A name of this test process, removed again at the end.
class TScopedName
{
public:
    // The process id keeps test runs going on at the same time apart. Unlinking first removes an
    // object left by an earlier process with the same id that died before its destructor ran.
    explicit TScopedName(const char *Base)
        : FName(QStringLiteral("/zptest_%1_%2").arg(getpid()).arg(QString::fromUtf8(Base)))
    {
        TNamedMapping::Unlink(FName);
    }
    ~TScopedName() { TNamedMapping::Unlink(FName); }
    const QString &Name() const { return FName; }
    mode_t Mode() const
    {
        // St starts as zeros, so a failed stat gives mode 0 and the comparison with 0600 fails.
        struct stat St{};
        stat(("/dev/shm" + FName.toStdString()).c_str(), &St);
        return St.st_mode & 0777;
    }

private:
    QString FName;
};

TEST(NamedObjectsTest, MappingIsSharedAndPrivateToTheUser)
{
    TScopedName Name("map");
    TNamedMapping First(Name.Name(), 4096);
    EXPECT_TRUE(First.Created());
    EXPECT_EQ(static_cast<const char *>(First.Memory())[100], 0);
    std::strcpy(static_cast<char *>(First.Memory()) + 100, "shared");
    TNamedMapping Second(Name.Name(), 4096);
    EXPECT_FALSE(Second.Created());
    EXPECT_STREQ(static_cast<const char *>(Second.Memory()) + 100, "shared");
    EXPECT_EQ(Name.Mode(), mode_t(0600));

    // An object that others may open is not taken.
    TScopedName Open("open");
    const int Fd = shm_open(Open.Name().toUtf8().constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(Fd, 0);
    // The umask cuts the mode given to shm_open but not the one given to fchmod: with umask 022,
    // asking for 0666 at creation would leave 0644.
    fchmod(Fd, 0666);
    close(Fd);
    try {
        TNamedMapping Foreign(Open.Name(), 64);
        ADD_FAILURE() << "a mapping open to others was used";
    } catch (const ENamedObjectError &E) {
        EXPECT_EQ(E.ErrorCode(), EACCES);
    }
}

TEST(NamedObjectsTest, AMutexLeftByADeadProcessFailsOneWait)
{
    TScopedName Name("mutex");
    TNamedMutex Mutex(Name.Name());
    EXPECT_EQ(Name.Mode(), mode_t(0600));
    ASSERT_TRUE(Mutex.Get(0));
    Mutex.Release();
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        TNamedMutex Held(Name.Name());
        // _exit runs no destructors, so Held is never released, and the child does not go on to
        // run the parent's tests. The exit code tells the parent that the mutex was really taken.
        _exit(Held.Get(1000) ? 0 : 1); // dies holding it
    }
    int Status = 0;
    waitpid(Child, &Status, 0);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    // The first wait after the owner's death returns false although nobody holds the mutex any
    // more; the next one gets it without waiting.
    EXPECT_FALSE(Mutex.Get(1000));
    EXPECT_TRUE(Mutex.Get(0));
    // Held here: another opener times out.
    TNamedMutex Other(Name.Name());
    // Starts as true, so the check below passes only if the thread stored a false result.
    std::atomic<bool> Got{true};
    std::thread([&] { Got = Other.Get(10); }).join();
    EXPECT_FALSE(Got);
    Mutex.Release();
}

TEST(NamedObjectsTest, AutoResetEventWakesOneWaiterPerSignal)
{
    TScopedName Name("event");
    TNamedEvent Event(Name.Name());
    TNamedEvent Same(Name.Name());
    EXPECT_FALSE(Event.Wait(0));
    Same.Signal();
    EXPECT_TRUE(Event.Wait(0));
    EXPECT_FALSE(Event.Wait(0)); // used up
    Same.Signal();
    Event.Reset();
    EXPECT_FALSE(Event.Wait(0));

    std::atomic<int> Woken{0};
    std::thread A([&] { Woken += Event.Wait(60000) ? 1 : 0; });
    std::thread B([&] { Woken += Same.Wait(60000) ? 1 : 0; });
    Same.Signal();
    // The second signal must wait until one thread has counted its wake-up. An auto-reset event
    // holds no more than one pending signal, so two signals in a row could merge and leave the
    // other thread waiting for its full 60 seconds.
    while (Woken.load() < 1)
        std::this_thread::yield();
    Event.Signal();
    A.join();
    B.join();
    EXPECT_EQ(Woken.load(), 2);
    EXPECT_FALSE(Event.Wait(0));
}

} // namespace
