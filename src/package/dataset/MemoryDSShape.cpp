// Shaping the rows for the grid: sorting, group title and footer rows, trees, summaries.
#include "package/dataset/MemoryDS.h"

#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/foundation/ZpStrUtils.h"
#include "platform/Application.h"
#include "platform/CodePage.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>

namespace {

// The user's collation, as the locale comparisons of the foundation routines use it: sort keys
// give the same order as comparing the texts, but each text is collated once instead of once
// per comparison.
icu::Collator *SortCollator(bool caseSensitive)
{
    // The collators are kept per thread, one for each case mode, and made on first use. If
    // creation fails the slot stays null, so the next call tries again and CollationKey falls back
    // to plain bytes.
    thread_local std::unique_ptr<icu::Collator> collators[2];
    auto &slot = collators[caseSensitive ? 1 : 0];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(icu::Collator::createInstance(icu::Locale("cs", "CZ"), status));
        if (U_FAILURE(status))
            slot.reset();
        // Tertiary strength tells both accents and case apart. Secondary still tells accents apart
        // but ignores case, which is what a case-insensitive sort needs.
        if (slot)
            slot->setStrength(caseSensitive ? icu::Collator::TERTIARY : icu::Collator::SECONDARY);
    }
    return slot.get();
}

// Turns a text into bytes whose plain byte order is the sort order. Without a collator the UTF-8
// bytes serve instead, lowered first when case is to be ignored, so the order is then by code
// point and not by language.
std::string CollationKey(const QString &Text, bool CaseSensitive)
{
    icu::Collator *c = SortCollator(CaseSensitive);
    if (!c) {
        const QByteArray u = (CaseSensitive ? Text : Text.toLower()).toUtf8();
        return std::string(u.constData(), size_t(u.size()));
    }
    // This constructor only aliases the characters of Text and copies nothing, so Text must stay
    // alive and unchanged while s is in use.
    const icu::UnicodeString s(false, reinterpret_cast<const UChar *>(Text.utf16()), int32_t(Text.size()));
    // Four bytes per character plus 16 is a first guess that usually saves a second call. When it
    // is too small, getSortKey still returns the length it needs, and the key is built again in a
    // buffer of that size.
    std::string key(size_t(Text.size()) * 4 + 16, '\0');
    int32_t n = c->getSortKey(s, reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    if (size_t(n) > key.size()) {
        key.resize(size_t(n));
        n = c->getSortKey(s, reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    }
    // The max keeps a returned length of 0 from becoming a huge size_t after the subtraction.
    key.resize(size_t(std::max(0, n - 1))); // without the terminating zero
    return key;
}

// One key value of one row, ready to compare.
struct TKeyVal
{
    // A key starts as null, so ExtractKey can return it untouched for a row with no value.
    bool Null = true;
    // Kind follows from the field type, so two keys of the same field have the same Kind unless
    // one is null. CompareKey relies on this and looks only at the Kind of its first argument.
    uint8_t Kind = 0; // 0 equal always, 1 integer, 2 double, 3 collation key
    int64_t I = 0;
    double D = 0;
    std::string S;
};

// Returns -1, 0 or 1 in ascending terms; callers reverse it for descending keys. A null is less
// than any value and equal to another null.
int CompareKey(const TKeyVal &a, const TKeyVal &b)
{
    if (a.Null || b.Null)
        return a.Null == b.Null ? 0 : (a.Null ? -1 : 1);
    switch (a.Kind) {
    case 1: return a.I < b.I ? -1 : (a.I > b.I ? 1 : 0);
    case 2: return a.D < b.D ? -1 : (a.D > b.D ? 1 : 0);
    case 3: {
        // std::string compares its bytes as unsigned, which collation keys need and which agrees
        // with the uint8_t casts used for the prefixes in Sort.
        const int r = a.S.compare(b.S);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    default: return 0;
    }
}

// Width is the room for the value in bytes, without the null marker. The text ends at the first
// zero character or at Width, whichever comes first, so a value that fills its slot without a
// terminator is still read within bounds.
QString SlotText(TZpFieldType Type, const char *Value, int Width)
{
    if (Type == ftWideString) {
        qsizetype n = 0;
        const qsizetype max = Width / 2;
        while (n < max && (Value[2 * n] || Value[2 * n + 1]))
            ++n;
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(Value), n);
    }
    return FromAnsi(QByteArrayView(Value, qstrnlen(Value, size_t(Width))));
}

} // namespace

namespace {

// Reads one key of one row into a form that CompareKey can use without going back to the record.
// Memo texts come from the record's blob list, everything else from the fixed slot at BuffOffset.
TKeyVal ExtractKey(TMemoryRecord *Rec, const TIndexListItem &Key, bool CaseSensitive)
{
    TKeyVal k;
    TZpField *f = Key.Field;
    if (f->DataType() == ftMemo) {
        const int off = f->Offset();
        const auto &blobs = Rec->Values().Blobs;
        // A memo key is never null: a missing blob counts as an empty text, so it sorts among the
        // texts and not with the nulls.
        k.Null = false;
        k.Kind = 3;
        k.S = CollationKey(off >= 0 && size_t(off) < blobs.size() ? FromAnsi(blobs[size_t(off)]) : QString(),
                           CaseSensitive);
        return k;
    }
    // The first byte of a slot is zero for a null, and the value itself starts one byte later.
    const char *slot = Rec->Data().constData() + Key.BuffOffset;
    if (!slot[0])
        return k;
    const char *v = slot + 1;
    k.Null = false;
    switch (f->DataType()) {
    case ftString: case ftFixedChar: case ftWideString:
        k.Kind = 3;
        // The width includes the terminator: a Size of 10 gives 11 bytes for a narrow string and
        // 22 for a wide one.
        k.S = CollationKey(SlotText(f->DataType(), v, f->DataType() == ftWideString ? 2 * f->Size() + 2 : f->Size() + 1),
                           CaseSensitive);
        break;
    case ftSmallint: k.Kind = 1; k.I = ReadLE<int16_t>(v); break;
    case ftWord: k.Kind = 1; k.I = ReadLE<uint16_t>(v); break;
    case ftInteger: case ftDate: case ftTime: case ftAutoInc: k.Kind = 1; k.I = ReadLE<int32_t>(v); break;
    case ftLargeint: k.Kind = 1; k.I = ReadLE<int64_t>(v); break;
    // Any nonzero word counts as true, so differently stored true values become the same key.
    case ftBoolean: k.Kind = 1; k.I = ReadLE<uint16_t>(v) != 0; break;
    case ftFloat: case ftCurrency: case ftDateTime: k.Kind = 2; k.D = ReadLE<double>(v); break;
    // Types with no ordering here get Kind 0, which makes all their non-null values equal and
    // leaves the decision to the next key or the record ID.
    default: k.Kind = 0; break;
    }
    return k;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sorting

void TMemoryDS::SortOnFields(const QString &FieldNames, bool CaseInsensitive)
{
    // The old keys go first, because FIndexList outlives this call: CompareRecords1 compares by it
    // and CreateTree checks it to see how the rows are ordered.
    FreeIndexList();
    FCaseInsensitiveSort = CaseInsensitive;
    try {
        int pos = 1;
        while (pos <= FieldNames.size()) {
            const QString item = ExtractFieldName(FieldNames, pos);
            if (item.isEmpty())
                continue;
            // The first character of each item is the direction and the rest is the field name:
            // "AName" sorts by Name ascending, and any letter other than 'A' means descending.
            // Names that FindField does not know are skipped without an error.
            const bool asc = item.at(0) == QLatin1Char('A');
            TZpField *f = FindField(item.mid(1));
            if (!f)
                continue;
            const TSlot *s = SlotOf(f);
            if (!s && f->DataType() != ftMemo)
                DatabaseErrorFmt(QStringLiteral("Type mismatch for field '%s', expecting: %s actual: %s"),
                                 {f->DisplayName(), QStringLiteral("no blobs"), QStringLiteral("blob")}, this);
            // A memo has no slot, so its offset of 0 is only a filler; ExtractKey takes the memo
            // branch before it would use the offset.
            FIndexList.push_back(TIndexListItem{f, s ? s->Offset : 0, asc});
        }
        Sort();
    } catch (...) {
        // A failure must not leave a partial key list behind that claims an order the rows do not
        // have.
        FreeIndexList();
        throw;
    }
}

// Reorders FRecords by FIndexList, with the record ID as the last key, and then finds the current
// record again at its new position. With an empty FIndexList the rows simply go back to ID order.
void TMemoryDS::Sort()
{
    if (!Active() || FRecords.empty())
        return;
    NotifyRowsChanging();
    // The bookmark has to be taken before the rows move. Its first four bytes are read below as
    // the record ID, which stays the same while the position changes.
    const TBookmark mark = GetBookmark();
    const size_t n = FRecords.size();
    const size_t nk = FIndexList.size();
    const bool cs = !FCaseInsensitiveSort;
    // All keys are extracted once into a flat table where key k of row r is at r * nk + k, so the
    // comparisons never have to decode a slot or collate a text.
    std::vector<TKeyVal> keys(n * nk);
    for (size_t r = 0; r < n; ++r)
        for (size_t k = 0; k < nk; ++k)
            keys[r * nk + k] = ExtractKey(FRecords[r], FIndexList[k], cs);
    std::vector<int32_t> ids(n);
    for (size_t r = 0; r < n; ++r)
        ids[r] = FRecords[r]->ID();
    // The complete comparison, used when the prefixes cannot decide. Only key results are reversed
    // for descending order; ties always go by ascending ID, which gives a repeatable order
    // although std::sort is not stable.
    auto full = [&](uint32_t a, uint32_t b) {
        for (size_t k = 0; k < nk; ++k) {
            int c = CompareKey(keys[a * nk + k], keys[b * nk + k]);
            if (c != 0)
                return FIndexList[k].Asc ? c < 0 : c > 0;
        }
        return ids[a] < ids[b];
    };
    // The first key is also held as an order-preserving 64-bit prefix beside the row number, so
    // that most comparisons are decided without touching the keys themselves.
    struct TEntry
    {
        // Places nulls apart from values: 0 is a null in ascending order, 1 a value, 2 a null in
        // descending order. A null therefore never has to be told from a value by its prefix.
        uint8_t Rank;
        uint32_t Row;
        uint64_t Prefix;
        uint64_t Prefix2; // the next eight bytes of a text key
    };
    std::vector<TEntry> order(n);
    for (size_t r = 0; r < n; ++r) {
        TEntry &e = order[r];
        e.Row = uint32_t(r);
        e.Rank = 0;
        e.Prefix = 0;
        e.Prefix2 = 0;
        // With no keys every entry stays equal, and the comparison falls through to the record
        // IDs.
        if (nk == 0)
            continue;
        const TKeyVal &k = keys[r * nk];
        const bool asc = FIndexList[0].Asc;
        if (k.Null) {
            e.Rank = asc ? 0 : 2;
            continue;
        }
        e.Rank = 1;
        uint64_t p = 0, p2 = 0;
        switch (k.Kind) {
        case 1:
            // Flipping the sign bit makes signed order match unsigned order: -1 becomes
            // 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000, so -1 still comes first.
            p = uint64_t(k.I) ^ (uint64_t(1) << 63);
            break;
        case 2: {
            // Negative zero equals zero in CompareKey but has other bits, so both are brought to
            // 0.0 before the bits are taken.
            const double d = k.D == 0 ? 0.0 : k.D;
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            // Negative doubles are inverted in full, because a larger magnitude means a smaller
            // number; the others only get the top bit set. So -1.0 becomes 0x400FFFFFFFFFFFFF and
            // 1.0 becomes 0xBFF0000000000000, in the right order.
            p = (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
            break;
        }
        case 3:
            // The bytes are packed with the first one highest, so comparing the integers is
            // comparing the bytes. Keys shorter than the prefix are padded with zeros.
            for (size_t i = 0; i < 8; ++i)
                p = (p << 8) | (i < k.S.size() ? uint8_t(k.S[i]) : 0);
            for (size_t i = 8; i < 16; ++i)
                p2 = (p2 << 8) | (i < k.S.size() ? uint8_t(k.S[i]) : 0);
            break;
        default:
            break;
        }
        // The complement reverses the order for a descending first key. Equal prefixes stay equal,
        // so such rows still reach the full comparison.
        e.Prefix = asc ? p : ~p;
        e.Prefix2 = asc ? p2 : ~p2;
    }
    std::sort(order.begin(), order.end(), [&](const TEntry &a, const TEntry &b) {
        if (a.Rank != b.Rank)
            return a.Rank < b.Rank;
        if (a.Prefix != b.Prefix)
            return a.Prefix < b.Prefix;
        if (a.Prefix2 != b.Prefix2)
            return a.Prefix2 < b.Prefix2;
        return full(a.Row, b.Row);
    });
    std::vector<TMemoryRecord *> sorted(n);
    for (size_t i = 0; i < n; ++i) {
        sorted[i] = FRecords[order[i].Row];
        // Each record remembers its index, and the hints are valid as a whole only after the swap
        // that follows.
        sorted[i]->FPosHint = int(i);
    }
    FRecords.swap(sorted);
    FPositionsValid = true;
    // The record may no longer be found, or there may have been no bookmark; the position then
    // becomes -1 and RefreshBuffers is told so through its flag.
    TMemoryRecord *at = mark.size() >= 4 ? FindRecordID(ReadLE<int32_t>(mark.constData())) : nullptr;
    FRecordPos = at ? PositionOf(at) : -1;
    RefreshBuffers(!at);
}

// Gives for two single records the same order that Sort gives for the whole list, key by key and
// then by ID. It extracts the keys on every call, so it suits single comparisons and not a full
// sort.
int TMemoryDS::CompareRecords1(TMemoryRecord *Item1, TMemoryRecord *Item2)
{
    const bool cs = !FCaseInsensitiveSort;
    for (const TIndexListItem &key : FIndexList) {
        int c = CompareKey(ExtractKey(Item1, key, cs), ExtractKey(Item2, key, cs));
        if (c != 0)
            return key.Asc ? c : -c;
    }
    return Item1->ID() < Item2->ID() ? -1 : (Item1->ID() > Item2->ID() ? 1 : 0);
}

// Returns the index of the first group field in which the rows differ, or -1 if they agree in all
// of them. With groups by city and street, two rows from different streets of one city give 1.
// FCompRecList must be filled, which RegroupRows does only for the time of its own run.
int TMemoryDS::CompareRecords2(TMemoryRecord *Item1, TMemoryRecord *Item2)
{
    for (size_t i = 0; i < FCompRecList.size(); ++i) {
        const TIndexListItem &key = FCompRecList[i];
        TZpField *f = key.Field;
        bool equal;
        if (f->DataType() == ftMemo) {
            const int off = f->Offset();
            const QByteArray &a = Item1->Values().Blobs[size_t(off)];
            const QByteArray &b = Item2->Values().Blobs[size_t(off)];
            // Identical bytes settle the common case cheaply; only differing ones need the text
            // comparison, which may still find them equal.
            equal = a == b || ZpCompareStr(a, b, true) == 0;
        } else if (!SlotOf(f)) {
            equal = true; // nothing stored to tell rows apart
        } else {
            const char *a = Item1->Data().constData() + key.BuffOffset;
            const char *b = Item2->Data().constData() + key.BuffOffset;
            if (!a[0] || !b[0]) {
                // Two nulls belong to the same group, while a null and a value do not.
                equal = !a[0] && !b[0];
            } else {
                const TSlot *s = SlotOf(f);
                ++a;
                ++b;
                switch (f->DataType()) {
                case ftString: case ftFixedChar: case ftWideString:
                    // Bytes behind the terminator may differ although the texts are the same, so a
                    // failed memcmp is not yet a difference.
                    equal = std::memcmp(a, b, size_t(s->Width)) == 0 ||
                            ZpCompareStr(SlotText(f->DataType(), a, s->Width), SlotText(f->DataType(), b, s->Width), true) == 0;
                    break;
                // Only equality matters here, so signed and unsigned words can share one read.
                case ftSmallint: case ftWord: equal = ReadLE<uint16_t>(a) == ReadLE<uint16_t>(b); break;
                case ftInteger: case ftDate: case ftTime: case ftAutoInc: equal = ReadLE<int32_t>(a) == ReadLE<int32_t>(b); break;
                case ftLargeint: equal = ReadLE<int64_t>(a) == ReadLE<int64_t>(b); break;
                case ftBoolean: equal = (ReadLE<uint16_t>(a) != 0) == (ReadLE<uint16_t>(b) != 0); break;
                case ftFloat: case ftCurrency: case ftDateTime: equal = ReadLE<double>(a) == ReadLE<double>(b); break;
                default: equal = true; break;
                }
            }
        }
        if (!equal)
            return int(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Groups

namespace {

// Makes a title or footer row. From is used only for its values, and only when CopyValues is set:
// titles repeat the group's values, footers do not. Poc stays 0 until the caller knows how many
// rows the group spans.
TMemoryRecord *GroupRow(TMemoryDS *DS, TMemoryRecord *From, TSysDataRowType Type, int Level, bool CopyValues)
{
    auto *r = new TMemoryRecord(DS);
    if (CopyValues)
        r->Values() = From->Values();
    TSysData *s = r->GetPSysData();
    s->Flags = Type == sdrtTitle ? TSysDataFlags(sdfDrawPlusMinus | sdfExpanded | sdfVisible) : sdfVisible;
    s->RowType = Type;
    s->Level = Level;
    s->Poc = 0;
    return r;
}

} // namespace

// The common frame of both grouping methods: it sets up the group fields for CompareRecords2, lets
// Build compose the new row list and then puts that list in place.
void TMemoryDS::RegroupRows(const std::vector<TZpField *> &GroupFields, const TRegroupBuild &Build)
{
    if (FRecords.empty())
        throw EMemoryDS(QStringLiteral("CreateGroups: no rows"));
    NotifyRowsChanging();
    // At most 32 group levels are used; further fields are ignored.
    const int n = std::min<int>(int(GroupFields.size()), 32);
    DisableControls();
    TZpDataSetState saved = dsInactive;
    TryFinally(
        [&] {
            FCompRecList.clear();
            for (int i = 0; i < n; ++i) {
                if (!GroupFields[size_t(i)])
                    throw EMemoryDS(QStringLiteral("Invalid type"));
                // A field without a slot gets offset 0, which is never read: CompareRecords2 tests
                // for a memo or a missing slot before it uses the offset.
                const TSlot *s = SlotOf(GroupFields[size_t(i)]);
                FCompRecList.push_back(TIndexListItem{GroupFields[size_t(i)], s ? s->Offset : 0, true});
            }
            SetTempInsertState(true, saved);
            // Build reads this copy and fills a separate list. FRecords changes only after Build
            // has returned, so an exception in it leaves the old row list in place.
            const std::vector<TMemoryRecord *> rows = FRecords;
            std::vector<TMemoryRecord *> out;
            Build(rows, n, out);
            for (size_t i = 0; i < out.size(); ++i)
                out[i]->FPosHint = int(i);
            FRecords.swap(out);
        },
        [&] {
            SetTempInsertState(false, saved);
            RefreshBuffers(true);
            FCompRecList.clear();
            EnableControls();
        });
}

// Puts title rows before each group and, if wanted, footer rows after it. The rows must already be
// sorted by the group fields, because each row is compared only with the first row of the open
// group; unsorted input gives several groups with the same values.
void TMemoryDS::CreateGroups(const std::vector<TZpField *> &GroupFields, bool footer)
{
    RegroupRows(GroupFields, [&](const std::vector<TMemoryRecord *> &rows, int n, std::vector<TMemoryRecord *> &out) {
        out.reserve(rows.size() + rows.size() / 2 + size_t(2 * n) + 2);
        // For each level, the index in out of the title that is currently open.
        std::vector<size_t> titleAt(size_t(n), 0);
        TMemoryRecord *groupFirst = nullptr;
        // Closes the open groups from the deepest level up to the given one, so that the footers
        // of inner groups come before the outer footer and are counted in the outer Poc.
        auto close = [&](int from) {
            for (int L = n - 1; L >= from; --L) {
                TMemoryRecord *title = out[titleAt[size_t(L)]];
                if (footer)
                    out.push_back(GroupRow(this, title, sdrtFooter, L, false));
                // Poc counts the rows from the title to the footer, both included: a title at 0,
                // two data rows and a footer at 3 give 4. The footer gets the same number, so the
                // group can be crossed from either end.
                const int32_t poc = int32_t(out.size() - titleAt[size_t(L)]);
                title->GetPSysData()->Poc = poc;
                if (footer)
                    out.back()->GetPSysData()->Poc = poc;
            }
        };
        for (TMemoryRecord *r : rows) {
            int k = 0;
            if (groupFirst) {
                // A result of k means that levels k and deeper change while the levels above stay
                // open; -1 means the row continues the current group.
                k = CompareRecords2(groupFirst, r);
                if (k >= 0)
                    close(k);
            }
            if (!groupFirst || k >= 0) {
                // The very first row has k = 0 and opens a title on every level.
                for (int L = k; L < n; ++L) {
                    titleAt[size_t(L)] = out.size();
                    out.push_back(GroupRow(this, r, sdrtTitle, L, true));
                }
                groupFirst = r;
            }
            // Data rows lie one level below the deepest title, whose level is n - 1.
            r->GetPSysData()->Level = n;
            out.push_back(r);
        }
        if (groupFirst)
            close(0);
    });
}

// The reverse layout: titles follow the rows of their group, inner levels first, and there are no
// footers. The rows must be sorted by the group fields here too.
void TMemoryDS::CreateGroupsRev(const std::vector<TZpField *> &GroupFields)
{
    RegroupRows(GroupFields, [&](const std::vector<TMemoryRecord *> &rows, int n, std::vector<TMemoryRecord *> &out) {
        out.reserve(rows.size() + rows.size() / 2 + size_t(n) + 1);
        // For each level, the index in out where the rows of the open group begin.
        std::vector<size_t> startAt(size_t(n), 0);
        TMemoryRecord *groupFirst = nullptr;
        TMemoryRecord *last = nullptr;
        auto close = [&](int from) {
            for (int L = n - 1; L >= from; --L) {
                // The title takes its values from the last row of the group; last still points
                // there, because groups are closed before the new row is stored.
                TMemoryRecord *t = GroupRow(this, last, sdrtTitle, L, true);
                out.push_back(t);
                // Poc counts back from the title and includes it: data rows at 0 and 1 with the
                // title at 2 give 3.
                t->GetPSysData()->Poc = int32_t(out.size() - startAt[size_t(L)]);
            }
        };
        for (TMemoryRecord *r : rows) {
            int k = 0;
            if (groupFirst) {
                k = CompareRecords2(groupFirst, r);
                if (k >= 0)
                    close(k);
            }
            if (!groupFirst || k >= 0) {
                for (int L = k; L < n; ++L)
                    startAt[size_t(L)] = out.size();
                groupFirst = r;
            }
            r->GetPSysData()->Level = n;
            out.push_back(r);
            last = r;
        }
        if (groupFirst)
            close(0);
    });
}

// ---------------------------------------------------------------------------------------------
// Summaries

void TMemoryDS::RecordRange(int startRecNo, int endRecNo, int &First, int &Last)
{
    // Converts record numbers counted from 1, both ends included, to indexes; a negative number
    // means the first or last row. With 10 rows, 3 to 20 gives 2 to 9. The list must not be empty,
    // since clamp needs an upper bound of at least 0; the callers check that first.
    const int n = int(FRecords.size());
    First = startRecNo < 0 ? 0 : std::clamp(startRecNo - 1, 0, n - 1);
    Last = endRecNo < 0 ? n - 1 : std::clamp(endRecNo - 1, 0, n - 1);
}

// Copies a row into the temporary buffer, from which the callers then read it through the field
// objects. They call SetTempInsertState(true) beforehand and undo it afterwards.
void TMemoryDS::ReadRowToTemp(int Pos)
{
    RecordToBuffer(FRecords[size_t(Pos)], TempBuffer());
}

// Computes one number per named field over the data rows of the range. The result has an entry for
// every name, and they all stay 0 if one name is unknown, the dataset is inactive or the range
// holds no data row.
TRes TMemoryDS::CalcSummary(const QString &FieldNames, const std::vector<TSummaryType> &SummaryType, int startRecNo,
                            int endRecNo)
{
    std::vector<TZpField *> fields;
    int pos = 1;
    bool missing = false;
    while (pos <= FieldNames.size()) {
        const QString name = ExtractFieldName(FieldNames, pos);
        TZpField *f = FindField(name);
        missing = missing || !f;
        fields.push_back(f);
    }
    TRes res(fields.size(), 0.0);
    if (fields.empty() || FRecords.empty() || missing || !Active())
        return res;
    // A list of types shorter than the list of fields is allowed; the remaining fields count as
    // cstNone.
    auto type = [&](size_t i) { return i < SummaryType.size() ? SummaryType[i] : cstNone; };
    DisableControls();
    TZpDataSetState saved = dsInactive;
    int first = 0, last = 0;
    RecordRange(startRecNo, endRecNo, first, last);
    SetTempInsertState(true, saved);
    try {
        int p = first;
        while (p <= last && FRecords[size_t(p)]->FSysData.RowType != sdrtData)
            ++p;
        if (p <= last) {
            ReadRowToTemp(p);
            // Minimum and maximum start from the first data row. Starting from 0 would give a
            // minimum of 0 for the values 5 and 8.
            for (size_t i = 0; i < fields.size(); ++i)
                if (type(i) == cstMin || type(i) == cstMax)
                    res[i] = fields[i]->AsFloat();
            int count = 0;
            for (; p <= last; ++p) {
                // Title rows carry copied values, so including them would count some data twice.
                if (FRecords[size_t(p)]->FSysData.RowType != sdrtData)
                    continue;
                ReadRowToTemp(p);
                ++count;
                for (size_t i = 0; i < fields.size(); ++i) {
                    const TSummaryType t = type(i);
                    if (t == cstNone || t == cstCount)
                        continue;
                    const double v = fields[i]->AsFloat();
                    if (t == cstSum || t == cstAvg)
                        res[i] += v;
                    else if (t == cstMin)
                        res[i] = std::min(res[i], v);
                    else if (t == cstMax)
                        res[i] = std::max(res[i], v);
                }
            }
            // Count and average use the number of data rows in the range, whether or not a field
            // is null in them.
            for (size_t i = 0; i < fields.size(); ++i) {
                if (type(i) == cstCount)
                    res[i] = count;
                else if (type(i) == cstAvg && count > 0)
                    res[i] /= count;
            }
        }
    } catch (...) {
        // The error goes to the application's handler and not to the caller, so the state is
        // restored below and the result holds whatever was computed so far.
        CallApplicationHandleException(this);
    }
    SetTempInsertState(false, saved);
    EnableControls();
    return res;
}

// Computes the summary of the group whose footer is at index to, and returns its number of data
// rows. Above maxLevel it adds up the footers of the inner groups recursively; at maxLevel it
// reads the rows themselves. There the row type is not checked, so maxLevel has to be the level of
// the innermost footers.
int TMemoryDS::Footer(int from, int to, int maxLevel, const std::vector<TZpField *> &Fields,
                      const std::vector<TSummaryType> &Types)
{
    if (to < 0 || to >= int(FRecords.size()) || from >= to)
        return 0;
    TSysData &sd = FRecords[size_t(to)]->FSysData;
    if (sd.RowType != sdrtFooter)
        return 0;
    const int L = sd.Level;
    // The group spans B rows, so its title is at to - B + 1 and its first inner row at to - B + 2.
    // With the footer at 3 and B = 4 that is title 0 and first row 1.
    const int B = std::max(1, int(sd.Poc));
    const size_t nf = Fields.size();
    auto foot = std::make_shared<TGroupFooter>(nf, 0.0);
    // Minimum and maximum start near the limits of a double, so that the first value met replaces
    // them.
    for (size_t i = 0; i < nf; ++i)
        (*foot)[i] = Types[i] == cstMin ? 1.7e308 : (Types[i] == cstMax ? -1.7e308 : 0.0);
    sd.groupfooter = foot;
    int count = 0;
    if (L < maxLevel) {
        int p = to - 1;
        while (p >= 0 && p >= to - B + 2) {
            // Each inner footer's Poc is the size of its group, so subtracting it leads to the
            // footer of the group before.
            const int poc = std::max(1, int(FRecords[size_t(p)]->FSysData.Poc));
            const int c = Footer(std::max(p - poc + 2, from), p, maxLevel, Fields, Types);
            const PGroupFooter sub = FRecords[size_t(p)]->FSysData.groupfooter;
            if (sub && sub->size() == nf) {
                for (size_t i = 0; i < nf; ++i) {
                    double &v = (*foot)[i];
                    double &s = (*sub)[i];
                    switch (Types[i]) {
                    case cstSum: case cstCount: v += s; break;
                    case cstMin: v = std::min(v, s); break;
                    case cstMax: v = std::max(v, s); break;
                    // An inner footer holds the plain sum until its parent has added it, and only
                    // then is divided by its own count. Inner sums of 10 over 2 rows and 20 over 3
                    // give the parent 30 over 5 rows, not an average of averages.
                    case cstAvg:
                        v += s;
                        s = c > 0 ? s / c : 0.0;
                        break;
                    default: break;
                    }
                }
            }
            count += c;
            p -= poc;
        }
    } else {
        for (int p = to - 1; p >= std::max(from, to - B + 2) || p == to - 1; --p) {
            if (p < 0)
                break;
            ReadRowToTemp(p);
            ++count;
            for (size_t i = 0; i < nf; ++i) {
                double &v = (*foot)[i];
                switch (Types[i]) {
                case cstSum: case cstAvg: v += Fields[i]->AsFloat(); break;
                case cstMin: v = std::min(v, Fields[i]->AsFloat()); break;
                case cstMax: v = std::max(v, Fields[i]->AsFloat()); break;
                default: break;
                }
            }
            if (p <= to - B + 2)
                break;
        }
        for (size_t i = 0; i < nf; ++i)
            if (Types[i] == cstCount)
                (*foot)[i] = count;
    }
    // A top-level footer has no parent to divide its sum, so it does so itself, after all inner
    // sums have been added.
    if (L == 0)
        for (size_t i = 0; i < nf; ++i)
            if (Types[i] == cstAvg)
                (*foot)[i] = count > 0 ? (*foot)[i] / count : 0.0;
    return count;
}

// Fills the summaries of footer and title rows made by CreateGroups with footers. An unknown field
// name ends the call before anything is changed.
void TMemoryDS::CalcGroupSummary(const QString &FieldNames, const std::vector<TSummaryType> &SummaryType, int maxLevel,
                                 int startRecNo, int endRecNo)
{
    std::vector<TZpField *> fields;
    int pos = 1;
    while (pos <= FieldNames.size()) {
        TZpField *f = FindField(ExtractFieldName(FieldNames, pos));
        if (!f)
            return;
        fields.push_back(f);
    }
    if (fields.empty() || FRecords.empty() || !Active())
        return;
    // Padded to the number of fields, because Footer indexes the types without checking their
    // size.
    std::vector<TSummaryType> types(fields.size(), cstNone);
    for (size_t i = 0; i < types.size() && i < SummaryType.size(); ++i)
        types[i] = SummaryType[i];
    DisableControls();
    TZpDataSetState saved = dsInactive;
    int first = 0, last = 0;
    RecordRange(startRecNo, endRecNo, first, last);
    SetTempInsertState(true, saved);
    try {
        // The top-level groups one after another, from the last one back.
        int p = last;
        while (p > first && FRecords[size_t(p)]->FSysData.RowType == sdrtFooter) {
            const int poc = std::max(1, int(FRecords[size_t(p)]->FSysData.Poc));
            Footer(first, p, maxLevel, fields, types);
            // A footer of a deeper level here means the range does not end with a top-level group,
            // so its Poc cannot be used to step from one such group to the next.
            if (FRecords[size_t(p)]->FSysData.Level != 0)
                break;
            p -= poc;
        }
        for (int t = first; t <= last; ++t) {
            TSysData &sd = FRecords[size_t(t)]->FSysData;
            // The title finds its footer through Poc: a title at 0 with Poc 4 belongs to the
            // footer at 3. Both rows then share one summary object, so a later change to it shows
            // in both.
            const int f = t + sd.Poc - 1;
            if (sd.RowType == sdrtTitle && f > t && f < int(FRecords.size()))
                sd.groupfooter = FRecords[size_t(f)]->FSysData.groupfooter;
        }
    } catch (...) {
        CallApplicationHandleException(this);
    }
    SetTempInsertState(false, saved);
    EnableControls();
}

// ---------------------------------------------------------------------------------------------
// Trees

void TMemoryDS::CreateTree(TZpField *FieldID, TZpField *FieldParentID)
{
    // Orders the rows as a tree, every parent directly before its descendants, and sets Level and
    // Poc for them. Both fields need stored values of the same type, integer or float.
    if (!FieldID || !FieldParentID || !SlotOf(FieldID) || !SlotOf(FieldParentID))
        throw EMemoryDS(QStringLiteral("Invalid type"));
    const TZpFieldType type = FieldParentID->DataType();
    if ((type != ftInteger && type != ftFloat) || FieldID->DataType() != type)
        throw EMemoryDS(QStringLiteral("Invalid type"));
    // The children of a row are found by binary search over the parent column, which works only if
    // that column is the first sort key.
    if (FIndexList.empty() || FIndexList.front().Field != FieldParentID)
        throw EMemoryDS(QStringLiteral("CreateTree (") + Name() +
                        QStringLiteral("): Chyba - musí být seřazeno nejdříve podle sloupce \"") +
                        FieldParentID->FieldName() + QStringLiteral("\""));
    NotifyRowsChanging();
    const uint64_t offId = SlotOf(FieldID)->Offset;
    const uint64_t offParent = SlotOf(FieldParentID)->Offset;
    auto read = [type](TMemoryRecord *r, uint64_t off, bool &null) {
        const char *slot = r->Data().constData() + off;
        null = !slot[0];
        if (null)
            return 0.0;
        // Both types are compared as doubles; every 32-bit integer fits in one exactly.
        return type == ftInteger ? double(ReadLE<int32_t>(slot + 1)) : ReadLE<double>(slot + 1);
    };
    const size_t n = FRecords.size();
    // Every identifier and parent is checked before anything moves: a failure leaves the rows
    // as they were.
    std::vector<double> ids(n), parents(n);
    for (size_t i = 0; i < n; ++i) {
        bool null;
        ids[i] = read(FRecords[i], offId, null);
        if (null)
            throw EMemoryDS(QStringLiteral("Nonhomogenous ID"));
        parents[i] = read(FRecords[i], offParent, null);
        if (null)
            throw EMemoryDS(QStringLiteral("Nonhomogenous PARENT ID"));
    }
    // A sorted copy for looking up whether a parent exists; ids itself must stay in row order.
    std::vector<double> idSet = ids;
    std::sort(idSet.begin(), idSet.end());
    const bool asc = FIndexList.front().Asc;

    DisableControls();
    TBuildTreeDataRecord &w = FBuildTreeDataRecord;
    w.SearchDirectionAsc = asc;
    w.BufferOffsetID = offId;
    w.BufferOffsetParentID = offParent;
    w.MaxLevel = 0;
    // Entries of this list are set to null as rows are placed, so what remains are the rows no
    // root reached. OldRecordListAll stays complete for access by index.
    w.OldRecordListUnused = FRecords;
    w.OldRecordListAll = FRecords;
    w.NewRecordList.assign(n, nullptr);
    w.SortedListPos = 0;
    std::vector<bool> placed(n, false);

    // First row (in list order) whose parent is x, or n.
    auto firstChild = [&](double x) -> size_t {
        // Finds the lower bound, with the comparison turned round for a descending sort. For
        // ascending parents 0, 1, 1, 3 and x = 1 it gives index 1; the other children of the same
        // parent follow directly after it.
        size_t lo = 0, hi = n;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            const bool before = asc ? parents[mid] < x : parents[mid] > x;
            if (before)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo < n && parents[lo] == x ? lo : n;
    };
    auto place = [&](size_t i, int level) {
        TMemoryRecord *r = w.OldRecordListAll[i];
        w.OldRecordListUnused[i] = nullptr;
        placed[i] = true;
        w.NewRecordList[size_t(w.SortedListPos++)] = r;
        r->FSysData.Level = level;
        w.MaxLevel = std::max(w.MaxLevel, int32_t(level));
    };
    struct TFrame
    {
        // Row is the node, Next the index of the child to try next, and Start the number of rows
        // placed once the node itself was in the list.
        size_t Row;
        int Level;
        size_t Next;
        int32_t Start;
    };
    // Depth first without recursion, so that deep chains cannot exhaust the stack.
    auto placeTree = [&](size_t root) {
        std::vector<TFrame> stack;
        place(root, 0);
        auto open = [&](size_t row, int level) {
            // If several rows share an ID, the first one placed takes the children; for the others
            // the first child is already placed and they become leaves.
            size_t c = firstChild(ids[row]);
            if (c < n && placed[c])
                c = n; // a cycle: its rows are placed already
            stack.push_back(TFrame{row, level, c, w.SortedListPos});
        };
        open(root, 0);
        while (!stack.empty()) {
            // This reference becomes invalid when open pushes a new frame, so child and level are
            // copied out and the loop restarts right after the push.
            TFrame &f = stack.back();
            if (f.Next < n && parents[f.Next] == ids[f.Row] && !placed[f.Next]) {
                const size_t child = f.Next++;
                const int level = f.Level + 1;
                place(child, level);
                open(child, level);
                continue;
            }
            // By now the whole subtree is placed, so the difference is the number of all
            // descendants and not just of the children. Poc adds the row itself: two children, one
            // of them with a child of its own, give 4.
            const int below = w.SortedListPos - f.Start;
            if (below > 0) {
                TSysData &sd = w.OldRecordListAll[f.Row]->FSysData;
                sd.Flags |= sdfDrawPlusMinus | sdfExpanded;
                sd.Poc = 1 + below;
            }
            stack.pop_back();
        }
    };
    // A root is a row whose parent is not among the identifiers. A row that names itself as parent
    // is therefore no root, and neither is any row in a closed ring.
    for (size_t i = 0; i < n; ++i)
        if (!std::binary_search(idSet.begin(), idSet.end(), parents[i]) && !placed[i])
            placeTree(i);

    const size_t placedCount = size_t(w.SortedListPos);
    std::vector<TMemoryRecord *> list(w.NewRecordList.begin(), w.NewRecordList.begin() + qsizetype(placedCount));
    // Rows no root reaches stay in the dataset, after the tree, in their previous order.
    for (TMemoryRecord *r : w.OldRecordListUnused)
        if (r)
            list.push_back(r);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->FPosHint = int(i);
    FRecords.swap(list);
    // Drops the working lists, which hold only pointers to records that FRecords still refers to.
    w = TBuildTreeDataRecord();
    RefreshBuffers(true);
    EnableControls();
    // The error is raised only now, when the row list is complete again and the controls are
    // enabled. Two rows that are each other's parent would be reported here as 2 left over.
    if (placedCount < n) {
        FRecordPos = -1;
        throw EMemoryDS(QStringLiteral("Internal error - CreateTree (") + Name() +
                        QStringLiteral("): Při sestavování stromu zbylo ") + QString::number(n - placedCount) +
                        QStringLiteral(" záznamů."));
    }
}
