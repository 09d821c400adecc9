// The tree views' gallery at 96 and 144 DPI: HTML captions with icons, both expand glyphs, a
// disabled node and a disabled tree, check states, a multi-selection focused and not, and the tip
// of a long text.
#include "TreeViewTestSupport.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int cFolder = 10, cFolderOpen = 11, cDocument = 12, cBoxOff = 465, cBoxOn = 466;

// The placeholder strip with drawn glyphs where the trees show pictures.
QImage TreeIcons(int Size)
{
    QImage Strip = MakePlaceholderStrip(Size);
    QPainter P(&Strip);
    P.setRenderHint(QPainter::Antialiasing);
    const qreal U = Size / 16.0;
    auto Cell = [&](int Index) {
        const QRectF R(Index % 32 * Size, Index / 32 * Size, Size, Size);
        P.setCompositionMode(QPainter::CompositionMode_Clear);
        P.fillRect(R, Qt::transparent);
        P.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return R;
    };
    const QColor Ink(0x55, 0x5E, 0x6B), Blue(0x1E, 0x6F, 0xD9), Folder(0xE8, 0xB4, 0x4C);
    auto At = [&](const QRectF &R, qreal X, qreal Y) { return QPointF(R.left() + X * U, R.top() + Y * U); };
    {  // collapsed: a chevron to the right
        const QRectF R = Cell(585);
        P.setPen(QPen(Ink, 1.6 * U, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        P.drawPolyline(QPolygonF({At(R, 6.5, 4.5), At(R, 10, 8), At(R, 6.5, 11.5)}));
    }
    {  // expanded: a chevron down
        const QRectF R = Cell(586);
        P.setPen(QPen(Ink, 1.6 * U, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        P.drawPolyline(QPolygonF({At(R, 4.5, 6.5), At(R, 8, 10), At(R, 11.5, 6.5)}));
    }
    for (int Index : {cFolder, cFolderOpen}) {
        const QRectF R = Cell(Index);
        P.setPen(QPen(Folder.darker(140), U));
        P.setBrush(Folder);
        QPainterPath F;
        F.moveTo(At(R, 1.5, 3.5));
        F.lineTo(At(R, 6, 3.5));
        F.lineTo(At(R, 7.5, 5));
        F.lineTo(At(R, 14.5, 5));
        F.lineTo(At(R, 14.5, 13.5));
        F.lineTo(At(R, 1.5, 13.5));
        F.closeSubpath();
        P.drawPath(F);
        if (Index == cFolderOpen) {
            P.setBrush(Folder.lighter(120));
            P.drawPolygon(QPolygonF({At(R, 3.5, 7), At(R, 15.5, 7), At(R, 14, 13.5), At(R, 1.5, 13.5)}));
        }
    }
    {
        const QRectF R = Cell(cDocument);
        P.setPen(QPen(Ink, U));
        P.setBrush(Qt::white);
        P.drawRect(QRectF(At(R, 3.5, 1.5), At(R, 12.5, 14.5)));
        for (int L = 0; L < 4; ++L)
            P.drawLine(At(R, 5.5, 5 + 2.5 * L), At(R, 10.5, 5 + 2.5 * L));
    }
    for (int Index : {cBoxOff, cBoxOn}) {
        const QRectF R = Cell(Index);
        P.setPen(QPen(QColor(0x60, 0x60, 0x60), U));
        P.setBrush(Qt::white);
        P.drawRoundedRect(QRectF(At(R, 2.5, 2.5), At(R, 13.5, 13.5)), U, U);
        if (Index == cBoxOn) {
            P.setPen(QPen(Blue, 1.8 * U, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            P.setBrush(Qt::NoBrush);
            P.drawPolyline(QPolygonF({At(R, 4.5, 8), At(R, 7, 10.5), At(R, 11.5, 5)}));
        }
    }
    P.end();
    return Strip;
}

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
        N->SetImageIndex(N->HasChildren() ? cFolder : cDocument);
        N->SetExpandedImageIndex(N->HasChildren() ? cFolderOpen : -1);
    }
    return T;
}

QImage RenderGallery(int DPI)
{
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto Form = BaseTest::ShownForm(S(860), S(300), DPI);
    BaseTest::TTestZpForm *F = Form.get();
    TZpImageList *IL = F->ZpCoreGetDPIInfo()->GetCoreZpImageList(ilt16, false);
    IL->LoadFromImage(TreeIcons(IL->Width()));
    ListsTest::TGalleryShots Shots;

    auto *Menu = Place(F, DPI, 10, 10, 200, 200, QStringLiteral("Moduly (HTML, focus)"),
        QStringLiteral("<b>Studium</b>\n\tZápis předmětů\n\t<font color=\"#C62828\">Termíny</font> <i>(3)</i>\n\tHodnocení\n"
                       "<b>Osobní</b>\n\tÚdaje\n<b>Výuka</b>\n\tRozvrh\nZakázaný modul"));
    Menu->SetHTMLEnabled(true);
    Menu->Items()->Item(0)->Expand(false);
    Menu->Items()->NodeByName(QStringLiteral("Zakázaný modul"))->SetEnabled(false);
    Menu->Items()->Item(2)->SetSelected(true);
    Shots.push_back({Menu, [=] { Menu->SetFocus(); }});

    auto *Multi = Place(F, DPI, 220, 10, 200, 200, QStringLiteral("Vícenásobný výběr"),
        QStringLiteral("Fakulta\n\tKatedra A\n\t\tPředmět 1\n\t\tPředmět 2\n\tKatedra B\n\t\tPředmět 3\nRektorát"));
    Multi->SetMultiSelect(true);
    Multi->FullExpand();
    Multi->Select({Multi->Items()->Item(2), Multi->Items()->Item(3), Multi->Items()->Item(5)});
    Multi->SetValueToEnter();
    Shots.push_back({Multi, [] { BaseTest::DropFocus(); }});

    auto *Checks = Place(F, DPI, 430, 10, 200, 200, QStringLiteral("Stavy zaškrtnutí"),
        QStringLiteral("Export\n\tCSV\n\tExcel\n\tPDF\nTisk"));
    Checks->FullExpand();
    int k = 0;
    for (TZpTreeNode *N : *Checks->Items())
        N->SetStateIndex(k++ % 2 ? cBoxOn : cBoxOff);
    Shots.push_back({Checks, [] { BaseTest::DropFocus(); }});

    auto *Off = Place(F, DPI, 640, 10, 200, 90, QStringLiteral("Zakázaný strom"), QStringLiteral("Kořen\n\tList\nDalší"));
    Off->FullExpand();
    Off->Items()->Item(1)->SetSelected(true);
    Off->SetEnabled(false);
    Shots.push_back({Off, [] { BaseTest::DropFocus(); }});

    const QString Long = QStringLiteral("Velmi dlouhý název sestavy, který se do stromu nevejde a ukáže se v bublině "
                                        "celý až do svého sedmdesátého devátého znaku");
    auto *Tips = Place(F, DPI, 640, 130, 200, 70, QStringLiteral("Dlouhý text"), QStringLiteral("Sestavy\n\t") + Long);
    Tips->FullExpand();
    Shots.push_back({Tips, [] { BaseTest::DropFocus(); }});

    QImage Img = ListsTest::GrabShots(F, Shots);
    // The long text's tip as the window shows it: under the row, starting at its text.
    TZpTreeNode *N = Tips->Items()->Item(1);
    const TPoint C = TreeTest::ClientPointOf(N);
    const QString Tip = Tips->TipTextAt(C.X, C.Y);
    const QPoint At = TreeTest::NodePoint(Tips, N);
    EXPECT_EQ(Tip, Long.left(79));
    QPainter P(&Img);
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPixelSize(S(12));
    P.setFont(Font);
    const QPoint Origin = Tips->mapTo(F, At) + QPoint(-S(6), S(12));
    QRect Box = P.fontMetrics().boundingRect(QRect(Origin, QSize(S(420), S(40))), Qt::TextWordWrap, Tip)
                    .adjusted(-S(4), -S(3), S(4), S(3));
    Box.moveTopRight(QPoint(std::min(Box.right(), Img.width() - S(4)), Box.top()));
    P.fillRect(Box, QColor(0xFF, 0xFF, 0xE1));
    P.setPen(QColor(0x76, 0x76, 0x76));
    P.drawRect(Box.adjusted(0, 0, -1, -1));
    P.setPen(Qt::black);
    P.drawText(Box.adjusted(S(4), S(3), -S(4), -S(3)), Qt::TextWordWrap, Tip);
    return Img;
}

TEST(TreesGallery, WritesTheTreesGallery)
{
    BaseTest::FreshCore();
    const QImage A = RenderGallery(96);
    const QImage B = RenderGallery(144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "trees.png"));
    FreeZpCore();
}

} // namespace
