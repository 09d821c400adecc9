/*
 * Checks that TZpVersionInfo finds and decodes version blocks in ELF and PE files.
 * VersionBlockWriter turns a JSON description into such a file, SetFilename points the reader at
 * it, and the getters are compared with the description. One test instead reads the running test
 * program and the package library, whose values must match the project version in the build file.
 * Damaged, missing and blockless files have to give empty values.
 */
#include "package/foundation/ZpVersionInfo.h"

#include "VersionBlockWriter.h"
#include "platform/Application.h"
#include "platform/StringList.h"
#include "fixtures/TestLiterals.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

namespace {

// An identifier is the language and the code page as four hexadecimal digits each: 1029 is 0405
// and 1250 is 04E2, giving 040504E2. The same text names the string table in the JSON.
QStringList Ids(const TZpVersionInfo &V)
{
    QStringList Result;
    for (int i = 0; i < V.TranslationIDs()->Count(); ++i)
        Result << V.TranslationIDs()->Strings(i);
    return Result;
}

// The source tree: from the test environment, else three folders above this file.
QString SourceDir()
{
    const QString FromEnv = QString::fromLocal8Bit(qgetenv("ZP_TEST_SOURCE_DIR"));
    if (!FromEnv.isEmpty())
        return FromEnv;
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../..");
}

// The project version as the top-level build file states it, padded to four numbers.
QList<int> ProjectVersion()
{
    QFile F(SourceDir() + QStringLiteral("/CMakeLists.txt"));
    if (!F.open(QIODevice::ReadOnly))
        return {};
    const auto M = QRegularExpression(QStringLiteral(R"(project\(\w+\s+VERSION\s+([0-9.]+))"))
                       .match(QString::fromUtf8(F.readAll()));
    QList<int> Parts;
    for (const QString &P : M.captured(1).split(QLatin1Char('.')))
        Parts << P.toInt();
    while (Parts.size() < 4)
        Parts << 0;
    return Parts;
}

TEST(VersionInfo, OurTestProgramCarriesTheProjectVersionFlagsAndStrings)
{
    const QList<int> Project = ProjectVersion();
    // An unreadable build file gives an empty list; stopping here keeps the indexing below within
    // bounds.
    ASSERT_EQ(Project.size(), 4) << "no project version in " << SourceDir().toStdString();
    const QString Expected = QStringLiteral("%1.%2.%3.%4").arg(Project[0]).arg(Project[1]).arg(Project[2]).arg(Project[3]);

    TZpVersionInfo V;
    V.SetForceEXE(true);
    EXPECT_EQ(V.GetResourceFilename(), GetApplicationEXEName());
    ASSERT_TRUE(V.FileVersion()->Valid());
    EXPECT_EQ(QList<int>({V.FileVersion()->Major(), V.FileVersion()->Minor(), V.FileVersion()->Release(),
                          V.FileVersion()->Build()}),
              Project);
    EXPECT_EQ(V.FileVersion()->AsString(), Expected);
    EXPECT_EQ(V.ProductVersion()->MajorMinorReleaseBuildString(), Expected);
    EXPECT_EQ(V.BuildFlags(), "Debug, Pre-Release");
    EXPECT_EQ(V.FixedInfo()->Signature(), 0xFEEF04BDu);
    EXPECT_EQ(V.FixedInfo()->FileType(), vftApplication);
    EXPECT_EQ(Ids(V), QStringList{"040504E2"});
    EXPECT_EQ(V.FileDescription(), "Foundation tests");
    EXPECT_EQ(V.Comments(), U("Zkušební sestavení – čeština"));
    EXPECT_EQ(V.LegalCopyright(), U("© Zephro"));
    EXPECT_EQ(V.OriginalFilename(), QFileInfo(GetApplicationEXEName()).fileName());
    EXPECT_EQ(V.GetVersionInfoString(pdProductVersion), Expected);
    EXPECT_EQ(V.LegalTrademarks(), "");

    // Without ForceEXE the reader answers for the library that holds it: the package.
    V.SetForceEXE(false);
    EXPECT_TRUE(QFileInfo(V.GetResourceFilename()).fileName().startsWith("libzephro29.so"))
        << V.GetResourceFilename().toStdString();
    EXPECT_EQ(V.FixedInfo()->FileType(), vftDLL);
    EXPECT_EQ(V.FileVersion()->AsString(), Expected);
    EXPECT_EQ(V.FileDescription(), "Zephro component package");
    // The pre-release flag is set in the program but not in the package, which shows that the
    // fixed block was read anew after the switch.
    EXPECT_FALSE(V.FixedInfo()->Flags().Contains(ffPreRelease));
}

class VersionFiles : public ::testing::Test
{
protected:
    QString Elf(const QByteArray &Json)
    {
        const QString Path = Dir.filePath(QStringLiteral("prog%1").arg(++FCount));
        const QString Error = VersionBlockWriter::WriteElf(Json, QStringLiteral("/bin/true"), Path);
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(Error, "");
        return Path;
    }
    QString Pe(const QByteArray &Json)
    {
        const QString Path = Dir.filePath(QStringLiteral("prog%1.dll").arg(++FCount));
        EXPECT_EQ(VersionBlockWriter::WritePe(Json, Path), "");
        return Path;
    }
    QTemporaryDir Dir;

private:
    int FCount = 0;
};

// Two string tables but one translation, 1029 with 1250: the reader has to choose by the
// translation, so the English company name must not appear.
const QByteArray cTwoTables = R"({"file": [1,2,3,4], "translations": [[1029, 1250]],
    "tables": {"040504E2": {"CompanyName": "Univerzita Žluťoučká", "FileVersion": "1.2 beta", "Custom": "x"},
               "040904E4": {"CompanyName": "English company"}}})";

