// Loading the view's axes from in-memory datasets: days, super groups with their groups in the
// loader's order, time boxes from four-digit times, and the item tree sized to the collections.
#include "RozvrhTestSupport.h"

#include "package/dataset/MemoryDSTestUtil.h"

using namespace RozvrhTest;

namespace {

// Lists the names in collection order, so the tests below check the sorting along with the
// content.
QStringList GroupNames(TRozvrhView *V, int Super)
{
    QStringList Out;
    TRozvrhGroups *G = V->SuperGroups()->GetSuperGroup(Super)->Groups();
    for (int I = 0; I < G->Count(); ++I)
        Out << G->GetGroup(I)->Zkratka();
    return Out;
}

TEST(RozvrhLoad, GroupsGoToTheFirstRunOfTheirKeyInNumericThenTextOrder)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->Clear();
    auto DS = MakeMemDS({{"KEY", ftString, 10}, {"NAZEV", ftString, 20}, {"GID", ftString, 10},
        {"GNAME", ftString, 10}, {"TL", ftString, 10}});
    // The rows of A come as 10, 2, Lab, so the order expected later can only come from sorting.
    // Group 2 appears under both keys, to show which super group gets it.
    for (const auto &Row : std::vector<std::vector<const char *>>{
             {"A", "Alfa", "10", "10", "T"}, {"A", "Alfa", "2", "2", ""}, {"A", "Alfa", "7", "Lab", ""},
             {"B", "Beta", "2", "2", ""}, {"B", "Beta", "11", "11", ""}})
        AddRow(DS.get(), {QString::fromLatin1(Row[0]), QString::fromLatin1(Row[1]), QString::fromLatin1(Row[2]),
                             QString::fromLatin1(Row[3]), QString::fromLatin1(Row[4])});
    // The time lines must exist before the load, because each group stores the index of its line.
    // Index 0 has the id T and index 1 has none.
    V->TimeLines()->Add()->SetID(QStringLiteral("T"));
    V->TimeLines()->Add();
    const int Before = V->Layouts;
    V->AddSuperGroupsAndGroups(DS.get(), {QStringLiteral("KEY")}, QStringLiteral("NAZEV"), QStringLiteral("GID"),
        QStringLiteral("GNAME"), QStringLiteral("TL"), QString());
    EXPECT_EQ(V->Layouts, Before + 1) << "its own batch";
    ASSERT_EQ(V->SuperGroups()->Count(), 2);
    // Numbers go by value, so 2 comes before 10 although the text "10" would sort first, and names
    // that are not numbers follow.
    EXPECT_EQ(GroupNames(V, 0), QStringList({QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("Lab")}));
    // The row with group 2 under B adds nothing, because A already has that group. Only 11 is left
    // for B.
    EXPECT_EQ(GroupNames(V, 1), QStringList({QStringLiteral("11")}));
    EXPECT_EQ(V->SuperGroups()->GetSuperGroup(0)->Zkratka(), QStringLiteral("Alfa"));
    EXPECT_EQ(V->SuperGroups()->GetSuperGroup(1)->GetID(0), QStringLiteral("B"));
    TRozvrhGroups *A = V->SuperGroups()->GetSuperGroup(0)->Groups();
    EXPECT_EQ(A->GetGroup(1)->ID(), QStringLiteral("10"));
    // After sorting, index 1 is the group 10, whose row names line T. Group 2 at index 0 came with
    // an empty line id and so gets the line that has no id.
    EXPECT_EQ(A->GetGroup(1)->DefaultTimeLineIdx(), 0) << "time line T";
    EXPECT_EQ(A->GetGroup(0)->DefaultTimeLineIdx(), 1) << "the last line without an id";
}

