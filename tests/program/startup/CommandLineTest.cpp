/*
 * These tests hand argument lists to GetParamsZephro and then read the globals it leaves behind,
 * together with the message boxes caught by the responder. Nearly all of them run in the test
 * process. Several switch lists in one test therefore act on the same globals, and a value is
 * cleared by hand where an earlier run could hide a failure. Switch files are written to a
 * temporary directory and reach the parser through "/b:". The last test starts a helper process
 * instead, because it inspects the command line the system shows for a running process.
 */
#include "StartupTestSupport.h"

#include "program/startup/SelectedDatabase.h"
#include "fixtures/MsgBoxResponder.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The boxes that say the "/b:" file was not found.
int NotFoundBoxes(const TMsgBoxResponder &Boxes)
{
    // Counts over all boxes collected so far, so a test with two runs sees the sum unless it
    // clears the list between them. Text and type must both match, which keeps the refusal
    // messages for unusable files out of the count.
    int N = 0;
    for (const auto &B : Boxes.Boxes)
        if (B.Text == QStringLiteral("Soubor s parametry nebyl nalezen!") && B.Type == mtError)
            ++N;
    return N;
}

class CommandLineTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the guard outlives the message responder and the
    // temporary directory.
    TShellGlobalsGuard Guard;
    TMsgBoxResponder Messages;
    QTemporaryDir Dir;

    // A switch file only its owner may read, as the program wants it.
    QString WriteFile(const QString &Name, const QByteArray &Bytes)
    {
        // WriteOnly truncates, so a name used again starts with no old bytes. The rights are
        // narrowed before the content goes in, and F closes when the function returns, so the data
        // is flushed before the caller passes the path on.
        QFile F(Dir.filePath(Name));
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        F.write(Bytes);
        return F.fileName();
    }
};

} // namespace

TEST_F(CommandLineTest, StartValuesAndResets)
{
    // What a run without switches leaves; the values that keep their start values are set to
    // something else first to show that they are not reset.
    LoginUser = "kept";
    // 45 differs from 30, the value a rejected "/l:" gives, so finding 45 afterwards shows that
    // the call did not write to it.
    LockMin = 45;
    PIN = "1";
    // From here on the start values are the opposite of the expected ones: the call without
    // switches has to clear these flags, set the size back to -1 and empty the PPI text.
    VERSING = DEBUGING = PROXY = true;
    CoreFontSize = 12;
    NewPPI = "120";
    GetParamsZephro(QStringList{});
    EXPECT_EQ(LoginUser, "kept");
    EXPECT_FALSE(LoginUserB);
    EXPECT_EQ(LockMin, 45);
    EXPECT_EQ(PIN, "1");
    EXPECT_FALSE(VERSING);
    EXPECT_FALSE(DEBUGING);
    EXPECT_FALSE(PROXY);
    EXPECT_EQ(CoreFontName, "");
    // -1 stands for no "/i:" at all; an "/i:" with an unreadable size gives 9 instead.
    EXPECT_EQ(CoreFontSize, -1);
    EXPECT_EQ(NewPPI, "");
    EXPECT_EQ(StartEngine, "new");
    EXPECT_EQ(ParamsUpdate, "");
    EXPECT_EQ(gSelectedDatabase.SelectedDatabaseType, sdCDBX);
    EXPECT_TRUE(gSelectedDatabase.IgnoreSelectedDatabaseServerAddress);
    EXPECT_EQ(gSelectedDatabase.SelectedPortVariant, spvAuto);
    EXPECT_EQ(NotFoundBoxes(Messages), 0);

    EXPECT_EQ(ZephroName, "Zephro - Informační centrum Orko");
    EXPECT_EQ(ZephroName2, "Zephro");
    EXPECT_EQ(ZephroVer, "2025.1.3");
    EXPECT_EQ(DatumAktualizace, "7.2.2025");
    EXPECT_EQ(cPPIValue.front(), 67);
    EXPECT_EQ(cPPIValue[3], 96);
    EXPECT_EQ(cPPIValue.back(), 192);
    EXPECT_EQ(cSelectedDatabaseClientUID[sdZUQVVyvojova].size(), 41);
    EXPECT_EQ(cSelectedDatabaseClientUID[sdZUQDTestovaci], "a41c6e02-7b93-4d5f-8c2a-61e9f0b3d784");
}

