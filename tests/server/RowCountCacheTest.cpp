// The state a kept row count holds for, on real SQLite connections in WAL mode, and what a count
// may be kept for.
#include "server/Database.h"
#include "server/OracleFunctions.h"
#include "server/RowCountCache.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sqlite3.h>

using namespace zs;

namespace {

// Db and Other are two connections to one file, so a test can commit on one while the other holds
// a snapshot. Reader is compiled on Db, and stepping it is what opens a read transaction there.
struct TRowCountCacheFixture : ::testing::Test
{
    QTemporaryDir Dir;
    // Declared after Dir, so both connections close before the temporary directory is removed.
    std::unique_ptr<TDatabase> Db, Other;
    sqlite3_stmt *Reader = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        const QString path = Dir.filePath(QStringLiteral("c.db"));
        Db = TDatabase::Open(path, true);
        Db->Exec(QStringLiteral("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1), (2), (3)"));
        Other = TDatabase::Open(path);
        ASSERT_EQ(sqlite3_prepare_v2(Db->Handle(), "SELECT x FROM t", -1, &Reader, nullptr), SQLITE_OK);
    }
    // Runs before the members are destroyed, so the statement is gone when its connection closes.
    // Finalizing a null pointer does nothing, which covers a SetUp that stopped early.
    void TearDown() override { sqlite3_finalize(Reader); }

    // A read transaction stays open from here to EndRead, as a stream's statement keeps it.
    void BeginRead() { ASSERT_EQ(sqlite3_step(Reader), SQLITE_ROW); }
    // Resetting ends the read transaction only outside an explicit BEGIN; after a BEGIN the
    // transaction lasts until COMMIT or ROLLBACK.
    void EndRead() { sqlite3_reset(Reader); }
    // Takes the state while Reader stands on a row, so t must not be empty.
    TRowCountCache::TState ReadState(TRowCountCache &Cache)
    {
        BeginRead();
        const TRowCountCache::TState s = Cache.State();
        EndRead();
        return s;
    }
};

} // namespace

TEST_F(TRowCountCacheFixture, TheStateIsKnownOnlyInAReadTransactionThatWritesNothing)
{
    TRowCountCache cache(Db->Handle());
    EXPECT_FALSE(cache.State().Known) << "no transaction";
    EXPECT_TRUE(ReadState(cache).Known);

    // The inserted row is uncommitted and may still be rolled back, so a count taken here must not
    // be kept for later.
    Db->Exec(QStringLiteral("BEGIN; INSERT INTO t VALUES (4)"));
    BeginRead();
    EXPECT_FALSE(cache.State().Known) << "a write transaction";
    EndRead();
    Db->Exec(QStringLiteral("ROLLBACK"));

    Db->Exec(QStringLiteral("ATTACH ':memory:' AS aux"));
    EXPECT_FALSE(ReadState(cache).Known) << "another database attached";
    Db->Exec(QStringLiteral("DETACH aux"));
    EXPECT_TRUE(ReadState(cache).Known);
}

