// Pipe and alert events against the emulated client's broker: messages of several item types,
// alerts (a quote in the name included), the checks of Start, refusals while started, time-outs,
// stopping (also right after starting) and handlers on the main thread.
#include "OracleSessionFixture.h"
#include "package/oracle/OracleEvent.h"
#include "platform/DateUtils.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Waits (pumping synchronised calls) until Done; false after a generous limit.
template <typename TDone>
bool WaitUntil(TDone &&Done)
{
    // The steady clock is used because a change of the system time must not shorten or stretch the
    // limit.
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Done()) {
        // Calls queued for the main thread run here. Without this a synchronised handler would not
        // get its turn while the test waits, and the wait would run to its limit.
        CheckSynchronize();
        if (std::chrono::steady_clock::now() > End)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// One call of OnEvent, with the thread it ran on, so that a test can tell whether the call was
// moved to the main thread.
struct TReceived
{
    QString Name;
    Variant Info;
    std::thread::id Thread;
};

// The handlers may run on the listener's thread, so Received and Errors are shared and Lock guards
// them. Tests read them without the lock only where no handler can be running, such as after Stop.
class OracleEventTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString Reason;
        ASSERT_TRUE(Client.Prepare(Reason));
        Client.Session->LogOn();
        Event = std::make_unique<TOracleEvent>();
        Event->SetName(QStringLiteral("Listener"));
        Event->SetSession(Client.Session.get());
        // Handlers are called directly by default; the last test switches this on to check the
        // other way.
        Event->Synchronized = false;
        Event->OnEvent = [this](TOracleEvent *, const QString &Name, const Variant &Info) {
            std::lock_guard Guard(Lock);
            Received.push_back({Name, Info, std::this_thread::get_id()});
        };
        // Errors are collected and not reported at once, since most tests expect none and check
        // the list at their end.
        Event->OnError = [this](TOracleEvent *, const Exception &E) {
            std::lock_guard Guard(Lock);
            Errors << E.Message;
        };
    }
    // Members are destroyed in reverse order, so Lock, Received and Errors would go before Event
    // while its handlers still use them. Resetting Event first prevents that, also for tests that
    // end with the listener running.
    void TearDown() override { Event.reset(); }

    // The mutex isn't recursive, so this must not be called by code that already holds Lock.
    std::size_t Count()
    {
        std::lock_guard Guard(Lock);
        return Received.size();
    }
    // Runs a block on the application's session, once the listener waits.
    void Send(const QString &Block, const std::vector<std::pair<QString, Variant>> &Values = {})
    {
        // An alert signalled before the listener has registered for it would be lost, so the block
        // is held back until something waits in the broker. A failed assertion leaves only Send;
        // the caller goes on and fails in its own wait.
        ASSERT_TRUE(WaitUntil([] { return TOciEmu::BrokerWaiting() > 0; }));
        auto Q = NewQuery(*Client.Session, Block);
        for (const auto &[Name, Value] : Values) {
            // The variable type follows the value: a date is declared as 12, a string as 5 and
            // anything else as 4. So 3.5 goes out as 4 and "text" as 5.
            Q->DeclareVariable(Name, VarType(Value) == varDate ? 12 : VarIsStr(Value) ? 5 : 4);
            Q->SetVariable(Name, Value);
        }
        Q->Execute();
    }

    TSessionUnderTest Client{TSessionUnderTest::Emulated};
    std::unique_ptr<TOracleEvent> Event;
    std::mutex Lock;
    std::vector<TReceived> Received;
    QStringList Errors;
};

