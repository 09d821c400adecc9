// The filter and sort texts come from the client. They are parsed here with a small grammar and
// only what the grammar accepted is written out again, so nothing the client sends reaches SQLite
// as raw text: no statement separator, no comment, no sub-query, no column the query does not
// offer, no function beyond the few the filters use.
#include "server/SqlFilter.h"

#include "server/OracleFunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace zs {

namespace {

// Deeper nesting than any grid writes; keeps the recursive parser off the end of the stack.
constexpr int cMaxDepth = 100;
// A grid's texts stay far below this (a condition over a few thousand picked values); a longer
// one is refused rather than parsed and run.
constexpr qsizetype cMaxFragment = 64 * 1024;

enum class TokKind { Word, Quoted, Number, String, Op, Open, Close, Comma, Dot, End };

struct Token
{
    TokKind Kind = TokKind::End;
    QString Text; // Word/Quoted: the name; String: the value without quotes; Op/Number: as written
    QString Raw;  // as the client wrote it, for messages
};

struct Context
{
    QString Bad;        // "Nepovolený prvek podmínky: " or "... řazení: "
    QString Incomplete; // the text ends too early
};

[[noreturn]] void Fail(const QString &Message) { throw ESqlFilter(Message); }

// The offending text as the message shows it: enough to find it, never the whole of a long text.
QString Shown(const QString &Text)
{
    constexpr qsizetype Max = 60;
    return Text.size() <= Max ? Text : Text.left(Max) + QStringLiteral("…");
}

[[noreturn]] void FailToken(const Context &Ctx, const Token &T)
{
    if (T.Kind == TokKind::End)
        Fail(Ctx.Incomplete);
    Fail(Ctx.Bad + Shown(T.Raw));
}

bool IsIdentStart(QChar C) { return C == u'_' || C.isLetter(); }
bool IsIdentPart(QChar C) { return C == u'_' || C == u'$' || C == u'#' || C.isLetterOrNumber(); }
bool IsDigit(QChar C) { return C >= u'0' && C <= u'9'; }

std::vector<Token> Tokenize(const QString &Text, const Context &Ctx)
{
    if (Text.size() > cMaxFragment)
        Fail(QStringLiteral("Text podmínky nebo řazení je příliš dlouhý (%1 znaků).").arg(Text.size()));
    std::vector<Token> Tokens;
    const qsizetype N = Text.size();
    qsizetype I = 0;
    auto Add = [&](TokKind Kind, qsizetype From, QString Value) {
        Tokens.push_back(Token{Kind, std::move(Value), Text.mid(From, I - From)});
    };
    while (I < N) {
        const QChar C = Text[I];
        const qsizetype From = I;
        if (C.isSpace()) {
            ++I;
        } else if (C == u'\'') {
            QString Value;
            ++I;
            for (;;) {
                if (I >= N)
                    Fail(QStringLiteral("Neukončený řetězec v textu: %1").arg(Text.mid(From, 40)));
                if (Text[I] == u'\'') {
                    if (I + 1 < N && Text[I + 1] == u'\'') {
                        Value += u'\'';
                        I += 2;
                        continue;
                    }
                    ++I;
                    break;
                }
                Value += Text[I++];
            }
            Add(TokKind::String, From, Value);
        } else if (C == u'"') {
            QString Value;
            ++I;
            for (;;) {
                if (I >= N)
                    Fail(QStringLiteral("Neukončený název v uvozovkách: %1").arg(Text.mid(From, 40)));
                if (Text[I] == u'"') {
                    if (I + 1 < N && Text[I + 1] == u'"') {
                        Value += u'"';
                        I += 2;
                        continue;
                    }
                    ++I;
                    break;
                }
                Value += Text[I++];
            }
            if (Value.isEmpty())
                Fail(Ctx.Bad + QStringLiteral("\"\""));
            Add(TokKind::Quoted, From, Value);
        } else if (IsDigit(C) || (C == u'.' && I + 1 < N && IsDigit(Text[I + 1]))) {
            while (I < N && IsDigit(Text[I]))
                ++I;
            if (I < N && Text[I] == u'.') {
                ++I;
                while (I < N && IsDigit(Text[I]))
                    ++I;
            }
            if (I < N && (Text[I] == u'e' || Text[I] == u'E')) {
                qsizetype J = I + 1;
                if (J < N && (Text[J] == u'+' || Text[J] == u'-'))
                    ++J;
                if (J < N && IsDigit(Text[J])) {
                    I = J;
                    while (I < N && IsDigit(Text[I]))
                        ++I;
                }
            }
            // "1abc", "0x1F", "1.2.3": not a number this gate knows
            if (I < N && (IsIdentPart(Text[I]) || Text[I] == u'.')) {
                while (I < N && (IsIdentPart(Text[I]) || Text[I] == u'.'))
                    ++I;
                Fail(Ctx.Bad + Shown(Text.mid(From, I - From)));
            }
            Add(TokKind::Number, From, Text.mid(From, I - From));
        } else if (IsIdentStart(C)) {
            while (I < N && IsIdentPart(Text[I]))
                ++I;
            Add(TokKind::Word, From, Text.mid(From, I - From));
        } else if (C == u'(') {
            ++I;
            Add(TokKind::Open, From, QString(C));
        } else if (C == u')') {
            ++I;
            Add(TokKind::Close, From, QString(C));
        } else if (C == u',') {
            ++I;
            Add(TokKind::Comma, From, QString(C));
        } else if (C == u'.') {
            ++I;
            Add(TokKind::Dot, From, QString(C));
        } else {
            const QChar Next = I + 1 < N ? Text[I + 1] : QChar();
            const QString Two = QString(C) + Next;
            // Comments would hide the rest of the stored statement: refused, never skipped.
            if (Two == u"--" || Two == u"/*" || Two == u"*/")
                Fail(Ctx.Bad + Two);
            if (Two == u"<>" || Two == u"<=" || Two == u">=" || Two == u"||") {
                I += 2;
                Add(TokKind::Op, From, Two);
            } else if (Two == u"!=") {
                I += 2;
                Add(TokKind::Op, From, QStringLiteral("<>"));
            } else if (C == u'=' || C == u'<' || C == u'>' || C == u'+' || C == u'-' || C == u'*'
                       || C == u'/') {
                ++I;
                Add(TokKind::Op, From, QString(C));
            } else {
                // ";", "?", ":name", "@", "`", "[", NUL and the rest
                Fail(Ctx.Bad + (C.isPrint() ? QString(C)
                                            : QStringLiteral("U+%1").arg(C.unicode(), 4, 16, QChar(u'0'))));
            }
        }
    }
    Tokens.push_back(Token{TokKind::End, QString(), QString()});
    return Tokens;
}

// Writes the checked tokens with single blanks between them. Operators always stand apart, so
// two of them never run together into "--" or "/*".
class TEmitter
{
public:
    enum Spacing { Normal, Open, Close, Comma, Function, Sign };

