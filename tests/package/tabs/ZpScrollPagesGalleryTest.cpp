// The gallery of the scroll pages: a stack of four pages (header icons, descriptions, a help box
// and a folded one, lines with info, warning, error and custom notices, a sizable page's grip, a
// hot header) beside its navigator (page and state icons, the focused page underlined, a hovered
// entry, line bullets), and a second stack whose long navigator shows both scroll zones; at 96
// and 144 DPI, written to <build>/scroll-pages.png.
#include "ScrollPagesTestSupport.h"

#include "package/controls/ZpLabel.h"
#include "package/visual/ZpImageList.h"
#include "platform/Forms.h"
#include "package/visual/ZpStripGenerator.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>

namespace ZpScrollPagesGalleryHelpers {

using namespace ScrollPagesTest;

// Builds a form with two stacks of scroll pages, brings it into a chosen mixture of focus, hover
// and scroll states, and returns it as an image. The icons are painted first and loaded into the
// core's lists, then the pages are built in 96 DPI pixels, scaled and laid out, and only then are
// mouse messages sent, because they need the final rectangles. The expected offsets and page
// states are checked just before the picture is taken, so a wrong gallery also fails as a test.
// The test at the end does this for both resolutions and writes the two images into one file.
const QColor Blue(0x2F, 0x7F, 0xD5), Red(0xD9, 0x3A, 0x3A), Amber(0xE8, 0xA3, 0x17), Green(0x2E, 0x9D, 0x48),
    Violet(0x7A, 0x5C, 0xC8), Dark(0x45, 0x4B, 0x54);

// The icons the pages show, drawn into cells of Size in a strip of 32 columns: 3 error, 60
// warning, 96 valid, 162 changed, 365 info, 8 help, 20-23 the page icons.
QImage Icons(int Size)
{
    // 384 cells are 12 rows of 32, enough for the highest index drawn, 365.
    QImage Img = MakeEmptyStrip(Size, 384);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    // Moves the painter to the cell and takes the pen away, so the shapes are filled without an
    // outline. The coordinates below run from 0 to 16 for any Size, so nothing may be drawn before
    // the cell is entered.
    auto Cell = [&](int Index) {
        EnterStripCell(P, Index, Size);
        P.setPen(Qt::NoPen);
    };
    // Leaves a white round pen behind for the sign on the disc, so the sign has to be drawn
    // directly after it.
    auto Disc = [&](int Index, QColor C) {
        Cell(Index);
        P.setBrush(C);
        P.drawEllipse(QRectF(1, 1, 14, 14));
        P.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };
    Disc(3, Red);
    P.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    P.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    Disc(96, Green);
    P.drawPolyline(QPolygonF({QPointF(4.5, 8.2), QPointF(7, 10.8), QPointF(11.5, 5.5)}));
    Disc(365, Blue);
    P.drawPoint(QPointF(8, 4.8));
    P.drawLine(QPointF(8, 7.3), QPointF(8, 11.5));
    Disc(162, Violet);
    P.drawLine(QPointF(5, 11), QPointF(11, 5));
    P.drawLine(QPointF(5, 11), QPointF(7.5, 11));
    Disc(8, Blue);
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(11);
    F.setBold(true);
    P.setFont(F);
    P.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
    Cell(60);
    P.setBrush(Amber);
    P.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(15, 14.5), QPointF(1, 14.5)}));
    // Set only after the triangle is filled, otherwise the triangle would get a white outline as
    // well. The round cap is what turns drawPoint into a visible dot.
    P.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(QPointF(8, 6), QPointF(8, 10));
    P.drawPoint(QPointF(8, 12.5));
    // Page icons: a person, a house, a cap, a note.
    Cell(20);
    P.setBrush(Blue);
    P.drawEllipse(QRectF(5, 1.5, 6, 6));
    P.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
    Cell(21);
    P.setBrush(Amber);
    P.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(15, 8), QPointF(1, 8)}));
    P.drawRect(QRectF(3, 8, 10, 6.5));
    Cell(22);
    P.setBrush(Dark);
    P.drawPolygon(QPolygonF({QPointF(8, 3), QPointF(15.5, 6.5), QPointF(8, 10), QPointF(0.5, 6.5)}));
    P.drawRoundedRect(QRectF(4, 8, 8, 5), 2, 2);
    Cell(23);
    P.setBrush(Green);
    P.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
    P.setPen(QPen(Qt::white, 1.2));
    for (double Y : {5.0, 8.0, 11.0})
        P.drawLine(QPointF(5, Y), QPointF(11, Y));
    return Img;
}

void LoadIcons(int DPI)
{
    TZpDPIInfo *Info = GetZpCore()->GetDPIInfoForDPI(DPI);
    // The lists are created only if one of the two sizes is not there yet.
    if (!Info->GetCoreZpImageList(ilt16, false) || !Info->GetCoreZpImageList(ilt24, false))
        Info->CreateCoreZpImageList();
    for (TCoreImageListType T : {ilt16, ilt24}) {
        const int S = Info->GetDPIpxForImageListType(T);
        TZpImageList *L = Info->GetCoreZpImageList(T, true);
        // The list's cells get the same S as the cells of the strip, before the strip is loaded.
        L->SetWidth(S);
        L->SetHeight(S);
        L->LoadFromImage(Icons(S));
    }
}

