// The messaging dataset: row layout, blob list, indexes, editing, the saved form and the
// reader of packed rows.
#include "package/messaging/RudeIODBConst.h"
#include "package/messaging/RudeIODBList.h"
#include "package/messaging/RudeIODataset.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOMsgConst.h"
#include "package/messaging/RudeIOStrUtil.h"
#include "package/messaging/RudeIOUnpack.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {
QByteArray Len(char Tag, std::int32_t L)
{
    QByteArray b(5, '\0');
    b[0] = Tag;
    WriteLE<std::int32_t>(b.data() + 1, L);
    return b;
}
QByteArray Ansi(const QByteArray &S) { return Len(11, std::int32_t(S.size())) + S; }

// A dataset that traces user events and base steps, as the base's own event-order tests do.
class TTracedDataset : public TRudeIOCustomDataset
{
public:
    TTracedDataset()
    {
        auto hook = [this](const char *N) { return [this, N](TZpDataSet *) { Trace << QString::fromLatin1(N); }; };
        BeforeInsert = hook("BeforeInsert");
        AfterInsert = hook("AfterInsert");
        BeforeEdit = hook("BeforeEdit");
        AfterEdit = hook("AfterEdit");
        BeforePost = hook("BeforePost");
        AfterPost = hook("AfterPost");
        BeforeCancel = hook("BeforeCancel");
        AfterCancel = hook("AfterCancel");
        BeforeDelete = hook("BeforeDelete");
        AfterDelete = hook("AfterDelete");
    }
    void DataEvent(TZpDataEvent Event, int64_t Info) override
    {
        static const char *const names[] = {"FieldChange", "RecordChange", "DataSetChange", "DataSetScroll",
                                            "LayoutChange", "UpdateRecord", "UpdateState", "CheckBrowseMode",
                                            "PropertyChange", "FieldListChange", "FocusControl", "DisabledStateChange"};
        if (TraceData)
            Trace << (Event == deUpdateState ? QStringLiteral("state:%1").arg(int(State()))
                                             : QStringLiteral("de:") + QString::fromLatin1(names[Event]));
        TRudeIOCustomDataset::DataEvent(Event, Info);
    }
    bool TraceData = false;
    QString Take()
    {
        const QString s = Trace.join(' ');
        Trace.clear();
        return s;
    }
    QStringList Trace;
};

void AddRow(TRudeIOCustomDataset &DS, int Id, const QString &Name)
{
    DS.Append();
    DS.FieldByName("ID")->SetAsInteger(Id);
    DS.FieldByName("NAME")->SetAsString(Name);
    DS.Post();
}

std::vector<int> Bookmarks(TRudeIOCustomDataset &DS)
{
    std::vector<int> out;
    for (DS.First(); !DS.Eof(); DS.Next())
        out.push_back(DS.CurrentBookMark());
    return out;
}

void MakeNameSet(TRudeIOCustomDataset &DS)
{
    DS.FieldDefs()->Add("ID", ftInteger);
    DS.FieldDefs()->Add("NAME", ftString, 20);
    DS.FieldDefs()->Add("NOTE", ftMemo);
    DS.Open();
}
} // namespace

TEST(RudeFieldList, OffsetsWidthsAndLookup)
{
    TRudeFieldList l;
    l.AddField("A", ftInteger, 0, 0);
    l.AddField("B", ftWideString, 10, 0);
    l.AddField("C", ftFloat, 0, 15);
    l.AddField("NAME", ftSmallint, 0, 0);
    EXPECT_EQ(l.TotalFieldSize(), 53);
    std::vector<int> offs;
    for (int i = 0; i < l.Count(); ++i)
        offs.push_back(l.GetFieldItem(i)->FOffset);
    EXPECT_EQ(offs, (std::vector<int>{0, 4, 28, 51}));
    EXPECT_EQ(l.FieldIndexFromFieldName("name"), 3);
    EXPECT_EQ(l.FieldIndexFromFieldName("absent"), -1);
    EXPECT_EQ(TRudeFieldList::CalcSize(ftString, 20), 22);
    EXPECT_EQ(TRudeFieldList::CalcSize(ftWideString, 20), 22);
    EXPECT_THROW(l.SetFieldItem(0, l.GetFieldItem(1)), EConvertError);

    // Loading empties the list first.
    TMemoryStream s;
    l.SaveToStream(&s);
    s.SetPosition(0);
    TRudeFieldList m;
    m.AddField("X", ftInteger, 0, 0);
    m.LoadFromStream(&s);
    ASSERT_EQ(m.Count(), 4);
    EXPECT_EQ(m.GetFieldItem(2)->FFieldPrecision, 15);
    EXPECT_EQ(m.GetFieldItem(1)->FFieldName, "B");
}

TEST(RudeDBConst, OptionSets)
{
    EXPECT_EQ(IntegerToDataSetOptions(260), TRudeDataSetOptionSet{soPackets});
    EXPECT_EQ(IntegerToDataSetOptions(5), (TRudeDataSetOptionSet{soFetchMemos, soPackets}));
    EXPECT_EQ(DataSetOptionsToInteger(TRudeDataSetOptionSet{soFetchBlobs, soPackets}), 6);
}

TEST(RudeDBList, LayoutNullBitsAndBookmarks)
{
    TRudeDBList l;
    l.AddField("S", ftString, 98, 0); // width 100
    for (int i = 1; i < 33; ++i)
        l.AddField(QStringLiteral("F%1").arg(i), ftUnknown, 0, 0);
    l.FieldsDefined();
    EXPECT_EQ(l.FNullSize, 3);
    EXPECT_EQ(l.FBufferSize, 112);
    EXPECT_EQ(l.FStartNull, 101);

    TRudeDBList w;
    w.AddField("S", ftString, 20, 0);
    for (int i = 0; i < 40; ++i)
        w.AddField(QStringLiteral("F%1").arg(i), ftUnknown, 0, 0);
    w.FieldsDefined();
    TRudeDBListItem *r = w.AppendRow(1);
    r->PutRawByteString(0, QByteArray(30, 'x'), false);
    EXPECT_EQ(QByteArray(r->GetDataPointer(0)), QByteArray(21, 'x'));
    r->SetNullFlag(40, false);
    EXPECT_EQ(ReadLE<std::uint32_t>(r->GetNullBuffer() + 4), 1u << 8);
    r->SetNullFlag(0, false);
    r->SetNullFlag(40, true);
    EXPECT_EQ(ReadLE<std::uint32_t>(r->GetNullBuffer() + 4), 0u);
    EXPECT_EQ(ReadLE<std::uint32_t>(r->GetNullBuffer()), 1u);

    for (int b = 2; b <= 8; ++b)
        w.AppendRow(b);
    EXPECT_EQ(w.GetIndexFromBookMark(7), 6);
    w.DeleteRow(0);
    EXPECT_EQ(w.GetIndexFromBookMark(7), 5);
    EXPECT_EQ(w.GetIndexFromBookMark(99), -1);
    EXPECT_EQ(w.GetLastBookMark(), 8);
}

