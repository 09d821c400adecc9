// The TNS aliases of the machine: where tnsnames.ora lies and the names it defines.
#include "package/oracle/OracleCI.h"

#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <memory>

namespace {

// Null means no list has been built since the start or since the last ForgetOracleAliases. Callers
// get the raw pointer, but ownership stays here, so a reset ends the life of every pointer handed
// out before.
std::unique_ptr<TStringList> AliasList;
// The path found by TNSNames, kept until it is forgotten; empty means it must be worked out again.
QString OracleTNSNames;

// An included file may include others, but each file is read once and the chain stops deep.
constexpr int cMaxIncludeDepth = 8;

// One reader serves a top-level file and everything it includes, so the nested Read calls share
// Seen and add to the same list.
struct TAliasReader
{
    TStringList *Aliases;
    QSet<QString> Seen;

    // A name of an included file: relative names are taken from the including file's folder,
    // never from the current one.
    static QString IncludedPath(const QString &Including, const QString &Name)
    {
        const QString Unquoted = QuoteTrimmed(Name);
        if (QDir::isAbsolutePath(Unquoted))
            return Unquoted;
        return QFileInfo(Including).absoluteDir().filePath(Unquoted);
    }

    static QString QuoteTrimmed(const QString &S)
    {
        const QString T = S.trimmed();
        if (T.size() >= 2 && ((T.startsWith(QLatin1Char('"')) && T.endsWith(QLatin1Char('"'))) ||
                              (T.startsWith(QLatin1Char('\'')) && T.endsWith(QLatin1Char('\'')))))
            return T.mid(1, T.size() - 2);
        return T;
    }

    void Read(const QString &FileName, int Depth)
    {
        // The top file has depth 0, so a chain runs through depths 0 to 8, nine files at most.
        if (Depth > cMaxIncludeDepth)
            return;
        const QFileInfo Info(FileName);
        if (!Info.isFile())
            return;
        // The canonical path resolves links and dots, so one file reached by two spellings counts
        // once. It is noted before parsing, which stops a file that includes itself.
        const QString Canonical = Info.canonicalFilePath();
        if (Seen.contains(Canonical))
            return;
        Seen.insert(Canonical);

        TStringList Lines;
        Lines.LoadFromFile(FileName);
        // The level lives across lines because a description usually spans several. In "ORCL ="
        // followed by "(DESCRIPTION = (...))" only the first line leaves text, and the equals
        // signs inside the parentheses are never taken for aliases.
        int Level = 0;
        bool FileNameFollows = false;
        for (int I = 0; I < Lines.Count(); ++I) {
            const QString Line = Lines.Strings(I);
            if (Line.startsWith(QLatin1Char('#')))
                continue;
            // Only the text outside parentheses counts.
            QString Text;
            for (const QChar C : Line) {
                if (C == QLatin1Char('('))
                    ++Level;
                // An opening parenthesis raises the level before this test and a closing one
                // lowers it after, so neither gets into Text. Control characters such as tabs are
                // dropped too.
                if (Level == 0 && C.unicode() > 31)
                    Text += C;
                if (C == QLatin1Char(')'))
                    --Level;
            }
            Text = Trim(Text);
            if (Text.isEmpty())
                continue;
            const qsizetype Eq = Text.indexOf(QLatin1Char('='));
            // Text without an equals sign matters only as the file name of an "ifile =" whose
            // value was left for a later line. Blank and comment lines in between do not end that
            // wait.
            if (Eq < 0) {
                if (FileNameFollows) {
                    FileNameFollows = false;
                    Read(IncludedPath(FileName, Text), Depth + 1);
                }
                continue;
            }
            const QString Key = Trim(Text.left(Eq));
            const QString Value = Trim(Text.mid(Eq + 1));
            if (Key.toLower() == QStringLiteral("ifile")) {
                FileNameFollows = false;
                if (!Value.isEmpty())
                    Read(IncludedPath(FileName, Value), Depth + 1);
                else
                    FileNameFollows = true;
                continue;
            }
            TStringList Names;
            // One entry may define several names: "A,B = (...)" adds both A and B.
            Names.SetCommaText(Key);
            for (int N = 0; N < Names.Count(); ++N)
                if (!Names.Strings(N).isEmpty())
                    Aliases->Add(Names.Strings(N));
        }
    }
};

} // namespace

// Path and list go together, since the names were read from that path. The next request looks the
// path up afresh.
void ForgetOracleAliases()
{
    OracleTNSNames.clear();
    AliasList.reset();
}

QString TNSNames()
{
    if (!OracleTNSNames.isEmpty())
        return OracleTNSNames;
    // This comes first because the registry reads below use OracleHomeKey. Both calls stand
    // outside the try, so an exception from them reaches the caller.
    FindHomeKey();
    InitOCI();
    try {
        // The first place that gives a value wins: the environment, the home's registry key, the
        // general Oracle key, then the admin folder under NET80 or under the Oracle home.
        QString Path = qEnvironmentVariable("TNS_ADMIN");
        if (Path.isEmpty())
            Path = ReadRegString(HKEY_LOCAL_MACHINE, OracleHomeKey, QStringLiteral("TNS_ADMIN"));
        if (Path.isEmpty() && !SameText(OracleHomeKey, QStringLiteral("SOFTWARE\\ORACLE")))
            Path = ReadRegString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\ORACLE"), QStringLiteral("TNS_ADMIN"));
        if (Path.isEmpty()) {
            Path = ReadRegString(HKEY_LOCAL_MACHINE, OracleHomeKey, QStringLiteral("NET80"));
            if (!Path.isEmpty()) {
                AddToPath(Path, QStringLiteral("admin"));
            } else {
                Path = OracleHome();
                AddToPath(Path, QStringLiteral("network/admin"));
            }
        }
        AddToPath(Path, QStringLiteral("tnsnames.ora"));
        // The path is stored only when complete, so an exception on the way leaves it empty and
        // the next call searches again.
        OracleTNSNames = Path;
    } catch (...) {
    }
    return OracleTNSNames;
}

namespace {

void CreateAliasList()
{
    if (AliasList)
        return;
    AliasList = std::make_unique<TStringList>();
    // Duplicates are judged by the sorted order without regard to case, so "orcl" and "ORCL" end
    // up as one entry.
    AliasList->SetSorted(true);
    AliasList->SetDuplicates(dupIgnore);
    AliasList->SetCaseSensitive(false);
}

} // namespace

TStringList *BuildOracleAliasList()
{
    CreateAliasList();
    AliasList->Clear();
    // A client that cannot be loaded unloads everything, the list too.
    const QString FileName = TNSNames();
    // TNSNames may have dropped the list, so it is made again here before being dereferenced.
    CreateAliasList();
    ReadOracleAliases(FileName, AliasList.get());
    return AliasList.get();
}

// Adds to the given list without clearing it; order and handling of duplicates are whatever the
// caller set on it.
void ReadOracleAliases(const QString &FileName, TStringList *Aliases)
{
    TAliasReader Reader{Aliases, {}};
    Reader.Read(FileName, 0);
}

TStringList *OracleAliasList()
{
    if (!AliasList) {
        try {
            BuildOracleAliasList();
        } catch (...) {
        }
        // A failed first build leaves the list as far as it came, empty at worst.
        CreateAliasList();
    }
    return AliasList.get();
}
