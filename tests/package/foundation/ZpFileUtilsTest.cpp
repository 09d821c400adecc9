/*
 * Runs TZpDirectory against a real folder tree, built anew for each test, and compares the outcome
 * on disk and the exact Czech error messages. The fixture writes and reads files below the
 * temporary root, and MessageOf turns a raised exception into text, so one comparison covers both
 * its class and its wording. Tests build the tree first, then call DeleteFile or CopyFileFrom,
 * then look at what remains, including leftovers the call should not have produced. The last test
 * also covers the program folder, the drive functions and folder rights.
 */
#include "package/foundation/ZpFileUtils.h"

#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <system_error>

namespace {

// Expected messages take the reason text from the system at run time, so they don't depend on how
// a platform words an errno value.
QString Reason(int Error)
{
    return QString::fromStdString(std::system_category().message(Error));
}

class FolderUtilities : public ::testing::Test
{
protected:
    QString Path(const QString &Relative) const { return Root.path() + QLatin1Char('/') + Relative; }
    // Missing parents are created first, because QFile does not make folders. WriteOnly truncates,
    // so a second Write to the same path replaces the contents. A failed ASSERT_TRUE leaves only
    // this helper, and the calling test goes on. The data is flushed when F is destroyed on
    // return.
    void Write(const QString &Relative, const QByteArray &Data)
    {
        QDir().mkpath(QFileInfo(Path(Relative)).absolutePath());
        QFile F(Path(Relative));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Data);
    }
    // The marker keeps a file that cannot be opened distinct from an empty one, which gives an
    // empty array.
    QByteArray Read(const QString &Relative) const
    {
        QFile F(Path(Relative));
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
    }
    // QDir::System is needed to list links whose target is gone, and QDir::Hidden to list names
    // that begin with a dot. Without them a leftover could go unnoticed. QDir sorts by name by
    // default, so the lists can be compared in order.
    QStringList Entries(const QString &Relative) const
    {
        return QDir(Path(Relative)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Runs Op and gives the message of the EZpDirectory descendant E it raised.
    template <typename E>
    QString MessageOf(const std::function<void()> &Op)
    {
        // E must be caught before its base Exception, or the wanted class would end up in the
        // general branch. The prefix there makes a wrong class fail the comparison even when its
        // message is the expected one. Types outside Exception pass through to the test framework.
        try {
            Op();
        } catch (const E &Error) {
            return Error.Message;
        } catch (const Exception &Other) {
            return QStringLiteral("other exception: ") + Other.Message;
        }
        return QStringLiteral("no exception");
    }

    // Deletes its whole tree when the fixture is destroyed, so tests share no files.
    QTemporaryDir Root;
};

TEST_F(FolderUtilities, CreateStoresTheFolderWithoutOneTrailingDelimiter)
{
    // At most one delimiter goes: "/srv/data//" keeps its first trailing slash, and the root "/"
    // becomes an empty string.
    const std::pair<const char *, const char *> Cases[] = {
        {"/srv/data/", "/srv/data"},
        {"/srv/data", "/srv/data"},
        {"/srv/data//", "/srv/data/"},
        {"/", ""},
    };
    for (const auto &[Given, Stored] : Cases)
        EXPECT_EQ(TZpDirectory(Given, false).DirectoryPath(), Stored) << Given;
}

TEST_F(FolderUtilities, MissingFolderIsCreatedWithItsParentsOrReported)
{
    const QString Deep = Path("a/b/c");
    // Built outside MessageOf on purpose: constructing with false on a missing folder must not
    // raise. The error comes with the first operation, and its message shows the path without the
    // slash added here.
    TZpDirectory Refuse(Deep + "/", false);
    EXPECT_EQ(MessageOf<EZpDirectoryDirNotExists>([&] { Refuse.DeleteFile("x", true); }),
              QString::fromUtf8("Adresář \"%1\" neexistuje!").arg(Deep));
    // Looks at the topmost parent, so even a partly created path would fail.
    EXPECT_FALSE(QFileInfo::exists(Path("a")));

    TZpDirectory Create(Deep, true);
    // With true as the second argument a missing file is no error, so this call can be used just
    // to make the folder check or creation happen.
    Create.DeleteFile("x", true);
    EXPECT_TRUE(QFileInfo(Deep).isDir());

    // A file where the folder should be cannot become one.
    Write("plain", "data");
    TZpDirectory Blocked(Path("plain/sub"), true);
    EXPECT_EQ(MessageOf<EZpDirectoryDirNotExists>([&] { Blocked.DeleteFile("x", true); }),
              QString::fromUtf8("Adresář \"%1\" neexistuje!").arg(Path("plain/sub")));

    // A link to a folder is the folder.
    ASSERT_TRUE(QFile::link(Deep, Path("link")));
    EXPECT_NO_THROW(TZpDirectory(Path("link"), false).DeleteFile("x", true));
}

TEST_F(FolderUtilities, DeleteRemovesOneEntryAndNeverFollowsLinks)
{
    Write("dir/a.txt", "a");
    Write("target/keep.txt", "keep");
    Write("outside.txt", "outside");
    QDir().mkpath(Path("dir/sub"));
    Write("dir/sub/inner.txt", "inner");
    ASSERT_TRUE(QFile::link(Path("target"), Path("dir/folderlink")));
    ASSERT_TRUE(QFile::link(Path("outside.txt"), Path("dir/filelink")));
    ASSERT_TRUE(QFile::link(Path("gone"), Path("dir/dangling")));
    TZpDirectory Dir(Path("dir"), false);

    Dir.DeleteFile("a.txt", false);
    EXPECT_FALSE(QFileInfo::exists(Path("dir/a.txt")));
    // Passing false makes a missing entry an error, so "dangling" must count as existing although
    // its target does not. An existence test that follows links would report it as missing.
    for (const char *Link : {"folderlink", "filelink", "dangling"})
        EXPECT_NO_THROW(Dir.DeleteFile(Link, false)) << Link;
    EXPECT_EQ(Read("target/keep.txt"), "keep");
    EXPECT_EQ(Read("outside.txt"), "outside");

    EXPECT_NO_THROW(Dir.DeleteFile("missing.txt", true));
    EXPECT_EQ(MessageOf<EZpDirectoryFileNotExists>([&] { Dir.DeleteFile("missing.txt", false); }),
              QString::fromUtf8("Soubor \"%1\" neexistuje!").arg(Path("dir/missing.txt")));
    // A folder is not a file: it stays, with its contents.
    EXPECT_EQ(MessageOf<EZpDirectoryOperationError>([&] { Dir.DeleteFile("sub", false); }),
              QString::fromUtf8("Soubor \"%1\" se nepodařilo smazat!").arg(Path("dir/sub")));
    EXPECT_EQ(Read("dir/sub/inner.txt"), "inner");
    // Confirms that the three links themselves are gone, since Entries would still list the
    // dangling one.
    EXPECT_EQ(Entries("dir"), QStringList{"sub"});
}

TEST_F(FolderUtilities, CopyKeepsNameDataAndModeAndRefusesToOverwrite)
{
    Write("src/a.txt", "first version");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a match
    // later shows that the mode was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(Path("src/a.txt")).constData(), 0640), 0);
    TZpDirectory Dest(Path("dest"), true);

    // An empty target name keeps the source name. The source folder is given with a trailing slash
    // here and without one further down, and both must work.
    Dest.CopyFileFrom(Path("src/"), "a.txt", "", false);
    EXPECT_EQ(Read("dest/a.txt"), "first version");
    struct stat St{};
    ASSERT_EQ(::stat(QFile::encodeName(Path("dest/a.txt")).constData(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0640u);
    // The modification time is carried over too; a copy stamped with the current time would fail
    // here.
    EXPECT_EQ(QFileInfo(Path("dest/a.txt")).lastModified(), QFileInfo(Path("src/a.txt")).lastModified());

    Dest.CopyFileFrom(Path("src"), "a.txt", "b.txt", false);
    EXPECT_EQ(Read("dest/b.txt"), "first version");

    Write("src/a.txt", "second version");
    EXPECT_EQ(MessageOf<EZpDirectoryOperationError>([&] { Dest.CopyFileFrom(Path("src"), "a.txt", "", false); }),
              QString::fromUtf8("Soubor \"%1\" se nepodařilo zkopírovat do \"%2\" (%3) !")
                  .arg(Path("src/a.txt"), Path("dest/a.txt"), Reason(EEXIST)));
    EXPECT_EQ(Read("dest/a.txt"), "first version");

    Dest.CopyFileFrom(Path("src"), "a.txt", "", true);
    EXPECT_EQ(Read("dest/a.txt"), "second version");
    // The full listing also shows that neither the refused copy nor the overwriting one left an
    // extra file.
    EXPECT_EQ(Entries("dest"), QStringList({"a.txt", "b.txt"}));

    // A large file arrives whole.
    QByteArray Big(3 * 1024 * 1024 + 17, '\0');
    // The pattern makes misplaced data visible: i * 7 repeats after 256 bytes, and i >> 12 shifts
    // it by one in each 4096-byte block. Byte 0 is 0 while byte 4096 is 28672 + 1, which is 1 as a
    // char, so swapping neighbouring blocks changes the result. The odd 17 bytes leave a short
    // last block.
    for (qsizetype i = 0; i < Big.size(); ++i)
        Big[i] = char(i * 7 + (i >> 12));
    Write("src/big.bin", Big);
    Dest.CopyFileFrom(Path("src"), "big.bin", "", false);
    EXPECT_EQ(Read("dest/big.bin"), Big);
}

TEST_F(FolderUtilities, FailedCopyReportsTheReasonAndLeavesNothingBehind)
{
    Write("src/a.txt", "data");
    QDir().mkpath(Path("src/folder"));
    Write("dest/keep.txt", "keep");
    TZpDirectory Dest(Path("dest"), false);
    const QString Text = QString::fromUtf8("Soubor \"%1\" se nepodařilo zkopírovat do \"%2\" (%3) !");

    struct TCase {
        const char *Name;
        QString SourceDir, SourceName;
        // The errno value whose system text must appear in the message.
        int Error;
    };
    // On Linux, offsets in /proc/self/mem are memory addresses. The page at address 0 is normally
    // not mapped, so the open succeeds and the first read gives EIO.
    const TCase Cases[] = {
        {"missing source", Path("src"), "missing.txt", ENOENT},
        {"source is a folder", Path("src"), "folder", EISDIR},
        // Opens and then fails to read: the copy has begun when it fails.
        {"read error mid-copy", "/proc/self", "mem", EIO},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(MessageOf<EZpDirectoryOperationError>([&] { Dest.CopyFileFrom(C.SourceDir, C.SourceName, "out.txt", true); }),
                  Text.arg(C.SourceDir + "/" + C.SourceName, Path("dest/out.txt"), Reason(C.Error)));
        // Neither a partial out.txt nor a temporary file may remain, and the file that was there
        // before must survive.
        EXPECT_EQ(Entries("dest"), QStringList{"keep.txt"});
    }

    // The target folder is checked first, then the source folder.
    TZpDirectory Missing(Path("nowhere"), false);
    // Both folders are missing in this call, so the name in the message tells which one was
    // checked first.
    EXPECT_EQ(MessageOf<EZpDirectoryDirNotExists>([&] { Missing.CopyFileFrom(Path("nosrc"), "a.txt", "", false); }),
              QString::fromUtf8("Adresář \"%1\" neexistuje!").arg(Path("nowhere")));
    EXPECT_EQ(MessageOf<EZpDirectoryDirNotExists>([&] { Dest.CopyFileFrom(Path("nosrc"), "a.txt", "", false); }),
              QString::fromUtf8("Adresář \"%1\" neexistuje!").arg(Path("nosrc")));
    EXPECT_EQ(Entries("dest"), QStringList{"keep.txt"});
}

TEST_F(FolderUtilities, ProgramFolderNetworkDrivesAndRights)
{
    ASSERT_NE(CurrentProcessDir, nullptr);
    EXPECT_EQ(CurrentProcessDir->DirectoryPath(), GetProgramDirectory());
    EXPECT_TRUE(CurrentProcessDir->DirectoryPath().endsWith('/'));
    // CurrentProcessDir keeps its trailing slash, unlike a folder built through the constructor
    // above. The object from GetDirectory(false) has none, so it is added back for the comparison.
    EXPECT_EQ(CurrentProcessDir->GetDirectory(false)->DirectoryPath() + "/", GetProgramDirectory());

    EXPECT_FALSE(ConnectTimeoutIsPossible("/x"));
    EXPECT_TRUE(ReconnectDrive("/x", 0, true));

    // Rights are not widened, and a missing folder raises nothing.
    QDir().mkpath(Path("private"));
    // Set explicitly so that the result does not depend on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(Path("private")).constData(), 0700), 0);
    TZpDirectory(Path("private"), false).SetRightsToAnyUser();
    TZpDirectory(Path("missing"), false).SetRightsToAnyUser();
    struct stat St{};
    ASSERT_EQ(::stat(QFile::encodeName(Path("private")).constData(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0700u);
}

} // namespace
