/*
 * Talks to the desktop over D-Bus: launcher updates go out as a broadcast signal, notifications as
 * method calls whose answers come back through the event loop. SessionBus picks the connection for
 * both. An address must be set before a TDesktopNotifications is built, since its receiver keeps
 * the connection it got then. A watcher hands the answer of Notify to Done, and the receiver
 * passes the server's later signals to the owner's callbacks.
 */
#include "platform/Desktop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QGuiApplication>

namespace {

QString GBusAddress;
// Empty means the default session bus; otherwise the name under which QtDBus keeps the connection.
QString GBusName;
// Only grows, so a new address never reuses an earlier connection name: zp-desktop-1, then
// zp-desktop-2.
int GBusCount = 0;

// The "image-data" hint: width, height, row stride, alpha, bits per sample, channels, RGBA bytes.
struct TNotificationImage
{
    int Width = 0;
    int Height = 0;
    int RowStride = 0;
    bool HasAlpha = true;
    int BitsPerSample = 8;
    int Channels = 4;
    QByteArray Data;
};

} // namespace

Q_DECLARE_METATYPE(TNotificationImage)

namespace {

// The order of the fields is the wire format, (iiibiiay); both operators must keep it.
QDBusArgument &operator<<(QDBusArgument &Arg, const TNotificationImage &I)
{
    Arg.beginStructure();
    Arg << I.Width << I.Height << I.RowStride << I.HasAlpha << I.BitsPerSample << I.Channels << I.Data;
    Arg.endStructure();
    return Arg;
}

// qDBusRegisterMetaType needs this operator as well, though images are only sent here.
const QDBusArgument &operator>>(const QDBusArgument &Arg, TNotificationImage &I)
{
    Arg.beginStructure();
    Arg >> I.Width >> I.Height >> I.RowStride >> I.HasAlpha >> I.BitsPerSample >> I.Channels >> I.Data;
    Arg.endStructure();
    return Arg;
}

TNotificationImage ImageData(const QImage &Image)
{
    // This format stores the bytes as R, G, B, A on every machine, which fits the struct's
    // defaults of 8 bits and 4 channels.
    const QImage Rgba = Image.convertToFormat(QImage::Format_RGBA8888);
    TNotificationImage I;
    I.Width = Rgba.width();
    I.Height = Rgba.height();
    I.RowStride = int(Rgba.bytesPerLine());
    // A deep copy, because Rgba and its pixels are gone after the return.
    I.Data = QByteArray(reinterpret_cast<const char *>(Rgba.constBits()), int(Rgba.sizeInBytes()));
    return I;
}

} // namespace

namespace Desktop {

QDBusConnection SessionBus()
{
    if (GBusName.isEmpty())
        return QDBusConnection::sessionBus();
    return QDBusConnection(GBusName);
}

void SetSessionBusAddress(const QString &Address)
{
    // Copies of the old connection, such as a receiver's, keep it open until they are gone too.
    if (!GBusName.isEmpty())
        QDBusConnection::disconnectFromBus(GBusName);
    GBusName.clear();
    GBusAddress = Address;
    if (Address.isEmpty())
        return;
    GBusName = QStringLiteral("zp-desktop-%1").arg(++GBusCount);
    // A failure shows only in isConnected, which the functions here test before they send.
    QDBusConnection::connectToBus(Address, GBusName);
}

bool SessionBusConnected()
{
    return SessionBus().isConnected();
}

bool ServiceRegistered(const QString &Name)
{
    QDBusConnection Bus = SessionBus();
    if (!Bus.isConnected() || !Bus.interface())
        return false;
    // Waits for the bus daemon's answer, not for the service itself.
    const QDBusReply<bool> Reply = Bus.interface()->isServiceRegistered(Name);
    return Reply.isValid() && Reply.value();
}

} // namespace Desktop

namespace LauncherEntry {

QString AppUri()
{
    QString Name = QGuiApplication::desktopFileName();
    if (Name.isEmpty())
        Name = QCoreApplication::applicationName();
    if (!Name.endsWith(QLatin1String(".desktop")))
        Name += QLatin1String(".desktop");
    return QStringLiteral("application://") + Name;
}

bool Update(const QVariantMap &Properties)
{
    QDBusConnection Bus = Desktop::SessionBus();
    if (!Bus.isConnected())
        return false;
    const QString Uri = AppUri();
    // The hash is a plain number, so the object path stays legal whatever characters the URI
    // holds.
    QDBusMessage Signal = QDBusMessage::createSignal(
        QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(qHash(Uri)), QLatin1String(Interface),
        QStringLiteral("Update"));
    Signal << Uri << Properties;
    // True means the signal was queued, not that a dock has read it.
    return Bus.send(Signal);
}

} // namespace LauncherEntry

