// The module download window against zephro-server: archives stored with "module add", read
// through "Zephro_DownloadModul64", checked against their SHA-256 and extracted into the library
// folder; and the time and size lines.
#include "TamsoTestSupport.h"

#include "program/startup/FormDownLoader.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/uZipExtract.h"
#include "fixtures/SqliteTestDb.h"

#include "package/controls/ZpLabel.h"
#include "package/controls/ZpProgressBar.h"
#include "platform/Threads.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace tamsotest;

// One entry for MakeZip. Name is written into the archive as it stands, so it may lead out of the
// target folder, as "../x" does.
struct TZipEntry
{
    QString Name;
    QByteArray Data;
    bool Link = false; // a Unix symbolic link to Data
};

// Writes the archive with Python's zipfile; an empty string on success.
QString MakeZip(const QString &Path, const std::vector<TZipEntry> &Entries)
{
    // The script needs at least one entry: without one, the "with" block has no body and Python
    // reports a syntax error.
    QString Script = QStringLiteral("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n");
    for (const TZipEntry &E : Entries) {
        // Names and data go into the source as hex, so no quote, line break or accented letter can
        // break the script: "../x" becomes 2e2e2f78.
        Script += QStringLiteral("    i = zipfile.ZipInfo(bytes.fromhex('%1').decode())\n").arg(QString::fromLatin1(E.Name.toUtf8().toHex()));
        // System 3 is Unix, for which the upper 16 bits of the attributes hold the file mode;
        // 0o120777 is a symbolic link, and the entry's data is its target.
        if (E.Link)
            Script += QStringLiteral("    i.create_system = 3\n    i.external_attr = 0o120777 << 16\n");
        Script += QStringLiteral("    z.writestr(i, bytes.fromhex('%1'))\n").arg(QString::fromLatin1(E.Data.toHex()));
    }
    QProcess P;
    P.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), Script, Path});
    // The error text is added to Python's output so that the result is not empty even when Python
    // could not be started and printed nothing.
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        return QString::fromLocal8Bit(P.readAllStandardError()) + P.errorString();
    return QString();
}

// A file that is missing, unreadable or empty gives the same empty array, so compare the result
// only with contents that are not empty.
QByteArray ReadAll(const QString &Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// One server for all tests of the fixture, started by the first SetUp. Its database is shared too:
// modules added by one test are still there in the next.
std::unique_ptr<TZephroServerFixture> gModuleServer;

// Stops the server after the last test, while the program is still whole, rather than during the
// destruction of static objects. gtest owns the registered object and deletes it.
class TModuleEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gModuleServer.reset(); }
};
::testing::Environment *const gModuleEnvironment = ::testing::AddGlobalTestEnvironment(new TModuleEnvironment);

class ModuleDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Started only once, but checked before each test, so that after a failed start every test
        // reports the reason.
        if (!gModuleServer)
            gModuleServer = std::make_unique<TZephroServerFixture>();
        ASSERT_TRUE(gModuleServer->Ok()) << gModuleServer->Error().toStdString();
        // Each test logs in on a connection of its own.
        Wire = LoggedInWireTo(*gModuleServer);
        ASSERT_TRUE(Wire) << gModuleServer->Log().toStdString();
        // Host only borrows the connection; the fixture owns it.
        Host.Wire = Wire.get();
        ASSERT_TRUE(Dir.isValid());
        // A global of the program: it is pointed at this test's temporary folder, where the tests
        // can expect it to be empty after a download, and TearDown puts it back.
        OldUpdate = DiskDirUpdate;
        DiskDirUpdate = Dir.filePath(QStringLiteral("Update"));
        Lib = Dir.filePath(QStringLiteral("Lib"));
        ASSERT_TRUE(QDir().mkpath(DiskDirUpdate) && QDir().mkpath(Lib));
    }
    void TearDown() override
    {
        // Must be set before the members are destroyed: the destructor of the jthread waits for
        // the thread, whose loop looks only at this flag and not at the stop token, so without it
        // the wait would never end.
        StopAdvancer = true;
        DiskDirUpdate = OldUpdate;
    }
    // Stores the archive of Entries under Name with its SHA-256 and grants it to the user, as
    // "module add --grant" does (these archives hold no real library, whose version "module add"
    // would ask for).
    void AddModule(const QString &Name, const std::vector<TZipEntry> &Entries)
    {
        // Lies beside Update and Lib, not in them, so it does not disturb the checks that those
        // folders are empty.
        const QString Zip = Dir.filePath(Name + QStringLiteral(".src.zip"));
        ASSERT_EQ(MakeZip(Zip, Entries), QString());
        QFile F(Zip);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        const QByteArray Bytes = F.readAll();
        // The hash covers the archive as stored, not the files packed in it.
        const QString Sha = QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toHex());
        // A name stored before is replaced, and grants that exist are kept; every user in the
        // database gets one. The names are put between quotes without escaping, so they must not
        // contain an apostrophe.
        ASSERT_EQ(ExecSql(gModuleServer->DatabasePath(),
                          QStringLiteral("INSERT OR REPLACE INTO modules (name, zip, sha256) VALUES ('%1', X'%2', '%3');"
                                         "INSERT OR IGNORE INTO module_grants (name, user_id) SELECT '%1', id FROM users")
                              .arg(Name, QString::fromLatin1(Bytes.toHex()), Sha)),
                  QString());
    }

    TMsgBoxResponder Boxes;
    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
    QTemporaryDir Dir;
    QString OldUpdate, Lib;
    // The window's pauses pass at once on a manual clock. The advancer looks every millisecond:
    // a thread that only yields keeps a core busy for the whole suite.
    TManualClock Clock;
    // Declared after Clock, so the guard is gone before the clock it refers to.
    TClockGuard Guard{Clock};
    std::atomic<bool> StopAdvancer{false};
    // Declared last: the thread starts at once and uses Clock and StopAdvancer, which must exist
    // before it and outlive it.
    std::jthread Advancer{[this] {
        while (!StopAdvancer.load()) {
            // Time moves only while somebody sleeps on the clock, so it stands still for code that
            // does not pause.
            if (Clock.Sleepers() > 0)
                Clock.Advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }};
};

