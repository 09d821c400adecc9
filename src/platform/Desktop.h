#pragma once
// The Linux desktop's services in place of the Windows shell's task-bar list and notification
// area, over the session bus:
// - the launcher entry (com.canonical.Unity.LauncherEntry): progress and urgency on the
//   application's button, shown by the common docks and task bars;
// - desktop notifications (org.freedesktop.Notifications): the balloons of a tray icon.
// Everything runs on the user-interface thread; calls that wait for an answer are asynchronous,
// so a slow or stuck notification server never blocks the program.
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

class QDBusConnection;

namespace Desktop {

// The session bus the desktop clients use: the bus of DBUS_SESSION_BUS_ADDRESS unless an address
// was set (tests set a private bus; an empty address returns to the default).
QDBusConnection SessionBus();
void SetSessionBusAddress(const QString &Address);
bool SessionBusConnected();
// Whether the name has an owner on the session bus (false without a bus).
bool ServiceRegistered(const QString &Name);

} // namespace Desktop

namespace LauncherEntry {

constexpr const char *Interface = "com.canonical.Unity.LauncherEntry";
// "application://" and the application's desktop file name (".desktop" added when missing).
QString AppUri();
// Sends one Update signal for the application; false without a bus.
bool Update(const QVariantMap &Properties);

} // namespace LauncherEntry

// A client of the desktop's notification server.
class TDesktopNotifications
{
public:
    static constexpr const char *Service = "org.freedesktop.Notifications";
    static constexpr const char *Path = "/org/freedesktop/Notifications";

    struct TNotification
    {
        QString Summary;    // plain text
        QString Body;       // the server may read it as markup: escape it before
        QString AppIcon;    // an icon name ("dialog-information"), or empty
        QImage Image;       // sent as "image-data" when not null
        int ExpireTimeout = -1; // ms; -1 the server's default, 0 never
        bool SuppressSound = false;
        bool DefaultAction = true; // a click on the notification invokes "default"
    };

    TDesktopNotifications();
    ~TDesktopNotifications();
    TDesktopNotifications(const TDesktopNotifications &) = delete;
    TDesktopNotifications &operator=(const TDesktopNotifications &) = delete;

    // Whether a notification server runs on the session bus.
    bool ServiceAvailable() const;
    // Sends Notify; Done runs once the server answered with the notification's id (0 when it
    // failed). False, and Done never runs, when nothing could be sent.
    bool Notify(const TNotification &Notification, std::function<void(std::uint32_t Id)> Done);
    // Sends CloseNotification; false when nothing could be sent.
    bool CloseNotification(std::uint32_t Id);

    // The server's signals for the notifications of this client.
    std::function<void(std::uint32_t Id, const QString &ActionKey)> OnActionInvoked;
    std::function<void(std::uint32_t Id, std::uint32_t Reason)> OnNotificationClosed;

    class TReceiver;

private:
    std::unique_ptr<TReceiver> FReceiver;
};
