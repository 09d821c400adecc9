/*
 * Evaluates the expressions that report texts hold in square brackets and turns the results into
 * text. frxExpandText finds each bracketed part and passes it to frxEvaluate, whose parser pulls
 * tokens from the lexer one at a time and computes values while it descends from comparisons
 * through sums and products to single operands; no syntax tree is built. Fields, variables and
 * aggregate totals come from the caller's context. frxTextExpressions and frxFindAggregates only
 * look: they return the bracketed parts and the SUM and COUNT calls without evaluating them.
 * Syntax faults are raised as EfrxExpressionError.
 */
#include "report/ReportExpression.h"

#include "platform/DateUtils.h"
#include "platform/SysUtils.h"

#include <cmath>

namespace {

// Nesting of parentheses, signs and function calls, counted over the expressions that variables
// evaluate inside one another on this thread: a template's expression nests a few levels, and
// one from a stored template must not run the printing client out of stack.
constexpr int cFrxMaxDepth = 200;
thread_local int FrxDepth = 0;

// Holds one level of FrxDepth for the life of a scope. When the constructor throws, the counter
// has not been raised and the destructor does not run, so the count stays balanced. 200 levels may
// be open at once on a thread and the 201st is refused.
class TfrxDepthGuard
{
public:
    TfrxDepthGuard()
    {
        if (FrxDepth >= cFrxMaxDepth)
            throw EfrxExpressionError(QStringLiteral("výraz je vnořený příliš hluboko (víc než %1 úrovní)").arg(cFrxMaxDepth));
        ++FrxDepth;
    }
    ~TfrxDepthGuard() { --FrxDepth; }
    // A copy would lower the counter twice for a single raise.
    TfrxDepthGuard(const TfrxDepthGuard &) = delete;
    TfrxDepthGuard &operator=(const TfrxDepthGuard &) = delete;
};

// tkString is a literal in single quotes, tkQuoted a name in double quotes. They are kept apart
// because the parser takes a quoted name only as the field after a dot.
enum TfrxTokenKind { tkEnd, tkNumber, tkString, tkQuoted, tkIdent, tkOp };

struct TfrxToken
{
    // The default matters: the lexer returns an untouched token at the end of the text, and the
    // parser relies on it being tkEnd.
    TfrxTokenKind Kind = tkEnd;
    QString Text;
    double Number = 0;
    qsizetype Start = 0; // position in the expression
};

// Letters of any alphabet may start a name; digits and '#' may only follow, so PAGE# is one name
// while #1 is refused as an unexpected character.
bool FrxIdentChar(QChar C, bool First)
{
    return C.isLetter() || C == QLatin1Char('_') || (!First && (C.isDigit() || C == QLatin1Char('#')));
}

class TfrxLexer
{
public:
    explicit TfrxLexer(const QString &Text) : FText(Text) {}

