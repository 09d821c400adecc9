// The folder of an instance's own below a shared folder: made private, held while the claim
// lasts, removed with its lock; a sweep takes only what no one holds and only the entries that
// are instance folders, and never follows a link out of the shared folder. Ended processes are
// tried in the start-up tests (two program instances, one of them killed).
#include "platform/InstanceFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Touch(const QString &Path)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Path.toStdString();
}

QStringList Entries(const QString &Dir)
{
    return QDir(Dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TEST(InstanceFolder, AClaimIsPrivateHeldAndRemovedWithItsLock)
{
    QTemporaryDir Root;
    ASSERT_TRUE(Root.isValid());
    const QString Parent = Root.filePath("cache/Temp");
    TInstanceFolder First, Second;
    ASSERT_TRUE(First.Claim(Parent));
    ASSERT_TRUE(Second.Claim(Parent));
    EXPECT_NE(First.Path(), Second.Path());
    const QString Name = QFileInfo(First.Path()).fileName();
    EXPECT_TRUE(Name.startsWith(QString::number(QCoreApplication::applicationPid()) + "-")) << Name.toStdString();
    EXPECT_TRUE(TInstanceFolder::IsInstanceEntry(Name));
    EXPECT_TRUE(TInstanceFolder::IsInstanceEntry(Name + ".lock"));
    EXPECT_EQ(QFile::permissions(First.Path()) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(QFile::permissions(Parent) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    ASSERT_TRUE(QDir().mkpath(First.Path() + "/nested"));
    Touch(First.Path() + "/nested/file");

    // Both are held: a sweep leaves them.
    EXPECT_EQ(TInstanceFolder::RemoveStale(Parent), 0);
    EXPECT_EQ(Entries(Parent).size(), 4);

    const QString Gone = First.Path();
    First.Release();
    EXPECT_TRUE(First.Path().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Gone));
    EXPECT_FALSE(QFileInfo::exists(Gone + ".lock"));
    First.Release(); // nothing held: nothing happens
    EXPECT_TRUE(QFileInfo(Second.Path()).isDir());

    // A parent that cannot be made: no claim, and the cause.
    Touch(Root.filePath("file"));
    TInstanceFolder Third;
    QString Why;
    EXPECT_FALSE(Third.Claim(Root.filePath("file/Temp"), &Why));
    EXPECT_TRUE(Third.Path().isEmpty());
    EXPECT_FALSE(Why.isEmpty());
}

TEST(InstanceFolder, ASweepTakesOnlyWhatNoInstanceHolds)
{
    QTemporaryDir Root, Outside;
    ASSERT_TRUE(Root.isValid() && Outside.isValid());
    const QString Parent = Root.path();
    TInstanceFolder Live;
    ASSERT_TRUE(Live.Claim(Parent));
    Touch(Outside.filePath("target"));

    struct TEntry
    {
        const char *Name;
        enum { Folder, File, Link } Kind;
        bool Stays;
    } const Cases[] = {
        // An ended instance: a folder with its lock file that no one holds.
        {"4242-0badcafe", TEntry::Folder, false},
        {"4242-0badcafe.lock", TEntry::File, false},
        // A lock file left without its folder, a folder left without its lock file.
        {"77-00000001.lock", TEntry::File, false},
        {"78-00000002", TEntry::Folder, false},
        // Links under an instance's names: the links may go, never what they point at.
        {"79-00000003", TEntry::Link, true},
        {"80-00000004.lock", TEntry::Link, true},
        // What is no instance's.
        {"keep.txt", TEntry::File, true},
        {"Temp", TEntry::Folder, true},
        {"81-nothex00", TEntry::Folder, true},
        {"82-0000000a.lock.old", TEntry::File, true},
    };
    for (const TEntry &E : Cases) {
        const QString Path = Root.filePath(QString::fromLatin1(E.Name));
        switch (E.Kind) {
        case TEntry::Folder:
            ASSERT_TRUE(QDir().mkpath(Path + "/inner"));
            Touch(Path + "/inner/file");
            break;
        case TEntry::File: Touch(Path); break;
        case TEntry::Link: ASSERT_TRUE(QFile::link(Outside.path(), Path)); break;
        }
    }
    EXPECT_EQ(TInstanceFolder::RemoveStale(Parent), 2);
    for (const TEntry &E : Cases) {
        SCOPED_TRACE(E.Name);
        const QFileInfo Info(Root.filePath(QString::fromLatin1(E.Name)));
        EXPECT_EQ(Info.exists() || Info.isSymLink(), E.Stays);
    }
    EXPECT_TRUE(QFileInfo(Live.Path()).isDir());
    EXPECT_TRUE(QFileInfo::exists(Live.Path() + ".lock"));
    EXPECT_EQ(Entries(Outside.path()), QStringList{"target"});
    // A sweep of a folder that does not exist removes nothing.
    EXPECT_EQ(TInstanceFolder::RemoveStale(Root.filePath("missing")), 0);
}