// Rows live in blocks their list keeps: whatever is done to them in any order (append, insert,
// delete, rewrite, an image longer than its room, copies, a layout changed while rows are held,
// the saved form, a clear) every row keeps exactly its own bytes, and writing one row never
// shows in another. The sanitized build also checks that no deleted row is touched.
TEST(RudeDBList, RowsInBlocksKeepTheirOwnBytesThroughEveryChange)
{
    TRudeDBList l;
    l.AddField("I", ftInteger, 0, 0);
    l.AddField("S", ftString, 40, 0);
    l.FieldsDefined();
    qsizetype width = l.FBufferSize;
    std::vector<QByteArray> model; // each row's image, in list order
    std::vector<std::int32_t> marks;
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t Range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % Range;
    };
    const auto fill = [&](int Tag, qsizetype Size) {
        QByteArray b(Size, '\0');
        for (qsizetype i = 0; i < Size; ++i)
            b[i] = char((Tag * 31 + i * 7) & 0xff);
        return b;
    };
    const auto check = [&](const char *Step) {
        ASSERT_EQ(l.Count(), int(model.size())) << Step;
        for (int i = 0; i < l.Count(); ++i) {
            ASSERT_EQ(l.GetFieldItem(i)->FData.toByteArray(), model[size_t(i)]) << Step << " row " << i;
            ASSERT_EQ(l.GetFieldItem(i)->FBookMark, marks[size_t(i)]) << Step << " row " << i;
        }
    };
    std::int32_t mark = 0;
    for (int round = 0; round < 3; ++round) {
        width = l.FBufferSize;
        for (int step = 0; step < 3000; ++step) {
            const std::uint32_t op = model.empty() ? 0 : next(8);
            if (op <= 1) { // append, new rows start zeroed
                TRudeDBListItem *r = l.AppendRow(++mark);
                ASSERT_EQ(r->FData.toByteArray(), QByteArray(width, '\0'));
                const QByteArray b = fill(mark, width);
                r->GetFromBuffer(b.constData());
                model.push_back(b);
                marks.push_back(mark);
            } else if (op == 2) {
                const int at = int(next(std::uint32_t(model.size())));
                TRudeDBListItem *r = l.InsertRow(at, ++mark);
                r->PutInteger(0, mark, false);
                model.insert(model.begin() + at, r->FData.toByteArray());
                marks.insert(marks.begin() + at, mark);
            } else if (op == 3 || op == 4) { // a row deleted, by the list or by itself
                const int at = int(next(std::uint32_t(model.size())));
                if (op == 3)
                    l.DeleteRow(at);
                else
                    delete l.GetFieldItem(at);
                model.erase(model.begin() + at);
                marks.erase(marks.begin() + at);
            } else if (op == 5) { // an image longer than the room, then back to the layout's width
                const int at = int(next(std::uint32_t(model.size())));
                const QByteArray longer = fill(step, width + 1 + qsizetype(next(300)));
                l.GetFieldItem(at)->GetFromBufferExt(longer.constData(), int(longer.size()));
                model[size_t(at)] = longer;
                if (next(2)) {
                    l.GetFieldItem(at)->GetFromBuffer(longer.constData());
                    model[size_t(at)] = longer.left(width);
                }
            } else if (op == 6) { // one row copied over another
                const int from = int(next(std::uint32_t(model.size()))), to = int(next(std::uint32_t(model.size())));
                l.GetFieldItem(to)->Assign(l.GetFieldItem(from));
                model[size_t(to)] = model[size_t(from)];
                marks[size_t(to)] = marks[size_t(from)];
            } else { // a detached copy lives on its own and goes
                const int at = int(next(std::uint32_t(model.size())));
                std::unique_ptr<TRudeDBListItem> copy(new TRudeDBListItem(&l, 0));
                copy->Assign(l.GetFieldItem(at));
                l.GetFieldItem(at)->PutInteger(0, -step, false);
                model[size_t(at)] = l.GetFieldItem(at)->FData.toByteArray();
                ASSERT_NE(copy->FData.toByteArray(), model[size_t(at)]);
            }
        }
        check("random changes");

        // The saved form reads back into another list's rows.
        TMemoryStream saved;
        l.SaveToStream(&saved);
        saved.SetPosition(0);
        TRudeDBList back;
        back.AddField("I", ftInteger, 0, 0);
        back.AddField("S", ftString, 40, 0);
        back.FieldsDefined();
        back.LoadFromStream(&saved);
        ASSERT_EQ(back.Count(), int(model.size()));
        for (int i = 0; i < back.Count(); ++i)
            ASSERT_EQ(back.GetFieldItem(i)->FData.toByteArray(), model[size_t(i)]) << i;

        // A wider layout while rows are held: old rows keep their bytes, new ones get the new width.
        if (round == 1) {
            l.AddField("T", ftString, 100, 0);
            l.FieldsDefined();
            for (int i = 0; i < 50; ++i) {
                TRudeDBListItem *r = l.AppendRow(++mark);
                ASSERT_EQ(r->FData.size(), l.FBufferSize);
                r->PutRawByteString(2, QByteArray(100, 'w'), false);
                model.push_back(r->FData.toByteArray());
                marks.push_back(mark);
            }
            check("wider layout");
        }
        if (round == 2)
            break;
        // Everything goes; the list is used again from nothing.
        l.Clear();
        model.clear();
        marks.clear();
        check("cleared");
    }
}

TEST(RudeBlobList, IdentifiersDeleteAndReload)
{
    TRudeBlobList b;
    EXPECT_EQ(b.AddBlobAutoInc("a", 1), 1);
    EXPECT_EQ(b.AddBlobAutoInc("b", 1), 2);
    EXPECT_EQ(b.AddBlobAutoInc("c", 1), 3);
    b.BlobDelete(1, 1);
    b.BlobDelete(9, 1); // absent: nothing
    ASSERT_EQ(b.FDataUsed, 2);
    EXPECT_EQ(b.FDataList[0].FBookMark, 3);
    EXPECT_EQ(b.FDataList[1].FBookMark, 2);
    TMemoryStream s;
    b.SaveToStream(&s);
    s.SetPosition(0);
    TRudeBlobList c;
    c.LoadFromStream(&s);
    EXPECT_EQ(c.AddBlobAutoInc("d", 1), 4);
    EXPECT_THROW(c.GetFieldItem(7), Exception);

    // A truncated stream raises.
    const QByteArray whole = TRudeBlobList::MemoryStream2String(&s);
    TBytesStream cut(whole.left(whole.size() - 3));
    TRudeBlobList d;
    EXPECT_THROW(d.LoadFromStream(&cut), EReadError);
}

// The list finds blobs through an index that must agree with a scan from the front whatever
// happens to the list: adds, deletes, clears, reloads and loaders that write the entries directly.
TEST(RudeBlobList, LookupsAgreeWithAScanThroughEveryKindOfChange)
{
    auto scan = [](const TRudeBlobList &B, std::int32_t Id, std::int32_t Field) {
        for (int i = 0; i < B.FDataUsed; ++i)
            if (B.FDataList[size_t(i)].FBookMark == Id && B.FDataList[size_t(i)].FField == Field)
                return i;
        return -1;
    };
    auto checkAll = [&](const TRudeBlobList &B, const char *Step) {
        for (std::int32_t id = 0; id <= 40; ++id)
            for (std::int32_t f = 1; f <= 3; ++f)
                ASSERT_EQ(B.Lookup(id, f), scan(B, id, f)) << Step << " id " << id << " field " << f;
    };
    TRudeBlobList b;
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t N) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % N;
    };
    for (int round = 0; round < 300; ++round) {
        switch (next(6)) {
        case 0:
        case 1: {
            const std::int32_t id = b.AddBlobAutoInc(QByteArray::number(round), std::int32_t(next(3) + 1));
            std::int32_t uses = 0;
            for (int i = 0; i < b.FDataUsed; ++i)
                uses += b.FDataList[size_t(i)].FBookMark == id;
            ASSERT_EQ(uses, 1) << "a fresh identifier is used once";
            break;
        }
        case 2:
            b.BlobDelete(std::int32_t(next(40)), std::int32_t(next(3) + 1));
            break;
        case 3: { // a loader appending entries itself, duplicates included
            TRudeBlobList::TEntry &e = b.FDataList[size_t(b.Add())];
            e.FBookMark = std::int32_t(next(40));
            e.FField = std::int32_t(next(3) + 1);
            e.FData = "direct";
            break;
        }
        case 4: { // a loader replacing the whole list, as reading a saved dataset does
            TRudeBlobList other;
            for (int i = 0; i < int(next(8)); ++i)
                other.AddBlobAutoInc("x", std::int32_t(next(3) + 1));
            b.FDataList = std::move(other.FDataList);
            b.FDataUsed = other.FDataUsed;
            b.FNextID = other.FNextID;
            break;
        }
        case 5:
            if (next(4) == 0)
                b.Clear();
            else if (b.FDataUsed > 0)
                b.SetFieldItem(int(next(std::uint32_t(b.FDataUsed))), "rewritten");
            break;
        }
        checkAll(b, "after a change");
        if (HasFatalFailure())
            return;
    }
}

TEST(RudeIODataset, EventOrderBookmarksAndRecNo)
{
    TTracedDataset ds;
    MakeNameSet(ds);
    ds.Take();
    ds.Append();
    EXPECT_EQ(ds.Take(), "BeforeInsert AfterInsert");
    ds.FieldByName("ID")->SetAsInteger(1);
    ds.Post();
    EXPECT_EQ(ds.Take(), "BeforePost AfterPost");
    AddRow(ds, 2, "b");
    AddRow(ds, 3, "c");
    EXPECT_EQ(Bookmarks(ds), (std::vector<int>{1, 2, 3}));
    ds.First();
    ds.Next();
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Take();
    ds.Edit();
    ds.Cancel();
    EXPECT_EQ(ds.Take(), "BeforeEdit AfterEdit BeforeCancel AfterCancel");
    ds.Delete();
    EXPECT_EQ(ds.Take(), "BeforeDelete AfterDelete");
    EXPECT_EQ(Bookmarks(ds), (std::vector<int>{1, 3}));

    // An empty text makes a string null.
    ds.First();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("");
    EXPECT_TRUE(ds.FieldByName("NAME")->IsNull());
    ds.Cancel();
    EXPECT_FALSE(ds.Locate("ID", Variant(42), TZpLocateOptions()));
    EXPECT_EQ(ds.CurrentBookMark(), 1);
    EXPECT_EQ(ds.CompareBookmarks(QByteArray("\x05\0\0\0", 4), QByteArray("\x03\0\0\0", 4)), 1);
}

