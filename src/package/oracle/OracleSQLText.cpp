/*
 * Scans SQL text one character at a time to find its variables, strip its comments or blank out
 * its comments and strings, and adds small helpers for quotes, connect strings, statement feedback
 * and argument checks. Each scanner keeps its own mode in local variables and shares no state with
 * the others, so a change to how one reads quotes or comments has to be weighed for the rest too.
 * Results come back by value, except that the parts of a connect string go through reference
 * parameters. Nothing but constant tables is kept between calls, so the routines can be called in
 * any order.
 */
#include "package/oracle/OracleSQLText.h"

#include "package/oracle/OracleSeams.h"
#include "platform/CodePage.h"
#include "platform/Component.h"
#include "platform/SysUtils.h"
#include "platform/Variants.h"

#include <map>

TAnsiCharSet AnsiCharSet(const char *Characters)
{
    TAnsiCharSet Set;
    // The bytes up to the terminating zero form the set, so zero itself is never a member, and a
    // null pointer gives the empty set. Without the cast a signed char of 128 or above would
    // become a huge index, for which bitset::set throws.
    for (const char *P = Characters; P && *P; ++P)
        Set.set(static_cast<unsigned char>(*P));
    return Set;
}

bool WideCharIn(QChar C, const TAnsiCharSet &Set)
{
    // The range is tested first because bitset::test throws for an index past 255.
    return C.unicode() <= 255 ? Set.test(C.unicode()) : Set.test(255);
}

bool CharIn(char C, const TAnsiCharSet &Set)
{
    // The cast maps a negative char to 128..255, as AnsiCharSet does, so both sides agree on the
    // index.
    return Set.test(static_cast<unsigned char>(C));
}

namespace {

bool IsLineEnd(QChar C)
{
    return C == QLatin1Char('\r') || C == QLatin1Char('\n');
}

// A character of a variable name: above 0x2D9, or one whose low eight bits are "#", "$", a digit,
// a letter, "_" or 128..255.
bool IsVariableChar(QChar C)
{
    if (C.unicode() > 0x2D9)
        return true;
    // Only the low byte is judged, whatever the high byte holds: U+0141 has the low byte 0x41, a
    // letter, and counts, while U+0120 has 0x20, a blank, and ends the name.
    const unsigned Low = C.unicode() & 0xFF;
    return Low == '#' || Low == '$' || Low == '_' || (Low >= '0' && Low <= '9') || (Low >= 'A' && Low <= 'Z') ||
           (Low >= 'a' && Low <= 'z') || Low >= 128;
}

} // namespace

// One pass with a mode per kind of text; a colon counts only in Normal mode. For "a = :id" the
// colon stands at index 4, so the result is ID with Position 5.
std::vector<TSQLVariable> FindVariables(const QString &SQL, bool IncludeDuplicates)
{
    std::vector<TSQLVariable> Result;
    // A name is stored when the character after it is met, so the added line end makes sure that a
    // name at the very end of the SQL is stored too.
    const QString Text = SQL + QStringLiteral("\r\n");
    enum { Normal, Comment, LineComment, Quote, Name } Mode = Normal;
    QString Current;
    int Position = 0;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        const QChar Next = I + 1 < Text.size() ? Text[I + 1] : QChar();
        switch (Mode) {
        case Comment:
            if (C == QLatin1Char('*') && Next == QLatin1Char('/'))
                Mode = Normal;
            break;
        case LineComment:
            // A line comment ends at any line end, LF alone included.
            if (IsLineEnd(C))
                Mode = Normal;
            break;
        case Quote:
            if (C == QLatin1Char('\''))
                Mode = Normal;
            break;
        case Normal:
            if (C == QLatin1Char(':')) {
                Mode = Name;
                Current.clear();
                // The loop index is 0-based and the reported position 1-based, hence the 1. It
                // marks the colon, not the first letter of the name.
                Position = int(I) + 1;
            } else if (C == QLatin1Char('\'')) {
                Mode = Quote;
            } else if (C == QLatin1Char('/') && Next == QLatin1Char('*')) {
                Mode = Comment;
            } else if (C == QLatin1Char('-') && Next == QLatin1Char('-')) {
                Mode = LineComment;
            }
            break;
        case Name:
            if (IsVariableChar(C)) {
                Current += C;
                break;
            }
            Mode = Normal;
            // The upper case must come before the search for duplicates: it makes ":id" and ":ID"
            // the same variable.
            Current = Current.toUpper();
            // In "x := :y" the first colon is followed at once by "=", so its name is empty and
            // nothing is stored; the second colon then gives Y at position 6.
            if (Current.isEmpty())
                break;
            if (!IncludeDuplicates &&
                std::any_of(Result.begin(), Result.end(), [&](const TSQLVariable &V) { return V.Name == Current; }))
                break;
            Result.push_back({Current, Position});
            break;
        }
    }
    return Result;
}

