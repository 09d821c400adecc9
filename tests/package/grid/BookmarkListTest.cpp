// The selected rows of a grid over a real in-memory dataset: buckets, selecting and unselecting
// the current row, the walk in record order, the column bits and the errors of a list without
// an open dataset or a grid.
#include "CoolDBGridDouble.h"

#include "package/dataset/MemoryDSTestUtil.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CoolException.h"
#include "package/visual/VisualTestCore.h"

#include <gtest/gtest.h>

#include <vector>

using GridTest::TCoolDBGridDouble;

namespace {

// Ties a bookmark list to a grid double whose data link reads a ten-row memory dataset. The list
// speaks of the dataset's current row, so the helpers move the cursor first and then ask or change
// the list. Members go in reverse order of declaration: the list before the grid it points to, and
// the source before the dataset.
class BookmarkList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        DS = MakeMemDS({{"Name", ftString, 30}});
        for (int i = 1; i <= 10; ++i)
            AddRow(DS.get(), {QStringLiteral("Row %1").arg(i)});
        Src.SetDataSet(DS.get());
        Grid.DataLink()->SetDataSource(&Src);
        // The list is told of the link's state by hand. After LinkActive(false, false) the calls
        // on the current row raise DataSetClosed, as a later test shows.
        List.LinkActive(true, true);
    }
    // Leaves the cursor on RecNo, so a following CurrentRowSelected asks about that same row.
    void SelectRecNo(int RecNo, bool Value = true)
    {
        DS->SetRecNoValue(RecNo);
        List.SetCurrentRowSelected(Value);
    }
    // Moves the dataset's cursor to the bookmark; the row that was current before is not restored.
    int RecNoOf(const TBookmark &B)
    {
        DS->GotoBookmark(B);
        return DS->RecNo();
    }
    // Compares the whole message. An exception that is not an Exception passes through and fails
    // the test by itself.
    static void ExpectError(const std::function<void()> &Call, const char *Text)
    {
        try {
            Call();
            ADD_FAILURE() << "no error, wanted " << Text;
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message, QString::fromLatin1(Text));
        }
    }

    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
    TCoolDBGridDouble Grid;
    TBookmarkList List{&Grid};
};

TEST(BookmarkHash, BytesShiftByFiveModuloTheTableSize)
{
    // Each byte is added after multiplying the sum so far by 32, and the remainder by 1021 is the
    // bucket. Bytes count as unsigned: five times 255 gives 255 * (32^4 + 32^3 + 32^2 + 32 + 1) =
    // 276012255, which leaves 220.
    const struct
    {
        QByteArray Bytes;
        int Bucket;
    } Cases[] = {
        {QByteArray(), 0},
        {QByteArray("\x01", 1), 1},
        {QByteArray("\x1f\x1d", 2), 0}, // 31 * 32 + 29 = 1021
        {QByteArray("\x1f\x1e", 2), 1},
        {QByteArray("\xff\xff\xff\xff\xff", 5), 220}, // 276012255 after wrapping at 32 bits
    };
    for (const auto &C : Cases)
        EXPECT_EQ(TBookmarkList::Hash_Bucket(C.Bytes), C.Bucket) << C.Bytes.toHex().constData();
}

