/*
 * Builds a table of the machine's network interfaces from the kernel's interface list, the
 * attributes under /sys/class/net and the IPv4 addresses from getifaddrs. GetNetInterfaces first
 * collects indexes and names, then fills each row from sysfs, then attaches addresses by interface
 * index and finally sorts both levels. The small readers turn missing or unreadable attributes
 * into defaults, so one odd driver does not fail the whole call. Addresses are held in host byte
 * order, which is the form NetAddress4ToStr expects.
 */
#include "platform/NetInterfaces.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
// net/if.h before the kernel's header, which then leaves out what libc defines.
#include <net/if.h>
#include <linux/wireless.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray ReadSysFile(const QByteArray &Interface, const char *Leaf, bool &Ok)
{
    QFile F(QStringLiteral("/sys/class/net/%1/%2").arg(QString::fromLocal8Bit(Interface), QLatin1String(Leaf)));
    Ok = F.open(QIODevice::ReadOnly);
    if (!Ok)
        return QByteArray();
    // sysfs ends its values with a line break, which would get in the way of parsing and
    // comparing.
    const QByteArray Data = F.readAll().trimmed();
    // Attributes that the driver cannot answer fail on reading.
    Ok = F.error() == QFileDevice::NoError;
    return Data;
}

std::int64_t ReadSysNumber(const QByteArray &Interface, const char *Leaf, std::int64_t Default, int Base = 10)
{
    bool Ok = false;
    const QByteArray Text = ReadSysFile(Interface, Leaf, Ok);
    if (!Ok)
        return Default;
    // The prefix is cut off before parsing: "0x1003" is read as 1003 in base 16, which is 4099.
    if (Base == 16 && Text.startsWith("0x"))
        return std::int64_t(Text.mid(2).toULongLong(&Ok, 16));
    const std::int64_t V = Text.toLongLong(&Ok, Base);
    return Ok ? V : Default;
}

std::uint64_t ReadCounter(const QByteArray &Interface, const char *Leaf)
{
    // An unreadable or negative value becomes 0, so a counter cannot turn into a huge unsigned
    // number.
    const std::int64_t V = ReadSysNumber(Interface, Leaf, 0);
    return V > 0 ? std::uint64_t(V) : 0;
}

// Expects pairs of hex digits between colons: "00:1a:2b:3c:4d:5e" gives six bytes. One part that
// is not exactly two hex digits makes the whole result empty, and so does empty text.
QByteArray ParseHardwareAddress(const QByteArray &Text)
{
    QByteArray Bytes;
    for (const QByteArray &Part : Text.split(':')) {
        bool Ok = false;
        const uint B = Part.toUInt(&Ok, 16);
        if (!Ok || Part.size() != 2)
            return QByteArray();
        Bytes.append(char(B));
    }
    return Bytes;
}

// The bit rate of a wireless link through the wireless-extension request; -1 when unknown.
std::int64_t WirelessBitRate(const QByteArray &Interface)
{
    // The socket only serves as a handle for the ioctl; nothing is sent through it.
    const int S = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (S < 0)
        return -1;
    iwreq Req;
    std::memset(&Req, 0, sizeof Req);
    // Copying at most IFNAMSIZ - 1 bytes into the zeroed request keeps the name terminated.
    std::strncpy(Req.ifr_name, Interface.constData(), IFNAMSIZ - 1);
    const int R = ioctl(S, SIOCGIWRATE, &Req);
    close(S);
    return R == 0 && Req.u.bitrate.value > 0 ? std::int64_t(Req.u.bitrate.value) : -1;
}

} // namespace