TEST_F(OracleEventTest, PipeMessagesOfSeveralItems)
{
    // Names have to be set before Start, because the setters refuse once the event is started.
    Event->SetObjectNames(QStringLiteral("ZP_PIPE"));
    Event->Start();
    EXPECT_TRUE(Event->Started());
    // The listener works on a session of its own, named after the component, so its blocking wait
    // doesn't hold up the application's session.
    EXPECT_EQ(Event->InternalSession()->Name(), QStringLiteral("Listener_DuplicateSession"));
    // The time has whole seconds because an Oracle DATE keeps no fractions, which would spoil the
    // comparison below.
    const TDateTime Date = EncodeDateTime(2024, 5, 6, 7, 8, 9, 0);
    // Items arrive in the order they were packed: number, string, date, raw. The four give an
    // array with bounds 0 to 3, the raw item as its hexadecimal text.
    Send(QStringLiteral("begin\n  sys.dbms_pipe.pack_message(:n);\n  sys.dbms_pipe.pack_message(:s);\n"
                        "  sys.dbms_pipe.pack_message(:d);\n  sys.dbms_pipe.pack_message_raw('ABCD');\n"
                        "  sys.dbms_pipe.send_message('ZP_PIPE');\nend;"),
         {{QStringLiteral("n"), 3.5}, {QStringLiteral("s"), QStringLiteral("text")}, {QStringLiteral("d"), VarFromDateTime(Date)}});
    // Waiting for the first message before sending the second makes the two entries of Received
    // certain to be in this order.
    ASSERT_TRUE(WaitUntil([&] { return Count() == 1; }));
    // An empty message: 0 without nvNull.
    Send(QStringLiteral("begin\n  sys.dbms_pipe.send_message('zp_pipe');\nend;"));
    ASSERT_TRUE(WaitUntil([&] { return Count() == 2; }));
    Event->Stop();
    EXPECT_FALSE(Event->Started());
    ASSERT_EQ(Received.size(), 2u) << "the wake-up of Stop is not reported";
    const Variant &Info = Received[0].Info;
    EXPECT_EQ(Received[0].Name, QStringLiteral("ZP_PIPE"));
    ASSERT_TRUE(Info.IsArray());
    EXPECT_EQ(Info.ArrayLowBound(), 0);
    EXPECT_EQ(Info.ArrayHighBound(), 3);
    EXPECT_DOUBLE_EQ(Info.GetElement(0).AsDouble(), 3.5);
    EXPECT_EQ(Info.GetElement(1).AsString(), QStringLiteral("text"));
    EXPECT_DOUBLE_EQ(VarToDateTime(Info.GetElement(2)), Date);
    EXPECT_EQ(Info.GetElement(3).AsString(), QStringLiteral("ABCD"));
    EXPECT_EQ(Received[1].Info.AsInteger(), 0);
    EXPECT_FALSE(Received[1].Info.IsArray());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();
    // KeepConnection was left alone, so Stop also disconnects the internal session.
    EXPECT_FALSE(Event->InternalSession()->Connected());
}

TEST_F(OracleEventTest, AlertsAndTheirNames)
{
    Event->SetObjectType(otAlert);
    // Names are split at the semicolon, trimmed and reported in upper case. The quote in the
    // second checks that the name survives being placed in a PL/SQL string literal.
    Event->SetObjectNames(QStringLiteral("zp_alert; it's"));
    Event->KeepConnection = true;
    Event->Start();
    // Alerts belong to the transaction: without the commit the signal would not be delivered.
    Send(QStringLiteral("begin\n  sys.dbms_alert.signal('it''s', 'hello');\n  commit;\nend;"));
    ASSERT_TRUE(WaitUntil([&] { return Count() == 1; }));
    Send(QStringLiteral("begin\n  sys.dbms_alert.signal('ZP_ALERT', :m);\n  commit;\nend;"), {{QStringLiteral("m"), QStringLiteral("second")}});
    ASSERT_TRUE(WaitUntil([&] { return Count() == 2; }));
    Event->Stop();
    ASSERT_EQ(Received.size(), 2u);
    EXPECT_EQ(Received[0].Name, QStringLiteral("IT'S"));
    ASSERT_TRUE(Received[0].Info.IsArray());
    // An alert carries one text, yet it comes as an array too, with 0 as its only index.
    EXPECT_EQ(Received[0].Info.ArrayHighBound(), 0);
    EXPECT_EQ(Received[0].Info.GetElement(0).AsString(), QStringLiteral("hello"));
    EXPECT_EQ(Received[1].Name, QStringLiteral("ZP_ALERT"));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();
    // Kept: the sessions stay, and the next start reuses them.
    EXPECT_TRUE(Event->InternalSession()->Connected());
    Event->Start();
    Send(QStringLiteral("begin\n  sys.dbms_alert.signal('zp_alert', 'third');\n  commit;\nend;"));
    ASSERT_TRUE(WaitUntil([&] { return Count() == 3; }));
}

