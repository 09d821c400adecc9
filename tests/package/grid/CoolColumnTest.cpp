// Grid columns and their collection over the grid stand-in and a real in-memory dataset: unique
// ids, parent links and widths, field binding with the kinds and filters it brings, the display
// format of cell texts, the lookups, and the notices the grid hears.
#include "CoolDBGridDouble.h"

#include "package/dataset/MemoryDSTestUtil.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/grid/GridTypes.h"
#include "package/visual/VisualTestCore.h"
#include "platform/DateUtils.h"

#include <gtest/gtest.h>

using GridTest::TCoolDBGridDouble;

namespace {

// Gives the tests a grid double that records the notices its columns send, with a dataset and
// source beside it. Tests about fields call OpenData first and then Bound for each column; the
// others work on columns without data. Where notices are counted, ClearRecords comes just before
// the step under test, since setting up a column sends notices too.
class CoolColumns : public ::testing::Test
{
protected:
    void SetUp() override { VisualTest::PinFontAndFreshCore(); }

    // The grid over an open dataset of a text, an integer, a float, a date and a type column.
    void OpenData()
    {
        DS = MakeMemDS({{"Name", ftString, 30}, {"Count", ftInteger}, {"Price", ftFloat}, {"Born", ftDate},
            {"Kind", ftString, 20}});
        // Price holds a whole number in a float field, so the format tests can treat it as either.
        // Kind names a picture type, which the lookup test reads for the row.
        AddRow(DS.get(), {QStringLiteral("Ann"), 3, 3.0, VarFromDateTime(EncodeDate(2001, 2, 3)), QStringLiteral("IMAGE/PNG")});
        Src.SetDataSet(DS.get());
        Grid.DataSource = &Src;
    }
    // Appends the column, so the order of the calls gives the column indexes. The field is looked
    // up by name in the open dataset, hence OpenData comes first.
    TCoolColumn *Bound(const char *FieldName)
    {
        TCoolColumn *C = Grid.Columns()->Add();
        C->SetFieldName(QString::fromLatin1(FieldName));
        return C;
    }

    // Declared first and so destroyed last: the columns are still there when the source and the
    // dataset go.
    TCoolDBGridDouble Grid;
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
};

// Drops the success flag. The text is filled in on failure too, for example with "(NIL)" for a
// column without a field.
QString TextOf(TCoolColumn *C)
{
    QString T;
    C->GetFieldAsString(T);
    return T;
}

} // namespace

TEST_F(CoolColumns, IdsParentsAndWidthsFollowTheirRules)
{
    TCoolColumns *Cols = Grid.Columns();
    // Ids: the first is 1; the next is one above the largest.
    TCoolColumn *A = Cols->Add();
    EXPECT_EQ(A->UniqueID(), 1);
    TCoolColumn *B = Cols->Add();
    TCoolColumn *C = Cols->Add();
    // Ids are set out of step with the positions, so the next one must come from the largest id,
    // 7, and not from the count of three.
    B->SetUniqueID(7);
    C->SetUniqueID(3);
    EXPECT_EQ(Cols->GetNextUniqueID(), 8);
    EXPECT_EQ(Cols->Add()->UniqueID(), 8);
    EXPECT_EQ(A->XHeight(), 16);

    // Parents: the own id is none; a parent is hidden; a parent among the descendants is none.
    A->SetParentColumnUID(A->UniqueID());
    // -1 stands for no parent. A refused parent raises no error; the column just ends up without
    // one.
    EXPECT_EQ(A->ParentColumnUID(), -1);
    // 7 is the id of B, which becomes hidden by heading a child.
    A->SetParentColumnUID(7);
    EXPECT_FALSE(B->Visible());
    EXPECT_EQ(A->ParentColumn(), B);
    B->SetParentColumnUID(3);
    C->SetParentColumnUID(1); // 1 -> 7 -> 3 -> 1 would be a cycle
    EXPECT_EQ(C->ParentColumnUID(), -1);
    // IsAParent takes the column's position, not its id.
    EXPECT_TRUE(Cols->IsAParent(2)); // C (id 3) above B above A
    EXPECT_FALSE(Cols->IsAParent(0));

    // Widths: maximum, then minimum, the minimum winning.
    struct
    {
        // A limit of -1 is no limit. With maximum 40 and minimum 50, a width of 45 is first cut to
        // 40 and then raised to 50; with neither limit even -7 stays.
        int Max, Min, Width, Want;
    } Widths[] = {{300, 20, 500, 300}, {-1, 20, 10, 20}, {40, 50, 45, 50}, {40, 50, 5, 50}, {-1, -1, -7, -7}};
    TCoolColumn *W = Cols->Add();
    for (const auto &Case : Widths) {
        W->SetFMaxWidth(Case.Max);
        W->SetFMinWidth(Case.Min);
        W->SetWidth(Case.Width);
        EXPECT_EQ(W->Width(), Case.Want) << Case.Max << " " << Case.Min << " " << Case.Width;
    }
}

