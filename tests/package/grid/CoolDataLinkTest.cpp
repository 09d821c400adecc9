// The default column renderer: binding through its grid and the column's unique id, detaching,
// what it answers, and the placeholder it paints.
#include "CoolDBGridDouble.h"

#include "package/dataset/MemoryDSTestUtil.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

using GridTest::TCoolDBGridDouble;

namespace {

// Supplies a grid with two columns that have no field yet. The tests rely on the columns getting
// the unique ids 1 and 2 in the order they are added, so id 2 means Column(1).
class CoolDataLinks : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        // Has to run first, because it provides the form that becomes the grid's owner.
        BaseTest::TFormTest::SetUp();
        Grid = new TCoolDBGridDouble(Form.get());
        Grid->Columns()->Add();
        Grid->Columns()->Add();
    }
    // Owned by the form. A test that deletes the grid itself also sets this to null.
    TCoolDBGridDouble *Grid = nullptr;
};

} // namespace

// Walks one renderer through its whole life: id without grid, bound, bound to another column,
// registered with an unknown id, and detached. After each change both ends are checked, since a
// stale pointer on either side would be the likely mistake.
TEST_F(CoolDataLinks, BindsByIdOnceTheGridIsKnownAndDetachesToMinusOne)
{
    TCoolDataLink Link;
    EXPECT_EQ(Link.ColumnUID(), 0);
    EXPECT_EQ(Link.DBGrid(), nullptr);
    // An id without a grid is only stored.
    Link.SetColumnUID(2);
    EXPECT_EQ(Link.Column(), nullptr);
    Link.SetGrid(Grid);
    EXPECT_EQ(Link.DBGrid(), Grid);
    EXPECT_EQ(Link.Column(), Grid->Column(1));
    EXPECT_EQ(Grid->Column(1)->DataLink(), &Link);
    // Another id re-binds.
    Link.SetColumnUID(1);
    EXPECT_EQ(Link.Column(), Grid->Column(0));
    EXPECT_EQ(Grid->Column(1)->DataLink(), nullptr);
    // An id that names no column: registered, bound to none.
    Link.SetColumnUID(42);
    EXPECT_EQ(Link.DBGrid(), Grid);
    EXPECT_EQ(Link.Column(), nullptr);
    // Three different ids have been set by now, yet the grid lists the renderer once.
    EXPECT_EQ(Grid->Links.size(), 1u);
    // Detached.
    Link.SetGrid(nullptr);
    EXPECT_EQ(Link.ColumnUID(), -1);
    EXPECT_EQ(Link.DBGrid(), nullptr);
    EXPECT_TRUE(Grid->Links.empty());
}

// Covers three orders of destruction: the renderer before the grid, the column before the
// renderer, and the grid before the renderer.
TEST_F(CoolDataLinks, EitherSideGoingLeavesTheOtherClean)
{
    {
        TCoolDataLink Link;
        Link.SetColumnUID(1);
        Link.SetGrid(Grid);
        ASSERT_EQ(Grid->Column(0)->DataLink(), &Link);
    }
    EXPECT_EQ(Grid->Column(0)->DataLink(), nullptr);
    EXPECT_TRUE(Grid->Links.empty());

    // Declared outside the inner block so that it outlives both the column and the grid deleted
    // below.
    TCoolDataLink Link;
    Link.SetColumnUID(2);
    Link.SetGrid(Grid);
    delete Grid->Columns()->Items(1);
    EXPECT_EQ(Link.Column(), nullptr);
    delete Grid;
    Grid = nullptr;
    EXPECT_EQ(Link.DBGrid(), nullptr);
    EXPECT_EQ(Link.Column(), nullptr);
}

TEST_F(CoolDataLinks, AnswersOfTheDefaultRenderer)
{
    auto DS = MakeMemDS({{"Code", ftSmallint}});
    AddRow(DS.get(), {7});
    TZpDataSource Src;
    Src.SetDataSet(DS.get());
    Grid->DataSource = &Src;
    TCoolColumn *Col = Grid->Column(0);

    TCoolDataLink Link;
    EXPECT_EQ(Link.GetDataKind(), fdk_unknown);
    EXPECT_TRUE(Link.GetDisplayLabel().isEmpty());
    Link.SetColumnUID(Col->UniqueID());
    Link.SetGrid(Grid);
    EXPECT_EQ(Link.GetDataKind(), fdk_unknown); // the column has no field yet
    Col->SetFieldName(QStringLiteral("Code"));
    Col->SetFieldDataKind(0, fdk_posinteger);
    EXPECT_EQ(Link.GetDataKind(), fdk_posinteger);
    EXPECT_EQ(Link.GetDisplayLabel(), QStringLiteral("Code"));
    // The column's text is the renderer's label.
    EXPECT_EQ(Col->AsDisplayText(), QStringLiteral("Code"));

    // The default renderer has no height of its own to offer: it answers -1 for negative, zero,
    // tiny and huge widths alike.
    for (int W : {-5, 0, 1, 10000})
        EXPECT_EQ(Link.CalculateHeight(nullptr, W), -1);
    // The hint is filled in beforehand, so the checks prove that GetDataHint clears it and does
    // not merely leave it alone.
    TDataHintStruct Hint;
    Hint.text = QStringLiteral("x");
    Hint.show_hint = true;
    Link.GetDataHint(Hint);
    EXPECT_TRUE(Hint.text.isEmpty());
    EXPECT_FALSE(Hint.show_hint);
    EXPECT_EQ(Link.GetDBValue(QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(VarToStr(Link.GetDBValue(Variant(5))), QStringLiteral("5"));
    EXPECT_EQ(VarToStr(Link.GetValue(Variant(QStringLiteral("b")))), QStringLiteral("b"));
}

TEST_F(CoolDataLinks, PaintsABlackPlaceholderAndKeepsEditorsOut)
{
    TCoolDataLink Link;
    Link.SetColumnUID(1);
    Link.SetGrid(Grid);
    Grid->Column(0)->SetAlign(afCenter);
    QImage Img(120, 30, QImage::Format_ARGB32_Premultiplied);
    Img.fill(Qt::white);
    TCanvas C;
    C.BindDevice(&Img);
    C.Font()->SetName(QStringLiteral("DejaVu Sans"));
    C.Font()->SetHeight(-12);
    TCellInfoStruct Info;
    // Flags are set on purpose, because Draw has to hand them back empty.
    Info.ed_flg = TEditorFlags{efActiveRowDraw, efDefaultDraw};
    Link.Draw(&C, TRect(10, 5, 110, 25), TRect(12, 7, 108, 23), Info, TCGDrawState{cds_Selected});
    C.Unbind();
    EXPECT_TRUE(Info.ed_flg.Empty());
    EXPECT_EQ(BaseTest::PixelAt(Img, 5, 5), clWhite);
    // The right and bottom edges of the rectangle are exclusive: a cell from 10,5 to 110,25 has
    // its last pixel at 109,24, while 5,5 lies outside and keeps the white of the image.
    EXPECT_EQ(BaseTest::PixelAt(Img, 10, 5), clBlack);
    EXPECT_EQ(BaseTest::PixelAt(Img, 109, 24), clBlack);
    // White text in the middle of the cell, none at its edges.
    int WhiteInside = 0, WhiteAtLeft = 0;
    for (int Y = 7; Y < 23; ++Y)
        for (int X = 12; X < 108; ++X)
            if (qGray(Img.pixel(X, Y)) > 200)
                (X < 24 ? WhiteAtLeft : WhiteInside) += 1;
    EXPECT_GT(WhiteInside, 20);
    EXPECT_EQ(WhiteAtLeft, 0); // centred
}
