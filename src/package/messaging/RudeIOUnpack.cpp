#include "package/messaging/RudeIOUnpack.h"

#include "package/dataset/FieldBytes.h"
#include "package/messaging/RudeIODataset.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOMsgConst.h"
#include "package/messaging/RudeIOStrUtil.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"
#include "platform/SqlTimSt.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Where each field's value goes in a row image, worked out once a packet. A new row's image
// is all zeros (null, empty), so storing a value is a copy and setting its bit.
struct TRudeFieldPlace
{
    TZpFieldType Type;
    int Offset, Width; // the area, cut to the image as the typed put operations cut it
    int NullByte;      // -1: no bitmap for the field
    std::uint8_t NullBit;
    enum : std::uint8_t { CheckDate = 1, CheckString = 2 };
    std::uint8_t Check; // what a checked store checks of the field's values (CheckValue)
    // How StoreSimpleRow stores the field's values, if it does (None: the row goes the general way).
    enum TSimple : std::uint8_t { None, Int16, Int32, Int64, Float, Bool, Text, Wide } Simple;
};

namespace {
[[noreturn]] void Damaged(const char *What, int Row = -1, int Field = -1)
{
    QString s = QStringLiteral("Damaged packed rows: %1").arg(QString::fromLatin1(What));
    if (Row >= 0)
        s += QStringLiteral(" (row %1, field %2)").arg(Row + 1).arg(Field + 1);
    throw EReadError(s);
}

// One value of a row: its text (a place in the packet), or a tagged binary value kept as it
// came. Places rather than copies, in buffers kept from row to row: a packet of many rows is
// read without an allocation a value or a row.
struct TToken
{
    enum TKind : std::uint8_t { Text, Double, Currency, Memo, StringMemo } Kind = Text;
    int Begin = 0, Len = 0; // Text: the bytes as they came (3 alone means null)
    double Value = 0;       // Double, Currency (as a double)
    int Entry = -1;         // Memo, StringMemo: index into the row's memo list
};

struct TMemo
{
    int Begin, Len;
    bool Utf8;
};

// Reads the packet one row at a time into the same two buffers; stops at a row that reads NULL
// and drops an unfinished row at the end, as the packing ends its rows.
class TRowReader
{
public:
    // From the start of the packet, or from a row's first byte. Not Final: Packed is the packet
    // as far as it has come, and a row it cuts off is no damage but not there yet.
    explicit TRowReader(const QByteArray &Packed, int From = 0, bool Final = true)
        : S(Packed), Pos(From), FFinal(Final)
    {
    }
    // Where the next row begins.
    int Position() const { return Pos; }
    void Seek(int At) { Pos = At; }
    // Next stopped at a row that has not come whole yet.
    bool Incomplete() const { return FIncomplete; }

    // The next row into Tokens and Memos; false when the rows are over. EReadError for damage.
    bool Next()
    {
        FIncomplete = false;
        Tokens.clear();
        Memos.clear();
        if (PlainRow())
            return true;
        Tokens.clear();
        Memos.clear();
        TToken cur;
        cur.Begin = Pos;
        const char *d = S.constData();
        const int n = int(S.size());
        int i = Pos;
        while (i < n) {
            const char c = d[i];
            switch (c) {
            case 5:
            case 9:
                if (i + 9 > n) {
                    if (!FFinal)
                        return NotYet();
                    Damaged("number runs past the end");
                }
                if (c == 5) {
                    cur.Kind = TToken::Double;
                    cur.Value = ReadLE<double>(d + i + 1); // the 8 bytes as they are, no text
                } else {
                    cur.Kind = TToken::Currency;
                    cur.Value = double(ReadLE<std::int64_t>(d + i + 1)) / 10000.0;
                }
                i += 9;
                break;
            case 6:
            case 12: {
                if (Cut(i))
                    return NotYet();
                const std::int32_t len = Length(i);
                if (len > 0) {
                    cur.Kind = TToken::Memo;
                    cur.Entry = AddMemo(i, len, c == 12);
                    i += 5 + len;
                } else {
                    i += 5;
                }
                break;
            }
            case 11:
            case 13: {
                if (Cut(i))
                    return NotYet();
                const std::int32_t len = Length(i);
                if (len < 0)
                    Damaged("negative string length");
                cur.Kind = TToken::StringMemo;
                cur.Entry = AddMemo(i, len, c == 13);
                i += 5 + len;
                break;
            }
            case 2:
                Tokens.push_back(cur);
                cur = TToken();
                cur.Begin = ++i;
                break;
            case 4:
                if (Tokens.empty() && cur.Kind == TToken::Text && cur.Len == 4 && std::memcmp(d + cur.Begin, "NULL", 4) == 0) {
                    Pos = n;
                    return false;
                }
                Pos = i + 1;
                return true;
            default: {
                // A run of plain bytes (digits, signs, the null mark) at once.
                const int from = i;
                i = PlainEnd(d, i, n);
                if (cur.Kind == TToken::Text) {
                    if (cur.Len == 0)
                        cur.Begin = from;
                    if (cur.Begin + cur.Len == from)
                        cur.Len += i - from;
                    else
                        Damaged("text split by a tagged value");
                }
                break;
            }
            }
        }
        if (!FFinal)
            return NotYet();
        Pos = n;
        return false; // an unfinished row at the end is not a row
    }

    // Only where the next row ends, as Next finds it for a sound row; false when the rows are
    // over or (Incomplete) the row has not come whole. Damage within the values is Next's to find.
    bool Skip()
    {
        FIncomplete = false;
        const char *d = S.constData();
        const int n = int(S.size());
        const int from = Pos;
        int i = Pos;
        while (i < n) {
            switch (d[i]) {
            case 5:
            case 9:
                if (i + 9 > n) {
                    if (!FFinal)
                        return NotYet();
                    Damaged("number runs past the end");
                }
                i += 9;
                break;
            case 6:
            case 12:
            case 11:
            case 13: {
                if (Cut(i))
                    return NotYet();
                const std::int32_t len = Length(i);
                if (len < 0 && (d[i] == 11 || d[i] == 13))
                    Damaged("negative string length");
                i += 5 + std::max<std::int32_t>(len, 0);
                break;
            }
            case 4:
                if (i - from == 4 && std::memcmp(d + from, "NULL", 4) == 0) {
                    Pos = n;
                    return false;
                }
                Pos = i + 1;
                return true;
            default:
                i = PlainEnd(d, i + 1, n);
                break;
            }
        }
        if (!FFinal)
            return NotYet();
        Pos = n;
        return false;
    }

