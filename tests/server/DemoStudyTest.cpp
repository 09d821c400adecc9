// The demo timetable and study plan on a real SQLite database seeded as "init --demo" seeds it:
// what the two modules read, the two writes (the demo user's rows only, and only values the tables
// can hold; no grant for anyone else), and a database of an older server getting the new tables.
#include "server/Database.h"
#include "server/DemoData.h"
#include "server/DemoStudy.h"
#include "server/NamedQueries.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/dataset/ZpDatasetParams.h"
#include "fixtures/RemoteQuery.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

using namespace zs;

namespace {

using TStudyArgs = std::vector<std::pair<const char *, Variant>>;

// Each test gets its own temporary folder and freshly seeded database. Admin stays open for plain
// SQL checks, while Session opens another connection to the same file, so what Text and Scalar
// read after a Write has really reached the database and is not just state inside one session.
struct DemoStudy : ::testing::Test
{
    QTemporaryDir Dir;
    QString Path;
    std::unique_ptr<TDatabase> Admin;
    qint64 DemoId = 0, OtherId = 0;

    // The order matters: the tables must exist before SeedDemo fills them, and the seed must have
    // made the user "demo" before FindUser's result is dereferenced. The second user is added
    // after the seed and so starts without the seed's grants.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Path = Dir.filePath(QStringLiteral("d.db"));
        Admin = TDatabase::Open(Path, true);
        Admin->InitSchema();
        SeedDemo(*Admin, QStringLiteral("demo-heslo"));
        DemoId = FindUser(*Admin, QStringLiteral("demo"))->Id;
        OtherId = AddUser(*Admin, QStringLiteral("jiny"), QStringLiteral("x"), QString());
    }

    // Only Id is filled in and the other user fields keep their defaults, so whatever a session
    // allows here must follow from the id and the rows stored for it.
    std::unique_ptr<TNamedQuerySession> Session(qint64 UserId)
    {
        TUserInfo u;
        u.Id = UserId;
        return std::make_unique<TNamedQuerySession>(TDatabase::Open(Path), u);
    }

    // A write as the module sends it: QUERY_RESULT and QUERY_AFFECTED_ROWS.
    std::pair<int, int> Write(qint64 UserId, const char *Name, const TStudyArgs &Args)
    {
        TZpParams P(nullptr);
        AddNamedQueryControls(&P, QString::fromLatin1(Name), 32, false);
        // Starting at -1 makes a later 0 meaningful: the count must have been set by Execute and
        // is not left over from the request.
        P.CreateParam(ftInteger, QStringLiteral("QUERY_AFFECTED_ROWS"), ptInputOutput)->SetValue(Variant(-1));
        // The parameters declare no type of their own; the Variant carries it. In the calls below
        // ID travels as a number and DEN_ID as text.
        for (const auto &[Param, Value] : Args)
            P.CreateParam(ftUnknown, QString::fromLatin1(Param), ptInput)->SetValue(Value);
        // The temporary session lives only to the end of this statement, so it is gone before the
        // caller looks at the rows through Admin.
        Session(UserId)->Execute(&P);
        return {P.ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(),
                P.ParamByName(QStringLiteral("QUERY_AFFECTED_ROWS"))->AsInteger()};
    }

    QString Text(const QString &Sql)
    {
        TStatement st(*Admin, Sql);
        return st.Step() ? st.ColumnText(0) : QStringLiteral("<none>");
    }
    // Gives -1 when there is no row, which a count(*) query cannot cause, as it yields one row
    // even over an empty table.
    qint64 Scalar(const QString &Sql)
    {
        TStatement st(*Admin, Sql);
        return st.Step() ? st.ColumnInt(0) : -1;
    }
};

} // namespace

