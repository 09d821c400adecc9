// The filter kinds: which values each takes as valid, the keys and pasted texts its editor lets
// through, its drop-down items and their identifiers, the check box and catalog pictures in the
// filter cell (read back by pixel), and the filter a row's value gives.
#include "CoolDBGridDouble.h"
#include "GridFilterTestUtil.h"

#include "package/dataset/MemoryDSTestUtil.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridFilterFactory.h"
#include "package/grid/GridFilters_Catalog.h"
#include "package/grid/GridFilters_CheckBox.h"
#include "package/grid/GridTypes.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStripGenerator.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/DateUtils.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture shared by the kind tests. Google Test builds a new object for each test, so each one
// starts with its own Grid, to which Add appends columns, and with no filters left by an earlier
// test. The tests then drive a column's Filter() directly, without a shown editor.
class GridFilterKinds : public ::testing::Test
{
protected:
    // Runs after the Grid member has been constructed and before the test body, so the font and
    // core are already pinned when a test adds its first column or draws.
    void SetUp() override { VisualTest::PinFontAndFreshCore(); }
    // The column goes into the grid's own Columns(), which is why the loops below can drop it with
    // Clear(). The field name defaults to "F"; tests that need a second, distinguishable column
    // pass another name.
    TCoolColumn *Add(TFieldDataKind Kind, TColumnDataType Type = cdtStandart, const char *Field = "F")
    {
        return AddFilterColumn(Grid.Columns(), Kind, Type, Field);
    }
    static void Set(TColumnFilter *F, TFilterType t, const QString &Text) { SetFilterCondition(F, t, Text); }
    GridTest::TCoolDBGridDouble Grid;
};

// Reads the identifiers from the items' Objects in list order, so comparing the result with a
// literal vector checks the number of items, their order and their meaning in one step, whatever
// their texts.
std::vector<int> KindItemIDs(const TStrings &Items)
{
    std::vector<int> IDs;
    for (int i = 0; i < Items.Count(); ++i)
        IDs.push_back(ComboItemIDOf(Items.Objects(i)));
    return IDs;
}

} // namespace