    void Put(const QString &Text, Spacing Kind = Normal)
    {
        bool Space = !FOut.isEmpty() && !FGlue && Kind != Close && Kind != Comma;
        if (FAfterSign && Text.startsWith(u'-'))
            Space = true;
        if (Space)
            FOut += u' ';
        FOut += Text;
        FGlue = Kind == Open || Kind == Function || Kind == Sign;
        FAfterSign = Kind == Sign;
    }
    // The text written, with the opening parentheses of Wrap in their places.
    QString Text() const
    {
        if (FOpens.empty())
            return FOut;
        std::vector<qsizetype> Opens = FOpens;
        std::sort(Opens.begin(), Opens.end());
        QString Out;
        Out.reserve(FOut.size() + qsizetype(Opens.size()));
        qsizetype From = 0;
        for (qsizetype At : Opens) {
            Out += QStringView(FOut).mid(From, At - From);
            Out += u'(';
            From = At;
        }
        Out += QStringView(FOut).mid(From);
        return Out;
    }
    // Where the next token's text will begin.
    qsizetype Mark() const { return FOut.size() + (!FOut.isEmpty() && !FGlue ? 1 : 0); }
    // Puts what was written from Start on in parentheses. The opening one is only noted (its
    // place in the text without the noted ones): inserting it at once would copy the text
    // again for each wrap of a long chain.
    void Wrap(qsizetype Start)
    {
        FOpens.push_back(std::min(Start, FOut.size()));
        FOut += u')';
        FGlue = false;
        FAfterSign = false;
    }

private:
    QString FOut;
    std::vector<qsizetype> FOpens;
    bool FGlue = false;
    bool FAfterSign = false;
};

QString QuoteString(const QString &Value)
{
    QString Out = Value;
    Out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + Out + u'\'';
}

// A name as SQLite reads it: bare when it is a plain identifier and no keyword, quoted otherwise.
QString SqlName(const QString &Name)
{
    bool Plain = !Name.isEmpty() && (Name[0] == u'_' || Name[0].isLetter());
    for (QChar C : Name)
        if (!(C == u'_' || C.isLetterOrNumber()) || C.unicode() >= 0x80)
            Plain = false;
    if (Plain) {
        const QByteArray Utf8 = Name.toUtf8();
        if (sqlite3_keyword_check(Utf8.constData(), int(Utf8.size())))
            Plain = false;
    }
    if (Plain)
        return Name;
    QString Out = Name;
    Out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + Out + u'"';
}

struct FunctionInfo
{
    const char16_t *Name; // as written out
    int MinArgs;
    int MaxArgs;
};

// The functions the column filters write; RegisterOracleFunctions gives them Oracle's meaning.
const FunctionInfo cFunctions[] = {
    {u"lower", 1, 1},
    {u"upper", 1, 1},
    {u"convert", 2, 2},
    {u"TO_DATE", 1, 2},
    {u"TO_CHAR", 1, 2},
};

const FunctionInfo *FindFunction(const QString &Name)
{
    for (const FunctionInfo &F : cFunctions)
        if (Name.compare(QStringView(F.Name), Qt::CaseInsensitive) == 0)
            return &F;
    return nullptr;
}

class TParser
{
public:
    TParser(std::vector<Token> Tokens, const QStringList &Columns, Context Ctx)
        : FTokens(std::move(Tokens)), FColumns(Columns), FCtx(std::move(Ctx))
    {
    }

