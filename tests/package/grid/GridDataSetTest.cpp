// Grids that own their data source, without a server: the complete condition and order strings,
// the hooks around attaching a dataset, a re-run whose open raises, the second refresh, the
// server grid's query rewrite, packets and cached values; and the progress-bar renderer's
// pixels, labels and conversions.
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/DLProgressBar.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/SMDBGrid.h"
#include "package/grid/ZpGridDataSet.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/messaging/ZpZephro.h"
#include "platform/Application.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Forms.h"
#include "platform/Messages.h"

#include "GridFilterTestUtil.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A grid whose condition and order are set by the test and whose hooks are logged.
class TProbeGrid : public TZpGridDataSet
{
public:
    using TZpGridDataSet::TZpGridDataSet;
    // Returned as they are by the two overrides below, so a test sets the texts directly and needs
    // no column filters to produce them.
    QString Where, Order;
    QStringList Log;
    int ReActives = 0;
    // When false, ReActive is only counted and the dataset is left alone, which lets a test count
    // passes without running them.
    bool RunReActive = true;
    int GVer() const { return FGVer; }
    void ReActive() override
    {
        ++ReActives;
        if (RunReActive)
            TZpGridDataSet::ReActive();
    }

protected:
    QString GetModifiedWhereSQLString() override { return Where; }
    QString GetModifiedOrderSQLString() override { return Order; }
    void ConfigureNewDataSet(TZpDataSet *D) override { Log << QStringLiteral("configure ") + D->Name(); }
    void ResetOldDataSetConfiguration(TZpDataSet *D) override { Log << QStringLiteral("reset ") + D->Name(); }
    void PrepareDataSetAfterQuery(TZpDataSet *) override { Log << QStringLiteral("after"); }
};

// The server grid with its query rewrite reachable.
class TProbeSMGrid : public TSMDBGrid
{
public:
    using TSMDBGrid::TSMDBGrid;
    QString Where;
    // Hands the attached dataset straight to the rewrite, so its parameters can be checked without
    // opening anything.
    void Rewrite() { ModifyDataSetQuery(GetInternalDataSet()); }

protected:
    QString GetModifiedWhereSQLString() override
    {
        // The grid's own filters stand in as F; the default condition is joined by the server grid.
        const QString Saved = DefaultWhereSQLString();
        // The joiner is written only between two texts: F and D give "F AND D", while D alone
        // stays "D" and F alone stays "F".
        QString s = Where;
        if (!Saved.isEmpty())
            s += (s.isEmpty() ? QString() : QStringLiteral(" AND ")) + Saved;
        return s;
    }
};

class GridDataSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        Form = BaseTest::ShownForm(640, 420);
    }
    // The grids of the plain tests are locals of the test body with this form as owner, so they
    // are already gone when the form is freed here.
    void TearDown() override { Form.reset(); }
    std::unique_ptr<BaseTest::TTestZpForm> Form;
};

} // namespace

TEST_F(GridDataSet, CompleteStringsTakeTheirPrefixes)
{
    TProbeGrid G(Form.get());
    struct
    {
        // AddWhere and AddOrder tell whether the clause has still to be opened. When false the
        // text continues an existing clause, so F becomes " AND F"; when true it gets the keyword,
        // " WHERE F". An empty text stays empty under either setting, so no bare keyword is ever
        // sent.
        const char *Cond;
        bool AddWhere;
        const char *Where;
        const char *Ord;
        bool AddOrder;
        const char *Order;
    } cases[] = {
        {"F", false, " AND F", "X ASC", false, " , X ASC"},
        {"F", true, " WHERE F", "X ASC", true, " ORDER BY X ASC"},
        {"", true, "", "", true, ""},
        {"", false, "", "", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Cond);
        G.Where = QString::fromUtf8(c.Cond);
        G.Order = QString::fromUtf8(c.Ord);
        G.SetSQL_AddWhere(c.AddWhere);
        G.SetSQL_AddOrderBy(c.AddOrder);
        EXPECT_EQ(G.CompleteWhereSQLString(), QString::fromUtf8(c.Where));
        EXPECT_EQ(G.CompleteOrderSQLString(), QString::fromUtf8(c.Order));
    }
    // The setter has no effect on this grid: the flag reads back as false.
    G.SetSQL_AddHaving(true);
    EXPECT_FALSE(G.SQL_AddHaving());
    EXPECT_EQ(G.GVer(), 1);
    EXPECT_EQ(G.GetDataSource(), G.InternalDataSource());
}