TEST_F(GridFilterKinds, ValidValues)
{
    // The Czech settings stay in force until the end of the test. The number and date cases depend
    // on them: "-0,5" is one float with a decimal comma, and "31.12.2023" is day, month, year.
    const TFormatSettingsOverride Comma(TFormatSettings::Czech());
    struct
    {
        TFieldDataKind Kind;
        TColumnDataType Type;
        TFilterType Filter;
        // UTF-8 bytes, decoded with fromUtf8 at each use.
        const char *Text;
        bool Valid;
    } const Cases[] = {
        // Placeholder: only an empty text.
        {fdk_unknown, cdtStandart, cft_equal, "", true},
        {fdk_unknown, cdtStandart, cft_equal, "a", false},
        // Text: an empty text means "is (not) empty" only for (in)equality.
        {fdk_string, cdtStandart, cft_contain, "", false},
        {fdk_string, cdtStandart, cft_equal, "", true},
        {fdk_string, cdtStandart, cft_unequal, "", true},
        {fdk_string, cdtStandart, cft_notending, "x", true},
        // Numbers of the column's kind.
        {fdk_integer, cdtStandart, cft_greater, "12a", false},
        {fdk_integer, cdtStandart, cft_greater, "+7", true},
        {fdk_integer, cdtStandart, cft_greater, "-12", true},
        {fdk_integer, cdtStandart, cft_equal, "1,5", false},
        {fdk_integer, cdtStandart, cft_equal, "2147483647", true},
        {fdk_integer, cdtStandart, cft_equal, "2147483648", false},
        {fdk_float, cdtStandart, cft_less, "-0,5", true},
        {fdk_float, cdtStandart, cft_less, " 1 999,5 ", true},
        {fdk_float, cdtStandart, cft_less, "1,2,3", false},
        {fdk_float, cdtStandart, cft_less, "", false},
        {fdk_float, cdtStandart, cft_unequal, "", true},
        {fdk_currency, cdtStandart, cft_equal, "0,0001", true},
        {fdk_currency, cdtStandart, cft_equal, "0,00001", false},
        // Dates and times the column's kind reads.
        {fdk_date, cdtStandart, cft_greater, "31.12.2023", true},
        {fdk_date, cdtStandart, cft_greater, "abc", false},
        {fdk_date, cdtStandart, cft_greater, "", false},
        {fdk_date, cdtStandart, cft_equal, "", true},
        {fdk_date, cdtStandart, cft_equal, "10:30", false},
        {fdk_time, cdtStandart, cft_equal, "10:30", true},
        {fdk_time, cdtStandart, cft_equal, "24:00", false},
        {fdk_datetime, cdtStandart, cft_less, "1.2.2024 23:59:59", true},
        {fdk_datetime, cdtStandart, cft_less, "1.2.2024", true},
        {fdk_datetime, cdtStandart, cft_less, "23:59", true},
        // Empty values of pictures.
        {fdk_unknown, cdtPNGImage, cft_unequal, "", true},
        {fdk_unknown, cdtPNGImage, cft_unequal, "x", false},
        // Check boxes: the two stored values or empty, for (in)equality.
        {fdk_integer, cdtCheckBox, cft_equal, "1", true},
        {fdk_integer, cdtCheckBox, cft_unequal, "0", true},
        {fdk_integer, cdtCheckBox, cft_equal, "2", false},
        {fdk_integer, cdtCheckBox, cft_none, "", true},
        // Catalogs: a text, or an empty one for (in)equality.
        {fdk_string, cdtCatalog, cft_contain, "a", true},
        {fdk_string, cdtCatalog, cft_contain, "", false},
        {fdk_integer, cdtCatalog, cft_equal, "", true},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 '%4'").arg(c.Kind).arg(c.Type).arg(c.Filter).arg(QString::fromUtf8(c.Text)).toStdString());
        // Each case gets a new column of its own kind and type. Without the clearing, columns of
        // earlier cases would pile up in the grid, all bound to the same field name.
        Grid.Columns()->Clear();
        TColumnFilter *F = Add(c.Kind, c.Type)->Filter();
        Set(F, c.Filter, QString::fromUtf8(c.Text));
        // The limits come from the value's type: 2147483647 is the largest signed 32-bit integer
        // and passes, one more fails. A currency has four decimals, so "0,0001" passes and
        // "0,00001" does not.
        EXPECT_EQ(F->GetIsFilterTextValid(), c.Valid);
    }

    // Values of other kinds.
    TCoolColumn *Box = Add(fdk_integer, cdtCheckBox);
    // Choosing a combo item stores a check state instead of a text, and the check box filter
    // accepts that kind of value too.
    Box->Filter()->SetComboItemID(cFilterIndexCheckBoxUQUnChecked);
    EXPECT_TRUE(Box->Filter()->GetIsFilterTextValid());
    // SetFilterIndex replaces the check state with a catalog index, a kind of value that a check
    // box column cannot interpret, so the same filter becomes invalid.
    Box->Filter()->SetFilterIndex(0);
    EXPECT_FALSE(Box->Filter()->GetIsFilterTextValid());
    TCoolColumn *Cat = Add(fdk_string, cdtCatalog);
    // One item only, so index 0 below is inside the catalog and index 1 is the first one past its
    // end.
    Cat->Catalog()->FastAdd(QStringLiteral("A"), QStringLiteral("a"), -1);
    Cat->Filter()->SetFilterIndex(0);
    EXPECT_TRUE(Cat->Filter()->GetIsFilterTextValid());
    Cat->Filter()->SetFilterIndex(1);
    EXPECT_FALSE(Cat->Filter()->GetIsFilterTextValid());
    // The reverse of the check box case above: a check state means nothing to a catalog column,
    // although the filter stores it without complaint.
    Cat->Filter()->SetFilterCheckBoxState(true);
    EXPECT_FALSE(Cat->Filter()->GetIsFilterTextValid());
    // A custom catalog filter is valid when every condition is.
    Cat->Filter()->SetComboItemID(cFilterIndexDefItem);
    Cat->Filter()->DataActual()->AddCondition()->SetText(QStringLiteral("x"));
    EXPECT_EQ(Cat->Filter()->GetFilterType(), cft_custom);
    EXPECT_TRUE(Cat->Filter()->GetIsFilterTextValid());
    // One bad condition is enough to make the whole filter invalid. An empty text stands for "is
    // empty" only with (in)equality, so "contains" with no text fails even though condition 0 is
    // still good.
    Cat->Filter()->DataActual()->GetCondition(1)->SetType(cft_contain);
    Cat->Filter()->DataActual()->GetCondition(1)->SetText(QString());
    EXPECT_FALSE(Cat->Filter()->GetIsFilterTextValid());
}