TEST_F(VersionFiles, TranslationSelectsTheStringTableInElfAndPeFiles)
{
    // Elf builds on /bin/true, while the elf32 and elf64 modes below get no such model file; the
    // same expectations hold for all four files.
    QStringList Files{Elf(cTwoTables), Pe(cTwoTables)};
    for (const char *Class : {"elf32", "elf64"}) {
        Files << Dir.filePath(Class);
        EXPECT_EQ(VersionBlockWriter::Run({Class, cTwoTables, Files.last()}), "");
    }
    for (const QString &File : Files) {
        SCOPED_TRACE(File.toStdString());
        TZpVersionInfo V;
        V.SetFilename(File);
        EXPECT_EQ(Ids(V), QStringList{"040504E2"});
        EXPECT_EQ(V.CompanyName(), U("Univerzita Žluťoučká"));
        EXPECT_EQ(V.UserResource("Custom"), "x");
        // Keys match regardless of letter case.
        EXPECT_EQ(V.UserResource("companyNAME"), U("Univerzita Žluťoučká"));
        EXPECT_EQ(V.UserResource("Missing"), "");
        // The text in the string table wins for AsString, while MajorMinorReleaseBuildString takes
        // the numbers of the fixed block.
        EXPECT_EQ(V.FileVersion()->AsString(), "1.2 beta");
        EXPECT_EQ(V.FileVersion()->MajorMinorReleaseBuildString(), "1.2.3.4");
        EXPECT_EQ(V.GetVersionInfoString(-1), "");
        EXPECT_EQ(V.GetVersionInfoString(11), "");
    }
}

