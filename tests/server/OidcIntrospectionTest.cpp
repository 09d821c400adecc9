// The person number of the identity provider's introspection answer, as the server reads it
// before a login by token.
#include "server/OidcLogin.h"

#include "platform/HttpClient.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Feeds hand-built introspection answers straight to OidcTokenOfIntrospection, with no server
// involved, and checks which "sub" values come out as a person number. The answers differ in their
// "sub" part alone, so a refusal can be put down to that value. The number is accepted as JSON
// text or as a JSON number.
TEST(OidcIntrospection, OnlyWholePersonNumbersInRangeLogIn)
{
    const zs::TOidcOptions Options{QStringLiteral("https://idp.example"), QString(), QStringLiteral("klient"), 10000};
    const QByteArray Exp = QByteArray::number(QDateTime::currentSecsSinceEpoch() + 3600);
    const auto Answer = [&](const QByteArray &Sub) {
        // Sub brings its own leading comma, so the empty fragment of the last case still leaves
        // valid JSON, just without the member.
        return R"({"active":true,"client_id":"klient","token_type":"Bearer","exp":)" + Exp + Sub + "}";
    };
    struct TCase
    {
        QByteArray Sub;
        std::optional<std::int64_t> Person;
    };
    // 9007199254740992 is 2^53, up to which a double holds every whole number exactly.
    // 9223372036854775808 is 2^63, one more than std::int64_t can hold.
    const TCase Cases[] = {
        {R"(,"sub":"123")", 123},
        {R"(,"sub":123)", 123},
        {R"(,"sub":0)", 0},
        {R"(,"sub":9007199254740992)", 9007199254740992},
        // Range-checked as doubles before any conversion: UBSan traps a conversion of 1e300.
        {R"(,"sub":1e300)", std::nullopt},
        {R"(,"sub":-1e300)", std::nullopt},
        {R"(,"sub":9223372036854775808)", std::nullopt},
        {R"(,"sub":-1)", std::nullopt},
        {R"(,"sub":"-1")", std::nullopt},
        {R"(,"sub":1.5)", std::nullopt},
        {R"(,"sub":"1e300")", std::nullopt},
        {R"(,"sub":true)", std::nullopt},
        {R"(,"sub":null)", std::nullopt},
        {"", std::nullopt},
    };
    for (const TCase &K : Cases) {
        SCOPED_TRACE(K.Sub.toStdString());
        THttpResponse R;
        R.Status = 200;
        R.ContentType = "application/json; charset=utf-8";
        R.Body = Answer(K.Sub);
        QString Why;
        const std::optional<zs::TOidcToken> Token = zs::OidcTokenOfIntrospection(Options, R, Why);
        // Must be fatal: once both sides agree, a present Token means that K.Person may be
        // dereferenced below.
        ASSERT_EQ(Token.has_value(), K.Person.has_value()) << Why.toStdString();
        if (Token)
            EXPECT_EQ(Token->Person, *K.Person);
        else
            EXPECT_EQ(Why, QStringLiteral("introspection without a person number"));
    }
}

} // namespace
