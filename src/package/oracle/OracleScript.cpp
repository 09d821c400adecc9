// The script runner: splitting a script into commands, "&" variables, running the commands with
// their output (statement echo, result columns, feedback, errors) and the handlers around them.
#include "package/oracle/OracleScript.h"

#include "package/oracle/OracleError.h"
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleSQLText.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Two characters long; BuildCommands adds the same 2 for each line when it works out script
// positions.
const QString cBreak = QStringLiteral("\r\n");

// The text without its comments; strings and letter case stay.
QString StripComments(const QString &S)
{
    QString Out;
    Out.reserve(S.size());
    bool Quote = false;
    for (qsizetype I = 0; I < S.size(); ++I) {
        const QChar C = S[I], Next = I + 1 < S.size() ? S[I + 1] : QChar();
        if (Quote) {
            Out += C;
            // A doubled quote closes the string and the next character reopens it, so text after
            // it is still treated as part of the string.
            Quote = C != u'\'';
        } else if (C == u'\'') {
            Out += C;
            Quote = true;
        } else if (C == u'-' && Next == u'-') {
            while (I < S.size() && S[I] != u'\r' && S[I] != u'\n')
                ++I;
            // Steps back to the last character of the comment, so that the loop's own increment
            // lands on the line end and copies it.
            --I;
        } else if (C == u'/' && Next == u'*') {
            const qsizetype End = S.indexOf(QStringLiteral("*/"), I + 2);
            // The loop goes on after the closing slash; a block comment that is never closed drops
            // the rest of the text.
            I = End < 0 ? S.size() : End + 1;
        } else {
            Out += C;
        }
    }
    return Out;
}

// Dots, "@" and double quotes belong to a word here, so "hr.emp@db" stays one word.
bool IsScriptWordChar(QChar C)
{
    return C == u'"' || C == u'#' || C == u'$' || C == u'.' || C == u'@' || C == u'_' || C.unicode() > 127 ||
           (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
}

// The dot is missing on purpose of the syntax: it ends a variable name, and ReplaceVariables then
// swallows it.
bool IsVariableNameChar(QChar C)
{
    return C == u'#' || C == u'$' || C == u'_' || C.unicode() > 127 || (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') ||
           (C >= u'a' && C <= u'z');
}

struct TFoundVariable
{
    // The name without its leading "&", in the letter case of the text; GetVariable converts it to
    // upper case.
    QString Name;
    // 0-based index of the "&" in the text as it is after the backslashes have been removed, not
    // in the text passed in.
    qsizetype Position = 0;
};

// Finds the "&" variables of a text; Text comes back without the backslashes that kept an "&".
std::vector<TFoundVariable> FindSubstitutions(QString &Text)
{
    std::vector<TFoundVariable> Found;
    // The added break ends a name or a line comment that runs to the end of the text; it is cut
    // off again before Text is handed back.
    QString T = Text + cBreak;
    // There is no mode for strings: an "&" between quotes starts a variable as well.
    enum { Normal, Comment, Name } Mode = Normal;
    QString End, Current;
    qsizetype Start = 0;
    for (qsizetype I = 0; I < T.size();) {
        const QChar C = T[I];
        if (Mode == Name) {
            if (C == u'&' || IsVariableNameChar(C)) {
                Current += C;
                ++I;
                continue;
            }
            if (!Current.isEmpty())
                Found.push_back({Current, Start});
            Mode = Normal;
            ++I; // the character that ended the name is not looked at again
            continue;
        }
        if (Mode == Comment) {
            if (T.mid(I, End.size()) == End) {
                Mode = Normal;
                I += End.size();
            } else {
                ++I;
            }
            continue;
        }
        const QChar Next = I + 1 < T.size() ? T[I + 1] : QChar();
        if (C == u'&') {
            if (I > 0 && T[I - 1] == u'\\') {
                // Variables already found lie to the left of this removal, so their stored
                // positions stay right.
                T.remove(I - 1, 1);
                continue; // the "&" now at I - 1 is kept; I is the character after it
            }
            Mode = Name;
            Current.clear();
            Start = I;
            ++I;
        } else if (C == u'/' && Next == u'*') {
            Mode = Comment;
            End = QStringLiteral("*/");
            I += 2;
        } else if (C == u'-' && Next == u'-') {
            Mode = Comment;
            End = cBreak;
            I += 2;
        } else {
            ++I;
        }
    }
    T.chop(cBreak.size());
    Text = T;
    return Found;
}

// Cuts a comment that follows the terminating semicolon.
QString CutAfterTerminator(const QString &Command)
{
    // The blanked copy has the same length, so a semicolon found in it has the same index in
    // Command, while those in strings and comments are not found. "commit; -- done" is cut to
    // "commit;", but a semicolon followed by other text is passed over.
    const QString Blank = RemoveSQLCommentAndStrings(Command);
    for (qsizetype P = Blank.indexOf(u';'); P >= 0; P = Blank.indexOf(u';', P + 1)) {
        QString Rest = Command.mid(P + 1);
        while (!Rest.isEmpty() && Rest[0].isSpace())
            Rest.remove(0, 1);
        if (Rest.startsWith(QStringLiteral("--")) || Rest.startsWith(QStringLiteral("/*")))
            return Command.left(P + 1);
    }
    return Command;
}

} // namespace

// ---- commands ----------------------------------------------------------------------------------

void TOracleCommand::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    // Comments are removed first so that the command is judged by its first real words and not by
    // those of a leading comment.
    const QStringList W = TOracleScript::ScriptWords(RemoveSQLEndSpaces(RemoveSQLComment(Value, false)));
    // The type decides the terminator that RebuildLines writes: a slash on its own line for
    // ctPLSQL, a semicolon for ctSQL.
    FCommandType = FScript->SQLCommand(W.value(0), W.value(1)) && TOracleScript::PLSQLBlock(W.value(0), Value) ? ctPLSQL : ctSQL;
    // Makes the next call of Lines write the script text anew from the commands.
    FScript->FCommandsChanged = true;
    FWords.clear();
    FWordsBuilt = false;
}

