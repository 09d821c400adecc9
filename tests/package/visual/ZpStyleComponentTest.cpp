// The style component painter: construction and rotation, background, state records in the
// core, nine-slice drawing, the overlay steps and the canvas copy.
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace StyleTest;

namespace {

constexpr QRgb cRed = 0xFFFF0000u;

// Paints its top-left 4 x 4 pixels red in its own (rotated) coordinates and reports a focus
// rectangle; it can draw any slices of any sheet.
class TProbePainter : public TZpStyleComponent
{
public:
    using TZpStyleComponent::TZpStyleComponent;
    void DrawBody() override
    {
        if (Body)
            Body(*this);
        else if (FBufferImageCtrl && !FBufferImageCtrl->Empty())
            FBufferImageCtrl->FillRect(Rect(0, 0, 4, 4), cRed);
    }
    TRect GetFocusRect() override { return Focus; }
    void Simple(const TRect &R, const QString &Sheet, int OffsetX, int OffsetY, int sx1, int sx2, int sx3, int sx4,
        int sx5, int sy1, int sy2, int sy3, int vSX2, int vSY2, int wa, TZpStyleComponentParts Parts)
    {
        PaintSimple(R, Sheet, OffsetX, OffsetY, sx1, sx2, sx3, sx4, sx5, sy1, sy2, sy3, vSX2, vSY2, wa, Parts);
    }
    std::function<void(TProbePainter &)> Body;
    TRect Focus;
};

TZpStyleComponentClass Probe()
{
    return TZpStyleComponentClass::Of<TProbePainter>();
}

class StylePainter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreshCore();
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(40, 30, 300, 200);
        Form->SetColor(TColor(0x00C000));
        Control = new TZpPanel(Form.get());
        Control->SetParent(Form.get());
        Control->SetBounds(10, 20, 40, 20);
    }
    void TearDown() override
    {
        Form.reset();
        FreeZpCore();
        TZpStyleComponent::FreeStyleCaches();
    }
    std::unique_ptr<TForm> Form;
    TZpPanel *Control = nullptr;
};

} // namespace

TEST_F(StylePainter, RotationMapsTheMouseAndTheRectangleAndTurnsThePictureBack)
{
    struct TCase
    {
        int Angle;
        TPoint Mouse;
        TRect PaintRect;
        TPoint RedPixel; // where the painter's top-left corner lands on the control
    };
    // W = 40, H = 20, mouse at (5, 3): 90 gives (y, W - x), 270 gives (H - y, x).
    const TCase Cases[] = {
        {0, {5, 3}, {0, 0, 40, 20}, {1, 1}},
        {90, {3, 35}, {0, 0, 20, 40}, {38, 1}},
        {180, {35, 17}, {0, 0, 40, 20}, {38, 18}},
        {270, {17, 5}, {0, 0, 20, 40}, {1, 18}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Angle);
        TCanvas Canvas;
        std::unique_ptr<TZpStyleComponent> P(
            Probe().Create(Control, Control, Rect(0, 0, 40, 20), &Canvas, {}, {5, 3}, clWhite, C.Angle));
        EXPECT_EQ(P->MousePosInClient(), C.Mouse);
        EXPECT_EQ(P->PaintRect(), C.PaintRect);
        EXPECT_EQ(P->BufferImage()->Width(), C.PaintRect.Width());
        const TPaintRun Run = PaintWith(Probe(), Control, Rect(0, 0, 40, 20), {}, {5, 3}, clWhite, C.Angle);
        EXPECT_EQ(At(Run.Image, C.RedPixel.X, C.RedPixel.Y), cRed);
        int Red = 0;
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 0; X < 40; ++X)
                Red += At(Run.Image, X, Y) == cRed;
        EXPECT_EQ(Red, 16);
    }
}

TEST_F(StylePainter, TheFocusFrameComesAfterTheTurnAndOnlyWithTheFocus)
{
    auto Setup = [](bool Focused, bool TabStop) {
        return [=](TZpStyleComponent &P) {
            static_cast<TProbePainter &>(P).Focus = Rect(10, 4, 30, 16);
            P.SetControlHasTabStopWanted(TabStop);
            P.SetControlIsFocusedOnForeground(Focused);
        };
    };
    for (int Angle : {0, 90}) {
        const QImage Img = PaintWith(Probe(), Control, Rect(0, 0, 40, 20), Setup(true, true), {}, clWhite, Angle).Image;
        // Control coordinates: one pixel black, one not, along the frame.
        EXPECT_EQ(At(Img, 10, 4), 0xFF000000u) << Angle;
        EXPECT_EQ(At(Img, 11, 4), 0xFFFFFFFFu) << Angle;
        EXPECT_EQ(At(Img, 12, 4), 0xFF000000u) << Angle;
        EXPECT_EQ(At(Img, 29, 15), 0xFF000000u) << Angle;
        EXPECT_EQ(At(Img, 28, 15), 0xFFFFFFFFu) << Angle;
        EXPECT_EQ(At(Img, 20, 10), 0xFFFFFFFFu) << Angle;
    }
    for (auto [Focused, TabStop] : {std::pair{false, true}, std::pair{true, false}}) {
        const QImage Img =
            PaintWith(Probe(), Control, Rect(0, 0, 40, 20), Setup(Focused, TabStop), {}, clWhite, 0).Image;
        EXPECT_EQ(At(Img, 10, 4), 0xFFFFFFFFu);
    }
}

