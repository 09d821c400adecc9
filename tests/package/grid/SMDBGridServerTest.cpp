// The server-method grid against zephro-server over TLS with the demo list: the filter row and
// the title clicks rewrite the query, and the rows shown are exactly those SQLite gives for the
// very condition and order the grid sent; packets, the row count before the last packet, and a
// condition the server's gate refuses.
#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/RemoteQuery.h"
#include "fixtures/ScrollBarParts.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "package/controls/ControlsTestSupport.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/editors/EditorInterface.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolEditorLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CoolFilterCombo.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/SMDBGrid.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Forms.h"
#include "platform/ScrollBars.h"
#include "platform/VirtualKeys.h"
#include "server/OracleFunctions.h"

#include "GridFilterTestUtil.h"
#include "GridMouseTestUtil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The ids SQLite gives for the demo list with the condition and order, with the server's Oracle
// functions on the connection.
std::vector<int> SqliteIds(const QString &Db, const QString &Where, const QString &Order)
{
    std::vector<int> ids;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(Db.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return ids;
    }
    sqlite3_busy_timeout(db, 10000);
    zs::RegisterOracleFunctions(db);
    const QString Sql = QStringLiteral("SELECT id FROM demo_osoby WHERE 1 = 1 ") + Where +
                        QStringLiteral(" ORDER BY NULL ") + Order + QStringLiteral(", id");
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, Sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int(st, 0));
    else
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << Sql.toStdString();
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ids;
}

TZephroServerFixture::TOptions DemoServer()
{
    TZephroServerFixture::TOptions O;
    O.Demo = true;
    O.Setup = [](const QString &Db) {
        // Values that a condition must quote and escape, then copies up to 500 rows.
        return ExecSql(Db, QStringLiteral(
            "INSERT INTO query_grants (query_name, user_id) SELECT q, id FROM users, (SELECT 'Demo_Seznam' AS q UNION "
            "SELECT 'Demo_Osoba') WHERE login = 'novak';"
            "INSERT INTO demo_osoby (prijmeni, jmeno, narozen, obor, rocnik) VALUES "
            "('O''Brien', 'Sean', '2001-02-03 00:00:00', 'Fyzika', 1),"
            "('Sto%', 'Procento', '2001-02-03 00:00:00', 'Chemie', 2),"
            "('a_b', 'Podtržítko', '2002-03-04 00:00:00', 'Chemie', 3),"
            "('axb', 'Písmeno', '2002-03-04 00:00:00', 'Chemie', 4);"
            "INSERT INTO demo_osoby (prijmeni, jmeno, narozen, obor, rocnik) "
            "SELECT prijmeni, jmeno, narozen, obor, rocnik FROM demo_osoby WHERE id <= 246;"));
    };
    return O;
}

class SMDBGridServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Server = new TZephroServerFixture(DemoServer()); }
    static void TearDownTestSuite()
    {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        VisualTest::PinFontAndFreshCore();
        Wire = ZephroServerWire(*Server);
        ASSERT_TRUE(Wire);
        Query = std::make_unique<TRemoteQuery>(Wire.get());
        TZpParams *P = Query->DS.Params();
        AddNamedQueryControls(P, QStringLiteral("Demo_Seznam"), 64, true);
        P->CreateParam(ftMemo, QStringLiteral("QUERY_WHERE"), ptInput);
        P->CreateParam(ftMemo, QStringLiteral("QUERY_ORDER"), ptInput);
        P->CreateParam(ftMemo, QStringLiteral("QUERY_HAVING"), ptInput);
        Form = BaseTest::ShownForm(760, 420);
        Grid = new TSMDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 740, 300);
        Grid->SetCreateColumnsFromDataset(false);
        for (const char *Name : {"id", "prijmeni", "jmeno", "narozen", "obor", "rocnik"})
            Grid->Columns()->Add()->SetFieldName(QString::fromLatin1(Name));
        Grid->SetFilterVisible(true);
        Grid->SetSMPackets(true);
        Grid->SetServerMethod(&Query->DS);
        Query->DS.Open();
        Grid->RecalculateFVisibleRect();
        QApplication::setActiveWindow(Form.get());
        Grid->SetFocus();
        GridMouse::Settle();
    }
    void TearDown() override
    {
        if (Grid)
            Grid->FilterBox_Hide(false);
        delete Grid;
        Grid = nullptr;
        Form.reset();
        Query.reset();
        Wire.reset();
    }
    TZpParam *Param(const char *Name) { return Query->DS.Params()->ParamByName(QString::fromLatin1(Name)); }
    QString Sent(const char *Name) { return Param(Name)->AsString(); }
    TCoolColumn *Col(int c) { return Grid->Columns()->GetColumn(c); }
    // The ids the grid's result set holds, every packet fetched.
    std::vector<int> GridIds()
    {
        std::vector<int> ids;
        Query->DS.FetchAll();
        for (Query->DS.First(); !Query->DS.Eof(); Query->DS.Next())
            ids.push_back(Query->DS.FieldByName(QStringLiteral("ID"))->AsInteger());
        return ids;
    }
    // The rows shown are SQLite's for what the grid sent (Order: the order SQLite is to use in place
    // of the one sent, where the server sorts texts in Czech).
    void ExpectSqliteRows(size_t AtLeast = 1, const QString &Order = QString())
    {
        const std::vector<int> Want = SqliteIds(Server->DatabasePath(), Sent("QUERY_WHERE"),
                                                Order.isEmpty() ? Sent("QUERY_ORDER") : Order);
        EXPECT_GE(Want.size(), AtLeast);
        EXPECT_EQ(GridIds(), Want);
    }
    void Apply()
    {
        Grid->Filter_Apply();
        GridMouse::Settle();
    }
    QPoint FilterCell(int c) { return QPoint(Grid->ColumnPosition(c) + 40, Grid->TitleHeight() + Grid->FilterHeight() / 2); }
    QPoint TitleCell(int c) { return QPoint(Grid->ColumnPosition(c) + 30, Grid->TitleHeight() / 2); }

    static TZephroServerFixture *Server;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
    std::unique_ptr<TRemoteQuery> Query;
    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TSMDBGrid *Grid = nullptr;
};