QString TOracleCommand::SubstitutedText() const
{
    // With ScanVariables off the text goes out untouched, including a backslash before an "&".
    return FScript->ScanVariables ? FScript->ReplaceVariables(FText) : FText;
}

// Splits at white space only, so unlike ScriptWords it keeps letter case and punctuation. The list
// is built on the first call with the variable values of that moment and kept until SetText drops
// it.
const QStringList &TOracleCommand::Words()
{
    if (!FWordsBuilt) {
        // The added blank ends the last word, which is stored only when white space follows it.
        const QString Text = FScript->ReplaceVariables(RemoveSQLEndSpaces(StripComments(FText))) + QStringLiteral(" ");
        FWords.clear();
        QString Word;
        for (const QChar C : Text) {
            if (C == u'\t' || C == u'\n' || C == u'\r' || C == u' ') {
                if (!Word.isEmpty())
                    FWords << Word;
                Word.clear();
            } else {
                Word += C;
            }
        }
        FWordsBuilt = true;
    }
    return FWords;
}

// A command does not know its own place, which shifts as others are deleted, so it is looked up by
// address; -1 means it is not in the list.
int TOracleCommand::Index() const
{
    const auto &Items = FScript->FCommands.FItems;
    for (std::size_t I = 0; I < Items.size(); ++I)
        if (Items[I].get() == this)
            return int(I);
    return -1;
}

// Reads a setting from a comment line such as "-- name = 'Load'": the text between the dashes and
// the first "=" is trimmed and compared without regard to case, and the value comes back as Load.
// The dashes must be at the very start of the line; the first match wins.
QString TOracleCommand::CommentProperty(const QString &Name) const
{
    const QString Key = Name.toUpper();
    for (const QString &Line : FText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const qsizetype P = Line.indexOf(u'=');
        if (Line.startsWith(QStringLiteral("--")) && P >= 2 && Line.mid(2, P - 2).trimmed().toUpper() == Key)
            return QuoteTrim(Line.mid(P + 1));
    }
    return {};
}

