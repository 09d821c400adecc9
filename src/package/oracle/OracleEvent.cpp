// Pipe and alert events: the checks and sessions of Start and Stop, the listening loops and the
// blocks they run, and the handlers on the main or the listening thread.
#include "package/oracle/OracleEvent.h"

#include "package/oracle/OracleError.h"
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/SessionPreferences.h"
#include "platform/StringList.h"

namespace {

const QString cRefused = QStringLiteral("Operation not allowed on a started OracleEvent");

// A name written into a string literal: its quotes doubled.
QString Literal(const QString &S)
{
    // The name goes into PL/SQL text, where a single quote would end the literal early: A'B
    // becomes 'A''B'.
    QString Q = S;
    Q.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("'") + Q + QStringLiteral("'");
}

void SetLines(TOracleQuery *Q, const QStringList &Lines)
{
    for (const QString &L : Lines)
        Q->SQL()->Add(L);
}

} // namespace

// ---- the thread --------------------------------------------------------------------------------

TEventThread::TEventThread(TOracleEvent *AEvent) : FEvent(AEvent)
{
    // The new thread may already be in Execute before Start of the event has stored it in FThread,
    // which is why Listen and the loops get the thread as a parameter.
    Start();
}

// Destroying the object is how JoinThread waits: the destructor returns after Execute has ended. A
// suspended thread is not waited for.
TEventThread::~TEventThread()
{
    if (!Suspended())
        WaitFor();
}

void TEventThread::Execute()
{
    FEvent->Listen(this);
}

// ---- the component -----------------------------------------------------------------------------

TOracleEvent::TOracleEvent(TComponent *AOwner) : TComponent(AOwner), FQuery(std::make_unique<TOracleQuery>())
{
    FQuery->SetName(QStringLiteral("EventQuery"));
}

// The order matters: the loop has to end before the query it uses goes, and each query goes before
// the session it was set on.
TOracleEvent::~TOracleEvent()
{
    // Stop can raise from its logon, its wake-up block or OnStop, and nothing may leave a
    // destructor. JoinThread follows because Stop does nothing for a loop that ended by itself.
    try {
        Stop();
    } catch (...) {
    }
    JoinThread();
    FQuery.reset();
    if (FInternalSession)
        FInternalSession->Events.Remove(this);
    FStopQuery.reset();
    FStopSession.reset();
    FInternalSession.reset();
    if (FSession)
        FSession->RemoveFreeNotification(this);
    try {
        SendToMonitor(false, true);
    } catch (...) {
    }
}

// FStarted also turns false when the loop ends by itself, so the setters work again then without a
// call to Stop.
void TOracleEvent::CheckStopped() const
{
    if (FStarted)
        throw Exception(cRefused);
}

void TOracleEvent::SetSession(TOracleSession *Value)
{
    CheckStopped();
    if (FSession)
        FSession->RemoveFreeNotification(this);
    FSession = Value;
    if (FSession)
        FSession->FreeNotification(this);
}

void TOracleEvent::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // A running listener is not affected, as it works on FInternalSession. The next Start refuses
    // for want of a session.
    if (Operation == opRemove && AComponent == FSession)
        FSession = nullptr;
}

void TOracleEvent::SessionDestroyed()
{
    // The private session goes only with the component; nothing of another session is held.
}

void TOracleEvent::SetObjectType(TEventObjectType Value)
{
    CheckStopped();
    FObjectType = Value;
}

void TOracleEvent::SetObjectNames(const QString &Value)
{
    CheckStopped();
    FObjectNames = Value;
}

// Counts separators, not names: "A;B" gives 2, and "A;" also gives 2, with an empty second name
// that Start refuses. A blank text gives 0.
int TOracleEvent::ObjectCount() const
{
    return FObjectNames.trimmed().isEmpty() ? 0 : int(FObjectNames.count(u';')) + 1;
}

QString TOracleEvent::ObjectByIndex(int Index) const
{
    // An index past the last name gives an empty string.
    return FObjectNames.section(u';', Index, Index).trimmed();
}

void TOracleEvent::SendToMonitor(bool Creation, bool Signal)
{
    FAnnounced.Announce(Creation, Signal, ckEvent, this, FInternalSession.get());
}

