/*
 * Drives the application object, its message loop and its timers from the test's own thread, with
 * worker threads that post, send or queue work to it. Most tests share the global Application, so
 * the handlers they set are removed after each one; tests that run or end a loop use a
 * TApplication of their own. Nothing is delivered unless the test pumps, waits or runs the loop.
 * Timers are tried on real time, where only lower limits and counts are checked, and on a manual
 * clock, where the exact moment of a tick can be.
 */
#include "platform/Application.h"

#include "platform/Threads.h"

#include "MainLoopSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class ApplicationTest : public NoThreadLeakTest
{
protected:
    void TearDown() override
    {
        // The handlers may refer to locals of the test, which are gone by now. They are removed
        // before ProcessMessages, which delivers what is left in the queue and could otherwise
        // call them.
        Application->OnException = nullptr;
        Application->OnMessage = nullptr;
        Application->ProcessMessages();
        NoThreadLeakTest::TearDown();
    }
};

// Raises what Raise raises and hands it to the application's handler.
void RaiseAndHandle(const std::function<void()> &Raise, TObject *Sender = nullptr)
{
    try {
        Raise();
    } catch (...) {
        // The handler gets no exception as an argument and has to take the one being handled, so
        // it must be called inside the catch block.
        CallApplicationHandleException(Sender);
    }
}

// Numbers from WM_APP up are set aside for an application's own messages, so the system sends
// nothing under this one.
constexpr UINT WM_TEST = WM_APP + 5;

} // namespace

TEST_F(ApplicationTest, HandleExceptionGivesEveryKindToOnException)
{
    // One thing to raise and what OnException should get for it. Message is compared only when
    // Reported is true.
    struct Case
    {
        const char *Name;
        std::function<void()> Raise;
        bool Reported;
        QString Message;
    };
    // Package exceptions keep their message and a standard one gives its what() text. A thrown int
    // carries no text and gets a fixed one; EAbort does not reach the handler at all.
    const Case Cases[] = {
        {"the root class", [] { throw Exception(QStringLiteral("Chyba čtení")); }, true, QStringLiteral("Chyba čtení")},
        {"a derived class", [] { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); }, true,
         QStringLiteral("'x' is not a valid integer value")},
        {"a standard exception", [] { throw std::runtime_error("disk full"); }, true, QStringLiteral("disk full")},
        {"anything else", [] { throw 17; }, true, QStringLiteral("Unknown exception")},
        {"EAbort is silent", [] { throw EAbort(QStringLiteral("Operation aborted")); }, false, QString()},
    };
    TObject Sender;
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        int Calls = 0;
        QString Got;
        TObject *GotSender = nullptr;
        // Set anew in each round, because it refers to the counters of that round.
        Application->OnException = [&](TObject *S, const Exception &E) {
            ++Calls;
            Got = E.Message;
            GotSender = S;
        };
        RaiseAndHandle(C.Raise, &Sender);
        EXPECT_EQ(Calls, C.Reported ? 1 : 0);
        if (C.Reported) {
            EXPECT_EQ(Got, C.Message);
            // The sender must arrive as the very object passed in, not merely as something not
            // null.
            EXPECT_EQ(GotSender, &Sender);
        }
    }
}

TEST_F(ApplicationTest, WithoutOnExceptionTheMessageGoesToStandardError)
{
    testing::internal::CaptureStderr();
    RaiseAndHandle([] { throw EListError(QStringLiteral("List index out of bounds (5)")); });
    RaiseAndHandle([] { throw Exception(QStringLiteral("Hotovo.")); });
    RaiseAndHandle([] { throw EAbort(QStringLiteral("not shown")); });
    const std::string Err = testing::internal::GetCapturedStderr();
    // A full stop is added only where the message has none: "(5)" becomes "(5).", while "Hotovo."
    // stays as it is. EAbort leaves not even an empty line.
    EXPECT_EQ(Err, "List index out of bounds (5).\nHotovo.\n");
}

