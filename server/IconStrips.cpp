/*
 * Loads the icon strips from a folder into a database table, so that they can be served by queries
 * without the files. DefaultIconStripFolder picks the folder and SeedIconStrips reads one file per
 * known size, storing them all in one transaction.
 */
#include "server/IconStrips.h"

#include "server/Database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zs {

namespace {

const int cSourceSizes[] = {12, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 32, 33, 36, 40,
                            48, 60, 64, 66, 68, 70, 72, 73, 76, 80, 86, 88, 89, 96, 112, 128, 160, 192};

const char *const cTable = R"sql(
CREATE TABLE IF NOT EXISTS icon_strips (
    size INTEGER PRIMARY KEY,
    data BLOB NOT NULL,
    hash TEXT NOT NULL,
    changed TEXT NOT NULL
);
)sql";

} // namespace

QString DefaultIconStripFolder()
{
    // Beside the program in the build, in share/zephro/icons once installed.
    const QDir Program(QCoreApplication::applicationDirPath());
    const QString Beside = Program.filePath(QStringLiteral("icons"));
    const QString Installed = QDir::cleanPath(Program.filePath(QStringLiteral("../share/zephro/icons")));
    // The installed folder is taken only when it exists and the one beside the program does not;
    // when neither exists, the path beside the program is returned.
    return !QFileInfo(Beside).isDir() && QFileInfo(Installed).isDir() ? Installed : Beside;
}

int SeedIconStrips(TDatabase &Db, const QString &Folder)
{
    Db.Exec(QString::fromUtf8(cTable));
    int Stored = 0;
    TTransaction Tr(Db);
    for (const int Size : cSourceSizes) {
        const QString Name = QDir(Folder).filePath(QStringLiteral("i%1").arg(Size));
        QFile File(Name);
        // A size whose file is missing or cannot be opened is passed over and not counted; a strip
        // stored earlier for it stays in the table.
        if (!File.open(QIODevice::ReadOnly))
            continue;
        const QByteArray Png = File.readAll();
        // These eight bytes are the PNG signature. The throw leaves before the commit, so strips
        // already put in this run are not committed either.
        if (!Png.startsWith("\x89PNG\r\n\x1a\n"))
            throw EDatabase(QStringLiteral("%1 is not a PNG file").arg(Name));
        // The hash as text that can hold no line break: the clients read the hash up to the
        // first one.
        const QString Hash = QString::fromLatin1(QCryptographicHash::hash(Png, QCryptographicHash::Md5).toHex());
        const QString Changed = QFileInfo(File).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        TStatement Put(Db, QStringLiteral("INSERT OR REPLACE INTO icon_strips (size, data, hash, changed) "
                                          "VALUES (?1, ?2, ?3, ?4)"));
        Put.Bind(1, qint64(Size)).BindBlob(2, Png).Bind(3, Hash).Bind(4, Changed).Run();
        ++Stored;
    }
    Tr.Commit();
    return Stored;
}

} // namespace zs
