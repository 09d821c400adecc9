#pragma once
// The network interfaces of the machine as Linux reports them (/sys/class/net, the IPv4
// addresses from getifaddrs), one row per interface, for the machine-identity routines.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct TNetAddress4
{
    std::uint32_t Address = 0; // host byte order
    std::uint32_t Mask = 0;
};

struct TNetInterface
{
    int Index = 0;           // the interface index
    QByteArray Name;         // "eth0"
    int ArpType = 0;         // ARPHRD_* (1 Ethernet, 772 loopback, ...)
    bool Wireless = false;   // /sys/class/net/<if>/wireless exists
    int Mtu = 0;
    std::int64_t Speed = -1; // bits per second; -1 when the driver does not tell
    QByteArray HardwareAddress; // as many bytes as the interface's address length; may be empty
    QString OperState;       // "up", "down", "dormant", "unknown" ...
    bool Up = false;         // administratively up (IFF_UP)
    bool Running = false;    // IFF_RUNNING
    std::uint64_t RxPackets = 0, RxMulticast = 0, RxDropped = 0, RxErrors = 0, RxNoHandler = 0;
    std::uint64_t TxPackets = 0, TxDropped = 0, TxErrors = 0, TxQueueLen = 0;
    std::vector<TNetAddress4> IPv4; // in ascending order of address
};

// Fills one row per interface in ascending order of index; false when the interfaces cannot be
// listed.
bool GetNetInterfaces(std::vector<TNetInterface> &Interfaces);
// "192.0.2.1" for an address in host byte order.
QString NetAddress4ToStr(std::uint32_t Address);
