// The gallery of the containers: captioned panels (plain, margin, blinking, painted by their
// handler, disabled and read-only), the caption bar cold and hot, a scrolling container with both
// bars, and the own scroll bars in every state, at 96 and 144 DPI, written to <build>/panels.png.
#include "PanelTestSupport.h"
#include "ZpScrollBarArrows.h"

#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpScrollBar.h"
#include "package/visual/ZpScrollingWinControl.h"
#include "VisualTestCore.h"

#include <QCursor>
#include <QPainter>

#include <gtest/gtest.h>

using namespace PanelTest;

namespace ZpPanelsGalleryHelpers {


// Builds one gallery page at the given DPI and returns it as an image; the test at the end makes
// two of them and writes them to a single file. Controls are laid out in 96 DPI coordinates from
// tables of cases, then the form is scaled, shown and scrolled, in that order. The whole page is
// grabbed once, and the horizontal bars are grabbed again one by one and painted over it, because
// a single cursor cannot hover over several bars at once.
QImage PanelsSection(int DPI)
{
    // The width is 28 for the margins plus four columns of 210, which makes 868.
    const int Pad = 14, ColW = 200, W = Pad * 2 + 4 * (ColW + 10), H = 590;
    std::unique_ptr<TTestZpForm> Scaled(NewForm<TTestZpForm>(DPI));
    Scaled->SetBounds(0, 0, W, H);
    Scaled->SetColor(VisualTest::cGallerySurface);
    // Has to happen before the bars are grabbed, since they take their arrows from this shared
    // list of the core.
    LoadScrollBarArrows(GetZpCore()->GetDPIInfoForDPI(DPI));
    // Parks the cursor off the page, so that no control is drawn hot by accident.
    QCursor::setPos(QPoint(-500, -500));

    // Panels.
    Header(Scaled.get(), Pad, 6, 400, QStringLiteral("Panels"), true);
    struct TPanelCase
    {
        const char *Name, *Caption;
        std::function<void(TZpPanel *)> Setup;
    } Panels[] = {
        {"plain", "Studijní program", [](TZpPanel *) {}},
        {"rich caption, margin 8", "<b>Rozvrh</b> <i>zimní semestr</i>",
            [](TZpPanel *P) {
                P->CaptionInfo()->SetHTMLEnabled(true);
                P->SetMarginSize(8);
                P->SetColor(TColor(0xFFF4E8));
            }},
        {"blinking (on phase)", "Nové zprávy", [](TZpPanel *P) {
             P->SetBlink(true);
             // Plays one timer tick by hand to freeze the panel in its coloured phase.
             P->DoBlink(nullptr);
         }},
        {"painted by its handler", "Vlastní pozadí",
            [](TZpPanel *P) {
                // Just the background flag is set; the last one stays untouched, so the panel
                // still draws its caption over the fade.
                P->OnPaint = [](TObject *, TCanvas *C, TRect R, bool &Bg, bool &) {
                    PaintBoxFadeTwoColor(C, R, TColor(0xF7E3C9), TColor(0xFFFFFF));
                    Bg = true;
                };
            }},
        {"disabled", "Nedostupné", [](TZpPanel *P) { P->SetEnabled(false); }},
        {"read-only", "Jen pro čtení", [](TZpPanel *P) { P->SetReadOnly(true); }},
        {"raised bevel", "Zvýšený okraj",
            [](TZpPanel *P) {
                P->SetBevelKind(bkNone);
                P->SetBevelOuter(bvRaised);
            }},
        {"link in the caption", "Viz <a href=\"app:napoveda\">nápověda</a>",
            [](TZpPanel *P) { P->CaptionInfo()->SetHTMLEnabled(true); }},
    };
    // The bound must match the table. Four panels fill a row: i = 5 lands in the second column of
    // the second row, at X = 224 and Y = 130.
    for (int i = 0; i < 8; ++i) {
        const int X = Pad + (i % 4) * (ColW + 10), Y = 30 + (i / 4) * 100;
        Header(Scaled.get(), X, Y, ColW, QString::fromLatin1(Panels[i].Name), false);
        auto *P = Child<TZpPanel>(Scaled.get(), X, Y + 20, ColW, 70);
        // The captions hold Czech letters and need UTF-8, while the case names are plain ASCII.
        P->SetCaption(QString::fromUtf8(Panels[i].Caption));
        Panels[i].Setup(P);
    }

    // Caption bars.
    Header(Scaled.get(), Pad, 232, 400, QStringLiteral("Caption panel"), true);
    Header(Scaled.get(), Pad, 254, ColW, QStringLiteral("cold"), false);
    Child<TZpCaptionPanel>(Scaled.get(), Pad, 274, 2 * ColW, 21)->SetCaption(QStringLiteral("Seznam předmětů"));
    Header(Scaled.get(), Pad + 2 * (ColW + 10), 254, ColW, QStringLiteral("hot (mouse over it)"), false);
    auto *Hot = Child<TZpCaptionPanel>(Scaled.get(), Pad + 2 * (ColW + 10), 274, 2 * ColW, 21);
    Hot->SetCaption(QStringLiteral("Seznam předmětů"));
    // The message alone makes the bar hot; the cursor itself stays parked.
    Hot->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));

    // A scrolled container with both bars.
    Header(Scaled.get(), Pad, 312, 400, QStringLiteral("Scrolling container (scrolled)"), true);
    auto *S = Child<TZpScrollingWinControl>(Scaled.get(), Pad, 336, 2 * ColW, 150);
    S->SetColor(clWhite);
    // The grid overflows the 400 by 150 container both ways: the last row ends at 8 + 210 + 21 =
    // 239 and the last column at 8 + 380 + 180 = 568.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c) {
            auto *E = Child<TTestEdit>(S, 8 + c * 190, 8 + r * 30, 180, 21);
            E->LabelInfo()->SetWidth(60);
            E->SetCaption(QStringLiteral("Pole %1.%2").arg(r + 1).arg(c + 1));
            E->SetText(QStringLiteral("hodnota %1").arg(r * 3 + c + 1));
        }

    // Own bars.
    const int BX = Pad + 2 * (ColW + 10);
    Header(Scaled.get(), BX, 312, 400, QStringLiteral("Own scroll bars"), true);
    struct TBarCase
    {
        const char *Name;
        int Page, Pos;
        // Not called while the bars are created, but later in the grabbing loop, when the form is
        // visible and the cursor or focus can take effect.
        std::function<void(TZpScrollBarHorizontal *)> Setup;
    } Bars[] = {
        {"normal", 20, 30, [](TZpScrollBarHorizontal *) {}},
        {"thumb hot", 20, 30, [](TZpScrollBarHorizontal *B) { QCursor::setPos(B->ClientToScreen(TPoint(B->Width() / 2, 4)).ToQPoint()); }},
        {"button hot", 20, 0, [](TZpScrollBarHorizontal *B) { QCursor::setPos(B->ClientToScreen(TPoint(B->Width() - 4, 4)).ToQPoint()); }},
        {"button pressed", 20, 80, [](TZpScrollBarHorizontal *B) {
             QCursor::setPos(B->ClientToScreen(TPoint(4, 4)).ToQPoint());
             // There is no matching button-up, so the button is still down when the bar is
             // grabbed.
             B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
         }},
        {"focused, small page", 1, 50, [](TZpScrollBarHorizontal *B) { B->SetFocus(); }},
    };
    std::vector<std::pair<TZpScrollBarHorizontal *, TBarCase *>> Made;
    for (int i = 0; i < 5; ++i) {
        const int Y = 336 + i * 42;
        Header(Scaled.get(), BX, Y, 180, QString::fromLatin1(Bars[i].Name), false);
        auto *B = Child<TZpScrollBarHorizontal>(Scaled.get(), BX, Y + 18, 2 * ColW - 40, 15);
        // The page comes first, because the highest position allowed is Max less the page.
        B->SetPageSize(Bars[i].Page);
        B->SetPositionAkt(Bars[i].Pos);
        // The stored address stays valid, as the Bars array lives until the function returns.
        Made.emplace_back(B, &Bars[i]);
    }
    auto *V = Child<TZpScrollBarVertical>(Scaled.get(), BX + 2 * ColW - 20, 336, 15, 200);
    V->SetPageSize(25);
    V->SetPositionAkt(40);

    // Designed at 96 DPI; the form scales the whole page (scrolling starts again at 0 then).
    if (DPI != 96)
        Scaled->ScaleForPPI(DPI);
    Scaled->Show();
    // The offset is converted to the form's DPI, so both pages show the same part of the
    // container: 40 becomes 60 at 144 DPI.
    S->VertScrollBar()->SetPosition(S->GetDPIpix(40));
    S->HorzScrollBar()->SetPosition(S->GetDPIpix(30));

    // Each bar's state needs the cursor where it says: grab the page once per hover state.
    QImage Page = Scaled->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter P(&Page);
    for (auto &[B, Case] : Made) {
        Case->Setup(B);
        const QPoint At = B->mapTo(Scaled.get(), QPoint(0, 0));
        // Replaces the bar's neutral picture from the first grab with the one in its own state.
        P.drawImage(At, B->grab().toImage());
        // Takes the hover away again before the next bar is set up.
        QCursor::setPos(QPoint(-500, -500));
    }
    // The painter has to let go of Page before the image is returned.
    P.end();
    return Page;
}

TEST(ZpPanelsGallery, WritesPanelsPng)
{
    BaseTest::FreshCore();
    const QImage At96 = PanelsSection(96);
    const QImage At144 = PanelsSection(144);
    EXPECT_TRUE(WriteGallery(At96, At144, QStringLiteral("panels.png")));
    // The limit leaves slack for rounding: a page 590 high must exceed 826, and exact scaling
    // gives 885.
    EXPECT_GT(At144.height(), At96.height() * 14 / 10);
    FreeZpCore();
}

} // namespace ZpPanelsGalleryHelpers
