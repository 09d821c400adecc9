// The file, folder, stream and system routines of the shell's utility unit.
#include "program/startup/uDef.h"

#include "platform/Controls.h"
#include "platform/Folders.h"
#include "platform/Forms.h"
#include "platform/Registry.h"
#include "platform/Streams.h"
#include "platform/VirtualKeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMimeDatabase>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Callers keep the result in a named variable, because the pointer they pass to the system calls
// points into it.
QByteArray NativePath(const QString &Path)
{
    return QFile::encodeName(Path);
}

} // namespace

QString AddSlash(const QString &Path)
{
    return Path.endsWith(u'/') ? Path : Path + u'/';
}

void KillDirectory(const QString &Folder, bool Remove)
{
    if (Folder.isEmpty() || !Folder.toUpper().contains(QLatin1String("TEMP")))
        return;
    // With a trailing slash, lstat would follow a link and report its target, so "/data/Temp/" is
    // examined as "/data/Temp".
    const QByteArray Path = NativePath(Folder.endsWith(u'/') && Folder.size() > 1 ? Folder.chopped(1) : Folder);
    struct stat St;
    if (lstat(Path.constData(), &St) != 0)
        return;
    if (S_ISLNK(St.st_mode)) {
        // The folder is itself a link: its target stays as it is.
        if (Remove)
            unlink(Path.constData());
        return;
    }
    // O_NOFOLLOW makes this fail if a link has taken the folder's place since lstat. Emptying then
    // works on the descriptor, not on the path.
    const int Fd = open(Path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0)
        return;
    EmptyFolderAt(Fd);
    close(Fd);
    // rmdir removes only an empty folder, so one that still holds an undeletable file stays,
    // without any report.
    if (Remove)
        rmdir(Path.constData());
}

bool TestReadOnly(const QString &Folder)
{
    const QString Dir = AddSlash(Folder.isEmpty() ? DiskDirTemp : Folder);
    // Stays true unless a trial file is really created, so ten name collisions in a row also count
    // as read-only.
    bool ReadOnly = true;
    // A fresh name of ten digits; an existing file of that name is never touched, another
    // name is tried instead.
    for (int Attempt = 0; Attempt < 10; ++Attempt) {
        // The number is below 1000000000 and is padded with zeros: 42 gives "0000000042".
        const QString Name = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000000u), 10, 10, QChar(u'0'));
        const QByteArray Path = NativePath(Dir + Name);
        // O_EXCL turns an existing name into EEXIST instead of opening that file. Any other error
        // ends the attempts with the folder reported as read-only.
        const int Fd = open(Path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        close(Fd);
        struct stat St;
        ReadOnly = lstat(Path.constData(), &St) != 0;
        unlink(Path.constData());
        break;
    }
    // Each call with a true result appends again, so two of them leave "amlaml" at the end.
    if (ReadOnly)
        ParamsUpdate += QStringLiteral("aml");
    return ReadOnly;
}

QString GetMimeType(const QString &Extension)
{
    if (Extension.isEmpty())
        return QString();
    const QString Ext = Extension.startsWith(u'.') ? Extension : u'.' + Extension;
    // Searched first, so these extensions give the same type whatever the registry or the MIME
    // database holds.
    static const struct
    {
        const char *Ext;
        const char *Type;
    } Table[] = {
        {".jpg", "image/jpeg"},       {".jpeg", "image/jpeg"},     {".jpe", "image/jpeg"},
        {".jfif", "image/jpeg"},      {".png", "image/png"},       {".bmp", "image/bmp"},
        {".dib", "image/bmp"},        {".ico", "image/x-icon"},    {".pdf", "application/pdf"},
        {".xml", "application/xml"},  {".json", "application/json"}, {".svg", "image/svg+xml"},
    };
    const QString Lower = Ext.toLower();
    for (const auto &Row : Table)
        if (Lower == QLatin1String(Row.Ext))
            return QLatin1String(Row.Type);

    // The classes root: a type registered for the extension by hand.
    {
        TRegistry Reg(KEY_READ);
        Reg.SetRootKey(HKEY_CLASSES_ROOT);
        // The value is read only when it is stored as a string; a missing, empty or differently
        // typed one falls through to the next source.
        if (Reg.OpenKeyReadOnly(Ext) && Reg.GetDataType(QStringLiteral("Content Type")) == rdString) {
            const QString Type = Reg.ReadString(QStringLiteral("Content Type"));
            if (!Type.isEmpty())
                return Type;
        }
    }
    // Then the system's own table of file types (the shared MIME database), by name only.
    const QList<QMimeType> Types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x") + Ext);
    // The list is empty for an unknown extension, where the single-type lookup would answer with a
    // generic default type.
    return Types.isEmpty() ? QString() : Types.first().name();
}

