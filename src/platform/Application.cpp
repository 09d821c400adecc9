#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/InputMessages.h"

#include "platform/MainLoop.h"
#include "platform/ModalLoops.h"
#include "platform/Threads.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

struct TApplication::TPrivate
{
    std::mutex Lock;
    QString Title;
    bool TitleSet = false;
    HWND Handle = 0;
    // Only when Initialize had to make the Qt application object itself.
    std::unique_ptr<QCoreApplication> OwnedApp;
    int Argc = 1;
    QByteArray Argv0;
    char *Argv[2] = {nullptr, nullptr};
};

namespace {

QString ProgramFileName()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

TApplication::TApplication() : D(std::make_unique<TPrivate>()) {}

TApplication::~TApplication()
{
    if (D->Handle)
        DeallocateHWnd(D->Handle);
}

void UseOwnDpiScaling()
{
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

void TApplication::Initialize()
{
    if (QCoreApplication::instance())
        return;
    std::lock_guard Guard(D->Lock);
    D->Argv0 = ProgramFileName().toLocal8Bit();
    D->Argv[0] = D->Argv0.data();
    D->OwnedApp = std::make_unique<QCoreApplication>(D->Argc, D->Argv);
}

QCoreApplication *TApplication::QtApplication() const
{
    return QCoreApplication::instance();
}

HWND TApplication::Handle()
{
    std::lock_guard Guard(D->Lock);
    if (!D->Handle)
        D->Handle = AllocateHWnd([](TMessage &Message) { Message.Result = DefWindowProc(0, Message.Msg, Message.WParam, Message.LParam); });
    return D->Handle;
}

QString TApplication::Title() const
{
    std::lock_guard Guard(D->Lock);
    if (D->TitleSet)
        return D->Title;
    // Until set, the program's name, as the platform gives it.
    return QFileInfo(ProgramFileName()).completeBaseName();
}

void TApplication::SetTitle(const QString &Value)
{
    std::lock_guard Guard(D->Lock);
    D->Title = Value;
    D->TitleSet = true;
}

QString TApplication::ExeName() const
{
    return ProgramFileName();
}

void TApplication::ProcessMessages()
{
    if (QCoreApplication::instance() && IsMainThread())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    DispatchPostedMessages();
}

void TApplication::HandleMessage()
{
    if (!IsMainThread())
        return;
    if (DispatchPostedMessages() > 0)
        return;
    bool Done = true;
    if (OnIdle) {
        TIdleEvent Idle = OnIdle;
        Idle(this, Done);
    }
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(Done ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    else
        std::this_thread::yield();
    DispatchPostedMessages();
}

void TApplication::WaitForMessage(std::uint32_t Milliseconds)
{
    if (!QCoreApplication::instance() || !IsMainThread() || dynamic_cast<TManualClock *>(&GetClock())) {
        Sleep(Milliseconds);
        return;
    }
    // The timer only ends the wait: Qt's wait returns once it has delivered something, and the
    // timer's own event is that something when nothing else came.
    QTimer Limit;
    Limit.setSingleShot(true);
    Limit.start(int(std::min<std::uint32_t>(Milliseconds, 0x7FFFFFFF)));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    DispatchPostedMessages();
}

void TApplication::Run()
{
    // The loop needs a Qt application object to sleep in.
    Initialize();
    while (!Terminated()) {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    }
}

void TApplication::Terminate()
{
    FTerminated.store(true);
    // Get a loop that sleeps in HandleMessage to look at the flag.
    if (QCoreApplication *App = QCoreApplication::instance()) {
        if (QAbstractEventDispatcher *Dispatcher = QAbstractEventDispatcher::instance(App->thread()))
            Dispatcher->wakeUp();
    }
    // A modal loop sleeps in Qt's own event loop, which knows nothing of the flag.
    NotifyTerminateListeners();
}

namespace {
// User-interface thread only.
std::vector<std::pair<int, std::function<void()>>> &TerminateListeners()
{
    static std::vector<std::pair<int, std::function<void()>>> Listeners;
    return Listeners;
}
int NextTerminateListenerId = 1;
} // namespace

int AddTerminateListener(std::function<void()> Quit)
{
    const int Id = NextTerminateListenerId++;
    TerminateListeners().emplace_back(Id, std::move(Quit));
    return Id;
}

void RemoveTerminateListener(int Id)
{
    std::erase_if(TerminateListeners(), [Id](const auto &L) { return L.first == Id; });
}

void NotifyTerminateListeners()
{
    if (!IsMainThread()) {
        if (QCoreApplication *App = QCoreApplication::instance())
            QMetaObject::invokeMethod(App, [] { NotifyTerminateListeners(); }, Qt::QueuedConnection);
        return;
    }
    // A copy: a loop that ends may remove its listener meanwhile.
    const auto Listeners = TerminateListeners();
    for (const auto &L : Listeners)
        L.second();
}

void TApplication::HandleException(TObject *Sender)
{
    std::exception_ptr Current = std::current_exception();
    if (!Current)
        return;
    auto Report = [&](const Exception &E) {
        if (OnException) {
            try {
                TExceptionEvent Handler = OnException;
                Handler(Sender, E);
                return;
            } catch (...) {
                // The handler failed as well; the original error still gets shown.
            }
        }
        ShowException(E);
    };
    try {
        std::rethrow_exception(Current);
    } catch (const EAbort &) {
        // The silent exception: it only unwinds.
    } catch (const Exception &E) {
        Report(E);
    } catch (const std::exception &E) {
        Report(Exception(QString::fromLocal8Bit(E.what())));
    } catch (...) {
        Report(Exception(QStringLiteral("Unknown exception")));
    }
}

namespace {

// True while the error box of an unhandled exception is up (user-interface thread only).
bool ExceptionBoxShown = false;

// Someone can read a box: a widgets application on a screen, or a responder in a user's place. An
// offscreen run has no user to close it.
bool ExceptionBoxSeen()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !IsMainThread())
        return false;
    return DialogResponderSet() || QGuiApplication::platformName() != QLatin1String("offscreen");
}

} // namespace

void TApplication::ShowException(const Exception &E)
{
    QString Message = E.Message;
    if (!Message.endsWith(u'.') && !Message.isEmpty())
        Message += u'.';
    const QByteArray Text = Message.toLocal8Bit() + '\n';
    std::fputs(Text.constData(), stderr);
    std::fflush(stderr);
    // The user is told in an error box too. One box at a time: an error that comes again while it
    // is up (a timer, a repaint) is only written out instead of stacking boxes without end.
    if (ExceptionBoxShown || !ExceptionBoxSeen())
        return;
    ExceptionBoxShown = true;
    try {
        MessageDlg(Message, mtError, TMsgDlgButtons{mbOK}, 0);
    } catch (...) {
        // Reporting never raises.
    }
    ExceptionBoxShown = false;
}

namespace {
TApplication GApplicationObject;
} // namespace

TApplication *Application = &GApplicationObject;

// TTimer -------------------------------------------------------------------------------------

// Timers that follow a manual clock, of every thread.
struct TManualTimers
{
    static TManualTimers &Get()
    {
        static TManualTimers Instance;
        return Instance;
    }