int TOracleCommand::ScriptLength() const
{
    const int I = Index();
    const auto &Items = FScript->FCommands.FItems;
    // Measured from start to start, so the length includes the terminator and any blank lines
    // before the next command. The last command runs to the end of the script.
    if (I >= 0 && std::size_t(I) + 1 < Items.size())
        return Items[std::size_t(I) + 1]->FScriptPos - FScriptPos;
    return FScript->FScriptLength - FScriptPos;
}

int TOracleCommand::ColumnWidth(int Column)
{
    TOracleQuery *Q = FScript->FQuery.get();
    int Width = 0;
    switch (Q->FieldType(Column)) {
    case 3:
    case 4:
        // Precision 7 with scale 2 gives 7 + 1 + 1 = 9. Precision 0 with scale 0 gives 1, which
        // says nothing about the size, so 10 is used.
        Width = Q->FieldPrecision(Column) + 1 + (Q->FieldScale(Column) != 0 ? 1 : 0);
        if (Width <= 1)
            Width = 10;
        break;
    case 5: Width = Q->FieldSize(Column); break;
    case 12:
    case 108:
    case 110:
    case 113: Width = 11; break;
    case 112: Width = FScript->ColWidth; break;
    default: Width = 0;
    }
    // The heading may widen the column, but the limit below is applied afterwards and can cut the
    // heading too. A ColWidth of 0 or less sets no limit.
    Width = std::max<int>(Width, int(Q->FieldName(Column).size()));
    if (FScript->ColWidth > 0 && FScript->ColWidth < Width)
        Width = FScript->ColWidth;
    return Width;
}

QString TOracleCommand::Fit(int Column, const QString &S)
{
    const int Width = ColumnWidth(Column);
    const int Type = FScript->FQuery->FieldType(Column);
    // Cutting before padding makes the result exactly Width characters long, so headings, dashes
    // and values line up. Types 3 and 4 are set to the right, the rest to the left.
    const QString Cut = S.left(Width);
    return Type == 3 || Type == 4 ? Cut.rightJustified(Width, u' ') : Cut.leftJustified(Width, u' ');
}

QString TOracleCommand::ColumnValue(int Column)
{
    TOracleQuery *Q = FScript->FQuery.get();
    try {
        switch (Q->FieldType(Column)) {
        case 108: return QStringLiteral("<Object>");
        case 110: return QStringLiteral("<Reference>");
        case 112: return Q->FieldAsString(Column).left(40);
        case 113: return QStringLiteral("<BLOB>");
        default: break;
        }
        if (Q->FieldScale(Column) < 1)
            return Q->FieldAsString(Column);
        // The null test comes before the conversion to a number, so that a null shows as blank.
        if (Q->FieldIsNull(Column))
            return {};
        // Writes as many decimals as the scale says: 2.5 with scale 2 becomes "2.50".
        return QString::number(Q->FieldAsFloat(Column), 'f', Q->FieldScale(Column));
    } catch (const std::exception &) {
        // A value that cannot be read gets a placeholder, so the rest of the row and the rows
        // after it are still listed.
        return QStringLiteral("<Value Error>");
    }
}

void TOracleCommand::OutputRows()
{
    TOracleQuery *Q = FScript->FQuery.get();
    const bool Data = FScript->OutputOptions.Contains(ooData);
    if (Data) {
        QStringList Names, Dashes;
        for (int C = 0; C < Q->FieldCount(); ++C) {
            Names << Fit(C, Q->FieldName(C));
            Dashes << QString(ColumnWidth(C), u'-');
        }
        FScript->AddOutput(Names.join(u' '));
        FScript->AddOutput(Dashes.join(u' '));
    }
    // Without a handler and without data output the rows are not walked through at all. OnData is
    // called before the row is printed and before Next, so the handler finds the query on the
    // current row.
    if (FScript->OnData || Data)
        while (!Q->Eof()) {
            if (FScript->OnData)
                FScript->OnData(FScript);
            if (Data) {
                QStringList Values;
                for (int C = 0; C < Q->FieldCount(); ++C)
                    Values << Fit(C, ColumnValue(C));
                FScript->AddOutput(Values.join(u' '));
            }
            Q->Next();
        }
    if (Data)
        FScript->AddOutput(QString());
}

