// Oracle's meaning of the functions the grids' filters call, on the server's SQLite connection.
#include "server/OracleFunctions.h"

#include <QCollator>
#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zs {

namespace {

// The text must be asked for before its length: sqlite3_value_text turns the value into UTF-8
// first, and sqlite3_value_bytes then counts the bytes of that form. A number arrives as its
// digits, so lower(12) works on "12".
QString ArgText(sqlite3_value *V)
{
    const auto *P = reinterpret_cast<const char *>(sqlite3_value_text(V));
    return QString::fromUtf8(P, sqlite3_value_bytes(V));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, which is needed because Utf8 is
// destroyed when this function returns.
void ResultText(sqlite3_context *Ctx, const QString &Text)
{
    const QByteArray Utf8 = Text.toUtf8();
    sqlite3_result_text(Ctx, Utf8.constData(), int(Utf8.size()), SQLITE_TRANSIENT);
}

// Fails the running statement with Message. SQLite copies the message, so the local buffer may go.
// Callers return straight after it, so no result is set over the error.
void ResultError(sqlite3_context *Ctx, const QString &Message)
{
    const QByteArray Utf8 = Message.toUtf8();
    sqlite3_result_error(Ctx, Utf8.constData(), int(Utf8.size()));
}

// The NULL rule of the functions below: one NULL argument makes the whole result NULL. They ask
// this first, before ArgText reads a value. ToCharFunc makes its own checks instead.
bool AnyNull(int Argc, sqlite3_value **Argv)
{
    for (int I = 0; I < Argc; ++I)
        if (sqlite3_value_type(Argv[I]) == SQLITE_NULL)
            return true;
    return false;
}

// ---- lower, upper ------------------------------------------------------------------------------

void LowerFunc(sqlite3_context *Ctx, int Argc, sqlite3_value **Argv)
{
    if (AnyNull(Argc, Argv))
        return sqlite3_result_null(Ctx);
    ResultText(Ctx, ArgText(Argv[0]).toLower());
}

void UpperFunc(sqlite3_context *Ctx, int Argc, sqlite3_value **Argv)
{
    if (AnyNull(Argc, Argv))
        return sqlite3_result_null(Ctx);
    ResultText(Ctx, ArgText(Argv[0]).toUpper());
}

// ---- convert(x, 'US7ASCII') ----------------------------------------------------------------------

// Letters whose stroke or form is not a combining mark, so that decomposition leaves them as they are.
char32_t StrokeLetter(char32_t C)
{
    switch (C) {
    case 0x00D0: case 0x0110: return U'D'; // Ð Đ
    case 0x0111: return U'd';              // đ
    case 0x00D8: return U'O';              // Ø
    case 0x00F8: return U'o';              // ø
    case 0x0126: return U'H';              // Ħ
    case 0x0127: return U'h';              // ħ
    case 0x0131: return U'i';              // ı
    case 0x013F: case 0x0141: return U'L'; // Ŀ Ł
    case 0x0140: case 0x0142: return U'l'; // ŀ ł
    case 0x0149: return U'n';              // ŉ
    case 0x0166: return U'T';              // Ŧ
    case 0x0167: return U't';              // ŧ
    // Zero means "no entry"; the caller tests it as false and goes on to decomposition.
    default: return 0;
    }
}

// A letter with diacritics becomes its base letter; anything else outside ASCII becomes "?",
// Oracle's replacement character for the 7-bit set.
QString ToUs7Ascii(const QString &Text)
{
    QString Out;
    Out.reserve(Text.size());
    // Goes by code points, not UTF-16 units, so a character outside the basic plane becomes one
    // "?" and not two.
    for (char32_t C : Text.toUcs4()) {
        if (C < 0x80) {
            Out += QChar(char16_t(C));
            continue;
        }
        // The table comes before decomposition: Ł or Ø has no canonical decomposition and would
        // otherwise end as "?".
        if (char32_t S = StrokeLetter(C)) {
            Out += QChar(char16_t(S));
            continue;
        }
        // Canonical decomposition splits "č" into "c" and U+030C. The character counts as an
        // accented letter when the first unit is an ASCII letter and the rest are marks, so "č"
        // gives "c". "≠" splits into "=" and a mark, but "=" is no letter, so it gives "?".
        const QString Decomposed = QString::fromUcs4(&C, 1).normalized(QString::NormalizationForm_D);
        bool Base = !Decomposed.isEmpty() && Decomposed[0].unicode() < 0x80 && Decomposed[0].isLetter();
        for (qsizetype I = 1; Base && I < Decomposed.size(); ++I)
            Base = Decomposed[I].isMark();
        Out += Base ? Decomposed[0] : QChar(u'?');
    }
    return Out;
}

void ConvertFunc(sqlite3_context *Ctx, int Argc, sqlite3_value **Argv)
{
    if (AnyNull(Argc, Argv))
        return sqlite3_result_null(Ctx);
    // The character set's name is taken without regard to case or surrounding blanks. Another set
    // fails the statement instead of returning the text unconverted.
    const QString Charset = ArgText(Argv[1]).trimmed();
    if (Charset.compare(u"US7ASCII", Qt::CaseInsensitive) != 0)
        return ResultError(Ctx, QStringLiteral("convert: znaková sada '%1' není podporována (jen US7ASCII)").arg(Charset));
    ResultText(Ctx, ToUs7Ascii(ArgText(Argv[0])));
}

// ---- like (Oracle's LIKE: case-sensitive, one character per "_") --------------------------------

struct PatternItem
{
    enum Kind { Literal, One, Any } K;
    // Compared for a Literal only; an item for "_" carries 0 here.
    char32_t C;
};

// A pattern cut at its "%" signs: the text must begin with the first piece and end with the last,
// and hold the pieces between in their order. Matching the pieces one after the other, each at
// its leftmost place, is linear in the text (pieces of letters only: Knuth-Morris-Pratt; pieces
// with "_": a bit-parallel scan), never the back-tracking of a naive matcher.
struct TLikePattern
{
    struct TPiece
    {
        std::vector<PatternItem> Items;
        // Chooses the search in FindPiece: without "_" the Fail table is built and used, with it
        // Fail stays empty and the bit-parallel scan runs.
        bool HasOne = false;
        std::vector<size_t> Fail; // KMP failure function of a piece of letters only
    };
    // One more than the number of unescaped "%" signs, so there is always at least one. "a%b%%c"
    // gives "a", "b", an empty piece and "c".
    std::vector<TPiece> Pieces;
    bool Anchored = true; // no "%": the text is the one piece exactly
    // Kept with the parsed pattern so that LikeFunc can tell whether a cached parse was made with
    // the same escape character.
    char32_t Escape = 0;
    bool HasEscape = false;
};

// Tests P at exactly one place. A piece that would run past the end of S does not match, which
// also keeps S[At + K] in range. "_" accepts any character, so only literals are compared.
bool PieceAt(const TLikePattern::TPiece &P, const std::u32string &S, size_t At)
{
    if (At + P.Items.size() > S.size())
        return false;
    for (size_t K = 0; K < P.Items.size(); ++K)
        if (P.Items[K].K == PatternItem::Literal && P.Items[K].C != S[At + K])
            return false;
    return true;
}

// The leftmost place at or after From where P ends at or before Limit; npos when none.
size_t FindPiece(const TLikePattern::TPiece &P, const std::u32string &S, size_t From, size_t Limit)
{
    const size_t M = P.Items.size();
    // An empty piece, from "%%", matches where the search stands and uses up no text.
    if (M == 0)
        return From;
    // The order matters: the sizes are unsigned, so Limit - M would wrap round if Limit were
    // smaller than M.
    if (Limit < M || From > Limit - M)
        return std::u32string::npos;
    if (!P.HasOne) {
        size_t K = 0;
        for (size_t I = From; I < Limit; ++I) {
            while (K > 0 && P.Items[K].C != S[I])
                K = P.Fail[K - 1];
            if (P.Items[K].C == S[I])
                ++K;
            if (K == M)
                return I + 1 - M;
        }
        return std::u32string::npos;
    }
    // Shift-And: bit K of State is set when the first K+1 items match the text ending here.
    const size_t Words = (M + 63) / 64;
    // A piece longer than 64 items spreads over several words, with item K at bit K % 64 of word K
    // / 64. Ones holds the places of "_", which accept any character; Letters holds the places of
    // each distinct literal.
    std::vector<std::uint64_t> State(Words, 0), Mask(Words);
    std::map<char32_t, std::vector<std::uint64_t>> Letters;
    std::vector<std::uint64_t> Ones(Words, 0);
    for (size_t K = 0; K < M; ++K) {
        if (P.Items[K].K == PatternItem::One)
            Ones[K / 64] |= std::uint64_t(1) << (K % 64);
        else
            Letters.try_emplace(P.Items[K].C, Words, 0).first->second[K / 64] |= std::uint64_t(1) << (K % 64);
    }
    // The bit of the last item, within the last word. With 65 items there are two words and this
    // is bit 0 of the second.
    const std::uint64_t Top = std::uint64_t(1) << ((M - 1) % 64);
    for (size_t I = From; I < Limit; ++I) {
        const auto L = Letters.find(S[I]);
        for (size_t W = 0; W < Words; ++W)
            Mask[W] = Ones[W] | (L == Letters.end() ? 0 : L->second[W]);
        // The first carry of 1 lets a new match begin at every character. After that it takes the
        // top bit of one word into the lowest bit of the next, so Next must be read before
        // State[W] is overwritten. For "a_c" in "xabc" the state goes 000, 001, 010, 100; the last
        // is Top, so the place is 3 + 1 - 3 = 1.
        std::uint64_t Carry = 1;
        for (size_t W = 0; W < Words; ++W) {
            const std::uint64_t Next = State[W] >> 63;
            State[W] = ((State[W] << 1) | Carry) & Mask[W];
            Carry = Next;
        }
        if (State[Words - 1] & Top)
            return I + 1 - M;
    }
    return std::u32string::npos;
}

// Fixes the first and last piece at the ends of the text, then looks for the middle ones from left
// to right between them. Taking the leftmost place for each leaves the most text for those that
// follow, so an earlier choice need not be undone.
bool LikeMatch(const TLikePattern &P, const std::u32string &S)
{
    const auto &Pieces = P.Pieces;
    if (P.Anchored)
        return Pieces.front().Items.size() == S.size() && PieceAt(Pieces.front(), S, 0);
    const TLikePattern::TPiece &First = Pieces.front(), &Last = Pieces.back();
    // The two ends may not share characters: "ab%ba" needs four, so "aba" fails here although it
    // begins with "ab" and ends with "ba". The length test also keeps the subtraction in the next
    // condition from wrapping.
    if (First.Items.size() + Last.Items.size() > S.size() || !PieceAt(First, S, 0) ||
        !PieceAt(Last, S, S.size() - Last.Items.size()))
        return false;
    size_t At = First.Items.size();
    const size_t End = S.size() - Last.Items.size();
    // Written as K + 1 < size so that two pieces, or two neighbouring "%" signs, need no special
    // case. Each found piece moves At past itself, so pieces cannot overlap, and End keeps them
    // out of the last piece.
    for (size_t K = 1; K + 1 < Pieces.size(); ++K) {
        const size_t Found = FindPiece(Pieces[K], S, At, End);
        if (Found == std::u32string::npos)
            return false;
        At = Found + Pieces[K].Items.size();
    }
    return true;
}

// Parses the pattern; an empty text with Error set when it is not one.
std::unique_ptr<TLikePattern> ParseLike(const std::u32string &Pattern, bool HasEscape, char32_t Escape, QString &Error)
{
    auto P = std::make_unique<TLikePattern>();
    P->HasEscape = HasEscape;
    P->Escape = Escape;
    // The first piece exists before any character is read, so back() is valid even for an empty
    // pattern, which then matches only an empty text.
    P->Pieces.emplace_back();
    for (size_t I = 0; I < Pattern.size(); ++I) {
        const char32_t C = Pattern[I];
        // Taken anew in each round, because adding a piece to the vector may move the earlier ones
        // and invalidate the reference.
        auto &Piece = P->Pieces.back();
        // The escape is tested before "%" and "_", so it works even when it is one of these. The
        // character after it is literal: 'a!%b%' with '!' gives the piece "a%b" and an empty last
        // piece.
        if (HasEscape && C == Escape) {
            if (++I >= Pattern.size()) {
                Error = QStringLiteral("LIKE: vzor končí znakem ESCAPE");
                return nullptr;
            }
            Piece.Items.push_back({PatternItem::Literal, Pattern[I]});
        } else if (C == U'%') {
            P->Anchored = false;
            P->Pieces.emplace_back();
        } else if (C == U'_') {
            Piece.Items.push_back({PatternItem::One, 0});
            Piece.HasOne = true;
        } else {
            Piece.Items.push_back({PatternItem::Literal, C});
        }
    }
    for (auto &Piece : P->Pieces) {
        if (Piece.HasOne)
            continue;
        // Fail[K] is the length of the longest beginning of the piece, shorter than K + 1, that
        // also ends at item K; "abab" gives 0, 0, 1, 2. Pieces with "_" are left out, since
        // equality of items does not carry over through a character that matches anything.
        Piece.Fail.assign(Piece.Items.size(), 0);
        for (size_t K = 1, F = 0; K < Piece.Items.size(); ++K) {
            while (F > 0 && Piece.Items[K].C != Piece.Items[F].C)
                F = Piece.Fail[F - 1];
            if (Piece.Items[K].C == Piece.Items[F].C)
                ++F;
            Piece.Fail[K] = F;
        }
    }
    return P;
}

void LikeFunc(sqlite3_context *Ctx, int Argc, sqlite3_value **Argv)
{
    // SQLite calls like(pattern, text[, escape]) for "text LIKE pattern [ESCAPE escape]".
    if (AnyNull(Argc, Argv))
        return sqlite3_result_null(Ctx);
    // The limit of SQLite's own LIKE holds for ours too.
    const int Limit = sqlite3_limit(sqlite3_context_db_handle(Ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    // The limit is in bytes of UTF-8, not characters. The -1 above only reads the current limit
    // and leaves it as it is.
    if (sqlite3_value_bytes(Argv[0]) > Limit)
        return ResultError(Ctx, QStringLiteral("LIKE or GLOB pattern too complex"));
    bool HasEscape = false;
    char32_t Escape = 0;
    if (Argc == 3) {
        const std::u32string E = ArgText(Argv[2]).toStdU32String();
        // Counted in code points, so one character outside the basic plane is accepted, while an
        // empty text is refused.
        if (E.size() != 1)
            return ResultError(Ctx, QStringLiteral("LIKE: ESCAPE musí být jeden znak"));
        HasEscape = true;
        Escape = E[0];
    }
    // A constant pattern is parsed once for the whole statement.
    auto *Kept = static_cast<TLikePattern *>(sqlite3_get_auxdata(Ctx, 0));
    // SQLite ties the cached parse to the pattern argument alone. The escape may differ from row
    // to row while the pattern stays constant, so a parse made with another escape is replaced.
    if (!Kept || Kept->HasEscape != HasEscape || Kept->Escape != Escape) {
        QString Error;
        std::unique_ptr<TLikePattern> Parsed = ParseLike(ArgText(Argv[0]).toStdU32String(), HasEscape, Escape, Error);
        if (!Parsed)
            return ResultError(Ctx, Error);
        Kept = Parsed.get();
        // release() hands the object to SQLite, which deletes it through this function, possibly
        // before the call returns. The old pointer must not be used after this; only what
        // sqlite3_get_auxdata returns may be.
        sqlite3_set_auxdata(Ctx, 0, Parsed.release(), [](void *P) { delete static_cast<TLikePattern *>(P); });
        // SQLite may drop it at once (a pattern that is not constant): ask again.
        Kept = static_cast<TLikePattern *>(sqlite3_get_auxdata(Ctx, 0));
        if (!Kept) {
            QString Again;
            // Parses the same text with the same escape as just succeeded, so Once is not null. It
            // lives for this one comparison.
            const std::unique_ptr<TLikePattern> Once =
                ParseLike(ArgText(Argv[0]).toStdU32String(), HasEscape, Escape, Again);
            return sqlite3_result_int(Ctx, LikeMatch(*Once, ArgText(Argv[1]).toStdU32String()) ? 1 : 0);
        }
    }
    sqlite3_result_int(Ctx, LikeMatch(*Kept, ArgText(Argv[1]).toStdU32String()) ? 1 : 0);
}

// ---- dates -------------------------------------------------------------------------------------

struct DateTimeParts
{
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// Fixed widths with leading zeros make text order equal to time order. This relies on ValidParts
// having held the year to 1 to 9999, which fits four digits.
QString StoredForm(const DateTimeParts &D)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", D.Year, D.Month, D.Day, D.Hour, D.Minute,
                             D.Second);
}

// One element of an Oracle date format: a field or a literal text.
struct FormatItem
{
    enum Field { Literal, Year4, Year2, Month, Day, Hour24, Minute, Second } F;
    QString Text; // Literal
    // The most digits ParseByFormat reads for a field. Literals are dealt with before it is asked.
    int Width() const { return F == Year4 ? 4 : 2; }
};

// Cuts Fmt into fields and literals from left to right: "DD.MM.YYYY" becomes Day, ".", Month, ".",
// Year4. Both TO_DATE and TO_CHAR use the result. Items are appended as they are found, so on
// failure the list holds only the part before the error.
bool ParseFormat(const QString &Fmt, std::vector<FormatItem> &Items, QString &Error)
{
    // The first name that fits wins, so YYYY must stand before YY; otherwise "YYYY" would be read
    // as two two-digit years.
    static const struct
    {
        const char16_t *Name;
        FormatItem::Field F;
    } Fields[] = {{u"YYYY", FormatItem::Year4}, {u"HH24", FormatItem::Hour24}, {u"YY", FormatItem::Year2},
                  {u"MM", FormatItem::Month},   {u"DD", FormatItem::Day},       {u"MI", FormatItem::Minute},
                  {u"SS", FormatItem::Second}};
    qsizetype I = 0;
    while (I < Fmt.size()) {
        const QChar C = Fmt[I];
        if (C == u'"') {
            const qsizetype End = Fmt.indexOf(u'"', I + 1);
            if (End < 0) {
                Error = QStringLiteral("neukončený text v uvozovkách");
                return false;
            }
            Items.push_back({FormatItem::Literal, Fmt.mid(I + 1, End - I - 1)});
            I = End + 1;
            continue;
        }
        // Each punctuation mark or blank becomes a literal of its own. ParseByFormat recognises
        // such one-character literals and matches them loosely.
        if (!C.isLetterOrNumber()) {
            Items.push_back({FormatItem::Literal, QString(C)});
            ++I;
            continue;
        }
        bool Found = false;
        for (const auto &F : Fields) {
            const QStringView Name(F.Name);
            if (QStringView(Fmt).mid(I, Name.size()).compare(Name, Qt::CaseInsensitive) == 0) {
                Items.push_back({F.F, QString()});
                I += Name.size();
                Found = true;
                break;
            }
        }
        if (!Found) {
            // Takes the whole run of letters and digits for the message, so "DD-MON" reports "MON"
            // and not just "M".
            qsizetype End = I;
            while (End < Fmt.size() && Fmt[End].isLetterOrNumber())
                ++End;
            Error = QStringLiteral("nepodporovaný prvek formátu '%1'").arg(Fmt.mid(I, End - I));
            return false;
        }
    }
    return true;
}

// Month is checked before daysInMonth is asked, so the day is compared with the length of a real
// month: 29 February passes in 2024 and fails in 2023.
bool ValidParts(const DateTimeParts &D)
{
    return D.Year >= 1 && D.Year <= 9999 && D.Month >= 1 && D.Month <= 12 && D.Day >= 1
           && D.Day <= QDate(D.Year, D.Month, 1).daysInMonth() && D.Hour >= 0 && D.Hour <= 23 && D.Minute >= 0
           && D.Minute <= 59 && D.Second >= 0 && D.Second <= 59;
}

// Reads Text by the format as Oracle's TO_DATE does: fields may have fewer digits than their
// width, any punctuation matches any punctuation, and the text may end before the format does
// (the missing fields keep their defaults: this month's first day, midnight).
bool ParseByFormat(const QString &Text, const std::vector<FormatItem> &Items, DateTimeParts &D, QString &Error)
{
    // Read once, so the default year, the default month and the century of a two-digit year come
    // from the same day even if midnight passes meanwhile.
    const QDate Today = QDate::currentDate();
    D = DateTimeParts{Today.year(), Today.month(), 1, 0, 0, 0};
    qsizetype I = 0;
    const qsizetype N = Text.size();
    auto SkipBlanks = [&] {
        while (I < N && Text[I].isSpace())
            ++I;
    };
    for (const FormatItem &Item : Items) {
        // An early end of the text is no error: "2024" read by "YYYY-MM-DD" gives 2024, the
        // current month and day 1.
        if (I >= N)
            break;
        if (Item.F == FormatItem::Literal) {
            if (Item.Text.size() == 1 && !Item.Text[0].isLetterOrNumber()) {
                if (Text[I].isLetterOrNumber()) {
                    Error = QStringLiteral("chybí oddělovač na pozici %1").arg(I + 1);
                    return false;
                }
                // One separator takes the whole run of punctuation and blanks, so "1. 2.2024" fits
                // "DD.MM.YYYY".
                while (I < N && !Text[I].isLetterOrNumber())
                    ++I;
            } else {
                if (QStringView(Text).mid(I, Item.Text.size()).compare(Item.Text, Qt::CaseInsensitive) != 0) {
                    Error = QStringLiteral("chybí text '%1'").arg(Item.Text);
                    return false;
                }
                I += Item.Text.size();
            }
            continue;
        }
        SkipBlanks();
        int Value = 0, Digits = 0;
        // The width stops the digits of neighbouring fields from running together: "20240131" by
        // "YYYYMMDD" is read as 2024, 01 and 31. It also keeps Value far from overflow.
        while (I < N && Digits < Item.Width() && Text[I] >= u'0' && Text[I] <= u'9') {
            Value = Value * 10 + (Text[I].unicode() - u'0');
            ++Digits;
            ++I;
        }
        if (Digits == 0) {
            Error = QStringLiteral("chybí číslo na pozici %1").arg(I + 1);
            return false;
        }
        switch (Item.F) {
        case FormatItem::Year4: D.Year = Value; break;
        // The current century is used without a sliding window: in 2025, "99" gives 2000 + 99 =
        // 2099.
        case FormatItem::Year2: D.Year = Today.year() / 100 * 100 + Value; break;
        case FormatItem::Month: D.Month = Value; break;
        case FormatItem::Day: D.Day = Value; break;
        case FormatItem::Hour24: D.Hour = Value; break;
        case FormatItem::Minute: D.Minute = Value; break;
        case FormatItem::Second: D.Second = Value; break;
        case FormatItem::Literal: break;
        }
    }
    SkipBlanks();
    if (I < N) {
        Error = QStringLiteral("text pokračuje za koncem formátu");
        return false;
    }
    // Checked only after all fields are read, because they may come in any order and the day's
    // limit depends on year and month. Defaults count too: "31" by "DD" fails in a month of 30
    // days.
    if (!ValidParts(D)) {
        Error = QStringLiteral("neplatné datum nebo čas");
        return false;
    }
    return true;
}

// The stored form and what SQLite's date functions write: "YYYY-MM-DD", optionally followed by
// " HH:MM", ":SS" and a fraction ("T" also separates); or a time of day alone, which counts as
// day zero of the client's date-time type (30 December 1899).
bool ParseStored(const QString &Text, DateTimeParts &D)
{
    const QString T = Text.trimmed();
    // Reads exactly Len digits at At. Out is written only on success, and a text too short gives
    // false instead of reading past its end.
    auto Num = [&](qsizetype At, int Len, int &Out) {
        if (At + Len > T.size())
            return false;
        int V = 0;
        for (int K = 0; K < Len; ++K) {
            const QChar C = T[At + K];
            if (C < u'0' || C > u'9')
                return false;
            V = V * 10 + (C.unicode() - u'0');
        }
        Out = V;
        return true;
    };
    D = DateTimeParts{1899, 12, 30, 0, 0, 0};
    qsizetype At = 0;
    // The two dashes decide whether a date leads. "08:30" has none, so it goes straight to the
    // time part and keeps the default date set above.
    if (T.size() >= 10 && T[4] == u'-' && T[7] == u'-') {
        if (!Num(0, 4, D.Year) || !Num(5, 2, D.Month) || !Num(8, 2, D.Day))
            return false;
        At = 10;
        if (At == T.size())
            return ValidParts(D);
        if (T[At] != u' ' && T[At] != u'T')
            return false;
        ++At;
    }
    // After a date with a separator, or with no date at all, hours and minutes are both required;
    // only the seconds and the fraction may be missing.
    if (!Num(At, 2, D.Hour) || At + 2 >= T.size() || T[At + 2] != u':' || !Num(At + 3, 2, D.Minute))
        return false;
    At += 5;
    if (At < T.size()) {
        if (T[At] != u':' || !Num(At + 1, 2, D.Second))
            return false;
        At += 3;
        if (At < T.size()) {
            if (T[At] != u'.')
                return false;
            // The fraction is checked for stray characters and then dropped, without rounding:
            // "12:30:45.678" gives second 45.
            for (++At; At < T.size(); ++At)
                if (T[At] < u'0' || T[At] > u'9')
                    return false;
        }
    }
    return ValidParts(D);
}

// Writes each field with leading zeros to its full width and literals as they stand. For the year
// 2005, YYYY gives "2005" and YY gives 2005 % 100 as "05".
QString FormatDate(const DateTimeParts &D, const std::vector<FormatItem> &Items)
{
    QString Out;
    for (const FormatItem &Item : Items) {
        switch (Item.F) {
        case FormatItem::Literal: Out += Item.Text; break;
        case FormatItem::Year4: Out += QString::asprintf("%04d", D.Year); break;
        case FormatItem::Year2: Out += QString::asprintf("%02d", D.Year % 100); break;
        case FormatItem::Month: Out += QString::asprintf("%02d", D.Month); break;
        case FormatItem::Day: Out += QString::asprintf("%02d", D.Day); break;
        case FormatItem::Hour24: Out += QString::asprintf("%02d", D.Hour); break;
        case FormatItem::Minute: Out += QString::asprintf("%02d", D.Minute); break;
        case FormatItem::Second: Out += QString::asprintf("%02d", D.Second); break;
        }
    }
    return Out;
}

void ToDateFunc(sqlite3_context *Ctx, int Argc, sqlite3_value **Argv)
{
    if (AnyNull(Argc, Argv))
        return sqlite3_result_null(Ctx);
    const QString Text = ArgText(Argv[0]);
    if (Text.isEmpty()) // Oracle's empty text is NULL
        return sqlite3_result_null(Ctx);
    DateTimeParts D;
    if (Argc == 1) {
        // ParseStored also accepts a time alone and would date it 1899, so the dash after the year
        // is asked for first. A date without a time passes and comes out in full: "2024-05-01"
        // gives "2024-05-01 00:00:00".
        if (Text.trimmed().mid(4, 1) != u"-" || !ParseStored(Text, D))
            return ResultError(Ctx, QStringLiteral("TO_DATE: '%1' není datum ve tvaru RRRR-MM-DD HH:MI:SS").arg(Text));
        return ResultText(Ctx, StoredForm(D));
    }
    const QString Fmt = ArgText(Argv[1]);
    std::vector<FormatItem> Items;
    QString Error;
    // The format is read first and the text only if that succeeds, so Error holds the reason of
    // whichever step failed.
    if (!ParseFormat(Fmt, Items, Error) || !ParseByFormat(Text, Items, D, Error))
        return ResultError(Ctx, QStringLiteral("TO_DATE('%1', '%2'): %3").arg(Text, Fmt, Error));
    ResultText(Ctx, StoredForm(D));
}

// Oracle writes a number without a leading zero and without an exponent: 0.5 -> ".5".
QString OracleNumberText(sqlite3_value *V)
{
    if (sqlite3_value_type(V) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(V));
    // 'f' rules out an exponent, and the shortest precision gives the fewest digits that still
    // read back as the same double: 0.1 stays 0.1 without a tail of digits.
    QString S = QString::number(sqlite3_value_double(V), 'f', QLocale::FloatingPointShortest);
    // The test includes the point, so a plain "0" keeps its zero, while "-0.25" becomes "-.25".
    if (S.startsWith(u"0."))
        S.remove(0, 1);
    else if (S.startsWith(u"-0."))
        S.remove(1, 1);
    return S;
}

void ToCharFunc(sqlite3_context *Ctx, int Argc, sqlite3_value **Argv)
{
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(Ctx);
    const int Type = sqlite3_value_type(Argv[0]);
    const bool IsNumber = Type == SQLITE_INTEGER || Type == SQLITE_FLOAT;
    // Without a format a text is returned unchanged, so a stored date keeps its stored form and is
    // not checked.
    if (Argc == 1)
        return ResultText(Ctx, IsNumber ? OracleNumberText(Argv[0]) : ArgText(Argv[0]));
    if (sqlite3_value_type(Argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(Ctx);
    const QString Fmt = ArgText(Argv[1]);
    // Must come before ParseStored: ArgText would turn the number into digits, and the message
    // would then complain about a date instead of the number format.
    if (IsNumber)
        return ResultError(Ctx, QStringLiteral("TO_CHAR: formát čísla '%1' není podporován").arg(Fmt));
    const QString Text = ArgText(Argv[0]);
    DateTimeParts D;
    if (!ParseStored(Text, D))
        return ResultError(Ctx, QStringLiteral("TO_CHAR: '%1' není uložené datum (RRRR-MM-DD HH:MI:SS)").arg(Text));
    std::vector<FormatItem> Items;
    QString Error;
    if (!ParseFormat(Fmt, Items, Error))
        return ResultError(Ctx, QStringLiteral("TO_CHAR(..., '%1'): %2").arg(Fmt, Error));
    ResultText(Ctx, FormatDate(D, Items));
}

// SQLite calls Func only with exactly Args arguments. The functions above rely on this when they
// read Argv without checking the count, and it is why forms with an optional argument are
// registered once per count.
void Register(sqlite3 *Db, const char *Name, int Args, int Flags, void (*Func)(sqlite3_context *, int, sqlite3_value **))
{
    const int Rc = sqlite3_create_function_v2(Db, Name, Args, SQLITE_UTF8 | Flags, nullptr, Func, nullptr, nullptr,
                                              nullptr);
    if (Rc != SQLITE_OK)
        throw std::runtime_error(QStringLiteral("SQLite: funkci %1 nelze zaregistrovat: %2")
                                     .arg(QString::fromLatin1(Name), QString::fromUtf8(sqlite3_errstr(Rc)))
                                     .toStdString());
}

// One collator per connection: a connection is used by one thread at a time, a collator shared
// between threads would need a lock per comparison.
int CzechCompare(void *Collator, int LenA, const void *A, int LenB, const void *B)
{
    // SQLite gives lengths in bytes, and a UTF-16 unit has two. The texts are not zero-terminated,
    // so the length must go into the view. SQLITE_UTF16_ALIGNED at the registration makes the cast
    // to char16_t valid.
    const QStringView Left(static_cast<const char16_t *>(A), LenA / 2);
    const QStringView Right(static_cast<const char16_t *>(B), LenB / 2);
    return static_cast<const QCollator *>(Collator)->compare(Left, Right);
}

// SQLite calls this when the collation is replaced or the connection closes, so the collator lives
// as long as something can compare with it.
void DeleteCollator(void *Collator)
{
    delete static_cast<QCollator *>(Collator);
}

void RegisterCzechCollation(sqlite3 *Db)
{
    // Owned by SQLite from the registration call on, so the error path below must not delete it.
    auto *Collator = new QCollator(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    Collator->setCaseSensitivity(Qt::CaseSensitive);
    // SQLite calls the destructor also when the registration fails.
    const int Rc = sqlite3_create_collation_v2(Db, cCzechCollation, SQLITE_UTF16_ALIGNED, Collator, CzechCompare,
                                               DeleteCollator);
    if (Rc != SQLITE_OK)
        throw std::runtime_error(QStringLiteral("SQLite: řazení %1 nelze zaregistrovat: %2")
                                     .arg(QString::fromLatin1(cCzechCollation), QString::fromUtf8(sqlite3_errstr(Rc)))
                                     .toStdString());
}

int ReadOnlyAuthorizer(void *, int Action, const char *, const char *, const char *, const char *)
{
    switch (Action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE: // WITH RECURSIVE inside a SELECT
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

namespace {

int SwitchedAuthorizer(void *Switch, int Action, const char *A, const char *B, const char *C, const char *D)
{
    const auto *s = static_cast<const TReadOnlySwitch *>(Switch);
    // While the switch is off everything is allowed and no function names are noted.
    if (!s->On())
        return SQLITE_OK;
    // B is the function's name. A name that cannot be noted fails the statement: the list must
    // be whole.
    if (Action == SQLITE_FUNCTION && B) {
        if (QByteArrayList *names = s->NotedFunctions()) {
            // append may throw when memory runs out, and an exception must not pass through
            // SQLite's C code, so it is turned into a refusal here.
            try {
                names->append(QByteArray(B));
            } catch (...) {
                return SQLITE_DENY;
            }
        }
    }
    return ReadOnlyAuthorizer(nullptr, Action, A, B, C, D);
}

} // namespace

void RegisterOracleFunctions(sqlite3 *Db)
{
    // SQLITE_DETERMINISTIC lets SQLite compute a call with constant arguments once per statement,
    // so it is only for functions whose result depends on nothing but their arguments.
    // SQLITE_INNOCUOUS lets views and other schema parts use them.
    const int Pure = SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    Register(Db, "lower", 1, Pure, LowerFunc);
    Register(Db, "upper", 1, Pure, UpperFunc);
    Register(Db, "convert", 2, Pure, ConvertFunc);
    Register(Db, "like", 2, Pure, LikeFunc);
    Register(Db, "like", 3, Pure, LikeFunc);
    // TO_DATE fills a missing year and month from today's date
    Register(Db, "TO_DATE", 1, SQLITE_INNOCUOUS, ToDateFunc);
    Register(Db, "TO_DATE", 2, SQLITE_INNOCUOUS, ToDateFunc);
    Register(Db, "TO_CHAR", 1, Pure, ToCharFunc);
    Register(Db, "TO_CHAR", 2, Pure, ToCharFunc);
    RegisterCzechCollation(Db);
}

// SQLite keeps the address of this object for its callback, so the switch must stay in one place;
// the class cannot be copied.
TReadOnlySwitch::TReadOnlySwitch(sqlite3 *Db) : FDb(Db)
{
    sqlite3_set_authorizer(FDb, SwitchedAuthorizer, this);
}

// The authorizer must go before the object does, or the next prepare would call back with a dead
// pointer. The connection must therefore still be open here.
TReadOnlySwitch::~TReadOnlySwitch()
{
    sqlite3_set_authorizer(FDb, nullptr, nullptr);
}

// A connection has one authorizer, so this replaces whichever was set before.
TReadOnlyGuard::TReadOnlyGuard(sqlite3 *Db) : FDb(Db)
{
    sqlite3_set_authorizer(FDb, ReadOnlyAuthorizer, nullptr);
}

// Only sets the flag and does not touch the authorizer, so the connection's prepared statements
// stay valid. The switch must outlive the guard, whose destructor writes to it.
TReadOnlyGuard::TReadOnlyGuard(TReadOnlySwitch &Switch) : FDb(Switch.FDb), FSwitch(&Switch)
{
    FSwitch->FOn = true;
}

TReadOnlyGuard::~TReadOnlyGuard()
{
    // FSwitch tells which constructor ran. With a switch the authorizer stays installed and just
    // stops refusing; without one it is removed.
    if (FSwitch)
        FSwitch->FOn = false;
    else
        sqlite3_set_authorizer(FDb, nullptr, nullptr);
}

} // namespace zs