TEST_F(CommandLineTest, InactivityLockMinutes)
{
    // Minutes from 1 to 1440 are accepted, both ends included. Everything else, whether 0, 1441, a
    // negative number, letters or an empty value, becomes 30.
    const struct
    {
        const char *Arg;
        int Minutes;
    } Cases[] = {{"/l:0", 30}, {"/l:1441", 30}, {"/l:abc", 30}, {"/l:1440", 1440},
                 {"/l:1", 1},  {"/l:-5", 30},   {"/l:", 30},    {"/l:45", 45}};
    for (const auto &C : Cases) {
        // 7 is no expected result, so a case in which ParseParam wrote nothing would fail rather
        // than pass on the previous case's value.
        LockMin = 7;
        ParseParam(QString::fromLatin1(C.Arg));
        EXPECT_EQ(LockMin, C.Minutes) << C.Arg;
    }
}

TEST_F(CommandLineTest, ExactAndPrefixSwitches)
{
    // Each call starts again from sdCDBX. That is why "/tx" directly after "/t" gives sdCDBX: it
    // is not recognised, and the earlier choice does not carry over.
    const auto Type = [](const QStringList &Args) {
        GetParamsZephro(Args);
        return gSelectedDatabase.SelectedDatabaseType;
    };
    EXPECT_EQ(Type({"/t"}), sdZUQDTestovaci);
    EXPECT_EQ(Type({"/tx"}), sdCDBX); // exact match only
    EXPECT_EQ(Type({"/tt"}), sdZUQTDlouhodobaTestovaci);
    EXPECT_EQ(Type({"/tv"}), sdZUQVVyvojova);
    EXPECT_EQ(Type({"/T"}), sdCDBX);

    LngZephroCode = "cs";
    GetParamsZephro({"/english"});
    EXPECT_EQ(LngZephroCode, "en");
    GetParamsZephro({"/gecho"});
    EXPECT_TRUE(MSG1005);
    GetParamsZephro({"/yproxy.example:8080"});
    EXPECT_TRUE(PROXY);
    EXPECT_EQ(PROXYSTR, "roxy.example:8080"); // the value starts after three characters
    // Unlike "/t", these switches match by their beginning: the extra "x" and "1" at the end do no
    // harm.
    GetParamsZephro({"/serverx", "/nosignature", "/noautologin1"});
    EXPECT_TRUE(SERVER);
    EXPECT_TRUE(NOSIGN);
    EXPECT_TRUE(NOAUTOLOGIN);

    // One switch turns on two flags here; NOMODLOGIN can also be set by a letter of "/n:".
    GetParamsZephro({"/term"});
    EXPECT_TRUE(TERM);
    EXPECT_TRUE(NOMODLOGIN);
    GetParamsZephro({"/startbtn:old", "/ppi:120", "/pin:1234", "/qpin:5678"});
    EXPECT_EQ(StartEngine, "old");
    EXPECT_EQ(NewPPI, "120");
    EXPECT_EQ(PIN, "1234");
    EXPECT_EQ(QPIN, "5678");

    // The unknown "/whatever" is passed over without disturbing its neighbours. Repeated "/f:"
    // values add up, each closed by CR LF, and "/tv" after "/s:" leaves the given server address
    // in force.
    GetParamsZephro({"/u:jan", "/p:heslo", "/f:exA", "/f:exB", "/whatever", "/s:tamso.example", "/tv"});
    EXPECT_EQ(LoginUser, "jan");
    // This flag tells that the switch was given, which the text alone cannot: without switches
    // LoginUser may still hold an older value while the flag is false.
    EXPECT_TRUE(LoginUserB);
    EXPECT_EQ(LoginPassword, "heslo");
    EXPECT_TRUE(LoginPasswordB);
    EXPECT_EQ(ModFastLoad, "exA\r\nexB\r\n");
    // One host of the development instance.
    EXPECT_EQ(gSelectedDatabase.SelectedDatabaseType, sdZUQVVyvojova);
    EXPECT_FALSE(gSelectedDatabase.IgnoreSelectedDatabaseServerAddress);
    EXPECT_EQ(gSelectedDatabase.SelectedDatabaseServerAddress, "tamso.example");
}