TEST_F(GridFilterKinds, KeysAndPastedText)
{
    // Makes the comma the decimal separator, which decides both the accepted keys and the
    // separator written into a pasted number.
    const TFormatSettingsOverride Comma(TFormatSettings::Czech());
    struct
    {
        TFieldDataKind Kind;
        TColumnDataType Type;
        const char *Text;
        // The caret position counts, not only the text: a minus is let through at position 0 of an
        // empty integer text but refused at position 2, after "12".
        int SelStart;
        // Typed as a character code so that control keys fit too; 8 is Backspace, which has to
        // pass in each kind that is tried with it, otherwise the user could not delete.
        char16_t Key;
        bool Valid;
    } const Keys[] = {
        {fdk_integer, cdtStandart, "", 0, u'-', true},
        {fdk_integer, cdtStandart, "12", 2, u'-', false},
        {fdk_integer, cdtStandart, "12", 2, u'5', true},
        {fdk_integer, cdtStandart, "12", 2, u',', false},
        {fdk_integer, cdtStandart, "12", 2, 8, true},
        {fdk_posinteger, cdtStandart, "", 0, u'-', false},
        {fdk_posinteger, cdtStandart, "", 0, u'0', true},
        {fdk_float, cdtStandart, "1", 1, u',', true},
        {fdk_float, cdtStandart, "1", 1, u'.', false},
        {fdk_currency, cdtStandart, "", 0, u'-', true},
        {fdk_currency, cdtStandart, "", 0, u'a', false},
        {fdk_string, cdtStandart, "", 0, u'a', true},
        {fdk_unknown, cdtStandart, "", 0, 8, true},
        {fdk_unknown, cdtStandart, "", 0, u'a', false},
        {fdk_unknown, cdtPNGImage, "", 0, 8, true},
        {fdk_unknown, cdtPNGImage, "", 0, u'a', false},
        {fdk_integer, cdtCheckBox, "", 0, u'1', true},
        {fdk_integer, cdtCheckBox, "", 0, u'2', false},
        {fdk_integer, cdtCheckBox, "0", 1, u'1', false},
        {fdk_integer, cdtCheckBox, "0", 1, 8, true},
        {fdk_date, cdtStandart, "", 0, u'x', true},
    };
    for (const auto &k : Keys) {
        SCOPED_TRACE(QStringLiteral("%1 %2 '%3' %4").arg(k.Kind).arg(k.Type).arg(QString::fromUtf8(k.Text)).arg(int(k.Key)).toStdString());
        Grid.Columns()->Clear();
        TColumnFilter *F = Add(k.Kind, k.Type)->Filter();
        // The answer depends on what is already typed. A check box column takes a single digit:
        // "1" is accepted into an empty text but refused after "0", while Backspace after "0"
        // still works.
        EXPECT_EQ(F->IsPressedKeyValid(QString::fromUtf8(k.Text), k.SelStart, QChar(k.Key)), k.Valid);
    }
    // A number filter on a column of no number kind is a misuse.
    std::unique_ptr<TColumnFilter> Loose(NewColumnFilter(cfcNumber, nullptr, nullptr));
    // Loose was made with no column, so there is no data kind to tell which number rules apply,
    // and the key test throws instead of guessing.
    EXPECT_THROW(Loose->IsPressedKeyValid(QString(), 0, QLatin1Char('1')), EGridException);

    struct
    {
        TFieldDataKind Kind;
        const char *Pasted;
        const char *Want;
    } const Pastes[] = {
        {fdk_float, "1 234,56 Kč", "1234,56"},
        {fdk_currency, "1.234.56", "1,23456"},
        {fdk_integer, "1 234,56 Kč", "1234"},
        {fdk_integer, "-", ""},
        {fdk_integer, "12-3", "123"},
        {fdk_posinteger, "+5", "+5"},
        {fdk_float, "x-1,5e3", "-1,53"},
    };
    for (const auto &p : Pastes) {
        SCOPED_TRACE(p.Pasted);
        Grid.Columns()->Clear();
        TColumnFilter *F = Add(p.Kind)->Filter();
        // Pre-filled so that the case "-", whose wanted result is empty, shows that the method
        // really wrote an empty text and did not just leave Out alone.
        QString Out = QStringLiteral("previous");
        F->ModifyPastedText(QString::fromUtf8(p.Pasted), Out);
        // Traced for "1.234.56" as currency: the first separator is kept and written as a comma,
        // the second is dropped, giving "1,23456". An integer ends at the separator, so "1 234,56
        // Kč" gives "1234", whereas a misplaced minus is only skipped and "12-3" gives "123".
        EXPECT_EQ(Out, QString::fromUtf8(p.Want));
    }
    // Other kinds keep what the caller passed.
    QString Out = QStringLiteral("as passed");
    // For a text column the method leaves Out untouched, so a caller must put a usable value in it
    // beforehand.
    Add(fdk_string)->Filter()->ModifyPastedText(QStringLiteral("1 2"), Out);
    EXPECT_EQ(Out, QStringLiteral("as passed"));
}

