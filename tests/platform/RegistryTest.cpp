/*
 * Exercises a registry kept in one text file for each root key. The fixture points the registry at
 * a temporary folder, and the tests write through one TRegistry object and read back through
 * another or from the raw file, so they check what reached the disk and not just what an object
 * remembers. The last fixture test starts this same program twice in a helper mode, with the
 * folder, key prefix and start file passed in the environment, to show that processes writing at
 * the same time do not lose each other's keys.
 */
#include "platform/Registry.h"
#include "platform/StringList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fixtures/Waiting.h"

namespace {

// Environment of the helper mode below: the registry folder, the prefix of its keys and the
// file whose appearance starts the writing.
const char *const HelperPrefixVar = "ZP_REGISTRY_HELPER_PREFIX";
const char *const HelperGoVar = "ZP_REGISTRY_HELPER_GO";
// Used by the helper when writing and by the parent when counting, so both sides agree: two
// helpers make 400 keys.
const int HelperKeys = 200;

// Gives each test an empty registry folder of its own, so the user's registry is not touched. The
// folder override holds for the whole process, which is why TearDown clears it before Dir is
// removed.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetRegistryDirectory(Dir.path());
    }
    void TearDown() override { SetRegistryDirectory(QString()); }

    // Reads the file past TRegistry. A file that cannot be opened gives an empty array, so a
    // negative contains check also passes when there is no file.
    QByteArray FileBytes(HKEY Root) const
    {
        QFile F(GetRegistryFileName(Root));
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }

    QTemporaryDir Dir;
};