// A library folder that others may change is not installed into, and a link left under the
// archive's name is neither followed nor written through.
TEST_F(ModuleDownload, NothingGoesIntoAFolderOthersMayChangeOrThroughALink)
{
    AddModule(QStringLiteral("zpcizi.so"), {{QStringLiteral("zpcizi.so"), QByteArray("knihovna")}});
    // The group's right to write is enough for a refusal, whether or not the group has other
    // members.
    ASSERT_TRUE(QFile::setPermissions(Lib, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup));
    {
        TFormDownLoader F(nullptr);
        F.Show();
        EXPECT_FALSE(F.DownLoad(Lib, QStringLiteral("zpcizi.so")));
    }
    EXPECT_FALSE(QFile::exists(QDir(Lib).filePath(QStringLiteral("zpcizi.so"))));
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("mohou měnit i jiní uživatelé"))) << Boxes.Boxes[0].Text.toStdString();

    // With the group's rights gone the same folder is accepted, so the link is the only obstacle
    // in the second half.
    ASSERT_TRUE(QFile::setPermissions(Lib, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString Elsewhere = Dir.filePath(QStringLiteral("jinde.txt"));
    {
        QFile E(Elsewhere);
        ASSERT_TRUE(E.open(QIODevice::WriteOnly) && E.write("nedotčeno") > 0);
    }
    // The name under which the download is kept: the module's name with ".zip" added, in the
    // update folder.
    ASSERT_TRUE(QFile::link(Elsewhere, QDir(DiskDirUpdate).filePath(QStringLiteral("zpcizi.so.zip"))));
    TFormDownLoader F(nullptr);
    F.Show();
    EXPECT_TRUE(F.DownLoad(Lib, QStringLiteral("zpcizi.so")));
    EXPECT_EQ(ReadAll(QDir(Lib).filePath(QStringLiteral("zpcizi.so"))), QByteArray("knihovna"));
    // Had the archive been written through the link, its bytes would stand here.
    EXPECT_EQ(ReadAll(Elsewhere), QByteArray("nedotčeno"));
    EXPECT_TRUE(QDir(DiskDirUpdate).isEmpty());
}

TEST_F(ModuleDownload, TimeAndSizeLinesWithoutMaximumAndAfterTheRead)
{
    TFormDownLoader F(nullptr);
    // With a maximum of 0 there is no ratio to work with, so both lines show dashes and 0%.
    F.ProgressBar->SetMaxValue(0);
    F.RefreshCasStazeni();
    EXPECT_EQ(F.ApLabelTime->Text(), QStringLiteral("čas: -:-:- / -:-:-"));
    EXPECT_EQ(F.ApLabelSize->Text(), QStringLiteral("nahrává se: - KB / - KB - 0%"));
    // In units of 1024 bytes: 4096000 is 4000 KB and 1024000 is 1000 KB, a quarter.
    F.ProgressBar->SetMaxValue(4096000);
    F.ProgressBar->SetPosition(1024000);
    // Times are counted in days, so 90.0 / 86400 is a minute and a half ago.
    F.timeStart = Now() - 90.0 / 86400;
    F.RefreshCasStazeni();
    EXPECT_EQ(F.ApLabelSize->Text(), QStringLiteral("nahrává se: 1000 KB / 4000 KB - 25%"));
    // The last digit is left open: the text fits from 0:01:30 to 0:01:39, which leaves a slow
    // computer some seconds.
    EXPECT_TRUE(F.ApLabelTime->Text().startsWith(QStringLiteral("čas: 0:01:3"))) << F.ApLabelTime->Text().toStdString();
}

TEST_F(ModuleDownload, AStoredModuleLandsInTheLibraryFolder)
{
    AddModule(QStringLiteral("zpmodul.so"), {{QStringLiteral("zpmodul.so"), QByteArray("knihovna v2")}});
    // An older version is in place, so the download has to replace a file and not just create one.
    QFile Old(QDir(Lib).filePath(QStringLiteral("zpmodul.so")));
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly) && Old.write("knihovna v1") > 0);
    Old.close();

    TFormDownLoader F(nullptr);
    F.Show();
    ASSERT_TRUE(F.DownLoad(Lib, QStringLiteral("zpmodul.so")));
    EXPECT_EQ(ReadAll(QDir(Lib).filePath(QStringLiteral("zpmodul.so"))), QByteArray("knihovna v2"));
    EXPECT_EQ(F.Label1->Text(), QStringLiteral("Vše proběhlo v pořádku."));
    EXPECT_EQ(F.ProgressBar->Position(), F.ProgressBar->MaxValue());
    // The bar stands at its maximum: the elapsed time is the estimate.
    const QStringList Times = F.ApLabelTime->Text().mid(5).split(QStringLiteral(" / "));
    // The first five characters, "čas: ", are cut off; the elapsed time and the estimate remain.
    ASSERT_EQ(Times.size(), 2);
    EXPECT_EQ(Times[0], Times[1]);
    EXPECT_TRUE(QDir(DiskDirUpdate).isEmpty());
    EXPECT_TRUE(Boxes.Boxes.empty());
    // Nothing of the extraction's work folder is left.
    EXPECT_EQ(QDir(Lib).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("zpmodul.so")});

    // The same through the loader's entry.
    ASSERT_TRUE(QFile::remove(QDir(Lib).filePath(QStringLiteral("zpmodul.so"))));
    // The file was removed just before, so the contents read below can only come from this second
    // download.
    EXPECT_TRUE(DownLoadDLLFromDB(Lib, QStringLiteral("zpmodul.so")));
    EXPECT_EQ(ReadAll(QDir(Lib).filePath(QStringLiteral("zpmodul.so"))), QByteArray("knihovna v2"));
}