TEST_F(GridFilterKinds, EmptyValueAndCheckBoxItems)
{
    TColumnFilter *Null = Add(fdk_unknown, cdtPNGImage)->Filter();
    TStringList Items;
    Null->UpdateComboItems(&Items);
    // Off comes first, then the two emptiness items. A picture has no text to compare, so nothing
    // else is offered.
    EXPECT_EQ(KindItemIDs(Items), (std::vector<int>{0, -7, -8}));
    // The argument -1 means the whole filter; 0 and above would name a single condition.
    EXPECT_TRUE(Null->iCanDropDown(-1));
    EXPECT_FALSE(Null->GetFilterDirectTextEditationPossible());
    Null->SetComboItemID(cFilterIndexCheckBoxUQNULL);
    EXPECT_EQ(Null->GetFilterType(), cft_unequal);
    EXPECT_EQ(Null->GetComboItemID(), cFilterIndexCheckBoxUQNULL);
    // A text that is neither "empty" nor "not empty" matches no item of the list, so the
    // identifier falls back to the general text filter.
    Set(Null, cft_equal, QStringLiteral("x"));
    EXPECT_EQ(Null->GetComboItemID(), cFilterIndexTextFilter);

    // A text column with its own stored values, "A" for ticked and "N" for unticked, so the cases
    // below can reach the same item through a stored text as well as through a check state.
    TCoolColumn *Col = Add(fdk_string, cdtCheckBox);
    Col->SetFValChe(QStringLiteral("A"));
    Col->SetFValUnChe(QStringLiteral("N"));
    TColumnFilter *Box = Col->Filter();
    Box->UpdateComboItemsFor(&Items, 0);
    EXPECT_EQ(KindItemIDs(Items), (std::vector<int>{0, -6, -5, -3, -4}));
    EXPECT_FALSE(Box->GetPossibleFilterOptions().Contains(coCaseSensitive));

    // The identifier of each value; the ticked value is read first.
    struct
    {
        TFilterType Type;
        // Selects which setter the loop uses. Text matters only for 0 and State only for 1; kind 2
        // always stores index 0.
        int Kind; // 0 text, 1 check state, 2 catalog index
        const char *Text;
        bool State;
        int ID;
    } const Cases[] = {
        {cft_none, 0, "", false, 0},
        {cft_equal, 1, "", true, -6},
        {cft_equal, 1, "", false, -5},
        {cft_unequal, 1, "", true, -3},
        {cft_unequal, 1, "", false, -4},
        {cft_equal, 0, "A", false, -6},
        {cft_equal, 0, "N", false, -5},
        {cft_unequal, 0, "A", false, -3},
        {cft_unequal, 0, "N", false, -4},
        {cft_equal, 0, "x", false, -9},
        {cft_equal, 2, "", false, -9},
        {cft_contain, 0, "A", false, -9},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.Type).arg(c.Kind).arg(QString::fromUtf8(c.Text)).toStdString());
        // Sets type and text first; for kinds 1 and 2 the next step then replaces the text. The
        // order matters because a condition holds one value, so a text set last would wipe out the
        // check state or index.
        Set(Box, c.Type, QString::fromUtf8(c.Text));
        if (c.Kind == 1)
            Box->DataActual()->GetCondition(0)->SetCheckBoxState(c.State);
        else if (c.Kind == 2)
            Box->DataActual()->GetCondition(0)->SetIndex(0);
        // A stored text is translated back to its item: unequal with "N" gives -4, the same as
        // unequal with an unticked state. The text "x" is neither stored value, and "contains" has
        // no item even for "A", so both give -9.
        EXPECT_EQ(Box->GetComboItemID(), c.ID);
    }
    // Both states now store "A", so the text fits two items. The ticked one must win, otherwise
    // the combo would show "unticked" for it.
    Col->SetFValUnChe(QStringLiteral("A"));
    Set(Box, cft_equal, QStringLiteral("A"));
    EXPECT_EQ(Box->GetComboItemID(), cFilterIndexCheckBoxEQChecked);
}

