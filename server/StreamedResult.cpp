/*
 * Turns the rows of a SQLite statement into a packed byte stream and hands it out as a dataset.
 * DescribeColumns reads the declared types; the values then add to the same TResultColumn records,
 * through NoteRow or while AppendLearning writes rows, and FieldTypeOf settles the final type from
 * them. Rows written while learning may be in a form that type does not use, which
 * LearnedFormsHold tells. Once the types are fixed, AppendAs writes rows directly and undoes one
 * that does not fit. TStreamedResult gives out finished rows or asks a packer for them.
 */
#include "server/StreamedResult.h"

#include "package/dataset/ZpDatasetFields.h"
#include "platform/Exceptions.h"

#include <sqlite3.h>

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zs {

namespace {

// A row is its visible values, each followed by EndOfItem, and then EndOfRecord. Texts and blobs
// carry their length, so these bytes may also occur inside them.
constexpr char EndOfItem = 0x02;
constexpr char NullValue = 0x03;
constexpr char EndOfRecord = 0x04;
constexpr char TagDouble = 5;
constexpr char TagBinary = 6;
constexpr char TagUtf8String = 13;

// The forms a value can go in (TResultColumn::Forms).
enum TPackedForm : unsigned {
    // One bit for each form, so that a column can collect several in Forms and LearnedFormsHold
    // can compare the set with what the final type allows.
    pfNull = 1,          // 0x03
    pfNullBinary = 2,    // tag 6, length -1
    pfIntText = 4,       // decimal text
    pfIntDouble = 8,     // tag 5
    pfFloatDouble = 16,  // tag 5
    pfTextString = 32,   // tag 13
    pfTextDate = 64,     // tag 5 of the parsed date
    pfBlobBinary = 128,  // tag 6
    pfOther = 256,       // none of the final types gives it: the general way decides
};

// The same bit has a second name in TPackedRows; changing only one of the two stops the build.
static_assert(pfTextDate == TPackedRows::DateForm);

// Gives -1 at the first character that is not a digit, and 0 for N = 0. The callers pass at most
// nine characters, which an int can hold.
int Digits(const char *P, int N)
{
    int v = 0;
    for (int i = 0; i < N; ++i) {
        if (P[i] < '0' || P[i] > '9')
            return -1;
        v = v * 10 + (P[i] - '0');
    }
    return v;
}

// UTF-16 length of UTF-8 text without converting it.
int Utf16Length(const unsigned char *P, int N)
{
    int len = 0;
    for (int i = 0; i < N; ++i) {
        // Continuation bytes (10xxxxxx) are not counted. A two-byte letter gives 1, a four-byte
        // character gives 2.
        if ((P[i] & 0xC0) != 0x80)
            ++len;
        if (P[i] >= 0xF0)
            ++len; // a surrogate pair
    }
    return len;
}

// Text that a string field gives back byte for byte: well-formed UTF-8 without a zero (the field
// ends its text at one, and malformed bytes would come back replaced).
bool PlainText(const unsigned char *P, int N)
{
    const auto cont = [&](int I) { return I < N && (P[I] & 0xC0) == 0x80; };
    int i = 0;
    while (i < N) {
        const unsigned char c = P[i];
        // A zero byte matches none of the ranges and ends in the last branch, as do stray
        // continuation bytes, C0, C1 and anything above F4.
        if (c >= 0x01 && c < 0x80) {
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (!cont(i + 1))
                return false;
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            // E0 followed by less than A0 would be an overlong form, and ED followed by more than
            // 9F would be half of a surrogate pair.
            if (!cont(i + 1) || !cont(i + 2) || (c == 0xE0 && P[i + 1] < 0xA0) || (c == 0xED && P[i + 1] > 0x9F))
                return false;
            i += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // F0 followed by less than 90 is overlong; F4 followed by more than 8F lies beyond
            // U+10FFFF.
            if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3) || (c == 0xF0 && P[i + 1] < 0x90) ||
                (c == 0xF4 && P[i + 1] > 0x8F))
                return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// The UTF-16 length of text that PlainText accepts, -1 for any other; plain ASCII eight bytes
// at a time, as most texts are.
int PlainUtf16Length(const unsigned char *P, int N)
{
    constexpr std::uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    int i = 0;
    // A group of eight that fails leaves i at its start, and the byte loop below then finds the
    // exact place.
    for (; i + 8 <= N; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, P + i, 8);
        // No byte with its high bit set, and then (no borrow can start elsewhere) none is zero.
        if ((w & Highs) != 0 || ((w - Ones) & Highs) != 0)
            break;
    }
    while (i < N && P[i] >= 0x01 && P[i] < 0x80)
        ++i;
    if (i == N)
        return N;
    // Everything before i is ASCII, so the rest starts on a character boundary and i bytes are i
    // units. For three ASCII letters and a two-byte one, i is 3 and the result 3 + 1 = 4.
    return PlainText(P + i, N - i) ? i + Utf16Length(P + i, N - i) : -1;
}

constexpr char cDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// Decimal digits at P, two at a time from a table; each returns the end.
char *PutPair(char *P, unsigned V) // 00..99
{
    // The two digits of V start at offset 2 * V: for 42 that is 84. A V above 99 would read past
    // the table.
    std::memcpy(P, cDigitPairs + 2 * V, 2);
    return P + 2;
}
char *PutUpTo2(char *P, unsigned V) // 0..99 without a leading zero
{
    if (V >= 10)
        return PutPair(P, V);
    *P = char('0' + V);
    return P + 1;
}
char *PutUpTo4(char *P, unsigned V) // 0..9999 without leading zeros
{
    if (V < 100)
        return PutUpTo2(P, V);
    // The leading part drops its zeros, the second pair keeps them: 507 gives 5 and then 07.
    return PutPair(PutUpTo2(P, V / 100), V % 100);
}
char *Put4(char *P, unsigned V) // 0000..9999
{
    return PutPair(PutPair(P, V / 100), V % 100);
}
char *Put8(char *P, std::uint32_t V) // 00000000..99999999
{
    return Put4(Put4(P, V / 10000), V % 10000);
}
char *PutUnsigned32(char *P, std::uint32_t V)
{
    if (V < 10000)
        return PutUpTo4(P, unsigned(V));
    if (V < 100000000)
        return Put4(PutUpTo4(P, V / 10000), V % 10000);
    // The leading part is at most 42 here, as UINT32_MAX is 4294967295, so PutUpTo2 is enough for
    // it.
    return Put8(PutUpTo2(P, V / 100000000), V % 100000000);
}

// V in decimal at P (20 characters at most), as std::to_chars writes it; returns the end. The
// digits are split by magnitude rather than taken off one pair after another, so that the
// divisions do not wait for each other.
char *PutDecimal(char *P, qint64 V)
{
    std::uint64_t u = std::uint64_t(V);
    if (V < 0) {
        *P++ = '-';
        // Negated as unsigned, because the magnitude of the smallest qint64, 9223372036854775808,
        // does not fit in a qint64.
        u = 0 - u;
    }
    if (u <= UINT32_MAX)
        return PutUnsigned32(P, std::uint32_t(u));
    // Up to 19 digits: the last eight, and the rest before them.
    const std::uint64_t high = u / 100000000;
    const auto low = std::uint32_t(u % 100000000);
    // For that smallest value high is 92233720368, which is over 32 bits: it is split into 922 and
    // 33720368, and low is 54775808. With the sign this makes the 20 characters that callers
    // reserve.
    if (high <= UINT32_MAX)
        P = PutUnsigned32(P, std::uint32_t(high));
    else
        P = Put8(PutUnsigned32(P, std::uint32_t(high / 100000000)), std::uint32_t(high % 100000000));
    return Put8(P, low);
}

// Writes nine bytes: the tag, then the bits of the double from the lowest byte up. The shifts make
// the order the same on any machine. The caller provides the room.
char *PutDouble(char *P, double V)
{
    P[0] = TagDouble;
    std::uint64_t bits;
    std::memcpy(&bits, &V, 8);
    for (int i = 0; i < 8; ++i)
        P[1 + i] = char((bits >> (8 * i)) & 0xFF);
    return P + 9;
}

// Writes the tag, the length as four bytes from the lowest up, then the data: N = 3 takes 8 bytes.
// With N = 0 Data is not touched, so it may be null, as SQLite returns for an empty blob.
char *PutTagged(char *P, char Tag, const void *Data, qsizetype N)
{
    P[0] = Tag;
    const auto len = std::uint32_t(std::int32_t(N));
    for (int i = 0; i < 4; ++i)
        P[1 + i] = char((len >> (8 * i)) & 0xFF);
    if (N > 0)
        std::memcpy(P + 5, Data, size_t(N));
    return P + 5 + N;
}

// The order of the tests decides when several names match: FLOATING POINT counts as integer,
// because INT is looked for first. SQLITE_NULL stands for a type that tells nothing, DATETIME
// among them.
int AffinityOf(const char *Decl)
{
    if (!Decl)
        return SQLITE_NULL;
    const QByteArray d = QByteArray(Decl).toUpper();
    if (d.contains("INT"))
        return SQLITE_INTEGER;
    if (d.contains("CHAR") || d.contains("CLOB") || d.contains("TEXT"))
        return SQLITE_TEXT;
    if (d.contains("BLOB"))
        return SQLITE_BLOB;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") || d.contains("NUM") || d.contains("DEC"))
        return SQLITE_FLOAT;
    return SQLITE_NULL;
}

// Looks for a part of the name, so DATETIME(6) counts as a date here although DeclaredField turns
// it down.
bool DeclaredAsDate(const char *Decl)
{
    if (!Decl)
        return false;
    const QByteArray d = QByteArray(Decl).toUpper();
    return d.contains("DATE") || d.contains("TIME");
}

// The forms a final field type gives each kind of value.
unsigned FormsOf(TZpFieldType T)
{
    // pfOther is in none of these sets, so one such value is enough to make LearnedFormsHold fail.
    // A type that is not listed allows no form at all, not even null.
    switch (T) {
    case ftInteger:
    case ftLargeint:
        return pfNull | pfIntText;
    case ftFloat:
        return pfNull | pfIntDouble | pfFloatDouble;
    case ftWideString:
        return pfNull | pfTextString;
    case ftDateTime:
        return pfNull | pfTextDate;
    case ftBlob:
        return pfNullBinary | pfBlobBinary;
    default:
        return 0;
    }
}

// The current row of a statement, read where SQLite keeps it.
struct TStatementRow
{
    sqlite3_stmt *St;
    int Type(int C) const { return sqlite3_column_type(St, C); }
    qint64 Int64(int C) const { return sqlite3_column_int64(St, C); }
    double Float(int C) const { return sqlite3_column_double(St, C); }
    const unsigned char *Text(int C, int &Size) const
    {
        // The text is asked for before its size: the first call may convert the value, and the
        // size must be that of the UTF-8 form. The pointer belongs to SQLite and is good only
        // until the statement steps on or the value is converted again.
        const unsigned char *p = sqlite3_column_text(St, C);
        Size = sqlite3_column_bytes(St, C);
        return p;
    }
    const void *Blob(int C, int &Size) const
    {
        const void *p = sqlite3_column_blob(St, C);
        Size = sqlite3_column_bytes(St, C);
        return p;
    }
};

// What a declared column type tells, as DescribeColumns takes it.
struct TDeclared
{
    bool Date = false;
    int Affinity = SQLITE_NULL;
    TZpFieldType Field = ftUnknown;
    int Size = 0;
};

TDeclared ReadDeclared(const char *Decl)
{
    TDeclared d;
    d.Date = DeclaredAsDate(Decl);
    d.Affinity = AffinityOf(Decl);
    // A declared type with no exact field is marked ftUnknown, which AllDeclared looks for.
    if (!DeclaredField(Decl, d.Field, d.Size))
        d.Field = ftUnknown;
    return d;
}

// Being transparent, together with std::equal_to<>, it lets the map be searched by a string_view
// without building a std::string for each lookup.
struct TTextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view S) const { return std::hash<std::string_view>()(S); }
};