TEST_F(CoolColumns, ParentsAreAsWideAsTheirShownChildren)
{
    TCoolColumns *Cols = Grid.Columns();
    TCoolColumn *Top = Cols->Add();
    TCoolColumn *Mid = Cols->Add();
    TCoolColumn *Leaf1 = Cols->Add();
    TCoolColumn *Leaf2 = Cols->Add();
    TCoolColumn *Leaf3 = Cols->Add();
    Leaf1->SetWidth(30);
    Leaf2->SetWidth(40);
    Leaf3->SetWidth(50);
    Mid->SetParentColumnUID(Top->UniqueID());
    Leaf1->SetParentColumnUID(Mid->UniqueID());
    Leaf2->SetParentColumnUID(Mid->UniqueID());
    Leaf3->SetParentColumnUID(Top->UniqueID());
    // Mid is hidden as a parent, yet counts for Top because it heads children.
    EXPECT_EQ(Mid->Width(), 70);
    // 70 from Mid and 50 from Leaf3.
    EXPECT_EQ(Top->Width(), 120);
    // One hidden leaf changes two levels: Mid falls to Leaf1's 30, and Top to 30 + 50 = 80.
    Leaf2->SetVisible(false);
    EXPECT_EQ(Mid->Width(), 30);
    EXPECT_EQ(Top->Width(), 80);
    // A parent without shown children keeps its minimum.
    Leaf1->SetVisible(false);
    EXPECT_EQ(Mid->Width(), 20);
    // Ids made into a cycle (as a stored form could hold them) do not hang the walks.
    const int16_t TopID = Top->UniqueID();
    // SetParentColumnUID refuses a parent from among the descendants. With the id changed for a
    // moment, Mid's parent id matches no column, so Mid is accepted as Top's parent; putting the
    // old id back closes the cycle.
    Top->SetUniqueID(99);
    Top->SetParentColumnUID(Mid->UniqueID());
    Top->SetUniqueID(TopID); // Mid under Top under Mid
    // The test here is that the call returns at all.
    Cols->UpdateParentWidths();
    EXPECT_TRUE(Cols->IsAParent(0));
    EXPECT_TRUE(Cols->IsAParent(1));
}

TEST_F(CoolColumns, BindingBringsKindsFiltersAndNotices)
{
    OpenData();
    TCoolColumn *Name = Bound("Name");
    TCoolColumn *Count = Bound("Count");
    TCoolColumn *Born = Bound("Born");
    EXPECT_EQ(Name->Field(), DS->FieldByName(QStringLiteral("Name")));
    EXPECT_EQ(Name->FieldDataKind(), fdk_string);
    // The filter class follows the kind of the bound field; the test sets none itself.
    EXPECT_EQ(Name->Filter()->FilterClass(), cfcString);
    EXPECT_EQ(Count->FieldDataKind(), fdk_integer);
    EXPECT_EQ(Count->Filter()->FilterClass(), cfcNumber);
    EXPECT_EQ(Born->Filter()->FilterClass(), cfcDateTime);

    // A catalog column clears its display format and takes the catalog filters.
    Count->SetFDTDF(QStringLiteral("%d"));
    // The order matters: the format was set while the column was still an ordinary one, so this
    // call must clear it. Later formats are ignored for as long as the column is a catalog.
    Count->SetDataType(cdtCatalog);
    EXPECT_TRUE(Count->DisplayFormat().isEmpty());
    Count->SetFDTDF(QStringLiteral("%d"));
    EXPECT_TRUE(Count->DisplayFormat().isEmpty());
    // The catalog filter still depends on the field: an integer kind gives the numeric one.
    EXPECT_EQ(Count->Filter()->FilterClass(), cfcCatalogNum);

    // A check box of a date: the error, with the new kind already stored.
    try {
        // The new type is stored before the filter is worked out, so the exception does not bring
        // the old type back. Code that catches it must reckon with a changed column.
        Born->SetDataType(cdtCheckBox);
        ADD_FAILURE() << "no error";
    } catch (const EGridException &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Unimplemented FieldDataKind 201110050828!"));
    }
    EXPECT_EQ(Born->ColumnDataType(), cdtCheckBox);

    // Notices: a field binding with an unchanged kind is "field only"; a kind change is not
    // hidden while the collection updates, a settings change is.
    Grid.ClearRecords();
    Name->Filter()->SetFilterText(QStringLiteral("A"));
    // The recorded flag tells the notices apart: false for a new filter text, true below for a
    // changed data kind.
    EXPECT_EQ(Grid.FilterNotices, std::vector<bool>{false});
    Grid.ClearRecords();
    Name->SetFieldDataKind(0, fdk_integer);
    EXPECT_EQ(Grid.SettingsNotices, 1);
    EXPECT_EQ(Grid.FilterNotices, std::vector<bool>{true});
    Grid.ClearRecords();
    Grid.Columns()->BeginUpdate();
    Name->SetWidth(333);
    Name->SetDataType(cdtRecNo);
    // EndUpdate does not make up for the settings notices held back in between; the count stays
    // zero after it.
    Grid.Columns()->EndUpdate();
    EXPECT_EQ(Grid.SettingsNotices, 0);
    EXPECT_TRUE(Grid.FilterNotices.empty());
    EXPECT_EQ(Grid.CallCount(QStringLiteral("UpdateVisCellState")), 1);
}

