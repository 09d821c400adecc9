/*
 * Checks hidden windows and the queue that feeds them. PostMessage puts a message in the queue and
 * returns, while SendMessage waits for the handler and gives its result; in both cases the handler
 * runs on the user-interface thread. The test bodies run on that same thread, so what a worker
 * posts or sends is handled when the test spins the loop with ProcessMessages or PumpUntil.
 * TRecordingWindow keeps what arrived for comparison, and MessageTest checks after a test that the
 * queue is empty and no thread is left.
 */
#include "platform/Messages.h"

#include "platform/Application.h"
#include "platform/Threads.h"

#include "MainLoopSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace {

// A hidden window that records what reaches it, for the life of one test.
class TRecordingWindow
{
public:
    // Extra runs after the message is recorded, so a message whose handler throws is still
    // counted. The recorded copy does not show a Result that Extra sets.
    explicit TRecordingWindow(std::function<void(TMessage &)> Extra = nullptr) : FExtra(std::move(Extra))
    {
        // The handler holds this, so the object must stay where it was built and not be copied or
        // moved.
        Handle = AllocateHWnd([this](TMessage &M) {
            OnMainThread = OnMainThread && IsMainThread();
            Received.push_back(M);
            if (FExtra)
                FExtra(M);
        });
    }
    // The window goes before the members its handler uses.
    ~TRecordingWindow() { DeallocateHWnd(Handle); }

    HWND Handle = 0;
    std::vector<TMessage> Received; // touched on the user-interface thread only
    // Turns false at the first message handled on another thread and stays false.
    bool OnMainThread = true;

private:
    std::function<void(TMessage &)> FExtra;
};

class MessageTest : public NoThreadLeakTest
{
protected:
    void TearDown() override
    {
        // Nothing of one test may reach the next.
        Application->ProcessMessages();
        EXPECT_EQ(PostedMessageCount(), 0);
        // The hooks capture locals of the test body that set them, so they must not stay set for
        // the next test.
        Application->OnMessage = nullptr;
        Application->OnException = nullptr;
        NoThreadLeakTest::TearDown();
    }
};

constexpr UINT WM_MESSAGE_TEST = WM_APP + 17;

} // namespace

TEST_F(MessageTest, PostsFromFourThreadsArriveOncePerPostInOrderPerThread)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 1000;
    TRecordingWindow Window;
    std::vector<std::thread> Workers;
    std::atomic<int> Refused{0};
    for (int T = 0; T < Threads; ++T)
        Workers.emplace_back([&, T] {
            for (int I = 0; I < PerThread; ++I)
                if (!PostMessage(Window.Handle, WM_MESSAGE_TEST, WPARAM(T), LPARAM(I)))
                    ++Refused;
        });
    // The loop is not spun until the workers have ended, so the queue has to hold 4 * 1000
    // messages at once.
    for (auto &W : Workers)
        W.join();
    EXPECT_EQ(Refused, 0);
    ASSERT_TRUE(PumpUntil([&] { return Window.Received.size() >= Threads * PerThread; }));
    // Spins on after the expected number has come, so that a message delivered twice would show up
    // in the exact count below.
    PumpFor(20);
    ASSERT_EQ(Window.Received.size(), std::size_t(Threads * PerThread));
    EXPECT_TRUE(Window.OnMainThread);
    // Holds the next LParam expected from each thread. Threads may interleave: (0,0), (2,0), (0,1)
    // passes, but (0,1) before (0,0) fails.
    std::vector<LPARAM> Next(Threads, 0);
    for (const TMessage &M : Window.Received) {
        ASSERT_EQ(M.Msg, WM_MESSAGE_TEST);
        // Must stop the test on failure, because WParam is the index into Next below.
        ASSERT_LT(M.WParam, WPARAM(Threads));
        ASSERT_EQ(M.LParam, Next[M.WParam]) << "out of order for thread " << M.WParam;
        ++Next[M.WParam];
    }
}

