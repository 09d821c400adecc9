/*
 * Turns a failed file operation into a message, trying the most telling source first.
 * FileErrorText asks FileNameProblem, which tests the path's length and then the file system; the
 * error number and the device's own text serve only when that finds nothing. Most wording comes
 * from SystemErrorText, so both routes give the same sentence for the same cause. The path is
 * examined at the time of the call, not when the operation failed.
 */
#include "platform/SystemErrors.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

QString SystemErrorText(int Errno)
{
    switch (Errno) {
    case EACCES:
    case EPERM: return QStringLiteral("přístup odepřen");
    case ENOENT: return QStringLiteral("soubor nebo adresář neexistuje");
    case ENOTDIR: return QStringLiteral("část cesty není adresář");
    case EISDIR: return QStringLiteral("jde o adresář, ne o soubor");
    case ENAMETOOLONG: return QStringLiteral("název souboru nebo cesta je příliš dlouhá");
    case ENOSPC: return QStringLiteral("na disku není dost místa");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("byla překročena disková kvóta");
#endif
    case EFBIG: return QStringLiteral("soubor by byl příliš velký");
    case EROFS: return QStringLiteral("disk je jen pro čtení");
    case EEXIST: return QStringLiteral("soubor již existuje");
    case EIO: return QStringLiteral("chyba vstupu/výstupu zařízení");
    case EMFILE:
    case ENFILE: return QStringLiteral("je otevřeno příliš mnoho souborů");
    case ELOOP: return QStringLiteral("cesta obsahuje příliš mnoho symbolických odkazů");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("soubor je používán");
    case ENOMEM: return QStringLiteral("nedostatek paměti");
    case EINVAL: return QStringLiteral("neplatný název nebo parametr");
    default: break;
    }
    // The system's text goes in last, so a percent sign in it cannot be taken for a placeholder.
    return QStringLiteral("systémová chyba %1 (%2)").arg(Errno).arg(QString::fromLocal8Bit(std::strerror(Errno)));
}

QString FileNameProblem(const QString &FileName)
{
    if (FileName.isEmpty())
        return SystemErrorText(ENOENT);
    const QByteArray Encoded = QFile::encodeName(FileName);
    // PATH_MAX counts the closing zero byte, hence >=; NAME_MAX below does not, hence >.
    if (Encoded.size() >= PATH_MAX)
        return SystemErrorText(ENAMETOOLONG);
    // Each part of the path within the system's limit for a name (in bytes, so a Czech letter
    // counts twice).
    for (const QByteArray &Part : Encoded.split('/'))
        if (Part.size() > NAME_MAX)
            return SystemErrorText(ENAMETOOLONG);
    const QFileInfo Target(FileName);
    if (Target.isDir())
        return SystemErrorText(EISDIR);
    // The nearest existing folder above the file: missing, a file in its place, or closed to us.
    const QFileInfo Folder(Target.absolutePath());
    if (!Folder.exists()) {
        // Climbs from the missing folder's parent towards the root. For "/a/b/c/f" where "/a/b" is
        // a file, "/a/b/c" does not exist and the first step up finds the file.
        for (QFileInfo Up(Folder.absolutePath()); !Up.isRoot(); Up = QFileInfo(Up.absolutePath()))
            if (Up.exists() && !Up.isDir())
                return SystemErrorText(ENOTDIR);
        return QStringLiteral("adresář \"%1\" neexistuje").arg(Folder.absoluteFilePath());
    }
    if (!Folder.isDir())
        return SystemErrorText(ENOTDIR);
    const QByteArray FolderName = QFile::encodeName(Folder.absoluteFilePath());
    // Creating an entry in a folder needs both write and search permission. errno must be read
    // right after access, before another call can change it.
    if (::access(FolderName.constData(), W_OK | X_OK) != 0)
        return errno == EROFS ? SystemErrorText(EROFS) : SystemErrorText(EACCES);
    // A file yet to be created has no permissions to check; the folder's decide.
    if (Target.exists() && ::access(Encoded.constData(), W_OK) != 0)
        return errno == EROFS ? SystemErrorText(EROFS) : SystemErrorText(EACCES);
    return QString();
}

QString FileErrorText(const QFileDevice &File, int Errno)
{
    // The path checks may overwrite errno, so the caller's number comes in as a parameter.
    if (const QString Problem = FileNameProblem(File.fileName()); !Problem.isEmpty())
        return Problem;
    if (Errno != 0)
        return SystemErrorText(Errno);
    return File.errorString();
}