TEST_F(CoolColumns, FieldBindingFollowsTheDatasetLazily)
{
    OpenData();
    TCoolColumn *Price = Bound("Price");
    TZpField *F = Price->Field();
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(Price->FieldDataKind(), fdk_float);
    // Another dataset: the field of the first goes, the other's is bound.
    auto Other = MakeMemDS({{"Price", ftInteger}}, QStringLiteral("Other"));
    // The bound field belongs to the first dataset, so the column must let go of it and find the
    // field of the same name in the other one.
    Src.SetDataSet(Other.get());
    EXPECT_EQ(Price->Field(), Other->FieldByName(QStringLiteral("Price")));
    // A float column once integer stays integer when a float field comes.
    EXPECT_EQ(Price->FieldDataKind(), fdk_integer);
    // The kind depends on the way here: float, then integer from the other dataset, and now
    // integer still, because a float field keeps an integer kind.
    Src.SetDataSet(DS.get());
    EXPECT_EQ(Price->Field(), F);
    EXPECT_EQ(Price->FieldDataKind(), fdk_integer);
    // The dataset goes: the grid hears of its fields and the column binds none.
    Src.SetDataSet(nullptr);
    // F points into this dataset and must not be used from here on; the column has to report no
    // field instead of the old pointer.
    DS.reset();
    EXPECT_EQ(Price->Field(), nullptr);
    EXPECT_EQ(TextOf(Price), QStringLiteral("(NIL)"));
}

TEST_F(CoolColumns, CellTextsThroughTheDisplayFormat)
{
    // Czech settings have a decimal comma, while the wanted "3.00" has a point. Fixing the
    // separator keeps the results apart from the machine's own settings.
    TFormatSettings Dot = TFormatSettings::Czech();
    Dot.DecimalSeparator = QLatin1Char('.');
    TFormatSettingsOverride Over(Dot);
    OpenData();
    TCoolColumn *Price = Bound("Price");
    TCoolColumn *Name = Bound("Name");
    // The conversion type says what the value is turned into before formatting, and the format
    // must take exactly that one argument. "%.2f" fits a float but not an integer; "%s%s" and
    // "%*d" ask for a second argument, "%1:d" for one with index 1, and "bez" for none. "Ann"
    // cannot become an integer, so its "%d" fails as well.
    struct
    {
        TCoolColumn *Column;
        const char *Format;
        TConvType Conv;
        const char *Want;
        bool Ok;
    } Cases[] = {
        {Price, "%.2f", cctFloat, "3.00", true},
        {Price, "%.2f", cctInteger, "(FMT ERROR)", false},
        {Price, "%d ks", cctInteger, "3 ks", true},
        {Price, "%x", cctInteger, "3", true},
        {Price, "%g", cctFloat, "3", true},
        {Price, "%s%s", cctString, "(FMT ERROR)", false},
        {Price, "%*d", cctInteger, "(FMT ERROR)", false},
        {Price, "%1:d", cctInteger, "(FMT ERROR)", false},
        {Price, "%0:d%%", cctInteger, "3%", true},
        {Price, "bez", cctString, "(FMT ERROR)", false},
        {Name, "<%s>", cctString, "<Ann>", true},
        {Name, "%d", cctInteger, "(FMT ERROR)", false},
        {Name, "%n", cctString, "(FMT ERROR)", false},
    };
    // The columns are shared between the cases, so both settings are written each time and nothing
    // carries over from the case before.
    for (const auto &Case : Cases) {
        Case.Column->SetFDFCT(Case.Conv);
        Case.Column->SetFDTDF(QString::fromLatin1(Case.Format));
        QString Text;
        // A failure is told twice, by the false result and by the text in the cell; no exception
        // is raised.
        EXPECT_EQ(Case.Column->GetFieldAsString(Text), Case.Ok) << Case.Format;
        EXPECT_EQ(Text, QString::fromLatin1(Case.Want)) << Case.Format;
    }
    // No format: the field's text; the field's own display format on request.
    Price->SetFDTDF(QString());
    // The conversion type left from the last Price case plays no part once the format is empty.
    EXPECT_EQ(TextOf(Price), QStringLiteral("3"));
    EXPECT_GT(Grid.CallCount(QStringLiteral("RefreshDisplayFormat")), 0);
    // No field at all.
    TCoolColumn *Loose = Grid.Columns()->Add();
    QString T;
    EXPECT_FALSE(Loose->GetFieldAsString(T));
    EXPECT_EQ(T, QStringLiteral("(NIL)"));
}