    const Token &Peek(size_t Ahead = 0) const
    {
        const size_t I = FPos + Ahead;
        return I < FTokens.size() ? FTokens[I] : FTokens.back();
    }
    const Token &Next()
    {
        const Token &T = Peek();
        if (FPos < FTokens.size() - 1)
            ++FPos;
        return T;
    }
    bool IsWord(const Token &T, const char16_t *Word) const
    {
        return T.Kind == TokKind::Word && T.Text.compare(QStringView(Word), Qt::CaseInsensitive) == 0;
    }
    bool PeekWord(const char16_t *Word, size_t Ahead = 0) const { return IsWord(Peek(Ahead), Word); }
    bool AtEnd() const { return Peek().Kind == TokKind::End; }
    [[noreturn]] void FailHere() const { FailToken(FCtx, Peek()); }
    void ExpectWord(const char16_t *Word, const char16_t *Out)
    {
        if (!PeekWord(Word))
            FailHere();
        Next();
        E.Put(QString::fromUtf16(Out));
    }

    // A column of the query, bare or "quoted", optionally qualified by a table alias.
    void Column()
    {
        const Token &First = Next();
        QString Qualifier;
        QString Name = First.Text;
        if (Peek().Kind == TokKind::Dot) {
            Next();
            const Token &Second = Peek();
            if (Second.Kind != TokKind::Word && Second.Kind != TokKind::Quoted)
                FailHere();
            Next();
            Qualifier = First.Text;
            Name = Second.Text;
            if (Peek().Kind == TokKind::Dot)
                FailHere();
        }
        const QString Canonical = FindColumn(Name);
        if (Canonical.isEmpty())
            Fail(FCtx.Bad + Shown(Qualifier.isEmpty() ? Name : Qualifier + u'.' + Name));
        E.Put(Qualifier.isEmpty() ? SqlName(Canonical) : SqlName(Qualifier) + u'.' + SqlName(Canonical));
    }

    QString FindColumn(const QString &Name) const
    {
        for (const QString &C : FColumns) {
            // a list entry may itself carry a qualifier; the column part decides
            const QString Bare = C.mid(C.lastIndexOf(u'.') + 1);
            if (Bare.compare(Name, Qt::CaseInsensitive) == 0)
                return Bare;
        }
        return QString();
    }

    bool IsKeyword(const Token &T) const
    {
        static const char16_t *const Keywords[] = {u"AND", u"OR", u"NOT", u"LIKE", u"ESCAPE", u"IN",
                                                   u"BETWEEN", u"IS", u"NULL"};
        for (const char16_t *K : Keywords)
            if (IsWord(T, K))
                return true;
        return false;
    }

