// The basic style set: the cells each painter family picks by state, its frame measures, the
// check and radio marks, the panels, and the sheets the build paints.
#include "StyleTestSupport.h"
#include "ZpStripGenerator.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <functional>

using namespace StyleTest;

namespace {

using TSetup = std::function<void(TZpStyleComponent &)>;

// A sheet whose cells are even faces of colours that name them: cell k at x = Origin + Step k.
std::unique_ptr<TBitmap32> CellColourSheet(int W, int H, int Origin, int Step, int CellW)
{
    auto Sheet = std::make_unique<TBitmap32>(W, H);
    Sheet->Clear(0);
    // Eight cells, as in the button sheets: with step 66 and width 64 the last one starts at 462
    // and ends at 526, the full sheet width. Because each cell is a single colour, a sampled pixel
    // tells which cell it was cut from, whatever slice or stretching was used.
    for (int k = 0; k < 8; ++k)
        Sheet->FillRect(Bounds(Origin + Step * k, 0, CellW, H), Color32(10 + 30 * k, 200 - 20 * k, 90, 255));
    return Sheet;
}

// The expected colour of cell k. It repeats the formula used in CellColourSheet, so the two must
// change together. Cell 3, for example, is (100, 140, 90).
QRgb CellColour(int k)
{
    return Color32(10 + 30 * k, 200 - 20 * k, 90, 255);
}

// Gives each test a shown form with a button, a tab strip holding one tab, and a check box. The
// state setters leave records in the core, so a test that runs several cases on one object clears
// them in between.
class StyleCells : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreshCore();
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(40, 30, 400, 300);
        // The green that later pixel checks read as 0xFF00C000, meaning nothing was painted there.
        // TColor keeps red in its low byte, but with red and blue both zero the number reads the
        // same in either order.
        Form->SetColor(TColor(0x00C000));
        Button = Make<TZpImBtn>(10, 10, 120, 28);
        Strip = Make<TZpCoolTabs>(10, 60, 300, 30);
        Check = Make<TZpCheckBox>(10, 100, 160, 24);
        Form->Show();
        Tabs = std::make_unique<TTabCollection>(Strip);
        Tab = Tabs->Add();
        // Fills the 16-pixel list with numbered cells, so a pixel of a drawn glyph gives away its
        // image index.
        GetZpCore()->GetDPIInfo(Button)->GetCoreZpImageList(ilt16, true)->LoadFromImage(MakePlaceholderStrip(16));
    }
    void TearDown() override
    {
        // The collection was built on Strip, which the form owns, so it goes before the form. The
        // style caches go last; several tests put their own sheets there under the real sheet
        // names, and the next test must not find them.
        Tabs.reset();
        Form.reset();
        FreeZpCore();
        TZpStyleComponent::FreeStyleCaches();
    }
    template <class T>
    T *Make(int X, int Y, int W, int H)
    {
        // The form is both owner and parent, so the raw pointer returned must not be deleted by
        // the test and is dead once Form is reset.
        auto *C = new T(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(X, Y, W, H);
        return C;
    }
    // A painter of Class for Drawn in its window, the mouse inside it or far away.
    template <class P>
    std::unique_ptr<P> Painter(TObject *Drawn, TWinControl *Window, bool Inside, const TSetup &Setup = {})
    {
        // The same point is passed in screen and in client coordinates. The far point lies outside
        // the paint rectangle, so the painter cannot count as hot.
        const TPoint Mouse = Inside ? TPoint(5, 5) : TPoint(-50, -50);
        const TRect R = Rect(0, 0, Window->Width(), Window->Height());
        // Create returns a base pointer that the caller owns, and the cast is right because the
        // class was taken from P itself. There is no canvas, as these painters are only asked for
        // measures and cells.
        std::unique_ptr<P> Result(static_cast<P *>(TZpStyleComponentClass::Of<P>().Create(
            Drawn, Drawn, R, nullptr, Window->ClientToScreen(Mouse), Mouse, clNone, 0)));
        // Calling an empty std::function would throw, and cases such as "hot" pass none. The setup
        // runs after construction, before any offset is asked for.
        if (Setup)
            Setup(*Result);
        return Result;
    }

    std::unique_ptr<TForm> Form;
    TZpImBtn *Button = nullptr;
    TZpCoolTabs *Strip = nullptr;
    TZpCheckBox *Check = nullptr;
    std::unique_ptr<TTabCollection> Tabs;
    TCollectionItem *Tab = nullptr;
};

