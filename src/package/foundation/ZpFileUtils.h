#pragma once
// Work in one folder: make sure it exists (or create it), copy files in and out, delete files.
// Also the folder of the running program, and the network-drive helpers of the module interface.
//
// Copies are all-or-nothing: the data goes to a temporary file beside the target, which is
// renamed into place only when complete. Deleting removes one directory entry: a symbolic link
// is removed itself, never what it points to, and a folder is never deleted.
//
// Mapped network drives do not exist here: ReconnectDrive answers "connected" and
// ConnectTimeoutIsPossible "no". Granting folder rights to all users is deliberately not done.
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"

#include <QString>

#include <memory>

ZP_DECLARE_EXCEPTION(EZpDirectory, Exception);
ZP_DECLARE_EXCEPTION(EZpDirectoryNotExists, EZpDirectory);
ZP_DECLARE_EXCEPTION(EZpDirectoryDirNotExists, EZpDirectoryNotExists);
ZP_DECLARE_EXCEPTION(EZpDirectoryFileNotExists, EZpDirectoryNotExists);
ZP_DECLARE_EXCEPTION(EZpDirectoryOperationError, EZpDirectory);

class TZpDirectory : public TObject
{
    ZP_CLASSNAME(TZpDirectory)
public:
    // Stores the folder without one trailing delimiter; nothing is checked yet.
    TZpDirectory(const QString &DirectoryPath, bool CanCreate);

    const QString &DirectoryPath() const { return FDirectoryPath; }
    bool CanCreate() const { return FCanCreate; }

    // Deletes FileName of this folder. A missing file raises EZpDirectoryFileNotExists unless
    // MissingFileIsOk; a file that cannot be deleted raises EZpDirectoryOperationError.
    void DeleteFile(const QString &FileName, bool MissingFileIsOk);
    // Copies SourceFileName of SourceDirectory into this folder as DestFileName (the same name
    // when empty); an existing target is replaced only with CanOwerwrite. Raises
    // EZpDirectoryOperationError, with the system's reason, when the copy fails.
    void CopyFileFrom(const QString &SourceDirectory, const QString &SourceFileName, const QString &DestFileName,
                      bool CanOwerwrite);
    // Kept for the callers; does nothing: access rights are not widened to every local user.
    void SetRightsToAnyUser();

private:
    // Raises EZpDirectoryDirNotExists when the folder is missing and may not (or cannot) be
    // created; creates it with its parents otherwise.
    void CheckDirectoryExistence();
    void iCopyFile(const QString &SourceFilePath, const QString &DestFilePath, bool CanOwerwrite);
    void iCopyFileTo(const QString &SourceFileName, const QString &DestFilePath, bool CanOwerwrite);
    QString FilePath(const QString &FileName) const;

    QString FDirectoryPath;
    bool FCanCreate;
};

class TZpCurrentProcessDir : public TObject
{
    ZP_CLASSNAME(TZpCurrentProcessDir)
public:
    // The folder of the running program file, with a trailing delimiter.
    QString DirectoryPath() const;
    // A folder object for it, owned by the caller.
    std::unique_ptr<TZpDirectory> GetDirectory(bool CanCreate) const;
};

// Created when the package loads, freed when it unloads.
extern TZpCurrentProcessDir *CurrentProcessDir;

// Whether reaching the drive of DrivePath may hang on a lost network connection: never here.
bool ConnectTimeoutIsPossible(const QString &DrivePath);
// Reconnects a remembered network drive: nothing to reconnect here, so true.
bool ReconnectDrive(const QString &DrivePath, HWND DlgOwnerWindowHandle, bool CanBeInteractive);
