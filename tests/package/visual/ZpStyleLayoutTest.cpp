// Region layout of captions and icons, and the size a control needs.
#include "StyleTestSupport.h"
#include "ZpStripGenerator.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace StyleTest;

namespace {

// Gives each test a fresh core and a 400 x 300 parent with one button and one check box. Painters
// are created directly on these controls, so layout is checked from the computed regions without
// painting.
class StyleLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreshCore();
        Parent = std::make_unique<TStyledControl>();
        Parent->SetBounds(0, 0, 400, 300);
        Button = new TZpImBtn(Parent.get());
        Button->SetParent(Parent.get());
        Check = new TZpCheckBox(Parent.get());
        Check->SetParent(Parent.get());
        for (int DPI : {96, 144}) {
            TZpDPIInfo *E = GetZpCore()->GetDPIInfoForDPI(DPI);
            E->GetCoreZpImageList(ilt16, true)->LoadFromImage(MakePlaceholderStrip(E->GetDPIpix(16), 40));
        }
    }
    void TearDown() override
    {
        // The controls go before the core. Captions and painters are locals of the test bodies, so
        // they are already gone by now.
        Parent.reset();
        FreeZpCore();
    }
    template <class P>
    std::unique_ptr<TZpStyleComponent> Painter(TStyledControl *Control, int W, int H)
    {
        // The geometry is told twice, to the control and to the painter, and the two must agree.
        // The parent's 400 x 300 repeats SetUp and the zero point (10, 20) repeats these bounds;
        // auto-size uses them to find the room left up to the parent's edge.
        Control->SetBounds(10, 20, W, H);
        std::unique_ptr<TZpStyleComponent> R(TZpStyleComponentClass::Of<P>().Create(
            Control, nullptr, Rect(0, 0, W, H), nullptr, {}, {}, clNone, 0));
        R->SetControlActualWidth(W);
        R->SetControlActualHeight(H);
        R->SetControlParentWidth(400);
        R->SetControlParentHeight(300);
        R->SetControlZeroPointInParent({10, 20});
        return R;
    }
    // A painter of class P with the two captions, laid out.
    template <class P>
    std::unique_ptr<TZpStyleComponent> Laid(TStyledControl *Control, int W, int H, TZpCaptionedComponentCaption *C1,
        TZpCaptionedComponentCaption *C2, bool CalcSize)
    {
        auto R = Painter<P>(Control, W, H);
        R->SetControlCaptionInfo1(C1);
        R->SetControlCaptionInfo2(C2);
        // The regions are computed from what is set at this moment, so the captions have to come
        // first. CalcSize also asks for the new size, which tests read through ControlNewWidth and
        // ControlNewHeight. The painter gets plain pointers, so the caller keeps the captions
        // alive.
        R->PrepareAllRegions(CalcSize);
        return R;
    }
    template <class C>
    std::unique_ptr<TZpCaptionedComponentCaption> Caption(TStyledControl *Owner, const QString &Text)
    {
        auto Result = std::make_unique<C>(Owner, Owner);
        Result->CaptionText()->SetValue(Text);
        return Result;
    }
    std::unique_ptr<TStyledControl> Parent;
    TZpImBtn *Button = nullptr;
    TZpCheckBox *Check = nullptr;
};

} // namespace

TEST_F(StyleLayout, ALeftIconPutsTheCaptionAfterItAndItsSpace)
{
    for (auto [DPI, Gap] : {std::pair{96, 4}, std::pair{144, 6}}) {
        Button->DPIEntry = GetZpCore()->GetDPIInfoForDPI(DPI);
        auto C1 = Caption<TZpCaptionedComponentCaptionWWfAl>(Button, "Uložit");
        auto P = Painter<TZpStyleComponentButtonBasic>(Button, 160, 40);
        P->SetControlCaptionInfo1(C1.get());
        P->SetControlImageIndex1(3);
        P->PrepareAllRegions(false);
        const int IconW = Button->DPIEntry->GetDPIpix(16);
        // The border of 5 does not grow with the DPI, so the client height is 30 in both cases.
        // The icon's top is 5 + (30 - 16) / 2 = 12 at 96 DPI and 5 + (30 - 24) / 2 = 8 at 144.
        EXPECT_EQ(P->ControlImagePos1(), TPoint(5, 5 + (30 - IconW) / 2)) << DPI;
        EXPECT_EQ(P->ControlCaptionRect1().Left - P->ControlImagePos1().X, IconW + Gap) << DPI;
        // The needed width counts the icon, its space and the caption.
        EXPECT_EQ(P->GetMinimalSXWithCaptionsAndIcons(),
            10 + IconW + Gap + C1->NeededRectFor(Rect(0, 0, 1000, 100)).Width())
            << DPI;
    }
}

