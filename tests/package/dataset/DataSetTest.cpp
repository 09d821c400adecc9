// The dataset base on an array-backed descendant: open and close, the record-buffer window,
// navigation with its data events, editing with its exact order of events, bookmarks and the
// failure paths.
#include "ArrayDataSet.h"

#include "platform/StringList.h"
#include "DatabaseErrorText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A dataset with rows 1..N opened behind a source and a link of the given buffer count.
struct TOpened
{
    // The two calls at the end drop whatever opening recorded, so a test sees only the events of
    // its own actions. The buffer count is set before the link joins the source, which lets the
    // open build the window at its full size at once.
    explicit TOpened(int Rows, int Buffers = 1, bool Open = true)
    {
        DS.Fill(Rows);
        Source.SetDataSet(&DS);
        if (Buffers != 1)
            Link.SetBufferCount(Buffers);
        Link.SetDataSource(&Source);
        if (Open)
            DS.Open();
        DS.TakeTrace();
        Link.Trace.clear();
    }
    // Members are destroyed in reverse order, so the link and the source go first and the dataset
    // they point to outlives them. Keep it declared first.
    TArrayDataSet DS;
    TZpDataSource Source;
    TRecordingLink Link;
};

// Both ends are included: Range(8, 12) gives 8, 9, 10, 11, 12. A From above To gives an empty
// vector.
std::vector<int> Range(int From, int To)
{
    std::vector<int> out;
    for (int i = From; i <= To; ++i)
        out.push_back(i);
    return out;
}

} // namespace

TEST(DataSetOpen, OpenAndCloseRunTheirStepsInOrder)
{
    TArrayDataSet ds;
    ds.Fill(5);
    ds.Open();
    // The state turns to Browse only after InternalOpen has succeeded, and AfterOpen comes last,
    // so its handler already finds an open dataset. TakeTrace also empties the trace, which is why
    // the check after Close lists the closing steps alone.
    EXPECT_EQ(ds.TakeTrace(), "BeforeOpen InternalOpen de:FieldListChange de:FieldListChange state:Browse AfterOpen");
    // Without any link the window is one record wide.
    EXPECT_EQ(ds.BufferCount(), 1);
    EXPECT_EQ(ds.WindowIds(), std::vector<int>{1});
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.LiveBuffers, 2); // the window and the fetch buffer

    ds.Close();
    EXPECT_EQ(ds.TakeTrace(), "BeforeClose state:Inactive InternalClose de:FieldListChange AfterClose");
    EXPECT_EQ(ds.LiveBuffers, 0);
    EXPECT_EQ(ds.BufferCount(), 0);
    EXPECT_FALSE(ds.Active());
    // Closing a closed dataset must do nothing at all: not even BeforeClose may run a second time.
    ds.Close();
    EXPECT_EQ(ds.TakeTrace(), "");
}

TEST(DataSetOpen, FailedOpenEndsInactiveWithNothingHeld)
{
    TArrayDataSet ds;
    ds.Fill(3);
    ds.FailOpen = true;
    EXPECT_EQ(ErrorText([&] { ds.Open(); }), "open failed");
    // InternalClose runs even though InternalOpen failed, so a descendant must cope with closing a
    // half-opened cursor. No state step appears because the dataset never left the inactive state.
    EXPECT_EQ(ds.TakeTrace(), "BeforeOpen InternalOpen InternalClose");
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.LiveBuffers, 0);
    // The same object is opened again to show that the failure left nothing behind that would
    // block a retry.
    ds.FailOpen = false;
    ds.Open();
    EXPECT_EQ(ds.CurrentId(), 1);
}

TEST(DataSetOpen, ClosedDatasetRefusesNavigationAndEditing)
{
    TArrayDataSet ds;
    const QString closed = "Rows: Cannot perform this operation on a closed dataset";
    // All cases share one dataset. That works because a refused call leaves it closed for the next
    // one.
    const std::vector<std::pair<const char *, std::function<void()>>> cases = {
        {"First", [&] { ds.First(); }},   {"Last", [&] { ds.Last(); }},
        {"Next", [&] { ds.Next(); }},     {"Refresh", [&] { ds.Refresh(); }},
        {"Edit", [&] { ds.Edit(); }},     {"Insert", [&] { ds.Insert(); }},
        {"Append", [&] { ds.Append(); }}, {"Delete", [&] { ds.Delete(); }},
    };
    for (const auto &[name, action] : cases)
        EXPECT_EQ(ErrorText(action), closed) << name;
    // Post tests for an edit state rather than for an open cursor, so a closed dataset gives this
    // message and not the one in the table.
    EXPECT_EQ(ErrorText([&] { ds.Post(); }), "Rows: Dataset not in edit or insert mode");
    ds.Cancel(); // nothing to cancel, nothing raised
    ds.Open();
    EXPECT_EQ(ErrorText([&] { ds.CheckInactive(); }), "Rows: Cannot perform this operation on an open dataset");
}

