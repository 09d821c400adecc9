#include "server/FileStore.h"

#include "package/dataset/ZpDatasetParams.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "platform/Variants.h"
#include "server/Database.h"
#include "server/ServerLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zs {

namespace {

const char *const cRoots[] = {"soubor_fs", "ZephroTest"};
// The diagnostics' root: with per-file rights each user has a folder of their own below it.
const char *const cScratchRoot = "ZephroTest";

// Longest name one folder entry may have (bytes of UTF-8).
constexpr int cMaxNameBytes = 255;

// Temporary files carry a ":" which no client name may hold, so a client can neither address
// nor collide with them, and the listing leaves them out.
const char cTempPrefix[] = ".zs:tmp:";

// A refused or failed request; caught in Handle and turned into DIR_RESULT and DIR_ERROR.
struct TRefusal {
    int32_t Code;
    QString Text;
};

[[noreturn]] void Refuse(int32_t Code, const QString &Text)
{
    throw TRefusal{Code, Text};
}

QString ErrnoText(int Err)
{
    return QString::fromLocal8Bit(std::strerror(Err));
}

[[noreturn]] void RefuseIo(int Err)
{
    // The system's own words are kept for the administrator; no path is named.
    Refuse(fsrIoError, QStringLiteral("Chyba systému souborů (%1).").arg(ErrnoText(Err)));
}

[[noreturn]] void RefuseLink()
{
    Refuse(fsrBadPath, QStringLiteral("Cesta vede přes symbolický odkaz, ten úložiště nepovoluje."));
}

[[noreturn]] void RefuseNotAFile()
{
    Refuse(fsrNotFound, QStringLiteral("Pod tímto názvem není soubor."));
}

class TFd {
public:
    TFd() = default;
    explicit TFd(int Fd) : FFd(Fd) {}
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    TFd(TFd &&Other) noexcept : FFd(std::exchange(Other.FFd, -1)) {}
    TFd &operator=(TFd &&Other) noexcept
    {
        if (this != &Other) {
            Reset();
            FFd = std::exchange(Other.FFd, -1);
        }
        return *this;
    }
    ~TFd() { Reset(); }
    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    void Reset()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    int FFd = -1;
};

// One folder or file name as the store accepts it: no path syntax of either platform, no
// control characters, nothing that would break the "|"-separated listing.
bool ValidName(const QString &Name)
{
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    for (const QChar c : Name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F)
            return false;
        switch (u) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return false;
        default:
            break;
        }
    }
    const QByteArray utf8 = Name.toUtf8();
    // A lone surrogate would not survive the trip to the file system unchanged.
    return utf8.size() <= cMaxNameBytes && QString::fromUtf8(utf8) == Name;
}

// The folder below the root: backslash-separated names ("/" accepted too). One leading and one
// trailing backslash are the store's own convention ("\4\3\2\1\"); a leading "/" is an absolute
// path and any other empty element ("\\server", "a\\b") is refused.
std::vector<QByteArray> SplitSubdir(const QString &Subdir)
{
    if (Subdir.startsWith(QLatin1Char('/')))
        Refuse(fsrBadPath, QStringLiteral("Neplatná cesta ke složce."));
    QString path = Subdir;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    std::vector<QByteArray> names;
    if (path.isEmpty())
        return names;
    for (const QString &name : path.split(QLatin1Char('\\'))) {
        if (!ValidName(name))
            Refuse(fsrBadPath, QStringLiteral("Neplatná cesta ke složce."));
        names.push_back(name.toUtf8());
    }
    return names;
}

QByteArray FileNameBytes(const QString &FileName)
{
    if (!ValidName(FileName))
        Refuse(fsrBadPath, QStringLiteral("Neplatný název souboru."));
    return FileName.toUtf8();
}

const char *RootName(const QString &Name)
{
    for (const char *root : cRoots) {
        // Exact names: the rights to a root are granted by its name as written.
        if (Name == QLatin1String(root))
            return root;
    }
    Refuse(fsrUnknownRoot, QStringLiteral("Neznámý kořen úložiště souborů."));
}