// The base's event order holds for this dataset too (state numbers: 1 browse, 2 edit, 3 insert).
TEST(RudeIODataset, EventOrderTable)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TTracedDataset &)> Prepare, Action;
        const char *Trace;
    };
    auto nothing = [](TTracedDataset &) {};
    auto edited = [](TTracedDataset &ds) {
        ds.Edit();
        ds.FieldByName("NAME")->SetAsString("changed");
    };
    const char *insert = "de:CheckBrowseMode BeforeInsert state:3 de:DataSetChange AfterInsert";
    const char *cancel = "de:CheckBrowseMode BeforeCancel state:1 de:DataSetChange AfterCancel";
    const std::vector<TCase> cases = {
        {"Edit", nothing, [](TTracedDataset &ds) { ds.Edit(); },
         "de:CheckBrowseMode BeforeEdit state:2 de:RecordChange AfterEdit"},
        {"Insert", nothing, [](TTracedDataset &ds) { ds.Insert(); }, insert},
        {"Append", nothing, [](TTracedDataset &ds) { ds.Append(); }, insert},
        {"Post", edited, [](TTracedDataset &ds) { ds.Post(); },
         "de:UpdateRecord de:CheckBrowseMode BeforePost state:1 de:DataSetChange AfterPost"},
        // Cancelling an edit writes the memo's saved content back: one field change more.
        {"Cancel", [](TTracedDataset &ds) { ds.Edit(); }, [](TTracedDataset &ds) { ds.Cancel(); },
         "de:CheckBrowseMode BeforeCancel de:FieldChange state:1 de:DataSetChange AfterCancel"},
        {"Delete", nothing, [](TTracedDataset &ds) { ds.Delete(); },
         "de:CheckBrowseMode BeforeDelete de:DataSetChange AfterDelete"},
        {"DeleteWhileInserting", [](TTracedDataset &ds) { ds.Insert(); }, [](TTracedDataset &ds) { ds.Delete(); },
         cancel},
    };
    for (const TCase &c : cases) {
        TTracedDataset ds;
        MakeNameSet(ds);
        AddRow(ds, 1, "a");
        AddRow(ds, 2, "b");
        ds.First();
        c.Prepare(ds);
        ds.TraceData = true;
        ds.Take();
        c.Action(ds);
        EXPECT_EQ(ds.Take().toStdString(), std::string(c.Trace)) << c.Name;
    }
}

TEST(RudeIODataset, InsertPlacesRowsAndEmptyClears)
{
    TRudeIOCustomDataset ds;
    MakeNameSet(ds);
    AddRow(ds, 1, "a");
    AddRow(ds, 2, "b");
    ds.Last();
    ds.Insert(); // in front of the row at the cursor
    ds.FieldByName("ID")->SetAsInteger(3);
    ds.Post();
    EXPECT_EQ(Bookmarks(ds), (std::vector<int>{1, 3, 2}));
    ds.SetIndexFieldNames("ID");
    ds.SetIndexFieldNames("ID"); // the same fields again: the same default index
    EXPECT_EQ(ds.Indexes()->Count(), 1);
    EXPECT_EQ(ds.IndexName(), "");
    EXPECT_EQ(Bookmarks(ds), (std::vector<int>{1, 2, 3}));
    ds.Last();
    ds.Delete(); // the last row of the order: the cursor goes to the new last
    EXPECT_EQ(ds.CurrentBookMark(), 2);
    ds.Empty();
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_FALSE(ds.Indexes()->IsOrdered());
    AddRow(ds, 9, "z");
    EXPECT_EQ(Bookmarks(ds), (std::vector<int>{1}));
}

TEST(RudeIODataset, CopyFromAnotherDataset)
{
    TRudeIOCustomDataset src;
    src.FieldDefs()->Add("ID", ftInteger);
    src.FieldDefs()->Add("NAME", ftWideString, 10);
    src.FieldDefs()->Add("NOTE", ftMemo);
    src.Open();
    for (int i = 1; i <= 4; ++i) {
        src.Append();
        src.FieldByName("ID")->SetAsInteger(i * 10);
        src.FieldByName("NAME")->SetAsString(QStringLiteral("Žluť %1").arg(i));
        src.FieldByName("NOTE")->SetAsString(QStringLiteral("note %1").arg(i));
        src.Post();
    }
    src.First();
    src.Delete(); // bookmarks 2, 3, 4 remain
    src.First();
    src.Next();
    src.Next(); // on the third row

    TRudeIOCustomDataset copy;
    copy.CleanCloneFromDataSet(&src, true, true, {});
    EXPECT_EQ(src.CurrentBookMark(), 4);
    EXPECT_EQ(copy.FieldByName("NAME")->DataType(), ftString);
    EXPECT_EQ(copy.FieldByName("NAME")->Size(), 10);
    EXPECT_EQ(Bookmarks(copy), (std::vector<int>{2, 3, 4}));
    copy.First();
    EXPECT_EQ(copy.FieldByName("NAME")->AsString(), QStringLiteral("Žluť 2"));
    EXPECT_EQ(copy.FieldByName("NOTE")->AsString(), "note 2");
    AddRow(copy, 5, "new");
    EXPECT_EQ(copy.CurrentBookMark(), 5);

    TRudeIOCustomDataset empty;
    empty.FieldDefs()->Add("ID", ftInteger);
    empty.Open();
    copy.DataTransfer(&empty, true, false); // nothing to copy
    EXPECT_EQ(copy.RecordCount(), 4);
}

TEST(RudeIODataset, MemoCancelAndDelete)
{
    TRudeIOCustomDataset ds;
    MakeNameSet(ds);
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(1);
    ds.FieldByName("NOTE")->SetAsString("first text");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NOTE")->AsString(), "first text");
    ds.Edit();
    ds.FieldByName("NOTE")->SetAsString("changed");
    EXPECT_EQ(ds.FieldByName("NOTE")->AsString(), "changed");
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NOTE")->AsString(), "first text");
    EXPECT_EQ(ds.BlobList()->FDataUsed, 1);
    ds.Delete();
    EXPECT_EQ(ds.BlobList()->FDataUsed, 0);
}

TEST(RudeIODataset, IndexOrderKeysAndBatch)
{
    struct TCase
    {
        TRudeIOIndexOptions Options;
        std::vector<int> Order;
    };
    for (const TCase &c : {TCase{{}, {2, 1, 3}}, TCase{{ioDescending}, {3, 1, 2}}}) {
        TRudeIOCustomDataset ds;
        MakeNameSet(ds);
        AddRow(ds, 1, "B");
        AddRow(ds, 2, "A");
        AddRow(ds, 3, "B");
        TRudeIOIndex *ix = ds.Indexes()->Add();
        ix->SetName("BYNAME");
        ix->SetFields("NAME");
        ix->SetOptions(c.Options);
        ds.SetIndexName("BYNAME");
        EXPECT_EQ(Bookmarks(ds), c.Order);
    }

    TRudeIOCustomDataset ds;
    ds.FieldDefs()->Add("ID", ftInteger);
    ds.FieldDefs()->Add("NAME", ftString, 20);
    ds.FieldDefs()->Add("X", ftFloat);
    ds.Open();
    AddRow(ds, 1, "A");
    AddRow(ds, 2, "A");
    ds.SetIndexFieldNames("NAME");
    AddRow(ds, 3, "A"); // lands before the last equal key
    EXPECT_EQ(Bookmarks(ds), (std::vector<int>{1, 3, 2}));

    TRudeDBList *l = ds.RudeList();
    ds.First();
    ds.Edit();
    ds.FieldByName("X")->SetAsFloat(1.0);
    ds.Post();
    ds.Next();
    ds.Edit();
    ds.FieldByName("X")->SetAsFloat(1.0 + 1e-14);
    ds.Post();
    EXPECT_EQ(ds.CompareField(ds.FieldByName("X"), l->GetFieldItem(0), l->GetFieldItem(2), false, false), 0);

    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Smith");
    ds.Post();
    EXPECT_TRUE(ds.Locate("NAME", Variant(QStringLiteral("Smi")), TZpLocateOptions{loPartialKey}));
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Smith");
    EXPECT_TRUE(ds.Locate("NAME", Variant(QStringLiteral("SMITH")), TZpLocateOptions{loCaseInsensitive}));
    EXPECT_FALSE(ds.Locate("NAME", Variant(QStringLiteral("Smi")), TZpLocateOptions()));

    // Rows posted in a batch are placed when it ends.
    ds.BeginBatch(true);
    AddRow(ds, 4, "0");
    EXPECT_FALSE(ds.Indexes()->GetSelectedIndex()->GetActual());
    ds.EndBatch();
    EXPECT_TRUE(ds.Indexes()->GetSelectedIndex()->GetActual());
    EXPECT_EQ(Bookmarks(ds).front(), 4);
}

TEST(RudeIODataset, SavedFormRoundTripAndErrors)
{
    TRudeIOCustomDataset ds;
    MakeNameSet(ds);
    AddRow(ds, 1, "one");
    AddRow(ds, 2, "two");
    ds.Edit();
    ds.FieldByName("NOTE")->SetAsString("memo");
    ds.Post();
    ds.SetIndexFieldNames("NAME");
    const QByteArray saved = ds.SaveToString();

    TRudeIOCustomDataset back;
    MakeNameSet(back);
    back.LoadFromString(saved);
    EXPECT_EQ(back.RudeList()->Count(), 2);
    EXPECT_EQ(back.Indexes()->GetSelectedIndexFields(), "NAME");
    EXPECT_EQ(Bookmarks(back), (std::vector<int>{1, 2}));
    back.Last();
    EXPECT_EQ(back.FieldByName("NOTE")->AsString(), "memo");
    AddRow(back, 3, "z");
    EXPECT_GT(back.CurrentBookMark(), 2);

    // Structure from the stream into an empty, closed dataset.
    TRudeIOCustomDataset fresh;
    TBytesStream s(saved);
    fresh.LoadFromStreamwithFields(&s);
    EXPECT_TRUE(fresh.Active());
    EXPECT_EQ(fresh.FieldByName("NAME")->Size(), 22);
    EXPECT_EQ(fresh.RecordCount(), 2);

    // Truncated forms raise and leave the rows as they were.
    for (int cut : {1, 10, int(saved.size() / 2)}) {
        EXPECT_THROW(back.LoadFromString(saved.left(saved.size() - cut - 40)), Exception) << cut;
        EXPECT_EQ(back.RudeList()->Count(), 3) << cut;
    }

    QTemporaryDir dir;
    const QByteArray file = ToAnsi(dir.filePath("ds.bin"));
    ds.SaveToFile(file);
    TRudeIOCustomDataset fromFile;
    MakeNameSet(fromFile);
    fromFile.LoadFromFile(file);
    EXPECT_EQ(fromFile.RudeList()->Count(), 2);
    EXPECT_THROW(fromFile.LoadFromFile(""), EZpDatabaseError);
    try {
        fromFile.LoadFromFile(file + ".missing");
        ADD_FAILURE();
    } catch (const EZpDatabaseError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Unable to load from '%1.missing'").arg(FromAnsi(file)));
    }
    TRudeIOCustomDataset none;
    EXPECT_TRUE(none.SaveToString().isEmpty());
}

