/*
 * Keeps registry keys and values in one text file per root key and gives access to them through
 * TRegistry, which remembers a root, an open key and its rights. Reads go through ReadRoot, which
 * shares one unchangeable parse for as long as the file's stamp stays the same. Changes go through
 * UpdateRoot: it takes the process mutex, then the lock file, applies a callback to a copy of the
 * current contents and replaces the file. TRegistry buffers no data, so a write is seen by the
 * next read through another instance. Names compare without regard to letter case.
 */
#include "platform/Registry.h"

#include "platform/SaveFile.h"
#include "platform/StringList.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <functional>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace {

const QChar Sep = u'\\';

// The shared objects here are statics inside functions, so they exist at first use even when that
// happens during another file's static initialisation.
std::mutex &DirectoryMutex()
{
    static std::mutex M;
    return M;
}

QString &DirectoryOverride()
{
    static QString D;
    return D;
}

// Serialises the changes made by the threads of this process; the lock file does the same
// between processes.
std::mutex &UpdateMutex()
{
    static std::mutex M;
    return M;
}

QString RootName(HKEY Root)
{
    switch (Root) {
    case HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    default:
        // An unsupported root is shown by its number, 0x1F as "$0000001F", so that error texts can
        // still name it.
        return QStringLiteral("$%1").arg(Root, 8, 16, QChar(u'0')).toUpper();
    }
}

// The one form in which key and value names are compared. A lookup that skips it would make letter
// case matter.
QString Fold(const QString &S)
{
    return S.toCaseFolded();
}

QString FullName(HKEY Root, const QString &Path)
{
    return Path.isEmpty() ? RootName(Root) : RootName(Root) + Sep + Path;
}

// Appends the full key name to the text, as in "Invalid key name (HKEY_CURRENT_USER\Software)".
[[noreturn]] void Fail(const QString &Message, HKEY Root, const QString &Path)
{
    throw ERegistryException(QStringLiteral("%1 (%2)").arg(Message, FullName(Root, Path)));
}

// A key path without leading or trailing separators and without empty parts; false when it
// holds a character that no key name may hold.
bool NormalizePath(const QString &Key, QString &Path)
{
    if (Key.contains(QChar(0)))
        return false;
    // "\A\\B\" splits into A and B and becomes "A\B". A lone separator gives the empty path, which
    // stands for the root itself.
    const QStringList Parts = Key.split(Sep, Qt::SkipEmptyParts);
    Path = Parts.join(Sep);
    return true;
}

// --- the text form -----------------------------------------------------------------------

QString HexUnit(char16_t U)
{
    return QStringLiteral("%1").arg(unsigned(U), 4, 16, QChar(u'0'));
}

QString QuoteText(const QString &S)
{
    QString R;
    R.reserve(S.size() + 2);
    R += u'"';
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar C = S[i];
        if (C.isHighSurrogate() && i + 1 < S.size() && S[i + 1].isLowSurrogate()) {
            R += C;
            R += S[++i];
        } else if (C == u'\\')
            R += QLatin1String("\\\\");
        else if (C == u'"')
            R += QLatin1String("\\\"");
        else if (C == u'\n')
            R += QLatin1String("\\n");
        else if (C == u'\r')
            R += QLatin1String("\\r");
        else if (C == u'\t')
            R += QLatin1String("\\t");
        else if (C.unicode() < 0x20 || C.unicode() == 0x7F || C.isSurrogate())
            R += QLatin1String("\\u") + HexUnit(C.unicode());
        else
            R += C;
    }
    R += u'"';
    return R;
}

// Reads a quoted text at Pos (which holds the opening quote); Pos ends after the closing one.
bool UnquoteText(const QString &Line, qsizetype &Pos, QString &Out)
{
    if (Pos >= Line.size() || Line[Pos] != u'"')
        return false;
    Out.clear();
    for (++Pos; Pos < Line.size(); ++Pos) {
        const QChar C = Line[Pos];
        if (C == u'"') {
            ++Pos;
            return true;
        }
        if (C != u'\\') {
            Out += C;
            continue;
        }
        // A backslash as the last character has nothing to escape and makes the text invalid.
        if (++Pos >= Line.size())
            return false;
        switch (Line[Pos].unicode()) {
        case u'\\':
            Out += u'\\';
            break;
        case u'"':
            Out += u'"';
            break;
        case u'n':
            Out += u'\n';
            break;
        case u'r':
            Out += u'\r';
            break;
        case u't':
            Out += u'\t';
            break;
        case u'u': {
            bool Ok = false;
            // Needs four digits, at Pos + 1 to Pos + 4; the second test catches a line that ends
            // too early.
            const uint U = Line.mid(Pos + 1, 4).toUInt(&Ok, 16);
            if (!Ok || Pos + 4 >= Line.size())
                return false;
            Out += QChar(char16_t(U));
            // Ends on the last digit; the loop's own step then moves past it.
            Pos += 4;
            break;
        }
        default:
            return false;
        }
    }
    // The line ended before a closing quote.
    return false;
}

