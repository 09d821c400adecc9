#pragma once
// Who may use which file of the file store. A file remembers the user who wrote it; its owner and
// the users a grant names may read, overwrite and delete it (grants are filled where a file is
// linked to a record). A file the store has no record of (written before files had owners) is
// nobody's until a grant names someone. Each owner's files count against a quota of bytes and of
// files. Files are keyed by root and by their path below it, folder names and the file name
// joined with "/".
#include "server/Database.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace zs {

struct TFileStoreQuota
{
    int64_t Bytes = int64_t(4096) * 1024 * 1024;
    int64_t Files = 10000;
};

struct TStoredFile
{
    bool Known = false; // the store has a record of the file
    qint64 Owner = 0;
    int64_t Bytes = 0;
};

class TFileStoreRights
{
public:
    TFileStoreRights(TDatabase &Db, qint64 UserId, const QString &Root);
    // Ends a transaction left open by an error.
    ~TFileStoreRights();
    TFileStoreRights(const TFileStoreRights &) = delete;
    TFileStoreRights &operator=(const TFileStoreRights &) = delete;

    qint64 UserId() const { return FUserId; }

    TStoredFile Find(const QString &Key);
    // The caller owns the file or a grant names the caller.
    bool MayUse(const QString &Key, const TStoredFile &File);
    // The names directly below Folder (a key prefix; empty for the root) that the caller may read:
    // files, and folders that hold such a file somewhere below them.
    void Visible(const QString &Folder, QSet<QString> &Files, QSet<QString> &Folders);
    // Whether Owner stays within the quota when File (Bytes 0 and not Known for a new one) becomes
    // NewBytes long.
    bool WithinQuota(qint64 Owner, const TStoredFile &File, int64_t NewBytes, const TFileStoreQuota &Quota);

    // Changes go in one transaction that holds the database's write lock, so that two sessions
    // cannot both pass the quota with their last free bytes.
    void Begin();
    void Commit();
    void Put(const QString &Key, qint64 Owner, int64_t Bytes);
    // The record and the file's grants.
    void Remove(const QString &Key);

private:
    TDatabase &FDb;
    qint64 FUserId;
    QString FRoot;
    std::optional<TTransaction> FTransaction;
};

// The tables of owners and grants (part of the server's schema).
extern const char *const cFileStoreSchema;

} // namespace zs