    int TokenCount() const { return int(Tokens.size()); }
    const TToken *Token(int Field) const { return Field < TokenCount() ? &Tokens[size_t(Field)] : nullptr; }
    const char *At(int Begin) const { return S.constData() + Begin; }
    QByteArray Text(const TToken &T) const { return QByteArray::fromRawData(At(T.Begin), T.Len); }
    bool IsEmpty(const TToken *T) const
    {
        return !T || (T->Kind == TToken::Text && (T->Len == 0 || (T->Len == 1 && S.at(T->Begin) == '\x03')));
    }
    const TMemo &Memo(int Entry) const { return Memos[size_t(Entry)]; }
    QByteArray MemoBytes(int Entry) const
    {
        const TMemo &m = Memos[size_t(Entry)];
        return QByteArray::fromRawData(At(m.Begin), m.Len);
    }

    // Not a mark ending a value or a row nor a tag starting one.
    static bool IsPlain(char C) { return !IsSpecial(C); }
    static bool IsSpecial(char C)
    {
        // 2, 4 end values and rows; 5, 6, 9, 11, 12, 13 start tagged values.
        constexpr std::uint32_t Mask = (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 9) | (1u << 11) |
                                       (1u << 12) | (1u << 13);
        return std::uint8_t(C) < 32 && (Mask >> std::uint8_t(C) & 1u);
    }
    // Where the run of plain bytes from I (below N) ends: the first special byte, or N. Eight
    // bytes at a time: only a byte below 14 may be special, and the first of them is found exact.
    static int PlainEnd(const char *D, int I, int N)
    {
        while (N - I >= 8) {
            const std::uint64_t x = ReadLE<std::uint64_t>(D + I);
            const std::uint64_t below = (x - 0x0E0E0E0E0E0E0E0Eull) & ~x & 0x8080808080808080ull;
            if (below == 0) {
                I += 8;
                continue;
            }
            I += std::countr_zero(below) / 8;
            if (IsSpecial(D[I]))
                return I;
            ++I;
        }
        while (I < N && !IsSpecial(D[I]))
            ++I;
        return I;
    }

private:
    // A row as the packing writes it, every value a run of plain bytes, one number or one string
    // and each ending in its own mark, read without the general loop's bookkeeping: the same
    // tokens and memos Next's general loop makes of it. False, with nothing consumed, for any
    // other row (the rows' end, damage, a row not all here): the general loop reads that one.
    bool PlainRow()
    {
        const char *d = S.constData();
        const int n = int(S.size());
        for (int i = Pos; i < n;) {
            TToken t;
            t.Begin = i;
            switch (d[i]) {
            case 4:
                Pos = i + 1;
                return true;
            case 5:
            case 9:
                if (i + 9 > n)
                    return false;
                t.Kind = d[i] == 5 ? TToken::Double : TToken::Currency;
                t.Value = d[i] == 5 ? ReadLE<double>(d + i + 1) : double(ReadLE<std::int64_t>(d + i + 1)) / 10000.0;
                i += 9;
                break;
            case 11:
            case 13: {
                if (i + 5 > n)
                    return false;
                const std::int32_t len = ReadLE<std::int32_t>(d + i + 1);
                if (len < 0 || len > n - (i + 5))
                    return false;
                t.Kind = TToken::StringMemo;
                t.Entry = AddMemo(i, len, d[i] == 13);
                i += 5 + len;
                break;
            }
            default:
                i = PlainEnd(d, i, n);
                t.Len = i - t.Begin;
                break;
            }
            if (i >= n || d[i] != 2)
                return false;
            Tokens.push_back(t);
            ++i;
        }
        return false;
    }
    bool NotYet()
    {
        FIncomplete = true;
        return false;
    }
    // Whether the packet so far ends within the length-prefixed value at At.
    bool Cut(int At) const
    {
        if (FFinal)
            return false;
        if (At + 5 > S.size())
            return true;
        const std::int32_t len = ReadLE<std::int32_t>(S.constData() + At + 1);
        return len > 0 && len > S.size() - (At + 5);
    }
    std::int32_t Length(int At) const
    {
        if (At + 5 > S.size())
            Damaged("length runs past the end");
        const std::int32_t len = ReadLE<std::int32_t>(S.constData() + At + 1);
        if (len > S.size() - (At + 5))
            Damaged("value runs past the end");
        return len;
    }
    int AddMemo(int At, std::int32_t Len, bool Utf8)
    {
        Memos.push_back(TMemo{At + 5, Len, Utf8});
        return int(Memos.size()) - 1;
    }

