// The grid over a real in-memory dataset: its context menus and their commands, the copies of
// selected rows read back from the clipboard (and the table read by LibreOffice Calc), the filter
// and sort strings with their events, the settings string, the saved row position, the ordered
// walk over the selection, finding a value, block selection and column moving.
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/export/ExportTestSupport.h"
#include "package/foundation/ZpClipboard.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CoolDragObject.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridSettingsManager.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/DateUtils.h"
#include "platform/Menus.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Tests fill a small in-memory dataset through Show or ShowAB, act on the grid through its methods
// or by clicking menu items, and read back columns, the current record, the clipboard or the event
// codes gathered in Codes. This subclass opens protected grid state to them and lets them decide
// the result of the fill check. The various context menus are filled into one shared popup, so an
// item has to be looked up with Item after the matching UpdatePopUpmenu call. Start must come
// before Show, because Show binds the dataset to the grid that exists at that moment.
class TMenuCopyGrid : public TCoolDBGrid
{
public:
    using TCoolDBGrid::TCoolDBGrid;
    // The answer the overridden check gives whatever its arguments are; setting it to false plays
    // a filter that is not filled in correctly.
    bool FillOK = true;
    bool Check_AllCorrectFill(bool, bool) override { return FillOK; }
    void Select(int Column) { FSelectedColumn = Column; }
    // Marks a selection as already begun, which makes the next InternalApplySelect report its end
    // as well.
    void SetBegSelect() { Fbegselect = true; }
    using TCoolDBGrid::GridStatus;
    void SetStatus(TGridStatus S) { FGridStatus = S; }
    // Replaces the whole list of group items with this single one.
    void SetGroupItem(TObject *Item) { FGroupItems = {Item}; }
};

// Owns the form, the grid and the dataset of one test. A test that needs another scale calls Start
// again, which replaces the form and the grid, and then has to show its data again.
class GridMenusCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        Start(96);
    }
    void TearDown() override
    {
        // The grid is deleted before the form that is its owner and parent, and the pointer is
        // cleared so that nothing can use it afterwards.
        delete Grid;
        Grid = nullptr;
        Form.reset();
    }
    void Start(int DPI)
    {
        // On the first call the pointer is null and the delete does nothing; on later calls the
        // old grid has to go before the assignment below frees its form.
        delete Grid;
        Form = BaseTest::ShownForm(640, 420, DPI);
        Grid = new TMenuCopyGrid(Form.get());
        Grid->SetParent(Form.get());
        // The bounds scale with the DPI so the same part of the grid is visible: 500 by 262 at 96
        // becomes 750 by 393 at 144.
        Grid->SetBounds(0, 0, MulDiv(500, DPI, 96), MulDiv(262, DPI, 96));
        // Code 1 (the dataset changed) comes with every reopening of the controls.
        Grid->OnGridEvent = [this](TObject *, int Code, const QString &) {
            if (Code != 1)
                Codes.push_back(Code);
        };
    }
    // Builds a dataset from rows whose values are matched to the fields by position. A row may be
    // shorter than the field list, and the fields it leaves out are not set.
    void Show(std::initializer_list<TMemField> Fields, const std::vector<std::vector<Variant>> &Rows)
    {
        DS = MakeMemDS(Fields);
        for (const auto &Row : Rows) {
            DS->Append();
            // A null value is skipped rather than assigned, so the field stays as Append left it.
            for (size_t i = 0; i < Row.size(); ++i)
                if (!VarIsNull(Row[i]))
                    DS->Fields()->Fields(int(i))->SetValue(Row[i]);
            DS->Post();
        }
        // Appending leaves the dataset on its last row, so it goes back to the first before the
        // grid is attached. Attaching after the fill also spares the grid from following each
        // append.
        DS->First();
        Src.SetDataSet(DS.get());
        Grid->SetDataSource(&Src);
    }
    // Columns A and B, rows "A1"/"B1" ... .
    void ShowAB(int Count)
    {
        std::vector<std::vector<Variant>> Rows;
        for (int i = 1; i <= Count; ++i)
            Rows.push_back({Variant(QStringLiteral("A%1").arg(i)), Variant(QStringLiteral("B%1").arg(i))});
        Show({{"A", ftString, 30}, {"B", ftString, 30}}, Rows);
    }
    TCoolColumn *C(int i) { return Grid->Columns()->GetColumn(i); }
    // The command item of the grid's menu with the tag (titles and separators skipped).
    TMenuItem *Item(intptr_t Tag)
    {
        TMenuItem *Root = Grid->PopUp()->Items();
        for (int i = 0; i < Root->Count(); ++i) {
            TMenuItem *I = Root->Items(i);
            // Separators and titles are passed over because they can carry the same tag as a
            // command; a title is recognised by its leading asterisk.
            if (I->Tag() == Tag && I->Caption() != QStringLiteral("-") && !I->Caption().startsWith(u'*'))
                return I;
        }
        // The failure is recorded, but the root item is returned instead of null, so a chained
        // call such as Item(3)->Enabled() still has an object to work on.
        ADD_FAILURE() << "no item " << Tag;
        return Root;
    }
    // Adds the rows to whatever is selected already, without clearing it, and leaves the dataset
    // on the last row given.
    void SelectRows(std::initializer_list<int> RecNos)
    {
        for (int r : RecNos) {
            DS->SetRecNoValue(r);
            Grid->BookMarks()->SetCurrentRowSelected(true);
        }
    }
    static QByteArray Clip(const char *Mime) { return QApplication::clipboard()->mimeData()->data(QString::fromLatin1(Mime)); }
    static QString ClipColumnsRows()
    {
        const QByteArray B = Clip(ZpMimeColumnsRows);
        // The clipboard bytes are UTF-16, two to a character unit, hence the halved size.
        QString S = QString::fromUtf16(reinterpret_cast<const char16_t *>(B.constData()), B.size() / 2);
        // Closing null characters belong to the clipboard format and not to the text, so they are
        // cut off before the comparison.
        while (S.endsWith(QChar(0)))
            S.chop(1);
        return S;
    }
    static QString ClipText() { return QApplication::clipboard()->text(); }

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TMenuCopyGrid *Grid = nullptr;
    std::unique_ptr<TMemoryDS> DS;
    // Declared after DS and therefore destroyed before it, so the source does not outlive the
    // dataset it points to.
    TZpDataSource Src;
    // Event codes in the order they were fired. Tests clear it just before the action they look
    // at, since earlier steps add codes too.
    std::vector<int> Codes;
};

} // namespace

