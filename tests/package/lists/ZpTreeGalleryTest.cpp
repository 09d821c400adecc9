// The tree views' gallery at 96 and 144 DPI: HTML captions with icons, both expand glyphs, a
// disabled node and a disabled tree, check states, a multi-selection focused and not, and the tip
// of a long text.
#include "TreeGalleryIcons.h"

#include "platform/ScrollBars.h"

#include <QPainter>

namespace ZpTreeGalleryHelpers {

using TreeGallery::cBoxOff;
using TreeGallery::cBoxOn;
using TreeGallery::cFolder;
using TreeGallery::cFolderOpen;
using TreeGallery::cDocument;
using TreeGallery::TreeIcons;

// Creates a tree owned by the form, scales its 96-DPI position and size, and fills it from text in
// which the tabs at the start of a line give the level.
TZpTreeView *Place(BaseTest::TTestZpForm *F, int DPI, int X, int Y, int W, int H, const QString &Caption,
    const QString &Text)
{
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto *T = new TZpTreeView(F);
    T->SetParent(F);
    T->SetLabelPosition(lpTop);
    T->SetCaption(Caption);
    T->LabelInfo()->SetHeight(S(18));
    T->SetBounds(S(X), S(Y), S(W), S(H));
    TreeTest::LoadText(T, Text);
    for (TZpTreeNode *N : *T->Items()) {
        // Icons depend on whether a node has children, so this loop has to run after the text is
        // loaded. A leaf gets -1 as its expanded image, since it never opens.
        N->SetImageIndex(N->HasChildren() ? cFolder : cDocument);
        N->SetExpandedImageIndex(N->HasChildren() ? cFolderOpen : -1);
    }
    return T;
}

QImage RenderGallery(int DPI)
{
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto Form = BaseTest::ShownForm(S(860), S(400), DPI);
    BaseTest::TTestZpForm *F = Form.get();
    TZpImageList *IL = F->ZpCoreGetDPIInfo()->GetCoreZpImageList(ilt16, false);
    // The strip is drawn at the width the list already has for this DPI. The list belongs to the
    // form's DPI entry, so one load serves all the trees below.
    IL->LoadFromImage(TreeIcons(IL->Width()));
    // Pairs a tree with a step that brings about the state to show. Only one control can have the
    // focus at a time, so focused and unfocused looks cannot come from a single grab.
    ListsTest::TGalleryShots Shots;

    auto *Menu = Place(F, DPI, 10, 10, 200, 200, QStringLiteral("Moduly (HTML, focus)"),
        QStringLiteral("<b>Studium</b>\n\tZápis předmětů\n\t<font color=\"#C62828\">Termíny</font> <i>(3)</i>\n\tHodnocení\n"
                       "<b>Osobní</b>\n\tÚdaje\n<b>Výuka</b>\n\tRozvrh\nZakázaný modul"));
    Menu->SetHTMLEnabled(true);
    // Only "Studium" is opened, so the picture has both expand glyphs. Flat index 2 is "Termíny",
    // a child of that open node and therefore visible when selected.
    Menu->Items()->Item(0)->Expand(false);
    Menu->Items()->NodeByName(QStringLiteral("Zakázaný modul"))->SetEnabled(false);
    Menu->Items()->Item(2)->SetSelected(true);
    Shots.push_back({Menu, [=] { Menu->SetFocus(); }});

    auto *Multi = Place(F, DPI, 220, 10, 200, 200, QStringLiteral("Vícenásobný výběr"),
        QStringLiteral("Fakulta\n\tKatedra A\n\t\tPředmět 1\n\t\tPředmět 2\n\tKatedra B\n\t\tPředmět 3\nRektorát"));
    Multi->SetMultiSelect(true);
    Multi->FullExpand();
    // Indexes count all nodes in flat order: 2 and 3 are the children of "Katedra A" and 5 is the
    // child of "Katedra B", so the selection spans two parents with a gap between them.
    Multi->Select({Multi->Items()->Item(2), Multi->Items()->Item(3), Multi->Items()->Item(5)});
    Multi->SetValueToEnter();
    Shots.push_back({Multi, [] { BaseTest::DropFocus(); }});

    auto *Checks = Place(F, DPI, 430, 10, 200, 200, QStringLiteral("Stavy zaškrtnutí"),
        QStringLiteral("Export\n\tCSV\n\tExcel\n\tPDF\nTisk"));
    Checks->FullExpand();
    int k = 0;
    // The states alternate in flat order, starting with off: "Export" off, "CSV" on, "Excel" off,
    // "PDF" on, "Tisk" off.
    for (TZpTreeNode *N : *Checks->Items())
        N->SetStateIndex(k++ % 2 ? cBoxOn : cBoxOff);
    Shots.push_back({Checks, [] { BaseTest::DropFocus(); }});

    auto *Off = Place(F, DPI, 640, 10, 200, 90, QStringLiteral("Zakázaný strom"), QStringLiteral("Kořen\n\tList\nDalší"));
    Off->FullExpand();
    // Selected before the tree is disabled, to show how a selection looks in a disabled tree.
    Off->Items()->Item(1)->SetSelected(true);
    Off->SetEnabled(false);
    Shots.push_back({Off, [] { BaseTest::DropFocus(); }});

    const QString Long = QStringLiteral("Velmi dlouhý název sestavy, který se do stromu nevejde a ukáže se v bublině "
                                        "celý až do svého sedmdesátého devátého znaku");
    auto *Tips = Place(F, DPI, 640, 130, 200, 70, QStringLiteral("Dlouhý text"), QStringLiteral("Sestavy\n\t") + Long);
    Tips->FullExpand();
    Shots.push_back({Tips, [] { BaseTest::DropFocus(); }});

    // Deep branches wider than the tree: the horizontal bar, scrolled part of the way.
    auto *Wide = Place(F, DPI, 10, 220, 410, 170, QStringLiteral("Vodorovný posuv"),
        QStringLiteral("Fakulta informatiky\n\tKatedra počítačových systémů\n\t\tLaboratoř sítí\n"
                       "\t\t\tPočítačové sítě a jejich bezpečnost (navazující studium)\n"
                       "\t\t\tSmluvní a ekonomické aspekty provozu výpočetních center\n\t\tSekretariát\nRektorát"));
    Wide->FullExpand();
    Wide->Items()->Item(3)->SetSelected(true);
    Wide->SetValueToEnter();
    Shots.push_back({Wide, [=] {
                         BaseTest::DropFocus();
                         // The low word carries the scroll code and the high word the position, 60
                         // units or 90 pixels at 144 DPI. It runs with the shot, when the tree is
                         // laid out with all its branches open.
                         Wide->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, S(60)), 0);
                     }});

    QImage Img = ListsTest::GrabShots(F, Shots);
    // The long text's tip as the window shows it: under the row, starting at its text.
    TZpTreeNode *N = Tips->Items()->Item(1);
    const TPoint C = TreeTest::ClientPointOf(N);
    const QString Tip = Tips->TipTextAt(C.X, C.Y);
    const QPoint At = TreeTest::NodePoint(Tips, N);
    // The tip is cut to 79 characters, although the node's text is longer.
    EXPECT_EQ(Tip, Long.left(79));
    QPainter P(&Img);
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPixelSize(S(12));
    P.setFont(Font);
    const QPoint Origin = Tips->mapTo(F, At) + QPoint(-S(6), S(12));
    // The text is measured first and the box then grows by the padding. The drawing below takes
    // the same padding off again, so the text wraps at the width it was measured with.
    QRect Box = P.fontMetrics().boundingRect(QRect(Origin, QSize(S(420), S(40))), Qt::TextWordWrap, Tip)
                    .adjusted(-S(4), -S(3), S(4), S(3));
    // Moves the box left when it would pass the right edge of the picture, keeping its size, with
    // a margin of 4 units.
    Box.moveTopRight(QPoint(std::min(Box.right(), Img.width() - S(4)), Box.top()));
    P.fillRect(Box, QColor(0xFF, 0xFF, 0xE1));
    P.setPen(QColor(0x76, 0x76, 0x76));
    // An outline drawn with drawRect covers one pixel more than the rectangle's width and height,
    // so one is taken off to keep it within the filled box.
    P.drawRect(Box.adjusted(0, 0, -1, -1));
    P.setPen(Qt::black);
    P.drawText(Box.adjusted(S(4), S(3), -S(4), -S(3)), Qt::TextWordWrap, Tip);
    return Img;
}

TEST(TreesGallery, WritesTheTreesGallery)
{
    // One fresh core serves both renderings and is freed only after both pictures are taken.
    BaseTest::FreshCore();
    const QImage A = RenderGallery(96);
    const QImage B = RenderGallery(144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "trees.png"));
    FreeZpCore();
}

} // namespace ZpTreeGalleryHelpers