// Runs the command through the script's shared query and stores the outcome in its own fields. An
// EOracleError is recorded and not passed on, other exceptions reach the caller. The result is
// always false, which TOracleScript::Execute hands to AfterCommand as Handled.
bool TOracleCommand::Execute()
{
    TOracleScript *S = FScript;
    S->FCurrentCommand = this;
    S->SendToMonitor(true, true);
    // The outcome of an earlier run is cleared first, since an error code of 0 is what counts as
    // success further down.
    FErrorMessage.clear();
    FErrorCode = 0;
    FStatementType = 0;
    FRowsProcessed = 0;
    const QString Sql = SubstitutedText();
    TOracleQuery *Q = S->FQuery.get();
    Q->SetSession(S->FSession);
    Q->SQL()->SetText(Sql);
    if (S->OutputOptions.Contains(ooSQL)) {
        S->AddOutput(Sql);
        S->AddOutput(QString());
    }
    try {
        Q->Execute();
        const int Kind = Q->StatementKind();
        // The commit is inside the try, so if it fails with an EOracleError that is reported as an
        // error of this command.
        if (S->AutoCommit && (Kind == 3 || Kind == 5 || Kind == 9 || Kind == 34) && S->FSession)
            S->FSession->Commit();
        if (Kind == 4)
            OutputRows();
    } catch (const EOracleError &E) {
        FErrorMessage = E.Message;
        FErrorCode = E.ErrorCode();
        if (S->OutputOptions.Contains(ooError)) {
            S->AddOutput(FErrorMessage);
            S->AddOutput(QString());
        }
        // Moves CommandIndex past the last command, which ends the loop in TOracleScript::Execute
        // without a call of AfterCommand. OnError below is still called.
        if (S->ExitOnError)
            S->SetFinished(true);
    }
    FStatementType = Q->StatementKind();
    // Read only after OutputRows has walked through the rows, and before the handler and the
    // feedback, which may use it.
    FRowsProcessed = Q->RowsProcessed();
    if (FErrorCode != 0 && S->OnError)
        S->OnError(S);
    if (FErrorCode == 0 && S->OutputOptions.Contains(ooFeedback)) {
        QString Text = FunctionFeedback(FStatementType, FRowsProcessed);
        // The warning wraps the usual feedback, as in "Warning: Procedure created with compilation
        // errors".
        if (Q->WarningFlags() & 32)
            Text = QStringLiteral("Warning: ") + Text + QStringLiteral(" with compilation errors");
        S->AddOutput(Text);
        S->AddOutput(QString());
    }
    return false;
}

// ---- the command list --------------------------------------------------------------------------

int TOracleCommands::Count()
{
    // Edited lines are split only when the commands are asked for. This destroys the old command
    // objects, so pointers to them must not be kept across a call of Count.
    if (FScript->FLinesChanged)
        FScript->BuildCommands();
    return int(FItems.size());
}

TOracleCommand *TOracleCommands::Add()
{
    FItems.push_back(std::make_unique<TOracleCommand>(FScript));
    FScript->FCommandsChanged = true;
    // The list owns the command. It holds pointers, so adding more does not move it; it stays
    // valid until it is deleted or the list is cleared or rebuilt.
    return FItems.back().get();
}

void TOracleCommands::Delete(int Index)
{
    // Must be done before the erase, while the command still exists; otherwise the script would
    // keep a pointer to a destroyed object. Index has to be in range, and later commands move down
    // by one.
    if (FScript->FCurrentCommand == Items(Index))
        FScript->FCurrentCommand = nullptr;
    FItems.erase(FItems.begin() + Index);
    FScript->FCommandsChanged = true;
}