// The listening thread writes the id while Stop may read it from another thread, so both sides
// take FIdLock. The copy is returned after the lock has served.
QString TOracleEvent::UniqueSessionId() const
{
    std::lock_guard Guard(FIdLock);
    return FUniqueSessionId;
}

void TOracleEvent::JoinThread()
{
    // The thread object is ours: joining covers a thread that has ended and one not yet begun.
    FThread.reset();
}

// All checks come before the first change, so a refused start leaves the component as it was. The
// thread is created last, once everything it reads is in place.
void TOracleEvent::Start()
{
    CheckStopped();
    if (!FSession)
        throw Exception(QStringLiteral("TOracleEvent: Session undefined"));
    if (FObjectNames.trimmed().isEmpty())
        throw Exception(QStringLiteral("TOracleEvent: ObjectNames undefined"));
    if (FObjectType == otPipe && ObjectCount() > 1)
        throw Exception(QStringLiteral("TOracleEvent: Only one ObjectName allowed for a Pipe"));
    for (int I = 0; I < ObjectCount(); ++I)
        if (ObjectByIndex(I).isEmpty())
            throw Exception(QStringLiteral("TOracleEvent: ObjectName cannot be empty"));
    // A loop that ended by itself leaves its finished thread object behind; it is joined here
    // before a new one takes its place.
    JoinThread();
    if (!FInternalSession) {
        FInternalSession = std::make_unique<TOracleSession>();
        FInternalSession->SetName(Name() + QStringLiteral("_DuplicateSession"));
        FInternalSession->Events.Add(this);
    }
    // A connection held over by KeepConnection goes on with its old logon. After a change of
    // Session, LogOff has to come first for the new logon to be copied.
    if (!FInternalSession->Connected()) {
        FInternalSession->SetLogonUsername(FSession->LogonUsername());
        FInternalSession->SetLogonPassword(FSession->LogonPassword());
        FInternalSession->SetLogonDatabase(FSession->LogonDatabase());
        FInternalSession->SetNullValue(FSession->NullValue());
        FInternalSession->SetBytesPerCharacter(FSession->BytesPerCharacter());
        FInternalSession->SetPreferences(FSession->Preferences());
    }
    // The private session is filled but, on a first start, not yet logged on, so a handler can
    // still adjust it through InternalSession. An exception raised here ends the start with
    // FStarted still false.
    if (OnStart)
        OnStart(this);
    if (!FInternalSession->Connected())
        FInternalSession->LogOn();
    SendToMonitor(true, true);
    FQuery->SetSession(FInternalSession.get());
    FQuery->SetParentMonID(MonID());
    FQuery->SetUseDefaultVariableCharSet(true);
    FStopping = false;
    {
        std::lock_guard Guard(FIdLock);
        // An empty id makes AlertLoop ask the database again, since the private session may be a
        // new one.
        FUniqueSessionId.clear();
    }
    // Set before the thread exists, because Listen clears it at its end. In the other order a loop
    // that failed at once would be marked as started for good.
    FStarted = true;
    FThread = std::make_unique<TEventThread>(this);
}