TEST(RozvrhLoad, AKeyThatComesBackStartsAnotherSuperGroup)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->Clear();
    auto DS = MakeMemDS({{"K1", ftString, 10}, {"K2", ftString, 10}, {"GID", ftString, 10}});
    AddRow(DS.get(), {QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")});
    AddRow(DS.get(), {QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("2")});
    AddRow(DS.get(), {QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("3")});
    // The key is made of two fields and both become ids of the super group. The empty name field
    // means that no caption is read.
    V->AddSuperGroupsAndGroups(DS.get(), {QStringLiteral("K1"), QStringLiteral("K2")}, QString(),
        QStringLiteral("GID"), QStringLiteral("GID"), QString(), QString());
    // Rows share a super group only while the key stays the same from one row to the next. A, B, A
    // therefore makes three, though the first and third keys are equal.
    ASSERT_EQ(V->SuperGroups()->Count(), 3);
    EXPECT_EQ(V->SuperGroups()->GetSuperGroup(2)->GetID(0), QStringLiteral("A"));
    EXPECT_EQ(V->SuperGroups()->GetSuperGroup(2)->GetID(1), QStringLiteral("x"));
    EXPECT_TRUE(V->SuperGroups()->GetSuperGroup(0)->Zkratka().isEmpty());
    // With the same id at 0 and 2 the search returns 2, the later one, so groups added afterwards
    // go to the run that is being loaded.
    EXPECT_EQ(V->SuperGroups()->IndexOfSuperGroupID({QStringLiteral("A"), QStringLiteral("x")}), 2);

    // An unknown field: the dataset's error; the batch is closed again and nothing is lost.
    const int Count = V->SuperGroups()->Count();
    EXPECT_THROW(V->AddSuperGroupsAndGroups(DS.get(), {QStringLiteral("NONE")}, QString(), QStringLiteral("GID"),
                     QStringLiteral("GID"), QString(), QString()),
        EZpDatabaseError);
    // The count has to return to 0 after the exception too. A batch left open would hold back the
    // layout of each later change.
    EXPECT_EQ(V->UpdateCount(), 0);
    EXPECT_EQ(V->SuperGroups()->Count(), Count);
    // An empty dataset adds nothing and still lays out once.
    auto Empty = MakeMemDS({{"K1", ftString, 10}, {"GID", ftString, 10}});
    const int Before = V->Layouts;
    V->AddSuperGroupsAndGroups(Empty.get(), {QStringLiteral("K1")}, QString(), QStringLiteral("GID"),
        QStringLiteral("GID"), QString(), QString());
    EXPECT_EQ(V->Layouts, Before + 1);
    EXPECT_EQ(V->SuperGroups()->Count(), Count);
}

TEST(RozvrhLoad, GroupNamesSortNumbersFirst)
{
    // Two cases are easy to get wrong. "-1" comes before "abc" but after "5", so it is not ranked
    // by its value among the numbers. "B" comes after "a", which plain character codes would
    // reverse.
    struct TCase
    {
        const char *A, *B;
        int Sign;
    } Cases[] = {{"2", "10", -1}, {"10", "2", 1}, {"7", "7", 0}, {"9", "Lab", -1}, {"Lab", "9", 1},
        {"-1", "abc", -1}, {"abc", "-1", 1}, {"-1", "5", 1}, {"B", "a", -1}, {"x", "x", 0}};
    for (const TCase &C : Cases) {
        // GroupCmp has the form of a sort callback: it takes the list and two positions in it, not
        // the texts themselves.
        TStringList L;
        L.Add(QString::fromLatin1(C.A));
        L.Add(QString::fromLatin1(C.B));
        const int R = TRozvrhView::GroupCmp(&L, 0, 1);
        // Only the sign of the result is defined, so it is reduced first: -8 gives 0 - 1 = -1, and
        // 3 gives 1 - 0 = 1.
        EXPECT_EQ((R > 0) - (R < 0), C.Sign) << C.A << " " << C.B;
    }
}

TEST(RozvrhLoad, DaysAndTimeBoxesComeRowByRow)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->Clear();
    auto Days = MakeMemDS({{"ID", ftString, 2}, {"ZK", ftString, 5}});
    AddRow(Days.get(), {QStringLiteral("1"), QStringLiteral("Po")});
    AddRow(Days.get(), {QStringLiteral("2"), QString::fromUtf8("Út")});
    V->AddDays(Days.get(), QStringLiteral("ID"), QStringLiteral("ZK"));
    ASSERT_EQ(V->Days()->Count(), 2);
    EXPECT_EQ(V->Days()->GetDay(1)->Zkratka(), QString::fromUtf8("Út"));
    // Without field names there is still one day for each row, with an empty id. The same dataset
    // is read a second time, so the load has to begin at its first row again, which makes 2 + 2 =
    // 4 days.
    V->AddDays(Days.get(), QString(), QString());
    ASSERT_EQ(V->Days()->Count(), 4);
    EXPECT_TRUE(V->Days()->GetDay(3)->ID().isEmpty());

    TTimeLine *Line = V->TimeLines()->Add();
    // The times are texts of hours and minutes without a colon: "0720" becomes 07:20.
    auto Boxes = MakeMemDS({{"ID", ftString, 5}, {"NUM", ftInteger}, {"OD", ftString, 4}, {"DO", ftString, 4}});
    AddRow(Boxes.get(), {QStringLiteral("7"), 1, QStringLiteral("0720"), QStringLiteral("0805")});
    AddRow(Boxes.get(), {QStringLiteral("8"), 2, QStringLiteral("0805"), QStringLiteral("0850")});
    Line->AddTimeBoxes(Boxes.get(), QStringLiteral("ID"), QStringLiteral("NUM"), QStringLiteral("OD"),
        QStringLiteral("DO"));
    ASSERT_EQ(Line->TimeBoxes()->Count(), 2);
    const TTimeBox *B = Line->TimeBoxes()->GetBox(0);
    EXPECT_EQ(B->ID(), QStringLiteral("7"));
    EXPECT_EQ(B->Number(), 1);
    EXPECT_EQ(B->CasOdText() + QLatin1Char('-') + B->CasDoText(), QStringLiteral("07:20-08:05"));
    EXPECT_EQ(Line->TimeBoxes()->GetBox(1)->Number(), 2);

    // Three digits give no time: the conversion error, and the box keeps what came before.
    EXPECT_THROW(Line->AddTimeBox(QStringLiteral("9"), 3, QStringLiteral("0900"), QStringLiteral("720")),
        EConvertError);
    // The box is added and its start set before the end is converted, so the failed call leaves a
    // third box behind, with 09:00 as its start and 0.0 as its end.
    ASSERT_EQ(Line->TimeBoxes()->Count(), 3);
    EXPECT_EQ(Line->TimeBoxes()->GetBox(2)->CasOdText(), QStringLiteral("09:00"));
    EXPECT_EQ(Line->TimeBoxes()->GetBox(2)->CasDo(), 0.0);
}

