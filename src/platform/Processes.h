#pragma once
// The processes of the machine as /proc shows them, the account that owns a process, the groups
// of this process, and the hard end of this process.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The ids of the running processes, in ascending order.
std::vector<std::uint32_t> GetProcessIds();
// The full path of a process's program file (/proc/<pid>/exe); empty when it cannot be read,
// for instance for a process of another user.
QString GetProcessImagePath(std::uint32_t Pid);
// The user id that owns a process (the owner of /proc/<pid>); false when there is no such
// process.
bool GetProcessOwner(std::uint32_t Pid, std::uint32_t &Uid);
// The account name of a user id from the password database; empty when it has none.
QString GetUserNameOfUid(std::uint32_t Uid);
// The effective user id of this process.
std::uint32_t GetEffectiveUserId();
// The names of this process's effective and supplementary groups (a group without a name is
// left out).
QStringList GetCurrentGroupNames();
// Ends this process at once with the exit code: no destructors, no exit handlers; the standard
// streams are flushed first.
[[noreturn]] void TerminateCurrentProcess(int ExitCode);