TZephroServerFixture *SMDBGridServer::Server = nullptr;

} // namespace

TEST_F(SMDBGridServer, TypedFilterAndF5SendTheConditionAndShowItsRows)
{
    GridMouse::Click(Grid, FilterCell(1));
    TCoolFilterCombo *Combo = Grid->FilterEdit();
    ASSERT_NE(Combo, nullptr);
    Combo->SetText(QStringLiteral("nov"));
    WORD K = VK_F5;
    Combo->EditKeyDown(Combo->EditX(), K, TShiftState());
    GridMouse::Settle();
    EXPECT_EQ(Sent("QUERY_WHERE"),
              QStringLiteral(" AND (convert(lower(prijmeni), 'US7ASCII') LIKE convert('%nov%', 'US7ASCII') ESCAPE '\\')"));
    EXPECT_EQ(Sent("QUERY_ORDER"), QString());
    EXPECT_EQ(Sent("QUERY_HAVING"), QString());
    EXPECT_EQ(Param("QUERY_RESULT")->AsInteger(), 0);
    ExpectSqliteRows(10);
    EXPECT_FALSE(Grid->Columns()->FiltersChanged());
}

// A filter that leaves no row shows the "Zrušit filtry" button in the empty list. Let go over the
// button, it clears every filter and the whole list comes back from the server; pressed and then
// slid off the button before letting go, it changes nothing.
TEST_F(SMDBGridServer, TheClearFiltersButtonLetGoOverItBringsTheWholeListBack)
{
    struct
    {
        const char *Case;
        bool LetGoOver;
    } Cases[] = {{"let go beside the button", false}, {"let go over the button", true}};
    for (const auto &K : Cases) {
        SCOPED_TRACE(K.Case);
        GridMouse::Click(Grid, FilterCell(1));
        TCoolFilterCombo *Combo = Grid->FilterEdit();
        ASSERT_NE(Combo, nullptr);
        Combo->SetText(QStringLiteral("zzz"));
        WORD F5 = VK_F5;
        Combo->EditKeyDown(Combo->EditX(), F5, TShiftState());
        GridMouse::Settle();
        ASSERT_EQ(Param("QUERY_RESULT")->AsInteger(), 0) << Sent("QUERY_ERROR").toStdString();
        ASSERT_TRUE(GridIds().empty());
        Grid->grab();
        const TRect Btn = Grid->CancelBtnRect();
        ASSERT_GT(Btn.Width(), 0) << "the button stands in the empty list";

        const QPoint On(Btn.Left + Btn.Width() / 2, Btn.Top + Btn.Height() / 2);
        const QPoint Off(On.x(), Btn.Bottom + 40);
        const QPointF G = Grid->mapToGlobal(QPointF(On));
        QMouseEvent Down(QEvent::MouseButtonPress, QPointF(On), G, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Grid, &Down);
        EXPECT_EQ(Grid->GridStatus(), cgsBtnSel);
        const QPoint At = K.LetGoOver ? On : Off;
        QMouseEvent Move(QEvent::MouseMove, QPointF(At), Grid->mapToGlobal(QPointF(At)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Grid, &Move);
        QMouseEvent Up(QEvent::MouseButtonRelease, QPointF(At), Grid->mapToGlobal(QPointF(At)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Grid, &Up);
        GridMouse::Settle();
        EXPECT_EQ(Grid->GridStatus(), cgsNormal);
        if (K.LetGoOver) {
            EXPECT_EQ(Col(1)->Filter()->GetFilterType(), cft_none);
            EXPECT_FALSE(Grid->Columns()->IsAnyFilterSet());
            EXPECT_EQ(Sent("QUERY_WHERE"), QString());
            ExpectSqliteRows(500);
        } else {
            EXPECT_TRUE(Grid->Columns()->IsAnyFilterSet());
            EXPECT_TRUE(Sent("QUERY_WHERE").contains(QStringLiteral("%zzz%")));
            EXPECT_TRUE(GridIds().empty());
        }
    }
}

// The list is empty under a filter, and the user has begun a date in another filter cell that is
// not a date yet ("31.1." without its year, underlined in red). The "Zrušit filtry" button still
// clears every filter: the unfinished text goes with them, its cell closes, and the whole list
// comes back. Elsewhere in the grid the press is still refused while the text is invalid.
TEST_F(SMDBGridServer, TheClearFiltersButtonWorksWhileAFilterCellHoldsAnUnfinishedDate)
{
    GridMouse::Click(Grid, FilterCell(1));
    TCoolFilterCombo *Combo = Grid->FilterEdit();
    ASSERT_NE(Combo, nullptr);
    Combo->SetText(QStringLiteral("zzz"));
    WORD F5 = VK_F5;
    Combo->EditKeyDown(Combo->EditX(), F5, TShiftState());
    GridMouse::Settle();
    ASSERT_TRUE(GridIds().empty());

    GridMouse::Click(Grid, FilterCell(3));
    Combo = Grid->FilterEdit();
    ASSERT_NE(Combo, nullptr);
    ASSERT_EQ(Combo->Column(), Col(3));
    Combo->SetText(QStringLiteral("31.1."));
    ASSERT_FALSE(Grid->IncLockAndValidFilter()) << "a date without its year is not a condition yet";
    Grid->grab();
    const TRect Btn = Grid->CancelBtnRect();
    ASSERT_GT(Btn.Width(), 0) << "the button stands in the empty list";

    auto Press = [&](QPoint At) {
        const QPointF G = Grid->mapToGlobal(QPointF(At));
        QMouseEvent Down(QEvent::MouseButtonPress, QPointF(At), G, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Grid, &Down);
        QMouseEvent Up(QEvent::MouseButtonRelease, QPointF(At), G, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Grid, &Up);
        GridMouse::Settle();
    };
    // Beside the button the invalid text keeps the cell: nothing changes.
    Press(QPoint(Btn.Left + Btn.Width() / 2, Btn.Bottom + 40));
    EXPECT_EQ(Grid->FilterEdit(), Combo);
    EXPECT_TRUE(Grid->Columns()->IsAnyFilterSet());

    Press(QPoint(Btn.Left + Btn.Width() / 2, Btn.Top + Btn.Height() / 2));
    EXPECT_EQ(Grid->GridStatus(), cgsNormal);
    EXPECT_EQ(Grid->FilterEdit(), nullptr) << "the cell with the unfinished date is closed";
    EXPECT_FALSE(Grid->Columns()->IsAnyFilterSet());
    EXPECT_EQ(Col(3)->Filter()->GetFilterType(), cft_none);
    EXPECT_EQ(Col(3)->Filter()->GetFilterText(), QString());
    EXPECT_EQ(Sent("QUERY_WHERE"), QString());
    ExpectSqliteRows(500);
}

// After F5 in the filter row the user goes on in the rows: the scroll bar's thumb stands at the
// current record of the new result (not where the old, longer result had it), a click on a row
// makes it current, and F5 again from the combo runs the same condition once more.
TEST_F(SMDBGridServer, AfterF5TheThumbAndTheRowsFollowTheNewResult)
{
    auto Thumb = [&] {
        TScrollInfo I;
        I.fMask = SIF_ALL;
        EXPECT_TRUE(GetScrollInfo(Grid->VertBar()->Handle(), SB_CTL, I));
        return I;
    };
    auto RowMid = [&](int r) { return QPoint(Grid->ColumnPosition(1) + 30, Grid->RowPosition(r) + Grid->GetRowHeight(r) / 2); };
    Query->DS.MoveBy(300);
    Grid->UpdateScrollBarsGeometry(true, false);
    SetScrollPos(Grid->VertBar()->Handle(), SB_CTL, Grid->GetDataRecNo() - 1, true);
    ASSERT_EQ(Thumb().nPos, 300);

    GridMouse::Click(Grid, FilterCell(1));
    TCoolFilterCombo *Combo = Grid->FilterEdit();
    ASSERT_NE(Combo, nullptr);
    Combo->SetText(QStringLiteral("nov"));
    for (int Press = 1; Press <= 2; ++Press) {
        SCOPED_TRACE(Press);
        // Each press sends the condition again.
        Param("QUERY_WHERE")->SetAsString(QString());
        WORD K = VK_F5;
        Combo->EditKeyDown(Combo->EditX(), K, TShiftState());
        GridMouse::Settle();
        ASSERT_EQ(Param("QUERY_RESULT")->AsInteger(), 0) << Sent("QUERY_ERROR").toStdString();
        EXPECT_TRUE(Sent("QUERY_WHERE").contains(QStringLiteral("%nov%")));
        ASSERT_EQ(Grid->FilterEdit(), Combo) << "the combo stays open on its cell";
        EXPECT_EQ(Col(1)->Filter()->GetFilterText(), QStringLiteral("nov"));
        EXPECT_EQ(Combo->EditX()->Text(), QStringLiteral("nov"));
        EXPECT_EQ(Grid->GetDataRecNo(), 1);
        const TScrollInfo I = Thumb();
        EXPECT_EQ(I.nPos, 0);
        EXPECT_EQ(I.nMax, Grid->GetRecordCount() - 1 + Grid->VisibleRowCountMax());
    }
    ASSERT_GT(Query->DS.RecordCount(), 4);
    GridMouse::Click(Grid, RowMid(3));
    GridMouse::Settle();
    EXPECT_EQ(Grid->GetDataRecNo(), 4);
    EXPECT_EQ(Thumb().nPos, 3);
    EXPECT_TRUE(Grid->PaintEnabled());
    EXPECT_TRUE(Grid->ScrollEnabled());
}

// The thumb of the vertical bar dragged down the list and let go: the grid moves to the record
// the thumb stood at (fetching the packets up to it), and the thumb stays there.
TEST_F(SMDBGridServer, DraggingTheThumbMovesToTheRecordItIsLetGoAt)
{
    QScrollBar *Bar = Grid->VertBar()->findChild<QScrollBar *>();
    ASSERT_NE(Bar, nullptr);
    auto Slider = [&] { return zptest::ScrollBarPart(Bar, QStyle::SC_ScrollBarSlider); };
    ASSERT_EQ(Grid->GetDataRecNo(), 1);
    const QPoint From = Slider().center();
    const QPoint To = From + QPoint(0, Bar->height() / 3);
    QMouseEvent Down(QEvent::MouseButtonPress, From, Bar->mapToGlobal(From), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Bar, &Down);
    QMouseEvent Move(QEvent::MouseMove, To, Bar->mapToGlobal(To), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Bar, &Move);
    TScrollInfo Track;
    Track.fMask = SIF_TRACKPOS;
    ASSERT_TRUE(GetScrollInfo(Grid->VertBar()->Handle(), SB_CTL, Track));
    ASSERT_GT(Track.nTrackPos, 20) << "the thumb went a good way down";
    EXPECT_EQ(Grid->GetDataRecNo(), 1) << "no move while dragging";
    QMouseEvent Up(QEvent::MouseButtonRelease, To, Bar->mapToGlobal(To), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Bar, &Up);
    GridMouse::Settle();
    EXPECT_EQ(Grid->GetDataRecNo(), Track.nTrackPos + 1);
    const std::vector<int> Ids = SqliteIds(Server->DatabasePath(), Sent("QUERY_WHERE"), Sent("QUERY_ORDER"));
    ASSERT_GT(Ids.size(), size_t(Track.nTrackPos));
    EXPECT_EQ(Query->DS.FieldByName(QStringLiteral("ID"))->AsInteger(), Ids[size_t(Track.nTrackPos)]);
    TScrollInfo After;
    After.fMask = SIF_POS;
    ASSERT_TRUE(GetScrollInfo(Grid->VertBar()->Handle(), SB_CTL, After));
    EXPECT_EQ(After.nPos, Track.nTrackPos);
    EXPECT_EQ(Bar->value(), Track.nTrackPos) << "the thumb stays where it was let go";
}

TEST_F(SMDBGridServer, TitleClicksSortOnTheServer)
{
    GridMouse::Click(Grid, TitleCell(2));
    GridMouse::Settle();
    GridMouse::Click(Grid, TitleCell(5), Qt::AltModifier | Qt::ShiftModifier);
    GridMouse::Settle();
    EXPECT_EQ(Sent("QUERY_ORDER"), QStringLiteral(" , jmeno ASC, rocnik DESC"));
    EXPECT_EQ(Sent("QUERY_WHERE"), QString());
    // Names sort in Czech on the server (Ř after R, Š after S, Ž after Z).
    ExpectSqliteRows(500, QStringLiteral(" , jmeno COLLATE CZECH ASC, rocnik DESC"));
}

TEST_F(SMDBGridServer, ConditionsOfEveryKindShowSqlitesRows)
{
    struct
    {
        const char *What;
        int Column;
        TFilterConditionConjuction Conj;
        std::vector<std::pair<TFilterType, QString>> Conds;
        size_t Rows;
    } cases[] = {
        {"rocnik at least 3", 5, ccOr, {{cft_greaterEqual, QStringLiteral("3")}}, 100},
        {"a date", 3, ccOr, {{cft_equal, QStringLiteral("3.2.2001")}}, 2},
        {"an OR of two", 1, ccOr, {{cft_equal, QStringLiteral("Marek")}, {cft_starting, QStringLiteral("Hor")}}, 20},
        {"a quote", 1, ccOr, {{cft_contain, QStringLiteral("O'B")}}, 1},
        {"a percent sign", 1, ccOr, {{cft_contain, QStringLiteral("%")}}, 1},
        {"an underscore", 1, ccOr, {{cft_contain, QStringLiteral("a_")}}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        Grid->Filter_ClearFilters(false);
        SetFilterConditions(Col(c.Column)->Filter(), c.Conj, c.Conds, {coIgnoreCZChars});
        Apply();
        EXPECT_EQ(Param("QUERY_RESULT")->AsInteger(), 0) << Sent("QUERY_ERROR").toStdString();
        EXPECT_FALSE(Sent("QUERY_WHERE").isEmpty());
        ExpectSqliteRows(c.Rows);
        if (c.Rows == 1) {
            EXPECT_EQ(GridIds().size(), 1u) << Sent("QUERY_WHERE").toStdString();
        }
    }
}

TEST_F(SMDBGridServer, TheScrollRangeComesFromTheRowCountBeforeTheLastPacket)
{
    ASSERT_TRUE(Query->DS.OpenQueryOnServer());
    EXPECT_EQ(Query->DS.RowsToReturn(), 4 * Grid->VisibleRowCountMax());
    EXPECT_LT(Query->DS.RecordCount(), 500);
    EXPECT_EQ(Grid->GetRecordCount(), 500);
    EXPECT_EQ(Grid->VScrollBarMax(), 499);
    // A row count of 0 falls back to the rows fetched.
    Param("QUERY_ROWS")->SetAsInteger(0);
    EXPECT_EQ(Grid->GetRecordCount(), Query->DS.RecordCount());
    // Every row fetched: the count is the dataset's.
    Param("QUERY_ROWS")->SetAsInteger(500);
    Query->DS.FetchAll();
    EXPECT_FALSE(Query->DS.OpenQueryOnServer());
    EXPECT_EQ(Grid->GetRecordCount(), 500);
}

TEST_F(SMDBGridServer, AConditionTheGateRefusesLeavesTheGridUsable)
{
    Col(1)->SetWhereFunction(QStringLiteral("(SELECT login FROM users)"));
    SetFilterCondition(Col(1)->Filter(), cft_equal, QStringLiteral("novak"));
    Screen->SetCursor(crDefault);
    const bool Create = Grid->CreateColFromDataset();
    QString Raised;
    try {
        Grid->Filter_Apply();
    } catch (const Exception &E) {
        Raised = E.Message;
    }
    GridMouse::Settle();
    EXPECT_EQ(Param("QUERY_RESULT")->AsInteger(), 4);
    EXPECT_FALSE(Sent("QUERY_ERROR").isEmpty());
    EXPECT_TRUE(Raised.isEmpty() || Raised.contains(Sent("QUERY_ERROR"))) << Raised.toStdString();
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_TRUE(Grid->PaintEnabled());
    EXPECT_TRUE(Grid->ScrollEnabled());
    EXPECT_EQ(Grid->CreateColFromDataset(), Create);
    // The same grid works again with a condition the gate takes.
    Col(1)->SetWhereFunction(QString());
    SetFilterCondition(Col(1)->Filter(), cft_contain, QStringLiteral("nov"));
    Apply();
    EXPECT_EQ(Param("QUERY_RESULT")->AsInteger(), 0);
    ExpectSqliteRows(10);
}

// Changes kept in the result set: a post while packets remain on the server keeps the server's row
// count as the scroll range; a delete ends the query on the server, and the range follows the rows
// held. The values of the record when its edit began are kept by column.
TEST_F(SMDBGridServer, PostsAndDeletesFollowTheRowsHeld)
{
    Grid->SetCacheOldData(true);
    ASSERT_TRUE(Query->DS.OpenQueryOnServer());
    TZpField *Jmeno = Query->DS.FieldByName(QStringLiteral("JMENO"));
    const QString Old = Jmeno->AsString();
    Query->DS.Edit();
    Jmeno->SetAsString(QStringLiteral("Změněno"));
    EXPECT_EQ(VarToStr(Grid->ChachedData(Col(2)->UniqueID())), Old);
    EXPECT_TRUE(VarIsNull(Grid->ChachedData(-5)));
    Grid->SetChachedData(Col(2)->UniqueID(), Variant(QStringLiteral("x")));
    EXPECT_EQ(VarToStr(Grid->ChachedData(Col(2)->UniqueID())), QStringLiteral("x"));
    Query->DS.Post();
    EXPECT_EQ(Grid->VScrollBarMax(), 499);
    EXPECT_EQ(Grid->GetRecordCount(), 500) << "rows remain on the server";
    const int Held = Query->DS.RecordCount();
    ASSERT_LT(Held, 500);
    Query->DS.Delete();
    ASSERT_FALSE(Query->DS.OpenQueryOnServer());
    EXPECT_EQ(Grid->VScrollBarMax(), Held - 2);
    EXPECT_EQ(Grid->GetRecordCount(), Held - 1);
}

// ---------------------------------------------------------------------------------------------
// The open cell editor and the scroll bars

namespace {

// The scroll bar of one of the grid's bar controls, and a press on a part of it as the user makes
// it (the bars take no focus: the editor stays open until the grid commits it).
QScrollBar *BarOf(TScrollBarControl *C)
{
    return C ? C->findChild<QScrollBar *>() : nullptr;
}

void PressOn(QScrollBar *Bar, QPoint At, QPoint To)
{
    QMouseEvent Down(QEvent::MouseButtonPress, At, Bar->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Bar, &Down);
    if (To != At) {
        QMouseEvent Move(QEvent::MouseMove, To, Bar->mapToGlobal(To), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Bar, &Move);
    }
    QMouseEvent Up(QEvent::MouseButtonRelease, To, Bar->mapToGlobal(To), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Bar, &Up);
    GridMouse::Settle();
}

void PressOnPart(QScrollBar *Bar, QStyle::SubControl Part, QPoint DragBy = QPoint())
{
    const QPoint At = zptest::ScrollBarPart(Bar, Part).center();
    PressOn(Bar, At, At + DragBy);
}

} // namespace

class SMDBGridServerEditor : public SMDBGridServer
{
protected:
    void SetUp() override
    {
        SMDBGridServer::SetUp();
        if (HasFatalFailure())
            return;
        Col(2)->Title()->SetFCaption(QStringLiteral("Jméno"));
        // What the grid posts goes to the server as the demo's form saves a person.
        Query->DS.AfterPost = [this](TZpDataSet *DS) {
            ++Posted;
            TRudeIOExecServerMethod M;
            M.SetRudeClientWire(Wire.get());
            TZpParams *P = M.Params();
            AddNamedQueryControls(P, QStringLiteral("Demo_Osoba"), 32, false);
            P->CreateParam(ftInteger, QStringLiteral("QUERY_AFFECTED_ROWS"), ptInputOutput)->SetAsInteger(-1);
            P->CreateParam(ftInteger, QStringLiteral("ID"), ptInput)->SetAsInteger(DS->FieldByName(QStringLiteral("ID"))->AsInteger());
            for (const char *Name : {"PRIJMENI", "JMENO", "OBOR"})
                P->CreateParam(ftWideString, QString::fromLatin1(Name), ptInput)
                    ->SetAsString(DS->FieldByName(QString::fromLatin1(Name))->AsString());
            TZpParam *Born = P->CreateParam(ftDateTime, QStringLiteral("NAROZEN"), ptInput);
            if (TZpField *F = DS->FieldByName(QStringLiteral("NAROZEN")); F->IsNull())
                Born->Clear();
            else
                Born->SetAsDateTime(F->AsDateTime());
            P->CreateParam(ftInteger, QStringLiteral("ROCNIK"), ptInput)->SetAsInteger(DS->FieldByName(QStringLiteral("ROCNIK"))->AsInteger());
            P->CreateParam(ftInteger, QStringLiteral("AKTIVNI"), ptInput)->SetAsInteger(1);
            P->CreateParam(ftWideString, QStringLiteral("POZNAMKA"), ptInput)->SetAsString(QString());
            M.Execute();
            EXPECT_EQ(P->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), 0)
                << P->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString().toStdString();
            EXPECT_EQ(P->ParamByName(QStringLiteral("QUERY_AFFECTED_ROWS"))->AsInteger(), 1);
        };
    }
    void TearDown() override
    {
        Query->DS.AfterPost = nullptr;
        if (Query->DS.State() != dsBrowse)
            Query->DS.Cancel();
        SMDBGridServer::TearDown();
    }
    int Id() { return Query->DS.FieldByName(QStringLiteral("ID"))->AsInteger(); }
    QString Field(const char *Name) { return Query->DS.FieldByName(QString::fromLatin1(Name))->AsString(); }
    // The first name of person Id as zephro-server reads it now.
    QString ServerJmeno(int PersonId)
    {
        TRemoteQuery Q(Wire.get());
        TZpParams *P = Q.DS.Params();
        AddNamedQueryControls(P, QStringLiteral("Demo_Seznam"), 64, true);
        P->CreateParam(ftMemo, QStringLiteral("QUERY_WHERE"), ptInput)->SetAsString(QStringLiteral(" AND (id = %1)").arg(PersonId));
        P->CreateParam(ftMemo, QStringLiteral("QUERY_ORDER"), ptInput);
        P->CreateParam(ftMemo, QStringLiteral("QUERY_HAVING"), ptInput);
        Q.DS.Open();
        EXPECT_EQ(P->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), 0)
            << P->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString().toStdString();
        EXPECT_EQ(Q.DS.RecordCount(), 1);
        return Q.DS.Eof() ? QStringLiteral("<none>") : Q.DS.FieldByName(QStringLiteral("JMENO"))->AsString();
    }
    // The first-name cell of the current row edited, and Text typed into its editor over the
    // value it opens with (selected), key by key.
    void Type(const QString &Text)
    {
        Grid->ShowEditorInColumn(2, false);
        ASSERT_TRUE(Grid->InplaceEditorPanel()->Visible());
        auto *W = dynamic_cast<QWidget *>(Grid->ActiveEditor());
        ASSERT_NE(W, nullptr);
        for (const QChar Ch : Text)
            ControlsTest::PressKey(W, Ch.isLetter() ? int(Ch.toUpper().unicode()) : int(Qt::Key_unknown),
                                   Qt::NoModifier, QString(Ch));
        ASSERT_EQ(Grid->ActiveEditor()->GetField().AsString(), Text);
        ASSERT_NE(Field("JMENO"), Text) << "nothing is in the field before the commit";
    }
    bool Editing() { return Query->DS.State() == dsEdit || Query->DS.State() == dsInsert; }

    int Posted = 0;
};

// A name typed into a cell, then a click on the vertical bar's arrow, on its track or a drag of its
// thumb: the typed value is committed as Enter commits it, the move posts the row with it, and
// zephro-server holds it. A click on the horizontal bar commits it too, the editor does not stay over
// a column that has slid away, and the row it stays on posts it later.
TEST_F(SMDBGridServerEditor, AValueTypedBeforeAScrollBarClickIsCommittedAndPosted)
{
    QScrollBar *V = BarOf(Grid->VertBar());
    QScrollBar *H = BarOf(Grid->HorzBar());
    ASSERT_NE(V, nullptr);
    ASSERT_NE(H, nullptr);
    Col(5)->SetWidth(600);
    Grid->ColumnsWidthChanged(true);
    ASSERT_TRUE(H->isEnabled() && H->maximum() > 0) << "the columns are wider than the grid";
    const struct
    {
        const char *What;
        std::function<void()> Press;
        bool Moves;
    } Cases[] = {
        {"the arrow", [&] { PressOnPart(V, QStyle::SC_ScrollBarAddLine); }, true},
        {"the track", [&] { PressOnPart(V, QStyle::SC_ScrollBarAddPage); }, true},
        {"a drag of the thumb", [&] { PressOnPart(V, QStyle::SC_ScrollBarSlider, QPoint(0, V->height() / 4)); }, true},
        {"the horizontal bar's arrow", [&] { PressOnPart(H, QStyle::SC_ScrollBarAddLine); }, false},
    };
    int K = 0;
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        const QString Typed = QStringLiteral("Přepsáno %1").arg(++K);
        const int Person = Id(), RecNo = Grid->GetDataRecNo(), Posts = Posted;
        Type(Typed);
        const int HPos = H->value();
        C.Press();
        EXPECT_FALSE(Grid->InplaceEditorPanel()->Visible()) << "the editor was closed by the commit";
        if (C.Moves) {
            EXPECT_GT(Grid->GetDataRecNo(), RecNo) << "the row moved";
            EXPECT_FALSE(Editing());
            EXPECT_EQ(Posted, Posts + 1) << "the move posted the row";
        } else {
            EXPECT_GT(H->value(), HPos) << "the columns slid";
            EXPECT_EQ(Grid->GetDataRecNo(), RecNo);
            EXPECT_TRUE(Editing()) << "the row is still being edited";
            EXPECT_EQ(Field("JMENO"), Typed) << "the value is in the field";
            Grid->CheckEdit(true, false);
            EXPECT_EQ(Posted, Posts + 1);
        }
        ASSERT_TRUE(Query->DS.Locate(QStringLiteral("ID"), Variant(Person), {}));
        EXPECT_EQ(Field("JMENO"), Typed) << "the posted row holds the typed value";
        EXPECT_EQ(ServerJmeno(Person), Typed);
        Query->DS.MoveBy(3);
    }
}

