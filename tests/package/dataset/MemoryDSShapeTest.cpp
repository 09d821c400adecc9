// The in-memory dataset: sorting, group rows, footers and summaries, trees.
#include "MemoryDSTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Picks one integer member out of a list of rows, so that a whole column such as Poc or Level can
// be compared with a single vector.
std::vector<int> Ints(const std::vector<TSysData> &Rows, int TSysData::*Member)
{
    std::vector<int> out;
    for (const TSysData &s : Rows)
        out.push_back(s.*Member);
    return out;
}

// Row kinds as numbers. In the expected lists below 0 is a data row, 1 a title and 2 a footer.
std::vector<int> Types(const std::vector<TSysData> &Rows)
{
    std::vector<int> out;
    for (const TSysData &s : Rows)
        out.push_back(s.RowType);
    return out;
}

// G1, G2 group keys and a value: AX, AX, AY, BX, BX.
std::unique_ptr<TMemoryDS> Grouped()
{
    // The rows are already in key order, with equal keys next to each other. AX holds 1 and 3, AY
    // holds 8, BX holds 4 and 6, so A sums to 12 and B to 10.
    auto ds = MakeMemDS({{"G1", ftString, 5}, {"G2", ftString, 5}, {"V", ftFloat}});
    const char *keys[] = {"AX", "AX", "AY", "BX", "BX"};
    const double values[] = {1, 3, 8, 4, 6};
    // The two characters of a key are split: the first goes into G1, the second into G2.
    for (int i = 0; i < 5; ++i)
        AddRow(ds.get(), {QString(QChar(keys[i][0])), QString(QChar(keys[i][1])), values[i]});
    return ds;
}

// The order sets the nesting: G1 forms the outer groups at level 0, G2 the inner ones at level 1.
std::vector<TZpField *> GroupFields(TMemoryDS *DS)
{
    return {DS->FieldByName(QStringLiteral("G1")), DS->FieldByName(QStringLiteral("G2"))};
}

} // namespace

// Rows 2 and 4 are equal in both NAME and N, which makes the tie rule visible: equal keys keep
// creation order.
TEST(MemoryDSSort, KeysDirectionsNullsAndCreationOrder)
{
    auto ds = MakeMemDS({{"ID", ftInteger}, {"NAME", ftString, 20}, {"N", ftInteger}});
    AddRow(ds.get(), {1, QStringLiteral("b"), 1});
    AddRow(ds.get(), {2, QStringLiteral("a"), 1});
    AddRow(ds.get(), {3, QStringLiteral("b"), 5});
    AddRow(ds.get(), {4, QStringLiteral("a"), 1});
    AddRow(ds.get(), {5, Null(), 3});
    AddRow(ds.get(), {6, QStringLiteral("a"), Null()});
    struct
    {
        // Each key is a direction letter, A or D, followed by the field name, with semicolons
        // between keys. So "ANAME;DN" is NAME ascending, then N descending.
        const char *Keys;
        // Nulls count as smallest: first when ascending, last when descending. For "ANAME;DN" that
        // puts row 5 in front, then the "a" rows 2, 4 and 6 with the null N last, then 3 before 1.
        // No key, or an unknown field, gives creation order.
        QStringList Ids;
    } cases[] = {
        {"ANAME;DN", {"5", "2", "4", "6", "3", "1"}},
        {"DNAME", {"1", "3", "2", "4", "6", "5"}},
        {"AN", {"6", "1", "2", "4", "5", "3"}},
        {"DN;AID", {"3", "5", "1", "2", "4", "6"}},
        {"", {"1", "2", "3", "4", "5", "6"}},
        {"AMISSING", {"1", "2", "3", "4", "5", "6"}},
    };
    for (const auto &c : cases) {
        ds->SortOnFields(QString::fromLatin1(c.Keys), false);
        EXPECT_EQ(Column(ds.get(), QStringLiteral("ID")), c.Ids) << c.Keys;
    }
    // The current row stays current through a sort.
    ds->SortOnFields(QStringLiteral("AID"), false);
    // In ascending order row 4 holds ID 4. After the descending sort the IDs run 6, 5, 4, so the
    // same record is now number 3.
    ds->SetRecNoValue(4);
    ds->SortOnFields(QStringLiteral("DID"), false);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
    EXPECT_EQ(ds->RecNo(), 3);
    ds->SortOnFields(QStringLiteral("DN"), false);
    EXPECT_TRUE(ds->GetIsIndexField(ds->FieldByName(QStringLiteral("N"))));
    EXPECT_FALSE(ds->GetIsIndexField(ds->FieldByName(QStringLiteral("ID"))));
    // The comparison follows the current sort, not the plain value: record 0 has N = 5 and record
    // 1 has N = 3, yet it comes out as less because the order is descending.
    EXPECT_LT(ds->CompareRecords1(ds->Records(0), ds->Records(1)), 0);
}

