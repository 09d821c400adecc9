/*
 * Checks what identifies a computer and its accounts: the MAC address picked from the adapter
 * table, and the user, domain and administrator rights of a process. Row makes synthetic
 * interfaces and Adapters turns them into the table, so the rules for picking an address are
 * tested without depending on the hardware. ThisComputersAdapters then asks the real system.
 * ProcessUser points KRB5_CONFIG at its own files for the whole process and puts the old value
 * back at its end. OtherAccounts starts this same program again under another account and reads
 * its answers line by line.
 */
#include "StartupTestSupport.h"

#include "program/startup/AccountIdentity.h"
#include "program/startup/NetworkAdapters.h"

#include "platform/NetInterfaces.h"
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// One interface as the system would report it. Speed is in bit/s, with -1 for unknown; a null
// Address leaves the interface without IPv4.
TNetInterface Row(int Index, const char *Name, int ArpType, const QByteArray &Mac, const char *State,
                  std::int64_t Speed, const char *Address = nullptr, bool Wireless = false)
{
    TNetInterface R;
    R.Index = Index;
    R.Name = Name;
    R.ArpType = ArpType;
    R.Wireless = Wireless;
    R.Mtu = 1500;
    R.Speed = Speed;
    R.HardwareAddress = Mac;
    R.OperState = QString::fromLatin1(State);
    // Only the exact state "up" sets the two flags; "unknown", "dormant" and "down" leave both
    // false.
    R.Up = R.Running = R.OperState == u"up";
    if (Address) {
        const QStringList Parts = QString::fromLatin1(Address).split('.');
        std::uint32_t A = 0;
        for (const QString &P : Parts)
            A = (A << 8) | P.toUInt();
        R.IPv4.push_back({A, 0xFFFFFF00u});
    }
    return R;
}

const QByteArray MacA = QByteArray::fromHex("0a1b2c3d4e5f");
const QByteArray MacB = QByteArray::fromHex("a0b1c2d3e4f5");
const QByteArray MacC = QByteArray::fromHex("001122334455");
// Six zero bytes, unlike the empty array of the tunnel rows: both must come out as an empty text.
const QByteArray LoopMac = QByteArray(6, '\0');

std::vector<TAdapterInfo> Adapters(const std::vector<TNetInterface> &Rows)
{
    std::vector<TAdapterInfo> A;
    // EXPECT and not ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(Get_EthernetAdapterDetail(Rows, A));
    return A;
}

} // namespace