    const QByteArray &S;
    int Pos = 0;
    bool FFinal = true;
    bool FIncomplete = false;
    std::vector<TToken> Tokens;
    std::vector<TMemo> Memos;
};

bool IsStringType(TZpFieldType T) { return T == ftString || T == ftFixedChar || T == ftWideString; }
bool IsDateType(TZpFieldType T) { return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp; }

double NumberOf(const TRowReader &R, const TToken *T)
{
    if (!T)
        return 0;
    if (T->Kind == TToken::Double || T->Kind == TToken::Currency)
        return T->Value;
    return R.IsEmpty(T) || T->Kind != TToken::Text ? 0 : StringToDouble(R.Text(*T));
}

// The eight digits at P, the first the most significant, or -1 when a byte is not a digit.
std::int64_t EightDigits(const char *P)
{
    std::uint64_t v = ReadLE<std::uint64_t>(P);
    // Each byte 0x30 .. 0x39: its high half 3, and still 3 with 6 added (no byte carries over).
    if ((v & 0xF0F0F0F0F0F0F0F0ull) != 0x3030303030303030ull ||
        ((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) != 0x3030303030303030ull)
        return -1;
    v = (v & 0x0F0F0F0F0F0F0F0Full) * 2561 >> 8;                  // pairs of digits
    v = (v & 0x00FF00FF00FF00FFull) * 6553601 >> 16;              // fours
    return std::int64_t((v & 0x0000FFFF0000FFFFull) * 42949672960001ull >> 32); // the eight
}

// Plain decimal digits with an optional sign, as the packing writes integers, are read here;
// anything else (blanks, hex, too many digits) goes the general way with the same result.
template <typename T>
T DecimalOf(const char *P, int Len, T (*General)(const QByteArray &))
{
    constexpr int MaxDigits = std::numeric_limits<T>::digits10; // never overflows the int64 sum
    int i = Len > 0 && (P[0] == '-' || P[0] == '+') ? 1 : 0;
    const bool negative = i == 1 && P[0] == '-';
    if (Len - i < 1 || Len - i > MaxDigits)
        return General(QByteArray::fromRawData(P, Len));
    std::int64_t v = 0;
    for (; Len - i >= 8; i += 8) {
        const std::int64_t eight = EightDigits(P + i);
        if (eight < 0)
            return General(QByteArray::fromRawData(P, Len));
        v = v * 100000000 + eight;
    }
    for (; i < Len; ++i) {
        const unsigned d = unsigned(P[i]) - unsigned('0');
        if (d > 9)
            return General(QByteArray::fromRawData(P, Len));
        v = v * 10 + std::int64_t(d);
    }
    return T(negative ? -v : v);
}

std::int32_t IntegerOf(const TRowReader &R, const TToken *T, bool IsNull)
{
    if (IsNull || T->Kind != TToken::Text)
        return StringToInteger(QByteArray());
    return DecimalOf<std::int32_t>(R.At(T->Begin), T->Len, StringToInteger);
}

std::int64_t Int64Of(const TRowReader &R, const TToken *T, bool IsNull)
{
    if (IsNull || T->Kind != TToken::Text)
        return StringToInt64(QByteArray());
    return DecimalOf<std::int64_t>(R.At(T->Begin), T->Len, StringToInt64);
}

// Day 1 of year 1 to the last day of 9999.
bool IsDayInRange(double D) { return D >= -693593.0 && D < 2958466.0; }

// What CheckValue checks of a field of the type.
std::uint8_t ChecksOf(TZpFieldType Type)
{
    return std::uint8_t((IsDateType(Type) ? TRudeFieldPlace::CheckDate : 0) |
                        (IsStringType(Type) ? TRudeFieldPlace::CheckString : 0));
}

// A string value must name an entry of the memo list; a date must split into day and time.
void CheckValue(const TRowReader &R, const TToken *T, std::uint8_t Checks, int Row, int Field)
{
    if ((Checks & TRudeFieldPlace::CheckDate) && !IsDayInRange(NumberOf(R, T)))
        Damaged("date out of range", Row, Field);
    if ((Checks & TRudeFieldPlace::CheckString) && !R.IsEmpty(T) && T->Kind != TToken::StringMemo &&
        T->Kind != TToken::Memo)
        Damaged("string value without its text", Row, Field);
}

// Checks: ChecksOf each field's type, in field order.
void Check(const TRowReader &R, const std::vector<std::uint8_t> &Checks, int Row)
{
    for (int f = 0; f < int(Checks.size()) && f < R.TokenCount(); ++f)
        if (Checks[size_t(f)])
            CheckValue(R, R.Token(f), Checks[size_t(f)], Row, f);
}

// Reads the whole packet without storing anything: a damaged packet raises here, before the
// dataset is touched. Answers the number of rows; Starts (when given) gets where each begins.
int Validate(const QByteArray &Packed, const TRudeFieldList *Fields, std::vector<int> *Starts = nullptr)
{
    std::vector<std::uint8_t> checks;
    for (int f = 0; Fields && f < Fields->Count(); ++f)
        checks.push_back(ChecksOf(Fields->GetFieldItem(f)->FFieldType));
    TRowReader reader(Packed);
    if (Starts)
        Starts->clear();
    int rows = 0;
    for (int at = reader.Position(); reader.Next(); at = reader.Position()) {
        Check(reader, checks, rows);
        if (Starts)
            Starts->push_back(at);
        ++rows;
    }
    return rows;
}

bool IsAscii(const char *P, int Len)
{
    int i = 0;
    for (; Len - i >= 8; i += 8) {
        const std::uint64_t x = ReadLE<std::uint64_t>(P + i);
        // A byte above 127, or a zero byte.
        if ((x & 0x8080808080808080ull) != 0 || ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0)
            return false;
    }
    for (; i < Len; ++i)
        if (std::uint8_t(P[i] - 1) >= 0x7F) // 1 .. 127
            return false;
    return true;
}

// A number only into an area that holds it whole.
TRudeFieldPlace::TSimple SimpleForm(TZpFieldType Type, int Width)
{
    switch (Type) {
    case ftString:
    case ftFixedChar:
        return TRudeFieldPlace::Text;
    case ftWideString:
        return TRudeFieldPlace::Wide;
    case ftSmallint:
    case ftWord:
        return Width >= 2 ? TRudeFieldPlace::Int16 : TRudeFieldPlace::None;
    case ftInteger:
    case ftAutoInc:
        return Width >= 4 ? TRudeFieldPlace::Int32 : TRudeFieldPlace::None;
    case ftBoolean:
        return Width >= 2 ? TRudeFieldPlace::Bool : TRudeFieldPlace::None;
    case ftFloat:
    case ftCurrency:
        return Width >= 8 ? TRudeFieldPlace::Float : TRudeFieldPlace::None;
    case ftLargeint:
        return Width >= 8 ? TRudeFieldPlace::Int64 : TRudeFieldPlace::None;
    default:
        return TRudeFieldPlace::None;
    }
}

std::vector<TRudeFieldPlace> Places(const TRudeDBList *List)
{
    std::vector<TRudeFieldPlace> places;
    const TRudeFieldList *fields = List->FFieldList;
    for (int f = 0; f < fields->Count(); ++f) {
        const TRudeFieldItem *item = fields->GetFieldItem(f);
        TRudeFieldPlace p;
        p.Type = item->FFieldType;
        p.Offset = item->FOffset;
        p.Width = item->FFieldType == ftWideString ? 2 * item->FFieldSize : item->FFieldSize;
        if (p.Offset + p.Width > List->FBufferSize)
            p.Width = std::max(0, List->FBufferSize - p.Offset);
        const int word = List->FStartNull + 4 * (f / 32);
        const int bit = List->AdjustFieldNullOffset(f) & 31;
        p.NullByte = word >= 0 && word + 4 <= List->FBufferSize ? word + bit / 8 : -1;
        p.NullBit = std::uint8_t(1u << (bit % 8));
        p.Check = ChecksOf(p.Type);
        p.Simple = SimpleForm(p.Type, p.Width);
        places.push_back(p);
    }
    return places;
}

class TRowWriter
{
public:
    TRowWriter(TRudeDBListItem *Row, const TRudeFieldPlace &Place) : FImage(Row->FData.data()), FPlace(Place) {}
    TRowWriter(char *Image, const TRudeFieldPlace &Place) : FImage(Image), FPlace(Place) {}

    // The bytes into the area (as many as fit) and the field marked as holding a value.
    void Put(const void *Bytes, qsizetype Len, bool IsNull) const
    {
        if (Len > 0 && FPlace.Width > 0)
            std::memcpy(FImage + FPlace.Offset, Bytes, size_t(std::min<qsizetype>(Len, FPlace.Width)));
        if (!IsNull && FPlace.NullByte >= 0)
            FImage[FPlace.NullByte] = char(std::uint8_t(FImage[FPlace.NullByte]) | FPlace.NullBit);
    }
    void Put(const QByteArray &Bytes, bool IsNull) const { Put(Bytes.constData(), Bytes.size(), IsNull); }
    template <typename T> void PutNumber(T Value, bool IsNull) const
    {
        if (FPlace.Width >= int(sizeof(T))) { // the usual area: one store
            WriteLE<T>(FImage + FPlace.Offset, Value);
            Put(nullptr, 0, IsNull);
            return;
        }
        char b[sizeof(T)];
        WriteLE<T>(b, Value);
        Put(b, sizeof(T), IsNull);
    }
    // 8-bit text keeps the last byte of its area for the terminating zero.
    void PutText(const char *Bytes, qsizetype Len, bool IsNull) const
    {
        Put(Bytes, FPlace.Width > 0 ? std::min<qsizetype>(Len, FPlace.Width - 1) : 0, IsNull);
    }
    void PutWide(const QString &Value, bool IsNull) const
    {
        const int chars = std::min<int>(int(Value.size()), FPlace.Width / 2 - 1);
        for (int i = 0; i < chars; ++i)
            WriteLE<std::uint16_t>(FImage + FPlace.Offset + 2 * i, Value.at(i).unicode());
        Put(nullptr, 0, IsNull);
    }
    void PutWideAscii(const char *Bytes, int Len, bool IsNull) const
    {
        const int chars = std::min(Len, FPlace.Width / 2 - 1);
        char *to = FImage + FPlace.Offset;
        int i = 0;
        for (; chars - i >= 4; i += 4) { // four bytes spread to four 16-bit units at once
            std::uint64_t x = ReadLE<std::uint32_t>(Bytes + i);
            x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
            x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
            WriteLE<std::uint64_t>(to + 2 * i, x);
        }
        for (; i < chars; ++i)
            WriteLE<std::uint16_t>(to + 2 * i, std::uint16_t(std::uint8_t(Bytes[i])));
        Put(nullptr, 0, IsNull);
    }

private:
    char *FImage;
    const TRudeFieldPlace &FPlace;
};

QString EntryText(const TRowReader &R, int Entry)
{
    const QByteArray b = R.MemoBytes(Entry);
    return R.Memo(Entry).Utf8 ? RudeUTF8Decode(b) : FromAnsi(b);
}

// Stores the row's values. Checked: each value is checked as Check would (the row being number
// RowNo) just before it is stored; a damaged one leaves the row half filled.
template <bool Checked = false>
void Store(TRudeIOCustomDataset *DS, TRudeDBListItem *Row, const TRowReader &R, const std::vector<TRudeFieldPlace> &Places,
           int RowNo = -1)
{
    const int fields = int(Places.size());
    for (int f = 0; f < fields; ++f) {
        const TRudeFieldPlace &place = Places[size_t(f)];
        const TRowWriter out(Row, place);
        const TToken *t = R.Token(f);
        if constexpr (Checked) {
            if (t && place.Check)
                CheckValue(R, t, place.Check, RowNo, f);
        }
        const bool isNull = R.IsEmpty(t);
        switch (place.Type) {
        case ftString:
        case ftFixedChar:
            if (isNull) {
                out.Put(nullptr, 0, true);
            } else {
                const TMemo &m = R.Memo(t->Entry);
                // UTF-8 of ASCII is the same bytes in every ANSI code page.
                if (!m.Utf8 || IsAscii(R.At(m.Begin), m.Len))
                    out.PutText(R.At(m.Begin), m.Len, false); // already ANSI
                else {
                    const QByteArray ansi = ToAnsi(EntryText(R, t->Entry));
                    out.PutText(ansi.constData(), ansi.size(), false);
                }
            }
            break;
        case ftWideString:
            if (isNull)
                out.Put(nullptr, 0, true);
            else if (R.Memo(t->Entry).Utf8 && IsAscii(R.At(R.Memo(t->Entry).Begin), R.Memo(t->Entry).Len))
                out.PutWideAscii(R.At(R.Memo(t->Entry).Begin), R.Memo(t->Entry).Len, false);
            else
                out.PutWide(EntryText(R, t->Entry), false);
            break;
        case ftSmallint:
        case ftWord:
            out.PutNumber<std::uint16_t>(std::uint16_t(IntegerOf(R, t, isNull)), isNull);
            break;
        case ftInteger:
        case ftAutoInc:
            out.PutNumber<std::int32_t>(IntegerOf(R, t, isNull), isNull);
            break;
        case ftBoolean:
            out.PutNumber<std::int16_t>(!isNull && t->Kind == TToken::Text && t->Len == 1 && *R.At(t->Begin) == '1' ? -1 : 0,
                                        isNull);
            break;
        case ftFloat:
        case ftCurrency:
            out.PutNumber<double>(NumberOf(R, t), isNull);
            break;
        case ftDate:
        case ftDateTime:
        case ftTime: {
            const double dt = NumberOf(R, t);
            char v[8] = {};
            if (dt != 0) {
                const TTimeStamp ts = DateTimeToTimeStamp(dt);
                if (place.Type == ftDate)
                    WriteLE<std::int32_t>(v, ts.Date);
                else if (place.Type == ftTime)
                    WriteLE<std::int32_t>(v, ts.Time);
                else
                    WriteLE<double>(v, TimeStampToMSecs(ts));
            }
            out.Put(v, place.Type == ftTime ? 4 : 8, isNull);
            break;
        }
        case ftLargeint:
            out.PutNumber<std::int64_t>(Int64Of(R, t, isNull), isNull);
            break;
        case ftTimeStamp: {
            const double dt = NumberOf(R, t);
            Row->PutTimeStamp(f, dt == 0 ? TSQLTimeStamp() : DateTimeToSQLTimeStamp(dt), isNull);
            break;
        }
        case ftBytes:
        case ftVarBytes:
            if (t && t->Entry >= 0)
                out.Put(R.MemoBytes(t->Entry), false);
            break;
        case ftBlob:
        case ftMemo:
        case ftFmtMemo:
        case ftTypedBinary:
        case ftOraBlob:
        case ftOraClob:
        case ftWideMemo: {
            if (!t || t->Entry < 0)
                break; // blob identifier 0, null
            QByteArray content = R.MemoBytes(t->Entry);
            if (R.Memo(t->Entry).Utf8)
                content = place.Type == ftWideMemo ? Utf16Bytes(RudeUTF8Decode(content)) : ToAnsi(RudeUTF8Decode(content));
            else if (place.Type == ftWideMemo)
                content = Utf16Bytes(FromAnsi(content));
            else
                content.detach(); // the list keeps it after the packet is gone
            if (content.isEmpty())
                break;
            out.PutNumber<std::int32_t>(DS->BlobList()->AddBlobAutoInc(content, f + 1), false);
            break;
        }
        default:
            break;
        }
    }
}

// Whether Store puts a value of the type into the row image and touches nothing else of the
// dataset (blobs and memos go to its blob list, SQL time stamps through the row's own setter).
bool InImageAlone(TZpFieldType T)
{
    switch (T) {
    case ftString: case ftFixedChar: case ftWideString: case ftSmallint: case ftWord: case ftInteger:
    case ftAutoInc: case ftBoolean: case ftFloat: case ftCurrency: case ftDate: case ftDateTime: case ftTime:
    case ftLargeint: case ftBytes: case ftVarBytes:
        return true;
    default:
        return false;
    }
}

// A row as the packing writes it whose every value takes the simple form of its field's type (a
// number as its digits or its eight bytes, a string of ASCII as its bytes, an empty string), one
// value for each field: stored into Image (the row's size, all zeros) in one pass, the bytes that
// Next and Store<true> put there. Answers where the next row begins, or -1 for any other row (of
// another form, damaged, not all here, the rows' end), with Image to be cleared: the general way
// reads that one.
int StoreSimpleRow(const char *D, int From, int N, const std::vector<TRudeFieldPlace> &Places, char *Image)
{
    int i = From;
    for (const TRudeFieldPlace &place : Places) {
        if (i >= N)
            return -1;
        const TRowWriter out(Image, place);
        const char c = D[i];
        switch (place.Simple) {
        case TRudeFieldPlace::Int16:
        case TRudeFieldPlace::Int32:
        case TRudeFieldPlace::Int64:
        case TRudeFieldPlace::Bool: {
            if (!TRowReader::IsPlain(c))
                return -1; // a tagged value, an empty one, the row's end
            if (place.Simple != TRudeFieldPlace::Bool) {
                // Digits with an optional sign, ended by the value's mark: the number read on the
                // way (what DecimalOf makes of them); any other text goes below.
                const int maxDigits = place.Simple == TRudeFieldPlace::Int64 ? std::numeric_limits<std::int64_t>::digits10
                                                                            : std::numeric_limits<std::int32_t>::digits10;
                const int from = c == '-' || c == '+' ? i + 1 : i;
                int j = from;
                std::int64_t v = 0;
                for (std::int64_t eight; N - j >= 8 && j - from + 8 <= maxDigits && (eight = EightDigits(D + j)) >= 0; j += 8)
                    v = v * 100000000 + eight;
                for (unsigned d; j < N && j - from < maxDigits && (d = unsigned(D[j]) - unsigned('0')) <= 9; ++j)
                    v = v * 10 + std::int64_t(d);
                if (j > from && j < N && D[j] == 2) {
                    if (c == '-')
                        v = -v;
                    if (place.Simple == TRudeFieldPlace::Int64)
                        out.PutNumber<std::int64_t>(v, false);
                    else if (place.Simple == TRudeFieldPlace::Int32)
                        out.PutNumber<std::int32_t>(std::int32_t(v), false);
                    else
                        out.PutNumber<std::uint16_t>(std::uint16_t(std::int32_t(v)), false);
                    i = j;
                    break;
                }
            }
            const int end = TRowReader::PlainEnd(D, i + 1, N);
            const int len = end - i;
            if (len == 1 && c == '\x03')
                return -1; // null
            if (place.Simple == TRudeFieldPlace::Int64)
                out.PutNumber<std::int64_t>(DecimalOf<std::int64_t>(D + i, len, StringToInt64), false);
            else if (place.Simple == TRudeFieldPlace::Int32)
                out.PutNumber<std::int32_t>(DecimalOf<std::int32_t>(D + i, len, StringToInteger), false);
            else if (place.Simple == TRudeFieldPlace::Int16)
                out.PutNumber<std::uint16_t>(std::uint16_t(DecimalOf<std::int32_t>(D + i, len, StringToInteger)), false);
            else
                out.PutNumber<std::int16_t>(len == 1 && c == '1' ? -1 : 0, false);
            i = end;
            break;
        }
        case TRudeFieldPlace::Float:
            if ((c != 5 && c != 9) || i + 9 > N)
                return -1;
            out.PutNumber<double>(c == 5 ? ReadLE<double>(D + i + 1) : double(ReadLE<std::int64_t>(D + i + 1)) / 10000.0, false);
            i += 9;
            break;
        case TRudeFieldPlace::Text:
        case TRudeFieldPlace::Wide: {
            if (c == 2 || (c == 3 && i + 1 < N && D[i + 1] == 2)) {
                i += c == 2 ? 0 : 1; // empty, or the null mark: null, nothing stored
                break;
            }
            if ((c != 11 && c != 13) || i + 5 > N)
                return -1;
            const std::int32_t len = ReadLE<std::int32_t>(D + i + 1);
            if (len < 0 || len > N - (i + 5))
                return -1;
            const char *text = D + i + 5;
            if (place.Simple == TRudeFieldPlace::Text) {
                if (c == 13 && !IsAscii(text, len))
                    return -1;
                out.PutText(text, len, false);
            } else {
                if (c != 13 || !IsAscii(text, len))
                    return -1;
                out.PutWideAscii(text, len, false);
            }
            i += 5 + len;
            break;
        }
        default:
            return -1;
        }
        if (i >= N || D[i] != 2)
            return -1;
        ++i;
    }
    return i < N && D[i] == 4 ? i + 1 : -1; // a value more than fields: the general way
}

bool AllSimple(const std::vector<TRudeFieldPlace> &Places)
{
    return !Places.empty() &&
           std::all_of(Places.begin(), Places.end(), [](const TRudeFieldPlace &P) { return P.Simple != TRudeFieldPlace::None; });
}

// A packet of many rows: the rows are made in order (bookmarks, allocations), their images filled
// by a few threads at once, each from its share of the row starts, and the indexes told of them in
// order. Only for values that go into the row image alone. False when the packet is stored the
// plain way.
bool StoreInParallel(TRudeIOCustomDataset *DS, const QByteArray &Packed, const std::vector<int> &Starts,
                     const std::vector<TRudeFieldPlace> &Places)
{
    constexpr int MinRows = 4096, MaxThreads = 4;
    const int rows = int(Starts.size());
    if (rows < MinRows)
        return false;
    // Asked once: the answer is read from the system each time, dear beside a small packet.
    static const int Cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::min<int>({MaxThreads, rows / (MinRows / 2), Cores});
    if (threads < 2)
        return false;
    for (const TRudeFieldPlace &p : Places)
        if (!InImageAlone(p.Type))
            return false;
    TRudeDBList *list = DS->RudeList();
    std::vector<TRudeDBListItem *> made(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        // Normally the row count + 1; after rows were deleted that number may be taken.
        made[size_t(r)] = list->AppendRow(std::max(list->Count(), DS->LastBookmark()) + 1);
        DS->SetLastBookmark(std::max(DS->LastBookmark(), made[size_t(r)]->FBookMark));
    }
    std::exception_ptr failed;
    std::mutex failedLock;
    const auto fill = [&](int From, int To) {
        try {
            TRowReader reader(Packed, Starts[size_t(From)]);
            for (int r = From; r < To && reader.Next(); ++r)
                Store(DS, made[size_t(r)], reader, Places);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failedLock);
            if (!failed)
                failed = std::current_exception();
        }
    };
    const int share = (rows + threads - 1) / threads;
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads));
    try {
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(fill, t * share, std::min(rows, (t + 1) * share));
    } catch (...) { // no thread to be had: this one fills what no helper took
        for (int t = int(helpers.size()) + 1; t < threads; ++t)
            fill(t * share, std::min(rows, (t + 1) * share));
    }
    fill(0, std::min(rows, share));
    for (std::thread &h : helpers)
        h.join();
    if (failed)
        std::rethrow_exception(failed);
    for (TRudeDBListItem *row : made) {
        DS->Indexes()->RecordInserting(row);
        DS->Indexes()->RecordInserted(row);
    }
    return true;
}

} // namespace