TEST(DataSetWindow, LinkAskingForMoreBuffersFetchesForwardThenBackward)
{
    TOpened t(20);
    EXPECT_EQ(t.DS.WindowIds(), std::vector<int>{1});
    // The first link still asks for one record, so the window follows the larger of the two
    // demands. It grows from {1} to rows 1..10 while row 1 stays current at index 0.
    TRecordingLink wide(10);
    wide.SetDataSource(&t.Source);
    EXPECT_EQ(t.DS.BufferCount(), 10);
    EXPECT_EQ(t.DS.WindowIds(), Range(1, 10));
    EXPECT_EQ(t.DS.ActiveIndex(), 0);

    // At the end of the data nothing comes forward: the window fills backward, and a link
    // already active moves its window by the records fetched before it.
    TOpened end(5);
    end.DS.Last();
    EXPECT_EQ(end.DS.WindowIds(), std::vector<int>{5});
    EXPECT_EQ(end.Link.FirstRecord(), 0);
    TRecordingLink wide2(10);
    wide2.SetDataSource(&end.Source);
    EXPECT_EQ(end.DS.WindowIds(), Range(1, 5));
    // Row 5 was alone at index 0. Four records were put before it, so it now sits at index 4. The
    // older link shows one record, so its FirstRecord moves from 0 to 4 with ActiveRecord still 0,
    // and 4 + 0 still points at row 5.
    EXPECT_EQ(end.DS.ActiveIndex(), 4);
    EXPECT_EQ(end.Link.FirstRecord(), 4);
    EXPECT_EQ(end.Link.ActiveRecord(), 0);
    EXPECT_EQ(end.DS.CurrentId(), 5);

    // Shrinking keeps the active record inside the window.
    wide2.SetBufferCount(2);
    EXPECT_EQ(end.DS.BufferCount(), 2);
    EXPECT_EQ(end.DS.CurrentId(), 5);
    // Two records in the window plus the fetch buffer make three. The buffers of the former
    // ten-record window must really be freed, not just left out of the list.
    EXPECT_EQ(end.DS.BufferListSize(), 3);
    EXPECT_EQ(end.DS.LiveBuffers, 3);
}

TEST(DataSetWindow, FailedAllocationReleasesTheBuffersOfThatCall)
{
    TOpened t(20);
    // Two buffers are held already (window and fetch buffer) and a window of ten needs eleven, so
    // the limit is hit while the list is growing. The count must fall back to exactly 2, with row
    // 1 still current.
    t.DS.AllocLimit = 4;
    TRecordingLink wide(10);
    EXPECT_EQ(ErrorText([&] { wide.SetDataSource(&t.Source); }), "out of buffers");
    EXPECT_EQ(t.DS.LiveBuffers, 2);
    EXPECT_EQ(t.DS.BufferListSize(), 2);
    EXPECT_EQ(t.DS.CurrentId(), 1);
}

TEST(DataSetNavigation, ScrollDistancesAndWindowChanges)
{
    TOpened t(20, 3);
    ASSERT_EQ(t.DS.WindowIds(), Range(1, 3));
    t.DS.Next(); // inside the window
    EXPECT_EQ(t.Link.Trace.join(' '), "CheckBrowseMode:0 DataSetScroll:0 scrolled:0");
    t.Link.Trace.clear();
    t.DS.Next();
    t.DS.Next(); // fetches into a full window: the window scrolls by one
    EXPECT_EQ(t.Link.Trace.join(' '),
              "CheckBrowseMode:0 DataSetScroll:0 scrolled:0 CheckBrowseMode:0 DataSetScroll:-1 scrolled:1");
    // The cursor stood on row 3, the last slot of 1..3. Fetching row 4 pushed row 1 out, so the
    // records moved by -1 inside the window, and the link reports the same step with the opposite
    // sign, as 1.
    EXPECT_EQ(t.DS.WindowIds(), Range(2, 4));
    EXPECT_EQ(t.DS.CurrentId(), 4);
    // These two steps go from row 4 to 3 to 2 without leaving the window 2..4. Row 2 is its first
    // slot, so only the next Prior has to fetch, and the trace is cleared just before it.
    t.DS.Prior();
    t.DS.Prior();
    t.Link.Trace.clear();
    t.DS.Prior(); // fetches backward into the full window
    EXPECT_EQ(t.Link.Trace.join(' '), "CheckBrowseMode:0 DataSetScroll:1 scrolled:-1");
    EXPECT_EQ(t.DS.WindowIds(), Range(1, 3));

    // A fetch into a window that is not full changes the data set.
    TOpened grow(5, 10);
    // Five rows in a window of ten leave free slots. The cursor goes to row 5, then a sixth row is
    // added to the data. Fetching it pushes no record out, so there is no scroll distance to
    // report and the links get a full change event instead.
    grow.DS.MoveBy(4);
    grow.DS.AddRow(6, "R6");
    grow.Link.Trace.clear();
    EXPECT_EQ(grow.DS.MoveBy(1), 1);
    EXPECT_EQ(grow.Link.Trace.join(' '), "CheckBrowseMode:0 DataSetChange:0 changed");
}