// Makes a path fit between the brackets of a section line. "[" (0x5B) becomes "%5B", and "%"
// itself becomes "%25" so that decoding stays unambiguous. A lone surrogate D800 becomes "%ud800";
// "u" is no hex digit, so the two forms cannot be confused.
QString EncodeSection(const QString &Path)
{
    QString R;
    for (qsizetype i = 0; i < Path.size(); ++i) {
        const QChar C = Path[i];
        if (C.isHighSurrogate() && i + 1 < Path.size() && Path[i + 1].isLowSurrogate()) {
            R += C;
            R += Path[++i];
        } else if (C == u'%' || C == u'[' || C == u']' || C.unicode() < 0x20 || C.unicode() == 0x7F)
            R += QStringLiteral("%%1").arg(unsigned(C.unicode()), 2, 16, QChar(u'0')).toUpper();
        else if (C.isSurrogate())
            R += QLatin1String("%u") + HexUnit(C.unicode());
        else
            R += C;
    }
    return R;
}

// The reverse of EncodeSection. It answers false for a "%" without its full number of hex digits,
// and Path then holds only the part decoded so far.
bool DecodeSection(const QString &Text, QString &Path)
{
    Path.clear();
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] != u'%') {
            Path += Text[i];
            continue;
        }
        bool Ok = false;
        if (i + 1 < Text.size() && Text[i + 1] == u'u') {
            const uint U = Text.mid(i + 2, 4).toUInt(&Ok, 16);
            if (!Ok || i + 5 >= Text.size())
                return false;
            Path += QChar(char16_t(U));
            // Skips the "u" and four digits; the loop's step passes the last one.
            i += 5;
        } else {
            const uint U = Text.mid(i + 1, 2).toUInt(&Ok, 16);
            if (!Ok || i + 2 >= Text.size())
                return false;
            Path += QChar(char16_t(U));
            i += 2;
        }
    }
    return true;
}

// Type tells which field counts: Text for the two string types, Int for rdInteger, Bin for the
// rest. An empty Name is the key's default value.
struct RegValue
{
    QString Name;
    TRegDataType Type = rdUnknown;
    QString Text;
    quint32 Int = 0;
    QByteArray Bin;
};

// Path keeps the letter case as stored and Folded is the same path through Fold, kept for prefix
// tests and the index. Both are set together in RegData's Add and must stay in step.
struct RegKey
{
    QString Path;
    QString Folded;
    QList<RegValue> Values;

    // Names are folded at each comparison, so the search runs through all values in turn. The
    // pointer holds until Values changes.
    RegValue *Find(const QString &Name)
    {
        const QString F = Fold(Name);
        for (RegValue &V : Values)
            if (Fold(V.Name) == F)
                return &V;
        return nullptr;
    }
    const RegValue *Find(const QString &Name) const { return const_cast<RegKey *>(this)->Find(Name); }
};

// The contents of one root's file.
class RegData
{
public:
    const RegKey *Find(const QString &Path) const
    {
        const auto It = FIndex.constFind(Fold(Path));
        return It == FIndex.constEnd() ? nullptr : &FKeys[*It];
    }
    // The pointer goes stale when a key is added or removed, since FKeys may then move its
    // elements.
    RegKey *Find(const QString &Path)
    {
        const auto It = FIndex.constFind(Fold(Path));
        return It == FIndex.constEnd() ? nullptr : &FKeys[*It];
    }

    // A key exists when it was created or lies on the path to one that was.
    bool Exists(const QString &Path) const
    {
        // The root exists even when its file does not.
        if (Path.isEmpty() || Find(Path))
            return true;
        // The closing separator keeps "Soft" from matching "Software".
        const QString Prefix = Fold(Path) + Sep;
        return std::any_of(FKeys.begin(), FKeys.end(),
                           [&](const RegKey &K) { return K.Folded.startsWith(Prefix); });
    }