    void Add(TTimer *Timer)
    {
        std::lock_guard Guard(Lock);
        if (std::find(Timers.begin(), Timers.end(), Timer) == Timers.end())
            Timers.push_back(Timer);
    }
    void Remove(TTimer *Timer)
    {
        std::lock_guard Guard(Lock);
        Timers.erase(std::remove(Timers.begin(), Timers.end(), Timer), Timers.end());
    }
    bool Has(TTimer *Timer)
    {
        std::lock_guard Guard(Lock);
        return std::find(Timers.begin(), Timers.end(), Timer) != Timers.end();
    }
    static bool Here(const TTimer *T) { return T->FTimer->thread() == QThread::currentThread(); }
    // The timer of this thread that is due first at Now, or nullptr.
    TTimer *NextDue(std::uint64_t Now)
    {
        std::lock_guard Guard(Lock);
        TTimer *Best = nullptr;
        for (TTimer *T : Timers)
            if (Here(T) && T->FDueMs <= Now && (!Best || T->FDueMs < Best->FDueMs))
                Best = T;
        return Best;
    }
    // Runs Job once on every other thread that has such timers, through the event loop of one of
    // its QTimers (a QTimer lives as long as its timer; the queued call goes with it).
    void OnOtherThreads(void (*Job)())
    {
        std::vector<QTimer *> Targets;
        std::vector<QThread *> Threads;
        {
            std::lock_guard Guard(Lock);
            for (TTimer *T : Timers) {
                QThread *Th = T->FTimer->thread();
                if (Th != QThread::currentThread() && std::find(Threads.begin(), Threads.end(), Th) == Threads.end()) {
                    Threads.push_back(Th);
                    Targets.push_back(T->FTimer.get());
                }
            }
        }
        for (QTimer *Q : Targets)
            QMetaObject::invokeMethod(Q, Job, Qt::QueuedConnection);
    }