// Receives the server's signals (QtDBus delivers them to slots).
class TDesktopNotifications::TReceiver : public QObject
{
    Q_OBJECT
public:
    explicit TReceiver(TDesktopNotifications *Owner) : FOwner(Owner), FBus(Desktop::SessionBus()) { Subscribe(true); }
    // FBus is the receiver's own copy, so this leaves the bus that was subscribed even if
    // SetSessionBusAddress has run since.
    ~TReceiver() override { Subscribe(false); }
    QDBusConnection &Bus() { return FBus; }

public slots:
    // Id is passed on without a look at the ids Notify got; comparing them is up to the callback.
    void ActionInvoked(uint Id, const QString &ActionKey)
    {
        if (FOwner->OnActionInvoked)
            FOwner->OnActionInvoked(Id, ActionKey);
    }
    void NotificationClosed(uint Id, uint Reason)
    {
        if (FOwner->OnNotificationClosed)
            FOwner->OnNotificationClosed(Id, Reason);
    }

private:
    void Subscribe(bool On)
    {
        if (!FBus.isConnected())
            return;
        const QString Service = QLatin1String(TDesktopNotifications::Service);
        const QString Path = QLatin1String(TDesktopNotifications::Path);
        // The SLOT texts must match the slots above in normalised form, without const and
        // reference; a mismatch shows only at run time.
        const std::pair<const char *, const char *> Signals[] = {
            {"ActionInvoked", SLOT(ActionInvoked(uint, QString))},
            {"NotificationClosed", SLOT(NotificationClosed(uint, uint))},
        };
        for (const auto &[Name, Slot] : Signals) {
            if (On)
                FBus.connect(Service, Path, Service, QLatin1String(Name), this, Slot);
            else
                FBus.disconnect(Service, Path, Service, QLatin1String(Name), this, Slot);
        }
    }

    TDesktopNotifications *FOwner;
    QDBusConnection FBus;
};

TDesktopNotifications::TDesktopNotifications() : FReceiver(std::make_unique<TReceiver>(this))
{
    // Registers the type once per process; without it QtDBus could not marshal the image that
    // Notify puts into the hints.
    static const int Registered = [] {
        qDBusRegisterMetaType<TNotificationImage>();
        return 1;
    }();
    (void)Registered;
}

// Defined where TReceiver is complete, as unique_ptr needs. The receiver's pending watchers die
// with it, so a Done still waiting never runs.
TDesktopNotifications::~TDesktopNotifications() = default;

bool TDesktopNotifications::ServiceAvailable() const
{
    QDBusConnection &Bus = FReceiver->Bus();
    if (!Bus.isConnected() || !Bus.interface())
        return false;
    const QDBusReply<bool> Reply = Bus.interface()->isServiceRegistered(QLatin1String(Service));
    return Reply.isValid() && Reply.value();
}

bool TDesktopNotifications::Notify(const TNotification &N, std::function<void(std::uint32_t Id)> Done)
{
    QDBusConnection &Bus = FReceiver->Bus();
    if (!Bus.isConnected())
        return false;
    QVariantMap Hints;
    if (!N.Image.isNull())
        Hints.insert(QStringLiteral("image-data"), QVariant::fromValue(ImageData(N.Image)));
    if (N.SuppressSound)
        Hints.insert(QStringLiteral("suppress-sound"), true);
    QStringList Actions;
    // Actions go in pairs of key and label; the label of "default" is left empty.
    if (N.DefaultAction)
        Actions << QStringLiteral("default") << QString();
    QDBusMessage Call = QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path),
        QLatin1String(Service), QStringLiteral("Notify"));
    // Order and exact integer types form the method's signature. The uint(0) replaces no earlier
    // notification, so each call asks for a new one.
    Call << QGuiApplication::applicationDisplayName() << uint(0) << N.AppIcon << N.Summary << N.Body << Actions
         << Hints << qint32(N.ExpireTimeout);
    auto *Watcher = new QDBusPendingCallWatcher(Bus.asyncCall(Call), FReceiver.get());
    QObject::connect(Watcher, &QDBusPendingCallWatcher::finished, FReceiver.get(),
        [Done = std::move(Done)](QDBusPendingCallWatcher *W) {
            // Any error, a missing server included, reaches Done as id 0.
            const QDBusPendingReply<uint> Reply = *W;
            W->deleteLater();
            if (Done)
                Done(Reply.isError() ? 0 : Reply.value());
        });
    return true;
}

bool TDesktopNotifications::CloseNotification(std::uint32_t Id)
{
    QDBusConnection &Bus = FReceiver->Bus();
    if (!Bus.isConnected())
        return false;
    QDBusMessage Call = QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path),
        QLatin1String(Service), QStringLiteral("CloseNotification"));
    Call << uint(Id);
    return Bus.send(Call);
}

#include "Desktop.moc"