void TOracleEvent::Stop()
{
    // A loop that ended by itself counts as stopped, so OnStop is not called for it; the next
    // Start or the destructor joins its thread.
    if (!FStarted)
        return;
    // Set before the wake-up is sent: the loops test the flag right after their waiting call and
    // so tell the wake-up from a real message.
    FStopping = true;
    // The private session is busy inside its waiting call and cannot send anything, so the wake-up
    // needs a connection of its own.
    if (!FStopSession) {
        FStopSession = std::make_unique<TOracleSession>();
        FStopSession->SetName(Name() + QStringLiteral("_StopSession"));
    }
    try {
        if (!FStopSession->Connected()) {
            FStopSession->SetLogonUsername(FInternalSession->LogonUsername());
            FStopSession->SetLogonPassword(FInternalSession->LogonPassword());
            FStopSession->SetLogonDatabase(FInternalSession->LogonDatabase());
            FStopSession->LogOn();
        }
        if (!FStopQuery) {
            FStopQuery = std::make_unique<TOracleQuery>();
            FStopQuery->SetName(QStringLiteral("StopQuery"));
        }
        FStopQuery->SetSession(FStopSession.get());
        FStopQuery->Clear();
        FStopQuery->SQL()->Add(QStringLiteral("begin"));
        // For alerts the wake-up is a signal under the session's own id, which AlertLoop registers
        // beside the application's names. A signal is delivered at commit, hence the commit. For a
        // pipe, a message without items is sent to the pipe being listened to.
        if (FObjectType == otAlert) {
            FStopQuery->SQL()->Add(QStringLiteral("  sys.dbms_alert.signal(") + Literal(UniqueSessionId()) + QStringLiteral(", Null);"));
            FStopQuery->SQL()->Add(QStringLiteral("  commit;"));
        } else {
            FStopQuery->DeclareVariable(QStringLiteral("status"), 3);
            FStopQuery->SQL()->Add(QStringLiteral("  :status := sys.dbms_pipe.send_message(") + Literal(FObjectNames) + QStringLiteral(");"));
        }
        FStopQuery->SQL()->Add(QStringLiteral("end;"));
        FStopQuery->Execute();
    } catch (...) {
        // The wake-up failed: the waiting call is broken off so that the thread still ends.
        FInternalSession->BreakExecution();
        JoinThread();
        throw;
    }
    // Joining the thread waits for its loop (and runs its synchronised handlers meanwhile, which a
    // wait on its lock would not).
    JoinThread();
    // The loop has ended by now, so no OnEvent or OnTimeOut call can follow OnStop.
    if (OnStop)
        OnStop(this);
    if (!KeepConnection) {
        if (FStopSession->Connected())
            FStopSession->LogOff();
        if (FInternalSession->Connected())
            FInternalSession->LogOff();
    }
}

// Closes the connections that KeepConnection left open after Stop.
void TOracleEvent::LogOff()
{
    CheckStopped();
    if (FInternalSession && FInternalSession->Connected())
        FInternalSession->LogOff();
    if (FStopSession && FStopSession->Connected())
        FStopSession->LogOff();
}

// ---- on the listening thread -------------------------------------------------------------------

void TOracleEvent::Listen(TEventThread *Thread)
{
    // Held for the whole run of the loop, which is why short-lived data such as the session id has
    // its own lock.
    std::lock_guard Guard(FLock);
    // What arrives here has left the loop, such as a failed Execute of the waiting block, and ends
    // the listening. Errors while handling one message are caught inside the loops.
    try {
        if (FObjectType == otPipe)
            PipeLoop(Thread);
        else
            AlertLoop(Thread);
    } catch (const std::exception &E) {
        // A call broken off by Stop is no error of the listener's.
        if (!FStopping)
            Error(Thread, E);
    }
    FStarted = false;
}

void TOracleEvent::Error(TEventThread *Thread, const std::exception &E)
{
    if (!OnError)
        return;
    // Known refers to the original object, so a handler can still find an EOracleError behind the
    // reference. Other standard exceptions are wrapped with their text.
    const auto *Known = dynamic_cast<const Exception *>(&E);
    const Exception Wrapped(QString::fromUtf8(E.what()));
    const Exception &Err = Known ? *Known : Wrapped;
    // A failing OnError handler must not end the loop that is reporting to it.
    try {
        if (Synchronized)
            TThread::Synchronize(Thread, [&] { OnError(this, Err); });
        else
            OnError(this, Err);
    } catch (...) {
    }
}

// Nothing is caught here: what a handler raises goes to the try block inside the loop, which
// passes it to Error and goes on listening.
void TOracleEvent::Report(TEventThread *Thread, const QString &Name, const Variant &Info)
{
    if (!OnEvent)
        return;
    if (Synchronized)
        TThread::Synchronize(Thread, [&] { OnEvent(this, Name, Info); });
    else
        OnEvent(this, Name, Info);
}

// Answers whether to go on waiting. It is false only when an OnTimeOut handler sets Continue to
// false; without a handler the loop simply waits again.
bool TOracleEvent::TimedOut(TEventThread *Thread)
{
    bool Continue = true;
    if (FStopping || !OnTimeOut)
        return true;
    // Continue is captured by reference and read right afterwards, which relies on Synchronize
    // returning after the handler has run.
    if (Synchronized)
        TThread::Synchronize(Thread, [&] { OnTimeOut(this, Continue); });
    else
        OnTimeOut(this, Continue);
    return Continue;
}

