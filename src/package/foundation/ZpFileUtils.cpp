/*
 * Copies and deletes files on behalf of a folder object, using POSIX calls beneath Qt paths.
 * TZpDirectory checks or creates its folder at the start of each operation, not in the
 * constructor. A copy runs from CopyFileFrom through a second TZpDirectory for the source folder
 * down to CopyAtomically, which reports an errno that iCopyFile turns into an exception.
 * TZpCurrentProcessDir makes such folder objects for the program's own folder.
 */
#include "package/foundation/ZpFileUtils.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace {

QString SystemMessage(int Error)
{
    return QString::fromStdString(std::system_category().message(Error));
}

QByteArray Native(const QString &Path)
{
    return QFile::encodeName(Path);
}

// Closes a descriptor on every way out.
struct TFd {
    int Fd = -1;
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// Copies the open source into a new temporary file in the target's folder and renames it into
// place. Returns 0 or the errno of the first failure; nothing is left behind on failure.
int CopyAtomically(const QString &SourceFilePath, const QString &DestFilePath, bool CanOwerwrite)
{
    TFd Source;
    // open follows a symbolic link, so the content it points to is copied, not the link.
    Source.Fd = ::open(Native(SourceFilePath).constData(), O_RDONLY | O_CLOEXEC);
    if (Source.Fd < 0)
        return errno;
    struct stat St{};
    // Asked of the descriptor, not the path, so that type, permissions and times belong to the
    // very file being read.
    if (::fstat(Source.Fd, &St) != 0)
        return errno;
    if (S_ISDIR(St.st_mode))
        return EISDIR;
    if (!S_ISREG(St.st_mode))
        return EINVAL;

    const QFileInfo Dest(DestFilePath);
    // The temporary file sits in the target's folder because rename cannot cross file systems. For
    // report.txt the pattern is .report.txt.XXXXXX; mkostemp overwrites the six X in place, so
    // Temp afterwards holds the real name for the rename and unlink below.
    QByteArray Temp = Native(Dest.absolutePath() + QStringLiteral("/.") + Dest.fileName() + QStringLiteral(".XXXXXX"));
    TFd Out;
    Out.Fd = ::mkostemp(Temp.data(), O_CLOEXEC);
    if (Out.Fd < 0)
        return errno;

    // Callers pass errno by value, so the unlink cannot change the error that is returned.
    auto Fail = [&](int Error) {
        ::unlink(Temp.constData());
        return Error;
    };
    char Buffer[64 * 1024];
    for (;;) {
        const ssize_t Got = ::read(Source.Fd, Buffer, sizeof Buffer);
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (Got == 0)
            break;
        // write may take only part: after 4096 of 65536 bytes, the next call starts at Buffer +
        // 4096 with 61440 left.
        for (ssize_t Done = 0; Done < Got;) {
            const ssize_t Put = ::write(Out.Fd, Buffer + Done, size_t(Got - Done));
            if (Put < 0) {
                if (errno == EINTR)
                    continue;
                return Fail(errno);
            }
            Done += Put;
        }
    }
    // The copy keeps the source's permission bits and modification time.
    const struct timespec Times[2] = {St.st_atim, St.st_mtim};
    // Done while the file still has its temporary name: the target appears only with its final
    // permissions, and after fsync has pushed the data out. The times come after the last write,
    // which would change them again.
    if (::fchmod(Out.Fd, St.st_mode & 07777) != 0 || ::futimens(Out.Fd, Times) != 0 || ::fsync(Out.Fd) != 0)
        return Fail(errno);
    // Closed by hand because close can still report a write error; the -1 below keeps the
    // destructor from closing the same number twice.
    const int Closed = ::close(Out.Fd);
    Out.Fd = -1;
    if (Closed != 0)
        return Fail(errno);

    const QByteArray Target = Native(DestFilePath);
    // rename replaces an existing target in one step; if that is a symbolic link, the link itself
    // is replaced.
    if (CanOwerwrite) {
        if (::rename(Temp.constData(), Target.constData()) != 0)
            return Fail(errno);
        return 0;
    }
    // The kernel checks for an existing target and renames in one step, so a file created
    // meanwhile by another program is not overwritten.
    if (::renameat2(AT_FDCWD, Temp.constData(), AT_FDCWD, Target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two codes can mean that the flag or the call is not supported. An existing target
    // gives EEXIST and fails here.
    if (errno != EINVAL && errno != ENOSYS)
        return Fail(errno);
    // A file system without that rename: a hard link refuses an existing target as well.
    if (::link(Temp.constData(), Target.constData()) != 0)
        return Fail(errno);
    ::unlink(Temp.constData());
    return 0;
}

std::unique_ptr<TZpCurrentProcessDir> GCurrentProcessDir = std::make_unique<TZpCurrentProcessDir>();

} // namespace

// Must stay below GCurrentProcessDir, since initialisation follows the order of definition. The
// pointer does not own the object, so users must not delete it.
TZpCurrentProcessDir *CurrentProcessDir = GCurrentProcessDir.get();

// TZpDirectory -------------------------------------------------------------------------------

TZpDirectory::TZpDirectory(const QString &DirectoryPath, bool CanCreate) : FCanCreate(CanCreate)
{
    FDirectoryPath = DirectoryPath;
    // Adding a missing delimiter first lets the chop be unconditional: /data and /data/ both
    // become /data. The root / becomes empty, and FilePath then still gives /name.
    if (!FDirectoryPath.endsWith(QLatin1Char('/')))
        FDirectoryPath += QLatin1Char('/');
    FDirectoryPath.chop(1);
}

QString TZpDirectory::FilePath(const QString &FileName) const
{
    return FDirectoryPath + QLatin1Char('/') + FileName;
}

void TZpDirectory::CheckDirectoryExistence()
{
    ReconnectDrive(FDirectoryPath, 0, false);
    // The root folder is stored as the empty path.
    const QString Path = FDirectoryPath.isEmpty() ? QStringLiteral("/") : FDirectoryPath;
    if (QFileInfo(Path).isDir())
        return;
    if (FCanCreate && QDir().mkpath(Path) && QFileInfo(Path).isDir())
        return;
    throw EZpDirectoryDirNotExists(QStringLiteral("Adresář \"%1\" neexistuje!").arg(FDirectoryPath));
}

void TZpDirectory::DeleteFile(const QString &FileName, bool MissingFileIsOk)
{
    // Comes before MissingFileIsOk is looked at: a missing folder raises, or is created when
    // FCanCreate is set, even if a missing file would be accepted.
    CheckDirectoryExistence();
    const QString Path = FilePath(FileName);
    const QByteArray NativePath = Native(Path);
    // lstat: a link counts as present even when what it points to is gone.
    struct stat St{};
    if (::lstat(NativePath.constData(), &St) != 0) {
        if (MissingFileIsOk)
            return;
        throw EZpDirectoryFileNotExists(QStringLiteral("Soubor \"%1\" neexistuje!").arg(Path));
    }
    // unlink refuses a folder, so a folder's name ends in this exception.
    if (::unlink(NativePath.constData()) != 0)
        throw EZpDirectoryOperationError(QStringLiteral("Soubor \"%1\" se nepodařilo smazat!").arg(Path));
}

void TZpDirectory::CopyFileFrom(const QString &SourceDirectory, const QString &SourceFileName,
                                const QString &DestFileName, bool CanOwerwrite)
{
    CheckDirectoryExistence();
    // Created with CanCreate false, so a missing source folder raises instead of being made empty.
    // The target folder has been checked, and perhaps created, by then.
    TZpDirectory Source(SourceDirectory, false);
    Source.iCopyFileTo(SourceFileName, FilePath(DestFileName.isEmpty() ? SourceFileName : DestFileName), CanOwerwrite);
}

void TZpDirectory::iCopyFileTo(const QString &SourceFileName, const QString &DestFilePath, bool CanOwerwrite)
{
    CheckDirectoryExistence();
    iCopyFile(FilePath(SourceFileName), DestFilePath, CanOwerwrite);
}

void TZpDirectory::iCopyFile(const QString &SourceFilePath, const QString &DestFilePath, bool CanOwerwrite)
{
    const int Error = CopyAtomically(SourceFilePath, DestFilePath, CanOwerwrite);
    if (Error != 0)
        throw EZpDirectoryOperationError(QStringLiteral("Soubor \"%1\" se nepodařilo zkopírovat do \"%2\" (%3) !")
                                             .arg(SourceFilePath, DestFilePath, SystemMessage(Error)));
}

void TZpDirectory::SetRightsToAnyUser()
{
}

// TZpCurrentProcessDir -----------------------------------------------------------------------

QString TZpCurrentProcessDir::DirectoryPath() const
{
    const QString Path = GetProgramDirectory();
    ReconnectDrive(Path, 0, false);
    return Path;
}

std::unique_ptr<TZpDirectory> TZpCurrentProcessDir::GetDirectory(bool CanCreate) const
{
    return std::make_unique<TZpDirectory>(DirectoryPath(), CanCreate);
}

// Network drives ---------------------------------------------------------------------------

bool ConnectTimeoutIsPossible(const QString &)
{
    return false;
}

bool ReconnectDrive(const QString &, HWND, bool)
{
    return true;
}