TEST(DataSetNavigation, MovesThatCannotMoveSendNothing)
{
    TOpened t(3);
    // The cases run in order on one dataset. The last one first goes to the end and clears the
    // trace again, because Last sends events of its own.
    const std::vector<std::pair<const char *, std::function<int()>>> cases = {
        {"MoveBy(0)", [&] { return t.DS.MoveBy(0); }},
        {"Prior at the start", [&] { return t.DS.MoveBy(-1); }},
        {"Next at the end",
         [&] {
             t.DS.Last();
             t.Link.Trace.clear();
             return t.DS.MoveBy(1);
         }},
    };
    for (const auto &[name, move] : cases) {
        t.Link.Trace.clear();
        EXPECT_EQ(move(), 0) << name;
        // The browse-mode check goes out even for a distance of 0, since a move has to settle a
        // pending edit first. Only the scroll event is left out.
        EXPECT_EQ(t.Link.Trace.join(' '), "CheckBrowseMode:0") << name;
    }
}

TEST(DataSetNavigation, MoveByStopsAtTheEnds)
{
    TOpened t(4);
    // The result is the signed distance really covered, not the one asked for: from row 1 of 4, a
    // request for 5 gives 3, and from row 4 a request for -10 gives -3.
    EXPECT_EQ(t.DS.MoveBy(5), 3);
    EXPECT_TRUE(t.DS.Eof());
    EXPECT_EQ(t.DS.CurrentId(), 4);
    EXPECT_EQ(t.DS.MoveBy(-10), -3);
    EXPECT_TRUE(t.DS.Bof());
    EXPECT_EQ(t.DS.CurrentId(), 1);

    t.DS.Last();
    EXPECT_TRUE(t.DS.Eof());
    EXPECT_EQ(t.DS.CurrentId(), 4);
    t.DS.First();
    EXPECT_TRUE(t.DS.Bof());
    EXPECT_FALSE(t.DS.Eof());

    // With no rows both ends are true at once, and First must leave Eof set. With rows, as checked
    // just above, First clears it.
    TOpened empty(0);
    EXPECT_TRUE(empty.DS.IsEmpty());
    EXPECT_TRUE(empty.DS.Bof());
    EXPECT_TRUE(empty.DS.Eof());
    empty.DS.First();
    EXPECT_TRUE(empty.DS.Eof());
}

TEST(DataSetNavigation, FailedFetchKeepsTheWindowAndStillSendsTheEvent)
{
    TOpened t(5, 2);
    // The row to fail is counted from 0, so 2 means the row with ID 3. The window holds rows 1 and
    // 2, so the first Next needs no fetch and the second one runs into the failure. Setting -1
    // later matches no row and turns the failure off.
    t.DS.FailFetchOfRow = 2;
    t.DS.Next(); // row 2 is in the window already
    t.Link.Trace.clear();
    EXPECT_EQ(ErrorText([&] { t.DS.Next(); }), "fetch failed");
    // The scroll event is sent although the call raises. Its distance of 0 tells the links that
    // the window did not move, so they stay in step with the dataset.
    EXPECT_EQ(t.Link.Trace.join(' '), "CheckBrowseMode:0 DataSetScroll:0 scrolled:0");
    EXPECT_EQ(t.DS.WindowIds(), Range(1, 2));
    EXPECT_EQ(t.DS.CurrentId(), 2);
    t.DS.FailFetchOfRow = -1;
    t.DS.Next();
    EXPECT_EQ(t.DS.CurrentId(), 3);

    t.DS.FailRefresh = true;
    t.DS.TakeTrace();
    EXPECT_EQ(ErrorText([&] { t.DS.Refresh(); }), "refresh failed");
    // The change event follows even when InternalRefresh raises, so links redraw from whatever the
    // window holds. The current row must survive the failure.
    EXPECT_EQ(t.DS.TakeTrace(), "de:CheckBrowseMode InternalRefresh de:DataSetChange");
    EXPECT_EQ(t.DS.CurrentId(), 3);
}

TEST(DataSetNavigation, ResyncWithoutAnyRecordLeftEmptiesTheWindow)
{
    TOpened t(1);
    // The rows are removed straight from the storage, so the dataset learns of it only through
    // Resync. With an empty set of options a missing record is no error: the window is emptied and
    // one change event is sent.
    t.DS.Rows.clear();
    t.DS.Resync({});
    EXPECT_EQ(t.Link.Trace.join(' '), "DataSetChange:0 changed");
    EXPECT_TRUE(t.DS.IsEmpty());
    EXPECT_EQ(t.DS.WindowRecords(), 0);
}

