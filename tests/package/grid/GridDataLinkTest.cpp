// The grid's data link over the grid stand-in and a real in-memory dataset: the field map and
// its growth, sparse maps, the notices the grid hears (and does not while the link is off), the
// modified flag, focus requests and the guarded write of pending edits.
#include "CoolDBGridDouble.h"

#include "package/dataset/MemoryDSTestUtil.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "package/grid/CoolException.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/visual/VisualTestCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using GridTest::TCoolDBGridDouble;

namespace {

// Each test gets a real three-row dataset, a data source and a grid double, chained so that what
// the dataset does travels through the source and the link under test to the double, which records
// it.
class GridDataLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        // The field order is what GetMappedIndex answers with: Name is 0, Count is 1 and Price is
        // 2.
        DS = MakeMemDS({{"Name", ftString, 30}, {"Count", ftInteger}, {"Price", ftFloat}});
        for (int i = 1; i <= 3; ++i)
            AddRow(DS.get(), {QStringLiteral("Row %1").arg(i), i, i * 1.5});
        DS->First();
        Src.SetDataSet(DS.get());
        Link()->SetDataSource(&Src);
        Grid.ClearRecords();
    }
    TZpGridDataLink *Link() { return Grid.DataLink(); }

    // Members are destroyed in reverse order, so the grid and its link go first, then the source,
    // and the dataset last. Moving DS below them would free it while they still point to it.
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
    TCoolDBGridDouble Grid;
};

TEST_F(GridDataLink, MapGrowsToEightThenDoublesAndAnswersByPosition)
{
    EXPECT_EQ(Link()->MapCapacity(), 0);
    for (const char *Name : {"Price", "Name", "Count"})
        EXPECT_TRUE(Link()->AddMapping(QString::fromLatin1(Name)));
    EXPECT_EQ(Link()->FieldCount(), 3);
    EXPECT_EQ(Link()->MapCapacity(), 8);
    // Position 0 was mapped to Price, the dataset's third field, hence 2. Positions follow the
    // order of the AddMapping calls, not that of the dataset.
    EXPECT_EQ(Link()->GetMappedIndex(0), 2);
    EXPECT_EQ(Link()->GetMappedIndex(1), 0);
    EXPECT_EQ(Link()->Fields(2), DS->FieldByName(QStringLiteral("Count")));
    // Three entries and five more fill the eight places exactly; only the ninth makes the map
    // grow. A field may be mapped again and takes a new position each time.
    for (int i = 0; i < 5; ++i)
        Link()->AddMapping(QStringLiteral("Name"));
    EXPECT_EQ(Link()->MapCapacity(), 8);
    Link()->AddMapping(QStringLiteral("Name"));
    EXPECT_EQ(Link()->FieldCount(), 9);
    EXPECT_EQ(Link()->MapCapacity(), 16);
    // Outside the map: -1 and no field.
    for (int I : {-1, 9, 100}) {
        // Index 9 lies inside the capacity of 16 but past the nine entries, so the limit is the
        // count and not the capacity.
        EXPECT_EQ(Link()->GetMappedIndex(I), -1) << I;
        EXPECT_EQ(Link()->Fields(I), nullptr) << I;
    }
    EXPECT_TRUE(Link()->DefaultFields());
    Link()->ClearMapping();
    EXPECT_EQ(Link()->FieldCount(), 0);
}

TEST_F(GridDataLink, MissingFieldIsMinusOneOnlyInASparseMap)
{
    try {
        Link()->AddMapping(QStringLiteral("X"));
        FAIL() << "no error";
    } catch (const EZpDatabaseError &E) {
        EXPECT_TRUE(E.Message.endsWith(QStringLiteral("Field 'X' not found"))) << E.Message.toStdString();
    }
    EXPECT_EQ(Link()->FieldCount(), 0);

    Link()->SetSparseMap(true);
    Link()->AddMapping(QStringLiteral("Name"));
    EXPECT_TRUE(Link()->DefaultFields());
    // In a sparse map the unknown name still takes position 1, so positions go on matching the
    // order of the calls.
    EXPECT_TRUE(Link()->AddMapping(QStringLiteral("X")));
    EXPECT_EQ(Link()->GetMappedIndex(1), -1);
    EXPECT_EQ(Link()->Fields(1), nullptr);
    EXPECT_FALSE(Link()->DefaultFields());
    EXPECT_EQ(Link()->Fields(0), DS->FieldByName(QStringLiteral("Name")));
}

