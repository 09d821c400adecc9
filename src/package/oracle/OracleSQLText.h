#pragma once
// Routines on SQL text and small texts that every class of the Oracle layer uses: variables in a
// statement, comments and strings, end spaces, quotes, connect strings, the script runner's
// feedback, and two guards with fixed messages.
#include "package/oracle/OracleCI.h"

#include <QString>

#include <bitset>
#include <vector>

class IOracleSession;
class TObject;
class Variant;

// A set of 8-bit characters.
using TAnsiCharSet = std::bitset<256>;
TAnsiCharSet AnsiCharSet(const char *Characters);

// A variable found in SQL text: its name in upper case and the 1-based position of its colon.
struct TSQLVariable
{
    QString Name;
    int Position = 0;
    friend bool operator==(const TSQLVariable &, const TSQLVariable &) = default;
};

// The variables (":name") of a statement outside strings and comments; an empty name (":=") is
// dropped, and so is a repeated one unless IncludeDuplicates.
std::vector<TSQLVariable> FindVariables(const QString &SQL, bool IncludeDuplicates);
// The text without comments (a hint "/*+ ... */" stays when KeepHints); text outside strings,
// quoted names and comments comes out in upper case.
QString RemoveSQLComment(const QString &S, bool KeepHints);
// Removes one blank before every line end.
QString RemoveSQLEndSpaces(const QString &S);
// Comments and single-quoted strings become blanks; length and line breaks stay.
QString RemoveSQLCommentAndStrings(const QString &S);
// The trimmed text without one pair of enclosing double or single quotes.
QString QuoteTrim(const QString &S);
// A character above 255 is a member exactly when character 255 is.
bool WideCharIn(QChar C, const TAnsiCharSet &Set);
bool CharIn(char C, const TAnsiCharSet &Set);
// "1 row", "0 rows", "5 rows".
QString CountStr(int Value, const QString &Description);
QString WideUpperCase(const QString &S);
// Splits user/password@database (double quotes group); S empty rebuilds it from the three
// parts first. True when a password or a database came out, or S is "/".
bool DecodeConnectString(QString S, QString &Username, QString &Password, QString &Database);
// Raise Exception "<action> requires a session" / "<action> requires a connected session".
void CheckNet8(IOracleSession *Session, const QString &Action);
// Raises Exception "<class name>: Cannot assign nil source".
void CheckAssign(const TObject *Source, const QString &ClassName);
// What the script runner prints after a statement of the kind: "1 row inserted", "Done".
QString FunctionFeedback(TSQLCommandCode FunctionType, int Rows);
// A one-dimensional byte array as 8-bit text of the system code page; anything else gives "".
QString ByteArrayToString(const Variant &Value);