QString RemoveSQLComment(const QString &S, bool KeepHints)
{
    QString Out;
    Out.reserve(S.size());
    int State = 0;
    for (qsizetype I = 0; I < S.size(); ++I) {
        const QChar C = S[I];
        // Again sends the same character through the switch once more after a change of state. In
        // "a/b" the slash is held in state 4; "b" then writes the slash, returns to state 0 and is
        // itself written there, giving "A/B".
        bool Again = true;
        while (Again) {
            Again = false;
            switch (State) {
            case 0:
                if (C == QLatin1Char('\'')) {
                    Out += C;
                    State = 1;
                } else if (C == QLatin1Char('"')) {
                    Out += C;
                    State = 8;
                } else if (C == QLatin1Char('-')) {
                    State = 2;
                } else if (C == QLatin1Char('/')) {
                    State = 4;
                } else {
                    // Only a to z are shifted, 32 being the distance to the capitals; accented and
                    // other letters keep their case here, unlike with toUpper.
                    Out += C >= QLatin1Char('a') && C <= QLatin1Char('z') ? QChar(C.unicode() - 32) : C;
                }
                break;
            case 1:
                Out += C;
                if (C == QLatin1Char('\''))
                    State = 0;
                break;
            case 2:
                if (C == QLatin1Char('-')) {
                    State = 3;
                } else {
                    Out += QLatin1Char('-');
                    State = 0;
                    Again = true;
                }
                break;
            case 3:
                // The line end is written although the comment is dropped, so the texts before and
                // after it stay on separate lines.
                if (IsLineEnd(C)) {
                    Out += C;
                    State = 0;
                }
                break;
            case 4:
                if (C == QLatin1Char('*')) {
                    State = 5;
                } else {
                    Out += QLatin1Char('/');
                    State = 0;
                    Again = true;
                }
                break;
            case 5:
                if (C == QLatin1Char('+') && KeepHints) {
                    Out += QStringLiteral("/*+");
                    State = 0;
                } else {
                    State = C == QLatin1Char('*') ? 7 : 6;
                }
                break;
            case 6:
                if (C == QLatin1Char('*'))
                    State = 7;
                break;
            case 7:
                if (C == QLatin1Char('/')) {
                    State = 0;
                } else {
                    State = 6;
                    Again = true;
                }
                break;
            case 8:
                Out += C;
                // A line end also closes a quoted name, so a missing double quote affects no more
                // than its own line.
                if (C == QLatin1Char('"') || IsLineEnd(C) || C.isNull())
                    State = 0;
                break;
            }
        }
    }
    return Out;
}

QString RemoveSQLEndSpaces(const QString &S)
{
    // Blanks at the end of the last line stay when no line end follows them.
    QString Result = S;
    Result.replace(QStringLiteral(" \r"), QStringLiteral("\r"));
    Result.replace(QStringLiteral(" \n"), QStringLiteral("\n"));
    return Result;
}

