/*
 * Passes small messages between running instances through Unix sockets in one folder. The sender
 * encodes a message, connects to each socket whose name fits the pattern, writes the bytes and
 * hangs up. That hang-up marks the end of the message: the receiving side gathers bytes until the
 * connection closes and only then decodes them. Receiving is driven by Qt signals and needs a
 * running event loop, while sending blocks the caller with bounded waits.
 */
#include "platform/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char cMagic[4] = {'Z', 'P', 'I', 'M'};
// A connection that has not delivered its message by then is dropped.
constexpr int cConnectionLifeMs = 5000;
// Connections being read at once; further ones are refused until one ends.
constexpr int cMaxOpenConnections = 16;
// Waits of the sender for one instance (a live listener answers at once).
constexpr int cSendWaitMs = 1000;

// The listener builds its socket name from these two parts and the sender searches by them, so a
// change must reach both: process 4242 listens on "i-4242.sock", which the search "i-*.sock"
// finds.
const QString cSocketPrefix = QStringLiteral("i-");
const QString cSocketSuffix = QStringLiteral(".sock");

// The user id of the process at the other end of a connected Unix socket; false when unknown.
bool PeerUid(qintptr Socket, uid_t &Uid)
{
    struct ucred Cred
    {
    };
    socklen_t Len = sizeof Cred;
    // The length check makes sure the kernel filled the whole structure before its uid is used.
    if (Socket < 0 || ::getsockopt(int(Socket), SOL_SOCKET, SO_PEERCRED, &Cred, &Len) != 0 || Len != sizeof Cred)
        return false;
    Uid = Cred.uid;
    return true;
}

} // namespace

// Numbers are written little-endian whatever the machine. A text "Hi" gives a length field of 4
// and 11 + 4 = 15 bytes in all.
QByteArray EncodeInstanceMessage(const TInstanceMessage &Message)
{
    // The text travels as the shared area held it, zero-terminated: it ends at its first NUL.
    const qsizetype Nul = Message.Text.indexOf(QChar(0));
    const QString Text = Message.Text.left(Nul < 0 ? cMaxInstanceText : std::min<qsizetype>(Nul, cMaxInstanceText));
    QByteArray Out;
    Out.reserve(cInstanceHeaderBytes + 2 * Text.size());
    Out.append(cMagic, 4);
    Out.append(char(Message.Kind));
    char Number[4];
    qToLittleEndian<quint32>(Message.Param, Number);
    Out.append(Number, 4);
    char Length[2];
    qToLittleEndian<quint16>(quint16(2 * Text.size()), Length);
    Out.append(Length, 2);
    for (const QChar C : Text) {
        char Unit[2];
        qToLittleEndian<quint16>(C.unicode(), Unit);
        Out.append(Unit, 2);
    }
    return Out;
}

bool DecodeInstanceMessage(const QByteArray &Bytes, TInstanceMessage &Message)
{
    if (Bytes.size() < cInstanceHeaderBytes || Bytes.size() > cMaxInstanceMessageBytes ||
        !Bytes.startsWith(QByteArrayView(cMagic, 4)))
        return false;
    const auto *P = reinterpret_cast<const uchar *>(Bytes.constData());
    // The length sits at offset 9, after magic (4), kind (1) and number (4).
    const quint16 Length = qFromLittleEndian<quint16>(P + 9);
    // The size must match exactly, so a cut-off message and one with trailing bytes are both
    // refused: a length field of 4 passes with 15 bytes, not with 14 or 16.
    if (Length % 2 != 0 || Length > 2 * cMaxInstanceText || Bytes.size() != cInstanceHeaderBytes + Length)
        return false;
    // Gathered in a local, because a NUL found halfway must leave Message as it was.
    QString Text;
    Text.reserve(Length / 2);
    for (int I = 0; I < Length; I += 2) {
        const char16_t Unit = qFromLittleEndian<quint16>(P + cInstanceHeaderBytes + I);
        if (Unit == 0)
            return false;
        Text.append(QChar(Unit));
    }
    Message.Kind = P[4];
    Message.Param = qFromLittleEndian<quint32>(P + 5);
    Message.Text = Text;
    return true;
}