TEST_F(CommandLineTest, LetterSwitch)
{
    GetParamsZephro({"/n:vd"});
    EXPECT_EQ(ParamsUpdate, "vd");
    EXPECT_TRUE(VERSING);
    EXPECT_TRUE(DEBUGING);
    EXPECT_FALSE(EXDEBUGING);
    EXPECT_EQ(gSelectedDatabase.SelectedPortVariant, spvAuto);

    GetParamsZephro({"/n:V"}); // letters are case-sensitive
    EXPECT_FALSE(VERSING);
    EXPECT_FALSE(DEBUGING);

    // A later "/n:" sets every letter anew.
    GetParamsZephro({"/n:vdeoxmargh", "/n:h"});
    EXPECT_EQ(ParamsUpdate, "h");
    // Both switches stand in one call, so it is the second "/n:" that clears the flags, not the
    // reset made for a new call.
    EXPECT_FALSE(VERSING || DEBUGING || EXDEBUGING || NOMODLOGIN || NOMODAUTOMAT || PARAMNOMODULUPDATE ||
                 PARAMNOZEPHROUPDATE || NOREADERS || LOGTOFILE);
    EXPECT_EQ(gSelectedDatabase.SelectedPortVariant, spvHTTP);

    // Seven letters for seven flags. The check proves that they come on together, not which letter
    // sets which flag.
    GetParamsZephro({"/n:eoxmarg"});
    EXPECT_TRUE(EXDEBUGING && NOMODLOGIN && NOMODAUTOMAT && PARAMNOMODULUPDATE && PARAMNOZEPHROUPDATE && NOREADERS &&
                LOGTOFILE);
    EXPECT_FALSE(VERSING || DEBUGING);
}

TEST_F(CommandLineTest, CoreFont)
{
    // A name is taken only in front of a comma, and a size that is no number becomes 9. For
    // "/i:Arial" the text "Arial" is tried as the size, so the name stays empty and the size is 9.
    const struct
    {
        const char *Arg;
        const char *Name;
        int Size;
    } Cases[] = {{"/i:Arial,10", "Arial", 10},
                 {"/i:Arial", "", 9}, // without a comma the whole argument is read as the size
                 {"/i:DejaVu Sans,x", "DejaVu Sans", 9},
                 {"/i:,12", "", 12}};
    for (const auto &C : Cases) {
        GetParamsZephro({QString::fromLatin1(C.Arg)});
        EXPECT_EQ(CoreFontName, QString::fromLatin1(C.Name)) << C.Arg;
        EXPECT_EQ(CoreFontSize, C.Size) << C.Arg;
    }
}

TEST_F(CommandLineTest, LinksAreStoredDecoded)
{
    // The scheme is matched without regard to case. Percent codes are decoded as UTF-8, so the two
    // bytes %C4%8D give one letter, while a plus sign stays a plus sign.
    GetParamsZephro({"ZEPHRO://a%20b"});
    EXPECT_EQ(URLZephro, "ZEPHRO://a b");
    GetParamsZephro({"https://is.example/x?m=%C4%8D&a=1+2"});
    EXPECT_EQ(URLZephro, "https://is.example/x?m=č&a=1+2");
    GetParamsZephro({"zephro:/not-a-link"});
    // The variable held the https link until this call, so the empty text also shows that a link
    // does not survive into the next run.
    EXPECT_EQ(URLZephro, "");
}

TEST_F(CommandLineTest, SwitchFileActsInPlace)
{
    // Quotes keep the spaces of an argument together and are removed. Only the first line counts:
    // had the second been read, LoginUser would end as "second-line".
    const QString File = WriteFile("params.txt", "/u:x \"/f:modul s mezerou\" /n:v\r\n/u:second-line\n");
    GetParamsZephro({"/u:before", "/b:" + File, "/f:after"});
    EXPECT_EQ(NotFoundBoxes(Messages), 0);
    EXPECT_EQ(LoginUser, "x");
    EXPECT_EQ(ModFastLoad, "modul s mezerou\r\nafter\r\n");
    EXPECT_TRUE(VERSING);

    // The switches of the file stand where the "/b:" argument stands: a later switch overrides.
    GetParamsZephro({"/b:" + File, "/u:later"});
    EXPECT_EQ(LoginUser, "later");

    // Only the first "/b:" is read, and a second one finds its line used up.
    const QString Other = WriteFile("other.txt", "/u:other");
    // The two calls above have already added entries to this list; it is emptied so that the check
    // below sees this run's entry alone.
    ModFastLoad.clear();
    GetParamsZephro({"/b:" + File, "/b:" + Other});
    EXPECT_EQ(LoginUser, "x");
    EXPECT_EQ(ModFastLoad, "modul s mezerou\r\n");
}