    // ---- conditions --------------------------------------------------------------------------

    void Condition(int Depth)
    {
        if (Depth > cMaxDepth)
            Fail(QStringLiteral("Podmínka je příliš hluboce vnořená."));
        AndCondition(Depth);
        while (PeekWord(u"OR")) {
            Next();
            E.Put(QStringLiteral("OR"));
            AndCondition(Depth);
        }
    }

    void AndCondition(int Depth)
    {
        NotCondition(Depth);
        while (PeekWord(u"AND")) {
            Next();
            E.Put(QStringLiteral("AND"));
            NotCondition(Depth);
        }
    }

    void NotCondition(int Depth)
    {
        int Nots = 0;
        while (PeekWord(u"NOT")) {
            if (++Nots > cMaxDepth)
                Fail(QStringLiteral("Podmínka je příliš hluboce vnořená."));
            Next();
            E.Put(QStringLiteral("NOT"));
        }
        Predicate(Depth);
    }

    void Predicate(int Depth)
    {
        Additive(Depth);
        const Token &T = Peek();
        if (T.Kind == TokKind::Op
            && (T.Text == u"=" || T.Text == u"<>" || T.Text == u"<" || T.Text == u">" || T.Text == u"<="
                || T.Text == u">=")) {
            E.Put(Next().Text);
            Additive(Depth);
            return;
        }
        if (PeekWord(u"IS")) {
            Next();
            E.Put(QStringLiteral("IS"));
            if (PeekWord(u"NOT")) {
                Next();
                E.Put(QStringLiteral("NOT"));
            }
            ExpectWord(u"NULL", u"NULL");
            return;
        }
        const bool Negated = PeekWord(u"NOT") && (PeekWord(u"LIKE", 1) || PeekWord(u"IN", 1) || PeekWord(u"BETWEEN", 1));
        if (Negated) {
            Next();
            E.Put(QStringLiteral("NOT"));
        }
        if (PeekWord(u"LIKE")) {
            Next();
            E.Put(QStringLiteral("LIKE"));
            Additive(Depth);
            if (PeekWord(u"ESCAPE")) {
                Next();
                E.Put(QStringLiteral("ESCAPE"));
                const Token &Esc = Peek();
                if (Esc.Kind != TokKind::String || Esc.Text.size() != 1)
                    FailHere();
                E.Put(QuoteString(Next().Text));
            }
        } else if (PeekWord(u"IN")) {
            Next();
            E.Put(QStringLiteral("IN"));
            if (Peek().Kind != TokKind::Open)
                FailHere();
            Next();
            E.Put(QStringLiteral("("), TEmitter::Open);
            Additive(Depth + 1);
            while (Peek().Kind == TokKind::Comma) {
                Next();
                E.Put(QStringLiteral(","), TEmitter::Comma);
                Additive(Depth + 1);
            }
            if (Peek().Kind != TokKind::Close)
                FailHere();
            Next();
            E.Put(QStringLiteral(")"), TEmitter::Close);
        } else if (PeekWord(u"BETWEEN")) {
            Next();
            E.Put(QStringLiteral("BETWEEN"));
            Additive(Depth);
            ExpectWord(u"AND", u"AND");
            Additive(Depth);
        }
    }

    // ---- values ------------------------------------------------------------------------------

    // Oracle gives "||" the rank of "+" and "-", below "*" and "/"; SQLite ranks it above all four.
    // Where that matters, the written text gets the parentheses that keep Oracle's reading.
    void Additive(int Depth)
    {
        qsizetype ChainStart = E.Mark();
        qsizetype OperandStart = ChainStart;
        bool Multi = Multiplicative(Depth);
        bool PlusMinus = false;
        while (Peek().Kind == TokKind::Op && (Peek().Text == u"+" || Peek().Text == u"-" || Peek().Text == u"||")) {
            const bool Concat = Peek().Text == u"||";
            if (Concat && PlusMinus) {
                E.Wrap(ChainStart); // the chain so far is now one operand
                PlusMinus = false;
            } else if (Concat && Multi)
                E.Wrap(OperandStart);
            PlusMinus = PlusMinus || !Concat;
            E.Put(Next().Text);
            OperandStart = E.Mark();
            Multi = Multiplicative(Depth);
            if (Concat && Multi)
                E.Wrap(OperandStart);
        }
    }