TEST(MachineIdentity, AdapterTableFromRows)
{
    TNetInterface Wifi = Row(3, "wlan0", 1, MacB, "up", 300000000, "192.0.2.20", true);
    Wifi.RxPackets = 0x1'0000'0005ull; // the table keeps the low 32 bits
    Wifi.TxQueueLen = 1000;
    Wifi.IPv4.insert(Wifi.IPv4.begin(), TNetAddress4{0x0A000001u, 0xFF000000u});
    const std::vector<TNetInterface> Rows = {
        Row(1, "lo", 772, LoopMac, "unknown", -1, "127.0.0.1"),
        Row(2, "eth0", 1, MacA, "up", 100000000, "192.0.2.10"),
        Wifi,
        Row(4, "tun0", 65534, QByteArray(), "unknown", -1, "10.8.0.2"),
        Row(5, "eth1", 1, MacC, "down", 10000000000, nullptr),
    };
    const std::vector<TAdapterInfo> A = Adapters(Rows);
    ASSERT_EQ(A.size(), 5u);
    // The type follows from ArpType and Wireless: 772 gives 24, 1 gives 6, 1 with Wireless gives
    // 71, and 65534 gives 131.
    EXPECT_EQ(A[0].dwType, 24);
    EXPECT_EQ(A[0].bPhysAddr, ""); // the loopback's address of zeros is none
    EXPECT_EQ(A[0].sIpAddress, "127.0.0.1");
    EXPECT_EQ(A[1].dwType, 6);
    EXPECT_EQ(A[1].bPhysAddr, "0A-1B-2C-3D-4E-5F");
    // Six pairs of digits and five hyphens.
    EXPECT_EQ(A[1].bPhysAddr.size(), 17);
    // State "up" gives 5 here and 1 for the administrative status; "down" gives 2 for both, as
    // eth1 shows.
    EXPECT_EQ(A[1].dwOperStatus, 5);
    EXPECT_EQ(A[1].dwAdminStatus, 1);
    EXPECT_EQ(A[1].dwSpeed, 100000000u);
    EXPECT_EQ(A[1].sIpMask, "255.255.255.0");
    EXPECT_EQ(A[1].bDescr, "eth0");
    EXPECT_EQ(A[1].dwMtu, 1500);
    EXPECT_EQ(A[2].dwType, 71);
    EXPECT_EQ(A[2].sIpAddress, "10.0.0.1"); // the first of the addresses in order
    EXPECT_EQ(A[2].sIpMask, "255.0.0.0");
    EXPECT_EQ(A[2].dwInUcastPkts, 5);
    EXPECT_EQ(A[2].dwOutQLen, 1000);
    EXPECT_EQ(A[3].dwType, 131);
    EXPECT_EQ(A[3].bPhysAddr, "");
    EXPECT_EQ(A[4].dwOperStatus, 2);
    EXPECT_EQ(A[4].dwAdminStatus, 2);
    // The speed stops at the largest 32-bit value; cut to its low 32 bits, 10000000000 would read
    // as 1410065408.
    EXPECT_EQ(A[4].dwSpeed, 0xFFFFFFFFu); // 10 Gbit/s does not wrap around
    EXPECT_EQ(A[4].sIpAddress, "");
    for (const TAdapterInfo &I : A) {
        // The length stays 0 even where bPhysAddr holds an address, so it cannot tell whether
        // there is one.
        EXPECT_EQ(I.dwPhysAddrLen, 0);
        EXPECT_EQ(I.dwInOctets, 0);
    }

    // No interface, or no IPv4 address anywhere: no table.
    std::vector<TAdapterInfo> None;
    EXPECT_FALSE(Get_EthernetAdapterDetail({}, None));
    // A row without an address is dropped from no table, as eth1 above shows; the table fails only
    // when no row has one.
    EXPECT_FALSE(Get_EthernetAdapterDetail({Row(2, "eth0", 1, MacA, "up", 1000)}, None));
}

TEST(MachineIdentity, BestMacAddress)
{
    // A connected Wi-Fi adapter at 300 Mbit/s beats a wired one at 100 Mbit/s.
    EXPECT_EQ(GetBestMACAddress(Adapters({Row(2, "eth0", 1, MacA, "up", 100000000, "192.0.2.10"),
                                          Row(3, "wlan0", 1, MacB, "up", 300000000, "192.0.2.20", true)})),
              "A0-B1-C2-D3-E4-F5");
    // Equal speeds: the first in the table.
    EXPECT_EQ(GetBestMACAddress(Adapters({Row(2, "eth0", 1, MacA, "up", 100000000, "192.0.2.10"),
                                          Row(3, "eth1", 1, MacC, "up", 100000000, "192.0.2.11")})),
              "0A-1B-2C-3D-4E-5F");
    // Unknown speeds count as 0: still the first.
    EXPECT_EQ(GetBestMACAddress(Adapters({Row(2, "eth0", 1, MacA, "up", -1, "192.0.2.10"),
                                          Row(3, "eth1", 1, MacC, "up", -1, "192.0.2.11")})),
              "0A-1B-2C-3D-4E-5F");
    // Loopback and tunnels only: nothing.
    EXPECT_EQ(GetBestMACAddress(Adapters({Row(1, "lo", 772, LoopMac, "unknown", -1, "127.0.0.1"),
                                          Row(4, "tun0", 65534, QByteArray(), "unknown", -1, "10.8.0.2")})),
              "");
    // Down, or without an address: never the best.
    EXPECT_EQ(GetBestMACAddress(Adapters({Row(1, "lo", 772, LoopMac, "unknown", -1, "127.0.0.1"),
                                          Row(2, "eth0", 1, MacA, "down", 1000000000, "192.0.2.10"),
                                          Row(3, "eth1", 1, MacC, "up", 1000000000)})),
              "");
}