// =============================================================================================
// Menus

TEST_F(GridMenusCopy, TheOnlyVisibleColumnCannotBeHiddenFromItsTitleMenu)
{
    ShowAB(3);
    // With B hidden, A is the last visible column, and hiding it as well would leave the grid with
    // none.
    C(1)->SetVisible(false);
    Grid->UpdatePopUpmenu_Title(0, 0);
    EXPECT_EQ(Item(0)->Caption(), QString::fromUtf16(u"Skrýt sloupec"));
    EXPECT_FALSE(Item(0)->Enabled());
    EXPECT_FALSE(Item(2)->Enabled()) << "no filter to cancel";
    C(1)->SetVisible(true);
    // The enabled states are worked out when the menu is filled, so it has to be filled again
    // after the visibility changed.
    Grid->UpdatePopUpmenu_Title(0, 0);
    EXPECT_TRUE(Item(0)->Enabled());
    Item(0)->Click();
    EXPECT_FALSE(C(0)->Visible());
}

TEST_F(GridMenusCopy, ABadStoredTagRaisesTagError)
{
    ShowAB(2);
    Grid->UpdatePopUpmenu_Title(0, 0);
    TMenuItem *Hide = Item(0);
    // One value lies in the low 16 bits of the tag and the other above them; each has to be
    // refused on its own.
    for (intptr_t Tag : {intptr_t(5), intptr_t(7) << 16}) {
        Grid->PopUp()->SetTag(Tag);
        try {
            Grid->PopupClick_Title(Hide);
            ADD_FAILURE() << "no exception for tag " << Tag;
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message, QStringLiteral("TCoolDBGrid: Tag error"));
        }
    }
    // Anything but a menu item sends no command.
    Grid->PopUp()->SetTag(5);
    // The same tag raised an error above, so a quiet return shows that a sender of another class
    // is turned away before the tag matters.
    EXPECT_NO_THROW(Grid->PopupClick_Title(Grid));
}

TEST_F(GridMenusCopy, TitleMenuSortsAndCancelsTheSortOfAColumn)
{
    ShowAB(3);
    Grid->UpdatePopUpmenu_Title(1, 1);
    EXPECT_FALSE(Item(4)->Enabled()) << "nothing to cancel";
    // Item 6 sorts descending and item 4 cancels the sort; both act on the column the menu was
    // filled for, here B.
    Item(6)->Click();
    EXPECT_EQ(C(1)->SortType(), csrtDesc);
    Grid->UpdatePopUpmenu_Title(1, 1);
    EXPECT_TRUE(Item(4)->Enabled());
    EXPECT_FALSE(Item(6)->Enabled()) << "already descending";
    Item(4)->Click();
    EXPECT_EQ(C(1)->SortType(), csrtNo);
    // A group item of the grid cannot lose its sort.
    C(0)->SetSortType(csrtAsc);
    // Column A was given a sort first, so the disabled item is due to the grouping and not to
    // there being nothing to cancel.
    Grid->SetGroupItem(C(0)->Field());
    Grid->UpdatePopUpmenu_Title(0, 0);
    EXPECT_FALSE(Item(4)->Enabled());
}

TEST_F(GridMenusCopy, FooterMenuFollowsTheColumnKind)
{
    Show({{"Name", ftString, 20}, {"Score", ftInteger, 0}}, {{Variant(QStringLiteral("x")), Variant(5)}});
    struct
    {
        int Col;
        bool Group;
        bool Numeric;
    } Cases[] = {{0, false, false}, {1, false, true}, {0, true, false}};
    for (const auto &K : Cases) {
        SCOPED_TRACE(K.Col * 10 + K.Group);
        Grid->UpdatePopUpmenu_Footer(K.Col, K.Group);
        // The commands of a group footer carry the same tags as those of the plain footer, raised
        // by 1000, so 1004 is the count of a group.
        const int Base = K.Group ? 1000 : 0;
        // The first four summaries need numbers, so they are offered for Score but not for Name;
        // the count works for either.
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(Item(Base + t)->Enabled(), K.Numeric);
        EXPECT_TRUE(Item(Base + 4)->Enabled()) << "Počet";
        EXPECT_EQ(Item(Base + 4)->Caption(), QString::fromUtf16(u"Počet"));
        EXPECT_FALSE(Item(Base + 5)->Enabled()) << "Žádný only with a summary";
    }
    Grid->UpdatePopUpmenu_Footer(1, true);
    Item(1000)->Click();
    EXPECT_EQ(C(1)->GroupFooterSummaryType(), cstSum);
    // The two kinds of footer keep separate summaries: setting the sum for groups leaves the plain
    // footer of the same column without one.
    EXPECT_EQ(C(1)->FooterSummaryType(), cstNone);
    Grid->UpdatePopUpmenu_Footer(1, true);
    EXPECT_TRUE(Item(1005)->Enabled());
    EXPECT_TRUE(Item(1000)->Checked());
}

TEST_F(GridMenusCopy, ShowingRecordNumbersSwitchesIndicatorSizingToo)
{
    ShowAB(3);
    ASSERT_FALSE(Grid->Options().Contains(cgoShowRecNo));
    for (bool On : {true, false}) {
        Grid->UpdatePopUpmenu_Indicator();
        EXPECT_EQ(Item(0)->Caption(), QString::fromUtf16(u"Zobrazovat číslo řádku"));
        // The check mark shows the state before the click: in the first round the option is still
        // off while On is true, so the item must be unchecked.
        EXPECT_EQ(Item(0)->Checked(), !On);
        Item(0)->Click();
        EXPECT_EQ(Grid->Options().Contains(cgoShowRecNo), On);
        EXPECT_EQ(Grid->Options().Contains(cgoIndicatorSizing), On);
    }
}

