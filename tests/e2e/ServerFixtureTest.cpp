// The tests' zephro-server fixture makes a server's database once for each set of options and
// copies it for the next server: every server must still get a database of its own, with what its
// options ask for.
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroServerFixture.h"

#include <gtest/gtest.h>

namespace {

qint64 UsersNamed(const TZephroServerFixture &Server, const QString &Login)
{
    return QueryInt(Server.DatabasePath(),
                    QStringLiteral("SELECT COUNT(*) FROM users WHERE login = '%1'").arg(Login));
}

} // namespace

TEST(ServerFixtureDatabases, EachServerHasItsOwnDatabaseMadeFromItsOptions)
{
    TZephroServerFixture First;
    ASSERT_TRUE(First.Ok()) << First.Error().toStdString();
    TZephroServerFixture Second;
    ASSERT_TRUE(Second.Ok()) << Second.Error().toStdString();
    EXPECT_NE(First.DatabasePath(), Second.DatabasePath());
    EXPECT_EQ(UsersNamed(First, QStringLiteral("novak")), 1);
    EXPECT_EQ(UsersNamed(Second, QStringLiteral("novak")), 1);

    // A user added to one server's database stays there.
    ASSERT_TRUE(First.AddUser(QStringLiteral("eva"), QStringLiteral("Heslo-pro-testy-2")))
        << First.Error().toStdString();
    EXPECT_EQ(UsersNamed(First, QStringLiteral("eva")), 1);
    EXPECT_EQ(UsersNamed(Second, QStringLiteral("eva")), 0);

    // Other options, another database: the demo data and the other login, without the first one's.
    TZephroServerFixture::TOptions O;
    O.Demo = true;
    O.Login = QStringLiteral("jana");
    TZephroServerFixture Demo(O);
    ASSERT_TRUE(Demo.Ok()) << Demo.Error().toStdString();
    EXPECT_EQ(UsersNamed(Demo, QStringLiteral("jana")), 1);
    EXPECT_EQ(UsersNamed(Demo, QStringLiteral("demo")), 1);
    EXPECT_EQ(UsersNamed(Demo, QStringLiteral("novak")), 0);
    EXPECT_EQ(UsersNamed(First, QStringLiteral("demo")), 0);
    EXPECT_EQ(UsersNamed(First, QStringLiteral("jana")), 0);
}