// A value the fill check refuses (a name the module's check does not take): the click
// commits the editor as Enter does and the value is in the field, but the row is not left and the
// user is told which column holds it. With invalid text in the filter row nothing scrolls at all.
TEST_F(SMDBGridServerEditor, ARefusedValueKeepsTheRowAndAnInvalidFilterKeepsEverything)
{
    TMsgBoxResponder Boxes;
    QScrollBar *V = BarOf(Grid->VertBar());
    ASSERT_NE(V, nullptr);
    Col(2)->SetCheckValid(true);
    const QString Refused = QStringLiteral("Neplatné");
    Grid->OnCheckValid = [&](TObject *, int, TZpField *F) { return F->AsString() != Refused; };
    Query->DS.MoveBy(5);
    const int RecNo = Grid->GetDataRecNo(), Posts = Posted;
    Type(Refused);
    PressOnPart(V, QStyle::SC_ScrollBarAddLine);
    EXPECT_FALSE(Grid->InplaceEditorPanel()->Visible());
    EXPECT_EQ(Field("JMENO"), Refused) << "the value is in the field";
    EXPECT_EQ(Grid->GetDataRecNo(), RecNo) << "the row stays";
    EXPECT_TRUE(Editing());
    EXPECT_EQ(Posted, Posts);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, QString::fromUtf8("Ve sloupci \"Jméno\" je nepřípustná hodnota."));
    Query->DS.Cancel();
    Col(2)->SetCheckValid(false);
    Grid->OnCheckValid = nullptr;

    // A date without its year in the narozen filter cell.
    Col(5)->SetWidth(600);
    Grid->ColumnsWidthChanged(true);
    QScrollBar *H = BarOf(Grid->HorzBar());
    ASSERT_NE(H, nullptr);
    GridMouse::Click(Grid, FilterCell(3));
    TCoolFilterCombo *Combo = Grid->FilterEdit();
    ASSERT_NE(Combo, nullptr);
    Combo->SetText(QStringLiteral("31.1."));
    ASSERT_FALSE(Grid->IncLockAndValidFilter());
    const int HPos = H->value(), VPos = V->value();
    for (QScrollBar *Bar : {V, H})
        for (QStyle::SubControl Part : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarAddPage}) {
            PressOnPart(Bar, Part);
            EXPECT_EQ(Grid->GetDataRecNo(), RecNo);
            EXPECT_EQ(V->value(), VPos);
            EXPECT_EQ(H->value(), HPos);
            EXPECT_EQ(Grid->FilterEdit(), Combo) << "the filter cell stays open";
        }
    EXPECT_EQ(Boxes.Boxes.size(), 1u);
}

