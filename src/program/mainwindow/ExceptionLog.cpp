#include "program/mainwindow/ExceptionLog.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/dm.h"
#include "program/startup/uZephro.h"

#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/Threads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <mutex>
#include <shared_mutex>
#include <typeinfo>
#include <unistd.h>

namespace {

std::atomic<TFormMainZephro *> Logger{nullptr};
// Held by every logging throw while it uses the window; the window's stop waits for them.
std::shared_mutex LoggerUse;
std::atomic<HWND> LoggerHandle{0};
// A throw inside the logging itself is not logged again.
thread_local int InHook = 0;

QString Demangle(const char *Name)
{
    int Status = 0;
    char *Plain = abi::__cxa_demangle(Name, nullptr, nullptr, &Status);
    QString S = QString::fromUtf8(Status == 0 && Plain ? Plain : Name);
    std::free(Plain);
    return S;
}

// The optimiser moves parts of a routine into clones of its own ("f(int) [clone .cold]", where a
// throw usually lands, or ".isra.0", ".constprop.0"): the reader looks for the routine's name.
QString WithoutClones(QString Name)
{
    for (qsizetype At; (At = Name.lastIndexOf(QStringLiteral(" [clone "))) >= 0 && Name.endsWith(u']');)
        Name.truncate(At);
    return Name;
}

// One session of the debug information of this process, made on first use; the modules loaded
// later are reported again when an address is not found.
std::mutex DwflLock;
Dwfl *Session = nullptr;
const Dwfl_Callbacks Callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr, nullptr};

Dwfl_Module *ModuleOf(Dwarf_Addr Address)
{
    if (!Session) {
        Session = dwfl_begin(&Callbacks);
        if (!Session)
            return nullptr;
        dwfl_report_begin(Session);
        dwfl_linux_proc_report(Session, ::getpid());
        dwfl_report_end(Session, nullptr, nullptr);
    }
    Dwfl_Module *M = dwfl_addrmodule(Session, Address);
    if (!M) {
        dwfl_report_begin(Session);
        dwfl_linux_proc_report(Session, ::getpid());
        dwfl_report_end(Session, nullptr, nullptr);
        M = dwfl_addrmodule(Session, Address);
    }
    return M;
}

QString Quoted(const QString &S) { return u'"' + S + u'"'; }

} // namespace

