/*
 * Passes the reports of the Oracle components on to whatever hooks are set, and lets them fall
 * when none is. A component takes an id from a counter shared by the whole process, announces
 * itself with it, and puts a start and an end activity around its work. TMonitorPresence keeps
 * what this needs between calls: whether the creation was announced, and the tick at which the
 * running activity began.
 */
#include "package/oracle/OracleMonitor.h"

#include "package/oracle/OracleSeams.h"
#include "platform/Threads.h"

#include <atomic>
#include <mutex>

TAddMonObjectHook InternalAddMonObject;
TAddMonActivityHook InternalAddMonActivity;
std::function<bool()> InternalMonitorPresent;
std::function<bool()> InternalMonitorListening;
std::function<void()> InternalMonitorFinalize;
std::function<void()> InternalSendMonitorComponents;

namespace {

std::mutex MonIDCS;
int LastMonID = 0;
// Tested before the hooks, so reporting can be switched off while they stay set.
std::atomic<bool> MonitorDisabled{false};

} // namespace

bool MonitorPresent()
{
    return !MonitorDisabled && InternalMonitorPresent && InternalMonitorPresent();
}

bool MonitorListening()
{
    return !MonitorDisabled && InternalMonitorListening && InternalMonitorListening();
}

int GetNewMonID()
{
    if (!InternalMonitorListening)
        return 0;
    std::lock_guard<std::mutex> Guard(MonIDCS);
    return ++LastMonID;
}

void AddMonObject(bool Creation, TComponentKind Kind, int ID, int ParentID, TObject *Object, IOracleSession *Session,
                  TStrings *Parameters, bool Signal)
{
    int SessionID = 0;
    if (Creation) {
        if (Session) {
            Session->SendToMonitor(true, true);
            SessionID = Session->MonID();
        } else if (Kind != ckSession) {
            // Without a session only a session itself can be announced; the SessionID passed on is
            // then 0.
            return;
        }
    } else {
        // The sign marks destruction: component 7 goes out as -7.
        ID = -ID;
    }
    if (InternalAddMonObject)
        InternalAddMonObject(Kind, SessionID, ID, ParentID, Object, Parameters, Signal);
}

void AddMonActivity(TComponentKind Kind, int SessionID, int ID, int ParentID, TObject *Object, TActivityFlag Flag,
                    int Info, const QString &Description, const QString &SQL, const QString &ResultMessage,
                    TVariables *Variables, TStrings *Parameters, uint32_t StartTime)
{
    if (InternalAddMonActivity && MonitorListening())
        InternalAddMonActivity(Kind, SessionID, ID, ParentID, Object, Flag, Info, Description, SQL, ResultMessage,
                               Variables, Parameters, StartTime);
}

void DisableMonitor()
{
    MonitorDisabled = true;
}

void EnableMonitor()
{
    MonitorDisabled = false;
    if (InternalSendMonitorComponents)
        InternalSendMonitorComponents();
}

bool TMonitorPresence::Announce(bool Creation, bool Signal)
{
    // With Signal a repeat of the same state is dropped. Without it the component is announced
    // again, which a resend of all live components needs.
    if ((Creation == FSentToMonitor && Signal) || !MonitorListening())
        return false;
    FSentToMonitor = Creation;
    return true;
}

void TMonitorPresence::Start(TComponentKind Kind, IOracleSession *Session, int ID, int ParentID, TObject *Object,
                             const QString &Description)
{
    AddMonActivity(Kind, Session ? Session->MonID() : 0, ID, ParentID, Object, afStart, 0, Description, QString(), QString(),
                   nullptr, nullptr, 0);
    // Read after the start report has gone out, so a wait for the monitor during that report isn't
    // measured.
    FStartTime = GetTickCount();
}

void TMonitorPresence::End(TComponentKind Kind, IOracleSession *Session, int ID, int ParentID, TObject *Object,
                           const QString &ResultMessage)
{
    // Nothing was started, or its end has already been sent.
    if (FStartTime == 0)
        return;
    const uint32_t Start = FStartTime;
    FStartTime = 0;
    AddMonActivity(Kind, Session ? Session->MonID() : 0, ID, ParentID, Object, afEnd, 0, QString(), QString(), ResultMessage,
                   nullptr, nullptr, Start);
}