TEST(RudeIOIndexes, StreamWithoutIndexesAndMissingSection)
{
    TRudeIOCustomDataset ds;
    MakeNameSet(ds);
    TMemoryStream s;
    ds.Indexes()->SaveToStream(&s);
    const QByteArray bytes = TRudeBlobList::MemoryStream2String(&s);
    EXPECT_EQ(bytes, QByteArray("\x0e\0\0\0TRudeIOIndexes\x01\0\0\0\0\0\0\0\0", 27));

    // Something else where the section should be: nothing read, no indexes.
    ds.SetIndexFieldNames("NAME");
    TBytesStream other(QByteArray("\x05\0\0\0other"));
    ds.Indexes()->LoadFromStream(&other);
    EXPECT_EQ(other.Position(), 0);
    EXPECT_EQ(ds.Indexes()->Count(), 0);
}

TEST(RudeUnpack, FieldDefsRowsNullsAndPackets)
{
    TRudeIOCustomDataset ds;
    const QByteArray defs = QByteArray("ID\x02" "3\x02" "0\x02" "0\x02" "0\x02" "0\x02\x04") +
                            "NAME\x02" "1\x02" "10\x02" "0\x02" "0\x02" "0\x02\x04" +
                            "X\x02" "6\x02" "0\x02" "0\x02" "0\x02" "0\x02\x04" +
                            "NOTE\x02" "16\x02" "0\x02" "0\x02" "0\x02" "0\x02\x04" +
                            "D\x02" "9\x02" "0\x02" "0\x02" "0\x02" "0\x02\x04";
    DataSetSetFieldDefs(&ds, defs);
    ASSERT_EQ(ds.FieldDefs()->Count(), 5);

    auto row = [](const QByteArray &Id, const QByteArray &Name, double X, const QByteArray &Note, double D) {
        return Id + '\x02' + Name + '\x02' + RudeFloatString(X) + '\x02' + Note + '\x02' + RudeFloatString(D) +
               '\x02' + '\x04';
    };
    const QByteArray p1 = row("1", Ansi("Smith"), 1.5, Len(6, 4) + "memo", 45000.25) +
                          row("2", Ansi(""), 1e-20, Len(6, 0), 0) +
                          QByteArray("\x03\x02\x03\x02\x03\x02") + Len(6, -1) + "\x02\x03\x02\x04";
    // A Czech decimal comma must not change the doubles.
    const QChar sep = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = QLatin1Char(',');
    RudeUnPackDataSet(false, p1, &ds);
    FormatSettings.DecimalSeparator = sep;
    RudeUnPackDataSet(false, row("4", Ansi("x"), 0, Len(6, -1), 0) + "NULL\x04" + row("5", Ansi("y"), 0, "", 0), &ds);
    ds.Open();
    EXPECT_EQ(Bookmarks(ds), (std::vector<int>{1, 2, 3, 4}));

    ds.First();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Smith");
    EXPECT_EQ(ds.FieldByName("X")->AsFloat(), 1.5);
    EXPECT_EQ(ds.FieldByName("NOTE")->AsString(), "memo");
    // A date: the day number in the first four bytes, zero in the last four.
    EXPECT_EQ(ReadLE<std::int32_t>(ds.RudeList()->GetFieldItem(0)->GetDataPointer(4)), 45000 + 693594);
    EXPECT_EQ(ReadLE<std::int32_t>(ds.RudeList()->GetFieldItem(0)->GetDataPointer(4) + 4), 0);
    EXPECT_EQ(ds.FieldByName("D")->AsDateTime(), 45000.0);
    ds.Next();
    EXPECT_FALSE(ds.FieldByName("NAME")->IsNull()); // a zero-length string is a value
    EXPECT_EQ(ds.FieldByName("X")->AsFloat(), 1e-20);
    EXPECT_TRUE(ds.FieldByName("NOTE")->IsNull());  // a zero-length memo is not
    ds.Next();
    for (const char *f : {"ID", "NAME", "X", "NOTE", "D"})
        EXPECT_TRUE(ds.FieldByName(f)->IsNull()) << f;

    // A damaged packet changes nothing.
    const std::vector<QByteArray> bad = {Len(11, 50) + "short", QByteArray("\x05\x01\x02"), Len(13, -4) + "\x02\x04",
                                         QByteArray("12\x02" "7\x02\x04")};
    for (const QByteArray &b : bad) {
        EXPECT_THROW(RudeUnPackDataSet(false, b, &ds), EReadError);
        EXPECT_EQ(ds.RudeList()->Count(), 4);
    }
}

namespace {
// Everything a damaged packet must leave alone: the row images with their bookmarks in store
// order, the rows in index order, the next bookmark and the blob list.
QByteArray UnpackState(TRudeIOCustomDataset &DS)
{
    QByteArray s;
    const TRudeDBList *list = DS.RudeList();
    for (int i = 0; list && i < list->Count(); ++i)
        s += QByteArray::number(list->GetFieldItem(i)->FBookMark) + ':' + list->GetFieldItem(i)->FData.toHex() + ';';
    s += "|order:";
    for (int b : Bookmarks(DS))
        s += QByteArray::number(b) + ',';
    s += "|last:" + QByteArray::number(DS.LastBookmark());
    const TRudeBlobList *blobs = DS.BlobList();
    s += "|blobs:" + QByteArray::number(blobs->FDataUsed) + '/' + QByteArray::number(blobs->FNextID);
    for (int i = 0; i < blobs->FDataUsed; ++i)
        s += ';' + QByteArray::number(blobs->FDataList[size_t(i)].FBookMark) + '.' +
             QByteArray::number(blobs->FDataList[size_t(i)].FField) + '=' + blobs->FDataList[size_t(i)].FData;
    return s;
}
} // namespace