TEST_F(GridFilterKinds, CheckBoxPictureInTheCell)
{
    TCoolColumn *Col = Add(fdk_integer, cdtCheckBox);
    // Numbered pictures in the list of the column's DPI.
    GetZpCore()->GetDPIInfo(Col)->GetCoreZpImageList(ilt16, true)->LoadFromImage(MakePlaceholderStrip(16));
    TColumnFilter *Box = Col->Filter();
    // Paints one condition on a fresh white 60 by 20 image. R is reset to start at x = 10 on each
    // call and comes back as the space left for the text, so the tests can check both the pixels
    // and how far the text was pushed.
    auto Draw = [&](TFilterType t, int ID, TRect &R) {
        QImage Img(60, 20, QImage::Format_ARGB32_Premultiplied);
        Img.fill(Qt::white);
        TCanvas C;
        C.BindDevice(&Img);
        QString Text;
        R = TRect(10, 0, 60, 20);
        Box->iDrawCondition(&C, t, -1, ID, R, Text);
        // Finishes the drawing before the image is handed back and its pixels are read.
        C.Flush();
        return Img;
    };
    TRect R;
    // A value that is neither stored value: grey with cct_grayed.
    Col->SetCheck_ErrorValueType(cct_grayed);
    Set(Box, cft_equal, QStringLiteral("x"));
    QImage Img = Draw(cft_equal, cFilterIndexTextFilter, R);
    // The start moved from 10 to 30: the box takes 20 pixels, and the text follows it.
    EXPECT_EQ(R.Left, 30);
    // The picture's cell starts at (12, 3); its colour names the image.
    EXPECT_EQ(Img.pixel(15, 6), PlaceholderColor(469));
    // One pixel left of the picture's cell, still background, which pins the left edge at x = 12.
    EXPECT_EQ(Img.pixel(11, 6), qRgb(255, 255, 255));
    Col->SetCheck_ErrorValueType(cct_checked);
    // The value is still "x", but the column now treats a value it does not know as ticked, so the
    // same call paints another picture.
    EXPECT_EQ(Draw(cft_equal, cFilterIndexTextFilter, R).pixel(15, 6), PlaceholderColor(466));
    // The filter itself still holds equal "x". The picture follows the identifier passed in, not
    // the stored condition.
    EXPECT_EQ(Draw(cft_unequal, cFilterIndexCheckBoxUQUnChecked, R).pixel(15, 6), PlaceholderColor(465));
    // Other types move the text without a picture; off and custom show none.
    EXPECT_EQ(Draw(cft_none, cFilterIndexCheckBoxEQChecked, R).pixel(15, 6), qRgb(255, 255, 255));
    // With the type off nothing is painted, yet the space for the box is still taken.
    EXPECT_EQ(R.Left, 30);
    Draw(cft_custom, cFilterIndexCheckBoxEQChecked, R);
    // A custom filter reserves no space at all: the rectangle comes back as it was passed, and so
    // it does for the "none" identifier below.
    EXPECT_EQ(R.Left, 10);
    Draw(cft_equal, cFilterIndexNoneFilter, R);
    EXPECT_EQ(R.Left, 10);
    // The text editor starts after the box.
    EXPECT_EQ(Box->GetFilterEditMarginLeft(99), 20);
    Box->SetFilterType(cft_none);
    EXPECT_EQ(Box->GetFilterEditMarginLeft(99), 0);

    // What it cannot show.
    EXPECT_THROW(Draw(cft_equal, cFilterIndexUndefItem, R), EGridInvalidFilterException);
    Box->SetFilterType(cft_equal);
    Box->SetFilterIndex(1);
    // Written as try and catch because the test compares the message, which identifies the exact
    // check that failed; ADD_FAILURE reports the case where nothing was thrown.
    try {
        Draw(cft_equal, cFilterIndexTextFilter, R);
        ADD_FAILURE() << "no exception";
    } catch (const EGridInvalidFilterException &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Internal error 201110201330 !"));
    }
}