TEST(DataSetControls, NestedDisableSendsOnePendingEvent)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TZpDataSet &)> Meanwhile;
        const char *Expected;
    };
    // What is sent at the last enable depends on what happened in between. Two moves collapse into
    // one change event, and a layout change takes the place of the plain change that the move
    // before it asked for. A state that differs from the one at the first disable adds UpdateState
    // in front. After a close only the state update is sent.
    const std::vector<TCase> cases = {
        {"moves", [](TZpDataSet &ds) { ds.Next(); ds.Next(); }, "DataSetChange:0 changed"},
        {"layout", [](TZpDataSet &ds) { ds.Next(); ds.DataEvent(deLayoutChange, 0); }, "LayoutChange:0 changed"},
        {"state", [](TZpDataSet &ds) { ds.Edit(); }, "UpdateState:0 editing DataSetChange:0 changed"},
        {"closed", [](TZpDataSet &ds) { ds.Close(); }, "UpdateState:0 inactive"},
    };
    for (const TCase &c : cases) {
        TOpened t(5);
        t.DS.DisableControls();
        t.DS.DisableControls();
        c.Meanwhile(t.DS);
        t.DS.EnableControls();
        // One of two disables is still open here, so nothing may have reached the link yet, except
        // the separate DisabledStateChange in the closing case. The std::string on the right makes
        // this a comparison of text and not of pointers.
        EXPECT_EQ(t.Link.Trace.join(' '), c.Name == std::string("closed") ? "DisabledStateChange:0" : "") << c.Name;
        t.Link.Trace.clear();
        t.DS.EnableControls();
        EXPECT_EQ(t.Link.Trace.join(' '), c.Expected) << c.Name;
        t.Link.Trace.clear();
        t.DS.EnableControls(); // one too many: nothing
        EXPECT_TRUE(t.Link.Trace.isEmpty()) << c.Name;
        EXPECT_FALSE(t.DS.ControlsDisabled());
    }
}

// --- editing ---

struct TEditCase
{
    // Also used as the suffix of the generated test name, so it must be unique in the table and
    // hold only characters that gtest accepts there: no spaces or dashes.
    const char *Name;
    // Brings the dataset into its starting state. Its own steps are not part of the expected
    // trace, which is taken and dropped after it has run.
    std::function<void(TArrayDataSet &)> Prepare;
    std::function<void(TArrayDataSet &)> Action;
    const char *Trace;
    TZpDataSetState After;
};

// Empty on purpose: TEST_P needs a fixture class that carries the parameter type, and every case
// builds its own dataset in the test body.
class DataSetEditing : public testing::TestWithParam<TEditCase>
{
};

TEST_P(DataSetEditing, EventOrder)
{
    const TEditCase &c = GetParam();
    TOpened t(3, 3);
    c.Prepare(t.DS);
    t.DS.TakeTrace();
    c.Action(t.DS);
    EXPECT_EQ(t.DS.TakeTrace(), c.Trace);
    EXPECT_EQ(t.DS.State(), c.After);
}

namespace {
void Nothing(TArrayDataSet &) {}
void Editing(TArrayDataSet &ds) { ds.Edit(); }
void Inserting(TArrayDataSet &ds) { ds.Insert(); }
// Writing through a field is what marks the record as modified. That mark decides whether leaving
// the edit posts it or cancels it, so this differs from Editing in more than the name's value.
void EditedName(TArrayDataSet &ds)
{
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("changed");
}
// Shared by Insert, by Append and by Edit on an empty dataset. OnNewRecord runs when the state is
// already Insert but before the links hear of the change, so default values set there show up at
// once. The trace does not tell Insert from Append; where the record lands is checked in a later
// test.
const char *const InsertTrace =
    "de:CheckBrowseMode BeforeInsert InternalInitRecord InternalInsert state:Insert OnNewRecord de:DataSetChange AfterInsert";
const char *const CancelTrace =
    "de:CheckBrowseMode BeforeCancel InternalCancel state:Browse de:DataSetChange AfterCancel";
} // namespace

// An expected trace is the whole sequence, so an extra or missing event fails the case. Two rows
// look odd but are meant: a modified edit left by Next sends UpdateRecord twice, once from the
// browse-mode check and once from the Post it calls. InsertRecord shows no state step at all and
// writes through InternalAddRecord instead of InternalInsert and InternalPost. The lambda at the
// end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, DataSetEditing,
    testing::Values(
        TEditCase{"Edit", Nothing, Editing,
                  "de:CheckBrowseMode BeforeEdit InternalEdit state:Edit de:RecordChange AfterEdit", dsEdit},
        TEditCase{"EditWhileEditing", Editing, Editing, "", dsEdit},
        TEditCase{"EditWhileInserting", Inserting, Editing, "", dsInsert},
        TEditCase{"Insert", Nothing, Inserting, InsertTrace, dsInsert},
        TEditCase{"Append", Nothing, [](TArrayDataSet &ds) { ds.Append(); }, InsertTrace, dsInsert},
        TEditCase{"Post", EditedName, [](TArrayDataSet &ds) { ds.Post(); },
                  "de:UpdateRecord de:CheckBrowseMode BeforePost InternalPost state:Browse de:DataSetChange AfterPost",
                  dsBrowse},
        TEditCase{"Cancel", Editing, [](TArrayDataSet &ds) { ds.Cancel(); }, CancelTrace, dsBrowse},
        TEditCase{"CancelWhileBrowsing", Nothing, [](TArrayDataSet &ds) { ds.Cancel(); }, "", dsBrowse},
        TEditCase{"Delete", Nothing, [](TArrayDataSet &ds) { ds.Delete(); },
                  "de:CheckBrowseMode BeforeDelete InternalDelete de:DataSetChange AfterDelete", dsBrowse},
        TEditCase{"DeleteWhileEditing", Editing, [](TArrayDataSet &ds) { ds.Delete(); },
                  "de:CheckBrowseMode BeforeDelete InternalDelete state:Browse de:DataSetChange AfterDelete",
                  dsBrowse},
        TEditCase{"DeleteWhileInserting", Inserting, [](TArrayDataSet &ds) { ds.Delete(); }, CancelTrace, dsBrowse},
        // Leaving an unmodified edit cancels it, a modified one posts it.
        TEditCase{"NextCancelsAnUnmodifiedEdit", Editing, [](TArrayDataSet &ds) { ds.Next(); },
                  "de:CheckBrowseMode de:UpdateRecord de:CheckBrowseMode BeforeCancel InternalCancel state:Browse "
                  "de:DataSetChange AfterCancel de:DataSetScroll",
                  dsBrowse},
        TEditCase{"NextPostsAModifiedEdit", EditedName, [](TArrayDataSet &ds) { ds.Next(); },
                  "de:CheckBrowseMode de:UpdateRecord de:UpdateRecord de:CheckBrowseMode BeforePost InternalPost "
                  "state:Browse de:DataSetChange AfterPost de:DataSetScroll",
                  dsBrowse},
        TEditCase{"CloseWhileInserting", Inserting, [](TArrayDataSet &ds) { ds.Close(); },
                  "BeforeClose de:CheckBrowseMode BeforeCancel InternalCancel state:Browse de:DataSetChange "
                  "AfterCancel state:Inactive InternalClose de:FieldListChange AfterClose",
                  dsInactive},
        TEditCase{"InsertRecord", Nothing, [](TArrayDataSet &ds) { ds.InsertRecord({7, "seven"}); },
                  "de:CheckBrowseMode BeforeInsert InternalInitRecord OnNewRecord AfterInsert de:FieldChange "
                  "de:FieldChange BeforePost InternalAddRecord de:DataSetChange AfterPost de:DataSetChange",
                  dsBrowse}),
    [](const testing::TestParamInfo<TEditCase> &info) { return std::string(info.param.Name); });

