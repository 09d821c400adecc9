#pragma once
// The network adapters of the computer with their hardware (MAC) addresses, for the diagnostics
// and for the modules' question about the local MAC address.
#include <QString>

#include <cstdint>
#include <vector>

struct TNetInterface;

// One network interface.
struct TAdapterInfo
{
    std::int32_t dwIndex = 0;
    std::int32_t dwType = 0;       // IANA ifType: 6 Ethernet, 9 token ring, 71 IEEE 802.11, 24 loopback ...
    std::int32_t dwMtu = 0;
    std::uint32_t dwSpeed = 0;     // bits per second
    std::int32_t dwPhysAddrLen = 0; // not filled
    QString bPhysAddr;             // "0A-1B-2C-3D-4E-5F"; empty when the interface has none
    std::int32_t dwAdminStatus = 0; // 1 up, 2 down
    std::int32_t dwOperStatus = 0;  // 5 operational
    std::int32_t dwLastChange = 0;  // not filled
    std::int32_t dwInOctets = 0;    // not filled
    std::int32_t dwInUcastPkts = 0, dwInNUcastPkts = 0, dwInDiscards = 0, dwInErrors = 0, dwInUnknownProtos = 0;
    std::int32_t dwOutOctets = 0; // not filled
    std::int32_t dwOutUcastPkts = 0, dwOutNUcastPkts = 0, dwOutDiscards = 0, dwOutErrors = 0, dwOutQLen = 0;
    std::int32_t dwDescrLen = 0; // not filled
    QString bDescr;              // the interface's name
    QString sIpAddress;          // the first IPv4 address in dotted form; empty when none
    QString sIpMask;
};

// Interface types (IANA ifType) that the routines use.
inline constexpr std::int32_t IF_TYPE_OTHER = 1;
inline constexpr std::int32_t IF_TYPE_ETHERNET_CSMACD = 6;
inline constexpr std::int32_t IF_TYPE_ISO88025_TOKENRING = 9;
inline constexpr std::int32_t IF_TYPE_PPP = 23;
inline constexpr std::int32_t IF_TYPE_SOFTWARE_LOOPBACK = 24;
inline constexpr std::int32_t IF_TYPE_IEEE80211 = 71;
inline constexpr std::int32_t IF_TYPE_TUNNEL = 131;
inline constexpr std::int32_t IF_OPER_STATUS_OPERATIONAL = 5;

// One entry per network interface of the computer, in the order of their indexes; false when the
// interfaces cannot be read or no interface has an IPv4 address.
bool Get_EthernetAdapterDetail(std::vector<TAdapterInfo> &AdapterDataFound);
// The same from given interface rows.
bool Get_EthernetAdapterDetail(const std::vector<TNetInterface> &Rows, std::vector<TAdapterInfo> &AdapterDataFound);

// The MAC text of the fastest operational wired or wireless adapter that has an IPv4 address;
// the first of equally fast ones; empty when none.
QString GetBestMACAddress();
QString GetBestMACAddress(const std::vector<TAdapterInfo> &Adapters);
// The same among the adapters whose address differs from IP (with or without an address).
QString GetMacForIP(const QString &IP);
QString GetMacForIP(const QString &IP, const std::vector<TAdapterInfo> &Adapters);