TEST_F(GridDataSet, AttachingCallsEachHookOnceAndTheDataSetOutlivesTheGrid)
{
    auto A = MakeMemDS({{"Id", ftInteger}}, QStringLiteral("A"));
    auto B = MakeMemDS({{"Id", ftInteger}}, QStringLiteral("B"));
    {
        // The inner block ends the grid's life while A is still attached to it, which is the case
        // checked after the block.
        TProbeGrid G(Form.get());
        G.SetDataSet(A.get());
        // Attaching the dataset that is already there is no change, so it adds neither a reset nor
        // a configure to the log.
        G.SetDataSet(A.get());
        EXPECT_EQ(G.Log, QStringList{QStringLiteral("configure A")});
        G.SetDataSet(B.get());
        // Detaching resets the old dataset and configures nothing, as there is no new one.
        G.SetDataSet(nullptr);
        EXPECT_EQ(G.Log, (QStringList{QStringLiteral("configure A"), QStringLiteral("reset A"),
                                      QStringLiteral("configure B"), QStringLiteral("reset B")}));
        G.SetDataSet(A.get());
        EXPECT_EQ(G.DataSet(), A.get());
    }
    // The grid is gone; the dataset works on without a link to it.
    EXPECT_TRUE(A->Active());
    // Adding a row sends notices to whatever is still linked, so a link left over from the grid
    // would be called here after its end.
    AddRow(A.get(), {Variant(1)});
    EXPECT_EQ(A->RecordCount(), 1);
}

TEST_F(GridDataSet, AnOpenThatRaisesRestoresCursorLocksAndColumns)
{
    auto D = MakeMemDS({{"Id", ftInteger}}, QStringLiteral("D"));
    TProbeGrid G(Form.get());
    G.SetParent(Form.get());
    G.SetBounds(0, 0, 400, 200);
    G.SetDataSet(D.get());
    G.SetCreateColumnsFromDataset(true);
    // Set after the dataset was attached, so that only the opening inside ReActive meets it.
    // MakeMemDS hands over an open dataset, which the re-run closes first.
    D->BeforeOpen = [](TZpDataSet *) { throw Exception(QStringLiteral("open refused")); };
    Screen->SetCursor(crDefault);
    // Shows that the handler ran at all; without it the checks inside the handler could be skipped
    // unnoticed.
    bool Queried = false;
    G.OnModifyQueryBeforeExec = [&](TObject *Sender) {
        Queried = Sender == &G;
        // These checks see the middle of a re-run: the cursor is busy, painting, scrolling and
        // column creation are held off, and the dataset is already closed but not yet open again.
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        EXPECT_FALSE(G.PaintEnabled());
        EXPECT_FALSE(G.ScrollEnabled());
        EXPECT_FALSE(G.CreateColFromDataset());
        EXPECT_FALSE(D->Active());
    };
    EXPECT_THROW(G.ReActive(), Exception);
    EXPECT_TRUE(Queried);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_TRUE(G.PaintEnabled());
    EXPECT_TRUE(G.ScrollEnabled());
    EXPECT_TRUE(G.CreateColFromDataset());
    // The hook after the query runs although the open raised, and it is the last one in the log.
    EXPECT_EQ(G.Log.back(), QStringLiteral("after"));
    // Without a dataset a re-run does nothing.
    G.SetDataSet(nullptr);
    // Detaching has just logged a reset, so the log is emptied to see the re-run alone.
    G.Log.clear();
    G.ReActive();
    EXPECT_TRUE(G.Log.isEmpty());
}

