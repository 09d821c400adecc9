// Report data sources over real datasets (the array dataset of the dataset tests) and over a
// grid double that keeps a selection list the way the data grid does.
#include "package/dataset/ZpFrxDataSet.h"

#include "package/dataset/ArrayDataSet.h"
#include "package/dataset/MemoryDSTestUtil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Moves to the row of that ID (the base dataset has no Locate of its own).
void GoToId(TArrayDataSet &Rows, int Id)
{
    // Scans from the first row and leaves the dataset standing on the match, so callers use this
    // to set the current row and not just to look it up.
    for (Rows.First(); !Rows.Eof(); Rows.Next())
        if (Rows.CurrentId() == Id)
            return;
    // FAIL returns from this helper only. The calling test goes on, with the dataset at its end,
    // so later checks may fail as well.
    FAIL() << "no row " << Id;
}

// Stands in for the data grid: a selection of bookmarks with the record number noted when each
// was selected, walked in record-number order.
class TGridDouble : public TComponent, public IZpReportGrid
{
public:
    // The source is borrowed and has to outlive the double; the dataset is asked from it anew on
    // each call, so swapping or closing the dataset takes effect at once.
    explicit TGridDouble(TZpDataSource *Source) : FSource(Source) {}

    TComponent *GridComponent() override { return this; }
    TZpDataSource *GetDataSource() override { return FSource; }

    // Sorts at the start of each walk, because rows are stored in the order they were selected.
    // Selecting 5, 2, 4 gives the walk 2, 4, 5. With nothing selected it returns false and leaves
    // the dataset where it is.
    bool BookMarks_GotoFirst() override
    {
        if (FSelected.empty())
            return false;
        std::stable_sort(FSelected.begin(), FSelected.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        FPos = 0;
        DataSet()->GotoBookmark(FSelected[0].second);
        return true;
    }
    bool BookMarks_GotoNext() override { return Step(+1); }
    bool BookMarks_GotoPrior() override { return Step(-1); }
    // A position of -1 stands for off the list at either end, so walking back past the first row
    // also reads as the end.
    bool BookMarks_Eof() override { return FPos < 0; }
    int BookMarks_GetCount() override { return int(FSelected.size()); }
    // Selecting a row twice adds it once, since rows are matched by bookmark. A closed dataset
    // throws, while an open one without rows is ignored. The cast means the served dataset must be
    // a TArrayDataSet.
    void BookMarks_SetCurrentRowSelected(bool Value) override
    {
        TZpDataSet *ds = DataSet();
        if (!ds || !ds->Active())
            throw EComponentError(QStringLiteral("TBookmarkList: DataSetClosed"));
        if (ds->RecordCount() == 0)
            return;
        const TBookmark bm = ds->GetBookmark();
        auto it = std::find_if(FSelected.begin(), FSelected.end(), [&](const auto &e) { return e.second == bm; });
        if (Value && it == FSelected.end())
            FSelected.emplace_back(static_cast<TArrayDataSet *>(ds)->CurrentId(), bm);
        else if (!Value && it != FSelected.end())
            FSelected.erase(it);
    }
    // Notes the current row so that Grid_Enable can return to it. On a closed dataset the saved
    // bookmark is empty, and Grid_Enable then moves nothing.
    void Grid_Disable() override
    {
        Trace << QStringLiteral("Disable");
        FSaved = DataSet() && DataSet()->Active() ? DataSet()->GetBookmark() : TBookmark();
    }
    // The flag goes into the trace as a digit, so a call with false is recorded as "Enable(0)".
    void Grid_Enable(bool packeted) override
    {
        Trace << QStringLiteral("Enable(%1)").arg(packeted);
        if (!FSaved.isEmpty())
            DataSet()->GotoBookmark(FSaved);
    }
    // Finds only fields that a column shows, whatever the letter case. A field the dataset has but
    // no column lists gives null, and so does any field while the dataset is closed.
    TZpField *GetColumnFieldByFieldName(const QString &FieldName) override
    {
        for (const QString &c : Columns)
            if (c.toLower() == FieldName.toLower())
                return DataSet() && DataSet()->Active() ? DataSet()->FindField(c) : nullptr;
        return nullptr;
    }

    // Selects the rows of these IDs, in the order given.
    void Select(std::initializer_list<int> Ids)
    {
        // Selecting moves the dataset, which ends on the last ID given. A test that cares about
        // the current row must set it after this call.
        auto *ds = static_cast<TArrayDataSet *>(DataSet());
        for (int id : Ids) {
            GoToId(*ds, id);
            BookMarks_SetCurrentRowSelected(true);
        }
    }

    QStringList Columns;
    QStringList Trace;

private:
    TZpDataSet *DataSet() const { return FSource ? FSource->DataSet() : nullptr; }
    // Moves along the sorted selection and takes the dataset with it. With three rows, a step from
    // position 2 gives 3, which is outside, so the position becomes -1. From there no step leads
    // back; only BookMarks_GotoFirst starts again.
    bool Step(int Delta)
    {
        if (FPos < 0)
            return false;
        FPos += Delta;
        if (FPos < 0 || FPos >= int(FSelected.size())) {
            FPos = -1;
            return false;
        }
        DataSet()->GotoBookmark(FSelected[size_t(FPos)].second);
        return true;
    }

    TZpDataSource *FSource;
    // Record number first, as the sort key, then the bookmark used to move. The order is that of
    // selection until a walk sorts it.
    std::vector<std::pair<int, TBookmark>> FSelected;
    int FPos = -1;
    TBookmark FSaved;
};

// What a report prints: the value of a field of every record, First to Eof.
QStringList Walk(TfrxDataSet *R, const QString &Field, int Limit = 50)
{
    QStringList out;
    // Initialize and Finalize have to enclose the walk: with a grid they are what freezes it and
    // gives its row back. Limit ends the loop after 50 rows, so a source that never reports its
    // end fails the comparison and does not hang the test.
    R->Initialize();
    for (R->First(); !R->Eof() && Limit-- > 0; R->Next())
        out << VarToStr(R->GetValue(Field));
    R->Finalize();
    return out;
}

QStringList FieldList(TfrxDataSet *R)
{
    TStringList list;
    R->GetFieldList(&list);
    return list.ToStringList();
}

// Serves six array rows through a source and a grid double to a grid report dataset. The members
// are declared in order of dependence, so they are destroyed in reverse: the report goes before
// the grid, the grid before the source and the source before the rows.
struct GridFixture : ::testing::Test
{
    void SetUp() override
    {
        Rows.Fill(6);
        Source.SetDataSet(&Rows);
        Rows.Open();
        Report.SetGrid(Grid.get());
    }
    TArrayDataSet Rows;
    TZpDataSource Source;
    std::unique_ptr<TGridDouble> Grid = std::make_unique<TGridDouble>(&Source);
    TZpFrxGridDataSet Report;
};

} // namespace

