/*
 * Holds one file by its descriptor from creation to removal: the constructor makes it, Write fills
 * it, Size and Sha256Hex read back what is there, and the destructor closes and deletes it. After
 * a failed constructor FHandle stays -1 and these methods report failure.
 */
#include "program/startup/PrivateDownload.h"

#include "platform/Folders.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TPrivateDownload::TPrivateDownload(const QString &Path) : FPath(Path)
{
    QString Why;
    if (!IsPrivateFolder(QFileInfo(Path).path(), &Why)) {
        FError = Why;
        return;
    }
    const QByteArray Name = QFile::encodeName(Path);
    // Whatever lies under the name (a file of an earlier run, a link) goes, unfollowed.
    if (::unlink(Name.constData()) != 0 && errno != ENOENT) {
        FError = QStringLiteral("%1: %2").arg(Path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // O_EXCL makes this fail if something has taken the name again since the unlink.
    FHandle = ::open(Name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (FHandle < 0)
        FError = QStringLiteral("%1: %2").arg(Path, QString::fromLocal8Bit(std::strerror(errno)));
}

TPrivateDownload::~TPrivateDownload()
{
    // Without a handle no file was made here, so whatever has the name must stay.
    if (FHandle < 0)
        return;
    ::close(FHandle);
    // The folder is private: the name still names the file made here.
    ::unlink(QFile::encodeName(FPath).constData());
}

bool TPrivateDownload::Write(const QByteArray &Bytes)
{
    // Each call writes from offset 0 and does not append. A short write goes on where it stopped:
    // with 60 of 100 bytes taken, the other 40 go to offset 60.
    qint64 Done = 0;
    while (FHandle >= 0 && Done < Bytes.size()) {
        const ssize_t N = ::pwrite(FHandle, Bytes.constData() + Done, size_t(Bytes.size() - Done), off_t(Done));
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return false;
        Done += N;
    }
    return FHandle >= 0;
}

qint64 TPrivateDownload::Size() const
{
    struct stat St {};
    return FHandle >= 0 && ::fstat(FHandle, &St) == 0 ? qint64(St.st_size) : -1;
}

// Empty only on failure; an empty file still gives the 64 digits for no bytes.
QString TPrivateDownload::Sha256Hex() const
{
    if (FHandle < 0)
        return QString();
    QCryptographicHash Hash(QCryptographicHash::Sha256);
    char Buffer[65536];
    for (off_t At = 0;;) {
        const ssize_t N = ::pread(FHandle, Buffer, sizeof Buffer, At);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return QString();
        if (N == 0)
            break;
        Hash.addData(QByteArrayView(Buffer, N));
        At += N;
    }
    return QString::fromLatin1(Hash.result().toHex());
}