bool GetNetInterfaces(std::vector<TNetInterface> &Interfaces)
{
    Interfaces.clear();
    struct if_nameindex *List = if_nameindex();
    // Failing to list the interfaces is the only case that answers false; the table is then empty.
    if (!List)
        return false;
    // The list ends with an entry of index 0 and a null name. Names are copied because the list is
    // freed before the rows are filled.
    for (struct if_nameindex *I = List; I->if_index != 0 && I->if_name; ++I) {
        TNetInterface Row;
        Row.Index = int(I->if_index);
        Row.Name = QByteArray(I->if_name);
        Interfaces.push_back(std::move(Row));
    }
    if_freenameindex(List);

    for (TNetInterface &Row : Interfaces) {
        const QByteArray &N = Row.Name;
        bool Ok = false;
        Row.ArpType = int(ReadSysNumber(N, "type", 0));
        Row.Wireless = QDir(QStringLiteral("/sys/class/net/%1/wireless").arg(QString::fromLocal8Bit(N))).exists();
        Row.Mtu = int(ReadSysNumber(N, "mtu", 0));
        const std::int64_t Mbits = ReadSysNumber(N, "speed", -1);
        // sysfs gives megabits per second: 1000 becomes 1000000000. Zero, a negative value or an
        // unreadable file becomes -1 for unknown.
        Row.Speed = Mbits > 0 ? Mbits * 1000000 : -1;
        // Wireless links that report no speed in sysfs are asked through the ioctl instead.
        if (Row.Speed < 0 && Row.Wireless)
            Row.Speed = WirelessBitRate(N);
        const int AddrLen = int(ReadSysNumber(N, "addr_len", 0));
        Row.HardwareAddress = ParseHardwareAddress(ReadSysFile(N, "address", Ok));
        // The address is kept only if it could be read and the interface has a positive address
        // length; longer text is cut to that length.
        if (!Ok || AddrLen <= 0)
            Row.HardwareAddress.clear();
        else if (Row.HardwareAddress.size() > AddrLen)
            Row.HardwareAddress.truncate(AddrLen);
        Row.OperState = QString::fromLatin1(ReadSysFile(N, "operstate", Ok));
        const std::int64_t Flags = ReadSysNumber(N, "flags", 0, 16);
        Row.Up = Flags & IFF_UP;
        Row.Running = Flags & IFF_RUNNING;
        Row.RxPackets = ReadCounter(N, "statistics/rx_packets");
        Row.RxMulticast = ReadCounter(N, "statistics/multicast");
        Row.RxDropped = ReadCounter(N, "statistics/rx_dropped");
        Row.RxErrors = ReadCounter(N, "statistics/rx_errors");
        Row.RxNoHandler = ReadCounter(N, "statistics/rx_nohandler");
        Row.TxPackets = ReadCounter(N, "statistics/tx_packets");
        Row.TxDropped = ReadCounter(N, "statistics/tx_dropped");
        Row.TxErrors = ReadCounter(N, "statistics/tx_errors");
        Row.TxQueueLen = ReadCounter(N, "tx_queue_len");
    }

    ifaddrs *Addrs = nullptr;
    // If this call fails, the rows simply have no IPv4 addresses and the function still answers
    // true.
    if (getifaddrs(&Addrs) == 0) {
        for (ifaddrs *A = Addrs; A; A = A->ifa_next) {
            // ifa_addr can be null for an interface without an address, so it is tested before the
            // family is read.
            if (!A->ifa_addr || A->ifa_addr->sa_family != AF_INET || !A->ifa_name)
                continue;
            // Gives 0 if the interface has gone meanwhile. No row has index 0, so such an address
            // is skipped below.
            const unsigned Index = if_nametoindex(A->ifa_name);
            auto It = std::find_if(Interfaces.begin(), Interfaces.end(),
                                   [&](const TNetInterface &R) { return R.Index == int(Index); });
            if (It == Interfaces.end())
                continue;
            TNetAddress4 Addr;
            Addr.Address = ntohl(reinterpret_cast<const sockaddr_in *>(A->ifa_addr)->sin_addr.s_addr);
            if (A->ifa_netmask)
                Addr.Mask = ntohl(reinterpret_cast<const sockaddr_in *>(A->ifa_netmask)->sin_addr.s_addr);
            It->IPv4.push_back(Addr);
        }
        freeifaddrs(Addrs);
    }
    for (TNetInterface &Row : Interfaces)
        std::sort(Row.IPv4.begin(), Row.IPv4.end(),
                  [](const TNetAddress4 &A, const TNetAddress4 &B) { return A.Address < B.Address; });
    // Sorted by index so that the order of the rows does not depend on how the system listed them.
    std::sort(Interfaces.begin(), Interfaces.end(),
              [](const TNetInterface &A, const TNetInterface &B) { return A.Index < B.Index; });
    return true;
}

QString NetAddress4ToStr(std::uint32_t Address)
{
    // Takes the bytes from the highest down: 0xC0A8010A gives 192, 168, 1 and 10.
    return QStringLiteral("%1.%2.%3.%4")
        .arg((Address >> 24) & 0xFF)
        .arg((Address >> 16) & 0xFF)
        .arg((Address >> 8) & 0xFF)
        .arg(Address & 0xFF);
}