TEST_F(StylePainter, BackgroundOfTheParentOrOfTheColour)
{
    // Colour none: the parent's colour and its own painting show through.
    EXPECT_EQ(At(PaintWith(Probe(), Control, Rect(0, 0, 40, 20), {}, {}, clNone).Image, 20, 10), 0xFF00C000u);
    Form->SetColor(clNone);
    EXPECT_EQ(At(PaintWith(Probe(), Control, Rect(0, 0, 40, 20), {}, {}, clNone).Image, 20, 10), 0xFFF0F0F0u);
    // The parent's own painting under the control (a panel that paints a blue square).
    class TPaintingParent : public TStyledControl
    {
    public:
        using TStyledControl::TStyledControl;

    protected:
        void Paint() override
        {
            Canvas()->Brush()->SetColor(TColor(0xFF0000));
            Canvas()->FillRect(Rect(0, 0, 30, 40));
        }
    };
    auto *Parent = new TPaintingParent(Form.get());
    Parent->SetParent(Form.get());
    Parent->SetBounds(100, 50, 100, 100);
    Parent->SetColor(TColor(0x0000C0));
    Control->SetParent(Parent);
    Control->SetBounds(10, 20, 40, 20);
    const QImage Img = PaintWith(Probe(), Control, Rect(0, 0, 40, 20), {}, {}, clNone).Image;
    EXPECT_EQ(At(Img, 10, 10), 0xFF0000FFu); // the parent's square
    EXPECT_EQ(At(Img, 30, 10), 0xFFC00000u); // the parent's colour
    // A colour of its own: that colour.
    EXPECT_EQ(At(PaintWith(Probe(), Control, Rect(0, 0, 40, 20), {}, {}, TColor(0x123456)).Image, 20, 10),
        0xFF563412u);

    // A collection item without a colour starts from a fully transparent buffer, with one from it.
    TTabCollection Tabs(Control);
    TZpCTab *Tab = static_cast<TZpCTab *>(Tabs.Add());
    for (TColor Colour : {clNone, TColor(0x123456)}) {
        std::unique_ptr<TZpStyleComponent> P(Probe().Create(Control, Tab, Rect(0, 0, 8, 8), nullptr, {}, {}, Colour, 0));
        EXPECT_EQ(P->BufferImage()->Pixel(3, 3), Colour == clNone ? 0u : 0xFF563412u);
    }
}

