// The lock of the session: the lock command covers the window with its lock panel and tells the
// server; the lock screen's loop then polls the lock dialog until the user unlocks with the
// password (also through a reconnection when the connection went meanwhile) or quits.
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/DmZephro.h"
#include "program/startup/MessagePump.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/dlgLock.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpCoolPanel.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpSplitter.h"
#include "platform/ActnList.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Forms.h"

#include <algorithm>

TDialogLock *dlgLock = nullptr;
TZpForm *dlgReconnect = nullptr;

namespace {

// The lock state the server keeps for the session: "1" locked, "0" unlocked, "2" quit.
void SendLockState(const char *State)
{
    if (!dmZephro || !dmZephro->ClientWire())
        return;
    try {
        dmZephro->ClientWire()->SendCodedMessage(1020, QByteArray(State));
    } catch (...) {
        // A wire that just went: its loss is handled on its own way.
    }
}

// The lock dialog in the middle of the lock panel.
void CentreLockDialog(TDialogLock &D, TWinControl &Panel)
{
    D.SetLeft(std::max(0, (Panel.ClientWidth() - D.Width()) / 2));
    D.SetTop(std::max(0, (Panel.ClientHeight() - D.Height()) / 3));
}

} // namespace

void TFormMainZephro::cmdAppLock(const QString &, TRecLMB *)
{
    if (Lock || dlgLock || SERVER || TERM)
        return;
    if (bKerberosOK) {
        MsgInformation(TrA(txtNeZamknutiPopis));
        return;
    }
    if (bOAuth2OK) {
        MsgInformation(TrA(QStringLiteral(
            "Jste přihlášeni pomocí jednotného přihlášení.<br>Používejte zamykání počítače. <b>WIN+L</b>")));
        return;
    }
    Lock = true;
    StopEventCountDown();
    HideSearchPanel();
    if (!TryReconnect && !ConnectionLost())
        SendLockState("1");
    if (TryReconnect && dlgReconnect)
        dlgReconnect->SetModalResult(2);
    SetMenu(nullptr);
    SealForLock();
    HideAllDialog();
    if (dmZephro)
        dmZephro->Hash.clear();
    bReconnectResult = 1;
    PostMessage(Handle(), WM_CLOSELOCK, 0, 0);
}

void TFormMainZephro::EndOnRequest()
{
    if (!Lock) {
        if (HandleAllocated())
            PostMessage(Handle(), WM_APPDLGCLOSE, 10, 1);
        return;
    }
    // A locked window refuses to close; the lock screen's loop ends the session instead (also
    // when the request comes before the lock dialog is up).
    FEndRequested = true;
    if (dlgLock)
        dlgLock->EndSession();
}

bool TFormMainZephro::PressLockClose()
{
    if (!dlgLock || !dlgLock->Visible() || !dlgLock->ZpImBtnClose || !dlgLock->ZpImBtnClose->OnPress)
        return false;
    dlgLock->ZpImBtnClose->OnPress(dlgLock->ZpImBtnClose);
    return true;
}

void TFormMainZephro::SealForLock()
{
    ZpPanelZamek->SetAlign(alNone);
    ZpPanelZamek->SetBoundsRect(ClientRect());
    ZpPanelZamek->SetVisible(true);
    ZpPanelZamek->BringToFront();
    // The controls the user could reach behind the cover by Tab, by a click or by a module's own
    // accelerator. The lock dialog itself comes later, into the lock panel.
    FSealedByLock.clear();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *C = Controls(i);
        if (C && C != ZpPanelZamek && C->Enabled()) {
            FSealedByLock.emplace_back(C);
            C->SetEnabled(false);
        }
    }
    if (ActionList)
        ActionList->SetState(asSuspended);
}

void TFormMainZephro::UnsealAfterLock()
{
    if (ActionList)
        ActionList->SetState(asNormal);
    for (const QPointer<TControl> &C : FSealedByLock)
        if (C)
            C->SetEnabled(true);
    FSealedByLock.clear();
    FEndRequested = false;
    ZpPanelZamek->SetVisible(false);
    ZpPanelZamek->SetAlign(alClient);
}