TEST_F(GridMenusCopy, TheVisibilityMenuNeverHidesTheLastVisibleLeaf)
{
    ShowAB(2);
    C(1)->SetVisible(false);
    // Each click opens the menu again at its place (closed here as soon as it shows).
    int Reopened = 0;
    Grid->PopUp()->OnPopup = [&](TObject *) {
        ++Reopened;
        // The zero timer puts the closing off until control is back in the event loop, after this
        // handler has returned.
        QTimer::singleShot(0, [this] { Grid->PopUp()->CloseMenu(); });
    };
    Grid->UpdatePopUpmenu_Visible(TPoint(10, 10));
    // A title, then the two leaves.
    EXPECT_EQ(Item(0)->Tag(), 0);
    // A is the sole visible leaf at this point, so the click must change nothing, yet it still
    // opens the menu again.
    Grid->PopupClick_Visible(Item(0));
    EXPECT_TRUE(C(0)->Visible());
    Grid->PopupClick_Visible(Item(1));
    EXPECT_TRUE(C(1)->Visible());
    // The same item now works, because B became visible in the step before.
    Grid->PopupClick_Visible(Item(0));
    EXPECT_FALSE(C(0)->Visible());
    EXPECT_TRUE(C(1)->Visible());
    // The three clicks count, the refused one included; filling the menu at the start did not open
    // it.
    EXPECT_EQ(Reopened, 3);
}

// The widest item of the column-visibility menu (a filtered column: its caption, the filter's
// pictures and name) gets the room its painter needs: drawn in its place in the menu it looks as
// drawn with room to spare, its text not cut short.
TEST_F(GridMenusCopy, TheVisibilityMenuGivesAFilteredColumnRoomForItsWholeText)
{
    for (const int DPI : {96, 144}) {
        SCOPED_TRACE(DPI);
        Start(DPI);
        ShowAB(3);
        C(0)->Title()->SetFCaption(QStringLiteral("Příjmení a jméno"));
        TColumnFilter *F = C(0)->Filter();
        F->SetFilterText(QStringLiteral("Dvo"));
        F->SetFilterType(cft_starting);
        Grid->Columns()->SetFiltersChanged(false);
        Grid->UpdatePopUpmenu_Visible(TPoint(0, 0));
        // Leaf items are tagged with their column number, so tag 0 is the filtered column A.
        TMenuItem *Filtered = Item(0);
        ASSERT_TRUE(Filtered->Caption().contains(QStringLiteral("Dvo"))) << Filtered->Caption().toStdString();
        Grid->PopUp()->RefreshMenu();
        std::unique_ptr<QMenu> W = Grid->PopUp()->CreateMenuWindow();
        // The window is never shown, so it is given its preferred size by hand to have the items
        // laid out as they would be in use.
        W->resize(W->sizeHint());
        QRect G;
        for (QAction *A : W->actions())
            if (A->data().toULongLong() == Filtered->Serial())
                G = W->actionGeometry(A);
        ASSERT_FALSE(G.isEmpty());
        // Paints the item at a given width but returns a cut-out of fixed size, so a narrow and a
        // wide drawing can be compared pixel by pixel. The strip left out at the right edge scales
        // with the DPI: 16 pixels at 96, 24 at 144.
        const auto Draw = [&](int Width) {
            TBitmap B(Width, G.height());
            B.Canvas()->Brush()->SetColor(clWhite);
            B.Canvas()->FillRect(TRect(0, 0, Width, G.height()));
            Filtered->OnAdvancedDrawItem(Filtered, B.Canvas(), TRect(0, 0, Width, G.height()), TOwnerDrawState{});
            return B.Image().copy(0, 0, G.width() - MulDiv(16, DPI, 96), G.height());
        };
        // With 300 pixels to spare the text cannot be shortened for lack of room, so a difference
        // between the two images means the menu's own width is too small.
        EXPECT_TRUE(Draw(G.width()) == Draw(G.width() + 300)) << "the item's text is cut in a menu " << G.width()
                                                               << " wide";
    }
}

TEST_F(GridMenusCopy, DataMenuClearsFiltersAndSwitchesTheStatusBar)
{
    ShowAB(3);
    C(0)->Filter()->SetFilterText(QStringLiteral("A"));
    C(0)->Filter()->SetFilterType(cft_starting);
    Grid->UpdatePopUpmenu_Data(true);
    EXPECT_TRUE(Item(3)->Enabled());
    // The multi-select option has not been switched on, so the command that depends on it is
    // disabled.
    EXPECT_FALSE(Item(5)->Enabled()) << "no multi-selection";
    EXPECT_FALSE(Item(6)->Enabled()) << "nothing selected";
    Item(3)->Click();
    EXPECT_EQ(C(0)->Filter()->GetFilterType(), cft_none);
    // The starting state is read instead of assumed, so the test holds whichever way the status
    // bar is set by default.
    const bool Status = Grid->Options().Contains(cgoStatusBar);
    Grid->UpdatePopUpmenu_Data(true);
    Item(11)->Click();
    EXPECT_NE(Grid->Options().Contains(cgoStatusBar), Status);
}

