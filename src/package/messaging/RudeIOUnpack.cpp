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
// came. Places rather than copies: a packet of many rows is parsed without an allocation a value.
struct TToken
{
    enum TKind : std::uint8_t { Text, Double, Currency, Memo, StringMemo } Kind = Text;
    int Begin = 0, Len = 0; // Text: the bytes as they came (3 alone means null)
    double Value = 0;       // Double, Currency (as a double)
    int Entry = -1;         // Memo, StringMemo: index into the packet's memo list
};

struct TMemo
{
    int Begin, Len;
    bool Utf8;
};

struct TParsed
{
    const QByteArray *S = nullptr;
    std::vector<TToken> Tokens;
    std::vector<TMemo> Memos;
    std::vector<int> RowStarts; // first token of each row; one more entry ends the last row

    int Rows() const { return int(RowStarts.size()) - 1; }
    int TokenCount(int Row) const { return RowStarts[size_t(Row) + 1] - RowStarts[size_t(Row)]; }
    const TToken *Token(int Row, int Field) const
    {
        return Field < TokenCount(Row) ? &Tokens[size_t(RowStarts[size_t(Row)] + Field)] : nullptr;
    }
    QByteArray Text(const TToken &T) const { return QByteArray::fromRawData(S->constData() + T.Begin, T.Len); }
    bool IsEmpty(const TToken *T) const
    {
        return !T || (T->Kind == TToken::Text && (T->Len == 0 || (T->Len == 1 && S->at(T->Begin) == '\x03')));
    }
    QByteArray MemoBytes(int Entry) const
    {
        const TMemo &m = Memos[size_t(Entry)];
        return QByteArray::fromRawData(S->constData() + m.Begin, m.Len);
    }
};

QByteArray Utf16Bytes(const QString &S)
{
    QByteArray b(S.size() * 2, '\0');
    for (int i = 0; i < S.size(); ++i)
        WriteLE<std::uint16_t>(b.data() + 2 * i, S.at(i).unicode());
    return b;
}

std::int32_t Length(const QByteArray &S, int At)
{
    if (At + 5 > S.size())
        Damaged("length runs past the end");
    const std::int32_t len = ReadLE<std::int32_t>(S.constData() + At + 1);
    if (len > S.size() - (At + 5))
        Damaged("value runs past the end");
    return len;
}

// Parses every row; stops at a row that reads NULL. Nothing is stored here.
TParsed Parse(const QByteArray &S)
{
    TParsed p;
    p.S = &S;
    p.RowStarts.push_back(0);
    int rowTokens = 0;
    TToken cur;
    cur.Begin = 0;
    auto addMemo = [&](int At, std::int32_t Len, bool Utf8) {
        p.Memos.push_back(TMemo{At + 5, Len, Utf8});
        return int(p.Memos.size()) - 1;
    };
    int i = 0;
    const int n = int(S.size());
    while (i < n) {
        const char c = S.at(i);
        switch (c) {
        case 5:
        case 9:
            if (i + 9 > n)
                Damaged("number runs past the end");
            if (c == 5) {
                cur.Kind = TToken::Double;
                cur.Value = ReadLE<double>(S.constData() + i + 1); // the 8 bytes as they are, no text
            } else {
                cur.Kind = TToken::Currency;
                cur.Value = double(ReadLE<std::int64_t>(S.constData() + i + 1)) / 10000.0;
            }
            i += 9;
            break;
        case 6:
        case 12: {
            const std::int32_t len = Length(S, i);
            if (len > 0) {
                cur.Kind = TToken::Memo;
                cur.Entry = addMemo(i, len, c == 12);
                i += 5 + len;
            } else {
                i += 5;
            }
            break;
        }
        case 11:
        case 13: {
            const std::int32_t len = Length(S, i);
            if (len < 0)
                Damaged("negative string length");
            cur.Kind = TToken::StringMemo;
            cur.Entry = addMemo(i, len, c == 13);
            i += 5 + len;
            break;
        }
        case 2:
            p.Tokens.push_back(cur);
            ++rowTokens;
            cur = TToken();
            cur.Begin = ++i;
            break;
        case 4:
            if (rowTokens == 0 && cur.Kind == TToken::Text && cur.Len == 4 && S.mid(cur.Begin, 4) == "NULL")
                return p;
            p.RowStarts.push_back(int(p.Tokens.size()));
            rowTokens = 0;
            cur = TToken();
            cur.Begin = ++i;
            break;
        default:
            if (cur.Kind == TToken::Text) {
                if (cur.Len == 0)
                    cur.Begin = i;
                if (cur.Begin + cur.Len == i)
                    ++cur.Len;
                else
                    Damaged("text split by a tagged value");
            }
            ++i;
            break;
        }
    }
    // An unfinished row at the end is not a row: its tokens are dropped.
    p.Tokens.resize(size_t(p.RowStarts.back()));
    return p;
}

bool IsStringType(TZpFieldType T) { return T == ftString || T == ftFixedChar || T == ftWideString; }
bool IsDateType(TZpFieldType T) { return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp; }

double NumberOf(const TParsed &P, const TToken *T)
{
    if (!T)
        return 0;
    if (T->Kind == TToken::Double || T->Kind == TToken::Currency)
        return T->Value;
    return P.IsEmpty(T) || T->Kind != TToken::Text ? 0 : StringToDouble(P.Text(*T));
}