TEST_F(VersionFiles, TranslationBlockVariants)
{
    struct TCase {
        const char *Name;
        QByteArray Json;
        QStringList Ids;
        const char *Company;
    };
    const QByteArray Tables = R"("tables": {"040504E2": {"CompanyName": "cz"}, "040904E4": {"CompanyName": "en"},
                                            "040904E2": {"CompanyName": "en-1250"}})";
    // Raw bytes are little-endian 16-bit numbers. e204 is 04E2, a code page without a language,
    // which is completed with 0409 to 040904E2. In 0504e20409 the first four bytes give 040504E2
    // and the lone 09 is dropped. Without any translation the list is empty and the company comes
    // from 040904E4; with two, the first one is used.
    const TCase Cases[] = {
        {"no translation block", "{\"no_var\": true, " + Tables + "}", {}, "en"},
        {"empty translation block", "{\"translations\": [], " + Tables + "}", {}, "en"},
        {"short block: code page only", "{\"raw_translation\": \"e204\", " + Tables + "}", {"040904E2"}, "en-1250"},
        {"two translations", "{\"translations\": [[1029, 1250], [1033, 1252]], " + Tables + "}",
         {"040504E2", "040904E4"}, "cz"},
        {"trailing bytes of a partial entry ignored", "{\"raw_translation\": \"0504e20409\", " + Tables + "}",
         {"040504E2"}, "cz"},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TZpVersionInfo V;
        V.SetFilename(Elf(C.Json));
        EXPECT_EQ(Ids(V), C.Ids);
        EXPECT_EQ(V.CompanyName(), C.Company);
    }
}

TEST_F(VersionFiles, TranslationIndexAcceptsOnlyExistingEntries)
{
    TZpVersionInfo V;
    V.SetFilename(Elf(R"({"translations": [[1029, 1250], [1033, 1252]],
        "tables": {"040504E2": {"CompanyName": "cz"}, "040904E4": {"CompanyName": "en"}}})"));
    V.SetTranslationIDIndex(1);
    EXPECT_EQ(V.TranslationIDIndex(), 1);
    EXPECT_EQ(V.CompanyName(), "en");
    V.SetTranslationIDIndex(0);
    EXPECT_EQ(V.CompanyName(), "cz");
    for (int Ignored : {2, -1}) {
        // Index 1 is set first, so an ignored call can be told from one that falls back to 0.
        V.SetTranslationIDIndex(1);
        V.SetTranslationIDIndex(Ignored);
        EXPECT_EQ(V.TranslationIDIndex(), 1);
    }
    // A file with fewer translations brings the index back to the first.
    V.SetFilename(Elf(R"({"translations": [[1029, 1250]], "tables": {"040504E2": {"CompanyName": "one"}}})"));
    EXPECT_EQ(V.TranslationIDIndex(), 0);
    EXPECT_EQ(V.CompanyName(), "one");
}

TEST_F(VersionFiles, VersionTextFallsBackToTheNumbers)
{
    struct TCase {
        QByteArray Json;
        const char *FileText;
        const char *ProductText;
    };
    // An empty text counts like a missing one, so the first FileVersion falls back to 1.2.3.4. In
    // the second case no product version is given and the file version is expected for both; 65535
    // is the largest 16-bit part and must not turn negative.
    const TCase Cases[] = {
        {R"({"file": [1,2,3,4], "product": [5,6,7,8], "translations": [[1033,1252]],
            "tables": {"040904E4": {"FileVersion": "", "ProductVersion": "5.6 final"}}})",
         "1.2.3.4", "5.6 final"},
        {R"({"file": [65535,0,1,65535], "translations": [[1033,1252]], "tables": {"040904E4": {}}})",
         "65535.0.1.65535", "65535.0.1.65535"},
    };
    for (const TCase &C : Cases) {
        TZpVersionInfo V;
        V.SetFilename(Elf(C.Json));
        EXPECT_EQ(V.FileVersion()->AsString(), C.FileText);
        EXPECT_EQ(V.ProductVersion()->AsString(), C.ProductText);
    }
}