    // Returns the next token and moves past it. At the end of the text it keeps returning tkEnd
    // however often it is called. A minus sign is not part of a number; the parser applies it.
    TfrxToken Next()
    {
        while (FPos < FText.size() && FText[FPos].isSpace())
            ++FPos;
        TfrxToken T;
        T.Start = FPos;
        if (FPos >= FText.size())
            return T;
        const QChar C = FText[FPos];
        if (C.isDigit()) {
            const qsizetype Begin = FPos;
            // Takes digits and dots greedily, so 1.2.3 is reported as one bad number and not split
            // into 1.2 and .3.
            while (FPos < FText.size() && (FText[FPos].isDigit() || FText[FPos] == QLatin1Char('.')))
                ++FPos;
            bool Ok = false;
            T.Kind = tkNumber;
            T.Text = FText.mid(Begin, FPos - Begin);
            T.Number = T.Text.toDouble(&Ok);
            if (!Ok)
                throw EfrxExpressionError(QStringLiteral("chybné číslo %1").arg(T.Text));
            return T;
        }
        if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
            // 'text' with '' for a quote; "field" the same way with "".
            T.Kind = C == QLatin1Char('\'') ? tkString : tkQuoted;
            ++FPos;
            while (true) {
                if (FPos >= FText.size())
                    throw EfrxExpressionError(QStringLiteral("neukončený řetězec"));
                if (FText[FPos] == C) {
                    // A doubled quote stands for one quote character and the literal goes on:
                    // 'it''s' gives it's. The other kind of quote needs no doubling.
                    if (FPos + 1 < FText.size() && FText[FPos + 1] == C) {
                        T.Text += C;
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    break;
                }
                T.Text += FText[FPos++];
            }
            return T;
        }
        if (FrxIdentChar(C, true)) {
            const qsizetype Begin = FPos;
            while (FPos < FText.size() && FrxIdentChar(FText[FPos], false))
                ++FPos;
            T.Kind = tkIdent;
            T.Text = FText.mid(Begin, FPos - Begin);
            return T;
        }
        // The two-character operators must be tried before the single ones, otherwise <= would
        // come out as < followed by =.
        static const char *const TwoCharOps[] = {"<>", "<=", ">="};
        for (const char *Op : TwoCharOps)
            if (FText.mid(FPos, 2) == QLatin1String(Op)) {
                T.Kind = tkOp;
                T.Text = QLatin1String(Op);
                FPos += 2;
                return T;
            }
        if (QStringLiteral("+-*/(),.=<>").contains(C)) {
            T.Kind = tkOp;
            T.Text = C;
            ++FPos;
            return T;
        }
        throw EfrxExpressionError(QStringLiteral("neočekávaný znak '%1'").arg(C));
    }

private:
    // A reference, not a copy: the text has to outlive the lexer.
    const QString &FText;
    qsizetype FPos = 0;
};

// The value as an arithmetic operand. Null, empty and blank strings count as 0; other strings are
// read with a decimal point first and then with a comma, so both 12.5 and 12,5 give 12.5. A string
// such as 1.234,5 becomes 1.234.5 on the second try and raises an error.
double FrxNumberOf(const Variant &V)
{
    if (V.IsNull() || V.IsEmpty())
        return 0;
    if (VarIsStr(V)) {
        const QString S = VarToStr(V).trimmed();
        if (S.isEmpty())
            return 0;
        bool Ok = false;
        double D = S.toDouble(&Ok);
        if (!Ok)
            D = QString(S).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&Ok);
        if (!Ok)
            throw EfrxExpressionError(QStringLiteral("'%1' není číslo").arg(S));
        return D;
    }
    return V.AsDouble();
}

// Recursive descent with one token of lookahead. Each rule starts with FTok on its first token and
// leaves it on the first token that is not its own; a new rule has to keep to this or its callers
// will misread what follows.
class TfrxParser
{
public:
    // Text is kept by reference and must outlive the parser. Context may be null, which
    // frxFindAggregates uses. Reading the first token here can already throw.
    TfrxParser(const QString &Text, IfrxExpressionContext *Context) : FText(Text), FLexer(Text), FContext(Context)
    {
        Advance();
    }

    Variant ParseAll()
    {
        Variant V = Comparison();
        // The whole text must be used up: "1 2" stops after the 1 and is an error, not the value
        // 1.
        if (FTok.Kind != tkEnd)
            throw EfrxExpressionError(QStringLiteral("nadbytečný text '%1'").arg(FText.mid(FTok.Start)));
        return V;
    }

    // The aggregate calls, found without evaluating anything.
    std::vector<std::pair<QString, QString>> Aggregates()
    {
        std::vector<std::pair<QString, QString>> Result;
        TfrxToken Prev;
        while (FTok.Kind != tkEnd) {
            // Prev starts as tkEnd, so a call is recognised only once both the name and its
            // opening parenthesis have been read. A field or variable called Sum without a
            // parenthesis does not count.
            if (Prev.Kind == tkIdent && IsAggregate(Prev.Text) && FTok.Kind == tkOp && FTok.Text == QLatin1String("(")) {
                const qsizetype ArgStart = FTok.Start + 1;
                int Depth = 1;
                Advance();
                // Stops with FTok still on the matching parenthesis, because its Start marks the
                // end of the argument. For SUM(A."B" * 2) the result is SUM with A."B" * 2. An
                // aggregate inside the argument stays part of that text and gets no entry of its
                // own.
                while (FTok.Kind != tkEnd && Depth > 0) {
                    if (FTok.Kind == tkOp && FTok.Text == QLatin1String("("))
                        ++Depth;
                    else if (FTok.Kind == tkOp && FTok.Text == QLatin1String(")") && --Depth == 0)
                        break;
                    Advance();
                }
                // A call that is never closed is left out; the outer loop then ends at tkEnd.
                if (Depth == 0)
                    Result.emplace_back(Prev.Text.toUpper(), FText.mid(ArgStart, FTok.Start - ArgStart).trimmed());
            }
            Prev = FTok;
            Advance();
        }
        return Result;
    }

private:
    const QString &FText;
    TfrxLexer FLexer;
    IfrxExpressionContext *FContext;
    TfrxToken FTok;

