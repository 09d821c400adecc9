// The grid family's shared types and the abstract grid: the default options and their stored
// number, the sets and arrays whose sizes stored data and the dataset rely on, and what the grid
// base answers itself (erasing, read-only through the bulk value operations, its defaults).
#include "CoolDBGridDouble.h"

#include "package/grid/CoolDBGridTypes.h"
#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <gtest/gtest.h>

#include <type_traits>

using GridTest::TCoolDBGridDouble;

TEST(GridTypes, DefaultOptionsAreTheStoredNumberAndOnlyTheirLeaveNothingStored)
{
    EXPECT_EQ(cCoolGridDefaultOptions.ToInt(), 110232056u);
    TCoolDBGridDouble Grid;
    EXPECT_EQ(Grid.Options(), cCoolGridDefaultOptions);
    EXPECT_FALSE(Grid.OptionsStored());
    Grid.SetOptions(Grid.Options() | TCoolGridOptions{cgoAutoZoom});
    EXPECT_TRUE(Grid.OptionsStored());
    // Bit 15 is the filter-character option the string filters read.
    EXPECT_EQ(TCoolGridOptions{cgoReplaceFilterChar}.ToInt(), 1u << 15);
    EXPECT_EQ(TCoolGridOptions{cgoShowDataHint}.ToInt(), 1u << 26);
}

TEST(GridTypes, FixedSizesAndBitsThatOthersRelyOn)
{
    EXPECT_EQ(std::extent_v<TArrayWord>, 501u);
    EXPECT_EQ(sizeof(TArrayWord), 1002u);
    EXPECT_EQ(OMask, (TCellStateFlags{OBottomFlg, ORightFlg, OLeftFlg}));
    EXPECT_FALSE(OMask.Contains(GroupFlg));
    // Row system data: bits 1 to 3, never bit 0.
    EXPECT_EQ(sdfDrawPlusMinus, 2);
    EXPECT_EQ(sdfExpanded, 4);
    EXPECT_EQ(sdfVisible, 8);
    EXPECT_EQ(TSysData().Flags, sdfVisible);
    // Filter type ordinals are stored: the last real one is 13, "nothing" is 255.
    EXPECT_EQ(int(cft_custom), 13);
    EXPECT_EQ(int(cft_nothing), 255);
    EXPECT_EQ(TFilterOptions{cfo_Invisible}.ToInt(), 1u << 7);
    EXPECT_EQ(int(cdtCheckBoxImg), 14);
    EXPECT_EQ(int(fdk_posinteger), 8);
    EXPECT_EQ(THintInfoData().minwidth, 250);
    EXPECT_EQ(TRowPosStruct().ActRec, -1);
}

class GridBase : public BaseTest::TFormTest
{
};

TEST_F(GridBase, StartsWhiteFlatAndLoweredAndEraseIsAnsweredWithoutErasing)
{
    TCoolDBGridDouble Grid(Form.get());
    EXPECT_FALSE(Grid.ParentColor());
    EXPECT_EQ(Grid.Color(), clWhite);
    EXPECT_EQ(Grid.BevelInner(), bvLowered);
    EXPECT_EQ(Grid.BevelOuter(), bvLowered);
    EXPECT_EQ(Grid.BevelKind(), bkFlat);
    TMessage M{};
    M.Msg = WM_ERASEBKGND;
    Grid.Dispatch(M);
    EXPECT_EQ(M.Result, 1);
}

TEST_F(GridBase, ReadOnlyOfTheBulkOperationsIsTheReadOnlyOption)
{
    TCoolDBGridDouble Grid(Form.get());
    IZpCoolDBGrid *Seam = &Grid;
    EXPECT_EQ(Seam->CoolGridControl(), &Grid);
    EXPECT_FALSE(Seam->CoolGridReadOnly());
    Seam->SetCoolGridReadOnly(true);
    EXPECT_TRUE(Grid.Options().Contains(cgoReadOnly));
    EXPECT_TRUE(Seam->CoolGridReadOnly());
    // Everything else stays.
    EXPECT_EQ(Grid.Options() - TCoolGridOptions{cgoReadOnly}, cCoolGridDefaultOptions);
    Seam->SetCoolGridReadOnly(false);
    EXPECT_EQ(Grid.Options(), cCoolGridDefaultOptions);
}

TEST_F(GridBase, DefaultsRememberTheOptionsOfTheirMoment)
{
    TCoolDBGridDouble Grid(Form.get());
    Grid.SetOptions(TCoolGridOptions{cgoTitle, cgoMultiSelect});
    Grid.Settings_UpdateDefault();
    EXPECT_EQ(Grid.Default_Options(), (TCoolGridOptions{cgoTitle, cgoMultiSelect}));
    Grid.SetOptions(cCoolGridDefaultOptions);
    EXPECT_EQ(Grid.Default_Options(), (TCoolGridOptions{cgoTitle, cgoMultiSelect}));
}