TEST_F(GridFilterKinds, CatalogItemsAndIdentifiers)
{
    TCoolColumn *Col = Add(fdk_string, cdtCatalog);
    TCatalog *C = Col->Catalog();
    TColumnFilter *F = Col->Filter();
    TStringList Items;
    F->UpdateComboItems(&Items);
    EXPECT_EQ(Items.Count(), 0);
    // With an empty catalog there is nothing to choose, so the list is not filled even with "off"
    // and the combo does not open.
    EXPECT_FALSE(F->iCanDropDown(-1));

    // The undefined item is placed second on purpose: the identifiers below then show a gap, which
    // proves that they follow the catalog index and not the position in the list.
    C->FastAdd(QStringLiteral("Praha"), QStringLiteral("P"), -1);
    C->FastAdd(QStringLiteral("(nevím)"), QStringLiteral("(undef)"), -1);
    C->FastAdd(QStringLiteral("Brno"), QStringLiteral("B"), -1);
    C->FastAdd(QStringLiteral("(nic)"), QStringLiteral("(null)"), -1);
    F->UpdateComboItems(&Items);
    // A catalog value's identifier is -20 minus its index: Praha at 0 gives -20, Brno at 2 gives
    // -22. The item stored as "(null)" uses the general "is empty" identifier -7 instead of -23,
    // and the "(undef)" item is left out of the values and appears as -1.
    EXPECT_EQ(KindItemIDs(Items), (std::vector<int>{0, -20, -22, -7, -1, -2}));
    EXPECT_EQ(Items.Strings(1), QStringLiteral("Praha"));
    EXPECT_EQ(Items.Strings(4), QStringLiteral("(neznámá hodnota)"));
    F->UpdateComboItemsFor(&Items, 0);
    // The list for a single condition lacks -1 and -2, because each of those stands for several
    // conditions at once.
    EXPECT_EQ(KindItemIDs(Items), (std::vector<int>{0, -20, -22, -7}));

    // -2: any of the catalog's values; -1: none of them, even with the undefined item inside.
    F->SetComboItemID(cFilterIndexDefItem);
    EXPECT_EQ(F->GetFilterType(), cft_custom);
    EXPECT_EQ(F->GetFilterConjuction(), ccOr);
    // Four items, but the undefined one gets no condition. The remaining three keep their catalog
    // indexes, so condition 1 holds index 2. Asserted because the condition reads that follow need
    // all three to exist.
    ASSERT_EQ(F->DataActual()->ConditionsCount(), 3);
    EXPECT_EQ(F->GetConditionIndex(0), 0);
    EXPECT_EQ(F->GetConditionIndex(1), 2);
    EXPECT_EQ(F->GetConditionType(2), cft_equal);
    // The identifier is worked out from the conditions: one "equal" per value joined by "or" is
    // recognised as "any of the values".
    EXPECT_EQ(F->GetComboItemID(), cFilterIndexDefItem);
    F->SetComboItemID(cFilterIndexUndefItem);
    EXPECT_EQ(F->GetFilterConjuction(), ccAnd);
    EXPECT_EQ(F->GetConditionType(1), cft_unequal);
    EXPECT_EQ(F->GetComboItemID(), cFilterIndexUndefItem);
    // The same "unequal" conditions joined by "or" no longer mean "none of them", so the filter is
    // not recognised as that item any more and reads as a plain custom one.
    F->SetFilterConjuction(ccOr);
    EXPECT_EQ(F->GetComboItemID(), cFilterIndexTextFilter);
    // Recognised also with the undefined item last.
    TCoolColumn *Last = Add(fdk_integer, cdtCatalog, "G");
    Last->Catalog()->FastAdd(QStringLiteral("Jedna"), QStringLiteral("1"), -1);
    Last->Catalog()->FastAdd(QStringLiteral("Dvě"), QStringLiteral("2"), -1);
    Last->Catalog()->FastAdd(QStringLiteral("?"), QStringLiteral("(undef)"), -1);
    Last->Filter()->SetComboItemID(cFilterIndexUndefItem);
    EXPECT_EQ(Last->Filter()->DataActual()->ConditionsCount(), 2);
    EXPECT_EQ(Last->Filter()->GetComboItemID(), cFilterIndexUndefItem);
    TSQLWhereConditionPosition Pos = swFirst;
    // Each "unequal" condition is written as the catalog values that remain: not 1 leaves G=2, and
    // not 2 leaves G=1. The undefined item does not appear in either part.
    EXPECT_EQ(Last->Filter()->GetSQLWhereString(Pos), QStringLiteral("(((G=2)) AND ((G=1)))"));

    // Single values.
    F->SetComboItemID(-22);
    EXPECT_EQ(F->GetFilterType(), cft_equal);
    EXPECT_EQ(F->GetFilterIndex(), 2);
    EXPECT_EQ(F->GetComboItemID(), -22);
    // Compares pointers: the filter returns the catalog's own item, not a copy.
    EXPECT_EQ(F->GetFilterCatalogItem(), C->GetItem(2));
    F->SetComboItemID(cFilterIndexCheckBoxEQNULL);
    EXPECT_EQ(F->GetComboItemID(), cFilterIndexCheckBoxEQNULL);
    // Although the catalog has an item stored as "(null)", the "is empty" filter holds an empty
    // text and resolves to no item.
    EXPECT_EQ(F->GetFilterCatalogItem(), nullptr);
    // A text standing for exactly one value shows that item.
    F->SetFilterText(QStringLiteral("brno"));
    EXPECT_EQ(F->GetComboItemID(), cFilterIndexTextFilter);
    // The identifier still says text filter, since the user typed a text, but the item is found
    // regardless of case: "brno" matches only Brno.
    EXPECT_EQ(F->GetFilterCatalogItem(), C->GetItem(2));

    // Values that point nowhere.
    F->SetFilterIndex(1);
    // Index 1 is the undefined item, which stands for no single stored value, so no value list can
    // be built from it. The cast is valid because the column's type gives it a catalog filter.
    EXPECT_THROW(static_cast<TColumnFilterCatalog *>(F)->iGetValueList(-1, false), EGridException);
    // Past the end of the four items; a separate check with its own message catches this.
    F->SetFilterIndex(9);
    try {
        static_cast<TColumnFilterCatalog *>(F)->iGetValueList(-1, false);
        ADD_FAILURE() << "no exception";
    } catch (const EGridException &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Internal error 201209180818 !"));
    }
}