TEST_F(CommandLineTest, SwitchFileEncodings)
{
    // A byte-order mark decides; without one the text is UTF-8.
    const QString Utf8Bom = WriteFile("bom8.txt", "\xEF\xBB\xBF/u:\xC4\x8D" "ert");
    const QString Text16 = QStringLiteral("/u:čert\r\n/u:y");
    // The mark FF FE announces little-endian text, while utf16() gives the machine's own byte
    // order, so this file is well formed on little-endian machines. Each code unit takes two
    // bytes, hence the size times 2.
    const QString Utf16 = WriteFile(
        "bom16.txt", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(Text16.utf16()), Text16.size() * 2));
    // The literal is split before "ert" because "e" is a hexadecimal digit and would otherwise be
    // read as part of the \x8D escape.
    const QString Plain = WriteFile("plain.txt", "/u:\xC4\x8D" "ert");
    for (const QString &F : {Utf8Bom, Utf16, Plain}) {
        // All three files give the same name, so without this a file that was not read would pass
        // on the result of the one before.
        LoginUser.clear();
        GetParamsZephro({"/b:" + F});
        EXPECT_EQ(LoginUser, QStringLiteral("čert")) << F.toStdString();
    }
    // A line longer than the read buffer is read whole.
    const QByteArray Long = "/f:" + QByteArray(10000, 'm') + " /u:tail\n";
    GetParamsZephro({"/b:" + WriteFile("long.txt", Long)});
    EXPECT_EQ(LoginUser, "tail");
    // 10000 letters plus the CR LF that closes each entry.
    EXPECT_EQ(ModFastLoad.size(), 10002);
}

// A first line over 32 KiB characters is refused whole, with the reason, as a file others may
// read is; the other switches still count. The limit counts characters, not bytes, and not a
// byte-order mark.
TEST_F(CommandLineTest, AnOverLongSwitchLineIsRefused)
{
    constexpr int cLimit = 32 * 1024;
    const auto Line = [](int Length, const QByteArray &Fill) {
        // The prefix is 8 bytes long, so Line(8, ...) returns it unpadded. The length is met
        // exactly only with a one-byte Fill, and an empty Fill would loop for ever.
        QByteArray L = "/u:x /f:";
        while (L.size() < Length)
            L += Fill;
        return L;
    };
    // The two-byte cases separate characters from bytes: 8 + 32760 letters are 32768 characters
    // but 65528 bytes, and are still read. One letter more makes 32769 characters and is refused.
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        bool Read;
    } Cases[] = {
        {"at the limit", Line(cLimit, "m") + "\r\n/u:second", true},
        {"one over", Line(cLimit + 1, "m") + "\n", false},
        {"one over without a line end", Line(cLimit + 1, "m"), false},
        {"at the limit without a line end", Line(cLimit, "m"), true},
        {"at the limit after a byte-order mark", "\xEF\xBB\xBF" + Line(cLimit, "m"), true},
        {"two-byte letters at the limit", Line(8, "m") + QByteArray(cLimit - 8, 'x').replace("x", "\xC4\x8D"), true},
        {"two-byte letters one over", Line(8, "m") + QByteArray(cLimit - 7, 'x').replace("x", "\xC4\x8D"), false},
        {"a long second line", "/u:x\n" + Line(10 * cLimit, "m"), true},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        Messages.Boxes.clear();
        LoginUser.clear();
        const QString File = WriteFile(QStringLiteral("dlouhy.txt"), C.Bytes);
        GetParamsZephro({"/b:" + File, "/n:v"});
        // "/u:x" stands at the very start of the line, so an empty name shows that a refused line
        // is not used even up to the limit.
        EXPECT_EQ(LoginUser, C.Read ? "x" : "");
        EXPECT_TRUE(VERSING);
        if (C.Read) {
            EXPECT_TRUE(Messages.Boxes.empty());
        } else {
            // ASSERT rather than EXPECT, because the lines below index the first box.
            ASSERT_EQ(Messages.Boxes.size(), 1u);
            EXPECT_EQ(Messages.Boxes[0].Type, mtError);
            EXPECT_EQ(Messages.Boxes[0].Text,
                      QStringLiteral("Soubor s parametry <b>%1</b> má první řádek delší než 32768 znaků, proto nebyl použit.")
                          .arg(File));
        }
        QFile::remove(File);
    }
}

TEST_F(CommandLineTest, MissingSwitchFileShowsTheMessageAndGoesOn)
{
    GetParamsZephro({"/b:" + Dir.filePath("missing.txt"), "/u:jan"});
    EXPECT_EQ(NotFoundBoxes(Messages), 1);
    EXPECT_EQ(LoginUser, "jan");
    // A folder is no switch file either.
    GetParamsZephro({"/b:" + Dir.path()});
    // The boxes were not cleared in between, so 2 means one for each call.
    EXPECT_EQ(NotFoundBoxes(Messages), 2);
}