TEST_F(CoolColumns, LookupsByIdFieldNameAndTheRowsPictureType)
{
    OpenData();
    TCoolColumns *Cols = Grid.Columns();
    TCoolColumn *Name = Bound("Name");
    // The dataset has no such field. The lookup goes by the name stored in the column, so it is
    // found all the same.
    TCoolColumn *Cz = Cols->Add();
    Cz->SetFieldName(QStringLiteral("Číslo"));
    // Plain Latin letters match in either case. Accented ones must be the same characters, so the
    // two other spellings below, with Í for í and č for Č, find nothing.
    EXPECT_EQ(Cols->GetColumnByFieldName(QStringLiteral("NAME")), Name);
    EXPECT_EQ(Cols->GetColumnByFieldName(QStringLiteral("Číslo")), Cz);
    EXPECT_EQ(Cols->GetColumnByFieldName(QStringLiteral("ČÍSLO")), nullptr);
    EXPECT_EQ(Cols->GetColumnByFieldName(QStringLiteral("číslo")), nullptr);

    // Fills the cache with index 1 for this id, which the move below makes out of date.
    EXPECT_EQ(Cols->GetColumnIndexByUniqueID(Cz->UniqueID()), 1);
    EXPECT_EQ(Cols->GetFieldByUniqueID(Name->UniqueID()), DS->FieldByName(QStringLiteral("Name")));
    // A move clears the one-entry cache.
    Cz->SetIndex(0);
    EXPECT_EQ(Cols->GetColumnIndexByUniqueID(Cz->UniqueID()), 0);
    // Unknown ids and positions past the end give -1, not an error.
    EXPECT_EQ(Cols->GetColumnIndexByUniqueID(99), -1);
    EXPECT_EQ(Cols->GetColumnUniqueIDByIndex(5), -1);
    // Removing a column clears it too.
    EXPECT_EQ(Cols->GetColumnIndexByUniqueID(Name->UniqueID()), 1);
    // Deleting a column takes it out of the collection, and Name moves from position 1 to 0. A
    // cached 1 would now point past the end.
    delete Cz;
    EXPECT_EQ(Cols->GetColumnIndexByUniqueID(Name->UniqueID()), 0);

    // Without a type field there is nothing to read the picture type from, so the column's own
    // type is returned.
    Name->SetDataType(cdtImageWithType);
    EXPECT_EQ(Name->ColumnDataTypeForThisRow(), cdtImageWithType);
    // The type now comes from the current row's Kind value, "IMAGE/PNG", and can therefore differ
    // from row to row.
    Name->SetTypeField(DS->FieldByName(QStringLiteral("Kind")));
    EXPECT_EQ(Name->ColumnDataTypeForThisRow(), cdtPNGImage);
    EXPECT_FALSE(Name->isFilterVisible());
}