TEST_F(OracleEventTest, StartChecksAndRefusalsWhileStarted)
{
    struct TCase
    {
        TEventObjectType Type;
        const char *Names;
        bool WithSession;
        const char *Error;
    };
    // "A;;B" has an empty name in the middle and fails for that, while a string of blanks counts
    // as no names at all. The last case has a valid name, so only the absent session can stop it.
    const TCase Cases[] = {
        {otPipe, "A;B", true, "TOracleEvent: Only one ObjectName allowed for a Pipe"},
        {otAlert, "A;;B", true, "TOracleEvent: ObjectName cannot be empty"},
        {otAlert, "  ", true, "TOracleEvent: ObjectNames undefined"},
        {otPipe, "A", false, "TOracleEvent: Session undefined"},
    };
    for (const TCase &C : Cases) {
        TOracleEvent E;
        E.SetSession(C.WithSession ? Client.Session.get() : nullptr);
        E.SetObjectType(C.Type);
        E.SetObjectNames(QString::fromUtf8(C.Names));
        EXPECT_EQ(Raised([&] { E.Start(); }), QString::fromUtf8(C.Error));
        EXPECT_EQ(E.InternalSession(), nullptr) << "nothing is created before the checks pass";
    }
    Event->SetObjectNames(QStringLiteral("ZP_REFUSE"));
    Event->Start();
    const QString Refused = QStringLiteral("Operation not allowed on a started OracleEvent");
    EXPECT_EQ(Raised([&] { Event->SetObjectNames(QStringLiteral("X")); }), Refused);
    EXPECT_EQ(Raised([&] { Event->SetObjectType(otAlert); }), Refused);
    EXPECT_EQ(Raised([&] { Event->SetSession(nullptr); }), Refused);
    EXPECT_EQ(Raised([&] { Event->LogOff(); }), Refused);
    // A second Start is refused as well and is not ignored.
    EXPECT_EQ(Raised([&] { Event->Start(); }), Refused);
    Event->Stop();
    EXPECT_EQ(Raised([&] { Event->LogOff(); }), QStringLiteral("(nothing raised)"));
}

TEST_F(OracleEventTest, TimeOutsUntilTheHandlerStops)
{
    for (TEventObjectType Type : {otPipe, otAlert}) {
        Event->SetObjectType(Type);
        Event->SetObjectNames(QStringLiteral("ZP_QUIET"));
        Event->TimeOut = 1;
        std::atomic<int> TimeOuts{0};
        // The counter goes 1, 2, 3, so Continue is true twice and false the third time, which ends
        // the listener. It is atomic because the handler may run on another thread than the check
        // below.
        Event->OnTimeOut = [&](TOracleEvent *, bool &Continue) { Continue = ++TimeOuts < 3; };
        Event->Start();
        // Each wait ends as its time-out would (sooner, when the broker's expiry comes first).
        while (Event->Started()) {
            // Expiring only while something waits keeps the call from being spent between two
            // waits.
            if (TOciEmu::BrokerWaiting() > 0)
                TOciEmu::BrokerExpire();
            std::this_thread::yield();
        }
        EXPECT_EQ(TimeOuts.load(), 3);
        Event->Stop(); // not started: nothing
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();
    }
}

TEST_F(OracleEventTest, ABreakEndsTheWaitWithAnError)
{
    Event->SetObjectNames(QStringLiteral("ZP_BREAK"));
    Event->Start();
    // The break must come while the wait is running, as that is the call it has to cancel.
    ASSERT_TRUE(WaitUntil([] { return TOciEmu::BrokerWaiting() > 0; }));
    Event->InternalSession()->BreakExecution();
    // The error ends the listener by itself; Stop isn't called.
    ASSERT_TRUE(WaitUntil([&] { return !Event->Started(); }));
    std::lock_guard Guard(Lock);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("ORA-01013"))) << Errors[0].toStdString();
}

TEST_F(OracleEventTest, StopRightAfterStartAndSynchronisedHandlers)
{
    // Each type comes twice, so one component is also restarted after a switch of type and back.
    for (TEventObjectType Type : {otPipe, otAlert, otPipe, otAlert}) {
        Event->SetObjectType(Type);
        Event->SetObjectNames(QStringLiteral("ZP_FAST"));
        // Nothing waits between Start and Stop, so the listener may be stopped before it has
        // reached its first wait. It must still end without an event or an error.
        Event->Start();
        Event->Stop();
        EXPECT_FALSE(Event->Started());
        EXPECT_FALSE(Event->InternalSession()->Connected());
    }
    EXPECT_TRUE(Received.empty());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();

    Event->Synchronized = true;
    Event->SetObjectType(otPipe);
    Event->Start();
    Send(QStringLiteral("begin\n  sys.dbms_pipe.pack_message('x');\n  sys.dbms_pipe.send_message('ZP_FAST');\nend;"));
    // The handler runs inside CheckSynchronize, between two calls of Count. Lock is free at that
    // point, so taking it on this same thread can't deadlock.
    ASSERT_TRUE(WaitUntil([&] { return Count() == 1; }));
    EXPECT_EQ(Received[0].Thread, std::this_thread::get_id());
    Event->Stop();
}

} // namespace