    // Creates the key and its parents; answers whether anything was added.
    bool Ensure(const QString &Path)
    {
        bool Added = false;
        const QStringList Parts = Path.split(Sep, Qt::SkipEmptyParts);
        QString Sub;
        // For "A\B\C" this looks at "A", "A\B" and "A\B\C" in turn and adds those that have no
        // entry.
        for (const QString &Part : Parts) {
            Sub = Sub.isEmpty() ? Part : Sub + Sep + Part;
            if (!Find(Sub)) {
                // A parent known only from a deeper key keeps the letter case stored there.
                Add(CaseOf(Sub));
                Added = true;
            }
        }
        // The empty path has no parts, so the loop above never adds it. Values directly under the
        // root need this entry, which is written as "[]".
        if (Path.isEmpty() && !Find(Path)) {
            Add(Path);
            Added = true;
        }
        return Added;
    }

    // Ensure has run, so Find cannot give nullptr here. The reference holds until the next key is
    // added or removed.
    RegKey &Get(const QString &Path)
    {
        Ensure(Path);
        return *Find(Path);
    }

    // Removes the key and everything below it; answers whether anything existed.
    bool Remove(const QString &Path)
    {
        const QString F = Fold(Path);
        const QString Prefix = F + Sep;
        const qsizetype Before = FKeys.size();
        FKeys.removeIf([&](const RegKey &K) {
            const QString &KF = K.Folded;
            return KF == F || KF.startsWith(Prefix);
        });
        // Removal shifts the later keys, so the positions in the index are no longer right.
        Reindex();
        return FKeys.size() != Before;
    }

    // Gives the direct children only, taken from the stored paths. With "A\B\C" and "A\D" stored,
    // the children of "A" are B and D, although B may have no entry of its own. When spellings
    // differ in case, the first one found is used.
    QStringList SubKeys(const QString &Path) const
    {
        const QString Prefix = Path.isEmpty() ? QString() : Fold(Path) + Sep;
        QStringList Names;
        QSet<QString> Seen;
        for (const RegKey &K : FKeys) {
            // The entry that holds the root's own values is no child of anything.
            if (K.Path.isEmpty() || !K.Folded.startsWith(Prefix))
                continue;
            const QString Child = K.Path.mid(Prefix.size()).section(Sep, 0, 0);
            if (!Child.isEmpty() && !Seen.contains(Fold(Child))) {
                Seen.insert(Fold(Child));
                Names.append(Child);
            }
        }
        std::sort(Names.begin(), Names.end(),
                  [](const QString &A, const QString &B) { return Fold(A) < Fold(B); });
        return Names;
    }

    void Parse(const QString &Text, const QString &FileName);
    QByteArray Serialize(HKEY Root) const;

private:
    // The path must not be in the list yet; callers test with Find first.
    void Add(const QString &Path)
    {
        // Inserted before the append, while the size is still the position the new key will get.
        FIndex.insert(Fold(Path), int(FKeys.size()));
        FKeys.append(RegKey{Path, Fold(Path), {}});
    }

    void Reindex()
    {
        FIndex.clear();
        for (int i = 0; i < FKeys.size(); ++i)
            FIndex.insert(FKeys[i].Folded, i);
    }

    // With "Software\Zephro\X" stored, "software\zephro" comes back as "Software\Zephro". Without
    // a deeper key the caller's spelling stands.
    QString CaseOf(const QString &Path) const
    {
        const QString Prefix = Fold(Path) + Sep;
        for (const RegKey &K : FKeys)
            if (K.Folded.startsWith(Prefix))
                return K.Path.left(Path.size());
        return Path;
    }

    // In file order, which Serialize writes back unchanged.
    QList<RegKey> FKeys;
    // Folded path to position in FKeys.
    QHash<QString, int> FIndex;
};