// The same text is stored as a wide string and as a memo, and both kinds of key must give the same
// order.
TEST(MemoryDSSort, CzechCollationCaseAndMemoKeys)
{
    auto ds = MakeMemDS({{"NAME", ftWideString, 20}, {"NOTE", ftMemo}, {"BLOB", ftBlob}});
    const char *names[] = {"Hora", "chata", "Cyril", "Čáp", "cyril", "Dům"};
    for (const char *n : names)
        AddRow(ds.get(), {QString::fromUtf8(n), QString::fromUtf8(n)});
    // ch sorts after h; č after c; lower case before upper case of the same word.
    const QStringList expected = {"cyril", "Cyril", "Čáp", "Dům", "Hora", "chata"};
    ds->SortOnFields(QStringLiteral("ANAME"), false);
    EXPECT_EQ(Column(ds.get(), QStringLiteral("NAME")), expected);
    ds->SortOnFields(QStringLiteral("ANOTE"), false);
    EXPECT_EQ(Column(ds.get(), QStringLiteral("NOTE")), expected);
    // Without regard to case the two Cyrils keep creation order.
    ds->SortOnFields(QStringLiteral("ANAME"), true);
    // Only the first two rows are compared. "Cyril" was added before "cyril", so it comes first
    // once case no longer decides.
    EXPECT_EQ(Column(ds.get(), QStringLiteral("NAME")).mid(0, 2), QStringList({"Cyril", "cyril"}));
    try {
        ds->SortOnFields(QStringLiteral("ABLOB"), false);
        ADD_FAILURE();
    } catch (const EZpDatabaseError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Mem: Type mismatch for field 'BLOB', expecting: no blobs actual: blob"));
    }
    // A sort refused because of its key type must not leave the key behind in the list.
    EXPECT_TRUE(ds->IndexList().empty());
}