TEST_F(ModuleDownload, AnArchiveThatIsNotTheStoredOneIsNotInstalled)
{
    AddModule(QStringLiteral("podvrh.so"), {{QStringLiteral("podvrh.so"), QByteArray("cizí kód")}});
    // Only the hash is changed. The archive is whole and granted, so nothing but the comparison of
    // hashes can refuse it.
    ASSERT_EQ(ExecSql(gModuleServer->DatabasePath(),
                      QStringLiteral("UPDATE modules SET sha256 = '%1' WHERE name = 'podvrh.so'").arg(QString(64, u'0'))),
              QString());
    // The installed library must survive each failed attempt with its contents unchanged.
    QFile Old(QDir(Lib).filePath(QStringLiteral("podvrh.so")));
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly) && Old.write("stará knihovna") > 0);
    Old.close();

    const struct
    {
        const char *Name;
    } Cases[] = {{"podvrh.so"}, {"neexistuje.so"}, {"../podvrh.so"}};
    // A wrong hash, a name that is not stored and a name with a path all end with the same label
    // and the same box.
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        // The boxes add up over the cases, while each case expects exactly one.
        Boxes.Boxes.clear();
        TFormDownLoader F(nullptr);
        F.Show();
        EXPECT_FALSE(F.DownLoad(Lib, QString::fromUtf8(C.Name)));
        EXPECT_EQ(F.Label1->Text(), QStringLiteral("Nepodařilo se najít hledaný soubor!"));
        ASSERT_EQ(Boxes.Boxes.size(), 1u);
        EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Nepodařilo se nahrát modul!"));
        EXPECT_EQ(ReadAll(QDir(Lib).filePath(QStringLiteral("podvrh.so"))), QByteArray("stará knihovna"));
        EXPECT_TRUE(QDir(DiskDirUpdate).isEmpty());
    }
}

