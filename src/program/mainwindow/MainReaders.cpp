// The card readers as the main window runs them: the reader module's way into the window, and
// the opening and closing of the reader ports as the program becomes the active application or
// stops being it.
#include "program/mainwindow/FormMainZephro.h"
#include "program/readers/DataModuleReaders.h"
#include "program/startup/dlgLock.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

namespace {

// Passes the reader module's calls on to the window, so that module depends on TReadersHost alone.
// It holds a plain reference and must not outlive the window.
class TMainReadersHost : public TReadersHost
{
public:
    explicit TMainReadersHost(TFormMainZephro &AMain) : Main(AMain) {}
    void cmdAppCardRead(const QString &Id) override { Main.cmdAppCardRead(Id, nullptr); }
    void cmdAppBarCodeRead(const QString &Code) override { Main.cmdAppBarCodeRead(Code, nullptr); }
    void ResetEventCountDown() override { Main.ResetEventCountDown(); }
    // True only while the lock is on and its dialog exists without being the active window.
    bool LockedAway() const override { return Lock && dlgLock && !dlgLock->isActiveWindow(); }
    void StopLogException() override { Main.StopLogException(); }
    void StartLogException() override { Main.StartLogException(); }
    TIni *PocitacIni() override { return Main.PocitacIni.get(); }
    void AddErrorLog(const QString &Text) override { Main.AddErrorLog(Text); }
    void ReaderHint(const QString &Text) override { Main.cmdAppHintView(TrA(Text), nullptr); }

private:
    TFormMainZephro &Main;
};

} // namespace

void TFormMainZephro::CreateReaders()
{
    // A second call changes nothing while the readers exist.
    if (DMRead)
        return;
    if (!ReadersHost)
        ReadersHost = std::make_unique<TMainReadersHost>(*this);
    // The readers keep working through this host, so it must outlive them; FreeReaders leaves it
    // in place for the next creation.
    DMRead = new TDataModuleReaders(this, ReadersHost.get());
}

void TFormMainZephro::FreeReaders()
{
    // The ports are closed while DMRead still exists; the pointer is then cleared because the
    // other methods test it.
    cmdAppReaderDeActivate(QString(), nullptr);
    delete DMRead;
    DMRead = nullptr;
}

void TFormMainZephro::cmdAppReaderActivate(const QString &, TRecLMB *)
{
    if (spousteniAplikace || !DMRead || NOREADERS)
        return;
    DMRead->InitComPort();
    RefreshReaderImage(rdNone);
    // The retry is skipped only when both ports are active: with the card port open and the bar
    // code port closed the timer still starts.
    if ((UseBarCodeReader || UseCardReader) && !(DMRead->VaCommCard->Active() && DMRead->VaCommBarCode->Active()) &&
        TimerComPortConnect)
        TimerComPortConnect->SetEnabled(true);
}

void TFormMainZephro::cmdAppReaderDeActivate(const QString &, TRecLMB *)
{
    if (NOREADERS || !GuiApplication()->MainForm())
        return;
    if (DMRead) {
        DMRead->CloseComPort();
        RefreshReaderImage(rdNone);
    }
    // A retry still pending would open the ports again after they were closed.
    if (TimerComPortConnect)
        TimerComPortConnect->SetEnabled(false);
}

void TFormMainZephro::TimerComPortConnectTimer(TObject *)
{
    // Stopping the timer first makes this a single retry for each activation.
    TimerComPortConnect->SetEnabled(false);
    if (!DMRead)
        return;
    DMRead->InitComPort();
    RefreshReaderImage(rdNone);
}