// One state and the cell x expected from three painters. Buttons step by 66 from 0, Basic tabs by
// 66 from 3, and Windows tabs by 132 from 18, so cell 5 is at 330, 333 and 678.
struct TCellCase
{
    const char *Name;
    TSetup Setup;
    bool Inside;
    int Button;   // button x
    int Tab;      // Basic tab x (-1: not asked)
    int Windows;  // Windows tab x
};

// Brings the painter into the lit half of the blink. If the core's phase is off, one timer step is
// run by hand, so the case does not depend on when a real timer fires.
void Blinking(TZpStyleComponent &P)
{
    P.SetControlIsBlinking(true);
    if (!GetZpCore()->BlinkState())
        GetZpCore()->TimerProcStyle(nullptr);
}

} // namespace

// Also fixes which state wins when several apply: disabled and not visible beat the mouse, and the
// mouse beats default. A tab has no default look of its own here; where the button takes 132, the
// tabs take their normal cell.
TEST_F(StyleCells, CellsByState)
{
    const TCellCase Cases[] = {
        {"not visible", [](TZpStyleComponent &P) { P.SetControlIsVisible(false); }, true, 462, 465, 942},
        {"disabled", [](TZpStyleComponent &P) { P.SetControlIsEnabled(false); }, true, 330, 333, 678},
        {"read-only", [](TZpStyleComponent &P) { P.SetControlIsReadOnly(true); }, false, 330, 333, 678},
        {"pressed inside", [](TZpStyleComponent &P) { P.SetControlIsPressed(true); }, true, 0, 3, 18},
        {"pressed outside", [](TZpStyleComponent &P) { P.SetControlIsPressed(true); }, false, 198, 201, 150},
        {"down", [](TZpStyleComponent &P) { P.SetButtonIsDown(true); }, false, 396, 399, 810},
        {"default", [](TZpStyleComponent &P) { P.SetControlIsDefault(true); }, false, 132, 267, 282},
        {"default, blink phase",
            [](TZpStyleComponent &P) {
                P.SetControlIsDefault(true);
                // In this phase the button has a cell of its own at 66, while both tab painters
                // reuse the cell they show when hot.
                Blinking(P);
            },
            false, 66, 201, 150},
        {"default under the mouse", [](TZpStyleComponent &P) { P.SetControlIsDefault(true); }, true, 198, 201, 150},
        {"default, another control focused",
            [](TZpStyleComponent &P) {
                P.SetControlIsDefault(true);
                // Any object other than the drawn one will do as the focused one, so the core
                // itself is used. The default button then falls back to its normal cell, 264
                // instead of 132.
                GetZpCore()->SetObjFocused(GetZpCore());
            },
            false, 264, 267, 282},
        {"focused, mouse elsewhere", [](TZpStyleComponent &P) { P.SetControlIsFocusedOnForeground(true); }, false, 132,
            267, 282},
        {"hot", {}, true, 198, 201, 150},
        {"normal", {}, false, 264, 267, 282},
    };
    for (const TCellCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        {
            // The inner block ends the painter's life before the button's records are removed
            // below. The tab painters are temporaries and are gone at the end of their own
            // statement.
            auto P = Painter<TZpStyleComponentButtonBasic>(Button, Button, C.Inside, C.Setup);
            EXPECT_EQ(P->CalcOffset(cZpNineSlices), C.Button);
            // The core knows the button under the mouse while it is there.
            EXPECT_EQ(GetZpCore()->ObjWithMouseIn() == Button, C.Inside);
        }
        // Default, blinking and mouse records outlive the painter, so they are removed before the
        // next painter or case. The focus is cleared separately because one case gives it to the
        // core, not to the drawn object.
        GetZpCore()->RemoveFromStructures(Button);
        GetZpCore()->SetObjFocused(nullptr);
        EXPECT_EQ(Painter<TZpStyleComponentCTabBasic>(Tab, Strip, C.Inside, C.Setup)->CalcOffset(cZpNineSlices), C.Tab);
        GetZpCore()->RemoveFromStructures(Tab);
        GetZpCore()->SetObjFocused(nullptr);
        EXPECT_EQ(Painter<TZpStyleComponentCTabWindows>(Tab, Strip, C.Inside, C.Setup)->CalcOffset(cZpNineSlices),
            C.Windows);
        GetZpCore()->RemoveFromStructures(Tab);
        GetZpCore()->SetObjFocused(nullptr);
    }
}