TEST_F(GridFilterKinds, CatalogTextsMatchDisplayTexts)
{
    // Display texts and stored values differ, so the results show that the comparison runs on what
    // the user sees while the list holds what the database stores.
    TCoolColumn *Col = Add(fdk_string, cdtCatalog);
    Col->Catalog()->FastAdd(QStringLiteral("Praha"), QStringLiteral("PHA"), -1);
    Col->Catalog()->FastAdd(QStringLiteral("Plzeň"), QStringLiteral("PLZ"), -1);
    Col->Catalog()->FastAdd(QStringLiteral("Ústí"), QStringLiteral("UST"), -1);
    auto *F = static_cast<TColumnFilterCatalog *>(Col->Filter());
    struct
    {
        TFilterType Type;
        const char *Text;
        TColumnFilterConditionOptions Options;
        // Stored values in catalog order; an empty list means that no value can match.
        QStringList Want;
    } const Cases[] = {
        {cft_equal, "praha", {}, {QStringLiteral("PHA")}},
        {cft_equal, "praha", {coCaseSensitive}, {QStringLiteral("praha")}},
        {cft_starting, "p", {}, {QStringLiteral("PHA"), QStringLiteral("PLZ")}},
        {cft_starting, "p", {coCaseSensitive}, {}},
        {cft_ending, "n", {coIgnoreCZChars}, {QStringLiteral("PLZ")}},
        {cft_ending, "n", {}, {}},
        {cft_contain, "usti", {coIgnoreCZChars}, {QStringLiteral("UST")}},
        {cft_notcontain, "a", {}, {QStringLiteral("PLZ"), QStringLiteral("UST")}},
        // None matching: the text itself for (in)equality.
        {cft_unequal, "Praha", {coCaseSensitive}, {QStringLiteral("PLZ"), QStringLiteral("UST")}},
        {cft_equal, "Brno", {}, {QStringLiteral("brno")}},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.Type).arg(QString::fromUtf8(c.Text)).arg(c.Options.ToInt()).toStdString());
        Set(F, c.Type, QString::fromUtf8(c.Text));
        // Set after the type and text, so each case compares under exactly its own options,
        // whatever the previous pass left on this shared column.
        F->DataActual()->GetCondition(0)->SetOptions(c.Options);
        // Traced for "does not contain a": only Praha contains it, so PLZ and UST remain. "praha"
        // compared with case finds no item and is passed on as typed, while "Brno" without case
        // sensitivity comes out in lower case. "Starts with p" with case finds nothing and gives
        // an empty list.
        EXPECT_EQ(F->iGetValueList(-1, false), c.Want);
    }
    // A catalog of pictures only offers no text comparisons.
    TCoolColumn *Icons = Add(fdk_integer, cdtCatalogImg, "G");
    // An item with an empty display text and a picture: there is nothing for "contains" to search
    // or for the user to type.
    Icons->Catalog()->FastAdd(QString(), QStringLiteral("1"), 5);
    EXPECT_FALSE(Icons->Filter()->GetPossibleFilterTypes().Contains(cft_contain));
    EXPECT_TRUE(Icons->Filter()->GetPossibleFilterOptions().Empty());
    EXPECT_FALSE(Icons->Filter()->GetFilterDirectTextEditationPossible());
    EXPECT_TRUE(F->GetPossibleFilterTypes().Contains(cft_contain));
}

TEST_F(GridFilterKinds, CatalogPictureColumn)
{
    TCoolColumn *Col = Add(fdk_integer, cdtCatalogImg);
    GetZpCore()->GetDPIInfo(Col)->GetCoreZpImageList(ilt16, true)->LoadFromImage(MakePlaceholderStrip(16));
    // One item with picture 300 and one without, so that the margin can be checked for both within
    // the same catalog.
    Col->Catalog()->FastAdd(QStringLiteral("Ano"), QStringLiteral("1"), 300);
    Col->Catalog()->FastAdd(QStringLiteral("Ne"), QStringLiteral("0"), -1);
    TColumnFilter *F = Col->Filter();
    F->SetComboItemID(-20);
    QImage Img(60, 20, QImage::Format_ARGB32_Premultiplied);
    Img.fill(Qt::white);
    TCanvas C;
    C.BindDevice(&Img);
    TRect R(0, 0, 60, 20);
    QString Text;
    F->iDrawCondition(&C, cft_equal, -1, -20, R, Text);
    C.Flush();
    // The drawing call returns the item's display text in Text instead of the stored "1", and
    // moves R past the picture so the caller can write the text there.
    EXPECT_EQ(Text, QStringLiteral("Ano"));
    EXPECT_EQ(R.Left, 20);
    EXPECT_EQ(Img.pixel(5, 5), PlaceholderColor(300));
    EXPECT_EQ(F->GetFilterEditMarginLeft(99), 20);
    // An item without a picture keeps the column.
    F->SetComboItemID(-21);
    // The space depends on the catalog, not on the chosen item: because "Ano" has a picture, the
    // text of "Ne" starts at 20 too and the texts stay aligned.
    EXPECT_EQ(F->GetFilterEditMarginLeft(99), 20);
    // Without pictures in the catalog there is no column.
    TCoolColumn *Plain = Add(fdk_integer, cdtCatalog, "G");
    Plain->Catalog()->FastAdd(QStringLiteral("Ano"), QStringLiteral("1"), -1);
    Plain->Filter()->SetComboItemID(-20);
    EXPECT_EQ(Plain->Filter()->GetFilterEditMarginLeft(99), 0);
}