void DataSetSetFieldDefs(TRudeIOCustomDataset *DataSet, const QByteArray &Defs)
{
    if (!DataSet)
        return;
    if (DataSet->Active())
        DataSet->Close();
    DataSet->FieldDefs()->Clear();
    const char *d = Defs.constData();
    int start = 0;
    for (int end = int(Defs.indexOf('\x04')); end >= 0; start = end + 1, end = int(Defs.indexOf('\x04', start))) {
        // A definition's name, type and size are its first three values, each ending in 2 (the
        // last may end where the definition does); a value it lacks is empty.
        QByteArrayView values[3];
        for (int i = start, v = 0; v < 3 && i <= end; ++v) {
            const void *mark = std::memchr(d + i, 2, size_t(end - i));
            const int to = mark ? int(static_cast<const char *>(mark) - d) : end;
            values[v] = QByteArrayView(d + i, to - i);
            i = to + 1;
        }
        const auto number = [](QByteArrayView V) { return DecimalOf<std::int32_t>(V.data(), int(V.size()), StringToInteger); };
        const QByteArrayView name = values[0];
        int type = number(values[1]);
        if (type == ftFixedChar || type < 1)
            type = ftString;
        if (type >= ZpFieldTypeCount)
            Damaged("unknown field type");
        int size = number(values[2]);
        switch (TZpFieldType(type)) {
        case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftFmtMemo:
        case ftLargeint: case ftDateTime:
            size = 0;
            break;
        default:
            break;
        }
        if (size < 0)
            Damaged("negative field size");
        DataSet->FieldDefs()->Add(FromAnsi(name), TZpFieldType(type), size, false);
    }
    DataSet->DisposeRudeList();
    DataSet->RudeFieldCreate();
    DataSet->SetDisposeOnClose();
}