void TOracleCommands::Clear()
{
    FItems.clear();
    FScript->FCurrentCommand = nullptr;
    FScript->FCommandsChanged = true;
}

// ---- the script --------------------------------------------------------------------------------

TOracleScript::TOracleScript(TComponent *AOwner)
    : TComponent(AOwner), FLines(std::make_unique<TStringList>()), FQuery(std::make_unique<TOracleQuery>()),
      FOutput(std::make_unique<TStringList>()), FVariables(std::make_unique<TStringList>())
{
    FQuery->SetName(QStringLiteral("Query"));
    // FBuilding keeps the script's own writes to the lines in BuildCommands and RebuildLines from
    // being taken for an edit by the user.
    FLines->OnChange = [this](TObject *) {
        if (!FBuilding)
            FLinesChanged = true;
    };
}

TOracleScript::~TOracleScript()
{
    FQuery.reset();
    if (FSession)
        FSession->Scripts.Remove(this);
    // An exception that left a destructor would end the program, so a failing monitor message is
    // swallowed.
    try {
        SendToMonitor(false, true);
    } catch (...) {
    }
}

void TOracleScript::SetSession(TOracleSession *Value)
{
    FAnnounced.MoveTo(FSession, Value, &TOracleSession::Scripts, this, ckScript, this);
    // The query has to follow the script to its new session; TOracleCommand::Execute sets it again
    // before each run.
    FQuery->SetSession(Value);
}

void TOracleScript::SessionDestroyed()
{
    // The destructor and the automatic commit both test this pointer, so clearing it keeps them
    // off the destroyed session.
    FSession = nullptr;
}

void TOracleScript::SendToMonitor(bool Creation, bool Signal)
{
    FAnnounced.Announce(Creation, Signal, ckScript, this, FSession);
}

TStrings *TOracleScript::Lines()
{
    // Lines and commands are two forms of one script, and a flag for each tells which was changed
    // last. Here changed commands are written back to the lines, while Count and CommandByName go
    // the other way.
    if (FCommandsChanged)
        RebuildLines();
    return FLines.get();
}

void TOracleScript::SetLines(TStrings *Value)
{
    // A null Value empties the script. The commands are built at once here, not on the next use.
    FLines->SetText(Value ? Value->Text() : QString());
    BuildCommands();
}

bool TOracleScript::Finished()
{
    // Count may first rebuild the commands from edited lines. An empty script is finished from the
    // start.
    return CommandIndex >= FCommands.Count();
}

void TOracleScript::SetFinished(bool Value)
{
    // False has no effect; to go back, CommandIndex must be set.
    if (Value)
        CommandIndex = FCommands.Count();
}

QStringList TOracleScript::ScriptWords(const QString &Text)
{
    // The added blank stores the last word, as a word is stored only when a character outside it
    // follows.
    const QString T = Text.trimmed().toUpper() + QStringLiteral(" ");
    QStringList Words;
    QString Word;
    for (const QChar C : T) {
        if (IsScriptWordChar(C)) {
            Word += C;
        } else if (!Word.isEmpty()) {
            Words << Word;
            Word.clear();
        }
    }
    return Words;
}