TEST(DataSetEdit, EditOnAnEmptyDatasetInserts)
{
    TOpened t(0);
    t.DS.Edit();
    EXPECT_EQ(t.DS.TakeTrace(), InsertTrace);
    EXPECT_EQ(t.DS.State(), dsInsert);
    t.DS.FieldByName("ID")->SetAsInteger(5);
    t.DS.Post();
    EXPECT_EQ(t.DS.Ids(), std::vector<int>{5});
    EXPECT_EQ(t.DS.CurrentId(), 5);
    // Post has returned the dataset to browsing, so calls that work on an edited record are
    // refused from here on.
    EXPECT_EQ(ErrorText([&] { t.DS.UpdateRecord(); }), "Rows: Dataset not in edit or insert mode");
    EXPECT_EQ(ErrorText([&] { t.DS.ClearFields(); }), "Rows: Dataset not in edit or insert mode");

    TOpened none(0);
    EXPECT_EQ(ErrorText([&] { none.DS.Delete(); }), "Rows: Cannot perform this operation on an empty dataset");
}

TEST(DataSetEdit, InsertedAndAppendedRecordsLandWhereTheyBelong)
{
    TOpened t(3, 3);
    t.DS.Next();
    t.DS.Insert();
    // The new record has no ID yet and shows as -1. It takes the slot of the current row 2, which
    // moves down, and row 3 drops out of the window of three.
    EXPECT_EQ(t.DS.WindowIds(), (std::vector<int>{1, -1, 2}));
    t.DS.FieldByName("ID")->SetAsInteger(99);
    EXPECT_TRUE(t.DS.Modified());
    t.DS.Post();
    EXPECT_EQ(t.DS.Ids(), (std::vector<int>{1, 99, 2, 3}));
    EXPECT_EQ(t.DS.CurrentId(), 99);

    t.DS.Append();
    // The records before the end of the data fill the window above the new one.
    EXPECT_EQ(t.DS.WindowIds(), (std::vector<int>{2, 3, -1}));
    EXPECT_EQ(t.DS.ActiveIndex(), 2);
    t.DS.FieldByName("ID")->SetAsInteger(100);
    t.DS.Post();
    EXPECT_EQ(t.DS.Ids(), (std::vector<int>{1, 99, 2, 3, 100}));
    EXPECT_EQ(t.DS.CurrentId(), 100);

    t.DS.AppendRecord({101, "a"});
    t.DS.First();
    // The place depends on the current record: after First the new row goes before row 1.
    // AppendRecord above put 101 at the end whatever row was current.
    t.DS.InsertRecord({0, "first"});
    EXPECT_EQ(t.DS.Ids(), (std::vector<int>{0, 1, 99, 2, 3, 100, 101}));
    EXPECT_EQ(t.DS.CurrentId(), 0);
    EXPECT_FALSE(t.DS.Modified());
}