QString PrivateRuntimeFolder(const QString &Name, QString *Error)
{
    auto Fail = [Error](const QString &Text) {
        if (Error)
            *Error = Text;
        return QString();
    };
    QString Base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (Base.isEmpty())
        Base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (Base.isEmpty() || Name.isEmpty() || Name.contains(u'/'))
        return Fail(QStringLiteral("no runtime folder"));
    const QString Folder = QDir(Base).filePath(Name);
    const QByteArray Path = QFile::encodeName(Folder);
    // A folder that already exists is no error here; the check below decides whether it may be
    // used.
    if (::mkdir(Path.constData(), 0700) != 0 && errno != EEXIST)
        return Fail(QStringLiteral("cannot make %1: %2").arg(Folder, QString::fromLocal8Bit(std::strerror(errno))));
    // Whatever is there must be our own private folder, not a link to one somewhere else.
    struct stat St
    {
    };
    // lstat looks at the entry itself, so a symbolic link fails the directory test. The mask
    // refuses any right of group or others: 0755 & 0077 is 0055, not zero.
    if (::lstat(Path.constData(), &St) != 0 || !S_ISDIR(St.st_mode) || St.st_uid != ::getuid() ||
        (St.st_mode & 0077) != 0)
        return Fail(QStringLiteral("%1 is not a private folder of this user").arg(Folder));
    return Folder;
}

// ---------------------------------------------------------------------------------------------

TInstanceLock::TInstanceLock(const QString &Folder, const QString &Name)
    : FLock(std::make_unique<QLockFile>(QDir(Folder).filePath(Name + QStringLiteral(".lock"))))
{
    // Held for as long as the process runs: only a dead holder makes the lock stale.
    FLock->setStaleLockTime(0);
}

// Defined here because the header only forward-declares QLockFile, and unique_ptr needs the full
// type to delete it.
TInstanceLock::~TInstanceLock() = default;

bool TInstanceLock::TryLock(int WaitMs)
{
    // QLockFile must not be locked again while it is held, so a repeated call answers from the
    // present state.
    if (FLock->isLocked())
        return true;
    return FLock->tryLock(WaitMs);
}

void TInstanceLock::Unlock()
{
    if (FLock->isLocked())
        FLock->unlock();
}

bool TInstanceLock::IsLocked() const
{
    return FLock->isLocked();
}

// ---------------------------------------------------------------------------------------------

TInstanceListener::TInstanceListener(const QString &Folder, TReceived Received)
    : FServer(std::make_unique<QLocalServer>()), FReceived(std::move(Received))
{
    const QString Path = QDir(Folder).filePath(cSocketPrefix + QString::number(::getpid()) + cSocketSuffix);
    // A socket of an earlier process that had this process id.
    QLocalServer::removeServer(Path);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    FServer->setMaxPendingConnections(cMaxOpenConnections);
    // When listen fails nothing is connected and the object stays idle; Listening() is how the
    // caller finds out.
    if (FServer->listen(Path))
        QObject::connect(FServer.get(), &QLocalServer::newConnection, [this] { Accept(); });
}

TInstanceListener::~TInstanceListener()
{
    if (FServer->isListening()) {
        // The path is read before close(), which clears the server's name.
        const QString Path = FServer->fullServerName();
        FServer->close();
        QFile::remove(Path);
    }
}

bool TInstanceListener::Listening() const
{
    return FServer->isListening();
}

QString TInstanceListener::SocketPath() const
{
    return FServer->fullServerName();
}