bool TOracleScript::SQLCommand(const QString &First, const QString &Second) const
{
    static const QStringList Keywords = {
        QStringLiteral("ALTER"),     QStringLiteral("ANALYZE"),  QStringLiteral("AUDIT"),     QStringLiteral("COMMIT"),
        QStringLiteral("COMMENT"),   QStringLiteral("CREATE"),   QStringLiteral("DELETE"),    QStringLiteral("DROP"),
        QStringLiteral("GRANT"),     QStringLiteral("INSERT"),   QStringLiteral("LOCK"),      QStringLiteral("RENAME"),
        QStringLiteral("SAVEPOINT"), QStringLiteral("SELECT"),   QStringLiteral("ROLLBACK"),  QStringLiteral("TRUNCATE"),
        QStringLiteral("NOAUDIT"),   QStringLiteral("REVOKE"),   QStringLiteral("UPDATE"),    QStringLiteral("BEGIN"),
        QStringLiteral("DECLARE"),   QStringLiteral("EXPLAIN"),  QStringLiteral("ASSOCIATE"), QStringLiteral("DISASSOCIATE"),
        QStringLiteral("CALL"),      QStringLiteral("MERGE"),    QStringLiteral("WITH"),      QStringLiteral("FLASHBACK"),
        QStringLiteral("PURGE")};
    static const QStringList SetWords = {QStringLiteral("ROLE"), QStringLiteral("TRANSACTION"), QStringLiteral("CONSTRAINT"),
                                         QStringLiteral("CONSTRAINTS")};
    if (AllSQLCommands)
        return true;
    const QString F = First.toUpper(), S = Second.toUpper();
    // SET alone does not decide: "set role x" is SQL, "set echo off" is not, and BuildCommands
    // then ends that command with its line.
    return Keywords.contains(F) || (F == QStringLiteral("SET") && SetWords.contains(S));
}

bool TOracleScript::PLSQLBlock(const QString &First, const QString &Text)
{
    const QString F = First.toUpper();
    if (F == QStringLiteral("BEGIN") || F == QStringLiteral("DECLARE"))
        return true;
    if (F != QStringLiteral("CREATE"))
        return false;
    const QStringList W = ScriptWords(Text);
    // Indexes of the object kind and of the word after it; each optional pair of words moves both
    // by 2. In "create or replace type body t" they become 3 and 4, TYPE and BODY, so it is a
    // block, while "create type t" has T at index 2 and is not. Words past the end read as "", so
    // short texts need no check.
    qsizetype Object = 1, Body = 2;
    if (W.value(1) == QStringLiteral("OR") && W.value(2) == QStringLiteral("REPLACE"))
        Object += 2, Body += 2;
    if (W.value(Object) == QStringLiteral("AND") && W.value(Object + 1) == QStringLiteral("COMPILE"))
        Object += 2, Body += 2;
    const QString O = W.value(Object);
    return O == QStringLiteral("FUNCTION") || O == QStringLiteral("PROCEDURE") || O == QStringLiteral("PACKAGE") ||
           O == QStringLiteral("TRIGGER") || O == QStringLiteral("JAVA") ||
           (O == QStringLiteral("TYPE") && W.value(Body) == QStringLiteral("BODY"));
}

void TOracleScript::AddCommand(const QString &TextIn, bool IsSQL, QChar EndChar, int Line, int Pos)
{
    QString Text = TextIn;
    const TCommandType Type = IsSQL && EndChar == u'/' ? ctPLSQL : ctSQL;
    // The slash is only the script's terminator and goes, with the break before it. The last
    // semicolon of a block stays, as it belongs to PL/SQL: "begin x; end;" with a slash line keeps
    // "end;".
    if (IsSQL && Text.endsWith(QStringLiteral("\n/"))) {
        Text.chop(1);
        Text = TrimRight(Text);
    } else if (!PLSQLBlock(ScriptWords(Text).value(0), Text) && Text.endsWith(u';')) {
        // Outside a block the semicolon is a terminator too and is not sent to the server;
        // RebuildLines puts it back.
        Text.chop(1);
        Text = TrimRight(Text);
    }
    // A semicolon on its own leaves no text and makes no command.
    if (Text.isEmpty())
        return;
    auto Command = std::make_unique<TOracleCommand>(this);
    // The fields are set directly and not through SetText, which would mark the commands as
    // changed although they come from the lines.
    Command->FText = Text;
    Command->FCommandType = Type;
    Command->FName = Command->CommentProperty(QStringLiteral("NAME"));
    Command->FScriptLine = Line;
    Command->FScriptPos = Pos;
    FCommands.FItems.push_back(std::move(Command));
}