QString ExceptionStackText(const std::vector<void *> &Stack, int MaxFrames)
{
    std::lock_guard<std::mutex> Guard(DwflLock);
    QString Text;
    int n = 0;
    for (void *Frame : Stack) {
        if (n++ >= MaxFrames)
            break;
        // A return address points after the call: its line is the call's line.
        const Dwarf_Addr Address = Dwarf_Addr(reinterpret_cast<std::uintptr_t>(Frame)) - 1;
        QString Module, Proc, Source;
        int Line = 0;
        if (Dwfl_Module *M = ModuleOf(Address)) {
            const char *Name = dwfl_module_info(M, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            Module = Name ? QFileInfo(QString::fromUtf8(Name)).fileName() : QString();
            if (const char *Sym = dwfl_module_addrname(M, Address))
                Proc = WithoutClones(Demangle(Sym));
            if (Dwfl_Line *L = dwfl_module_getsrc(M, Address)) {
                int LineNo = 0;
                if (const char *File = dwfl_lineinfo(L, nullptr, &LineNo, nullptr, nullptr, nullptr)) {
                    Source = QFileInfo(QString::fromUtf8(File)).fileName();
                    Line = LineNo;
                }
            }
        }
        Text += QStringLiteral("--(T: CallFrame, CE: $%1) >> M: %2, P: %3, U: %4, L: %5\r\n")
                    .arg(QString::number(quintptr(Frame), 16).toUpper(), Quoted(Module), Quoted(Proc), Quoted(Source))
                    .arg(Line);
    }
    return Text;
}

QString ExceptionEntry(const TThrownException &E)
{
    QString Head = QStringLiteral("! ") + E.ClassName;
    const QString Stack = ExceptionStackText(E.Stack);
    if (E.IsException)
        Head += QStringLiteral(": ") + E.Message + QStringLiteral("\r\n\r\n") + QStringLiteral(": ") + Stack + QStringLiteral("\r\n");
    Head += (E.MainThread ? QStringLiteral(" (MAIN THREAD:") : QStringLiteral(" (THREAD:")) + QString::number(E.ThreadId) +
            QStringLiteral(")\r\n");
    QString Entry = Head + QStringLiteral("\r\n\r\n");
    if (!E.IsException)
        Entry += Stack;
    return Entry;
}

namespace {

// The exception notifier: every throw of the process comes here from the throw entry with the
// address the throw returns to in the throwing routine.
void LogException(void *Object, std::type_info *Type, void *ThrowSite)
{
    std::shared_lock<std::shared_mutex> Use(LoggerUse);
    TFormMainZephro *Window = Logger.load();
    if (!Window || ukoncovaniAplikace || Window->iLogStop.load() != 0)
        return;
    ++InHook;
    ++Window->iLogStop;
    try {
        TThrownException E;
        E.ClassName = Demangle(Type->name());
        void *Adjusted = Object;
        if (typeid(Exception).__do_catch(Type, &Adjusted, 1)) {
            E.IsException = true;
            E.Message = static_cast<Exception *>(Adjusted)->Message;
        } else if (Adjusted = Object; typeid(std::exception).__do_catch(Type, &Adjusted, 1)) {
            E.IsException = true;
            E.Message = QString::fromUtf8(static_cast<std::exception *>(Adjusted)->what());
        }
        E.MainThread = IsMainThread();
        E.ThreadId = std::uint64_t(::gettid());
        void *Frames[64];
        const int n = ::backtrace(Frames, 64);
        // The stack starts at the throwing routine. Which frames lie above it (this routine, the
        // throw entry) depends on what the optimiser inlined: they are found by the throw site.
        int From = 0;
        while (From < n && Frames[From] != ThrowSite)
            ++From;
        if (From == n)
            From = std::min(2, n);
        for (int i = From; i < n; ++i)
            E.Stack.push_back(Frames[i]);
        QString Entry = ExceptionEntry(E);
        TRecLMB *Active = Window->ListModule.empty() || !E.MainThread ? nullptr : Window->GetActiveFrameRec(nullptr);
        Entry = u'[' + (Active ? QFileInfo(Active->Lib).completeBaseName() : QString()) + u']' + Entry;
        // The entry is made once the message being handled is done: the throw may come from
        // anywhere, with any lock held, and the entry goes to the server.
        auto *Rec = new TWMAddDebugPost;
        Rec->par = Entry;
        PostMessage(LoggerHandle.load(), WM_ADDDEBUGPOST, WPARAM(Rec), 0, [Rec] { delete Rec; });
        if (EXDEBUGING && !DiskDirLog.isEmpty()) {
            QDir().mkpath(DiskDirLog);
            QFile F(QDir(DiskDirLog).filePath(QStringLiteral("exception.log")));
            if (F.open(QIODevice::Append | QIODevice::Text))
                F.write((Entry + u'\n').toUtf8());
        }
    } catch (...) {
        // Logging must never change what the throw does.
    }
    --Window->iLogStop;
    --InHook;
}

} // namespace

void StartExceptionLog(TFormMainZephro *Window)
{
    LoggerHandle = Window->Handle();
    Logger = Window;
}

void StopExceptionLog(TFormMainZephro *Window)
{
    std::unique_lock<std::shared_mutex> Stop(LoggerUse);
    TFormMainZephro *Expected = Window;
    if (Logger.compare_exchange_strong(Expected, nullptr))
        LoggerHandle = 0;
}

// The runtime's throw entry: every throw of the process passes here first.
namespace __cxxabiv1 {
extern "C" void __cxa_throw(void *Object, std::type_info *Type, void (*Destructor)(void *))
{
    using TThrow = void (*)(void *, std::type_info *, void (*)(void *));
    static TThrow Next = reinterpret_cast<TThrow>(::dlsym(RTLD_NEXT, "__cxa_throw"));
    if (InHook == 0 && Logger.load(std::memory_order_relaxed))
        LogException(Object, Type, __builtin_return_address(0));
    Next(Object, Type, Destructor);
    __builtin_unreachable();
}
} // namespace __cxxabiv1
