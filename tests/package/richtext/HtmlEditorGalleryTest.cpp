// The HTML editor's gallery: the three display modes with every formatting, the counter plain
// and over its limit, a read-only editor and the bar of the basic level, at 96 and 144 DPI.
#include "package/controls/ControlsTestSupport.h"

#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
#include "package/richtext/HtmlEditorView.h"
#include "package/richtext/ZpHtmlEditor.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStripGenerator.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace HtmlEditorGalleryHelpers {

// The editor's icons drawn into their cells of a strip at the list's size.
QImage EditorIcons(int Size)
{
    // The strip must reach past the highest index drawn below, 650. The drawings use coordinates
    // of a 16-unit cell whatever Size is.
    QImage Img = MakeEmptyStrip(Size, 672);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    P.setRenderHint(QPainter::TextAntialiasing);
    const QColor Dark(0x3C, 0x42, 0x4A), Blue(0x2F, 0x7F, 0xD5), Green(0x2E, 0x9D, 0x48);
    // Must be called before drawing an icon. It clears the brush because the bullets set a blue
    // one, which would otherwise fill outlines drawn later, such as the link's two rounded
    // rectangles.
    auto Cell = [&](int Index) {
        EnterStripCell(P, Index, Size);
        P.setBrush(Qt::NoBrush);
    };
    auto Letter = [&](int Index, const QString &Text, bool Bold, bool Italic, bool Underline) {
        Cell(Index);
        QFont F(QStringLiteral("DejaVu Serif"));
        F.setPixelSize(13);
        F.setBold(Bold);
        F.setItalic(Italic);
        F.setUnderline(Underline);
        P.setFont(F);
        P.setPen(Dark);
        P.drawText(QRectF(0, 0, 16, 15), Qt::AlignCenter, Text);
    };
    auto Pen = [&](QColor C, double W) { P.setPen(QPen(C, W, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); };
    Letter(433, QStringLiteral("B"), true, false, false);
    Letter(434, QStringLiteral("I"), false, true, false);
    Letter(435, QStringLiteral("U"), false, false, true);
    Letter(438, QStringLiteral("¶"), false, false, false);
    for (int Index : {436, 437}) {
        Cell(Index);
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(11);
        P.setFont(F);
        P.setPen(Dark);
        P.drawText(QPointF(1.5, 12), QStringLiteral("x"));
        F.setPixelSize(8);
        P.setFont(F);
        P.setPen(Blue);
        // The y of drawText is the baseline and grows downwards. Against the "x" at 12, the "2" at
        // 7 stands raised for 436 and the one at 15 sits lowered for 437.
        P.drawText(QPointF(9, Index == 436 ? 7 : 15), QStringLiteral("2"));
    }
    // 441 bullets, 442 numbers
    for (int Index : {441, 442}) {
        Cell(Index);
        for (int Row = 0; Row < 3; ++Row) {
            // Rows lie at 4, 8 and 12, and the bullet or digit shares its row's Y with the line
            // beside it.
            const double Y = 4 + Row * 4;
            if (Index == 441) {
                P.setPen(Qt::NoPen);
                P.setBrush(Blue);
                P.drawEllipse(QPointF(3, Y), 1.3, 1.3);
            } else {
                QFont F(QStringLiteral("DejaVu Sans"));
                F.setPixelSize(5);
                P.setFont(F);
                P.setPen(Blue);
                P.drawText(QPointF(1, Y + 2), QString::number(Row + 1));
            }
            Pen(Dark, 1.3);
            P.drawLine(QPointF(6.5, Y), QPointF(14, Y));
        }
    }
    // 451 line break
    Cell(451);
    Pen(Dark, 1.5);
    P.drawPolyline(QPolygonF({QPointF(13, 3), QPointF(13, 10), QPointF(4, 10)}));
    P.drawPolyline(QPolygonF({QPointF(6.5, 7.5), QPointF(4, 10), QPointF(6.5, 12.5)}));
    // 507 link
    Cell(507);
    Pen(Blue, 1.6);
    P.drawRoundedRect(QRectF(1.5, 5.5, 7.5, 5), 2.5, 2.5);
    P.drawRoundedRect(QRectF(7, 5.5, 7.5, 5), 2.5, 2.5);
    // 39 back to the default value
    Cell(39);
    Pen(Green, 1.6);
    QPainterPath Arc;
    // Angles run counterclockwise from three o'clock, so the arc starts at the upper left, near
    // (3.7, 5.5), and the sweep of -270 takes it clockwise to the lower left. arcMoveTo sets the
    // start without drawing a line to it; the arrowhead goes at that starting end.
    Arc.arcMoveTo(QRectF(3, 3, 10, 10), 150);
    Arc.arcTo(QRectF(3, 3, 10, 10), 150, -270);
    P.drawPath(Arc);
    P.drawPolyline(QPolygonF({QPointF(2.5, 4), QPointF(3.6, 7.8), QPointF(7.2, 6.6)}));
    // 650 display mode: source and view
    Cell(650);
    Pen(Dark, 1.4);
    P.drawPolyline(QPolygonF({QPointF(5, 4), QPointF(1.5, 8), QPointF(5, 12)}));
    P.drawPolyline(QPolygonF({QPointF(11, 4), QPointF(14.5, 8), QPointF(11, 12)}));
    Pen(Blue, 1.4);
    P.drawLine(QPointF(9.5, 3), QPointF(6.5, 13));
    return Img;
}

// One text holds every inline format, both coloured strongs, a link, a line break and both lists,
// so the panels that use it can be compared with each other.
const QString cRemark = QStringLiteral(
    "<p><b>Tučné</b>, <i>kurzíva</i>, <u>podtržené</u>, H<sub>2</sub>O, m<sup>2</sup> a "
    "<a href=\"https://is.example.cz/zapis\">odkaz</a><br>"
    "<strong class=\"xneg\">nesplněno</strong> / <strong class=\"xpos\">splněno</strong></p>"
    "<ul><li>zápočet</li></ul><ol><li>zkouška</li></ol>");

QImage RenderGallery(int DPI)
{
    // Positions are written for 96 DPI: S(10) stays 10 there and becomes 15 at 144, where the form
    // grows from 1280 x 560 to 1920 x 840.
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto Form = BaseTest::ShownForm(S(1280), S(560), DPI);
    TCustomForm *F = Form.get();
    TZpDPIInfo *Entry = GetZpCore()->GetDPIInfoForDPI(DPI);
    // The icons are drawn at the pixel size this DPI's list uses, so they are not stretched, and
    // they are loaded before the first editor is made.
    Entry->GetCoreZpImageList(ilt16, true)->LoadFromImage(EditorIcons(Entry->GetDPIpxForImageListType(ilt16)));

    auto Title = [&](int X, int Y, const QString &Text) {
        auto *L = new TZpLabel(F);
        L->SetParent(F);
        L->SetHTMLEnabled(true);
        L->SetText("<b>" + Text + "</b>");
        L->SetBounds(S(X), S(Y), S(400), S(17));
    };
    auto Editor = [&](int X, int Y, int W, int H, const QString &Caption, const QString &Text) {
        auto *E = new TZpHtmlEditor(F);
        E->SetParent(F);
        E->SetBounds(X, Y, W, H);
        E->SetCaption(Caption);
        E->SetLabelWidth(70);
        E->SetText(Text);
        // Text and entry text start equal, so the editor shows as unchanged until a caller sets
        // another text.
        E->SetTextEnter(Text);
        // The bounds and label width above are in 96 DPI units, and this call brings the control
        // to the target DPI. The position is then set outright through S, so that it lines up with
        // the titles whatever the scaling did to it.
        E->ScaleBy(DPI, 96);
        E->SetLeft(S(X));
        E->SetTop(S(Y));
        return E;
    };

    Title(10, 6, "Zdrojový kód");
    Editor(10, 26, 410, 170, "Poznámka", cRemark)->SetDisplayStatus(dsSource);
    Title(435, 6, "Náhled");
    // No display mode is set here: a new editor starts in dsView.
    Editor(435, 26, 410, 170, "Poznámka", cRemark);
    Title(860, 6, "Zdroj a náhled");
    TZpHtmlEditor *Both = Editor(860, 26, 410, 170, "Poznámka", cRemark);
    Both->SetDisplayStatus(dsSourceAndView);

    Title(10, 210, "Počítadlo znaků");
    TZpHtmlEditor *Count = Editor(10, 230, 410, 110, "Sdělení", QString());
    Count->SetMaxLength(200);
    Count->SetText(QStringLiteral("Konzultace ve <b>středu</b>."));
    // The entry text is read back from the control and not repeated as a literal, so it equals the
    // value even where SetText purified it.
    Count->SetTextEnter(Count->Text());
    Title(435, 210, "Počítadlo přes limit");
    TZpHtmlEditor *Over = Editor(435, 230, 410, 110, "Sdělení", QString());
    Over->SetMaxLength(20);
    // Even without its tags the text has 27 characters, so it passes the limit of 20 whether or
    // not markup counts.
    Over->SetText(QStringLiteral("Termín zkoušky se <b>přesouvá</b>."));
    Over->SetTextEnter(Over->Text());
    Title(860, 210, "Jen pro čtení");
    Editor(860, 230, 410, 110, "Sdělení", cRemark)->SetReadOnly(true);

    Title(10, 354, "Úroveň htmlTypeBasic");
    TZpHtmlEditor *Basic = Editor(10, 374, 410, 110, "Text", QStringLiteral("<b>tučně</b> <i>kurzívou</i> <u>podtrženě</u>"));
    Basic->SetHtmlType(htmlTypeBasic);
    Title(435, 354, "Změněný text");
    TZpHtmlEditor *Changed = Editor(435, 374, 410, 110, "Text", QStringLiteral("původní"));
    // The entry text stays "původní", so this panel shows the colour of a changed value.
    Changed->SetText(QStringLiteral("<i>upravený</i> text"));
    Title(860, 354, "S fokusem");
    TZpHtmlEditor *Focused = Editor(860, 374, 410, 110, "Text", QStringLiteral("Píše se <b>sem</b>"));
    // Done after all the editors exist, since only one control can hold the focus. The events are
    // then processed so that the picture shows the focused state.
    Focused->SetFocus();
    QApplication::processEvents();
    const QImage Out = BaseTest::Grab(F);
    // Only after the grab, or the panel would lose its focused look, and before Form is destroyed
    // on return.
    BaseTest::DropFocus();
    return Out;
}

TEST(HtmlEditorGallery, WritesTheGallery)
{
    // Both renderings share this core, each loading its icons into the list of its own DPI. The
    // core is freed only after both pictures are written.
    BaseTest::FreshCore();
    const QImage A = RenderGallery(96);
    const QImage B = RenderGallery(144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "richtext_htmleditor.png"));
    FreeZpCore();
}

} // namespace HtmlEditorGalleryHelpers
