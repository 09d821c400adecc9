/*
 * Builds the ready-filled boxes for colours, fill and pen styles, pen widths, fonts and image
 * lists on the shown form and checks their rows, selection and painting. Place creates a box
 * together with its window, and Texts reads the rows back through BoxCount and BoxText, so one
 * table of expectations serves both the list and the combo form of a box. TLoadable lets a test
 * call Loaded after adding rows, as form loading would. The painting test makes its own forms at
 * two resolutions and probes single pixels of a grabbed image.
 */
#include "ListsTestSupport.h"

#include "package/lists/ZpBoxs.h"
#include "package/visual/ZpImageList.h"

namespace {

using namespace ListsTest;

// Loaded is the form loader's; the tests play the loader.
template <class T>
class TLoadable : public T
{
public:
    using T::T;
    // The base depends on T, so the name is found only through this->.
    void Load() { this->Loaded(); }
};

// Needs only BoxCount and BoxText, so list and combo boxes need no common base here. A box without
// rows gives an empty list.
template <class T>
QStringList Texts(T *B)
{
    QStringList Out;
    for (int i = 0; i < B->BoxCount(); ++i)
        Out << B->BoxText(i);
    return Out;
}

class ZpBoxsTest : public TListTest
{
protected:
    // The form is the owner, so tests never delete the box. HandleNeeded comes after SetParent,
    // because a child window is created inside its parent's.
    template <class T>
    T *Place(int X, int Y)
    {
        auto *B = new T(Form.get());
        B->SetParent(Form.get());
        B->SetLeft(X);
        B->SetTop(Y);
        B->HandleNeeded();
        return B;
    }
};

TEST_F(ZpBoxsTest, TablesFillBothBasesAndStartOnTheFirstRow)
{
    struct TCase
    {
        QStringList Rows;
        int Count;
        QString First, Last;
    };
    // The boxes are built while the array is initialised; they overlap at 0, 0, which does no harm
    // as only their texts are read.
    const TCase Cases[] = {
        {Texts(Place<TZpColorsListBox>(0, 0)), 16, QStringLiteral("Černá"), QStringLiteral("Bílá")},
        {Texts(Place<TZpColorsComboBox>(0, 0)), 16, QStringLiteral("Černá"), QStringLiteral("Bílá")},
        {Texts(Place<TZpFillStylesListBox>(0, 0)), 8, QStringLiteral("Plný"), QStringLiteral("Čtvercové diagonální")},
        {Texts(Place<TZpFillStylesComboBox>(0, 0)), 8, QStringLiteral("Plný"), QStringLiteral("Čtvercové diagonální")},
        {Texts(Place<TZpPenStylesListBox>(0, 0)), 6, QStringLiteral("Plná"), QStringLiteral("Pázdná")},
        {Texts(Place<TZpPenStylesComboBox>(0, 0)), 6, QStringLiteral("Plná"), QStringLiteral("Pázdná")},
        {Texts(Place<TZpPenWidthsListBox>(0, 0)), 8, QStringLiteral("Šířka 1"), QStringLiteral("Šířka 8")},
        {Texts(Place<TZpPenWidthsComboBox>(0, 0)), 8, QStringLiteral("Šířka 1"), QStringLiteral("Šířka 8")},
    };
    for (const TCase &C : Cases) {
        // Stops the test on a wrong count, since first() and last() may not be called on an empty
        // list.
        ASSERT_EQ(C.Rows.size(), C.Count) << C.First.toStdString();
        EXPECT_EQ(C.Rows.first(), C.First);
        EXPECT_EQ(C.Rows.last(), C.Last);
    }

    auto *Colors = Place<TZpColorsListBox>(0, 0);
    EXPECT_EQ(Colors->ItemIndex(), 0);
    EXPECT_EQ(Colors->SelColor(), clBlack);
    // A TColor keeps red in its lowest byte, then green, then blue: 0x00FFFF is full red and green
    // without blue, hence yellow.
    Colors->SetSelColor(TColor(0x00FFFF));
    EXPECT_EQ(Colors->BoxText(Colors->ItemIndex()), QStringLiteral("Žlutá"));
    Colors->SetSelColor(TColor(0x123456));
    EXPECT_EQ(Colors->BoxText(Colors->ItemIndex()), QStringLiteral("Žlutá")) << "an unknown colour changes nothing";
    // The table holds rows 0 to 15, so the new one lands at 16, and the colour that was unknown a
    // moment ago can now be selected.
    Colors->InsertItem(QStringLiteral("Vlastní"), TColor(0x123456));
    Colors->SetSelColor(TColor(0x123456));
    EXPECT_EQ(Colors->ItemIndex(), 16);

    auto *Pens = Place<TZpPenStylesComboBox>(0, 0);
    Pens->SetSelPenStyle(psClear);
    EXPECT_EQ(Pens->BoxText(Pens->ItemIndex()), QStringLiteral("Pázdná"));
    EXPECT_EQ(Pens->SelPenStyle(), psClear);
    auto *Widths = Place<TZpPenWidthsComboBox>(0, 0);
    Widths->SetSelPenWidth(5);
    EXPECT_EQ(Widths->SelPenWidth(), 5);
    auto *Fills = Place<TZpFillStylesListBox>(0, 0);
    Fills->SetSelFillStyle(bsDiagCross);
    EXPECT_EQ(Fills->ItemIndex(), 7);
    // Empty boxes answer the defaults.
    Fills->SetAutoFill(false);
    // Turning AutoFill off removes the rows already there, and the getters then fall back to
    // bsSolid and width 1 instead of reading a row.
    EXPECT_EQ(Fills->BoxCount(), 0);
    EXPECT_EQ(Fills->SelFillStyle(), bsSolid);
    Widths->SetAutoFill(false);
    EXPECT_EQ(Widths->SelPenWidth(), 1);

    auto *Fonts = Place<TZpFontsComboBox>(0, 0);
    const int DejaVu = Fonts->Items()->IndexOf(QStringLiteral("DejaVu Sans"));
    // The test relies on this font being installed; without it IndexOf gives -1 and there is no
    // row to ask about.
    ASSERT_GE(DejaVu, 0);
    // Only the low byte is compared; the higher bits of the value are left out of the check.
    EXPECT_EQ(Fonts->BoxValue(DejaVu) & 0xFF, 4) << "a scalable font counts as TrueType";
    Fonts->SetSelFont(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Fonts->SelFont(), QStringLiteral("DejaVu Sans"));
}

TEST_F(ZpBoxsTest, ImageBoxesListTheImagesAndTheComboMayOfferNoImage)
{
    TZpImageList Images(16, 16);
    // A strip of 80 x 16 pixels, which the 16-pixel list cuts into five images.
    QImage Cell(16 * 5, 16, QImage::Format_ARGB32_Premultiplied);
    Cell.fill(Qt::red);
    Images.LoadFromImage(Cell);
    ASSERT_EQ(Images.Count(), 5);

    auto *List = Place<TZpImgsListListBox>(0, 0);
    List->SetImageList(&Images);
    EXPECT_EQ(Texts(List), QStringList({"0", "1", "2", "3", "4"}));
    EXPECT_EQ(List->ItemHeight(), 16);
    List->SetImageIndex(3);
    EXPECT_EQ(List->ItemIndex(), 3);

    auto *Combo = Place<TZpImgsListComboBox>(0, 0);
    Combo->SetImageList(&Images);
    Combo->SetShowNoImageItem(true);
    EXPECT_EQ(Texts(Combo), QStringList({"-1", "0", "1", "2", "3", "4"}));
    Combo->SetImageIndex(2);
    // The "-1" row comes first and pushes each image one row down: image 2 is at row 3, and image
    // -1 at row 0.
    EXPECT_EQ(Combo->ItemIndex(), 3);
    EXPECT_EQ(Combo->ImageIndexAsVariant().AsInteger(), 2);
    EXPECT_FALSE(Combo->IsEmpty());
    Combo->SetImageIndex(-1);
    EXPECT_EQ(Combo->ItemIndex(), 0);
    // The no-image row reads as Null, and further down writing Null leads back to image -1.
    EXPECT_TRUE(VarIsNull(Combo->ImageIndexAsVariant()));
    EXPECT_TRUE(Combo->IsEmpty());
    Combo->SetImageIndexAsVariant(Variant(4));
    EXPECT_EQ(Combo->ImageIndex(), 4);
    Combo->SetEmpty(true);
    EXPECT_EQ(Combo->ItemIndex(), 0);
    Combo->SetImageIndexAsVariant(Null());
    EXPECT_EQ(Combo->ImageIndex(), -1);

    // Without a list of its own the box shows the core list of its type.
    Combo->SetImageList(nullptr);
    ASSERT_NE(Combo->GetCoreZpImageList(ilt16), nullptr);
    // One more than the core list, because the no-image row is still switched on.
    EXPECT_EQ(Combo->BoxCount(), Combo->GetCoreZpImageList(ilt16)->Count() + 1);
    {
        // The list dies at the end of this block while the box still refers to it; a box that kept
        // the pointer would answer with a dangling one.
        auto Gone = std::make_unique<TZpImageList>(16, 16);
        List->SetImageList(Gone.get());
    }
    EXPECT_EQ(List->ImageList(), nullptr) << "a freed list is let go";
}

TEST_F(ZpBoxsTest, RowsStoredWithTheFormAreDroppedWhenItLoads)
{
    auto *Filled = Place<TLoadable<TZpColorsComboBox>>(0, 0);
    // Makes 17 rows of the 16 from the table; loading has to bring back exactly the table.
    Filled->BoxAdd(QStringLiteral("Z formuláře"), 7);
    Filled->Load();
    EXPECT_EQ(Filled->BoxCount(), 16);
    EXPECT_EQ(Filled->BoxText(0), QStringLiteral("Černá"));

    auto *Bare = Place<TLoadable<TZpPenStylesListBox>>(0, 0);
    // With AutoFill off no table is put in place of the dropped row, so the box ends up empty.
    Bare->SetAutoFill(false);
    Bare->BoxAdd(QStringLiteral("Z formuláře"), 2);
    Bare->Load();
    EXPECT_EQ(Bare->BoxCount(), 0);
}

TEST_F(ZpBoxsTest, ColourSwatchFillsItsRectangleInsideThePen)
{
    for (int DPI : {96, 144}) {
        auto F = BaseTest::ShownForm(400, 400, DPI);
        auto *B = new TZpColorsListBox(F.get());
        B->SetParent(F.get());
        B->SetBounds(0, 0, MulDiv(250, DPI, 96), MulDiv(300, DPI, 96));
        B->SetItemHeight(MulDiv(15, DPI, 96));
        B->HandleNeeded();
        // Keeps the selection on row 0, so that the probed row is painted in its normal colours.
        B->SetItemIndex(0);
        const int Red = 9;
        const TRect R = B->ItemRect(Red);
        const QImage Img = BaseTest::Grab(B);
        // The client area within the grabbed window.
        const QPoint Client = B->mapFromGlobal(B->ClientOrigin().ToQPoint());
        const int DX = Client.x(), DY = Client.y();
        auto Px = [&](int X, int Y) { return QColor(Img.pixel(DX + X, DY + Y)); };
        // Scales a 96 DPI distance: at 144 DPI, 2 becomes 3, 14 becomes 21 and 26 becomes 39, so
        // the pen's last column is 38 and the background starts at 39.
        auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
        const int Mid = (R.Top + R.Bottom) / 2;
        EXPECT_EQ(Px(R.Left + S(14), Mid), QColor(255, 0, 0)) << DPI;
        EXPECT_EQ(Px(R.Left + S(2), Mid), QColor(0, 0, 0)) << "the pen's left edge at left + 2, " << DPI;
        EXPECT_EQ(Px(R.Left + S(26) - 1, Mid), QColor(0, 0, 0)) << "its right edge before left + 26, " << DPI;
        EXPECT_EQ(Px(R.Left + S(26), Mid), QColor(255, 255, 255)) << DPI;
        EXPECT_EQ(Px(R.Left + S(1), Mid), QColor(255, 255, 255)) << DPI;
        EXPECT_EQ(Px(R.Left + S(14), R.Top + S(2) - 1), QColor(255, 255, 255)) << DPI;
        // Bottom is the first line past the row, so this is the first line under the swatch:
        // Bottom - 2 at 96 DPI, Bottom - 3 at 144.
        EXPECT_EQ(Px(R.Left + S(14), R.Bottom - S(2)), QColor(255, 255, 255)) << DPI;
    }
}

} // namespace
