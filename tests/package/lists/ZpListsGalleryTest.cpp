/*
 * Draws eight list controls on one form at 96 and at 144 DPI and writes the two pictures to
 * lists.png. Most of them come from Place, which scales the bounds and fills the rows; each is
 * then given a selection or state and queued with a callback that focuses it or drops the focus.
 * GrabShots gets the form and that queue once the whole form is built. The last control pairs a
 * view with its own row drawer: PrepareItem stores the rectangles of a row and DrawItem reads them
 * back, so the order of the two matters.
 */
#include "ListsTestSupport.h"

#include "package/lists/ZpCheckListBox.h"
#include "package/lists/ZpCheckListBoxItemsDrawer.h"
#include "package/lists/ZpViewControl.h"
#include "package/richtext/HxHTMLText.h"

#include <QPainter>

namespace ZpListsGalleryHelpers {

const char *const Fruits[] = {"Jablko", "Hruška", "Švestka", "Meruňka", "Třešeň", "Višeň", "Broskev", "Malina",
    "Ostružina", "Rybíz", "Angrešt", "Borůvka"};

// What a descendant of the check-list row drawer does with it: rows of the drawer's line step as
// wide as the column, a check in each row's check rectangle and the caption in its text
// rectangle, painted with the drawer's shared caption object. A node's state follows its place:
// unchecked, checked, grayed.
int StateOf(TZpNode *Node)
{
    // An index of 4 leaves 1, checked; an index of 5 leaves 2, grayed.
    return int(Node->GetAbsoluteIndex() % 3);
}

// Both overrides work on members of the base drawer: sizes, offsets, the bitmap and the two
// rectangle lists indexed by row.
class TGalleryCheckDrawer : public TZpCheckListBoxItemsDrawer
{
public:
    // Rectangles are stored before scrolling is applied; DrawItem takes off the offsets later. The
    // two lists are indexed but not grown here, so they must already have an entry for Row.
    void PrepareItem(std::int64_t Row, TZpNode *, TRect &Bar, TRect &Content) override
    {
        // With FPix2 at 2 and FILH at 16 the step is 2 + 16 + 4 = 22.
        const int Step = int(FPix2 + FILH + 2 * FPix2);
        const int Cell = int(FILW + FPix2);
        Bar.Right = Bar.Left + int(FMaxWidth);
        Bar.Bottom = Bar.Top + Step;
        Content = Bar;
        // The box takes 13/16 of FILW and is centred in its cell. For FILW 16 and FPix2 2 the cell
        // is 18 and the box 13, so it starts (18 - 13) / 2 = 2 from the left and (22 - 13) / 2 = 4
        // from the top.
        const int Size = int(FILW * 13 / 16);
        const int CheckLeft = Bar.Left + (Cell - Size) / 2, CheckTop = Bar.Top + (Step - Size) / 2;
        FVisibleItemsRectOfCheck[size_t(Row)] = TRect(CheckLeft, CheckTop, CheckLeft + Size, CheckTop + Size);
        FVisibleItemsRectOfTxt[size_t(Row)] = TRect(Bar.Left + Cell + int(FPix2), Bar.Top, Bar.Right, Bar.Bottom);
    }
    void DrawItem(TZpWinControl *aControl, std::int64_t Row, TZpNode *Node, const TRect &, bool, bool,
        TColor, TColor FGColor) override
    {
        // Turns stored coordinates into those of the bitmap. The rectangle is passed by value, so
        // the stored one stays unscrolled and can be used again at another offset.
        auto Shift = [this](TRect R) {
            R.Left -= int(FOffsetX);
            R.Right -= int(FOffsetX);
            R.Top -= int(FOffsetY);
            R.Bottom -= int(FOffsetY);
            return R;
        };
        TCanvas *C = FBMP32->Canvas();
        const TRect Box = Shift(FVisibleItemsRectOfCheck[size_t(Row)]);
        // Read only greys the box and its mark just as disabled does, but the caption further down
        // looks at FControlEnabled alone and keeps its colour.
        const bool Active = FControlEnabled && !FControlReadOnly;
        C->Brush()->SetColor(Active ? clWhite : TColor(0xF0F0F0));
        C->FillRect(Box);
        C->Brush()->SetColor(Active ? TColor(0x767676) : TColor(0xC0C0C0));
        C->FrameRect(Box);
        const int State = StateOf(Node);
        const TColor Mark = Active ? TColor(0xD77800) : TColor(0xA0A0A0);
        const int Size = Box.Width();
        if (State == 1) {
            C->Pen()->SetColor(Mark);
            C->Pen()->SetWidth(std::max(2, Size / 7));
            // The tick is laid out on a grid of 13. In a box of 13 its points are (3, 7), (5, 9)
            // and (10, 4), and larger boxes scale them.
            C->Polyline({TPoint(Box.Left + Size * 3 / 13, Box.Top + Size * 7 / 13),
                TPoint(Box.Left + Size * 5 / 13, Box.Top + Size * 9 / 13),
                TPoint(Box.Left + Size * 10 / 13, Box.Top + Size * 4 / 13)});
            // The canvas keeps its pen, so without this later lines would inherit the thick one.
            C->Pen()->SetWidth(1);
        } else if (State == 2) {
            // A box of 13 gets an inset of 3, which leaves a filled square of 7.
            const int In = std::max(3, Size * 3 / 13);
            C->Brush()->SetColor(Mark);
            C->FillRect(TRect(Box.Left + In, Box.Top + In, Box.Right - In, Box.Bottom - In));
        }
        THTMLTextString *Caption = CaptionText();
        // The caption object is shared between rows, so colour and text are set anew before each
        // paint.
        Caption->SetInitFontColor(FControlEnabled ? FGColor : TColor(0x6D6D6D));
        // The cast is unchecked: this drawer may serve only controls derived from
        // TCustomZpViewControl.
        Caption->SetValue(static_cast<TCustomZpViewControl *>(aControl)->GetTxtForNode(Node));
        TRect T = Shift(FVisibleItemsRectOfTxt[size_t(Row)]);
        // Centres the first line in the row: a height of 22 and a line of 16 move the top down by
        // 3.
        const int Top = T.Top + (T.Height() - Caption->FirstLineHeight()) / 2;
        Caption->SetPaintRect(TRect(T.Left, Top, T.Right, T.Bottom));
        QString URL;
        Caption->Paint(C, true, clNone, clNone, clNone, clNone, shmNone, nullptr, TPoint(-1, -1), URL);
    }
};

class TGalleryCheckView : public TCustomZpViewControl
{
public:
    // A virtual call made from this body reaches the CreateDrawer below; made from a base
    // constructor it would reach the base version.
    explicit TGalleryCheckView(TComponent *AOwner) : TCustomZpViewControl(AOwner) { InitItemsAndDrawer(); }
    TZpItemsDrawer *CreateDrawer() override { return new TGalleryCheckDrawer(); }
    QString GetTxtForNode(TZpNode *Node) override
    {
        // A null node gives an empty text before its index is read. Index 2 is grayed and gets the
        // bold suffix, which is markup and relies on SetHTMLEnabled in RenderGallery.
        return Node ? QString::fromUtf8(Fruits[Node->GetAbsoluteIndex() % 12]) +
                          (StateOf(Node) == 2 ? QStringLiteral(" <b>(část)</b>") : QString())
                    : QString();
    }
};

template <class T>
T *Place(BaseTest::TTestZpForm *F, int DPI, int X, int Y, int W, int H, const QString &Caption, int Rows)
{
    // Positions are given for 96 DPI: a width of 150 becomes 225 at 144.
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto *L = new T(F);
    L->SetParent(F);
    L->SetLabelPosition(lpTop);
    L->SetCaption(Caption);
    L->LabelInfo()->SetHeight(S(18));
    L->SetBounds(S(X), S(Y), S(W), S(H));
    for (int i = 0; i < Rows; ++i)
        L->Items()->Add(QString::fromUtf8(Fruits[i % 12]));
    return L;
}

QImage RenderGallery(int DPI)
{
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto Form = BaseTest::ShownForm(S(820), S(400), DPI);
    BaseTest::TTestZpForm *F = Form.get();
    ListsTest::TGalleryShots Shots;

    auto *Single = Place<TZpListBox>(F, DPI, 10, 10, 150, 170, QStringLiteral("Výběr (focus)"), 12);
    Single->SetItemIndex(2);
    // The callback copies the pointer, since it is run later, from GrabShots.
    Shots.push_back({Single, [=] { Single->SetFocus(); }});

    auto *Multi = Place<TZpListBox>(F, DPI, 170, 10, 150, 170, QStringLiteral("Vícenásobný výběr"), 12);
    Multi->SetMultiSelect(true);
    for (int i : {1, 2, 5})
        Multi->SetSelected(i, true);
    Shots.push_back({Multi, [] { BaseTest::DropFocus(); }});

    auto *Cols = Place<TZpListBox>(F, DPI, 330, 10, 230, 170, QStringLiteral("Sloupce"), 12);
    Cols->SetColumns(2);
    Cols->SetItemIndex(8);
    Shots.push_back({Cols, [] { BaseTest::DropFocus(); }});

    auto *Off = Place<TZpListBox>(F, DPI, 570, 10, 150, 170, QStringLiteral("Zakázaný"), 6);
    Off->SetItemIndex(1);
    Off->SetEnabled(false);
    Shots.push_back({Off, [] { BaseTest::DropFocus(); }});

    auto *Checks = Place<TZpCheckListBox>(F, DPI, 10, 200, 200, 180, QStringLiteral("Stavy zaškrtnutí"), 9);
    // The first row's fruit name is replaced before the row is made a header.
    Checks->Items()->SetStrings(0, QStringLiteral("Skupina"));
    Checks->SetHeader(0, true);
    Checks->SetText(QStringLiteral("01X10X0"));
    Checks->SetItemEnabled(5, false);
    Checks->SetItemEnabled(6, false);
    Checks->SetItemIndex(2);
    Shots.push_back({Checks, [=] { Checks->SetFocus(); }});

    auto *ReadOnly = Place<TZpCheckListBox>(F, DPI, 220, 200, 200, 180, QStringLiteral("Jen pro čtení"), 6);
    ReadOnly->SetText(QStringLiteral("1X01"));
    ReadOnly->SetItemIndex(1);
    ReadOnly->SetReadOnly(true);
    Shots.push_back({ReadOnly, [] { BaseTest::DropFocus(); }});

    auto *Header = Place<TZpCheckListBox>(F, DPI, 430, 200, 200, 180, QStringLiteral("Záhlaví vybrané"), 6);
    Header->Items()->SetStrings(0, QStringLiteral("Export CSV"));
    Header->Items()->SetStrings(3, QStringLiteral("Export Excel"));
    Header->SetHeader(0, true);
    Header->SetHeader(3, true);
    Header->SetText(QStringLiteral("010011"));
    Header->SetItemIndex(3);
    Shots.push_back({Header, [] { BaseTest::DropFocus(); }});

    // Built by hand instead of through Place, because its nodes carry no text: they are added with
    // null and GetTxtForNode supplies the captions.
    auto *Drawn = new TGalleryCheckView(F);
    Drawn->SetParent(F);
    Drawn->SetLabelPosition(lpTop);
    Drawn->SetCaption(QStringLiteral("Kreslič zaškrtnutí"));
    Drawn->LabelInfo()->SetHeight(S(18));
    Drawn->SetBounds(S(640), S(200), S(170), S(180));
    Drawn->SetHTMLEnabled(true);
    // One column as wide as the view: the drawer's rows take its width.
    Drawn->SetViewColumnsCount(1);
    Drawn->Items()->BeginUpdate();
    for (int i = 0; i < 6; ++i)
        Drawn->Items()->Add(nullptr);
    Drawn->Items()->EndUpdate();
    // The node is looked up by index, so this has to follow the adding of the rows.
    Drawn->SetSelectedNodeWithEvents(Drawn->Items()->GetNodeFromIndex(1));
    Shots.push_back({Drawn, [=] { Drawn->SetFocus(); }});

    // The picture is taken while Form still owns the window; the image returned is a value and
    // outlives it.
    QImage Img = ListsTest::GrabShots(F, Shots);
    return Img;
}

TEST(ListsGallery, WritesTheListsGallery)
{
    BaseTest::FreshCore();
    const QImage A = RenderGallery(96);
    const QImage B = RenderGallery(144);
    // An EXPECT rather than an ASSERT, so a failed write still reaches FreeZpCore.
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "lists.png"));
    FreeZpCore();
}

} // namespace ZpListsGalleryHelpers