// The same few declared types come back at every open of a query; their reading is kept per
// thread (a session runs on one thread at a time), bounded.
const TDeclared &DeclaredOf(const char *Decl)
{
    thread_local std::unordered_map<std::string, TDeclared, TTextHash, std::equal_to<>> known;
    const std::string_view decl(Decl);
    if (const auto it = known.find(decl); it != known.end())
        return it->second;
    // Clearing ends the life of every reference given out before on this thread. DescribeColumns
    // copies the fields before it asks for the next type, and other callers must do the same.
    if (known.size() >= 256)
        known.clear();
    return known.emplace(std::string(decl), ReadDeclared(Decl)).first->second;
}

// The bookkeeping column's name in any letter case.
bool IsHiddenName(const char *Utf8, const QString &Name)
{
    const std::string_view name(Utf8);
    // Plain ASCII, the common case, without a lowered copy; anything else as it always went.
    if (std::all_of(name.begin(), name.end(), [](char C) { return (unsigned char)C < 0x80; }))
        return name.size() == std::strlen(RudeHiddenColumnName) &&
               qstrnicmp(name.data(), RudeHiddenColumnName, qsizetype(name.size())) == 0;
    return Name.toLower() == QLatin1String(RudeHiddenColumnName);
}

} // namespace

// Fills in only what is known before the first step; the Has... flags and lengths come later from
// the values. The result has one entry per statement column, hidden ones included, so its indexes
// are those of the sqlite3_column_* calls.
std::vector<TResultColumn> DescribeColumns(sqlite3_stmt *St)
{
    const int n = sqlite3_column_count(St);
    std::vector<TResultColumn> columns(static_cast<size_t>(std::max(n, 0)));
    for (int c = 0; c < n; ++c) {
        TResultColumn &col = columns[size_t(c)];
        const char *name = sqlite3_column_name(St, c);
        col.Name = QString::fromUtf8(name);
        col.Hidden = name && IsHiddenName(name, col.Name);
        // An expression such as COUNT(*) has no declared type; it gets SQLITE_NULL as affinity and
        // keeps the other defaults.
        if (const char *decl = sqlite3_column_decltype(St, c)) {
            const TDeclared &d = DeclaredOf(decl);
            col.DeclDate = d.Date;
            col.DeclAffinity = d.Affinity;
            col.DeclField = d.Field;
            col.DeclSize = d.Size;
        } else {
            col.DeclAffinity = AffinityOf(nullptr);
        }
    }
    return columns;
}

