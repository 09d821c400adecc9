/*
 * Implements byte streams over memory and over POSIX file descriptors. The base class builds
 * sizing, exact-count transfers and copying on Read, Write and Seek; those may move fewer bytes
 * than asked and say so in their result, while the buffer methods raise instead. A memory stream
 * works through FMemory, normally a view of FData, with FSize as its logical length and FCapacity
 * as the room allocated, so a reallocation has to be followed by SetPointer. A file stream opens,
 * then locks, and only then truncates.
 */
#include "platform/Streams.h"

#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString SReadError = QStringLiteral("Stream read error");
const QString SWriteError = QStringLiteral("Stream write error");
constexpr qint64 CopyChunk = 64 * 1024;
// Bounds one read/write system call and one growth step of ReadBytes, so that a bogus
// length from a damaged file cannot make us allocate it in one go.
constexpr qint64 IoChunk = qint64(1) << 20;
} // namespace

// ---------------------------------------------------------------- TStream

qint64 TStream::GetSize()
{
    // The size is found by moving to the end and back, so the position changes for a moment. On a
    // descriptor that cannot seek, such as a pipe, the result is -1.
    const qint64 pos = Seek(0, soCurrent);
    const qint64 size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(qint64)
{
    throw EStreamError(QStringLiteral("%1 cannot change its size").arg(ClassNameStr()));
}

void TStream::ReadBuffer(void *Buffer, qint64 Count)
{
    if (Count < 0)
        throw EReadError(SReadError);
    auto *p = static_cast<char *>(Buffer);
    // Some streams (pipes, parts of archives) hand out less than asked before the end.
    while (Count > 0) {
        const qint64 n = Read(p, Count);
        // Both the end of the data (0) and an error (-1) raise; without the test for 0 the loop
        // would never finish. Bytes read before the failure stay consumed.
        if (n <= 0)
            throw EReadError(SReadError);
        p += n;
        Count -= n;
    }
}

void TStream::WriteBuffer(const void *Buffer, qint64 Count)
{
    if (Count < 0)
        throw EWriteError(SWriteError);
    auto *p = static_cast<const char *>(Buffer);
    while (Count > 0) {
        const qint64 n = Write(p, Count);
        if (n <= 0)
            throw EWriteError(SWriteError);
        p += n;
        Count -= n;
    }
}

qint64 TStream::CopyFrom(TStream *Source, qint64 Count)
{
    // A count of zero or less means the whole source from its start, while a positive count copies
    // from the source's current position.
    if (Count <= 0) {
        Source->SetPosition(0);
        Count = Source->Size();
    }
    const qint64 result = Count;
    // Copying 150000 bytes takes chunks of 65536, 65536 and 18928. If a later chunk fails, the
    // earlier ones are already written.
    QByteArray buffer(qsizetype(std::min(Count, CopyChunk)), Qt::Uninitialized);
    while (Count > 0) {
        const qint64 n = std::min<qint64>(Count, buffer.size());
        Source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.constData(), n);
        Count -= n;
    }
    return result;
}

QByteArray TStream::ReadBytes(qint64 Count)
{
    if (Count < 0)
        throw EReadError(SReadError);
    QByteArray result;
    while (result.size() < Count) {
        const qint64 have = result.size();
        // If a length of 4 GiB is claimed but only 10 KiB follow, the array reaches 1 MiB before
        // ReadBuffer raises.
        const qint64 n = std::min(Count - have, IoChunk);
        result.resize(have + n);
        ReadBuffer(result.data() + have, n);
    }
    return result;
}

// ---------------------------------------------------------------- TCustomMemoryStream

void TCustomMemoryStream::SetPointer(void *Ptr, qint64 Size)
{
    // Stores the pointer without copying the memory, so the block must outlive its use here. The
    // position is not adjusted.
    FMemory = Ptr;
    FSize = Size;
}

qint64 TCustomMemoryStream::Read(void *Buffer, qint64 Count)
{
    // Seek does not clamp, so the position can be negative or past the end; both read as no data.
    if (FPosition < 0 || Count <= 0 || FPosition >= FSize)
        return 0;
    const qint64 n = std::min(FSize - FPosition, Count);
    std::memcpy(Buffer, static_cast<const char *>(FMemory) + FPosition, std::size_t(n));
    FPosition += n;
    return n;
}