// Reads the form that Serialize writes. One malformed line throws for the whole file, so half-read
// contents reach neither the cache nor a later write, which would make the loss permanent.
void RegData::Parse(const QString &Text, const QString &FileName)
{
    const QStringList Lines = Text.split(u'\n');
    RegKey *Current = nullptr;
    int LineNo = 0;
    // Throws at every call, and the code after each call relies on that. LineNo is captured by
    // reference, so the message names the current line.
    auto Damaged = [&]() -> void {
        throw ERegistryException(
            QStringLiteral("Registry file \"%1\" is damaged at line %2").arg(FileName).arg(LineNo));
    };
    for (QString Line : Lines) {
        ++LineNo;
        // Accepts files saved with CR LF line ends.
        if (Line.endsWith(u'\r'))
            Line.chop(1);
        if (Line.trimmed().isEmpty() || Line.startsWith(u';'))
            continue;
        if (Line.startsWith(u'[')) {
            QString Path;
            if (!Line.endsWith(u']') || !DecodeSection(Line.mid(1, Line.size() - 2), Path))
                Damaged();
            QString Norm;
            if (!NormalizePath(Path, Norm))
                Damaged();
            // A section that appears twice is merged into its first entry.
            if (!Find(Norm))
                Add(Norm);
            // Looked up after Add, which may have moved the keys. Keys are added only at section
            // lines, so the pointer stays good for the values that follow.
            Current = Find(Norm);
            continue;
        }
        // A value line before the first section belongs to no key.
        if (!Current)
            Damaged();
        RegValue V;
        qsizetype Pos = 0;
        // "@" is the default value: V.Name stays empty and Pos moves to the "=".
        if (Line.startsWith(u'@'))
            Pos = 1;
        else if (!UnquoteText(Line, Pos, V.Name))
            Damaged();
        if (Pos >= Line.size() || Line[Pos] != u'=')
            Damaged();
        const QString Data = Line.mid(Pos + 1);
        if (Data.startsWith(u'"') || Data.startsWith(QLatin1String("expand:"))) {
            V.Type = Data.startsWith(u'"') ? rdString : rdExpandString;
            // 7 is the length of "expand:", so P stands on the opening quote in both cases.
            // Anything left after the closing quote counts as damage.
            qsizetype P = V.Type == rdString ? 0 : 7;
            if (!UnquoteText(Data, P, V.Text) || P != Data.size())
                Damaged();
        } else if (Data.startsWith(QLatin1String("dword:"))) {
            bool Ok = false;
            // "dword:0000002a" gives 42. More than eight digits are refused.
            const QString Hex = Data.mid(6);
            V.Type = rdInteger;
            V.Int = Hex.toUInt(&Ok, 16);
            if (!Ok || Hex.size() > 8)
                Damaged();
        } else if (Data.startsWith(QLatin1String("hex:"))) {
            V.Type = rdBinary;
            const QString Hex = Data.mid(4);
            // "hex:" alone is an empty value; splitting the empty text would give one empty part,
            // which the length test refuses.
            if (!Hex.isEmpty())
                for (const QString &B : Hex.split(u',')) {
                    bool Ok = false;
                    const uint Byte = B.toUInt(&Ok, 16);
                    if (!Ok || B.size() != 2)
                        Damaged();
                    V.Bin.append(char(Byte));
                }
        } else
            Damaged();
        // Of two lines with the same name the later wins, in the place of the earlier.
        if (RegValue *Old = Current->Find(V.Name))
            *Old = V;
        else
            Current->Values.append(V);
    }
}

// Writes a section line even for a key without values, since otherwise the key would vanish at the
// next read. Comment lines added by hand are not kept, because Parse skips them.
QByteArray RegData::Serialize(HKEY Root) const
{
    QString Out = QStringLiteral("; %1\n").arg(RootName(Root));
    for (const RegKey &K : FKeys) {
        Out += u'\n';
        Out += u'[' + EncodeSection(K.Path) + QLatin1String("]\n");
        for (const RegValue &V : K.Values) {
            Out += V.Name.isEmpty() ? QStringLiteral("@") : QuoteText(V.Name);
            Out += u'=';
            switch (V.Type) {
            case rdString:
                Out += QuoteText(V.Text);
                break;
            case rdExpandString:
                Out += QLatin1String("expand:") + QuoteText(V.Text);
                break;
            case rdInteger:
                Out += QStringLiteral("dword:%1").arg(V.Int, 8, 16, QChar(u'0'));
                break;
            // Whatever is neither text nor integer is written as bytes and therefore reads back as
            // rdBinary.
            default: {
                QStringList Bytes;
                // Going through unsigned char prevents sign extension: the byte 0xFF must give
                // "ff", not "ffffffff".
                for (char B : V.Bin)
                    Bytes.append(QStringLiteral("%1").arg(unsigned(static_cast<unsigned char>(B)), 2, 16, QChar(u'0')));
                Out += QLatin1String("hex:") + Bytes.join(u',');
                break;
            }
            }
            Out += u'\n';
        }
    }
    return Out.toUtf8();
}

// What identifies one version of a file: every change replaces the file by a new one.
struct FileStamp
{
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = 0;
    timespec MTime{};
    timespec CTime{};

    static FileStamp Of(const struct stat &St)
    {
        return FileStamp{St.st_dev, St.st_ino, St.st_size, St.st_mtim, St.st_ctim};
    }
    // An inode number can be used again for a later file, so size and times are compared too, down
    // to the nanoseconds to tell apart changes within one second.
    bool operator==(const FileStamp &O) const
    {
        return Dev == O.Dev && Ino == O.Ino && Size == O.Size && MTime.tv_sec == O.MTime.tv_sec &&
               MTime.tv_nsec == O.MTime.tv_nsec && CTime.tv_sec == O.CTime.tv_sec &&
               CTime.tv_nsec == O.CTime.tv_nsec;
    }
};

