#pragma once
// Peers of the desktop for the task-bar and tray tests, on the private session bus: a
// notification server double that records what it was sent, a listener of the launcher entry's
// signals, and a tray backend that records the icon operations and can refuse them.
#include "fixtures/SessionBusFixture.h"
#include "fixtures/Waiting.h"
#include "package/tabs/ZpTrayIconBackend.h"
#include "platform/Desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace DesktopTest {

inline bool WaitFor(const std::function<bool()> &Done)
{
    return zptest::WaitUntil(Done, [] { QCoreApplication::processEvents(); });
}

class TNotificationsDouble : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct TCall
    {
        QString AppIcon, Summary, Body;
        QStringList Actions;
        QVariantMap Hints;
        int Timeout = 0;
        uint Id = 0;
    };
    std::vector<TCall> Notified;
    std::vector<uint> Closed;

    explicit TNotificationsDouble(QDBusConnection Bus) : FBus(Bus)
    {
        FBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        FBus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~TNotificationsDouble() override
    {
        FBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        FBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
    void Invoke(uint Id, const QString &Key) { emit ActionInvoked(Id, Key); }

public slots:
    uint Notify(const QString &, uint, const QString &AppIcon, const QString &Summary, const QString &Body,
        const QStringList &Actions, const QVariantMap &Hints, int ExpireTimeout)
    {
        Notified.push_back({AppIcon, Summary, Body, Actions, Hints, ExpireTimeout, ++FLastId});
        return FLastId;
    }
    void CloseNotification(uint Id) { Closed.push_back(Id); }
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }

signals:
    void ActionInvoked(uint id, const QString &action_key);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection FBus;
    uint FLastId = 100;
};

// Records the launcher entry's Update signals. Barrier sends a marked Update through the
// program's own connection and waits for it: the signals sent before it have all arrived then.
class TLauncherListener : public QObject
{
    Q_OBJECT
public:
    std::vector<QVariantMap> Updates;
    std::vector<QString> Uris;

    explicit TLauncherListener(QDBusConnection Bus) : FBus(Bus)
    {
        FBus.connect(QString(), QString(), QLatin1String(LauncherEntry::Interface), QStringLiteral("Update"), this,
            SLOT(Update(QString, QVariantMap)));
    }
    bool Barrier()
    {
        const int Mark = ++FMark;
        LauncherEntry::Update({{QStringLiteral("zp-test-mark"), Mark}});
        return WaitFor([&] { return FSeenMark >= Mark; });
    }

public slots:
    void Update(const QString &Uri, const QVariantMap &Properties)
    {
        if (Properties.contains(QStringLiteral("zp-test-mark"))) {
            FSeenMark = Properties.value(QStringLiteral("zp-test-mark")).toInt();
            return;
        }
        Uris.push_back(Uri);
        Updates.push_back(Properties);
    }

private:
    QDBusConnection FBus;
    int FMark = 0;
    int FSeenMark = 0;
};

// What a recording backend saw; the test keeps it after the tray took the backend.
struct TTrayLog
{
    QStringList Calls; // "add <tip>", "modify <tip>", "delete"
    bool Refuse = false;
    bool Shown = false;
    QString Tip;
    QMenu *Menu = nullptr;
};

class TRecordingTrayBackend : public TZpTrayIconBackend
{
public:
    explicit TRecordingTrayBackend(std::shared_ptr<TTrayLog> Log) : FLog(std::move(Log)) {}
    bool Add(const QImage &, const QString &Tip) override
    {
        FLog->Calls << QStringLiteral("add ") + Tip;
        if (FLog->Refuse)
            return false;
        FLog->Shown = true;
        FLog->Tip = Tip;
        return true;
    }
    bool Modify(const QImage &, const QString &Tip) override
    {
        FLog->Calls << QStringLiteral("modify ") + Tip;
        if (FLog->Refuse || !FLog->Shown)
            return false;
        FLog->Tip = Tip;
        return true;
    }
    bool Delete() override
    {
        FLog->Calls << QStringLiteral("delete");
        FLog->Shown = false;
        return true;
    }
    void SetMenu(QMenu *Menu) override { FLog->Menu = Menu; }

private:
    std::shared_ptr<TTrayLog> FLog;
};

} // namespace DesktopTest
