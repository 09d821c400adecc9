/*
 * Records who owns each stored file, how large it is and who else was granted it, and answers
 * rights, listing and quota questions for one user and one root. Checks and changes are separate
 * calls: Put and Remove test neither rights nor quota, so a caller runs Find, MayUse and
 * WithinQuota first, between Begin and Commit. MayUse and WithinQuota take the record from Find as
 * given and do not read it again.
 */
#include "server/FileStoreRights.h"

#include "server/Database.h"


namespace zs {

// Grants do not refer to file_store_files, so a grant can name a path that has no owner record.
// The index on owner_id serves the sums in WithinQuota.
const char *const cFileStoreSchema = R"sql(
CREATE TABLE IF NOT EXISTS file_store_files (
    root TEXT NOT NULL,
    path TEXT NOT NULL,
    owner_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    bytes INTEGER NOT NULL,
    PRIMARY KEY (root, path)
);
CREATE INDEX IF NOT EXISTS file_store_files_owner ON file_store_files(owner_id);
CREATE TABLE IF NOT EXISTS file_store_grants (
    root TEXT NOT NULL,
    path TEXT NOT NULL,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    PRIMARY KEY (root, path, user_id)
);
)sql";

namespace {

// The smallest text above every key that begins with Prefix + "/": keys below a folder are the
// range [Prefix + "/", Prefix + "0").
QString RangeEnd(const QString &Folder)
{
    // In ASCII '0' directly follows '/', so for the folder "a/b" the range takes "a/b/c.txt" and
    // leaves out "a/b.txt" and "a/bc".
    return Folder + QLatin1Char('0');
}

} // namespace

TFileStoreRights::TFileStoreRights(TDatabase &Db, qint64 UserId, const QString &Root)
    : FDb(Db), FUserId(UserId), FRoot(Root)
{
}

TFileStoreRights::~TFileStoreRights() = default;

TStoredFile TFileStoreRights::Find(const QString &Key)
{
    TStatement St(FDb, QStringLiteral("SELECT owner_id, bytes FROM file_store_files WHERE root = ?1 AND path = ?2"));
    St.Bind(1, FRoot).Bind(2, Key);
    TStoredFile File;
    if (St.Step()) {
        File.Known = true;
        File.Owner = St.ColumnInt(0);
        File.Bytes = St.ColumnInt(1);
    }
    return File;
}

bool TFileStoreRights::MayUse(const QString &Key, const TStoredFile &File)
{
    // Known is tested first because an unrecorded file carries the default Owner 0; such a file
    // can only pass by a grant.
    if (File.Known && File.Owner == FUserId)
        return true;
    TStatement St(FDb, QStringLiteral("SELECT 1 FROM file_store_grants WHERE root = ?1 AND path = ?2 AND user_id = ?3"));
    St.Bind(1, FRoot).Bind(2, Key).Bind(3, FUserId);
    return St.Step();
}

void TFileStoreRights::Visible(const QString &Folder, QSet<QString> &Files, QSet<QString> &Folders)
{
    const QString Prefix = Folder.isEmpty() ? QString() : Folder + QLatin1Char('/');
    TStatement St(FDb, Folder.isEmpty()
                           ? QStringLiteral("SELECT path FROM file_store_files WHERE root = ?1 AND owner_id = ?2 "
                                            "UNION SELECT path FROM file_store_grants WHERE root = ?1 AND user_id = ?2")
                           : QStringLiteral("SELECT path FROM file_store_files WHERE root = ?1 AND owner_id = ?2 "
                                            "AND path >= ?3 AND path < ?4 UNION SELECT path FROM file_store_grants "
                                            "WHERE root = ?1 AND user_id = ?2 AND path >= ?3 AND path < ?4"));
    St.Bind(1, FRoot).Bind(2, FUserId);
    if (!Folder.isEmpty())
        St.Bind(3, Prefix).Bind(4, RangeEnd(Folder));
    while (St.Step()) {
        // With Folder "a", the key "a/d.txt" gives the file "d.txt" and "a/b/c.txt" gives the
        // folder "b". A rest that starts with a slash has no name at this level and is skipped.
        const QString Rest = St.ColumnText(0).mid(Prefix.size());
        const qsizetype Slash = Rest.indexOf(QLatin1Char('/'));
        if (Slash < 0)
            Files.insert(Rest);
        else if (Slash > 0)
            Folders.insert(Rest.left(Slash));
    }
}

bool TFileStoreRights::WithinQuota(qint64 Owner, const TStoredFile &File, int64_t NewBytes,
                                   const TFileStoreQuota &Quota)
{
    // The sums have no condition on the root: an owner's quota spans the files of all roots.
    TStatement St(FDb, QStringLiteral("SELECT count(*), COALESCE(sum(bytes), 0) FROM file_store_files WHERE owner_id = ?1"));
    St.Bind(1, Owner);
    int64_t Files = 0, Bytes = 0;
    if (St.Step()) {
        Files = St.ColumnInt(0);
        Bytes = St.ColumnInt(1);
    }
    // An overwritten file of this owner is already in both sums. With 3 files of 100 bytes in all,
    // one growing from 40 to 70 gives 3 files and 130 bytes; a new file of 70 gives 4 files and
    // 170 bytes.
    const bool Counted = File.Known && File.Owner == Owner;
    if (Counted)
        Bytes -= File.Bytes;
    else
        ++Files;
    return Files <= Quota.Files && Bytes + NewBytes <= Quota.Bytes;
}

void TFileStoreRights::Begin()
{
    FTransaction.emplace(FDb);
}

void TFileStoreRights::Commit()
{
    // Needs a Begin before it. If the commit throws, the transaction stays held until this object
    // goes.
    FTransaction->Commit();
    FTransaction.reset();
}

void TFileStoreRights::Put(const QString &Key, qint64 Owner, int64_t Bytes)
{
    // An overwrite changes the size alone: the recorded owner stays, even when Owner names another
    // user.
    TStatement St(FDb, QStringLiteral("INSERT INTO file_store_files (root, path, owner_id, bytes) VALUES (?1, ?2, ?3, ?4) "
                                      "ON CONFLICT (root, path) DO UPDATE SET bytes = excluded.bytes"));
    St.Bind(1, FRoot).Bind(2, Key).Bind(3, Owner).Bind(4, qint64(Bytes)).Run();
}

void TFileStoreRights::Remove(const QString &Key)
{
    TStatement Files(FDb, QStringLiteral("DELETE FROM file_store_files WHERE root = ?1 AND path = ?2"));
    Files.Bind(1, FRoot).Bind(2, Key).Run();
    // A later file of the same name is someone else's: the grants go with this one.
    TStatement Grants(FDb, QStringLiteral("DELETE FROM file_store_grants WHERE root = ?1 AND path = ?2"));
    Grants.Bind(1, FRoot).Bind(2, Key).Run();
}

} // namespace zs