// A reader holds its own reference to Data, so replacing the cache entry does not disturb it.
struct CachedRoot
{
    FileStamp Stamp;
    std::shared_ptr<const RegData> Data;
};

std::mutex &CacheMutex()
{
    static std::mutex M;
    return M;
}

// Touched only under CacheMutex. The key is the file name, so changing the registry directory does
// not mix contents.
QHash<QString, CachedRoot> &Cache()
{
    static QHash<QString, CachedRoot> C;
    return C;
}

// Data must not change after this call: other threads read it without a lock.
void Remember(const QString &FileName, const FileStamp &Stamp, std::shared_ptr<const RegData> Data)
{
    std::lock_guard Guard(CacheMutex());
    Cache().insert(FileName, CachedRoot{Stamp, std::move(Data)});
}

// The contents of the root's file; parsed again only when the file has been replaced.
std::shared_ptr<const RegData> ReadRoot(HKEY Root, const QString &Path)
{
    const QString FileName = GetRegistryFileName(Root);
    const QByteArray Native = QFile::encodeName(FileName);
    struct stat St{};
    if (::stat(Native.constData(), &St) != 0) {
        // A missing file is an empty registry, not an error; it is not put in the cache.
        if (errno == ENOENT)
            return std::make_shared<const RegData>();
        Fail(QStringLiteral("Cannot read registry file \"%1\": %2").arg(FileName, QString::fromLocal8Bit(strerror(errno))),
             Root, Path);
    }
    {
        std::lock_guard Guard(CacheMutex());
        const auto It = Cache().constFind(FileName);
        if (It != Cache().constEnd() && It->Stamp == FileStamp::Of(St))
            return It->Data;
    }
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly)) {
        // The file may have gone between the stat and the open.
        if (!F.exists())
            return std::make_shared<const RegData>();
        Fail(QStringLiteral("Cannot read registry file \"%1\": %2").arg(FileName, F.errorString()), Root, Path);
    }
    // The stamp of the file actually read, which may be newer than the one looked at above.
    if (::fstat(F.handle(), &St) != 0)
        Fail(QStringLiteral("Cannot read registry file \"%1\"").arg(FileName), Root, Path);
    // Parsing runs outside CacheMutex, so other readers are not held up; two threads may at worst
    // parse the same file twice.
    auto Data = std::make_shared<RegData>();
    try {
        Data->Parse(QString::fromUtf8(F.readAll()), FileName);
    } catch (const ERegistryException &E) {
        // Throws the parse error again with the name of the key that was asked for.
        Fail(E.Message, Root, Path);
    }
    Remember(FileName, FileStamp::Of(St), Data);
    return Data;
}

// Runs Change on the current contents of the root's file under the lock, and writes the
// result back when Change answers that it changed something.
void UpdateRoot(HKEY Root, const QString &Path, const std::function<bool(RegData &)> &Change)
{
    const QString FileName = GetRegistryFileName(Root);
    const QString Dir = QFileInfo(FileName).absolutePath();
    // Held until the function ends. The mutex is not recursive, so Change must not start another
    // update; ReadRoot is possible inside because it uses other mutexes.
    std::lock_guard Guard(UpdateMutex());
    if (!QDir().mkpath(Dir))
        Fail(QStringLiteral("Cannot create the registry folder \"%1\"").arg(Dir), Root, Path);
    QLockFile Lock(FileName + QLatin1String(".lock"));
    // A lock older than 30 seconds counts as stale, so one left behind does not block writers for
    // good.
    Lock.setStaleLockTime(30000);
    // QLockFile's own waiting doubles its pauses up to seconds; a change holds the lock for
    // milliseconds, so short pauses keep writers moving.
    QDeadlineTimer Deadline(20000);
    int Pause = 1;
    while (!Lock.tryLock(0)) {
        // These errors do not pass by waiting. A lock held by somebody else is tried again until
        // the deadline.
        if (Lock.error() == QLockFile::PermissionError || Lock.error() == QLockFile::UnknownError)
            Fail(QStringLiteral("Cannot create the lock of registry file \"%1\"").arg(FileName), Root, Path);
        if (Deadline.hasExpired())
            Fail(QStringLiteral("Cannot lock registry file \"%1\"").arg(FileName), Root, Path);
        QThread::msleep(Pause);
        // The pauses run 1, 2, 4, 8 and then 16 milliseconds.
        Pause = std::min(Pause * 2, 16);
    }
    // Read under the lock, so that changes by other processes are included and not overwritten.
    // The copy is needed because the cached contents are shared with readers.
    auto Data = std::make_shared<RegData>(*ReadRoot(Root, Path));
    // Without a change the file, and with it the cached stamp, stays as it is.
    if (!Change(*Data))
        return;
    const QByteArray Bytes = Data->Serialize(Root);
    // QSaveFile collects the bytes in a temporary file until the commit, so readers, who take no
    // lock, meet no half-written text.
    QSaveFile F(FileName);
    if (!F.open(QIODevice::WriteOnly) || F.write(Bytes) != Bytes.size() || !CommitSaveFile(F))
        Fail(QStringLiteral("Cannot write registry file \"%1\": %2").arg(FileName, F.errorString()), Root, Path);
    // Still under the lock, so the file is the one just written.
    struct stat St{};
    // This only spares the next reader a parse. If the stat fails, the old stamp no longer matches
    // and the file is parsed again.
    if (::stat(QFile::encodeName(FileName).constData(), &St) == 0)
        Remember(FileName, FileStamp::Of(St), Data);
}

} // namespace

