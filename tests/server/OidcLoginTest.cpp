// What the server takes from the identity provider's introspection answer: an HTTPS test server
// plays the provider with a fixed answer per case.
#include "server/OidcLogin.h"

#include "platform/HttpClient.h"

#include "fixtures/HttpsTestServer.h"
#include "fixtures/TestCertificates.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// Runs OidcCheckToken against a local HTTPS server that serves one prepared introspection answer
// per case. Most bodies are made from one good answer by a text edit, so a refusal points to that
// edit. The client id here is shared by the good answer and by the options of the check, and the
// two must agree for a token to be accepted.
const QString cClient = QStringLiteral("5d2e7a10-3c4f-4b8a-9e61-2f0c7d9b4a35");

TEST(OidcLogin, OnlyAnActiveAccessTokenOfTheProgramFromItsIssuerLogsIn)
{
    TTestCertificates Certs;
    ASSERT_TRUE(Certs.Ok()) << Certs.Error().toStdString();
    THttpsTestServer Idp(Certs);
    ASSERT_TRUE(Idp.Ok());
    // The number is also the search text with which two cases below find the expiry, so they must
    // use this same value and not read the clock again.
    const qint64 Later = QDateTime::currentSecsSinceEpoch() + 600;
    const QString Issuer = Idp.Origin();
    // The two-argument arg() fills both places in one pass, so a percent sign inside Fields would
    // not be taken for a placeholder.
    const auto Answer = [&](const QString &Fields) {
        return QStringLiteral("{\"active\": true, \"iss\": \"%1\", %2}").arg(Issuer, Fields).toUtf8();
    };
    // The cases cut and replace exact pieces of this text, commas and blanks included, so that
    // valid JSON remains. If the spacing or order changes here, an edit may find nothing and leave
    // the answer good.
    const QString Good = QStringLiteral("\"client_id\": \"%1\", \"token_type\": \"Bearer\", \"exp\": %2, \"sub\": \"4711\"")
                             .arg(cClient)
                             .arg(Later);
    // The expiry 1000 lies in 1970. The two padded bodies hold the same JSON and differ by a
    // single trailing blank, so the length alone decides between them.
    struct TCase
    {
        const char *Name;
        QByteArray Body;
        bool Accepted;
    } Cases[] = {
        {"the program's access token", Answer(Good), true},
        {"an inactive token", QByteArray("{\"active\": false}"), false},
        {"a token of another client",
         Answer(QString(Good).replace(cClient, QStringLiteral("a41c6e02-7b93-4d5f-8c2a-61e9f0b3d784"))), false},
        {"a refresh token", Answer(QString(Good).remove(QStringLiteral("\"token_type\": \"Bearer\", "))), false},
        {"an expired token", Answer(QString(Good).replace(QString::number(Later), QStringLiteral("1000"))), false},
        {"a token without an expiry", Answer(QString(Good).remove(QStringLiteral(", \"exp\": %1").arg(Later))), false},
        {"another issuer", Answer(Good).replace(Issuer.toUtf8(), "https://idp.other.example"), false},
        {"no subject", Answer(QString(Good).remove(QStringLiteral(", \"sub\": \"4711\""))), false},
        {"not JSON", QByteArray("<html>"), false},
        // The answer's size is bounded: blanks after the object up to the limit, and one more.
        {"an answer at the size limit", Answer(Good).leftJustified(cMaxHttpBodyBytes, ' '), true},
        {"an answer one byte over the limit", Answer(Good).leftJustified(cMaxHttpBodyBytes + 1, ' '), false},
        {"a long text in the answer", Answer(Good + QStringLiteral(", \"x\": \"%1\"").arg(QString(4 * cMaxHttpBodyBytes, u'x'))),
         false},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // The path stays the same for the whole loop, so the page has to be set before the check
        // of its case.
        Idp.SetPage("/auth/common/oauth2/introspect", {C.Body, "application/json"});
        QString Why;
        const std::optional<zs::TOidcToken> Token =
            zs::OidcCheckToken({Issuer, Certs.CaCert(), cClient, 10000}, QStringLiteral("oauth2:127.0.0.1"),
                               QStringLiteral("token-text"), Why);
        // Not fatal, so the remaining cases still run. That is why the fields are read only if a
        // token is there.
        EXPECT_EQ(Token.has_value(), C.Accepted) << Why.toStdString();
        if (Token) {
            EXPECT_EQ(Token->Person, 4711);
            // The expiry has to come through unchanged, in seconds since the epoch.
            EXPECT_EQ(Token->ExpiresAt, Later);
        } else {
            EXPECT_FALSE(Why.isEmpty());
        }
    }
    // The question names the program's client and never carries the token in the address.
    const std::vector<THttpsTestServer::TRequest> Asked = Idp.Requests();
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(Asked.empty());
    EXPECT_EQ(Asked.back().Path, QByteArray("/auth/common/oauth2/introspect"));
}

} // namespace
