// A large result set from zephro-server as a process, over TLS and zlib: 100,000 rows of a named
// query arrive whole in the client's dataset, at once or in packets, and a damaged packet of the
// same size changes nothing in the dataset that holds them.
#include "fixtures/BigRowsQuery.h"
#include "fixtures/RemoteQuery.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIODBList.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOMsgConst.h"
#include "package/messaging/RudeIOPack.h"
#include "package/messaging/RudeIOParams.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/messaging/RudeIOUnpack.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The row under the cursor as "ID|NAME|AMOUNT|BIG".
QString BigRowText(TZpDataSet &DS)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(DS.FieldByName(QStringLiteral("ID"))->AsInteger())
        .arg(DS.FieldByName(QStringLiteral("NAME"))->AsString())
        .arg(DS.FieldByName(QStringLiteral("AMOUNT"))->AsFloat())
        .arg(DS.FieldByName(QStringLiteral("BIG"))->AsLargeInt());
}

const QString BigFirstRow = QStringLiteral("1|Řádek 1|0.5|3000000000");
const QString BigLastRow = QStringLiteral("100000|Řádek 100000|50000|300000000000000");

class ServerLargeFetch : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TZephroServerFixture::TOptions o;
        o.FileStore = false;
        o.Setup = [login = o.Login](const QString &Db) { return SetupBigRows(Db, login); };
        Server = new TZephroServerFixture(o);
    }
    static void TearDownTestSuite()
    {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        Wire = ZephroServerWire(*Server);
        ASSERT_TRUE(Wire) << Server->Log().toStdString();
    }
    // Opens the query; RowsToReturn -1 takes every row at once.
    static void Open(TRudeIOServerMethodDataSet &DS, int RowsToReturn, const QString &Query = QStringLiteral("BIG_ROWS"))
    {
        if (RowsToReturn > 0)
            DS.SetOptions(TRudeDataSetOptionSet{soPackets});
        DS.SetRowsToReturn(RowsToReturn);
        AddNamedQueryControls(DS.Params(), Query, BigQaView, true);
        DS.Open();
    }

    static TZephroServerFixture *Server;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
};
TZephroServerFixture *ServerLargeFetch::Server = nullptr;

TEST_F(ServerLargeFetch, EveryRowArrivesAtOnceOrInPackets)
{
    // Four screens of rows a packet, and everything in one.
    for (int rowsToReturn : {160, -1}) {
        TRemoteQuery query(Wire.get());
        TRudeIOServerMethodDataSet &ds = query.DS;
        Open(ds, rowsToReturn);
        ASSERT_EQ(ds.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), 0) << rowsToReturn;
        EXPECT_EQ(ds.Params()->ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger(), BigRows) << rowsToReturn;
        EXPECT_EQ(ds.RudeList()->Count(), rowsToReturn > 0 ? rowsToReturn : BigRows);
        EXPECT_EQ(BigRowText(ds), BigFirstRow) << rowsToReturn;
        ds.FetchAll(); // what is left, packet by packet
        ds.Last();
        EXPECT_EQ(BigRowText(ds), BigLastRow) << rowsToReturn;
        EXPECT_EQ(ds.RecordCount(), BigRows) << rowsToReturn;
        EXPECT_FALSE(ds.OpenQueryOnServer()) << rowsToReturn;
    }
}

// A request with a feed sees the reply grow while it waits: every piece it is shown is the start
// of the message it finally gets, byte for byte.
TEST_F(ServerLargeFetch, AFedRequestSeesTheReplyAsItArrives)
{
    TRemoteQuery query(Wire.get());
    AddNamedQueryControls(query.DS.Params(), QStringLiteral("BIG_ROWS"), BigQaView, true);
    const TAMPProtocol protocol = Wire->DataProtocol();
    const QByteArray request = Wire->MessageToString(
        ATDBServerMethod, Wire->DataSetID(&query.DS),
        {QString(), QString(), TParamsToRudeParams(query.DS.Params(), protocol)->AsTokenizedString(true),
         std::int32_t(-1), std::int32_t(0)});
    QByteArray seen;
    int calls = 0;
    bool grew = true;
    auto reader = Wire->SendStringGetReader(request, true, 120, [&](const char *Message, qint64 Available) {
        ++calls;
        grew = grew && Available > seen.size();
        seen.append(Message + seen.size(), Available - seen.size());
    });
    ASSERT_GE(reader->Count(), 4);
    EXPECT_EQ(reader->Token(), 1);
    EXPECT_TRUE(grew);
    ASSERT_GE(calls, 1);
    const QByteArray whole(reader->DataPointer(0) - reader->ItemsOffset(), reader->Size());
    EXPECT_GT(whole.size(), 4 * BigRows);
    ASSERT_LE(seen.size(), whole.size());
    EXPECT_TRUE(whole.startsWith(seen)) << calls << " pieces, " << seen.size() << " bytes";
}