TEST_F(ModuleDownload, EntriesLeadingOutOfTheFolderOrLinksAreNotExtracted)
{
    // The good library comes first in both archives, so an extraction that put entries in place
    // one by one would leave it behind when the second entry is refused.
    const struct
    {
        const char *Module;
        std::vector<TZipEntry> Entries;
    } Cases[] = {
        {"ven.so", {{QStringLiteral("ven.so"), "dobrý"}, {QStringLiteral("../x"), "mimo"}}},
        {"odkaz.so", {{QStringLiteral("odkaz.so"), "dobrý"}, {QStringLiteral("x"), "/etc/passwd", true}}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Module);
        // The stored hash is right here, so the download passes and the refusal comes from the
        // extraction, as the other label shows.
        AddModule(QString::fromUtf8(C.Module), C.Entries);
        TFormDownLoader F(nullptr);
        F.Show();
        EXPECT_FALSE(F.DownLoad(Lib, QString::fromUtf8(C.Module)));
        EXPECT_EQ(F.Label1->Text(), QStringLiteral("Chyba při rozbalovaní!"));
        // Nothing of the archive is put in place, nothing outside the folder, no link.
        EXPECT_TRUE(QDir(Lib).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
        // Where "../x" would land when resolved from the library folder.
        EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("x"))));
        EXPECT_TRUE(QDir(DiskDirUpdate).isEmpty());
    }
}

TEST(ZipExtractLimits, ArchivesOverAGibibyteUnpackedOrThatUnpackToMoreThanTheyClaimAreRefused)
{
    QTemporaryDir Dir;
    // A small archive whose directory declares 1 GiB + 1 unpacked: the limit is checked before
    // anything is extracted (what an entry really unpacks to is checked against the same size).
    const QString Zip = Dir.filePath(QStringLiteral("velky.zip"));
    QProcess P;
    // PK\x01\x02 starts an entry of the central directory, and its unpacked size is the four
    // little-endian bytes from offset 24. The archive holds 3 bytes but declares 1073741825.
    P.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile, struct\n"
                            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                            "    z.writestr('maly.bin', b'abc')\n"
                            "b = bytearray(open(sys.argv[1], 'rb').read())\n"
                            "i = b.index(b'PK\\x01\\x02')\n"
                            "b[i + 24:i + 28] = struct.pack('<I', (1 << 30) + 1)\n"
                            "open(sys.argv[1], 'wb').write(b)\n"),
             Zip});
    ASSERT_TRUE(P.waitForFinished(60000) && P.exitCode() == 0) << P.readAllStandardError().toStdString();
    EXPECT_FALSE(ZipExtract(Zip, Dir.filePath(QStringLiteral("cil"))));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("cil/maly.bin"))));

    // A 65 KB archive whose directory claims 1 byte and whose entry inflates to 64 MiB (its local
    // header telling the truth) is refused, and nothing of it is left.
    const QString Bomb = Dir.filePath(QStringLiteral("bomba.zip"));
    // 64 << 20 is 67108864 zero bytes, which deflate packs about a thousand to one. Only the size
    // in the directory is changed.
    P.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile, struct\n"
                            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                            "    z.writestr('bomba.bin', bytes(64 << 20))\n"
                            "b = bytearray(open(sys.argv[1], 'rb').read())\n"
                            "i = b.index(b'PK\\x01\\x02')\n"
                            "b[i + 24:i + 28] = struct.pack('<I', 1)\n"
                            "open(sys.argv[1], 'wb').write(b)\n"),
             Bomb});
    ASSERT_TRUE(P.waitForFinished(60000) && P.exitCode() == 0) << P.readAllStandardError().toStdString();
    // Makes sure that the archive itself is small, so its own size gives no reason to refuse it.
    ASSERT_LT(QFileInfo(Bomb).size(), 100 * 1024);
    const QString BombTarget = Dir.filePath(QStringLiteral("bomba"));
    // The claimed single byte passes the limit on declared sizes, so the excess shows only against
    // what the entry really unpacks to.
    EXPECT_FALSE(ZipExtract(Bomb, BombTarget));
    // A folder that does not exist lists as empty too, so this holds whether or not the target was
    // created.
    EXPECT_TRUE(QDir(BombTarget).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // Empty folder: beside the program.
    const QString OldMain = xDirMain;
    // This folder does not exist yet, so the extraction has to create it along with the subfolder
    // "a". The global is put back at the end for the tests that follow.
    xDirMain = Dir.filePath(QStringLiteral("program"));
    const QString Ok = Dir.filePath(QStringLiteral("ok.zip"));
    P.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
                                        QStringLiteral("import sys, zipfile\n"
                                                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                       "    z.writestr('a/b.txt', b'abc')\n"),
                                        Ok});
    ASSERT_TRUE(P.waitForFinished(60000) && P.exitCode() == 0);
    EXPECT_TRUE(ZipExtract(Ok, QString()));
    EXPECT_EQ(ReadAll(Dir.filePath(QStringLiteral("program/a/b.txt"))), QByteArray("abc"));
    xDirMain = OldMain;
}

} // namespace
