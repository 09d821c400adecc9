// The server's file store behind its server method on arbitrary parameter lists: the client's
// list as the wire carries it becomes the method's parameters, the store carries the request out
// for one of two users of its database (bit 1 of the first byte picks the second) and the outputs
// go back into the list. Whatever the names, folders, offsets and data, the store answers without
// raising; nothing outside its folder is written, removed or made, also through the links
// planted in it that point outside; the first user's private file stays as it was for the second
// user, who may change only the file granted to them; and no user holds more than the quota.
#include "driver/FuzzSupport.h"

#include "driver/FuzzServerMethod.h"

#include "server/Database.h"
#include "server/FileStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <memory>
#include <unistd.h>

namespace {

using fuzzsupport::Check;

const QByteArray cCanary = "outside the store";
const QByteArray cPrivate = "soukromé první uživatelky";
constexpr qint64 cFirstUser = 1, cSecondUser = 2;

bool WriteFile(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
}

QByteArray ReadFile(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

qint64 QueryInt(zs::TDatabase &Db, const QString &Sql)
{
    zs::TStatement St(Db, Sql);
    return St.Step() ? St.ColumnInt(0) : -1;
}

struct TPlace
{
    QString Store = fuzzsupport::ScratchFolder() + QStringLiteral("/store");
    QString Outside = fuzzsupport::ScratchFolder() + QStringLiteral("/outside");
    QString DbFolder = fuzzsupport::ScratchFolder() + QStringLiteral("/db");
    zs::TFileStoreLimits Limits;
    std::unique_ptr<zs::TFileStore> FileStore;
    std::unique_ptr<zs::TDatabase> Db;

    TPlace()
    {
        QDir().mkpath(Store);
        QDir().mkpath(Outside);
        QDir().mkpath(DbFolder);
        Check(WriteFile(Outside + QStringLiteral("/canary.txt"), cCanary));
        // Small quotas and limits, so that inputs reach them.
        Limits.Quota.Bytes = 64 * 1024;
        Limits.Quota.Files = 12;
        Limits.MaxWholeTransfer = 48 * 1024;
        Limits.MaxPart = 16 * 1024;
        FileStore = std::make_unique<zs::TFileStore>(Store, Limits);
        Db = zs::TDatabase::Open(DbFolder + QStringLiteral("/store.sqlite"), true);
        Db->InitSchema();
        Db->Exec(QStringLiteral("INSERT OR IGNORE INTO users (id, login) VALUES (1, 'novakova'), (2, 'svoboda')"));
        Plant();
    }
    // Links inside a root (and inside each user's own test folder) that lead out of the store: a
    // folder and a file; the first user's private file and the one granted to the second.
    void Plant()
    {
        for (const char *root : {"soubor_fs", "ZephroTest", "ZephroTest/1", "ZephroTest/2"}) {
            const QString dir = Store + u'/' + QLatin1String(root);
            QDir().mkpath(dir);
            const QByteArray up = std::strchr(root, '/') ? "../../../" : "../../";
            (void)::symlink((up + "outside").constData(), QFile::encodeName(dir + QStringLiteral("/ven")).constData());
            (void)::symlink((up + "outside/canary.txt").constData(), QFile::encodeName(dir + QStringLiteral("/canary.txt")).constData());
        }
        Check(WriteFile(Store + QStringLiteral("/soubor_fs/privat.txt"), cPrivate));
        const QByteArray shared = "sdílený";
        Check(WriteFile(Store + QStringLiteral("/soubor_fs/sdileny.txt"), shared));
        Db->Exec(QStringLiteral(
            "INSERT OR REPLACE INTO file_store_files (root, path, owner_id, bytes) VALUES "
            "('soubor_fs', 'privat.txt', 1, %1), ('soubor_fs', 'sdileny.txt', 1, %2);"
            "INSERT OR REPLACE INTO file_store_grants (root, path, user_id) VALUES ('soubor_fs', 'sdileny.txt', 2)")
                     .arg(cPrivate.size())
                     .arg(shared.size()));
    }
    // The first user's private file: its bytes and its owner's record.
    std::pair<QByteArray, qint64> Private()
    {
        return {ReadFile(Store + QStringLiteral("/soubor_fs/privat.txt")),
                QueryInt(*Db, QStringLiteral("SELECT owner_id FROM file_store_files WHERE root = 'soubor_fs' AND "
                                             "path = 'privat.txt'"))};
    }
    // What the second user did leaves the first user's private file and its record as they were
    // (once the first user has removed it, the name is free for anyone); no owner holds more than
    // the quota allows.
    void CheckRights(qint64 Caller, const std::pair<QByteArray, qint64> &Before)
    {
        if (Caller == cSecondUser && Before.second == cFirstUser)
            Check(Private() == Before);
        zs::TStatement St(*Db, QStringLiteral("SELECT count(*), COALESCE(sum(bytes), 0) FROM file_store_files GROUP BY owner_id"));
        while (St.Step())
            Check(St.ColumnInt(0) <= Limits.Quota.Files && St.ColumnInt(1) <= Limits.Quota.Bytes);
    }
    // What the store wrote is removed now and then, so that it does not grow without end.
    void Clear()
    {
        Db->Exec(QStringLiteral("DELETE FROM file_store_files; DELETE FROM file_store_grants"));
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
              QStringList({QStringLiteral("db"), QStringLiteral("outside"), QStringLiteral("store")}));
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
    const qint64 caller = (data[0] & 2) ? cSecondUser : cFirstUser;
    const std::pair<QByteArray, qint64> before = caller == cSecondUser ? place.Private() : std::pair<QByteArray, qint64>();
    fuzzsupport::RunServerMethod(*list, false, [&](TRudeIOServerMethodResultSet *, TZpParams *Params) {
        place.FileStore->Handle(Params, zs::TFileStoreCaller{caller, place.Db.get()});
    });
    place.CheckOutside();
    place.CheckRights(caller, before);
    static unsigned runs = 0;
    if (++runs % 2000 == 0) {
        place.Clear();
        place.Plant();
    }
    return 0;
}
