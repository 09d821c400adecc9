#pragma once
// The query client's tests against zephro-server: one server per test program (started at the
// first use, with the test tables and queries below), a client wire logged in over TLS and zlib,
// and the main window double that puts that wire on every query data module. Boxes are answered
// by a responder; the query client's run-wide state is reset for each test.
#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "program/startup/uGlobal.h"
#include "program/startup/uTamso.h"

#include "package/messaging/RudeIONativeClientWire.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tamsotest {

constexpr int ItemRows = 250;

// T_ITEMS: 250 rows; T_NOTES: inserts (16, may leave its transaction open) and reads (80); T_SECRET: no grant; T_BLOB: binary
// content in and out; T_EMPTY: no rows; T_SQLERR: a row whose first field reads "SQL error";
// T_COMBO: ids, texts and the optional combo columns; T_PAIRS: ids and texts only.
inline QString SetupDatabase(const QString &Db, const QString &Login)
{
    const QString L = QStringLiteral("'") + Login + QStringLiteral("'");
    return ExecSql(Db, QStringLiteral(
        "BEGIN;"
        "CREATE TABLE t_items(ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
        "  INSERT INTO t_items(ID, NAME) SELECT i, 'položka ' || i FROM n;"
        "CREATE TABLE t_notes(ID INTEGER PRIMARY KEY, TEXT TEXT NOT NULL);"
        "CREATE TABLE t_blobs(ID INTEGER PRIMARY KEY, DATA BLOB);"
        "CREATE TABLE t_combo(ID INTEGER PRIMARY KEY, NAME TEXT, STATUS INTEGER, TAG INTEGER, HINT TEXT);"
        "INSERT INTO t_combo VALUES (1, 'Alfa', 9, 10, 'první'), (2, 'Beta', 1, 20, 'druhá'),"
        "  (3, 'Gama', 9, 30, 'třetí'), (4, 'Beta', NULL, 40, 'čtvrtá');"
        "INSERT INTO named_queries(name, action, sql) VALUES"
        "  ('T_ITEMS', 64, 'SELECT ID, NAME FROM t_items ORDER BY ID'),"
        "  ('T_NOTES', 16, 'INSERT INTO t_notes(TEXT) VALUES (:TEXT)'),"
        "  ('T_NOTES', 80, 'SELECT ID, TEXT FROM t_notes WHERE ID = :ID'),"
        "  ('T_SECRET', 64, 'SELECT login FROM users'),"
        "  ('T_SECRET', 16, 'DELETE FROM users'),"
        "  ('T_BLOB', 16, 'INSERT INTO t_blobs(DATA) VALUES (:DATA)'),"
        "  ('T_BLOB', 80, 'SELECT DATA FROM t_blobs WHERE ID = :ID'),"
        "  ('T_EMPTY', 80, 'SELECT ID, NAME FROM t_items WHERE ID < 0'),"
        "  ('T_SQLERR', 64, 'SELECT ''SQL error'' AS E, 5 AS N'),"
        "  ('T_COMBO', 64, 'SELECT ID, NAME, STATUS, TAG, HINT FROM t_combo ORDER BY ID'),"
        "  ('T_PAIRS', 64, 'SELECT ID, NAME FROM t_combo ORDER BY ID');"
        "UPDATE named_queries SET nocommit = 1 WHERE name = 'T_NOTES' AND action = 16;"
        "INSERT INTO query_grants(query_name, user_id) SELECT q, id FROM users,"
        "  (SELECT 'T_ITEMS' AS q UNION SELECT 'T_NOTES' UNION SELECT 'T_BLOB' UNION SELECT 'T_EMPTY'"
        "   UNION SELECT 'T_SQLERR' UNION SELECT 'T_COMBO' UNION SELECT 'T_PAIRS') WHERE login = %2;"
        "COMMIT;").arg(ItemRows).arg(L));
}

// The server of this test program: started at the first use, stopped when the tests are over.
inline std::unique_ptr<TZephroServerFixture> gServer;

class TServerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gServer.reset(); }
};
inline ::testing::Environment *const gServerEnvironment =
    ::testing::AddGlobalTestEnvironment(new TServerEnvironment);

inline TZephroServerFixture &Server()
{
    if (!gServer) {
        TZephroServerFixture::TOptions o;
        o.FileStore = false;
        o.Setup = [login = o.Login](const QString &Db) { return SetupDatabase(Db, login); };
        gServer = std::make_unique<TZephroServerFixture>(o);
    }
    return *gServer;
}

// A wire logged in to S as its user (or as Login with Password).
inline std::unique_ptr<TRudeIONativeClientWire> LoggedInWireTo(TZephroServerFixture &S, const QString &Login = QString(),
                                                               const QString &Password = QString())
{
    return ZephroServerWire(S, Login, Password);
}

// A wire logged in to this program's server.
inline std::unique_ptr<TRudeIONativeClientWire> LoggedInWire(const QString &Login = QString(),
                                                             const QString &Password = QString())
{
    return LoggedInWireTo(Server(), Login, Password);
}

// A test with the server, a logged-in wire on the main window double and a box responder.
class TTamsoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().Ok()) << Server().Error().toStdString();
        Wire = LoggedInWire();
        ASSERT_TRUE(Wire) << Server().Log().toStdString();
        Host.Wire = Wire.get();
        uTamsoFinalization();
        uGlobalFinalization();
    }
    void TearDown() override
    {
        uTamsoFinalization();
        uGlobalFinalization();
    }
    // The WM_cmdQUERY_ERROR reports so far.
    std::vector<TZephroHostDouble::TRequest> QueryErrors() const { return Host.Of(WM_cmdQUERY_ERROR); }
    QString Db() const { return Server().DatabasePath(); }

    TMsgBoxResponder Boxes;
    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
};

} // namespace tamsotest
