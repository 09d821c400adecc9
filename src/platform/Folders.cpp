/*
 * Finds the user's folders, the program's own place and the names of user and computer, and
 * checks, creates and empties folders. Folder paths are answered with a trailing "/", so that a
 * file name can be appended directly. IsPrivateFolder and IsTrustedFolder share one walk from the
 * folder up to "/", and ForcePrivateFolder creates and narrows a folder before it leaves the
 * verdict to that walk. EmptyFolderAt works on an open descriptor instead of a path.
 */
#include "platform/Folders.h"
#include "platform/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <system_error>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An empty path stays empty; a slash added to it would turn "unknown" into the root folder.
QString WithSlash(const QString &Path)
{
    if (Path.isEmpty() || Path.endsWith(u'/'))
        return Path;
    return Path + u'/';
}

QString HomeFolder()
{
    return WithSlash(QDir::homePath());
}

// An XDG base folder: the variable when it holds an absolute path, else the default below home.
QString BaseFolder(const char *Variable, const char *Default)
{
    // "/data/cfg" answers "/data/cfg/", while a relative value such as "cfg" is ignored, as the
    // XDG rules ask.
    const QString V = qEnvironmentVariable(Variable);
    if (!V.isEmpty() && QDir::isAbsolutePath(V))
        return WithSlash(QDir::cleanPath(V));
    return HomeFolder() + QLatin1String(Default) + u'/';
}

QString UserFolder(QStandardPaths::StandardLocation Location)
{
    const QString P = QStandardPaths::writableLocation(Location);
    return P.isEmpty() ? HomeFolder() : WithSlash(P);
}

} // namespace

QString GetKnownFolderPath(TKnownFolder Folder)
{
    switch (Folder) {
    case TKnownFolder::kfProfile:
        return HomeFolder();
    case TKnownFolder::kfDocuments:
        return UserFolder(QStandardPaths::DocumentsLocation);
    case TKnownFolder::kfDesktop:
        return UserFolder(QStandardPaths::DesktopLocation);
    case TKnownFolder::kfDownloads:
        return UserFolder(QStandardPaths::DownloadLocation);
    case TKnownFolder::kfPictures:
        return UserFolder(QStandardPaths::PicturesLocation);
    case TKnownFolder::kfRoamingAppData:
        return BaseFolder("XDG_CONFIG_HOME", ".config");
    case TKnownFolder::kfLocalAppData:
        return BaseFolder("XDG_CACHE_HOME", ".cache");
    case TKnownFolder::kfAppData:
        return BaseFolder("XDG_DATA_HOME", ".local/share");
    case TKnownFolder::kfTemp:
        return GetTempPath();
    case TKnownFolder::kfLocalState:
        return BaseFolder("XDG_STATE_HOME", ".local/state");
    }
    return HomeFolder();
}

QString GetProgramFileName()
{
    // /proc/self/exe is the kernel's link to the running program, so the answer does not depend on
    // how the program was started.
    const QString Target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return Target.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath() : Target;
}

QString GetProgramDirectory()
{
    const QString File = GetProgramFileName();
    const qsizetype P = File.lastIndexOf(u'/');
    return P >= 0 ? File.left(P + 1) : QString();
}

QString GetTempPath()
{
    const QString V = qEnvironmentVariable("TMPDIR");
    if (!V.isEmpty() && QDir::isAbsolutePath(V))
        return WithSlash(QDir::cleanPath(V));
    return QStringLiteral("/tmp/");
}

QString GetCurrentUserName()
{
    long Size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system sets no limit; 16384 bytes are used then.
    std::vector<char> Buffer(Size > 0 ? std::size_t(Size) : 16384);
    passwd Pw{};
    passwd *Found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, and only Found tells. The name points
    // into Buffer, so it is copied before the function ends. The environment is asked only when
    // this fails.
    if (getpwuid_r(geteuid(), &Pw, Buffer.data(), Buffer.size(), &Found) == 0 && Found && Found->pw_name)
        return QString::fromLocal8Bit(Found->pw_name);
    QString Name = qEnvironmentVariable("USER");
    if (Name.isEmpty())
        Name = qEnvironmentVariable("LOGNAME");
    return Name;
}

QString GetComputerName()
{
    // One byte is held back from gethostname, because a name that is cut off may come without its
    // closing zero.
    char Buffer[257] = {};
    if (gethostname(Buffer, sizeof(Buffer) - 1) != 0)
        return {};
    return QString::fromLocal8Bit(Buffer);
}