TEST_F(VersionFiles, FixedBlockFlagsSystemTypeAndDate)
{
    struct TCase {
        const char *Name;
        QByteArray Json;
        std::function<void(const TZpVersionInfo &)> Check;
    };
    // 2020-01-01 00:00 as a Windows file time.
    const quint64 FileTime2020 = 132223104000000000ull;
    // Split into the high and the low 32 bits, in that order. The time counts 100 ns steps from
    // 1601, here 153036 days; less the 109205 days up to 30 December 1899 that leaves 43831, the
    // expected date value.
    const QByteArray Date = QStringLiteral("[%1, %2]").arg(FileTime2020 >> 32).arg(FileTime2020 & 0xFFFFFFFF).toLatin1();
    // In the last case the high half is 2147483648, which sets the top bit: too large for a signed
    // 64-bit file time, so the date is 0.
    const TCase Cases[] = {
        {"all flags in enumeration order", R"({"flags": 63})",
         [](const TZpVersionInfo &V) {
             EXPECT_EQ(V.BuildFlags(), "Debug, Info Inferred, Patched, Pre-Release, Private, Special");
         }},
        {"debug and pre-release", R"({"flags": 3})",
         [](const TZpVersionInfo &V) { EXPECT_EQ(V.BuildFlags(), "Debug, Pre-Release"); }},
        {"bit mapping", R"({"flags": 36, "mask": 16})",
         [](const TZpVersionInfo &V) {
             // 36 is 32 + 4, special and patched; the mask 16 is info inferred.
             EXPECT_EQ(V.FixedInfo()->Flags(), TFixedFileInfoFlags({ffPatched, ffSpecialBuild}));
             EXPECT_EQ(V.FixedInfo()->ValidFlags(), TFixedFileInfoFlags(ffInfoInferred));
             // Flags outside the mask are listed all the same, so BuildFlags is not limited by
             // ValidFlags.
             EXPECT_EQ(V.BuildFlags(), "Patched, Special");
         }},
        {"no flags", R"({"flags": 0})", [](const TZpVersionInfo &V) { EXPECT_EQ(V.BuildFlags(), ""); }},
        {"NT, 32-bit Windows, library", R"({"os": 262148, "type": 2})",
         [](const TZpVersionInfo &V) {
             // 262148 is 4 in the high half and 4 in the low half; the high half names the base
             // system, the low half the Windows layer.
             EXPECT_EQ(V.FixedInfo()->FileOperatingSystem(), TVersionOperatingSystemFlags({vosNT, vosWindows32}));
             EXPECT_EQ(V.FixedInfo()->FileType(), vftDLL);
         }},
        {"DOS, 16-bit Windows, static library", R"({"os": 65537, "type": 7})",
         [](const TZpVersionInfo &V) {
             EXPECT_EQ(V.FixedInfo()->FileOperatingSystem(), TVersionOperatingSystemFlags({vosDOS, vosWindows16}));
             EXPECT_EQ(V.FixedInfo()->FileType(), vftStaticLib);
         }},
        {"unknown system and type 6", R"({"os": 327685, "type": 6})",
         [](const TZpVersionInfo &V) {
             EXPECT_EQ(V.FixedInfo()->FileOperatingSystem(), TVersionOperatingSystemFlags(vosUnknown));
             EXPECT_EQ(V.FixedInfo()->FileType(), vftUnknown);
         }},
        {"creation date", "{\"date\": " + Date + "}",
         [](const TZpVersionInfo &V) { EXPECT_DOUBLE_EQ(V.FixedInfo()->CreationDate(), 43831.0); }},
        {"date beyond the file-time range", R"({"date": [2147483648, 0]})",
         [](const TZpVersionInfo &V) { EXPECT_EQ(V.FixedInfo()->CreationDate(), 0.0); }},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TZpVersionInfo V;
        V.SetFilename(Elf(C.Json));
        // A file without a block also gives type unknown, no flags and date 0, so its presence is
        // checked before those results can count.
        ASSERT_NE(V.FixedInfo()->Data(), nullptr);
        C.Check(V);
    }
}

