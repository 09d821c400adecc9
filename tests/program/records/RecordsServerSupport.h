#pragma once
// The records tests against zephro-server: one server per test program with the demo data (its
// records among them), the fixture's user linked to the person 1002 and given the records right
// ("user set --records yes"), and a second user "bezprava" without it. A test gets a client wire
// logged in as the first on the main window double, boxes answered by a responder, and the query
// client's run-wide state reset.
#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "program/startup/uGlobal.h"
#include "program/startup/uTamso.h"

#include "package/messaging/RudeIONativeClientWire.h"

#include <gtest/gtest.h>

#include <memory>

namespace recordstest {

inline const QString cNoRightLogin = QStringLiteral("bezprava");
inline const QString cNoRightPassword = QStringLiteral("Heslo-bez-prava-1");
// The unattended special account (person 888888), with the right: hard records errors become soft.
inline const QString cSpecialLogin = QStringLiteral("specialni");
inline const QString cSpecialPassword = QStringLiteral("Heslo-specialni-1");

inline std::unique_ptr<TZephroServerFixture> gRecordsServer;
inline QString gRecordsServerError;

class TRecordsServerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gRecordsServer.reset(); }
};
inline ::testing::Environment *const gRecordsServerEnvironment =
    ::testing::AddGlobalTestEnvironment(new TRecordsServerEnvironment);

inline TZephroServerFixture &RecordsServer()
{
    if (!gRecordsServer) {
        TZephroServerFixture::TOptions o;
        o.Demo = true;
        o.FileStore = true;
        o.PersonId = 1002;
        gRecordsServer = std::make_unique<TZephroServerFixture>(o);
        TZephroServerFixture &S = *gRecordsServer;
        if (S.Ok() && !S.RunTool({QStringLiteral("user"), QStringLiteral("set"), QStringLiteral("--database"),
                                  S.DatabasePath(), QStringLiteral("--login"), o.Login, QStringLiteral("--records"),
                                  QStringLiteral("yes")}))
            gRecordsServerError = S.Error();
        if (S.Ok() && !S.AddUser(cNoRightLogin, cNoRightPassword, QStringLiteral("Bez práva"), 1003))
            gRecordsServerError = S.Error();
        if (S.Ok() && (!S.AddUser(cSpecialLogin, cSpecialPassword, QStringLiteral("Speciální účet"), 888888) ||
                       !S.RunTool({QStringLiteral("user"), QStringLiteral("set"), QStringLiteral("--database"),
                                   S.DatabasePath(), QStringLiteral("--login"), cSpecialLogin,
                                   QStringLiteral("--records"), QStringLiteral("yes")})))
            gRecordsServerError = S.Error();
    }
    return *gRecordsServer;
}

// The first column of the first row of Sql on the server's database, "?" when none.
inline QString DbValue(const QString &Sql)
{
    return QueryValue(RecordsServer().DatabasePath(), Sql).value_or(QStringLiteral("?"));
}

class TRecordsServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RecordsServer().Ok()) << RecordsServer().Error().toStdString();
        ASSERT_TRUE(gRecordsServerError.isEmpty()) << gRecordsServerError.toStdString();
        Wire = ZephroServerWire(RecordsServer());
        ASSERT_TRUE(Wire) << RecordsServer().Log().toStdString();
        Host.Wire = Wire.get();
        uTamsoFinalization();
        uGlobalFinalization();
    }
    // Logs the test's wire in as another user.
    void LogInAs(const QString &Login, const QString &Password)
    {
        Wire.reset();
        Wire = ZephroServerWire(RecordsServer(), Login, Password);
        ASSERT_TRUE(Wire);
        Host.Wire = Wire.get();
        uTamsoFinalization();
        uGlobalFinalization();
    }
    void TearDown() override
    {
        // Whatever a failed test left open goes.
        if (Wire)
            RollBack();
        uTamsoFinalization();
        uGlobalFinalization();
    }

    TMsgBoxResponder Boxes;
    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
};

} // namespace recordstest
