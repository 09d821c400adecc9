// Loading from and saving to other datasets, copying the structure, and the client filter
// program that decides which source rows a filtered load takes.
#include "package/dataset/MemoryDS.h"

#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/foundation/ZpStrUtils.h"
#include "package/foundation/ZpUStr.h"

#include <cmath>
#include <cstring>

namespace {

const QString NotEditing = QStringLiteral("Dataset not in edit or insert mode");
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
    };
    std::vector<TCond> Conds;
    bool Decoded = false;
};

namespace {

void DecodeProgram(const QByteArray &P, TZpDataSet *Source, std::vector<TMemoryDS::TFilterProgram::TCond> &Out);

} // namespace

bool TMemoryDS::EvaluateFilter(TZpDataSet *Source, TFilterProgram &Program)
{
    if (!Program.Decoded) {
        DecodeProgram(FFilterString, Source, Program.Conds);
        Program.Decoded = true;
    }
    bool stack[MaxFilterStack];
    int top = 0;
    stack[0] = false;
    for (TFilterProgram::TCond &c : Program.Conds) {
        bool r;
        TZpField *f = c.Field;
        if (!f) {
            r = true;
        } else if (c.V == 0) {
            r = c.C == 1 ? f->AsString().isEmpty() : (c.C == 2 ? !f->AsString().isEmpty() : false);
        } else if (f->IsNull()) {
            r = false;
        } else {
            switch (f->DataType()) {
            case ftString: case ftBlob: case ftMemo: case ftWideString: {
                QString text = f->AsString();
                if (c.F & 2)
                    text = RemoveAccent(text);
                const bool cs = !(c.F & 1);
                switch (c.C) {
                case 1: r = ZpSameStr(text, c.Text, cs); break;
                case 2: r = !ZpSameStr(text, c.Text, cs); break;
                case 7: r = ZpStartsStr(c.Text, text, cs); break;
                case 8: r = ZpContainsStr(c.Text, text, cs); break;
                case 9: r = ZpEndsStr(c.Text, text, cs); break;
                case 10: r = !ZpStartsStr(c.Text, text, cs); break;
                case 11: r = !ZpContainsStr(c.Text, text, cs); break;
                case 12: r = !ZpEndsStr(c.Text, text, cs); break;
                default: r = false; break;
                }
                break;
            }
            case ftSmallint: case ftInteger: case ftWord:
                r = Compare<int64_t>(f->AsInteger(), c.Int, c.C);
                break;
            case ftFloat:
                r = Compare<double>(f->AsFloat(), c.Float, c.C);
                break;
            case ftCurrency:
                r = Compare<int64_t>(f->AsCurrency().Value, c.Curr, c.C);
                break;
            case ftDate: case ftTime: case ftDateTime: {
                double v = f->AsDateTime();
                if (c.F == 1)
                    v = v - std::trunc(v);
                const double s = c.Start, e = c.End;
                switch (c.C) {
                case 1: r = s <= v && v <= e; break;
                case 2: r = v < s || v > e; break;
                case 3: r = v > e; break;
                case 4: r = v >= s; break;
                case 5: r = v < s; break;
                case 6: r = v <= e; break;
                default: r = false; break;
                }
                break;
            }
            default:
                r = false;
                break;
            }
        }
        if (top + 1 >= MaxFilterStack)
            throw EMemoryDS(QStringLiteral("Filter program too deep!"));
        stack[++top] = r;
        for (char op : c.Ops) {
            if (top == 0)
                Malformed(); // an operator with nothing to combine but the sentinel
            const bool popped = stack[top--];
            if (op == '&')
                stack[top] = stack[top] && popped;
            else if (op == '|')
                stack[top] = stack[top] || popped;
        }
    }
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
                    c.Text = RemoveAccent(c.Text);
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
        DatabaseError(NotEditing, Dest);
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
            try {
                while (!Source->Eof()) {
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