    static bool IsAggregate(const QString &Name)
    {
        return Name.compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0 ||
               Name.compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0;
    }

    void Advance() { FTok = FLexer.Next(); }

    bool IsOp(const char *Op) const { return FTok.Kind == tkOp && FTok.Text == QLatin1String(Op); }

    void Expect(const char *Op)
    {
        if (!IsOp(Op))
            throw EfrxExpressionError(QStringLiteral("očekává se '%1'").arg(QLatin1String(Op)));
        Advance();
    }

    // Takes at most one comparison: in 1 < 2 < 3 the second < is left over and ParseAll reports it
    // as surplus text. Parentheses are needed to compare the result of a comparison.
    Variant Comparison()
    {
        Variant L = Sum();
        static const char *const Ops[] = {"=", "<>", "<", ">", "<=", ">="};
        for (const char *Op : Ops)
            if (IsOp(Op)) {
                Advance();
                const Variant R = Sum();
                // Operands that are neither equal, less nor greater satisfy only <>; the other
                // five operators give False for them.
                const TVariantRelationship Rel = VarCompareValue(L, R);
                const QString O = QLatin1String(Op);
                if (O == QLatin1String("="))
                    return Variant(Rel == vrEqual);
                if (O == QLatin1String("<>"))
                    return Variant(Rel != vrEqual);
                if (O == QLatin1String("<"))
                    return Variant(Rel == vrLessThan);
                if (O == QLatin1String(">"))
                    return Variant(Rel == vrGreaterThan);
                if (O == QLatin1String("<="))
                    return Variant(Rel == vrLessThan || Rel == vrEqual);
                return Variant(Rel == vrGreaterThan || Rel == vrEqual);
            }
        return L;
    }

    Variant Sum()
    {
        Variant L = Product();
        while (IsOp("+") || IsOp("-")) {
            const bool Plus = IsOp("+");
            Advance();
            const Variant R = Product();
            // One string operand is enough to make + join texts. It works from left to right, so 1
            // + 2 + 'a' gives 3a but 'a' + 1 + 2 gives a12. Minus converts both sides to numbers,
            // so '5' - '2' is 3.
            if (Plus && (VarIsStr(L) || VarIsStr(R)))
                L = Variant(frxValueText(L) + frxValueText(R));
            else
                L = Variant(Plus ? FrxNumberOf(L) + FrxNumberOf(R) : FrxNumberOf(L) - FrxNumberOf(R));
        }
        return L;
    }

    Variant Product()
    {
        Variant L = Unary();
        while (IsOp("*") || IsOp("/")) {
            const bool Times = IsOp("*");
            Advance();
            const Variant R = Unary();
            // Both operands become doubles, so 7 / 2 is 3.5 even for whole numbers.
            const double A = FrxNumberOf(L), B = FrxNumberOf(R);
            if (Times) {
                L = Variant(A * B);
            } else if (B == 0) {
                // Division by zero gives 0 only when a context is present and allows it; otherwise
                // it ends the evaluation.
                if (!FContext || !FContext->IgnoreDivByZero())
                    throw EfrxExpressionError(QStringLiteral("dělení nulou"));
                L = Variant(0.0);
            } else {
                L = Variant(A / B);
            }
        }
        return L;
    }

    // Every nesting (a sign, a parenthesis, a function's arguments) comes through here.
    Variant Unary()
    {
        // Stays alive while the nested operand is evaluated, so the counter follows the real
        // recursion, including expressions the context evaluates in turn, and is lowered again
        // when an error unwinds the stack.
        const TfrxDepthGuard Guard;
        if (IsOp("-")) {
            Advance();
            return Variant(-FrxNumberOf(Unary()));
        }
        return Primary();
    }

    // Reads the parenthesised list and evaluates each argument in order, leaving FTok after the
    // closing parenthesis. An empty pair gives no arguments; a comma must be followed by another
    // expression.
    std::vector<Variant> Arguments()
    {
        std::vector<Variant> Args;
        Expect("(");
        if (IsOp(")")) {
            Advance();
            return Args;
        }
        while (true) {
            Args.push_back(Comparison());
            if (IsOp(")")) {
                Advance();
                return Args;
            }
            Expect(",");
        }
    }

