// A list of 100,000 rows from zephro-server over TLS, shown end to end: in the server-method grid,
// fetched in packets, and in a plain grid over the whole result. The first screen's rows, and after
// Ctrl+End the last row, as the grid lays their cell texts out for painting, are SQLite's.
#include "fixtures/BigRowsQuery.h"
#include "fixtures/RemoteQuery.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "package/controls/ControlsTestSupport.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/SMDBGrid.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/SysUtils.h"

#include "GridMouseTestUtil.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace GridLargeListTest {

// One server with the big table is started for the whole suite, and SetUp opens a fresh wire to it
// before a test runs. The grid is read through its own painting: Shown collects the texts of one
// paint, and ExpectSqliteRow holds them against rows read directly from the server's database
// file. Both kinds of grid go through the same steps of opening, comparing the first screen,
// jumping to the end and comparing the last row. They differ in how many records the dataset holds
// before that jump.
class GridLargeListServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TZephroServerFixture::TOptions O;
        O.FileStore = false;
        // The login is copied into the callback when the lambda is made, so a later change to
        // O.Login would not reach it, and the callback never refers back to the options it is
        // stored in.
        O.Setup = [Login = O.Login](const QString &Db) { return SetupBigRows(Db, Login); };
        Server = new TZephroServerFixture(O);
    }
    static void TearDownTestSuite()
    {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no wire is opened to a
        // server that did not start and no query runs without one.
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        VisualTest::PinFontAndFreshCore();
        Wire = ZephroServerWire(*Server);
        ASSERT_TRUE(Wire) << Server->Log().toStdString();
    }
    // The texts of each painted buffer row's cells in column order, from one paint of what the
    // grid shows now.
    static std::map<int, QStringList> Shown(TCustomCoolDBGridImp *G)
    {
        std::vector<TCustomCoolDBGridImp::TPaintedText> Texts;
        G->RecordPaintedTexts(&Texts);
        BaseTest::Grab(G);
        // Recording is switched off before returning because the grid was given a pointer to a
        // local vector, which a later paint must not write to.
        G->RecordPaintedTexts(nullptr);
        std::map<int, QStringList> Rows;
        for (const auto &T : Texts) {
            QStringList &Row = Rows[T.Row];
            // Gaps are filled with empty strings so that the list index equals the column whatever
            // order the texts arrive in: column 2 arriving first gives two empty strings and then
            // its text.
            while (Row.size() <= T.Column)
                Row << QString();
            Row[T.Column] = T.Text;
        }
        return Rows;
    }
    // A row of cell texts against SQLite's row of ID, NAME, AMOUNT, BIG: the amount is a number
    // written in the user's format, the rest as they are.
    static void ExpectSqliteRow(const QStringList &Cells, const QStringList &Sqlite)
    {
        ASSERT_EQ(Cells.size(), 4) << Cells.join(QStringLiteral("|")).toStdString();
        ASSERT_EQ(Sqlite.size(), 4);
        EXPECT_EQ(Cells[0], Sqlite[0]);
        EXPECT_EQ(Cells[1], Sqlite[1]);
        double Amount = -1;
        // The amount is compared as a number because the painted text follows the user's format
        // and may differ from SQLite's spelling of the same value.
        EXPECT_TRUE(TryStrToFloat(Cells[2], Amount)) << Cells[2].toStdString();
        EXPECT_EQ(Amount, Sqlite[2].toDouble()) << Cells[2].toStdString();
        EXPECT_EQ(Cells[3], Sqlite[3]);
    }

    static TZephroServerFixture *Server;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
};
TZephroServerFixture *GridLargeListServer::Server = nullptr;

TEST_F(GridLargeListServer, TheFirstScreenAndAfterCtrlEndTheLastRowAreSqlites)
{
    const QString Select = QStringLiteral("SELECT ID, NAME, AMOUNT, BIG FROM big_rows ORDER BY ID");
    const struct
    {
        const char *What;
        bool ServerMethodGrid;
    } Cases[] = {{"the server-method grid, in packets", true}, {"a plain grid over the whole result", false}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        auto Form = BaseTest::ShownForm(760, 480);
        TRemoteQuery Q(Wire.get());
        AddNamedQueryControls(Q.DS.Params(), QStringLiteral("BIG_ROWS"), BigQaView, true);
        TZpDataSource Src;
        TCustomCoolDBGridImp *G = nullptr;
        if (C.ServerMethodGrid) {
            auto *S = new TSMDBGrid(Form.get());
            S->SetSMPackets(true);
            S->SetServerMethod(&Q.DS);
            G = S;
        } else {
            auto *P = new TCoolDBGrid(Form.get());
            Src.SetDataSet(&Q.DS);
            P->SetDataSource(&Src);
            G = P;
        }
        // Declared last, so the grid is destroyed first, while the data source, the query and the
        // form it uses still exist.
        std::unique_ptr<TCustomCoolDBGridImp> Owned(G);
        G->SetParent(Form.get());
        G->SetBounds(0, 0, 740, 420);
        Q.DS.Open();
        ASSERT_EQ(Q.DS.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), 0)
            << Q.DS.Params()->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString().toStdString();
        if (C.ServerMethodGrid) {
            // Before the jump the dataset holds just the packets fetched so far, while the grid
            // already reports the full count.
            EXPECT_LT(Q.DS.RecordCount(), BigRows) << "the rest stays on the server";
            EXPECT_EQ(G->GetRecordCount(), BigRows);
        } else
            EXPECT_EQ(Q.DS.RecordCount(), BigRows);
        QApplication::setActiveWindow(Form.get());
        G->SetFocus();
        GridMouse::Settle();

        const std::map<int, QStringList> First = Shown(G);
        // A lower bound keeps the comparison below from passing on an empty or nearly empty paint.
        ASSERT_GE(First.size(), 10u);
        const std::vector<QStringList> Want = QueryRows(Server->DatabasePath(), Select + QStringLiteral(" LIMIT %1").arg(First.size()));
        ASSERT_EQ(Want.size(), First.size());
        int r = 0;
        // The map runs in ascending row order, so comparing its key with the counter also proves
        // that the painted rows start at 0 and have no gaps.
        for (const auto &[Row, Cells] : First) {
            SCOPED_TRACE(Row);
            EXPECT_EQ(Row, r);
            ExpectSqliteRow(Cells, Want[size_t(r++)]);
        }

        ControlsTest::PressKey(G, Qt::Key_End, Qt::ControlModifier);
        GridMouse::Settle();
        // In the packet case this count was below BigRows earlier, so the jump must have brought
        // in the remaining rows.
        EXPECT_EQ(Q.DS.RecordCount(), BigRows);
        EXPECT_EQ(G->GetDataRecNo(), BigRows);
        const std::map<int, QStringList> Last = Shown(G);
        const int Active = G->DataLink()->ActiveRecord();
        ASSERT_EQ(Last.count(Active), 1u) << "the last row is painted";
        EXPECT_EQ(Last.rbegin()->first, Active) << "as the lowest row";
        // The query text ends in ORDER BY ID, so the appended DESC reverses that order and the
        // single row returned is the one with the highest ID.
        const std::vector<QStringList> LastWant = QueryRows(Server->DatabasePath(), Select + QStringLiteral(" DESC LIMIT 1"));
        ASSERT_EQ(LastWant.size(), 1u);
        ExpectSqliteRow(Last.at(Active), LastWant[0]);
    }
}

} // namespace GridLargeListTest