TEST(MachineIdentity, MacForAnAddress)
{
    const std::vector<TAdapterInfo> A = Adapters({Row(1, "lo", 772, LoopMac, "unknown", -1, "127.0.0.1"),
                                                   Row(2, "eth0", 1, MacA, "up", 1000000000, "192.0.2.10"),
                                                   Row(3, "eth1", 1, MacC, "up", 100000000),
                                                   Row(4, "wlan0", 1, MacB, "dormant", 300000000, "192.0.2.20", true)});
    // The adapter with that very address is left out; one without an address may win.
    EXPECT_EQ(GetMacForIP("192.0.2.10", A), "00-11-22-33-44-55");
    // No adapter has this address, so none is left out and eth0 wins with 1 Gbit/s.
    EXPECT_EQ(GetMacForIP("198.51.100.1", A), "0A-1B-2C-3D-4E-5F");
    EXPECT_EQ(GetBestMACAddress(A), "0A-1B-2C-3D-4E-5F");
}

TEST(MachineIdentity, ThisComputersAdapters)
{
    std::vector<TNetInterface> Rows;
    ASSERT_TRUE(GetNetInterfaces(Rows));
    std::vector<TAdapterInfo> A;
    if (!Get_EthernetAdapterDetail(A))
        GTEST_SKIP() << "no IPv4 address on this computer";
    // The interfaces are read twice, so this holds only while none appears or goes away between
    // the two calls.
    ASSERT_EQ(A.size(), Rows.size());
    bool SawLoopback = false;
    for (size_t i = 0; i < A.size(); ++i) {
        if (i > 0) {
            // Strictly ascending, so no index occurs twice either.
            EXPECT_LT(A[i - 1].dwIndex, A[i].dwIndex);
        }
        if (A[i].dwType == 24) {
            SawLoopback = true;
            EXPECT_EQ(A[i].sIpAddress, "127.0.0.1");
            EXPECT_EQ(A[i].sIpMask, "255.0.0.0");
            EXPECT_EQ(A[i].bPhysAddr, "");
        }
    }
    EXPECT_TRUE(SawLoopback);
    // The best address is one of the table's, in the table's form.
    const QString Best = GetBestMACAddress();
    EXPECT_EQ(Best, GetBestMACAddress(A));
    if (!Best.isEmpty()) {
        // An empty answer is valid: a computer whose only address is the loopback's has no
        // candidate.
        EXPECT_EQ(Best.size(), 17);
    }
}

TEST(MachineIdentity, ProcessUser)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    QFile Conf(Dir.filePath("krb5.conf"));
    ASSERT_TRUE(Conf.open(QIODevice::WriteOnly));
    Conf.write("[libdefaults]\n  default_realm = ZEPHRO.TEST\n");
    Conf.close();
    const QByteArray OldConf = qgetenv("KRB5_CONFIG");
    // Kept apart from the value, since qgetenv returns an empty array both for an unset variable
    // and for an empty one.
    const bool HadConf = qEnvironmentVariableIsSet("KRB5_CONFIG");
    qputenv("KRB5_CONFIG", QFile::encodeName(Conf.fileName()));

    // Filled beforehand, so the checks show that a successful call overwrites both.
    QString Domain = "old", User = "old";
    EXPECT_TRUE(GetProcessUser(std::uint32_t(getpid()), Domain, User));
    EXPECT_EQ(User, GetUserNameOfUid(GetEffectiveUserId()));
    EXPECT_FALSE(User.isEmpty());
    EXPECT_EQ(Domain, "ZEPHRO.TEST");
    // Process 1 belongs to the superuser.
    if (GetProcessUser(1, Domain, User)) {
        // Checked only after success, because a failed call leaves the previous name in User.
        EXPECT_EQ(User, GetUserNameOfUid(0));
    }

    // Without a configured realm the domain is empty.
    QFile Empty(Dir.filePath("empty.conf"));
    ASSERT_TRUE(Empty.open(QIODevice::WriteOnly));
    Empty.close();
    qputenv("KRB5_CONFIG", QFile::encodeName(Empty.fileName()));
    EXPECT_TRUE(GetProcessUser(std::uint32_t(getpid()), Domain, User));
    EXPECT_EQ(Domain, "");

    // A failure must leave the outputs alone. The second number, 2147483632, lies far above the
    // 4194304 process ids that Linux allows.
    Domain = User = "kept";
    EXPECT_FALSE(GetProcessUser(0, Domain, User));
    EXPECT_FALSE(GetProcessUser(0x7FFFFFF0u, Domain, User)); // no such process
    EXPECT_EQ(User, "kept");
    if (HadConf)
        qputenv("KRB5_CONFIG", OldConf);
    else
        qunsetenv("KRB5_CONFIG");
}

