// Loading a study plan from in-memory datasets, activation of headers, metrics from the font, the
// header band, ranges, rectangles and the focus.
#include "StudPlanTestSupport.h"

#include "package/dataset/MemoryDSTestUtil.h"

#include <map>
#include <vector>

using namespace StudPlanTest;

namespace {

// Degree B (two years of two semesters), degree N (one year of two), semesters numbered 1..2
// within their year; a duplicate row and a row without an ID.
std::unique_ptr<TMemoryDS> Headers()
{
    // The rows are deliberately out of order: N, numbered 2, comes before B, and B2L follows the
    // row without an ID. The sorted lists expected later can therefore come only from the number
    // columns, not from the row order.
    auto DS = MakeMemDS({{"DID", ftString, 5}, {"DNUM", ftInteger}, {"YID", ftString, 5}, {"YNUM", ftInteger},
        {"SID", ftString, 5}, {"SNUM", ftInteger}});
    AddRow(DS.get(), {"N", 2, "N1", 1, "N1Z", 1});
    AddRow(DS.get(), {"B", 1, "B1", 1, "B1Z", 1});
    AddRow(DS.get(), {"B", 1, "B1", 1, "B1L", 2});
    // An exact repeat of the row above; B1L must still appear once in SemesterID.
    AddRow(DS.get(), {"B", 1, "B1", 1, "B1L", 2});
    AddRow(DS.get(), {"B", 1, "B2", 2, "B2Z", 1});
    // With an empty SID the row yields no semester, so B2 ends up with just B2Z and B2L.
    AddRow(DS.get(), {"B", 1, "B2", 2, "", 3});
    AddRow(DS.get(), {"B", 1, "B2", 2, "B2L", 2});
    AddRow(DS.get(), {"N", 2, "N1", 1, "N1L", 2});
    return DS;
}

// Subjects for two of the semesters in Headers, with Nulls and empty strings spread over the
// optional columns. SEM ties each row to a semester ID, so the headers have to be loaded first.
std::unique_ptr<TMemoryDS> Subjects()
{
    auto DS = MakeMemDS({{"SEM", ftString, 5}, {"PID", ftString, 5}, {"PPID", ftString, 5}, {"ZK", ftString, 10},
        {"NAZ", ftString, 30}, {"GAR", ftString, 30}, {"KR", ftString, 5}, {"GRP", ftString, 5},
        {"TYP", ftString, 5}, {"TT", ftString, 20}, {"ZAK", ftString, 20}});
    AddRow(DS.get(), {"B1Z", "1", "11", "MAT1", "Matematika 1", Null(), Null(), Null(), "P", "povinný", "Zk"});
    AddRow(DS.get(), {"B1Z", "2", "12", "PRG1", Null(), "Ing. Dvořák", "6", "", "P", "povinný", Null()});
    AddRow(DS.get(), {"B1L", "3", "13", "FYZ", "Fyzika", Null(), "4", "G", "V", "volitelný", "Zk"});
    // Differs from the row above only in its group, "1" instead of "G". This gives one semester
    // two rows with the same PPID, which the focus search below depends on.
    AddRow(DS.get(), {"B1L", "3", "13", "FYZ", "Fyzika", Null(), "4", "1", "V", "volitelný", "Zk"});
    return DS;
}

// Loads headers, then subjects, into the view. Both datasets are destroyed on return, so whatever
// the tests read afterwards must be held by the view itself.
void LoadAll(TStudPlanView *V)
{
    auto H = Headers();
    V->AddAllHeaders(H.get(), QStringLiteral("DID"), QStringLiteral("DNUM"), QStringLiteral("YID"),
        QStringLiteral("YNUM"), QStringLiteral("SID"), QStringLiteral("SNUM"));
    auto S = Subjects();
    V->AddAllData(S.get(), QStringLiteral("SEM"), QStringLiteral("PID"), QStringLiteral("PPID"), QStringLiteral("ZK"),
        QStringLiteral("NAZ"), QStringLiteral("GAR"), QStringLiteral("KR"), QStringLiteral("GRP"),
        QStringLiteral("TYP"), QStringLiteral("TT"), QStringLiteral("ZAK"));
}

TEST(StudPlanLoad, HeadersSubjectsAndTheFocusedSubject)
{
    TPlanHost H;
    TTestStudPlanView *V = H.View;
    QStringList Captions;
    // Set before the load so that it sees the captions being asked for. Captions records type,
    // index and ID in call order, while the number goes into the caption, as in "B2#2".
    V->OnGetHeaderCaption = [&](TObject *, const QString &ID, int Idx, int Num, THeaderType T, QString &Caption) {
        Caption = ID + QLatin1Char('#') + QString::number(Num);
        Captions << QString::number(int(T)) + QLatin1Char(':') + QString::number(Idx) + QLatin1Char(':') + ID;
    };
    LoadAll(V);
    EXPECT_EQ(V->DegreeID(), QStringList({"B", "N"}));
    EXPECT_EQ(V->YearID(), QStringList({"B1", "B2", "N1"}));
    EXPECT_EQ(V->SemesterID(), QStringList({"B1Z", "B1L", "B2Z", "B2L", "N1Z", "N1L"}));
    EXPECT_EQ(V->GetCaption(QStringLiteral("b2"), hetYear), QStringLiteral("B2#2")) << "IDs without case";
    // The requests go down the tree first: degree B, its first year B1, then that year's first
    // semester B1Z, each with index 0.
    EXPECT_EQ(Captions.mid(0, 3), QStringList({"0:0:B", "1:0:B1", "2:0:B1Z"}));
    // One header row each for degrees, years and semesters.
    EXPECT_EQ(V->HeaderSY(), 3 * V->HeaderButtonSY());
    EXPECT_EQ(V->UpdateCount(), 0);

    // Null credits read "0", Null or empty groups "1", Null texts stay empty.
    TItemInfoList &Z = *V->GetColData(0);
    // An assertion that stops the test, because the lines below index both rows.
    ASSERT_EQ(Z.size(), 2u);
    EXPECT_EQ(Z[0]->Zkratka, QStringLiteral("MAT1"));
    EXPECT_EQ(Z[0]->Kredity, QStringLiteral("0"));
    EXPECT_EQ(Z[0]->PVSkupinaID, QStringLiteral("1"));
    EXPECT_TRUE(Z[0]->Garant.isEmpty());
    EXPECT_EQ(Z[1]->PVSkupinaID, QStringLiteral("1"));
    EXPECT_TRUE(Z[1]->Nazev.isEmpty());
    EXPECT_TRUE(Z[1]->ZakonceniText.isEmpty());
    EXPECT_EQ(Z[1]->TypPredmetu, QStringLiteral("povinný"));
    // MAT1 has Null credits and counts as 0, PRG1 adds 6. The FYZ rows are not of type P.
    EXPECT_EQ(V->GetSumaKredituForDegree(QStringLiteral("B"), QStringLiteral("P")), 6);
    // A blank stands for the compulsory-optional type. Both FYZ rows were loaded as V, but only
    // the one in group G counts here, hence 4 and not 8.
    EXPECT_EQ(V->GetSumaKredituForAll(QStringLiteral(" ")), 4);
    EXPECT_EQ(V->GetSumaKredituForSemester(QStringLiteral("none"), QStringLiteral("P")), 0);

    // Two plan rows of one subject: the lower is focused.
    EXPECT_TRUE(V->SetFocusToItemInSemesterByPredmetPlanuID(QStringLiteral("B1L"), QStringLiteral("13")));
    // Points are column, then row: B1L is the second semester, and row 1 is the lower of its two
    // FYZ rows.
    EXPECT_EQ(V->FocusedItemXY(), TPoint(1, 1));
    // A failed search leaves the focus where it was, as the queries that follow still answer for
    // B1L.
    EXPECT_FALSE(V->SetFocusToItemInSemesterByPredmetPlanuID(QStringLiteral("B1L"), QStringLiteral("99")));
    EXPECT_EQ(V->FocusedItem_SemesterID(), QStringLiteral("B1L"));
    EXPECT_EQ(V->FocusedItem_YearNum(), 1);
    EXPECT_EQ(V->FocusedItem_DegreeID(), QStringLiteral("B"));
    EXPECT_EQ(V->FocusedItem_Povinnost(), QStringLiteral("V")) << "the row of no group sorts after the group";
    // Focused-subject setters: the group makes it compulsory-optional.
    V->SetFocusedItem_PVSkupinaID(QStringLiteral("G"));
    EXPECT_EQ(V->FocusedItem_Povinnost(), QStringLiteral(" "));
    EXPECT_EQ(V->FocusedItem_PVSkupinaID(), QStringLiteral("G"));
    EXPECT_EQ(V->FocusedItemXY(), TPoint(1, 1));
    V->SetFocusedItem_Kredity(QStringLiteral("7"));
    EXPECT_EQ(V->FocusedItem_Kredity(), QStringLiteral("7"));
    // Without a subject under the focus the setters do nothing.
    V->SetXYFocus(TPoint(3, 0));
    // Column 3 is B2L, which has no subjects, so the text getter returns an empty string and the
    // state below reads as not checked.
    EXPECT_TRUE(V->FocusedItem_PredmetID().isEmpty());
    V->SetFocusedItem_Kredity(QStringLiteral("9"));
    V->SetFocusedItem_Povinnost(QStringLiteral("P"));
    V->SetFocusedItem_PVSkupinaID(QStringLiteral("G"));
    EXPECT_EQ(V->FocusedItem_Stav(), iisENo);

    // Done subjects by header numbers.
    auto Done = MakeMemDS({{"D", ftInteger}, {"Y", ftInteger}, {"S", ftInteger}, {"P", ftString, 5}});
    // The numbers 1, 1, 1 lead to degree B, year B1 and semester B1Z. The last value matches PID,
    // not PPID, so "2" marks PRG1.
    AddRow(Done.get(), {1, 1, 1, "2"});
    AddRow(Done.get(), {9, 1, 1, "1"});
    V->SetDoneStatusFor(Done.get(), QStringLiteral("D"), QStringLiteral("Y"), QStringLiteral("S"), QStringLiteral("P"));
    EXPECT_EQ(Z[1]->Stav, iisDYes);
    EXPECT_EQ(Z[0]->Stav, iisENo) << "no degree 9";
}

TEST(StudPlanLoad, FailingLoadsCloseTheirBracket)
{
    TPlanHost H;
    TTestStudPlanView *V = H.View;
    auto DS = Headers();
    EXPECT_THROW(V->AddAllHeaders(DS.get(), QStringLiteral("DID"), QStringLiteral("DNUM"), QStringLiteral("NONE"),
                     QStringLiteral("YNUM"), QStringLiteral("SID"), QStringLiteral("SNUM")),
        EZpDatabaseError);
    EXPECT_EQ(V->UpdateCount(), 0);
    // B alone was built although the first row of the dataset belongs to N: the load goes by
    // degree number and fails on the missing year field before it reaches N.
    EXPECT_EQ(V->DegreeID(), QStringList({"B"})) << "what was built stays";
    LoadAll(V);
    auto Bad = Subjects();
    // The row names an existing semester but carries type Q, where the good rows have P or V. The
    // exception must still leave the update count at zero.
    AddRow(Bad.get(), {"B1Z", "9", "19", "X", "X", Null(), "1", "1", "Q", "", ""});
    EXPECT_THROW(V->AddAllData(Bad.get(), QStringLiteral("SEM"), QStringLiteral("PID"), QStringLiteral("PPID"),
                     QStringLiteral("ZK"), QStringLiteral("NAZ"), QStringLiteral("GAR"), QStringLiteral("KR"),
                     QStringLiteral("GRP"), QStringLiteral("TYP"), QStringLiteral("TT"), QStringLiteral("ZAK")),
        EStudPlanView);
    EXPECT_EQ(V->UpdateCount(), 0);
}

TEST(StudPlanLoad, ActivationEventsAndQueries)
{
    TPlanHost H;
    TTestStudPlanView *V = H.View;
    LoadAll(V);
    QStringList Events;
    // Attached after the load, so the list holds just the changes made by the calls below.
    V->OnActHeaderChange = [&](TObject *, const QString &ID, int, int, THeaderType, bool New) {
        Events << ID + (New ? QStringLiteral("+") : QStringLiteral("-"));
    };
    V->SetActiveDegree(QStringLiteral("B"));
    EXPECT_EQ(V->GetActiveSemesterID(0), QStringLiteral("B2L")) << "a degree counts from its last semester";
    EXPECT_EQ(V->ActiveSemesterIDCount(), 4);
    EXPECT_EQ(V->ActiveYearIDCount(), 2);
    Events.clear();
    V->SetActiveDegree(QStringLiteral("B"));
    // Activating the active degree again switches it off and on, and reports the degree alone, not
    // its years or semesters.
    EXPECT_EQ(Events, QStringList({"B-", "B+"}));
    V->SetActiveYear(QStringLiteral("B2"));
    EXPECT_EQ(V->GetActiveSemesterID(0), QStringLiteral("B2Z")) << "a year counts from its first";
    EXPECT_EQ(V->ActiveDegreeID(), QStringLiteral("B"));
    V->SetActiveSemester(QStringLiteral("N1L"));
    // Activation works upwards too: semester N1L makes its degree N the active one, and B loses
    // its mark.
    EXPECT_EQ(V->ActiveDegreeID(), QStringLiteral("N"));
    EXPECT_TRUE(V->DegreeInfo(1)->Actual);
    EXPECT_FALSE(V->DegreeInfo(0)->Actual);
    V->SetNoActiveHeader();
    EXPECT_FALSE(V->IsAnyHeaderActive());
    // An unknown ID raises here, unlike the credit sums, which answer 0 for an unknown semester.
    EXPECT_THROW(V->SetActiveYear(QStringLiteral("none")), EListError);
    // Deleting a degree takes its years and their semesters.
    V->DelDegree(QStringLiteral("B"));
    EXPECT_EQ(V->SemesterID(), QStringList({"N1Z", "N1L"}));
    EXPECT_EQ(V->YearID(), QStringList({"N1"}));
}

TEST(StudPlanGeometry, MetricsRangesAndFocus)
{
    {
        // A core font lower than 12 pixels: 12-pixel lines, both offsets the difference.
        TPlanHost H(700, 400, 96, 5.0);
        TTestStudPlanView *V = H.View;
        const TDisplayModeOptions *O = V->DisplayModeOptions_Normal();
        ASSERT_LT(O->FTxtHeight, 12);
        EXPECT_EQ(O->FLinHeight, 12);
        EXPECT_EQ(O->FTxtOffset1, 12 - O->FTxtHeight);
        EXPECT_EQ(O->FTxtOffset2, O->FTxtOffset1);
        EXPECT_EQ(O->FChkOffset, 0);
        // Two 12-pixel lines make 24, and the five single pixels bring the row to 29.
        EXPECT_EQ(O->FRowHeight, 1 + 1 + 1 + 1 + 1 + 24);
    }
    TPlanHost H;
    TTestStudPlanView *V = H.View;
    // Empty: no width, one row.
    EXPECT_EQ(V->GetXRange(), 0);
    EXPECT_EQ(V->RowCount(), 1);
    const TDisplayModeOptions *O = V->DisplayModeOptions_Normal();
    EXPECT_EQ(O->FColWidth, 150);
    EXPECT_GT(O->FLinHeight, 12);
    // Centres the 12-pixel check box in the line, rounding down: a 17-pixel line gives 2.
    EXPECT_EQ(O->FChkOffset, (O->FLinHeight - 12) / 2);
    // Mini mode: one line, the width from the font, credits offset included without a text.
    const TDisplayModeOptions *M = V->DisplayModeOptions_Mini();
    EXPECT_TRUE(M->FCreditsText.isEmpty());
    EXPECT_EQ(M->FRowHeight, 1 + 1 + 1 + 1 + M->FLinHeight);
    EXPECT_GT(M->FColWidth, 12 + M->FCreditsOffset);
    // A degree without years and a year without semesters each take a column.
    V->AddDegree(QStringLiteral("D1"), QStringLiteral("Bc."), 1);
    V->AddDegree(QStringLiteral("D2"), QStringLiteral("Mgr."), 2);
    V->AddYear(QStringLiteral("Y1"), QStringLiteral("D1"), QStringLiteral("1."), 1);
    V->AddYear(QStringLiteral("Y2"), QStringLiteral("D1"), QStringLiteral("2."), 2);
    V->AddSemester(QStringLiteral("S1"), QStringLiteral("Y1"), QStringLiteral("ZS"), 1);
    V->AddSemester(QStringLiteral("S2"), QStringLiteral("Y1"), QStringLiteral("LS"), 2);
    // The columns are S1, S2, the empty year Y2 and the empty degree D2: 4 * 150 = 600.
    EXPECT_EQ(V->GetXRange(), 4 * 150);
    for (int I = 0; I < 30; ++I)
        Subj(V, QStringLiteral("S1"), QStringLiteral("P%1").arg(I, 2, 10, QLatin1Char('0')), QStringLiteral("P"));
    Settle(V);
    EXPECT_EQ(V->RowCount(), 30);
    EXPECT_EQ(V->GetCellRect(1, 2), TRect(150, V->HeaderSY() + 2 * O->FRowHeight, 300, V->HeaderSY() + 3 * O->FRowHeight));
    EXPECT_EQ(V->GetCellRect(7, 0), TRect(0, 0, 0, 0));
    // Beyond the last row: the last row, scrolled into view; the same cell again does nothing.
    int Selects = 0;
    V->OnSelect = [&](TObject *) { ++Selects; };
    V->SetXYFocus(TPoint(5, 99));
    // The column is limited as well: 5 becomes 1, the last semester. Row 29 is allowed although S2
    // has no subjects, since the row count comes from the longest column.
    EXPECT_EQ(V->FocusedItemXY(), TPoint(1, 29));
    EXPECT_EQ(Selects, 1);
    const int DataH = V->ClientHeight() - V->HeaderSY();
    // The offset is negative when the rows overflow and puts the bottom of row 29 on the bottom
    // edge. With 300 pixels of data area and 35-pixel rows it would be 300 - 1050 = -750.
    EXPECT_EQ(V->VScrollPosition(), DataH - 30 * O->FRowHeight);
    V->SetXYFocus(TPoint(1, 29));
    EXPECT_EQ(Selects, 1);
    // Switching modes keeps both metrics and changes the line step and the range.
    V->SetMiniMode(true);
    EXPECT_EQ(V->GetYRange(), 30 * M->FRowHeight);
    // Writing an options object frees the one held before (the sanitizer would see a leak).
    V->SetDisplayModeOptions_Normal(new TDisplayModeOptionsNormal(V));
    // O now points to a freed object, so only its address may be compared. The new object was
    // created while the old one still existed, so the two addresses must differ.
    EXPECT_NE(V->DisplayModeOptions_Normal(), O);
}

// Options objects that count how often they are freed.
struct TCountedOptions : TDisplayModeOptionsNormal
{
    // The map is held by reference and written by the destructor, so it must outlive every object
    // that counts into it.
    TCountedOptions(TStudPlanView *AOwner, std::map<TCountedOptions *, int> &AFrees)
        : TDisplayModeOptionsNormal(AOwner), Frees(AFrees)
    {
    }
    ~TCountedOptions() override { ++Frees[this]; }
    std::map<TCountedOptions *, int> &Frees;
};

TEST(StudPlanGeometry, EveryOptionsObjectIsFreedOnceWhicheverSlotsHoldIt)
{
    // Each case writes objects A and B into slots (0 normal, 1 mini) in order; a slot never
    // written keeps the view's own object.
    struct TCase
    {
        const char *Name;
        // Slot number and object letter, replayed in this order.
        std::vector<std::pair<int, char>> Writes;
    };
    const TCase Cases[] = {
        {"one object in both slots", {{0, 'A'}, {1, 'A'}}},
        {"the normal object moved into the mini slot, then replaced", {{0, 'A'}, {1, 'A'}, {0, 'B'}}},
        {"the shared object replaced in both slots", {{0, 'A'}, {1, 'A'}, {0, 'B'}, {1, 'B'}}},
        {"the same object written twice", {{1, 'A'}, {1, 'A'}}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TPlanHost H;
        // The case uses its own view instead of H.View so that it can delete it and read the
        // counts while the map still exists. Frees is destroyed before H, so a view left to the
        // form would free its options into a dead map.
        auto *V = new TTestStudPlanView(H.Form.get());
        std::map<TCountedOptions *, int> Frees;
        auto *A = new TCountedOptions(V, Frees);
        auto *B = new TCountedOptions(V, Frees);
        // Tracks whether B was ever handed to the view; if not, the test still owns it.
        bool BUsed = false;
        for (auto [Slot, Which] : C.Writes) {
            TCountedOptions *O = Which == 'A' ? A : B;
            BUsed = BUsed || O == B;
            if (Slot == 0)
                V->SetDisplayModeOptions_Normal(O);
            else
                V->SetDisplayModeOptions_Mini(O);
            // The object just written is what the view holds, and nothing it still holds is gone.
            EXPECT_EQ(Slot == 0 ? V->DisplayModeOptions_Normal() : V->DisplayModeOptions_Mini(), O);
            // An object shared by both slots must survive the replacement of one. In the second
            // case A leaves the normal slot when B arrives, but the mini slot still holds it, so
            // its count stays 0.
            for (TDisplayModeOptions *Held : {V->DisplayModeOptions_Normal(), V->DisplayModeOptions_Mini()}) {
                // The comparison comes before the cast because a slot not yet written holds the
                // view's own object, which is not a TCountedOptions.
                if (Held == A || Held == B) {
                    EXPECT_EQ(Frees[static_cast<TCountedOptions *>(Held)], 0);
                }
            }
        }
        // Deleting the unused B also runs the counting destructor, so the final check expects 1
        // for B in every case.
        if (!BUsed)
            delete B;
        delete V;
        // A and B serve only as map keys here, since both objects are gone. A count of 0 would
        // mean a leak and 2 a double free. In the third case A goes with the fourth write and B
        // with the view.
        EXPECT_EQ(Frees[A], 1);
        EXPECT_EQ(Frees[B], 1);
    }
}

} // namespace
