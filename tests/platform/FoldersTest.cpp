/*
 * Checks the paths of the user's folders, the temporary folder and the program, and the user and
 * host names. Folder paths must be absolute and end in one slash, whether they come from an
 * environment variable or from a default below the home folder. The tests that depend on a
 * variable change it through an EnvGuard in a block of its own, ask for the folder while the guard
 * lives, and get the old environment back at the block's end.
 */
#include "platform/Folders.h"

#include "fixtures/Waiting.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Sets an environment variable for one test and puts the old state back.
class EnvGuard
{
public:
    // A Value of nullopt removes the variable, which is not the same as setting it to an empty
    // text. Name is kept as a pointer, so it must outlive the guard; the tests pass literals.
    EnvGuard(const char *Name, const std::optional<QByteArray> &Value) : FName(Name)
    {
        // The old value has to be read before the lines below overwrite it.
        if (qEnvironmentVariableIsSet(Name))
            FOld = qgetenv(Name);
        if (Value)
            qputenv(Name, *Value);
        else
            qunsetenv(Name);
    }
    ~EnvGuard()
    {
        if (FOld)
            qputenv(FName, *FOld);
        else
            qunsetenv(FName);
    }

private:
    const char *FName;
    // Empty when the variable was not set before, so that the destructor removes it instead of
    // leaving an empty one behind.
    std::optional<QByteArray> FOld;
};

QString Slashed(const QString &P)
{
    return P.endsWith('/') ? P : P + '/';
}

TEST(Folders, KnownFoldersAreAbsoluteWithTrailingSlash)
{
    for (TKnownFolder F : {TKnownFolder::kfProfile, TKnownFolder::kfDocuments, TKnownFolder::kfDesktop,
                           TKnownFolder::kfDownloads, TKnownFolder::kfPictures, TKnownFolder::kfRoamingAppData,
                           TKnownFolder::kfLocalAppData, TKnownFolder::kfAppData, TKnownFolder::kfTemp}) {
        const QString P = GetKnownFolderPath(F);
        EXPECT_TRUE(QDir::isAbsolutePath(P)) << int(F) << " " << P.toStdString();
        EXPECT_TRUE(P.endsWith('/')) << int(F);
        EXPECT_FALSE(P.endsWith("//")) << int(F);
    }
    EXPECT_EQ(GetKnownFolderPath(TKnownFolder::kfProfile), Slashed(QDir::homePath()));
}

TEST(Folders, BaseFoldersFollowXdgVariables)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const struct
    {
        const char *Variable;
        TKnownFolder Folder;
        const char *Default;
    } Cases[] = {
        {"XDG_CONFIG_HOME", TKnownFolder::kfRoamingAppData, ".config/"},
        {"XDG_CACHE_HOME", TKnownFolder::kfLocalAppData, ".cache/"},
        {"XDG_DATA_HOME", TKnownFolder::kfAppData, ".local/share/"},
    };
    // Each folder is asked for twice under different values, so a path remembered from the first
    // call would fail the second.
    for (const auto &C : Cases) {
        {
            // The value already ends in a slash: "/tmp/x/" must come back as "/tmp/x/", not
            // "/tmp/x//".
            EnvGuard G(C.Variable, Dir.path().toLocal8Bit() + "/");
            EXPECT_EQ(GetKnownFolderPath(C.Folder), Dir.path() + '/');
        }
        {
            // A relative value is not a valid XDG setting and is ignored.
            EnvGuard G(C.Variable, QByteArray("relative/dir"));
            // With the home folder /home/u, the first case expects /home/u/.config/.
            EXPECT_EQ(GetKnownFolderPath(C.Folder), Slashed(QDir::homePath()) + C.Default);
        }
    }
}

TEST(Folders, TempPath)
{
    {
        // This value has no slash at its end, so the expected one is added. The test does not
        // create the folder.
        EnvGuard G("TMPDIR", QByteArray("/var/tmp/zp"));
        EXPECT_EQ(GetTempPath(), "/var/tmp/zp/");
        EXPECT_EQ(GetKnownFolderPath(TKnownFolder::kfTemp), "/var/tmp/zp/");
    }
    {
        EnvGuard G("TMPDIR", std::nullopt);
        EXPECT_EQ(GetTempPath(), "/tmp/");
    }
}

TEST(Folders, ProgramFileAndFolder)
{
    EXPECT_EQ(GetProgramFileName(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(GetProgramDirectory(), QCoreApplication::applicationDirPath() + '/');
}

TEST(Folders, UserAndHostNamesMatchTheSystemTools)
{
    // The tool ends its output with a line break, which trimmed() takes off before the names are
    // compared.
    QProcess Id;
    Id.start("id", {"-un"});
    ASSERT_TRUE(Id.waitForFinished(zptest::WaitCeilingMs));
    EXPECT_EQ(GetCurrentUserName(), QString::fromLocal8Bit(Id.readAllStandardOutput()).trimmed());
    EXPECT_FALSE(GetComputerName().isEmpty());
    EXPECT_EQ(GetComputerName(), QSysInfo::machineHostName());
}

} // namespace