struct TBuilder
{
    // Owner of the controls made here, so the caller deletes none of them and the form has to
    // outlive the returned pointers.
    TCustomForm *F;

    TZpScrollPage *Page(TZpScrollPages *Stack, const QString &Caption, const QString &Description,
        TZpImageIndex Image, int Height)
    {
        auto *P = new TZpScrollPage(F);
        // The page has not joined the stack yet, so the count is one short. The stack's name keeps
        // names apart on the shared form: pg1Main and pg1Long.
        P->SetName(QStringLiteral("pg%1").arg(Stack->PageCount() + 1) + Stack->Name());
        P->SetCaption(Caption);
        P->SetDescription(Description);
        P->SetImageIndex(Image);
        P->SetZpScrollPages(Stack);
        P->SetHeight(Height);
        return P;
    }
    // A line with a labelled edit; Marked gives it an entry in the navigator.
    TZpScrollPageLine *Line(TZpScrollPage *Page, const QString &Caption, const QString &Value, bool Marked = false)
    {
        auto *L = new TZpScrollPageLine(F);
        L->SetParent(Page);
        // A top far below the other lines puts the new one last, so the lines stay in the order
        // they were created.
        L->SetTop(100000);
        L->SetCaption(Caption);
        L->SetShowInNavigator(Marked);
        L->SetLeftSpace(140);
        auto *E = new TZpEdit(F);
        E->SetParent(L);
        E->SetAlign(alTop);
        E->SetAlignWithMargins(true);
        E->Margins()->SetMargins(10, 0, 40, 0);
        E->SetHeight(21);
        E->SetCaption(Caption);
        E->LabelInfo()->SetWidth(120);
        E->SetText(Value);
        // Called after the text is set, so the value counts as unchanged and the page does not
        // report a change.
        E->SetValueToEnter();
        return L;
    }
    void Notice(TZpScrollPageLine *L, TZpNotificationType Kind, const QString &Text)
    {
        TZpNotificationItem *N = L->Notifications()->Add();
        N->SetNotificationType(Kind);
        N->SetText(Text);
    }
};