TEST_F(CoolColumns, FieldKindsOfFieldTypes)
{
    // The column's present kind counts along with the field type. It is kept where it is a
    // narrower reading of the type, as with integer for a float field or date for a datetime
    // field. Otherwise the type decides: a float field turns date into float. Types without a kind
    // give unknown whatever was there before, even a large integer over integer.
    struct
    {
        TZpFieldType Type;
        TFieldDataKind Old, Want;
    } Cases[] = {
        {ftString, fdk_integer, fdk_string},
        {ftWideMemo, fdk_unknown, fdk_string},
        {ftInteger, fdk_posinteger, fdk_posinteger},
        {ftSmallint, fdk_float, fdk_integer},
        {ftWord, fdk_unknown, fdk_posinteger},
        {ftTimeStamp, fdk_datetime, fdk_posinteger},
        {ftFloat, fdk_integer, fdk_integer},
        {ftFloat, fdk_posinteger, fdk_posinteger},
        {ftFloat, fdk_date, fdk_float},
        {ftCurrency, fdk_float, fdk_currency},
        {ftDate, fdk_unknown, fdk_date},
        {ftTime, fdk_unknown, fdk_time},
        {ftDateTime, fdk_date, fdk_date},
        {ftDateTime, fdk_string, fdk_datetime},
        {ftLargeint, fdk_integer, fdk_unknown},
        {ftBoolean, fdk_unknown, fdk_unknown},
        {ftBlob, fdk_string, fdk_unknown},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(FieldTypeToFieldKind(Case.Type, Case.Old), Case.Want) << int(Case.Type) << " " << Case.Old;
}

TEST_F(CoolColumns, SortFootersAndMisuseTexts)
{
    TCoolColumn *C = Grid.Columns()->Add();
    EXPECT_FALSE(C->GetSortOrderChanged());
    // The column sends itself with the notice, and one changed column is enough to set the flag of
    // the whole collection.
    C->SetSortType(csrtDesc);
    EXPECT_EQ(Grid.OrderNotices, std::vector<TObject *>{C});
    EXPECT_TRUE(Grid.Columns()->SortOrderChanged());
    // Clearing through the collection reaches the columns too.
    Grid.Columns()->SetSortOrderChanged(false);
    EXPECT_FALSE(C->GetSortOrderChanged());
    try {
        // The flag can only be cleared from outside; it is raised by a change of the sort type.
        C->SetSortOrderChanged(true);
        ADD_FAILURE();
    } catch (const EGridException &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Iternal error 201109261257 !"));
    }
    try {
        // Likewise for the filter: it becomes set through a filter text, while passing false, as
        // below, clears it.
        C->SetFilterIsSet(true);
        ADD_FAILURE();
    } catch (const EGridException &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Internal error 201109261544 !"));
    }
    C->Filter()->SetFilterText(QStringLiteral("x"));
    EXPECT_TRUE(Grid.Columns()->IsAnyFilterSet());
    C->SetFilterIsSet(false);
    EXPECT_FALSE(C->GetFilterIsSet());

    Grid.ClearRecords();
    // The plain footer has its own notice and sends no settings notice; the group footer sends
    // both.
    C->SetFooterSummaryType(cstSum);
    EXPECT_EQ(Grid.SettingsNotices, 0);
    C->SetGroupFooterSummaryType(cstAvg);
    EXPECT_EQ(Grid.SettingsNotices, 1);
    C->ClearFooters(true);
    // The first two calls come from setting the two types, the last two from ClearFooters, which
    // resets the group footer before the plain one.
    EXPECT_EQ(Grid.Calls,
        QStringList({"FooterTypeChanged 0", "GroupFooterTypeChanged 0", "GroupFooterTypeChanged 0",
            "FooterTypeChanged 0"}));
    EXPECT_EQ(C->FooterSummaryType(), cstNone);
}

TEST_F(CoolColumns, RebuiltFromTheDatasetsVisibleFields)
{
    OpenData();
    DS->FieldByName(QStringLiteral("Kind"))->SetVisible(false);
    DS->FieldByName(QStringLiteral("Count"))->SetReadOnly(true);
    // An extra column from before the rebuild. It must be gone afterwards: five fields less the
    // hidden Kind make four columns, not five.
    Grid.Columns()->Add();
    Grid.Columns()->RebuildColumns();
    // Stops the test on a wrong count, because the lines below reach into columns 1 and 3.
    ASSERT_EQ(Grid.Columns()->Count(), 4);
    TCoolColumn *Count = Grid.Column(1);
    EXPECT_EQ(Count->FieldName(), QStringLiteral("Count"));
    EXPECT_EQ(Count->Title()->Caption(), QStringLiteral("Count"));
    EXPECT_EQ(Count->Hint(), QStringLiteral("Count"));
    EXPECT_TRUE(Count->ReadOnly());
    // Numbering starts again at 1, although the removed column had used that id.
    EXPECT_EQ(Grid.Column(0)->UniqueID(), 1);
    // The grid is told once for the whole rebuild, not once per column.
    EXPECT_EQ(Grid.CallCount(QStringLiteral("UpdateColumnsProps")), 1);
    // Hiding Kind leaves Name, Count, Price and Born, so Born is at position 3.
    EXPECT_EQ(Grid.Column(3)->DisplayName(), QStringLiteral("Born"));
}

TEST_F(CoolColumns, CheckValuesAndTitlesStoreOnlyWhatDiffers)
{
    TCoolColumn *C = Grid.Columns()->Add();
    // The stored checks answer false while a value is still the default, so a fresh column has
    // nothing to save for them.
    EXPECT_FALSE(C->Check_ValueCheckedStored());
    EXPECT_FALSE(C->Check_ValueUnCheckedStored());
    C->SetFValChe(QStringLiteral("A"));
    EXPECT_TRUE(C->Check_ValueCheckedStored());
    EXPECT_FALSE(C->Title()->ColorStored());
    EXPECT_EQ(C->Title()->FontColor(), TColor(0xFF00FF));

    TCoolColumn *D = Grid.Columns()->Add();
    C->Title()->SetFCaption(QStringLiteral("<b>Jméno</b>"));
    C->Title()->SetFColor(TColor(0x123456));
    // Copies the title's values into D's own title.
    D->SetTitle(C->Title());
    EXPECT_EQ(D->Title()->Caption(), QStringLiteral("<b>Jméno</b>"));
    EXPECT_EQ(D->Title()->Color(), TColor(0x123456));
    C->Catalog()->FastAdd(QStringLiteral("Ano"), QStringLiteral("1"), 3);
    // The items are copied with their picture indexes, and lookups work on the copy.
    D->SetFCatalog(C->Catalog());
    ASSERT_EQ(D->Catalog()->Count(), 1);
    EXPECT_EQ(D->Catalog()->Items(0)->ImageIndex(), 3);
    EXPECT_EQ(D->Catalog()->TranslateToDisplayText(QStringLiteral("1"), QString()), QStringLiteral("Ano"));
}

TEST_F(CoolColumns, AssigningAColumnCopiesItsPublishedProperties)
{
    TCoolColumns *Cols = Grid.Columns();
    TCoolColumn *A = Cols->Add();
    // No dataset is open here, so the field name is copied as plain text and the kind has to be
    // set by hand.
    A->SetFieldName(QStringLiteral("Kod"));
    A->SetAlign(afRight);
    A->SetWidth(140);
    A->SetFValChe(QStringLiteral("A"));
    A->SetDataType(cdtCatalog);
    A->SetFieldDataKind(0, fdk_integer);
    // Filled before the assignment, because the copy takes the catalog's items as they are at that
    // moment.
    A->Catalog()->FastAdd(QStringLiteral("Jedna"), QStringLiteral("1"), -1);
    A->Title()->SetFCaption(QStringLiteral("Kód"));
    A->SetSortType(csrtAsc);
    A->Filter()->SetFilterText(QStringLiteral("7"));
    TCoolColumn *B = Cols->Add();
    // Assigns into the column already at position 1, so the pointer B stays valid and can be
    // checked.
    Cols->SetColumn(1, A);
    // The id is copied like the other properties, so both columns now carry the same one.
    EXPECT_EQ(B->UniqueID(), A->UniqueID());
    EXPECT_EQ(B->FieldName(), QStringLiteral("Kod"));
    EXPECT_EQ(B->Align(), afRight);
    EXPECT_EQ(B->Width(), 140);
    EXPECT_EQ(B->Check_ValueChecked(), QStringLiteral("A"));
    EXPECT_EQ(B->ColumnDataType(), cdtCatalog);
    EXPECT_EQ(B->FieldDataKind(), fdk_integer);
    // The filter class has to fit both copied values, the catalog type and the integer kind.
    EXPECT_EQ(B->Filter()->FilterClass(), cfcCatalogNum);
    EXPECT_EQ(B->Filter()->GetFilterText(), QStringLiteral("7"));
    EXPECT_EQ(B->Title()->Caption(), QStringLiteral("Kód"));
    EXPECT_EQ(B->Catalog()->Count(), 1);
    EXPECT_EQ(B->SortType(), csrtAsc);
    // Not a column: the persistent base's error.
    EXPECT_THROW(B->Assign(A->Title()), EConvertError);
}