// Characters are overwritten in place and never removed, so an index into the result is also valid
// in S. In "a 'x;' ;" the first semicolon is blanked and the one at index 7 is the only one left
// to find.
QString RemoveSQLCommentAndStrings(const QString &S)
{
    static const TAnsiCharSet Kept = AnsiCharSet("\r\n ");
    QString Result = S;
    auto Clear = [&](qsizetype I) {
        // Only CR, LF and the blank itself stay; a tab within a comment or string turns into a
        // blank.
        if (!WideCharIn(Result[I], Kept))
            Result[I] = QLatin1Char(' ');
    };
    enum { Normal, Block, Line, Quote } Mode = Normal;
    qsizetype StringStart = 0;
    for (qsizetype I = 0; I < S.size(); ++I) {
        QChar C1 = S[I];
        const QChar C2 = I + 1 < S.size() ? S[I + 1] : QChar();
        // A doubled quote inside a string closes it and opens the next one at once, so the whole
        // of 'it''s' is blanked.
        if (Mode == Quote && C1 == QLatin1Char('\'')) {
            for (qsizetype J = StringStart; J <= I; ++J)
                Clear(J);
            Mode = Normal;
            // The closing quote is replaced in C1 so that the test below does not take it for the
            // start of a new string.
            C1 = QLatin1Char(' ');
        }
        if (Mode == Normal) {
            if (C1 == QLatin1Char('/') && C2 == QLatin1Char('*'))
                Mode = Block;
            else if (C1 == QLatin1Char('-') && C2 == QLatin1Char('-'))
                Mode = Line;
            else if (C1 == QLatin1Char('\'')) {
                Mode = Quote;
                StringStart = I;
            }
        }
        if (Mode == Block && C1 == QLatin1Char('*') && C2 == QLatin1Char('/')) {
            Clear(I);
            Clear(I + 1);
            Mode = Normal;
            // Steps over the slash as well, so that it cannot be read together with a following
            // star as the start of another comment.
            ++I;
            continue;
        }
        // A line comment ends at any line end, LF alone included.
        if (Mode == Line && IsLineEnd(C1)) {
            Mode = Normal;
            // A CR LF pair is passed over as one line end, and neither character is blanked, which
            // keeps the line count.
            if (C1 == QLatin1Char('\r') && C2 == QLatin1Char('\n'))
                ++I;
            continue;
        }
        // Characters inside an open comment or string are blanked as they come, so one that is
        // never closed is blanked to the end of the text.
        if (Mode != Normal)
            Clear(I);
    }
    return Result;
}

// Removes the outer pair only, and only when both ends carry the same kind of quote. Text of up to
// two characters is returned trimmed but with its quotes.
QString QuoteTrim(const QString &S)
{
    const QString T = Trim(S);
    if (S.size() <= 2 || T.isEmpty())
        return T;
    for (const QChar Q : {QLatin1Char('"'), QLatin1Char('\'')})
        if (T.startsWith(Q) && T.endsWith(Q))
            return T.size() >= 2 ? T.mid(1, T.size() - 2) : QString();
    return T;
}

QString CountStr(int Value, const QString &Description)
{
    return QString::number(Value) + QLatin1Char(' ') + Description + (Value == 1 ? QString() : QStringLiteral("s"));
}

QString WideUpperCase(const QString &S)
{
    return S.toUpper();
}

// S is taken by value, so it can be rebuilt here and still holds the input after the three output
// parts have been cleared.
bool DecodeConnectString(QString S, QString &Username, QString &Password, QString &Database)
{
    if (S.isEmpty()) {
        S = Username;
        if (!Password.isEmpty())
            S += QLatin1Char('/') + Password;
        if (!Database.isEmpty())
            S += QLatin1Char('@') + Database;
    }
    Username.clear();
    Password.clear();
    Database.clear();
    enum { User, Pass, Db } Mode = User;
    bool InQuotes = false;
    for (const QChar C : S) {
        // The quotes only switch the separators off and are themselves kept in the part: "a/b"/c@d
        // gives the user "a/b" with its quotes, password c and database d.
        if (C == QLatin1Char('"'))
            InQuotes = !InQuotes;
        else if (!InQuotes && Mode == User && C == QLatin1Char('/')) {
            Mode = Pass;
            // Each separator counts only from the mode that expects it. A slash after the first
            // belongs to the password, and everything after the first unquoted "@" belongs to the
            // database, further "@" signs included.
            continue;
        } else if (!InQuotes && Mode != Db && C == QLatin1Char('@')) {
            Mode = Db;
            continue;
        }
        (Mode == User ? Username : Mode == Pass ? Password : Database) += C;
    }
    // A user name alone gives false, although Username has been filled in.
    return !Password.isEmpty() || !Database.isEmpty() || S == QStringLiteral("/");
}

void CheckNet8(IOracleSession *Session, const QString &Action)
{
    // The null test has to come first, since the second test calls through the pointer.
    if (!Session)
        throw Exception(Action + QStringLiteral(" requires a session"));
    if (!Session->Connected())
        throw Exception(Action + QStringLiteral(" requires a connected session"));
}

void CheckAssign(const TObject *Source, const QString &ClassName)
{
    if (!Source)
        throw Exception(ClassName + QStringLiteral(": Cannot assign nil source"));
}