    // Entered with FTok on the opening parenthesis, whose position is ArgStart. Function names are
    // compared in upper case, so their case does not matter; errors show the name as it was typed.
    Variant Function(const QString &Name, qsizetype ArgStart)
    {
        const QString U = Name.toUpper();
        if (IsAggregate(U)) {
            // The argument is not evaluated here: the preparation sums it record by record.
            int Depth = 0;
            qsizetype End = ArgStart;
            // The first pass counts the opening parenthesis, which is why the condition is tested
            // at the end. Parentheses inside quotes belong to a string token and are not counted.
            // In SUM(a) ArgStart is 3 and End stops at 5, so Arg is the single character at 4.
            do {
                if (IsOp("("))
                    ++Depth;
                else if (IsOp(")"))
                    --Depth;
                End = FTok.Start;
                if (FTok.Kind == tkEnd)
                    throw EfrxExpressionError(QStringLiteral("chybí ')'"));
                Advance();
            } while (Depth > 0);
            const QString Arg = FText.mid(ArgStart + 1, End - ArgStart - 1).trimmed();
            if (!FContext)
                return Variant(0);
            // Name and argument have the same form as in the pairs from frxFindAggregates: upper
            // case name, trimmed source text. Change the two places together, or the same call
            // will get different text in each.
            return FContext->AggregateValue(U, Arg);
        }
        // Arguments are evaluated before the function is chosen, so both branches of IIF are
        // computed and an error in the branch not taken still surfaces.
        const std::vector<Variant> A = Arguments();
        auto Need = [&](size_t N) {
            if (A.size() != N)
                throw EfrxExpressionError(QStringLiteral("funkce %1 má mít %2 parametry").arg(Name).arg(N));
        };
        if (U == QLatin1String("IIF")) {
            Need(3);
            // A null or empty condition counts as false and selects the third argument.
            return A[0].IsNull() || A[0].IsEmpty() || !A[0].AsBoolean() ? A[2] : A[1];
        }
        if (U == QLatin1String("UPPERCASE")) {
            Need(1);
            return Variant(frxValueText(A[0]).toUpper());
        }
        if (U == QLatin1String("LOWERCASE")) {
            Need(1);
            return Variant(frxValueText(A[0]).toLower());
        }
        if (U == QLatin1String("TRIM")) {
            Need(1);
            return Variant(frxValueText(A[0]).trimmed());
        }
        if (U == QLatin1String("FORMATFLOAT")) {
            Need(2);
            return Variant(FormatFloat(frxValueText(A[0]), FrxNumberOf(A[1])));
        }
        if (U == QLatin1String("DATETOSTR")) {
            Need(1);
            return Variant(DateToStr(A[0].IsNull() ? 0 : VarToDateTime(A[0])));
        }
        throw EfrxExpressionError(QStringLiteral("neznámá funkce %1").arg(Name));
    }

    Variant Primary()
    {
        // A copy, because Advance overwrites FTok while the name or number is still needed.
        const TfrxToken T = FTok;
        switch (T.Kind) {
        case tkNumber:
            Advance();
            // Whole numbers written without a dot become int, within a limit that fits its range;
            // 1.0 and 3000000000 stay double.
            if (T.Number == std::floor(T.Number) && std::fabs(T.Number) < 2e9 && !T.Text.contains(QLatin1Char('.')))
                return Variant(int(T.Number));
            return Variant(T.Number);
        case tkString:
            Advance();
            return Variant(T.Text);
        case tkIdent: {
            Advance();
            if (IsOp("(")) {
                return Function(T.Text, FTok.Start);
            }
            if (IsOp(".")) {
                Advance();
                // Only a name in double quotes may follow the dot, as in A."B"; A.B is an error.
                if (FTok.Kind != tkQuoted)
                    throw EfrxExpressionError(QStringLiteral("za %1. má být jméno pole v uvozovkách").arg(T.Text));
                const QString Field = FTok.Text;
                Advance();
                if (!FContext)
                    return Null();
                return FContext->FieldValue(T.Text, Field);
            }
            Variant V;
            if (!FContext)
                return Null();
            // An unknown name is an error, not an empty value, so a misspelt variable does not
            // vanish silently from the text.
            if (!FContext->NamedValue(T.Text, V))
                throw EfrxExpressionError(QStringLiteral("neznámá proměnná %1").arg(T.Text));
            return V;
        }
        case tkOp:
            if (T.Text == QLatin1String("(")) {
                Advance();
                Variant V = Comparison();
                Expect(")");
                return V;
            }
            throw EfrxExpressionError(QStringLiteral("neočekávané '%1'").arg(T.Text));
        case tkQuoted:
            throw EfrxExpressionError(QStringLiteral("\"%1\" bez jména datové sady").arg(T.Text));
        case tkEnd:
            break;
        }
        throw EfrxExpressionError(QStringLiteral("výraz je neúplný"));
    }
};