TEST_F(GridDataSet, ASecondPassRunsTwiceUnlessItsMessageWaits)
{
    auto D = MakeMemDS({{"Id", ftInteger}}, QStringLiteral("D"));
    TProbeGrid G(Form.get());
    G.SetParent(Form.get());
    G.SetBounds(0, 0, 400, 200);
    G.SetCreateColumnsFromDataset(false);
    G.SetDataSet(D.get());
    // A filter kept for a column whose field is not known yet asks for the second pass.
    TCoolColumn *C = AddFilterColumn(G.Columns(), fdk_unknown, cdtStandart, "Later");
    // The condition together with the unknown kind of field is what makes the second pass needed;
    // taking the condition away further down ends that need.
    SetFilterCondition(C->Filter(), cft_equal, QStringLiteral("x"));
    ASSERT_TRUE(G.DoubleRefreshNeeded());
    G.RunReActive = false;
    G.DataSetReactive();
    // Both passes are made directly within the one call, since no message for a second refresh is
    // waiting.
    EXPECT_EQ(G.ReActives, 2);
    EXPECT_FALSE(G.Filter_Changed());
    // Posted and not sent, so it stays in the queue until events are processed. While it waits,
    // DataSetReactive makes one pass and leaves the second to the message.
    PostMessage(G.Handle(), TZpGridDataSet::cMsgSecondRefresh, 0, 0);
    G.ReActives = 0;
    G.DataSetReactive();
    EXPECT_EQ(G.ReActives, 1);
    // The waiting pass runs when delivered.
    G.ReActives = 0;
    QCoreApplication::processEvents();
    TMsg M;
    // Giving the same message as both ends of the range limits the search to it, and PM_NOREMOVE
    // looks without taking anything out. False means that the message was delivered.
    EXPECT_FALSE(PeekMessage(M, G.Handle(), TZpGridDataSet::cMsgSecondRefresh, TZpGridDataSet::cMsgSecondRefresh, PM_NOREMOVE));
    // Without the need of a second pass: once.
    SetFilterCondition(C->Filter(), cft_none, QString());
    G.ReActives = 0;
    G.DataSetReactive();
    EXPECT_EQ(G.ReActives, 1);
}

TEST_F(GridDataSet, ServerGridRewritesOnlyTheParametersItFinds)
{
    // Declared before the grid and therefore destroyed after it, so the grid can still give back
    // what it hooked.
    TRudeIOServerMethodDataSet DS;
    TProbeSMGrid G(Form.get());
    G.SetParent(Form.get());
    G.SetBounds(0, 0, 400, 200);
    TZpParams *P = DS.Params();
    P->CreateParam(ftWideString, QStringLiteral("QUERY_NAME"), ptInput)->SetAsString(QStringLiteral("Q"));
    P->CreateParam(ftInteger, QStringLiteral("QUERY_ACTION"), ptInput)->SetAsInteger(64);
    P->CreateParam(ftMemo, QStringLiteral("QUERY_WHERE"), ptInput);
    // Filled beforehand to show that a rewrite empties it, and not just that it was empty from the
    // start.
    P->CreateParam(ftMemo, QStringLiteral("QUERY_HAVING"), ptInput)->SetAsMemo(QStringLiteral(" HAVING 1 = 1"));
    G.SetServerMethod(&DS);
    EXPECT_EQ(G.ServerMethod(), &DS);
    struct
    {
        // Filter is what the probe returns as its own condition, Default is the grid's default
        // condition and Sent is what must arrive in QUERY_WHERE. For F and D the probe joins "F
        // AND D" and the prefix makes it " AND F AND D"; with AddWhere and D alone it is " WHERE
        // D".
        const char *Filter;
        const char *Default;
        bool AddWhere;
        const char *Sent;
    } cases[] = {
        {"F", "D", false, " AND F AND D"},
        {"", "D", false, " AND D"},
        {"", "D", true, " WHERE D"},
        {"F", "", false, " AND F"},
        {"", "", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Sent);
        G.Where = QString::fromUtf8(c.Filter);
        G.SetDefaultWhereSQLString(QString::fromUtf8(c.Default));
        G.SetSQL_AddWhere(c.AddWhere);
        G.Rewrite();
        EXPECT_EQ(P->ParamByName(QStringLiteral("QUERY_WHERE"))->AsString(), QString::fromUtf8(c.Sent));
        EXPECT_EQ(P->ParamByName(QStringLiteral("QUERY_HAVING"))->AsString(), QString());
    }
    // FindParam answers null for an unknown name, so it can be used to ask whether one exists.
    EXPECT_EQ(P->FindParam(QStringLiteral("QUERY_ORDER")), nullptr) << "a missing parameter is not created";
    EXPECT_EQ(G.TranslateType(), trAll);
    G.SetSQL_AddHaving(true);
    EXPECT_FALSE(G.SQL_AddHaving());
}