qint64 TCustomMemoryStream::Seek(qint64 Offset, TSeekOrigin Origin)
{
    switch (Origin) {
    case soBeginning:
        FPosition = Offset;
        break;
    case soCurrent:
        FPosition += Offset;
        break;
    case soEnd:
        // Going back from the end takes a negative offset: size 100 and offset -10 give position
        // 90.
        FPosition = FSize + Offset;
        break;
    }
    return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream *Stream)
{
    // Writes the whole content whatever the current position is.
    if (FSize > 0)
        Stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const QString &FileName)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing file untouched.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(QFileInfo(FileName).absoluteFilePath(), file.errorString()));
    const auto *p = static_cast<const char *>(FMemory);
    for (qint64 done = 0; done < FSize;) {
        const qint64 n = file.write(p + done, FSize - done);
        if (n <= 0) {
            file.cancelWriting();
            throw EWriteError(SWriteError);
        }
        done += n;
    }
    if (!CommitSaveFile(file))
        throw EWriteError(SWriteError);
}

// ---------------------------------------------------------------- TMemoryStream

void *TMemoryStream::Realloc(qint64 &NewCapacity)
{
    // NewCapacity is a reference, so the caller sees a negative request corrected to 0.
    if (NewCapacity <= 0) {
        FData = QByteArray();
        NewCapacity = 0;
        return nullptr;
    }
    // Resizing keeps the content but may move the buffer, so the caller must install the returned
    // pointer.
    FData.resize(NewCapacity);
    return FData.data();
}

void TMemoryStream::SetCapacity(qint64 NewCapacity)
{
    // Capacity never drops below the size, so a small request cannot cut off content.
    NewCapacity = std::max(NewCapacity, FSize);
    if (NewCapacity == FCapacity)
        return;
    try {
        // FMemory and FCapacity change only after Realloc has returned. A bad_alloc becomes the
        // EStreamError that Write catches for its second attempt.
        SetPointer(Realloc(NewCapacity), FSize);
    } catch (const std::bad_alloc &) {
        throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
    }
    FCapacity = NewCapacity;
}

void TMemoryStream::SetSize(qint64 NewSize)
{
    if (NewSize < 0)
        throw EStreamError(QStringLiteral("Invalid stream size %1").arg(NewSize));
    const qint64 oldSize = FSize;
    if (NewSize > FCapacity)
        SetCapacity(NewSize);
    // Bytes gained by growing are otherwise undefined or left over from before: after shrinking
    // from 10 to 4 and growing to 8, bytes 4..7 must read as zero.
    if (NewSize > oldSize)
        std::memset(static_cast<char *>(FMemory) + oldSize, 0, std::size_t(NewSize - oldSize));
    FSize = NewSize;
    if (FPosition > NewSize)
        FPosition = NewSize;
}

qint64 TMemoryStream::Write(const void *Buffer, qint64 Count)
{
    if (FPosition < 0 || Count <= 0)
        return 0;
    // Tested by subtraction, because FPosition + Count could itself overflow.
    if (Count > std::numeric_limits<qint64>::max() - FPosition)
        return 0;
    const qint64 end = FPosition + Count;
    if (end > FSize) {
        if (end > FCapacity) {
            // Grow by half again so that many small writes stay linear.
            const qint64 grown = FCapacity + FCapacity / 2;
            try {
                // With a capacity of 100, a write ending at 101 asks for 150 and one ending at 400
                // asks for 400. If the extra room cannot be had, the exact size is tried before
                // giving up with 0.
                SetCapacity(std::max(end, grown));
            } catch (const EStreamError &) {
                try {
                    SetCapacity(end);
                } catch (const EStreamError &) {
                    return 0;
                }
            }
        }
        // A seek beyond the end leaves a gap: it reads back as zeros.
        if (FPosition > FSize)
            std::memset(static_cast<char *>(FMemory) + FSize, 0, std::size_t(FPosition - FSize));
        FSize = end;
    }
    std::memcpy(static_cast<char *>(FMemory) + FPosition, Buffer, std::size_t(Count));
    FPosition = end;
    return Count;
}