void RudeUnPackDataSet(bool CleanFirst, const QByteArray &Packed, TRudeIOCustomDataset *DataSet)
{
    if (!DataSet)
        return;
    // The fields a row store would get are the ones it has or will be made for.
    std::vector<int> starts;
    const int rows = Validate(Packed, DataSet->RudeList() ? DataSet->RudeList()->FFieldList : nullptr, &starts);
    if (CleanFirst && DataSet->RudeList()) {
        // No current row from here: the rebuild below would read the freed one's bookmark.
        DataSet->Indexes()->SetPosition(-1);
        DataSet->RudeList()->Clear();
        DataSet->SetLastBookmark(0);
        DataSet->Indexes()->Rebuild();
    }
    if (!DataSet->RudeList()) {
        DataSet->RudeFieldCreate();
        DataSet->SetDisposeOnClose();
        Validate(Packed, DataSet->RudeList()->FFieldList);
    }
    TRudeDBList *list = DataSet->RudeList();
    const std::vector<TRudeFieldPlace> places = Places(list);
    list->SetCapacity(list->Count() + rows);
    if (StoreInParallel(DataSet, Packed, starts, places))
        return;
    // A row of the simple form goes into a row image of zeros here first, copied into its row
    // where the general way stores it; the rows were checked above, so only the form decides.
    const bool simple = AllSimple(places) && list->FBufferSize > 0;
    std::vector<char> image(simple ? size_t(list->FBufferSize) : 0);
    TRowReader reader(Packed);
    for (int at = 0;;) {
        const int end = simple ? StoreSimpleRow(Packed.constData(), at, int(Packed.size()), places, image.data()) : -1;
        if (end < 0) {
            if (simple)
                std::memset(image.data(), 0, image.size());
            reader.Seek(at);
            if (!reader.Next())
                break;
        }
        // Normally the row count + 1; after rows were deleted that number may be taken.
        TRudeDBListItem *row = list->AppendRow(std::max(list->Count(), DataSet->LastBookmark()) + 1);
        DataSet->Indexes()->RecordInserting(row);
        if (end >= 0) {
            std::memcpy(row->FData.data(), image.data(), size_t(std::min<qsizetype>(row->FData.size(), list->FBufferSize)));
            std::memset(image.data(), 0, image.size());
            at = end;
        } else {
            Store(DataSet, row, reader, places);
            at = reader.Position();
        }
        DataSet->Indexes()->RecordInserted(row);
        // Rows added later through the dataset must not reuse these bookmarks.
        DataSet->SetLastBookmark(std::max(DataSet->LastBookmark(), row->FBookMark));
    }
}