// Every item of the grid's menus shows a picture the program's icon table names: an index the
// table leaves out is drawn as the neutral dot.
TEST_F(GridMenusCopy, EveryMenuItemShowsAPictureOfTheIconTable)
{
    QFile Map(qEnvironmentVariable("ZP_TEST_SOURCE_DIR") + QStringLiteral("/resources/icons/icon-map.txt"));
    ASSERT_TRUE(Map.open(QIODevice::ReadOnly | QIODevice::Text));
    QSet<int> Named;
    for (const QByteArray &Line : Map.readAll().split('\n')) {
        bool Ok = false;
        // The index is the first word of a line. Blank lines and lines beginning with other text
        // fail the conversion and are skipped; value(0) gives an empty string where a line has no
        // words.
        const int Index = Line.simplified().split(' ').value(0).toInt(&Ok);
        if (Ok)
            Named.insert(Index);
    }
    Show({{"Name", ftString, 20}, {"Score", ftInteger, 0}}, {{Variant(QStringLiteral("x")), Variant(5)}});
    // Both bands, so that the items cancelling them show too.
    C(0)->SetBand(true);
    Grid->Columns()->Add()->SetBand(true);
    // The menus are kept as functions and filled one at a time inside the loop, because each
    // filling replaces what the shared popup held.
    const std::pair<const char *, std::function<void()>> Menus[] = {
        {"title", [&] { Grid->UpdatePopUpmenu_Title(1, 1); }},
        {"indicator", [&] { Grid->UpdatePopUpmenu_Indicator(); }},
        {"footer", [&] { Grid->UpdatePopUpmenu_Footer(1, false); }},
        {"data", [&] { Grid->UpdatePopUpmenu_Data(true); }},
        {"empty area", [&] { Grid->UpdatePopUpmenu_Data(false); }},
    };
    for (const auto &[Name, Fill] : Menus) {
        SCOPED_TRACE(Name);
        Fill();
        TMenuItem *Root = Grid->PopUp()->Items();
        int Pictures = 0;
        for (int i = 0; i < Root->Count(); ++i) {
            TMenuItem *I = Root->Items(i);
            // Hidden items and items without a picture, which have a negative index, have nothing
            // to look up.
            if (!I->Visible() || I->ImageIndex() < 0)
                continue;
            ++Pictures;
            EXPECT_TRUE(Named.contains(I->ImageIndex()))
                << I->Caption().toStdString() << ": no picture for " << I->ImageIndex();
        }
        // Without this count a menu that came out empty, or with no pictures, would pass
        // unnoticed.
        EXPECT_GT(Pictures, 2);
    }
}

// =============================================================================================
// Copies

TEST_F(GridMenusCopy, ExcelCopyOfRowsGivesTheListTsvAndCsv)
{
    ShowAB(3);
    Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
    Grid->Select_SetSelColsRangeCheck(0, 1, true);
    // The list follows the shape of the selection: two rows give the first column downwards, A1
    // and A2, while a single row gives its cells across, A3 and B3. The tab-separated text has a
    // heading line in both cases.
    struct
    {
        std::vector<int> Rows;
        QString List, Tsv;
    } Cases[] = {
        {{1, 2}, QStringLiteral("A1\r\nA2"), QStringLiteral("A\tB\r\nA1\tB1\r\nA2\tB2\r\n")},
        {{3}, QStringLiteral("A3\r\nB3"), QStringLiteral("A\tB\r\nA3\tB3\r\n")},
    };
    for (const auto &K : Cases) {
        Grid->BookMarks()->Clear();
        // The columns are marked again after the clearing, so that each case starts from both
        // columns and its own rows.
        Grid->Select_SetSelColsRangeCheck(0, 1, true);
        for (int r : K.Rows) {
            DS->SetRecNoValue(r);
            Grid->BookMarks()->SetCurrentRowSelected(true);
        }
        // The current record is moved to row 2 before copying; in the second case that row is not
        // selected, so the copy has to travel to row 3 and come back.
        DS->SetRecNoValue(2);
        Grid->InternalCopy(cfExcel, true);
        EXPECT_EQ(ClipColumnsRows(), K.List);
        EXPECT_EQ(ClipText(), K.Tsv);
        EXPECT_EQ(DS->RecNo(), 2) << "the current record stays";
    }
}

TEST_F(GridMenusCopy, SpecialTextsAreQuotedAndMadeSafe)
{
    Show({{"A", ftString, 30}, {"B", ftString, 30}},
        {{Variant(QStringLiteral("x;y")), Variant(QStringLiteral("one\r\ntwo"))}, {Variant(QStringLiteral("<a&b>")), Variant(QStringLiteral("z"))}});
    Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
    Grid->Select_SetSelColsRangeCheck(0, 1, true);
    SelectRows({1});
    Grid->InternalCopy(cfExcel, true);
    // The list holds one line per cell, so of the two-line text just the first line is kept.
    EXPECT_EQ(ClipColumnsRows(), QStringLiteral("x;y\r\none"));
    // A semicolon does not separate anything here, so x;y stays bare, while the text with a line
    // break is quoted to remain one cell.
    EXPECT_EQ(ClipText(), QStringLiteral("A\tB\r\nx;y\t\"one\r\ntwo\"\r\n"));
    const QString Csv = QString::fromLatin1(Clip(ZpMimeCSV));
    // In the CSV the semicolon is the separator, so x;y needs quotes as well.
    EXPECT_TRUE(Csv.startsWith(QStringLiteral("A;B\r\n\"x;y\";\"one\r\ntwo\"\r\n"))) << Csv.toStdString();
    const QString Html = QString::fromUtf8(Clip(ZpMimeHTML));
    EXPECT_TRUE(Html.contains(QStringLiteral(">one<br>two</td>"))) << Html.toStdString();
    // This adds to the selection, so row 1 is still in it and the CSV below holds both rows.
    SelectRows({2});
    Grid->InternalCopy(cfCSV, true);
    EXPECT_EQ(QString::fromLatin1(Clip(ZpMimeCSV)).remove(QChar(0)),
        QStringLiteral("A;B\r\n\"x;y\";\"one\r\ntwo\"\r\n<a&b>;z\r\n"));
    Grid->InternalCopy(cfExcel, true);
    // The opening angle bracket and the ampersand are escaped; the closing bracket is left as it
    // is.
    EXPECT_TRUE(QString::fromUtf8(Clip(ZpMimeHTML)).contains(QStringLiteral(">&lt;a&amp;b></td>")));
}

