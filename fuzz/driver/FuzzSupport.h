#pragma once
// Helpers of the fuzz targets that drive a real peer: one fuzz input cut into records, a bare
// loopback TCP client, and a private scratch folder for the life of the process.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fuzzsupport {

// A target's own check: a broken promise ends the run as a finding.
inline void Check(bool Ok)
{
    if (!Ok)
        std::abort();
}

// The time of one input's work, checked when it ends in the libFuzzer build (where nothing else
// shares the process's time): more than Ms is a finding, such as a pattern that backtracks.
class TTimeLimit
{
public:
    explicit TTimeLimit(int Ms) : FMs(Ms), FStart(std::chrono::steady_clock::now()) {}
    void Check() const
    {
#ifdef ZP_FUZZING
        if (std::chrono::steady_clock::now() - FStart >= std::chrono::milliseconds(FMs))
            std::abort();
#endif
    }

private:
    int FMs;
    std::chrono::steady_clock::time_point FStart;
};

// The application object of a target that needs an event loop or Qt's network; made once.
inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the process
}

// An input as records: a flag byte, a 16-bit little-endian length and that many bytes (cut short
// at the end of the input). Lets one input carry several messages that mutate one by one.
struct TRecord
{
    std::uint8_t Flags = 0;
    QByteArray Bytes;
};

inline std::vector<TRecord> Records(const uint8_t *Data, size_t Size, size_t MaxRecords = 64)
{
    std::vector<TRecord> out;
    size_t at = 0;
    while (at + 3 <= Size && out.size() < MaxRecords) {
        TRecord r;
        r.Flags = Data[at];
        const size_t len = size_t(Data[at + 1]) | size_t(Data[at + 2]) << 8;
        at += 3;
        const size_t take = std::min(len, Size - at);
        r.Bytes = QByteArray(reinterpret_cast<const char *>(Data + at), qsizetype(take));
        at += take;
        out.push_back(std::move(r));
    }
    return out;
}

// The record form of Bytes (the inverse of Records for one record).
inline QByteArray Record(std::uint8_t Flags, const QByteArray &Bytes)
{
    QByteArray r;
    r += char(Flags);
    r += char(Bytes.size() & 0xFF);
    r += char((Bytes.size() >> 8) & 0xFF);
    return r + Bytes;
}

// A blocking TCP client of 127.0.0.1.
class TLoopbackClient
{
public:
    explicit TLoopbackClient(std::uint16_t Port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(Port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (FFd >= 0 && ::connect(FFd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(FFd);
            FFd = -1;
        }
    }
    // Ends with a reset: thousands of connections a second leave no ports waiting in TIME_WAIT.
    ~TLoopbackClient()
    {
        if (FFd < 0)
            return;
        const linger l{1, 0};
        ::setsockopt(FFd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(FFd);
    }
    TLoopbackClient(const TLoopbackClient &) = delete;
    TLoopbackClient &operator=(const TLoopbackClient &) = delete;

    bool Connected() const { return FFd >= 0; }
    // False once the peer has closed.
    bool Send(const QByteArray &B)
    {
        return FFd >= 0 && ::send(FFd, B.constData(), size_t(B.size()), MSG_NOSIGNAL) == B.size();
    }
    void EndSending()
    {
        if (FFd >= 0)
            ::shutdown(FFd, SHUT_WR);
    }
    // Reads what arrives until the peer closes (true) or Ms pass (false); Answer gets the bytes.
    bool ReadUntilClosed(int Ms, QByteArray *Answer = nullptr)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
        char buf[4096];
        while (FFd >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{FFd, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0)
                continue;
            const ssize_t n = ::recv(FFd, buf, sizeof buf, 0);
            if (n <= 0)
                return true;
            if (Answer)
                Answer->append(buf, n);
        }
        return true;
    }

private:
    int FFd = -1;
};

// A scratch folder that lives as long as the process; in memory where the system has a place
// for it, so that the many small writes and syncs of a run cost no disk.
inline QString ScratchFolder()
{
    static const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                    : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/zp-fuzz-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    return dir.path();
}

// A socket listening on a free port of 127.0.0.1; -1 when none could be made.
inline int ListenLoopback(std::uint16_t &Port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    Port = ntohs(a.sin_port);
    return fd;
}

// Writes the input as the file Name in the scratch folder (replaced each time); its path. Only
// the owner may read or change it, as a file that may hold a password must be to be read at all.
inline QString ScratchFile(const QString &Name, const uint8_t *Data, size_t Size)
{
    const QString path = ScratchFolder() + u'/' + Name;
    QFile f(path);
    Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
          f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
          f.write(reinterpret_cast<const char *>(Data), qint64(Size)) == qint64(Size));
    return path;
}

} // namespace fuzzsupport
