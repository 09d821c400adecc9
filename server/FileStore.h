#pragma once
// The server's file store: named roots over a folder, folders below them and files in the
// folders, driven by the DIR_ parameters of one server method. Every path the client sends is
// walked from the root's descriptor one name at a time without following links, so neither a
// crafted name nor a link placed inside the store can reach a file outside it. Who may use a file
// is decided per file (FileStoreRights.h); "ZephroTest" is a scratch folder of each user's own.
#include "server/FileStoreRights.h"

#include <QString>
#include <cstdint>

class TZpParams;

namespace zs {

class TDatabase;

// Result codes of ours in DIR_RESULT (0 is success; -999 and -1 are the client's own).
enum TFileStoreResult : int32_t {
    fsrOk = 0,
    fsrBadRequest = 1,   // unknown action, missing or unreadable parameter
    fsrNoRights = 2,     // the root or the file is not the caller's (as a query without a grant)
    fsrUnknownRoot = 3,  // DIR_NAME is not a root of this store
    fsrBadPath = 4,      // refused folder or file name, or a link in the way
    fsrNotFound = 5,     // no such file or folder (or it is not a file)
    fsrBadRange = 6,     // offset, length or size out of range
    fsrTooLarge = 7,     // over the configured limit
    fsrIoError = 8,      // the operating system refused (disk full, rights, ...)
    fsrInternal = 9,     // anything unexpected (logged)
    fsrOverQuota = 10    // the owner's files would exceed their quota of bytes or files
};

struct TFileStoreLimits {
    // Sizes and offsets travel as 32-bit signed integers.
    int64_t MaxFileSize = 2147483647;
    // READ and WRITE move the whole file in one message.
    int64_t MaxWholeTransfer = 64 * 1024 * 1024;
    // READPART length and WRITEPART data (the client moves parts of 1 MiB).
    int64_t MaxPart = 16 * 1024 * 1024;
    TFileStoreQuota Quota;
};

// The user a request is carried out for, with the database that holds the files' owners and
// grants. Without a database (the store's own tests of its paths) every file is the caller's and
// no quota applies.
struct TFileStoreCaller {
    qint64 UserId = 0;
    TDatabase *Db = nullptr;
};

class TFileStore {
public:
    // Folder holds one sub-folder per root; the roots "soubor_fs" and "ZephroTest" are created
    // when missing. Throws Exception when the folder cannot be used.
    explicit TFileStore(const QString &Folder, const TFileStoreLimits &Limits = TFileStoreLimits());
    static bool IsDirRequest(const TZpParams *Params);   // the request carries DIR_ACTION
    // Carries out one request: reads the DIR_ inputs, sets DIR_RESULT (0 ok, else an error code
    // of ours), DIR_ERROR (Czech text) and DIR_DATA. Never throws for bad input; never leaves a
    // half-written file (whole writes go to a temporary file and are renamed into place).
    // Safe to call from several threads at once (each caller with a database connection of its own).
    void Handle(TZpParams *Params, const TFileStoreCaller &Caller = TFileStoreCaller()) const;

    const QString &Folder() const { return FFolder; }

private:
    QString FFolder;
    TFileStoreLimits FLimits;
};

} // namespace zs
