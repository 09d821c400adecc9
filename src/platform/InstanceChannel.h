#pragma once
// Messages between the running instances of one program of one user, in place of a named shared
// memory area and window messages posted to every main window: each instance listens on a Unix
// socket of its own in a private folder of the user's runtime folder, a sender writes one small
// message to every socket there, and a lock file in the same folder names the one owner of a role.
//
// The folder is $XDG_RUNTIME_DIR/<name> (Qt's runtime location when the variable is missing),
// created with mode 0700 and refused when it is not a directory of this user with that mode. A
// listener takes messages only from processes of the same user (the socket's peer credentials)
// and drops anything that is not one well-formed message of at most cMaxInstanceMessageBytes.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// One message: its kind, a number and a text (UTF-16, at most cMaxInstanceText characters, no
// NUL character).
struct TInstanceMessage
{
    std::uint8_t Kind = 0;
    std::uint32_t Param = 0;
    QString Text;
};

inline constexpr int cMaxInstanceText = 499;
// Magic (4), kind (1), number (4), text length in bytes (2), the text.
inline constexpr int cInstanceHeaderBytes = 11;
inline constexpr int cMaxInstanceMessageBytes = cInstanceHeaderBytes + 2 * cMaxInstanceText;

// The wire form of a message; the text is cut at its first NUL character and to cMaxInstanceText
// characters first.
QByteArray EncodeInstanceMessage(const TInstanceMessage &Message);
// False (Message untouched) for anything but exactly one well-formed message.
bool DecodeInstanceMessage(const QByteArray &Bytes, TInstanceMessage &Message);

// The private folder Name in the user's runtime folder, made when missing. Empty, with Error
// set, when it cannot be made or is not private to this user.
QString PrivateRuntimeFolder(const QString &Name, QString *Error = nullptr);

// A lock file in Folder that at most one live process holds; a holder that died leaves no lock.
class TInstanceLock
{
public:
    TInstanceLock(const QString &Folder, const QString &Name);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock &) = delete;
    TInstanceLock &operator=(const TInstanceLock &) = delete;

    // Takes the lock when free, waiting up to WaitMs for a holder to let go; true when held.
    bool TryLock(int WaitMs = 0);
    void Unlock();
    bool IsLocked() const;

private:
    std::unique_ptr<QLockFile> FLock;
};

// This process's socket in Folder; Received runs on the user-interface thread for every accepted
// message (from the event loop: Application->ProcessMessages delivers them).
class TInstanceListener
{
public:
    using TReceived = std::function<void(const TInstanceMessage &)>;
    TInstanceListener(const QString &Folder, TReceived Received);
    ~TInstanceListener();
    TInstanceListener(const TInstanceListener &) = delete;
    TInstanceListener &operator=(const TInstanceListener &) = delete;

    // Listening (the socket could be made).
    bool Listening() const;
    QString SocketPath() const;
    // Messages dropped so far: a foreign peer, too long, malformed.
    int Dropped() const { return FDropped; }

private:
    void Accept();
    std::unique_ptr<QLocalServer> FServer;
    TReceived FReceived;
    int FDropped = 0;
};

// Writes Message to every listening instance in Folder, this process's own included; sockets of
// instances that are gone are removed. The number of instances reached.
int SendToInstances(const QString &Folder, const TInstanceMessage &Message);