TEST_F(StylePainter, NineSlicesFollowTheSliceTable)
{
    // A cell at (2, 1) whose every slice has its own colour: columns 2 | 4 | 2 | 2 | 2, rows 2 | 3 | 2.
    const int Cols[] = {2, 4, 2, 2, 2}, Rows[] = {2, 3, 2};
    auto Sheet = std::make_unique<TBitmap32>(20, 10);
    Sheet->Clear(0);
    auto Colour = [](int Col, int Row) { return Color32(20 + 40 * Col, 30 + 80 * Row, 200, 255); };
    for (int Row = 0, Y = 1; Row < 3; Y += Rows[Row++])
        for (int Col = 0, X = 2; Col < 5; X += Cols[Col++])
            Sheet->FillRect(Bounds(X, Y, Cols[Col], Rows[Row]), Colour(Col, Row));
    TZpStyleComponent::SetCachedStyleBMP32("TEST_SLICES", std::move(Sheet));

    struct TSlice
    {
        TZpStyleComponentPart Part;
        int Col, Row;  // source slice
        TRect Dest;    // W = 30, H = 20, wa = 8
    };
    const TSlice Slices[] = {
        {cpTL, 0, 0, {0, 0, 2, 2}}, {cpT, 1, 0, {2, 0, 28, 2}}, {cpTR, 4, 0, {28, 0, 30, 2}},
        {cpL, 0, 1, {0, 2, 2, 18}}, {cpC, 1, 1, {2, 2, 20, 18}}, {cpDivider, 2, 1, {20, 2, 22, 18}},
        {cpC2, 3, 1, {22, 2, 28, 18}}, {cpR, 4, 1, {28, 2, 30, 18}}, {cpBL, 0, 2, {0, 18, 2, 20}},
        {cpB, 1, 2, {2, 18, 28, 20}}, {cpBR, 4, 2, {28, 18, 30, 20}},
    };
    auto Paint = [&](TZpStyleComponentParts Parts) {
        return PaintWith(Probe(), Control, Rect(0, 0, 30, 20), [Parts](TZpStyleComponent &P) {
            static_cast<TProbePainter &>(P).Body = [Parts](TProbePainter &Q) {
                Q.Simple(Rect(0, 0, 30, 20), "TEST_SLICES", 2, 1, 2, 4, 2, 2, 2, 2, 3, 2, 2, 3, 8, Parts);
            };
        }, {}, clWhite).Image;
    };
    TZpStyleComponentParts All;
    for (const TSlice &S : Slices)
        All.Include(S.Part);
    const QImage Whole = Paint(All);
    for (const TSlice &S : Slices) {
        SCOPED_TRACE(int(S.Part));
        for (int Y = S.Dest.Top; Y < S.Dest.Bottom; ++Y)
            for (int X = S.Dest.Left; X < S.Dest.Right; ++X)
                ASSERT_EQ(At(Whole, X, Y), Colour(S.Col, S.Row)) << X << "," << Y;
        // Alone, the slice covers its rectangle and nothing else.
        const QImage One = Paint(S.Part);
        const TRect D = S.Part == cpC ? Rect(2, 2, 28, 18) : S.Dest; // the centre spans the full width
        int Painted = 0;
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 0; X < 30; ++X)
                Painted += At(One, X, Y) != 0xFFFFFFFFu;
        EXPECT_EQ(Painted, D.Width() * D.Height());
        EXPECT_EQ(At(One, D.Left, D.Top), Colour(S.Col, S.Row));
    }
}

TEST_F(StylePainter, StateRecordsInTheCore)
{
    TZpCore *Core = GetZpCore();
    std::unique_ptr<TZpStyleComponent> P(Probe().Create(Control, Control, Rect(0, 0, 40, 20), nullptr, {}, {}, clNone, 0));
    P->SetControlIsDefault(true);
    EXPECT_EQ(Core->GetObjDefault(Form.get()), Control);
    P->SetControlIsDefault(false);
    EXPECT_EQ(Core->GetObjDefault(Form.get()), nullptr);

    P->SetControlIsBlinking(true);
    P->SetControlIsBlinking(true);
    EXPECT_EQ(Core->ObjBlinking().size(), 1u);
    EXPECT_TRUE(P->ControlIsBlinking());
    P->SetControlIsBlinking(false);
    EXPECT_TRUE(Core->ObjBlinking().empty());

    P->SetControlPressedParts({cpTL, cpT, cpC});
    EXPECT_FALSE(P->ControlIsPressed());
    P->SetControlIsPressed(true);
    EXPECT_EQ(P->ControlPressedParts(), cZpNineSlices);
    P->SetControlPressedParts(cZpNineSlices | TZpStyleComponentParts(cpC2));
    EXPECT_FALSE(P->ControlIsPressed());

    // Focus: recorded only when the frame can show; cleared only while a window has the focus.
    P->SetControlHasTabStopWanted(false);
    P->SetControlIsFocusedOnForeground(true);
    EXPECT_EQ(Core->ObjFocused(), nullptr);
    P->SetControlHasTabStopWanted(true);
    P->SetControlIsFocusedOnForeground(true);
    EXPECT_EQ(Core->ObjFocused(), Control);
    EXPECT_TRUE(P->ControlIsFocusedOnBackground());
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    P->SetControlIsFocusedOnForeground(false);
    EXPECT_EQ(Core->ObjFocused(), Control);
    Core->RemoveFromStructures(Control);
}