QByteArray StreamToStr(TStream *Stream)
{
    if (!Stream)
        return QByteArray();
    const qint64 Size = Stream->Size();
    if (Size <= 0)
        return QByteArray();
    QByteArray S(Size, Qt::Uninitialized);
    // Reading starts at 0 wherever the stream stood, and the former position is not restored.
    Stream->SetPosition(0);
    Stream->ReadBuffer(S.data(), Size);
    return S;
}

void StrToStream(const QByteArray &S, TStream *Stream)
{
    // Sizing first cuts off older content: 3 bytes written over 10 would otherwise leave 7 old
    // ones behind. Unlike StreamToStr, this needs a stream to be given.
    Stream->SetSize(S.size());
    Stream->SetPosition(0);
    if (!S.isEmpty())
        Stream->WriteBuffer(S.constData(), S.size());
    Stream->SetPosition(0);
}

QString FileHash(const QString &FileName)
{
    QCryptographicHash Hash(QCryptographicHash::Md5);
    QFile F(FileName);
    if (F.open(QIODevice::ReadOnly))
        Hash.addData(&F);
    // The 16 digest bytes become 24 Base64 characters, the last two being "=" padding.
    return QString::fromLatin1(Hash.result().toBase64());
}

bool IsCTRL()
{
    // The top bit of the returned short means "held down", which makes the value negative; the
    // lowest bit is only the toggle state.
    return GetKeyState(VK_CONTROL) < 0;
}

bool IsSHIFT()
{
    return GetKeyState(VK_SHIFT) < 0;
}

double PixDPIWrite(int Pixels)
{
    // The cast keeps the division from truncating: 150 pixels at 144 DPI give 100, while whole
    // numbers would give 1 * 96 = 96.
    return double(Pixels) / Screen->PixelsPerInch() * 96;
}

namespace {

// Tests each child before its descendants, and a child's whole branch before the next sibling, so
// the first match in that order wins. Parent itself is not tested.
template <typename Match>
TWinControl *FindWinControl(TWinControl *Parent, const Match &Matches)
{
    if (!Parent)
        return nullptr;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        // Controls that are not windowed are passed over together with anything below them.
        auto *Child = dynamic_cast<TWinControl *>(Parent->Controls(i));
        if (!Child)
            continue;
        if (Matches(Child))
            return Child;
        if (TWinControl *Found = FindWinControl(Child, Matches))
            return Found;
    }
    return nullptr;
}

} // namespace

TWinControl *GetControlByName(TWinControl *Parent, const QString &Name)
{
    return FindWinControl(Parent, [&](TWinControl *C) { return C->Name() == Name; });
}

TWinControl *GetControlByHandle(TWinControl *Parent, const QString &HandleText)
{
    std::uint64_t Value = 0;
    // A text that is not a number is searched for as handle 0, just like the text "0".
    if (!TryStrToUInt64(HandleText, Value))
        Value = 0;
    return FindWinControl(Parent, [&](TWinControl *C) { return C->Handle() == HWND(Value); });
}