// Accepts only names that settle the field without a look at the values, and returns false for the
// rest. Type is left alone on false, but Size may already have been set to 0.
bool DeclaredField(const char *Decl, TZpFieldType &Type, int &Size)
{
    if (!Decl)
        return false;
    QByteArray d = QByteArray(Decl).simplified().toUpper();
    int length = -1;
    // VARCHAR2(30) gives length 30 and the name VARCHAR2. NUMBER(10,2) is turned down here, since
    // 10,2 is not a whole number.
    if (const qsizetype open = d.indexOf('('); open >= 0) {
        if (!d.endsWith(')'))
            return false;
        bool ok = false;
        length = d.mid(open + 1, d.size() - open - 2).trimmed().toInt(&ok);
        if (!ok || length < 1)
            return false;
        d = d.left(open).trimmed();
    }
    static const char *const strings[] = {"VARCHAR", "VARCHAR2", "NVARCHAR", "NVARCHAR2", "CHAR", "NCHAR",
                                          "CHARACTER", "CHARACTER VARYING", "NATIONAL CHARACTER VARYING"};
    for (const char *name : strings) {
        if (d == name) {
            // Without a length in parentheses length is still -1, so a bare VARCHAR is left to its
            // values as well.
            if (length < 1 || length > cMaxStringField)
                return false;
            Type = ftWideString;
            Size = length;
            return true;
        }
    }
    if (length >= 0)
        return false; // INT(11), FLOAT(53)...: kept to what the values tell
    Size = 0;
    // INTEGER is taken as 32 bits wide although SQLite may store more in it; AppendAs refuses a
    // value outside that range.
    if (d == "INTEGER" || d == "INT" || d == "SMALLINT" || d == "TINYINT" || d == "MEDIUMINT")
        Type = ftInteger;
    else if (d == "BIGINT" || d == "INT8")
        Type = ftLargeint;
    else if (d == "REAL" || d == "FLOAT" || d == "DOUBLE" || d == "DOUBLE PRECISION")
        Type = ftFloat;
    else if (d == "DATE" || d == "DATETIME" || d == "TIMESTAMP")
        Type = ftDateTime;
    else
        return false;
    return true;
}