// A surname typed into the filter cell and applied, then the cell emptied as a person does it
// (Ctrl+A, Backspace): the emptied condition is the column's filter off, not "contains nothing".
// It is not underlined, and F5, Enter, a click on a row and scrolling are all taken again; F5 and
// Enter bring the whole list back. Esc in its place puts the applied text back with its type.
TEST_F(SMDBGridServer, AnEmptiedFilterCellIsTheFilterOffAndEscBringsTheAppliedTextBack)
{
    auto Press = [](QWidget *W, int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = {}) {
        GridMouse::Press(W, QtKey, Mods, Text);
        GridMouse::Settle();
    };
    enum TLeave { ByF5, ByEnter, ByRowClick, ByScroll, ByEsc };
    struct
    {
        const char *Case;
        TLeave Leave;
    } const Cases[] = {{"F5", ByF5}, {"Enter", ByEnter}, {"a click on a row", ByRowClick},
                       {"a scroll", ByScroll}, {"Esc", ByEsc}};
    const QString Nov = QStringLiteral(" AND (convert(lower(prijmeni), 'US7ASCII') LIKE convert('%nov%', 'US7ASCII') ESCAPE '\\')");
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Case);
        Grid->Filter_ClearFilters(false);
        Apply();
        GridMouse::Click(Grid, FilterCell(1));
        ASSERT_NE(Grid->FilterEdit(), nullptr);
        QWidget *Edit = Grid->FilterEdit()->EditX();
        for (const QChar Ch : QStringLiteral("Nov"))
            Press(Edit, Ch.toUpper().unicode(), Ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(Ch));
        Press(Edit, Qt::Key_F5);
        ASSERT_EQ(Sent("QUERY_WHERE"), Nov);
        ASSERT_EQ(GridIds().size(), Query->DS.RecordCount());
        const size_t Filtered = GridIds().size();
        ASSERT_GT(Filtered, 0u);

        // The cell again, emptied.
        GridMouse::Click(Grid, FilterCell(1));
        TCoolFilterCombo *Combo = Grid->FilterEdit();
        ASSERT_NE(Combo, nullptr);
        Edit = Combo->EditX();
        ASSERT_EQ(Combo->EditX()->Text(), QStringLiteral("Nov"));
        Press(Edit, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
        Press(Edit, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
        ASSERT_EQ(Combo->EditX()->Text(), QString());
        EXPECT_EQ(Combo->BorderStyle(), cbsNone) << "an emptied cell is not underlined in red";

        switch (C.Leave) {
        case ByF5:
        case ByEnter:
            Press(Edit, C.Leave == ByF5 ? Qt::Key_F5 : Qt::Key_Return);
            EXPECT_EQ(Col(1)->Filter()->GetFilterType(), cft_none);
            EXPECT_EQ(Sent("QUERY_WHERE"), QString());
            EXPECT_EQ(Param("QUERY_RESULT")->AsInteger(), 0);
            ExpectSqliteRows(500);
            break;
        case ByRowClick: {
            const int RecNo = Query->DS.RecNo();
            GridMouse::Click(Grid, QPoint(Grid->ColumnPosition(2) + 20, Grid->RowPosition(3) + 4));
            EXPECT_EQ(Grid->FilterEdit(), nullptr) << "the click leaves the cell";
            EXPECT_NE(Query->DS.RecNo(), RecNo) << "and is taken by the row";
            EXPECT_EQ(Col(1)->Filter()->GetFilterType(), cft_none);
            break;
        }
        case ByScroll: {
            TScrollInfo Info;
            Grid->ScrollEvent(1, SB_LINEDOWN, Info);
            GridMouse::Settle();
            EXPECT_EQ(Grid->FilterEdit(), nullptr) << "the scroll leaves the cell";
            EXPECT_EQ(Col(1)->Filter()->GetFilterType(), cft_none);
            break;
        }
        case ByEsc:
            Press(Edit, Qt::Key_Escape);
            ASSERT_EQ(Grid->FilterEdit(), Combo) << "Esc keeps the cell open";
            EXPECT_EQ(Combo->EditX()->Text(), QStringLiteral("Nov"));
            EXPECT_EQ(Col(1)->Filter()->GetFilterType(), cft_contain);
            EXPECT_EQ(Combo->BorderStyle(), cbsNone);
            EXPECT_TRUE(Grid->IncLockAndValidFilter());
            Press(Edit, Qt::Key_F5);
            EXPECT_EQ(Sent("QUERY_WHERE"), Nov);
            EXPECT_EQ(GridIds().size(), Filtered);
            break;
        }
        Grid->FilterBox_Hide(true);
        GridMouse::Settle();
    }
}