namespace {

// Walks the canonical path, so links are resolved first: "/home/ann/x", "/home/ann", "/home", "/".
// Own is true only for the first. A folder above may be writable by others if it is sticky, as
// /tmp is; the first may not. Why is set only on refusal.
bool CheckFolderChain(const QString &Path, QString *Why, bool RootMayOwn)
{
    const auto Refuse = [&](const QString &Text) {
        if (Why)
            *Why = Text;
        return false;
    };
    const QString Canonical = QFileInfo(Path).canonicalFilePath();
    if (Canonical.isEmpty())
        return Refuse(QStringLiteral("%1 does not exist").arg(Path));
    const uid_t Me = ::geteuid();
    QString Folder = Canonical;
    for (bool Own = true;; Own = false) {
        struct stat St {};
        if (::lstat(QFile::encodeName(Folder).constData(), &St) != 0 || !S_ISDIR(St.st_mode))
            return Refuse(QStringLiteral("%1 is no folder").arg(Folder));
        // The folder itself must be the user's own unless RootMayOwn is set; the folders above may
        // belong to the user or to root.
        if (Own && !RootMayOwn ? St.st_uid != Me : St.st_uid != Me && St.st_uid != 0)
            return Refuse(QStringLiteral("%1 belongs to another user").arg(Folder));
        // Others may change a folder's entries unless it is sticky (and then only their own).
        if ((St.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (Own || (St.st_mode & S_ISVTX) == 0))
            return Refuse(QStringLiteral("%1 may be changed by others").arg(Folder));
        if (Folder == u"/")
            return true;
        // "/home/ann" leads to "/home", whose only slash is at 0 and so leads to "/", where the
        // loop ends.
        const qsizetype Slash = Folder.lastIndexOf(u'/');
        Folder = Slash <= 0 ? QStringLiteral("/") : Folder.left(Slash);
    }
}

} // namespace

bool IsPrivateFolder(const QString &Path, QString *Why)
{
    return CheckFolderChain(Path, Why, false);
}

// Differs from IsPrivateFolder only in that root may own the folder itself too.
bool IsTrustedFolder(const QString &Path, QString *Why)
{
    return CheckFolderChain(Path, Why, true);
}

bool ForcePrivateFolder(const QString &Path, QString *Why)
{
    const QString Clean = QDir::cleanPath(QDir(Path).absolutePath());
    // The missing folders on the way are made for the user alone.
    QStringList Missing;
    // Climbs to the nearest existing folder and prepends, so that parents are made first: with
    // only "/home/ann" there, "/home/ann/a/b" gives "/home/ann/a", then "/home/ann/a/b".
    for (QString F = Clean; !QFileInfo::exists(F) && F != u"/"; F = QFileInfo(F).path())
        Missing.prepend(F);
    // EEXIST means that someone else made the folder meanwhile, which is no failure. After another
    // error the check at the end reports the reason.
    for (const QString &F : std::as_const(Missing))
        if (::mkdir(QFile::encodeName(F).constData(), 0700) != 0 && errno != EEXIST)
            break;
    struct stat St {};
    const QByteArray Name = QFile::encodeName(Clean);
    // Only a real folder of the user's own is narrowed, not a link. The mask drops the rights of
    // group and others: 0755 becomes 0700.
    if (::lstat(Name.constData(), &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == ::geteuid() &&
        (St.st_mode & 077) != 0)
        ::chmod(Name.constData(), St.st_mode & 07700);
    return IsPrivateFolder(Clean, Why);
}

// Fd stays open and remains the caller's. Keep judges only the names directly in this folder, as
// it is not handed on to subfolders. Entries that cannot be removed are left without a report.
void EmptyFolderAt(int Fd, const std::function<bool(const char *Name)> &Keep)
{
    // closedir closes the descriptor it lists from, while Fd is still needed for the removals. The
    // copy shares Fd's read position, so Fd should not have been listed before.
    const int ListFd = ::dup(Fd);
    if (ListFd < 0)
        return;
    DIR *D = ::fdopendir(ListFd);
    if (!D) {
        ::close(ListFd);
        return;
    }
    // Names are gathered first and removed after the listing is closed, so that removals do not
    // disturb readdir.
    std::vector<QByteArray> Folders, Others;
    while (const dirent *E = ::readdir(D)) {
        const QByteArray Name(E->d_name);
        if (Name == "." || Name == ".." || (Keep && Keep(E->d_name)))
            continue;
        // Links are not followed: a link to a folder lands in Others, and only the link is
        // removed.
        struct stat St;
        if (::fstatat(Fd, E->d_name, &St, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        (S_ISDIR(St.st_mode) ? Folders : Others).push_back(Name);
    }
    ::closedir(D);
    for (const QByteArray &Name : Folders) {
        // O_NOFOLLOW: a folder swapped for a link meanwhile is not entered.
        const int Sub = ::openat(Fd, Name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (Sub < 0)
            continue;
        EmptyFolderAt(Sub);
        ::close(Sub);
        ::unlinkat(Fd, Name.constData(), AT_REMOVEDIR);
    }
    for (const QByteArray &Name : Others)
        ::unlinkat(Fd, Name.constData(), 0);
}

// An empty answer means success, also when the folder was there already; otherwise the answer is
// the system's error text. ENOTDIR stands in when no error was reported but the path is still no
// folder.
QString MakeFolder(const QString &Folder)
{
    std::error_code Error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(Folder).toStdString()), Error);
    if (!Error && QFileInfo(Folder).isDir())
        return QString();
    return SystemErrorText(Error ? Error.value() : ENOTDIR);
}