TEST_F(BookmarkList, SelectingIsIdempotentAndUnselectingAnUnselectedRowChangesNothing)
{
    SelectRecNo(4);
    SelectRecNo(4);
    EXPECT_EQ(List.Count(), 1);
    EXPECT_TRUE(List.CurrentRowSelected());
    // Taken while the cursor is still on record 4, because the next SelectRecNo moves it to 6.
    const TBookmark Four = DS->Bookmark();
    SelectRecNo(6, false);
    EXPECT_EQ(List.Count(), 1);
    EXPECT_FALSE(List.CurrentRowSelected());
    EXPECT_TRUE(List.IsRowSelected(Four));
    SelectRecNo(4, false);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_FALSE(List.IsRowSelected(Four));

    // Two rows in one bucket (bookmarks of the dataset's four bytes): removing the first keeps
    // the second.
    const TBookmark A("\0\0\0\x01", 4);
    const TBookmark B("\0\0\x1f\x1e", 4); // 31 * 32 + 30 = 1022: bucket 1 as well
    // Without a shared bucket the deletions below would not exercise a chain at all.
    ASSERT_EQ(TBookmarkList::Hash_Bucket(A), TBookmarkList::Hash_Bucket(B));
    List.Hash_Add(A, 1);
    List.Hash_Add(B, 2);
    // Deletion has to compare the bytes, since the bucket number alone would match B as well.
    List.Hash_Del(A);
    EXPECT_EQ(List.Count(), 1);
    EXPECT_TRUE(List.Hash_Find(B));
    // A is already gone; deleting it again must not lower the count.
    List.Hash_Del(A);
    EXPECT_EQ(List.Count(), 1);
    List.Clear();
    EXPECT_EQ(List.Count(), 0);

    // The table walk keeps its element while others of its chain go, and moves on when its own
    // goes.
    const TBookmark C("\0\0\x3f\x1b", 4); // 63 * 32 + 27 = 2043: bucket 1
    const TBookmark Far("\0\0\0\x05", 4); // bucket 5
    // The walk meets one chain in the order of insertion, A, B, C, and then the higher bucket with
    // Far. The steps below depend on that order.
    for (const TBookmark &Bm : {A, B, C, Far})
        List.Hash_Add(Bm, 1);
    List.HashItems_First();
    List.HashItems_Next();
    EXPECT_EQ(List.HashItems_GetBookMark(), B);
    // A stands before the walk's element in the chain, so its going must not disturb the position.
    List.Hash_Del(A);
    EXPECT_EQ(List.HashItems_GetBookMark(), B);
    // Deleting the current element already steps to its successor; a HashItems_Next after it would
    // skip one.
    List.Hash_Del(B);
    EXPECT_EQ(List.HashItems_GetBookMark(), C);
    // C was the last of bucket 1, so the walk goes on to the next occupied bucket, 5.
    List.Hash_Del(C);
    EXPECT_EQ(List.HashItems_GetBookMark(), Far);
    List.Hash_Del(Far);
    EXPECT_TRUE(List.HashItems_Eof());
    EXPECT_EQ(List.Count(), 0);
}

TEST_F(BookmarkList, WalksTheSelectionInRecordOrder)
{
    List.Items_First();
    EXPECT_TRUE(List.Items_Eof());

    // Selected out of order on purpose, so that the order of selecting cannot pass for record
    // order.
    for (int R : {5, 2, 9})
        SelectRecNo(R);
    std::vector<int> Walked;
    for (List.Items_First(); !List.Items_Eof(); List.Items_Next())
        Walked.push_back(RecNoOf(List.Items_GetBookMark()));
    EXPECT_EQ(Walked, (std::vector<int>{2, 5, 9}));

    List.Items_First();
    List.Items_Next();
    List.Items_Prior();
    EXPECT_EQ(RecNoOf(List.Items_GetBookMark()), 2);
    // Stepping back from the first element ends the walk, so Items_Eof reports both ends.
    List.Items_Prior();
    EXPECT_TRUE(List.Items_Eof());

    // The table walk meets every element once and leaves the record walk alone.
    int Seen = 0;
    for (List.HashItems_First(); !List.HashItems_Eof(); List.HashItems_Next())
        ++Seen;
    EXPECT_EQ(Seen, 3);
    // Past the end the table walk hands out an empty bookmark and raises nothing.
    EXPECT_TRUE(List.HashItems_GetBookMark().isEmpty());
}