// A definition's type and size are read as the general integer reader reads them, whatever their
// form; a value a definition leaves out is empty, and a definition may end without its mark.
TEST(RudeUnpack, DefinitionsReadTheirNumbersAsTheGeneralReader)
{
    const struct
    {
        QByteArray Def;
        const char *Name;
        TZpFieldType Type;
        int Size;
    } cases[] = {
        {"A\x02" "24\x02" "20\x02" "0\x02" "0\x02" "0\x02", "A", ftWideString, 20},
        {"B\x02" "024\x02" "0020\x02", "B", ftWideString, 20},
        {"C\x02" "+1\x02" "$1A", "C", ftString, 26},
        {"D\x02" " 3\x02" "7", "D", TZpFieldType(StringToInteger(" 3") < 1 ? int(ftString) : StringToInteger(" 3")), 0},
        {"E\x02" "$18\x02" "8\x02", "E", ftWideString, 8},
        {"F", "F", ftString, 0},
        {"G\x02" "3", "G", ftInteger, 0},
        {"H\x02\x02" "5\x02", "H", ftString, 5},
        {"I\x02" "x\x02" "12\x02", "I", ftString, 12},
        {"J\x02" "23\x02" "4\x02", "J", ftString, 4},
        {"K\x02" "1\x02" "99999999999\x02", "K", ftString, StringToInteger("99999999999")},
    };
    QByteArray defs;
    for (const auto &c : cases)
        defs += c.Def + '\x04';
    TRudeIOCustomDataset ds;
    DataSetSetFieldDefs(&ds, defs);
    ASSERT_EQ(ds.FieldDefs()->Count(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const TZpFieldDef *def = ds.FieldDefs()->Items(i);
        EXPECT_EQ(def->Name(), QString::fromLatin1(cases[i].Name));
        EXPECT_EQ(def->DataType(), cases[i].Type) << cases[i].Name;
        EXPECT_EQ(def->Size(), cases[i].Size) << cases[i].Name;
    }
    EXPECT_THROW(DataSetSetFieldDefs(&ds, "X\x02" "-7\x02" "-1\x02\x04"), EReadError); // negative size
    EXPECT_THROW(DataSetSetFieldDefs(&ds, "X\x02" "999\x02" "1\x02\x04"), EReadError); // unknown type
}

TEST(RudeUnpack, DamagedPacketStoresNothing)
{
    const QByteArray defs = QByteArray("ID\x02" "3\x02" "0\x02" "0\x02" "0\x02" "0\x02\x04") +
                            "NAME\x02" "1\x02" "10\x02" "0\x02" "0\x02" "0\x02\x04" +
                            "NOTE\x02" "16\x02" "0\x02" "0\x02" "0\x02" "0\x02\x04" +
                            "D\x02" "11\x02" "0\x02" "0\x02" "0\x02" "0\x02\x04";
    auto row = [](const QByteArray &Id, const QByteArray &Name, const QByteArray &Note, double D) {
        return Id + '\x02' + Ansi(Name) + '\x02' + Len(6, std::int32_t(Note.size())) + Note + '\x02' +
               RudeFloatString(D) + '\x02' + '\x04';
    };
    const QByteArray good = row("7", "Novak", "first memo", 45000.5) + row("8", "Adam", "second", 45001);
    // Each packet is sound up to its last row, which is damaged.
    const struct
    {
        const char *Damage;
        QByteArray Last;
    } cases[] = {
        {"string longer than the packet", "9\x02" + Len(11, 50) + "short"},
        {"length cut off", "9\x02" + QByteArray("\x0b\x01\x00", 3)},
        {"double cut off", "9\x02" + Ansi("x") + "\x02" + Len(6, -1) + "\x02" + QByteArray("\x05\x01\x02", 3)},
        {"negative string length", "9\x02" + Len(13, -4) + "\x02\x04"},
        {"memo longer than the packet", "9\x02" + Ansi("x") + "\x02" + Len(6, 1000) + "x\x02\x04"},
        {"string as bare text", QByteArray("9\x02" "7\x02\x04")},
        {"text split by an empty memo", "9\x02" + Ansi("x") + "\x02" + "1" + Len(6, 0) + "2\x02\x04"},
        {"date out of range", row("9", "x", "memo", 1e9)},
        {"date before year one", row("9", "x", "memo", -700000)},
    };
    for (bool cleanFirst : {false, true}) {
        TRudeIOCustomDataset ds;
        DataSetSetFieldDefs(&ds, defs);
        RudeUnPackDataSet(false, good, &ds);
        ds.Open();
        ds.SetIndexFieldNames("NAME");
        const QByteArray before = UnpackState(ds);
        ASSERT_TRUE(before.contains("|order:2,1,|last:2|blobs:2/2")) << before.constData();
        for (const auto &c : cases) {
            EXPECT_THROW(RudeUnPackDataSet(cleanFirst, good + c.Last, &ds), EReadError) << c.Damage << cleanFirst;
            EXPECT_EQ(UnpackState(ds), before) << c.Damage << cleanFirst;
        }
        // The same rows without the damage go in.
        RudeUnPackDataSet(cleanFirst, good + row("9", "Cyril", "third", 45002), &ds);
        EXPECT_EQ(Bookmarks(ds), cleanFirst ? (std::vector<int>{2, 3, 1}) : (std::vector<int>{4, 2, 5, 3, 1}));
    }
}

TEST(RudeUnpack, NumbersAndTextsReadAsTheGeneralReaders)
{
    TRudeIOCustomDataset ds;
    DataSetSetFieldDefs(&ds, QByteArray("I\x02" "3\x02" "0\x02\x04") + "L\x02" "25\x02" "0\x02\x04" + "W\x02" "2\x02" "0\x02\x04" +
                                 "S\x02" "1\x02" "6\x02\x04" + "U\x02" "24\x02" "6\x02\x04");
    const char *const numbers[] = {"12", "-5", "+7", "0", "-0", " 3", "4 ", "$1F", "0x10", "-", "+", "1a", "123456789",
                                   "2147483647", "2147483648", "-2147483648", "-2147483649", "999999999999999999",
                                   "9223372036854775807", "9223372036854775808", "-9223372036854775808", "65537"};
    const struct
    {
        QByteArray Utf8;
        QString Text;
    } texts[] = {{"plain", "plain"}, {"longer than six", "longer "}, {"P\xc5\x99\xc3\xadjmen\xc3\xad", "Příjmen"}, {"", ""}};
    QByteArray packed;
    for (const char *n : numbers)
        for (const auto &t : texts) {
            const QByteArray s = Len(13, std::int32_t(t.Utf8.size())) + t.Utf8;
            packed += QByteArray(n) + '\x02' + n + '\x02' + n + '\x02' + s + '\x02' + s + '\x02' + '\x04';
        }
    RudeUnPackDataSet(false, packed, &ds);
    ds.Open();
    ds.First();
    for (const char *n : numbers)
        for (const auto &t : texts) {
            EXPECT_EQ(ds.FieldByName("I")->AsInteger(), StringToInteger(n)) << n;
            EXPECT_EQ(ds.FieldByName("L")->AsLargeInt(), StringToInt64(n)) << n;
            EXPECT_EQ(ds.FieldByName("W")->AsInteger(), std::int16_t(StringToInteger(n))) << n;
            EXPECT_EQ(ds.FieldByName("S")->AsString(), t.Text) << n;
            EXPECT_EQ(ds.FieldByName("U")->AsString(), t.Text) << n;
            ds.Next();
        }
    EXPECT_TRUE(ds.Eof());
}

// A field's value as text is read where the row keeps it; it must be what a read through the
// field's transfer buffer gives: every type the grid shows, null, empty, values filling their
// width (a packet may fill a text's whole width), a row being edited, after a cancel and with
// the cursor on no row.
TEST(RudeIODataset, ValuesReadInPlaceAsThroughTheTransferBuffer)
{
    TRudeIOCustomDataset ds;
    DataSetSetFieldDefs(&ds, QByteArray("I\x02" "3\x02" "0\x02\x04") + "M\x02" "2\x02" "0\x02\x04" +
                                 "W\x02" "4\x02" "0\x02\x04" + "L\x02" "25\x02" "0\x02\x04" +
                                 "F\x02" "6\x02" "0\x02\x04" + "S\x02" "1\x02" "6\x02\x04" +
                                 "U\x02" "24\x02" "6\x02\x04");
    const QByteArray wide = Len(13, 15) + "longer than six";
    QByteArray packed;
    for (const char *n : {"12", "-5", "0", "65537", "-2147483648", "2147483647"})
        packed += QByteArray(n) + '\x02' + n + '\x02' + n + '\x02' + n + '\x02' + n + '\x02' + wide + '\x02' +
                  wide + '\x02' + '\x04';
    packed += QByteArray("\x02\x02\x02\x02\x02\x02\x02\x04"); // all null
    RudeUnPackDataSet(false, packed, &ds);
    ds.Open();

    // What the fields read before they looked in the row: through the transfer buffer, in the
    // form each reads (wide texts converted, numbers native).
    auto Through = [](TZpField *F) -> QString {
        QByteArray buf(F->IOSize() + 64, '\xAB');
        if (F->DataType() == ftWideString) {
            if (!F->GetData(buf, false))
                return QString();
            QString s;
            for (qsizetype i = 0; 2 * i + 1 < buf.size() && ReadLE<std::uint16_t>(buf.constData() + 2 * i) != 0; ++i)
                s += QChar(ReadLE<std::uint16_t>(buf.constData() + 2 * i));
            return s;
        }
        std::memset(buf.data(), 0, 8);
        if (!F->GetData(buf))
            return F->DataType() == ftString ? QString() : QStringLiteral("<null>");
        switch (F->DataType()) {
        case ftInteger: return IntToStr(ReadLE<std::int32_t>(buf.constData()));
        case ftSmallint: return IntToStr(ReadLE<std::int16_t>(buf.constData()));
        case ftWord: return IntToStr(ReadLE<std::uint16_t>(buf.constData()));
        case ftLargeint: return IntToStr(ReadLE<std::int64_t>(buf.constData()));
        case ftFloat: return FloatToStr(ReadLE<double>(buf.constData()));
        default: {
            const qsizetype nul = buf.indexOf('\0');
            return FromAnsi(buf.left(nul < 0 ? buf.size() : nul));
        }
        }
    };
    auto Read = [](TZpField *F) -> QString {
        if (F->DataType() == ftWideString || F->DataType() == ftString)
            return F->AsString();
        return F->IsNull() ? QStringLiteral("<null>") : F->AsString();
    };
    auto CheckRow = [&](const char *Where) {
        for (int i = 0; i < ds.Fields()->Count(); ++i) {
            TZpField *F = ds.Fields()->Fields(i);
            EXPECT_EQ(Read(F), Through(F)) << Where << " " << F->FieldName().toStdString();
        }
    };
    int rows = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++rows)
        CheckRow("browse");
    EXPECT_EQ(rows, 7);
    ds.First();
    EXPECT_EQ(ds.FieldByName("U")->AsString(), "longer ");
    EXPECT_EQ(ds.FieldByName("M")->AsString(), "12");
    ds.Last();
    EXPECT_EQ(ds.FieldByName("F")->AsString(), "");
    EXPECT_EQ(ds.FieldByName("U")->AsString(), "");

    // An edited row (values set, others cleared), then the row as it was after a cancel.
    ds.First();
    ds.Edit();
    ds.FieldByName("I")->Clear();
    ds.FieldByName("F")->SetAsFloat(0.1 + 0.2);
    ds.FieldByName("L")->SetAsLargeInt(-9223372036854775807LL - 1);
    ds.FieldByName("U")->SetAsString(QStringLiteral("Žluť"));
    ds.FieldByName("S")->SetAsString(QString());
    CheckRow("edit");
    EXPECT_EQ(ds.FieldByName("F")->AsString(), "0,3");
    EXPECT_EQ(ds.FieldByName("U")->AsString(), QStringLiteral("Žluť"));
    ds.Cancel();
    CheckRow("cancel");
    EXPECT_EQ(ds.FieldByName("I")->AsString(), "12");

    // No row: every value reads as null.
    ds.Empty();
    CheckRow("empty");
    EXPECT_EQ(ds.FieldByName("I")->AsString(), "");
}