TEST_F(GridDataSet, ServerGridHooksSevenEventsAndGivesThemBack)
{
    auto DS = std::make_unique<TRudeIOServerMethodDataSet>();
    QStringList Calls;
    // Set before the grid is attached, so the grid finds handlers already in place and has to keep
    // them working beside its own.
    DS->AfterOpen = [&](TZpDataSet *) { Calls << QStringLiteral("own open"); };
    DS->BeforePost = [&](TZpDataSet *) { Calls << QStringLiteral("own post"); };
    {
        TSMDBGrid G(Form.get());
        G.SetParent(Form.get());
        // Only a first guess at the height. The two loops below correct it a pixel at a time,
        // first down and then up, until exactly 25 rows fit.
        G.SetBounds(0, 0, 400, 25 * G.DefaultRowHeight() + G.TitleRowHeight() + 80);
        // Room for 25 rows: packets of four screens.
        while (G.VisibleRowCountMax() > 25)
            G.SetHeight(G.Height() - 1);
        while (G.VisibleRowCountMax() < 25)
            G.SetHeight(G.Height() + 1);
        ASSERT_EQ(G.VisibleRowCountMax(), 25);
        G.SetSMPackets(true);
        G.OnSMBeforePost = [&](TZpDataSet *) { Calls << QStringLiteral("user post"); };
        G.SetServerMethod(DS.get());
        // Four screens of 25 rows make 100 rows to a packet.
        EXPECT_EQ(DS->RowsToReturn(), 100);
        EXPECT_TRUE(DS->Options().Contains(soPackets));
        // Called directly, so no record has to be posted. The dataset's own handler comes first
        // and the grid's user event second.
        DS->BeforePost(DS.get());
        EXPECT_EQ(Calls, (QStringList{QStringLiteral("own post"), QStringLiteral("user post")}));
        // Nothing cached before an edit.
        G.SetCacheOldData(true);
        EXPECT_TRUE(VarIsNull(G.ChachedData(1)));
        EXPECT_THROW(G.SetChachedData(1, Variant(1)), Exception);
    }
    // The grid is gone: the result set calls its own handlers only.
    Calls.clear();
    DS->BeforePost(DS.get());
    DS->AfterOpen(DS.get());
    EXPECT_EQ(Calls, (QStringList{QStringLiteral("own post"), QStringLiteral("own open")}));
    // This event had no handler before the grid came, so giving it back means leaving it empty.
    EXPECT_FALSE(DS->AfterEdit);
}

