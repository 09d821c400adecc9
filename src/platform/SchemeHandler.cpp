/*
 * Makes a program the user's handler of a link scheme by writing two files: a desktop entry that
 * starts the program, and mimeapps.list with that entry as the scheme's default. The default line
 * names the entry by its file name, which ties the two together. Both are written through one
 * helper that makes the folder and replaces the file.
 */
#include "platform/SchemeHandler.h"

#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

bool WriteWhole(const QString &Path, const QByteArray &Bytes)
{
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(Path).absolutePath()))
        return false;
    QSaveFile F(Path);
    if (!F.open(QIODevice::WriteOnly))
        return false;
    F.write(Bytes);
    return CommitSaveFile(F);
}

// The desktop entry's general escapes of a string value.
QString EscapeValue(QString Text)
{
    // Backslashes go first: done later, this would double the ones that the other replacements
    // add.
    Text.replace(u'\\', QStringLiteral("\\\\"));
    Text.replace(u'\n', QStringLiteral("\\n"));
    Text.replace(u'\r', QStringLiteral("\\r"));
    Text.replace(u'\t', QStringLiteral("\\t"));
    return Text;
}

// mimeapps.list with Key=Value set in the [Default Applications] group (made when missing);
// every other line kept as it was.
QByteArray WithDefault(const QByteArray &Old, const QString &Key, const QString &Value)
{
    const QString Group = QStringLiteral("[Default Applications]");
    const QString Line = Key + u'=' + Value;
    QStringList Lines = QString::fromUtf8(Old).split(u'\n');
    // A final newline makes split() end with an empty piece; dropping it keeps the join below from
    // adding a blank line on each call. Empty content becomes an empty list.
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    int GroupAt = -1;
    for (int I = 0; I < Lines.size(); ++I)
        if (Lines[I].trimmed() == Group) {
            GroupAt = I;
            break;
        }
    if (GroupAt < 0) {
        if (!Lines.isEmpty() && !Lines.last().trimmed().isEmpty())
            Lines << QString();
        Lines << Group << Line;
    } else {
        int I = GroupAt + 1;
        bool Done = false;
        // The search ends at the next group's header, so the same key in another group stays
        // untouched. A key repeated within this group gets the new value at each place.
        for (; I < Lines.size() && !Lines[I].trimmed().startsWith(u'['); ++I) {
            const QString T = Lines[I].trimmed();
            if (T.section(u'=', 0, 0).trimmed() == Key) {
                Lines[I] = Line;
                Done = true;
            }
        }
        if (!Done)
            Lines.insert(GroupAt + 1, Line);
    }
    return (Lines.join(u'\n') + u'\n').toUtf8();
}

} // namespace

QString UserApplicationsFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("applications"));
}

QString UserMimeAppsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("mimeapps.list"));
}

// Puts a backslash before the four characters special inside double quotes: a$b%c becomes
// "a\$b%%c". RegisterSchemeHandler then applies EscapeValue, which doubles that backslash for the
// file.
QString DesktopExecQuote(const QString &Argument)
{
    QString Quoted;
    for (const QChar C : Argument) {
        if (C == u'"' || C == u'`' || C == u'$' || C == u'\\')
            Quoted += u'\\';
        Quoted += C;
    }
    // A literal percent sign is doubled: the rest are field codes.
    Quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + Quoted + u'"';
}

bool RegisterSchemeHandler(const TSchemeHandler &Handler)
{
    // A slash in DesktopId would put the entry outside the applications folder's top level.
    if (Handler.Scheme.isEmpty() || Handler.DesktopId.isEmpty() || Handler.DesktopId.contains(u'/') ||
        Handler.Program.isEmpty())
        return false;
    const QString MimeType = QStringLiteral("x-scheme-handler/") + Handler.Scheme;
    // The three texts go in with a single arg() call, so a "%1" inside the name or path is not
    // taken for a place marker. "%u" is no marker for arg() and stays for the launcher to replace
    // by the link.
    const QString Entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2 %u\n"
                                         "MimeType=%3;\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n")
                              .arg(EscapeValue(Handler.Name), EscapeValue(DesktopExecQuote(Handler.Program)), MimeType);
    const bool EntryWritten = WriteWhole(QDir(UserApplicationsFolder()).filePath(Handler.DesktopId), Entry.toUtf8());

    QFile Old(UserMimeAppsFile());
    QByteArray OldBytes;
    if (Old.open(QIODevice::ReadOnly))
        OldBytes = Old.readAll();
    Old.close();
    const bool DefaultWritten = WriteWhole(UserMimeAppsFile(), WithDefault(OldBytes, MimeType, Handler.DesktopId));
    return EntryWritten && DefaultWritten;
}