// True when the field types can be fixed before any row is read. Hidden columns do not count, as
// they are never packed.
bool AllDeclared(const std::vector<TResultColumn> &Columns)
{
    for (const TResultColumn &col : Columns)
        if (!col.Hidden && col.DeclField == ftUnknown)
            return false;
    return true;
}

// Learns from a value without writing it; the flags must stay in step with those
// AppendLearningFrom sets, since FieldTypeOf reads both. A null changes nothing.
void NoteValue(sqlite3_stmt *St, int C, TResultColumn &Col)
{
    switch (sqlite3_column_type(St, C)) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(St, C);
        Col.HasInt = true;
        if (v < INT32_MIN || v > INT32_MAX)
            Col.IntFits32 = false;
        break;
    }
    case SQLITE_FLOAT:
        Col.HasFloat = true;
        break;
    case SQLITE_TEXT: {
        const auto *p = sqlite3_column_text(St, C);
        const int size = sqlite3_column_bytes(St, C);
        Col.HasText = true;
        Col.MaxLength = std::max(Col.MaxLength, Utf16Length(p, size));
        // Only the text that cannot go as a plain string is recorded here; PacksAsItsType reads
        // this bit.
        if (!PlainText(p, size))
            Col.Forms |= pfOther;
        TDateTime dt;
        // One text that is no date settles the matter: AllDates never comes back to true here, and
        // later texts are not parsed.
        if (Col.DeclDate && Col.AllDates && !ParseIsoDateTime(reinterpret_cast<const char *>(p), size, dt))
            Col.AllDates = false;
        break;
    }
    case SQLITE_BLOB:
        Col.HasBlob = true;
        break;
    default:
        break;
    }
}

void NoteRow(sqlite3_stmt *St, std::vector<TResultColumn> &Columns)
{
    for (int c = 0; c < int(Columns.size()); ++c)
        NoteValue(St, c, Columns[size_t(c)]);
}

// Asks FieldTypeOf for the final type, so the answer holds only after all values have been noted.
// Blobs and long texts fall to the default and give false.
bool PacksAsItsType(const TResultColumn &Col)
{
    if (Col.Hidden)
        return true;
    int size = 0;
    switch (FieldTypeOf(Col, size)) {
    case ftInteger: case ftLargeint: case ftFloat: case ftDateTime:
        return (Col.Forms & pfOther) == 0;
    case ftWideString:
        // Numbers among texts go as their text, which the general way writes.
        return (Col.Forms & pfOther) == 0 && !Col.HasInt && !Col.HasFloat;
    default:
        return false;
    }
}

// The widest kind seen wins: blob, then text, then float, then integer. A single 1.5 among
// integers makes the column ftFloat, and a single text makes it a string. The declared type
// matters only for dates and for columns without values.
TZpFieldType FieldTypeOf(const TResultColumn &C, int &Size)
{
    Size = 0;
    if (C.HasBlob)
        return ftBlob;
    if (C.HasText) {
        // Every text must have parsed as a date, and a number among them makes the column a string
        // instead.
        if (C.DeclDate && C.AllDates && !C.HasInt && !C.HasFloat)
            return ftDateTime;
        if (C.MaxLength > cMaxStringField)
            return ftWideMemo;
        // Counted in UTF-16 units, and at least 1 even when all the texts are empty.
        Size = std::max(1, C.MaxLength);
        return ftWideString;
    }
    if (C.HasFloat)
        return ftFloat;
    if (C.HasInt)
        return C.IntFits32 ? ftInteger : ftLargeint;
    // No value to go by: the declared type decides.
    if (C.DeclDate)
        return ftDateTime;
    switch (C.DeclAffinity) {
    case SQLITE_INTEGER:
        return ftInteger;
    case SQLITE_FLOAT:
        return ftFloat;
    case SQLITE_BLOB:
        return ftBlob;
    default:
        Size = 1;
        return ftWideString;
    }
}

