#include "program/startup/uZipExtract.h"

#include "program/startup/ZephroEnvironment.h"

#include "package/foundation/ZpZipArchive.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Moves every file of Source's tree to the same place below Target, replacing files there.
bool MoveTree(const QString &Source, const QString &Target)
{
    QDir From(Source);
    QDirIterator It(Source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString File = It.next();
        const QString Relative = From.relativeFilePath(File);
        const QString To = QDir(Target).filePath(Relative);
        if (!QDir().mkpath(QFileInfo(To).absolutePath()))
            return false;
        // rename() replaces the old file in one step; a reader sees the old or the new one.
        if (std::rename(QFile::encodeName(File).constData(), QFile::encodeName(To).constData()) != 0)
            return false;
    }
    QDirIterator Dirs(Source, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (Dirs.hasNext())
        QDir().mkpath(QDir(Target).filePath(From.relativeFilePath(Dirs.next())));
    return true;
}

} // namespace

namespace {

bool Extract(const std::function<std::unique_ptr<TZpZIPArchive>()> &OpenArchive, const QString &Folder)
{
    const QString Target = Folder.isEmpty() ? xDirMain : Folder;
    if (!QDir().mkpath(Target))
        return false;
    // Beside the target, on the same file system, so that the files are renamed into place.
    QTemporaryDir Work(QDir(Target).filePath(QStringLiteral(".zpextract-XXXXXX")));
    if (!Work.isValid())
        return false;
    bool Ok = true;
    try {
        const std::unique_ptr<TZpZIPArchive> Archive = OpenArchive();
        TZpZIPArchive &Zip = *Archive;
        // What the entries really unpack to counts too, not only what the directory declares.
        Zip.SetUnpackLimit(cZipExtractMaxUnpacked);
        const int Count = Zip.ItemsCount();
        std::int64_t Unpacked = 0;
        for (int i = 0; i < Count; ++i)
            Unpacked += Zip.Items(i).CFH.UnCompressedSize;
        if (Unpacked > cZipExtractMaxUnpacked)
            return false;
        for (int i = 0; i < Count; ++i) {
            try {
                Zip.SaveItemToDisk(i, Work.path());
            } catch (const Exception &) {
                Ok = false; // the following entries are still tried
            }
        }
    } catch (const Exception &) {
        return false;
    }
    return Ok && MoveTree(Work.path(), Target);
}

} // namespace

bool ZipExtract(const QString &ArchiveFileName, const QString &Folder)
{
    return Extract([&] { return std::make_unique<TZpZIPArchive>(ArchiveFileName); }, Folder);
}

bool ZipExtract(int ArchiveHandle, const QString &Folder)
{
    return Extract([&] { return std::make_unique<TZpZIPArchive>(ArchiveHandle); }, Folder);
}