void TFormMainZephro::LockUnlock(const QString &Password, const QString &Link)
{
    GetHash(ToAnsi(Password));
    Show();
    RestoreAllDialog();
    GuiApplication()->Restore();
    if (!ClientIsDisconnect)
        SendLockState("0");
    if (!ClientIsDisconnect && !Link.isEmpty())
        OpenOutsideLink(Link);
}

void TFormMainZephro::WMCloseLock()
{
    cmdAppTaskOverlayIcon(QStringLiteral("11"), nullptr);
    const bool DebugVisible = ZpPanelExDebug->Visible();
    ZpPanelExDebug->SetVisible(false);
    const TWindowState State = WindowState();
    // Step 4 of the lock screen: also when the loop is left by an exception.
    struct TRestore
    {
        TFormMainZephro *W;
        bool DebugVisible;
        ~TRestore()
        {
            if (!TERM)
                W->SetMenu(W->ZpMainMenu);
            W->UnsealAfterLock();
            W->ZpPanelExDebug->SetVisible(DebugVisible);
            W->ZpSplitterExLog->SetLeft(W->ZpPanelExDebug->Left() - 10);
            delete dlgLock;
            dlgLock = nullptr;
            // The keys go back to where the user was working.
            W->FocusModule(W->ActiveModuleRec());
            W->InitEventCountDown();
            try {
                W->GetZephroModVer(true);
            } catch (...) {
                // A failed version check leaves the window usable.
            }
            W->cmdAppTaskOverlayIcon(QString(), nullptr);
        }
    } Restore{this, DebugVisible};

    dlgLock = new TDialogLock(this);
    dlgLock->SetParent(ZpPanelZamek);
    if (!LockLink.isEmpty()) {
        dlgLock->SetUrlLink(LockLink);
        LockLink.clear();
    }
    // A result that came in before the next round is not reset.
    bool Reset = true;
    for (;;) {
        if (Reset)
            dlgLock->SetModalResult(mrNone);
        Reset = true;
        if (FEndRequested)
            dlgLock->EndSession();
        // A hint of the window under the lock goes with what it described.
        GuiApplication()->CancelHint();
        dlgLock->Show();
        CentreLockDialog(*dlgLock, *ZpPanelZamek);
        WaitWhile([] { return dlgLock->Modal() == 0; });
        if (ClientIsDisconnect && !dlgLock->bReconect) {
            Lock = false;
            DBError();
            if (ClientIsDisconnect && !dlgLock->bReconect) {
                StopEventCountDown();
                PostMessage(Handle(), WM_APPDLGCLOSE, 10, 1);
            }
            return;
        }
        const int Result = dlgLock->Modal();
        if (Result == 1) {
            if (!LockExit)
                continue;
            const QString Password = dlgLock->TakePassword();
            LockUnlock(Password, dlgLock->UrlLink);
            if (State != wsMinimized)
                SetWindowState(State);
            return;
        }
        if (Result == 3) {
            Lock = false;
            if (!ClientIsDisconnect)
                SendLockState("2");
            else
                DBError();
            StopEventCountDown();
            PostMessage(Handle(), WM_APPDLGCLOSE, 10, 1);
            return;
        }
        if (Result != 6)
            return;
        const QString Password = dlgLock->TakePassword();
        if (dmZephro)
            dmZephro->Hash = Password;
        bReconnectResult = 1;
        cmdAppTamsoReconnect(QStringLiteral("1"), nullptr);
        WaitWhile([] { return bReconnectResult == 1; });
        // The reconnection came with the typed password; the lock is left only when the server
        // also accepts it as this user's password now.
        if (bReconnectResult == 2 && dlgLock->ConfirmAfterReconnect(Password)) {
            LockUnlock(Password, dlgLock->UrlLink);
            if (State != wsMinimized)
                SetWindowState(State);
            return;
        }
        if (dlgLock->Modal() == 3) {
            Reset = false;
            continue;
        }
        if (bReconnectResult == 3)
            dlgLock->ShowError(QStringLiteral("Chyba připojení aplikačního serveru!"),
                               QStringLiteral("Application server connection error!"));
        // Cleared before the messages run: an unlock clicked meanwhile is kept for the next round.
        dlgLock->SetModalResult(mrNone);
        Reset = false;
        Application->ProcessMessages();
        Sleep(100);
    }
}
