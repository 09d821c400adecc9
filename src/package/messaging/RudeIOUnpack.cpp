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

// One value of a row: its text, or a tagged binary value kept as it came.
struct TToken
{
    enum TKind : std::uint8_t { Text, Double, Currency, Memo, StringMemo } Kind = Text;
    QByteArray Bytes;  // Text: the bytes as they came (3 alone means null)
    double Value = 0;  // Double, Currency (as a double)
    std::int64_t Scaled = 0;
    int Entry = -1;    // Memo, StringMemo: index into the row's memo list
    bool IsEmpty() const { return Kind == Text && (Bytes.isEmpty() || Bytes == "\x03"); }
};

struct TParsedRow
{
    std::vector<TToken> Tokens;
    std::vector<QByteArray> Memos; // raw bytes as sent
    std::vector<bool> Utf8;        // entry came as UTF-8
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
std::vector<TParsedRow> Parse(const QByteArray &S)
{
    std::vector<TParsedRow> rows;
    TParsedRow row;
    TToken cur;
    auto addMemo = [&](int At, std::int32_t Len, bool Utf8) {
        row.Memos.push_back(S.mid(At + 5, Len));
        row.Utf8.push_back(Utf8);
        return int(row.Memos.size()) - 1;
    };
    int i = 0;
    const int n = int(S.size());
    while (i < n) {
        const char c = S.at(i);
        switch (c) {
        case 5:
        case 9: {
            if (i + 9 > n)
                Damaged("number runs past the end");
            const QByteArray tagged = S.mid(i, 9);
            if (c == 5) {
                cur.Kind = TToken::Double;
                cur.Value = RudeStringFloat(tagged); // the 8 bytes as they are: no trip through text
            } else {
                cur.Kind = TToken::Currency;
                cur.Scaled = ReadLE<std::int64_t>(S.constData() + i + 1);
                cur.Value = double(cur.Scaled) / 10000.0;
            }
            i += 9;
            break;
        }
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
            row.Tokens.push_back(std::move(cur));
            cur = TToken();
            ++i;
            break;
        case 4:
            if (row.Tokens.empty() && cur.Kind == TToken::Text && cur.Bytes == "NULL")
                return rows;
            rows.push_back(std::move(row));
            row = TParsedRow();
            cur = TToken();
            ++i;
            break;
        default:
            cur.Bytes.append(c);
            ++i;
            break;
        }
    }
    return rows; // an unfinished row at the end is not a row
}

QString EntryText(const TParsedRow &R, int Entry)
{
    return R.Utf8[size_t(Entry)] ? RudeUTF8Decode(R.Memos[size_t(Entry)]) : FromAnsi(R.Memos[size_t(Entry)]);
}

bool IsStringType(TZpFieldType T) { return T == ftString || T == ftFixedChar || T == ftWideString; }
bool IsDateType(TZpFieldType T) { return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp; }
double NumberOf(const TToken &T);

// A string value must name an entry of its row's memo list.
void Check(const std::vector<TParsedRow> &Rows, const TRudeFieldList *Fields)
{
    for (size_t ri = 0; ri < Rows.size(); ++ri)
        for (int f = 0; f < Fields->Count() && f < int(Rows[ri].Tokens.size()); ++f) {
            const TParsedRow &r = Rows[ri];
            const TToken &t = r.Tokens[size_t(f)];
            const TZpFieldType type = Fields->GetFieldItem(f)->FFieldType;
            if (IsDateType(type)) {
                // Day 1 of year 1 to the last day of 9999: nothing else splits into a date.
                const double d = NumberOf(t);
                if (!(d >= -693593.0 && d < 2958466.0))
                    Damaged("date out of range", int(ri), f);
            }
            if (!IsStringType(type) || t.IsEmpty())
                continue;
            if (t.Kind != TToken::StringMemo && t.Kind != TToken::Memo)
                Damaged("string value without its text", int(ri), f);
        }
}

double NumberOf(const TToken &T)
{
    if (T.Kind == TToken::Double || T.Kind == TToken::Currency)
        return T.Value;
    return T.IsEmpty() ? 0 : StringToDouble(T.Bytes);
}

void Store(TRudeIOCustomDataset *DS, TRudeDBListItem *Row, const TParsedRow &R)
{
    const TRudeFieldList *fields = DS->RudeList()->FFieldList;
    static const TToken none;
    for (int f = 0; f < fields->Count(); ++f) {
        const TToken &t = f < int(R.Tokens.size()) ? R.Tokens[size_t(f)] : none;
        const bool isNull = t.IsEmpty();
        const QByteArray text = t.Kind == TToken::Text && !isNull ? t.Bytes : QByteArray();
        switch (fields->GetFieldItem(f)->FFieldType) {
        case ftString:
        case ftFixedChar:
            Row->PutRawByteString(f, isNull ? QByteArray() : ToAnsi(EntryText(R, t.Entry)), isNull);
            break;
        case ftWideString:
            Row->PutString(f, isNull ? QString() : EntryText(R, t.Entry), isNull);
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
            Row->PutDouble(f, NumberOf(t), isNull);
            break;
        case ftDate:
        case ftDateTime:
        case ftTime: {
            const double dt = NumberOf(t);
            QByteArray v(8, '\0');
            if (dt != 0) {
                const TTimeStamp ts = DateTimeToTimeStamp(dt);
                const TZpFieldType ft = fields->GetFieldItem(f)->FFieldType;
                if (ft == ftDate)
                    WriteLE<std::int32_t>(v.data(), ts.Date);
                else if (ft == ftTime)
                    WriteLE<std::int32_t>(v.data(), ts.Time);
                else
                    WriteLE<double>(v.data(), TimeStampToMSecs(ts));
            }
            if (fields->GetFieldItem(f)->FFieldType == ftTime)
                Row->PutInteger(f, ReadLE<std::int32_t>(v.constData()), isNull);
            else
                Row->PutBytes(f, v, isNull);
            break;
        }
        case ftLargeint:
            Row->PutLargeInteger(f, StringToInt64(text), isNull);
            break;
        case ftTimeStamp: {
            const double dt = NumberOf(t);
            Row->PutTimeStamp(f, dt == 0 ? TSQLTimeStamp() : DateTimeToSQLTimeStamp(dt), isNull);
            break;
        }
        case ftBytes:
        case ftVarBytes:
            if (t.Entry < 0)
                Row->SetNullFlag(f, true);
            else
                Row->PutStringBlob(f, R.Memos[size_t(t.Entry)], false);
            break;
        case ftBlob:
        case ftMemo:
        case ftFmtMemo:
        case ftTypedBinary:
        case ftOraBlob:
        case ftOraClob:
        case ftWideMemo: {
            if (t.Entry < 0) {
                Row->PutInteger(f, 0, true);
                break;
            }
            QByteArray content = R.Memos[size_t(t.Entry)];
            if (R.Utf8[size_t(t.Entry)])
                content = fields->GetFieldItem(f)->FFieldType == ftWideMemo
                              ? Utf16Bytes(RudeUTF8Decode(content))
                              : ToAnsi(RudeUTF8Decode(content));
            else if (fields->GetFieldItem(f)->FFieldType == ftWideMemo)
                content = Utf16Bytes(FromAnsi(content));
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
    const std::vector<TParsedRow> rows = Parse(Packed);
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
    list->SetCapacity(list->Count() + int(rows.size()));
    for (const TParsedRow &r : rows) {
        // Normally the row count + 1; after rows were deleted that number may be taken.
        TRudeDBListItem *row = list->AppendRow(std::max(list->Count(), DataSet->LastBookmark()) + 1);
        DataSet->Indexes()->RecordInserting(row);
        Store(DataSet, row, r);
        DataSet->Indexes()->RecordInserted(row);
        // Rows added later through the dataset must not reuse these bookmarks.
        DataSet->SetLastBookmark(std::max(DataSet->LastBookmark(), row->FBookMark));
    }
}