TEST_F(GridFixture, SelectedRowsArriveInRecordNumberOrder)
{
    Grid->Select({5, 2, 4});
    // Select left the dataset on row 4. Moving to 6, which is not selected, shows that the row
    // given back is the one current before the walk.
    GoToId(Rows, 6);
    EXPECT_EQ(Walk(&Report, QStringLiteral("NAME")), (QStringList{"R2", "R4", "R5"}));
    // The grid was frozen for the run and got its row back.
    EXPECT_EQ(Grid->Trace, (QStringList{"Disable", "Enable(0)"}));
    EXPECT_EQ(Rows.CurrentId(), 6);
    EXPECT_EQ(Grid->BookMarks_GetCount(), 3);
}

TEST_F(GridFixture, WithNothingSelectedTheCurrentRowArrivesAndStaysSelected)
{
    GoToId(Rows, 3);
    // Row 3 is added to the empty selection for the run and is not taken out afterwards, hence the
    // count of 1 below.
    EXPECT_EQ(Walk(&Report, QStringLiteral("ID")), QStringList{"3"});
    EXPECT_EQ(Grid->BookMarks_GetCount(), 1);
}

TEST_F(GridFixture, PriorWalksBackAndStopsBeforeTheFirstSelectedRow)
{
    // Sorted, the walk is 1, 3, 4. First and two Next calls end on 4, and one Prior gives 3.
    Grid->Select({4, 1, 3});
    Report.Initialize();
    Report.First();
    Report.Next();
    Report.Next();
    EXPECT_EQ(VarToStr(Report.GetValue(QStringLiteral("ID"))), u"4");
    Report.Prior();
    EXPECT_EQ(VarToStr(Report.GetValue(QStringLiteral("ID"))), u"3");
    Report.Prior();
    Report.Prior();
    // The second Prior reached row 1 and the third stepped off the list, which the report dataset
    // shows as Eof.
    EXPECT_TRUE(Report.Eof());
    Report.Finalize();
}

