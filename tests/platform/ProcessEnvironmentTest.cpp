/*
 * Compares what the platform functions report about processes, the command line and network
 * interfaces with facts known from elsewhere: getpid, getgrgid, Qt's argument list and the fixed
 * properties of the loopback interface. The tests share no state, and they need a computer that
 * has an interface named lo with an IPv4 address.
 */
#include "platform/CommandLine.h"
#include "platform/Folders.h"
#include "platform/NetInterfaces.h"
#include "platform/Processes.h"
#include "platform/PrintQt.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <grp.h>
#include <unistd.h>

TEST(Processes, ThisProcess)
{
    const std::uint32_t Self = std::uint32_t(getpid());
    const std::vector<std::uint32_t> Ids = GetProcessIds();
    // The order is part of the result, and binary_search on the next line is valid only on a
    // sorted list.
    EXPECT_TRUE(std::is_sorted(Ids.begin(), Ids.end()));
    EXPECT_TRUE(std::binary_search(Ids.begin(), Ids.end(), Self));
    EXPECT_EQ(GetProcessImagePath(Self), GetProgramFileName());
    // Linux never gives out process ids this high, so this stands for a process that does not
    // exist.
    EXPECT_EQ(GetProcessImagePath(0x7FFFFFF0u), "");

    std::uint32_t Uid = 12345;
    ASSERT_TRUE(GetProcessOwner(Self, Uid));
    EXPECT_EQ(Uid, GetEffectiveUserId());
    EXPECT_FALSE(GetProcessOwner(0, Uid));
    EXPECT_FALSE(GetProcessOwner(0x7FFFFFF0u, Uid));
    EXPECT_EQ(GetUserNameOfUid(0), "root");
    EXPECT_EQ(GetUserNameOfUid(GetEffectiveUserId()), GetCurrentUserName());

    const group *G = getgrgid(getegid());
    ASSERT_NE(G, nullptr);
    EXPECT_TRUE(GetCurrentGroupNames().contains(QString::fromLocal8Bit(G->gr_name)));
}

TEST(Processes, CommandLine)
{
    EXPECT_EQ(ParamStr(0), GetProgramFileName());
    const QStringList Args = ParamList();
    EXPECT_EQ(ParamCount(), Args.size());
    if (!Args.isEmpty()) {
        EXPECT_EQ(ParamStr(1), Args.front());
    }
    // An index past either end gives an empty string, not an error.
    EXPECT_EQ(ParamStr(ParamCount() + 1), "");
    EXPECT_EQ(ParamStr(-1), "");
    // Qt's own view lacks the test framework's switches, which it took out; the rest agrees.
    for (const QString &A : QCoreApplication::arguments().mid(1)) {
        EXPECT_TRUE(Args.contains(A)) << A.toStdString();
    }
    // Nothing to hide: nothing is written.
    EXPECT_EQ(HideCommandLineValues({}), 0);
    // No argument starts with this switch, so the count stays 0 and the arguments read back
    // unchanged.
    EXPECT_EQ(HideCommandLineValues({"/zz-no-such-switch:"}), 0);
    EXPECT_EQ(ParamList(), Args);
}

TEST(NetInterfaces, ThisComputer)
{
    std::vector<TNetInterface> Rows;
    ASSERT_TRUE(GetNetInterfaces(Rows));
    ASSERT_FALSE(Rows.empty());
    const auto Loopback = std::find_if(Rows.begin(), Rows.end(), [](const TNetInterface &R) { return R.Name == "lo"; });
    ASSERT_NE(Loopback, Rows.end());
    EXPECT_EQ(Loopback->ArpType, 772);
    EXPECT_TRUE(Loopback->Up);
    EXPECT_FALSE(Loopback->Wireless);
    EXPECT_GT(Loopback->Mtu, 0);
    ASSERT_FALSE(Loopback->IPv4.empty());
    EXPECT_EQ(NetAddress4ToStr(Loopback->IPv4.front().Address), "127.0.0.1");
    EXPECT_EQ(NetAddress4ToStr(Loopback->IPv4.front().Mask), "255.0.0.0");
    // Strictly ascending, so this also proves that no index appears twice.
    for (size_t i = 1; i < Rows.size(); ++i) {
        EXPECT_LT(Rows[i - 1].Index, Rows[i].Index);
    }
    for (const TNetInterface &R : Rows)
        for (size_t i = 1; i < R.IPv4.size(); ++i) {
            EXPECT_LT(R.IPv4[i - 1].Address, R.IPv4[i].Address);
        }
    // The highest byte is the first number: C0 is 192, then 00, 02 and 01 give 0, 2 and 1.
    EXPECT_EQ(NetAddress4ToStr(0xC0000201u), "192.0.2.1");
}
