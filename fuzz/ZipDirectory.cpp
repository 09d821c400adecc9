// The ZIP reader on arbitrary archive bytes: opening, listing, entry times and extraction to
// a stream and to a folder either work or raise the reader's and the inflater's exceptions;
// nothing is ever written outside the destination folder.
#include "package/foundation/ZpZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

// A folder of this process, removed when the run ends.
struct TRoot
{
    // Memory-backed when the machine has it: every run writes the archive anew.
    QString Path = (QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
                   QStringLiteral("/zpfuzz-zip-%1").arg(::getpid());
    TRoot() { QDir().mkpath(Path); }
    ~TRoot() { QDir(Path).removeRecursively(); }
};

const QString &Root()
{
    static const TRoot root;
    return root.Path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString root = Root();
    const QString archive = root + QStringLiteral("/a.zip");
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QString dest = root + QStringLiteral("/d/e");
    try {
        TZpZIPArchive zip(archive, true);
        const int count = zip.ItemsCount();
        for (int i = 0; i < count && i < 16; ++i) {
            (void)zip.ItemFilePathName(i);
            const TZpZIPArchive::TItem &item = zip.Items(i);
            (void)item.GetUnicodeName();
            try {
                (void)item.GetLastModDateTime();
                (void)item.GetLastModificationTime();
                (void)item.GetLastAccessTime();
                (void)item.GetCreationTime();
            } catch (const EZIPArchive &) {
            }
            try {
                TBytesStream out;
                zip.SaveItemToStream(i, &out);
                if (i < 4)
                    zip.SaveItemToDisk(i, dest);
            } catch (const Exception &) {
            }
        }
    } catch (const Exception &) {
    }
    if (!QFileInfo::exists(root + QStringLiteral("/d")) && QDir(root).count() == 3) // ".", ".." and the archive
        return 0;
    // Only the archive and the destination may exist below the root.
    const QStringList top = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : top)
        if (name != QLatin1String("a.zip") && name != QLatin1String("d"))
            std::abort();
    const QStringList below = QDir(root + QStringLiteral("/d")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : below)
        if (name != QLatin1String("e"))
            std::abort();
    QDir(root + QStringLiteral("/d")).removeRecursively();
    return 0;
}