TEST_F(GridMenusCopy, CellStylesCarryNumberFormatsAndColours)
{
    // One column of each kind, text, date and whole number, so that each of the three number
    // formats has to appear in the styles.
    Show({{"Name", ftString, 20}, {"Born", ftDate, 0}, {"Count", ftInteger, 0}},
        {{Variant(QStringLiteral("x")), Variant(EncodeDate(2001, 2, 3)), Variant(7)}});
    Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
    Grid->Select_SetSelColsRangeCheck(0, 2, true);
    SelectRows({1});
    Grid->InternalCopy(cfExcel, true);
    const QString Html = QString::fromUtf8(Clip(ZpMimeHTML));
    EXPECT_TRUE(Html.contains(QStringLiteral("mso-number-format:\"Short Date\";"))) << Html.toStdString();
    // This is the spreadsheet format for plain text, which keeps a value that looks like a number
    // or a date from being converted.
    EXPECT_TRUE(Html.contains(QStringLiteral("mso-number-format:\"\\@\";")));
    EXPECT_TRUE(Html.contains(QStringLiteral("mso-number-format:0;")));
    // Record 1 is odd: the odd line colour $DFFFFF is FF FF DF as RRGGBB.
    EXPECT_TRUE(Html.contains(QStringLiteral("color:#000000;background:#FFFFDF;")));
    EXPECT_TRUE(Html.contains(QStringLiteral("{mso-data-placement:same-cell;}")));
}

TEST_F(GridMenusCopy, LibreOfficeReadsTheSameCellsFromTheTable)
{
    Show({{"Name", ftString, 20}, {"Note", ftString, 30}, {"Count", ftInteger, 0}},
        {{Variant(QString::fromUtf16(u"Dvořák; st.")), Variant(QStringLiteral("a & b")), Variant(12)},
            {Variant(QStringLiteral("O\"Brien")), Variant(QStringLiteral("<i>not</i>")), Variant(3)}});
    Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
    Grid->Select_SetSelColsRangeCheck(0, 2, true);
    SelectRows({1, 2});
    Grid->InternalCopy(cfExcel, true);
    // LibreOffice gets a throwaway profile of its own, so the conversion neither depends on the
    // user's settings nor collides with an instance that is already running.
    QTemporaryDir Dir, Profile;
    const QString Html = Dir.path() + QStringLiteral("/copy.html");
    {
        // The inner scope closes the file and so flushes it before the converter is started.
        QFile F(Html);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        // The clipboard holds a fragment in UTF-8. The wrapper names the encoding, without which
        // the Czech letters could be misread.
        F.write("<html><head><meta charset=\"utf-8\"></head><body>");
        F.write(Clip(ZpMimeHTML));
        F.write("</body></html>");
    }
    ExportTest::RunProgram(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Profile.path()).toString(), QStringLiteral("--headless"),
            QStringLiteral("--infilter=calc_HTML_WebQuery"), QStringLiteral("--convert-to"),
            QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"), QStringLiteral("--outdir"), Dir.path(), Html},
        240000);
    // Python's csv module undoes the quoting and hands the cells over as JSON. The file is opened
    // with an empty newline setting, as that module requires, so that line breaks inside quoted
    // cells survive.
    const char *Script = R"PY(
import csv, json, sys
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    json.dump(list(csv.reader(f, delimiter=';')), sys.stdout)
)PY";
    QList<QStringList> Read;
    for (const auto &Row :
        QJsonDocument::fromJson(ExportTest::RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(Script), Dir.path() + QStringLiteral("/copy.csv")}))
            .array()) {
        QStringList Cells;
        for (const auto &Cell : Row.toArray())
            Cells << Cell.toString();
        Read << Cells;
    }
    // The markup in the second note must arrive as literal text, and the semicolon and the
    // quotation mark must not split or alter their cells.
    const QList<QStringList> Expected = {{QStringLiteral("Name"), QStringLiteral("Note"), QStringLiteral("Count")},
        {QString::fromUtf16(u"Dvořák; st."), QStringLiteral("a & b"), QStringLiteral("12")},
        {QStringLiteral("O\"Brien"), QStringLiteral("<i>not</i>"), QStringLiteral("3")}};
    EXPECT_EQ(Read, Expected);
}

// =============================================================================================
// Filter and sort strings

TEST_F(GridMenusCopy, FilterStringsJoinTheFilteredColumns)
{
    Show({{"C0", ftString, 9}, {"C1", ftString, 9}, {"C2", ftString, 9}, {"C3", ftString, 9}, {"C4", ftString, 9},
             {"C5", ftString, 9}},
        {});
    EXPECT_EQ(Grid->GetSQLWhereString(true), QString());
    EXPECT_EQ(Grid->GetSQLWhereFilter(true), QByteArray());
    // Gives what a single column contributes when it stands as the first condition, as text and as
    // filter bytes. The expected strings are built from these parts, so the test covers the
    // joining and not each column's own wording.
    auto Own = [this](int i) {
        TSQLWhereConditionPosition P = swFirst;
        return std::make_pair(C(i)->Filter()->GetSQLWhereString(P), C(i)->Filter()->GetSQLWhereFilter(P));
    };
    for (int i : {2, 5}) {
        C(i)->Filter()->SetFilterText(QStringLiteral("v%1").arg(i));
        C(i)->Filter()->SetFilterType(cft_equal);
    }
    EXPECT_EQ(Grid->GetSQLWhereString(true), Own(2).first + QStringLiteral(" AND ") + Own(5).first);
    // The filter bytes are in postfix order: both operands come first and the joining mark follows
    // them.
    EXPECT_EQ(Grid->GetSQLWhereFilter(true), Own(2).second + Own(5).second + QByteArray("\xFF&", 2));
    C(1)->Filter()->SetFilterText(QStringLiteral("v1"));
    C(1)->Filter()->SetFilterType(cft_equal);
    // Column 1 was filtered last but comes first, since the order is that of the columns. With
    // three operands a mark follows the second and another the third, which reads as (1 and 2) and
    // 5.
    EXPECT_EQ(Grid->GetSQLWhereFilter(true),
        Own(1).second + Own(2).second + QByteArray("\xFF&", 2) + Own(5).second + QByteArray("\xFF&", 2));
}