void TMemoryStream::Clear()
{
    qint64 none = 0;
    SetPointer(Realloc(none), 0);
    FCapacity = 0;
    FPosition = 0;
}

QByteArray TMemoryStream::TakeBytes()
{
    QByteArray out;
    // While FMemory is still FData's own buffer, the array is handed over without copying.
    // Otherwise the bytes are copied; both ways leave the stream empty at position 0.
    if (FSize > 0 && FMemory == FData.constData() && FSize <= FData.size()) {
        FData.truncate(FSize);
        out = std::move(FData);
        FData = QByteArray();
        SetPointer(nullptr, 0);
        FCapacity = 0;
        FPosition = 0;
        return out;
    }
    out = QByteArray(static_cast<const char *>(FMemory), FSize);
    Clear();
    return out;
}

void TMemoryStream::LoadFromStream(TStream *Stream)
{
    Stream->SetPosition(0);
    const qint64 count = Stream->Size();
    // Read everything first: a failed read leaves this stream as it was.
    const QByteArray bytes = Stream->ReadBytes(count);
    SetSize(0);
    SetSize(count);
    if (count > 0)
        std::memcpy(FMemory, bytes.constData(), std::size_t(count));
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const QString &FileName)
{
    // The shared lock keeps out streams that ask for exclusive access until the file closes at the
    // end of this method.
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

// ---------------------------------------------------------------- TBytesStream, TStringStream

TBytesStream::TBytesStream(const QByteArray &Bytes)
{
    FData = Bytes;
    FCapacity = FData.size();
    // data() detaches: the caller's array never sees our writes.
    SetPointer(FCapacity ? FData.data() : nullptr, FCapacity);
}

QByteArray TBytesStream::Bytes() const
{
    // Makes a deep copy of the FSize bytes in use, so later writes to the stream do not show in
    // it.
    return QByteArray(static_cast<const char *>(FMemory), FSize);
}

TStringStream::TStringStream(const QString &Text) : TBytesStream(Text.toUtf8()) {}

TStringStream::TStringStream(const QByteArray &Bytes) : TBytesStream(Bytes) {}

QString TStringStream::DataString() const
{
    return QString::fromUtf8(static_cast<const char *>(FMemory), FSize);
}

QString TStringStream::ReadString(qint64 Count)
{
    if (Count <= 0 || FPosition < 0 || FPosition >= FSize)
        return QString();
    // Count is in bytes of UTF-8, not characters: "é" takes two, so a count that ends inside a
    // character does not decode it.
    const qint64 n = std::min(Count, FSize - FPosition);
    const QString s = QString::fromUtf8(static_cast<const char *>(FMemory) + FPosition, n);
    FPosition += n;
    return s;
}

void TStringStream::WriteString(const QString &Text)
{
    WriteBytes(Text.toUtf8());
}

// ---------------------------------------------------------------- THandleStream

qint64 THandleStream::Read(void *Buffer, qint64 Count)
{
    auto *p = static_cast<char *>(Buffer);
    qint64 done = 0;
    // Keeps reading until Count is reached or the data ends, so short reads from a pipe are
    // joined, and the call may block meanwhile.
    while (done < Count) {
        const ssize_t n = ::read(FHandle, p + done, std::size_t(std::min(Count - done, IoChunk)));
        if (n < 0) {
            // A signal interrupted the call before any data moved, so it is simply repeated.
            if (errno == EINTR)
                continue;
            // Bytes already transferred are reported in preference to the error; -1 is returned
            // only when nothing was read.
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

qint64 THandleStream::Write(const void *Buffer, qint64 Count)
{
    auto *p = static_cast<const char *>(Buffer);
    qint64 done = 0;
    while (done < Count) {
        const ssize_t n = ::write(FHandle, p + done, std::size_t(std::min(Count - done, IoChunk)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

qint64 THandleStream::Seek(qint64 Offset, TSeekOrigin Origin)
{
    const int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    return ::lseek(FHandle, off_t(Offset), whence);
}

void THandleStream::SetSize(qint64 NewSize)
{
    // A negative size never reaches ftruncate, so errno says nothing about it and EINVAL is used
    // in its place.
    if (NewSize < 0 || ::ftruncate(FHandle, off_t(NewSize)) != 0)
        throw EStreamError(QStringLiteral("Error setting stream size. %1").arg(qt_error_string(NewSize < 0 ? EINVAL : errno)));
    // The position moves to the new end even when the file grows, whereas TMemoryStream moves it
    // only when it would lie beyond the end.
    Seek(NewSize, soBeginning);
}

// ---------------------------------------------------------------- TFileStream

namespace {
[[noreturn]] void RaiseFileError(bool Create, const QString &FileName, const QString &Reason)
{
    const QString name = FileName.isEmpty() ? FileName : QFileInfo(FileName).absoluteFilePath();
    if (Create)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(name, Reason));
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(name, Reason));
}
} // namespace

TFileStream::TFileStream(const QString &AFileName, unsigned Mode, unsigned Rights)
    : THandleStream(-1), FFileName(AFileName)
{
    // The mode counts as a create only if all bits of fmCreate are set; the access bits are then
    // ignored and the file is opened for reading and writing.
    const bool create = (Mode & fmCreate) == fmCreate;
    const unsigned share = Mode & 0xF0;
    // Keeps programs started through exec from inheriting the descriptor, and the lock with it.
    int flags = O_CLOEXEC;
    if (create) {
        flags |= O_RDWR | O_CREAT;
    } else {
        switch (Mode & 0x0F) {
        case fmOpenRead:
            flags |= O_RDONLY;
            break;
        case fmOpenWrite:
            flags |= O_WRONLY;
            break;
        case fmOpenReadWrite:
            flags |= O_RDWR;
            break;
        default:
            RaiseFileError(false, AFileName, qt_error_string(EINVAL));
        }
    }
    const QByteArray path = QFile::encodeName(AFileName);
    int fd;
    do
        fd = ::open(path.constData(), flags, mode_t(Rights));
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        RaiseFileError(create, AFileName, qt_error_string(errno));

    // A constructor that throws does not run its own destructor, so the descriptor is closed here.
    // The reason is built before the call, so close cannot disturb the errno it came from.
    auto fail = [&](const QString &reason) {
        ::close(fd);
        RaiseFileError(create, AFileName, reason);
    };
    struct stat st;
    if (::fstat(fd, &st) != 0)
        fail(qt_error_string(errno));
    // Opening a directory read-only succeeds on POSIX systems, so it has to be refused explicitly.
    if (S_ISDIR(st.st_mode))
        fail(qt_error_string(EISDIR));

    // Locks from flock are advisory and hold back only programs that use flock too. Two streams
    // that deny writing can coexist, but neither can coexist with an exclusive one; other share
    // modes take no lock.
    int lock = 0;
    if (share == fmShareExclusive || share == fmShareDenyRead)
        lock = LOCK_EX;
    else if (share == fmShareDenyWrite)
        lock = LOCK_SH;
    // LOCK_NB makes a conflict fail at once instead of waiting for the other holder.
    if (lock && ::flock(fd, lock | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            fail(QStringLiteral("The process cannot access the file because it is being used by another process."));
        fail(qt_error_string(errno));
    }
    // Truncate only once the lock is ours, so a refused create leaves the file alone.
    if (create && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0)
        fail(qt_error_string(errno));
    FHandle = fd;
}

TFileStream::~TFileStream()
{
    // Closing the descriptor also gives up its lock.
    if (FHandle >= 0)
        ::close(FHandle);
}

void StartFileWriteBack(int Handle, qint64 Offset, qint64 Length)
{
    // Length 0 is turned away because sync_file_range would take it to mean everything up to the
    // end of the file. The call only starts writing and does not wait, so it does not guarantee
    // that data is on disk; its result is ignored, and outside Linux nothing happens.
    if (Handle < 0 || Offset < 0 || Length <= 0)
        return;
#ifdef __linux__
    (void)::sync_file_range(Handle, off64_t(Offset), off64_t(Length), SYNC_FILE_RANGE_WRITE);
#endif
}