TEST_F(TRowCountCacheFixture, TheStateChangesWithEveryChangeTheSnapshotCouldSee)
{
    TRowCountCache cache(Db->Handle());
    const TRowCountCache::TState start = ReadState(cache);
    EXPECT_EQ(ReadState(cache), start) << "nothing changed";

    // Another connection's commit: not seen by a read transaction begun before it, seen after.
    BeginRead();
    // In WAL mode this commit succeeds although Reader is still open on Db, and Reader's snapshot
    // keeps showing three rows.
    Other->Exec(QStringLiteral("INSERT INTO t VALUES (5)"));
    EXPECT_EQ(cache.State(), start);
    EndRead();
    const TRowCountCache::TState afterOther = ReadState(cache);
    EXPECT_NE(afterOther, start);

    // The order matters: the second update undoes the first (1 becomes 11, then 1 again), the
    // index must exist before it is dropped, and tt before its row is inserted.
    const struct
    {
        const char *Name;
        TDatabase *By;
        const char *Sql;
    } changes[] = {
        {"own insert", Db.get(), "INSERT INTO t VALUES (6)"},
        {"own update", Db.get(), "UPDATE t SET x = x + 10 WHERE x = 1"},
        {"another connection's update", Other.get(), "UPDATE t SET x = x - 10 WHERE x = 11"},
        {"another connection's schema", Other.get(), "CREATE INDEX t_x ON t (x)"},
        {"own schema", Db.get(), "DROP INDEX t_x"},
        {"own temporary table", Db.get(), "CREATE TEMP TABLE tt (y)"},
        {"own temporary view", Db.get(), "CREATE TEMP VIEW tv AS SELECT 1"},
        {"own temporary row", Db.get(), "INSERT INTO tt VALUES (1)"},
        {"a rolled back insert", Db.get(), "BEGIN; INSERT INTO t VALUES (7); ROLLBACK"},
    };
    TRowCountCache::TState before = afterOther;
    for (const auto &c : changes) {
        c.By->Exec(QString::fromUtf8(c.Sql));
        const TRowCountCache::TState now = ReadState(cache);
        // Checked apart from the inequality, so that a state which merely became unknown does not
        // pass as a change.
        EXPECT_TRUE(now.Known) << c.Name;
        EXPECT_NE(now, before) << c.Name;
        // Comparing with the state just before, not with the start, makes each entry move the
        // state by itself. The rolled back insert must move it too, although the rows end up the
        // same: that costs at most a needless recount.
        before = now;
    }
}

TEST_F(TRowCountCacheFixture, ACountIsAnsweredForItsStatementValuesAndStateAlone)
{
    TRowCountCache cache(Db->Handle());
    const QString sql = QStringLiteral("SELECT count(*) FROM (SELECT * FROM t WHERE x > ?)");
    const QString other = QStringLiteral("SELECT count(*) FROM (SELECT * FROM t WHERE x >= ?)");
    QByteArray one, two;
    TRowCountCache::KeyInt(one, 1);
    TRowCountCache::KeyInt(two, 2);
    const TRowCountCache::TState state = ReadState(cache);

    // With 1, 2 and 3 in t, two rows have x > 1, so 2 is the true count. Without a preceding Learn
    // the cache drops it.
    cache.Keep(sql, one, state, 2);
    EXPECT_FALSE(cache.Find(sql, one, state)) << "a statement not known to be pure";
    cache.Learn(sql, {"count"});
    cache.Keep(sql, one, state, 2);
    EXPECT_EQ(cache.Find(sql, one, state), 2);
    EXPECT_FALSE(cache.Find(sql, two, state));
    EXPECT_FALSE(cache.Find(other, one, state));
    TRowCountCache::TState changed = state;
    // One step in a single field is enough to make the kept count unusable.
    ++changed.Changes;
    EXPECT_FALSE(cache.Find(sql, one, changed));
    EXPECT_FALSE(cache.Find(sql, one, TRowCountCache::TState{})) << "an unknown state";

    // Compiled anew calling a function that is not pure: no longer kept.
    cache.Learn(sql, {"count", "random"});
    // The key for 2 was never kept before, so the empty answer below can come only from this Keep
    // being refused, not from an older entry.
    cache.Keep(sql, two, state, 1);
    EXPECT_FALSE(cache.Find(sql, two, state));

    // Many statements: the cache stays bounded and still answers the last.
    for (int i = 0; i < 300; ++i) {
        const QString s = QStringLiteral("SELECT count(*) FROM t WHERE x > %1").arg(i);
        cache.Learn(s, {"count"});
        // The loop number stands in for the count, so the last entry is recognizable as 299. Which
        // earlier entries survive is left open.
        cache.Keep(s, QByteArray(), state, i);
    }
    EXPECT_EQ(cache.Find(QStringLiteral("SELECT count(*) FROM t WHERE x > 299"), QByteArray(), state), 299);
}

