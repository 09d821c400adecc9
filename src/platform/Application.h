#pragma once
// The application object: the user-interface thread's message loop, the hidden application
// window, the main form's message target, exception reporting, and the plain timer.
// It works over a QCoreApplication (server, tests) as well as over a QApplication (the program):
// it adopts the Qt application object that exists, or creates one in Initialize.
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;
class QCoreApplication;

// Called for every posted message the loop takes, before the window's handler; setting
// Handled keeps the message from the handler.
using TMessageEvent = std::function<void(TMsg &Msg, bool &Handled)>;
using TExceptionEvent = std::function<void(TObject *Sender, const Exception &E)>;
using TIdleEvent = std::function<void(TObject *Sender, bool &Done)>;

// Before the Qt application object is made. The program scales its windows to each monitor's DPI
// itself (its DPI entries read the monitor's logical DPI), as a DPI-aware program does, so Qt is
// told not to scale them once more by a device pixel ratio: that would stretch every picture the
// controls paint off screen (captions, icons, styled frames) and blur it. A
// QT_ENABLE_HIGHDPI_SCALING that the user set is kept.
void UseOwnDpiScaling();

class TApplication : public TComponent
{
    ZP_CLASSNAME(TApplication)
public:
    TApplication();
    ~TApplication() override;

    // Adopts the Qt application object or, when there is none, creates a QCoreApplication.
    void Initialize();
    // The Qt application object (adopted or created); none before one exists.
    QCoreApplication *QtApplication() const;

    // The hidden application window; made on first use.
    HWND Handle();
    // The window that stands for the main form; messages for the main form go here.
    HWND MainFormHandle() const { return FMainFormHandle.load(); }
    void SetMainFormHandle(HWND Value) { FMainFormHandle.store(Value); }

    QString Title() const;
    void SetTitle(const QString &Value);
    // The full file name of the program.
    QString ExeName() const;

    // Delivers what is waiting (Qt events, posted messages, synchronised calls) and returns.
    void ProcessMessages();
    // Waits for the next event or message and delivers what is waiting.
    void HandleMessage();
    // Waits until something arrives for the user-interface thread (an event, a posted message, a
    // synchronised call) or Milliseconds have passed, and delivers what is waiting. A poll that
    // waits for a state the handled messages set looks again as soon as one came, not only when
    // a whole sleep has passed. Outside the user-interface thread, before a Qt application
    // object exists, or on a clock that only moves by hand (tests), it sleeps on the platform
    // clock as Sleep does and delivers nothing.
    void WaitForMessage(std::uint32_t Milliseconds);
    // The message loop: until Terminate. Initializes first when no Qt application object exists.
    void Run();
    // Ends Run; may be called from any thread.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    // Forgets an earlier Terminate, for a further run in the same process (tests).
    void ResetTerminated() { FTerminated.store(false); }

    // Reports the exception being handled: through OnException when set, otherwise
    // ShowException. EAbort is silent. Never raises. Outside a handler it does nothing.
    void HandleException(TObject *Sender);
    // Reports E on the standard error output and, when someone can read it (a widgets
    // application on a screen, or a dialog responder), in an error box; while that box is up,
    // further errors go to the standard error output only.
    void ShowException(const Exception &E);

    TMessageEvent OnMessage;
    TExceptionEvent OnException;
    TIdleEvent OnIdle;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> D;
    std::atomic<HWND> FMainFormHandle{0};
    std::atomic<bool> FTerminated{false};
};

// The application object of the process; exists for the life of the program.
extern TApplication *Application;

// A timer of the thread that creates it (normally the user-interface thread). OnTimer runs every
// Interval milliseconds while Enabled, Interval is above 0 and OnTimer is set. Changing Interval,
// Enabled or OnTimer restarts the count. A timer started while a TManualClock is in force follows
// that clock: it fires when Advance moves the time past its due time (on its own thread; at once
// when Advance runs there), once per interval passed, and goes back to real time with the clock.
class TTimer : public TComponent
{
    ZP_CLASSNAME(TTimer)
public:
    explicit TTimer(TComponent *AOwner = nullptr);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned Value);
    TNotifyEvent OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value);

protected:
    virtual void Timer();

private:
    friend struct TManualTimers;
    void UpdateTimer();
    // One tick as the event loop delivers it.
    void Fire();

    std::unique_ptr<QTimer> FTimer;
    // Following a manual clock: the clock's time of the next tick.
    bool FManual = false;
    std::uint64_t FDueMs = 0;
    bool FInTimer = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    bool FEnabled = true;
    unsigned FInterval = 1000;
    TNotifyEvent FOnTimer;
};

// The application services that the package reaches through one function each.
HWND GetApplicationHandle();
QString GetApplicationEXEName();
void GetApplicationOnMessage(TMessageEvent &Event);
void SetApplicationOnMessage(TMessageEvent Event);
void CallApplicationHandleException(TObject *Sender);
void CallApplicationProcessMessages();