QString FunctionFeedback(TSQLCommandCode FunctionType, int Rows)
{
    // The table is built once, on the first call. "%d" and "%s" are replaced as plain text and not
    // by printf, and an entry without them ignores Rows.
    static const std::map<TSQLCommandCode, const char *> Texts = {
        {sccCREATE_TABLE, "Table created"},
        {sccSET_ROLE, "Role set"},
        {sccINSERT, "%d row%s inserted"},
        {sccSELECT, "%d row%s selected"},
        {sccUPDATE, "%d row%s updated"},
        {sccDROP_ROLE, "Role dropped"},
        {sccDROP_VIEW, "View dropped"},
        {sccDROP_TABLE, "Table dropped"},
        {sccDELETE, "%d row%s deleted"},
        {sccCREATE_VIEW, "View created"},
        {sccDROP_USER, "User dropped"},
        {sccCREATE_ROLE, "Role created"},
        {sccCREATE_SEQUENCE, "Sequence created"},
        {sccALTER_SEQUENCE, "Sequence altered"},
        {sccDROP_SEQUENCE, "Sequence dropped"},
        {sccCREATE_SCHEMA, "Schema created"},
        {sccCREATE_CLUSTER, "Cluster created"},
        {sccCREATE_USER, "User created"},
        {sccCREATE_INDEX, "Index created"},
        {sccDROP_INDEX, "Index dropped"},
        {sccDROP_CLUSTER, "Cluster dropped"},
        {sccVALIDATE_INDEX, "Index validated"},
        {sccCREATE_PROCEDURE, "Procedure created"},
        {sccALTER_PROCEDURE, "Procedure altered"},
        {sccALTER_TABLE, "Table altered"},
        {sccEXPLAIN, "Explained"},
        {sccGRANT, "Grant succeeded"},
        {sccREVOKE, "Revoke succeeded"},
        {sccCREATE_SYNONYM, "Synonym created"},
        {sccDROP_SYNONYM, "Synonym dropped"},
        {sccALTER_SYSTEM_SWITCH_LOG, "System altered"},
        {sccSET_TRANSACTION, "Transaction set"},
        {sccPL_SQL_EXECUTE, "PL/SQL procedure successfully completed"},
        {sccLOCK, "Table(s) locked"},
        {sccRENAME, "Table renamed"},
        {sccCOMMENT, "Comment added"},
        {sccAUDIT, "Audit succeeded"},
        {sccNO_AUDIT, "Noaudit succeeded"},
        {sccALTER_INDEX, "Index altered"},
        {sccCREATE_EXTERNAL_DATABASE, "Database link created"},
        {sccDROP_EXTERNAL_DATABASE, "Database link dropped"},
        {sccCREATE_DATABASE, "Database created"},
        {sccALTER_DATABASE, "Database altered"},
        {sccCREATE_ROLLBACK_SEGMENT, "Rollback segment created"},
        {sccALTER_ROLLBACK_SEGMENT, "Rollback segment altered"},
        {sccDROP_ROLLBACK_SEGMENT, "Rollback segment dropped"},
        {sccCREATE_TABLESPACE, "Tablespace created"},
        {sccALTER_TABLESPACE, "Tablespace altered"},
        {sccDROP_TABLESPACE, "Tablespace dropped"},
        {sccALTER_SESSION, "Session altered"},
        {sccALTER_USER, "User altered"},
        {sccCOMMIT, "Commit complete"},
        {sccROLLBACK, "Rollback complete"},
        {sccSAVEPOINT, "Savepoint created"},
        {sccCREATE_CONTROL_FILE, "Control file created"},
        {sccALTER_TRACING, "Tracing altered"},
        {sccCREATE_TRIGGER, "Trigger created"},
        {sccALTER_TRIGGER, "Trigger altered"},
        {sccDROP_TRIGGER, "Trigger dropped"},
        {sccANALYZE_TABLE, "Table analyzed"},
        {sccANALYZE_INDEX, "Index analyzed"},
        {sccANALYZE_CLUSTER, "Cluster analyzed"},
        {sccCREATE_PROFILE, "Profile created"},
        {sccDROP_PROFILE, "Profile dropped"},
        {sccALTER_PROFILE, "Profile altered"},
        {sccDROP_PROCEDURE, "Procedure dropped"},
        {sccALTER_RESOURCE_COST, "Resource cost altered"},
        {sccCREATE_SNAPSHOT_LOG, "Materialized view log created"},
        {sccALTER_SNAPSHOT_LOG, "Materialized view log altered"},
        {sccDROP_SNAPSHOT_LOG, "Materialized view log dropped"},
        {sccCREATE_SNAPSHOT, "Materialized view created"},
        {sccALTER_SNAPSHOT, "Materialized view altered"},
        {sccDROP_SNAPSHOT, "Materialized view dropped"},
        {sccCREATE_TYPE, "Type created"},
        {sccDROP_TYPE, "Type dropped"},
        {sccALTER_ROLE, "Role altered"},
        {sccALTER_TYPE, "Type altered"},
        {sccCREATE_TYPE_BODY, "Type body created"},
        {sccALTER_TYPE_BODY, "Type body altered"},
        {sccDROP_TYPE_BODY, "Type body dropped"},
        {sccDROP_LIBRARY, "Library dropped"},
        {sccTRUNCATE_TABLE, "Table truncated"},
        {sccTRUNCATE_CLUSTER, "Cluster truncated"},
        {sccCREATE_BITMAPFILE, "Bitmapfile created"},
        {sccALTER_VIEW, "View altered"},
        {sccDROP_BITMAPFILE, "Bitmapfile dropped"},
        {sccSET_CONSTRAINTS, "Constraints set"},
        {sccCREATE_FUNCTION, "Function created"},
        {sccALTER_FUNCTION, "Function altered"},
        {sccDROP_FUNCTION, "Function dropped"},
        {sccCREATE_PACKAGE, "Package created"},
        {sccALTER_PACKAGE, "Package altered"},
        {sccDROP_PACKAGE, "Package dropped"},
        {sccCREATE_PACKAGE_BODY, "Package body created"},
        {sccALTER_PACKAGE_BODY, "Package body altered"},
        {sccDROP_PACKAGE_BODY, "Package body dropped"},
        {sccCREATE_DIRECTORY, "Directory created"},
        {sccDROP_DIRECTORY, "Directory dropped"},
        {sccCREATE_LIBRARY, "Library created"},
        {sccCREATE_JAVA, "Java created"},
        {sccALTER_JAVA, "Java altered"},
        {sccDROP_JAVA, "Java dropped"},
        {sccCREATE_OPERATOR, "Operator created"},
        {sccCREATE_INDEXTYPE, "Indextype created"},
        {sccDROP_INDEXTYPE, "Indextype dropped"},
        {sccALTER_INDEXTYPE, "Indextype altered"},
        {sccDROP_OPERATOR, "Operator dropped"},
        {sccASSOCIATE_STATISTICS, "Statistics associated"},
        {sccDISASSOCIATE_STATISTICS, "Statistics disassociated"},
        {sccCALL_METHOD, "Method called"},
        {sccCREATE_SUMMARY, "Summary created"},
        {sccALTER_SUMMARY, "Summary altered"},
        {sccDROP_SUMMARY, "Summary dropped"},
        {sccCREATE_DIMENSION, "Dimension created"},
        {sccALTER_DIMENSION, "Dimension altered"},
        {sccDROP_DIMENSION, "Dimension dropped"},
        {sccCREATE_CONTEXT, "Context created"},
        {sccDROP_CONTEXT, "Context dropped"},
        {sccALTER_OUTLINE, "Outline altered"},
        {sccCREATE_OUTLINE, "Outline created"},
        {sccDROP_OUTLINE, "Outline dropped"},
        {sccUPDATE_INDEXES, "Indexes updated"},
        {sccALTER_OPERATOR, "Operator altered"},
    };
    const auto It = Texts.find(FunctionType);
    // A kind that is not in the table is no error; it gets a neutral text.
    if (It == Texts.end())
        return QStringLiteral("Done");
    QString Text = QString::fromLatin1(It->second);
    Text.replace(QStringLiteral("%d"), QString::number(Rows));
    // The plural follows the count: 1 gives "1 row inserted", 0 gives "0 rows inserted".
    Text.replace(QStringLiteral("%s"), Rows == 1 ? QString() : QStringLiteral("s"));
    return Text;
}

QString ByteArrayToString(const Variant &Value)
{
    // The type must match exactly, with no further flag set; the dimensions are asked for only
    // once the value is known to be an array.
    if (Value.VarType() != (varArray | varByte) || VarArrayDimCount(Value) != 1)
        return QString();
    return FromAnsi(Value.AsBytes());
}