TEST_F(RegistryTest, FilesLiveInTheRegistryFolder)
{
    EXPECT_EQ(GetRegistryFileName(HKEY_CURRENT_USER), Dir.path() + "/HKCU.ini");
    EXPECT_EQ(GetRegistryFileName(HKEY_LOCAL_MACHINE), Dir.path() + "/HKLM.ini");
    EXPECT_EQ(GetRegistryFileName(HKEY_CLASSES_ROOT), Dir.path() + "/HKCR.ini");
    EXPECT_THROW(GetRegistryFileName(0x80000003u), ERegistryException);

    // Without the override: the environment variable, then the XDG configuration folder.
    SetRegistryDirectory(QString());
    // The environment belongs to the whole process, so the old values are kept here and put back
    // at the end; otherwise later tests and the helper processes would see the ones set below.
    const bool HadVar = qEnvironmentVariableIsSet("ZEPHRO_REGISTRY_DIR");
    const QByteArray OldVar = qgetenv("ZEPHRO_REGISTRY_DIR");
    const QByteArray OldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("ZEPHRO_REGISTRY_DIR", "/srv/zp-reg");
    EXPECT_EQ(GetRegistryDirectory(), "/srv/zp-reg");
    qunsetenv("ZEPHRO_REGISTRY_DIR");
    qputenv("XDG_CONFIG_HOME", "/home/u/cfg");
    EXPECT_EQ(GetRegistryDirectory(), "/home/u/cfg/zephro/registry");
    // A relative path in XDG_CONFIG_HOME is ignored, and the folder falls back to .config in the
    // home directory.
    qputenv("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(GetRegistryDirectory(), QDir::homePath() + "/.config/zephro/registry");
    if (OldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", OldConfig);
    // No else branch is needed: the variable was already unset above.
    if (HadVar)
        qputenv("ZEPHRO_REGISTRY_DIR", OldVar);
}

TEST_F(RegistryTest, ValuesSurviveAReopen)
{
    // Mixes what a line-based text file finds hard to hold: quotes, backslashes, the characters =
    // ; [ ], line breaks, a null character, a character outside the 16-bit range and half of a
    // surrogate pair (0xD800), which valid UTF-8 cannot express.
    const QString Tricky = QString::fromUtf8("žluťoučký \"kůň\" C:\\Temp\\ =; [x]\r\n\ttab") + QChar(0) + "end" +
                           QChar(0xD800) + QString::fromUtf8(" 字 😀");
    // The length is given because the first byte is zero; without it the array would end there and
    // be empty.
    const QByteArray Binary("\x00\x01\xFF\x7F=\n", 6);
    {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(Reg.OpenKey("Software\\Zephro\\Test", true));
        Reg.WriteString("Text", Tricky);
        Reg.WriteString("", "default value");
        Reg.WriteString("Empty", "");
        Reg.WriteString("name \"with\" = and \\", "v");
        Reg.WriteExpandString("Path", "%HOME%/x");
        Reg.WriteInteger("Int", -123456);
        Reg.WriteInteger("Max", 2147483647);
        Reg.WriteBool("Flag", true);
        Reg.WriteBinaryData("Bin", Binary);
        Reg.WriteBinaryData("NoBytes", QByteArray());
        Reg.CloseKey();
    }
    TRegistry Reg;
    // No root is set here, so a new object starts at HKEY_CURRENT_USER. Key names match without
    // regard to case, and CurrentPath drops the leading backslash but keeps the spelling passed
    // in.
    ASSERT_TRUE(Reg.OpenKey("\\software\\ZEPHRO\\test", false));
    EXPECT_EQ(Reg.CurrentPath(), "software\\ZEPHRO\\test");
    EXPECT_EQ(Reg.ReadString("TEXT"), Tricky);
    EXPECT_EQ(Reg.ReadString(""), "default value");
    EXPECT_TRUE(Reg.ValueExists("Empty"));
    EXPECT_EQ(Reg.ReadString("Empty"), "");
    EXPECT_EQ(Reg.ReadString("name \"with\" = and \\"), "v");
    EXPECT_EQ(Reg.ReadString("Path"), "%HOME%/x");
    EXPECT_EQ(Reg.GetDataType("Path"), rdExpandString);
    EXPECT_EQ(Reg.ReadInteger("Int"), -123456);
    EXPECT_EQ(Reg.ReadInteger("Max"), 2147483647);
    EXPECT_TRUE(Reg.ReadBool("Flag"));
    EXPECT_EQ(Reg.ReadBinaryData("Bin"), Binary);
    EXPECT_EQ(Reg.GetDataType("NoBytes"), rdBinary);
    EXPECT_EQ(Reg.GetDataSize("Int"), 4);
    // A stored empty string has size 2 and a missing value -1, so the size alone tells them apart.
    EXPECT_EQ(Reg.GetDataSize("Empty"), 2);
    EXPECT_EQ(Reg.GetDataSize("missing"), -1);

    TStringList Names;
    Reg.GetValueNames(&Names);
    // The value with the empty name counts too. Text comes first because it was written first; a
    // sorted list would not begin with it.
    EXPECT_EQ(Names.Count(), 10);
    EXPECT_EQ(Names.Strings(0), "Text");

    // Overwriting keeps the name's first letter case and changes the type.
    Reg.WriteInteger("text", 5);
    EXPECT_EQ(Reg.ReadInteger("Text"), 5);
    Reg.GetValueNames(&Names);
    EXPECT_EQ(Names.Strings(0), "Text");
}

TEST_F(RegistryTest, RootsDoNotMix)
{
    TRegistry User;
    User.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(User.OpenKey("Software\\Classes\\zephro", true));
    User.WriteString("", "URL:Zephro");
    TRegistry Machine;
    Machine.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(Machine.KeyExists("Software\\Classes\\zephro"));
    EXPECT_FALSE(Machine.OpenKey("Software\\Classes\\zephro", false));
    ASSERT_TRUE(Machine.OpenKey("Software\\Classes\\zephro", true));
    Machine.WriteString("", "machine");
    EXPECT_EQ(User.ReadString(""), "URL:Zephro");
    EXPECT_EQ(Machine.ReadString(""), "machine");
    // Both keys are still open, so a write reaches the file without waiting for CloseKey.
    EXPECT_TRUE(FileBytes(HKEY_CURRENT_USER).contains("URL:Zephro"));
    EXPECT_FALSE(FileBytes(HKEY_LOCAL_MACHINE).contains("URL:Zephro"));

    // Changing the root closes the open key.
    User.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(User.HasOpenKey());
    EXPECT_FALSE(User.KeyExists("Software"));
}

TEST_F(RegistryTest, KeysAndPaths)
{
    TRegistry Reg;
    EXPECT_FALSE(Reg.OpenKey("Software\\Missing", false));
    EXPECT_FALSE(Reg.HasOpenKey());
    EXPECT_TRUE(Reg.CreateKey("Software\\Zephro\\B"));
    EXPECT_TRUE(Reg.CreateKey("software\\zephro\\a\\deep"));
    EXPECT_TRUE(Reg.KeyExists("SOFTWARE\\Zephro"));
    EXPECT_TRUE(Reg.KeyExists("Software\\Zephro\\A\\Deep\\"));

    // A relative name continues from the open key; a leading "\" starts from the root.
    ASSERT_TRUE(Reg.OpenKey("Software", false));
    ASSERT_TRUE(Reg.OpenKey("Zephro", false));
    EXPECT_EQ(Reg.CurrentPath(), "Software\\Zephro");
    EXPECT_TRUE(Reg.HasSubKeys());
    TStringList Keys;
    // GetKeyNames must replace what the list holds; if it only added, "stale" would show up in the
    // comparison.
    Keys.Add("stale");
    Reg.GetKeyNames(&Keys);
    // Sorted without regard to case: plain character order would put "B" before "a". Each name
    // keeps the spelling it was created with.
    EXPECT_EQ(Keys.ToStringList(), QStringList({"a", "B"}));
    EXPECT_TRUE(Reg.KeyExists("a\\deep"));
    // The leading backslash makes this look for "a" directly under the root, where only Software
    // exists.
    EXPECT_FALSE(Reg.KeyExists("\\a"));

    // Deleting a key takes its subkeys and values along.
    ASSERT_TRUE(Reg.OpenKey("A\\Deep", false));
    Reg.WriteInteger("v", 1);
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Zephro", false));
    EXPECT_TRUE(Reg.DeleteKey("A"));
    EXPECT_FALSE(Reg.DeleteKey("A"));
    EXPECT_FALSE(Reg.KeyExists("a\\deep"));
    Reg.GetKeyNames(&Keys);
    EXPECT_EQ(Keys.ToStringList(), QStringList({"B"}));
    // Creating the key again shows that the value v went with the old key and does not come back.
    EXPECT_TRUE(Reg.CreateKey("A\\Deep"));
    ASSERT_TRUE(Reg.OpenKey("A\\Deep", false));
    EXPECT_FALSE(Reg.ValueExists("v"));

    Reg.WriteString("x", "1");
    EXPECT_TRUE(Reg.DeleteValue("X"));
    EXPECT_FALSE(Reg.DeleteValue("X"));
    EXPECT_FALSE(Reg.ValueExists("x"));

    EXPECT_FALSE(Reg.DeleteKey("\\"));
    // A null character in a name makes CreateKey throw, while OpenKey just returns false even when
    // asked to create.
    EXPECT_THROW(Reg.CreateKey(QString("bad") + QChar(0)), ERegistryException);
    EXPECT_FALSE(Reg.OpenKey(QString("bad") + QChar(0), true));
}

TEST_F(RegistryTest, WritingIntoADeletedKeyFails)
{
    TRegistry Writer, Deleter;
    ASSERT_TRUE(Writer.OpenKey("Software\\Gone", true));
    Writer.WriteInteger("a", 1);
    EXPECT_TRUE(Deleter.DeleteKey("Software\\Gone"));
    // Writer still has the key open, but a write must not bring back a key that another object
    // deleted. It throws, while the ValueExists below simply answers false.
    EXPECT_THROW(Writer.WriteInteger("a", 2), ERegistryException);
    EXPECT_FALSE(Deleter.KeyExists("Software\\Gone"));
    EXPECT_FALSE(Writer.ValueExists("a"));
}

TEST_F(RegistryTest, ReadErrorsNameTheValueAndKey)
{
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\Zephro", true));
    Reg.WriteString("Text", "abc");
    Reg.WriteInteger("Number", 7);
    Reg.WriteBinaryData("Bytes", "xy");
    // A missing string or binary value reads as empty; a missing integer or boolean throws, as the
    // first two cases below show.
    EXPECT_EQ(Reg.ReadString("Missing"), "");
    EXPECT_EQ(Reg.ReadBinaryData("Missing"), QByteArray());
    const struct
    {
        // The read is wrapped in a function so that it runs inside the try block of the loop and
        // not while the table is built.
        std::function<void()> Call;
        QString Message;
    } Cases[] = {
        {[&] { (void)Reg.ReadInteger("Missing"); }, "Failed to get data for 'Missing'"},
        {[&] { (void)Reg.ReadBool("Missing"); }, "Failed to get data for 'Missing'"},
        {[&] { (void)Reg.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
        {[&] { (void)Reg.ReadString("Number"); }, "Invalid data type for 'Number'"},
        {[&] { (void)Reg.ReadBinaryData("Text"); }, "Invalid data type for 'Text'"},
        {[&] { (void)Reg.ReadString("Bytes"); }, "Invalid data type for 'Bytes'"},
    };
    for (const auto &C : Cases) {
        try {
            C.Call();
            ADD_FAILURE() << "no error for " << C.Message.toStdString();
        } catch (const ERegistryException &E) {
            // The text is the cause followed by the full key path, for example: Failed to get data
            // for 'Missing' (HKEY_CURRENT_USER\Software\Zephro).
            EXPECT_EQ(E.Message, C.Message + " (HKEY_CURRENT_USER\\Software\\Zephro)");
        }
    }
}

TEST_F(RegistryTest, ReadOnlyKeysRefuseWrites)
{
    {
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey("Software\\Zephro", true));
        Reg.WriteString("Keep", "1");
    }
    // Kept to compare byte for byte at the end, so a refused write that still rewrote the file
    // would be noticed.
    const QByteArray Before = FileBytes(HKEY_CURRENT_USER);
    // The second mask adds a registry view flag, which must not count as a right to write.
    const std::uint32_t Access[] = {KEY_READ, KEY_READ | KEY_WOW64_32KEY};
    for (std::uint32_t A : Access) {
        TRegistry Reg(A);
        ASSERT_TRUE(Reg.OpenKey("Software\\Zephro", false));
        EXPECT_EQ(Reg.ReadString("Keep"), "1");
        EXPECT_THROW(Reg.WriteString("Keep", "2"), ERegistryException);
        // Deleting reports a refusal by returning false, whereas writing throws.
        EXPECT_FALSE(Reg.DeleteValue("Keep"));
    }
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKeyReadOnly("Software\\Zephro"));
    // Reg was made with its default access; OpenKeyReadOnly lowers it on the object itself, so the
    // write below is refused.
    EXPECT_EQ(Reg.Access(), KEY_READ);
    EXPECT_THROW(Reg.WriteInteger("Keep", 2), ERegistryException);
    EXPECT_FALSE(Reg.OpenKeyReadOnly("Software\\Other"));
    EXPECT_EQ(FileBytes(HKEY_CURRENT_USER), Before);
}

TEST_F(RegistryTest, DamagedFileIsReportedAndLeftAlone)
{
    // One kind of damage each: a value outside any key, an unclosed key line, a number that is not
    // hexadecimal, an unclosed string, bytes of one digit and an unknown type.
    const QByteArray Damaged[] = {
        "\"Orphan\"=\"value before any key\"\n",
        "[Software\n",
        "[Software]\n\"x\"=dword:zz\n",
        "[Software]\n\"x\"=\"unclosed\n",
        "[Software]\n\"x\"=hex:1,2\n",
        "[Software]\n\"x\"=qword:1\n",
    };
    for (const QByteArray &Bytes : Damaged) {
        QDir().mkpath(Dir.path());
        QFile F(GetRegistryFileName(HKEY_CURRENT_USER));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Bytes);
        F.close();
        TRegistry Reg;
        try {
            // Asks to create a key on purpose: if the damaged file were taken for an empty one,
            // this would save a new file over it and lose the user's data.
            Reg.OpenKey("Software\\New", true);
            ADD_FAILURE() << "accepted " << Bytes.toStdString();
        } catch (const ERegistryException &E) {
            EXPECT_TRUE(E.Message.contains("damaged")) << E.Message.toStdString();
            EXPECT_TRUE(E.Message.endsWith("(HKEY_CURRENT_USER\\Software\\New)")) << E.Message.toStdString();
        }
        // The same object must fail again and not treat the registry as empty after the first
        // error.
        EXPECT_THROW((void)Reg.KeyExists("Software"), ERegistryException);
        EXPECT_EQ(FileBytes(HKEY_CURRENT_USER), Bytes);
    }
}

// Run by the test below in two other processes: writes HelperKeys keys once the start file
// appears. Skipped when run on its own.
TEST(RegistryHelper, WriteKeys)
{
    const QString Prefix = qEnvironmentVariable(HelperPrefixVar);
    if (Prefix.isEmpty())
        GTEST_SKIP() << "helper mode of RegistryTest.TwoProcessesLoseNothing";
    const QString Go = qEnvironmentVariable(HelperGoVar);
    // Says it is ready, then waits for the start, so that both helpers write at the same time.
    QFile Ready(Go + QStringLiteral(".ready-") + Prefix);
    ASSERT_TRUE(Ready.open(QIODevice::WriteOnly));
    Ready.close();
    ASSERT_TRUE(zptest::WaitUntil([&] { return QFile::exists(Go); }));
    for (int i = 0; i < HelperKeys; ++i) {
        // A new object for each key makes every round open and write separately, which gives the
        // other process many chances to come in between.
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey(QStringLiteral("Software\\Load\\%1-%2").arg(Prefix).arg(i), true));
        Reg.WriteInteger("Index", i);
        Reg.WriteString("Owner", Prefix);
    }
}

