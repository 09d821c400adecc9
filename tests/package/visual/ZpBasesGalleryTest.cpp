// The gallery of the control bases: every frame variant of the windowed base and the captions
// of the windowless base in their states, at 96 and 144 DPI, written to <build>/bases.png for the
// eye.
#include "ZpWinControlTestSupport.h"
#include "VisualTestCore.h"

#include <gtest/gtest.h>


#include <functional>
#include <vector>

using namespace BaseTest;

namespace ZpBasesGalleryHelpers {

// Lays out one form per DPI from two tables of variants and writes both pictures into one PNG.
// Each table entry pairs a header text with a Setup function; BasesSection gives every entry a
// grid cell, creates its header and control, runs Setup, then scales, shows and grabs the form.
// Rows and form height follow from the table sizes, so a new variant needs only a new entry. Setup
// runs before scaling, so its sizes are 96 DPI values.
struct TFrameVariant
{
    const char *Name;
    std::function<void(TTestWinControl *)> Setup;
};

// Text is kept apart from Setup because BasesSection applies it after Setup. It is read as UTF-8,
// while Name is read as Latin-1 and so must stay plain ASCII.
struct TCaptionVariant
{
    const char *Name;
    const char *Text;
    std::function<void(TTestLabel *)> Setup;
};

constexpr TColor Content = TColor(0xFFFFFF);
constexpr TColor PanelFace = TColor(0xFAFAFA);
constexpr TColor Accent = TColor(0xD77800); // #0078D7

// Setup runs after BasesSection has given the control the Content colour, so the colour set here
// replaces it and the bevel stands on a slightly darker face.
void Bevel(TTestWinControl *C, TBevelKind Kind, TBevelCut Inner, TBevelCut Outer, int Width = 1)
{
    C->SetColor(PanelFace);
    C->SetBevelKind(Kind);
    C->SetBevelInner(Inner);
    C->SetBevelOuter(Outer);
    C->SetBevelWidth(Width);
}

const std::vector<TFrameVariant> &FrameVariants()
{
    // Built on the first call and kept for the whole run, so the sections of both DPIs walk the
    // same entries. An entry's position decides its cell in the grid.
    static const std::vector<TFrameVariant> Variants = {
        {"no border", [](TTestWinControl *) {}},
        {"single, client edge", [](TTestWinControl *C) { C->SetBorderStyle(bsSingle); }},
        {"single, flat line",
            [](TTestWinControl *C) {
                C->SetCtl3D(false);
                C->SetBorderStyle(bsSingle);
            }},
        {"single, frame colour",
            [](TTestWinControl *C) {
                C->SetCtl3D(false);
                C->SetBorderStyle(bsSingle);
                C->SetColorOfFrame(Accent);
            }},
        {"client edge, face colour",
            [](TTestWinControl *C) {
                C->SetColor(TColor(0xF0F0F0));
                C->SetBorderStyle(bsSingle);
            }},
        {"sizing frame",
            [](TTestWinControl *C) {
                C->SetColor(PanelFace);
                C->SetWindowStyle(C->WindowStyle() | WS_THICKFRAME, C->WindowExStyle());
            }},
        {"bevel raised", [](TTestWinControl *C) { Bevel(C, bkTile, bvNone, bvRaised); }},
        {"bevel lowered", [](TTestWinControl *C) { Bevel(C, bkTile, bvNone, bvLowered); }},
        {"bevel soft, both cuts", [](TTestWinControl *C) { Bevel(C, bkSoft, bvRaised, bvLowered); }},
        {"bevel flat", [](TTestWinControl *C) { Bevel(C, bkFlat, bvNone, bvLowered); }},
        {"bevel with space", [](TTestWinControl *C) { Bevel(C, bkTile, bvSpace, bvLowered, 3); }},
        {"border width",
            [](TTestWinControl *C) {
                C->SetColor(TColor(0xFBF1E5));
                C->SetBorderWidth(6);
            }},
        {"scroll bars, bevel, border",
            [](TTestWinControl *C) {
                Bevel(C, bkTile, bvNone, bvLowered);
                C->SetBorderWidth(3);
                C->SetWindowStyle(C->WindowStyle() | WS_VSCROLL | WS_HSCROLL, C->WindowExStyle());
            }},
        {"right-to-left",
            [](TTestWinControl *C) {
                C->SetBiDiMode(bdRightToLeft);
                C->SetBorderStyle(bsSingle);
                C->SetWindowStyle(C->WindowStyle() | WS_VSCROLL, C->WindowExStyle());
            }},
        {"client edge, disabled",
            [](TTestWinControl *C) {
                C->SetBorderStyle(bsSingle);
                C->SetEnabled(false);
                C->LabelColor = TColor(0xA0A0A0);
            }},
    };
    return Variants;
}

const std::vector<TCaptionVariant> &CaptionVariants()
{
    static const std::vector<TCaptionVariant> Variants = {
        {"normal", "Datum narození", [](TTestLabel *) {}},
        {"link", "Otevřít <a href=\"app:rozvrh\">rozvrh</a>", [](TTestLabel *L) { L->SetHTMLEnabled(true); }},
        {"link, hot",
            "Otevřít <a href=\"app:rozvrh\">rozvrh</a>",
            [](TTestLabel *L) {
                L->SetHTMLEnabled(true);
                // BasesSection later picks the captions whose Hot() is true to rest the mouse on
                // their link, so this flag also selects the label for that step.
                L->SetHot(true);
                L->Transparent = false;
                L->SetColor(TColor(0xFBF1E5));
            }},
        {"blinking, normal phase", "Neuložené změny", [](TTestLabel *L) { L->SetBlink(true); }},
        {"blinking, blink phase",
            "Neuložené změny",
            [](TTestLabel *L) {
                L->SetBlink(true);
                // SetBlink alone leaves the caption in phase 0; one call by hand moves it to phase
                // 1, so the picture needs no timer.
                L->Blink();
            }},
        {"markup", "<b>Tučně</b>, <i>kurzíva</i> a <u>podtržení</u>", [](TTestLabel *L) { L->SetHTMLEnabled(true); }},
        {"accelerator", "&Jméno a příjmení", [](TTestLabel *) {}},
        {"disabled", "Nedostupná volba", [](TTestLabel *L) { L->SetEnabled(false); }},
    };
    return Variants;
}

// One DPI's section: a package form of that DPI with the controls laid out at 96 DPI and scaled.
QImage BasesSection(int DPI)
{
    const int Columns = 5, CellW = 168, CellH = 92, CtlW = 150, CtlH = 60, Pad = 14;
    // Rounds up to whole rows: 15 variants give (15 + 4) / 5 = 3, which puts CaptionTop at 14 + 3
    // * 92 + 30 = 320.
    const int FrameRows = int(FrameVariants().size() + Columns - 1) / Columns;
    const int CaptionTop = Pad + FrameRows * CellH + 30;
    const int CapW = 230, CapH = 44, CapCols = 4;
    const int CaptionRows = int(CaptionVariants().size() + CapCols - 1) / CapCols;
    // The wider grid decides: 5 * 168 = 840 against 4 * 242 = 968, so W is 968 + 28 = 996.
    const int W = Pad * 2 + std::max(Columns * CellW, CapCols * (CapW + 12)), H = CaptionTop + CaptionRows * (CapH + 26) + Pad;

    // The form owns the controls created below, so the raw pointers in the vectors hold only until
    // it goes at the end of this function.
    std::unique_ptr<TTestZpForm> Scaled(NewForm<TTestZpForm>(DPI));
    Scaled->SetBounds(0, 0, W, H);
    Scaled->SetColor(VisualTest::cGallerySurface);
    std::vector<TTestLabel *> Headers;
    std::vector<TTestWinControl *> Frames;
    std::vector<TTestLabel *> Captions;
    // Inside the lambda the BasesSection parameter hides the function of that name; true gives a
    // bold section title, false a grey variant name. Text is put into markup, so it must not
    // contain characters that HTML reads specially.
    auto Header = [&](int X, int Y, int Width, const QString &Text, bool BasesSection = false) {
        auto *L = new TTestLabel(Scaled.get());
        L->SetParent(Scaled.get());
        L->SetAlignmentHorz(afLeft);
        L->SetAlignmentVert(taTopJustify);
        L->SetShowAccelChar(false);
        L->SetHTMLEnabled(true);
        L->SetText(BasesSection ? QStringLiteral("<b>%1</b>").arg(Text) : QStringLiteral("<font color=\"#606060\">%1</font>").arg(Text));
        L->SetBounds(X, Y, Width, 18);
        Headers.push_back(L);
    };

    int I = 0;
    Header(Pad, 0, 600, QStringLiteral("Frames of windowed controls"), true);
    for (const TFrameVariant &V : FrameVariants()) {
        // Entry 7 falls in column 2 of row 1: X = 14 + 2 * 168 = 350, Y = 14 + 8 + 92 = 114.
        const int X = Pad + (I % Columns) * CellW, Y = Pad + 8 + (I / Columns) * CellH;
        Header(X, Y, CellW - 4, QString::fromLatin1(V.Name));
        auto *C = new TTestWinControl(Scaled.get());
        C->SetParent(Scaled.get());
        C->SetBounds(X, Y + 20, CtlW, CtlH);
        C->SetColor(Content);
        C->Label = QStringLiteral("Obsah");
        // The window exists before Setup runs, so the variants change the frame of a live control.
        C->HandleNeeded();
        V.Setup(C);
        Frames.push_back(C);
        ++I;
    }
    I = 0;
    Header(Pad, CaptionTop - 22, 600, QStringLiteral("Captions of windowless controls"), true);
    for (const TCaptionVariant &V : CaptionVariants()) {
        const int X = Pad + (I % CapCols) * (CapW + 12), Y = CaptionTop + (I / CapCols) * (CapH + 26);
        Header(X, Y, CapW, QString::fromLatin1(V.Name));
        auto *L = new TTestLabel(Scaled.get());
        L->SetParent(Scaled.get());
        L->SetAlignmentHorz(afLeft);
        L->SetAlignmentVert(taCenterVert);
        L->SetBounds(X, Y + 20, CapW, CapH - 16);
        V.Setup(L);
        // Set after Setup, so markup arrives when HTML is already enabled. The Czech letters need
        // fromUtf8; Latin-1 lacks some of them.
        L->SetText(QString::fromUtf8(V.Text));
        Captions.push_back(L);
        ++I;
    }

    // Everything was placed at 96 DPI; the form scales it to its own DPI (bounds, border widths,
    // scroll bars), and fonts come from the DPI entry afterwards.
    if (DPI != 96)
        Scaled->ScaleForPPI(DPI);
    Scaled->Show();
    for (TTestWinControl *C : Frames)
        C->GetDPIInfo()->SetFontToCoreFont(C->Font());
    // The hot link: the mouse rests on it.
    for (TTestLabel *L : Captions)
        if (L->Hot()) {
            // NeededRect works from the paint rectangle, so that is set first.
            L->CaptionInfo()->SetPaintRect(L->ClientRect());
            const TRect R = L->CaptionInfo()->NeededRect();
            // The link ends the caption, so a point 12 DPI pixels left of the text's right edge
            // lies on it; at 144 DPI that is 18 real pixels.
            L->MouseInClient = TPoint(R.Right - L->GetDPIpix(12), L->Height() / 2);
        }
    QImage Img = Grab(Scaled.get());
    return Img;
}

TEST(BasesGallery, EveryFrameVariantAndCaptionStateAt96And144DPI)
{
    FreshCore();
    {
        const QImage A = BasesSection(96), B = BasesSection(144);
        ASSERT_TRUE(WriteGallery(A, B, QStringLiteral("bases.png")));
        // Scaling by 144 / 96 makes the second section 1.5 times as wide; the limit of 1.4 leaves
        // room for rounding but fails if the form was not scaled.
        EXPECT_GT(B.width(), A.width() * 14 / 10);
    }
    // The forms went with BasesSection and the images with the inner block, so none of them is
    // alive when the core is freed.
    FreeZpCore();
}

} // namespace ZpBasesGalleryHelpers