    // The manual clock moved: the due timers of this thread fire in the order of their due times,
    // each once per interval passed (a timer restarted while it fires counts from the tick's time).
    static void AdvancedHere()
    {
        TManualTimers &M = Get();
        auto *Clock = dynamic_cast<TManualClock *>(&GetClock());
        if (!Clock)
            return;
        const std::uint64_t Now = Clock->NowMs();
        while (TTimer *T = M.NextDue(Now)) {
            FiringAt = T->FDueMs;
            T->FDueMs += T->FInterval;
            T->Fire();
            FiringAt.reset();
        }
    }
    // Another clock: the timers of this thread that followed a manual one start anew on the clock
    // now in force.
    static void ChangedHere()
    {
        TManualTimers &M = Get();
        std::vector<TTimer *> Copy;
        {
            std::lock_guard Guard(M.Lock);
            Copy = M.Timers;
        }
        for (TTimer *T : Copy)
            if (Here(T) && M.Has(T))
                T->UpdateTimer();
    }
    // The clock hooks: this thread at once, the other threads through their event loops.
    static void Advanced()
    {
        AdvancedHere();
        Get().OnOtherThreads(&AdvancedHere);
    }
    static void Changed()
    {
        ChangedHere();
        Get().OnOtherThreads(&ChangedHere);
    }

    std::mutex Lock;
    std::vector<TTimer *> Timers;
    static thread_local std::optional<std::uint64_t> FiringAt;
};

thread_local std::optional<std::uint64_t> TManualTimers::FiringAt;

TTimer::TTimer(TComponent *AOwner) : TComponent(AOwner), FTimer(std::make_unique<QTimer>())
{
    static std::once_flag Hooks;
    std::call_once(Hooks, [] { SetClockHooks(&TManualTimers::Advanced, &TManualTimers::Changed); });
    FTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { Fire(); });
}

TTimer::~TTimer()
{
    *FAlive = false;
    TManualTimers::Get().Remove(this);
    FTimer->stop();
    // Freed by its own handler: the QTimer is still emitting, so it goes later.
    if (FInTimer)
        FTimer.release()->deleteLater();
}

void TTimer::Fire()
{
    std::shared_ptr<bool> Alive = FAlive;
    FInTimer = true;
    try {
        Timer();
    } catch (...) {
        ZpMainLoop::ReportException();
    }
    if (*Alive)
        FInTimer = false;
}

void TTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value)
{
    FOnTimer = std::move(Value);
    UpdateTimer();
}

void TTimer::Timer()
{
    if (FOnTimer) {
        TNotifyEvent Handler = FOnTimer; // the handler may replace or free itself
        Handler(this);
    }
}

void TTimer::UpdateTimer()
{
    FTimer->stop();
    if (FManual) {
        TManualTimers::Get().Remove(this);
        FManual = false;
    }
    if (!FEnabled || FInterval == 0 || !FOnTimer)
        return;
    if (auto *Clock = dynamic_cast<TManualClock *>(&GetClock())) {
        const std::optional<std::uint64_t> &At = TManualTimers::FiringAt;
        FDueMs = (At ? *At : Clock->NowMs()) + FInterval;
        FManual = true;
        TManualTimers::Get().Add(this);
        return;
    }
    FTimer->start(static_cast<int>(std::min<unsigned>(FInterval, 0x7FFFFFFF)));
}

// The application services, each safe without an application object -------------------------

HWND GetApplicationHandle()
{
    return Application ? Application->Handle() : 0;
}

QString GetApplicationEXEName()
{
    return Application ? Application->ExeName() : ProgramFileName();
}

void GetApplicationOnMessage(TMessageEvent &Event)
{
    Event = Application ? Application->OnMessage : TMessageEvent();
}

void SetApplicationOnMessage(TMessageEvent Event)
{
    if (Application)
        Application->OnMessage = std::move(Event);
    // The hook sees the user's keys and clicks as well as the posted messages.
    InstallInputMessageFilter();
}

void CallApplicationHandleException(TObject *Sender)
{
    if (!Application)
        return;
    try {
        Application->HandleException(Sender);
    } catch (...) {
        // Never raises: the caller is already handling a failure.
    }
}

void CallApplicationProcessMessages()
{
    if (Application)
        Application->ProcessMessages();
}