// What the dataset does, and what the grid hears of it while the link is enabled.
struct NoticeCase
{
    const char *What;
    std::function<void(TMemoryDS *)> Act;
    const char *GridHears;
};

TEST_F(GridDataLink, DatasetNoticesReachTheGridOnlyWhileEnabled)
{
    // The order counts: close comes just before open, so that open finds a closed dataset and the
    // second round starts with an open one.
    const NoticeCase Cases[] = {
        {"scroll", [](TMemoryDS *D) { D->Next(); }, "Scroll"},
        {"edit", [](TMemoryDS *D) { D->Edit(); }, "EditingChanged"},
        {"field change", [](TMemoryDS *D) {
             D->Edit();
             D->FieldByName(QStringLiteral("Count"))->SetValue(Variant(42));
         }, "RecordChanged"},
        {"refresh", [](TMemoryDS *D) { D->Refresh(); }, "DataSetChanged"},
        {"close", [](TMemoryDS *D) { D->Close(); }, "LinkActive 0"},
        {"open", [](TMemoryDS *D) { D->Open(); }, "LinkActive 1"},
    };
    for (bool Enabled : {true, false}) {
        for (const NoticeCase &C : Cases) {
            if (DS->State() == dsEdit)
                DS->Cancel();
            if (DS->Active())
                DS->First();
            Link()->SetEnabled(Enabled);
            // Comes after the clean-up above, whose own Cancel and First would otherwise count as
            // notices heard.
            Grid.ClearRecords();
            C.Act(DS.get());
            const bool Heard = std::any_of(Grid.Calls.begin(), Grid.Calls.end(),
                [&](const QString &Call) { return Call.startsWith(QString::fromLatin1(C.GridHears)); });
            EXPECT_EQ(Heard, Enabled)
                << C.What << " enabled " << Enabled << ": " << Grid.Calls.join(QLatin1Char(',')).toStdString();
            if (!Enabled) {
                EXPECT_TRUE(Grid.Calls.isEmpty()) << C.What << ": " << Grid.Calls.join(QLatin1Char(',')).toStdString();
            }
            Link()->SetEnabled(true);
        }
    }
}

TEST_F(GridDataLink, ModifiedIsClearedByActivationChangeAndRecordNoticesEvenWhenDisabled)
{
    const std::pair<const char *, std::function<void(TZpGridDataLink *)>> Clearing[] = {
        {"ActiveChanged", [](TZpGridDataLink *L) { L->ActiveChanged(); }},
        {"DataSetChanged", [](TZpGridDataLink *L) { L->DataSetChanged(); }},
        {"RecordChanged", [](TZpGridDataLink *L) { L->RecordChanged(nullptr); }},
    };
    for (const auto &[Name, Notice] : Clearing) {
        // With the link off the grid hears nothing, yet the mark must still go; clearing it only
        // on the enabled path would fail here.
        Link()->SetEnabled(false);
        Link()->Modified();
        Notice(Link());
        EXPECT_FALSE(Link()->IsModified()) << Name;
    }
    // Scrolling and editing notices keep it.
    Link()->Modified();
    Link()->DataSetScrolled(1);
    Link()->EditingChanged();
    EXPECT_TRUE(Link()->IsModified());
    EXPECT_TRUE(Grid.Calls.isEmpty());
}

