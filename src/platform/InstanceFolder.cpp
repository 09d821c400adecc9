#include "platform/InstanceFolder.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QLatin1String cLockSuffix(".lock");

// "<pid>-<eight hex digits>", optionally with the lock file's suffix.
const QRegularExpression &EntryPattern()
{
    static const QRegularExpression Pattern(QStringLiteral("^[0-9]+-[0-9a-f]{8}(\\.lock)?$"));
    return Pattern;
}

// The directory open for the *at calls; -1 when it cannot be opened.
class TDirFd
{
public:
    explicit TDirFd(const QString &Path)
        : FFd(::open(QFile::encodeName(Path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~TDirFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDirFd(const TDirFd &) = delete;
    TDirFd &operator=(const TDirFd &) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

// The lock file Name of the folder at Dir, opened and locked without waiting: the descriptor, or
// -1 when another open description holds the lock (a running instance, this one included) or the
// file is no longer the one named so (removed or replaced meanwhile).
int LockEntry(int Dir, const char *Name, bool Create)
{
    const int Flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (Create ? O_CREAT | O_EXCL : 0);
    const int Fd = ::openat(Dir, Name, Flags, 0600);
    if (Fd < 0)
        return -1;
    errno = 0;
    struct stat Held {}, Named {};
    if (::flock(Fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(Fd, &Held) != 0 || !S_ISREG(Held.st_mode) ||
        ::fstatat(Dir, Name, &Named, AT_SYMLINK_NOFOLLOW) != 0 || Held.st_ino != Named.st_ino ||
        Held.st_dev != Named.st_dev) {
        const int Error = errno == 0 || errno == ENOENT ? EWOULDBLOCK : errno;
        ::close(Fd);
        errno = Error;
        return -1;
    }
    return Fd;
}

// Removes the folder Name of Dir with all it holds; a name that is not a folder is left alone.
void RemoveFolder(int Dir, const char *Name)
{
    const int Sub = ::openat(Dir, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Sub < 0)
        return;
    EmptyFolderAt(Sub);
    ::close(Sub);
    ::unlinkat(Dir, Name, AT_REMOVEDIR);
}

} // namespace

TInstanceFolder::~TInstanceFolder()
{
    Release();
}

bool TInstanceFolder::Claim(const QString &Parent, QString *Why)
{
    Release();
    const auto Fail = [Why](const QString &Text) {
        if (Why)
            *Why = Text;
        return false;
    };
    if (!ForcePrivateFolder(Parent, Why))
        return false;
    const QString Clean = QDir::cleanPath(QDir(Parent).absolutePath());
    const TDirFd Dir(Clean);
    if (Dir.Fd() < 0)
        return Fail(QStringLiteral("%1: %2").arg(Clean, QString::fromLocal8Bit(std::strerror(errno))));
    // The lock file comes first: a folder whose lock file is missing is never a live one.
    for (int Attempt = 0; Attempt < 16; ++Attempt) {
        const QString Name = QStringLiteral("%1-%2").arg(::getpid()).arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        const QByteArray Lock = QFile::encodeName(Name + cLockSuffix);
        const int Fd = LockEntry(Dir.Fd(), Lock.constData(), true);
        if (Fd < 0) {
            // A name in use, or a lock file another instance took away meanwhile: another name.
            if (errno == EEXIST || errno == EWOULDBLOCK)
                continue;
            return Fail(QStringLiteral("%1/%2: %3").arg(Clean, Name + cLockSuffix, QString::fromLocal8Bit(std::strerror(errno))));
        }
        const QByteArray Folder = QFile::encodeName(Name);
        if (::mkdirat(Dir.Fd(), Folder.constData(), 0700) != 0) {
            const int Error = errno;
            ::unlinkat(Dir.Fd(), Lock.constData(), 0);
            ::close(Fd);
            if (Error == EEXIST)
                continue;
            return Fail(QStringLiteral("%1/%2: %3").arg(Clean, Name, QString::fromLocal8Bit(std::strerror(Error))));
        }
        FLockFd = Fd;
        FPath = Clean + u'/' + Name;
        return true;
    }
    return Fail(QStringLiteral("%1: no free name for this instance's folder").arg(Clean));
}

void TInstanceFolder::Release()
{
    if (FLockFd < 0)
        return;
    const qsizetype Slash = FPath.lastIndexOf(u'/');
    const TDirFd Dir(FPath.left(Slash));
    if (Dir.Fd() >= 0) {
        const QByteArray Name = QFile::encodeName(FPath.mid(Slash + 1));
        // The folder goes first, while the lock still says it is this instance's.
        RemoveFolder(Dir.Fd(), Name.constData());
        ::unlinkat(Dir.Fd(), (Name + cLockSuffix.data()).constData(), 0);
    }
    ::close(FLockFd);
    FLockFd = -1;
    FPath.clear();
}

int TInstanceFolder::RemoveStale(const QString &Parent)
{
    const TDirFd Dir(QDir::cleanPath(QDir(Parent).absolutePath()));
    if (Dir.Fd() < 0)
        return 0;
    std::vector<QByteArray> Locks, Folders;
    {
        const int ListFd = ::dup(Dir.Fd());
        DIR *D = ListFd >= 0 ? ::fdopendir(ListFd) : nullptr;
        if (!D) {
            if (ListFd >= 0)
                ::close(ListFd);
            return 0;
        }
        while (const dirent *E = ::readdir(D)) {
            const QString Name = QFile::decodeName(E->d_name);
            if (IsInstanceEntry(Name))
                (Name.endsWith(cLockSuffix) ? Locks : Folders).push_back(QByteArray(E->d_name));
        }
        ::closedir(D);
    }
    int Removed = 0;
    for (const QByteArray &Lock : Locks) {
        const int Fd = LockEntry(Dir.Fd(), Lock.constData(), false);
        if (Fd < 0)
            continue;
        const QByteArray Folder = Lock.chopped(cLockSuffix.size());
        struct stat St {};
        if (::fstatat(Dir.Fd(), Folder.constData(), &St, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(St.st_mode)) {
            RemoveFolder(Dir.Fd(), Folder.constData());
            ++Removed;
        }
        ::unlinkat(Dir.Fd(), Lock.constData(), 0);
        ::close(Fd);
    }
    // A folder without its lock file is no live instance's: its lock is made before it.
    for (const QByteArray &Folder : Folders) {
        struct stat St {};
        if (::fstatat(Dir.Fd(), (Folder + cLockSuffix.data()).constData(), &St, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        if (::fstatat(Dir.Fd(), Folder.constData(), &St, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(St.st_mode)) {
            RemoveFolder(Dir.Fd(), Folder.constData());
            ++Removed;
        }
    }
    return Removed;
}

bool TInstanceFolder::IsInstanceEntry(const QString &Name)
{
    return EntryPattern().match(Name).hasMatch();
}