TEST_F(DemoStudy, TheModulesReadWhatTheDemoHolds)
{
    const struct
    {
        const char *Query;
        int Rows;
    } Cases[] = {{"Demo_Rozvrh_Tydny", 1}, {"Demo_Rozvrh_Dny", 5},       {"Demo_Rozvrh_Hodiny", 10},
                 {"Demo_Rozvrh_Skupiny", 6}, {"Demo_Rozvrh_Bloky", cDemoRozvrhBlocks}, {"Demo_StudPlan_Semestry", 6},
                 {"Demo_StudPlan", cDemoPlanSubjects}, {"Demo_StudPlan_Skupiny", 2}};
    // One session serves all the queries, as opposed to Write, which opens a new one for each
    // call.
    auto S = Session(DemoId);
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Query);
        TZpParams P(nullptr);
        AddNamedQueryControls(&P, QString::fromLatin1(C.Query), 64, true);
        std::unique_ptr<TZpDataSet> Rows(S->Open(&P));
        // A null data set means the query failed. The assertion ends the test there, before Rows
        // is dereferenced, and shows the text from QUERY_ERROR.
        ASSERT_TRUE(Rows) << P.ParamByName(QStringLiteral("QUERY_ERROR"))->AsString().toStdString();
        EXPECT_EQ(Rows->RecordCount(), C.Rows);
    }
    // The lesson periods as the time line reads them, four digits each.
    EXPECT_EQ(Text(QStringLiteral("SELECT min(length(replace(cas_od, ':', ''))) || max(length(replace(cas_do, ':', ''))) "
                                  "FROM demo_rozvrh_hodiny")),
              QStringLiteral("44"));
    // No two blocks of one group overlap on one day.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM demo_rozvrh_bloky a JOIN demo_rozvrh_bloky b ON a.id < b.id "
                                    "AND a.den_id = b.den_id AND a.skupina_id = b.skupina_id AND a.cas_od < b.cas_do "
                                    "AND b.cas_od < a.cas_do")),
              0);
}

// Only the demo user has the writes; a user granted them all the same changes no row of the
// demo user's, and nobody stores a day, a time, a semester, a type or a group the plan has not.
TEST_F(DemoStudy, TheWritesTakeTheOwnersRowsAndSoundValuesOnly)
{
    EXPECT_TRUE(Session(DemoId)->HasGrant(QString::fromLatin1(cDemoRozvrhWrite)));
    EXPECT_TRUE(Session(DemoId)->HasGrant(QString::fromLatin1(cDemoPlanWrite)));
    EXPECT_FALSE(Session(OtherId)->HasGrant(QString::fromLatin1(cDemoRozvrhWrite)));
    EXPECT_FALSE(Session(OtherId)->HasGrant(QString::fromLatin1(cDemoPlanWrite)));
    // Without the grant the call is turned away with cQueryNoRights. This must come before the two
    // grants below.
    EXPECT_EQ(Write(OtherId, cDemoRozvrhWrite,
                    {{"ID", Variant(1)}, {"DEN_ID", Variant("2")}, {"CAS_OD", Variant("08:00")}, {"CAS_DO", Variant("09:35")}})
                  .first,
              cQueryNoRights);
    // With the grants in place, a refusal of the other user below can no longer come from missing
    // rights; it has to come from the write's own conditions on the row's owner.
    GrantNamedQuery(*Admin, QString::fromLatin1(cDemoRozvrhWrite), OtherId);
    GrantNamedQuery(*Admin, QString::fromLatin1(cDemoPlanWrite), OtherId);

    // All three columns in one text, so a write that changed only part of the row would show too.
    const QString Block1 = QStringLiteral("SELECT den_id || ' ' || cas_od || '-' || cas_do FROM demo_rozvrh_bloky WHERE id = 1");
    const QString Before = Text(Block1);
    const struct
    {
        const char *Why;
        bool Owner;
        const char *Day, *From, *To;
        int Rows;
    } Blocks[] = {
        {"another user's session", false, "2", "08:00", "09:35", 0},
        {"a day the week has not", true, "9", "08:00", "09:35", 0},
        {"a time without its leading zero", true, "2", "8:00", "09:35", 0},
        {"a start after the end", true, "2", "10:00", "09:35", 0},
        {"an end past midnight", true, "2", "23:00", "25:00", 0},
        {"a time that is no time", true, "2", "ab:cd", "09:35", 0},
    };
    for (const auto &C : Blocks) {
        SCOPED_TRACE(C.Why);
        const auto [Result, Rows] = Write(C.Owner ? DemoId : OtherId, cDemoRozvrhWrite,
                                          {{"ID", Variant(1)}, {"DEN_ID", Variant(C.Day)}, {"CAS_OD", Variant(C.From)},
                                           {"CAS_DO", Variant(C.To)}});
        // A refused value is no error: the query reports cQueryOk, and only the count of 0 rows
        // tells the caller that nothing was stored.
        EXPECT_EQ(Result, cQueryOk);
        EXPECT_EQ(Rows, C.Rows);
        EXPECT_EQ(Text(Block1), Before);
    }
    // The same statement with sound values changes exactly one row, which shows that the zeros
    // above come from the values and not from a write that never works.
    EXPECT_EQ(Write(DemoId, cDemoRozvrhWrite,
                    {{"ID", Variant(1)}, {"DEN_ID", Variant("3")}, {"CAS_OD", Variant("13:15")}, {"CAS_DO", Variant("14:50")}}),
              std::make_pair(cQueryOk, 1));
    EXPECT_EQ(Text(Block1), QStringLiteral("3 13:15-14:50"));

    // COALESCE is needed because joining NULL with || makes the whole text NULL. "S1 - P" reads as
    // semester S1, no group, type P.
    const QString Subject1 = QStringLiteral(
        "SELECT semestr_id || ' ' || COALESCE(pv_skupina_id, '-') || ' ' || povinnost FROM demo_plan_predmety WHERE id = 1");
    EXPECT_EQ(Text(Subject1), QStringLiteral("S1 - P"));
    const struct
    {
        const char *Why;
        bool Owner;
        const char *Semester, *Group, *Type;
        int Rows;
        // The rows share one subject and build on each other, so their order counts: refusals
        // first, against the seeded "S1 - P". Then "V" is stored, a blank type with group VOL
        // keeps that V ("S5 VOL V"), and group "1" with type D clears the group again ("S2 - D").
        const char *After;
    } Subjects[] = {
        {"another user's session", false, "S4", "1", "V", 0, "S1 - P"},
        {"a semester the plan has not", true, "S9", "1", "P", 0, "S1 - P"},
        {"a group the plan has not", true, "S4", "XYZ", " ", 0, "S1 - P"},
        {"a type the plan has not", true, "S4", "1", "X", 0, "S1 - P"},
        {"to another semester with another type", true, "S4", "1", "V", 1, "S4 - V"},
        {"into a group: it keeps its own type", true, "S5", "VOL", " ", 1, "S5 VOL V"},
        {"out of the group again", true, "S2", "1", "D", 1, "S2 - D"},
    };
    for (const auto &C : Subjects) {
        SCOPED_TRACE(C.Why);
        const auto [Result, Rows] =
            Write(C.Owner ? DemoId : OtherId, cDemoPlanWrite,
                  {{"ID", Variant(1)}, {"SEMESTR_ID", Variant(C.Semester)}, {"PV_SKUPINA_ID", Variant(C.Group)},
                   {"POVINNOST", Variant(C.Type)}});
        EXPECT_EQ(Result, cQueryOk);
        EXPECT_EQ(Rows, C.Rows);
        EXPECT_EQ(Text(Subject1), QString::fromLatin1(C.After));
    }
}

