// The study plan's model: subject types and the priority string, the order of a column, fillers
// that line groups up across a year, group fullness and subject states.
#include "StudPlanTestSupport.h"

#include "package/dataset/MemoryDSTestUtil.h"

using namespace StudPlanTest;

namespace {

QString Marks(TStudPlanView *V, int Col, int Row)
{
    return (*V->GetColData(Col))[std::size_t(Row)]->Povinnost.mid(4, 2);
}

TEST(StudPlanTypes, PriorityStringsTypesAndNames)
{
    TPlanHost H;
    TStudPlanView *V = H.View;
    try {
        V->TypeToPriority(QStringLiteral("Z"), QStringLiteral("1"));
        FAIL() << "an unknown type must raise";
    } catch (const EStudPlanView &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Unknown type ID: 'Z'"));
    }
    // In a group any type (an unknown one too) becomes the compulsory-optional type.
    const QString P = V->TypeToPriority(QStringLiteral("Z"), QStringLiteral("G7"));
    EXPECT_EQ(V->PriorityToType(P), QStringLiteral(" "));
    EXPECT_EQ(P.mid(4), QStringLiteral("  G7"));
    EXPECT_EQ(P.at(0).unicode(), 1);
    // Case does not matter for the type, and equal keys give equal prefixes.
    EXPECT_EQ(V->TypeToPriority(QStringLiteral("v"), QStringLiteral("1")),
        V->TypeToPriority(QStringLiteral("V"), QStringLiteral("1")));
    EXPECT_EQ(V->PriorityToPovinnostName(V->TypeToPriority(QStringLiteral("D"), QStringLiteral("1"))),
        QStringLiteral("Doporučený"));
    EXPECT_EQ(V->PovinnostToColor(QStringLiteral("P")), TColor(0xADDEFF));
    EXPECT_EQ(V->GetTypeBeforePV(), QStringLiteral("P"));

    // Types from a dataset: " " goes after the named type, nameless types read their ID, the
    // nameless compulsory-optional one reads "PV".
    auto DS = MakeMemDS({{"ID", ftString, 5}, {"PRI", ftInteger}, {"COL", ftString, 10}, {"NAME", ftString, 20}});
    AddRow(DS.get(), {"A", 0, "255", "Alfa"});
    AddRow(DS.get(), {"B", 1, "x", Null()});
    V->SetTypes(DS.get(), QStringLiteral("ID"), QStringLiteral("PRI"), QStringLiteral("COL"), QStringLiteral("B"),
        QStringLiteral("A"), TColor(0x123456), QStringLiteral("NAME"), QString());
    EXPECT_EQ(V->ItemTypes(), QStringList({QStringLiteral("A"), QStringLiteral(" "), QStringLiteral("B")}));
    EXPECT_EQ(V->PriorityToPovinnostName(V->TypeToPriority(QStringLiteral("x"), QStringLiteral("G"))),
        QStringLiteral("PV"));
    EXPECT_EQ(V->PriorityToPovinnostName(V->TypeToPriority(QStringLiteral("B"), QStringLiteral("1"))),
        QStringLiteral("B"));
    EXPECT_EQ(V->PovinnostToColor(QStringLiteral("B")), TColor(0xFFFFFF)) << "a colour that is no number";
    EXPECT_EQ(V->PVTypeToColor(), TColor(0x123456));
    EXPECT_EQ(V->DefTypeID(), QStringLiteral("B"));
    // A type before " " that does not exist puts " " first.
    V->SetTypes(DS.get(), QStringLiteral("ID"), QStringLiteral("PRI"), QStringLiteral("COL"), QStringLiteral("B"),
        QStringLiteral("none"), 0, QString(), QStringLiteral("PV skupina"));
    EXPECT_EQ(V->ItemTypes().first(), QStringLiteral(" "));
    EXPECT_THROW(V->GetTypeBeforePV(), EListError);
}

TEST(StudPlanTypes, AssignKeepsGuarantorAndCompletion)
{
    TItemInfo From, To;
    From.PredmetID = QStringLiteral("1");
    From.Zkratka = QStringLiteral("MAT1");
    From.Garant = QStringLiteral("A");
    From.ZakonceniText = QStringLiteral("Zkouška");
    From.Stav = iisDYes;
    To.Garant = QStringLiteral("B");
    To.ZakonceniText = QStringLiteral("Zápočet");
    To.Assign(From);
    EXPECT_EQ(To.Zkratka, QStringLiteral("MAT1"));
    EXPECT_EQ(To.Stav, iisDYes);
    EXPECT_EQ(To.Garant, QStringLiteral("B"));
    EXPECT_EQ(To.ZakonceniText, QStringLiteral("Zápočet"));
}

// Two years of two semesters each.
void TwoYears(TStudPlanView *V)
{
    V->AddYear(QStringLiteral("R1"), QString(), QStringLiteral("1. ročník"), 1);
    V->AddYear(QStringLiteral("R2"), QString(), QStringLiteral("2. ročník"), 2);
    V->AddSemester(QStringLiteral("S1"), QStringLiteral("R1"), QStringLiteral("ZS"), 1);
    V->AddSemester(QStringLiteral("S2"), QStringLiteral("R1"), QStringLiteral("LS"), 2);
    V->AddSemester(QStringLiteral("S3"), QStringLiteral("R2"), QStringLiteral("ZS"), 1);
    V->AddSemester(QStringLiteral("S4"), QStringLiteral("R2"), QStringLiteral("LS"), 2);
}

TEST(StudPlanOrder, GroupsLineUpAcrossTheSemestersOfAYear)
{
    TPlanHost H;
    TTestStudPlanView *V = H.View;
    TwoYears(V);
    const QString S1 = QStringLiteral("S1"), S2 = QStringLiteral("S2"), S3 = QStringLiteral("S3");
    // One row of G in each semester of year 1, after different numbers of compulsory rows.
    Subj(V, S1, QStringLiteral("P1"), QStringLiteral("P"));
    Subj(V, S1, QStringLiteral("G1a"), QStringLiteral("V"), QStringLiteral("G"));
    Subj(V, S2, QStringLiteral("P2"), QStringLiteral("P"));
    Subj(V, S2, QStringLiteral("P3"), QStringLiteral("P"));
    Subj(V, S2, QStringLiteral("G2a"), QStringLiteral("V"), QStringLiteral("G"));
    // K: three rows in S2, one in S1; L twice in S3 only.
    Subj(V, S1, QStringLiteral("K1a"), QStringLiteral("V"), QStringLiteral("K"));
    for (const char *C : {"K2a", "K2b", "K2c"})
        Subj(V, S2, QString::fromLatin1(C), QStringLiteral("V"), QStringLiteral("K"));
    Subj(V, S3, QStringLiteral("L3a"), QStringLiteral("V"), QStringLiteral("L"));
    Subj(V, S3, QStringLiteral("L3b"), QStringLiteral("V"), QStringLiteral("L"));
    // Codes differing in case: upper case first.
    Subj(V, S3, QStringLiteral("abc"), QStringLiteral("P"));
    Subj(V, S3, QStringLiteral("ABC"), QStringLiteral("P"));
    Settle(V);

    // S1: P1, one lead filler, G, then K with two fillers; S2: P2, P3, G, K x3.
    EXPECT_EQ(Codes(V, 0), QStringList({"P1", "-", "G1a", "K1a", "-", "-"}));
    EXPECT_EQ(Codes(V, 1), QStringList({"P2", "P3", "G2a", "K2a", "K2b", "K2c"}));
    EXPECT_EQ(Marks(V, 0, 2), QStringLiteral("X<"));
    EXPECT_EQ(Marks(V, 1, 2), QStringLiteral("X>"));
    EXPECT_EQ(Marks(V, 0, 4), QStringLiteral("X<")) << "a group filler";
    EXPECT_EQ(Marks(V, 0, 0), QStringLiteral("  "));
    // One start row for G and K in both columns.
    for (const char *G : {"G", "K"}) {
        int Start[2] = {-1, -1};
        for (int X = 0; X < 2; ++X)
            for (const auto &Run : *V->SemesterInfo(X)->GrpInfo)
                if (Run->CisloSkupiny == QLatin1String(G))
                    Start[X] = Run->FStartRow;
        EXPECT_EQ(Start[0], Start[1]) << G;
        EXPECT_GE(Start[0], 0) << G;
    }
    // Twice in one column only: not a group of several columns.
    EXPECT_EQ(Codes(V, 2), QStringList({"ABC", "abc", "L3a", "L3b"}));
    EXPECT_EQ(Marks(V, 2, 2), QStringLiteral("  "));
    // The next ordering starts without the old fillers.
    V->SortData();
    EXPECT_EQ(Codes(V, 0), QStringList({"P1", "-", "G1a", "K1a", "-", "-"}));
}

TEST(StudPlanOrder, ALeadFillerWithoutATypeBeforeTheGroupsChangesNothing)
{
    TPlanHost H;
    TTestStudPlanView *V = H.View;
    TwoYears(V);
    auto DS = MakeMemDS({{"ID", ftString, 5}, {"PRI", ftInteger}, {"COL", ftString, 10}});
    AddRow(DS.get(), {"P", 0, "255"});
    // " " first: there is no type before it for a lead filler.
    V->SetTypes(DS.get(), QStringLiteral("ID"), QStringLiteral("PRI"), QStringLiteral("COL"), QStringLiteral("P"),
        QString(), 0, QString(), QString());
    ASSERT_EQ(V->ItemTypes().first(), QStringLiteral(" "));
    // G spans S1 and S2; in S2 a group of that column alone sorts above it, so S1 would need a
    // lead filler.
    Subj(V, QStringLiteral("S1"), QStringLiteral("G1"), QStringLiteral("P"), QStringLiteral("G"));
    Subj(V, QStringLiteral("S2"), QStringLiteral("G2"), QStringLiteral("P"), QStringLiteral("G"));
    Subj(V, QStringLiteral("S2"), QStringLiteral("H2"), QStringLiteral("P"), QStringLiteral("H"));
    EXPECT_THROW(V->SortData(), EListError);
    // Nothing half done: no filler in any column.
    EXPECT_EQ(Codes(V, 0), QStringList({"G1"}));
    EXPECT_EQ(Codes(V, 1).size(), 2);
    EXPECT_FALSE(Codes(V, 1).contains(QStringLiteral("-")));
}

TEST(StudPlanOrder, InsertingAnUnknownTypeInsertsNothing)
{
    TPlanHost H;
    TTestStudPlanView *V = H.View;
    TwoYears(V);
    Subj(V, QStringLiteral("S1"), QStringLiteral("P1"), QStringLiteral("P"));
    Settle(V);
    int Inserted = 0;
    V->OnItemInserted = [&](TObject *, const QString &, const QString &, const QString &, const QString &,
                            const QString &) { ++Inserted; };
    EXPECT_THROW(V->InsertItem(0, 0, QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("ZZ"), QString(),
                     QString(), QStringLiteral("3"), QString(), QStringLiteral("Z"), QString(), QString()),
        EStudPlanView);
    EXPECT_EQ(Codes(V, 0), QStringList({"P1"}));
    EXPECT_EQ(Inserted, 0);
    // A known type goes in, sorted, with the event carrying the group as given.
    QString Group = QStringLiteral("?");
    V->OnItemInserted = [&](TObject *, const QString &Sem, const QString &, const QString &, const QString &G,
                            const QString &) {
        ++Inserted;
        Group = G + QLatin1Char('@') + Sem;
    };
    V->InsertItem(0, 5, QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("A1"), QString(), QString(),
        QStringLiteral("3"), QString(), QStringLiteral("P"), QString(), QString());
    EXPECT_EQ(Codes(V, 0), QStringList({"A1", "P1"}));
    EXPECT_EQ(Group, QStringLiteral("@S1"));
    EXPECT_EQ((*V->GetColData(0))[0]->PVSkupinaID, QStringLiteral("1"));
}

TEST(StudPlanStates, FullnessChecksAndHiddenTypes)
{
    // Fullness by work mode; a Null limit is never reached.
    TGroupInfo G;
    EXPECT_TRUE(G.SkupinaJePlna()) << "no limits given: 0 >= 0";
    const struct
    {
        TGroupWorkMode Mode;
        Variant MaxP, MaxK;
        int AktP, AktK;
        bool Full;
    } Cases[] = {
        {gwmLimitPredmety, Null(), 0, 5, 0, false},
        {gwmLimitPredmety, 2, Null(), 2, 0, true},
        {gwmLimitKredity, 2, 10, 2, 9, false},
        {gwmLimitOneOfThem, 3, 10, 1, 10, true},
        {gwmLimitBothOfThem, 3, Null(), 3, 50, false},
        {gwmLimitBothOfThem, 3, 10, 3, 10, true},
    };
    for (const auto &C : Cases) {
        TGroupInfo T;
        T.WorkMode = C.Mode;
        T.MaxPocetPredmetu = C.MaxP;
        T.MaxPocetKreditu = C.MaxK;
        T.AktPocetPredmetu = C.AktP;
        T.AktPocetKreditu = C.AktK;
        EXPECT_EQ(T.SkupinaJePlna(), C.Full) << int(C.Mode) << " " << C.AktP << " " << C.AktK;
    }
    TGroupInfo L;
    L.MaxPocetPredmetu = 2;
    L.NewPocetPredmetu = 1;
    EXPECT_TRUE(L.SkupinaBudePlna(1, QStringLiteral("5")));
    EXPECT_FALSE(L.SkupinaBudePreplnena(1, QStringLiteral("5")));
    EXPECT_TRUE(L.SkupinaBudePreplnena(2, QStringLiteral("x")));

    TPlanHost H;
    TTestStudPlanView *V = H.View;
    TwoYears(V);
    V->OnGroupGetInfo = [](TObject *, TGroupInfo *Run) {
        Run->MaxPocetPredmetu = 2;
        Run->AktPocetPredmetu = 99; // overwritten by the count
        throw Exception(QStringLiteral("swallowed"));
    };
    const QString S1 = QStringLiteral("S1"), S2 = QStringLiteral("S2");
    Subj(V, S1, QStringLiteral("P1"), QStringLiteral("P"));
    Subj(V, S1, QStringLiteral("D1"), QStringLiteral("D"));
    Subj(V, S1, QStringLiteral("V1"), QStringLiteral("V"));
    Subj(V, S1, QStringLiteral("G1"), QStringLiteral("V"), QStringLiteral("G"), QStringLiteral("4"));
    Subj(V, S2, QStringLiteral("G2"), QStringLiteral("V"), QStringLiteral("G"), QStringLiteral("6"));
    Settle(V);
    V->SetDoneStatusFor(QStringLiteral("P1"));
    EXPECT_FALSE(V->SetCheck(QStringLiteral("P1"), true)) << "done";
    EXPECT_EQ((*V->GetColData(0))[0]->Stav, iisDYes);
    // Checking twice counts once, in every aligned run of the group.
    EXPECT_TRUE(V->SetCheck(QStringLiteral("G1"), true));
    EXPECT_TRUE(V->SetCheck(QStringLiteral("G1"), true));
    // S1: P1, G1, V1, D1; S2: a lead filler, G2.
    ASSERT_EQ(Codes(V, 0), QStringList({"P1", "G1", "V1", "D1"}));
    ASSERT_EQ(Codes(V, 1), QStringList({"-", "G2"}));
    TGrpInfo *R0 = V->GetGrpInfo(0, 1), *R1 = V->GetGrpInfo(1, 1);
    ASSERT_NE(R0, nullptr);
    ASSERT_NE(R1, nullptr);
    EXPECT_EQ(R0->NewPocetPredmetu, 1);
    EXPECT_EQ(R0->NewPocetKreditu, 4);
    EXPECT_EQ(R1->NewPocetPredmetu, 1);
    EXPECT_EQ(R0->AktPocetPredmetu, 0);
    EXPECT_EQ(R0->MaxPocetPredmetu.AsInteger(), 2);
    V->UncheckAllEnabled();
    EXPECT_EQ(R0->NewPocetPredmetu, 0);
    EXPECT_EQ((*V->GetColData(0))[1]->Stav, iisENo);

    // Hiding the focused subject's type moves the focus to the next shown row below.
    V->SetXYFocus(TPoint(0, 2));
    ASSERT_EQ(V->FocusedItem_Zkratka(), QStringLiteral("V1"));
    V->HideType(QStringLiteral("V"));
    EXPECT_EQ(V->FocusedItemXY(), TPoint(0, 2));
    EXPECT_EQ(V->FocusedItem_Zkratka(), QStringLiteral("D1")) << "visible rows name the subjects";
    // A hidden type never lets the view change or delete another subject.
    V->DeleteFocusedItem();
    EXPECT_EQ(Codes(V, 0), QStringList({"P1", "G1", "V1"}));
    V->ShowAllTypes();
    EXPECT_EQ(V->GetColItem(0, 2)->Zkratka, QStringLiteral("V1"));
    // Done and disabled states.
    V->SetDisableStatusForPredmetID(QStringLiteral("P1"), true);
    EXPECT_EQ((*V->GetColData(0))[0]->Stav, iisDYes);
    V->SetDisableStatusForPredmetPlanuID(QStringLiteral("P1"), false);
    EXPECT_EQ((*V->GetColData(0))[0]->Stav, iisDNo);
    EXPECT_FALSE(V->SetCheck(QStringLiteral("P1"), true)) << "disabled";
}

} // namespace