TEST(TRowCountCache, ValuesOfDifferentKindsOrSplitsGiveDifferentKeys)
{
    QByteArray ab_c, a_bc, i1, f1, t1, b1, n;
    // Key calls append to the array. Both keys hold the same characters, "abc", so they differ
    // only if the boundary between the values is part of the key.
    TRowCountCache::KeyText(ab_c, "ab", 2);
    TRowCountCache::KeyText(ab_c, "c", 1);
    TRowCountCache::KeyText(a_bc, "a", 1);
    TRowCountCache::KeyText(a_bc, "bc", 2);
    TRowCountCache::KeyInt(i1, 1);
    TRowCountCache::KeyFloat(f1, 1.0);
    TRowCountCache::KeyText(t1, "1", 1);
    TRowCountCache::KeyBlob(b1, "1", 1);
    TRowCountCache::KeyNull(n);
    EXPECT_NE(ab_c, a_bc);
    // The same 1 as integer, float, text and blob, plus null. SQLite tells these apart, for
    // example 1/2 is 0 but 1.0/2 is 0.5, so sharing a key could return a wrong count.
    const QByteArray all[] = {i1, f1, t1, b1, n};
    for (size_t i = 0; i < std::size(all); ++i)
        for (size_t j = i + 1; j < std::size(all); ++j)
            EXPECT_NE(all[i], all[j]) << i << " " << j;
}

TEST(TRowCountCache, OnlyFunctionsOfTheirArgumentsArePure)
{
    // Names match in any case, one impure name spoils the whole list, and an unknown name counts
    // as impure.
    const struct
    {
        QByteArrayList Functions;
        bool Pure;
    } cases[] = {
        {{}, true},
        {{"count"}, true},
        {{"COUNT", "lower", "like", "convert", "TO_CHAR", "coalesce"}, true},
        {{"count", "random"}, false},
        {{"count", "date"}, false},
        {{"julianday"}, false},
        {{"current_timestamp"}, false},
        {{"TO_DATE"}, false},
        {{"changes"}, false},
        {{"zs_client_version"}, false},
        {{"my_own_function"}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRowCountCache::PureFunctions(c.Functions), c.Pure) << c.Functions.join(',').toStdString();
}

// The switch names the functions a statement calls, those of the views it reads too, and those
// of a statement SQLite compiles anew at its step after the schema changed.
TEST_F(TRowCountCacheFixture, TheReadOnlySwitchNamesTheFunctionsAStatementCalls)
{
    // random() appears only inside the view, so finding it shows that names are collected from the
    // expanded view and not from the statement's text.
    Db->Exec(QStringLiteral("CREATE VIEW tv AS SELECT x FROM t WHERE random() > 0"));
    TReadOnlySwitch readOnly(Db->Handle());
    QByteArrayList called;
    sqlite3_stmt *st = nullptr;
    {
        TReadOnlyGuard guard(readOnly);
        readOnly.NoteFunctions(&called);
        ASSERT_EQ(sqlite3_prepare_v3(Db->Handle(), "SELECT count(*) FROM (SELECT * FROM tv WHERE abs(x) > 1)", -1, 0,
                                     &st, nullptr),
                  SQLITE_OK);
        readOnly.NoteFunctions(nullptr);
    }
    EXPECT_TRUE(called.contains("count"));
    EXPECT_TRUE(called.contains("abs"));
    EXPECT_TRUE(called.contains("random"));

    Other->Exec(QStringLiteral("DROP VIEW tv; CREATE VIEW tv AS SELECT x FROM t WHERE x > julianday('now') - 1e9"));
    // Emptied so that the checks below speak of the second compilation alone.
    called.clear();
    {
        TReadOnlyGuard guard(readOnly);
        readOnly.NoteFunctions(&called);
        // The statement was compiled against the old view, so this step compiles it again, which
        // is why the guard and the list are set up once more. An ungrouped count(*) always yields
        // one row.
        EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
        readOnly.NoteFunctions(nullptr);
    }
    sqlite3_finalize(st);
    EXPECT_TRUE(called.contains("julianday"));
    EXPECT_FALSE(called.contains("random"));
}