// A packet of many rows (its images filled by a few threads at once) stores exactly what the same
// rows store in packets of a few hundred (one row after another): images, bookmarks after rows
// already there, index order, the next bookmark and the blob list; with a memo column too (which
// keeps to one thread), and a damaged last row still stores nothing.
TEST(RudeUnpack, ManyRowsAtOnceStoreWhatSmallPacketsStore)
{
    const QByteArray plainDefs = QByteArray("I\x02" "3\x02" "0\x02\x04") + "S\x02" "1\x02" "8\x02\x04" +
                                 "W\x02" "24\x02" "6\x02\x04" + "F\x02" "6\x02" "0\x02\x04" + "D\x02" "11\x02" "0\x02\x04" +
                                 "L\x02" "25\x02" "0\x02\x04" + "B\x02" "5\x02" "0\x02\x04" + "H\x02" "2\x02" "0\x02\x04";
    constexpr int Rows = 9000, SmallPacket = 700;
    for (const bool memo : {false, true}) {
        SCOPED_TRACE(memo ? "with a memo" : "image values only");
        const QByteArray defs = memo ? plainDefs + "M\x02" "16\x02" "0\x02\x04" : plainDefs;
        std::vector<QByteArray> rows;
        for (int r = 0; r < Rows; ++r) {
            const QByteArray text = r % 7 == 0 ? QByteArray("\xc5\x98" "ada ") + QByteArray::number(r) : "row" + QByteArray::number(r);
            const QByteArray s = r % 11 == 0 ? QByteArray("\x03") : Len(13, std::int32_t(text.size())) + text;
            QByteArray row = (r % 13 == 0 ? QByteArray("\x03") : QByteArray::number(r * 37 - 5000)) + '\x02' + s + '\x02' + s +
                             '\x02' + RudeFloatString(r * 0.5 - 3) + '\x02' + RudeFloatString(r % 5 ? 45000 + r / 24.0 : 0) +
                             '\x02' + QByteArray::number(qint64(r) * 3000000007LL) + '\x02' + (r % 2 ? "1" : "0") + '\x02' +
                             QByteArray::number(r % 40000) + '\x02';
            if (memo)
                row += (r % 3 ? Len(6, 4) + "m" + QByteArray::number(r % 1000).rightJustified(3, '0') : Len(6, 0)) + '\x02';
            rows.push_back(row + '\x04');
        }
        QByteArray all;
        for (const QByteArray &r : rows)
            all += r;
        const QByteArray first = rows[0] + rows[1];
        TRudeIOCustomDataset atOnce, inPackets;
        for (TRudeIOCustomDataset *ds : {&atOnce, &inPackets}) {
            DataSetSetFieldDefs(ds, defs);
            RudeUnPackDataSet(false, first, ds);
            ds->Open();
            ds->SetIndexFieldNames("S");
        }
        const QByteArray before = UnpackState(atOnce);
        EXPECT_THROW(RudeUnPackDataSet(false, all + "9\x02" + Len(11, 50) + "short", &atOnce), EReadError);
        EXPECT_EQ(UnpackState(atOnce), before);
        RudeUnPackDataSet(false, all, &atOnce);
        for (int from = 0; from < Rows; from += SmallPacket) {
            QByteArray packet;
            for (int r = from; r < std::min(Rows, from + SmallPacket); ++r)
                packet += rows[size_t(r)];
            RudeUnPackDataSet(false, packet, &inPackets);
        }
        ASSERT_EQ(atOnce.RudeList()->Count(), Rows + 2);
        EXPECT_TRUE(UnpackState(atOnce) == UnpackState(inPackets));
        atOnce.SetIndexFieldNames("");
        atOnce.Last();
        EXPECT_EQ(atOnce.FieldByName("S")->AsString(), "row8999");
        EXPECT_EQ(atOnce.FieldByName("I")->AsInteger(), 8999 * 37 - 5000);
    }
}

namespace {
// A reply as the server sends a result set: definitions, rows, out parameters, still open.
QByteArray ResultReply(std::int32_t Token, const QByteArray &Defs, const QByteArray &Rows)
{
    return ServerMessageToString(Token, 77, {Defs, Rows, QByteArray("params"), false});
}

// Feeds Reply to a fresh dataset as it would arrive, Step bytes more each time, then finishes
// with its rows item; answers what the dataset holds (or what Finish raised, as "raised").
QByteArray Fed(const QByteArray &Reply, int Step, bool *Raised = nullptr)
{
    TRudeIOCustomDataset ds;
    TRudeRowsFeed feed(&ds, true, 0, 1, 4, [&ds](const QByteArray &Defs) { DataSetSetFieldDefs(&ds, Defs); });
    for (qsizetype n = 1; n < Reply.size(); n += Step)
        feed.Arrived(Reply.constData(), n);
    TRudeMessageReader reader;
    reader.StringSetup(Reply);
    if (!feed.DefsTaken())
        DataSetSetFieldDefs(&ds, reader.ReadString(0));
    try {
        feed.Finish(reader.ReadStringInPlace(1));
    } catch (const EReadError &) {
        if (Raised)
            *Raised = true;
    }
    ds.Open();
    return UnpackState(ds);
}

QByteArray Plain(const QByteArray &Reply)
{
    TRudeIOCustomDataset ds;
    TRudeMessageReader reader;
    reader.StringSetup(Reply);
    DataSetSetFieldDefs(&ds, reader.ReadString(0));
    try {
        RudeUnPackDataSet(true, reader.ReadStringInPlace(1), &ds);
    } catch (const EReadError &) {
    }
    ds.Open();
    return UnpackState(ds);
}
} // namespace

// Rows read while the reply still arrives, cut anywhere (within a length, a binary number, a
// text, a row's end), end as the whole packet unpacked at once would: the same images,
// bookmarks and next bookmark. A damaged last row leaves nothing; a memo column, an exception
// or a short reply is left to the plain way; definitions that raise are raised again.
TEST(RudeUnpack, RowsFedWhileArrivingEndAsTheWholePacket)
{
    const QByteArray defs = QByteArray("I\x02" "3\x02" "0\x02\x04") + "S\x02" "1\x02" "8\x02\x04" +
                            "W\x02" "24\x02" "6\x02\x04" + "F\x02" "6\x02" "0\x02\x04" + "L\x02" "25\x02" "0\x02\x04";
    auto rows = [](int From, int To) {
        QByteArray p;
        for (int r = From; r < To; ++r) {
            const QByteArray text = r % 7 == 0 ? QByteArray("\xc5\x98" "ada ") + QByteArray::number(r) : "row" + QByteArray::number(r);
            const QByteArray s = r % 11 == 0 ? QByteArray("\x03") : Len(13, std::int32_t(text.size())) + text;
            p += (r % 13 == 0 ? QByteArray("\x03") : QByteArray::number(r * 37 - 5000)) + '\x02' + s + '\x02' + s + '\x02' +
                 RudeFloatString(r * 0.5 - 3) + '\x02' + QByteArray::number(qint64(r) * 3000000007LL) + '\x02' + '\x04';
        }
        return p;
    };
    const QByteArray small = ResultReply(1, defs, rows(0, 12));
    const QByteArray expected = Plain(small);
    ASSERT_TRUE(expected.contains("|last:12|")) << expected.constData();
    for (int step : {1, 3, 7, 64, 100000})
        EXPECT_EQ(Fed(small, step), expected) << step;

    // Enough rows for the helpers to store runs of them while more arrive.
    const QByteArray many = ResultReply(1, defs, rows(0, 9000));
    const QByteArray manyExpected = Plain(many);
    ASSERT_TRUE(manyExpected.contains("|last:9000|"));
    for (int step : {4093, 65536})
        EXPECT_TRUE(Fed(many, step) == manyExpected) << step;

    const QByteArray empty = Plain(ResultReply(1, defs, QByteArray()));
    const struct
    {
        const char *Damage;
        QByteArray Last;
    } damaged[] = {
        {"string longer than the packet", "9\x02" + Len(11, 50) + "short"},
        {"string as bare text", QByteArray("9\x02" "7\x02\x04")},
        {"negative string length", "9\x02" + Len(13, -4) + "\x02\x04"},
    };
    // After a few rows (read in one pass once the reply is in) or after many.
    for (const auto &d : damaged)
        for (int count : {12, 9000})
            for (int step : {5, 4093, 1 << 30}) { // the last: nothing fed before the whole reply
                bool raised = false;
                EXPECT_EQ(Fed(ResultReply(1, defs, rows(0, count) + d.Last), step, &raised), empty)
                    << d.Damage << count << ' ' << step;
                EXPECT_TRUE(raised) << d.Damage << count << ' ' << step;
            }

    // A memo goes to the blob list: the rows are taken the plain way, with the same result.
    const QByteArray memo = ResultReply(1, defs + "M\x02" "16\x02" "0\x02\x04",
                                        "1\x02" + Ansi("a") + "\x02\x03\x02\x03\x02\x03\x02" + Len(6, 2) + "mm\x02\x04");
    EXPECT_EQ(Fed(memo, 3), Plain(memo));
    EXPECT_EQ(Fed(memo, 1 << 30), Plain(memo));

    // An exception, or a reply of fewer items, is not read at all.
    for (const QByteArray &reply : {ServerMessageToString(ATDBException, 77, {QString("failed")}),
                                    ServerMessageToString(1, 77, {defs, rows(0, 3)})}) {
        TRudeIOCustomDataset ds;
        bool defsCalled = false;
        TRudeRowsFeed feed(&ds, true, 0, 1, 4, [&](const QByteArray &) { defsCalled = true; });
        feed.Arrived(reply.constData(), reply.size());
        EXPECT_FALSE(feed.DefsTaken());
        EXPECT_FALSE(defsCalled);
    }
    {
        TRudeIOCustomDataset ds;
        TRudeRowsFeed feed(&ds, true, 0, 1, 4, [](const QByteArray &) { throw EReadError(QStringLiteral("bad defs")); });
        feed.Arrived(small.constData(), small.size());
        ASSERT_TRUE(feed.DefsTaken());
        EXPECT_THROW(feed.RethrowDefs(), EReadError);
        EXPECT_EQ(ds.RudeList(), nullptr);
    }
}

