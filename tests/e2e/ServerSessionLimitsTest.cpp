// Limits that one session of zephro-server (as a process, over TLS) must not get past at the
// others' cost: a transaction left open and forgotten.
#include "fixtures/EventPump.h"
#include "fixtures/RemoteQuery.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include <gtest/gtest.h>

namespace {

constexpr int cQueryIdleRolledBack = 5;
const QString cDemoPassword = QStringLiteral("Demo-heslo-pro-testy-1");

// The demo insert, left open (QUERY_NOCOMMIT) or committed; the QUERY_RESULT.
int InsertPerson(TRudeIONativeClientWire *Wire, const QString &Surname, bool NoCommit)
{
    TRudeIOExecServerMethod M;
    M.SetRudeClientWire(Wire);
    TZpParams *P = M.Params();
    AddNamedQueryControls(P, QStringLiteral("Demo_Osoba"), 16, false);
    if (NoCommit)
        P->CreateParam(ftInteger, QStringLiteral("QUERY_NOCOMMIT"), ptInput)->SetAsInteger(0);
    P->CreateParam(ftString, QStringLiteral("PRIJMENI"), ptInput)->SetAsString(Surname);
    P->CreateParam(ftString, QStringLiteral("JMENO"), ptInput)->SetAsString(QStringLiteral("Test"));
    P->CreateParam(ftString, QStringLiteral("NAROZEN"), ptInput)->SetAsString(QStringLiteral("2000-01-01 00:00:00"));
    P->CreateParam(ftString, QStringLiteral("OBOR"), ptInput)->SetAsString(QStringLiteral("Fyzika"));
    P->CreateParam(ftInteger, QStringLiteral("ROCNIK"), ptInput)->SetAsInteger(1);
    M.Execute();
    return P->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger();
}

TEST(ServerSessionLimits, AForgottenOpenTransactionIsRolledBackAndAnotherUserWrites)
{
    qputenv("ZEPHRO_DEMO_PASSWORD", cDemoPassword.toUtf8());
    TZephroServerFixture::TOptions O;
    O.Demo = true;
    O.ExtraServeArgs = {QStringLiteral("--idle-transaction-timeout"), QStringLiteral("1")};
    // The fixture's user may add people too.
    O.Setup = [Login = O.Login](const QString &Db) {
        return ExecSql(Db, QStringLiteral("INSERT INTO query_grants (query_name, user_id) SELECT 'Demo_Osoba', id FROM "
                                          "users WHERE login = '%1'")
                               .arg(Login));
    };
    TZephroServerFixture Server(O);
    qunsetenv("ZEPHRO_DEMO_PASSWORD");
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    auto Forgetful = ZephroServerWire(Server, QStringLiteral("demo"), cDemoPassword);
    auto Other = ZephroServerWire(Server);
    ASSERT_TRUE(Forgetful && Other) << Server.Log().toStdString();

    ASSERT_EQ(InsertPerson(Forgetful.get(), QStringLiteral("Zapomenutý"), true), 0);
    // The other user's write waits for the writer's place and gets it once the idle transaction
    // is rolled back.
    EXPECT_EQ(InsertPerson(Other.get(), QStringLiteral("Druhý"), false), 0) << Server.Log().toStdString();
    const auto Count = [&](const char *Surname) {
        return QueryInt(Server.DatabasePath(),
                        QStringLiteral("SELECT count(*) FROM demo_osoby WHERE prijmeni = '%1'").arg(QString::fromUtf8(Surname)));
    };
    EXPECT_EQ(Count("Druhý"), 1);
    EXPECT_EQ(Count("Zapomenutý"), 0);

    // The forgetful session's next request hears that its work is lost.
    TRudeIOExecServerMethod Commit;
    Commit.SetRudeClientWire(Forgetful.get());
    AddNamedQueryControls(Commit.Params(), QStringLiteral("Global_Commit"), 32, false);
    Commit.Execute();
    EXPECT_EQ(Commit.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), cQueryIdleRolledBack);
    EXPECT_EQ(Count("Zapomenutý"), 0);
}

} // namespace
