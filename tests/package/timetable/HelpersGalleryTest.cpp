// The gallery of the viewers' drawing helpers at 96 and 144 DPI, written to <build>/helpers.png for
// the eye: header buttons in every state (raised, pressed, flat, 2-D, black and white, turned,
// two lines), shortened texts, focus frames whole and cut, the running frame's four phases, the
// owner-drawn hint, and the wheel-panning markers and cursors.
#include "ViewerTestSupport.h"

#include <QPainter>

using namespace ViewerTest;

namespace HelpersGalleryHelpers {

// Paints the viewers' drawing helpers into one picture per DPI, to be looked at rather than
// compared. Section() puts a gallery viewer on a form, grabs what its Paint drew and adds below it
// the hint from HintImage() and the panning bitmaps and cursors. Places are given in 96 DPI units
// and converted through the DPI entry, so both pictures share one layout. The test joins the two
// sections into a file and asserts little more than that it was written and that the second is
// wider.
constexpr TColor Face = TColor(0xF0F0F0);
constexpr TColor Surface = TColor(0xFAFAFA);
constexpr TColor CaptionInk = TColor(0x606060);

// A viewer that paints the helpers, laid out at 96 DPI and scaled by its DPI entry.
class TGalleryViewer : public TZPPBaseViewer
{
public:
    using TZPPBaseViewer::TZPPBaseViewer;

protected:
    int P(int V) { return GetDPIpix(V); }
    // Takes left, top, width and height, not two corners; each is scaled by itself.
    TRect R(int L, int T, int W, int H) { return Bounds(P(L), P(T), P(W), P(H)); }

    void UseFont(int Points = 9, bool Bold = false, TColor Color = clBlack)
    {
        TCanvas *C = Canvas();
        GetDPIInfo()->SetFontToCoreFont(C->Font());
        // A negative height asks for the character height without the leading. 9 points give 12
        // pixels at 96 DPI and 18 at 144.
        C->Font()->SetHeight(-MulDiv(Points, GetDPIInfo()->GetDPIActual(), 72));
        C->Font()->SetStyle(Bold ? TFontStyles{fsBold} : TFontStyles{});
        C->Font()->SetColor(Color);
    }
    void Label(int X, int Y, const QString &Text, bool Bold = false)
    {
        // Leaves its own small font and a clear brush on the canvas, so whoever draws next has to
        // call UseFont again and set the brush colour before a fill.
        UseFont(Bold ? 9 : 8, Bold, Bold ? TColor(0x202020) : CaptionInk);
        Canvas()->Brush()->SetStyle(bsClear);
        Canvas()->TextOut(P(X), P(Y), Text);
    }