TEST_F(StylePainter, TheMouseIsInsideOnlyOverTheControlsOwnWindow)
{
    Form->Show();
    auto *Other = new TZpPanel(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(60, 20, 40, 20);
    Other->Show();
    Control->Show();
    auto Inside = [&](TObject *Drawn, TPoint Client, TWinControl *Window) {
        std::unique_ptr<TZpStyleComponent> P(Probe().Create(Drawn, Drawn, Rect(0, 0, 40, 20), nullptr,
            Window->ClientToScreen(Client), Client, clNone, 0));
        return P->IsMouseInside();
    };
    EXPECT_TRUE(Inside(Control, {5, 5}, Control));
    EXPECT_FALSE(Inside(Control, {45, 5}, Control)); // outside the paint rectangle
    EXPECT_FALSE(Inside(Other, {5, 5}, Control));   // over another window
    // A collection item is judged by the window of the control that owns its collection.
    TTabCollection Tabs(Control);
    TCollectionItem *Tab = Tabs.Add();
    EXPECT_TRUE(Inside(Tab, {5, 5}, Control));
    EXPECT_FALSE(Inside(Tab, {5, 5}, Other));
    // The core records the object under the mouse with its hold rectangle, and forgets it.
    TZpStyleComponent::SetObjectWithMouseIn(Control, Control, Rect(0, 0, 40, 20));
    EXPECT_EQ(GetZpCore()->ObjWithMouseIn(), Control);
    TZpStyleComponent::SetObjectWithMouseIn(nullptr, Other, TRect());
    EXPECT_EQ(GetZpCore()->ObjWithMouseIn(), Control);
    TZpStyleComponent::SetObjectWithMouseIn(nullptr, Control, TRect());
    EXPECT_EQ(GetZpCore()->ObjWithMouseIn(), nullptr);
}

TEST_F(StylePainter, EmptyRectanglesMissingSheetsAndTheAbstractBody)
{
    TCanvas Canvas;
    std::unique_ptr<TZpStyleComponent> P(Probe().Create(Control, Control, Rect(0, 0, 0, 20), &Canvas, {}, {}, clWhite, 0));
    EXPECT_TRUE(P->BufferImage()->Empty());
    QString URL;
    P->DrawBody();
    P->BeginPaintTopParts();
    P->PaintCaptions(nullptr, URL);
    P->BeginPaintOverlayParts();
    P->DrawToCanvas();

    try {
        TZpStyleComponent::GetCachedStyleBMP32("ZPSTYLE_NOTHING");
        ADD_FAILURE();
    } catch (const EResNotFound &E) {
        EXPECT_EQ(E.Message, "Resource ZPSTYLE_NOTHING not found");
    }
    EXPECT_THROW(TZpStyleComponent::GetCachedStyleBMP32("ZPSTYLE_NOTHING"), EResNotFound);

    TZpStyleComponent Base(Control, Control, Rect(0, 0, 4, 4), nullptr, {}, {}, clNone, 0);
    EXPECT_THROW(Base.DrawBody(), EAbstractError);
    // A measuring painter has no buffers and the mouse nowhere.
    TZpStyleComponent Measure(Control, nullptr, Rect(0, 0, 40, 20), nullptr, {}, {3, 3}, clNone, 90);
    EXPECT_EQ(Measure.BufferImage(), nullptr);
    EXPECT_EQ(Measure.MousePosInClient(), TPoint(-1, -1));
    EXPECT_EQ(Measure.PaintRect(), Rect(0, 0, 40, 20));
}

TEST_F(StylePainter, TheSheetIsDecodedOnceAndTheSlicesResampledOnce)
{
    TBitmap32 *First = TZpStyleComponent::GetCachedStyleBMP32(cZpStyleButton);
    EXPECT_EQ(TZpStyleComponent::GetCachedStyleBMP32(cZpStyleButton), First);
    EXPECT_EQ(First->DrawMode(), dmOpaque);
    EXPECT_EQ(First->Resampler(), rkLanczos);
    // Two paints of one size give the same pixels; the second takes the stretched slices kept.
    const TZpStyleComponentClass Button = TZpStyleComponentClass::Of<TZpStyleComponentButtonBasic>();
    const QImage A = PaintWith(Button, Control, Rect(0, 0, 40, 20)).Image;
    const QImage B = PaintWith(Button, Control, Rect(0, 0, 40, 20)).Image;
    EXPECT_EQ(A, B);
}

TEST_F(StylePainter, PaintersAnswerForTheDPIOfWhatTheyDraw)
{
    Control->DPIEntry = GetZpCore()->GetDPIInfoForDPI(144);
    TTabCollection Tabs(Control);
    TCollectionItem *Tab = Tabs.Add();
    // A tab follows the control that owns its collection; a measuring painter its real object.
    for (TObject *Drawn : {static_cast<TObject *>(Control), static_cast<TObject *>(Tab)}) {
        TZpStyleComponent P(Control, Drawn, Rect(0, 0, 4, 4), nullptr, {}, {}, clNone, 0);
        EXPECT_EQ(P.GetDPIInfo(), Control->DPIEntry);
        EXPECT_EQ(P.GetSpaceAfterIcon(), 6);
    }
    TZpStyleComponent Measure(Control, nullptr, Rect(0, 0, 4, 4), nullptr, {}, {}, clNone, 0);
    EXPECT_EQ(GetZpCore()->GetDPIInfo(&Measure), Control->DPIEntry);
}