TEST_F(RegistryTest, TwoProcessesLoseNothing)
{
    const QString Go = Dir.filePath("go");
    QProcess Helpers[2];
    const QString Prefixes[2] = {"P1", "P2"};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        // The helper test does not use the fixture and so sets no folder itself; this variable
        // leads it to the parent's folder.
        Env.insert("ZEPHRO_REGISTRY_DIR", Dir.path());
        Env.insert(HelperPrefixVar, Prefixes[i]);
        Env.insert(HelperGoVar, Go);
        Helpers[i].setProcessEnvironment(Env);
        // Only error output is passed through. Standard output stays captured, so it can be shown
        // below if a helper fails.
        Helpers[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Helpers[i].start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RegistryHelper.WriteKeys"});
        ASSERT_TRUE(Helpers[i].waitForStarted(zptest::WaitCeilingMs));
    }
    // Neither helper may write before both are ready, or the first could finish before the second
    // has started and the test would prove nothing.
    ASSERT_TRUE(zptest::WaitUntil([&] {
        for (const QString &Prefix : Prefixes)
            if (!QFile::exists(Go + QStringLiteral(".ready-") + Prefix))
                return false;
        return true;
    }));
    QFile GoFile(Go);
    ASSERT_TRUE(GoFile.open(QIODevice::WriteOnly));
    GoFile.close();
    for (QProcess &P : Helpers) {
        // The limit is four minutes for each helper, as every one of its writes competes with the
        // other process.
        ASSERT_TRUE(P.waitForFinished(240000));
        EXPECT_EQ(P.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardOutput().toStdString();
    }

    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\Load", false));
    TStringList Keys;
    Reg.GetKeyNames(&Keys);
    // If one process saved a file it had read before the other's last write, that key would vanish
    // and the count would fall below 400.
    EXPECT_EQ(Keys.Count(), 2 * HelperKeys);
    for (const QString &Prefix : Prefixes)
        for (int i = 0; i < HelperKeys; ++i) {
            TRegistry Key;
            const QString Name = QStringLiteral("Software\\Load\\%1-%2").arg(Prefix).arg(i);
            ASSERT_TRUE(Key.OpenKey(Name, false)) << Name.toStdString();
            EXPECT_EQ(Key.ReadInteger("Index"), i);
            EXPECT_EQ(Key.ReadString("Owner"), Prefix);
        }
    // Nothing is left behind but the file itself.
    EXPECT_FALSE(QFile::exists(GetRegistryFileName(HKEY_CURRENT_USER) + ".lock"));
}

} // namespace