TEST(DataSetEdit, InsertIntoAFullWindowDropsTheLastRecordUntilCancel)
{
    TOpened t(5, 3);
    t.DS.Next();
    t.DS.Insert();
    EXPECT_EQ(t.DS.WindowIds(), (std::vector<int>{1, -1, 2}));
    // A record that has not been posted has no place in the data yet, so there is nothing to mark
    // and the bookmark is empty rather than an error.
    EXPECT_TRUE(t.DS.GetBookmark().isEmpty());
    t.DS.Cancel();
    // Row 3 had been pushed out by the insert, so Cancel has to fetch it again and not merely
    // remove the new record.
    EXPECT_EQ(t.DS.WindowIds(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(t.DS.CurrentId(), 2);
}

TEST(DataSetEdit, FailuresLeaveTheStateAsItWas)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TArrayDataSet &)> Run;
        const char *Error;
        TZpDataSetState State;
        const char *TraceTail; // the last traced step
    };
    // Only a failed post stays in the edit state, so the values entered are kept for another try.
    // The other failures end in Browse. A failed insert stops before the state changes, while a
    // failing new-record handler is already in Insert, so the window has to be rebuilt and a
    // change event closes its trace.
    const std::vector<TCase> cases = {
        {"edit", [](TArrayDataSet &ds) { ds.FailEdit = true; ds.Edit(); }, "edit failed", dsBrowse, "InternalEdit"},
        {"post",
         [](TArrayDataSet &ds) {
             EditedName(ds);
             // Drops the AfterEdit left by the preparation. Otherwise the check below that no
             // After event was sent would fail for this case.
             ds.TakeTrace();
             ds.FailPost = true;
             ds.Post();
         },
         "post failed", dsEdit, "InternalPost"},
        {"delete", [](TArrayDataSet &ds) { ds.FailDelete = true; ds.Delete(); }, "delete failed", dsBrowse,
         "InternalDelete"},
        {"insert", [](TArrayDataSet &ds) { ds.FailInsert = true; ds.Insert(); }, "insert failed", dsBrowse,
         "InternalInsert"},
        {"new record", [](TArrayDataSet &ds) { ds.FailNewRecord = true; ds.Insert(); }, "new record failed",
         dsBrowse, "de:DataSetChange"},
    };
    for (const TCase &c : cases) {
        TOpened t(3, 3);
        // Starting on row 2 makes a wrongly restored position visible: a dataset that merely went
        // back to its first row would show 1.
        t.DS.Next();
        EXPECT_EQ(ErrorText([&] { c.Run(t.DS); }), c.Error) << c.Name;
        EXPECT_EQ(t.DS.State(), c.State) << c.Name;
        EXPECT_EQ(t.DS.Trace.last(), c.TraceTail) << c.Name;
        EXPECT_FALSE(t.DS.Trace.join(' ').contains("After")) << c.Name;
        EXPECT_EQ(t.DS.Ids(), Range(1, 3)) << c.Name;
        EXPECT_EQ(t.DS.CurrentId(), 2) << c.Name;
        EXPECT_EQ(t.DS.WindowIds(), Range(1, 3)) << c.Name;
    }
}

TEST(DataSetEdit, FailedInsertRecordRestoresTheWindow)
{
    TOpened t(3, 3);
    t.DS.Next();
    // The dataset has two fields, so the third value has index 2 and finds no field.
    EXPECT_EQ(ErrorText([&] { t.DS.InsertRecord({7, "x", 9}); }), "Rows: List index out of bounds (2)");
    EXPECT_EQ(t.DS.State(), dsBrowse);
    // A disable left over from the failed call would silence later events for every link, so the
    // count must be back at zero.
    EXPECT_FALSE(t.DS.ControlsDisabled());
    EXPECT_EQ(t.DS.Ids(), Range(1, 3));
    EXPECT_EQ(t.DS.WindowIds(), Range(1, 3));
    EXPECT_EQ(t.DS.CurrentId(), 2);
}

TEST(DataSetEdit, RequiredFieldStopsThePostAfterFocusingIt)
{
    // The last value of the second definition marks NAME as required.
    TArrayDataSet ds({{"ID", ftInteger}, {"NAME", ftString, 20, true}});
    TZpDataSource source;
    source.SetDataSet(&ds);
    TRecordingLink link;
    link.SetDataSource(&source);
    ds.Open();
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(1);
    link.Trace.clear();
    EXPECT_EQ(ErrorText([&] { ds.Post(); }), "Field 'NAME' must have a value");
    ASSERT_FALSE(link.Trace.filter("FocusControl").isEmpty());
    // The failed check leaves the insert open with its ID, so filling in NAME and posting again is
    // enough.
    EXPECT_EQ(ds.State(), dsInsert);
    ds.FieldByName("NAME")->SetAsString("named");
    ds.Post();
    EXPECT_EQ(ds.Ids(), std::vector<int>{1});

    // Read-only fields are not checked.
    ds.Edit();
    ds.FieldByName("NAME")->Clear();
    ds.FieldByName("NAME")->SetReadOnly(true);
    ds.Post();
    EXPECT_TRUE(ds.FieldByName("NAME")->IsNull());
}

TEST(DataSetEdit, ClearFieldsResetsTheEditedRecord)
{
    TOpened t(2);
    t.DS.Edit();
    t.DS.TakeTrace();
    t.DS.ClearFields();
    EXPECT_EQ(t.DS.TakeTrace(), "de:CheckBrowseMode InternalInitRecord de:RecordChange");
    EXPECT_TRUE(t.DS.FieldByName("ID")->IsNull());
    // ClearFields has emptied only the edit buffer. The stored row is untouched, so cancelling
    // brings ID 1 back.
    t.DS.Cancel();
    EXPECT_EQ(t.DS.CurrentId(), 1);
}