// ---- TRudeRowsFeed ----

// Fills the images of rows already made from their bytes, on a thread of its own, one run of
// rows after another.
class TRudeRowStorer
{
public:
    TRudeRowStorer(TRudeIOCustomDataset *DataSet, const std::vector<TRudeFieldPlace> &Places, int Threads)
        : FDataSet(DataSet), FPlaces(Places), FSimple(AllSimple(Places)), FWanted(Threads)
    {
    }
    ~TRudeRowStorer()
    {
        {
            const std::lock_guard<std::mutex> guard(FLock);
            FStop = true;
        }
        FChanged.notify_all();
        for (std::thread &t : FThreads)
            t.join();
    }
    // The rows whose bytes begin at From of the Size bytes at Data (which stay put until Drain)
    // and end where Ends says; the first is row number FirstRow of the packet.
    void Add(const char *Data, qsizetype Size, int From, int FirstRow, std::vector<TRudeDBListItem *> Rows,
             std::vector<int> Ends)
    {
        FAdded += Rows.size();
        {
            const std::lock_guard<std::mutex> guard(FLock);
            FRuns.push_back({Data, Size, From, FirstRow, std::move(Rows), std::move(Ends)});
        }
        FChanged.notify_all();
        if (FThreads.empty() && FAdded >= cRowsBeforeHelpers)
            StartHelpers();
    }
    // Stores the runs not taken yet on this thread too, then waits until every run handed over
    // is stored.
    void Drain()
    {
        std::unique_lock<std::mutex> guard(FLock);
        while (!FRuns.empty())
            StoreNext(guard);
        FChanged.wait(guard, [this] { return FRuns.empty() && FBusy == 0; });
    }
    // What storing raised, once.
    void Rethrow()
    {
        std::exception_ptr failed;
        {
            const std::lock_guard<std::mutex> guard(FLock);
            failed = std::exchange(FFailed, nullptr);
        }
        if (failed)
            std::rethrow_exception(failed);
    }