TEST_F(GridFilterKinds, FilterByTheCurrentRow)
{
    auto DS = MakeMemDS({{"S", ftString, 20}, {"N", ftInteger}, {"D", ftDate}, {"B", ftInteger}, {"K", ftString, 5},
        {"P", ftBlob}});
    // The single row supplies a known value for each kind; the blob is Null so that the picture
    // column can be tested for "is empty".
    AddRow(DS.get(), {QString::fromUtf8("modrá"), 42, VarFromDateTime(EncodeDate(2024, 1, 5)), 1, QStringLiteral("x"), Null()});
    TZpDataSource Src;
    Src.SetDataSet(DS.get());
    Grid.DataSource = &Src;
    const TFormatSettingsOverride Czech(TFormatSettings::Czech());

    TCoolColumn *S = Add(fdk_string, cdtStandart, "S");
    // Stops here if the column did not find its field in the data, since each check after this one
    // reads the row through that field.
    ASSERT_NE(S->Field(), nullptr);
    int Changes = 0;
    S->Filter()->SetOnChangedForEdit([&](TObject *) { ++Changes; });
    S->Filter()->SetFilterByField();
    EXPECT_EQ(S->Filter()->GetFilterType(), cft_equal);
    EXPECT_EQ(S->Filter()->GetFilterText(), QString::fromUtf8("modrá"));
    EXPECT_EQ(S->Filter()->DataActual()->ConditionsCount(), 1);
    // One call that takes over the row's value reaches the edit listener twice, so a listener must
    // cope with being told more than once for a single user action.
    EXPECT_EQ(Changes, 2);

    TCoolColumn *N = Add(fdk_integer, cdtStandart, "N");
    N->Filter()->SetFilterByField();
    EXPECT_EQ(N->Filter()->GetFilterText(), QStringLiteral("42"));
    TCoolColumn *D = Add(fdk_date, cdtStandart, "D");
    D->Filter()->SetFilterByField();
    EXPECT_EQ(D->Filter()->GetFilterType(), cft_equal);
    // Only requires that the date text written by the filter is one it can read back itself; the
    // text is printed when that fails.
    EXPECT_TRUE(D->Filter()->GetIsFilterTextValid()) << D->Filter()->GetFilterText().toStdString();

    TCoolColumn *B = Add(fdk_integer, cdtCheckBox, "B");
    B->Filter()->SetFilterByField();
    // The row holds 1, which is the ticked value of an integer check box column by default.
    EXPECT_EQ(B->Filter()->GetComboItemID(), cFilterIndexCheckBoxEQChecked);
    // The ticked value becomes "7", so the row's 1 is neither of the two. The filter is then
    // switched off first to make an unwanted change visible.
    B->SetFValChe(QStringLiteral("7"));
    B->Filter()->SetFilterType(cft_none);
    B->Filter()->SetFilterByField(); // neither value: nothing changes
    EXPECT_EQ(B->Filter()->GetFilterType(), cft_none);

    TCoolColumn *K = Add(fdk_string, cdtCatalog, "K");
    K->Catalog()->FastAdd(QStringLiteral("Iks"), QStringLiteral("x"), -1);
    K->Catalog()->FastAdd(QStringLiteral("Ypsilon"), QStringLiteral("y"), -1);
    K->Filter()->SetFilterByField();
    EXPECT_EQ(K->Filter()->GetComboItemID(), -20);
    // The catalog no longer knows the row's "x". The filter then becomes "none of the catalog's
    // values" instead of staying on the old item.
    K->Catalog()->GetItem(0)->SetDBValue(QStringLiteral("z"));
    K->Filter()->SetFilterByField();
    EXPECT_EQ(K->Filter()->GetComboItemID(), cFilterIndexUndefItem);

    TCoolColumn *P = Add(fdk_unknown, cdtPNGImage, "P");
    P->Filter()->SetFilterByField();
    EXPECT_EQ(P->Filter()->GetComboItemID(), cFilterIndexCheckBoxEQNULL);
    // A picture column over the text field "S", whose value is not null, so the result is "is not
    // empty"; the value itself is not compared.
    TCoolColumn *Q = Add(fdk_unknown, cdtPNGImage, "S");
    Q->Filter()->SetFilterByField();
    EXPECT_EQ(Q->Filter()->GetComboItemID(), cFilterIndexCheckBoxUQNULL);

    TCoolColumn *None = Add(fdk_unknown, cdtStandart, "NOT_IN_DATA");
    // The named field is not in the data, so there is no value to take; the call must leave the
    // filter off and not throw.
    None->Filter()->SetFilterByField();
    EXPECT_EQ(None->Filter()->GetFilterType(), cft_none);
}