void TOracleEvent::PipeLoop(TEventThread *Thread)
{
    TOracleQuery *Q = FQuery.get();
    for (;;) {
        // The block is rebuilt in every round because ReadPipeMessage uses the same query and
        // replaces its text and variables.
        Q->Clear();
        Q->DeclareVariable(QStringLiteral("status"), 3);
        Q->DeclareVariable(QStringLiteral("pipename"), 5);
        Q->SetVariable(QStringLiteral("pipename"), FObjectNames);
        Q->SQL()->Add(QStringLiteral("begin"));
        // With a TimeOut of 30 the call returns status 1 after 30 seconds without a message. With
        // 0 or less the argument is left out and the package's default wait applies.
        if (TimeOut > 0) {
            Q->SQL()->Add(QStringLiteral("  :status := sys.dbms_pipe.receive_message(:pipename, :timeout);"));
            Q->DeclareVariable(QStringLiteral("timeout"), 5);
            Q->SetVariable(QStringLiteral("timeout"), TimeOut);
        } else {
            Q->SQL()->Add(QStringLiteral("  :status := sys.dbms_pipe.receive_message(:pipename);"));
        }
        Q->SQL()->Add(QStringLiteral("end;"));
        Q->Execute();
        // The wake-up of Stop would otherwise look like an arrived message and be reported to
        // OnEvent.
        if (FStopping)
            return;
        try {
            const int Status = Q->GetVariable(QStringLiteral("status")).AsInteger();
            // 0 is a message and 1 a timeout; 3 ends the listening without a report. Other values
            // match no branch and lead to the next wait.
            if (Status == 0) {
                const Variant Info = ReadPipeMessage(Thread);
                Report(Thread, ObjectByIndex(0), Info);
            } else if (Status == 1) {
                if (!TimedOut(Thread))
                    return;
            } else if (Status == 3) {
                return;
            }
        } catch (const std::exception &E) {
            Error(Thread, E);
        }
    }
}

Variant TOracleEvent::ReadPipeMessage(TEventThread *Thread)
{
    // This start value is what OnEvent gets for a message without items: Null or 0, as the
    // session's NullValue asks. With at least one item Info is an array instead.
    Variant Info = FInternalSession->NullValue() == nvNull ? Null() : Variant(0);
    TOracleQuery *Q = FQuery.get();
    Q->Clear();
    // Each execution takes one item. The block first asks for the type of the next item and then
    // unpacks it into the variable for that type, since an item has to be unpacked into a matching
    // one.
    SetLines(Q, {QStringLiteral("begin"), QStringLiteral("  :item_type := sys.dbms_pipe.next_item_type;"),
                 QStringLiteral("  if :item_type = 6 then"), QStringLiteral("    sys.dbms_pipe.unpack_message(:number_item);"),
                 QStringLiteral("  end if;"), QStringLiteral("  if :item_type = 9 then"),
                 QStringLiteral("    sys.dbms_pipe.unpack_message(:varchar2_item);"), QStringLiteral("  end if;"),
                 QStringLiteral("  if :item_type = 11 then"), QStringLiteral("    sys.dbms_pipe.unpack_message_rowid(:varchar2_item);"),
                 QStringLiteral("  end if;"), QStringLiteral("  if :item_type = 23 then"),
                 QStringLiteral("    sys.dbms_pipe.unpack_message_raw(:varchar2_item);"), QStringLiteral("  end if;"),
                 QStringLiteral("  if :item_type = 12 then"), QStringLiteral("    sys.dbms_pipe.unpack_message(:date_item);"),
                 QStringLiteral("  end if;"), QStringLiteral("end;")});
    Q->DeclareVariable(QStringLiteral("item_type"), 3);
    Q->DeclareVariable(QStringLiteral("number_item"), 4);
    Q->DeclareVariable(QStringLiteral("varchar2_item"), 5);
    Q->DeclareVariable(QStringLiteral("date_item"), 12);
    int Count = 0;
    // A failure part way keeps what was read: if the third item fails, Error is told and the array
    // still holds the first two.
    try {
        for (;;) {
            Q->Execute();
            const int Type = Q->GetVariable(QStringLiteral("item_type")).AsInteger();
            Variant Value;
            if (Type == 6)
                Value = Q->GetVariable(QStringLiteral("number_item"));
            else if (Type == 9 || Type == 11 || Type == 23)
                Value = Q->GetVariable(QStringLiteral("varchar2_item"));
            else if (Type == 12)
                Value = Q->GetVariable(QStringLiteral("date_item"));
            else
                break;
            // For the items 42 and abc, the first round creates an array with bounds 0 to 0 and
            // the second raises the upper bound to 1, so the array has exactly one element per
            // item.
            if (Count == 0)
                Info = VarArrayCreate({0, 0}, varVariant);
            else
                VarArrayRedim(Info, Count);
            Info.PutElement(Count, Value);
            ++Count;
        }
    } catch (const std::exception &E) {
        Error(Thread, E);
    }
    return Info;
}