TEST(DataSetEdit, WriteBackEndingTheEditEndsThePostQuietly)
{
    TOpened t(2);
    // Post first asks the links to write their data back, and this handler cancels the edit during
    // that call. Post has to look at the state again afterwards: going on would post a record that
    // is no longer being edited. It ends without an error.
    t.Link.OnUpdateData = [&] { t.DS.Cancel(); };
    t.DS.Edit();
    t.DS.TakeTrace();
    t.DS.Post();
    EXPECT_FALSE(t.DS.TakeTrace().contains("BeforePost"));
    EXPECT_EQ(t.DS.State(), dsBrowse);
}

// --- bookmarks ---

TEST(DataSetBookmarks, GotoBookmarkCentresTheRecord)
{
    TOpened t(20, 5);
    // Nine steps from row 1 lead to row 10, the row the bookmark stands for.
    t.DS.MoveBy(9);
    const TBookmark mark = t.DS.GetBookmark();
    ASSERT_EQ(mark.size(), 4);
    t.DS.First();
    t.DS.GotoBookmark(mark);
    EXPECT_EQ(t.DS.CurrentId(), 10);
    // In a window of five the target gets two records on each side: rows 8 and 9 before it, 11 and
    // 12 after it, hence index 2.
    EXPECT_EQ(t.DS.WindowIds(), Range(8, 12));
    EXPECT_EQ(t.DS.ActiveIndex(), 2);

    t.DS.TakeTrace();
    // An empty bookmark is ignored before anything else happens, so not even the browse-mode check
    // is sent and a pending edit would stay open.
    t.DS.GotoBookmark(TBookmark());
    EXPECT_EQ(t.DS.TakeTrace(), "");

    // This removes row 10, which is still current and is the very row the bookmark names. Going to
    // it must then raise and not settle on a neighbour.
    t.DS.Delete();
    EXPECT_EQ(ErrorText([&] { t.DS.GotoBookmark(mark); }), "Rows: Record not found");

    t.DS.Insert();
    EXPECT_FALSE(t.DS.BookmarkAvailable());
    EXPECT_TRUE(t.DS.GetBookmark().isEmpty());
}

TEST(DataSetBookmarks, NeutralHooksAnswerNothing)
{
    TOpened t(3);
    EXPECT_FALSE(t.DS.FindFirst());
    EXPECT_FALSE(t.DS.FindNext());
    EXPECT_FALSE(t.DS.FindLast());
    EXPECT_FALSE(t.DS.FindPrior());
    // Row 2 exists, yet the answer is false: the base does no searching. In the same way a
    // bookmark just taken counts as not valid below, so a descendant has to override these to give
    // real answers.
    EXPECT_FALSE(t.DS.Locate("ID", Variant(2), {}));
    EXPECT_FALSE(t.DS.BookmarkValid(t.DS.GetBookmark()));
    EXPECT_EQ(t.DS.CompareBookmarks(t.DS.GetBookmark(), t.DS.GetBookmark()), 0);
    EXPECT_EQ(t.DS.UpdateStatus(), usUnmodified);
    EXPECT_EQ(t.DS.RecNo(), -1);
    t.DS.SetFilterText("ID > 1");
    t.DS.SetFiltered(true);
    EXPECT_EQ(t.DS.Filter(), "ID > 1");
    EXPECT_TRUE(t.DS.Filtered());
    t.DS.Last();
    EXPECT_EQ(t.DS.CurrentId(), 3); // a stored filter filters nothing
}

// --- fields ---

TEST(DataSetFields, ValuesByNameAndLists)
{
    TOpened t(3);
    t.DS.Next();
    // A list of names separated by semicolons gives an array in the order of the names. A high
    // bound of 1 means two elements. A single name, as below, gives the plain value, and its case
    // does not matter.
    const Variant both = t.DS.GetFieldValue("ID;NAME");
    ASSERT_TRUE(both.IsArray());
    EXPECT_EQ(both.ArrayHighBound(), 1);
    EXPECT_EQ(both.GetElement(0).AsInteger(), 2);
    EXPECT_EQ(both.GetElement(1).AsString(), "R2");
    EXPECT_EQ(t.DS.GetFieldValue("name").AsString(), "R2");
    EXPECT_EQ(ErrorText([&] { t.DS.FieldByName("Missing"); }), "Rows: Field 'Missing' not found");
    // FindField answers null for an unknown name where FieldByName raises. GetFieldList raises as
    // well, even when only one name of the list is missing.
    EXPECT_EQ(t.DS.FindField("Missing"), nullptr);
    std::vector<TZpField *> list;
    EXPECT_EQ(ErrorText([&] { t.DS.GetFieldList(&list, "ID;Missing"); }), "Rows: Field 'Missing' not found");

    t.DS.Edit();
    t.DS.SetFieldValue("ID;NAME", VarArrayOf({Variant(20), Variant("twenty")}));
    t.DS.Post();
    EXPECT_EQ(t.DS.CurrentId(), 20);
    EXPECT_EQ(t.DS.FieldByName("NAME")->AsString(), "twenty");

    TStringList names;
    t.DS.GetFieldNames(&names);
    EXPECT_EQ(names.CommaText(), "ID,NAME");
}

