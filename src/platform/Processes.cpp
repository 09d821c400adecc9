/*
 * Answers questions about processes and accounts by reading /proc and the user and group databases
 * at each call, with no state kept between calls. Failures come back as an empty result or false,
 * not as exceptions. Processes can end at any moment, so an id from GetProcessIds may already be
 * gone when the other functions look it up.
 */
#include "platform/Processes.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray ProcPath(std::uint32_t Pid, const char *Leaf)
{
    QByteArray P = "/proc/" + QByteArray::number(Pid);
    if (Leaf)
        P += Leaf;
    return P;
}

} // namespace

std::vector<std::uint32_t> GetProcessIds()
{
    std::vector<std::uint32_t> Ids;
    DIR *D = opendir("/proc");
    if (!D)
        return Ids;
    while (const dirent *E = readdir(D)) {
        // Only names that are numbers are processes; "self" or "meminfo" fail the conversion.
        const QByteArray Name(E->d_name);
        bool Ok = false;
        const uint Pid = Name.toUInt(&Ok);
        if (Ok && Pid > 0)
            Ids.push_back(Pid);
    }
    closedir(D);
    std::sort(Ids.begin(), Ids.end());
    return Ids;
}

QString GetProcessImagePath(std::uint32_t Pid)
{
    const QByteArray Link = ProcPath(Pid, "/exe");
    QByteArray Buf(4096, '\0');
    const ssize_t N = readlink(Link.constData(), Buf.data(), size_t(Buf.size()));
    // readlink adds no terminator and cuts long paths silently, so a result that fills all 4096
    // bytes may be incomplete and is refused.
    if (N <= 0 || N >= Buf.size())
        return QString();
    return QFile::decodeName(Buf.left(N));
}

bool GetProcessOwner(std::uint32_t Pid, std::uint32_t &Uid)
{
    if (Pid == 0)
        return false;
    struct stat St;
    // On failure Uid keeps the caller's value.
    if (stat(ProcPath(Pid, nullptr).constData(), &St) != 0)
        return false;
    Uid = St.st_uid;
    return true;
}

QString GetUserNameOfUid(std::uint32_t Uid)
{
    long Size = sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray Buf(Size > 0 ? Size : 16384, '\0');
    struct passwd Pw;
    struct passwd *Res = nullptr;
    // ERANGE means the entry did not fit. Starting from 16384 bytes, six doublings reach the limit
    // of 1048576.
    while (getpwuid_r(uid_t(Uid), &Pw, Buf.data(), size_t(Buf.size()), &Res) == ERANGE && Buf.size() < (1 << 20))
        Buf.resize(Buf.size() * 2);
    // pw_name points into Buf, so the text is converted before Buf goes.
    return Res && Res->pw_name ? QString::fromLocal8Bit(Res->pw_name) : QString();
}

std::uint32_t GetEffectiveUserId()
{
    return std::uint32_t(geteuid());
}

QStringList GetCurrentGroupNames()
{
    // getgroups may or may not include the effective group, so it is put first and repeated names
    // are dropped below.
    std::vector<gid_t> Groups(1, getegid());
    const int Count = getgroups(0, nullptr);
    if (Count > 0) {
        std::vector<gid_t> More(static_cast<size_t>(Count));
        const int Got = getgroups(Count, More.data());
        if (Got > 0)
            Groups.insert(Groups.end(), More.begin(), More.begin() + Got);
    }
    QStringList Names;
    long Size = sysconf(_SC_GETGR_R_SIZE_MAX);
    QByteArray Buf(Size > 0 ? Size : 16384, '\0');
    // Buf serves each group in turn; the name is copied out before the next lookup overwrites it.
    for (gid_t G : Groups) {
        struct group Gr;
        struct group *Res = nullptr;
        while (getgrgid_r(G, &Gr, Buf.data(), size_t(Buf.size()), &Res) == ERANGE && Buf.size() < (1 << 22))
            Buf.resize(Buf.size() * 2);
        if (Res && Res->gr_name) {
            const QString Name = QString::fromLocal8Bit(Res->gr_name);
            if (!Names.contains(Name))
                Names.append(Name);
        }
    }
    return Names;
}

void TerminateCurrentProcess(int ExitCode)
{
    // _Exit does not flush the C streams, so buffered output would be lost without this.
    std::fflush(nullptr);
    std::_Exit(ExitCode);
}