TEST_F(StyleLayout, IconLayoutsAndTheCentredIcon)
{
    struct TCase
    {
        TZpButtonLayout Layout;
        TPoint Pos;
        TRect Caption; // region of a left-aligned, top-aligned one-line caption "x"
    };
    // Client area (5, 5, 115, 55), icon 16 x 16, space 4.
    auto P = Painter<TZpStyleComponentButtonBasic>(Button, 120, 60);
    auto C1 = Caption<TZpCaptionedComponentCaptionWWfAlAVt>(Button, "x");
    // The text size is measured and not written down, so the expected regions hold with whatever
    // font the machine has.
    const int H = C1->NeededRectFor(Rect(0, 0, 100, 100)).Height();
    const int W = C1->NeededRectFor(Rect(0, 0, 100, 100)).Width();
    // The positions follow from the client area: right is 115 - 16 = 99, bottom 55 - 16 = 39,
    // centred across 5 + (110 - 16) / 2 = 52, centred down 5 + (50 - 16) / 2 = 22. A caption after
    // a left or top icon starts at 5 + 16 + 4 = 25; with the icon on the right or at the bottom it
    // stays at 5.
    const TCase Cases[] = {
        {blGlyphLeft, {5, 22}, {25, 5, 25 + W, 5 + H}},
        {blGlyphRight, {99, 22}, {5, 5, 5 + W, 5 + H}},
        {blGlyphTop, {52, 5}, {5, 25, 5 + W, 25 + H}},
        {blGlyphBottom, {52, 39}, {5, 5, 5 + W, 5 + H}},
        {blGlyphLeftTop, {5, 5}, {25, 5, 25 + W, 5 + H}},
        {blGlyphLeftBottom, {5, 39}, {25, 5, 25 + W, 5 + H}},
        {blGlyphRightTop, {99, 5}, {5, 5, 5 + W, 5 + H}},
        {blGlyphRightBottom, {99, 39}, {5, 5, 5 + W, 5 + H}},
    };
    P->SetControlCaptionInfo1(C1.get());
    P->SetControlImageIndex1(1);
    for (const TCase &C : Cases) {
        P->SetControlImageLayout1(C.Layout);
        // One painter serves all the layouts, so the regions must be computed anew after each
        // change.
        P->PrepareAllRegions(false);
        EXPECT_EQ(P->ControlImagePos1(), C.Pos) << C.Layout;
        EXPECT_EQ(P->ControlCaptionRect1(), C.Caption) << C.Layout;
    }
    // Without captions a centrable icon sits in the middle and adds its size only when allowed.
    P->SetControlCaptionInfo1(nullptr);
    P->SetControlCanCenterImage1(true);
    P->SetControlImageLayout1(blGlyphLeft);
    P->PrepareAllRegions(true);
    EXPECT_EQ(P->ControlImagePos1(), TPoint(52, 22));
    EXPECT_EQ(P->ControlNewWidth(), 10 + 16);
    // The icon stays centred but no longer counts towards the size, so only the two borders of 5
    // remain in each direction.
    P->SetControlImageCanLimitSizeWhenCentered1(false);
    P->PrepareAllRegions(true);
    EXPECT_EQ(P->ControlNewWidth(), 10);
    EXPECT_EQ(P->ControlNewHeight(), 10);
    // Icon 2 comes from the core list with its own layout.
    P->SetControlImageIndex2(2);
    P->PrepareAllRegions(false);
    EXPECT_EQ(P->ControlImagePos2(), TPoint(99, 5));
}