TEST(DataSetFields, BindingChecksEachFieldAgainstItsDefinition)
{
    // Builds a field before the dataset is opened, so that Open has to match it against the
    // definition of the same name. A size of 0 means that the field keeps its own. Name, size and
    // read-only flag are set before the field joins the dataset.
    auto makeField = [](TArrayDataSet &ds, TZpFieldType type, const char *name, int size, bool readOnly = false) {
        TZpField *f = DefaultFieldClasses[type]->Create(&ds);
        f->SetFieldName(name);
        if (size)
            f->SetSize(size);
        f->SetReadOnly(readOnly);
        f->SetDataSet(&ds);
        return f;
    };
    {
        TArrayDataSet ds;
        makeField(ds, ftInteger, "ID", 0);
        TZpField *name = makeField(ds, ftString, "NAME", 30);
        ds.Open();
        EXPECT_EQ(name->Size(), 20); // shortened to the definition
    }
    {
        TArrayDataSet ds;
        makeField(ds, ftInteger, "ID", 0);
        TZpField *name = makeField(ds, ftString, "NAME", 30, true);
        ds.Open();
        EXPECT_EQ(name->Size(), 30); // read-only fields keep their size
    }
    {
        TArrayDataSet ds;
        makeField(ds, ftSmallint, "ID", 0); // same base type
        makeField(ds, ftInteger, "NAME", 0);
        // ID comes first and is a Smallint against an Integer definition, yet the error names only
        // NAME: types are compared by their base type, not for equality.
        EXPECT_EQ(ErrorText([&] { ds.Open(); }),
                  "Rows: Type mismatch for field 'NAME', expecting: Integer actual: String");
        EXPECT_FALSE(ds.Active());
        EXPECT_EQ(ds.LiveBuffers, 0);
    }
    {
        TArrayDataSet ds({{"ID", ftInteger}, {"B", ftBytes, 4}});
        makeField(ds, ftInteger, "ID", 0);
        makeField(ds, ftBytes, "B", 8);
        // Unlike the string above, a bytes field longer than its definition is refused and not
        // shortened.
        EXPECT_EQ(ErrorText([&] { ds.Open(); }), "Rows: Size mismatch for field 'B', expecting: 8 actual: 4");
    }
}

TEST(DataSetFields, DefinitionsFromFieldsAndIndexDefinitionsByOption)
{
    TArrayDataSet ds;
    ds.Open();
    ds.FieldDefs()->Clear();
    ds.InitFieldDefsFromFields();
    ASSERT_EQ(ds.FieldDefs()->Count(), 2);
    EXPECT_EQ(ds.FieldDefs()->Items(1)->Name(), "NAME");
    EXPECT_EQ(ds.FieldDefs()->Items(1)->DataType(), ftString);

    TZpIndexDefs defs(&ds);
    defs.Add("ByIdUnique", "ID", {ixUnique});
    defs.Add("ByName", "NAME", {});
    // One of its two fields does not exist in the dataset, so this definition is left out of both
    // results below, although its options would match.
    defs.Add("ByMissing", "ID;GONE", {ixUnique});
    // The result is a new list that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<TZpIndexDefs> unique(ds.GetIndexDefs(&defs, {ixUnique}));
    ASSERT_TRUE(unique);
    ASSERT_EQ(unique->Count(), 1);
    EXPECT_EQ(unique->Items(0)->Name(), "ByIdUnique");
    std::unique_ptr<TZpIndexDefs> all(ds.GetIndexDefs(&defs, {}));
    ASSERT_TRUE(all);
    // An empty option set filters nothing by option, so ByIdUnique and ByName both remain. If no
    // definition fits, the result is null and not an empty list.
    EXPECT_EQ(all->Count(), 2);
    EXPECT_EQ(ds.GetIndexDefs(&defs, {ixPrimary}), nullptr);
}

TEST(DataSetFields, TempStateSuppressesEventsUntilRestored)
{
    TOpened t(2);
    // The former state is returned and not kept for the caller, so it must be handed back to
    // RestoreState. Each call needs its counterpart, because controls stay disabled in between and
    // links would hear nothing.
    const TZpDataSetState old = t.DS.SetTempState(dsOldValue);
    EXPECT_EQ(old, dsBrowse);
    EXPECT_TRUE(t.DS.ControlsDisabled());
    t.DS.DataEvent(deDataSetChange, 0);
    EXPECT_TRUE(t.Link.Trace.isEmpty());
    t.DS.RestoreState(old);
    EXPECT_FALSE(t.DS.ControlsDisabled());
    EXPECT_EQ(t.DS.State(), dsBrowse);
}

TEST(DataSetFields, BlobDataThroughTheBlobStream)
{
    // The base makes no blob stream: reading a blob gives nothing, a non-blob field is refused.
    TArrayDataSet ds({{"ID", ftInteger}, {"NAME", ftString, 10}});
    ds.Open();
    QByteArray buffer;
    // Neither field of this dataset is a blob, so the refusal comes from the type of the field and
    // the empty buffer plays no part in it.
    EXPECT_EQ(ErrorText([&] { ds.GetBlobFieldData(1, buffer); }), "Invalid class typecast");
}