TEST_F(GridFixture, FieldsTypesAndWidthsOfTheServedDataset)
{
    // Hiding ID takes it out of both the field list and HasField, yet GetFieldType below still
    // answers for it.
    Report.OnGetFieldVisible = [](TObject *, const QString &Name, bool &Visible) { Visible = Name != u"ID"; };
    TStringList virt;
    virt.Add(QStringLiteral("Extra"));
    Report.SetVirtualFields(&virt);
    EXPECT_EQ(FieldList(&Report), (QStringList{"Extra", "NAME"}));
    // Virtual fields count as existing fields, and the name is matched without regard to case.
    EXPECT_TRUE(Report.HasField(QStringLiteral("extra")));
    EXPECT_FALSE(Report.HasField(QStringLiteral("ID")));

    struct Case
    {
        const char *Field;
        TfrxFieldType Type;
    };
    // A name that no field has gets the numeric type as its default, not an error.
    for (const Case &c : {Case{"NAME", fftString}, Case{"ID", fftNumeric}, Case{"nope", fftNumeric}})
        EXPECT_EQ(Report.GetFieldType(QString::fromLatin1(c.Field)), c.Type) << c.Field;

    Rows.FieldByName(QStringLiteral("NAME"))->SetDisplayWidth(33);
    EXPECT_EQ(Report.GetDisplayWidth(QStringLiteral("NAME")), 10); // no column shows it
    Grid->Columns << QStringLiteral("name");
    // The display width of the field counts only once a grid column shows it, and the column is
    // found although its name is in lower case. Until then the default of 10 holds.
    EXPECT_EQ(Report.GetDisplayWidth(QStringLiteral("NAME")), 33);

    Rows.Close(); // a closed dataset is not served
    EXPECT_EQ(FieldList(&Report), QStringList{"Extra"});
    EXPECT_TRUE(Report.GetValue(QStringLiteral("NAME")).IsNull());
    EXPECT_EQ(Report.GetDisplayWidth(QStringLiteral("NAME")), 10);
    // Nothing can be selected on a closed dataset: the walk is simply empty.
    EXPECT_TRUE(Walk(&Report, QStringLiteral("ID")).isEmpty());
}

TEST_F(GridFixture, FreeingTheGridLeavesNoGrid)
{
    // The report dataset holds a plain pointer to the grid, so it must drop it when the grid is
    // destroyed. Later calls then act as on an empty source.
    Grid.reset();
    EXPECT_EQ(Report.Grid(), nullptr);
    EXPECT_TRUE(Report.Eof());
    EXPECT_TRUE(Walk(&Report, QStringLiteral("ID")).isEmpty());
}

TEST(ZpFrxDataSet, WithoutDatasetOnlyVirtualFieldsAndEvents)
{
    TZpFrxDataSet r;
    TStringList virt;
    virt.Add(QStringLiteral("Title"));
    r.SetVirtualFields(&virt);
    EXPECT_EQ(FieldList(&r), QStringList{"Title"});
    EXPECT_TRUE(r.GetValue(QStringLiteral("Title")).IsNull());
    EXPECT_TRUE(r.Eof());

    int rows = 0;
    r.OnGetValue = [](TObject *, const QString &Name, Variant &Value) { Value = Variant(Name + QStringLiteral("!")); };
    // With no dataset the event alone decides the end. The counter is 0, 1 and 2 at the three
    // checks, so two rows are printed and the third check stops the walk.
    r.OnCheckEOF = [&rows](TObject *, bool &Eof) { Eof = rows++ >= 2; };
    EXPECT_EQ(Walk(&r, QStringLiteral("Title")), (QStringList{"Title!", "Title!"}));
    // The display text comes from the value event too, even for a name that is no virtual field.
    EXPECT_EQ(r.GetDisplayText(QStringLiteral("x")), u"x!");
    EXPECT_EQ(r.GetDisplayWidth(QStringLiteral("x")), 10);

    // Passing null takes the virtual fields away, which leaves nothing to list.
    r.SetVirtualFields(nullptr);
    EXPECT_TRUE(FieldList(&r).isEmpty());
}