TEST_F(MessageTest, PostedMessagesArriveThroughTheQtEventLoopAlone)
{
    TRecordingWindow Window;
    std::thread([&] { PostMessage(Window.Handle, WM_MESSAGE_TEST, 1, 2); }).join();
    // Spins Qt's own loop instead of Application->ProcessMessages, so the post itself must cause
    // the delivery.
    zptest::WaitUntil([&] { return !Window.Received.empty(); },
                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
    ASSERT_EQ(Window.Received.size(), 1u);
    EXPECT_EQ(Window.Received[0].WParam, 1u);
    EXPECT_EQ(Window.Received[0].LParam, 2);
}

TEST_F(MessageTest, PostingOnTheUserInterfaceThreadDoesNotDeliverAtOnce)
{
    TRecordingWindow Window;
    EXPECT_TRUE(PostMessage(Window.Handle, WM_MESSAGE_TEST));
    EXPECT_TRUE(Window.Received.empty());
    EXPECT_EQ(PostedMessageCount(), 1);
    Application->ProcessMessages();
    EXPECT_EQ(Window.Received.size(), 1u);
}

TEST_F(MessageTest, SendMessageGivesTheHandlersResult)
{
    // The result mixes both parameters, so a lost or swapped one shows: 4 and 2 give 42, 7 and 3
    // give 73.
    TRecordingWindow Window([](TMessage &M) { M.Result = LRESULT(M.WParam * 10 + M.LParam); });
    // On the user-interface thread: a direct call.
    EXPECT_EQ(SendMessage(Window.Handle, WM_MESSAGE_TEST, 4, 2), 42);
    ASSERT_EQ(Window.Received.size(), 1u);

    // From a worker: the handler runs on the user-interface thread, the worker gets the result.
    std::atomic<LRESULT> FromWorker{-1};
    std::atomic<bool> Done{false};
    std::jthread Worker([&] {
        FromWorker = SendMessage(Window.Handle, WM_MESSAGE_TEST, 7, 3);
        Done = true;
    });
    // Declared after Worker and so destroyed before it. If an ASSERT leaves the test early, this
    // still serves the worker's call; otherwise the jthread's destructor would wait for a thread
    // that itself waits for this one.
    const zptest::TScopeExit Serve([&] { PumpUntil([&] { return Done.load(); }); });
    // Gives the worker time to reach SendMessage. A slow worker does no harm, since Done cannot
    // turn true before the loop is spun.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(Done) << "must wait for the user-interface thread";
    ASSERT_TRUE(PumpUntil([&] { return Done.load(); }));
    Worker.join();
    EXPECT_EQ(FromWorker, 73);
    EXPECT_TRUE(Window.OnMainThread);
}

TEST_F(MessageTest, DeadOrUnknownWindows)
{
    HWND Dead;
    {
        TRecordingWindow Window;
        Dead = Window.Handle;
        EXPECT_TRUE(IsWindow(Dead));
    }
    struct Case
    {
        const char *Name;
        HWND Wnd;
    };
    const Case Cases[] = {{"destroyed", Dead}, {"never made", Dead + 100000}, {"zero", 0}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_FALSE(IsWindow(C.Wnd));
        EXPECT_EQ(SendMessage(C.Wnd, WM_MESSAGE_TEST, 1, 1), 0);
        int Dropped = 0;
        // The last argument is called when the message will not be delivered, so a caller can free
        // data it attached. For a window that does not exist this happens once, within the call.
        EXPECT_FALSE(PostMessage(C.Wnd, WM_MESSAGE_TEST, 1, 1, [&] { ++Dropped; }));
        EXPECT_EQ(Dropped, 1) << "the caller learns that its data was not taken";
        EXPECT_FALSE(PostMessage(C.Wnd, WM_MESSAGE_TEST));
        std::atomic<LRESULT> FromWorker{-1};
        // This thread sits in join() and serves nothing, so SendMessage must see from the worker
        // that the window is gone and return 0 without waiting.
        std::thread([&] { FromWorker = SendMessage(C.Wnd, WM_MESSAGE_TEST); }).join();
        EXPECT_EQ(FromWorker, 0);
    }
    // A new window never gets an old handle.
    TRecordingWindow Fresh;
    // With a reused handle, a message meant for the old window could reach the new one.
    EXPECT_NE(Fresh.Handle, Dead);
}

TEST_F(MessageTest, MessagesForAWindowDestroyedBeforeDeliveryAreDropped)
{
    int Delivered = 0;
    int Dropped = 0;
    HWND Wnd = AllocateHWnd([&](TMessage &) { ++Delivered; });
    TRecordingWindow Other;
    EXPECT_TRUE(PostMessage(Wnd, WM_MESSAGE_TEST, 0, 0, [&] { ++Dropped; }));
    EXPECT_TRUE(PostMessage(Wnd, WM_MESSAGE_TEST));
    EXPECT_TRUE(PostMessage(Other.Handle, WM_MESSAGE_TEST));
    DeallocateHWnd(Wnd);
    // The callback has already run inside DeallocateHWnd, before the loop is spun.
    EXPECT_EQ(Dropped, 1);
    Application->ProcessMessages();
    EXPECT_EQ(Delivered, 0);
    EXPECT_EQ(Other.Received.size(), 1u) << "other windows' messages stay";
    DeallocateHWnd(Wnd); // twice: harmless
}

TEST_F(MessageTest, SendFromAWorkerToAWindowDestroyedMeanwhileGivesZero)
{
    HWND Wnd = AllocateHWnd([](TMessage &M) { M.Result = 5; });
    // Neither outcome gives -1, so it marks a call that has not returned: the handler would give
    // 5, a destroyed window gives 0.
    std::atomic<LRESULT> Result{-1};
    std::jthread Worker([&] { Result = SendMessage(Wnd, WM_MESSAGE_TEST); });
    const zptest::TScopeExit Serve([&] { PumpUntil([&] { return Result.load() != -1; }); });
    // Lets the call get queued before the window goes. Should the worker come later, it finds no
    // window and gets 0 as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DeallocateHWnd(Wnd); // before the user-interface thread served the call
    ASSERT_TRUE(PumpUntil([&] { return Result.load() != -1; }));
    Worker.join();
    EXPECT_EQ(Result, 0);
}

TEST_F(MessageTest, AHandlerMayDestroyItsOwnWindow)
{
    HWND Wnd = 0;
    int Calls = 0;
    // Wnd is captured by reference because it gets its value only when AllocateHWnd returns.
    Wnd = AllocateHWnd([&](TMessage &M) {
        ++Calls;
        DeallocateHWnd(Wnd);
        M.Result = 9; // still inside the handler: its captures are alive
    });
    PostMessage(Wnd, WM_MESSAGE_TEST);
    // The send overtakes the message posted before it. Its handler destroys the window, which
    // drops the waiting post, so Calls stays at 1.
    EXPECT_EQ(SendMessage(Wnd, WM_MESSAGE_TEST), 9);
    Application->ProcessMessages();
    EXPECT_EQ(Calls, 1) << "the posted one went with the window";
}

TEST_F(MessageTest, OnMessageSeesPostedMessagesFirstAndCanKeepThemFromTheHandler)
{
    TRecordingWindow Window;
    std::vector<UINT> Seen;
    Application->OnMessage = [&](TMsg &Msg, bool &Handled) {
        EXPECT_EQ(Msg.hwnd, Window.Handle);
        Seen.push_back(Msg.message);
        // Setting Handled keeps the message from the window: the hook sees both posts, the window
        // only the second.
        Handled = Msg.wParam == 1;
    };
    PostMessage(Window.Handle, WM_MESSAGE_TEST, 1);
    PostMessage(Window.Handle, WM_MESSAGE_TEST + 1, 0);
    Application->ProcessMessages();
    EXPECT_EQ(Seen, (std::vector<UINT>{WM_MESSAGE_TEST, WM_MESSAGE_TEST + 1}));
    ASSERT_EQ(Window.Received.size(), 1u);
    EXPECT_EQ(Window.Received[0].Msg, WM_MESSAGE_TEST + 1);
    // Sent messages bypass the loop and its hook.
    SendMessage(Window.Handle, WM_MESSAGE_TEST, 1);
    EXPECT_EQ(Seen.size(), 2u);
}

TEST_F(MessageTest, AFailingHandlerIsReportedAndTheNextMessageStillArrives)
{
    QStringList Reported;
    Application->OnException = [&](TObject *, const Exception &E) { Reported << E.Message; };
    TRecordingWindow Window([](TMessage &M) {
        if (M.WParam == 1)
            throw EInvalidOperation(QStringLiteral("handler failed"));
        M.Result = 1;
    });
    // The first handler call throws inside the loop, and the same ProcessMessages must go on to
    // the second message.
    PostMessage(Window.Handle, WM_MESSAGE_TEST, 1);
    PostMessage(Window.Handle, WM_MESSAGE_TEST, 2);
    Application->ProcessMessages();
    EXPECT_EQ(Window.Received.size(), 2u);
    EXPECT_EQ(Reported, QStringList{QStringLiteral("handler failed")});

    // Sent from a worker: reported on the user-interface thread, the worker gets 0.
    std::atomic<LRESULT> Result{-1};
    std::jthread Worker([&] { Result = SendMessage(Window.Handle, WM_MESSAGE_TEST, 1); });
    const zptest::TScopeExit Serve([&] { PumpUntil([&] { return Result.load() != -1; }); });
    ASSERT_TRUE(PumpUntil([&] { return Result.load() != -1; }));
    Worker.join();
    // The exception stays on the user-interface thread, where it becomes the second report; the
    // worker sees just the 0.
    EXPECT_EQ(Result, 0);
    EXPECT_EQ(Reported.size(), 2);

    // Sent on the user-interface thread: the caller gets the exception, as with a direct call.
    EXPECT_THROW(SendMessage(Window.Handle, WM_MESSAGE_TEST, 1), EInvalidOperation);
}

TEST_F(MessageTest, AHandlerThatPostsAgainDoesNotStarveTheLoop)
{
    HWND Wnd = 0;
    int Calls = 0;
    Wnd = AllocateHWnd([&](TMessage &) {
        ++Calls;
        PostMessage(Wnd, WM_MESSAGE_TEST);
    });
    PostMessage(Wnd, WM_MESSAGE_TEST);
    // A pass takes what was queued when it began. The message posted by the handler waits for the
    // next pass, so each pass handles one and returns.
    EXPECT_EQ(DispatchPostedMessages(), 1);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(DispatchPostedMessages(), 1);
    EXPECT_EQ(Calls, 2);
    // The second pass left a third message queued; destroying the window drops it, as the
    // fixture's check for an empty queue requires.
    DeallocateHWnd(Wnd);
    EXPECT_EQ(PostedMessageCount(), 0);
}

TEST_F(MessageTest, RegisteredMessageNumbers)
{
    const UINT A = RegisterWindowMessage(QStringLiteral("ZephroTest.Activate"));
    const UINT B = RegisterWindowMessage(QStringLiteral("ZephroTest.Other"));
    EXPECT_GE(A, WM_REGISTERED_FIRST);
    EXPECT_LE(A, 0xFFFFu);
    EXPECT_GE(B, WM_REGISTERED_FIRST);
    EXPECT_NE(A, B);
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("ZephroTest.Activate")), A);
    // Names are matched without regard to case, and an empty name gets 0, which is no registered
    // number.
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("zephrotest.ACTIVATE")), A);
    EXPECT_EQ(RegisterWindowMessage(QString()), 0u);

    // Many threads asking for one new name at once agree on its number.
    std::vector<std::thread> Askers;
    // Sized beforehand, so each thread writes its own element and no lock is needed.
    std::vector<UINT> Got(8, 0);
    for (int I = 0; I < 8; ++I)
        Askers.emplace_back([&, I] { Got[I] = RegisterWindowMessage(QStringLiteral("ZephroTest.Race")); });
    for (auto &T : Askers)
        T.join();
    EXPECT_EQ(std::set<UINT>(Got.begin(), Got.end()).size(), 1u);
    EXPECT_GE(Got[0], WM_REGISTERED_FIRST);
}