TEST_F(StyleLayout, TwoCentredCaptionsStackTwoPixelsApart)
{
    auto C1 = Caption<TZpCaptionedComponentCaptionWWtAcTEe>(Button, "Uložit");
    auto C2 = Caption<TZpCaptionedComponentCaptionWWtAcTEe>(Button, "Ctrl+S");
    auto P = Laid<TZpStyleComponentButtonBasic>(Button, 120, 60, C1.get(), C2.get(), true);
    const TRect R1 = P->ControlCaptionRect1(), R2 = P->ControlCaptionRect2();
    const int H1 = R1.Height(), H2 = R2.Height();
    EXPECT_EQ(R2.Top - R1.Bottom, 2);
    EXPECT_EQ(R1.Top - 5, (50 - H1 - H2 - 2) / 2);
    // One pixel of difference is allowed, as an odd remainder cannot be split evenly between the
    // two sides.
    EXPECT_LE(std::abs((R1.Left - 5) - (115 - R1.Right)), 1);
    EXPECT_LE(std::abs((R2.Left - 5) - (115 - R2.Right)), 1);
    EXPECT_EQ(P->ControlNewHeight(), 10 + H1 + H2 + 2);
    // Too low for both: caption 2 keeps its height at the bottom, caption 1 gets the rest.
    auto Low = Laid<TZpStyleComponentButtonBasic>(Button, 120, 10 + H2 + 6, C1.get(), C2.get(), false);
    EXPECT_EQ(Low->ControlCaptionRect2(), Rect(R2.Left, 5 + 6, R2.Right, 5 + 6 + H2));
    EXPECT_EQ(Low->ControlCaptionRect1().Top, 5);
    EXPECT_EQ(Low->ControlCaptionRect1().Bottom, 5 + 6 - 2);
}

TEST_F(StyleLayout, TheCheckBoxPairSitsAtBothEdgesThenFlushRight)
{
    auto C1 = Caption<TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf>(Check, "Popisek");
    auto C2 = Caption<TZpCaptionedComponentCaptionWWtArAVtTEeRGNf>(Check, "123");
    const int W1 = C1->NeededRectFor(Rect(0, 0, 1000, 100)).Width();
    const int W2 = C2->NeededRectFor(Rect(0, 0, 1000, 100)).Width();
    auto Layout = [&](int Width) {
        auto P = Laid<TZpStyleComponentCheckBoxBasic>(Check, Width, 24, C1.get(), C2.get(), false);
        return std::pair{P->ControlCaptionRect1(), P->ControlCaptionRect2()};
    };
    // Client area from 13 + 4 + 2 = 19 to Width - 2.
    auto [A1, A2] = Layout(200);
    EXPECT_EQ(A1, Rect(19, 2, 19 + W1, 2 + A1.Height()));
    EXPECT_EQ(A2.Right, 198);
    EXPECT_EQ(A2.Left, 198 - W2);
    // The sum is the left edge 19, both captions, the space of 2 and the right border of 2, less
    // 10 pixels. Caption 2 keeps its full width at the right edge, so the whole shortage falls on
    // caption 1.
    const int Narrow = 19 + W1 + W2 + 2 - 10 + 2;
    auto [B1, B2] = Layout(Narrow);
    EXPECT_EQ(B2, Rect(Narrow - 2 - W2, 2, Narrow - 2, 2 + B2.Height()));
    EXPECT_EQ(B1.Right, B2.Left - 2);
    EXPECT_EQ(B1.Left, 19); // clamped: its left part is cut
    EXPECT_EQ(B1.Width(), W1 - 10);
}

TEST_F(StyleLayout, AutoSizeKindsFollowTheAlignment)
{
    // An alignment that already fixes a dimension takes it out of the auto-size: left and right
    // fix the height, top and bottom the width, client both. So asBoth with alLeft leaves
    // asHorizontal, and asVertical with alLeft leaves nothing.
    const struct
    {
        TAutoSizeType Kind;
        TAlign Align;
        TAutoSizeType Lowered;
    } Cases[] = {
        {asVertical, alLeft, asNone}, {asVertical, alRight, asNone}, {asVertical, alClient, asNone},
        {asVertical, alTop, asVertical}, {asHorizontal, alTop, asNone}, {asHorizontal, alBottom, asNone},
        {asHorizontal, alClient, asNone}, {asHorizontal, alLeft, asHorizontal}, {asBoth, alClient, asNone},
        {asBoth, alLeft, asHorizontal}, {asBoth, alRight, asHorizontal}, {asBoth, alTop, asVertical},
        {asBoth, alBottom, asVertical}, {asBoth, alNone, asBoth},
    };
    auto C1 = Caption<TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf>(Check, "Souhlasím s podmínkami");
    for (const auto &C : Cases) {
        auto P = Painter<TZpStyleComponentCheckBoxBasic>(Check, 60, 20);
        P->SetControlCaptionInfo1(C1.get());
        P->SetControlAutoSizeType(C.Kind);
        P->SetControlAlign(C.Align);
        // The call has to come before the check of the kind, since it is what lowers the kind
        // stored in the painter. The answer itself is checked only for asNone, where no size may
        // be asked for; otherwise it depends on the measured text.
        const bool Needed = P->AutosizeNeeded();
        EXPECT_EQ(P->ControlAutoSizeType(), C.Lowered) << C.Kind << "/" << C.Align;
        if (C.Lowered == asNone) {
            EXPECT_FALSE(Needed);
        }
    }
}

