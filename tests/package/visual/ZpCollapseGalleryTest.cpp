// The gallery of the collapsible panel and the splitters: expanded and collapsed panels with both
// bar buttons (the three select-all states), the hide kind, a hot bar, and splitters of both
// orientations in the middle of a drag with their line, at 96 and 144 DPI, written to
// <build>/collapse.png.
#include "PanelTestSupport.h"

#include "package/visual/ZpCoolPanel.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpSplitter.h"
#include "VisualTestCore.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

using namespace PanelTest;

namespace ZpCollapseGalleryHelpers {


// Glyphs in the cells of the core's small list that the bar draws (the real strips come from
// the host): collapse and expand chevrons, a cross, and the three select-all boxes.
void LoadBarIcons(TZpDPIInfo *Entry)
{
    TZpImageList *List = Entry->GetCoreZpImageList(ilt16, false);
    const int S = List->Width();
    // Adding Columns before the division rounds up to 19 rows, so the strip has 608 cells. The
    // highest index drawn below, 469, lies in row 14, column 21, well inside it.
    const int Columns = 32, Rows = (600 + Columns) / Columns;
    QImage Strip(S * Columns, S * Rows, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Filling with 0 makes every cell transparent, so the
    // indexes without a glyph stay blank.
    Strip.fill(0);
    QPainter P(&Strip);
    P.setRenderHint(QPainter::Antialiasing);
    const QColor Ink(0x40, 0x40, 0x40);
    const QPen Pen(Ink, std::max(1.5, S / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Draws one glyph with the origin in the middle of its cell and D as half the cell side, so
    // the shapes are given as fractions and suit both icon sizes. Save and restore keep the shift,
    // the rotation and the pens of one glyph from reaching the next.
    auto Cell = [&](int Index, const std::function<void(double D)> &Draw) {
        P.save();
        // The integer division picks the row and the remainder the column. For index 157 and S =
        // 16 that is row 4, column 29, so the origin goes to (472, 72).
        P.translate(Index % Columns * S + S / 2.0, Index / Columns * S + S / 2.0);
        P.setPen(Pen);
        Draw(S / 2.0);
        P.restore();
    };
    auto Chevron = [&](double Angle) {
        // Angle is captured by value because the returned function runs after Chevron has ended
        // and its parameter is gone. The painter outlives the call and can be held by reference.
        return [&, Angle](double D) {
            P.rotate(Angle);
            QPainterPath Path;
            Path.moveTo(-D * 0.5, D * 0.25);
            Path.lineTo(0, -D * 0.25);
            Path.lineTo(D * 0.5, D * 0.25);
            P.drawPath(Path);
        };
    };
    Cell(157, Chevron(0));   // expanded: collapse upwards
    Cell(108, Chevron(180)); // collapsed: expand downwards
    Cell(2, [&](double D) {
        P.drawLine(QPointF(-D * 0.45, -D * 0.45), QPointF(D * 0.45, D * 0.45));
        P.drawLine(QPointF(-D * 0.45, D * 0.45), QPointF(D * 0.45, -D * 0.45));
    });
    // Mark selects the state: 0 is an empty white box, 1 a blue box with a tick, 2 a blue box with
    // a bar for a mixed selection.
    auto Box = [&](int Mark) {
        return [&, Mark](double D) {
            const QRectF R(-D * 0.75, -D * 0.75, D * 1.5, D * 1.5);
            P.setPen(QPen(QColor(0x70, 0x70, 0x70), std::max(1.0, S / 16.0)));
            P.setBrush(Mark == 0 ? QColor(Qt::white) : QColor(0x2B, 0x6C, 0xC4));
            P.drawRoundedRect(R, D * 0.2, D * 0.2);
            // The blue brush stays set while the tick is drawn. The open path is therefore filled
            // too, but blue on the blue box, so just the white stroke shows.
            P.setPen(QPen(Qt::white, std::max(1.5, S / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            if (Mark == 1) {
                QPainterPath Tick;
                Tick.moveTo(-D * 0.4, 0);
                Tick.lineTo(-D * 0.1, D * 0.3);
                Tick.lineTo(D * 0.45, -D * 0.35);
                P.drawPath(Tick);
            } else if (Mark == 2) {
                P.drawLine(QPointF(-D * 0.4, 0), QPointF(D * 0.4, 0));
            }
        };
    };
    Cell(465, Box(0));
    Cell(466, Box(1));
    Cell(469, Box(2));
    // The painter has to finish with the strip before the list reads the image.
    P.end();
    List->LoadFromImage(Strip);
}

// A check box that shows its state and caption (the real one comes with the input controls).
class TGalleryCheck : public TTestCheckBox
{
public:
    using TTestCheckBox::TTestCheckBox;

protected:
    void Paint() override
    {
        TCanvas *C = Canvas();
        // The parent's colour goes under the whole box, so the check box blends into the panel
        // that holds it.
        C->Brush()->SetColor(Parent() ? Parent()->Color() : clWhite);
        C->FillRect(ClientRect());
        const int S = GetDPIpix(12), Y = (Height() - S) / 2;
        C->Pen()->SetColor(TColor(0x707070));
        // TColor keeps blue in the high byte, so 0xC46C2B is the same blue as QColor(0x2B, 0x6C,
        // 0xC4) in the select-all glyphs.
        C->Brush()->SetColor(Checked ? TColor(0xC46C2B) : clWhite);
        C->Rectangle(0, Y, S, Y + S);
        TRect R(S + GetDPIpix(6), 0, Width(), Height());
        // The clear brush keeps the caption from being painted over a block of the check colour.
        C->Brush()->SetStyle(bsClear);
        C->Font()->SetColor(TColor(0x202020));
        DrawText(C, Text(), -1, R, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
};

// A column holding a collapsible panel (with three check boxes) and a plain panel below it.
TZpCoolPanel *PanelColumn(TWinControl *Parent, int X, int Y, int W, const QString &Caption, int Checked)
{
    auto *Column = Child<TTestWinControl>(Parent, X, Y, W, 150);
    Column->SetColor(TColor(0xFAFAFA));
    // The panel is owned by the form passed as Parent but sits inside Column, so the form frees it
    // while Column aligns it.
    auto *P = new TZpCoolPanel(Parent);
    P->SetParent(Column);
    P->SetAlign(alTop);
    P->SetCaptionText(Caption);
    P->SetSelectBtnVisible(true);
    P->SetColor(clWhite);
    // The last check box starts at 26 + 44 = 70 and ends at 90, so an expanded height of 94 just
    // holds all three.
    P->SetRollHeight(94);
    for (int i = 0; i < 3; ++i) {
        auto *C = Child<TGalleryCheck>(P, 8, 26 + 22 * i, W - 16, 20);
        C->SetText(QStringLiteral("Položka %1").arg(i + 1));
        C->Checked = i < Checked;
    }
    // Made at 120, under the expanded panel, so that the top alignment stacks it second. It then
    // moves up when the panel above collapses.
    auto *Below = Child<TTestWinControl>(Column, 0, 120, W, 40);
    Below->SetAlign(alTop);
    Below->SetColor(TColor(0xE8F0F8));
    Below->Label = QStringLiteral("panel below");
    return P;
}

// Lays the page out in 96-DPI units, scales the finished form, and then sends the mouse messages
// that bring about the hot and dragging states. The core must exist already, as the icons go into
// its entry for this DPI.
QImage CollapseSection(int DPI)
{
    const int Pad = 14, ColW = 250, W = Pad * 2 + 3 * (ColW + 12), H = 520;
    std::unique_ptr<TTestZpForm> Scaled(NewForm<TTestZpForm>(DPI));
    Scaled->SetBounds(0, 0, W, H);
    Scaled->SetColor(VisualTest::cGallerySurface);
    LoadBarIcons(GetZpCore()->GetDPIInfoForDPI(DPI));
    // The real pointer is parked far from the form, so that it can't make a bar hot by chance.
    QCursor::setPos(QPoint(-500, -500));

    Header(Scaled.get(), Pad, 6, 500, QStringLiteral("Collapsible panel"), true);
    const char *Names[] = {"expanded, some checked (469)", "expanded, all checked (466)", "expanded, none checked (465)"};
    for (int i = 0; i < 3; ++i) {
        const int X = Pad + i * (ColW + 12);
        Header(Scaled.get(), X, 28, ColW, QString::fromLatin1(Names[i]), false);
        PanelColumn(Scaled.get(), X, 48, ColW, QStringLiteral("Filtr studentů"), i == 0 ? 1 : i == 1 ? 3 : 0);
    }
    const char *Names2[] = {"collapsed (108)", "hot bar", "hide kind (2), own icon"};
    TZpCoolPanel *Made[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int X = Pad + i * (ColW + 12);
        Header(Scaled.get(), X, 208, ColW, QString::fromLatin1(Names2[i]), false);
        Made[i] = PanelColumn(Scaled.get(), X, 228, ColW, QStringLiteral("Vyhledávání"), 1);
    }
    // This panel still has the roll button, so Hide collapses it to its bar. The middle panel
    // stays as it is until the mouse move below makes its bar hot.
    Made[0]->Hide();
    Made[2]->Caption()->SetButtonKind(cbkHide);
    Made[2]->SetSelectBtnVisible(false);
    // Any cell filled by LoadBarIcons would do as the caption icon; 466 is the ticked box.
    Made[2]->Caption()->SetImageIndex(466);

    // Splitters in the middle of a drag.
    Header(Scaled.get(), Pad, 388, 500, QStringLiteral("Splitters (dragging, the line shows the new place)"), true);
    auto *HostV = Child<TTestWinControl>(Scaled.get(), Pad, 410, ColW + 100, 100);
    HostV->SetColor(TColor(0xFAFAFA));
    auto *Left = Child<TTestWinControl>(HostV, 0, 0, 120, 100);
    Left->SetAlign(alLeft);
    Left->SetColor(TColor(0xE8F0F8));
    Left->Label = QStringLiteral("left pane");
    auto *SV = new TZpSplitter(Scaled.get());
    SV->SetParent(HostV);
    // The splitter starts at 120, where the left pane ends, so the left alignment places it
    // directly after the pane it resizes.
    SV->SetBounds(120, 0, 4, 100);
    SV->SetAlign(alLeft);
    SV->SetColor(TColor(0xE0E0E0));

    auto *HostH = Child<TTestWinControl>(Scaled.get(), Pad + ColW + 124, 410, ColW + 100, 100);
    HostH->SetColor(TColor(0xFAFAFA));
    auto *Top = Child<TTestWinControl>(HostH, 0, 0, ColW, 40);
    Top->SetAlign(alTop);
    Top->SetColor(TColor(0xE8F0F8));
    Top->Label = QStringLiteral("upper pane");
    auto *SH = new TZpSplitter(Scaled.get());
    SH->SetParent(HostH);
    SH->SetBounds(0, 40, ColW, 4);
    SH->SetAlign(alTop);
    SH->SetColor(TColor(0xE0E0E0));

    // Scaling comes after all children exist, so their bounds grow together with the form.
    if (DPI != 96)
        Scaled->ScaleForPPI(DPI);
    Scaled->Show();
    // The point (30, 5) is in raw pixels. It lies on the bar at both densities, as the bar is 20
    // pixels high at 96 DPI and 30 at 144.
    Made[1]->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(30, 5));
    SV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    // The offset is scaled, 70 pixels at 96 DPI and 105 at 144, so both pages show the line at the
    // same relative place.
    SV->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(SV->GetDPIpix(70), 1));
    SH->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    SH->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1, SH->GetDPIpix(30)));
    EXPECT_NE(SV->LineWidget(), nullptr);
    EXPECT_NE(SH->LineWidget(), nullptr);
    // The page is taken between the button press and the release, because the drag lines belong to
    // a drag in progress.
    QImage Page = Scaled->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Both drags are ended at the point they had reached, before the form goes away on return.
    SV->Perform(WM_LBUTTONUP, 0, MAKELPARAM(SV->GetDPIpix(70), 1));
    SH->Perform(WM_LBUTTONUP, 0, MAKELPARAM(1, SH->GetDPIpix(30)));
    return Page;
}

TEST(ZpCollapseGallery, WritesCollapsePng)
{
    // Both pages share this one core. Each form is gone when its section returns, so nothing uses
    // the core when it is freed at the end.
    BaseTest::FreshCore();
    const QImage At96 = CollapseSection(96);
    const QImage At144 = CollapseSection(144);
    EXPECT_TRUE(WriteGallery(At96, At144, QStringLiteral("collapse.png")));
    // Scaling by 1.5 should make a 520 pixel page 780 high. The limit of 1.4 times, 728, leaves
    // room for rounding yet fails for an unscaled page.
    EXPECT_GT(At144.height(), At96.height() * 14 / 10);
    FreeZpCore();
}

} // namespace ZpCollapseGalleryHelpers