TEST_F(GridDataLink, FocusRequestSelectsTheFieldAndIsConsumedEvenWhenDisabled)
{
    Link()->SetEnabled(false);
    TZpField *Count = DS->FieldByName(QStringLiteral("Count"));
    Count->FocusControl();
    EXPECT_EQ(Grid.SelectedFieldValue, Count);

    // Consumed only when the grid then reports the field selected.
    TZpField *Price = DS->FieldByName(QStringLiteral("Price"));
    // The link takes the address of the pointer and sets it to null to tell the caller that the
    // request was served.
    TZpField *Ref = Price;
    Link()->FocusControl(&Ref);
    EXPECT_EQ(Ref, nullptr);
    TZpField *Keep = Count;
    struct Refusing : TCoolDBGridDouble
    {
        // Leaves the selection as it was, so the link does not find the requested field selected
        // and must not consume the request.
        void SetSelectedField(TZpField *) override {}
    } RefusingGrid;
    TZpGridDataLink RefusingLink(&RefusingGrid);
    RefusingLink.FocusControl(&Keep);
    EXPECT_EQ(Keep, Count);
    TZpField *None = nullptr;
    Link()->FocusControl(&None);
    EXPECT_EQ(Grid.SelectedFieldValue, Price);
    EXPECT_EQ(RefusingGrid.SelectedFieldValue, nullptr);
}

TEST_F(GridDataLink, UpdateDataWritesOnceAndIgnoresReentryFromTheWrite)
{
    // Nothing pending: the grid is not asked.
    DS->Edit();
    Link()->UpdateData();
    EXPECT_EQ(Grid.CallCount(QStringLiteral("UpdateData")), 0);

    int Reentered = 0;
    // Runs inside the grid's write. Without the guard the nested UpdateData would call this
    // handler again without end; with it, the counter stops at 1.
    Grid.OnUpdateData = [&] {
        ++Reentered;
        Link()->Modified();
        Link()->UpdateData(); // the write's own notice
    };
    Link()->Modified();
    DS->Post(); // the dataset asks its links to write pending edits
    EXPECT_EQ(Reentered, 1);
    EXPECT_EQ(Grid.CallCount(QStringLiteral("UpdateData")), 1);
    // The handler set the mark again in mid-write, yet it is off once the outer call is done.
    EXPECT_FALSE(Link()->IsModified());

    // A failing write leaves the guard open for the next one; the modified mark stays.
    Grid.OnUpdateData = [] { RaiseError(QStringLiteral("write failed")); };
    Link()->Modified();
    EXPECT_THROW(Link()->UpdateData(), EInvalidGridOperation);
    Grid.OnUpdateData = nullptr;
    // No new Modified is needed: the failed write kept the mark, so this call writes. The total is
    // three: the Post, the failed try and this one.
    Link()->UpdateData();
    EXPECT_EQ(Grid.CallCount(QStringLiteral("UpdateData")), 3);

    // Disabled: nothing is written, yet the mark goes.
    Link()->SetEnabled(false);
    Link()->Modified();
    Link()->UpdateData();
    EXPECT_EQ(Grid.CallCount(QStringLiteral("UpdateData")), 3);
    EXPECT_FALSE(Link()->IsModified());
}

TEST_F(GridDataLink, ResetRedrawsPendingChangesElseCancelsTheEdit)
{
    DS->Edit();
    Grid.ClearRecords();
    Link()->Modified();
    // With the mark set, Reset sends the grid a record notice and the mark is cleared on the way,
    // so the same call made again takes the other path and cancels the edit.
    Link()->Reset();
    EXPECT_EQ(Grid.CallCount(QStringLiteral("RecordChanged")), 1);
    EXPECT_EQ(DS->State(), dsEdit);
    Link()->Reset();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_FALSE(Link()->IsAggRow(0));
}

TEST(GridException, RaiseErrorThrowsTheGridOperationError)
{
    try {
        RaiseError(QStringLiteral("TBookmarkList: DataSetClosed"));
    } catch (const EInvalidGridOperation &E) {
        EXPECT_EQ(E.Message, QStringLiteral("TBookmarkList: DataSetClosed"));
        return;
    }
    ADD_FAILURE() << "no error";
}

} // namespace
