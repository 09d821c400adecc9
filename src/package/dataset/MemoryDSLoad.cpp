// Loading from and saving to other datasets, copying the structure, and the client filter
// program that decides which source rows a filtered load takes.
#include "package/dataset/MemoryDS.h"

#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/foundation/ZpStrUtils.h"
#include "package/foundation/ZpUStr.h"
#include "platform/CodePage.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

const QString NotEditingToCopy = QStringLiteral("Dataset not in edit or insert mode");
constexpr int MaxFilterStack = 16; // entries, the false sentinel included

[[noreturn]] void Malformed()
{
    throw EMemoryDS(QStringLiteral("Malformed filter program!"));
}

template <typename T>
bool Compare(T v, T x, int C)
{
    switch (C) {
    case 1: return v == x;
    case 2: return v != x;
    case 3: return v > x;
    case 4: return v >= x;
    case 5: return v < x;
    case 6: return v <= x;
    default: return false;
    }
}

bool IsNumericOrDate(TZpFieldType t)
{
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftDate: case ftTime:
    case ftDateTime:
        return true;
    default:
        return false;
    }
}

} // namespace

// One program, decoded on first use within a load: the source's structure cannot change while
// a load runs, so names are resolved and operands decoded once instead of per row.
struct TMemoryDS::TFilterProgram
{
    struct TCond
    {
        TZpField *Field = nullptr;
        uint8_t Tag = 0;
        int V = 0;
        uint8_t C = 0;
        uint8_t F = 0;
        int32_t Int = 0;
        double Float = 0;
        int64_t Curr = 0;
        double Start = 0, End = 0;
        QString Text;
        std::vector<char> Ops; // operators following the condition
        // Reading straight from the rows of an in-memory source.
        int SlotIndex = -1;     // the source field's slot, -1 for none
        bool ByteContains = false; // case-sensitive (not) contains on 8-bit text, operand below
        QByteArray AnsiText;
        // (Not) contains without case or accents on 8-bit text: each byte's character folded as
        // the text comparison folds it (0: the byte folds to more than one character, and the
        // row takes the text comparison), and the folded operand.
        bool ByteFolded = false;
        // Starts with (or not) on 8-bit text: the first bytes folded as above and compared with
        // the folded operand, which holds ASCII letters and digits only.
        bool ByteFoldedStarts = false;
        std::array<char16_t, 256> Fold{};
        QString FoldedText;
        // Reading through a source's field: the value in its native form, into a buffer kept
        // for the whole load.
        enum TRead : uint8_t { rdField, rdAnsi, rdInt, rdFloat };
        TRead Read = rdField;
        QByteArray Buf;
    };
    std::vector<TCond> Conds;
    // A program that only ands its conditions: their order of evaluation, cheap ones first, so
    // that a row stops at its first failed condition (empty for any other program).
    std::vector<int> AndOrder;
    bool Decoded = false;
    bool Direct = false; // every condition can be answered from a source row's stored values
};

namespace {

void DecodeProgram(const QByteArray &P, TZpDataSet *Source, std::vector<TMemoryDS::TFilterProgram::TCond> &Out);

} // namespace