TEST(MessageConstantsTest, NumbersOfThePlatform)
{
    EXPECT_EQ(WM_USER, 0x0400u);
    EXPECT_EQ(WM_APP, 0x8000u);
    TMessage M;
    EXPECT_EQ(M.Msg, 0u);
    EXPECT_EQ(M.Result, 0);
}

TEST_F(MessageTest, PeekingFindsAQueuedMessageWithoutTakingIt)
{
    TRecordingWindow A, B;
    TMsg M;
    EXPECT_FALSE(PeekMessage(M, A.Handle, WM_MESSAGE_TEST, WM_MESSAGE_TEST, PM_NOREMOVE)) << "nothing queued";
    ASSERT_TRUE(PostMessage(B.Handle, WM_MESSAGE_TEST, 1, 0));
    ASSERT_TRUE(PostMessage(A.Handle, WM_MESSAGE_TEST + 1, 2, 0));
    ASSERT_TRUE(PostMessage(A.Handle, WM_MESSAGE_TEST, 3, 4));
    // The queue holds, in order, 1 for B, 2 for A under the next number, and 3 for A. Min and Max
    // are inclusive, 0 and 0 stand for any number, and window 0 for any window. The last row finds
    // nothing: B's message is below the range, and the one within it belongs to A.
    struct TCase
    {
        HWND Wnd;
        UINT Min, Max;
        bool Found;
        WPARAM WParam;
    } Cases[] = {
        {A.Handle, WM_MESSAGE_TEST, WM_MESSAGE_TEST, true, 3},     // the window and number asked
        {A.Handle, 0, 0, true, 2},                                 // any number: the first for A
        {0, WM_MESSAGE_TEST, WM_MESSAGE_TEST, true, 1},            // any window
        {B.Handle, WM_MESSAGE_TEST + 1, WM_MESSAGE_TEST + 5, false, 0},
    };
    for (const TCase &T : Cases) {
        TMsg Got;
        EXPECT_EQ(PeekMessage(Got, T.Wnd, T.Min, T.Max, PM_NOREMOVE), T.Found) << T.WParam;
        if (T.Found) {
            EXPECT_EQ(Got.wParam, T.WParam);
        }
    }
    EXPECT_TRUE(PeekMessage(M, A.Handle, WM_MESSAGE_TEST, WM_MESSAGE_TEST, PM_NOREMOVE));
    EXPECT_EQ(M.hwnd, A.Handle);
    EXPECT_EQ(M.lParam, 4);
    EXPECT_EQ(PostedMessageCount(), 3) << "peeking takes nothing";
    Application->ProcessMessages();
    EXPECT_EQ(A.Received.size(), 2u);
    EXPECT_FALSE(PeekMessage(M, 0, 0, 0, PM_NOREMOVE));
}