// A string value must name an entry of the memo list; a date must split into day and time.
void Check(const TParsed &P, const TRudeFieldList *Fields)
{
    for (int r = 0; r < P.Rows(); ++r)
        for (int f = 0; f < Fields->Count() && f < P.TokenCount(r); ++f) {
            const TToken *t = P.Token(r, f);
            const TZpFieldType type = Fields->GetFieldItem(f)->FFieldType;
            if (IsDateType(type)) {
                // Day 1 of year 1 to the last day of 9999.
                const double d = NumberOf(P, t);
                if (!(d >= -693593.0 && d < 2958466.0))
                    Damaged("date out of range", r, f);
            }
            if (IsStringType(type) && !P.IsEmpty(t) && t->Kind != TToken::StringMemo && t->Kind != TToken::Memo)
                Damaged("string value without its text", r, f);
        }
}

QString EntryText(const TParsed &P, int Entry)
{
    const QByteArray b = P.MemoBytes(Entry);
    return P.Memos[size_t(Entry)].Utf8 ? RudeUTF8Decode(b) : FromAnsi(b);
}

void Store(TRudeIOCustomDataset *DS, TRudeDBListItem *Row, const TParsed &P, int R)
{
    const TRudeFieldList *fields = DS->RudeList()->FFieldList;
    for (int f = 0; f < fields->Count(); ++f) {
        const TToken *t = P.Token(R, f);
        const bool isNull = P.IsEmpty(t);
        const QByteArray text = !isNull && t->Kind == TToken::Text ? P.Text(*t) : QByteArray();
        const TZpFieldType type = fields->GetFieldItem(f)->FFieldType;
        switch (type) {
        case ftString:
        case ftFixedChar:
            if (isNull)
                Row->PutRawByteString(f, QByteArray(), true);
            else if (P.Memos[size_t(t->Entry)].Utf8)
                Row->PutRawByteString(f, ToAnsi(EntryText(P, t->Entry)), false);
            else
                Row->PutRawByteString(f, P.MemoBytes(t->Entry), false); // already ANSI
            break;
        case ftWideString:
            Row->PutString(f, isNull ? QString() : EntryText(P, t->Entry), isNull);
            break;
        case ftSmallint:
        case ftWord:
            Row->PutWord(f, std::uint16_t(StringToInteger(text)), isNull);
            break;
        case ftInteger:
        case ftAutoInc:
            Row->PutInteger(f, StringToInteger(text), isNull);
            break;
        case ftBoolean:
            Row->PutBoolean(f, text == "1" ? -1 : 0, isNull);
            break;
        case ftFloat:
        case ftCurrency:
            Row->PutDouble(f, NumberOf(P, t), isNull);
            break;
        case ftDate:
        case ftDateTime:
        case ftTime: {
            const double dt = NumberOf(P, t);
            char v[8] = {};
            if (dt != 0) {
                const TTimeStamp ts = DateTimeToTimeStamp(dt);
                if (type == ftDate)
                    WriteLE<std::int32_t>(v, ts.Date);
                else if (type == ftTime)
                    WriteLE<std::int32_t>(v, ts.Time);
                else
                    WriteLE<double>(v, TimeStampToMSecs(ts));
            }
            if (type == ftTime)
                Row->PutInteger(f, ReadLE<std::int32_t>(v), isNull);
            else
                Row->PutBytes(f, QByteArray::fromRawData(v, 8), isNull);
            break;
        }
        case ftLargeint:
            Row->PutLargeInteger(f, StringToInt64(text), isNull);
            break;
        case ftTimeStamp: {
            const double dt = NumberOf(P, t);
            Row->PutTimeStamp(f, dt == 0 ? TSQLTimeStamp() : DateTimeToSQLTimeStamp(dt), isNull);
            break;
        }
        case ftBytes:
        case ftVarBytes:
            if (!t || t->Entry < 0)
                Row->SetNullFlag(f, true);
            else
                Row->PutStringBlob(f, P.MemoBytes(t->Entry), false);
            break;
        case ftBlob:
        case ftMemo:
        case ftFmtMemo:
        case ftTypedBinary:
        case ftOraBlob:
        case ftOraClob:
        case ftWideMemo: {
            if (!t || t->Entry < 0) {
                Row->PutInteger(f, 0, true);
                break;
            }
            QByteArray content = P.MemoBytes(t->Entry);
            if (P.Memos[size_t(t->Entry)].Utf8)
                content = type == ftWideMemo ? Utf16Bytes(RudeUTF8Decode(content)) : ToAnsi(RudeUTF8Decode(content));
            else if (type == ftWideMemo)
                content = Utf16Bytes(FromAnsi(content));
            else
                content.detach(); // the list keeps it after the packet is gone
            if (content.isEmpty())
                break;
            Row->PutInteger(f, DS->BlobList()->AddBlobAutoInc(content, f + 1), false);
            break;
        }
        default:
            break;
        }
    }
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
    const TParsed rows = Parse(Packed);
    if (DataSet->RudeList())
        Check(rows, DataSet->RudeList()->FFieldList);
    if (CleanFirst && DataSet->RudeList()) {
        DataSet->RudeList()->Clear();
        DataSet->SetLastBookmark(0);
        DataSet->Indexes()->Rebuild();
    }
    if (!DataSet->RudeList()) {
        DataSet->RudeFieldCreate();
        DataSet->SetDisposeOnClose();
        Check(rows, DataSet->RudeList()->FFieldList);
    }
    TRudeDBList *list = DataSet->RudeList();
    list->SetCapacity(list->Count() + rows.Rows());
    for (int r = 0; r < rows.Rows(); ++r) {
        // Normally the row count + 1; after rows were deleted that number may be taken.
        TRudeDBListItem *row = list->AppendRow(std::max(list->Count(), DataSet->LastBookmark()) + 1);
        DataSet->Indexes()->RecordInserting(row);
        Store(DataSet, row, rows, r);
        DataSet->Indexes()->RecordInserted(row);
        // Rows added later through the dataset must not reuse these bookmarks.
        DataSet->SetLastBookmark(std::max(DataSet->LastBookmark(), row->FBookMark));
    }
}