TEST_F(GridDataSet, ServerGridStopsItsIndicatorAlsoWhenTheOpenFails)
{
    std::vector<UINT> Seen;
    // A window without a form stands in as the main form and keeps just the start and stop
    // messages, in the order of arrival.
    const HWND Main = AllocateHWnd([&](TMessage &M) {
        if (M.Msg == WM_ZephroStartTick || M.Msg == WM_ZephroStopTick)
            Seen.push_back(M.Msg);
    });
    const HWND Before = Application->MainFormHandle();
    Application->SetMainFormHandle(Main);
    {
        // A result set on no wire: opening raises.
        TRudeIOServerMethodDataSet DS;
        DS.Params()->CreateParam(ftWideString, QStringLiteral("QUERY_NAME"), ptInput)->SetAsString(QStringLiteral("Q"));
        DS.Params()->CreateParam(ftInteger, QStringLiteral("QUERY_ACTION"), ptInput)->SetAsInteger(64);
        TSMDBGrid G(Form.get());
        G.SetServerMethod(&DS);
        EXPECT_ANY_THROW(G.ReActive());
        // Comparing the whole list checks the count and the order too: one start, then one stop,
        // even though the exception passed through in between.
        EXPECT_EQ(Seen, (std::vector<UINT>{WM_ZephroStartTick, WM_ZephroStopTick}));
        // Without the query's name nothing runs, but the indicator is started and stopped.
        Seen.clear();
        DS.Params()->Clear();
        G.ReActive();
        EXPECT_EQ(Seen, (std::vector<UINT>{WM_ZephroStartTick, WM_ZephroStopTick}));
        EXPECT_FALSE(DS.Active());
    }
    // The old handle is put back before the window is freed, so the application does not go on
    // pointing to a window that no longer exists.
    Application->SetMainFormHandle(Before);
    DeallocateHWnd(Main);
}

TEST_F(GridDataSet, ServerGridForgetsAResultSetThatGoesFirst)
{
    TSMDBGrid G(Form.get());
    auto DS = std::make_unique<TRudeIOServerMethodDataSet>();
    G.SetServerMethod(DS.get());
    // The dataset is freed while attached, the reverse of the other tests. The grid has to drop
    // its pointer at this moment, since its destructor still runs later.
    DS.reset();
    EXPECT_EQ(G.ServerMethod(), nullptr);
    // A memory dataset is neither hooked nor re-run.
    auto M = MakeMemDS({{"Id", ftInteger}});
    G.SetInternalDataSet(M.get());
    EXPECT_EQ(G.ServerMethod(), nullptr);
    G.ReActive();
    EXPECT_TRUE(M->Active());
    // M is declared after G and so is freed before it; detaching by hand ends the link while both
    // still exist.
    G.SetInternalDataSet(nullptr);
}

// =============================================================================================
// The progress-bar column

namespace {

class ProgressBar : public GridDataSet
{
protected:
    void SetUp() override
    {
        GridDataSet::SetUp();
        // Tests pick a column by its number: 0 is the float, 1 the integer and 2 the text that
        // cannot be shown as a bar.
        DS = MakeMemDS({{"Val", ftFloat}, {"N", ftInteger}, {"Name", ftString, 10}});
        AddRow(DS.get(), {Variant(50.0), Variant(50), Variant(QStringLiteral("a"))});
        DS->First();
        Src.SetDataSet(DS.get());
        Grid = new TCoolDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 400, 200);
        // No column is added by hand; Bind counts on the grid having made one for each field.
        Grid->SetDataSource(&Src);
    }
    void TearDown() override
    {
        // The renderer points to the grid and the grid sits on the form, so they are freed in that
        // order.
        Link.reset();
        delete Grid;
        GridDataSet::TearDown();
    }
    // A renderer on column c.
    TDLProgressBar *Bind(int c)
    {
        // Replaces the renderer of the last call and frees it, so a pointer from an earlier Bind
        // must not be used any more.
        Link = std::make_unique<TDLProgressBar>();
        Link->SetColumnUID(Grid->Columns()->GetColumn(c)->UniqueID());
        Link->SetGrid(Grid);
        return Link.get();
    }
    void SetVal(double V)
    {
        DS->Edit();
        DS->Fields()->Fields(0)->SetAsFloat(V);
        // The integer column gets the value cut towards zero, so 12.5 would be stored there as 12.
        DS->Fields()->Fields(1)->SetAsInteger(int(V));
        DS->Post();
    }
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
    TCoolDBGrid *Grid = nullptr;
    std::unique_ptr<TDLProgressBar> Link;
};

} // namespace

