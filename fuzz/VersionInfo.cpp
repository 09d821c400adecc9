// The version-information reader on arbitrary bytes, both as a version block and as a whole file
// (ELF or PE): every lookup either answers or finds nothing; no read leaves the data.
#include "package/foundation/ZpVersionInfo.h"
#include "platform/StringList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

// Only holds the name; the input run creates the file, and the destructor removes it at a normal
// exit.
struct TFile
{
    // The process id keeps fuzzers running side by side from overwriting each other's input.
    QString Path = (QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
                   QStringLiteral("/zpfuzz-version-%1").arg(::getpid());
    ~TFile() { QFile::remove(Path); }
};

const QString &FilePath()
{
    // Built on the first call and destroyed at exit. An abort skips that, so the file with the
    // failing bytes stays on disk.
    static const TFile file;
    return file.Path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    static const char *const paths[] = {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904E4\\CompanyName",
                                        "\\StringFileInfo\\040504E2\\FileVersion", "\\a\\b\\c\\d\\e\\f\\g"};
    for (const char *path : paths) {
        QByteArray value;
        QString text;
        // The size counts only when the lookup succeeds: a value longer than the whole block could
        // not have come from it.
        if (VersionQueryValue(bytes, QString::fromLatin1(path), value) && value.size() > bytes.size())
            std::abort();
        VersionQueryString(bytes, QString::fromLatin1(path), text);
    }

    const QString file = FilePath();
    {
        // The inner scope closes the file, which flushes it, before the readers below open it by
        // name.
        QFile f(file);
        // Without truncation a shorter input would keep the tail of the one before it.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(bytes);
    }
    if (ReadVersionResource(file).size() > 0xFFFF)
        std::abort();
    TZpVersionInfo info;
    info.SetFilename(file);
    (void)info.CompanyName();
    (void)info.BuildFlags();
    (void)info.FileVersion()->AsString();
    (void)info.FixedInfo()->CreationDate();
    (void)info.FixedInfo()->FileOperatingSystem();
    // At most four translations are tried, indexes 0 to 3, so an input that declares many cannot
    // make the run long.
    for (int i = 0; i < info.TranslationIDs()->Count() && i < 4; ++i) {
        info.SetTranslationIDIndex(i);
        (void)info.ProductName();
    }
    return 0;
}
