/*
 * Finds the read-only icon strips, copies the newer ones into a cache and points the package
 * core's loader at a folder. The normal path needs DiskDirLib set and created first, and seeds
 * before it sets the loader. The early path copies nothing and reads the strips in place.
 */
#include "program/startup/ZephroIconStrips.h"

#include "program/startup/ZephroEnvironment.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageListLoader.h"
#include "platform/Folders.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString ShippedIconStripFolder()
{
    const QDir Program(GetProgramDirectory());
    // The first existing folder wins; for a program in /opt/z/bin the second candidate is cleaned
    // to /opt/z/share/zephro/icons.
    for (const QString &Candidate : {Program.filePath(QStringLiteral("icons")),
                                     Program.filePath(QStringLiteral("../share/zephro/icons"))})
        if (QFileInfo(Candidate).isDir())
            return QDir::cleanPath(Candidate);
    return QString();
}

int SeedIconStripCache(const QString &ShippedFolder, const QString &CacheFolder)
{
    // An empty QDir path means the current directory, so empty names must stop here.
    if (ShippedFolder.isEmpty() || CacheFolder.isEmpty())
        return 0;
    int Copied = 0;
    for (const int Size : cImageListSourceSizes) {
        const QString Name = QStringLiteral("i%1").arg(Size);
        const QFileInfo Shipped(QDir(ShippedFolder).filePath(Name));
        const QFileInfo Cached(QDir(CacheFolder).filePath(Name));
        // Equal times count as current.
        if (!Shipped.isFile() || (Cached.exists() && Cached.lastModified() >= Shipped.lastModified()))
            continue;
        QFile In(Shipped.filePath());
        if (!In.open(QIODevice::ReadOnly))
            continue;
        // Written whole or not at all: another instance may read the cache meanwhile.
        QSaveFile Out(Cached.filePath());
        // Any failure skips this size only; an uncommitted QSaveFile leaves the old cached file
        // untouched.
        if (!Out.open(QIODevice::WriteOnly) || Out.write(In.readAll()) < 0 || !CommitSaveFile(Out))
            continue;
        ++Copied;
    }
    return Copied;
}

void SetupZephroIconStrips()
{
    SeedIconStripCache(ShippedIconStripFolder(), DiskDirLib);
    GetZpCore()->SetupImageListLoader(DiskDirLib + u'/', QStringLiteral("i"), QString(), nullptr, nullptr);
}

void SetupIconStripsForEarlyBox()
{
    // Leaving here also keeps a late call from repeating SetupFontAndPPI.
    if (!GetZpCore()->ImageListLoaderCachePath().isEmpty())
        return;
    SetupFontAndPPI();
    const QString Shipped = ShippedIconStripFolder();
    if (!Shipped.isEmpty())
        GetZpCore()->SetupImageListLoader(Shipped + u'/', QStringLiteral("i"), QString(), nullptr, nullptr);
}
