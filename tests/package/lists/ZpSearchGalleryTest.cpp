/*
 * Renders the search panel, two search boxes and twelve picker controls on one form at 96 and at
 * 144 DPI, and hands both pictures to the gallery writer. RenderGallery loads hand-drawn icons
 * into the core's image list for that DPI, builds the controls from 96-DPI coordinates and grabs
 * the form. The open drop-downs are then painted over that grab at the place where they open. The
 * test sets up a fresh core before the first rendering and frees it after the second, so both
 * share one core.
 */
#include "ListsTestSupport.h"

#include "package/controls/GalleryIcons.h"
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/lists/ZpBoxs.h"
#include "package/lists/ZpSearchBox.h"
#include "package/lists/ZpSearchPanel.h"
#include "package/visual/ZpStripGenerator.h"

#include <QPainter>

namespace ZpSearchGalleryHelpers {

using ControlsTest::TypeText;

// Builds the rows that the search boxes look through. Every name here contains "jan" once folded,
// so typing it matches on all ten rows, while "xyz" matches none. The rows differ in second line,
// hint, status and icon to show those variants.
std::unique_ptr<TMemoryDS> People()
{
    auto DS = MakeMemDS({{"id", ftString, 10}, {"text", ftString, 40}, {"text2", ftString, 40}, {"hint", ftString, 60},
        {"searchtext", ftString, 40}, {"status", ftString, 2}, {"iconindex", ftInteger}});
    const struct
    {
        const char *Text, *Text2, *Hint, *Status;
        int Icon;
    } Rows[] = {
        {"Jan Novák", "", "", "9", 12},
        {"Novák Jan", "Katedra informatiky", "", "9", 12},
        {"Jana Nováková", "", "Vedoucí <b>oddělení</b>", "9", 14},
        {"Jan Dvořák", "Děkanát", "", "1", 12},
        {"Jan Svoboda", "", "", "9", 12},
        {"Jan Černý", "", "", "9", 12},
        {"Jan Procházka", "", "", "9", 12},
        {"Jan Kučera", "", "", "9", 12},
        {"Jan Veselý", "", "", "9", 12},
        {"Jan Horák", "", "", "9", 12},
    };
    int Id = 0;
    for (const auto &R : Rows) {
        const QString Text = QString::fromUtf8(R.Text);
        // The values follow the field order given to MakeMemDS, so a new field has to be added in
        // both places. The id is a string field, hence the conversion: the first row gets "1" and
        // the last "10". The searchtext column holds the folded form of the same name.
        AddRow(DS.get(), {QString::number(++Id), Text, QString::fromUtf8(R.Text2), QString::fromUtf8(R.Hint),
                             SearchBoxFoldText(Text), QString::fromUtf8(R.Status), R.Icon});
    }
    return DS;
}

// The gallery's icons and the ones the lists draw: 12/14 people, 20-25 entries, 491 hint,
// 492 popup marker, 556 footer, 559 clear, 605/607/608/195 font kinds.
QImage ListIcons(int Size)
{
    QImage Img = ControlsTest::GalleryIcons(Size);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    // Shapes below are given in units of a 16 by 16 cell whatever Size is. Only this call receives
    // the real size, so it has to come before the drawing of each icon.
    auto Cell = [&](int Index) { EnterStripCell(P, Index, Size); };
    const QColor Blue(0x2F, 0x7F, 0xD5), Dark(0x45, 0x4B, 0x54), Orange(0xE8, 0x8A, 0x1A), Green(0x2E, 0x9D, 0x48);
    for (int i : {12, 14}) {
        Cell(i);
        P.setPen(Qt::NoPen);
        P.setBrush(i == 12 ? Blue : Green);
        P.drawEllipse(QRectF(5, 2, 6, 6));
        P.drawRoundedRect(QRectF(3, 9, 10, 6), 3, 3);
    }
    for (int i = 23; i <= 25; ++i) {
        Cell(i);
        P.setPen(QPen(Dark, 1.2));
        P.setBrush(i == 24 ? Orange : Blue);
        P.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    }
    Cell(491);
    P.setPen(Qt::NoPen);
    P.setBrush(Blue);
    P.drawEllipse(QRectF(2, 2, 12, 12));
    P.setPen(QPen(Qt::white, 1.8));
    P.drawLine(QPointF(8, 7), QPointF(8, 11.5));
    P.drawPoint(QPointF(8, 4.8));
    Cell(492);
    P.setPen(QPen(Dark, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.setBrush(Qt::NoBrush);
    P.drawPolyline(QPolygonF({QPointF(4, 6), QPointF(8, 10), QPointF(12, 6)}));
    Cell(556); // the size grip in the footer's corner
    P.setPen(Qt::NoPen);
    P.setBrush(Dark);
    // The six squares form a triangle in the lower right corner: one at height 4, two at height 8
    // and three at height 12.
    for (const QPointF &At : {QPointF(12, 12), QPointF(12, 8), QPointF(8, 12), QPointF(12, 4), QPointF(8, 8), QPointF(4, 12)})
        P.drawRect(QRectF(At, QSizeF(2, 2)));
    P.setBrush(Qt::NoBrush);
    Cell(559);
    P.setPen(QPen(QColor(0xD2, 0x3C, 0x3C), 2, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    P.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    const std::pair<int, QString> Fonts[] = {{605, QStringLiteral("T")}, {607, QStringLiteral("A")},
        {608, QStringLiteral("Ω")}, {195, QStringLiteral("?")}};
    for (const auto &[Index, Mark] : Fonts) {
        Cell(Index);
        // Text is drawn with the pen, so the pen alone decides the colour of the letter: blue for
        // 605, dark for the other three.
        P.setPen(Index == 605 ? Blue : Dark);
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(13);
        F.setBold(true);
        P.setFont(F);
        P.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, Mark);
    }
    return Img;
}

// Creates a control owned by and placed on the form, with its caption above it. Callers pass
// 96-DPI units and the scaling happens here: at 144 DPI a width of 320 becomes 480 and the label
// height of 18 becomes 27. Passing values that are already scaled would scale them twice.
template <class T>
T *Labelled(BaseTest::TTestZpForm *F, int DPI, int X, int Y, int W, int H, const QString &Caption)
{
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto *C = new T(F);
    C->SetParent(F);
    C->SetLabelPosition(lpTop);
    C->SetCaption(Caption);
    C->LabelInfo()->SetHeight(S(18));
    C->SetBounds(S(X), S(Y), S(W), S(H));
    C->HandleNeeded();
    return C;
}

QImage RenderGallery(int DPI)
{
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto Form = BaseTest::ShownForm(S(1160), S(750), DPI);
    BaseTest::TTestZpForm *F = Form.get();
    TZpDPIInfo *Entry = GetZpCore()->GetDPIInfoForDPI(DPI);
    // The icons are drawn at the pixel size this DPI entry reports for the list, not at a fixed
    // 16, so that the strip's cells match the list's.
    Entry->GetCoreZpImageList(ilt16, true)->LoadFromImage(ListIcons(Entry->GetDPIpxForImageListType(ilt16)));

    // The search panel: groups, entries, a hot and a selected one, popup zones.
    auto *Panel = new TZpSearchPanel(F);
    Panel->SetParent(F);
    Panel->SetBounds(S(10), S(10), S(260), S(330));
    Panel->AddItemGroup(QStringLiteral("Studium"), 5);
    Panel->AddItemButton(QStringLiteral("Studijní plány"), QString(), QStringLiteral("plany"), 20);
    Panel->AddItemButton(QStringLiteral("Rozvrh <i>(hot)</i>"), QString(), QStringLiteral("rozvrh"), 21);
    // This longer overload also takes an id and a query name. The query name is what gives an
    // entry its popup zone, so this entry and "Publikace" show one.
    Panel->AddItemButton(QStringLiteral("Zkoušky <b>vybrané</b>"), QString(), QStringLiteral("zkousky"), QStringLiteral("3"),
        QStringLiteral("Q_MENU"), 22);
    Panel->AddItemButton(QStringLiteral("Přihlášky ke studiu"), QString(), QStringLiteral("prihlasky"), 23);
    Panel->AddItemGroup(QStringLiteral("Věda a výzkum"), -1);
    Panel->AddItemButton(QStringLiteral("Publikace"), QString(), QStringLiteral("pub"), QStringLiteral("6"),
        QStringLiteral("Q_MENU"), 24);
    Panel->AddItemButton(QStringLiteral("Projekty a granty s velmi dlouhým názvem, který se nevejde"), 25);
    // Groups take up an index as well. Index 0 is the heading "Studium", so 2 is the entry marked
    // as hot in its text and 3 is the one marked as selected. Adding an item before them shifts
    // both numbers.
    Panel->SetHotIndex(2);
    Panel->SetSelectIndex(3);

    // The search boxes: one open with rows, one with nothing found.
    auto DS = People();
    auto *Box = Labelled<TZpSearchBox>(F, DPI, 290, 10, 320, 40, QStringLiteral("Hledání osoby"));
    Box->SetDataSet(DS.get());
    auto *None = Labelled<TZpSearchBox>(F, DPI, 640, 10, 300, 40, QStringLiteral("Bez výsledku"));
    None->SetDataSet(DS.get());

    // The twelve pickers.
    const QStringList Kinds{QStringLiteral("Barvy"), QStringLiteral("Písma"), QStringLiteral("Výplně"),
        QStringLiteral("Styly čar"), QStringLiteral("Šířky čar"), QStringLiteral("Obrázky")};
    // The order of this vector matters: the casts and indexes below rely on it, with colours at 0,
    // pen styles at 3 and images at 5. The combo boxes further down repeat the same order.
    std::vector<TCustomZpListBox *> Lists{Labelled<TZpColorsListBox>(F, DPI, 10, 360, 180, 170, Kinds[0]),
        Labelled<TZpFontsListBox>(F, DPI, 200, 360, 180, 170, Kinds[1]),
        Labelled<TZpFillStylesListBox>(F, DPI, 390, 360, 180, 170, Kinds[2]),
        Labelled<TZpPenStylesListBox>(F, DPI, 580, 360, 180, 170, Kinds[3]),
        Labelled<TZpPenWidthsListBox>(F, DPI, 770, 360, 180, 170, Kinds[4]),
        Labelled<TZpImgsListListBox>(F, DPI, 960, 360, 180, 170, Kinds[5])};
    for (TCustomZpListBox *L : Lists)
        L->SetItemHeight(S(17));
    static_cast<TZpColorsListBox *>(Lists[0])->SetSelColor(TColor(0x00FFFF));
    static_cast<TZpPenStylesListBox *>(Lists[3])->SetSelPenStyle(psDot);
    Lists[5]->SetColumns(3);
    Lists[5]->SetItemIndex(4);
    std::vector<TCustomZpComboBox *> Combos{Labelled<TZpColorsComboBox>(F, DPI, 10, 550, 180, 40, Kinds[0]),
        Labelled<TZpFontsComboBox>(F, DPI, 200, 550, 180, 40, Kinds[1]),
        Labelled<TZpFillStylesComboBox>(F, DPI, 390, 550, 180, 40, Kinds[2]),
        Labelled<TZpPenStylesComboBox>(F, DPI, 580, 550, 180, 40, Kinds[3]),
        Labelled<TZpPenWidthsComboBox>(F, DPI, 770, 550, 180, 40, Kinds[4]),
        Labelled<TZpImgsListComboBox>(F, DPI, 960, 550, 180, 40, Kinds[5])};
    for (TCustomZpComboBox *C : Combos)
        C->SetItemHeight(S(17));
    static_cast<TZpColorsComboBox *>(Combos[0])->SetSelColor(TColor(0x0000FF));
    static_cast<TZpFillStylesComboBox *>(Combos[2])->SetSelFillStyle(bsDiagCross);
    static_cast<TZpPenWidthsComboBox *>(Combos[4])->SetSelPenWidth(4);
    auto *Images = static_cast<TZpImgsListComboBox *>(Combos[5]);
    Images->SetShowNoImageItem(true);
    Images->SetImageIndex(20);
    // The faces show their values as entered, not as changes.
    for (TCustomZpComboBox *C : Combos)
        C->SetValueToEnter();
    // Without this the grab would show whichever control happened to hold the focus.
    BaseTest::DropFocus();

    QImage Img = BaseTest::Grab(F);
    QPainter P(&Img);
    // The open drop-downs are windows of their own: each is drawn where it opens.
    auto DrawOpen = [&](TCustomZpSearchBox *B, const QString &Typed, int HotRow) {
        // The text is typed first and the search is then run directly, so the panel is asked for
        // only after the search is done. If there is no panel, the lambda returns and the picture
        // keeps the box as it was in the first grab.
        TypeText(B, Typed);
        B->Search();
        TZpSearchDropPanel *Drop = B->Panel();
        if (!Drop)
            return;
        // A negative HotRow means no row is hovered, as for the box that finds nothing. Otherwise
        // the heights of the rows above are added up: for row 1 that is the scaled height of row
        // 0, and the pointer goes 10 units below that edge.
        if (HotRow >= 0) {
            int Y = 0;
            for (int i = 0; i < HotRow; ++i)
                Y += S(B->Row(i)->ItemHeight());
            ListsTest::Hover(Drop, QPoint(S(40), Y + S(10)));
        }
        P.drawImage(B->mapTo(F, QPoint(0, B->Height())), BaseTest::Grab(Drop));
        // The box is grabbed again because the first grab of the form was taken before the text
        // was typed.
        P.drawImage(B->mapTo(F, QPoint(0, 0)), BaseTest::Grab(B));
        B->SetDroppedDown(false);
    };
    DrawOpen(Box, QStringLiteral("jan"), 1);
    DrawOpen(None, QStringLiteral("xyz"), -1);
    // Opened only now, after the form was grabbed, so that the face in the main picture is the
    // closed one.
    Combos[0]->SetDroppedDown(true);
    if (TCustomZpComboBoxPanel *CP = Combos[0]->Panel())
        P.drawImage(Combos[0]->mapTo(F, QPoint(0, Combos[0]->Height())), BaseTest::Grab(CP));
    Combos[0]->SetDroppedDown(false);
    return Img;
}

TEST(SearchGallery, WritesTheSearchAndPickerGallery)
{
    // The animation setting outlives this test, so the old value is kept and put back at the end.
    // It is off in between so that a drop-down is not grabbed halfway through opening.
    const bool OldAnimation = GetComboBoxAnimation();
    SetComboBoxAnimation(false);
    BaseTest::FreshCore();
    const QImage A = RenderGallery(96);
    const QImage B = RenderGallery(144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "lists_search.png"));
    FreeZpCore();
    SetComboBoxAnimation(OldAnimation);
}

} // namespace ZpSearchGalleryHelpers