TEST_F(ProgressBar, DrawsTheBarAndTheLabelInItsCell)
{
    TDLProgressBar *L = Bind(0);
    ASSERT_EQ(L->Column(), Grid->Columns()->GetColumn(0));
    QImage Img(140, 30, QImage::Format_ARGB32_Premultiplied);
    TCanvas C;
    C.BindDevice(&Img);
    const TRect Cell(10, 2, 114, 26); // 104 px wide
    TCellInfoStruct Info;
    Info.brush_color = clWhite;
    struct
    {
        double Value;
        // The bar may run from x = 12 to x = 112, two pixels inside the cell on each side, which
        // makes one pixel per percent: 50 ends at 12 + 50 = 62. Values outside the range are held
        // at its ends, so -20 draws like 0 and 250 like 100.
        int BarEnd;
        const char *Label;
    } cases[] = {{50, 62, "50%"}, {-20, 12, "0%"}, {250, 112, "100%"}, {0, 12, "0%"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Value);
        SetVal(c.Value);
        // Black is not a colour the cell is expected to show at the tested points, so a pixel left
        // unpainted stands out.
        Img.fill(Qt::black);
        L->Draw(&C, Cell, Cell, Info, TCGDrawState());
        C.Flush();
        EXPECT_EQ(L->GetDisplayLabel(), QString::fromUtf8(c.Label));
        // Outside the cell nothing is painted; inside, the background.
        EXPECT_EQ(BaseTest::PixelAt(Img, 5, 14), clBlack);
        EXPECT_EQ(BaseTest::PixelAt(Img, 11, 14), clWhite);
        // The bar's body (orange) ends before its right edge; the white border at its edges.
        const int Mid = 7;
        // A bar of no length has no body to sample, so the cases ending at 12 skip these checks.
        if (c.BarEnd - 12 > 3) {
            // TColor keeps red in the lowest byte, so 0x0080FF is red 255, green 128 and blue 0.
            EXPECT_EQ(BaseTest::PixelAt(Img, 13, Mid), TColor(0x0080FF));
            EXPECT_EQ(BaseTest::PixelAt(Img, c.BarEnd - 2, Mid), TColor(0x0080FF));
            EXPECT_EQ(BaseTest::PixelAt(Img, c.BarEnd - 1, Mid), clWhite);
        }
        EXPECT_EQ(BaseTest::PixelAt(Img, c.BarEnd + 1, Mid), clWhite) << "background past the bar";
    }
    // Null: only the background.
    DS->Edit();
    DS->Fields()->Fields(0)->Clear();
    DS->Post();
    Img.fill(Qt::black);
    L->Draw(&C, Cell, Cell, Info, TCGDrawState());
    C.Flush();
    for (int x = 10; x < 114; x += 3)
        EXPECT_EQ(BaseTest::PixelAt(Img, x, 14), clWhite);
    EXPECT_TRUE(L->GetDisplayLabel().isEmpty());
}

TEST_F(ProgressBar, LabelFollowsTheFormatAndAlignment)
{
    TDLProgressBar *L = Bind(0);
    // The maximum is raised first, so that the minimum of 100 set next lies below it. The value
    // 150 is then halfway between 100 and 200, hence 50%.
    L->SetFMax(200);
    L->SetFMin(100);
    SetVal(150);
    EXPECT_EQ(L->GetDisplayLabel(), QStringLiteral("50%"));
    // Placeholders may stand in any order: %2 gives the value with one decimal, 150,0, and %1
    // gives the maximum without decimals, 200.
    L->SetFFormat(QStringLiteral("%2:.1f z %1:.0f"));
    EXPECT_EQ(L->GetDisplayLabel(), QStringLiteral("150,0 z 200"));
    L->SetFFormat(QString());
    EXPECT_TRUE(L->GetDisplayLabel().isEmpty());
    // A range that would turn over is refused.
    L->SetFMin(300);
    L->SetFMax(50);
    EXPECT_EQ(L->MinValue(), 100);
    EXPECT_EQ(L->MaxValue(), 200);
    // A text column: no label, a bar of no length.
    TDLProgressBar *T = Bind(2);
    EXPECT_TRUE(T->GetDisplayLabel().isEmpty());
    // Left alignment starts the label at the cell's left edge.
    TDLProgressBar *P = Bind(0);
    P->SetFTextAlign(taLeftJustify);
    QImage Img(140, 30, QImage::Format_ARGB32_Premultiplied);
    Img.fill(Qt::white);
    TCanvas C;
    C.BindDevice(&Img);
    TCellInfoStruct Info;
    Info.brush_color = clWhite;
    // Zero gives the bar no length, so the dark pixels searched for below can only come from the
    // label.
    SetVal(0);
    P->Draw(&C, TRect(10, 2, 114, 26), TRect(10, 2, 114, 26), Info, TCGDrawState());
    C.Flush();
    int FirstDark = -1;
    // Goes column by column from the left. The break leaves only the inner loop; the test on
    // FirstDark then ends the outer one.
    for (int x = 10; x < 114 && FirstDark < 0; ++x)
        for (int y = 2; y < 26; ++y)
            if (qGray(Img.pixel(x, y)) < 100) {
                FirstDark = x;
                break;
            }
    // Also fails when no dark pixel was found, as FirstDark is then still -1.
    EXPECT_GE(FirstDark, 10);
    EXPECT_LE(FirstDark, 13);
}