// Collects lines until a terminator is seen, then passes them to AddCommand. "select 1" and "from
// dual;" make one command ending at the semicolon; "begin", "x;", "end;" and "/" make one ending
// at the slash. Every earlier command object is destroyed.
void TOracleScript::BuildCommands()
{
    FCommands.FItems.clear();
    FCurrentCommand = nullptr;
    FBuilding = true;
    const QString Script = FLines->Text();
    FLines->SetText(Script);
    FScriptLength = int(Script.size());
    QChar End = u';';
    QString Collected;
    bool Collecting = false, IsSQL = false;
    int StartLine = 0, StartPos = 0, Offset = 0;
    QStringList Words;
    for (int I = 0; I < FLines->Count(); ++I) {
        const QString Raw = FLines->Strings(I);
        QString Line = TrimRight(Raw);
        const QString Bare = TrimRight(StripComments(Line));
        // A comment behind the slash is dropped here, because AddCommand recognises the terminator
        // only as a bare slash at the end of the text.
        if (Line.startsWith(u'/') && Bare == QStringLiteral("/"))
            Line = QStringLiteral("/");
        if (Collecting) {
            Collected += cBreak + Line;
        } else {
            Collected = Line;
            Collecting = true;
            StartLine = I;
            StartPos = Offset;
        }
        // Counts the line as it stood before trimming, plus 2 for its break, so StartPos is a
        // position in the script: after "commit;" with 7 characters the next line starts at 9.
        Offset += int(Raw.size()) + 2;
        // Strings and comments are blanked over all lines collected so far, so neither the
        // keywords nor the block test can be misled by words inside them.
        const QString Work = TrimRight(RemoveSQLCommentAndStrings(Collected));
        // The first line may hold only part of the opening words, so they are read again with each
        // line until more than three are known.
        if (Words.size() <= 3) {
            Words = ScriptWords(Work);
            IsSQL = SQLCommand(Words.value(0), Words.value(1));
        }
        // Once a block is recognised, a semicolon no longer ends the command; only a slash line
        // does, so the statements inside stay together.
        if (IsSQL && End == u';' && PLSQLBlock(Words.value(0), Work))
            End = u'/';
        const bool LineEnds = Bare == QStringLiteral("/") || (End == u';' && Bare.endsWith(u';'));
        // Lines with nothing but comments or blanks end nothing and stay collected, so a comment
        // becomes part of the command after it; that is how a "--NAME=" line reaches
        // CommentProperty. A command that is not SQL ends with its line.
        if (!Work.trimmed().isEmpty() && (LineEnds || !IsSQL)) {
            QString Command = Collected.trimmed();
            if (End == u';')
                Command = RemoveSQLEndSpaces(CutAfterTerminator(Command));
            AddCommand(Command, IsSQL, End, StartLine, StartPos);
            End = u';';
            Collecting = false;
            Collected.clear();
            Words.clear();
        }
    }
    // The last command needs no terminator.
    if (Collecting && !Collected.trimmed().isEmpty())
        AddCommand(Collected.trimmed(), IsSQL, End, StartLine, StartPos);
    FBuilding = false;
    FLinesChanged = FCommandsChanged = false;
}

// Writes the terminators that AddCommand strips, so that the text splits into the same commands
// again. Commands of several lines get a blank line around them: "commit" followed by a two-line
// select gives "commit;", a blank line, then the select.
void TOracleScript::RebuildLines()
{
    QString Text;
    bool PreviousMultiLine = false;
    for (const auto &C : FCommands.FItems) {
        const bool MultiLine = C->FText.contains(u'\r');
        if (!Text.isEmpty()) {
            Text += cBreak;
            if (MultiLine && !PreviousMultiLine)
                Text += cBreak;
        }
        Text += C->FText;
        if (C->FCommandType == ctSQL && !C->FText.endsWith(u';'))
            Text += u';';
        if (C->FCommandType == ctPLSQL)
            Text += cBreak + QStringLiteral("/");
        if (MultiLine)
            Text += cBreak;
        PreviousMultiLine = MultiLine;
    }
    FBuilding = true;
    FLines->SetText(Text);
    FBuilding = false;
    FLinesChanged = FCommandsChanged = false;
}