// A switch file that is not the user's own or that others may read or change is not used: the
// user is told why, and the program goes on with the other switches.
TEST_F(CommandLineTest, ASwitchFileOthersMayReadOrOwnIsRefused)
{
    // Each case breaks one condition only: the first three keep the owner and widen the rights,
    // the last keeps 0600 and changes the owner. 0602 shows that write access for others is enough
    // without read access.
    struct TCase
    {
        const char *Name;
        QFileDevice::Permissions Rights;
        bool OtherOwner;
    } Cases[] = {
        {"readable by all (0644)", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ReadOther, false},
        {"readable by the group (0640)", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup, false},
        {"writable by others (0602)", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteOther, false},
        {"another user's (0600)", QFileDevice::ReadOwner | QFileDevice::WriteOwner, true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Only the super-user can give a file away.
        if (C.OtherOwner && ::geteuid() != 0)
            continue;
        const QString File = WriteFile(QStringLiteral("cizi.txt"), "/u:vetrelec /p:ukradene-heslo");
        // WriteFile leaves owner-only rights, so the rights under test have to be set after it.
        ASSERT_TRUE(QFile::setPermissions(File, C.Rights));
        if (C.OtherOwner) {
            ASSERT_EQ(::chown(File.toLocal8Bit().constData(), 65534, 65534), 0);
        }
        Messages.Boxes.clear();
        LoginUser.clear();
        LoginPassword.clear();
        GetParamsZephro({"/b:" + File, "/u:jan"});
        EXPECT_EQ(LoginUser, "jan");
        // This is the stronger check: "/u:jan" would override a user name from the file anyway,
        // but nothing overrides its "/p:".
        EXPECT_TRUE(LoginPassword.isEmpty());
        ASSERT_EQ(Messages.Boxes.size(), 1u);
        EXPECT_EQ(Messages.Boxes[0].Type, mtError);
        EXPECT_EQ(Messages.Boxes[0].Text,
                  QStringLiteral("Soubor s parametry <b>%1</b> nepatří vám nebo ho mohou číst či měnit i jiní uživatelé, "
                                 "proto nebyl použit.<br>Nastavte mu práva jen pro vlastníka (chmod 600).")
                      .arg(File));
        // The name is used again, and a file left behind would keep its rights and owner into the
        // next case.
        QFile::remove(File);
    }
}

TEST_F(CommandLineTest, SecretValuesAreHiddenFromOtherProcesses)
{
    // The helper is this same test program started with "params" and the switches. The order
    // matters: its two report lines are read first, then its command line while it still runs, and
    // Finish comes last.
    THelperProcess Helper(QCoreApplication::applicationFilePath(), "params",
                          {"/u:jan", "/p:tajneheslo", "/pin:1234", "/qpin:98765", "/n:v"});
    const QByteArray Report = Helper.ReadLine();
    // The program itself still has the values.
    EXPECT_EQ(Report, "jan|tajneheslo|1234|98765");
    // Once the login has used them, its own copies are gone too; the signing PINs stay.
    const QList<QByteArray> Forgotten = Helper.ReadLine().split('|');
    ASSERT_EQ(Forgotten.size(), 4);
    EXPECT_EQ(Forgotten[0], "") << "the password";
    EXPECT_EQ(Forgotten[1], "1234");
    EXPECT_EQ(Forgotten[2], "98765");
    // Two command lines are kept, and in both the switches remain while their values are gone.
    EXPECT_EQ(Forgotten[3], "/p: /pin: /qpin: /p: /pin: /qpin:") << "the kept command lines";
    QFile CmdLine(QStringLiteral("/proc/%1/cmdline").arg(Helper.Process().processId()));
    ASSERT_TRUE(CmdLine.open(QIODevice::ReadOnly));
    const QByteArray Seen = CmdLine.readAll();
    EXPECT_FALSE(Seen.contains("tajneheslo"));
    EXPECT_FALSE(Seen.contains("1234"));
    EXPECT_FALSE(Seen.contains("98765"));
    // The system separates arguments with NUL bytes. The explicit lengths keep that NUL in the
    // pattern, so "/p:" must be followed at once by the end of the argument, with no filler in
    // place of the value.
    EXPECT_TRUE(Seen.contains(QByteArray("/p:\0", 4)));
    EXPECT_TRUE(Seen.contains(QByteArray("/u:jan\0", 7)));
    EXPECT_TRUE(Seen.contains(QByteArray("/n:v\0", 5)));
    EXPECT_EQ(Helper.Finish(), 0);
}
