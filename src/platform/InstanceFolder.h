#pragma once
// A working folder of this process's own below a folder that every running instance of the
// program shares. The folder ("<pid>-<tag>") is held by an advisory lock on its lock file
// ("<pid>-<tag>.lock" beside it) for as long as the process runs; the system drops the lock when
// the process ends, however it ends. A folder whose lock no process holds belongs to an instance
// that has ended: any instance may remove it. So one instance never empties another's files,
// whatever the process table says about which instances run.
#include <QString>

class TInstanceFolder
{
public:
    TInstanceFolder() = default;
    // Releases the folder (see Release).
    ~TInstanceFolder();
    TInstanceFolder(const TInstanceFolder &) = delete;
    TInstanceFolder &operator=(const TInstanceFolder &) = delete;

    // Makes Parent (private, 0700) and this process's folder below it, and holds its lock. True
    // when the folder is this process's; Why says otherwise. A folder claimed before is released
    // first.
    bool Claim(const QString &Parent, QString *Why = nullptr);
    // Removes the folder with all it holds, then its lock file; nothing happens when none is held.
    void Release();
    // The claimed folder, without a trailing "/"; empty when none is held.
    const QString &Path() const { return FPath; }

    // Removes below Parent the folders of instances that have ended and the lock files left
    // without a folder; the number of folders removed. Folders still held, and every entry that
    // is not an instance folder or its lock file, stay.
    static int RemoveStale(const QString &Parent);
    // True for the name of an instance folder or of its lock file.
    static bool IsInstanceEntry(const QString &Name);

private:
    QString FPath;
    int FLockFd = -1;
};