QImage Section(int DPI)
{
    LoadIcons(DPI);
    auto Form = BaseTest::ShownForm(1120, 760, DPI);
    TCustomForm *F = Form.get();
    // Moves the real cursor off the form, so that only the hover states sent below appear in the
    // picture.
    QCursor::setPos(QPoint(-500, -500));
    TBuilder B{F};
    auto Title = [&](int X, int Y, const QString &Text) {
        auto *L = new TZpLabel(F);
        L->SetParent(F);
        L->SetHTMLEnabled(true);
        L->SetText(Text);
        L->SetBounds(X, Y, 700, 17);
    };
    Title(10, 6, QStringLiteral("<b>Scroll pages</b> <font color=#606060>(focused first page, hovered "
                                "\"Adresa\", hot header of \"Poznámky\")</font>"));

    auto *Stack = new TZpScrollPages(F);
    Stack->SetName(QStringLiteral("Main"));
    Stack->SetParent(F);
    Stack->SetBounds(10, 28, 780, 720);
    Stack->SetMinPageWidth(500);
    Stack->SetMaxPageWidth(560);

    TZpScrollPage *Personal = B.Page(Stack, QStringLiteral("Osobní údaje"),
        QStringLiteral("Základní údaje o studentovi převzaté z matriky."), 20, 250);
    Personal->SetHelpText(QStringLiteral("Jméno a příjmení se mění jen na studijním oddělení. <b>Rodné číslo</b> "
                                         "ověří <a href=\"https://example.org/registr\">registr obyvatel</a>."));
    TZpScrollPageLine *Name = B.Line(Personal, QStringLiteral("Jméno"), QStringLiteral("Jana Nováková"));
    Name->SetDescription(QStringLiteral("Jméno tak, jak je uvedeno v dokladu totožnosti."));
    TZpScrollPageLine *Birth = B.Line(Personal, QStringLiteral("Rodné číslo"), QStringLiteral("985512/1234"), true);
    B.Notice(Birth, antInfo, QStringLiteral("Rodné číslo bylo ověřeno 12. 3. 2026."));

    TZpScrollPage *Address = B.Page(Stack, QStringLiteral("Adresa"), QStringLiteral("Adresa trvalého pobytu."), 21, 150);
    TZpScrollPageLine *Zip = B.Line(Address, QStringLiteral("PSČ"), QStringLiteral("602 00"), true);
    B.Notice(Zip, antWarning, QStringLiteral("PSČ neodpovídá obci <b>Olomouc</b>."));

    TZpScrollPage *Study = B.Page(Stack, QStringLiteral("Studium"), QString(), 22, 190);
    Study->SetSizable(true);
    TZpScrollPageLine *Program = B.Line(Study, QStringLiteral("Program"), QStringLiteral("B0613A140"), true);
    B.Notice(Program, antError, QStringLiteral("Studijní program v tomto roce neotevírá."));
    TZpScrollPageLine *Year = B.Line(Study, QStringLiteral("Ročník"), QStringLiteral("2"));
    TZpNotificationItem *Custom = Year->Notifications()->Add();
    // The kind is left at its default, so the colour and the icon, 96, are the item's own.
    Custom->SetColor(TColor(0xC0FFC0));
    Custom->SetCustomImageIndex(96);
    Custom->SetText(QStringLiteral("Ročník potvrzen zápisem."));

    TZpScrollPage *Notes = B.Page(Stack, QStringLiteral("Poznámky"), QStringLiteral("Interní poznámky oddělení."), 23, 120);
    Notes->SetHelpText(QStringLiteral("Složená nápověda"));
    Notes->SetShowHelpText(false);
    TZpScrollPageLine *Note = B.Line(Notes, QStringLiteral("Poznámka"), QStringLiteral("bez poznámky"));
    // Controls(0) is the edit that Line put there; the cast relies on it. Changing the text after
    // SetValueToEnter is what makes the page report spsChanged.
    static_cast<TZpEdit *>(Note->Controls(0))->SetText(QStringLiteral("změněná poznámka"));

    // ---- a long navigator in a short stack
    Title(810, 6, QStringLiteral("<b>Long navigator</b> <font color=#606060>(both zones)</font>"));
    auto *Long = new TZpScrollPages(F);
    Long->SetName(QStringLiteral("Long"));
    Long->SetParent(F);
    Long->SetBounds(810, 28, 300, 330);
    Long->SetNavigatorWidth(180);
    // 24 entries are far more than a navigator 330 pixels high can show. The images go round from
    // 20 to 23, so I = 5 gets 21.
    for (int I = 0; I < 24; ++I)
        B.Page(Long, QStringLiteral("Oddíl %1").arg(I + 1), QStringLiteral("Popis oddílu"), 20 + I % 4, 120);

    // The bounds above are in 96 DPI pixels, so the finished form is scaled once, here.
    if (DPI != 96)
        F->ScaleForPPI(DPI);
    F->Show();
    // Both layouts are brought up to date before any rectangle is read for the mouse messages
    // below.
    Stack->UpdatePagesLayout();
    Long->UpdatePagesLayout();
    Stack->RefreshPages();

    static_cast<TZpEdit *>(Name->Controls(0))->SetFocus();
    // Converts the mouse positions in the same way as the form: S(40) is 40 at 96 DPI and 60 at
    // 144.
    const auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    TZpScrollNavigator *Nav = Stack->Navigator();
    const TRect Hot = Nav->GetNaviCaptionRect(1);
    Nav->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(Hot.Left + S(40), (Hot.Top + Hot.Bottom) / 2));
    // 16 is half of the 32-pixel header, so the message lands in its middle and makes it hot.
    Notes->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(S(200), Notes->HeaderRect().Top + S(16)));
    TZpScrollNavigator *LongNav = Long->Navigator();
    LongNav->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(S(50), S(250)));
    LongNav->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(S(50), S(160)));
    LongNav->Perform(WM_LBUTTONUP, 0, MAKELPARAM(S(50), S(160)));
    // The drag from 250 to 160 moves the list up by 90 scaled pixels. Both zones show only while
    // the offset is below 0 and above the end of the list, which these two checks make sure of.
    EXPECT_LT(LongNav->OffsetY(), 0);
    EXPECT_GT(LongNav->OffsetY(), LongNav->ClientHeight() - LongNav->MenuLength());

    // An info notice does not lower the state, so the first page stays spsOk, while the warning,
    // the error and the changed text decide the other three.
    EXPECT_EQ(Personal->CurrentPageState(), spsOk);
    EXPECT_EQ(Address->CurrentPageState(), spsWarning);
    EXPECT_EQ(Study->CurrentPageState(), spsFail);
    EXPECT_EQ(Notes->CurrentPageState(), spsChanged);
    return F->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(ZpScrollPagesGallery, WritesScrollPagesPng)
{
    // There is no fixture here, so the test sets up the core itself and frees it at the end, after
    // both images are done.
    BaseTest::FreshCore();
    const QImage At96 = Section(96);
    const QImage At144 = Section(144);
    EXPECT_TRUE(BaseTest::WriteGallery(At96, At144, QStringLiteral("scroll-pages.png")));
    // Scaled by 1.5, a height of 760 becomes 1140, above the limit of 760 * 14 / 10 = 1064. An
    // image that was not scaled would fail.
    EXPECT_GT(At144.height(), At96.height() * 14 / 10);
    FreeZpCore();
}

} // namespace ZpScrollPagesGalleryHelpers