// An expression as an error message names it: a long one by its start.
QString FrxShownExpression(const QString &Expr)
{
    constexpr qsizetype Shown = 120;
    return Expr.size() <= Shown ? Expr : Expr.left(Shown) + QStringLiteral("…");
}

// The position of the ']' that closes the '[' at Open, skipping quoted parts; -1 when none.
qsizetype FrxClosingBracket(const QString &Text, qsizetype Open)
{
    // A null character means the scan is outside quotes. A doubled quote closes and reopens at
    // once, so it needs no case of its own.
    QChar Quote;
    for (qsizetype i = Open + 1; i < Text.size(); ++i) {
        const QChar C = Text[i];
        if (!Quote.isNull()) {
            if (C == Quote)
                Quote = QChar();
        } else if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
            Quote = C;
        } else if (C == QLatin1Char(']')) {
            return i;
        } else if (C == QLatin1Char('[')) {
            // A second unquoted '[' means the first one opened no expression. In "[a [b]" the
            // callers therefore treat the first bracket as plain text and find [b] when they
            // search on from there.
            return -1;
        }
    }
    return -1;
}

} // namespace

Variant frxEvaluate(const QString &Expression, IfrxExpressionContext &Context)
{
    TfrxParser Parser(Expression, &Context);
    return Parser.ParseAll();
}

// The text of a value for output and for joining with +. Null and empty give an empty text. A date
// without a fraction of a day is shown without time, so 45000 gives the date alone and 45000.5 the
// date with noon.
QString frxValueText(const Variant &Value)
{
    if (Value.IsNull() || Value.IsEmpty())
        return QString();
    if (VarType(Value) == varDate) {
        const TDateTime D = Value.AsDateTime();
        return D == std::floor(D) ? DateToStr(D) : DateTimeToStr(D);
    }
    if (VarIsFloat(Value))
        return FloatToStr(Value.AsDouble());
    if (VarType(Value) == varBoolean)
        return Value.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    return VarToStr(Value);
}

// Replaces each bracketed expression by its value in a single pass; brackets inside a resulting
// value are not expanded again. In "No [N]!" Open is 3 and Close 5, N is evaluated, and copying
// goes on at 6 with the "!".
QString frxExpandText(const QString &Text, IfrxExpressionContext &Context)
{
    QString Result;
    qsizetype Pos = 0;
    while (Pos < Text.size()) {
        const qsizetype Open = Text.indexOf(QLatin1Char('['), Pos);
        if (Open < 0)
            break;
        const qsizetype Close = FrxClosingBracket(Text, Open);
        if (Close < 0) {
            // An opening bracket without a partner is copied as it stands, and the search resumes
            // right behind it. Moving past it is what keeps the loop from finding the same bracket
            // forever.
            Result += Text.mid(Pos, Open + 1 - Pos);
            Pos = Open + 1;
            continue;
        }
        Result += Text.mid(Pos, Open - Pos);
        const QString Expr = Text.mid(Open + 1, Close - Open - 1);
        try {
            Result += frxValueText(frxEvaluate(Expr, Context));
        } catch (const Exception &E) {
            // Names the failing expression, since one text may hold several. Other errors derived
            // from Exception, such as those the context raises, also leave here as
            // EfrxExpressionError.
            throw EfrxExpressionError(QStringLiteral("[%1]: %2").arg(FrxShownExpression(Expr), E.Message));
        }
        Pos = Close + 1;
    }
    Result += Text.mid(Pos);
    return Result;
}

// Splits the text by the same rules as frxExpandText, so it lists what that function would
// evaluate. The parts come in text order, untrimmed and with repeats; "[]" yields an empty
// expression.
std::vector<QString> frxTextExpressions(const QString &Text)
{
    std::vector<QString> Result;
    qsizetype Pos = 0;
    while (true) {
        const qsizetype Open = Text.indexOf(QLatin1Char('['), Pos);
        if (Open < 0)
            break;
        const qsizetype Close = FrxClosingBracket(Text, Open);
        if (Close < 0) {
            Pos = Open + 1;
            continue;
        }
        Result.push_back(Text.mid(Open + 1, Close - Open - 1));
        Pos = Close + 1;
    }
    return Result;
}

std::vector<std::pair<QString, QString>> frxFindAggregates(const QString &Expression)
{
    try {
        // Built inside the try because the constructor already reads a token. A bad character or
        // unclosed quote anywhere discards the calls found before it too.
        TfrxParser Parser(Expression, nullptr);
        return Parser.Aggregates();
    } catch (const EfrxExpressionError &) {
        return {}; // the evaluation reports the fault with its context
    }
}