int OpenDirAt(int Dir, const char *Name)
{
    return ::openat(Dir, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsLinkAt(int Dir, const char *Name)
{
    struct stat st {};
    return ::fstatat(Dir, Name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Walks the folder names from the root one at a time, never following a link; with Create the
// missing folders are made on the way.
TFd WalkFolders(TFd Root, const std::vector<QByteArray> &Names, bool Create)
{
    TFd current = std::move(Root);
    for (const QByteArray &name : Names) {
        int fd = OpenDirAt(current.Get(), name.constData());
        if (fd < 0 && errno == ENOENT && Create) {
            if (::mkdirat(current.Get(), name.constData(), 0700) != 0 && errno != EEXIST)
                RefuseIo(errno);
            fd = OpenDirAt(current.Get(), name.constData());
        }
        if (fd < 0) {
            const int err = errno;
            if (err == ELOOP || IsLinkAt(current.Get(), name.constData()))
                RefuseLink();
            if (err == ENOENT || err == ENOTDIR)
                Refuse(fsrNotFound, QStringLiteral("Složka neexistuje."));
            RefuseIo(err);
        }
        current = TFd(fd);
    }
    return current;
}

// An entry of that name is in the folder (whatever it is).
bool PresentAt(int Dir, const QByteArray &Name)
{
    struct stat st {};
    return ::fstatat(Dir, Name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A file's (or with an empty name a folder's) key in the table of owners: the names below the
// root joined with "/".
QString Key(const std::vector<QByteArray> &Folders, const QByteArray &Name)
{
    QStringList parts;
    for (const QByteArray &folder : Folders)
        parts << QString::fromUtf8(folder);
    if (!Name.isEmpty())
        parts << QString::fromUtf8(Name);
    return parts.join(QLatin1Char('/'));
}

struct TRequest {
    QString Action;
    QString Root;
    QString Subdir;
    QString FileName;
};

TZpParam *InputParam(const TZpParams *Params, const char *Name)
{
    TZpParam *param = Params->FindParam(QLatin1String(Name));
    if (!param || param->IsNull())
        Refuse(fsrBadRequest, QStringLiteral("Chybí parametr %1.").arg(QLatin1String(Name)));
    return param;
}

QString TextParam(const TZpParams *Params, const char *Name)
{
    const TZpParam *param = Params->FindParam(QLatin1String(Name));
    if (!param || param->IsNull())
        return QString();
    try {
        return param->AsString();
    } catch (const Exception &) {
        Refuse(fsrBadRequest, QStringLiteral("Parametr %1 nemá platnou hodnotu.").arg(QLatin1String(Name)));
    }
}

int64_t IntParam(const TZpParams *Params, const char *Name)
{
    const TZpParam *param = InputParam(Params, Name);
    try {
        return param->AsLargeInt();
    } catch (const Exception &) {
        Refuse(fsrBadRequest, QStringLiteral("Parametr %1 nemá platnou hodnotu.").arg(QLatin1String(Name)));
    }
}

QByteArray DataParam(const TZpParams *Params)
{
    const TZpParam *param = Params->FindParam(QStringLiteral("DIR_DATA"));
    if (!param || param->IsNull())
        return QByteArray();
    try {
        const Variant value = param->Value();
        const TVarType vt = value.VarType();
        if (vt == varUString || vt == varOleStr) {
            // Text becomes bytes in the ANSI code page, as the system turns text into a blob;
            // text that the code page cannot carry would be changed, so it is refused.
            const QString text = value.AsString();
            if (!IsAnsiRepresentable(text))
                Refuse(fsrBadRequest, QStringLiteral("Parametr DIR_DATA nenese bajty souboru."));
            return ToAnsi(text);
        }
        return param->AsBytes();
    } catch (const Exception &) {
        Refuse(fsrBadRequest, QStringLiteral("Parametr DIR_DATA nemá platnou hodnotu."));
    }
}

TZpParam *OutputParam(TZpParams *Params, TZpFieldType Type, const char *Name)
{
    TZpParam *param = Params->FindParam(QLatin1String(Name));
    if (!param)
        param = Params->CreateParam(Type, QLatin1String(Name), ptInputOutput);
    return param;
}

void WriteAll(int Fd, const QByteArray &Data, int64_t Offset)
{
    const char *p = Data.constData();
    int64_t left = Data.size();
    while (left > 0) {
        const ssize_t n = ::pwrite(Fd, p, size_t(left), off_t(Offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            RefuseIo(errno);
        }
        p += n;
        left -= n;
        Offset += n;
    }
}

// Reads exactly Length bytes at Offset; a file that shrank meanwhile gives a range error.
QByteArray ReadExactly(int Fd, int64_t Offset, int64_t Length)
{
    QByteArray data(qsizetype(Length), Qt::Uninitialized);
    int64_t done = 0;
    while (done < Length) {
        const ssize_t n = ::pread(Fd, data.data() + done, size_t(Length - done), off_t(Offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            RefuseIo(errno);
        }
        if (n == 0)
            Refuse(fsrBadRange, QStringLiteral("Soubor se během čtení zkrátil."));
        done += n;
    }
    return data;
}

// Opens an existing regular file of the folder, never through a link and never blocking on a
// special file.
TFd OpenFile(int Dir, const QByteArray &Name, int Mode, struct stat *St)
{
    const int fd = ::openat(Dir, Name.constData(), Mode | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP || IsLinkAt(Dir, Name.constData()))
            RefuseLink();
        if (err == ENOENT)
            Refuse(fsrNotFound, QStringLiteral("Soubor neexistuje."));
        if (err == EISDIR || err == ENXIO)
            RefuseNotAFile();
        RefuseIo(err);
    }
    TFd file(fd);
    if (::fstat(fd, St) != 0)
        RefuseIo(errno);
    if (!S_ISREG(St->st_mode))
        RefuseNotAFile();
    return file;
}

// A whole-file replacement: the content goes to a temporary file in the target's folder, which
// is renamed over the target only once it is complete and on disk.
class TReplacement {
public:
    TReplacement(int Dir, const QByteArray &Target) : FDir(Dir), FTarget(Target)
    {
        struct stat st {};
        if (::fstatat(Dir, Target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode))
                RefuseLink();
            if (!S_ISREG(st.st_mode))
                RefuseNotAFile();
        }
        for (int attempt = 0; attempt < 16 && !FFile.Valid(); ++attempt) {
            FTemp = QByteArray(cTempPrefix)
                + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
            const int fd = ::openat(Dir, FTemp.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0)
                FFile = TFd(fd);
            else if (errno != EEXIST)
                RefuseIo(errno);
        }
        if (!FFile.Valid())
            RefuseIo(EEXIST);
    }
    TReplacement(const TReplacement &) = delete;
    TReplacement &operator=(const TReplacement &) = delete;
    ~TReplacement()
    {
        if (!FCommitted) {
            FFile.Reset();
            ::unlinkat(FDir, FTemp.constData(), 0);
        }
    }
    int Fd() const { return FFile.Get(); }
    void Commit()
    {
        if (::fsync(FFile.Get()) != 0)
            RefuseIo(errno);
        FFile.Reset();
        if (::renameat(FDir, FTemp.constData(), FDir, FTarget.constData()) != 0) {
            if (errno == EISDIR)
                RefuseNotAFile();
            RefuseIo(errno);
        }
        FCommitted = true;
        // The new name is durable once the folder is; a failure here loses nothing written.
        ::fsync(FDir);
    }

private:
    int FDir;
    QByteArray FTarget;
    QByteArray FTemp;
    TFd FFile;
    bool FCommitted = false;
};

QString ListingTime(const struct stat &St)
{
    return QDateTime::fromSecsSinceEpoch(St.st_mtim.tv_sec, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// "|" then one record per entry, each three fields closed by "|": "<DIR>|time|name|" for a
// sub-folder, "size|time|name|" for a file (folders first, each group by name); last the listed
// folder's own path below the root and "|" (so the root's listing holds "||"). Links, special
// files and names no request could address are left out, and with a filter whatever it does not
// name.
struct TListingFilter {
    QSet<QString> Files;
    QSet<QString> Folders;
};

QString Listing(int Dir, const std::vector<QByteArray> &Path, const TListingFilter *Filter)
{
    const int fd = ::dup(Dir);
    if (fd < 0)
        RefuseIo(errno);
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        RefuseIo(err);
    }
    struct TEntry {
        QString Name;
        QString Size;
        QString Time;
    };
    std::vector<TEntry> folders;
    std::vector<TEntry> files;
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QString::fromUtf8(entry->d_name);
        if (!ValidName(name) || name.toUtf8() != QByteArray(entry->d_name))
            continue;
        struct stat st {};
        if (::fstatat(Dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;   // removed meanwhile
        if (S_ISDIR(st.st_mode) && (!Filter || Filter->Folders.contains(name)))
            folders.push_back({name, QStringLiteral("<DIR>"), ListingTime(st)});
        else if (S_ISREG(st.st_mode) && (!Filter || Filter->Files.contains(name)))
            files.push_back({name, QString::number(qint64(st.st_size)), ListingTime(st)});
    }
    const int err = errno;
    ::closedir(dir);
    if (err != 0)
        RefuseIo(err);
    const auto byName = [](const TEntry &A, const TEntry &B) { return A.Name < B.Name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    QString text = QStringLiteral("|");
    for (const auto *group : {&folders, &files}) {
        for (const TEntry &e : *group)
            text += e.Size + QLatin1Char('|') + e.Time + QLatin1Char('|') + e.Name + QLatin1Char('|');
    }
    QStringList path;
    for (const QByteArray &name : Path)
        path << QString::fromUtf8(name);
    text += path.join(QLatin1Char('\\')) + QLatin1Char('|');
    return text;
}

} // namespace

TFileStore::TFileStore(const QString &Folder, const TFileStoreLimits &Limits)
    : FFolder(Folder), FLimits(Limits)
{
    // The store's files are its users' documents: what it makes, only its owner may read.
    const bool made = !Folder.isEmpty() && !QFileInfo::exists(Folder);
    if (Folder.isEmpty())
        throw Exception(QStringLiteral("No file store folder given"));
    if (const QString Why = MakeFolder(Folder); !Why.isEmpty())
        throw Exception(QStringLiteral("File store folder cannot be created: %1: %2").arg(Folder, Why));
    if (made)
        ::chmod(QFile::encodeName(Folder).constData(), 0700);
    TFd base(::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!base.Valid())
        throw Exception(QStringLiteral("File store folder cannot be opened: %1: %2").arg(Folder, ErrnoText(errno)));
    for (const char *root : cRoots) {
        if (::mkdirat(base.Get(), root, 0700) != 0 && errno != EEXIST)
            throw Exception(QStringLiteral("File store root %1 cannot be created: %2")
                                .arg(QLatin1String(root), ErrnoText(errno)));
        TFd fd(OpenDirAt(base.Get(), root));
        if (!fd.Valid())
            throw Exception(QStringLiteral("File store root %1 is not a folder (links are not followed): %2")
                                .arg(QLatin1String(root), ErrnoText(errno)));
        if (::faccessat(base.Get(), root, R_OK | W_OK | X_OK, AT_EACCESS) != 0)
            throw Exception(QStringLiteral("File store root %1 cannot be written: %2")
                                .arg(QLatin1String(root), ErrnoText(errno)));
    }
}

bool TFileStore::IsDirRequest(const TZpParams *Params)
{
    return Params && Params->FindParam(QStringLiteral("DIR_ACTION")) != nullptr;
}

void TFileStore::Handle(TZpParams *Params, const TFileStoreCaller &Caller) const
{
    if (!Params)
        return;
    int32_t code = fsrOk;
    QString error;
    QString textOut;
    QByteArray bytesOut;
    bool textReply = false;
    try {
        try {
            const QString action = TextParam(Params, "DIR_ACTION").trimmed().toUpper();
            static const char *const actions[] = {"READ", "WRITE", "EXISTS", "DELETEFILE", "DIR",
                                                  "CREATEFILE", "WRITEPART", "READPART"};
            if (std::none_of(std::begin(actions), std::end(actions),
                             [&](const char *a) { return action == QLatin1String(a); }))
                Refuse(fsrBadRequest, QStringLiteral("Neznámá akce úložiště souborů."));

            const char *root = RootName(TextParam(Params, "DIR_NAME"));
            const std::vector<QByteArray> path = SplitSubdir(TextParam(Params, "DIR_SUBDIR"));
            // A listing names no file ("*.*" by the client).
            const QByteArray name = action == QLatin1String("DIR")
                ? QByteArray()
                : FileNameBytes(TextParam(Params, "DIR_FILENAME"));

            TFd base(::open(QFile::encodeName(FFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!base.Valid())
                RefuseIo(errno);
            TFd rootFd(OpenDirAt(base.Get(), root));
            if (!rootFd.Valid()) {
                if (errno == ELOOP || IsLinkAt(base.Get(), root))
                    RefuseLink();
                RefuseIo(errno);
            }

            std::optional<TFileStoreRights> rights;
            const std::vector<QByteArray> &place = path;   // below rootFd
            std::vector<QByteArray> keyPath = path;        // below the root
            if (Caller.Db) {
                rights.emplace(*Caller.Db, Caller.UserId, QLatin1String(root));
                // The test root is a scratch folder of each user's own.
                if (std::strcmp(root, cScratchRoot) == 0) {
                    const QByteArray own = QByteArray::number(Caller.UserId);
                    rootFd = WalkFolders(std::move(rootFd), {own}, true);
                    keyPath.insert(keyPath.begin(), own);
                }
            }
            const QString folderKey = Key(keyPath, QByteArray());
            const QString fileKey = Key(keyPath, name);
            // A file the caller may not use; one the store never had is simply not there.
            const auto refuseFile = [&](const TStoredFile &file, bool onDisk) {
                if (!file.Known && !onDisk)
                    Refuse(fsrNotFound, QStringLiteral("Soubor neexistuje."));
                Refuse(fsrNoRights, QStringLiteral("K souboru nemáte oprávnění."));
            };
            // Read, overwrite and delete: for the owner and for whom a grant names.
            const auto authorize = [&](int dir) {
                if (!rights)
                    return;
                const TStoredFile file = rights->Find(fileKey);
                if (!rights->MayUse(fileKey, file))
                    refuseFile(file, PresentAt(dir, name));
            };

            if (action == QLatin1String("DIR")) {
                const TFd dir = WalkFolders(std::move(rootFd), place, false);
                std::optional<TListingFilter> filter;
                if (rights) {
                    filter.emplace();
                    rights->Visible(folderKey, filter->Files, filter->Folders);
                }
                textOut = Listing(dir.Get(), path, filter ? &*filter : nullptr);
                textReply = true;
            } else if (action == QLatin1String("EXISTS")) {
                textReply = true;
                textOut = QStringLiteral("0");
                try {
                    const TFd dir = WalkFolders(std::move(rootFd), place, false);
                    struct stat st {};
                    if (::fstatat(dir.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                        if (S_ISLNK(st.st_mode))
                            RefuseLink();
                        // Another user's file is not there for the caller.
                        if (S_ISREG(st.st_mode) && (!rights || rights->MayUse(fileKey, rights->Find(fileKey))))
                            textOut = QStringLiteral("1");
                    } else if (errno != ENOENT) {
                        RefuseIo(errno);
                    }
                } catch (const TRefusal &refusal) {
                    // A missing folder holds no file; links and failures stay errors.
                    if (refusal.Code != fsrNotFound)
                        throw;
                }
            } else if (action == QLatin1String("READ")) {
                const TFd dir = WalkFolders(std::move(rootFd), place, false);
                authorize(dir.Get());
                struct stat st {};
                const TFd file = OpenFile(dir.Get(), name, O_RDONLY, &st);
                if (st.st_size > FLimits.MaxWholeTransfer)
                    Refuse(fsrTooLarge, QStringLiteral("Soubor je příliš velký na čtení vcelku, čtěte ho po částech."));
                bytesOut = ReadExactly(file.Get(), 0, st.st_size);
            } else if (action == QLatin1String("READPART")) {
                const int64_t offset = IntParam(Params, "DIR_READOFFSET");
                const int64_t length = IntParam(Params, "DIR_READLEN");
                if (offset < 0 || length < 0)
                    Refuse(fsrBadRange, QStringLiteral("Záporný posun nebo délka čtení."));
                if (length > FLimits.MaxPart)
                    Refuse(fsrTooLarge, QStringLiteral("Požadovaná část je příliš velká."));
                const TFd dir = WalkFolders(std::move(rootFd), place, false);
                authorize(dir.Get());
                struct stat st {};
                const TFd file = OpenFile(dir.Get(), name, O_RDONLY, &st);
                if (offset > st.st_size || length > st.st_size - offset)
                    Refuse(fsrBadRange, QStringLiteral("Požadovaná část leží za koncem souboru."));
                bytesOut = ReadExactly(file.Get(), offset, length);
            } else if (action == QLatin1String("WRITE") || action == QLatin1String("CREATEFILE")) {
                const bool whole = action == QLatin1String("WRITE");
                QByteArray data;
                int64_t size = 0;
                if (whole) {
                    data = DataParam(Params);
                    size = data.size();
                    if (size > FLimits.MaxWholeTransfer || size > FLimits.MaxFileSize)
                        Refuse(fsrTooLarge, QStringLiteral("Soubor je příliš velký na zápis vcelku, zapište ho po částech."));
                } else {
                    size = IntParam(Params, "DIR_FILESIZE");
                    if (size < 0)
                        Refuse(fsrBadRange, QStringLiteral("Záporná velikost souboru."));
                    if (size > FLimits.MaxFileSize)
                        Refuse(fsrTooLarge, QStringLiteral("Soubor je příliš velký."));
                }
                // Rights and quota are settled before anything is made, so a refusal leaves
                // nothing behind; the transaction keeps them settled until the file is in place.
                qint64 owner = Caller.UserId;
                if (rights) {
                    rights->Begin();
                    const TStoredFile file = rights->Find(fileKey);
                    if (file.Known)
                        owner = file.Owner;
                    if (!rights->MayUse(fileKey, file)) {
                        bool onDisk = false;
                        try {
                            const TFd dir = WalkFolders(TFd(::dup(rootFd.Get())), place, false);
                            onDisk = PresentAt(dir.Get(), name);
                        } catch (const TRefusal &refusal) {
                            if (refusal.Code != fsrNotFound)
                                throw;
                        }
                        if (file.Known || onDisk)
                            refuseFile(file, onDisk);
                    }
                    if (!rights->WithinQuota(owner, file, size, FLimits.Quota))
                        Refuse(fsrOverQuota, QStringLiteral("Soubor by překročil kvótu úložiště (%1 MB, %2 souborů).")
                                                 .arg(FLimits.Quota.Bytes / (1024 * 1024))
                                                 .arg(FLimits.Quota.Files));
                }
                const TFd dir = WalkFolders(std::move(rootFd), place, true);
                TReplacement file(dir.Get(), name);
                if (whole)
                    WriteAll(file.Fd(), data, 0);
                else if (::ftruncate(file.Fd(), off_t(size)) != 0)
                    RefuseIo(errno);
                if (rights) {
                    rights->Put(fileKey, owner, size);
                    file.Commit();
                    rights->Commit();
                } else {
                    file.Commit();
                }
            } else if (action == QLatin1String("WRITEPART")) {
                const int64_t offset = IntParam(Params, "DIR_WRITEOFFSET");
                const QByteArray data = DataParam(Params);
                if (offset < 0)
                    Refuse(fsrBadRange, QStringLiteral("Záporný posun zápisu."));
                if (data.size() > FLimits.MaxPart)
                    Refuse(fsrTooLarge, QStringLiteral("Zapisovaná část je příliš velká."));
                const TFd dir = WalkFolders(std::move(rootFd), place, false);
                authorize(dir.Get());
                struct stat st {};
                const TFd file = OpenFile(dir.Get(), name, O_WRONLY, &st);
                // Parts fill the size that CREATEFILE gave; nothing grows a file past it.
                if (offset > st.st_size || data.size() > st.st_size - offset)
                    Refuse(fsrBadRange, QStringLiteral("Zapisovaná část leží za koncem souboru."));
                WriteAll(file.Get(), data, offset);
            } else {   // DELETEFILE
                if (rights)
                    rights->Begin();
                const TFd dir = WalkFolders(std::move(rootFd), place, false);
                authorize(dir.Get());
                struct stat st {};
                if (::fstatat(dir.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    if (errno == ENOENT)
                        Refuse(fsrNotFound, QStringLiteral("Soubor neexistuje."));
                    RefuseIo(errno);
                }
                if (S_ISLNK(st.st_mode))
                    RefuseLink();
                if (!S_ISREG(st.st_mode))
                    RefuseNotAFile();
                if (rights)
                    rights->Remove(fileKey);
                if (::unlinkat(dir.Get(), name.constData(), 0) != 0) {
                    if (errno == ENOENT)
                        Refuse(fsrNotFound, QStringLiteral("Soubor neexistuje."));
                    RefuseIo(errno);
                }
                if (rights)
                    rights->Commit();
            }
        } catch (const TRefusal &refusal) {
            code = refusal.Code;
            error = refusal.Text;
            textOut.clear();
            bytesOut.clear();
            if (code == fsrIoError)
                LogWarning(QStringLiteral("File store: ") + error);
        } catch (const std::bad_alloc &) {
            code = fsrTooLarge;
            error = QStringLiteral("Na požadavek nestačí paměť serveru.");
            textOut.clear();
            bytesOut.clear();
        } catch (const EDatabase &e) {
            code = fsrIoError;
            error = QStringLiteral("Záznamy úložiště nejsou dostupné, zkuste to znovu.");
            textOut.clear();
            bytesOut.clear();
            LogWarning(QStringLiteral("File store: ") + e.Message);
        } catch (const std::exception &e) {
            code = fsrInternal;
            error = QStringLiteral("Neočekávaná chyba úložiště souborů.");
            textOut.clear();
            bytesOut.clear();
            LogError(QStringLiteral("File store: ") + QString::fromLocal8Bit(e.what()));
        }

        OutputParam(Params, ftInteger, "DIR_RESULT")->SetAsInteger(code);
        OutputParam(Params, ftString, "DIR_ERROR")->SetAsString(error);
        // Always replaced, so a written content is never echoed back in the reply.
        // Content goes back as a byte array, which the wire carries byte for byte.
        TZpParam *data = OutputParam(Params, ftVarBytes, "DIR_DATA");
        if (code == fsrOk && textReply)
            data->SetAsString(textOut);
        else
            data->SetAsBytes(bytesOut);
    } catch (...) {
        // Setting the reply itself failed (out of memory): nothing more can be said.
        LogError(QStringLiteral("File store: the reply could not be set."));
    }
}

} // namespace zs
