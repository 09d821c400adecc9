#pragma once
// What the components that work through one session and announce themselves to the SQL monitor
// share (packages, custom packages, scripts, events): the monitor id taken on first use, the
// last announcement, and the move from one session's dependent list to another's.
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleSession.h"

class TOracleAnnounced
{
public:
    int MonID()
    {
        if (FMonID == 0)
            FMonID = GetNewMonID();
        return FMonID;
    }
    // Nothing when already announced so (and Signal), or when no monitor listens.
    void Announce(bool Creation, bool Signal, TComponentKind Kind, TObject *Object, IOracleSession *Session)
    {
        if ((Creation == FSentToMonitor && Signal) || !MonitorListening())
            return;
        FSentToMonitor = Creation;
        AddMonObject(Creation, Kind, MonID(), 0, Object, Session, nullptr, Signal);
    }
    // Leaves the old session's list, announces the removal, forgets the id when there was a
    // session, and joins the new session's list.
    void MoveTo(TOracleSession *&Current, TOracleSession *Value, TThreadList<IOracleSessionClient> TOracleSession::*List,
                IOracleSessionClient *Self, TComponentKind Kind, TObject *Object)
    {
        if (Current)
            (Current->*List).Remove(Self);
        Announce(false, true, Kind, Object, Current);
        if (Current)
            FMonID = 0;
        Current = Value;
        if (Current)
            (Current->*List).Add(Self);
    }

private:
    int FMonID = 0;
    bool FSentToMonitor = false;
};
