#pragma once
// A TOracleSession on a client under test: libociemu with a database of its own (the emulated
// client), or the real client that ORACLE_TEST_DSN names. Client-neutral tests are written once
// with ZP_SESSION_TEST and run on both; on the real client they skip without ORACLE_TEST_DSN.
#include "OracleTestDoubles.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleSession.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <memory>

class TSessionUnderTest
{
public:
    enum TKind { Emulated, Real };
    explicit TSessionUnderTest(TKind Kind) : FKind(Kind) {}

    // Sets the log-on data (and, emulated, the client and its database); false with the reason
    // when this client cannot run here.
    bool Prepare(QString &Reason)
    {
        if (FKind == Emulated) {
            Sandbox = std::make_unique<TOracleLoaderSandbox>();
            Database = std::make_unique<TOciEmuDatabase>();
            User = Database->User;
            Password = Database->Password;
            Alias = Database->Alias;
        } else if (!RealClientDsn(User, Password, Alias)) {
            Reason = QStringLiteral("ORACLE_TEST_DSN (user/password@alias) is not set: no real Oracle client to test against");
            return false;
        }
        Session = std::make_unique<TOracleSession>();
        Session->SetLogonUsername(User);
        Session->SetLogonPassword(Password);
        Session->SetLogonDatabase(Alias);
        return true;
    }
    bool IsEmulated() const { return FKind == Emulated; }

    // Runs one statement on a query of its own.
    void Exec(const QString &Sql)
    {
        TOracleQuery Query;
        Query.SetSession(Session.get());
        Query.SQL()->SetText(Sql);
        Query.Execute();
    }
    // Drops the table when it exists, then creates it.
    void Recreate(const QString &Table, const QString &Columns)
    {
        try {
            Exec(QStringLiteral("drop table ") + Table);
        } catch (const EOracleError &) {
        }
        Exec(QStringLiteral("create table ") + Table + QStringLiteral(" (") + Columns + QStringLiteral(")"));
    }
    // The first column of the first row of a query, as an integer.
    int Count(const QString &Sql)
    {
        TOracleQuery Query;
        Query.SetSession(Session.get());
        Query.SQL()->SetText(Sql);
        Query.Execute();
        return Query.Eof() ? -1 : Query.FieldAsInteger(0);
    }

    std::unique_ptr<TOracleLoaderSandbox> Sandbox; // first: outlives the session
    std::unique_ptr<TOciEmuDatabase> Database;
    std::unique_ptr<TOracleSession> Session;
    QString User, Password, Alias;

private:
    TKind FKind;
};

// The body's declaration and its run on a logged-on emulated client.
#define ZP_EMULATED_CASE(Suite, Name)                                                                                  \
    static void Suite##_##Name##_Body(TSessionUnderTest &Client, TOracleSession &Session);                             \
    TEST(Suite##EmulatedClient, Name)                                                                                  \
    {                                                                                                                  \
        TSessionUnderTest Client(TSessionUnderTest::Emulated);                                                         \
        QString Reason;                                                                                                \
        ASSERT_TRUE(Client.Prepare(Reason));                                                                           \
        Client.Session->LogOn();                                                                                       \
        Suite##_##Name##_Body(Client, *Client.Session);                                                                \
    }

// A test body run on the emulated and on the real client, with a session logged on.
#define ZP_SESSION_TEST(Suite, Name)                                                                                   \
    ZP_EMULATED_CASE(Suite, Name)                                                                                      \
    TEST(Suite##RealClient, Name)                                                                                      \
    {                                                                                                                  \
        TSessionUnderTest Client(TSessionUnderTest::Real);                                                             \
        QString Reason;                                                                                                \
        if (!Client.Prepare(Reason))                                                                                   \
            GTEST_SKIP() << Reason.toStdString();                                                                      \
        Client.Session->LogOn();                                                                                       \
        Suite##_##Name##_Body(Client, *Client.Session);                                                                \
    }                                                                                                                  \
    static void Suite##_##Name##_Body([[maybe_unused]] TSessionUnderTest &Client, [[maybe_unused]] TOracleSession &Session)

// A test of the emulated client only (what a vendor client cannot show: handle counts, the call
// trace, fixture methods): the same body form as ZP_SESSION_TEST.
#define ZP_EMULATED_TEST(Suite, Name)                                                                                  \
    ZP_EMULATED_CASE(Suite, Name)                                                                                      \
    static void Suite##_##Name##_Body([[maybe_unused]] TSessionUnderTest &Client, [[maybe_unused]] TOracleSession &Session)

// A query on the session with the text.
inline std::unique_ptr<TOracleQuery> NewQuery(TOracleSession &Session, const QString &Sql)
{
    auto Query = std::make_unique<TOracleQuery>();
    Query->SetSession(&Session);
    Query->SQL()->SetText(Sql);
    return Query;
}

// The message of what Body raises.
template <typename TBody>
QString Raised(TBody &&Body)
{
    try {
        Body();
    } catch (const Exception &E) {
        return E.Message;
    }
    return QStringLiteral("(nothing raised)");
}