QStringList FieldNamesOf(const std::vector<TResultColumn> &Columns)
{
    // Names are compared without regard to case: the columns ID, id and ID become ID, id_1 and
    // ID_2, the last because ID_1 is already taken by id_1. The third column, if it has no name,
    // becomes COLUMN3.
    QStringList used;
    for (size_t c = 0; c < Columns.size(); ++c) {
        const QString &base = Columns[c].Name;
        QString name = base.isEmpty() ? QStringLiteral("COLUMN%1").arg(c + 1) : base;
        for (int k = 1; used.contains(name, Qt::CaseInsensitive); ++k)
            name = base + QStringLiteral("_%1").arg(k);
        used << name;
    }
    return used;
}

// Takes a date alone, or with hours and minutes, then optional seconds and a fraction of one to
// nine digits. The length is checked before each group of characters is read, so P needs no
// terminator.
bool ParseIsoDateTime(const char *P, int N, TDateTime &Out)
{
    if (N < 10 || P[4] != '-' || P[7] != '-')
        return false;
    const int y = Digits(P, 4), mo = Digits(P + 5, 2), d = Digits(P + 8, 2);
    int h = 0, mi = 0, s = 0, ms = 0;
    if (N > 10) {
        if (N < 16 || (P[10] != ' ' && P[10] != 'T') || P[13] != ':')
            return false;
        h = Digits(P + 11, 2);
        mi = Digits(P + 14, 2);
        if (N > 16) {
            if (N < 19 || P[16] != ':')
                return false;
            s = Digits(P + 17, 2);
            if (N > 19) {
                // A point needs at least one digit after it. Stopping at 29 characters leaves nine
                // digits at most, which Digits can add up without overflow.
                if (P[19] != '.' || N == 20 || N > 29)
                    return false;
                const int frac = Digits(P + 20, std::min(N - 20, 3));
                if (frac < 0 || Digits(P + 20, N - 20) < 0)
                    return false;
                // Only the first three digits count, scaled to milliseconds: .5 gives 500, .25
                // gives 250 and .123456 gives 123.
                ms = frac * (N - 20 == 1 ? 100 : N - 20 == 2 ? 10 : 1);
            }
        }
    }
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0)
        return false;
    // Up to here only the digits and separators have been checked; whether the month, day and time
    // exist is decided by this call.
    return TryEncodeDateTime(y, mo, d, h, mi, s, ms, Out);
}

// ---- TCapturedRows ----

void TCapturedRows::Clear(int Columns, int RowsAhead)
{
    // Cells lie row after row, FColumns to a row, so the count given here must match the columns
    // later passed to Capture.
    FColumns = Columns;
    FCells.clear();
    FBytes.clear();
    if (RowsAhead > 0)
        FCells.reserve(size_t(RowsAhead) * size_t(Columns));
}

void TCapturedRows::Capture(sqlite3_stmt *St, const std::vector<TResultColumn> &Columns)
{
    // The row's cells at once: this runs for every value of a large result on the one thread
    // that steps the statement, which the whole answer waits for.
    const size_t at = FCells.size();
    FCells.resize(at + size_t(FColumns));
    try {
        CaptureInto(St, Columns, FCells.data() + at);
    } catch (...) {
        // Bytes already copied to FBytes stay there, but no cell refers to them any more.
        FCells.resize(at); // no half row
        throw;
    }
}

void TCapturedRows::CaptureInto(sqlite3_stmt *St, const std::vector<TResultColumn> &Columns, TCell *Cells)
{
    for (int c = 0; c < FColumns; ++c) {
        TCell &cell = Cells[c];
        if (Columns[size_t(c)].Hidden) {
            cell.Type = SQLITE_NULL; // never packed
            continue;
        }
        // The value once, then its own accessors: every sqlite3_column_* call goes through the
        // statement's error bookkeeping again, and that was most of the time spent here. The value
        // is the statement's own, read on the thread stepping it, before the next step.
        sqlite3_value *v = sqlite3_column_value(St, c);
        cell.Type = sqlite3_value_type(v);
        switch (cell.Type) {
        case SQLITE_INTEGER:
            cell.Int = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            cell.Float = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            // Texts as UTF-8, blobs as they are: what the packer would have read from the row.
            const void *p = cell.Type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(v))
                                                     : sqlite3_value_blob(v);
            const int size = sqlite3_value_bytes(v);
            // A null pointer is normal for an empty blob, but for a text, even an empty one, it
            // means that memory ran out.
            if (!p && (cell.Type == SQLITE_TEXT || size > 0))
                throw std::bad_alloc(); // SQLite could not make the text: never a value cut short
            // An offset rather than a pointer, because FBytes may move when it grows.
            cell.Bytes.At = std::uint32_t(FBytes.size());
            cell.Bytes.Size = size;
            if (size > 0)
                FBytes.append(static_cast<const char *>(p), size_t(size));
            break;
        }
        default:
            break;
        }
    }
}