namespace {
QByteArray Dbl(double V)
{
    QByteArray b(9, '\x05');
    WriteLE<double>(b.data() + 1, V);
    return b;
}
QByteArray Utf8(const QByteArray &S) { return Len(13, std::int32_t(S.size())) + S; }

// The rows of a dataset as "I|S|F|W" lines, "-" for null.
QByteArray Values(TRudeIOCustomDataset &DS)
{
    QByteArray s;
    for (DS.First(); !DS.Eof(); DS.Next()) {
        for (const char *f : {"I", "S", "F", "W"}) {
            TZpField *field = DS.FieldByName(f);
            const QByteArray value = f[0] == 'F' ? QByteArray::number(field->AsFloat()) : field->AsString().toUtf8();
            s += (field->IsNull() ? QByteArray("-") : value) + (f[0] == 'W' ? "\n" : "|");
        }
    }
    return s;
}
} // namespace

// The packing writes every value as a run of plain bytes, one number or one string, each with its
// end mark; other forms that older servers wrote, or that a row may take, read to the values the
// reader has always given them, among rows of the usual form and whichever way the rows come in.
TEST(RudeUnpack, RowsOfEveryFormReadToTheirValues)
{
    const QByteArray defs = QByteArray("I\x02" "3\x02" "0\x02\x04") + "S\x02" "1\x02" "8\x02\x04" +
                            "F\x02" "6\x02" "0\x02\x04" + "W\x02" "24\x02" "6\x02\x04";
    QByteArray currency(9, '\x09');
    WriteLE<std::int64_t>(currency.data() + 1, 25000);
    const struct
    {
        const char *Form;
        QByteArray Row;
        QByteArray Values;
    } rows[] = {
        {"usual", "5\x02" + Utf8("abc") + "\x02" + Dbl(1.5) + "\x02" + Utf8("xy") + "\x02\x04", "5|abc|1.5|xy\n"},
        {"bytes after a number", "6\x02" + Ansi("d") + "\x02" + Dbl(2.5) + "zz\x02\x03\x02\x04", "6|d|2.5|-\n"},
        {"last value without its mark", "7\x02" + Utf8("e") + "\x02" + Dbl(3) + "\x02" + Utf8("w") + "\x04", "7|e|3|-\n"},
        {"fewer values", QByteArray("8\x02\x04"), "8|-|-|-\n"},
        {"more values", "9\x02" + Utf8("f") + "\x02" + Dbl(4) + "\x02" + Utf8("v") + "\x02" "99\x02" + Utf8("x") + "\x02\x04",
         "9|f|4|v\n"},
        {"string as a memo", "10\x02" + Len(12, 2) + "mm\x02" + Dbl(5) + "\x02" + Len(12, 1) + "q\x02\x04", "10|mm|5|q\n"},
        {"no values", QByteArray("\x04"), "-|-|-|-\n"},
        {"text before a string", "11\x02" "1" + Utf8("ab") + "\x02" + Dbl(6) + "\x02" + Utf8("u") + "\x02\x04", "11|ab|6|u\n"},
        {"currency", "12\x02" + Utf8("g") + "\x02" + currency + "\x02" + Utf8("t") + "\x02\x04", "12|g|2.5|t\n"},
        {"null marks", QByteArray("\x03\x02\x03\x02\x03\x02\x03\x02\x04"), "-|-|-|-\n"},
        {"empty values", QByteArray("\x02\x02\x02\x02\x04"), "-|-|-|-\n"},
        {"empty strings", "13\x02" + Utf8("") + "\x02" "7\x02" + Utf8("") + "\x02\x04", "13||7|\n"},
        {"text as a number", "14\x02" + Utf8("h") + "\x02" + RudeFloatString(7.25) + "\x02" + Utf8("s") + "\x02\x04", "14|h|7.25|s\n"},
        {"empty memos", "15\x02" + Len(12, 0) + "\x02" + Dbl(8) + "\x02" + Len(6, -1) + "\x02\x04", "15|-|8|-\n"},
    };
    const QByteArray usual = rows[0].Row, usualValues = rows[0].Values;
    QByteArray packed, expected;
    for (const auto &r : rows) {
        // Each form between two rows of the usual form: where one ends the next begins.
        packed += r.Row + usual;
        expected += r.Values + usualValues;
        TRudeIOCustomDataset alone;
        DataSetSetFieldDefs(&alone, defs);
        RudeUnPackDataSet(false, r.Row, &alone);
        alone.Open();
        EXPECT_EQ(Values(alone), r.Values) << r.Form;
    }
    // The rows end at a row that reads NULL.
    packed += "NULL\x04" + usual;
    TRudeIOCustomDataset ds;
    DataSetSetFieldDefs(&ds, defs);
    RudeUnPackDataSet(false, packed, &ds);
    ds.Open();
    EXPECT_EQ(Values(ds), expected);
    // Fed in pieces, or taken in one pass when the reply is in.
    const QByteArray reply = ResultReply(1, defs, packed);
    for (int step : {1, 7, 1 << 30})
        EXPECT_EQ(Fed(reply, step), Plain(reply)) << step;
}