TEST_F(ApplicationTest, AFailingOnExceptionNeitherRaisesNorHidesTheError)
{
    // The handler fails while it reports another error. That second failure must not leave the
    // call, and standard error gets the text of the first one, "original", instead of "handler
    // broke".
    Application->OnException = [](TObject *, const Exception &) { throw std::runtime_error("handler broke"); };
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(RaiseAndHandle([] { throw Exception(QStringLiteral("original")); }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "original.\n");
}

TEST_F(ApplicationTest, HandleExceptionOutsideAHandlerDoesNothing)
{
    int Calls = 0;
    Application->OnException = [&](TObject *, const Exception &) { ++Calls; };
    // No exception is being handled here, so there is nothing to report and OnException is not
    // called.
    CallApplicationHandleException(nullptr);
    EXPECT_EQ(Calls, 0);
}

TEST_F(ApplicationTest, ApplicationServices)
{
    const HWND Handle = GetApplicationHandle();
    EXPECT_NE(Handle, 0u);
    EXPECT_TRUE(IsWindow(Handle));
    EXPECT_EQ(GetApplicationHandle(), Handle) << "one hidden window for the run";
    EXPECT_EQ(SendMessage(Handle, WM_TEST), 0) << "the hidden window answers like the default";

    const QString Exe = GetApplicationEXEName();
    EXPECT_EQ(Exe, QCoreApplication::applicationFilePath());
    EXPECT_TRUE(QFileInfo(Exe).isAbsolute());
    EXPECT_TRUE(QFileInfo::exists(Exe));
    EXPECT_EQ(Application->ExeName(), Exe);
    QCoreApplication *Existing = QCoreApplication::instance();
    // Qt allows one application object per process, so Initialize must not make a second one
    // beside the test's.
    Application->Initialize(); // adopts the test's application object
    EXPECT_EQ(QCoreApplication::instance(), Existing);
    EXPECT_EQ(Application->QtApplication(), Existing);
}

TEST_F(ApplicationTest, OnMessageIsReadAndReplacedThroughTheServiceFunctions)
{
    int Calls = 0;
    SetApplicationOnMessage([&](TMsg &, bool &) { ++Calls; });
    TMessageEvent Got;
    GetApplicationOnMessage(Got);
    ASSERT_TRUE(Got);
    TMsg Msg;
    bool Handled = false;
    // Calling what was read back proves that it is the handler set above. That handler ignores its
    // arguments, so the content of Msg does not matter.
    Got(Msg, Handled);
    EXPECT_EQ(Calls, 1);
    SetApplicationOnMessage(nullptr);
    // Got still holds the old handler, so it is empty afterwards only if the read overwrites it
    // with the empty one.
    GetApplicationOnMessage(Got);
    EXPECT_FALSE(Got);
}

TEST_F(ApplicationTest, TitleDefaultsToTheProgramName)
{
    // A local object keeps the changed title away from the global Application. The default drops
    // only the last suffix of the file name: a program "a.b.exe" would be titled "a.b".
    TApplication App;
    EXPECT_EQ(App.Title(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    App.SetTitle(QStringLiteral("Zephro – zkouška"));
    EXPECT_EQ(App.Title(), QStringLiteral("Zephro – zkouška"));
}

TEST_F(ApplicationTest, MessagesForTheMainFormReachItsHandlerFromAnyThread)
{
    int Seen = 0;
    HWND Form = AllocateHWnd([&](TMessage &M) {
        ++Seen;
        // The answer tells which thread ran the handler. Neither value is 0, because 0 in Result
        // means that no answer has come yet.
        M.Result = IsMainThread() ? 1 : -1;
    });
    Application->SetMainFormHandle(Form);
    std::atomic<LRESULT> Result{0};
    // SendMessage blocks the worker until this thread has handled the message, so this thread has
    // to pump and must not simply join.
    std::jthread Worker([&] { Result = SendMessage(Application->MainFormHandle(), WM_TEST); });
    // If the ASSERT below leaves the test early, the destructor of Worker joins a thread that may
    // still wait for its answer. Serve is declared after Worker and so destroyed before it, and
    // pumps until the answer is there. The order of the two declarations matters.
    const zptest::TScopeExit Serve([&] { PumpUntil([&] { return Result.load() != 0; }); });
    ASSERT_TRUE(PumpUntil([&] { return Result.load() != 0; }));
    Worker.join();
    EXPECT_EQ(Result, 1);
    EXPECT_EQ(Seen, 1);
    // The handle is withdrawn before its window goes, so the application does not keep the handle
    // of a dead window.
    Application->SetMainFormHandle(0);
    DeallocateHWnd(Form);
}

TEST_F(ApplicationTest, RunEndsWhenTerminatedFromAHandlerOrAnotherThread)
{
    // Separate application objects: the global one must stay usable for the other tests.
    {
        TApplication App;
        HWND Wnd = AllocateHWnd([&](TMessage &) { App.Terminate(); });
        // The message waits in the queue until Run delivers it, and its handler then ends the loop
        // from within.
        PostMessage(Wnd, WM_TEST);
        App.Run();
        EXPECT_TRUE(App.Terminated());
        DeallocateHWnd(Wnd);
    }
    {
        TApplication App;
        // Terminated only once Run is under way: it has delivered a message and then sleeps in
        // the event loop until the other thread wakes it.
        std::atomic<bool> Running{false};
        HWND Wnd = AllocateHWnd([&](TMessage &) { Running = true; });
        PostMessage(Wnd, WM_TEST);
        std::jthread Stopper([&] {
            zptest::WaitUntil([&] { return Running.load(); });
            App.Terminate();
        });
        App.Run();
        // Run may return while the other thread is still inside Terminate, so that thread is
        // joined before the window and App go away.
        Stopper.join();
        EXPECT_TRUE(Running);
        EXPECT_TRUE(App.Terminated());
        DeallocateHWnd(Wnd);
    }
    {
        TApplication App;
        App.Terminate();
        App.Run(); // terminated before it began: returns at once
        EXPECT_TRUE(App.Terminated());
    }
}

TEST_F(ApplicationTest, RunReportsAFailingHandlerAndGoesOn)
{
    QStringList Reported;
    TApplication App;
    App.OnException = [&](TObject *, const Exception &E) { Reported << E.Message; };
    // The global object's handler reports posted-message failures; Run's own catch covers idle work.
    App.OnIdle = [&](TObject *, bool &Done) {
        // Done tells the loop that no idle work is left.
        Done = true;
        App.OnIdle = nullptr; // once
        // Comes before the throw, which leaves the handler at once. Run survives the exception,
        // and with OnIdle removed nothing else would end it.
        App.Terminate();
        throw Exception(QStringLiteral("idle failed"));
    };
    App.Run();
    EXPECT_EQ(Reported, QStringList{QStringLiteral("idle failed")});
}

TEST_F(ApplicationTest, HandleMessageWakesForAMessagePostedByAWorker)
{
    int Delivered = 0;
    HWND Wnd = AllocateHWnd([&](TMessage &) { ++Delivered; });
    std::thread Poster([&] {
        // The delay gives this thread time to be waiting in HandleMessage when the message comes,
        // so that the post has to wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessage(Wnd, WM_TEST);
    });
    // One round may end for some other event, so the loop repeats until the message is there, but
    // at most 100 times.
    for (int I = 0; I < 100 && Delivered == 0; ++I)
        Application->HandleMessage();
    Poster.join();
    EXPECT_EQ(Delivered, 1);
    DeallocateHWnd(Wnd);
}

TEST_F(ApplicationTest, ProcessMessagesRunsQueuedCallsOfWorkers)
{
    std::atomic<int> Ran{0};
    // The worker is joined at once, so its call is surely queued before the check. Queue does not
    // wait for the call to run; Synchronize would block the worker, and the join with it.
    std::thread([&] { TThread::Queue(nullptr, [&] { ++Ran; }); }).join();
    EXPECT_EQ(Ran, 0);
    Application->ProcessMessages();
    EXPECT_EQ(Ran, 1);
}

// A wait for the next message delivers what arrives for the user-interface thread (a posted
// message, a queued call of a worker), ends at its limit when nothing comes, and on a manual
// clock sleeps on that clock's time, delivering nothing.
TEST_F(ApplicationTest, WaitForMessageDeliversWhatArrivesOrEndsAtItsLimit)
{
    int Delivered = 0;
    HWND Wnd = AllocateHWnd([&](TMessage &) { ++Delivered; });
    std::thread([&] { PostMessage(Wnd, WM_TEST); }).join();
    // The message is already in the queue, so the wait ends at once and the minute is only an
    // upper limit.
    Application->WaitForMessage(60000);
    EXPECT_EQ(Delivered, 1) << "a posted message";

    std::atomic<int> Ran{0};
    std::thread([&] { TThread::Queue(nullptr, [&] { ++Ran; }); }).join();
    Application->WaitForMessage(60000);
    EXPECT_EQ(Ran, 1) << "a queued call";

    Application->WaitForMessage(20);
    EXPECT_EQ(Delivered, 1) << "nothing came: the limit ends the wait";

    {
        TManualClock Clock(1000);
        const TClockGuard Guard(Clock);
        // Left in the queue on purpose: the wait on the manual clock must not deliver it, and the
        // ProcessMessages after the block does.
        PostMessage(Wnd, WM_TEST);
        std::jthread Mover([&] {
            // The clock may move only once the wait below sleeps on it. Moved earlier, it would
            // stand at 1100 when the sleep began, and the sleep until 1200 would never end.
            while (Clock.Sleepers() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Clock.Advance(100);
        });
        Application->WaitForMessage(100);
        Mover.join();
        EXPECT_EQ(Clock.NowMs(), 1100u);
        EXPECT_EQ(Delivered, 1) << "on a manual clock the wait is a sleep";
    }
    Application->ProcessMessages();
    EXPECT_EQ(Delivered, 2);
    DeallocateHWnd(Wnd);
}

// TTimer ------------------------------------------------------------------------------------

TEST_F(ApplicationTest, TimerDefaultsAndWhenItTicks)
{
    TTimer Defaults;
    EXPECT_EQ(Defaults.Interval(), 1000u);
    EXPECT_TRUE(Defaults.Enabled());
    EXPECT_FALSE(Defaults.OnTimer());

    struct Case
    {
        const char *Name;
        bool Enabled;
        unsigned Interval;
        bool Handler;
        bool Ticks;
    };
    const Case Cases[] = {
        {"enabled with a handler", true, 10, true, true},
        {"disabled", false, 10, true, false},
        {"interval 0", true, 0, true, false},
        {"no handler", true, 10, false, false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        int Ticks = 0;
        TObject *Sender = nullptr;
        TTimer T;
        T.SetEnabled(C.Enabled);
        T.SetInterval(C.Interval);
        if (C.Handler)
            T.SetOnTimer([&](TObject *S) {
                ++Ticks;
                Sender = S;
            });
        if (C.Ticks) {
            // Three ticks show that the timer repeats and does not fire just once.
            EXPECT_TRUE(PumpUntil([&] { return Ticks >= 3; }));
            EXPECT_EQ(Sender, &T);
        } else {
            // Time for eight intervals of 10 ms, so a timer that runs by mistake would show.
            PumpFor(80);
            EXPECT_EQ(Ticks, 0);
        }
    }
}

TEST_F(ApplicationTest, ChangingTheIntervalRestartsTheCount)
{
    // When each tick came: a stalled machine may delay ticks, never bring them early.
    using TClockTime = std::chrono::steady_clock::time_point;
    std::vector<TClockTime> Ticks;
    TTimer T;
    T.SetInterval(400);
    T.SetOnTimer([&](TObject *) { Ticks.push_back(std::chrono::steady_clock::now()); });
    const TClockTime Start = std::chrono::steady_clock::now();
    PumpFor(250);
    // The next tick is due 300 ms from now, not 400 from the start: at 250 ms that would have
    // been 150 ms from now.
    const std::size_t Before = Ticks.size();
    T.SetInterval(300);
    const TClockTime Changed = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return Ticks.size() > Before; }));
    // The 10 ms below 300 leave room for timer rounding, yet the limit is far above the 150 ms
    // that an unchanged count would give.
    EXPECT_GE(Ticks[Before] - Changed, std::chrono::milliseconds(290));
    // A tick before the change can only be one of the old interval, counted from the start.
    for (std::size_t I = 0; I < Before; ++I)
        EXPECT_GE(Ticks[I] - Start, std::chrono::milliseconds(390)) << I;
}

TEST_F(ApplicationTest, TimerHandlerMayDisableOrFreeItsTimer)
{
    int Ticks = 0;
    TTimer T;
    T.SetInterval(5);
    T.SetOnTimer([&](TObject *) {
        ++Ticks;
        // The timer is switched off inside its own tick, and no tick already under way may follow.
        T.SetEnabled(false);
    });
    ASSERT_TRUE(PumpUntil([&] { return Ticks >= 1; }));
    PumpFor(80); // sixteen intervals
    EXPECT_EQ(Ticks, 1);

    int Freed = 0;
    auto *Own = new TTimer;
    Own->SetInterval(5);
    Own->SetOnTimer([&](TObject *S) {
        ++Freed;
        // The sender is the timer itself, and no one else owns it. The delete stands last, since
        // nothing of the timer may be used after it.
        delete static_cast<TTimer *>(S);
    });
    ASSERT_TRUE(PumpUntil([&] { return Freed >= 1; }));
    PumpFor(80);
    EXPECT_EQ(Freed, 1);
}

TEST_F(ApplicationTest, TimersOnAManualClockFollowItsTime)
{
    std::vector<std::uint64_t> Ticks;
    TManualClock Clock(1000);
    // Declared outside the block so that the timer outlives the guard and can be tried on real
    // time afterwards.
    std::unique_ptr<TTimer> T;
    {
        const TClockGuard Guard(Clock);
        T = std::make_unique<TTimer>();
        T->SetInterval(400);
        // Like a key repeat: the first tick sets a shorter interval.
        T->SetOnTimer([&](TObject *S) {
            Ticks.push_back(Clock.NowMs());
            static_cast<TTimer *>(S)->SetInterval(100);
        });
        PumpFor(30);
        EXPECT_TRUE(Ticks.empty()) << "real time does not move a manual clock";
        // The clock goes from 1000 to 1399, one short of the tick due at 1400. Advance fires due
        // timers before it returns, so no pumping is needed.
        Clock.Advance(399);
        EXPECT_TRUE(Ticks.empty());
        Clock.Advance(1);
        EXPECT_EQ(Ticks, (std::vector<std::uint64_t>{1400}));
        // One jump over three intervals fires three times, each counted from its own tick.
        Ticks.clear();
        // From 1400 to 1750 with the interval now 100: ticks at 1500, 1600 and 1700. The next 50
        // reach 1800 and bring the fourth.
        Clock.Advance(350);
        EXPECT_EQ(Ticks.size(), 3u);
        Clock.Advance(50);
        EXPECT_EQ(Ticks.size(), 4u);
        // Disabled, it waits; enabled again, it counts from now.
        T->SetEnabled(false);
        Clock.Advance(1000);
        EXPECT_EQ(Ticks.size(), 4u);
        // Enabled at 2800, the timer is due at 2900: the time spent disabled is neither made up
        // for nor counted.
        T->SetEnabled(true);
        Clock.Advance(99);
        EXPECT_EQ(Ticks.size(), 4u);
        Clock.Advance(1);
        EXPECT_EQ(Ticks.size(), 5u);
        // A timer freed by its own tick is gone at once.
        int Freed = 0;
        auto *Own = new TTimer;
        Own->SetInterval(10);
        Own->SetOnTimer([&](TObject *S) {
            ++Freed;
            delete static_cast<TTimer *>(S);
        });
        // Five intervals of 10 pass, but the first tick frees the timer, so the other four must
        // not fire. T is next due at 3000 and stays quiet at 2950.
        Clock.Advance(50);
        EXPECT_EQ(Freed, 1);
        // The old handler would set the interval back to 100 at each tick and read the manual
        // clock. This one only counts, so the 5 ms set below stay.
        T->SetOnTimer([&](TObject *) { Ticks.push_back(0); });
    }
    // With the manual clock gone the timer runs on real time again.
    Ticks.clear();
    T->SetInterval(5);
    EXPECT_TRUE(PumpUntil([&] { return Ticks.size() >= 2; }));
}

TEST_F(ApplicationTest, AFailingTimerHandlerIsReported)
{
    QStringList Reported;
    Application->OnException = [&](TObject *, const Exception &E) { Reported << E.Message; };
    TTimer T;
    T.SetInterval(5);
    T.SetOnTimer([&](TObject *) {
        // Switched off before the throw, so the failure is reported once and not again at every
        // interval.
        T.SetEnabled(false);
        throw EInvalidOperation(QStringLiteral("tick failed"));
    });
    // The exception must end up in OnException and not come out of the pumping, where it would
    // fail the test.
    EXPECT_TRUE(PumpUntil([&] { return !Reported.isEmpty(); }));
    EXPECT_EQ(Reported, QStringList{QStringLiteral("tick failed")});
}

TEST_F(ApplicationTest, TimerOwnedByAComponentGoesWithIt)
{
    int Ticks = 0;
    auto *Owner = new TComponent;
    auto *T = new TTimer(Owner);
    T->SetInterval(5);
    T->SetOnTimer([&](TObject *) { ++Ticks; });
    EXPECT_EQ(Owner->ComponentCount(), 1);
    // Frees the timer too, so the test must not delete T. Nothing has been pumped before, hence
    // not a single tick may have come; the 40 ms after it would hold eight.
    delete Owner;
    PumpFor(40);
    EXPECT_EQ(Ticks, 0);
}

// The program scales to the monitor's DPI itself: Qt is told not to scale its windows again,
// unless the user said otherwise.
TEST(ApplicationDpi, QtIsToldNotToScaleTheWindowsUnlessTheUserSaidSo)
{
    const QByteArray Before = qgetenv("QT_ENABLE_HIGHDPI_SCALING");
    // qgetenv returns an empty value both for an unset variable and for an empty one, so whether
    // it was set is kept apart.
    const bool WasSet = qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING");
    const struct
    {
        const char *Set; // nullptr: not set
        const char *After;
    } Cases[] = {{nullptr, "0"}, {"1", "1"}, {"0", "0"}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Set ? C.Set : "unset");
        if (C.Set)
            qputenv("QT_ENABLE_HIGHDPI_SCALING", C.Set);
        else
            qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
        UseOwnDpiScaling();
        // Only the unset variable gets the "0"; a value that is there, even "1", stays as the user
        // chose it.
        EXPECT_EQ(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), QByteArray(C.After));
    }
    // The environment belongs to the whole process, so it is put back for the tests that follow.
    if (WasSet)
        qputenv("QT_ENABLE_HIGHDPI_SCALING", Before);
    else
        qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
}