// ---- TPackedRows ----

void TPackedRows::Grow(qsizetype N)
{
    // Small results stay in one small piece; large ones go in pieces of a megabyte.
    constexpr qsizetype First = 64 << 10, Largest = 1 << 20;
    // Pieces double from 64 KB to 1 MB; a value that needs more gets a piece of its own size. No
    // value is split between pieces, though a row may be.
    const qsizetype next = std::max<qsizetype>(N, std::clamp<qsizetype>(2 * FBuf.size(), First, Largest));
    if (FUsed > 0) {
        // Cut to the bytes in use, so that finished pieces can be joined as they are and FDone
        // stays the sum of their sizes.
        FBuf.truncate(FUsed);
        FDone += FUsed;
        FPieces.push_back(std::move(FBuf));
    }
    FBuf = QByteArray(next, Qt::Uninitialized);
    FUsed = 0;
    Refill();
}

void TPackedRows::Refill()
{
    // FData and FCap mirror FBuf and must be read again whenever it is replaced.
    FCap = FBuf.size();
    FData = FCap > 0 ? FBuf.data() : nullptr;
}

void TPackedRows::Rollback(const TMark &M)
{
    // Pieces closed since the mark are dropped from the end until the one that was current then is
    // back in FBuf. It was cut no shorter than M.Used, so that offset still lies within it.
    while (FPieces.size() > M.Pieces) {
        FDone -= FPieces.back().size();
        FBuf = std::move(FPieces.back());
        FPieces.pop_back();
    }
    FUsed = M.Used;
    Refill();
}

void TPackedRows::Tagged(char Tag, const void *Data, qsizetype N)
{
    PutTagged(Room(5 + N), Tag, Data, N);
}

void TPackedRows::Double(double V)
{
    PutDouble(Room(9), V);
}

void TPackedRows::Decimal(qint64 V)
{
    // Written in place: room for the longest (20 characters), the unused rest given back.
    constexpr qsizetype Longest = 20;
    char *p = Room(Longest);
    // For 42 two characters are written and 18 given back.
    FUsed -= Longest - (PutDecimal(p, V) - p);
}

// R is a live statement or a captured row; both offer the same readers. Each value is written in
// the form that fits what is known of its column so far, and that form is noted in Forms. Later
// rows can change the final type, so the caller has to ask LearnedFormsHold before it uses the
// bytes.
template <class TRow> void TPackedRows::AppendLearningFrom(const TRow &R, std::vector<TResultColumn> &Columns)
{
    const int n = int(Columns.size());
    for (int c = 0; c < n; ++c) {
        TResultColumn &col = Columns[size_t(c)];
        if (col.Hidden)
            continue;
        switch (R.Type(c)) {
        case SQLITE_INTEGER: {
            const qint64 v = R.Int64(c);
            col.HasInt = true;
            if (v < INT32_MIN || v > INT32_MAX)
                col.IntFits32 = false;
            if (col.DeclAffinity == SQLITE_FLOAT) {
                Double(double(v));
                col.Forms |= pfIntDouble;
            } else {
                Decimal(v);
                col.Forms |= pfIntText;
            }
            break;
        }
        case SQLITE_FLOAT:
            col.HasFloat = true;
            Double(R.Float(c));
            col.Forms |= pfFloatDouble;
            break;
        case SQLITE_TEXT: {
            int size = 0;
            const unsigned char *p = R.Text(c, size);
            col.HasText = true;
            col.MaxLength = std::max(col.MaxLength, Utf16Length(p, size));
            TDateTime dt = 0;
            if (col.DeclDate && col.AllDates && !ParseIsoDateTime(reinterpret_cast<const char *>(p), size, dt))
                col.AllDates = false;
            // Dates go as doubles until one text fails to parse, and texts go as strings from then
            // on. A column with 2024-01-05 and then n/a ends with both pfTextDate and a string
            // form, which no final type allows together.
            if (col.DeclDate && col.AllDates) {
                Double(dt);
                col.Forms |= pfTextDate;
            } else if (size == 0) {
                // A string field holds an empty text as null, and so it has always gone.
                Byte(NullValue);
                col.Forms |= pfNull;
            } else {
                Tagged(TagUtf8String, p, size);
                col.Forms |= PlainText(p, size) ? pfTextString : pfOther;
            }
            break;
        }
        case SQLITE_BLOB: {
            int size = 0;
            const void *p = R.Blob(c, size);
            col.HasBlob = true;
            Tagged(TagBinary, p, size);
            // An empty binary value reads as null on the client; the general way decides its form.
            col.Forms |= size > 0 ? pfBlobBinary : pfOther;
            break;
        }
        default:
            // Nothing but the declared type can tell how a null should go at this point. If the
            // column turns out to be of another type, the noted form shows it.
            if (col.DeclAffinity == SQLITE_BLOB) {
                const char null[5] = {TagBinary, char(0xFF), char(0xFF), char(0xFF), char(0xFF)};
                std::memcpy(Room(5), null, 5);
                col.Forms |= pfNullBinary;
            } else {
                Byte(NullValue);
                col.Forms |= pfNull;
            }
            break;
        }
        Byte(EndOfItem);
    }
    Byte(EndOfRecord);
}

