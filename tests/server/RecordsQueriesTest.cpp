// The records tables and queries in a database seeded as init --demo seeds it: every stored
// statement is one statement that prepares against the schema, and the records right is given and
// taken by user.
#include "server/Database.h"
#include "server/DemoData.h"
#include "server/RecordsQueries.h"
#include "server/Users.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sqlite3.h>

using namespace zs;

namespace {

// Each test gets its own seeded database. The steps run in this order because the seed writes into
// the tables the schema creates and the demo user exists only after seeding. Dir stands before Db,
// so the database is destroyed first and its directory removed after.
struct RecordsSchema : ::testing::Test
{
    QTemporaryDir Dir;
    std::unique_ptr<TDatabase> Db;
    qint64 DemoId = 0;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Db = TDatabase::Open(Dir.filePath(QStringLiteral("r.db")), true);
        Db->InitSchema();
        SeedDemo(*Db, QStringLiteral("demo-heslo"));
        DemoId = FindUser(*Db, QStringLiteral("demo"))->Id;
    }

    // First column of the first row, or -1 when the query gives no row. A count cannot be
    // negative, so -1 cannot pass for one.
    qint64 Scalar(const QString &Sql)
    {
        TStatement st(*Db, Sql);
        return st.Step() ? st.ColumnInt(0) : -1;
    }
};

TEST_F(RecordsSchema, EveryStoredStatementPreparesAsOneStatement)
{
    int Checked = 0;
    // Each list ends at an entry whose Name is null.
    for (const TRecordsQuery *List : {cRecordsReadQueries, cRecordsWriteQueries, cRecordsLinkQueries})
        for (const TRecordsQuery *q = List; q->Name; ++q) {
            SCOPED_TRACE(std::string(q->Name) + " " + std::to_string(q->Action));
            TStatement Sql(*Db, QStringLiteral("SELECT sql, nocommit, writes FROM named_queries WHERE name = ?1 "
                                               "AND action = ?2"));
            Sql.Bind(1, QString::fromUtf8(q->Name)).Bind(2, qint64(q->Action));
            ASSERT_TRUE(Sql.Step());
            // Kept in a variable of its own because Tail points into this buffer after the
            // prepare.
            const QByteArray Text = Sql.ColumnText(0).toUtf8();
            sqlite3_stmt *St = nullptr;
            const char *Tail = nullptr;
            // SQLite compiles just the first statement and leaves Tail behind it, so a second
            // statement in the text would show up as a remainder that is not blank.
            ASSERT_EQ(sqlite3_prepare_v2(Db->Handle(), Text.constData(), int(Text.size()), &St, &Tail), SQLITE_OK)
                << sqlite3_errmsg(Db->Handle());
            // Has to be asked before the statement is finalized.
            const bool ReadOnly = sqlite3_stmt_readonly(St);
            sqlite3_finalize(St);
            EXPECT_EQ(QByteArray(Tail).trimmed(), QByteArray());
            // Reads are 64/80 and do not write unless marked; commands leave the commit to the client.
            if (q->Action == 64 || q->Action == 80)
                EXPECT_EQ(!ReadOnly, Sql.ColumnInt(2) == 1);
            else
                EXPECT_EQ(Sql.ColumnInt(1), 1);
            ++Checked;
        }
    // Keeps the test from passing on lists that have become empty.
    EXPECT_GT(Checked, 100);
    // Besides these only the identity look-ups, which have their own seed.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM named_queries WHERE name LIKE 'Zephro_Espis_%' AND name NOT IN "
                                    "('Zephro_Espis_VratEspisUserName_1', 'Zephro_Espis_VratZephroPerID_2', "
                                    "'Zephro_Espis_VratHodnotaID')")),
              qint64(Checked));
}

TEST_F(RecordsSchema, TheRightIsTheDemoUsersAndGivenOrTakenByUser)
{
    EXPECT_TRUE(HasRecordsRight(*Db, DemoId));
    const qint64 Other = AddUser(*Db, QStringLiteral("jiny"), QStringLiteral("x"), QString());
    EXPECT_FALSE(HasRecordsRight(*Db, Other));
    // Counts the grant rows themselves, so the refusal above comes from having no grants.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM query_grants WHERE user_id = %1 AND query_name LIKE "
                                    "'Zephro_Espis_%'").arg(Other)),
              0);
    GrantRecordsQueries(*Db, Other);
    EXPECT_TRUE(HasRecordsRight(*Db, Other));
    RevokeRecordsQueries(*Db, Other);
    EXPECT_FALSE(HasRecordsRight(*Db, Other));
    // Revoking for one user leaves the grants of the other alone.
    EXPECT_TRUE(HasRecordsRight(*Db, DemoId));
}

TEST_F(RecordsSchema, SeedingAgainKeepsTheRecordsAndTheirCodeLists)
{
    const qint64 Documents = Scalar(QStringLiteral("SELECT count(*) FROM espis_dokument"));
    const qint64 States = Scalar(QStringLiteral("SELECT count(*) FROM espis_dokument_stav"));
    // With an empty table the equality below would hold without proving anything.
    ASSERT_GT(Documents, 0);
    // The second run meets rows that are already there; inserting them again would raise the
    // counts.
    SeedDemo(*Db, QStringLiteral("demo-heslo"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM espis_dokument")), Documents);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM espis_dokument_stav")), States);
}

} // namespace
