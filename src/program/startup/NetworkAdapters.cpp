#include "program/startup/NetworkAdapters.h"

#include "platform/NetInterfaces.h"

#include <QStringList>

#include <limits>

namespace {

// Linux hardware types (ARPHRD_*) as interface types.
std::int32_t InterfaceType(const TNetInterface &Row)
{
    switch (Row.ArpType) {
    case 1: // Ethernet, also the wireless adapters
        return Row.Wireless ? IF_TYPE_IEEE80211 : IF_TYPE_ETHERNET_CSMACD;
    case 800: // IEEE 802.5
        return IF_TYPE_ISO88025_TOKENRING;
    case 512: // PPP
        return IF_TYPE_PPP;
    case 772: // loopback
        return IF_TYPE_SOFTWARE_LOOPBACK;
    case 768: // IP in IP
    case 769: // IPv6 in IPv6
    case 776: // IPv6 in IPv4
    case 778: // GRE
    case 65534: // tun
        return IF_TYPE_TUNNEL;
    default:
        return IF_TYPE_OTHER;
    }
}

// Linux operational states as the interface table's: 5 operational, 3 connecting (dormant),
// 2 disconnected, 0 not present; an interface whose driver does not track the state is
// connected (4) while it runs.
std::int32_t OperStatus(const TNetInterface &Row)
{
    if (Row.OperState == u"up")
        return IF_OPER_STATUS_OPERATIONAL;
    if (Row.OperState == u"dormant")
        return 3;
    if (Row.OperState == u"notpresent")
        return 0;
    if (Row.OperState == u"unknown" && Row.Running)
        return 4;
    return 2;
}

// The low 32 bits, as the interface table's counters hold them.
std::int32_t Counter(std::uint64_t Value)
{
    return std::int32_t(std::uint32_t(Value));
}

QString MacText(const QByteArray &Address)
{
    // An address of zeros is no address (the loopback interface has one).
    if (Address.count('\0') == Address.size())
        return QString();
    QStringList Parts;
    for (char B : Address)
        Parts.append(QStringLiteral("%1").arg(uint(quint8(B)), 2, 16, QChar(u'0')).toUpper());
    return Parts.join(u'-');
}

bool IsWiredOrWireless(const TAdapterInfo &A)
{
    return A.dwType == IF_TYPE_ETHERNET_CSMACD || A.dwType == IF_TYPE_ISO88025_TOKENRING || A.dwType == IF_TYPE_IEEE80211;
}

template <typename Qualifies>
QString FastestMac(const std::vector<TAdapterInfo> &Adapters, const Qualifies &Ok)
{
    const TAdapterInfo *Best = nullptr;
    for (const TAdapterInfo &A : Adapters) {
        if (!IsWiredOrWireless(A) || A.dwOperStatus != IF_OPER_STATUS_OPERATIONAL || !Ok(A))
            continue;
        // A later adapter must be strictly faster.
        if (!Best || A.dwSpeed > Best->dwSpeed)
            Best = &A;
    }
    return Best ? Best->bPhysAddr : QString();
}

} // namespace

bool Get_EthernetAdapterDetail(const std::vector<TNetInterface> &Rows, std::vector<TAdapterInfo> &AdapterDataFound)
{
    bool AnyAddress = false;
    for (const TNetInterface &Row : Rows)
        AnyAddress = AnyAddress || !Row.IPv4.empty();
    if (Rows.empty() || !AnyAddress)
        return false;
    AdapterDataFound.assign(Rows.size(), TAdapterInfo());
    for (size_t i = 0; i < Rows.size(); ++i) {
        const TNetInterface &Row = Rows[i];
        TAdapterInfo &A = AdapterDataFound[i];
        A.dwIndex = Row.Index;
        A.dwType = InterfaceType(Row);
        A.dwMtu = Row.Mtu;
        // A link faster than the field can hold shows its largest value rather than wrapping.
        A.dwSpeed = Row.Speed <= 0 ? 0
                    : Row.Speed > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                            : std::uint32_t(Row.Speed);
        A.bPhysAddr = MacText(Row.HardwareAddress);
        A.dwAdminStatus = Row.Up ? 1 : 2;
        A.dwOperStatus = OperStatus(Row);
        A.dwInUcastPkts = Counter(Row.RxPackets);
        A.dwInNUcastPkts = Counter(Row.RxMulticast);
        A.dwInDiscards = Counter(Row.RxDropped);
        A.dwInErrors = Counter(Row.RxErrors);
        A.dwInUnknownProtos = Counter(Row.RxNoHandler);
        A.dwOutUcastPkts = Counter(Row.TxPackets);
        A.dwOutDiscards = Counter(Row.TxDropped);
        A.dwOutErrors = Counter(Row.TxErrors);
        A.dwOutQLen = Counter(Row.TxQueueLen);
        A.bDescr = QString::fromLocal8Bit(Row.Name.left(256));
        if (!Row.IPv4.empty()) {
            // The rows keep their addresses in ascending order: the first is the one shown.
            A.sIpAddress = NetAddress4ToStr(Row.IPv4.front().Address);
            A.sIpMask = NetAddress4ToStr(Row.IPv4.front().Mask);
        }
    }
    return true;
}

bool Get_EthernetAdapterDetail(std::vector<TAdapterInfo> &AdapterDataFound)
{
    std::vector<TNetInterface> Rows;
    if (!GetNetInterfaces(Rows))
        return false;
    return Get_EthernetAdapterDetail(Rows, AdapterDataFound);
}

QString GetBestMACAddress(const std::vector<TAdapterInfo> &Adapters)
{
    return FastestMac(Adapters, [](const TAdapterInfo &A) {
        return !A.sIpAddress.trimmed().isEmpty() && !A.bPhysAddr.trimmed().isEmpty();
    });
}

QString GetBestMACAddress()
{
    std::vector<TAdapterInfo> Adapters;
    return Get_EthernetAdapterDetail(Adapters) ? GetBestMACAddress(Adapters) : QString();
}

QString GetMacForIP(const QString &IP, const std::vector<TAdapterInfo> &Adapters)
{
    return FastestMac(Adapters, [&](const TAdapterInfo &A) { return A.sIpAddress != IP && !A.bPhysAddr.isEmpty(); });
}

QString GetMacForIP(const QString &IP)
{
    std::vector<TAdapterInfo> Adapters;
    return Get_EthernetAdapterDetail(Adapters) ? GetMacForIP(IP, Adapters) : QString();
}