TEST_F(ServerLargeFetch, DamageInTheLastRowOfALargePacketChangesNothing)
{
    TRemoteQuery query(Wire.get());
    TRudeIOServerMethodDataSet &ds = query.DS;
    Open(ds, -1);
    ASSERT_EQ(ds.RecordCount(), BigRows);
    // The rows again in the server's own packing, as they came.
    const QByteArray packet = RudePackDataSet_Protocol1(nullptr, &ds, -1, 0, true);
    const qsizetype lastText = packet.lastIndexOf('\x0d'); // the last row's NAME
    ASSERT_GT(lastText, packet.size() - 64);
    QByteArray negative = packet, tooLong = packet;
    WriteLE<std::int32_t>(negative.data() + lastText + 1, -4);
    WriteLE<std::int32_t>(tooLong.data() + lastText + 1, 1000);
    const struct
    {
        const char *Damage;
        QByteArray Packet;
    } cases[] = {
        {"cut inside the last text", packet.left(lastText + 7)},
        {"negative length of the last text", negative},
        {"last text longer than the packet", tooLong},
    };
    const std::int32_t lastBookmark = ds.LastBookmark();
    for (bool cleanFirst : {false, true})
        for (const auto &c : cases) {
            EXPECT_THROW(RudeUnPackDataSet(cleanFirst, c.Packet, &ds), EReadError) << c.Damage << cleanFirst;
            EXPECT_EQ(ds.RudeList()->Count(), BigRows) << c.Damage << cleanFirst;
            EXPECT_EQ(ds.LastBookmark(), lastBookmark) << c.Damage << cleanFirst;
            ds.First();
            EXPECT_EQ(BigRowText(ds), BigFirstRow) << c.Damage << cleanFirst;
            ds.Last();
            EXPECT_EQ(BigRowText(ds), BigLastRow) << c.Damage << cleanFirst;
        }
    // The sound packet replaces the rows with the same ones.
    RudeUnPackDataSet(true, packet, &ds);
    ds.Resync(TZpResyncMode());
    ds.First();
    EXPECT_EQ(BigRowText(ds), BigFirstRow);
    ds.Last();
    EXPECT_EQ(BigRowText(ds), BigLastRow);
    EXPECT_EQ(ds.RudeList()->Count(), BigRows);
}

// Packet after packet, every row arrives once and in order.
TEST_F(ServerLargeFetch, PacketsBringEveryRowInOrder)
{
    TRemoteQuery query(Wire.get());
    TRudeIOServerMethodDataSet &ds = query.DS;
    Open(ds, 1000);
    ASSERT_EQ(ds.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), 0);
    ds.FetchAll();
    ASSERT_EQ(ds.RecordCount(), BigRows);
    TZpField *id = ds.FieldByName(QStringLiteral("ID"));
    TZpField *name = ds.FieldByName(QStringLiteral("NAME"));
    int wrong = 0;
    ds.First();
    for (int i = 1; !ds.Eof(); ++i, ds.Next())
        if (id->AsInteger() != i || name->AsString() != QStringLiteral("Řádek %1").arg(i))
            ++wrong;
    EXPECT_EQ(wrong, 0);
}

// A query that fails half way through its rows is an error for the client, never a short result.
TEST_F(ServerLargeFetch, AFailureHalfWayIsAnErrorNotAShortResult)
{
    for (int rowsToReturn : {160, -1}) {
        TRemoteQuery query(Wire.get());
        TRudeIOServerMethodDataSet &ds = query.DS;
        Open(ds, rowsToReturn, QStringLiteral("BIG_FAILS"));
        EXPECT_NE(ds.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), 0) << rowsToReturn;
        EXPECT_TRUE(ds.Params()->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString().contains(
            QStringLiteral("integer overflow")))
            << rowsToReturn;
        EXPECT_EQ(ds.FindField(QStringLiteral("ID")), nullptr) << rowsToReturn;
        EXPECT_FALSE(ds.OpenQueryOnServer()) << rowsToReturn;
    }
}

// Clients that take a packet and close, or just go, leave the server answering in full.
TEST_F(ServerLargeFetch, ClientsThatStopEarlyLeaveTheServerWell)
{
    for (int i = 0; i < 3; ++i) {
        TRemoteQuery query(Wire.get());
        Open(query.DS, 160);
        EXPECT_TRUE(query.DS.OpenQueryOnServer());
    }
    {
        std::unique_ptr<TRudeIONativeClientWire> gone = ZephroServerWire(*Server);
        ASSERT_TRUE(gone);
        auto query = std::make_unique<TRemoteQuery>(gone.get());
        Open(query->DS, 160);
        EXPECT_TRUE(query->DS.OpenQueryOnServer());
        gone->SetActive(false); // the connection ends with the query open on the server
        query.reset();
    }
    TRemoteQuery query(Wire.get());
    TRudeIOServerMethodDataSet &ds = query.DS;
    Open(ds, -1);
    ASSERT_EQ(ds.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), 0);
    EXPECT_EQ(ds.RecordCount(), BigRows);
    ds.Last();
    EXPECT_EQ(BigRowText(ds), BigLastRow);
}

} // namespace

