#pragma once
// The translation tests against zephro-server: one server per test program with the user "novak"
// holding the translators' grant and the user "host" without it, sentences of the library "Zephro"
// seeded with English (and one German) translations, a wire logged in over TLS on the main window
// double, and a box responder. Each test scans libraries of its own name.
#include "LngTestSupport.h"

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

#include <QRegularExpression>

#include <memory>

namespace lngtest {

inline const QString cHostLogin = QStringLiteral("host");
inline const QString cHostPassword = QStringLiteral("Heslo-pro-hosta-1");

inline QString SetupTranslations(const QString &Db, const QString &Login)
{
    return ExecSql(Db, QStringLiteral(
        "BEGIN;"
        "INSERT INTO query_grants(query_name, user_id) SELECT q, id FROM users,"
        "  (SELECT 'Zephro_Preklady_Veta' AS q UNION SELECT 'Zephro_Preklady_VetaZmena') WHERE login = '%1';"
        "INSERT INTO jazyk_original (jazyk_original_id, modul_libname, formframe, komponenta, trida_komponenty,"
        "  parametr, original, vlastnost, ignorovat) VALUES"
        "  (101, 'Zephro', '', '', '', '', 'Chyba!', '', 0),"
        "  (102, 'Zephro', '', 'cPozdrav', '', '', 'Ahoj', '', 0),"
        "  (103, 'Zephro', 'FormTest', 'FormTest_1', 'TZpForm', 'Caption', 'Zkušební formulář', 'Width=F400;', 0),"
        "  (104, 'Zephro', 'FormTest', 'lblJmeno', 'TZpLabel', 'Caption', 'Jméno', 'Width=F100; Height=F17;', 1),"
        "  (105, 'Zephro', 'FormTest', 'lblJmeno', 'TZpLabel', 'Hint', 'Nápověda', '', 0),"
        "  (106, 'Zephro', 'FormTest', 'tvStrom', 'TZpTreeView', 'Items[1].Text', 'Druhý', '', 0),"
        "  (107, 'Jiny', 'FormTest', 'lblJmeno', 'TZpLabel', 'Caption', 'Jméno', '', 0);"
        "INSERT INTO jazyk_preklad (jazyk_original_id, kod_jazyka, preklad) VALUES"
        "  (101, 'en', 'Error!'), (101, 'de', 'Fehler!'), (102, 'en', 'Hello'), (103, 'en', 'Test form'),"
        "  (104, 'en', 'Name'), (106, 'en', 'Second'), (107, 'en', 'Other library');"
        "COMMIT;").arg(Login));
}

inline std::unique_ptr<TZephroServerFixture> gLngServer;

class TLngServerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gLngServer.reset(); }
};
inline ::testing::Environment *const gLngServerEnvironment =
    ::testing::AddGlobalTestEnvironment(new TLngServerEnvironment);

inline TZephroServerFixture &LngServer()
{
    if (!gLngServer) {
        TZephroServerFixture::TOptions o;
        o.FileStore = false;
        o.Setup = [login = o.Login](const QString &Db) { return SetupTranslations(Db, login); };
        gLngServer = std::make_unique<TZephroServerFixture>(o);
        if (gLngServer->Ok() && !gLngServer->AddUser(cHostLogin, cHostPassword))
            ADD_FAILURE() << "user host: " << gLngServer->Error().toStdString();
    }
    return *gLngServer;
}

// The user's id in the server's database.
inline qint64 UserId(const QString &Login)
{
    return QueryInt(LngServer().DatabasePath(), QStringLiteral("SELECT id FROM users WHERE login = '%1'").arg(Login));
}

// A test with the server, a wire of novak (the translator) on the main window double and a box
// responder; LoginAs switches to another user's wire.
class TLngServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LngServer().Ok()) << LngServer().Error().toStdString();
        uTamsoFinalization();
        uGlobalFinalization();
        LoginAs(QString(), QString());
    }
    void TearDown() override
    {
        uTamsoFinalization();
        uGlobalFinalization();
    }
    void LoginAs(const QString &Login, const QString &Password)
    {
        Wire = ZephroServerWire(LngServer(), Login, Password);
        ASSERT_TRUE(Wire) << LngServer().Log().toStdString();
        Host.Wire = Wire.get();
    }
    QString Db() const { return LngServer().DatabasePath(); }
    qint64 Rows(const QString &Where) const
    {
        return QueryInt(Db(), QStringLiteral("SELECT COUNT(*) FROM jazyk_original WHERE ") + Where);
    }
    // The named queries run since Clear, as "name action" (from the query client's ticks).
    QStringList Queries() const
    {
        static const QRegularExpression Tags(QStringLiteral("<[^>]*>"));
        QStringList Out;
        for (const auto &R : Host.Of(WM_DOSTARTTICK))
            if (R.Text.startsWith(QStringLiteral("#SQLQuery ")))
                Out << QString(R.Text.mid(10)).remove(Tags);
        return Out;
    }
    void ClearRecords()
    {
        Host.Requests.clear();
        Boxes.Boxes.clear();
    }

    TMsgBoxResponder Boxes;
    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
};

} // namespace lngtest