void TPackedRows::AppendLearning(sqlite3_stmt *St, std::vector<TResultColumn> &Columns)
{
    AppendLearningFrom(TStatementRow{St}, Columns);
}

void TPackedRows::AppendLearning(const TCapturedRows &Rows, int Row, std::vector<TResultColumn> &Columns)
{
    AppendLearningFrom(TCapturedRows::TRow{Rows, Row}, Columns);
}

bool TPackedRows::LearnedFormsHold(const std::vector<TResultColumn> &Columns, const std::vector<TZpFieldType> &Types)
{
    // Looks for a form the final type does not give. A NUMERIC column with only whole numbers was
    // written as doubles (pfIntDouble), but its final type is an integer one, which wants
    // pfIntText, so the rows do not hold.
    for (size_t c = 0; c < Columns.size(); ++c)
        if (!Columns[c].Hidden && (Columns[c].Forms & ~FormsOf(Types[c])) != 0)
            return false;
    return true;
}

TPackForms::TPackForms(const std::vector<TResultColumn> &Columns, const std::vector<TZpFieldType> &Types,
                       const std::vector<int> &Sizes)
{
    for (size_t c = 0; c < Columns.size(); ++c) {
        // Hidden columns are dropped here, which is why each entry keeps its own index into the
        // statement.
        if (Columns[c].Hidden)
            continue;
        TKind kind;
        switch (Types[c]) {
        case ftInteger:
            kind = pkInt32;
            break;
        case ftLargeint:
            kind = pkInt64;
            break;
        case ftFloat:
            kind = pkFloat;
            break;
        case ftDateTime:
            kind = pkDate;
            break;
        case ftWideString:
            kind = pkString;
            break;
        default:
            // Blobs and long texts end here: AppendAs can write their nulls, but gives up at the
            // first real value.
            kind = pkNullOnly;
            break;
        }
        FColumns.push_back({int(c), kind, Sizes[c]});
    }
}

// Writes the current row in the fixed types, or returns false with the row undone, so that nothing
// of it remains and the caller can choose another way. The earlier rows stay valid in both cases.
bool TPackedRows::AppendAs(sqlite3_stmt *St, const TPackForms &Forms)
{
    const TMark start = Mark();
    // Written through a cursor of its own, kept in registers across the calls into SQLite. Each
    // value's room includes the end of its item.
    char *p = FData + FUsed;
    char *end = FData + FCap;
    const auto room = [&](qsizetype N) {
        // Grow cuts the piece at FUsed, so the cursor has to be stored first and both pointers
        // read anew afterwards.
        if (end - p < N) {
            FUsed = p - FData;
            Grow(N);
            p = FData + FUsed;
            end = FData + FCap;
        }
    };
    const auto fail = [&] {
        FUsed = p - FData;
        Rollback(start);
        return false;
    };
    for (const TPackForms::TColumn &col : Forms.FColumns) {
        // The value once, then its own accessors (as TCapturedRows::Capture, for the same reason).
        sqlite3_value *value = sqlite3_column_value(St, col.Index);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_value_int64(value);
            if (col.Kind == TPackForms::pkFloat) {
                room(9 + 1);
                p = PutDouble(p, double(v));
            } else if (col.Kind == TPackForms::pkInt64 ||
                       (col.Kind == TPackForms::pkInt32 && v >= INT32_MIN && v <= INT32_MAX)) {
                room(20 + 1);
                p = PutDecimal(p, v);
            } else {
                // A whole number in a date or string column, or one too large for a 32-bit field.
                return fail();
            }
            break;
        }
        case SQLITE_FLOAT:
            if (col.Kind != TPackForms::pkFloat)
                return fail();
            room(9 + 1);
            p = PutDouble(p, sqlite3_value_double(value));
            break;
        case SQLITE_TEXT: {
            const auto *t = sqlite3_value_text(value);
            const int size = sqlite3_value_bytes(value);
            if (!t) {
                // Called for its rollback only, so that the exception leaves no half row behind.
                fail();
                throw std::bad_alloc(); // SQLite could not make the text: never a value cut short
            }
            if (col.Kind == TPackForms::pkDate) {
                TDateTime dt = 0;
                if (!ParseIsoDateTime(reinterpret_cast<const char *>(t), size, dt))
                    return fail();
                room(9 + 1);
                p = PutDouble(p, dt);
            } else if (col.Kind != TPackForms::pkString) {
                return fail();
            } else if (size == 0) {
                room(1 + 1);
                *p++ = NullValue; // as an empty text in a string field
            } else {
                const int length = PlainUtf16Length(t, size);
                // The length is -1 for text a string field would not give back unchanged. The
                // limit is in UTF-16 units like the field size, while the room below is counted in
                // bytes.
                if (length < 0 || length > col.Size)
                    return fail();
                room(5 + qsizetype(size) + 1);
                p = PutTagged(p, TagUtf8String, t, size);
            }
            break;
        }
        case SQLITE_BLOB:
            return fail();
        default:
            room(1 + 1);
            *p++ = NullValue;
            break;
        }
        *p++ = EndOfItem;
    }
    room(1);
    *p++ = EndOfRecord;
    // Until this line FUsed may lag behind the bytes written; storing the cursor makes the row
    // part of the result.
    FUsed = p - FData;
    return true;
}

