#pragma once
// How the components of the Oracle layer report to an optional SQL monitor: they call these
// routines, which forward to the hooks that the SQL monitor link sets.
#include "platform/Exceptions.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <type_traits>

class IOracleSession;
class TObject;
class TStrings;
class TVariables;

enum TComponentKind {
    ckNone,
    ckSession,
    ckQuery,
    ckDataSet,
    ckPackage,
    ckEvent,
    ckLOBLocator,
    ckObject,
    ckReference,
    ckScript,
    ckLoader,
    ckQueue
};
enum TActivityFlag { afStart, afEnd, afSingle };

using TAddMonObjectHook = std::function<void(TComponentKind Kind, int SessionID, int ID, int ParentID, TObject *Object,
                                             TStrings *Parameters, bool Signal)>;
using TAddMonActivityHook =
    std::function<void(TComponentKind Kind, int SessionID, int ID, int ParentID, TObject *Object, TActivityFlag Flag,
                       int Info, const QString &Description, const QString &SQL, const QString &ResultMessage,
                       TVariables *Variables, TStrings *Parameters, uint32_t StartTime)>;

extern TAddMonObjectHook InternalAddMonObject;
extern TAddMonActivityHook InternalAddMonActivity;
extern std::function<bool()> InternalMonitorPresent;
extern std::function<bool()> InternalMonitorListening;
extern std::function<void()> InternalMonitorFinalize;
extern std::function<void()> InternalSendMonitorComponents;

// False while reporting is disabled or without the hook; else the hook's answer.
bool MonitorPresent();
bool MonitorListening();
// 0 without a listener hook; else the next id of the process (1, 2, 3, ...). Thread-safe.
int GetNewMonID();
// A component was created or is being destroyed.
void AddMonObject(bool Creation, TComponentKind Kind, int ID, int ParentID, TObject *Object, IOracleSession *Session,
                  TStrings *Parameters, bool Signal);
void AddMonActivity(TComponentKind Kind, int SessionID, int ID, int ParentID, TObject *Object, TActivityFlag Flag,
                    int Info, const QString &Description, const QString &SQL, const QString &ResultMessage,
                    TVariables *Variables, TStrings *Parameters, uint32_t StartTime);
void DisableMonitor();
// Reporting on again; the link announces the live components anew.
void EnableMonitor();

// What an object instance or a reference keeps for the monitor: whether its creation was
// announced, and when the activity it measures started.
class TMonitorPresence
{
public:
    // False when already announced so (and Signal), or when no monitor listens; else the caller
    // announces the component.
    bool Announce(bool Creation, bool Signal);
    bool Started() const { return FStartTime != 0; }
    void Start(TComponentKind Kind, IOracleSession *Session, int ID, int ParentID, TObject *Object, const QString &Description);
    // The end of the started activity, with the time since its start.
    void End(TComponentKind Kind, IOracleSession *Session, int ID, int ParentID, TObject *Object, const QString &ResultMessage);

private:
    bool FSentToMonitor = false;
    uint32_t FStartTime = 0;
};

// Runs Body between a start and an end activity when a monitor is present; a failure ends the
// activity with its message before it goes on.
template <typename TStart, typename TEnd, typename TBody>
auto RunMonitored(const QString &Description, TStart &&Start, TEnd &&End, TBody &&Body) -> decltype(Body())
{
    if (!MonitorPresent())
        return Body();
    Start(Description);
    try {
        if constexpr (std::is_void_v<decltype(Body())>) {
            Body();
            End(QString());
        } else {
            auto Result = Body();
            End(QString());
            return Result;
        }
    } catch (const Exception &E) {
        End(E.Message);
        throw;
    }
}