// Fetches the session's id, registers the alert names and that id, then waits for whichever is
// signalled first.
void TOracleEvent::AlertLoop(TEventThread *Thread)
{
    TOracleQuery *Q = FQuery.get();
    if (UniqueSessionId().isEmpty()) {
        Q->Clear();
        SetLines(Q, {QStringLiteral("begin"), QStringLiteral("  :unique_session_id := sys.dbms_session.unique_session_id;"),
                     QStringLiteral("end;")});
        Q->DeclareVariable(QStringLiteral("unique_session_id"), 5);
        Q->Execute();
        // Locked after the database call, so a Stop reading the id does not wait for the server.
        // Registration and the wake-up signal both use this upper-case text.
        std::lock_guard Guard(FIdLock);
        FUniqueSessionId = Q->GetVariable(QStringLiteral("unique_session_id")).AsString().toUpper();
    }
    // Serves both register and remove, so the two lists of names cannot differ. For "A;B" the
    // block holds three calls: A, B and the session's id.
    auto Registration = [&](const QString &Routine) {
        Q->Clear();
        Q->SQL()->Add(QStringLiteral("begin"));
        for (int I = 0; I < ObjectCount(); ++I)
            Q->SQL()->Add(QStringLiteral("  sys.dbms_alert.") + Routine + QStringLiteral("(") + Literal(ObjectByIndex(I)) + QStringLiteral(");"));
        Q->SQL()->Add(QStringLiteral("  sys.dbms_alert.") + Routine + QStringLiteral("(") + Literal(UniqueSessionId()) + QStringLiteral(");"));
        Q->SQL()->Add(QStringLiteral("end;"));
        Q->Execute();
    };
    Registration(QStringLiteral("register"));
    for (;;) {
        // Stop may have signalled before the registration above: it set the flag first.
        if (FStopping)
            break;
        Q->Clear();
        Q->DeclareVariable(QStringLiteral("status"), 3);
        Q->DeclareVariable(QStringLiteral("name"), 5);
        Q->DeclareVariable(QStringLiteral("message"), 5);
        Q->SQL()->Add(QStringLiteral("begin"));
        if (TimeOut > 0) {
            Q->SQL()->Add(QStringLiteral("  sys.dbms_alert.waitany(:name, :message, :status, :timeout);"));
            Q->DeclareVariable(QStringLiteral("timeout"), 5);
            Q->SetVariable(QStringLiteral("timeout"), TimeOut);
        } else {
            Q->SQL()->Add(QStringLiteral("  sys.dbms_alert.waitany(:name, :message, :status);"));
        }
        Q->SQL()->Add(QStringLiteral("end;"));
        Q->Execute();
        if (FStopping)
            break;
        try {
            const int Status = Q->GetVariable(QStringLiteral("status")).AsInteger();
            if (Status == 0) {
                // The text is put into an array of one element, so that OnEvent gets the same
                // shape as for a pipe message with one item.
                Variant Info = VarArrayCreate({0, 0}, varVariant);
                Info.PutElement(0, Q->GetVariable(QStringLiteral("message")));
                Report(Thread, Q->GetVariable(QStringLiteral("name")).AsString(), Info);
            } else if (Status == 1) {
                if (!TimedOut(Thread))
                    break;
            }
        } catch (const std::exception &E) {
            Error(Thread, E);
        }
    }
    // Leaving the loop by break comes here. A session kept open by KeepConnection would otherwise
    // remain registered for names that a later start may no longer list.
    Registration(QStringLiteral("remove"));
}
