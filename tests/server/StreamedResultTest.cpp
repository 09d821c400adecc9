// How a statement's columns are described from their declared types, also after the per-thread
// reading of declared types has filled and been emptied.
#include "server/Database.h"
#include "server/StreamedResult.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sqlite3.h>

using namespace zs;

namespace {

// Declares one table column for each expected reading and a second table of 300 VARCHAR lengths,
// then describes both in turn, three times over. Position ties a column to its case: case i is
// column c<i>, and the untyped and the hidden column follow the last case.
struct TDeclCase
{
    const char *Decl;
    TZpFieldType Field;
    // Stays 0 when the declared length is not taken over: VARCHAR(20) gives 20, but VARCHAR(5000)
    // and INT(11) give 0 together with ftUnknown.
    int Size;
    // One of SQLite's type codes; SQLITE_NULL is expected for the date types and for a column with
    // no type.
    int Affinity;
    bool Date;
};

const TDeclCase cDeclCases[] = {
    {"INTEGER", ftInteger, 0, SQLITE_INTEGER, false},
    {"integer", ftInteger, 0, SQLITE_INTEGER, false},
    {"BIGINT", ftLargeint, 0, SQLITE_INTEGER, false},
    {"VARCHAR(20)", ftWideString, 20, SQLITE_TEXT, false},
    {"varchar ( 20 )", ftWideString, 20, SQLITE_TEXT, false},
    {"VARCHAR(5000)", ftUnknown, 0, SQLITE_TEXT, false},
    {"DOUBLE PRECISION", ftFloat, 0, SQLITE_FLOAT, false},
    {"DOUBLE   PRECISION", ftFloat, 0, SQLITE_FLOAT, false},
    {"DATE", ftDateTime, 0, SQLITE_NULL, true},
    {"DATETIME", ftDateTime, 0, SQLITE_NULL, true},
    {"INT(11)", ftUnknown, 0, SQLITE_INTEGER, false},
    {"TEXT", ftUnknown, 0, SQLITE_TEXT, false},
    {"NUMERIC", ftUnknown, 0, SQLITE_FLOAT, false},
    {"BLOB", ftUnknown, 0, SQLITE_BLOB, false},
};

} // namespace

TEST(DescribeColumns, DeclaredTypesReadTheSameAtEveryDescription)
{
    // Declared before db, so db is destroyed first, while its folder still exists.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = TDatabase::Open(dir.filePath(QStringLiteral("d.db")), true);
    QString columns;
    int n = 0;
    for (const TDeclCase &c : cDeclCases) {
        columns += QStringLiteral("%1c%2 %3").arg(n ? ", " : "").arg(n).arg(QString::fromLatin1(c.Decl));
        ++n;
    }
    columns += QStringLiteral(", untyped, XxxCnt_Hidden INTEGER");
    // More declared types than the reading keeps, so that it is emptied on the way.
    QString many;
    // Both %2 take the same number, so column 7 reads "m7 VARCHAR(7)" and no two declared types
    // are equal.
    for (int i = 1; i <= 300; ++i)
        many += QStringLiteral("%1m%2 VARCHAR(%2)").arg(i > 1 ? ", " : "").arg(i);
    db->Exec(QStringLiteral("CREATE TABLE d (%1); CREATE TABLE many (%2)").arg(columns, many));

    // The statement is finalized before the columns are returned, so they must not point into it.
    // EXPECT is used because ASSERT cannot leave a lambda that returns a value.
    const auto describe = [&](const char *Sql) {
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db->Handle(), Sql, -1, &st, nullptr), SQLITE_OK);
        std::vector<TResultColumn> cols = DescribeColumns(st);
        sqlite3_finalize(st);
        return cols;
    };
    // From the second round on, d is described after the 300 types of many have gone through the
    // reading.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::vector<TResultColumn> cols = describe("SELECT * FROM d");
        // 14 cases and two more columns make 16; a shorter answer must stop here, before the
        // indexing below.
        ASSERT_EQ(cols.size(), std::size(cDeclCases) + 2);
        for (size_t i = 0; i < std::size(cDeclCases); ++i) {
            const TDeclCase &c = cDeclCases[i];
            EXPECT_EQ(cols[i].DeclField, c.Field) << c.Decl;
            EXPECT_EQ(cols[i].DeclSize, c.Size) << c.Decl;
            EXPECT_EQ(cols[i].DeclAffinity, c.Affinity) << c.Decl;
            EXPECT_EQ(cols[i].DeclDate, c.Date) << c.Decl;
            EXPECT_FALSE(cols[i].Hidden) << c.Decl;
        }
        const TResultColumn &untyped = cols[std::size(cDeclCases)];
        EXPECT_EQ(untyped.DeclField, ftUnknown);
        EXPECT_EQ(untyped.DeclAffinity, SQLITE_NULL);
        // This column is declared INTEGER like c0, which is not hidden, so the type alone does not
        // hide it.
        EXPECT_TRUE(cols.back().Hidden);
        EXPECT_EQ(cols.back().Name, QStringLiteral("XxxCnt_Hidden"));

        const std::vector<TResultColumn> wide = describe("SELECT * FROM many");
        ASSERT_EQ(wide.size(), 300u);
        for (int i = 0; i < 300; ++i) {
            EXPECT_EQ(wide[size_t(i)].DeclField, ftWideString) << i;
            EXPECT_EQ(wide[size_t(i)].DeclSize, i + 1) << i;
        }
    }
}
