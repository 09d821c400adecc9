/*
 * Lets the dataset base run without a database and records the calls it makes. The base moves a
 * row cursor through the Internal methods and GetRecord, which copies a row into a buffer; field
 * reads and writes touch that buffer, and InternalPost carries it back into Rows. The cursor runs
 * from -1, before the first row, to the row count, after the last, while row ids stay fixed and
 * serve as bookmarks. A recording data link offers the same tracing from the receiving side, on
 * its own or into a list shared by several links.
 */
#pragma once
// An array-backed dataset for the tests of the dataset base: its rows live in a vector, its
// record buffers hold a copy of one row with a 4-byte bookmark (the row's id) and a flag. It
// traces the user events, the data events, the state changes and the descendant operations
// in the order they happen, and can be told to fail in any of its operations.
#include "package/dataset/ZpDataset.h"
#include "platform/CodePage.h"
#include "platform/Streams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <vector>

// Readable failures: GoogleTest prints QString as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &S, std::ostream *Os)
{
    *Os << '"' << S.toStdString() << '"';
}
QT_END_NAMESPACE

inline QString DataEventName(TZpDataEvent Event)
{
    // Indexed by the event's numeric value, so the names have to keep the order of TZpDataEvent,
    // and a new event needs its entry here.
    static const char *const names[] = {"FieldChange",  "RecordChange",   "DataSetChange",  "DataSetScroll",
                                        "LayoutChange", "UpdateRecord",   "UpdateState",    "CheckBrowseMode",
                                        "PropertyChange", "FieldListChange", "FocusControl", "DisabledStateChange"};
    return QString::fromLatin1(names[Event]);
}

inline QString StateName(TZpDataSetState State)
{
    static const char *const names[] = {"Inactive", "Browse",   "Edit",     "Insert", "Filter",
                                        "NewValue", "OldValue", "CurValue", "Opening"};
    return QString::fromLatin1(names[State]);
}

struct TArrayColumn
{
    const char *Name;
    TZpFieldType Type; // ftInteger or ftString
    int Size = 0;
    bool Required = false;
};

class TArrayDataSet : public TZpDataSet
{
public:
    // Id is the bookmark and is not the ID column, which is Values[0]. The two agree after Fill on
    // a new dataset but part ways with AddRow(50, ...), where the column holds 50 and Id the next
    // free number. An empty optional is a null field.
    struct TRow
    {
        int32_t Id;
        std::vector<std::optional<QByteArray>> Values;
    };