TEST(MachineIdentity, Administrator)
{
    const QStringList Groups = GetCurrentGroupNames();
    EXPECT_FALSE(Groups.isEmpty());
    // For other accounts the answer depends on their groups, so it is not checked here;
    // OtherAccounts covers both outcomes.
    if (GetEffectiveUserId() == 0) {
        EXPECT_TRUE(IsWindowsAdmin());
    }
}

namespace {

// This test program run as the user "nobody" with the given supplementary groups (the test runs
// as the superuser, which may start it so).
void RunAsNobody(THelperProcess &Helper, const std::vector<gid_t> &Groups)
{
    // The caller has made sure that the user exists. The ids are copied out because getpwnam's
    // result is static storage, and so that the child needs no lookup between fork and exec.
    const passwd *Nobody = getpwnam("nobody");
    const uid_t Uid = Nobody->pw_uid;
    const gid_t Gid = Nobody->pw_gid;
    Helper.Process().setChildProcessModifier([Uid, Gid, Groups] {
        // The user id goes last: once it is given up, the process may no longer change its groups.
        // An empty list drops the superuser's supplementary groups. If a step fails, the child
        // ends before the program could run with too many rights.
        if (setgroups(Groups.size(), Groups.data()) != 0 || setgid(Gid) != 0 || setuid(Uid) != 0)
            _exit(97);
    });
}

} // namespace

TEST(MachineIdentity, OtherAccounts)
{
    if (GetEffectiveUserId() != 0 || !getpwnam("nobody"))
        GTEST_SKIP() << "needs the superuser and the user nobody";
    const QString Self = QCoreApplication::applicationFilePath();
    {
        // The modifier is passed in as a callback because it takes effect only when set before the
        // process starts.
        THelperProcess Helper(Self, "admin", {}, {}, [](THelperProcess &H) { RunAsNobody(H, {}); });
        EXPECT_EQ(Helper.ReadLine(), "0");
    }
    // Not every system has this group. The account is the same as above, so the changed answer
    // comes from the process's groups alone.
    if (const group *Sudo = getgrnam("sudo")) {
        THelperProcess Helper(Self, "admin", {}, {}, [&](THelperProcess &H) { RunAsNobody(H, {Sudo->gr_gid}); });
        EXPECT_EQ(Helper.ReadLine(), "1");
    }
    // The owner of another user's process.
    THelperProcess Waiting(Self, "wait", {}, {}, [](THelperProcess &H) { RunAsNobody(H, {}); });
    // Once this line arrives, the child has changed its user and started the program, so the owner
    // read below is the final one.
    ASSERT_EQ(Waiting.ReadLine(), "ready");
    QString Domain, User;
    EXPECT_TRUE(GetProcessUser(std::uint32_t(Waiting.Process().processId()), Domain, User));
    EXPECT_EQ(User, "nobody");
    EXPECT_EQ(Waiting.Finish(), 0);
}