TEST_F(VersionFiles, FilesWithoutVersionInformationGiveEmptyValues)
{
    const QString Text = Dir.filePath("plain.txt");
    const QString Truncated = Dir.filePath("truncated");
    const QString BadLength = Dir.filePath("badlength");
    const QString Garbage = Dir.filePath("garbage");
    {
        QFile F(Text);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("not a program\n");
    }
    const QString Good = Elf(R"({"file": [1,2,3,4], "tables": {"040904E4": {"CompanyName": "x"}}})");
    {
        QFile In(Good);
        ASSERT_TRUE(In.open(QIODevice::ReadOnly));
        const QByteArray Bytes = In.readAll();
        QFile Out(Truncated);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write(Bytes.left(Bytes.size() / 2));
    }
    // A section whose block claims more bytes than it holds.
    ASSERT_EQ(VersionBlockWriter::Run({"elf", R"({"file": [1,2,3,4]})", "/bin/true", BadLength}), "");
    {
        QFile F(BadLength);
        ASSERT_TRUE(F.open(QIODevice::ReadWrite));
        QByteArray Bytes = F.readAll();
        // Looks for the start of the block's key in UTF-16. The length 11 is needed because the
        // text contains zero bytes, at which the literal would otherwise end.
        const qsizetype Pos = Bytes.indexOf(QByteArray("V\0S\0_\0V\0E\0R", 11));
        ASSERT_GT(Pos, 6);
        // Three 16-bit fields precede the key, the block length first, six bytes before it. Both
        // bytes set to FF make it claim 65535 bytes.
        Bytes[Pos - 6] = char(0xFF);
        Bytes[Pos - 5] = char(0xFF);
        // Reading has left the position at the end; without the seek the changed bytes would be
        // appended.
        F.seek(0);
        F.write(Bytes);
    }
    {
        QFile F(Garbage);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        // The literal is split because \x7F would otherwise take the following E as another
        // hexadecimal digit. With the 57 filler bytes the file has 64, the size of a 64-bit ELF
        // header, whose remaining fields are then all EE.
        QByteArray Bytes("\x7F" "ELF\x02\x01\x01", 7);
        Bytes.append(QByteArray(57, char(0xEE)));
        F.write(Bytes);
    }
    // The last two are a path with no file and an ordinary program that carries no version block.
    for (const QString &File : {Text, Truncated, BadLength, Garbage, Dir.filePath("missing"), QString("/bin/true")}) {
        SCOPED_TRACE(File.toStdString());
        TZpVersionInfo V;
        V.SetFilename(File);
        EXPECT_FALSE(V.FileVersion()->Valid());
        EXPECT_FALSE(V.ProductVersion()->Valid());
        EXPECT_EQ(V.FileVersion()->AsString(), "");
        EXPECT_EQ(V.FileVersion()->Major(), 0);
        EXPECT_EQ(V.FixedInfo()->Data(), nullptr);
        EXPECT_EQ(V.FixedInfo()->FileVersionMS(), 0u);
        EXPECT_EQ(V.FixedInfo()->FileType(), vftUnknown);
        EXPECT_EQ(V.FixedInfo()->CreationDate(), 0.0);
        EXPECT_EQ(V.CompanyName(), "");
        EXPECT_EQ(V.BuildFlags(), "");
        EXPECT_EQ(V.TranslationIDs()->Count(), 0);
    }
}

TEST(VersionInfo, NumbersOfAVersionThatIsNotValidAreZero)
{
    // The arguments pack two 16-bit parts each, 1.2 and 3.4; as long as the object is not marked
    // valid, none of them shows.
    TVersionNumberInformation N(0x00010002, 0x00030004);
    EXPECT_FALSE(N.Valid());
    EXPECT_EQ(N.Major() + N.Minor() + N.Release() + N.Build(), 0);
    EXPECT_EQ(N.MajorMinorReleaseBuildString(), "");
    EXPECT_EQ(N.AsString(), "");
}

} // namespace
