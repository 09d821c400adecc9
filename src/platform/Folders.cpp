#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

QString WithSlash(const QString &Path)
{
    if (Path.isEmpty() || Path.endsWith(u'/'))
        return Path;
    return Path + u'/';
}

QString HomeFolder()
{
    return WithSlash(QDir::homePath());
}

// An XDG base folder: the variable when it holds an absolute path, else the default below home.
QString BaseFolder(const char *Variable, const char *Default)
{
    const QString V = qEnvironmentVariable(Variable);
    if (!V.isEmpty() && QDir::isAbsolutePath(V))
        return WithSlash(QDir::cleanPath(V));
    return HomeFolder() + QLatin1String(Default) + u'/';
}

QString UserFolder(QStandardPaths::StandardLocation Location)
{
    const QString P = QStandardPaths::writableLocation(Location);
    return P.isEmpty() ? HomeFolder() : WithSlash(P);
}

} // namespace

QString GetKnownFolderPath(TKnownFolder Folder)
{
    switch (Folder) {
    case TKnownFolder::kfProfile:
        return HomeFolder();
    case TKnownFolder::kfDocuments:
        return UserFolder(QStandardPaths::DocumentsLocation);
    case TKnownFolder::kfDesktop:
        return UserFolder(QStandardPaths::DesktopLocation);
    case TKnownFolder::kfDownloads:
        return UserFolder(QStandardPaths::DownloadLocation);
    case TKnownFolder::kfPictures:
        return UserFolder(QStandardPaths::PicturesLocation);
    case TKnownFolder::kfRoamingAppData:
        return BaseFolder("XDG_CONFIG_HOME", ".config");
    case TKnownFolder::kfLocalAppData:
        return BaseFolder("XDG_CACHE_HOME", ".cache");
    case TKnownFolder::kfAppData:
        return BaseFolder("XDG_DATA_HOME", ".local/share");
    case TKnownFolder::kfTemp:
        return GetTempPath();
    }
    return HomeFolder();
}

QString GetProgramFileName()
{
    const QString Target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return Target.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath() : Target;
}

QString GetProgramDirectory()
{
    const QString File = GetProgramFileName();
    const qsizetype P = File.lastIndexOf(u'/');
    return P >= 0 ? File.left(P + 1) : QString();
}

QString GetTempPath()
{
    const QString V = qEnvironmentVariable("TMPDIR");
    if (!V.isEmpty() && QDir::isAbsolutePath(V))
        return WithSlash(QDir::cleanPath(V));
    return QStringLiteral("/tmp/");
}

QString GetCurrentUserName()
{
    long Size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> Buffer(Size > 0 ? std::size_t(Size) : 16384);
    passwd Pw{};
    passwd *Found = nullptr;
    if (getpwuid_r(geteuid(), &Pw, Buffer.data(), Buffer.size(), &Found) == 0 && Found && Found->pw_name)
        return QString::fromLocal8Bit(Found->pw_name);
    QString Name = qEnvironmentVariable("USER");
    if (Name.isEmpty())
        Name = qEnvironmentVariable("LOGNAME");
    return Name;
}

QString GetComputerName()
{
    char Buffer[257] = {};
    if (gethostname(Buffer, sizeof(Buffer) - 1) != 0)
        return {};
    return QString::fromLocal8Bit(Buffer);
}
