// The server's file store behind its server method on arbitrary parameter lists: the client's
// list as the wire carries it becomes the method's parameters, the store carries the request out
// and the outputs go back into the list. Whatever the names, folders, offsets and data, the store
// answers without raising, and nothing outside its folder is written, removed or made, also
// through the links planted in it that point outside.
#include "driver/FuzzSupport.h"

#include "driver/FuzzServerMethod.h"

#include "server/FileStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

using fuzzsupport::Check;

const QByteArray cCanary = "outside the store";

struct TPlace
{
    QString Store = fuzzsupport::ScratchFolder() + QStringLiteral("/store");
    QString Outside = fuzzsupport::ScratchFolder() + QStringLiteral("/outside");
    std::unique_ptr<zs::TFileStore> FileStore;

    TPlace()
    {
        QDir().mkpath(Store);
        QDir().mkpath(Outside);
        QFile canary(Outside + QStringLiteral("/canary.txt"));
        Check(canary.open(QIODevice::WriteOnly) && canary.write(cCanary) == cCanary.size());
        canary.close();
        FileStore = std::make_unique<zs::TFileStore>(Store);
        Plant();
    }
    // Links inside a root that lead out of the store: a folder and a file.
    void Plant()
    {
        for (const char *root : {"soubor_fs", "ZephroTest"}) {
            const QByteArray dir = QFile::encodeName(Store + u'/' + QLatin1String(root));
            (void)::symlink("../../outside", (dir + "/ven").constData());
            (void)::symlink("../../outside/canary.txt", (dir + "/canary.txt").constData());
        }
    }
    // What the store wrote is removed now and then, so that it does not grow without end.
    void Clear()
    {
        for (const char *root : {"soubor_fs", "ZephroTest"}) {
            QDir dir(Store + u'/' + QLatin1String(root));
            for (const QFileInfo &e : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
                if (e.isSymLink())
                    continue;
                if (e.isDir())
                    QDir(e.absoluteFilePath()).removeRecursively();
                else
                    QFile::remove(e.absoluteFilePath());
            }
        }
    }
    // The scratch folder holds the store and the outside folder only, and the outside folder
    // its one unchanged file.
    void CheckOutside() const
    {
        Check(QDir(fuzzsupport::ScratchFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) ==
              QStringList({QStringLiteral("outside"), QStringLiteral("store")}));
        Check(QDir(Outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) ==
              QStringList{QStringLiteral("canary.txt")});
        QFile canary(Outside + QStringLiteral("/canary.txt"));
        Check(canary.open(QIODevice::ReadOnly) && canary.readAll() == cCanary);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TPlace place;
    const std::unique_ptr<TRudeParamList> list = fuzzsupport::ClientParams(data, size);
    if (!list)
        return 0;
    fuzzsupport::RunServerMethod(*list, false, [&](TRudeIOServerMethodResultSet *, TZpParams *Params) {
        place.FileStore->Handle(Params);
    });
    place.CheckOutside();
    static unsigned runs = 0;
    if (++runs % 2000 == 0) {
        place.Clear();
        place.Plant();
    }
    return 0;
}