// The drop-down part adds its width to the right frame: 16 for the image plus 3 gives 19, and 5 +
// 19 = 24. The focus rectangle stops short of it, at 120 - 3 - 19 = 98.
TEST_F(StyleCells, ButtonFramesAndTheDropDownPart)
{
    auto P = Painter<TZpStyleComponentButtonBasic>(Button, Button, false);
    EXPECT_EQ(P->GetSXc(), 0);
    EXPECT_EQ(P->GetSX1(), 5);
    EXPECT_EQ(P->GetSX3(), 5);
    P->SetButtonStyle(absComboDropDown);
    EXPECT_EQ(P->GetSXc(), 19);
    EXPECT_EQ(P->GetSX3(), 24);
    EXPECT_EQ(P->GetFocusRect(), Rect(3, 3, 98, 25));
    P->SetButtonStyle(absDropDown);
    EXPECT_EQ(P->GetSXc(), 16);
    // Without a tab stop the frame shrinks from 5 to 2, and the right side becomes 2 + 16 = 18.
    P->SetControlHasTabStopWanted(false);
    EXPECT_EQ(P->GetSX1(), 2);
    EXPECT_EQ(P->GetSY3(), 2);
    EXPECT_EQ(P->GetSX3(), 18);
    // At 144 DPI the 16-pixel list has 24-pixel images.
    Button->DPIEntry = GetZpCore()->GetDPIInfoForDPI(144);
    auto Q = Painter<TZpStyleComponentButtonBasic>(Button, Button, false);
    Q->SetButtonStyle(absComboDropDown);
    // Only the image grows with the DPI: 24 + 3 = 27.
    EXPECT_EQ(Q->GetSXc(), 27);

    // The split button draws image 359 of the 16-pixel list at its right, vertically centred.
    Button->DPIEntry = nullptr;
    const QImage Img = PaintWith(TZpStyleComponentClass::Of<TZpStyleComponentButtonBasic>(), Button,
        Rect(0, 0, 120, 28), [](TZpStyleComponent &B) { B.SetButtonStyle(absComboDropDown); }).Image;
    // The glyph starts at x 101 and y 6, since (28 - 16) / 2 = 6. The sample is 8 right and 4 down
    // in it, above the printed index, so it hits plain fill. For image 359 that fill is red 103,
    // green 0x70, blue 0xC0.
    EXPECT_EQ(At(Img, 120 - 16 - 3 + 8, 6 + 4), PlaceholderColor(cZpDropDownArrowImage) | 0xFF000000u);
}

TEST_F(StyleCells, ASplitButtonShowsItsPressedHalf)
{
    // Stored under the real sheet name, so the button painter cuts its slices from these coloured
    // cells.
    TZpStyleComponent::SetCachedStyleBMP32(cZpStyleButton, CellColourSheet(526, 64, 0, 66, 64));
    const TZpStyleComponentParts DropDownPart{cpTR, cpR, cpBR, cpDivider, cpC2};
    const QImage Img = PaintWith(TZpStyleComponentClass::Of<TZpStyleComponentButtonBasic>(), Button,
        Rect(0, 0, 120, 28), [&](TZpStyleComponent &B) {
            B.SetButtonStyle(absComboDropDown);
            // The mouse at x 110 is over the drop-down part, which takes the rightmost 24 pixels.
            // Only that half is pressed, and the other half must still look hot.
            B.SetControlPressedParts(DropDownPart);
        }, {110, 5}).Image;
    EXPECT_EQ(At(Img, 20, 14), CellColour(3));   // the left part: hot
    // The samples at x 103 and 118 avoid the arrow image, which covers x 101 to 116 and y 6 to 21.
    EXPECT_EQ(At(Img, 103, 3), CellColour(0));   // the second centre: pressed
    EXPECT_EQ(At(Img, 118, 14), CellColour(0));  // the right column: pressed
    // Pressed on the left part: the left part pressed, the right column hot.
    const QImage Left = PaintWith(TZpStyleComponentClass::Of<TZpStyleComponentButtonBasic>(), Button,
        Rect(0, 0, 120, 28), [&](TZpStyleComponent &B) {
            B.SetButtonStyle(absComboDropDown);
            // The complement of the set above: the six slices left of the divider, with the mouse
            // at x 20 among them.
            B.SetControlPressedParts({cpTL, cpT, cpL, cpC, cpBL, cpB});
        }, {20, 5}).Image;
    EXPECT_EQ(At(Left, 20, 14), CellColour(0));
    EXPECT_EQ(At(Left, 118, 14), CellColour(3));
    EXPECT_EQ(At(Left, 103, 3), CellColour(3));
}