// An empty path removes the override, and the environment decides again.
void SetRegistryDirectory(const QString &Path)
{
    std::lock_guard Guard(DirectoryMutex());
    DirectoryOverride() = Path;
}

// The override comes first, then ZEPHRO_REGISTRY_DIR as it stands, then the configuration folder:
// XDG_CONFIG_HOME=/srv/cfg gives "/srv/cfg/zephro/registry". It is worked out at each call, so a
// change also reaches TRegistry objects that already exist.
QString GetRegistryDirectory()
{
    {
        std::lock_guard Guard(DirectoryMutex());
        if (!DirectoryOverride().isEmpty())
            return DirectoryOverride();
    }
    const QString Env = qEnvironmentVariable("ZEPHRO_REGISTRY_DIR");
    if (!Env.isEmpty())
        return Env;
    QString Config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as it would depend on the working directory.
    if (Config.isEmpty() || !QDir::isAbsolutePath(Config))
        Config = QDir::homePath() + QLatin1String("/.config");
    return Config + QLatin1String("/zephro/registry");
}

QString GetRegistryFileName(HKEY RootKey)
{
    QString Name;
    switch (RootKey) {
    case HKEY_CLASSES_ROOT:
        Name = QStringLiteral("HKCR.ini");
        break;
    case HKEY_CURRENT_USER:
        Name = QStringLiteral("HKCU.ini");
        break;
    case HKEY_LOCAL_MACHINE:
        Name = QStringLiteral("HKLM.ini");
        break;
    default:
        throw ERegistryException(QStringLiteral("Registry root key %1 is not available").arg(RootName(RootKey)));
    }
    return GetRegistryDirectory() + u'/' + Name;
}

// ---------------------------------------------------------------------------------------

TRegistry::TRegistry() = default;

TRegistry::TRegistry(std::uint32_t AAccess) : FAccess(AAccess) {}

TRegistry::~TRegistry() = default;

// The open path belongs to the old root, so the key is closed. The value is not checked here: an
// unsupported root throws at the first access to its file.
void TRegistry::SetRootKey(HKEY Value)
{
    if (Value == FRootKey)
        return;
    CloseKey();
    FRootKey = Value;
}

// With "Software\Zephro" open, "Ui" gives "Software\Zephro\Ui", "\Ui" gives "Ui" and an empty key
// gives the open path itself. With no key open, names count from the root.
QString TRegistry::AbsolutePath(const QString &Key) const
{
    QString Path;
    if (!NormalizePath(Key, Path))
        Fail(QStringLiteral("Invalid key name"), FRootKey, FCurrentPath);
    const bool Relative = !Key.startsWith(Sep);
    if (Relative && FKeyOpen && !FCurrentPath.isEmpty())
        return Path.isEmpty() ? FCurrentPath : FCurrentPath + Sep + Path;
    return Path;
}

// With no key open, values are those of the root itself.
QString TRegistry::ValueKeyPath() const
{
    return FKeyOpen ? FCurrentPath : QString();
}

void TRegistry::CheckWritable(const QString &What) const
{
    if (FKeyOpen && FKeyReadOnly)
        Fail(QStringLiteral("Failed to set data for '%1': the key is open for reading only").arg(What), FRootKey,
             ValueKeyPath());
}