TEST(ZpFrxDataSet, ServesDatasetDirectlyOrThroughDataSource)
{
    TArrayDataSet rows;
    rows.Fill(3);
    rows.Open();
    TZpDataSource source;
    source.SetDataSet(&rows);

    TZpFrxDataSet r;
    r.SetDataSource(&source);
    EXPECT_EQ(Walk(&r, QStringLiteral("NAME")), (QStringList{"R1", "R2", "R3"}));
    r.OnGetFieldVisible = [](TObject *, const QString &Name, bool &Visible) { Visible = Name != u"NAME"; };
    EXPECT_EQ(FieldList(&r), QStringList{"ID"});
    // The walk ran to the end and the dataset stays on its last row, so the value is that of R3.
    EXPECT_EQ(VarToStr(r.GetValue(QStringLiteral("NAME"))), u"R3"); // hidden, still answered

    r.SetDataSet(&rows); // setting one clears the other
    EXPECT_EQ(r.DataSource(), nullptr);
    rows.FieldByName(QStringLiteral("ID"))->SetDisplayWidth(7);
    EXPECT_EQ(r.GetDisplayWidth(QStringLiteral("ID")), 7);
    EXPECT_FALSE(r.IsBlobField(QStringLiteral("ID")));
}

TEST(ZpFrxDataSet, FreeingTheDatasetOrSourceClearsTheReference)
{
    auto rows = std::make_unique<TArrayDataSet>();
    auto source = std::make_unique<TZpDataSource>();
    // Neither object owns what it is given. Each has to notice the deletion and clear its pointer,
    // or the calls below would read freed memory.
    TZpFrxDataSet a, b;
    a.SetDataSet(rows.get());
    b.SetDataSource(source.get());
    rows.reset();
    source.reset();
    EXPECT_EQ(a.DataSet(), nullptr);
    EXPECT_EQ(b.DataSource(), nullptr);
    EXPECT_TRUE(a.Eof());
}

namespace {

// A master of IDs and a detail whose ID column is the master key.
struct MasterDetail : ::testing::Test
{
    void SetUp() override
    {
        for (int id : {1, 2, 3})
            MasterRows.AddRow(id, QStringLiteral("M%1").arg(id));
        // Detail rows: key, then a name.
        const std::pair<int, const char *> details[] = {{2, "a"}, {1, "b"}, {2, "c"}, {5, "d"}, {2, "e"}};
        for (const auto &[key, name] : details)
            DetailRows.AddRow(key, QString::fromLatin1(name));
        MasterRows.Open();
        DetailRows.Open();
        Master.SetDataSet(&MasterRows);
        Detail.SetDataSet(&DetailRows);
        Detail.SetMasterDataSet(&Master);
        // The detail compares its own ID column with the ID of the master's current row.
        Detail.SetMasterKey(QStringLiteral("ID"));
    }
    // Moves the master first, because the detail takes the key from whichever master row is
    // current when the walk runs.
    QStringList DetailsOf(int MasterId)
    {
        GoToId(MasterRows, MasterId);
        return Walk(&Detail, QStringLiteral("NAME"));
    }
    TArrayDataSet MasterRows{{{"ID", ftInteger}, {"NAME", ftString, 20}}, QStringLiteral("MasterRows")};
    TArrayDataSet DetailRows{{{"ID", ftInteger}, {"NAME", ftString, 20}}, QStringLiteral("DetailRows")};
    TZpFrxDataSet Master;
    TZpFrxDataSet Detail;
};

} // namespace

TEST_F(MasterDetail, DetailRowsFollowTheMasterKey)
{
    // The walk passes over "b" (key 1) and "d" (key 5) without ending at them.
    EXPECT_EQ(DetailsOf(2), (QStringList{"a", "c", "e"}));
    EXPECT_EQ(DetailsOf(1), QStringList{"b"});
    // A key that matches nothing: end of data on First, no error.
    GoToId(MasterRows, 3);
    Detail.Initialize();
    Detail.First();
    EXPECT_TRUE(Detail.Eof());
    Detail.Finalize();
}

TEST_F(MasterDetail, PriorStopsAtTheBeginning)
{
    GoToId(MasterRows, 2);
    Detail.Initialize();
    Detail.First();
    Detail.Next();
    EXPECT_EQ(VarToStr(Detail.GetValue(QStringLiteral("NAME"))), u"c");
    // From "c" in the third row, Prior skips "b" of key 1 and lands on "a" in the first.
    Detail.Prior();
    EXPECT_EQ(VarToStr(Detail.GetValue(QStringLiteral("NAME"))), u"a");
    // No earlier row of this key: the walk back ends at the first row instead of running on.
    Detail.Prior();
    EXPECT_TRUE(DetailRows.Bof());
    EXPECT_EQ(VarToStr(Detail.GetValue(QStringLiteral("NAME"))), u"a");
    Detail.Finalize();

    // Key 1 has only "b", second row: walking back past "a" ends at the first row, where the
    // dataset can move no further, instead of looping there for ever.
    GoToId(MasterRows, 1);
    Detail.Initialize();
    Detail.First();
    EXPECT_EQ(VarToStr(Detail.GetValue(QStringLiteral("NAME"))), u"b");
    Detail.Prior();
    EXPECT_TRUE(DetailRows.Bof());
    EXPECT_EQ(VarToStr(Detail.GetValue(QStringLiteral("NAME"))), u"a");
    Detail.Finalize();
}