// Loops because several connections may be waiting by the time the signal is handled.
void TInstanceListener::Accept()
{
    while (QLocalSocket *Socket = FServer->nextPendingConnection()) {
        uid_t Uid = 0;
        // Accepted sockets are children of the server, so this counts the open ones, the one just
        // taken included: with 16 still open, the next makes 17 and is refused.
        const int Open = int(FServer->findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly).size());
        if (!PeerUid(Socket->socketDescriptor(), Uid) || Uid != ::getuid() || Open > cMaxOpenConnections) {
            ++FDropped;
            Socket->abort();
            Socket->deleteLater();
            continue;
        }
        auto Buffer = std::make_shared<QByteArray>();
        // Shared by the handlers below so that a connection ends once, either dropped or decoded.
        auto Finished = std::make_shared<bool>(false);
        QPointer<QLocalSocket> Guard(Socket);
        // Finished is set before abort(), because abort() can emit disconnected, whose handler
        // would otherwise try to decode the partial buffer.
        auto Drop = [this, Guard, Finished] {
            if (*Finished || !Guard)
                return;
            *Finished = true;
            ++FDropped;
            Guard->abort();
            Guard->deleteLater();
        };
        QObject::connect(Socket, &QLocalSocket::readyRead, Socket, [Socket, Buffer, Drop] {
            // Reads at most one byte past the limit (1009 + 1): enough to tell that a message is
            // too long without storing the rest.
            Buffer->append(Socket->read(cMaxInstanceMessageBytes + 1 - Buffer->size()));
            if (Buffer->size() > cMaxInstanceMessageBytes)
                Drop();
        });
        QObject::connect(Socket, &QLocalSocket::disconnected, Socket, [this, Socket, Buffer, Finished] {
            if (*Finished)
                return;
            *Finished = true;
            // Bytes that arrived together with the close may still be unread, so they are added
            // before decoding.
            Buffer->append(Socket->readAll());
            Socket->deleteLater();
            TInstanceMessage Message;
            if (!DecodeInstanceMessage(*Buffer, Message)) {
                ++FDropped;
                return;
            }
            if (FReceived)
                FReceived(Message);
        });
        // With the socket as context the timer lapses once the socket is deleted; after a normal
        // end Drop finds Finished set and does nothing.
        QTimer::singleShot(cConnectionLifeMs, Socket, Drop);
        // Bytes (or the end) that came before the signals were connected.
        if (Socket->bytesAvailable() > 0)
            Buffer->append(Socket->read(cMaxInstanceMessageBytes + 1));
        // A peer already gone may send no further signal, so the handler is started by hand;
        // Finished keeps a second one from decoding again.
        if (Socket->state() != QLocalSocket::ConnectedState)
            Q_EMIT Socket->disconnected();
    }
}

// ---------------------------------------------------------------------------------------------

int SendToInstances(const QString &Folder, const TInstanceMessage &Message)
{
    const QByteArray Bytes = EncodeInstanceMessage(Message);
    // QDir lists sockets only when QDir::System is given, since they are not regular files.
    const QStringList Sockets =
        QDir(Folder).entryList({cSocketPrefix + u'*' + cSocketSuffix}, QDir::System | QDir::Files | QDir::NoDotAndDotDot,
                               QDir::Name);
    int Reached = 0;
    for (const QString &Name : Sockets) {
        const QString Path = QDir(Folder).filePath(Name);
        QLocalSocket Socket;
        Socket.connectToServer(Path);
        // The kernel completes the connection from the listen queue, so this works before the
        // receiver's event loop runs, also for this process's own socket.
        if (!Socket.waitForConnected(cSendWaitMs)) {
            // Nobody listens there any more: the instance ended without removing its socket.
            if (Socket.error() == QLocalSocket::ConnectionRefusedError)
                QFile::remove(Path);
            continue;
        }
        Socket.write(Bytes);
        // waitForBytesWritten also returns false when nothing is left to write, hence the second
        // test. Written means handed to the socket, not accepted by the receiver.
        const bool Written = Socket.waitForBytesWritten(cSendWaitMs) || Socket.bytesToWrite() == 0;
        Socket.disconnectFromServer();
        if (Socket.state() != QLocalSocket::UnconnectedState)
            Socket.waitForDisconnected(cSendWaitMs);
        if (Written)
            ++Reached;
    }
    return Reached;
}