TEST_F(GridMenusCopy, SortStringsFollowPriorities)
{
    ShowAB(1);
    // A third column without a field name; it has a sort type in two of the cases and must still
    // add nothing.
    Grid->Columns()->Add();
    C(0)->SetFieldName(QStringLiteral("NAME1"));
    C(1)->SetFieldName(QStringLiteral("NAME2"));
    struct
    {
        TSortType T0, T1, T2;
        int P0, P1;
        QString Order, Filter;
    } Cases[] = {
        {csrtAsc, csrtDesc, csrtAsc, 0, 1, QStringLiteral("NAME1 ASC, NAME2 DESC"), QStringLiteral("ANAME1;DNAME2")},
        {csrtAsc, csrtDesc, csrtNo, 1, 0, QStringLiteral("NAME2 DESC, NAME1 ASC"), QStringLiteral("DNAME2;ANAME1")},
        {csrtNo, csrtDesc, csrtAsc, 0, 0, QStringLiteral("NAME2 DESC"), QStringLiteral("DNAME2")},
    };
    for (const auto &K : Cases) {
        C(0)->SetSortType(K.T0);
        C(1)->SetSortType(K.T1);
        C(2)->SetSortType(K.T2); // no field name: nothing
        C(0)->SetSortPriority(K.P0);
        C(1)->SetSortPriority(K.P1);
        EXPECT_EQ(Grid->GetSQLOrderString(true), K.Order);
        EXPECT_EQ(Grid->GetSQLOrderFilter(true), K.Filter);
    }
}

TEST_F(GridMenusCopy, ReadingTheStringsFiresTheChangeEvents)
{
    ShowAB(2);
    int Filter = 0, Sort = 0;
    Grid->OnFilterChange = [&](TObject *) { ++Filter; };
    Grid->OnSortOrderChange = [&](TObject *) { ++Sort; };
    C(0)->Filter()->SetFilterText(QStringLiteral("A"));
    C(0)->Filter()->SetFilterType(cft_starting);
    (void)Grid->GetSQLWhereString(true);
    (void)Grid->GetSQLWhereFilter(true);
    EXPECT_EQ(Filter, 0) << "NotForReload never fires";
    (void)Grid->SQLWhereString();
    (void)Grid->SQLWhereString();
    // Two reads give two events, so reading the text does not clear the mark that the filter has
    // changed.
    EXPECT_EQ(Filter, 2) << "SQLWhereString fires on every read";
    (void)Grid->SQLWhereFilter();
    EXPECT_EQ(Filter, 3);
    // Reading the filter bytes does clear the mark, and from then on neither form fires until a
    // filter changes again.
    EXPECT_FALSE(Grid->Filter_Changed());
    (void)Grid->SQLWhereFilter();
    (void)Grid->SQLWhereString();
    EXPECT_EQ(Filter, 3) << "cleared by the first SQLWhereFilter read";
    // A failed fill check keeps the change unreported.
    C(0)->Filter()->SetFilterText(QStringLiteral("B"));
    Grid->FillOK = false;
    (void)Grid->SQLWhereFilter();
    EXPECT_EQ(Filter, 3);
    // The changed text set the mark again, and because the check failed it stays set, so the
    // change can still be reported once the filter is filled in properly.
    EXPECT_TRUE(Grid->Filter_Changed());
    Grid->FillOK = true;
    C(1)->SetSortType(csrtAsc);
    (void)Grid->SQLOrderString();
    (void)Grid->SQLOrderFilter();
    // Each of the two sort reads fires, so the first does not clear the mark; it goes away when it
    // is reset explicitly below.
    EXPECT_EQ(Sort, 2);
    Grid->Columns()->SetSortOrderChanged(false);
    (void)Grid->SQLOrderString();
    EXPECT_EQ(Sort, 2);
}

TEST_F(GridMenusCopy, SettingsStringsOfBlanksClearAndForeignOnesAreIgnored)
{
    ShowAB(2);
    // The present state is recorded as the default before the width changes, which gives the
    // settings something to differ from.
    Grid->Settings_UpdateDefault();
    C(0)->SetWidth(150);
    const QString Saved = Grid->iGetSettingsStr();
    ASSERT_FALSE(Saved.isEmpty());
    // The string starts, after some blanks, with a signature the grid does not accept, so its
    // current settings have to stay.
    Grid->iSetSettings(QStringLiteral("  <CG-SETT-1>whatever"));
    EXPECT_EQ(Grid->iGetSettingsStr(), Saved);
    // A string of nothing but blanks is not ignored: it drops the settings, the changed width
    // among them.
    Grid->iSetSettings(QStringLiteral("   \t "));
    EXPECT_NE(Grid->iGetSettingsStr(), Saved);
}

TEST_F(GridMenusCopy, TheSettingsBarLockNests)
{
    ShowAB(1);
    Grid->LockSettingsManager(true);
    Grid->LockSettingsManager(true);
    // Two locks and one release leave the count at one, so the manager has to stay disabled until
    // the second release.
    Grid->LockSettingsManager(false);
    EXPECT_FALSE(Grid->SettingsManager()->Enabled());
    Grid->LockSettingsManager(false);
    EXPECT_TRUE(Grid->SettingsManager()->Enabled());
    // A release too many must leave the count at zero. If it went to -1, the next lock would only
    // bring it back to zero and lock nothing.
    Grid->LockSettingsManager(false);
    EXPECT_EQ(Grid->SettingsManagerLock(), 0);
}

// =============================================================================================
// Positions, the walk over the selection, finding