    void Paint() override
    {
        // The base class paints first; the fill after it covers the whole client area, so its
        // output does not show among the helpers.
        TZPPBaseViewer::Paint();
        TCanvas *C = Canvas();
        C->Brush()->SetColor(Surface);
        C->FillRect(ClientRect());

        // Header buttons.
        Label(12, 6, QStringLiteral("Header buttons"), true);
        struct TButton
        {
            const char *Name;
            bool Pressed, Flat, a2D, aBW;
        } Buttons[] = {{"raised", false, false, false, false}, {"pressed", true, false, false, false},
            {"flat", false, true, false, false}, {"2-D", false, false, true, false},
            {"black and white", false, false, false, true}};
        int X = 12;
        for (const TButton &B : Buttons) {
            Label(X, 26, QString::fromLatin1(B.Name));
            UseFont();
            // One rectangle serves both as the button and as its limit, so nothing is cut. Buttons
            // are 96 wide and stand 108 apart, which leaves 12 between them.
            const TRect Button = R(X, 42, 96, 28);
            DrawHeaderButtonWithCenteredText(C, B.Pressed, B.Flat, Button, Button, QStringLiteral("Pondělí"), Face,
                B.a2D, B.aBW);
            X += 108;
        }
        Label(X, 26, QStringLiteral("focused"));
        UseFont(9, true);
        DrawHeaderButtonWithCenteredText(C, false, false, R(X, 42, 96, 28), R(X, 42, 96, 28), QStringLiteral("Úterý"),
            TColor(0xCCCC00), false, false);
        X += 108;
        Label(X, 26, QStringLiteral("cut by its limit"));
        UseFont();
        // The button starts 20 to the left of its limit, so its left edge must be missing while
        // the right edge is whole.
        DrawHeaderButtonWithCenteredText(C, false, false, R(X - 20, 42, 116, 28), R(X, 42, 96, 28),
            QStringLiteral("Středa"), Face, false, false);

        Label(12, 80, QStringLiteral("turned"));
        UseFont();
        DrawHeaderButtonWithCenteredText90(C, false, false, R(12, 96, 30, 110), R(12, 96, 30, 110),
            QStringLiteral("Čtvrtek"), Face, false, false);
        DrawHeaderButtonWithCenteredText90(C, true, false, R(48, 96, 30, 110), R(48, 96, 30, 110),
            QStringLiteral("Pátek"), Face, false, false);
        Label(120, 80, QStringLiteral("two lines"));
        UseFont(10);
        DrawHeaderButtonWithCenteredText2Line(C, false, false, R(120, 96, 72, 40), R(120, 96, 72, 40),
            QStringLiteral("3"), QStringLiteral("09:00"), Face, false, false);
        DrawHeaderButtonWithCenteredText2Line(C, false, false, R(200, 96, 60, 40), R(200, 96, 60, 40),
            QStringLiteral("Laboratoř"), QStringLiteral("fyziky"), Face, false, false);
        UseFont(10);
        DrawHeaderButtonWithCenteredText2Line90(C, false, false, R(268, 96, 44, 110), R(268, 96, 44, 110),
            QStringLiteral("Skupina 51"), QStringLiteral("Informatika"), Face, false, false);
        UseFont();
        // Unlike the centred variants this one takes the place of each text. The places are canvas
        // coordinates and not offsets in the button: 328 is 6 to the right of its left edge at
        // 322.
        DrawHeaderButton2Line(C, false, false, R(322, 96, 96, 40), R(322, 96, 96, 40), QStringLiteral("10"), P(328),
            P(99), QStringLiteral("10:40 - 11:25"), P(328), P(117), Face, false, false);
        Label(322, 144, QStringLiteral("given places"));

        // Shortened texts.
        Label(450, 80, QStringLiteral("Shortened texts"), true);
        const QString Long = QString::fromUtf8("Úvod do teorie množin");
        int Y = 100;
        // From room to spare down to a box of one pixel, where hardly anything of the text can
        // fit.
        for (int W : {200, 120, 70, 24, 1}) {
            const TRect Box = R(450, Y, std::max(W, 1), 18);
            C->Brush()->SetColor(TColor(0xFFFFFF));
            C->FillRect(Box);
            UseFont();
            C->Brush()->SetStyle(bsClear);
            // The text starts 2 inside the box, and the box itself is the clipping limit, so a
            // text that is not shortened enough is cut at its edge.
            TextOutWithDots(C, Box.Left + P(2), Box.Top + P(2), ETO_CLIPPED, Box, Long);
            Label(660, Y + 2, QStringLiteral("%1 px at 96 DPI").arg(W));
            Y += 22;
        }

        // Focus frames.
        Label(12, 214, QStringLiteral("Focus frames"), true);
        Label(12, 234, QStringLiteral("dotted"));
        C->Brush()->SetColor(TColor(0xFFFFFF));
        C->FillRect(R(12, 250, 110, 50));
        C->Brush()->SetColor(TColor(0xFFFFFF));
        DrawFocusRect(C, R(20, 256, 94, 38), R(12, 250, 110, 50));
        Label(134, 234, QStringLiteral("cut by its limit"));
        C->Brush()->SetColor(TColor(0xFFFFFF));
        C->FillRect(R(134, 250, 110, 50));
        C->Brush()->SetColor(TColor(0xE8E8E8));
        C->FillRect(R(150, 250, 94, 34));
        C->Brush()->SetColor(TColor(0xFFFFFF));
        // The frame runs from 142 to 236 across and 256 to 294 down, the limit from 150 to 244 and
        // 250 to 284. The left and bottom sides must therefore be missing, the top and right ones
        // visible.
        DrawFocusRect(C, R(142, 256, 94, 38), R(150, 250, 94, 34));
        X = 256;
        for (int Phase = 0; Phase < 4; ++Phase) {
            Label(X, 234, QStringLiteral("running, phase %1").arg(Phase));
            C->Brush()->SetColor(TColor(0xFFFFFF));
            C->FillRect(R(X, 250, 100, 50));
            // The call gets a variable of its own, so it cannot disturb the loop's counter.
            int Run = Phase;
            DrawRunningFocusRect(C, R(X + 6, 256, 88, 38), R(X, 250, 100, 50), true, 0, Run);
            X += 112;
        }
    }
};

// A hint as a descendant paints it: a bold header line and an info line.
QImage HintImage(TZPPBaseViewer *Viewer)
{
    TZpDPIInfo *Info = Viewer->GetDPIInfo();
    TZPPHintData Data;
    // The size of the hint is set here in scaled pixels, as the text passed below is a mere blank
    // and would give no useful size.
    Data.HintRect = TRect(0, 0, Info->GetDPIpix(230), Info->GetDPIpix(44));
    // Info is captured as a pointer and has to outlive the painting, which happens inside this
    // function. The second argument of the callback is not used.
    Data.PaintProc = [Info](TCanvas *C, void *) {
        Info->SetFontToCoreFont(C->Font());
        C->Font()->SetStyle({fsBold});
        C->TextOut(Info->GetDPIpix(6), Info->GetDPIpix(4), QString::fromUtf8("Matematika I"));
        C->Font()->SetStyle({});
        C->TextOut(Info->GetDPIpix(6), Info->GetDPIpix(23), QString::fromUtf8("Po 07:20–08:05, učebna A12"));
    };
    TZPPBaseViewerHintWindow W(nullptr);
    TRect R = W.CalcHintRect(400, QStringLiteral(" "), &Data);
    // Moves the rectangle away from the origin without changing its size.
    R.Offset(40, 40);
    W.ActivateHintData(R, QStringLiteral(" "), &Data);
    // The picture has to be taken before ReleaseHandle gives up the window.
    const QImage Image = W.grab().toImage();
    W.ReleaseHandle();
    return Image;
}

QImage Section(int DPI)
{
    TZpDPIInfo *Info = GetZpCore()->GetDPIInfoForDPI(DPI);
    // At 144 DPI, one and a half times 96, this makes 1290 by 474 pixels.
    const int W = Info->GetDPIpix(860), H = Info->GetDPIpix(316);
    std::unique_ptr<BaseTest::TTestZpForm> Form(NewForm<BaseTest::TTestZpForm>(DPI));
    // The form is 40 pixels larger than the viewer in both directions, to leave room around it.
    Form->SetBounds(0, 0, W + 40, H + 40);
    Form->SetColor(VisualTest::cGallerySurface);
    auto *V = new TGalleryViewer(Form.get());
    // Label, bevel and scroll bars are switched off so that the whole area is left to the helpers.
    V->SetLabelVisible(false);
    V->SetBevelKind(bkNone);
    V->SetParent(Form.get());
    V->SetBounds(0, 0, W, H);
    V->ScrollBarOptions()->SetScrollBars(TScrollStyle::ssNone);
    Form->Show();
    const QImage Helpers = BaseTest::Grab(V);
    const QImage Hint = HintImage(V);

    // Below the helpers: the hint, then the markers and cursors as the resources hold them.
    const int Gap = Info->GetDPIpix(16);
    // The height adds up the viewer's part, the hint at its real size and 140 scaled units for
    // margins, markers and cursors.
    QImage Out(W, H + Hint.height() + Info->GetDPIpix(140), QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xFA, 0xFA, 0xFA));
    QPainter Pt(&Out);
    Pt.drawImage(0, 0, Helpers);
    QFont Bold(QStringLiteral("DejaVu Sans"));
    // Pixel sizes taken from the DPI entry keep this text in step with the section's DPI; a point
    // size would follow the paint device instead.
    Bold.setPixelSize(Info->GetDPIpix(12));
    Bold.setBold(true);
    QFont Small(QStringLiteral("DejaVu Sans"));
    Small.setPixelSize(Info->GetDPIpix(10));
    int Y = H;
    Pt.setFont(Bold);
    Pt.setPen(QColor(0x20, 0x20, 0x20));
    Pt.drawText(Info->GetDPIpix(12), Y + Info->GetDPIpix(4), QStringLiteral("Hint"));
    Pt.drawImage(Info->GetDPIpix(12), Y + Info->GetDPIpix(12), Hint);
    const int AssetsX = Info->GetDPIpix(12) + Hint.width() + Gap * 2;
    Pt.drawText(AssetsX, Y + Info->GetDPIpix(4), QStringLiteral("Wheel panning: markers and cursors"));
    int X = AssetsX;
    Pt.setFont(Small);
    Pt.setPen(QColor(0x60, 0x60, 0x60));
    for (const char *Name : {"BDE_MOVEALL", "BDE_MOVEEW", "BDE_MOVENS"}) {
        // The see-through colour left out, as the marker's window region does.
        QImage Marker = QImage(ZPPPanningBitmapResource(QString::fromLatin1(Name)))
                            .convertToFormat(QImage::Format_ARGB32);
        // The test ignores alpha by forcing it to opaque, so 0x00FF00FF matches as well as
        // 0xFFFF00FF. Writing 0 makes the pixel transparent, which needs the ARGB32 format
        // converted to above.
        for (int y = 0; y < Marker.height(); ++y)
            for (int x = 0; x < Marker.width(); ++x)
                if ((Marker.pixel(x, y) | 0xFF000000u) == 0xFFFF00FFu)
                    Marker.setPixel(x, y, 0);
        Pt.drawImage(X, Y + Info->GetDPIpix(14), Marker);
        // Skips "BDE_", so "BDE_MOVEEW" is labelled "MOVEEW".
        Pt.drawText(X, Y + Info->GetDPIpix(14) + 32 + Info->GetDPIpix(12), QString::fromLatin1(Name + 4));
        // The assets keep their 32 pixels at both DPIs and just the gaps grow: the step is 80 at
        // 96 DPI and 104 at 144.
        X += 32 + Gap * 3;
    }
    X = AssetsX;
    for (const char *Name : {"BDE_MOVEALL", "BDE_MOVEEW", "BDE_MOVENS", "BDE_MOVEN", "BDE_MOVES", "BDE_MOVEE",
             "BDE_MOVEW", "BDE_MOVENE", "BDE_MOVENW", "BDE_MOVESE", "BDE_MOVESW"}) {
        const QImage Cursor(ZPPPanningCursorResource(QString::fromLatin1(Name)));
        const int Top = Y + Info->GetDPIpix(72);
        // Two backgrounds are used so that light and dark parts of a cursor can be told apart. The
        // column decides: X of 240 gives 6 and the grey-blue, 288 gives 7 and white.
        Pt.fillRect(X, Top, 32, 32, (X / 40) % 2 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xD0, 0xD8, 0xE0));
        Pt.drawImage(X, Top, Cursor);
        // Skips "BDE_MOVE", which leaves just the direction, such as "NE".
        Pt.drawText(X, Top + 32 + Info->GetDPIpix(12), QString::fromLatin1(Name + 8));
        X += 32 + Gap;
    }
    // The painter has to be finished before the image it draws on leaves the function.
    Pt.end();
    return Out;
}

TEST(HelpersGallery, HeaderButtonsTextsFramesHintAndPanningAssetsAt96And144DPI)
{
    // The sections take their DPI entries from the core, so it is made anew first and freed after
    // the block has let go of both images.
    BaseTest::FreshCore();
    {
        const QImage A = Section(96), B = Section(144);
        ASSERT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("helpers.png")));
        // Guards against a second section that was not scaled: 1290 must exceed 860 * 14 / 10 =
        // 1204. The factor is kept a little below 1.5.
        EXPECT_GT(B.width(), A.width() * 14 / 10);
    }
    FreeZpCore();
}

} // namespace HelpersGalleryHelpers