    // A reply of a few screens is stored by Drain on the requesting thread: helpers would cost
    // more to start than they save.
    static constexpr size_t cRowsBeforeHelpers = 2000;
    bool HelpersStarted() const { return !FThreads.empty(); }

private:
    void StartHelpers()
    {
        try {
            for (int t = 0; t < FWanted; ++t)
                FThreads.emplace_back([this] { Run(); });
        } catch (...) {
            // Fewer helpers, or none: Drain stores what they do not.
        }
    }
    struct TRun
    {
        const char *Data;
        qsizetype Size;
        int From, FirstRow;
        std::vector<TRudeDBListItem *> Rows;
        std::vector<int> Ends;
    };
    void Run()
    {
        std::unique_lock<std::mutex> guard(FLock);
        for (;;) {
            FChanged.wait(guard, [this] { return FStop || !FRuns.empty(); });
            if (FRuns.empty())
                return;
            StoreNext(guard);
        }
    }
    // Takes the first run waiting (under Guard, counted in FBusy) and stores it without the lock.
    void StoreNext(std::unique_lock<std::mutex> &Guard)
    {
        const TRun run = std::move(FRuns.front());
        FRuns.pop_front();
        ++FBusy;
        StoreRun(Guard, run);
    }
    // One run taken from the queue (counted in FBusy), stored without the lock.
    void StoreRun(std::unique_lock<std::mutex> &Guard, const TRun &Run)
    {
        const bool skip = FFailed != nullptr;
        Guard.unlock();
        std::exception_ptr failed;
        if (!skip) {
            try {
                const QByteArray bytes = QByteArray::fromRawData(Run.Data, Run.Size);
                TRowReader reader(bytes, Run.From);
                int at = Run.From;
                for (size_t r = 0; r < Run.Rows.size(); ++r) {
                    TRudeDBListItem *row = Run.Rows[r];
                    if (FSimple) {
                        // Straight from the row's bytes into its image of zeros, or the general way
                        // with the image cleared again.
                        const int end = StoreSimpleRow(Run.Data, at, int(bytes.size()), FPlaces, row->FData.data());
                        if (end >= 0) {
                            if (end != Run.Ends[r])
                                Damaged("row ends where it was not found to end", Run.FirstRow + int(r));
                            at = end;
                            continue;
                        }
                        std::memset(row->FData.data(), 0, size_t(row->FData.size()));
                        reader.Seek(at);
                    }
                    if (!reader.Next() || reader.Position() != Run.Ends[r])
                        Damaged("row ends where it was not found to end", Run.FirstRow + int(r));
                    Store<true>(FDataSet, row, reader, FPlaces, Run.FirstRow + int(r));
                    at = reader.Position();
                }
            } catch (...) {
                failed = std::current_exception();
            }
        }
        Guard.lock();
        if (failed && !FFailed)
            FFailed = failed;
        if (--FBusy == 0 && FRuns.empty())
            FChanged.notify_all();
    }

    TRudeIOCustomDataset *FDataSet;
    const std::vector<TRudeFieldPlace> &FPlaces;
    const bool FSimple; // every field of a simple form: rows of that form are stored from their bytes
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TRun> FRuns;
    int FBusy = 0; // runs being stored
    bool FStop = false;
    std::exception_ptr FFailed;
    const int FWanted;       // helpers to start once the rows are many
    size_t FAdded = 0;       // rows handed over so far (the requesting thread's count)
    std::vector<std::thread> FThreads;
};

TRudeRowsFeed::TRudeRowsFeed(TRudeIOCustomDataset *DataSet, bool CleanFirst, int DefsItem, int RowsItem, int MinItems,
                             std::function<void(const QByteArray &)> OnDefs)
    : FDataSet(DataSet), FCleanFirst(CleanFirst), FDefsItem(DefsItem), FRowsItem(RowsItem), FMinItems(MinItems),
      FOnDefs(std::move(OnDefs))
{
}

TRudeRowsFeed::~TRudeRowsFeed()
{
    if (FStorer)
        FStorer->Drain();
    TakeBack();
}

void TRudeRowsFeed::TakeBack()
{
    if (!FEngaged)
        return;
    if (FStorer)
        FStorer->Drain(); // nothing may write into a row that goes
    FEngaged = false;
    // The store was empty when the feed began and only the feed added to it since.
    FDataSet->RudeList()->Clear();
    FRows.clear();
    FDataSet->SetLastBookmark(FSavedLastBookmark);
}

void TRudeRowsFeed::GiveUp()
{
    TakeBack();
    FOff = true;
}

void TRudeRowsFeed::Arrived(const char *Message, qint64 Available)
{
    if (FOff || FEnded || !FDataSet)
        return;
    try {
        if (Available < RudeMessageHeaderSize)
            return;
        const std::int32_t declared = ReadLE<std::int32_t>(Message);
        const std::int32_t head = ReadLE<std::int32_t>(Message + 4);
        if (Available < head)
            return;
        // The header and item table are in; the items are read below only as far as they came.
        TRudeMessageReader reader;
        reader.Setup(Message, std::max<qint64>(Available, declared));
        // Rows sent as a wide string are converted as a whole: not read on the way.
        if (reader.Token() == ATDBException || reader.Count() < FMinItems || reader.DataType(FRowsItem) == atWideString) {
            FOff = true;
            return;
        }
        if (!FDefsTaken) {
            if (Available < reader.ItemsOffset() + reader.DataOffSet(FDefsItem) + reader.DataChunkSize(FDefsItem))
                return;
            FDefsTaken = true;
            try {
                if (FOnDefs)
                    FOnDefs(reader.ReadString(FDefsItem));
            } catch (...) {
                FDefsError = std::current_exception();
                FOff = true;
                return;
            }
        }
        const qint64 begin = reader.ItemsOffset() + reader.DataOffSet(FRowsItem);
        const qint64 size = reader.DataChunkSize(FRowsItem);
        if (Available <= begin)
            return;
        if (!FEngaged && !Engage())
            return;
        FRowsSize = size;
        const qint64 have = std::min<qint64>(Available - begin, size);
        const QByteArray rows = QByteArray::fromRawData(Message + begin, qsizetype(have));
        ReadRows(rows, have == size);
    } catch (...) {
        GiveUp();
    }
}