TEST_F(GridMenusCopy, APositionSavedOnTheFourthRowComesBackThere)
{
    ShowAB(60);
    DS->SetRecNoValue(20);
    // Buffer rows count from 0, so 3 is the fourth visible row. The record number is read after
    // this call because moving the active row can change the current record.
    Grid->DataLink()->SetActiveRecordValue(3);
    const int Rec = DS->RecNo();
    TRowPosStruct Pos;
    Grid->GridPositionS_Save(Pos);
    EXPECT_EQ(Pos.ActRec, 3);
    // The data is opened again (the link goes and comes back on the first record).
    Src.SetDataSet(nullptr);
    DS->First();
    Src.SetDataSet(DS.get());
    // Makes sure that reopening really moved the record, since otherwise the restore would have
    // nothing to prove.
    ASSERT_NE(DS->RecNo(), Rec);
    Grid->GridPositionS_Restore(Pos, true);
    EXPECT_EQ(DS->RecNo(), Rec);
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), 3);
    // Fewer rows fit now: the last row, and the saved row is lowered.
    Pos.ActRec = 40;
    DS->SetRecNoValue(50);
    Grid->GridPositionS_Restore(Pos, true);
    EXPECT_EQ(DS->RecNo(), Rec);
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), Grid->DataLink()->BufferCount() - 1);
    // The lowered row is also written back into the structure the caller passed in.
    EXPECT_EQ(Pos.ActRec, Grid->DataLink()->BufferCount() - 1);
}

TEST_F(GridMenusCopy, TheSelectedRowsAreWalkedInRecordOrder)
{
    ShowAB(9);
    DS->SetRecNoValue(4);
    // With nothing selected the walk does not start and the current record stays at 4.
    EXPECT_FALSE(Grid->BookMarks_GotoFirst());
    EXPECT_EQ(DS->RecNo(), 4);
    // Selected out of order on purpose: the walk must give 2, 5, 7 and not the order of selecting.
    SelectRows({7, 2, 5});
    std::vector<int> Walk;
    for (bool Ok = Grid->BookMarks_GotoFirst(); Ok; Ok = Grid->BookMarks_GotoNext())
        Walk.push_back(DS->RecNo());
    EXPECT_EQ(Walk, (std::vector<int>{2, 5, 7}));
    EXPECT_TRUE(Grid->BookMarks_Eof());
    ASSERT_TRUE(Grid->BookMarks_GotoFirst());
    // Stepping back from the first selected row fails and sets the same end mark as running off
    // the other end.
    EXPECT_FALSE(Grid->BookMarks_GotoPrior());
    EXPECT_TRUE(Grid->BookMarks_Eof());
    // The print code's frame around the walk.
    Codes.clear();
    Grid->Grid_Disable();
    EXPECT_FALSE(Grid->PaintEnabled());
    Grid->Grid_Enable(false);
    EXPECT_TRUE(Grid->PaintEnabled());
    // Disabling the grid reports code 6 and enabling it reports code 5.
    EXPECT_EQ(Codes, (std::vector<int>{6, 5}));
}

TEST_F(GridMenusCopy, LocateStrFindsOrReturnsToTheStart)
{
    ShowAB(12);
    DS->SetRecNoValue(6);
    const int Row = Grid->DataLink()->ActiveRecord();
    struct
    {
        const char *Field;
        QString Value;
        bool Found;
        int RecNo;
    } Cases[] = {{"A", QStringLiteral("A6"), true, 6}, {"A", QStringLiteral("A9"), true, 9},
        {"A", QStringLiteral("nothing"), false, 9}, {"Z", QStringLiteral("A1"), false, 9}};
    // The cases build on each other: finding A9 leaves the dataset on record 9, and the two
    // failures after it, an absent value and an unknown field, must leave it there.
    for (const auto &K : Cases) {
        SCOPED_TRACE(K.Value.toStdString());
        EXPECT_EQ(Grid->LocateStr(QString::fromLatin1(K.Field), Variant(K.Value)), K.Found);
        EXPECT_EQ(DS->RecNo(), K.RecNo);
    }
    DS->SetRecNoValue(6);
    // The buffer row noted at the start is set again, so the failed search below can be checked
    // for both the record and its place on the screen.
    Grid->DataLink()->SetActiveRecordValue(Row);
    EXPECT_FALSE(Grid->LocateStr(QStringLiteral("B"), Variant(QStringLiteral("B99"))));
    EXPECT_EQ(DS->RecNo(), 6);
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), Row);
    // Even a failed search must leave scrolling and painting switched on, or the grid would stay
    // frozen.
    EXPECT_TRUE(Grid->ScrollEnabled());
    EXPECT_TRUE(Grid->PaintEnabled());
}

TEST_F(GridMenusCopy, StatusBarWidthHasAScaledMinimum)
{
    for (int DPI : {96, 144}) {
        Start(DPI);
        Grid->SetStatusBarWidth(10);
        // A width of 10 is below the limit and is raised to it: 100 at 96 DPI and 150 at 144.
        EXPECT_EQ(Grid->StatusBarWidth(), DPI * 100 / 96);
    }
}

TEST_F(GridMenusCopy, SelectColumnByFieldNameIgnoresCase)
{
    ShowAB(2);
    Grid->SelectColumnByFieldName(QStringLiteral("b"));
    EXPECT_EQ(Grid->SelectedColumnIdx(), 1);
    Grid->SelectColumnByFieldName(QStringLiteral("none"));
    // An unknown name leaves the earlier choice in place instead of clearing it.
    EXPECT_EQ(Grid->SelectedColumnIdx(), 1);
}

// =============================================================================================
// Blocks and column moving