    explicit TArrayDataSet(std::initializer_list<TArrayColumn> Columns = {{"ID", ftInteger}, {"NAME", ftString, 20}},
                           const QString &AName = QStringLiteral("Rows"))
    {
        SetName(AName);
        for (const TArrayColumn &c : Columns)
            FieldDefs()->Add(QString::fromUtf8(c.Name), c.Type, c.Size, c.Required);
        auto hook = [this](const char *Name) {
            return [this, Name](TZpDataSet *) { Note(QString::fromLatin1(Name)); };
        };
        BeforeOpen = hook("BeforeOpen");
        AfterOpen = hook("AfterOpen");
        BeforeClose = hook("BeforeClose");
        AfterClose = hook("AfterClose");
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

    ~TArrayDataSet() override
    {
        // Closing has to happen here, while this class is still alive: from the base destructor
        // the virtual calls would no longer reach InternalClose and FreeRecordBuffer below.
        Destroying();
        Close();
    }

    // Rows numbered 1..Count with ID = number and NAME = "R<number>".
    void Fill(int Count)
    {
        for (int i = 1; i <= Count; ++i)
            AddRow(i, QStringLiteral("R%1").arg(i));
    }
    // Appends straight to Rows and raises no event, so the base's buffers do not learn of it.
    // Columns after the second stay null.
    void AddRow(int32_t Id, const QString &Name)
    {
        TRow row{FNextId++, {}};
        row.Values.resize(size_t(FieldDefs()->Count()));
        QByteArray id(4, '\0');
        WriteLE<int32_t>(id.data(), Id);
        row.Values[0] = id;
        if (row.Values.size() > 1)
            row.Values[1] = ToAnsi(Name) + '\0';
        Rows.push_back(row);
    }
    // The ID column of every row, in order.
    std::vector<int> Ids() const
    {
        std::vector<int> out;
        for (const TRow &r : Rows)
            out.push_back(r.Values[0] ? ReadLE<int32_t>(r.Values[0]->constData()) : -1);
        return out;
    }
    int CurrentId() { return FieldByName(QStringLiteral("ID"))->AsInteger(); }

    // The trace since the last call, joined by " ".
    QString TakeTrace()
    {
        const QString out = Trace.join(QLatin1Char(' '));
        Trace.clear();
        return out;
    }
    void Note(const QString &Step)
    {
        if (Tracing)
            Trace << Step;
    }

    // The window, for the tests.
    int BufferCount() const { return FBufferCount; }
    int WindowRecords() const { return FRecordCount; }
    int ActiveIndex() const { return FActiveRecord; }
    int CurrentIndex() const { return FCurrentRecord; }
    int BufferListSize() const { return int(FBuffers.size()); }
    int DisableCount() const { return FDisableCount; }
    // The ID of each record in the window, in window order (-1 for a new record).
    std::vector<int> WindowIds() const
    {
        std::vector<int> out;
        for (int i = 0; i < FRecordCount; ++i) {
            const TRec *r = Rec(FBuffers[size_t(i)]);
            // A buffer fresh from AllocRecordBuffer has no values, hence the test for empty before
            // Values[0] is read.
            out.push_back(r->Values.empty() || !r->Values[0] ? -1 : ReadLE<int32_t>(r->Values[0]->constData()));
        }
        return out;
    }
    using TZpDataSet::MoveBuffer;
    using TZpDataSet::Resync;
    using TZpDataSet::SetState;
    using TZpDataSet::SetTempState;

    void DataEvent(TZpDataEvent Event, int64_t Info) override
    {
        // Noted before the base passes the event on, so it stands in the trace ahead of whatever
        // the event sets off. A state change is written with the state in force at that moment.
        if (Event == deUpdateState)
            Note(QStringLiteral("state:") + StateName(State()));
        else
            Note(QStringLiteral("de:") + DataEventName(Event));
        TZpDataSet::DataEvent(Event, Info);
    }

    QStringList Trace;
    bool Tracing = true;
    std::vector<TRow> Rows;
    int LiveBuffers = 0;
    int AllocLimit = -1; // buffers that may still be allocated; -1 for no limit
    int FailFetchOfRow = -1; // the row index whose fetch raises
    bool FailOpen = false;
    bool FailEdit = false;
    bool FailPost = false;
    bool FailDelete = false;
    bool FailInsert = false;
    bool FailNewRecord = false;
    bool FailRefresh = false;

protected:
    // What the base holds as an opaque buffer. Id -1 matches no row, since row ids start at 1.
    struct TRec
    {
        int32_t Id = -1;
        TZpBookmarkFlag Flag = bfCurrent;
        std::vector<std::optional<QByteArray>> Values;
    };
    static TRec *Rec(TRecBuf Buffer) { return reinterpret_cast<TRec *>(Buffer); }
    static TRec *Rec(TRecordBuffer Buffer) { return reinterpret_cast<TRec *>(Buffer); }

    [[noreturn]] void Fail(const char *What) { throw EZpDatabaseError(QString::fromLatin1(What)); }

    void InternalOpen() override
    {
        Note(QStringLiteral("InternalOpen"));
        if (FailOpen)
            Fail("open failed");
        // The bookmark is one int32_t; this size has to match what GetBookmarkData writes.
        FBookmarkSize = 4;
        CreateFields();
        BindFields(true);
        FOpen = true;
        FCursor = -1;
    }
    void InternalClose() override
    {
        Note(QStringLiteral("InternalClose"));
        FOpen = false;
        // Undoes InternalOpen in reverse: the fields are unbound before they are destroyed. Rows
        // stays, so the data outlives a close.
        BindFields(false);
        DestroyFields();
    }
    bool IsCursorOpen() override { return FOpen; }
    void InternalInitFieldDefs() override {}
    void InternalHandleException() override {}

    TRecordBuffer AllocRecordBuffer() override
    {
        // With a limit of 2, two calls succeed and count it down to 0, and the third throws before
        // LiveBuffers is raised. At -1 both tests are passed over.
        if (AllocLimit == 0)
            Fail("out of buffers");
        if (AllocLimit > 0)
            --AllocLimit;
        ++LiveBuffers;
        return reinterpret_cast<TRecordBuffer>(new TRec);
    }
    void FreeRecordBuffer(TRecordBuffer &Buffer) override
    {
        --LiveBuffers;
        delete Rec(Buffer);
        Buffer = nullptr;
    }

    using TZpDataSet::GetRecord;
    // Moves first, copies after. The ends are positions outside the rows: with 3 rows and the
    // cursor at 2, gmNext parks it at 3 and returns grEOF, and a gmPrior from there lands on 2
    // again, the last row.
    TZpGetResult GetRecord(TRecordBuffer Buffer, TZpGetMode GetMode, bool) override
    {
        const int n = int(Rows.size());
        switch (GetMode) {
        case gmNext:
            if (FCursor >= n - 1) {
                FCursor = n;
                return grEOF;
            }
            ++FCursor;
            break;
        case gmPrior:
            if (FCursor <= 0) {
                FCursor = -1;
                return grBOF;
            }
            --FCursor;
            break;
        case gmCurrent:
            if (FCursor < 0 || FCursor >= n)
                return grError;
            break;
        }
        // The cursor has already moved onto the failing row when this throws.
        if (FCursor == FailFetchOfRow)
            Fail("fetch failed");
        TRec *r = Rec(Buffer);
        r->Id = Rows[size_t(FCursor)].Id;
        r->Flag = bfCurrent;
        // A copy, so edits stay in the buffer until InternalPost writes them back.
        r->Values = Rows[size_t(FCursor)].Values;
        return grOK;
    }

    void InternalFirst() override { FCursor = -1; }
    void InternalLast() override { FCursor = int(Rows.size()); }
    using TZpDataSet::InternalSetToRecord;
    // Goes by id, not by position, so the row is found even if others were inserted or deleted
    // before it.
    void InternalSetToRecord(TRecordBuffer Buffer) override { FCursor = IndexOfId(Rec(Buffer)->Id); }
    using TZpDataSet::InternalGotoBookmark;
    void InternalGotoBookmark(const char *Bookmark) override { FCursor = IndexOfId(ReadLE<int32_t>(Bookmark)); }
    using TZpDataSet::InternalInitRecord;
    void InternalInitRecord(TRecordBuffer Buffer) override
    {
        Note(QStringLiteral("InternalInitRecord"));
        TRec *r = Rec(Buffer);
        r->Id = -1;
        r->Values.assign(size_t(FieldDefs()->Count()), std::nullopt);
    }
    using TZpDataSet::GetBookmarkData;
    void GetBookmarkData(TRecordBuffer Buffer, TBookmark &Data) override
    {
        WriteLE<int32_t>(Data.data(), Rec(Buffer)->Id);
    }
    using TZpDataSet::SetBookmarkData;
    void SetBookmarkData(TRecordBuffer Buffer, const TBookmark &Data) override
    {
        Rec(Buffer)->Id = ReadLE<int32_t>(Data.constData());
    }
    using TZpDataSet::GetBookmarkFlag;
    TZpBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override { return Rec(Buffer)->Flag; }
    using TZpDataSet::SetBookmarkFlag;
    void SetBookmarkFlag(TRecordBuffer Buffer, TZpBookmarkFlag Value) override { Rec(Buffer)->Flag = Value; }

    using TZpDataSet::GetFieldData;
    using TZpDataSet::SetFieldData;
    // An empty Buffer just asks whether the field has a value. Otherwise the shorter of the two
    // lengths is copied, and the rest of a longer Buffer is left as it was. FieldNo counts from 1,
    // Values from 0.
    bool GetFieldData(TZpField *Field, QByteArray &Buffer) override
    {
        if (IsEmpty())
            return false;
        const std::optional<QByteArray> &v = Rec(ActiveBuffer())->Values[size_t(Field->FieldNo() - 1)];
        if (!v)
            return false;
        if (!Buffer.isEmpty())
            std::copy_n(v->constData(), std::min(v->size(), Buffer.size()), Buffer.data());
        return true;
    }
    void SetFieldData(TZpField *Field, const QByteArray &Buffer) override
    {
        if (State() != dsEdit && State() != dsInsert)
            DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
        std::optional<QByteArray> &v = Rec(ActiveBuffer())->Values[size_t(Field->FieldNo() - 1)];
        // An empty Buffer means null; longer data is cut to the field's size.
        if (Buffer.isEmpty())
            v.reset();
        else
            v = Buffer.left(Field->DataSize());
        // Sent after the value is stored, so a listener that reads the field gets the new one.
        // Info carries the field's address.
        DataEvent(deFieldChange, int64_t(reinterpret_cast<intptr_t>(Field)));
    }

    void InternalEdit() override
    {
        Note(QStringLiteral("InternalEdit"));
        if (FailEdit)
            Fail("edit failed");
    }
    void InternalInsert() override
    {
        Note(QStringLiteral("InternalInsert"));
        if (FailInsert)
            Fail("insert failed");
    }
    void DoOnNewRecord() override
    {
        Note(QStringLiteral("OnNewRecord"));
        if (FailNewRecord)
            Fail("new record failed");
    }
    void InternalCancel() override { Note(QStringLiteral("InternalCancel")); }
    void InternalRefresh() override
    {
        Note(QStringLiteral("InternalRefresh"));
        if (FailRefresh)
            Fail("refresh failed");
    }
    void InternalPost() override
    {
        Note(QStringLiteral("InternalPost"));
        TZpDataSet::InternalPost();
        if (FailPost)
            Fail("post failed");
        TRec *r = Rec(ActiveBuffer());
        if (State() == dsEdit) {
            // Relies on the cursor being on the edited row. Its Id stays, so bookmarks to it
            // remain good.
            Rows[size_t(FCursor)].Values = r->Values;
            return;
        }
        // The end is the default, also when the row named by the buffer is gone. With ids 1, 2, 3
        // and a buffer naming 2, the new row goes to index 1 under id 4, giving 1, 4, 2, 3, and
        // the cursor follows it.
        int at = int(Rows.size());
        if (r->Flag == bfBOF)
            at = 0;
        else if (r->Flag != bfEOF && IndexOfId(r->Id) >= 0)
            at = IndexOfId(r->Id);
        Rows.insert(Rows.begin() + at, TRow{FNextId++, r->Values});
        FCursor = at;
    }
    void InternalDelete() override
    {
        Note(QStringLiteral("InternalDelete"));
        if (FailDelete)
            Fail("delete failed");
        // The cursor keeps its number and so points at the row after the deleted one. After
        // deleting the last of 3 rows it is 2 with 2 rows left, which gmCurrent answers with
        // grError.
        Rows.erase(Rows.begin() + FCursor);
    }
    using TZpDataSet::InternalAddRecord;
    void InternalAddRecord(TRecordBuffer Buffer, bool Append) override
    {
        Note(Append ? QStringLiteral("InternalAddRecord(append)") : QStringLiteral("InternalAddRecord"));
        if (FailPost)
            Fail("post failed");
        // A cursor before the first row counts as an append, like one beyond the end.
        const int at = Append || FCursor < 0 || FCursor > int(Rows.size()) ? int(Rows.size()) : FCursor;
        Rows.insert(Rows.begin() + at, TRow{FNextId++, Rec(Buffer)->Values});
        FCursor = at;
    }
    int GetRecordCount() override { return int(Rows.size()); }

private:
    int IndexOfId(int32_t Id) const
    {
        for (size_t i = 0; i < Rows.size(); ++i)
            if (Rows[i].Id == Id)
                return int(i);
        return -2; // neither a row nor a cursor end: a fetch of the current record fails
    }

    bool FOpen = false;
    int FCursor = -1;
    // Counts on and is not reset, so the id of a deleted row is not given out again.
    int32_t FNextId = 1;
};

// A data link that writes what reaches it into a trace.
class TRecordingLink : public TZpDataLink
{
public:
    explicit TRecordingLink(int Buffers = 1, bool Visual = false, QStringList *Shared = nullptr, QString Tag = {})
        : FShared(Shared), FTag(std::move(Tag))
    {
        if (Buffers != 1)
            SetBufferCount(Buffers);
        SetVisualControl(Visual);
    }
    ~TRecordingLink() override { FShared = nullptr; }

    QStringList Trace;
    std::function<void()> OnUpdateData;

    void DataEvent(TZpDataEvent Event, int64_t Info) override
    {
        // Written before the base handles the event, so the notifications it leads to follow it,
        // as in DataSetScroll:0 scrolled:1. Info appears as a number, for a field change the
        // field's address.
        Add(QStringLiteral("%1:%2").arg(DataEventName(Event)).arg(Info));
        TZpDataLink::DataEvent(Event, Info);
    }
    void ActiveChanged() override { Add(Active() ? QStringLiteral("active") : QStringLiteral("inactive")); }
    void EditingChanged() override { Add(Editing() ? QStringLiteral("editing") : QStringLiteral("browsing")); }
    void DataSetScrolled(int Distance) override { Add(QStringLiteral("scrolled:%1").arg(Distance)); }
    void DataSetChanged() override { Add(QStringLiteral("changed")); }
    void UpdateData() override
    {
        if (OnUpdateData)
            OnUpdateData();
    }

private:
    void Add(const QString &S)
    {
        // The link's own trace has no tag; the shared list gets it so that the order among several
        // links can be read.
        Trace << S;
        if (FShared)
            *FShared << FTag + S;
    }
    QStringList *FShared;
    QString FTag;
};