TEST_F(StyleLayout, AutoSizeMeasuresInTheRoomItMayTake)
{
    auto C1 = Caption<TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf>(Check, "Souhlasím se všemi podmínkami");
    const TRect Whole = C1->NeededRectFor(Rect(0, 0, 1000, 100));
    // Free to grow: the caption is measured up to the parent's edge and fits on one line; the
    // size taken holds the mark, its space and the caption, and is stable.
    auto P = Painter<TZpStyleComponentCheckBoxBasic>(Check, 60, 20);
    P->SetControlCaptionInfo1(C1.get());
    P->SetControlAutoSizeType(asBoth);
    ASSERT_TRUE(P->AutosizeNeeded());
    // 13 for the mark, 4 for its space and 2 for the border on either side. The height has only
    // the two borders of 2 on top of the text.
    EXPECT_EQ(P->ControlNewWidth(), 13 + 4 + 4 + Whole.Width());
    EXPECT_EQ(P->ControlNewHeight(), 4 + Whole.Height());
    const int W = P->ControlNewWidth(), H = P->ControlNewHeight();
    auto Again = Painter<TZpStyleComponentCheckBoxBasic>(Check, W, H);
    Again->SetControlCaptionInfo1(C1.get());
    Again->SetControlAutoSizeType(asBoth);
    // Measuring again at the size just given must ask for no change, or auto-size would keep
    // resizing the control.
    EXPECT_FALSE(Again->AutosizeNeeded());
    EXPECT_EQ(Again->ControlCaptionRect1().Width(), Whole.Width());
    // Aligned left with horizontal auto-size: measured in its current width (it wraps).
    auto Left = Painter<TZpStyleComponentCheckBoxBasic>(Check, 100, 20);
    Left->SetControlCaptionInfo1(C1.get());
    Left->SetControlAutoSizeType(asHorizontal);
    Left->SetControlAlign(alLeft);
    Left->AutosizeNeeded();
    EXPECT_LE(Left->ControlNewWidth(), 100);
    EXPECT_EQ(Left->ControlNewHeight(), 20);
}

TEST_F(StyleLayout, OneCentredCaptionBesideOneAtTheTopNeedsRoomToStayClear)
{
    auto C1 = Caption<TZpCaptionedComponentCaptionWWfAc>(Button, "Střed");
    auto C2 = Caption<TZpCaptionedComponentCaptionWWfArAVtTEe>(Button, "3");
    auto P = Laid<TZpStyleComponentButtonBasic>(Button, 120, 200, C1.get(), C2.get(), true);
    const int H1 = P->ControlCaptionRect1().Height(), H2 = P->ControlCaptionRect2().Height();
    // The collision threshold of a centred caption 1: H1 + 2 H2 + 2.
    EXPECT_EQ(P->ControlNewHeight(), 10 + H1 + 2 * H2 + 2);
    auto Fit = Laid<TZpStyleComponentButtonBasic>(Button, 120, P->ControlNewHeight(), C1.get(), C2.get(), false);
    EXPECT_GE(Fit->ControlCaptionRect1().Top, Fit->ControlCaptionRect2().Bottom);
}

TEST_F(StyleLayout, VerticalAlignmentsOutsideTheirEnumerationAreInternalErrors)
{
    // (Every value a horizontal alignment can hold is one of its four.)
    for (auto [Which, Text] : {std::pair{2, "Internal error 201203290851 !"}, std::pair{1, "Internal error 201203291253 !"}}) {
        // Both captions are made anew in each pass, so just the one named by Which carries the bad
        // value 3 and the message tells which of the two was rejected.
        auto C1 = Caption<TZpCaptionedComponentCaptionWWfAl>(Button, "a");
        auto C2 = Caption<TZpCaptionedComponentCaptionWWfAl>(Button, "b");
        (Which == 1 ? C1 : C2)->SetAlignmentVert(TAlignmentVert(3));
        try {
            Laid<TZpStyleComponentButtonBasic>(Button, 120, 30, C1.get(), C2.get(), false);
            // Reached only when the layout came back without throwing, so a value that is quietly
            // accepted fails the test too.
            ADD_FAILURE() << Text;
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message, Text);
        }
    }
}
