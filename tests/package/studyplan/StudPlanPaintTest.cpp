// Painting of the study plan read back from the offscreen picture: colour routines, group
// captions, the focused subject, full groups, the drop bar and headers.
#include "StudPlanTestSupport.h"

using namespace StudPlanTest;

namespace {

TEST(StudPlanPaint, ColourRoutines)
{
    const struct
    {
        bool Per;
        TColor In;
        int P;
        TColor Out;
    } Cases[] = {
        {true, TColor(0xADDEFF), 120, TColor(0xCFFFFF)},
        {true, TColor(0xADDEFF), 100, TColor(0xADDEFF)},
        {true, TColor(0x808080), 70, TColor(0x595959)},
        {false, TColor(0xADDEFF), 50, TColor(0xD6EEFF)},
        {false, 0, 50, TColor(0x7F7F7F)},
        {false, TColor(0x123456), 100, TColor(0x123456)},
        {false, TColor(0x123456), 0, TColor(0xFFFFFF)},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(C.Per ? ColorPer(C.In, C.P) : ColorJas(C.In, C.P), C.Out) << std::hex << C.In << " " << std::dec << C.P;
}

TEST(StudPlanPaint, GroupCaptionsAndTheirEllipsis)
{
    TPlanHost H;
    TStudPlanView *V = H.View;
    const struct
    {
        TGroupWorkMode Mode;
        Variant MinP, MaxP, MinK, MaxK;
        const char *Text;
    } Cases[] = {
        {gwmLimitPredmety, 2, 3, 0, 0, "2-3 p."},
        {gwmLimitKredity, 0, 0, 10, Null(), "10-? kr."},
        {gwmLimitOneOfThem, 1, 2, 5, 10, "1-2 p. nebo 5-10 kr."},
        {gwmLimitBothOfThem, 1, 2, 5, 10, "1-2 p. a 5-10 kr."},
        {gwmLimitPredmety, Null(), Null(), 0, 0, "?-? p."},
    };
    for (const auto &C : Cases) {
        TGroupInfo G;
        G.WorkMode = C.Mode;
        G.MinPocetPredmetu = C.MinP;
        G.MaxPocetPredmetu = C.MaxP;
        G.MinPocetKreditu = C.MinK;
        G.MaxPocetKreditu = C.MaxK;
        EXPECT_EQ(V->GroupCaption(&G), QString::fromUtf8(C.Text));
    }
    TCanvas *Cv = V->Canvas();
    GetZpCore()->GetDPIInfo(V)->SetFontToCoreFont(Cv->Font());
    const QString Long = QStringLiteral("1-2 p. nebo 5-10 kr.");
    const QString Fit = TStudPlanView::FitGroupCaption(Cv, Long, 40);
    EXPECT_TRUE(Fit.endsWith(QStringLiteral("..."))) << Fit.toStdString();
    EXPECT_LE(Cv->TextWidth(Fit), 40);
    EXPECT_EQ(TStudPlanView::FitGroupCaption(Cv, QStringLiteral("2-3 p."), 400), QStringLiteral("2-3 p."));
}

// Year R with two semesters; group G (limit one subject) in the first, with a done subject when
// Full; a subject of no group under it.
void GroupPlan(TTestStudPlanView *V, bool Full)
{
    V->OnGroupGetInfo = [](TObject *, TGroupInfo *G) {
        G->MinPocetPredmetu = 1;
        G->MaxPocetPredmetu = 1;
    };
    V->AddYear(QStringLiteral("R"), QString(), QStringLiteral("1. ročník"), 1);
    V->AddSemester(QStringLiteral("S1"), QStringLiteral("R"), QStringLiteral("Zimní"), 1);
    V->AddSemester(QStringLiteral("S2"), QStringLiteral("R"), QStringLiteral("Letní"), 2);
    TItemInfo *A = Subj(V, QStringLiteral("S1"), QStringLiteral("AAA"), QStringLiteral("V"), QStringLiteral("G"));
    Subj(V, QStringLiteral("S1"), QStringLiteral("BBB"), QStringLiteral("V"), QStringLiteral("G"));
    Subj(V, QStringLiteral("S1"), QStringLiteral("ZZZ"), QStringLiteral("V"));
    if (Full)
        A->Stav = iisDYes;
    Settle(V);
}

TEST(StudPlanPaint, FullGroupsAreLightAndUnframed)
{
    for (bool Full : {false, true}) {
        TPlanHost H;
        TTestStudPlanView *V = H.View;
        TDisplayModeOptions *O = V->DisplayModeOptions_Normal();
        O->SetFrame(true);
        O->SetShowDoneLight(true);
        GroupPlan(V, Full);
        V->SetXYFocus(TPoint(1, 0));
        const QImage I = BaseTest::Grab(V);
        TVisibleIdx *Vis = nullptr;
        TGrpInfo *G = V->GetGrpInfo(0, 0, Vis);
        ASSERT_NE(G, nullptr);
        EXPECT_EQ(G->SkupinaJePlna(), Full);
        const TRect GR = V->GetGrpRect(V->GetCellRect(0, 0), *Vis, G, 0);
        const TColor PV = V->PVTypeToColor();
        const TColor Face = Full ? ColorJas(PV, 50) : PV;
        EXPECT_EQ(BaseTest::PixelAt(I, GR.Left + 2, GR.Bottom - 3), Face) << Full;
        // The frame: black for a group that takes subjects, none for a full one.
        EXPECT_EQ(BaseTest::PixelAt(I, GR.Left, GR.Top + GR.Height() / 2), Full ? Face : TColor(0)) << Full;
        // Its subjects: the box light and unframed too, the check box light.
        const TRect IR = V->GetItmRect(V->GetCellRect(0, 1));
        const TColor Box = V->PovinnostToColor(QStringLiteral(" "));
        EXPECT_EQ(BaseTest::PixelAt(I, IR.Left, IR.Bottom - 2), Full ? ColorJas(Box, 50) : TColor(0)) << Full;
        // The subject below the group keeps its frame.
        const TRect ZR = V->GetItmRect(V->GetCellRect(0, 2));
        EXPECT_EQ(BaseTest::PixelAt(I, ZR.Left, ZR.Bottom - 2), TColor(0));
    }
}

TEST(StudPlanPaint, FocusHeadersAndTheDropBar)
{
    TPlanHost H;
    TTestStudPlanView *V = H.View;
    GroupPlan(V, false);
    V->SetXYFocus(TPoint(0, 2));
    V->SetOptions(V->Options() | TStudPlanOptions{spoShowDropPosition});
    V->SetDropDestItem(TPoint(1, 1), nullptr);
    const QImage I = BaseTest::Grab(V);
    const TRect IR = V->GetItmRect(V->GetCellRect(0, 2));
    EXPECT_EQ(BaseTest::PixelAt(I, IR.Left + 1, IR.Bottom - 2), TColor(0xD77800));
    const TRect T = V->GetTxtRect(IR);
    int White = 0;
    for (int X = T.Left; X < T.Left + 30; ++X)
        for (int Y = T.Top; Y < T.Bottom; ++Y)
            White += BaseTest::PixelAt(I, X, Y) == clWhite;
    EXPECT_GT(White, 10) << "white text on the highlight";
    // The focused subject's check box: filled, without the dark outline.
    const TRect C = V->GetChkRect(T);
    EXPECT_NE(BaseTest::PixelAt(I, C.Left, C.Top + C.Height() / 2), TColor(0));
    // The drop bar at the boundary of rows 0 and 1 of the second column, across its margins.
    const TRect C0 = V->GetCellRect(1, 0);
    EXPECT_EQ(BaseTest::PixelAt(I, C0.Left + 1, C0.Bottom - 1), TColor(0));
    EXPECT_EQ(BaseTest::PixelAt(I, C0.Left + 1, C0.Top + 1), V->Colors()->BackgroundForData());
    // Headers: year over two semesters, the semester buttons side by side.
    EXPECT_EQ(V->YearInfo(0)->LastRect, TRect(0, 0, 300, V->HeaderButtonSY()));
    EXPECT_EQ(V->SemesterInfo(1)->LastRect, TRect(150, V->HeaderButtonSY(), 300, 2 * V->HeaderButtonSY()));
    // Beside the last button the header background.
    EXPECT_EQ(BaseTest::PixelAt(I, 400, 5), V->Colors()->BackgroundForHeader());
}

// A long abbreviation is shortened with "..." before the credits instead of running under them:
// the credits of its box read as those of a box with a short abbreviation, in both modes.
TEST(StudPlanPaint, ALongAbbreviationStopsShortOfTheCredits)
{
    for (const bool Mini : {false, true}) {
        TPlanHost H;
        TTestStudPlanView *V = H.View;
        V->AddSemester(QStringLiteral("S1"), QString(), QStringLiteral("Zimní"), 1);
        V->AddSemester(QStringLiteral("S2"), QString(), QStringLiteral("Letní"), 2);
        Subj(V, QStringLiteral("S1"), QStringLiteral("KIV/NEJDELSIZKRATKA"), QStringLiteral("V"), QStringLiteral("1"),
            QStringLiteral("120"));
        Subj(V, QStringLiteral("S2"), QStringLiteral("A"), QStringLiteral("V"), QStringLiteral("1"), QStringLiteral("120"));
        V->AddSemester(QStringLiteral("S3"), QString(), QStringLiteral("Zimní"), 3);
        Subj(V, QStringLiteral("S3"), QStringLiteral("Z"), QStringLiteral("V"));
        V->SetMiniMode(Mini);
        Settle(V);
        V->SetXYFocus(TPoint(2, 0));
        const QImage I = BaseTest::Grab(V);
        TCanvas *Cv = V->Canvas();
        GetZpCore()->GetDPIInfo(V)->SetFontToCoreFont(Cv->Font());
        const TDisplayModeOptions *O = V->Current();
        const TRect T0 = V->GetTxtRect(V->GetItmRect(V->GetCellRect(0, 0)));
        const TRect T1 = V->GetTxtRect(V->GetItmRect(V->GetCellRect(1, 0)));
        const int CreditsRight = V->GetChkRect(T0).Left - O->CreditsOffset();
        const int CreditsLeft = CreditsRight - Cv->TextWidth(QStringLiteral("120") + O->CreditsText());
        ASSERT_GT(CreditsLeft, T0.Left + 20);
        int Differ = 0, Ink = 0;
        for (int Y = T0.Top; Y < T0.Top + O->FLinHeight; ++Y) {
            for (int X = CreditsLeft - 3; X < CreditsRight; ++X)
                Differ += BaseTest::PixelAt(I, X, Y) != BaseTest::PixelAt(I, X - T0.Left + T1.Left, Y);
            for (int X = T0.Left; X < T0.Left + 20; ++X) {
                const TColor P = BaseTest::PixelAt(I, X, Y);
                Ink += (P & 0xFF) < 0x80 && ((P >> 8) & 0xFF) < 0x80 && ((P >> 16) & 0xFF) < 0x80;
            }
        }
        EXPECT_EQ(Differ, 0) << (Mini ? "mini" : "normal");
        EXPECT_GT(Ink, 10) << "the abbreviation's start is drawn";
    }
}

// A header caption wider than its button is shortened with "..." and keeps a margin on both
// sides, instead of being centred and cut at both ends; a caption that fits stays whole.
TEST(StudPlanPaint, ALongHeaderCaptionEndsInDotsInsideItsButton)
{
    for (const int DPI : {96, 144}) {
        TPlanHost H(700, 300, DPI);
        TTestStudPlanView *V = H.View;
        V->AddSemester(QStringLiteral("S1"), QString(), QStringLiteral("Zimní semestr akademického roku 2025/2026"), 1);
        V->AddSemester(QStringLiteral("S2"), QString(), QStringLiteral("Letní"), 2);
        Subj(V, QStringLiteral("S1"), QStringLiteral("A"), QStringLiteral("V"));
        Settle(V);
        const QImage I = BaseTest::Grab(V);
        auto DarkIn = [&](const TRect &R, int X0, int X1) {
            int N = 0;
            for (int X = X0; X <= X1; ++X)
                for (int Y = R.Top + 2; Y < R.Bottom - 2; ++Y) {
                    const TColor P = BaseTest::PixelAt(I, X, Y);
                    N += (P & 0xFF) < 0x80 && ((P >> 8) & 0xFF) < 0x80 && ((P >> 16) & 0xFF) < 0x80;
                }
            return N;
        };
        const TRect Long = V->SemesterInfo(0)->LastRect;
        EXPECT_EQ(DarkIn(Long, Long.Left + 1, Long.Left + 2), 0) << DPI;
        EXPECT_EQ(DarkIn(Long, Long.Right - 3, Long.Right - 2), 0) << DPI;
        EXPECT_GT(DarkIn(Long, Long.Left + 3, Long.Right - 4), 20) << DPI;
        // "Letní" fits: drawn as it is, centred.
        const TRect Short = V->SemesterInfo(1)->LastRect;
        TCanvas *Cv = V->Canvas();
        GetZpCore()->GetDPIInfo(V)->SetFontToCoreFont(Cv->Font());
        const int W = Cv->TextWidth(QStringLiteral("Letní"));
        const int X = Short.Left + (Short.Width() - W) / 2;
        EXPECT_GT(DarkIn(Short, X, X + W - 1), 10) << DPI;
        EXPECT_EQ(DarkIn(Short, Short.Left + 1, X - 2), 0) << DPI;
    }
}

} // namespace
