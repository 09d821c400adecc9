// The dataset snapshot: walking, column access and look-ups by value.
#include "MemoryDSTestUtil.h"
#include "package/dataset/MemoryDataset.h"

#include <gtest/gtest.h>

// Loading copies the rows out and closes the source dataset, and from then on the snapshot answers
// alone. It has a zero-based row position and finds columns by index or by name, ignoring case.
// Searches compare values as text.
TEST(MemoryDataset, ReadsWalksAndFindsByTextForm)
{
    auto ds = MakeMemDS({{"CODE", ftInteger}, {"Name", ftString, 10}});
    AddRow(ds.get(), {10, QStringLiteral("ten")});
    AddRow(ds.get(), {9, QStringLiteral("nine")});
    AddRow(ds.get(), {2, Null()});
    TMemoryDataset snap;
    snap.SetDataSet(ds.get());
    snap.LoadDataFromDataSet();
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(snap.RecordCount(), 3);
    EXPECT_EQ(snap.FieldCount(), 2);

    // Comparing as text lets the string "2" find the integer 2. A value that is not there gives
    // -1.
    struct
    {
        Variant Value;
        int Row;
    } searches[] = {{Variant(9), 1}, {Variant(10), 0}, {Variant(QStringLiteral("2")), 2}, {Variant(7), -1}};
    for (const auto &s : searches)
        EXPECT_EQ(snap.SearchRowByValue(QStringLiteral("code"), s.Value), s.Row) << VarToStr(s.Value).toStdString();
    EXPECT_EQ(snap.SearchRowByValue(QStringLiteral("NAME"), Variant(QString())), 2); // null text
    EXPECT_EQ(snap.SearchRowByValue(QStringLiteral("NOPE"), Variant(9)), -1);
    EXPECT_EQ(VarToStr(snap.GetData(QStringLiteral("CODE"), Variant(10), QStringLiteral("name"))), QStringLiteral("ten"));
    EXPECT_EQ(VarToStr(snap.GetData(0, Variant(9), 1)), QStringLiteral("nine"));
    EXPECT_EQ(VarToStr(snap.GetData(QStringLiteral("CODE"), Variant(5), 1)), QString());
    EXPECT_EQ(VarToStr(snap.GetData(0, Variant(10), QStringLiteral("NOPE"))), QString());

    EXPECT_EQ(VarToStr(snap.FieldByName(QStringLiteral("nAmE"))), QStringLiteral("ten"));
    // An unknown column reads as the number 0 here, while GetData above gives empty text for a
    // failed look-up.
    EXPECT_EQ(snap.FieldByName(QStringLiteral("NOPE")), Variant(0));
    snap.Last();
    EXPECT_TRUE(snap.Eof());
    // At the last row Next stays put, so the position remains 2 for three rows.
    snap.Next();
    EXPECT_EQ(snap.RecNo(), 2u);
    snap.First();
    EXPECT_TRUE(snap.Bof());
    // A refused position raises and leaves the current row unchanged.
    EXPECT_THROW(snap.SetRecNo(3), Exception);
    EXPECT_EQ(snap.RecNo(), 0u);
    snap.SetRecNo(1);
    EXPECT_EQ(VarToStr(snap.FieldByName(0)), QStringLiteral("9"));
}

TEST(MemoryDataset, EmptySnapshotEndsAWalk)
{
    auto ds = MakeMemDS({{"CODE", ftInteger}});
    TMemoryDataset snap;
    snap.LoadDataFromDataSet(); // no dataset: nothing
    snap.SetDataSet(ds.get());
    snap.LoadDataFromDataSet();
    int steps = 0;
    // The step limit turns a walk that never ends into a failed count instead of a hanging test.
    for (snap.First(); !snap.Eof() && steps < 10; snap.Next())
        ++steps;
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(snap.FieldByName(0), Variant(0));
    EXPECT_EQ(snap.SearchRowByValue(0, Variant(1)), -1);
}