TEST(RozvrhLoad, TheItemTreeFollowsTheCollectionsAndKeepsItsBlocks)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->AddZeroRozvrh();
    TRozvrhDataItem *B = Block(V, 4, At(8), At(9), 1, 4);
    // A repeated call must leave a tree that already fits as it is. The same pointer afterwards
    // shows that the block was neither moved nor created anew.
    V->AddZeroRozvrh();
    EXPECT_EQ(V->FData.size(), 1u);
    EXPECT_EQ(V->GetRozvrhItem(0, 4, 0, 4, 0), B);
    V->AddOneSuperGroupAndGroup(QStringLiteral("G9"));
    V->Weeks()->Add();
    // These changes were made outside a batch, so their layout waits as a posted message. It is
    // delivered here, before the tree is sized.
    DispatchPostedMessages();
    V->AddZeroRozvrh();
    // The new week gets the full depth: 5 days, 2 super groups, and one group with one empty line
    // under the second super group. Growing the tree keeps the block in week 0 at its place.
    ASSERT_EQ(V->FData.size(), 2u);
    ASSERT_EQ(V->FData[1].DayData.size(), 5u);
    ASSERT_EQ(V->FData[1].DayData[0].SuperGroupData.size(), 2u);
    EXPECT_EQ(V->FData[1].DayData[0].SuperGroupData[1].GroupData.size(), 1u);
    EXPECT_EQ(V->FData[1].DayData[0].SuperGroupData[1].GroupData[0].LineData.size(), 1u);
    EXPECT_EQ(V->SuperGroups()->GetSuperGroup(1)->Groups()->GetGroup(0)->ID(), QStringLiteral("G9"));
    EXPECT_EQ(V->GetRozvrhItem(0, 4, 0, 4, 0), B);
    // A tree entry without its super group: the collection's error, the batch closed again.
    V->SuperGroups()->Delete(1);
    EXPECT_THROW(V->AddZeroRozvrh(), EListError);
    EXPECT_EQ(V->UpdateCount(), 0);
}

} // namespace