// A reply of a few screens is stored in one pass from the bytes of each row whose values all take
// their field's simple form; every other row is read the general way. Either way a row's image,
// bookmark and values are the plain unpack's, for each form a value may take, at the lengths where
// numbers and strings are read eight bytes at a time, and for the row that ends the rows.
TEST(RudeUnpack, RowsStoredFromTheirBytesEndAsThePlainWay)
{
    // I integer, L 64-bit, H smallint, B boolean, S string of 8, W wide string of 6, F float.
    const QByteArray defs = QByteArray("I\x02" "3\x02" "0\x02\x04") + "L\x02" "25\x02" "0\x02\x04" +
                            "H\x02" "2\x02" "0\x02\x04" + "B\x02" "5\x02" "0\x02\x04" + "S\x02" "1\x02" "8\x02\x04" +
                            "W\x02" "24\x02" "6\x02\x04" + "F\x02" "6\x02" "0\x02\x04";
    const char *const names[] = {"I", "L", "H", "B", "S", "W", "F"};
    const auto row = [](const QByteArray &I, const QByteArray &L, const QByteArray &H, const QByteArray &B,
                        const QByteArray &S, const QByteArray &W, const QByteArray &F) {
        return I + '\x02' + L + '\x02' + H + '\x02' + B + '\x02' + S + '\x02' + W + '\x02' + F + "\x02\x04";
    };
    const QByteArray usual = row("5", "6", "7", "1", Utf8("abc"), Utf8("xy"), Dbl(1.5));
    QByteArray currency(9, '\x09');
    WriteLE<std::int64_t>(currency.data() + 1, 25000);
    const struct
    {
        const char *Form;
        QByteArray Row;
        const char *Values; // I|L|H|B|S|W|F as the fields read them, "-" for null; empty: not checked
    } cases[] = {
        {"usual", usual, "5|6|7|True|abc|xy|1,5"},
        {"signs and zeros", row("-12", "+34", "-1", "0", Ansi("d"), Utf8("w"), currency), "-12|34|-1|False|d|w|2,5"},
        {"eight digits", row("12345678", "-87654321", "00000012", "11", Utf8("12345678"), Utf8("1234"), Dbl(0)),
         "12345678|-87654321|12|False|12345678|1234|0"},
        {"nine digits", row("-123456789", "123456789", "70000", "1", Utf8("1234567"), Utf8("12345"), Dbl(-2)),
         "-123456789|123456789|4464|True|1234567|12345|-2"},
        {"eighteen digits", row("999999999", "-123456789012345678", "1", "1", Utf8(""), Utf8(""), Dbl(3)),
         "999999999|-123456789012345678|1|True|||3"},
        {"seventeen digits", row("1", "12345678901234567", "1", "1", Utf8("a"), Utf8("b"), Dbl(3)),
         "1|12345678901234567|1|True|a|b|3"},
        {"too many digits", row("2147483647", "9223372036854775807", "1", "1", Utf8("a"), Utf8("b"), Dbl(3)), ""},
        {"far too many digits", row("-9999999999", "99999999999999999999", "1234567890", "1", Utf8("a"), Utf8("b"), Dbl(3)), ""},
        {"not digits", row("1234567a", "12 345678", "1x", "1", Utf8("a"), Utf8("b"), Dbl(3)), ""},
        {"digits then a blank", row("12345678 ", "87654321-", "-", "+", Utf8("a"), Utf8("b"), Dbl(3)), ""},
        {"signs alone", row("-", "+", "+1", "1", Utf8("a"), Utf8("b"), Dbl(3)), ""},
        {"null marks", row("\x03", "\x03", "\x03", "\x03", "\x03", "\x03", "\x03"), "-|-|-|-|-|-|-"},
        {"empty values", row("", "", "", "", "", "", ""), "-|-|-|-|-|-|-"},
        {"null strings", row("1", "2", "3", "1", "\x03", "", Dbl(4)), "1|2|3|True|-|-|4"},
        {"strings cut", row("1", "2", "3", "1", Utf8("abcdefghijklmnop"), Utf8("abcdefghijklmnopq"), Dbl(4)),
         "1|2|3|True|abcdefghi|abcdefg|4"},
        {"not ASCII", row("1", "2", "3", "1", Utf8("\xc5\x98" "ada"), Utf8("abcdefgh\xc5\x98"), Dbl(4)), ""},
        {"ANSI", row("1", "2", "3", "1", Ansi("abc\xe8"), Ansi("abc"), Dbl(4)), ""},
        {"a zero byte", row("1", "2", "3", "1", Utf8(QByteArray("ab\0cdefgh", 9)), Utf8(QByteArray("ab\0c", 4)), Dbl(4)), ""},
        {"text as a number", row("1", "2", "3", "1", Utf8("a"), Utf8("b"), RudeFloatString(7.25)), "1|2|3|True|a|b|7,25"},
        {"tagged number in an integer", row(Dbl(5), "2", "3", currency, Utf8("a"), Utf8("b"), Dbl(4)), ""},
        {"string as a memo", row("1", "2", "3", "1", Len(12, 2) + "mm", Len(12, 1) + "q", Dbl(4)), "1|2|3|True|mm|q|4"},
        {"fewer values", QByteArray("8\x02" "9\x02\x04"), ""},
        {"more values", row("1", "2", "3", "1", Utf8("a"), Utf8("b"), Dbl(4)).chopped(1) + "77\x02\x04", ""},
        {"last value without its mark", row("1", "2", "3", "1", Utf8("a"), Utf8("b"), Dbl(4)).chopped(2) + "\x04", ""},
        {"no values", QByteArray("\x04"), "-|-|-|-|-|-|-"},
    };
    const auto values = [&names](TRudeIOCustomDataset &DS) {
        QByteArray v;
        for (const char *f : names) {
            TZpField *field = DS.FieldByName(f);
            v += (v.isEmpty() ? "" : "|") + (field->IsNull() ? QByteArray("-") : field->AsString().toUtf8());
        }
        return v;
    };
    QByteArray all;
    for (const auto &c : cases) {
        // Between rows of the usual form: where it ends the next begins, whichever way it was read.
        const QByteArray reply = ResultReply(1, defs, usual + c.Row + usual);
        const QByteArray plain = Plain(reply);
        EXPECT_EQ(Fed(reply, 1 << 30), plain) << c.Form;
        EXPECT_TRUE(plain.contains("|last:3|")) << c.Form;
        all += c.Row + usual;
        if (*c.Values) {
            TRudeIOCustomDataset ds;
            DataSetSetFieldDefs(&ds, defs);
            TRudeRowsFeed feed(&ds, true, 0, 1, 4, nullptr);
            feed.Finish(c.Row);
            ds.Open();
            ASSERT_EQ(ds.RecordCount(), 1) << c.Form;
            EXPECT_EQ(values(ds), c.Values) << c.Form;
        }
    }
    const QByteArray reply = ResultReply(1, defs, all + "NULL\x04" + usual);
    const QByteArray plain = Plain(reply);
    EXPECT_TRUE(plain.contains(QByteArray("|last:") + QByteArray::number(2 * int(std::size(cases))) + '|'));
    EXPECT_EQ(Fed(reply, 1 << 30), plain);
    // A damaged row after rows of the simple form leaves nothing, as the plain way does.
    bool raised = false;
    EXPECT_EQ(Fed(ResultReply(1, defs, all + "9\x02" + Len(11, 50) + "short"), 1 << 30, &raised),
              Plain(ResultReply(1, defs, QByteArray())));
    EXPECT_TRUE(raised);
}

// An integer's text, read as digits on the way or not, gives what the general integer readers
// make of it, in a row stored from its bytes and in the plain unpack alike.
TEST(RudeUnpack, IntegerTextsReadAsTheGeneralReaders)
{
    const QByteArray defs = QByteArray("I\x02" "3\x02" "0\x02\x04") + "L\x02" "25\x02" "0\x02\x04" +
                            "H\x02" "2\x02" "0\x02\x04";
    const char *const texts[] = {"0", "7", "-7", "+7", "007", "1234567", "12345678", "-12345678", "123456789",
                                 "+123456789", "1234567890", "-2147483648", "2147483647", "2147483648", "70000",
                                 "-70000", "9999999999", "12345678901234567", "123456789012345678",
                                 "-123456789012345678", "1234567890123456789", "9223372036854775807",
                                 "-9223372036854775808", "99999999999999999999", "-", "+", "--1", "1-", "1 2",
                                 " 1", "1x", "0x10", "12345678a", "a12345678", "1e3", "1.5", "\x7f" "1"};
    for (const char *text : texts) {
        const QByteArray t(text);
        const QByteArray row = t + '\x02' + t + '\x02' + t + "\x02\x04";
        const QByteArray expected = QByteArray::number(StringToInteger(t)) + '|' + QByteArray::number(StringToInt64(t)) +
                                    '|' + QByteArray::number(std::int16_t(std::uint16_t(StringToInteger(t))));
        for (bool fed : {true, false}) {
            TRudeIOCustomDataset ds;
            DataSetSetFieldDefs(&ds, defs);
            if (fed) {
                TRudeRowsFeed feed(&ds, true, 0, 1, 4, nullptr);
                feed.Finish(row);
            } else {
                RudeUnPackDataSet(true, row, &ds);
            }
            ds.Open();
            ASSERT_EQ(ds.RecordCount(), 1) << text;
            const QByteArray values = QByteArray::number(ds.FieldByName("I")->AsInteger()) + '|' +
                                      QByteArray::number(qint64(ds.FieldByName("L")->AsLargeInt())) + '|' +
                                      QByteArray::number(ds.FieldByName("H")->AsInteger());
            EXPECT_EQ(values, expected) << text << (fed ? " fed" : " plain");
        }
    }
}

// Rows loaded by the feed (into the list's blocks, stored by its helpers) and then edited,
// deleted and inserted through the dataset end as the plain way's rows with the same changes;
// a feed dropped half way leaves an empty store that the plain way then fills.
TEST(RudeUnpack, RowsLoadedByTheFeedTakeLaterEditsDeletesAndInserts)
{
    const QByteArray defs = QByteArray("I\x02" "3\x02" "0\x02\x04") + "S\x02" "1\x02" "8\x02\x04" + "L\x02" "25\x02" "0\x02\x04";
    QByteArray rows;
    for (int r = 0; r < 6000; ++r) {
        const QByteArray text = "row" + QByteArray::number(r);
        rows += QByteArray::number(r * 37 - 5000) + '\x02' + Len(13, std::int32_t(text.size())) + text + '\x02' +
                QByteArray::number(qint64(r) * 3000000007LL) + '\x02' + '\x04';
    }
    const QByteArray reply = ResultReply(1, defs, rows);
    const auto edited = [&](bool ViaFeed) {
        TRudeIOCustomDataset ds;
        TRudeMessageReader reader;
        reader.StringSetup(reply);
        if (ViaFeed) {
            TRudeRowsFeed feed(&ds, true, 0, 1, 4, [&ds](const QByteArray &Defs) { DataSetSetFieldDefs(&ds, Defs); });
            for (qsizetype n = 1; n < reply.size(); n += 4093)
                feed.Arrived(reply.constData(), n);
            feed.Finish(reader.ReadStringInPlace(1));
        } else {
            DataSetSetFieldDefs(&ds, reader.ReadString(0));
            RudeUnPackDataSet(true, reader.ReadStringInPlace(1), &ds);
        }
        ds.Open();
        for (int i = 0; i < 600; ++i) {
            ds.First();
            ds.MoveBy((i * 7919) % ds.RecordCount());
            if (i % 3 == 0) {
                ds.Edit();
                ds.FieldByName("S")->SetAsString(QStringLiteral("edited %1").arg(i));
                ds.Post();
            } else if (i % 3 == 1) {
                ds.Delete();
            } else {
                ds.Insert();
                ds.FieldByName("I")->SetAsInteger(-i);
                ds.FieldByName("S")->SetAsString(QStringLiteral("new"));
                ds.Post();
            }
        }
        return UnpackState(ds);
    };
    const QByteArray plain = edited(false);
    ASSERT_TRUE(plain.contains("|last:6200|")) << plain.right(40).constData();
    EXPECT_TRUE(edited(true) == plain);

    TRudeIOCustomDataset ds;
    {
        TRudeRowsFeed feed(&ds, true, 0, 1, 4, [&ds](const QByteArray &Defs) { DataSetSetFieldDefs(&ds, Defs); });
        feed.Arrived(reply.constData(), reply.size() * 2 / 3);
        ASSERT_GT(ds.RudeList()->Count(), 3000);
    }
    EXPECT_EQ(ds.RudeList()->Count(), 0);
    EXPECT_EQ(ds.LastBookmark(), 0);
    TRudeMessageReader reader;
    reader.StringSetup(reply);
    RudeUnPackDataSet(true, reader.ReadStringInPlace(1), &ds);
    ds.Open();
    EXPECT_TRUE(UnpackState(ds) == Plain(reply));
}