TOracleCommand *TOracleScript::CommandByName(const QString &Name)
{
    // Names are read while the commands are built, so edited lines have to be split first. The
    // first match wins, and null means no command has that name.
    if (FLinesChanged)
        BuildCommands();
    for (const auto &C : FCommands.FItems)
        if (C->FName.compare(Name, Qt::CaseInsensitive) == 0)
            return C.get();
    return nullptr;
}

QString TOracleScript::GetVariable(const QString &Name) const
{
    // The "=" is part of the prefix so that A does not match an entry for AB. An unknown name
    // gives "", so ReplaceVariables simply removes its reference.
    const QString Prefix = Name.trimmed().toUpper() + QStringLiteral("=");
    for (int I = 0; I < FVariables->Count(); ++I)
        if (FVariables->Strings(I).startsWith(Prefix))
            return FVariables->Strings(I).mid(Prefix.size());
    return {};
}

void TOracleScript::SetVariable(const QString &Name, const QString &Value)
{
    const QString Key = Name.trimmed().toUpper();
    const QString Prefix = Key + QStringLiteral("=");
    for (int I = 0; I < FVariables->Count(); ++I)
        if (FVariables->Strings(I).startsWith(Prefix)) {
            // Replacing the entry in place keeps one entry for each name; a second one would never
            // be found by GetVariable.
            FVariables->SetStrings(I, Prefix + Value);
            return;
        }
    FVariables->Add(Prefix + Value);
}

QString TOracleScript::ReplaceVariables(const QString &TextIn) const
{
    QString Text = TextIn;
    const std::vector<TFoundVariable> Found = FindSubstitutions(Text);
    // Goes from right to left, so that a replacement does not shift the positions still to be
    // handled. Inserted values are not searched for variables again.
    for (auto It = Found.rbegin(); It != Found.rend(); ++It) {
        Text.remove(It->Position, It->Name.size() + 1);
        // One dot after the name only marks its end and is removed: with S set to hr, "&s..t"
        // becomes "hr.t".
        if (It->Position < Text.size() && Text[It->Position] == u'.')
            Text.remove(It->Position, 1);
        Text.insert(It->Position, GetVariable(It->Name));
    }
    return Text;
}

void TOracleScript::AddOutput(const QString &S)
{
    if (S.isEmpty()) {
        if (OnOutput)
            OnOutput(this, QString());
        FOutput->Add(QString());
        return;
    }
    for (const QString &Line : S.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        // The handler is called once for each line, before the line is added to FOutput.
        if (OnOutput)
            OnOutput(this, Line);
        FOutput->Add(Line);
    }
}

bool TOracleScript::Execute()
{
    bool Result = true;
    SendToMonitor(true, true);
    if (FLinesChanged)
        BuildCommands();
    CommandIndex = 0;
    if (FCommands.FItems.empty())
        return true;
    while (!Finished()) {
        const int I = CommandIndex;
        FCurrentCommand = FCommands.Items(I);
        bool Handled = false;
        FQuery->Clear();
        if (OnCommand) {
            OnCommand(this, Handled);
            // A handler that moved the index has chosen another command, so this one is neither
            // run nor reported to AfterCommand.
            if (CommandIndex != I)
                continue;
        }
        // A handler that sets Handled has dealt with the command itself; it is then not executed,
        // but AfterCommand is still called.
        if (!Handled) {
            Handled = FCurrentCommand->Execute();
            if (FCurrentCommand->ErrorCode() != 0)
                Result = false;
        }
        if (CommandIndex == I) {
            if (AfterCommand)
                AfterCommand(this, Handled);
            // Moves on only if AfterCommand left the index alone; otherwise the loop continues
            // with the command it chose.
            if (CommandIndex == I)
                ++CommandIndex;
        }
    }
    return Result;
}
