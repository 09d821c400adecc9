// The INI image in memory: names without regard to case, the text form read and written.
#include "platform/IniFiles.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

TEST(MemIniFile, TextFormAndNames)
{
    TMemIniFile Ini;
    // Text before the first section is dropped, spaces around a line are trimmed, and the first
    // "=" splits it, so Barva holds "a=b". The second [zephro] continues the first section, which
    // therefore also gets LockMin.
    Ini.SetStrings(QStringList{"před sekcí=zmizí", "[Zephro]", "  DAYTIP=1 ", "; poznámka", "", "Barva=a=b",
                               "bez rovnítka", "[Modul]", "x=", "[zephro]", "LockMin=30"});
    EXPECT_EQ(Ini.ReadSections(), (QStringList{"Zephro", "Modul"}));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("ZEPHRO"), QStringLiteral("daytip"), QStringLiteral("?")),
              QStringLiteral("1"));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Zephro"), QStringLiteral("barva"), QString()), QStringLiteral("a=b"));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Zephro"), QStringLiteral("LockMin"), QString()), QStringLiteral("30"));
    // A key with nothing after its "=" exists and gives an empty text; the default is for a
    // missing key or section, as on the next line.
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Modul"), QStringLiteral("x"), QStringLiteral("?")), QString());
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Nic"), QStringLiteral("x"), QStringLiteral("?")), QStringLiteral("?"));
    // "a=b" is no number, so the default 7 comes back.
    EXPECT_EQ(Ini.ReadInteger(QStringLiteral("Zephro"), QStringLiteral("barva"), 7), 7);
    // A line without "=" is not listed as a key, though the text form below still keeps it.
    EXPECT_EQ(Ini.ReadSection(QStringLiteral("zephro")), (QStringList{"DAYTIP", "Barva", "LockMin"}));

    Ini.WriteString(QStringLiteral("zephro"), QStringLiteral("barva"), QStringLiteral("modrá"));
    Ini.WriteInteger(QStringLiteral("Nová"), QStringLiteral("n"), 5);
    Ini.DeleteKey(QStringLiteral("ZEPHRO"), QStringLiteral("Daytip"));
    EXPECT_FALSE(Ini.ValueExists(QStringLiteral("Zephro"), QStringLiteral("DAYTIP")));
    // Writing to an existing key keeps its place but takes the new spelling, Barva to barva, while
    // the section stays [Zephro]. The comment line is gone, and a blank line closes each section.
    EXPECT_EQ(Ini.GetStrings(), (QStringList{"[Zephro]", "barva=modrá", "bez rovnítka", "LockMin=30", "",
                                             "[Modul]", "x=", "", "[Nová]", "n=5", ""}));
    TStringList List;
    Ini.GetStrings(&List);
    TMemIniFile Copy;
    Copy.SetStrings(&List);
    EXPECT_EQ(Copy.GetStrings(), Ini.GetStrings());
    Ini.EraseSection(QStringLiteral("MODUL"));
    EXPECT_FALSE(Ini.SectionExists(QStringLiteral("Modul")));
    Ini.Clear();
    EXPECT_TRUE(Ini.ReadSections().isEmpty());
}