TEST_F(BookmarkList, ColumnBitsCoverColumnsZeroTo271)
{
    List.SetSelCol(271);
    EXPECT_TRUE(List.SelCol(271));
    // 272 is the first column above the range; the negative numbers check the lower end.
    for (int Bad : {272, 1000, -1, -16}) {
        ExpectError([&] { List.SetSelCol(Bad); }, "TBookmarkList: Mnoho sloupcu!");
        ExpectError([&] { List.ClearSelCol(Bad); }, "TBookmarkList: Mnoho sloupcu!");
        ExpectError([&] { (void)List.SelCol(Bad); }, "TBookmarkList: Mnoho sloupcu!");
        // The first column is valid here, so the error has to come from checking the second.
        ExpectError([&] { List.SwapSelCol(0, Bad); }, "TBookmarkList: Mnoho sloupcu!");
    }
    List.ClearSelCols();
    List.SetSelCol(3);
    List.SetSelCol(7);
    // Both ends of a range belong to it, so 7..7 finds column 7. Without a hit the index is -1,
    // and a reversed range such as 10..0 counts as empty.
    const struct
    {
        int From, To, Min, Max;
        bool Any;
    } Ranges[] = {{0, 10, 3, 7, true}, {4, 6, -1, -1, false}, {7, 7, 7, 7, true}, {10, 0, -1, -1, false}};
    for (const auto &R : Ranges) {
        EXPECT_EQ(List.MinSelColIdx(R.From, R.To), R.Min) << R.From << ".." << R.To;
        EXPECT_EQ(List.MaxSelColIdx(R.From, R.To), R.Max) << R.From << ".." << R.To;
        EXPECT_EQ(List.SelColInRange(R.From, R.To), R.Any) << R.From << ".." << R.To;
    }
    List.SwapSelCol(3, 4);
    EXPECT_FALSE(List.SelCol(3));
    EXPECT_TRUE(List.SelCol(4));
    // Deleting takes the column bits along with it: 4 and 7 were still set here.
    List.Delete();
    EXPECT_FALSE(List.SelColInRange(0, 271));
}

TEST_F(BookmarkList, ColumnRangeSkipsHiddenColumnsAndNeedsAGrid)
{
    for (int i = 0; i < 6; ++i)
        Grid.Columns()->Add();
    Grid.Column(3)->SetVisible(false);
    // With true the hidden column 3 is left out; the same range with false below takes it in.
    List.SetSelColsRange(2, 4, true);
    EXPECT_TRUE(List.SelCol(2));
    EXPECT_FALSE(List.SelCol(3));
    EXPECT_TRUE(List.SelCol(4));
    List.SetSelColsRange(2, 4, false);
    EXPECT_TRUE(List.SelCol(3));
    List.ClearSelCols();
    List.SetSelColsRange(4, 2, false);
    EXPECT_FALSE(List.SelColInRange(0, 10));

    // A list without a grid can be built; the error comes when the range needs the grid's columns.
    TBookmarkList Orphan(nullptr);
    ExpectError([&] { Orphan.SetSelColsRange(0, 1, false); }, "TBookmarkList: Grid nil");
}

TEST_F(BookmarkList, AClosedLinkRefusesTheCurrentRow)
{
    // A selected row is needed here, because an empty list answers CurrentRowSelected with false
    // even when the link is closed.
    SelectRecNo(3);
    List.LinkActive(false, false);
    ExpectError([&] { List.SetCurrentRowSelected(true); }, "TBookmarkList: DataSetClosed");
    ExpectError([&] { (void)List.CurrentRowSelected(); }, "TBookmarkList: DataSetClosed");
    try {
        (void)List.CurrentRow();
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGridOperation &) {
    }
    // Empty, the question needs no dataset.
    List.LinkActive(false, true);
    EXPECT_FALSE(List.CurrentRowSelected());

    // An empty dataset selects nothing and has no selected rows.
    List.LinkActive(true, true);
    auto Empty = MakeMemDS({{"Name", ftString, 30}}, QStringLiteral("Empty"));
    Src.SetDataSet(Empty.get());
    List.SetCurrentRowSelected(true);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_FALSE(List.IsRowSelected(TBookmark("\x01\0\0\0", 4)));
    // Empty is local and goes before the fixture's source, so it is detached first.
    Src.SetDataSet(nullptr);
}

} // namespace
