#include "platform/Application.h"

#include "platform/MainLoop.h"
#include "platform/Threads.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <mutex>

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

void TApplication::ShowException(const Exception &E)
{
    QByteArray Text = E.Message.toLocal8Bit();
    if (!Text.endsWith('.') && !Text.isEmpty())
        Text += '.';
    Text += '\n';
    std::fputs(Text.constData(), stderr);
    std::fflush(stderr);
}

namespace {
TApplication GApplicationObject;
} // namespace

TApplication *Application = &GApplicationObject;

// TTimer -------------------------------------------------------------------------------------

TTimer::TTimer(TComponent *AOwner) : TComponent(AOwner), FTimer(std::make_unique<QTimer>())
{
    FTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] {
        std::shared_ptr<bool> Alive = FAlive;
        FInTimer = true;
        try {
            Timer();
        } catch (...) {
            ZpMainLoop::ReportException();
        }
        if (*Alive)
            FInTimer = false;
    });
}

TTimer::~TTimer()
{
    *FAlive = false;
    FTimer->stop();
    // Freed by its own handler: the QTimer is still emitting, so it goes later.
    if (FInTimer)
        FTimer.release()->deleteLater();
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
    if (FEnabled && FInterval > 0 && FOnTimer)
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