    // True when the term has more than one factor.
    bool Multiplicative(int Depth)
    {
        Unary(Depth);
        bool Multi = false;
        while (Peek().Kind == TokKind::Op && (Peek().Text == u"*" || Peek().Text == u"/")) {
            E.Put(Next().Text);
            Unary(Depth);
            Multi = true;
        }
        return Multi;
    }

    void Unary(int Depth)
    {
        int Signs = 0;
        while (Peek().Kind == TokKind::Op && (Peek().Text == u"+" || Peek().Text == u"-")) {
            if (++Signs > cMaxDepth)
                Fail(QStringLiteral("Podmínka je příliš hluboce vnořená."));
            E.Put(Next().Text, TEmitter::Sign);
        }
        Primary(Depth);
    }

    void Primary(int Depth)
    {
        const Token &T = Peek();
        switch (T.Kind) {
        case TokKind::Number:
            E.Put(Next().Text);
            return;
        case TokKind::String:
            E.Put(QuoteString(Next().Text));
            return;
        case TokKind::Open:
            Next();
            E.Put(QStringLiteral("("), TEmitter::Open);
            Condition(Depth + 1);
            if (Peek().Kind != TokKind::Close)
                FailHere();
            Next();
            E.Put(QStringLiteral(")"), TEmitter::Close);
            return;
        case TokKind::Quoted:
            Column();
            return;
        case TokKind::Word:
            if (PeekWord(u"NULL")) {
                Next();
                E.Put(QStringLiteral("NULL"));
                return;
            }
            if (IsKeyword(T))
                FailHere();
            if (Peek(1).Kind == TokKind::Open) {
                Function(Depth);
                return;
            }
            Column();
            return;
        default:
            FailHere();
        }
    }

    void Function(int Depth)
    {
        const Token &Name = Peek();
        const FunctionInfo *Info = FindFunction(Name.Text);
        if (!Info)
            FailHere();
        Next();
        E.Put(QString::fromUtf16(Info->Name), TEmitter::Function);
        Next(); // "("
        E.Put(QStringLiteral("("), TEmitter::Open);
        int Args = 0;
        if (Peek().Kind != TokKind::Close) {
            Condition(Depth + 1);
            ++Args;
            while (Peek().Kind == TokKind::Comma) {
                Next();
                E.Put(QStringLiteral(","), TEmitter::Comma);
                Condition(Depth + 1);
                ++Args;
            }
        }
        if (Peek().Kind != TokKind::Close)
            FailHere();
        Next();
        E.Put(QStringLiteral(")"), TEmitter::Close);
        if (Args < Info->MinArgs || Args > Info->MaxArgs)
            Fail(QStringLiteral("Funkce %1: nesprávný počet argumentů (%2).").arg(QString::fromUtf16(Info->Name)).arg(Args));
    }

    // ---- sort order --------------------------------------------------------------------------

    void OrderList()
    {
        for (;;) {
            OrderItem();
            if (Peek().Kind != TokKind::Comma)
                break;
            Next();
            E.Put(QStringLiteral(","), TEmitter::Comma);
        }
    }

    void OrderItem()
    {
        const Token &T = Peek();
        if (T.Kind == TokKind::Number) {
            bool Ok = false;
            const qlonglong Position = T.Text.toLongLong(&Ok);
            if (!Ok || Position < 1 || Position > FColumns.size())
                FailHere();
            E.Put(QString::number(Next().Text.toLongLong()));
        } else if (T.Kind == TokKind::Quoted
                   || (T.Kind == TokKind::Word && Peek(1).Kind != TokKind::Open && !IsOrderKeyword(T))) {
            Column();
        } else {
            FailHere();
        }
        // Texts sort as a Czech reader expects, not by their code points; numbers and NULLs
        // are not affected by a collation.
        E.Put(QStringLiteral("COLLATE"));
        E.Put(QString::fromLatin1(cCzechCollation));
        bool Descending = false;
        if (PeekWord(u"ASC")) {
            Next();
            E.Put(QStringLiteral("ASC"));
        } else if (PeekWord(u"DESC")) {
            Next();
            E.Put(QStringLiteral("DESC"));
            Descending = true;
        }
        if (PeekWord(u"NULLS")) {
            Next();
            E.Put(QStringLiteral("NULLS"));
            if (PeekWord(u"FIRST"))
                ExpectWord(u"FIRST", u"FIRST");
            else
                ExpectWord(u"LAST", u"LAST");
        } else {
            // Oracle's default: nulls count as the greatest value (SQLite's as the least)
            E.Put(Descending ? QStringLiteral("NULLS FIRST") : QStringLiteral("NULLS LAST"));
        }
    }