bool TRudeRowsFeed::Engage()
{
    TRudeDBList *list = FDataSet->RudeList();
    if (!list || list->Count() != 0) {
        FOff = true;
        return false;
    }
    FPlaces = Places(list);
    for (const TRudeFieldPlace &p : FPlaces)
        if (!InImageAlone(p.Type)) {
            FOff = true;
            return false;
        }
    FSavedLastBookmark = FDataSet->LastBookmark();
    // Two helpers beside this thread keep up with a reply on loopback; fewer cores, fewer.
    static const int Cores = int(std::max(1u, std::thread::hardware_concurrency()));
    FStorer = std::make_unique<TRudeRowStorer>(FDataSet, FPlaces, std::min(2, Cores - 1));
    FEngaged = true;
    if (FCleanFirst) {
        // What the plain unpack does first; on an empty list only the last bookmark changes,
        // and that is put back if the rows are taken back.
        FDataSet->Indexes()->SetPosition(-1);
        FDataSet->SetLastBookmark(0);
        FDataSet->Indexes()->Rebuild();
    }
    return true;
}

bool TRudeRowsFeed::ReadFewRowsHere(const QByteArray &Rows)
{
    // Only the whole rows item of a reply of a few screens, none of whose rows was read yet: the
    // first row's size tells how many there are.
    if (!FRows.empty() || FStorer->HelpersStarted())
        return false;
    TRowReader probe(Rows, FPos, true);
    if (!probe.Skip())
        return false;
    const qint64 guess = (Rows.size() - FPos) / std::max(1, probe.Position() - FPos) + 1;
    if (guess >= qint64(TRudeRowStorer::cRowsBeforeHelpers))
        return false;
    // One pass: each row is read, checked and stored as it is found; a row of the simple form
    // straight from its bytes (into a row image of zeros here, copied into the row made for it).
    TRudeDBList *list = FDataSet->RudeList();
    list->SetCapacity(int(guess * 21 / 20 + 1));
    const bool simple = AllSimple(FPlaces) && list->FBufferSize > 0;
    std::vector<char> image(simple ? size_t(list->FBufferSize) : 0);
    const char *bytes = Rows.constData();
    const int size = int(Rows.size());
    TRowReader reader(Rows, FPos, true);
    const auto newRow = [&] {
        TRudeDBListItem *row = list->AppendRow(std::max(list->Count(), FDataSet->LastBookmark()) + 1);
        FRows.push_back(row);
        FDataSet->SetLastBookmark(std::max(FDataSet->LastBookmark(), row->FBookMark));
        return row;
    };
    for (;;) {
        if (simple) {
            const int end = StoreSimpleRow(bytes, FPos, size, FPlaces, image.data());
            if (end >= 0) {
                TRudeDBListItem *row = newRow();
                std::memcpy(row->FData.data(), image.data(), size_t(std::min<qsizetype>(row->FData.size(), list->FBufferSize)));
                FPos = end;
            }
            std::memset(image.data(), 0, image.size());
            if (end >= 0)
                continue;
        }
        reader.Seek(FPos);
        if (!reader.Next())
            break;
        TRudeDBListItem *row = newRow();
        Store<true>(FDataSet, row, reader, FPlaces, int(FRows.size()) - 1);
        FPos = reader.Position();
    }
    FEnded = true;
    return true;
}

void TRudeRowsFeed::ReadRows(const QByteArray &Rows, bool Final)
{
    if (Final && ReadFewRowsHere(Rows))
        return;
    TRudeDBList *list = FDataSet->RudeList();
    TRowReader reader(Rows, FPos, Final);
    // This thread finds the rows and makes them; the values are checked and go into the rows on
    // helper threads, a run of rows at a time (this thread helps when it waits for them). Every
    // run is done before this returns: the bytes are only lent. A damaged row anywhere makes the
    // feed give up, and the plain way finds it again.
    std::vector<TRudeDBListItem *> run;
    std::vector<int> ends;
    int runFrom = FPos, runFirst = int(FRows.size());
    const auto hand = [&] {
        if (run.empty())
            return;
        FStorer->Add(Rows.constData(), Rows.size(), runFrom, runFirst, std::move(run), std::move(ends));
        run = {};
        ends = {};
    };
    try {
        while (reader.Skip()) {
            TRudeDBListItem *row = list->AppendRow(std::max(list->Count(), FDataSet->LastBookmark()) + 1);
            FRows.push_back(row);
            FDataSet->SetLastBookmark(std::max(FDataSet->LastBookmark(), row->FBookMark));
            if (FRows.size() == 1 && FRowsSize > 0) {
                // Room for about as many rows as the first one's size says there are.
                const qint64 guess = FRowsSize / (reader.Position() - FPos) * 21 / 20 + 1;
                list->SetCapacity(int(std::min<qint64>(guess, 1 << 22)));
            }
            if (run.empty()) {
                runFrom = FPos;
                runFirst = int(FRows.size()) - 1;
            }
            run.push_back(row);
            ends.push_back(reader.Position());
            FPos = reader.Position();
            if (run.size() >= 512)
                hand();
        }
        hand();
    } catch (...) {
        FStorer->Drain(); // the rows may be taken back only when nothing writes into them
        throw;
    }
    FStorer->Drain();
    FStorer->Rethrow();
    if (!reader.Incomplete())
        FEnded = true;
}

void TRudeRowsFeed::RethrowDefs()
{
    if (FDefsError)
        std::rethrow_exception(FDefsError);
}

void TRudeRowsFeed::Finish(const QByteArray &Packed)
{
    // A reply read whole before anything was fed (a small one) goes the feed's way too: its rows
    // are read once, where the plain way reads them once to check and again to store.
    if (!FEngaged && !FOff && !FEnded && FDataSet) {
        try {
            Engage();
        } catch (...) {
            GiveUp();
        }
    }
    if (FEngaged && !FOff && !FEnded) {
        try {
            FRowsSize = Packed.size();
            ReadRows(Packed, true);
        } catch (...) {
            GiveUp();
        }
    }
    if (!FEngaged || FOff) {
        // Damage, or rows the feed does not take: the plain way, which raises what it finds.
        TakeBack();
        FOff = true;
        RudeUnPackDataSet(FCleanFirst, Packed, FDataSet);
        return;
    }
    FEngaged = false; // the rows are the dataset's now
    FStorer.reset();
    if (FDataSet->Indexes()->Count() > 0) // no index: nothing to tell (a dataset being opened)
        for (TRudeDBListItem *row : FRows) {
            FDataSet->Indexes()->RecordInserting(row);
            FDataSet->Indexes()->RecordInserted(row);
        }
    FRows.clear();
}