// Poc is the size of a group's block, counting its title, its nested titles and footers and its
// own footer; data rows have 0.
TEST(MemoryDSGroups, TitlesAndFootersAboveAndBelow)
{
    auto ds = Grouped();
    ds->CreateGroups(GroupFields(ds.get()), true);
    auto rows = SysRows(ds.get());
    // Five data rows and five groups (A, AX, AY, B, BX) with a title and a footer each make 15.
    // The size check is fatal because rows is indexed below.
    ASSERT_EQ(rows.size(), 15u);
    // AX has title, two rows and footer, so 4; AY has 3; A adds its own title and footer to these,
    // 4 + 3 + 2 = 9. A footer repeats the number of its title.
    EXPECT_EQ(Ints(rows, &TSysData::Poc), std::vector<int>({9, 4, 0, 0, 4, 3, 0, 3, 9, 6, 4, 0, 0, 4, 6}));
    EXPECT_EQ(Ints(rows, &TSysData::Level), std::vector<int>({0, 1, 2, 2, 1, 1, 2, 1, 0, 0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(Types(rows), std::vector<int>({1, 1, 0, 0, 2, 1, 0, 2, 2, 1, 1, 0, 0, 2, 2}));
    // Only titles can be expanded and collapsed, so a footer has just the visible flag.
    EXPECT_EQ(rows[0].Flags, sdfDrawPlusMinus | sdfExpanded | sdfVisible);
    EXPECT_EQ(rows[4].Flags, sdfVisible);
    // The outer title groups by G1 alone and still shows "X" in G2, because a title above carries
    // the values of its group's first row.
    EXPECT_EQ(Column(ds.get(), QStringLiteral("G2")).mid(0, 3), QStringList({"X", "X", "X"}));
    EXPECT_GT(ds->Records(0)->ID(), 5); // titles are new rows

    // Without footers the blocks shrink: AX is 1 + 2 = 3, AY is 1 + 1 = 2, and A is 1 + 3 + 2 = 6.
    auto plain = Grouped();
    plain->CreateGroups(GroupFields(plain.get()), false);
    rows = SysRows(plain.get());
    ASSERT_EQ(rows.size(), 10u);
    std::vector<int> titles;
    for (const TSysData &s : rows)
        if (s.RowType == sdrtTitle)
            titles.push_back(s.Poc);
    EXPECT_EQ(titles, std::vector<int>({6, 3, 2, 4, 3}));

    // Here the titles stand below their rows and close the block, so inner titles come before the
    // outer one: AX at row 2, AY at 4, A at 5.
    auto rev = Grouped();
    rev->CreateGroupsRev(GroupFields(rev.get()));
    rows = SysRows(rev.get());
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(Types(rows), std::vector<int>({0, 0, 1, 0, 1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(Ints(rows, &TSysData::Poc), std::vector<int>({0, 0, 3, 0, 2, 6, 0, 0, 3, 4}));
    EXPECT_EQ(Ints(rows, &TSysData::Level), std::vector<int>({2, 2, 1, 2, 1, 0, 2, 2, 1, 0}));
    // A title below carries its group's last row.
    EXPECT_EQ(VarToStr(rev->GetBuffFieldValue(QStringLiteral("V"), 2)), QStringLiteral("3"));

    // Grouping a dataset without rows raises instead of giving an empty result.
    auto empty = MakeMemDS({{"G1", ftString, 5}});
    EXPECT_THROW(empty->CreateGroups({empty->FieldByName(QStringLiteral("G1"))}, true), EMemoryDS);
}

TEST(MemoryDSSummary, FooterAveragesCountsAndExtremes)
{
    // One outer group A with inner groups of 2 and 1 rows (1, 3 and 8).
    auto ds = MakeMemDS({{"G1", ftString, 5}, {"G2", ftString, 5}, {"V", ftFloat}});
    AddRow(ds.get(), {QStringLiteral("A"), QStringLiteral("X"), 1.0});
    AddRow(ds.get(), {QStringLiteral("A"), QStringLiteral("X"), 3.0});
    AddRow(ds.get(), {QStringLiteral("A"), QStringLiteral("Y"), 8.0});
    ds->CreateGroups(GroupFields(ds.get()), true);
    // title A, title AX, 1, 3, footer AX, title AY, 8, footer AY, footer A
    ASSERT_EQ(ds->RecordCount(), 9);
    struct
    {
        // The outer average is taken over the data rows, 12 / 3 = 4. Averaging the inner averages
        // 2 and 8 would give 5.
        TSummaryType Type;
        double InnerX, InnerY, Outer;
    } cases[] = {{cstAvg, 2, 8, 4}, {cstCount, 2, 1, 3}, {cstMin, 1, 8, 1}, {cstMax, 3, 8, 8}, {cstSum, 4, 8, 12}};
    for (const auto &c : cases) {
        ds->CalcGroupSummary(QStringLiteral("V"), {c.Type}, 1, -1, -1);
        // A missing footer, or one with the wrong number of results, gives -999, which no case
        // expects, so the check fails with a message instead of dereferencing null.
        auto at = [&](int Row) {
            const PGroupFooter f = ds->Records(Row)->GetPSysData()->groupfooter;
            return f && f->size() == 1 ? (*f)[0] : -999.0;
        };
        // Rows 4, 7 and 8 are the footers of AX, AY and A in the layout listed above.
        EXPECT_DOUBLE_EQ(at(4), c.InnerX) << int(c.Type);
        EXPECT_DOUBLE_EQ(at(7), c.InnerY) << int(c.Type);
        EXPECT_DOUBLE_EQ(at(8), c.Outer) << int(c.Type);
        // Titles share their footer's totals.
        EXPECT_EQ(ds->Records(0)->GetPSysData()->groupfooter, ds->Records(8)->GetPSysData()->groupfooter);
        EXPECT_EQ(ds->Records(5)->GetPSysData()->groupfooter, ds->Records(7)->GetPSysData()->groupfooter);
    }
    // The flat summary counts data rows only.
    const TRes flat = ds->CalcSummary(QStringLiteral("V;V;V;V"), {cstCount, cstSum, cstMin, cstAvg}, -1, -1);
    // Fields and summary types are paired by position, so one field can be named several times to
    // get several figures from one call.
    EXPECT_EQ(flat, TRes({3, 12, 1, 4}));
    // One unknown field empties the whole result: V alone would sum to 12, yet it comes back as 0
    // too.
    EXPECT_EQ(ds->CalcSummary(QStringLiteral("V;NOPE"), {cstSum, cstSum}, -1, -1), TRes({0, 0}));

    // The only row is turned into a title, which leaves no data rows. The maximum must then be 0,
    // neither the title's 5 nor a leftover starting value.
    auto titlesOnly = MakeMemDS({{"V", ftFloat}});
    AddRow(titlesOnly.get(), {5.0});
    titlesOnly->Records(0)->GetPSysData()->RowType = sdrtTitle;
    EXPECT_EQ(titlesOnly->CalcSummary(QStringLiteral("V"), {cstMax}, -1, -1), TRes({0}));
}

// The totals must start afresh at the second outer group; if they ran on, B would show 22 instead
// of 10.
TEST(MemoryDSSummary, TopLevelGroupsEachGetTheirFooter)
{
    auto ds = Grouped();
    ds->CreateGroups(GroupFields(ds.get()), true);
    ds->CalcGroupSummary(QStringLiteral("V"), {cstSum}, 1, -1, -1);
    auto sum = [&](int Row) { return (*ds->Records(Row)->GetPSysData()->groupfooter)[0]; };
    EXPECT_DOUBLE_EQ(sum(8), 12);  // A: 1 + 3 + 8
    EXPECT_DOUBLE_EQ(sum(14), 10); // B: 4 + 6
    EXPECT_DOUBLE_EQ(sum(13), 10); // BX
}

// Row 1 is the root, 2 and 3 are its children and 4 is a child of 2. The tree is laid out depth
// first, so 4 moves up before 3.
TEST(MemoryDSTree, OrderLevelsAndBlocks)
{
    auto ds = MakeMemDS({{"ID", ftInteger}, {"PARENT", ftInteger}}, QStringLiteral("Tree"));
    AddRow(ds.get(), {1, 0});
    AddRow(ds.get(), {2, 1});
    AddRow(ds.get(), {3, 1});
    AddRow(ds.get(), {4, 2});
    TZpField *id = ds->FieldByName(QStringLiteral("ID"));
    TZpField *parent = ds->FieldByName(QStringLiteral("PARENT"));
    // The rows have not been sorted by the parent column yet, which the call requires, so it
    // refuses with a message that names the column.
    try {
        ds->CreateTree(id, parent);
        ADD_FAILURE();
    } catch (const EMemoryDS &e) {
        EXPECT_EQ(e.Message, QString::fromUtf8("CreateTree (Tree): Chyba - musí být seřazeno nejdříve podle sloupce \"PARENT\""));
    }
    // Either direction of the sort will do, and the result is the same: siblings 2 and 3 have
    // equal parents and keep creation order. The second pass sorts a dataset that already holds a
    // tree.
    for (const char *order : {"APARENT", "DPARENT"}) {
        ds->SortOnFields(QString::fromLatin1(order), false);
        ds->CreateTree(id, parent);
        EXPECT_EQ(Column(ds.get(), QStringLiteral("ID")), QStringList({"1", "2", "4", "3"})) << order;
        const auto rows = SysRows(ds.get());
        EXPECT_EQ(Ints(rows, &TSysData::Level), std::vector<int>({0, 1, 2, 1}));
        // Poc counts a node with all its descendants: 4 for the root, 2 for row 2 with its child.
        // A row without children has 0, not 1, and no plus or minus sign.
        EXPECT_EQ(Ints(rows, &TSysData::Poc), std::vector<int>({4, 2, 0, 0}));
        EXPECT_EQ(rows[0].Flags, sdfDrawPlusMinus | sdfExpanded | sdfVisible);
        EXPECT_EQ(rows[2].Flags, sdfVisible);
    }
    // String keys are refused, even in a dataset without rows.
    auto text = MakeMemDS({{"ID", ftString, 5}, {"PARENT", ftString, 5}});
    EXPECT_THROW(text->CreateTree(text->FieldByName(QStringLiteral("ID")), text->FieldByName(QStringLiteral("PARENT"))),
                 EMemoryDS);
}

// Rows 5 and 6 name each other as parent, so neither can be reached from a root.
TEST(MemoryDSTree, LeftOverAndNullRowsStayInTheDataset)
{
    auto ds = MakeMemDS({{"ID", ftInteger}, {"PARENT", ftInteger}}, QStringLiteral("Tree"));
    AddRow(ds.get(), {1, 0});
    AddRow(ds.get(), {5, 6});
    AddRow(ds.get(), {6, 5});
    TZpField *id = ds->FieldByName(QStringLiteral("ID"));
    TZpField *parent = ds->FieldByName(QStringLiteral("PARENT"));
    ds->SortOnFields(QStringLiteral("APARENT"), false);
    try {
        ds->CreateTree(id, parent);
        ADD_FAILURE();
    } catch (const EMemoryDS &e) {
        EXPECT_EQ(e.Message, QString::fromUtf8("Internal error - CreateTree (Tree): Při sestavování stromu zbylo 2 záznamů."));
    }
    EXPECT_EQ(ds->RecordCount(), 3);
    // The error is raised after the rows have been rearranged: the finished tree comes first and
    // the two left-over rows follow it, so nothing is lost.
    EXPECT_EQ(Column(ds.get(), QStringLiteral("ID")), QStringList({"1", "6", "5"}));

    AddRow(ds.get(), {Null(), 1});
    ds->SortOnFields(QStringLiteral("APARENT"), false);
    // Taken after the sort, so that it shows whether the failing call itself moved anything.
    const QStringList before = Column(ds.get(), QStringLiteral("ID"));
    try {
        ds->CreateTree(id, parent);
        ADD_FAILURE();
    } catch (const EMemoryDS &e) {
        // A null ID is rejected before the rows are rearranged, unlike the left-over rows above,
        // so the order must be the one saved before.
        EXPECT_EQ(e.Message, QStringLiteral("Nonhomogenous ID"));
    }
    EXPECT_EQ(Column(ds.get(), QStringLiteral("ID")), before);
}

// Each row is the only child of the one before, so the tree is 20000 levels deep, and a build that
// called itself once per level would need as many stack frames.
TEST(MemoryDSTree, DeepChainDoesNotExhaustTheStack)
{
    auto ds = MakeMemDS({{"ID", ftFloat}, {"PARENT", ftFloat}});
    ds->DisableControls();
    const int n = 20000;
    for (int i = 1; i <= n; ++i)
        AddRow(ds.get(), {double(i), double(i - 1)});
    ds->EnableControls();
    ds->SortOnFields(QStringLiteral("APARENT"), false);
    ds->CreateTree(ds->FieldByName(QStringLiteral("ID")), ds->FieldByName(QStringLiteral("PARENT")));
    // The last row sits at level 19999, and the first one's block spans all 20000 rows. Together
    // they show that the whole chain was linked and counted.
    EXPECT_EQ(ds->Records(n - 1)->GetPSysData()->Level, n - 1);
    EXPECT_EQ(ds->Records(0)->GetPSysData()->Poc, n);
}