QByteArray TPackedRows::Take()
{
    // A single piece is handed over without a copy. FDone needs no reset, as it counts only the
    // bytes in FPieces.
    if (FPieces.empty()) {
        FBuf.truncate(FUsed);
        FUsed = 0;
        FData = nullptr;
        FCap = 0;
        return std::exchange(FBuf, QByteArray());
    }
    QByteArray all;
    // Size has to be read before TakeParts, which sets the counters back to 0.
    all.reserve(Size());
    for (const QByteArray &p : TakeParts())
        all.append(p);
    return all;
}

std::vector<QByteArray> TPackedRows::TakeParts()
{
    // Finished pieces come first and the current one last, which keeps the rows in order. With
    // nothing written the list is empty, and the object can be filled again afterwards.
    std::vector<QByteArray> parts = std::exchange(FPieces, {});
    if (FUsed > 0) {
        FBuf.truncate(FUsed);
        parts.push_back(std::exchange(FBuf, QByteArray()));
    }
    FBuf = QByteArray();
    FData = nullptr;
    FCap = 0;
    FDone = 0;
    FUsed = 0;
    return parts;
}

// ---- TStreamedResult ----

TStreamedResult::TStreamedResult(const std::vector<TResultColumn> &Columns, int RowCount)
    : TMemoryDS(nullptr), FRowCount(RowCount)
{
    const QStringList names = FieldNamesOf(Columns);
    for (size_t c = 0; c < Columns.size(); ++c) {
        int size = 0;
        const TZpFieldType type = FieldTypeOf(Columns[c], size);
        FieldDefs()->Add(names[qsizetype(c)], type, size);
    }
}

TStreamedResult::TStreamedResult(const std::vector<TResultColumn> &Columns, const std::vector<TZpFieldType> &Types,
                                 const std::vector<int> &Sizes, int RowCount)
    : TMemoryDS(nullptr), FRowCount(RowCount)
{
    // For types settled beforehand: Types and Sizes need an entry for every column, hidden ones
    // included, in the order of Columns.
    const QStringList names = FieldNamesOf(Columns);
    for (size_t c = 0; c < Columns.size(); ++c)
        FieldDefs()->Add(names[qsizetype(c)], Types[c], Sizes[c]);
}

TStreamedResult::~TStreamedResult()
{
    ReleaseSource();
}

bool TStreamedResult::ReleaseSource()
{
    // The callback is taken out before it runs, so a second call, such as the one from the
    // destructor, finds nothing to do. Exceptions are held back because the destructor must not
    // throw.
    if (const std::function<void()> release = std::exchange(FRelease, nullptr)) {
        try {
            release();
        } catch (...) {
            // The statement goes with its session in any case.
        }
    }
    return true;
}

void TStreamedResult::SetRows(QByteArray Rows)
{
    SetRows(std::vector<QByteArray>{std::move(Rows)});
}

void TStreamedResult::SetRows(std::vector<QByteArray> Rows)
{
    FRows = std::move(Rows);
    FHasRows = true;
    // True for an empty list too, so a result without bytes is at its end from the start.
    FAtEnd = std::all_of(FRows.begin(), FRows.end(), [](const QByteArray &P) { return P.isEmpty(); });
}

void TStreamedResult::SetPacker(TPacker Packer, std::function<void()> Release)
{
    FPacker = std::move(Packer);
    FRelease = std::move(Release);
}

QByteArray TStreamedResult::PackRows(TAMPProtocol Protocol, std::int32_t MaxRows)
{
    if (Protocol != dpMode1)
        throw Exception(QStringLiteral("The result set is packed for UTF-8 clients only"));
    // Asking for 0 rows returns nothing but does not end the result; a later call can still fetch
    // them.
    if (FAtEnd || MaxRows == 0)
        return {};
    // Finished rows go out all at once, whatever MaxRows says, and take precedence over a packer.
    if (FHasRows) {
        FAtEnd = true;
        QByteArray all;
        for (const QByteArray &p : std::exchange(FRows, {}))
            all.append(p);
        return all;
    }
    if (!FPacker) {
        FAtEnd = true;
        return {};
    }
    bool atEnd = false;
    QByteArray rows = FPacker(MaxRows, atEnd);
    // Set only after the packer has returned: if it throws, the result does not count as finished.
    FAtEnd = atEnd;
    return rows;
}

std::vector<QByteArray> TStreamedResult::PackRowParts(TAMPProtocol Protocol, std::int32_t MaxRows)
{
    // Hands the pieces over without joining them. All other cases go through PackRows, which also
    // raises the error for a different protocol.
    if (Protocol == dpMode1 && FHasRows && !FAtEnd && MaxRows != 0) {
        FAtEnd = true;
        return std::exchange(FRows, {});
    }
    return {PackRows(Protocol, MaxRows)};
}

bool TStreamedResult::AtEnd()
{
    return FAtEnd;
}

} // namespace zs