TEST_F(ProgressBar, ConvertsFilterTextsAndEditorValues)
{
    struct
    {
        int Column;
        TPBFilterBy By;
        double Min, Max;
        const char *Text;
        // By percent a text becomes a range one step of its last digit wide. On 0 to 200, "50"
        // runs from 50% to 51%, so 100<102, and "12,5" from 12.5% to 12.6%, so 25,0<25,2. A
        // percentage outside 0 to 100 gives the maximum plus one, 201. By value the integer column
        // drops the decimals, and what is no number, or any text on the string column, gives an
        // empty result.
        const char *DB;
    } cases[] = {
        {0, pbf_percent, 0, 200, "50", "100<102"},
        {1, pbf_percent, 0, 200, "50", "100<102"},
        {0, pbf_percent, 0, 200, "150", "201"},
        {1, pbf_percent, 0, 200, "-1", "201"},
        {0, pbf_percent, 0, 200, "12,5", "25,0<25,2"},
        {0, pbf_value, 0, 100, "12,5", "12,5"},
        {1, pbf_value, 0, 100, "12,5", "12"},
        {0, pbf_value, 0, 100, "x", ""},
        {0, pbf_value, 0, 100, "", ""},
        {2, pbf_value, 0, 100, "5", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " column " + std::to_string(c.Column));
        TDLProgressBar *L = Bind(c.Column);
        L->SetFilterByUsing(c.By);
        L->SetFMax(c.Max);
        L->SetFMin(c.Min);
        EXPECT_EQ(L->GetDBValue(QString::fromUtf8(c.Text)), QString::fromUtf8(c.DB));
    }
    TDLProgressBar *L = Bind(0);
    L->SetFMax(200);
    L->SetFMin(100);
    // A new renderer works by percent. On 100 to 200 the stored 150 is shown as 50; in the other
    // direction 120% is held at 200 and -5% at 100.
    EXPECT_DOUBLE_EQ(L->GetValue(Variant(150.0)).AsDouble(), 50);
    EXPECT_DOUBLE_EQ(L->GetDBValue(Variant(120.0)).AsDouble(), 200);
    EXPECT_DOUBLE_EQ(L->GetDBValue(Variant(-5.0)).AsDouble(), 100);
    EXPECT_TRUE(VarIsNull(L->GetValue(Null())));
    EXPECT_EQ(L->GetDataKind(), fdk_float);
    L->SetFilterByUsing(pbf_value);
    EXPECT_DOUBLE_EQ(L->GetValue(Variant(150.0)).AsDouble(), 150);
    EXPECT_EQ(L->GetDataKind(), fdk_float);
    TDLProgressBar *N = Bind(1);
    N->SetFilterByUsing(pbf_value);
    // The kind follows the field when filtering by value, so the integer column answers integer.
    EXPECT_EQ(N->GetDataKind(), fdk_integer);
    // The height is the label's on the core font.
    QImage Img(10, 10, QImage::Format_ARGB32_Premultiplied);
    TCanvas C;
    C.BindDevice(&Img);
    EXPECT_GT(N->CalculateHeight(&C, 100), 8);
}
