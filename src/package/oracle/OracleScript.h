#pragma once
// A script of SQL statements and PL/SQL blocks in the style of the command-line tool: split into
// commands, "&" variables substituted, run one after another on an internal query, with a text
// output of the statements, result rows as columns, feedback and errors.
#include "package/oracle/OracleAnnounced.h"
#include "package/oracle/OracleSession.h"
#include "platform/Component.h"
#include "platform/Sets.h"
#include "platform/StringList.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TOracleQuery;
class TOracleScript;

enum TCommandType { ctSQL, ctPLSQL };
enum TScriptOutputOption { ooSQL, ooData, ooFeedback, ooError };
using TScriptOutputOptions = TSet<TScriptOutputOption>;

using TOracleScriptCommandEvent = std::function<void(TOracleScript *Sender, bool &Handled)>;
using TOracleScriptEvent = std::function<void(TOracleScript *Sender)>;
using TOracleScriptOutputEvent = std::function<void(TOracleScript *Sender, const QString &Msg)>;

class TOracleCommand
{
public:
    explicit TOracleCommand(TOracleScript *AScript) : FScript(AScript) {}

    const QString &Text() const { return FText; }
    // A different text recomputes the type, marks the commands changed and forgets the words.
    void SetText(const QString &Value);
    QString SubstitutedText() const;
    TCommandType CommandType() const { return FCommandType; }
    const QString &Name() const { return FName; }
    int ScriptLine() const { return FScriptLine; }
    int ScriptPos() const { return FScriptPos; }
    const QStringList &Words();
    const QString &ErrorMessage() const { return FErrorMessage; }
    int ErrorCode() const { return FErrorCode; }
    int StatementType() const { return FStatementType; }
    int RowsProcessed() const { return FRowsProcessed; }
    int Index() const;

    // Runs the command; always false (run here, not handled by a handler).
    bool Execute();
    QString CommentProperty(const QString &Name) const;
    int ScriptLength() const;

private:
    friend class TOracleScript;
    void OutputRows();
    QString ColumnValue(int Column);
    QString Fit(int Column, const QString &S);
    int ColumnWidth(int Column);

    TOracleScript *FScript;
    QString FText;
    TCommandType FCommandType = ctSQL;
    QString FName;
    int FScriptLine = 0;
    int FScriptPos = 0;
    QStringList FWords;
    bool FWordsBuilt = false;
    QString FErrorMessage;
    int FErrorCode = 0;
    int16_t FStatementType = 0;
    int FRowsProcessed = 0;
};

class TOracleCommands
{
public:
    explicit TOracleCommands(TOracleScript *AScript) : FScript(AScript) {}
    // Splits the script again first when its lines changed.
    int Count();
    TOracleCommand *Items(int Index) const { return FItems.at(std::size_t(Index)).get(); }
    TOracleCommand *Add();
    void Delete(int Index);
    void Clear();

private:
    friend class TOracleScript;
    friend class TOracleCommand;
    TOracleScript *FScript;
    std::vector<std::unique_ptr<TOracleCommand>> FItems;
};

class TOracleScript : public TComponent, public IOracleSessionClient
{
    ZP_CLASSNAME(TOracleScript)
public:
    explicit TOracleScript(TComponent *AOwner = nullptr);
    ~TOracleScript() override;

    TOracleSession *Session() const { return FSession; }
    void SetSession(TOracleSession *Value);
    // The script text; rebuilt from the commands first when they were changed through the list.
    TStrings *Lines();
    // Copies the text and splits it at once.
    void SetLines(TStrings *Value);
    bool AutoCommit = false;
    bool ExitOnError = false;
    bool ScanVariables = true;
    int ColWidth = 40;
    TScriptOutputOptions OutputOptions{ooSQL, ooData, ooFeedback, ooError};
    bool AllSQLCommands = false;
    TOracleScriptCommandEvent OnCommand, AfterCommand;
    TOracleScriptEvent OnError, OnData;
    TOracleScriptOutputEvent OnOutput;

    TOracleQuery *Query() const { return FQuery.get(); }
    TOracleCommands *Commands() { return &FCommands; }
    int CommandIndex = 0;
    TOracleCommand *CurrentCommand() const { return FCurrentCommand; }
    TStrings *Output() const { return FOutput.get(); }
    bool Finished();
    void SetFinished(bool Value);
    int MonID() { return FAnnounced.MonID(); }

    bool Execute();
    void BuildCommands();
    TOracleCommand *CommandByName(const QString &Name);
    QString GetVariable(const QString &Name) const;
    void SetVariable(const QString &Name, const QString &Value);
    void AddOutput(const QString &S);
    void SendToMonitor(bool Creation, bool Signal) override;
    void SessionDestroyed() override;

    // Script words: upper case, runs of word characters.
    static QStringList ScriptWords(const QString &Text);
    bool SQLCommand(const QString &First, const QString &Second) const;
    static bool PLSQLBlock(const QString &First, const QString &Text);
    // The text with its "&" variables replaced by their values.
    QString ReplaceVariables(const QString &Text) const;

private:
    friend class TOracleCommand;
    friend class TOracleCommands;
    void AddCommand(const QString &Text, bool IsSQL, QChar EndChar, int Line, int Pos);
    void RebuildLines();

    TOracleSession *FSession = nullptr;
    std::unique_ptr<TStringList> FLines;
    std::unique_ptr<TOracleQuery> FQuery;
    TOracleCommands FCommands{this};
    TOracleCommand *FCurrentCommand = nullptr;
    std::unique_ptr<TStringList> FOutput;
    std::unique_ptr<TStringList> FVariables;
    bool FLinesChanged = false;
    bool FCommandsChanged = false;
    bool FBuilding = false;
    int FScriptLength = 0;
    TOracleAnnounced FAnnounced;
};
