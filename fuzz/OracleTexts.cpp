// The Oracle layer's readers of outside text; the first byte picks one, the rest is its input:
// the script splitter (commands, comments, terminators, "&" variables substituted), the variables
// of a statement, the comment and string removers, the connect-string split, and the tnsnames
// reader over a file and the files it includes (the rest as records: the flag picks the file's
// name, the bytes are its text). Whatever the text, nothing crashes, every reading ends, and the
// results keep their promises: a script's text reads back as assigned, a variable stands at its
// colon, removing comments and strings keeps the length and the line breaks.
#include "driver/FuzzSupport.h"

#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleSQLText.h"
#include "package/oracle/OracleScript.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

using fuzzsupport::Check;

void FuzzScript(const QString &Text)
{
    TOracleScript Script;
    Script.SetVariable(QStringLiteral("TAB"), QStringLiteral("EMP"));
    Script.SetVariable(QStringLiteral("a"), QStringLiteral("&TAB"));
    TStringList Lines;
    Lines.SetText(Text);
    Script.SetLines(&Lines);
    const int Count = Script.Commands()->Count();
    int Pos = -1;
    for (int I = 0; I < Count; ++I) {
        TOracleCommand *C = Script.Commands()->Items(I);
        Check(C->ScriptPos() >= Pos);
        Pos = C->ScriptPos();
        (void)C->SubstitutedText();
        (void)C->Words();
        (void)C->CommentProperty(QStringLiteral("NAME"));
        Check(C->ScriptLength() >= 0);
        if (!C->Name().isEmpty())
            Check(Script.CommandByName(C->Name()) != nullptr);
    }
    (void)Script.ReplaceVariables(Text);
    (void)TOracleScript::ScriptWords(Text);
    // The text reads back as assigned.
    Check(Script.Lines()->Text() == Lines.Text());
}

void FuzzVariables(const QString &SQL, bool Duplicates)
{
    const std::vector<TSQLVariable> Found = FindVariables(SQL, Duplicates);
    QSet<QString> Names;
    for (const TSQLVariable &V : Found) {
        Check(V.Position >= 1 && V.Position <= SQL.size() && SQL.at(V.Position - 1) == u':');
        Check(!V.Name.isEmpty());
        if (!Duplicates)
            Check(!Names.contains(V.Name));
        Names.insert(V.Name);
    }
}

void FuzzComments(const QString &SQL)
{
    (void)RemoveSQLComment(SQL, true);
    (void)RemoveSQLComment(SQL, false);
    (void)RemoveSQLEndSpaces(SQL);
    (void)QuoteTrim(SQL);
    const QString Blanked = RemoveSQLCommentAndStrings(SQL);
    Check(Blanked.size() == SQL.size());
    for (qsizetype I = 0; I < SQL.size(); ++I)
        if (SQL.at(I) == u'\n' || SQL.at(I) == u'\r')
            Check(Blanked.at(I) == SQL.at(I));
}

void FuzzConnectString(const QString &Text)
{
    QString User = QStringLiteral("u"), Password = QStringLiteral("p"), Database = QStringLiteral("d");
    (void)DecodeConnectString(Text, User, Password, Database);
}

void FuzzTnsNames(const uint8_t *Data, size_t Size)
{
    static const QString Folder = fuzzsupport::ScratchFolder() + QStringLiteral("/admin");
    QDir(Folder).removeRecursively();
    QDir().mkpath(Folder + QStringLiteral("/sub"));
    static const char *const Names[] = {"tnsnames.ora", "more.ora", "later.ora", "sub/deeper.ora",
                                        "f1.ora", "f2.ora", "f3.ora", "f4.ora"};
    for (const fuzzsupport::TRecord &R : fuzzsupport::Records(Data, Size, 16)) {
        QFile F(Folder + u'/' + QLatin1String(Names[R.Flags % std::size(Names)]));
        Check(F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(R.Bytes) == R.Bytes.size());
    }
    TStringList Aliases;
    Aliases.SetSorted(true);
    Aliases.SetDuplicates(dupIgnore);
    Aliases.SetCaseSensitive(false);
    ReadOracleAliases(Folder + QStringLiteral("/tnsnames.ora"), &Aliases);
    for (int I = 0; I < Aliases.Count(); ++I)
        Check(!Aliases.Strings(I).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        switch (data[0] % 6) {
        case 0:
            FuzzScript(Text);
            break;
        case 1:
            FuzzVariables(Text, false);
            break;
        case 2:
            FuzzVariables(Text, true);
            break;
        case 3:
            FuzzComments(Text);
            break;
        case 4:
            FuzzConnectString(Text);
            break;
        default:
            FuzzTnsNames(data + 1, size - 1);
        }
    } catch (const Exception &) {
        // A reading may refuse its text with an error; it may not crash.
    }
    return 0;
}