bool TRegistry::OpenKey(const QString &Key, bool CanCreate)
{
    // Tested before AbsolutePath, which would throw, because a bad name here is answered with
    // false.
    if (Key.contains(QChar(0)))
        return false;
    const QString Path = AbsolutePath(Key);
    // Reading first means that opening an existing key takes no lock and writes nothing.
    if (!ReadRoot(FRootKey, Path)->Exists(Path)) {
        if (!CanCreate)
            return false;
        UpdateRoot(FRootKey, Path, [&](RegData &D) { return D.Ensure(Path); });
    }
    // Set only after success, so a failed call leaves the earlier key open.
    FCurrentPath = Path;
    FKeyOpen = true;
    FKeyReadOnly = (FAccess & KEY_SET_VALUE) == 0;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &Key)
{
    if (Key.contains(QChar(0)))
        return false;
    const QString Path = AbsolutePath(Key);
    if (!ReadRoot(FRootKey, Path)->Exists(Path))
        return false;
    // The reduced rights stay after CloseKey, and a later OpenKey on this object takes its own
    // from them. The two WOW64 bits are carried over.
    FAccess = KEY_READ | (FAccess & (KEY_WOW64_32KEY | KEY_WOW64_64KEY));
    FCurrentPath = Path;
    FKeyOpen = true;
    FKeyReadOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    FKeyOpen = false;
    FKeyReadOnly = false;
    FCurrentPath.clear();
}

// Creates missing parents too but does not open the key. An existing key is a success without a
// write, because Ensure then answers false.
bool TRegistry::CreateKey(const QString &Key)
{
    if (Key.contains(QChar(0)))
        Fail(QStringLiteral("Failed to create key %1").arg(Key), FRootKey, FCurrentPath);
    const QString Path = AbsolutePath(Key);
    UpdateRoot(FRootKey, Path, [&](RegData &D) { return D.Ensure(Path); });
    return true;
}

bool TRegistry::DeleteKey(const QString &Key)
{
    if (Key.contains(QChar(0)))
        return false;
    const QString Path = AbsolutePath(Key);
    // The root itself cannot be deleted.
    if (Path.isEmpty())
        return false;
    bool Existed = false;
    UpdateRoot(FRootKey, Path, [&](RegData &D) {
        // Asked before the removal, and also true for a key known only from deeper ones. As the
        // callback's answer it prevents a write when there was nothing to delete.
        Existed = D.Exists(Path);
        D.Remove(Path);
        return Existed;
    });
    return Existed;
}

bool TRegistry::KeyExists(const QString &Key) const
{
    if (Key.contains(QChar(0)))
        return false;
    const QString Path = AbsolutePath(Key);
    return ReadRoot(FRootKey, Path)->Exists(Path);
}

bool TRegistry::HasSubKeys() const
{
    return !ReadRoot(FRootKey, ValueKeyPath())->SubKeys(ValueKeyPath()).isEmpty();
}

void TRegistry::GetKeyNames(TStrings *Strings) const
{
    if (!Strings)
        return;
    // Read before the list is touched, so an exception leaves the strings as they were and no
    // BeginUpdate without its end.
    const QStringList Names = ReadRoot(FRootKey, ValueKeyPath())->SubKeys(ValueKeyPath());
    Strings->BeginUpdate();
    Strings->Clear();
    Strings->AddStrings(Names);
    Strings->EndUpdate();
}

void TRegistry::GetValueNames(TStrings *Strings) const
{
    if (!Strings)
        return;
    QStringList Names;
    // D keeps the contents alive while K points into them, even if another thread replaces the
    // cache entry.
    const auto D = ReadRoot(FRootKey, ValueKeyPath());
    if (const RegKey *K = D->Find(ValueKeyPath()))
        for (const RegValue &V : K->Values)
            Names.append(V.Name);
    Strings->BeginUpdate();
    Strings->Clear();
    Strings->AddStrings(Names);
    Strings->EndUpdate();
}

namespace {

// Copies the value out, since the contents may be freed on return. Out is untouched when the
// answer is false, and checking the type is left to the caller.
bool FindValue(HKEY Root, const QString &Path, const QString &Name, RegValue &Out)
{
    const auto D = ReadRoot(Root, Path);
    const RegKey *K = D->Find(Path);
    if (!K)
        return false;
    const RegValue *V = K->Find(Name);
    if (!V)
        return false;
    Out = *V;
    return true;
}

} // namespace

bool TRegistry::ValueExists(const QString &Name) const
{
    RegValue V;
    return FindValue(FRootKey, ValueKeyPath(), Name, V);
}

bool TRegistry::DeleteValue(const QString &Name)
{
    // A key open for reading answers false here, while the write methods throw.
    if (FKeyOpen && FKeyReadOnly)
        return false;
    const QString Path = ValueKeyPath();
    bool Found = false;
    UpdateRoot(FRootKey, Path, [&](RegData &D) {
        if (RegKey *K = D.Find(Path)) {
            const QString F = Fold(Name);
            Found = K->Values.removeIf([&](const RegValue &V) { return Fold(V.Name) == F; }) > 0;
        }
        return Found;
    });
    return Found;
}

