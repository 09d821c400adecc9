/*
 * Checks the host command table in both directions, code to name and name to code, with loops that
 * run up to TCSCMDCount. The total, the byte size of a code and the size of five prefix groups are
 * pinned, so adding or renaming a command means updating these numbers.
 */
#include "package/visual/ZpFrame.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(HostCommands, EveryNameRoundTripsThroughItsCode)
{
    QSet<QString> seen;
    for (int i = 0; i < TCSCMDCount; ++i) {
        const QString name = Code2FCECMD(TCSCMD(i));
        ASSERT_FALSE(name.isEmpty()) << i;
        // Lookup ignores ASCII case, so two names differing only in case would collide.
        EXPECT_FALSE(seen.contains(name.toUpper())) << "duplicate name " << name.toStdString();
        seen.insert(name.toUpper());
        // A failed lookup gives 0, which is also the code of cmdNone.
        EXPECT_EQ(int(FCECMD2Code(name)), i) << name.toStdString();
    }
    EXPECT_EQ(TCSCMDCount, 151);
    EXPECT_EQ(sizeof(TCSCMD), 1u);
}

TEST(HostCommands, PrefixGroupsHaveTheirSizes)
{
    struct Case { const char *prefix; int count; };
    // These groups add up to 145 of the 151 commands; cmdNone, cmdCustom and cmdOSVER belong to
    // none.
    const Case cases[] = {{"cmdApp", 81}, {"cmdMod", 48}, {"cmdDB", 9}, {"cmdDoc", 4}, {"cmdLang", 3}};
    for (const Case &c : cases) {
        int n = 0;
        for (int i = 0; i < TCSCMDCount; ++i)
            n += QString::fromLatin1(TCSCMDstr[i]).startsWith(QLatin1String(c.prefix)) ? 1 : 0;
        EXPECT_EQ(n, c.count) << c.prefix;
    }
}

TEST(HostCommands, NameLookup)
{
    struct Case { QString text; int code; };
    const Case cases[] = {
        {"cmdDBRefresh", 63},
        {"CMDDBREFRESH", 63},
        {"cmddbrefresh", 63},
        {"cmdDBRefresh 12", 0},   // parameters must be split off first
        {" cmdDBRefresh", 0},
        {"", 0},
        {"cmdNobody", 0},
        {"cmdCustom", 150},
        {"cmdOSVER", 62},
        {"cmdAppURL", 149},
        {QString::fromUtf8("cmdDBRefresh\u0130"), 0}, // only ASCII letters fold
    };
    for (const Case &c : cases)
        EXPECT_EQ(int(FCECMD2Code(c.text)), c.code) << c.text.toStdString();
}

TEST(HostCommands, CodeToName)
{
    EXPECT_EQ(Code2FCECMD(cs_cmdCustom), "cmdCustom");
    EXPECT_EQ(Code2FCECMD(TCSCMD(0)), "cmdNone");
    EXPECT_EQ(Code2FCECMD(cs_cmdModSetDescription), "cmdModSetDescription");
    // 150 is the last code, so 151 is the first value past the table.
    EXPECT_EQ(Code2FCECMD(TCSCMD(151)), "");
    EXPECT_EQ(Code2FCECMD(TCSCMD(255)), "");
}