    bool IsOrderKeyword(const Token &T) const
    {
        return IsWord(T, u"ASC") || IsWord(T, u"DESC") || IsWord(T, u"NULLS") || IsWord(T, u"ORDER")
               || IsWord(T, u"BY");
    }

    TEmitter E;

private:
    std::vector<Token> FTokens;
    size_t FPos = 0;
    const QStringList &FColumns;
    Context FCtx;
};

const Context cWhereContext{QStringLiteral("Nepovolený prvek podmínky: "),
                            QStringLiteral("Neúplná podmínka: text končí předčasně.")};
const Context cOrderContext{QStringLiteral("Nepovolený prvek řazení: "),
                            QStringLiteral("Neúplné řazení: text končí předčasně.")};

} // namespace

QString TranslateWhere(const QString &Fragment, const QStringList &Columns)
{
    TParser P(Tokenize(Fragment, cWhereContext), Columns, cWhereContext);
    if (P.AtEnd())
        return QString();
    QString Lead;
    if (P.PeekWord(u"AND"))
        Lead = QStringLiteral(" AND ");
    else if (P.PeekWord(u"WHERE"))
        Lead = QStringLiteral(" WHERE ");
    else
        Fail(QStringLiteral("Podmínka musí začínat AND nebo WHERE: %1").arg(Shown(P.Peek().Raw)));
    P.Next();
    P.Condition(0);
    if (!P.AtEnd())
        P.FailHere(); // a ")" too many, a "," outside a call, a second condition without AND
    // In parentheses, so that an OR in the client's text cannot widen the stored condition.
    return Lead + u'(' + P.E.Text() + u')';
}

QString TranslateOrder(const QString &Fragment, const QStringList &Columns)
{
    TParser P(Tokenize(Fragment, cOrderContext), Columns, cOrderContext);
    if (P.AtEnd())
        return QString();
    QString Lead;
    if (P.Peek().Kind == TokKind::Comma) {
        Lead = QStringLiteral(" , ");
    } else if (P.PeekWord(u"ORDER") && P.PeekWord(u"BY", 1)) {
        P.Next();
        Lead = QStringLiteral(" ORDER BY ");
    } else {
        Fail(QStringLiteral("Řazení musí začínat čárkou nebo ORDER BY: %1").arg(Shown(P.Peek().Raw)));
    }
    P.Next();
    P.OrderList();
    if (!P.AtEnd())
        P.FailHere();
    return Lead + P.E.Text();
}

QString InsertAtMarkers(const QString &Sql, const QString &Where, const QString &Order)
{
    static const QString WhereMarker = QStringLiteral("/*WHERE*/");
    static const QString OrderMarker = QStringLiteral("/*ORDER*/");
    if (!Where.isEmpty() && !Sql.contains(WhereMarker))
        Fail(QStringLiteral("Dotaz nepřijímá podmínku (chybí značka /*WHERE*/)."));
    if (!Order.isEmpty() && !Sql.contains(OrderMarker))
        Fail(QStringLiteral("Dotaz nepřijímá řazení (chybí značka /*ORDER*/)."));
    // One pass over the stored SQL: an inserted text is never searched for markers again (a
    // condition's string literal may well read "/*ORDER*/").
    QString Out;
    qsizetype From = 0;
    for (;;) {
        const qsizetype W = Sql.indexOf(WhereMarker, From);
        const qsizetype O = Sql.indexOf(OrderMarker, From);
        if (W < 0 && O < 0)
            break;
        const bool IsWhere = O < 0 || (W >= 0 && W < O);
        const qsizetype At = IsWhere ? W : O;
        Out += QStringView(Sql).mid(From, At - From);
        const QString &Text = IsWhere ? Where : Order;
        Out += Text.isEmpty() ? (IsWhere ? WhereMarker : OrderMarker) : Text;
        From = At + WhereMarker.size(); // both markers have the same length
    }
    Out += QStringView(Sql).mid(From);
    return Out;
}

} // namespace zs