namespace {

// Pushes a condition's result and applies the operators that follow it.
void Push(bool *Stack, int &Top, bool Result, const std::vector<char> &Ops)
{
    if (Top + 1 >= MaxFilterStack)
        throw EMemoryDS(QStringLiteral("Filter program too deep!"));
    Stack[++Top] = Result;
    for (char op : Ops) {
        if (Top == 0)
            Malformed(); // an operator with nothing to combine but the sentinel
        const bool popped = Stack[Top--];
        if (op == '&')
            Stack[Top] = Stack[Top] && popped;
        else if (op == '|')
            Stack[Top] = Stack[Top] || popped;
    }
}

// The folding table of a (not) contains condition without case or accents: each byte's
// character as TextCondition would see it (a single-byte code page turns each byte into one
// character, and neither the accent table nor the Czech upper case looks at neighbours).
void PrepareFoldTable(TMemoryDS::TFilterProgram::TCond &c)
{
    const bool ci = c.F & 1;
    for (int b = 1; b < 256; ++b) {
        const char ch = char(b);
        QString s = FromAnsi(QByteArrayView(&ch, 1));
        if (c.F & 2)
            s = RemoveCzAccents(s);
        if (ci)
            s = ZpLocaleUpper(s);
        c.Fold[size_t(b)] = s.size() == 1 ? s.at(0).unicode() : 0;
    }
    c.FoldedText = ci ? ZpLocaleUpper(c.Text) : c.Text;
}

void PrepareFold(TMemoryDS::TFilterProgram::TCond &c)
{
    PrepareFoldTable(c);
    c.ByteFolded = true;
}

bool IsAsciiAlnum(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

// A starts-with condition is compared by collation, whose equality is plain equality only for
// text of ASCII letters and digits: the folded bytes answer when the operand and the compared
// beginning are such text.
void PrepareFoldStarts(TMemoryDS::TFilterProgram::TCond &c)
{
    PrepareFoldTable(c);
    c.ByteFoldedStarts = std::all_of(c.FoldedText.cbegin(), c.FoldedText.cend(),
                                     [](QChar ch) { return IsAsciiAlnum(ch.unicode()); });
}

// Answers a folded (not) starts with on the 8-bit text of n bytes; false when the text
// comparison must decide (a byte of the beginning folds to anything but a letter or digit, or
// to more than one character).
bool FoldedStarts(const TMemoryDS::TFilterProgram::TCond &c, const char *v, size_t n, bool &r)
{
    const size_t k = size_t(c.FoldedText.size());
    bool starts = n >= k;
    if (!starts) {
        // Shorter only when every byte stays one character.
        for (size_t i = 0; i < n; ++i)
            if (!c.Fold[uint8_t(v[i])])
                return false;
    } else {
        const char16_t *t = reinterpret_cast<const char16_t *>(c.FoldedText.utf16());
        for (size_t i = 0; i < k; ++i) {
            const char16_t f = c.Fold[uint8_t(v[i])];
            if (!IsAsciiAlnum(f))
                return false;
            starts = starts && f == t[i];
        }
    }
    r = c.C == 7 ? starts : !starts;
    return true;
}

// Answers a folded (not) contains on the 8-bit text of n bytes; false when a byte has no
// single folded character, and the text comparison must decide.
bool FoldedContains(const TMemoryDS::TFilterProgram::TCond &c, const char *v, size_t n, bool &r)
{
    QVarLengthArray<char16_t, 128> buf(qsizetype(n), u'\0');
    for (size_t i = 0; i < n; ++i) {
        const char16_t f = c.Fold[uint8_t(v[i])];
        if (!f)
            return false;
        buf[qsizetype(i)] = f;
    }
    const bool found = QStringView(buf.constData(), qsizetype(n)).contains(c.FoldedText);
    r = c.C == 8 ? found : !found;
    return true;
}

bool TextCondition(const TMemoryDS::TFilterProgram::TCond &c, QString Text)
{
    if (c.F & 2)
        Text = RemoveCzAccents(Text);
    const bool cs = !(c.F & 1);
    switch (c.C) {
    case 1: return ZpSameStr(Text, c.Text, cs);
    case 2: return !ZpSameStr(Text, c.Text, cs);
    case 7: return ZpStartsStr(c.Text, Text, cs);
    case 8: return ZpContainsStr(c.Text, Text, cs);
    case 9: return ZpEndsStr(c.Text, Text, cs);
    case 10: return !ZpStartsStr(c.Text, Text, cs);
    case 11: return !ZpContainsStr(c.Text, Text, cs);
    case 12: return !ZpEndsStr(c.Text, Text, cs);
    default: return false;
    }
}

bool DateCondition(const TMemoryDS::TFilterProgram::TCond &c, double v)
{
    if (c.F == 1) {
        // The time of day in whole milliseconds, as times are encoded: the bare fraction of a
        // date and time carries the rounding of its day and can fall just short of a bound.
        v = std::round(std::fabs(v - std::trunc(v)) * 86400000.0) / 86400000.0;
    }
    const double s = c.Start, e = c.End;
    switch (c.C) {
    case 1: return s <= v && v <= e;
    case 2: return v < s || v > e;
    case 3: return v > e;
    case 4: return v >= s;
    case 5: return v < s;
    case 6: return v <= e;
    default: return false;
    }
}

} // namespace

namespace {

// Text, integer and float values read the same in native and transfer form, so they are taken
// straight from the source's buffer; other types go through the field.
void PrepareFieldRead(TMemoryDS::TFilterProgram::TCond &c)
{
    using TCond = TMemoryDS::TFilterProgram::TCond;
    if (!c.Field || c.V == 0)
        return;
    switch (c.Field->DataType()) {
    case ftString:
        c.Read = TCond::rdAnsi;
        c.Buf.resize(std::max({c.Field->IOSize(), c.Field->DataSize(), 2}));
        c.Buf.fill('\0');
        c.ByteContains = (c.C == 8 || c.C == 11) && (c.F & 3) == 0 && !c.Text.isEmpty() && IsAnsiRepresentable(c.Text);
        if (c.ByteContains)
            c.AnsiText = ToAnsi(c.Text);
        break;
    case ftSmallint: case ftInteger: case ftWord:
        c.Read = TCond::rdInt;
        c.Buf.resize(4);
        break;
    case ftFloat:
        c.Read = TCond::rdFloat;
        c.Buf.resize(8);
        break;
    default:
        break;
    }
}

} // namespace

bool TMemoryDS::EvaluateFilter(TZpDataSet *Source, TFilterProgram &Program)
{
    if (!Program.Decoded) {
        DecodeProgram(FFilterString, Source, Program.Conds);
        for (TFilterProgram::TCond &c : Program.Conds)
            PrepareFieldRead(c);
        Program.Decoded = true;
    }
    bool stack[MaxFilterStack];
    int top = 0;
    stack[0] = false;
    for (TFilterProgram::TCond &c : Program.Conds) {
        bool r;
        TZpField *f = c.Field;
        if (f && c.Read != TFilterProgram::TCond::rdField) {
            // The descendant's own read, as the field's accessors do it minus the conversion.
            // Only the part a value can occupy is cleared: the text is read no further.
            std::memset(c.Buf.data(), 0,
                        size_t(c.Read == TFilterProgram::TCond::rdAnsi
                                   ? std::min<qsizetype>(c.Buf.size(), qsizetype(std::max(f->Size(), 0)) + 2)
                                   : c.Buf.size()));
            if (!Source->GetFieldData(f, c.Buf, true)) {
                r = false;
            } else if (c.Read == TFilterProgram::TCond::rdAnsi) {
                // The text ends at its terminator, at most the field's size plus one character.
                const qsizetype n = qsizetype(qstrnlen(c.Buf.constData(),
                    size_t(std::min<qsizetype>(c.Buf.size() - 1, qsizetype(std::max(f->Size(), 0)) + 1))));
                const QByteArrayView bytes(c.Buf.constData(), n);
                if (c.ByteContains) {
                    const bool found = bytes.indexOf(c.AnsiText) >= 0;
                    r = c.C == 8 ? found : !found;
                } else {
                    r = TextCondition(c, FromAnsi(bytes));
                }
            } else if (c.Read == TFilterProgram::TCond::rdInt) {
                const char *v = c.Buf.constData();
                const TZpFieldType t = f->DataType();
                const int64_t x = t == ftSmallint ? ReadLE<int16_t>(v)
                                  : t == ftWord   ? ReadLE<uint16_t>(v)
                                                  : ReadLE<int32_t>(v);
                r = Compare<int64_t>(x, c.Int, c.C);
            } else {
                r = Compare<double>(ReadLE<double>(c.Buf.constData()), c.Float, c.C);
            }
        } else if (!f) {
            r = true;
        } else if (c.V == 0) {
            r = c.C == 1 ? f->AsString().isEmpty() : (c.C == 2 ? !f->AsString().isEmpty() : false);
        } else if (f->IsNull()) {
            r = false;
        } else {
            switch (f->DataType()) {
            case ftString: case ftBlob: case ftMemo: case ftWideString:
                r = TextCondition(c, f->AsString());
                break;
            case ftSmallint: case ftInteger: case ftWord:
                r = Compare<int64_t>(f->AsInteger(), c.Int, c.C);
                break;
            case ftFloat:
                r = Compare<double>(f->AsFloat(), c.Float, c.C);
                break;
            case ftCurrency:
                r = Compare<int64_t>(f->AsCurrency().Value, c.Curr, c.C);
                break;
            case ftDate: case ftTime: case ftDateTime:
                r = DateCondition(c, f->AsDateTime());
                break;
            default:
                r = false;
                break;
            }
        }
        Push(stack, top, r, c.Ops);
    }
    return stack[top];
}

// The same evaluation on a stored row of an in-memory source, reading the values the source's
// fields would give without positioning the source on the row.
bool TMemoryDS::EvaluateFilterRow(TMemoryDS *Source, TMemoryRecord *Row, TFilterProgram &Program)
{
    const TMemoryValues &values = Row->FValues;
    auto eval = [&](TFilterProgram::TCond &c) -> bool {
        bool r = false;
        TZpField *f = c.Field;
        if (!f)
            return true;
        const TZpFieldType t = f->DataType();
        const TSlot *slot = c.SlotIndex >= 0 ? &Source->FSlots[size_t(c.SlotIndex)] : nullptr;
        const char *v = slot ? values.Data.constData() + slot->Offset + 1 : nullptr;
        bool null;
        QByteArray blob;
        if (slot) {
            null = !v[-1];
            if (!null && (t == ftString || t == ftFixedChar))
                null = v[0] == 0;
            else if (!null && t == ftWideString)
                null = v[0] == 0 && v[1] == 0;
        } else if (f->ClassType()->IsBlob()) {
            const int off = f->Offset();
            if (off >= 0 && size_t(off) < values.Blobs.size())
                blob = values.Blobs[size_t(off)];
            null = blob.isEmpty();
        } else {
            null = true;
        }
        auto text = [&]() -> QString {
            if (null)
                return QString();
            if (t == ftWideString) {
                qsizetype n = 0;
                while (n < slot->Width / 2 && (v[2 * n] || v[2 * n + 1]))
                    ++n;
                return QString::fromUtf16(reinterpret_cast<const char16_t *>(v), n);
            }
            if (t == ftString)
                return FromAnsi(QByteArrayView(v, qstrnlen(v, size_t(slot->Width))));
            return FromAnsi(blob);
        };
        if (c.V == 0) {
            // Text conditions without a value ask whether the field's text is empty, which
            // for the types allowed here means null.
            r = c.C == 1 ? null : (c.C == 2 ? !null : false);
        } else if (!null) {
            switch (t) {
            case ftString: case ftBlob: case ftMemo: case ftWideString:
                if (c.ByteContains) {
                    const bool found =
                        QByteArrayView(v, qstrnlen(v, size_t(slot->Width))).indexOf(c.AnsiText) >= 0;
                    r = c.C == 8 ? found : !found;
                } else if (c.ByteFoldedStarts) {
                    if (!FoldedStarts(c, v, qstrnlen(v, size_t(slot->Width)), r))
                        r = TextCondition(c, text());
                } else if (!(c.ByteFolded && FoldedContains(c, v, qstrnlen(v, size_t(slot->Width)), r))) {
                    r = TextCondition(c, text());
                }
                break;
            case ftSmallint: r = Compare<int64_t>(ReadLE<int16_t>(v), c.Int, c.C); break;
            case ftWord: r = Compare<int64_t>(ReadLE<uint16_t>(v), c.Int, c.C); break;
            case ftInteger: r = Compare<int64_t>(ReadLE<int32_t>(v), c.Int, c.C); break;
            case ftFloat: r = Compare<double>(ReadLE<double>(v), c.Float, c.C); break;
            case ftCurrency: r = Compare<int64_t>(Currency::FromDouble(ReadLE<double>(v)).Value, c.Curr, c.C); break;
            case ftDate: case ftTime: case ftDateTime: {
                double dt = 0;
                Source->DataConvert(f, v, &dt, false);
                r = DateCondition(c, dt);
                break;
            }
            default:
                r = false;
                break;
            }
        }
        return r;
    };
    if (!Program.AndOrder.empty()) {
        for (int i : Program.AndOrder)
            if (!eval(Program.Conds[size_t(i)]))
                return false;
        return true;
    }
    bool stack[MaxFilterStack];
    int top = 0;
    stack[0] = false;
    for (TFilterProgram::TCond &c : Program.Conds)
        Push(stack, top, eval(c), c.Ops);
    return stack[top];
}

namespace {

void DecodeProgram(const QByteArray &P, TZpDataSet *Source, std::vector<TMemoryDS::TFilterProgram::TCond> &Out)
{
    Out.clear();
    const auto *b = reinterpret_cast<const uint8_t *>(P.constData());
    const qsizetype n = P.size();
    qsizetype i = 0;
    auto need = [&](qsizetype k) {
        if (k < 0 || i + k > n)
            Malformed();
    };
    while (i < n) {
        TMemoryDS::TFilterProgram::TCond c;
        need(1);
        const int L = b[i++];
        need(L);
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(P.constData() + i), L / 2);
        i += L;
        need(2);
        c.Tag = b[i++];
        c.V = b[i++];
        need(c.V + 2);
        const char *value = P.constData() + i;
        i += c.V;
        c.C = b[i++];
        c.F = b[i++];
        c.Field = Source->FindField(name);
        if (c.V > 0 && c.Field) {
            const TZpFieldType t = c.Field->DataType();
            auto mismatch = [] { throw EMemoryDS(QStringLiteral("FieldType mismatch!")); };
            switch (c.Tag) {
            case 3: {
                if (c.V < 8)
                    Malformed();
                const int64_t v = ReadLE<int64_t>(value);
                c.Int = int32_t(uint32_t(uint64_t(v)));
                if (t == ftFloat)
                    c.Float = double(v);
                else if (t != ftSmallint && t != ftInteger && t != ftWord)
                    mismatch();
                break;
            }
            case 6:
                if (c.V < 8)
                    Malformed();
                c.Float = ReadLE<double>(value);
                if (t != ftFloat)
                    mismatch();
                break;
            case 7:
                if (c.V < 8)
                    Malformed();
                c.Curr = ReadLE<int64_t>(value);
                if (t != ftCurrency)
                    mismatch();
                break;
            case 11:
                if (c.V < 16)
                    Malformed();
                c.Start = ReadLE<double>(value);
                c.End = ReadLE<double>(value + 8);
                if (t != ftDate && t != ftTime && t != ftDateTime)
                    mismatch();
                break;
            default:
                c.Text = QString::fromUtf16(reinterpret_cast<const char16_t *>(value), c.V / 2);
                if (IsNumericOrDate(t))
                    mismatch();
                if (c.F & 2)
                    c.Text = RemoveCzAccents(c.Text);
                break;
            }
        }
        while (i < n && b[i] == 0xFF) {
            need(2);
            c.Ops.push_back(char(b[i + 1]));
            i += 2;
        }
        Out.push_back(std::move(c));
    }
}

} // namespace

