// Data sources and data links over the array-backed dataset: each link's own window, the
// notification order, state mirroring, editing through links and detaching on destruction.
#include "ArrayDataSet.h"
#include "DatabaseErrorText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// DS is declared before Source and so outlives it. The rows go in before Open, and the source is
// attached by then, so a test starts on an open dataset with the first row active.
struct TSetup
{
    explicit TSetup(int Rows)
    {
        DS.Fill(Rows);
        Source.SetName("Src");
        Source.SetDataSet(&DS);
        DS.Open();
    }
    TArrayDataSet DS;
    TZpDataSource Source;
};

} // namespace

TEST(DataLink, KeepsItsOwnWindowInsideTheDataset)
{
    TSetup s(20);
    // Makes room for 10 records in the dataset's window, which lets the active index reach 7.
    TRecordingLink wide(10);
    wide.SetDataSource(&s.Source);
    s.DS.MoveBy(7);
    ASSERT_EQ(s.DS.ActiveIndex(), 7);

    TRecordingLink narrow(3);
    narrow.SetDataSource(&s.Source);
    EXPECT_TRUE(narrow.Active());
    // The 3-record window is placed so that the active record is its last: 5 + 2 = 7.
    EXPECT_EQ(narrow.FirstRecord(), 5);
    EXPECT_EQ(narrow.ActiveRecord(), 2);
    EXPECT_EQ(narrow.RecordCount(), 3);

    narrow.Trace.clear();
    s.DS.Next(); // within the dataset's window
    // The dataset just moves its active index to 8, so its own distance is 0; the link has to
    // slide by one to keep 6 + 2 = 8.
    EXPECT_EQ(narrow.FirstRecord(), 6);
    EXPECT_EQ(narrow.Trace.join(' '), "CheckBrowseMode:0 DataSetScroll:0 scrolled:1");

    s.DS.Next(); // active 9, the end of the dataset's window
    narrow.Trace.clear();
    s.DS.Next(); // fetched into the full window: the dataset scrolls by -1 first
    EXPECT_EQ(s.DS.ActiveIndex(), 9);
    // The dataset's buffers shift by one and its active index stays 9, so the link's first record
    // stays 7 too, yet the link reports one row of scrolling.
    EXPECT_EQ(narrow.FirstRecord(), 7);
    EXPECT_EQ(narrow.Trace.join(' '), "CheckBrowseMode:0 DataSetScroll:-1 scrolled:1");

    // The link moves and repositions the dataset within its own window.
    narrow.SetActiveRecordValue(0);
    EXPECT_EQ(s.DS.ActiveIndex(), 7);
    EXPECT_EQ(narrow.MoveBy(1), 1);
    EXPECT_FALSE(narrow.BOF());
    EXPECT_FALSE(narrow.Eof());
}

TEST(DataLink, EditingFollowsTheStateReadOnlyAndAutoEdit)
{
    TSetup s(3);
    TRecordingLink reader;
    reader.SetReadOnly(true);
    reader.SetDataSource(&s.Source);
    EXPECT_FALSE(reader.Edit());
    EXPECT_EQ(s.DS.State(), dsBrowse);

    s.Source.SetAutoEdit(false);
    TRecordingLink writer;
    writer.SetDataSource(&s.Source);
    EXPECT_FALSE(writer.Edit());
    EXPECT_EQ(s.DS.State(), dsBrowse);

    s.Source.SetAutoEdit(true);
    EXPECT_TRUE(writer.Edit());
    EXPECT_EQ(s.DS.State(), dsEdit);
    EXPECT_TRUE(writer.Editing());
    // The dataset is in dsEdit, but a read-only link does not count as editing.
    EXPECT_FALSE(reader.Editing());
    s.DS.Cancel();
    EXPECT_FALSE(writer.Editing());
    // One entry per transition: attaching to a dataset in browse state adds none, nor do the
    // refused edits.
    EXPECT_EQ(writer.Trace.filter("editing").size(), 1);
    EXPECT_EQ(writer.Trace.filter("browsing").size(), 1);
}

TEST(DataLink, DisablingTheSourceDeactivatesItsLinks)
{
    TSetup s(20);
    QStringList events;
    s.Source.OnStateChange = [&](TObject *) { events << QStringLiteral("state:") + StateName(s.Source.State()); };
    s.Source.OnDataChange = [&](TObject *, TZpField *f) { events << (f ? "data:" + f->FieldName() : "data"); };
    TRecordingLink wide(10);
    wide.SetDataSource(&s.Source);
    TRecordingLink link(3);
    link.SetDataSource(&s.Source);
    // Moves the link's window off 0, so that the reset after disabling can be seen.
    s.DS.MoveBy(5);
    ASSERT_NE(link.FirstRecord(), 0);
    events.clear();

    s.Source.SetEnabled(false);
    EXPECT_EQ(events.join(' '), "state:Inactive");
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.FirstRecord(), 0);
    EXPECT_EQ(s.DS.State(), dsBrowse);
    s.DS.Next(); // an inactive source passes nothing on
    EXPECT_EQ(events.join(' '), "state:Inactive");

    events.clear();
    s.Source.SetEnabled(true);
    EXPECT_EQ(events.join(' '), "state:Browse data");
    EXPECT_TRUE(link.Active());
}