TEST_F(StyleCells, TimerButtonsTakeTheDividerColumnAndTheSecondCentre)
{
    auto Sheet = std::make_unique<TBitmap32>(526, 64);
    Sheet->Clear(0);
    // Only the normal cell, at 264, is coloured: red in its 3-pixel divider column and blue in the
    // second centre beside it. A slice taken from elsewhere would show neither colour.
    Sheet->FillRect(Rect(264 + 47, 0, 264 + 50, 64), Color32(255, 0, 0, 255));
    Sheet->FillRect(Rect(264 + 50, 0, 264 + 61, 64), Color32(0, 0, 255, 255));
    TZpStyleComponent::SetCachedStyleBMP32(cZpStyleButton, std::move(Sheet));
    auto *Timer = Make<TTimerZpImBtn>(200, 10, 30, 28);
    const QImage Img = PaintWith(PainterFor(Timer), Timer, Rect(0, 0, 30, 28)).Image;
    // The divider becomes the timer button's left edge and must reach from the top row to the
    // bottom one. The client rectangle below therefore starts at x 3.
    EXPECT_EQ(At(Img, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(At(Img, 1, 27), 0xFFFF0000u);
    EXPECT_EQ(At(Img, 20, 14), 0xFF0000FFu);
    auto P = Painter<TZpStyleComponentTimerButtonBasic>(Timer, Timer, false);
    EXPECT_EQ(P->GetClientRectX(), Rect(3, 0, 30, 28));
    EXPECT_FALSE(P->GetIsFocusAnytimeVisible());
}

TEST_F(StyleCells, TabMeasuresAndStripLines)
{
    // Painter takes its rectangle from the window, so the tab is measured as if it filled the
    // strip's 300 x 30. That is where the 297 and 287 in the focus rectangles come from.
    auto B = Painter<TZpStyleComponentCTabBasic>(Tab, Strip, false);
    EXPECT_EQ((std::vector<int>{B->GetSX1(), B->GetSX3(), B->GetSY1(), B->GetSY3(), B->GetHSpacing()}),
        (std::vector<int>{6, 6, 7, 5, -1}));
    EXPECT_EQ(B->GetFocusRect(), Rect(3, 3, 297, 29));
    B->SetControlHasTabStopWanted(false);
    // Losing the tab stop takes 2 off each side, as there is no focus frame to make room for.
    EXPECT_EQ((std::vector<int>{B->GetSX1(), B->GetSX3(), B->GetSY1(), B->GetSY3()}), (std::vector<int>{4, 4, 5, 3}));
    auto W = Painter<TZpStyleComponentCTabWindows>(Tab, Strip, false);
    // The horizontal spacing is minus the side width, so neighbouring Windows tabs overlap by a
    // whole 15-pixel side.
    EXPECT_EQ((std::vector<int>{W->GetSX1(), W->GetSX3(), W->GetSY1(), W->GetSY3(), W->GetHSpacing(), W->GetVSpacing()}),
        (std::vector<int>{15, 15, 8, 5, -15, 2}));
    EXPECT_EQ(W->GetFocusRect(), Rect(13, 6, 287, 28));

    // Strips: Basic draws a one-pixel line along the bottom, Windows two, Flat none.
    for (auto [Class, Line] : {std::pair{TZpStyleComponentClass::Of<TZpStyleComponentCoolTabsBasic>(), 1},
             std::pair{TZpStyleComponentClass::Of<TZpStyleComponentCoolTabsWindows>(), 2},
             std::pair{TZpStyleComponentClass::Of<TZpStyleComponentCoolTabsFlat>(), 0}}) {
        const QImage Img = PaintWith(Class, Strip, Rect(0, 0, 300, 30)).Image;
        int Rows = 0;
        // Counts the rows in one middle column that differ from the form's green. The check of row
        // 29 then ties the line to the bottom edge.
        for (int Y = 0; Y < 30; ++Y)
            Rows += At(Img, 150, Y) != 0xFF00C000u;
        EXPECT_EQ(Rows, Line) << qPrintable(Class.ClassName());
        if (Line) {
            EXPECT_NE(At(Img, 150, 29), 0xFF00C000u);
        }
    }
}

// A mark is built from up to three cells: background, foreground and state. Cells are 15 apart, so
// 60 is cell 4 and 135 is cell 9; -1 means that layer is not drawn.
TEST_F(StyleCells, CheckAndRadioMarks)
{
    auto Disabled = [](TZpStyleComponent &P) {
        P.SetControlIsEnabled(false);
        P.SetControlIconState(acbChecked);
    };
    for (bool Inside : {false, true}) {
        auto P = Painter<TZpStyleComponentCheckBoxBasic>(Check, Check, Inside, Disabled);
        EXPECT_EQ(P->CalcOffsetForBck(), 60);
        // A disabled mark has a foreground cell only while the mouse is over it.
        EXPECT_EQ(P->CalcOffsetForFrg(), Inside ? 105 : -1);
        EXPECT_EQ(P->CalcOffsetForState(), 150);
    }
    const struct
    {
        const char *Name;
        TSetup Setup;
        bool Inside;
        int Bck, Frg, State;
    } Cases[] = {
        {"normal", {}, false, 0, 90, -1},
        {"focused", [](TZpStyleComponent &P) { P.SetControlIsFocusedOnForeground(true); }, false, 15, 90, -1},
        {"error", [](TZpStyleComponent &P) { P.SetControlIsInErrorState(true); }, false, 45, 90, -1},
        {"changed", [](TZpStyleComponent &P) { P.SetControlWasChanged(true); }, false, 30, 90, -1},
        {"changed, no recolouring",
            [](TZpStyleComponent &P) {
                P.SetControlWasChanged(true);
                // With recolouring off, a changed control goes back to the normal background, 0
                // instead of 30.
                P.SetControlCanUseRecoloring(false);
            },
            false, 0, 90, -1},
        {"pressed", [](TZpStyleComponent &P) { P.SetControlIsPressed(true); }, true, 0, 120, -1},
        {"checked", [](TZpStyleComponent &P) { P.SetControlIconState(acbChecked); }, false, 0, 90, 135},
        {"grayed", [](TZpStyleComponent &P) { P.SetControlIconState(acbGrayed); }, false, 0, 90, 165},
        {"grayed read-only",
            [](TZpStyleComponent &P) {
                P.SetControlIconState(acbGrayed);
                P.SetControlIsReadOnly(true);
            },
            false, 60, -1, 180},
        {"not visible",
            [](TZpStyleComponent &P) {
                P.SetControlIsVisible(false);
                P.SetControlIconState(acbChecked);
            },
            false, 75, 90, 150},
    };
    for (const auto &C : Cases) {
        auto P = Painter<TZpStyleComponentRadioButtonBasic>(Check, Check, C.Inside, C.Setup);
        EXPECT_EQ((std::vector<int>{P->CalcOffsetForBck(), P->CalcOffsetForFrg(), P->CalcOffsetForState()}),
            (std::vector<int>{C.Bck, C.Frg, C.State}))
            << C.Name;
        // The focused case leaves a focus record in the core that would otherwise reach the later
        // cases.
        GetZpCore()->RemoveFromStructures(Check);
    }

    // The mark: 13 pixels at 96 DPI, 16 at 120, 20 at 144; beside the captions' first line.
    for (auto [DPI, Size] : {std::pair{96, 13}, std::pair{120, 16}, std::pair{144, 20}}) {
        Check->DPIEntry = GetZpCore()->GetDPIInfoForDPI(DPI);
        auto P = Painter<TZpStyleComponentCheckBoxBasic>(Check, Check, false);
        // The size is 13 scaled by DPI / 96 and rounded to the nearest pixel: 16.25 gives 16 and
        // 19.5 gives 20.
        EXPECT_EQ(P->MarkSize(), Size);
        EXPECT_EQ(P->GetControlIconRect(), Bounds(2, 2, Size, Size)) << DPI;
        EXPECT_EQ(P->GetClientRectX(), Rect(Size + 6, 2, 158, 22));
        P->SetControlIconPosition(bpRight);
        P->SetControlIconLeftIndent(3);
        EXPECT_EQ(P->GetControlIconRect(), Rect(158 - Size, 2, 158, 2 + Size));
        // Mirrored, the caption keeps the same 4-pixel gap to the mark. At 96 DPI the mark starts
        // at 145 and the caption ends at 141. The left edge is the 2-pixel margin plus the indent
        // of 3.
        EXPECT_EQ(P->GetClientRectX(), Rect(5, 2, 160 - Size - 6, 22));
    }
    Check->DPIEntry = nullptr;
    TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf Caption(Check, Check);
    Caption.CaptionText()->SetValue(QStringLiteral("<font size=7>Velký</font>"));
    Caption.SetHTMLEnabled(true);
    auto P = Painter<TZpStyleComponentCheckBoxBasic>(Check, Check, false);
    P->SetControlCaptionInfo1(&Caption);
    const int L = Caption.CaptionText()->FirstLineHeight();
    // The first line has to be taller than the mark, or the centring below would not be exercised.
    // A line of 31, for example, puts the mark at (31 - 13) / 2 + 2 = 11.
    ASSERT_GT(L, 13);
    EXPECT_EQ(P->GetControlIconRect().Top, (L - 13) / 2 + 2);
}

TEST_F(StyleCells, CheckMarksArePaintedFromTheSheetAtTheMarkSize)
{
    auto Sheet = std::make_unique<TBitmap32>(193, 29);
    Sheet->Clear(0);
    auto Colour = [](int k) { return Color32(20 * k, 100, 60, 255); };
    // Only the normal background (cell 0) and the checked state (cell 9, at 135) are filled. The
    // foreground cell at 90 stays transparent, so it cannot hide the background.
    for (int k : {0, 9})
        Sheet->FillRect(Bounds(15 * k, 0, 13, 13), Colour(k));
    TZpStyleComponent::SetCachedStyleBMP32(cZpStyleRadioCheckSmall, std::move(Sheet));
    Check->DPIEntry = GetZpCore()->GetDPIInfoForDPI(144);
    for (TZpCheckState State : {acbUnchecked, acbChecked}) {
        const QImage Img = PaintWith(PainterFor(Check), Check, Rect(0, 0, 160, 24),
            [State](TZpStyleComponent &P) { P.SetControlIconState(State); }).Image;
        // A 20 x 20 mark from (2, 2): the background cell, the checked cell over it.
        const QRgb Mark = Colour(State == acbChecked ? 9 : 0);
        // Both outer corners must have the pure cell colour, so enlarging 13 pixels to 20 may not
        // blend in the transparent gap around the cell. The points after these lie one pixel
        // outside the mark.
        for (TPoint P : {TPoint(2, 2), TPoint(21, 21), TPoint(12, 12)})
            EXPECT_EQ(At(Img, P.X, P.Y), Mark) << P.X << "," << P.Y;
        for (TPoint P : {TPoint(1, 12), TPoint(22, 12), TPoint(12, 22)})
            EXPECT_EQ(At(Img, P.X, P.Y), 0xFF00C000u) << P.X << "," << P.Y;
    }
}

TEST_F(StyleCells, FlatButtonsAtRestShowTheParentOnly)
{
    auto *Flat = Make<TZpImBtn>(10, 200, 120, 28);
    for (bool Enabled : {true, false}) {
        const QImage Img = PaintWith(PainterFor(Flat, "Flat"), Flat, Rect(0, 0, 120, 28),
            [Enabled](TZpStyleComponent &P) { P.SetControlIsEnabled(Enabled); }).Image;
        // Every pixel is compared, so even a faint frame or a single stray edge pixel fails the
        // test.
        for (int Y = 0; Y < 28; ++Y)
            for (int X = 0; X < 120; ++X)
                ASSERT_EQ(At(Img, X, Y), 0xFF00C000u) << X << "," << Y;
    }
    // Hot, the face shows.
    const QImage Hot = PaintWith(PainterFor(Flat, "Flat"), Flat, Rect(0, 0, 120, 28), {}, {30, 10}).Image;
    EXPECT_NE(At(Hot, 30, 14), 0xFF00C000u);
    // A flat tab painted without a colour (as a strip paints its tabs over its own background)
    // stays transparent where its cell is empty.
    const QImage Tab = PaintWith(PainterFor(this->Tab, "Flat"), this->Tab, Rect(0, 0, 80, 24), {}, TPoint(-1, -1),
        clNone, 0, Strip).Image;
    // A collection item painted with clNone starts from a transparent buffer, so alpha 0 means
    // that nothing was drawn at the tab's centre.
    EXPECT_EQ(qAlpha(Tab.pixel(40, 12)), 0);
}

TEST_F(StyleCells, PanelsFillTheirColourAndHandItToThePanel)
{
    GetZpCore()->SetActiveTheme(TZpThemeClass::Of<TZpThemeProduction>());
    auto *Panel = Make<TZpPanel>(10, 150, 50, 30);
    const TPaintRun Run = PaintWith(PainterFor(Panel, "Module-Frame"), Panel, Rect(0, 0, 50, 30));
    EXPECT_EQ(At(Run.Image, 25, 15), 0xFFC4E4F3u);
    // Painting also writes the fill into the panel's Color. The digits look reversed because
    // TColor is blue-green-red while the image pixel is red-green-blue. The second paint shows
    // that another style replaces the colour left by the first.
    EXPECT_EQ(Panel->Color(), TColor(0xF3E4C4));
    // The Basic panel: $F0F0F0.
    const TPaintRun Basic = PaintWith(PainterFor(Panel), Panel, Rect(0, 0, 50, 30));
    EXPECT_EQ(At(Basic.Image, 25, 15), 0xFFF0F0F0u);
    EXPECT_EQ(Panel->Color(), TColor(0xF0F0F0));
}

TEST(StyleSheets, SizesPngCheckAndTransparentFlatCells)
{
    FreshCore();
    const struct
    {
        const char *Name;
        int W, H;
    } Sheets[] = {
        {cZpStyleButton, 526, 64}, {cZpStyleButtonFlat, 526, 64}, {cZpStyleButtonAppModuleList, 526, 64},
        {cZpStyleButtonAppISMenu, 526, 64}, {cZpStyleTabs, 541, 112}, {cZpStyleTabsWindows, 1094, 597},
        {cZpStyleRadioCheckSmall, 193, 29},
    };
    // The build's PNG files are looked up below the directory named by this environment variable,
    // so the test depends on it being set.
    const QString Dir = QProcessEnvironment::systemEnvironment().value("ZP_TEST_BINARY_DIR") + "/zpstyles/";
    for (const auto &S : Sheets) {
        SCOPED_TRACE(S.Name);
        const QImage Img = Sheet(S.Name);
        EXPECT_EQ(Img.size(), QSize(S.W, S.H));
        // The file the build painted is what the package carries, and pngcheck finds it sound.
        const QString File = Dir + S.Name + ".png";
        // The premultiplied step drops colour hidden under fully transparent pixels and rounds it
        // under partial alpha. The last conversion matters too, since images of different formats
        // do not compare equal.
        EXPECT_EQ(QImage(File)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      .convertToFormat(QImage::Format_ARGB32),
            Img);
        QProcess Check;
        Check.start("pngcheck", {"-q", File});
        // This also fails when pngcheck is not installed, as a process that never started does not
        // finish. The exit code would mean nothing then, so the test stops here.
        ASSERT_TRUE(Check.waitForFinished(60000));
        EXPECT_EQ(Check.exitCode(), 0) << Check.readAllStandardOutput().toStdString();
    }
    const QImage Flat = Sheet(cZpStyleButtonFlat);
    // Covers the normal cell (264 to 327), the disabled cell (330 to 393) and the gap between
    // them. This emptiness is what lets a flat button at rest show only its parent.
    for (int X = 264; X < 394; ++X)
        for (int Y = 0; Y < 64; ++Y)
            ASSERT_EQ(qAlpha(Flat.pixel(X, Y)), 0) << X << "," << Y;
    // The other cells carry a face; the plain sheet's normal cell is opaque inside its frame.
    EXPECT_EQ(qAlpha(Flat.pixel(198 + 30, 30)), 255);
    EXPECT_EQ(qAlpha(Sheet(cZpStyleButton).pixel(264 + 30, 30)), 255);
}