TRegDataType TRegistry::GetDataType(const QString &ValueName) const
{
    RegValue V;
    return FindValue(FRootKey, ValueKeyPath(), ValueName, V) ? V.Type : rdUnknown;
}

int TRegistry::GetDataSize(const QString &ValueName) const
{
    RegValue V;
    if (!FindValue(FRootKey, ValueKeyPath(), ValueName, V))
        return -1;
    switch (V.Type) {
    case rdString:
    case rdExpandString:
        // Size in bytes as UTF-16 with its terminator: "abc" gives (3 + 1) * 2 = 8.
        return int((V.Text.size() + 1) * 2);
    case rdInteger:
        return 4;
    default:
        return int(V.Bin.size());
    }
}

// A missing value gives an empty text; a value of another type throws.
QString TRegistry::ReadString(const QString &Name) const
{
    RegValue V;
    if (!FindValue(FRootKey, ValueKeyPath(), Name, V))
        return {};
    if (V.Type != rdString && V.Type != rdExpandString)
        Fail(QStringLiteral("Invalid data type for '%1'").arg(Name), FRootKey, ValueKeyPath());
    return V.Text;
}

// Unlike the text and binary readers this throws for a missing value too, since no integer could
// stand for "none". ReadBool inherits both errors.
int TRegistry::ReadInteger(const QString &Name) const
{
    RegValue V;
    if (!FindValue(FRootKey, ValueKeyPath(), Name, V))
        Fail(QStringLiteral("Failed to get data for '%1'").arg(Name), FRootKey, ValueKeyPath());
    if (V.Type != rdInteger)
        Fail(QStringLiteral("Invalid data type for '%1'").arg(Name), FRootKey, ValueKeyPath());
    // Stored unsigned, so dword:ffffffff comes back as -1.
    return int(V.Int);
}

bool TRegistry::ReadBool(const QString &Name) const
{
    return ReadInteger(Name) != 0;
}

QByteArray TRegistry::ReadBinaryData(const QString &Name) const
{
    RegValue V;
    if (!FindValue(FRootKey, ValueKeyPath(), Name, V))
        return {};
    if (V.Type != rdBinary)
        Fail(QStringLiteral("Invalid data type for '%1'").arg(Name), FRootKey, ValueKeyPath());
    return V.Bin;
}

namespace {

void PutValue(HKEY Root, const QString &Path, const RegValue &Value)
{
    // An exception from the callback leaves UpdateRoot before anything is written, and the locks
    // are released on the way out.
    UpdateRoot(Root, Path, [&](RegData &D) {
        // A key deleted while it was open is not brought back by writing into it.
        if (!D.Exists(Path))
            Fail(QStringLiteral("Failed to set data for '%1': the key has been deleted").arg(Value.Name), Root, Path);
        // The root, or a parent known only from deeper keys, may exist without an entry of its
        // own; Get adds it.
        RegKey &K = D.Get(Path);
        if (RegValue *Old = K.Find(Value.Name)) {
            // The name keeps the letter case it was created with, as the system's does.
            const QString Name = Old->Name;
            *Old = Value;
            Old->Name = Name;
        } else
            K.Values.append(Value);
        // Counts as a change even when the value is the same, so each successful write replaces
        // the file.
        return true;
    });
}

} // namespace

// The stored value is replaced together with its type, so writing text over an integer turns it
// into a string.
void TRegistry::WriteString(const QString &Name, const QString &Value)
{
    CheckWritable(Name);
    RegValue V;
    V.Name = Name;
    V.Type = rdString;
    V.Text = Value;
    PutValue(FRootKey, ValueKeyPath(), V);
}

void TRegistry::WriteExpandString(const QString &Name, const QString &Value)
{
    CheckWritable(Name);
    RegValue V;
    V.Name = Name;
    V.Type = rdExpandString;
    V.Text = Value;
    PutValue(FRootKey, ValueKeyPath(), V);
}

void TRegistry::WriteInteger(const QString &Name, int Value)
{
    CheckWritable(Name);
    RegValue V;
    V.Name = Name;
    V.Type = rdInteger;
    // -1 is stored as dword:ffffffff, which ReadInteger turns back into -1.
    V.Int = quint32(Value);
    PutValue(FRootKey, ValueKeyPath(), V);
}

void TRegistry::WriteBool(const QString &Name, bool Value)
{
    WriteInteger(Name, Value ? 1 : 0);
}

void TRegistry::WriteBinaryData(const QString &Name, const QByteArray &Value)
{
    CheckWritable(Name);
    RegValue V;
    V.Name = Name;
    V.Type = rdBinary;
    V.Bin = Value;
    PutValue(FRootKey, ValueKeyPath(), V);
}
