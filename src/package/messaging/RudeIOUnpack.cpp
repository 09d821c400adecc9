#include "package/messaging/RudeIOUnpack.h"

#include "package/messaging/RudeIODataset.h"
#include "package/messaging/RudeIOStrUtil.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"
#include "platform/SqlTimSt.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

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
    // From the start of the packet, or from a row's first byte.
    explicit TRowReader(const QByteArray &Packed, int From = 0) : S(Packed), Pos(From) {}
    // Where the next row begins.
    int Position() const { return Pos; }

    // The next row into Tokens and Memos; false when the rows are over. EReadError for damage.
    bool Next()
    {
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
                if (i + 9 > n)
                    Damaged("number runs past the end");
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
                while (i < n && !IsSpecial(d[i]))
                    ++i;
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
        Pos = n;
        return false; // an unfinished row at the end is not a row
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

private:
    static bool IsSpecial(char C)
    {
        // 2, 4 end values and rows; 5, 6, 9, 11, 12, 13 start tagged values.
        constexpr std::uint32_t Mask = (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 9) | (1u << 11) |
                                       (1u << 12) | (1u << 13);
        return std::uint8_t(C) < 32 && (Mask >> std::uint8_t(C) & 1u);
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
    std::vector<TToken> Tokens;
    std::vector<TMemo> Memos;
};

QByteArray Utf16Bytes(const QString &S)
{
    QByteArray b(S.size() * 2, '\0');
    for (int i = 0; i < S.size(); ++i)
        WriteLE<std::uint16_t>(b.data() + 2 * i, S.at(i).unicode());
    return b;
}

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

// A string value must name an entry of the memo list; a date must split into day and time.
void Check(const TRowReader &R, const std::vector<TZpFieldType> &Types, int Row)
{
    for (int f = 0; f < int(Types.size()) && f < R.TokenCount(); ++f) {
        const TToken *t = R.Token(f);
        const TZpFieldType type = Types[size_t(f)];
        if (IsDateType(type)) {
            // Day 1 of year 1 to the last day of 9999.
            const double d = NumberOf(R, t);
            if (!(d >= -693593.0 && d < 2958466.0))
                Damaged("date out of range", Row, f);
        }
        if (IsStringType(type) && !R.IsEmpty(t) && t->Kind != TToken::StringMemo && t->Kind != TToken::Memo)
            Damaged("string value without its text", Row, f);
    }
}

// Reads the whole packet without storing anything: a damaged packet raises here, before the
// dataset is touched. Answers the number of rows; Starts (when given) gets where each begins.
int Validate(const QByteArray &Packed, const TRudeFieldList *Fields, std::vector<int> *Starts = nullptr)
{
    std::vector<TZpFieldType> types;
    for (int f = 0; Fields && f < Fields->Count(); ++f)
        types.push_back(Fields->GetFieldItem(f)->FFieldType);
    TRowReader reader(Packed);
    if (Starts)
        Starts->clear();
    int rows = 0;
    for (int at = reader.Position(); reader.Next(); at = reader.Position()) {
        Check(reader, types, rows);
        if (Starts)
            Starts->push_back(at);
        ++rows;
    }
    return rows;
}

bool IsAscii(const char *P, int Len)
{
    for (int i = 0; i < Len; ++i)
        if (std::uint8_t(P[i] - 1) >= 0x7F) // 1 .. 127
            return false;
    return true;
}

// Where each field's value goes in a row image, worked out once a packet. A new row's image
// is all zeros (null, empty), so storing a value is a copy and setting its bit.
struct TFieldPlace
{
    TZpFieldType Type;
    int Offset, Width; // the area, cut to the image as the typed put operations cut it
    int NullByte;      // -1: no bitmap for the field
    std::uint8_t NullBit;
};

std::vector<TFieldPlace> Places(const TRudeDBList *List)
{
    std::vector<TFieldPlace> places;
    const TRudeFieldList *fields = List->FFieldList;
    for (int f = 0; f < fields->Count(); ++f) {
        const TRudeFieldItem *item = fields->GetFieldItem(f);
        TFieldPlace p;
        p.Type = item->FFieldType;
        p.Offset = item->FOffset;
        p.Width = item->FFieldType == ftWideString ? 2 * item->FFieldSize : item->FFieldSize;
        if (p.Offset + p.Width > List->FBufferSize)
            p.Width = std::max(0, List->FBufferSize - p.Offset);
        const int word = List->FStartNull + 4 * (f / 32);
        const int bit = List->AdjustFieldNullOffset(f) & 31;
        p.NullByte = word >= 0 && word + 4 <= List->FBufferSize ? word + bit / 8 : -1;
        p.NullBit = std::uint8_t(1u << (bit % 8));
        places.push_back(p);
    }
    return places;
}

class TRowWriter
{
public:
    TRowWriter(TRudeDBListItem *Row, const TFieldPlace &Place) : FImage(Row->FData.data()), FPlace(Place) {}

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
        for (int i = 0; i < chars; ++i)
            WriteLE<std::uint16_t>(FImage + FPlace.Offset + 2 * i, std::uint16_t(std::uint8_t(Bytes[i])));
        Put(nullptr, 0, IsNull);
    }

private:
    char *FImage;
    const TFieldPlace &FPlace;
};

QString EntryText(const TRowReader &R, int Entry)
{
    const QByteArray b = R.MemoBytes(Entry);
    return R.Memo(Entry).Utf8 ? RudeUTF8Decode(b) : FromAnsi(b);
}

void Store(TRudeIOCustomDataset *DS, TRudeDBListItem *Row, const TRowReader &R, const std::vector<TFieldPlace> &Places)
{
    for (int f = 0; f < int(Places.size()); ++f) {
        const TFieldPlace &place = Places[size_t(f)];
        const TRowWriter out(Row, place);
        const TToken *t = R.Token(f);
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

// A packet of many rows: the rows are made in order (bookmarks, allocations), their images filled
// by a few threads at once, each from its share of the row starts, and the indexes told of them in
// order. Only for values that go into the row image alone. False when the packet is stored the
// plain way.
bool StoreInParallel(TRudeIOCustomDataset *DS, const QByteArray &Packed, const std::vector<int> &Starts,
                     const std::vector<TFieldPlace> &Places)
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
    for (const TFieldPlace &p : Places)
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
    int start = 0;
    for (int end = int(Defs.indexOf('\x04')); end >= 0; start = end + 1, end = int(Defs.indexOf('\x04', start))) {
        const QByteArray piece = Defs.mid(start, end - start) + '\x02';
        const QByteArray name = TokenCount(piece, 0, 2);
        int type = StringToInteger(TokenCount(piece, 1, 2));
        if (type == ftFixedChar || type < 1)
            type = ftString;
        if (type >= ZpFieldTypeCount)
            Damaged("unknown field type");
        int size = StringToInteger(TokenCount(piece, 2, 2));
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
    const std::vector<TFieldPlace> places = Places(list);
    list->SetCapacity(list->Count() + rows);
    if (StoreInParallel(DataSet, Packed, starts, places))
        return;
    TRowReader reader(Packed);
    while (reader.Next()) {
        // Normally the row count + 1; after rows were deleted that number may be taken.
        TRudeDBListItem *row = list->AppendRow(std::max(list->Count(), DataSet->LastBookmark()) + 1);
        DataSet->Indexes()->RecordInserting(row);
        Store(DataSet, row, reader, places);
        DataSet->Indexes()->RecordInserted(row);
        // Rows added later through the dataset must not reuse these bookmarks.
        DataSet->SetLastBookmark(std::max(DataSet->LastBookmark(), row->FBookMark));
    }
}