TEST_F(GridMenusCopy, BlocksAreAppliedToTheMultiSelection)
{
    ShowAB(20);
    Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
    DS->SetRecNoValue(10);
    Grid->DataLink()->SetActiveRecordValue(4);
    const int Row = Grid->DataLink()->ActiveRecord(), Rec = DS->RecNo();
    // Lists the selected record numbers. The walk moves the dataset, so the position is saved
    // before and restored after it, and the checks that follow still see the place the grid had.
    auto Selected = [this] {
        TRowPosStruct Pos;
        Grid->GridPositionS_Save(Pos);
        std::vector<int> R;
        for (bool Ok = Grid->BookMarks_GotoFirst(); Ok; Ok = Grid->BookMarks_GotoNext())
            R.push_back(DS->RecNo());
        Grid->GridPositionS_Restore(Pos, true);
        return R;
    };
    // A one-row block toggles its row.
    Grid->Selection() = TSelection{3, 3, 0, 0};
    Grid->InternalApplySelect(true);
    EXPECT_EQ(DS->RecNo(), Rec);
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), Row) << "the record keeps its place";
    EXPECT_EQ(Selected(), std::vector<int>{3});
    // Applying uses the block up: its row goes back to -1, which means that there is no block.
    EXPECT_EQ(Grid->Selection().SelectRowIdx, -1);
    Grid->Selection() = TSelection{3, 3, 0, 0};
    Grid->InternalApplySelect(true);
    EXPECT_TRUE(Selected().empty());
    // End-first and anchor-first select the same.
    for (TSelection S : {TSelection{5, 8, 0, 1}, TSelection{8, 5, 1, 0}}) {
        Grid->BookMarks()->Clear();
        Grid->SetSelSel(true);
        Grid->Selection() = S;
        Grid->InternalApplySelect(true);
        EXPECT_EQ(Selected(), (std::vector<int>{5, 6, 7, 8}));
        EXPECT_TRUE(Grid->BookMarks()->SelCol(0) && Grid->BookMarks()->SelCol(1));
        EXPECT_EQ(Grid->DataLink()->ActiveRecord(), Row);
    }
    // A plain click (no block) clears the multi-selection with code 9.
    Codes.clear();
    // The last block was used up in the loop, so this call finds none and acts as a plain click.
    Grid->InternalApplySelect(true);
    EXPECT_EQ(Grid->BookMarks()->Count(), 0);
    EXPECT_EQ(Codes, std::vector<int>{9});
    // A reported selection drag ends with code 8.
    Codes.clear();
    Grid->SetBegSelect();
    Grid->Selection() = TSelection{2, 2, 0, 0};
    Grid->InternalApplySelect(true);
    // The old selection is cleared first with code 9, code 2 follows while the row is applied, and
    // code 8 closes the drag.
    EXPECT_EQ(Codes, (std::vector<int>{9, 2, 8}));
}

TEST_F(GridMenusCopy, ColumnsMoveWithTheirSelectedMark)
{
    Show({{"A", ftString, 5}, {"B", ftString, 5}, {"C", ftString, 5}, {"D", ftString, 5}}, {{Variant(QStringLiteral("a"))}});
    Grid->BookMarks()->SetSelCol(1);
    TTitleCellDown &T = Grid->TitleDown();
    // Start and stop are equal, so a single column moves; the parent of -1 puts it at the top
    // level, outside a band.
    T.MovingStart = T.MovingStop = 1;
    T.MovingParentIdx = -1;
    T.MovingIndex = 3;
    Grid->EndColumnMoving();
    // Moving B from 1 to 3 turns A, B, C, D into A, C, D, B. The selected mark has to go along
    // with the column and not stay at index 1.
    EXPECT_EQ(C(3)->FieldName(), QStringLiteral("B"));
    EXPECT_TRUE(Grid->BookMarks()->SelCol(3));
    EXPECT_FALSE(Grid->BookMarks()->SelCol(1));
    // Back to the left.
    T.MovingStart = T.MovingStop = 3;
    T.MovingIndex = 0;
    Grid->EndColumnMoving();
    // From A, C, D, B the column returns to the front, which gives B, A, C, D and leaves C at
    // index 2 for the last check.
    EXPECT_EQ(C(0)->FieldName(), QStringLiteral("B"));
    EXPECT_TRUE(Grid->BookMarks()->SelCol(0));
    // Dropped where it started: nothing.
    T.MovingIndex = T.MovingStart = T.MovingStop = 2;
    Grid->EndColumnMoving();
    EXPECT_EQ(C(2)->FieldName(), QStringLiteral("C"));
}

TEST_F(GridMenusCopy, AColumnDraggedIntoABandLandsBesideIt)
{
    Show({{"A", ftString, 5}, {"B", ftString, 5}, {"C", ftString, 5}, {"D", ftString, 5}}, {{Variant(QStringLiteral("a"))}});
    C(0)->SetBand(true);
    // The band structure is brought up to date after the flag is set, before the drag below relies
    // on it.
    Grid->UpdateBandData();
    TTitleCellDown &T = Grid->TitleDown();
    T.MovingStart = T.MovingStop = 2;
    T.MovingParentIdx = -1;
    // Starts without a target, so the 1 expected below can only come from DoColumnMoving.
    T.MovingIndex = -1;
    Grid->DoColumnMoving(Grid->ColumnPosition(0) + 5);
    // The pointer is five pixels inside band A at index 0, and the dragged top-level column C gets
    // the place right after the band instead of one within it.
    EXPECT_EQ(T.MovingIndex, 1);
}

TEST_F(GridMenusCopy, AColumnIsDroppedOnlyOverTheTitles)
{
    ShowAB(3);
    // The grid is put into the state of a title drag by hand, because no mouse press has started
    // one here.
    Grid->SetStatus(cgsTitleDrag);
    TGridControlDragObject D(Grid, 0, 0);
    D.FGrid = Grid;
    D.FColIdx = 0;
    TTitleCellDown &T = Grid->TitleDown();
    T.MovingStart = T.MovingStop = 0;
    T.MovingParentIdx = -1;
    struct
    {
        int Y;
        bool Accept;
    } Cases[] = {{Grid->VisibleRect().Top + 5, false}, {5, true}};
    for (const auto &K : Cases) {
        bool Accept = false;
        Grid->DragOver(&D, Grid->ColumnPosition(1) + 3, K.Y, dsDragMove, Accept);
        EXPECT_EQ(Accept, K.Accept);
    }
    // A drag of the grid that ends on no target clears the selection.
    Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
    SelectRows({1});
    Codes.clear();
    // A null target means that nothing took the drop. The multi-selection is then cleared with the
    // same code 9 as by a plain click, and the status leaves the title drag.
    Grid->DoEndDrag(nullptr, 0, 0);
    EXPECT_EQ(Grid->BookMarks()->Count(), 0);
    EXPECT_EQ(Codes, std::vector<int>{9});
    EXPECT_EQ(Grid->GridStatus(), cgsNormal);
}