TEST_F(MasterDetail, FreeingTheMasterSwitchesMasterDetailOff)
{
    auto master = std::make_unique<TZpFrxDataSet>();
    master->SetDataSet(&MasterRows);
    Detail.SetMasterDataSet(master.get());
    EXPECT_EQ(DetailsOf(1), QStringList{"b"});
    master.reset();
    EXPECT_EQ(Detail.MasterDataSet(), nullptr);
    // Without a master there is no key to compare, so all five rows arrive, including the one of
    // key 5.
    EXPECT_EQ(Walk(&Detail, QStringLiteral("NAME")), (QStringList{"a", "b", "c", "d", "e"}));
}

TEST(ZpFrxDataSet, AssignBlobToHandsStreamsToTheImageEvent)
{
    TZpFrxDataSet r; // no dataset: nothing to copy, the event still sees the stream
    TBytesStream target;
    QString seen;
    r.OnGetImage = [&](TObject *, const QString &Name, TStream *Data) {
        seen = Name;
        // The event gets the caller's own stream and not a copy, so a handler can fill it.
        EXPECT_EQ(Data, &target);
    };
    r.AssignBlobTo(QStringLiteral("Photo"), &target);
    EXPECT_EQ(seen, u"Photo");
    TStringList lines; // not a stream: no image event
    seen.clear();
    r.AssignBlobTo(QStringLiteral("Memo"), &lines);
    EXPECT_TRUE(seen.isEmpty());
}

TEST(ZpFrxDataSet, BlobsAndFieldTypesOfAnInMemoryDataset)
{
    auto mem = MakeMemDS({{"Name", ftString, 20}, {"Ok", ftBoolean}, {"Count", ftInteger}, {"Note", ftMemo},
                          {"Photo", ftBlob}});
    AddRow(mem.get(), {Variant(QStringLiteral("x")), Variant(true), Variant(3),
                       Variant(QStringLiteral("první\r\ndruhý")), Null()});
    mem->Edit();
    // The length is given because the bytes contain a zero; a plain C string would end there,
    // after four of the six bytes.
    mem->FieldByName(QStringLiteral("Photo"))->SetAsAnsiString(QByteArray("\x89PNG\0\1", 6));
    mem->Post();

    TZpFrxDataSet r;
    r.SetDataSet(mem.get());
    struct Case
    {
        const char *Field;
        TfrxFieldType Type;
        bool Blob;
    };
    // Type and blob flag are independent: a memo is a string and a blob, while a binary blob falls
    // back to the numeric type, as an unknown field does.
    const Case cases[] = {{"Name", fftString, false},  {"Ok", fftBoolean, false}, {"Count", fftNumeric, false},
                          {"Note", fftString, true},   {"Photo", fftNumeric, true}, {"None", fftNumeric, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(r.GetFieldType(QString::fromLatin1(c.Field)), c.Type) << c.Field;
        EXPECT_EQ(r.IsBlobField(QString::fromLatin1(c.Field)), c.Blob) << c.Field;
    }

    TBytesStream image;
    image.WriteBytes("stale-and-longer");
    image.SetSize(0);
    int events = 0;
    r.OnGetImage = [&](TObject *, const QString &, TStream *Data) {
        ++events;
        // The stream is back at its start after the copy, so the handler can read it at once.
        EXPECT_EQ(Data->Position(), 0);
    };
    r.AssignBlobTo(QStringLiteral("Photo"), &image);
    EXPECT_EQ(image.Bytes(), QByteArray("\x89PNG\0\1", 6));
    EXPECT_EQ(events, 1);

    TfrWideStrings lines;
    r.AssignBlobTo(QStringLiteral("Note"), &lines);
    // The memo text is split into lines at the CR LF pair. The event count below stays at 1, since
    // a list of strings is not a stream.
    EXPECT_EQ(lines.ToStringList(), (QStringList{QStringLiteral("první"), QStringLiteral("druhý")}));
    EXPECT_EQ(events, 1);
}
