#include "program/startup/ZephroLink.h"

#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/uZephro.h"

#include "platform/Application.h"
#include "platform/InstanceChannel.h"
#include "platform/SchemeHandler.h"
#include "platform/Threads.h"

#include <QCoreApplication>

#include <memory>

UINT WM_ZEPHROMESSAGE = 0;
const QString ZephroFileMapName = QStringLiteral("ZephroURLMapFile");

namespace {

// The kinds of the messages between instances.
constexpr std::uint8_t cKindLink = 1;     // "ZEPHRO MESSAGE" with the link
constexpr std::uint8_t cKindRegister = 2; // WM_APP+31 with 0 or 1

// How long a take-over from the indicator waits for the old owner to let go.
constexpr int cTakeOverWaitMs = 5000;

// This process's lock object (held: the owner) and its socket; user-interface thread only.
std::unique_ptr<TInstanceLock> ZephroFileMapHandle;
std::unique_ptr<TInstanceListener> ZephroListener;
// A handed-over link is being opened (the window may process messages meanwhile).
bool HandlingLink = false;


void OwnerChanged()
{
    if (IZephroHost *Host = ZephroHost())
        Host->MainMessageZephroChanged();
}

// What the main window did with "ZEPHRO MESSAGE": only the owner opens the link.
void TestZephroMessage(const QString &Link)
{
    if (HandlingLink)
        return;
    if (!MainMessageZephro || !ZephroFileMapHandle || !ZephroFileMapHandle->IsLocked() || !IsZephroLink(Link))
        return;
    HandlingLink = true;
    if (IZephroHost *Host = ZephroHost())
        Host->OpenZephroLink(Link.left(cZephroLinkMax));
    HandlingLink = false;
}

bool RegisterZephroMessageWaiting(int WaitMs, const QString &Link);

// What the main window did with WM_APP+31.
void WMREGISTERZEPHRO(std::uint32_t Param)
{
    if (Param != cZephroRelease && Param != cZephroTakeOver)
        return;
    if (IZephroHost *Host = ZephroHost())
        Host->AddDebugLog(QStringLiteral("Změna hlavního Zephra: ") + QString::number(Param));
    if (Param == cZephroRelease) {
        if (ZephroFileMapHandle)
            ZephroFileMapHandle->Unlock();
        MainMessageZephro = false;
    } else {
        RegisterZephroMessageWaiting(0, QString());
    }
    OwnerChanged();
}

void Received(const TInstanceMessage &M)
{
    if (M.Kind == cKindLink)
        TestZephroMessage(M.Text);
    else if (M.Kind == cKindRegister && M.Text.isEmpty())
        WMREGISTERZEPHRO(M.Param);
}

void Send(std::uint8_t Kind, std::uint32_t Param, const QString &Text = QString())
{
    const QString Folder = ZephroLinkFolder();
    if (!Folder.isEmpty())
        SendToInstances(Folder, TInstanceMessage{Kind, Param, Text});
}

// Link: the link of the command line at start-up. A later registration (a take-over) never hands
// a link over: the start's link was opened long ago and must not open again in the owner.
bool RegisterZephroMessageWaiting(int WaitMs, const QString &Link)
{
    if (MainMessageZephro || !ZephroLinkTakesPart())
        return false;
    RegisterZephroURL();
    WM_ZEPHROMESSAGE = RegisterWindowMessage(QStringLiteral("ZEPHRO MESSAGE"));
    const QString Folder = ZephroLinkFolder();
    MainMessageZephro = false;
    if (Folder.isEmpty())
        return false;
    if (!ZephroFileMapHandle)
        ZephroFileMapHandle = std::make_unique<TInstanceLock>(Folder, ZephroFileMapName);
    if (ZephroFileMapHandle->TryLock(WaitMs)) {
        MainMessageZephro = true;
        StartZephroMessageListener();
        return false;
    }
    if (Link.isEmpty()) {
        StartZephroMessageListener();
        return false;
    }
    // Another instance owns the hand-over and this one was started for a link: hand it over.
    PostZephroMessage(Link);
    return true;
}

} // namespace

bool ZephroLinkTakesPart()
{
    return gSelectedDatabase.SelectedDatabaseTypeIsProduction() || DEBUGING;
}

QString ZephroLinkFolder()
{
    return PrivateRuntimeFolder(QStringLiteral("zephro"));
}

bool IsZephroLink(const QString &Link)
{
    for (const char *Scheme : {"zephro://", "http://", "https://"})
        if (Link.startsWith(QLatin1String(Scheme), Qt::CaseInsensitive))
            return true;
    return false;
}

bool RegisterZephroURL()
{
    TSchemeHandler H;
    H.Scheme = QStringLiteral("zephro");
    H.DesktopId = QStringLiteral("zephro-url-handler.desktop");
    H.Name = QStringLiteral("URL:Zephro Protocol");
    H.Program = QCoreApplication::applicationFilePath();
    return RegisterSchemeHandler(H);
}

bool RegisterZephroMessage()
{
    return RegisterZephroMessageWaiting(0, URLZephro);
}

void CloseZephroMapFile()
{
    if (MainMessageZephro && ZephroFileMapHandle)
        ZephroFileMapHandle->Unlock();
    MainMessageZephro = false;
}

void PostZephroMessage(const QString &Link)
{
    if (IsZephroLink(Link))
        Send(cKindLink, 0, Link.left(cZephroLinkMax));
}

void ReRegisterZephro()
{
    Send(cKindRegister, cZephroTakeOver);
}

void UnRegisterZephro()
{
    Send(cKindRegister, cZephroRelease);
}

bool StartZephroMessageListener()
{
    if (ZephroListener && ZephroListener->Listening())
        return true;
    const QString Folder = ZephroLinkFolder();
    if (Folder.isEmpty())
        return false;
    ZephroListener = std::make_unique<TInstanceListener>(Folder, Received);
    return ZephroListener->Listening();
}

void StopZephroMessageListener()
{
    ZephroListener.reset();
}

void TakeOverZephroMessage()
{
    if (MainMessageZephro)
        return;
    UnRegisterZephro();
    for (int I = 0; I < 10; ++I) {
        Application->ProcessMessages();
        Sleep(100);
    }
    RegisterZephroMessageWaiting(cTakeOverWaitMs, QString());
    ReRegisterZephro();
    OwnerChanged();
}

void ResetZephroLink()
{
    StopZephroMessageListener();
    ZephroFileMapHandle.reset();
    MainMessageZephro = false;
    HandlingLink = false;
}