TEST(DataLink, SourceReportsDataChangesWithTheField)
{
    TSetup s(3);
    TRecordingLink link;
    link.SetDataSource(&s.Source);
    QStringList events;
    s.Source.OnDataChange = [&](TObject *, TZpField *f) { events << (f ? "data:" + f->FieldName() : "data"); };
    s.Source.OnUpdateData = [&](TObject *) { events << "update"; };
    // The first four kinds reach OnDataChange without a field; the other three do not reach it.
    // They are sent straight to the dataset, with no real change behind them.
    const std::vector<std::pair<TZpDataEvent, const char *>> cases = {
        {deRecordChange, "data"},     {deDataSetChange, "data"}, {deDataSetScroll, "data"},
        {deLayoutChange, "data"},     {deCheckBrowseMode, ""},   {dePropertyChange, ""},
        {deFieldListChange, ""},
    };
    for (const auto &[event, expected] : cases) {
        events.clear();
        s.DS.DataEvent(event, 0);
        EXPECT_EQ(events.join(' '), expected) << DataEventName(event).toStdString();
    }
    events.clear();
    s.DS.Edit();
    // Edit raises events of its own, which are dropped here so that the field write stands alone.
    events.clear();
    s.DS.FieldByName("NAME")->SetAsString("x");
    EXPECT_EQ(events.join(' '), "data:NAME");
    events.clear();
    s.DS.UpdateRecord();
    EXPECT_EQ(events.join(' '), "update");
}

TEST(DataLink, NonVisualLinksFirstAndTheLatestAttachedFirst)
{
    TSetup s(3);
    QStringList order;
    TRecordingLink a(1, false, &order, "A.");
    TRecordingLink b(1, true, &order, "B.");
    TRecordingLink c(1, false, &order, "C.");
    for (TRecordingLink *l : {&a, &b, &c})
        l->SetDataSource(&s.Source);
    order.clear();
    s.DS.DataEvent(deRecordChange, 0);
    // Attached as A, B, C with B visual: the non-visual ones go first, C before A because it came
    // later, and B ends the list.
    EXPECT_EQ(order.join(' '), "C.RecordChange:0 A.RecordChange:0 B.RecordChange:0");
}

TEST(DataLink, WriteBackRunsOnUpdateRecordWithoutEchoingTheFieldChange)
{
    TSetup s(3);
    TRecordingLink link;
    link.SetDataSource(&s.Source);
    // Plays the part of a control that writes its text back: Post asks for it through
    // UpdateRecord, and the write raises the FieldChange that is seen second.
    link.OnUpdateData = [&] { s.DS.FieldByName("NAME")->SetAsString("typed"); };
    s.DS.Edit();
    link.Trace.clear();
    s.DS.Post();
    EXPECT_EQ(link.Trace.first(), "UpdateRecord:0");
    EXPECT_EQ(link.Trace.at(1).left(12), "FieldChange:"); // reached the link, RecordChanged not run
    EXPECT_FALSE(link.Updating());
    EXPECT_EQ(s.DS.FieldByName("NAME")->AsString(), "typed");
    s.DS.First();
    EXPECT_EQ(s.DS.FieldByName("NAME")->AsString(), "typed");
}

TEST(DataLink, FixedLinkRefusesAnotherSource)
{
    TSetup s(1);
    TZpDataSource other;
    TRecordingLink link;
    link.SetDataSource(&s.Source);
    link.SetDataSourceFixed(true);
    // Src is the name TSetup gave the current source; the error carries it, and the link stays
    // attached.
    EXPECT_EQ(ErrorText([&] { link.SetDataSource(&other); }), "Src: DataSource cannot be changed");
    EXPECT_EQ(link.DataSource(), &s.Source);
    link.SetDataSource(&s.Source); // the same source again is no change
}

TEST(DataLink, DestructionDetachesEveryPart)
{
    // Held by pointers so that the parts can be freed in a chosen order: a link, then the dataset,
    // then the source.
    auto ds = std::make_unique<TArrayDataSet>();
    ds->Fill(3);
    auto source = std::make_unique<TZpDataSource>();
    source->SetDataSet(ds.get());
    ds->Open();
    TRecordingLink first;
    auto second = std::make_unique<TRecordingLink>(5);
    first.SetDataSource(source.get());
    second->SetDataSource(source.get());
    // The larger of the two link windows, 1 and 5; with the second link gone, 1 is left.
    EXPECT_EQ(ds->BufferCount(), 5);
    second.reset(); // a freed link leaves its source, and the window shrinks
    EXPECT_EQ(source->LinkCount(), 1);
    EXPECT_EQ(ds->BufferCount(), 1);

    // Attaching a source again moves it to the end; a freed dataset leaves its sources.
    TZpDataSource other;
    other.SetDataSet(ds.get());
    source->SetDataSet(ds.get());
    ds.reset();
    // Two sources were attached when the dataset went, so the detaching has to cope with more than
    // one.
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_EQ(source->State(), dsInactive);
    EXPECT_FALSE(first.Active());

    source.reset(); // a freed source leaves its links
    EXPECT_EQ(first.DataSource(), nullptr);
}