bool TMemoryDS::PrepareDirect(TMemoryDS *Source, TFilterProgram &Program)
{
    try {
        DecodeProgram(FFilterString, Source, Program.Conds);
    } catch (const EMemoryDS &) {
        Program.Conds.clear();
        return false; // the row-by-row evaluation reports it when it meets a row
    }
    for (TFilterProgram::TCond &c : Program.Conds) {
        if (!c.Field)
            continue;
        const TZpFieldType t = c.Field->DataType();
        c.SlotIndex = Source->SlotOf(c.Field) ? c.Field->FieldNo() - 1 : -1;
        if (c.V == 0) {
            switch (t) {
            case ftString: case ftFixedChar: case ftWideString: case ftBlob: case ftMemo: case ftSmallint:
            case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftDate: case ftTime:
            case ftDateTime: case ftLargeint: case ftAutoInc:
                break;
            default:
                return false; // the display text decides; ask the field
            }
        }
        if (c.SlotIndex < 0 && !c.Field->ClassType()->IsBlob() && c.Field->FieldNo() <= 0)
            return false;
        c.ByteContains = t == ftString && (c.C == 8 || c.C == 11) && (c.F & 3) == 0 && !c.Text.isEmpty() &&
                         IsAnsiRepresentable(c.Text);
        if (c.ByteContains)
            c.AnsiText = ToAnsi(c.Text);
        else if (t == ftString && c.SlotIndex >= 0 && (c.C == 8 || c.C == 11) && (c.F & 3) != 0 && !c.Text.isEmpty() &&
                 GetACP() != 65001)
            PrepareFold(c);
        else if (t == ftString && c.SlotIndex >= 0 && (c.C == 7 || c.C == 10) && !c.Text.isEmpty() && GetACP() != 65001)
            PrepareFoldStarts(c);
    }
    Program.AndOrder.clear();
    bool conjunction = !Program.Conds.empty() && Program.Conds.front().Ops.empty();
    for (size_t i = 1; conjunction && i < Program.Conds.size(); ++i)
        conjunction = Program.Conds[i].Ops.size() == 1 && Program.Conds[i].Ops.front() == '&';
    if (conjunction) {
        // Cheapest first: numbers, then a beginning of text compared on a few bytes, then
        // the other texts.
        auto cost = [](const TFilterProgram::TCond &c) {
            if (!c.Field || c.V == 0)
                return 0;
            switch (c.Field->DataType()) {
            case ftString: case ftBlob: case ftMemo: case ftWideString: return c.ByteFoldedStarts ? 1 : 2;
            default: return 0;
            }
        };
        for (int pass = 0; pass < 3; ++pass)
            for (size_t i = 0; i < Program.Conds.size(); ++i)
                if (cost(Program.Conds[i]) == pass)
                    Program.AndOrder.push_back(int(i));
    }
    Program.Decoded = true;
    Program.Direct = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Structure

void TMemoryDS::CopyStructure(TZpDataSet *Source, bool UseAutoIncAsInteger)
{
    CheckInactive();
    DestroyFields();
    if (!Source)
        return;
    Source->FieldDefs()->Update();
    FieldDefs()->Assign(Source->FieldDefs());
    for (int i = FieldDefs()->Count() - 1; i >= 0; --i) {
        TZpFieldDef *def = FieldDefs()->Items(i);
        if (UseAutoIncAsInteger && def->DataType() == ftAutoInc)
            def->SetDataType(ftInteger);
        if (!IsStoredType(def->DataType()))
            FieldDefs()->Delete(i);
    }
    CreateFields();
}

void TMemoryDS::FixReadOnlyFields(bool MakeReadOnly)
{
    for (TZpField *f : *Fields()) {
        if (MakeReadOnly) {
            f->SetReadOnly(f->Tag() == 1);
        } else {
            f->SetTag(f->ReadOnly() ? 1 : 0);
            f->SetReadOnly(false);
        }
    }
}

void AssignRecord(TZpDataSet *Source, TZpDataSet *Dest, bool ByName)
{
    if (Dest->State() != dsEdit && Dest->State() != dsInsert)
        DatabaseError(NotEditingToCopy, Dest);
    if (ByName) {
        for (TZpField *f : *Source->Fields())
            if (TZpField *d = Dest->FindField(f->FieldName()))
                d->SetValue(f->Value());
        return;
    }
    const int n = std::min(Source->FieldDefs()->Count(), Dest->FieldDefs()->Count());
    for (int i = 0; i < n; ++i) {
        TZpField *s = Source->FindField(Source->FieldDefs()->Items(i)->Name());
        TZpField *d = Dest->FindField(Dest->FieldDefs()->Items(i)->Name());
        if (s && d)
            d->SetValue(s->Value());
    }
}

// ---------------------------------------------------------------------------------------------
// Load and save

int TMemoryDS::LoadFromDataSet(TZpDataSet *Source, TLoadMode Mode)
{
    if (!Source->Active())
        Source->Open();
    Source->First();
    return LoadFromDataSet(Source, Source->RecordCount(), Mode);
}

int TMemoryDS::LoadFromDataSet(TZpDataSet *Source, int RecordCount, TLoadMode Mode)
{
    if (!Source || Source == this)
        return 0;
    if (ControlsDisabled())
        throw EMemoryDS(QStringLiteral("DataSet controls disabled!"));
    NotifyRowsChanging();
    int walked = 0;
    FSaveLoadState = slsLoading;
    const bool sourceActive = Source->Active();
    Source->DisableControls();
    TBookmark sourceMark;
    TBookmark ownMark;
    bool ownDisabled = false;
    auto finish = [&] {
        if (ownDisabled)
            EnableControls();
        if (!sourceMark.isEmpty() && Source->Active() && Source->BookmarkValid(sourceMark))
            Source->GotoBookmark(sourceMark);
        if (!sourceActive)
            Source->Close();
        Source->EnableControls();
        FSaveLoadState = slsNone;
        FreeParkedRowsAside();
    };
    try {
        sourceMark = Source->Active() ? Source->GetBookmark() : TBookmark();
        ownMark = Active() ? GetBookmark() : TBookmark();
        SetFiltered(false);
        Source->Open();
        Source->CheckBrowseMode();
        FRecordCountOfs = 0;
        if (Mode == lmCopy || Mode == lmFilterCopy) {
            Close();
            ownMark.clear();
            CopyStructure(Source, false);
        }
        FreeIndexList();
        if (!Active())
            Open();
        DisableControls();
        ownDisabled = true;
        CheckBrowseMode();
        int limit = 0;
        if (RecordCount < 1)
            Source->First();
        else
            limit = RecordCount;
        TZpDataSetState saveState = dsInactive;
        FixReadOnlyFields(false);
        try {
            std::vector<std::pair<TZpField *, TZpField *>> pairs;
            for (TZpField *f : *Fields()) {
                TZpField *s = Source->FindField(f->FieldName());
                if (!s)
                    throw EMemoryDS(QStringLiteral("Field ") + f->FieldName() + QStringLiteral(" not found in source dataSet"));
                pairs.emplace_back(f, s);
            }
            // A source of the same layout hands its stored values over whole.
            auto *ms = dynamic_cast<TMemoryDS *>(Source);
            bool direct = ms && ms->FSlots.size() == FSlots.size() && ms->FieldCount() == FieldCount() &&
                          ms->FBlobFieldCount == FBlobFieldCount && ms->FRecordSize == FRecordSize;
            for (size_t i = 0; direct && i < FSlots.size(); ++i)
                direct = ms->FSlots[i].Type == FSlots[i].Type && ms->FSlots[i].Width == FSlots[i].Width &&
                         ms->FSlots[i].Offset == FSlots[i].Offset;
            for (size_t i = 0; direct && i < pairs.size(); ++i)
                direct = pairs[i].first->FieldNo() == pairs[i].second->FieldNo() &&
                         pairs[i].first->Offset() == pairs[i].second->Offset() &&
                         pairs[i].first->DataType() == pairs[i].second->DataType();
            const bool filtering = (Mode == lmFilterCopy || Mode == lmFilterAppend) && !FFilterString.isEmpty();
            TFilterProgram program;
            SetTempInsertState(true, saveState);
            // An in-memory source of the same layout is walked by its rows directly, and a
            // program it can answer from stored values is evaluated on them.
            const bool walkRows = direct && (!filtering || PrepareDirect(ms, program));
            try {
                if (walkRows) {
                    const int n = int(ms->FRecords.size());
                    int pos = 0;
                    if (limit > 0) {
                        TMemoryRecord *cur = ms->IsEmpty() ? nullptr : ms->FindRecordID(MemRecBuf(ms->ActiveBuffer())->BookmarkID);
                        pos = cur ? ms->PositionOf(cur) : n;
                    }
                    const bool hidden = ms->Filtered();
                    for (; pos < n; ++pos) {
                        TMemoryRecord *row = ms->FRecords[size_t(pos)];
                        if (hidden && !(row->FSysData.Flags & sdfVisible))
                            continue;
                        if (!filtering || EvaluateFilterRow(ms, row, program)) {
                            MemRecBuf(TempBuffer())->V = row->FValues;
                            InternalAddRecord(TempBuffer(), true);
                        }
                        ++walked;
                        if (limit > 0 && walked >= limit)
                            break;
                    }
                }
                while (!walkRows && !Source->Eof()) {
                    if (!filtering || EvaluateFilter(Source, program)) {
                        if (direct && ms->FRecordCount > ms->FActiveRecord) {
                            MemRecBuf(TempBuffer())->V = MemRecBuf(ms->ActiveBuffer())->V;
                        } else {
                            for (auto &p : pairs)
                                p.first->SetValue(p.second->Value());
                        }
                        InternalAddRecord(TempBuffer(), true);
                        FreeFieldBuffers();
                    }
                    ++walked;
                    if (limit > 0 && walked >= limit)
                        break;
                    Source->MoveBy(1);
                }
            } catch (...) {
                SetTempInsertState(false, saveState);
                throw;
            }
            SetTempInsertState(false, saveState);
            Resync({});
        } catch (...) {
            FixReadOnlyFields(true);
            First();
            throw;
        }
        FixReadOnlyFields(true);
        First();
        if (AfterDataLoadFromDataSet)
            AfterDataLoadFromDataSet(this);
        if (!ownMark.isEmpty() && BookmarkValid(ownMark))
            GotoBookmark(ownMark);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return walked;
}

int TMemoryDS::SaveToDataSet(TZpDataSet *Dest, int RecordCount)
{
    if (!Dest || Dest == this)
        return 0;
    CheckBrowseMode();
    UpdateCursorPos();
    DisableControls();
    Dest->DisableControls();
    FSaveLoadState = slsSaving;
    int written = 0;
    const TBookmark ownMark = GetBookmark();
    const TBookmark destMark = Dest->Active() ? Dest->GetBookmark() : TBookmark();
    auto finish = [&] {
        if (Dest->Active())
            Dest->First();
        if (!ownMark.isEmpty() && BookmarkValid(ownMark))
            GotoBookmark(ownMark);
        if (!destMark.isEmpty() && Dest->Active() && Dest->BookmarkValid(destMark))
            Dest->GotoBookmark(destMark);
        EnableControls();
        Dest->EnableControls();
        FSaveLoadState = slsNone;
    };
    try {
        if (!Dest->Active())
            Dest->Open();
        else
            Dest->CheckBrowseMode();
        const int limit = RecordCount > 0 ? RecordCount : 0;
        if (limit == 0)
            First();
        while (!Eof()) {
            Dest->Append();
            AssignRecord(this, Dest, true);
            Dest->Post();
            ++written;
            if (limit > 0 && written >= limit)
                break;
            Next();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return written;
}
