// The registry's file on arbitrary bytes: the user's HKEY_CURRENT_USER file is read through the
// registry's own interface (every key, every value by its type), and then a value is written.
// A damaged file raises the registry's error when read and when written, and is never
// overwritten; a file that reads is written back with every value it held, read the same way,
// and the new value beside them.
#include "driver/FuzzSupport.h"

#include "platform/Registry.h"
#include "platform/StringList.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

namespace {

using fuzzsupport::Check;

const QString cKey = QStringLiteral("Software\\Zephro\\Fuzz");

// Every value below Path as "path|name|type|data", keys depth first.
void Walk(const QString &Path, QStringList &Out, int Depth = 0)
{
    TRegistry r(KEY_READ);
    r.SetRootKey(HKEY_CURRENT_USER);
    if (!r.OpenKeyReadOnly(QStringLiteral("\\") + Path))
        return;
    TStringList names;
    r.GetValueNames(&names);
    for (int i = 0; i < names.Count(); ++i) {
        const QString name = names[i];
        QString data;
        switch (r.GetDataType(name)) {
        case rdString:
        case rdExpandString:
            data = r.ReadString(name);
            break;
        case rdInteger:
            data = QString::number(r.ReadInteger(name));
            break;
        case rdBinary:
            data = QString::fromLatin1(r.ReadBinaryData(name).toHex());
            break;
        default:
            break;
        }
        Out << (Path + u'|' + name + u'|' + QString::number(int(r.GetDataType(name))) + u'|' + data);
    }
    if (Depth > 64)
        return;
    TStringList keys;
    r.GetKeyNames(&keys);
    for (int i = 0; i < keys.Count(); ++i)
        Walk(Path.isEmpty() ? keys[i] : Path + u'\\' + keys[i], Out, Depth + 1);
}

bool IsTheWrittenValue(const QString &Entry)
{
    return Entry.section(u'|', 0, 0).compare(cKey, Qt::CaseInsensitive) == 0 &&
           Entry.section(u'|', 1, 1).compare(QStringLiteral("V"), Qt::CaseInsensitive) == 0;
}

QByteArray FileBytes(const QString &Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = [] {
        const QString f = fuzzsupport::ScratchFolder() + QStringLiteral("/registry");
        QDir().mkpath(f);
        SetRegistryDirectory(f);
        return f;
    }();
    static std::int64_t stamp = 1000000000;
    const QString file = GetRegistryFileName(HKEY_CURRENT_USER);
    {
        // A new file each time, with a time of its own, as another process would leave it.
        const QString temp = file + QStringLiteral(".new");
        QFile f(temp);
        Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char *>(data), qint64(size));
        f.close();
        const timespec times[2] = {{++stamp, 0}, {stamp, 0}};
        Check(::utimensat(AT_FDCWD, QFile::encodeName(temp).constData(), times, 0) == 0);
        Check(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()) == 0);
    }
    const QByteArray before = FileBytes(file);

    QStringList read;
    bool damaged = false;
    try {
        Walk(QString(), read);
    } catch (const ERegistryException &) {
        damaged = true;
    }
    bool written = false;
    try {
        TRegistry r;
        r.SetRootKey(HKEY_CURRENT_USER);
        if (r.OpenKey(QStringLiteral("\\") + cKey, true)) {
            r.WriteString(QStringLiteral("V"), QStringLiteral("zapsáno"));
            written = true;
        }
    } catch (const ERegistryException &) {
    }
    if (damaged) {
        Check(!written && FileBytes(file) == before);
        return 0;
    }
    Check(written);
    QStringList after;
    Walk(QString(), after);
    read.erase(std::remove_if(read.begin(), read.end(), IsTheWrittenValue), read.end());
    QStringList afterOthers = after;
    afterOthers.erase(std::remove_if(afterOthers.begin(), afterOthers.end(), IsTheWrittenValue), afterOthers.end());
    Check(afterOthers == read);
    Check(after.size() == afterOthers.size() + 1);
    return 0;
}