// "init --demo" at every start of the development server: a database made before the study views'
// modules gets their tables, rows, queries and grants; rows changed since stay as they are.
TEST_F(DemoStudy, AnOlderDatabaseGetsTheNewTablesAndKeepsItsRows)
{
    // Only two of the timetable's tables go, together with its queries and grants, so SeedDemo
    // meets a database that is partly there. The subject moved to S6 stands for a row changed by
    // the user.
    Admin->Exec(QStringLiteral("DROP TABLE demo_rozvrh_bloky; DROP TABLE demo_rozvrh_hodiny;"
                               "DELETE FROM named_queries WHERE name LIKE 'Demo_Rozvrh%';"
                               "DELETE FROM query_grants WHERE query_name LIKE 'Demo_Rozvrh%';"
                               "UPDATE demo_plan_predmety SET semestr_id = 'S6' WHERE id = 1;"));
    // Proves that the deletion took the grant away; otherwise the check after seeding would pass
    // without SeedDemo granting anything.
    ASSERT_FALSE(Session(DemoId)->HasGrant(QString::fromLatin1(cDemoRozvrhWrite)));
    SeedDemo(*Admin, QStringLiteral("jine-heslo"));
    EXPECT_TRUE(Session(DemoId)->HasGrant(QString::fromLatin1(cDemoRozvrhWrite)));
    // The count is by the old DemoId, so the second seeding must also have kept the existing user
    // and given the new rows to that id.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM demo_rozvrh_bloky WHERE vlastnik_user_id = %1").arg(DemoId)),
              cDemoRozvrhBlocks);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM demo_rozvrh_hodiny")), 10);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM demo_plan_predmety")), cDemoPlanSubjects);
    // The seed's own value is S1, so S6 shows that the row was not written anew.
    EXPECT_EQ(Text(QStringLiteral("SELECT semestr_id FROM demo_plan_predmety WHERE id = 1")), QStringLiteral("S6"));
    // The two menu items, once each.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM tree_menu WHERE filename IN ('exDemoRozvrh', "
                                    "'exDemoStudPlan') AND id_parent = 2")),
              2);
}
